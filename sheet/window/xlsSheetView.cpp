/*
 * Holds one view of a workbook: the current sheet, the view's own copies of the workbook's and the
 * sheet's window records, a painter bound on demand, and the pixel scroll offsets. The copies are
 * made lazily by getBookWindow and getSettings and go back to the model only through
 * saveWindowState, so it must run before a sheet switch drops them. Workbook notices enter through
 * the bookEvent methods; notify merges them into a pending set that update later works off. Much
 * of the rest only raises dirty flags. A pointer got from getSettings or getSelection dies with
 * the next dropSettings.
 */
#include "sheet/window/xlsSheetView.h"

#include "sheet/window/xlsNameBox.h"

#include <algorithm>
#include <new>

#include "sheet/paint/rclist.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/window/xlsWindow.h"
#include "sheet/book/xlsBook.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/base/xlsRowColInfoList.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"

namespace {

// The empty extent: minima above the grid, maxima below it.
void EmptyExtent(int32_t* mins, int32_t* maxs) {
  // These values are neutral for mergePending: the minimum or maximum taken with a real extent
  // gives that extent unchanged. Order is sheet, row, column.
  mins[0] = 32768;
  mins[1] = xlsRowCount();
  mins[2] = xlsColumnCount();
  maxs[0] = maxs[1] = maxs[2] = -2;
}

// Shared by all views. While it is null, createChartView returns null and the caller gets no inner
// view.
xlsChartViewMaker g_chartViewMaker = nullptr;

}  // namespace

void xlsSetChartViewMaker(xlsChartViewMaker maker) { g_chartViewMaker = maker; }

xlsEmbeddedInnerView* xlsSheetView::createChartView(xlsChartFrame* frame) {
  return g_chartViewMaker != nullptr && frame != nullptr ? g_chartViewMaker(this, frame) : nullptr;
}

// The painter must exist before dropSettings, which calls it without a null check. The view
// registers with the workbook last, after the first sheet is already bound. With a null book it
// makes and owns an empty one, until selectSheet moves it to another.
xlsSheetView::xlsSheetView(xlsBook* book, xlsWndContainer* owner) : m_pBook(book), m_pOwner(owner) {
  if (m_pBook == nullptr) {
    m_pOwnBook.reset(new xlsBook(nullptr, false, false));
    m_pBook = m_pOwnBook.get();
  }
  m_pPainter = std::make_unique<xlsPainter>();
  m_bPainterDirty = true;
  m_bChangedSincePaint = true;
  m_bSelDirty = true;
  m_bFullReset = true;
  if (m_pOwner != nullptr) m_pOwner->attach(this);
  dropBookWindow();
  dropSettings();
  if (getSheetCount() > 0) getBookWindow();
  // The workbook's notices reach the view.
  m_pBook->addListener(this);
  m_bImageStale = true;
}

xlsSheetView::~xlsSheetView() {
  // Its workbook outlives it (the frame lets the window go first).
  if (m_pBook != nullptr) m_pBook->removeListener(this);
  // The owner may have been given another view meanwhile; only its link to this one is cut.
  if (m_pOwner != nullptr && m_pOwner->getView() == this) m_pOwner->attach(nullptr);
}

// Gives 0 both for the first sheet and for no sheet at all, so it cannot tell a caller whether a
// sheet is current.
int32_t xlsSheetView::getSheetIndex() const { return m_pSheet != nullptr ? m_pSheet->getSheetIndex() : 0; }

int32_t xlsSheetView::getSheetCount() const { return m_pBook != nullptr ? m_pBook->getCount() : 0; }

// An index out of range still clears the text, and the return value tells that case from a sheet
// found.
bool xlsSheetView::getSheetName(int32_t index, KrString* text) const {
  if (text == nullptr) return false;
  const xlsSheet* sheet = index >= 0 && index < getSheetCount() ? m_pBook->getSheet(index) : nullptr;
  *text = sheet != nullptr ? sheet->getName() : KrString();
  return sheet != nullptr;
}

bool xlsSheetView::isSheetSelected(int32_t index) const {
  return m_pBookWindow != nullptr && m_pBookWindow->isSelected(index);
}

// Makes the view's copy of the workbook's window record on first use. This is more than a getter:
// it may switch the current sheet to the record's active one, as selectSheet has to allow for.
xlsBookWindow* xlsSheetView::getBookWindow() {
  if (m_pBookWindow == nullptr && m_pBook != nullptr) {
    // The member is set before setCurrentSheet runs, because that leads through update and
    // getSettings back into this method, which must then find the record present.
    m_pBookWindow = std::make_unique<xlsBookWindow>();
    m_pBookWindow->copyFrom(m_pBook->window);
    resetBinding();
    const int32_t active = m_pBookWindow->getActiveSheet();
    if (active >= 0 && active < getSheetCount()) setCurrentSheet(m_pBook->getSheet(active));
  }
  return m_pBookWindow.get();
}

xlsSheetWindow* xlsSheetView::getSettings() {
  if (m_pSettings == nullptr && m_pSheet != nullptr) {
    // This may change m_pSheet, so the copy below is made from the member as it stands after the
    // call.
    getBookWindow();
    m_pSettings = std::make_unique<xlsSheetWindow>(m_pSheet);
    m_pSettings->copyFrom(m_pSheet->getWindow());
  }
  return m_pSettings.get();
}

xlsSelection* xlsSheetView::getSelection() {
  xlsSheetWindow* settings = getSettings();
  return settings != nullptr ? settings->getSelection() : nullptr;
}

// Without a sheet the answer is 0, the same as for the first row.
int32_t xlsSheetView::getActiveRow() {
  const xlsSelection* selection = getSelection();
  return selection != nullptr ? selection->getActiveCell().row : 0;
}

int32_t xlsSheetView::getActiveCol() {
  const xlsSelection* selection = getSelection();
  return selection != nullptr ? selection->getActiveCell().col : 0;
}

// Binds the painter again only when something marked it dirty, and returns null while there is no
// sheet. Dirty means it must be attached anew; bound means it was attached at least once and may
// hold caches to drop.
xlsPainter* xlsSheetView::getPainter() {
  if (m_bPainterDirty) {
    if (m_pSheet == nullptr) return nullptr;
    m_pPainter->attach(m_pBook, m_pSheet);
    // Frozen panes, switches and selection as this view holds them.
    m_pPainter->setWindow(getSettings());
    m_pPainter->setView(this);
    m_bPainterDirty = false;
    m_bPainterBound = true;
  }
  return m_pPainter.get();
}

int32_t xlsSheetView::getFirstRow() {
  const xlsSheetWindow* settings = getSettings();
  return settings != nullptr ? settings->getFirstRow() : 0;
}

int32_t xlsSheetView::getFirstCol() {
  const xlsSheetWindow* settings = getSettings();
  return settings != nullptr ? settings->getFirstCol() : 0;
}

// Only marks things stale; the painter is attached again by the next getPainter. The settings copy
// survives, unlike in dropSettings. Caches are dropped at once, but only if the painter was ever
// bound.
void xlsSheetView::resetBinding() {
  if (m_bInReset) return;
  m_bInReset = true;
  m_bPainterDirty = true;
  m_bSelDirty = true;
  m_bScrollBarsDirty = true;
  if (m_bPainterBound) m_pPainter->dropCaches();
  m_bDirty = true;
  m_bFullReset = true;
  m_bChangedSincePaint = true;
  m_bInReset = false;
}

// Changes held only in the copy are lost here, so a caller that wants to keep them calls
// saveWindowState first. The painter is given null before the copy is destroyed so that it does
// not keep a pointer to it.
void xlsSheetView::dropSettings() {
  m_pPainter->setWindow(nullptr);
  m_pSettings.reset();
  m_bSettingsReset = true;
  resetBinding();
}

void xlsSheetView::dropBookWindow() {
  m_pBookWindow.reset();
  resetBinding();
}

// Writes the view's copies back into the current sheet and its workbook. It works on m_pSheet, so
// it must run before that member is changed.
void xlsSheetView::saveWindowState() {
  if (m_pSheet == nullptr) return;
  if (m_pBookWindow != nullptr && m_pOwner != nullptr) {
    const KrRect client = m_pOwner->getClientRect();
    // With an empty client area the record keeps its last rectangle instead of taking a collapsed
    // one.
    if (client.right > client.left && client.bottom > client.top) {
      // The record holds left, top, width and height, each times 15: bounds from 10 to 810 across
      // are stored as 150 and 12000.
      m_pBookWindow->rect[0] = m_bounds.left * 15;
      m_pBookWindow->rect[1] = m_bounds.top * 15;
      m_pBookWindow->rect[2] = (m_bounds.right - m_bounds.left) * 15;
      m_pBookWindow->rect[3] = (m_bounds.bottom - m_bounds.top) * 15;
    }
  }
  if (m_pSettings != nullptr) m_pSheet->getWindow()->copyFrom(m_pSettings.get());
  if (m_pBookWindow != nullptr && m_pBook != nullptr) m_pBook->window.copyFrom(*m_pBookWindow);
}

// Keeps the rule that the current sheet is the record's active one and is among the selected tabs.
// It adds the tab to a group and never ends the group; callers that want a single tab use
// selectOnly first.
void xlsSheetView::resyncBookWindow() {
  if (m_pBookWindow == nullptr || m_pSheet == nullptr) return;
  const int32_t index = m_pSheet->getSheetIndex();
  if (!m_pBookWindow->isSelected(index)) m_pBookWindow->setSelected(index, true);
  m_pBookWindow->setActiveSheet(index);
  m_pBookWindow->setTabCount(getSheetCount());
}

// Null is allowed and leaves the view without a sheet: getSettings and getSelection then return
// null.
void xlsSheetView::setCurrentSheet(xlsSheet* sheet) {
  if (sheet == m_pSheet) {
    resyncBookWindow();
    return;
  }
  // Saved while m_pSheet still names the old sheet; after the assignment the old settings would be
  // written into the new sheet.
  if (m_pSheet != nullptr) saveWindowState();
  m_pSheet = sheet;
  resyncBookWindow();
  dropSettings();
  m_nScrollOffset[0] = m_nScrollOffset[1] = 0;
  update();
}

// An index out of range makes no sheet current. The listeners are told even when the sheet stays
// the same.
void xlsSheetView::setActiveSheetIndex(int32_t i) {
  xlsSheet* sheet = i >= 0 && i < getSheetCount() ? m_pBook->getSheet(i) : nullptr;
  // The record has to exist before the group test below, or a first call would skip it.
  if (m_pBookWindow == nullptr && sheet != nullptr) getBookWindow();
  // A sheet outside the tabs selected together ends the group: the
  // commands that follow go to it alone.
  if (sheet != nullptr && m_pBookWindow != nullptr && !m_pBookWindow->isSelected(i)) m_pBookWindow->selectOnly(i);
  setCurrentSheet(sheet);
  tellListenersB();
}

// Changes the tab selection only, not the sheet shown. If that is another sheet, the next
// resyncBookWindow selects its tab again beside this one.
void xlsSheetView::selectSheetTabs(int32_t i) {
  if (xlsBookWindow* record = getBookWindow()) record->selectOnly(i);
}

int32_t xlsSheetView::setSheetName(int32_t i, const KrString& text) {
  xlsSheet* sheet = i >= 0 && i < getSheetCount() ? m_pBook->getSheet(i) : nullptr;
  return sheet != nullptr ? sheet->setName(text, true, true) : 0;
}

// An index out of range falls back to the last sheet: 7 or -1 in a workbook of three gives index
// 2. An empty workbook gives no sheet. A nonzero low byte in flags makes the view read the
// workbook's window record afresh. The book is borrowed and must outlive its use here.
void xlsSheetView::selectSheet(xlsBook* book, int32_t index, int32_t flags) {
  if (book == nullptr) return;
  const bool changedBook = book != m_pBook;
  xlsSheet* sheet = nullptr;
  const int32_t count = book->getCount();
  if (index >= 0 && index < count) sheet = book->getSheet(index);
  if (sheet == nullptr && count > 0) sheet = book->getSheet(count - 1);
  if (sheet != m_pSheet || changedBook) {
    // View state is written back only for a switch within the same workbook.
    if (m_pSheet != nullptr && !changedBook) saveWindowState();
    // The old sheet's settings copy and painter binding go while their
    // workbook still exists.
    dropSettings();
    if ((flags & 0xFF) != 0 || changedBook) dropBookWindow();
    m_pSheet = sheet;
    if (changedBook) {
      // The listener moves over while the old workbook is still alive; the view's own workbook, if
      // it had one, is freed last, when nothing here points to it.
      m_pBook->removeListener(this);
      m_pBook = book;
      m_pBook->addListener(this);
      m_pOwnBook.reset();
    }
  }
  if (m_pBookWindow == nullptr && m_pSheet != nullptr) {
    // A fresh record keeps the chosen sheet current.
    xlsSheet* chosen = m_pSheet;
    getBookWindow();
    if (m_pSheet != chosen) {
      // The record made its own active sheet current on the way: the
      // settings copy made for that one does not belong to the chosen one.
      m_pSheet = chosen;
      dropSettings();
    }
  }
  resyncBookWindow();
}

// Ends any group of tabs and keeps the current sheet if it can. When sheets have gone, the index
// is pulled into range: 5 with three sheets left becomes 2.
void xlsSheetView::reselectFromTabs() {
  const int32_t count = getSheetCount();
  if (count <= 0) return;
  int32_t index = m_pSheet != nullptr ? m_pSheet->getSheetIndex()
                                      : (m_pBookWindow != nullptr ? m_pBookWindow->getActiveSheet() : 0);
  index = std::clamp(index, 0, count - 1);
  if (m_pBookWindow != nullptr) m_pBookWindow->selectOnly(index);
  selectSheet(m_pBook, index, 0);
}

int32_t xlsSheetView::renameSheetDialog() { return 0; }

// The pointer is borrowed, and a listener added twice is told twice.
void xlsSheetView::addListener(xlsViewListener* listener) {
  if (listener != nullptr) m_listeners.push_back(listener);
}

void xlsSheetView::tellListenersA() {
  const xlsListenerArgs args;
  for (xlsViewListener* l : m_listeners) l->viewEvent1(args);
  m_bChangedSincePaint = true;
}

// However many changes the workbook counted since the last flush, the listeners are told once.
void xlsSheetView::syncListeners() {
  if (m_pBook == nullptr) return;
  if (m_pBook->modificationCounter != m_nBookStamp) tellListenersA();
  // The counter is read again after the listeners ran, so changes they made themselves do not
  // cause another round at the next flush.
  m_nBookStamp = m_pBook->modificationCounter;
}

void xlsSheetView::tellListenersB() {
  const xlsListenerArgs args;
  for (xlsViewListener* l : m_listeners) l->viewEvent6(args);
  m_bChangedSincePaint = true;
}

// Bits accumulate and the extent grows to one enclosing box: rows 3 to 5 merged with rows 10 to 12
// become 3 to 12, the gap included.
void xlsSheetView::mergePending(uint32_t what, uint32_t detail, const int32_t* mins, const int32_t* maxs) {
  m_nPendWhat |= what;
  m_nPendDetail |= detail;
  for (int i = 0; i < 3; ++i) {
    m_nPendMin[i] = std::min(m_nPendMin[i], mins[i]);
    m_nPendMax[i] = std::max(m_nPendMax[i], maxs[i]);
  }
}

void xlsSheetView::clearPending() {
  m_nPendWhat = m_nPendDetail = 0;
  EmptyExtent(m_nPendMin, m_nPendMax);
}

// Takes in one change notice. Changes in the low four bits of what are structural and are handled
// at once, since the bound sheet or records may no longer fit; the rest only waits in the pending
// set for update.
void xlsSheetView::notify(uint32_t what, uint32_t detail, int32_t minSheet, int32_t minRow, int32_t minCol,
                          int32_t maxSheet, int32_t maxRow, int32_t maxCol) {
  const int32_t mins[3] = {minSheet, minRow, minCol};
  const int32_t maxs[3] = {maxSheet, maxRow, maxCol};
  const bool wasReset = (what & kWhatReset) != 0;
  if (wasReset && !m_bInReset) {
    m_bInReset = true;
    m_bSelDirty = true;
    m_bSettingsReset = true;
    m_bInReset = false;
    what &= ~kWhatReset;
  }
  // The work below can flush deferred object updates, whose notices may come back here; handling
  // them in place would switch sheets in the middle of a switch.
  if (m_bInNotify) {
    // A notice during a notice only adds to what is pending.
    mergePending(what, detail, mins, maxs);
    return;
  }
  m_bInNotify = true;
  if ((what & 0xF) != 0) {
    if ((detail & kDetailDropSettings) != 0) dropSettings();
    if (m_pBookWindow != nullptr && getSheetCount() > 0) {
      if ((what & kWhatSheets) != 0) {
        // The flag 1 drops the record when the sheet changes, so that it is copied again from the
        // workbook.
        selectSheet(m_pBook, m_pBookWindow->getActiveSheet(), 1);
      } else if ((what & kWhatTabs) != 0 && (detail & 0x700) != 0) {
        reselectFromTabs();
      }
      // Already handled, so update must not reselect for these bits again. Without a record or any
      // sheets they stay set and wait for it.
      what &= ~(kWhatSheets | kWhatTabs);
    }
    if ((detail & kDetailDropBookWindow) != 0) dropBookWindow();
    resetBinding();
  }
  // Merged only after the work above, because a flush started by that work clears the pending set
  // and would lose this notice.
  mergePending(what, detail, mins, maxs);
  m_bInNotify = false;
  if (wasReset) m_bFullReset = true;
}

// Passes the empty extent, so the bits are added without widening the box already pending.
void xlsSheetView::notifyAll(uint32_t what, uint32_t detail) {
  notify(what, detail, 32768, xlsRowCount(), xlsColumnCount(), -2, -2, -2);
}

void xlsSheetView::setBookLoading(bool loading) {
  // A flush skipped while loading leaves the view marked busy; without
  // clearing it here no later flush would run.
  if (!loading && m_bBookLoading) m_bBusy = false;
  // Ending a load does not flush by itself; what gathered meanwhile waits for the next update.
  m_bBookLoading = loading;
}

// Works off the pending set. The busy flag stops calls that come back in through setCurrentSheet,
// and during loading the flush is put off altogether.
void xlsSheetView::update() {
  if (m_bBookLoading) {
    m_bBusy = true;
    return;
  }
  if (m_bBusy) return;
  m_bBusy = true;
  if (m_nPendWhat != 0) {
    if ((m_nPendWhat & 0xF) != 0) {
      if ((m_nPendWhat & kWhatTabs) != 0) reselectFromTabs();
      resetBinding();
    } else if ((m_nPendDetail & 0xC) != 0 || (m_nPendWhat & 0xE0) != 0) {
      // These smaller changes need a new picture but leave the painter's binding and its caches
      // alone.
      m_bChangedSincePaint = true;
    }
  }
  // Cleared before the deferred objects report, so that their notices collect for the next flush
  // instead of being wiped with this one.
  clearPending();
  // Objects that asked to be told of later send their notices now.
  xlsSheetObj::flushDeferredUpdates();
  m_bSettingsReset = false;
  updateHandleVisibility();
  // A selection without ranges is given the first cell, so that commands after a flush have
  // something to work on.
  if (m_pSheet != nullptr && getSelection() != nullptr && getSelection()->getRangeCount() == 0)
    getSelection()->selectCell(0, 0);
  syncListeners();
  resyncBookWindow();
  ++m_nFlushes;
  m_bBusy = false;
}

// Only the shown sheet matters here. The settings are used if present but not created, as a fresh
// copy has nothing to refresh.
void xlsSheetView::onCellsChanged(xlsSheet* sheet, bool objectsToo, bool layoutToo) {
  if (sheet == nullptr || sheet != m_pSheet) return;
  if (layoutToo && m_pSettings != nullptr && m_pSettings->getSelection() != nullptr)
    m_pSettings->getSelection()->refresh();
  if (objectsToo || layoutToo) {
    m_bSelDirty = true;
    m_bChangedSincePaint = true;
  }
  // A dirty painter is attached again before it next paints, so only a current one needs telling.
  if (objectsToo && m_pPainter != nullptr && m_bPainterBound && !m_bPainterDirty) m_pPainter->objectsChanged();
}

void xlsSheetView::onObjectChanged(xlsSheetObj* object, bool objectsToo, bool layoutToo) {
  if (object == nullptr || object->getSheet() != m_pSheet || m_pSheet == nullptr) return;
  if (objectsToo || layoutToo) {
    m_bSelDirty = true;
    m_bChangedSincePaint = true;
    // The painter places the objects again on its last layout.
    if (m_pPainter != nullptr && m_bPainterBound && !m_bPainterDirty) m_pPainter->objectsChanged();
  }
}

int32_t xlsSheetView::getUsedLastRow() const {
  if (m_pSheet == nullptr) return -1;
  xlsRange used;
  m_pSheet->getUsedRange(&used);
  return used.row2;
}

int32_t xlsSheetView::getUsedLastCol() const {
  if (m_pSheet == nullptr) return -1;
  xlsRange used;
  m_pSheet->getUsedRange(&used);
  return used.col2;
}

// Scroll bars are marked for rework only when the extent really differs, so repeating the same
// values costs nothing.
void xlsSheetView::setUsedExtent(int32_t lastRow, int32_t lastCol) {
  if (lastRow == m_nUsedExtentRow && lastCol == m_nUsedExtentCol) return;
  m_nUsedExtentRow = lastRow;
  m_nUsedExtentCol = lastCol;
  m_bScrollBarsDirty = true;
}

// When the conditions below fail, a name box made earlier keeps its last place.
void xlsSheetView::layout(const KrRect& client) {
  m_bounds = client;
  m_bChangedSincePaint = true;
  // The name box stands along the bottom of a view that has an owner and
  // room, while the workbook window is visible.
  if (m_pOwner != nullptr && client.right - client.left >= 1 && client.bottom - client.top >= 1 && isBookWindowVisible()) {
    if (m_pNameBox == nullptr) m_pNameBox = std::make_unique<xlsNameBox>(this);
    m_pNameBox->place(client);
  }
}

void xlsSheetView::refresh() {
  m_bFullReset = true;
  m_bSelDirty = true;
}

// Calls nest, and only the outermost one sets the device. A nested call with another graphics
// object goes on drawing to the first.
void xlsSheetView::beginDrawing(xlsGraphics* graphics) {
  if (m_nPaintDepth++ == 0) m_pDevice = graphics;
}

void xlsSheetView::endDrawing() {
  // A surplus call is ignored, so the depth cannot go below zero and spoil the next pairing.
  if (m_nPaintDepth <= 0) return;
  if (--m_nPaintDepth == 0) m_pDevice = nullptr;
}

void xlsSheetView::repaint(xlsGraphics* graphics, int32_t x, int32_t y, int32_t width, int32_t height) {
  beginDrawing(graphics);
  // Size is turned into edges: x 10 with width 50 gives a right edge of 60.
  m_rcUpdate = KrRect(x, y, x + width, y + height);
  m_bFullReset = false;
  endDrawing();
}

void xlsSheetView::drawContent(xlsGraphics* graphics, const KrRect& client) {
  beginDrawing(graphics);
  m_rcUpdate = client;
  endDrawing();
}

void xlsSheetView::drawOverlay(xlsGraphics* graphics) {
  beginDrawing(graphics);
  endDrawing();
}

// Moves the changed flag over to the kept image. Staleness is only ever added here; storeImage
// takes it away once a new picture has been copied.
int32_t xlsSheetView::commitImageState() {
  if (m_bChangedSincePaint) m_bImageStale = true;
  m_bChangedSincePaint = false;
  return 2;
}

bool xlsSheetView::storeImage(const KrDib* image) {
  // An empty picture is refused before anything is touched, so the image kept so far and its state
  // remain.
  if (image == nullptr || image->dib() == nullptr) return false;
  if (m_image.copy(image, 0, 1) == 0) {
    // A failed copy leaves no image to reuse.
    m_image.clear();
    m_bImageStale = true;
    return false;
  }
  m_bImageStale = false;
  return true;
}

// Looks only at a painter that is bound and up to date and does not bind one, because after a
// reset its objects may belong to an earlier state.
xlsSheetObj* xlsSheetView::getDrawnObject(int32_t key) const {
  if (m_pPainter == nullptr || !m_bPainterBound || m_bPainterDirty) return nullptr;
  return m_pPainter->findObjectByKey(static_cast<uint32_t>(key));
}

// Drops the object selection and parts from the owner. With m_pOwner null afterwards, the
// destructor does not touch the owner, which may be gone by then.
void xlsSheetView::detach() {
  if (m_pBook != nullptr) {
    if (m_pSettings != nullptr && m_pSettings->getSelection() != nullptr &&
        m_pSettings->getSelection()->clearObjects())
      m_bSelDirty = true;
  }
  if (m_pOwner != nullptr && m_pOwner->getView() == this) m_pOwner->attach(nullptr);
  m_pOwner = nullptr;
}

int32_t xlsSheetView::setScrollBarState(int32_t, int32_t) {
  // Neither bar exists: the owner container gave none.
  return 0;
}

// Answers 1 for visible: the record's first flag is nonzero when the window is hidden, and a view
// without a record counts as visible. The record is not created for the question.
int32_t xlsSheetView::isBookWindowFlag() {
  return m_pBookWindow == nullptr ? 1 : (m_pBookWindow->flags[0] == 0 ? 1 : 0);
}

bool xlsSheetView::isBookWindowVisible() { return isBookWindowFlag() != 0; }

xlsBookVector* xlsSheetView::getBookVector() { return m_pBook != nullptr ? m_pBook->getBookVector() : nullptr; }

// The caller owns the result, unlike the plain pointer that getBookVector gives.
std::unique_ptr<xlsBookVector> xlsSheetView::newBookVector() {
  return m_pBook != nullptr ? m_pBook->newBookVector() : nullptr;
}

int32_t xlsSheetView::getOptionA() {
  const xlsSheetWindow* settings = getSettings();
  return settings != nullptr ? settings->getOptionA() : 0;
}

int32_t xlsSheetView::getOptionC() {
  const xlsSheetWindow* settings = getSettings();
  return settings != nullptr ? settings->getOptionC() : 0;
}

// Runs on every flush, so a changed answer from the owner shows at the next update. Without an
// owner the ask-owner option means not shown, as does any value other than the two named.
void xlsSheetView::updateHandleVisibility() {
  const xlsSheetWindow* settings = m_pSheet != nullptr ? getSettings() : nullptr;
  bool shown = false;
  if (settings != nullptr) {
    const uint8_t option = settings->getOptionB();
    shown = option == xlsSheetWindow::kOptionAskOwner ? m_pOwner != nullptr && m_pOwner->optionAnswer(1) != 0
                                                      : option == xlsSheetWindow::kOptionOn;
  }
  if (shown == m_bHandlesShown) return;
  m_bHandlesShown = shown;
  m_bSelDirty = true;
}

xlsTextMeasurer* xlsSheetView::createTextMeasurer(int32_t arg) {
  return m_pOwner != nullptr ? m_pOwner->createTextMeasurer(arg) : nullptr;
}

void xlsSheetView::onNamesChanged() { refreshNameBox(); }

// May be called before layout has made the box, so it is created here too, though not yet placed.
void xlsSheetView::refreshNameBox(bool extending, const KrString* editText) {
  if (m_pNameBox == nullptr) m_pNameBox = std::make_unique<xlsNameBox>(this);
  m_pNameBox->refresh(extending, editText);
}

void xlsSheetView::setModel(xlsBook* book) {
  if (book == nullptr || book == m_pBook) return;
  selectSheet(book, book->window.getActiveSheet(), 1);
}

// Both resolutions must be positive, otherwise both are set to 0 and pixel scrolling is off: 96
// and 0 turns it off for both axes. The offsets are pixels of the old resolution and therefore
// start again at 0.
void xlsSheetView::setPixelScrolling(int32_t resX, int32_t resY) {
  const bool on = resX > 0 && resY > 0;
  m_nScrollRes[0] = on ? resX : 0;
  m_nScrollRes[1] = on ? resY : 0;
  m_nScrollOffset[0] = m_nScrollOffset[1] = 0;
}

// Gives the first and last index that may stand at the scrolling edge, frozen ones left out; false
// without settings.
bool xlsSheetView::scrollLimits(bool rows, int32_t* low, int32_t* high) {
  const xlsSheetWindow* settings = m_pSheet != nullptr ? getSettings() : nullptr;
  if (settings == nullptr) return false;
  // The whole sheet, to the window's last row and column.
  const int32_t frozen = rows ? settings->getFrozenRows() : settings->getFrozenCols();
  const int32_t start = 0;
  int32_t end = rows ? std::min(xlsLastRow(), settings->getMaxRow()) : std::min(xlsLastColumn(), settings->getMaxCol());
  int32_t first = start;
  if (frozen > 0) {
    // Added in 64 bits so that a huge stored value cannot overflow. Three rows frozen from row 2
    // give 5 as the first scrolling row.
    const int64_t after =
        int64_t{std::max(rows ? settings->getFrozenFirstRow() : settings->getFrozenFirstCol(), start)} + frozen;
    first = static_cast<int32_t>(std::min<int64_t>(after, INT32_MAX));
  }
  end = std::max(end, start);
  *low = std::min(first, end);
  *high = end;
  return true;
}

// Needs a current sheet; callers make sure of it through scrollLimits. The whole distance is
// rounded once, so rounding errors do not add up over many rows.
int64_t xlsSheetView::scrollPositionPx(bool rows, int32_t low, int32_t index) const {
  const xlsRowColInfoList* list = rows ? m_pSheet->getRowInfoList() : m_pSheet->getColumnInfoList();
  // As the layout places them: rounded from the twips since the first
  // scrolling index.
  const int64_t twips = xlsSheet::getColumnPosition(list, index) - xlsSheet::getColumnPosition(list, low);
  return rclist::twipsToPx(twips, m_nScrollRes[rows ? 1 : 0]);
}

int32_t xlsSheetView::scrollIndexAt(bool rows, int32_t low, int32_t high, int64_t px) const {
  const xlsRowColInfoList* list = rows ? m_pSheet->getRowInfoList() : m_pSheet->getColumnInfoList();
  // Positions before the start, or a sheet without a size list, count as the first scrolling
  // index.
  if (list == nullptr || px < 0) return low;
  const int32_t res = m_nScrollRes[rows ? 1 : 0];
  return rclist::indexAtRunWalk(list, low, high, px, [res](int64_t twips) { return rclist::twipsToPx(twips, res); });
}

// Moves one axis by a signed pixel distance; a negative delta goes forward. With 20 pixel rows,
// first row 5 and offset 15, a delta of -10 ends 25 pixels past the start of row 5: row 6, offset
// 5. Returns whether anything moved.
bool xlsSheetView::scrollAxis(bool rows, int32_t delta) {
  int32_t low = 0, high = 0;
  if (delta == 0 || !scrollLimits(rows, &low, &high)) return false;
  xlsSheetWindow* settings = getSettings();
  const int32_t oldFirst = rows ? settings->getFirstRow() : settings->getFirstCol();
  int32_t& offset = m_nScrollOffset[rows ? 1 : 0];
  const int32_t oldOffset = offset;
  int32_t first = std::clamp(oldFirst, low, high);
  // The offset belonged to an index outside the limits and means nothing for the one now taken.
  if (first != oldFirst) offset = 0;
  auto sizeOf = [&](int32_t i) {
    return scrollPositionPx(rows, low, i + 1) - scrollPositionPx(rows, low, i);
  };
  // Widened before the sign changes, since the lowest 32-bit value has no positive counterpart.
  const int64_t d = delta < 0 ? -int64_t{delta} : int64_t{delta};
  int64_t o = offset;
  if (delta < 0) {
    // Forward: through the rest of the first index, then whole ones.
    if (sizeOf(first) - o >= d) {
      // An exact fit stays on this index, with the offset equal to its full size.
      o += d;
    } else {
      // The index the distance ends in, found by the size runs.
      const int64_t target = scrollPositionPx(rows, low, first) + o + d;
      // At least one index is passed, as the distance is known to exceed what was left of the
      // first.
      const int32_t i = std::max(scrollIndexAt(rows, low, high, target), std::min(first + 1, high));
      first = i;
      o = i >= high ? 0 : target - scrollPositionPx(rows, low, i);
    }
  } else if (d <= o) {
    o -= d;
  } else {
    // Back: into the indexes before the first one.
    const int64_t target = scrollPositionPx(rows, low, first) + o - d;
    if (target <= 0) {
      first = low;
      o = 0;
    } else {
      // The target lies before the start of first, so the search can end one index earlier. If
      // first were low, the target would be negative and the branch above would have taken it.
      first = scrollIndexAt(rows, low, first - 1, target);
      o = target - scrollPositionPx(rows, low, first);
    }
  }
  // The last index can reach the edge but not scroll past it, so it keeps no offset.
  if (first >= high) first = high, o = 0;
  offset = static_cast<int32_t>(std::clamp<int64_t>(o, 0, INT32_MAX));
  if (first == oldFirst && offset == oldOffset) return false;
  if (rows) {
    settings->setFirstRow(first);
  } else {
    settings->setFirstCol(first);
  }
  return true;
}

int32_t xlsSheetView::scrollByPixels(int32_t dx, int32_t dy) {
  if (!isPixelScrolling() || m_pSheet == nullptr) return 0;
  // Both axes are moved before either result is tested; joining the calls with a short circuit
  // would drop the vertical part of a diagonal drag.
  const bool cols = scrollAxis(false, dx);
  const bool rows = scrollAxis(true, dy);
  if (!cols && !rows) return 0;
  // The screen follows on its next paint, from the picture it kept.
  m_bChangedSincePaint = true;
  return 1;
}

// Measured from the first index after the frozen ones, and capped at half the 32-bit range.
int32_t xlsSheetView::getScrollPixels(bool rows) {
  int32_t low = 0, high = 0;
  if (!isPixelScrolling() || !scrollLimits(rows, &low, &high)) return 0;
  const xlsSheetWindow* settings = getSettings();
  const int32_t first = std::clamp(rows ? settings->getFirstRow() : settings->getFirstCol(), low, high);
  const int64_t px = scrollPositionPx(rows, low, first) + m_nScrollOffset[rows ? 1 : 0];
  return static_cast<int32_t>(std::clamp<int64_t>(px, 0, INT32_MAX / 2));
}

// Draws on m_pDevice, not on the argument, so inside an outer drawing the outer device is used.
// Without a sheet there is no painter and nothing is drawn.
void xlsSheetView::paintDone(xlsGraphics* graphics) {
  beginDrawing(graphics);
  if (xlsPainter* painter = getPainter()) painter->paintBlank(m_pDevice, m_bounds);
  endDrawing();
  m_nState = 4;
}

int32_t xlsSheetView::bookEvent2(const xlsListenerArgs&) {
  // The workbook's objects changed: refresh the drawn objects.
  m_bSelDirty = true;
  m_bChangedSincePaint = true;
  return 0;
}

// Field a is the sheet index, b and c are the object and layout flags. A bad index becomes null,
// which onCellsChanged ignores.
int32_t xlsSheetView::bookEvent4(const xlsListenerArgs& x) {
  onCellsChanged(m_pBook != nullptr && x.a >= 0 && x.a < getSheetCount() ? m_pBook->getSheet(x.a) : nullptr,
                 x.b != 0, x.c != 0);
  return 0;
}

// Fields a and b carry the change bits, c to e the lowest sheet, row and column, f to h the
// highest.
int32_t xlsSheetView::bookEvent7(const xlsListenerArgs& x) {
  notify(static_cast<uint32_t>(x.a), static_cast<uint32_t>(x.b), x.c, x.d, x.e, x.f, x.g, x.h);
  return 0;
}

int32_t xlsSheetView::bookEvent8(const xlsListenerArgs& x) {
  notifyAll(static_cast<uint32_t>(x.a), static_cast<uint32_t>(x.b));
  return 0;
}

// Without an owner nothing is shown and the result is 0, which callers must be ready to take as an
// answer. An empty caption is replaced by a default one.
int32_t xlsSheetView::showMessage(const KrString& text, const KrString& caption, int32_t style) {
  if (m_pOwner == nullptr) return 0;
  return m_pOwner->showMessage(text, caption.length() > 0 ? caption : KrString("KSheet for WinCE"), style);
}
