/*
 * Turns one picture record of an OfficeArt store into the bytes of a standalone picture file.
 * OfficeArtBlipFromEntry unwraps a store entry and passes the picture record, found inside the
 * entry or in the delay bytes, to OfficeArtBlipFile, which skips identifiers and headers, inflates
 * metafile data where needed and puts back the leading header a DIB or PICT lacks. Both set the
 * size to 0 before reading anything, so a null result leaves size 0. No state is kept between
 * calls, and a returned block belongs to the caller.
 */
#include "word/officeart/OfficeArtBlip.h"

#include <zlib.h>

#include <cstring>

#include "common/context/KrHeap.h"
#include "storage/KrRecordHeader.h"

namespace {

uint32_t U32(const uint8_t* b) {
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

// A copy of n bytes after `prefix` zero bytes.
uint8_t* HeapCopy(const uint8_t* data, uint32_t n, uint32_t prefix, uint32_t* size) {
  // Keeps n + prefix within a signed 32-bit value, since KrMalloc takes its size as int32_t.
  if (n > 0x7FFFFFFFu - prefix) return nullptr;
  auto* out = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(n + prefix)));
  if (out == nullptr) return nullptr;
  std::memset(out, 0, prefix);
  if (n > 0) std::memcpy(out + prefix, data, n);
  *size = n + prefix;
  return out;
}

constexpr uint16_t kFbse = 0xF007;

}  // namespace

uint8_t* OfficeArtBlipFile(const uint8_t* bytes, uint32_t size, uint32_t offset,
                           uint32_t* fileSize) {
  if (fileSize == nullptr) return nullptr;
  *fileSize = 0;
  // The order matters: offset > size is ruled out first, so size - offset cannot wrap around.
  if (bytes == nullptr || offset > size || size - offset < 8) return nullptr;
  KrRecordHeader h;
  KrRecordHeader::fromBytes(&h, bytes + offset);
  if (h.type < 0xF018 || h.type > 0xF117) return nullptr;
  const uint32_t room = size - offset - 8;
  // A record claiming more bytes than remain is cut to what is there instead of being refused.
  const uint32_t length = h.length < room ? h.length : room;
  const uint8_t* body = bytes + offset + 8;
  const uint32_t uids = (h.instance() & 1) != 0 ? 32 : 16;
  const uint16_t type = h.type;
  if (type == 0xF01A || type == 0xF01B || type == 0xF01C) {
    // With one identifier (16 bytes) the head is 50 bytes: raw size at 16, saved size at 44,
    // compression byte at 48.
    const uint32_t head = uids + 34;
    if (length < head) return nullptr;
    const uint32_t rawSize = U32(body + uids);
    const uint32_t savedSize = U32(body + uids + 28);
    const uint8_t compression = body[uids + 32];
    const uint32_t available = length - head < savedSize ? length - head : savedSize;
    const uint8_t* data = body + head;
    const uint32_t prefix = type == 0xF01C ? 512 : 0;
    if (compression != 0) return HeapCopy(data, available, prefix, fileSize);
    if (rawSize == 0 || rawSize > kOfficeArtMaxBlipSize) return nullptr;
    auto* out = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(rawSize + prefix)));
    if (out == nullptr) return nullptr;
    std::memset(out, 0, prefix);
    // Goes in as the room in the buffer and comes back as the bytes written; that count, not the
    // raw size from the header, gives the file size.
    uLongf outLength = rawSize;
    const int rc = uncompress(out + prefix, &outLength, data, available);
    // A stream cut short keeps what inflated.
    if ((rc != Z_OK && rc != Z_BUF_ERROR) || outLength == 0) {
      KrFree(out);
      return nullptr;
    }
    *fileSize = static_cast<uint32_t>(outLength) + prefix;
    return out;
  }
  const uint32_t head = uids + 1;
  if (length <= head) return nullptr;
  const uint8_t* data = body + head;
  const uint32_t n = length - head;
  if (type != 0xF01F) return HeapCopy(data, n, 0, fileSize);
  // A device-independent bitmap: the file header before it, with the file
  // size and the offset of the pixels.
  if (n < 40) return nullptr;
  const uint32_t headerSize = U32(data);
  const uint16_t bits = static_cast<uint16_t>(data[14] | (data[15] << 8));
  const uint32_t compressionKind = U32(data + 16);
  uint32_t colours = U32(data + 32);
  if (colours == 0 && bits <= 8) colours = 1u << bits;
  if (colours > 256) colours = 256;
  // A 40-byte header with 8 bits per pixel and no colour count gives 14 + 40 + 256 * 4 = 1078;
  // with 24 bits, 54.
  uint32_t pixels = 14 + (headerSize < n ? headerSize : n) + colours * 4;
  // Kind 3 stores three 4-byte colour masks between a 40-byte header and the pixels.
  if (compressionKind == 3 && headerSize == 40) pixels += 12;
  uint8_t* out = HeapCopy(data, n, 14, fileSize);
  if (out == nullptr) return nullptr;
  out[0] = 'B';
  out[1] = 'M';
  const uint32_t total = *fileSize;
  // Both numbers go in little-endian, at bytes 2 to 5 and 10 to 13; bytes 6 to 9 keep the zeros
  // from HeapCopy.
  for (int k = 0; k < 4; ++k) {
    out[2 + k] = static_cast<uint8_t>(total >> (8 * k));
    out[10 + k] = static_cast<uint8_t>(pixels >> (8 * k));
  }
  return out;
}

uint8_t* OfficeArtBlipFromEntry(const uint8_t* bytes, uint32_t size, uint32_t offset,
                                const uint8_t* delay, uint32_t delaySize, uint32_t* fileSize) {
  if (fileSize == nullptr) return nullptr;
  *fileSize = 0;
  if (bytes == nullptr || offset > size || size - offset < 8) return nullptr;
  KrRecordHeader h;
  KrRecordHeader::fromBytes(&h, bytes + offset);
  if (h.type != kFbse) return nullptr;
  const uint32_t room = size - offset - 8;
  const uint32_t length = h.length < room ? h.length : room;
  if (length < 36) return nullptr;
  const uint8_t* body = bytes + offset + 8;
  const uint32_t nameBytes = body[33];
  // The BLIP follows the entry and its name inside the entry's record.
  const uint64_t inner = 36ull + nameBytes;
  if (inner + 8 <= length) {
    // Passing body and length as the bounds keeps the inner record from reading past its entry.
    uint8_t* file = OfficeArtBlipFile(body, length, static_cast<uint32_t>(inner), fileSize);
    if (file != nullptr) return file;
  }
  const uint32_t foDelay = U32(body + 28);
  if (delay == nullptr || foDelay == 0xFFFFFFFFu) return nullptr;
  // foDelay is unchecked here because OfficeArtBlipFile tests it against delaySize.
  return OfficeArtBlipFile(delay, delaySize, foDelay, fileSize);
}
