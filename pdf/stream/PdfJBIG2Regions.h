// The engine's own decoding of JBIG2 symbol dictionaries, text regions and
// generic regions, for the forms jbig2dec does not decode: Huffman-coded
// text regions and symbol dictionaries that refine their symbols (the
// library takes the refinement bitmaps from the wrong bytes), and an
// arithmetic generic region with an adaptive pixel where nothing is decoded
// yet (the library refuses it; such a pixel reads 0). A dictionary of that
// kind, or an arithmetic one that goes on with the statistics its input
// dictionary kept (the library decodes it with fresh ones), reaches the
// library as one of the same symbols in a form it reads. Such regions are decoded here, with the symbol
// dictionaries and tables they refer to, and each is handed on to the
// library as a generic region of the same number, place, size and
// combination, coded so that the library decodes exactly the region's
// pixels. Everything else of the stream stays the library's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/base/PdfMem.h"

// A bitmap: rows of (w + 7) / 8 bytes top to bottom, the leftmost pixel in
// the top bit of its byte, 1 black. A size that is not positive or whose
// bytes would reach 2^31 gives a bitmap without pixels.
class PdfJBIG2Bitmap : public PdfHeapObject {
 public:
  enum Op : int32_t { kOr = 0, kAnd = 1, kXor = 2, kXnor = 3, kReplace = 4 };

  PdfJBIG2Bitmap(int32_t w, int32_t h);
  ~PdfJBIG2Bitmap();
  PdfJBIG2Bitmap(const PdfJBIG2Bitmap&) = delete;
  PdfJBIG2Bitmap& operator=(const PdfJBIG2Bitmap&) = delete;

  bool hasData() const { return m_data != nullptr; }
  int32_t width() const { return m_w; }
  int32_t height() const { return m_h; }
  int32_t line() const { return m_line; }
  uint8_t* data() { return m_data; }
  const uint8_t* data() const { return m_data; }

  // Every pixel 0 or 1.
  void fill(int pixel);
  // -1 without pixels, 0 outside the bitmap, else the pixel.
  int getPixel(int32_t x, int32_t y) const {
    if (m_data == nullptr) return -1;
    if (x < 0 || y < 0 || x >= m_w || y >= m_h) return 0;
    return (m_data[int64_t(y) * m_line + (x >> 3)] >> (7 - (x & 7))) & 1;
  }
  void setPixel(int32_t x, int32_t y) {
    if (m_data != nullptr && x >= 0 && y >= 0 && x < m_w && y < m_h)
      m_data[int64_t(y) * m_line + (x >> 3)] |= uint8_t(0x80 >> (x & 7));
  }
  // A new w x h bitmap of the pixels at (x, y) on (0 outside); a bitmap
  // without pixels gives a slice of set pixels. Null without memory.
  PdfJBIG2Bitmap* slice(int32_t x, int32_t y, int32_t w, int32_t h) const;
  PdfJBIG2Bitmap* copy() const { return slice(0, 0, m_w, m_h); }
  // Combines src with its top-left pixel at (x, y); pixels outside src's
  // rectangle are never changed, other operators change nothing.
  void combine(const PdfJBIG2Bitmap& src, int32_t x, int32_t y, int32_t op);

 private:
  int32_t m_w, m_h, m_line;
  uint8_t* m_data = nullptr;  // h * line bytes and a spare 0
};

// Decodes those segments of a page's JBIG2 data and its global data (maybe
// empty). True when there was such a segment: `outGlobals` and `outPage`
// then hold the data with each region replaced by its generic region (a
// region that cannot be decoded is left out, the page staying as it was
// under it) and each such dictionary by one of the same symbols that the
// library reads. False leaves the data to the library as they are (no such
// segment, or segments this pass cannot follow).
bool PdfJBIG2RewriteUnreadRegions(const std::vector<uint8_t>& globals, const std::vector<uint8_t>& page,
                                  std::vector<uint8_t>* outGlobals, std::vector<uint8_t>* outPage);

// The data of a generic region segment (template 0, no prediction, the
// usual adaptive pixels) that decodes to exactly `bitmap`, after a region
// information of its size at (x, y) with combination operator op.
std::vector<uint8_t> PdfJBIG2EncodeGenericRegion(const PdfJBIG2Bitmap& bitmap, uint32_t x, uint32_t y,
                                                 uint8_t op);
