// The built-in font data helpers: the windowed inflating reader (whole
// reads, small reads, damaged and short data) and the coverage buffer's
// fills and its row and span resolves.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "common/KrTestHeap.h"
#include "pdf/font/PdfCoverageBuffer.h"
#include "pdf/font/PdfInflateReader.h"

namespace {

// n bytes that compress to roughly n / 4.
std::string Sample(size_t n) {
  std::string s;
  uint32_t r = 12345;
  for (size_t i = 0; i < n; ++i) {
    r = r * 1103515245u + 12345u;
    s += char('a' + ((r >> 16) % 4 == 0 ? (r >> 20) % 26 : i % 3));
  }
  return s;
}

std::string Compress(const std::string& s) {
  uLongf n = compressBound(uLong(s.size()));
  std::string out(n, '\0');
  compress(reinterpret_cast<Bytef*>(&out[0]), &n, reinterpret_cast<const Bytef*>(s.data()),
           uLong(s.size()));
  out.resize(n);
  return out;
}

KrArray ArrayOf(const std::string& s) {
  KrArray a;
  a.duplicate(reinterpret_cast<const uint8_t*>(s.data()), uint32_t(s.size()));
  return a;
}

// Everything the reader gives for requests of `chunk` bytes.
std::string ReadAll(const std::string& compressed, int32_t chunk, int* lastResult) {
  PdfInflateReader r(ArrayOf(compressed));
  std::string out;
  std::vector<uint8_t> buf(size_t(chunk) + 8);
  int32_t got = 0;
  for (int guard = 0; guard < 1 << 20 && (got = r.read(buf.data(), 8, chunk)) > 0; ++guard) {
    EXPECT_LE(got, chunk);
    out.append(reinterpret_cast<const char*>(buf.data() + 8), size_t(got));
  }
  *lastResult = got;
  EXPECT_EQ(r.read(buf.data(), 0, chunk), -1);  // and every later call
  return out;
}

}  // namespace

class PdfCoverageInflateTest : public KrTestHeap {};

TEST_F(PdfCoverageInflateTest, InflatesWholeDataInLargeOrSmallRequests) {
  for (size_t n : {size_t(4000), size_t(100), size_t(60000)}) {
    const std::string plain = Sample(n);
    const std::string packed = Compress(plain);
    int last = 0;
    EXPECT_EQ(ReadAll(packed, int32_t(n), &last), plain) << n;
    EXPECT_EQ(last, -1);
    // Small requests get every byte too, also those the inflater holds
    // after the last input window was loaded.
    EXPECT_EQ(ReadAll(packed, 7, &last), plain) << n;
    PdfInflateReader r(ArrayOf(packed));
    std::string four;
    for (int i = 0; i < 4; ++i) four += char(r.getChar());
    EXPECT_EQ(four, plain.substr(0, 4));
  }
  ASSERT_GT(Compress(Sample(4000)).size(), size_t(PdfInflateReader::kWindow));  // several windows
}

TEST_F(PdfCoverageInflateTest, DamagedOrShortDataEndsTheRead) {
  const std::string plain = Sample(20000);
  std::string packed = Compress(plain);
  int last = 0;
  // Cut short: fewer bytes, then -1.
  std::string cut = ReadAll(packed.substr(0, packed.size() / 2), 4096, &last);
  EXPECT_LT(cut.size(), plain.size());
  EXPECT_EQ(cut, plain.substr(0, cut.size()));
  EXPECT_EQ(last, -1);
  // Garbage from the start: the first read fails.
  PdfInflateReader bad(ArrayOf(std::string(2000, '\x55')));
  uint8_t buf[64];
  EXPECT_EQ(bad.read(buf, 0, 64), -1);
  EXPECT_EQ(bad.getChar(), -1);
  // Damage in the middle: what came before stays right.
  std::string hurt = packed;
  for (size_t i = hurt.size() / 2; i < hurt.size() / 2 + 40; ++i) hurt[i] = char(~hurt[i]);
  std::string got = ReadAll(hurt, 4096, &last);
  EXPECT_LT(got.size(), plain.size());
  EXPECT_EQ(last, -1);
  // Nothing at all.
  PdfInflateReader empty{KrArray()};
  EXPECT_EQ(empty.read(buf, 0, 64), -1);
}

TEST_F(PdfCoverageInflateTest, ScaleFactorTable) {
  struct Case {
    int32_t a, b, s;
  };
  const Case cases[] = {{5, 5, 2},   {8, 2, 4},    {12, 4, 3}, {7, 3, 180},
                        {3, 7, 180}, {10, 4, 180}, {0, 4, 1},  {4, 0, 1}};
  for (const Case& c : cases) EXPECT_EQ(PdfRasterScaleFactor(c.a, c.b), c.s) << c.a << "/" << c.b;
}

TEST_F(PdfCoverageInflateTest, FillsTakeTheirRangesInclusive) {
  PdfCoverageBuffer b;
  EXPECT_EQ(b.m_links.count(), PdfCoverageBufferBase::kInitialEntries);
  b.fill32(&b.m_links, 3);
  b.fillRange32(&b.m_links, 7, 10, 0);
  EXPECT_EQ(*b.m_links.elementAt(9), 3u);
  EXPECT_EQ(*b.m_links.elementAt(10), 7u);
  EXPECT_EQ(*b.m_links.elementAt(11), 3u);
  b.fill16(&b.m_x, -1);
  b.fillRange16(&b.m_x, 5, 100, 2);  // 100, 101, 102
  EXPECT_EQ(*b.m_x.elementAt(99), -1);
  EXPECT_EQ(*b.m_x.elementAt(102), 5);
  EXPECT_EQ(*b.m_x.elementAt(103), -1);
  // A range reaching past the array stops at its end.
  b.fillRange16(&b.m_x, 9, PdfCoverageBufferBase::kInitialEntries - 1, 50);
  EXPECT_EQ(*b.m_x.elementAt(PdfCoverageBufferBase::kInitialEntries - 1), 9);
  // The base does nothing.
  PdfCoverageBufferBase base;
  base.fill32(&base.m_links, 1);
  EXPECT_NE(*base.m_links.elementAt(0), 1u);
}

TEST_F(PdfCoverageInflateTest, RowModeTurnsCoverageIntoAlpha) {
  PdfCoverageBuffer b;
  b.m_rowMode = true;
  b.fill32(&b.m_coverage, 0);
  // s = 4 (8 / 2): full coverage 16. Row 1 of a 6-wide grid: two empty
  // cells, coverage 8, then a carried 16 (one full pixel's worth), then
  // the carry taken back.
  const int width = 6;
  uint32_t* row = b.m_coverage.elementAt(width);
  row[2] = 8;
  row[3] = 16u << 16;
  row[5] = uint32_t(-(16 << 16));
  std::vector<uint32_t> px(width, 0x11111111u);
  const uint32_t colour = 0xFF204060u;
  b.resolve(8, 2, px.data(), 0, 1, width, 1, colour);
  EXPECT_EQ(px[0], 0x11111111u);  // nothing written yet: left as it was
  EXPECT_EQ(px[1], 0x11111111u);
  EXPECT_EQ(px[2], (127u << 24) | 0x204060u);  // 8 * 255 / 16
  EXPECT_EQ(px[3], colour);                    // 16: the colour itself
  EXPECT_EQ(px[4], colour);
  EXPECT_EQ(px[5], 0x00204060u);
}

TEST_F(PdfCoverageInflateTest, SpanModeFillsBetweenSpans) {
  PdfCoverageBuffer b;
  b.fill32(&b.m_links, 0);
  b.m_rowCount = 2;
  // Row 0: spans 10 (column 2, +16 whole pixels) and 11 (column 9, back).
  *b.m_links.elementAt(0) = 10;
  *b.m_links.elementAt(10) = 11;
  *b.m_links.elementAt(11) = 0;
  *b.m_x.elementAt(10) = 2, *b.m_x.elementAt(11) = 9;
  *b.m_coverage.elementAt(10) = 16u << 16;
  *b.m_coverage.elementAt(11) = uint32_t(-(16 << 16));
  // Row 1: one span at column 3 that leaves half coverage running on.
  *b.m_links.elementAt(1) = 12;
  *b.m_links.elementAt(12) = 0;
  *b.m_x.elementAt(12) = 3;
  *b.m_coverage.elementAt(12) = 8u << 16;
  const int width = 12;
  std::vector<uint32_t> px(2 * width, 0x11111111u);
  const uint32_t colour = 0xFF0000FFu;
  b.resolve(8, 2, px.data(), 0, 0, width, 2, colour);
  std::vector<uint32_t> row0(px.begin(), px.begin() + width);
  std::vector<uint32_t> want0 = {0x11111111u, 0x11111111u, colour,      colour,
                                 colour,      colour,      colour,      colour,
                                 colour,      0x000000FFu, 0x11111111u, 0x11111111u};
  EXPECT_EQ(row0, want0);
  for (int x = 3; x < width; ++x) EXPECT_EQ(px[width + x], (127u << 24) | 0xFFu) << x;
  EXPECT_EQ(px[width + 2], 0x11111111u);
  // A span list that loops ends.
  *b.m_links.elementAt(12) = 12;
  b.resolve(8, 2, px.data(), 0, 1, width, 1, colour);
}
