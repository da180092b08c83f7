// The viewer's current document object, as far as the engine foundation and
// the event core read it. The viewer lays out the rest of the object; the
// document loaders fill it.
#pragma once

#include <cstdint>

struct ViewerDocument {
  int32_t m_nDocumentClass = 0;  // 1 word processor, 2 sheet, 3 slide; 0 none
  // Bit 1: pages shown in the alternate layout mode. Bit 5: restricted (the
  // document is shown through its sub-view and takes only view events).
  uint16_t m_nFlags = 0;
  // While either is set an exhausted heap answers null instead of ending the
  // unit of work (the document handles the failure itself).
  uint8_t m_bNoTerminate = 0;
  uint8_t m_bNoTerminateLoad = 0;

  // Event-core state of the document.
  uint8_t m_bLoaded = 0;        // the open job finished loading the content
  uint8_t m_bRefuseScreen = 0;  // 1 refuses types 33, 44 and 50 (set by the document code)
  uint16_t m_nPending = 0;      // a pending operation; non-zero keeps the timer off the pages
  uint8_t m_bLoading = 0;       // progressive loading still runs
  uint8_t m_bLoadFinished = 0;
  uint8_t m_bWantsNotify = 0;  // the document wants periodic position notices
  uint8_t m_nValue107 = 0;     // the value that event 107 sets
  int32_t m_nCurrentPage = 0;
  int32_t m_nRotation = 0;    // degrees, 0, 90, 180 or 270
  uint16_t m_nDirection = 0;  // bits 0 and 1: direction of the last page move
  int32_t m_nFocusX = -1;     // zoom focus in page coordinates
  int32_t m_nFocusY = -1;
  int32_t m_nFocusAux = 0;    // the word kept beside the two focus words
  int32_t m_nLayoutMode = 0;  // the view's layout-mode word
  int32_t m_nViewType = 0;    // the view-type word (16: no sub-view steps)
  int32_t m_nScrollBits = 0;  // the view's scroll capability: bits 0-3 left, up, right, down;
                              // bit 4 a previous page, bit 5 a next page (page coordinates)
  // Page table: nine 32-bit words a page; a first word other than 0 and -1
  // means the page has a layout box, whose rectangle follows. Borrowed.
  const int32_t* m_pPageTable = nullptr;
  int32_t m_nPageTableEntries = 0;

  // Set by the load commands.
  int32_t m_nDocumentKind = 0;    // the kind the path was classified as
  char m_szPassword[107] = {};    // up to 106 characters and the terminator
  uint8_t m_bOpenFlag5 = 0;       // bit 5 of the open flags at load time
  uint8_t m_bPagePrepResult = 0;  // the last page preparation's 8-bit answer
  uint8_t m_bScrollFlag = 0;
  void* m_pLoaded = nullptr;  // the loaded content (the loading session for word documents)
  int32_t m_nPageCount = 0;
  // Made on the engine heap by the load commands (the close frees it);
  // documents lent by others are only forgotten.
  uint8_t m_bEngineOwned = 0;
};

constexpr uint16_t kViewerDocRestricted = 0x0020;

inline bool ViewerDocIsRestricted(const ViewerDocument* document) {
  return document && (document->m_nFlags & kViewerDocRestricted) != 0;
}
