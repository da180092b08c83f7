// The axes of the selected chart as the host's axes dialog reads and
// writes them.
#include <cmath>
#include <cstring>

#include "sheet/chart/draw/xlsChartDrawing.h"
#include "sheet/chart/draw/xlsChartFrameCommands.h"
#include "sheet/chart/model/ChartAxisScale.h"
#include "sheet/chart/model/xlsChartAxis.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/model/xlsChartSeries.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsFrameChartState.h"
#include "sheet/objects/xlsChartCommands.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"

namespace {

// Byte offsets of the record's per-axis arrays, five entries each: one byte per axis from kExist,
// kInfo and kScale, four from kAlignment and kUnit, eight from kLogBase. The log bases thus run
// from 48 to 87 and the units start at 88; kTrend is a single byte for the whole chart.
constexpr size_t kExist = 4, kInfo = 9, kAlignment = 16, kScale = 36, kLogBase = 48, kUnit = 88, kTrend = 108;
constexpr int32_t kAxisColour = 23;

void put16(uint8_t* p, size_t at, int32_t v) {
  p[at] = static_cast<uint8_t>(v & 0xFF);
  p[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
// Low byte first whatever the machine's byte order. The value is made unsigned before the shift,
// so -1 gives four bytes of 0xFF.
void put32(uint8_t* p, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) p[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}
int32_t get32(const uint8_t* p, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p[at + static_cast<size_t>(i)]) << (8 * i);
  return static_cast<int32_t>(v);
}
// The bit pattern is copied to an integer and written low byte first, which getDouble reverses
// exactly.
void putDouble(uint8_t* p, size_t at, double v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof v);
  for (int i = 0; i < 8; ++i) p[at + static_cast<size_t>(i)] = static_cast<uint8_t>(bits >> (8 * i));
}
double getDouble(const uint8_t* p, size_t at) {
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(p[at + static_cast<size_t>(i)]) << (8 * i);
  double v = 0;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// frameOut is filled even when no model is found, so callers test the returned model before using
// the frame.
xlsChartModel* selectedModel(const xlsFrameChartState& state, xlsChartFrame** frameOut = nullptr) {
  xlsChartFrame* frame = state.singleSelectedChart();
  if (frameOut != nullptr) *frameOut = frame;
  xlsChartDrawing* drawing = SheetChartDrawingOfFrame(frame);
  return drawing != nullptr ? drawing->model() : nullptr;
}

// Whether axis index i exists for the chart's kind.
bool axisExists(const xlsChartModel* chart, int32_t i) {
  const xlsChart* plot = chart->getPlot();
  const int16_t kind = chart->getChartType();
  switch (i) {
    case 0: return kind != xlsChartModel::kRadar;
    case 1: return true;
    case 2:
      // Columns count here only when 3-D and not clustered; clustered 3-D columns have no axis of
      // index 2.
      return kind == xlsChartModel::kSurface ||
             (plot->is3D != 0 && (kind == xlsChartModel::kLine || kind == xlsChartModel::kArea ||
                                  (kind == xlsChartModel::kColumn && plot->clustered == 0)));
    case 3: return kind == xlsChartModel::kCombination;
    // A combination chart reports index 4 even with a single value axis; axisAt then gives null,
    // so callers check both.
    case 4: return kind == xlsChartModel::kCombination || plot->getValueAxisCount() == 2;
    default: return false;
  }
}

// The model axis of index i (0 and 1 exchanged in bar charts).
xlsChartAxis* axisAt(const xlsChartModel* chart, int32_t i) {
  const xlsChart* plot = chart->getPlot();
  const bool bar = chart->getChartType() == xlsChartModel::kBar;
  // In a bar chart index 0 leads to the value axis and index 1 to the category axis, so reading
  // and writing must both come through here to agree.
  if (bar && (i == 0 || i == 1)) i = 1 - i;
  switch (i) {
    case 0: return plot->getCategoryAxis();
    case 1: return plot->getValueAxis(0);
    case 2: return plot->getSeriesAxis();
    case 4: return plot->getValueAxisCount() == 2 ? plot->getValueAxis(1) : nullptr;
    default: return nullptr;
  }
}

// Label turns as the host codes them: 90, 45, 0, 135 and 180 degrees.
int32_t alignmentOf(int16_t rotation) {
  switch (rotation) {
    case 90: return 0;
    case 45: return 1;
    case 0: return 2;
    case 135: return 3;
    case 180: return 4;
    // A turn outside the five codes, such as 30 degrees, reads as -1. SheetChartSetAxesInfo
    // ignores that code, so writing the record back keeps the turn.
    default: return -1;
  }
}

}  // namespace

// Fills the record from the selected chart with the bits SheetChartSetAxesInfo reads back. An
// answer of 0 means nothing was written.
int32_t SheetChartGetAxesInfo(const xlsFrameChartState& state, uint8_t* p, size_t size) {
  if (p == nullptr || size < kSheetChartAxesRecordSize) return 0;
  xlsChartModel* chart = selectedModel(state);
  if (chart == nullptr) return 0;
  const int32_t hostType = SheetHostTypeOfChartKind(chart->getChartType());
  put16(p, 2, hostType);
  const int16_t kind = chart->getChartType();
  // These kinds have no axes: only the host type at offset 2 is filled, and the call still
  // succeeds.
  if (kind == xlsChartModel::kPie || kind == xlsChartModel::kDoughnut) return 1;
  for (int32_t i = 0; i < 5; ++i) {
    const size_t k = static_cast<size_t>(i);
    // Written before the axis is looked up, so an absent axis carries "no known turn" rather than
    // code 0, which would mean 90 degrees.
    put32(p, kAlignment + 4 * k, -1);
    const bool exists = axisExists(chart, i);
    p[kExist + k] = exists ? 1 : 0;
    const xlsChartAxis* axis = exists ? axisAt(chart, i) : nullptr;
    if (axis == nullptr) continue;
    const xlsChartValueScale* value = axis->valueScale();
    uint8_t info = 0;
    if (axis->line.style != kChartNoLine) info |= 1;
    if (axis->majorTick.kind != 0) info |= 2;
    if (axis->getTitle() != nullptr) info |= 4;
    if (axis->majorGridlines.visible) info |= 8;
    if (axis->tickLabelPos != 0) info |= 16;
    // Bit 32 marks an axis without a value scale, and also index 0 under host types 4 and 9 even
    // if it has one. Such an axis can carry both this bit and bit 1 of the scale byte.
    if (value == nullptr || (i == 0 && (hostType == 4 || hostType == 9))) info |= 32;
    p[kInfo + k] = info;
    put32(p, kAlignment + 4 * k, alignmentOf(axis->labelRotation));
    uint8_t scale = 0;
    if (value != nullptr) {
      scale |= 1;
      if (value->isLogarithmic()) scale |= 2;
      if (axis->getUnitsLabel() != nullptr) scale |= 4;
      // A linear scale reports base 10, so the field holds a usable number either way.
      putDouble(p, kLogBase + 8 * k, value->isLogarithmic() ? value->logBase : 10.0);
      put32(p, kUnit + 4 * k, value->displayUnit);
    }
    if ((info & 32) != 0 && axis->getScale() != nullptr && axis->getScale()->isReversed()) scale |= 8;
    p[kScale + k] = scale;
  }
  uint8_t trend = 0;
  const xlsChart* plot = chart->getPlot();
  // One series with a trendline is enough; the loop stops at the first.
  for (int32_t s = 0; s < plot->getSeriesCount() && trend == 0; ++s)
    if (!plot->getSeries(s)->options.trendlines.empty()) trend = 1;
  p[kTrend] = trend;
  return 1;
}

// Applies the record axis by axis to the selected chart. Protection is tested first, so a
// protected sheet gets its own answer even for a null or short record.
int32_t SheetChartSetAxesInfo(xlsFrameChartState& state, const uint8_t* p, size_t size) {
  if (state.selectionSheet() != nullptr && state.selectionSheet()->isProtected()) return kSheetChartProtected;
  xlsChartFrame* frame = nullptr;
  xlsChartModel* chart = selectedModel(state, &frame);
  if (p == nullptr || size < kSheetChartAxesRecordSize || chart == nullptr) return 0;
  state.request.kind = static_cast<int16_t>(p[2] | (p[3] << 8));
  // One edit covers the whole record. It is recorded after the checks, so a refused call leaves
  // none, and before the first change to an axis.
  state.recordEdit(kSheetChartChangeFlags, kSheetChartChangeAction, frame->getId());
  // The reverse of alignmentOf, indexed by the code: 3 gives 135 degrees.
  static const int16_t kRotations[5] = {90, 45, 0, 135, 180};
  for (int32_t i = 0; i < 5; ++i) {
    const size_t k = static_cast<size_t>(i);
    if (p[kExist + k] != 1 || i == 3) continue;
    xlsChartAxis* axis = axisAt(chart, i);
    if (axis == nullptr) continue;
    const uint8_t info = p[kInfo + k];
    // The axis line, ticks, title, gridlines and labels.
    if ((info & 1) != 0 && axis->line.style == kChartNoLine) axis->line.set(1, kAxisColour, axis->line.weight, 0);
    // The line is touched only when its visibility changes, so a visible line keeps its own style
    // and colour. Hiding keeps colour and weight.
    if ((info & 1) == 0 && axis->line.style != kChartNoLine) axis->line.set(kChartNoLine, axis->line.color, axis->line.weight, 0);
    if ((info & 2) != 0) {
      // Kind 3 is only the default for ticks being switched on; ticks already shown keep their
      // kind.
      if (axis->majorTick.kind == 0) axis->majorTick.kind = 3;
    } else {
      axis->majorTick.kind = 0;
    }
    if ((info & 4) != 0) {
      if (axis->getTitle() == nullptr) {
        xlsChartTitle* title = axis->addTitle(false);
        title->setText("Axis Title");
        // Index 1 is the value axis, or the category axis of a bar chart after the exchange in
        // axisAt. Only a newly added title is turned; an existing one keeps its text and rotation.
        if (i == 1) title->rotation = 90;
      }
    } else {
      axis->removeTitle();
    }
    if ((info & 8) != 0 && !axis->majorGridlines.visible) {
      axis->majorGridlines.visible = true;
      axis->majorGridlines.line.set(1, kAxisColour, axis->majorGridlines.line.weight, 0);
    } else if ((info & 8) == 0) {
      axis->majorGridlines.visible = false;
    }
    if ((info & 16) != 0) {
      if (axis->tickLabelPos == 0) axis->tickLabelPos = 2;
    } else {
      axis->tickLabelPos = 0;
    }
    const int32_t alignment = get32(p, kAlignment + 4 * k);
    // Any other code, -1 included, leaves both the turn and its automatic setting alone.
    if (alignment >= 0 && alignment <= 4) {
      axis->labelRotation = kRotations[alignment];
      axis->autoRotation = 0;
    }
    const uint8_t scale = p[kScale + k];
    xlsChartValueScale* value = axis->valueScale();
    if ((scale & 1) != 0 && value != nullptr) {
      const bool log = (scale & 2) != 0;
      if (log != value->isLogarithmic()) {
        // Back to automatic bounds on a change of the scale's kind.
        value->autoFlags = 15;
        value->logarithmic = log ? 1 : 0;
      }
      const double base = getDouble(p, kLogBase + 8 * k);
      // A base must be finite and above 1, since the logarithm of 1 is zero and cannot scale
      // anything. A base of 1, infinity or not-a-number falls back to 10.
      value->setLogBase(log && std::isfinite(base) && base > 1 ? base : 10.0);
      const int32_t unit = get32(p, kUnit + 4 * k);
      value->setDisplayUnit(unit);
      if ((scale & 4) != 0) {
        // Tests the unit held after setDisplayUnit, so the order matters: no label is added while
        // the display unit is 0.
        if (axis->getUnitsLabel() == nullptr && value->displayUnit != 0) axis->addTitle(true);
      } else {
        axis->removeUnitsLabel();
      }
      value->scaleValid = 0;
      frame->refresh();
    }
    if (axis->getScale() != nullptr) axis->getScale()->reversed = (scale & 8) != 0 ? 1 : 0;
    axis->notifyChanged();
  }
  chart->markDirty();
  // Both answers come after the changes were made: -2 says the record's trend byte was set, not
  // that the call was refused.
  return p[kTrend] != 0 ? -2 : 1;
}

int32_t SheetChartAxesEvent(const uint8_t* record, size_t size) {
  xlsFrame* frame = GetSheetFrame();
  return frame != nullptr ? SheetChartSetAxesInfo(frame->charts(), record, size) : 0;
}

int32_t SheetGetChartAxesInfo(uint8_t* record, size_t size) {
  xlsFrame* frame = GetSheetFrame();
  return frame != nullptr ? SheetChartGetAxesInfo(frame->charts(), record, size) : 0;
}
