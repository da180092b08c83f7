#include "sheet/chart/draw/xlsChartTypeView.h"

#include <algorithm>

#include "sheet/chart/model/ChartAxisScale.h"
#include "sheet/chart/model/xlsChart.h"
#include "sheet/chart/model/xlsChartAxis.h"
#include "sheet/chart/model/xlsChartDataLabel.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/model/xlsChartSeries.h"

namespace {

bool oneOf(int32_t v, std::initializer_list<int32_t> values) {
  return std::find(values.begin(), values.end(), v) != values.end();
}

// A new 3-D chart is seen in perspective, 30 deep.
void perspectiveView(xlsChart* plot) {
  plot->types.perspective = 30;
  plot->types.rightAngleAxes = 0;
  plot->perspective = 30;
}

void setElevation(xlsChart* plot, int32_t degrees) {
  plot->types.rotX = degrees;
  plot->elevation = static_cast<int16_t>(degrees);
}

void ensureDepthAxis(xlsChart* plot) {
  if (plot->getSeriesAxis() == nullptr) plot->createSeriesAxis()->reset();
}

// Categories between the tick marks (columns, bars, radar) or on them
// (areas, surfaces).
void setBetween(xlsChart* plot, uint8_t between) {
  xlsChartAxis* category = plot->getCategoryAxis();
  if (category != nullptr && category->categoryScale() != nullptr) category->categoryScale()->between = between;
}

void setExplosions(xlsChart* plot, int32_t explosion) {
  for (int32_t i = 0; i < plot->getSeriesCount(); ++i) {
    xlsChartSeries* s = plot->getSeries(i);
    s->explosion = explosion;
    for (int32_t k = 0; k < s->getPointCount(); ++k)
      if (xlsChartDataPoint* point = s->findPoint(k)) point->explosion = explosion, point->ownExplosion = 0;
  }
}

// The first series explodes by 25 when it does not explode yet; every slice
// follows it.
void explodeFirst(xlsChart* plot) {
  if (plot->getSeriesCount() == 0) return;
  const int32_t first = plot->getSeries(0)->explosion;
  setExplosions(plot, first != 0 ? first : 25);
}

// A series without bubble sizes shows each point at size 1.
void giveBubbleSizes(xlsChart* plot) {
  for (int32_t i = 0; i < plot->getSeriesCount(); ++i) {
    xlsChartSeries* s = plot->getSeries(i);
    const std::vector<uint8_t>& given = s->options.hasSize;
    if (std::find(given.begin(), given.end(), 1) != given.end()) continue;
    for (int32_t k = 0; k < s->getPointCount(); ++k) s->options.setBubbleSize(k, 1.0);
  }
}

}  // namespace

void SheetChartApplyTypeView(xlsChart* plot, int32_t type, int32_t sub, bool edit) {
  if (plot == nullptr) return;
  xlsChartGroupOptions& o = plot->types;
  switch (type) {
    case 0:
      // The 3-D columns with the series in depth.
      if (oneOf(sub, {7, 11, 15, 19})) {
        if (!edit) perspectiveView(plot);
        ensureDepthAxis(plot);
      }
      setBetween(plot, 1);
      break;
    case 1:
      setBetween(plot, 1);
      break;
    case 2:
      if (sub == 3 || sub == 6) {
        // Pie of pie and bar of pie: the second plot three quarters of the
        // first, 100 % of a plot apart, the split by position left
        // automatic (the last third).
        o.ofPieType = static_cast<int16_t>(sub == 3 ? 1 : 2);
        o.secondPieSize = 75;
        plot->gapWidth = 100;
        o.splitType = 0;
        o.splitPosGiven = 0;
      }
      if (!edit) {
        if (sub == 2 || sub == 5) {
          o.rotY = 0;
          setElevation(plot, 30);
        }
        perspectiveView(plot);
      }
      break;
    case 3:
      if (sub == 7) {
        if (!edit) perspectiveView(plot);
        ensureDepthAxis(plot);
      }
      break;
    case 4:
      // Markers only: their outlines are the chart's own again.
      if (sub == 1 && plot->model() != nullptr) plot->model()->outlineStyle = 0;
      break;
    case 5:
      if (sub >= 4 && !edit) perspectiveView(plot);
      if (sub == 4) ensureDepthAxis(plot);
      setBetween(plot, 0);
      break;
    case 7:
      setBetween(plot, 1);
      break;
    case 8:
      if (sub >= 3) {
        // Seen from above.
        setElevation(plot, 90);
        o.rotY = 0;
        o.perspective = 0;
        plot->perspective = 0;
        o.rightAngleAxes = 0;
      } else if (!edit) {
        perspectiveView(plot);
      }
      setBetween(plot, 0);
      ensureDepthAxis(plot);
      break;
    case 9:
      o.sizeRepresents = 1;
      giveBubbleSizes(plot);
      break;
    default:
      break;
  }
  // An automatic plot area of a flat chart with axes is laid out as the
  // inner plot (its axes outside); pies, doughnuts, surfaces and 3-D charts
  // as the whole plot.
  if (plot->layout.automatic != 0) plot->layout.inner = plot->is3D == 0 && type != 2 && type != 6 && type != 8 ? 1 : 0;
}

int16_t SheetChartLabelPlacementFor(int32_t type, bool flat, bool stacked, int16_t p) {
  using L = xlsChartDataLabel;
  if (type == 2) return oneOf(p, {L::kOutsideEnd, L::kInsideEnd, L::kCentre, L::kBestFit}) ? p : static_cast<int16_t>(L::kBestFit);
  if (type == 4 || type == 9 || (type == 3 && flat))
    return oneOf(p, {L::kCentre, L::kAbove, L::kLeft, L::kRight}) ? p : static_cast<int16_t>(L::kBelow);
  if (type == 3 || type == 5 || type == 6 || type == 7 || !flat) return L::kDefault;
  if (!stacked) return L::kOutsideEnd;
  return oneOf(p, {L::kInsideEnd, L::kCentre, L::kInsideBase}) ? p : static_cast<int16_t>(L::kInsideBase);
}

void SheetChartAdjustTypeChange(xlsChart* plot, int32_t type, int32_t sub, int32_t oldType, int32_t oldSub) {
  if (plot == nullptr || (type == oldType && sub == oldSub)) return;
  xlsChartGroupOptions& o = plot->types;
  const bool pie3D = sub == 2 || sub == 5;
  // By the type the chart had.
  if (oneOf(oldType, {0, 1, 3, 4, 5, 7, 9}) && type == 2) {
    if (pie3D) {
      o.savedRotY = o.rotY;
      o.rotY = 0;
    }
  } else if (oldType == 2 && type == 2) {
    // A flat pie turning 3-D starts at its first slice's own angle; the
    // elevation (degrees above the plane here) stays.
    if (pie3D && !(oldSub == 2 || oldSub == 5)) {
      o.savedRotY = o.rotY;
      o.rotY = 0;
    }
    // Leaving the pie of pie (a change between its two kinds keeps it).
    if (sub != 3 && sub != 6) o.ofPieType = 0;
    if (sub == 1 || sub == 2) setExplosions(plot, 0);
  } else if (oldType == 2) {
    if (type == 6 && sub == 2) {
      explodeFirst(plot);
    } else {
      setExplosions(plot, 0);
      o.ofPieType = 0;
      if (o.savedRotY > 0) o.rotY = o.savedRotY;
    }
  } else if (oldType == 6) {
    // An exploded pie or doughnut keeps its slices apart.
    if ((type == 2 && (sub == 4 || sub == 5)) || (type == 6 && sub == 2))
      explodeFirst(plot);
    else
      setExplosions(plot, 0);
  } else if (oldType == 8 && type == 8 && !(oldSub == 1 || oldSub == 2) && (sub == 1 || sub == 2)) {
    // From the view from above back to the standard surface view.
    o.rotY = 30;
    setElevation(plot, 25);
    o.perspective = 0;
    plot->perspective = 0;
    o.rightAngleAxes = 0;
  }
  // The depth axis stays only where the new type shows the series in depth.
  const bool depth = (type == 0 && oneOf(sub, {7, 11, 15, 19})) || (type == 3 && sub == 7) ||
                     (type == 5 && sub == 4) || (type == 8 && (sub == 1 || sub == 2));
  if (!depth) {
    plot->releaseSeriesAxis();
  } else if (plot->getSeriesAxis() != nullptr && o.rotY == 20 && o.rotX == 15 && o.rightAngleAxes != 0) {
    // The plain view of before takes the perspective of a new 3-D chart.
    perspectiveView(plot);
  }
  // Data labels move to a place the new type has.
  if (type == 8) return;
  int16_t p = 0;
  for (int32_t i = 0; i < plot->getSeriesCount() && p == 0; ++i) {
    const xlsChartDataLabel* label = plot->getSeries(i)->dataLabel.get();
    if (label != nullptr && label->placement != 0 && label->flags != 0) p = label->placement;
  }
  if (p == 0) return;
  const int16_t q = SheetChartLabelPlacementFor(type, plot->is3D == 0, plot->stacked != 0, p);
  for (int32_t i = 0; i < plot->getSeriesCount(); ++i)
    if (xlsChartDataLabel* label = plot->getSeries(i)->dataLabel.get()) label->placement = q;
}
