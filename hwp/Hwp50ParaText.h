// The plain text of one HWP 5.0 paragraph-text record (tag 67): 16-bit
// little-endian characters in which codes 1-9, 11, 12 and 14-23 are inline
// controls eight units long (the code, the 32-bit control id, five more
// units), 13 ends the paragraph, and the other codes below 32 stand alone.
//
// Kept: the tab control (9) as a tab, the line break (10), the hyphen (24)
// as '-', the non-breaking space (30) as U+00A0 and the fixed-width space
// (31) as a space. Every other control is dropped. A control cut by the end
// of the record ends the text there.
#pragma once

#include <cstdint>

// Writes at most size / 2 units to `out` and answers how many.
uint32_t Hwp50ParaTextToPlain(const uint8_t* data, uint32_t size, uint16_t* out);

// The private-use characters HWP writes as U+F0000 + index (a high surrogate
// DB80-DB8F with its low one): the BMP character an index stands for, or
// kHwpNoPrivateUseChar for an index the table holds no character for. The
// table has kHwpPrivateUseEntries entries; indexes past it answer
// kHwpNoPrivateUseChar too.
constexpr uint32_t kHwpPrivateUseEntries = 2144;
constexpr uint16_t kHwpNoPrivateUseChar = 0xFFFF;
uint16_t HwpPrivateUseChar(uint32_t index);
