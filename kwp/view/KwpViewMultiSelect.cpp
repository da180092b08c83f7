// The multi-selection flag with its host notices, the start of a text
// drag, the direction test of a drag, and the emptying of the object
// selection.
#include <cstdint>
#include <cstdlib>

#include "kwp/KwpCaret.h"
#include "kwp/KwpDoc.h"
#include "kwp/KwpEngineLinks.h"
#include "kwp/KwpObjRing.h"
#include "kwp/view/KwpView.h"
#include "kwp/view/KwpViewEnv.h"
#include "kwp/view/KwpViewHit_p.h"

void KwpView::setMultiSelect(bool on) {
  const uint8_t value = on ? 1 : 0;
  if (value != multiSelect && kwpview::ToolNumber(m_pDoc) != 8) KwpPostCoreNotify(on ? 6 : 5);
  multiSelect = value;
}

int32_t KwpView::startTextDrag(KwpPointerState* record) {
  if (record == nullptr) return 0;
  dragCur = record->currentPoint;
  editFrame = record->hitFrame;
  prevPointerState = pointerState;
  pointerState = 8;
  redrawKind = 18;
  return 1;
}

bool KwpView::isMostlyHorizontalDrag(KwpPointerState* record) {
  if (record == nullptr) return false;
  const KrPoint& press = KwpViewEnv::current().pressPoint;
  const KrPoint& p = record->currentPoint;
  return std::llabs(static_cast<int64_t>(p.x) - press.x) > std::llabs(static_cast<int64_t>(p.y) - press.y);
}

void KwpView::clearSelection() {
  if (m_pDoc == nullptr) return;
  // The objects go in every case; the cells, the caret and the marks only
  // in an edited document or slide with a caret.
  const bool edited = caret != nullptr && (m_pDoc->m_nViewKind == 1 || m_pDoc->m_nViewKind == 3);
  if (edited) {
    KwpTableSelection& cells = m_pDoc->m_tableSel;
    if (cells.hasBlock()) {
      redrawKind = 1;
      cells.endBlock(true);
    }
  }
  if (m_pDoc->m_selFrames.firstNode() != nullptr) {
    m_pDoc->m_selFrames.clear(false);
    if (edited) redrawKind = 1;
  }
  if (!edited) return;
  if (caret->mode == kKwpCaretInsert) {
    caret->clearMark();
  } else if (caret->mode == kKwpCaretText) {
    caret->invalidateSelection();
    redrawKind = 1;
  }
  if (caret->mode != kKwpCaretNone) caret->setMode(kKwpCaretNone);
  caret->pendingItem = nullptr;
}
