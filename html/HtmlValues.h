// Attribute values of the HTML reader and writer: alignments, lengths and
// colours read from attribute text, and numbers, colours and keywords
// formatted back into it; the table of colour names CSS knows.
#pragma once

#include <cstdint>

#include "html/RcString.h"

class KwpLine;

struct HtmlNamedColour {
  const char* name;  // lower case
  uint32_t colour;   // 0x00BBGGRR
};
// The 147 colour keywords of CSS, sorted by name.
extern const HtmlNamedColour HtmlColorTable[147];

// Alignment codes: 0 left, 1 right, 2 centre, 3 justify ("absmiddle"
// counts as justify); a null or other value gives `fallback`.
int32_t HtmlAlignToCode(const char* value, int32_t fallback);
// 0 top, 2 bottom, 1 anything else.
int32_t HtmlVAlignToCode(const char* value);
// Pixels; "50%" gives -50, "10mm" 38 pixels; leading digits of "12px";
// `fallback` for an empty value or one that starts with no digit. Numbers
// saturate at the largest 32-bit value.
int32_t HtmlParseLength(const char* value, int32_t fallback);
// 0x00BBGGRR from "#rgb", "#rrggbb", "windowtext" or a colour name; -1
// (0xFFFFFFFF) when it names none.
uint32_t HtmlParseColor(const char* value);
// The index of a name (letter case ignored) among the style properties the
// reader knows (kind 0) or the colour names (kind 1); -1 when absent.
int32_t HtmlNameLookup(const char* name, int32_t kind);

// Unit kinds: 0 none, 1 "%", 2 "pt", 3 "px".
RcString QuoteString(const char* text);
// One of sixteen names, else "#rrggbb" (lower case).
RcString HtmlColorName(uint32_t colour);
RcString HtmlFormatLength(int32_t value, int32_t unit, bool quoted);
// Above 9 whole; 1 to 9 with one decimal; below 1 as ".dd" (truncated).
RcString HtmlFormatDecimal(double value, int32_t unit);
RcString HtmlAlignKeyword(int32_t code);
RcString HtmlVAlignKeyword(int32_t code);
// Whether a document line shows no text: blanks only before its end, or
// an empty line after a paragraph's end.
bool HtmlIsBlankLine(const KwpLine* line);
