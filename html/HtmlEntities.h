// Character references: the named entities of HTML 4 and numeric references.
#pragma once

#include <cstdint>
#include <string>

// The character of a named entity, or -1.
int32_t HtmlEntityCode(const char16_t* name, int32_t length);
// The entity name of a character, or null.
const char* HtmlEntityName(uint32_t code);
// One code point as UTF-16: 0, surrogate values and values above U+10FFFF
// become U+FFFD, values above U+FFFF a surrogate pair.
void HtmlAppendCodePoint(uint32_t value, std::u16string* out);
// Decodes the reference at s[0] == '&' (n units available): appends its
// characters and answers the units it used (with a closing ";"), or 0 when
// the text is no reference (it then stays text).
int32_t HtmlDecodeReference(const char16_t* s, int32_t n, std::u16string* out);
