// The viewer's services as the event core names them. The set-up, the view
// record's set-up and release forward to the viewer's own operations; each
// kind of document loads through its own reader (the word-processor road
// through the document model's loading session); the page counts, the
// arrow keys' options and the zoom focus are the view's. The sub-view of a
// restricted document is none: the engine shows no such view.
#include "viewer/screen/services/ViewerServices.h"

#include <cstring>

#include "common/context/KrEngineContext.h"
#include "common/services/KrUnits.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/layout/KwpRelayout.h"
#include "pdf/PdfViewer.h"
#include "sheet/frame/xlsFrame.h"
#include "viewer/screen/session/DocLoadSession.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrDocumentType.h"
#include "viewer/state/KrDocumentViewState.h"
#include "viewer/screen/session/KwpSession.h"
#include "viewer/screen/records/RecordDocument.h"
#include "viewer/screen/records/RecordText.h"
#include "viewer/screen/extent/RecordNeeds.h"
#include "viewer/screen/sheetpages/SheetPage.h"
#include "viewer/screen/extent/ViewerDocView.h"
#include "viewer/screen/extent/TextObjectsNeeds.h"
#include "viewer/screen/zoom/ContinuousLayout.h"
#include "viewer/screen/extent/ViewerExtent.h"

// Start-up of the viewer: the host thread record and the viewer defaults.
int32_t ViewerSetUp() { return ViewerInitContextDefaults(); }

void ViewerReleaseDocument(KrDocView* document) {
  if (document == nullptr) return;
  if (ViewerHasSheetDocument(document)) ViewerReleaseSheetDocument(document);
  if (document->m_pLoaded != nullptr && document->m_pLoaded == KwpSession::current()) {
    KwpSession::release();
    // The sheet frame made for the document's charts goes with them.
    CloseSheetFrame();
  }
  if (document->m_pLoaded != nullptr && document->m_pLoaded == PdfViewerCurrent()) {
    PdfViewerClose();
  }
  document->m_pLoaded = nullptr;
  ViewerTeardownView(document);
  KrForgetViewState(document);
}

int32_t ViewerGetCurrentPage(KrDocView* document) {
  return document ? document->m_nCurPage : 0;
}

// The view shows its pages one column wide.
int32_t ViewerGetColumnCount(KrDocView*, int8_t) { return 1; }

// Bit 1 wraps a sideways scroll onto the lines above or below: a picture
// never does, a workbook always may, and other views only where the screen
// cannot scroll along the axis the page's width lies on.
int32_t ViewerFilterNavOptions(KrDocView* document, int32_t scrollBits, int32_t options) {
  if (document == nullptr) return options;
  if (document->m_wDocKind == 16) return options & ~2;
  if ((document->m_wDocKind & 0x0FFF) == 2) return options;
  switch (document->m_nRotation) {
    case 0:
    case 180:
      return (scrollBits & (1 | 4)) != 0 ? options : (options & ~2);
    case 90:
    case 270:
      return (scrollBits & (2 | 8)) != 0 ? options : (options & ~2);
    default:
      return options;
  }
}

int32_t ViewerGetScrollCaps(KrDocView* document) {
  if (document == nullptr) return 0;
  int32_t bits = 0;
  if (document->m_pLayout != nullptr && document->m_pLayout->mode == 1) {
    // The strip of pages: where a move of one pixel each way is allowed.
    const ContinuousLayout* layout = document->m_pLayout;
    if (layout->clampScroll(KrPoint(-1, 0)).x < 0) bits |= 1;
    if (layout->clampScroll(KrPoint(0, -1)).y < 0) bits |= 2;
    if (layout->clampScroll(KrPoint(1, 0)).x > 0) bits |= 4;
    if (layout->clampScroll(KrPoint(0, 1)).y > 0) bits |= 8;
  } else if (KrGetFileFormat() == 12 || KrGetHostFormatCode() == 6) {
    // The PDF view's scroll position and content size.
    int32_t scroll[4] = {0, 0, 0, 0};
    PdfViewerQuery(17, 0, 0, -1, scroll);
    const int32_t w = KrGetRotatedScreenWidth(document->m_nRotation);
    const int32_t h = KrGetRotatedScreenHeight(document->m_nRotation);
    if (scroll[0] > 0) bits |= 1;
    if (scroll[1] > 0) bits |= 2;
    if (int64_t{scroll[0]} + w < scroll[2]) bits |= 4;
    if (int64_t{scroll[1]} + h < scroll[3]) bits |= 8;
  } else {
    bits = ViewerGetOriginScrollCaps(document);
  }
  const int32_t page = document->m_nCurPage, pages = KrGetPageCount();
  if (page > 1) bits |= 16;
  if (page >= 1 && page < pages) bits |= 32;
  return bits;
}

// The host's screen is the view's turned by the rotation (the view's left
// edge at the top at 90 degrees): the point is turned back.
bool ViewerViewToPage(KrDocView* document, int32_t x, int32_t y, int32_t* pageX, int32_t* pageY) {
  if (document == nullptr || pageX == nullptr || pageY == nullptr) return false;
  const int32_t width = KrGetScreenWidthPx();
  const int32_t height = KrGetScreenHeightPx();
  if (x < 0 || y < 0 || x >= width || y >= height) return false;
  switch (document->m_nRotation) {
    case 0:
      *pageX = x;
      *pageY = y;
      return true;
    case 90:
      *pageX = y;
      *pageY = width - 1 - x;
      return true;
    case 180:
      *pageX = width - 1 - x;
      *pageY = height - 1 - y;
      return true;
    case 270:
      *pageX = height - 1 - y;
      *pageY = x;
      return true;
    default:
      return false;
  }
}

int32_t ViewerGetLaidOutPages(KrDocView* document, int32_t) {
  // A workbook's pages are its visible sheets, all known at once.
  if (ViewerHasSheetDocument(document)) return document->m_nPageCount;
  // So are the pages of a viewer file.
  if (ViewerIsViewerDocument(document)) return document->m_nPageCount;
  DocLoadSession* session = DocLoadSession::current();
  if (document == nullptr || session == nullptr || document->m_pLoaded != session)
    return 0x7FFFFFFF;
  return session->isLoadComplete() ? session->getPageCount() : 0x7FFFFFFF;
}

// The pages an edit of a word-processor document left pending: the idle
// tick then queues the layout job.
bool ViewerHasMoreLayout(KrDocView* document) {
  DocLoadSession* session = DocLoadSession::current();
  if (document == nullptr || session == nullptr || document->m_pLoaded != session ||
      session->document() == nullptr) {
    return false;
  }
  return KwpLayout::pendingPage(session->document()) != 0;
}

// A session whose load is already complete has nothing to resume: the open
// job then reports the load done at once instead of starting the timer's
// load steps. The answer is the page on view.
int32_t ViewerGetResumePage(KrDocView* document) {
  if (ViewerHasSheetDocument(document) || ViewerIsViewerDocument(document)) {
    return document->m_nCurPage > 0 ? document->m_nCurPage : 1;
  }
  DocLoadSession* session = DocLoadSession::current();
  if (document == nullptr || session == nullptr || document->m_pLoaded != session ||
      !session->isLoadComplete()) {
    return 0x7FFFFFFF;
  }
  return document->m_nCurPage > 0 ? document->m_nCurPage : 1;
}

// A restricted document has no sub-view here (see the file's comment): no
// step runs, there is none to stop.
int32_t ViewerRunSubViewStep(KrDocView*) { return 0; }

bool ViewerHasSubView(KrDocView*) { return false; }

int32_t ViewerSubViewKind(KrDocView*) { return 0; }

void ViewerStopSubView(KrDocView*) {}

bool ViewerHasSearchSelection(KrDocView* document) { return ViewerRecordHasSelection(document); }

// The slide on view (the show's slide while a show runs), 1-based; 0 when
// the document shows no presentation.
int32_t ViewerGetSlideNumber(KrDocView* document) {
  if (ViewerSlideCount(document) < 1) return 0;
  return ViewerCurrentSlide(document) + 1;
}

// The sheet page on view; 0 when the document is no workbook.
int32_t ViewerGetSheetPage(KrDocView* document) {
  return ViewerHasSheetDocument(document) ? document->m_nCurPage : 0;
}

// The job processor sets the layout state to 2 when a job has laid the
// document out; a new document starts at 0.
int32_t ViewerGetLayoutState(KrDocView* document) {
  return document != nullptr ? document->m_nLayoutState : 0;
}

namespace {

// The kwp importer type of a word document, as the engine's file-format code.
int32_t FileFormatOfKwpType(int32_t type) {
  switch (type) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
    case 14:
    case 15:
    case 17:
    case 11:
    case 20:
      return type;
    default:
      return 4;  // read as plain text
  }
}

bool EndsWith(const char* ext, const char* const* list) {
  for (; *list; ++list) {
    if (std::strcmp(ext, *list) == 0) return true;
  }
  return false;
}

}  // namespace

int32_t ViewerGetDocumentKind(const char* path) {
  if (path == nullptr || *path == 0) return 0;
  char ext[8] = {};
  if (!KrGetFileExtensionLower(path, ext)) return 0;
  static const char* const kOoxmlWord[] = {".docx", ".dotx", nullptr};
  static const char* const kRecords[] = {".vcf", ".vcd", ".vcs", ".vmg", ".vnt", nullptr};
  if (EndsWith(ext, kOoxmlWord)) return 4097;
  if (EndsWith(ext, kRecords)) return 32;
  return KrGetDocumentType(path);
}

void ViewerInitDocument(KrDocView* document) { ViewerInitDocView(document); }

int32_t ViewerLoadDocument(KrDocView* document, int32_t, const char* path, int32_t length,
                           void*) {
  if (document == nullptr || path == nullptr || length <= 0) return 0;
  const int32_t kind = document->m_nDocumentKind;
  if (kind == 0) return ViewerIsViewerFile(path) ? ViewerLoadViewerFile(document, path) : 0;
  if (ViewerIsSheetKind(kind)) return ViewerLoadSheetDocument(document, path);
  if (kind == kKrDocTypePdf) {
    // The PDF viewer owns the opened file; the record only lends it.
    int32_t pages = 0;
    const char* password = document->m_szPassword[0] != '\0' ? document->m_szPassword : nullptr;
    void* viewer = PdfViewerLoad(path, password, nullptr, &pages);
    if (viewer == nullptr) return 0;
    document->m_nDocumentClass = 5;
    document->m_pLoaded = viewer;
    document->m_nPageCount = pages;
    document->m_nCurPage = 1;
    KrSetFileFormat(12);
    return 1;
  }
  // Word-processor road: word files, plain text, markup and the record family.
  // Presentations (4 PPT, 4100 PPTX) load into the same document model.
  if (kind != 1 && kind != 4097 && kind != 32 && kind != 4 && kind != 4100) return 0;
  KwpSession::release();
  const int32_t opened = KwpSession::open(nullptr, path, 1, nullptr);
  DocLoadSession* session = KwpSession::current();
  if (opened != 1 || session == nullptr || session->document() == nullptr ||
      session->status() != 1) {
    KwpSession::release();
    return 0;
  }
  // A presentation keeps the word processor's document model but is a slide
  // document to the host: its slide queries, timer page and show entries.
  document->m_nDocumentClass = (kind == 4 || kind == 4100) ? 3 : 1;
  document->m_pLoaded = session;
  document->m_nPageCount = session->getPageCount();
  KrSetFileFormat(FileFormatOfKwpType(session->document()->m_nDocType));
  return 1;
}

// The viewer's steps after a load are named and never described: the view
// is ready as the load left it.
void ViewerPostLoadReset(KrDocView*, int32_t) {}

void ViewerPostOpen() {}

int32_t ViewerLoadTargetPage(KrDocView* document, int32_t page, int32_t, int32_t) {
  if (ViewerHasSheetDocument(document)) return ViewerRenderSheetPage(document, &page) != nullptr ? 1 : 0;
  if (ViewerIsViewerDocument(document)) return ViewerRenderRecordPage(document, &page) != nullptr ? 1 : 0;
  DocLoadSession* session = DocLoadSession::current();
  if (document == nullptr || session == nullptr || document->m_pLoaded != session) return 0;
  if (KwpSessionLoadPages(session, page) == 0) return 0;
  document->m_nPageCount = session->getPageCount();
  return 1;
}
