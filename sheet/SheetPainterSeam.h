// The sheet view and sheet painter operations the page extents, the view
// lifecycle and the resolution change call. The sheet view is not part of
// this build: its stand-ins answer "no sheet view"; the loaded flag comes
// from the sheet frame.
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

// Paints the chart of a chart frame into its rectangle (device pixels, the
// device's resolution in dots per inch with the zoom applied): 1 when the
// chart was drawn, 0 when the chart renderer is not there (the frame then
// paints nothing).
int32_t SheetPaintChartFrame(KrPainter* painter, xlsChartFrame* frame, const KrRect& deviceRect,
                             int32_t resX, int32_t resY);
