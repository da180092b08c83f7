// KrListIterator: a walker over a KrList that stays valid while the list
// changes. It registers with the list: when its node is removed it moves to
// the list's new cursor node, when the list is cleared it loses its node, and
// when the list is destroyed it loses the list as well.
#pragma once

#include "common/context/KrList.h"

class KrListIterator {
 public:
  // Registers with the list and stands on its first node.
  explicit KrListIterator(KrList& list);
  ~KrListIterator();
  KrListIterator(const KrListIterator&) = delete;
  KrListIterator& operator=(const KrListIterator&) = delete;

  KrList* list() const { return m_list; }  // borrowed; null once the list is gone
  KrList::Node* node() const { return m_node; }
  void* item() const { return m_node != nullptr ? m_node->item : nullptr; }
  // Steps to the next node and answers its item (null past the end).
  void* next();

 private:
  friend class KrList;
  KrList* m_list;
  KrList::Node* m_node;
};
