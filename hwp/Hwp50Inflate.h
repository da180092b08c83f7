// Whole-stream loading for the HWP 5.0 reader: a compound-file stream read
// into one engine-heap block, inflated when the document's streams are
// compressed (raw deflate data, no zlib or gzip wrapper).
//
// Inflating is bounded: one stream may grow to at most 64 times its
// compressed size and never past 256 MiB. A stream that would go further
// counts as corrupt, so a deflate bomb cannot use up the heap.
#pragma once

#include <cstdint>

class KrStream;

constexpr uint32_t kHwpInflateRatioCap = 64;
constexpr uint32_t kHwpInflateByteCap = 256u << 20;

// Inflates `size` raw-deflate bytes into a new block (KrFree it) of
// `*outSize` bytes. kHwpOk; kHwpCorrupt for broken, truncated or over-cap
// data; kHwpNoMemory. `*out` is null on failure, except that with
// `keepPartial` broken, cut or over-cap data answers kHwpCorrupt with the
// bytes inflated before the fault (when there are any).
int32_t Hwp50InflateRaw(const uint8_t* bytes, uint32_t size, uint8_t** out, uint32_t* outSize,
                        bool keepPartial = false);

// Reads the whole stream from its start, inflating when `compressed`.
// Statuses as above; an empty or unreadable stream is kHwpCorrupt.
int32_t Hwp50LoadStream(KrStream* stream, bool compressed, uint8_t** out, uint32_t* outSize,
                        bool keepPartial = false);
