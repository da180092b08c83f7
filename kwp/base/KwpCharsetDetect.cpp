#include "kwp/base/KwpCharsetDetect_p.h"

#include "font/CharsetDetector.h"

namespace {
KwpCharsetDetectFn g_detect = &CharsetDetectCodePage;
}

void KwpRegisterCharsetDetector(KwpCharsetDetectFn detect) {
  g_detect = detect != nullptr ? detect : &CharsetDetectCodePage;
}

int32_t KwpDetectCharset(const uint8_t* bytes, int32_t length) {
  if (bytes == nullptr || length <= 0) return 0;
  // A short text goes through the short-text rule (a registered detector
  // answers for every length).
  const bool shortRule = length < kCharsetShortText && g_detect == &CharsetDetectCodePage;
  int32_t codePage = shortRule ? CharsetDetectShortCodePage(bytes, length) : g_detect(bytes, length);
  return codePage > 0 ? codePage : 0;
}
