// Distribution (view-only) HWP 5.0 documents keep their sections in the
// "ViewText" storage instead of "BodyText". Each section stream starts with
// a distribution record:
//
//   offset  size  field
//   0       4     record header: tag 28, level 0, size 256
//   4       256   the record's data, scrambled: its first word seeds the
//                 C library's linear congruential generator (multiplier
//                 214013, increment 2531011, 15 bits from bit 16), which
//                 gives runs of one byte value each (value, then run length
//                 1-16) to XOR the 256 bytes with
//   260     ...   the section's records in AES-128 ECB blocks (a partial
//                 last block is dropped), raw-deflated when the document's
//                 streams are compressed
//
// The unscrambled data holds, from offset 4 + (seed & 15), the document's
// key text in UTF-16; its first 16 bytes are the AES key.
#pragma once

#include <cstdint>

constexpr uint32_t kHwpDistributionTag = 28;
constexpr uint32_t kHwpDistributionDataSize = 256;

// The AES key of a distribution record's 256 data bytes.
void Hwp50DistributionKey(const uint8_t data[kHwpDistributionDataSize], uint8_t key[16]);

// Decrypts a whole view-text section stream (and inflates it when
// `compressed`) into a new block (KrFree it) holding the section's records.
// kHwpOk; kHwpCorrupt when the stream does not start with a distribution
// record of 256 bytes, holds no whole block, or its data does not inflate
// (with `keepPartial`, what inflated before the fault is kept); kHwpNoMemory.
int32_t Hwp50DecryptViewText(const uint8_t* bytes, uint32_t size, bool compressed, uint8_t** out,
                             uint32_t* outSize, bool keepPartial = false);
