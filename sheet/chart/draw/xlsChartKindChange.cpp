#include "sheet/chart/draw/xlsChartKindChange.h"

#include "sheet/chart/model/ChartAxisScale.h"
#include "sheet/chart/model/xlsChart.h"
#include "sheet/chart/model/xlsChartAxis.h"
#include "sheet/chart/model/xlsChartDataLabel.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/model/xlsChartSeries.h"
#include "sheet/frame/xlsFrameChartState.h"

namespace {

// Host types of the single-chart request.
enum HostType : int32_t {
  kHostColumn = 0, kHostBar = 1, kHostPie = 2, kHostLine = 3, kHostScatter = 4, kHostArea = 5,
  kHostDoughnut = 6, kHostRadar = 7, kHostSurface = 8, kHostBubble = 9, kHostCombination = 10
};

// The 3-D view's change bits: the rotation, the elevation and the
// perspective were set on purpose.
constexpr uint8_t kRotationSet = 1, kElevationSet = 2, kPerspectiveSet = 4;

void clearOptions(xlsChartRequest* r) { r->stacked = r->percent = r->clustered = 0; }

// The rotation put aside (a 3-D pie stands square to the viewer), and given
// back when it was put aside.
void putRotationAside(xlsChart* plot) {
  plot->types.savedRotY = plot->types.rotY;
  plot->types.rotY = 0;
  plot->viewFlags |= kRotationSet;
}
void restoreRotation(xlsChart* plot) {
  if (plot->types.savedRotY <= 0) return;
  plot->types.rotY = plot->types.savedRotY;
  plot->viewFlags |= kRotationSet;
}
void setElevation(xlsChart* plot, int32_t degrees) {
  plot->types.rotX = degrees;
  plot->elevation = static_cast<int16_t>(degrees);
  plot->viewFlags |= kElevationSet;
}

// The 3-D view a new chart is given: in perspective at distance 30, every
// value set on purpose.
void defaultView(xlsChart* plot) {
  plot->types.perspective = 30;
  plot->types.rightAngleAxes = 0;
  plot->viewFlags |= kRotationSet | kElevationSet | kPerspectiveSet;
}

void resetExplosions(xlsChart* plot) {
  for (int32_t i = 0; i < plot->getSeriesCount(); ++i) {
    xlsChartSeries* s = plot->getSeries(i);
    s->explosion = 0;
    for (int32_t k = 0; k < s->getPointCount(); ++k)
      if (xlsChartDataPoint* p = s->findPoint(k)) p->explosion = 0, p->ownExplosion = 0;
  }
}

// A solid line and a solid fill where the series (and each of its points
// with a format of its own) had none, and the automatic marker.
void solidLineAndFill(xlsChart* plot, bool line, bool fill, bool marker) {
  auto fix = [&](xlsChartArea& area) {
    if (line && area.line.style == kChartNoLine) area.line.set(1, area.line.color, area.line.weight, 1);
    if (fill && area.fill.pattern == 0) area.fill.pattern = 1;
  };
  for (int32_t i = 0; i < plot->getSeriesCount(); ++i) {
    xlsChartSeries* s = plot->getSeries(i);
    fix(s->area);
    if (marker) s->marker.automatic = 1;
    for (int32_t k = 0; k < s->getPointCount(); ++k)
      if (xlsChartDataPoint* p = s->findPoint(k))
        if (p->ownArea() != nullptr) fix(*p->ownArea());
  }
}

xlsChartCategoryScale* categoryScale(xlsChart* plot) {
  xlsChartAxis* axis = plot->getCategoryAxis();
  return axis != nullptr ? axis->categoryScale() : nullptr;
}
void setBetween(xlsChart* plot, bool between) {
  if (xlsChartCategoryScale* c = categoryScale(plot)) c->between = between ? 1 : 0;
}
// The depth axis of 3-D line, area and surface charts, made when missing.
xlsChartAxis* depthAxis(xlsChart* plot) {
  xlsChartAxis* axis = plot->getSeriesAxis();
  if (axis == nullptr) {
    axis = plot->createSeriesAxis();
    if (axis != nullptr) axis->setScaleKind(2);
  }
  return axis;
}

// The last step of several fix-ups: lines clustered, areas stacked and a
// 3-D pie's rotation put aside.
void byNewType(xlsChart* plot, int32_t type, xlsChartRequest* r) {
  if (type == kHostLine) {
    r->clustered = 1;
  } else if (type == kHostArea) {
    r->stacked = 1;
  } else if (type == kHostPie && plot->is3D != 0) {
    putRotationAside(plot);
  }
}

// The same step where lines cluster only when flat (a 3-D line chart has
// no options) and pies, doughnuts, radars and scatters are flat.
void byNewTypeFlat(xlsChart* plot, int32_t type, xlsChartRequest* r) {
  if (type == kHostLine) {
    if (plot->is3D == 0) {
      r->clustered = 1;
    } else {
      clearOptions(r);
    }
  } else if (type == kHostScatter || type == kHostDoughnut || type == kHostRadar) {
    plot->is3D = 0;
  } else if (type == kHostArea) {
    r->stacked = 1;
  }
}

// Columns, areas and bars (and lines turning into pies, doughnuts, radars
// or surfaces) lose their options.
void fromBars(xlsChart* plot, int32_t type, xlsChartRequest* r) {
  if (type == kHostPie) {
    clearOptions(r);
    if (plot->is3D != 0) putRotationAside(plot);
  } else if ((type == kHostLine && plot->is3D != 0) || type == kHostSurface) {
    clearOptions(r);
  } else if (type == kHostScatter || type == kHostDoughnut || type == kHostRadar) {
    clearOptions(r);
    plot->is3D = 0;
  }
}

// The point formats made explicit: a pie, doughnut or surface colours its
// points one by one.
void explicitPointFormats(xlsChart* plot) {
  for (int32_t i = 0; i < plot->getSeriesCount(); ++i) {
    xlsChartSeries* s = plot->getSeries(i);
    bool any = false;
    for (int32_t k = 0; k < s->getPointCount() && !any; ++k) {
      const xlsChartDataPoint* p = s->findPoint(k);
      any = p != nullptr && p->ownArea() != nullptr;
    }
    if (!any) continue;
    // Every point its own line and fill, as the series draws them.
    for (int32_t k = 0; k < s->getPointCount(); ++k) {
      xlsChartDataPoint* p = s->pointAt(k);
      if (p != nullptr && p->ownArea() == nullptr) p->createArea(s->area);
    }
  }
}

// The data labels' place in the new type, from the first series' label.
void labelPositions(xlsChart* plot, int32_t type, bool stacked) {
  if (type == kHostSurface) return;
  const xlsChartDataLabel* first = nullptr;
  for (int32_t i = 0; i < plot->getSeriesCount() && first == nullptr; ++i)
    if (plot->getSeries(i)->dataLabel) first = plot->getSeries(i)->dataLabel.get();
  if (first == nullptr || first->placement == 0 || first->flags == 0) return;
  const int16_t p = first->placement;
  const bool flat = plot->is3D == 0;
  auto in = [p](std::initializer_list<int16_t> list) {
    for (int16_t v : list)
      if (v == p) return true;
    return false;
  };
  int16_t place = 0;
  if (type == kHostPie) {
    place = in({1, 2, 3, 9}) ? p : 9;
  } else if (type == kHostBubble || type == kHostScatter || (type == kHostLine && flat)) {
    place = in({3, 5, 7, 8}) ? p : 6;
  } else if (type == kHostLine) {
    place = 0;
  } else if (flat && (type < kHostArea || type > kHostRadar)) {
    if (stacked) {
      place = p >= 2 && p <= 4 ? p : 4;
    } else {
      place = p >= 1 && p <= 4 ? p : 1;
    }
  }
  for (int32_t i = 0; i < plot->getSeriesCount(); ++i)
    if (plot->getSeries(i)->dataLabel) plot->getSeries(i)->dataLabel->placement = place;
}

}  // namespace

void SheetChartAdjustKindChange(xlsChartModel* chart, int16_t oldKind, xlsChartRequest* r, bool dimensionChanged) {
  if (chart == nullptr || r == nullptr) return;
  xlsChart* plot = chart->getPlot();
  const int32_t type = r->kind;
  // Host type 11 keeps the chart's kind: nothing to fix up.
  if (type == 11) return;
  const bool flat = plot->is3D == 0;
  switch (oldKind) {
    case xlsChartModel::kColumn:
    case xlsChartModel::kArea:
    case xlsChartModel::kBar:
      fromBars(plot, type, r);
      break;
    case xlsChartModel::kLine:
      if (type == kHostScatter) {
        // Lines become points: each series and point a marker by its place,
        // a solid line and a solid fill.
        clearOptions(r);
        plot->is3D = 0;
        auto solid = [](xlsChartArea* a) {
          a->line.set(1, a->line.color, a->line.weight, a->line.automatic);
          a->fill.pattern = 1;
        };
        for (int32_t i = 0; i < plot->getSeriesCount(); ++i) {
          xlsChartSeries* s = plot->getSeries(i);
          s->marker.markerType = xlsChartMarker::autoMarkerType(s->dataIndex());
          solid(&s->area);
          for (int32_t k = 0; k < s->getPointCount(); ++k)
            if (xlsChartDataPoint* p = s->findPoint(k))
              if (xlsChartArea* a = p->ownArea()) solid(a);
        }
      } else if (type == kHostPie || type == kHostDoughnut || type == kHostRadar || type == kHostSurface) {
        fromBars(plot, type, r);
      }
      break;
    case xlsChartModel::kCombination:
      // One axis group again, scaled automatically.
      plot->setValueAxisCount(1);
      for (int32_t i = 0; i < plot->getSeriesCount(); ++i) plot->getSeries(i)->setAxisGroup(0);
      if (xlsChartAxis* value = plot->getValueAxis(0))
        if (xlsChartValueScale* scale = value->valueScale())
          scale->autoFlags |= xlsChartCategoryScale::kAutoMinimum | xlsChartCategoryScale::kAutoMaximum;
      break;
    case xlsChartModel::kPie:
      if (type == kHostPie) {
        // A pie turning 3-D stands square and raised; turning flat it gets
        // its rotation back.
        if (!dimensionChanged) break;
        if (!flat) {
          putRotationAside(plot);
          setElevation(plot, 30);
        } else {
          restoreRotation(plot);
        }
        break;
      }
      resetExplosions(plot);
      plot->types.ofPieType = 0;
      restoreRotation(plot);
      byNewTypeFlat(plot, type, r);
      break;
    case xlsChartModel::kDoughnut:
      if (type == kHostDoughnut) break;
      resetExplosions(plot);
      byNewType(plot, type, r);
      break;
    case xlsChartModel::kScatter:
      if (type == kHostScatter) break;
      solidLineAndFill(plot, true, true, true);
      byNewType(plot, type, r);
      break;
    case xlsChartModel::kRadar:
      if (type == kHostRadar) break;
      plot->types.radarStyle = 0;
      byNewType(plot, type, r);
      break;
    case xlsChartModel::kSurface:
      if (type == kHostSurface) break;
      if (type == kHostPie && !flat) putRotationAside(plot);
      byNewTypeFlat(plot, type, r);
      plot->releaseSeriesAxis();
      break;
    default:
      break;
  }
  if (oldKind != xlsChartModel::kSurface && oldKind != xlsChartModel::kPie && oldKind != xlsChartModel::kDoughnut &&
      (type == kHostSurface || type == kHostPie || type == kHostDoughnut))
    explicitPointFormats(plot);
  labelPositions(plot, type, r->stacked != 0 || r->percent != 0);
}

void SheetChartApplyHostKindOptions(xlsChartModel* chart, const xlsChartRequest& r, bool isNew, int16_t oldKind) {
  if (chart == nullptr) return;
  xlsChart* plot = chart->getPlot();
  const bool flat = plot->is3D == 0;
  const bool stack = r.stacked != 0 || r.percent != 0;
  auto options = [plot](bool stacked, bool percent, bool clustered) {
    plot->stacked = stacked ? 1 : 0;
    plot->percent = stacked && percent ? 1 : 0;
    plot->clustered = clustered ? 1 : 0;
  };
  switch (r.kind) {
    case kHostColumn:
    case kHostBar:
      options(stack, r.percent != 0, stack ? r.clustered != 0 : true);
      plot->overlap = stack ? -100 : 0;
      setBetween(plot, true);
      plot->releaseSeriesAxis();
      break;
    case kHostPie:
      options(false, false, false);
      if (isNew) defaultView(plot);
      if (!flat) {
        plot->types.rotY = 0;
        setElevation(plot, 30);
      }
      break;
    case kHostLine:
      if (flat) {
        options(stack, r.percent != 0, false);
        plot->releaseSeriesAxis();
      } else {
        options(false, false, false);
        plot->overlap = -100;
        depthAxis(plot);
        if (isNew) defaultView(plot);
      }
      // Lines for the series that had none, with their automatic markers.
      for (int32_t i = 0; i < plot->getSeriesCount(); ++i) {
        xlsChartSeries* s = plot->getSeries(i);
        if (s->area.line.style == kChartNoLine) {
          s->area.line.set(1, s->area.line.color, s->area.line.weight, 1);
          s->autoLine = 1;
          s->marker.automatic = 1;
        }
        for (int32_t k = 0; k < s->getPointCount(); ++k) {
          if (xlsChartDataPoint* p = s->findPoint(k)) {
            xlsChartArea* a = p->ownArea();
            if (a != nullptr && a->line.style == kChartNoLine) a->line.set(1, a->line.color, a->line.weight, 1);
          }
        }
      }
      setBetween(plot, true);
      break;
    case kHostScatter:
      options(false, false, false);
      if (oldKind != xlsChartModel::kScatter) {
        // Points only: no line, a fill and the automatic marker.
        for (int32_t i = 0; i < plot->getSeriesCount(); ++i) {
          xlsChartSeries* s = plot->getSeries(i);
          s->area.line.set(kChartNoLine, s->area.line.color, s->area.line.weight, 0);
          s->autoLine = 0;
        }
        solidLineAndFill(plot, false, true, true);
      }
      break;
    case kHostArea:
      options(stack, r.percent != 0, !stack && flat);
      if (isNew) defaultView(plot);
      setBetween(plot, false);
      if (!flat && !stack) {
        depthAxis(plot);
      } else {
        plot->releaseSeriesAxis();
      }
      break;
    case kHostDoughnut:
      options(false, false, false);
      break;
    case kHostRadar:
      options(false, false, false);
      if (oldKind != xlsChartModel::kRadar) solidLineAndFill(plot, true, true, false);
      plot->types.radarStyle = 0;
      setBetween(plot, true);
      break;
    case kHostSurface: {
      options(false, false, false);
      plot->is3D = 1;
      plot->overlap = -100;
      setBetween(plot, false);
      xlsChartAxis* depth = plot->getSeriesAxis();
      if (depth == nullptr) {
        depth = plot->createSeriesAxis();
        if (depth != nullptr) depth->setScaleKind(0);
      }
      if (depth != nullptr)
        if (xlsChartCategoryScale* c = depth->categoryScale()) c->between = 0;
      if (isNew && oldKind != xlsChartModel::kSurface) defaultView(plot);
      break;
    }
    default:
      // Bubbles and combinations keep their options (the bubbles' X axis
      // takes values with the kind).
      break;
  }
}
