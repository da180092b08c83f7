// CharsetRecogniser: the base of the detector's recognisers. Each scores how
// well the input fits its encoding (0..100) and names it by a charset name,
// a language code (the host's locale code space, 0 for none) and a Windows
// code page. The recognisers themselves are private to the detector.
#pragma once

#include <cstddef>
#include <cstdint>

struct DetectorInput;

class CharsetRecogniser {
 public:
  virtual const char* name() const = 0;
  virtual int32_t languageCode() const = 0;
  virtual int32_t match(const DetectorInput* input) = 0;
  virtual int32_t codePage() const = 0;
  virtual ~CharsetRecogniser() = default;

  static void* operator new(size_t size) noexcept;
  static void operator delete(void* p);
};
