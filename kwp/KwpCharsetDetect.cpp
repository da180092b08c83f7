/*
 * Routes code-page detection through one replaceable function pointer, so callers get 0 for
 * missing input, empty input or a non-positive answer.
 */
#include "kwp/KwpCharsetDetect_p.h"

#include "font/CharsetDetector.h"

namespace {
KwpCharsetDetectFn g_detect = &CharsetDetectCodePage;
}

void KwpRegisterCharsetDetector(KwpCharsetDetectFn detect) {
  g_detect = detect != nullptr ? detect : &CharsetDetectCodePage;
}

int32_t KwpDetectCharset(const uint8_t* bytes, int32_t length) {
  if (bytes == nullptr || length <= 0) return 0;
  int32_t codePage = g_detect(bytes, length);
  return codePage > 0 ? codePage : 0;
}
