// Frame drawing: one frame through the painter, by type, with rotation
// through the view's layer device and a bitmap cache for rotated, flipped or
// styled text.
#include <algorithm>
#include <new>
#include <optional>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "image/KrDib.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/base/KwpModelLinks_p.h"
#include "kwp/model/document/KwpNeighbours.h"
#include "kwp/base/KwpPaintViewport_p.h"

namespace {

KwpNeighbours& nb() { return KwpNeighbours::current(); }

const KrViewport* g_pPaintViewport = nullptr;

constexpr uint32_t kSourceCopy = 0x00CC0020;
// The background of a text cache: a light grey-green that the 16-bit images
// keep exactly and that plain white text never comes near. Its pixels are
// left out when the cache reaches the page, so the shape's fill and whatever
// lies below show through around the turned text. (A key a step below white
// in each channel took white glyphs for background: turned white text kept
// only its soft edges.)
constexpr uint32_t kTextCacheKey = 0x00E0E8E0;
constexpr int32_t kCacheLimit = 1000;

bool isDrawingType(uint8_t t) { return t == 4 || (t >= 6 && t <= 10); }
bool isTextType(uint8_t t) { return t == 2 || t == 3 || t == 16 || t == 18 || t == 19 || t == 20; }

// Keeps the text of a fixed word-processor text box inside the box for a
// scope: across it reaches the box's edges, down its insets. The caller's
// clip comes back at the end, also when the pass ends by an engine
// exception; a box outside the clip draws nothing.
class TextBoxClip {
 public:
  TextBoxClip(KrPainter* painter, const KwpFrame& frame) {
    if (frame.m_bClipsText == 0 || frame.m_nVertical != 0 || frame.getRotation() != 0) return;
    KrRect inner = frame.m_rect;
    inner.top += std::max(0, frame.m_textInsets[1]);
    inner.bottom -= std::max(0, frame.m_textInsets[3]);
    if (inner.bottom <= inner.top) inner.bottom = inner.top + 1;
    m_clip.emplace(painter, inner);
  }
  bool hidden() const { return m_clip && m_clip->hidden(); }

 private:
  std::optional<KwpPaintClipScope> m_clip;
};
bool isPromptPlaceholder(int32_t k) { return (k >= 2 && k <= 6) || (k >= 12 && k <= 14); }
bool isContinuous(const KwpDoc* doc) { return (doc->m_flags[3] & 0x40) != 0; }
bool isLocked(const KwpDoc* doc) { return (doc->m_flags[1] & 0x08) != 0; }

int32_t dibWidth(const KrDib* dib) {
  int32_t w = 0, h = 0;
  if (dib != nullptr) dib->size(&w, &h);
  return w;
}
int32_t dibHeight(const KrDib* dib) {
  int32_t w = 0, h = 0;
  if (dib != nullptr) dib->size(&w, &h);
  return h;
}

// A new 16-bit image, or null.
KrDib* newImage(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return nullptr;
  KrDib* dib;
  try {
    dib = new KrDib();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (dib->create(width, height, 16) == 0) {
    delete dib;
    return nullptr;
  }
  return dib;
}

// The turn the page layer gives a frame: its rotation plus a half turn
// when it is flipped top to bottom; none in Word documents, whose frames
// draw their own.
int32_t LayerTurnOf(const KwpFrame* f) {
  const KwpDoc* doc = KwpDoc::current();
  if (doc != nullptr && (doc->m_nDocType == kKwpDocDoc || doc->m_nDocType == kKwpDocDocx)) {
    return 0;
  }
  return (NormalizeAngle360(f) + (f->isFlippedV() ? 180 : 0)) % 360;
}

// The turn of a frame's cached text: the layer's, but in Word documents
// the frame's own rotation.
int32_t TextTurnOf(const KwpFrame* f) {
  const KwpDoc* doc = KwpDoc::current();
  if (doc != nullptr && (doc->m_nDocType == kKwpDocDoc || doc->m_nDocType == kKwpDocDocx)) {
    return NormalizeAngle360(f);
  }
  return LayerTurnOf(f);
}

// Upright text (not turned on the page, whatever the frame's flips) is
// cached over a copy of what lies below it on the page, so the soft edges
// of its glyphs blend with the real background and the cache goes back as
// a plain copy. Turned text cannot take the page below along: its cache
// keys out one colour instead.
bool isUpright(const KwpFrame* f) { return TextTurnOf(f) == 0; }

// The page image an upright frame's cache copies its background from: the
// painter's target, when it has pixels of the cache's depth.
KrDib* backdropOf(const KwpFrame* f, KrPainter* painter) {
  if (painter == nullptr || !isUpright(f)) return nullptr;
  KrDib* target = painter->m_pTarget;
  if (target == nullptr || target->bits() == nullptr || target->bitCount() != 16) return nullptr;
  return target;
}

// Fills `image` with the part of `page` under the device rectangle `where`,
// scaled to the image; what lies beyond the page's edges stays white.
void copyBackdrop(KrDib* page, const KrRect& where, KrDib* image) {
  int32_t pw = 0, ph = 0, iw = 0, ih = 0;
  page->size(&pw, &ph);
  image->size(&iw, &ih);
  const int32_t w = where.right - where.left, h = where.bottom - where.top;
  KrPainter painter;
  if (w <= 0 || h <= 0 || !painter.begin(image)) return;
  painter.fillTarget(0x00FFFFFF);
  const int32_t l = std::max(where.left, 0), t = std::max(where.top, 0);
  const int32_t r = std::min(where.right, pw), b = std::min(where.bottom, ph);
  if (r <= l || b <= t) return;
  const double sx = static_cast<double>(iw) / w, sy = static_cast<double>(ih) / h;
  const int32_t dl = static_cast<int32_t>((l - where.left) * sx);
  const int32_t dt = static_cast<int32_t>((t - where.top) * sy);
  const int32_t dr = static_cast<int32_t>((r - where.left) * sx + 0.5);
  const int32_t db = static_cast<int32_t>((b - where.top) * sy + 0.5);
  if (dr <= dl || db <= dt) return;
  painter.stretchImage(dl, dt, dr - dl, db - dt, page, l, t, r - l, b - t, kSourceCopy, nullptr);
}

// No colour is keyed out.
constexpr uint32_t kNoKey = 0xFFFFFFFFu;

// The area a frame's text cache covers, in page coordinates: the frame's
// bounds, and for upright text the laid-out lines too, so that text running
// out of its box is not cut off at the box's edge. (Turned text turns about
// the middle of its bounds and keeps to them.)
void cacheBounds(KwpFrame* f, KrRect* out) {
  f->getBounds(out, 2, false);
  KwpLinkedText* text = f->linkedText();
  KwpDoc* doc = KwpDoc::current();
  if (text == nullptr || doc == nullptr || !isUpright(f)) return;
  for (KwpLine* line = text->first(); line != nullptr; line = text->nextInList(line)) {
    if (line->ownerFrame() != f) continue;
    if (KwpLineState::unplaced(line) || !KwpLineState::laidOut(line) || KwpLineState::pending(line)) {
      continue;
    }
    KrRect r;
    if (KwpLayout::getLineTextRect(doc, f, line, &r) == 0 || r.isEmpty()) continue;
    out->left = std::min(out->left, r.left);
    out->top = std::min(out->top, r.top);
    out->right = std::max(out->right, r.right);
    out->bottom = std::max(out->bottom, r.bottom);
  }
}

// The painter's rotation word for the duration of a scope.
class RotationScope {
 public:
  RotationScope(KrPainter* painter, int32_t angle) : m_pPainter(painter) {
    m_nSaved = painter->m_nRotation;
    painter->m_nRotation = static_cast<int16_t>(angle % 360);
  }
  ~RotationScope() { m_pPainter->m_nRotation = m_nSaved; }

 private:
  KrPainter* m_pPainter;
  int16_t m_nSaved;
};

void frameRectWith(KrPainter* painter, const KrRect& r, uint32_t style, int32_t width, uint8_t red,
                   uint8_t green, uint8_t blue) {
  KrPen pen(style, width, red, green, blue);
  KrPen* old = painter->selectPen(&pen);
  painter->frameRect(r.left, r.top, r.right, r.bottom);
  painter->selectPen(old);
}

}  // namespace

const KrViewport* KwpPaintViewport() {
  if (g_pPaintViewport != nullptr) return g_pPaintViewport;
  KwpDoc* doc = KwpDoc::current();
  return doc != nullptr ? &doc->m_viewport : nullptr;
}

KwpPaintViewportScope::KwpPaintViewportScope(const KrViewport* viewport)
    : m_pPrevious(g_pPaintViewport) {
  g_pPaintViewport = viewport;
}

KwpPaintViewportScope::~KwpPaintViewportScope() { g_pPaintViewport = m_pPrevious; }

KwpPaintClipScope::KwpPaintClipScope(KrPainter* painter, const KrRect& pageRect)
    : m_pPainter(painter) {
  KrRect c = pageRect;
  if (const KrViewport* vp = KwpPaintViewport()) vp->rectToDevice(&c, true);
  m_saved = painter->getClipRect();
  if (m_saved.right > m_saved.left && m_saved.bottom > m_saved.top) {
    c.left = std::max(c.left, m_saved.left);
    c.top = std::max(c.top, m_saved.top);
    c.right = std::min(c.right, m_saved.right);
    c.bottom = std::min(c.bottom, m_saved.bottom);
  }
  if (c.right <= c.left || c.bottom <= c.top) {
    m_bHidden = true;
    return;
  }
  painter->setClipRect(&c);
  m_bSet = true;
}

KwpPaintClipScope::~KwpPaintClipScope() {
  if (m_bSet) m_pPainter->setClipRect(&m_saved);
}

void KwpLinkDeleteRenderCache(KrDib* dib, int32_t, int32_t) { delete dib; }

void KwpFrame::getDeviceRect(KrRect* out) const {
  if (out == nullptr) return;
  *out = m_rect;
  if (const KrViewport* vp = KwpPaintViewport()) vp->rectToDevice(out, true);
}

int32_t KwpFrame::drawOnLayer(KwpView* view, KrPainter* painter, const KrPoint* offset) {
  if (painter == nullptr) return 0;
  if (isGroup()) {
    if (KwpFrameList* members = memberList()) {
      for (KwpFrame* m = members->first(); m != nullptr; m = members->next(m)) {
        m->drawOnLayer(view, painter, offset);
      }
    }
    return 1;
  }
  KrRect dev;
  getDeviceRect(&dev);
  if (offset != nullptr) dev.offset(offset->x, offset->y);
  if (!isLine() && (dev.right == dev.left || dev.bottom == dev.top)) return 0;
  const int32_t angle = LayerTurnOf(this);

  nb().viewOpenLayer(view, painter, dev, angle);
  int32_t savedRotation = getRotation();
  bool ownRotation = nb().shapeDrawsOwnRotation(this);
  if (!ownRotation) setRotation(0);
  uint8_t savedMemberDraw = m_layoutFlags[1];
  m_layoutFlags[1] = 1;
  nb().viewResetTransform(view);
  const KrRect saved = m_rect;
  moveTo(0, 0, saved.right - saved.left, saved.bottom - saved.top);
  KIB_TRY(KrGetContext()) { draw(view, painter, nullptr); }
  KIB_CATCH(failure) {
    // A frame that fails to paint leaves the pass going.
    (void)failure;
  }
  m_layoutFlags[1] = savedMemberDraw;
  nb().viewRestoreTransform(view);
  moveTo(saved.left, saved.top, saved.right, saved.bottom);
  if (!ownRotation) setRotation(savedRotation);
  nb().viewCloseLayer(view, painter);
  return 1;
}

bool KwpFrame::isVisibleIn(KwpView* view, const KrRect* clip) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr) return false;
  if (isContinuous(doc)) {
    if (m_pAnchorLine != nullptr && m_pAnchorLine->getState1()) return false;
    int32_t first = nb().viewFirstVisibleDocY(view);
    KrEngineContext* ctx = KrGetContext();
    int64_t screenH = ctx != nullptr ? ctx->m_nCurScreenHeight : 0;
    int64_t zoom = nb().viewZoom(view);
    int64_t span = zoom > 0 ? screenH * 14400000 / (zoom * std::max(1, doc->m_viewport.dpiY)) : 0;
    if (m_rect.bottom < first || m_rect.top > first + span) return false;
  }
  if (m_nVisible == 0) return false;
  if (nb().viewStateByte(view) != 0 && nb().viewPointerMode(view) != 15 &&
      !nb().animationShows(m_pPage, this, nb().viewAnimationStep(view))) {
    return false;
  }
  if (m_nType == kKwpFrameRect && isContinuous(doc) && m_pOwner == &doc->m_floatFrames) {
    return false;
  }
  if (clip == nullptr) return true;
  KrRect b;
  getBounds(&b, 4, false);
  if (const KrViewport* vp = KwpPaintViewport()) vp->rectToDevice(&b, true);
  return b.left <= clip->right && b.right >= clip->left && b.top <= clip->bottom &&
         b.bottom >= clip->top;
}

int32_t KwpFrame::drawUnavailable(KrPainter* painter, KwpDoc* doc, const KrRect& dev) {
  int32_t w = dev.right - dev.left, h = dev.bottom - dev.top;
  if ((m_nFlags6 & 0x01) == 0 || (w <= 0 && h <= 0) || painter == nullptr) return 0;
  frameRectWith(painter, dev, 1, 2, 255, 185, 171);
  int32_t icon = 35;
  if (w < 35 || h < 35) icon = std::min(w, h);
  float zoomFactor = nb().viewZoomFactor(doc != nullptr ? &doc->m_view : nullptr);
  float factor = zoomFactor != 0.0f ? zoomFactor / 2.0f : 1.0f;
  int32_t size = static_cast<int32_t>(icon * factor);
  if (KrDib* image = nb().embeddedImage(2)) {
    painter->stretchImage(dev.left, dev.top, size, size, image, 0, 0, dibWidth(image),
                          dibHeight(image), kSourceCopy, nullptr);
  }
  return 1;
}

void KwpFrame::drawGuide(KrPainter* painter, const KrRect& rect) {
  KwpDoc* doc = KwpDoc::current();
  if (painter == nullptr || doc == nullptr || nb().envOutputMode() != 0 || (m_nFlags4 & 0x20)) {
    return;
  }
  if (isLocked(doc)) return;
  uint32_t style = 1;
  uint8_t r = 210, g = 210, b = 210;
  switch (m_nType) {
    case kKwpFrameBody:
      if (isContinuous(doc)) return;
      break;
    case kKwpFrameTextBox: {
      // Text boxes get theirs only when the host asks for text-box guides.
      if ((doc->m_docOptions & 0x10) == 0) return;
      if (nb().hasShapeFormat(this)) {
        int32_t preset = nb().shapePresetKind(this);
        if ((preset != 1 && preset != 202) || nb().shapeOutlineDrawn(this)) return;
      }
      style = 2;
      break;
    }
    case kKwpFrameNotes:
      r = 223, g = 223, b = 255;
      break;
    case kKwpFrameHeader:
    case kKwpFrameFooter: {
      if (isContinuous(doc)) return;
      int32_t state = nb().viewHeaderFooterState(&doc->m_view);
      if ((state == 0 || state == 1 || state == 3) && isBlank()) return;
      r = 223, g = 223, b = 255;
      break;
    }
    default:
      return;
  }
  RotationScope rotation(painter, NormalizeAngle360(this));
  frameRectWith(painter, rect, style, 1, r, g, b);
}

void KwpFrame::drawShape(KwpView* view, KrPainter* painter, const KrRect* clip, const KrRect& rect,
                         bool plain) {
  KwpDoc* doc = KwpDoc::current();
  if (painter == nullptr || doc == nullptr) return;
  if (rect.left == rect.right && rect.top == rect.bottom) return;
  if (doc->m_nViewKind == 3) {
    nb().placeholderDrawOutline(this, view, painter, rect);
  } else {
    drawGuide(painter, rect);
  }
  if (!nb().hasShapeFormat(this)) return;
  int32_t preset = nb().shapePresetKind(this);
  if (preset == -1) return;
  // An object set as a character in the text of a box, cell or note paints
  // its shape only inside that frame's text area (its picture is cut there,
  // not squeezed). The body's text takes objects as wide as the page.
  std::optional<KwpPaintClipScope> inlineClip;
  if ((m_nFlags1 & 0x03) == 0x03 && m_pAnchorLine != nullptr && m_layoutFlags[1] == 0) {
    const KwpFrame* owner = m_pAnchorLine->ownerFrame();
    if (owner != nullptr && owner->m_nType != kKwpFrameBody) {
      KrRect insets;
      owner->getTextArea(&insets);
      KrRect area(owner->m_rect.left + insets.left, owner->m_rect.top + insets.top,
                  owner->m_rect.right - insets.right, owner->m_rect.bottom - insets.bottom);
      if (area.right < area.left) area.right = area.left;
      if (area.bottom < area.top) area.bottom = area.top;
      inlineClip.emplace(painter, area);
      if (inlineClip->hidden()) return;
    }
  }
  if (doc->m_nDocType == kKwpDocHtml || doc->m_nDocType == kKwpDocHtmlFamily ||
      (preset >= 136 && preset <= 175)) {
    nb().shapeDraw(this, view, painter, rect, true);
    return;
  }
  nb().shapeDrawShadow(this, view, painter, rect);
  nb().shapeDraw(this, view, painter, rect, plain);
}

void KwpFrame::drawTextLines(KwpView* view, KrPainter* painter, const KrRect* clip) {
  nb().layoutDrawTextLines(view, painter, this, clip);
}

void KwpFrame::draw(void* viewArg, KrPainter* painter, const KrRect* clip) {
  KwpView* view = static_cast<KwpView*>(viewArg);
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || painter == nullptr) return;
  if (!isVisibleIn(view, clip)) return;
  // While the pen's marks are hidden its ink and drawings are not painted.
  if ((doc->m_nPenDisplay & KwpDoc::kPenMarksHidden) != 0 &&
      (m_nType == kKwpFrameInk || (m_nPenFlags & kPenDrawing) != 0)) {
    return;
  }
  KIB_TRY(KrGetContext()) {
    KrRect dev;
    getDeviceRect(&dev);
    if (drawUnavailable(painter, doc, dev) == 0) {
      drawShape(view, painter, clip, dev, false);
      uint8_t t = m_nType;
      // Prompts belong to the editing view: never in the show, in a page
      // rendered as the show renders it, or in output.
      const bool prompting = doc->m_nViewKind == 3 && nb().placeholderShowsPrompt(this) &&
                             nb().viewPointerMode(view) != 15 && nb().viewStateByte(view) == 0 &&
                             nb().envOutputMode() != 1;
      // A placeholder whose text is kept as a picture keeps its prompt,
      // outline and icons in that picture instead: they are painted once.
      KwpLine* first = isTextType(t) ? firstLine(this) : nullptr;
      const bool textDrawable = first != nullptr && first->m_nTop != kKwpLineUnplaced;
      const bool promptCached =
          prompting && textDrawable && m_layoutFlags[1] == 0 && needsBitmap();
      if (prompting && !promptCached) nb().placeholderDraw(this, view, painter);
      if (isGroup()) {
        if (KwpFrameList* members = memberList()) {
          for (KwpFrame* m = members->first(); m != nullptr; m = members->next(m)) {
            m->m_layoutFlags[1] = m_layoutFlags[1];
            m->m_nDrawMarker = m_nDrawMarker;
          }
          members->drawGuarded(view, painter, clip, -1, false);
          for (KwpFrame* m = members->first(); m != nullptr; m = members->next(m)) {
            m->m_layoutFlags[1] = 0;
          }
        }
      } else if (isTextType(t)) {
        std::optional<TextBoxClip> boxClip;
        if (m_bClipsText != 0 && m_layoutFlags[1] == 0) boxClip.emplace(painter, *this);
        if (textDrawable && !(boxClip && boxClip->hidden())) {
          if (m_layoutFlags[1] == 0) {
            if (needsBitmap()) {
              drawTextCached(view, painter, clip, promptCached);
            } else {
              drawTextLines(view, painter, clip);
            }
          } else if (nb().directDrawing()) {
            drawTextLines(view, painter, clip);
          } else if (m_layoutFlags[2] != 0 && painter->m_pTarget != nullptr) {
            KrDib* target = painter->m_pTarget;
            KrDib* text = renderTextImage(view, clip, dibWidth(target), dibHeight(target));
            if (text != nullptr) {
              painter->drawImage(0, 0, text, 0, 0, dibWidth(text), dibHeight(text), kSourceCopy,
                                 nullptr);
              delete text;
            }
          }
        }
      } else if (isDrawingType(t)) {
        RotationScope rotation(painter, NormalizeAngle360(this));
        nb().contentDraw(this, view, painter, KrPoint(m_rect.left, m_rect.top));
      } else if (t == kKwpFrameTable) {
        nb().tableDraw(this, view, painter, clip);
      } else if (t == kKwpFrameInk) {
        bool shown;
        if (nb().viewStateByte(view) != 0) {
          shown = false;
        } else if (doc->m_bPenEdit == 0) {
          shown = doc->m_bInkVisible != 0 || (isLocked(doc) && nb().engineModeWord() != 0x4002);
        } else {
          shown = nb().viewSecondStateByte(view) == 0;
        }
        if (shown) {
          uint8_t inkMode = m_layoutFlags[0];
          nb().inkDraw(this, view, painter, clip, inkMode > 1 ? 0 : 1 - inkMode);
        }
      } else if (t == kKwpFrameEquation) {
        nb().equationDraw(this, view, painter, KrPoint(m_rect.left, m_rect.top));
      }
    }
  }
  KIB_CATCH(failure) {
    // The frame's own guard: the pass goes on with the next frame.
    (void)failure;
  }
  int32_t k = m_nPlaceholderKind;
  if (((k >= 2 && k <= 6) || (k >= 11 && k <= 14)) && (m_nFlags6 & 0x02) != 0) {
    nb().layoutRelayoutLinkedFrames(this);
    m_nFlags6 = static_cast<uint8_t>(m_nFlags6 & ~0x02);
  }
}

bool KwpFrame::needsBitmap() {
  if (!isTextType(m_nType)) return m_nType == 2 || m_nType == 3 || m_nType == 16;
  KwpDoc* doc = KwpDoc::current();
  if (doc != nullptr && doc->m_nDocType == kKwpDocDoc) return false;
  // Slide placeholders are repainted often while a slide is edited: their
  // text is always kept as a picture, except in output (printing, PDF),
  // where the text stays text.
  if (isPromptPlaceholder(m_nPlaceholderKind) && nb().envOutputMode() != 1) return true;
  bool styled = NormalizeAngle360(this) != 0 || isFlippedV() ||
                (nb().hasShapeFormat(this) && nb().shapeHasTextEffect(this));
  if (!styled) return false;
  KwpLinkedText* text = linkedText();
  if (text != nullptr && text->getCount() == 1 && nb().layoutIsSingleLine(this)) return false;
  return m_rect.right != m_rect.left && m_rect.bottom != m_rect.top && !isLine();
}

bool KwpFrame::keepsCache(KwpView* view) {
  if (nb().viewPointerMode(view) == 15 || nb().viewPreviousPointerMode(view) == 15) return false;
  return nb().viewPointerMode(view) == 10 || nb().viewKeepsCacheState(view);
}

bool KwpFrame::needsRender(KwpView* view, KrPainter* painter, const KrRect* clip) {
  if (m_pRenderCache == nullptr) return true;
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return false;
  // An upright cache holds the page as it lay below the frame when it was
  // made (a page painted twice over, as pictures of frames are, differs
  // below between the passes): outside the modes that keep caches it is
  // always made again.
  if (isUpright(this) && !keepsCache(view)) return true;
  int32_t cw = dibWidth(m_pRenderCache), ch = dibHeight(m_pRenderCache);
  if (cw >= kCacheLimit || ch >= kCacheLimit) return false;
  if (keepsCache(view)) {
    nb().viewSetRepaintBytes(view);
    return false;
  }
  KrRect b;
  cacheBounds(this, &b);
  if (const KrViewport* vp = KwpPaintViewport()) vp->rectToDevice(&b, true);
  int32_t w = b.right - b.left, h = b.bottom - b.top;
  int32_t limit = nb().viewLargestBitmap(view);
  if (limit > 0 && (cw > limit || ch > limit) && m_layoutFlags[1] == 0) {
    KwpLinkDeleteRenderCache(m_pRenderCache, 1, 0);
    m_pRenderCache = nullptr;
    return true;
  }
  // Kept only at exactly one tenth of difference in each direction.
  bool keep = std::abs(cw - w) * 10 == w && std::abs(ch - h) * 10 == h;
  return !keep;
}

KrDib* KwpFrame::renderTextImage(KwpView* view, const KrRect* clip, int32_t width, int32_t height) {
  KrDib* image = newImage(width, height);
  if (image == nullptr) return nullptr;
  KrPainter painter;
  if (painter.begin(image)) drawTextLines(view, &painter, clip);
  return image;
}

namespace {

// The page's mapping moved (and scaled, when the cache is drawn smaller than
// the frame) so that the frame's bounds start at the cache image's origin:
// what is drawn into the cache in page coordinates lands inside it.
class CacheViewport {
 public:
  CacheViewport(KwpFrame* frame, float renderScale) {
    const KrViewport* current = KwpPaintViewport();
    if (current == nullptr) return;
    m_vp = *current;
    if (renderScale > 0.0f && renderScale < 1.0f)
      m_vp.zoom = std::max(1, static_cast<int32_t>(m_vp.zoom * renderScale));
    KrRect b;
    cacheBounds(frame, &b);
    m_vp.rectToDevice(&b, true);
    m_vp.offsetX -= b.left;
    m_vp.offsetY -= b.top;
    m_scope.emplace(&m_vp);
  }
  CacheViewport(const CacheViewport&) = delete;
  CacheViewport& operator=(const CacheViewport&) = delete;

 private:
  KrViewport m_vp;
  std::optional<KwpPaintViewportScope> m_scope;  // ends before m_vp
};

// Starts a painter on a cache image of the frame: over a copy of the page
// below an upright frame, over the keyed colour otherwise.
bool beginCache(KwpFrame* frame, KrPainter* pagePainter, KrDib* image, KrPainter* painter) {
  KrDib* page = backdropOf(frame, pagePainter);
  if (page != nullptr) {
    KrRect b;
    cacheBounds(frame, &b);
    if (const KrViewport* vp = KwpPaintViewport()) vp->rectToDevice(&b, true);
    copyBackdrop(page, b, image);
  }
  if (!painter->begin(image)) return false;
  if (page == nullptr) painter->fillTarget(isUpright(frame) ? 0x00FFFFFF : kTextCacheKey);
  return true;
}

}  // namespace

// The clip is in page pixels and means nothing inside the cache: the
// frame's text is drawn whole.
bool KwpFrame::renderToCache(KwpView* view, KrPainter* pagePainter, const KrRect* /*clip*/,
                             KrDib* image) {
  if (image == nullptr) return false;
  KrPainter painter;
  if (!beginCache(this, pagePainter, image, &painter)) return false;
  CacheViewport mapping(this, m_fRenderScale);
  drawTextLines(view, &painter, nullptr);
  return true;
}

// The clip is the cache's own area (its origin the frame's bounds): the
// image is made that size and the frame's marks of an empty placeholder,
// its outline, prompt and icons, are painted into it.
bool KwpFrame::renderPlaceholderToCache(KwpView* view, KrPainter* pagePainter,
                                        const KrRect* clip, KrDib* image) {
  if (image == nullptr) return false;
  if (m_pRenderCache != nullptr && m_pRenderCache->bits() != nullptr && keepsCache(view)) {
    nb().viewSetRepaintBytes(view);
    return false;
  }
  if (clip == nullptr || clip->right <= clip->left || clip->bottom <= clip->top) return false;
  const int32_t w = clip->right - clip->left, h = clip->bottom - clip->top;
  if ((dibWidth(image) != w || dibHeight(image) != h) && image->create(w, h, 16) == 0) {
    return false;
  }
  KrPainter own;
  if (!beginCache(this, pagePainter, image, &own)) return false;
  {
    CacheViewport mapping(this, m_fRenderScale);
    const KwpDoc* doc = KwpDoc::current();
    KrRect dev;
    getDeviceRect(&dev);
    drawPlaceholderOutline(view, &own, nullptr, dev, true);
    // The icons before the prompt: a painted prompt marks the frame for
    // layout, and the icons of a frame so marked wait for that layout.
    drawPlaceholderIconsIfShown(view, &own, doc, nullptr, true);
    insertPrompt(view, &own, doc, nullptr);
  }
  m_fRenderScale = 1.0f;
  return true;
}


bool KwpFrame::drawRotatedInto(KwpView* view, KrPainter* /*painter*/, const KrRect& deviceRect,
                               KrDib* image) {
  if (image == nullptr || m_pRenderCache == nullptr) return false;
  KrPainter painter;
  if (!painter.begin(image)) return false;
  if (isUpright(this)) {
    // Upright: the cache, background and all, scaled back to the frame.
    painter.stretchImage(0, 0, dibWidth(image), dibHeight(image), m_pRenderCache, 0, 0,
                         dibWidth(m_pRenderCache), dibHeight(m_pRenderCache), kSourceCopy, nullptr);
    return true;
  }
  painter.fillTarget(kTextCacheKey);
  // The text takes the frame's flips as the page layer gives them: a flip
  // top to bottom is a half turn (the text reads upside down, not in a
  // mirror), a flip from side to side leaves it readable. Word documents
  // keep the frame's own rotation only.
  painter.m_nRotation = static_cast<int16_t>(TextTurnOf(this));
  const KrRect dest(0, 0, dibWidth(image), dibHeight(image));
  const KrRect src(0, 0, dibWidth(m_pRenderCache), dibHeight(m_pRenderCache));
  painter.stretchImageBits(&dest, m_pRenderCache->dib(), &src, kTextCacheKey, kSourceCopy,
                           m_pRenderCache->bits(), nullptr);
  return true;
}

void KwpFrame::blitCache(KwpView* view, KrPainter* painter, const KrRect* clip, KrDib* image) {
  if (painter == nullptr || image == nullptr) return;
  KrRect b;
  cacheBounds(this, &b);
  if (const KrViewport* vp = KwpPaintViewport()) vp->rectToDevice(&b, true);
  if (image->dib() != nullptr) {
    const KrRect src(0, 0, dibWidth(image), dibHeight(image));
    const uint32_t key = isUpright(this) ? kNoKey : kTextCacheKey;
    painter->stretchImageBits(&b, image->dib(), &src, key, kSourceCopy, image->bits(), nullptr);
  }
  if (image == m_pRenderCache) return;
  int32_t w = dibWidth(image), h = dibHeight(image);
  int32_t limit = nb().viewLargestBitmap(view);
  if (limit > 0 && (w > limit || h > limit)) {
    double f = std::min(static_cast<double>(limit) / w, static_cast<double>(limit) / h);
    w = std::max(1, static_cast<int32_t>(w * f));
    h = std::max(1, static_cast<int32_t>(h * f));
  }
  KrDib* copy = newImage(w, h);
  if (copy == nullptr) return;
  KrPainter p;
  if (!p.begin(copy)) {
    delete copy;
    return;
  }
  p.stretchImage(0, 0, w, h, image, 0, 0, dibWidth(image), dibHeight(image), kSourceCopy, nullptr);
  if (m_pRenderCache != nullptr) KwpLinkDeleteRenderCache(m_pRenderCache, 1, 0);
  m_pRenderCache = copy;
}

void KwpFrame::drawTextCached(KwpView* view, KrPainter* painter, const KrRect* clip,
                              bool asPlaceholder) {
  if (!needsRender(view, painter, clip)) {
    blitCache(view, painter, clip, m_pRenderCache);
    return;
  }
  KrRect b;
  cacheBounds(this, &b);
  if (const KrViewport* vp = KwpPaintViewport()) vp->rectToDevice(&b, true);
  int32_t w = b.right - b.left, h = b.bottom - b.top;
  if (w <= 0 || h <= 0) return;
  int32_t oldZoom = nb().viewZoom(view);
  int32_t rw = w, rh = h;
  bool lowered = false;
  // Turned text is cached at no more than 1000 pixels a side. Upright text
  // keeps its resolution: its cache is made afresh at each paint and,
  // drawn smaller and stretched, a wide slide title came out blurred on
  // every screen wider than 1000 pixels.
  if ((w > kCacheLimit || h > kCacheLimit) && oldZoom > 0 && !isUpright(this)) {
    double factor = static_cast<double>(std::max(w, h)) / kCacheLimit;
    int32_t newZoom = static_cast<int32_t>(oldZoom / factor);
    m_fRenderScale = static_cast<float>(newZoom) / static_cast<float>(oldZoom);
    nb().viewSetZoom(view, newZoom);
    lowered = true;
    rw = std::max(1, static_cast<int32_t>(w * m_fRenderScale));
    rh = std::max(1, static_cast<int32_t>(h * m_fRenderScale));
  }
  KrDib* text = newImage(rw, rh);
  const KrRect area(0, 0, rw, rh);
  bool rendered =
      text != nullptr && (asPlaceholder ? renderPlaceholderToCache(view, painter, &area, text)
                                        : renderToCache(view, painter, clip, text));
  if (rendered) {
    if (m_pRenderCache != nullptr) KwpLinkDeleteRenderCache(m_pRenderCache, 1, 0);
    m_pRenderCache = text;
    text = nullptr;
    KrDib* image = newImage(w, h);
    if (image != nullptr) drawRotatedInto(view, painter, b, image);
    if (lowered) nb().viewSetZoom(view, oldZoom);
    lowered = false;
    if (image != nullptr) {
      blitCache(view, painter, clip, image);
      delete image;
    }
  }
  delete text;
  if (lowered) nb().viewSetZoom(view, oldZoom);
  m_fRenderScale = 0.0f;
  // An upright cache made without the page's pixels would cover what lies
  // below the text wherever it went back: it is not kept.
  if (isUpright(this) && backdropOf(this, painter) == nullptr && m_pRenderCache != nullptr) {
    KwpLinkDeleteRenderCache(m_pRenderCache, 1, 0);
    m_pRenderCache = nullptr;
  }
}

int32_t KwpFrame::renderToImage(KwpView* view, KrDib* image) {
  const KrViewport* current = KwpPaintViewport();
  if (image == nullptr || current == nullptr) return 0;
  KrRect dev;
  getDeviceRect(&dev);
  int32_t w = dev.right - dev.left, h = dev.bottom - dev.top;
  if (w <= 0 || h <= 0 || image->create(w, h, 16) == 0) return 0;
  // The same mapping, moved so that the frame lands at the image origin.
  KrViewport vp = *current;
  vp.offsetX -= dev.left;
  vp.offsetY -= dev.top;
  KwpPaintViewportScope scope(&vp);
  KrPainter painter;
  if (!painter.begin(image)) return 0;
  painter.fillTarget(0x00FFFFFF);
  draw(view, &painter, nullptr);
  return 1;
}

int32_t KwpFrame::renderToRotatedImage(KwpView* view, KrDib* image) {
  uint8_t saved = m_nDrawMarker;
  m_nDrawMarker = 1;
  int32_t done = renderToImage(view, image);
  m_nDrawMarker = saved;
  if (done == 0) return 0;
  int32_t angle = NormalizeAngle360(this);
  if (angle != 0) nb().rotateImage(image, angle);
  return 1;
}

void KwpFrame::releaseCache(int32_t a, int32_t b) {
  if (m_pRenderCache != nullptr) KwpLinkDeleteRenderCache(m_pRenderCache, a, b);
  m_pRenderCache = nullptr;
  if (isGroup()) {
    if (KwpFrameList* members = memberList()) {
      for (KwpFrame* m = members->first(); m != nullptr; m = members->next(m)) {
        m->releaseCache(a, b);
      }
    }
    return;
  }
  if (!nb().hasShapeFormat(this)) return;
  if (m_nFlags1 & 0x80) nb().shapeReleasePicture(this, a, b);
  nb().shapeFreeCachedDrawing(this);
}

void KwpFrame::releasePicture() {
  if (isGroup()) {
    if (KwpFrameList* members = memberList()) {
      for (KwpFrame* m = members->first(); m != nullptr; m = members->next(m)) {
        if (m->isGroup() || (m->m_nFlags1 & 0x80)) m->releasePicture();
      }
    }
    return;
  }
  if ((m_nFlags1 & 0x80) && nb().hasShapeFormat(this)) nb().shapeReleasePicture(this, 0, 0);
}
