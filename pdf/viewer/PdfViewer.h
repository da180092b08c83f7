// The engine API's PDF viewer object: it owns the page view of the open PDF
// document and translates the event core's GUI events, numbered commands
// and engine commands into page-view calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/context/KrEngineContext.h"
#include "pdf/PdfViewer.h"
#include "pdf/base/PdfMem.h"
#include "pdf/viewer/PdfHostRecords.h"
#include "pdf/viewer/PdfPageView.h"
#include "pdf/viewer/PdfViewBridge.h"

class KrDib;
struct KrEngineCommand;

// Payload word n (from 1) of an engine command record; 0 past its length.
int32_t PdfCommandWord(const KrEngineCommand* command, int n);

class PdfViewer : public PdfHeapObject {
 public:
  // A page view of the engine's screen size; `callback` is the host's
  // notification function of the load.
  explicit PdfViewer(KrEventProcessFn callback);
  virtual ~PdfViewer();
  PdfViewer(const PdfViewer&) = delete;
  PdfViewer& operator=(const PdfViewer&) = delete;

  bool isOk() const { return m_pageView != nullptr; }
  PdfPageView* pageView() const { return m_pageView; }
  // The host callback the page view keeps (the load's, or the one its
  // events brought), else the load's.
  KrEventProcessFn callback() const;

  bool open(const char* path, const char* password, int32_t initialPage);
  bool setBackground(uint32_t argb);
  // flag 1: the current page into the current document record.
  void updateSize(int32_t flags);

  // A GUI-event record (type in its first 16-bit field); 0 when not handled.
  // Pen and touch records (type 284) go through the bridge's gestures:
  // drags scroll, flings glide, a long press picks a word, a confirmed tap
  // follows a link; while a selection is being made they move its ends.
  int32_t handleEvent(const void* record, KrEventProcessFn callback);
  // One touch action of the bridge's codes (0 down, 1 up, 2 move, 3 cancel,
  // 7 long press, others reset) at view point (x, y), at `now` ms.
  int32_t touch(int32_t code, int32_t x, int32_t y, uint32_t now);
  // The timer's part in the gestures: a tap is confirmed 500 ms after it.
  void touchTimer(uint32_t now);
  PdfViewBridge* bridge() { return m_bridge; }
  // The numbered commands of the event core (a3 is -1 when unused).
  int32_t command(int32_t code, int32_t a1, int32_t a2, int32_t a3, void* record);
  // Query 27: page `page` at `dpi` as a new 16-bit image (the caller
  // deletes it); 0 and a null image when the page cannot be drawn.
  int32_t pageImage(int32_t page, int32_t dpi, KrDib** out);
  // Engine command records routed to the viewer (page moves, background
  // steps); answers 1 when it acted.
  int32_t runCommand(KrEngineCommand* command);

  // The pages on the screen (first and last), as the visible-page count
  // found them; its records then describe them.
  int32_t countVisiblePages();
  int32_t visiblePageRecords(int32_t* records, int32_t count) const;

  // The host's document queries.
  // True as soon as a page, from the first, has text.
  bool hasText() const;
  // True as soon as a page, from the first, has an annotation other than a
  // link; other engine work gets its turn every 20 pages.
  bool hasAnnots() const;
  // Builds the annotation list of every page once (again after
  // invalidateAnnots); false when memory ran out (the list is then empty).
  bool buildAnnotCache();
  void invalidateAnnots() { m_annotCacheValid = 0; }
  void markAnnotsValid() { m_annotCacheValid = 1; }
  const PdfViewAnnotList& annots() const { return m_annots; }
  bool annotCacheValid() const { return m_annotCacheValid != 0; }
  // The host record of annotation `index` (0 to count - 1); false (record
  // untouched) for other indices.
  bool annotRecord(int32_t index, KrPdfAnnotRecord* out);
  // The page and object of the annotation with host handle `handle` (1 up;
  // 0 the one the editor made or moved last); false when there is none.
  bool annotObject(int32_t handle, int32_t* page, int32_t* num, int32_t* gen);
  // The document information entry `key` as UTF-8, kept until the next
  // call or the viewer's end; "" when absent.
  const char* propString(const char* key);
  // Page `page`'s text as a new terminated 8-bit buffer on the engine heap
  // (one 0 byte for a page without text); null without memory.
  char* pageTextBuffer(int32_t page) const;

  // Writes the pictures of page `page` under `baseFolder` + the document's
  // name (its last four characters cut), one folder "<page>_page" in it:
  // mode 1 as "<i>P(<w>_<h>).jpg", else the raw rows as
  // "<i>P(<w>_<h>)_<bits>bit.raw" (i from 1). The pictures written, 0 for
  // a page past the end, a page without pictures or a folder not made.
  int32_t savePagePictures(int32_t mode, const char* baseFolder, int32_t page);

  // The outline for the host: the whole tree is read once into a flat
  // list, whose positions (from 1) are the entries' handles. The number of
  // children of handle `parent` (0 the top level), and their entries
  // written to `out` (room for that number); the entries written.
  int32_t tocCount(int32_t parent);
  int32_t tocList(int32_t parent, KrPdfTocEntry* out);
  // Follows the action of the entry with handle `handle`; false when there
  // is no such entry or it has no action.
  bool gotoTocEntry(int32_t handle);

 private:
  PdfPageView* m_pageView = nullptr;  // owned
  std::string m_path;                 // the open document's file
  PdfViewBridge* m_bridge = nullptr;   // owned
  // The bridge's events, run on the page view at once.
  static void BridgeEvent(void* self, uint16_t type, int32_t a, int32_t b, int32_t c);
  KrEventProcessFn m_callback;
  int32_t m_viewerMode = 0;
  int32_t m_selection[4] = {0, 0, 0, 0};
  uint8_t m_searchMode = 0;
  int32_t m_reflowPercent = 100;  // the zoom of text-reflow mode
  int32_t m_firstVisible = 0, m_lastVisible = 0;
  PdfViewAnnotList m_annots;
  uint8_t m_annotCacheValid = 0, m_annotCacheBuilt = 0;
  char* m_propString = nullptr;  // owned
  std::string m_annotText;       // the text of the last annotation record
  // Notices go to the callback of the events given when the load gave none.
  void adoptCallback(KrEventProcessFn callback);
  // Moves the view to the bookclip a bookclip command names.
  void applyBookclip(const KrEngineCommand* command);
  // The outline read for the host (built once).
  bool buildToc();
  bool tocChild(int32_t index, int32_t parent) const;
  class PdfOutlineList* m_toc = nullptr;  // owned
};
