#include "ppt/binary/PptPictureStore.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "common/context/KrHeap.h"
#include "ppt/binary/PptRecord.h"
#include "storage/PptRc4CryptoApi.h"

namespace {

// A buffer on the engine heap holding `prefix` zero bytes and then `n`
// bytes of `data`; null when the heap refuses.
uint8_t* heapCopy(const uint8_t* data, uint32_t n, uint32_t prefix, uint32_t* size) {
  if (n > 0x7FFFFFFFu - prefix) return nullptr;
  auto* out = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(n + prefix)));
  if (out == nullptr) return nullptr;
  std::memset(out, 0, prefix);
  std::memcpy(out + prefix, data, n);
  *size = n + prefix;
  return out;
}

// Metafile BLIPs larger than this once inflated are refused.
constexpr uint32_t kMaxMetafileSize = 64u << 20;

}  // namespace

PptPictureStore::PptPictureStore() = default;
PptPictureStore::~PptPictureStore() = default;

uint8_t* PptPictureStore::load(uint32_t number, uint32_t* size) {
  if (size == nullptr) return nullptr;
  // The cipher keeps its place between calls: one reader at a time.
  std::lock_guard<std::mutex> hold(m_lock);
  if (number < 1 || number > blips.size()) return nullptr;
  const PptBytes doc(document.data(), static_cast<uint32_t>(document.size()));
  const PptBytes pics(pictures.data(), static_cast<uint32_t>(pictures.size()));
  const PptBlipEntry& e = blips[number - 1];
  PptBytes from = e.inDocument ? doc : pics;
  uint32_t offset = e.offset;
  std::vector<uint8_t> plain;
  if (cipher != nullptr && !e.inDocument) {
    // The record decrypted into a copy of its own, field by field, each
    // field from the start of block 0's keystream.
    if (!pics.fits(e.offset, 8)) return nullptr;
    plain.assign(pictures.begin() + e.offset, pictures.begin() + e.offset + 8);
    cipher->resetPerCall = true;
    if (!cipher->setBlock(0) || !cipher->decrypt(plain.data(), 8)) return nullptr;
    PptRecordHeader head;
    PptBytes(plain.data(), 8).header(0, &head);
    const uint32_t room = pics.size() - e.offset - 8;
    const uint32_t body = head.recLen < room ? head.recLen : room;
    plain.insert(plain.end(), pictures.begin() + e.offset + 8, pictures.begin() + e.offset + 8 + body);
    const uint16_t kind = head.type();
    const bool metafile = kind == 0xF01A || kind == 0xF01B || kind == 0xF01C;
    std::vector<uint32_t> fields = {16};
    if ((head.instance() & 1) != 0) fields.push_back(16);
    fields.push_back(metafile ? 34 : 1);
    uint32_t at = 8;
    for (uint32_t f : fields) {
      const uint32_t n = std::min(f, 8 + body - at);
      if (!cipher->decrypt(plain.data() + at, n)) return nullptr;
      at += n;
    }
    if (!cipher->decrypt(plain.data() + at, 8 + body - at)) return nullptr;
    from = PptBytes(plain.data(), static_cast<uint32_t>(plain.size()));
    offset = 0;
  }
  PptRecordHeader h;
  if (e.kind == 0 || !from.header(offset, &h) || h.type() < 0xF018 || h.type() > 0xF117) return nullptr;
  // The record is bounded by the stream's bytes (and an inline one by its
  // store entry).
  uint32_t length = from.bodyLength(h);
  if (e.inDocument && length > e.size) length = e.size;
  const uint32_t body = h.body();
  const uint16_t inst = h.instance();
  const uint16_t type = h.type();
  // Odd instances carry a second 16-byte identifier.
  const uint32_t uids = (inst & 1) != 0 ? 32 : 16;
  if (type == 0xF01A || type == 0xF01B || type == 0xF01C) {
    // A metafile: identifiers, a 34-byte header, the (maybe deflated) data.
    const uint32_t head = uids + 34;
    if (length < head) return nullptr;
    const uint32_t rawSize = from.u32(body + uids);
    const uint32_t savedSize = from.u32(body + uids + 28);
    const uint8_t compression = from.u8(body + uids + 32);
    const uint32_t available = std::min(length - head, savedSize);
    const uint8_t* data = from.data() + body + head;
    const uint32_t prefix = type == 0xF01C ? 512 : 0;  // a picture file's leading header
    if (compression != 0) return heapCopy(data, available, prefix, size);
    if (rawSize == 0 || rawSize > kMaxMetafileSize) return nullptr;
    auto* out = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(rawSize + prefix)));
    if (out == nullptr) return nullptr;
    std::memset(out, 0, prefix);
    uLongf outLength = rawSize;
    const int rc = uncompress(out + prefix, &outLength, data, available);
    if (rc != Z_OK && rc != Z_BUF_ERROR) {
      KrFree(out);
      return nullptr;
    }
    *size = static_cast<uint32_t>(outLength) + prefix;
    return out;
  }
  // A bitmap: identifiers, a tag byte, the file.
  const uint32_t head = uids + 1;
  if (length <= head) return nullptr;
  const uint8_t* data = from.data() + body + head;
  const uint32_t n = length - head;
  if (type != 0xF01F) return heapCopy(data, n, 0, size);
  // A device-independent bitmap gets the file header it lacks.
  if (n < 40) return nullptr;
  const uint32_t headerSize = from.u32(body + head);
  const uint16_t bits = from.u16(body + head + 14);
  const uint32_t compressionKind = from.u32(body + head + 16);
  uint32_t colours = from.u32(body + head + 32);
  if (colours == 0 && bits <= 8) colours = 1u << bits;
  if (colours > 256) colours = 256;
  uint32_t pixels = 14 + std::min<uint32_t>(headerSize, n) + colours * 4;
  if (compressionKind == 3 && headerSize == 40) pixels += 12;
  uint8_t* out = heapCopy(data, n, 14, size);
  if (out == nullptr) return nullptr;
  out[0] = 'B';
  out[1] = 'M';
  const uint32_t total = *size;
  for (int k = 0; k < 4; ++k) {
    out[2 + k] = static_cast<uint8_t>(total >> (8 * k));
    out[10 + k] = static_cast<uint8_t>(pixels >> (8 * k));
  }
  return out;
}
