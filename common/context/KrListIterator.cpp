#include "common/context/KrListIterator.h"

KrListIterator::KrListIterator(KrList& list) : m_list(&list), m_node(list.firstNode()) {
  // An iterator the list cannot track could be left on a freed node.
  if (!list.registerIterator(this)) {
    m_list = nullptr;
    m_node = nullptr;
  }
}

KrListIterator::~KrListIterator() {
  if (m_list != nullptr) m_list->unregisterIterator(this);
}

void* KrListIterator::next() {
  if (m_node != nullptr) m_node = m_node->next;
  return item();
}
