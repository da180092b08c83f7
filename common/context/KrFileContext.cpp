// The file layer's fields of the engine context.
//
// The file layer keeps them beside the context record, one state per
// context, keyed by the context and its heap: a context that was torn down
// and started again (new heap) starts with a clean state, so a memory copy
// from a released main pool is never served.
#include <pthread.h>

#include <cstring>

#include "common/records/KrDocumentMemoryCopy.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrFileContext_p.h"

#include "common/context/KrDocumentAccess.h"
#include "common/context/KrHeap.h"
#include "platform/BMemory.h"

namespace {

struct Slot {
  const KrEngineContext* context;
  const KrHeap* heap;
  KrFileLayerState state;
};
constexpr int kSlots = 8;
Slot g_slots[kSlots];
// The worker thread takes work buffers too: lookups are serialised.
pthread_mutex_t g_slotsLock = PTHREAD_MUTEX_INITIALIZER;

KrFileLayerState* FindOrAdd(KrEngineContext* ctx) {
  Slot* empty = nullptr;
  for (Slot& slot : g_slots) {
    if (slot.context == ctx) {
      if (slot.heap != ctx->m_pHeap) {
        std::memset(&slot.state, 0, sizeof slot.state);
        slot.heap = ctx->m_pHeap;
      }
      return &slot.state;
    }
    if (slot.context == nullptr && empty == nullptr) empty = &slot;
  }
  if (empty == nullptr) empty = &g_slots[0];  // more live contexts than slots: reuse
  std::memset(empty, 0, sizeof *empty);
  empty->context = ctx;
  empty->heap = ctx->m_pHeap;
  return &empty->state;
}

KrFileLayerState* StateOf(KrEngineContext* ctx) {
  if (ctx == nullptr) return nullptr;
  pthread_mutex_lock(&g_slotsLock);
  KrFileLayerState* state = FindOrAdd(ctx);
  pthread_mutex_unlock(&g_slotsLock);
  return state;
}

KrFileLayerState* CurrentState() { return StateOf(KrGetContext()); }

}  // namespace

KrDocumentMemoryCopy* KrFileContextMemoryCopy() {
  KrFileLayerState* s = CurrentState();
  return s != nullptr ? &s->memoryCopy : nullptr;
}

const char* KrFileContextDocumentPath() {
  KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr ? ctx->m_docOptions.szPath : nullptr;
}

int32_t KrFileContextActivity() {
  KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr ? ctx->m_status.nActivity : 0;
}

bool KrFileContextHasDocument() {
  KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr && ctx->m_pDocument != nullptr;
}

char* KrFileContextPathBuffer(int index) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr || index < 0 || index > 3) return nullptr;
  static_assert(sizeof ctx->m_szHostPaths[0] == kKrContextPathCapacity, "path buffer size");
  return ctx->m_szHostPaths[index];
}

void KrFileContextSetTempFolderExists(bool exists) {
  KrFileLayerState* s = CurrentState();
  if (s != nullptr) s->tempFolderExists = exists ? 1 : 0;
}

KrFileContextBuffers* KrFileContextWorkBuffers() {
  KrFileLayerState* s = CurrentState();
  return s != nullptr ? &s->buffers : nullptr;
}

void KrFileContextSetStatus(int32_t status) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx != nullptr) ctx->m_status.nStatus = status;
}

void* KrFileContextBitmapPixels(int32_t size) { return KrDocumentBitmapPixels(size); }

void KrSetDocumentMemoryLimit(int32_t bytes) {
  KrDocumentMemoryCopy* copy = KrFileContextMemoryCopy();
  if (copy != nullptr) copy->limit = bytes > 0 ? bytes : 0;
}

void KrFreeDocumentMemoryCopy() {
  KrDocumentMemoryCopy* copy = KrFileContextMemoryCopy();
  if (copy == nullptr) return;
  KrFree(copy->buffer);
  copy->buffer = nullptr;
  copy->size = 0;
  copy->position = 0;
  copy->tooLarge = 0;
}

int32_t KrIsTempFolderPresent() {
  KrFileLayerState* s = CurrentState();
  return s != nullptr ? s->tempFolderExists : 0;
}

void KrReleaseFileLayer() {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr) return;
  KrFreeDocumentMemoryCopy();
  KrFileContextBuffers* buffers = KrFileContextWorkBuffers();
  if (buffers != nullptr) {
    BFree(buffers->shared);
    BFree(buffers->reusable);
  }
  pthread_mutex_lock(&g_slotsLock);
  for (Slot& slot : g_slots) {
    if (slot.context == ctx) std::memset(&slot, 0, sizeof slot);
  }
  pthread_mutex_unlock(&g_slotsLock);
}
