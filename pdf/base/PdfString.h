// A growable byte string with a 24-byte inline buffer. Bytes may include NUL;
// buf[length] is always 0. Strings up to 23 bytes never touch the heap.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"

class PdfString : public PdfHeapObject {
 public:
  PdfString();
  explicit PdfString(const char* text);
  PdfString(const char* bytes, int32_t n);
  PdfString(const PdfString& other, int32_t start, int32_t n);
  PdfString(const PdfString& other);
  ~PdfString();
  PdfString& operator=(const PdfString&) = delete;

  // A new heap copy; null and error word -1 on failure.
  PdfString* copy() const;

  int32_t getLength() const { return length; }
  const char* getCString() const { return buf; }
  char getChar(int32_t i) const { return buf[i]; }
  void setChar(int32_t i, char c) { buf[i] = c; }

  PdfString* clear();
  // n = -1: up to the terminating 0.
  PdfString* append(const char* bytes, int32_t n = -1);
  PdfString* appendString(const PdfString* other);
  PdfString* appendChar(char c);
  PdfString* insert(int32_t pos, const char* bytes, int32_t n = -1);
  PdfString* insertChar(int32_t pos, char c);
  PdfString* del(int32_t pos, int32_t n = 1);
  PdfString* lowerCase();

  // Formatted text: "{arg:[-][width][.prec]type}" conversions, "{{" and "}}".
  PdfString* appendf(const char* fmt, ...);
  static PdfString* format(const char* fmt, ...);
  static PdfString* fromInt(int32_t x);

  int32_t cmpString(const PdfString* other) const;
  int32_t cmp(const char* text) const;
  bool hasUnicodeMarker() const;
  // The bytes as a PDF name body; a new heap string or null.
  PdfString* escapeName(bool digitPrefix) const;

 private:
  bool resize(int32_t n);
  void appendFormatted(const char* fmt, void* args);

  char inlineBuf[24];
  int32_t length;
  char* buf;
};
