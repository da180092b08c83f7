// rcmetrics: how big a row or a column of a sheet is in pixels. One object
// serves one axis: it reads the sheet's row (or column) size runs, the
// window's show-formulas switch (columns show at twice their width) and the
// resolution, zoom included, and answers the pixel size of one index, of a
// sum of stored sizes, and of the heading band before index 0. Row heights
// are stored in twips; column widths in twips or, when the workbook says
// so, in 1/256 of the width of the default font's digit "0".
#pragma once

#include <cstdint>

#include "sheet/base/xlsObj.h"

class xlsGraphics;
class xlsSheet;
class xlsSheetWindow;
struct xlsRowColInfo;
class xlsRowColInfoList;

// The heading and grid-line switches a layout asks: the window's on
// screen, the page setup's print switches when printing.
class xlsHeadingTest {
 public:
  virtual bool showRowHeadings() const = 0;
  virtual bool showColHeadings() const = 0;
  virtual bool showGridlines(const xlsGraphics* gfx) const = 0;
  virtual ~xlsHeadingTest() = default;
};

// Switches over the heading bands held outside the sheet: the edit
// document's view keeps its bands one size at every zoom (keepSize), and
// the engine shows them at twice that size (doubled). The view layer
// installs the source; without one both are off.
struct rcHeadingScale {
  bool keepSize = false;
  bool doubled = false;
};
using rcHeadingScaleFn = rcHeadingScale (*)();
void rcmetricsSetHeadingScaleSource(rcHeadingScaleFn source);

class rcmetrics : public xlsObj {
 public:
  // Everything zero: no sheet, every size 0.
  rcmetrics() = default;
  // At 96 pixels per inch; a column's digit "0" 8 pixels wide.
  rcmetrics(const xlsSheet* sheet, const xlsSheetWindow* window, const xlsHeadingTest* headingTest,
            bool isRow);
  // For the readers: a column's digit "0" as wide as the workbook measures
  // it in the font of a cell format (at 100 dots per inch).
  rcmetrics(const xlsSheet* sheet, const xlsSheetWindow* window, const xlsHeadingTest* headingTest,
            bool isRow, int32_t fontIndex);
  rcmetrics(const rcmetrics& other) : xlsObj() { assign(other); }
  rcmetrics& operator=(const rcmetrics& other) {
    if (this != &other) assign(other);
    return *this;
  }

  // Replaces every setting; the resolutions are pixels per inch with the
  // zoom already applied, the character width is in pixels.
  void set(const xlsSheet* sheet, const xlsSheetWindow* window, const xlsHeadingTest* headingTest,
           int32_t resX, int32_t resY, int32_t charWidth, bool isRow);
  // The resolution of this axis alone (resY for rows, resX for columns).
  void setResolution(int32_t res);

  // The pixel size of one index (0 hidden, or outside every run).
  int32_t getSizeInPixels(int32_t index) const;
  // The size as stored: twips, or column units; 0 hidden or outside.
  int32_t getStoredSize(int32_t index) const;
  // The size run covering an index, or null.
  const xlsRowColInfo* getInfo(int32_t index) const;
  // The run list of this axis, or null without a sheet.
  const xlsRowColInfoList* getInfoList() const;
  // Pixels of a sum of stored sizes (a negative sum gives minus the pixels
  // of its opposite), rounded to nearest; the lists place each end from the
  // rounded running sum, so a long area does not drift.
  int64_t pixelsOf(int64_t stored) const;
  // Twips of a sum of stored sizes, whatever the resolution (column units
  // are taken as pixels at 96 dpi, as they are drawn): print pages are cut
  // in these, so they come out the same at every resolution.
  int64_t twipsOf(int64_t stored) const;
  // The pixel size of the heading band before index 0 (the column letters'
  // height for rows, the row numbers' width for columns): 0 when the heading
  // test says the band is off.
  int32_t getHeaderSize() const;
  // 1/256-character column units to twips (toTwips) or back, at the
  // horizontal resolution; 0 without a character width or a resolution.
  int32_t convertWidth(int32_t value, bool toTwips) const;

  const xlsSheet* getSheet() const { return m_pSheet; }
  const xlsSheetWindow* getWindow() const { return m_pWindow; }
  const xlsHeadingTest* getHeadingTest() const { return m_pHeadingTest; }
  int32_t getResX() const { return m_nResX; }
  int32_t getResY() const { return m_nResY; }
  int32_t getCharWidth() const { return m_nCharWidth; }
  bool isRows() const { return m_bRows != 0; }

 private:
  void assign(const rcmetrics& other);
  // Column widths in character units (the workbook's twips flag clear).
  bool widthsInUnits() const;

  const xlsSheet* m_pSheet = nullptr;            // borrowed
  const xlsSheetWindow* m_pWindow = nullptr;     // borrowed
  const xlsHeadingTest* m_pHeadingTest = nullptr;  // borrowed
  int32_t m_nResX = 0;
  int32_t m_nResY = 0;
  int32_t m_nCharWidth = 0;
  uint8_t m_bRows = 0;
};
