/*
 * Items are stored uncopied; autoDelete is read at each drop, so it covers items stored earlier.
 */
#include "common/context/KrCollection.h"

#include "common/context/KrHeap.h"

KrCollection::~KrCollection() = default;

void* KrCollection::newItem(void* item) { return item; }

void KrCollection::deleteItem(void* item) {
  if (m_autoDelete != 0 && item != nullptr) KrFree(item);
}
