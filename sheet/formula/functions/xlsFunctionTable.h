// The catalogue of worksheet functions: one entry per built-in function,
// reached by function index and by name, and the list of functions called by
// name (add-ins). Built once, on first use, and kept until the process ends.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sheet/formula/functions/xlsFunctionInfo.h"

class xlsFunctionTable {
 public:
  static constexpr int32_t kSlotCount = 373;

  static xlsFunctionTable& instance();

  // The entry of a function index, or null (outside 0..372, or no function there).
  xlsFunctionInfo* getByIndex(int32_t index) const;
  // A built-in function by name, caseless (ASCII); null when unknown.
  xlsFunctionInfo* findBuiltIn(const char* name, size_t length) const;
  // An add-in by name, caseless; null when unknown.
  xlsFunctionInfo* findAddIn(const char* name, size_t length) const;
  // The entry named "*" that stands for every call by an unknown name.
  xlsFunctionInfo* getCallByName() const { return getByIndex(xlsFunctionInfo::kCallByName); }

  xlsFunctionInfo* builtInList() const { return builtIns_; }
  xlsFunctionInfo* addInList() const { return addIns_; }

 private:
  friend class xlsFunctionInfo;
  xlsFunctionTable();
  void insert(xlsFunctionInfo* info);

  xlsFunctionInfo* slots_[kSlotCount] = {};
  xlsFunctionInfo* builtIns_ = nullptr;
  xlsFunctionInfo* addIns_ = nullptr;
};
