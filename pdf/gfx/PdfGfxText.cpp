// The text operators: text objects, text state, positioning and showing.
// Strings are decoded by the font (PdfFont::getNextChar); the device draws
// the glyphs, character by character or as whole strings, as it prefers.
#include <cmath>

#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfMem.h"
#include "pdf/base/PdfString.h"
#include "pdf/font/PdfFont.h"
#include "pdf/font/PdfFontDict.h"
#include "pdf/font/PdfToUnicodeMap.h"
#include "pdf/gfx/PdfGfx.h"
#include "pdf/gfx/PdfGfxState.h"
#include "pdf/gfx/PdfPath.h"

namespace {

// Moves and draws text by changing the current PdfGfxState and notifying the output device. Two
// positions are kept apart: the line position in text space, from which the next line move is
// measured, and the current point, which has gone through the text matrix and advances with the
// glyphs. Changes that affect the font raise m_fontChanged, and textPrologue passes the font to
// the device before the next string, or stops the showing when there is none. showText then
// decodes the string through ShownChar and advances by one of three paths: Type 3, character by
// character, or whole string.
float Num(const PdfObject& o) { return static_cast<float>(o.getNum()); }

// One decoded character of a shown string.
struct ShownChar {
  uint32_t code = 0;
  uint32_t units[kPdfMaxUnicodeUnits];
  int32_t nUnits = 0;
  int32_t nBytes = 1;
  float dx = 0, dy = 0, ox = 0, oy = 0;
  bool space = false;  // the single byte 0x20

  // Decodes the next character of p (left bytes, at least 1); a character
  // without Unicode gets its code as its one value.
  void next(PdfFont* font, const uint8_t* p, int32_t left) {
    // The callers reuse one ShownChar for a whole string, so the last character's values go before
    // the font fills in new ones. units needs no clearing: it counts up to nUnits.
    code = 0, nUnits = 0, dx = dy = ox = oy = 0;
    nBytes =
        font->getNextChar(p, left, &code, units, kPdfMaxUnicodeUnits, &nUnits, &dx, &dy, &ox, &oy);
    // Kept between 1 and left: the callers loop until left reaches 0, so a count of 0 would never
    // end and too large a count would run past the string.
    if (nBytes < 1) nBytes = 1;
    if (nBytes > left) nBytes = left;
    if (nUnits <= 0) {
      units[0] = code;
      nUnits = 1;
    }
    // Word spacing goes by this flag, so a two-byte code gets none even when its value is 32.
    space = nBytes == 1 && p[0] == 0x20;
  }
};

}  // namespace

// The line position stays in text space and the current point is its image under the text matrix.
// With the matrix 2 0 0 2 100 200, a move to (10, 5) stores the line position (10, 5) and the
// current point (120, 210).
void PdfGfx::textMoveTo(double tx, double ty) {
  const float* m = m_state->m_textMat;
  m_state->m_lineX = float(tx);
  m_state->m_lineY = float(ty);
  m_state->m_curX = float(tx * m[0] + ty * m[2] + m[4]);
  m_state->m_curY = float(tx * m[1] + ty * m[3] + m[5]);
  m_out->updateTextPos(m_state);
}

void PdfGfx::opBeginText(PdfObject* args, int32_t numArgs) {
  m_out->beginTextObject(m_state);
  m_inTextObject = true;
  float* m = m_state->m_textMat;
  m[0] = 1, m[1] = 0, m[2] = 0, m[3] = 1, m[4] = 0, m[5] = 0;
  m_state->m_lineX = m_state->m_lineY = 0;
  m_state->m_curX = m_state->m_curY = 0;
  m_out->updateTextMat(m_state);
  m_out->updateTextPos(m_state);
  // Makes the next showing operator send the font to the device again, even when this text object
  // sets none.
  m_fontChanged = true;
  if (m_out->clipsTextForPattern(m_state)) {
    m_textPatternActive = true;
    // A colour space left over from an earlier text object is dropped, so opEndText cannot put
    // back a stale one.
    delete m_textPatternColorSpace;
    m_textPatternColorSpace = nullptr;
  }
}

void PdfGfx::opEndText(PdfObject* args, int32_t numArgs) {
  // The flag may have been cleared since opBeginText, by render mode 7 for instance; the object
  // then ends the ordinary way.
  bool active = m_textPatternActive && m_out->clipsTextForPattern(m_state);
  if (active) {
    endTextPattern(true);
    if (m_textPatternColorSpace != nullptr) {
      m_state->setFillPattern(nullptr);
      m_state->setFillColorSpace(m_textPatternColorSpace);
      // The state has the colour space now. Without this the delete in the next opBeginText would
      // free it while the state still uses it.
      m_textPatternColorSpace = nullptr;
      m_state->m_fillColor = m_textPatternColor;
      m_out->updateFillColorSpace(m_state);
      m_out->updateFillColor(m_state);
    }
  } else {
    m_out->endTextObject(m_state);
  }
  m_inTextObject = false;
  m_textPatternActive = false;
}

void PdfGfx::opSetCharSpacing(PdfObject* args, int32_t numArgs) {
  m_state->m_charSpace = Num(args[0]);
  m_out->updateCharSpace(m_state);
}

void PdfGfx::opSetWordSpacing(PdfObject* args, int32_t numArgs) {
  m_state->m_wordSpace = Num(args[0]);
  m_out->updateWordSpace(m_state);
}

void PdfGfx::opSetTextRise(PdfObject* args, int32_t numArgs) {
  m_state->m_rise = Num(args[0]);
  m_out->updateRise(m_state);
}

void PdfGfx::opSetHorizScaling(PdfObject* args, int32_t numArgs) {
  // The operand is a percentage and the state holds a factor: 80 becomes 0.8, by which horizontal
  // advances are multiplied.
  m_state->m_horizScaling = Num(args[0]) * 0.01f;
  m_out->updateHorizScaling(m_state);
  m_fontChanged = true;
}

void PdfGfx::opSetTextLeading(PdfObject* args, int32_t numArgs) {
  // The device is not told: the leading matters to the next-line moves here, not to how a glyph is
  // drawn.
  m_state->m_leading = Num(args[0]);
}

void PdfGfx::opSetTextRender(PdfObject* args, int32_t numArgs) {
  m_state->m_render = args[0].intg;
  if (args[0].intg == 7) m_textPatternActive = false;
  m_out->updateRender(m_state);
}

void PdfGfx::opSetFont(PdfObject* args, int32_t numArgs) {
  PdfFont* font = m_res != nullptr ? m_res->findFont(args[0].name) : nullptr;
  if (font != nullptr) {
    // setFont takes over a reference, so a font found in the resources gets one more; standInFont
    // already returns one to hand over.
    font->incRefCnt();
  } else if (m_res == nullptr || !m_res->fontUnreadable(args[0].name)) {
    // A font dictionary that cannot be read keeps its text undrawn: its
    // codes need not be single-byte Latin ones.
    font = standInFont();
  }
  // The font may be null here; textPrologue then makes the showing operators do nothing.
  m_state->setFont(font, Num(args[1]));
  m_fontChanged = true;
}

PdfFont* PdfGfx::standInFont() {
  // Kept in the document's font cache under a number no object has.
  static const char kTag[] = "StandIn";
  PdfFontCache* cache = PdfFontCache::of(m_xref);
  if (cache != nullptr) {
    if (PdfFont* f = cache->lookup(kTag, 0, -1)) {
      f->incRefCnt();
      return f;
    }
  }
  PdfObject dict, value;
  dict.initDict(m_xref);
  if (!dict.isDict()) return nullptr;
  dict.dict->add(PdfMem::copyString("Type"), value.initName(PdfMem::copyString("Font")));
  dict.dict->add(PdfMem::copyString("Subtype"), value.initName(PdfMem::copyString("Type1")));
  dict.dict->add(PdfMem::copyString("BaseFont"), value.initName(PdfMem::copyString("Times-Roman")));
  PdfFont* font = PdfFont::makeFont(m_xref, kTag, 0, -1, dict.dict);
  dict.free();
  if (font == nullptr) return nullptr;
  if (!font->m_ok) {
    font->decRefCnt();
    return nullptr;
  }
  PdfFontDict::loadProgram(m_xref, font);
  // Cached after its program is loaded, so a later lookup finds a finished font.
  if (cache != nullptr) cache->add(font);
  return font;
}

void PdfGfx::opTextMove(PdfObject* args, int32_t numArgs) {
  // Measured from the start of the line, not from where the last glyph ended.
  textMoveTo(double(m_state->m_lineX) + args[0].getNum(),
             double(m_state->m_lineY) + args[1].getNum());
}

void PdfGfx::opTextMoveSet(PdfObject* args, int32_t numArgs) {
  // Moving down is negative and leading is positive, hence the sign: operands 0 and -14 set a
  // leading of 14, and a later opTextNextLine repeats the same step.
  m_state->m_leading = -Num(args[1]);
  opTextMove(args, numArgs);
}

void PdfGfx::opSetTextMatrix(PdfObject* args, int32_t numArgs) {
  float* m = m_state->m_textMat;
  for (int32_t i = 0; i < 6; ++i) m[i] = Num(args[i]);
  // Has to follow the new matrix: moving to (0, 0) puts the current point at m[4], m[5] and
  // restarts the line there.
  textMoveTo(0, 0);
  m_out->updateTextMat(m_state);
  m_out->updateTextPos(m_state);
  m_fontChanged = true;
}

void PdfGfx::opTextNextLine(PdfObject* args, int32_t numArgs) {
  textMoveTo(m_state->m_lineX, double(m_state->m_lineY) - m_state->m_leading);
}

bool PdfGfx::textPrologue() {
  if (m_state->m_font == nullptr) return false;
  if (m_fontChanged) {
    m_out->updateFont(m_state);
    m_fontChanged = false;
  }
  return true;
}

void PdfGfx::opShowText(PdfObject* args, int32_t numArgs) {
  if (!textPrologue()) return;
  m_out->beginTextShowOp(m_state);
  showText(args[0].string);
  m_out->endTextShowOp(m_state);
}

void PdfGfx::opMoveShowText(PdfObject* args, int32_t numArgs) {
  if (!textPrologue()) return;
  textMoveTo(m_state->m_lineX, double(m_state->m_lineY) - m_state->m_leading);
  m_out->beginTextShowOp(m_state);
  showText(args[0].string);
  m_out->endTextShowOp(m_state);
}

void PdfGfx::opMoveSetShowText(PdfObject* args, int32_t numArgs) {
  if (!textPrologue()) return;
  // Word spacing is the first operand and character spacing the second; both stay in force after
  // this string.
  m_state->m_wordSpace = Num(args[0]);
  m_state->m_charSpace = Num(args[1]);
  textMoveTo(m_state->m_lineX, double(m_state->m_lineY) - m_state->m_leading);
  m_out->updateWordSpace(m_state);
  m_out->updateCharSpace(m_state);
  m_out->beginTextShowOp(m_state);
  showText(args[2].string);
  m_out->endTextShowOp(m_state);
}

void PdfGfx::opShowSpaceText(PdfObject* args, int32_t numArgs) {
  if (!textPrologue()) return;
  m_out->beginTextShowOp(m_state);
  int32_t wMode = m_state->m_font->getWMode();
  PdfArray* a = args[0].array;
  const float* m = m_state->m_textMat;
  for (int32_t i = 0; i < a->getLength(); ++i) {
    PdfObject e;
    a->get(i, &e);
    if (e.isNum()) {
      float n = Num(e);
      float tx = 0, ty = 0;
      if (wMode == 0) {
        // Numbers are thousandths of the font size and are subtracted: at size 12 and scaling 1,
        // 250 moves back by 3 and -250 forward by 3. Vertical writing moves along y instead,
        // without horizontal scaling.
        tx = -n * 0.001f * std::fabs(m_state->m_fontSize) * m_state->m_horizScaling;
      } else {
        ty = -n * 0.001f * std::fabs(m_state->m_fontSize);
      }
      m_state->m_curX += tx * m[0] + ty * m[2];
      m_state->m_curY += tx * m[1] + ty * m[3];
      m_out->updateTextShift(m_state, n);
    } else if (e.isString()) {
      try {
        showText(e.string);
      } catch (...) {
        // A PdfObject has to be freed by hand, so the element is released before the exception
        // goes on.
        e.free();
        throw;
      }
    }
    e.free();
  }
  m_out->endTextShowOp(m_state);
}

void PdfGfx::showText(PdfString* str) {
  PdfGfxState* st = m_state;
  PdfFont* font = st->m_font;
  int32_t wMode = font->getWMode();
  bool separately = m_out->drawsCharsSeparately();
  if (separately) m_out->beginTextString(st, str);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(str->getCString());
  int32_t len = str->getLength();
  const float* m = st->m_textMat;
  float fontSize = st->m_fontSize;
  if (font->m_type == fontType3) {
    showType3Text(str, font);
  } else if (separately) {
    // The rise is a shift along text-space y, taken through the matrix. It is added to the drawing
    // position alone; the current point stays on the baseline.
    float riseX = st->m_rise * m[2], riseY = st->m_rise * m[3];
    int32_t left = len;
    ShownChar ch;
    while (left > 0) {
      ch.next(font, p, left);
      float dx = ch.dx, dy = ch.dy, ox = ch.ox, oy = ch.oy;
      int32_t n = ch.nBytes;
      bool space = ch.space;
      if (wMode == 0) {
        // Spacing is added before horizontal scaling, so it is scaled too: width 0.5 at size 12
        // with character spacing 1 and scaling 0.8 gives (6 + 1) * 0.8 = 5.6.
        dx = dx * fontSize + st->m_charSpace;
        if (space) dx += st->m_wordSpace;
        dx *= st->m_horizScaling;
        dy *= fontSize;
      } else {
        dx *= fontSize;
        dy = dy * fontSize + st->m_charSpace;
        if (space) dy += st->m_wordSpace;
      }
      float tdx = dx * m[0] + dy * m[2], tdy = dx * m[1] + dy * m[3];
      float sox = ox * fontSize, soy = oy * fontSize;
      float tox = sox * m[0] + soy * m[2], toy = sox * m[1] + soy * m[3];
      // Code 0 draws nothing but still advances.
      if (ch.code != 0) {
        m_out->drawGlyph(st, st->m_curX + riseX, st->m_curY + riseY, tdx, tdy, tox, toy, ch.code, n,
                         ch.units, ch.nUnits);
      }
      st->shift(tdx, tdy);
      p += n;
      left -= n;
    }
  } else {
    double sumX = 0, sumY = 0;
    int32_t chars = 0, spaces = 0, left = len;
    ShownChar ch;
    while (left > 0) {
      ch.next(font, p, left);
      float dx = ch.dx, dy = ch.dy;
      int32_t n = ch.nBytes;
      sumX += dx, sumY += dy;
      ++chars;
      if (ch.space) ++spaces;
      p += n;
      left -= n;
    }
    float dx, dy;
    // The spacing of the whole string at once, for the same total as the per-character path: 5
    // characters with 1 space, character spacing 1 and word spacing 2 give 7.
    float extra = chars * st->m_charSpace + spaces * st->m_wordSpace;
    if (wMode == 0) {
      dx = float((sumX * fontSize + extra) * st->m_horizScaling);
      dy = float(sumY * fontSize);
    } else {
      dx = float(sumX * fontSize);
      dy = float(sumY * fontSize + extra);
    }
    // Drawn before the shift, while the current point is still the start of the string.
    m_out->drawTextString(st, str);
    st->shift(dx * m[0] + dy * m[2], dx * m[1] + dy * m[3]);
  }
  if (separately) m_out->endTextString(st);
  // The work count grows with the bytes shown: 5 bytes add 50, and 150 more in render mode 2.
  m_opCount += 10 * len;
  if (st->m_render == 2) m_opCount += 30 * len;
}

void PdfGfx::showType3Text(PdfString* str, PdfFont* font) {
  PdfGfxState* st = m_state;
  const float* c = st->m_ctm;
  const float* m = st->m_textMat;
  float fs = st->m_fontSize, hs = st->m_horizScaling;
  float t0 = m[0] * c[0] + m[1] * c[2], t1 = m[0] * c[1] + m[1] * c[3];
  float t2 = m[2] * c[0] + m[3] * c[2], t3 = m[2] * c[1] + m[3] * c[3];
  float A = t0 * fs * hs, B = t1 * fs, C = t2 * fs * hs, D = t3 * fs;
  const float* f = font->m_fontMatrix;
  // The font matrix applies first, then the text and page matrices. Just the linear parts are
  // combined; the glyph's position is passed separately.
  float g[4] = {f[0] * A + f[1] * C, f[0] * B + f[1] * D, f[2] * A + f[3] * C, f[2] * B + f[3] * D};
  m_out->beginTextString(st, str);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(str->getCString());
  int32_t left = str->getLength();
  ShownChar ch;
  while (left > 0) {
    ch.next(font, p, left);
    float dx = ch.dx, dy = ch.dy;
    int32_t n = ch.nBytes;
    dx = dx * fs + st->m_charSpace;
    if (ch.space) dx += st->m_wordSpace;
    dx *= hs;
    dy *= fs;
    float tdx = dx * m[0] + dy * m[2], tdy = dx * m[1] + dy * m[3];
    m_out->drawType3Glyph(st, st->m_curX, st->m_curY, tdx, tdy, 0, 0, ch.code, n, ch.units, g);
    st->m_curX += tdx;
    st->m_curY += tdy;
    // The path's current point follows the glyphs (the line position does
    // not), as a move to the point reached.
    if (PdfPath* path = st->m_path) {
      // Set anew for each glyph, so the path takes up moves again once memory is no longer low.
      path->m_dropped = lowMemory() ? 1 : 0;
      if (!path->m_dropped) path->moveTo(st->m_curX, st->m_curY);
    }
    p += n;
    left -= n;
  }
  m_out->endTextString(st);
}

void PdfGfx::opSetCharWidth(PdfObject* args, int32_t numArgs) {
  m_out->setType3Width(m_state, Num(args[0]), Num(args[1]));
}

// Two numbers for the advance and four for the glyph's box, passed on in operand order.
void PdfGfx::opSetCacheDevice(PdfObject* args, int32_t numArgs) {
  m_out->setType3WidthAndBox(m_state, Num(args[0]), Num(args[1]), Num(args[2]), Num(args[3]),
                             Num(args[4]), Num(args[5]));
}
