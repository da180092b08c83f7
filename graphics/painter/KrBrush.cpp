/*
 * Holds one fill at a time and releases the resources of the old kind when a setter changes it.
 * Tiled and stretched pictures go through setImage, which lays a view over the caller's bitmap
 * without copying it; patterns are expanded into an RGB565 buffer the brush owns; the gradient
 * setters all end in setGradient. m_nKind also tells whether m_pPixels is owned, so releasing must
 * happen while it still names the old kind.
 */
#include "graphics/painter/KrBrush.h"

#include <new>

#include "common/context/KrHeap.h"
#include "image/KrDib.h"

void* KrBrush::operator new(size_t size) {
  void* p = KrMalloc(static_cast<int32_t>(size));
  // A throwing operator new must not return null, so a failed allocation becomes bad_alloc.
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void KrBrush::operator delete(void* p) { KrFree(p); }

// For constructors only: m_pPixels is dropped without being freed. m_nAngle is not touched and
// keeps its initial 0.
void KrBrush::resetFields() {
  m_nKind = kSolid;
  m_view.clear();
  m_pPixels = nullptr;
  m_nRasterOp = 0xCC0020;
  m_nScaleX = 100;
  m_nScaleY = 100;
  m_nFlip = 0;
  m_nOffsetX = 0;
  m_nOffsetY = 0;
  m_nAlignment = 0;
  m_bKeepAspect = 0;
  m_bRotateWithShape = 0;
  m_nFlags = 0;
}

KrBrush::KrBrush() : KrColorObj() { resetFields(); }

KrBrush::KrBrush(uint32_t color) : KrColorObj(color) { resetFields(); }

KrBrush::KrBrush(uint8_t r, uint8_t g, uint8_t b) : KrColorObj(r, g, b) { resetFields(); }

KrBrush::~KrBrush() {
  releaseImage();
  m_gradient.freeStops();
}

// Call this before assigning m_nKind, which it reads but does not change. Solid and empty brushes
// have nothing to release.
void KrBrush::leaveKind() {
  if (m_nKind == kGradient) {
    m_gradient.clear();
  } else if (m_nKind == kPattern || m_nKind == kTiledImage || m_nKind == kStretchedImage) {
    releaseImage();
  }
}

void KrBrush::releaseImage() {
  m_nFlags &= ~1;
  m_view.clear();
  // Only a pattern buffer belongs to the brush; for pictures the pointer leads into the caller's
  // image and is just forgotten.
  if (m_nKind == kPattern) KrFree(m_pPixels);
  m_pPixels = nullptr;
  // Placement goes back to its defaults so that the next picture does not inherit it. The aspect
  // and rotate-with-shape settings are kept.
  m_nScaleX = 100;
  m_nScaleY = 100;
  m_nRasterOp = 0xCC0020;
  m_nFlip = 0;
  m_nOffsetX = 0;
  m_nOffsetY = 0;
  m_nAlignment = 0;
}

void KrBrush::setRGB(uint8_t r, uint8_t g, uint8_t b) {
  leaveKind();
  m_nRed = r;
  m_nGreen = g;
  m_nBlue = b;
  m_nKind = kSolid;
}

void KrBrush::setColorRef(uint32_t color) {
  // Red is the lowest byte: 0x00102030 gives red 0x30, green 0x20, blue 0x10. The top byte is
  // ignored.
  setRGB(color & 255, (color >> 8) & 255, (color >> 16) & 255);
}

namespace {

// Colour-table entries of a packed image (none above 8 bits per pixel).
int32_t paletteEntries(const KrBitmapInfoHeader* h) {
  if (h->biBitCount > 8) return 0;
  // A count of 0 or above 256 means a full table, so 4 bits per pixel then gives 16 entries. The
  // result also fixes where the pixels start.
  if (h->biClrUsed != 0 && h->biClrUsed <= 256u) return static_cast<int32_t>(h->biClrUsed);
  return 1 << h->biBitCount;
}

}  // namespace

bool KrBrush::setTiledImage(KrDib* image, uint32_t key, int32_t scaleX, int32_t scaleY,
                            uint8_t flip, int32_t offsetX, int32_t offsetY, uint8_t alignment) {
  // setImage has to come first: it may run releaseImage, which resets the scale, flip, offsets and
  // alignment assigned below. When it refuses, the brush is unchanged.
  if (image == nullptr || !setImage(image->dib(), kTiledImage, key, image->maskDib())) return false;
  m_nScaleX = scaleX;
  m_nScaleY = scaleY;
  m_nFlip = flip;
  m_nOffsetX = offsetX;
  m_nOffsetY = offsetY;
  m_nAlignment = alignment;
  return true;
}

bool KrBrush::setStretchedImage(KrDib* image, uint8_t keepAspect, uint32_t key, uint32_t rasterOp) {
  if (image == nullptr || !setImage(image->dib(), kStretchedImage, key, image->maskDib())) {
    return false;
  }
  m_bKeepAspect = keepAspect;
  m_nRasterOp = rasterOp;
  return true;
}

bool KrBrush::setImage(KrBitmapInfoHeader* header, int16_t kind, uint32_t key,
                       KrBitmapInfoHeader* alphaHeader) {
  // Every refusal comes before leaveKind, so a failed call keeps the old fill. Only positive
  // heights pass.
  if (header == nullptr || (kind != kTiledImage && kind != kStretchedImage)) return false;
  const int32_t w = header->biWidth, h = header->biHeight, bits = header->biBitCount;
  if (w < 1 || h < 1) return false;
  leaveKind();
  m_nKind = kind;
  auto* base = reinterpret_cast<uint8_t*>(header);
  // Compression 3 (BI_BITFIELDS) puts three 4-byte channel masks between the header and the colour
  // table.
  const int32_t masks = header->biCompression == 3 ? 12 : 0;
  const int32_t colours = paletteEntries(header);
  // A 4-bit image with a full table and no masks has its pixels at 40 + 0 + 4 * 16 = 104 bytes.
  uint8_t* pixels = base + 40 + masks + 4 * colours;
  // Rows are rounded up to whole bytes only: 3 pixels of 4 bits are 12 bits, so 2 bytes. The
  // product is formed in 64 bits because a large width could overflow 32.
  const int64_t stride = (static_cast<int64_t>(bits) * w + 7) / 8;
  m_pPixels = pixels;
  m_view.init(pixels, w, h, static_cast<int32_t>(stride), bits,
              colours ? base + 40 + masks : nullptr, 0, 0, w, h);
  m_view.paletteSize = colours;
  m_view.sourceHeader = header;
  m_view.keyColor = key;
  // An alpha plane is used only if it has 8 bits and the picture's exact size, and it then wins
  // over the key colour. A plane that does not match is ignored and the key is tried instead.
  if (alphaHeader != nullptr && alphaHeader->biWidth == w && alphaHeader->biHeight == h &&
      alphaHeader->biBitCount == 8) {
    m_view.alphaPlane = reinterpret_cast<uint8_t*>(alphaHeader) + KrDibPixelOffset(alphaHeader);
    m_view.alphaStride = w;
  } else if (key != 0xFFFFFFFFu) {
    // The sign bit marks a palette index: 0x80000005 on a 4-bit image is masked with 15 and gives
    // index 5. Deeper images need a key without that bit. A key of the wrong sort for the depth
    // sets no key mode.
    const int32_t k = static_cast<int32_t>(key);
    if (bits <= 8 && k < 0) {
      m_view.keyMode = KrImageView::kKeyPaletteIndex;
      m_view.keyValue = k & (255 >> (8 - bits));
    } else if (bits > 8 && k >= 0) {
      m_view.keyMode = KrImageView::kKeyRgb565;
      // Bit 0x10000000 says that the low 16 bits are already RGB565; otherwise the key is a colour
      // to convert.
      m_view.keyValue = (key & 0x10000000u) ? static_cast<int32_t>(key & 0xFFFF)
                                            : static_cast<int32_t>(ColorRefToRgb565(key));
    }
  }
  return true;
}

bool KrBrush::setPatternBits(const uint8_t* rows, uint32_t fg, uint32_t bg, int32_t width,
                             int32_t height) {
  // The limits keep the buffer size within 32 bits: 2 * 4096 * 4096 is 33554432 bytes.
  if (rows == nullptr || width < 1 || height < 1 || width > 4096 || height > 4096) return false;
  const int32_t stride = 2 * width;
  if (m_nKind == kPattern && m_pPixels != nullptr && m_view.width == width &&
      m_view.height == height) {
    // A pattern of the same size reuses its buffer, since every pixel is written again below. Only
    // the view is cleared, as leaveKind would free the memory.
    m_view.clear();
  } else {
    leaveKind();
    m_pPixels = KrMalloc(stride * height);
    if (m_pPixels == nullptr) return false;
  }
  m_nKind = kPattern;
  auto* buffer = static_cast<uint8_t*>(m_pPixels);
  const uint16_t f = ColorRefToRgb565(fg), b = ColorRefToRgb565(bg);
  // Source rows are bottom-up, most significant bit first, packed without
  // padding between rows.
  int64_t bit = 0;
  for (int32_t r = 0; r < height; ++r) {
    // The buffer is top-down, so source row 0 goes to its last row.
    auto* out =
        reinterpret_cast<uint16_t*>(buffer + static_cast<ptrdiff_t>(height - 1 - r) * stride);
    for (int32_t x = 0; x < width; ++x, ++bit) {
      const bool set = (rows[bit >> 3] >> (7 - (bit & 7))) & 1;
      out[x] = set ? f : b;
    }
    // Each source row starts on a new byte: after a 10-pixel row, bit 10 moves up to 16; after 8
    // pixels it stays at 8.
    bit = (bit + 7) & ~int64_t{7};
  }
  m_view.init(buffer, width, height, stride, 16);
  return true;
}

void KrBrush::tileOrigin(int32_t* outX, int32_t* outY, double left, double top, double right,
                         double bottom) const {
  *outX = 0;
  *outY = 0;
  if (m_nKind != kTiledImage || m_pPixels == nullptr) return;
  const int32_t tw = static_cast<int32_t>(m_view.width * static_cast<double>(m_nScaleX) / 100);
  const int32_t th = static_cast<int32_t>(m_view.height * static_cast<double>(m_nScaleY) / 100);
  const double bwd = right - left, bhd = bottom - top;
  // NaN and values outside the 32-bit range become 0, because converting them to an integer would
  // be undefined.
  const int32_t bw = bwd > -2147483647.0 && bwd < 2147483647.0 ? static_cast<int32_t>(bwd) : 0;
  const int32_t bh = bhd > -2147483647.0 && bhd < 2147483647.0 ? static_cast<int32_t>(bhd) : 0;
  // A zero tile (callers never pass one) gives no free space rather than a
  // division by zero.
  auto freeSpace = [](int32_t box, int32_t tile) {
    if (tile <= 0) return 0;
    // A box of 250 with a tile of 100 leaves 50, so a centred tile starts at 25 and a
    // right-aligned one at 50. A box of 60 gives -40, and the centred tile starts 20 before the
    // box.
    if (box > tile) return box % tile;
    return box < tile ? box - tile : 0;
  };
  const int32_t rx = freeSpace(bw, tw), ry = freeSpace(bh, th);
  const int32_t hx = rx / 2, hy = ry / 2;
  static const int8_t kX[9] = {0, 1, 2, 0, 1, 2, 0, 1, 2};
  static const int8_t kY[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
  // Alignments count through a 3 by 3 grid row by row: 5 is right and vertically centred. Values
  // above 8 return 0, 0, without the brush offsets.
  if (m_nAlignment > 8) return;
  const int32_t ax = kX[m_nAlignment], ay = kY[m_nAlignment];
  *outX = m_nOffsetX + (ax == 1 ? hx : ax == 2 ? rx : 0);
  *outY = m_nOffsetY + (ay == 1 ? hy : ay == 2 ? ry : 0);
}

agg::rgba8* KrBrush::gradientTable(int32_t* length, int32_t left, int32_t top, int32_t right,
                                   int32_t bottom) {
  if (length) *length = 0;
  if (m_nKind != kGradient) return nullptr;
  return m_gradient.buildTable(length, left, top, right, bottom);
}

bool KrBrush::setPattern(const uint8_t* rows, uint32_t fg, uint32_t bg, int32_t width,
                         int32_t height) {
  // One colour needs no pattern. This is tested before `rows`, so null rows succeed here.
  if (fg == bg) {
    setColorRef(fg);
    return true;
  }
  if (rows == nullptr) return false;
  if (setPatternBits(rows, fg, bg, width, height)) return true;
  // A failed allocation leaves the brush without pixels, so it falls back to a solid fill in its
  // current colour.
  if (m_nKind == kPattern || m_nKind == kTiledImage || m_nKind == kStretchedImage) {
    releaseImage();
    m_nKind = kSolid;
  }
  return false;
}

void KrBrush::setGradient(uint8_t kind, uint8_t subkind, const KrGradientStop* stops, int32_t count,
                          int32_t focusX, int32_t focusY, int32_t angle, const KrIntPair* pointA,
                          const KrIntPair* pointB) {
  if (stops == nullptr || count < 2) return;
  // The pattern buffer must go before m_nKind changes below, or it would no longer be known as
  // owned.
  if (m_nKind == kPattern || m_nKind == kTiledImage || m_nKind == kStretchedImage) releaseImage();
  bool ok;
  // Kind 9 takes its direction from m_nAngle and ignores the `angle` argument, which only kind 5
  // uses.
  if (kind == 9) {
    ok = m_gradient.setAngled(m_nAngle, subkind, stops, count, pointA, pointB);
  } else {
    ok = m_gradient.set(kind, subkind, stops, count, pointA, pointB);
    if (ok) {
      if (subkind == 6 && focusX != -1 && focusY != -1) m_gradient.setFocus(focusX, focusY);
      if (kind == 5 && angle != -1) m_gradient.setAngle(angle);
    }
  }
  if (ok) m_nKind = kGradient;
}

void KrBrush::setAngledGradient(int32_t angle, uint8_t subkind, const KrGradientStop* stops,
                                int32_t count, const KrIntPair* pointA, const KrIntPair* pointB) {
  // Stored before the call because setGradient reads it for kind 9. The remainder keeps its sign:
  // 450 becomes 90 and -450 becomes -90.
  m_nAngle = static_cast<int16_t>(angle % 360);
  setGradient(9, subkind, stops, count, -1, -1, -1, pointA, pointB);
}

void KrBrush::setTwoColorGradient(uint8_t kind, uint8_t subkind, uint32_t color1, uint32_t color2,
                                  const void* pointA, const void* pointB) {
  if (color1 == color2) {
    setColorRef(color1);
    return;
  }
  KrGradientStop stops[2] = {{color1, 0, 0, 0, 0}, {color2, 100, 0, 0, 0}};
  setGradient(kind, subkind, stops, 2, -1, -1, -1, static_cast<const KrIntPair*>(pointA),
              static_cast<const KrIntPair*>(pointB));
}

void KrBrush::setAngledTwoColorGradient(int32_t angle, uint8_t subkind, uint32_t color1,
                                        uint32_t color2, const KrIntPair* pointA,
                                        const KrIntPair* pointB) {
  // Set ahead of the call, which passes kind 9 on to setGradient. Equal colours still end as a
  // solid brush.
  m_nAngle = static_cast<int16_t>(angle % 360);
  setTwoColorGradient(9, subkind, color1, color2, pointA, pointB);
}
