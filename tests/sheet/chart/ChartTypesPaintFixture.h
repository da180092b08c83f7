// The fixture of the chart painting tests: a chart part or a binary chart
// substream painted into an RGB565 target and read back, and the helpers
// the tests share. With KR_CHART_PAINT_DUMP set, every target is also
// written to <dir>/<name>.ppm.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "ChartFixtures.h"
#include "common/geometry/KrRect.h"
#include "font/FontTestFixture.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/chart/draw/Chart3DBars.h"
#include "sheet/chart/draw/Chart3DBox.h"
#include "sheet/chart/draw/Chart3DRibbons.h"
#include "sheet/chart/draw/ChartAxisLabels.h"
#include "sheet/chart/draw/ChartBevel.h"
#include "sheet/chart/draw/ChartDataLabel.h"
#include "sheet/chart/draw/ChartDataTable.h"
#include "sheet/chart/draw/ChartGraphics.h"
#include "sheet/chart/draw/ChartLegend.h"
#include "sheet/chart/draw/ChartLineSeries.h"
#include "sheet/chart/draw/ChartPieSeries.h"
#include "sheet/chart/draw/ChartRadarSeries.h"
#include "sheet/chart/draw/ChartScatterSeries.h"
#include "sheet/chart/draw/ChartShapes.h"
#include "sheet/chart/draw/ChartStockLines.h"
#include "sheet/chart/draw/ChartSurfacePlot.h"
#include "sheet/chart/draw/ChartTrendline.h"
#include "sheet/chart/draw/xlsChartDrawing.h"
#include "sheet/chart/reader/ChartSeriesSource.h"
#include "sheet/chart/reader/XlsChartReader.h"
#include "sheet/chart/reader/XlsxChartHandler.h"
#include "sheet/import/xlsBiffBook.h"

#include <memory>
#include <vector>

using namespace chartfx;

inline const char* const kRedFill = "<c:spPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></c:spPr>";
inline const char* const kRedLine =
    "<c:spPr><a:ln w=\"38100\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln></c:spPr>"
    "<c:marker><c:symbol val=\"none\"/></c:marker>";

inline std::string point(int idx, const char* rgb) {
  return "<c:dPt><c:idx val=\"" + std::to_string(idx) + "\"/><c:spPr><a:solidFill><a:srgbClr val=\"" + rgb +
         "\"/></a:solidFill></c:spPr></c:dPt>";
}

// A plane rectangle of a 3-D plot as the screen shows it at `depth` in the
// plot's box (the rectangle itself where the plot has no box).
inline xlsRect onScreen(const ChartAxesPlot* plot, const xlsRect& r, double depth) {
  const Chart3DBox* box = plot != nullptr ? plot->box3D() : nullptr;
  if (box == nullptr) return r;
  const KrPoint a = box->screen(box->toBox(r.x, r.y, depth));
  const KrPoint b = box->screen(box->toBox(r.x + r.width, r.y + r.height, depth));
  xlsRect out;
  out.setBounds(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
  return out;
}

// The front face of column k of a bar series, on the screen.
inline xlsRect frontFace(const ChartAxesPlot* plot, const ChartBarSeries* bars, int32_t k) {
  double z = 0, hd = 0;
  bars->depthRow(&z, &hd);
  return onScreen(plot, bars->getBarRect(k), z - hd);
}

// A plane point of a 3-D plot's series row on the screen: on the front of
// the row of renderer `index` of `count` (every renderer in one row when
// `shared`).
inline KrPoint onScreen(const ChartAxesPlot* plot, const KrPoint& p, int32_t index, int32_t count, bool shared) {
  const Chart3DBox* box = plot != nullptr ? plot->box3D() : nullptr;
  if (box == nullptr) return p;
  double z = 0, hd = 0;
  box->row(index, count, shared, &z, &hd);
  return box->screen(box->toBox(p.x, p.y, z - hd));
}

class ChartTypesPaintTest : public FontEngineFixture {
 protected:
  xlsChartDrawing* paint(const std::string& xml, int32_t w, int32_t h, const char* name) {
    frame_ = xlsChartDrawing::createFromXml(xml.data(), xml.size());
    EXPECT_NE(frame_, nullptr);
    if (!frame_) return nullptr;
    KrPainter& p = target(w, h);
    EXPECT_TRUE(frame_->paint(&p, KrRect(0, 0, w, h)));
    dump(name);
    return frame_.get();
  }
  // Reads a binary chart substream into the frame of a binary workbook and
  // paints it into a 500 x 300 target.
  bool paintBinary(const xlsChartStream& stream, const char* name) {
    frame_ = std::make_unique<xlsChartDrawing>(nullptr);
    frame_->setOoxmlWorkbook(false);
    xlsChartReader reader(frame_->model(), &stream, true);
    if (!reader.read()) return false;
    KrPainter& p = target(500, 300);
    if (!frame_->paint(&p, KrRect(0, 0, 500, 300))) return false;
    dump(name);
    return true;
  }
  uint32_t pixel(int32_t x, int32_t y) const {
    const auto* row = m_dib->bits() + static_cast<size_t>(y) * m_dib->bytesPerLine(32);
    const uint16_t v = reinterpret_cast<const uint16_t*>(row)[x];
    const uint32_t r = (v >> 11) << 3, g = ((v >> 5) & 63) << 2, b = (v & 31) << 3;
    return (r << 16) | (g << 8) | b;
  }
  static bool near(uint32_t c, uint32_t rgb, int32_t tolerance = 12) {
    for (int shift : {16, 8, 0})
      if (std::abs(static_cast<int32_t>((c >> shift) & 0xFF) - static_cast<int32_t>((rgb >> shift) & 0xFF)) >
          tolerance)
        return false;
    return true;
  }
  // Whether a colour is found within `radius` pixels of (x, y).
  bool colourNear(int32_t x, int32_t y, uint32_t rgb, int32_t radius = 2, int32_t tolerance = 12) const {
    int32_t w = 0, h = 0;
    m_dib->size(&w, &h);
    for (int32_t dy = -radius; dy <= radius; ++dy)
      for (int32_t dx = -radius; dx <= radius; ++dx) {
        const int32_t px = x + dx, py = y + dy;
        if (px >= 0 && py >= 0 && px < w && py < h && near(pixel(px, py), rgb, tolerance)) return true;
      }
    return false;
  }
  template <typename T>
  T* renderer(int32_t i) {
    ChartPlotBase* plot = frame_->drawable()->getPlot();
    if (plot == nullptr || i >= plot->getRendererCount()) return nullptr;
    return dynamic_cast<T*>(plot->getRendererAt(i));
  }
  void dump(const char* name) const {
    const char* dir = std::getenv("KR_CHART_PAINT_DUMP");
    if (dir == nullptr || name == nullptr) return;
    int32_t w = 0, h = 0;
    m_dib->size(&w, &h);
    FILE* f = std::fopen((std::string(dir) + "/" + name + ".ppm").c_str(), "wb");
    if (f == nullptr) return;
    std::fprintf(f, "P6 %d %d 255\n", w, h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t c = pixel(x, y);
        const unsigned char rgb[3] = {static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 8),
                                      static_cast<unsigned char>(c)};
        std::fwrite(rgb, 1, 3, f);
      }
    std::fclose(f);
  }
  std::unique_ptr<xlsChartDrawing> frame_;
};

inline std::string group(const std::string& type, const std::string& seriesXml, const std::string& extra = std::string(),
                  bool withAxes = true) {
  return "<c:" + type + ">" + extra + seriesXml + (withAxes ? "<c:axId val=\"11\"/><c:axId val=\"22\"/>" : "") +
         "</c:" + type + ">";
}

inline const std::string kScale = "<c:max val=\"10\"/><c:min val=\"0\"/>";

// The runs of red along the row of a level red line, between its first and
// last points (0: no red row found).
inline std::vector<int32_t> RedRuns(const std::function<uint32_t(int32_t, int32_t)>& pixel, int32_t x0,
                             int32_t x1, int32_t y) {
  std::vector<int32_t> runs;
  int32_t run = 0;
  for (int32_t x = x0; x <= x1; ++x) {
    const uint32_t c = pixel(x, y);
    const bool red = ((c >> 16) & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) < 0x60 && (c & 0xFF) < 0x60;
    if (red) {
      ++run;
    } else if (run > 0) {
      runs.push_back(run), run = 0;
    }
  }
  if (run > 0) runs.push_back(run);
  return runs;
}
