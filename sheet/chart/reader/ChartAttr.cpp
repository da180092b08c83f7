/*
 * Turns the attribute strings of an element into typed values. Most readers fetch the text through
 * val, which relies on find, then convert it and store the result only when the conversion
 * succeeds. The integer readers differ in how they treat large values: some saturate, some keep
 * the low bits, and the axis id reader refuses them. Floating values go through the strict
 * parseNumber first and fall back to a looser parse.
 */
#include "sheet/chart/reader/ChartAttr.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "common/text/KrCString.h"
#include "sheet/seams/ChartTagTable.h"
#include "xml_parser/XmlReader.h"

const char* ChartAttr::localName(const char* qualified) {
  // A null name becomes an empty string, so callers can compare the result without a test.
  if (qualified == nullptr) return "";
  const char* colon = std::strrchr(qualified, ':');
  return colon != nullptr ? colon + 1 : qualified;
}

const char* ChartAttr::find(const char* const* attributes, const char* name) {
  if (attributes == nullptr) return nullptr;
  // The list alternates names and values and ends at a null name, hence the step of two.
  for (const char* const* a = attributes; a[0] != nullptr; a += 2) {
    // A null value becomes an empty string, so a null answer means only that the attribute is
    // absent.
    if (std::strcmp(a[0], name) == 0) return a[1] != nullptr ? a[1] : "";
  }
  return nullptr;
}

const char* ChartAttr::val(const XmlElementInfo* info) {
  return info != nullptr ? find(info->attributes, "val") : nullptr;
}

int32_t ChartAttr::readBool(const XmlElementInfo* info, uint8_t* out) {
  const char* v = val(info);
  if (v == nullptr) return 0;
  if (std::strcmp(v, "1") == 0) {
    *out = 1;
  } else if (std::strcmp(v, "0") == 0) {
    *out = 0;
  }
  // The answer tells that the attribute was present, not that its text was recognised: "true"
  // gives 1 here and leaves the destination alone.
  return 1;
}

int32_t ChartAttr::readBoolLoose(const XmlElementInfo* info, uint8_t* out) {
  const char* v = val(info);
  if (v == nullptr) {
    // A boolean element without a value means true.
    *out = 1;
    // The destination was written although the answer is 0, so callers wanting the value must look
    // at it and not at the answer.
    return 0;
  }
  if (std::strcmp(v, "1") == 0 || std::strcmp(v, "true") == 0) {
    *out = 1;
  } else if (std::strcmp(v, "0") == 0 || std::strcmp(v, "false") == 0) {
    *out = 0;
  }
  return 1;
}

int32_t ChartAttr::readText(const XmlElementInfo* info, std::string* out) {
  const char* v = val(info);
  if (v == nullptr && info != nullptr) v = find(info->attributes, "formatCode");
  if (v == nullptr) return 0;
  *out = v;
  return 1;
}

int32_t ChartAttr::toInt32(double v) {
  if (std::isnan(v)) return 0;
  // The limits are tested before the cast because converting an out-of-range double to an integer
  // is undefined. 3e9 becomes 2147483647, while -2.9 is cast to -2.
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

uint32_t ChartAttr::toUInt32(double v) {
  if (std::isnan(v) || v <= 0) return 0;
  if (v >= 4294967295.0) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(v);
}

int32_t ChartAttr::readInt(const XmlElementInfo* info, int32_t* out) {
  const char* v = val(info);
  if (v == nullptr) return 0;
  *out = toInt32(KrAtof(v));
  return 1;
}

int32_t ChartAttr::readUInt(const XmlElementInfo* info, uint32_t* out) {
  const char* v = val(info);
  if (v == nullptr) return 0;
  *out = toUInt32(KrAtof(v));
  return 1;
}

int32_t ChartAttr::readAxisId(const XmlElementInfo* info, uint32_t* out) {
  const char* v = val(info);
  if (v == nullptr) return 0;
  // Leading characters that start no number are passed over, as atoiLoose does.
  while (*v != 0 && !(*v >= '0' && *v <= '9') && !(*v == '-' && v[1] >= '0' && v[1] <= '9')) ++v;
  char* end = nullptr;
  // 64 bits hold both the signed and the unsigned 32-bit range, so "-5" and "4294967291" end as
  // the same pattern, 0xFFFFFFFB. Longer numbers saturate in strtoll and fail the range test
  // below.
  const long long n = std::strtoll(v, &end, 10);
  if (end == v || n < INT32_MIN || n > UINT32_MAX) return 0;
  *out = static_cast<uint32_t>(n);
  return 1;
}

// Keeps the low 16 bits instead of saturating: 65537 gives 1 and -1 gives 65535.
int32_t ChartAttr::readShort(const XmlElementInfo* info, uint16_t* out) {
  const char* v = val(info);
  if (v == nullptr) return 0;
  *out = static_cast<uint16_t>(static_cast<uint32_t>(std::atoi(v)) & 0xFFFF);
  return 1;
}

int32_t ChartAttr::readByte(const XmlElementInfo* info, uint8_t* out) {
  const char* v = val(info);
  if (v == nullptr) return 0;
  *out = static_cast<uint8_t>(static_cast<uint32_t>(std::atoi(v)) & 0xFF);
  return 1;
}

int32_t ChartAttr::readFloat(const XmlElementInfo* info, float* out) {
  double d = 0;
  if (!readDouble(info, &d)) return 0;
  *out = static_cast<float>(d);
  return 1;
}

int32_t ChartAttr::readDouble(const XmlElementInfo* info, double* out) {
  const char* v = val(info);
  if (v == nullptr) return 0;
  double d = 0;
  if (!parseNumber(v, &d)) {
    // A number followed by other text counts as that number.
    char* end = nullptr;
    d = std::strtod(v, &end);
    // "12pt" arrives here as 12. strtod also accepts "INF" and "NaN", which the finite test
    // refuses.
    if (end == v || !std::isfinite(d)) return 0;
  }
  *out = d;
  return 1;
}

int32_t ChartAttr::readEnum(const XmlElementInfo* info, int32_t table, int32_t* out) {
  const char* v = val(info);
  if (v == nullptr) return 0;
  const int32_t code = ChartValueNames::current().find(table, v);
  if (code < 0) return 0;
  *out = code;
  return 1;
}

int32_t ChartAttr::atoiLoose(const char* text) {
  if (text == nullptr) return 0;
  const char* p = text;
  while (*p != 0 && !(*p >= '0' && *p <= '9') && !(*p == '-' && p[1] >= '0' && p[1] <= '9')) ++p;
  return toInt32(KrAtof(p));
}

int32_t ChartAttr::appendId(const XmlElementInfo* info, std::vector<uint32_t>* out) {
  const char* v = val(info);
  if (v == nullptr) return 0;
  uint32_t id = 0;
  // A value without digits appends 0.
  if (!readAxisId(info, &id)) id = 0;
  out->push_back(id);
  return 1;
}

// The grammar is checked by hand before strtod runs, because strtod alone would also take
// hexadecimal, infinity and NaN spellings.
bool ChartAttr::parseNumber(const char* text, double* out) {
  if (text == nullptr) return false;
  const char* p = text;
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
  if (*p == '+' || *p == '-') ++p;
  bool digit = false;
  while (*p >= '0' && *p <= '9') ++p, digit = true;
  if (*p == '.') {
    ++p;
    while (*p >= '0' && *p <= '9') ++p, digit = true;
  }
  // One digit on either side of the point is enough: "5." and ".5" pass, "." and "+" do not.
  if (!digit) return false;
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    // An exponent needs a digit, so "1e" is refused here, though readDouble still takes it as 1
    // through its fallback.
    if (!(*p >= '0' && *p <= '9')) return false;
    while (*p >= '0' && *p <= '9') ++p;
  }
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
  if (*p != 0) return false;
  // The strict parser of the C library: exact digits, overflow to infinity.
  const double d = std::strtod(text, nullptr);
  // "1e999" fits the grammar but overflows to infinity, and is refused here.
  if (!std::isfinite(d)) return false;
  *out = d;
  return true;
}
