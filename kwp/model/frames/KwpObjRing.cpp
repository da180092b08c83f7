/*
 * Keeps an ordered list of borrowed frames in a circular, doubly linked chain closed by a
 * sentinel, which is linked to itself while the ring is empty. The item methods find or create
 * nodes and leave the relinking to the node methods. Removal unlinks a node before destroying it,
 * since destroying does not mend the neighbours' links. Duplicates are possible: append does not
 * look for them, while merge does.
 */
#include "kwp/model/frames/KwpObjRing.h"

#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/base/KwpModelLinks_p.h"

KwpObjRing::KwpObjRing() : m_pHead(KwpObjNode::create(nullptr)) {}

KwpObjRing::~KwpObjRing() {
  clear(false);
  KwpObjNode::destroy(m_pHead);
}

KwpObjNode* KwpObjRing::firstNode() const {
  return m_pHead->next != m_pHead ? m_pHead->next : nullptr;
}

KwpObjNode* KwpObjRing::lastNode() const {
  return m_pHead->prev != m_pHead ? m_pHead->prev : nullptr;
}

KwpObjNode* KwpObjRing::nextNode(const KwpObjNode* node) const {
  if (node == nullptr || node->next == m_pHead) return nullptr;
  return node->next;
}

KwpObjNode* KwpObjRing::prevNode(const KwpObjNode* node) const {
  if (node == nullptr || node->prev == m_pHead) return nullptr;
  return node->prev;
}

void KwpObjRing::insertNodeBefore(KwpObjNode* ref, KwpObjNode* node) {
  if (node == nullptr) return;
  // Without a reference the node goes to the front; in an empty ring that next is the sentinel
  // itself, so no special case is needed.
  if (ref == nullptr) ref = m_pHead->next;
  node->prev = ref->prev;
  node->next = ref;
  ref->prev->next = node;
  ref->prev = node;
}

void KwpObjRing::insertNodeAfter(KwpObjNode* ref, KwpObjNode* node) {
  if (node == nullptr) return;
  if (ref == nullptr) ref = m_pHead->prev;
  node->next = ref->next;
  node->prev = ref;
  ref->next->prev = node;
  ref->next = node;
}

void KwpObjRing::appendNode(KwpObjNode* node) { insertNodeAfter(m_pHead->prev, node); }

void KwpObjRing::unlinkNode(KwpObjNode* node) {
  if (node == nullptr || node == m_pHead) return;
  node->prev->next = node->next;
  node->next->prev = node->prev;
  // Linked to itself again, the node can be unlinked a second time without touching its old
  // neighbours.
  node->prev = node->next = node;
}

KwpObjNode* KwpObjRing::findNode(const KwpFrame* item) const {
  for (KwpObjNode* n = firstNode(); n != nullptr; n = nextNode(n)) {
    if (n->item == item) return n;
  }
  return nullptr;
}

KwpObjNode* KwpObjRing::append(KwpFrame* item) {
  if (item == nullptr) return nullptr;
  KwpObjNode* node = KwpObjNode::create(item);
  appendNode(node);
  return node;
}

void KwpObjRing::prepend(KwpFrame* item) {
  if (item == nullptr) return;
  insertNodeAfter(m_pHead, KwpObjNode::create(item));
}

void KwpObjRing::appendAll(const KwpObjRing* other) {
  if (other == nullptr) return;
  // Counted first, so appending a ring to itself ends.
  int32_t n = other->getCount();
  KwpObjNode* node = other->firstNode();
  for (int32_t i = 0; i < n && node != nullptr; ++i) {
    KwpObjNode* next = other->nextNode(node);
    append(node->item);
    node = next;
  }
}

void KwpObjRing::merge(const KwpObjRing* other) {
  if (other == nullptr || other == this) return;
  for (KwpObjNode* n = other->firstNode(); n != nullptr; n = other->nextNode(n)) {
    // The search also covers items added earlier in this loop, so a new frame that other holds
    // twice is added once.
    if (findNode(n->item) == nullptr) append(n->item);
  }
}

int32_t KwpObjRing::remove(const KwpFrame* item) {
  KwpObjNode* node = findNode(item);
  if (node == nullptr) return 0;
  unlinkNode(node);
  KwpObjNode::destroy(node);
  return 1;
}

void KwpObjRing::removeAll(const KwpObjRing* other) {
  if (other == nullptr) return;
  // Removing from the ring being walked would free the node that n stands on.
  if (other == this) {
    clear(false);
    return;
  }
  for (KwpObjNode* n = other->firstNode(); n != nullptr; n = other->nextNode(n)) {
    // remove drops one match per call, so it repeats until it answers 0: A, B, A minus A leaves B.
    while (remove(n->item) != 0) {
    }
  }
}

void KwpObjRing::assign(const KwpObjRing* other) {
  // Clearing first would empty the source if both were the same ring; a null source leaves this
  // one empty.
  if (other == this) return;
  clear(false);
  appendAll(other);
}

void KwpObjRing::clear(bool releaseAnchors) {
  // The first node is fetched afresh each round because the previous one has been freed.
  while (KwpObjNode* node = firstNode()) {
    if (releaseAnchors && node->item != nullptr) KwpLinkReleaseAnchor(node->item);
    unlinkNode(node);
    KwpObjNode::destroy(node);
  }
}

int32_t KwpObjRing::getCount() const {
  int32_t n = 0;
  for (KwpObjNode* node = m_pHead->next; node != m_pHead; node = node->next) ++n;
  return n;
}

KwpFrame* KwpObjRing::firstItem() const {
  KwpObjNode* n = firstNode();
  return n != nullptr ? n->item : nullptr;
}

KwpFrame* KwpObjRing::lastItem() const {
  KwpObjNode* n = lastNode();
  return n != nullptr ? n->item : nullptr;
}

void KwpObjRing::unlinkItems() {
  for (KwpObjNode* n = firstNode(); n != nullptr; n = nextNode(n)) {
    if (n->item != nullptr && n->item->m_pOwner != nullptr) n->item->m_pOwner->unlink(n->item);
  }
}

void KwpObjRing::cloneInto(KwpDoc* doc, KwpFrameList* list, int32_t context) {
  if (list == nullptr) return;
  for (KwpObjNode* n = firstNode(); n != nullptr; n = nextNode(n)) {
    if (n->item == nullptr) continue;
    // A frame whose copy comes back null is left out and the loop goes on with the rest.
    KwpFrame* copy = KwpLinkCopyFrame(doc, n->item, context);
    if (copy != nullptr) list->insertByOrder(copy, kKwpOrderAppend);
  }
}
