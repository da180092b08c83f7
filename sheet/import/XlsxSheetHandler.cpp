/*
 * Receives the start and end callbacks of a streaming XML read and fills one sheet from them. The
 * frame's binding says where the reader stands: user2 names the container and, inside sheetData,
 * user1 the level, and the dispatch relies on a child's frame starting with its parent's values. A
 * cell's state gathers in members between startCell and endCell, which stores the value first and
 * then the formula over it. Drawings, comments, pivot tables, conditional formats, extensions and
 * OLE objects go to tree builders instead. finish has to run after the sheet's parts have been
 * read, as it resolves links and turns those trees into sheet content.
 */
#include "sheet/import/XlsxSheetHandler.h"
#include "sheet/import/XlsxSparklines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/text/KrUtf8.h"
#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsFormulaContext.h"
#include "sheet/import/ChartSheetPage.h"
#include "sheet/import/XlsxCondFormat.h"
#include "sheet/import/XlsxDrawingReader.h"
#include "sheet/import/XlsxPivotTables.h"
#include "sheet/import/XlsxReadHelpers.h"
#include "sheet/import/XlsxVmlShapes.h"
#include "sheet/import/xlsxBook.h"
#include "sheet/paint/xlsPageSetup.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/book/xlsAutoFilter.h"
#include "sheet/book/xlsCacheManager.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/notes/xlsHyperlink.h"
#include "sheet/book/xlsPivotTable.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/book/xlsSheetMemory.h"
#include "sheet/book/xlsSheetObj.h"

namespace {
// Kept in binding.user2 of a container's frame to choose the case that handles its children. Zero
// has to stay "no container", because the top-level branches compare user2 with 0.
enum Container : uintptr_t {
  kNoContainer = 0,
  kCols = 12,
  kSheetData = 13,
  kSheetViews = 15,
  kMergeCells = 18,
  kHyperlinks = 19,
  kSheetPr = 14,
  kHeaderFooter = 20,
  kRowBreaks = 21,
  kColBreaks = 22,
  kAutoFilter = 23
};
// Kept in binding.user1 and used while user2 is kSheetData. kSkippedRow has no case of its own in
// the dispatch, so whatever arrives under it is skipped.
enum Place : uintptr_t { kInData = 0, kInRow = 1, kInCell = 2, kInInline = 3, kSkippedRow = 4, kInRunFont = 5 };
// What a cell's "t" attribute says its value is; storeValue chooses by it how to read the text.
enum Kind : int32_t {
  kNumber = 0,
  kShared = 2,
  kBoolean = 3,
  kErrorKind = 4,
  kFormulaText = 6,
  kInline = 7,
  kIsoDate = 8
};

// Last row and column counted from 0: 2^20 rows and 2^14 columns.
constexpr int32_t kLastRow = 1048575;
constexpr int32_t kLastColumn = 16383;

// "A1:D20" (or one cell) held to the grid: false when it names no cell.
bool ReadRef(const char* ref, xlsRange* out) {
  int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  // The whole text can be parsed as the first corner, since both the letters and the digits stop
  // before the colon.
  if (ref == nullptr || !XlsxParseCellRef(ref, &r1, &c1)) return false;
  const char* colon = std::strchr(ref, ':');
  // A second corner that cannot be read leaves the first cell alone as the range.
  if (colon == nullptr || !XlsxParseCellRef(colon + 1, &r2, &c2)) r2 = r1, c2 = c1;
  // The corners may come in either order: "D20:A1" gives rows 0 to 19 and columns 0 to 3. A range
  // is refused when it starts beyond the grid and cut when it merely ends there.
  if (std::min(r1, r2) > kLastRow || std::min(c1, c2) > kLastColumn) return false;
  *out = xlsRange(std::min(r1, r2), std::min(c1, c2), std::min(std::max(r1, r2), kLastRow),
                  std::min(std::max(c1, c2), kLastColumn));
  return true;
}

// A customFilter operator by its name; "equal" and unknown names are 1.
int32_t FilterOperator(const char* name) {
  // The code is the position in this list plus 2, from "notEqual" as 2 to "lessThanOrEqual" as 6,
  // so the order must not change.
  static const char* const kNames[] = {"notEqual", "greaterThan", "greaterThanOrEqual", "lessThan",
                                       "lessThanOrEqual"};
  for (int32_t i = 0; name != nullptr && i < 5; ++i)
    if (std::strcmp(name, kNames[i]) == 0) return i + 2;
  return 1;
}

// A cell without a type is a number, as the format defines it; an unknown type is read the same
// way.
int32_t KindOf(const char* t) {
  if (t == nullptr) return kNumber;
  static const struct {
    const char* name;
    int32_t kind;
  } kKinds[] = {{"n", kNumber},    {"s", kShared},        {"b", kBoolean},
                {"e", kErrorKind}, {"str", kFormulaText}, {"inlineStr", kInline},
                {"d", kIsoDate}};
  for (const auto& k : kKinds) {
    if (std::strcmp(k.name, t) == 0) return k.kind;
  }
  return kNumber;
}

// The code is the list position plus one, so "#DIV/0!" is 2. A text that is not in the list
// becomes kNA, and the cell still shows an error.
int32_t ErrorCodeOf(const std::string& text) {
  static const char* const kErrors[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!",
                                        "#NAME?", "#NUM!",   "#N/A"};
  for (int32_t i = 0; i < 7; ++i) {
    if (text == kErrors[i]) return i + 1;
  }
  return xlsValue::kNA;
}

// The shared string a cell's value names; a value that is no number (an
// empty <v/> above all) names none, not the first string.
int32_t SharedStringIndexOf(const std::string& text) {
  size_t at = text.find_first_not_of(" \t\r\n");
  if (at != std::string::npos && (text[at] == '+' || text[at] == '-')) ++at;
  // The sign has been stepped over only to look at the first digit; the number itself is read from
  // the full text below.
  if (at >= text.size() || text[at] < '0' || text[at] > '9') return -1;
  return XlsxReadInt(text.c_str());
}

}  // namespace

// Handles an element by the container it stands in and, outside the containers, by its own name.
// An element whose attributes say all that is wanted is read and then flagged kXmlSkip, as is one
// that no branch takes.
int32_t XlsxSheetHandler::CallbackStartElement(XmlCallbackFrame* f) {
  // Once storeValue has found the text budget spent, the rest of the sheet is passed over.
  if (overBudget_) {
    f->flags |= kXmlSkip;
    return 1;
  }
  const char* local = XlsxLocalName(f->element->name);
  const char* const* a = f->element->attributes;
  switch (f->binding.user2) {
    case kSheetData:
      switch (f->binding.user1) {
        case kInData:
          if (std::strcmp(local, "row") == 0) return startRow(f, a), 1;
          break;
        case kInRow:
          if (std::strcmp(local, "c") == 0) return startCell(f, a), 1;
          break;
        case kInCell:
          if (std::strcmp(local, "v") == 0) {
            // The end callback is what sets hasValue_, so it has to come for an empty value too. A
            // shared-string cell with an empty value then stores an empty string.
            f->flags |= kXmlAlwaysEnd;
            return 1;
          }
          if (std::strcmp(local, "is") == 0) {
            // From here on a "t" is the cell's inline text, which the end callback appends.
            f->binding.user1 = kInInline;
            return 1;
          }
          if (std::strcmp(local, "f") == 0) {
            // Delivered even empty: a shared block's later cells have no text.
            const char* t = XlsxFindAttr(a, "t");
            // 1 is a plain formula, 2 shared, 3 array and 4 any other type. 0, set by startCell,
            // means the cell has no formula element.
            formulaKind_ = t == nullptr || std::strcmp(t, "normal") == 0 ? 1
                           : std::strcmp(t, "shared") == 0              ? 2
                           : std::strcmp(t, "array") == 0               ? 3
                                                                        : 4;
            const char* si = XlsxFindAttr(a, "si");
            sharedIndex_ = si != nullptr ? XlsxReadInt(si) : -1;
            const char* ref = XlsxFindAttr(a, "ref");
            formulaRef_ = ref != nullptr ? ref : "";
            formulaText_.clear();
            f->flags |= kXmlAlwaysEnd;
            return 1;
          }
          break;
        case kInInline:
          if (std::strcmp(local, "t") == 0) {
            f->flags |= kXmlAlwaysEnd;
            return 1;
          }
          if (std::strcmp(local, "r") == 0) {
            runStyled_ = false;
            // Remembers the byte offset at which this run's text begins, for a run that turns out
            // to have no properties of its own.
            runStart_ = inlineText_.size();
            f->flags |= kXmlAlwaysEnd;
            return 1;
          }
          // inlineRuns_ holds three numbers per run, so this allows 4096 runs. The text of later
          // runs is still joined, without fonts of its own.
          if (std::strcmp(local, "rPr") == 0 && inlineRuns_.size() < 3 * 4096) {
            // A run's own font, as a shared string's run has one.
            runFont_ = std::make_unique<xlsFont>();
            // Set before the children of rPr are read into the font, so a run that names no size
            // keeps this height.
            runFont_->height = 220;
            f->binding.user1 = kInRunFont;
            f->flags |= kXmlAlwaysEnd;
            return 1;
          }
          break;  // phonetic runs
        case kInRunFont:
          // The children of rPr are applied to the font one at a time; the finished font is added
          // to the workbook when rPr ends.
          if (runFont_ != nullptr) XlsxReadFontElement(book_, runFont_.get(), local, a);
          break;
        default:
          break;
      }
      // Reached by all that the levels above did not take, rows being skipped included.
      f->flags |= kXmlSkip;
      return 1;
    case kCols:
      if (std::strcmp(local, "col") == 0) readColumn(a);
      f->flags |= kXmlSkip;
      return 1;
    case kMergeCells:
      if (std::strcmp(local, "mergeCell") == 0) readMergeCell(a);
      f->flags |= kXmlSkip;
      return 1;
    case kHyperlinks:
      // Links are only collected here. finishLinks resolves their relationship ids and adds them
      // to the sheet.
      if (std::strcmp(local, "hyperlink") == 0 && links_.size() < static_cast<size_t>(xlsHyperlinkList::kMaxLinks)) {
        PendingLink l;
        auto text = [a](const char* name) {
          const char* v = XlsxFindAttr(a, name);
          return v != nullptr ? std::string(v) : std::string();
        };
        l.ref = text("ref");
        l.id = text("id");
        l.location = text("location");
        l.tooltip = text("tooltip");
        l.display = text("display");
        links_.push_back(std::move(l));
      }
      f->flags |= kXmlSkip;
      return 1;
    case kSheetViews:
      // The first view is the one shown; its pane and selections stay inside it.
      if (std::strcmp(local, "sheetView") == 0 && !viewRead_) {
        // Not skipped, so that its pane and selection children arrive in this same case. A second
        // view falls through to the skip and takes its children with it.
        readSheetView(a);
        viewRead_ = true;
        return 1;
      }
      if (std::strcmp(local, "pane") == 0) readPane(a);
      if (std::strcmp(local, "selection") == 0) readSelection(a);
      f->flags |= kXmlSkip;
      return 1;
    case kSheetPr:
      if (std::strcmp(local, "tabColor") == 0) readTabColour(a);
      if (std::strcmp(local, "pageSetUpPr") == 0) {
        const char* fit = XlsxFindAttr(a, "fitToPage");
        sheet_->getPageSetup()->m_bFitToPage = fit != nullptr && (std::strcmp(fit, "1") == 0 || std::strcmp(fit, "true") == 0) ? 1 : 0;
      }
      f->flags |= kXmlSkip;
      return 1;
    case kRowBreaks:
    case kColBreaks:
      if (std::strcmp(local, "brk") == 0) readPageBreak(a, f->binding.user2 == kRowBreaks);
      f->flags |= kXmlSkip;
      return 1;
    case kAutoFilter:
      readAutoFilterChild(local, a);
      // These four stay open because their children carry the conditions. user2 stays kAutoFilter,
      // so readAutoFilterChild sees parents and children as one flat sequence.
      if (std::strcmp(local, "filterColumn") == 0 || std::strcmp(local, "filters") == 0 ||
          std::strcmp(local, "customFilters") == 0 || std::strcmp(local, "sortState") == 0)
        return 1;
      f->flags |= kXmlSkip;
      return 1;
    case kHeaderFooter:
      // The text is complete only at the end callback, which stores it. Headers and footers for
      // first or even pages are skipped.
      if (std::strcmp(local, "oddHeader") == 0 || std::strcmp(local, "oddFooter") == 0) {
        f->flags |= kXmlAlwaysEnd;
        return 1;
      }
      f->flags |= kXmlSkip;
      return 1;
    default:
      break;
  }
  if (std::strcmp(local, "worksheet") == 0) {
    // A sheet part prints no header, footer or grid it does not name.
    xlsPageSetup* setup = sheet_->getPageSetup();
    setup->m_sHeader = KrString();
    setup->m_sFooter = KrString();
    setup->m_bPrintGrid = 0;
    return 1;
  }
  if (std::strcmp(local, "chartsheet") == 0) {
    // Its margins, setup, header and footer and drawing are read as a
    // worksheet's, over a chart sheet's own page.
    chartSheet_ = true;
    ChartSheetPageDefaults(sheet_->getPageSetup());
    // The binding is left as it is, so the children are read by the top-level branches below.
    return 1;
  }
  if (std::strcmp(local, "rowBreaks") == 0 || std::strcmp(local, "colBreaks") == 0) {
    // The first letter tells the two names apart. The page setup's own breaks are dropped here,
    // before the brk children append theirs.
    f->binding.user2 = local[0] == 'r' ? kRowBreaks : kColBreaks;
    (local[0] == 'r' ? sheet_->getPageSetup()->m_aRowBreaks : sheet_->getPageSetup()->m_aColBreaks).clear();
    return 1;
  }
  if (std::strcmp(local, "legacyDrawing") == 0) {
    const char* id = XlsxFindAttr(a, "id");
    // Only the id is kept; finishDrawings reads the part it names, after the comments.
    if (id != nullptr) legacyDrawingId_ = id;
  }
  if (std::strcmp(local, "drawing") == 0) {
    const char* id = XlsxFindAttr(a, "id");
    // finishDrawings pairs the ids with the drawing trees by position, which is why both lists
    // stop at 64.
    if (id != nullptr && drawingIds_.size() < 64) drawingIds_.emplace_back(id);
  }
  // The drawing and comments parts come after the sheet part, each with its
  // root element at the top.
  if (f->binding.user2 == 0 && f->binding.user1 == 0 &&
      (std::strcmp(local, "wsDr") == 0 || std::strcmp(local, "comments") == 0)) {
    // 'w' stands for wsDr, the drawing root; the other name accepted here is comments.
    auto& list = local[0] == 'w' ? drawings_ : comments_;
    if (list.size() < 64) {
      list.push_back(std::make_unique<XlsxTreeBuilder>());
      list.back()->begin(f);
      return 1;
    }
  }
  // Pivot tables are only built as trees here and are read in finish, when the cells are in place.
  // Past 256 of them the element runs on to the skip at the end.
  if (f->binding.user2 == 0 && f->binding.user1 == 0 && std::strcmp(local, "pivotTableDefinition") == 0 &&
      pivots_.size() < 256) {
    pivots_.push_back(std::make_unique<XlsxTreeBuilder>());
    pivots_.back()->begin(f);
    return 1;
  }
  if (f->binding.user2 == 0 && f->binding.user1 == 0 && std::strcmp(local, "conditionalFormatting") == 0) {
    // Turns the previous block into rules before the next one begins, so only one such tree is
    // held at a time. The last block is flushed by finishCondFormats.
    flushCondFormat();
    condFormat_ = std::make_unique<XlsxTreeBuilder>();
    condFormat_->begin(f);
    return 1;
  }
  // One extension list is taken; it feeds both the sparklines and the extended conditional
  // formats.
  if (f->binding.user2 == 0 && f->binding.user1 == 0 && std::strcmp(local, "extLst") == 0 && extensions_ == nullptr) {
    extensions_ = std::make_unique<XlsxTreeBuilder>();
    extensions_->begin(f);
    return 1;
  }
  if (f->binding.user2 == 0 && std::strcmp(local, "autoFilter") == 0) {
    xlsRange range;
    // A sheet takes one filter. A second one, or one whose range cannot be read, runs on to the
    // skip at the end together with its children.
    if (sheet_->getAutoFilter() == nullptr && ReadRef(XlsxFindAttr(a, "ref"), &range)) {
      xlsAutoFilter* filter = xlsAutoFilter::createAutoFilter(sheet_);
      filter->range = range;
      filter->ranges.assign(1, filter->range);
      // Its filter columns and sort state come as its children.
      f->binding.user2 = kAutoFilter;
      return 1;
    }
  }
  // Kept until the legacy drawing is read, since the objects are placed with its shapes.
  if (f->binding.user2 == 0 && std::strcmp(local, "oleObjects") == 0 && oleObjects_ == nullptr) {
    oleObjects_ = std::make_unique<XlsxTreeBuilder>();
    oleObjects_->begin(f);
    return 1;
  }
  if (std::strcmp(local, "sheetData") == 0) {
    f->binding.user2 = kSheetData;
    f->binding.user1 = kInData;
    return 1;
  }
  if (std::strcmp(local, "cols") == 0) {
    f->binding.user2 = kCols;
    return 1;
  }
  if (std::strcmp(local, "mergeCells") == 0) {
    f->binding.user2 = kMergeCells;
    return 1;
  }
  if (std::strcmp(local, "hyperlinks") == 0) {
    f->binding.user2 = kHyperlinks;
    return 1;
  }
  if (std::strcmp(local, "sheetViews") == 0) {
    f->binding.user2 = kSheetViews;
    return 1;
  }
  if (std::strcmp(local, "sheetPr") == 0) {
    f->binding.user2 = kSheetPr;
    return 1;
  }
  if (std::strcmp(local, "headerFooter") == 0) {
    f->binding.user2 = kHeaderFooter;
    return 1;
  }
  if (std::strcmp(local, "dimension") == 0 && sheet_->getCacheManager() != nullptr)
    sheet_->getCacheManager()->onElement("Dimension", XlsxFindAttr(a, "ref"));
  if (std::strcmp(local, "sheetProtection") == 0) readProtection(a);
  if (std::strcmp(local, "sheetFormatPr") == 0) readSheetFormat(a);
  if (std::strcmp(local, "pageMargins") == 0) readPageMargins(a);
  if (std::strcmp(local, "pageSetup") == 0) readPageSetup(a);
  if (std::strcmp(local, "printOptions") == 0) readPrintOptions(a);
  // Drawings, comments, views and the rest are read by later stages.
  f->flags |= kXmlSkip;
  return 1;
}

namespace {
// "true" or a non-zero number.
bool ReadOn(const char* v) {
  if (v == nullptr) return false;
  // Accepts more than XlsxReadBool does: "1.0" and "2" count as on here too.
  if (std::strcmp(v, "true") == 0) return true;
  double d = 0;
  return XlsxReadDouble(v, &d) && d != 0;
}
}  // namespace

void XlsxSheetHandler::readSheetView(const char* const* a) {
  xlsSheetWindow* w = sheet_->getWindow();
  // Zoom is held in hundredths of a per cent: "85" becomes 8500, and a view that names none shows
  // at 10000.
  int32_t zoom = 10000;
  if (const char* z = XlsxFindAttr(a, "zoomScale")) {
    const int32_t percent = XlsxReadInt(z);
    // A zoom of 0 or below shows at 100 %; more than 400 % is 400 %.
    zoom = percent > 0 ? std::min(percent, 400) * 100 : 10000;
  }
  w->setZoom(zoom);
  const char* headers = XlsxFindAttr(a, "showRowColHeaders");
  const char* grid = XlsxFindAttr(a, "showGridLines");
  const char* zeros = XlsxFindAttr(a, "showZeros");
  const char* formulas = XlsxFindAttr(a, "showFormulas");
  // Headings, grid and zeros are on unless the file turns them off; formulas and right-to-left
  // order are off unless it asks for them.
  w->setShowColHeadings(headers == nullptr || ReadOn(headers));
  w->setShowRowHeadings(headers == nullptr || ReadOn(headers));
  w->setShowGrid(grid == nullptr || ReadOn(grid));
  w->setShowZeros(zeros == nullptr || ReadOn(zeros));
  w->setShowFormulas(formulas != nullptr && ReadOn(formulas));
  w->setRightToLeft(ReadOn(XlsxFindAttr(a, "rightToLeft")));
  if (const char* topLeft = XlsxFindAttr(a, "topLeftCell")) {
    int32_t row = 0, col = 0;
    // A reference that cannot be read leaves the window's position alone.
    if (XlsxParseCellRef(topLeft, &row, &col)) {
      w->setFirstRow(row);
      w->setFirstCol(col);
    }
  }
}

// Relies on readSheetView having run for the same view, because the frozen part starts at the
// first row and column set there.
void XlsxSheetHandler::readPane(const char* const* a) {
  const char* pane = XlsxFindAttr(a, "activePane");
  // Recorded before the check below, so a pane that is not frozen sets it too.
  activePane_ = pane != nullptr ? pane : "";
  const char* state = XlsxFindAttr(a, "state");
  // In a frozen pane xSplit and ySplit count columns and rows. In a plain split they are
  // distances, which must not be taken as counts.
  if (state == nullptr || std::strcmp(state, "frozen") != 0) return;
  xlsSheetWindow* w = sheet_->getWindow();
  const int32_t xSplit =
      std::max(0, std::min(XlsxReadInt(XlsxFindAttr(a, "xSplit")), xlsLastColumn()));
  const int32_t ySplit =
      std::max(0, std::min(XlsxReadInt(XlsxFindAttr(a, "ySplit")), xlsLastRow()));
  int32_t row = 0, col = 0;
  const bool topLeft = XlsxParseCellRef(XlsxFindAttr(a, "topLeftCell"), &row, &col);
  w->setFrozenCols(xSplit);
  if (xSplit > 0) {
    // The order matters: the frozen part takes the view's first column before that is moved on to
    // the scrolling part. With first column 0, an xSplit of 2 and no topLeftCell, the frozen part
    // starts at column 0 and the scrolling part at column 2.
    w->setFrozenFirstCol(w->getFirstCol());
    w->setFirstCol(topLeft ? col : w->getFirstCol() + xSplit);
  }
  w->setFrozenRows(ySplit);
  if (ySplit > 0) {
    // The same hand-over for rows: the old first row goes to the frozen part before it is
    // replaced.
    w->setFrozenFirstRow(w->getFirstRow());
    w->setFirstRow(topLeft ? row : w->getFirstRow() + ySplit);
  }
}

void XlsxSheetHandler::readPageSetup(const char* const* a) {
  xlsPageSetup* setup = sheet_->getPageSetup();
  // A page setup that names no paper prints on Letter, the format's default.
  const char* paper = XlsxFindAttr(a, "paperSize");
  if (paper != nullptr) {
    const int32_t code = XlsxReadInt(paper);
    // A code that is not positive or does not fit 16 bits becomes 9.
    setup->m_nPaper = static_cast<int16_t>(code > 0 && code <= 0x7FFF ? code : 9);
    setup->m_bNoPrinterSettings = 0;
  } else {
    setup->m_nPaper = 1;
  }
  // "default" keeps the sheet's own: upright.
  if (const char* v = XlsxFindAttr(a, "orientation")) {
    if (std::strcmp(v, "landscape") == 0) setup->m_bLandscape = 1;
    if (std::strcmp(v, "portrait") == 0) setup->m_bLandscape = 0;
  }
  // Called after paper and orientation have both been stored, as it works from the setup record
  // alone.
  SheetUnrotatePaper(setup);
  // The scale in per cent, 10 to 400; anything else is 100 %.
  if (const char* v = XlsxFindAttr(a, "scale")) {
    const int32_t scale = XlsxReadInt(v);
    // A scale out of range goes to 100 and not to the nearer limit: 5 and 500 both print at 100 %.
    setup->m_nScale = static_cast<int16_t>(scale >= 10 && scale <= 400 ? scale : 100);
  }
  // Pages across and down when fitted; 0 as many as needed.
  if (const char* v = XlsxFindAttr(a, "fitToWidth")) setup->m_nFitWidth = std::clamp(XlsxReadInt(v), 0, 32767);
  // The limit keeps the count within a signed 16-bit value; a negative count becomes 0, as many
  // pages as needed.
  if (const char* v = XlsxFindAttr(a, "fitToHeight")) setup->m_nFitHeight = std::clamp(XlsxReadInt(v), 0, 32767);
  if (const char* v = XlsxFindAttr(a, "pageOrder")) setup->m_bAcrossFirst = std::strcmp(v, "overThenDown") == 0 ? 1 : 0;
  if (const char* v = XlsxFindAttr(a, "firstPageNumber")) setup->m_nFirstPage = std::clamp(XlsxReadInt(v), -32768, 32767);
  // The stored flag has the opposite sense: using the file's first page number switches automatic
  // numbering off.
  if (const char* v = XlsxFindAttr(a, "useFirstPageNumber")) setup->m_bAutoFirstPage = ReadOn(v) ? 0 : 1;
  if (const char* v = XlsxFindAttr(a, "blackAndWhite")) setup->m_bBlackWhite = ReadOn(v) ? 1 : 0;
}

// An option the element does not name is switched off, not left as it was.
void XlsxSheetHandler::readPrintOptions(const char* const* a) {
  xlsPageSetup* setup = sheet_->getPageSetup();
  setup->m_bPrintGrid = ReadOn(XlsxFindAttr(a, "gridLines")) ? 1 : 0;
  const uint8_t headings = ReadOn(XlsxFindAttr(a, "headings")) ? 1 : 0;
  // The file has one switch for both kinds of heading.
  setup->m_bPrintRowHeadings = setup->m_bPrintColHeadings = headings;
  setup->m_bCenterH = ReadOn(XlsxFindAttr(a, "horizontalCentered")) ? 1 : 0;
  setup->m_bCenterV = ReadOn(XlsxFindAttr(a, "verticalCentered")) ? 1 : 0;
}

void XlsxSheetHandler::readPageBreak(const char* const* a, bool rows) {
  // A manual break before index id (the first row or column of the new page).
  const char* id = XlsxFindAttr(a, "id");
  const char* man = XlsxFindAttr(a, "man");
  // Automatic breaks are passed over; only those set by hand are kept.
  if (id == nullptr || !ReadOn(man)) return;
  std::vector<int32_t>& breaks = rows ? sheet_->getPageSetup()->m_aRowBreaks : sheet_->getPageSetup()->m_aColBreaks;
  const int32_t at = XlsxReadInt(id);
  // No page can break before the first row or column, so 0 is refused. The list stops at 4096
  // breaks.
  if (at > 0 && at <= (rows ? kLastRow : kLastColumn) && breaks.size() < 4096) breaks.push_back(at);
}

void XlsxSheetHandler::readPageMargins(const char* const* a) {
  xlsPageSetup* setup = sheet_->getPageSetup();
  // Pairs each attribute with the page setup field it fills, so one loop can apply the same range
  // check to all six.
  static const struct {
    const char* name;
    double xlsPageSetup::*field;
  } kMargins[] = {{"left", &xlsPageSetup::m_dLeft},     {"right", &xlsPageSetup::m_dRight},
                  {"top", &xlsPageSetup::m_dTop},       {"bottom", &xlsPageSetup::m_dBottom},
                  {"header", &xlsPageSetup::m_dHeader}, {"footer", &xlsPageSetup::m_dFooter}};
  for (const auto& m : kMargins) {
    double inches = 0;
    // Inches to twips; a margin outside 0 to 20 inches is left as it was.
    if (XlsxReadDouble(XlsxFindAttr(a, m.name), &inches) && inches >= 0 && inches <= 20) {
      // There are 1440 twips to the inch: a margin of 0.75 is stored as 1080.
      setup->*m.field = inches * 1440;
    }
  }
}

void XlsxSheetHandler::readSheetFormat(const char* const* a) {
  xlsRowColInfoList* rows = sheet_->getRowInfoList();
  xlsRowColInfoList* cols = sheet_->getColumnInfoList();
  if (rows == nullptr || cols == nullptr) return;
  // The element comes before the columns and rows: the size runs start over
  // with the sheet's defaults (runs already set are kept).
  double height = 0;
  if (XlsxReadDouble(XlsxFindAttr(a, "defaultRowHeight"), &height) && height > 0 &&
      height <= 409.5 && rows->runCount() == 1) {
    // Points become twips, 20 to the point: a height of 15 is stored as 300. A single run means
    // that no row has a size of its own yet, which init would wipe out.
    rows->init(rows->maxIndex, static_cast<int32_t>(height * 20), rows->headerExtent,
               rows->defaultByte);
  }
  double zero = 0;
  // Comes after the height, because init starts the runs over and would undo the hiding.
  if (XlsxReadDouble(XlsxFindAttr(a, "zeroHeight"), &zero) && zero == 1 && rows->runCount() == 1) {
    rows->hide(0, rows->maxIndex, true);
  }
  // Column widths: "defaultColWidth" holds the padding; "baseColWidth"
  // counts digits only, the cell padding (5 pixels) comes on top.
  double width = 0, base = 0;
  int32_t twips = 0;
  if (XlsxReadDouble(XlsxFindAttr(a, "defaultColWidth"), &width) && width > 0) {
    // The full default width wins; the digit count is looked at only when there is no usable one.
    twips = columnUnits_.charsToTwips(width);
  } else if (XlsxReadDouble(XlsxFindAttr(a, "baseColWidth"), &base) && base > 0 && base <= 255) {
    twips = columnUnits_.digitsToTwips(base);
  }
  if (twips > 0 && cols->runCount() == 1)
    cols->init(cols->maxIndex, twips, cols->headerExtent, cols->defaultByte);
}

void XlsxSheetHandler::startRow(XmlCallbackFrame* f, const char* const* a) {
  // A row without "r" follows the previous one.
  const char* r = XlsxFindAttr(a, "r");
  const int32_t number = ParseRowNumber(r);
  // Computed in 64 bits and stored only after the grid check, so a row beyond the grid does not
  // move the count for the rows that follow.
  const int64_t index = (r != nullptr && number > 0) ? number - 1 : static_cast<int64_t>(row_) + 1;
  // Lets a first cell without a reference land in column 0.
  column_ = -1;
  if (index > kLastRow) {
    book_->addWarning(xlsxBook::kWarningBeyondGrid);
    f->binding.user1 = kSkippedRow;
    f->flags |= kXmlSkip;
    return;
  }
  row_ = static_cast<int32_t>(index);
  // Rows are skipped while memory is short (the sheet is released later).
  xlsSheetMemoryManager* memory = book_->getMemoryManager();
  // row_ has already advanced here, so after a row skipped for memory the next one without "r"
  // still gets its right number.
  memory->checkMemory(sheet_, row_);
  if (memory->isSuspended()) {
    f->binding.user1 = kSkippedRow;
    f->flags |= kXmlSkip;
    return;
  }
  f->binding.user1 = kInRow;
  double points = 0;
  const bool hasHeight =
      XlsxReadDouble(XlsxFindAttr(a, "ht"), &points) && points >= 0 && points <= 409.5;
  const bool hidden = XlsxReadBool(XlsxFindAttr(a, "hidden"));
  const char* s = XlsxFindAttr(a, "s");
  // The style counts only when the row also says customFormat.
  const bool customFormat = XlsxReadBool(XlsxFindAttr(a, "customFormat")) && s != nullptr;
  // A height, hiding or a custom format gives a row its own record. Outline level and collapsed
  // state are taken along with one of these.
  if (!hasHeight && !hidden && !customFormat) return;
  xlsRowColInfoList* rows = sheet_->getRowInfoList();
  if (rows == nullptr) return;
  // Twips again, so 15.75 points give 315. A row without a usable height takes the sheet's default
  // size.
  const int32_t size = hasHeight ? static_cast<int32_t>(points * 20) : rows->defaultSize;
  // A deviation kept on purpose: customHeight="false" keeps the automatic height.
  const bool custom = XlsxReadBool(XlsxFindAttr(a, "customHeight"));
  const int32_t format = customFormat ? book_->mapCellFormatIndex(XlsxReadInt(s)) : 15;
  const int32_t level = XlsxReadInt(XlsxFindAttr(a, "outlineLevel"));
  // The third argument is 1 for an automatic height and 0 for a custom one. An outline level
  // outside 0 to 7 counts as 0.
  sheet_->setRowRecords(row_, row_, custom ? 0 : 1, 0, size, format,
                        static_cast<uint8_t>(level >= 0 && level <= 7 ? level : 0),
                        XlsxReadBool(XlsxFindAttr(a, "collapsed")) ? 1 : 0, hidden ? 1 : 0);
}

void XlsxSheetHandler::startCell(XmlCallbackFrame* f, const char* const* a) {
  // A cell without "r" follows the previous one of its row.
  const char* r = XlsxFindAttr(a, "r");
  int64_t col = static_cast<int64_t>(column_) + 1;
  if (r != nullptr && *r >= 'A' && *r <= 'Z') {
    // Only the column is taken from the reference. The cell goes into the row being read, and its
    // own row number is merely tested against the grid.
    col = ParseColumnLetters(r);
    // A reference naming a row beyond the grid drops the cell too.
    if (ParseRowNumber(r) > kLastRow + 1) col = static_cast<int64_t>(kLastColumn) + 1;
  }
  // column_ is left alone for a dropped cell, so a following cell without a reference continues
  // after the last one kept.
  if (col > kLastColumn) {
    book_->addWarning(xlsxBook::kWarningBeyondGrid);
    f->flags |= kXmlSkip;
    return;
  }
  column_ = static_cast<int32_t>(col);
  // endCell finishes this same record, so cell_ has to stay valid until the cell's end callback.
  cell_ = sheet_->getOrCreateCell(row_, column_);
  if (cell_ == nullptr) {
    f->flags |= kXmlSkip;
    return;
  }
  // A cell without "s" reads as style 0 and is mapped like any other style number.
  cell_->setFormatIndex(
      static_cast<uint16_t>(book_->mapCellFormatIndex(XlsxReadInt(XlsxFindAttr(a, "s")))));
  kind_ = KindOf(XlsxFindAttr(a, "t"));
  // These members still hold the previous cell's state. Without the reset a blank cell would take
  // over its neighbour's value or formula.
  formulaKind_ = 0;
  hasValue_ = false;
  value_.clear();
  inlineText_.clear();
  inlineRuns_.clear();
  f->binding.user1 = kInCell;
  // Even a cell without children has to end: a later cell of an array block gets its formula in
  // endCell though the file may write it empty.
  f->flags |= kXmlAlwaysEnd;
}

// Text is complete only here, so values, formulas, inline runs and page headers are stored at
// their end. Apart from header and footer text, only elements inside sheetData matter.
int32_t XlsxSheetHandler::CallbackEndElement(XmlCallbackFrame* f) {
  if (f->binding.user2 == kHeaderFooter) {
    const char* local = XlsxLocalName(f->element->name);
    const bool header = std::strcmp(local, "oddHeader") == 0;
    if (header || std::strcmp(local, "oddFooter") == 0) readHeaderFooterText(header, f->element->text, f->element->textLength);
    return 1;
  }
  if (f->binding.user2 != kSheetData) return 1;
  const char* local = XlsxLocalName(f->element->name);
  if (f->binding.user1 == kInCell) {
    // startCell put kInCell on the cell's own frame, so the cell and its value and formula
    // children all arrive in this branch.
    if (std::strcmp(local, "c") == 0) {
      endCell();
    } else if (std::strcmp(local, "v") == 0) {
      value_.assign(f->element->text, static_cast<size_t>(f->element->textLength));
      hasValue_ = true;
    } else if (std::strcmp(local, "f") == 0) {
      formulaText_.assign(f->element->text, static_cast<size_t>(f->element->textLength));
    }
  } else if (f->binding.user1 == kInInline && std::strcmp(local, "t") == 0) {
    // Every run's text joins the cell's text.
    inlineText_.append(f->element->text, static_cast<size_t>(f->element->textLength));
  } else if (f->binding.user1 == kInRunFont && std::strcmp(local, "rPr") == 0 && runFont_ != nullptr) {
    // The run starts where the text stands now, in UTF-16 units.
    if (book_->getFontCount() == 0) book_->completeDefaults();
    // release hands the font over to the workbook. With 32767 fonts already there the run uses
    // font 0 instead, and the reset below frees the font that was not handed over.
    const int32_t index = book_->getFontCount() < 32767 ? book_->findOrAddFont(runFont_.release(), true) : 0;
    runFont_.reset();
    // rPr precedes the run's text, so the length so far is where the run starts.
    pushInlineRun(index, inlineText_.size());
    runStyled_ = true;
  } else if (f->binding.user1 == kInInline && std::strcmp(local, "r") == 0 && !runStyled_ && !inlineRuns_.empty() &&
             inlineRuns_.size() < 3 * 4096 && cell_ != nullptr) {
    // A run without properties after styled ones is in the cell's font.
    const xlsCellFormat* format = book_->getCellFormatAt(cell_->getFormatIndex());
    // The run's text has been appended by now, so its start is the remembered offset and not the
    // current length. Plain runs before the first styled one need no entry.
    pushInlineRun(format != nullptr ? format->fontIndex : 0, runStart_);
  }
  return 1;
}

// Offsets are kept in UTF-8 bytes while reading but stored in UTF-16 units, so the text before the
// run is converted and measured. After "né" the byte offset is 3 and the stored start is 2.
void XlsxSheetHandler::pushInlineRun(int32_t font, size_t utf8Start) {
  const KrString before = Utf8ToKrString(inlineText_.c_str(), static_cast<int32_t>(std::min(utf8Start, inlineText_.size())));
  // A run is three numbers: font index, start, and a third that is always 0 here. The limit of 3 *
  // 4096 elsewhere counts on this.
  inlineRuns_.push_back(static_cast<uint32_t>(std::max(0, font)));
  inlineRuns_.push_back(static_cast<uint32_t>(before.length()));
  inlineRuns_.push_back(0);
}

// Stores value and formula and then, for a plain cell, swaps the record for an equal one that the
// cache already holds.
void XlsxSheetHandler::endCell() {
  xlsCellRecord* cell = cell_;
  // Cleared first, because the record may be replaced or released below and must not be reached
  // through the member again.
  cell_ = nullptr;
  if (cell == nullptr) return;
  storeValue(cell);
  if (overBudget_) return;
  const xlsCellRecord* before = cell;
  // The formula comes second because it keeps the value just stored as the cell's saved result.
  cell = storeFormula(cell);
  formulaKind_ = 0;
  // Formula cells are not shared, and neither is a cell whose record was replaced while its
  // formula was stored.
  if (cell == nullptr || cell != before || cell->isFormula()) return;
  // Equal cells are kept once: a found record takes the position.
  xlsCacheManager* cache = sheet_->getCacheManager();
  xlsCellRecord* equal = nullptr;
  if (cache == nullptr || cache->share(cell, &equal, false) != xlsCacheManager::kFound) return;
  // The row points to the equal record before the cell's own is released, so the position never
  // holds a released one.
  sheet_->getRow(row_)->setAt(column_, equal);
  cell->release();
}

// Writes the gathered text into the record according to the cell's type. A cell without a value
// element keeps just its format, unless it has inline text.
void XlsxSheetHandler::storeValue(xlsCellRecord* cell) {
  // Only text can grow a sheet beyond its part's size: count it.
  const XlsxSharedString* item =
      kind_ == kShared && hasValue_ ? book_->sharedString(SharedStringIndexOf(value_)) : nullptr;
  // A shared string counts again for each cell that uses it, since a value of a few digits can
  // stand for a very long text. Shared text is counted in UTF-16 units and other text in bytes.
  textUnits_ += item != nullptr ? item->text.length()
                                : static_cast<int64_t>(inlineText_.size() + value_.size());
  if (textUnits_ > kMaxSheetTextUnits) {
    // Makes the start callback skip what follows, and finish leave out links, drawings, formats
    // and pivot tables.
    overBudget_ = true;
    return;
  }
  // Inline text does not come from a value element, so this is settled before hasValue_ is looked
  // at.
  if (kind_ == kInline) {
    cell->setString(Utf8ToKrString(inlineText_.c_str(), static_cast<int32_t>(inlineText_.size())));
    if (!inlineRuns_.empty()) cell->setRuns(inlineRuns_);
    return;
  }
  if (!hasValue_) return;
  double number = 0;
  switch (kind_) {
    case kShared: {
      if (item == nullptr) {
        // An index that names no shared string leaves an empty text cell.
        cell->setString(KrString());
        return;
      }
      cell->setString(item->text);
      if (!item->runs.empty()) cell->setRuns(item->runs);
      return;
    }
    case kBoolean:
      XlsxReadDouble(value_.c_str(), &number);
      cell->setBool(number != 0);
      return;
    case kErrorKind:
      cell->setError(ErrorCodeOf(value_));
      return;
    case kFormulaText:
      cell->setString(Utf8ToKrString(value_.c_str(), static_cast<int32_t>(value_.size())));
      return;
    case kIsoDate:
      // A date written as text is the serial it names; text no date reads
      // as stays the cell's text rather than a wrong number.
      if (XlsxReadIsoDate(value_.c_str(), book_->date1904 != 0, &number))
        cell->setNumber(number);
      else
        cell->setString(Utf8ToKrString(value_.c_str(), static_cast<int32_t>(value_.size())));
      return;
    default:
      // Text that is no number leaves the cell without a value.
      if (XlsxReadDouble(value_.c_str(), &number)) cell->setNumber(number);
      return;
  }
}

// Returns the record that stands at the position afterwards: the given cell when no formula
// applies, the one the formula was entered into, or a new formula cell. The caller must go on with
// the result, since the given cell may have been released.
xlsCellRecord* XlsxSheetHandler::storeFormula(xlsCellRecord* cell) {
  xlsFormulaContext* fc = book_->getFormulaContext();
  // Without a formula context the sheet keeps the saved values alone.
  if (fc == nullptr) return cell;
  const xlsFormula* formula = nullptr;
  int32_t range[4] = {-1, -1, -1, -1};
  if (formulaKind_ == 0) {
    // A later cell of an array block: the block's formula.
    for (const PendingArray& p : arrays_) {
      // Bounds are 0-based and inclusive. The block's first cell is not served here, because it
      // carries the formula text itself.
      if (row_ >= p.row1 && row_ <= p.row2 && column_ >= p.col1 && column_ <= p.col2) {
        formula = p.formula;
        range[0] = p.row1, range[1] = p.col1, range[2] = p.row2, range[3] = p.col2;
        break;
      }
    }
    // Blocks that ended above this row are done with.
    arrays_.erase(std::remove_if(arrays_.begin(), arrays_.end(),
                                 [this](const PendingArray& p) { return p.row2 < row_; }),
                  arrays_.end());
    if (formula == nullptr) return cell;
  } else if (formulaKind_ == 4) {
    return cell;  // a data table's cells keep the values the file saved
  } else if (formulaKind_ == 2 && formulaText_.empty()) {
    // A later cell of a shared block: the master's formula, which moves
    // with the cell that holds it.
    if (sharedIndex_ < 0 || sharedIndex_ >= static_cast<int32_t>(sharedMasters_.size())) return cell;
    formula = sharedMasters_[static_cast<size_t>(sharedIndex_)];
    if (formula == nullptr) return cell;
  } else {
    if (formulaText_.empty()) return cell;
    // The saved value stays the cell's until the workbook is recalculated.
    xlsValue saved;
    // Copied before the formula is entered, because entering it may change the value or put
    // another record at this position.
    saved.copyValue(cell);
    // "[1]Sheet!A1" names the first external workbook by its file name.
    if (!book_->externalBooks().empty()) formulaText_ = XlsxNameExternalBooks(formulaText_, book_->externalBooks());
    if (sheet_->enterFormulaFromImport(row_, column_, formulaText_) == 1) {
      // Fetched again by position, as the old pointer may no longer be the record there.
      xlsCellRecord* entered = sheet_->getCell(row_, column_);
      if (entered != nullptr && entered->isFormula())
        formula = static_cast<xlsFormulaCell*>(entered)->formula();
      if (entered != nullptr) {
        entered->copyValue(&saved);
        cell = entered;
      }
    } else {
      // The formula could not be entered: the workbook notes it, and the saved value is written
      // back so that the cell still shows its result.
      book_->noteDroppedFormula();
      xlsCellRecord* plain = sheet_->getCell(row_, column_);
      if (plain != nullptr) {
        plain->copyValue(&saved);
        cell = plain;
      }
    }
    // The limit of 2^20 keeps a wild "si" from growing the table without bound. A formula that
    // failed is stored as null, which the later cells of the block check for.
    if (formulaKind_ == 2 && sharedIndex_ >= 0 && sharedIndex_ < 1 << 20) {
      if (static_cast<int32_t>(sharedMasters_.size()) <= sharedIndex_)
        sharedMasters_.resize(static_cast<size_t>(sharedIndex_) + 1, nullptr);
      sharedMasters_[static_cast<size_t>(sharedIndex_)] = formula;
    }
    if (formulaKind_ == 3 && formula != nullptr) {
      // An array formula without a range covers its own cell. The row is given 1-based to match
      // what XlsxParseRangeRef returns.
      xlsRange r = formulaRef_.empty() ? xlsRange(row_ + 1, column_, row_ + 1, column_)
                                       : XlsxParseRangeRef(formulaRef_.c_str());
      // Rows are written 1-based; the block starts at this cell.
      if (r.row1 - 1 == row_ && r.col1 == column_ && r.row2 >= r.row1 && r.col2 >= r.col1 &&
          r.row2 - 1 <= kLastRow && r.col2 <= kLastColumn) {
        // Back to 0-based rows: "B2:C4" read at B2 is rows 2 to 4 and columns 1 to 2, and becomes
        // 1, 1, 3, 2. The later cells of the block compare their position with these numbers.
        range[0] = row_, range[1] = column_, range[2] = r.row2 - 1, range[3] = r.col2;
        auto* fcell = static_cast<xlsFormulaCell*>(cell);
        if (cell->isFormula()) fcell->setArrayRange(range[0], range[1], range[2], range[3]);
        // A one-cell block has no later cells to serve and is not listed.
        if ((range[2] > range[0] || range[3] > range[1]) && arrays_.size() < 65536)
          arrays_.push_back(PendingArray{range[0], range[1], range[2], range[3], formula});
      }
    }
    return cell;
  }
  // A cell that takes a formula read before: a new formula cell over the
  // saved value, with the cell's own format.
  xlsCellRecord* made = fc->createFormulaCell(sheet_, row_, column_);
  // The saved value is kept when no formula cell can be made.
  if (made == nullptr || !made->isFormula()) {
    delete made;
    return cell;
  }
  auto* fcell = static_cast<xlsFormulaCell*>(made);
  fcell->swapFormula(formula);
  // The formula is shared with the cell it was read at, so the new cell needs its own position for
  // relative references to move with it.
  fcell->setPosition(row_, column_);
  if (range[0] >= 0) fcell->setArrayRange(range[0], range[1], range[2], range[3]);
  // Value, format and runs are taken over while the old record still exists; it is released
  // further down.
  fcell->copyValue(cell);
  fcell->setFormatIndex(cell->getFormatIndex());
  if (cell->runs() != nullptr) fcell->setRuns(*cell->runs());
  xlsRow* row = sheet_->getRow(row_);
  // The new cell goes in only if the row still holds the record it replaces. Otherwise it is
  // deleted and nothing changes.
  if (row == nullptr || row->cellAt(column_) != cell) {
    delete made;
    return cell;
  }
  // The slot is switched before the old record is released. From here on the caller's old pointer
  // must not be used.
  row->setAt(column_, made);
  cell->release();
  sheet_->announceToWorkbook();
  return made;
}

void XlsxSheetHandler::readColumn(const char* const* a) {
  // One-based in the file, any number: taken in 64 bits before the range check.
  const int64_t firstGiven = int64_t{XlsxReadInt(XlsxFindAttr(a, "min"))} - 1;
  const int64_t lastGiven = int64_t{XlsxReadInt(XlsxFindAttr(a, "max"))} - 1;
  // A missing "min" reads as 0 and gives -1 here, so the element is dropped. A range starting
  // inside the grid is cut at the last column below: min 2 and max 4 set columns 1 to 3.
  if (firstGiven < 0 || firstGiven > kLastColumn || lastGiven < firstGiven) return;
  const int32_t first = static_cast<int32_t>(firstGiven);
  const int32_t last = static_cast<int32_t>(std::min<int64_t>(lastGiven, kLastColumn));
  xlsRowColInfoList* cols = sheet_->getColumnInfoList();
  if (cols == nullptr) return;
  double width = 0;
  const bool hasWidth = XlsxReadDouble(XlsxFindAttr(a, "width"), &width);
  // Without a width the columns take the default size and are marked automatic, the third argument
  // of the call below.
  const int32_t size = hasWidth ? columnUnits_.charsToTwips(width) : cols->defaultSize;
  const char* s = XlsxFindAttr(a, "style");
  const int32_t level = XlsxReadInt(XlsxFindAttr(a, "outlineLevel"));
  sheet_->setColumnRecords(first, last, hasWidth ? 0 : 1, size,
                           s != nullptr ? book_->mapCellFormatIndex(XlsxReadInt(s)) : 15,
                           static_cast<uint8_t>(level >= 0 && level <= 7 ? level : 0),
                           XlsxReadBool(XlsxFindAttr(a, "collapsed")) ? 1 : 0,
                           XlsxReadBool(XlsxFindAttr(a, "hidden")) ? 1 : 0);
}

// Gets the filter's descendants one after another in document order, without their nesting, and
// builds up the filter columns from them.
void XlsxSheetHandler::readAutoFilterChild(const char* local, const char* const* a) {
  xlsAutoFilter* filter = sheet_->getAutoFilter();
  if (filter == nullptr) return;
  auto& columns = filter->xlsxColumns;
  // The column opened last is the one that the conditions now arriving belong to.
  xlsxFilterColumn* column = columns.empty() ? nullptr : columns.back().get();
  if (std::strcmp(local, "filterColumn") == 0) {
    if (columns.size() >= xlsAutoFilter::kMaxColumns) return;
    auto c = std::make_unique<xlsxFilterColumn>();
    const char* id = XlsxFindAttr(a, "colId");
    c->colId = id != nullptr ? XlsxReadInt(id) : 0;
    columns.push_back(std::move(c));
  } else if (std::strcmp(local, "filters") == 0) {
    if (column == nullptr) return;
    // A column is either a list of shown values or a set of conditions. Opening one kind clears
    // what belongs to the other.
    column->custom = false;
    column->conditions.clear();
    column->showBlank = XlsxReadBool(XlsxFindAttr(a, "blank"));
  } else if (std::strcmp(local, "filter") == 0) {
    const char* val = XlsxFindAttr(a, "val");
    // Values are taken only while the column is in list mode and below its limit.
    if (column != nullptr && !column->custom && val != nullptr && column->shown.size() < xlsxFilterColumn::kMaxValues)
      column->shown.push_back(Utf8ToKrString(val));
  } else if (std::strcmp(local, "customFilters") == 0) {
    if (column == nullptr) return;
    column->custom = true;
    column->shown.clear();
    column->conditions.clear();
    column->customAnd = XlsxReadBool(XlsxFindAttr(a, "and"));
  } else if (std::strcmp(local, "customFilter") == 0) {
    // A file's column keeps two conditions; more are read through.
    if (column == nullptr || !column->custom || column->conditions.size() >= 2) return;
    xlsxFilterCondition c;
    // A condition without an operator is "equal", code 1.
    c.op = FilterOperator(XlsxFindAttr(a, "operator"));
    if (const char* val = XlsxFindAttr(a, "val")) {
      double number = 0;
      char* end = nullptr;
      number = std::strtod(val, &end);
      // A number only when the whole value is one ("10.5"; not "10a*").
      if (end != val && *end == 0 && std::isfinite(number) && XlsxReadDouble(val, &number)) {
        c.isNumber = true;
        c.number = number;
      } else {
        c.pattern = Utf8ToKrString(val);
      }
    }
    column->conditions.push_back(std::move(c));
  } else if (std::strcmp(local, "sortState") == 0) {
    // ReadRef writes its output only on success, so a bad reference leaves the range as it was.
    ReadRef(XlsxFindAttr(a, "ref"), &filter->sortState.range);
  } else if (std::strcmp(local, "sortCondition") == 0) {
    // One sort condition is kept; a later one replaces the direction and, if it can be read, the
    // range.
    filter->sortState.descending = XlsxReadBool(XlsxFindAttr(a, "descending")) ? 1 : 0;
    ReadRef(XlsxFindAttr(a, "ref"), &filter->sortState.conditionRange);
  }
}

void XlsxSheetHandler::readMergeCell(const char* const* a) {
  const char* ref = XlsxFindAttr(a, "ref");
  // A reference without a colon is one cell, which has nothing to merge with.
  if (ref == nullptr || std::strchr(ref, ':') == nullptr) return;
  const xlsRange r = XlsxParseRangeRef(ref);
  // Rows as written are 1-based. A range that starts outside the grid, or
  // runs backwards, is dropped; one that runs past the grid's end is cut
  // there.
  if (r.row1 < 1 || r.row1 - 1 > kLastRow || r.col1 < 0 || r.col1 > kLastColumn || r.row2 < r.row1 ||
      r.col2 < r.col1)
    return;
  const int32_t row2 = std::min(r.row2 - 1, kLastRow), col2 = std::min(r.col2, kLastColumn);
  // After the cut only one cell may be left, and "A1:A1" is one from the start.
  if (r.row1 - 1 == row2 && r.col1 == col2) return;
  // Rows go from 1-based to 0-based while columns already count from 0: "B2:D5" is added as rows 1
  // to 4 and columns 1 to 3.
  sheet_->addMergedRanges(xlsRange(r.row1 - 1, r.col1, row2, col2));
}

XlsxSheetHandler::XlsxSheetHandler(xlsxBook* book, xlsxSheet* sheet)
    : book_(book), columnUnits_(book->columnUnits()), sheet_(sheet) {
  // Columns are eight digits of the workbook's font wide, with their
  // padding, unless the sheet says otherwise ("baseColWidth" defaults to 8).
  xlsRowColInfoList* cols = sheet_ != nullptr ? sheet_->getColumnInfoList() : nullptr;
  // Waits for the workbook's font, since the width of a digit comes from it, and leaves columns
  // alone that already have sizes of their own.
  if (cols != nullptr && cols->runCount() == 1 && book_->normalFontRead())
    cols->init(cols->maxIndex, columnUnits_.digitsToTwips(8), cols->headerExtent, cols->defaultByte);
}

XlsxSheetHandler::~XlsxSheetHandler() = default;

// Works through what the callbacks could only collect. The order counts: links, drawings and
// comments first, then the chart page that needs them, then formats and pivot tables.
void XlsxSheetHandler::finish() {
  // The formulas of shared and array blocks belong to this read: a later
  // read of the sheet finds its own.
  sharedMasters_.clear();
  arrays_.clear();
  // Done even for a sheet cut off at the text budget, whose cells and merged ranges are kept.
  sheet_->rebuildMergedCells();
  if (!overBudget_) {
    finishLinks();
    finishDrawings();
    // Looks for a chart among the sheet's objects, so the drawings must have been read.
    if (chartSheet_) placeChartSheetChart();
    finishCondFormats();
    for (auto& builder : pivots_) {
      std::unique_ptr<XlsxXmlNode> tree = builder->take();
      if (tree != nullptr) XlsxReadPivotTable(*tree, sheet_);
    }
    pivots_.clear();
    // Runs after the loop, when the pivot tables of the sheet have been added.
    shPivotTableEventProcessor::onSheetLoad(sheet_);
  }
}

void XlsxSheetHandler::placeChartSheetChart() {
  const xlsSheetObjList* objects = sheet_->peekObjects();
  for (int32_t i = 0; objects != nullptr && i < objects->count(); ++i) {
    // The first chart found fills the page; further objects stay as they were read.
    if (auto* chart = dynamic_cast<xlsChartFrame*>(objects->at(i))) {
      ChartSheetFillPage(sheet_, chart);
      return;
    }
  }
}

void XlsxSheetHandler::flushCondFormat() {
  if (condFormat_ == nullptr) return;
  std::unique_ptr<XlsxXmlNode> tree = condFormat_->take();
  // The builder is dropped at once, so a second call without a new block does nothing.
  condFormat_.reset();
  if (tree == nullptr) return;
  // One set gathers the rules of all blocks and is made when the first one arrives. It is
  // converted once, in finishCondFormats.
  if (condMain_ == nullptr) condMain_ = std::make_unique<xlsxCondFormatSet>(false);
  XlsxReadCondFormatting(*tree, book_, condMain_.get());
}

void XlsxSheetHandler::finishCondFormats() {
  // The last block has no successor to flush it, so it is turned into rules here.
  flushCondFormat();
  std::unique_ptr<xlsxCondFormatSet> extension;
  if (extensions_ != nullptr) {
    std::unique_ptr<XlsxXmlNode> tree = extensions_->take();
    extensions_.reset();
    if (tree != nullptr) {
      // Sparklines and extended rules sit in the same tree, so both are read before it goes.
      XlsxReadSparklineGroups(*tree, book_->getPalette(), sheet_);
      extension = std::make_unique<xlsxCondFormatSet>(true);
      XlsxReadCondFormattingExtensions(*tree, book_, extension.get());
    }
  }
  // Either set may be absent: a sheet can have its conditional formats in the extension list
  // alone, and condMain_ is then null in the call below.
  if (condMain_ == nullptr && (extension == nullptr || extension->items.empty())) return;
  XlsxConvertCondFormats(sheet_, condMain_.get(), extension.get());
  condMain_.reset();
}

void XlsxSheetHandler::finishLinks() {
  if (links_.empty()) return;
  const std::string sheetPart = book_->sheetPartName(sheet_);
  xlsHyperlinkList* list = sheet_->getHyperlinks();
  for (const PendingLink& p : links_) {
    xlsHyperlink link;
    const xlsRange r = XlsxParseRangeRef(p.ref.c_str());
    // A link without a usable range is passed over, and the others are still added.
    if (r.row1 <= 0 || r.col1 < 0 || r.row2 < r.row1 || r.col2 < r.col1) continue;
    link.range = xlsRange(r.row1 - 1, r.col1, r.row2 - 1, r.col2);
    std::string target;
    // The id is a relationship of the sheet's own part, so without that part's name it cannot be
    // resolved and the link can only go by its location.
    if (!p.id.empty() && !sheetPart.empty()) {
      KrString t;
      book_->package().getTargetTextById(&t, sheetPart.c_str(), p.id.c_str());
      KrAppendUtf16AsUtf8(&target, reinterpret_cast<const uint16_t*>(t.unicode()), static_cast<size_t>(t.length()));
    }
    std::string address, location;
    if (!target.empty()) {
      link.kind = XlsxHyperlinkKind(target, &address, &location);
      // A cell's target names a place in the workbook only through its
      // "location"; a "#" in the target is part of the address (a web
      // page's fragment, another workbook's sheet).
      if (link.kind == 32) {
        link.kind = 1;
        address = target;
        location.clear();
      }
    } else if (!p.location.empty()) {
      // Kind 32 is a place in this workbook, given by the location alone.
      link.kind = 32;
    } else {
      // A link with neither a target nor a location leads nowhere and is not added.
      continue;
    }
    // The location written in the link wins over one split off from its target.
    if (!p.location.empty()) location = p.location;
    link.address = Utf8ToKrString(address.c_str(), static_cast<int32_t>(address.size()));
    link.location = Utf8ToKrString(location.c_str(), static_cast<int32_t>(location.size()));
    link.tooltip = Utf8ToKrString(p.tooltip.c_str(), static_cast<int32_t>(p.tooltip.size()));
    link.display = Utf8ToKrString(p.display.c_str(), static_cast<int32_t>(p.display.size()));
    // The list takes no more links, so the remaining ones are dropped.
    if (!list->add(link)) break;
  }
  links_.clear();
}

void XlsxSheetHandler::finishDrawings() {
  if (drawings_.empty() && comments_.empty() && legacyDrawingId_.empty()) return;
  XlsxDrawingContext context;
  context.package = &book_->package();
  context.theme = book_->drawingTheme();
  // Points at the sheet's own strokes, so the context must not outlive the sheet.
  context.penStrokes = &sheet_->penStrokes;
  const std::string sheetPart = book_->sheetPartName(sheet_);
  bool truncated = false;
  for (size_t i = 0; i < drawings_.size(); ++i) {
    std::unique_ptr<XlsxXmlNode> tree = drawings_[i]->take();
    // The index still moves on, so the following trees keep the ids that belong to them.
    if (tree == nullptr) continue;
    // Cleared for each drawing, so that one without an id does not resolve its pictures against
    // the previous part.
    context.drawingPart.clear();
    if (i < drawingIds_.size() && !sheetPart.empty()) {
      KrString path;
      book_->package().getTargetPathById(&path, sheetPart.c_str(), drawingIds_[i].c_str());
      // The path is converted to UTF-8 and loses its leading slashes, the form that partOf below
      // also returns.
      KrAppendUtf16AsUtf8(&context.drawingPart, reinterpret_cast<const uint16_t*>(path.unicode()),
                          static_cast<size_t>(path.length()));
      while (!context.drawingPart.empty() && context.drawingPart[0] == '/') context.drawingPart.erase(0, 1);
    }
    XlsxReadDrawing(*tree, context, sheet_, &truncated);
    // A tree that its builder had to shorten counts as truncated content even if all that was left
    // could be read.
    if (drawings_[i]->cut()) truncated = true;
  }
  for (auto& builder : comments_) {
    std::unique_ptr<XlsxXmlNode> tree = builder->take();
    if (tree != nullptr) XlsxReadComments(*tree, sheet_);
    if (builder->cut()) truncated = true;
  }
  // The legacy drawing says which comments show all the time, and where;
  // it also draws the embedded objects, form controls and older shapes.
  if (!legacyDrawingId_.empty() && !sheetPart.empty()) {
    // The legacy drawing is read right here into a builder of its own, unlike the drawings and
    // comments, whose trees were built during the sheet read.
    XlsxTreeBuilder vml;
    XmlHandlerBinding binding = {&vml, 0, 0};
    try {
      book_->package().readRelatedPartById(binding, sheetPart.c_str(), "vmlDrawing", legacyDrawingId_.c_str());
    } catch (...) {
      // A legacy drawing that cannot be read leaves the comments hidden
      // and its shapes out.
    }
    std::unique_ptr<XlsxXmlNode> tree = vml.take();
    if (vml.cut()) truncated = true;
    if (tree != nullptr) {
      // Needs the comments to be on the sheet already, because this step only sets where and
      // whether they show.
      if (!comments_.empty()) XlsxReadCommentShapes(*tree, sheet_);
      // Turns a relationship id of the part "from" into a part name without leading slashes.
      auto partOf = [this](const std::string& from, const char* rid) {
        KrString path;
        book_->package().getTargetPathById(&path, from.c_str(), rid);
        std::string name;
        KrAppendUtf16AsUtf8(&name, reinterpret_cast<const uint16_t*>(path.unicode()), static_cast<size_t>(path.length()));
        while (!name.empty() && name[0] == '/') name.erase(0, 1);
        return name;
      };
      std::vector<XlsxOleObject> oles;
      if (oleObjects_ != nullptr) {
        std::unique_ptr<XlsxXmlNode> root = oleObjects_->take();
        if (root != nullptr) {
          // The objects' ids belong to the sheet part, not to the legacy drawing, so they are
          // resolved against it.
          oles = XlsxReadOleObjects(*root, [&](const char* rid) { return partOf(sheetPart, rid); });
        }
      }
      // The shapes' own relationships belong to the legacy drawing, so the context is switched
      // from the last drawing part to this one.
      context.drawingPart = partOf(sheetPart, legacyDrawingId_.c_str());
      if (!context.drawingPart.empty()) XlsxReadVmlShapes(*tree, context, oles, sheet_, &truncated);
    }
  }
  // One warning covers whatever was cut in the drawings, comments and legacy shapes.
  if (truncated) book_->addWarning(xlsxBook::kWarningBeyondGrid);
  drawings_.clear();
  comments_.clear();
  oleObjects_.reset();
}
