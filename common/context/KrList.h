// KrList: a doubly linked list of item pointers with a cursor that remembers
// the last node visited, so that walking by index costs one step per call.
// Nodes come from the main pool of the engine heap (KrMalloc). Items are
// stored through newItem and disposed of through deleteItem (KrCollection).
#pragma once

#include <cstdint>

#include "common/context/KrCollection.h"

class KrListIterator;

class KrList : public KrCollection {
 public:
  struct Node {
    void* item;  // what newItem stored
    Node* prev;
    Node* next;
  };

  KrList() = default;
  ~KrList() override;

  uint32_t count() const override { return m_count; }
  // Drops every node, passing each item to deleteItem.
  void clear() override;
  // 0 when the two pointers are equal, 1 otherwise; sorted lists override
  // it with a signed ordering.
  virtual int compareItems(void* a, void* b);

  // Cursor moves. first/last leave the cursor alone on an empty list;
  // next/prev from an end clear the cursor and answer null.
  void* first();
  void* last();
  void* next();
  void* prev();

  // The node at the index (null when index >= count); the cursor moves there,
  // walking from the nearest of head, tail and cursor.
  Node* nodeAt(uint32_t index);

  // Both put the cursor on the new node; null when no node could be had.
  Node* prepend(void* item);
  Node* append(void* item);
  // Inserts before the node at the index (0 prepends, count appends).
  bool insertAt(uint32_t index, void* item);
  bool removeAt(uint32_t index);
  // Unlinks the cursor node and hands back its item undisposed.
  void* takeCurrent();
  // Index of the first node at or after the first node (fromStart) or the
  // cursor whose item compares equal; the cursor moves there, or is cleared
  // and -1 answered.
  int32_t find(void* item, bool fromStart);
  // Removes the item's node (found from the start), or the cursor node for a
  // null item.
  bool remove(void* item);

  Node* firstNode() const { return m_first; }
  Node* lastNode() const { return m_last; }
  Node* currentNode() const { return m_current; }
  int32_t currentIndex() const { return m_currentIndex; }

 private:
  friend class KrListIterator;

  Node* newNode(void* item);
  bool unlinkCurrent(Node** removed);
  bool registerIterator(KrListIterator* it);
  void unregisterIterator(KrListIterator* it);

  Node* m_first = nullptr;
  Node* m_last = nullptr;
  Node* m_current = nullptr;  // cursor, null when none
  int32_t m_currentIndex = -1;
  uint32_t m_count = 0;
  KrList* m_iterators = nullptr;  // owned registry of KrListIterator*, made on first use
};
