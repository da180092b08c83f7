#include "pdf/gfx/PdfSpecialColorSpace.h"

#include <cmath>
#include <cstring>

#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfObject.h"
#include "pdf/base/PdfString.h"
#include "pdf/stream/PdfStream.h"

namespace {

PdfColorSpace* DeviceSpaceFor(int32_t n) {
  if (n == 1) return PdfDeviceGrayColorSpace::create();
  if (n == 3) return PdfDeviceRGBColorSpace::create();
  if (n == 4) return PdfDeviceCMYKColorSpace::create();
  return nullptr;
}

}  // namespace

// ---- ICCBased ------------------------------------------------------------------------------

PdfColorSpace* PdfICCBasedColorSpace::parse(PdfObject* arr, int32_t recursion) {
  if (recursion >= kPdfMaxColorSpaceDepth || arr->array->getLength() < 2) return nullptr;
  PdfObject obj;
  arr->array->get(1, &obj);
  if (!obj.isStream()) {
    obj.free();
    return nullptr;
  }
  PdfDict* dict = obj.stream->getDict();
  int32_t n = 0;
  PdfColorSpace* alt = nullptr;
  float ranges[8] = {0, 1, 0, 1, 0, 1, 0, 1};
  if (dict != nullptr) {
    PdfObject v;
    dict->lookup("N", &v);
    if (v.isInt()) n = v.intg;
    v.free();
    dict->lookup("Alternate", &v);
    if (!v.isNull()) {
      alt = PdfColorSpace::parse(&v, recursion + 1);
      // An alternate of another component count is no alternate.
      if (alt != nullptr && alt->getComponentCount() != n) {
        delete alt;
        alt = nullptr;
      }
    }
    v.free();
    dict->lookup("Range", &v);
    if (v.isArray() && n >= 1 && n <= 4 && v.array->getLength() >= 2 * n) {
      for (int32_t i = 0; i < 2 * n; ++i) {
        PdfObject e;
        v.array->get(i, &e);
        if (e.isNum()) ranges[i] = float(e.getNum());
        e.free();
      }
    }
    v.free();
  }
  obj.free();
  if (n != 1 && n != 3 && n != 4) {
    delete alt;
    return nullptr;
  }
  if (alt == nullptr) alt = DeviceSpaceFor(n);
  if (alt == nullptr) return nullptr;
  PdfICCBasedColorSpace* cs = new PdfICCBasedColorSpace(n, alt);
  if (cs == nullptr) {
    delete alt;
    return nullptr;
  }
  for (int32_t i = 0; i < n; ++i) {
    cs->rangeMin[i] = ranges[2 * i];
    cs->rangeMax[i] = ranges[2 * i + 1];
  }
  return cs;
}

PdfColorSpace* PdfICCBasedColorSpace::copy() {
  PdfColorSpace* a = alt->copy();
  if (a == nullptr) return nullptr;
  PdfICCBasedColorSpace* cs = new PdfICCBasedColorSpace(nComps, a);
  if (cs == nullptr) {
    delete a;
    return nullptr;
  }
  std::memcpy(cs->rangeMin, rangeMin, sizeof rangeMin);
  std::memcpy(cs->rangeMax, rangeMax, sizeof rangeMax);
  return cs;
}

void PdfICCBasedColorSpace::getDefaultRanges(float* low, float* range, int32_t maxPixel) {
  // Lab-like profiles give their own ranges; device-like ones 0..1.
  for (int32_t i = 0; i < nComps; ++i) {
    low[i] = rangeMin[i];
    range[i] = rangeMax[i] - rangeMin[i];
  }
}

// ---- Indexed -------------------------------------------------------------------------------

PdfIndexedColorSpace::~PdfIndexedColorSpace() {
  delete base;
  PdfMem::free(lookup);
}

PdfColorSpace* PdfIndexedColorSpace::parse(PdfObject* arr, int32_t recursion) {
  if (recursion >= kPdfMaxColorSpaceDepth || arr->array->getLength() != 4) return nullptr;
  PdfObject obj;
  arr->array->get(1, &obj);
  PdfColorSpace* base = PdfColorSpace::parse(&obj, recursion + 1);
  obj.free();
  if (base == nullptr) return nullptr;
  // Neither a palette over a palette nor over patterns.
  int32_t nBase = base->getComponentCount();
  if (base->getMode() == csIndexed || base->getMode() == csPattern || nBase < 1 ||
      nBase > kPdfMaxColorComps) {
    delete base;
    return nullptr;
  }
  arr->array->get(2, &obj);
  int32_t hival = obj.isInt() ? obj.intg : obj.isReal() ? int32_t(obj.real) : -1;
  obj.free();
  if (hival < 0) {
    delete base;
    return nullptr;
  }
  if (hival > 255) hival = 255;
  int64_t size = int64_t(hival + 1) * nBase;
  uint8_t* lookup = static_cast<uint8_t*>(PdfMem::alloc(size));
  if (lookup == nullptr) {
    PdfSetError(-1);
    delete base;
    return nullptr;
  }
  std::memset(lookup, 0, size_t(size));
  arr->array->get(3, &obj);
  bool good = true;
  if (obj.isString()) {
    // A short palette keeps its entries; the rest are 0 (hival counted
    // against what the string holds, never read past it).
    int32_t have = obj.string->getLength();
    std::memcpy(lookup, obj.string->getCString(), size_t(have < size ? have : size));
  } else if (obj.isStream()) {
    obj.stream->reset();
    int n = obj.stream->getBlock(reinterpret_cast<char*>(lookup), int(size));
    (void)n;
    obj.stream->close();
  } else {
    good = false;
  }
  obj.free();
  if (!good) {
    PdfMem::free(lookup);
    delete base;
    return nullptr;
  }
  PdfIndexedColorSpace* cs = new PdfIndexedColorSpace(base, hival, lookup);
  if (cs == nullptr) {
    PdfMem::free(lookup);
    delete base;
  }
  return cs;
}

PdfColorSpace* PdfIndexedColorSpace::copy() {
  PdfColorSpace* b = base->copy();
  int32_t nBase = base->getComponentCount();
  uint8_t* l = reinterpret_cast<uint8_t*>(PdfMem::copyBytes(lookup, int64_t(hival + 1) * nBase));
  PdfIndexedColorSpace* cs = b != nullptr && l != nullptr ? new PdfIndexedColorSpace(b, hival, l)
                                                          : nullptr;
  if (cs == nullptr) {
    delete b;
    PdfMem::free(l);
  }
  return cs;
}

void PdfIndexedColorSpace::mapColorToBase(const PdfColor* color, PdfColor* baseColor) {
  int32_t nBase = base->getComponentCount();
  float low[kPdfMaxColorComps], range[kPdfMaxColorComps];
  base->getDefaultRanges(low, range, 255);
  int32_t i = int32_t(std::floor(color->c[0] / 65536.0 + 0.5));
  if (i < 0) i = 0;
  if (i > hival) i = hival;
  const uint8_t* p = lookup + int64_t(i) * nBase;
  for (int32_t k = 0; k < nBase; ++k) {
    baseColor->c[k] = PdfColorComp((low[k] + p[k] / 255.0f * range[k]) * 65536.0f);
  }
}

void PdfIndexedColorSpace::getGray(const PdfColor* c, PdfColorComp* g) {
  PdfColor b;
  mapColorToBase(c, &b);
  base->getGray(&b, g);
}

void PdfIndexedColorSpace::getRGB(const PdfColor* c, PdfRGB* rgb) {
  PdfColor b;
  mapColorToBase(c, &b);
  base->getRGB(&b, rgb);
}

void PdfIndexedColorSpace::getPackedRGB(const PdfColor* c, uint32_t* p) {
  PdfColor b;
  mapColorToBase(c, &b);
  base->getPackedRGB(&b, p);
}

void PdfIndexedColorSpace::getCMYK(const PdfColor* c, PdfCMYK* cmyk) {
  PdfColor b;
  mapColorToBase(c, &b);
  base->getCMYK(&b, cmyk);
}

void PdfIndexedColorSpace::getDefaultRanges(float* low, float* range, int32_t maxPixel) {
  low[0] = 0;
  range[0] = float(maxPixel);
}
