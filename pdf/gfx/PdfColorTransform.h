// Colour management: conversions to sRGB through Little CMS, from a
// document's ICC profile or from the standard CMYK profile of the system.
//
// DeviceRGB is taken as sRGB and needs no conversion. DeviceCMYK goes
// through the standard CMYK profile of the system (the Ghostscript default
// CMYK profile that Debian's libgs-common installs); without it, and while
// colour management is switched off, the colour spaces keep their own
// formulas.
//
// A transform is shared by reference count between the copies of a colour
// space; converting reads it only (Little CMS's one-pixel cache is off), so
// the picture decoder's two threads may convert through one transform.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// Held outside the engine heap (like Little CMS's own memory): the
// standard transform outlives any one engine.
class PdfColorTransform {
 public:
  // A transform from the profile's bytes for a space of nComps components
  // (1 grey, 3 RGB, 4 CMYK), or null when the profile cannot be read, its
  // colour space is another, or colour management is off. Reference count 1.
  static PdfColorTransform* fromProfile(const uint8_t* data, size_t size, int32_t nComps);
  // The standard CMYK transform (lent; made on first use), or null.
  static PdfColorTransform* standardCMYK();

  // Colour management on (the default) or off: off, no transform is made or
  // answered and every space converts by its own formula.
  static void setEnabled(bool on);
  static bool isEnabled();

  void ref() { m_refs.fetch_add(1, std::memory_order_relaxed); }
  void unref();

  int32_t components() const { return m_comps; }
  // n pixels of components() bytes each to 0xFFRRGGBB words.
  void toARGB(const uint8_t* in, uint32_t* out, int32_t n) const;
  // One colour, components 0..1, to red, green and blue 0..1.
  void toRGB(const float* in, float* rgb) const;

  PdfColorTransform(const PdfColorTransform&) = delete;
  PdfColorTransform& operator=(const PdfColorTransform&) = delete;

 private:
  PdfColorTransform(void* lines, void* single, int32_t comps)
      : m_lines(lines), m_single(single), m_comps(comps), m_refs(1) {}
  ~PdfColorTransform();
  static PdfColorTransform* make(void* profile, int32_t nComps);

  void* m_lines;   // owned cmsHTRANSFORM: 8-bit samples to BGRA bytes
  void* m_single;  // owned cmsHTRANSFORM: 16-bit components to 16-bit RGB
  int32_t m_comps;
  std::atomic<int32_t> m_refs;
};
