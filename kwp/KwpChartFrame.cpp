/*
 * Carries a chart through the document as raw part bytes and turns them into a chart object only
 * when it is first painted. The chart work goes through one hook table shared by the chart frames;
 * until it is installed, frames keep and copy their bytes but paint nothing. draw works out the
 * device rectangle and scale and hands them to paintChart, which creates the chart if needed.
 * Replacing the bytes releases the old chart first.
 */
#include "kwp/KwpChartFrame.h"

#include "common/KibTry.h"
#include "common/KrEngineContext.h"
#include "kwp/KwpDoc.h"
#include "kwp/KwpPaintViewport_p.h"
#include "kwp/KrViewport.h"

namespace {

const KwpChartHooks* g_hooks = nullptr;

}  // namespace

void KwpChartFrame::setChartHooks(const KwpChartHooks* hooks) { g_hooks = hooks; }

const KwpChartHooks* KwpChartFrame::chartHooks() { return g_hooks; }

KwpChartFrame::KwpChartFrame() : m_nChartId(0) { m_nType = kKwpFrameChart; }

KwpChartFrame::~KwpChartFrame() { releaseChart(); }

void KwpChartFrame::releaseChart() {
  if (m_pChart != nullptr && g_hooks != nullptr && g_hooks->release != nullptr) g_hooks->release(m_pChart);
  m_pChart = nullptr;
  // Clearing the mark lets the next paint try to create a chart again, which new bytes need.
  m_bChartTried = 0;
}

bool KwpChartFrame::setChartPartBytes(const char* bytes, size_t size) {
  releaseChart();
  m_chartXml.clear();
  if (bytes == nullptr || size == 0) return false;
  // The old bytes are already gone here, so a refused part leaves the frame without a chart.
  if (size > kMaxPartBytes) return false;
  m_chartXml.assign(bytes, size);
  return true;
}

bool KwpChartFrame::paintChart(KrPainter* painter, const KrRect& deviceRect, int32_t dpi, int32_t zoom) {
  if (g_hooks == nullptr || g_hooks->create == nullptr || g_hooks->paint == nullptr) return false;
  if (m_pChart == nullptr && m_bChartTried == 0 && !m_chartXml.empty()) {
    // The part is read once; a part that holds no chart is not read again.
    m_bChartTried = 1;
    m_pChart = g_hooks->create(m_chartXml.data(), m_chartXml.size());
  }
  if (m_pChart == nullptr) return false;
  return g_hooks->paint(m_pChart, painter, &deviceRect, dpi, zoom);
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
    paintChart(painter, dev, dpi, zoom);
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
  // Only the bytes are copied, not m_pChart: each frame releases its own chart, so a shared
  // pointer would be released twice.
  copy->m_chartXml = m_chartXml;
  return copy;
}
