/*
 * Keeps frames in a circular doubly linked ring whose links live in the frames themselves, closed
 * by a sentinel that is made on demand. The insert calls end in linkBetween, which rewires four
 * links and sets the owner, so a frame must be out of its former ring before it is inserted. Walks
 * go through first and next, which turn the sentinel into null and so also work before there is
 * one. Id searches, kind tests and cache releases descend into groups through their member lists;
 * counting, stamps and bounds stay on the top level.
 */
#include "kwp/model/frames/KwpFrameList.h"

#include "common/arrays/KrVector.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/base/KwpModelLinks_p.h"

KwpFrameList::KwpFrameList() = default;

KwpFrameList::~KwpFrameList() {
  clear();
  delete m_pHead;
}

KwpFrame* KwpFrameList::ensureHead() {
  if (m_pHead == nullptr) {
    // An empty ring is a sentinel linked to itself. The callers read its links at once, so this
    // relies on a newly made KwpFrame pointing at itself.
    m_pHead = new KwpFrame();
    m_pHead->m_pOwner = this;
    // A page given while the list had no sentinel was just remembered; the late sentinel receives
    // it here.
    if (m_pHeadPage != nullptr) m_pHead->setPage(m_pHeadPage, 0);
  }
  return m_pHead;
}

void KwpFrameList::clear() {
  if (m_pHead == nullptr) return;
  KwpFrame* f = m_pHead->m_pNext;
  // Reset the ring first: a frame's destructor may look at its old list.
  m_pHead->m_pNext = m_pHead->m_pPrev = m_pHead;
  while (f != m_pHead) {
    // The successor must be read before the delete, which takes the links away with the frame.
    KwpFrame* next = f->m_pNext;
    delete f;
    f = next;
  }
}

void KwpFrameList::linkBetween(KwpFrame* before, KwpFrame* frame, KwpFrame* after) {
  frame->m_pPrev = before;
  frame->m_pNext = after;
  before->m_pNext = frame;
  after->m_pPrev = frame;
  frame->m_pOwner = this;
}

// The frame keeps its old links, so unlinking it a second time would rewrite its former neighbours
// from stale pointers.
void KwpFrameList::unlink(KwpFrame* frame) {
  if (frame == nullptr || frame == m_pHead) return;
  frame->m_pPrev->m_pNext = frame->m_pNext;
  frame->m_pNext->m_pPrev = frame->m_pPrev;
}

void KwpFrameList::remove(KwpFrame* frame) {
  if (frame == nullptr || frame == m_pHead) return;
  unlink(frame);
  delete frame;
}

void KwpFrameList::prepend(KwpFrame* frame) {
  if (frame == nullptr) return;
  KwpFrame* head = ensureHead();
  linkBetween(head, frame, head->m_pNext);
}

// A given ref must already be in this ring, since its links decide where the frame goes. A null
// ref means the front here, but the end in insertAfter.
void KwpFrameList::insertBefore(KwpFrame* ref, KwpFrame* frame) {
  if (frame == nullptr) return;
  if (ref == nullptr) {
    prepend(frame);
    return;
  }
  linkBetween(ref->m_pPrev, frame, ref);
}

void KwpFrameList::insertAfter(KwpFrame* ref, KwpFrame* frame) {
  if (frame == nullptr) return;
  if (ref == nullptr) {
    insertByOrder(frame, kKwpOrderAppend);
    return;
  }
  linkBetween(ref, frame, ref->m_pNext);
}

void KwpFrameList::insertByOrder(KwpFrame* frame, int32_t orderKey) {
  if (frame == nullptr) return;
  ensureHead();
  if (orderKey == kKwpOrderAppend) {
    linkBetween(m_pHead->m_pPrev, frame, m_pHead);
    return;
  }
  frame->m_nOrderKey = orderKey;
  for (KwpFrame* f = m_pHead->m_pNext; f != m_pHead; f = f->m_pNext) {
    // The strict comparison puts a new frame after those with an equal key: 3 inserted into 1, 3,
    // 3, 5 lands just before 5.
    if (f->m_nOrderKey > orderKey) {
      linkBetween(f->m_pPrev, frame, f);
      return;
    }
  }
  linkBetween(m_pHead->m_pPrev, frame, m_pHead);
}

void KwpFrameList::insertByStampOrder(KwpFrame* frame, const KrVector* table) {
  if (frame == nullptr) return;
  if (first() == nullptr) {
    insertByOrder(frame, kKwpOrderAppend);
    return;
  }
  // The key is the index of the table record with the frame's stamp, so a match at index 2 inserts
  // with key 2. A stamp that is not found, or a null table, gives key 0.
  int32_t key = 0;
  if (table != nullptr) {
    for (uint32_t i = 0; i < table->size(); ++i) {
      const int32_t* rec = static_cast<const int32_t*>(table->at(i));
      if (rec != nullptr && rec[1] == frame->m_nStamp) {
        key = static_cast<int32_t>(i);
        break;
      }
    }
  }
  insertByOrder(frame, key);
}

void KwpFrameList::takeAll(KwpFrameList* other) {
  if (other == nullptr || other == this) return;
  KwpFrame* f = other->first();
  while (f != nullptr) {
    // Read before the move, because insertByOrder overwrites the frame's links with those of this
    // ring.
    KwpFrame* next = other->next(f);
    other->unlink(f);
    insertByOrder(f, kKwpOrderAppend);
    f = next;
  }
  if (KwpFrame* h = other->m_pHead) h->m_pNext = h->m_pPrev = h;
}

KwpFrame* KwpFrameList::first() const {
  return m_pHead != nullptr && m_pHead->m_pNext != m_pHead ? m_pHead->m_pNext : nullptr;
}

KwpFrame* KwpFrameList::last() const {
  return m_pHead != nullptr && m_pHead->m_pPrev != m_pHead ? m_pHead->m_pPrev : nullptr;
}

KwpFrame* KwpFrameList::next(const KwpFrame* frame) const {
  if (frame == nullptr || frame->m_pNext == m_pHead) return nullptr;
  return frame->m_pNext;
}

KwpFrame* KwpFrameList::prev(const KwpFrame* frame) const {
  if (frame == nullptr || frame->m_pPrev == m_pHead) return nullptr;
  return frame->m_pPrev;
}

int32_t KwpFrameList::getCount() const {
  int32_t n = 0;
  for (KwpFrame* f = first(); f != nullptr; f = next(f)) ++n;
  return n;
}

KwpFrame* KwpFrameList::findByIdIn(int32_t id, bool forward) const {
  for (KwpFrame* f = forward ? first() : last(); f != nullptr; f = forward ? next(f) : prev(f)) {
    // The stored id is cut to 16 unsigned bits but the argument is not, so an id that is negative
    // or above 65535 finds nothing.
    if (static_cast<int32_t>(static_cast<uint16_t>(f->m_nId)) == id) return f;
    if (f->isGroup()) {
      if (KwpFrameList* members = f->memberList()) {
        if (KwpFrame* hit = members->findByIdIn(id, forward)) return hit;
      }
    }
  }
  return nullptr;
}

KwpFrame* KwpFrameList::findById(int32_t id) const {
  // Ids are issued in increasing order: recent frames are found from the back.
  // Without a current document the search runs forward.
  KwpDoc* doc = KwpLinkCurrentDoc();
  // With a last id of 100, id 30 is searched from the front and id 80 from the back. The direction
  // affects speed, and also which frame wins if an id occurs twice.
  int32_t half = doc != nullptr ? KwpLinkLastFrameId(doc) / 2 : 0x7FFFFFFF;
  return findByIdIn(id, id <= half);
}

void KwpFrameList::setPage(KwpPage* page, void* holder, int32_t mode) {
  m_pHolder = holder;
  m_pHeadPage = page;
  if (m_pHead != nullptr) m_pHead->setPage(page, 0);
  for (KwpFrame* f = first(); f != nullptr; f = next(f)) {
    f->setPage(page, mode);
    f->ensureStamp();
  }
}

bool KwpFrameList::isBlank() const {
  for (KwpFrame* f = first(); f != nullptr; f = next(f)) {
    if (!f->isBlank()) return false;
  }
  return true;
}

// Kinds other than 3 and 4 match no frame, so the answer for them is false.
bool KwpFrameList::containsKind(int32_t kind) const {
  for (KwpFrame* f = first(); f != nullptr; f = next(f)) {
    uint8_t t = f->m_nType;
    if (kind == 3 && (t == 2 || t == 3 || t == 15 || t == 16 || t == 18 || t == 19 || t == 20)) {
      return true;
    }
    if (kind == 4 && ((t >= 6 && t <= 10) || t == 4 || t == 24)) return true;
    if (f->isGroup()) {
      KwpFrameList* members = f->memberList();
      if (members != nullptr && members->containsKind(kind)) return true;
    }
  }
  return false;
}

int32_t KwpFrameList::getMaxStamp(int32_t pageNumber) const {
  int32_t best = 0;
  for (KwpFrame* f = first(); f != nullptr; f = next(f)) {
    if (f->m_nFlags2 & 0x08) continue;
    // A page number of -1 takes frames of every page; otherwise a frame without a stored page is
    // skipped. The result is 0 when nothing qualifies.
    if (pageNumber != -1) {
      KwpPage* p = f->storedPage();
      if (p == nullptr || KwpLinkPageNumber(p) != pageNumber) continue;
    }
    if (f->m_nStamp > best) best = f->m_nStamp;
  }
  return best;
}

void KwpFrameList::releaseCaches(int32_t a, int32_t b) {
  for (KwpFrame* f = first(); f != nullptr; f = next(f)) {
    if (f->isGroup()) {
      if (KwpFrameList* members = f->memberList()) members->releaseCaches(a, b);
    } else {
      f->releaseCache(a, b);
    }
  }
}

void KwpFrameList::releasePictures() {
  for (KwpFrame* f = first(); f != nullptr; f = next(f)) {
    if (f->isGroup()) {
      if (KwpFrameList* members = f->memberList()) members->releasePictures();
    } else if (f->m_nFlags1 & 0x80) {
      f->releasePicture();
    }
  }
}

void KwpFrameList::getBounds(KrRect* outRect, int32_t mode) const {
  if (outRect == nullptr) return;
  bool started = false;
  for (KwpFrame* f = first(); f != nullptr; f = next(f)) {
    KrRect r;
    f->getBounds(&r, mode, false);
    // The first frame seeds the result, so that the caller's old values do not widen it. For an
    // empty list outRect is left untouched.
    if (!started) {
      *outRect = r;
      started = true;
    } else {
      if (r.left < outRect->left) outRect->left = r.left;
      if (r.top < outRect->top) outRect->top = r.top;
      if (r.right > outRect->right) outRect->right = r.right;
      if (r.bottom > outRect->bottom) outRect->bottom = r.bottom;
    }
  }
}
