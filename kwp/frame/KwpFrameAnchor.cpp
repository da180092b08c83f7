// A frame's anchor cell in the text: released and moved, with the indexes
// of the other frames anchored in the same line kept in step.
#include <cstdint>
#include <cstring>

#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"

namespace {

// The frames anchored in line after index move by delta.
void shiftLaterAnchors(KwpLine* line, int32_t index, int32_t delta, const KwpFrame* self) {
  const KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr) return;
  for (int32_t i = 0; i < line->getCount(); ++i) {
    const KwpChar* c = line->getAt(i);
    if (c->getKind() != kKwpCharObject) continue;
    KwpFrame* f = doc->findFrameById(c->code);
    // The moving frame is skipped because its callers set its index themselves.
    if (f == nullptr || f == self || f->m_pAnchorLine != line) continue;
    // On an insert at 3, a frame at 3 is pushed to 4 and one at 2 stays. On a removal at 3, a
    // frame at 4 drops to 3, and index 3 itself was the removed cell.
    if (f->m_nAnchorIndex > index || (delta > 0 && f->m_nAnchorIndex == index)) {
      f->m_nAnchorIndex = static_cast<uint16_t>(f->m_nAnchorIndex + delta);
    }
  }
}

template <typename T>
bool eraseAt(KrTypedArray<T>* a, int32_t index) {
  const int32_t n = static_cast<int32_t>(a->count());
  if (index < 0 || index >= n) return false;
  T* d = a->elementAt(0);
  // With 5 elements and index 1, the 3 elements behind it move down by one. The bytes are moved
  // raw, so T must be trivially copyable.
  std::memmove(d + index, d + index + 1, static_cast<size_t>(n - index - 1) * sizeof(T));
  return a->resize(static_cast<uint32_t>(n - 1) * sizeof(T));
}

template <typename T>
bool insertAt(KrTypedArray<T>* a, int32_t index, const T& value) {
  const int32_t n = static_cast<int32_t>(a->count());
  if (index < 0 || index > n) return false;
  // All three arguments are in bytes: the new total size, where the gap starts, and its length.
  if (!a->insertGap(static_cast<uint32_t>(n + 1) * sizeof(T), static_cast<uint32_t>(index) * sizeof(T),
                    sizeof(T))) {
    return false;
  }
  std::memcpy(a->elementAt(static_cast<uint32_t>(index)), &value, sizeof(T));
  return true;
}

// Layout measures a changed line and its objects again.
void markChanged(KwpLine* line) { line->setFlag(kKwpLineNeedsLayout, 1); }

}  // namespace

// Does nothing unless the recorded cell is an object cell with this frame's id; in that case the
// cell goes first and the later frames' indexes follow.
void KwpFrame::releaseAnchor() {
  KwpLine* line = m_pAnchorLine;
  if (line == nullptr || line->cells() == nullptr) return;
  const int32_t index = m_nAnchorIndex;
  const KwpChar* c = line->getAt(index);
  // Only this frame's own cell: an index gone stale never removes another's.
  if (c == nullptr || c->getKind() != kKwpCharObject || c->code != static_cast<uint16_t>(m_nId))
    return;
  eraseAt(line->cells(), index);
  // m_cellX runs parallel to the cells but may be shorter, so it is cut only where it has an entry
  // for this index.
  if (static_cast<int32_t>(line->m_cellX.count()) > index)
    line->m_cellX.eraseAt(static_cast<uint32_t>(index));
  markChanged(line);
  shiftLaterAnchors(line, index, -1, this);
  m_pAnchorLine = nullptr;
  m_nAnchorIndex = 0;
}

// Returns 1 when the frame is anchored at index, 0 otherwise. The index counts cells after the old
// anchor has gone: with cells A, F, B, C, moving F to 3 in the same line first leaves A, B, C and
// then puts F behind C.
int32_t KwpFrame::moveAnchor(KwpLine* line, int32_t index) {
  if (line == nullptr) return 0;
  if (m_pAnchorLine == line && m_nAnchorIndex == index) {
    const KwpChar* c = line->getAt(index);
    if (c != nullptr && c->getKind() == kKwpCharObject && c->code == static_cast<uint16_t>(m_nId))
      return 1;
  }
  if (m_pPage == nullptr || KwpDoc::current() == nullptr) return 0;
  releaseAnchor();
  if (line->cells() == nullptr) line->setCells(new KwpItemList());
  // Checked after the release, since that may have shortened this same line. The upper limit is
  // what the 16-bit m_nAnchorIndex can hold.
  if (index < 0 || index > line->getCount() || index > 0xFFFF) return 0;
  KwpChar cell;
  cell.clear();
  cell.set(static_cast<uint16_t>(m_nId), 0, kKwpCharObject, 0);
  if (!insertAt(line->cells(), index, cell)) return 0;
  // An entry count equal to index is enough here, as the new entry then goes at the end.
  if (static_cast<int32_t>(line->m_cellX.count()) >= index)
    line->m_cellX.insertAt(static_cast<uint32_t>(index), 0);
  line->setFlag(kKwpLineHasObjects, 1);
  markChanged(line);
  m_pAnchorLine = line;
  m_nAnchorIndex = static_cast<uint16_t>(index);
  shiftLaterAnchors(line, index, 1, this);
  return 1;
}
