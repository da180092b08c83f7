// The object that owns one opened PDF file for the viewer: the engine
// document, its page count, the page table, the output device that records
// pages, and the request queue that the background page work takes up one
// step at a time. Progress goes to the event sink as numbered codes.
#pragma once

#include <atomic>
#include <cstdint>

#include "common/text/KrString.h"
#include "pdf/base/PdfMem.h"

class PdfDocument;
class PdfPage;
class PdfPageTable;
class PdfSkiaOutputDevice;
class PdfBitmap;
class PdfDisplayList;
class PdfRenderPage;
struct PdfBox;

// What the backend needs of the document's event sink.
class PdfBackendSink {
 public:
  virtual ~PdfBackendSink() = default;
  // Non-zero asks the running step to stop (kind 0).
  virtual int32_t query(int32_t kind) { return 0; }
  virtual void notify(int32_t code, int32_t argument) = 0;
  // The page in view changed (or was shown again) to `page`.
  virtual void pageChanged(int32_t page) { (void)page; }
  // The number of items the listener keeps of its own for page `page`.
  virtual int32_t hostItemCount(int32_t page) {
    (void)page;
    return 0;
  }
};

// Codes told to the sink.
enum : int32_t {
  kPdfNotifyOpened = 3,
  kPdfNotifyRenderStarted = 6,
  kPdfNotifyRenderFinished = 7,
  kPdfNotifyScaledReady = 9,
  kPdfNotifyTextReady = 10,
  kPdfNotifyNotRendered = 13,
  kPdfNotifyCacheTrimmed = 14,
  kPdfNotifyRenderedCached = 15,
  kPdfNotifyLinksReady = 17,
};

struct PdfMainRequest {
  uint8_t pending = 0;
  int32_t kind = 0, page = 0;
  int32_t sizeX = 300, sizeY = 300;
  int32_t resX = 96, resY = 96;
  uint8_t b0 = 0, b1 = 0, b2 = 0;
};

struct PdfTextRequest {
  uint8_t pending = 0;
  int32_t kind = 0, page = 0;
  uint8_t b0 = 0, b1 = 1;
};

struct PdfScaledRequest {
  uint8_t pending = 0;
  int32_t kind = 0, page = 0, width = 0, height = 0;
  float scaleX = 96, scaleY = 96;
  uint8_t b0 = 0, b1 = 1;
};

// A cached image of the backend: three keys and an owned ARGB bitmap.
struct PdfImageEntry {
  int32_t page, key1, key2;
  PdfBitmap* image;
};

// A queued step: kind 1 main render, 2 text, 3 scaled render.
struct PdfQueuedRequest {
  uint16_t kind, page, mode;
  uint8_t b0, b1, b2;
};

class PdfDocBackend : public PdfHeapObject {
 public:
  PdfDocBackend(int32_t parameters, int32_t cacheBudget, int32_t cacheWindow, int32_t limitA,
                int32_t limitB, uint8_t optionFlag);
  virtual ~PdfDocBackend();
  PdfDocBackend(const PdfDocBackend&) = delete;
  PdfDocBackend& operator=(const PdfDocBackend&) = delete;

  // Opens `path` with `password` (owner and user, may be null). False with
  // openFailed set; the engine error word is -5 for an encrypted file
  // without the right password, -22 for a wrong password, -1 without memory.
  bool openFile(const char* path, const char* password, PdfBackendSink* sink);
  // The same over a copy of `length` bytes at `buffer` (a document held in
  // memory).
  bool openBuffer(const void* buffer, int64_t length, const char* password, PdfBackendSink* sink);
  void setEventSink(PdfBackendSink* sink) { m_sink = sink; }
  // Closes the document; the object stays usable for another open.
  void close();

  virtual int32_t queryState(int32_t kind);
  virtual void notify(int32_t code, int32_t argument);

  bool isOpen() const { return m_document != nullptr; }
  // 1 when the document holds changes not saved yet (annotation entries
  // added or removed, an object of its table set or added in memory), else 0.
  int32_t isModified() const;
  // 1 when the document may be saved with changes: opened with its owner
  // password, or its permissions allow changes; 0 without a document and
  // for an encrypted one (the writer never writes those).
  int32_t canSaveChanges() const;
  // Saves the document over `target` (null: its own file) through two
  // files beside it: the new copy at target + ".qbk" replaces the target
  // only when it was written whole, the old file waiting as target +
  // ".tmp" until then. 1 saved; 0 not (the old file as it was, neither
  // file left behind). The document stays as it is.
  int32_t saveDocument(const char* target);
  // Saves the listed pages (from 1, in list order) as a new document:
  // `name` with a folder is the path, a bare name goes beside the
  // document, ".pdf" is added when the name lacks it; no name gives the
  // document's path cut at ".pdf" + "_copy.pdf". 1 saved, 0 not.
  int32_t saveAsPages(const char* name, int32_t count, const int32_t* pages);
  bool openFailed() const { return m_openFailed != 0; }
  int32_t getPageCount() const { return m_pageCount; }
  PdfPage* getPage(int32_t n) const;
  // Crop-box sizes in points; a page outside 1..count is page 1; 0 without document.
  int32_t getPageWidth(int32_t n) const;
  int32_t getPageHeight(int32_t n) const;
  int32_t getPageRotation(int32_t n) const;
  // "media", "crop", "bleed", "trim" or "art"; null for other names.
  const PdfBox* getPageBox(int32_t n, const char* name) const;
  // dpi x crop size / 72, swapped for rotations of 90 and 270.
  void getPageSizeAt(int32_t n, int32_t dpiX, int32_t dpiY, int32_t* width, int32_t* height) const;
  // The information dictionary's entry `key` (UTF-16BE with its mark, else
  // one unit per byte); empty when absent.
  KrString getDocInfo(const char* key) const;

  void requestMainRender(int32_t kind, int32_t page, int32_t sizeX, int32_t sizeY, float resX,
                         float resY, int32_t offsetX, int32_t offsetY, uint8_t b0, uint8_t b1,
                         uint8_t b2);
  void requestText(int32_t kind, int32_t page, uint8_t b0, uint8_t b1);
  // A bitmap of a recorded page at width x height pixels (kind 3 queues it).
  void requestScaledRender(int32_t kind, int32_t page, int32_t width, int32_t height, float scaleX,
                           float scaleY, uint8_t b0, uint8_t b1);
  // The pages first..last are the ones in view: bitmaps of other pages
  // are dropped, and the recorded pages of the range are drawn afresh
  // (their bitmaps cleared, a scaled render queued at the layout's size).
  // Nothing happens for a value of 0 while the kept value is 0; otherwise
  // the value is kept first.
  void prepareReflowPages(int32_t value, int32_t first, int32_t last,
                          class PdfPageLayout* layout, uint8_t reflow);
  int32_t reflowWord() const { return m_reflowWord; }
  void resetRequests(int32_t page, int32_t sizeX, int32_t sizeY, float resX, float resY,
                     int32_t offsetX, int32_t offsetY, uint8_t b0, uint8_t b1, uint8_t b2);
  // Renders for another receiver (exports, page images for the host): the
  // request records, the sink and the offsets are kept and, at the end,
  // restored and the kept requests issued again. Must be paired.
  void beginPrivateRender(PdfBackendSink* sink);
  void endPrivateRender();
  PdfBackendSink* eventSink() const { return m_sink; }
  int32_t queuedRequests() const { return m_queueCount; }
  const PdfQueuedRequest* queuedRequest(int32_t i) const;
  // Takes the first queued request and runs its step; false when the queue
  // was empty. Engine exceptions of the step pass on to the caller's frame
  // after the step's partial state is undone.
  bool runNextRequest();

  // Image cache: a copy of `source` at width x height under (page, key1,
  // key2); nothing is added when either image has no pixels.
  bool addImage(const PdfBitmap* source, int32_t width, int32_t height, int32_t page, int32_t key1,
                int32_t key2);
  // With `exact` both keys equal `key`; otherwise the second key does.
  const PdfBitmap* findImage(int32_t page, int32_t key, bool exact) const;
  bool findImageSize(int32_t page, int32_t* width, int32_t* height) const;
  bool hasImage(int32_t page, int32_t key1, int32_t key2) const;
  int32_t imageCount() const { return m_imageCount; }
  // Eighteen slots of display lists handed in by the device (borrowed).
  static constexpr int32_t kSlotCount = 18;
  PdfDisplayList* getSlotList(int32_t i) const;
  void setSlotList(int32_t i, PdfDisplayList* list);

  PdfPageTable* pageTable() const { return m_pageTable; }
  PdfSkiaOutputDevice* getDevice() const { return m_device; }
  PdfDocument* document() const { return m_document; }
  // The document's outline (read on first ask); null without a document or
  // an outline.
  class PdfOutline* getOutline() const;
  const PdfDisplayList* getDisplayList(int32_t page) const;

  bool isCurrentPage(int32_t n) const { return m_currentPage == n; }
  int32_t currentPage() const { return m_currentPage; }
  void setCurrentPage(int32_t page) { m_currentPage = page; }
  int32_t getWorkPage() const { return m_workPage; }
  uint8_t getOptionFlag() const { return m_optionFlag; }
  int32_t cacheWindow() const { return m_cacheWindow; }
  int32_t cacheBudget() const { return m_cacheBudget; }
  int32_t cachedPages() const { return m_cachedPages; }
  const PdfMainRequest& mainRequest() const { return m_mainRequest; }
  // Stops the background page work: the queued requests are dropped and a
  // page render under way ends at its next check (its page stays without
  // a display list). The flag holds until the next request is queued.
  void stopBackgroundWork();
  bool isStopRequested() const { return m_stopRequested.load(std::memory_order_relaxed) != 0; }
  // 1 while the main render step renders a page, 2 while it builds its
  // text, else 0.
  int32_t renderPhase() const { return m_renderPhase; }
  // Flags answered by queryState off the engine thread (kind 0..2).
  void setAbortFlag(int32_t kind, bool on) {
    if (kind >= 0 && kind < 3) m_abortFlags[kind] = on ? 1 : 0;
  }

  // The links of page `page` from its Link annotations (see PdfLinkItem),
  // as a new array (PdfMem) of *count items; the caller frees the array and
  // hands the addresses on or frees them. Null with 0 items when there are
  // none or no memory. At most 1,000 links a page.
  struct PdfLinkItem* getPageLinks(int32_t page, int32_t* count);
  // Page units (300 dpi, the page's top-left corner) of PDF user space on
  // page `page`: the six numbers of the matrix; false without the page.
  bool pageUnitsMatrix(int32_t page, float m[6]) const;

  // The text of page `page` (1..count), read once and kept for the last few
  // pages asked for; null without a document, for other pages or without
  // memory. The time budget raises through the engine's exception.
  const class PdfTextPage* textPage(int32_t page);
  // The text of page `page` when it is kept already (never read here).
  const class PdfTextPage* heldTextPage(int32_t page) const;
  // The annotation entries of the open document (made on first ask; null
  // without a document or memory). Closing the document drops them.
  class PdfAnnotStore* annotStore();
  // The ink drawn in page-flip mode, kept apart until it is committed or
  // dropped (made on first ask, never read from the file; null without a
  // document or memory). Closing the document drops it.
  class PdfAnnotStore* flipInkStore();
  // The icons of notes drawn by the viewer (made on first use); null when
  // memory ran out.
  class PdfNoteIcons* noteIcons();
  void releaseTextPages();

  // Whether the page's text is kept whole (built by the text step or by a
  // query).
  bool hasCompleteText(int32_t page) const { return heldTextPage(page) != nullptr; }
  // The links of the page's kept text, attached to it once (a page without
  // kept text, or whose text has its list, is left as it is).
  void buildLinkList(int32_t page);
  // Page classification: with it on, a page whose text holds a Hebrew or
  // Arabic character (U+0590..U+06FF) is not reflowable. isReflowable is 1
  // while it is off or the page has no recording or no kept text, else
  // whether the page's class says so (its text built first when it has no
  // class yet).
  int32_t setClassifyEnabled(bool on) {
    m_classifyEnabled = on ? 1 : 0;
    return 1;
  }
  int32_t isReflowable(int32_t page);
  // The page's class: 0 not classified yet, 1 right-to-left text, 2 other.
  uint8_t pageClass(int32_t page) const;
  // Once per document: every page that holds a markup, ink, note, link,
  // line or shape annotation is recorded, its text built and its
  // annotations loaded. Every 6th page (one less every 60 pages, at least
  // every page) the time budget is checked (it raises). 1 when a page was
  // prepared.
  int32_t prepareAnnotatedPages();
  // Set when a text step found the page's annotations loaded.
  bool annotChanged() const { return m_annotChanged != 0; }
  void clearAnnotChanged() { m_annotChanged = 0; }
  const PdfTextRequest& textRequest() const { return m_textRequest; }
  // The text step (request kind 2): a page recorded but without kept text
  // has it built now (kind 3).
  void textStep();

  // The main render step (request kind 1) and the page render under it.
  void mainRenderStep();
  void renderPage(int32_t page, int32_t resX, int32_t resY, uint8_t b0, bool forText);
  // The scaled render step (request kind 3).
  void scaledRenderStep();
  // (Spelt with `class`: the engine's page-render entry shares the name.)
  class PdfRenderPage* getRenderTarget() const {
    return m_renderTarget;
  }

 private:
  // The rest of an open once the engine document is made (or not).
  bool finishOpen(int32_t errCode);
  bool append(const PdfQueuedRequest& request);
  void removeFirst();

  PdfDocument* m_document = nullptr;  // owned
  PdfBackendSink* m_sink = nullptr;   // borrowed
  int32_t m_pageCount = 0;
  PdfPageTable* m_pageTable = nullptr;  // owned
  int32_t m_currentPage = 1;
  int32_t m_workPage = 1;
  int32_t m_renderPhase = 0;
  int32_t m_textRequestPage = 1;
  int32_t m_buildingText = 0;
  uint8_t m_annotChanged = 0;
  uint8_t m_classifyEnabled = 0;
  uint8_t m_annotsPrepared = 0;
  uint8_t* m_classes = nullptr;  // owned, one byte per page once made
  void classifyPage(int32_t page, const class PdfTextPage* text);
  int32_t m_cacheBudget;
  int32_t m_cacheWindow;
  int32_t m_cachedPages;
  int32_t m_requestOffsetX = 0, m_requestOffsetY = 0;
  int32_t m_limitA, m_limitB;
  int32_t m_parameters;
  uint8_t m_optionFlag;
  uint8_t m_abortFlags[3] = {0, 0, 0};
  std::atomic<uint8_t> m_stopRequested{0};
  int16_t m_reflowWord = 0;
  uint8_t m_openFailed = 0;
  uint8_t m_lastFreshFlag = 0;
  uint8_t m_forcedRender = 0;
  uint32_t m_paper[2] = {0xFFFFFFFFu, 0xFF000000u};
  PdfMainRequest m_mainRequest;
  PdfTextRequest m_textRequest;
  PdfScaledRequest m_scaledRequest;
  // Copies kept by beginPrivateRender (valid while m_saved).
  PdfMainRequest m_savedMain;
  PdfTextRequest m_savedText;
  PdfScaledRequest m_savedScaled;
  PdfBackendSink* m_savedSink = nullptr;
  int32_t m_savedOffsetX = 0, m_savedOffsetY = 0;
  uint8_t m_saved = 0;
  class PdfRenderPage* m_renderTarget = nullptr;  // owned
  int32_t m_scaledPage = 0;
  uint8_t m_scaledBusy = 0;
  PdfSkiaOutputDevice* m_device = nullptr;  // owned
  PdfQueuedRequest* m_queue = nullptr;      // owned
  PdfImageEntry* m_images = nullptr;        // owned, with their bitmaps
  int32_t m_imageCount = 0, m_imageCapacity = 0;
  PdfDisplayList* m_slotLists[kSlotCount] = {};
  int32_t m_queueCount = 0, m_queueCapacity = 0;
  // Text pages, the most recent first.
  static constexpr int32_t kTextPages = 4;
  class PdfTextPage* m_textPages[kTextPages] = {};
  class PdfAnnotStore* m_annotStore = nullptr;
  class PdfAnnotStore* m_flipInk = nullptr;
  class PdfNoteIcons* m_noteIcons = nullptr;  // owned
};
