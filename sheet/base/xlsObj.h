// xlsObj: the root of every spreadsheet-model class.
//
// The sheet engine does not lean on run-time type information: each class
// answers isKindOf(identifier) for exactly the identifiers it lists, reports
// a class name, clones and copies itself through the base pointer and
// compares itself through the base pointer. Containers (xlsCollection) use
// these operations to copy, compare, prune and delete elements they do not
// know the type of.
#pragma once

#include <cstdint>

class xlsObj {
 public:
  // The root's class identifier.
  static constexpr int32_t kClassId = 47;

  xlsObj() = default;
  virtual ~xlsObj() = default;

  virtual bool isKindOf(int32_t id) const { return id == kClassId; }
  virtual void clear() {}
  // A new object (owned by the caller) or null when the class cannot be cloned.
  virtual xlsObj* clone(void* context) const;
  virtual void copyFrom(const xlsObj* source, void* context);
  virtual int32_t compareTo(const xlsObj* other, int32_t mode) const;
  virtual int32_t compareTo(const xlsObj* other) const;
  virtual bool equals(const xlsObj* other) const { return compareTo(other) == 0; }
  virtual bool equals(const xlsObj* other, int32_t mode) const { return compareTo(other, mode) == 0; }
  virtual bool isEmpty() const { return false; }
  virtual void trim() {}
  virtual const char* getClassName() const { return "xlsObj"; }

  xlsObj(const xlsObj&) = delete;
  xlsObj& operator=(const xlsObj&) = delete;
};

// The error hook of the sheet model: takes a small code and hands it back.
int32_t xlsNoOp(int32_t code);
