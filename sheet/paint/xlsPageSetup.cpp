/*
 * Fills a sheet's print settings with defaults, copies them between sheets and turns a paper code
 * into a page size in twips (1440 to the inch). The constructor runs reset(), so its values
 * replace the initialisers in the class.
 */
#include "sheet/paint/xlsPageSetup.h"

#include <utility>

void xlsPageSetup::clear() {
  m_sHeader = KrString();
  m_sFooter = KrString();
  m_aRowBreaks.clear();
  m_aColBreaks.clear();
}

void xlsPageSetup::reset() {
  clear();
  m_dLeft = m_dRight = 1080;
  m_dTop = m_dBottom = 1440;
  m_dHeader = m_dFooter = 720;
  m_bPrintGrid = 1;
  m_bPrintRowHeadings = m_bPrintColHeadings = 0;
  m_bCenterH = m_bCenterV = m_bAcrossFirst = m_bLandscape = 0;
  m_bNoPrinterSettings = 1;
  m_bBlackWhite = m_bFitToPage = 0;
  m_bAutoFirstPage = 1;
  m_nPaper = 9;
  m_nScale = 10000;
  m_nFirstPage = 1;
  m_nFitWidth = m_nFitHeight = 1;
  m_nResX = m_nResY = 0;
  m_nCopies = 1;
  // Set after clear() has emptied both texts; earlier, these defaults would be lost.
  m_sHeader = KrString("&A");
  m_sFooter = KrString("Page &P");
}

void xlsPageSetup::copyFrom(const xlsPageSetup* other) {
  if (other == nullptr || other == this) return;
  // The sheet and the page breaks stay the target's own.
  xlsSheet* sheet = m_pSheet;
  // Set aside first because the whole-object assignment below overwrites every member, the break
  // lists included; a newly added setting is copied without a change here.
  std::vector<int32_t> rowBreaks = std::move(m_aRowBreaks), colBreaks = std::move(m_aColBreaks);
  *this = *other;
  m_pSheet = sheet;
  m_aRowBreaks = std::move(rowBreaks);
  m_aColBreaks = std::move(colBreaks);
}

void xlsPageSetup::pageSize(int32_t* widthTwips, int32_t* heightTwips) const {
  int32_t w = 0, h = 0;
  paperSize(m_nPaper, &w, &h);
  // Landscape A4 comes out as 16838 x 11906.
  if (m_bLandscape != 0) std::swap(w, h);
  if (widthTwips != nullptr) *widthTwips = w;
  if (heightTwips != nullptr) *heightTwips = h;
}

void xlsPageSetup::paperSize(int32_t paper, int32_t* widthTwips, int32_t* heightTwips) {
  // Letter and Legal in inches, the others in millimetres.
  int32_t w = 11906, h = 16838;  // A4
  // Inches times 1440, so Letter's 8.5 x 11 gives 12240 x 15840; 210 mm / 25.4 * 1440 rounds to
  // 11906.
  switch (paper) {
    case 1:
      w = 12240, h = 15840;
      break;  // Letter
    case 5:
      w = 12240, h = 20160;
      break;  // Legal
    case 8:
      w = 16838, h = 23811;
      break;  // A3
    case 11:
      w = 8391, h = 11906;
      break;  // A5
    default:
      break;
  }
  // Either output may be null when the caller needs just one side.
  if (widthTwips != nullptr) *widthTwips = w;
  if (heightTwips != nullptr) *heightTwips = h;
}
