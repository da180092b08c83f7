// KrDocView: the viewer's document-view record, one per open document. The
// engine context keeps its address (KrGetDocument answers it); the event
// core, the painters, the pointer handlers and the queries all start from it.
//
// The record is copied byte for byte (off-screen views render through a
// scratch copy), so it stays trivially copyable: it owns its members through
// plain pointers and image handles whose borrowed flag says whether
// destroying this copy may free the image. A scratch copy marks every handle
// borrowed before it is used, so tearing it down frees nothing it shares.
//
// Groups of fields that belong to one area of the viewer live in plain base
// records (KrDocView*Fields), each declared beside the code that uses them;
// the names stay members of the record itself.
#pragma once

#include <cstdint>
#include <type_traits>

#include "common/records/KrDocumentHead.h"
#include "common/geometry/KrRect.h"
#include "viewer/state/KrDocViewFields.h"

class KrDib;
class KrPainter;
class FontEngine;
class TileGrid;
class ContinuousLayout;
struct KrArray;
class KrString;
struct ViewerFrameName;
struct ViewerHitRegionList;

// A screen or page image held by the view. `bBorrowed` set: the image
// belongs to someone else (or to the record this one was copied from) and is
// never freed through this handle.
struct KrDibRef {
  KrDib* pDib;
  uint8_t bBorrowed;
};

// The event core's part of the record: document class, load state, the
// per-document bytes the dispatcher tests.
// It begins with the head the foundation reads (common/records/KrDocumentHead.h).
struct KrDocViewDocumentPart : KrDocumentHead {
  uint8_t m_bLoaded = 0;        // the open job finished loading the content
  uint8_t m_bRefuseScreen = 0;  // 1 refuses types 33, 44 and 50 (set by the document code)
  uint16_t m_nPending = 0;      // a pending operation; non-zero keeps the timer off the pages
  uint8_t m_bLoading = 0;       // progressive loading still runs
  uint8_t m_bLoadFinished = 0;
  uint8_t m_bWantsNotify = 0;  // the document wants periodic position notices
  uint8_t m_nValue107 = 0;     // the value that event 107 sets
  // The document's transient hint: raised, shown, and the tick it was raised
  // at (BGetTickCount); the timer clears it 3,000 ms after.
  uint8_t m_bHint = 0;
  uint8_t m_bHintShown = 0;
  uint32_t m_nHintTick = 0;
  int32_t m_nCurPage = 0;      // current page, 1-based; 0 before the first page is bound
  uint16_t m_nDirection = 0;   // bits 0 and 1: direction of the last page move
  int32_t m_nFocusX = -1;      // zoom focus in page coordinates
  int32_t m_nFocusY = -1;
  int32_t m_nFocusAux = 0;    // the word kept beside the two focus words
  int32_t m_nLayoutMode = 0;  // the view's layout-mode word
  int32_t m_nViewType = 0;    // the view-type word (16: no sub-view steps)
  int32_t m_nScrollBits = 0;  // the view's scroll capability: bits 0-3 left, up, right, down;
                              // bit 4 a previous page, bit 5 a next page (page coordinates)
  // Page layout boxes: nine 32-bit words a page; a first word other than 0
  // and -1 means the page has a layout box, whose rectangle follows. Borrowed.
  const int32_t* m_pPageBoxTable = nullptr;
  int32_t m_nPageBoxCount = 0;

  // Set by the load commands.
  int32_t m_nDocumentKind = 0;    // the kind the path was classified as
  char m_szPassword[107] = {};    // up to 106 characters and the terminator
  uint8_t m_bOpenFlag5 = 0;       // bit 5 of the open flags at load time
  uint8_t m_bPagePrepResult = 0;  // the last page preparation's 8-bit answer
  uint8_t m_bScrollFlag = 0;
  void* m_pLoaded = nullptr;  // the loaded content (the loading session for word documents)
  int32_t m_nPageCount = 0;
  // The document's touch (preview) text: a buffer on the engine heap and its
  // length in characters; both are cleared when the text is freed.
  char16_t* m_pTouchText = nullptr;
  int32_t m_nTouchTextLength = 0;
  // Made on the engine heap by the load commands (the close frees it);
  // documents lent by others are only forgotten.
  uint8_t m_bEngineOwned = 0;
};

struct KrDocView : KrDocViewDocumentPart,
                   KrDocViewExtentFields,
                   KrDocViewLifecycleFields,
                   KrDocViewTileFields,
                   KrDocViewKwpFields,
                   KrDocViewTextObjectFields,
                   KrDocViewContinuousFields,
                   KrDocViewPaintFields,
                   KrDocViewEntryFields,
                   KrDocViewPreviewFields,
                   KrDocViewGridFields {
  int16_t m_nResX = 0;  // pixels per inch, for every twips/pixel conversion
  int16_t m_nResY = 0;
  int32_t m_nZoom = 0;      // 1/100 percent
  int32_t m_nZoomStep = 0;  // step between zoom levels
  int32_t m_nPrevZoom = 0;  // zoom at the end of the last open or zoom change
  KrRect m_rcMark;          // the part of the target a render pass draws; (-1,-1,-1,-1) none
  void* m_pDocModel = nullptr;    // the open document model
  void* m_pPageRecord = nullptr;  // object list of the current page (record documents)
  // The text search of record documents: the last search's rules, the text
  // of its last hit (cleared when a pass ends without one), the page its
  // pass started on (0 none) and the pass's state (0 nothing found yet, 1 a
  // hit in this pass, 2 the pass came round after hits).
  uint8_t m_bMatchCase = 0;
  uint8_t m_bWholeWord = 0;
  uint8_t m_bBackward = 0;
  char m_szLastFind[256] = {};
  int32_t m_nFindStartPage = 0;
  uint8_t m_bFindState = 0;
  // The hit target and the hit counter of a search for all occurrences
  // (the host's search request): the pass ends when the counter reaches a
  // target other than 0; 65535 counts no hit yet.
  int32_t m_nFindTarget = 0;
  int32_t m_nFindCount = 65535;
  // The last hit of the search: its box on its page (twips), the item and
  // the character it starts at (a workbook page: its grid row and cell),
  // and the page.
  KrRect m_rcFound;
  int32_t m_nFoundItem = -1;
  int32_t m_nFoundStart = -1;
  int32_t m_nFoundPage = 0;
  void* m_pObjList = nullptr;     // object list of the page, at most 256 entries
  int32_t m_nObjCount = 0;
  int32_t m_nPageState = 0;
  int32_t m_nSheetPageW = 0;
  int32_t m_nSheetPageH = 0;
  int32_t m_nPageW100 = 0;  // current page size in pixels at zoom 10000 (even numbers)
  int32_t m_nPageH100 = 0;
  void* m_pPageTable = nullptr;  // page cache, one entry per page, 1-based
  int32_t m_nPageTableCount = 0;
  int32_t m_nViewKind = 0;  // 0 none, 1 word pages, 2 sheet, 3 slide, 4 page kind, 5 tiled page
  KrDibRef m_dibRender = {};  // a further image of the painters
  // The screen image and the second (page or slide) image, the normal paint
  // target. Both live in the render buffer (m_pRenderBuffer) when
  // ViewerAllocRenderBuffer attached them; the objects are owned.
  KrDibRef m_dibScreen = {};
  KrDibRef m_dibScreen2 = {};
  void* m_pPrintImage = nullptr;
  TileGrid* m_pPageGrid = nullptr;  // owned
  KrRect m_rcView;
  int32_t m_nScrollX = 0;  // scroll origin in device pixels
  int32_t m_nScrollY = 0;
  int32_t m_nRotation = 0;  // 0, 90, 180 or 270
  uint8_t m_bShowPage = 0;
  int32_t m_nSavedScrollX = 0;
  int32_t m_nSavedScrollY = 0;
  int32_t nSheetOriginY = 0;
  int32_t nSheetOriginX = 0;
  int32_t m_nSheetFirstRow = 0;  // sheet window: first visible row and column
  int32_t m_nSheetFirstCol = 0;
  int32_t m_nSheetOriginPxY = 0;  // the sheet origin in pixels
  int32_t m_nSheetOriginPxX = 0;
  int32_t m_nPageW = 0;  // current page size in twips
  int32_t m_nPageH = 0;
  KrDibRef m_dibZoomBack = {};
  int32_t m_bZoomBack = 0;
  uint16_t m_wFlags = 0;  // view flags
  uint16_t m_wSavedFlags = 0;
  uint16_t m_wDocKind = 0;  // document kind of the open file
  uint8_t m_bDocKindByte = 0;
  KrPainter* m_pPainter = nullptr;  // owned
  int16_t m_nPersistent[3] = {};    // persistent view settings, written back at teardown
  void* m_pFontEngine = nullptr;    // FontEngine, not owned
  uint8_t nBookmarkCount = 0;
  uint8_t nBookmarkIndex = 0;
  uint8_t m_bAltView = 0;
  uint8_t m_bPageImageMode = 0;
  int32_t m_nModeWord = 0;  // -1 after init
  uint8_t m_bModeByte = 0;  // 1 after init
  KrRect m_rcInvalid;       // the rectangle the host must redraw
  uint8_t m_bInvalidFlag = 0;
  uint8_t m_bRefreshPending = 0;
  uint8_t m_bSheetBitmap = 0;  // the last state the host's sheet bitmap events stored
  int32_t m_nOldScreenW = 0;
  int32_t m_nOldScreenH = 0;
  int32_t m_nDefaultZoom = 0;
  int32_t m_nDefaultZoomAux[2] = {};
  int32_t m_nScaleWord = 0;  // -1 after init
  float m_fScale = 0.0f;     // -1.0 when unset
  int32_t m_nScaleAux = 0;
  int32_t m_nViewRectWord = 0;
  ContinuousLayout* m_pLayout = nullptr;  // owned
  int32_t* m_pCounter = nullptr;          // owned
  void* m_pMarks = nullptr;               // mark list, created on first use
  int32_t m_nNextMarkId = 0;
  int32_t m_nTouchX = 0;
  int32_t m_nTouchY = 0;
  int32_t m_nTouchAux = 0;
  void* m_pFontList = nullptr;    // the system's font names, owned
  void* m_pTypedArray = nullptr;  // owned
  // Frame names (an id and an engine-heap UTF-8 name each), the view's title
  // and its hit regions; all owned, freed when the view is torn down.
  ViewerFrameName* m_pFrameNames = nullptr;
  int32_t m_nFrameNameCount = 0;
  KrString* m_pTitle = nullptr;
  ViewerHitRegionList* m_pHitRegions = nullptr;
  // Slide-show members.
  uint8_t m_bFitRequest = 0;
  uint8_t m_bPlay = 0;
  int32_t m_nRequestW = 0;
  int32_t m_nRequestH = 0;
  int32_t m_nSlideWords[3] = {};
  struct SlideShowObject {
    virtual ~SlideShowObject() = default;
  };
  SlideShowObject* m_pSlideShow[5] = {};  // owned
};

static_assert(std::is_trivially_copyable<KrDocView>::value,
              "the view record is copied byte for byte");

// View flags (m_wFlags).
constexpr uint16_t kDocViewAltMode = 0x0002;     // the alternate display mode
constexpr uint16_t kDocViewToggle = 0x0004;      // the display-mode toggle is active
constexpr uint16_t kDocViewKeepBit = 0x0010;     // kept across the toggle
constexpr uint16_t kDocViewRestricted = 0x0020;  // focus reading mode: only view events
constexpr uint16_t kViewerDocRestricted = kDocViewRestricted;

inline bool ViewerDocIsRestricted(const KrDocView* document) {
  return document && (document->m_wFlags & kViewerDocRestricted) != 0;
}

// The document's class (0 without a document) and its alternate-mode flag.
inline int32_t KrGetDocumentClass(const KrDocView* document) {
  return document ? document->m_nDocumentClass : 0;
}
inline int KrIsDocumentFlag1(const KrDocView* document) {
  return document && (document->m_wFlags & 0x0002) ? 1 : 0;
}
