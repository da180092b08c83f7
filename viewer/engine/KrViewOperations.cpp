// Engine-state bodies of the view operations that the command dispatcher
// calls: the page of the engine changes here (zoom, scroll and screen size
// are the engine API's view entries, KrViewEntries.cpp; rotation is
// KrEditEntries.cpp). It is weak: the view operation proper replaces it
// when the views exist.
#include "common/context/KrEngineContext.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/screen/cache/PageCache.h"
#include "viewer/jobs/ViewerBinding.h"

using namespace kr_commands;

#define KR_DEFAULT __attribute__((weak))

namespace {

// The document when the engine is ready for document work and it is not
// restricted to its sub-view.
KrDocView* OpenDocument() {
  if (!KrIsDocumentOpen()) return nullptr;
  KrDocView* doc = KrGetDocument();
  return ViewerDocIsRestricted(doc) ? nullptr : doc;
}

}  // namespace

KR_DEFAULT int32_t KrMoveToPage(int32_t page, int32_t) {
  KrDocView* doc = OpenDocument();
  if (!doc) return 0;
  KrEngineContext* ctx = KrGetContext();
  const int32_t cls = KrGetDocumentClass(doc);
  if (cls != 1 && cls != 3) return 0;
  if (page < 1 || page > KrGetPageCount()) return 0;
  doc->m_nCurPage = page;
  ctx->m_nCurrentPage = page;
  // The page is made current and painted the way the first display paints
  // its page; a view without the word-processor document keeps the number.
  if (GoToPage_KWP(doc, page) != 0) {
    int32_t target = page;
    if (ViewerRenderPage(doc, &target, 0, 0) != nullptr) ViewerFitAndPaint(doc);
  }
  return 1;
}
