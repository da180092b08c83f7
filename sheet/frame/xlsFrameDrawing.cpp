// The frame's drawing by hand, as the insert menu chooses it.
#include "sheet/frame/xlsFrame.h"
#include "sheet/xlsSheet.h"

void xlsFrame::startFreehandDrawing(int32_t shapeId) {
  if (xlsSheet* sheet = getCurrentSheet()) {
    sheet->drawingFlags[0] = 1;
    sheet->drawingFlags[1] = 1;
  }
  m_nDrawMode = 13;
  if (shapeId >= 110 && shapeId <= 112) m_nDrawKind = shapeId - 109;
  m_nDrawShapeId = shapeId;
  m_bDrawStarted = 0;
}
