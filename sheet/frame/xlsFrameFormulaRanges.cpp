// The touch items of a formula being typed, and the view following a range's
// handle dragged to its edge.
#include <new>

#include "sheet/filter/xlsOverlayWindow.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/window/xlsFormulaRangeInfoWindow.h"
#include "sheet/window/xlsFormulaTouchItems.h"
#include "sheet/window/xlsSheetController.h"

xlsFormulaPickItem* xlsFrame::formulaPickItem() {
  if (m_pFormulaPick == nullptr && m_pDocWindow != nullptr)
    m_pFormulaPick.reset(new (std::nothrow)
                             xlsFormulaPickItem(m_pDocWindow->getController(), &m_formulaRanges));
  return m_pFormulaPick.get();
}

xlsFormulaHandleItem* xlsFrame::formulaHandleItem() {
  if (m_pFormulaHandle == nullptr && m_pDocWindow != nullptr)
    m_pFormulaHandle.reset(
        new (std::nothrow) xlsFormulaHandleItem(m_pDocWindow->getController(), &m_formulaRanges));
  return m_pFormulaHandle.get();
}

void xlsFrame::followFormulaHandle(const xlsOverlayMessage& message) {
  // Only a range whose handle is held.
  xlsOverlayWindow* held = m_formulaRangeOverlays.captured();
  const xlsFormulaRangeInfoWindow* range = nullptr;
  for (int32_t i = 0; i < m_formulaRanges.getCount(); ++i)
    if (m_formulaRanges.getWindow(i) == held) range = m_formulaRanges.getWindow(i);
  xlsFormulaHandleItem* item =
      range != nullptr && range->hitLock != 0 ? formulaHandleItem() : nullptr;
  if (item == nullptr) return;
  // The corner that stays anchors the scroll.
  item->setHeld(range->anchorRow, range->anchorCol);
  const bool moved = autoScrollFor(item, message.x, message.y);
  item->setHeld(-1, -1);
  // The handle reaches the line brought into sight.
  if (moved && m_formulaRanges.isEditingFormula()) m_formulaRangeOverlays.dispatch(message);
}
