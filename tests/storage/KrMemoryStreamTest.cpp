// Memory streams: writing in pieces, growing past the capacity, positions,
// and reading back through the ordinary stream reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/KrStorage.h"
#include "storage/KrStream.h"
#include "tests/common/KrTestHeap.h"

namespace {

std::string Pattern(size_t n, int seed) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>((i * 31 + seed) & 0xFF));
  return s;
}

std::string ReadBack(KrStream* s, uint32_t n) {
  std::string out(n, '\0');
  EXPECT_EQ(s->seek(0), 1);
  out.resize(s->read(&out[0], n));
  return out;
}

class KrMemoryStreamTest : public KrTestHeap {};

TEST_F(KrMemoryStreamTest, PiecesWrittenInOrderMakeOneExtent) {
  // capacity, pieces, expected size
  struct Row {
    uint32_t capacity;
    std::vector<uint32_t> pieces;
    uint32_t size;
  };
  const Row rows[] = {
      {1000, {512, 488}, 1000},
      {1000, {600}, 1000},        // the size stays the capacity
      {100, {64, 64, 64}, 192},   // grows past the capacity
      {1, {5000, 70000}, 75000},  // grows a lot
  };
  for (const Row& r : rows) {
    KrStream* s = new KrStream("WordDocument", r.capacity);
    ASSERT_NE(s, nullptr);
    std::string all;
    int seed = 0;
    for (uint32_t piece : r.pieces) {
      const std::string data = Pattern(piece, ++seed);
      EXPECT_EQ(s->write(data.data(), piece), piece);
      all += data;
    }
    EXPECT_EQ(s->extentCount(), 1u) << r.capacity;
    EXPECT_EQ(s->size(), r.size) << r.capacity;
    EXPECT_EQ(s->tell(), static_cast<uint32_t>(all.size())) << r.capacity;
    EXPECT_STREQ(s->name(), "WordDocument");
    EXPECT_EQ(ReadBack(s, static_cast<uint32_t>(all.size())), all) << r.capacity;
    // Reading past the written bytes ends at the last extent.
    EXPECT_EQ(ReadBack(s, static_cast<uint32_t>(all.size()) + 10).size(), all.size());
    delete s;
  }
}

TEST_F(KrMemoryStreamTest, EmptyAndRefusedWrites) {
  KrStream* s = new KrStream("Empty", 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->size(), 0u);
  EXPECT_EQ(s->write(nullptr, 10), 0u);
  EXPECT_EQ(s->write("x", 0), 0u);
  char byte = 0;
  EXPECT_EQ(s->read(&byte, 1), 0u);
  delete s;
  // A name longer than the field is cut.
  KrStream* longName = new KrStream("0123456789012345678901234567890123456789", 8);
  ASSERT_NE(longName, nullptr);
  EXPECT_EQ(std::string(longName->name()).size(), 31u);
  delete longName;
}

}  // namespace
