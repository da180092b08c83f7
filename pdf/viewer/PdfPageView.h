// The view of an open PDF document: it owns the document backend, keeps the
// current page and the zoom, drives the background page work one request
// per step and composes the screen image (RGB 5-6-5) from the current
// page's display list: the page fitted to the screen (or zoomed from the
// fit), centred when smaller than the screen, on the view's background.
#pragma once

#include <agg_array.h>

#include <cstdint>
#include <string>

#include "common/context/KrEngineContext.h"

#include "pdf/base/PdfMem.h"
#include "pdf/render/PdfPageLayout.h"
#include "pdf/viewer/PdfDocBackend.h"
#include "pdf/viewer/PdfDocView.h"
#include "pdf/viewer/PdfHostNotices.h"
#include "skia/SkiaBitmap.h"

class PdfPageAnnots;
class PdfBitmap;
class PdfDisplayList;

// The resolution a page of media box `width` x `height` points is drawn at
// instead of `dpi`: a page of r A4 areas (r from 2 up) at 1 - r/10 of it,
// at least a tenth.
int32_t PdfLargePageDpi(double width, double height, int32_t dpi);

// One annotation as the host lists it: its page, kind, rectangle (points,
// the page's own coordinates, normalised) and flags.
struct PdfViewAnnotEntry {
  int32_t page = 0, kind = 0;
  float rect[4] = {0, 0, 0, 0};
  uint32_t flags = 0;
  // From the viewer's annotation entry of the same object (0 without one):
  // the creation time, a note's icon code, the line endings word (start in
  // the low byte) and the border style.
  int32_t time = 0, subType = 0, lineStyle = 0, style = 0;
  // The annotation's own object (0 for a direct dictionary).
  int32_t objNum = 0, objGen = 0;
};

// A growable array of entries on the engine heap.
class PdfViewAnnotList {
 public:
  PdfViewAnnotList() = default;
  ~PdfViewAnnotList();
  PdfViewAnnotList(const PdfViewAnnotList&) = delete;
  PdfViewAnnotList& operator=(const PdfViewAnnotList&) = delete;
  // False (and error word -1) when the array cannot grow.
  bool append(const PdfViewAnnotEntry& entry);
  void clear();
  int32_t count() const { return m_count; }
  const PdfViewAnnotEntry* at(int32_t i) const {
    return i >= 0 && i < m_count ? &m_entries[i] : nullptr;
  }

 private:
  PdfViewAnnotEntry* m_entries = nullptr;
  int32_t m_count = 0, m_capacity = 0;
};

// Single-page mode is composed here; the other layouts (continuous, facing,
// horizontal) are drawn by the document controller, which also owns the
// open document's record and backend.
// The argument of the host's open-link notice: one link, its address
// (UTF-8, lent for the call) and its rectangle in view pixels (left, top,
// right, bottom).
struct KrPdfLinkNotice {
  int32_t count;
  const char* text;
  int32_t length;
  int32_t rect[4];
};

// The annotation notice (code 1537, subcode 1541): the annotation the user
// reached and its neighbours (null when absent), lent for the call.
struct KrPdfAnnotNotice {
  int32_t count;  // 1
  const struct PdfAnnotInfo* current;
  const struct PdfAnnotInfo* previous;
  const struct PdfAnnotInfo* next;
};

// The host's annotation navigation request and the notice that answers it
// (the request's code and subcode): mode 1 the previous annotation, any
// other but 0 the next one, from (page, index); a rectangle whose top is 0
// and whose bottom equals it means the annotation's own.
struct KrPdfAnnotNavRequest {
  uint16_t code, subcode;
  int32_t mode, page, index;
  float rect[4];  // left, top, right, bottom
};
struct KrPdfAnnotNavNotice {
  int32_t mode;
  float rect[4];
  const struct PdfAnnotInfo* found;  // null when there is none
};

// One occurrence of a searched text on a page, with the sentence around
// it: the page, the occurrence's number on the page (from 0), its offset in
// the snippet (UTF-16 units), the searched text and the snippet (UTF-8,
// owned, freed by PdfFreeSnippets).
struct PdfSearchSnippet {
  int32_t page;
  int32_t index;
  int32_t offset;
  char* text;
  char* snippet;
};
void PdfFreeSnippets(agg::pod_bvector<PdfSearchSnippet>* list);

// A host's request for the view rectangles of an annotation: its page, its
// rectangles (left, top, right, bottom in page units), the mode of
// getTextRectsForArea and the annotation's kind.
struct PdfAnnotRectRequest {
  int32_t page;
  const float* rects;
  int32_t count;
  int32_t mode;
  int32_t kind;
};

// A picture of a page for the host: the page, its number on the page
// (from 0), its picture region in view pixels (left, top, right, bottom)
// and its decoded pixels, lent by the page's recording: valid while the
// page stays recorded.
struct PdfPageImage : PdfHeapObject {
  int32_t page = 0;
  int32_t index = 0;
  float rect[4] = {0, 0, 0, 0};
  krskia::SkiaBitmap bitmap;
};

// The records of one collectPageImages call, owned.
class PdfPageImageList : public PdfHeapObject {
 public:
  PdfPageImageList() = default;
  ~PdfPageImageList();
  PdfPageImageList(const PdfPageImageList&) = delete;
  PdfPageImageList& operator=(const PdfPageImageList&) = delete;
  // Takes over `image`; false (and it is deleted) when the list cannot grow.
  bool append(PdfPageImage* image);
  int32_t count() const { return int32_t(m_images.size()); }
  const PdfPageImage* at(int32_t i) const {
    return i >= 0 && i < count() ? m_images[unsigned(i)] : nullptr;
  }

 private:
  agg::pod_bvector<PdfPageImage*> m_images;
};

// What the host's timer asks between ticks: whether the view animator
// runs, and whether background page work wants the timer kept running.
struct PdfIdleState {
  uint8_t animating = 0;
  uint16_t timer = 0;
};

class PdfLinkAction;
class PdfOutlineList;
struct PdfOutlineEntry;

class PdfPageView : public PdfHeapObject,
                    public PdfBackendSink,
                    public PdfDocHost,
                    public PdfPageSizeSource {
 public:
  PdfPageView(int32_t screenWidth, int32_t screenHeight);
  ~PdfPageView() override;
  PdfPageView(const PdfPageView&) = delete;
  PdfPageView& operator=(const PdfPageView&) = delete;

  // Opens the file and asks for the initial page; false when it fails (the
  // engine error word tells why).
  bool open(const char* path, const char* password, int32_t initialPage);
  // The host's notification function (the open's), for links the user
  // follows.
  void setHostCallback(KrEventProcessFn callback) { m_hostCallback = callback; }
  KrEventProcessFn hostCallback() const { return m_hostCallback; }
  // The scroll origin of the single-page screen (laid-out modes keep theirs
  // in the layout).
  int32_t singlePageScrollX() const { return m_scrollX; }
  int32_t singlePageScrollY() const { return m_scrollY; }
  // PdfDocHost: a followed web link goes to the host as its open-link
  // notice (code 21, subcode 53) with a KrPdfLinkNotice.
  void reportLink(const char* uri, const int32_t rect[4]) override;
  // The annotation the user reached goes to the host as the annotation
  // notice (KrPdfAnnotNotice).
  void reportAnnotations(const PdfAnnotInfo* current, const PdfAnnotInfo* previous,
                         const PdfAnnotInfo* next) override;
  // A finished text selection goes to the host as the selection notice.
  void reportTextSelection(int32_t page, const float* rects, int32_t count, const char* text,
                           int32_t length) override;
  // Shows annotation `index` of `page` (its own rectangle when `rect` is
  // empty), selects it and repaints: 0 when it does not exist, 1 otherwise
  // (also without a document).
  int32_t gotoAnnotation(int32_t page, int32_t index, int32_t mode, const float rect[4]);
  // Every shown annotation entry of the document, links left out, as a
  // block of entry pointers kept by the page view until the next call or
  // the close; null when there are none.
  const struct PdfValueArray* collectAllAnnotations();
  // Answers a navigation request with its notice.
  void postAnnotNavigation(const KrPdfAnnotNavRequest& request);
  // The editing code's notices to the host: a rectangle (code 1542,
  // subcode 1554, the four words) and two values (codes 1543 and 1544,
  // subcode 1541, {1, value}; nothing for no value).
  void postHostRect(const int32_t words[4]);
  void postHostValueA(const void* value);
  void postHostValueB(const void* value);
  void close();
  bool isOpen() const { return m_backend != nullptr && m_backend->isOpen(); }
  PdfDocBackend* backend() const { return m_backend; }
  int32_t pageCount() const { return m_backend != nullptr ? m_backend->getPageCount() : 0; }
  int32_t currentPage() const { return m_currentPage; }

  // Moves to `page` (clamped to the document) and queues its render; false
  // without a document.
  bool gotoPage(int32_t page);
  // Runs one queued request. An engine exception inside the step (a time
  // budget, a damaged page) is caught here: the page is retried on a later
  // step, at most twice, then shown empty, and the view stays usable.
  // True when the step made the current page ready.
  bool step();
  // Nothing runs (and no work is reported pending) while the view is busy
  // with a host request.
  bool hasPendingWork() const {
    return m_backend != nullptr && m_busy == 0 && m_backend->queuedRequests() > 0;
  }
  // Set while a host request reads or changes the document's pages.
  bool isBusy() const { return m_busy != 0; }
  // The animator's running flag, and 1 in the timer word when the timer
  // should keep going: not busy, nothing animating, no page being rendered
  // and, unless a scaled render is next, the view painted since the last
  // step that found no work.
  void getIdleState(PdfIdleState* state) const;
  // Drops the background page work (a render under way ends at its next
  // check); the next page request starts it again.
  void stopBackgroundWork();
  // Asks the layout's drawing to stop: the paint under way or the next
  // one ends before its next page.
  void requestStop();
  // As requestStop, and the host is told about the open again on the next
  // paint.
  void cancelRenderingSafely();
  // No search hit is shown any more (a search under way is reset) and the
  // view is repainted; 0 without a controller, else 1.
  int32_t clearSearchHighlight();
  // Follows an action (lent): a web address goes to the host as a link
  // notice; a go-to action (explicit or named destination) moves the view
  // to its page and point, recorded in the history.
  void activateAction(const PdfLinkAction* action);
  // The pages in view drawn afresh from their recordings (bitmaps of the
  // other pages dropped) under the host's value, then a repaint; 0 without
  // a laid-out document, else 1.
  int32_t prepareVisiblePages(int32_t value);
  // As prepareVisiblePages with the selected annotation let go first and,
  // with `invalidate`, the whole view drawn again.
  int32_t refreshVisiblePages(int32_t value, bool invalidate);
  // The pictures of page `page` in reading order, one record per drawn
  // image inside each picture region of the page's text (the caller owns
  // the list); null without a controller, when the page's text or its
  // recording is not kept yet (the background work makes them) or when
  // memory ran out.
  PdfPageImageList* collectPageImages(int32_t page);
  // The host's document queries: the controller's page under the scroll
  // origin (1 without a controller), page sizes as the backend reports
  // them and an information entry (0 or empty without a document), the
  // layout's fit zooms (0 without a laid-out document), whether the view
  // animator runs, and the web link the selection touches (see
  // PdfDocView::findLinkInSelection).
  int32_t getCurrentPage() const {
    return m_controller != nullptr ? m_controller->getCurrentPage() : 1;
  }
  int32_t getPageWidth(int32_t page) const {
    return m_backend != nullptr ? m_backend->getPageWidth(page) : 0;
  }
  int32_t getPageHeight(int32_t page) const {
    return m_backend != nullptr ? m_backend->getPageHeight(page) : 0;
  }
  KrString getDocInfo(const char* key) const {
    return m_backend != nullptr && key != nullptr ? m_backend->getDocInfo(key) : KrString();
  }
  double getFitWidthZoom() const;
  double getFitHeightZoom() const;
  bool isAnimating() const {
    return m_controller != nullptr && m_controller->animator().isRunning();
  }
  bool findLinkInSelection(char* first, char* second, int32_t* word) {
    return m_controller != nullptr && m_controller->findLinkInSelection(first, second, word);
  }
  // The page the last followed destination led to (0 before any).
  int32_t lastLinkPage() const { return m_lastLinkPage; }
  bool isPageReady(int32_t page) const;

  // Draws page `page` whole and fitted into `target` (any size), on white
  // paper centred over the view's background; records the page first when
  // it has no display list yet. False when the page cannot be drawn.
  bool drawPageInto(int32_t page, krskia::SkiaBitmap* target);

  // Page `page` into a new RGB 5-6-5 bitmap at `dpi` (-1: the largest that
  // fits the screen whole), for export and host bitmaps. Pages larger than
  // an A4 sheet are drawn at a lower resolution (PdfLargePageDpi). Null
  // without a document, for an empty page or when memory is out.
  PdfBitmap* renderPageToBitmap(int32_t page, int32_t dpi, bool annots);
  // The area `source` (x0, y0, x1, y1 in 1/7,200 inch) of page `page` into
  // a new RGB 5-6-5 bitmap that fits width x height, keeping the area's
  // shape; the page's cached bitmap is reused when annotations are not
  // asked for. Null for an empty area, without a document or memory.
  PdfBitmap* renderThumbnail(int32_t page, int32_t width, int32_t height, const int32_t source[4],
                             bool annots);
  PdfBitmap* renderThumbnailOfPage(int32_t page, int32_t width, int32_t height, bool annots);
  // PdfDocHost: the controller's page images are thumbnails of the page,
  // with annotations when the flags are not 0.
  PdfBitmap* renderPageImage(int32_t page, int32_t width, int32_t height, int32_t flags) override {
    return renderThumbnailOfPage(page, width, height, flags != 0);
  }

  // The composed screen image, or null when it cannot be made. On the
  // single-page screen the page's picture (background, paper, display
  // list) is kept and painted again only when the page, its display list,
  // the scale, the page's place on the screen, the screen's size or the
  // background changed; the annotations are drawn over a copy of it on
  // every call, so that their state is always the current one.
  void* screenImage(int32_t* width, int32_t* height);
  // How many times the single-page screen's picture was painted.
  int32_t screenPicturePaints() const { return m_picturePaints; }
  void setScreenSize(int32_t width, int32_t height);
  int32_t screenWidth() const { return m_screenWidth; }
  int32_t screenHeight() const { return m_screenHeight; }
  void setBackground(uint32_t argb) { m_background = argb; }
  uint32_t background() const { return m_background; }

  // The zoom in hundredths of a percent of the page's size at 72 dpi on the
  // screen; the fit zoom is the whole page on the screen.
  int32_t zoom() const;
  int32_t fitZoom() const;
  // The zoom that fits the current page's width (axis 1) or height (axis
  // 2) to the screen; any other axis the whole page.
  int32_t fitZoom(int32_t axis) const;
  // 0 returns to the fit zoom. In text-reflow mode the value is the reflow
  // zoom (0: 100 %).
  void setZoom(int32_t hundredths);
  // Text-reflow mode on (at `percent`, kept within 75..200) or off (back
  // to the page zoom in force before). False without an open document.
  bool setReflow(bool on, int32_t percent);
  bool isReflow() const { return m_controller != nullptr && m_controller->isReflowMode(); }
  // Turns the ink drawn in page-flip mode into Ink annotations.
  void commitPendingInk() {
    if (m_controller != nullptr) m_controller->commitPendingInk();
  }
  // 2 in text-reflow mode, 1 otherwise, -1 without a controller.
  int32_t getDocKind() const { return m_controller == nullptr ? -1 : isReflow() ? 2 : 1; }
  // Scroll position of the screen over the zoomed page, in screen pixels.
  void scrollBy(int32_t dx, int32_t dy);
  // A fling of the finger at (vx, vy) pixels a second (the controller's
  // rules in the laid-out modes; on the single-page screen a fast fling
  // at the page's edge turns the page). True when it was taken.
  bool fling(int32_t vx, int32_t vy);
  // To the next or previous page (or scroll stop of a reflowed page);
  // false at the document's ends or without a document.
  bool flipPage(bool forward);
  void getScroll(int32_t* x, int32_t* y, int32_t* contentWidth, int32_t* contentHeight) const;

  // View modes of the page layout: single page (the default, each page
  // whole on the screen), continuous (pages one below the other), facing
  // (4) or facing with a cover (8); 0x10000 added flows them sideways.
  void setViewMode(uint32_t flags);
  uint32_t viewMode() const { return m_viewFlags; }
  // The layout of the open document (null without one).
  PdfPageLayout* layout() const { return m_controller != nullptr ? m_controller->layout() : nullptr; }
  PdfDocView* controller() const { return m_controller; }

  // The host's view settings, read back by the controller: the special
  // presentation mode (its zoom from the two rules, pages centred), the
  // centring and paging flags, the double-tap zoom (1 fit page, 2 fit
  // width, 3 fit height, 4 the fourth fit rule, another positive value a
  // percentage, below 1 none), the zoom rules of landscape and portrait
  // views in special mode, the zoom limits (percent; a minimum below 3
  // means the fit-page zoom) and the host's edit tool.
  void setSpecialMode(bool on) { m_specialMode = on ? 1 : 0; }
  bool isSpecialMode() const override { return m_specialMode != 0; }
  // The controller's view is the screen only in the laid-out modes.
  bool showsView() const override { return isLaidOut(); }
  void setCentringFlag(bool on) { m_centring = on ? 1 : 0; }
  bool getCentringFlag() const { return m_centring != 0; }
  void setPagingFlag(bool on) { m_paging = on ? 1 : 0; }
  bool getPagingFlag() const { return m_paging != 0; }
  bool isPaging() const override { return m_paging != 0; }
  void setDoubleTapZoom(int32_t rule) { m_doubleTapZoom = rule; }
  int32_t getDoubleTapZoom() const { return m_doubleTapZoom; }
  void setZoomRules(int32_t landscape, int32_t portrait) {
    m_landscapeZoomRule = landscape, m_portraitZoomRule = portrait;
  }
  int32_t getLandscapeZoomRule() const { return m_landscapeZoomRule; }
  int32_t getPortraitZoomRule() const { return m_portraitZoomRule; }
  void setZoomLimits(float minimum, float maximum) { m_minZoom = minimum, m_maxZoom = maximum; }
  void setEditTool(int32_t tool) { m_editTool = tool; }
  int32_t getEditTool() const { return m_editTool; }
  int32_t editTool() const override { return m_editTool; }
  uint32_t getBackgroundColor() const { return m_background; }
  // Stores the colour of the space around pages; a laid-out document is
  // drawn again with it.
  void setBackgroundColor(uint32_t rgb);
  // The controller's zoom in whole percent: -1 without a document; the
  // reflow zoom in text-reflow mode unless `raw`; fit codes resolved by
  // the layout.
  int32_t getZoom(bool raw) const;
  // 75 in text-reflow mode; else the minimum zoom when it is at least 3,
  // else the layout's fit-page zoom (the field without a layout).
  float getMinZoom() const;
  // 200 in text-reflow mode, else the maximum zoom.
  float getMaxZoom() const;
  // The scroll origin and the size of the laid-out document (0, 0 without
  // a controller or layout).
  void getScrollOrigin(int32_t* x, int32_t* y) const;
  void getDocumentExtent(int32_t* width, int32_t* height) const;
  // Whether the page table holds the page's display list and its complete
  // text page.
  bool isPageLoaded(int32_t page) const;
  // The event posted to the host after the next paint (-1 none) and its
  // payload (lent).
  void setPendingEvent(int32_t code, void* payload) {
    pendingEvent = code;
    m_pendingPayload = payload;
  }
  void* getPendingEvent(int32_t* code) const {
    *code = pendingEvent;
    return m_pendingPayload;
  }
  // The host's zoom: kind 1 the page zoom (zoom 1 fit page, 2 fit width,
  // 3 fit height, 4 the fourth fit rule, 25..400 a percentage; the fit
  // rule becomes `rule` when it is 1, 2 or 8, else 4), any other kind the
  // text-reflow zoom (25..400, applied up to 200). A zoom past the fit-page
  // zoom leaves a facing layout for single pages, a zoom back to the
  // minimum returns to it. Posts event 14 after the next paint. 0 without
  // a controller, else 1.
  int32_t setZoom(int32_t kind, int32_t zoom, int32_t rule);
  int32_t fitRule() const { return m_fitRule; }
  // The layout mode of the controller's document: 1 continuous, 2 single
  // page, 4 facing, 8 facing with a cover, 32 page flip, 0x80000 the
  // single-page-document mode, 0x10000 / 0x20000 the flow direction. The
  // zoom becomes the fit-page zoom and the current page is refreshed (its
  // answer). Facing modes on a one-page document answer 1 and change
  // nothing; 0x80000 on any other document answers the page count; 0
  // without a document.
  int32_t setLayoutMode(uint32_t mode);
  // Draws a recorded page's bitmap afresh (a scaled render at the layout's
  // size of the page) and moves the controller to it; 0 without a
  // controller, else 1.
  int32_t refreshPage(int32_t page);
  // Goes to `page` with its rectangle (left, top, right, bottom, page
  // units) shown near the view's top-left corner (mode 1 and 2 a text
  // range, any other a plain rectangle).
  void gotoRect(int32_t page, int32_t mode, const float rect[4]);
  // The page point (x, y, page units) at the view's centre; nothing in
  // page-flip mode. True.
  bool scrollToPoint(int32_t page, int32_t x, int32_t y);
  // What the controller reads of the settings.
  float minimumZoom() const override { return getMinZoom(); }
  int32_t portraitZoomRule() const override { return m_portraitZoomRule; }
  int32_t landscapeZoomRule() const override { return m_landscapeZoomRule; }
  int32_t doubleTapZoomRule() const override { return m_doubleTapZoom; }

  // The host's document queries. Annotations are read from the page's
  // "Annots" array each time; a damaged array counts as none.
  // True when the page has an annotation other than a link.
  bool hasAnnotsOnPage(int32_t page) const;
  // Appends the page's markup annotations (no links, pop-ups or form
  // fields) to `list`; false when memory ran out.
  bool collectAnnotations(int32_t page, PdfViewAnnotList* list) const;
  // The text (its /Contents, as UTF-8) of annotation `indexInPage` of the
  // page, counted as collectAnnotations counts them; empty without one.
  std::string annotationText(int32_t page, int32_t indexInPage) const;
  // Whether the document may be saved with changes.
  bool canSave() const { return m_backend != nullptr && m_backend->canSaveChanges() != 0; }
  // Saves the document over `path` (null or empty: its own file) through
  // the backend's temporary files; on success the annotation store holds
  // no unsaved change. False when the save failed (the file as it was).
  bool saveDocument(const char* path);
  // The pages first..last (from 1) as a new document at `name` (the
  // backend's naming rules); the backend's result (1 saved).
  int32_t savePages(const char* name, int32_t first, int32_t last);
  // The listed pages, in list order, as a new document.
  int32_t savePageList(const char* name, const int32_t* pages, int32_t count);
  // The viewer's entry of annotation object (num, gen) on `page` (lent),
  // or null.
  PdfAnnotEntry* findEntry(int32_t page, int32_t num, int32_t gen) const;
  // Changes the text of that annotation (0 contents, 1 title, 2 subject)
  // or removes it; false when there is no such annotation.
  bool editAnnotText(int32_t page, int32_t num, int32_t gen, int32_t which, const char* utf8);
  bool removeAnnot(int32_t page, int32_t num, int32_t gen);
  // The page's text in reading order (lines of a block joined by a space,
  // blocks ended by a newline); empty for a page without text or that cannot
  // be read.
  KrString getPageText(int32_t page, int32_t option) const;
  // Every occurrence of `text` (UTF-8) on page `page` with the sentence it
  // stands in, into `out` (emptied first); false when memory ran out (what
  // was found stays).
  bool searchPageSnippets(const char* text, int32_t page, agg::pod_bvector<PdfSearchSnippet>* out,
                          bool wholeWord, bool matchCase);
  // Shows occurrence `index` of the snippet's text on its page as the
  // search hit; false when the page no longer has it.
  bool showSearchResult(const PdfSearchSnippet& result);
  // The outline, one level: the children of `parent` (read when not yet),
  // or the top level without one, as a new list of new entries (parent
  // fields left empty; top-level entries flagged). An entry whose item has
  // no children gives an empty list. Null without a document.
  PdfOutlineList* getOutlineItems(const PdfOutlineEntry* parent);
  // Everything below `parent` (the whole outline without one) appended to
  // `out` (a new list when null) depth first, each entry followed by its
  // descendants; entries below the top level point to their parent's entry
  // in the list. The list appended to.
  PdfOutlineList* getOutlineFlat(const PdfOutlineEntry* parent, PdfOutlineList* out);
  // The controller's search, for the host.
  bool findText(const char* text, int32_t direction, bool wholeWord, bool matchCase);
  void clearSearch();
  int32_t getFirstHitPage() const;
  // 0 ends a selection (and repaints), 1 selects by characters, 2 by words;
  // 0 without a document, else 1.
  int32_t selectionCommand(int32_t code);
  // `count` rectangles of page `page` (left, top, right, bottom in page
  // units) as view rectangles (same order of values) into `out`, at most
  // `capacity`; mode 1 and 2 ask for the text they cover (words or lines),
  // any other mode maps the rectangles themselves. Answers the rectangles
  // written (0 for an empty result).
  int32_t getTextRectsForArea(int32_t page, const float* rects, int32_t count, int32_t mode,
                              float* out, int32_t capacity);
  // As getTextRectsForArea, except that in mode 3 an annotation of a kind
  // up to 26 gets one rectangle: a note (26) its icon's, placed at the
  // request's first rectangle's top-left corner, the other kinds an empty
  // one (all zero).
  int32_t getAnnotRectsForView(const PdfAnnotRectRequest& request, float* out, int32_t capacity);

  // PdfDocHost.
  // Black around pages in page-flip mode, else the host's colour.
  uint32_t backgroundColor() const override;

  // PdfPageSizeSource.
  int32_t layoutPageCount() const override { return pageCount(); }
  void layoutPageSize(int32_t page, int32_t dpiX, int32_t dpiY, int32_t* width,
                      int32_t* height) const override;

  // PdfBackendSink.
  int32_t query(int32_t kind) override { return 0; }
  void notify(int32_t code, int32_t argument) override;
  bool isAborted() override { return false; }

 private:
  // Draws the display list of `page` (recorded first when missing) on white
  // at `num`/300 of its page units, shifted by (dx, dy) pixels; the time
  // budget is checked every 100 items.
  void drawListOnto(PdfBitmap* target, int32_t page, double num, double dx, double dy);
  // The page's annotations (null without any or when they cannot be read).
  PdfPageAnnots* loadPageAnnots(int32_t page) const;
  // Page size in page units (300 dpi), rotation applied.
  void pageUnits(int32_t page, int32_t* width, int32_t* height) const;
  double scale() const;  // screen pixels per page unit
  // Paper and display list of `page` at `s` pixels per page unit with the
  // page's corner at (left, top) of `target`, then the annotations the
  // viewer draws itself over them (none on a page without a display list).
  void paintPage(krskia::SkiaBitmap* target, int32_t page, double s, double left, double top);
  // The two halves of paintPage; paintPaper answers whether the page has
  // a display list.
  bool paintPaper(krskia::SkiaBitmap* target, int32_t page, double s, double left, double top);
  void paintAnnotations(krskia::SkiaBitmap* target, int32_t page, double s, double left, double top);
  void clampScroll();
  void releaseScreen();
  // The view-mode word of the controller's document from m_viewFlags.
  void applyViewMode();
  bool isLaidOut() const {
    return layout() != nullptr && (!layout()->isSinglePage() || isReflow());
  }

  // Marks the view busy for a scope; nests, and clears on an exception.
  struct BusyScope {
    explicit BusyScope(PdfPageView* v) : view(v), was(v->m_busy) { v->m_busy = 1; }
    ~BusyScope() { view->m_busy = was; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    PdfPageView* view;
    uint8_t was;
  };

  uint8_t m_busy = 0;
  int32_t m_lastLinkPage = 0;
  PdfDocView* m_controller = nullptr;  // owned, with the document's backend
  PdfDocBackend* m_backend = nullptr;  // the controller's
  KrEventProcessFn m_hostCallback = nullptr;
  struct PdfValueArray* m_allAnnots = nullptr;  // owned block of borrowed entries
  uint32_t m_viewFlags = kPdfLayoutSinglePage;
  int32_t m_screenWidth, m_screenHeight;
  int32_t m_currentPage = 1;
  int32_t m_zoom = 0;  // hundredths of a percent; 0 = fit
  int32_t m_scrollX = 0, m_scrollY = 0;
  uint32_t m_background = 0xFFD0D0D0u;
  uint8_t m_currentReady = 0;
  uint8_t m_specialMode = 0, m_centring = 1, m_paging = 1;
  int32_t m_doubleTapZoom = 100;
  int32_t m_landscapeZoomRule = 1, m_portraitZoomRule = 1;
  float m_minZoom = 1.0f, m_maxZoom = 400.0f;
  int32_t m_editTool = 0;
  void* m_pendingPayload = nullptr;  // lent
  int32_t m_fitRule = 4;
  int32_t m_savedZoom = 1;
  uint8_t m_facingRequested = 0, m_coverRequested = 0;
  void* m_screenPixels = nullptr;  // owned, wrapped by m_screen
  krskia::SkiaBitmap m_screen;
  // The single-page screen's picture without annotations, and what it was
  // painted from.
  struct PictureKey {
    const PdfDocBackend* backend = nullptr;
    int32_t page = 0, width = 0, height = 0, pageWidth = 0, pageHeight = 0;
    double scale = 0, left = 0, top = 0;
    uint32_t background = 0;
    const PdfDisplayList* list = nullptr;
    uint64_t listStamp = 0;
    bool operator==(const PictureKey& o) const {
      return backend == o.backend && page == o.page && width == o.width && height == o.height &&
             pageWidth == o.pageWidth && pageHeight == o.pageHeight && scale == o.scale &&
             left == o.left && top == o.top && background == o.background && list == o.list &&
             listStamp == o.listStamp;
    }
  };
  PictureKey m_pictureKey;
  uint8_t m_pictureValid = 0;
  uint8_t m_pictureHasList = 0;
  int32_t m_picturePaints = 0;
  void* m_picturePixels = nullptr;  // owned, wrapped by m_picture
  krskia::SkiaBitmap m_picture;
};
