// Typed reads and writes over a KrIODevice. Readers assemble little-endian
// values whatever the device's byte order; writers follow the device's byte
// order. Every count taken from the data is capped by the bytes the device
// still holds, so a corrupt count never drives a large allocation or a long
// loop. Results are byte counts actually transferred.
#pragma once

#include <cstdint>

#include "common/arrays/KrArray.h"
#include "common/streams/KrBlockHeader.h"
#include "common/streams/KrIODevice.h"
#include "common/text/KrString.h"

// Reads leave the output 0 when the device ends early.
int32_t KrReadU8(KrIODevice* device, uint8_t* out);
int32_t KrReadU16(KrIODevice* device, uint16_t* out);
int32_t KrReadU32(KrIODevice* device, uint32_t* out);
// One 2-byte unit, bytes kept in stream order.
int32_t KrReadUnit(KrIODevice* device, uint16_t* out);
// n units appended to `out`; answers 2 x the units read.
int32_t KrReadChars(KrIODevice* device, KrString& out, int32_t n);
// n little-endian 16-bit values into `out` (resized to the bytes read).
int32_t KrReadU16Array(KrIODevice* device, KrArray& out, int32_t n);
// A 32-bit count, then that many units.
int32_t KrReadText32(KrIODevice* device, KrString& out);
// One 32-bit value: type bits 24-31, length bits 0-23.
int32_t KrReadRecordHeader(KrIODevice* device, uint8_t* type, uint32_t* length);
// 14 on success.
int32_t KrReadBlockHeader(KrIODevice* device, KrBlockHeader* header);

int32_t KrWriteU8(KrIODevice* device, uint8_t value);
int32_t KrWriteU16(KrIODevice* device, uint16_t value);
int32_t KrWriteU32(KrIODevice* device, uint32_t value);
// n units of the string; positions past its end are written as 0.
int32_t KrWriteChars(KrIODevice* device, const KrString& text, int32_t n);
// n 16-bit values of the array; values past its end are written as 0.
int32_t KrWriteU16Array(KrIODevice* device, const KrArray& values, int32_t n);
// type x 2^24 + length (length cut to 24 bits).
int32_t KrWriteRecordHeader(KrIODevice* device, uint8_t type, uint32_t length);
int32_t KrWriteBlockHeader(KrIODevice* device, const KrBlockHeader& header);

// Bytes left between the position and the device's size; -1 when the device
// does not know its size.
int64_t KrDeviceRemaining(KrIODevice* device);
