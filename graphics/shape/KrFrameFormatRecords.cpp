/*
 * Converts a shape-property record to its little-endian byte image and back. Encoder and decoder
 * walk the same offsets and consult one table of byte runs, so a change to that table reaches both
 * directions together. Two further functions store and fetch the fill picture's pixel address,
 * which the image carries as a plain pointer value and which therefore means something only in the
 * process that wrote it.
 */
#include "graphics/shape/KrFrameFormatRecords.h"

#include <cstring>

namespace {

// The stretches of the record that are bytes, not 32-bit words: the undo
// flag and its pad, the picture path, the wide pixel address (a copy of a
// pointer of this build) and the size group's two flags with their pad.
struct ByteRun {
  // Half open: `from` lies inside the run, `to` is the first byte after it.
  size_t from, to;
};
constexpr size_t kFill = offsetof(KrShapePropertyRecord, fill);
constexpr size_t kPicture = kFill + offsetof(KR_FRAME_FORMAT_FILL, picture);
constexpr size_t kSize = offsetof(KrShapePropertyRecord, size);
// Each run must end on a multiple of 4 (here 4, 1252, 1300 and 1852), because the walk takes up
// words again only at such offsets and would pass over the bytes before the next one.
constexpr ByteRun kByteRuns[] = {
    {2, 4},
    {kPicture + offsetof(KR_FRAME_FORMAT_FILL_PICTURE, szPictureFilePath),
     kPicture + offsetof(KR_FRAME_FORMAT_FILL_PICTURE, szPictureFilePath) + 1024},
    {kPicture + offsetof(KR_FRAME_FORMAT_FILL_PICTURE, nPixelAddressWide),
     kPicture + offsetof(KR_FRAME_FORMAT_FILL_PICTURE, nPixelAddressWide) + 8},
    {kSize + offsetof(KR_FRAME_FORMAT_SIZE, bFlip), kSize + offsetof(KR_FRAME_FORMAT_SIZE, nRotationPreset)},
};

bool InByteRun(size_t at) {
  for (const ByteRun& run : kByteRuns)
    if (at >= run.from && at < run.to) return true;
  return false;
}

uint32_t Le32(const uint8_t* p) {
  return p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

void PutLe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

void KrEncodeShapeProperty(const KrShapePropertyRecord& record, uint8_t out[kKrShapePropertyRecordSize]) {
  const auto* native = reinterpret_cast<const uint8_t*>(&record);
  out[0] = static_cast<uint8_t>(record.type);
  out[1] = static_cast<uint8_t>(record.type >> 8);
  // At offset 4 a whole word is written and `at` becomes 7, which the loop raises to 8. The record
  // is 469 words long, so the last word, at 1872, ends exactly at its end.
  for (size_t at = 2; at < kKrShapePropertyRecordSize; ++at) {
    if (InByteRun(at)) {
      out[at] = native[at];
    } else if (at % 4 == 0) {
      uint32_t word;
      std::memcpy(&word, native + at, 4);
      PutLe32(out + at, word);
      at += 3;
    }
  }
}

void KrDecodeShapeProperty(const uint8_t* from, size_t size, size_t skip, KrShapePropertyRecord* out) {
  if (out == nullptr) return;
  uint8_t bytes[kKrShapePropertyRecordSize] = {};
  if (from != nullptr && skip < kKrShapePropertyRecordSize) {
    // With a skip of 2 at most 1,874 bytes are taken and surplus input is ignored. The skipped
    // type then decodes as 0.
    const size_t n = size < kKrShapePropertyRecordSize - skip ? size : kKrShapePropertyRecordSize - skip;
    std::memcpy(bytes + skip, from, n);
  }
  auto* native = reinterpret_cast<uint8_t*>(out);
  std::memset(native, 0, sizeof *out);
  out->type = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
  for (size_t at = 2; at < kKrShapePropertyRecordSize; ++at) {
    if (InByteRun(at)) {
      native[at] = bytes[at];
    } else if (at % 4 == 0) {
      const uint32_t word = Le32(bytes + at);
      std::memcpy(native + at, &word, 4);
      at += 3;
    }
  }
  // The path is text: it ends inside its field.
  out->fill.picture.szPictureFilePath[sizeof out->fill.picture.szPictureFilePath - 1] = 0;
}

const void* KrShapeFillPixels(const KR_FRAME_FORMAT_FILL_PICTURE& picture) {
  if (sizeof(void*) > 4) {
    const void* wide = nullptr;
    // Inside the record this field starts at 1292, not a multiple of 8, hence a byte copy instead
    // of a pointer read.
    std::memcpy(&wide, picture.nPixelAddressWide, sizeof wide < 8 ? sizeof wide : 8);
    return wide;
  }
  return reinterpret_cast<const void*>(static_cast<uintptr_t>(picture.nPixelAddress));
}

void KrSetShapeFillPixels(KR_FRAME_FORMAT_FILL_PICTURE* picture, const void* pixels) {
  if (picture == nullptr) return;
  const uintptr_t address = reinterpret_cast<uintptr_t>(pixels);
  // An address of 0x123456789A leaves 0x3456789A here; the wide field keeps all of it.
  picture->nPixelAddress = static_cast<uint32_t>(address & 0xFFFFFFFFu);
  std::memset(picture->nPixelAddressWide, 0, sizeof picture->nPixelAddressWide);
  if (sizeof(void*) > 4) std::memcpy(picture->nPixelAddressWide, &address, sizeof address < 8 ? sizeof address : 8);
}
