// KwpPageProps: the page-properties record of every page: its four margins
// and the grid of text columns, up to 14 bands laid one after the other
// across the page body (one per section sharing the page), each of up to 14
// columns with widths and gaps. Lengths are twips. The defaults describe an
// A4 page (11906 x 16838) with 1-inch side and bottom margins and a
// 1701-twip top margin: one band of one 9026 x 13697 column.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/geometry/KrRect.h"

class KwpFrame;
struct KwpPageSize;

class KwpPageProps {
 public:
  static constexpr int32_t kBands = 14;
  static constexpr int32_t kColumns = 14;
  static constexpr int32_t kSlots = kBands * kColumns;

  KwpPageProps();
  ~KwpPageProps();
  KwpPageProps(const KwpPageProps& other);
  KwpPageProps& operator=(const KwpPageProps& other);

  // Every field except the two trailing words.
  static void copy(KwpPageProps* destination, const KwpPageProps* source);
  // Selector 1 the first page template of the text-layout defaults, any
  // other value the second; built-in defaults without a template set.
  static void loadTemplate(KwpPageProps* record, int32_t selector);
  // With a page size: stores the margins and fits band 0 and its first
  // column to the body; without one nothing changes.
  void setMargins(const KwpPageSize* size, int32_t left, int32_t top, int32_t right,
                  int32_t bottom);
  // Leading non-zero column counts (0 to 14).
  int32_t bandCount() const;
  int32_t groupCount() const { return bandCount(); }
  // kSlots rectangles, slot 14 * band + column; missing columns untouched.
  void columnRects(KrRect* out) const;
  // 1 when the centre of the frame's rectangle lies in a column rectangle.
  int32_t frameInColumn(const KwpFrame* frame) const;
  void clearBands(int32_t firstBand);
  void numberColumns();
  void mergeBands();
  // The line between band and the next one; 0 for a band outside the grid.
  int32_t bandSeparator(int32_t band, int32_t pageWidth, KrPoint* outStart, KrPoint* outEnd) const;
  // The line after a column; 0 when band or column lies outside the grid.
  int32_t columnSeparator(int32_t band, int32_t column, KrPoint* outStart, KrPoint* outEnd) const;

  int32_t orientation;  // read as signed 16-bit; 0: bands stacked top to bottom
  int32_t leftMargin;
  int32_t rightMargin;
  int32_t topMargin;
  int32_t bottomMargin;
  int32_t bandSize[kBands];
  int32_t bandGap[kBands];
  uint8_t columnCount[kBands];
  uint8_t flagBytes[2];
  int32_t indices[2];
  uint8_t direction;  // column numbering: 0 left to right, else right to left (see numberColumns)
  uint8_t directionFlag;
  uint8_t side;  // in a facing-page spread: 0 the left page, 1 the right one
  // The line drawn between the columns of a band: pen style, width in twips
  // and colour (0xFFFFFFFF: none).
  uint32_t separatorStyle;
  int32_t separatorWidth;
  uint32_t separatorColour;
  int32_t trailingWords[2];  // not taken by copy

  // The column grid of each band: widths and gaps (twips) and 1-based
  // reading numbers; 0 for a band or column outside the grid, where a
  // change is dropped.
  int32_t columnWidth(int32_t band, int32_t column) const;
  int32_t columnGap(int32_t band, int32_t column) const;
  uint8_t columnNumber(int32_t band, int32_t column) const;
  void setColumnWidth(int32_t band, int32_t column, int32_t twips);
  void setColumnGap(int32_t band, int32_t column, int32_t twips);
  void setColumnNumber(int32_t band, int32_t column, uint8_t number);

 private:
  struct Band {
    int32_t width[kColumns];
    int32_t gap[kColumns];
    uint8_t number[kColumns];
  };
  // Band 0 lies in the record. The other bands are used only by pages that
  // several sections share: they take a block (owned) on their first
  // non-zero value; every page of a long document keeps a record.
  Band m_firstBand;
  Band* m_pLaterBands;
  const Band* bandAt(int32_t band) const;
  Band* bandForChange(int32_t band, bool zero);
};
