// xlsCollection: the ordered pointer container of the sheet model, with its
// owning variant, the pooled-item base xlsCellValue and the pool operations
// that keep an item's position equal to its index.
//
// Entries are pointers to xlsObj; null entries are holes. The collection owns
// its slot array but, in general, not its elements: the operations that say
// so delete elements through their virtual destructor.
#pragma once

#include <cstdint>

#include "sheet/base/xlsObj.h"

// The slot array of a collection: a fixed number of pointer slots, all null
// when made. Slots are pointer-sized on every target.
class xlsSlotArray {
 public:
  explicit xlsSlotArray(int32_t size);
  virtual ~xlsSlotArray();
  int32_t size() const { return size_; }
  xlsObj** slots() { return slots_; }

  xlsSlotArray(const xlsSlotArray&) = delete;
  xlsSlotArray& operator=(const xlsSlotArray&) = delete;

 private:
  int32_t size_;
  xlsObj** slots_;
};

class xlsCollection : public xlsObj {
 public:
  xlsCollection() = default;
  ~xlsCollection() override;

  void clear() override;
  xlsObj* clone(void* context) const override;
  void copyFrom(const xlsObj* source, void* context) override;
  bool isEmpty() const override { return count_ == 0; }
  void trim() override;

  virtual int32_t add(xlsObj* object);
  virtual int32_t addElement(xlsObj* object) { return add(object); }
  virtual void deleteAt(int32_t index);
  virtual void deleteRange(int32_t from, int32_t n);
  virtual void clearRange(int32_t from, int32_t n, bool keep);
  virtual void removeRange(int32_t from, int32_t n);
  virtual int32_t indexOf(const xlsObj* object) const;
  virtual int32_t firstUsedIndex() const;
  virtual int32_t lastUsedIndex() const;
  virtual void ensureCount(int32_t n);
  virtual void insertSpace(int32_t index, int32_t n);
  virtual void moveBlock(int32_t destination, int32_t source, int32_t n);
  virtual void moveRange(int32_t destination, int32_t source, int32_t n);
  virtual xlsObj* removeLast();
  virtual void setCount(int32_t n) { setCount(n, false); }
  virtual int32_t push(xlsObj* object) { return add(object); }
  virtual void removeElement(const xlsObj* object);
  virtual void setAt(int32_t index, xlsObj* object);
  virtual void replaceAt(int32_t index, xlsObj* object, bool keep);
  virtual void setCount(int32_t n, bool exact);
  virtual void setCount(int32_t n, bool exact, bool keep);
  virtual void pruneAt(int32_t index);
  virtual void prune();
  virtual void setStorage(xlsSlotArray* array);
  virtual xlsSlotArray* newStorage(int32_t n) const;
  virtual xlsObj* getAt(int32_t index) const;
  virtual int32_t getCount() const { return count_; }

  int32_t capacity() const { return storage_ == nullptr ? 0 : storage_->size(); }

  // Pool operations over xlsCellValue elements.
  int32_t intern(class xlsCellValue* item, int32_t mode);
  int32_t internIfDetached(xlsCollection* list, int32_t index, int32_t mode);
  int32_t internInto(class xlsCellValue* item, bool deleteDuplicate);
  int32_t findEqual(const xlsObj* item) const;
  void compactFrom(int32_t start);
  int32_t renumber(int32_t n);
  bool hasDetached(int32_t n) { return renumber(n) < count_; }
  void detachRange(int32_t from, int32_t to);
  void detachAll() { detachRange(0, count_); }
  void placeRange(int32_t from, int32_t to);
  void placeAll() { placeRange(0, count_); }
  void placeFirst(int32_t n);

 protected:
  // Direct slot access for the classes built on the collection.
  xlsObj** slots() const { return storage_ == nullptr ? nullptr : storage_->slots(); }
  void setCountField(int32_t n) { count_ = n; }

 private:
  void resize(int32_t newCapacity, bool keep);

  xlsSlotArray* storage_ = nullptr;
  int32_t count_ = 0;
};

// A plain collection whose destructor deletes its elements.
class xlsOwningList : public xlsCollection {
 public:
  ~xlsOwningList() override;
  xlsObj* clone(void* context) const override;
};

// An item that knows its position in a pooled list: -3 when made, -1
// detached, -2 marked removed, 0 or more placed.
class xlsCellValue : public xlsObj {
 public:
  virtual void detach() { position_ = -1; }
  bool isPlaced() const { return position_ >= 0; }
  bool isDetached() const { return position_ == -1; }
  bool isRemoved() const { return position_ == -2; }
  void markRemoved() {
    if (position_ == -1) position_ = -2;
  }
  int32_t getPosition() const { return position_; }
  void setPosition(int32_t p) { position_ = p; }

 private:
  int32_t position_ = -3;
};
