/*
 * Turns host chart types into chart kinds, and puts chart frames on a sheet, re-types them, gives
 * them new cells or takes them off. Input is checked before a frame is changed; 1 means done, 0
 * refused, and insertion and a change of data range answer -5 on a protected sheet. A change of
 * type or data drops the frame's drawing before the refresh, so that the chart is made again from
 * its cells.
 */
#include "sheet/objects/xlsChartCommands.h"

#include <cstdint>
#include <string>

#include "sheet/seams/SheetPainterSeam.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/book/xlsSheetObj.h"

namespace {
// Host type -> chart kind.
constexpr int16_t kKinds[] = {0, 4, 6, 1, 8, 2, 7, 10, 12, 9, 5};

bool chartableRange(const xlsRange& range) {
  if (range.row1 < 0 || range.col1 < 0 || range.row2 < range.row1 || range.col2 < range.col1) return false;
  // The whole grid is no data block.
  return !(range.row1 == 0 && range.col1 == 0 && range.row2 >= xlsLastRow() && range.col2 >= xlsLastColumn());
}
}  // namespace

int16_t SheetChartKindOfHostType(int32_t hostType) {
  return hostType >= 0 && hostType < static_cast<int32_t>(sizeof kKinds / sizeof kKinds[0]) ? kKinds[hostType] : -1;
}

int32_t SheetHostTypeOfChartKind(int16_t kind) {
  // Step area charts are reported as type 11 (no kind is applied for it).
  if (kind == 3) return 11;
  // The table is searched for the kind and the index is the answer: kind 10 gives type 7.
  for (int32_t t = 0; t < static_cast<int32_t>(sizeof kKinds / sizeof kKinds[0]); ++t)
    if (kKinds[t] == kind) return t;
  return -1;
}

int32_t SheetInsertChart(xlsSheet* sheet, const xlsRange& range, int32_t hostType, uint16_t seriesIn,
                         const xlsAnchor& anchor, xlsChartFrame** out) {
  if (out != nullptr) *out = nullptr;
  if (sheet == nullptr) return 0;
  if (sheet->isProtected()) return -5;
  if (!chartableRange(range)) return 0;
  // Type 11 is let through although it has no kind; its frame gets sourceKind -1.
  if (hostType != 11 && SheetChartKindOfHostType(hostType) < 0) return 0;
  auto* frame = new xlsChartFrame(sheet);
  frame->anchor = anchor;
  frame->sourceRange = range;
  frame->hasSourceRange = 1;
  frame->sourceKind = SheetChartKindOfHostType(hostType);
  // Only 1 means series in columns; every other value gives rows.
  frame->byRows = seriesIn == 1 ? 0 : 1;
  frame->dirty = 1;
  // The host finds the chart again by its identifier (its selection).
  frame->setId(sheet->getObjects()->nextFreeId());
  if (!sheet->getObjects()->add(frame)) return 0;
  if (out != nullptr) *out = frame;
  return 1;
}

int32_t SheetSetChartType(xlsChartFrame* frame, int32_t hostType) {
  if (frame == nullptr) return 0;
  const int16_t kind = SheetChartKindOfHostType(hostType);
  // Type 11 counts as done but leaves the frame as it was.
  if (kind < 0) return hostType == 11 ? 1 : 0;
  frame->sourceKind = kind;
  // The chart is made again from its cells with the new kind.
  frame->releaseDrawing();
  frame->refresh();
  return 1;
}

int32_t SheetSetChartDataRange(xlsChartFrame* frame, const xlsRange& range, uint16_t seriesIn) {
  // The range is checked before the protection, so a bad range gives 0 on a protected sheet too.
  if (frame == nullptr || !chartableRange(range)) return 0;
  if (frame->getSheet() != nullptr && frame->getSheet()->isProtected()) return -5;
  frame->sourceRange = range;
  frame->moreRanges.clear();
  frame->hasSourceRange = 1;
  frame->byRows = seriesIn == 1 ? 0 : 1;
  // The series come from the cells now, no longer from the file's chart.
  frame->chartStream.reset();
  frame->chartPart.clear();
  frame->releaseDrawing();
  frame->refresh();
  return 1;
}

int32_t SheetRemoveChart(xlsSheet* sheet, xlsChartFrame* frame) {
  if (sheet == nullptr || frame == nullptr) return 0;
  xlsSheetObjList* list = sheet->getObjects();
  for (int32_t i = 0; i < list->count(); ++i) {
    // Matched by address, so a frame that is not on this sheet gives 0.
    if (list->at(i) == frame) {
      list->removeAt(i);
      return 1;
    }
  }
  return 0;
}

bool SheetChartTypeForRequest(int32_t type, int32_t subtype, int16_t* kind, int32_t* keptSubtype) {
  // Request type -> chart kind and the highest subtype.
  static const int16_t kRequestKinds[] = {0, 4, 6, 1, 8, 2, 7, 10, 12, 9};
  static const int32_t kHighest[] = {19, 15, 6, 7, 5, 6, 2, 3, 4, 2};
  if (type < 0 || type > 9) return false;
  if (kind != nullptr) *kind = kRequestKinds[type];
  // For type 2, whose highest subtype is 6, a subtype of 9 becomes 6 and one of 0 becomes 1.
  if (keptSubtype != nullptr) *keptSubtype = subtype < 1 ? 1 : subtype > kHighest[type] ? kHighest[type] : subtype;
  return true;
}

int32_t SheetChartStylePreviews(int32_t count, int32_t* styles) {
  static const int32_t kStyles[kSheetChartStylePreviews] = {1, 9, 25, 41, 2, 10, 26, 42, 3, 11, 27, 43,
                                                            4, 12, 28, 44, 5, 13, 29, 45, 6, 14, 30, 46};
  if (count < 1 || count > kSheetChartStylePreviews || styles == nullptr) return 0;
  for (int32_t i = 0; i < count; ++i) styles[i] = kStyles[i];
  return count;
}

bool SheetChartImageBytes(int32_t width, int32_t height, size_t* bytes) {
  constexpr int32_t kMaxSide = 32767;
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return false;
  // Two bytes a pixel with no padding of rows: the largest size, 32,767 x 32,767, gives
  // 2,147,352,578 bytes.
  const uint64_t n = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 2u;
  if (n > static_cast<uint64_t>(SIZE_MAX)) return false;
  if (bytes != nullptr) *bytes = static_cast<size_t>(n);
  return true;
}

std::string SheetChartLabelNumberFormat(int32_t decimals, int32_t negativeStyle) {
  std::string base = "0";
  // At most 30 decimals are written; 0 or fewer leave out the point.
  if (decimals > 0) base += "." + std::string(static_cast<size_t>(decimals > 30 ? 30 : decimals), '0');
  // With 2 decimals, style 1 gives 0.00_);[Red](0.00) and any other style 0.00;[Red]-0.00. The _)
  // leaves the width of a bracket, so that the digits of positive and negative numbers line up.
  return negativeStyle == 1 ? base + "_);[Red](" + base + ")" : base + ";[Red]-" + base;
}
