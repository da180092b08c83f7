#include "kwp/model/frames/KwpChartFrame.h"

#include <algorithm>
#include <cstring>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "kwp/records/KrChartData.h"
#include "kwp/model/undo/KwpChartUndo.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/base/KwpPaintViewport_p.h"
#include "kwp/records/KrViewport.h"
#include "kwp/model/caret/KwpView.h"

namespace {

const KwpChartHooks* g_hooks = nullptr;

constexpr uint32_t kSourceCopy = 0x00CC0020;
// The view renders a page into an image (page-to-image rendering).
constexpr int32_t kPointerStatePageImage = 15;
// The pointer drags the view (a pan).
constexpr int32_t kPointerStateMoving = 10;
// From this zoom on a zoom change keeps the cached picture.
constexpr int32_t kKeepCacheZoom = 20000;

}  // namespace

void KwpChartFrame::setChartHooks(const KwpChartHooks* hooks) { g_hooks = hooks; }

const KwpChartHooks* KwpChartFrame::chartHooks() { return g_hooks; }

KwpChartFrame::KwpChartFrame() : m_nChartId(0) { m_nType = kKwpFrameChart; }

KwpChartFrame::~KwpChartFrame() { releaseChart(); }

void KwpChartFrame::releaseChart() {
  if (m_pChart != nullptr && g_hooks != nullptr && g_hooks->release != nullptr) g_hooks->release(m_pChart);
  m_pChart = nullptr;
  m_bChartTried = 0;
  releaseCache();
}

void KwpChartFrame::releaseCache() {
  m_pCachedImage.reset();
  m_nCachedZoom = kNoCachedZoom;
  m_nCachedDpi = 0;
}

bool KwpChartFrame::setChartPartBytes(const char* bytes, size_t size) {
  releaseChart();
  m_chartXml.clear();
  if (bytes == nullptr || size == 0) return false;
  if (size > kMaxPartBytes) return false;
  m_chartXml.assign(bytes, size);
  return true;
}

void KwpChartFrame::noteChartMade() {
  // The style number and the labels the chart starts with.
  m_nStyleNumber = -1;
  m_labelStrings.clear();
  if (m_pChart == nullptr || g_hooks == nullptr) return;
  if (g_hooks->styleNumber != nullptr) m_nStyleNumber = static_cast<int16_t>(g_hooks->styleNumber(m_pChart));
  if (g_hooks->getData != nullptr) {
    std::unique_ptr<KrChartData> data(new KrChartData());
    std::memset(data.get(), 0, sizeof(KrChartData));
    if (g_hooks->getData(m_pChart, data.get())) {
      const int32_t series = std::min<int32_t>(data->nSerialCnt, kKrChartDataMaxCount);
      const int32_t items = std::min<int32_t>(data->nItemCnt, kKrChartDataMaxCount);
      for (int32_t j = 0; j < series; ++j)
        m_labelStrings.push_back(KrString::fromCodePage(65001, data->seriesNames[j]));
      for (int32_t i = 0; i < items; ++i) m_labelStrings.push_back(KrString::fromCodePage(65001, data->itemNames[i]));
    }
  }
}

void* KwpChartFrame::ensureChart() {
  if (g_hooks == nullptr || g_hooks->create == nullptr) return nullptr;
  if (m_pChart == nullptr && m_bChartTried == 0 && !m_chartXml.empty()) {
    // The part is read once; a part that holds no chart is not read again.
    m_bChartTried = 1;
    const KwpDoc* doc = getDoc();
    m_pChart = g_hooks->create(m_chartXml.data(), m_chartXml.size(), doc != nullptr && doc->isPresentation());
    noteChartMade();
  }
  return m_pChart;
}

bool KwpChartFrame::paintChart(KrPainter* painter, const KrRect& deviceRect, int32_t dpi, int32_t zoom) {
  if (g_hooks == nullptr || g_hooks->paint == nullptr) return false;
  if (ensureChart() == nullptr) return false;
  return g_hooks->paint(m_pChart, painter, &deviceRect, dpi, zoom);
}

int32_t KwpChartFrame::getChartStyleBitmap(int32_t width, int32_t height, int32_t dpi,
                                          KwpStylePreviewSink sink, void* context) {
  const KwpChartHooks* h = g_hooks;
  if (sink == nullptr || h == nullptr || h->createPreview == nullptr || h->previewImage == nullptr ||
      h->releasePreview == nullptr || ensureChart() == nullptr) {
    return 0;
  }
  void* preview = h->createPreview(m_pChart);
  if (preview == nullptr) return 0;
  int32_t index = 0;
  for (int32_t row = 1; row <= 6; ++row) {
    for (int32_t column = 0; column < 6; ++column) {
      if (column == 2 || column == 4) continue;
      const int32_t style = row + 8 * column;
      std::unique_ptr<KrDib> image(h->previewImage(preview, style, width, height, dpi));
      if (image) sink(context, index, style, image.get());
      ++index;
    }
  }
  h->releasePreview(preview);
  return 0;
}

void KwpChartFrame::takeCache(KrPainter* painter, const KrRect& rect, const KrRect* clip, int32_t zoom, int32_t dpi) {
  releaseCache();
  KrDib* target = painter->m_pTarget;
  if (target == nullptr) return;
  int32_t tw = 0, th = 0;
  target->size(&tw, &th);
  const int64_t w = static_cast<int64_t>(rect.right) - rect.left, h = static_cast<int64_t>(rect.bottom) - rect.top;
  // Only a drawing that lies whole on the target and inside the clip can
  // stand for a later one.
  if (w <= 0 || h <= 0 || w * h > kMaxCachedPixels) return;
  if (rect.left < 0 || rect.top < 0 || rect.right > tw || rect.bottom > th) return;
  if (clip != nullptr && !(clip->left <= rect.left && clip->top <= rect.top && clip->right >= rect.right &&
                           clip->bottom >= rect.bottom)) {
    return;
  }
  std::unique_ptr<KrDib> image(new KrDib());
  if (image->create(static_cast<int32_t>(w), static_cast<int32_t>(h), 16) != 1 || image->bits() == nullptr) return;
  KrPainter copier;
  if (!copier.begin(image.get())) return;
  if (!copier.drawImage(0, 0, target, rect.left, rect.top, static_cast<int32_t>(w), static_cast<int32_t>(h),
                        kSourceCopy, nullptr)) {
    return;
  }
  m_pCachedImage = std::move(image);
  m_nCachedZoom = zoom;
  m_nCachedDpi = dpi;
}

void KwpChartFrame::draw(void* viewArg, KrPainter* painter, const KrRect* clip) {
  KwpView* view = static_cast<KwpView*>(viewArg);
  if (painter == nullptr) return;
  if (KwpDoc::current() != nullptr && !isVisibleIn(view, clip)) return;
  KIB_TRY(KrGetContext()) {
    KrRect dev;
    getDeviceRect(&dev);
    int32_t dpi = 96, zoom = 10000;
    if (const KrViewport* vp = KwpPaintViewport()) {
      // The device rectangle is already zoomed: the chart's texts and lines
      // scale with the viewport's resolution and zoom.
      dpi = vp->dpiX > 0 ? vp->dpiX : 96;
      zoom = vp->zoom > 0 ? vp->zoom : 10000;
    }
    const int32_t state = view != nullptr ? view->mode() : 0;
    const bool pageImage = state == kPointerStatePageImage;
    // While the pointer moves the view the chart keeps its last picture,
    // drawn as it was at the frame's corner; every other drawing draws the
    // chart, so that what lies under it or changed round it shows.
    int32_t cw = 0, ch = 0;
    if (m_pCachedImage != nullptr) m_pCachedImage->size(&cw, &ch);
    if (!pageImage && state == kPointerStateMoving && m_pCachedImage != nullptr && m_bCacheDirty == 0 &&
        painter->drawImage(dev.left, dev.top, m_pCachedImage.get(), 0, 0, cw, ch, kSourceCopy, nullptr)) {
      ++m_nCachedDrawings;
    } else if (paintChart(painter, dev, dpi, zoom)) {
      ++m_nDirectDrawings;
      if (!pageImage) {
        // The picture is taken again only when the chart changed or the
        // zoom changed below 20000 (past it a zoom keeps the picture); one
        // that could not be taken, or was taken at another size or
        // resolution (the frame was resized), is taken again.
        const bool sameShape = cw == dev.right - dev.left && ch == dev.bottom - dev.top && m_nCachedDpi == dpi;
        if (m_bCacheDirty == 0 && m_pCachedImage != nullptr &&
            ((zoom == m_nCachedZoom && sameShape) || zoom >= kKeepCacheZoom))
          m_nCachedZoom = zoom;
        else
          takeCache(painter, dev, clip, zoom, dpi);
        m_bCacheDirty = 0;
      }
    }
  }
  KIB_CATCH(failure) {
    // The frame's own guard: the pass goes on with the next frame.
    (void)failure;
  }
}

KwpFrame* KwpChartFrame::clone(KwpFrame* target) {
  if (target != nullptr) return KwpFrame::clone(target);
  KwpChartFrame* copy = new KwpChartFrame();
  KwpFrame::clone(copy);
  copy->m_chartPart = m_chartPart;
  copy->m_nChartId = m_nChartId;
  copy->m_chartXml = m_chartXml;
  copy->m_nBorder = m_nBorder;
  copy->m_nFrameBorder = m_nFrameBorder;
  copy->m_bPlotVisOnly = m_bPlotVisOnly;
  copy->m_nStyleNumber = m_nStyleNumber;
  copy->m_labelStrings = m_labelStrings;
  // The copy shows the chart as it is now: a chart the host changed since
  // the part was read is copied, not read again from the part. Without a
  // copy the part is read on the first use.
  if (m_pChart != nullptr && g_hooks != nullptr && g_hooks->copy != nullptr) {
    copy->m_pChart = g_hooks->copy(m_pChart);
    copy->m_bChartTried = copy->m_pChart != nullptr ? 1 : 0;
  }
  return copy;
}

int32_t KwpChartFrame::getAxesInfo(uint8_t* record) {
  if (record == nullptr || ensureChart() == nullptr || g_hooks->axesInfo == nullptr) return 0;
  return g_hooks->axesInfo(m_pChart, record);
}

bool KwpChartFrame::getChartData(KrChartData* out) {
  if (out == nullptr) return false;
  std::memset(out, 0, sizeof(KrChartData));
  if (ensureChart() == nullptr || g_hooks->getData == nullptr || !g_hooks->getData(m_pChart, out)) return false;
  out->nItemCnt = static_cast<uint16_t>(std::min<int32_t>(out->nItemCnt, kKrChartDataMaxCount));
  out->nSerialCnt = static_cast<uint16_t>(std::min<int32_t>(out->nSerialCnt, kKrChartDataMaxCount));
  out->bBorder = m_nBorder;
  out->bFrameBorder = m_nFrameBorder;
  out->bPlotVisOnly = m_bPlotVisOnly;
  out->nStyleID = static_cast<uint16_t>(getStyleNumber());
  return true;
}

int32_t KwpChartFrame::getStyleNumber() {
  if (ensureChart() == nullptr || g_hooks->styleNumber == nullptr) return -1;
  return g_hooks->styleNumber(m_pChart);
}

int32_t KwpChartFrame::getEffect() {
  if (ensureChart() == nullptr || g_hooks->effect == nullptr) return 0;
  return g_hooks->effect(m_pChart);
}

int32_t KwpChartFrame::applyChartData(const KrChartData* data, int32_t mask) {
  if (data == nullptr || ensureChart() == nullptr) return 0;
  KwpDoc* doc = getDoc();
  KwpUndoManager* undo = doc != nullptr ? &doc->m_undo : nullptr;
  const bool grouped = undo != nullptr ? undo->setGrouping(true) : false;
  bool changed = false;

  // The frame's own flags.
  const uint16_t border = (mask & kKrChartMaskBorder) != 0 ? data->bBorder : m_nBorder;
  const uint16_t frameBorder = (mask & kKrChartMaskFrameBorder) != 0 ? data->bFrameBorder : m_nFrameBorder;
  const uint8_t plot = (mask & kKrChartMaskPlotVisible) != 0 ? data->bPlotVisOnly : m_bPlotVisOnly;
  if (border != m_nBorder || frameBorder != m_nFrameBorder || plot != m_bPlotVisOnly) {
    if (undo != nullptr) {
      auto* record = new KwpUndoChartSettings();
      record->frameId = m_nId;
      record->border = m_nBorder;
      record->frameBorder = m_nFrameBorder;
      record->plotVisOnly = m_bPlotVisOnly;
      undo->record(kKwpUndoChartSettings, record);
    }
    m_nBorder = border;
    m_nFrameBorder = frameBorder;
    m_bPlotVisOnly = plot;
    changed = true;
  }

  // The chart's parts.
  const int32_t chartMask = mask & ~(kKrChartMaskBorder | kKrChartMaskFrameBorder | kKrChartMaskPlotVisible);
  if (chartMask != 0 && g_hooks->setData != nullptr) {
    std::unique_ptr<KrChartData> before(new KrChartData());
    const bool saved = getChartData(before.get());
    if (g_hooks->setData(m_pChart, data, chartMask)) {
      if (undo != nullptr && saved) {
        auto* record = new KwpUndoChartData();
        record->frameId = m_nId;
        record->data = std::move(before);
        record->mask = chartMask;
        undo->record(kKwpUndoChartData, record);
      }
      stepDataRevision(1);
      changed = true;
    }
  }
  if (undo != nullptr) undo->setGrouping(grouped);
  if (changed) {
    markCacheDirty();
    setHighlight(true);
    if (doc != nullptr) doc->setModified(true);
  }
  return changed ? 1 : 0;
}

std::vector<KwpChartFrame*> KwpChartFramesOf(KwpDoc* doc) {
  std::vector<KwpChartFrame*> out;
  if (doc == nullptr) return out;
  auto take = [&out](KwpFrameList* list) {
    if (list == nullptr) return;
    for (KwpFrame* f = list->first(); f != nullptr; f = list->next(f)) {
      if (f->m_nType != kKwpFrameChart) continue;
      auto* chart = static_cast<KwpChartFrame*>(f);
      if (std::find(out.begin(), out.end(), chart) == out.end()) out.push_back(chart);
    }
  };
  take(&doc->m_floatFrames);
  take(&doc->m_masterFrames);
  take(&doc->m_extraFrames);
  for (KwpPageArray* pages : {&doc->m_pages, &doc->m_printPages}) {
    for (int32_t i = 1; i <= pages->getCount(); ++i) {
      const KwpPage* page = pages->getAt(i);
      if (page == nullptr) continue;
      take(page->bodyRing());
      take(page->secondRing());
    }
  }
  return out;
}
