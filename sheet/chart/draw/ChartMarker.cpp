#include "sheet/chart/draw/ChartMarker.h"

#include "common/geometry/KrPoint.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "sheet/chart/draw/ChartGraphics.h"
#include "sheet/chart/model/xlsChartSeries.h"

int32_t ChartMarkerPainter::diameter(const ChartGraphics* g, const xlsChartMarker& marker, bool forceAuto) {
  const int32_t twips = (marker.automatic || forceAuto) ? marker.autoSize : marker.size;
  const int32_t s = g->px(twips < 0 ? 0 : twips > 14400 ? 14400 : twips, 1);
  return (s + 1) & ~1;
}

void ChartMarkerPainter::drawMarker(ChartGraphics* g, const xlsChartMarker& marker, int32_t x, int32_t y, bool forceAuto) {
  if (g == nullptr || g->painter() == nullptr || marker.markerType == xlsChartMarker::kNone) return;
  KrPainter* p = g->painter();
  const int32_t d = diameter(g, marker, forceAuto);
  const int32_t h = d / 2;
  const uint32_t fill = g->colourRef(marker.fillColor), line = g->colourRef(marker.lineColor);
  KrPen pen(0, 1, line);
  KrBrush brush(fill);
  KrPen* oldPen = p->selectPen(&pen);
  KrBrush* oldBrush = p->selectBrush(&brush);
  const auto polygon = [&](const KrPoint* points, uint32_t n) {
    if (!marker.noFill) p->fillPolygon(points, n);
    if (!marker.noLine) p->framePolygon(points, n);
  };
  switch (marker.markerType) {
    case xlsChartMarker::kDiamond: {
      const KrPoint pts[] = {{x, y - h}, {x - h, y}, {x, y + h}, {x + h, y}};
      polygon(pts, 4);
      break;
    }
    case xlsChartMarker::kTriangle: {
      const KrPoint pts[] = {{x, y - h}, {x - h, y + h}, {x + h, y + h}};
      polygon(pts, 3);
      break;
    }
    case xlsChartMarker::kDownTriangle: {
      const KrPoint pts[] = {{x, y + h}, {x - h, y - h}, {x + h, y - h}};
      polygon(pts, 3);
      break;
    }
    case xlsChartMarker::kX:
    case xlsChartMarker::kStar:
    case xlsChartMarker::kPlus:
      if (marker.markerType != xlsChartMarker::kPlus) {
        p->drawLine(x - h, y - h, x + h, y + h);
        p->drawLine(x - h, y + h, x + h, y - h);
      }
      if (marker.markerType != xlsChartMarker::kX) p->drawLine(x, y - h, x, y + h);
      if (marker.markerType == xlsChartMarker::kPlus) p->drawLine(x - h, y, x + h, y);
      break;
    case xlsChartMarker::kDot:
    case xlsChartMarker::kDash: {
      const int32_t t = d / 5 > 0 ? d / 5 : 1;
      g->fillRect(x - h, y - t / 2, x + h, y - t / 2 + t, marker.noFill ? line : fill);
      break;
    }
    case xlsChartMarker::kCircle:
      if (!marker.noFill) p->fillEllipse(x - h, y - h, x + h, y + h);
      if (!marker.noLine) p->frameEllipse(x - h, y - h, x + h, y + h);
      break;
    default:
      if (!marker.noFill) g->fillRect(x - h, y - h, x + h, y + h, fill);
      if (!marker.noLine) {
        const KrPoint pts[] = {{x - h, y - h}, {x + h - 1, y - h}, {x + h - 1, y + h - 1}, {x - h, y + h - 1}};
        p->framePolygon(pts, 4);
      }
      break;
  }
  p->selectBrush(oldBrush);
  p->selectPen(oldPen);
}
