// xlsCacheManager: equal cells of a sheet kept once.
//
// While a sheet is read, each new cell record is offered to its sheet's
// manager (`share`). When an equal record (same kind of value, same value,
// same format, for text the same runs) was offered before, the grid position
// takes that record, whose reference count grows, and the new one is
// dropped. The cache holds no reference of its own: a shared record whose
// last holder lets it go removes its key first (`forget`, from
// xlsCellRecord's destructor), so no key ever points at a freed record.
//
// The cache stays small: per kind of value (blank, number, text) two banks
// of at most 50 keys, searched linearly. A full kind that keeps missing is
// emptied after 50 misses. When all three kinds are full, sharing pauses;
// the first lookup more than 500 ms later empties every kind and sharing
// resumes. The state object runs that cycle; the controller hands its events
// to the policy, the cell cache and the timer, in that order.
//
// Before a command changes cells it gives the shared records of the range a
// private copy (`unshareRange`, `unshareCell`), so an edit never reaches
// other positions through a shared record.
#pragma once

#include <cstdint>
#include <vector>

#include "sheet/base/xlsModelLists.h"

class xlsCellRecord;
class xlsRange;
class xlsSheet;
class xlsCacheManager;

// Events the controller sends.
enum : int32_t { kCacheEventFull = 16, kCacheEventReleased = 19 };

class xlsCacheReceiver {
 public:
  virtual ~xlsCacheReceiver() = default;
  virtual void onEvent(int32_t event) = 0;
};

// A candidate: the record offered (borrowed). Kinds 6 blank, 7 number,
// 8 text.
class xlsCacheKey {
 public:
  // The key of a record by its value type: blank, number or text; null for
  // any other type (and for a null record).
  static xlsCacheKey* make(xlsCellRecord* cell);
  // The key kind of a record's value type (6, 7, 8), 0 for none.
  static int32_t kindOf(const xlsCellRecord* cell);
  xlsCacheKey(xlsCellRecord* cell, int32_t kind);
  xlsCacheKey(const xlsCacheKey&) = default;
  virtual ~xlsCacheKey() = default;
  bool isKind(int32_t n) const { return n == kind_; }
  int32_t kind() const { return kind_; }
  xlsCellRecord* getCell() const { return cell_; }
  // Of the record's value, format and runs as the key was made: equal
  // records have equal hashes, so lookups compare hashes first.
  uint64_t hash() const { return hash_; }

 private:
  xlsCellRecord* cell_;  // borrowed
  int32_t kind_;
  uint64_t hash_;
};

// The keys of one kind of value (3 blank, 4 number, 5 text) in two banks.
class xlsKindCache {
 public:
  static constexpr int32_t kCapacity = 50;
  static constexpr int32_t kBankA = 16;
  static constexpr int32_t kBankB = 17;

  explicit xlsKindCache(int32_t kind) : kind_(kind) {}
  ~xlsKindCache() { clear(); }
  xlsKindCache(const xlsKindCache&) = delete;
  xlsKindCache& operator=(const xlsKindCache&) = delete;

  bool isKind(int32_t n) const { return n == kind_; }
  // 1 with *out the equal entry's record (a match in the other bank makes
  // it current), 2 when none is equal.
  int32_t lookup(const xlsCacheKey* key, xlsCellRecord** out);
  // Takes the key (the caller checked isFull).
  void add(xlsCacheKey* key);
  bool equals(const xlsCacheKey* entry, const xlsCacheKey* key) const;
  // Both banks hold their capacity.
  bool isFull() const;
  // Deletes every key (the records stay) and the miss count.
  void clear();
  // Deletes the first key of `cell` (bank A, then B); true when one went.
  bool remove(const xlsCellRecord* cell);
  void countMiss() { ++misses_; }
  bool needsReset() const { return misses_ > kCapacity - 1; }

  int32_t current() const { return current_; }
  int32_t misses() const { return misses_; }
  int32_t bankSize(int32_t bank) const {
    return static_cast<int32_t>((bank == kBankA ? bankA_ : bankB_).keys.size());
  }

 private:
  // The keys with their hashes and records beside them, so that lookups
  // and removals scan plain arrays.
  struct Bank {
    std::vector<xlsCacheKey*> keys;  // owned
    std::vector<uint64_t> hashes;
    std::vector<const xlsCellRecord*> cells;
    void push(xlsCacheKey* key) {
      keys.push_back(key);
      hashes.push_back(key->hash());
      cells.push_back(key->getCell());
    }
  };
  // The position of the first entry equal to `key`, or -1.
  int32_t find(const Bank& bank, const xlsCacheKey* key) const;
  Bank bankA_, bankB_;
  int32_t kind_;
  int32_t current_ = kBankA;
  int32_t misses_ = 0;
};

class xlsCacheState {
 public:
  enum : int32_t { kBuilt = 1, kSharing = 2, kFull = 4, kWaiting = 7, kReleased = 8 };
  explicit xlsCacheState(xlsCacheManager* owner) : owner_(owner) {}
  bool isClass(const char* name) const;
  // Stores `s` and lets the controller send its event.
  void setState(int32_t s);
  int32_t getState() const { return state_; }
  bool isFull() const { return state_ == kFull; }
  bool isWaiting() const { return state_ == kWaiting; }

 private:
  xlsCacheManager* owner_;  // borrowed
  int32_t state_ = kBuilt;
};

// Hands state changes to its receivers as events: 4 -> 16, 8 -> 19.
class xlsCacheController {
 public:
  explicit xlsCacheController(xlsCacheManager* owner);
  bool isClass(const char* name) const;
  void notify(int32_t state);

 private:
  xlsCacheManager* owner_;                   // borrowed
  std::vector<xlsCacheReceiver*> receivers_;  // borrowed: the manager's parts
};

class xlsCacheTimer : public xlsCacheReceiver {
 public:
  explicit xlsCacheTimer(xlsCacheManager* owner) : owner_(owner) {}
  void onEvent(int32_t event) override;
  int32_t cellCount = 0;       // the area the sheet declared (see onElement)
  uint32_t startTick = 0;      // BGetTickCount when sharing paused
  int32_t holdTime = 500;      // milliseconds

 private:
  xlsCacheManager* owner_;  // borrowed
};

class xlsSharePolicy : public xlsCacheReceiver {
 public:
  explicit xlsSharePolicy(xlsCacheManager* owner) : owner_(owner) {}
  void onEvent(int32_t event) override;
  bool isKind(int32_t n) const { return n == 1; }
  int32_t share(xlsCellRecord* cell, xlsCellRecord** out, bool noAddRef);
  bool isSuspended() const { return suspended_ != 0; }

 private:
  xlsCacheManager* owner_;  // borrowed
  uint8_t suspended_ = 0;
};

class xlsCellCache : public xlsCacheReceiver {
 public:
  explicit xlsCellCache(xlsCacheManager* owner);
  ~xlsCellCache() override;
  xlsCellCache(const xlsCellCache&) = delete;
  xlsCellCache& operator=(const xlsCellCache&) = delete;

  void onEvent(int32_t event) override;
  bool isKind(int32_t n) const { return n == 2; }
  // Takes the key: stored, or deleted when its kind is full.
  void add(xlsCacheKey* key);
  // The same for a key not allocated yet: a copy is made only to be stored.
  void addCopy(const xlsCacheKey& key);
  // 1 found (*out the record), 2 not found.
  int32_t lookup(const xlsCacheKey* key, xlsCellRecord** out);
  bool remove(const xlsCellRecord* cell);
  // The kind cache answering isKind (n): 3 blank, 4 number, 5 text.
  xlsKindCache* findKindCache(int32_t n) const;
  uint32_t fullFlags() const { return fullFlags_; }

 private:
  xlsKindCache* cacheOfKey(const xlsCacheKey* key) const;
  // Whether a key can be stored; sets the full flags (and the state) when
  // its kind is full.
  xlsKindCache* roomFor(const xlsCacheKey* key);
  xlsCacheManager* owner_;                 // borrowed
  std::vector<xlsKindCache*> kindCaches_;  // owned: blank, number, text
  uint32_t fullFlags_ = 0;                 // 1 blank, 2 number, 4 text full
};

class xlsCacheManager {
 public:
  // Results of share.
  enum Result : int32_t { kFound = 1, kAdded = 2, kNotShared = 3, kRefused = 4 };

  explicit xlsCacheManager(xlsSheet* sheet);
  ~xlsCacheManager();
  xlsCacheManager(const xlsCacheManager&) = delete;
  xlsCacheManager& operator=(const xlsCacheManager&) = delete;

  bool isKind(int32_t n) const { return n == 0; }
  // Element notices of the sheet being read: "Dimension" with the declared
  // area (A1:D20) sets the timer's cell count.
  void onElement(const char* name, const char* text);
  // Offers `cell`: kFound with *out the equal record (the caller stores it
  // and releases its own), kAdded when the cell is now shared and cached,
  // kNotShared for other kinds or while sharing pauses, kRefused for a null
  // record or another sheet's. With `noAddRef` a found record's count stays.
  int32_t share(xlsCellRecord* cell, xlsCellRecord** out, bool noAddRef);

  xlsCacheTimer* getTimer() const { return timer_; }
  xlsSharePolicy* getPolicy() const { return policy_; }
  xlsCellCache* getCellCache() const { return cellCache_; }
  xlsCacheState* getState() const { return state_; }
  xlsCacheController* getController() const { return controller_; }
  xlsSheet* getSheet() const { return sheet_; }

  void markFull();
  // Every shared record of the range gets a private copy.
  void unshareRange(const xlsRange& range);
  // A private copy of `cell` stands at (row, col) and `cell` is released
  // once; the copy (null when the position is outside the sheet's cells).
  xlsCellRecord* unshareCell(xlsCellRecord* cell, int32_t row, int32_t col);
  // Removes the key of `cell`.
  void forget(const xlsCellRecord* cell);

  void addListener(xlsMulticastListener* listener) { listeners_.add(listener); }
  void removeListener(xlsMulticastListener* listener) { listeners_.remove(listener); }
  void notifyListeners() { listeners_.onNotify(); }

 private:
  xlsMulticastB listeners_;
  xlsCacheTimer* timer_ = nullptr;
  xlsSharePolicy* policy_ = nullptr;
  xlsCellCache* cellCache_ = nullptr;
  xlsCacheState* state_ = nullptr;
  xlsCacheController* controller_ = nullptr;
  xlsSheet* sheet_;  // borrowed: the sheet owns its manager
};
