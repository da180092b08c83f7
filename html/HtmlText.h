// Text encodings of the HTML reader: pages decoded to UTF-16 by byte-order
// mark, declared charset or a UTF-8 test; charset names mapped to code
// pages; %XX escapes.
#pragma once

#include <cstdint>
#include <string>

#include "html/RcString.h"

// UTF-8 decoded leniently: each invalid, overlong, truncated or surrogate
// sequence becomes one U+FFFD and decoding goes on after it; characters
// above U+FFFF become surrogate pairs.
void HtmlUtf8Decode(const uint8_t* bytes, int32_t count, std::u16string* out);
// 1 when the bytes form valid UTF-8 (a zero byte inside the length makes them
// invalid; a last character cut by the end of the bytes is accepted).
int32_t HtmlIsValidUtf8(const uint8_t* bytes, int32_t length);
// The code page of a charset name (letter case ignored), 0 when unknown.
int32_t HtmlCodePageFromCharset(const char* name);
// The charset named in a content-type value ("text/html; charset=x"), or "".
RcString HtmlCharsetFromContentType(const char* content);
// The page's code page: its meta declaration inside head, else 65001 when the
// bytes are valid UTF-8, else 0. `bytes` need not be terminated.
int32_t HtmlSniffCharset(const uint8_t* bytes, int32_t count);
// Bytes of a code page as UTF-16. A code page the converters lack is read as
// windows-1252 (with a trace); 0 (no declaration, not UTF-8) reads as
// windows-1252 too.
void HtmlMultiByteToWide(int32_t codePage, const uint8_t* bytes, int32_t count, std::u16string* out);
// A whole page as UTF-16: a byte-order mark first, then `codePage` when it is
// not 0 (a charset given by an envelope), then the page's own declaration;
// a page without one that is not UTF-8, or whose bytes belie a UTF-8
// declaration, is judged by the engine's charset detector (windows-1252 when
// it has no answer).
void HtmlDecodePage(const uint8_t* bytes, int32_t count, std::u16string* out, int32_t codePage = 0);
// %XX escapes decoded (a "%" without two hex digits stays as it is).
RcString HtmlPercentDecode(const char* text);
