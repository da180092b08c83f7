// KwpChartFrame: a frame of type 24 whose chart members are carried beside
// the frame fields. The chart model itself belongs to the chart code, which
// lies above this folder: it installs the hooks that read the frame's chart
// part, paint it and read and change its data. The frame keeps the chart
// part name and id it was read from and the part's bytes.
//
// Drawing a chart is expensive, so the frame keeps the chart as it last
// drew it: after a direct drawing that the painter's clip did not cut, the
// pixels of the frame's rectangle become the cached image. While the view's
// pointer drags the view (pointer state 10) that image is copied at the
// frame's corner instead of drawing the chart; other drawings draw the
// chart. The image is taken again when the chart changed (its data or
// settings, or what the host asks the frame to show, mark it dirty) or the
// zoom changed below 20000. Page-to-image rendering (the view's pointer
// state 15) always draws directly and leaves the cache alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/text/KrString.h"
#include "kwp/model/frames/KwpFrame.h"

class KrDib;
class KrPainter;
struct KrChartData;

// What the chart code does for document chart frames. `create` makes a
// chart of chart-part bytes (null when they hold none); `paint` lays it out
// in a device rectangle and paints it; `release` frees it. `getData` fills
// the host's chart-data record from the chart (false when it cannot);
// `setData` applies the parts of a record the modify mask names (the host's
// mask: type, titles, legend, data) and answers whether the chart changed;
// `styleNumber` and `effect` read the chart's style number and effect
// word. `createPreview` makes the scratch chart of the style previews (a
// sample chart of the chart's type, 3-D choice and stacking; null when it
// cannot), `previewImage` draws it in a chart style into a new image of
// width x height pixels at a resolution (null when it cannot) and
// `releasePreview` frees it. `copy` makes a chart of its own that holds
// the chart as it is now, the host's changes included (null when it
// cannot). Every hook after the first three may be null.
struct KwpChartHooks {
  // `onSlide`: the frame stands on a presentation's slide.
  void* (*create)(const char* bytes, size_t size, bool onSlide);
  bool (*paint)(void* chart, KrPainter* painter, const KrRect* rect, int32_t dpi, int32_t zoom);
  void (*release)(void* chart);
  bool (*getData)(void* chart, KrChartData* out);
  bool (*setData)(void* chart, const KrChartData* data, int32_t mask);
  int32_t (*styleNumber)(void* chart);
  int32_t (*effect)(void* chart);
  void* (*createPreview)(void* chart);
  KrDib* (*previewImage)(void* preview, int32_t style, int32_t width, int32_t height, int32_t dpi);
  void (*releasePreview)(void* preview);
  void* (*copy)(void* chart);
  // Fills the host's axes record of the chart; the answer of the query.
  int32_t (*axesInfo)(void* chart, uint8_t* record);
};

// One style preview as it is made: its place in the preview table (from 0),
// its chart style and the image, which lives for the call only.
using KwpStylePreviewSink = void (*)(void* context, int32_t index, int32_t style, const KrDib* image);

class KwpChartFrame : public KwpFrame {
 public:
  // Largest chart part a frame keeps (bytes).
  static constexpr size_t kMaxPartBytes = 64u << 20;
  // Largest cached image (pixels): past it the chart is always drawn.
  static constexpr int64_t kMaxCachedPixels = 4 * 1024 * 1024;
  // The cached zoom before any drawing: no real zoom.
  static constexpr int32_t kNoCachedZoom = 75;

  KwpChartFrame();
  ~KwpChartFrame() override;

  void draw(void* view, KrPainter* painter, const KrRect* clip) override;
  // Copies the frame fields (KwpFrame::copyFrom) and the chart members; a
  // null target gives a new chart frame. The copy makes its own chart from
  // the part and keeps no cached image.
  KwpFrame* clone(KwpFrame* target) override;

  // The bytes of the frame's chart part (too large: nothing kept, false).
  bool setChartPartBytes(const char* bytes, size_t size);
  const std::string& chartPartBytes() const { return m_chartXml; }
  // The chart made from the part on the first use (null before, or when
  // the part holds none).
  void* chart() const { return m_pChart; }
  // The chart, made from the part when it was not yet.
  void* ensureChart();
  // Paints the frame's chart in a device rectangle; false when nothing
  // could be painted (no hooks, no part, no chart).
  bool paintChart(KrPainter* painter, const KrRect& deviceRect, int32_t dpi, int32_t zoom);

  // The host's chart-data record of the chart (cleared first; the counts at
  // most 20): the chart's type, data, titles and legend from the chart
  // code, and the frame's own border and plot flags. False without a chart.
  bool getChartData(KrChartData* out);
  // Applies a record from the host: the border flag (mask 0x800), the
  // frame-border flag (0x4000) and the plot-visible flag (0x2000) are the
  // frame's; the other parts go to the chart. A change is recorded for undo
  // (the settings as kind 2078, the data as kind 2084, in one step) and
  // marks the cache dirty. 1 when something changed, else 0.
  int32_t applyChartData(const KrChartData* data, int32_t mask);
  // The chart-style previews of the gallery: a scratch chart of the chart's
  // type, 3-D choice and stacking drawn in styles r + 8c (rows r = 1..6,
  // columns c = 0, 1, 3 and 5: 1, 9, 25, 41, 2, 10, ...) into width x
  // height images at `dpi`, each handed to `sink` as it is made. Answers 0
  // whether or not previews were made.
  int32_t getChartStyleBitmap(int32_t width, int32_t height, int32_t dpi, KwpStylePreviewSink sink,
                              void* context);
  // The host's axes record of the chart: the chart code's answer, 0
  // without a chart or without the hook.
  int32_t getAxesInfo(uint8_t* record);
  // The chart's style number (-1 without a chart) and effect word.
  int32_t getStyleNumber();
  int32_t getEffect();

  void markCacheDirty() { m_bCacheDirty = 1; }
  bool isCacheDirty() const { return m_bCacheDirty != 0; }
  const KrDib* cachedImage() const { return m_pCachedImage.get(); }
  int32_t cachedZoom() const { return m_nCachedZoom; }
  // How many drawings were served by the cached image, and how many drew
  // the chart (for tests and traces).
  int32_t cachedDrawings() const { return m_nCachedDrawings; }
  int32_t directDrawings() const { return m_nDirectDrawings; }
  // Raised by every data change and lowered again by its undo.
  int32_t dataRevision() const { return m_nDataRevision; }
  void stepDataRevision(int32_t step) { m_nDataRevision += step; }

  // The frame's own flags the host sets with the chart data.
  uint16_t m_nBorder = 0;
  uint16_t m_nFrameBorder = 0;
  uint8_t m_bPlotVisOnly = 0;
  // The style number taken from the chart when it was made (-1 before).
  int16_t m_nStyleNumber = -1;
  // The series names and category labels the chart had when it was made.
  std::vector<KrString> m_labelStrings;

  static void setChartHooks(const KwpChartHooks* hooks);
  static const KwpChartHooks* chartHooks();

  KrString m_chartPart;
  int32_t m_nChartId;

 private:
  void releaseChart();
  void releaseCache();
  // The cache copy of the drawn rectangle from the painter's target.
  void takeCache(KrPainter* painter, const KrRect& rect, const KrRect* clip, int32_t zoom, int32_t dpi);
  void noteChartMade();

  std::string m_chartXml;
  void* m_pChart = nullptr;  // owned through the hooks
  uint8_t m_bChartTried = 0;
  std::unique_ptr<KrDib> m_pCachedImage;
  int32_t m_nCachedZoom = kNoCachedZoom;
  int32_t m_nCachedDpi = 0;
  uint8_t m_bCacheDirty = 0;
  int32_t m_nCachedDrawings = 0;
  int32_t m_nDirectDrawings = 0;
  int32_t m_nDataRevision = 0;
};

// The chart frames of a document in frame order: the floating frames, the
// frames of the slide masters and the frames kept apart from the text,
// then each page's own rings (slides keep their frames there).
class KwpDoc;
std::vector<KwpChartFrame*> KwpChartFramesOf(KwpDoc* doc);
