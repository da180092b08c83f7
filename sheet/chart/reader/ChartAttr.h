// Readers of the one-value elements of chart parts. Attributes are looked
// up by name, in any order; a value that matches nothing leaves the
// destination unchanged. Element names are compared by their local name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct XmlElementInfo;

struct ChartAttr {
  // The text after the last ':' of a qualified name.
  static const char* localName(const char* qualified);
  // The value of the attribute `name` (compared whole, prefix included), or null.
  static const char* find(const char* const* attributes, const char* name);
  static const char* val(const XmlElementInfo* info);

  // Each answers 1 when a `val` attribute was there and stored, else 0.
  // "1"/"0" only ("true"/"false" for `boolLoose`).
  static int32_t readBool(const XmlElementInfo* info, uint8_t* out);
  static int32_t readBoolLoose(const XmlElementInfo* info, uint8_t* out);
  static int32_t readText(const XmlElementInfo* info, std::string* out);
  // Numbers truncated toward zero and saturated at the destination's limits
  // (not a number: 0; negative into unsigned: 0).
  static int32_t readInt(const XmlElementInfo* info, int32_t* out);
  static int32_t readUInt(const XmlElementInfo* info, uint32_t* out);
  // An axis id: its 32-bit pattern (the Office applications also write
  // ids as negative numbers); 0 when the value is missing or not a number.
  static int32_t readAxisId(const XmlElementInfo* info, uint32_t* out);
  static int32_t readShort(const XmlElementInfo* info, uint16_t* out);
  // The low 8 bits of the integer value.
  static int32_t readByte(const XmlElementInfo* info, uint8_t* out);
  static int32_t readDouble(const XmlElementInfo* info, double* out);
  // The value rounded to single precision.
  static int32_t readFloat(const XmlElementInfo* info, float* out);
  // The position of the value in a sub-table of the chart value names.
  static int32_t readEnum(const XmlElementInfo* info, int32_t table, int32_t* out);
  // Appends the id (digits anywhere in the value; none gives 0).
  static int32_t appendId(const XmlElementInfo* info, std::vector<uint32_t>* out);

  // A number of a text: the value, or false when the text is no finite
  // number ("NaN", "INF", empty, trailing garbage).
  static bool parseNumber(const char* text, double* out);
  // Saturating conversions.
  static int32_t toInt32(double v);
  static uint32_t toUInt32(double v);
  // Loose integer: the digits of the text wherever they start ("x12" is 12).
  static int32_t atoiLoose(const char* text);
};
