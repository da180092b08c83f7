/*
 * Finds blocks in a record stream made of a character count, that many two-byte characters, and
 * then headers each followed by a payload. Every lookup rewinds the one shared device and walks
 * the headers from the start, so lookups may come in any order but must not overlap. Payloads come
 * back in KrMalloc buffers that the caller has to release.
 */
#include "common/KrRecordFile.h"

#include <zlib.h>

#include "common/KrHeap.h"
#include "common/KrStreamIO.h"

namespace {
// zlib cannot expand a payload by more than about 1,032 to 1; a raw length
// beyond that is corrupt and is not allocated.
constexpr uint64_t kMaxExpansion = 1032;
}  // namespace

KrRecordFile::KrRecordFile(const KrString& name, int32_t flag) : m_name(name) {
  m_pDevice = new KrFileDevice(name);
  // A failed open leaves the device null; rewindToBlocks then answers -1 and the lookups find
  // nothing.
  if (!m_pDevice->open("rb", flag)) {
    delete m_pDevice;
    m_pDevice = nullptr;
  }
}

KrRecordFile::~KrRecordFile() {
  if (m_pDevice != nullptr) {
    m_pDevice->close();
    delete m_pDevice;
  }
}

// Returns the device size, or -1 on failure, and leaves the device at the first block header. With
// a count of 10, the blocks start at byte 2 + 20 = 22.
int64_t KrRecordFile::rewindToBlocks(int64_t* consumed) {
  if (m_pDevice == nullptr) return -1;
  m_pDevice->seek(0);
  const int64_t size = m_pDevice->size();
  uint16_t n = 0;
  if (KrReadU16(m_pDevice, &n) != 2) return -1;
  KrString header;
  KrReadChars(m_pDevice, header, n);
  *consumed = 2 + 2 * static_cast<int64_t>(n);
  m_pDevice->seek(static_cast<int32_t>(*consumed));
  return size;
}

uint8_t* KrRecordFile::readPayload(const KrBlockHeader& header, int64_t remaining, int32_t* length,
                                   bool keepStoredOnFailure) {
  // Refuses a payload longer than the rest of the device before allocating for it; the second test
  // keeps the cast to int32_t in range.
  if (header.stored > remaining || header.stored > 0x7FFFFFFF) return nullptr;
  const int32_t stored = static_cast<int32_t>(header.stored);
  if (header.stored == header.raw) {
    uint8_t* buffer = static_cast<uint8_t*>(KrMalloc(stored > 0 ? stored : 1));
    if (buffer == nullptr) return nullptr;
    if (m_pDevice->readBlock(buffer, stored) != stored) {
      KrFree(buffer);
      return nullptr;
    }
    *length = stored;
    return buffer;
  }
  // The 64 bytes of slack leave room for very small payloads: 100 stored bytes may claim up to
  // 103,264. With keepStoredOnFailure an implausible raw length is no failure yet, as the stored
  // bytes can still be handed back.
  if (header.raw > 0x7FFFFFFF || header.raw > kMaxExpansion * header.stored + 64) {
    if (!keepStoredOnFailure) return nullptr;
  }
  uint8_t* packed = static_cast<uint8_t*>(KrMalloc(stored > 0 ? stored : 1));
  if (packed == nullptr) return nullptr;
  if (m_pDevice->readBlock(packed, stored) != stored) {
    KrFree(packed);
    return nullptr;
  }
  // Tested again because an implausible length gets this far when keepStoredOnFailure is set.
  if (header.raw <= 0x7FFFFFFF && header.raw <= kMaxExpansion * header.stored + 64) {
    uint8_t* unpacked = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(header.raw)));
    if (unpacked != nullptr) {
      // Goes in as the buffer's capacity and comes out as the bytes really produced, which is the
      // length reported.
      uLongf got = header.raw;
      if (uncompress(unpacked, &got, packed, static_cast<uLong>(stored)) == Z_OK) {
        KrFree(packed);
        *length = static_cast<int32_t>(got);
        return unpacked;
      }
      KrFree(unpacked);
    }
  }
  // Reached when the raw length was refused, memory ran out or inflating failed; ownership of the
  // packed buffer then passes to the caller.
  if (keepStoredOnFailure) {
    *length = stored;
    return packed;
  }
  KrFree(packed);
  return nullptr;
}

uint8_t* KrRecordFile::documentBlock(int32_t* length) {
  if (length != nullptr) *length = 0;
  int64_t consumed = 0;
  const int64_t size = rewindToBlocks(&consumed);
  // Runs only while a whole header still fits; a size of -1 skips the loop.
  while (size >= 0 && consumed + kKrBlockHeaderSize <= size) {
    KrBlockHeader h;
    if (KrReadBlockHeader(m_pDevice, &h) != kKrBlockHeaderSize) break;
    consumed += kKrBlockHeaderSize;
    if (h.raw == 0) continue;
    // The first block of this kind settles the search, even if its payload cannot be read and the
    // result is null.
    if (h.kind == 1) {
      int32_t n = 0;
      uint8_t* block = readPayload(h, size - consumed, &n, true);
      if (block != nullptr && length != nullptr) *length = n;
      return block;
    }
    consumed += h.stored;
    // A stored length reaching past the end is clamped for the seek, and the loop condition then
    // ends the walk.
    m_pDevice->seek(static_cast<int32_t>(consumed < size ? consumed : size));
  }
  return nullptr;
}

// Adds to *total without clearing it, so the caller must set it beforehand. An unreadable block is
// skipped and the walk goes on; each buffer stored belongs to the caller.
uint16_t KrRecordFile::sharedBlocks(int32_t* total, uint8_t** buffers, int32_t capacity) {
  uint16_t count = 0;
  int64_t consumed = 0;
  const int64_t size = rewindToBlocks(&consumed);
  while (size >= 0 && consumed + kKrBlockHeaderSize <= size) {
    KrBlockHeader h;
    if (KrReadBlockHeader(m_pDevice, &h) != kKrBlockHeaderSize) break;
    consumed += kKrBlockHeaderSize;
    if (h.raw == 0) continue;
    if (h.kind == 2 && h.id == 0 && buffers != nullptr && count < capacity && count < 0xFFFF) {
      int32_t n = 0;
      uint8_t* block = readPayload(h, size - consumed, &n, false);
      if (block != nullptr) {
        buffers[count++] = block;
        if (total != nullptr) *total += n;
      }
    }
    // The next position comes from the header, not from what was read, so skipped and failed
    // payloads are stepped over alike.
    consumed += h.stored;
    m_pDevice->seek(static_cast<int32_t>(consumed < size ? consumed : size));
  }
  return count;
}

uint8_t* KrRecordFile::pageBlock(int32_t* length, uint32_t page) {
  if (length != nullptr) *length = 0;
  int64_t consumed = 0;
  const int64_t size = rewindToBlocks(&consumed);
  while (size >= 0 && consumed + kKrBlockHeaderSize <= size) {
    KrBlockHeader h;
    if (KrReadBlockHeader(m_pDevice, &h) != kKrBlockHeaderSize) break;
    consumed += kKrBlockHeaderSize;
    if (h.raw == 0) continue;
    // Shared blocks carry id 0, so asking for page 0 yields the first of them.
    if (h.kind == 2 && h.id == page) {
      int32_t n = 0;
      uint8_t* block = readPayload(h, size - consumed, &n, false);
      if (block != nullptr && length != nullptr) *length = n;
      return block;
    }
    consumed += h.stored;
    m_pDevice->seek(static_cast<int32_t>(consumed < size ? consumed : size));
  }
  return nullptr;
}
