// The catalogue of worksheet functions: one entry per built-in function,
// reached by function index and by name, and the list of functions called by
// name (add-ins). Built once, on first use, and kept until the process ends.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "sheet/formula/functions/xlsFunctionInfo.h"

class xlsFunctionTable {
 public:
  static constexpr int32_t kSlotCount = 373;

  static xlsFunctionTable& instance();

  // The entry of a function index, or null (outside 0..372, or no function
  // there). An entry whose library group is not loaded yet loads it first,
  // so the caller receives the library's object.
  xlsFunctionInfo* getByIndex(int32_t index) const;
  // The slot as it stands, without loading anything.
  xlsFunctionInfo* getSlot(int32_t index) const;
  // A built-in function by name, caseless (ASCII); null when unknown.
  xlsFunctionInfo* findBuiltIn(const char* name, size_t length) const;
  // An add-in by name, caseless; null when unknown.
  xlsFunctionInfo* findAddIn(const char* name, size_t length) const;
  // The entry named "*" that stands for every call by an unknown name.
  xlsFunctionInfo* getCallByName() const { return getByIndex(xlsFunctionInfo::kCallByName); }

  xlsFunctionInfo* builtInList() const { return builtIns_.load(std::memory_order_acquire); }
  xlsFunctionInfo* addInList() const { return addIns_.load(std::memory_order_acquire); }

  // Whether a library group (1 database, 2 array statistics, 3
  // distributions, 4 information) has been loaded.
  bool isLibraryLoaded(int32_t group) const;

  // Serialises the changes of the table after its build (library loading,
  // late registrations); readers take no lock: slots and list links are
  // published atomically, and objects are never freed.
  static std::recursive_mutex& changeLock();

 private:
  friend class xlsFunctionInfo;
  xlsFunctionTable();
  void insert(xlsFunctionInfo* info);
  // Builds the library of a group once; the caller holds the change lock.
  void loadLibrary(int32_t group);

  std::atomic<xlsFunctionInfo*> slots_[kSlotCount] = {};
  std::atomic<xlsFunctionInfo*> builtIns_{nullptr};
  // The first built-in entry of each first unit: the list is ordered by it,
  // so a lookup by name walks only the entries of its initial.
  std::atomic<xlsFunctionInfo*> firstBuiltIns_[256] = {};
  std::atomic<xlsFunctionInfo*> addIns_{nullptr};
  std::atomic<bool> loaded_[5] = {};
};
