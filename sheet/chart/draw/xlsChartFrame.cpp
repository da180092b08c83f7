/*
 * Builds a chart from a package part or from XML bytes and paints it into a device rectangle.
 * Reading fills model_, drawable_ lays out and draws that same model, and the frame stays the
 * model's host until it is destroyed. installSheetHooks hands out three plain functions that carry
 * a frame as an untyped pointer through creating, painting and releasing.
 */
#include "sheet/chart/draw/xlsChartFrame.h"

#include "common/KrRect.h"
#include "sheet/SheetPainterSeam.h"
#include "sheet/chart/draw/ChartGraphics.h"

xlsChartFrame::xlsChartFrame(xlsPalette* palette) : palette_(palette), drawable_(&model_) { model_.setHost(this); }

// The model holds a raw pointer to this frame as its host, so it is cleared before the members go.
xlsChartFrame::~xlsChartFrame() { model_.setHost(nullptr); }

xlsPalette* xlsChartFrame::getPalette() { return palette_; }

std::unique_ptr<xlsChartFrame> xlsChartFrame::createFromChartPart(OoxmlPackage* package, const char* partName,
                                                                  xlsPalette* palette) {
  auto frame = std::make_unique<xlsChartFrame>(palette);
  const bool ok = frame->model_.readPart(package, partName);
  // A part that failed before its chart started holds nothing to show.
  if (!ok && frame->model_.getPlot()->getSeriesCount() == 0) return nullptr;
  return frame;
}

std::unique_ptr<xlsChartFrame> xlsChartFrame::createFromXml(const char* bytes, size_t size, xlsPalette* palette) {
  auto frame = std::make_unique<xlsChartFrame>(palette);
  const bool ok = frame->model_.readXml(bytes, size);
  // A failed read still gives a frame when at least one series was read before the failure.
  if (!ok && frame->model_.getPlot()->getSeriesCount() == 0) return nullptr;
  return frame;
}

bool xlsChartFrame::paint(KrPainter* painter, const KrRect& rect, int32_t dpi, int32_t zoom) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return false;
  ChartGraphics g(painter, model_.getPalette(), dpi, zoom);
  const xlsRect box(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  const bool laidOut = drawable_.layout(&g, box);
  // Painted even when the layout answers false, so the caller learns of that only through the
  // result.
  drawable_.paint(&g);
  return laidOut;
}

namespace {

void* createHook(OoxmlPackage* package, const char* partName, xlsPalette* palette) {
  // Ownership leaves the smart pointer here; the frame lives until releaseHook deletes it.
  return xlsChartFrame::createFromChartPart(package, partName, palette).release();
}

bool paintHook(void* frame, KrPainter* painter, const KrRect* rect, int32_t dpi, int32_t zoom) {
  if (frame == nullptr || rect == nullptr) return false;
  return static_cast<xlsChartFrame*>(frame)->paint(painter, *rect, dpi, zoom);
}

void releaseHook(void* frame) { delete static_cast<xlsChartFrame*>(frame); }

const SheetChartHooks kHooks = {&createHook, &paintHook, &releaseHook};

}  // namespace

void xlsChartFrame::installSheetHooks() { SheetSetChartHooks(&kHooks); }
