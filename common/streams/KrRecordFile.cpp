/*
 * Each query rewinds the device and walks the file from its first block, so no index is kept and
 * queries do not depend on one another. walkBlocks() counts the consumed bytes itself and seeks by
 * that count after a visit, which lets a visitor read all, part or none of a payload. When the
 * file could not be opened, rewindToBlocks() answers -1 and the queries come back empty.
 */
#include "common/streams/KrRecordFile.h"

#include "common/context/KrHeap.h"
#include "common/streams/KrStreamIO.h"

KrRecordFile::KrRecordFile(const KrString& name, int32_t flag) : m_name(name) {
  m_pDevice = new KrFileDevice(name);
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
  return KrReadBlockPayload(m_pDevice, header, remaining, length, keepStoredOnFailure);
}

template <typename Visit>
void KrRecordFile::walkBlocks(Visit visit) {
  int64_t consumed = 0;
  const int64_t size = rewindToBlocks(&consumed);
  while (size >= 0 && consumed + kKrBlockHeaderSize <= size) {
    KrBlockHeader h;
    if (KrReadBlockHeader(m_pDevice, &h) != kKrBlockHeaderSize) break;
    consumed += kKrBlockHeaderSize;
    if (h.raw == 0) continue;  // only its header is consumed
    if (visit(h, size - consumed)) return;
    // The stored length is an unsigned 32-bit value from the file, so the sum is kept in 64 bits.
    // If it passes the end, the seek is held at the file size and the loop test then ends the
    // walk.
    consumed += h.stored;
    m_pDevice->seek(static_cast<int32_t>(consumed < size ? consumed : size));
  }
}

uint8_t* KrRecordFile::documentBlock(int32_t* length) {
  if (length != nullptr) *length = 0;
  uint8_t* block = nullptr;
  walkBlocks([&](const KrBlockHeader& h, int64_t remaining) {
    if (h.kind != kKrBlockDocument) return false;
    int32_t n = 0;
    // The walk stops here even if the payload cannot be read; a later document block is not tried.
    block = readPayload(h, remaining, &n, true);
    if (block != nullptr && length != nullptr) *length = n;
    return true;
  });
  return block;
}

uint16_t KrRecordFile::sharedBlocks(int32_t* total, uint8_t** buffers, int32_t capacity,
                                    int32_t* lengths) {
  uint16_t count = 0;
  walkBlocks([&](const KrBlockHeader& h, int64_t remaining) {
    // The 0xFFFF test keeps the 16-bit count from wrapping. Once the slots are full the walk still
    // runs to the end, but reads no more payloads.
    if (h.kind == kKrBlockPage && h.id == 0 && buffers != nullptr && count < capacity && count < 0xFFFF) {
      int32_t n = 0;
      uint8_t* block = readPayload(h, remaining, &n, false);
      // A block that cannot be read takes no slot, so the filled slots stay contiguous.
      if (block != nullptr) {
        if (lengths != nullptr) lengths[count] = n;
        buffers[count++] = block;
        // Added to whatever the caller had there; the caller sets the starting value.
        if (total != nullptr) *total += n;
      }
    }
    return false;
  });
  return count;
}

uint8_t* KrRecordFile::pageBlock(int32_t* length, uint32_t page) {
  if (length != nullptr) *length = 0;
  uint8_t* block = nullptr;
  walkBlocks([&](const KrBlockHeader& h, int64_t remaining) {
    if (h.kind != kKrBlockPage || h.id != page) return false;
    int32_t n = 0;
    block = readPayload(h, remaining, &n, false);
    if (block != nullptr && length != nullptr) *length = n;
    return true;
  });
  return block;
}

uint32_t KrRecordFile::pageCount() {
  // Ids 1, 2 and 5 give 5, not 3, so a page below the result may have no block. Shared blocks,
  // with id 0, never raise it.
  uint32_t pages = 0;
  walkBlocks([&](const KrBlockHeader& h, int64_t remaining) {
    // A block that runs past the end of the file holds no page.
    if (h.kind == kKrBlockPage && h.id > pages && h.stored <= remaining) pages = h.id;
    return false;
  });
  return pages;
}
