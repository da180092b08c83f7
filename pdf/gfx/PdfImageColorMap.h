// Maps image samples through a decode array and a colour space to colours.
// Only the geometry of a pixel is here yet (bits and component count, what
// skipping image data needs); the decode tables and the conversions are not.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"
#include "pdf/gfx/PdfColorSpace.h"

struct PdfObject;

class PdfImageColorMap : public PdfHeapObject {
 public:
  // Takes over `colorSpace`; ok for 1 to 16 bits and a space.
  PdfImageColorMap(int32_t bits, PdfObject* decode, PdfColorSpace* colorSpace)
      : m_colorSpace(colorSpace), m_bits(bits) {
    m_ok = colorSpace != nullptr && bits >= 1 && bits <= 16 ? 1 : 0;
  }
  ~PdfImageColorMap() { delete m_colorSpace; }
  PdfImageColorMap(const PdfImageColorMap&) = delete;
  PdfImageColorMap& operator=(const PdfImageColorMap&) = delete;

  bool isOk() const { return m_ok != 0; }
  PdfColorSpace* getColorSpace() { return m_colorSpace; }
  int32_t getNumPixelComps() {
    return m_colorSpace != nullptr ? m_colorSpace->getComponentCount() : 0;
  }
  int32_t getBits() const { return m_bits; }

 private:
  PdfColorSpace* m_colorSpace;
  int32_t m_bits;
  int32_t m_ok;
};
