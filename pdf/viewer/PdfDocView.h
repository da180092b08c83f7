// The document controller of the PDF page view: it holds the record of the
// open document (backend, page layout, current page, zoom, scroll origin,
// rotation, view mode), opens documents, moves between pages, applies zooms
// and fit modes, keeps pending destinations and the history, converts
// between page units and view pixels, and repaints the visible pages into
// its view bitmap (RGB 5-6-5) from their display lists.
#pragma once

#include <cstdint>
#include <string>

#include <agg_array.h>

#include "pdf/base/PdfMem.h"
#include "pdf/render/PdfPageLayout.h"
#include "pdf/viewer/PdfDocBackend.h"
#include "pdf/viewer/PdfTextPage.h"
#include "pdf/viewer/PdfViewAnimator.h"
#include "skia/SkiaBitmap.h"
#include "skia/SkiaMatrix.h"
#include "skia/SkiaRect.h"

namespace krskia {
class SkiaCanvas;
}

// Background work asks the listener whether to stop and reports to it.
class PdfViewListener {
 public:
  virtual ~PdfViewListener() = default;
  virtual bool isAborted() { return false; }
  virtual void notify(int32_t code, int32_t argument) { (void)code, (void)argument; }
};

// What the controller asks of the page view that hosts it.
class PdfDocHost : public PdfViewListener {
 public:
  virtual uint32_t backgroundColor() const { return 0xFFD0D0D0u; }
  // The smallest zoom the host allows (percent).
  virtual float minimumZoom() const { return 10.0f; }
  // Zoom rules: 1 fit page, 2 fit width, 3 fit height, 4 the fourth fit
  // rule, any other value a percentage.
  virtual int32_t portraitZoomRule() const { return 1; }
  virtual int32_t landscapeZoomRule() const { return 1; }
  virtual int32_t doubleTapZoomRule() const { return 2; }
  virtual bool isSpecialMode() const { return false; }
  // Whether the host shows the controller's view (its repaints are seen).
  virtual bool showsView() const { return true; }
  // The host's current edit tool (9 the pen; 0 none).
  virtual int32_t editTool() const { return 0; }
  // A web link the user followed: its address (UTF-8) and its rectangle in
  // view pixels (left, top, right, bottom).
  virtual void reportLink(const char* uri, const int32_t rect[4]) { (void)uri, (void)rect; }
  // The annotation the user reached and its neighbours (null when absent).
  virtual void reportAnnotations(const struct PdfAnnotInfo* current,
                                 const struct PdfAnnotInfo* previous,
                                 const struct PdfAnnotInfo* next) {
    (void)current, (void)previous, (void)next;
  }
  // A finished region selection: the page, the region's rectangle (left,
  // top, right, bottom in 1/7200 inch) and, for a picture, the number of
  // its image object (else 0).
  virtual void reportRegion(int32_t page, const int32_t rect[4], int32_t imageObject) {
    (void)page, (void)rect, (void)imageObject;
  }
  // Page-at-a-time navigation: swipes and flings go to whole pages.
  virtual bool isPaging() const { return false; }
  // A page change the controller reports (3 first page, 4 last page, 5
  // backward, 6 forward); not passed on by default.
  virtual void pageEvent(int32_t code) { (void)code; }
  // A finished text selection: its page, its line rectangles (left, top,
  // right, bottom in page units, four floats each) and its text (UTF-8,
  // `length` bytes, terminated); all lent for the call.
  virtual void reportTextSelection(int32_t page, const float* rects, int32_t count,
                                   const char* text, int32_t length) {
    (void)page, (void)rects, (void)count, (void)text, (void)length;
  }
  // Page `page` drawn for a screen of width x height with the host's render
  // flags (a new bitmap the caller owns), for page images the controller
  // hands out; null when it cannot be drawn.
  virtual class PdfBitmap* renderPageImage(int32_t page, int32_t width, int32_t height,
                                           int32_t flags) {
    (void)page, (void)width, (void)height, (void)flags;
    return nullptr;
  }
  // The host call the controller posts after each paint: a pending event
  // code (-1 none); taken and cleared by the controller.
  int32_t pendingEvent = -1;
  // A host answer held until the end of the next paint: the command whose
  // host hears it, its two words and the event code left pending after it
  // is posted (-1 none). Taken and cleared by the controller.
  struct PendingCall {
    const struct KrEngineCommand* command = nullptr;
    int32_t a = 0, b = 0;
    int32_t nextEvent = -1;
  } pendingCall;
};

// View-mode word: layout mode in the low bits, flow direction and special
// mode above.
enum : uint32_t {
  kPdfViewContinuous = 1,
  kPdfViewSinglePage = 2,
  kPdfViewFacing = 4,
  kPdfViewCover = 8,
  kPdfViewSingleDocument = 16,
  kPdfViewPageFlip = 34,
  kPdfViewHorizontal = 0x10000,
  kPdfViewVertical = 0x20000,
  kPdfViewSpecial = 0x40000,
};

// Fit codes among zoom values.
constexpr float kPdfZoomFitPage = 0.0f;
constexpr float kPdfZoomFitWidth = 1.0f;
constexpr float kPdfZoomFitHeight = 2.0f;
constexpr float kPdfZoomMax = 400.0f;
// Zoom limits of text-reflow mode, in percent.
constexpr int32_t kPdfReflowZoomMin = 75;
constexpr int32_t kPdfReflowZoomMax = 200;

// A destination applied after the next page change.
struct PdfPendingDest {
  // 0 none; 1, 4, 7 a rectangle whose corner (dx, dy, page units) is
  // shown; 2 the occurrence of `text` ("N:text", the N-th from 0) on the
  // page highlighted; 3 the text position dx shown; 5 end of page; 6
  // offset; 8 start of page; 9 a destination point
  int32_t kind = 0;
  int32_t dx = 0, dy = 0;
  std::string text;
};

struct PdfHistoryEntry {
  int32_t page, x, y;
  uint8_t reflow;
  float zoom;
  int32_t link;
};

// A link item of the index: its rectangle in page units and its kind.
// A link of a page: its rectangle (x, y, w, h in page units), kind 3 (a
// place in the document: the target page and, when the destination gives
// one, the top of the target in that page's units, else -1) or 4 (a web
// address, UTF-8, normalised; owned by the index once added).
struct PdfLinkItem {
  float rect[4];
  int32_t kind;
  int32_t destPage;
  float destTop;
  char* uri;
  // The destination's left in page units, -1 when it keeps the view's.
  float destLeft = -1;
};

// A link of a page as its text shows it: kind 4 a web address (`uri`,
// owned), kind 3 a place in the document (`value` its page), with the
// rectangles (x, y, w, h, page units) of the text the link covers.
struct PdfLinkResult : PdfHeapObject {
  int32_t kind = 0;
  int32_t value = 0;
  char* uri = nullptr;
  agg::pod_bvector<float> rects;
  ~PdfLinkResult() { PdfMem::free(uri); }
};
// Frees the results and empties the list.
void PdfFreeLinkResults(agg::pod_bvector<PdfLinkResult*>* results);

// The address an author typed as one a host can open: http, https, mailto
// and tel addresses stay as they are; without a scheme an address with '@'
// gets "mailto:", one of digits, spaces, dashes, dots and parentheses (or
// an empty one) "tel:", any other "http://"; another scheme gives "".
KrString PdfNormaliseUri(const KrString& s);

// Link items of the indexed pages, stored page by page.
class PdfLinkIndex : public PdfHeapObject {
 public:
  PdfLinkIndex() = default;
  ~PdfLinkIndex() { clear(); }
  PdfLinkIndex(const PdfLinkIndex&) = delete;
  PdfLinkIndex& operator=(const PdfLinkIndex&) = delete;

  void clear();
  bool isEmpty() const { return m_itemCount == 0 && m_pageCount == 0; }
  // Appends the items of `page` (copied; the index takes over their
  // addresses, also on failure); false without memory.
  bool addPage(int32_t page, const PdfLinkItem* items, int32_t count);
  // The item at min(i, count - 1); with no items an empty one kept by the index.
  const PdfLinkItem* getItem(int32_t i);
  bool findPage(int32_t page, int32_t* first, int32_t* end) const;
  int32_t itemCount() const { return m_itemCount; }

 private:
  PdfLinkItem* m_items = nullptr;
  int32_t m_itemCount = 0, m_itemCapacity = 0;
  int32_t* m_triples = nullptr;
  int32_t m_pageCount = 0, m_pageCapacity = 0;
  PdfLinkItem m_empty = {{0, 0, 0, 0}, 0, 0, -1, nullptr};
};

// Left <= x < right and top <= y < bottom; an empty rectangle holds nothing.
bool pdfRectContains(const float rect[4], float x, float y);

class PdfDocView;
class PdfViewDocument;

// The document's event sink: stop requests from the record's abort byte,
// notifications to the controller.
class PdfDocEventSink : public PdfBackendSink, public PdfHeapObject {
 public:
  PdfDocEventSink(PdfDocView* view, PdfViewDocument* doc) : m_view(view), m_doc(doc) {}
  int32_t query(int32_t kind) override;
  void notify(int32_t code, int32_t argument) override;
  void detach() { m_view = nullptr, m_doc = nullptr; }

 private:
  PdfDocView* m_view;
  PdfViewDocument* m_doc;
};

// The record of one open document.
class PdfViewDocument : public PdfHeapObject {
 public:
  PdfViewDocument(uint32_t viewMode, const uint8_t options[4]);
  ~PdfViewDocument();
  PdfViewDocument(const PdfViewDocument&) = delete;
  PdfViewDocument& operator=(const PdfViewDocument&) = delete;

  int32_t getPageCount() const { return backend != nullptr ? backend->getPageCount() : 0; }
  bool isPageTextReady(int32_t page) const;
  uint32_t getReflowMode() const { return reflowMode; }
  uint32_t setReflowMode(uint32_t mode) { return reflowMode = mode; }
  bool isReflowActive() const { return reflowMode != 0; }
  // A flow direction replaces the direction bits; a layout mode replaces
  // the low part and keeps the direction (special flag: bit 0x40000).
  void setViewMode(uint32_t mode, bool special);
  uint32_t layoutMode() const { return viewMode & 0xFFFFu; }

  PdfDocBackend* backend = nullptr;  // owned
  PdfPageLayout* layout = nullptr;   // owned
  char* path = nullptr;              // owned
  int32_t currentPage = 1;
  int32_t highlightPage = -1, hoverPage = -1;
  float reflowZoom = 10000;
  float zoom = 0;
  int32_t scrollX = 0, scrollY = 0;
  int32_t rotation = 0;
  uint8_t abort = 0;
  uint8_t openPending = 1;
  uint8_t opened = 0;
  uint8_t pageFlags[4] = {0, 0, 0, 0};
  PdfDocEventSink* sink = nullptr;  // owned
  PdfPendingDest pending;
  uint32_t viewMode;
  uint8_t options[4];
  uint8_t textRequested = 0;
  uint8_t openReported = 0;
  uint8_t restoreZoom = 0;
  float initialZoom = 0;
  uint32_t reflowMode = 0;
  // The rotation the layout was made for: a paint after a turn lays the
  // pages out again.
  int32_t layoutRotation = 0;
  // What the document's events have told: closed (1), the view is ready
  // (3), a page bitmap finished (9), a page's text shown (10), a page
  // recorded (15), links loaded (17), the page changed and the view
  // changed since; the page to come back to when `restorePage` is set, and
  // the time of the last refresh while loading.
  uint8_t closed = 0, ready = 0, finished = 0, shown = 0, rendered = 0, loaded = 0;
  uint8_t pageChanged = 0, dirty = 0, restorePage = 0;
  int32_t savedPage = 1;
  uint32_t notedTime = 0;
};

class PdfDocView : public PdfHeapObject, public PdfPageSizeSource, public PdfAnimatorTarget {
 public:
  PdfDocView(int32_t viewWidth, int32_t viewHeight);
  ~PdfDocView() override;
  PdfDocView(const PdfDocView&) = delete;
  PdfDocView& operator=(const PdfDocView&) = delete;

  // Opens `path` (or, when it is empty, `length` bytes at `buffer`) with
  // `password`; answers the backend, or null when nothing could be made
  // (an empty path without a buffer makes nothing). A failed open answers
  // the backend with its error byte set and no layout.
  PdfDocBackend* open(PdfDocHost* host, PdfBackendSink* listener, const char* path,
                      const void* buffer, int64_t length, const char* password,
                      int32_t initialPage, int32_t cacheSize, const int32_t* options,
                      uint32_t background);
  void newDocument(const char* path, int32_t cacheSize, uint32_t viewMode, const uint8_t options[4]);
  void closeDocument();
  PdfViewDocument* getDocument() const { return m_doc; }
  PdfDocBackend* backend() const { return m_doc != nullptr ? m_doc->backend : nullptr; }
  PdfPageLayout* layout() const { return m_doc != nullptr ? m_doc->layout : nullptr; }
  PdfLinkIndex* linkIndex() const { return m_links; }
  int32_t getPageCount() const { return m_doc != nullptr ? m_doc->getPageCount() : 0; }
  int32_t getCurrentPage() const { return m_doc != nullptr ? m_doc->currentPage : 1; }
  // The display resolution: the engine's resolution x 72 (7200, 100 dots per
  // inch, before the engine has one).
  int32_t getDisplayDpi() const;
  // The display resolution in steps of 768.
  int32_t getDisplayScale() const { return getDisplayDpi() / 768; }
  // Whether the listener keeps items of its own for `page`.
  bool hasHostItems(int32_t page) const;
  // A page image for thumbnails: with `flags` 0 the page's cached bitmap
  // when it has one, else the page drawn by the host for the view's size
  // with the flags and kept by the controller until the next image. The
  // pixels (RGB 5-6-5) and their size; null when there is no image.
  void* getPageImage(int32_t* width, int32_t* height, int32_t page, int32_t flags);

  // Painting.
  void setViewSize(int32_t width, int32_t height);
  void fillBackground(uint32_t rgb);
  void redraw();
  // Draws every visible page again, keeping no pixel of the last paint.
  void invalidateAndRedraw() {
    m_painted.valid = 0;
    redraw();
  }
  // Whether the last paint kept pixels of the one before.
  bool lastPaintWasPartial() const { return m_lastPaintPartial != 0; }
  void drawPages(krskia::SkiaCanvas* canvas);
  // Only the highlights changed: the pages as the last paint drew them are
  // put back and the search hit and the selection drawn over them again,
  // no page drawn anew (a full repaint when nothing was painted yet).
  void composeView();
  void resize(int32_t width, int32_t height);
  // Opens the stored document again on the same backend (with its event
  // sink), unless its last open failed.
  void retryOpen(const char* path, const char* password);
  void flushHostNotification();
  void* getViewBitmap(int32_t* width, int32_t* height);
  krskia::SkiaBitmap* viewBitmap() { return &m_bitmap; }
  int32_t firstVisiblePage() const { return m_firstVisible; }
  int32_t lastVisiblePage() const { return m_lastVisible; }
  int32_t viewWidth() const { return m_viewWidth; }
  int32_t viewHeight() const { return m_viewHeight; }
  // Set by every repaint, cleared by the host's background step.
  uint8_t paintedOnce = 0;
  // The host lets annotations be dragged (its annotation option).
  uint8_t annotsMovable = 1;
  // The host's current edit tool (0 without a host).
  int32_t hostEditTool() const { return m_host != nullptr ? m_host->editTool() : 0; }
  // The pointer event offered to the annotation editor first (outside
  // reflow): true when it took it.
  bool offerToEditor(int32_t action, float x, float y);
  // The page and page-unit point under view point (x, y).
  bool pointOnPage(float x, float y, int32_t* page, float* px, float* py) {
    return pagePoint(x, y, page, px, py);
  }
  // Text selection mode: 0 none, 3 by words, 4 by characters.
  int32_t selectionMode = 0;
  // Called by the event sink: the document's event is handled, then told
  // to the listener.
  void onEvent(int32_t code, int32_t argument);
  // The controller's part of a document event (the loader's and the page
  // work's codes); 0, or the answer of an ignored event.
  int32_t onDocumentEvent(int32_t event, int32_t argument);
  // Whether `page` is the current page or lies in the view along the flow.
  bool isPageVisible(int32_t page);
  // Asks the drawing under way to stop before its next page.
  void cancelRendering();

  // Links: the index of the visible pages' links, the link under a view
  // point (an index into the link index, -1 none), a press and a release on
  // it (a release on the pressed link follows it), following a link (a
  // place in the document: go there; a web address: tell the host), and a
  // single tap (true when it followed a link).
  void buildLinkIndex();
  int32_t linkAtPoint(float x, float y);
  // The press kind of a long press.
  static constexpr int32_t kLongPressKind = 4097;
  bool pressOnLink(float x, float y, int32_t kind = 0);
  bool releaseOnLink(float x, float y);
  void activateLink(int32_t item, int32_t page);
  // The links of `page` that cover text: web addresses first, then places
  // in the document; a "tel" address whose text does not read as a
  // telephone number is left out. False (nothing appended) when the page
  // has no text or no such link.
  bool getLinkResults(int32_t page, agg::pod_bvector<PdfLinkResult*>* out);
  // The text the host reads aloud or copies for the screen: the current
  // page's text (empty when it has none).
  KrString getVisibleText(bool nextScreen);
  // A refresh asked for (state 3) extracts the visible text once (state 2).
  void refreshVisibleText();
  int32_t visibleTextState = 0;
  KrString visibleText;
  // A tap follows the link under it, else reports the annotation under it
  // (selecting notes and text markups); false when neither is there.
  bool tap(float x, float y);
  // The web link the selection (else the search hit in view) touches: its
  // address copied into both buffers of kLinkBufferSize bytes (cut to one
  // byte less and zero-filled), `word` cleared; false (buffers untouched)
  // when the selection touches none.
  static constexpr int32_t kLinkBufferSize = 2083;
  bool findLinkInSelection(char* first, char* second, int32_t* word);

  // Text selection (selectionMode: 0 none, 1 a region selected, 2 text
  // selected, 3 a region being picked, 4 being extended, 5 a word picked
  // by a long press). Points are view pixels.
  // A long press picks the word under the point.
  bool longPress(float x, float y);
  // One pointer event: 0 down, 1 up, 2 move, 3 cancel. A press near a
  // handle of the selection drags that end; a drag after a long press picks
  // the word under the pointer; up finishes the selection.
  bool handlePointer(int32_t action, float x, float y);
  // Starts a selection being extended from the next press (mode 4), or
  // ends any (0).
  void setSelectionMode(int32_t mode);
  void endSelection(bool repaint);
  // A finished text selection is kept with its handles (mode 2) and told
  // to the host (its page, line rectangles and text); a finished region
  // goes to the host as a region.
  void finishSelection();
  // The selection keeps its handles once finished (else it ends after
  // being told); on after opening.
  uint8_t handlesEnabled = 1;
  // The whole current page.
  void selectAll();
  // The selected text, else the text of the search hit in view; empty
  // without either.
  KrString getSelectedText();
  // The selection's line rectangles in view pixels (left, top, right,
  // bottom as 16-bit values), at most capacity / 4; their number.
  int32_t getSelectionRects(int16_t* out, int32_t capacity);
  // A move key (276 up, 277 down, 278 left, 279 right) moves the end of the
  // selection away from where it began; false when nothing moved.
  bool moveSelection(int32_t key);
  int32_t selectionPage() const { return m_selPage; }
  // The region picked in region selection (kind 0 when none) and its page.
  const PdfTextRegion& region() const { return m_region; }
  int32_t regionPage() const { return m_regionPage; }
  int32_t selectionStart() const { return m_selFirst; }
  int32_t selectionEnd() const { return m_selEnd; }

  // Text search. `text` is UTF-8 (at most 128 bytes kept); direction 0
  // forward, 1 backward. A request equal to the stored one steps to the
  // next hit (a changed direction turns round); another text or option
  // starts afresh from the page in view, going on page after page and
  // round past the end. True when a hit is shown (its page brought into
  // view); false when nothing is found or the search came full circle (it
  // then ends and returns to the page it started on).
  bool findText(const char* text, int32_t direction, bool wholeWord, bool matchCase);
  // Ends the search and forgets its hits.
  void clearSearch();
  // No hit is shown any more; a search under way is reset (its text
  // forgotten, the next findText starts afresh). The hits of the page stay.
  void clearSearchHighlight();
  // Makes occurrence `index` (from 0) of `units` on page `page` the hit in
  // view (its page brought up, the hit glided to the middle); false when
  // the page has no such occurrence.
  bool showOccurrence(int32_t page, int32_t index, const KrChar* units, int32_t length,
                      bool matchCase);
  // Search states: 1 a hit shown, 2 nothing found (or ended before any hit),
  // 16 ended after hits were shown; 0 before any search.
  int32_t searchStatus() const { return m_searchStatus; }
  const PdfTextHit* currentHit() const {
    return m_currentHit >= 0 && unsigned(m_currentHit) < m_hits.size() ? m_hits[unsigned(m_currentHit)]
                                                                        : nullptr;
  }
  int32_t hitCount() const { return int32_t(m_hits.size()); }
  // The page of the first hit of the list, 0 when none.
  int32_t getFirstHitPage() const { return m_hits.size() > 0 ? m_hits[0]->page : 0; }
  // The current hit's line rectangles as view rectangles (left, top, right,
  // bottom), neighbours on one line merged; at most `capacity`; the count.
  int32_t currentHitViewRects(int32_t* out, int32_t capacity);

  // Navigation and zoom.
  float applyHostZoomRule();
  void gotoPage(int32_t page, const int32_t* offset = nullptr, bool defaultOffset = false,
                bool keepState = false, bool skipSecondZoom = false);
  // The page count when `page` lies beyond it (nothing done), else 0.
  int32_t gotoDestination(int32_t page, int32_t kind, int32_t dx, int32_t dy, bool recordHistory,
                          const char* text = nullptr);
  // Anchor kinds: 1 centre on a view point, 2 offset inside the current page,
  // 3 keep a view point fixed.
  void setZoom(uint32_t viewMode, float zoom, const int32_t* anchor, int32_t anchorKind);
  void applyPendingDestination();
  void pushHistory();
  int32_t historyCount() const { return m_historyCount; }
  const PdfHistoryEntry* historyEntry(int32_t i) const {
    return i >= 0 && i < m_historyCount ? &m_history[i] : nullptr;
  }
  bool doubleTapZoom(int32_t x, int32_t y);
  // Pinch: begin at a view point, scale by `factor` of the starting zoom (or
  // go to `absolute` when above 0), end. A pinch that ends past the
  // fit-page zoom of facing pages shows single pages; one that ends at the
  // smallest zoom brings the spread back.
  void beginPinch(int32_t x, int32_t y);
  void pinchZoom(float factor, float absolute);
  void endPinch();
  // The page under view point (x, y), along the flow.
  int32_t pageUnderPoint(int32_t x, int32_t y);
  void zoomToRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void startZoomAnimation(float zoom, int32_t cx, int32_t cy);
  // The zoom in whole percent with the anchor point (view pixels, or none)
  // brought to the middle of the view, then the view drawn again (in text
  // reflow from fresh reflowed pages).
  void setZoomAndRefresh(int32_t zoom, const int32_t* anchor);
  float getZoom();
  int32_t getVisiblePage();
  bool isFitPage() const { return m_doc != nullptr && m_doc->zoom == kPdfZoomFitPage; }
  bool isFitWidth() const { return m_doc != nullptr && m_doc->zoom == kPdfZoomFitWidth; }
  bool isFitHeight() const { return m_doc != nullptr && m_doc->zoom == kPdfZoomFitHeight; }
  bool isReflowMode() const { return m_doc != nullptr && m_doc->isReflowActive(); }
  // Text-reflow mode: the reflow of page `page` at the current reflow zoom
  // and view width (made, and handed to the layout, when `build` is set and
  // it is not kept); null without the page's text or memory.
  const class PdfTextReflow* reflowOf(int32_t page, bool build);
  // Text reflow: the reflowed line of the text nearest page point (px, py)
  // of `page` comes to the view's edge along the flow; false when the page
  // has no reflowed text.
  bool scrollToReflowedPoint(int32_t page, double px, double py);
  // Pending destinations of text: the N-th occurrence ("N:text") of the
  // text on `page` becomes the search's highlighted hit; false when the
  // page has fewer.
  bool highlightOccurrence(int32_t page, const std::string& payload);
  // Reflows the pages in view that are not yet.
  void reflowVisiblePages();
  // Back from text-reflow mode to the pages at the page zoom.
  void leaveReflow();

  // The annotation editor: reset asks it to let go of its annotation and,
  // when it will not, replaces it with a fresh one (null when memory ran
  // out); the editor in use.
  class PdfAnnotEditor* resetAnnotEditor(bool flag);
  class PdfAnnotEditor* annotEditor() const { return m_editor; }
  // The annotations selected on the current page (emptied on a page
  // change); null when memory ran out.
  class PdfPageObj* pageObjects() const { return m_pageObj; }
  // The handle of the annotation being edited, for the host to read after
  // a paint: kind 9 for a Line, 19 for the other kinds, 0 when none; its
  // rectangle twice (view pixels, left, top, right, bottom) and the
  // selected handle (index + 1). Written whenever the annotation is drawn;
  // cleared by a new selection and when the editor is reset.
  struct PdfAnnotHandleRecord {
    int32_t kind = 0;
    int32_t rect[4] = {0, 0, 0, 0};
    int32_t outer[4] = {0, 0, 0, 0};
    int32_t selected = 0;
  } annotHandle;
  // The selection's handles, for the host to read during a paint's notice:
  // words 0-3 the enclosing rectangle, 7 the kind (3 a selection or search
  // hit with handles, kept across paints), 31 the number of line
  // rectangles, 37-40 the start handle, 42-44 the end handle (view
  // pixels). Every paint ends by clearing it unless its kind is 3, and by
  // clearing the annotation's handle record.
  struct PdfSelectionHandleRecord {
    int32_t words[45] = {};
    int32_t kind() const { return words[7]; }
  } selectionHandle;
  // The state of an annotation edit for the host: none is kept (0).
  int32_t queryAnnotState(int32_t a, int32_t b, int32_t c, int32_t d) const;
  // In page-flip mode the strokes drawn (the backend's page-flip ink) become
  // Ink annotations of their pages; the number made.
  int32_t commitPendingInk();
  bool isSinglePageMode() const;
  bool isFacingMode() const;
  bool followScrollPage();
  bool followPages = true;

  // Coordinates: page units (300 dpi, page's own top-left corner) to view
  // pixels and back.
  krskia::SkiaMatrix getPageToViewMatrix(int32_t page);
  void pageToView(int32_t page, double x, double y, double* vx, double* vy);
  void viewToPage(int32_t page, double vx, double vy, int32_t* x, int32_t* y);
  void pageRectToView(int32_t page, int32_t x, int32_t y, int32_t w, int32_t h, int32_t out[4]);
  // Scroll origin within the laid-out document, clamped as a drag is.
  void scrollTo(int32_t x, int32_t y);
  // The origin kept within the document. In single-page mode a drag
  // (`exact`) may move along the whole document with the page under the
  // origin held across it, anything else stays within that page (centred
  // where the page is smaller than the view); a reflowed single page
  // stays between its scroll stops (between the first and the last with
  // `exact`); continuous pages keep the page in view across the flow.
  void clampScroll(bool exact = false);
  // Moves the origin by (dx, dy) (to it when `absolute`) for a gesture of
  // `kind`: 0 a move of the program, 1 to 3 drags (3 never repaints), 4
  // and 6 swipes (6 debounced for 500 ms after a page change and counted),
  // 5 a pan, 7 a place given by the host. A swipe that cannot move the
  // page in view further in single-page mode goes to the neighbouring page,
  // on its third time in a row for kind 6. True when the view moved or a
  // page change started.
  bool scrollBy(int32_t dx, int32_t dy, int32_t kind, bool absolute);
  bool pan(int32_t dx, int32_t dy);
  // Brings `page` (the pair from an odd page in facing modes) into view as
  // a page change does, gliding over 500 ms with `animate`; false when
  // nothing had to move (an even page in facing modes).
  bool snapToPage(int32_t page, bool animate);
  // To the next scroll stop (reflowed page) or page: forward shows the
  // start of the next page, backward the end of the previous one. With
  // `dryRun` only whether it can; `force` skips the stops. False at the
  // document's ends.
  bool flipPage(bool forward, bool dryRun, bool force);
  // A fling of the finger at (vx, vy) pixels a second: unbounded in
  // continuous layouts; in single-page and facing modes it stays within
  // the page in view or, fast enough (500) with the page's edge in view,
  // changes page.
  bool fling(int32_t vx, int32_t vy);
  // Whether a swipe of `kind` at a page's end is swallowed: kind 6 counts
  // the swipes in a row per direction and lets the third pass.
  bool countFling(int32_t kind, int32_t dx, int32_t dy);
  // Tells the host the page events of a change from `old` to `page`: 3
  // the first page, 4 the last, then 6 forward or 5 backward.
  void reportPageChange(int32_t page, int32_t old);
  bool stopAnimationOnTouch(int32_t x, int32_t y);
  // A pointer went down at view point (x, y): its time and the scroll
  // origin are kept for the fling that may follow.
  void notePress(float x, float y);
  bool isReflowSinglePage() const;
  bool isPageFlipMode() const;
  bool isVerticalFlow() const;
  void setRotation(int32_t degrees);

  // Scroll, fling and zoom animations over the timer ticks.
  PdfViewAnimator& animator() { return m_animator; }
  // PdfAnimatorTarget: a drag of (dx, dy) moves the scroll origin back by it.
  bool animatorScrollBy(int32_t dx, int32_t dy, int32_t kind) override;
  float animatorZoom() override;
  void animatorSetZoom(float zoom, int32_t x, int32_t y, bool last) override;
  bool animatorEasesZoom() override;
  // Facing pages give way to single pages when a zoom goes beyond fitting
  // the page, and come back when it falls to the smallest zoom.
  bool animatorSwitchLayout(float zoom) override;

  // Annotations: walking them page by page (true when `out` was filled),
  // their rectangles and what lies under a view point.
  void fillAnnotInfo(struct PdfAnnotInfo* out, const class PdfAnnotEntry* entry, int32_t index);
  bool firstAnnotFrom(int32_t page, int32_t index, struct PdfAnnotInfo* out);
  bool lastAnnotBefore(int32_t page, int32_t index, struct PdfAnnotInfo* out);
  bool nextAnnot(int32_t page, int32_t index, struct PdfAnnotInfo* out);
  bool previousAnnot(int32_t page, int32_t index, struct PdfAnnotInfo* out);
  bool annotAt(int32_t page, int32_t index, struct PdfAnnotInfo* out);
  bool annotRect(int32_t page, int32_t index, float out[4]);
  void reportAnnotNeighbours(int32_t page, int32_t index);
  bool hitTestAnnotations(float x, float y, struct PdfAnnotInfo* hit,
                          struct PdfAnnotInfo* previous, struct PdfAnnotInfo* next);
  // The Link annotation under a view point, of those drawn in a colour (a
  // transparent one, below 0x1000000, is not hit); the entry stays the
  // store's.
  bool linkAnnotAtPoint(float x, float y, const class PdfAnnotEntry** out);
  void selectAnnotation(int32_t page, int32_t index);
  // Draws the entries of `page` that bring no appearance of their own
  // (markups, shapes, ink, notes) and the frame of the selected markup,
  // inside `region` of the view.
  void drawAnnotations(krskia::SkiaCanvas* canvas, int32_t page, const krskia::SkiaIRect& region);
  // The same over any target: `toTarget` maps page units to its pixels,
  // `resolution` its dots per inch.
  void drawPageAnnotations(krskia::SkiaCanvas* canvas, krskia::SkiaBitmap* target, int32_t page,
                           const krskia::SkiaMatrix& toTarget, const krskia::SkiaIRect& region,
                           double resolution);
  // Half the side of the square around a tap that touches a stroke.
  static constexpr float kStrokeHitRadius = 50.0f;

  // PdfPageSizeSource.
  int32_t layoutPageCount() const override { return getPageCount(); }
  void layoutPageSize(int32_t page, int32_t dpiX, int32_t dpiY, int32_t* width,
                      int32_t* height) const override;

 private:
  void makeLayout(uint32_t background);
  // Text-reflow mode: the reflows kept (most recent first) and what they
  // are made with.
  static constexpr int32_t kReflowsKept = 4;
  class PdfTextReflow* m_reflows[kReflowsKept] = {};  // owned
  void freeReflows();
  int32_t reflowMargin() const;
  double reflowPercent() const;
  void drawReflowPage(krskia::SkiaCanvas* canvas, const PdfDisplayList* list,
                      const class PdfTextReflow& reflow, const krskia::SkiaIRect& region,
                      double left, double top);
  bool reflowPagePoint(float x, float y, int32_t* page, float* px, float* py);
  // The reflowed page under view point (x, y): its number, the point in
  // reflow pixels, its reflow and text page. False off the pages.
  bool reflowPointAt(float x, float y, int32_t* page, float* rx, float* ry,
                     const class PdfTextReflow** reflow, const PdfTextPage** text);
  // Whether view point (x, y) lies on a reflowed character.
  bool reflowHitsText(float x, float y);
  bool reflowLineRects(int32_t page, const PdfTextPage& text, int32_t first, int32_t end,
                       agg::pod_bvector<float>* out);
  // A search hit's rectangles in reflow mode (x, y, w, h in the reflowed
  // page); false outside reflow mode or when the page has no reflow.
  bool reflowHitRects(const PdfTextHit& hit, agg::pod_bvector<float>* out);
  // The scroll stops of the current reflowed page (layout coordinates
  // along the flow): the first, the last reachable origin, the next after
  // the origin and the previous before it (INT32_MIN when none).
  bool reflowStops(int32_t* first, int32_t* last, int32_t* next, int32_t* previous);
  int32_t pageUnderOrigin();
  // A page's rectangle, in facing modes that of its pair.
  PdfLayoutRect pairRect(int32_t page);
  bool hostPaging() const;
  // The last pointer-down: its time, the scroll origin then and the point.
  struct Press {
    uint32_t time = 0;
    int32_t scrollX = 0, scrollY = 0;
    float x = 0, y = 0;
  } m_press;
  int32_t m_flingCount[2] = {0, 0};
  uint32_t m_flipDeadline = 0;
  uint8_t m_flipDeadlineSet = 0;
  // Moves the view's pixels by (sx, sy).
  void shiftPixels(int32_t sx, int32_t sy);
  // Draws the background and the visible pages inside `region`; false when
  // a page there has no recording yet.
  bool drawRegion(krskia::SkiaCanvas* canvas, const krskia::SkiaIRect& region, uint32_t background);
  void requestVisiblePages();
  void drawTurnedPage(krskia::SkiaCanvas* canvas, const PdfDisplayList* list,
                      const krskia::SkiaIRect& region, double left, double top, double right,
                      double bottom, double s);
  double resolvedZoom(float zoom);
  // Search helpers.
  bool searchPages(int32_t direction, int32_t from, int32_t unused);
  bool searchPage(int32_t page);
  bool showHit(int32_t index);
  void endSearch();
  void freeHits() { PdfFreeTextHits(&m_hits); }

  char m_searchText[129] = {};
  KrChar m_searchUnits[129];
  int32_t m_searchLength = 0;
  uint8_t m_wholeWord = 0, m_matchCase = 0, m_searchActive = 0, m_reversed = 0;
  int32_t m_direction = 0, m_startPage = 1;
  int32_t m_currentHit = -1, m_searchStatus = 0;
  // One flag per page, set when the search leaves the page without a
  // further hit; the search ends once every page has one (counted afresh
  // when it turns round).
  uint8_t* m_visited = nullptr;  // owned
  int32_t m_visitedSize = 0, m_visitedCount = 0;
  void resetVisited();
  // Sets the page's flag; true once every page has one.
  bool markVisited(int32_t page);
  agg::pod_bvector<PdfTextHit*> m_hits;
  PdfViewAnimator m_animator{this};
  // Search hit and selection highlights over the drawn pages; true when
  // something was drawn.
  bool hasOverlay() const;
  // Fetches the boxes of the pages around the one at the scroll origin and
  // moves the origin by that page's change of place.
  void keepPageInPlace(class PdfPageLayout* layout);
  bool drawOverlays(krskia::SkiaCanvas* canvas);
  uint8_t m_overlayDrawn = 0;
  // The page (and its page-unit point) under view point (x, y); false
  // when no page is there.
  bool pagePoint(float x, float y, int32_t* page, float* px, float* py);
  const PdfTextPage* selectionText();
  bool selectRange(bool words);
  void reportSelection();
  int32_t m_selPage = 0, m_selFirst = 0, m_selEnd = 0;
  int32_t m_selAnchor = 0;  // the end where the selection began
  // The right edge up and down moves keep to, and the range it was kept for.
  float m_selRight = -1;
  int32_t m_selRightFor[2] = {0, 0};
  float m_fixed[2] = {0, 0}, m_moving[2] = {0, 0};  // anchors in page units
  // Region selection: the picture or text block under the pointer.
  bool pickRegion(int32_t page, float px, float py);
  PdfTextRegion m_region;
  int32_t m_regionPage = 0;
  uint8_t m_longPressPending = 0;
  uint8_t m_linkPressed = 0;
  int32_t m_linkPage = 0;  // the page of the hovered link

  PdfDocHost* m_host = nullptr;          // borrowed
  PdfBackendSink* m_listener = nullptr;  // borrowed
  PdfViewDocument* m_doc = nullptr;      // owned
  PdfLinkIndex* m_links = nullptr;       // owned
  class PdfAnnotEditor* m_editor = nullptr;  // owned
  class PdfPageObj* m_pageObj = nullptr;     // owned
  PdfHistoryEntry* m_history = nullptr;  // owned
  int32_t m_historyCount = 0;
  uint8_t m_historyRecording = 0;
  uint8_t m_layoutFresh = 0;
  int32_t m_firstVisible = 1, m_lastVisible = 1;
  int32_t m_viewWidth, m_viewHeight;
  int32_t m_hoveredLink = -1;
  uint32_t m_highlightColor = 0x4D008FE1u;
  int32_t m_selectedAnnot[2] = {-1, -1};
  uint8_t m_facingRequested = 0, m_coverRequested = 0;
  uint8_t m_pinching = 0;
  float m_pinchBase = 100, m_pinchMin = 10, m_pinchMax = kPdfZoomMax;
  int32_t m_pinchX = 0, m_pinchY = 0;
  // What the view's pixels show.
  struct Painted {
    uint8_t valid = 0;
    const PdfPageLayout* layout = nullptr;
    double resolution = 0;
    uint32_t mode = 0, background = 0;
    int32_t width = 0, height = 0, x = 0, y = 0, docW = 0, docH = 0;
  } m_painted;
  uint8_t m_lastPaintPartial = 0;
  void* m_pixels = nullptr;  // owned, wrapped by m_bitmap
  krskia::SkiaBitmap m_bitmap;
  // The view's pixels as the pages left them before the highlights, for
  // composeView (valid while m_painted is).
  void* m_pagePixels = nullptr;  // owned
  int64_t m_pagePixelBytes = 0;
  uint8_t m_pagePixelsValid = 0;
  class PdfBitmap* m_pageImage = nullptr;  // owned, the last getPageImage
  // The end of every paint: the handle records the host read are cleared.
  void clearHandleRecords();
  // The selection-handle record of a text selection's line rectangles, or
  // of a search hit's (x, y, w, h, page units of `page`).
  void recordHandles(int32_t page, const agg::pod_bvector<float>& rects, bool hit);
  // A document record made but not opened yet is opened on the next paint.
  void openPendingDocument();

 public:
  int32_t hoveredLink() const { return m_hoveredLink; }
  uint32_t highlightColor() const { return m_highlightColor; }
  const int32_t* selectedAnnot() const { return m_selectedAnnot; }
};
