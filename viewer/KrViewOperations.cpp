// Engine-state bodies of the view operations that the command dispatcher
// calls: the rotation and page of the engine change here (zoom, scroll and
// screen size are the engine API's view entries, KrViewEntries.cpp). They
// are weak: the view operations proper replace them when the views exist.
#include "common/KrEngineContext.h"
#include "viewer/KrCommandCore_p.h"
#include "viewer/KrCommandSeams.h"
#include "viewer/KrContextAccess.h"
#include "viewer/PaintKwp.h"
#include "viewer/PageCache.h"
#include "viewer/ViewerBinding.h"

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

int32_t RotateDocument(int32_t angle) {
  KrDocView* doc = OpenDocument();
  if (!doc) return -1;
  angle = ((angle % 360) + 360) % 360;
  doc->m_nRotation = angle;
  return angle;
}

}  // namespace

KR_DEFAULT int32_t KrRotateTo(int32_t angle) {
  KrDocView* doc = OpenDocument();
  if (!doc || angle < 0 || angle > 360) return -1;
  if (angle == 360) angle = 0;
  if (angle == doc->m_nRotation) return -1;
  return RotateDocument(angle);
}

KR_DEFAULT int32_t KrRotateBy90() {
  KrDocView* doc = OpenDocument();
  return doc ? RotateDocument(doc->m_nRotation + 90) : -1;
}

KR_DEFAULT int32_t KrRotateBy270() {
  KrDocView* doc = OpenDocument();
  return doc ? RotateDocument(doc->m_nRotation + 270) : -1;
}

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
