// Colour spaces built over other spaces: ICCBased (converted through its
// profile with colour management, else drawn through its alternate or the
// device space of its component count) and Indexed (a palette over a base
// space). Nesting is bounded by the recursion count that parse hands on.
#pragma once

#include "pdf/gfx/PdfColorSpace.h"

class PdfColorTransform;

constexpr int32_t kPdfMaxColorSpaceDepth = 8;

class PdfICCBasedColorSpace : public PdfColorSpace {
 public:
  // Takes over `alt` and a reference of `xform` (may be null).
  PdfICCBasedColorSpace(int32_t nComps, PdfColorSpace* alt, PdfColorTransform* xform = nullptr)
      : nComps(nComps), alt(alt), xform(xform) {}
  ~PdfICCBasedColorSpace() override;
  // Kept by the document by the reference of its profile stream: a later
  // parse of the same stream is a copy of the kept space.
  static PdfColorSpace* parse(PdfObject* arr, int32_t recursion);

  PdfColorSpace* copy() override;
  PdfColorSpaceMode getMode() override { return csICCBased; }
  void getGray(const PdfColor* c, PdfColorComp* g) override;
  void getRGB(const PdfColor* c, PdfRGB* rgb) override;
  void getPackedRGB(const PdfColor* c, uint32_t* p) override;
  void getCMYK(const PdfColor* c, PdfCMYK* cmyk) override { alt->getCMYK(c, cmyk); }
  void convertRGBLine(const uint8_t* in, void* out, int32_t n, bool as565) override;
  void convertGrayLine(const uint8_t* in, uint8_t* out, int32_t n) override;
  bool hasFastRGBLine() override { return xform == nullptr && alt->hasFastRGBLine(); }
  bool hasFastGrayLine() override { return xform == nullptr && alt->hasFastGrayLine(); }
  int32_t getComponentCount() override { return nComps; }
  void getDefaultColor(PdfColor* color) override { alt->getDefaultColor(color); }
  void getDefaultRanges(float* low, float* range, int32_t maxPixel) override;
  PdfColorSpace* getAlt() { return alt; }
  // The profile's conversion (lent), or null when the alternate draws.
  PdfColorTransform* getTransform() const { return xform; }

  float rangeMin[4] = {0, 0, 0, 0};
  float rangeMax[4] = {1, 1, 1, 1};

 private:
  static PdfColorSpace* parseProfile(PdfObject* arr, int32_t recursion);
  int32_t nComps;
  PdfColorSpace* alt;  // owned
  PdfColorTransform* xform;  // one reference held, or null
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
