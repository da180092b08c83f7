/*
 * Small helpers for files, paths and number text that share no state and report failure through
 * null or zero results. The strings and blocks they create belong to the caller, while path
 * joining edits the caller's string and hands the same one back.
 */
#include "pdf/font/PdfPathHelpers.h"

#include <cstdlib>
#include <cstring>

#include "pdf/base/PdfMem.h"
#include "pdf/base/PdfString.h"
#include "platform/BFile.h"

char* PdfReadFileAll(const char* path, int32_t limit, int32_t* length) {
  *length = 0;
  void* f = BFopen(path, "rb");
  if (f == nullptr) return nullptr;
  char* data = nullptr;
  int32_t size = -1;
  // Seeking to the end gives the size, so the limit is checked before anything is allocated. An
  // empty file fails here too, and the block gets no closing NUL.
  if (BFseek(f, 0, 2) == 0 && (size = BFtell(f)) > 0 && size <= limit && BFseek(f, 0, 0) == 0) {
    data = static_cast<char*>(PdfMem::alloc(size));
    if (data != nullptr && BFread(data, 1, size, f) != size) {
      PdfMem::free(data);
      data = nullptr;
    }
  }
  BFclose(f);
  if (data != nullptr) *length = size;
  return data;
}

PdfString* PdfGetHomeDir() {
  const char* home = std::getenv("HOME");
  return new PdfString(home != nullptr ? home : ".");
}

PdfString* PdfPathAppend(PdfString* path, const char* component) {
  if (std::strcmp(component, ".") == 0) return path;
  int32_t len = path->getLength();
  if (std::strcmp(component, "..") == 0) {
    // Starting at len - 2 steps over a trailing slash: "/a/b" and "/a/b/" both find the slash at 2
    // and become "/a".
    int32_t i = len - 2;
    while (i >= 0 && path->getChar(i) != '/') --i;
    if (i > 0) {
      path->del(i, len - i);
    } else if (len > 0 && path->getChar(0) == '/') {
      path->clear()->appendChar('/');
    } else {
      path->clear()->append("..");
    }
    return path;
  }
  if (len > 0 && path->getChar(len - 1) != '/') path->appendChar('/');
  return path->append(component);
}

char* PdfFileGetLine(char* buf, int32_t size, void* file) {
  if (size < 1) return nullptr;
  int32_t n = 0;
  while (n < size - 1) {
    int32_t c = BFgetc(file);
    if (c < 0) break;
    buf[n++] = char(c);
    if (c == '\n') break;
    if (c == '\r') {
      // A lone CR also ends a line, so one byte is read ahead; an LF without room is left for the
      // next call.
      int32_t next = BFgetc(file);
      if (next == '\n' && n < size - 1) {
        buf[n++] = '\n';
      } else if (next >= 0) {
        // The host's push-back keeps nothing: step back over the byte.
        BFseek(file, -1, 1);
      }
      break;
    }
  }
  buf[n] = 0;
  return n == 0 ? nullptr : buf;
}

double PdfDecimalToDouble(const char* s) {
  double mantissa = 0;
  bool neg = false, any = false;
  int32_t exp10 = 0;
  if (*s == '-') neg = true, ++s;
  for (; *s >= '0' && *s <= '9'; ++s) mantissa = mantissa * 10 + (*s - '0'), any = true;
  if (*s == '.') {
    for (++s; *s >= '0' && *s <= '9'; ++s) mantissa = mantissa * 10 + (*s - '0'), --exp10, any = true;
  }
  if (any && (*s == 'e' || *s == 'E')) {
    const char* e = s + 1;
    bool eneg = false;
    if (*e == '-') eneg = true, ++e;
    if (*e >= '0' && *e <= '9') {
      int32_t v = 0;
      for (; *e >= '0' && *e <= '9'; ++e) v = v < 10000 ? v * 10 + (*e - '0') : v;
      exp10 += eneg ? -v : v;
    }
  }
  if (!any) return 0;
  // "-1.5e-3" arrives as mantissa 15 and exponent -1 - 3 = -4, so 15 is divided by 10000 and
  // negated.
  double v = mantissa;
  double p = 10;
  int32_t n = exp10 < 0 ? -exp10 : exp10;
  double scale = 1;
  for (; n > 0; n >>= 1, p *= p) {
    if (n & 1) scale *= p;
  }
  v = exp10 < 0 ? v / scale : v * scale;
  return neg ? -v : v;
}
