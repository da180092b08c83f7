#include "sheet/chart/draw/ChartSurfacePlot.h"

#include <algorithm>
#include <cmath>

#include "sheet/chart/draw/Chart3DBars.h"
#include "sheet/chart/draw/Chart3DProjection.h"
#include "sheet/chart/draw/ChartGraphics.h"
#include "sheet/chart/draw/ChartShapes.h"
#include "sheet/chart/draw/xlsChartDrawable.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/model/xlsChartStyle.h"

namespace {

// At most this many bands and grid cells are drawn.
constexpr int32_t kMaxBands = 64;
constexpr int64_t kMaxCells = 200000;

std::vector<ChartSurfacePlot::Vertex> clipAbove(const std::vector<ChartSurfacePlot::Vertex>& in, double limit,
                                                bool keepAbove) {
  std::vector<ChartSurfacePlot::Vertex> out;
  const size_t n = in.size();
  for (size_t i = 0; i < n; ++i) {
    const auto& a = in[i];
    const auto& b = in[(i + 1) % n];
    const bool ain = keepAbove ? a.v >= limit : a.v <= limit;
    const bool bin = keepAbove ? b.v >= limit : b.v <= limit;
    if (ain) out.push_back(a);
    if (ain != bin && b.v != a.v) {
      const double t = (limit - a.v) / (b.v - a.v);
      out.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), limit});
    }
  }
  return out;
}

}  // namespace

namespace {

// A grid cell is split along the diagonal whose two corners stand lower on
// the value scale together, so that a ridge between two high corners is
// not cut into a valley (a-e: first point of the first series to the next
// point of the next series; b-d: the other two corners).
bool lowDiagonalIsAE(const xlsChartValueScale& scale, double a, double e, double b, double d) {
  return scale.toScale(a, false) + scale.toScale(e, false) <= scale.toScale(b, false) + scale.toScale(d, false);
}

}  // namespace

std::vector<ChartSurfacePlot::Vertex> ChartSurfacePlot::clipToBand(const std::vector<Vertex>& polygon, double low,
                                                                   double high) {
  return clipAbove(clipAbove(polygon, low, true), high, false);
}

void ChartSurfaceBand::setFormats(const xlsFillFormat& fillSource, const xlsLineFormat& lineSource) {
  fill.pattern = fillSource.pattern;
  fill.fore = fillSource.foreColor;
  fill.back = fillSource.backColor;
  fill.automatic = fillSource.automatic;
  line.style = lineSource.style;
  line.color = lineSource.color;
  line.weight = lineSource.weight;
  line.automatic = lineSource.automatic;
}

std::unique_ptr<ChartSeriesRenderer> ChartSurfacePlot::createSeriesRenderer(xlsChartSeries*, int32_t index) {
  return std::make_unique<ChartSurfaceSeries>(this, index);
}

void ChartSurfacePlot::addTriangle(const Vertex& p, const Vertex& q, const Vertex& r, int32_t diagonal) {
  triangles_.insert(triangles_.end(), {p, q, r});
  diagonals_.push_back(static_cast<uint8_t>(diagonal));
}

void ChartSurfacePlot::layout(ChartGraphics* g, const xlsRect& box, bool inner) {
  ChartAxesPlot::layout(g, box, inner);
  bands_.clear();
  triangles_.clear();
  diagonals_.clear();
  shades_.clear();
  if (areas_.empty()) return;
  ChartAxisObj& cat = areas_[0]->categoryAxis;
  ChartAxisObj& val = areas_[0]->valueAxis;
  xlsChartAxis* vm = val.getModel();
  xlsChartValueScale* scale = vm != nullptr ? vm->valueScale() : nullptr;
  if (scale == nullptr) return;
  // The bands: one per major division of the value axis.
  const std::vector<double> ticks = scale->majorTickValues();
  xlsChartModel* chart = model();
  // Band i of n takes the automatic colour the chart's style gives index i
  // of n (the workbook's theme accents, graded past the sixth; a binary
  // workbook's palette colours).
  const int32_t bandCount = std::min(static_cast<int32_t>(ticks.size()) - 1, kMaxBands);
  const xlsChartHost* host = chart->getOwner();
  const bool styled = host == nullptr || host->isOoxmlWorkbook();
  for (size_t i = 0; i + 1 < ticks.size() && static_cast<int32_t>(i) < kMaxBands; ++i) {
    ChartSurfaceBand b(static_cast<int16_t>(i));
    b.low = scale->fromScale(ticks[i]);
    b.high = scale->fromScale(ticks[i + 1]);
    int32_t colour = xlsChartStyle::seriesColor(chart, static_cast<int32_t>(i), bandCount, chart->styleNumber, styled);
    // A band the file formats keeps its own fill.
    const xlsChartSeries* first = model()->getPlot()->getSeriesCount() > 0 ? model()->getPlot()->getSeries(0) : nullptr;
    int32_t lineColour = -1;
    for (size_t k = 0; first != nullptr && k < first->bandFormats.size(); ++k) {
      const xlsChartBandFormat& own = first->bandFormats[k];
      if (own.index != static_cast<int32_t>(i) || (own.flags & 2) == 0 || !own.format) continue;
      // Its line too (the legend frames the band's key in it, and the band's
      // polygons are outlined with it).
      b.setFormats(own.format->area.fill, own.format->area.line);
      if (own.format->area.fill.pattern > 0) colour = own.format->area.fill.foreColor;
      const xlsLineFormat& line = own.format->area.line;
      if (line.style != kChartNoLine && line.automatic == 0 && line.colorAuto == 0) lineColour = line.color;
    }
    b.bgr = g->colourRef(colour);
    b.lineBgr = lineColour >= 0 ? g->colourRef(lineColour) : b.bgr;
    b.lowText = formatValue(*scale, vm->numberFormat, false, b.low);
    b.highText = formatValue(*scale, vm->numberFormat, false, b.high);
    b.text = b.lowText + "-" + b.highText;
    bands_.push_back(b);
  }
  // The grid: categories across the category axis, series from the bottom
  // of the plot to its top.
  std::vector<const xlsChartSeries*> rows;
  for (const auto& r : renderers_)
    if (r->series() != nullptr && r->series()->isVisible()) rows.push_back(r->series());
  const int32_t columns = std::min(model()->getPlot()->getCategoryCount(), xlsChartModel::kMaxValidPoints);
  if (rows.size() < 1 || columns < 2 ||
      static_cast<int64_t>(rows.size()) * static_cast<int64_t>(columns) > kMaxCells)
    return;
  const int32_t count = static_cast<int32_t>(rows.size());
  if (model()->getPlot()->is3D) {
    layout3D(rows, columns, *scale);
    return;
  }
  const auto yOf = [&](int32_t s) {
    if (count == 1) return static_cast<double>(inner_.y + inner_.height / 2);
    return inner_.y + inner_.height - static_cast<double>(s) * inner_.height / (count - 1);
  };
  const auto xOf = [&](int32_t c) {
    const int32_t n = std::max(1, columns - 1);
    return inner_.x + static_cast<double>(c) * inner_.width / n;
  };
  (void)cat;
  const auto value = [&](int32_t s, int32_t c, double* v) { return rows[static_cast<size_t>(s)]->valueAt(c, v); };
  // One row of series: strips between neighbouring series (a single series
  // is a strip of its own height).
  const int32_t strips = std::max(1, count - 1);
  for (int32_t s = 0; s < strips; ++s) {
    const int32_t s2 = count == 1 ? 0 : s + 1;
    for (int32_t c = 0; c + 1 < columns; ++c) {
      double v00 = 0, v01 = 0, v10 = 0, v11 = 0;
      if (!value(s, c, &v00) || !value(s, c + 1, &v01) || !value(s2, c, &v10) || !value(s2, c + 1, &v11)) continue;
      const double y0 = count == 1 ? inner_.y + inner_.height : yOf(s), y1 = count == 1 ? inner_.y : yOf(s2);
      const Vertex a{xOf(c), y0, v00}, b{xOf(c + 1), y0, v01}, d{xOf(c), y1, v10}, e{xOf(c + 1), y1, v11};
      if (lowDiagonalIsAE(*scale, v00, v11, v01, v10)) {
        addTriangle(a, b, e, 2);
        addTriangle(a, e, d, 0);
      } else {
        addTriangle(a, b, d, 1);
        addTriangle(b, e, d, 2);
      }
    }
  }
}

void ChartSurfacePlot::layout3D(const std::vector<const xlsChartSeries*>& rows, int32_t columns,
                                const xlsChartValueScale& scale) {
  // The surface stands in the plot's 3-D box: categories across its width,
  // values up its height, the series from its front to its back.
  const Chart3DBox* box = box3D();
  if (box == nullptr) return;
  const Chart3DProjection& projection = box->projection;
  const double bw = projection.width, bh = projection.height, bd = projection.depth;
  const int32_t count = static_cast<int32_t>(rows.size());
  const xlsChartAxis* cm = areas_[0]->categoryAxis.getModel();
  const bool catReversed = cm != nullptr && cm->categoryScale() != nullptr && cm->categoryScale()->isReversed();
  const double range = scale.scaleMax - scale.scaleMin;
  const auto heightOf = [&](double v) {
    double t = range > 0 ? (scale.toScale(v, false) - scale.scaleMin) / range : 0.0;
    if (!std::isfinite(t)) t = 0;
    // Far beyond the scale a value would leave the picture altogether.
    t = std::max(-4.0, std::min(4.0, t));
    if (scale.isReversed()) t = 1 - t;
    return -bh / 2 + t * bh;
  };
  struct Corner {
    Chart3DPoint box;  // in the box
    Chart3DPoint turned;  // rotated as the projection turns it
    Vertex screen;
    bool has = false;
  };
  const size_t cells = static_cast<size_t>(count) * static_cast<size_t>(columns);
  std::vector<Corner> grid(cells);
  for (int32_t s = 0; s < count; ++s) {
    const double z = count > 1 ? s * bd / (count - 1) - bd / 2 : 0.0;
    for (int32_t c = 0; c < columns; ++c) {
      double v = 0;
      if (!rows[static_cast<size_t>(s)]->valueAt(c, &v)) continue;
      const int32_t at = catReversed ? columns - 1 - c : c;
      Corner& k = grid[static_cast<size_t>(s) * static_cast<size_t>(columns) + static_cast<size_t>(c)];
      k.box = {static_cast<float>(-bw / 2 + at * bw / (columns - 1)), static_cast<float>(heightOf(v)),
               static_cast<float>(z)};
      k.turned = projection.rotate(
          k.box, projection.perspectiveOn ? Chart3DPoint{0, 0, 0} : Chart3DPoint{k.box.x, k.box.y, -projection.depth / 2.0f});
      const KrPoint p = box->screen(k.box);
      k.screen = {static_cast<double>(p.x), static_cast<double>(p.y), v};
      k.has = true;
    }
  }
  // Triangles from the farthest to the nearest: each is as far as its
  // farthest corner from an eye well in front of the box.
  const double eyeZ = -10.0 * std::max(bw, std::max(bh, bd));
  const auto distance = [&](const Corner& k) {
    const double dx = k.turned.x, dy = k.turned.y, dz = k.turned.z - eyeZ;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
  };
  struct Triangle {
    const Corner* k[3];
    int32_t diagonal;
    double key, sum;
  };
  std::vector<Triangle> order;
  const auto add = [&](const Corner& p, const Corner& q, const Corner& r, int32_t diagonal) {
    const double dp = distance(p), dq = distance(q), dr = distance(r);
    order.push_back({{&p, &q, &r}, diagonal, std::max(dp, std::max(dq, dr)), dp + dq + dr});
  };
  for (int32_t s = 0; s + 1 < count; ++s)
    for (int32_t c = 0; c + 1 < columns; ++c) {
      const size_t a = static_cast<size_t>(s) * columns + c, b = a + 1, d = a + columns, e = d + 1;
      if (!grid[a].has || !grid[b].has || !grid[d].has || !grid[e].has) continue;
      if (lowDiagonalIsAE(scale, grid[a].screen.v, grid[e].screen.v, grid[b].screen.v, grid[d].screen.v)) {
        add(grid[d], grid[e], grid[a], 1);
        add(grid[e], grid[b], grid[a], 2);
      } else {
        add(grid[d], grid[e], grid[b], 2);
        add(grid[d], grid[b], grid[a], 0);
      }
    }
  std::stable_sort(order.begin(), order.end(), [](const Triangle& l, const Triangle& r) {
    return l.key != r.key ? l.key > r.key : l.sum > r.sum;
  });
  for (const Triangle& t : order) {
    addTriangle(t.k[0]->screen, t.k[1]->screen, t.k[2]->screen, t.diagonal);
    // Lit by its normal, turned toward the eye.
    const Chart3DPoint u{t.k[1]->turned.x - t.k[0]->turned.x, t.k[1]->turned.y - t.k[0]->turned.y,
                         t.k[1]->turned.z - t.k[0]->turned.z};
    const Chart3DPoint w{t.k[2]->turned.x - t.k[0]->turned.x, t.k[2]->turned.y - t.k[0]->turned.y,
                         t.k[2]->turned.z - t.k[0]->turned.z};
    Chart3DPoint n{u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
    if (n.z > 0) n = {-n.x, -n.y, -n.z};
    const float l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    int32_t shade = 90;
    if (l > 0) projection.faceShade({n.x / l, n.y / l, n.z / l}, true, &shade);
    shades_.push_back(static_cast<uint8_t>(shade));
  }
}

void ChartSurfacePlot::draw(ChartGraphics* g) {
  // In 3-D the box's walls, floor and gridlines stand behind the surface.
  if (box3D() != nullptr) {
    for (const auto& a : areas_) a->drawBack(g);
  } else {
    drawBox(g, model()->getPlot()->plotArea);
  }
  const bool wire = model()->getPlot()->types.wireframe != 0;
  for (size_t t = 0; t + 2 < triangles_.size(); t += 3) {
    const std::vector<Vertex> tri(triangles_.begin() + static_cast<std::ptrdiff_t>(t),
                                  triangles_.begin() + static_cast<std::ptrdiff_t>(t) + 3);
    // The cell's diagonal, which a wireframe leaves undrawn.
    const size_t k = t / 3 < diagonals_.size() ? diagonals_[t / 3] : 3;
    const Vertex* p0 = k < 3 ? &tri[k] : nullptr;
    const Vertex* p1 = k < 3 ? &tri[(k + 1) % 3] : nullptr;
    const auto onDiagonal = [&](const Vertex& u) {
      if (p0 == nullptr) return false;
      const double ax = p1->x - p0->x, ay = p1->y - p0->y, av = p1->v - p0->v;
      const double bx = u.x - p0->x, by = u.y - p0->y, bv = u.v - p0->v;
      const double cx = ay * bv - av * by, cy = av * bx - ax * bv, cz = ax * by - ay * bx;
      const double scale = std::fabs(ax) + std::fabs(ay) + std::fabs(av) + 1.0;
      return std::fabs(cx) + std::fabs(cy) + std::fabs(cz) <= 1e-6 * scale * scale;
    };
    for (size_t i = 0; i < bands_.size(); ++i) {
      const ChartSurfaceBand& band = bands_[i];
      // The first and last bands also take the values beyond the scale.
      const double low = i == 0 ? -1e300 : band.low, high = i + 1 == bands_.size() ? 1e300 : band.high;
      const std::vector<Vertex> part = clipToBand(tri, low, high);
      if (part.size() < 3) continue;
      std::vector<KrPoint> pts;
      for (const Vertex& v : part)
        pts.emplace_back(static_cast<int32_t>(std::lround(v.x)), static_cast<int32_t>(std::lround(v.y)));
      // Outlined in their own colour, so that no seam shows between them;
      // a wireframe draws the outlines of the bands only, the cells'
      // diagonals left out.
      // A face of the 3-D surface is shaded by the light it turns to.
      const uint32_t bgr = t / 3 < shades_.size() ? Chart3DBars::shaded(band.bgr, shades_[t / 3]) : band.bgr;
      ChartPen seam;
      seam.bgr = band.lineBgr == band.bgr ? bgr : band.lineBgr;
      if (!wire) {
        ChartShapes::polygon(g, pts, true, bgr, seam);
        continue;
      }
      for (size_t j = 0; j < part.size(); ++j) {
        const size_t n = (j + 1) % part.size();
        if (onDiagonal(part[j]) && onDiagonal(part[n])) continue;
        ChartShapes::line(g, pts[j].x, pts[j].y, pts[n].x, pts[n].y, seam);
      }
    }
  }
  // The category axis below; the series names beside the rows take the
  // place of value labels.
  if (!areas_.empty()) {
    // Seen from above the value axis has no place; obliquely it stands left.
    if (!model()->getPlot()->is3D) areas_[0]->valueAxis.visible = false;
    areas_[0]->drawFront(g);
  }
}
