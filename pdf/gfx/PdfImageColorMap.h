// Maps image samples (one byte each, as the image row reader delivers them)
// through the Decode array and the image's colour space to colours. Every
// per-sample computation is done once per possible sample value at
// construction; converting a row is table lookups plus the colour space's
// conversion, each run of equal pixels converted once.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"
#include "pdf/gfx/PdfColorSpace.h"

struct PdfObject;
class PdfColorTransform;

class PdfImageColorMap : public PdfHeapObject {
 public:
  // Takes over `colorSpace`. Not ok when the bits are outside 1..16, the
  // Decode array does not fit the space, or a table cannot be had.
  PdfImageColorMap(int32_t bits, PdfObject* decode, PdfColorSpace* colorSpace);
  ~PdfImageColorMap();
  PdfImageColorMap(const PdfImageColorMap&) = delete;
  PdfImageColorMap& operator=(const PdfImageColorMap&) = delete;

  bool isOk() const { return m_ok != 0; }
  PdfColorSpace* getColorSpace() { return m_colorSpace; }
  // Samples per pixel of the image.
  int32_t getNumPixelComps() const { return m_nComps; }
  int32_t getBits() const { return m_bits; }
  float getDecodeLow(int32_t i) const { return m_decodeLow[i]; }
  float getDecodeHigh(int32_t i) const { return m_decodeLow[i] + m_decodeRange[i]; }

  void getColor(const uint8_t* x, PdfColor* color) const;
  void getGray(const uint8_t* x, PdfColorComp* gray);
  void getRGB(const uint8_t* x, PdfRGB* rgb);
  // n pixels to 0xFFRRGGBB (the canvas's form, alpha opaque).
  void convertARGBLine(const uint8_t* in, uint32_t* out, int32_t n);
  void convertGrayLine(const uint8_t* in, uint8_t* out, int32_t n);
  // n pixels packed as the colour spaces pack them: 255 << 24 | B << 16 |
  // G << 8 | R, or 16-bit 5-6-5 with as565. A row buffer that cannot be had
  // sets the error word to 16 and leaves the row unconverted.
  void convertRGBLine(const uint8_t* in, void* out, int32_t n, bool as565);

 private:
  PdfColorSpace* m_colorSpace;  // owned
  PdfColorSpace* m_colorSpace2;  // borrowed: an Indexed space's base, or null
  int32_t m_bits;
  int32_t m_nComps;   // samples per pixel
  int32_t m_nComps2;  // components of the base
  int32_t m_maxPixel;
  PdfColorComp* m_tables;  // owned: (nComps2 or nComps) × (maxPixel + 1)
  // The profile conversion of a colour-managed space (borrowed from it), or
  // null; m_direct: the samples are the profile's bytes as they come.
  PdfColorTransform* m_xform;
  bool m_direct;
  uint32_t* m_palette;  // owned: an Indexed space's entries as 0xFFRRGGBB, or null
  // owned: each sample value's byte per component (nComps2 of them for an
  // Indexed space), kept when the space converts whole rows of bytes; null
  // for 8-bit samples taken as they are.
  uint8_t* m_byteTable;
  uint8_t* m_rowBuf;  // owned: rows expanded through m_byteTable
  int32_t m_rowCap;
  uint32_t m_lastPixel;  // the packed form of the last pixel converted
  float m_decodeLow[kPdfMaxColorComps];
  float m_decodeRange[kPdfMaxColorComps];
  int32_t m_ok;
};
