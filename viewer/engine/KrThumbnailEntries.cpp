// The thumbnail producer, the page preparation of the page thread and the
// page-thumbnail operation of command 545.
//
// The thumbnail request of the engine context is read as: mode (nState),
// count (nPageLimit, already cut to the largest thumbnail page), first page
// (nStartPage), the page of mode 4 (nCurrentPage), image kind (nRequestA),
// output folder (szFileName), busy word (nPending).
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "image/KrDib.h"
#include "viewer/jobs/KrJobs.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/kwp/PaintKwpPendingLayout.h"
#include "viewer/state/KrEngineTempFolder.h"
#include "viewer/host/KrHostMessagePosters.h"
#include "viewer/host/KrHostScreen.h"
#include "viewer/engine/KrViewEntries.h"
#include "viewer/engine/KrViewEntriesArmed_p.h"
#include "viewer/state/KrViewEntryNeeds.h"
#include "viewer/jobs/KrWorkerThreads.h"
#include "viewer/screen/extent/RecordNeeds.h"

using namespace kr_commands;

namespace {

using kr_view_entries::Armed;

// The overview's block of message 8: the image, a kind word and the rotation,
// zero-padded to the size of a screen notice, which hosts read every
// message 8 as (a host copying one never reads past this block).
struct KrOverviewBlock {
  void* pImage;
  int32_t nKind;
  int32_t nRotation;
  int32_t nZero[2];
};
static_assert(sizeof(KrOverviewBlock) >= sizeof(KrScreenNotice), "a host reads a screen notice's bytes");

// The folder the thumbnail files go to, without a trailing slash: the
// request's, else the engine's temporary folder. False when there is none.
bool OutputFolder(const KrThumbRequest& t, char* out, size_t capacity) {
  const char* folder = t.szFileName;
  if (std::memchr(folder, 0, sizeof t.szFileName) == nullptr) return false;
  if (folder[0] == 0) folder = KrEngineTempFolder();
  if (folder == nullptr || folder[0] == 0) return false;
  const size_t n = std::strlen(folder);
  if (n >= capacity) return false;
  std::memcpy(out, folder, n + 1);
  size_t end = n;
  while (end > 1 && out[end - 1] == '/') out[--end] = 0;
  return true;
}

// Writes one thumbnail file: the path in `path`, true when the file was
// written.
bool SaveThumbnail(KrDib* image, const KrThumbRequest& t, int32_t kind, int32_t page, char* path,
                   size_t capacity) {
  char folder[kKrPathSize];
  if (!OutputFolder(t, folder, sizeof folder)) return false;
  const char* pattern = kind == kKrThumbJpeg ? "%s/thumb_img%03d.jpg" : "%s/thumb_img%03d.png";
  const int n = std::snprintf(path, capacity, pattern, folder, page);
  if (n < 0 || static_cast<size_t>(n) >= capacity) return false;  // never a cut path
  return ViewerSaveImageFile(image, path, kind) != 0;
}

void SendOverview(KrDocView* doc, int32_t mode, KrEventProcessFn callback) {
  int32_t w = 0, h = 0;
  KrDib* image = ViewerDrawOverview(doc, &w, &h);
  KrOverviewBlock block{image ? image->bits() : nullptr, 1, doc->m_nRotation, {0, 0}};
  PostEngineCall(54, 8, mode, callback, &block);
}

void SendThumbnails(KrEngineContext* ctx, KrDocView* doc, int32_t page, KrEventProcessFn callback) {
  KrThumbRequest& t = ctx->m_ThumbRequest;
  const int32_t mode = t.nState;
  int32_t count = t.nPageLimit;
  int32_t first = 0;
  if (page != 0) {
    first = page;
    t.nStartPage = static_cast<uint16_t>(page);
    count = 1;
  } else {
    first = doc->m_nCurPage - count / 2;
    if (first < 1) first = 1;
  }
  if (mode == 4 && t.nCurrentPage != 0) first = t.nCurrentPage;
  const int32_t pages = KrGetPageCount();
  const int32_t kind = static_cast<int32_t>(t.nRequestA);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t p = first + i;
    if (pages > 0 && p > pages) break;  // no notices for pages the document lacks
    KrThumbnailNotice notice;
    std::memset(&notice, 0, sizeof notice);
    notice.nPage = p;
    int32_t w = 0, h = 0;
    std::unique_ptr<KrDib> image(ViewerRenderThumbnail(doc, p, &w, &h));
    char path[kKrPathSize + 32];
    if (image != nullptr) {
      notice.nWidth = w;
      notice.nHeight = h;
      if (kind == kKrThumbJpeg || kind == kKrThumbPng) {
        // A file that could not be written is not announced: the notice
        // then goes without image.
        if (SaveThumbnail(image.get(), t, kind, p, path, sizeof path)) {
          notice.pImage = path;
          notice.nKind = static_cast<uint16_t>(kind);
        }
      } else if (kind != kKrThumbNoticeOnly) {
        notice.pImage = image->bits();
      }
    }
    PostEngineCall(0, 23, mode, callback, &notice);
  }
}

}  // namespace

int32_t KrMakeThumbnails(int32_t page, KrEventProcessFn callback) {
  KrEngineContext* ctx = KrGetContext();
  KrDocView* doc = KrGetDocument();
  if (ctx == nullptr || doc == nullptr) return 0;
  KrThumbRequest& t = ctx->m_ThumbRequest;
  const int32_t mode = t.nState;
  {
    UnslicedScope unsliced;
    Armed([&] {
      if (mode != 1 && mode != 3 && mode != 4 && mode != 5) {
        if (mode == 2 && KrGetPageCount() >= 2) SendOverview(doc, mode, callback);
        return;
      }
      SendThumbnails(ctx, doc, page, callback);
    });
  }
  if (mode == 5) {
    t.nCurrentPage = t.nStartPage = t.nCount = 0;
    t.nRequestA = t.nRequestB = t.nRequestWord = 0;
  }
  t.nPending = 0;
  return 1;
}

int32_t KrMakeThumbnails(KrEventProcessFn callback) { return KrMakeThumbnails(0, callback); }

int32_t KrPreparePage(int32_t page, KrEventProcessFn callback) {
  if (!KrIsDocumentOpen()) return 0;
  KrDocView* doc = KrGetDocument();
  if (doc == nullptr || page < 0) return 0;
  const int32_t cls = KrGetDocumentClass(doc);
  // The idle tick's continue-layout direction: one slice of the layout an
  // edit left pending.
  if (page == kKrTimerRefreshType && (cls == 1 || cls == 3)) {
    const int32_t pages = KrGetPageCount();
    int32_t more = 0;
    if (!Armed([&] { more = ContinueLayoutSlice_KWP(doc); })) return 0;
    // A new page count is drawn again on the screen (its page-count
    // fields), as a load step that adds pages does.
    if (KrGetPageCount() != pages) {
      alignas(KrEngineCommand) uint8_t record[kKrCommandHeaderSize];
      KrInitCommand(record, 4, kKrCommandHeaderSize, kKrTimerRefreshType, callback);
      KrScheduleLoadRedraw(reinterpret_cast<KrEngineCommand*>(record), 1);
    }
    return more;
  }
  int32_t answer = 0;
  const bool done = Armed([&] {
    if (page == 0) {
      if (cls != 1 && cls != 3) {
        answer = ViewerPrepareCurrentPage(doc);
        return;
      }
      alignas(KrEngineCommand) uint8_t record[kKrCommandHeaderSize];
      KrInitCommand(record, 522, kKrCommandHeaderSize, 46, callback);
      const int32_t ran = ViewerRunCommand(doc, reinterpret_cast<KrEngineCommand*>(record));
      if (cls == 1) {
        answer = 0;
      } else {
        answer = ran == 2 ? 2 : ViewerPrepareCurrentPage(doc);
      }
      return;
    }
    void* stored = ViewerStoredPage(doc, page);
    if (stored == nullptr) {
      ViewerLoadPageRecord(doc, page);
      stored = ViewerStoredPage(doc, page);
    }
    if (page != 1 && stored != nullptr && ViewerParsedPage(doc, page) == nullptr) {
      ViewerParsePageRecord(doc, page);
    }
    if (ViewerMode1(doc) && doc->m_pPageRecord == nullptr) {
      doc->m_pPageRecord = ViewerLayoutPageRecord(doc, page);
    }
    if (doc->m_pPageRecord == nullptr && stored != nullptr) {
      UnslicedScope unsliced;
      doc->m_pPageRecord = ViewerReadStoredPage(doc, static_cast<const int32_t*>(stored));
    }
    KrMakeThumbnails(page, callback);
    answer = 2;
  });
  return done ? answer : 0;
}

int32_t KrMakePageThumbnail(KrEngineCommand* request) {
  KrEngineContext* ctx = KrGetContext();
  KrDocView* doc = KrGetDocument();
  if (ctx == nullptr || doc == nullptr || request == nullptr) return 0;
  const int32_t cls = KrGetDocumentClass(doc);
  const uint32_t flags = static_cast<uint32_t>(Word(request, 3));
  int32_t answer = 0;
  KIB_TRY(ctx) {
    if ((flags & 2) != 0 && (cls == 1 || cls == 3)) {
      answer = ViewerPageImage(doc, request);
    } else if (cls == 3) {
      answer = ViewerSlideThumbnail(doc, request);
    } else if (cls == 2) {
      answer = ViewerSheetThumbnail(doc, request);
    } else if (cls == 1) {
      // The thumbnail shows the printed page: the margin-less view and the
      // web layout are left for it and put back afterwards.
      const bool noMargin = ViewerKwpViewSetting(doc, 15) == 4;
      const bool webLayout =
          ViewerKwpLayoutKind(doc) != 4 && (ViewerKwpLayoutFlags(doc) & 0x40) != 0;
      const int32_t scrollX = doc->m_nScrollX, scrollY = doc->m_nScrollY;
      if (noMargin) ViewerSetNoMarginView(doc, 0);
      if (webLayout) ViewerSetPageMode(doc, 259, 0);
      answer = ViewerSlideThumbnail(doc, request);
      if (webLayout) {
        ViewerSetPageMode(doc, 258, 0);
        doc->m_nScrollX = scrollX;
        doc->m_nScrollY = scrollY;
      }
      if (noMargin) ViewerSetNoMarginView(doc, 0);
    } else if (IsPdf()) {
      answer = ViewerPdfThumbnail(doc, request);
    }
  }
  KIB_CATCH(failure) {
    (void)failure;
    answer = 0;
  }
  ctx->m_ThumbRequest.nPending = 0;
  return answer;
}
