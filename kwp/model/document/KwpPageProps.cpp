/*
 * Stores and edits the margins and column grid of a page and derives column rectangles and
 * separator lines from them. Band 0 is held inside the record, while bands 1 to 13 share one heap
 * block that appears on the first non-zero write; the column getters and setters hide this
 * difference from the layout methods. The column counts decide which part of the grid is live:
 * bandCount stops at the first zero, and geometry and numbering ignore what lies beyond it.
 * Positions are not stored but summed from margins, sizes and gaps on each call.
 */
#include "kwp/model/document/KwpPageProps.h"

#include <cstring>

#include "common/context/KibTry.h"
#include "common/context/KrHeap.h"
#include "kwp/base/KwpPageSize.h"
#include "kwp/model/document/KwpTextLayoutDefaults.h"
#include "kwp/model/frames/KwpFrame.h"

KwpPageProps::KwpPageProps() {
  // Also sets m_pLaterBands to null, which the destructor and assignment rely on.
  std::memset(static_cast<void*>(this), 0, sizeof(*this));
  leftMargin = 1440;
  rightMargin = 1440;
  topMargin = 1701;
  bottomMargin = 1440;
  // 16838 - 1701 - 1440 = 13697 high; the width on the next line is 11906 - 2 * 1440 = 9026.
  bandSize[0] = 13697;
  m_firstBand.width[0] = 9026;
  columnCount[0] = 1;
  m_firstBand.number[0] = 1;
  flagBytes[0] = 1;
  flagBytes[1] = 1;
  indices[0] = -1;
  indices[1] = -1;
  separatorColour = 0xFFFFFFFFu;
}

KwpPageProps::~KwpPageProps() {
  if (m_pLaterBands != nullptr) KrAuxFree(m_pLaterBands);
}

KwpPageProps::KwpPageProps(const KwpPageProps& other) {
  // Assignment reads m_pLaterBands to decide whether a block can be reused, so it must be null
  // first.
  std::memset(static_cast<void*>(this), 0, sizeof(*this));
  *this = other;
}

KwpPageProps& KwpPageProps::operator=(const KwpPageProps& other) {
  if (&other == this) return *this;
  // The record's own block is kept aside because the raw copy below overwrites the pointer with
  // the other record's. If it were not put back, both records would free the same block.
  Band* later = m_pLaterBands;
  if (other.m_pLaterBands != nullptr) {
    if (later == nullptr) {
      later = static_cast<Band*>(KrAuxMalloc(int32_t(sizeof(Band) * (kBands - 1))));
      if (later == nullptr) KrTerminate();
    }
    if (later != nullptr) std::memcpy(later, other.m_pLaterBands, sizeof(Band) * (kBands - 1));
  } else if (later != nullptr) {
    KrAuxFree(later);
    later = nullptr;
  }
  // Plain values, then the owned block.
  std::memcpy(static_cast<void*>(this), &other, sizeof(*this));
  m_pLaterBands = later;
  return *this;
}

// Goes through assignment, so the destination gets its own block of later bands, then puts its
// trailing words back.
void KwpPageProps::copy(KwpPageProps* destination, const KwpPageProps* source) {
  if (destination == nullptr || source == nullptr || destination == source) return;
  int32_t kept[2] = {destination->trailingWords[0], destination->trailingWords[1]};
  *destination = *source;
  destination->trailingWords[0] = kept[0];
  destination->trailingWords[1] = kept[1];
}

// Null stands for a band whose values all read 0: one outside the grid, or a later band while no
// block exists.
const KwpPageProps::Band* KwpPageProps::bandAt(int32_t band) const {
  if (band == 0) return &m_firstBand;
  if (band < 0 || band >= kBands || m_pLaterBands == nullptr) return nullptr;
  return &m_pLaterBands[band - 1];
}

// Gives the band to write to, or null when the write can be dropped. Writing 0 never allocates, so
// clearing the whole grid of a page that uses only band 0 takes no block.
KwpPageProps::Band* KwpPageProps::bandForChange(int32_t band, bool zero) {
  if (band == 0) return &m_firstBand;
  if (band < 0 || band >= kBands) return nullptr;
  if (m_pLaterBands == nullptr) {
    if (zero) return nullptr;  // the band already reads 0
    m_pLaterBands = static_cast<Band*>(KrAuxMalloc(int32_t(sizeof(Band) * (kBands - 1))));
    if (m_pLaterBands == nullptr) {
      KrTerminate();
      return nullptr;
    }
    // All 13 later bands come into being together, so those not being written must go on reading
    // 0.
    std::memset(m_pLaterBands, 0, sizeof(Band) * (kBands - 1));
  }
  return &m_pLaterBands[band - 1];
}

int32_t KwpPageProps::columnWidth(int32_t band, int32_t column) const {
  const Band* b = column >= 0 && column < kColumns ? bandAt(band) : nullptr;
  return b != nullptr ? b->width[column] : 0;
}

int32_t KwpPageProps::columnGap(int32_t band, int32_t column) const {
  const Band* b = column >= 0 && column < kColumns ? bandAt(band) : nullptr;
  return b != nullptr ? b->gap[column] : 0;
}

uint8_t KwpPageProps::columnNumber(int32_t band, int32_t column) const {
  const Band* b = column >= 0 && column < kColumns ? bandAt(band) : nullptr;
  return b != nullptr ? b->number[column] : 0;
}

void KwpPageProps::setColumnWidth(int32_t band, int32_t column, int32_t twips) {
  Band* b = column >= 0 && column < kColumns ? bandForChange(band, twips == 0) : nullptr;
  if (b != nullptr) b->width[column] = twips;
}

void KwpPageProps::setColumnGap(int32_t band, int32_t column, int32_t twips) {
  Band* b = column >= 0 && column < kColumns ? bandForChange(band, twips == 0) : nullptr;
  if (b != nullptr) b->gap[column] = twips;
}

void KwpPageProps::setColumnNumber(int32_t band, int32_t column, uint8_t number) {
  Band* b = column >= 0 && column < kColumns ? bandForChange(band, number == 0) : nullptr;
  if (b != nullptr) b->number[column] = number;
}

void KwpPageProps::loadTemplate(KwpPageProps* record, int32_t selector) {
  if (record == nullptr) return;
  const KwpTextLayoutDefaults* defaults = KwpTextLayoutDefaults::current();
  if (defaults == nullptr) {
    // Without text-layout defaults in the context the built-in ones serve.
    KwpPageProps fresh;
    copy(record, &fresh);
    return;
  }
  copy(record, &defaults->pageFormats[selector == 1 ? 0 : 1]);
}

// Only band 0 and its first column are refitted; other bands and columns keep their sizes. An A4
// page with four margins of 1440 gets a band 13958 high and a column 9026 wide.
void KwpPageProps::setMargins(const KwpPageSize* size, int32_t left, int32_t top, int32_t right,
                              int32_t bottom) {
  if (size == nullptr) return;
  leftMargin = left;
  topMargin = top;
  rightMargin = right;
  bottomMargin = bottom;
  bandSize[0] = size->height - top - bottom;
  m_firstBand.width[0] = size->width - left - right;
}

int32_t KwpPageProps::bandCount() const {
  int32_t n = 0;
  while (n < kBands && columnCount[n] != 0) ++n;
  return n;
}

namespace {

// Column counts of hostile records are bounded by the grid.
int32_t columnsOf(const KwpPageProps& p, int32_t band) {
  int32_t n = p.columnCount[band];
  return n > KwpPageProps::kColumns ? KwpPageProps::kColumns : n;
}

}  // namespace

// pos steps from band to band and along from column to column within a band; the two swap axes
// when bands are not stacked. The default record gives one rectangle from (1440, 1701) to (10466,
// 15398).
void KwpPageProps::columnRects(KrRect* out) const {
  if (out == nullptr) return;
  int32_t bands = bandCount();
  bool stacked = static_cast<int16_t>(orientation) == 0;
  int32_t pos = stacked ? topMargin : leftMargin;
  for (int32_t b = 0; b < bands; ++b) {
    int32_t end = pos + bandSize[b];
    int32_t cols = columnsOf(*this, b);
    int32_t along = stacked ? leftMargin : topMargin;
    for (int32_t c = 0; c < cols; ++c) {
      KrRect& r = out[kColumns * b + c];
      if (stacked) {
        r.setCoords(along, pos, along + columnWidth(b, c), end);
      } else {
        r.setCoords(pos, along, end, along + columnWidth(b, c));
      }
      along += columnWidth(b, c);
      // A gap counts only between two columns, so a value stored after the last one has no effect
      // on the rectangles.
      if (c + 1 < cols) along += columnGap(b, c);
    }
    pos = end;
    if (b + 1 < bands) pos += bandGap[b];
  }
}

// Points on a column's edge count as inside. A frame without a stored page, or a grid without
// columns, answers 0 before any geometry is worked out.
int32_t KwpPageProps::frameInColumn(const KwpFrame* frame) const {
  if (frame == nullptr || columnCount[0] == 0 || frame->storedPage() == nullptr) return 0;
  const KrRect& fr = frame->m_rect;
  int32_t x = fr.left + (fr.right - fr.left) / 2;
  int32_t y = fr.top + (fr.bottom - fr.top) / 2;
  KrRect rects[kSlots];
  std::memset(static_cast<void*>(rects), 0, sizeof(rects));
  columnRects(rects);
  int32_t bands = bandCount();
  for (int32_t b = 0; b < bands; ++b) {
    int32_t cols = columnsOf(*this, b);
    for (int32_t c = 0; c < cols; ++c) {
      const KrRect& r = rects[kColumns * b + c];
      if (r.left <= x && x <= r.right && r.top <= y && y <= r.bottom) return 1;
    }
  }
  return 0;
}

void KwpPageProps::clearBands(int32_t firstBand) {
  if (firstBand < 0) firstBand = 0;
  for (int32_t b = firstBand; b < kBands; ++b) {
    columnCount[b] = 0;
    for (int32_t c = 0; c < kColumns; ++c) {
      setColumnNumber(b, c, 0);
      setColumnWidth(b, c, 0);
      setColumnGap(b, c, 0);
    }
    bandSize[b] = 0;
    bandGap[b] = 0;
  }
}

// Numbers run on from band to band. With bands of 2 and 3 columns in right-to-left order, the
// slots of band 0 get 2, 1 and those of band 1 get 5, 4, 3. The highest possible number, 14 * 14 =
// 196, fits the byte.
void KwpPageProps::numberColumns() {
  int32_t number = 1;
  int32_t bands = bandCount();
  bool forward = direction == 0 || (direction == 2 && directionFlag != 0);
  for (int32_t b = 0; b < bands; ++b) {
    int32_t cols = columnsOf(*this, b);
    for (int32_t i = 0; i < cols; ++i) {
      int32_t c = forward ? i : cols - 1 - i;
      setColumnNumber(b, c, static_cast<uint8_t>(number++));
    }
  }
}

// Folds all live bands into band 0, which takes over the column layout of the last one. With fewer
// than two bands nothing changes, not even the numbers.
void KwpPageProps::mergeBands() {
  int32_t bands = bandCount();
  if (bands < 2) return;
  int32_t last = bands - 1;
  uint8_t count = columnCount[last];
  // Saved before the loop below zeroes every live band, the last one included.
  int32_t widths[kColumns];
  int32_t gaps[kColumns];
  for (int32_t c = 0; c < kColumns; ++c) {
    widths[c] = columnWidth(last, c);
    gaps[c] = columnGap(last, c);
  }
  int32_t total = 0;
  // Gaps are included so that the merged band covers the same stretch of the page: sizes 3000 and
  // 5000 with a gap of 200 between them give 8200.
  for (int32_t b = 0; b < bands; ++b) total += bandSize[b] + bandGap[b];
  for (int32_t b = 0; b < bands; ++b) {
    columnCount[b] = 0;
    bandSize[b] = 0;
    bandGap[b] = 0;
    for (int32_t c = 0; c < kColumns; ++c) {
      setColumnWidth(b, c, 0);
      setColumnGap(b, c, 0);
    }
  }
  bandSize[0] = total;
  bandGap[0] = 0;
  columnCount[0] = count;
  for (int32_t c = 0; c < kColumns; ++c) {
    setColumnWidth(0, c, widths[c]);
    setColumnGap(0, c, gaps[c]);
  }
  numberColumns();
}

// The line lies halfway into the gap after the band: a top margin of 1701, size 3000 and gap 200
// put the line of band 0 at y = 4801. Either output may be null.
int32_t KwpPageProps::bandSeparator(int32_t band, int32_t pageWidth, KrPoint* outStart,
                                    KrPoint* outEnd) const {
  if (band < 0 || band >= bandCount()) return 0;
  int32_t offset = 0;
  for (int32_t b = 0; b < band; ++b) offset += bandSize[b] + bandGap[b];
  int32_t y = topMargin + offset + bandSize[band] + bandGap[band] / 2;
  if (outStart != nullptr) *outStart = KrPoint(leftMargin, y);
  if (outEnd != nullptr) *outEnd = KrPoint(pageWidth - rightMargin, y);
  return 1;
}

// The line lies halfway into the gap after the column and is as long as the band is high. With a
// left margin of 1440, width 4159 and gap 708, the line after column 0 is at x = 1440 + 4159 + 354
// = 5953.
int32_t KwpPageProps::columnSeparator(int32_t band, int32_t column, KrPoint* outStart,
                                      KrPoint* outEnd) const {
  if (band < 0 || band >= bandCount() || column < 0 || column >= columnsOf(*this, band)) return 0;
  int32_t offset = 0;
  for (int32_t b = 0; b < band; ++b) offset += bandSize[b] + bandGap[b];
  int32_t x = leftMargin;
  for (int32_t c = 0; c < column; ++c) x += columnWidth(band, c) + columnGap(band, c);
  x += columnWidth(band, column) + columnGap(band, column) / 2;
  if (outStart != nullptr) *outStart = KrPoint(x, topMargin + offset);
  if (outEnd != nullptr) *outEnd = KrPoint(x, topMargin + offset + bandSize[band]);
  return 1;
}
