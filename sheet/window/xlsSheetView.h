// xlsSheetView: the grid view of one workbook. It shows the workbook's
// current sheet, keeps a copy of that sheet's window settings (first shown
// row and column, frozen panes, selection) and the workbook's window record
// (active sheet, selected tabs), turns the model's change notices into one
// deferred flush, and tells its listeners what changed. Switching sheets
// writes the outgoing sheet's settings back into that sheet, so switching
// back restores them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/geometry/KrRect.h"
#include "common/text/KrString.h"
#include "image/KrDib.h"
#include "sheet/frame/xlsFrameListeners.h"
#include "sheet/base/xlsPageBreakList.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/window/xlsNameBox.h"

class xlsBook;
class xlsBookVector;
class xlsBookWindow;
class xlsChartFrame;
class xlsEmbeddedInnerView;
class xlsGraphics;
class xlsPainter;
class xlsSelection;
class xlsSheet;
class xlsSheetObj;
class xlsSheetWindow;
class xlsViewItem;
class xlsWndContainer;
class xlsSheetView;

// Makes the view of a chart frame's chart that an embedded-view record
// places over the frame (the chart views lie above this folder and install
// it); null when the frame has no chart to show.
using xlsChartViewMaker = xlsEmbeddedInnerView* (*)(xlsSheetView* view, xlsChartFrame* frame);
void xlsSetChartViewMaker(xlsChartViewMaker maker);

class xlsSheetView : public xlsBookListener {
 public:
  static constexpr int32_t kClassId = 56;
  // Notice bits (`notify`'s `what`) and detail bits the view acts on.
  static constexpr uint32_t kWhatSheets = 0x1;      // the sheet list changed: choose the active sheet again
  static constexpr uint32_t kWhatTabs = 0x4;        // the tab selection changed
  static constexpr uint32_t kWhatSettings = 0x8;    // the sheet's settings changed
  static constexpr uint32_t kWhatCells = 0x20;      // cells changed: merged into the pending area only
  static constexpr uint32_t kWhatLayout = 0x40;     // rows or columns changed size
  static constexpr uint32_t kWhatReset = 0x100;     // everything drawn is stale
  static constexpr uint32_t kDetailDropSettings = 0x80;
  static constexpr uint32_t kDetailDropBookWindow = 0x40;

  // A view over `book` (borrowed; null: the view makes and owns an empty
  // workbook) shown in `owner` (borrowed, may be null).
  xlsSheetView(xlsBook* book, xlsWndContainer* owner);
  ~xlsSheetView();
  xlsSheetView(const xlsSheetView&) = delete;
  xlsSheetView& operator=(const xlsSheetView&) = delete;

  bool isKindOf(int32_t id) const { return id == kClassId; }
  const char* getClassName() const { return "xlsView"; }
  // 2 while idle (4 while panning).
  int32_t getState() const { return m_nState; }
  void setState(int32_t state) { m_nState = state; }

  xlsBook* getBook() const { return m_pBook; }
  // The current sheet; null before the workbook has one.
  xlsSheet* getSheet() const { return m_pSheet; }
  int32_t getSheetIndex() const;
  int32_t getSheetCount() const;
  // The name of sheet `index` (empty outside the workbook): true when found.
  bool getSheetName(int32_t index, KrString* text) const;
  bool isSheetSelected(int32_t index) const;
  // The settings copy of the current sheet, made on first use; null
  // without a current sheet.
  xlsSheetWindow* getSettings();
  xlsSelection* getSelection();
  int32_t getActiveRow();
  int32_t getActiveCol();
  // The workbook's window record, made on first use (it selects the
  // record's active sheet); null without sheets.
  xlsBookWindow* getBookWindow();
  // The painter bound to the current sheet; null without one.
  xlsPainter* getPainter();
  int32_t getFirstRow();
  int32_t getFirstCol();

  // Sheet `i` (null outside the workbook) becomes current; the listeners
  // hear it (their sixth callback).
  void setActiveSheetIndex(int32_t i);
  void selectSheetTabs(int32_t i);
  // Renames sheet `i`: the sheet's answer, 0 outside the workbook.
  int32_t setSheetName(int32_t i, const KrString& text);
  // Chooses the active sheet after a workbook change: `index` within the
  // workbook, else the last sheet.
  void selectSheet(xlsBook* book, int32_t index, int32_t flags);
  // The rename dialog asks the container for a name; the document
  // window's container answers none, so the name stays: 0.
  int32_t renameSheetDialog();

  // Listeners: the first (A) or sixth (B) callback of each.
  void addListener(xlsViewListener* listener);
  void tellListenersA();
  void tellListenersB();
  // The listeners hear of workbook changes made since they last did (the
  // workbook's change counter moved).
  void syncListeners();
  // The view's flag word. Bit 2 (kFlagPlainBorders): a cell beside a
  // merged range draws its sides without weighing them against the
  // range's.
  static constexpr uint16_t kFlagPlainBorders = 0x4;
  uint16_t getFlagWord() const { return m_nFlagWord; }
  void setFlagWord(uint16_t flags) { m_nFlagWord = flags; }
  // Two flags kept for the frame and the touch items.
  void setFlagA(bool on) { m_bFlagA = on; }
  bool getFlagA() const { return m_bFlagA; }
  void setFlagB(bool on) { m_bFlagB = on; }
  bool getFlagB() const { return m_bFlagB; }

  // Model notices: change bits, detail bits and the changed extent (sheet,
  // row, column minima then maxima).
  void notify(uint32_t what, uint32_t detail, int32_t minSheet, int32_t minRow, int32_t minCol,
              int32_t maxSheet, int32_t maxRow, int32_t maxCol);
  void notifyAll(uint32_t what, uint32_t detail);
  // The idle flush: applies what is pending (skipped while the workbook
  // loads and while a flush runs).
  void update();
  // The end of the load releases the flush that the load held back.
  void setBookLoading(bool loading);
  void onCellsChanged(xlsSheet* sheet, bool objectsToo, bool layoutToo);
  void onObjectChanged(xlsSheetObj* object, bool objectsToo, bool layoutToo);

  // The last row and column the current sheet's cells use (-1 without
  // cells), and the extent the painter found with its objects: when that
  // changes the scroll bars are brought up to date on the next flush.
  int32_t getUsedLastRow() const;
  int32_t getUsedLastCol() const;
  void setUsedExtent(int32_t lastRow, int32_t lastCol);
  int32_t getUsedExtentRow() const { return m_nUsedExtentRow; }
  int32_t getUsedExtentCol() const { return m_nUsedExtentCol; }

  // The client rectangle from the owner container.
  void layout(const KrRect& client);
  const KrRect& getBounds() const { return m_bounds; }
  // Redraw bookkeeping: 2 asks for a full repaint (the first one, or after
  // a reset), 1 for a plain one.
  int32_t repaintState() const { return m_bFullReset ? 2 : 1; }
  void refresh();
  // Drawing passes nest: the context is bound only by the outermost begin
  // and let go by its end.
  void beginDrawing(xlsGraphics* graphics);
  void endDrawing();
  int32_t drawingDepth() const { return m_nPaintDepth; }
  xlsGraphics* drawingContext() const { return m_pDevice; }
  // The window's paint steps. The full repaint takes the view as drawn
  // (the full-reset mark is spent); the content and overlay passes draw
  // through the selection overlay, which this view does not keep, so they
  // only balance their drawing pass.
  void repaint(xlsGraphics* graphics, int32_t x, int32_t y, int32_t width, int32_t height);
  void drawContent(xlsGraphics* graphics, const KrRect& client);
  void drawOverlay(xlsGraphics* graphics);
  // Marks the cached image stale when the view changed since it: 2.
  int32_t commitImageState();
  // The cached image of the last painted view. `storeImage` copies `image`
  // in (null is ignored) and, once the copy holds, makes the cache
  // reusable: true then. The cache is reusable until a change of the view
  // reaches `commitImageState`.
  bool storeImage(const KrDib* image);
  bool isImageValid() const { return !m_bImageStale && m_image.dib() != nullptr; }
  const KrDib* getImage() const { return &m_image; }
  bool hasChangedSincePaint() const { return m_bChangedSincePaint; }
  // Something the view shows changed: the cached image is not to be reused.
  void invalidate() { m_bChangedSincePaint = true; }
  // The whole view is painted again, its selection marks too.
  void invalidateAll() {
    m_bFullReset = true;
    m_bSelDirty = true;
    m_bChangedSincePaint = true;
  }
  // A layout changed the rows or columns shown: the scroll bars are worked
  // out again, and the painter's lists their largest first indexes.
  void noteLayoutChanged() {
    m_bScrollBarsDirty = true;
    m_bMaxFirstStale = true;
  }
  bool isLayoutChanged() const { return m_bScrollBarsDirty; }
  bool isMaxFirstStale() const { return m_bMaxFirstStale; }
  // Where the page being printed ends: the row and column breaks the print
  // layout bridge sets before each page (xlsFrame::setRCInfoFromPainter).
  xlsPageBreakList& printRowBreaks() { return m_printRowBreaks; }
  xlsPageBreakList& printColBreaks() { return m_printColBreaks; }
  void resetPrintBreaks() {
    m_printRowBreaks.clear();
    m_printColBreaks.clear();
  }

  // The object the painter's last layout shows under `key` (its
  // identifier), or null.
  xlsSheetObj* getDrawnObject(int32_t key) const;
  // A view of `frame`'s chart for this view (owned by the caller), made by
  // the installed maker; null without one.
  xlsEmbeddedInnerView* createChartView(xlsChartFrame* frame);
  // Lets go of the workbook's selection objects and of the owner
  // container; the view keeps its workbook and sheet and stays usable.
  void detach();
  xlsWndContainer* getOwner() const { return m_pOwner; }
  // Scroll bar `which` (0 vertical, 1 horizontal) shows `value`: 1 when
  // the bar took it. The document window's container supplies no bars: 0.
  int32_t setScrollBarState(int32_t which, int32_t value);
  // The workbook window record's hidden flag: 1 (shown) without a record.
  int32_t isBookWindowFlag();
  bool isBookWindowVisible();
  // The view's text-input dialog (title, current text, input kind, most
  // units): true with the answer when the user confirmed; false (cancel)
  // without a dialog installed.
  using InputTextDialog = bool (*)(void* owner, const KrString& title, const KrString& current, int32_t kind,
                                   int32_t maxLength, KrString* answer);
  void setInputTextDialog(InputTextDialog dialog, void* owner) {
    m_pInputText = dialog;
    m_pInputTextOwner = owner;
  }
  bool inputText(const KrString& title, const KrString& current, int32_t kind, int32_t maxLength, KrString* answer) {
    return m_pInputText != nullptr && answer != nullptr &&
           m_pInputText(m_pInputTextOwner, title, current, kind, maxLength, answer);
  }
  // The message box of the view's window ("KSheet for WinCE" the caption
  // when none is given): the window's answer, 0 without a window.
  int32_t showMessage(const KrString& text, const KrString& caption, int32_t style);
  // A text measurer from the owner container (null without one).
  class xlsTextMeasurer* createTextMeasurer(int32_t arg);
  // The defined names changed: the name box, when shown, reads them again.
  void onNamesChanged();
  // Recomputes the name box text and hands it to the host when it changed
  // (the reference, name or size of the selection); `extending` while a
  // drag stretches the selection, `editText` the text of the cell being
  // edited (null: none).
  void refreshNameBox(bool extending = false, const KrString* editText = nullptr);
  // The view's name box (null until first used).
  xlsNameBox* getNameBox() const { return m_pNameBox.get(); }
  // The view shows `book` (borrowed) from now on: its active sheet becomes
  // current.
  void setModel(xlsBook* book);
  // ---- Moving by lines and pages (xlsSheetViewScrolling.cpp), on the
  // settings' first row and column, measured in the view's bounds (less
  // the heading band and the frozen lines) at the scroll resolution (96
  // pixels per inch until pixel scrolling sets one); the first index
  // stays within the scroll limits and its pixel offset starts again.
  // Orientation 0 columns, else rows; code 1 one forward, 2 one back, 3 a
  // page back, 4 a page forward, 5 or 601 to `position`; another code
  // moves nothing. 1 when the first index changed.
  int32_t scrollLine(int32_t orientation, int32_t code, int32_t position);
  // Signed counts: absolute ones move the first index by -count, the
  // others one line back (positive) or forward. Nonzero when anything moved.
  int32_t scrollBy(int32_t dCols, int32_t dRows, bool rowsAbsolute, bool colsAbsolute);
  // A scroll-bar command: bar 0 (vertical) moves the rows, 1 (horizontal)
  // the columns, by `code` as scrollLine takes it (5 and 601 to the bar's
  // `position`); the view is repainted whole when it moved and the bars
  // follow. Ignored (0) while the view is busy (its flush runs) and for
  // another bar. 1 when the first index changed.
  int32_t onScrollBar(int32_t bar, int32_t code, int32_t position);
  bool isBusy() const { return m_bBusy; }
  void setBusy(bool busy) { m_bBusy = busy; }
  // The cell's row and column brought into sight (a frozen line always
  // is): true when the view moved.
  bool ensureVisible(int32_t row, int32_t col);
  // Any part of the range lies in sight.
  bool isRangeVisible(int32_t row1, int32_t col1, int32_t row2, int32_t col2);
  // The selection set to the range with its active cell, made visible
  // unless `keepView`: 1; 0 without a selection.
  int32_t setSelection(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t activeRow,
                       int32_t activeCol, bool keepView);
  // A dragged item's point (view pixels) near an edge of the scrolled
  // area moves the view a line toward it, in each direction the item
  // tracks: within the margin of the right (bottom) edge one line forward,
  // before the start of the scrolled area (past the headings and frozen
  // lines) one line back unless the drag is anchored in the frozen lines;
  // a drag anchored in the frozen lines that enters the scrolled area
  // brings the first scrolling line back. The item hears the codes; the
  // scroll-bar ranges follow. Nothing moves while the view pans (unless
  // the item is kind 140), without settings, or while the one selected
  // object is a shape of type 8.
  static constexpr int32_t kAutoScrollMarginX = 20, kAutoScrollMarginY = 20;
  void autoScroll(xlsViewItem* item, int32_t x, int32_t y);
  // What a scroll bar shows: the first index, the indexes in sight, the
  // end of its range (the last used index and a page) and the count of
  // first indexes it may show.
  struct ScrollBarRange {
    int32_t position = 0, visible = 0, end = 0, count = 0;
  };
  // The ranges computed again (not while the view has no size or no
  // settings); the bars are clean afterwards.
  void updateScrollBars();
  // updateScrollBars when the bars are dirty.
  void refreshScrollBars();
  // 0 vertical, 1 horizontal.
  const ScrollBarRange& getScrollBarRange(int32_t which) const { return m_scrollBars[which != 0 ? 1 : 0]; }
  bool areScrollBarsDirty() const { return m_bScrollBarsDirty; }
  // The view's own pixel scrolling, one list at a time: columns by dx,
  // rows by dy (negative: the content moves forward). Each list keeps its
  // first scrolling index (the settings' first row or column) and a pixel
  // offset into it; a step goes through the indexes' sizes, held between
  // the first index after the frozen part and the last one the sheet's
  // page shows (offset 0 at either end). 1 when anything moved. A view that
  // does not scroll itself (see setPixelScrolling) declines: 0.
  int32_t scrollByPixels(int32_t dx, int32_t dy);
  // The view scrolls itself by pixels of these resolutions (pixels per
  // inch, zoom included); 0 stops it. The offsets start again at 0.
  void setPixelScrolling(int32_t resX, int32_t resY);
  bool isPixelScrolling() const { return m_nScrollRes[0] > 0 && m_nScrollRes[1] > 0; }
  // The pixel offset into the first scrolling row (column), and back to 0.
  int32_t getScrollOffset(bool rows) const { return m_nScrollOffset[rows ? 1 : 0]; }
  void resetScrollOffset(bool rows) { m_nScrollOffset[rows ? 1 : 0] = 0; }
  // How far the view is scrolled on an axis: the pixels from the first
  // index after the frozen part (the first index without one) to the
  // first scrolling index, plus the offset into it. 0 while the view does
  // not scroll itself.
  int32_t getScrollPixels(bool rows);
  // The blank paint shown instead of the cells while the view pans (the
  // painter's `paintBlank` over the view's bounds); the view is in state
  // 4 afterwards.
  void paintDone(xlsGraphics* graphics);
  // Writes the settings copy back into the current sheet.
  void saveWindowState();
  // Re-binds the painter before its next use (merged areas and sizes laid
  // out again).
  void resetMergeLayout() { resetBinding(); }

  // The workbook's shared object vector (made on first use; null without a
  // workbook), and a new one for the workbook (owned by the caller).
  xlsBookVector* getBookVector();
  std::unique_ptr<xlsBookVector> newBookVector();
  // The settings' first and third three-state options: 0 off, 1 on, 2 the
  // owner container decides (0 without settings).
  int32_t getOptionA();
  int32_t getOptionC();
  // Whether the selection handles show: the settings' second option, or
  // the owner container's answer when that is 2. The idle flush follows
  // it; a change marks the selection dirty.
  bool areHandlesShown() const { return m_bHandlesShown; }

  // Pending notices (for the flush and for tests).
  uint32_t pendingWhat() const { return m_nPendWhat; }
  uint32_t pendingDetail() const { return m_nPendDetail; }
  const int32_t* pendingMin() const { return m_nPendMin; }
  const int32_t* pendingMax() const { return m_nPendMax; }
  bool isSelectionDirty() const { return m_bSelDirty; }
  bool isPainterDirty() const { return m_bPainterDirty; }
  int32_t flushCount() const { return m_nFlushes; }

  // xlsBookListener: the workbook's notices.
  int32_t bookEvent2(const xlsListenerArgs&) override;
  int32_t bookEvent4(const xlsListenerArgs& x) override;
  int32_t bookEvent7(const xlsListenerArgs& x) override;
  int32_t bookEvent8(const xlsListenerArgs& x) override;
  int32_t bookEvent12(const xlsListenerArgs& x) override { return static_cast<int16_t>(x.e); }

 private:
  void setCurrentSheet(xlsSheet* sheet);
  void resyncBookWindow();
  void resetBinding();
  void dropSettings();
  void dropBookWindow();
  void reselectFromTabs();
  void mergePending(uint32_t what, uint32_t detail, const int32_t* mins, const int32_t* maxs);
  void clearPending();
  void updateHandleVisibility();
  // The pixel-scroll limits of a list: the lowest and the highest first
  // index (false without a sheet and its settings).
  bool scrollLimits(bool rows, int32_t* low, int32_t* high);
  // The pixel an index starts at from the lowest first index.
  int64_t scrollPositionPx(bool rows, int32_t low, int32_t index) const;
  // The index under pixel `px` of that walk (the first shown index from
  // `low` whose end lies past it, at most `high`), found a size run at a
  // time.
  int32_t scrollIndexAt(bool rows, int32_t low, int32_t high, int64_t px) const;
  bool scrollAxis(bool rows, int32_t delta);
  // Line sizes and the room lines have, in pixels at the scroll resolution.
  int32_t lineSizePx(bool rows, int32_t index) const;
  int32_t scrollExtentPx(bool rows);
  // The rows the row band's width is for: to the last one shown.
  xlsRange rowBandArea();
  // Where the scrolled area starts in the view (past the heading band and
  // the frozen lines).
  int64_t scrolledStartPx(bool rows);
  bool isFrozenIndex(bool rows, int32_t index);
  int32_t lastVisibleIndex(bool rows, int32_t first);
  bool setFirstIndex(bool rows, int32_t index);

  int32_t m_nState = 2;
  xlsBook* m_pBook = nullptr;                // borrowed unless m_pOwnBook holds it
  std::unique_ptr<xlsBook> m_pOwnBook;
  xlsWndContainer* m_pOwner = nullptr;       // borrowed
  std::unique_ptr<xlsBookWindow> m_pBookWindow;
  xlsSheet* m_pSheet = nullptr;              // borrowed
  std::unique_ptr<xlsSheetWindow> m_pSettings;
  std::unique_ptr<xlsPainter> m_pPainter;
  bool m_bPainterDirty = true;
  bool m_bPainterBound = false;
  uint32_t m_nPendWhat = 0, m_nPendDetail = 0;
  int32_t m_nPendMin[3] = {0, 0, 0};
  int32_t m_nPendMax[3] = {0, 0, 0};
  bool m_bInNotify = false, m_bInReset = false;
  std::vector<xlsViewListener*> m_listeners;  // borrowed
  bool m_bSelDirty = false, m_bSettingsReset = false, m_bScrollBarsDirty = false, m_bFullReset = false;
  bool m_bBookLoading = false, m_bBusy = false;
  bool m_bChangedSincePaint = false, m_bImageStale = true;
  bool m_bDirty = false;
  bool m_bMaxFirstStale = false;  // the painter's lists' largest first indexes
  std::unique_ptr<xlsNameBox> m_pNameBox;  // owned: made on first use
  xlsPageBreakList m_printRowBreaks, m_printColBreaks;
  KrRect m_bounds;
  KrRect m_rcUpdate;  // the area of the current paint step
  ScrollBarRange m_scrollBars[2];
  int32_t m_nFlushes = 0;
  bool m_bFlagA = false, m_bFlagB = false;
  uint16_t m_nFlagWord = 0;
  bool m_bHandlesShown = false;
  int32_t m_nBookStamp = 0;  // the workbook's change counter the listeners last heard of
  xlsGraphics* m_pDevice = nullptr;  // borrowed while a drawing pass runs
  int32_t m_nPaintDepth = 0;
  KrDib m_image;             // the last painted view
  int32_t m_nUsedExtentRow = -1, m_nUsedExtentCol = -1;
  // Pixel scrolling per list (0 columns, 1 rows): the resolution and the
  // offset into the first scrolling index.
  int32_t m_nScrollRes[2] = {0, 0};
  int32_t m_nScrollOffset[2] = {0, 0};
  InputTextDialog m_pInputText = nullptr;
  void* m_pInputTextOwner = nullptr;  // borrowed
};
