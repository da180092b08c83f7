// The workbook's list of conditional-format rules and the collection and
// iterator interfaces the rule sources (readers, copied sheets) hand it.
//
// Lists answer their interfaces by number through `query`: the workbook's
// rule list answers 1 (itself) and 3 (an iterator over it); a rule
// collection answers 4 (an iterator over it). Element arrays hold borrowed
// pointers; null slots are kept and end an iteration.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sheet/base/xlsObj.h"

class xlsBook;
class xlsCondRule;

// The element array of a list: the pointers in order (not owned).
class xlsRuleArray {
 public:
  xlsRuleArray() = default;
  virtual ~xlsRuleArray() = default;
  xlsRuleArray(const xlsRuleArray&) = default;
  xlsRuleArray& operator=(const xlsRuleArray&) = default;
  std::vector<xlsObj*> items;
};

// Walks an element array; the array must outlive the iterator.
class xlsRuleIterator {
 public:
  explicit xlsRuleIterator(xlsRuleArray* array) : array_(array) {}
  virtual ~xlsRuleIterator() = default;
  // An element remains at the index and it is not null.
  bool hasNext() const;
  // The element at the index (null past the end), then the index moves on.
  xlsObj* next();
  // Removes the element at the current index when there is one that is not
  // null; the following elements move down one slot.
  void remove();
  void reset() { index_ = 0; }
  int32_t index() const { return index_; }

 private:
  xlsRuleArray* array_;
  int32_t index_ = 0;
};

// Interface numbers of `query`.
enum : int32_t { kRuleListInterface = 1, kRuleListIterator = 3, kRuleCollectionIterator = 4 };

class xlsRuleCollection : public xlsObj {
 public:
  const char* getClassName() const override { return "xlsRuleCollection"; }
  // Id 4: a new iterator over the elements (owned by the caller) in *out, 1;
  // any other id: *out null, 0.
  virtual int32_t query(int32_t id, void** out);
  void add(xlsObj* element) { array_.items.push_back(element); }
  int32_t count() const { return static_cast<int32_t>(array_.items.size()); }
  xlsObj* at(int32_t index) const;

 protected:
  xlsRuleArray array_;
};

// The workbook's rule list: owns the rules added to it.
class xlsRuleList : public xlsRuleCollection {
 public:
  xlsRuleList() = default;
  ~xlsRuleList() override;
  const char* getClassName() const override { return "xlsRuleList"; }
  // Id 1: the list itself; id 3: a new iterator over it (owned by the caller).
  int32_t query(int32_t id, void** out) override;
  // Takes ownership of `rule` and appends it.
  void addRule(xlsCondRule* rule);
};

// What a workbook keeps of its rules: the rule list, bound to it when it is
// made on first use.
class xlsRuleListHolder {
 public:
  xlsRuleList* list() { return list_.get(); }
  xlsRuleList* getOrCreateList();
  void setList(std::unique_ptr<xlsRuleList> list) { list_ = std::move(list); }

 private:
  std::unique_ptr<xlsRuleList> list_;
};

// Reads the rules of `source` (its iterator, interface 3) into the holder's
// list: for each element a rule of `book` is made and parsed from the
// element by `parse`; the first element that does not parse ends the load.
// The number of rules added.
using xlsRuleParse = bool (*)(xlsCondRule* rule, xlsObj* element, void* context);
int32_t loadRules(xlsBook* book, xlsRuleCollection* source,
                  std::unique_ptr<xlsRuleListHolder>* holder, xlsRuleParse parse, void* context);
