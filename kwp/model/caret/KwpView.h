// KwpView: the editing view embedded in every KwpDoc. It holds how the
// document is shown (resolution, zoom, scroll, canvas extent, page positions)
// and maps between page twips, canvas twips and screen pixels.
//
// Canvas coordinates (origin, scroll, extent, page positions) are 64-bit:
// 10 MB of line feeds lays out to about 233,000 pages, far past 2^31 twips.
// Pixel results are 32-bit and saturate. Scaling runs in double precision, so
// coordinates beyond 2^24 twips keep their precision.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"
#include "common/text/KrString.h"
#include "image/ImageDesc.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/base/KwpOptionWord.h"
#include "kwp/model/frames/KwpFrameStyles.h"
#include "kwp/model/caret/KwpPointerState.h"
#include "kwp/model/caret/KwpDualView.h"
#include "kwp/model/caret/KwpPagePosList.h"
#include "kwp/model/caret/KwpSlideShowState.h"

class GlesSlideShow;
struct KrChartData;
class KwpAnimTree;
class KrDib;
class KrPainter;
class KwpCaret;
class KwpClipBlock;
class KwpCharPropsPool;
class KwpDoc;
class KwpFrame;
class KwpFrameList;
class KwpInkContent;
class PenRegion;
class KwpItemList;
class KwpLine;
class KwpLinkedText;
class KwpPage;
class KwpPageArray;
class KwpParaProps;
class KwpParaPropsPool;
class KwpUndoManager;
class KwpStyle;
class KwpNumbering;
class KwpObjRing;
struct KwpObjNode;
class KwpCharProps;
struct KwpCharPropsQuery;
struct KwpParaChange;
struct KwpTextPos;
struct KwpViewerScroll;
struct KwpBinding;
struct KwpPageSize;
class KwpPageProps;

// Where the host draws the two handles of a text selection (screen pixels),
// filled by the caret (KwpCaret::computeSelectionHandles).
struct KwpSelectionHandles {
  int32_t markerState = 0;  // 2 while a text selection has handles
  KrPoint start;            // the start rectangle's left and bottom
  KrPoint end;              // the end rectangle's right and top
  int32_t startKind = 0;
  int32_t endKind = 0;
  uint8_t startInBody = 0;
  uint8_t endInBody = 0;
  KrPoint startHandle;
  KrPoint endHandle;
  int32_t startHandleKind = 0;
  int32_t endHandleKind = 0;
  int32_t owner = 0;  // 3: a text selection
  uint8_t bothInBody = 0;
  int32_t rectCount = 0;
  int32_t imageWidth = 0;  // the handle image; 35 x 55 when not positive
  int32_t imageHeight = 0;
};

class KwpView {
 public:
  // Twips per inch times the zoom of 100 %.
  static constexpr int32_t kScaleDivisor = 14400000;
  static constexpr int32_t kPageMargin = 120;
  static constexpr int32_t kPageGap = 240;
  static constexpr int32_t kDefaultZoom = 10000;

  KwpView();
  virtual ~KwpView();
  KwpView(const KwpView&) = delete;
  KwpView& operator=(const KwpView&) = delete;

  // ---- lifecycle ----
  void attach(KwpDoc* doc);
  KwpDoc* doc() const { return m_pDoc; }
  void reset(bool keepGeometry);

  // ---- options (packed word read by option id) ----
  uint32_t getOption(int32_t id) const;
  void setOption(int32_t id, uint32_t value);
  void setViewOption(int32_t option) { m_nViewOption = option; }
  int32_t viewOption() const { return m_nViewOption; }

  // ---- values the document model stores on the view ----
  void setDefaultPageSize(int32_t width, int32_t height) {
    m_nDefaultPageW = width;
    m_nDefaultPageH = height;
  }
  int32_t defaultPageWidth() const { return m_nDefaultPageW; }
  int32_t defaultPageHeight() const { return m_nDefaultPageH; }
  void setHasContent(bool on) { m_bHasContent = on ? 1 : 0; }
  bool hasContent() const { return m_bHasContent != 0; }
  void setPageExtent(int32_t width, int32_t height) {
    m_nPageExtentW = width;
    m_nPageExtentH = height;
  }
  int32_t pageExtentWidth() const { return m_nPageExtentW; }
  int32_t pageExtentHeight() const { return m_nPageExtentH; }
  void setResolution(int32_t x, int32_t y) {
    resX = x;
    resY = y;
  }
  int32_t resolutionX() const { return resX; }
  // An explicit drawing-area size in pixels (a bitmap rendering, a test);
  // 0 x 0 clears it and the document's visible rectangle applies again.
  void setSurfaceSize(int32_t width, int32_t height) {
    m_nSurfaceW = width;
    m_nSurfaceH = height;
  }
  bool surfaceSize(int32_t* width, int32_t* height) const;
  KrRect getClientRect() const;
  int32_t mode() const { return pointerState; }
  void getScale(int32_t* a, int32_t* b) const {
    if (a != nullptr) *a = 1;
    if (b != nullptr) *b = 1;
  }
  void resetEditingState();

  // ---- scales ----
  // Resolution times zoom, saturated (a zoom from the host has no upper
  // bound of its own).
  int32_t scaleX() const { return saturatedScale(resX, zoom); }
  int32_t scaleY() const { return saturatedScale(resY, zoom); }
  static int32_t saturatedScale(int32_t res, int32_t zoom) {
    const int64_t s = static_cast<int64_t>(res) * zoom;
    return s > INT32_MAX ? INT32_MAX : s < INT32_MIN ? INT32_MIN : static_cast<int32_t>(s);
  }
  // length * scale / 14,400,000 rounded half away from zero, saturated.
  static int32_t toPixels(int64_t twips, int32_t scale);
  // pixels * 14,400,000 / scale rounded half away from zero; 0 for no scale.
  static int64_t toTwips(int64_t pixels, int32_t scale);
  int32_t scaleLength(int32_t length) const;

  // ---- page positions ----
  KwpPagePosList& pagePositions() { return m_pagePositions; }
  const KwpCanvasPoint* pagePos(int32_t page) const { return m_pagePositions.at(page); }
  int64_t pageX(int32_t page) const;
  int64_t pageY(int32_t page) const;
  void setPagePos(int32_t page, int64_t x, int64_t y);

  // ---- mapping: page twips <-> screen pixels ----
  void docToScreenRect(const KwpPage* page, KrRect* rect) const;
  void docToScreenRectByNumber(int32_t page, KrRect* rect) const;
  void docToScreenRectSized(const KwpPage* page, KrRect* rect) const;
  void docToScreenPoint(const KwpPage* page, KrPoint* pt) const;
  void docToScreenPointByNumber(int32_t page, KrPoint* pt) const;
  int32_t docToScreenX(const KwpPage* page, int32_t x) const;
  int32_t docToScreenY(const KwpPage* page, int32_t y) const;
  void frameToScreenPoint(const KwpFrame* frame, KrPoint* pt) const;
  int32_t frameToScreenX(const KwpFrame* frame, int32_t x) const;
  int32_t frameToScreenY(const KwpFrame* frame, int32_t y) const;
  void screenToDocRect(const KwpPage* page, KrRect* rect) const;
  void screenToDocPoint(const KwpPage* page, KrPoint* pt) const;
  int32_t screenToDocX(const KwpPage* page, int32_t x) const;
  int32_t screenToDocY(const KwpPage* page, int32_t y) const;
  void screenToFramePoint(const KwpFrame* frame, KrPoint* pt) const;
  // Screen pixels to canvas twips: no page position is subtracted.
  void screenToCanvas(int32_t x, int32_t y, int64_t* cx, int64_t* cy) const;
  void clampPointToPage(const KwpPage* page, KrPoint* pt) const;
  void clampPointToFrameText(const KwpPage* page, const KwpFrame* frame, KrPoint* pt) const;

  // ---- hit tests on frames (KwpViewHitTest.cpp), in page twips ----
  // Whether the point lies on the frame: inside its rectangle (edges
  // included).
  bool hitTestFrame(const KwpFrame* frame, int32_t x, int32_t y) const;
  // The text position of a text-bearing frame (types 2, 3, 16, 18, 19, 20)
  // nearest to the point: the placed line whose box holds y (else the
  // nearest one), and in it the offset nearest to x. 0 when the frame has
  // no placed line, 1 with *out set.
  int32_t hitTestFrameText(KwpFrame* frame, int32_t x, int32_t y, struct KwpTextPos* out) const;

  // ---- scroll and extent ----
  void centreScrollPixels(KrPoint* pt) const;
  void clampScroll();
  void setScrollPixels(int32_t x, int32_t y);
  void setScrollX(int64_t twips) { scrollX = twips; }
  void setScrollY(int64_t twips) { scrollY = twips; }
  void updateDocExtent();
  // Raises right and bottom (twips) to the far edges of the document's
  // object frames.
  void getObjectFramesExtent(int64_t* right, int64_t* bottom) const;
  // The page set the view shows: reflow, second or print pages.
  KwpPageArray* shownPages() const;
  KwpPage* findPageAtPoint(int32_t x, int32_t y, bool visibleOnly, int32_t* outNumber,
                           bool checkInside) const;

  // ---- page placement and navigation ----
  void growPageTable(KwpPageArray* pages, int32_t firstPage = 1);
  // Before a slide-show station that needs `estimate` bytes: when the
  // engine's heap has less free, the slides' cached pictures go (those of
  // the shown slide last, when the others do not make room). True when
  // pictures were let go.
  bool releaseForSlideShow(KwpDoc* doc, int64_t estimate);
  void placeSideBySide(KwpPageArray* pages, int32_t firstPage);
  void setArrangement(int32_t mode);
  void updateVisiblePages();
  int32_t centrePage();
  // Scrolls the viewer to the top of page p (0 only re-checks the end).
  void goToPage(KwpViewerScroll* viewer, int32_t p);
  // One step of a flick's decay: 20 above 39, 2 from 2 to 39, 1 goes to 0.
  static int32_t decayFlickVelocity(int32_t velocity);

  // Reflow switch: shows the reflow pages (on) or the print pages; swapState
  // exchanges the geometry with the saved block. 1, 0 without a document.
  int32_t setReflow(bool on, bool resetGeometry, bool swapState);
  void fitReflowPage(bool keepWidth);
  // Pans by pixel deltas: 0 nothing moved, 1 moved, 2 moved and the flick
  // came to rest.
  int32_t panBy(KwpViewerScroll* viewer, int32_t dx, int32_t dy, bool flick);
  // One flick step; 1 when the pan reported rest.
  int32_t flickStep(KwpViewerScroll* viewer);
  int32_t flickVelocityX = 0;  // pixels per step
  int32_t flickVelocityY = 0;

  // ---- zoom ----
  void setZoom(int32_t newZoom, bool invalidate);
  // Applies the viewer's requested zoom keeping the caret's screen place.
  int32_t zoomKeepCaret(KwpViewerScroll* viewer);
  // Doubles the zoom (up to the engine's maximum) around a long press.
  int32_t zoomOnLongPress(KwpViewerScroll* viewer, int32_t x, int32_t y);
  void placeInitialScroll(KwpViewerScroll* viewer);
  int32_t rememberFirstVisibleLine(KwpViewerScroll* viewer);
  int32_t scrollCaretLineToTop(KwpViewerScroll* viewer);
  // Brings a document point (canvas twips) into view, within the extent.
  void scrollToDocPoint(int64_t x, int64_t y);
  // Scrolls so that the caret at the line's character index shows. key is
  // the key that moved the caret (33 page up, 34 page down, 35 end, 36 home,
  // 38 up, 40 down, 0 other); jumpAhead puts a line that left the screen
  // well inside it. Nothing while the view is busy, dual, without a caret
  // or with an unplaced line.
  void scrollToCaret(KwpLine* line, int32_t index, int32_t key, bool jumpAhead);
  // The caret crossing the border of an inline object (KwpViewFrameSteps.cpp):
  // from (line, index) forward onto an inline table or text box anchored at
  // the index, or off the end of such an object's text to just after its
  // anchor; backward the mirror image (into the object's last line, or off
  // its start to just before the anchor). 1 when the caret was moved, else
  // 0 and the caret stays. A table is left only from its last (forward) or
  // first (backward) cell, and never onto a part of the same table.
  int32_t stepForwardAcrossFrame(KwpLine* line, int32_t index);
  int32_t stepBackwardAcrossFrame(KwpLine* line, int32_t index);
  // Scroll extent in pixels; returns 1.
  int32_t getScrollExtent(int32_t* width, int32_t* height, uint8_t* wide);
  bool hasWideObjectInView();
  void updatePageEdgeFlags();
  uint8_t longPress = 0;
  uint8_t longPressLock = 0;
  uint8_t wideObject = 0;

  // ---- inserting text and objects at the caret ----
  // Splices a set of new lines (an unattached ring; its lines move into the
  // text, a single line's cells are copied) at a plain caret. undo: record
  // the insertion (text, and note references with their notes, as an
  // inserted range; a set holding objects has no undo record, so the
  // history is reset instead). 1, or 0 without a plain caret or with an
  // empty set.
  int32_t insertLineSet(KwpLinkedText* lines, bool relayout, bool undo, int32_t relayoutKind,
                        bool keepParaProps, bool cellFlag);
  // Typed or pasted UTF-16 text with right-to-left property selection.
  int32_t insertText(const uint16_t* text, int32_t length, bool undo, bool relayout, int32_t flag);
  // Straight into a caret line of at most 100 characters; 0 when that does
  // not apply.
  int32_t insertTextFast(const uint16_t* text, int32_t length, bool undo, bool relayout);
  int32_t insertPlainText(const uint16_t* text, int32_t length, bool undo, bool relayout);
  // 8-bit or double-byte text (a byte above 128 and a non-zero byte form one code).
  int32_t insertMbTextFast(const uint8_t* text, int32_t length);
  int32_t insertMbText(const uint8_t* text, int32_t length, bool undo, bool relayout);
  // Appends a paragraph end when the body text does not end with one; 1 when appended.
  int32_t ensureFinalParagraph();
  int32_t insertCharsAtLineStart(KwpLine* line, const uint16_t* codes, int32_t count);
  // Registers a frame at a text position of the body text: by order in the
  // document's anchored frames, with an object character unless inserted
  // objects float. 1, 0 for bad arguments.
  int32_t anchorFrameAt(KwpLine* line, int32_t position, KwpFrame* frame, int32_t flag,
                        int32_t order);
  // The same without a view (the HTML reader), appended to the anchored frames.
  static int32_t anchorFrameInline(KwpDoc* doc, KwpLine* line, int32_t position, KwpFrame* frame);
  // A prepared object frame (not yet in any list) at the caret
  // (KwpViewInsertObject.cpp): in the text before the caret's character,
  // selected, fitted into the text area of its frame unless an offset is
  // given or a rectangle without `fit`; with no caret it floats centred
  // over the top left of the screen. One undo step; 1 when placed, else 0
  // and the frame is still the caller's.
  int32_t insertObjectAtCaret(KwpFrame* frame, const KrRect* rect, int32_t reserved, const KrPoint* offset,
                              bool skipMarkers, int32_t order, bool fit);
  // Anchors a frame before the line's last character (a frame in text
  // boxes: after the outermost box's anchor), with that wrap kind and
  // inline kind, in the anchored frames by order; the line is laid out
  // again. 1, 0 for bad arguments.
  int32_t anchorFrameAtLineEnd(KwpPage* page, KwpLine* line, KwpFrame* frame, int32_t inlineKind, int32_t wrap,
                               int32_t order, bool intoTextBox);
  // A new text box at the rectangle of the page, floating, anchored at the
  // line's end; its text and the page laid out. Null when it cannot be made.
  KwpFrame* createAnchoredFrame(KwpPage* page, const KrRect& rect, KwpLine* line, bool intoTextBox, int32_t order);

  // ---- text hit testing and selection display (KwpViewSelection.cpp) ----
  // The text position of a text frame under a screen point: 1 when found.
  int32_t hitTextPosition(KwpFrame* frame, const KrPoint& screen, KwpTextPos* out,
                          bool leaveContinuedTable, bool forceStepBack);
  // 34 on the start handle, 35 on the end handle, else 0.
  int32_t hitSelectionHandle(int32_t x, int32_t y);
  KwpLine* hitRange(const KrPoint& screen, KwpLine* startLine, int32_t startOffset, KwpLine* endLine,
                    int32_t endOffset);
  int32_t isPointInSelection(KwpFrame* frame, const KrPoint& screen);
  // Screen rectangles (left, top, right, bottom as 16-bit values) of a
  // line's band within a range rectangle (page twips), appended at *used
  // while four more values fit; the number of rectangles appended.
  int32_t getLineSelectionRects(KwpPage* page, KwpFrame* frame, KwpLine* line, const KrRect& range,
                                int16_t* out, int32_t* used, int32_t capacity);
  int32_t getLineSegmentCount(KwpPage* page, KwpFrame* frame, KwpLine* line, const KrRect& range);
  int32_t getRectsSelectionRects(KwpPage* page, KwpFrame* frame, KwpLine* line, const KrRect* ranges,
                                 int32_t count, int16_t* out, int32_t* used, int32_t capacity);
  int32_t getRectsSegmentCount(KwpPage* page, KwpFrame* frame, KwpLine* line, const KrRect* ranges,
                               int32_t count);
  void setFindHit(KwpLine* line, int32_t start, int32_t end);
  void drawFindHit(KrPainter* painter);
  void drawDropCaretAt(KrPainter* painter, KwpLine* line, int32_t offset);
  void drawDropCaret(KrPainter* painter);
  // 1 when the selection layer must be redrawn (redrawKind 18).
  int32_t noteSelectionChange(KwpLine* startLine, KwpLine* endLine, int32_t startOffset,
                              int32_t endOffset, int32_t startIndex, int32_t endIndex);
  int32_t refreshSelection();
  void snapSelectionToObjects(KwpLine** line, int32_t* offset);
  // The caret's repaint requests: the selection layer is drawn again.
  void repaintRange(KwpLine* a, int32_t aOffset, int32_t aIndex, KwpLine* b, int32_t bOffset,
                    int32_t bIndex);
  void repaintBetween(KwpLine* a, int32_t aOffset, KwpLine* b, int32_t bOffset);
  // The selection, or the caret, drawn over the painted pages; the view's
  // overlay marks (find match, drop caret) after them.
  void drawSelection(KrPainter* painter);
  void drawOverlays(KrPainter* painter);
  // The pointer's selection state (a selection being made by a drag);
  // undo and redo end it.
  void setPointerSelection(bool on) { pointerSelection = on ? 1 : 0; }
  // The selection display follows the first selected frame, or the text.
  void showSelection(KwpFrame* firstSelected);
  // Deletes the selected frames (KwpViewObjectDelete.cpp). An inline first
  // frame goes with its anchor character; floating frames leave the
  // document, their connectors let go of them. record: one undo step that
  // brings the frames back where they were; without it (or with undo off)
  // the frames are destroyed and the history, which would no longer fit,
  // is dropped. Nothing without a selected frame on a page.
  void deleteSelection(bool record);
  // The selection as a new clipboard block (the caller owns it): copies of
  // the selected frames (kind 1; a single one loses its inline placement
  // and its anchor, none keeps a connector's glue), else the text range
  // (kind 2). Null with nothing selected, without a caret, or for a range
  // whose end lies more than 10 pages past its start.
  KwpClipBlock* captureSelection();
  // The Delete and Back keys on selected frames.
  void deleteSelectedObjects() { deleteSelection(true); }

  // ---- editing helpers (KwpViewEditHelpers.cpp) ----
  int32_t continuePendingLayout(int32_t targetPage);
  KwpPage* syncCurrentPageToCaret();
  void clearCaret();
  void clearCaretIfAny();
  int32_t isPositionOutsideRange(KwpLine* startLine, KwpLine* endLine, int32_t startOffset,
                                 int32_t endOffset, KwpLine* line, int32_t offset,
                                 bool edgesOutside);
  int32_t framesInSameTable(const KwpFrame* a, const KwpFrame* b) const;
  int32_t hasLockedSelection() const;
  // 1 when two paragraph records agree in alignment (low four bits), line
  // rule and value, space before and after, the three indents, the
  // paragraph attribute word, the default tab, the right-to-left bit and
  // the ten tab stops; -1 at the first difference. ignoreSpacing skips the
  // line value and the default tab.
  static int32_t compareParaProps(const KwpParaProps& a, const KwpParaProps& b, bool ignoreSpacing);
  // Keys the table editor does not take go to the caret.
  void forwardKey(int32_t key, bool shift, bool ctrl);
  // A hook the caret calls when its marks change; it does nothing.
  void onCaretMarkChange(int32_t, int32_t, int32_t) {}
  // The list of the caret's paragraph (of its anchor's in a range): its
  // list id, with kind 1 for a numbered list and 0 for bullets and the
  // paragraph's level; -1 (kind -1) when the paragraph has no list entry
  // (its number text) or the caret has no position.
  int32_t getCaretListInfo(int32_t* kind, int32_t* level);
  // 1 for a paragraph of a numbered list (or a list without formats), 0 for
  // bullets or no list.
  int32_t isNumberedList(KwpLine* line);
  // Leaves a table cell selection: the caret back in the text, the whole
  // screen drawn again.
  void endCellSelection(int32_t unused);
  // The viewer brackets a page rendering with these: the selection is held
  // (its first object set aside) and given back.
  void holdSelection();
  void releaseSelection();
  uint8_t selectionHeld = 0;
  KwpFrame* heldObject = nullptr;
  // A slide show that keeps the selection remembers the selected object at
  // its start and puts it back at its end (when the object still exists).
  void saveSelection();
  void restoreSelection();
  KwpFrame* savedSelObject = nullptr;
  // Registers a newly made object frame on page: both wrap settings take
  // wrapState, the in-line bits keepLayout's low two (none when inserted
  // objects float), its page's ring at orderKey, an anchor at the text
  // under it with its offsets, then the relayout (from the anchor line,
  // none while pointerMode is 15; the edit relayout when keepLayout is set
  // or the frame is locked).
  void insertObjectFrame(KwpPage* page, KwpFrame* frame, int32_t keepLayout, uint8_t wrapState,
                         int32_t orderKey);
  // Hands the guide list to the records the host reads and empties it;
  // nothing in crop mode.
  void flushPendingRects();
  // The host's feedback records of the dragged objects: the one of id (all
  // with -1) takes the change kind, the screen rectangle of frame (none
  // without one), the rectangle moved by (dx, dy) and scaled, and the
  // angle; the last one changed becomes the current record.
  void updateObjectFeedback(KwpFrame* frame, int32_t kind, int32_t id, int32_t dx, int32_t dy,
                            int32_t angle, float scaleX, float scaleY);
  // Kinds of change of the feedback records.
  static constexpr int32_t kFeedbackMove = 1, kFeedbackResize = 2, kFeedbackRotate = 3;
  void feedbackForRing(KwpObjRing* ring, int32_t kind, int32_t dx, int32_t dy, int32_t angle, float sx, float sy);

  // ---- caret visibility (KwpViewCaretScroll.cpp) ----
  // One scroll step toward a screen point; dx and dy are step sizes.
  void scrollBy(const KrPoint& point, int32_t dx, int32_t dy);
  void centreCaret(KwpLine* line, int32_t index);
  void keepCaretVisibleAfterZoom(KwpLine* line, int32_t index);

  // ---- keyboard navigation (KwpViewKeys.cpp) ----
  // Cursor keys 33 to 40 (extend: shift, ctrl: the control forms), 9 and 46.
  void onKey(int32_t key, bool extend, bool ctrl);
  // A cursor key over table cells: a block moves, extends or ends; the
  // caret goes to the next cell at the edge of its cell's text; shift at
  // that edge makes the cell a block. True when the table took the key.
  bool tableKey(int32_t key, bool extend);
  void extendSelectionToPoint(const KrPoint& screen);
  // Takes the inline tables whose anchor (or the position after it) lies
  // in a table continued across lines out of the object selection; a caret
  // selecting an object then selects nothing. 1 when a frame went.
  int32_t dropAnchoredTablesFromSelection();
  // A hook the caret calls after it moved; it does nothing.
  void onCaretMoved() {}

  // ---- tables and bookmarks (KwpViewTables.cpp) ----
  // A table of the editing state's row and column counts drawn as a
  // floating object in the rectangle (page twips), styled with `style`
  // (1..36); the caret goes into its first cell. Null when it cannot be
  // made.
  KwpFrame* insertDrawnTable(KwpPage* page, const KrRect& rect, int32_t style);
  // The end of a table-drawing drag from `start` to `end` (screen pixels on
  // the page): a one-cell table in that rectangle; 1.
  int32_t finishTableDrawing(KwpPage* page, const KrPoint& start, const KrPoint& end);
  // The start of a table-drawing drag (pointer actions 3 and 4): the view
  // becomes the table layer's, a hit table its active one, the range's
  // corners and the press point the record's point, the side byte 1 for
  // action 3. False while a pointer mode is on, for other actions, without
  // a page or a document.
  bool startCellSelection(KwpPointerState* record);
  // The press (513) and move (512) steps of the cell range of a
  // table-drawing drag; any other message answers true.
  bool cellRangeStep(void* viewer, KwpFrame* target, int32_t keyState, KwpPointerState* record);
  // A bookmark over the selection (or the character at the caret); 0 for
  // a name already used, no caret or an empty name.
  int32_t addBookmark(const KrString& name);
  // The caret to the bookmark; 0 when there is none of the name.
  int32_t gotoBookmark(const KrString& name);
  int32_t selectionBottomOnScreen();
  void centreSelectionAfterResize();
  void relayoutFromNote(KwpPage* page, int32_t number);
  KwpFrame* findPageBackgroundShape(KwpPage* page);
  int32_t hasWideContentOnScreen();

  // ---- selection and caret text (KwpViewTextQueries.cpp) ----
  // The selected text (characters that count as text, at most size - 1
  // units and a terminator); the number of units written.
  int32_t getSelectedText(uint16_t* buffer, int32_t size);
  // Up to size characters after (before) the caret into a buffer of size + 1
  // units, objects and marks as spaces; 1 when a character was written.
  int32_t getTextAfterCaret(uint16_t* buffer, int32_t size);
  int32_t getTextBeforeCaret(uint16_t* buffer, int32_t size);

  // ---- the format panel on the selected frames (KwpViewFrameFormat.cpp) ----
  // The first selected frame's formats into the one record the request
  // names: 1 when it was filled, else 0 (the record untouched).
  int32_t getFrameFormat(const struct KrFrameFormatRequest& request);
  // The groups of a shape-property record on every selected frame that
  // takes them: 1 when a frame changed, 0 without a selected frame.
  int32_t setFrameFormat(const struct KrShapePropertyRecord& record);
  static bool canFill(KwpFrame* frame);
  static bool isLineShape(KwpFrame* frame);
  // A picture fill from the host's pixels of the record's picture block
  // (RGBA 8888 kept as PNG, RGB 565 as JPEG, at most 128 MB of pixels),
  // entered into the document's pictures; the frame shows it through its
  // picture bit. 0 for a frame that takes no fill or is a plain drawing
  // shape (rectangle, ellipse, arc, polygon), a file source, another
  // pixel format or a failed encoding (the fill then stays as it was).
  int32_t setPictureFill(KwpFrame* frame, const struct KR_FRAME_FORMAT_FILL& record);
  // Clearing the 3-D groups before a preset look: a null record removes an
  // extrusion still as it was made (no bevels, no contour, the default
  // camera) with its view and built path; a 3-D look given by the document
  // stays. Both answer 0, as the callers look at no result.
  static int32_t set3DFormat(KwpFrame* frame, const struct KR_FRAME_FORMAT_3D_FORMAT* record);
  // The 3-D rotation group changes nothing of the frame: 0.
  static int32_t set3DRotation(KwpFrame* frame, const struct KR_FRAME_FORMAT_3D_ROATION* record);

  // ---- undo and redo ----
  // The undo manager of the view's document, null without a document.
  KwpUndoManager* undoManager() const;
  // Undo, redo and cancel (undo of the top cancellable step, dropped
  // instead of kept for redo): 1 done; 0 nothing to do, or failed, which
  // wipes the history. A current page beyond the pages left is lowered to
  // the last page and the whole surface redrawn.
  int32_t undoCommand();
  int32_t redoCommand();
  int32_t cancelCommand();

  // ---- paragraph and character property commands (KwpViewFormat.cpp) ----
  // The pooled record at index with the change applied (step 0 set, 1 one
  // line-spacing step up, 2 one down, and the direction rules); its index.
  int32_t mergeParaChange(const KwpParaChange& change, int32_t index, int32_t step);
  // Every line of the line's paragraph gets the merged index and pending.
  void applyParaChangeToParagraph(const KwpParaChange* change, KwpLine* line);
  void applyStyleAtCaret(const KwpStyle* style);
  void applyStyleById(int32_t id);
  // The caret line only (the HTML reader's steps).
  void setParagraphAlign(int32_t alignment);
  void setLineSpacing(int32_t value, bool previousLine);
  void setParagraphPropsIndex(int32_t index, KwpLine* line);
  void getSelectionCharProps(KwpCharPropsQuery* query, bool withMask);
  int32_t selectionSharesCharProps();
  int32_t frameSharesCharProps(KwpFrame* frame);
  // Build a size or colour change from the selection's properties without
  // applying it (the host's panels preview them).
  void requestFontSize(int32_t size, int32_t which);
  void requestTextColour(int32_t colour, bool highlight);
  // The formatting commands of the host: a character change for the
  // selection (or the typing properties at a plain caret), and a paragraph
  // change for every paragraph of the selection (or the caret's), each
  // with its undo step; step as in mergeParaChange (sizes: 1 one point
  // larger, 2 smaller). 1 when something changed.
  int32_t submitCharProps(const KwpCharProps& props, uint32_t mask, int32_t step);
  int32_t submitParaProps(const KwpParaChange& change, int32_t step);

  // ---- bullets and numbering (KwpViewLists.cpp) ----
  void applyNumbering(const KwpNumbering* numbering, int32_t start, bool continueList,
                      bool recordUndo);
  void applyBullets(const KwpNumbering* numbering, bool continueList);
  void cycleBulletPreset(int32_t preset);
  void removeBullets();
  int32_t removeNumbering();
  int32_t increaseIndent(bool plainIndent, bool recordUndo, bool relayout);
  int32_t decreaseIndent(bool plainIndent, bool recordUndo, bool relayout);
  int32_t setParagraphListLevel(KwpLine* line, const KwpNumbering* numbering, int32_t level,
                                bool registerList, bool continueList);
  int32_t buildNumberText(KwpLine* line, const KwpNumbering* numbering, int32_t start,
                          uint16_t* out, int32_t flag, int32_t style);
  void stripNumberText(KwpLine* line);
  KwpLine* renumberFollowing(KwpLine* line, const KwpCharProps* props, bool recordUndo);
  const KwpNumbering* currentNumbering(int32_t* outLevel);
  int32_t fitNumberingIndentAt(KwpLine* line, int32_t index);
  // The number of the paragraph among those of its list at the level up to
  // it (restarts and higher levels reset the count).
  int32_t getListNumber(KwpLine* line, int32_t level, int32_t lineLevel);
  // Takes the paragraph off its list at the level.
  void clearParagraphList(KwpLine* line, int32_t level);
  // After a deletion that ended at a listed paragraph's start (the text now
  // joined at offset of line): that paragraph's number text, now inside
  // the joined one, goes, and the list's later paragraphs are numbered
  // again. 1 when something changed.
  int32_t tidyListAfterDelete(KwpLine* line, int32_t offset, bool record);
  // ---- frame hit testing (KwpViewFrameHit.cpp), page twips ----
  // One frame against a point: 1 when hit. bodyEdge with lastInRing
  // counts a body frame as hit left of or above its corner; insetBox tests
  // a text box by its text area.
  int32_t hitFrame(KwpPage* page, KwpFrame* frame, const KrPoint& point, bool bodyEdge, int32_t arg5,
                   bool insetBox, bool lastInRing);
  KwpFrame* hitTextFrameDeep(KwpPage* page, KwpFrame* frame, const KrPoint& point, bool bodyEdge,
                             int32_t arg5, bool lastInRing);
  KwpFrame* hitAnchoredFrames(KwpPage* page, KwpFrame* frame, const KrPoint& point);
  KwpFrame* hitGroup(KwpPage* page, KwpFrame* group, const KrPoint& point);
  KwpFrame* hitFloatingList(KwpPage* page, KwpFrameList* list, const KrPoint& point, bool inlineOnes,
                            bool behind);
  KwpFrame* hitPageFrames(KwpPage* page, KwpFrameList* ring, const KrPoint& point, bool backward,
                          bool bodyEdge, int32_t arg5);
  // The frame under a point of a page, in the search order of the view
  // (floating objects in front, inline, behind, the page's objects, header
  // and footer, the text frames); null when none.
  KwpFrame* frameAtDocPoint(KwpPage* page, const KrPoint& point, bool bodyEdge, int32_t arg5);
  KwpFrame* frameAtScreenPoint(const KrPoint& screen, bool bodyEdge, int32_t arg5);
  KwpFrame* hitHeaderFooterFrames(KwpPage* page, const KrPoint& point);
  // The unlocked floating object under the point for the object tools.
  KwpFrame* floatingObjectAt(KwpPage* page, const KrPoint& point, bool behind);
  KwpFrame* floatingObjectAtScreen(const KrPoint& screen);
  // While a line's end is dragged (pointer action 7): the end under the
  // record's current point is glued to the connection site of the shape
  // there within the handle reach, else let go; 1 when glued.
  int32_t snapConnectorEnd(KwpPointerState* record);
  // Tolerances of the tests: half the line width (at least 300 twips), the
  // border reach and the hit margin in twips.
  int32_t frameTolerance(const KwpFrame* frame) const;
  int32_t borderReachTwips() const;

  // ---- handles, borders and text areas (KwpViewHandles.cpp) ----
  // The resize, turning and adjustment handles of the selected objects,
  // the most recently selected first; a resize or turning handle wins over
  // an adjustment handle in the same place.
  int32_t hitResizeHandle(KwpPointerState* record);
  // Hands the selection's place on the screen to the editing environment:
  // the focus node's frame as the focus rectangle, the union of the ring's
  // frames grown by a pixel as the selection rectangle (either may be null).
  void publishObjectRects(const KwpObjRing* ring, const KwpObjNode* focus) const;
  // Handle codes of the adjustment handles: 36 the first, 43 the eighth.
  static constexpr int32_t kFirstAdjustHandle = 36;
  static constexpr int32_t kLastAdjustHandle = 43;
  // Where adjustment handle index (1 to 8) of a frame's preset shape stands
  // on the page (twips), turned with the frame; false when it has none.
  static bool adjustHandlePoint(const KwpFrame* frame, int32_t index, KrPoint* out);
  // The code (36 to 43) of the frame's adjustment handle within reach
  // twips of p, its point to out; -1 when none.
  static int32_t hitAdjustHandle(const KwpFrame* frame, const KrPoint& p, int32_t reach, KrPoint* out);
  void hitAdjustPoint(KwpPointerState* record);
  bool hitFrameBorder(const KwpFrame* frame, const KrPoint& point) const;
  bool hitTextFrame(KwpFrame* frame, const KrPoint& screen);
  bool pointOnFrameText(KwpFrame* frame, const KwpPointerState* record);
  bool pointBeforeTextBox(const KwpFrame* frame, const KrPoint& point) const;
  bool pointInClientArea(const KrPoint& point, int32_t insetX, int32_t insetY) const;
  int32_t sideOutsideView(const KwpPage* page, const KrRect& rect) const;
  int32_t screenToFrameX(const KwpFrame* frame, int32_t x) const;
  int32_t screenToFrameY(const KwpFrame* frame, int32_t y) const;

  // ---- press classification and text selection (KwpViewPress.cpp) ----
  // Writes the hit kind, page and frames into the record; 1 when
  // something was hit. hint: 0 find the selection handle, 1 the start
  // handle, other the end handle.
  int32_t classifyPress(KwpPointerState* record, int32_t hint, bool textOnly);
  void switchModeForPress(KwpPointerState* record);
  void enterEditMode(bool placeCaret);
  void leaveEditMode();
  void beginSelectionDrag(KrPainter* target, const KrPoint& point);
  int32_t selectionHandleDragStep(KrPainter* target, const KrPoint& point, int32_t endFlag);
  void wordSelectionDragStep(KrPainter* target, const KrPoint& point);
  void longPressCaretStep(int32_t x, int32_t y);
  void updateDropCaret(KrPainter* target, const KrPoint& point);
  void selectAtPoint(KrPainter* target, const KrPoint& point, bool paragraph);
  void selectWordAt(KrPainter* target, const KrPoint& point);
  void selectParagraphAt(KrPainter* target, const KrPoint& point);
  void snapSelectionToWord();
  uint8_t openFrameHyperlink(KwpFrame* frame);
  void cancelPointer();
  int32_t isAwayFromSelection(int32_t x, int32_t y);
  // The caret at a screen point in the text frame under it (or in
  // `frame`): 1 when placed.
  int32_t placeCaretAtScreen(KwpFrame* frame, const KrPoint& screen, uint8_t mode);

  // ---- pointer gestures (KwpViewGestures.cpp) ----
  // Phases 0 press, 1 move, 2 release and 3 second press; each leaves its
  // answer in redrawKind. target may be null (nothing is drawn directly).
  void onPointerDown(KwpViewerScroll* viewer, KrPainter* target, int32_t smallValue,
                     int32_t keyState, int32_t x, int32_t y, int32_t flag, int32_t extra1,
                     int32_t extra2);
  void onPointerMove(KwpViewerScroll* viewer, KrPainter* target, int32_t keyState, int32_t x,
                     int32_t y, int32_t extra1, int32_t extra2);
  void onPointerUp(KwpViewerScroll* viewer, KrPainter* target, int32_t keyState, int32_t x,
                   int32_t y, int32_t extra1, int32_t extra2);
  void onPointerSecondDown(KwpViewerScroll* viewer, KrPainter* target, int32_t keyState, int32_t x,
                           int32_t y);
  void textDragStep(KrPainter* target, KwpPointerState* record);
  int32_t deferTableRedraw(uint8_t* tableDeferred);

  // ---- pen and ink on the page (KwpViewInk.cpp) ----
  // Free drawing (pointer mode 15) feeds the view's ink object: a press
  // starts the gesture and the stroke on the page under it, moves extend
  // it, and the release ends it into an ink frame (the pens), erases the
  // ink frames it crossed (the eraser) or selects what it encloses (the
  // lasso). `target` draws the stroke as it grows; without one (or one with
  // no bitmap) nothing is drawn live and the stroke is still recorded.
  // 0 without a page under the press or when pointerMode is below 2, else 1.
  int32_t startDrawingGesture(KrPainter* target, KwpPointerState* record);
  // One press, move or release of free drawing: 1 when handled, 0 without
  // a page or an ink object.
  int32_t eventCreatePenDrawForDragged(KrPainter* target, KwpPointerState* record);
  // The release of free drawing: the step above, then the new ink frame
  // (a pen stroke) or the end of the eraser or lasso stroke. 1 when a frame
  // was made.
  int32_t finishFreeDrawing(KrPainter* target, KwpPointerState* record);
  // A new ink frame (not yet in the document) holding the current stroke,
  // placed on `page`; null without a stroke or for one wholly off the page.
  KwpFrame* createInkFrame(KwpPage* page);
  // Batched pen moves of the host: screen points with their pressures
  // (null: 255) and times (null: 10 ms apart). False while no stroke is
  // being drawn. A stroke takes at most kMaxHostStrokePoints points; later
  // ones are dropped.
  bool addInkPoints(const int32_t* xs, const int32_t* ys, const int32_t* pressures,
                    const int32_t* times, int32_t count);
  // Removes the ink frames of `page` the eraser stroke in progress meets.
  void eraseInkWithStroke(KrPainter* target, KwpPage* page);
  // Removes the ink frames of the current page: 1.
  int32_t clearInkOnPage();
  // Removes every ink frame of the document: the number removed.
  int32_t deleteAllInk();
  // Selects the floating frames of `page` the lasso region meets (at most
  // ten; lassoLimitReached is set when more were there).
  void lassoSelect(KwpPage* page, const KrRect& bounds);
  // The same with a region of screen pixels (a host's lasso path): the
  // number of frames selected.
  int32_t lassoSelectRegion(KwpPage* page, const PenRegion& region);
  // Both with the lasso's bounds (screen pixels). While the lasso picks ink
  // alone (bit 0 of the document's pen-drawing mode) it takes the ink
  // frames it meets, the one under its corner and straight strokes its
  // bounds meet, and two or more become one selected group (the group's
  // m_nGroupMarker 1).
  int32_t lassoSelectIn(KwpPage* page, const PenRegion& region, const KrRect& bounds);
  static constexpr int32_t kMaxHostStrokePoints = 65536;
  uint8_t lassoLimitReached = 0;

  // ---- the pen in a slide show and the pen tool (KwpViewShowPen.cpp) ----
  // Whether a slide show runs on the view's document.
  bool showRunning() const;
  // A pen tool is in force: free drawing with tools 1 to 9, or the pen
  // tool (mode 13) with tool 1.
  bool drawingToolActive() const;
  // Draws the stroke so far (screen points of the first display; a count
  // of 1 starts a stroke) into the second display of a dual-view show; with
  // dot a dot at the first point. 1 drawn; 0 without a dual-view show or
  // without a page under the first point.
  int32_t mirrorStrokeToDualView(KrPainter* device, const int32_t* xs, const int32_t* ys,
                                 int32_t count, bool dot);
  // The free-drawing stroke in progress, mirrored the same way.
  int32_t mirrorInkStroke(KrPainter* device);
  // Draws the show's slide into the second display again: 1, or 0 without
  // a dual-view show.
  int32_t renderDualViewPage();
  // The points as one smooth stroke with the device's pen.
  static void drawFreehandStroke(KrPainter* device, const std::vector<KrPoint>& points);
  // One step of the pen tool: the points join the stroke (or, with dot, a
  // dot of the pen's width at the first point replaces it), and the whole
  // stroke is drawn again over the screen saved at its first step, clipped
  // to the page under the first point. 1, or 0 without a page there.
  int32_t penToolStep(KrPainter* device, const int32_t* xs, const int32_t* ys, int32_t count,
                      bool dot);
  // The release of the pen tool: its last step (a dot when the pointer did
  // not move), then the stroke becomes its shape on the page
  // (createPenToolShape, one undo step), or with the document's free-draw
  // kind finishes that free drawing (finishFreeDraw). The stroke's screen
  // points stay in penStrokePoints.
  int32_t finishPenTool(KrPainter* device, KwpPointerState* record);
  // The pen gesture of a path clicked point by point (pen-stroke state 1)
  // or drawn in several strokes (state 2), by the record's message: a press
  // starts the gesture unless a path is in progress (in state 2 a press on
  // a path in progress joins it with a line); a move draws (in state 1 the
  // point is only a preview); a release adds its point, or on the path's
  // first point finishes it closed (a single point released on itself only
  // erases the preview); a second press finishes it open. 1 when it acted.
  // The single stroke (state 3) runs the pen-tool step instead.
  int32_t penGesture(KrPainter* target, KwpPointerState* record);
  // Draws the pen path live into the target over the screen saved at its
  // first point (pageImage), clipped to the hit page, with a thin pen of
  // the pen preset's colour; unless `preview` at a release, the record's
  // current point joins the path first. 1, or 0 without a pen-stroke state
  // or hit page.
  int32_t drawPenStroke(KrPainter* target, KwpPointerState* record, bool preview);
  // Turns the record's points into the path's runs (segments and
  // pathPoints) and draws them into the target when it has one. State 1:
  // one smooth curve through the clicked points (two points: a line); a
  // preview leaves the runs as they were before its point. States 2 and 3:
  // a press adds a line to its point, moves a smooth curve through the raw
  // points of the stroke.
  void buildPenPath(KrPainter* target, KwpPointerState* record, bool preview);
  // Finishes the pen path into a freeform (finishFreeDraw): false with
  // fewer than two points.
  bool finishPenPath(KwpPointerState* record, bool closed);
  KwpPage* penStrokePage = nullptr;  // borrowed
  KrPoint penStrokeStart;
  std::vector<KrPoint> penStrokePoints;  // screen points of the stroke
  std::vector<KrPoint> penStepPoints;    // the points of the last steps

  // ---- object drags and selection drags (KwpViewDragStart.cpp) ----
  int32_t objectPress(KwpViewerScroll* viewer, KrPainter* target, KwpPointerState* record);
  int32_t selectForMove(KrPainter* target, KwpPointerState* record);
  int32_t startMove(KrPainter* target, KwpPointerState* record);
  int32_t startResize(KwpViewerScroll* viewer, KrPainter* target, KwpPointerState* record);
  int32_t startRotation(KwpViewerScroll* viewer, KrPainter* target, KwpPointerState* record);
  void selectionDragStep(KwpViewerScroll* viewer, KrPainter* target, const KrPoint& point);
  void selectionDragEnd(KrPainter* target, const KrPoint& point, int32_t flag);

  // ---- resize geometry of rotated objects (KwpViewResize.cpp) ----
  // Handle codes name points of a frame's unrotated rectangle: 2, 3, 4, 5
  // the middles of the left, right, top and bottom edges; 6, 7, 8, 9 the
  // top-left, top-right, bottom-right and bottom-left corners; 10 the
  // rotation handle; 11 the centre (a resize symmetric about it, the real
  // anchor then kept in savedAnchorCode). The anchor code of a resize is
  // the point that stays fixed, the opposite of the grabbed handle.
  // Sizes are signed: negative when dragged through the anchor (mirrored).
  static int32_t oppositeHandle(int32_t code);
  // The new size for a pointer at (px, py), measured along the object's
  // own axes from the anchor point; an unknown code leaves *width and
  // *height as the caller set them.
  void sizeFromHandlePoint(const KrRect& rect, int32_t angle, int32_t anchorCode, int32_t px,
                           int32_t py, int32_t* width, int32_t* height) const;
  // Whether the pointer has crossed the anchor on each axis.
  void resizeFlips(const KrRect& rect, int32_t angle, int32_t anchorCode, int32_t px, int32_t py,
                   bool* flipX, bool* flipY) const;
  // The unrotated rectangle of the given size whose anchor point, rotated,
  // sits where the old rotated rectangle's anchor point was. A negative
  // size gives a reversed rectangle.
  static KrRect rectForAnchoredSize(const KrRect& rect, int32_t angle, int32_t anchorCode,
                                    int32_t width, int32_t height);
  // One resize step of a frame (twips): minimum size, page limit, tables
  // never mirrored, no side below 1 twip. *point (may be null) receives the
  // rotated bottom-right corner of the result.
  KrRect resizeRectFromPoint(const KwpFrame* frame, KrPoint* point, int32_t anchorCode) const;
  // The frame's rectangle scaled by two factors about the environment's
  // anchor, normalised.
  KrRect scaledFrameRect(const KwpFrame* frame, float scaleX, float scaleY) const;
  // True when the resized, rotated object would cross a page edge (or the
  // edge of containerFrame) on a side that the drag moves.
  bool resizeLeavesPage(const KwpPage* page, const KrRect& rect, int32_t angle, int32_t anchorCode,
                        int32_t width, int32_t height) const;
  // The largest size in steps of 10 units that stays on the page.
  void largestSizeOnPage(const KwpPage* page, const KrRect& rect, int32_t angle,
                         int32_t anchorCode, int32_t width, int32_t height, int32_t* outWidth,
                         int32_t* outHeight) const;
  // Replaces a screen pointer position by the one that keeps the frame's
  // aspect ratio (corner handles) or its other dimension (edge handles),
  // limited to the page on the screen.
  void keepAspectPoint(int32_t anchorCode, const KwpPage* page, const KwpFrame* frame,
                       KrPoint* point) const;
  uint8_t savedAnchorCode = 255;

  // ---- object move, resize and rotation commits (KwpViewObjectCommit.cpp) ----
  // Every commit with `record` (and undo not switched off) is one undo step
  // that restores the frames' rectangles, angles and flips exactly.
  // Moves the ring by the offset (screen pixels in, twips out) onto the
  // page (null: each frame's own); locked frames stay. With clamp each
  // frame stays on the page, its rectangle clipped at the page's edges.
  void moveSelection(KwpPage* page, KwpObjRing* ring, KrPoint* offset, bool clamp);
  // The end of a move drag at the screen point: the selection moves by the
  // point minus the environment's press point, on its first frame's page.
  void commitMove(const KrPoint& point, bool record);
  KrPoint settleDragOffset(KwpObjRing* ring, const KrPoint& point);
  // Arrow keys 37-40 move the selection by one pixel; other keys nothing.
  void nudgeSelection(int32_t key);
  // The end of a resize drag: the ring scaled by resizeScaleX and
  // resizeScaleY about the environment's anchor code; both factors return
  // to 1.0.
  void commitResize(KwpObjRing* ring, bool record);
  // Crops a picture frame by percents of its size from each side (its
  // own sides when turned; negative widens): the frame shrinks to the cut
  // and the picture stays where it is on the page, as one undo step. Each
  // side -1000 to 99, the two of an axis leaving at least 1 %; false, and
  // nothing changes, otherwise or for a frame that is no picture or locked.
  bool cropPicture(KwpFrame* frame, int32_t left, int32_t top, int32_t right, int32_t bottom);
  // The same cut in twips from each side of the frame's own rectangle.
  bool cutPicture(KwpFrame* frame, int64_t left, int64_t top, int64_t right, int64_t bottom);
  void applyResize(KwpObjRing* ring, float scaleX, float scaleY);
  // The end of a rotation drag: every rotatable frame of the ring turns by
  // delta degrees.
  void commitRotation(KwpObjRing* ring, int32_t delta, bool record);
  void rotateSelection(KwpObjRing* ring, int32_t delta);
  // The release of an object drag at a screen point: a move (action 6)
  // by the pointer's offset from the press, a resize (7) from the grabbed
  // handle with the environment's anchor fixed, a rotation (18) by the
  // pointer's turn about the grabbed object's centre. 1 when committed.
  // Key state 1 or 4097 keeps a move to its dominant axis; a picture
  // resized keeps its aspect unless the key state is 17 (other frames
  // keep it with 16).
  int32_t finishObjectDrag(const KrPoint& point, int32_t keyState = 0);
  // The drop of a move drag with the copy modifier (key state 4096; 4097
  // stays the move along one axis): the selection goes to the clipboard
  // block, and a
  // copy of each selected floating frame lands where the drag let go (the
  // move's snapping and page limits apply), each copy one undo step, the
  // copies selected and the originals left in place. 1 when a copy was
  // placed.
  int32_t copyOnDrop(const KrPoint& point);
  // Writes the one selected picture, drawn at 100 % at the view's
  // resolution, into a fresh clipboard folder as "clipimgNN.jpg" (NN the
  // frame's id, at least two digits; ".png" for a drawing of 8 bits or
  // fewer). The file keeps the permissions the process gives new files.
  // 1 and the path into path, or 0 and an empty path.
  int32_t writeClipImage(char* path, size_t capacity);
  // The new absolute angle of the grabbed object (editFrame) for a screen
  // point: the pointer's direction from its centre against that of its top
  // middle. A turn that would take a rotatable frame of the ring off its
  // page, or a point at the centre, answers the last accepted angle.
  int32_t rotationAngleFromPoint(KwpObjRing* ring, const KrPoint& point);
  // Whether the screen rectangle turned by the angle about its centre
  // leaves the page (or the container frame) on the screen.
  bool rotatedRectLeavesPage(const KwpPage* page, const KrRect& rect, int32_t angle) const;
  // Turns the members of a group about (cx, cy) by delta degrees, nested
  // groups' members too.
  void processFrame(KwpFrame* group, int32_t cx, int32_t cy, int32_t delta, bool highlight);

  // ---- grid snapping and keeping moves on the page (KwpViewSnap.cpp) ----
  // The grid step in twips from option 12 (millimetres; 0 becomes 2).
  int32_t gridStep();
  // Snaps a rectangle (twips) to the grid centred on the page: in move mode
  // its top-left corner, in resize mode the edges of the grabbed handle
  // (the environment's anchor byte holds the grabbed code then). 1 when
  // snapped, 0 for an unknown handle or no page.
  int32_t snapRectToGrid(const KwpPage* page, KrRect* rect, bool moveMode);
  // One axis: the grid lines o + k * step, o = (page size mod 2 step) / 2.
  // 0 when not moved (on a line, no step, no page, a coordinate below 1);
  // 1 moved back to the line below, 2 forward to the line above (only
  // while the rectangle's far edge stays on the page). *delta the shift.
  int32_t snapToGridX(const KwpPage* page, int32_t* x, int32_t step, const KrRect& rect,
                      int32_t* delta) const;
  int32_t snapToGridY(const KwpPage* page, int32_t* y, int32_t step, const KrRect& rect,
                      int32_t* delta) const;
  // Limits a move offset (screen pixels) so that every frame of the ring,
  // with the overhang of its rotated outline, stays on its page (or, for a
  // move onto another page, on that page where it lands).
  void keepMoveOnPage(KwpObjRing* ring, KrPoint* delta, const KwpPage* onto = nullptr) const;

  // ---- smart guides and snapping to objects (KwpViewGuides.cpp) ----
  // Options: 10 snap to objects, 12 the grid in millimetres (a third of it
  // the snapping tolerance in pixels), 21 drawing aids on, 22 edge guides,
  // 23 centre guides.
  // A guide line on the screen: through centres (centre 1) or edges; x1 = x2
  // for a vertical guide, y1 = y2 for a horizontal one.
  struct KwpGuide {
    int32_t centre, x1, y1, x2, y2;
  };
  static constexpr int32_t kMaxGuides = 6;
  // The frames of the page other than the selection (and the connectors
  // glued to it), as guide and snap targets; answers 0.
  int32_t collectGuideTargets(KwpPage* page);
  // The guides of the moving selection's screen rectangle (l, t, r, b).
  void computeGuides(const KrRect& rect);
  // Whether a horizontal (vertical) candidate line p1-p2 lies exactly on an
  // edge or centre line of a target or of the current page; a match widens
  // the line to span it.
  bool matchObjectGuides(KrPoint* p1, KrPoint* p2, bool horizontal);
  bool matchPageGuide(KrPoint* p1, KrPoint* p2, const KrRect& pageRect, bool horizontal) const;
  // Snaps a move (delta in screen pixels) of the ring to the page or the
  // first target whose lines lie within the tolerance (for a move onto
  // another page: the ring as it lands on that page, and that page).
  bool snapMoveToObjects(KwpObjRing* ring, bool resizeMode, KrPoint* delta, bool apply,
                         KwpPage* onto = nullptr);
  // Snaps the grabbed edges of a resized rectangle (twips on the page).
  bool snapResizeToObjects(KwpPage* page, KrRect* rect);
  // One target (screen pixels): per axis, y first, the nearest pair of
  // lines below the tolerance (which shrinks to each pair taken) moves
  // point and, with apply, the moving edges of movingRect.
  bool snapToTarget(KwpPage* page, KrRect* movingRect, int32_t left, int32_t top, int32_t right, int32_t bottom,
                    int32_t tolerance, bool resizeMode, bool apply, KrPoint* point, bool centreMode);
  // A move step at the screen point: the guides of the selection moved by
  // the pointer's offset from the press.
  void guideMoveStep(const KrPoint& point);
  // ---- drag images and adjustment-handle drags (KwpViewAdjust.cpp) ----
  static constexpr int32_t kMaxDragPreviews = 10;
  // Snapshots are kept only for fewer than eleven selected objects.
  bool canCacheDragImages() const;
  // Frees every used snapshot slot; the count becomes 0.
  void freeDragImages();
  // Press, move and release of an adjustment-handle drag (action 20) on
  // the viewer's drawing target: the press saves the target's area under
  // the shape into slot 0 and records the shape's values for undo; each
  // move puts that area back before the shape draws its feedback; the
  // release applies the new value, lays the linked text out again and
  // moves the glued connectors. True when the step did its work.
  bool adjustHandleStep(KrPainter* painter, KrBitmapInfoHeader* target, KwpPointerState* record);
  // The bitmap a painter draws into, null without one.
  static KrBitmapInfoHeader* drawingTarget(KrPainter* painter);
  ImageDesc dragPreviews[kMaxDragPreviews] = {};
  uint8_t dragPreviewWhole[kMaxDragPreviews] = {};  // the slot holds the whole target
  int32_t dragPreviewCount = 0;
  // ---- shapes drawn with the pointer (KwpViewDrawnShapes.cpp) ----
  // A pasted frame over another frame of its page (the same top-left or
  // the same centre) steps 255 twips right and down until it lies on no
  // other, then is pushed back inside the page.
  void placePastedFrame(KwpFrame* frame);
  // New shape frames from points in document units of the page (two are
  // read: the corners or the ends). Each answers the frame, not yet in the
  // document's lists, or null without a page or points. A tap in a
  // presentation gives a one-inch box; boxes below 50 twips a side grow
  // to 50 (createBoxShape only with minimumSize).
  KwpFrame* createLine(KwpPage* page, const KrPoint* points, int32_t count);
  KwpFrame* createBoxShape(KwpPage* page, const KrPoint* points, int32_t count, bool minimumSize);
  KwpFrame* createShape7(KwpPage* page, const KrPoint* points, int32_t count);
  // A box like createBoxShape (always at least 50 twips a side) whose
  // content keeps the drawing tools' current shape kind.
  KwpFrame* createKindShape(KwpPage* page, const KrPoint* points, int32_t count);
  // The drawing tools that take a press and a release: 2 text box, 3 a
  // shape of currentShapeKind, 4 line, 5 and 6 box, 7 ellipse, 10
  // connector.
  static bool isTwoPointTool(int32_t mode) { return (mode >= 2 && mode <= 7) || mode == 10; }
  // The tools that collect a point a click: 8, 9 and 11 a polyline (a
  // second release where the last one was ends it; 11 smooths it into
  // curves), 12 an arc through three points.
  static bool isClickTool(int32_t mode) { return mode == 8 || mode == 9 || mode == 11 || mode == 12; }
  static bool isDrawingTool(int32_t mode) { return isTwoPointTool(mode) || isClickTool(mode); }
  // ---- frames drawn from points (KwpViewDrawnFrames.cpp) ----
  // Each creator takes document points on the page and answers a new frame
  // on the page, not yet in the document's lists (commitDrawnFrame puts it
  // there), or null without a page or with points it cannot use.
  //
  // A text box at the rectangle with the insets of drawn boxes (141 and 73
  // twips); growsWithText lets its height follow its text. In a
  // word-processor document (type 1) its outline shows: black, 15 twips.
  KwpFrame* createTextFrame(KwpPage* page, const KrRect& rect, bool growsWithText);
  // A text box carrying the preset shapeKind over the rectangle the two
  // points span, kept on the page (a tap in a presentation: one inch); a
  // rectangle preset takes the insets of the file's format. With
  // standardContent the box gets its first empty paragraph.
  KwpFrame* createShapeFrame(KwpPage* page, const KrPoint* points, int32_t count, int32_t shapeKind,
                             bool standardContent);
  // A line whose ends glue to the nearest connection site of the topmost
  // shape under each end (within glueReach twips of the shape), the end
  // moved onto the site; an end over no shape stays free.
  KwpFrame* createConnector(KwpPage* page, const KrPoint* points, int32_t count);
  static constexpr int32_t kConnectorGlueReach = 200;
  // The arc of the circle through exactly three points (start, middle,
  // end), from start to end by way of the middle; null for any other count
  // or three points on one line.
  KwpFrame* createArc(KwpPage* page, const KrPoint* points, int32_t count);
  // A freeform (a text box whose shape is a custom path, preset 100)
  // through at least two points; with smooth and at least three points of
  // an open path, a Bezier chain of 3 (n - 1) + 1 points through them.
  // Null when its bounds lie wholly below or above the page. At most
  // kMaxFreeformPoints points are taken.
  KwpFrame* createFreeform(KwpPage* page, const KrPoint* points, int32_t count, bool smooth, bool closed);
  static constexpr int32_t kMaxFreeformPoints = 65536;
  // The Bezier chain through n >= 3 points: p0, c0, then for every later
  // point the control before it, the point and (but for the last) the
  // control after it. Inner controls lie a sixth of the neighbours'
  // distance before and after each point; the two end controls halfway
  // between the end point and its neighbour's control. Empty below 3.
  static std::vector<KrPoint> smoothChain(const KrPoint* points, int32_t count);
  // The freeform of a finished pen stroke (the record's points, document
  // units on its hit page; preset 206): the same path as createFreeform's,
  // open, unsmoothed; the record's point lists are emptied.
  // With the runs of a pen path (segments over pathPoints, in document
  // units) the freeform takes those instead; `closed` closes it.
  KwpFrame* createFreeformFromStroke(KwpPage* page, KwpPointerState* record, bool closed = false);
  // An embedded-object frame (type 28) at (0, 0) sized in pixels (15 twips
  // each; -9999 stays -9999), its record holding the name, the two ids,
  // the kind word (when not 0) and the second string (when given).
  KwpFrame* createEmbeddedObjectFrame(KwpPage* page, const KrString& name, int32_t width, int32_t height,
                                      int32_t idA, int32_t word, const KrString* second, int32_t idB);
  // The preset shape that tool 3 draws (1 the rectangle).
  int32_t currentShapeKind = 1;
  // The release of a click tool: the point goes into the gesture; a
  // finished one makes its frame (1). 0 while the gesture goes on.
  int32_t clickToolRelease(KrPainter* target, int32_t x, int32_t y);
  // Starts a two-point drawing gesture at the screen point (1), 0 off a page.
  int32_t startShapeDrawing(int32_t x, int32_t y);
  // The release of a two-point gesture: the shape from the press to the
  // release goes on the hit page as one undo step and becomes the
  // selection; pointer mode 0 after. 1 when a frame was made.
  int32_t finishShapeDrawing(int32_t x, int32_t y);
  // The colour (0x00BBGGRR) of a pen preset: presets 1 to 66 in eleven
  // groups of six; any other index 0.
  static uint32_t penColorFromIndex(int32_t index);
  // The rubber band of a two-point tool, drawn straight into the painter
  // with an exclusive-or pen (2 pixels, red): the band drawn last is drawn
  // again to erase it, then the one from the press to the record's current
  // point. 1 drawn, 0 without a painter or a press.
  int32_t rubberBandRect(KrPainter* painter, KwpPointerState* record);
  int32_t rubberBandLine(KrPainter* painter, KwpPointerState* record);
  // The band on the screen (screen pixels): drawn, and its two ends.
  uint8_t bandDrawn = 0;
  KrPoint bandLastStart;
  KrPoint bandLastEnd;
  // Puts a new frame into the document on the page: floating list, page,
  // anchor, an undo step taking it out again, the selection. For a frame a
  // drawing tool made (drawingTool), the CorvaPen draw mode takes no undo
  // step and drops the pending redraw; otherwise the redraw is 18 unless
  // the layout moved the frame.
  void commitDrawnFrame(KwpPage* page, KwpFrame* frame, bool drawingTool = false);
  KwpGuide pendingRects[kMaxGuides] = {};
  int32_t pendingRectCount = 0;
  KwpObjRing alignTargets;

  // The connectors glued to frames of the ring that are not in it, each
  // once, appended to out.
  void collectAttachedConnectors(const KwpObjRing* ring, KwpObjRing* out) const;

  // ---- connectors while their shapes are dragged (KwpViewConnectorDrag.cpp) ----
  // The end points of the connectors glued to the selection, saved when a
  // drag begins (document units; the last record of an id wins).
  struct ConnectorEnds {
    int32_t id;
    KrPoint start;
    KrPoint end;
  };
  std::vector<ConnectorEnds> rectList;
  void saveConnectorEnds(const KwpObjRing* ring);
  static void appendConnectorEnd(std::vector<ConnectorEnds>* list, const ConnectorEnds& record);
  bool savedConnectorEnds(int32_t id, KrPoint* start, KrPoint* end) const;
  // The frames of a drag: the ring's, then the connectors glued to them
  // (never a connector at the head); the connectors also into connectors
  // when given.
  void collectDragSet(const KwpObjRing* ring, KwpObjRing* all, KwpObjRing* connectors) const;
  // The drag outlines of the connectors of ring during a move (screen
  // delta), a resize (scale factors) or a turn (degrees); each only under
  // its pointer action.
  void updateConnectorsForMove(KwpObjRing* ring, int32_t dx, int32_t dy);
  void updateConnectorsForResize(KwpObjRing* ring, float scaleX, float scaleY);
  void updateConnectorsForRotation(KwpObjRing* ring, int32_t delta);
  // The outline while one end of a connector is dragged to (x, y) on the
  // screen; the dragged points are kept in twips.
  void dragConnectorEnd(KwpFrame* connector, int32_t x, int32_t y);
  // The outline flags of the frames of ring go.
  void clearDragOutlines(KwpObjRing* ring);
  // A point in one page's twips in another page's, by their places on the
  // canvas (the same point when pages are not placed).
  KrPoint carriedToPage(const KrPoint& point, const KwpPage* from, const KwpPage* to) const;
  // The line's end points when its end drag began, and where they are
  // dragged to (twips).
  KrPoint lineStart{0, 0};
  KrPoint lineEnd{0, 0};
  KrPoint lineStartMoved{0, 0};
  KrPoint lineEndMoved{0, 0};
  // After a move, resize or rotation: every connector glued to the ring
  // (and not in it) takes the sites its glued ends now sit on; after a move
  // (moveAction) one glued end keeps the connector's length and direction.
  void commitConnectors(KwpObjRing* ring, bool moveAction);
  // Every frame of the ring lets go of its gluing: a connector of both its
  // shapes, a shape of every connector glued to it (before the ring is
  // deleted or copied).
  void unglueRing(KwpObjRing* ring);
  // The direction of q seen from the centre in whole degrees, truncated:
  // straight up -180, a quarter turn clockwise adds 90; 0 at the centre.
  static int32_t pointAngleDeg(const KrPoint& centre, const KrPoint& q);
  // The group or table cell being edited, whose rectangle bounds resizes
  // instead of the page; borrowed, null when none.
  const KwpFrame* containerFrame = nullptr;

  // ---- multi-selection and drag helpers (KwpViewMultiSelect.cpp) ----
  void setMultiSelect(bool on);
  bool isMultiSelect() const { return multiSelect != 0; }
  int32_t startTextDrag(KwpPointerState* record);
  bool isMostlyHorizontalDrag(KwpPointerState* record);
  // After a screen-size change under the fit option (option 15 = 4): the
  // engine's fit zoom becomes the viewer's fit zoom, which raises the
  // viewer's zoom when it is larger; the viewer then refreshes its pages.
  // The viewer is reached through the hooks it installs.
  void applyFitZoom(void* viewer);
  // Keeps the viewer's top position (pixels) inside the document: a floor
  // from the smallest left margin of the pages, a ceiling from the height,
  // the offset and the smallest right margin.
  void limitViewerTop(KwpViewerScroll* viewer, int32_t height, int32_t offset);
  // The selected-object ring is emptied (the objects stay).
  void clearSelection();

  // ---- current page, visible pages and flicks (KwpViewCurrentPage.cpp) ----
  // The current page: by the scroll position in proportional page mode,
  // else the page of the first selected object or of the caret's frame
  // (which becomes currentPage unless forDisplay asks only for the number
  // to show), else currentPage when it is visible, else the page under the
  // last pointer position, else the first visible page.
  int32_t getCurrentPageNumber(int32_t forDisplay) const;
  // The visible page whose bottom edge, scaled into the scrollable range,
  // first reaches the scroll position.
  int32_t getProportionalPage() const;
  KwpPage* getCurrentPage(int32_t selector) const;
  // The page settings of the current page's spread: the left and the right
  // page (the partner mirrored when the page stands alone); the second form
  // also gives the binding and the page size. -> the current page's number,
  // 0 without a document or a page.
  int32_t getFacingPageProps(KwpPageProps* left, KwpPageProps* right) const;
  int32_t getFacingPageSetup(KwpBinding* binding, KwpPageSize* size, KwpPageProps* left,
                             KwpPageProps* right) const;
  KwpFrame* textFrameAtPoint(KwpPage* page, const KwpFrame* excluded, const KrPoint& point,
                             bool tableFlag, bool noTextBox);
  KwpFrame* textFrameInRing(KwpFrameList* ring, const KwpFrame* excluded, const KrPoint& point,
                            bool tableFlag, bool noTextBox);
  // The innermost frame under the point (twips) among the frames anchored
  // in a text frame's laid-out lines: a table holding the point is searched
  // by its cells, a text frame holding it (a text box not when skipType3)
  // in its own anchors; the deepest hit, or null when none holds it.
  KwpFrame* findNestedFrameAt(KwpFrame* textFrame, const KwpFrame* excluded, const KrPoint& point,
                              bool skipType3);
  // The cell of the table under the point, refined inside it as above;
  // null when no cell (other than the excluded one) holds the point.
  KwpFrame* findFrameInTableAt(KwpFrame* table, const KwpFrame* excluded, const KrPoint& point,
                               bool skipType3);
  int32_t findNoteAnchor(int32_t kind, int32_t id, KwpLine** line, int32_t* index);
  int32_t footnoteNumberOnPage(int32_t id);
  void dropOffscreenSelection();
  int32_t updateCurrentPage(KwpPage* page, int32_t forced);
  // The same with the screen's painter: a presentation in continuous pages
  // whose current slide changed gets every visible slide's outline and
  // shadow drawn (the current one in blue); 1 when it drew.
  int32_t updateCurrentPage(KrPainter* device, KwpPage* page, int32_t forced);
  int32_t markSlides(KrPainter* device, int32_t before);
  int32_t afterScroll(bool paint);
  void startFlick(int32_t x, int32_t y);
  int32_t stopFlick(bool keepImage, bool queryOnly);
  // Releases the cached images of frames outside the pages around the
  // screen when the heap runs short; 1 when memory was short.
  int32_t releaseOffscreenPages(int32_t requiredBytes);
  // Releases the caches of the document's floating frames standing on page
  // `pageNumber`: a frame holding rendered content with (a, b), its page's
  // images made stale; any other frame with (1, 0).
  void releasePageFrames(int32_t pageNumber, int32_t a, int32_t b);

  // ---- sections and headers and footers (KwpViewSections.cpp) ----
  int32_t getSectionInfo(int32_t* pageLayout, int32_t* headerFooterEdit, int32_t* templateEdit,
                         int32_t* navigation, uint8_t* option, int32_t* location);
  int32_t getEditFrameKind(int32_t* kind) const;
  int32_t enterHeaderFooter(int32_t pageNumber, int32_t which);
  void snapshotHeaderFooterLines(int32_t which);
  void setDefaultFontSize(int32_t size);
  // Region 0 body, 1 header, 2 footer, 3 notes.
  void setHeaderFooterEditing(int32_t region);
  int32_t headerFooterEditing = 0;  // the edit flag
  int32_t snapshotKind = 0;
  std::vector<std::vector<uint16_t>> headerFooterSnapshot;

  // ---- text queries (KwpViewTextQueries.cpp) ----
  void getTouchedWord(KrString* out);
  void getHyperlinkText(KrString* out);
  int32_t getFindMatchContext(KwpLine* startLine, int32_t startOffset, KwpLine* endLine,
                              int32_t endOffset, char* buffer, int32_t size, int32_t* outOffset);

  // ---- clipboard blocks and text drops (KwpViewClipboard.cpp) ----
  // Copy and cut put the text selection into the engine's clipboard block
  // (cut then deletes it, one undo step); 1 when a block was made.
  int32_t copySelection();
  int32_t cutSelection();
  // Inserts the host's UTF-8 text when given, else the clipboard block, at
  // the caret (over a selection); 1 when something went in.
  int32_t pasteClipboard(const char* utf8);
  // Copied cells (a cell block) go into the caret's table or its selected
  // cells from the first of them on, the table growing to take them;
  // outside a table they make a table of their own at the caret (over a
  // selection). One undo step; 1 when they went in.
  int32_t pasteCells(const KwpClipBlock* block);
  // The text selection taken out of the document into a new block (the
  // caller owns it); null without a range.
  KwpClipBlock* takeSelectionBlock();
  // Inserts a block at the drop caret (or, without one, at the caret);
  // select: the inserted text is selected afterwards.
  int32_t insertBlock(const KwpClipBlock* block, bool select);
  // The end of a text drag: the selection moves (copy: is copied) to the
  // drop caret.
  void dropText(KrPainter* target, int32_t keyState, bool copy);
  // The notes of a block inserted between the two positions: the block's
  // note texts go in for the references found there, as notes of the
  // numbers of their new place, and the later notes follow.
  void placeBlockNotes(const KwpClipBlock* block, KwpLine* from, int32_t fromOffset, KwpLine* to, int32_t toOffset);
  // The end of a drag of the selected inline object: it moves to the drop
  // position in the text, staying selected there (one undo step). 1 when
  // it moved.
  int32_t dropInlineObject(KwpLine* dropLine, int32_t dropOffset);

  // ---- view services (KwpViewServices.cpp) ----
  // Keeps a screen point (the pinch centre) where it is while the zoom
  // changes from oldZoom to newZoom; the new scroll in pixels goes to the
  // viewer. fitWidthZoom: no clamping at that zoom.
  void zoomAroundPoint(KwpViewerScroll* viewer, int32_t oldZoom, int32_t newZoom,
                       const KrPoint& point, int32_t fitWidthZoom);
  int32_t stepOntoInlineObject(int32_t key);
  // The host's axes record and chart-data record of the one selected
  // object when it is a chart frame: the axes query's answer, and 1 for
  // the data; 0 for any other selection.
  int32_t getChartAxes(uint8_t* record);
  int32_t getChartData(KrChartData* out);
  // Slides: the one selected text frame with lines takes the caret at the
  // start of its text (1), else 0.
  int32_t enterSelectedText();
  // A caret in a text box anchored in text goes back to the box's anchor in
  // its parent line (after it for a floating box); while a table is drawn
  // the view enters edit mode instead. 1 when done.
  int32_t leaveTextBox();
  KwpFrame* objectAt(int32_t x, int32_t y);
  // The three shades of `colour` (lighter with `bright`, else darker) for
  // the colour picker, computed for every selected frame with a shape
  // format: the last computation's answer, 0 when no such frame is
  // selected (the outputs then untouched).
  int32_t getShadeColors(bool bright, uint32_t colour, uint32_t* c1, uint32_t* c2,
                         uint32_t* c3) const;
  int32_t removeBookmark(const KrString& name);
  int32_t bookmarkCommand(int32_t operation, const KrString& name);

  // ---- pointer state ----
  // Forgets the gesture in progress and every page, frame and line it
  // names (a reset of the view, a document that changes under it).
  void resetPointerState();
  KwpPointerState pointerRecord;
  uint8_t pressed = 0;
  uint8_t moved = 0;
  uint8_t multiSelect = 0;
  int32_t markingState = 0;        // 4 while a marking or word-selection drag is armed
  uint8_t pointerLongPress = 0;    // a word-selection drag started by a second press
  KwpLine* dragAnchorLine = nullptr;  // borrowed
  int32_t dragAnchorOffset = 0;
  int32_t dragAnchorIndex = -1;
  uint8_t dragAnchorValid = 0;
  int32_t moveCounter = 0;
  uint8_t immediateDrag = 0;
  KrPoint dragCur = KrPoint(0, 0);
  // The press point and the last point of a cell-range drag (screen
  // pixels), and its corners: 0 the range's start, 1 its end.
  KrPoint pressPoint = KrPoint(0, 0);
  KrPoint lastPoint = KrPoint(0, 0);
  KrPoint cellRangeCorners[4];
  int64_t downOriginX = 0;
  int64_t downOriginY = 0;
  uint8_t flickActive = 0;
  uint8_t caretPending = 0;
  uint8_t imageDirty = 0;
  uint8_t redrawPending = 0;
  uint8_t flickStarted = 0;
  uint8_t objectTapped = 0;
  int32_t downMode = 0;
  int32_t downModeSaved = 0;
  KwpFrame* downTextFrame = nullptr;  // borrowed
  KwpFrame* downFrame = nullptr;      // borrowed
  KwpPage* editPage = nullptr;        // borrowed
  KwpFrame* editFrame = nullptr;      // borrowed
  KrPoint downPoint = KrPoint(0, 0);
  KrPoint dragStart = KrPoint(0, 0);
  KrPoint dragAnchor = KrPoint(0, 0);
  KrPoint dragPrev = KrPoint(0, 0);
  float resizeScaleX = 1.0f;
  float resizeScaleY = 1.0f;
  int32_t oldFrameWidth = 0;
  int32_t oldFrameHeight = 0;
  int32_t dropCaretIndex = -1;
  int32_t wordDragX = 0;
  int32_t wordDragY = 0;
  KwpLine* wordDragLine = nullptr;  // borrowed
  int32_t wordDragStart = 0;
  int32_t wordDragEnd = 0;
  // The zoom the viewer is asked to return to when a long-press zoom ends
  // (0: none), and the engine's largest zoom (0: 40000).
  int32_t requestedZoom = 0;
  int32_t maxZoom = 0;

  // ---- fields (read and written by the viewer painters too) ----
  // Document links: null between reset and attach.
  KwpDoc* m_pDoc = nullptr;                   // borrowed
  KwpCaret* caret = nullptr;                  // borrowed
  KwpCharPropsPool* charPropsPool = nullptr;  // borrowed
  KwpParaPropsPool* paraPropsPool = nullptr;  // borrowed

  // Owned objects, created once and kept across resets.
  KwpInkContent* ink = nullptr;
  KrDib* pageImage = nullptr;
  GlesSlideShow* slideShow = nullptr;
  KwpSlideShowState show;
  // The show drawn for a second display (off unless the host asked for one).
  KwpDualView dualShow;
  // Effects previewed one at a time (the animation pane's preview); borrowed.
  KwpAnimTree* animPreview = nullptr;
  KrString textFieldTemplate;
  KrString tableFieldTemplate;

  // Geometry.
  int32_t resX = 0;
  int32_t resY = 0;
  KwpOptionWord options;
  int32_t zoom = kDefaultZoom;
  int32_t firstVisiblePage = 1;
  int32_t lastVisiblePage = 1;
  int64_t scrollX = 0;
  int64_t scrollY = 0;
  int64_t extentWidth = 12146;
  int64_t extentHeight = 17078;
  int64_t maxExtentWidth = 0;
  int64_t maxExtentHeight = 0;
  int64_t originX = 0;
  int64_t originY = 0;
  int32_t minLeftMargin = 9999;
  int32_t minRightMargin = 9999;
  int32_t savedZoom = kDefaultZoom;
  int32_t savedFirstPage = 1;
  int32_t savedLastPage = 1;
  int64_t savedScrollX = 0;
  int64_t savedScrollY = 0;
  int64_t savedExtentWidth = 12146;
  int64_t savedExtentHeight = 17078;
  float drawScale = 1.0f;
  int32_t currentPage = 1;
  int32_t prevCurrentPage = 1;
  int32_t layoutFlags = 2;
  // Page arrangement of the document: 0 or 2 one column, else facing pages.
  // No reader gives a document one, so the view keeps it (0, one column)
  // for whoever sets it.
  int16_t pageArrangement = 0;
  uint8_t dualView = 0;
  uint8_t proportionalPages = 0;
  // The scale value of the marker icons: half of it, at least 1, is the
  // icons' scale (0 counts as 1).
  double iconScale = 0;
  // The marker icon's picture, loaded from the environment's icon path at
  // the first icon drawn and again when the path changes; null when the
  // file is no picture.
  KrDib* markerIcon();
  std::unique_ptr<KrDib> markerIconImage;
  std::string markerIconPath;
  // The slide view outlines its current slide among several (a view
  // setting of the host; off until a host switches it on).
  uint8_t markCurrentSlide = 0;

  // Interaction state.
  int32_t pointerMode = 0;
  int32_t prevPointerState = 0;
  int32_t pointerState = 0;
  // Set by a page rendered into an image for its duration (pointerState
  // 15): renderMarks shows the formatting marks in that image, and
  // renderOptions is the request's second option byte.
  uint8_t renderMarks = 0;
  uint8_t renderOptions = 0;
  uint8_t redrawKind = 0;
  int32_t layoutExtra = 0;
  int32_t caretGoalX = -1;
  int32_t handleReachX = 26;
  int32_t handleReachY = 55;
  int32_t borderReach = 10;
  int32_t handleOffsetX = 0;
  int32_t handleOffsetY = 45;
  uint8_t firstPaint = 1;

  // Selection state of the editing view.
  uint8_t selectionChanged = 0;      // the caret's selection changed by a key
  uint8_t pointerSelection = 0;      // a selection made by the pointer is under way
  uint8_t placeholderSelection = 0;  // a tap between "[" and "]" selects both
  KwpSelectionHandles selectionHandles;
  uint8_t findHitShown = 0;
  KwpLine* findHitLine = nullptr;  // borrowed
  int32_t findHitStart = 0;
  int32_t findHitEnd = 0;
  uint8_t dropCaretPending = 0;
  KwpLine* dropCaretLine = nullptr;  // borrowed
  int32_t dropCaretOffset = 0;
  uint8_t cropMode = 0;
  // Which end of a line object is being dragged (start, end).
  uint8_t dragLineStart = 0;
  uint8_t dragLineEnd = 0;
  // The selection end as last drawn by a pointer drag.
  KwpLine* dragLine = nullptr;  // borrowed
  int32_t dragOffset = 0;
  int32_t dragIndex = -1;

  // The notice that a header or footer holds more text than it shows: while
  // one is edited (getEditFrameKind reports a kind) the host is told once
  // (core notice 13) until the flag is cleared.
  void notifyHeaderFooterEditOnce();
  void clearHeaderFooterNotice() { headerFooterNotice = 0; }
  uint8_t headerFooterNotice = 0;

 private:
  KwpPagePosList m_pagePositions;
  // While numbering goes down the text (applyNumbering, renumberFollowing):
  // the last paragraph numbered, its list and level and its number as
  // getListNumber gives it. The next paragraph of the list counts on from
  // it instead of walking back to the list's start. Only what comes after
  // it is edited meanwhile, so the number holds.
  struct ListNumberMemo {
    bool on = false;
    const KwpLine* line = nullptr;
    int32_t id = 0, level = -1, number = 0;
  };
  ListNumberMemo m_listMemo;
  friend class KwpListNumberMemoScope;
  // updateDocExtent's running fold over the leading pages of the shown page
  // set, kept while none of them moves, so that a load step that appends
  // pages measures only those.
  struct ExtentFold {
    const KwpPageArray* pages = nullptr;
    int32_t count = 0;  // pages 1..count are folded in
    bool reflow = false;
    int64_t maxRight = 0;
    int64_t maxBottom = 0;
    int64_t maxPageHeight = 0;
    int32_t minLeft = 9999;
    int32_t minRight = 9999;
  };
  ExtentFold m_extentFold;
  // A folded page moved or left: a maximum cannot be unfolded, so the next
  // updateDocExtent measures every page again.
  void forgetExtentFrom(int32_t page) {
    if (m_extentFold.count >= page) m_extentFold = ExtentFold();
  }
  int32_t m_nViewOption = 0;
  int32_t m_nDefaultPageW = 0;
  int32_t m_nDefaultPageH = 0;
  int32_t m_nPageExtentW = 0;
  int32_t m_nPageExtentH = 0;
  uint8_t m_bHasContent = 0;
  int32_t m_nSurfaceW = 0;
  int32_t m_nSurfaceH = 0;
  // The deltas the last pan step applied (after clamping).
  int32_t m_nLastPanDx = 0;
  int32_t m_nLastPanDy = 0;

  void setOptionDefaults();
  // The page's position when pages are placed on the canvas, else (0, 0).
  void pageOffset(int32_t pageNumber, int64_t* x, int64_t* y) const;
  int32_t pageNumberOf(const KwpPage* page) const;
  void placeColumn(KwpPageArray* pages, int32_t firstPage);
  // Insertion helpers.
  bool ensurePlainCaret();
  KwpLinkedText* buildLineSet(const std::vector<std::vector<uint16_t>>& pieces, uint16_t propIndex,
                              bool plain);
  void finishInsertion(KwpLine* first, KwpLine* last, bool relayout, int32_t kind, bool full);
  // Runs one history command (0 undo, 1 redo, 2 cancel).
  int32_t runHistoryCommand(int32_t which);

 public:
  // ---- the shapes the pen tool leaves (KwpViewShowPen.cpp) ----
  // The frame of the pen tool's finished stroke (penStrokePoints, screen
  // points, taken into twips on penStrokePage): with dot an ellipse filled
  // in the pen's colour over the dot's corners, else a smooth open freeform
  // outlined with the pen's colour and width. Flagged a new pen drawing;
  // not yet in the document. Null without a stroke of two points.
  KwpFrame* createPenToolShape(bool dot);
  // Puts a pen drawing into the document on the page: floating list, page,
  // anchor, an undo step taking it out again (none during a slide show,
  // nor for the pen tool (penTool) in the CorvaPen draw mode).
  void commitPenFrame(KwpPage* page, KwpFrame* frame, bool penTool = false);
  // Gives every frame of the ring the quick style of the pen preset; none
  // for preset 0.
  void applyPenPresetToRing(KwpObjRing* ring, int32_t presetIndex);
  // Finishes a free drawing of the document's free-draw kind from the
  // record's screen points on its hit page: two points of the straight-line
  // tool (kind 1) make a line, anything else a freeform of the stroke. The
  // new frame is a pen drawing and joins the selection; the kind, the pen
  // tool and the preset are reset. False without a page, outside a drawing
  // gesture and the pen tool, without a kind or with fewer than two points.
  // A pen path (pen-stroke state 1 or 2) goes into the freeform as its
  // runs; `closed` closes it. The stroke-in-progress flag is cleared.
  bool finishFreeDraw(KwpPointerState* record, bool highlighter, bool closed = false);
  // The floating frames whose pen flags (KwpFrame::m_nPenFlags) meet mask
  // (those of `page` only, when given) leave the document and the
  // selection: the number removed.
  int32_t removePenFrames(uint8_t mask, const KwpPage* page = nullptr);
  // Every ink frame of the floating list that stands on a page has that
  // page painted again.
  void markInkPages();
  // Takes the floating frames the test picks out of the document (and the
  // selection and caret): the number taken.
  int32_t removeFloatingFrames(const std::function<bool(const KwpFrame*)>& which);
  // Clears the pen flags of mask from every floating frame: the number of
  // frames that had one.
  int32_t clearPenFlags(uint8_t mask);
  // ---- drag previews and the picture crop mode (KwpViewDragPreview.cpp) ----
  // Snapshots are rendered on this light grey.
  static constexpr uint32_t kDragPreviewBackground = 0x00F7F7F7;
  // Every frame of the ring at its dragged state over the last painted
  // screen: each frame's snapshot (made on the first step, kept for later
  // ones) turned by its angle plus rotationDelta (0 for frames that cannot
  // turn), moved by (dx, dy) screen pixels. The first frame's slot puts the
  // screen from before the drag back first. Without a drawing target, or
  // with eleven or more selected objects, nothing is drawn.
  void drawDragPreview(KrPainter* painter, KwpObjRing* ring, int32_t rotationDelta);
  void drawMoveFeedback(KrPainter* painter, KwpObjRing* ring, int32_t dx, int32_t dy);
  // The snapshots scaled about the environment's anchor by (sx, sy).
  void drawResizeFeedback(KrPainter* painter, KwpObjRing* ring, float sx, float sy);
  // One pointer step of a move (6), resize (7) or rotation (18) drag at a
  // screen point: the preview (in crop mode the crop rectangle's handle and
  // the crop images). The step's transform stays pending until the drag
  // ends, for a refresh of the screen to draw again.
  void objectDragPreviewStep(KrPainter* painter, const KrPoint& point);
  struct PendingTransform {
    int32_t kind = 0;        // 6 move, 7 scale, 18 rotate; 0 none
    int32_t dx = 0, dy = 0;  // screen pixels
    float scaleX = 1.0f, scaleY = 1.0f;
    int32_t angle = 0;  // degrees
  };
  PendingTransform pendingTransform;
  // Draws the pending transform's preview again over a screen painted
  // anew: the snapshot slots (and the screen they kept) are dropped, then
  // the selected frames are drawn moved, scaled or turned. Nothing for an
  // identity transform or none.
  void reapplyPendingTransform(KrPainter* painter);
  // The end of the preview: the screen from before the drag back, the
  // slots freed and both repaint flags raised; nothing while no slot is in
  // use and the crop mode is off, or during an adjustment-handle drag.
  void endDragFeedback();
  // The three crop-mode images: the page without the picture into
  // pageRect, the dimmed uncropped picture into fullRect and the picture
  // itself into fullRect, clipped to cropRect; each turned by the angle
  // about its own centre (screen pixels).
  void drawCropImages(KrPainter* painter, const KrRect& pageRect, const KrRect& fullRect,
                      const KrRect& cropRect, int32_t angle);
  // The crop mode of the last selected picture: on makes the three images
  // and notifies the host (8); off drops them and notifies (7). True when
  // the mode changed.
  bool setCropMode(bool on);
  // Leaves the crop mode; with apply the picture is cut to the crop
  // rectangle as one undo step. 1 when the picture changed.
  int32_t commitCrop(bool apply);
  // The end of a crop named by an event record whose first word is the
  // object being cropped: in crop mode, the crop is committed with apply.
  void onCropEnd(const void* record);
  // Moves the edges of the crop rectangle named by a handle (2 to 9) to a
  // screen point; the rectangle keeps at least 1 twip a side and stays
  // within ten times the uncropped picture around it.
  void cropHandleStep(int32_t handleCode, const KrPoint& point);
  // The crop rectangle moved as the pointer moves from one screen point to
  // another, in the picture's own twips (kept inside the uncropped picture
  // where constrainCropRect asks for it).
  KrRect movedCropRect(const KrPoint& from, const KrPoint& to) const;
  // In crop mode in HWP-layout documents: r (in the picture's own twips)
  // united with the uncropped picture, or kept inside it (a side longer
  // than the picture's shrunk to it about its middle, then moved in).
  void constrainCropRect(KrRect* r, bool unite, bool keepInside) const;
  // The crop and uncropped rectangles on the screen, each to be turned by
  // the picture's angle about its own centre; false outside the crop mode.
  bool cropScreenRects(KrRect* fullRect, KrRect* cropRect) const;
  // After a screen-size change: the viewer's screen copied into pageImage
  // (only while the view holds one).
  void copyScreenImage(const KrDib* screen);
  KrDib* cropImages[3] = {nullptr, nullptr, nullptr};  // background, dimmed, picture (owned)
  KwpFrame* cropFrame = nullptr;                         // the picture being cropped (borrowed)
  KrRect cropFullRect;  // the uncropped picture in the frame's own (unturned) twips
  KrRect cropCutRect;   // the crop rectangle in the same twips
  uint8_t repaintPending[2] = {0, 0};

  // ---- the selected-object record (KwpFrame::fillObjectInfo) ----
  static constexpr size_t kMaxObjectInfoList = 100;
  KrSelectedObjectInfo selectedObjectInfo = {};
  std::vector<KrSelectedObjectInfo> objectInfoList;
};
