/*
 * Keeps a doubly linked chain with a cursor node and its index. Removal by index or by non-null
 * item first places that cursor, then unlinks the node under it, and the calling method frees the
 * node. Iterators are recorded in a second KrList, so that clearing, unlinking and destruction can
 * correct their node pointers before the memory goes. The cursor is shared by all users of the
 * list, so one caller's lookup moves it for the others.
 */
#include "common/context/KrList.h"

#include <new>

#include "common/context/KrHeap.h"
#include "common/context/KrListIterator.h"

KrList::~KrList() {
  // Any derived part is already gone here, so virtual calls made while clearing no longer reach a
  // derived class's overrides.
  clear();
  if (m_iterators != nullptr) {
    for (Node* n = m_iterators->m_first; n != nullptr; n = n->next) {
      auto* it = static_cast<KrListIterator*>(n->item);
      // With m_list null, an iterator that outlives the list skips unregistering in its
      // destructor.
      it->m_list = nullptr;
      it->m_node = nullptr;
    }
    // The registry was built by placement new in KrMalloc memory, so it is destroyed by hand and
    // then freed.
    m_iterators->~KrList();
    KrFree(m_iterators);
    m_iterators = nullptr;
  }
}

int KrList::compareItems(void* a, void* b) { return a == b ? 0 : 1; }

void KrList::clear() {
  // Detach the chain first so that deleteItem sees a consistent, empty list.
  Node* n = m_first;
  m_first = nullptr;
  m_last = nullptr;
  m_current = nullptr;
  m_count = 0;
  m_currentIndex = -1;
  if (m_iterators != nullptr) {
    for (Node* r = m_iterators->m_first; r != nullptr; r = r->next) {
      // m_list stays set, so the iterators remain registered and their later destruction still
      // removes them.
      static_cast<KrListIterator*>(r->item)->m_node = nullptr;
    }
  }
  while (n != nullptr) {
    Node* following = n->next;
    deleteItem(n->item);
    KrFree(n);
    n = following;
  }
}

void* KrList::first() {
  if (m_first == nullptr) return nullptr;
  m_current = m_first;
  m_currentIndex = 0;
  return m_current->item;
}

void* KrList::last() {
  if (m_last == nullptr) return nullptr;
  m_current = m_last;
  m_currentIndex = static_cast<int32_t>(m_count - 1);
  return m_current->item;
}

void* KrList::next() {
  if (m_current == nullptr) return nullptr;
  m_current = m_current->next;
  if (m_current == nullptr) {
    m_currentIndex = -1;
    return nullptr;
  }
  ++m_currentIndex;
  return m_current->item;
}

void* KrList::prev() {
  if (m_current == nullptr) return nullptr;
  m_current = m_current->prev;
  if (m_current == nullptr) {
    m_currentIndex = -1;
    return nullptr;
  }
  --m_currentIndex;
  return m_current->item;
}

KrList::Node* KrList::nodeAt(uint32_t index) {
  if (m_current != nullptr && m_currentIndex >= 0 &&
      static_cast<uint32_t>(m_currentIndex) == index) {
    return m_current;
  }
  // Without a cursor the index is -1, which the unsigned distances below can't use, so the head
  // becomes the cursor, even when the requested index is past the end.
  if (m_current == nullptr && m_first != nullptr) {
    m_current = m_first;
    m_currentIndex = 0;
  }
  if (index >= m_count) return nullptr;

  uint32_t cursor = static_cast<uint32_t>(m_currentIndex);
  uint32_t d = index > cursor ? index - cursor : cursor - index;
  uint32_t e = m_count - index;
  Node* n;
  // With 10 items and the cursor at 6, index 7 has d = 1 and e = 3, so one step from the cursor
  // reaches it. Index 8 has d = 2 and e = 2, so the walk starts at the tail and takes e - 1 = 1
  // step.
  if (d < index && d < e) {
    n = m_current;
    if (index > cursor) {
      for (uint32_t i = 0; i < d; ++i) n = n->next;
    } else {
      for (uint32_t i = 0; i < d; ++i) n = n->prev;
    }
  } else if (e > index) {
    n = m_first;
    for (uint32_t i = 0; i < index; ++i) n = n->next;
  } else {
    n = m_last;
    for (uint32_t i = 0; i + 1 < e; ++i) n = n->prev;
  }
  m_current = n;
  m_currentIndex = static_cast<int32_t>(index);
  return n;
}

KrList::Node* KrList::newNode(void* item) {
  // A count past the signed cursor index could no longer be addressed.
  if (m_count >= 0x7FFFFFFFu) return nullptr;
  auto* n = static_cast<Node*>(KrMalloc(static_cast<int32_t>(sizeof(Node))));
  if (n == nullptr) return nullptr;
  n->item = newItem(item);
  n->prev = nullptr;
  n->next = nullptr;
  return n;
}

KrList::Node* KrList::prepend(void* item) {
  Node* n = newNode(item);
  if (n == nullptr) return nullptr;
  n->next = m_first;
  if (m_first != nullptr) {
    m_first->prev = n;
  } else {
    m_last = n;
  }
  m_first = n;
  ++m_count;
  m_current = n;
  m_currentIndex = 0;
  return n;
}

KrList::Node* KrList::append(void* item) {
  Node* n = newNode(item);
  if (n == nullptr) return nullptr;
  n->prev = m_last;
  if (m_last != nullptr) {
    m_last->next = n;
  } else {
    m_first = n;
  }
  m_last = n;
  m_current = n;
  // The old count is the new tail's index, so this precedes the increment.
  m_currentIndex = static_cast<int32_t>(m_count);
  ++m_count;
  return n;
}

bool KrList::insertAt(uint32_t index, void* item) {
  if (index == 0) return prepend(item) != nullptr;
  if (index == m_count) return append(item) != nullptr;
  Node* at = nodeAt(index);
  if (at == nullptr) return false;
  Node* n = newNode(item);
  if (n == nullptr) return false;
  n->prev = at->prev;
  n->next = at;
  at->prev->next = n;  // index > 0, so a node precedes
  at->prev = n;
  ++m_count;
  m_current = n;
  m_currentIndex = static_cast<int32_t>(index);
  return true;
}

bool KrList::unlinkCurrent(Node** removed) {
  Node* n = m_current;
  if (n == nullptr) return false;
  if (n->prev != nullptr) {
    n->prev->next = n->next;
  } else {
    m_first = n->next;
  }
  if (n->next != nullptr) {
    n->next->prev = n->prev;
  } else {
    m_last = n->prev;
  }
  // The successor inherits the removed node's index; only removing the tail lowers it, as from 4
  // to 3 in a list of five.
  if (n->next != nullptr) {
    m_current = n->next;  // same index
  } else if (n->prev != nullptr) {
    m_current = n->prev;
    --m_currentIndex;
  } else {
    m_current = nullptr;
    m_currentIndex = -1;
  }
  if (m_iterators != nullptr) {
    for (Node* r = m_iterators->m_first; r != nullptr; r = r->next) {
      auto* it = static_cast<KrListIterator*>(r->item);
      // An iterator must leave the node before the caller frees it; it lands on the successor, or
      // on the predecessor after a tail removal.
      if (it->m_node == n) it->m_node = m_current;
    }
  }
  --m_count;
  *removed = n;
  return true;
}

bool KrList::removeAt(uint32_t index) {
  if (nodeAt(index) == nullptr) return false;
  Node* n;
  if (!unlinkCurrent(&n)) return false;
  deleteItem(n->item);
  KrFree(n);
  return true;
}

void* KrList::takeCurrent() {
  Node* n;
  if (!unlinkCurrent(&n)) return nullptr;
  void* item = n->item;
  KrFree(n);
  return item;
}

// A search from the cursor tests the cursor's own node first, so finding a further duplicate needs
// a next() in between.
int32_t KrList::find(void* item, bool fromStart) {
  Node* n = fromStart ? m_first : m_current;
  int32_t index = fromStart ? 0 : m_currentIndex;
  for (; n != nullptr; n = n->next, ++index) {
    if (compareItems(n->item, item) == 0) {
      m_current = n;
      m_currentIndex = index;
      return index;
    }
  }
  m_current = nullptr;
  m_currentIndex = -1;
  return -1;
}

bool KrList::remove(void* item) {
  if (item != nullptr && find(item, true) < 0) return false;
  Node* n;
  if (!unlinkCurrent(&n)) return false;
  deleteItem(n->item);
  KrFree(n);
  return true;
}

bool KrList::registerIterator(KrListIterator* it) {
  if (m_iterators == nullptr) {
    void* mem = KrMalloc(static_cast<int32_t>(sizeof(KrList)));
    if (mem == nullptr) return false;
    m_iterators = new (mem) KrList();
  }
  return m_iterators->append(it) != nullptr;
}

void KrList::unregisterIterator(KrListIterator* it) {
  // The registry is a plain KrList, so its base compareItems() matches the iterator by address.
  if (m_iterators != nullptr) m_iterators->remove(it);
}
