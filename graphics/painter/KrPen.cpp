/*
 * Builds, copies and frees the pixel forms a pen can stroke with (a two-colour pattern, a gradient
 * or a texture image) and works out dash lengths, line-end sizes and the pen's tip. m_nImageKind
 * tells which form is active, and m_view points into the pattern or texture pixels without owning
 * them. Whatever replaces or rescales those pixels therefore has to set up m_view again, and the
 * release methods clear it. Width changes go through setWidthClamped and then fitTexture, and
 * colour changes go through KrPen::setRGB and then recolorTexture, so a texture follows its pen.
 */
#include "graphics/painter/KrPen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "common/context/KrHeap.h"
#include "common/services/KrUnits.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"

// An ordinary operator new must not return null, so exhaustion becomes std::bad_alloc, the
// exception KrPainterImpl's guards catch.
void* KrPen::operator new(size_t size) {
  void* p = KrMalloc(static_cast<int32_t>(size));
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void KrPen::operator delete(void* p) { KrFree(p); }

KrPen::KrPen(const KrPen& o) : KrPenBase(o) {
  // Nothing of the other's storage is shared: each part is copied or dropped.
  m_pPattern = nullptr;
  // The destructor frees m_pPattern and an unborrowed m_pTexture, so an address still shared with
  // the other pen would be freed twice.
  m_pTexture = nullptr;
  m_bBorrowed = 0;
  m_view.clear();
  bool copied = true;
  switch (o.m_nImageKind) {
    case 1: {
      if (o.m_pPattern == nullptr || o.m_view.width < 1 || o.m_view.height < 1) {
        copied = false;
        break;
      }
      // RGB565 takes two bytes per pixel and the rows are stored without padding, as setPatternPen
      // lays them out: an 8 x 8 pattern takes 8 * 2 * 8 = 128 bytes.
      const int32_t bytes = o.m_view.width * 2 * o.m_view.height;
      void* buffer = KrMalloc(bytes);
      if (buffer == nullptr) {
        copied = false;
        break;
      }
      std::memcpy(buffer, o.m_pPattern, static_cast<size_t>(bytes));
      m_pPattern = buffer;
      m_view.init(static_cast<uint8_t*>(buffer), o.m_view.width, o.m_view.height,
                  2 * o.m_view.width, 16);
      break;
    }
    case 8:
      copied = m_gradient.set(o.m_gradient.m_nKind, o.m_gradient.m_nSubkind, o.m_gradient.m_pStops,
                              o.m_gradient.m_nStopCount, &o.m_gradient.m_pointA,
                              &o.m_gradient.m_pointB);
      // The angle and focus are not among the arguments of set(), so they are carried over
      // separately once the stops are in place.
      if (copied) {
        m_gradient.m_nAngle = o.m_gradient.m_nAngle;
        m_gradient.m_nFocusX = o.m_gradient.m_nFocusX;
        m_gradient.m_nFocusY = o.m_gradient.m_nFocusY;
        m_gradient.m_bAngleSet = o.m_gradient.m_bAngleSet;
      }
      break;
    default:
      if (o.m_pTexture == nullptr) break;
      // Both pens then point at the same image and neither deletes it, so its owner has to keep it
      // alive for as long as either pen uses it.
      if (o.m_bBorrowed) {
        m_pTexture = o.m_pTexture;
        m_bBorrowed = 1;
      } else {
        KrDib* image = nullptr;
        // Catching the exception here turns a failed allocation into the plain-pen fallback at the
        // end, like the other copy failures.
        try {
          image = new KrDib();
        } catch (const std::bad_alloc&) {
        }
        if (image == nullptr || image->copy(o.m_pTexture, 0, 1) == 0) {
          delete image;
          copied = false;
          break;
        }
        m_pTexture = image;
      }
      {
        int32_t w = 0, h = 0;
        m_pTexture->size(&w, &h);
        m_view.init(m_pTexture->bits(), w, h, 2 * w, 16);
        if (m_pTexture->maskBits() != nullptr) {
          m_view.alphaPlane = m_pTexture->maskBits();
          m_view.alphaStride = w;
        }
      }
      break;
  }
  // After a failed pattern or texture copy the matching pointer is still null, so kind 0 with an
  // empty view describes a pen without an image and the destructor has nothing of the other pen's
  // to free.
  if (!copied) {
    m_view.clear();
    m_nImageKind = 0;
  }
}

// Virtual calls made from a destructor resolve to KrPen's own versions, so a derived class that
// overrides a release method has to free its own storage itself.
KrPen::~KrPen() {
  releasePattern();
  releaseTexture();
  releaseGradient();
  releaseImage();
}

bool KrPen::setPatternPen(int32_t nominalTwips, int32_t width, const uint8_t* rows, uint32_t fg,
                          uint32_t bg, int32_t patWidth, int32_t patHeight) {
  // The upper limit also keeps the byte count within int32_t: 2 * 4096 * 4096 is 33,554,432.
  // Nothing on the pen has changed yet when this fails.
  if (rows == nullptr || patWidth < 2 || patHeight < 2 || patWidth > 4096 || patHeight > 4096) {
    return false;
  }
  // Equal colours give a uniform cell, so a solid pen draws the same without a buffer.
  if (fg == bg) {
    setPen(1, width, fg);
    return true;
  }
  clearLineEnds();
  m_nZoom = 10000;
  if (m_nImageKind == 8) {
    releaseGradient();
  } else if (m_nImageKind != 0 && m_nImageKind != 1) {
    releaseTexture();
  }
  const int32_t stride = 2 * patWidth;
  void* buffer = const_cast<void*>(m_pPattern);
  // A buffer of the same dimensions is overwritten in place. Otherwise releasePattern frees it and
  // nulls m_pPattern first, so a failed allocation leaves no stale pointer behind.
  if (buffer == nullptr || m_view.width != patWidth || m_view.height != patHeight) {
    releasePattern();
    buffer = KrMalloc(stride * patHeight);
    if (buffer == nullptr) {
      m_nImageKind = 0;
      return false;
    }
  }
  m_pPattern = buffer;
  auto* bytes = static_cast<uint8_t*>(buffer);
  const uint16_t f = ColorRefToRgb565(fg), b = ColorRefToRgb565(bg);
  int64_t bit = 0;
  for (int32_t r = 0; r < patHeight; ++r) {
    // Rows are stored bottom-up: source row 0 lands in the last row of the buffer.
    auto* out =
        reinterpret_cast<uint16_t*>(bytes + static_cast<ptrdiff_t>(patHeight - 1 - r) * stride);
    for (int32_t x = 0; x < patWidth; ++x, ++bit) {
      // Bits are read from the high end of each byte, so bit 0 is the 0x80 bit of the first byte;
      // a set bit takes the foreground.
      out[x] = ((rows[bit >> 3] >> (7 - (bit & 7))) & 1) ? f : b;
    }
    // Each source row starts on a byte boundary. With a width of 10, row 0 ends at bit 10, which
    // rounds up to 16, so row 1 starts at byte 2; a width of 8 is already aligned and skips
    // nothing.
    bit = (bit + 7) & ~int64_t{7};
  }
  m_view.init(bytes, patWidth, patHeight, stride, 16);
  storeWidth(width < 1 ? 1 : width);
  m_nStyle = 1;
  m_nImageKind = 1;
  KrPenBase::setRGB(fg & 255, (fg >> 8) & 255, (fg >> 16) & 255);
  setNominalWidth(nominalTwips);
  return true;
}

agg::rgba8* KrPen::gradientTable(int32_t* length, int32_t left, int32_t top, int32_t right,
                                 int32_t bottom) {
  // The length is zeroed first, so a caller that gets null for a pen without a gradient also reads
  // a count of 0.
  if (length) *length = 0;
  if (m_nImageKind != 8) return nullptr;
  return m_gradient.buildTable(length, left, top, right, bottom);
}

bool KrPen::setPatternPenW(int32_t width, const uint8_t* rows, uint32_t fg, uint32_t bg,
                           int32_t patWidth, int32_t patHeight) {
  return setPatternPen(0, width, rows, fg, bg, patWidth, patHeight);
}

// The width is stored before the texture is fitted because fitTexture scales to m_nWidth.
void KrPen::setWidth(int32_t w) {
  setWidthClamped(w, kMaxWidth, w);
  if (m_pTexture) fitTexture();
}

void KrPen::setWidthEx(int32_t w, int32_t twips) {
  setWidthClamped(w, kMaxWidth, twips);
  if (m_pTexture) fitTexture();
}

// Red sits in the lowest byte: 0x00FF8040 gives r = 0x40, g = 0x80 and b = 0xFF.
uint32_t KrPen::applyColorRef(uint32_t color) {
  return setRGB(color & 255, (color >> 8) & 255, (color >> 16) & 255);
}

uint32_t KrPen::setRGB(uint8_t r, uint8_t g, uint8_t b) {
  // The base stores the colour first because recolorTexture reads it back through colorRef().
  uint32_t previous = KrPenBase::setRGB(r, g, b);
  recolorTexture();
  return previous;
}

void KrPen::releasePattern() {
  m_view.clear();
  // Only an owned buffer is ever stored here by KrPen.
  KrFree(const_cast<void*>(m_pPattern));
  m_pPattern = nullptr;
}

void KrPen::releaseTexture() {
  m_view.clear();
  if (m_pTexture != nullptr && !m_bBorrowed) delete m_pTexture;
  m_pTexture = nullptr;
}

void KrPen::releaseGradient() { m_gradient.freeStops(); }

// Only the pixel width is limited to 1..maximum; the nominal width is passed on exactly as given.
bool KrPen::setWidthClamped(int32_t w, int32_t maximum, int32_t twips) {
  if (w < 1) w = 1;
  if (w > maximum) w = maximum;
  storeWidth(w);
  setNominalWidth(twips);
  return true;
}

// Raises the drawn width to a minimum for the kind, leaving m_nWidth alone: a pen of width 2 is
// drawn 6 wide for kind 5 and 4 wide for kind 3. It reads m_nWidth as it stands at the call, and
// other kinds leave the drawn width as it was.
void KrPen::setCompoundKind(uint8_t kind) {
  m_nCompound = kind;
  switch (kind) {
    case 1:
      m_nDrawnWidth = m_nWidth;
      break;
    case 2:
      m_nDrawnWidth = m_nWidth > 3 ? m_nWidth : 3;
      break;
    case 3:
    case 4:
      m_nDrawnWidth = m_nWidth > 4 ? m_nWidth : 4;
      break;
    case 5:
      m_nDrawnWidth = m_nWidth > 6 ? m_nWidth : 6;
      break;
    default:
      break;
  }
}

double* KrPen::dashPattern(int32_t* pairs, bool compound) const {
  *pairs = 0;
  double w = m_nWidth;
  // Styles 2 to 14 map to table rows 0 to 12, so this range check also guards the index below.
  if (w == 0 || m_nStyle < 2 || m_nStyle > 14) return nullptr;
  // Flat table; the round-cap form shortens each dash by w (w becomes a
  // 0.1 dot the caps draw) and lengthens each gap by w.
  static const double kFlat[13][6] = {{1, 1},
                                      {1, 1},
                                      {3, 1},
                                      {4, 3},
                                      {4, 3, 1, 3},
                                      {2, 2},
                                      {8, 3},
                                      {8, 3, 1, 3},
                                      {8, 3, 1, 3, 1, 3},
                                      {8, 2, 1, 2, 1, 2},
                                      {9, 3, 3, 3},
                                      {9, 3, 3, 3, 3, 3},
                                      {1, 2}};
  static const int32_t kPairs[13] = {1, 1, 1, 1, 2, 1, 1, 2, 3, 3, 2, 3, 1};
  int32_t index = static_cast<int32_t>(m_nStyle) - 2;
  int32_t n = kPairs[index];
  // Round caps add half a width at both ends of a dash, which the adjusted lengths make up for.
  // For style 6 at width 2 the flat form is 8, 6, 2, 6 and the round form 6, 8, 0.1, 8; with caps
  // the first dash covers 8 again and its gap 6. A compound request on a pen whose compound kind
  // is not 1 keeps the flat form.
  bool round = w > 1 && m_nCap == 2 && !(compound && m_nCompound != 1);
  auto* dashes = static_cast<double*>(KrMalloc(n * 2 * static_cast<int32_t>(sizeof(double))));
  if (dashes == nullptr) return nullptr;
  for (int32_t i = 0; i < 2 * n; ++i) {
    double v = kFlat[index][i];
    if (round) {
      if (i % 2 == 0) {
        dashes[i] = v == 1 ? 0.1 : (v - 1) * w;
      } else {
        dashes[i] = (v + 1) * w;
      }
    } else {
      dashes[i] = v * w;
    }
  }
  *pairs = n;
  return dashes;
}

// Gives the width that line ends scale from: the drawn width when it is large enough and the
// nominal width is not a thin one, else a minimum that follows zoom and resolution. Zoom 10000
// counts as 1.0, so for kind 1 the minimum is 3.0 at a resolution of 96 and 4.5 at 144. The
// integer division makes it 0 for a zoom below 100.
double KrPen::lineEndBase(int32_t nominalWidth, int32_t drawnWidth, uint8_t kind, int32_t zoom) {
  double threshold = kind == 2 ? 2.4 : 3.0;
  bool thinNominal = kind == 2 ? nominalWidth == 1 : (nominalWidth == 1 || nominalWidth == 2);
  if (drawnWidth >= threshold && !thinNominal) return drawnWidth;
  int32_t z = zoom / 100;
  int32_t resolution = KrGetEngineSetting();
  if (resolution != 96 && resolution > 0) z = resolution * z / 96;
  return z / 100.0 * threshold;
}

// Size codes run from 1 to 9 and anything else gives 0. A drawn width of 10 with code 5 gives 11.
double KrPen::arrowInsetWidth(int32_t drawnWidth, uint8_t sizeCode) {
  static const double kFactor[9] = {1.1, 1.5, 2.2, 0.7, 1.1, 1.5, 0.6, 0.7, 1.0};
  if (sizeCode < 1 || sizeCode > 9) return 0;
  return drawnWidth * kFactor[sizeCode - 1];
}

double KrPen::lineEndGeometry(int32_t nominalWidth, int32_t drawnWidth, KrLineEnd end, int32_t zoom,
                              double* length, double* width, double* inset) {
  double len = 0, wid = 0, ins = 0, shorten = 0;
  uint8_t k = end.kind, s = end.size;
  if (k >= 1 && k <= 5 && s >= 1 && s <= 9) {
    double b = lineEndBase(nominalWidth, drawnWidth, k, zoom);
    // The size code packs two classes: code 6 gives width class 5 / 3 = 1 and length class 5 % 3 =
    // 2. With a base of 3, kind 1 is then 4.5 wide and 14 long and shortens the line by 13. An
    // unknown kind or size leaves every result 0.
    int32_t widthClass = (s - 1) / 3;   // 0 narrow, 1 medium, 2 wide
    int32_t lengthClass = (s - 1) % 3;  // 0 short, 1 medium, 2 long
    static const double kWide[3] = {1.0, 1.5, 7.0 / 3.0};
    wid = b * kWide[widthClass];
    if (k <= 3) {
      static const double kLong[3] = {2.0, 3.0, 14.0 / 3.0};
      len = b * kLong[lengthClass];
    } else {
      len = b * kWide[lengthClass];
    }
    switch (k) {
      case 1:
        ins = len;
        // The line stops one pixel short of the full length so that it still overlaps the end
        // shape; the zero test keeps a base of 0 from giving -1.
        shorten = len == 0 ? 0 : len - 1;
        break;
      case 2:
        ins = b;
        // This uses the drawn width itself, not the base, so the minimum that enlarges the head of
        // a thin line does not lengthen the cut.
        shorten = arrowInsetWidth(drawnWidth, s);
        break;
      case 3: {
        static const double kInset[3] = {1.0, 2.0, 3.0};
        ins = b * kInset[lengthClass];
        shorten = ins == 0 ? 0 : ins - 1;
        break;
      }
      default:
        ins = len;
        shorten = 0;
        break;
    }
  }
  if (length) *length = len;
  if (width) *width = wid;
  if (inset) *inset = ins;
  return shorten;
}

double KrPen::lineEndSize(bool atStart, double* length, double* width, double* inset) const {
  return lineEndGeometry(m_nNominalWidth, m_nDrawnWidth, atStart ? m_startEnd : m_endEnd, m_nZoom,
                         length, width, inset);
}

// The view belongs to the pen and changes with the next width or image change, so callers should
// not keep the pointer. A pattern takes precedence over a texture.
KrImageView* KrPen::patternView() {
  if (m_pPattern != nullptr) return &m_view;
  // Textures: the nib (2) is drawn along the collected lines, the ink (4)
  // and the marker waves (6, 7) repeat over the stroke's outline.
  if (m_pTexture != nullptr &&
      (m_nImageKind == 2 || m_nImageKind == 4 || m_nImageKind == 6 || m_nImageKind == 7)) {
    return &m_view;
  }
  return nullptr;
}

namespace {

constexpr int32_t kNibWidth = 34;
constexpr int32_t kNibHeight = 29;

// The built-in nib: a soft ellipse filling the 34 x 29 cell, opaque in its
// middle and fading to nothing at its rim.
const uint8_t* nibAlpha() {
  struct Table {
    uint8_t a[kNibWidth * kNibHeight];
    Table() {
      const double cx = (kNibWidth - 1) / 2.0, cy = (kNibHeight - 1) / 2.0;
      for (int32_t y = 0; y < kNibHeight; ++y) {
        for (int32_t x = 0; x < kNibWidth; ++x) {
          const double dx = (x - cx) / (cx + 0.5), dy = (y - cy) / (cy + 0.5);
          const double d = dx * dx + dy * dy;
          // d is 0 at the centre and 1 on the ellipse. Alpha stays 255 up to d = 0.5 and then
          // falls linearly: the leftmost pixel of the middle row has d of about 0.942 and gets 30,
          // while the corners lie outside and get 0.
          double v = d >= 1.0 ? 0.0 : (d <= 0.5 ? 255.0 : 255.0 * (1.0 - d) / 0.5);
          a[y * kNibWidth + x] = static_cast<uint8_t>(v + 0.5);
        }
      }
    }
  };
  // The table is filled on the first call and shared by later ones.
  static const Table table;
  return table.a;
}

// A 16-bit image with an alpha plane cleared to transparent, or null.
KrDib* newTextureImage(int32_t width, int32_t height) {
  KrDib* image = nullptr;
  try {
    image = new KrDib();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (image->createWithMask(width, height, 1, 0, 16) == 0 || image->maskBits() == nullptr) {
    delete image;
    return nullptr;
  }
  // Callers may leave pixels unwritten, as setInkPen does between its dots, and those have to read
  // as transparent.
  std::memset(image->maskBits(), 0, static_cast<size_t>(width) * static_cast<size_t>(height));
  return image;
}

}  // namespace

// On success the pen takes over the image unless it is borrowed; on failure the caller still owns
// it. The size checks come before any release, so a rejected image leaves the current texture in
// place.
bool KrPen::setTexture(int32_t nominalTwips, int32_t width, KrDib* image, uint32_t color,
                       uint8_t borrowed) {
  if (image == nullptr) return false;
  int32_t w = 0, h = 0;
  image->size(&w, &h);
  if (w < 2 || h < 2) return false;
  // Setting the image the pen already holds must not release it, or the pen would go on with a
  // deleted image.
  if (image != m_pTexture) {
    releaseImage();
    releaseTexture();
  }
  m_pTexture = image;
  m_bBorrowed = borrowed;
  m_nStyle = 1;
  setWidthEx(width, nominalTwips);  // refits the texture
  // The colour 0xFFFFFFFF means no recolouring, so the image keeps its own pixels.
  if (color != 0xFFFFFFFFu) applyColorRef(color);  // refills it
  return true;
}

bool KrPen::setBuiltInTexture(int32_t nominalTwips, int32_t width, uint32_t color) {
  KrDib* image = newTextureImage(kNibWidth, kNibHeight);
  if (image == nullptr) return false;
  std::memcpy(image->maskBits(), nibAlpha(), sizeof(uint8_t) * kNibWidth * kNibHeight);
  image->fill(color & 0xFFFFFF, 255);
  if (!setTexture(nominalTwips, width, image, color, 0)) {
    delete image;
    return false;
  }
  // Kind 2 makes patternView return the nib and collectsPath answer true, so outlines are gathered
  // in the painter's path instead of going to the scan converter.
  m_nImageKind = 2;
  return true;
}

bool KrPen::setInkPen(int32_t width, uint8_t r, uint8_t g, uint8_t b, uint8_t alpha, int32_t zoom) {
  setPenFull(1, 0, width, r, g, b);
  m_nAlpha = alpha;
  m_nZoom = zoom;
  // With the kind reset and the old texture gone, a failed allocation below leaves a pen without a
  // texture.
  m_nImageKind = 0;
  releaseTexture();
  // The ink texture: one row per pixel of width; its columns fade from the
  // pen's alpha up, with the dotted leading columns the zoom asks for.
  const int32_t W = m_nWidth;
  const int32_t C = W / 6 + W / 2 + 3;
  KrDib* image = newTextureImage(C, W);
  if (image == nullptr) return false;
  image->fill(colorRef(), 255);
  const int32_t R = KrGetEngineSetting();
  const int32_t s = static_cast<int32_t>(((R * (zoom / 100)) / 96) / 100.0 * 1.5);
  // p is s made odd, and the dots repeat every P = p + 1 rows. At zoom 40000 and resolution 96, s
  // = 6, p = 7, P = 8 and q = 2; at zoom 10000, s = 1, P = 2 and q = -1, so only column 0 is
  // dotted.
  const int32_t p = (s & 1) != 0 ? s : s + 1;
  const int32_t P = p + 1;
  const int32_t q = (p - 3) / 2;
  auto value = [&](int32_t c) {
    // Alpha is highest in column 0 and drops by 5 per column until it reaches the pen's own: with
    // W = 12 and alpha 100, column 0 gets 124, column 4 gets 104 and later ones 100.
    const int32_t v = std::min(static_cast<int32_t>(alpha) + 2 * W - 5 * c, 255);
    return static_cast<uint8_t>(std::max(v, static_cast<int32_t>(alpha)));
  };
  uint8_t* plane = image->maskBits();
  const int32_t special = q < 1 ? 1 : q + 1;
  const int32_t later = p != 1 ? special + 1 : std::max(q, 0) + 1;
  // The dotted columns widen step by step around every P-th row. With P = 8, column 0 is set in 1
  // row of 8, column 1 in 3, column 2 in 5, the special column 3 in 7, and from column 4 on every
  // row is set.
  for (int32_t i = 0; i < W; ++i) {
    uint8_t* row = plane + static_cast<size_t>(i) * C;
    if (P > 0 && i % P == 0) row[0] = value(0);
    for (int32_t c = 1; c <= q && c < C; ++c) {
      if ((i + c) % P < 2 * c + 1) row[c] = value(c);
    }
    if (p != 1 && special < C && (i + P / 2) % P != 0) row[special] = value(special);
    for (int32_t c = later; c < C; ++c) row[c] = value(c);
  }
  m_pTexture = image;
  m_bBorrowed = 0;
  m_view.init(image->bits(), C, W, 2 * C, 16);
  m_view.alphaPlane = plane;
  m_view.alphaStride = C;
  m_nImageKind = 4;
  return true;
}

bool KrPen::setMarkerTexture(int32_t markerKind, uint32_t color, int32_t a, int32_t b,
                             bool horizontal) {
  // One period of a wave; larger textures are no line pattern.
  constexpr int32_t kMaxSide = 4096;
  if (a < 1 || b < 1 || a > kMaxSide || b > kMaxSide) return false;
  releaseImage();
  releaseTexture();
  // The period a runs along the line, so it is the image width for horizontal lines and the height
  // for vertical ones.
  const int32_t W = horizontal ? a : b, H = horizontal ? b : a;
  KrDib* image = newTextureImage(W, H);
  if (image == nullptr) return false;
  // The pen takes the image before drawing starts, so the early return below does not leak it.
  m_pTexture = image;
  m_bBorrowed = 0;
  image->fill(color & 0xFFFFFFu, 255);
  {
    KrPainter painter;
    if (!painter.begin(image)) return false;
    painter.setAlphaMode(true, false);
    KrPen pen(1, markerKind == 16 ? 2 : 1, color & 0xFFFFFFu);
    KrPen* previous = painter.selectPen(&pen);
    auto segment = [&](double x1, double y1, double x2, double y2) {
      painter.moveTo(x1, y1);
      painter.lineTo(x2, y2);
    };
    const double w = W, h = H, w2 = W / 2, h2 = H / 2;
    if (markerKind == 9 || markerKind == 16) {
      if (horizontal) {
        // Segments run one pixel past their end along the line, so neighbouring halves overlap.
        // With a = 8 and b = 4 they go from (0, 4) to (5, 0) and from (4, 0) to (9, 4).
        segment(0, h, w2 + 1, 0);
        segment(w2, 0, w + 1, h);
      } else {
        segment(0, 0, w, h2 + 1);
        segment(w, h2, 0, h + 1);
      }
    } else if (markerKind == 10) {
      // The larger half goes here when a side is odd: with H = 7 the upper wave spans 0 to 3 and
      // the lower one 4 to 7.
      const double wr = W - W / 2, hr = H - H / 2;
      if (horizontal) {
        segment(0, h2, w2 + 1, 0);
        segment(w2, 0, w + 1, h2);
        segment(0, h, w2 + 1, hr);
        segment(w2, hr, w + 1, h);
      } else {
        segment(w2, 0, w, h2 + 1);
        segment(w, h2, w2, h + 1);
        segment(0, 0, wr, h2 + 1);
        segment(wr, h2, 0, h + 1);
      }
    }
    // The local pen is destroyed before the painter, so it has to be deselected first.
    painter.selectPen(previous);
  }
  m_nImageKind = horizontal ? 6 : 7;
  m_nStyle = 1;
  // The width is stored directly because setWidth would call fitTexture and rescale the wave just
  // drawn.
  m_nWidth = b;
  m_nDrawnWidth = b;
  m_dWidthX = m_dWidthY = b;
  m_nNominalWidth = 0;
  KrPenBase::setRGB(color & 255, (color >> 8) & 255, (color >> 16) & 255);
  m_view.init(image->bits(), W, H, 2 * W, 16);
  m_view.alphaPlane = image->maskBits();
  m_view.alphaStride = W;
  return true;
}

bool KrPen::fitTexture() {
  if (m_pTexture == nullptr) return false;
  // Borrowed images and kind 5 keep their size; only the view is refreshed for them.
  if (m_nImageKind != 5 && !m_bBorrowed) {
    int32_t w = 0, h = 0;
    m_pTexture->size(&w, &h);
    if (h < 1) return false;
    // The texture becomes two pixels taller than the pen is wide, while its width follows the
    // aspect ratio without those two: a 34 x 29 nib at pen width 10 becomes 12 x 12.
    const int32_t height = m_nWidth + 2;
    const int32_t width = static_cast<int32_t>(static_cast<float>(w) * static_cast<float>(m_nWidth) /
                                                   static_cast<float>(h) +
                                               0.5f);
    if (!m_pTexture->scaleTo(width, height)) return false;
  }
  int32_t w = 0, h = 0;
  m_pTexture->size(&w, &h);
  // Scaling can replace the pixel storage, so the view takes its addresses and size afresh from
  // the image.
  m_view.init(m_pTexture->bits(), w, h, 2 * w, 16);
  if (m_pTexture->maskBits() != nullptr) {
    m_view.alphaPlane = m_pTexture->maskBits();
    m_view.alphaStride = w;
  }
  return true;
}

void KrPen::recolorTexture() {
  // The colour pixels take the pen colour; the alpha plane keeps the shape.
  if (m_pTexture != nullptr) m_pTexture->fill(colorRef(), 255);
}

float KrPen::tipPoint(float x1, float y1, float x2, float y2, float* outX, float* outY) const {
  // The y difference is negated because y grows downwards, and sin(-a) below turns it back. From
  // (0, 0) to (10, 0) with width 4 and no texture the tip is (12, 0) and the result 180; from (0,
  // 0) to (0, 10) it is (0, 12) and 270. Two equal points count as pointing right.
  float a = std::atan2(-(y2 - y1), x2 - x1);
  // A textured stroke ends where its texture does: the tip lies half the
  // texture's width beyond the last point, else half the pen's width.
  int32_t textureWidth = 0, textureHeight = 0;
  if (m_pTexture != nullptr) m_pTexture->size(&textureWidth, &textureHeight);
  float d = static_cast<float>(m_pTexture != nullptr ? textureWidth : m_nWidth);
  *outX = (d * std::cos(a) + 2 * x2) / 2;
  *outY = (d * std::sin(-a) + 2 * y2) / 2;
  return 180.0f - a * 180.0f / 3.1415927410125732f;
}
