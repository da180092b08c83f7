// KwpChartFrame: a frame of type 24 whose chart members are carried beside
// the frame fields. The chart model itself belongs to the chart code; the
// frame keeps the chart part name and id it was read from.
#pragma once

#include <cstdint>

#include "common/KrString.h"
#include "kwp/KwpFrame.h"

class KwpChartFrame : public KwpFrame {
 public:
  KwpChartFrame();
  ~KwpChartFrame() override;

  void draw(void* view, KrPainter* painter, const KrRect* clip) override;
  // Copies the frame fields (KwpFrame::copyFrom) and the chart members; a
  // null target gives a new chart frame.
  KwpFrame* clone(KwpFrame* target) override;

  KrString m_chartPart;
  int32_t m_nChartId;
};
