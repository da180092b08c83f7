// The default bodies of the document model's calls into its neighbours; see
// KwpNeighbours.h.
#include "kwp/model/document/KwpNeighbours.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/context/KrEngineContext.h"
#include "common/text/KrString.h"
#include "equation/OmmlEquation.h"
#include "font/KrFontContext.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/shape/KrDrawingFigures.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeFormat.h"
#include "graphics/shape/KrShapePaint.h"
#include "image/KrDib.h"
#include "kwp/base/KwpMemo.h"
#include "kwp/base/KwpPaintViewport_p.h"
#include "kwp/base/KwpTimeSlice.h"
#include "kwp/base/KwpViewProps.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/document/KwpLayoutNeeds.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/frames/EquationFrameContent.h"
#include "kwp/model/frames/KrDrawShape.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpGrapAttr.h"
#include "kwp/model/frames/KwpPolyShape.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/records/KwpViewport.h"

namespace {

// Not owned: nothing here deletes it. Null means that the default object answers.
KwpNeighbours* g_pInstalled = nullptr;

}  // namespace

KwpNeighbours& KwpNeighbours::current() {
  // The default holds no state; one per process is enough.
  static KwpNeighbours fallback;
  // Looked up on each call, so a later install takes effect for the next caller, while a reference
  // kept from before still names the earlier object.
  return g_pInstalled != nullptr ? *g_pInstalled : fallback;
}

// The object must stay alive for as long as it is installed. Passing null brings the default back.
void KwpNeighbours::install(KwpNeighbours* neighbours) { g_pInstalled = neighbours; }

int32_t KwpNeighbours::viewMode(KwpView* view) { return view != nullptr ? view->mode() : 0; }

uint8_t KwpNeighbours::envOutputMode() {
  const KwpEnvState* env = KwpEnvState::current();
  return env != nullptr ? env->m_nOutputMode : 0;
}

uint8_t KwpNeighbours::viewStateByte(KwpView* view) { return view != nullptr ? view->show.running : 0; }

// Without a view the step is -1, which cannot be mistaken for a step: drawWithEffects counts steps
// from 0 up.
int32_t KwpNeighbours::viewAnimationStep(KwpView* view) { return view != nullptr ? view->show.buildStep : -1; }

bool KwpNeighbours::animationShows(KwpPage* page, const KwpFrame* frame, int32_t step) {
  // With no page or no frame there is no animation to consult, so the answer is that it shows; the
  // order of the tests also guards the two dereferences after them.
  return page == nullptr || frame == nullptr || page->shownAtBuildStep(frame->m_nId, step);
}

int32_t KwpNeighbours::viewPointerMode(KwpView* view) {
  return view != nullptr ? view->pointerState : 0;
}

int32_t KwpNeighbours::viewPreviousPointerMode(KwpView* view) {
  return view != nullptr ? view->prevPointerState : 0;
}

int32_t KwpNeighbours::viewZoom(KwpView* view) {
  return view != nullptr ? view->zoom : KwpView::kDefaultZoom;
}

void KwpNeighbours::viewSetZoom(KwpView* view, int32_t zoom) {
  // A zoom of zero or less is ignored and the view keeps the one it has.
  if (view != nullptr && zoom > 0) view->setZoom(zoom, false);
}

int32_t KwpNeighbours::viewFirstVisibleDocY(KwpView* view) {
  if (view == nullptr) return 0;
  // Frame rectangles are 32-bit twips; a canvas origin past them saturates.
  int64_t y = view->originY;
  return y > INT32_MAX ? INT32_MAX : y < INT32_MIN ? INT32_MIN : static_cast<int32_t>(y);
}

void KwpNeighbours::viewVisibleRange(KwpView* view, int32_t* first, int32_t* last) {
  // Without a view the range is 1 to 0, which is empty, so a loop from first to last runs no pass.
  // Either output may be null when the caller wants only the other.
  if (first != nullptr) *first = view != nullptr ? view->firstVisiblePage : 1;
  if (last != nullptr) *last = view != nullptr ? view->lastVisiblePage : 0;
}

bool KwpNeighbours::viewPageOrigin(KwpView* view, int32_t pageNumber, KrPoint* out) {
  // One page at a time has no page position, but its scroll origin still
  // places it (a page centred on the screen, a slide in the show), as it
  // places the page's rectangle for the hit tests and the caret.
  if (view == nullptr || out == nullptr) return false;
  // The origin is found by sending the page's own corner (0, 0) through the view's conversion. On
  // false, out is left untouched.
  KrPoint pt(0, 0);
  view->docToScreenPointByNumber(pageNumber, &pt);
  *out = pt;
  return true;
}

bool KwpNeighbours::viewSlideRect(KwpView* view, int32_t pageNumber, KrRect* out) {
  const KwpDoc* doc = view != nullptr ? view->m_pDoc : nullptr;
  // Only documents of view kind 3 have a slide rectangle; both slide sides must be positive and
  // page numbers start at 1. A false return leaves out as it was.
  if (doc == nullptr || out == nullptr || doc->m_nViewKind != 3) return false;
  if (doc->m_nSlideW <= 0 || doc->m_nSlideH <= 0 || pageNumber < 1) return false;
  KrRect r(0, 0, doc->m_nSlideW, doc->m_nSlideH);
  view->docToScreenRectByNumber(pageNumber, &r);
  *out = r;
  return true;
}

// All the conditions must hold together: view kind 3, the view's marking switch, bit 2 of its
// layout flags, a mode other than 17 and at least two pages. Only then is the page number compared
// with the current page.
bool KwpNeighbours::viewMarksCurrentSlide(KwpView* view, int32_t pageNumber) {
  KwpDoc* doc = view != nullptr ? view->m_pDoc : nullptr;
  if (doc == nullptr || doc->m_nViewKind != 3 || view->markCurrentSlide == 0) return false;
  if ((view->layoutFlags & 2) == 0) return false;
  if (view->mode() == 17 || doc->getPageCount() < 2) return false;
  // Only among several slides on the screen: one slide alone is not marked.
  if (view->lastVisiblePage <= view->firstVisiblePage) return false;
  return pageNumber == view->currentPage;
}

void KwpNeighbours::viewFillViewport(KwpView* view, KwpViewport* viewport) {
  if (view == nullptr || viewport == nullptr) return;
  // Each value is taken over only when positive, so a view that has not set its resolution or zoom
  // leaves the viewport's own value in place.
  if (view->resX > 0) viewport->dpiX = view->resX;
  if (view->resY > 0) viewport->dpiY = view->resY;
  if (view->zoom > 0) viewport->zoom = view->zoom;
}

void KwpNeighbours::viewDocToScreenRect(KwpView* view, const KwpPage* page, KrRect* rect) {
  // The rectangle is converted in place; without a view it keeps the coordinates it came with.
  if (view != nullptr) view->docToScreenRect(page, rect);
}

uint32_t KwpNeighbours::viewProperty(KwpView* view, int32_t index) {
  // The view's own document has precedence; the current document answers when there is no view or
  // the view has none. With neither, the property reads 0.
  const KwpDoc* doc = view != nullptr && view->m_pDoc != nullptr ? view->m_pDoc : KwpDoc::current();
  return doc != nullptr ? static_cast<uint32_t>(KwpGetViewProp(doc->m_viewport.viewProps, index)) : 0;
}

void KwpNeighbours::viewSetRepaintBytes(KwpView* view) {
  if (view != nullptr) view->repaintPending[0] = view->repaintPending[1] = 1;
}

// The frame is measured against the current document, not one found from the frame, so the
// document that holds the frame must be current when this is called.
int32_t KwpNeighbours::layoutTextExtent(KwpFrame* frame) {
  KwpDoc* doc = KwpDoc::current();
  return doc != nullptr && frame != nullptr ? KwpLayout::getTextExtent(doc, frame, false) : 0;
}

void KwpNeighbours::layoutRelayoutLinkedFrames(KwpFrame* frame) {
  KwpDoc* doc = KwpDoc::current();
  if (doc != nullptr && frame != nullptr) KwpLayout::relayoutLinkedFrames(doc, frame, false);
}

bool KwpNeighbours::memoMarkerPosition(void* memo, KrPoint* out) {
  if (memo == nullptr || out == nullptr) return false;
  // The cast is unchecked: memo must really point to a KwpMemo.
  const KwpMemo* m = static_cast<const KwpMemo*>(memo);
  *out = KrPoint(m->markerX, m->markerY);
  return true;
}

void KwpNeighbours::checkTimeSlice() { KwpCheckTimeSlice(); }

bool KwpNeighbours::rotateImage(KrDib* image, int32_t angle) {
  if (image == nullptr || image->dib() == nullptr) return false;
  // rotate returns a separate image that this function must delete. Its pixels are moved across
  // rather than the object being swapped, so pointers others hold to image stay valid. When no
  // turned image comes back, image keeps its pixels and its mask.
  KrDib* turned = image->rotate(angle);
  if (turned == nullptr) return false;
  // The turned pixels move into the caller's image; its mask goes with its
  // old shape.
  image->dropMask();
  const bool taken = image->takeDib(turned, 0) != 0;
  delete turned;
  return taken;
}

uint16_t KwpNeighbours::engineModeWord() {
  const KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr ? ctx->m_nModeFlags : 0;
}

namespace {

// Finds a frame's format by frame type. For type 4 and types 6 to 10 the content object is itself
// the format; for other types the frame carries one separately. The cast relies on that pairing of
// type and content, so a new frame type whose content is a format has to be added here and in
// hasShapeFormat. The result may be null.
KrShapeFormat* formatOf(const KwpFrame* frame) {
  if (frame == nullptr) return nullptr;
  uint8_t t = frame->m_nType;
  if (t == 4 || (t >= 6 && t <= 10)) return static_cast<KrShapeFormat*>(frame->content());
  return frame->shapeFormat();
}

// Null for a null format as well as for one that is not a KrShape, so callers need a single test.
KrShape* shapeOf(const KwpFrame* frame) { return dynamic_cast<KrShape*>(formatOf(frame)); }

}  // namespace

// Copies the format into the flat attribute record. Without a format nothing is written, and the
// shadow and picture fields are written only when the frame has them, so the caller must start
// with a record whose defaults are meaningful.
void KwpNeighbours::shapeFillGrapAttr(const KwpFrame* frame, KwpGrapAttr* a) {
  const KrShapeFormat* s = formatOf(frame);
  if (s == nullptr || a == nullptr) return;
  const KrLineFormat& line = s->m_line;
  a->lineColour = static_cast<int32_t>(line.m_crColor);
  a->lineWidth = line.m_nWidth;
  a->lineValue1 = static_cast<int32_t>(line.styleWord());
  a->lineValue2 = line.m_nAlpha;
  a->arrowStart = line.startKind();
  a->arrowStartSize = line.startSize();
  a->arrowEnd = line.endKind();
  a->arrowEndSize = line.endSize();
  const KrFillFormat& fill = s->m_fill;
  a->fillKind = fill.m_nType;
  a->fillColour = static_cast<int32_t>(fill.m_crColor);
  a->fillValue1 = static_cast<int32_t>(fill.m_crBackColor);
  a->fillValue2 = fill.m_nGradientStyle;
  a->fillValue3 = fill.m_nAlpha;
  if (s->hasShadow()) {
    const KrShadowFormat* shadow = s->m_pShadow;
    a->shadowValue = shadow->m_nShadowType;
    a->shadowOffset = KrPoint(shadow->m_nOffsetX, shadow->m_nOffsetY);
    // The direction the shadow falls, in degrees from the x axis (y down).
    int32_t degrees = 0;
    if (shadow->m_nOffsetX != 0 || shadow->m_nOffsetY != 0) {
      // atan2 gives -180 to 180 and negative angles are lifted by a full turn. Offsets (0, 30)
      // give 90, straight down; (30, -30) give -45, which becomes 315, up and to the right.
      degrees = static_cast<int32_t>(std::lround(std::atan2(static_cast<double>(shadow->m_nOffsetY),
                                                            static_cast<double>(shadow->m_nOffsetX)) *
                                                 180.0 / 3.14159265358979323846));
      if (degrees < 0) degrees += 360;
      degrees %= 360;
    }
    a->shadowDirection = degrees;
  }
  // A picture frame names its picture.
  const bool picture = frame->m_nType == kKwpFramePicture || (frame->m_nFlags1 & 0x80) != 0;
  // Both parts are needed: the frame must be a picture frame by type or by flag 0x80, and its
  // format must actually hold a picture.
  if (picture && s->m_pPicture != nullptr) {
    a->pictureName = s->m_pPicture->m_strName;
    a->pictureId = static_cast<int32_t>(s->m_pPicture->m_nPictureId);
  }
}

int32_t KwpNeighbours::shapeAngle(const KwpFrame* frame) {
  KrShapeFormat* f = formatOf(frame);
  return f != nullptr ? f->rotation() : 0;
}

void KwpNeighbours::setShapeAngle(KwpFrame* frame, int32_t angle) {
  if (KrShapeFormat* f = formatOf(frame)) f->m_nRotation = angle;
}

bool KwpNeighbours::shapeFlipH(const KwpFrame* frame) {
  KrShapeFormat* f = formatOf(frame);
  return f != nullptr && f->m_bFlipH != 0;
}

bool KwpNeighbours::shapeFlipV(const KwpFrame* frame) {
  KrShapeFormat* f = formatOf(frame);
  return f != nullptr && f->m_bFlipV != 0;
}

void KwpNeighbours::toggleShapeFlip(KwpFrame* frame, bool horizontal) {
  KrShapeFormat* f = formatOf(frame);
  if (f == nullptr) return;
  // Bound by reference so that one line flips whichever side was chosen; any non-zero value counts
  // as flipped and becomes 0.
  uint8_t& flip = horizontal ? f->m_bFlipH : f->m_bFlipV;
  flip = flip ? 0 : 1;
}

int32_t KwpNeighbours::shapeOutlineWidth(const KwpFrame* frame) {
  KrShapeFormat* f = formatOf(frame);
  // An invisible line reports width 0 even if its format still stores one, so callers reserve no
  // room for it.
  if (f == nullptr || f->isLineInvisible()) return 0;
  return f->m_line.m_nWidth;
}

bool KwpNeighbours::shapeOutlineDrawn(const KwpFrame* frame) {
  KrShapeFormat* f = formatOf(frame);
  return f != nullptr && !f->isLineInvisible();
}

int32_t KwpNeighbours::shapePresetKind(const KwpFrame* frame) {
  KrShape* s = shapeOf(frame);
  // -1 stands for a frame without a KrShape. It lies outside every range tested by
  // shapeIsLineOrConnector and shapeCanHaveArrows, so both answer false for it.
  return s != nullptr ? s->presetNumber() : -1;
}

bool KwpNeighbours::shapeRotationLocked(const KwpFrame* frame) {
  KrShape* s = shapeOf(frame);
  // A frame without a KrShape counts as not locked.
  return s != nullptr && s->m_bRotationEnabled == 0;
}

bool KwpNeighbours::shapeHasTextEffect(const KwpFrame* frame) {
  KrShape* s = shapeOf(frame);
  return s != nullptr && s->isTextEffect() && s->m_pTextPath != nullptr;
}

bool KwpNeighbours::shapeIsLineOrConnector(const KwpFrame* frame) {
  int32_t n = shapePresetKind(frame);
  return n == 20 || (n >= 32 && n <= 40);
}

bool KwpNeighbours::shapeCanHaveArrows(const KwpFrame* frame) {
  int32_t n = shapePresetKind(frame);
  // These ranges include 20 and 32 to 40, so whatever shapeIsLineOrConnector accepts can have
  // arrows too. Keep that true when changing either list.
  return n == 19 || n == 20 || (n >= 32 && n <= 52) || (n >= 85 && n <= 88) ||
         (n >= 178 && n <= 181);
}

// Computes how much of the grown picture lies outside the frame on each side, in the order left,
// top, right, bottom. False, with f unwritten, when there is no shape, no effect and no 3D body,
// or no area.
bool KwpNeighbours::shapeEffectExtents(const KwpFrame* frame, float* f) {
  KrShape* s = shapeOf(frame);
  if (s == nullptr || f == nullptr || !(s->hasEffectsEnabled() || s->has3D())) return false;
  const KrRect& r = frame->m_rect;
  // The box starts at (0, 0), so a negative left or top in the bounds below is exactly the
  // overhang on that side.
  const KrRect box(0, 0, r.right - r.left, r.bottom - r.top);
  // How far the effects (or the extruded body) reach past each side, as
  // fractions of the grown size.
  KrRectF b = s->has3D() ? s->outerBounds(box, 0) : s->effectBounds(box);
  double w = box.right, h = box.bottom;
  // Bounds that stay inside the box count as no overhang. For a 100 by 50 box with bounds from -10
  // to 120 across, left is 10, right is 20 and the grown width is 130, so f[0] is about 0.077 and
  // f[2] about 0.154.
  double left = std::max(0.0, -double(b.left)), top = std::max(0.0, -double(b.top));
  double right = std::max(0.0, double(b.right) - w), bottom = std::max(0.0, double(b.bottom) - h);
  double tw = w + left + right, th = h + top + bottom;
  // Written as a negation so that a NaN size is refused as well as zero, before the divisions.
  if (!(tw > 0) || !(th > 0)) return false;
  f[0] = static_cast<float>(left / tw);
  f[1] = static_cast<float>(top / th);
  f[2] = static_cast<float>(right / tw);
  f[3] = static_cast<float>(bottom / th);
  return true;
}

bool KwpNeighbours::hasShapeFormat(const KwpFrame* frame) {
  if (frame == nullptr) return false;
  uint8_t t = frame->m_nType;
  // The content of a drawing frame is its shape.
  if (t == 4 || (t >= 6 && t <= 10)) return frame->content() != nullptr;
  return frame->shapeFormat() != nullptr;
}

void KwpNeighbours::drawWithEffects(KwpFrame* frame, KwpView* view, KrPainter* painter,
                                    const KrRect* clip) {
  if (frame == nullptr) return;
  // While the show plays a step forward, the frames that step animates are
  // painted for the step itself: its turning effects are the play's own.
  const bool forStep = view != nullptr && view->show.running != 0 && view->show.effectRunning != 0 &&
                       view->show.forward != 0 && view->show.buildStep >= 0;
  frame->drawWithEffects(view, painter, clip, 0, forStep);
}

bool KwpNeighbours::placeholderShowsPrompt(const KwpFrame* frame) {
  const KwpDoc* doc = KwpDoc::current();
  return frame != nullptr && (frame->showsPrompt(doc, true) || frame->showsContentIcons(doc));
}

void KwpNeighbours::placeholderDraw(KwpFrame* frame, KwpView* view, KrPainter* painter) {
  if (frame == nullptr) return;
  const KwpDoc* doc = KwpDoc::current();
  // The icons first: the prompt marks the text for layout, which the icons
  // wait for.
  frame->drawPlaceholderIconsIfShown(view, painter, doc, nullptr, false);
  frame->insertPrompt(view, painter, doc, nullptr);
}

void KwpNeighbours::placeholderDrawOutline(KwpFrame* frame, KwpView* view, KrPainter* painter,
                                           const KrRect& rect) {
  if (frame != nullptr) frame->drawPlaceholderOutline(view, painter, nullptr, rect, false);
}

KrDib* KwpNeighbours::embeddedImage(int32_t which) {
  KwpEnvState* env = KwpEnvState::current();
  if (env == nullptr) return nullptr;
  if (which == 0 || which == 1) return env->markerPicture(which);
  // Numbers 0 and 1 are the page markers and 3 to 6 map to placeholder pictures 0 to 3, so 5 asks
  // for picture 2; 2 and the rest give null. The environment owns the picture, and the caller must
  // not delete it.
  return which >= 3 && which <= 6 ? env->placeholderPicture(which - 3) : nullptr;
}

void KwpNeighbours::drawCentredText(KrPainter* painter, const KrRect& rect, const KrString& text,
                                    int32_t size, uint32_t colour) {
  if (painter == nullptr) return;
  // The size in pixels under the paint viewport; the text measured by the
  // font engine (without one it measures 0 and starts at the centre).
  const KrViewport* vp = KwpPaintViewport();
  // Without a paint viewport the size is taken as twips at 96 dots per inch, 1440 / 96 = 15 to a
  // pixel: size 200 gives 13. The result is raised to at least 1 pixel below.
  int32_t px = size > 0 ? (vp != nullptr ? vp->toDevice(size, false) : size / 15) : 0;
  if (px < 1) px = 1;
  KrFontContext font;
  font.setSize(px, 1);
  font.setColor(colour);
  const int32_t width = std::max(font.textWidth(&text), 0);
  // The font chosen below is a local object, so the painter's previous one has to be put back
  // before this function returns; otherwise the painter would point at a destroyed font.
  KrFontContext* previous = painter->m_pFont;
  painter->selectFont(&font);
  painter->setColorRef(colour);
  painter->drawText(&text, (rect.left + rect.right) / 2 - width / 2, (rect.top + rect.bottom) / 2 - px / 2,
                    0);
  painter->selectFont(previous);
}

bool KwpNeighbours::contentHitTest(const KwpFrame* frame, int32_t x, int32_t y,
                                   int32_t /*tolerance*/) {
  const KrDrawShape* shape = KrDrawShape::ofFrame(frame);
  // The tolerance argument has no effect here; the shape decides from the point and the frame
  // alone.
  return shape != nullptr && shape->hitTest(x, y, frame);
}

bool KwpNeighbours::contentBounds(const KwpFrame* frame, KrRect* out) {
  const KrDrawShape* shape = KrDrawShape::ofFrame(frame);
  if (shape == nullptr || out == nullptr) return false;
  // Works on a copy, so neither ordering the edges nor growing for the line alters the frame's own
  // rectangle.
  KrRect r = frame->m_rect;
  r.normalize();
  growByLine(shape->m_line, &r);
  *out = r;
  return true;
}

void KwpNeighbours::equationDraw(KwpFrame* frame, KwpView* /*view*/, KrPainter* painter,
                                 const KrPoint& /*origin*/) {
  // The equation is placed through the viewport of the paint in progress, so without one nothing
  // is drawn.
  const KrViewport* vp = KwpPaintViewport();
  if (frame == nullptr || painter == nullptr || vp == nullptr) return;
  EquationFrameContent* content = EquationFrameContent::ofFrame(frame);
  OmmlEquation* eq = content != nullptr ? content->equation() : nullptr;
  if (eq == nullptr) return;
  MathDevice device;
  device.dpiX = vp->dpiX;
  device.dpiY = vp->dpiY;
  device.zoom = vp->zoom;
  device.originX = vp->offsetX;
  device.originY = vp->offsetY;
  device.scrollX = vp->scrollX;
  device.scrollY = vp->scrollY;
  const KrRect& r = frame->m_rect;
  // The area takes its corner from the frame but its size from the equation, so a frame whose
  // rectangle is out of step with the formula does not stretch it.
  content->draw(painter, device, KrRect(r.left, r.top, r.left + eq->width(), r.top + eq->height()));
}

void KwpNeighbours::contentDraw(KwpFrame* frame, KwpView* /*view*/, KrPainter* painter,
                                const KrPoint& /*origin*/) {
  KrDrawShape* shape = KrDrawShape::ofFrame(frame);
  if (shape != nullptr) shape->draw(painter, frame, frame->m_rect, KwpPaintViewport(), false);
}

// The counterpart of toggleShapeFlip for frames whose content is a KrDrawShape. The result tells
// the caller whether there was one to flip.
bool KwpNeighbours::contentToggleFlip(KwpFrame* frame, bool horizontal) {
  KrDrawShape* shape = KrDrawShape::ofFrame(frame);
  if (shape == nullptr) return false;
  uint8_t& flip = horizontal ? shape->m_bFlipH : shape->m_bFlipV;
  flip = flip != 0 ? 0 : 1;
  return true;
}

bool KwpNeighbours::contentIsClosed(const KwpFrame* frame) {
  // Only frames of type 8 can be open; others count as closed, as does a type 8 frame without a
  // shape. The test also has to come before the cast to KwpPolyShape below, which is unchecked.
  if (frame == nullptr || frame->m_nType != 8) return true;
  const KrDrawShape* shape = KrDrawShape::ofFrame(frame);
  return shape == nullptr || static_cast<const KwpPolyShape*>(shape)->m_bClosed != 0;
}

void KwpNeighbours::tableDraw(KwpFrame* frame, KwpView* view, KrPainter* painter,
                              const KrRect* clip) {
  KwpTable::draw(frame, painter, view, clip, 0);
}

void KwpNeighbours::shapeDraw(KwpFrame* frame, KwpView* /*view*/, KrPainter* painter,
                              const KrRect& deviceRect, bool /*plain*/) {
  KrShape* shape = shapeOf(frame);
  const KrViewport* vp = KwpPaintViewport();
  if (shape == nullptr || painter == nullptr || vp == nullptr || !shape->isVisible()) return;
  const KrRect& r = frame->m_rect;
  ShapeDrawView drawView{static_cast<int16_t>(vp->dpiX), static_cast<int16_t>(vp->dpiY), vp->zoom, 0};
  drawView.pPainter = painter;
  // The box carries only the frame's size. The position comes from deviceRect, whose left and top
  // are passed to draw, and the outline must be built before that call.
  const KrRect box(0, 0, r.right - r.left, r.bottom - r.top);
  // The outline is built for the zoom it is painted at.
  shape->buildGeometry(box, drawView.zoom, drawView.resX, drawView.resY);
  shape->draw(&drawView, painter, box, deviceRect.left, deviceRect.top, 0);
}
