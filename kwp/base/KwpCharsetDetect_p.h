// The plain-text loader's call into the charset detector of the font code
// (CharsetDetectCodePage: construct, setText, detect and getCodePage over
// the bytes; 0 when nothing matched, and the loader then falls back as for
// an unknown text). Tests register a function of their own to force the
// code page.
#pragma once

#include <cstdint>

using KwpCharsetDetectFn = int32_t (*)(const uint8_t* bytes, int32_t length);

// Null restores the charset detector.
void KwpRegisterCharsetDetector(KwpCharsetDetectFn detect);
// The detector's code page for the bytes, 0 when it has no answer; a text
// under 50 bytes is answered only where its bytes decide it.
int32_t KwpDetectCharset(const uint8_t* bytes, int32_t length);
