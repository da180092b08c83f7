// The view kept in step with the document: render buffer, page table,
// display modes, page moves, find state and the state dropped at close.
#include "viewer/screen/extent/ViewerLifecycle.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/text/KrString.h"
#include "common/services/KrUnits.h"
#include "image/KrDib.h"
#include "kwp/records/KrDrawRecords.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/records/KrRecordView.h"
#include "kwp/records/KrShapeObject.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpPageArray.h"
#include "pdf/PdfViewer.h"
#include "sheet/seams/SheetPainterSeam.h"
#include "viewer/screen/session/DocLoadSession.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/session/KwpSession.h"
#include "viewer/screen/cache/PageCache.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/screen/extent/RecordNeeds.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/screen/extent/ViewerExtentMath.h"
#include "viewer/screen/extent/ViewerModeSwitch.h"
#include "viewer/screen/cache/ViewerPageFrame.h"
#include "viewer/screen/cache/ViewerProperties.h"
#include "viewer/screen/cache/ViewerShapePainter.h"

namespace {

// The size sums below write two bytes per pixel as a literal 2, and Blit16 accepts only 16-bit
// images, so this depth cannot change alone.
constexpr int32_t kBitCount = 16;

// Both sizes follow the view's rotation, so they are measured along the same axes as the page
// sizes and scroll origins they are compared with.
int32_t ScreenW(const KrDocView* view) { return KrGetRotatedScreenWidth(view->m_nRotation); }
int32_t ScreenH(const KrDocView* view) { return KrGetRotatedScreenHeight(view->m_nRotation); }

bool AltMode(const KrDocView* view) { return (view->m_wFlags & kDocViewAltMode) != 0; }

// Bytes of one image of w x h inside the render buffer: header, masks and
// rows, padded so that the next image starts 8-byte aligned.
int64_t ImageBytes(int32_t w, int32_t h) {
  int32_t header = 0;
  // A header size of 0 makes the whole image count as 0 bytes. The sum is otherwise rounded up to
  // a multiple of 8, so 1001 bytes become 1008 and a second image can start right there.
  if (KrDibSizeFor(&header, 1, 1, kBitCount) == 0) return 0;
  return ((int64_t{header} + int64_t{w} * h * 2) + 7) & ~int64_t{7};
}

// The image handle's object, made on first use (owned by the view).
KrDib* EnsureDib(KrDibRef* ref) {
  if (!ref->pDib) {
    try {
      ref->pDib = new KrDib();
    } catch (const std::bad_alloc&) {
      // Running out of memory becomes a null image here, which Attach turns into false and
      // ViewerAllocRenderBuffer into 0, so no exception leaves this path.
      return nullptr;
    }
    ref->bBorrowed = 0;
  }
  return ref->pDib;
}

// A borrowed image is only forgotten, because its owner deletes it. Clearing the borrowed mark as
// well lets EnsureDib later fill the handle with an image the view owns.
void DeleteDib(KrDibRef* ref) {
  if (ref->pDib && !ref->bBorrowed) delete ref->pDib;
  ref->pDib = nullptr;
  ref->bBorrowed = 0;
}

// Drops the pixels and zeroes the recorded size but keeps the image objects, so they can be
// attached to the next buffer. With the size at 0, the next request without recreate has to
// allocate.
void FreeBuffer(KrDocView* view) {
  // The images never keep pixels that are gone.
  if (view->m_dibScreen.pDib) view->m_dibScreen.pDib->clear();
  if (view->m_dibScreen2.pDib) view->m_dibScreen2.pDib->clear();
  if (view->m_pRenderBuffer) KrFree(view->m_pRenderBuffer);
  view->m_pRenderBuffer = nullptr;
  view->m_nRenderW = view->m_nRenderH = 0;
  view->m_nRenderBytes = 0;
}

// A buffer recorded as w x h pixels with room for two image headers, and at
// least `minBytes`: the images attached to it always fit, whatever sizes the
// request and the screen have.
bool AllocBuffer(KrDocView* view, int32_t w, int32_t h, int64_t minBytes) {
  // The old buffer goes before the new one is tried, which keeps the peak memory low. It also
  // means that a failure leaves the view with no buffer at all, not with the old one.
  FreeBuffer(view);
  if (w < 1 || h < 1) return false;
  int32_t header = 0;
  KrDibSizeFor(&header, 1, 1, kBitCount);
  // The larger of two needs wins. For 800 x 960 the first is 1536000 bytes of pixels plus two
  // headers of header + 8 bytes each; minBytes takes over when the images to be attached need more
  // than the recorded size gives.
  const int64_t bytes = std::max(int64_t{w} * h * 2 + 2 * (int64_t{header} + 8), minBytes);
  // KrMalloc and m_nRenderBytes take 32-bit sizes, so a larger sum is refused here and never
  // truncated.
  if (bytes > 0x7FFFFFFF) return false;
  auto* block = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(bytes)));
  if (!block) return false;
  view->m_pRenderBuffer = block;
  view->m_nRenderW = w;
  view->m_nRenderH = h;
  view->m_nRenderBytes = static_cast<int32_t>(bytes);
  return true;
}

// Capacity in pixels, not bytes, and 0 without a buffer. A reuse test that asks for at least one
// pixel therefore also proves that the buffer exists.
int64_t Recorded(const KrDocView* view) {
  return view->m_pRenderBuffer ? int64_t{view->m_nRenderW} * view->m_nRenderH : 0;
}

// The image gets a place inside the render buffer and does not own it. The caller must have
// checked that ImageBytes(w, h) fits from that place on.
bool Attach(KrDibRef* ref, uint8_t* at, int32_t w, int32_t h) {
  KrDib* dib = EnsureDib(ref);
  return dib && dib->attachBuffer(at, w, h, kBitCount) == 1;
}

bool IsWordFormat(int32_t format) {
  switch (format) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
    case 14:
    case 15:
      return true;
    default:
      return false;
  }
}

// Counts the pages of the current word document, and gives 0 when there is no document or it has
// no page set.
int32_t KwpActivePageCount() {
  const KwpDoc* doc = KwpDoc::current();
  const KwpPageArray* pages = doc ? doc->getPageSet() : nullptr;
  return pages ? pages->getCount() : 0;
}

// Whole-row 16-bit copy of `src` into `dst` at (x, y), clipped to `dst`.
int32_t Blit16(KrDib* dst, const KrDib* src, int32_t x, int32_t y) {
  if (!dst || !src || dst->bitCount() != 16 || src->bitCount() != 16) return 0;
  int32_t dw = 0, dh = 0, sw = 0, sh = 0;
  dst->size(&dw, &dh);
  src->size(&sw, &sh);
  uint8_t* d = dst->bits();
  const uint8_t* s = src->bits();
  if (!d || !s) return 0;
  // Clipping is done on the edges, summed in 64 bits. With x = -20, a source 100 wide and a target
  // 480 wide, x0 is 0 and x1 is 80, and the copy starts at source column 20.
  const int32_t x0 = std::max(x, 0),
                x1 = static_cast<int32_t>(std::min<int64_t>(int64_t{x} + sw, dw));
  const int32_t y0 = std::max(y, 0),
                y1 = static_cast<int32_t>(std::min<int64_t>(int64_t{y} + sh, dh));
  for (int32_t row = y0; row < y1; ++row) {
    if (x1 <= x0) break;
    // Offsets are computed as row times width times 2, so both images must hold their rows tightly
    // packed from the top, without padding at the row ends.
    std::memcpy(d + (int64_t{row} * dw + x0) * 2, s + (int64_t{row - y} * sw + (x0 - x)) * 2,
                static_cast<size_t>(x1 - x0) * 2);
  }
  return 1;
}

}  // namespace

// Gives the screen image at the size the current rotation asks for. It never makes the image
// object, so the answer is null until ViewerAllocRenderBuffer has run; an image of another size is
// created again at W x H.
KrDib* ViewerGetScreenImage(KrDocView* view) {
  if (!view || !view->m_dibScreen.pDib) return nullptr;
  KrDib* dib = view->m_dibScreen.pDib;
  const int32_t W = ScreenW(view), H = ScreenH(view);
  int32_t w = 0, h = 0;
  dib->size(&w, &h);
  if (w != W || h != H) {
    if (!dib->create(W, H, kBitCount)) return nullptr;
  }
  return dib;
}

// Lays out the render buffer and attaches the images to it. In display mode 1 only the page image
// m_dibScreen2 is attached; a single view has only the screen image m_dibScreen; otherwise the
// page image comes first and the screen image follows in the same block. Nonzero recreate forces a
// new buffer, while 0 reuses one that is large enough.
int32_t ViewerAllocRenderBuffer(KrDocView* view, int32_t recreate, int32_t w, int32_t h) {
  if (!view) return 0;
  const int32_t W = ScreenW(view), H = ScreenH(view);
  // The images are attached again below; their pixels stay in the buffer.
  if (view->m_dibScreen.pDib) view->m_dibScreen.pDib->clear();
  if (view->m_dibScreen2.pDib) view->m_dibScreen2.pDib->clear();

  if (ViewerGetProperties()->nDisplayMode == 1) {
    if (w < 1 || h < 1) return 0;
    const int64_t want = int64_t{w} * h;
    const int64_t need = ImageBytes(w, h);
    // A forced buffer is never recorded smaller than 800 x 960, which is 768000 pixels, so later
    // small requests can reuse it. A larger request is recorded at its own size.
    if (recreate) {
      if (!(want > 768000 ? AllocBuffer(view, w, h, need) : AllocBuffer(view, 800, 960, need))) {
        return 0;
      }
    } else if (Recorded(view) >= want && need <= view->m_nRenderBytes) {
      // The bytes stay as allocated but the recorded size shrinks to this request, so a later
      // request for more than w x h pixels allocates again.
      view->m_nRenderW = w;
      view->m_nRenderH = h;
    } else if (!AllocBuffer(view, w, h, need)) {
      return 0;
    }
    // The whole block is filled, spare room included, which makes the pixels white. It happens
    // before attaching because the image header lies in the same block and a later fill would
    // overwrite it.
    std::memset(view->m_pRenderBuffer, 0xFF, static_cast<size_t>(view->m_nRenderBytes));
    if (!Attach(&view->m_dibScreen2, view->m_pRenderBuffer, w, h)) return 0;
    return 1;
  }

  // A single view needs no page image, so w and h are not looked at. A sheet view in page image
  // mode does not count as single even when its kind is 0.
  const bool single =
      view->m_nViewKind == 0 && !(ViewerIsSheetView(view) && view->m_bPageImageMode);
  if (!single && (w < 1 || h < 1)) return 0;
  const int64_t screen = int64_t{W} * H;
  const int64_t page = single ? 0 : int64_t{w} * h;
  const int64_t need = single ? ImageBytes(W, H) : ImageBytes(w, h) + ImageBytes(W, H);
  const int32_t h2 = ViewerSat32(2 * int64_t{h});
  bool ok = true;
  if (recreate) {
    if (single) {
      // The limit is 800 x 480, which is 384000 pixels. A 480 x 800 screen has exactly that many,
      // is not above the limit, and gets the 800 x 480 buffer.
      ok = screen > 384000 ? AllocBuffer(view, W, H, need) : AllocBuffer(view, 800, 480, need);
    } else {
      // Two images are recorded as one of double height. A 600 x 800 page doubles to 960000 pixels
      // and is recorded as 600 x 1600; a 400 x 600 page doubles to 480000 and gets 800 x 960. When
      // the screen is larger than the page, need makes up the missing bytes.
      ok = 2 * page > 768000 ? AllocBuffer(view, w, h2, need) : AllocBuffer(view, 800, 960, need);
    }
  } else if (Recorded(view) < (single ? screen : page + screen) || need > view->m_nRenderBytes) {
    ok = single ? AllocBuffer(view, W, H, need) : AllocBuffer(view, w, h2, need);
  }
  // Nothing is attached unless need fits in the bytes really held; otherwise the view is left
  // without a buffer and not with one too small for its images.
  if (!ok || !view->m_pRenderBuffer || need > view->m_nRenderBytes) {
    FreeBuffer(view);
    return 0;
  }
  std::memset(view->m_pRenderBuffer, 0xFF, static_cast<size_t>(view->m_nRenderBytes));
  if (single) {
    if (!Attach(&view->m_dibScreen, view->m_pRenderBuffer, W, H)) return 0;
  } else {
    if (!Attach(&view->m_dibScreen2, view->m_pRenderBuffer, w, h)) return 0;
    if (!Attach(&view->m_dibScreen, view->m_pRenderBuffer + ImageBytes(w, h), W, H)) return 0;
  }
  return view->m_dibScreen.pDib && view->m_dibScreen.pDib->bits() ? 1 : 0;
}

// Unlike FreeBuffer alone, this also gives up the image objects. A borrowed image loses its pixels
// but is not deleted.
void ViewerFreeRenderBuffer(KrDocView* view) {
  if (!view) return;
  FreeBuffer(view);
  DeleteDib(&view->m_dibScreen);
  DeleteDib(&view->m_dibScreen2);
}

// The table only grows, or is freed as a whole when n is 0; a smaller n leaves it alone. A first
// table has exactly n entries, all zero, so its entries start with no record and no thumbnail.
void ViewerResizePageCache(KrDocView* view, int32_t n) {
  if (!view || n < 0) return;
  auto* table = static_cast<PageCacheEntry*>(view->m_pPageTable);
  const int32_t count = table ? view->m_nPageTableCount : 0;
  auto allocate = [](int64_t entries) -> PageCacheEntry* {
    const int64_t bytes = entries * static_cast<int64_t>(sizeof(PageCacheEntry));
    if (entries < 1 || bytes > 0x7FFFFFFF) return nullptr;
    auto* block = static_cast<PageCacheEntry*>(KrMalloc(static_cast<int32_t>(bytes)));
    if (block) std::memset(block, 0, static_cast<size_t>(bytes));
    return block;
  };
  if (!table) {
    if (n > 0) {
      if (PageCacheEntry* fresh = allocate(n)) {
        view->m_pPageTable = fresh;
        view->m_nPageTableCount = n;
      }
    }
    return;
  }
  if (n == 0) {
    // Every entry of the table, not only those of the pages counted so far:
    // a cached page beyond the count would otherwise be lost.
    for (int32_t page = 1; page <= count; ++page) PageCache::freePage(view, page, 0);
    KrFree(table);
    view->m_pPageTable = nullptr;
    view->m_nPageTableCount = 0;
    return;
  }
  if (n <= count) return;
  // Growth adds 512 spare entries, so that opening a document page by page does not copy the table
  // each time. With 100 entries, a request for 101 gives 613, and the next growth comes at 614.
  PageCacheEntry* grown = allocate(int64_t{n} + 512);
  if (!grown) return;  // the old table stays
  // Every old entry moves over (its buffers belong to the table); only the
  // page sizes start again at 0.
  for (int32_t i = 0; i < count; ++i) {
    grown[i].pRecord = table[i].pRecord;
    grown[i].pThumbnail = table[i].pThumbnail;
    std::memcpy(grown[i].nWords, table[i].nWords, sizeof grown[i].nWords);
    grown[i].nPageTwipsW = table[i].nPageTwipsW;  // the page keeps its size
    grown[i].nPageTwipsH = table[i].nPageTwipsH;
    grown[i].nThumbFailures = table[i].nThumbFailures;
  }
  // Only the block is freed. The records and thumbnails are now reached through the grown table,
  // so freeing them entry by entry here would leave it with dangling pointers.
  KrFree(table);
  view->m_pPageTable = grown;
  view->m_nPageTableCount = n + 512;
}

void ViewerFreeClipRegions(KrDocView* view) {
  if (view) ViewerFreeClipStack(view);
}

// Used both at close and after a page has been rendered. It zeroes the page's scroll origin and
// the sheet's origins and measures together, so nothing of the previous page or sheet carries
// over.
void ViewerResetOrigins(KrDocView* view) {
  if (!view) return;
  view->nSheetOriginX = view->nSheetOriginY = 0;
  view->m_nScrollX = view->m_nScrollY = 0;
  view->m_nSheetOriginPxX = view->m_nSheetOriginPxY = 0;
  view->m_nSheetHeightPx = view->m_nSheetWidthPx = 0;
  view->m_nSheetRows = view->m_nSheetCols = 0;
}

// Frees what the view owns in an order set by the ownership: continuous layout, document model,
// object lists, then the page record. The state words are cleared last, because the steps before
// still read them.
void ViewerCloseDocumentState(KrDocView* view) {
  if (!view) return;
  view->m_nZoom = 10000;
  if (KrGetFileFormat() == 17) {
    // Lent by another session: forgotten, not freed.
    view->m_pDocModel = nullptr;
    view->m_pObjList = nullptr;
    view->m_nObjCount = 0;
    view->m_pPageRecord = nullptr;
  } else {
    // Both answers are taken before anything is deleted, because the model and layout pointers
    // they are read from are set to null further down, while the choice of who frees the page
    // record still depends on them.
    const bool ownModel = view->m_pDocModel != nullptr;
    const bool strip = ViewerIsContinuousMode(view);
    if (strip) {
      // The strip goes first: its entries free the records of the model's
      // pages only while the view still has that model. The view's record,
      // when no entry held it, is its own.
      ViewerDeleteContinuousLayout(view->m_pLayout);
      view->m_pLayout = nullptr;
      if (ownModel) delete static_cast<KrObjectList*>(view->m_pPageRecord);
      view->m_pPageRecord = nullptr;
    }
    delete static_cast<KrRecordView*>(view->m_pDocModel);
    view->m_pDocModel = nullptr;
    ViewerFreeObjectLists(view);
    if (!strip && ownModel) {
      // Only a page of the viewer's own document model is the view's to
      // free; a word document's page belongs to the word processor.
      delete static_cast<KrObjectList*>(view->m_pPageRecord);
    }
    view->m_pPageRecord = nullptr;
  }
  // The kind must still be intact here, so it is zeroed only after the switch. Kind 1 gives back
  // both the word session and the sheet frame, kind 16 only the session, and kinds 2, 4, 4098 and
  // 4100 only the sheet frame.
  switch (view->m_wDocKind) {
    case 1:
      KwpSession::release();
      ViewerReleaseSheetFrame();
      break;
    case 2:
    case 4098:
      ViewerReleaseSheetFrame();
      view->m_nZoom = 10000;
      break;
    case 4:
    case 4100:
      ViewerReleaseSheetFrame();
      break;
    case 16:
      KwpSession::release();
      break;
    default:
      break;
  }
  ViewerResetOrigins(view);
  view->m_nCurPage = 0;
  view->m_nPageW100 = view->m_nPageH100 = 0;
  view->m_wDocKind = 0;
  view->m_nPageState = 0;
  view->m_nViewKind = 0;
}

int32_t ViewerInitDisplayMode(KrDocView* view) {
  if (!view) return 0;
  KrEngineContext* ctx = KrGetContext();
  if (view->m_wDocKind == 0) {
    auto* model = new KrRecordView("");
    if (!model) return 0;
    // The model is put on the view before loading because the loader is handed nothing but the
    // view. When loading fails it is deleted and the pointer set back to null, so the view never
    // keeps a dead model.
    view->m_pDocModel = model;
    if (!ViewerLoadNativeDocument(view)) {
      delete model;
      view->m_pDocModel = nullptr;
      ViewerProperties* props = ViewerGetProperties();
      props->nProgress[0] = props->nProgress[1] = 0;
      return 0;
    }
  }
  const int32_t host = KrGetHostFormatCode();
  const uint16_t openMode = ctx ? ctx->m_nOpenFlags : 0;
  // Host format 11 is tested first and ignores the open flags. For the others only bits 4 to 7
  // count: open flags 0x12 give 0x10 and so mode 6, while 0x30 gives mode 9, or 2 for host format
  // 35. Document kind 32 gets mode 6 whatever the open flags are.
  if (host == 11) {
    view->m_wFlags = 9;
    view->m_nZoom = 10000;
  } else if ((openMode & 0xF0) != 0x10 && view->m_wDocKind != 32) {
    view->m_wFlags = host == 35 ? 2 : 9;
  } else {
    view->m_wFlags = 6;
  }
  return 1;
}

// With all at 0 only the search and selection positions of the model are dropped, as a page move
// needs. Nonzero all also forgets the hit count, the marks and the model's text position, and that
// part for the view runs even without a model.
void ViewerResetPageState(KrDocView* view, int32_t all) {
  if (!view) return;
  if (auto* model = static_cast<KrRecordView*>(view->m_pDocModel)) {
    model->searchIndex = -1;
    model->selectIndex = -1;
    model->hitRect = KrRect();
    // The page text's position starts over with the page state.
    if (all) model->resetState();
  }
  if (all) {
    view->m_nHitCount = 0;
    view->m_wHitMarker = 65535;
    const int32_t mark[7] = {-1, -1, 0, 0, 0, 0, 0};
    std::memcpy(view->m_markRecord, mark, sizeof mark);
  }
}

namespace {
void ClearSearchText(KrDocView* view) {
  std::memset(view->m_findBytes, 0, sizeof view->m_findBytes);
  std::memset(view->m_szSearchText, 0, sizeof view->m_szSearchText);
}
}  // namespace

// Ends a search. The progress and search state are reported before the view is examined, so they
// are set even when 0 is returned for want of a model or page record. View kinds 1 and 3 hand the
// work to the word processor's find instead.
int32_t ViewerClearFind(KrDocView* view) {
  if (!view) return 0;
  KrEngineContext* ctx = KrGetContext();
  ViewerGetProperties()->nFindProgress = 16;
  if (ctx) ctx->m_status.nSearchState = 8192;
  if (view->m_nViewKind == 1 || view->m_nViewKind == 3) {
    ClearSearchText(view);
    ViewerKwpFindReplace(view, nullptr, 16);
    return 1;
  }
  if (!view->m_pDocModel || !view->m_pPageRecord) return 0;
  ViewerResetPageState(view, 1);
  ClearSearchText(view);
  if (ViewerIsContinuousMode(view)) {
    ViewerLayoutClearMarks(view);
  } else {
    ViewerResetRecordMarks(view, view->m_pPageRecord);
  }
  return 1;
}

// Switches to the alternate flags and back. Entering saves flags, origin and zoom; leaving
// restores them, so both halves must cover the same fields. Only entering waits for the document
// to be ready.
int32_t ViewerToggleDisplayMode(KrDocView* view) {
  if (!view || view->m_wDocKind == 16 || view->m_wDocKind == 32) return 0;
  if (view->m_wFlags & kDocViewToggle) {
    const uint16_t keep = view->m_wFlags & kDocViewKeepBit;
    // The keep bit is taken from the current flags and every other bit from the saved ones, so a
    // change of that bit made while toggled survives the return.
    view->m_wFlags = static_cast<uint16_t>((view->m_wSavedFlags & ~kDocViewKeepBit) | keep);
    view->m_wSavedFlags = view->m_wFlags;
    view->m_nScrollX = view->m_nSavedScrollX;
    view->m_nScrollY = view->m_nSavedScrollY;
    view->m_nZoom = view->m_nPrevZoom;
  } else {
    if (!ViewerIsDocumentReady(view)) return 0;
    // From flags 18 or 2 nothing is saved, so the state saved earlier remains the one to return
    // to.
    if (view->m_wFlags != 18 && view->m_wFlags != 2) {
      view->m_wSavedFlags = view->m_wFlags;
      view->m_nSavedScrollX = view->m_nScrollX;
      view->m_nSavedScrollY = view->m_nScrollY;
      view->m_nPrevZoom = view->m_nZoom;
    }
    view->m_nZoom = 10000;
    view->m_wFlags = (view->m_wFlags & kDocViewKeepBit) ? 22 : 6;
  }
  // The result is that of ViewerClearFind, so 0 can also come back after the mode has changed,
  // when the view has no model or page record.
  return ViewerClearFind(view);
}

// The order of the tests matters: a count that is still growing is reported as unknown before any
// real count is tried. Nonzero loaded asks for the pages available so far and skips that answer
// for word formats, but not for formats 10 and 19.
int32_t ViewerGetTotalPages(KrDocView* view, int32_t loaded) {
  const int32_t format = KrGetFileFormat();
  const bool word = IsWordFormat(format);
  if (word && !KwpSession::isIdle() && !loaded) return kViewerUnknownCount;
  if ((format == 10 || format == 19) && GetSheetConfigFlagA() == 0) return kViewerUnknownCount;
  // Formats 11 and 20 are not word formats here, so a busy session never makes their count
  // unknown; they use the word page set only when loaded is set.
  if ((word || format == 11 || format == 20) && loaded) return KwpActivePageCount();
  if (view && view->m_pDocModel) return static_cast<KrRecordView*>(view->m_pDocModel)->pageCount;
  // Without a document model the engine's own count is the only one known.
  return KrGetPageCount();
}

// Renders first and moves the view afterwards: origin, zoom, current page and search positions
// change only once the render has succeeded. View kinds 1 and 3, and format 10 in view kind 2, are
// passed on to their own page moves.
int32_t ViewerGotoPage(KrDocView* view, int32_t page, int32_t contentOrigin, int32_t renderFlags) {
  if (!view) return 0;
  if (view->m_nViewKind == 1 || view->m_nViewKind == 3) return GoToPage_KWP(view, page);
  if (KrGetFileFormat() == 10 && view->m_nViewKind == 2) return SheetGotoPage(view, page);
  ViewerProperties* props = ViewerGetProperties();

  // The unknown count as a page number means the last page. While the total is unknown, the
  // session is asked for one page more than is known, so with 5 known it loads up to 6; when the
  // heap is low it is asked for the last page at once.
  if (page == kViewerUnknownCount) {
    const int32_t known = KrGetPageCount();
    if (known < kViewerUnknownCount && ViewerGetTotalPages(view, 0) == kViewerUnknownCount) {
      DocLoadSession* session = DocLoadSession::current();
      if (session && view->m_pLoaded == session) {
        if (KrHeapIsLow()) {
          KwpSessionLoadPages(session, kDocLastPage);
          props->nProgress[0] = props->nProgress[1] = 16;
        } else {
          KwpSessionLoadPages(session, known + 1);
        }
        view->m_nPageCount = session->getPageCount();
        KrSetPageCount(view->m_nPageCount);
      }
    }
  }
  int32_t total = ViewerGetTotalPages(view, 1);
  if (total == kViewerUnknownCount) total = KrGetPageCount();
  if (page == kViewerUnknownCount) page = total;
  // The range test comes after the unknown count has been replaced by the total. An empty document
  // has a total of 0, so every page number is refused there.
  if (page <= 0 || page > total) {
    props->nProgress[0] = props->nProgress[1] = 0;
    return 0;
  }

  const bool pdf = KrGetFileFormat() == 12 || KrGetHostFormatCode() == 6;
  if (pdf) {
    if (!PdfViewerRenderPage(page)) return 0;
  } else {
    // The renderer gets the address of a copy, so whatever it writes there does not change the
    // page recorded as current below.
    int32_t rendered = page;
    if (!ViewerRenderPage(view, &rendered, 0, renderFlags)) return 0;
  }

  ViewerResetOrigins(view);
  if (contentOrigin && !view->m_bShowPage) {
    const KrPoint least = ViewerGetMinScrollOrigin(view);
    ViewerClampScrollOrigin(view, least.x, least.y);
  } else {
    // A move by nothing still brings the origin inside the page, or centres a small page where the
    // view does that.
    ViewerScrollBy(view, 0, 0);
  }

  if (view->m_wFlags & kDocViewRestricted) {
    const int64_t pw = ViewerGetPageWidth(view, 100, 0);
    const int64_t ph = ViewerGetPageHeight(view, 100, 0);
    if (pw > 0 && ph > 0) {
      // Sizes are measured at zoom 100, which is 1 percent, and the smaller ratio wins so that the
      // whole page fits. On a 480 x 800 screen a page of 8 x 12 pixels gives 6666 for the height
      // and 6000 for the width, so the zoom becomes 6000.
      view->m_nZoom = ViewerSat32(
          std::min(100 * int64_t{ScreenH(view)} / ph, 100 * int64_t{ScreenW(view)} / pw));
    }
    FocusResetState(view);
  }

  view->m_nCurPage = page;
  ViewerResetPageState(view, 0);
  view->m_nFindWords[0] = view->m_nFindWords[1] = 0;
  return 1;
}

// The name is used once: it is deleted at the end whether or not an anchor matched, so a second
// call does nothing. When several anchors have the name, the first in the list wins.
void ViewerScrollToNamedAnchor(KrDocView* view) {
  if (!view || !view->m_pAnchorName) return;
  // A named anchor is a point text (kind 78) holding the name; the
  // alternate display mode scrolls to it. The origin is then brought back
  // onto the page in every mode.
  const auto* list = static_cast<const KrObjectList*>(view->m_pPageRecord);
  const bool alt = (view->m_wFlags & kDocViewAltMode) != 0;
  for (int32_t i = 0; alt && list != nullptr && !view->m_pAnchorName->isEmpty() && i < list->count(); ++i) {
    const KrDrawRecord* item = list->itemAt(i);
    if (item == nullptr || item->typeId() != KrPointText::kType) continue;
    if (static_cast<const KrPointText*>(item)->text != *view->m_pAnchorName) continue;
    view->m_nScrollX = ViewerRecordTwipsToPx(item->left(true), view->m_nResX, view->m_nZoom);
    view->m_nScrollY = ViewerRecordTwipsToPx(item->top(true), view->m_nResY, view->m_nZoom);
    break;
  }
  const int32_t W = ScreenW(view), H = ScreenH(view);
  const int32_t pw = ViewerGetPageWidth(view, view->m_nZoom, 0);
  const int32_t ph = ViewerGetPageHeight(view, view->m_nZoom, 0);
  // An anchor near the end cannot pull the view past the page. With a screen 480 wide, a page 1000
  // wide and an anchor at 700, the origin becomes 520; a page no wider than the screen gets 0.
  view->m_nScrollX = pw <= W ? 0 : std::min(std::max(view->m_nScrollX, 0), pw - W);
  view->m_nScrollY = ph <= H ? 0 : std::min(std::max(view->m_nScrollY, 0), ph - H);
  delete view->m_pAnchorName;
  view->m_pAnchorName = nullptr;
}

// The current page size is measured at m_nZoom, so that must still be the zoom now on the screen
// when this runs. Only the scroll origin is changed here; the new zoom is not stored.
void ViewerZoomAtPoint(KrDocView* view, int32_t newZoom, int32_t oldZoom) {
  if (!view || newZoom <= 0) return;
  const int64_t W = ScreenW(view), H = ScreenH(view);
  const int64_t pw = ViewerGetPageWidth(view, view->m_nZoom, 0);
  const int64_t ph = ViewerGetPageHeight(view, view->m_nZoom, 0);
  const int64_t pw1 = ViewerGetPageWidth(view, newZoom, 0);
  const int64_t ph1 = ViewerGetPageHeight(view, newZoom, 0);
  const KrPoint centre = ViewerGetTouchCentre(view);
  // The page on the screen now, and scaled about the touch centre.
  const int64_t left = pw < W ? (W - pw) / 2 : -int64_t{view->m_nScrollX};
  const int64_t top = ph < H ? (H - ph) / 2 : -int64_t{view->m_nScrollY};
  // Keeps the page point under the touch centre in place. With origin 100, centre 240 and the
  // width going from 1000 to 2000, left is -100 and left1 is 240 - 340 * 2 = -440, so the origin
  // becomes 440 and the point, now at 680, is still shown at 240.
  int64_t left1 = pw > 0 ? centre.x - (centre.x - left) * pw1 / pw : 0;
  int64_t top1 = ph > 0 ? centre.y - (centre.y - top) * ph1 / ph : 0;
  // A page narrower than the screen is centred instead, which gives a negative origin: 400 on a
  // 480 screen has its left edge at 40 and the origin at -40.
  if (pw1 < W) left1 = (W - pw1) / 2;
  if (ph1 < H) top1 = (H - ph1) / 2;
  view->m_nScrollX = AltMode(view) ? 0 : ViewerSat32(-left1);
  view->m_nScrollY = ViewerSat32(-top1);

  const int32_t fit = ViewerGetProperties()->nFitZoom;
  if (fit > 0 && (newZoom == fit || oldZoom == fit)) {
    const int64_t fw = ViewerGetPageWidth(view, fit, 0);
    const int64_t fh = ViewerGetPageHeight(view, fit, 0);
    // The width at the old zoom is worked back from the new one, and half of what exceeds the
    // screen becomes the origin; nothing in excess gives 0.
    if (fw < W)
      view->m_nScrollX = ViewerSat32(std::max<int64_t>(0, (pw1 * oldZoom / newZoom - W) / 2));
    if (fh < H)
      view->m_nScrollY = ViewerSat32(std::max<int64_t>(0, (ph1 * oldZoom / newZoom - H) / 2));
  }
}

void ViewerSortSheetObjects(KrObjectList* list) {
  // Only XLS pages carry their text boxes (shapes 211 and 75) out of reading
  // order; they are put in order of top edge, then left edge, into the slots
  // they held, and every other record keeps its place.
  if (list == nullptr || KrGetFileFormat() != 10) return;
  std::vector<int32_t> slots;
  std::vector<KrDrawRecord*> boxes;
  for (int32_t i = 0; i < list->count(); ++i) {
    KrDrawRecord* r = list->storedAt(i);
    if (r == nullptr || r->typeId() != KrShapeObject::kType) continue;
    const uint16_t sub = static_cast<const KrShapeObject*>(r)->shapeKind();
    if (sub != 211 && sub != 75) continue;
    slots.push_back(i);
    boxes.push_back(r);
  }
  if (boxes.size() < 2) return;
  // The sort is stable, so boxes at the same place keep their order. Slots 2, 5 and 7 holding
  // (top, left) of (300, 0), (100, 50) and (100, 10) end up with the boxes from 7, 5 and 2.
  std::stable_sort(boxes.begin(), boxes.end(), [](const KrDrawRecord* a, const KrDrawRecord* b) {
    const int32_t at = a->top(false), bt = b->top(false);
    return at != bt ? at < bt : a->left(false) < b->left(false);
  });
  // A box overwritten in one slot is stored in another, so this relies on replaceAt only
  // exchanging the pointer and not deleting the record it replaces.
  for (size_t k = 0; k < slots.size(); ++k) list->replaceAt(slots[k], boxes[k]);
}

// The page image may be the finished page itself, so that second pointer is cleared before the
// delete. A page image of its own is left alone, and the complete flag drops in either case.
void ViewerReleasePageImage(KrDocView* view) {
  if (!view) return;
  if (view->m_pFinishedPage) {
    if (view->m_pPageImage == view->m_pFinishedPage) view->m_pPageImage = nullptr;
    delete view->m_pFinishedPage;
    view->m_pFinishedPage = nullptr;
  }
  ViewerGetProperties()->bPageComplete = 0;
}

int32_t ViewerGetRotationFreeFlag(KrDocView* view) {
  if (!view) return 0;
  return view->m_nRotation == 0 && !AltMode(view) && view->m_wDocKind != 32 ? 1 : 0;
}

void ViewerDrawFocusMarker(KrDocView* view, KrDib*) {
  if (view && (view->m_wFlags & kDocViewRestricted) && view->m_pFocusState) FocusDrawMarker(view);
}

// Draws the band along the bottom edge of the image, or of the screen image when none is given. A
// restricted view with no band to show answers 1, as there is nothing left to do; 0 means the view
// is not restricted or the copy could not be made.
int32_t ViewerDrawFocusBand(KrDocView* view, KrDib* image) {
  if (!view || !(view->m_wFlags & kDocViewRestricted)) return 0;
  KrDib* band = nullptr;
  int32_t marker0 = -1, marker1 = -1;
  if (!view->m_pFocusState || !FocusGetBand(view, &band, &marker0, &marker1) || !band ||
      marker0 == -1 || marker1 == -1) {
    return 1;
  }
  KrDib* target = image ? image : view->m_dibScreen.pDib;
  if (!target) return 0;
  int32_t tw = 0, th = 0, bw = 0, bh = 0;
  target->size(&tw, &th);
  band->size(&bw, &bh);
  // The band starts at column marker0 and ends on the last row: 60 rows on an 800 high image start
  // at 740. A band taller than the image gets a negative start, and Blit16 cuts off its top rows.
  return Blit16(target, band, marker0, th - bh);
}

// The first matching case wins. A blank screen beats everything, and a toggled view gets the
// alternate colour even if it would also pass the white test for the alternate display mode.
uint32_t ViewerBackgroundColour(KrEngineContext*, KrDocView* view) {
  const ViewerProperties* props = ViewerGetProperties();
  if (view && view->m_bBlankScreen) return 0x000000;
  if ((view && (view->m_wFlags & kDocViewToggle)) || KrGetHostFormatCode() == 35) {
    return props->dwAltBgColor;
  }
  if ((view && AltMode(view)) || ViewerIsSheetView(view)) return 0xFFFFFF;
  // A colour whose top four bits are set counts as unset.
  return (props->dwBgColor & 0xF0000000u) ? 0xDCDCDC : props->dwBgColor;
}

void ViewerFillBackground(KrEngineContext* ctx, KrDocView* view, KrDib* image) {
  if (!image) return;
  image->fill(ViewerBackgroundColour(ctx, view), 255);
}
