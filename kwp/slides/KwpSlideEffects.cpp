// Slide-show colour effects: emphasis effects of the slide's click groups
// recolour a shape's fill, outline and text as the show's build steps play.
// The colours are changed in the frame's shape format and in the document's
// character records for one painting only and always put back, also when
// the painting unwinds.
#include <cstdint>

#include "graphics/painter/KrPainter.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrLineFormat.h"
#include "graphics/shape/KrShapeFormat.h"
#include "kwp/model/document/KwpAnimation.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpCharPropsPool.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpNeighbours.h"
#include "kwp/model/document/KwpPage.h"

namespace {

KwpNeighbours& nb() { return KwpNeighbours::current(); }

// The distinct character records of one frame that effects recolour; the
// text of a slide shape uses a handful, further ones keep their colours.
constexpr int32_t kMaxTextColours = 64;

constexpr int32_t kFirstColourEffect = 64;
constexpr int32_t kLastColourEffect = 92;
constexpr int32_t kLastStepEffect = 72;

// The effects that give the fill the effect colour.
bool setsFirst(int32_t code) {
  return code == 69 || code == 78 || code == 79 || code == 86 || code == 87 || code == 92;
}

bool isTextType(uint8_t t) { return t == 2 || t == 3 || t == 16 || t == 18 || t == 19 || t == 20; }

void split(uint32_t colour, int32_t* rgb) {
  rgb[0] = static_cast<int32_t>(colour & 0xFF);
  rgb[1] = static_cast<int32_t>((colour >> 8) & 0xFF);
  rgb[2] = static_cast<int32_t>((colour >> 16) & 0xFF);
}

int32_t clampComponent(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Values that effects pushed outside 0..255 are held at the nearest end.
uint32_t pack(const int32_t* rgb) {
  return static_cast<uint32_t>(clampComponent(rgb[0])) |
         static_cast<uint32_t>(clampComponent(rgb[1])) << 8 |
         static_cast<uint32_t>(clampComponent(rgb[2])) << 16;
}

void setTriple(int32_t* rgb, uint32_t colour) { split(colour, rgb); }

void rotateDown(int32_t* c) {  // (c2, c0, c1)
  const int32_t t = c[2];
  c[2] = c[1];
  c[1] = c[0];
  c[0] = t;
}

void rotateUp(int32_t* c) {  // (c1, c2, c0)
  const int32_t t = c[0];
  c[0] = c[1];
  c[1] = c[2];
  c[2] = t;
}

void shift(int32_t* c, int32_t by) {
  for (int32_t i = 0; i < 3; ++i) c[i] += by;
}

void grey(int32_t* c) {
  const double g = static_cast<int32_t>(0.301 * c[0] + 0.497 * c[1] + 0.202 * c[2]) * 0.8;
  for (int32_t i = 0; i < 3; ++i) c[i] = static_cast<int32_t>(g + 0.2 * c[i]);
}

// Applies one transforming effect (75, 76, 81, 82, 84) to a triple; false
// for the other codes.
bool transform(int32_t code, int32_t* c) {
  switch (code) {
    case 75:
      rotateDown(c);
      return true;
    case 76:
      rotateUp(c);
      return true;
    case 81:
      shift(c, -128);
      return true;
    case 82:
      shift(c, 128);
      return true;
    case 84:
      grey(c);
      return true;
    default:
      return false;
  }
}

// Everything one painting changed, put back when it ends.
class EffectScope {
 public:
  EffectScope(KwpFrame* frame, KwpCharPropsPool* pool) : m_pFrame(frame), m_pPool(pool) {}
  ~EffectScope() {
    KrShapeFormat* format = m_pFrame->shapeFormat();
    if (format != nullptr) {
      if (m_bLine) format->m_line.m_crColor = m_nLine;
      if (m_bFill) {
        format->m_fill.m_crColor = m_nFill;
        format->m_fill.m_nType = m_nFillType;
      }
    }
    m_pFrame->m_nRenderByte = 0;
    for (int32_t i = 0; i < m_nText; ++i) record(m_text[i].index).textColour = m_text[i].colour;
  }
  EffectScope(const EffectScope&) = delete;
  EffectScope& operator=(const EffectScope&) = delete;

  // The pool's records are shared by equal text and never changed in
  // place otherwise: only for the duration of this painting.
  KwpCharProps& record(int32_t index) {
    return const_cast<KwpCharProps&>(m_pPool->recordAt(index));
  }

  KwpFrame* m_pFrame;
  KwpCharPropsPool* m_pPool;
  bool m_bLine = false;
  uint32_t m_nLine = 0;
  bool m_bFill = false;
  uint32_t m_nFill = 0;
  int32_t m_nFillType = 0;
  KwpFrame::TextColour m_text[kMaxTextColours];
  int32_t m_nText = 0;
};

}  // namespace

void KwpFrame::applyColourEffect(int32_t code, int32_t* first, int32_t* second, TextColour* text,
                                 int32_t textCount, uint32_t effectColour) {
  const bool textToEffect = code == 65 || code == 93 || code == 78 || code == 79 || code == 86 ||
                            code == 87 || code == 92;
  switch (code) {
    case 65:
    case 93:
      break;
    case 68:
      if (second != nullptr) setTriple(second, effectColour);
      break;
    default:
      if (setsFirst(code)) {
        if (first != nullptr) setTriple(first, effectColour);
        break;
      }
      if (first != nullptr) transform(code, first);
      if (second != nullptr) transform(code, second);
      for (int32_t i = 0; text != nullptr && i < textCount; ++i) transform(code, text[i].rgb);
      return;
  }
  if (!textToEffect) return;
  for (int32_t i = 0; text != nullptr && i < textCount; ++i) setTriple(text[i].rgb, effectColour);
}

bool KwpFrame::collectTextColours(const KwpDoc* doc, TextColour* out, int32_t capacity,
                                  int32_t* count) const {
  if (count != nullptr) *count = 0;
  if (doc == nullptr || out == nullptr || count == nullptr || !isTextType(m_nType)) return false;
  if (isLine() || m_nAnchorLock != 0) return false;
  KwpLinkedText* text = linkedText();
  KwpLine* first = firstLine(this);
  if (text == nullptr || first == nullptr || first->m_nTop == kKwpLineUnplaced) return false;
  int32_t n = 0;
  for (KwpLine* line = first; line != nullptr && line->ownerFrame() == this;
       line = text->next(line)) {
    for (int32_t i = 0; i < line->getCount(); ++i) {
      const KwpChar* c = line->getAt(i);
      if (c == nullptr) continue;
      bool known = false;
      for (int32_t k = 0; k < n && !known; ++k) known = out[k].index == c->propIndex;
      if (known || n == capacity) continue;
      out[n].index = c->propIndex;
      out[n].colour = doc->m_charProps.recordAt(c->propIndex).textColour;
      split(out[n].colour, out[n].rgb);
      ++n;
    }
  }
  *count = n;
  return true;
}

uint32_t KwpFrame::setEffectFill(uint32_t colour, int32_t* outOldType) {
  KrShapeFormat* format = shapeFormat();
  if (format == nullptr) {
    if (outOldType != nullptr) *outOldType = kFillNone;
    return 0xFFFFFFFFu;
  }
  m_nRenderByte = 1;
  const uint32_t old = format->m_fill.m_crColor;
  if (outOldType != nullptr) *outOldType = format->m_fill.m_nType;
  format->m_fill.m_crColor = colour;
  format->m_fill.m_nType = kFillSolid;
  return old;
}

void KwpFrame::drawWithEffects(KwpView* view, KrPainter* painter, const KrRect* clip,
                               int32_t extraSteps, bool forStep) {
  KwpDoc* doc = KwpDoc::current();
  KrShapeFormat* format = shapeFormat();
  KwpPage* page = getPage();
  const int32_t step = nb().viewAnimationStep(view);
  const KwpAnimTree* timing = page != nullptr ? page->m_pAnimTiming : nullptr;
  // Effects play only in the show; tables and charts keep their own look.
  if (doc == nullptr || timing == nullptr || nb().viewStateByte(view) == 0 || step < 0 ||
      ((m_nType == kKwpFrameTable || m_nType == kKwpFrameChart) && format == nullptr)) {
    draw(view, painter, clip);
    return;
  }
  EffectScope scope(this, &doc->m_charProps);
  collectTextColours(doc, scope.m_text, kMaxTextColours, &scope.m_nText);

  const uint32_t line = format != nullptr ? KrResolveColorRef(format->m_line.m_crColor) : 0;
  const uint32_t fill = format != nullptr ? KrResolveColorRef(format->m_fill.m_crColor) : 0;
  int32_t first[3], second[3];
  split(fill, first);
  split(line, second);

  const int64_t last = static_cast<int64_t>(step) + (extraSteps > 0 ? extraSteps : 0);
  bool applied = false, setsFill = false, setsLine = false;
  int64_t c = 0;
  for (const auto& click : timing->clicks) {
    if (c > last) break;
    for (const auto& group : click->groups) {
      for (const auto& e : group->effects) {
        if (e->frameId != m_nId || e->preset < kFirstColourEffect || e->preset > kLastColourEffect) {
          continue;
        }
        // The step being shown plays its other effects itself.
        if (forStep && c == step && e->preset > kLastStepEffect) continue;
        applyColourEffect(e->preset, first, second, scope.m_text, scope.m_nText, e->colour);
        applied = true;
        setsFill = setsFill || setsFirst(e->preset);
        setsLine = setsLine || e->preset == 68;
      }
    }
    ++c;
  }
  if (applied) {
    if (format != nullptr) {
      const uint32_t newFill = pack(first), newLine = pack(second);
      // A shape without fill or outline gains one only from an effect that
      // gives it a colour, never from one that turns the colour it lacks.
      const bool lineShown = !format->isLineInvisible() || setsLine;
      const bool fillShown = format->m_fill.m_nType != kFillNone || setsFill;
      if (lineShown && newLine != (line & 0x00FFFFFF)) {
        scope.m_bLine = true;
        scope.m_nLine = format->m_line.m_crColor;
        format->m_line.m_crColor = newLine;
      }
      if (fillShown && newFill != (fill & 0x00FFFFFF)) {
        scope.m_bFill = true;
        scope.m_nFill = setEffectFill(newFill, &scope.m_nFillType);
      }
    }
    for (int32_t i = 0; i < scope.m_nText; ++i) {
      const uint32_t colour = pack(scope.m_text[i].rgb);
      if (colour != scope.m_text[i].colour) scope.record(scope.m_text[i].index).textColour = colour;
    }
  }
  draw(view, painter, clip);
}
