/*
 * Turns rows of one-byte image samples into colours by looking up values worked out in advance.
 * The constructor folds the decode and, for an Indexed space, its lookup bytes into one table
 * entry per sample value, then sets up any shortcut the colour space allows: a palette, a profile
 * transform or a byte table. The line converters take the quickest route that was set up and
 * otherwise go pixel by pixel through getColor and the colour space. Construction can stop early,
 * so the line converters test m_ok, while the single-pixel getters need isOk() to hold before the
 * call.
 */
#include "pdf/gfx/PdfImageColorMap.h"

#include <climits>
#include <cstring>

#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfObject.h"
#include "pdf/gfx/PdfColorTransform.h"
#include "pdf/gfx/PdfSpecialColorSpace.h"

// Takes ownership before any check, so the destructor deletes the colour space even when
// construction stops early with m_ok still 0.
PdfImageColorMap::PdfImageColorMap(int32_t bits, PdfObject* decode, PdfColorSpace* colorSpace)
    : m_colorSpace(colorSpace),
      m_colorSpace2(nullptr),
      m_bits(bits),
      m_nComps(0),
      m_nComps2(0),
      m_maxPixel(0),
      m_tables(nullptr),
      m_xform(nullptr),
      m_direct(false),
      m_palette(nullptr),
      m_byteTable(nullptr),
      m_rowBuf(nullptr),
      m_rowCap(0),
      m_lastPixel(0xFFFFFF),
      m_ok(0) {
  std::memset(m_decodeLow, 0, sizeof m_decodeLow);
  std::memset(m_decodeRange, 0, sizeof m_decodeRange);
  if (colorSpace == nullptr || bits < 1 || bits > 16) return;
  // Highest table index: 1 bit gives 1, 4 bits give 15, and 8 bits or more give 255 because
  // samples arrive as single bytes.
  m_maxPixel = bits >= 8 ? 255 : (1 << bits) - 1;
  m_nComps = colorSpace->getComponentCount();
  if (m_nComps < 1 || m_nComps > kPdfMaxColorComps) return;
  // A 16-bit sample arrives as its high byte, so its decode runs over 255.
  int32_t decodeMax = bits > 8 ? 255 : m_maxPixel;
  if (decode == nullptr || decode->isNull()) {
    colorSpace->getDefaultRanges(m_decodeLow, m_decodeRange, bits > 8 ? (1 << bits) - 1 : m_maxPixel);
    // Makes the default decode map a sample to itself as an index: with 4 bits, sample 5 gives 5 *
    // 15 / 15 = 5. For 16 bits the range becomes 255 rather than 65535, to match the high byte.
    if (colorSpace->getMode() == csIndexed) m_decodeRange[0] = float(decodeMax);
  } else if (decode->isArray() && decode->array->getLength() / 2 == m_nComps) {
    for (int32_t i = 0; i < m_nComps; ++i) {
      PdfObject a, b;
      decode->array->get(2 * i, &a);
      decode->array->get(2 * i + 1, &b);
      bool good = a.isNum() && b.isNum();
      if (good) {
        m_decodeLow[i] = float(a.getNum());
        // Kept as low and span, not low and high. An inverted decode of [1 0] becomes low 1 and
        // span -1, so the top sample gives 0.
        m_decodeRange[i] = float(b.getNum() - a.getNum());
        // An Indexed decode counts in indices of the full sample range.
        if (colorSpace->getMode() == csIndexed && bits > 8) {
          m_decodeRange[i] = m_decodeRange[i] * 255.0f / float((1 << bits) - 1);
          m_decodeLow[i] = m_decodeLow[i] * 255.0f / float((1 << bits) - 1);
        }
      }
      a.free();
      b.free();
      if (!good) return;
    }
  } else {
    return;
  }
  int32_t entries = m_maxPixel + 1;
  if (colorSpace->getMode() == csIndexed) {
    PdfIndexedColorSpace* ix = static_cast<PdfIndexedColorSpace*>(colorSpace);
    m_colorSpace2 = ix->getBase();
    m_nComps2 = m_colorSpace2->getComponentCount();
    // Laid out component by component: with 16 entries, component 2 of sample 5 sits at 2 * 16 + 5
    // = 37.
    m_tables = static_cast<PdfColorComp*>(PdfMem::allocArray(int64_t(m_nComps2) * entries, 4));
    if (m_tables == nullptr) {
      PdfSetError(-1);
      return;
    }
    float low[kPdfMaxColorComps], range[kPdfMaxColorComps];
    m_colorSpace2->getDefaultRanges(low, range, ix->getHival());
    const uint8_t* lookup = ix->getLookup();
    if (m_colorSpace2->hasFastRGBLine() || m_colorSpace2->hasFastGrayLine()) {
      // Laid out sample by sample, unlike m_tables, so that the bytes of one pixel lie together
      // and can be copied in one go.
      m_byteTable = static_cast<uint8_t*>(PdfMem::allocArray(int64_t(m_nComps2) * entries, 1));
      if (m_byteTable == nullptr) {
        PdfSetError(-1);
        return;
      }
    }
    for (int32_t i = 0; i < entries; ++i) {
      // Rounds to the nearest index, then clamps to 0..hival so that the lookup below does not run
      // past the last entry. With hival 2, a 2-bit sample 3 uses entry 2.
      int32_t idx = int32_t(m_decodeLow[0] + i * m_decodeRange[0] / decodeMax + 0.5f);
      if (idx < 0) idx = 0;
      if (idx > ix->getHival()) idx = ix->getHival();
      for (int32_t k = 0; k < m_nComps2; ++k) {
        float c = low[k] + lookup[int64_t(idx) * m_nComps2 + k] / 255.0f * range[k];
        // Fixed point, where 65536 stands for 1.0: a lookup byte of 51 over a 0..1 range is 0.2
        // and is stored as 13107.
        m_tables[int64_t(k) * entries + i] = PdfColorComp(c * 65536.0f);
        if (m_byteTable != nullptr) m_byteTable[int64_t(i) * m_nComps2 + k] = uint8_t(int32_t(c * 255.0f));
      }
    }
  } else {
    m_tables = static_cast<PdfColorComp*>(PdfMem::allocArray(int64_t(m_nComps) * entries, 4));
    if (m_tables == nullptr) {
      PdfSetError(-1);
      return;
    }
    // 8-bit samples with the plain decode are the bytes a whole-row
    // conversion takes as they are.
    bool identity = bits == 8;
    for (int32_t k = 0; k < m_nComps; ++k) {
      if (m_decodeLow[k] != 0 || m_decodeRange[k] != 1) identity = false;
    }
    if (!identity && (colorSpace->hasFastRGBLine() || colorSpace->hasFastGrayLine())) {
      m_byteTable = static_cast<uint8_t*>(PdfMem::allocArray(int64_t(m_nComps) * entries, 1));
      if (m_byteTable == nullptr) {
        PdfSetError(-1);
        return;
      }
    }
    for (int32_t k = 0; k < m_nComps; ++k) {
      for (int32_t i = 0; i < entries; ++i) {
        float v = m_decodeLow[k] + i * m_decodeRange[k] / decodeMax;
        m_tables[int64_t(k) * entries + i] = PdfColorComp(v * 65536.0f);
        if (m_byteTable != nullptr) {
          // Rounded and clamped, as a decode can leave 0..1: a 4-bit sample 5 under [0 1] gives
          // 85, and a value of 1.2 gives 255.
          const int32_t b = int32_t(0.5f + v * 255.0f);
          m_byteTable[int64_t(i) * m_nComps + k] = uint8_t(b < 0 ? 0 : b > 255 ? 255 : b);
        }
      }
    }
  }
  // Set before the shortcuts below because they are optional: if the palette cannot be allocated,
  // convertARGBLine falls back to getRGB.
  m_ok = 1;
  if (colorSpace->getMode() == csIndexed) {
    // One conversion per palette entry.
    m_palette = static_cast<uint32_t*>(PdfMem::allocArray(entries, 4));
    for (int32_t i = 0; m_palette != nullptr && i < entries; ++i) {
      PdfColor c;
      for (int32_t k = 0; k < m_nComps2; ++k) c.c[k] = m_tables[int64_t(k) * entries + i];
      PdfRGB rgb;
      m_colorSpace2->getRGB(&c, &rgb);
      m_palette[i] = 0xFF000000u | uint32_t(PdfColorToByte(PdfClampColor(rgb.r))) << 16 |
                     uint32_t(PdfColorToByte(PdfClampColor(rgb.g))) << 8 |
                     uint32_t(PdfColorToByte(PdfClampColor(rgb.b)));
    }
    return;
  }
  if (colorSpace->getMode() == csDeviceCMYK) {
    m_xform = PdfColorTransform::standardCMYK();
  } else if (colorSpace->getMode() == csICCBased) {
    auto* icc = static_cast<PdfICCBasedColorSpace*>(colorSpace);
    m_xform = icc->getTransform();
    for (int32_t k = 0; m_xform != nullptr && k < m_nComps && k < 4; ++k) {
      // The transform is fed bytes that span 0..1, so a profile with another component range goes
      // through the colour space's own getRGB instead.
      if (icc->rangeMin[k] != 0 || icc->rangeMax[k] != 1) m_xform = nullptr;
    }
  }
  if (m_xform != nullptr) {
    m_direct = bits == 8;
    for (int32_t k = 0; k < m_nComps; ++k) {
      if (m_decodeLow[k] != 0 || m_decodeRange[k] != 1) m_direct = false;
    }
  }
}

PdfImageColorMap::~PdfImageColorMap() {
  PdfMem::free(m_palette);
  PdfMem::free(m_rowBuf);
  PdfMem::free(m_byteTable);
  PdfMem::free(m_tables);
  delete m_colorSpace;
}

void PdfImageColorMap::getColor(const uint8_t* x, PdfColor* color) const {
  int32_t entries = m_maxPixel + 1;
  if (m_colorSpace2 != nullptr) {
    // A byte above the depth's maximum is clamped to stay inside the table: 20 in a 4-bit image
    // reads entry 15.
    int32_t s = x[0] > m_maxPixel ? m_maxPixel : x[0];
    for (int32_t k = 0; k < m_nComps2; ++k) color->c[k] = m_tables[int64_t(k) * entries + s];
  } else {
    for (int32_t k = 0; k < m_nComps; ++k) {
      int32_t s = x[k] > m_maxPixel ? m_maxPixel : x[k];
      color->c[k] = m_tables[int64_t(k) * entries + s];
    }
  }
}

void PdfImageColorMap::getGray(const uint8_t* x, PdfColorComp* gray) {
  PdfColor c;
  getColor(x, &c);
  (m_colorSpace2 != nullptr ? m_colorSpace2 : m_colorSpace)->getGray(&c, gray);
}

void PdfImageColorMap::getRGB(const uint8_t* x, PdfRGB* rgb) {
  PdfColor c;
  getColor(x, &c);
  (m_colorSpace2 != nullptr ? m_colorSpace2 : m_colorSpace)->getRGB(&c, rgb);
}

// Tries the routes from cheapest to most general: palette, profile transform, device tables, then
// one getRGB per run of equal pixels. Leaves out untouched when the map is not ok.
void PdfImageColorMap::convertARGBLine(const uint8_t* in, uint32_t* out, int32_t n) {
  if (!m_ok) return;
  PdfColorSpace* cs = m_colorSpace2 != nullptr ? m_colorSpace2 : m_colorSpace;
  const int32_t step = m_nComps;
  const PdfColorSpaceMode mode = cs->getMode();
  if (m_palette != nullptr) {
    for (int32_t i = 0; i < n; ++i) out[i] = m_palette[in[i] > m_maxPixel ? m_maxPixel : in[i]];
    return;
  }
  if (m_xform != nullptr) {
    if (m_direct) {
      m_xform->toARGB(in, out, n);
      return;
    }
    // The decoded components as the profile's bytes, a piece at a time.
    const int32_t entries = m_maxPixel + 1;
    uint8_t bytes[256 * 4];
    for (int32_t x = 0; x < n; x += 256) {
      const int32_t len = n - x < 256 ? n - x : 256;
      for (int32_t i = 0; i < len; ++i, in += step) {
        for (int32_t k = 0; k < step; ++k) {
          const int32_t s = in[k] > m_maxPixel ? m_maxPixel : in[k];
          bytes[i * step + k] =
              uint8_t(PdfColorToByte(PdfClampColor(m_tables[int64_t(k) * entries + s])));
        }
      }
      m_xform->toARGB(bytes, out + x, len);
    }
    return;
  }
  // Device grey and RGB need no colour-space call per pixel.
  if ((mode == csDeviceRGB || mode == csDeviceGray) && m_colorSpace2 == nullptr) {
    // Indexed images are kept out of this loop because they have one sample per pixel, and in[k]
    // would read the pixels that follow.
    int32_t entries = m_maxPixel + 1;
    for (int32_t i = 0; i < n; ++i, in += step) {
      uint32_t v[3];
      for (int32_t k = 0; k < 3; ++k) {
        int32_t s = in[mode == csDeviceRGB ? k : 0];
        if (s > m_maxPixel) s = m_maxPixel;
        int32_t kk = mode == csDeviceRGB ? k : 0;
        v[k] = uint32_t(PdfColorToByte(PdfClampColor(m_tables[int64_t(kk) * entries + s])));
      }
      out[i] = 0xFF000000u | (v[0] << 16) | (v[1] << 8) | v[2];
    }
    return;
  }
  const uint8_t* prev = nullptr;
  uint32_t last = 0;
  for (int32_t i = 0; i < n; ++i, in += step) {
    // Compares raw samples with the pixel before, so the input must not change during the call.
    // prev starts null on each row, so nothing carries over from the last one.
    if (prev == nullptr || std::memcmp(prev, in, size_t(step)) != 0) {
      PdfRGB rgb;
      getRGB(in, &rgb);
      last = 0xFF000000u | uint32_t(PdfColorToByte(PdfClampColor(rgb.r))) << 16 |
             uint32_t(PdfColorToByte(PdfClampColor(rgb.g))) << 8 |
             uint32_t(PdfColorToByte(PdfClampColor(rgb.b)));
    }
    out[i] = last;
    prev = in;
  }
}

void PdfImageColorMap::convertGrayLine(const uint8_t* in, uint8_t* out, int32_t n) {
  if (!m_ok) return;
  for (int32_t i = 0; i < n; ++i, in += m_nComps) {
    PdfColorComp g;
    getGray(in, &g);
    out[i] = uint8_t(PdfColorToByte(PdfClampColor(g)));
  }
}

void PdfImageColorMap::convertRGBLine(const uint8_t* in, void* out, int32_t n, bool as565) {
  if (!m_ok || n <= 0) return;
  PdfColorSpace* cs = m_colorSpace2 != nullptr ? m_colorSpace2 : m_colorSpace;
  const int32_t inStep = m_colorSpace2 != nullptr ? 1 : m_nComps;
  if (cs->hasFastRGBLine()) {
    // One call for the row, on the bytes the samples stand for.
    const uint8_t* row = in;
    if (m_byteTable != nullptr) {
      const int32_t width = m_colorSpace2 != nullptr ? m_nComps2 : m_nComps;
      // Worked out in 64 bits, since width times n can exceed 32. A need above INT32_MAX is
      // treated as a failed allocation, because m_rowCap could not hold it.
      const int64_t need = int64_t(width) * n;
      if (need > m_rowCap) {
        uint8_t* grown = need <= INT32_MAX ? static_cast<uint8_t*>(PdfMem::allocArray(need, 1)) : nullptr;
        if (grown == nullptr) {
          PdfSetError(16);
          return;
        }
        // The old buffer is dropped only once the new one exists, so after a failure m_rowBuf and
        // m_rowCap still agree. Its contents are not copied, as each row is written afresh.
        PdfMem::free(m_rowBuf);
        m_rowBuf = grown;
        m_rowCap = int32_t(need);
      }
      uint8_t* dst = m_rowBuf;
      if (m_colorSpace2 != nullptr) {
        for (int32_t i = 0; i < n; ++i, dst += width) {
          const int32_t s = in[i] > m_maxPixel ? m_maxPixel : in[i];
          std::memcpy(dst, m_byteTable + int64_t(s) * width, size_t(width));
        }
      } else {
        for (int64_t i = 0; i < need; ++i) {
          const int32_t s = in[i] > m_maxPixel ? m_maxPixel : in[i];
          dst[i] = m_byteTable[int64_t(s) * width + i % width];
        }
      }
      row = m_rowBuf;
    }
    cs->convertRGBLine(row, out, n, as565);
    return;
  }
  // Pixel by pixel, a run of equal pixels converted once.
  uint32_t* out32 = static_cast<uint32_t*>(out);
  uint16_t* out16 = static_cast<uint16_t*>(out);
  const uint8_t* prev = nullptr;
  for (int32_t i = 0; i < n; ++i, in += inStep) {
    if (prev == nullptr || std::memcmp(prev, in, size_t(inStep)) != 0) {
      PdfRGB rgb;
      getRGB(in, &rgb);
      rgb.r = PdfClampColor(rgb.r), rgb.g = PdfClampColor(rgb.g), rgb.b = PdfClampColor(rgb.b);
      if (as565) {
        const PdfColorComp r = rgb.r, g = rgb.g, b = rgb.b;
        // Rounds to 8 bits and keeps the top 5 or 6 of them: 65536 gives 31 for red and 63 for
        // green, 32768 gives 16 and 32.
        m_lastPixel = uint32_t(((r * 255 + 32768) >> 19) << 11 | ((g * 255 + 32768) >> 18) << 5 |
                               ((b * 255 + 32768) >> 19));
      } else {
        m_lastPixel = PdfPackRGB(rgb);
      }
    }
    if (as565) {
      out16[i] = uint16_t(m_lastPixel);
    } else {
      out32[i] = m_lastPixel;
    }
    prev = in;
  }
}
