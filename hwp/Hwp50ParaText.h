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
