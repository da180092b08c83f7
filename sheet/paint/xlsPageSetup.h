// xlsPageSetup: how a sheet is printed, as the readers find it: margins,
// paper, orientation, scale and fitting, what else is printed, the header
// and footer texts. The viewer's sheet pages take their paper and margins
// from it.
#pragma once

#include <cstdint>
#include <vector>

#include "common/text/KrString.h"
#include "sheet/paint/rcmetrics.h"

class xlsSheet;

class xlsPageSetup : public xlsHeadingTest {
 public:
  explicit xlsPageSetup(xlsSheet* sheet) : m_pSheet(sheet) { reset(); }
  // Empties the header, the footer and both page-break lists.
  void clear();
  // Every setting back to its default, the page breaks gone.
  void reset();
  // Copies every setting except the sheet and the page breaks (nothing
  // for null).
  void copyFrom(const xlsPageSetup* other);

  // Margins in twips.
  double m_dLeft = 1080, m_dRight = 1080, m_dTop = 1440, m_dBottom = 1440;
  double m_dHeader = 720, m_dFooter = 720;
  uint8_t m_bPrintGrid = 1, m_bPrintRowHeadings = 0, m_bPrintColHeadings = 0;
  // The print switches as the layout asks them.
  bool showRowHeadings() const override { return m_bPrintRowHeadings != 0; }
  bool showColHeadings() const override { return m_bPrintColHeadings != 0; }
  bool showGridlines(const xlsGraphics*) const override { return m_bPrintGrid != 0; }
  uint8_t m_bCenterH = 0, m_bCenterV = 0, m_bAcrossFirst = 0, m_bLandscape = 0;
  uint8_t m_bNoPrinterSettings = 1, m_bBlackWhite = 0, m_bFitToPage = 0, m_bAutoFirstPage = 1;
  int16_t m_nPaper = 9;  // 9 A4, 1 Letter
  int16_t m_nScale = 10000;
  int32_t m_nFirstPage = 1;
  int32_t m_nFitWidth = 1, m_nFitHeight = 1;
  int16_t m_nResX = 0, m_nResY = 0;
  int32_t m_nCopies = 1;
  // Manual page breaks: the first row (column) of each new page, in the
  // order the file gives them.
  std::vector<int32_t> m_aRowBreaks;
  std::vector<int32_t> m_aColBreaks;
  KrString m_sHeader;
  KrString m_sFooter;

  // The paper's width and height in twips, portrait (A4 for a code this
  // engine does not know).
  static void paperSize(int32_t paper, int32_t* widthTwips, int32_t* heightTwips);
  // The page of this setup: its paper, turned for landscape.
  void pageSize(int32_t* widthTwips, int32_t* heightTwips) const;
  xlsSheet* getSheet() const { return m_pSheet; }

 private:
  xlsSheet* m_pSheet;  // borrowed: the sheet owns its setup
};
