/*
 * Connects the viewer to the sheet code in three ways. The view and painter operations have weak
 * do-nothing bodies, the loaded flags and the stop request go to the current sheet frame, and
 * chart drawings go through a table of function pointers set at start-up. Each route has a neutral
 * answer when its other end is absent.
 */
#include "sheet/seams/SheetPainterSeam.h"

#include "sheet/frame/xlsFrame.h"

// A normal definition of the same function elsewhere in the program replaces a weak one at link
// time, without a duplicate-symbol error.
#define KR_SHEET_PAINTER_WEAK __attribute__((weak))

KR_SHEET_PAINTER_WEAK int32_t SheetGetOrigin(KrDocView*, int32_t* vertical, int32_t* horizontal) {
  if (vertical) *vertical = 0;
  if (horizontal) *horizontal = 0;
  return 0;
}

KR_SHEET_PAINTER_WEAK int32_t SheetGetScrollAvailability(int32_t* vertical, int32_t* horizontal) {
  if (vertical) *vertical = 0;
  if (horizontal) *horizontal = 0;
  return 0;
}

KR_SHEET_PAINTER_WEAK int32_t SheetGotoPage(KrDocView*, int32_t) { return 0; }

// The notice before the engine's resolution changes: one of the sheet
// painter's two resolution notices, named and never described, so it does
// nothing; the sheet takes the new resolution from the second one.
KR_SHEET_PAINTER_WEAK void SheetPainterNotifyResolution(int32_t) {}

KR_SHEET_PAINTER_WEAK void SheetPainterSetResolution(int32_t, int32_t) {}

KR_SHEET_PAINTER_WEAK int32_t SheetPaintChartFrame(KrPainter*, xlsChartFrame*, const KrRect&, int32_t,
                                                   int32_t) {
  return 0;
}

KR_SHEET_PAINTER_WEAK int32_t SheetRepointChartFrame(xlsChartFrame*, const xlsSheet*, const xlsSheet*) {
  return 0;
}

int32_t GetSheetConfigFlagA() {
  const xlsFrame* frame = GetSheetFrame();
  return frame != nullptr && frame->isCurrentPageRead() ? 1 : 0;
}

int32_t GetSheetConfigFlagB() {
  const xlsFrame* frame = GetSheetFrame();
  return frame != nullptr && frame->isAllVisibleSheetsRead() ? 1 : 0;
}

// Any non-zero request stops the load, and 0 lets it go on.
void SheetStop(int32_t request) {
  if (xlsFrame* frame = GetSheetFrame()) frame->setLoadStopped(request != 0);
}

namespace {
// Borrowed and shared by the whole process. The forwarders below test the table and the entry they
// need, so a table may leave entries null.
const SheetChartHooks* g_chartHooks = nullptr;
}  // namespace

void SheetSetChartHooks(const SheetChartHooks* hooks) { g_chartHooks = hooks; }

void* SheetCreateChartDrawing(OoxmlPackage* package, const char* partName, xlsBook* book, xlsPalette* palette) {
  if (g_chartHooks == nullptr || g_chartHooks->create == nullptr) return nullptr;
  return g_chartHooks->create(package, partName, book, palette);
}

bool SheetPaintChartDrawing(void* frame, KrPainter* painter, const KrRect* rect, int32_t dpi, int32_t zoom) {
  if (frame == nullptr || g_chartHooks == nullptr || g_chartHooks->paint == nullptr) return false;
  return g_chartHooks->paint(frame, painter, rect, dpi, zoom);
}

void* SheetCopyChartDrawing(const void* frame) {
  if (frame == nullptr || g_chartHooks == nullptr || g_chartHooks->copy == nullptr) return nullptr;
  return g_chartHooks->copy(frame);
}

// Without a table or its release entry the drawing is not freed, so drawings have to be released
// before the hooks are removed.
void SheetReleaseChartDrawing(void* frame) {
  if (frame != nullptr && g_chartHooks != nullptr && g_chartHooks->release != nullptr) g_chartHooks->release(frame);
}
