/*
 * Reads and writes the payloads of header-framed blocks, compressing the longer ones with zlib. A
 * reader parses the header first and passes it to KrReadBlockPayload, which tells stored from
 * compressed bytes by comparing the two lengths. KrWriteBlock collects a producer's output in a
 * memory stream and hands it to KrWriteBlockBytes; without that stream it writes straight to the
 * device and fills in the header last, which needs a device that can seek back.
 */
#include "common/streams/KrBlockHeader.h"

#include <zlib.h>

#include <new>

#include "common/context/KrHeap.h"
#include "common/streams/KrIODevice.h"
#include "common/streams/KrMemStream.h"
#include "common/streams/KrStreamIO.h"

namespace {

// zlib cannot expand a payload by more than about 1,032 to 1.
constexpr uint64_t kMaxExpansion = 1032;

uint8_t* ReadBytes(KrIODevice* device, int32_t n) {
  // An empty payload still gets a one-byte buffer, so null means failure and not "no bytes".
  auto* buffer = static_cast<uint8_t*>(KrMalloc(n > 0 ? n : 1));
  if (buffer == nullptr) return nullptr;
  if (n > 0 && device->readBlock(buffer, n) != n) {
    KrFree(buffer);
    return nullptr;
  }
  return buffer;
}

}  // namespace

uint8_t* KrReadBlockPayload(KrIODevice* device, const KrBlockHeader& header, int64_t remaining,
                            int32_t* length, bool keepStoredOnFailure) {
  if (length != nullptr) *length = 0;
  // The second limit keeps the cast to int32 below from going negative.
  if (device == nullptr || header.stored > remaining || header.stored > 0x7FFFFFFF) return nullptr;
  const int32_t stored = static_cast<int32_t>(header.stored);
  if (header.stored == header.raw) {
    uint8_t* bytes = ReadBytes(device, stored);
    if (bytes != nullptr && length != nullptr) *length = stored;
    return bytes;
  }
  uint8_t* packed = ReadBytes(device, stored);
  if (packed == nullptr) {
    // When no buffer could be had nothing was read, and this seek steps over the payload to the
    // next block.
    device->seek(static_cast<int32_t>(device->tell() + static_cast<int64_t>(stored)));
    return nullptr;
  }
  // Checked before allocating, since the raw length comes from the file: 10 stored bytes may claim
  // at most 10 x 1,032 + 64 = 10,384 raw bytes. The 64-bit constant keeps the product from
  // wrapping.
  const bool plausible = header.raw > 0 && header.raw <= kKrBlockRawCap &&
                         header.raw <= kMaxExpansion * header.stored + 64;
  if (plausible) {
    auto* unpacked = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(header.raw)));
    if (unpacked == nullptr) {
      // No room for the raw bytes: the block is dropped.
      KrFree(packed);
      return nullptr;
    }
    // Goes in as the buffer's capacity and comes back as the bytes produced; that second value is
    // the length reported, even when it is below header.raw.
    uLongf got = header.raw;
    if (uncompress(unpacked, &got, packed, static_cast<uLong>(stored)) == Z_OK) {
      KrFree(packed);
      if (length != nullptr) *length = static_cast<int32_t>(got);
      return unpacked;
    }
    KrFree(unpacked);
  }
  if (keepStoredOnFailure) {
    if (length != nullptr) *length = stored;
    // Ownership of the packed buffer passes to the caller here, so it is not freed.
    return packed;
  }
  KrFree(packed);
  return nullptr;
}

int32_t KrWriteBlockBytes(KrIODevice* device, uint8_t kind, uint32_t id, const uint8_t* payload,
                          int32_t length) {
  if (device == nullptr || length < 0 || (length > 0 && payload == nullptr)) return 0;
  // Both lengths start equal, which marks the payload as uncompressed; this stands if the buffer
  // or the compression fails below.
  KrBlockHeader header{kind, 1, id, static_cast<uint32_t>(length), static_cast<uint32_t>(length)};
  const uint8_t* body = payload;
  uint8_t* packed = nullptr;
  if (length > kKrBlockStoredLimit) {
    // The buffer of the format's writers: R + 12 + R / 1000 bytes.
    const double room = static_cast<double>(length) + 12.0 + static_cast<double>(length) * 0.001;
    // 2,000 payload bytes get 2,000 + 12 + 2 = 2,014. The sum is kept in double so that a length
    // near the int32 limit is caught here and not wrapped.
    if (room < 0x7FFFFFFF) {
      packed = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(room)));
    }
    if (packed != nullptr) {
      uLongf out = static_cast<uLongf>(room);
      if (compress(packed, &out, payload, static_cast<uLong>(length)) == Z_OK) {
        header.stored = static_cast<uint32_t>(out);
        body = packed;
      }
    }
  }
  int32_t written = KrWriteBlockHeader(device, header);
  if (written == kKrBlockHeaderSize && header.stored > 0) {
    const int32_t n = device->writeBlock(body, static_cast<int32_t>(header.stored));
    written = n == static_cast<int32_t>(header.stored) ? written + n : 0;
  } else if (written != kKrBlockHeaderSize) {
    written = 0;
  }
  // Freed only after the write, because body may point into it.
  KrFree(packed);
  return written;
}

int32_t KrWriteBlock(KrIODevice* device, uint8_t kind, uint32_t id, int32_t sizeHint,
                     KrBlockProducer produce, void* context) {
  if (device == nullptr || produce == nullptr) return 0;
  // Summed in 64 bits so that a hint near the int32 limit cannot wrap; a negative hint counts as
  // 0.
  const int64_t capacity = (sizeHint > 0 ? static_cast<int64_t>(sizeHint) : 0) + 1024;
  KrMemStream* stream = nullptr;
  if (capacity < 0x7FFFFFFF) {
    try {
      stream = new KrMemStream(nullptr, static_cast<int32_t>(capacity));
    } catch (const std::bad_alloc&) {
      stream = nullptr;
    }
  }
  if (stream != nullptr && stream->data() != nullptr) {
    const int32_t produced = produce(stream, context);
    // The producer's answer only decides whether there is a payload; its length is the stream
    // position, so the producer must leave the stream at the end of its output. An answer of 0 or
    // less writes a block with an empty payload.
    const int32_t length = produced > 0 ? stream->tell() : 0;
    const int32_t written = KrWriteBlockBytes(device, kind, id, stream->data(), length);
    delete stream;
    return written;
  }
  delete stream;
  // No memory stream: the records go straight to the device, uncompressed,
  // behind an absent record.
  const int32_t start = device->tell();
  // Holds the place with zero lengths until the payload's size is known.
  KrBlockHeader header{kind, 1, id, 0, 0};
  if (KrWriteBlockHeader(device, header) != kKrBlockHeaderSize) return 0;
  int32_t bytes = KrWriteU32(device, 0);
  const int32_t produced = produce(device, context);
  if (produced > 0) bytes += produced;
  const int32_t end = device->tell();
  // The four zero bytes count as payload: a start of 100 and 50 produced bytes end at 168, giving
  // 168 - 100 - 14 = 54. Equal lengths tell the reader not to inflate.
  header.stored = header.raw = static_cast<uint32_t>(end - start - kKrBlockHeaderSize);
  device->seek(start);
  KrWriteBlockHeader(device, header);
  // Back to the end, or the next block would overwrite this payload.
  device->seek(end);
  (void)bytes;
  return end - start;
}
