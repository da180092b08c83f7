// OfficeArtBlip: a picture record of an OfficeArt BLIP store (record types
// 0xF018 to 0xF117) turned into the bytes of a picture file the image
// decoders know.
//
//   bitmaps (JPEG, PNG, DIB, TIFF): one 16-byte identifier (two when the
//     instance's low bit is set), a tag byte, the file; a DIB gets the
//     14-byte file header it lacks
//   metafiles (EMF, WMF, PICT): the identifier(s), a 34-byte header (raw
//     size, bounds, size, saved size, compression byte, filter byte), the
//     data, deflated when the compression byte is 0; PICT gets its
//     512-byte leading file header back
//
// The record is read only as far as it lies inside the bytes given.
#pragma once

#include <cstdint>

// Metafile pictures larger than this once inflated are refused.
constexpr uint32_t kOfficeArtMaxBlipSize = 64u << 20;

// The picture file of the BLIP record starting at `offset` of
// [bytes, bytes + size), in a block of the engine heap (KrMalloc) the
// caller owns, with its size; null when the record is no BLIP, does not
// fit, or its data cannot be inflated.
uint8_t* OfficeArtBlipFile(const uint8_t* bytes, uint32_t size, uint32_t offset,
                           uint32_t* fileSize);

// The picture file of a BLIP store entry (FBSE record, its header at
// `offset`): the BLIP inside the entry when it holds one, else the one its
// delay offset names in `delay` (null: none).
uint8_t* OfficeArtBlipFromEntry(const uint8_t* bytes, uint32_t size, uint32_t offset,
                                const uint8_t* delay, uint32_t delaySize, uint32_t* fileSize);
