// Date fields: the current local date and time rendered through one of a
// fixed set of patterns, in Korean (0), English (1) or Korean with Chinese
// characters (2).
#pragma once

#include <cstdint>

class KrString;

enum KrDateLanguage : int32_t {
  kKrDateKorean = 0,
  kKrDateEnglish = 1,
  kKrDateHanja = 2,
};

// Replaces result by the current local time (BGetSystemTime) in the pattern
// of that index and language; an index past the last pattern takes the last.
// Any other language gives an empty result. Answers result.
KrString& FormatCurrentDate(KrString& result, int32_t index, int32_t language);
