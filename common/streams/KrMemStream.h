// A device over a growable memory buffer: the record stream's blocks and
// the page cache are built in one.
#pragma once

#include "common/streams/KrIODevice.h"

class KrMemStream : public KrIODevice {
 public:
  // Over `buffer` (borrowed, `size` bytes) or, for a null buffer, over a new
  // zeroed heap buffer of `size` bytes (owned).
  KrMemStream(uint8_t* buffer, int32_t size);
  ~KrMemStream() override { freeBuffer(); }

  void freeBuffer();

  int32_t size() override { return static_cast<int32_t>(m_nCapacity); }
  uint8_t* data() override { return m_pBuffer; }
  // Reads stop at the capacity.
  int32_t readBlock(void* buffer, int32_t n) override;
  int32_t readUnits(uint16_t* buffer, int32_t n) override;  // machine order
  // Grows past the capacity; 0 (nothing changed) when growing fails.
  int32_t writeBlock(const void* buffer, int32_t n) override;
  int32_t writeUnits(const uint16_t* buffer, int32_t n) override {
    return n > 0 && n <= INT32_MAX / 2 ? writeBlock(buffer, 2 * n) : 0;
  }
  // A negative position is refused (the position stays).
  int32_t seek(int32_t position) override;
  int32_t skip(int32_t count) override { return seek(tell() + count); }
  int32_t tell() override { return static_cast<int32_t>(m_nPosition); }

  uint32_t writtenLength() const { return m_nWritten; }
  bool ownsBuffer() const { return m_bOwnsBuffer != 0; }

 private:
  bool grow(uint64_t needed);

  uint8_t* m_pBuffer = nullptr;  // owned when m_bOwnsBuffer
  uint32_t m_nPosition = 0;
  uint32_t m_nCapacity = 0;
  uint32_t m_bOwnsBuffer = 0;
  uint32_t m_nWritten = 0;  // the highest position ever written
};
