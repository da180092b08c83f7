#include "common/context/KrEventQueue.h"

#include <cstring>
#include <string.h>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "platform/BTime.h"

namespace {

constexpr uint16_t kHeaderBytes = 4;  // code and length

uint16_t ReadU16(const void* record, size_t offset) {
  uint16_t value;
  std::memcpy(&value, static_cast<const uint8_t*>(record) + offset, sizeof value);
  return value;
}

uint16_t CodeOf(const KrEngineCommand* record) { return ReadU16(record, 0); }
uint16_t LengthOf(const KrEngineCommand* record) { return ReadU16(record, 2); }

// Frees the owned buffer at `offset` when the record is long enough to hold it.
void FreeOwned(KrEngineCommand* record, size_t offset) {
  if (LengthOf(record) < offset + sizeof(void*)) return;
  void* buffer;
  std::memcpy(&buffer, reinterpret_cast<uint8_t*>(record) + offset, sizeof buffer);
  KrFree(buffer);
}

KrEngineCommand** Queue() {
  KrEngineContext* ctx = KrGetContext();
  return ctx ? ctx->m_queue : nullptr;
}

// Drops slot i, moves the slots behind it down by one and empties the last.
void CloseGap(KrEngineCommand** queue, int i) {
  std::memmove(&queue[i], &queue[i + 1], (kKrQueueSlots - 1 - i) * sizeof queue[0]);
  queue[kKrQueueSlots - 1] = nullptr;
}

}  // namespace

KrEngineCommand* KrQueueCopyRecord(const KrEngineCommand* record) {
  if (!record) return nullptr;
  const uint16_t length = LengthOf(record);
  if (length < kHeaderBytes) return nullptr;
  void* copy = KrPoolAlloc(length);
  if (!copy) return nullptr;
  std::memcpy(copy, record, length);
  return static_cast<KrEngineCommand*>(copy);
}

int KrQueuePost(const KrEngineCommand* record) {
  KrEngineCommand** queue = Queue();
  if (!queue) return 0;
  // Slots behind an empty head may be stale.
  if (!queue[0]) {
    for (int i = 0; i < kKrQueueSlots; ++i) queue[i] = nullptr;
  }
  if (queue[kKrQueueSlots - 1]) {
    // Full: lend the engine threads time to run commands off the queue.
    const uint32_t start = BGetTickCount();
    for (int pumps = 0; queue[kKrQueueSlots - 1] && pumps < kKrQueueWaitMaxPumps &&
                        BGetElapsedTime(start) < kKrQueueWaitLimitMs;
         ++pumps) {
      KrGetSchedulerHooks().pump(kKrQueueWaitPumpMs);
    }
  }
  KrEngineCommand* copy = KrQueueCopyRecord(record);
  if (!copy) return 0;
  for (int i = 0; i < kKrQueueSlots; ++i) {
    if (!queue[i]) {
      queue[i] = copy;
      KrGetContext()->m_recentAction = {-1, 0};
      return 1;
    }
  }
  KrPoolFree(copy);
  return 0;
}

KrEngineCommand* KrQueuePop() {
  KrEngineCommand** queue = Queue();
  if (!queue || !queue[0]) return nullptr;
  KrEngineCommand* oldest = queue[0];
  CloseGap(queue, 0);
  return oldest;
}

KrEngineCommand* KrQueuePeekNewest() {
  KrEngineCommand** queue = Queue();
  if (!queue) return nullptr;
  int count = 0;
  while (count < kKrQueueSlots && queue[count]) ++count;
  return count ? queue[count - 1] : nullptr;
}

int KrQueueHasType(int32_t code) {
  KrEngineCommand** queue = Queue();
  if (!queue) return 0;
  for (int i = 0; i < kKrQueueSlots; ++i) {
    if (queue[i] && CodeOf(queue[i]) == code) return 1;
  }
  return 0;
}

int KrQueueRemoveType(int32_t code) {
  KrEngineCommand** queue = Queue();
  if (!queue) return 0;
  bool kept = false;
  int removed = 0;
  int i = 0;
  while (i < kKrQueueSlots && queue[i]) {
    if (CodeOf(queue[i]) != code) {
      ++i;
    } else if (!kept) {
      kept = true;
      ++i;
    } else {
      KrFreeRecord(queue[i]);
      CloseGap(queue, i);
      removed = 1;
    }
  }
  return removed;
}

void KrFreeRecords(KrEngineCommand** slots, int32_t* count) {
  if (slots) {
    for (int i = 0; i < kKrQueueSlots && slots[i]; ++i) {
      KrFreeRecord(slots[i]);
      slots[i] = nullptr;
    }
  }
  if (count) *count = 0;
}

void KrQueueClear() {
  if (KrEngineCommand** queue = Queue()) KrFreeRecords(queue, nullptr);
}

void KrFreeRecord(KrEngineCommand* record) {
  if (!record) return;
  switch (CodeOf(record)) {
    case kKrPrintJobCode:
      FreeOwned(record, kKrPrintJobTitleOffset);
      FreeOwned(record, kKrPrintJobTextOffset);
      break;
    case kKrFileListJobCode:
      FreeOwned(record, kKrFileListPathsOffset);
      break;
    case kKrOpenExJobCode:
      if (LengthOf(record) >= kKrOpenExSecretOffset + kKrOpenExSecretSize) {
        explicit_bzero(reinterpret_cast<uint8_t*>(record) + kKrOpenExSecretOffset,
                       kKrOpenExSecretSize);
      }
      break;
    default:
      break;
  }
  KrPoolFree(record);
}

void KrSetRecentAction(int32_t code) {
  if (KrEngineContext* ctx = KrGetContext()) ctx->m_recentAction = {code, BGetTickCount()};
}

KrRecentAction* KrGetRecentAction() {
  KrEngineContext* ctx = KrGetContext();
  return ctx ? &ctx->m_recentAction : nullptr;
}
