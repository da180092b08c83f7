/*
 * Frees the content of loaded sheets when memory runs short, so that other sheets can be read.
 * loadSheet first lets release make room, then runs the reader and posts the completed load. A
 * shortage that checkMemory notices frees nothing itself: it suspends the manager and marks the
 * sheet as pending, and collect does the freeing at a later load request or completed load. The
 * queue holds sheet pointers in load order, while the pending and released lists hold sheet
 * indexes.
 */
#include "sheet/book/xlsSheetMemory.h"

#include <algorithm>
#include <cstdint>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "platform/BSettings.h"
#include "platform/BTrace.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSheet.h"

namespace {

// One table serves all managers. A null query hook falls back to the platform call, or to false
// for isDocumentLoading; a null sendResult or resetAutoFilter is skipped.
xlsSheetMemoryHooks g_hooks;

bool MemoryLow() {
  if (g_hooks.isMemoryLow != nullptr) return g_hooks.isMemoryLow();
  // Without an engine heap there is nothing to run short of.
  const KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr && ctx->m_pHeap != nullptr && KrHeapIsLow();
}

int64_t LargestFreeBlock() {
  if (g_hooks.largestFreeBlock != nullptr) return g_hooks.largestFreeBlock();
  return KrHeapLargestBlock();
}

int64_t AvailableMemory() {
  if (g_hooks.availableMemory != nullptr) return g_hooks.availableMemory();
  return static_cast<int64_t>(BGetAvailableMemSize());
}

bool DocumentLoading() {
  return g_hooks.isDocumentLoading != nullptr && g_hooks.isDocumentLoading();
}

}  // namespace

bool xlsSheetMemoryManager::isMemoryLow() { return MemoryLow(); }

// The table is copied, so the caller's struct need not outlive the call. Null puts the default
// table back.
void xlsSheetMemoryManager::setHooks(const xlsSheetMemoryHooks* hooks) {
  g_hooks = hooks != nullptr ? *hooks : xlsSheetMemoryHooks();
}

// The size the largest free block must reach before releaseNext stops freeing sheets. With 24 MB
// available it is 8 MB, with 48 MB it is 16 MB, and with 100 MB it is 32 MB.
int64_t xlsSheetMemoryManager::threshold(int64_t available) {
  if (available < 0x2000000) return 0x800000;
  if (available > 0x2000000 && available < 0x4000000) return 0x1000000;
  return 0x2000000;
}

bool xlsSheetMemoryManager::holdsSheet(const xlsSheet* sheet) const {
  return indexOf(sheet) >= 0;
}

// The pointer is only compared, not followed, so a queue entry whose sheet has left the workbook
// simply gives -1.
int32_t xlsSheetMemoryManager::indexOf(const xlsSheet* sheet) const {
  if (sheet == nullptr || book_ == nullptr) return -1;
  for (int32_t i = 0; i < book_->getCount(); ++i) {
    if (book_->getSheet(i) == sheet) return i;
  }
  return -1;
}

void xlsSheetMemoryManager::send(int32_t code, int32_t index) const {
  if (g_hooks.sendResult != nullptr) g_hooks.sendResult(code, index);
}

bool xlsSheetMemoryManager::isReleased(int32_t index) const {
  return std::find(released_.begin(), released_.end(), static_cast<int16_t>(index)) != released_.end();
}

bool xlsSheetMemoryManager::isPending(int32_t index) const {
  return std::find(pending_.begin(), pending_.end(), index) != pending_.end();
}

bool xlsSheetMemoryManager::isQueued(int32_t index) const {
  for (const xlsSheet* s : queue_) {
    if (indexOf(s) == index) return true;
  }
  return false;
}

int32_t xlsSheetMemoryManager::getLastEvent(const xlsSheet* sheet) const {
  auto it = lastEvent_.find(sheet);
  return it == lastEvent_.end() ? kEventCreated : it->second;
}

// The event is recorded before it is dispatched, so release already sees the new value through
// getLastEvent.
xlsSheetMemoryManager::Result xlsSheetMemoryManager::postEvent(xlsSheet* sheet, int32_t event) {
  if (sheet == nullptr) return {kMarkDispatcher, kNoAction};
  lastEvent_[sheet] = event;
  return dispatch(event, indexOf(sheet));
}

xlsSheetMemoryManager::Result xlsSheetMemoryManager::dispatch(int32_t event, int32_t index) {
  switch (event) {
    case kEventLoadRequested:
    case kEventLoadComplete:
      return release(event, index);
    case kEventOutOfMemory:
      // The reading of the sheet was cut short: rows are skipped from now on
      // and the sheet waits to be released.
      BTrace("%s(%d) >> Out of Memory Detected. Sheet Index : %d << ", __func__, __LINE__, index);
      // This state is what makes the next load request collect; release moves it on to
      // kStateCollected afterwards.
      state_ = kStateSuspended;
      // The host is told of the shortage at the first one only.
      if (!onceSuspended_) {
        BTrace(">> MMS - once Suspend ");
        onceSuspended_ = true;
        send(kHostMemoryShort, -1);
      }
      // checkMemory can report the same sheet again at a later row, so it is listed once.
      if (!isPending(index)) pending_.push_back(index);
      return {kMarkDispatcher, kOutOfMemoryHandled};
    case kEventReleased:
      // The list holds 16-bit indexes, so an index outside 0 to INT16_MAX is not recorded.
      if (index >= 0 && index <= INT16_MAX) released_.push_back(static_cast<int16_t>(index));
      removeFromQueue(index);
      return {kMarkDispatcher, kNoAction};
    default:
      return {kMarkDispatcher, kNoAction};
  }
}

// Decides whether an event leads to a collection. A load request collects only while the manager
// is suspended; a completed load collects whenever a shortage has been seen before. Neither
// collects while a document is loading.
xlsSheetMemoryManager::Result xlsSheetMemoryManager::release(int32_t event, int32_t index) {
  mode_ = DocumentLoading() ? kModeNoCollect : kModeCollect;
  if (event == kEventLoadRequested) {
    for (const xlsSheet* s : queue_) {
      // A pending sheet does not count as loaded even if its last event says so, because its rows
      // were cut short.
      if (indexOf(s) == index && getLastEvent(s) == kEventLoadComplete && !isPending(index))
        return {kMarkRelease, kAlreadyLoaded};
    }
    if (isReleased(index)) send(kHostReleasedRequested, index);
    if (state_ != kStateSuspended || mode_ == kModeNoCollect) return {kMarkRelease, kNothingDone};
    collect(index);
    state_ = kStateCollected;
    return {kMarkRelease, kCollected};
  }
  if (event == kEventActivated) {
    const xlsSheet* sheet = book_ != nullptr ? book_->getSheet(index) : nullptr;
    if (index < 0 || sheet == nullptr || sheet->loaded == 0) return {kMarkRelease, kNothingDone};
    if (isReleased(index)) {
      send(kHostReleasedActivated, index);
      released_.erase(std::remove(released_.begin(), released_.end(), static_cast<int16_t>(index)),
                      released_.end());
    }
  } else if (event != kEventLoadComplete) {
    return {kMarkRelease, kNothingDone};
  }
  // Load complete (and the rest of an activation).
  if (isReleased(index)) send(kHostReleasedReloaded, index);
  if (mode_ == kModeNoCollect || !onceSuspended_) return {kMarkRelease, kNothingDone};
  collect(index);
  state_ = kStateCollected;
  return {kMarkRelease, kCollected};
}

void xlsSheetMemoryManager::enqueue(xlsSheet* sheet) {
  if (sheet == nullptr) return;
  const int32_t index = indexOf(sheet);
  if (index < 0 || isQueued(index)) return;
  queue_.push_back(sheet);
}

// Memory is queried at rows 0, 50, 100 and so on, which keeps the cost per row low.
void xlsSheetMemoryManager::checkMemory(xlsSheet* sheet, int32_t row) {
  if (row % 50 != 0) return;
  if (MemoryLow()) postEvent(sheet, kEventOutOfMemory);
}

// Index -1 drops the entries whose sheets have left the workbook, since indexOf gives -1 for them.
void xlsSheetMemoryManager::removeFromQueue(int32_t index) {
  queue_.erase(std::remove_if(queue_.begin(), queue_.end(),
                              [&](const xlsSheet* s) { return indexOf(s) == index; }),
               queue_.end());
}

void xlsSheetMemoryManager::invalidate(int32_t index) {
  xlsSheet* sheet = book_ != nullptr ? book_->getSheet(index) : nullptr;
  if (sheet == nullptr) return;
  // This comes before the loaded test, so a sheet whose reading failed has its filter reset too.
  if (sheet->getAutoFilter() != nullptr && g_hooks.resetAutoFilter != nullptr)
    g_hooks.resetAutoFilter(sheet);
  if (sheet->loaded == 0) return;
  // The low word of the address only: enough to tell sheets apart in a trace.
  BTrace(">> MMS - invalidateSheet [ index : %d. addr : %x ] ", index,
         static_cast<unsigned>(reinterpret_cast<uintptr_t>(sheet) & 0xFFFFFFFFu));
  // The sheet keeps its place, its name and whatever the reader needs to
  // find its records again; its content goes.
  sheet->reset(false);
  sheet->loaded = 0;
  // Set directly, because posting the event would add the index to released_ a second time.
  lastEvent_[sheet] = kEventReleased;
  // Otherwise loadSheet would take the flag as proof that nothing needs reading and skip this
  // sheet.
  if (book_ != nullptr) book_->allSheetsLoaded = 0;
}

// Releases at most one sheet, from the front or the back of the queue, and returns whether it did.
// Memory is measured again on each call, so a pass ends as soon as a large enough block is free.
bool xlsSheetMemoryManager::releaseNext(int32_t current, bool oldestFirst) {
  if (queue_.empty() || LargestFreeBlock() >= threshold(AvailableMemory())) return false;
  const size_t at = oldestFirst ? 0 : queue_.size() - 1;
  xlsSheet* sheet = queue_[at];
  const int32_t index = indexOf(sheet);
  if (index < 0) {
    // The sheet left the workbook: its entry goes and the pass ends.
    BTrace(">>> NULL SHEET !! Check Exception Handler <<<<<<<");
    queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(at));
    return false;
  }
  if (index == current) return false;  // the current sheet is never released
  // The event takes the sheet out of the queue, so the next call looks at a different entry.
  postEvent(sheet, kEventReleased);
  invalidate(index);
  return true;
}

void xlsSheetMemoryManager::collect(int32_t current) {
  BTrace(">> xlsSheetReleaseProcessor - garbageCollection ()  ");
  KIB_TRY(KrGetContext()) {
    // Sheets whose reading was cut short go first.
    std::vector<int32_t> pending;
    // Swapping empties the member list first, so the current sheet can be put back on it during
    // the loop. The other pending sheets are released without a memory test.
    pending.swap(pending_);
    for (int32_t index : pending) {
      if (index == current) {
        pending_.push_back(index);
        continue;
      }
      xlsSheet* sheet = book_ != nullptr ? book_->getSheet(index) : nullptr;
      if (sheet == nullptr) continue;
      postEvent(sheet, kEventReleased);
      invalidate(index);
    }
    // Then by memory: the oldest loaded sheets, then the newest.
    for (size_t guard = queue_.size() + 1; guard > 0 && releaseNext(current, true); --guard) {
    }
    // The first pass stops on reaching the current sheet, so this one works from the other end.
    // With A, B, C, D queued and C current, the first pass can free A and B, and this one D. The
    // guard bounds the number of steps.
    for (size_t guard = queue_.size() + 1; guard > 0 && releaseNext(current, false); --guard) {
    }
  }
  KIB_CATCH(failure) {
    // A failure ends the collection; what was released stays released.
    (void)failure;
    BTrace("[ Exception Occur ] xlsSheetReleaseProcessor::garbageCollection");
  }
}

// Returns 1 if the sheet is loaded or needs no reading, 0 if it does not exist or reading failed.
// The callback runs only when a read is needed, and an empty one counts as a failure.
int32_t xlsSheetMemoryManager::loadSheet(int32_t index, const std::function<int32_t()>& read) {
  xlsSheet* sheet = book_ != nullptr ? book_->getSheet(index) : nullptr;
  if (sheet == nullptr) return 0;
  // Called directly rather than through postEvent, which would overwrite the last event and so
  // hide that the sheet was already loaded.
  const Result r = release(kEventLoadRequested, index);
  if (r.code == kAlreadyLoaded) return 1;
  if (sheet->loaded != 0) {
    // Loaded before the manager saw it (the first sheet of an open).
    enqueue(sheet);
    // Set without posting, since a posted completion could start a collection.
    if (getLastEvent(sheet) != kEventLoadComplete) lastEvent_[sheet] = kEventLoadComplete;
    return 1;
  }
  if (r.code == kNothingDone && book_->allSheetsLoaded != 0) return 1;
  // Queued before reading, so the sheet has its place in load order; a failed read takes it out
  // again below.
  enqueue(sheet);
  const int32_t ok = read ? read() : 0;
  if ((ok == 0 || sheet->loaded == 0) && state_ == kStateSuspended)
    BTrace("%s(%d) >> xlsSheetLoadingProcessor::run (). OUT_OF_MEMORY!!! : %d << ", __func__, __LINE__,
           index);
  if (ok == 0 || sheet->loaded == 0) {
    removeFromQueue(index);
    return 0;
  }
  // The sheet just read is the current one in any collection this starts, so it is not released
  // itself.
  postEvent(sheet, kEventLoadComplete);
  return 1;
}
