#include "viewer/KrSlideShowDriving.h"

#include "common/KrEngineContext.h"
#include "kwp/KwpDoc.h"
#include "kwp/KwpPage.h"
#include "kwp/view/KwpSlideShow.h"
#include "viewer/KrContextAccess.h"
#include "viewer/KrDocView.h"
#include "viewer/KrEngineCommand.h"
#include "viewer/KrGuiEventHandlers_p.h"
#include "viewer/KrHostCallPosters.h"
#include "viewer/TextObjectsNeeds.h"

using namespace kr_handlers;

namespace {

// The timer-job word while a show started by the host runs.
constexpr int32_t kShowGesture = 1034;
// The host's notice that next was asked on the last slide.
constexpr int32_t kEndOfShowNotice = 14;

// The open presentation (borrowed), or null for other documents.
KwpDoc* presentation() {
  KrEngineContext* ctx = KrGetContext();
  KwpDoc* doc = ctx != nullptr ? ctx->m_pKwpDocument : nullptr;
  if (doc == nullptr || !doc->isPresentation()) return nullptr;
  return doc;
}

// The viewer's page follows the show.
void followShow(KwpDoc* doc) {
  KrEngineContext* ctx = KrGetContext();
  const KwpSlideShowState* s = KwpSlideShow::state(doc);
  if (ctx == nullptr || s == nullptr) return;
  if (ctx->m_pDocument != nullptr && s->slide > 0) ctx->m_pDocument->m_nCurPage = s->slide;
  ctx->m_gesture.nType = KwpSlideShow::running(doc) ? kShowGesture : 0;
}

// The presentation shown by the viewer document (borrowed), or null.
KwpDoc* presentationOf(KrDocView* view) {
  KrEngineContext* ctx = KrGetContext();
  if (view == nullptr || ctx == nullptr || ctx->m_pDocument != view) return nullptr;
  return presentation();
}

}  // namespace

// The viewer's slide queries take 0-based indexes; the model's slides are
// 1-based.
int32_t ViewerSlideCount(KrDocView* view) {
  KwpDoc* doc = presentationOf(view);
  return doc != nullptr ? doc->getPageCount() : 0;
}

int32_t ViewerCurrentSlide(KrDocView* view) {
  KwpDoc* doc = presentationOf(view);
  if (doc == nullptr) return 0;
  const int32_t slide = KwpSlideShow::running(doc) ? KwpSlideShow::state(doc)->slide : view->m_nCurPage;
  return slide > 0 ? slide - 1 : 0;
}

// Every slide is read when the deck opens.
bool ViewerSlidesOnDemand(KrDocView*, int32_t*, int32_t*) { return false; }

bool ViewerSlideLoaded(KrDocView* view, int32_t index) {
  KwpDoc* doc = presentationOf(view);
  return doc != nullptr && doc->getPageAt(index + 1) != nullptr;
}

bool ViewerSlideHidden(KrDocView* view, int32_t index) {
  KwpDoc* doc = presentationOf(view);
  KwpPage* page = doc != nullptr ? doc->getPageAt(index + 1) : nullptr;
  return page != nullptr && page->m_twoBytes[1] != 0;
}

bool KrIsSlideShowEvent(uint16_t type) { return type == 1034 || type == 1038 || type == 1056; }

// Event records:
//   1034 (36 bytes): +4 start slide, +8 and +12 the screen's width and
//        height, +16 and +20 the dual view's, +24 u8 keep the selection,
//        +32 u8 flag.
//   1038 (20 bytes): +4 action (1 previous, 2 next, 3 first, 4 last, 5 go
//        to, 6 stop the running effect), +8 slide, +12 value, +16 u8 flag.
//   1056 (8 bytes): no fields.
// Commands carry the same fields from the start of their payload.
int32_t KrHandleSlideShowEvent(void* event, KrEventProcessFn callback) {
  const uint16_t type = EvType(event);
  switch (type) {
    case 1034: {
      Command<44> c(1034, type, callback);
      for (int i = 0; i < 5; ++i) c.i32(4 * i, Ev32(event, 4 + 4 * i));
      c.u8(20, KrGetU8(event, 24));
      c.u8(21, KrGetU8(event, 32));
      return c.post();
    }
    case 1038: {
      Command<28> c(1038, type, callback);
      for (int i = 0; i < 3; ++i) c.i32(4 * i, Ev32(event, 4 + 4 * i));
      c.u8(12, KrGetU8(event, 16));
      return c.post();
    }
    case 1056:
      return Command<12>(1056, type, callback).post();
    default:
      return 0;
  }
}

int32_t KrRunSlideShow(KrEngineCommand* command) {
  KwpDoc* doc = presentation();
  if (command == nullptr || doc == nullptr) return 0;
  int32_t answer = 0;
  const uint8_t* p = KrPayload(command);
  if (KwpSlideShow::running(doc)) {
    doc->m_view.dualShow.end();
    answer = KwpSlideShow::end(doc);
  } else {
    answer = KwpSlideShow::start(doc, KrGetI32(p, 0));
    // A second display of its own size shows the show as well.
    const int32_t dualW = KrGetI32(p, 12), dualH = KrGetI32(p, 16);
    if (answer == 1 && dualW > 0 && dualH > 0) doc->m_view.dualShow.begin(doc, dualW, dualH);
  }
  followShow(doc);
  return answer;
}

int32_t KrPlaySlideShow(KrEngineCommand* command) {
  KwpDoc* doc = presentation();
  if (command == nullptr || doc == nullptr) return 0;
  const uint8_t* p = KrPayload(command);
  const int32_t outcome = KwpSlideShow::play(doc, KrGetI32(p, 0), KrGetI32(p, 4));
  if (outcome == kKwpShowAtEnd) PostCoreNotify(kEndOfShowNotice);
  if (outcome == kKwpShowBuild || outcome == kKwpShowChange) doc->m_view.dualShow.renderPage(doc);
  followShow(doc);
  return outcome == kKwpShowBuild || outcome == kKwpShowChange ? 1 : 0;
}

int32_t KrSyncSlideShowGL(KrEngineCommand*) {
  // The show hands back to the page view: it ends where it stands.
  KwpDoc* doc = presentation();
  if (doc == nullptr || !KwpSlideShow::running(doc)) return 0;
  const int32_t slide = KwpSlideShow::state(doc)->slide;
  doc->m_view.dualShow.end();
  KwpSlideShow::end(doc);
  doc->m_view.currentPage = slide;
  doc->m_view.firstVisiblePage = slide;
  doc->m_view.lastVisiblePage = slide;
  followShow(doc);
  return 1;
}

bool KrSlideShowTick() {
  KwpDoc* doc = presentation();
  if (doc == nullptr || !KwpSlideShow::running(doc)) return false;
  KwpSlideShow::tick(doc);
  return true;
}

void KrGetSlideShowPlay(int32_t* slide, int32_t* step) {
  KwpDoc* doc = presentation();
  if (doc == nullptr || !KwpSlideShow::running(doc)) return;
  const KwpSlideShowState* s = KwpSlideShow::state(doc);
  if (slide != nullptr) *slide = s->slide;
  if (step != nullptr) *step = s->buildStep;
}

int32_t KrIsLastSlideShow(int32_t ignoreFollowing) {
  KwpDoc* doc = presentation();
  if (doc == nullptr) return 0;
  return KwpSlideShow::isLast(doc, ignoreFollowing != 0);
}

int32_t KrIsSlideShowing() {
  KwpDoc* doc = presentation();
  return doc != nullptr && KwpSlideShow::running(doc) ? 1 : 0;
}

void KrGetDualViewPosForSlideShow(int32_t* x, int32_t* y) {
  KwpDoc* doc = presentation();
  if (doc == nullptr || x == nullptr || y == nullptr || !KwpSlideShow::running(doc)) return;
  const KwpDualView& dual = doc->m_view.dualShow;
  if (!dual.on()) return;
  const KrDocView* view = KrGetDocument();
  const KrPoint scroll = view != nullptr ? KrPoint(view->m_nScrollX, view->m_nScrollY) : KrPoint(0, 0);
  const KrPoint p = dual.mapPoint(doc, KrPoint(*x, *y), scroll);
  *x = p.x;
  *y = p.y;
}
