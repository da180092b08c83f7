#include "kwp/model/document/KwpPageProps.h"

#include <cstring>

#include "kwp/model/frames/KwpFrame.h"
#include "kwp/base/KwpPageSize.h"
#include "kwp/model/document/KwpTextLayoutDefaults.h"

static_assert(offsetof(KwpPageProps, trailingWords) + 2 * sizeof(int32_t) == sizeof(KwpPageProps),
              "the trailing words end the record");

KwpPageProps::KwpPageProps() {
  std::memset(static_cast<void*>(this), 0, sizeof(*this));
  leftMargin = 1440;
  rightMargin = 1440;
  topMargin = 1701;
  bottomMargin = 1440;
  bandSize[0] = 13697;
  columnWidth[0][0] = 9026;
  columnCount[0] = 1;
  columnNumber[0][0] = 1;
  flagBytes[0] = 1;
  flagBytes[1] = 1;
  indices[0] = -1;
  indices[1] = -1;
  separatorColour = 0xFFFFFFFFu;
}

void KwpPageProps::copy(KwpPageProps* destination, const KwpPageProps* source) {
  if (destination == nullptr || source == nullptr || destination == source) return;
  std::memcpy(static_cast<void*>(destination), source, offsetof(KwpPageProps, trailingWords));
}

void KwpPageProps::loadTemplate(KwpPageProps* record, int32_t selector) {
  if (record == nullptr) return;
  const KwpTextLayoutDefaults* defaults = KwpTextLayoutDefaults::current();
  if (defaults == nullptr) {
    // No text-layout state registered: the built-in defaults stand in.
    KwpPageProps fresh;
    copy(record, &fresh);
    return;
  }
  copy(record, &defaults->pageFormats[selector == 1 ? 0 : 1]);
}

void KwpPageProps::setMargins(const KwpPageSize* size, int32_t left, int32_t top, int32_t right,
                              int32_t bottom) {
  if (size == nullptr) return;
  leftMargin = left;
  topMargin = top;
  rightMargin = right;
  bottomMargin = bottom;
  bandSize[0] = size->height - top - bottom;
  columnWidth[0][0] = size->width - left - right;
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
        r.setCoords(along, pos, along + columnWidth[b][c], end);
      } else {
        r.setCoords(pos, along, end, along + columnWidth[b][c]);
      }
      along += columnWidth[b][c];
      if (c + 1 < cols) along += columnGap[b][c];
    }
    pos = end;
    if (b + 1 < bands) pos += bandGap[b];
  }
}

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
      columnNumber[b][c] = 0;
      columnWidth[b][c] = 0;
      columnGap[b][c] = 0;
    }
    bandSize[b] = 0;
    bandGap[b] = 0;
  }
}

void KwpPageProps::numberColumns() {
  int32_t number = 1;
  int32_t bands = bandCount();
  bool forward = direction == 0 || (direction == 2 && directionFlag != 0);
  for (int32_t b = 0; b < bands; ++b) {
    int32_t cols = columnsOf(*this, b);
    for (int32_t i = 0; i < cols; ++i) {
      int32_t c = forward ? i : cols - 1 - i;
      columnNumber[b][c] = static_cast<uint8_t>(number++);
    }
  }
}

void KwpPageProps::mergeBands() {
  int32_t bands = bandCount();
  if (bands < 2) return;
  int32_t last = bands - 1;
  uint8_t count = columnCount[last];
  int32_t widths[kColumns];
  int32_t gaps[kColumns];
  std::memcpy(widths, columnWidth[last], sizeof(widths));
  std::memcpy(gaps, columnGap[last], sizeof(gaps));
  int32_t total = 0;
  for (int32_t b = 0; b < bands; ++b) total += bandSize[b] + bandGap[b];
  for (int32_t b = 0; b < bands; ++b) {
    columnCount[b] = 0;
    bandSize[b] = 0;
    bandGap[b] = 0;
    std::memset(columnWidth[b], 0, sizeof(columnWidth[b]));
    std::memset(columnGap[b], 0, sizeof(columnGap[b]));
  }
  bandSize[0] = total;
  bandGap[0] = 0;
  columnCount[0] = count;
  std::memcpy(columnWidth[0], widths, sizeof(widths));
  std::memcpy(columnGap[0], gaps, sizeof(gaps));
  numberColumns();
}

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

int32_t KwpPageProps::columnSeparator(int32_t band, int32_t column, KrPoint* outStart,
                                      KrPoint* outEnd) const {
  if (band < 0 || band >= bandCount() || column < 0 || column >= columnsOf(*this, band)) return 0;
  int32_t offset = 0;
  for (int32_t b = 0; b < band; ++b) offset += bandSize[b] + bandGap[b];
  int32_t x = leftMargin;
  for (int32_t c = 0; c < column; ++c) x += columnWidth[band][c] + columnGap[band][c];
  x += columnWidth[band][column] + columnGap[band][column] / 2;
  if (outStart != nullptr) *outStart = KrPoint(x, topMargin + offset);
  if (outEnd != nullptr) *outEnd = KrPoint(x, topMargin + offset + bandSize[band]);
  return 1;
}
