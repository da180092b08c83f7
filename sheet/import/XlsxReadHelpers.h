// Small readers shared by the XLSX part readers: element and attribute
// lookup by local name, SpreadsheetML booleans and numbers (read in the C
// locale whatever the host's), UTF-8 text to engine strings, A1 references,
// hexadecimal colours and colour elements.
#pragma once

#include <cstdint>

#include "common/text/KrString.h"
#include "sheet/ranges/xlsRange.h"

class xlsPalette;
struct XmlCallbackFrame;

// The text after the last colon of a qualified name.
const char* XlsxLocalName(const char* name);
bool XlsxNameIs(const char* name, const char* local);
// The value of the attribute whose local name is `local`, or null.
const char* XlsxFindAttr(const char* const* attributes, const char* local);
// The first attribute's value, or null.
const char* XlsxFirstAttrValue(const char* const* attributes);
// xsd:boolean: "1" and "true" are true, everything else false.
bool XlsxReadBool(const char* text);
// A decimal integer: leading spaces and a sign, then digits; reading stops at
// the first other character, 0 when none. Saturates at the 32-bit limits.
int32_t XlsxReadInt(const char* text);
// A real number in the C locale; false (and 0) when the text is none.
bool XlsxReadDouble(const char* text, double* out);
// An ISO 8601 date cell ("2024-03-05", "2024-03-05T13:30:00Z", "13:30:00")
// as a serial in the book's date system; false when the text is no such
// date or falls outside the serial range. Zone offsets are not applied.
bool XlsxReadIsoDate(const char* text, bool date1904, double* out);
KrString Utf8ToKrString(const char* text, int32_t length = -1);

// A1 references: row number as written (1-based, 0 when none), column from 0.
// Both saturate: a row above 2^31 - 1 reads as INT32_MAX, letters beyond
// "XFD" as a column beyond the grid.
int32_t ParseRowNumber(const char* text);
int32_t ParseColumnLetters(const char* text);
// "A1:B2" (or one cell): first row and column, last row and column, rows
// 1-based as written.
xlsRange XlsxParseRangeRef(const char* text);
// Parses one cell "B12" into a 0-based row and column; false when either part
// is missing.
bool XlsxParseCellRef(const char* text, int32_t* row, int32_t* col);

uint32_t XlsxParseHex(const char* text);
// The palette index of a colour element (attributes looked up by name).
int32_t XlsxReadColorAttr(xlsPalette* palette, const char* const* attributes);
uint8_t XlsxBorderStyleFromName(const char* name);

// Theme colour n is palette entry kXlsxThemeBase + n.
constexpr int32_t kXlsxThemeBase = 66;
constexpr int32_t kXlsxThemePadded = 82;
