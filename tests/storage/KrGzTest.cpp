// gzip reading: members back to back, truncation, seeking, headers with
// optional fields, file regions and the whole-block helper.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "common/context/KrFile.h"
#include "common/context/KrHeap.h"
#include "storage/KrGz.h"
#include "tests/common/KrFileTestDir.h"
#include "tests/common/KrTestHeap.h"
#include "tests/storage/ZipFixture.h"

namespace {

std::string Gzip(const std::string& data, int level = 6) {
  return zipfx::Deflate(data, level, 15 + 16);
}

std::string Text(size_t n, int seed) {
  std::string s;
  uint32_t x = static_cast<uint32_t>(seed);
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s.push_back(static_cast<char>('a' + (x >> 16) % 7));
  }
  return s;
}

std::string ReadAll(KrGzState* state, int32_t step) {
  std::string out;
  std::string buffer(step, '\0');
  int32_t got;
  while ((got = KrGzRead(state, &buffer[0], step)) > 0) out.append(buffer, 0, got);
  return out;
}

using KrGzTest = KrTestHeap;

TEST_F(KrGzTest, MembersBackToBackReadAsOneStream) {
  const std::string a = Text(100000, 1), b = Text(5000, 2);
  const std::string both = Gzip(a) + Gzip(b) + "trailing garbage";
  for (int32_t step : {1000, 40000}) {  // buffered and straight into the caller's buffer
    KrGzState* state = KrGzOpen(both.data(), static_cast<uint32_t>(both.size()), "rb");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(ReadAll(state, step), a + b) << step;
    EXPECT_EQ(KrGzTell(state), static_cast<int64_t>(a.size() + b.size()));
    EXPECT_EQ(KrGzClose(state), kKrGzOk);
  }
}

TEST_F(KrGzTest, TruncatedMemberDeliversWhatWasDecoded) {
  const std::string a = Text(50000, 3);
  const std::string whole = Gzip(a, 1);
  const std::string cut = whole.substr(0, whole.size() / 2);
  KrGzState* state = KrGzOpen(cut.data(), static_cast<uint32_t>(cut.size()), "rb");
  std::string buffer(100000, '\0');
  const int32_t got = KrGzRead(state, &buffer[0], 100000);
  ASSERT_GT(got, 0);
  EXPECT_LT(got, 50000);
  EXPECT_EQ(buffer.substr(0, got), a.substr(0, got));
  const char* message = nullptr;
  EXPECT_EQ(KrGzError(state, &message), kKrGzBufError);
  EXPECT_STREQ(message, "unexpected end of file");
  EXPECT_EQ(KrGzRead(state, &buffer[0], 100), 0);
  KrGzClose(state);
}

TEST_F(KrGzTest, SeekingForwardBackwardAndRefusedOrigins) {
  const std::string a = Text(70000, 4);
  const std::string z = Gzip(a);
  KrGzState* state = KrGzOpen(z.data(), static_cast<uint32_t>(z.size()), "rb");
  char buffer[16];
  EXPECT_EQ(KrGzSeek(state, 60000, 0), 60000);
  EXPECT_EQ(KrGzTell(state), 60000);
  ASSERT_EQ(KrGzRead(state, buffer, 16), 16);
  EXPECT_EQ(std::string(buffer, 16), a.substr(60000, 16));
  EXPECT_EQ(KrGzSeek(state, -60000, 1), 16);  // backward: rewind and skip
  ASSERT_EQ(KrGzRead(state, buffer, 16), 16);
  EXPECT_EQ(std::string(buffer, 16), a.substr(16, 16));
  EXPECT_EQ(KrGzSeek(state, 0, 2), -1);
  EXPECT_EQ(KrGzSeek(state, -100, 0), -1);
  EXPECT_EQ(KrGzRead(state, buffer, -1), -1);
  KrGzClose(state);
}

TEST_F(KrGzTest, DataThatIsNotGzipEndsAtOnce) {
  const std::string plain = "not compressed at all";
  KrGzState* state = KrGzOpen(plain.data(), static_cast<uint32_t>(plain.size()), "rb");
  char buffer[64];
  EXPECT_EQ(KrGzRead(state, buffer, 64), 0);
  KrGzClose(state);
  EXPECT_EQ(KrGzOpen(plain.data(), 4, "r+"), nullptr);
  EXPECT_EQ(KrGzOpen(plain.data(), 4, "wb"), nullptr);
}

TEST_F(KrGzTest, HeaderFieldsAreBoundedByTheInput) {
  // FEXTRA with a length far past the block, FNAME and FCOMMENT without their NUL.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"extra past the end", std::string("\x1F\x8B\x08\x04\0\0\0\0\0\x03\xFF\xFF" "abc", 15)},
      {"name without NUL", std::string("\x1F\x8B\x08\x08\0\0\0\0\0\x03" "name", 14)},
      {"comment without NUL", std::string("\x1F\x8B\x08\x10\0\0\0\0\0\x03" "comment", 17)},
      {"header only", std::string("\x1F\x8B", 2)},
  };
  for (const Case& c : cases) {
    KrGzState* state = KrGzOpen(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), "rb");
    char buffer[256];
    EXPECT_LE(KrGzRead(state, buffer, sizeof buffer), 0) << c.what;
    KrGzClose(state);
    uint8_t* out = reinterpret_cast<uint8_t*>(1);
    EXPECT_EQ(GunzipMemory(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), &out), 0u) << c.what;
    EXPECT_EQ(out, reinterpret_cast<uint8_t*>(1)) << c.what;
  }
}

TEST_F(KrGzTest, GunzipMemoryGrowsItsBuffer) {
  // An output of exactly twice the input enlarges once; a 1000:1 ratio a few times.
  // Incompressible bytes plus a run of zeros: the run's length is searched
  // until the data is exactly twice its gzip size.
  std::string noise;
  uint32_t x = 7;
  for (int i = 0; i < 2000; ++i) {
    x = x * 1103515245u + 12345u;
    noise.push_back(static_cast<char>(x >> 23));
  }
  std::string exact;
  for (size_t zeros = 1000; zeros < 6000 && exact.empty(); ++zeros) {
    const std::string data = noise + std::string(zeros, '\0');
    const std::string z = Gzip(data, 9);
    if (data.size() != 2 * z.size()) continue;
    exact = z;
    uint8_t* out = nullptr;
    ASSERT_EQ(GunzipMemory(z.data(), static_cast<uint32_t>(z.size()), &out), data.size());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), data.size()), data);
    KrFree(out);
  }
  EXPECT_FALSE(exact.empty()) << "no data of exactly twice its gzip size was found";
  const std::string zeros(3000000, '\0');
  const std::string z = Gzip(zeros, 9);
  uint8_t* out = nullptr;
  ASSERT_EQ(GunzipMemory(z.data(), static_cast<uint32_t>(z.size()), &out), zeros.size());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), zeros.size()), zeros);
  KrFree(out);
}

TEST_F(KrGzTest, ReadsARegionOfAnEngineFile) {
  KrFileTestDir dir;
  const std::string a = Text(30000, 5);
  dir.write("region.bin", "HEADER--" + Gzip(a) + "--TAIL");
  KrFile* file = KrFileOpen(dir.file("region.bin").c_str(), "rb", 0, 1, 0);
  ASSERT_NE(file, nullptr);
  KrFileSeek(file, 8, 0);
  KrGzState* state = KrGzOpenFile(file, "rb");
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(ReadAll(state, 5000), a);
  EXPECT_EQ(KrGzSeek(state, 10, 0), 10);  // rewinds to the region's start
  char buffer[8];
  ASSERT_EQ(KrGzRead(state, buffer, 8), 8);
  EXPECT_EQ(std::string(buffer, 8), a.substr(10, 8));
  KrGzClose(state);
  EXPECT_EQ(KrFileClose(file), 0);  // still open: the caller's
}

}  // namespace
