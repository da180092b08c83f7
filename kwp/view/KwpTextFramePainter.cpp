// The text frame painter: lines of a text frame through the painter, with
// the positions layout stored, the baseline placement and device rounding.
#include "kwp/view/KwpTextFramePainter.h"

#include <cmath>
#include <cstring>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/text/KrString.h"
#include "common/text/KrSurrogates.h"
#include "font/KrFontContext.h"
#include "font/KrSymbolFonts.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpCharPropsPool.h"
#include "kwp/base/KwpFontRecord.h"
#include "kwp/base/KwpPaintViewport_p.h"
#include "kwp/layout/KwpBreakMarks.h"
#include "kwp/layout/KwpFieldText.h"
#include "kwp/layout/KwpFontExtents.h"
#include "kwp/layout/KwpGlyphRecord.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLayoutEnv.h"
#include "kwp/layout/KwpLayoutSeams.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/layout/KwpNotes.h"
#include "kwp/layout/KwpRedrawRegions.h"
#include "kwp/layout/KwpText.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/text/KwpParaPropsPool.h"
#include "kwp/model/styles/KwpNumbering.h"
#include "kwp/model/styles/KwpNumberingList.h"
#include "kwp/records/KrViewport.h"
#include "kwp/view/KwpCompositionMarks.h"
#include "kwp/view/KwpParagraphShading.h"
#include "kwp/view/KwpTextDecorations.h"
#include "kwp/view/KwpTextFramePainterState.h"
#include "kwp/view/KwpTextFramePainter_p.h"

using namespace KwpPaintDetail;

namespace {

// The colour of a shadowed character's shadow: mid grey.
constexpr int32_t kCharShadowColour = 0x808080;

// Font set-up of one frame pass: the context is changed only when the glyph
// style changes, and the painter's previous font is put back at the end.
class TextState {
 public:
  TextState(KrPainter* painter, KwpDoc* doc) : m_pPainter(painter), m_pDoc(doc) {
    m_pPrevious = painter->m_pFont;
    m_last.clear();
    m_last.size = -1;
  }
  ~TextState() {
    if (m_bSelected) m_pPainter->selectFont(m_pPrevious);
  }
  TextState(const TextState&) = delete;
  TextState& operator=(const TextState&) = delete;

  // The pixel size of the glyph as drawn, and its rotation in degrees
  // (vertical frames).
  void apply(const KwpGlyphRecord& g, int32_t sizePx, int32_t rotation = 0) {
    if (rotation != m_nRotation) {
      m_font.setRotation(rotation);
      m_nRotation = rotation;
    }
    if (m_last.size < 0 || KwpLayout::glyphStyleDiffers(&g, &m_last) != 0 || sizePx != m_nSize) {
      if (m_nFace != g.fontIndex) {
        // The face from the document's font table, the one layout measured
        // the text with; an index without an entry keeps the engine's face.
        const KwpFontRecord* r = m_pDoc != nullptr ? m_pDoc->m_fonts.getAt(g.fontIndex) : nullptr;
        if (r != nullptr && r->faceNameLength() > 0) {
          m_font.setFaceName(r->faceName, r->faceNameLength());
        }
        m_nFace = g.fontIndex;
      }
      m_font.setSize(sizePx, 1);
      m_font.setBold((g.flags & 0x8000) != 0 ? 1 : 0);
      m_font.setItalic((g.flags & 0x4000) != 0 ? 1 : 0);
      m_font.setScale(g.scale > 0 ? g.scale : 100);
      m_font.setEmboss((g.flags & 0x08) != 0 && (g.flags & 0x04) == 0 ? 1 : 0);
      m_font.setEngrave((g.flags & 0x08) != 0 && (g.flags & 0x04) != 0 ? 1 : 0);
      // Shadowed characters cast a grey copy down and to the right.
      m_font.setShadowColor((g.flags & kKwpStyleShadow) != 0 ? kCharShadowColour : -1);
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
  KwpDoc* m_pDoc;
  KrFontContext* m_pPrevious;
  KrFontContext m_font;
  KwpGlyphRecord m_last;
  int32_t m_nFace = -1;
  int32_t m_nSize = -1;
  int32_t m_nRotation = 0;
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
  // hide 1 hides the marks, 0 shows them, -1 leaves the setting.
  MarksScope(KwpLayoutDocState* state, int32_t hide) : m_pState(state) {
    if (m_pState == nullptr) return;
    m_nSaved = m_pState->hideMarks;
    if (hide >= 0) m_pState->hideMarks = static_cast<uint8_t>(hide);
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
  KwpView* view = nullptr;
  KrString glyphText;  // reused by every glyph the line draws (one block, not one per glyph)
};

// Objects anchored as characters are drawn by the line that holds them,
// and only there (the page's frame passes leave inline frames out). A frame
// reached again through the text of its own inline objects is not drawn
// again: the nesting is bounded.
thread_local int32_t g_inlineDepth = 0;
constexpr int32_t kMaxInlineDepth = 8;

class InlineDepth {
 public:
  InlineDepth() { ++g_inlineDepth; }
  ~InlineDepth() { --g_inlineDepth; }
  InlineDepth(const InlineDepth&) = delete;
  InlineDepth& operator=(const InlineDepth&) = delete;
};

void drawInlineObject(LinePass& pass, const KwpChar* cell) {
  KwpFrame* f = pass.doc->findFrameById(cell->code);
  if (f == nullptr || !f->isInline() || f == pass.frame) return;
  if (g_inlineDepth >= kMaxInlineDepth) return;
  InlineDepth depth;
  // Layout placed the frame at its character; it draws itself there, at
  // the scale of this pass.
  KwpPaintViewportScope scale(pass.viewport);
  KrRect clip = pass.painter->getClipRect();
  bool bounded = clip.right > clip.left && clip.bottom > clip.top;
  f->draw(pass.view, pass.painter, bounded ? &clip : nullptr);
}

// Whether the font entry names a symbol face (Symbol, the Wingdings family,
// Webdings), whose characters are drawn as they are.
bool isSymbolFace(KwpDoc* doc, uint16_t fontIndex) {
  const KwpFontRecord* r = doc != nullptr ? doc->m_fonts.getAt(fontIndex) : nullptr;
  if (r == nullptr) return false;
  uint16_t face[33];
  std::memcpy(face, r->faceName, sizeof(r->faceName));
  face[32] = 0;
  return KrIsSymbolFont(face) || KrIsWingdingsFont(face);
}

// Whether the numbering the line's paragraph is labelled by names a symbol
// face for its labels (the East Asian or the Latin face).
bool labelFacesAreSymbols(const KwpDoc* doc, const KwpLine* line) {
  if (doc == nullptr || line == nullptr || line->m_nNumberingId <= 0) return false;
  const KwpNumbering* n = doc->m_numbering.getAt(line->m_nNumberingId - 1);
  if (n == nullptr) return false;
  for (const KrString* name : {&n->eastAsianFace, &n->latinFace}) {
    uint16_t face[33];
    const int32_t len = name->length() < 32 ? name->length() : 32;
    for (int32_t i = 0; i < len; ++i) face[i] = name->at(i).ucs;
    face[len] = 0;
    if (len > 0 && (KrIsSymbolFont(face) || KrIsWingdingsFont(face))) return true;
  }
  return false;
}

void drawGlyphText(LinePass& pass, const KwpGlyphRecord& g, const KwpCharProps& p, int32_t x,
                   const uint16_t* text, int32_t length) {
  int32_t sizePx = g.size;  // prepared glyphs carry their size in pixels
  // Sub- and superscript text is drawn at 65 % of its size.
  if ((p.style & 0x0003) != 0) sizePx = static_cast<int32_t>(sizePx * 0.65);
  pass.text->apply(g, sizePx);
  // The glyph cell's top: the font's descent below the baseline, less its
  // height; a superscript stands raised, 1.7 times its height above its
  // descent, and a subscript drops by half the descent.
  int32_t y = pass.fontExtent - sizePx + pass.baseline;
  if ((g.flags & 0x0001) != 0) {
    y = pass.baseline - static_cast<int32_t>(1.7 * (sizePx - pass.fontExtent));
  } else if ((g.flags & 0x0002) != 0) {
    y += pass.fontExtent / 2;
  }
  if (p.signedAttr != 0) y -= KwpLayout::toDevicePixels(pass.viewport, p.signedAttr, false);
  KrChar units[KwpGlyphRecord::kMaxText];
  if (length > KwpGlyphRecord::kMaxText) length = KwpGlyphRecord::kMaxText;
  for (int32_t i = 0; i < length; ++i) units[i] = KrChar(text[i]);
  pass.glyphText.setUnicode(units, length);
  pass.painter->drawText(&pass.glyphText, x, y, 0);
}

// A page or date field: its text drawn at x; answers the drawn text's width
// in device pixels (0 when nothing is drawn).
int32_t paintFieldChar(LinePass& pass, const KwpChar* cell, const KwpCharProps& p, int32_t x) {
  KwpGlyphRecord g;
  if (KwpLayout::prepareGlyph(pass.doc, pass.viewport, cell, &p, &g) == 0 || g.length <= 0) return 0;
  const int32_t n = g.length < KwpGlyphRecord::kMaxText ? g.length : KwpGlyphRecord::kMaxText;
  drawGlyphText(pass, g, p, x, g.text, n);
  const int32_t width =
      KwpLayout::measureWideText(pass.doc, g.text, n, p.eastAsianFont, p.size, p.style, p.widthScale);
  return KwpLayout::toDevicePixels(pass.viewport, width, true);
}

// `trailing`: the second unit of a surrogate pair the cell starts, drawn
// with it as one character (0: none).
void paintChar(LinePass& pass, const KwpChar* cell, const KwpCharProps& p, int32_t x,
               int32_t width, uint16_t trailing = 0) {
  KwpGlyphRecord g;
  if (KwpLayout::prepareGlyph(pass.doc, pass.viewport, cell, &p, &g) == 0 || g.length <= 0) return;
  if (trailing != 0 && g.length == 1) g.append(trailing);
  int32_t sizePx = g.size;  // prepared glyphs carry their size in pixels
  // A glyph widened past 100 % reaches past its cell by its scale, and
  // emphasis dots half a character past either side.
  int32_t testX = x;
  int32_t testWidth = width > 0 ? width : sizePx;
  if (p.widthScale > 100) testWidth = static_cast<int32_t>(int64_t(testWidth) * p.widthScale / 100);
  if ((p.emphasisKind & 0x01) != 0) {
    const int32_t half = (width > 0 ? width : sizePx) / 2;
    testX -= half;
    testWidth += 2 * half;
  }
  if (!painterRecords(pass.painter) &&
      !KwpLayout::isMarkCellVisible(pass.area, testX, pass.baseline - sizePx, sizePx, testWidth)) {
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
  // Emphasis marks sit above the character's cell.
  if ((p.emphasisKind & 0x01) != 0) {
    KwpLayout::drawEmphasisDot(pass.painter, x, pass.baseline - sizePx, false, sizePx, width,
                               g.textColour);
  }
}

// The leader character of the tab stop the tab at index goes to, in *copy,
// and one copy's width in device pixels along the line; 0 when the stop has
// no leader (the stored leader is its character; 0 and control codes draw
// nothing) or a copy would take no room.
int32_t tabLeaderCopy(LinePass& pass, const KwpChar* cell, const KwpCharProps& p, int32_t index,
                      bool horizontal, KwpChar* copy) {
  const KwpParaProps& para = pass.doc->m_paraProps.getAt(pass.line->m_nParaIndex);
  int32_t leader = para.tabLeaderAt(positionAt(pass.line, index));
  if (leader < 32 || leader > 0xFFFF) return 0;
  *copy = *cell;
  copy->code = static_cast<uint16_t>(leader);
  int32_t advance =
      KwpLayout::measureCharIfAny(pass.doc, &p, copy->code, pass.line->cells(), index, 0);
  int32_t w = KwpLayout::toDevicePixels(pass.viewport, advance, horizontal);
  return w < 1 ? 0 : w;
}

// The leader of the tab stop a tab goes to, repeated from x to the next
// character, each copy advanced by its own measured width.
void drawTabLeader(LinePass& pass, const KwpChar* cell, const KwpCharProps& p, int32_t index,
                   int32_t x, int32_t nextX) {
  KwpChar copy;
  const int32_t w = tabLeaderCopy(pass, cell, p, index, true, &copy);
  if (w == 0) return;
  // Bounded by the room: one copy per pixel at most.
  for (int32_t at = x; at + w <= nextX; at += w) paintChar(pass, &copy, p, at, w);
}

// One character of a vertical line: its cell spans [along, along + length)
// down the frame (upward in direction 4), centred across on the line's x.
// Upright characters stand as they are; the others are turned by the
// frame's rotation.
void paintCharVertical(LinePass& pass, const KwpChar* cell, const KwpCharProps& p, int32_t along,
                       int32_t length, int32_t direction) {
  KwpGlyphRecord g;
  if (KwpLayout::prepareGlyph(pass.doc, pass.viewport, cell, &p, &g) == 0 || g.length <= 0) return;
  uint16_t first = g.text[0];
  if (g.length == 1 && (first == 10 || first == 11)) return;  // no marks across the line
  int32_t sizePx = g.size;  // prepared glyphs carry their size in pixels
  if ((p.style & 0x0003) != 0) sizePx = static_cast<int32_t>(sizePx * 0.65);
  const int32_t top = direction == 4 ? along - length : along;
  const int32_t x = pass.baseline;  // the line's x across the frame
  if (!painterRecords(pass.painter) &&
      !KwpLayout::isMarkCellVisible(pass.area, x - sizePx / 2, top, length, sizePx)) {
    return;
  }
  int32_t rotation = KwpText::isUprightInVertical(cell->code) != 0
                         ? 0
                         : KwpText::verticalRotation(direction, cell->code);
  pass.text->apply(g, sizePx, rotation);
  // A turned glyph's cell top edge lies on the side its rotation takes it to.
  int32_t left = x - sizePx / 2;
  if (rotation == 270) left = x + sizePx / 2 - pass.fontExtent;
  if (rotation == 90) left = x - sizePx / 2 + pass.fontExtent;
  int32_t n = g.length < KwpGlyphRecord::kMaxText ? g.length : KwpGlyphRecord::kMaxText;
  KrChar units[KwpGlyphRecord::kMaxText];
  for (int32_t i = 0; i < n; ++i) units[i] = KrChar(g.text[i]);
  KrString s(units, static_cast<uint32_t>(n));
  pass.painter->drawText(&s, left, top, 0);
  if ((p.emphasisKind & 0x01) != 0) {
    KwpLayout::drawEmphasisDot(pass.painter, x + sizePx / 2, top, false, sizePx, length,
                               g.textColour);
  }
}

// The tab leader of a vertical line: copies down (direction 4: up) the
// tab's room, each advanced by its own measured width along the line.
void drawTabLeaderVertical(LinePass& pass, const KwpChar* cell, const KwpCharProps& p,
                           int32_t index, int32_t along, int32_t length, int32_t direction) {
  KwpChar copy;
  const int32_t w = tabLeaderCopy(pass, cell, p, index, false, &copy);
  if (w == 0) return;
  const int32_t sign = direction == 4 ? -1 : 1;
  for (int32_t at = 0; at + w <= length; at += w) {
    paintCharVertical(pass, &copy, p, along + sign * at, w, direction);
  }
}

}  // namespace

namespace KwpPaintDetail {

int32_t largestTextSize(KwpDoc* doc, const KwpLine* line) {
  int32_t largest = 0;
  const int32_t n = line->getCount();
  for (int32_t i = 0; i < n; ++i) {
    const KwpChar* cell = line->getAt(i);
    if (cell == nullptr) continue;
    const KwpCharProps& p = KwpChar::recordIn(&doc->m_charProps, cell->propIndex);
    if (!isTextCell(p) || cell->code == 10) continue;
    if (p.size > largest) largest = p.size;
  }
  return largest > line->m_nExtentA ? line->m_nExtentA : largest;
}

// How far above its line's bottom a slide line's text stands: a slide line
// takes all its spacing above the text (a line set tighter than its size
// loses it there too), and the faces' descent, a third of the largest size
// on the line, stays below the baseline.
int32_t slideDescent(KwpDoc* doc, const KwpLine* line) {
  return static_cast<int32_t>(std::lround(largestTextSize(doc, line) / 3.0));
}

}  // namespace KwpPaintDetail

namespace KwpLayout {

int32_t paintLine(KwpView* view, KrPainter* painter, const KrViewport* viewport, KwpFrame* frame,
                  KwpLine* line, int32_t x, int32_t y, int32_t lineHeight, int32_t extent,
                  int32_t fontExtent) {
  KwpDoc* doc = KwpDoc::current();
  if (painter == nullptr || frame == nullptr || line == nullptr || doc == nullptr) return 0;
  int32_t n = line->getCount();
  if (n <= 0 || line->m_cellX.count() <= static_cast<uint32_t>(n)) return 0;
  if (lineHeight < 1 && !line->isEmptyParaLine()) return 0;
  TextState text(painter, doc);
  LinePass pass{doc, painter, viewport, frame, line, &text, drawnArea(painter), y, fontExtent, view, KrString()};
  int32_t bits = 0;
  const KrTypedArray<int32_t>* shapedCodes = line->runArray(1);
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
    if (text0 && cell->code == 9 && p.kindFlags != 8) {
      drawTabLeader(pass, cell, p, i, cx, nx);
      continue;
    }
    if (p.kind == kKindText && (p.kindFlags == 9 || p.kindFlags == 10)) {
      const int32_t drawnWidth = paintFieldChar(pass, cell, p, cx);
      if (KwpLayoutEnv::current().fieldWidthPush != 0 && drawnWidth > nx - cx) {
        shift += drawnWidth - (nx - cx);
      }
      continue;
    }
    if (p.kind == kKindText && p.kindFlags == 8 && cell->code != 9 && cell->code != 32) {
      // Numbering labels: an en dash is drawn as a hyphen unless a symbol face
      // (the character's or its numbering's) gives the dash its own glyph.
      if (cell->code == 0x2013 && !isSymbolFace(doc, p.latinFont) && !labelFacesAreSymbols(doc, line)) {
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
    if (p.kind == kKindAnchor) {
      drawInlineObject(pass, cell);
      continue;
    }
    if (p.kind == kKindMark && p.kindFlags != 0) {
      if ((p.style & 0x3000) != 0) bits |= 0x01;
      paintChar(pass, cell, p, cx, nx - cx);
      continue;
    }
    if (p.kind == kKindMarker && !text0) continue;
    if (text0 && (KrIsHighSurrogate(cell->code) || KrIsLowSurrogate(cell->code))) {
      // A character outside the BMP is drawn once, from its first unit, over
      // the room of both.
      const KwpChar* before = i > 0 ? line->getAt(i - 1) : nullptr;
      if (KrIsLowSurrogate(cell->code) && before != nullptr && KrIsHighSurrogate(before->code)) continue;
      const KwpChar* after = i + 1 < n ? line->getAt(i + 1) : nullptr;
      if (KrIsHighSurrogate(cell->code) && after != nullptr && KrIsLowSurrogate(after->code)) {
        const int32_t end =
            i + 2 < n ? x + shift + toDevicePixels(viewport, positionAt(line, i + 2), true) : x + extent;
        paintChar(pass, cell, p, cx, end - cx, after->code);
        continue;
      }
    }
    if (text0 && shapedCodes != nullptr && static_cast<uint32_t>(i) < shapedCodes->count()) {
      // A shaped line draws the code its layout chose: the joining form of an
      // Arabic letter, a mirrored bracket, a composed letter; 0 is a
      // character absorbed into its neighbour.
      const int32_t shaped = *shapedCodes->elementAt(static_cast<uint32_t>(i));
      if (shaped == 0) continue;
      if (shaped != cell->code) {
        KwpChar drawn = *cell;
        drawn.code = static_cast<uint16_t>(shaped);
        paintChar(pass, &drawn, p, cx, nx - cx);
        continue;
      }
    }
    paintChar(pass, cell, p, cx, nx - cx);
  }
  return bits;
}

int32_t paintLineVertical(KwpView* view, KrPainter* painter, const KrViewport* viewport,
                          KwpFrame* frame, KwpLine* line, int32_t x, int32_t y, int32_t extent) {
  KwpDoc* doc = KwpDoc::current();
  if (painter == nullptr || frame == nullptr || line == nullptr || doc == nullptr) return 0;
  int32_t n = line->getCount();
  if (n <= 0 || line->m_cellX.count() <= static_cast<uint32_t>(n)) return 0;
  const int32_t direction = directionOf(frame);
  const int32_t sign = direction == 4 ? -1 : 1;
  const int32_t fontExtent = getLineFontExtentAt(doc, line, false, viewport);
  TextState text(painter, doc);
  LinePass pass{doc, painter, viewport, frame, line, &text, drawnArea(painter), x, fontExtent, view, KrString()};
  int32_t bits = 0;
  for (int32_t i = 0; i < n; ++i) {
    const KwpChar* cell = line->getAt(i);
    if (cell == nullptr) continue;
    const KwpCharProps& p = KwpChar::recordIn(&doc->m_charProps, cell->propIndex);
    const int32_t from = toDevicePixels(viewport, positionAt(line, i), false);
    const int32_t to =
        i + 1 < n ? toDevicePixels(viewport, positionAt(line, i + 1), false) : extent;
    const int32_t along = y + sign * from;
    const int32_t length = to - from;
    const bool text0 = isTextCell(p);
    if (text0 && cell->code == 12) {
      drawEngravedRule(painter, x, direction == 4 ? along - length : along, length, 1, true);
      continue;
    }
    if (cell->code == 0) continue;
    if (text0 &&
        ((p.style & 0x3000) != 0 || (p.kind == kKindMarker && (p.kindFlags & 0x10) == 0))) {
      bits |= 0x01;
    }
    if (text0 && cell->code == 9 && p.kindFlags != 8) {
      drawTabLeaderVertical(pass, cell, p, i, along, length, direction);
      continue;
    }
    if (text0 && cell->code == 10) {
      int32_t kind = breakKindOf(doc, line, i);
      if (kind >= 1 && kind <= 6) {
        // The label runs from the mark to the frame's far end, down the
        // line's middle.
        if (!painterRecords(painter))
          drawBreakMarkVertical(painter, doc, kind, x, along, y + sign * extent);
        continue;
      }
      if (kind >= 1) continue;
    }
    if (p.kind == kKindAnchor) {
      drawInlineObject(pass, cell);
      continue;
    }
    if (p.kind == kKindMark && p.kindFlags != 0) {
      if ((p.style & 0x3000) != 0) bits |= 0x01;
      paintCharVertical(pass, cell, p, along, length, direction);
      continue;
    }
    if (p.kind == kKindMarker && !text0) continue;
    paintCharVertical(pass, cell, p, along, length, direction);
  }
  return bits;
}

// The wrap segments of a line drawn in the frame (at least one); the
// segments stay in the environment's workspace for the background pass.
int32_t lineSegments(KwpDoc* doc, KwpFrame* frame, KwpLine* line, const KrRect& textRect) {
  int32_t n = computeWrapSegments(doc, frame->getPage(), frame, line, textRect,
                                  line->getFlag(kKwpLineTables) != 0 ? 1 : 0);
  if (n <= 0) {
    if (frame->m_nVertical != 0) {
      setBandSegment(textRect.top, textRect.bottom);
    } else {
      setBandSegment(textRect.left, textRect.right);
    }
    n = 1;
  }
  return n;
}

// How far above the laid-out baseline the text's baseline stands. A line's
// box is its largest text size plus its spacing, and layout puts the
// baseline at the size; the face's em box (ascent 0.86, descent 0.145 of
// the size) is centred in the size's room instead, so descenders stay in
// the line, and a cell's last line above the cell's bottom edge.
int32_t emBoxLift(KwpDoc* doc, KwpLine* line) {
  return static_cast<int32_t>(std::lround(KwpPaintDetail::largestTextSize(doc, line) * ((1.0 - 0.86 + 0.145) / 2)));
}

// HWP lays a line's text with its baseline at 85 % of the line's height (its
// writer stores that distance with every line), the rest below for the
// descenders; layout puts the baseline at the line's bottom, so without the
// lift a cell's last line ran over the cell's bottom rule. Objects set as
// characters keep the bottom of the line; a line whose text stands on an
// equation's baseline (a depth below it) is left where layout put it.
int32_t hwpBaselineLift(const KwpLine* line) {
  if (line->m_nExtentB != 0 || line->m_nExtentA <= 0) return 0;
  return static_cast<int32_t>(std::lround(line->m_nExtentA * 0.15));
}

// Word puts the room that a multiple or added line spacing gives below the
// line's text, so the text stands at the top of its line box (and a table
// row's one line clear of the row's bottom border); other documents share it
// out above and below, as a web page's leading is.
bool spacingBelowText(KwpDoc* doc, KwpLine* line, int32_t spacing) {
  if (spacing <= 0) return false;
  if (!KwpLayoutDocState::wordLayout(doc) && doc->m_nDocType != kKwpDocRtf) return false;
  const uint8_t rule = doc->m_paraProps.getAt(line->m_nParaIndex).lineRule;
  return rule == 0 || rule == 1;
}

bool drawable(KwpLine* line) {
  return !KwpLineState::pending(line) && KwpLineState::laidOut(line) &&
         !KwpLineState::unplaced(line);
}

// The short rule above the notes: drawn once, above the first line that
// belongs to a note when the line before it in the frame is none (the top of
// a note area, or the first endnote after the body text).
void paintNoteSeparatorAbove(KwpView* view, KrPainter* painter, const KrViewport* viewport,
                             KwpFrame* frame, KwpDoc* doc, KwpLinkedText* list, KwpLine* line,
                             int32_t lineTop) {
  if (line->m_nGroupRef == 0) return;
  if (frame->m_nType != kKwpFrameNotes && frame->m_nType != kKwpFrameBody) return;
  KwpLine* prev = list->prevInList(line);
  if (prev != nullptr && prev->m_nGroupRef != 0) return;
  // A centred or bottom-aligned frame's first line stands below the frame's
  // top: no rule is set above it.
  if (prev == nullptr && frame->verticalAlignment() != 0) return;
  const bool wordLayout = KwpLayoutDocState::wordLayout(doc);
  const bool wordRules = wordLayout || doc->m_nDocType == kKwpDocRtf;
  // The rule stands 0.1 cm above the notes, the rest of the separator's
  // line above it.
  const int32_t above = wordRules && frame->m_nType == kKwpFrameNotes && prev == nullptr ? 62
                        : wordLayout ? 32
                                     : doc->m_paraProps.getAt(line->m_nParaIndex).spaceBeforeOf(line);
  KwpNotes::drawSeparator(view, painter, viewport, frame, lineTop - above);
}

// The lines of a horizontal frame; 1 when a line was drawn.
int32_t paintHorizontalLines(KwpView* view, KrPainter* painter, const KrViewport* viewport,
                             KwpFrame* frame, KwpDoc* doc) {
  const KrRect& fr = frame->m_rect;
  KwpLinkedText* list = frame->linkedText();
  int32_t extent = toDevicePixels(viewport, fr.right - fr.left, true);
  KrRect area = drawnArea(painter);
  bool records = painterRecords(painter);
  bool slide = doc->isPresentation();
  bool hwp = KwpLayoutDocState::hwpLayout(doc);
  const bool reflow = view != nullptr && KwpLayoutDocState::reflow(doc);
  const KwpPage* page = reflow ? frame->getPage() : nullptr;
  KwpTextFramePainterState& state = KwpTextFramePainterState::of(doc);
  state.syncComposition(doc);
  const KwpComposition& composition = state.composition;
  // Every frame starts outside any field: a field left open by the frame
  // painted before must not shade this one.
  state.fieldShading.depth = -1;
  state.fieldShading.insideEdited = 0;
  int32_t drawn = 0;
  for (KwpLine* line = list->first(); line != nullptr; line = list->nextInList(line)) {
    if (!drawable(line)) continue;
    KrRect textRect;
    if (getLineTextRect(doc, frame, line, &textRect) == 0 || textRect.isEmpty()) continue;
    KrRect devRect = textRect;
    if (viewport != nullptr) viewport->rectToDevice(&devRect, true);
    // A line thinner than a pixel at this scale (one holding only a rule
    // drawn as a picture) still covers a row: its objects are drawn.
    if (devRect.bottom <= devRect.top) devRect.bottom = devRect.top + 1;
    if (!records) {
      if (devRect.top >= area.bottom) break;
      if (!overlaps(devRect, area)) continue;
    }
    if (reflow && page != nullptr) {
      // A reflowed document draws only what its view shows: lines above it
      // are passed over, and one below it or to its right ends the frame.
      const int32_t side = view->sideOutsideView(page, textRect);
      if (side == 1) continue;
      if (side == 2 || side == 4) break;
    }
    int32_t segments = lineSegments(doc, frame, line, textRect);
    int32_t baseline = fr.top + line->m_nTop;
    // The shading band hangs from the laid-out baseline moved down by half
    // the spacing, wherever the text itself is drawn: from the text's own
    // baseline it rose by the lift and, with the spacing kept below the
    // text, by half the spacing into the line above. HWP text stands on its
    // writer's baseline, and its band with it.
    int32_t bandBaseline = baseline;
    if (hwp) {
      baseline -= hwpBaselineLift(line);
      bandBaseline = baseline;
    } else {
      int32_t spacing = getLineSpacing(doc, line, true, false);
      if (slide) {
        baseline += spacing - slideDescent(doc, line);
        bandBaseline = baseline;
      } else {
        bandBaseline += spacing / 2;
        baseline += (spacingBelowText(doc, line, spacing) ? 0 : spacing / 2) - emBoxLift(doc, line);
      }
    }
    KrRect at(fr.left, baseline, fr.left, baseline);
    KrRect band(fr.left, bandBaseline, fr.left, bandBaseline);
    if (viewport != nullptr) {
      viewport->rectToDevice(&at, true);
      viewport->rectToDevice(&band, true);
    }
    paintCharBackgrounds(view, painter, viewport, frame, line, band.left, band.top, segments);
    if (composition.active != 0) {
      paintCompositionMarks(view, painter, viewport, frame, line, band.left, band.top,
                            &composition);
    }
    drawFindHits(painter, viewport, frame, line, at.left, at.top);
    int32_t fontExtent = getLineFontExtentAt(doc, line, false, viewport);
    int32_t height = devRect.bottom - devRect.top;
    int32_t bits = paintLine(view, painter, viewport, frame, line, at.left, at.top, height, extent,
                             fontExtent);
    if (showsMarkerIcons(doc, line)) bits |= 0x04;
    if ((bits & 0x05) != 0) {
      paintLineDecorations(view, painter, viewport, frame, line, at.left, at.top, 1, fontExtent);
    }
    paintNoteSeparatorAbove(view, painter, viewport, frame, doc, list, line, textRect.top);
    KwpLineState::set(line, KwpLineState::kMoved, false);
    drawn = 1;
  }
  return drawn;
}

// The lines of a vertical frame: each line is a column across the frame,
// its characters running along the frame's height.
int32_t paintVerticalLines(KwpView* view, KrPainter* painter, const KrViewport* viewport,
                           KwpFrame* frame, KwpDoc* doc) {
  const KrRect& fr = frame->m_rect;
  KwpLinkedText* list = frame->linkedText();
  const int32_t direction = directionOf(frame);
  const bool forward = direction == 4 || direction == 6;
  int32_t extent = toDevicePixels(viewport, fr.bottom - fr.top, false);
  KrRect area = drawnArea(painter);
  bool records = painterRecords(painter);
  bool slideText = doc->isPresentation();
  int32_t drawn = 0;
  for (KwpLine* line = list->first(); line != nullptr; line = list->nextInList(line)) {
    if (!drawable(line)) continue;
    KrRect redraw;
    if (getLineRedrawRect(doc, frame, line, &redraw, false) != 0) {
      if (viewport != nullptr) viewport->rectToDevice(&redraw, true);
      redraw = KrRect(redraw.left - 1, redraw.top - 1, redraw.right + 1, redraw.bottom + 1);
      if (!records && !overlaps(redraw, area)) continue;
    }
    KrRect textRect;
    if (getLineTextRect(doc, frame, line, &textRect) == 0 || textRect.isEmpty()) continue;
    int32_t segments = lineSegments(doc, frame, line, textRect);
    int32_t x = forward ? fr.left + line->m_nTop : fr.right - line->m_nTop;
    if (!slideText) {
      int32_t half = getLineSpacing(doc, line, true, false) / 2;
      x += forward ? half : -half;
    }
    KrRect at(x, direction == 4 ? fr.bottom : fr.top, x, direction == 4 ? fr.bottom : fr.top);
    if (viewport != nullptr) viewport->rectToDevice(&at, true);
    paintCharBackgroundsVertical(painter, viewport, frame, line, at.left, at.top, segments);
    drawFindHitsVertical(painter, viewport, frame, line, at.left, at.top);
    int32_t bits = paintLineVertical(view, painter, viewport, frame, line, at.left, at.top, extent);
    if ((bits & 0x05) != 0) {
      int32_t fontExtent = getLineFontExtentAt(doc, line, false, viewport);
      paintLineDecorationsVertical(view, painter, viewport, frame, line, at.left, at.top, 1,
                                   fontExtent);
    }
    KwpLineState::set(line, KwpLineState::kMoved, false);
    drawn = 1;
  }
  return drawn;
}

int32_t paintTextFrame(KwpView* view, KrPainter* painter, const KrViewport* viewport,
                       KwpFrame* frame, bool layoutFirst) {
  KwpDoc* doc = KwpDoc::current();
  if (frame == nullptr || painter == nullptr || doc == nullptr || frame->isLine()) return 0;
  const KrRect& fr = frame->m_rect;
  if (fr.right - fr.left < 1 || fr.bottom - fr.top < 1) return 0;
  int32_t drawn = 0;
  // Laying pending text out first may add pages: then the pages after this
  // one moved and the whole document is drawn again.
  const int32_t pagesBefore = doc->getPageCount();
  KIB_TRY(KrGetContext()) {
    bool go = !layoutFirst || ensureFrameLaidOut(doc, frame) != 0;
    KwpLinkedText* list = go ? frame->linkedText() : nullptr;
    KwpLine* first = list != nullptr ? list->first() : nullptr;
    if (first != nullptr && drawable(first)) {
      ModeScope mode(painter);
      // Formatting marks show only when the host's view properties ask for
      // them, never while the engine itself changes the document, and not
      // in a second view of the document or a page rendered into an image
      // (unless that rendering asks for them).
      KwpLayoutDocState* marks = KwpLayoutDocState::of(doc);
      const bool shown = marks != nullptr && marks->showMarks != 0;
      const bool rendering = view != nullptr && view->pointerState == 15;
      const bool plainView = view != nullptr && (view->dualView != 0 || rendering);
      const KwpLayoutEnv& env = KwpLayoutEnv::current();
      int32_t hideMarks = env.busy != 0 || env.singleView != 0 || !shown || plainView ? 1 : -1;
      if (rendering && view->renderMarks != 0) hideMarks = 0;
      MarksScope hide(marks, hideMarks);
      bool bordered = false;
      for (KwpLine* l = first; l != nullptr; l = list->nextInList(l)) {
        if (!drawable(l)) continue;
        if ((doc->m_paraProps.getAt(l->m_nParaIndex).borderSides & 0xFF) != 0) bordered = true;
      }
      paintParagraphShading(view, painter, viewport, frame);
      if (frame->m_nVertical != 0) {
        drawn = paintVerticalLines(view, painter, viewport, frame, doc);
      } else {
        drawn = paintHorizontalLines(view, painter, viewport, frame, doc);
      }
      if (bordered) paintParagraphBorders(view, painter, viewport, frame);
    }
  }
  KIB_CATCH(failure) {
    // A spent time slice or a failing character ends the frame quietly.
    (void)failure;
  }
  if (doc->getPageCount() != pagesBefore) doc->requestRedraw(nullptr, true);
  return drawn;
}

}  // namespace KwpLayout
