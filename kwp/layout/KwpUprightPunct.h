// The punctuation class that stays upright in vertical text.
#pragma once

#include <cstdint>

namespace KwpLayout {

// 1 when the character stays upright: a fixed set of CJK and typographic
// marks always, a set of ASCII brackets and marks only in mode 0, a few
// marks never, and every other character by bit 7 of its class bits.
int32_t isUprightPunctuation(uint32_t code, uint32_t classBits, int32_t mode);

}  // namespace KwpLayout
