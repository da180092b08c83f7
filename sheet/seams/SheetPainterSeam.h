// The sheet view and sheet painter operations the page extents, the view
// lifecycle and the resolution change call. The viewer's sheet code defines
// them; the weak bodies beside this header answer "no sheet view" for a
// program linked without it. The loaded flag comes from the sheet frame.
#pragma once

#include <cstdint>

class KrPainter;
class xlsChartFrame;
struct KrDocView;
struct KrRect;

// The sheet view's scroll origin (vertical, horizontal); 0 without a sheet view.
int32_t SheetGetOrigin(KrDocView* view, int32_t* vertical, int32_t* horizontal);
// The two scroll-availability values (vertical, horizontal); 0 without a sheet view.
int32_t SheetGetScrollAvailability(int32_t* vertical, int32_t* horizontal);
// The sheet painter's page move; its own result (0: not moved).
int32_t SheetGotoPage(KrDocView* view, int32_t page);
// The two resolution notices: before the engine resolution changes, and the
// sheet painter's own resolution.
void SheetPainterNotifyResolution(int32_t value);
void SheetPainterSetResolution(int32_t resolution, int32_t value);
// The current sheet's loaded flag: 1 once the frame read the sheet of the
// page opened last (0 without a frame).
int32_t GetSheetConfigFlagA();
// The workbook's second loaded flag: 1 once every visible sheet is read (0
// without a frame). A sheet load counts as ready when both are set.
int32_t GetSheetConfigFlagB();
// Hands a stop request (1) to the open workbook's load: its load steps read
// no further sheet until a request of 0 lets them go on. Nothing without a
// workbook.
void SheetStop(int32_t request);

// Paints the chart of a chart frame into its rectangle (device pixels, the
// device's resolution in dots per inch with the zoom applied): bit 0 set
// when the chart was laid out and drawn (clear when only its box could be,
// or when the chart renderer is not there and the frame paints nothing),
// bit 1 set when the chart's box is filled and covers the whole rectangle.
int32_t SheetPaintChartFrame(KrPainter* painter, xlsChartFrame* frame, const KrRect& deviceRect,
                             int32_t resX, int32_t resY);

// A copied chart frame's series follow the sheet `to` where they named the
// sheet `from` (the chart is made from its part or records first, when it
// was not yet); their values are read again from the cells on the next
// paint. 0 when the frame has no chart or the chart code is not there.
class xlsSheet;
int32_t SheetRepointChartFrame(xlsChartFrame* frame, const xlsSheet* from, const xlsSheet* to);

// Charts of sheet drawings. The chart code installs these at start-up; the
// sheet painter asks for a chart frame made from a chart part of the open
// package, paints it into a device rectangle and releases it. Without them
// no chart frame is made.
class KrPainter;
class OoxmlPackage;
class xlsBook;
class xlsPalette;
struct KrRect;
struct SheetChartHooks {
  // A new chart frame (owned by the caller, freed through `release`), or
  // null. Series without cached data read their ranges from `book` (may be null).
  void* (*create)(OoxmlPackage* package, const char* partName, xlsBook* book, xlsPalette* palette);
  // Lays the chart out in `rect` and paints it; false when only its box was drawn.
  bool (*paint)(void* frame, KrPainter* painter, const KrRect* rect, int32_t dpi, int32_t zoom);
  void (*release)(void* frame);
  // A deep copy of a chart frame's chart (owned by the caller), or null;
  // it takes its palette when it is next used.
  void* (*copy)(const void* frame);
};
// `hooks` must outlive their use (a static table); null removes them.
void SheetSetChartHooks(const SheetChartHooks* hooks);
void* SheetCreateChartDrawing(OoxmlPackage* package, const char* partName, xlsBook* book, xlsPalette* palette);
bool SheetPaintChartDrawing(void* frame, KrPainter* painter, const KrRect* rect, int32_t dpi, int32_t zoom);
void SheetReleaseChartDrawing(void* frame);
// Null without the hooks.
void* SheetCopyChartDrawing(const void* frame);
