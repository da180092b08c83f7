// KrVector: a table of item pointers indexed by slot, with holes (null slots)
// allowed. The table comes from the main pool of the engine heap and grows to
// the requested slot count plus exactly 50 slots of headroom (no doubling).
// Items are stored through newItem and disposed of through deleteItem
// (KrCollection); copies share items, they never copy them.
#pragma once

#include <cstdint>
#include <type_traits>

#include "common/context/KrCollection.h"

class KrVector : public KrCollection {
 public:
  static constexpr uint32_t kHeadroom = 50;

  KrVector() = default;
  // n slots in use, all null, with headroom; empty when the table cannot be had.
  explicit KrVector(uint32_t n);
  // Shares the other vector's items (stored as they are, whatever newItem
  // does); the copy does not own them (autoDelete 0).
  KrVector(const KrVector& other);
  KrVector& operator=(const KrVector& other) {
    assign(other);
    return *this;
  }
  ~KrVector() override;

  // Number of non-null slots.
  uint32_t count() const override { return m_count; }
  // Disposes of every item and frees the table.
  void clear() override;
  // 0 when the two pointers are equal, 1 otherwise; sorted vectors override
  // it with a signed ordering.
  virtual int compareItems(void* a, void* b);

  // Replaces the content with the other's items, each stored through newItem.
  bool assign(const KrVector& other);
  // Sets the number of slots; slots cut off have their items disposed of,
  // new slots are null.
  bool resize(uint32_t n);
  // Slot operations; an index at or beyond size() fails (false or null).
  bool setAt(uint32_t index, void* item);
  bool removeAt(uint32_t index);
  void* takeAt(uint32_t index);
  void* at(uint32_t index) const { return index < m_size ? m_table[index] : nullptr; }

  // First index of the item in a table sorted by compareItems, -1 when absent.
  int32_t search(void* item);
  // First slot at or after start holding the item (a null item: the first
  // hole), -1 when none.
  int32_t indexOf(void* item, uint32_t start);
  // Slots equal to the item (a null item counts the holes).
  uint32_t countOf(void* item);

  // For items that are objects of T (or derived from it) with a virtual
  // destructor: deletes every item through its own destructor, then empties
  // the vector without a second disposal through deleteItem.
  template <typename T>
  void destroyAll() {
    static_assert(std::has_virtual_destructor<T>::value, "items are destroyed polymorphically");
    for (uint32_t i = 0; i < m_size; ++i) {
      if (m_table[i] != nullptr) {
        delete static_cast<T*>(m_table[i]);
        m_table[i] = nullptr;
      }
    }
    m_count = 0;
    resize(0);
  }

  uint32_t size() const { return m_size; }
  uint32_t capacity() const { return m_capacity; }

 private:
  bool copySlots(const KrVector& other, bool throughNewItem);

  uint32_t m_size = 0;       // slots in use
  uint32_t m_capacity = 0;   // slots allocated
  void** m_table = nullptr;  // owned
  uint32_t m_count = 0;      // non-null slots below m_size
};
