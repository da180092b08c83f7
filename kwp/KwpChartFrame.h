// KwpChartFrame: a frame of type 24 whose chart members are carried beside
// the frame fields. The chart model itself belongs to the chart code, which
// lies above this folder: it installs the hooks that read the frame's chart
// part and paint it. The frame keeps the chart part name and id it was read
// from and the part's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/KrString.h"
#include "kwp/KwpFrame.h"

class KrPainter;

// What the chart code does for document chart frames. `create` makes a
// chart of chart-part bytes (null when they hold none); `paint` lays it out
// in a device rectangle and paints it; `release` frees it.
struct KwpChartHooks {
  void* (*create)(const char* bytes, size_t size);
  bool (*paint)(void* chart, KrPainter* painter, const KrRect* rect, int32_t dpi, int32_t zoom);
  void (*release)(void* chart);
};

class KwpChartFrame : public KwpFrame {
 public:
  // Largest chart part a frame keeps (bytes).
  static constexpr size_t kMaxPartBytes = 64u << 20;

  KwpChartFrame();
  ~KwpChartFrame() override;

  void draw(void* view, KrPainter* painter, const KrRect* clip) override;
  // Copies the frame fields (KwpFrame::copyFrom) and the chart members; a
  // null target gives a new chart frame.
  KwpFrame* clone(KwpFrame* target) override;

  // The bytes of the frame's chart part (too large: nothing kept, false).
  bool setChartPartBytes(const char* bytes, size_t size);
  const std::string& chartPartBytes() const { return m_chartXml; }
  // The chart made from the part on the first paint (null before, or when
  // the part holds none).
  void* chart() const { return m_pChart; }
  // Paints the frame's chart in a device rectangle; false when nothing
  // could be painted (no hooks, no part, no chart).
  bool paintChart(KrPainter* painter, const KrRect& deviceRect, int32_t dpi, int32_t zoom);

  static void setChartHooks(const KwpChartHooks* hooks);
  static const KwpChartHooks* chartHooks();

  KrString m_chartPart;
  int32_t m_nChartId;

 private:
  void releaseChart();

  std::string m_chartXml;
  void* m_pChart = nullptr;  // owned through the hooks
  uint8_t m_bChartTried = 0;
};
