// Text effects (presets 136 to 175): the text-path record and the classic
// shadow turned into the text measurer's records, then the shadow copy and
// the text drawn with the shape's fill and line.
#include <algorithm>

#include "common/context/KrEngineContext.h"
#include "common/text/KrString.h"
#include "common/services/KrUnits.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "graphics/texteffect/TextMeasurer.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeDraw.h"
#include "graphics/shape/KrShapePaint.h"
#include "graphics/shape/KrShapeRecords.h"
#include "image/KrDib.h"

namespace {

// Text longer than this many units is cut: one line of a text effect.
constexpr int32_t kTextEffectMaxUnits = 32767;

// The effect number is the preset counted from 136, so preset 136 gives 0 and 175 gives 39.
// Without a text path it falls back to 0 and the other fields keep what the caller's record
// started with.
void fillRun(ShapeTextRunRecord* run, const KrShape& shape) {
  run->effect = shape.m_nPreset - 136;
  const ShapeTextPath* t = shape.m_pTextPath;
  if (t == nullptr) {
    run->effect = 0;
    return;
  }
  // The array is sized in bytes, two to a unit. When there are no units or the block can't be had,
  // the text is left alone but the formatting below is still filled in.
  int32_t n = std::min(t->m_strText.length(), kTextEffectMaxUnits);
  const KrChar* units = t->m_strText.unicode();
  if (n > 0 && units != nullptr && run->text.resize(uint32_t(n) * 2)) {
    for (int32_t i = 0; i < n; ++i) *run->text.elementAt(uint32_t(i)) = units[i].ucs;
  }
  // Alignments outside 1 to 3 turn into 0. The size is clamped before it is narrowed to 16 bits:
  // 70000 becomes 65535, where a bare cast would wrap to 4464.
  run->alignment = static_cast<uint16_t>(t->m_nAlign >= 1 && t->m_nAlign <= 3 ? t->m_nAlign : 0);
  run->size = static_cast<uint16_t>(std::clamp(t->m_nSize, 0, 65535));
  run->bold = t->m_bBold, run->italic = t->m_bItalic;
  run->underline = t->m_bUnderline, run->strike = t->m_bStrike;
  run->color = t->m_nColor;
  run->vertical = t->m_bVertical;
  run->turnedBounds = t->m_bTurnedBounds;
  run->rotation = shape.effectiveRotation();
}

// The record is reset first, so a shape without a shadow hands default values to the measurer,
// which gets the record in the text pass too.
void fillShadow(TextEffectShadow* s, const KrShape& shape) {
  *s = TextEffectShadow{};
  const KrShadowFormat* f = shape.m_pShadow;
  if (f == nullptr) return;
  s->kind = static_cast<uint8_t>(shape.shadowKind());
  s->direction = static_cast<uint8_t>(shape.shadowDirection());
  s->color = static_cast<int32_t>(f->m_crColor);
  s->highlight = static_cast<int32_t>(f->m_crBackColor);
  s->offsetX = f->m_nOffsetX, s->offsetY = f->m_nOffsetY;
  s->secondOffsetX = f->m_nSecondOffsetX, s->secondOffsetY = f->m_nSecondOffsetY;
  s->scaleXToX = f->m_nScaleXToX, s->scaleXToY = f->m_nScaleXToY;
  s->scaleYToX = f->m_nScaleYToX, s->scaleYToY = f->m_nScaleYToY;
  s->perspectiveX = f->m_nPerspectiveX, s->perspectiveY = f->m_nPerspectiveY;
  s->originX = f->m_nOriginX, s->originY = f->m_nOriginY;
  // The weight keeps its low 16 bits, so 65537 becomes 1, while the alpha below is clamped: 300
  // becomes 255.
  s->weight = static_cast<uint16_t>(f->m_nWeight & 0xFFFF);
  s->alpha = static_cast<uint8_t>(std::clamp(f->effectiveAlpha(), 0, 255));
}

}  // namespace

// Measures and draws with one measurer in two passes: the shadow first, so that the text lands on
// top of it, then the text. Returns 1 only when the text was drawn and no shadow drawing failed; a
// null view, painter or measurer gives 0.
uint8_t KrShape::paintTextEffect(const ShapeDrawView* view, KrDib* image, const KrRect& box,
                                 int32_t originX, int32_t originY) {
  ShapeInterruptionGuard interruption;
  if (view == nullptr || view->pPainter == nullptr) return 0;
  KrPainter* painter = view->pPainter;
  struct MeasurerHolder {
    TextMeasurer* m;
    ~MeasurerHolder() { delete m; }
  } holder{KrCreateTextMeasurer()};
  TextMeasurer* measurer = holder.m;
  if (measurer == nullptr) return 0;
  ShapeTextRunRecord run;
  fillRun(&run, *this);
  TextEffectShadow shadow;
  fillShadow(&shadow, *this);
  // Each edge is converted to pixels on its own and then shifted, so ox and oy must already be in
  // pixels.
  auto deviceBox = [&](int32_t ox, int32_t oy) {
    return KrRect(KrLogToPixel(box.left, view->resX, view->zoom) + ox,
                  KrLogToPixel(box.top, view->resY, view->zoom) + oy,
                  KrLogToPixel(box.right, view->resX, view->zoom) + ox,
                  KrLogToPixel(box.bottom, view->resY, view->zoom) + oy);
  };
  KrRect d = deviceBox(originX, originY);
  // Everything the passes change in the painter is put back on every exit.
  struct PainterRestore {
    KrPainter* p;
    KrPen* pen;
    KrBrush* brush;
    uint8_t alpha;
    int16_t rotation;
    ~PainterRestore() {
      p->selectPen(pen);
      p->selectBrush(brush);
      p->m_nConstAlpha = alpha;
      // The angle comes back without its whole turns: a saved 450 is restored as 90.
      p->m_nRotation = static_cast<int16_t>(rotation % 360);
      p->freeBrushRects();
    }
  } restore{painter, painter->m_pPen, painter->m_pBrush, painter->m_nConstAlpha,
            painter->m_nRotation};
  KrBrush brush;
  KrPen pen;
  KrDib fallback;
  painter->setBrushRectsFrom(nullptr, &d);
  painter->m_nRotation = static_cast<int16_t>(effectiveRotation() % 360);
  // Starts true so that a shape without a shadow, or one whose shadow can't be measured, can still
  // report success.
  bool shadowOk = true;
  if (m_pShadow != nullptr) {
    int32_t sx = KrLogToPixel(m_pShadow->m_nOffsetX, view->resX, view->zoom) + originX;
    int32_t sy = KrLogToPixel(m_pShadow->m_nOffsetY, view->resX, view->zoom) + originY;
    KrRect sb = deviceBox(sx, sy);
    if (measurer->measure(painter, sb.left, sb.top, sb.right, sb.bottom, run, shadow, view->resX,
                          view->resY, view->zoom) != 0) {
      painter->m_nConstAlpha = shadow.alpha;
      KrBrush shadowBrush;
      KrPen shadowPen;
      applyFill(view, image, &shadowBrush, box, &fallback, true, false, false);
      painter->selectBrush(&shadowBrush);
      setupPen(view, &shadowPen, true, false, false);
      painter->selectPen(&shadowPen);
      // The outline is drawn through the painter's path, turned about the
      // box it was laid out in.
      painter->setBrushRectsFrom(&sb, &d);
      shadowOk = measurer->draw(painter, 1) != 0;
      // shadowPen and shadowBrush end with this block, so the painter must let go of them here;
      // leaving it to restore would keep it pointing at dead objects while the text is measured.
      painter->selectPen(restore.pen);
      painter->selectBrush(restore.brush);
      painter->m_nConstAlpha = restore.alpha;
    }
  }
  // The shadow pass measured for the shifted box, so the text is measured again for its own.
  // Failure returns 0 even if the shadow has already been drawn.
  if (measurer->measure(painter, d.left, d.top, d.right, d.bottom, run, shadow, view->resX,
                        view->resY, view->zoom) == 0) {
    return 0;
  }
  painter->m_nConstAlpha = static_cast<uint8_t>(std::clamp(m_fill.effectiveAlpha(), 0, 255));
  applyFill(view, image, &brush, box, &fallback, false, false, false);
  painter->selectBrush(&brush);
  setupPen(view, &pen, false, false, false);
  painter->selectPen(&pen);
  painter->setBrushRectsFrom(&d, &d);
  bool drawn = measurer->draw(painter, 0) != 0;
  return drawn && shadowOk ? 1 : 0;
}

// While printing with a painter at hand, the shape goes through drawForPrint() and the result is 1
// whatever happens there; otherwise paintTextEffect() decides. The flag reaches only the print
// path.
int32_t KrShape::drawTextEffect(const ShapeDrawView* view, KrDib* image, const KrRect& rect,
                                int32_t originX, int32_t originY, int32_t flag) {
  if (view == nullptr) return 0;
  KrEngineContext* context = KrGetContext();
  if (context != nullptr && (context->m_nModeFlags & kModePrinting) != 0 &&
      view->pPainter != nullptr) {
    m_rectFrame = rect;
    setEffectsDisabled(true);
    struct Enable {
      KrShape* s;
      ~Enable() { s->setEffectsDisabled(false); }
    } enable{this};
    drawForPrint(view, view->pPainter, rect, originX, originY, flag);
    return 1;
  }
  return paintTextEffect(view, image, rect, originX, originY);
}
