/*
 * Turns colour values in 16.16 fixed point into gray, RGB, CMYK and packed pixels, and builds
 * colour spaces from PDF names and arrays. PdfColorSpace::parse picks the family; the CIE-based
 * ones (CalGray, CalRGB, Lab) share ParseCie, which reads the white and black points, lets the
 * family add its own entries and then derives the scaling factors. Row conversion in the base
 * class widens bytes to components, asks the virtual getRGB or getGray for each colour and packs
 * the answer, while DeviceGray, DeviceRGB and DeviceCMYK replace parts of it with direct routes.
 * The RGB row loop keeps its latest result in the member m_lastPixel, so one space object must not
 * convert rows on two threads at once.
 */
#include "pdf/gfx/PdfColorSpace.h"

#include <cmath>
#include <cstring>
#include <new>

#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfObject.h"
#include "pdf/gfx/PdfColorTransform.h"
#include "pdf/gfx/PdfPattern.h"
#include "pdf/gfx/PdfSpecialColorSpace.h"

namespace {

// The order must match PdfColorSpaceMode, because getFamilyName uses the mode value as the index.
const char* const kFamilyNames[11] = {"DeviceGray", "CalGray", "DeviceRGB", "CalRGB",
                                      "DeviceCMYK", "Lab",     "ICCBased",  "Indexed",
                                      "Separation", "DeviceN", "Pattern"};

// The cast cuts towards zero, so callers add 0.5 first to round positive values to the nearest
// unit.
PdfColorComp Trunc(double v) { return static_cast<PdfColorComp>(v); }

template <class T>
T* Made(T* cs) {
  // Records the error and still passes the null on, so callers can return the result directly or
  // test it once.
  if (cs == nullptr) PdfSetError(-1);
  return cs;
}

// An array of exactly n numbers into out; false (out untouched) otherwise.
bool ReadNumbers(PdfDict* dict, const char* key, float* out, int32_t n) {
  PdfObject arr;
  dict->lookup(key, &arr);
  // The type is tested before the length, so arr.array is touched only when the object really is
  // an array.
  bool ok = arr.isArray() && arr.array->getLength() == n;
  // Room for the longest request, the nine numbers of Matrix; n must not exceed this.
  float v[9];
  for (int32_t i = 0; ok && i < n; ++i) {
    PdfObject e;
    arr.array->get(i, &e);
    if (e.isNum()) {
      v[i] = static_cast<float>(e.getNum());
    } else {
      ok = false;
    }
    // Each element fetched is released within its own turn, also when it was not a number and ends
    // the loop.
    e.free();
  }
  arr.free();
  // Copying only after the last element has passed keeps the caller's defaults whole: a Matrix
  // with eight numbers, or with a name among its nine, changes nothing.
  if (ok) std::memcpy(out, v, sizeof(float) * n);
  return ok;
}

// Element 1 of a colour-space array when it is a dictionary (lent), else null.
PdfDict* ParamDict(PdfObject* arr, PdfObject* holder) {
  // The dictionary returned belongs to holder, so the caller must keep holder until it has
  // finished reading and free it afterwards, also when the answer is null.
  if (arr == nullptr || !arr->isArray() || arr->array->getLength() < 2) return nullptr;
  arr->array->get(1, holder);
  return holder->isDict() ? holder->dict : nullptr;
}

}  // namespace

namespace {

// c, m, y from 1 - red, green, blue, with the common part moved to black.
void RGBToCMYK(PdfColorComp r, PdfColorComp g, PdfColorComp b, PdfCMYK* cmyk) {
  // Clamping first keeps the later differences within 0..65536. For r, g, b of 49152, 32768, 16384
  // the inks are 16384, 32768, 49152; the smallest, 16384, becomes k, leaving c = 0, m = 16384, y
  // = 32768.
  PdfColorComp c = PdfClampColor(65536 - r);
  PdfColorComp m = PdfClampColor(65536 - g);
  PdfColorComp y = PdfClampColor(65536 - b);
  PdfColorComp k = c < m ? c : m;
  if (y < k) k = y;
  cmyk->c = c - k;
  cmyk->m = m - k;
  cmyk->y = y - k;
  cmyk->k = k;
}
}  // namespace

// Components must already lie in 0..65536, since PdfColorToByte does not clamp and a larger value
// would spill into the neighbouring byte. Full red (65536, 0, 0) gives 0xFF0000FF.
uint32_t PdfPackRGB(const PdfRGB& rgb) {
  return (255u << 24) + (static_cast<uint32_t>(PdfColorToByte(rgb.b)) << 16) +
         (static_cast<uint32_t>(PdfColorToByte(rgb.g)) << 8) +
         static_cast<uint32_t>(PdfColorToByte(rgb.r));
}

void PdfCieParams::computeFactors() {
  // Each denominator is the channel value that the white point itself produces, so channel times
  // factor is 1 at white. With the default white 1, 1, 1 the red row sums to 1.204823 and kr is
  // about 0.83. The coefficients must stay equal to those in PdfLabColorSpace::getRGB, or white
  // would no longer reach full intensity.
  kr = 1.0f / (3.24049f * whiteX - 1.537136f * whiteY - 0.498531f * whiteZ);
  kg = 1.0f / (-0.969265f * whiteX + 1.876011f * whiteY + 0.041556f * whiteZ);
  kb = 1.0f / (0.055643f * whiteX - 0.204026f * whiteY + 1.057229f * whiteZ);
}

namespace {

// A CIE-based space from the parameter dictionary in element 1 of arr:
// the white and black points, then what readExtra takes of its own.
template <class T, class Extra>
T* ParseCie(PdfObject* arr, Extra readExtra) {
  PdfObject holder;
  PdfDict* dict = ParamDict(arr, &holder);
  // Without a parameter dictionary no space is made and the answer is null; the holder is still
  // freed below.
  T* cs = dict != nullptr ? Made(new T()) : nullptr;
  if (cs != nullptr) {
    // Dictionary reads may unwind through here, so the half-built space and the holder are
    // released before the exception travels on.
    try {
      float v[3];
      PdfCieParams& c = cs->cie;
      // A missing or malformed entry leaves the point at its default, 1, 1, 1 for white and 0, 0,
      // 0 for black.
      if (ReadNumbers(dict, "WhitePoint", v, 3)) c.whiteX = v[0], c.whiteY = v[1], c.whiteZ = v[2];
      if (ReadNumbers(dict, "BlackPoint", v, 3)) c.blackX = v[0], c.blackY = v[1], c.blackZ = v[2];
      readExtra(dict, cs);
    } catch (...) {
      delete cs;
      holder.free();
      throw;
    }
    // The constructor derived the factors from the default white, so they must be derived again
    // once the dictionary's white point is in place.
    cs->cie.computeFactors();
  }
  holder.free();
  return cs;
}

}  // namespace

// ---- base ----------------------------------------------------------------

PdfColorSpace::PdfColorSpace() : m_lastPixel(0xFFFFFF) {
  std::memset(&m_cache, 0, sizeof(m_cache));
  m_names = static_cast<char**>(PdfMem::allocArray(11, sizeof(char*)));
  // A space without the name table remains usable: getFamilyName falls back to the static names
  // and the destructor skips the table.
  if (m_names == nullptr) return;
  // Clearing the slots before the first copy means that the cleanup below finds either a copy or
  // null in each, however far the copying got.
  for (int i = 0; i < 11; ++i) m_names[i] = nullptr;
  try {
    for (int i = 0; i < 11; ++i) m_names[i] = PdfMem::copyString(kFamilyNames[i]);
  } catch (...) {
    // The engine's fatal stop unwinds from an exhausted heap: give back
    // what the constructor took, the destructor will not run.
    for (int i = 0; i < 11; ++i) PdfMem::free(m_names[i]);
    PdfMem::free(m_names);
    throw;
  }
}

PdfColorSpace::~PdfColorSpace() {
  if (m_names != nullptr) {
    for (int i = 0; i < 11; ++i) PdfMem::free(m_names[i]);
    PdfMem::free(m_names);
  }
}

void PdfColorSpace::packedThroughRGB(const PdfColor* color, uint32_t* pixel) {
  PdfRGB rgb;
  // getRGB is virtual, so the derived class's own conversion supplies the triple. This is how
  // CalRGB, DeviceCMYK and Lab share one packing routine.
  getRGB(color, &rgb);
  *pixel = PdfPackRGB(rgb);
}

void PdfColorSpace::cmykThroughRGB(const PdfColor* color, PdfCMYK* cmyk) {
  PdfRGB rgb;
  getRGB(color, &rgb);
  RGBToCMYK(rgb.r, rgb.g, rgb.b, cmyk);
}

const char* PdfColorSpace::getFamilyName(int32_t mode) const {
  // Modes run from 0 to 10. The name returned normally lives in this object's table, so it must
  // not be freed by the caller or kept beyond the life of the space.
  if (mode < 0 || mode > 10) return nullptr;
  return m_names != nullptr && m_names[mode] != nullptr ? m_names[mode] : kFamilyNames[mode];
}

// The shift makes 128 into 32768, exactly one half, and 255 into 65280, a little below the 65536
// of 1.0. Components beyond the count keep whatever they held, so converters must read only their
// own.
void PdfColorSpace::bytesToColor(const uint8_t* in, PdfColor* color) {
  int32_t n = getComponentCount();
  if (n > kPdfMaxColorComps) n = kPdfMaxColorComps;
  for (int32_t i = 0; i < n; ++i) color->c[i] = in[i] << 8;
}

// Converts a row pixel by pixel, only when a pixel differs from the one
// before it (the first always converts); pack turns an RGB triple into the
// output form, which is kept in m_lastPixel.
template <class Out, class Pack>
void PdfColorSpace::convertLine(const uint8_t* in, Out* out, int32_t n, Pack pack) {
  int32_t comps = getComponentCount();
  // Points at the previous pixel inside the input row, so out must not overlap in. Null forces the
  // first pixel to be converted, which also means that m_lastPixel from an earlier row is never
  // reused.
  const uint8_t* prev = nullptr;
  PdfColor color;
  for (int32_t i = 0; i < n; ++i, in += comps) {
    // For pixels A A B B A the conversion runs three times: only neighbours are compared, and an
    // earlier colour that returns is worked out again.
    if (prev == nullptr || std::memcmp(prev, in, comps) != 0) {
      bytesToColor(in, &color);
      PdfRGB rgb;
      getRGB(&color, &rgb);
      m_lastPixel = pack(rgb);
    }
    out[i] = static_cast<Out>(m_lastPixel);
    prev = in;
  }
}

// The flag decides how out is read: 2 bytes per pixel with as565, otherwise 4. The 16-bit case
// goes through the virtual convertRGB565Line, so a class can replace that part alone.
void PdfColorSpace::convertRGBLine(const uint8_t* in, void* out, int32_t n, bool as565) {
  if (as565) {
    convertRGB565Line(in, static_cast<uint16_t*>(out), n);
    return;
  }
  convertLine(in, static_cast<uint32_t*>(out), n,
              [](const PdfRGB& rgb) { return PdfPackRGB(rgb); });
}

void PdfColorSpace::convertRGB565Line(const uint8_t* in, uint16_t* out, int32_t n) {
  // Shifting by 19 or 18 instead of 16 scales to a byte and drops its low 3 or 2 bits in one step.
  // Full intensity gives 16744448, which becomes 31 for red and blue and 63 for green, so pure red
  // packs to 0xF800. Components must lie in 0..65536, or the fields would overlap.
  convertLine(in, out, n, [](const PdfRGB& rgb) {
    return static_cast<uint32_t>(((rgb.r * 255 + 32768) >> 19) << 11 |
                                 ((rgb.g * 255 + 32768) >> 18) << 5 |
                                 ((rgb.b * 255 + 32768) >> 19));
  });
}

void PdfColorSpace::convertGrayLine(const uint8_t* in, uint8_t* out, int32_t n) {
  int32_t comps = getComponentCount();
  PdfColor color;
  // Unlike the RGB rows, repeated pixels are converted again here and m_lastPixel stays untouched.
  for (int32_t i = 0; i < n; ++i, in += comps) {
    bytesToColor(in, &color);
    PdfColorComp gray;
    getGray(&color, &gray);
    out[i] = static_cast<uint8_t>(PdfColorToByte(gray));
  }
}

// decodeRange holds the width of the range, not its upper end; with a low of 0 the two are the
// same. The arrays need one entry per component, up to kPdfMaxColorComps.
void PdfColorSpace::getDefaultRanges(float* decodeLow, float* decodeRange, int32_t maxPixel) {
  for (int32_t i = 0; i < getComponentCount() && i < kPdfMaxColorComps; ++i) {
    decodeLow[i] = 0;
    decodeRange[i] = 1.0f;
  }
}

// The caller owns the space returned. A bare name suffices for the device families and Pattern;
// the others need an array that carries their parameters.
PdfColorSpace* PdfColorSpace::parse(PdfObject* csObj, int32_t recursion) {
  if (csObj == nullptr) return nullptr;
  if (csObj->isName()) {
    if (csObj->isName("DeviceGray") || csObj->isName("G")) return PdfDeviceGrayColorSpace::create();
    if (csObj->isName("DeviceRGB") || csObj->isName("RGB")) return PdfDeviceRGBColorSpace::create();
    if (csObj->isName("DeviceCMYK") || csObj->isName("CMYK")) {
      return PdfDeviceCMYKColorSpace::create();
    }
    if (csObj->isName("Pattern")) return PdfPatternColorSpace::parse(nullptr, recursion);
    return nullptr;
  }
  // The length test guards the read of element 0, so an empty array answers null like any unknown
  // object.
  if (!csObj->isArray() || csObj->array->getLength() < 1) return nullptr;
  PdfObject family;
  csObj->array->get(0, &family);
  PdfColorSpace* cs = nullptr;
  if (family.isName("DeviceGray") || family.isName("G") || family.isName("DeviceRGB") ||
      family.isName("RGB") || family.isName("DeviceCMYK") || family.isName("CMYK")) {
    // An array such as [/DeviceRGB] is handled by its first element. That element is a name, so
    // this call ends in the name branch and cannot nest further.
    cs = parse(&family, recursion);
  } else if (family.isName("CalGray")) {
    cs = PdfCalGrayColorSpace::parse(csObj);
  } else if (family.isName("CalRGB")) {
    cs = PdfCalRGBColorSpace::parse(csObj);
  } else if (family.isName("Lab")) {
    cs = PdfLabColorSpace::parse(csObj);
  } else if (family.isName("ICCBased")) {
    cs = PdfICCBasedColorSpace::parse(csObj, recursion);
  } else if (family.isName("Indexed") || family.isName("I")) {
    cs = PdfIndexedColorSpace::parse(csObj, recursion);
  } else if (family.isName("Separation")) {
    // Separation and DeviceN share one parser; the flag tells it which of the two the array
    // declares.
    cs = PdfDeviceNColorSpace::parse(csObj, recursion, true);
  } else if (family.isName("DeviceN")) {
    cs = PdfDeviceNColorSpace::parse(csObj, recursion, false);
  } else if (family.isName("Pattern")) {
    cs = PdfPatternColorSpace::parse(csObj, recursion);
  }
  family.free();
  return cs;
}

// ---- DeviceGray, CalGray ---------------------------------------------------

PdfDeviceGrayColorSpace* PdfDeviceGrayColorSpace::create() {
  return Made(new PdfDeviceGrayColorSpace());
}

void PdfDeviceGrayColorSpace::getGray(const PdfColor* color, PdfColorComp* gray) {
  *gray = PdfClampColor(color->c[0]);
}

void PdfDeviceGrayColorSpace::getRGB(const PdfColor* color, PdfRGB* rgb) {
  rgb->r = rgb->g = rgb->b = PdfClampColor(color->c[0]);
}

// The layout differs from that of PdfPackRGB: 32768 becomes the byte 128 and the pixel 0x80FFFFFF.
// CalGray inherits this form.
void PdfDeviceGrayColorSpace::getPackedRGB(const PdfColor* color, uint32_t* pixel) {
  // The gray byte on top, ones below.
  uint32_t g = static_cast<uint32_t>(PdfColorToByte(PdfClampColor(color->c[0])));
  *pixel = (g << 24) | 0xFFFFFFu;
}

void PdfDeviceGrayColorSpace::getCMYK(const PdfColor* color, PdfCMYK* cmyk) {
  cmyk->c = cmyk->m = cmyk->y = 0;
  // Gray is expressed in black ink alone: 16384 gives k = 49152. The clamp covers inputs outside
  // 0..65536.
  cmyk->k = PdfClampColor(65536 - color->c[0]);
}

void PdfDeviceGrayColorSpace::convertGrayLine(const uint8_t* in, uint8_t* out, int32_t n) {
  // The input bytes are already gray, so copying keeps them exact, where the base class would go
  // through components. The test keeps a negative n from turning into a huge unsigned size.
  if (n > 0) std::memcpy(out, in, n);
}

void PdfDeviceGrayColorSpace::convertGrayToRGBXLine(const uint8_t* in, uint32_t* out, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    uint32_t v = in[i];
    // The byte is repeated in the three low positions and the top byte stays 0: 0x80 gives
    // 0x00808080.
    out[i] = v | v << 8 | v << 16;
  }
}

PdfColorSpace* PdfCalGrayColorSpace::copy() {
  PdfCalGrayColorSpace* cs = Made(new PdfCalGrayColorSpace());
  if (cs == nullptr) return nullptr;
  // The derived factors travel with the white point in this struct, so the copy needs no
  // computeFactors call.
  cs->cie = cie;
  cs->gamma = gamma;
  return cs;
}

PdfCalGrayColorSpace* PdfCalGrayColorSpace::parse(PdfObject* arr) {
  return ParseCie<PdfCalGrayColorSpace>(arr, [](PdfDict* dict, PdfCalGrayColorSpace* cs) {
    PdfObject g;
    dict->lookup("Gamma", &g);
    // A Gamma that is absent or not a number leaves the default of 1.
    if (g.isNum()) cs->gamma = static_cast<float>(g.getNum());
    g.free();
  });
}

// ---- DeviceRGB, CalRGB -----------------------------------------------------

PdfDeviceRGBColorSpace* PdfDeviceRGBColorSpace::create() {
  return Made(new PdfDeviceRGBColorSpace());
}

// The weights 0.3, 0.59 and 0.11 add up to 1, so equal components keep their value. Clamping comes
// after the sum, so an out-of-range component still counts in full.
void PdfDeviceRGBColorSpace::getGray(const PdfColor* color, PdfColorComp* gray) {
  *gray = PdfClampColor(Trunc(0.3 * color->c[0] + 0.59 * color->c[1] + 0.11 * color->c[2] + 0.5));
}

void PdfDeviceRGBColorSpace::getRGB(const PdfColor* color, PdfRGB* rgb) {
  rgb->r = PdfClampColor(color->c[0]);
  rgb->g = PdfClampColor(color->c[1]);
  rgb->b = PdfClampColor(color->c[2]);
}

void PdfDeviceRGBColorSpace::getPackedRGB(const PdfColor* color, uint32_t* pixel) {
  PdfRGB rgb;
  // The qualified name bypasses virtual dispatch: this always uses the plain clamped components,
  // whereas packedThroughRGB would ask the derived class.
  PdfDeviceRGBColorSpace::getRGB(color, &rgb);
  *pixel = PdfPackRGB(rgb);
}

void PdfDeviceRGBColorSpace::getCMYK(const PdfColor* color, PdfCMYK* cmyk) {
  // The components may go in unclamped, because RGBToCMYK limits each ink itself.
  RGBToCMYK(color->c[0], color->c[1], color->c[2], cmyk);
}

// Works on the bytes directly, with no fixed-point step and no comparison of neighbouring pixels.
// The pixel 255, 128, 0 becomes 0xFC00 in 16 bits and 0xFF0080FF in 32, with red at the top of the
// first form and at the bottom of the second.
void PdfDeviceRGBColorSpace::convertRGBLine(const uint8_t* in, void* out, int32_t n, bool as565) {
  if (as565) {
    uint16_t* dst = static_cast<uint16_t*>(out);
    for (int32_t i = 0; i < n; ++i, in += 3) {
      dst[i] = static_cast<uint16_t>((in[0] & 0xF8) << 8 | (in[1] & 0xFC) << 3 | in[2] >> 3);
    }
    return;
  }
  uint32_t* dst = static_cast<uint32_t*>(out);
  for (int32_t i = 0; i < n; ++i, in += 3) {
    dst[i] =
        255u << 24 | static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[1]) << 8 | in[0];
  }
}

void PdfDeviceRGBColorSpace::convertGrayLine(const uint8_t* in, uint8_t* out, int32_t n) {
  for (int32_t i = 0; i < n; ++i, in += 3) {
    // The weights are fractions of 65536 and add up to exactly that, so white (255, 255, 255)
    // stays 255 and the result always fits a byte.
    out[i] = static_cast<uint8_t>((19595 * in[0] + 38469 * in[1] + 7472 * in[2]) >> 16);
  }
}

void PdfDeviceRGBColorSpace::getDefaultColor(PdfColor* color) {
  color->c[0] = color->c[1] = color->c[2] = 0;
}

PdfColorSpace* PdfCalRGBColorSpace::copy() {
  PdfCalRGBColorSpace* cs = Made(new PdfCalRGBColorSpace());
  if (cs == nullptr) return nullptr;
  cs->cie = cie;
  cs->gammaR = gammaR, cs->gammaG = gammaG, cs->gammaB = gammaB;
  std::memcpy(cs->mat, mat, sizeof(mat));
  return cs;
}

PdfCalRGBColorSpace* PdfCalRGBColorSpace::parse(PdfObject* arr) {
  return ParseCie<PdfCalRGBColorSpace>(arr, [](PdfDict* dict, PdfCalRGBColorSpace* cs) {
    float v[3];
    if (ReadNumbers(dict, "Gamma", v, 3)) cs->gammaR = v[0], cs->gammaG = v[1], cs->gammaB = v[2];
    // Reading straight into the member is possible because ReadNumbers writes nothing on failure;
    // the identity matrix then stays.
    ReadNumbers(dict, "Matrix", cs->mat, 9);
  });
}

// The weights differ slightly from DeviceRGB's: pure red gives 19595 here and 19661 there.
void PdfCalRGBColorSpace::getGray(const PdfColor* color, PdfColorComp* gray) {
  *gray =
      PdfClampColor(Trunc(0.299 * color->c[0] + 0.587 * color->c[1] + 0.114 * color->c[2] + 0.5));
}

void PdfCalRGBColorSpace::getPackedRGB(const PdfColor* color, uint32_t* pixel) {
  packedThroughRGB(color, pixel);
}

void PdfCalRGBColorSpace::getCMYK(const PdfColor* color, PdfCMYK* cmyk) {
  cmykThroughRGB(color, cmyk);
}

// ---- DeviceCMYK ------------------------------------------------------------

PdfDeviceCMYKColorSpace* PdfDeviceCMYKColorSpace::create() {
  return Made(new PdfDeviceCMYKColorSpace());
}

// Black is subtracted in full and the other inks by their weight: k = 32768 with c = 65536 leaves
// 13107. Heavy ink takes the sum below 0, which the clamp turns into black.
void PdfDeviceCMYKColorSpace::getGray(const PdfColor* color, PdfColorComp* gray) {
  *gray = PdfClampColor(Trunc(65536.0 - color->c[3] - 0.3 * color->c[0] - 0.59 * color->c[1] -
                              0.11 * color->c[2] + 0.5));
}

void PdfDeviceCMYKColorSpace::getRGB(const PdfColor* color, PdfRGB* rgb) {
  // With a profile transform the inks go in as fractions of 1, and adding 0.5 rounds the results
  // back to fixed point. Without one, the blend of corner colours answers instead.
  if (PdfColorTransform* t = PdfColorTransform::standardCMYK()) {
    float in[4], out[3];
    for (int i = 0; i < 4; ++i) in[i] = color->c[i] / 65536.0f;
    t->toRGB(in, out);
    rgb->r = PdfColorComp(out[0] * 65536.0f + 0.5f);
    rgb->g = PdfColorComp(out[1] * 65536.0f + 0.5f);
    rgb->b = PdfColorComp(out[2] * 65536.0f + 0.5f);
    return;
  }
  getRGBByInks(color, rgb);
}

void PdfDeviceCMYKColorSpace::convertRGBLine(const uint8_t* in, void* out, int32_t n,
                                             bool as565) {
  // The direct route writes only 32-bit pixels. A 565 row takes the base class loop, which still
  // reaches the profile through getRGB, one changed pixel at a time.
  PdfColorTransform* t = as565 ? nullptr : PdfColorTransform::standardCMYK();
  if (t == nullptr) {
    PdfColorSpace::convertRGBLine(in, out, n, as565);
    return;
  }
  uint32_t* dst = static_cast<uint32_t*>(out);
  t->toARGB(in, dst, n);
  // The packed form holds red low.
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t v = dst[i];
    // Swaps the lowest byte with the third and leaves the top byte and green in place: 0xFF112233
    // becomes 0xFF332211.
    dst[i] = (v & 0xFF00FF00u) | (v >> 16 & 0xFFu) | (v & 0xFFu) << 16;
  }
}

void PdfDeviceCMYKColorSpace::getRGBByInks(const PdfColor* color, PdfRGB* rgb) {
  // Red, green, blue of the 16 corners of the CMYK cube, index c m y k as bits 3..0.
  static const float kCorners[16][3] = {{1, 1, 1},
                                        {0.1373f, 0.1216f, 0.1255f},
                                        {1, 0.949f, 0},
                                        {0.1098f, 0.102f, 0},
                                        {0.9255f, 0, 0.549f},
                                        {0.1412f, 0, 0},
                                        {0.9294f, 0.1098f, 0.1412f},
                                        {0.1333f, 0, 0},
                                        {0, 0.6784f, 0.9373f},
                                        {0, 0.0588f, 0.1412f},
                                        {0, 0.651f, 0.3137f},
                                        {0, 0.0745f, 0},
                                        {0.1804f, 0.1922f, 0.5725f},
                                        {0, 0, 0.0078f},
                                        {0.2118f, 0.2119f, 0.2235f},
                                        {0, 0, 0}};
  float v[4], w[4];
  for (int i = 0; i < 4; ++i) {
    // v is the share of an ink that is present and w the share that is absent; each corner takes
    // one or the other per ink.
    v[i] = color->c[i] / 65536.0f;
    w[i] = 1 - v[i];
  }
  float r = 0, g = 0, b = 0;
  for (int corner = 0; corner < 16; ++corner) {
    // The product is the weight of this corner, and the 16 weights add up to 1. With cyan at one
    // half and no other ink, only corners 0 (white) and 8 (cyan) count, 0.5 each: red is 0.5,
    // green 0.8392, blue 0.96865.
    float x = ((corner & 8) ? v[0] : w[0]) * ((corner & 4) ? v[1] : w[1]) *
              ((corner & 2) ? v[2] : w[2]) * ((corner & 1) ? v[3] : w[3]);
    r += x * kCorners[corner][0];
    g += x * kCorners[corner][1];
    b += x * kCorners[corner][2];
  }
  // Inks outside 0..65536 give weights outside 0..1, so the sums are clamped here.
  rgb->r = PdfClampColor(static_cast<PdfColorComp>(r * 65536));
  rgb->g = PdfClampColor(static_cast<PdfColorComp>(g * 65536));
  rgb->b = PdfClampColor(static_cast<PdfColorComp>(b * 65536));
}

void PdfDeviceCMYKColorSpace::getPackedRGB(const PdfColor* color, uint32_t* pixel) {
  packedThroughRGB(color, pixel);
}

void PdfDeviceCMYKColorSpace::getCMYK(const PdfColor* color, PdfCMYK* cmyk) {
  cmyk->c = PdfClampColor(color->c[0]);
  cmyk->m = PdfClampColor(color->c[1]);
  cmyk->y = PdfClampColor(color->c[2]);
  cmyk->k = PdfClampColor(color->c[3]);
}

void PdfDeviceCMYKColorSpace::getDefaultColor(PdfColor* color) {
  color->c[0] = color->c[1] = color->c[2] = 0;
  // The initial colour is black, made from black ink alone.
  color->c[3] = 65536;
}

// ---- Lab -------------------------------------------------------------------

PdfColorSpace* PdfLabColorSpace::copy() {
  PdfLabColorSpace* cs = Made(new PdfLabColorSpace());
  if (cs == nullptr) return nullptr;
  cs->cie = cie;
  cs->aMin = aMin, cs->aMax = aMax, cs->bMin = bMin, cs->bMax = bMax;
  return cs;
}

PdfLabColorSpace* PdfLabColorSpace::parse(PdfObject* arr) {
  return ParseCie<PdfLabColorSpace>(arr, [](PdfDict* dict, PdfLabColorSpace* cs) {
    float v[4];
    if (ReadNumbers(dict, "Range", v, 4)) {
      // The array lists both ends of a before those of b. Without four numbers, both ranges stay
      // at -100..100.
      cs->aMin = v[0], cs->aMax = v[1], cs->bMin = v[2], cs->bMax = v[3];
    }
  });
}

void PdfLabColorSpace::getRGB(const PdfColor* color, PdfRGB* rgb) {
  // Lab components are real values in 16.16, not fractions of 1: L = 100 arrives as 6553600, and a
  // and b may be negative.
  float L = color->c[0] / 65536.0f, a = color->c[1] / 65536.0f, b = color->c[2] / 65536.0f;
  // For L = 100 and a = b = 0, fy is 1 and the three ratios are 1, which yields the white point
  // itself. For L = 0, fy is 4/29 and the ratios are 0, which yields black.
  float fy = (L + 16) / 116;
  float f[3] = {fy + a / 500, fy, fy - b / 200};
  float rel[3];
  for (int i = 0; i < 3; ++i) {
    // The cube and the straight line meet at 6/29, where both give 216/24389 (about 0.00886), so
    // there is no jump between dark and lighter colours.
    rel[i] = f[i] >= 6.0 / 29.0 ? f[i] * f[i] * f[i] : (f[i] - 4.0f / 29.0f) * (108.0f / 841.0f);
  }
  float X = rel[0] * cie.whiteX, Y = rel[1] * cie.whiteY, Z = rel[2] * cie.whiteZ;
  float ch[3] = {3.24049f * X - 1.537136f * Y - 0.498531f * Z,
                 -0.969265f * X + 1.876011f * Y + 0.041556f * Z,
                 0.055643f * X - 0.204026f * Y + 1.057229f * Z};
  float k[3] = {cie.kr, cie.kg, cie.kb};
  PdfColorComp out[3];
  for (int i = 0; i < 3; ++i) {
    // The factor scales the channel so that the white point gives 1; colours outside the RGB range
    // are cut off by the limits below.
    float v = ch[i] * k[i];
    // NaN (a degenerate white point) counts as 0.
    v = v > 0 ? (v > 1 ? 1 : v) : 0;
    // A square root serves as the tone curve: a linear 0.25 becomes 0.5, stored as 32768. With v
    // held in 0..1, the result needs no further clamp.
    out[i] = static_cast<PdfColorComp>(std::pow(static_cast<double>(v), 0.5) * 65536);
  }
  rgb->r = out[0];
  rgb->g = out[1];
  rgb->b = out[2];
}

void PdfLabColorSpace::getGray(const PdfColor* color, PdfColorComp* gray) {
  PdfRGB rgb;
  getRGB(color, &rgb);
  *gray = PdfClampColor(Trunc(0.299 * rgb.r + 0.587 * rgb.g + 0.114 * rgb.b + 0.5));
}

void PdfLabColorSpace::getPackedRGB(const PdfColor* color, uint32_t* pixel) {
  packedThroughRGB(color, pixel);
}

void PdfLabColorSpace::getCMYK(const PdfColor* color, PdfCMYK* cmyk) {
  cmykThroughRGB(color, cmyk);
}

void PdfLabColorSpace::getDefaultColor(PdfColor* color) {
  color->c[0] = 0;
  // Zero is used when the range contains it, otherwise the end nearest to zero: 10..50 gives 10,
  // stored as 655360, and -50..-10 gives -10.
  float a = aMin > 0 ? aMin : aMax < 0 ? aMax : 0;
  float b = bMin > 0 ? bMin : bMax < 0 ? bMax : 0;
  color->c[1] = static_cast<PdfColorComp>(a * 65536);
  color->c[2] = static_cast<PdfColorComp>(b * 65536);
}

void PdfLabColorSpace::getDefaultRanges(float* decodeLow, float* decodeRange, int32_t maxPixel) {
  decodeLow[0] = 0;
  // L runs from 0 to 100. For a and b the second value is again a width: the default -100..100
  // gives a low of -100 and a range of 200.
  decodeRange[0] = 100;
  decodeLow[1] = aMin;
  decodeRange[1] = aMax - aMin;
  decodeLow[2] = bMin;
  decodeRange[2] = bMax - bMin;
}
