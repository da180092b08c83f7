#include "sheet/chart/draw/xlsChartFrameCommands.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/services/KrUnits.h"
#include "common/text/KrString.h"
#include "common/text/KrUtf8.h"
#include "sheet/chart/draw/xlsChartDrawing.h"
#include "sheet/chart/draw/xlsChartTypeView.h"
#include "sheet/chart/draw/xlsChartKindChange.h"
#include "sheet/chart/model/xlsChartArea.h"
#include "sheet/chart/model/xlsChartAxis.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/model/xlsChartSeries.h"
#include "sheet/chart/model/xlsChartStyle.h"
#include "sheet/chart/model/xlsChartTypeOptions.h"
#include "sheet/chart/reader/ChartInfo.h"
#include "sheet/chart/reader/ChartSeriesSource.h"
#include "sheet/frame/xlsChartPickHook.h"
#include "sheet/seams/SheetPainterSeam.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/paint/rclist.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/frame/xlsFrameChartState.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/objects/xlsChartCommands.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/window/xlsSheetView.h"

namespace {

constexpr size_t kTextField = 94;

uint16_t get16(const uint8_t* p, size_t at) { return static_cast<uint16_t>(p[at] | (p[at + 1] << 8)); }
int32_t get32(const uint8_t* p, size_t at) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[at]) | (static_cast<uint32_t>(p[at + 1]) << 8) |
                              (static_cast<uint32_t>(p[at + 2]) << 16) | (static_cast<uint32_t>(p[at + 3]) << 24));
}
void put16(uint8_t* p, size_t at, int32_t v) {
  p[at] = static_cast<uint8_t>(v & 0xFF);
  p[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
void put32(uint8_t* p, size_t at, int32_t v) {
  put16(p, at, v & 0xFFFF);
  put16(p, at + 2, static_cast<int32_t>(static_cast<uint32_t>(v) >> 16));
}

// An 8-bit text field of the host: UTF-8 when it is, else in the platform
// code page, else KS X 1001 text (the frame's reading of host texts).
std::string readText(const uint8_t* p, size_t at) {
  size_t n = 0;
  while (n < kTextField - 1 && p[at + n] != 0) ++n;
  const KrString text = xlsFrame::hostText(reinterpret_cast<const char*>(p + at), static_cast<int32_t>(n));
  std::string out;
  KrAppendUtf16AsUtf8(&out, reinterpret_cast<const uint16_t*>(text.unicode()), static_cast<size_t>(text.length()));
  return out;
}

// A UTF-8 text into a host field, cut between characters and terminated.
void writeText(uint8_t* p, size_t at, const std::string& text) {
  size_t n = text.size() < kTextField - 1 ? text.size() : kTextField - 1;
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(p + at, text.data(), n);
  p[at + n] = 0;
}

xlsRange readRange(const uint8_t* p, size_t at) {
  return xlsRange(get32(p, at), get32(p, at + 4), get32(p, at + 8), get32(p, at + 12));
}

bool isWholeSheet(const xlsRange& r) {
  return r.row1 <= 0 && r.col1 <= 0 && r.row2 >= xlsLastRow() && r.col2 >= xlsLastColumn();
}

bool isWholeColumns(const xlsRange& r) { return r.row1 <= 0 && r.row2 >= xlsLastRow(); }
bool isWholeRows(const xlsRange& r) { return r.col1 <= 0 && r.col2 >= xlsLastColumn(); }

bool holds(const xlsSheet* sheet, int32_t row, int32_t col) {
  return row >= 0 && col >= 0 && row <= xlsLastRow() && col <= xlsLastColumn() && sheet->getCell(row, col) != nullptr;
}

// The block of filled cells around a single cell: grown a row or a column
// at a time while a cell next to it (corners included) holds something,
// within the sheet's used range.
xlsRange dataAreaAround(xlsSheet* sheet, const xlsRange& start) {
  xlsRange used;
  sheet->getUsedRange(&used);
  if (used.row1 < 0 || used.row2 < used.row1) return start;
  xlsRange r = start;
  bool grown = true;
  // Each step widens the block by one row or column of the used range.
  for (int32_t steps = 0; grown && steps < 4 * 65536; ++steps) {
    grown = false;
    auto anyInRow = [&](int32_t row) {
      for (int32_t c = r.col1 - 1; c <= r.col2 + 1; ++c)
        if (holds(sheet, row, c)) return true;
      return false;
    };
    auto anyInCol = [&](int32_t col) {
      for (int32_t row = r.row1 - 1; row <= r.row2 + 1; ++row)
        if (holds(sheet, row, col)) return true;
      return false;
    };
    if (r.row1 > used.row1 && anyInRow(r.row1 - 1)) --r.row1, grown = true;
    if (r.row2 < used.row2 && anyInRow(r.row2 + 1)) ++r.row2, grown = true;
    if (r.col1 > used.col1 && anyInCol(r.col1 - 1)) --r.col1, grown = true;
    if (r.col2 < used.col2 && anyInCol(r.col2 + 1)) ++r.col2, grown = true;
  }
  return r;
}

// A single cell gives the block around it; whole columns or rows end at
// the used range.
xlsRange normalizedRange(xlsSheet* sheet, const xlsRange& range) {
  if (range.row1 == range.row2 && range.col1 == range.col2) return dataAreaAround(sheet, range);
  if (!isWholeColumns(range) && !isWholeRows(range)) return range;
  xlsRange used;
  sheet->getUsedRange(&used);
  xlsRange r = range;
  if (used.row1 < 0 || used.row2 < used.row1) return r;
  if (isWholeColumns(range)) r.row1 = used.row1, r.row2 = used.row2;
  if (isWholeRows(range)) r.col1 = used.col1, r.col2 = used.col2;
  return r;
}

// The cells a new chart is made of when the request names a single cell,
// whole columns or whole rows: the cells under the first selected drawing
// object; else the data block around a single cell (or one merged area),
// whole columns and rows ending at the used range; where no data is found
// a range starting in a merged area is its first cell when whole or when
// that cell holds no number or text, whole columns their first cell, whole
// rows theirs.
xlsRange normalizeChartRange(const xlsFrameChartState& state, xlsSheet* sheet, const xlsRange& range) {
  if (state.selectionSheet() == sheet && state.selectedCount() > 0) {
    if (const xlsSheetObj* object = state.selectedAt(0)) {
      const xlsAnchor& a = object->anchor;
      return xlsRange(a.row1, a.col1, a.row2, a.col2);
    }
  }
  const bool whole = isWholeColumns(range) || isWholeRows(range);
  const xlsRange* merged = sheet->getMergedRange(range.row1, range.col1);
  const bool single = (range.row1 == range.row2 && range.col1 == range.col2) || (merged != nullptr && merged->equals(range));
  if (!whole && single) {
    const xlsRange around = dataAreaAround(sheet, range);
    if (!around.equals(range)) return around;
  } else if (whole) {
    xlsRange used;
    sheet->getUsedRange(&used);
    if (used.row1 >= 0 && used.row2 >= used.row1) {
      const xlsRange r = normalizedRange(sheet, range);
      if (r.row1 <= r.row2 && r.col1 <= r.col2 && r.row1 >= range.row1 && r.col1 >= range.col1 &&
          r.row2 <= range.row2 && r.col2 <= range.col2)
        return r;
    }
  }
  if (merged != nullptr) {
    const xlsCellRecord* first = sheet->getCell(merged->row1, merged->col1);
    const bool plain = first == nullptr || first->isEmpty() || (!first->isNumber() && !first->isString());
    if (whole || plain) return xlsRange(merged->row1, merged->col1, merged->row1, merged->col1);
  }
  if (isWholeColumns(range)) return xlsRange(0, range.col1, 0, range.col1);
  if (isWholeRows(range)) return xlsRange(range.row1, 0, range.row1, 0);
  return range;
}

// A new chart stands right of its data, one column apart: 8 columns by 15
// rows, until the insert event places it on the screen (a sheet without a
// view keeps it there).
xlsAnchor anchorBeside(const xlsRange& data) {
  xlsAnchor a;
  a.col1 = data.col2 + 2 <= xlsLastColumn() - 7 ? data.col2 + 2 : (xlsLastColumn() - 7 > 0 ? xlsLastColumn() - 7 : 0);
  a.col2 = a.col1 + 7;
  a.row1 = data.row1 <= xlsLastRow() - 14 ? data.row1 : xlsLastRow() - 14;
  a.row2 = a.row1 + 14;
  return a;
}

xlsChartModel* modelOf(xlsChartFrame* frame) {
  xlsChartDrawing* drawing = SheetChartDrawingOfFrame(frame);
  return drawing != nullptr ? drawing->model() : nullptr;
}

// The frame's cells become `range` (series along rows unless `seriesIn` is
// 1). A chart already made keeps what was set on it: its series are brought
// to the new cells in place (`dress` then sees the chart and its new
// series) and the frame takes a fresh copy of that chart, so that nothing
// that held the old one's series is left with them; a chart not made yet
// is made from the cells on its next paint. 1 applied, 0 nothing to chart
// there (the chart untouched), -5 a protected sheet.
using SeriesDress = std::function<void(xlsChartModel*, const std::vector<xlsChartSeries*>&)>;
int32_t applySeriesSource(xlsChartFrame* frame, const xlsRange& range, uint16_t seriesIn,
                          const SeriesDress& dress = nullptr, xlsSheet* cells = nullptr) {
  if (frame == nullptr) return 0;
  xlsChartModel* model = frame->drawing != nullptr ? modelOf(frame) : nullptr;
  if (model == nullptr) return SheetSetChartDataRange(frame, range, seriesIn);
  // The cells lie on the frame's sheet unless the chart takes them from
  // another.
  xlsSheet* sheet = cells != nullptr ? cells : frame->getSheet();
  if (sheet == nullptr || isWholeSheet(range)) return 0;
  if (sheet->isProtected()) return kSheetChartProtected;
  const bool rows = seriesIn != 1;
  const bool turned = (frame->byRows != 0) != rows;
  std::vector<xlsChartSeries*> added;
  if (!ChartReconcileSeriesWithRange(model, sheet, range, rows, turned, &added)) return 0;
  if (dress) dress(model, added);
  if (void* fresh = SheetCopyChartDrawing(frame->drawing)) {
    frame->releaseDrawing();
    frame->drawing = fresh;
  }
  frame->sourceRange = range;
  frame->moreRanges.clear();
  frame->hasSourceRange = 1;
  frame->byRows = rows ? 1 : 0;
  // The series come from the cells now, no longer from the file's chart.
  frame->chartStream.reset();
  frame->chartPart.clear();
  frame->refresh();
  return 1;
}

// Whether the chart draws white series outlines (the style options' white
// outlines): every series outlined in solid white, on its border or on its
// markers' outline.
bool drawsWhiteOutlines(xlsChartModel* chart) {
  xlsChart* plot = chart->getPlot();
  xlsPalette* palette = chart->getPalette();
  if (plot->getSeriesCount() == 0 || palette == nullptr) return false;
  auto white = [palette](int32_t index) { return (palette->getColor(index) & 0xFFFFFF) == 0xFFFFFF; };
  for (int32_t i = 0; i < plot->getSeriesCount(); ++i) {
    const xlsChartSeries* s = plot->getSeries(i);
    const xlsLineFormat& line = s->area.line;
    const bool border = line.style == 1 && line.automatic == 0 && white(line.color);
    const bool marker = s->marker.automatic == 0 && s->marker.noLine == 0 && white(s->marker.lineColor);
    if (!border && !marker) return false;
  }
  return true;
}

void setOptions(xlsChart* plot, uint8_t stacked, uint8_t percent, uint8_t clustered) {
  plot->stacked = stacked != 0 ? 1 : 0;
  plot->percent = stacked != 0 && percent != 0 ? 1 : 0;
  plot->clustered = clustered != 0 ? 1 : 0;
}

// Every series and point explodes as the first series does, or by
// `fallback` when that one does not.
void explodeLikeTheFirst(xlsChart* plot, int32_t fallback) {
  if (plot->getSeriesCount() == 0) return;
  int32_t explosion = plot->getSeries(0)->explosion;
  if (explosion == 0) explosion = fallback;
  for (int32_t i = 0; i < plot->getSeriesCount(); ++i) {
    xlsChartSeries* s = plot->getSeries(i);
    s->explosion = explosion;
    for (int32_t k = 0; k < s->getPointCount(); ++k)
      if (xlsChartDataPoint* point = s->findPoint(k)) point->explosion = explosion, point->ownExplosion = 0;
  }
}

// Series lines of a kind (0 none, 1 straight, 2 smooth) and markers on or
// off. An edited chart keeps a marker its user set when markers go on.
void setSeriesLines(xlsChart* plot, int32_t kind, bool markers, bool edit) {
  for (int32_t i = 0; i < plot->getSeriesCount(); ++i) {
    xlsChartSeries* s = plot->getSeries(i);
    s->options.smooth = kind == 2 ? 1 : 0;
    if (kind == 0) {
      s->area.line.set(kChartNoLine, s->area.line.color, s->area.line.weight, 0);
      s->autoLine = 0;
    } else if (s->area.line.style == kChartNoLine) {
      s->area.line.set(1, s->area.line.color, s->area.line.weight, 1);
      s->autoLine = 1;
    }
    xlsChartMarker& m = s->marker;
    if (!markers) {
      m.markerType = xlsChartMarker::kNone;
      m.automatic = 0;
    } else if (!(edit && m.automatic == 0 && m.markerType != xlsChartMarker::kNone)) {
      // The automatic marker of the series' place, outline and fill shown.
      m.automatic = 1;
      m.noLine = 0;
      m.noFill = 0;
    }
  }
}

// What the main type and subtype set beyond stacking and 3-D: explosions,
// series lines and markers, and the scatter, radar, surface and bubble
// styles.
void applyTypeStyle(xlsChart* plot, int32_t type, int32_t sub, bool edit) {
  xlsChartGroupOptions& t = plot->types;
  switch (type) {
    case 2:
      if (sub == 1 || sub == 2 || sub == 4 || sub == 5) explodeLikeTheFirst(plot, sub >= 4 ? 25 : 0);
      break;
    case 3:
      if (sub >= 1 && sub <= 3) setSeriesLines(plot, 1, false, edit);
      if (sub >= 4 && sub <= 6) setSeriesLines(plot, 1, true, edit);
      break;
    case 4: {
      // Markers only, smooth lines with and without markers, straight
      // lines with and without markers.
      static const int16_t kStyles[] = {3, 5, 4, 2, 1};
      static const int32_t kLines[] = {0, 2, 2, 1, 1};
      static const bool kMarkers[] = {true, true, false, true, false};
      const int32_t i = sub >= 1 && sub <= 5 ? sub - 1 : 0;
      t.scatterStyle = kStyles[i];
      setSeriesLines(plot, kLines[i], kMarkers[i], edit);
      break;
    }
    case 6:
      explodeLikeTheFirst(plot, sub == 2 ? 25 : 0);
      break;
    case 7:
      t.radarStyle = sub == 3 ? 4 : sub == 2 ? 1 : 0;
      setSeriesLines(plot, 1, sub != 1, edit);
      break;
    case 8:
      t.wireframe = sub == 2 || sub == 4 ? 1 : 0;
      break;
    case 9:
      for (int32_t i = 0; i < plot->getSeriesCount(); ++i) plot->getSeries(i)->options.bubble3D = sub == 2 ? 1 : 0;
      break;
    default:
      break;
  }
}

// The options of the insert-all request by main type and (kept) subtype.
void applyTypeOptions(xlsChart* plot, int32_t type, int32_t sub) {
  switch (type) {
    case 0:
    case 1: {
      // Columns (19 subtypes) and bars (15): clustered, stacked, percent in
      // turn; the first three flat, the rest 3-D in four (three) shapes.
      const int32_t perShape = type == 0 ? 4 : 3;
      const int32_t inShape = sub <= 3 ? sub - 1 : (sub - 4) % perShape;
      const int32_t shapeRow = sub <= 3 ? -1 : (sub - 4) / perShape;
      plot->is3D = sub <= 3 ? 0 : 1;
      if (inShape == 3) {
        setOptions(plot, 0, 0, 0);
        plot->overlap = -100;
      } else {
        setOptions(plot, inShape >= 1, inShape == 2, inShape == 0);
        plot->overlap = inShape == 0 ? 0 : -100;
      }
      static const int16_t kShapes[] = {0, 3, 1, 4};
      if (shapeRow >= 0 && shapeRow < 4) plot->barShape = kShapes[shapeRow];
      break;
    }
    case 2:
      setOptions(plot, 0, 0, 0);
      plot->is3D = sub == 2 || sub == 5 ? 1 : 0;
      break;
    case 3:
      if (sub == 7) {
        setOptions(plot, 0, 0, 0);
        plot->is3D = 1;
      } else {
        const int32_t k = (sub - 1) % 3;
        setOptions(plot, k >= 1, k == 2, 0);
        plot->is3D = 0;
      }
      plot->overlap = -100;
      break;
    case 5: {
      const int32_t k = (sub - 1) % 3;
      setOptions(plot, k >= 1, k == 2, 0);
      plot->is3D = sub >= 4 ? 1 : 0;
      plot->overlap = -100;
      break;
    }
    case 8:
      setOptions(plot, 0, 0, 0);
      plot->is3D = 1;
      plot->overlap = -100;
      break;
    default:
      setOptions(plot, 0, 0, 0);
      plot->is3D = 0;
      break;
  }
}

xlsSheet* sheetOf(const xlsFrameChartState& state) { return state.selectionSheet(); }

// What an inserted or re-typed chart takes after its type and texts: a
// solid chart-area border in the automatic line colour, the axis titles
// upright but the one of the upright axis turned (the category axis of
// bars, else the value axis); the single-chart request gives the value
// axis solid major gridlines, the type request hides a new chart's value
// axis line and colours pies, doughnuts and single series by point.
void finishRequestedChart(xlsChartModel* chart, bool all, bool existing) {
  constexpr int32_t kAutomaticLine = 23;
  xlsChartArea& area = chart->getChartAreaText()->area;
  area.line.set(1, kAutomaticLine, all ? 0 : area.line.weight, 0);
  xlsChart* plot = chart->getPlot();
  xlsChartAxis* category = plot->getCategoryAxis();
  xlsChartAxis* value = plot->getValueAxis(0);
  for (xlsChartAxis* axis : {category, value}) {
    if (axis != nullptr && axis->getTitle() != nullptr) {
      axis->getTitle()->rotation = 0;
      axis->getTitle()->autoRotation = 0;
    }
  }
  xlsChartAxis* upright = chart->getChartType() == xlsChartModel::kBar ? category : value;
  if (upright != nullptr && upright->getTitle() != nullptr) upright->getTitle()->rotation = 90;
  if (!all) {
    if (value != nullptr) {
      value->majorGridlines.visible = true;
      value->majorGridlines.line.set(1, kAutomaticLine, value->majorGridlines.line.weight, 0);
    }
    return;
  }
  if (!existing && value != nullptr) value->line.set(kChartNoLine, kAutomaticLine, value->line.weight, 0);
  const int16_t kind = chart->getChartType();
  if (kind == xlsChartModel::kPie || kind == xlsChartModel::kDoughnut || plot->getSeriesCount() == 1)
    plot->varyColors = kind == xlsChartModel::kPie || kind == xlsChartModel::kDoughnut ? 1 : 0;
}

}  // namespace

bool SheetChartApplyType(xlsChartModel* chart, int32_t type, int32_t subtype, bool edit) {
  int16_t kind = 0;
  int32_t sub = 0;
  if (chart == nullptr || !SheetChartTypeForRequest(type, subtype, &kind, &sub)) return false;
  chart->setChartType(kind);
  xlsChart* plot = chart->getPlot();
  applyTypeOptions(plot, type, sub);
  applyTypeStyle(plot, type, sub, edit);
  SheetChartApplyTypeView(plot, type, sub, edit);
  chart->subType = static_cast<int16_t>(sub);
  chart->markDirty();
  return true;
}

bool SheetReadChartInsertRecord(const uint8_t* p, size_t size, xlsChartRequest* out) {
  if (p == nullptr || out == nullptr || size < kSheetChartInfoRecordSize) return false;
  xlsChartRequest r;
  r.kind = static_cast<int16_t>(get16(p, 2));
  r.dataRange = readRange(p, 4);
  r.seriesIn = get16(p, 36);
  r.title = readText(p, 38);
  r.xAxisTitle = readText(p, 132);
  r.yAxisTitle = readText(p, 226);
  r.legend = get16(p, 320);
  r.dimension = get16(p, 322);
  r.stacked = p[324];
  r.percent = p[325];
  r.clustered = p[326];
  r.style = get16(p, 328);
  r.allowEmptyRange = p[330];
  r.plotVisibleOnly = p[331];
  *out = r;
  return true;
}

bool SheetReadChartTypeRecord(const uint8_t* p, size_t size, xlsChartRequest* out) {
  if (p == nullptr || out == nullptr || size < kSheetChartTypeRecordSize) return false;
  xlsChartRequest r;
  r.newType = static_cast<int16_t>(get16(p, 2));
  r.newSubtype = static_cast<int16_t>(get16(p, 4));
  r.dataRange = readRange(p, 8);
  r.seriesIn = get16(p, 40);
  r.title = readText(p, 42);
  r.xAxisTitle = readText(p, 136);
  r.yAxisTitle = readText(p, 230);
  r.legend = get16(p, 324);
  r.style = get16(p, 326);
  r.allowEmptyRange = p[328];
  r.plotVisibleOnly = p[329];
  *out = r;
  return true;
}

int32_t SheetChartInsert(xlsFrameChartState& state, xlsSheet* sheet, const xlsChartRequest& request, bool all,
                         xlsSheetView* view) {
  if (sheet == nullptr) return kSheetChartRefused;
  if (sheet->isProtected()) return kSheetChartProtected;
  if (isWholeSheet(request.dataRange)) return kSheetChartRefused;
  // The host type (and for the insert-all request the kind and subtype).
  int32_t hostType = request.kind;
  int32_t subtype = 0;
  if (all) {
    int16_t kind = 0;
    if (!SheetChartTypeForRequest(request.newType, request.newSubtype, &kind, &subtype)) return kSheetChartRefused;
    hostType = SheetHostTypeOfChartKind(kind);
  } else if (hostType != 11 && SheetChartKindOfHostType(hostType) < 0) {
    return kSheetChartRefused;
  }
  const int16_t oldType = state.request.newType, oldSubtype = state.request.newSubtype;
  state.request = request;
  if (all) {
    state.request.kind = static_cast<int16_t>(hostType);
    state.request.newSubtype = static_cast<int16_t>(subtype);
    state.request.oldType = oldType;
    state.request.oldSubtype = oldSubtype;
  }
  const xlsChartRequest& r = state.request;
  const uint16_t seriesIn = r.seriesIn == 1 ? 1 : 0;

  xlsChartFrame* frame = state.selectionSheet() == sheet ? state.singleSelectedChart() : nullptr;
  const bool existing = frame != nullptr;
  // What a re-typed chart was: its fix-ups go by the change.
  int16_t typeBefore = -1, subtypeBefore = -1;
  bool outlineOnMarkers = false;
  if (existing) {
    SheetChartTypeOfChart(frame, &typeBefore, &subtypeBefore);
    outlineOnMarkers = SheetChartOutlinesMarkers(modelOf(frame));
  }
  int16_t kindBefore = -1;
  bool flatBefore = true;
  if (existing) {
    if (xlsChartModel* before = modelOf(frame)) {
      kindBefore = before->getChartType();
      flatBefore = before->getPlot()->is3D == 0;
    }
    // A change of the selected chart: its own cells, the request's
    // orientation and type.
    state.recordEdit(kSheetChartChangeFlags, kSheetChartChangeAction, frame->getId());
    // Its own cells in the other direction: a chart of the file names them
    // through its series.
    xlsRange own = frame->sourceRange;
    bool byRows = frame->byRows != 0, known = frame->hasSourceRange != 0;
    xlsSheet* cells = nullptr;
    if (!known) {
      // On the sheet its first series takes its values from (none for
      // another workbook: the chart keeps its direction).
      ChartInfoRecord current;
      xlsChartModel* model = modelOf(frame);
      cells = model != nullptr ? ChartSourceSheet(model, sheet->getBook(), sheet) : nullptr;
      if (cells != nullptr && ChartGetInfo(model, &current) && current.range[0] >= 0) {
        own = xlsRange(current.range[0], current.range[1], current.range[2], current.range[3]);
        byRows = current.seriesIn == 0;
        known = true;
      }
    }
    if (known && byRows != (seriesIn == 0)) {
      frame->byRows = byRows ? 1 : 0;
      if (applySeriesSource(frame, own, seriesIn, nullptr, cells) != 1) return kSheetChartRefused;
    }
    // A surface needs two series: the chart stays as it is.
    xlsChartModel* current = modelOf(frame);
    if (hostType == 8 && current != nullptr && current->getPlot()->getSeriesCount() < 2) return kSheetChartTooFewSeries;
    if (hostType != 11) {
      // The chart keeps what was set on it since it was made or read: only
      // its type changes.
      xlsChartModel* model = modelOf(frame);
      const int16_t kind = SheetChartKindOfHostType(hostType);
      if (model != nullptr && kind >= 0) {
        frame->sourceKind = kind;
        model->setChartType(kind);
        model->markDirty();
      } else {
        SheetSetChartType(frame, hostType);
      }
    }
  } else {
    const xlsRange& asked = r.dataRange;
    const bool narrow = (asked.row1 == asked.row2 && asked.col1 == asked.col2) || isWholeColumns(asked) || isWholeRows(asked);
    const xlsRange range = narrow ? normalizeChartRange(state, sheet, asked) : asked;
    if (SheetInsertChart(sheet, range, hostType, seriesIn, anchorBeside(range), &frame) != 1 || frame == nullptr)
      return kSheetChartRefused;
    if (all && view != nullptr) {
      // Placing takes the view's selected cells; the request's range is
      // the chart's data.
      if (frame->placeNew(view, 0, 0, 0, 0) != 1) {
        SheetRemoveChart(sheet, frame);
        return kSheetChartRefused;
      }
      if (!frame->sourceRange.equals(range) || (frame->byRows != 0) != (seriesIn == 0))
        SheetSetChartDataRange(frame, range, seriesIn);
    }
  }
  xlsChartModel* chart = modelOf(frame);
  const bool noSeries = chart == nullptr || chart->getPlot()->getSeriesCount() == 0;
  if (noSeries && r.allowEmptyRange == 0 && !existing) {
    SheetRemoveChart(sheet, frame);
    return kSheetChartRefused;
  }
  if (chart == nullptr) return existing ? kSheetChartDone : kSheetChartRefused;
  if (hostType == 8 && chart->getPlot()->getSeriesCount() < 2) {
    // A surface needs two series; a new chart goes again, the cells stay.
    if (!existing) SheetRemoveChart(sheet, frame);
    return kSheetChartTooFewSeries;
  }
  xlsChart* plot = chart->getPlot();
  if (all) {
    applyTypeOptions(plot, r.newType, subtype);
    applyTypeStyle(plot, r.newType, subtype, existing);
    SheetChartApplyTypeView(plot, r.newType, subtype, existing);
    if (existing) {
      SheetChartAdjustTypeChange(plot, r.newType, subtype, typeBefore, subtypeBefore);
      SheetChartMoveOutline(chart, outlineOnMarkers);
    }
    chart->subType = static_cast<int16_t>(subtype);
  } else {
    plot->is3D = r.dimension == 1 ? 1 : 0;
    if (existing) SheetChartAdjustKindChange(chart, kindBefore, &state.request, flatBefore != (plot->is3D == 0));
    SheetChartApplyHostKindOptions(chart, state.request, !existing, kindBefore);
  }
  const int32_t styleBefore = chart->styleNumber;
  ChartInfoRecord info;
  ChartGetInfo(chart, &info);
  info.title = r.title;
  info.xAxis = r.xAxisTitle;
  info.yAxis = r.yAxisTitle;
  info.legend = static_cast<int16_t>(r.legend <= 5 ? r.legend : 0);
  info.style = static_cast<int16_t>(r.style);
  info.plotVisOnly = r.plotVisibleOnly != 0 ? 1 : 0;
  ChartApplyInfo(chart, info);
  if (all && r.title.empty()) {
    // A pie without a title of its own is titled by its series; other
    // charts have no automatic title.
    if (r.newType == 2) {
      chart->getTitle()->clearOwnText();
      chart->showTitle = 1;
    } else if (chart->getTitle()->isDefaultText()) {
      chart->showTitle = 0;
    }
  }
  if (all) {
    // A legend the request places goes back to its automatic place; its
    // style index follows whether it is shown.
    const bool shown = r.legend >= 1 && r.legend <= 5;
    chart->legend().styleIndex = shown ? 1 : 0;
    if (shown) chart->legend().manual = 0;
  }
  // The legend's place and layout as the code gives them, also where the
  // chart had that place already.
  ChartSetLegendCode(chart, info.legend);
  // A new chart plots the visible cells only, whatever the request says (a
  // re-typed one takes the request's choice).
  if (!all && !existing) plot->plotVisibleOnly = 1;
  // A pie asked for without a title takes the automatic one (the name of
  // its first series shown).
  if (!all && hostType == 2 && r.title.empty() && chart->getTitle() != nullptr) {
    chart->getTitle()->clearOwnText();
    chart->showTitle = 1;
  }
  finishRequestedChart(chart, all, existing);
  // A new chart asked for in another style than it has takes that style's
  // formats (its chart area, plot area, series, title, legend and axes).
  if (!all && !existing && r.style >= 1 && r.style <= 48 && r.style != styleBefore)
    xlsChartStyle::setChartStyle(chart, r.style, false);
  chart->markDirty();
  // Drawn again on the next paint.
  frame->refresh();
  if (!existing) {
    state.recordEdit(kSheetChartNewFlags, kSheetChartNewAction, frame->getId());
    // The new chart is the selected object.
    state.clearSelection();
    state.selectObject(sheet, frame);
  }
  if (all && !existing && plot->is3D != 0 && r.newType != 2) {
    // A new 3-D chart's floor and walls: unfilled, the side wall edged in
    // the automatic line colour.
    constexpr int32_t kAutomaticLine = 23;
    plot->floor.line.set(kChartNoLine, kAutomaticLine, 0, 0);
    plot->floor.fill.set(0, 1, 0, 0);
    plot->walls.line.set(kChartNoLine, kAutomaticLine, 0, 0);
    plot->walls.fill.set(0, 1, 0, 0);
    plot->sideWall.line.set(1, kAutomaticLine, 0, 0);
    plot->sideWall.fill.set(0, 1, 0, 1);
    plot->hasSideWall = 1;
  }
  if (view != nullptr) view->invalidate();
  return kSheetChartDone;
}

int32_t SheetChartChangeDataRange(xlsFrameChartState& state, int32_t cancel) {
  xlsSheet* sheet = sheetOf(state);
  if (sheet != nullptr && sheet->isProtected()) return kSheetChartProtected;
  xlsChartFrame* editing = state.editChart();
  if (cancel != 1 || editing == nullptr) {
    xlsChartFrame* frame = state.singleSelectedChart();
    if (frame == nullptr) return kSheetChartRefused;
    xlsChartModel* chart = modelOf(frame);
    if (frame->hasSourceRange == 0) {
      // A chart of the file: its range from the series' references.
      ChartInfoRecord info;
      if (chart == nullptr || !ChartGetInfo(chart, &info) || info.range[0] < 0) return kSheetChartRefused;
      frame->sourceRange = xlsRange(info.range[0], info.range[1], info.range[2], info.range[3]);
      frame->byRows = info.seriesIn == 0 ? 1 : 0;
    }
    state.setEditChart(frame);
    // The frame's pointer handling applies each range picked from now on.
    xlsSetChartPickStep(&SheetChartApplyPickedRange);
    state.rangeBeforePick = frame->sourceRange;
    state.seriesInBeforePick = frame->byRows != 0 ? 0 : 1;
    state.recordPending = 1;
    return kSheetChartPicking;
  }
  // Cancel: the range of before the pick comes back, the pick's edit goes.
  // A pick that applied nothing leaves the chart as it is (a chart of the
  // file keeps its own series, on whichever sheets they are).
  if (state.recordPending == 0 &&
      (!editing->sourceRange.equals(state.rangeBeforePick) || editing->hasSourceRange == 0))
    applySeriesSource(editing, state.rangeBeforePick, state.seriesInBeforePick);
  if (state.recordPending == 0) {
    state.retractLastEdit();
    state.recordPending = 1;
  }
  return kSheetChartPicking;
}

int32_t SheetChartApplyPickedRange(xlsFrameChartState& state, const xlsRange& picked) {
  xlsChartFrame* frame = state.editChart();
  if (frame == nullptr) return kSheetChartRefused;
  xlsChartModel* chart = modelOf(frame);
  // The pick started from the chart's own cells (a chart of the file named
  // them through its series).
  if (chart == nullptr || frame->sourceRange.equals(picked)) return kSheetChartRefused;
  xlsSheet* sheet = frame->getSheet();
  if (sheet == nullptr || isWholeSheet(picked)) return kSheetChartRefused;
  state.request.dataRange = picked;
  state.request.kind = static_cast<int16_t>(SheetHostTypeOfChartKind(chart->getChartType()));
  // Only whole rows or columns are narrowed: a picked block is taken as it is.
  const xlsRange range = isWholeColumns(picked) || isWholeRows(picked) ? normalizedRange(sheet, picked) : picked;
  if (state.recordPending != 0) {
    state.recordEdit(kSheetChartChangeFlags, kSheetChartChangeAction, frame->getId());
    state.recordPending = 0;
  }
  // New series look like the chart's: white outlines where it draws them,
  // the first series' data labels.
  const bool white = drawsWhiteOutlines(chart);
  const auto dress = [white](xlsChartModel* model, const std::vector<xlsChartSeries*>& added) {
    xlsChart* plot = model->getPlot();
    const xlsChartSeries* first = plot->getSeriesCount() > 0 ? plot->getSeries(0) : nullptr;
    const int16_t kind = model->getChartType();
    const bool flat = plot->is3D == 0;
    // Lines and markers of scatters, flat lines and unfilled radars;
    // borders elsewhere.
    const bool onMarkers = kind == xlsChartModel::kScatter || (kind == xlsChartModel::kLine && flat) ||
                           (kind == xlsChartModel::kRadar && plot->types.radarStyle != 4);
    const int32_t whiteIndex = white ? model->colorIndexOf(0xFFFFFF) : 0;
    for (xlsChartSeries* s : added) {
      if (white) {
        if (onMarkers) {
          s->marker.lineColor = whiteIndex;
          s->marker.noLine = 0;
          s->marker.automatic = 0;
        } else {
          s->area.line.set(1, whiteIndex, 0, 0);
          s->autoLine = 0;
          for (int32_t k = 0; k < s->getPointCount(); ++k)
            if (xlsChartDataPoint* point = s->findPoint(k))
              if (point->ownArea() != nullptr) point->ownArea()->line.set(1, whiteIndex, 0, 0);
        }
      }
      if (first != nullptr && first != s && first->dataLabel) s->getOrCreateLabel()->copyLabel(*first->dataLabel);
    }
    model->markDirty();
  };
  return applySeriesSource(frame, range, frame->byRows != 0 ? 0 : 1, dress) == 1 ? kSheetChartDone
                                                                                 : kSheetChartRefused;
}

int32_t SheetChartEndDataRange(xlsFrameChartState& state) {
  state.setEditChart(nullptr);
  state.recordPending = 0;
  return 1;
}

int32_t SheetChartIsActive(const xlsFrameChartState& state) {
  // The selected chart counts when its information can be read.
  xlsChartModel* chart = modelOf(state.singleSelectedChart());
  ChartInfoRecord info;
  if (chart != nullptr && ChartGetInfo(chart, &info)) return 1;
  return state.editChart() != nullptr ? 1 : 0;
}

namespace {
// Whether a series shows markers.
bool hasMarkers(const xlsChart* plot) {
  for (int32_t i = 0; i < plot->getSeriesCount(); ++i)
    if (plot->getSeries(i)->marker.markerType != xlsChartMarker::kNone) return true;
  return false;
}
// Whether the slices of the first series stand out.
bool exploded(const xlsChart* plot) { return plot->getSeriesCount() > 0 && plot->getSeries(0)->explosion > 0; }
}  // namespace

void SheetChartTypeOfChart(const xlsChartFrame* frame, int16_t* mainType, int16_t* subtype) {
  *mainType = -1, *subtype = -1;
  auto* drawing = frame != nullptr ? static_cast<xlsChartDrawing*>(frame->drawing) : nullptr;
  if (drawing == nullptr) return;
  const xlsChartModel* chart = drawing->model();
  const xlsChart* plot = chart->getPlot();
  const int16_t kind = chart->getChartType();
  static const int16_t kMain[] = {0, 3, 5, -1, 1, -1, 2, 6, 4, 9, 7, -1, 8};
  if (kind < 0 || kind > 12 || kMain[kind] < 0) return;
  *mainType = kMain[kind];
  // 0 clustered, 1 stacked, 2 percent, 3 plain.
  const int32_t group = plot->stacked != 0 ? (plot->percent != 0 ? 2 : 1) : plot->clustered != 0 ? 0 : 3;
  int16_t sub = 0;
  switch (kind) {
    case xlsChartModel::kColumn:
      if (plot->is3D == 0) {
        sub = static_cast<int16_t>(group == 3 ? 0 : group + 1);
      } else {
        const int32_t row = plot->barShape == 0 ? 0 : plot->barShape == 3 ? 1 : plot->barShape == 1 ? 2 : plot->barShape == 4 ? 3 : -1;
        sub = static_cast<int16_t>(row < 0 ? 0 : 4 + 4 * row + group);
      }
      break;
    case xlsChartModel::kBar:
      if (plot->is3D == 0) {
        sub = static_cast<int16_t>(group == 3 ? 0 : group + 1);
      } else {
        const int32_t row = plot->barShape == 0 ? 0 : plot->barShape == 3 ? 1 : plot->barShape == 1 ? 2 : plot->barShape == 4 ? 3 : -1;
        sub = static_cast<int16_t>(row < 0 || group == 3 ? 0 : 4 + 3 * row + group);
      }
      break;
    case xlsChartModel::kLine:
      // Lines with markers are the subtypes three further on.
      sub = static_cast<int16_t>(plot->is3D != 0 ? 7 : (group == 1 ? 2 : group == 2 ? 3 : 1) + (hasMarkers(plot) ? 3 : 0));
      break;
    case xlsChartModel::kArea:
      sub = static_cast<int16_t>((group == 1 ? 2 : group == 2 ? 3 : 1) + (plot->is3D != 0 ? 3 : 0));
      break;
    case xlsChartModel::kPie:
      if (plot->types.ofPieType != 0) {
        sub = static_cast<int16_t>(plot->types.ofPieType == 2 ? 6 : 3);
      } else {
        sub = static_cast<int16_t>((plot->is3D != 0 ? 2 : 1) + (exploded(plot) ? 3 : 0));
      }
      break;
    case xlsChartModel::kDoughnut:
      sub = static_cast<int16_t>(exploded(plot) ? 2 : 1);
      break;
    case xlsChartModel::kScatter: {
      // Markers only, smooth lines with and without markers, straight lines
      // with and without markers.
      const int16_t style = plot->types.scatterStyle;
      const bool markers = hasMarkers(plot);
      const bool smooth = style == 4 || style == 5 || (plot->getSeriesCount() > 0 && plot->getSeries(0)->options.smooth != 0);
      if (style == 3 || style == 0) {
        sub = 1;
      } else if (smooth) {
        sub = static_cast<int16_t>(markers ? 2 : 3);
      } else {
        sub = static_cast<int16_t>(markers ? 4 : 5);
      }
      break;
    }
    case xlsChartModel::kRadar:
      sub = static_cast<int16_t>(plot->types.radarStyle == 4 ? 3 : plot->types.radarStyle != 0 && hasMarkers(plot) ? 2 : 1);
      break;
    case xlsChartModel::kSurface: {
      const bool above = plot->types.rotX >= 90;
      sub = static_cast<int16_t>((above ? 3 : 1) + (plot->types.wireframe != 0 ? 1 : 0));
      break;
    }
    case xlsChartModel::kBubble:
      sub = static_cast<int16_t>(plot->getSeriesCount() > 0 && plot->getSeries(0)->options.bubble3D != 0 ? 2 : 1);
      break;
    default:
      break;
  }
  *subtype = sub;
}

namespace {

// The fields the two information records share, from `at` (the range) on.
void writeCommon(uint8_t* p, const xlsChartFrame* frame, const ChartInfoRecord& info, size_t rangeAt) {
  int32_t range[4] = {info.range[0], info.range[1], info.range[2], info.range[3]};
  int32_t seriesIn = info.seriesIn;
  if (frame->hasSourceRange != 0) {
    range[0] = frame->sourceRange.row1, range[1] = frame->sourceRange.col1;
    range[2] = frame->sourceRange.row2, range[3] = frame->sourceRange.col2;
    seriesIn = frame->byRows != 0 ? 0 : 1;
  }
  for (int32_t i = 0; i < 4; ++i) put32(p, rangeAt + 4 * static_cast<size_t>(i), range[i]);
  put16(p, rangeAt + 32, seriesIn);
  writeText(p, rangeAt + 34, info.title);
  writeText(p, rangeAt + 128, info.xAxis);
  writeText(p, rangeAt + 222, info.yAxis);
  put16(p, rangeAt + 316, info.legend);
}

}  // namespace

int32_t SheetChartGetInfo(const xlsFrameChartState& state, uint8_t* p, size_t size) {
  if (p == nullptr || size < kSheetChartInfoRecordSize) return 0;
  xlsChartFrame* frame = state.singleSelectedChart();
  xlsChartModel* chart = modelOf(frame);
  ChartInfoRecord info;
  if (chart == nullptr || !ChartGetInfo(chart, &info)) return 0;
  put16(p, 2, info.chart);
  writeCommon(p, frame, info, 4);
  put16(p, 322, info.dimension);
  p[324] = info.stacked;
  p[325] = info.percent;
  p[326] = info.cluster;
  put16(p, 328, info.style);
  p[331] = info.plotVisOnly;
  return 1;
}

int32_t SheetChartGetTypeInfo(const xlsFrameChartState& state, uint8_t* p, size_t size) {
  if (p == nullptr || size < kSheetChartTypeRecordSize) return 0;
  xlsChartFrame* frame = state.singleSelectedChart();
  xlsChartModel* chart = modelOf(frame);
  ChartInfoRecord info;
  if (chart == nullptr || !ChartGetInfo(chart, &info)) return 0;
  int16_t mainType = -1, subtype = -1;
  SheetChartTypeOfChart(frame, &mainType, &subtype);
  put16(p, 2, mainType);
  put16(p, 4, subtype);
  writeCommon(p, frame, info, 8);
  put16(p, 326, info.style);
  p[329] = info.plotVisOnly;
  return mainType >= 0 ? 1 : 0;
}

// ---- the bodies of the open workbook ----------------------------------------------

namespace {
xlsFrame* frameWithSheet(xlsSheet** sheet) {
  xlsFrame* frame = GetSheetFrame();
  *sheet = frame != nullptr ? frame->getCurrentSheet() : nullptr;
  return frame;
}
}  // namespace

int32_t SheetInsertChartEvent(const uint8_t* record, size_t size) {
  xlsSheet* sheet = nullptr;
  xlsFrame* frame = frameWithSheet(&sheet);
  xlsChartRequest request;
  if (frame == nullptr || !SheetReadChartInsertRecord(record, size, &request)) return 0;
  // A protected sheet among the grouped tabs refuses the chart.
  if (frame->isGroupProtected()) return kSheetChartProtected;
  const xlsChartFrame* before = frame->charts().singleSelectedChart();
  const int32_t answer = SheetChartInsert(frame->charts(), sheet, request, false);
  xlsChartFrame* made = frame->charts().singleSelectedChart();
  if (answer == kSheetChartDone && made != nullptr && made != before) SheetChartPlaceOnScreen(frame, made);
  return answer;
}

void SheetChartPlaceOnScreen(xlsFrame* frame, xlsChartFrame* chart) {
  const int32_t width = KrGetScreenWidthPx(), height = KrGetScreenHeightPx();
  if (frame == nullptr || chart == nullptr || width <= 0 || height <= 0) return;
  // Three quarters as high as wide, an eighth of the screen's width free at
  // each side, centred on the cells (the headings before them).
  xlsPainter* painter = frame->screenPainter();
  const int32_t left = width / 8, right = width - left;
  const int32_t top = static_cast<int32_t>((height - 0.75 * (right - left)) / 2), bottom = height - top;
  const int32_t dx = painter->layoutOf(false)->getStartPx() / 2, dy = painter->layoutOf(true)->getStartPx() / 2;
  chart->applyTrackedRectWith(painter, KrRect(left + dx, top + dy, right + dx, bottom + dy), 0);
}

int32_t SheetInsertAllChartEvent(const uint8_t* record, size_t size) {
  xlsSheet* sheet = nullptr;
  xlsFrame* frame = frameWithSheet(&sheet);
  xlsChartRequest request;
  if (frame == nullptr || !SheetReadChartTypeRecord(record, size, &request)) return 0;
  return SheetChartInsert(frame->charts(), sheet, request, true, frame->getSheetView());
}

int32_t SheetChartDataRangeEvent(int32_t cancel) {
  xlsFrame* frame = GetSheetFrame();
  if (frame == nullptr) return 0;
  if (frame->isGroupProtected()) return kSheetChartProtected;
  const int32_t answer = SheetChartChangeDataRange(frame->charts(), cancel);
  // The document window shows the chart's cells as the selection, its
  // first cell active: the range the pick starts from, or the one a
  // cancelled pick put back.
  xlsChartFrame* chart = frame->charts().editChart();
  xlsDocWindow* window = frame->getDocWindow();
  if (answer == kSheetChartPicking && chart != nullptr && window != nullptr) {
    const xlsRange& r = chart->sourceRange;
    window->selectRange(r.row1, r.col1, r.row2, r.col2);
  }
  return answer;
}

int32_t SheetDeleteDataRangeChartObject() {
  xlsFrame* frame = GetSheetFrame();
  return frame != nullptr ? SheetChartEndDataRange(frame->charts()) : 0;
}

int32_t SheetGetChartInfo(uint8_t* record, size_t size) {
  xlsFrame* frame = GetSheetFrame();
  return frame != nullptr ? SheetChartGetInfo(frame->charts(), record, size) : 0;
}

int32_t SheetGetChartTypeInfo(uint8_t* record, size_t size) {
  xlsFrame* frame = GetSheetFrame();
  if (frame == nullptr) return 0;
  const int32_t answer = SheetChartGetTypeInfo(frame->charts(), record, size);
  if (answer == 1) {
    // The insert-all path reads the type and subtype from the request.
    frame->charts().request.newType = static_cast<int16_t>(get16(record, 2));
    frame->charts().request.newSubtype = static_cast<int16_t>(get16(record, 4));
  }
  return answer;
}
