// The engine API's PDF viewer object: it owns the page view of the open PDF
// document and translates the event core's GUI events, numbered commands
// and engine commands into page-view calls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/KrEngineContext.h"
#include "pdf/PdfViewer.h"
#include "pdf/base/PdfMem.h"
#include "pdf/viewer/PdfPageView.h"
#include "pdf/viewer/PdfViewBridge.h"

struct KrEngineCommand;

// The host's annotation record (88 bytes): page, index within its page,
// kind, rectangle, the annotation's handle (its position in the list, from
// 1) and the words of the viewer's annotation entry: border style, creation
// time, a note's icon code, line endings (the text word stays 0: a 32-bit
// field cannot hold an address).
struct KrPdfAnnotRecord {
  int32_t nPageNum;     // +0
  int32_t nIndex;       // +4
  int32_t nType;        // +8
  float rect[4];        // +12
  int32_t nReserved28;  // +28
  uint32_t nAnnotItem;  // +32
  int32_t nStyle;       // +36
  int32_t nWords40[3];  // +40
  uint32_t nText;       // +52
  int32_t nWords56[4];  // +56
  int32_t nTime;        // +72
  int32_t nWord76;      // +76
  int32_t nSubType;     // +80
  int32_t nLineStyle;   // +84
};
static_assert(sizeof(KrPdfAnnotRecord) == 88, "the host's annotation record");

// The host's outline entry, filled by KrGetPDFTOCList. Built for 32-bit
// targets as 32 bytes; the three addresses are pointer-sized here (the
// order of the fields is kept). The title and the address are new blocks
// on the engine heap that the host releases with KrReleaseData; the colour
// stays the document's (valid while it is open).
struct KrPdfTocEntry {
  int32_t item;            // +0 the entry's handle (1 up), the parent of its children
  int32_t nTitleLen;       // +4 bytes of the title
  char* szTitle;           // +8 UTF-8, terminated
  uint8_t bHasKids;        // +12
  uint8_t reserved;
  uint16_t nBookmarkType;  // +14 the action's kind (3 a web address), 9 without one
  int32_t nURLLen;         // +16
  char* szURL;             // +20 UTF-8, terminated, for type 3 (else null)
  const float* color;      // +24 red, green, blue
  int32_t font_style;      // +28 the style flags (1 italic, 2 bold)
};
static_assert(sizeof(void*) != 4 || sizeof(KrPdfTocEntry) == 32, "32 bytes on 32-bit targets");
static_assert(offsetof(KrPdfTocEntry, szTitle) == 8, "the title's address follows its length");
static_assert(offsetof(KrPdfTocEntry, nBookmarkType) == sizeof(void*) + 10, "+14 on 32-bit targets");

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
  KrEventProcessFn callback() const { return m_callback; }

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
  // The document information entry `key` as UTF-8, kept until the next
  // call or the viewer's end; "" when absent.
  const char* propString(const char* key);
  // Page `page`'s text as a new terminated 8-bit buffer on the engine heap
  // (one 0 byte for a page without text); null without memory.
  char* pageTextBuffer(int32_t page) const;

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
  // Notices go to the callback of the events given when the load gave none.
  void adoptCallback(KrEventProcessFn callback);
  // The outline read for the host (built once).
  bool buildToc();
  bool tocChild(int32_t index, int32_t parent) const;
  class PdfOutlineList* m_toc = nullptr;  // owned
};
