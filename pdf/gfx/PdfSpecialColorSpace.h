// Colour spaces built over other spaces: ICCBased (drawn through its
// alternate, or the device space of its component count: no colour
// management library is linked) and Indexed (a palette over a base space).
// Nesting is bounded by the recursion count that parse hands on.
#pragma once

#include "pdf/gfx/PdfColorSpace.h"

constexpr int32_t kPdfMaxColorSpaceDepth = 8;

class PdfICCBasedColorSpace : public PdfColorSpace {
 public:
  // Takes over `alt`.
  PdfICCBasedColorSpace(int32_t nComps, PdfColorSpace* alt) : nComps(nComps), alt(alt) {}
  ~PdfICCBasedColorSpace() override { delete alt; }
  // Kept by the document by the reference of its profile stream: a later
  // parse of the same stream is a copy of the kept space.
  static PdfColorSpace* parse(PdfObject* arr, int32_t recursion);

  PdfColorSpace* copy() override;
  PdfColorSpaceMode getMode() override { return csICCBased; }
  void getGray(const PdfColor* c, PdfColorComp* g) override { alt->getGray(c, g); }
  void getRGB(const PdfColor* c, PdfRGB* rgb) override { alt->getRGB(c, rgb); }
  void getPackedRGB(const PdfColor* c, uint32_t* p) override { alt->getPackedRGB(c, p); }
  void getCMYK(const PdfColor* c, PdfCMYK* cmyk) override { alt->getCMYK(c, cmyk); }
  void convertRGBLine(const uint8_t* in, void* out, int32_t n, bool as565) override {
    alt->convertRGBLine(in, out, n, as565);
  }
  void convertGrayLine(const uint8_t* in, uint8_t* out, int32_t n) override {
    alt->convertGrayLine(in, out, n);
  }
  bool hasFastRGBLine() override { return alt->hasFastRGBLine(); }
  bool hasFastGrayLine() override { return alt->hasFastGrayLine(); }
  int32_t getComponentCount() override { return nComps; }
  void getDefaultColor(PdfColor* color) override { alt->getDefaultColor(color); }
  void getDefaultRanges(float* low, float* range, int32_t maxPixel) override;
  PdfColorSpace* getAlt() { return alt; }

  float rangeMin[4] = {0, 0, 0, 0};
  float rangeMax[4] = {1, 1, 1, 1};

 private:
  static PdfColorSpace* parseProfile(PdfObject* arr, int32_t recursion);
  int32_t nComps;
  PdfColorSpace* alt;  // owned
};

class PdfIndexedColorSpace : public PdfColorSpace {
 public:
  // Takes over `base` and the PdfMem `lookup` of (hival + 1) × base components.
  PdfIndexedColorSpace(PdfColorSpace* base, int32_t hival, uint8_t* lookup)
      : base(base), hival(hival), lookup(lookup) {}
  ~PdfIndexedColorSpace() override;
  static PdfColorSpace* parse(PdfObject* arr, int32_t recursion);

  PdfColorSpace* copy() override;
  PdfColorSpaceMode getMode() override { return csIndexed; }
  void getGray(const PdfColor* c, PdfColorComp* g) override;
  void getRGB(const PdfColor* c, PdfRGB* rgb) override;
  void getPackedRGB(const PdfColor* c, uint32_t* p) override;
  void getCMYK(const PdfColor* c, PdfCMYK* cmyk) override;
  int32_t getComponentCount() override { return 1; }
  void getDefaultColor(PdfColor* color) override { color->c[0] = 0; }
  void getDefaultRanges(float* low, float* range, int32_t maxPixel) override;

  PdfColorSpace* getBase() { return base; }
  int32_t getHival() const { return hival; }
  const uint8_t* getLookup() const { return lookup; }
  // The base colour of palette entry trunc(c[0] / 65536 + 0.5), clamped.
  void mapColorToBase(const PdfColor* color, PdfColor* baseColor);

 private:
  PdfColorSpace* base;  // owned
  int32_t hival;
  uint8_t* lookup;  // owned (PdfMem)
};

class PdfFunction;

// Separation (one tint) and DeviceN (n tints): the tint transform maps the
// tints to the alternate space. Non-marking when every colourant is None.
class PdfDeviceNColorSpace : public PdfColorSpace {
 public:
  // Takes over `alt` and `func`.
  PdfDeviceNColorSpace(PdfColorSpaceMode mode, int32_t nComps, PdfColorSpace* alt,
                       PdfFunction* func, bool nonMarking);
  ~PdfDeviceNColorSpace() override;
  // [/Separation name alt func] or [/DeviceN [names] alt func attrs?].
  static PdfColorSpace* parse(PdfObject* arr, int32_t recursion, bool separation);

  PdfColorSpace* copy() override;
  PdfColorSpaceMode getMode() override { return mode; }
  void getGray(const PdfColor* c, PdfColorComp* g) override;
  void getRGB(const PdfColor* c, PdfRGB* rgb) override;
  void getPackedRGB(const PdfColor* c, uint32_t* p) override;
  void getCMYK(const PdfColor* c, PdfCMYK* cmyk) override;
  int32_t getComponentCount() override { return nComps; }
  void getDefaultColor(PdfColor* color) override;
  bool isNonMarking() override { return nonMarking; }
  PdfColorSpace* getAlt() { return alt; }
  // The alternate-space colour of the tints.
  void toAlt(const PdfColor* color, PdfColor* altColor);

 private:
  PdfColorSpaceMode mode;
  int32_t nComps;
  PdfColorSpace* alt;  // owned
  PdfFunction* func;   // owned
  bool nonMarking;
};
