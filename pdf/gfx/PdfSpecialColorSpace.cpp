/*
 * Converts colours of profile-based, palette and tint spaces by mapping them to another space and
 * letting that one finish the work, or by running them through a profile conversion. Components
 * are fixed-point numbers in which 65536 stands for 1.0. The parse functions build the underlying
 * parts first and hand them to the new object at the end, so an exit before that must release what
 * exists so far. Copies duplicate the owned spaces, functions and palettes, while a profile
 * conversion is shared through its reference count.
 */
#include "pdf/gfx/PdfSpecialColorSpace.h"

#include <cmath>
#include <cstring>

#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfObject.h"
#include "pdf/base/PdfString.h"
#include "pdf/font/PdfFontDict.h"
#include "pdf/gfx/PdfFunction.h"
#include "pdf/gfx/PdfColorTransform.h"
#include "pdf/gfx/PdfICCCache.h"
#include "pdf/stream/PdfStream.h"

namespace {

// Other counts have no device space, so a profile with two components is usable only with a
// matching Alternate.
PdfColorSpace* DeviceSpaceFor(int32_t n) {
  if (n == 1) return PdfDeviceGrayColorSpace::create();
  if (n == 3) return PdfDeviceRGBColorSpace::create();
  if (n == 4) return PdfDeviceCMYKColorSpace::create();
  return nullptr;
}

// The conversion of the profile stream's bytes, or null (no colour
// management, an unreadable or mismatched profile).
PdfColorTransform* ReadProfile(PdfStream* str, int32_t n) {
  if (!PdfColorTransform::isEnabled()) return nullptr;
  constexpr int32_t kMaxProfile = 16 << 20;
  int32_t cap = 1 << 16, size = 0;
  uint8_t* buf = static_cast<uint8_t*>(PdfMem::alloc(cap));
  if (buf == nullptr) return nullptr;
  str->reset();
  for (;;) {
    // The buffer doubles from 65536 bytes up to 16777216. One that is full at the limit ends the
    // loop with size equal to kMaxProfile, which the test after the loop refuses, so a profile
    // must be smaller than the limit.
    if (size == cap) {
      if (cap >= kMaxProfile) break;
      // Held in its own variable because buf must still be freed below if growing fails.
      uint8_t* grown = static_cast<uint8_t*>(PdfMem::realloc(buf, int64_t(cap) * 2));
      if (grown == nullptr) break;
      buf = grown, cap *= 2;
    }
    int got = str->getBlock(reinterpret_cast<char*>(buf) + size, cap - size);
    if (got <= 0) break;
    size += got;
  }
  str->close();
  PdfColorTransform* t =
      size < kMaxProfile ? PdfColorTransform::fromProfile(buf, size_t(size), n) : nullptr;
  PdfMem::free(buf);
  return t;
}

}  // namespace

// ---- ICCBased ------------------------------------------------------------------------------

PdfColorSpace* PdfICCBasedColorSpace::parse(PdfObject* arr, int32_t recursion) {
  if (recursion >= kPdfMaxColorSpaceDepth || arr->array->getLength() < 2) return nullptr;
  // A profile stream of the file is parsed once per document.
  PdfCache* cache = nullptr;
  int32_t num = 0, gen = 0;
  {
    PdfObject ref;
    // getNF leaves the entry unresolved, which is what makes the object number available as a key.
    // A profile stream that is not given by reference leaves cache null and is parsed each time.
    arr->array->getNF(1, &ref);
    if (ref.isRef() && ref.ref.num > 0) {
      PdfFontCache* fc = PdfFontCache::of(arr->array->xref);
      if (fc != nullptr) cache = &fc->iccCache();
      num = ref.ref.num, gen = ref.ref.gen;
    }
    ref.free();
  }
  if (cache != nullptr) {
    const PdfICCCacheKey key(num, gen);
    // The kept space stays with the cache; the caller gets a copy that it may delete.
    if (auto* hit = static_cast<PdfICCCacheItem*>(cache->lookup(&key))) return hit->space()->copy();
  }
  PdfColorSpace* cs = parseProfile(arr, recursion);
  if (cs != nullptr && cache != nullptr) {
    // The cache needs its own copy, since cs goes to the caller. If the copy, the key or the item
    // cannot be made, the space is still returned, only not kept.
    PdfColorSpace* kept = cs->copy();
    auto* key = kept != nullptr ? new PdfICCCacheKey(num, gen) : nullptr;
    auto* item = key != nullptr ? new PdfICCCacheItem(kept) : nullptr;
    if (item != nullptr) {
      cache->add(key, item);
    } else {
      delete key;
      delete kept;
    }
  }
  return cs;
}

// Does the uncached work: reads the component count, the alternate and the ranges from the stream
// dictionary, then the profile itself. A profile that gives no conversion is no failure, because
// the alternate then does the drawing.
PdfColorSpace* PdfICCBasedColorSpace::parseProfile(PdfObject* arr, int32_t recursion) {
  PdfObject obj;
  arr->array->get(1, &obj);
  if (!obj.isStream()) {
    obj.free();
    return nullptr;
  }
  PdfDict* dict = obj.stream->getDict();
  int32_t n = 0;
  PdfColorTransform* xform = nullptr;
  PdfColorSpace* alt = nullptr;
  // Pairs of minimum and maximum, one for each of up to four components.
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
    // Three components need at least six entries. A shorter array is ignored as a whole, while an
    // entry that is not a number only keeps its default.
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
  // The profile has to be read before obj is freed, since the stream is reached through it.
  if (n == 1 || n == 3 || n == 4) xform = ReadProfile(obj.stream, n);
  obj.free();
  // A missing or non-integer N leaves n at 0 and is refused here.
  if (n < 1 || n > kPdfMaxColorComps) {
    delete alt;
    return nullptr;
  }
  // Even with a working conversion an alternate is required, as CMYK output and the default colour
  // come from it.
  if (alt == nullptr) alt = DeviceSpaceFor(n);
  if (alt == nullptr) {
    if (xform != nullptr) xform->unref();
    return nullptr;
  }
  PdfICCBasedColorSpace* cs = new PdfICCBasedColorSpace(n, alt, xform);
  if (cs == nullptr) {
    delete alt;
    if (xform != nullptr) xform->unref();
    return nullptr;
  }
  for (int32_t i = 0; i < n && i < 4; ++i) {
    cs->rangeMin[i] = ranges[2 * i];
    cs->rangeMax[i] = ranges[2 * i + 1];
  }
  return cs;
}

PdfICCBasedColorSpace::~PdfICCBasedColorSpace() {
  delete alt;
  if (xform != nullptr) xform->unref();
}

PdfColorSpace* PdfICCBasedColorSpace::copy() {
  PdfColorSpace* a = alt->copy();
  if (a == nullptr) return nullptr;
  // The constructor takes over one reference without adding it, so the copy's reference is added
  // first and given back if construction fails.
  if (xform != nullptr) xform->ref();
  PdfICCBasedColorSpace* cs = new PdfICCBasedColorSpace(nComps, a, xform);
  if (cs == nullptr) {
    delete a;
    if (xform != nullptr) xform->unref();
    return nullptr;
  }
  std::memcpy(cs->rangeMin, rangeMin, sizeof rangeMin);
  std::memcpy(cs->rangeMax, rangeMax, sizeof rangeMax);
  return cs;
}

void PdfICCBasedColorSpace::getRGB(const PdfColor* c, PdfRGB* rgb) {
  if (xform == nullptr) {
    alt->getRGB(c, rgb);
    return;
  }
  float in[4], out[3];
  for (int32_t i = 0; i < nComps && i < 4; ++i) {
    const float span = rangeMax[i] - rangeMin[i];
    // The transform gets each component as a fraction of its range: with a range of -128 to 127,
    // the value 0 becomes 128 / 255, about 0.502. An empty or reversed range gives 0 and avoids a
    // division by zero.
    in[i] = span > 0 ? (c->c[i] / 65536.0f - rangeMin[i]) / span : 0;
  }
  xform->toRGB(in, out);
  // Back to fixed point, with 0.5 added to round to nearest: 0.5 becomes 32768.
  rgb->r = PdfColorComp(out[0] * 65536.0f + 0.5f);
  rgb->g = PdfColorComp(out[1] * 65536.0f + 0.5f);
  rgb->b = PdfColorComp(out[2] * 65536.0f + 0.5f);
}

void PdfICCBasedColorSpace::getGray(const PdfColor* c, PdfColorComp* g) {
  if (xform == nullptr) {
    alt->getGray(c, g);
    return;
  }
  // The conversion yields RGB only, so gray is its weighted sum. The weights add up to 1, which
  // keeps white at full value.
  PdfRGB rgb;
  getRGB(c, &rgb);
  *g = PdfClampColor(PdfColorComp(0.299 * rgb.r + 0.587 * rgb.g + 0.114 * rgb.b + 0.5));
}

void PdfICCBasedColorSpace::getPackedRGB(const PdfColor* c, uint32_t* p) {
  if (xform == nullptr) {
    alt->getPackedRGB(c, p);
    return;
  }
  packedThroughRGB(c, p);
}

void PdfICCBasedColorSpace::convertRGBLine(const uint8_t* in, void* out, int32_t n, bool as565) {
  if (xform == nullptr) {
    alt->convertRGBLine(in, out, n, as565);
  } else if (as565) {
    // The transform writes 32-bit pixels, so 16-bit output takes the base class's line conversion.
    // The qualified name prevents a call back into this override.
    PdfColorSpace::convertRGBLine(in, out, n, true);
  } else {
    // 0xFFRRGGBB from the transform, stored as the packed form (blue low).
    uint32_t* dst = static_cast<uint32_t*>(out);
    xform->toARGB(in, dst, n);
    for (int32_t i = 0; i < n; ++i) {
      const uint32_t v = dst[i];
      // Alpha and green stay while red and blue change places: 0xFF112233 becomes 0xFF332211. The
      // line is rewritten in place, so no second buffer is needed.
      dst[i] = (v & 0xFF00FF00u) | (v >> 16 & 0xFFu) | (v & 0xFFu) << 16;
    }
  }
}

void PdfICCBasedColorSpace::convertGrayLine(const uint8_t* in, uint8_t* out, int32_t n) {
  if (xform == nullptr) {
    alt->convertGrayLine(in, out, n);
  } else {
    PdfColorSpace::convertGrayLine(in, out, n);
  }
}

void PdfICCBasedColorSpace::getDefaultRanges(float* low, float* range, int32_t maxPixel) {
  // Lab-like profiles give their own ranges; device-like ones 0..1.
  for (int32_t i = 0; i < nComps; ++i) {
    // The range arrays hold four entries; further components get 0 to 1. A palette over this space
    // uses these values to spread its bytes over the component ranges.
    low[i] = i < 4 ? rangeMin[i] : 0;
    range[i] = i < 4 ? rangeMax[i] - rangeMin[i] : 1;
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
  // The count is checked here because mapColorToBase fills arrays of kPdfMaxColorComps entries.
  if (base->getMode() == csIndexed || base->getMode() == csPattern || nBase < 1 ||
      nBase > kPdfMaxColorComps) {
    delete base;
    return nullptr;
  }
  arr->array->get(2, &obj);
  bool isInt = obj.isInt();
  int32_t hival = isInt ? obj.intg : 0;
  obj.free();
  if (!isInt) {
    delete base;
    return nullptr;
  }
  // A value outside 0 to 255 is clamped, not refused, so the palette has between 1 and 256
  // entries.
  hival = hival < 0 ? 0 : hival > 255 ? 255 : hival;
  // One byte per base component and entry: a hival of 15 over RGB takes 16 * 3 = 48 bytes.
  int64_t size = int64_t(hival + 1) * nBase;
  uint8_t* lookup = static_cast<uint8_t*>(PdfMem::alloc(size));
  if (lookup == nullptr) {
    PdfSetError(-1);
    delete base;
    return nullptr;
  }
  // A palette stream may deliver fewer bytes than asked for and is still accepted; its missing
  // entries then stay 0.
  std::memset(lookup, 0, size_t(size));
  arr->array->get(3, &obj);
  bool good = true;
  if (obj.isString()) {
    // hival and the palette's length must agree: a short palette is refused.
    if (obj.string->getLength() < size) {
      good = false;
    } else {
      // Bytes beyond the needed size are ignored.
      std::memcpy(lookup, obj.string->getCString(), size_t(size));
    }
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
  // The length is worked out again from hival and the base, as it is not stored. It must agree
  // with the size that parse allocated.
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
  // Palette bytes are relative to the base space's own ranges, so these are asked for with 255 as
  // the largest sample.
  base->getDefaultRanges(low, range, 255);
  // The index arrives in fixed point too: entry 3 is 3 * 65536 = 196608. It is clamped below so
  // that the lookup stays inside the palette.
  int32_t i = int32_t(std::floor(color->c[0] / 65536.0 + 0.5));
  if (i < 0) i = 0;
  if (i > hival) i = hival;
  const uint8_t* p = lookup + int64_t(i) * nBase;
  for (int32_t k = 0; k < nBase; ++k) {
    // A byte of 0 gives the low end of the range and 255 the high end. With a range of 0 to 1,
    // byte 51 gives 0.2, or about 13107 in fixed point.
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
  // Scaling a sample by this range gives the sample back, so image samples act as palette indexes,
  // not as fractions.
  range[0] = float(maxPixel);
}

// ---- Separation and DeviceN ----------------------------------------------------------------

PdfDeviceNColorSpace::PdfDeviceNColorSpace(PdfColorSpaceMode modeA, int32_t nCompsA,
                                           PdfColorSpace* altA, PdfFunction* funcA,
                                           bool nonMarkingA)
    : mode(modeA), nComps(nCompsA), alt(altA), func(funcA), nonMarking(nonMarkingA) {}

PdfDeviceNColorSpace::~PdfDeviceNColorSpace() {
  delete alt;
  delete func;
}

PdfColorSpace* PdfDeviceNColorSpace::parse(PdfObject* arr, int32_t recursion, bool separation) {
  if (recursion >= kPdfMaxColorSpaceDepth) return nullptr;
  int32_t len = arr->array->getLength();
  // The optional fifth entry of a DeviceN array is accepted but not read.
  if (separation ? len != 4 : (len != 4 && len != 5)) return nullptr;
  PdfObject obj;
  int32_t n = 0;
  bool allNone = true;
  arr->array->get(1, &obj);
  if (separation) {
    if (!obj.isName()) {
      obj.free();
      return nullptr;
    }
    n = 1;
    allNone = obj.isName("None");
  } else {
    if (!obj.isArray() || obj.array->getLength() < 1) {
      obj.free();
      return nullptr;
    }
    n = obj.array->getLength();
    // Names beyond the limit are dropped without being looked at. The reduced count is also the
    // one that the function's inputs must match.
    if (n > kPdfMaxColorComps) n = kPdfMaxColorComps;
    for (int32_t i = 0; i < n; ++i) {
      PdfObject e;
      obj.array->get(i, &e);
      bool name = e.isName();
      // A single name other than None is enough to make the space marking.
      if (name && !e.isName("None")) allNone = false;
      e.free();
      if (!name) {
        obj.free();
        return nullptr;
      }
    }
  }
  obj.free();
  arr->array->get(2, &obj);
  PdfColorSpace* alt = PdfColorSpace::parse(&obj, recursion + 1);
  obj.free();
  if (alt == nullptr) return nullptr;
  int32_t nAlt = alt->getComponentCount();
  // The alternate must take the function's results as component values, which a pattern or a
  // palette index is not.
  if (alt->getMode() == csPattern || alt->getMode() == csIndexed || nAlt < 1) {
    delete alt;
    return nullptr;
  }
  arr->array->get(3, &obj);
  // The size test that follows is skipped for type -1. For other types the inputs must match n
  // exactly, while surplus outputs are allowed because toAlt reads only the first nAlt.
  PdfFunction* func = PdfFunction::parse(&obj, 0);
  obj.free();
  // The transform must take the tints and give the alternate's components.
  if (func == nullptr ||
      (func->getType() != -1 && (func->getInputSize() != n || func->getOutputSize() < nAlt))) {
    delete func;
    delete alt;
    return nullptr;
  }
  PdfDeviceNColorSpace* cs =
      new PdfDeviceNColorSpace(separation ? csSeparation : csDeviceN, n, alt, func, allNone);
  if (cs == nullptr) {
    delete func;
    delete alt;
  }
  return cs;
}

PdfColorSpace* PdfDeviceNColorSpace::copy() {
  PdfColorSpace* a = alt->copy();
  PdfFunction* f = func->copy();
  // Built only when both parts were copied; otherwise whichever one exists is deleted below.
  PdfDeviceNColorSpace* cs =
      a != nullptr && f != nullptr ? new PdfDeviceNColorSpace(mode, nComps, a, f, nonMarking)
                                   : nullptr;
  if (cs == nullptr) {
    delete a;
    delete f;
  }
  return cs;
}

// Runs the tint transform for the getters below, which pass the result on to the alternate space.
void PdfDeviceNColorSpace::toAlt(const PdfColor* color, PdfColor* altColor) {
  float in[kPdfMaxFuncArgs], out[kPdfMaxFuncArgs];
  // Inputs past nComps and all outputs start at 0, so a function that reads more values or writes
  // fewer finds zeros there and no stray data.
  for (int32_t i = 0; i < kPdfMaxFuncArgs; ++i) in[i] = i < nComps ? color->c[i] / 65536.0f : 0;
  for (float& o : out) o = 0;
  func->transform(in, out);
  int32_t nAlt = alt->getComponentCount();
  for (int32_t i = 0; i < nAlt && i < kPdfMaxColorComps; ++i) {
    // The fraction is cut off without rounding or clamping, so limits on the outputs are up to the
    // function and the alternate space.
    altColor->c[i] = PdfColorComp(out[i] * 65536.0f);
  }
}

void PdfDeviceNColorSpace::getGray(const PdfColor* c, PdfColorComp* g) {
  PdfColor a;
  toAlt(c, &a);
  alt->getGray(&a, g);
}

void PdfDeviceNColorSpace::getRGB(const PdfColor* c, PdfRGB* rgb) {
  PdfColor a;
  toAlt(c, &a);
  alt->getRGB(&a, rgb);
}

void PdfDeviceNColorSpace::getPackedRGB(const PdfColor* c, uint32_t* p) {
  // Packs the result of this class's own getRGB instead of asking the alternate for a packed
  // value, so both calls agree.
  PdfRGB rgb;
  getRGB(c, &rgb);
  *p = PdfPackRGB(rgb);
}

void PdfDeviceNColorSpace::getCMYK(const PdfColor* c, PdfCMYK* cmyk) {
  PdfColor a;
  toAlt(c, &a);
  alt->getCMYK(&a, cmyk);
}

void PdfDeviceNColorSpace::getDefaultColor(PdfColor* color) {
  // Every tint starts at 1.0, full colourant, not at 0.
  for (int32_t i = 0; i < nComps; ++i) color->c[i] = 65536;
}
