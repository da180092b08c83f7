#include "kwp/KwpChartFrame.h"

KwpChartFrame::KwpChartFrame() : m_nChartId(0) { m_nType = kKwpFrameChart; }

KwpChartFrame::~KwpChartFrame() = default;

void KwpChartFrame::draw(void* /*view*/, KrPainter* /*painter*/, const KrRect* /*clip*/) {}

KwpFrame* KwpChartFrame::clone(KwpFrame* target) {
  if (target != nullptr) return KwpFrame::clone(target);
  KwpChartFrame* copy = new KwpChartFrame();
  KwpFrame::clone(copy);
  copy->m_chartPart = m_chartPart;
  copy->m_nChartId = m_nChartId;
  return copy;
}
