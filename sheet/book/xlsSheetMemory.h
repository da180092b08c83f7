// Sheets of a workbook are read on demand; this keeps track of which sheets
// are loaded, notes when memory runs short while a sheet is read (row
// reading is then suspended), and releases loaded sheets, oldest first,
// until the heap has a large enough free block again. A released sheet
// keeps its name and its place and is read again when it is next needed.
// The host hears of it through result codes: 6 memory became short for the
// first time, 7 a released sheet is requested, 8 a released sheet finished
// loading again, 9 a released sheet that is loaded again was activated.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

class xlsBook;
class xlsSheet;

// What the manager asks of its surroundings; every member may be null (the
// engine heap and the host's memory size are then asked, the document counts
// as loaded and nothing is sent to the host).
struct xlsSheetMemoryHooks {
  bool (*isMemoryLow)() = nullptr;
  int64_t (*largestFreeBlock)() = nullptr;
  int64_t (*availableMemory)() = nullptr;
  bool (*isDocumentLoading)() = nullptr;
  // A result code for the host with the sheet's index (-1 when none).
  void (*sendResult)(int32_t code, int32_t sheetIndex) = nullptr;
  // A sheet with an autofilter is about to be released: the frame resets
  // the autofilter controls bound to it (and its current cell range).
  void (*resetAutoFilter)(xlsSheet* sheet) = nullptr;
};

class xlsSheetMemoryManager {
 public:
  // Events of a sheet.
  static constexpr int32_t kEventCreated = 0;
  static constexpr int32_t kEventLoadRequested = 1;
  static constexpr int32_t kEventActivated = 2;
  static constexpr int32_t kEventLoadComplete = 3;
  static constexpr int32_t kEventOutOfMemory = 4;
  static constexpr int32_t kEventReleased = 5;
  // Modes and states of the manager.
  static constexpr int32_t kModeCollect = 16;
  static constexpr int32_t kModeNoCollect = 17;
  static constexpr int32_t kStateNormal = 32;
  static constexpr int32_t kStateSuspended = 33;
  static constexpr int32_t kStateCollected = 34;
  // Results: the processor that answered and what it did.
  static constexpr int32_t kMarkDispatcher = 48;
  static constexpr int32_t kMarkRelease = 49;
  static constexpr int32_t kAlreadyLoaded = 64;
  static constexpr int32_t kCollected = 65;
  static constexpr int32_t kNothingDone = 66;
  static constexpr int32_t kOutOfMemoryHandled = 67;
  static constexpr int32_t kNoAction = 69;
  // Host result codes.
  static constexpr int32_t kHostMemoryShort = 6;
  static constexpr int32_t kHostReleasedRequested = 7;
  static constexpr int32_t kHostReleasedReloaded = 8;
  static constexpr int32_t kHostReleasedActivated = 9;

  struct Result {
    int32_t mark;
    int32_t code;
  };

  explicit xlsSheetMemoryManager(xlsBook* book) : book_(book) {}

  // Stores the event as the sheet's last and dispatches it by the sheet's index.
  Result postEvent(xlsSheet* sheet, int32_t event);
  Result dispatch(int32_t event, int32_t index);
  // The release processor: event 1 before a sheet is read, 2 when a sheet
  // becomes current, 3 when a sheet finished loading.
  Result release(int32_t event, int32_t index);
  // Appends the sheet to the loaded-sheet queue unless it is there.
  void enqueue(xlsSheet* sheet);
  // Called by a reader after each row record: every 50th row number (0
  // included) asks whether memory is low and posts event 4 when it is.
  void checkMemory(xlsSheet* sheet, int32_t row);
  // Reads sheet `index` through `read` (which answers nonzero on success)
  // unless it is loaded: asks the release processor first (which may release
  // other sheets), queues the sheet, reads it and posts the completion.
  // 1 when the sheet is loaded afterwards, else 0.
  int32_t loadSheet(int32_t index, const std::function<int32_t()>& read);
  // Releases sheets other than `current` (the pending ones, then the oldest
  // and the newest loaded ones while the largest free block is below the
  // threshold).
  void collect(int32_t current);

  bool isSuspended() const { return state_ == kStateSuspended; }
  bool isCollectionAllowed() const { return mode_ == kModeCollect; }
  bool isOnceSuspended() const { return onceSuspended_; }
  int32_t getState() const { return state_; }
  int32_t getMode() const { return mode_; }
  // Released and not yet reported back as loaded and activated.
  bool isReleased(int32_t index) const;
  bool isPending(int32_t index) const;
  bool isQueued(int32_t index) const;
  int32_t getLastEvent(const xlsSheet* sheet) const;
  // The free block the collection wants, from the host's available memory.
  static int64_t threshold(int64_t available);

  // The process's hooks (the viewer installs the host's at start-up; tests
  // their own). Null puts back the defaults.
  static void setHooks(const xlsSheetMemoryHooks* hooks);
  // Whether memory runs low (the hook's answer, else the engine heap's).
  static bool isMemoryLow();

 private:
  bool holdsSheet(const xlsSheet* sheet) const;
  int32_t indexOf(const xlsSheet* sheet) const;
  void send(int32_t code, int32_t index) const;
  void invalidate(int32_t index);
  void removeFromQueue(int32_t index);
  bool releaseNext(int32_t current, bool oldestFirst);

  xlsBook* book_;  // borrowed: the owner
  std::vector<xlsSheet*> queue_;  // loaded sheets, oldest first (borrowed)
  std::vector<int16_t> released_;
  std::vector<int32_t> pending_;
  std::unordered_map<const xlsSheet*, int32_t> lastEvent_;
  int32_t mode_ = kModeCollect;
  int32_t state_ = kStateNormal;
  bool onceSuspended_ = false;
};
