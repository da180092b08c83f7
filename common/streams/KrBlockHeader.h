// The blocks of the record stream: a 14-byte header and a payload that may be
// zlib-compressed.
//
//   offset  size    field
//   0       1       kind (1 document records, 2 a page list, 3 a page's
//                   drawing records; 4 and 16 read and dropped; others skipped)
//   1       1       flag (written 1, never read)
//   2       4       id: the page number of a kind-2 block, else 0
//   6       4       stored length: payload bytes that follow the header
//   10      4       raw length: the payload's length once decompressed
//   14      stored  payload
//
// A payload is compressed exactly when its stored and raw lengths differ; a
// writer compresses payloads over kKrBlockStoredLimit bytes with zlib's
// compress at the default level.
#pragma once

#include <cstdint>

class KrIODevice;

struct KrBlockHeader {
  uint8_t kind;  // 1 the document block, 2 page or shared blocks
  uint8_t flag;
  uint32_t id;      // page number of a kind-2 block; 0 for shared blocks
  uint32_t stored;  // bytes of payload on the device
  uint32_t raw;     // bytes once decompressed
};

constexpr int32_t kKrBlockHeaderSize = 14;
constexpr uint8_t kKrBlockDocument = 1;
constexpr uint8_t kKrBlockPage = 2;
constexpr uint8_t kKrBlockItems = 3;
// Payloads up to this many bytes are stored as they are.
constexpr int32_t kKrBlockStoredLimit = 1024;
// The largest payload a reader inflates: a raw length beyond it (or beyond
// what zlib can expand the stored bytes to) is never allocated.
constexpr uint32_t kKrBlockRawCap = 128u * 1024u * 1024u;

// Reads the payload of the block whose header was just read (the device
// stands on the payload, `remaining` bytes of which are left in the region
// or file). Answers a new heap block (KrFree) and its length, or null:
//  - a stored length beyond `remaining`, or an unreadable payload: null;
//  - stored == raw: the stored bytes;
//  - otherwise the bytes inflated into a buffer of the raw length; a raw
//    length over the cap counts as a payload that does not inflate;
//  - a payload that does not inflate: the stored bytes when
//    `keepStoredOnFailure`, else null.
// The device stands after the payload (or where reading stopped).
uint8_t* KrReadBlockPayload(KrIODevice* device, const KrBlockHeader& header, int64_t remaining,
                            int32_t* length, bool keepStoredOnFailure);

// Writes the payload bytes as a block: stored as they are up to
// kKrBlockStoredLimit bytes, compressed beyond it when compression helps.
// Answers the bytes written (header included), 0 when the device refused.
int32_t KrWriteBlockBytes(KrIODevice* device, uint8_t kind, uint32_t id, const uint8_t* payload,
                          int32_t length);

// Writes a block whose payload `produce` writes into the device it is given
// (answering the bytes it wrote). The payload is first serialised into a
// memory stream of `sizeHint` + 1024 bytes; when no such stream can be had,
// it is written straight to `device`, uncompressed, after a zero record
// header. Answers the bytes written, header included.
typedef int32_t (*KrBlockProducer)(KrIODevice* out, void* context);
int32_t KrWriteBlock(KrIODevice* device, uint8_t kind, uint32_t id, int32_t sizeHint,
                     KrBlockProducer produce, void* context);
