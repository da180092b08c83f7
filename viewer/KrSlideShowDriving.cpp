#include "viewer/KrSlideShowDriving.h"

#include <vector>

#include "common/KrEngineContext.h"
#include "image/KrDib.h"
#include "kwp/KwpDoc.h"
#include "kwp/KwpPage.h"
#include "kwp/view/GlesSlideShow.h"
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

// ---- the renderer of the show's stations ----
//
// With a GL context current on the host's thread the view's renderer plays
// each slide change: the slide is painted into its slide bitmap, centred on
// the screen picture below, and every timer tick draws one frame until the
// station is over. Without one (or when the renderer refuses) the change
// ends on the next tick as before.

// The screen picture the renderer draws the final frames into while a show
// runs: process memory borrowed by the picture, so that nothing of it
// outlives the engine's heap.
std::vector<uint8_t> g_screenBytes;
KrDib* g_showScreen = nullptr;  // borrows g_screenBytes; engine heap

GlesSlideShow* rendererOf(KwpDoc* doc) { return doc != nullptr ? doc->m_view.slideShow : nullptr; }

void releaseRenderer(KwpDoc* doc) {
  if (GlesSlideShow* r = rendererOf(doc)) {
    r->stopStation(true);
    r->destroy();
    r->setHost(nullptr);
  }
  delete g_showScreen;
  g_showScreen = nullptr;
  std::vector<uint8_t>().swap(g_screenBytes);
}

void playStation(KwpDoc* doc, bool first, int32_t action, int32_t fromSlide);

// The two layers of a slide for the layered transitions: its background
// (with the masters) and the whole slide masked to where it differs from
// the background, which is where its objects are.
bool paintLayers(KwpDoc* doc, KwpPage* page, KrDib* background, KrDib* objects) {
  if (page == nullptr || background == nullptr || objects == nullptr) return false;
  if (page->renderImage(&doc->m_view, background, 1) == 0 || page->renderImage(&doc->m_view, objects, 0) == 0) {
    return false;
  }
  int32_t w = 0, h = 0, bw = 0, bh = 0;
  objects->size(&w, &h);
  background->size(&bw, &bh);
  if (w != bw || h != bh || objects->bitCount() != 16 || background->bitCount() != 16) return false;
  if (objects->createMask(nullptr, 0) != 1) return false;
  const auto* a = reinterpret_cast<const uint16_t*>(objects->bits());
  const auto* b = reinterpret_cast<const uint16_t*>(background->bits());
  uint8_t* mask = objects->maskBits();
  if (a == nullptr || b == nullptr || mask == nullptr) return false;
  const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
  for (size_t i = 0; i < count; ++i) mask[i] = a[i] != b[i] ? 255 : 0;
  return true;
}

// Texture slots 0 and 2 take the new slide's layers, 1 and 3 the old one's.
void prepareLayers(KwpDoc* doc, GlesSlideShow* r, int32_t newSlide, int32_t oldSlide) {
  r->createTextureSlots();
  paintLayers(doc, doc->getPageAt(newSlide), r->textureSlot(0), r->textureSlot(2));
  if (oldSlide > 0) paintLayers(doc, doc->getPageAt(oldSlide), r->textureSlot(1), r->textureSlot(3));
}

// The renderer's wait is over: the show moves on by itself.
int32_t moveOnFromRenderer(void* context, int32_t direction) {
  auto* doc = static_cast<KwpDoc*>(context);
  if (doc != presentation() || !KwpSlideShow::running(doc)) return 0;
  const int32_t from = KwpSlideShow::state(doc)->slide;
  const int32_t outcome = KwpSlideShow::play(doc, direction, 0);
  if (outcome == kKwpShowAtEnd) PostCoreNotify(kEndOfShowNotice);
  if (outcome == kKwpShowChange) playStation(doc, false, direction, from);
  followShow(doc);
  return outcome == kKwpShowChange ? 1 : 0;
}

void repaintFromRenderer(void* context, int32_t, int32_t, int32_t) {
  static_cast<KwpDoc*>(context)->requestRedraw(nullptr, false);
}

void playStation(KwpDoc* doc, bool first, int32_t action, int32_t fromSlide) {
  GlesSlideShow* r = rendererOf(doc);
  KwpSlideShowState* s = KwpSlideShow::state(doc);
  KwpPage* page = s != nullptr ? doc->getPageAt(s->slide) : nullptr;
  if (r == nullptr || page == nullptr || !r->canPlay()) return;
  const int32_t* info = s->info;
  if (!first && r->slideBitmap() != nullptr && g_showScreen != nullptr) {
    r->stopStation(false);
    if (page->renderToImage(&doc->m_view, r->slideBitmap(), true) == 0) return;
    if (GlesSlideShow::isLayered(info[0])) prepareLayers(doc, r, s->slide, fromSlide);
    r->updateStation(info[0], info[1], static_cast<uint8_t>(info[2]), info[3],
                     static_cast<uint8_t>(info[4]), action);
    return;
  }
  releaseRenderer(doc);
  KrDib* bitmap = KrDibNew();
  if (bitmap == nullptr) return;
  int32_t w = 0, h = 0;
  if (page->renderToImage(&doc->m_view, bitmap, true) == 0 || bitmap->bitCount() != 16) {
    delete bitmap;
    return;
  }
  bitmap->size(&w, &h);
  KrEngineContext* ctx = KrGetContext();
  const int32_t sw = ctx != nullptr && ctx->m_nCurScreenWidth >= w ? ctx->m_nCurScreenWidth : w;
  const int32_t sh = ctx != nullptr && ctx->m_nCurScreenHeight >= h ? ctx->m_nCurScreenHeight : h;
  const int32_t bytes = KrDibSizeFor(nullptr, sw, sh, 16);
  if (bytes > 0) g_screenBytes.assign(static_cast<size_t>(bytes), 0);
  g_showScreen = bytes > 0 ? KrDibNew() : nullptr;
  if (g_showScreen == nullptr ||
      g_showScreen->attachBuffer(g_screenBytes.data(), sw, sh, 16) != 1) {
    delete bitmap;
    releaseRenderer(doc);
    return;
  }
  GlesShowHost host;
  host.context = doc;
  host.navigate = &moveOnFromRenderer;
  host.notifyRedraw = &repaintFromRenderer;
  r->setHost(&host);
  if (GlesSlideShow::isLayered(info[0])) prepareLayers(doc, r, s->slide, 0);
  if (r->initStation(g_showScreen->dib(), (sw - w) / 2, (sh - h) / 2, bitmap, info[0], info[1],
                     static_cast<uint8_t>(info[2]), info[3], static_cast<uint8_t>(info[4]),
                     0) == 0) {
    releaseRenderer(doc);
  }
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
    releaseRenderer(doc);
    doc->m_view.dualShow.end();
    answer = KwpSlideShow::end(doc);
  } else {
    answer = KwpSlideShow::start(doc, KrGetI32(p, 0));
    // A second display of its own size shows the show as well.
    const int32_t dualW = KrGetI32(p, 12), dualH = KrGetI32(p, 16);
    if (answer == 1 && dualW > 0 && dualH > 0) doc->m_view.dualShow.begin(doc, dualW, dualH);
    if (answer == 1) playStation(doc, true, kKwpShowNext, 0);
  }
  followShow(doc);
  return answer;
}

int32_t KrPlaySlideShow(KrEngineCommand* command) {
  KwpDoc* doc = presentation();
  if (command == nullptr || doc == nullptr) return 0;
  const uint8_t* p = KrPayload(command);
  const int32_t action = KrGetI32(p, 0);
  const int32_t from = KwpSlideShow::state(doc)->slide;
  if (action == kKwpShowStopEffect) {
    if (GlesSlideShow* r = rendererOf(doc)) r->stopStation(true);
  }
  const int32_t outcome = KwpSlideShow::play(doc, action, KrGetI32(p, 4));
  if (outcome == kKwpShowAtEnd) PostCoreNotify(kEndOfShowNotice);
  if (outcome == kKwpShowChange) playStation(doc, false, action, from);
  if (outcome == kKwpShowBuild || outcome == kKwpShowChange) doc->m_view.dualShow.renderPage(doc);
  followShow(doc);
  return outcome == kKwpShowBuild || outcome == kKwpShowChange ? 1 : 0;
}

int32_t KrSyncSlideShowGL(KrEngineCommand*) {
  // The show hands back to the page view: it ends where it stands.
  KwpDoc* doc = presentation();
  if (doc == nullptr || !KwpSlideShow::running(doc)) return 0;
  const int32_t slide = KwpSlideShow::state(doc)->slide;
  releaseRenderer(doc);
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
  // A station the renderer plays completes on its own clock.
  GlesSlideShow* r = rendererOf(doc);
  if (r != nullptr && r->isPlaying()) {
    r->nextStation();
    if (!r->isPlaying()) KwpSlideShow::tick(doc);
    return true;
  }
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
