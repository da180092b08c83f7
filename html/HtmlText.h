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
// The charset name the page's meta declaration inside head gives (lower
// case), or "".
RcString HtmlDeclaredCharset(const uint8_t* bytes, int32_t count);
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

// UTF-16 as bytes of a code page: 949 and 50949 EUC-KR (units up to 255 as
// one byte, others as a pair, "?" without one), 65001 and 0 UTF-8 (each unit
// on its own, surrogates as three bytes), others through the engine's
// converters. `length` -1: zero-terminated (the terminator is written and
// counted). Without `out` the bytes are counted. 0 on failure, a length of
// 0 or below -1, or a full output.
int32_t HtmlWideToMultiByte(int32_t codePage, int32_t flags, const uint16_t* source, int32_t length, char* out,
                            int32_t capacity);
// Text of a page as the reader keeps it (UTF-8): from UTF-8 bytes (each
// invalid sequence one U+FFFD), from UTF-16 bytes (an odd last byte is the
// low byte of a last unit little-endian, its high byte big-endian).
RcString HtmlUtf8ToText(const uint8_t* bytes, int32_t count);
RcString HtmlUtf16LeBytesToText(const uint8_t* bytes, int32_t count);
RcString HtmlUtf16BeBytesToText(const uint8_t* bytes, int32_t count);
// A whole text file: FF FE and FE FF mark UTF-16, EF BB BF UTF-8 (the mark
// is dropped); other bytes stand as they are. Empty when the file cannot be
// read, is not a regular file, or is larger than `limit`.
RcString HtmlReadTextFile(const char* path, int64_t limit = 64 << 20);
// EUC-KR text (zero-terminated) as UTF-16 with its terminator; a null
// `out` measures. Answers the units without the terminator, 0 when `out`
// is too small.
int32_t Cp949ToWide(uint16_t* out, const char* text, int32_t capacity);
