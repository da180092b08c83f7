/*
 * Frees the held buffer on replacement or destruction.
 */
#include "common/context/KrContextPointItem.h"

#include "common/context/KrHeap.h"

KrContextPointItem::~KrContextPointItem() {
  if (buffer != nullptr) KrFree(buffer);
  buffer = nullptr;
}

void KrContextPointItem::takeBuffer(void* owned) {
  // Otherwise the same pointer would be freed, then kept.
  if (owned == buffer) return;
  if (buffer != nullptr) KrFree(buffer);
  buffer = owned;
}
