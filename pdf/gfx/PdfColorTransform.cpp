/*
 * Turns 8-bit pixel rows and single float colours into sRGB through Little CMS. The profile comes
 * either as bytes through fromProfile or from a file on the system through standardCMYK, which
 * itself calls fromProfile; both end in make, which builds two transforms from one profile, one
 * for rows and one for single colours. An object exists only when both transforms were built, so
 * toARGB and toRGB use them without a test. The on/off switch is read when a transform is asked
 * for, not during conversion.
 */
#include "pdf/gfx/PdfColorTransform.h"

#include <lcms2.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Atomic because the switch may be read on one thread while another sets it. Turning it off leaves
// transforms already handed out working.
std::atomic<bool> g_enabled{true};

// The standard CMYK profiles looked for, in order: Ghostscript's default
// CMYK profile (a SWOP-like press profile; Debian's libgs-common, AGPL-3+,
// read as data, not shipped with the engine).
const char* const kCMYKProfiles[] = {
    "/usr/share/color/icc/ghostscript/default_cmyk.icc",
};

constexpr long kMaxProfileBytes = 16L << 20;

// Little CMS reports through this; a bad profile is an ordinary failure.
void QuietErrors(cmsContext, cmsUInt32Number, const char*) {}

// Measures the file by seeking to its end, then reads it whole. Sizes of 128 bytes or less and
// above 16 MiB are refused before the buffer is resized, and a short read counts as failure. The
// file is closed on success and failure alike once it was opened.
bool ReadFile(const char* path, std::vector<uint8_t>* out) {
  if (path == nullptr || *path == 0) return false;
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  long size = ok ? std::ftell(f) : -1;
  ok = ok && size > 128 && size <= kMaxProfileBytes && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    out->resize(size_t(size));
    ok = std::fread(out->data(), 1, out->size(), f) == out->size();
  }
  std::fclose(f);
  return ok;
}

cmsColorSpaceSignature SpaceFor(int32_t n) {
  return n == 1 ? cmsSigGrayData : n == 3 ? cmsSigRgbData : cmsSigCmykData;
}

}  // namespace

void PdfColorTransform::setEnabled(bool on) { g_enabled.store(on); }
bool PdfColorTransform::isEnabled() { return g_enabled.load(); }

// Takes over the open profile and closes it whether or not a transform results; only a null
// profile returns early. The profile's own colour space must match nComps, so an RGB profile
// offered for 4 components gives null.
PdfColorTransform* PdfColorTransform::make(void* profile, int32_t nComps) {
  cmsHPROFILE in = static_cast<cmsHPROFILE>(profile);
  if (in == nullptr) return nullptr;
  PdfColorTransform* t = nullptr;
  if ((nComps == 1 || nComps == 3 || nComps == 4) && cmsGetColorSpace(in) == SpaceFor(nComps)) {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    const cmsUInt32Number inLine = nComps == 1 ? TYPE_GRAY_8 : nComps == 3 ? TYPE_RGB_8 : TYPE_CMYK_8;
    const cmsUInt32Number inOne =
        nComps == 1 ? TYPE_GRAY_16 : nComps == 3 ? TYPE_RGB_16 : TYPE_CMYK_16;
    // 0xFFRRGGBB words in memory order.
    const uint32_t probe = 0x01020304u;
    // On a little-endian machine the lowest byte of the probe, 4, comes first in memory. A
    // 0xAARRGGBB word then lies as B, G, R, A, hence the BGRA layout; otherwise ARGB.
    const bool little = *reinterpret_cast<const uint8_t*>(&probe) == 4;
    const cmsUInt32Number outLine = little ? TYPE_BGRA_8 : TYPE_ARGB_8;
    const cmsUInt32Number flags = cmsFLAGS_NOCACHE | cmsFLAGS_BLACKPOINTCOMPENSATION;
    cmsHTRANSFORM lines =
        srgb != nullptr
            ? cmsCreateTransform(in, inLine, srgb, outLine, INTENT_RELATIVE_COLORIMETRIC, flags)
            : nullptr;
    cmsHTRANSFORM single =
        lines != nullptr
            ? cmsCreateTransform(in, inOne, srgb, TYPE_RGB_16, INTENT_RELATIVE_COLORIMETRIC, flags)
            : nullptr;
    // A finished Little CMS transform no longer needs its profiles, so both can be closed here.
    if (srgb != nullptr) cmsCloseProfile(srgb);
    if (single != nullptr) t = new (std::nothrow) PdfColorTransform(lines, single, nComps);
    // Without an object nobody owns the transforms, so whichever were made are deleted here.
    if (t == nullptr) {
      if (lines != nullptr) cmsDeleteTransform(lines);
      if (single != nullptr) cmsDeleteTransform(single);
    }
  }
  cmsCloseProfile(in);
  return t;
}

PdfColorTransform* PdfColorTransform::fromProfile(const uint8_t* data, size_t size,
                                                  int32_t nComps) {
  static const bool kQuiet = (cmsSetLogErrorHandler(&QuietErrors), true);
  (void)kQuiet;
  if (!isEnabled() || data == nullptr || size < 128 || size > size_t(kMaxProfileBytes)) {
    return nullptr;
  }
  return make(cmsOpenProfileFromMem(data, cmsUInt32Number(size)), nComps);
}

PdfColorTransform* PdfColorTransform::standardCMYK() {
  // Tested before the static below, so a call while switched off does not use up the single load.
  // Once that load has run, its result is kept, null included.
  if (!isEnabled()) return nullptr;
  // Made once for the process; it lives until the process ends.
  static PdfColorTransform* const kStandard = [] {
    std::vector<uint8_t> bytes;
    PdfColorTransform* t = nullptr;
    for (const char* path : kCMYKProfiles) {
      if (t == nullptr && ReadFile(path, &bytes)) t = fromProfile(bytes.data(), bytes.size(), 4);
    }
    return t;
  }();
  return kStandard;
}

PdfColorTransform::~PdfColorTransform() {
  cmsDeleteTransform(static_cast<cmsHTRANSFORM>(m_lines));
  cmsDeleteTransform(static_cast<cmsHTRANSFORM>(m_single));
}

void PdfColorTransform::unref() {
  // fetch_sub returns the count before the decrement, so 1 means that this was the last reference.
  if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

void PdfColorTransform::toARGB(const uint8_t* in, uint32_t* out, int32_t n) const {
  if (n <= 0) return;
  cmsDoTransform(static_cast<cmsHTRANSFORM>(m_lines), in, out, cmsUInt32Number(n));
  // Little CMS leaves the extra channel unwritten with these flags, so full alpha is set
  // afterwards.
  for (int32_t i = 0; i < n; ++i) out[i] |= 0xFF000000u;
}

void PdfColorTransform::toRGB(const float* in, float* rgb) const {
  cmsUInt16Number src[4] = {0, 0, 0, 0}, dst[3] = {0, 0, 0};
  for (int32_t i = 0; i < m_comps; ++i) {
    float v = in[i] < 0 ? 0 : in[i] > 1 ? 1 : in[i];
    // Adding 0.5 rounds to nearest: 0.5 gives 32767.5 + 0.5 = 32768.
    src[i] = cmsUInt16Number(v * 65535.0f + 0.5f);
  }
  cmsDoTransform(static_cast<cmsHTRANSFORM>(m_single), src, dst, 1);
  for (int i = 0; i < 3; ++i) rgb[i] = dst[i] / 65535.0f;
}
