#include "sheet/paint/xlsPrintHelper.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>

#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "sheet/formula/xlsFormula.h"
#include "sheet/paint/rcmetrics.h"
#include "sheet/paint/xlsHeaderFooter.h"
#include "sheet/paint/xlsPageSetup.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/paint/xlsTextReach.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/notes/xlsName.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/base/xlsRowColInfoList.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/values/xlsTextBuffer.h"

namespace {

constexpr int32_t kLastRow = 1048575;
constexpr int32_t kLastCol = 16383;

int32_t Saturate(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

int32_t TwipsToPx(double twips, int32_t dpi) {
  if (!(twips > 0)) return 0;
  return Saturate(static_cast<int64_t>(twips * dpi / 1440.0 + 0.5));
}

// The window settings a print page is painted with: no frozen panes, no
// headings of the screen, the printed grid.
xlsSheetWindow PrintWindow(xlsSheet* sheet, bool grid) {
  xlsSheetWindow window(sheet);
  if (const xlsSheetWindow* own = sheet->peekWindow()) window.copyFrom(own);
  window.setFrozenFirstRow(0);
  window.setFrozenRows(0);
  window.setFrozenFirstCol(0);
  window.setFrozenCols(0);
  window.setShowGrid(grid);
  window.setShowRowHeadings(false);
  window.setShowColHeadings(false);
  return window;
}

// The pixel sizes of an axis at a page's zoom, as the painter lays them out:
// a run of indexes counts the pixels of its summed stored sizes.
struct Axis {
  const rcmetrics* metrics = nullptr;
  int64_t stored(int32_t first, int32_t last) const {
    int64_t sum = 0;
    for (int32_t i = first; i <= last; ++i) sum += std::max(0, metrics->getStoredSize(i));
    return sum;
  }
  int64_t px(int32_t first, int32_t last) const { return metrics->pixelsOf(stored(first, last)); }
  int64_t twips(int32_t first, int32_t last) const { return metrics->twipsOf(stored(first, last)); }
};

// The paper's room in twips as the cut compares it: times 10000, against
// a sheet's twips times the page's zoom.
int64_t ScaledRoom(double twips) {
  return static_cast<int64_t>(std::min(std::max(twips, 1.0), 1e12) * 10000.0 + 0.5);
}

// The last row whose own format (a row style) draws borders or a fill; a
// run of rows to the sheet's end is the whole sheet's style, not a row's.
// -1 for none.
int32_t LastFormattedRow(xlsBook* book, xlsSheet* sheet) {
  const xlsRowColInfoList* rows = sheet != nullptr ? sheet->getRowInfoList() : nullptr;
  if (book == nullptr || rows == nullptr) return -1;
  int32_t last = -1;
  for (int32_t index = 0, runs = 0; index <= kLastRow && runs < 1 << 20; ++runs) {
    const xlsRowColInfo* run = rows->lookup(index);
    if (run == nullptr || run->last < index) break;
    if (run->formatIndex != 15 && run->hidden == 0 && run->size > 0 && run->last < kLastRow) {
      const xlsCellFormat* f = book->getCellFormatAt(run->formatIndex);
      const xlsCellBorder* border = f != nullptr ? book->getBorderAt(f->borderIndex) : nullptr;
      const xlsCellFill* fill = f != nullptr ? book->getFillAt(f->fillIndex) : nullptr;
      if ((border != nullptr && border->hasBorder()) || (fill != nullptr && fill->pattern > 0)) last = run->last;
    }
    index = run->last + 1;
  }
  return last;
}

// The built-in name `code` of a sheet (scope = sheet index + 1), as text.
std::string BuiltInNameText(xlsBook* book, int32_t sheetIndex, const char* which) {
  for (int32_t i = 0; i < book->getNameCount(); ++i) {
    auto* name = dynamic_cast<xlsName*>(book->getNameAt(i));
    if (name == nullptr || !name->isBuiltIn() || name->getScope() != sheetIndex + 1) continue;
    const KrString text = name->getName();
    const KrString wanted(which);
    if (text.length() != wanted.length()) continue;
    bool same = true;
    for (int32_t k = 0; k < text.length() && same; ++k) same = text.at(k).ucs == wanted.at(k).ucs;
    if (!same) continue;
    if (name->getFormula() != nullptr) return name->getFormula()->toText(0, 0);
    return name->getPendingText();
  }
  return std::string();
}

// Column letters and row digits of one side of a reference ("$A$1", "$A",
// "$1"); false when nothing is read.
bool ParseCellPart(const std::string& s, int32_t* row, int32_t* col) {
  size_t i = 0;
  *row = *col = -1;
  if (i < s.size() && s[i] == '$') ++i;
  int64_t c = 0;
  size_t letters = 0;
  while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i])) && letters < 4) {
    c = c * 26 + (std::toupper(static_cast<unsigned char>(s[i])) - 'A' + 1);
    ++i;
    ++letters;
  }
  if (letters > 0) *col = static_cast<int32_t>(c - 1);
  if (i < s.size() && s[i] == '$') ++i;
  int64_t r = 0;
  size_t digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && digits < 8) {
    r = r * 10 + (s[i] - '0');
    ++i;
    ++digits;
  }
  if (digits > 0) *row = static_cast<int32_t>(r - 1);
  return i == s.size() && (letters > 0 || digits > 0) && *col <= kLastCol && *row <= kLastRow;
}

}  // namespace

std::vector<xlsRange> xlsPrintHelper::parseReferenceList(const std::string& text) {
  std::vector<xlsRange> out;
  size_t i = 0;
  while (i <= text.size() && out.size() < 64) {
    // One reference up to a comma outside quotes.
    size_t end = i;
    bool quoted = false;
    while (end < text.size() && (quoted || text[end] != ',')) {
      if (text[end] == '\'') quoted = !quoted;
      ++end;
    }
    std::string part = text.substr(i, end - i);
    const size_t bang = part.rfind('!');
    if (bang != std::string::npos) part.erase(0, bang + 1);
    while (!part.empty() && part.front() == ' ') part.erase(0, 1);
    while (!part.empty() && part.back() == ' ') part.pop_back();
    const size_t colon = part.find(':');
    int32_t r1, c1, r2, c2;
    const std::string a = part.substr(0, colon), b = colon == std::string::npos ? a : part.substr(colon + 1);
    if (ParseCellPart(a, &r1, &c1) && ParseCellPart(b, &r2, &c2) && (r1 < 0) == (r2 < 0) && (c1 < 0) == (c2 < 0)) {
      xlsRange r;
      r.row1 = r1 < 0 ? 0 : std::min(r1, r2);
      r.row2 = r1 < 0 ? kLastRow : std::max(r1, r2);
      r.col1 = c1 < 0 ? 0 : std::min(c1, c2);
      r.col2 = c1 < 0 ? kLastCol : std::max(c1, c2);
      out.push_back(r);
    }
    if (end >= text.size()) break;
    i = end + 1;
  }
  return out;
}

xlsPrintHelper::xlsPrintHelper() : m_painter(new xlsPainter()) {}
xlsPrintHelper::~xlsPrintHelper() = default;

void xlsPrintHelper::clearPages() {
  m_segments.clear();
  m_geometries.clear();
  m_total = 0;
  m_cursor = Cursor();
}

bool xlsPrintHelper::locate(int32_t index, SpInfo* out) const {
  if (index < 0 || index >= m_total || m_segments.empty()) return false;
  auto it = std::upper_bound(m_segments.begin(), m_segments.end(), index,
                             [](int32_t i, const Segment& s) { return i < s.first; });
  if (it == m_segments.begin()) return false;
  const Segment& s = *(it - 1);
  int64_t k = index - s.first;
  if (k < 0 || k >= s.count) return false;
  int32_t rb = 0, cb = 0;
  uint8_t content = 1;
  auto inSpans = [&s](int32_t r, int32_t c) {
    const auto b = s.spans.begin() + s.spanStart[static_cast<size_t>(r)];
    const auto e = s.spans.begin() + s.spanStart[static_cast<size_t>(r) + 1];
    auto at = std::upper_bound(b, e, c, [](int32_t v, const Band& span) { return v < span.first; });
    return at != b && (at - 1)->second >= c;
  };
  if (s.forcedFirst && k == 0) {
    content = 0;
  } else {
    if (s.forcedFirst) --k;
    // The outer band holding the k-th printed page, then the page within it.
    const auto outer = std::upper_bound(s.before.begin(), s.before.end(), k) - 1;
    const int32_t band = static_cast<int32_t>(outer - s.before.begin());
    int64_t rank = k - *outer;
    if (s.acrossFirst) {
      rb = band;
      for (uint32_t i = s.spanStart[static_cast<size_t>(rb)]; i < s.spanStart[static_cast<size_t>(rb) + 1]; ++i) {
        const Band& span = s.spans[i];
        const int64_t length = int64_t{span.second} - span.first + 1;
        if (rank < length) {
          cb = static_cast<int32_t>(span.first + rank);
          break;
        }
        rank -= length;
      }
    } else {
      cb = band;
      int32_t from = 0;
      int64_t seen = 0;
      if (m_cursor.segment == &s && m_cursor.colBand == cb && m_cursor.rank >= 0 && m_cursor.rank <= rank) {
        from = m_cursor.rowBand;
        seen = m_cursor.rank;
      }
      const int32_t rows = static_cast<int32_t>(s.rowBands.size());
      for (rb = from; rb < rows; ++rb) {
        if (!inSpans(rb, cb)) continue;
        if (seen == rank) break;
        ++seen;
      }
      if (rb >= rows) return false;
      m_cursor.segment = &s;
      m_cursor.colBand = cb;
      m_cursor.rowBand = rb;
      m_cursor.rank = rank;
    }
  }
  const Band& r = s.rowBands[static_cast<size_t>(rb)];
  const Band& c = s.colBands[static_cast<size_t>(cb)];
  SpInfo p;
  p.page = s.page;
  p.currow = r.first;
  p.curmaxrow = r.second;
  p.curcol = c.first;
  p.curmaxcol = c.second;
  p.nScale = s.zoom;
  p.vOffset = s.vOffsets[static_cast<size_t>(rb)];
  p.hOffset = s.hOffsets[static_cast<size_t>(cb)];
  p.hasContent = content;
  *out = p;
  return true;
}

const SpInfo* xlsPrintHelper::getPageInfo(int32_t index) const {
  SpInfo p;
  if (!locate(index, &p)) return nullptr;
  SpInfo* slot = &m_recent[m_recentNext];
  m_recentNext = (m_recentNext + 1) % kRecent;
  *slot = p;
  return slot;
}

const xlsPrintGeometry* xlsPrintHelper::geometryOf(int32_t index) const {
  if (index < 0 || index >= count()) return nullptr;
  auto it = std::upper_bound(m_segments.begin(), m_segments.end(), index,
                             [](int32_t i, const Segment& s) { return i < s.first; });
  if (it == m_segments.begin()) return nullptr;
  return &m_geometries[static_cast<size_t>((it - 1)->geometry)];
}

bool xlsPrintHelper::pageSize(int32_t index, int32_t* width, int32_t* height) const {
  const xlsPrintGeometry* g = geometryOf(index);
  if (g == nullptr) return false;
  if (width != nullptr) *width = g->paperWidth;
  if (height != nullptr) *height = g->paperHeight;
  return true;
}

int32_t xlsPrintHelper::clampFitZoom(int64_t zoom, bool lowFloor) {
  const int64_t floor = lowFloor ? 1000 : 2000;
  zoom = zoom / 100 * 100;
  if (zoom < floor) return static_cast<int32_t>(floor);
  if (zoom >= 10000) return 10000;
  return static_cast<int32_t>(zoom);
}

namespace {

struct Metrics {
  xlsPainter* painter;
  Axis rows, cols;
  void bind(xlsBook* book, xlsSheet* sheet, const xlsSheetWindow* window, int32_t dpi, int32_t zoom) {
    painter->attach(book, sheet);
    painter->setWindow(window);
    painter->setHeadings(false, false);
    // The screen's look until a page asks for the printed one.
    painter->setCommentMarks(true);
    painter->setPrintedPage(false);
    painter->setPageCells(nullptr);
    painter->setGridColour(xlsPainter::kGridColour);
    painter->setHeadingFills(true);
    painter->setBorderBleed(0);
    painter->setDevice(dpi, dpi, zoom);
    rows.metrics = &painter->listOf(true)->getMetrics();
    cols.metrics = &painter->listOf(false)->getMetrics();
  }
};

}  // namespace

int64_t xlsPrintHelper::printedWidth(xlsBook* book, xlsSheet* sheet, int32_t first, int32_t last, int32_t dpi,
                                     int32_t zoom) {
  if (sheet == nullptr || last < first) return 0;
  xlsPainter painter;
  const xlsSheetWindow window = PrintWindow(sheet, false);
  Metrics m{&painter, {}, {}};
  m.bind(book, sheet, &window, dpi, zoom);
  return m.cols.px(std::max(first, 0), std::min(last, kLastCol));
}

int64_t xlsPrintHelper::printedTwips(xlsBook* book, xlsSheet* sheet, bool rows, int32_t first, int32_t last) {
  if (sheet == nullptr || last < first) return 0;
  xlsPainter painter;
  const xlsSheetWindow window = PrintWindow(sheet, false);
  Metrics m{&painter, {}, {}};
  m.bind(book, sheet, &window, 96, 10000);
  return rows ? m.rows.twips(std::max(first, 0), std::min(last, kLastRow))
              : m.cols.twips(std::max(first, 0), std::min(last, kLastCol));
}

bool xlsPrintHelper::geometryFor(xlsBook* book, int32_t sheetIndex, const xlsPrintRequest& request,
                                 xlsPrintGeometry* out) {
  xlsSheet* sheet = book != nullptr ? book->getSheet(sheetIndex) : nullptr;
  if (sheet == nullptr || out == nullptr) return false;
  const xlsPageSetup* setup = sheet->getPageSetup();
  xlsPrintGeometry g;
  g.sheetIndex = sheetIndex;
  const int32_t dpi = request.dpi > 0 ? request.dpi : 96;
  // The paper and the margins in twips too: the host's are pixels at its dpi.
  double paperTwips[2] = {0, 0}, sideTwips[4] = {0, 0, 0, 0};
  if (request.paperWidth > 0 && request.paperHeight > 0) {
    g.paperWidth = request.paperWidth;
    g.paperHeight = request.paperHeight;
    paperTwips[0] = request.paperWidth * 1440.0 / dpi;
    paperTwips[1] = request.paperHeight * 1440.0 / dpi;
  } else {
    int32_t w = 0, h = 0;
    xlsPageSetup::paperSize(setup->m_nPaper, &w, &h);
    if (setup->m_bLandscape != 0) std::swap(w, h);
    g.paperWidth = TwipsToPx(w, dpi);
    g.paperHeight = TwipsToPx(h, dpi);
    paperTwips[0] = w;
    paperTwips[1] = h;
  }
  const double own[4] = {setup->m_dLeft, setup->m_dTop, setup->m_dRight, setup->m_dBottom};
  int32_t* sides[4] = {&g.left, &g.top, &g.right, &g.bottom};
  for (int i = 0; i < 4; ++i) {
    const bool given = request.margins[i] >= 0;
    *sides[i] = given ? request.margins[i] : TwipsToPx(own[i], dpi);
    sideTwips[i] = given ? request.margins[i] * 1440.0 / dpi : std::max(0.0, own[i]);
  }
  g.printWidthTwips = std::max(1.0, paperTwips[0] - sideTwips[0] - sideTwips[2]);
  g.printHeightTwips = std::max(1.0, paperTwips[1] - sideTwips[1] - sideTwips[3]);
  g.header = TwipsToPx(setup->m_dHeader, dpi);
  g.footer = TwipsToPx(setup->m_dFooter, dpi);
  g.centreH = setup->m_bCenterH != 0;
  g.centreV = setup->m_bCenterV != 0;
  g.grid = setup->m_bPrintGrid != 0;
  g.rowHeadings = setup->m_bPrintRowHeadings != 0;
  g.colHeadings = setup->m_bPrintColHeadings != 0;
  g.autoFirstPage = setup->m_bAutoFirstPage != 0;
  g.firstPageNumber = g.autoFirstPage ? 1 : setup->m_nFirstPage;
  g.header1 = setup->m_sHeader;
  g.footer1 = setup->m_sFooter;
  // What is printed: the print area, else the used area and the rows
  // below it whose own format draws borders or a fill.
  g.area = xlsPainter::pageArea(sheet, kLastRow + 1, kLastCol + 1, true);
  g.area.row2 = std::max(g.area.row2, LastFormattedRow(book, sheet));
  if (book != nullptr) {
    const std::vector<xlsRange> areas = parseReferenceList(BuiltInNameText(book, sheetIndex, "Print_Area"));
    if (!areas.empty()) g.area = areas.front();
    for (const xlsRange& r : parseReferenceList(BuiltInNameText(book, sheetIndex, "Print_Titles"))) {
      if (r.col1 == 0 && r.col2 == kLastCol && r.row2 < kLastRow) {
        g.titleRow1 = r.row1;
        g.titleRow2 = r.row2;
      } else if (r.row1 == 0 && r.row2 == kLastRow && r.col2 < kLastCol) {
        g.titleCol1 = r.col1;
        g.titleCol2 = r.col2;
      }
    }
  }
  // The zoom: the request's option, else the sheet's fit or scale.
  const double width100 = static_cast<double>(std::max<int64_t>(1, printedTwips(book, sheet, false, g.area.col1, g.area.col2)));
  const double height100 = static_cast<double>(std::max<int64_t>(1, printedTwips(book, sheet, true, g.area.row1, g.area.row2)));
  auto fit = [&](int64_t pagesW, int64_t pagesH, bool lowFloor) {
    double z = 10000;
    if (pagesW > 0) z = std::min(z, 10000.0 * pagesW * g.printWidthTwips / width100);
    if (pagesH > 0) z = std::min(z, 10000.0 * pagesH * g.printHeightTwips / height100);
    return clampFitZoom(static_cast<int64_t>(std::max(0.0, z)), lowFloor);
  };
  const uint32_t o = request.options;
  if (o & kPrintZoom90) {
    g.zoom = 9000;
  } else if (o & kPrintFitPage) {
    g.zoom = fit(1, 1, request.lowFitFloor);
  } else if (o & kPrintFitWidth) {
    g.zoom = fit(1, 0, request.lowFitFloor);
  } else if (o & kPrintFitHeight) {
    g.zoom = fit(0, 1, request.lowFitFloor);
  } else if (o & kPrintCustomScale) {
    g.zoom = std::clamp(request.customScale, 3000, 40000);
  } else if (setup->m_bFitToPage != 0) {
    g.zoom = fit(std::max(0, setup->m_nFitWidth), std::max(0, setup->m_nFitHeight), true);
  } else {
    // The scale in per cent (10 to 400); anything else prints at 100 %.
    const int32_t s = setup->m_nScale;
    g.zoom = s >= 10 && s <= 400 ? s * 100 : 10000;
  }
  *out = g;
  return true;
}

namespace {

// Cuts one axis into bands [first, last]: each as long as fits `room`
// (twips of the paper times 10000) at `zoom` with the sheet's `fixed`
// twips before it (a heading band, and the titles once the band starts
// past them), a band ends before a manual break, and an index larger than
// a page alone is a band by itself. False when there would be more than
// `limit` bands or `stop` answered yes.
bool CutAxis(const Axis& axis, int32_t first, int32_t last, int64_t room, int32_t zoom, int64_t fixed,
             int64_t titleSize, int32_t title2, const std::vector<int32_t>* breaks, int32_t limit,
             const std::function<bool()>& stop, std::vector<std::pair<int32_t, int32_t>>* bands) {
  int32_t start = first;
  int32_t steps = 0;
  while (start <= last) {
    if (static_cast<int32_t>(bands->size()) >= limit) return false;
    const int64_t before = fixed + (title2 >= 0 && start > title2 ? titleSize : 0);
    int64_t stored = 0;
    int32_t end = start;
    for (int32_t i = start; i <= last; ++i) {
      if ((++steps & 4095) == 0 && stop && stop()) return false;
      if (i > start && breaks != nullptr && std::binary_search(breaks->begin(), breaks->end(), i)) break;
      const int32_t size = std::max(0, axis.metrics->getStoredSize(i));
      stored += size;
      if (i > start && size > 0 && (before + axis.metrics->twipsOf(stored)) * zoom > room) break;
      end = i;
    }
    bands->emplace_back(start, end);
    start = end + 1;
  }
  if (bands->empty()) bands->emplace_back(first, first);
  return true;
}

using Bands = std::vector<std::pair<int32_t, int32_t>>;

// The band holding index `i`, -1 for none.
int32_t BandOf(const Bands& bands, int32_t i) {
  auto it = std::upper_bound(bands.begin(), bands.end(), i,
                             [](int32_t v, const std::pair<int32_t, int32_t>& b) { return v < b.first; });
  if (it == bands.begin()) return -1;
  --it;
  return i <= it->second ? static_cast<int32_t>(it - bands.begin()) : -1;
}

// Whether a blank cell puts something on its page: its format fills it, or
// frames it when it has no fill. The fill a cell takes from a column record
// that covers every column of the grid is the whole sheet's background and
// puts nothing there; a fill of the cell's own still does (a sheet without
// column records is one such record too).
bool BlankCellPrints(xlsBook* book, xlsSheet* sheet, const xlsCellRecord* cell, int32_t r,
                     int32_t c) {
  const xlsCellFormat* f = book != nullptr ? sheet->getFormatOf(cell, r, c, 0) : nullptr;
  if (f == nullptr) return false;
  const xlsCellFill* fill = book->getFillAt(f->fillIndex);
  if (fill != nullptr && fill->pattern > 0) {
    const xlsRowColInfo* column = sheet->getColumnInfo(c);
    const bool acrossTheGrid =
        column != nullptr && column->first == 0 && (column->last == 16383 || column->last == 32767);
    return !acrossTheGrid || book->getCellFormatAt(column->formatIndex) != f;
  }
  const xlsCellBorder* border = book->getBorderAt(f->borderIndex);
  return border != nullptr && border->hasBorder();
}

// Which pages of a sheet print (a cell that is not blank, a blank cell that
// is filled or framed, text running on from the left, a merged area or a
// drawing object that prints on them): per row band, the spans of column
// bands that do, into `spans` from `spanStart[band]`. Only shown rows and
// columns count: a value in a hidden row or column puts nothing on paper.
// The cells are read once, a row at a time, so the cost follows the cells
// and bands rather than the pages. False when `stop` answered yes.
bool MarkContent(xlsSheet* sheet, const Bands& rowBands, const Bands& colBands, const std::function<bool()>& stop,
                 Bands* spans, std::vector<uint32_t>* spanStart) {
  const int32_t nR = static_cast<int32_t>(rowBands.size()), nC = static_cast<int32_t>(colBands.size());
  const int32_t row1 = rowBands.front().first, row2 = rowBands.back().second;
  const int32_t col1 = colBands.front().first, col2 = colBands.back().second;
  // Merged areas and objects as rectangles of bands, by their first row band.
  struct Rect {
    int32_t r1, r2, c1, c2;
  };
  std::vector<Rect> rects;
  auto addRect = [&](int32_t a1, int32_t a2, int32_t b1, int32_t b2) {
    if (a2 < row1 || a1 > row2 || b2 < col1 || b1 > col2) return;
    const Rect r{BandOf(rowBands, std::max(a1, row1)), BandOf(rowBands, std::min(a2, row2)),
                 BandOf(colBands, std::max(b1, col1)), BandOf(colBands, std::min(b2, col2))};
    if (r.r1 >= 0 && r.r2 >= r.r1 && r.c1 >= 0 && r.c2 >= r.c1) rects.push_back(r);
  };
  // Whether each column of the bands is shown, looked up once.
  std::vector<uint8_t> shownCols(static_cast<size_t>(col2 - col1 + 1));
  for (int32_t c = col1; c <= col2; ++c)
    shownCols[static_cast<size_t>(c - col1)] = sheet->isColumnHidden(c) ? 0 : 1;
  auto anyShown = [&](int32_t first, int32_t last, bool rows) {
    for (int32_t i = first; i <= last; ++i) {
      if (rows ? !sheet->isRowHidden(i)
               : (i < col1 || i > col2 || shownCols[static_cast<size_t>(i - col1)] != 0))
        return true;
    }
    return false;
  };
  for (int32_t i = 0; i < sheet->getMergedRangeCount(); ++i) {
    const xlsRange* m = sheet->getMergedRangeAt(i);
    if (m == nullptr || (m->row1 == 0 && m->row2 >= 65535) || (m->col1 == 0 && m->col2 >= 255)) continue;
    if (!anyShown(std::max(m->row1, row1), std::min(m->row2, row2), true) ||
        !anyShown(std::max(m->col1, col1), std::min(m->col2, col2), false))
      continue;
    addRect(m->row1, m->row2, m->col1, m->col2);
  }
  if (const xlsSheetObjList* objects = sheet->peekObjects()) {
    for (int32_t i = 0; i < objects->count(); ++i) {
      const xlsSheetObj* o = objects->at(i);
      if (o == nullptr || o->visible == 0 || o->printsWithSheet == 0) continue;
      addRect(o->anchor.row1, o->anchor.row2, o->anchor.col1, o->anchor.col2);
    }
  }
  std::sort(rects.begin(), rects.end(), [](const Rect& x, const Rect& y) { return x.r1 < y.r1; });
  std::vector<Rect> active;
  size_t nextRect = 0;
  std::vector<uint8_t> marks(static_cast<size_t>(nC), 0);
  xlsTextReach reach(sheet);
  xlsBook* book = sheet->getBook();
  uint32_t steps = 0;
  auto stopped = [&] { return (++steps & 4095) == 0 && stop && stop(); };
  spans->clear();
  spanStart->assign(1, 0);
  for (int32_t ri = 0; ri < nR; ++ri) {
    if (stopped()) return false;
    bool any = false;
    while (nextRect < rects.size() && rects[nextRect].r1 <= ri) active.push_back(rects[nextRect++]);
    active.erase(std::remove_if(active.begin(), active.end(), [ri](const Rect& r) { return r.r2 < ri; }),
                 active.end());
    for (const Rect& r : active) {
      std::fill(marks.begin() + r.c1, marks.begin() + r.c2 + 1, 1);
      any = true;
    }
    const int32_t last = std::min(rowBands[static_cast<size_t>(ri)].second, sheet->getCount() - 1);
    for (int32_t r = rowBands[static_cast<size_t>(ri)].first; r <= last; ++r) {
      if (stopped()) return false;
      const xlsRow* row = sheet->getRow(r);
      if (row == nullptr || sheet->isRowHidden(r)) continue;
      const int32_t end = std::min(col2, row->getCount() - 1);
      int32_t band = 0;
      for (int32_t c = col1; c <= end; ++c) {
        if (stopped()) return false;
        const xlsCellRecord* cell = row->cellAt(c);
        if (cell == nullptr || shownCols[static_cast<size_t>(c - col1)] == 0 ||
            (cell->isEmpty() && !BlankCellPrints(book, sheet, cell, r, c)))
          continue;
        while (colBands[static_cast<size_t>(band)].second < c) ++band;
        marks[static_cast<size_t>(band)] = 1;
        any = true;
      }
      // The nearest text left of a page may run on onto it.
      for (int32_t j = 0; j < nC; ++j) {
        const int32_t start = colBands[static_cast<size_t>(j)].first;
        if (marks[static_cast<size_t>(j)] != 0 || start == 0) continue;
        if (stopped()) return false;
        if (reach.sourceOf(r, start) < start) {
          marks[static_cast<size_t>(j)] = 1;
          any = true;
        }
      }
    }
    if (any) {
      for (int32_t j = 0; j < nC; ++j) {
        if (marks[static_cast<size_t>(j)] == 0) continue;
        if (!spans->empty() && spans->size() > spanStart->back() && spans->back().second == j - 1)
          spans->back().second = j;
        else
          spans->emplace_back(j, j);
        marks[static_cast<size_t>(j)] = 0;
      }
    }
    spanStart->push_back(static_cast<uint32_t>(spans->size()));
  }
  return true;
}

}  // namespace

int32_t xlsPrintHelper::calcSheetPrintArea(xlsBook* book, int32_t page, const xlsPrintRequest& request,
                                           const xlsRange* bounds) {
  if (book == nullptr || page < 1 || page > book->getVisibleCount()) return -1;
  const int32_t sheetIndex = book->getVisibleAt(page - 1);
  xlsSheet* sheet = book->getSheet(sheetIndex);
  xlsPrintGeometry g;
  if (sheet == nullptr || !geometryFor(book, sheetIndex, request, &g)) return -1;
  if (bounds != nullptr) {
    // The selection's rows and columns bound the bands.
    g.area = *bounds;
    g.area.row2 = std::min(g.area.row2, kLastRow);
    g.area.col2 = std::min(g.area.col2, kLastCol);
  }
  const xlsPageSetup* setup = sheet->getPageSetup();
  const bool fitted = (request.options & (kPrintFitPage | kPrintFitWidth | kPrintFitHeight)) != 0 ||
                      ((request.options & (kPrintZoom90 | kPrintCustomScale)) == 0 && setup->m_bFitToPage != 0);
  const xlsSheetWindow window = PrintWindow(sheet, g.grid);
  const int32_t dpi = request.dpi > 0 ? request.dpi : 96;
  std::vector<int32_t> rowBreaks = setup->m_aRowBreaks, colBreaks = setup->m_aColBreaks;
  std::sort(rowBreaks.begin(), rowBreaks.end());
  std::sort(colBreaks.begin(), colBreaks.end());
  const int32_t limit = INT32_MAX;
  // A request's fit goes down to 20 % (10 % for the PDF export), the
  // sheet's own to 10 %.
  const bool requestFit = (request.options & (kPrintFitPage | kPrintFitWidth | kPrintFitHeight)) != 0;
  const int32_t floor = requestFit && !request.lowFitFloor ? 2000 : 1000;
  std::vector<std::pair<int32_t, int32_t>> rowBands, colBands;
  // The cut is made in twips, the paper's against the sheet's at the zoom,
  // so every resolution (the count, the print, the export) cuts alike. A
  // fitted zoom is lowered until the bands fit the pages asked for (whole
  // rows and columns may leave a page's room unfilled).
  Metrics m{m_painter.get(), {}, {}};
  m.bind(book, sheet, &window, dpi, g.zoom);
  // Printed headings take their bands off the page's room, at the zoom.
  const int64_t bandW = g.rowHeadings ? xlsPainter::printBandWidthTwips(sheet, g.area) : 0;
  const int64_t bandH = g.colHeadings ? xlsPainter::printBandHeightTwips(sheet) : 0;
  const int64_t titleH = g.titleRow1 >= 0 ? m.rows.twips(g.titleRow1, g.titleRow2) : 0;
  const int64_t titleW = g.titleCol1 >= 0 ? m.cols.twips(g.titleCol1, g.titleCol2) : 0;
  const int64_t roomW = ScaledRoom(g.printWidthTwips), roomH = ScaledRoom(g.printHeightTwips);
  for (int tries = 0;; ++tries) {
    rowBands.clear();
    colBands.clear();
    if (!CutAxis(m.rows, g.area.row1, g.area.row2, roomH, g.zoom, bandH, titleH,
                 g.titleRow1 >= 0 ? g.titleRow2 : -1, fitted ? nullptr : &rowBreaks, limit, request.stop,
                 &rowBands) ||
        !CutAxis(m.cols, g.area.col1, g.area.col2, roomW, g.zoom, bandW, titleW,
                 g.titleCol1 >= 0 ? g.titleCol2 : -1, fitted ? nullptr : &colBreaks, limit, request.stop,
                 &colBands)) {
      return -1;
    }
    if (!fitted || tries >= 20 || g.zoom <= floor) break;
    int32_t wantW = 0, wantH = 0;
    if (request.options & kPrintFitPage) {
      wantW = wantH = 1;
    } else if (request.options & kPrintFitWidth) {
      wantW = 1;
    } else if (request.options & kPrintFitHeight) {
      wantH = 1;
    } else {
      wantW = std::max(0, setup->m_nFitWidth);
      wantH = std::max(0, setup->m_nFitHeight);
    }
    const bool fits = (wantW == 0 || static_cast<int32_t>(colBands.size()) <= wantW) &&
                      (wantH == 0 || static_cast<int32_t>(rowBands.size()) <= wantH);
    if (fits) break;
    g.zoom -= 100;
  }
  Segment seg;
  seg.page = page;
  seg.zoom = g.zoom;
  seg.first = m_total;
  seg.acrossFirst = setup->m_bAcrossFirst != 0;
  seg.rowBands = std::move(rowBands);
  seg.colBands = std::move(colBands);
  if (!MarkContent(sheet, seg.rowBands, seg.colBands, request.stop, &seg.spans, &seg.spanStart)) return -1;
  // Offsets of the bands into the sheet, at the page's zoom.
  m.bind(book, sheet, &window, dpi, g.zoom);
  const xlsRowColInfoList* rowInfo = sheet->getRowInfoList();
  for (const Band& rb : seg.rowBands)
    seg.vOffsets.push_back(Saturate(m.rows.metrics->pixelsOf(rowInfo != nullptr ? rowInfo->positionOf(rb.first) : 0)));
  int64_t stored = m.cols.stored(0, seg.colBands.front().first - 1);
  for (const Band& cb : seg.colBands) {
    seg.hOffsets.push_back(Saturate(m.cols.metrics->pixelsOf(stored)));
    stored += m.cols.stored(cb.first, cb.second);
  }
  // The printed pages before each band of the order's outer axis.
  const size_t nR = seg.rowBands.size(), nC = seg.colBands.size();
  seg.before.assign((seg.acrossFirst ? nR : nC) + 1, 0);
  if (seg.acrossFirst) {
    for (size_t r = 0; r < nR; ++r) {
      int64_t n = 0;
      for (uint32_t i = seg.spanStart[r]; i < seg.spanStart[r + 1]; ++i)
        n += int64_t{seg.spans[i].second} - seg.spans[i].first + 1;
      seg.before[r + 1] = seg.before[r] + n;
    }
  } else {
    std::vector<int64_t> edges(nC + 1, 0);
    for (const Band& span : seg.spans) {
      ++edges[static_cast<size_t>(span.first)];
      --edges[static_cast<size_t>(span.second) + 1];
    }
    int64_t across = 0;
    for (size_t c = 0; c < nC; ++c) {
      across += edges[c];
      seg.before[c + 1] = seg.before[c] + across;
    }
  }
  // Pages with nothing on them (no cell value, filled or framed cell,
  // merged area or object) are not printed, never the run's first.
  const bool firstPrints = seg.spanStart[1] > seg.spanStart[0] && seg.spans[seg.spanStart[0]].first == 0;
  seg.forcedFirst = m_total == 0 && !firstPrints;
  const int64_t added = seg.before.back() + (seg.forcedFirst ? 1 : 0);
  if (added > int64_t{INT32_MAX} - m_total) return -1;
  if (added == 0) return 0;
  seg.count = static_cast<int32_t>(added);
  seg.geometry = static_cast<int32_t>(m_geometries.size());
  m_geometries.push_back(g);
  m_segments.push_back(std::move(seg));
  m_total += static_cast<int32_t>(added);
  m_cursor = Cursor();
  return static_cast<int32_t>(added);
}

int32_t xlsPrintHelper::buildPageList(xlsBook* book, const xlsPrintRequest& request) {
  clearPages();
  m_request = request;
  if (book == nullptr) return -1;
  const int32_t sheets = book->getVisibleCount();
  int32_t status = 0;
  if (request.options & kPrintActiveSheet) {
    status = calcSheetPrintArea(book, request.activePage, request, nullptr);
  } else if (request.options & kPrintSelection) {
    if (request.selection.row1 < 0 || request.selection.col1 < 0) return 0;
    status = calcSheetPrintArea(book, request.activePage, request, &request.selection);
  } else {
    for (int32_t page = 1; page <= sheets && status >= 0; ++page)
      status = calcSheetPrintArea(book, page, request, nullptr);
  }
  if (status < 0) {
    clearPages();
    return -1;
  }
  return count();
}

bool xlsPrintHelper::paintPage(xlsBook* book, int32_t index, KrPainter* painter, int32_t x, int32_t y) {
  const SpInfo* p = getPageInfo(index);
  const xlsPrintGeometry* g = geometryOf(index);
  xlsSheet* sheet = book != nullptr && g != nullptr ? book->getSheet(g->sheetIndex) : nullptr;
  if (p == nullptr || sheet == nullptr || painter == nullptr) return false;
  const int32_t dpi = m_request.dpi > 0 ? m_request.dpi : 96;
  painter->fillSolidRect(x, y, x + g->paperWidth, y + g->paperHeight, xlsPainter::kCellColour);
  const xlsSheetWindow window = PrintWindow(sheet, g->grid);
  Metrics m{m_painter.get(), {}, {}};
  m.bind(book, sheet, &window, dpi, p->nScale);
  // Printed: no comment marks, no filter buttons, no objects kept out of
  // prints, no heading band fills, grid lines in the palette's grey (slot 23).
  m.painter->setCommentMarks(false);
  m.painter->setPrintedPage(true);
  const xlsRange pageCells(p->currow, p->curcol, p->curmaxrow, p->curmaxcol);
  m.painter->setPageCells(&pageCells);
  // A cell's left and top borders lie on the pixel before it, a thick one
  // a pixel further (a point wide at most): the page's first column and
  // row keep theirs.
  m.painter->setBorderBleed(std::max(2, (dpi + 71) / 72));
  m.painter->setHeadingFills(false);
  if (const xlsPalette* palette = book->getPalette()) {
    const uint32_t rgb = palette->getColor(23);
    m.painter->setGridColour(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
  }
  const bool titleRows = g->titleRow1 >= 0 && p->currow > g->titleRow2;
  const bool titleCols = g->titleCol1 >= 0 && p->curcol > g->titleCol2;
  const int64_t titleH = titleRows ? m.rows.px(g->titleRow1, g->titleRow2) : 0;
  const int64_t titleW = titleCols ? m.cols.px(g->titleCol1, g->titleCol2) : 0;
  const int64_t bodyW = m.cols.px(p->curcol, p->curmaxcol);
  const int64_t bodyH = m.rows.px(p->currow, p->curmaxrow);
  const int64_t printW = std::max(1, g->paperWidth - g->left - g->right);
  const int64_t printH = std::max(1, g->paperHeight - g->top - g->bottom);
  // Printed headings: the row numbers left of the cells, the column
  // letters above them, as bands the cells start after.
  const int32_t res = std::max(1, static_cast<int32_t>((static_cast<int64_t>(dpi) * p->nScale + 5000) / 10000));
  const xlsRange pageArea(p->currow, p->curcol, p->curmaxrow, p->curmaxcol);
  const int64_t bandW =
      g->rowHeadings ? rclist::twipsToPx(xlsPainter::printBandWidthTwips(sheet, pageArea), res) : 0;
  const int64_t bandH = g->colHeadings ? rclist::twipsToPx(xlsPainter::printBandHeightTwips(sheet), res) : 0;
  int64_t x0 = x + g->left, y0 = y + g->top;
  if (g->centreH) x0 += std::max<int64_t>(0, (printW - bandW - titleW - bodyW) / 2);
  if (g->centreV) y0 += std::max<int64_t>(0, (printH - bandH - titleH - bodyH) / 2);
  const int64_t bandLeft = x0, bandTop = y0;
  x0 += bandW;
  y0 += bandH;
  const int32_t bx = Saturate(x0 + titleW), by = Saturate(y0 + titleH);
  // The cut fits the band in exact twips; the painter's whole-pixel
  // resolution may draw it a few pixels larger, into the margin. Only a
  // row or column larger than the page alone is cut at the margin.
  const int64_t edgeX = p->curmaxcol > p->curcol ? x + g->paperWidth : x + g->paperWidth - g->right;
  const int64_t edgeY = p->curmaxrow > p->currow ? y + g->paperHeight : y + g->paperHeight - g->bottom;
  const int32_t right = Saturate(std::min<int64_t>(bx + bodyW, edgeX) + 1);
  const int32_t bottom = Saturate(std::min<int64_t>(by + bodyH, edgeY) + 1);
  // Text from cells left of the page runs on into its empty cells, and a
  // merged area that starts left of the page goes on onto it: the area
  // starts at the first such cell, and the clip keeps the columns before
  // the page off it.
  xlsTextReach reach(sheet);
  // A right-to-left sheet's page is the left-to-right one in a mirror
  // between the margins: its first column at the right margin, the row
  // headings right of the cells.
  const bool mirrored = window.isRightToLeft();
  const int64_t mirror = int64_t{x} + g->left + x + g->paperWidth - g->right;
  auto paintPart = [&](int32_t r1, int32_t r2, int32_t c1, int32_t c2, int32_t px, int32_t py, int32_t clipRight,
                       int32_t clipBottom) {
    int32_t from = c1;
    for (int32_t r = r1; r <= r2 && r < sheet->getCount() && c1 > 0; ++r) from = std::min(from, reach.sourceOf(r, c1));
    for (int32_t i = 0; i < sheet->getMergedRangeCount() && c1 > 0; ++i) {
      const xlsRange* merged = sheet->getMergedRangeAt(i);
      if (merged != nullptr && merged->col1 < c1 && merged->col2 >= c1 && merged->row1 >= r1 && merged->row1 <= r2)
        from = std::min(from, merged->col1);
    }
    const int64_t back = m.cols.px(from, c1 - 1);
    if (mirrored) {
      // The columns before the page lie right of it.
      const KrRect clip(Saturate(mirror - clipRight), py, Saturate(mirror - px), clipBottom);
      m.painter->paint(painter, xlsRange(r1, from, r2, c2), Saturate(mirror - px - m.cols.px(c1, c2)), py, &clip);
      return;
    }
    const KrRect clip(px, py, clipRight, clipBottom);
    m.painter->paint(painter, xlsRange(r1, from, r2, c2), Saturate(px - back), py, &clip);
  };
  if (titleRows && titleCols)
    paintPart(g->titleRow1, g->titleRow2, g->titleCol1, g->titleCol2, Saturate(x0), Saturate(y0), bx, by);
  if (titleRows) paintPart(g->titleRow1, g->titleRow2, p->curcol, p->curmaxcol, bx, Saturate(y0), right, by);
  if (titleCols) paintPart(p->currow, p->curmaxrow, g->titleCol1, g->titleCol2, Saturate(x0), by, bx, bottom);
  paintPart(p->currow, p->curmaxrow, p->curcol, p->curmaxcol, bx, by, right, bottom);
  if (bandW > 0 || bandH > 0) {
    // The bands: the painter lays them before the cells it is given and
    // draws them over the cells' margins, clipped to the bands. Title rows
    // and columns have their numbers and letters in the bands as well, each
    // part laid where its cells stand.
    m.painter->setHeadings(bandW > 0, bandH > 0);
    auto paintBand = [&](int32_t r1, int32_t r2, int32_t c1, int32_t c2, int64_t cellLeft,
                         int64_t cellTop, int64_t left, int64_t top, int64_t clipRight,
                         int64_t clipBottom) {
      if (clipRight <= left || clipBottom <= top) return;
      KrRect band(Saturate(left), Saturate(top), Saturate(clipRight), Saturate(clipBottom));
      int64_t layoutLeft = cellLeft - bandW;
      if (mirrored) {
        band = KrRect(Saturate(mirror - clipRight), Saturate(top), Saturate(mirror - left),
                      Saturate(clipBottom));
        layoutLeft = mirror - cellLeft - m.cols.px(c1, c2);
      }
      m.painter->paint(painter, xlsRange(r1, c1, r2, c2), Saturate(layoutLeft),
                       Saturate(cellTop - bandH), &band);
    };
    if (bandW > 0) {
      if (titleRows)
        paintBand(g->titleRow1, g->titleRow2, p->curcol, p->curmaxcol, x0, y0, bandLeft, y0, x0,
                  by);
      paintBand(p->currow, p->curmaxrow, p->curcol, p->curmaxcol, x0, by, bandLeft, by, x0, bottom);
    }
    if (bandH > 0) {
      // The corner box goes with the first columns' letters.
      if (titleCols)
        paintBand(p->currow, p->curmaxrow, g->titleCol1, g->titleCol2, x0, y0, bandLeft, bandTop,
                  bx, y0);
      paintBand(p->currow, p->curmaxrow, p->curcol, p->curmaxcol, bx, y0, titleCols ? bx : bandLeft,
                bandTop, right, y0);
    }
    m.painter->setHeadings(false, false);
  }

  // The header and the footer in their margins.
  if (g->header1.length() > 0 || g->footer1.length() > 0) {
    // The page's number in the run: a sheet whose first page number is
    // automatic goes on from the run's page before it, another starts at
    // its own; the count is the number of the run's last page.
    int64_t running = 0, number = 0;
    int32_t sheetBefore = -1;
    for (const Segment& s : m_segments) {
      const xlsPrintGeometry& sg = m_geometries[static_cast<size_t>(s.geometry)];
      if (s.page != sheetBefore && !sg.autoFirstPage) running = int64_t{sg.firstPageNumber} - 1;
      sheetBefore = s.page;
      if (index >= s.first && index < s.first + s.count) number = running + (index - s.first) + 1;
      running += s.count;
    }
    xlsHeaderFooter::Fields fields;
    fields.sheetName = sheet->getName();
    fields.fileName = m_request.fileName;
    fields.date = m_request.dateText;
    fields.time = m_request.timeText;
    fields.page = static_cast<int32_t>(std::clamp<int64_t>(number, INT32_MIN, INT32_MAX));
    fields.pages = static_cast<int32_t>(std::clamp<int64_t>(running, INT32_MIN, INT32_MAX));
    xlsHeaderFooter::Place place;
    place.x = x, place.y = y, place.width = g->paperWidth, place.height = g->paperHeight;
    place.left = g->left, place.right = g->right, place.header = g->header, place.footer = g->footer;
    const KrRect saved = painter->getClipRect();
    painter->setClipRect(nullptr);
    xlsHeaderFooter::paint(painter, book, g->header1, g->footer1, fields, place, dpi);
    painter->setClipRect(saved.isNull() ? nullptr : &saved);
  }
  return true;
}

namespace {

constexpr int32_t kMaxBitmapSide = 16384;

// The helper's picture, made on first use (null when it cannot be).
KrDib* OwnBitmap(std::unique_ptr<KrDib>* bitmap) {
  if (*bitmap == nullptr) {
    try {
      bitmap->reset(new KrDib());
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  return bitmap->get();
}

}  // namespace

uint8_t* xlsPrintHelper::headerBitmap(xlsBook* book, int32_t sheetIndex, int32_t dpi, int32_t zoom, int32_t x,
                                      int32_t y, int32_t* width, int32_t* height, bool rowStrip) {
  xlsSheet* sheet = book != nullptr ? book->getSheet(sheetIndex) : nullptr;
  if (sheet == nullptr || width == nullptr || height == nullptr) return nullptr;
  xlsSheetWindow window = PrintWindow(sheet, true);
  const xlsSheetWindow* own = sheet->peekWindow();
  const int32_t frozenRows = own != nullptr ? std::max(0, own->getFrozenRows()) : 0;
  const int32_t frozenCols = own != nullptr ? std::max(0, own->getFrozenCols()) : 0;
  Metrics m{m_painter.get(), {}, {}};
  m.bind(book, sheet, &window, dpi, zoom);
  const int32_t res = std::max(1, static_cast<int32_t>((static_cast<int64_t>(dpi) * zoom + 5000) / 10000));
  int32_t w = *width, h = *height;
  xlsRange area;
  // The lines the strip shows are found as the screen finds them: by the
  // walk of the sheet's size runs from the first scrolling line.
  xlsPainter::ScreenPlace place;
  int32_t px = 0, py = 0;
  if (rowStrip) {
    int32_t first = 0, last = 0;
    m.painter->walkLines(true, frozenRows, std::max(0, y), int64_t{std::max(0, y)} + std::max(h, 1), &first, &last);
    area = xlsRange(first, 0, last, std::max(0, frozenCols - 1));
    const int64_t band = rclist::twipsToPx(xlsPainter::headingBandWidthTwips(sheet, area), res);
    w = static_cast<int32_t>(std::min<int64_t>(band + (frozenCols > 0 ? m.cols.px(0, frozenCols - 1) : 0) + 1,
                                               kMaxBitmapSide));
    place.anchorRow = frozenRows;
    py = -std::max(0, y);
    m.painter->setHeadings(true, false);
  } else {
    int32_t first = 0, last = 0;
    m.painter->walkLines(false, frozenCols, std::max(0, x), int64_t{std::max(0, x)} + std::max(w, 1), &first, &last);
    area = xlsRange(0, first, std::max(0, frozenRows - 1), last);
    const int64_t band = rclist::twipsToPx(xlsPainter::headingBandHeightTwips(sheet), res);
    h = static_cast<int32_t>(std::min<int64_t>(band + (frozenRows > 0 ? m.rows.px(0, frozenRows - 1) : 0) + 1,
                                               kMaxBitmapSide));
    place.anchorCol = frozenCols;
    // Mirrored as the contents are: the first scrolling column at the
    // strip's right edge.
    if (window.isRightToLeft()) place.width = w;
    px = -std::max(0, x);
    m.painter->setHeadings(false, true);
  }
  if (w < 1 || h < 1 || w > kMaxBitmapSide || h > kMaxBitmapSide) return nullptr;
  *width = w;
  *height = h;
  KrDib* bitmap = OwnBitmap(&m_bitmap);
  int32_t bw = 0, bh = 0;
  if (bitmap != nullptr) bitmap->size(&bw, &bh);
  if (bitmap == nullptr || ((bw != w || bh != h) && !bitmap->create(w, h, 16))) return nullptr;
  KrPainter painter;
  if (!painter.begin(m_bitmap.get())) return nullptr;
  painter.fillSolidRect(0, 0, w, h, xlsPainter::kCellColour);
  const KrRect clip(0, 0, w, h);
  // With the band on, the painter puts the cells after it: the row strip's
  // band starts at 0 and the column strip's at 0 across from the scroll.
  m.painter->paint(&painter, area, px, py, &clip, &place);
  m.painter->setHeadings(false, false);
  return m_bitmap->bits();
}

uint8_t* xlsPrintHelper::contentsBitmap(xlsBook* book, int32_t sheetIndex, int32_t dpi, int32_t zoom, KrDib* image,
                                        int32_t x, int32_t y, int32_t width, int32_t height) {
  xlsSheet* sheet = book != nullptr ? book->getSheet(sheetIndex) : nullptr;
  if (sheet == nullptr || width < 1 || height < 1 || width > kMaxBitmapSide || height > kMaxBitmapSide) return nullptr;
  KrDib* target = image;
  if (target == nullptr) target = OwnBitmap(&m_bitmap);
  int32_t bw = 0, bh = 0;
  if (target != nullptr) target->size(&bw, &bh);
  if (target == nullptr || ((bw != width || bh != height) && !target->create(width, height, 16))) return nullptr;
  xlsSheetWindow window = PrintWindow(sheet, true);
  const xlsSheetWindow* own = sheet->peekWindow();
  window.setShowGrid(own == nullptr || own->isShowGrid());
  const int32_t frozenRows = own != nullptr ? std::max(0, own->getFrozenRows()) : 0;
  const int32_t frozenCols = own != nullptr ? std::max(0, own->getFrozenCols()) : 0;
  Metrics m{m_painter.get(), {}, {}};
  m.bind(book, sheet, &window, dpi, zoom);
  // The scrolling cells as the screen shows them at this scroll: each line
  // where the walk of the sheet's size runs from the first scrolling one
  // puts it, those whose texts run onto the picture laid too.
  const int32_t sx = std::max(0, x), sy = std::max(0, y);
  int32_t row0 = 0, row1 = 0, col0 = 0, col1 = 0;
  m.painter->walkLines(true, frozenRows, sy, int64_t{sy} + height, &row0, &row1);
  m.painter->walkLines(false, frozenCols, sx, int64_t{sx} + width, &col0, &col1);
  xlsTextReach reach(sheet);
  reach.widen(row0, row1, frozenCols, &col0, &col1);
  xlsPainter::ScreenPlace place;
  place.anchorRow = frozenRows;
  place.anchorCol = frozenCols;
  if (window.isRightToLeft()) place.width = width;
  KrPainter painter;
  if (!painter.begin(target)) return nullptr;
  painter.fillSolidRect(0, 0, width, height, xlsPainter::kCellColour);
  const KrRect clip(0, 0, width, height);
  m.painter->paint(&painter, xlsRange(row0, col0, row1, col1), -sx, -sy, &clip, &place);
  return target->bits();
}
