#include "viewer/KrEngineHandle.h"

#include <new>

#include "platform/BMemory.h"
#include "viewer/KrDocView.h"
#include "viewer/KrEngineStartup.h"
#include "viewer/KrGUIEvent.h"
#include "viewer/KrGuiEventType.h"

namespace {

KrEngineContext* FromHandle(int64_t handle) {
  return reinterpret_cast<KrEngineContext*>(static_cast<uintptr_t>(handle));
}

int64_t ToHandle(KrEngineContext* ctx) {
  return static_cast<int64_t>(reinterpret_cast<uintptr_t>(ctx));
}

// Sends a record that holds only the type through the dispatcher.
void SendTypeOnly(uint16_t type, KrEventProcessFn callback) {
  alignas(4) uint8_t record[8] = {};
  record[0] = static_cast<uint8_t>(type & 0xFF);
  record[1] = static_cast<uint8_t>(type >> 8);
  KrSetGUIEvent(record, callback);
}

}  // namespace

int64_t KrCreateKMVHandle(void) {
  void* block = BMalloc(sizeof(KrEngineContext));
  if (!block) return 0;
  return ToHandle(new (block) KrEngineContext());
}

int64_t KrGetInterfaceHandleValue(void) { return ToHandle(KrGetContext()); }

int32_t KrSetInterfaceHandle(int64_t handle, KrEventProcessFn callback) {
  KrEngineContext* next = FromHandle(handle);
  if (!next || !callback) return 0;
  KrEngineContext* current = KrGetContext();
  if (current == next) return 0;
  if (current) SendTypeOnly(KR_GUIEVENT_SUSPEND, current->m_pfnEventProcess);
  KrSetContext(next);
  next->m_pfnEventProcess = callback;
  if (next->m_bSuspended) SendTypeOnly(KR_GUIEVENT_RESUME, callback);
  return 1;
}

void KrDeleteKMVHandle(int64_t handle, KrEventProcessFn callback) {
  KrEngineContext* target = FromHandle(handle);
  if (!target) return;
  KrEngineContext* current = KrGetContext();
  if (target == current) {
    KrEngineFinalize();
    KrSetContext(nullptr);
  } else {
    KrEventProcessFn previousCallback = current ? current->m_pfnEventProcess : nullptr;
    if (!KrSetInterfaceHandle(handle, callback)) KrSetContext(target);
    KrEngineFinalize();
    // The switch back needs a callback; a previous handle without one is
    // made current directly, so the deleted context is never left current.
    if (!current || !KrSetInterfaceHandle(ToHandle(current), previousCallback)) {
      KrSetContext(current);
    }
  }
  target->~KrEngineContext();
  BFree(target);
}

void* KrPivotScreen(int32_t orientation, int32_t* width, int32_t* height,
                    KrEventProcessFn callback) {
  KrEngineContext* ctx = KrGetContext();
  if (!ctx) return nullptr;
  ctx->m_nOrientation = static_cast<uint8_t>(orientation);
  KrDocView* doc = ctx->m_pDocument;
  if (!doc || ViewerDocIsRestricted(doc)) return nullptr;
  // Re-laying out and rendering the rotated screen belongs to the views and
  // painters; without them nothing is rendered.
  (void)width;
  (void)height;
  (void)callback;
  return nullptr;
}
