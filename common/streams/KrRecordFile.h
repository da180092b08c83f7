// Finds blocks in a .kmv viewer file: a header text, then blocks, each a
// 14-byte KrBlockHeader and its payload.
#pragma once

#include <cstdint>

#include "common/streams/KrBlockHeader.h"
#include "common/streams/KrFileDevice.h"
#include "common/text/KrString.h"

class KrRecordFile {
 public:
  // Opens the file "rb"; device() is null when that failed.
  KrRecordFile(const KrString& name, int32_t flag);
  ~KrRecordFile();
  KrRecordFile(const KrRecordFile&) = delete;
  KrRecordFile& operator=(const KrRecordFile&) = delete;

  // The first kind-1 block, decompressed (or as stored when it does not
  // decompress). Owned by the caller (KrFree); null and 0 when none.
  uint8_t* documentBlock(int32_t* length);
  // Every kind-2 block with id 0, each read whole into the next of
  // `capacity` slots of `buffers` (owned by the caller) with its length in
  // `lengths` (when given); blocks beyond the capacity are not read. Answers
  // the count and adds the bytes to `total` (when given).
  uint16_t sharedBlocks(int32_t* total, uint8_t** buffers, int32_t capacity,
                        int32_t* lengths = nullptr);
  // The first kind-2 block whose id is `page`, read whole; null and 0 when none.
  uint8_t* pageBlock(int32_t* length, uint32_t page);

  // The highest page number among the kind-2 blocks (0: no page).
  uint32_t pageCount();

  KrFileDevice* device() const { return m_pDevice; }

 private:
  // Positions the device on the first block; answers the file size, or -1.
  int64_t rewindToBlocks(int64_t* consumed);
  // Calls visit(header, bytes left after it) for every block with a raw
  // length, the device on its payload, until visit answers true; the walk
  // then goes on after the block's stored bytes.
  template <typename Visit>
  void walkBlocks(Visit visit);
  // Reads the payload of the block just passed: stored bytes, decompressed
  // when stored and raw lengths differ. Null when it cannot be read.
  uint8_t* readPayload(const KrBlockHeader& header, int64_t remaining, int32_t* length,
                       bool keepStoredOnFailure);

  KrString m_name;
  KrFileDevice* m_pDevice = nullptr;  // owned
};
