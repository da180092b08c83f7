// Colour values (16.16 fixed point) and the colour spaces that need no other
// object: DeviceGray, CalGray, DeviceRGB, CalRGB, DeviceCMYK and Lab.
// RGB triples are stored blue first; the input components of the RGB
// families come in the PDF order red, green, blue.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"

struct PdfObject;

using PdfColorComp = int32_t;  // 65536 is 1.0

constexpr int32_t kPdfMaxColorComps = 32;

struct PdfColor {
  PdfColorComp c[kPdfMaxColorComps];
};

struct PdfRGB {
  PdfColorComp b, g, r;
};

struct PdfCMYK {
  PdfColorComp c, m, y, k;
};

enum PdfColorSpaceMode : int32_t {
  csDeviceGray = 0,
  csCalGray = 1,
  csDeviceRGB = 2,
  csCalRGB = 3,
  csDeviceCMYK = 4,
  csLab = 5,
  csICCBased = 6,
  csIndexed = 7,
  csSeparation = 8,
  csDeviceN = 9,
  csPattern = 10,
};

// (c * 255 + 32768) >> 16 for c in 0..65536.
inline int32_t PdfColorToByte(PdfColorComp c) { return (c * 255 + 32768) >> 16; }
inline PdfColorComp PdfClampColor(PdfColorComp c) { return c < 0 ? 0 : c > 65536 ? 65536 : c; }
// (255 << 24) + (blue << 16) + (green << 8) + red, each as a byte.
uint32_t PdfPackRGB(const PdfRGB& rgb);

// White and black point of a CIE-based space and the factors that map the
// white point to full intensity.
struct PdfCieParams {
  float whiteX = 1, whiteY = 1, whiteZ = 1;
  float blackX = 0, blackY = 0, blackZ = 0;
  float kr, kg, kb;
  PdfCieParams() { computeFactors(); }
  // kr, kg, kb from the white point (1 / the rows of the XYZ-to-RGB matrix).
  void computeFactors();
};

class PdfColorSpace : public PdfHeapObject {
 public:
  PdfColorSpace();
  virtual ~PdfColorSpace();
  PdfColorSpace(const PdfColorSpace&) = delete;
  PdfColorSpace& operator=(const PdfColorSpace&) = delete;

  // A new space of the same class and parameters, or null (error word -1).
  virtual PdfColorSpace* copy() = 0;
  virtual PdfColorSpaceMode getMode() = 0;
  virtual void getGray(const PdfColor* color, PdfColorComp* gray) = 0;
  virtual void getRGB(const PdfColor* color, PdfRGB* rgb) = 0;
  virtual void getPackedRGB(const PdfColor* color, uint32_t* pixel) = 0;
  virtual void getCMYK(const PdfColor* color, PdfCMYK* cmyk) = 0;
  // n pixels of getComponentCount() bytes each to packed 32-bit (or, with
  // as565, 16-bit) pixels; a repeated pixel is not converted again.
  virtual void convertRGBLine(const uint8_t* in, void* out, int32_t n, bool as565);
  virtual void convertRGB565Line(const uint8_t* in, uint16_t* out, int32_t n);
  virtual void convertGrayLine(const uint8_t* in, uint8_t* out, int32_t n);
  virtual bool hasFastRGBLine() { return false; }
  virtual bool hasFastGrayLine() { return false; }
  virtual int32_t getComponentCount() = 0;
  virtual void getDefaultColor(PdfColor* color) = 0;
  virtual void getDefaultRanges(float* decodeLow, float* decodeRange, int32_t maxPixel);
  virtual bool isNonMarking() { return false; }

  // The family name of a mode ("DeviceGray" .. "Pattern"), or null.
  const char* getFamilyName(int32_t mode) const;

  // Builds a space from a name or an array. Only the families above are
  // known here; any other object answers null. recursion: nesting depth of
  // the caller (the special families count it).
  static PdfColorSpace* parse(PdfObject* csObj, int32_t recursion);

 protected:
  // The packed pixel and the CMYK value of getRGB's answer.
  void packedThroughRGB(const PdfColor* color, uint32_t* pixel);
  void cmykThroughRGB(const PdfColor* color, PdfCMYK* cmyk);
  template <class Out, class Pack>
  void convertLine(const uint8_t* in, Out* out, int32_t n, Pack pack);
  // 0 .. count-1 bytes of one pixel as components b << 8.
  void bytesToColor(const uint8_t* in, PdfColor* color);

  char** m_names;  // 11 heap copies of the family names, or null
  PdfColor m_cache;
  uint32_t m_lastPixel;
};

class PdfDeviceGrayColorSpace : public PdfColorSpace {
 public:
  static PdfDeviceGrayColorSpace* create();
  PdfColorSpace* copy() override { return create(); }
  PdfColorSpaceMode getMode() override { return csDeviceGray; }
  void getGray(const PdfColor* color, PdfColorComp* gray) override;
  void getRGB(const PdfColor* color, PdfRGB* rgb) override;
  void getPackedRGB(const PdfColor* color, uint32_t* pixel) override;
  void getCMYK(const PdfColor* color, PdfCMYK* cmyk) override;
  void convertGrayLine(const uint8_t* in, uint8_t* out, int32_t n) override;
  bool hasFastRGBLine() override { return true; }
  bool hasFastGrayLine() override { return true; }
  int32_t getComponentCount() override { return 1; }
  void getDefaultColor(PdfColor* color) override { color->c[0] = 0; }
  // v | v << 8 | v << 16 per pixel.
  void convertGrayToRGBXLine(const uint8_t* in, uint32_t* out, int32_t n);
};

class PdfCalGrayColorSpace : public PdfDeviceGrayColorSpace {
 public:
  static PdfCalGrayColorSpace* parse(PdfObject* arr);
  PdfColorSpace* copy() override;
  PdfColorSpaceMode getMode() override { return csCalGray; }
  bool hasFastRGBLine() override { return false; }
  bool hasFastGrayLine() override { return false; }
  void convertGrayLine(const uint8_t* in, uint8_t* out, int32_t n) override {
    PdfColorSpace::convertGrayLine(in, out, n);
  }

  PdfCieParams cie;
  float gamma = 1;
};

class PdfDeviceRGBColorSpace : public PdfColorSpace {
 public:
  static PdfDeviceRGBColorSpace* create();
  PdfColorSpace* copy() override { return create(); }
  PdfColorSpaceMode getMode() override { return csDeviceRGB; }
  void getGray(const PdfColor* color, PdfColorComp* gray) override;
  void getRGB(const PdfColor* color, PdfRGB* rgb) override;
  void getPackedRGB(const PdfColor* color, uint32_t* pixel) override;
  void getCMYK(const PdfColor* color, PdfCMYK* cmyk) override;
  void convertRGBLine(const uint8_t* in, void* out, int32_t n, bool as565) override;
  void convertGrayLine(const uint8_t* in, uint8_t* out, int32_t n) override;
  bool hasFastRGBLine() override { return true; }
  bool hasFastGrayLine() override { return true; }
  int32_t getComponentCount() override { return 3; }
  void getDefaultColor(PdfColor* color) override;
};

class PdfCalRGBColorSpace : public PdfDeviceRGBColorSpace {
 public:
  static PdfCalRGBColorSpace* parse(PdfObject* arr);
  PdfColorSpace* copy() override;
  PdfColorSpaceMode getMode() override { return csCalRGB; }
  void getGray(const PdfColor* color, PdfColorComp* gray) override;
  void getPackedRGB(const PdfColor* color, uint32_t* pixel) override;
  void getCMYK(const PdfColor* color, PdfCMYK* cmyk) override;
  void convertRGBLine(const uint8_t* in, void* out, int32_t n, bool as565) override {
    PdfColorSpace::convertRGBLine(in, out, n, as565);
  }
  void convertGrayLine(const uint8_t* in, uint8_t* out, int32_t n) override {
    PdfColorSpace::convertGrayLine(in, out, n);
  }
  bool hasFastRGBLine() override { return false; }
  bool hasFastGrayLine() override { return false; }

  PdfCieParams cie;
  float gammaR = 1, gammaG = 1, gammaB = 1;
  float mat[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

class PdfDeviceCMYKColorSpace : public PdfColorSpace {
 public:
  static PdfDeviceCMYKColorSpace* create();
  PdfColorSpace* copy() override { return create(); }
  PdfColorSpaceMode getMode() override { return csDeviceCMYK; }
  void getGray(const PdfColor* color, PdfColorComp* gray) override;
  void getRGB(const PdfColor* color, PdfRGB* rgb) override;
  void getPackedRGB(const PdfColor* color, uint32_t* pixel) override;
  void getCMYK(const PdfColor* color, PdfCMYK* cmyk) override;
  // Through the standard CMYK profile when colour management has one.
  void convertRGBLine(const uint8_t* in, void* out, int32_t n, bool as565) override;
  int32_t getComponentCount() override { return 4; }
  void getDefaultColor(PdfColor* color) override;
  // Without a profile: blends of the printed colours of the 16 corners of
  // the ink cube.
  static void getRGBByInks(const PdfColor* color, PdfRGB* rgb);
};

class PdfLabColorSpace : public PdfColorSpace {
 public:
  static PdfLabColorSpace* parse(PdfObject* arr);
  PdfColorSpace* copy() override;
  PdfColorSpaceMode getMode() override { return csLab; }
  void getGray(const PdfColor* color, PdfColorComp* gray) override;
  void getRGB(const PdfColor* color, PdfRGB* rgb) override;
  void getPackedRGB(const PdfColor* color, uint32_t* pixel) override;
  void getCMYK(const PdfColor* color, PdfCMYK* cmyk) override;
  int32_t getComponentCount() override { return 3; }
  void getDefaultColor(PdfColor* color) override;
  void getDefaultRanges(float* decodeLow, float* decodeRange, int32_t maxPixel) override;

  PdfCieParams cie;
  float aMin = -100, aMax = 100, bMin = -100, bMax = 100;
};
