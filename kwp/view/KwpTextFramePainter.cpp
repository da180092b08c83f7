// The text frame painter: lines of a text frame through the painter, with
// the positions layout stored, the baseline placement and device rounding.
#include "kwp/view/KwpTextFramePainter.h"

#include <cmath>

#include "common/KibTry.h"
#include "common/KrEngineContext.h"
#include "common/KrString.h"
#include "font/KrFontContext.h"
#include "graphics/KrBrush.h"
#include "graphics/KrPainter.h"
#include "kwp/KrViewport.h"
#include "kwp/KwpChar.h"
#include "kwp/KwpCharProps.h"
#include "kwp/KwpCharPropsPool.h"
#include "kwp/KwpDoc.h"
#include "kwp/KwpFrame.h"
#include "kwp/KwpItemList.h"
#include "kwp/KwpLine.h"
#include "kwp/KwpLinkedText.h"
#include "kwp/KwpNeighbours.h"
#include "kwp/KwpParaProps.h"
#include "kwp/KwpParaPropsPool.h"
#include "kwp/layout/KwpBreakMarks.h"
#include "kwp/layout/KwpFieldText.h"
#include "kwp/layout/KwpGlyphRecord.h"
#include "kwp/layout/KwpLayoutDocState.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLayoutEnv.h"
#include "kwp/layout/KwpLayoutSeams.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/layout/KwpLineState.h"
#include "kwp/view/KwpParagraphShading.h"
#include "kwp/view/KwpTextDecorations.h"

namespace {

constexpr uint8_t kKindText = 0;
constexpr uint8_t kKindMark = 2;
constexpr uint8_t kKindAnchor = 3;
constexpr uint8_t kKindMarker = 4;

bool isTextCell(const KwpCharProps& p) {
  return p.kind == kKindText || (p.kind == kKindMarker && (p.kindFlags & 0x04) != 0);
}

bool painterRecords(const KrPainter* painter) {
  return (painter->m_nFlags & KwpLayout::kPainterRecords) != 0;
}

// The area being drawn: the painter's clip; an empty clip means no bound.
KrRect drawnArea(KrPainter* painter) {
  KrRect r = painter->getClipRect();
  if (r.right <= r.left || r.bottom <= r.top)
    return KrRect(-0x3FFFFFFF, -0x3FFFFFFF, 0x3FFFFFFF, 0x3FFFFFFF);
  return r;
}

bool overlaps(const KrRect& a, const KrRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

int32_t positionAt(const KwpLine* line, int32_t i) {
  uint32_t n = line->m_cellX.count();
  if (i < 0 || n == 0) return 0;
  if (static_cast<uint32_t>(i) >= n) i = static_cast<int32_t>(n - 1);
  return *line->m_cellX.elementAt(static_cast<uint32_t>(i));
}

// Font set-up of one frame pass: the context is changed only when the glyph
// style changes, and the painter's previous font is put back at the end.
class TextState {
 public:
  TextState(KrPainter* painter) : m_pPainter(painter) {
    m_pPrevious = painter->m_pFont;
    m_last.clear();
    m_last.size = -1;
  }
  ~TextState() {
    if (m_bSelected) m_pPainter->selectFont(m_pPrevious);
  }
  TextState(const TextState&) = delete;
  TextState& operator=(const TextState&) = delete;

  // The pixel size of the glyph as drawn.
  void apply(const KwpGlyphRecord& g, int32_t sizePx) {
    if (m_last.size < 0 || KwpLayout::glyphStyleDiffers(&g, &m_last) != 0 || sizePx != m_nSize) {
      m_font.setSize(sizePx, 1);
      m_font.setBold((g.flags & 0x8000) != 0 ? 1 : 0);
      m_font.setItalic((g.flags & 0x4000) != 0 ? 1 : 0);
      m_font.setScale(g.scale > 0 ? g.scale : 100);
      m_font.setEmboss((g.flags & 0x08) != 0 && (g.flags & 0x04) == 0 ? 1 : 0);
      m_font.setEngrave((g.flags & 0x08) != 0 && (g.flags & 0x04) != 0 ? 1 : 0);
      m_last = g;
      m_nSize = sizePx;
    }
    m_font.setColor(g.textColour);
    if (!m_bSelected || m_pPainter->m_pFont != &m_font) {
      m_pPainter->selectFont(&m_font);
      m_bSelected = true;
    }
    m_pPainter->setColorRef(g.textColour);
  }

 private:
  KrPainter* m_pPainter;
  KrFontContext* m_pPrevious;
  KrFontContext m_font;
  KwpGlyphRecord m_last;
  int32_t m_nSize = -1;
  bool m_bSelected = false;
};

// The painter's state switch for the frame; the previous state comes back.
class ModeScope {
 public:
  explicit ModeScope(KrPainter* painter) : m_pPainter(painter) {
    m_nPrevious = painter->setSurfaceOption(2, 0);
  }
  ~ModeScope() { m_pPainter->setSurfaceOption(2, m_nPrevious); }
  ModeScope(const ModeScope&) = delete;
  ModeScope& operator=(const ModeScope&) = delete;

 private:
  KrPainter* m_pPainter;
  int32_t m_nPrevious;
};

// Hides break and paragraph marks for a frame pass and restores the setting.
class MarksScope {
 public:
  MarksScope(KwpLayoutDocState* state, bool hide) : m_pState(state) {
    if (m_pState == nullptr) return;
    m_nSaved = m_pState->hideMarks;
    if (hide) m_pState->hideMarks = 1;
  }
  ~MarksScope() {
    if (m_pState != nullptr) m_pState->hideMarks = m_nSaved;
  }
  MarksScope(const MarksScope&) = delete;
  MarksScope& operator=(const MarksScope&) = delete;

 private:
  KwpLayoutDocState* m_pState;
  uint8_t m_nSaved = 0;
};

struct LinePass {
  KwpDoc* doc;
  KrPainter* painter;
  const KrViewport* viewport;
  KwpFrame* frame;
  KwpLine* line;
  TextState* text;
  KrRect area;
  int32_t baseline;
  int32_t fontExtent;
};

bool isSymbolFace(KwpDoc* doc, uint16_t fontIndex) {
  (void)doc;
  (void)fontIndex;
  return false;
}

void drawGlyphText(LinePass& pass, const KwpGlyphRecord& g, const KwpCharProps& p, int32_t x,
                   const uint16_t* text, int32_t length) {
  int32_t sizePx = KwpLayout::toDevicePixels(pass.viewport, g.size, false);
  // Sub- and superscript text is drawn at 65 % of its size.
  if ((p.style & 0x0003) != 0) sizePx = static_cast<int32_t>(sizePx * 0.65);
  pass.text->apply(g, sizePx);
  // The glyph cell's top: the font's descent below the baseline, less its height.
  int32_t y = pass.fontExtent - sizePx + pass.baseline;
  if (p.signedAttr != 0) y -= KwpLayout::toDevicePixels(pass.viewport, p.signedAttr, false);
  KrChar units[KwpGlyphRecord::kMaxText];
  if (length > KwpGlyphRecord::kMaxText) length = KwpGlyphRecord::kMaxText;
  for (int32_t i = 0; i < length; ++i) units[i] = KrChar(text[i]);
  KrString s(units, static_cast<uint32_t>(length));
  pass.painter->drawText(&s, x, y, 0);
}

void paintChar(LinePass& pass, const KwpChar* cell, const KwpCharProps& p, int32_t x,
               int32_t width) {
  KwpGlyphRecord g;
  if (KwpLayout::prepareGlyph(pass.doc, pass.viewport, cell, &p, &g) == 0 || g.length <= 0) return;
  int32_t sizePx = KwpLayout::toDevicePixels(pass.viewport, g.size, false);
  if (!painterRecords(pass.painter) &&
      !KwpLayout::isMarkCellVisible(pass.area, x, pass.baseline - sizePx, sizePx, width)) {
    return;
  }
  uint16_t first = g.text[0];
  if (g.length == 1 && (first == 10 || first == 11)) {
    // Shown paragraph marks: the arrow for a plain paragraph end only.
    if (pass.doc->isPresentation() || KwpLayoutDocState::hwpLayout(pass.doc)) return;
    if (cell->code == 10 && p.kind == kKindText && p.kindFlags == 0) {
      KwpLayout::drawHardBreakMark(pass.painter, pass.doc, pass.area, 10, x, pass.baseline, 0,
                                   g.textColour, false);
    }
    return;
  }
  int32_t n = g.length < KwpGlyphRecord::kMaxText ? g.length : KwpGlyphRecord::kMaxText;
  drawGlyphText(pass, g, p, x, g.text, n);
}

}  // namespace

namespace KwpLayout {

int32_t toDevicePixels(const KrViewport* viewport, int32_t twips, bool horizontal) {
  if (viewport == nullptr) return twips;
  double dpi = horizontal ? viewport->dpiX : viewport->dpiY;
  double v = static_cast<double>(twips) * dpi * viewport->zoom / 14400000.0;
  v = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
  if (v > 2147483647.0) return 2147483647;
  if (v < -2147483647.0) return -2147483647;
  return static_cast<int32_t>(v);
}

int32_t paintLine(KwpView*, KrPainter* painter, const KrViewport* viewport, KwpFrame* frame,
                  KwpLine* line, int32_t x, int32_t y, int32_t lineHeight, int32_t extent,
                  int32_t fontExtent) {
  KwpDoc* doc = KwpDoc::current();
  if (painter == nullptr || frame == nullptr || line == nullptr || doc == nullptr) return 0;
  int32_t n = line->getCount();
  if (n <= 0 || line->m_cellX.count() <= static_cast<uint32_t>(n)) return 0;
  if (lineHeight < 1 && !line->isEmptyParaLine()) return 0;
  TextState text(painter);
  LinePass pass{doc, painter, viewport, frame, line, &text, drawnArea(painter), y, fontExtent};
  int32_t bits = 0;
  // Characters whose drawn text is wider than its room push the rest right.
  int32_t shift = 0;
  for (int32_t i = 0; i < n; ++i) {
    const KwpChar* cell = line->getAt(i);
    if (cell == nullptr) continue;
    const KwpCharProps& p = KwpChar::recordIn(&doc->m_charProps, cell->propIndex);
    int32_t cx = x + shift + toDevicePixels(viewport, positionAt(line, i), true);
    int32_t nx = i + 1 < n ? x + shift + toDevicePixels(viewport, positionAt(line, i + 1), true)
                           : x + extent;
    bool text0 = isTextCell(p);
    if (text0 && cell->code == 12) {
      int32_t end = i + 1 < n ? nx : x + extent;
      drawEngravedRule(painter, cx, y, end - cx, 1, false);
      continue;
    }
    if (cell->code == 0) continue;
    if (text0 &&
        ((p.style & 0x3000) != 0 || (p.kind == kKindMarker && (p.kindFlags & 0x10) == 0))) {
      bits |= 0x01;
    }
    if (text0 && cell->code == 9 && p.kindFlags != 8) continue;  // leaders: see report
    if (p.kind == kKindText && (p.kindFlags == 9 || p.kindFlags == 10)) {
      KwpGlyphRecord g;
      if (prepareGlyph(doc, viewport, cell, &p, &g) == 0 || g.length <= 0) continue;
      drawGlyphText(pass, g, p, cx, g.text, g.length);
      continue;
    }
    if (p.kind == kKindText && p.kindFlags == 8 && cell->code != 9 && cell->code != 32) {
      // Numbering labels: an en dash is drawn as a hyphen unless a symbol face
      // gives the dash its own glyph.
      if (cell->code == 0x2013 && !isSymbolFace(doc, p.latinFont)) {
        KwpChar dash = *cell;
        dash.code = 0x2D;
        paintChar(pass, &dash, p, cx, nx - cx);
        continue;
      }
      paintChar(pass, cell, p, cx, nx - cx);
      continue;
    }
    if (text0 && cell->code == 10) {
      int32_t kind = breakKindOf(doc, line, i);
      if (kind >= 1 && kind <= 6) {
        if (!painterRecords(painter)) {
          int32_t mid = y - toDevicePixels(viewport, line->m_nExtentA, false) / 2;
          drawBreakMark(painter, doc, &p, kind, cx, mid, x + extent, mid);
        }
        continue;
      }
    }
    if (p.kind == kKindAnchor) continue;  // inline objects draw themselves
    if (p.kind == kKindMark && p.kindFlags != 0) {
      if ((p.style & 0x3000) != 0) bits |= 0x01;
      paintChar(pass, cell, p, cx, nx - cx);
      continue;
    }
    if (p.kind == kKindMarker && !text0) continue;
    paintChar(pass, cell, p, cx, nx - cx);
  }
  return bits;
}

void paintCharBackgrounds(KwpView*, KrPainter* painter, const KrViewport* viewport, KwpFrame*,
                          KwpLine* line, int32_t x, int32_t y, int32_t) {
  KwpDoc* doc = KwpDoc::current();
  if (painter == nullptr || line == nullptr || doc == nullptr) return;
  int32_t n = line->getCount();
  if (n <= 0 || line->m_cellX.count() <= static_cast<uint32_t>(n)) return;
  if (n == 1 && line->getAt(0)->code == 10) return;
  int32_t pad = toDevicePixels(viewport, getLineSpacing(doc, line, true, false), false) / 2;
  if (pad < 1) pad = 1;
  int32_t top = y - toDevicePixels(viewport, line->m_nExtentA, false) - pad;
  int32_t bottom = y + pad;
  int64_t runColour = -1;
  int32_t runStart = 0;
  auto fill = [&](int32_t endX) {
    if (runColour < 0 || endX <= runStart) return;
    KrBrush brush(static_cast<uint32_t>(runColour));
    KrBrush* old = painter->selectBrush(&brush);
    painter->fillRect(runStart, top, endX, bottom);
    painter->selectBrush(old);
  };
  for (int32_t i = 0; i <= n; ++i) {
    int32_t cx = x + toDevicePixels(viewport, positionAt(line, i), true);
    int64_t shade = -1;
    if (i < n) {
      const KwpChar* cell = line->getAt(i);
      const KwpCharProps& p = KwpChar::recordIn(&doc->m_charProps, cell->propIndex);
      bool paraEnd = isTextCell(p) && cell->code == 10;
      if (p.kind != kKindAnchor && !paraEnd && p.hasBackColour != 0) shade = p.backColour;
    }
    if (shade != runColour || i == n) {
      fill(cx);
      runColour = shade;
      runStart = cx;
    }
  }
}

int32_t paintTextFrame(KwpView* view, KrPainter* painter, const KrViewport* viewport,
                       KwpFrame* frame, bool layoutFirst) {
  KwpDoc* doc = KwpDoc::current();
  if (frame == nullptr || painter == nullptr || doc == nullptr || frame->isLine()) return 0;
  const KrRect& fr = frame->m_rect;
  if (fr.right - fr.left < 1 || fr.bottom - fr.top < 1) return 0;
  int32_t drawn = 0;
  int32_t pages = doc->getPageCount();
  KIB_TRY(KrGetContext()) {
    bool go = !layoutFirst || ensureFrameLaidOut(doc, frame) != 0;
    KwpLinkedText* list = go ? frame->linkedText() : nullptr;
    KwpLine* first = list != nullptr ? list->first() : nullptr;
    if (first != nullptr && !KwpLineState::unplaced(first) && !KwpLineState::pending(first) &&
        KwpLineState::laidOut(first) && frame->m_nVertical == 0) {
      ModeScope mode(painter);
      // No marks while the engine itself changes the document.
      KwpLayoutDocState* marks = KwpLayoutDocState::of(doc);
      MarksScope hide(marks, KwpLayoutEnv::current().busy != 0);
      KrRect dev = fr;
      if (viewport != nullptr) viewport->rectToDevice(&dev, true);
      int32_t extent = toDevicePixels(viewport, fr.right - fr.left, true);
      KrRect area = drawnArea(painter);
      bool records = painterRecords(painter);
      bool slide = doc->isPresentation();
      bool hwp = KwpLayoutDocState::hwpLayout(doc);
      bool bordered = false;
      paintParagraphShading(view, painter, viewport, frame);
      for (KwpLine* line = first; line != nullptr; line = list->nextInList(line)) {
        if (KwpLineState::pending(line) || !KwpLineState::laidOut(line) ||
            KwpLineState::unplaced(line)) {
          continue;
        }
        if ((doc->m_paraProps.getAt(line->m_nParaIndex).borderSides & 0xFF) != 0) bordered = true;
        KrRect textRect;
        if (getLineTextRect(doc, frame, line, &textRect) == 0 || textRect.isEmpty()) continue;
        if (viewport != nullptr) viewport->rectToDevice(&textRect, true);
        if (!records) {
          if (textRect.top >= area.bottom) break;
          if (!overlaps(textRect, area)) continue;
        }
        int32_t baseline = fr.top + line->m_nTop;
        if (!hwp) {
          int32_t spacing = getLineSpacing(doc, line, true, false);
          baseline += slide ? static_cast<int32_t>(spacing * 0.8) : spacing / 2;
        }
        KrRect at(fr.left, baseline, fr.left, baseline);
        if (viewport != nullptr) viewport->rectToDevice(&at, true);
        paintCharBackgrounds(view, painter, viewport, frame, line, at.left, at.top, 1);
        drawFindHits(painter, viewport, frame, line, at.left, at.top);
        int32_t descent = getLineFontExtent(doc, line, false);
        int32_t fontExtent = toDevicePixels(viewport, descent, false);
        int32_t height = textRect.bottom - textRect.top;
        int32_t bits = paintLine(view, painter, viewport, frame, line, at.left, at.top, height,
                                 extent, fontExtent);
        if ((bits & 0x01) != 0) {
          paintLineDecorations(view, painter, viewport, frame, line, at.left, at.top, 1,
                               fontExtent);
        }
        KwpLineState::set(line, KwpLineState::kMoved, false);
        drawn = 1;
      }
      if (bordered) paintParagraphBorders(view, painter, viewport, frame);
    }
  }
  KIB_CATCH(failure) {
    // A spent time slice or a failing character ends the frame quietly.
    (void)failure;
  }
  if (doc->getPageCount() != pages) KwpNeighbours::current().viewRequestRepaint(view);
  return drawn;
}

}  // namespace KwpLayout
