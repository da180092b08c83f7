/*
 * Gives a drawing device its base behaviour: default matrices for converting between user and
 * device space, a resend of the graphics state, image calls that paint nothing, and a table that
 * can be handed over. setDefaultMatrix sets the matrix and its inverse together, and the two
 * conversions read one each. The masked image calls end in drawImage, which at most consumes the
 * data of an inline image.
 */
#include "pdf/gfx/PdfOutputDevice.h"

#include "pdf/base/PdfHashTable.h"
#include "pdf/gfx/PdfImageColorMap.h"
#include "pdf/stream/PdfStream.h"

namespace {

// Reads and drops `rows` rows of `rowBytes` bytes.
void SkipImageData(PdfStream* str, int32_t rows, int64_t rowBytes) {
  str->reset();
  char buf[4096];
  int64_t left = rowBytes * rows;
  while (left > 0) {
    int want = left > static_cast<int64_t>(sizeof(buf)) ? static_cast<int>(sizeof(buf))
                                                        : static_cast<int>(left);
    int got = str->getBlock(buf, want);
    // Stops when the stream gives no more. A short read is fine, since only the bytes received are
    // taken off.
    if (got <= 0) break;
    left -= got;
  }
  str->close();
}

}  // namespace

// Both matrices start as the identity, so conversions work before setDefaultMatrix is called.
PdfOutputDevice::PdfOutputDevice() : m_namedTable(nullptr), m_renderJob(nullptr) {
  for (int i = 0; i < 6; ++i) m_defCTM[i] = m_defICTM[i] = (i == 0 || i == 3) ? 1.0f : 0.0f;
}

PdfOutputDevice::~PdfOutputDevice() { delete m_namedTable; }

void PdfOutputDevice::setDefaultMatrix(const float* m) {
  for (int i = 0; i < 6; ++i) m_defCTM[i] = m[i];
  // Holds the reciprocal of the determinant, so m must be invertible. For {2, 0, 0, -2, 0, 800} it
  // is -0.25, and the inverse comes out as {0.5, 0, 0, -0.5, 0, 400}.
  float det = 1 / (m[0] * m[3] - m[1] * m[2]);
  m_defICTM[0] = m[3] * det;
  m_defICTM[1] = -m[1] * det;
  m_defICTM[2] = -m[2] * det;
  m_defICTM[3] = m[0] * det;
  m_defICTM[4] = (m[2] * m[5] - m[3] * m[4]) * det;
  m_defICTM[5] = (m[1] * m[4] - m[0] * m[5]) * det;
}

void PdfOutputDevice::deviceToUser(float dx, float dy, float* ux, float* uy) {
  const float* i = m_defICTM;
  *ux = i[0] * dx + i[2] * dy + i[4];
  *uy = i[1] * dx + i[3] * dy + i[5];
}

void PdfOutputDevice::userToDevice(float ux, float uy, int32_t* dx, int32_t* dy) {
  const float* d = m_defCTM;
  float x = d[0] * ux + d[2] * uy + d[4];
  float y = d[1] * ux + d[3] * uy + d[5];
  *dx = static_cast<int32_t>(x + 0.5);
  *dy = static_cast<int32_t>(y + 0.5);
}

// Each colour space goes out before its colour, so a device knows the space by the time the
// components arrive.
void PdfOutputDevice::refreshAllState(PdfGfxState* state) {
  updateLineDash(state);
  updateFlatness(state);
  updateLineJoin(state);
  updateLineCap(state);
  updateMiterLimit(state);
  updateLineWidth(state);
  updateStrokeAdjust(state);
  updateFillColorSpace(state);
  updateFillColor(state);
  updateStrokeColorSpace(state);
  updateStrokeColor(state);
  updateBlendMode(state);
  updateFillOpacity(state);
  updateStrokeOpacity(state);
  updateFillOverprint(state);
  updateStrokeOverprint(state);
  updateTransfer(state);
  updateFont(state);
}

void PdfOutputDevice::drawStencilMask(PdfGfxState* state, PdfObject* ref, PdfStream* str,
                                      int32_t width, int32_t height, bool invert, bool inlineImg) {
  // One bit per pixel, with rows padded to whole bytes: 10 pixels take 2 bytes.
  if (inlineImg) SkipImageData(str, height, (static_cast<int64_t>(width) + 7) / 8);
}

void PdfOutputDevice::drawImage(PdfGfxState* state, PdfObject* ref, PdfStream* str, int32_t width,
                                int32_t height, PdfImageColorMap* colorMap,
                                const int32_t* maskColors, bool inlineImg) {
  if (!inlineImg || colorMap == nullptr) return;
  // The row size depends on the colour map: 3 pixels of one 4-bit sample are 12 bits, padded to 2
  // bytes.
  int64_t bits = static_cast<int64_t>(width) * colorMap->getNumPixelComps() * colorMap->getBits();
  SkipImageData(str, height, (bits + 7) / 8);
}

void PdfOutputDevice::drawImageWithMask(PdfGfxState* state, PdfObject* ref, PdfStream* str,
                                        int32_t width, int32_t height, PdfImageColorMap* colorMap,
                                        PdfStream* maskStr, int32_t maskWidth, int32_t maskHeight,
                                        bool maskInvert) {
  drawImage(state, ref, str, width, height, colorMap, nullptr, false);
}

void PdfOutputDevice::drawImageWithSoftMask(PdfGfxState* state, PdfObject* ref, PdfStream* str,
                                            int32_t width, int32_t height,
                                            PdfImageColorMap* colorMap, PdfStream* maskStr,
                                            int32_t maskWidth, int32_t maskHeight,
                                            PdfImageColorMap* maskColorMap, PdfRGB* matte) {
  drawImage(state, ref, str, width, height, colorMap, nullptr, false);
}

void PdfOutputDevice::resetNamedTable() {
  delete m_namedTable;
  m_namedTable = new PdfHashTable(true);
}

// The caller must delete the result. Clearing the member keeps the destructor and the next reset
// from deleting it too.
PdfHashTable* PdfOutputDevice::takeNamedTable() {
  PdfHashTable* t = m_namedTable;
  m_namedTable = nullptr;
  return t;
}
