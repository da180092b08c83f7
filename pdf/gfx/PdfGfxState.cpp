/*
 * Holds the graphics state of a PDF page: the matrix from user space to device pixels, colours,
 * line and text settings, the current path and a clip box. The states form a stack linked through
 * m_saved, where save() returns a copy that becomes current and restore() deletes the current
 * state and returns the one beneath, so a caller must go on with the returned pointer. One path
 * exists for the whole stack and moves to whichever state is current. Path points stay in user
 * space and are put through the CTM only when a box is measured, while the clip box is kept in
 * device space.
 */
#include "pdf/gfx/PdfGfxState.h"

#include <cmath>
#include <cstring>

#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfObject.h"
#include "pdf/font/PdfFont.h"
#include "pdf/gfx/PdfFunction.h"
#include "pdf/gfx/PdfPath.h"
#include "pdf/gfx/PdfPattern.h"

namespace {

struct BlendName {
  const char* name;
  int32_t mode;
};

// Seventeen names but sixteen modes, because "Compatible" is a second name for mode 0. The count
// 17 is repeated in buildBlendModes(), releaseOwned() and parseBlendMode(), so a new entry means
// changing all of them.
const BlendName kBlendModes[17] = {
    {"Normal", 0},    {"Compatible", 0},  {"Multiply", 1},   {"Screen", 2},    {"Overlay", 3},
    {"Darken", 4},    {"Lighten", 5},     {"ColorDodge", 6}, {"ColorBurn", 7}, {"HardLight", 8},
    {"SoftLight", 9}, {"Difference", 10}, {"Exclusion", 11}, {"Hue", 12},      {"Saturation", 13},
    {"Color", 14},    {"Luminosity", 15}};

// Keeps matrix entries within ±1e10, so that the product of two of them is at most 1e20 and still
// fits a float. A NaN fails both comparisons and passes through unchanged.
float Limit(float v) { return v > 1e10f ? 1e10f : v < -1e10f ? -1e10f : v; }

}  // namespace

// Builds the matrix that moves the page box to the origin, scales it from 72 units per inch to the
// given DPI and turns it. For a box of 0 0 612 792 at 144 DPI, rotate 0 gives a page of 1224 by
// 1584 pixels, and rotate 90 swaps these. With upsideDown at rotate 0, the top edge y2 lands on
// device y = 0. A rotate value other than 90, 180 or 270 takes the unrotated branch.
PdfGfxState::PdfGfxState(float hDPI, float vDPI, const float* pageBox, int32_t rotate,
                         bool upsideDown, float* visibleRect)
    : m_hDPI(hDPI), m_vDPI(vDPI), m_rotate(rotate) {
  // Has to come before anything that can throw, since releaseOwned() deletes whatever these
  // pointers hold.
  clearOwned();
  std::memcpy(m_pageBox, pageBox, sizeof(m_pageBox));
  float kx = hDPI / 72, ky = vDPI / 72;
  float x1 = pageBox[0], y1 = pageBox[1], x2 = pageBox[2], y2 = pageBox[3];
  float* m = m_ctm;
  if (rotate == 90) {
    if (upsideDown) {
      m[0] = 0, m[1] = ky, m[2] = kx, m[3] = 0, m[4] = -kx * y1, m[5] = -ky * x1;
    } else {
      m[0] = 0, m[1] = -ky, m[2] = kx, m[3] = 0, m[4] = -kx * y1, m[5] = ky * x2;
    }
    m_pageWidth = kx * (y2 - y1);
    m_pageHeight = ky * (x2 - x1);
  } else if (rotate == 180) {
    if (upsideDown) {
      m[0] = -kx, m[1] = 0, m[2] = 0, m[3] = ky, m[4] = kx * x2, m[5] = -ky * y1;
    } else {
      m[0] = -kx, m[1] = 0, m[2] = 0, m[3] = -ky, m[4] = kx * x2, m[5] = ky * y2;
    }
    m_pageWidth = kx * (x2 - x1);
    m_pageHeight = ky * (y2 - y1);
  } else if (rotate == 270) {
    if (upsideDown) {
      m[0] = 0, m[1] = -ky, m[2] = -kx, m[3] = 0, m[4] = kx * y2, m[5] = ky * x2;
    } else {
      m[0] = 0, m[1] = ky, m[2] = -kx, m[3] = 0, m[4] = kx * y2, m[5] = -ky * x1;
    }
    m_pageWidth = kx * (y2 - y1);
    m_pageHeight = ky * (x2 - x1);
  } else {
    if (upsideDown) {
      m[0] = kx, m[1] = 0, m[2] = 0, m[3] = -ky, m[4] = -kx * x1, m[5] = ky * y2;
    } else {
      m[0] = kx, m[1] = 0, m[2] = 0, m[3] = ky, m[4] = -kx * x1, m[5] = -ky * y1;
    }
    m_pageWidth = kx * (x2 - x1);
    m_pageHeight = ky * (y2 - y1);
  }
  std::memset(&m_fillColor, 0, sizeof(m_fillColor));
  std::memset(&m_strokeColor, 0, sizeof(m_strokeColor));
  m_fillPattern = m_strokePattern = nullptr;
  m_blendMode = 0;
  m_fillOpacity = m_strokeOpacity = 1;
  m_fillOverprint = m_strokeOverprint = 0;
  for (PdfFunction*& f : m_transfer) f = nullptr;
  m_lineWidth = 1;
  m_lineDash = nullptr;
  m_lineDashLength = 0;
  m_lineDashStart = 0;
  m_flatness = 1;
  m_lineJoin = m_lineCap = 0;
  m_miterLimit = 10;
  m_strokeAdjust = m_alphaIsShape = m_textKnockout = 0;
  m_font = nullptr;
  m_fontSize = 0;
  m_textMat[0] = 1, m_textMat[1] = 0, m_textMat[2] = 0, m_textMat[3] = 1, m_textMat[4] = 0,
  m_textMat[5] = 0;
  m_charSpace = m_wordSpace = 0;
  m_horizScaling = 1;
  m_leading = m_rise = 0;
  m_render = 0;
  m_curX = m_curY = 0;
  m_lineX = m_lineY = 0;
  m_clipXMin = 0, m_clipYMin = 0, m_clipXMax = m_pageWidth, m_clipYMax = m_pageHeight;
  // Only the pointer is kept, and copies of the state share it, so the rectangle must outlive them
  // all.
  m_visibleRect = visibleRect;
  try {
    m_fillColorSpace = PdfDeviceGrayColorSpace::create();
    m_strokeColorSpace = PdfDeviceGrayColorSpace::create();
    m_path = new PdfPath();
    buildBlendModes();
  } catch (...) {
    // An exhausted heap unwinds; the destructor will not run.
    releaseOwned();
    throw;
  }
}

// Leaves m_saved null; save() does the linking. Until then the path pointer is held by both
// states, which is why the failure path drops it before releasing the rest.
PdfGfxState::PdfGfxState(const PdfGfxState* other) {
  clearOwned();
  try {
    copyFrom(other);
  } catch (...) {
    m_path = nullptr;  // shared with `other`
    releaseOwned();
    throw;
  }
}

void PdfGfxState::copyFrom(const PdfGfxState* other) {
  // Plain fields first, then the owned parts duplicated one by one.
  std::memcpy(m_ctm, other->m_ctm, sizeof(m_ctm));
  m_hDPI = other->m_hDPI, m_vDPI = other->m_vDPI;
  std::memcpy(m_pageBox, other->m_pageBox, sizeof(m_pageBox));
  m_pageWidth = other->m_pageWidth, m_pageHeight = other->m_pageHeight;
  m_rotate = other->m_rotate;
  m_fillColorSpace = other->m_fillColorSpace ? other->m_fillColorSpace->copy() : nullptr;
  m_strokeColorSpace = other->m_strokeColorSpace ? other->m_strokeColorSpace->copy() : nullptr;
  m_fillColor = other->m_fillColor;
  m_strokeColor = other->m_strokeColor;
  m_fillPattern = other->m_fillPattern ? other->m_fillPattern->copy() : nullptr;
  m_strokePattern = other->m_strokePattern ? other->m_strokePattern->copy() : nullptr;
  m_blendMode = other->m_blendMode;
  m_fillOpacity = other->m_fillOpacity, m_strokeOpacity = other->m_strokeOpacity;
  m_fillOverprint = other->m_fillOverprint, m_strokeOverprint = other->m_strokeOverprint;
  for (int i = 0; i < 4; ++i) {
    m_transfer[i] = other->m_transfer[i] ? other->m_transfer[i]->copy() : nullptr;
  }
  m_lineWidth = other->m_lineWidth;
  // The length is set only once the copy exists, so a failed allocation leaves a state with no
  // dash and an error set, never a length without an array.
  m_lineDashLength = 0;
  m_lineDash = nullptr;
  if (other->m_lineDash != nullptr && other->m_lineDashLength > 0) {
    m_lineDash = static_cast<float*>(PdfMem::allocArray(other->m_lineDashLength, sizeof(float)));
    if (m_lineDash != nullptr) {
      std::memcpy(m_lineDash, other->m_lineDash, sizeof(float) * other->m_lineDashLength);
      m_lineDashLength = other->m_lineDashLength;
    } else {
      PdfSetError(-1);
    }
  }
  m_lineDashStart = other->m_lineDashStart;
  m_flatness = other->m_flatness;
  m_lineJoin = other->m_lineJoin, m_lineCap = other->m_lineCap;
  m_miterLimit = other->m_miterLimit;
  m_strokeAdjust = other->m_strokeAdjust, m_alphaIsShape = other->m_alphaIsShape;
  m_textKnockout = other->m_textKnockout;
  // The font is shared rather than duplicated; the added reference is balanced by decRefCnt() in
  // releaseOwned() or setFont().
  m_font = other->m_font;
  if (m_font != nullptr) m_font->incRefCnt();
  m_fontSize = other->m_fontSize;
  std::memcpy(m_textMat, other->m_textMat, sizeof(m_textMat));
  m_charSpace = other->m_charSpace, m_wordSpace = other->m_wordSpace;
  m_horizScaling = other->m_horizScaling;
  m_leading = other->m_leading, m_rise = other->m_rise;
  m_render = other->m_render;
  m_path = other->m_path;  // shared: save() hands it over
  m_curX = other->m_curX, m_curY = other->m_curY;
  m_lineX = other->m_lineX, m_lineY = other->m_lineY;
  m_clipXMin = other->m_clipXMin, m_clipYMin = other->m_clipYMin;
  m_clipXMax = other->m_clipXMax, m_clipYMax = other->m_clipYMax;
  m_visibleRect = other->m_visibleRect;
  buildBlendModes();
}

// Sets the pointers without freeing anything, so it suits only a state under construction; on a
// live one it would leak.
void PdfGfxState::clearOwned() {
  m_fillColorSpace = m_strokeColorSpace = nullptr;
  m_fillPattern = m_strokePattern = nullptr;
  for (PdfFunction*& f : m_transfer) f = nullptr;
  m_lineDash = nullptr;
  m_lineDashLength = 0;
  m_font = nullptr;
  m_path = nullptr;
  m_saved = nullptr;
  m_blendModes = nullptr;
}

PdfGfxState::~PdfGfxState() { releaseOwned(); }

// Leaves the pointers dangling, so it may run just once per state: from the destructor, or from a
// constructor that failed.
void PdfGfxState::releaseOwned() {
  delete m_fillColorSpace;
  delete m_strokeColorSpace;
  delete m_fillPattern;
  delete m_strokePattern;
  for (PdfFunction* f : m_transfer) delete f;
  PdfMem::free(m_lineDash);
  delete m_path;
  if (m_font != nullptr) m_font->decRefCnt();
  if (m_blendModes != nullptr) {
    for (int i = 0; i < 17; ++i) PdfMem::free(m_blendModes[i].name);
    PdfMem::free(m_blendModes);
  }
  // The saved chain, iteratively: a long run of "q" must not recurse.
  PdfGfxState* s = m_saved;
  // Each state is unlinked before it is deleted, so its own destructor finds no chain and the
  // depth stays at one level however many states are saved.
  while (s != nullptr) {
    PdfGfxState* next = s->m_saved;
    s->m_saved = nullptr;
    delete s;
    s = next;
  }
}

// If the table or one of its names cannot be allocated, parseBlendMode() falls back to
// kBlendModes, so the state remains usable.
void PdfGfxState::buildBlendModes() {
  m_blendModes = static_cast<PdfBlendModeEntry*>(PdfMem::allocArray(17, sizeof(PdfBlendModeEntry)));
  if (m_blendModes == nullptr) {
    PdfSetError(-1);
    return;
  }
  for (int i = 0; i < 17; ++i) {
    m_blendModes[i].name = PdfMem::copyString(kBlendModes[i].name);
    m_blendModes[i].mode = kBlendModes[i].mode;
  }
}

PdfGfxState* PdfGfxState::save() {
  PdfGfxState* copy = new PdfGfxState(this);
  if (copy == nullptr) return nullptr;
  // The copy is current from now on and owns the path; this state's own
  // pointer would only dangle once the path is replaced.
  m_path = nullptr;
  copy->m_saved = this;
  return copy;
}

// The path and the current point survive the restore; everything else reverts to the older state.
// With nothing saved, the state returns itself unchanged.
PdfGfxState* PdfGfxState::restore() {
  if (m_saved == nullptr) return this;
  PdfGfxState* older = m_saved;
  delete older->m_path;  // null: save() handed it over
  older->m_path = m_path;
  older->m_curX = m_curX, older->m_curY = m_curY;
  older->m_lineX = m_lineX, older->m_lineY = m_lineY;
  // Both links must be cut before the delete, or the destructor would free the path just handed
  // over and the state about to be returned.
  m_path = nullptr;
  m_saved = nullptr;
  delete this;
  return older;
}

// Looks only at the states beneath this one, so passing the state itself gives false.
bool PdfGfxState::hasSaved(const PdfGfxState* state) const {
  for (const PdfGfxState* s = m_saved; s != nullptr; s = s->m_saved) {
    if (s == state) return true;
  }
  return false;
}

// Takes ownership of cs. The old space is deleted first, so cs must not be the one already held;
// the same holds for the other colour space, pattern and path setters.
void PdfGfxState::setFillColorSpace(PdfColorSpace* cs) {
  delete m_fillColorSpace;
  m_fillColorSpace = cs;
}

void PdfGfxState::setStrokeColorSpace(PdfColorSpace* cs) {
  delete m_strokeColorSpace;
  m_strokeColorSpace = cs;
}

void PdfGfxState::setFillPattern(PdfPattern* p) {
  delete m_fillPattern;
  m_fillPattern = p;
}

void PdfGfxState::setStrokePattern(PdfPattern* p) {
  delete m_strokePattern;
  m_strokePattern = p;
}

// Takes over four functions, null allowed, but not the array holding them. They must be distinct
// objects, as each slot is deleted separately.
void PdfGfxState::setTransfer(PdfFunction** funcs) {
  for (int i = 0; i < 4; ++i) {
    delete m_transfer[i];
    m_transfer[i] = funcs[i];
  }
}

// Takes ownership of dash, which has to come from PdfMem because it is released with
// PdfMem::free().
void PdfGfxState::setLineDash(float* dash, int32_t length, float phase) {
  PdfMem::free(m_lineDash);
  m_lineDash = dash;
  m_lineDashLength = dash != nullptr ? length : 0;
  m_lineDashStart = phase;
}

void PdfGfxState::setPath(PdfPath* path) {
  delete m_path;
  m_path = path;
}

void PdfGfxState::clearPath() {
  delete m_path;
  m_path = new PdfPath();
}

// Takes over a reference the caller already holds and adds none, unlike copyFrom().
void PdfGfxState::setFont(PdfFont* font, float size) {
  if (m_font != nullptr) m_font->decRefCnt();
  m_font = font;
  m_fontSize = size;
}

// Puts the new matrix in front of the CTM, so it acts on coordinates first. With a CTM of 2 0 0 2
// 10 10, concatenating 1 0 0 1 5 5 gives m[4] = 5 * 2 + 10 = 20.
void PdfGfxState::concatCTM(float a, float b, float c, float d, float e, float f) {
  float* m = m_ctm;
  // The old values are saved because m[0] to m[3] are overwritten while later lines still need
  // them.
  float a1 = m[0], b1 = m[1], c1 = m[2], d1 = m[3];
  m[0] = Limit(a * a1 + b * c1);
  m[1] = Limit(a * b1 + b * d1);
  m[2] = Limit(c * a1 + d * c1);
  m[3] = Limit(c * b1 + d * d1);
  m[4] = Limit(e * a1 + f * c1 + m[4]);
  m[5] = Limit(e * b1 + f * d1 + m[5]);
}

void PdfGfxState::shift(float dx, float dy) {
  m_curX += dx;
  m_curY += dy;
}

// The end point is read after close(), so the current point follows whatever point closing leaves
// last.
void PdfGfxState::closePath() {
  if (m_path == nullptr) return;
  m_path->close();
  if (m_path->m_count > 0) {
    PdfSubpath* sp = m_path->m_subpaths[m_path->m_count - 1];
    m_curX = sp->getLastX();
    m_curY = sp->getLastY();
  }
}

void PdfGfxState::transform(float x, float y, float* tx, float* ty) const {
  *tx = m_ctm[0] * x + m_ctm[2] * y + m_ctm[4];
  *ty = m_ctm[1] * x + m_ctm[3] * y + m_ctm[5];
}

// Measures how long the vector (1, 1) becomes under the CTM, relative to its original length √2. A
// uniform scale of 2 gives sqrt((4 + 4) * 0.5) = 2, with or without a quarter turn.
float PdfGfxState::transformWidth(float w) const {
  double x = m_ctm[0] + m_ctm[2];
  double y = m_ctm[1] + m_ctm[3];
  return static_cast<float>(w * std::sqrt((x * x + y * y) * 0.5));
}

// Takes the length of the text matrix's vertical axis after the font size and CTM are applied.
// Size 12 with an identity text matrix and a CTM scale of 2 gives 24; horizontal scaling plays no
// part.
float PdfGfxState::getTransformedFontSize() const {
  float x3 = m_fontSize * m_textMat[2], y3 = m_fontSize * m_textMat[3];
  float x4 = m_ctm[0] * x3 + m_ctm[2] * y3;
  float y4 = m_ctm[1] * x3 + m_ctm[3] * y3;
  return std::sqrt(x4 * x4 + y4 * y4);
}

// Combines font size, text matrix and CTM without their translations. Horizontal scaling goes into
// m11 and m12 alone, because it stretches glyphs along the baseline and not in height.
void PdfGfxState::getFontTransMat(float* m11, float* m12, float* m21, float* m22) const {
  const float* t = m_textMat;
  const float* m = m_ctm;
  float a = (t[0] * m[0] + t[1] * m[2]) * m_fontSize;
  float b = (t[0] * m[1] + t[1] * m[3]) * m_fontSize;
  *m21 = (t[2] * m[0] + t[3] * m[2]) * m_fontSize;
  *m22 = (t[2] * m[1] + t[3] * m[3]) * m_fontSize;
  *m11 = std::trunc(a * m_horizScaling);
  *m12 = std::trunc(b * m_horizScaling);
}

// Maps the clip box back to user space through the inverse CTM. All four corners are needed since
// a flip or rotation changes which one is smallest: with a CTM of 2 0 0 -2 0 200, device y 0
// becomes 100 and device y 200 becomes 0.
void PdfGfxState::getUserClipBBox(float* xMin, float* yMin, float* xMax, float* yMax) const {
  const float* m = m_ctm;
  // Despite its name, det holds the reciprocal of the determinant.
  float det = 1 / (m[0] * m[3] - m[1] * m[2]);
  float i0 = m[3] * det, i1 = -m[1] * det, i2 = -m[2] * det, i3 = m[0] * det;
  float i4 = (m[2] * m[5] - m[3] * m[4]) * det, i5 = (m[1] * m[4] - m[0] * m[5]) * det;
  const float xs[4] = {m_clipXMin, m_clipXMin, m_clipXMax, m_clipXMax};
  const float ys[4] = {m_clipYMin, m_clipYMax, m_clipYMin, m_clipYMax};
  for (int i = 0; i < 4; ++i) {
    float x = i0 * xs[i] + i2 * ys[i] + i4;
    float y = i1 * xs[i] + i3 * ys[i] + i5;
    if (i == 0 || x < *xMin) *xMin = x;
    if (i == 0 || y < *yMin) *yMin = y;
    if (i == 0 || x > *xMax) *xMax = x;
    if (i == 0 || y > *yMax) *yMax = y;
  }
}

// Gives the device-space box around every stored path point; a missing or empty path gives all
// zeros.
void PdfGfxState::pathBox(float* xMin, float* yMin, float* xMax, float* yMax) const {
  bool first = true;
  *xMin = *yMin = *xMax = *yMax = 0;
  if (m_path == nullptr) return;
  for (int32_t i = 0; i < m_path->m_count; ++i) {
    const PdfSubpath* sp = m_path->m_subpaths[i];
    for (int32_t j = 0; j < sp->m_count; ++j) {
      float x, y;
      transform(sp->m_x[j], sp->m_y[j], &x, &y);
      if (first || x < *xMin) *xMin = x;
      if (first || y < *yMin) *yMin = y;
      if (first || x > *xMax) *xMax = x;
      if (first || y > *yMax) *yMax = y;
      first = false;
    }
  }
}

// Intersects the clip with the path's bounding box, not its outline, so the clip can only shrink.
// A clip of 0 to 612 and a path spanning 100 to 700 leave 100 to 612; a path wholly outside leaves
// a minimum above the maximum.
void PdfGfxState::clip() {
  float xMin, yMin, xMax, yMax;
  pathBox(&xMin, &yMin, &xMax, &yMax);
  if (xMin > m_clipXMin) m_clipXMin = xMin;
  if (yMin > m_clipYMin) m_clipYMin = yMin;
  if (xMax < m_clipXMax) m_clipXMax = xMax;
  if (yMax < m_clipYMax) m_clipYMax = yMax;
}

void PdfGfxState::clipToStrokePath() {
  float xMin, yMin, xMax, yMax;
  pathBox(&xMin, &yMin, &xMax, &yMax);
  // Half the line width is scaled per device axis by the larger of the two matrix entries feeding
  // it. A width of 4 under a scale of 3 widens the box by 6 on each side.
  double half = m_lineWidth * 0.5;
  double wx = half * std::fmax(std::fabs(m_ctm[0]), std::fabs(m_ctm[2]));
  double wy = half * std::fmax(std::fabs(m_ctm[1]), std::fabs(m_ctm[3]));
  xMin = static_cast<float>(xMin - wx), xMax = static_cast<float>(xMax + wx);
  yMin = static_cast<float>(yMin - wy), yMax = static_cast<float>(yMax + wy);
  if (xMin > m_clipXMin) m_clipXMin = xMin;
  if (yMin > m_clipYMin) m_clipYMin = yMin;
  if (xMax < m_clipXMax) m_clipXMax = xMax;
  if (yMax < m_clipYMax) m_clipYMax = yMax;
}

// A single unknown name fails and leaves *mode untouched. An array yields its first known name, so
// [/Foo /Multiply] gives 1, and if it is empty or has only unknown names it succeeds with mode 0.
bool PdfGfxState::parseBlendMode(PdfObject* obj, int32_t* mode) const {
  auto find = [this](const char* name, int32_t* out) {
    for (int i = 0; i < 17; ++i) {
      const char* n = m_blendModes != nullptr && m_blendModes[i].name != nullptr
                          ? m_blendModes[i].name
                          : kBlendModes[i].name;
      if (std::strcmp(n, name) == 0) {
        *out = kBlendModes[i].mode;
        return true;
      }
    }
    return false;
  };
  if (obj->isName()) return find(obj->name, mode);
  if (!obj->isArray()) return false;
  for (int32_t i = 0; i < obj->array->getLength(); ++i) {
    PdfObject e;
    obj->array->get(i, &e);
    // An element that is not a name rejects the array, even if a known name follows it.
    if (!e.isName()) {
      e.free();
      return false;
    }
    // The lookup has to finish before e.free(), as the name is read from e.
    bool found = find(e.name, mode);
    e.free();
    if (found) return true;
  }
  *mode = 0;
  return true;
}
