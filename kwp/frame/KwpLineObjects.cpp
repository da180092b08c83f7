// The objects anchored in a line: object cells (kind 3) whose code is the id
// of a frame in the document's anchored-frame lists. Layout and the caret
// ask these questions; findTableAnchor also repairs stale cells.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/geometry/KrRect.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/tables/KwpTable.h"

namespace {

// The count includes the starting line, so at most 21 lines before it are looked at.
constexpr int32_t kMaxLinesBack = 22;
constexpr int32_t kMaxAnchorSteps = 16;
// The cached wrap answer: bits of the state word's high byte that layout
// leaves free (it keeps its moved and restart bits at 0x0100 and 0x0200).
constexpr uint16_t kStateWrapKnown = 0x1000;
// Has a meaning only while kStateWrapKnown is set.
constexpr uint16_t kStateWrapValue = 0x2000;

bool isObject(const KwpChar* c) { return c != nullptr && c->getKind() == kKwpCharObject; }

// The frame of an object cell: the body's anchored frames first, then the
// others.
KwpFrame* frameOf(const KwpDoc* doc, const KwpChar* c) {
  // Any cell may be passed, null included; one that is not an object gives null, which lets the
  // loops below skip a kind test.
  if (!isObject(c)) return nullptr;
  if (doc == nullptr) doc = KwpDoc::current();
  return doc != nullptr ? doc->findFrameById(c->code) : nullptr;
}

bool isInline(const KwpFrame* f) { return (f->m_nFlags1 & 0x03) != 0; }
int32_t floatValue(const KwpFrame* f) { return (f->m_nFlags0 >> 4) & 0x03; }
bool wraps(const KwpFrame* f) { return floatValue(f) == 1 || floatValue(f) == 2; }
int32_t placementMode(const KwpFrame* f) { return (f->m_nFlags1 >> 2) & 0x03; }

// Code 10 as a text cell, or as a field-text cell (kind 4, flag bit 2).
bool isParaMark(const KwpChar* c) {
  if (c == nullptr || c->code != 10) return false;
  uint8_t kind = c->getKind();
  return kind == kKwpCharText || (kind == kKwpCharField && (c->getFlags() & 0x04) != 0);
}

bool isTextLike(const KwpChar* c) {
  uint8_t kind = c->getKind();
  return kind == kKwpCharText || (kind == kKwpCharField && (c->getFlags() & 0x04) != 0);
}

// An object whose frame cannot be found counts as floating, so it does not turn an object-only
// line into a text line.
bool isFloatingObject(const KwpDoc* doc, const KwpChar* c) {
  if (!isObject(c)) return false;
  const KwpFrame* f = frameOf(doc, c);
  return f == nullptr || !isInline(f);
}

void removeCell(KwpItemList* cells, int32_t index) {
  const int32_t n = static_cast<int32_t>(cells->count());
  if (index < 0 || index >= n) return;
  KwpChar* d = cells->elementAt(0);
  std::memmove(d + index, d + index + 1, static_cast<size_t>(n - index - 1) * sizeof(KwpChar));
  // resize takes bytes, while count and index are in cells. Removing index 1 of 5 moves three
  // cells down and leaves the size of 4.
  cells->resize(static_cast<uint32_t>(n - 1) * sizeof(KwpChar));
}

}  // namespace

// Looks at the cell kind alone, so the cell may be returned even if its frame no longer exists.
KwpChar* KwpLine::firstObjectCell() const {
  if (!mayHoldObjects()) return nullptr;
  for (int32_t i = 0; i < getCount(); ++i) {
    if (isObject(getAt(i))) return getAt(i);
  }
  return nullptr;
}

KwpChar* KwpLine::lastObjectCell() const {
  if (!mayHoldObjects()) return nullptr;
  for (int32_t i = getCount() - 1; i >= 0; --i) {
    if (isObject(getAt(i))) return getAt(i);
  }
  return nullptr;
}

// Counts inline and floating tables alike. The output list is emptied first, even when the line is
// then skipped; force scans without the quick test.
int32_t KwpLine::collectTableAnchors(KwpDoc* doc, KrTypedArray<uint16_t>* outIndexes,
                                     bool force) const {
  if (outIndexes != nullptr) outIndexes->resize(0);
  if (!force && !mayHoldObjects()) return 0;
  int32_t found = 0;
  for (int32_t i = 0; i < getCount(); ++i) {
    const KwpFrame* f = frameOf(doc, getAt(i));
    if (f == nullptr || f->m_nType != kKwpFrameTable) continue;
    // Stopping at a failed append keeps the returned count equal to the length of the list.
    if (outIndexes != nullptr && !outIndexes->append(static_cast<uint16_t>(i))) break;
    ++found;
  }
  return found;
}

// Returns the first table and refreshes its link back to this line. The walk ends there, so stale
// cells after that table stay in place.
KwpFrame* KwpLine::findTableAnchor(KwpDoc* doc, bool force) {
  if (!force && !mayHoldObjects()) return nullptr;
  if (doc == nullptr) doc = KwpDoc::current();
  KwpItemList* list = cells();
  // The index moves on only past cells that are kept, and the count is read again on each pass
  // because removals shrink the line.
  for (int32_t i = 0; list != nullptr && i < getCount();) {
    const KwpChar* c = getAt(i);
    if (!isObject(c)) {
      ++i;
      continue;
    }
    KwpFrame* f = frameOf(doc, c);
    if (f == nullptr) {
      // A stale cell: its frame is gone. The walk goes on at the same index.
      removeCell(list, i);
      continue;
    }
    if (f->m_nType == kKwpFrameTable) {
      f->m_pAnchorLine = this;
      // Stored after the removals before it, so it is the present index: with two stale cells
      // ahead, a table at index 2 is recorded at 0.
      f->m_nAnchorIndex = static_cast<uint16_t>(i);
      return f;
    }
    ++i;
  }
  return nullptr;
}

bool KwpLine::hasInlineTable() const {
  // Both flags must be set before the cells are scanned, so whoever adds a table to the line has
  // to set them.
  if (getFlag(kKwpLineHasObjects) == 0 || getFlag(kKwpLineTables) == 0) return false;
  const KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr) return false;
  for (int32_t i = 0; i < getCount(); ++i) {
    const KwpFrame* f = frameOf(doc, getAt(i));
    if (f != nullptr && f->m_nType == kKwpFrameTable && isInline(f)) return true;
  }
  return false;
}

bool KwpLine::hasInlinePicture() const {
  if (getFlag(kKwpLineHasObjects) == 0) return false;
  for (int32_t i = 0; i < getCount(); ++i) {
    const KwpFrame* f = frameOf(nullptr, getAt(i));
    if (f != nullptr && isInline(f) && (f->m_nFlags1 & 0x80) != 0) return true;
  }
  return false;
}

// Looks for exactly one inline object before the paragraph mark; type 0 accepts any type. Text
// ends the search with false, while floating objects and other types are passed over. Floating
// object, inline object, mark gives index 1.
bool KwpLine::findSingleInlineObject(int32_t* outIndex, uint8_t type) const {
  int32_t count = 0;
  for (int32_t i = 0; i < getCount(); ++i) {
    const KwpChar* c = getAt(i);
    if (isParaMark(c)) break;
    if (isTextLike(c)) return false;
    if (!isObject(c)) continue;
    const KwpFrame* f = frameOf(nullptr, c);
    if (f == nullptr || !isInline(f) || (type != 0 && f->m_nType != type)) continue;
    if (++count > 1) return false;
    // Written at the first match, so outIndex may be changed even when a second match or later
    // text makes the result false.
    if (outIndex != nullptr) *outIndex = i;
  }
  return count == 1;
}

bool KwpLine::isObjectOnlyLine(KwpDoc* doc) const {
  if (!isParaEnd() && !endsWithLineBreak()) return false;
  const int32_t n = getCount();
  // A lone cell is the line's own ending, so a blank line counts too.
  if (n == 1) return true;
  if (getFlag(kKwpLineHasObjects) == 0) return false;
  // The last cell is left out because it is the paragraph mark or line break already checked
  // above.
  for (int32_t i = 0; i + 1 < n; ++i) {
    if (!isFloatingObject(doc, getAt(i))) return false;
  }
  return true;
}

// Differs from isObjectOnlyLine in that a paragraph mark is required and a line break does not do.
// Cells after the mark are not examined.
bool KwpLine::isObjectsThenParaMark(KwpDoc* doc) const {
  for (int32_t i = 0; i < getCount(); ++i) {
    const KwpChar* c = getAt(i);
    if (isParaMark(c)) return true;
    if (!isFloatingObject(doc, c)) return false;
  }
  return false;
}

// The answer is kept in m_nState, so after a change to the line's objects or their wrapping the
// known bit has to be cleared to get a new scan. The object flag is tested before the cached
// answer.
bool KwpLine::hasWrappingObjects() {
  if (getFlag(kKwpLineHasObjects) == 0) return false;
  if ((m_nState & kStateWrapKnown) != 0) return (m_nState & kStateWrapValue) != 0;
  bool any = false;
  for (int32_t i = 0; i < getCount() && !any; ++i) {
    const KwpFrame* f = frameOf(nullptr, getAt(i));
    any = f != nullptr && !isInline(f) && wraps(f);
  }
  m_nState = static_cast<uint16_t>(m_nState | kStateWrapKnown);
  // The value bit is cleared as well as set, so an earlier answer cannot survive a new scan.
  m_nState = static_cast<uint16_t>(any ? (m_nState | kStateWrapValue) : (m_nState & ~kStateWrapValue));
  return any;
}

// Scans from the end: true if the frame turns up before any other wrapping object. The frame
// itself is not tested for wrapping.
bool KwpLine::isLastWrappingObject(const KwpFrame* frame) const {
  if (frame == nullptr || getFlag(kKwpLineHasObjects) == 0) return false;
  for (int32_t i = getCount() - 1; i >= 0; --i) {
    const KwpFrame* f = frameOf(nullptr, getAt(i));
    if (f == nullptr) continue;
    if (f == frame) return true;
    if (!isInline(f) && wraps(f)) return false;
  }
  return false;
}

// Sums the mode 1 objects ahead of cell n, with their left and right margins; computeObjectRect
// uses it to place the next one. One object 300 wide with margins of 20 gives 340.
int32_t KwpLine::leftFlowingWidth(int32_t n) const {
  int64_t width = 0;
  for (int32_t i = 0; i < n && i < getCount(); ++i) {
    KwpFrame* f = frameOf(nullptr, getAt(i));
    if (f == nullptr || placementMode(f) != 1) continue;
    width += int64_t(f->m_rect.right) - f->m_rect.left + f->m_outerMargins[0] +
             f->m_outerMargins[2];
  }
  return static_cast<int32_t>(std::clamp<int64_t>(width, INT32_MIN, INT32_MAX));
}

// Finds how far floating objects with vertical relation 2, from this line and those before it,
// reach below this line's bottom. A lowest edge of 900 with top 600 and height 200 gives 100;
// nothing below gives 0.
int32_t KwpLine::spaceBelowForObjects(KwpDoc* doc) {
  if (doc == nullptr) doc = KwpDoc::current();
  int64_t best = 0;
  KwpLine* l = this;
  for (int32_t k = 0; l != nullptr && k < kMaxLinesBack; ++k) {
    // A break at the end of an earlier line means its objects belong to the previous page or
    // column. This line's own break does not stop the walk.
    if (k > 0 && l->endsWithPageOrColumnBreak()) break;
    if (l->getFlag(kKwpLineHasObjects) != 0) {
      for (int32_t i = 0; i + 1 < l->getCount(); ++i) {
        const KwpFrame* f = frameOf(doc, l->getAt(i));
        if (f != nullptr && !isInline(f) && f->m_nVAnchor == 2) best = std::max<int64_t>(best, f->m_rect.bottom);
      }
    }
    l = l->prevInFlow();
  }
  int64_t space = best - (int64_t(m_nTop) + getHeight());
  return space > 0 ? static_cast<int32_t>(std::min<int64_t>(space, INT32_MAX)) : 0;
}

// Returns the largest upward offset as a positive amount: offsets -120, 50 and -300 give 300.
// Adding it to the base keeps the highest object from rising above the break.
int32_t KwpLine::spaceAboveForObjects(KwpDoc* doc) const {
  if (getFlag(kKwpLineHasObjects) == 0 || getCount() < 2) return 0;
  int32_t lowest = 0;
  for (int32_t i = 0; i + 1 < getCount(); ++i) {
    const KwpFrame* f = frameOf(doc, getAt(i));
    if (f != nullptr && !isInline(f) && f->m_nVAnchor == 2) lowest = std::min(lowest, f->m_nAnchorOffsetY);
  }
  // The smallest integer has no positive counterpart, so it is capped instead of negated.
  return lowest < 0 ? (lowest == INT32_MIN ? INT32_MAX : -lowest) : 0;
}

void KwpLine::pushBelowWrappedObjects(KrRect* rect) const {
  if (rect == nullptr) return;
  for (int32_t i = 0; i < getCount(); ++i) {
    KwpFrame* f = frameOf(nullptr, getAt(i));
    if (f == nullptr || isInline(f) || floatValue(f) != 2 || f->m_nVAnchor != 0) continue;
    const int32_t h = f->m_rect.bottom - f->m_rect.top;
    // The object is put at its page offset with its height kept before the test, since its
    // rectangle may still hold an older position.
    f->m_rect.top = f->m_nAnchorOffsetY;
    f->m_rect.bottom = f->m_nAnchorOffsetY + h;
    // Only vertical overlap counts, and touching edges do not overlap. A rectangle from 100 to 200
    // against an object from 150 to 400 moves to 400 to 500, and the next object is tested against
    // that new place.
    if (f->m_rect.top < rect->bottom && f->m_rect.bottom > rect->top) {
      const int32_t rh = rect->bottom - rect->top;
      rect->top = f->m_rect.bottom;
      rect->bottom = f->m_rect.bottom + rh;
    }
  }
}

// Climbs from a line to the line that anchors its frame until it reaches body text. A line in a
// table cell needs one climb if the table is anchored in the body. A line without owner or frame
// returns itself; a frame without an anchor line gives null.
KwpLine* KwpLine::getBodyAnchorLine() {
  KwpLine* line = this;
  for (int32_t step = 0; step < kMaxAnchorSteps; ++step) {
    KwpFrame* f = line->ownerFrame();
    if (line->m_pOwner == nullptr || f == nullptr || f->m_nType == kKwpFrameBody) return line;
    // For a cell the climb goes on from the table's frame, whose anchor line findTableAnchor keeps
    // up to date.
    if (f->m_nType == kKwpFrameCell && f->m_pCell != nullptr) {
      KwpFrame* table = f->m_pCell->getTableFrame();
      if (table != nullptr) f = table;
    }
    KwpLine* next = f->m_pAnchorLine;
    if (next == nullptr || next == line) return nullptr;
    line = next;
  }
  // Too long a chain (or a cycle): no body line.
  return nullptr;
}
