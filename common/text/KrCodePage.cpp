#include "common/text/KrCodePage.h"

#include <cstring>

#include "common/context/KrHeap.h"
#include "common/text/KrUtf8.h"
#include "common/text/KrWideString.h"
#include "platform/BCodePage.h"

namespace {
// Temporary buffers for the size-only questions, zero-filled.
void* zeroedBuffer(int64_t bytes) {
  if (bytes <= 0 || bytes > 0x7FFFFFFF) return nullptr;
  void* p = KrMalloc(static_cast<int32_t>(bytes));
  if (p) std::memset(p, 0, static_cast<size_t>(bytes));
  return p;
}

int32_t toWide(int32_t codePage, const char* text, int32_t length, uint16_t* units,
               int32_t capacity) {
  if (capacity < 1) return 0;
  if (codePage == kKrCodePageUtf8) {
    KrUtf8DecodeStrict(reinterpret_cast<const uint8_t*>(text), length, units, capacity);
  } else {
    int32_t n = BMultiByteToWideChar(codePage, text, length, units, capacity);
    // The platform writes the terminator only when it fits; make sure of it.
    if (n < 0) n = 0;
    if (n > capacity - 1) n = capacity - 1;
    units[n] = 0;
  }
  units[capacity - 1] = 0;
  return KrWcslen(units);
}

int32_t toBytes(int32_t codePage, const uint16_t* units, int32_t count, char* bytes,
                int32_t capacity) {
  if (capacity < 1) return 0;
  if (codePage == kKrCodePageUtf8) {
    KrUtf8Encode(units, count, reinterpret_cast<uint8_t*>(bytes), capacity, true);
  } else {
    int32_t n = BWideCharToMultiByte(codePage, units, count, bytes, capacity);
    if (n < 0) n = 0;
    if (n > capacity - 1) n = capacity - 1;
    bytes[n] = 0;
  }
  bytes[capacity - 1] = 0;
  return static_cast<int32_t>(strnlen(bytes, static_cast<size_t>(capacity)));
}
}  // namespace

int32_t KrMultiByteToWideChar(int32_t codePage, const char* text, int32_t length, uint16_t* units,
                              int32_t capacity) {
  if (!text) {
    if (units && capacity > 0) units[0] = 0;
    return 0;
  }
  if (length < 0) length = static_cast<int32_t>(strnlen(text, 0x7FFFFFFE));
  if (units) return toWide(codePage, text, length, units, capacity);
  // Every byte gives at most one unit, so length + 1 units hold the text.
  int64_t cap = static_cast<int64_t>(length) + 1;
  uint16_t* tmp = static_cast<uint16_t*>(zeroedBuffer(cap * 2));
  if (!tmp) return 0;
  int32_t n = toWide(codePage, text, length, tmp, static_cast<int32_t>(cap));
  KrFree(tmp);
  return n;
}

int32_t KrWideCharToMultiByte(int32_t codePage, const uint16_t* units, int32_t count, char* bytes,
                              int32_t capacity) {
  if (!units) {
    if (bytes && capacity > 0) bytes[0] = 0;
    return 0;
  }
  if (count < 0) count = KrWcslen(units);
  if (bytes) return toBytes(codePage, units, count, bytes, capacity);
  int64_t cap = codePage == kKrCodePageUtf8 ? 3 * static_cast<int64_t>(count) + 32
                                            : 2 * static_cast<int64_t>(count) + 1;
  char* tmp = static_cast<char*>(zeroedBuffer(cap));
  if (!tmp) return 0;
  int32_t n = toBytes(codePage, units, count, tmp, static_cast<int32_t>(cap));
  KrFree(tmp);
  return n;
}
