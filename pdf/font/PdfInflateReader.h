// A pull reader that inflates zlib-format data held in memory, taking the
// input in 512-byte windows: the built-in font's compressed glyph data is
// read through it in a few large requests.
#pragma once

#include <cstdint>

#include "common/arrays/KrArray.h"
#include "pdf/base/PdfMem.h"

struct z_stream_s;

class PdfInflateReader : public PdfHeapObject {
 public:
  // Shares `compressed` (the bytes are not copied).
  explicit PdfInflateReader(const KrArray& compressed);
  ~PdfInflateReader();
  PdfInflateReader(const PdfInflateReader&) = delete;
  PdfInflateReader& operator=(const PdfInflateReader&) = delete;

  // Inflates at most n bytes to buffer + offset; the count written (1..n),
  // or -1 at the end of the data or on damaged data.
  int32_t read(uint8_t* buffer, int32_t offset, int32_t n);
  // The next inflated byte (0..255), or -1.
  int32_t getChar();

  static constexpr int32_t kWindow = 512;

 private:
  int32_t readInput();
  bool fillInput();
  int32_t inflateStep(uint8_t* out, int32_t n);

  KrArray m_input;   // shared with the caller
  KrArray m_window;  // kWindow bytes
  uint32_t m_inputPos = 0;
  int32_t m_windowFill = 0;
  int32_t m_windowUsed = 0;
  int32_t m_lastRefill = 0;  // -1 once the input was exhausted
  bool m_end = false;
  bool m_ready = false;            // the inflate stream is initialised
  z_stream_s* m_stream = nullptr;  // owned (PdfMem)
};
