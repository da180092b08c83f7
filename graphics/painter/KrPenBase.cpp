/*
 * Keeps a pen's colour, style, widths and image kind consistent. A pixel width normally passes
 * through storeWidth, which raises it to at least 1 and copies it to the double widths and the
 * drawn size, while the nominal width is set separately from twips; setPenWidthEx bypasses that
 * bound. Dropping an image is driven by m_nImageKind and goes through virtual methods that a
 * derived pen can replace, so the kind has to stay as it was until the release is done.
 */
#include "graphics/painter/KrPenBase.h"

#include "common/geometry/KrMath.h"

namespace {
int32_t atLeastOne(int32_t w) { return w < 1 ? 1 : w; }
}  // namespace

KrPenBase::KrPenBase() = default;

KrPenBase::KrPenBase(uint32_t style, int32_t width, uint32_t color)
    : KrPenBase(style, width, color & 255, (color >> 8) & 255, (color >> 16) & 255) {}

KrPenBase::KrPenBase(uint32_t style, int32_t width, uint8_t r, uint8_t g, uint8_t b)
    : m_nRed(r), m_nGreen(g), m_nBlue(b), m_nStyle(style) {
  storeWidth(width);
  // Tests the bounded width, so a pen made with width 0 is stored as 1 and gets nominal width 1,
  // while width 3 gets 0.
  m_nNominalWidth = m_nWidth == 1 ? 1 : 0;
}

KrPenBase::KrPenBase(const KrPenBase& o)
    : m_nRed(o.m_nRed),
      m_nGreen(o.m_nGreen),
      m_nBlue(o.m_nBlue),
      m_nStyle(o.m_nStyle),
      m_nCompound(o.m_nCompound),
      m_nImageKind(o.m_nImageKind),
      m_nWidth(o.m_nWidth),
      m_nAlpha(o.m_nAlpha),
      m_nCap(o.m_nCap),
      m_nJoin(o.m_nJoin),
      m_dWidthX(o.m_dWidthX),
      m_dWidthY(o.m_dWidthY),
      m_nDrawnWidth(o.m_nDrawnWidth),
      m_pPattern(o.m_pPattern),
      m_startEnd(o.m_startEnd),
      m_endEnd(o.m_endEnd),
      m_nZoom(o.m_nZoom),
      m_nNominalWidth(o.m_nNominalWidth) {}

int32_t KrPenBase::setPenWidth(int32_t width) { return setPenWidthEx(width, width); }

int32_t KrPenBase::setPenWidthEx(int32_t width, int32_t extra) {
  m_nWidth = width;
  m_dWidthX = m_dWidthY = width;
  m_nDrawnWidth = width;
  setNominalWidth(extra);
  return 1;
}

void KrPenBase::storeWidth(int32_t w) {
  m_nWidth = atLeastOne(w);
  m_dWidthX = m_dWidthY = m_nWidth;
  m_nDrawnWidth = m_nWidth;
}

bool KrPenBase::setPatternPen(int32_t nominalTwips, int32_t width, const uint8_t* rows, uint32_t fg,
                              uint32_t, int32_t, int32_t) {
  m_pPattern = rows;
  storeWidth(width);
  setNominalWidth(nominalTwips);
  applyColorRef(fg);
  m_nImageKind = 1;
  return rows != nullptr;
}

bool KrPenBase::setPatternPenW(int32_t width, const uint8_t* rows, uint32_t fg, uint32_t bg,
                               int32_t patWidth, int32_t patHeight) {
  return setPatternPen(width, width, rows, fg, bg, patWidth, patHeight);
}

void KrPenBase::setWidth(int32_t w) {
  storeWidth(w);
  setNominalWidth(w);
}

void KrPenBase::setWidthEx(int32_t w, int32_t twips) {
  storeWidth(w);
  setNominalWidth(twips);
}

uint32_t KrPenBase::applyColorRef(uint32_t color) {
  return setRGB(color & 255, (color >> 8) & 255, (color >> 16) & 255);
}

uint32_t KrPenBase::setRGB(uint8_t r, uint8_t g, uint8_t b) {
  // Read before the bytes are overwritten. The result has red in the low byte, the layout
  // applyColorRef takes, so a caller can pass it back to restore the colour.
  uint32_t previous = colorRef();
  m_nRed = r;
  m_nGreen = g;
  m_nBlue = b;
  return previous;
}

uint8_t KrPenBase::setAlpha(uint8_t a) {
  uint8_t previous = m_nAlpha;
  m_nAlpha = a;
  return previous;
}

void KrPenBase::releasePattern() { m_pPattern = nullptr; }
void KrPenBase::releaseTexture() {}
void KrPenBase::releaseGradient() {}

void KrPenBase::setPenFull(uint32_t style, int32_t nominalTwips, int32_t width, uint8_t r,
                           uint8_t g, uint8_t b) {
  // Must come before the kind is zeroed: releaseImage switches on the old kind, and with 0 a
  // pattern pointer would be left in place.
  releaseImage();
  m_nImageKind = 0;
  m_nStyle = style;
  m_nRed = r;
  m_nGreen = g;
  m_nBlue = b;
  storeWidth(width);
  setNominalWidth(nominalTwips);
}

void KrPenBase::releaseImage() {
  clearLineEnds();
  switch (m_nImageKind) {
    case 1:
      releasePattern();
      break;
    case 2:
    case 4:
    case 5:
    case 6:
    case 7:
      releaseTexture();
      break;
    case 8:
      releaseGradient();
      break;
    default:
      break;
  }
}

void KrPenBase::clearLineEnds() {
  m_startEnd = KrLineEnd();
  m_endEnd = KrLineEnd();
  m_nZoom = 10000;
}

// The factors reduce to twips / 15, so 7 twips give 0, 8 give 1 and 30 give 2.
void KrPenBase::setNominalWidth(int32_t twips) {
  // twips at 96 dpi and 100 %: twips x 96 x 10000 / 14,400,000, half away from zero
  m_nNominalWidth = twips == 0 ? 0 : KrMulDiv(twips, 96 * 10000, 14400000);
}
