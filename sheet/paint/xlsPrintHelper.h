// xlsPrintHelper: cuts the sheets of a workbook into print pages and paints
// them. A print page is a rectangle of cells of one sheet at one zoom, cut
// the way the sheet's page setup asks (paper and orientation, margins,
// scale or fit to W x H pages, print area, repeated title rows and columns,
// manual breaks, page order) unless the request overrides it. Every later
// output (page images, PDF pages, the page count) works from the list of
// sheets' bands the helper keeps: a page's record is made when it is asked
// for, so a run of millions of pages takes memory for its rows' and
// columns' bands and the spans of pages that print, not a record a page.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/text/KrString.h"
#include "sheet/ranges/xlsRange.h"

class KrPainter;
class xlsBook;
class xlsPainter;
class xlsSheet;

// One print page: the sheet (page of the viewer, 1-based), where its window
// lies in the sheet (pixels at the page's zoom, saturated), its cells and
// the zoom it was cut at (10000 = 100 %).
struct SpInfo {
  int32_t page = 0;
  int32_t hOffset = 0;
  int32_t vOffset = 0;
  int32_t colSubOffset = 0;
  int32_t rowSubOffset = 0;
  int32_t currow = 0;
  int32_t curcol = 0;
  int32_t curmaxrow = 0;
  int32_t curmaxcol = 0;
  int32_t nScale = 10000;
  uint8_t hasContent = 0;
};

// The print option bits of a request.
enum : uint32_t {
  kPrintActiveSheet = 0x01,
  kPrintAllSheets = 0x02,
  kPrintSelection = 0x04,
  kPrintZoom90 = 0x10,
  kPrintFitPage = 0x20,
  kPrintFitWidth = 0x40,
  kPrintFitHeight = 0x80,
  kPrintCustomScale = 0x100,
};

// What the host asks of a run; what it leaves unset comes from each
// sheet's page setup.
struct xlsPrintRequest {
  int32_t dpi = 96;
  // The paper in pixels at `dpi`; 0: the sheet's paper in its orientation.
  int32_t paperWidth = 0;
  int32_t paperHeight = 0;
  // Margins in pixels (left, top, right, bottom); -1: the sheet's.
  int32_t margins[4] = {-1, -1, -1, -1};
  uint32_t options = 0;
  int32_t customScale = 10000;
  // The PDF export's run: fitted zooms may go down to 10 % (else 20 %).
  bool lowFitFloor = false;
  // The visible sheet printed with kPrintActiveSheet and kPrintSelection
  // (1-based), and the selection those print.
  int32_t activePage = 1;
  xlsRange selection = xlsRange(-1, -1, -1, -1);
  // The file name &F prints and the date and time &D and &T print.
  KrString fileName;
  KrString dateText;
  KrString timeText;
  // Asked while cutting: true ends the run (a cancel or a spent time budget).
  std::function<bool()> stop;
};

// A sheet's print geometry at a page's zoom (pixels at the request's dpi).
struct xlsPrintGeometry {
  int32_t sheetIndex = -1;
  int32_t paperWidth = 0, paperHeight = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t header = 0, footer = 0;
  // The room within the margins in twips of the paper: pages are cut
  // against it, so they are the same at every resolution.
  double printWidthTwips = 1, printHeightTwips = 1;
  int32_t zoom = 10000;
  bool centreH = false, centreV = false;
  bool grid = false, rowHeadings = false, colHeadings = false;
  xlsRange area;                              // what is printed
  int32_t titleRow1 = -1, titleRow2 = -1;     // repeated rows (-1: none)
  int32_t titleCol1 = -1, titleCol2 = -1;     // repeated columns
  // The number of the sheet's first page; with autoFirstPage its pages go
  // on from the run's page before them.
  int32_t firstPageNumber = 1;
  bool autoFirstPage = true;
  KrString header1, footer1;                  // the header and footer codes
};

class xlsPrintHelper {
 public:
  xlsPrintHelper();
  ~xlsPrintHelper();
  xlsPrintHelper(const xlsPrintHelper&) = delete;
  xlsPrintHelper& operator=(const xlsPrintHelper&) = delete;

  // Empties the list and cuts the pages the request's options ask for
  // (the active sheet, every visible sheet, or the selection): the page
  // count, or -1 (the list left empty) when the count would not fit in 31
  // bits, the request's stop answered yes, or there is no workbook.
  int32_t buildPageList(xlsBook* book, const xlsPrintRequest& request);
  // Cuts one sheet's pages and appends them: the count of pages added, or
  // -1 (nothing added) for the reasons above.
  int32_t calcSheetPrintArea(xlsBook* book, int32_t page, const xlsPrintRequest& request,
                             const xlsRange* bounds);

  int32_t count() const { return m_total; }
  // The record at `index` (0-based), null outside the list. It is made on
  // demand and stays valid through the next kRecent - 1 calls.
  const SpInfo* getPageInfo(int32_t index) const;
  const xlsPrintGeometry* geometryOf(int32_t index) const;
  void clearPages();
  // The page's paper in pixels at the run's dpi.
  bool pageSize(int32_t index, int32_t* width, int32_t* height) const;
  // Paints page `index` (0-based) with the paper's top-left corner at
  // (x, y), white included: false for an index outside the list.
  bool paintPage(xlsBook* book, int32_t index, KrPainter* painter, int32_t x, int32_t y);

  // The pixel width of columns `first`..`last` of a sheet at a dpi and
  // zoom, summed in 64 bits (hidden ones count 0).
  static int64_t printedWidth(xlsBook* book, xlsSheet* sheet, int32_t first, int32_t last, int32_t dpi,
                              int32_t zoom);
  // The same sizes in twips at 100 %, as pages are cut.
  static int64_t printedTwips(xlsBook* book, xlsSheet* sheet, bool rows, int32_t first, int32_t last);
  // The sheet's geometry for a request, the zoom from its scale or its fit.
  static bool geometryFor(xlsBook* book, int32_t sheetIndex, const xlsPrintRequest& request,
                          xlsPrintGeometry* out);
  // A fit zoom cut to a multiple of 100 and kept within [floor, 10000].
  static int32_t clampFitZoom(int64_t zoom, bool lowFloor);
  // The host's scrolling pictures of a sheet at a screen's dpi and zoom,
  // with (x, y) the pixel scroll of the scrolling cells (from the first row
  // and column after the frozen ones). The heading strip: with `rowStrip`
  // the row numbers and the frozen columns beside the cells (its width, the
  // band's and the frozen columns' plus 1, replaces *width), else the
  // column letters and the frozen rows above them (its height replaces
  // *height). The contents: the scrolling cells only, into `image` (null:
  // the helper's own picture). Both answer the picture's RGB565 pixels
  // (kept until the next picture or the helper's end), null for a size
  // below 1 or above 16,384, a missing sheet or a picture that cannot be
  // made.
  uint8_t* headerBitmap(xlsBook* book, int32_t sheetIndex, int32_t dpi, int32_t zoom, int32_t x, int32_t y,
                        int32_t* width, int32_t* height, bool rowStrip);
  uint8_t* contentsBitmap(xlsBook* book, int32_t sheetIndex, int32_t dpi, int32_t zoom, class KrDib* image, int32_t x,
                          int32_t y, int32_t width, int32_t height);
  // The ranges a built-in name's reference gives on a sheet ("Sheet1!$A$1:$C$9,
  // Sheet1!$1:$2"): whole rows and columns span the grid.
  static std::vector<xlsRange> parseReferenceList(const std::string& text);

 private:
  using Band = std::pair<int32_t, int32_t>;
  // One sheet's pages: its bands across and down, the pages that print
  // (spans of column bands per row band) and where its pages start in the
  // run.
  struct Segment {
    int32_t page = 0;
    int32_t geometry = 0;
    int32_t zoom = 10000;
    int32_t first = 0;
    int32_t count = 0;
    bool acrossFirst = false;
    // The sheet's first page is listed though nothing prints on it (a
    // run's first page always is).
    bool forcedFirst = false;
    std::vector<Band> rowBands, colBands;
    std::vector<int32_t> vOffsets, hOffsets;
    // Row band r prints at the column bands of spans[spanStart[r] ..
    // spanStart[r + 1]) (each [first, last], ascending).
    std::vector<Band> spans;
    std::vector<uint32_t> spanStart;
    // Pages that print before each band of the order's outer axis (rows
    // across first, else columns), one more entry for the total.
    std::vector<int64_t> before;
  };
  // Where the last page asked for of a column-ordered sheet lies, so that
  // pages asked for in order take no search from the sheet's top.
  struct Cursor {
    const Segment* segment = nullptr;
    int32_t colBand = -1, rowBand = -1;
    int64_t rank = -1;
  };
  static constexpr int32_t kRecent = 8;
  bool locate(int32_t index, SpInfo* out) const;
  std::vector<Segment> m_segments;
  std::vector<xlsPrintGeometry> m_geometries;
  int32_t m_total = 0;
  mutable SpInfo m_recent[kRecent];
  mutable int32_t m_recentNext = 0;
  mutable Cursor m_cursor;
  xlsPrintRequest m_request;
  std::unique_ptr<xlsPainter> m_painter;
  std::unique_ptr<class KrDib> m_bitmap;
};
