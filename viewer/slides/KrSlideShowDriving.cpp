#include "viewer/slides/KrSlideShowDriving.h"

#include <algorithm>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/services/KrUnits.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrShape.h"
#include "image/KrDib.h"
#include "kwp/model/document/KwpAnimation.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpViewportZoom.h"
#include "kwp/layout/KwpRelayout.h"
#include "kwp/view/GlesSlideShow.h"
#include "kwp/view/KwpSlideShow.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/screen/commands/KrCommandPosters.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/events/KrGuiEventHandlers_p.h"
#include "viewer/host/KrHostCallPosters.h"
#include "viewer/kwp/PaintKwpPendingLayout.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/slides/PaintKwpSlideImages.h"
#include "viewer/screen/extent/TextObjectsNeeds.h"
#include "viewer/screen/services/ViewerScreen.h"
#include "viewer/screen/zoom/ViewerZoom.h"

using namespace kr_handlers;

namespace {

// The timer-job word while a show started by the host runs.
constexpr int32_t kShowGesture = 1034;
// The host's notice that next was asked on the last slide.
constexpr int32_t kEndOfShowNotice = 14;
// The engine call that asks the host to repaint the show's slide area.
constexpr uint16_t kShowRedrawCall = 17;
constexpr uint16_t kShowRedrawEvent = 50;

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
// The host callback of the command that started the show: the renderer
// hands it back with each redraw so that the host hears about it.
KrEventProcessFn g_showCallback = nullptr;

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

// The zoom that fits a slide, with 240 twips to spare, to the screen: the
// show's pictures are painted at it, so that a slide larger than the screen
// shows whole instead of its top left corner. At most 400 %.
int32_t showFitZoom(KwpDoc* doc, const KwpPage* page) {
  return SlideShowFitZoom_KWP(page, doc->m_viewport.dpiX, doc->m_viewport.dpiY);
}

void playStation(KwpDoc* doc, bool first, int32_t action, int32_t fromSlide);

// The host's screen shows the started show's slide alone, fitted and
// centred (black around it): the view switches for the show, and the
// viewer's zoom, scroll and page follow it. The viewer's own are kept for
// the show's end.
void enterShowView(KwpDoc* doc) {
  KrEngineContext* ctx = KrGetContext();
  KwpSlideShowState* s = KwpSlideShow::state(doc);
  KrDocView* view = ctx != nullptr ? ctx->m_pDocument : nullptr;
  if (s == nullptr || view == nullptr || !KwpSlideShow::running(doc)) return;
  const bool first = s->stationEntered == 0;
  const int32_t zoom = view->m_nZoom, scrollX = view->m_nScrollX, scrollY = view->m_nScrollY;
  if (!FitSlideShowStation_KWP(view) || !first) return;
  s->savedViewerZoom = zoom;
  s->savedViewerScrollX = scrollX;
  s->savedViewerScrollY = scrollY;
}

// The viewer's zoom and scroll of before the show (read before the show's
// state is reset).
void leaveShowView(KwpDoc* doc) {
  KrEngineContext* ctx = KrGetContext();
  const KwpSlideShowState* s = KwpSlideShow::state(doc);
  KrDocView* view = ctx != nullptr ? ctx->m_pDocument : nullptr;
  if (s == nullptr || s->stationEntered == 0 || view == nullptr) return;
  if (s->savedViewerZoom > 0) view->m_nZoom = s->savedViewerZoom;
  view->m_nScrollX = s->savedViewerScrollX;
  view->m_nScrollY = s->savedViewerScrollY;
}

// The two layers of a slide for the layered transitions: its background
// (with the masters) and its objects over a transparent plane.
bool paintLayers(KwpDoc* doc, KwpPage* page, KrDib* background, KrDib* objects) {
  if (page == nullptr || background == nullptr || objects == nullptr) return false;
  return page->renderImage(&doc->m_view, background, 1) != 0 &&
         page->renderImage(&doc->m_view, objects, 2) != 0;
}

// Texture slots 0 and 2 take the new slide's layers, 1 and 3 the old one's.
void prepareLayers(KwpDoc* doc, GlesSlideShow* r, int32_t newSlide, int32_t oldSlide) {
  r->createTextureSlots();
  paintLayers(doc, doc->getPageAt(newSlide), r->textureSlot(0), r->textureSlot(2));
  if (oldSlide > 0) paintLayers(doc, doc->getPageAt(oldSlide), r->textureSlot(1), r->textureSlot(3));
}

// ---- object-animation steps ----
//
// A build step of the show is one click group of the slide: its sub-groups
// play one after another inside one step of the renderer, each record
// delayed by the sub-groups before it. The step's records, every object of
// the slide that shows during it (with its picture over a transparent plane)
// and the slide's background go to the renderer, which plays the step on its
// timer ticks.

// An effect without a duration of its own.
int32_t effectDuration(const KwpAnimEffect& e, size_t index) {
  return e.timingA > 0 ? e.timingA : index == 0 ? 1000 : 800;
}

// Whether an emphasis record of `kind` shows its object's changed look
// (the renderer's alternative picture).
bool showsChangedLook(int32_t category, int32_t kind) {
  if (category != kKwpAnimEmphasis) return false;
  switch (kind) {
    case 64: case 66: case 69: case 71: case 72: case 78: case 79: case 86: case 87: case 92:
      return true;
    default:
      return false;
  }
}

// Paints an emphasis record's changed look of its object into `alt`: for
// the fill-colour kinds (change fill colour, colour blend) the object with
// its fill in the effect's colour, for the others the object as it stands,
// so that it never drops out of the step.
void paintChangedLook(KwpDoc* doc, KwpPage* page, KwpFrame* f, int32_t kind, uint32_t colour, KrDib* alt) {
  auto* shape = dynamic_cast<KrShape*>(f->getShapeFormat());
  const bool recolour = shape != nullptr && (kind == 69 || kind == 78) && colour != kKwpAnimNoColour;
  KrFillFormat kept;
  if (recolour) {
    kept = shape->m_fill;
    shape->m_fill.reset(kFillSolid);
    shape->m_fill.setColor(colour);
  }
  KrPoint at;
  page->renderFramePicture(&doc->m_view, f, alt, &at);
  if (recolour) shape->m_fill = kept;
}

bool isStepObject(KwpDoc* doc, KwpPage* page, KwpFrame* f) {
  if (f->storedPage() != page || (f->m_nFlags2 & 0x08) != 0 || f->isInline()) return false;
  if (f->m_pAnchorLine != nullptr && f->m_pAnchorLine->m_nTop == -9999) return false;
  return !(f->m_nType == kKwpFrameInk && (doc->m_state[3] & 0x08) != 0);
}

// Whether click group `click` of the page begins by itself (after or with
// the previous effect).
bool startsByItself(const KwpAnimTree* tree, int32_t click) {
  const KwpAnimSubGroup* g = tree != nullptr ? tree->groupAt(tree->firstGroupOf(click)) : nullptr;
  if (g == nullptr || g->effects.empty()) return false;
  const int32_t start = g->effects.front()->startType;
  return start == kKwpAnimAfterPrevious || start == kKwpAnimWithPrevious;
}

// Prepares and starts build step `click` of the shown slide on the renderer:
// false when the step has no record the renderer plays or cannot start (it
// then ends on the next tick).
bool playObjectStep(KwpDoc* doc, GlesSlideShow* r, int32_t click) {
  KwpSlideShowState* s = KwpSlideShow::state(doc);
  KwpPage* page = s != nullptr ? doc->getPageAt(s->slide) : nullptr;
  if (r == nullptr || page == nullptr || !r->canPlay() || r->slideBitmap() == nullptr || click < 0) {
    return false;
  }
  KwpAnimTree* tree = page->getAnimSteps();
  if (tree == nullptr || click >= tree->clickCount()) return false;
  KwpViewportZoomScope zoom(doc, showFitZoom(doc, page));
  doc->m_view.releaseForSlideShow(doc, r->estimateMemory(doc, s->slide, false));
  r->clearAnimation(true);

  // The records, sub-group after sub-group.
  std::vector<SlideAnimationItem>& records = *r->animEntries();
  std::vector<KwpFrame*> targets;
  std::vector<uint32_t> colours;  // each record's effect colour
  const int32_t first = tree->firstGroupOf(click);
  const int32_t groups = static_cast<int32_t>(tree->clicks[static_cast<size_t>(click)]->groups.size());
  int32_t offset = 0;
  for (int32_t g = first; g < first + groups; ++g) {
    std::vector<KwpAnimEffect> effects;
    std::vector<KwpFrame*> shapes;
    page->collectStepShapes(g, nullptr, &effects, &shapes, nullptr);
    int32_t end = offset;
    for (size_t i = 0; i < effects.size() && i < shapes.size(); ++i) {
      const KwpAnimEffect& e = effects[i];
      SlideAnimationItem item;
      item.TargetId = e.frameId;
      item.Frame = shapes[i];
      item.Type = e.preset;
      item.Subtype = e.subtype;
      item.PresetType = e.category;
      item.Trigger = e.startType;
      item.Duration = effectDuration(e, records.size());
      item.Delay = offset + (e.timingB > 0 ? e.timingB : 0);
      end = std::max(end, item.Delay + item.Duration);
      records.push_back(item);
      targets.push_back(shapes[i]);
      colours.push_back(e.colour);
    }
    offset = end;
  }
  if (records.empty()) return false;
  r->setFrameAnimating();

  // Every object that shows during the step, in drawing order.
  const int32_t last = first + groups - 1;
  PictureSet* still = r->staticSet();
  KwpFrameList& ring = doc->m_floatFrames;
  for (KwpFrame* f = ring.first(); f != nullptr; f = ring.next(f)) {
    if (!isStepObject(doc, page, f)) continue;
    const bool animated = std::find(targets.begin(), targets.end(), f) != targets.end();
    if (!animated && !page->isShapeShownAtStep(first, f->m_nId, true) &&
        !page->isShapeShownAtStep(last, f->m_nId, true)) {
      continue;
    }
    KrDib* picture = KrDibNew();
    KrPoint at;
    if (picture == nullptr) break;
    if (page->renderFramePicture(&doc->m_view, f, picture, &at) == 0) {
      delete picture;
      continue;
    }
    int32_t w = 0, h = 0;
    picture->size(&w, &h);
    still->objects.push_back(f);
    still->pictures.push_back(picture);
    still->positions.push_back({at.x, at.y + h - 1});
  }
  if (page->renderImage(&doc->m_view, r->bgPicture(), 1) == 0) {
    r->clearAnimation(true);
    return false;
  }
  r->prepareAnimation();
  r->buildGroups();
  std::vector<KrDib*>* pictures = r->addPicturePairs(static_cast<int32_t>(records.size()));
  PictureSet* moving = r->animSet();
  // Positions are flipped by prepareAnimation: the pictures' own are set
  // after it, flipped the same way.
  int32_t slideH = 0, slideW = 0;
  r->slideBitmap()->size(&slideW, &slideH);
  for (size_t i = 0; i < records.size(); ++i) {
    KrDib* picture = pictures != nullptr && i < pictures->size() ? (*pictures)[i] : nullptr;
    KrPoint at;
    int32_t w = 0, h = 0;
    if (picture != nullptr && page->renderFramePicture(&doc->m_view, targets[i], picture, &at) != 0) {
      picture->size(&w, &h);
    }
    moving->objects.push_back(targets[i]);
    moving->positions.push_back({at.x, slideH - (at.y + h - 1) - 1});
    const SlideAnimationItem& item = records[i];
    if (showsChangedLook(item.PresetType, item.Type)) {
      if (KrDib* alt = r->altPicture(static_cast<int32_t>(i))) {
        paintChangedLook(doc, page, targets[i], item.Type, colours[i], alt);
      }
    }
  }
  r->setToAnimation(startsByItself(tree, click + 1));
  // The slide as it stands once the step has played.
  if (page->renderToImage(&doc->m_view, r->slideBitmap(), false) == 0) {
    r->clearAnimation(true);
    return false;
  }
  const int32_t* info = s->info;
  if (r->startAnimation(info[0], info[1], static_cast<uint8_t>(info[2]), info[3],
                        static_cast<uint8_t>(info[4])) == 0) {
    r->clearAnimation(true);
    return false;
  }
  return true;
}

// The first effect of the shown slide, when the show moved forward onto it
// and none of its steps has played.
bool firstAnimationOf(void* context, int32_t* entryClass, int32_t* trigger) {
  auto* doc = static_cast<KwpDoc*>(context);
  if (doc != presentation() || !KwpSlideShow::running(doc)) return false;
  const KwpSlideShowState* s = KwpSlideShow::state(doc);
  KwpPage* page = doc->getPageAt(s->slide);
  if (s->forward == 0 || s->buildStep != -1 || page == nullptr) return false;
  const KwpAnimTree* tree = page->getAnimSteps();
  const KwpAnimEffect* e = tree != nullptr ? tree->effectAt(1) : nullptr;
  if (e == nullptr) return false;
  if (entryClass != nullptr) *entryClass = e->category;
  if (trigger != nullptr) *trigger = e->startType;
  return true;
}

// The renderer's wait is over: the show moves on by itself.
int32_t moveOnFromRenderer(void* context, int32_t direction) {
  auto* doc = static_cast<KwpDoc*>(context);
  if (doc != presentation() || !KwpSlideShow::running(doc)) return 0;
  const int32_t from = KwpSlideShow::state(doc)->slide;
  const int32_t outcome = KwpSlideShow::play(doc, direction, 0);
  if (outcome == kKwpShowAtEnd) PostCoreNotify(kEndOfShowNotice);
  if (outcome == kKwpShowChange) playStation(doc, false, direction, from);
  // A step the renderer hands over to plays at once (no station to break).
  const bool stepped = outcome == kKwpShowBuild && direction == kKwpShowNext &&
                       playObjectStep(doc, rendererOf(doc), KwpSlideShow::state(doc)->buildStep);
  followShow(doc);
  return outcome == kKwpShowChange || stepped ? 1 : 0;
}

// The renderer drew into the screen picture: the document's views repaint,
// and the host that started the show is told to repaint the slide area
// (engine call {17, 12, event 50} answered with message 8).
void repaintFromRenderer(void* context, intptr_t handle, int32_t, int32_t) {
  static_cast<KwpDoc*>(context)->requestRedraw(nullptr, false);
  if (handle == 0) return;
  KrEngineCommand call{};
  call.nCode = kShowRedrawCall;
  call.nLength = 12;
  call.nEventType = kShowRedrawEvent;
  call.pfnCallback = reinterpret_cast<KrEventProcessFn>(handle);
  PostEngineCall5(&call, 0, 0);
}

void playStation(KwpDoc* doc, bool first, int32_t action, int32_t fromSlide) {
  GlesSlideShow* r = rendererOf(doc);
  KwpSlideShowState* s = KwpSlideShow::state(doc);
  KwpPage* page = s != nullptr ? doc->getPageAt(s->slide) : nullptr;
  if (r == nullptr || page == nullptr || !r->canPlay()) return;
  const int32_t* info = s->info;
  KwpViewportZoomScope zoom(doc, showFitZoom(doc, page));
  if (!first && r->slideBitmap() != nullptr && g_showScreen != nullptr) {
    r->stopStation(false);
    doc->m_view.releaseForSlideShow(doc, r->estimateMemory(doc, s->slide, false));
    if (page->renderToImage(&doc->m_view, r->slideBitmap(), true) == 0) return;
    if (GlesSlideShow::isLayered(info[0])) prepareLayers(doc, r, s->slide, fromSlide);
    r->updateStation(info[0], info[1], static_cast<uint8_t>(info[2]), info[3],
                     static_cast<uint8_t>(info[4]), action);
    return;
  }
  releaseRenderer(doc);
  doc->m_view.releaseForSlideShow(doc, r->estimateMemory(doc, s->slide, true));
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
  host.firstAnimation = &firstAnimationOf;
  r->setHost(&host);
  if (GlesSlideShow::isLayered(info[0])) prepareLayers(doc, r, s->slide, 0);
  if (r->initStation(g_showScreen->dib(), (sw - w) / 2, (sh - h) / 2, bitmap, info[0], info[1],
                     static_cast<uint8_t>(info[2]), info[3], static_cast<uint8_t>(info[4]),
                     reinterpret_cast<intptr_t>(g_showCallback)) == 0) {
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

bool ViewerSlidePicturesReady(KrDocView* view, int32_t index) {
  KwpDoc* doc = presentationOf(view);
  KwpPage* page = doc != nullptr ? doc->getPageAt(index + 1) : nullptr;
  return page != nullptr && (page->m_nPageFlags & KwpPage::kPicturesReady) != 0;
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

namespace {

// The screen size the host gives with a start or end of the show replaces
// the engine's (a size of 0 keeps that side). With a viewer document the
// screen is changed as for a screen-change event, so that its images follow;
// a size the screen change refuses leaves the screen as it is.
void takeRequestedScreen(int32_t width, int32_t height) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr || (width <= 0 && height <= 0)) return;
  const int32_t w = width > 0 ? width : ctx->m_nCurScreenWidth;
  const int32_t h = height > 0 ? height : ctx->m_nCurScreenHeight;
  if (w == ctx->m_nCurScreenWidth && h == ctx->m_nCurScreenHeight) return;
  if (ctx->m_pDocument != nullptr) {
    ViewerChangeScreen(ctx->m_pDocument, w, h, 0);
    return;
  }
  if (w < 10 || h < 10 || w > 32767 || h > 32767) return;
  ctx->m_nScreenWidth = ctx->m_nCurScreenWidth = w;
  ctx->m_nScreenHeight = ctx->m_nCurScreenHeight = h;
}

// After the show the zoom limits are the view's again (the fit zoom as the
// lowest).
void refreshZoomLimits() {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr || ctx->m_pDocument == nullptr) return;
  int32_t lo = 0, hi = 0;
  ViewerGetZoomRange(ctx->m_pDocument, &lo, &hi);
  if (lo > 0 && hi >= lo) {
    ctx->m_nZoomMin = lo;
    ctx->m_nZoomMax = hi;
  }
}

}  // namespace

int32_t KrRunSlideShow(KrEngineCommand* command) {
  KwpDoc* doc = presentation();
  if (command == nullptr || doc == nullptr) return 0;
  int32_t answer = 0;
  const uint8_t* p = KrPayload(command);
  const int32_t screenW = KrGetI32(p, 4), screenH = KrGetI32(p, 8);
  const bool keepSelection = KrGetU8(p, 20) != 0;
  // Layout an edit left pending is completed first: the show, and the view
  // after it, take every slide as laid out.
  if (KwpLayout::pendingPage(doc) != 0) {
    KrDocView* view = KrGetDocument();
    if (HasPendingLayout_KWP(view)) {
      LayPendingPages_KWP(view, 0);
    } else {
      KwpLayout::layoutPendingPages(doc, 0);
    }
  }
  takeRequestedScreen(screenW, screenH);
  if (KwpSlideShow::running(doc)) {
    // The host leaves the show on the screen it names: a wider than high
    // one is landscape.
    if (KrEngineContext* ctx = KrGetContext()) ctx->m_nOrientation = screenW > screenH ? 1 : 0;
    releaseRenderer(doc);
    g_showCallback = nullptr;
    doc->m_view.dualShow.end();
    leaveShowView(doc);
    answer = KwpSlideShow::end(doc);
    if (keepSelection) doc->m_view.restoreSelection();
    doc->m_view.savedSelObject = nullptr;
    if (answer == 1) {
      // The viewer's page is the view's again (the page shown before the show).
      KrEngineContext* ctx = KrGetContext();
      if (ctx != nullptr && ctx->m_pDocument != nullptr) ctx->m_pDocument->m_nCurPage = doc->m_view.currentPage;
      refreshZoomLimits();
    }
  } else {
    // The show drops the selection; a host that keeps it gets the selected
    // object back when the show ends.
    if (keepSelection) doc->m_view.saveSelection();
    answer = KwpSlideShow::start(doc, KrGetI32(p, 0));
    g_showCallback = answer == 1 ? command->pfnCallback : nullptr;
    if (answer == 1) enterShowView(doc);
    // A show on a second display of its own size is drawn into that
    // display's image, which becomes the host's screen, instead of through
    // the renderer.
    const int32_t dualW = KrGetI32(p, 12), dualH = KrGetI32(p, 16);
    if (answer == 1 && dualW > 0 && dualH > 0 && !doc->m_view.dualShow.begin(doc, dualW, dualH)) {
      // The second display asked for cannot be drawn: the show does not
      // start, and the view is as before it.
      leaveShowView(doc);
      KwpSlideShow::end(doc);
      g_showCallback = nullptr;
      answer = 0;
    }
    if (answer == 1 && !doc->m_view.dualShow.on()) playStation(doc, true, kKwpShowNext, 0);
    // A show that did not start leaves the selection as it was.
    if (answer != 1 && keepSelection) doc->m_view.restoreSelection();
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
  const bool dual = doc->m_view.dualShow.on();
  int32_t outcome = kKwpShowRefused;
  if (dual && KwpSlideShow::running(doc)) {
    // The second display shows whole slides: no build steps, every slide
    // from its start, and no step back before slide 1 or on past the last.
    const int32_t count = doc->getPageCount();
    if ((action == kKwpShowPrevious || action == kKwpShowFirst) && from <= 1) return 0;
    if ((action == kKwpShowNext || action == kKwpShowLast) && from >= count) return 0;
    if (action == kKwpShowPrevious || action == kKwpShowNext) {
      const int32_t target = KwpSlideShow::findVisible(doc, from, action);
      outcome = target != 0 ? KwpSlideShow::play(doc, kKwpShowGoTo, target)
                : action == kKwpShowNext ? kKwpShowAtEnd
                                         : kKwpShowRefused;
    } else {
      outcome = KwpSlideShow::play(doc, action, KrGetI32(p, 4));
    }
  } else {
    outcome = KwpSlideShow::play(doc, action, KrGetI32(p, 4));
  }
  if (outcome == kKwpShowAtEnd) PostCoreNotify(kEndOfShowNotice);
  if (outcome == kKwpShowChange && !dual) playStation(doc, false, action, from);
  if (outcome == kKwpShowBuild || outcome == kKwpShowChange) doc->m_view.dualShow.renderPage(doc);
  if (outcome == kKwpShowBuild && action == kKwpShowNext && !dual) {
    GlesSlideShow* r = rendererOf(doc);
    if (r != nullptr && r->slideBitmap() != nullptr) {
      r->stopStation(false);
      playObjectStep(doc, r, KwpSlideShow::state(doc)->buildStep);
    }
  }
  followShow(doc);
  return outcome == kKwpShowBuild || outcome == kKwpShowChange ? 1 : 0;
}

// The slide-object steps of commands 1032, 1036, 1037 and 1049 on a slide
// document: the slide pictures the host asks for (the thumbnail strip, one
// slide at an exact size, fitted into a box, at its own size).
int32_t KrRunSlideObjectStep(KrEngineCommand* command) {
  KrEngineContext* ctx = KrGetContext();
  if (command == nullptr || ctx == nullptr || KrGetDocumentClass(ctx->m_pDocument) != 3) return 0;
  const uint8_t* p = KrPayload(command);
  const int32_t a = KrGetI32(p, 0), b = KrGetI32(p, 4), c = KrGetI32(p, 8);
  switch (command->nCode) {
    case 1032:
      return SlideThumbnailStrip(ctx->m_pDocument, b, c, command->pfnCallback, command->nEventType);
    case 1036:
      return SlideImageExact(ctx->m_pDocument, a, b, c, command->pfnCallback, command->nEventType);
    case 1037:
      return SlideImageFitted(ctx->m_pDocument, a, b, c, command->pfnCallback, command->nEventType);
    case 1049:
      return SlideImageNative(ctx->m_pDocument, a, command->pfnCallback, command->nEventType);
    default:
      return 0;
  }
}

int32_t KrSyncSlideShowGL(KrEngineCommand*) {
  // The renderer's resources go and the show goes on in the page view from
  // the slide it stands on (its build steps start again).
  KwpDoc* doc = presentation();
  if (doc == nullptr || !KwpSlideShow::running(doc)) return 0;
  const int32_t slide = KwpSlideShow::state(doc)->slide;
  releaseRenderer(doc);
  leaveShowView(doc);
  KwpSlideShow::end(doc);
  const bool started = KwpSlideShow::start(doc, slide) == 1;
  if (started) enterShowView(doc);
  if (!started) {
    // The slide went under the show: it ends there.
    doc->m_view.dualShow.end();
    doc->m_view.currentPage = doc->m_view.firstVisiblePage = doc->m_view.lastVisiblePage = slide;
  } else if (doc->m_view.dualShow.on()) {
    doc->m_view.dualShow.renderPage(doc);
  }
  doc->requestRedraw(nullptr, false);
  followShow(doc);
  return 1;
}

bool KrSlideShowFinishWait() {
  KwpDoc* doc = presentation();
  GlesSlideShow* r = doc != nullptr && KwpSlideShow::running(doc) ? rendererOf(doc) : nullptr;
  return r != nullptr && r->isFinishWait();
}

bool KrSlideShowTick(int32_t* drawn) {
  if (drawn != nullptr) *drawn = 0;
  KwpDoc* doc = presentation();
  if (doc == nullptr || !KwpSlideShow::running(doc)) return false;
  // A station the renderer plays completes on its own clock.
  GlesSlideShow* r = rendererOf(doc);
  if (r != nullptr && r->isPlaying()) {
    const uint8_t answer = r->nextStation();
    if (drawn != nullptr && r->isEffect()) *drawn = answer;
    if (!r->isPlaying()) KwpSlideShow::tick(doc);
    return true;
  }
  KwpSlideShow::tick(doc);
  return true;
}

int32_t KrGetSlideShowPlay(int32_t* slide, int32_t* step) {
  KrDocView* view = KrGetDocument();
  if (view == nullptr) return 0;
  KwpDoc* doc = presentationOf(view);
  const bool running = doc != nullptr && KwpSlideShow::running(doc);
  // While the show runs the viewer's page is the shown slide.
  if (slide != nullptr) *slide = running ? KwpSlideShow::state(doc)->slide : view->m_nCurPage;
  if (step != nullptr) *step = running ? KwpSlideShow::state(doc)->buildStep : -1;
  return 1;
}

int32_t KrIsLastSlideShow(int32_t ignoreFollowing) {
  KwpDoc* doc = presentation();
  if (doc == nullptr) return 1;
  return KwpSlideShow::isLast(doc, ignoreFollowing != 0);
}

int32_t KrIsNextEffect() {
  KwpDoc* doc = presentation();
  GlesSlideShow* r = doc != nullptr && KwpSlideShow::running(doc) ? rendererOf(doc) : nullptr;
  return r != nullptr ? r->isNextEffect(doc) : 0;
}

int32_t KrIsSlideShowing() {
  KwpDoc* doc = presentation();
  return doc != nullptr && KwpSlideShow::running(doc) ? 1 : 0;
}

KrDib* ViewerDualViewScreen(int32_t* width, int32_t* height) {
  KwpDoc* doc = presentation();
  if (doc == nullptr || !KwpSlideShow::running(doc)) return nullptr;
  const KwpDualView& dual = doc->m_view.dualShow;
  if (!dual.on() || dual.bitmap() == nullptr || dual.bitmap()->bits() == nullptr) return nullptr;
  if (width != nullptr) *width = dual.width();
  if (height != nullptr) *height = dual.height();
  return dual.bitmap();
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

namespace {

// The shown slide: the show's while it runs, else the view's.
int32_t shownSlide(KwpDoc* doc) {
  return KwpSlideShow::running(doc) ? KwpSlideShow::state(doc)->slide : doc->m_view.currentPage;
}

}  // namespace

int32_t KrIsNoneEffect(int32_t direction, int32_t page) {
  KwpDoc* doc = presentation();
  if (doc == nullptr) return 1;
  const int32_t current = shownSlide(doc), count = doc->getPageCount();
  const KwpPage* shown = doc->getPageAt(current);
  const int32_t step = KwpSlideShow::running(doc) ? KwpSlideShow::state(doc)->buildStep : -1;
  const int32_t groups = shown != nullptr && shown->m_pAnimTiming != nullptr ? shown->m_pAnimTiming->clickCount() : 0;
  int32_t target = current;
  switch (direction) {
    case kKwpShowPrevious:
      // Back through a build step of the slide: nothing plays.
      if (step >= 0) return 1;
      target = current - 1;
      break;
    case kKwpShowNext:
      if (step + 1 < groups) return 0;
      target = current + 1;
      break;
    case kKwpShowGoTo:
      target = page;
      break;
    case kKwpShowFirst:
      target = 1;
      break;
    case kKwpShowLast:
      target = count;
      break;
    default:
      break;
  }
  if (target < 1 || target > count) return 1;
  const KwpPage* next = doc->getPageAt(target);
  if (next == nullptr) return 1;
  if (direction != kKwpShowPrevious && next->m_pAnimTiming != nullptr) {
    // A first effect that starts with the slide plays at once.
    const KwpAnimEffect* first = next->m_pAnimTiming->effectAt(1);
    if (first != nullptr && first->startType == kKwpAnimWithPrevious) return 0;
  }
  return next->m_nTransition == 0 ? 1 : 0;
}

int32_t KrIsWaiting() {
  KwpDoc* doc = presentation();
  if (doc == nullptr || !KwpSlideShow::running(doc)) return 0;
  GlesSlideShow* r = rendererOf(doc);
  if (r == nullptr || !r->isPlaying()) return 1;
  return r->isWaiting() ? 1 : 0;
}

void KrStopSlideEffect() {
  KwpDoc* doc = presentation();
  if (doc == nullptr) return;
  if (GlesSlideShow* r = rendererOf(doc)) r->stopStation(true);
}

int32_t KrStopFlicking() {
  KwpDoc* doc = presentation();
  if (doc == nullptr || doc->m_view.flickActive == 0) return 0;
  return doc->m_view.stopFlick(true, false);
}

int32_t KrGetSlideAreaForSlideShow(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
  KwpDoc* doc = presentation();
  KrEngineContext* ctx = KrGetContext();
  if (doc == nullptr || ctx == nullptr || !KwpSlideShow::running(doc)) return 0;
  if (left == nullptr && top == nullptr && right == nullptr && bottom == nullptr) return 0;
  const KwpPage* first = doc->getPageAt(1);
  const KwpPage* shown = doc->getPageAt(shownSlide(doc));
  if (first == nullptr) return 1;
  // A slide's size as the show paints it (at its fit zoom, as the page's
  // pictures are made).
  auto sizeOf = [doc](const KwpPage* page, int32_t* w, int32_t* h) {
    KwpViewportZoomScope zoom(doc, showFitZoom(doc, page));
    KrViewport vp = doc->m_viewport;
    *w = vp.toDevice(page->getWidth(), true);
    *h = vp.toDevice(page->getHeight(), false);
  };
  int32_t w = 0, h = 0;
  sizeOf(first, &w, &h);
  // The shown slide's right and bottom edges where the show places it:
  // centred on the screen. Slide 1's size is measured back from them.
  int32_t sw = w, sh = h;
  if (shown != nullptr && shown != first) sizeOf(shown, &sw, &sh);
  const int32_t x = (ctx->m_nCurScreenWidth - sw) / 2 + sw;
  const int32_t y = (ctx->m_nCurScreenHeight - sh) / 2 + sh;
  const int32_t l = x - w, t = y - h;
  if (left != nullptr) *left = l;
  if (top != nullptr) *top = t;
  if (right != nullptr) *right = l + w;
  if (bottom != nullptr) *bottom = t + h;
  return 1;
}
