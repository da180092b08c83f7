// The record stream's framing: record bodies read within their lengths,
// sequences of records, and blocks stored or compressed.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "common/streams/KrBlockHeader.h"
#include "common/context/KrHeap.h"
#include "common/streams/KrMemStream.h"
#include "common/streams/KrRecordStream.h"
#include "common/streams/KrStreamIO.h"
#include "tests/common/KrTestHeap.h"

namespace {

// Record bytes are laid out by hand with Header and Append, wrapped in a KrMemStream and compared
// with what the reading side makes of them. The tests climb from one record body read by
// Versioned, through KrReadRecords walking a region of records, to blocks holding stored or
// compressed bytes. The writing side is checked against exact bytes or by reading its output back,
// which needs a seek to 0 first. After a test the fixture releases the auxiliary and main pools
// before the base teardown runs.
class RecordStream : public KrTestHeap {
 protected:
  void TearDown() override {
    KrAuxRelease();
    KrHeapReleaseMainPool();
    KrTestHeap::TearDown();
  }
};

// The header is one little-endian word: type in the top byte, length in the low 24 bits. Header(1,
// 8) gives 08 00 00 01. A length above 0xFFFFFF would spill into the type.
std::vector<uint8_t> Header(uint8_t type, uint32_t length) {
  const uint32_t word = (static_cast<uint32_t>(type) << 24) | length;
  return {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word >> 16),
          static_cast<uint8_t>(word >> 24)};
}

void Append(std::vector<uint8_t>* out, const std::vector<uint8_t>& more) {
  out->insert(out->end(), more.begin(), more.end());
}

// Copies from the start of the buffer whatever the stream's position is; n must not exceed the
// bytes written.
std::vector<uint8_t> Written(KrMemStream& s, int32_t n) { return std::vector<uint8_t>(s.data(), s.data() + n); }

// A record with a 4-byte field, then two appended 2-byte fields.
struct Versioned {
  // The defaults differ from the values in the test bodies, so a field that was not read shows up
  // as such.
  int32_t a = -1;
  uint16_t b = 7;
  uint16_t c = 9;
  int32_t read(KrIODevice* d, uint32_t length) {
    KrRecordReader body(d, length);
    body.i32(&a);
    // The limit is the offset where the field starts. With a body of 6 bytes, longerThan(4) lets b
    // be read and longerThan(6) keeps c at 9.
    if (body.longerThan(4)) body.u16(&b);
    if (body.longerThan(6)) body.u16(&c);
    return body.finish();
  }
};

TEST_F(RecordStream, BodiesLongerOrShorterThanTheReaderKnows) {
  struct Case {
    std::vector<uint8_t> body;
    int32_t a;
    uint16_t b, c;
    // Bytes taken up by known fields, not the body's length: the 10-byte body gives 4 + 2 + 2 = 8.
    int32_t understood;
  } cases[] = {
      {{1, 0, 0, 0, 2, 0, 3, 0, 0xEE, 0xEE}, 1, 2, 3, 8},  // two trailing bytes it does not know
      {{1, 0, 0, 0, 2, 0}, 1, 2, 9, 6},                    // the last field missing: its default
      {{1, 0, 0, 0}, 1, 7, 9, 4},
      {{1, 0}, -1, 7, 9, 0},  // a field cut in two is not read at all
  };
  for (const Case& k : cases) {
    std::vector<uint8_t> bytes = Header(1, static_cast<uint32_t>(k.body.size()));
    Append(&bytes, k.body);
    // Its bytes are 0, 0, 0, 2, so reading past a body finds data instead of the end of the
    // stream. The body {1, 0} would then give a = 1 instead of -1.
    Append(&bytes, Header(2, 0));  // what follows the record
    KrMemStream s(bytes.data(), static_cast<int32_t>(bytes.size()));
    // Versioned::read expects the stream at the body, so the header is passed over here.
    s.skip(4);
    Versioned v;
    EXPECT_EQ(v.read(&s, static_cast<uint32_t>(k.body.size())), k.understood);
    EXPECT_EQ(v.a, k.a);
    EXPECT_EQ(v.b, k.b);
    EXPECT_EQ(v.c, k.c);
    EXPECT_EQ(s.tell(), 4 + static_cast<int32_t>(k.body.size())) << "positioned after the whole body";
  }
}

TEST_F(RecordStream, AShortStreamNeverLeavesTheLastRecordsValues) {
  // Two records through one reader object each: the second body is cut by
  // the end of the stream, so its fields keep their own defaults.
  std::vector<uint8_t> bytes = Header(1, 8);
  Append(&bytes, {5, 0, 0, 0, 6, 0, 7, 0});
  Append(&bytes, Header(1, 8));
  // The header promises 8 bytes but 3 are left. The walk cuts the length to 3, which is too short
  // for the 4-byte field, so a stays -1 and does not become 8.
  Append(&bytes, {8, 0, 0});  // the stream ends here
  KrMemStream s(bytes.data(), static_cast<int32_t>(bytes.size()));
  std::vector<Versioned> read;
  KrReadRecords(&s, static_cast<uint32_t>(bytes.size()), [&](uint8_t, uint32_t length) {
    // A fresh object per record; reusing one would let the 5 and 6 of the first record show
    // through in the second.
    read.emplace_back();
    read.back().read(&s, length);
  });
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].a, 5);
  EXPECT_EQ(read[1].a, -1);
  EXPECT_EQ(read[1].b, 7);
}

TEST_F(RecordStream, SequencesPassOverAbsentAndUnknownRecords) {
  std::vector<uint8_t> bytes;
  // A record of length 0 is not handed to the callback, which is why two of the three records are
  // seen.
  Append(&bytes, Header(9, 0));  // absent: costs its 4 bytes
  Append(&bytes, Header(200, 3));
  Append(&bytes, {1, 2, 3});
  Append(&bytes, Header(1, 4));
  Append(&bytes, {4, 0, 0, 0});
  KrMemStream s(bytes.data(), static_cast<int32_t>(bytes.size()));
  std::vector<std::pair<int, uint32_t>> seen;
  KrReadRecords(&s, static_cast<uint32_t>(bytes.size()), [&](uint8_t type, uint32_t length) {
    seen.emplace_back(type, length);
    if (type == 200) {
      uint8_t b = 0;
      KrReadU8(&s, &b);  // reads less than the body: the walk still goes on right
    }
  });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], std::make_pair(200, 3u));
  EXPECT_EQ(seen[1], std::make_pair(1, 4u));
  // The walk goes to the end of a body by its length, not by what the callback read: 4 + (4 + 3) +
  // (4 + 4) = 19.
  EXPECT_EQ(s.tell(), static_cast<int32_t>(bytes.size()));

  // A region of nothing but zero headers ends; so does one whose last
  // header claims more than the region holds.
  std::vector<uint8_t> zeros(4000, 0);
  // 4000 zero bytes are 1000 absent records: the callback is not called, yet the walk still moves
  // on 4 bytes at a time and ends.
  KrMemStream z(zeros.data(), static_cast<int32_t>(zeros.size()));
  int calls = 0;
  KrReadRecords(&z, 4000, [&](uint8_t, uint32_t) { ++calls; });
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(z.tell(), 4000);
  // The largest length 24 bits can hold, in a region of 6 bytes: after the 4-byte header 2 remain.
  std::vector<uint8_t> claim = Header(1, 0xFFFFFF);
  Append(&claim, {1, 2});
  KrMemStream c(claim.data(), static_cast<int32_t>(claim.size()));
  uint32_t body = 0;
  KrReadRecords(&c, static_cast<uint32_t>(claim.size()), [&](uint8_t, uint32_t length) { body = length; });
  EXPECT_EQ(body, 2u) << "a body is cut to what the region holds";
}

TEST_F(RecordStream, WritersFillTheHeaderAfterTheBody) {
  KrMemStream s(nullptr, 16);
  KrRecordWriter w(&s, 77);
  w.u8(1);
  w.u16(0x0302);
  const KrString text("ab");
  w.text(text, 4);  // two units past the text are written as 0
  // The body is 1 + 2 + 4 * 2 = 11 bytes, and finish counts the 4-byte header too. The 11 in the
  // header is known only now, so it is written last.
  EXPECT_EQ(w.finish(), 4 + 11);
  EXPECT_EQ(Written(s, 15), (std::vector<uint8_t>{11, 0, 0, 77, 1, 2, 3, 'a', 0, 'b', 0, 0, 0, 0, 0}));
  // Filling in the header must leave the stream behind the body, or the next record would
  // overwrite this one.
  EXPECT_EQ(s.tell(), 15);
}

TEST_F(RecordStream, BlocksAreCompressedBeyond1024Bytes) {
  struct Case {
    int32_t size;
    bool compressed;
  } cases[] = {{0, false}, {1024, false}, {1025, true}, {50000, true}};
  for (const Case& k : cases) {
    // A single repeated byte packs well, so a compressed block surely has a stored length
    // different from the raw one.
    std::vector<uint8_t> payload(static_cast<size_t>(k.size), 'x');
    KrMemStream s(nullptr, 64);
    const int32_t n = KrWriteBlockBytes(&s, 3, 0, payload.data(), k.size);
    s.seek(0);
    KrBlockHeader h;
    ASSERT_EQ(KrReadBlockHeader(&s, &h), kKrBlockHeaderSize);
    EXPECT_EQ(h.kind, 3);
    EXPECT_EQ(h.flag, 1);
    EXPECT_EQ(h.raw, static_cast<uint32_t>(k.size));
    // Equal lengths are what marks a block as not compressed; there is no other sign of it checked
    // here.
    EXPECT_EQ(h.stored != h.raw, k.compressed) << k.size;
    EXPECT_EQ(n, kKrBlockHeaderSize + static_cast<int32_t>(h.stored));
    int32_t length = -1;
    uint8_t* back = KrReadBlockPayload(&s, h, n - kKrBlockHeaderSize, &length, false);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(length, k.size);
    // data() of an empty vector may be null, which memcmp must not be given, so size 0 skips the
    // comparison. The payload pointer itself is non-null even then.
    EXPECT_EQ(k.size == 0 || std::memcmp(back, payload.data(), payload.size()) == 0, true);
    KrFree(back);
  }
}

TEST_F(RecordStream, BlockPayloadsOfHostileHeaders) {
  // zlib bytes in a block whose lengths agree are taken as they are.
  std::vector<uint8_t> text(2000, 'q');
  // compressBound gives the worst case; compress then sets the real length and the buffer is cut
  // to it.
  uLongf packedLength = compressBound(2000);
  std::vector<uint8_t> packed(packedLength);
  ASSERT_EQ(compress(packed.data(), &packedLength, text.data(), 2000), Z_OK);
  packed.resize(packedLength);
  struct Case {
    const char* what;
    uint32_t stored, raw;
    // Bytes left for the payload. A stored length beyond it is refused even when keep is set.
    int64_t remaining;
    // Decides what happens when the bytes do not unpack to the raw length: true hands back the
    // stored bytes, false gives no payload. The 2000 bytes behind a declared 1999 thus come back
    // still packed.
    bool keep;
    int32_t length;  // -1: no payload
  } cases[] = {
      {"stored equals raw, zlib bytes or not", static_cast<uint32_t>(packedLength),
       static_cast<uint32_t>(packedLength), static_cast<int64_t>(packedLength), false,
       static_cast<int32_t>(packedLength)},
      {"a proper compressed block", static_cast<uint32_t>(packedLength), 2000, static_cast<int64_t>(packedLength),
       false, 2000},
      {"stored past the end", static_cast<uint32_t>(packedLength) + 1, 2000, static_cast<int64_t>(packedLength),
       true, -1},
      {"1 GB declared raw, kept as stored", static_cast<uint32_t>(packedLength), 1u << 30,
       static_cast<int64_t>(packedLength), true, static_cast<int32_t>(packedLength)},
      {"1 GB declared raw, dropped", static_cast<uint32_t>(packedLength), 1u << 30,
       static_cast<int64_t>(packedLength), false, -1},
      {"a raw length that does not match", static_cast<uint32_t>(packedLength), 1999,
       static_cast<int64_t>(packedLength), true, static_cast<int32_t>(packedLength)},
  };
  for (const Case& k : cases) {
    KrMemStream s(packed.data(), static_cast<int32_t>(packed.size()));
    const KrBlockHeader h{3, 1, 0, k.stored, k.raw};
    // No case expects -7, so a failed read is seen to set the length to 0 itself.
    int32_t length = -7;
    uint8_t* payload = KrReadBlockPayload(&s, h, k.remaining, &length, k.keep);
    if (k.length < 0) {
      EXPECT_EQ(payload, nullptr) << k.what;
      EXPECT_EQ(length, 0) << k.what;
    } else {
      ASSERT_NE(payload, nullptr) << k.what;
      EXPECT_EQ(length, k.length) << k.what;
    }
    KrFree(payload);
  }
}

// Each record takes 4 + 700 bytes, so the sum returned is 1408, the size the round trip passes to
// KrWriteBlock. Changing the count or the body length means changing that number too.
int32_t ProduceTwoRecords(KrIODevice* out, void*) {
  int32_t n = 0;
  for (int i = 0; i < 2; ++i) {
    KrRecordWriter w(out, 5);
    for (int k = 0; k < 700; ++k) w.u8(static_cast<uint8_t>(k));
    n += w.finish();
  }
  return n;
}

TEST_F(RecordStream, ABlockOfRecordsRoundTrips) {
  KrMemStream s(nullptr, 64);
  // 1408 is above the 1024-byte limit, so this block goes through compression.
  const int32_t n = KrWriteBlock(&s, 3, 0, 1408, ProduceTwoRecords, nullptr);
  ASSERT_GT(n, kKrBlockHeaderSize);
  EXPECT_EQ(s.tell(), n);
  s.seek(0);
  KrBlockHeader h;
  KrReadBlockHeader(&s, &h);
  EXPECT_EQ(h.raw, 1408u);
  EXPECT_LT(h.stored, h.raw);
  int32_t length = 0;
  uint8_t* payload = KrReadBlockPayload(&s, h, n - kKrBlockHeaderSize, &length, false);
  ASSERT_NE(payload, nullptr);
  // The unpacked payload is itself a region of records. It belongs to the caller and has to
  // outlive this stream, so it is freed last.
  KrMemStream body(payload, length);
  int records = 0;
  KrReadRecords(&body, static_cast<uint32_t>(length), [&](uint8_t type, uint32_t size) {
    EXPECT_EQ(type, 5);
    EXPECT_EQ(size, 700u);
    ++records;
  });
  EXPECT_EQ(records, 2);
  KrFree(payload);
}

}  // namespace
