// KrCollection: the abstract base of the engine's pointer containers (KrList,
// KrVector). It decides how a container stores an item it is given (newItem)
// and how it disposes of an item it drops (deleteItem).
//
// Containers call newItem and deleteItem virtually, but C++ resolves virtual
// calls made from a destructor to the class being destroyed: a derived class
// that overrides deleteItem must call clear() in its own destructor so that
// its items are disposed of its way.
#pragma once

#include <cstdint>

class KrCollection {
 public:
  KrCollection() = default;
  KrCollection(const KrCollection&) = delete;
  KrCollection& operator=(const KrCollection&) = delete;

  virtual uint32_t count() const = 0;
  virtual void clear() = 0;
  virtual ~KrCollection();
  // What the container stores for an item it is given: the item itself.
  virtual void* newItem(void* item);
  // Disposes of a dropped item: frees it to the engine heap (KrFree) when
  // autoDelete is set, otherwise leaves it alone.
  virtual void deleteItem(void* item);

  bool autoDelete() const { return m_autoDelete != 0; }
  void setAutoDelete(bool on) { m_autoDelete = on ? 1 : 0; }

 protected:
  uint8_t m_autoDelete = 0;  // set: dropped items belong to the container
};
