// Touch input on the screen the frame painted last: the touch items of
// cells, rows and columns first, then the document window's controller.
#include <algorithm>
#include <new>

#include "sheet/frame/xlsFrame.h"
#include "sheet/undo/xlsSSUndoableEdit.h"
#include "sheet/frame/xlsFrameTouch_p.h"
#include "sheet/frame/xlsHostCellInfo.h"
#include "sheet/undo/xlsSUndoManager.h"
#include "sheet/undo/xlsWndUndoableEdit.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/window/xlsSheetController.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/book/xlsSelectedSheets.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"

namespace {

constexpr int32_t kDown = 513, kMove = 512, kUp = 514, kDouble = 515, kLongPress = 4353;

}  // namespace

int32_t xlsFrame::routeTouch(int32_t x, int32_t y, int32_t code, int32_t modifier) {
  xlsSheetController* controller = m_pDocWindow != nullptr ? m_pDocWindow->getController() : nullptr;
  if (controller == nullptr || getCurrentSheet() == nullptr) return 0;
  if (m_pTouch == nullptr || m_pTouch->controller != controller) {
    m_pTouch.reset(new (std::nothrow) TouchItems(controller));
    if (m_pTouch == nullptr) return 0;
  }
  TouchItems& t = *m_pTouch;
  // Drawing by hand takes every message while it runs.
  if (m_nDrawMode == 13) return shapeDrawPointer(code, x, y);
  // The pen takes the gesture while it is on.
  if (isPenDrawing()) {
    if (code == kDown) return penPress(x, y) ? 1 : 0;
    if (code == kMove) return penMove(x, y) ? 1 : 0;
    if (code == kUp) return penRelease(x, y) ? 1 : 0;
    if (code == kLongPress) return 1;
  }
  switch (code) {
    case kLongPress: {
      // The host shows its touch menu for what is selected; the press
      // selects the cell first when it lies outside the selection.
      t.captured = nullptr;
      cancelObjectGesture();
      // On a drawing object: the objects' menu, the object selected first.
      if (xlsSheetObj* object = xlsObjectUnderTouch(this, x, y)) {
        xlsSelection* selection = getSelection();
        if (!selection->containsObject(object)) {
          if (isCellEditing()) leaveEditing(true);
          selection->selectObject(object);
          redraw(true);
        }
        m_sTouchMenu = xlsObjectTouchMenuName(selection, false);
        if (!m_sTouchMenu.empty()) controller->notifyB(kLongPress, KrString(m_sTouchMenu.c_str()), x, y);
        return 1;
      }
      const xlsSelectionOverlay& o = rebuildOverlay();
      if (!o.hasSelection || !xlsSelectionOverlay::contains(o.selection, x, y)) {
        if (t.cell.hitTest(x, y)) {
          t.cell.setModifier(0);
          t.cell.press(x, y);
          t.cell.end(x, y);
        }
      }
      m_sTouchMenu = xlsTouchMenuName(getSelection());
      controller->notifyB(kLongPress, KrString(m_sTouchMenu.c_str()), x, y);
      return 1;
    }
    case kDown: {
      t.captured = nullptr;
      t.toController = false;
      t.objectLimit = false;
      m_bObjectClicked = 0;
      m_bSameObject = 0;
      // An object (a selected one's handle first) takes the press.
      if (objectPress(x, y, modifier)) return 1;
      xlsViewItem* items[] = {&t.fill, &t.handle, &t.rowHeight, &t.columnWidth, &t.cell};
      for (xlsViewItem* item : items) {
        if (!item->hitTest(x, y)) continue;
        t.cell.setModifier(modifier);
        t.handle.setModifier(modifier);
        t.captured = item;
        item->press(x, y);
        // The column edge starts its drag (and its guide) when taken.
        if (item == &t.columnWidth) item->begin(x, y);
        return 1;
      }
      t.toController = controller->onPointer(x, y, code, modifier) != 0;
      return t.toController ? 1 : 0;
    }
    case kMove:
      if (t.objectLimit) return 1;
      if (m_pObjectGesture != nullptr) return objectMove(x, y) ? 1 : 0;
      if (t.captured != nullptr) {
        const bool moved = t.captured->move(x, y);
        // A view that scrolls itself follows a drag to its edge; the
        // screen is laid out where it went and the drag reaches the line
        // brought into sight.
        if (moved && autoScrollFor(t.captured, x, y)) t.captured->move(x, y);
        // The name box shows the size the drag stretches the selection to.
        if (moved) refreshNameBox();
        return moved ? 1 : 0;
      }
      return t.toController ? controller->onPointer(x, y, code, modifier) : 0;
    case kUp: {
      if (t.objectLimit) {
        t.objectLimit = false;
        m_nHostNotice = 1;
        return 1;
      }
      if (m_pObjectGesture != nullptr) return objectRelease(x, y) ? 1 : 0;
      xlsViewItem* item = t.captured;
      t.captured = nullptr;
      if (item != nullptr) {
        const bool ended = item->end(x, y);
        refreshNameBox();
        return ended ? 1 : 0;
      }
      const bool routed = t.toController;
      t.toController = false;
      return routed ? controller->onPointer(x, y, code, modifier) : 0;
    }
    case kDouble:
      // A double tap on a drawing object names the menu of what is selected.
      if (xlsObjectUnderTouch(this, x, y) != nullptr) {
        m_sTouchMenu = xlsObjectTouchMenuName(getSelection(), true);
        controller->notifyB(kDouble, KrString(m_sTouchMenu.c_str()), x, y);
        return 1;
      }
      return controller->onPointer(x, y, code, modifier);
    default:
      return 0;
  }
}

int32_t xlsFrame::fillByTouch(const xlsRange& source, const xlsRange& target) {
  if (isGroupProtected()) return kProtected;
  xlsSheetView* view = getSheetView();
  if (view == nullptr || view->getSheet() == nullptr) return 0;
  const xlsRange s = xlsRangeHeldToGrid(source), t = xlsRangeHeldToGrid(target);
  if (!t.contains(s) || (s.getRowCount() == t.getRowCount() && s.getColCount() == t.getColCount())) return 0;
  xlsSelectedSheets group(view);
  const uint8_t modifiedBefore = m_bModified;
  xlsSSUndoableEdit* edit = recordEditOverRows(0x520003, 1017, t.row1, t.row2);
  if (edit != nullptr && getSelection() != nullptr) {
    // The drag has shown the target already: an undo shows the source
    // again, a redo the filled target.
    const xlsCellPosition a = getSelection()->getActiveCell();
    edit->setSelectionBefore({s}, a.row, a.col);
    edit->setSelectionAfter({t}, a.row, a.col);
  }
  const int32_t result = group.fillByHandle(s, t, false);
  if (result != 1) {
    // Nothing filled: the step recorded for it goes again.
    const int32_t last = m_pUndo != nullptr ? m_pUndo->getCount() - 1 : -1;
    if (edit != nullptr && last >= 0 && xlsWndUndoableEdit::sheetRecordOf(m_pUndo->getAt(last)) == edit) {
      m_pUndo->trimRange(last, last);
      m_pUndo->lowerLevel();
      m_bModified = modifiedBefore;
    }
    return result == xlsSheet::kEditProtected ? kProtected : 0;
  }
  afterChange();
  return 1;
}

int32_t xlsFrame::setRowHeightTwips(int32_t row, int32_t twips) {
  if (isGroupProtected()) return kProtected;
  xlsSheetView* view = getSheetView();
  xlsSheet* sheet = view != nullptr ? view->getSheet() : nullptr;
  const xlsSelection* selection = getSelection();
  if (sheet == nullptr || selection == nullptr) return 0;
  twips = std::max(0, std::min(twips, 28800));
  xlsSelectedSheets group(view);
  if (row < 0) {
    group.forEach([&](xlsSheet* s) {
      if (s->getRowInfoList() != nullptr) s->getRowInfoList()->defaultSize = twips;
      return 1;
    });
    afterChange();
    return 1;
  }
  if (row > xlsLastRow()) return 0;
  // The row's own whole-row ranges, or the row alone.
  std::vector<xlsRange> lines;
  bool inSelection = false;
  for (int32_t i = 0; i < selection->getRangeCount(); ++i) {
    const xlsRange r = xlsRangeHeldToGrid(*selection->getRangeAt(i));
    if (!r.coversWholeRows() || r.coversWholeColumns()) continue;
    lines.push_back(r);
    inSelection = inSelection || (row >= r.row1 && row <= r.row2);
  }
  if (!inSelection) lines.assign(1, xlsRange(row, 0, row, xlsLastColumn()));
  int32_t first = row, last = row;
  for (const xlsRange& r : lines) first = std::min(first, r.row1), last = std::max(last, r.row2);
  recordEditOverRows(0x500003, 1002, first, last);
  for (const xlsRange& r : lines) group.setRowHeights(r.row1, r.row2, twips);
  afterChange();
  return 1;
}

bool xlsFrame::autoScrollFor(xlsViewItem* item, int32_t x, int32_t y) {
  xlsSheetView* view = getSheetView();
  if (item == nullptr || view == nullptr || !view->isPixelScrolling()) return false;
  const int32_t row = view->getFirstRow(), col = view->getFirstCol();
  view->autoScroll(item, x, y);
  if (view->getFirstRow() == row && view->getFirstCol() == col) return false;
  return layoutCurrentPage();
}

bool xlsFrame::layoutCurrentPage() {
  const int32_t index = getCurrentSheetIndex();
  for (int32_t page = 1; page <= getVisibleSheetCount(); ++page) {
    if (getSheetOfPage(page) != index) continue;
    xlsHostView screen;
    screen.page = page;
    // A painter not set up yet lays out at 96 dpi and 100 %.
    screen.dpiX = m_painter.getDpiX() > 0 ? m_painter.getDpiX() : 96;
    screen.dpiY = m_painter.getDpiY() > 0 ? m_painter.getDpiY() : 96;
    screen.zoom = m_painter.getZoom() > 0 ? m_painter.getZoom() : 10000;
    getViewScroll(page, screen.dpiX, screen.dpiY, screen.zoom, &screen.scrollX, &screen.scrollY);
    return layoutForView(screen) == 1;
  }
  return false;
}
