/*
 * Decodes JBIG2 segments the library cannot read and writes them again in a form it reads.
 * PdfJBIG2RewriteUnreadRegions scans the headers of both streams, then runs Pass over the globals
 * and after that over the page, with one Store so that page segments find the global dictionaries
 * and tables. For such a segment a reader sets up Coders over its bytes and builds bitmaps, and an
 * encoder turns them into a new body under the old segment number. A failed reader returns null,
 * and the two output vectors are changed only after both passes have succeeded.
 */
#include "pdf/stream/PdfJBIG2Regions.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "pdf/base/PdfFoundation.h"
#include "pdf/stream/PdfCCITTFaxStream.h"
#include "pdf/stream/PdfMemStream.h"
#include "pdf/stream/PdfStream.h"

// ---- bitmaps

PdfJBIG2Bitmap::PdfJBIG2Bitmap(int32_t w, int32_t h) : m_w(w), m_h(h), m_line(w > 0 ? (w + 7) >> 3 : 0) {
  // A refused size leaves m_data null, so a new bitmap has to be tested with hasData before its
  // pixels are used. Rows are rounded up to bytes, 10 pixels taking 2, and the division bounds h *
  // m_line without computing a product that could overflow.
  if (w < 1 || h < 1 || m_line < 1 || h >= 0x7FFFFFFE / m_line) return;
  // No bitmap beyond what the engine gives an image.
  if (uint64_t(h) * uint64_t(m_line) > PdfStream::imageByteCap()) return;
  m_data = static_cast<uint8_t*>(PdfMem::alloc(int64_t(h) * m_line + 1));
  if (m_data == nullptr) {
    PdfSetError(-1);
    return;
  }
  // The buffer holds one byte more than the rows need. It is set to 0 here, and fill does not
  // touch it.
  m_data[int64_t(h) * m_line] = 0;
}

PdfJBIG2Bitmap::~PdfJBIG2Bitmap() { PdfMem::free(m_data); }

void PdfJBIG2Bitmap::fill(int pixel) {
  if (m_data != nullptr) std::memset(m_data, pixel != 0 ? 0xFF : 0x00, size_t(int64_t(m_h) * m_line));
}

// Copies pixel by pixel because x may fall inside a byte. The copy starts blank and just the set
// pixels are written. A size the constructor refuses comes back as a bitmap without data, not as
// null.
PdfJBIG2Bitmap* PdfJBIG2Bitmap::slice(int32_t x, int32_t y, int32_t w, int32_t h) const {
  auto* out = new PdfJBIG2Bitmap(w, h);
  if (out == nullptr) {
    PdfSetError(-1);
    return nullptr;
  }
  if (!out->hasData()) return out;
  out->fill(0);
  for (int32_t j = 0; j < h; ++j)
    for (int32_t i = 0; i < w; ++i)
      if (getPixel(x + i, y + j) != 0) out->setPixel(i, j);
  return out;
}

void PdfJBIG2Bitmap::combine(const PdfJBIG2Bitmap& src, int32_t x, int32_t y, int32_t op) {
  if (m_data == nullptr || src.m_data == nullptr || op < kOr || op > kReplace) return;
  // Clips the source to the target in 64 bits, so that a far-off position cannot wrap. With x =
  // -3, a source 10 wide and a target 5 wide, i runs from 3 to 7 and lands on columns 0 to 4.
  const int64_t y0 = std::max<int64_t>(0, -int64_t(y)), y1 = std::min<int64_t>(src.m_h, int64_t(m_h) - y);
  const int64_t x0 = std::max<int64_t>(0, -int64_t(x)), x1 = std::min<int64_t>(src.m_w, int64_t(m_w) - x);
  for (int64_t j = y0; j < y1; ++j) {
    uint8_t* row = m_data + (y + j) * m_line;
    for (int64_t i = x0; i < x1; ++i) {
      const int s = src.getPixel(int32_t(i), int32_t(j));
      const int64_t tx = x + i;
      uint8_t& b = row[tx >> 3];
      const uint8_t bit = uint8_t(0x80 >> (tx & 7));
      const int t = (b & bit) != 0;
      int r = t;
      switch (op) {
        case kOr: r = t | s; break;
        case kAnd: r = t & s; break;
        case kXor: r = t ^ s; break;
        case kXnor: r = (t ^ s) ^ 1; break;
        default: r = s; break;
      }
      b = uint8_t(r != 0 ? b | bit : b & ~bit);
    }
  }
}

namespace {

using Bitmap = PdfJBIG2Bitmap;
using BitmapPtr = std::unique_ptr<Bitmap>;

// ---- arithmetic coding

struct QeEntry {
  // The share of the interval given to the less probable symbol, on the scale where a normalised
  // interval is at least 0x8000.
  uint16_t qe;
  // nmps and nlps are the states that follow the more and the less probable symbol; with swap set,
  // the nlps step also exchanges which bit value counts as the more probable one.
  uint8_t nmps, nlps, swap;
};

// The probability estimation states of the JBIG2 arithmetic coder.
const QeEntry kQe[47] = {
    {0x5601, 1, 1, 1},   {0x3401, 2, 6, 0},   {0x1801, 3, 9, 0},   {0x0AC1, 4, 12, 0},  {0x0521, 5, 29, 0},
    {0x0221, 38, 33, 0}, {0x5601, 7, 6, 1},   {0x5401, 8, 14, 0},  {0x4801, 9, 14, 0},  {0x3801, 10, 14, 0},
    {0x3001, 11, 17, 0}, {0x2401, 12, 18, 0}, {0x1C01, 13, 20, 0}, {0x1601, 29, 21, 0}, {0x5601, 15, 14, 1},
    {0x5401, 16, 14, 0}, {0x5101, 17, 15, 0}, {0x4801, 18, 16, 0}, {0x3801, 19, 17, 0}, {0x3401, 20, 18, 0},
    {0x3001, 21, 19, 0}, {0x2801, 22, 19, 0}, {0x2401, 23, 20, 0}, {0x2201, 24, 21, 0}, {0x1C01, 25, 22, 0},
    {0x1801, 26, 23, 0}, {0x1601, 27, 24, 0}, {0x1401, 28, 25, 0}, {0x1201, 29, 26, 0}, {0x1101, 30, 27, 0},
    {0x0AC1, 31, 28, 0}, {0x09C1, 32, 29, 0}, {0x08A1, 33, 30, 0}, {0x0521, 34, 31, 0}, {0x0441, 35, 32, 0},
    {0x02A1, 36, 33, 0}, {0x0221, 37, 34, 0}, {0x0141, 38, 35, 0}, {0x0111, 39, 36, 0}, {0x0085, 40, 37, 0},
    {0x0049, 41, 38, 0}, {0x0025, 42, 39, 0}, {0x0015, 43, 40, 0}, {0x0009, 44, 41, 0}, {0x0005, 45, 42, 0},
    {0x0001, 45, 43, 0}, {0x5601, 46, 46, 0}};

// One table of adaptive contexts: state index << 1 | MPS.
struct Stats {
  // State 5 with 1 as the more probable symbol is stored as 11. A zero byte is state 0 with symbol
  // 0, which is how reset starts each context.
  std::vector<uint8_t> cx;
  void reset(size_t n) { cx.assign(n, 0); }
};

// The decoder over a segment's bytes; past their end it reads 0xFF.
class ArithDecoder {
 public:
  ArithDecoder(const uint8_t* d, size_t n) : m_d(d), m_n(n) {}
  // Starts the coder at a byte offset into the segment and leaves the contexts alone, so one set
  // of statistics can serve several separate runs of data. The register holds the code inverted,
  // which is why the first byte is XORed with 0xFF and a 1-bit of input adds nothing.
  void start(size_t at) {
    m_bp = at;
    m_b = byteAt(m_bp);
    m_c = (m_b ^ 0xFF) << 16;
    byteIn();
    m_c <<= 7;
    m_ct -= 7;
    m_a = 0x8000;
  }
  int bit(Stats& s, uint32_t cx) {
    // A context outside the table gives 0 and takes no input, so a table must be sized for its
    // template before decoding.
    if (cx >= s.cx.size()) return 0;
    uint8_t& st = s.cx[cx];
    int i = st >> 1, mps = st & 1, d;
    const uint32_t qe = kQe[i].qe;
    m_a -= qe;
    // The upper half of m_c is compared with the interval left to the more probable symbol. Below
    // it, and with that interval still at least 0x8000, the bit is settled without a state change
    // or renormalising.
    if ((m_c >> 16) < m_a) {
      if ((m_a & 0x8000) != 0) return mps;
      // When the interval left is smaller than qe, the two symbols trade places. From m_a = 0x8000
      // in state 0, 0x29FF remains against a qe of 0x5601, so this branch yields the less probable
      // value and takes the nlps step.
      if (m_a < qe) {
        d = 1 - mps;
        if (kQe[i].swap != 0) mps = 1 - mps;
        i = kQe[i].nlps;
      } else {
        d = mps;
        i = kQe[i].nmps;
      }
    } else {
      m_c -= m_a << 16;
      if (m_a < qe) {
        d = mps;
        i = kQe[i].nmps;
      } else {
        d = 1 - mps;
        if (kQe[i].swap != 0) mps = 1 - mps;
        i = kQe[i].nlps;
      }
      m_a = qe;
    }
    st = uint8_t(i << 1 | mps);
    // Doubles the interval until it reaches 0x8000 again, taking in a new byte when the bits
    // counted by m_ct are used up.
    do {
      if (m_ct == 0) byteIn();
      m_a <<= 1;
      m_c <<= 1;
      --m_ct;
    } while ((m_a & 0x8000) == 0);
    return d;
  }
  // An integer of the IAx procedure; false for out-of-band.
  bool integer(Stats& s, int32_t* value) {
    // prev is the context: a leading 1 followed by the bits read so far and, once it has reached
    // 256, the last eight bits with bit 8 held set. It stays below 512, the size resetIntStats
    // gives these tables.
    uint32_t prev = 1;
    auto b = [&]() {
      const int v = bit(s, prev);
      prev = prev < 256 ? (prev << 1) | uint32_t(v) : ((((prev << 1) | uint32_t(v)) & 511) | 256);
      return v;
    };
    auto bits = [&](int n) {
      uint32_t v = 0;
      for (int k = 0; k < n; ++k) v = (v << 1) | uint32_t(b());
      return v;
    };
    const int sign = b();
    uint32_t v;
    // Up to five leading 1-bits choose the range, and the ranges join up: 0 to 3, 4 to 19, 20 to
    // 83, 84 to 339, 340 to 4435, then 4436 upwards. Sign 0, prefix 10 and bits 0101 give 5 + 4 =
    // 9.
    if (b() == 0) {
      v = bits(2);
    } else if (b() == 0) {
      v = bits(4) + 4;
    } else if (b() == 0) {
      v = bits(6) + 20;
    } else if (b() == 0) {
      v = bits(8) + 84;
    } else if (b() == 0) {
      v = bits(12) + 340;
    } else {
      v = bits(32) + 4436u;
    }
    if (sign != 0) {
      // Minus zero has no use as a number and serves as the out-of-band signal.
      if (v == 0) return false;
      *value = int32_t(0u - v);
    } else {
      *value = int32_t(v);
    }
    return true;
  }
  // A symbol ID of codeLen bits (IAID); the statistics hold 2^(codeLen + 1)
  // contexts.
  uint32_t symbolId(Stats& s, int codeLen) {
    // The leading 1 keeps codes of different depth in separate contexts and is taken off at the
    // end. The bits 101 make prev 13, and 13 - 8 gives ID 5; a codeLen of 0 reads nothing and
    // gives 0.
    uint32_t prev = 1;
    for (int k = 0; k < codeLen; ++k) prev = (prev << 1) | uint32_t(bit(s, prev));
    return prev - (1u << codeLen);
  }

  // Whether the decoder has long been fed nothing but the 1-bits that
  // follow the end of its data (hostile counts would decode on for ever).
  bool exhausted() const { return m_starved > (1u << 16); }

 private:
  uint32_t byteAt(size_t i) const { return i < m_n ? m_d[i] : 0xFF; }
  void byteIn() {
    // Counts the refills made at or past the last byte. start does not clear the count, so it adds
    // up over the several runs of one segment.
    if (m_bp + 1 >= m_n) ++m_starved;
    // A byte after 0xFF carries only 7 code bits. Above 0x8F it is a marker: m_bp stays where it
    // is, so later refills end up here too, and nothing is added because inverted 1-bits are 0.
    if (m_b == 0xFF) {
      const uint32_t b1 = byteAt(m_bp + 1);
      if (b1 > 0x8F) {
        m_ct = 8;  // a marker: 1-bits from here on
      } else {
        ++m_bp;
        m_b = b1;
        m_c += 0xFE00 - (m_b << 9);
        m_ct = 7;
      }
    } else {
      ++m_bp;
      m_b = byteAt(m_bp);
      m_c += 0xFF00 - (m_b << 8);
      m_ct = 8;
    }
  }
  const uint8_t* m_d;
  size_t m_n, m_bp = 0;
  uint32_t m_b = 0, m_c = 0, m_a = 0;
  int m_ct = 0;
  uint32_t m_starved = 0;
};

// The encoder, for the generic regions handed to the library.
class ArithEncoder {
 public:
  explicit ArithEncoder(size_t contexts) { m_stats.reset(contexts); }
  // Mirrors ArithDecoder::bit with the same state table, so that both sides adapt in step. cx must
  // be below the context count given to the constructor. The less probable share lies at the
  // bottom of the interval, so coding the more probable symbol adds qe to m_c, except where the
  // two have traded places.
  void encode(uint32_t cx, int d) {
    uint8_t& st = m_stats.cx[cx];
    int i = st >> 1, mps = st & 1;
    const uint32_t qe = kQe[i].qe;
    m_a -= qe;
    if (d == mps) {
      if ((m_a & 0x8000) != 0) {
        m_c += qe;
        return;
      }
      if (m_a < qe) {
        m_a = qe;
      } else {
        m_c += qe;
      }
      i = kQe[i].nmps;
    } else {
      if (m_a < qe) {
        m_c += qe;
      } else {
        m_a = qe;
      }
      if (kQe[i].swap != 0) mps = 1 - mps;
      i = kQe[i].nlps;
    }
    st = uint8_t(i << 1 | mps);
    do {
      m_a <<= 1;
      m_c <<= 1;
      if (--m_ct == 0) byteOut();
    } while ((m_a & 0x8000) == 0);
  }
  std::vector<uint8_t> finish() {
    // Picks a value inside the final interval that ends in a long run of 1-bits and pushes it out
    // with two byteOut calls. It is meant to be called once, after the last encode, since it uses
    // up the registers.
    const uint32_t temp = m_c + m_a;
    m_c |= 0xFFFF;
    if (m_c >= temp) m_c -= 0x8000;
    m_c <<= m_ct;
    byteOut();
    m_c <<= m_ct;
    byteOut();
    // The data end with the marker 0xFF 0xAC; a last byte that is already 0xFF serves as its first
    // half.
    if (m_out.back() != 0xFF) m_out.push_back(0xFF);
    m_out.push_back(0xAC);
    // Leaves out the scratch byte, which is there so that the first byteOut has a previous byte to
    // look at.
    return std::vector<uint8_t>(m_out.begin() + 1, m_out.end());
  }

 private:
  void byteOut() {
    // b refers into m_out, so it must not be used after the push_back in any branch.
    uint8_t& b = m_out.back();
    // After 0xFF only 7 new bits go out and the top bit of the next byte is left for a carry, so a
    // carry does not have to travel beyond the previous byte.
    if (b == 0xFF) {
      m_out.push_back(uint8_t(m_c >> 20));
      m_c &= 0xFFFFF;
      m_ct = 7;
    } else if (m_c < 0x8000000) {
      m_out.push_back(uint8_t(m_c >> 19));
      m_c &= 0x7FFFF;
      m_ct = 8;
    } else {
      // m_c has reached 0x8000000, so a carry goes into the previous byte. If that turns it into
      // 0xFF, the 7-bit rule applies and the carry bit is masked off first; in the other branch
      // the cast to 8 bits drops it.
      ++b;
      if (b == 0xFF) {
        m_c &= 0x7FFFFFF;
        m_out.push_back(uint8_t(m_c >> 20));
        m_c &= 0xFFFFF;
        m_ct = 7;
      } else {
        m_out.push_back(uint8_t(m_c >> 19));
        m_c &= 0x7FFFF;
        m_ct = 8;
      }
    }
  }
  Stats m_stats;
  std::vector<uint8_t> m_out{0};  // the first byte is the coder's scratch byte
  uint32_t m_a = 0x8000, m_c = 0;
  // The first byte goes out after 12 shifts, later ones after 8, or after 7 behind a 0xFF.
  int m_ct = 12;
};

// ---- Huffman coding

enum : int32_t { kRangeEnd = -1, kRangeOob = -2, kRangeLower = -3 };

// One line covers the values from val on, with rangeLen extra bits read as an offset, or is a
// special line when rangeLen is negative. In {16, 2, 8, 0} a 2-bit code is followed by 8 more
// bits, covering 16 to 271. BuildTable fills in prefix, and a prefixLen of 0 means that the line
// has no code.
struct HuffLine {
  int32_t val;
  uint32_t prefixLen;
  int32_t rangeLen;
  uint32_t prefix;
};
using HuffTable = std::vector<HuffLine>;

// Orders the lines by prefix length (equal lengths keep their order, lines
// without a code drop out), ends the table and gives the lines their
// canonical codes.
void BuildTable(HuffTable* t) {
  HuffTable lines;
  for (const HuffLine& l : *t)
    if (l.rangeLen != kRangeEnd && l.prefixLen > 0) lines.push_back(l);
  // The sort must be stable, because canonical codes are handed out in line order within one
  // length.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const HuffLine& a, const HuffLine& b) { return a.prefixLen < b.prefixLen; });
  uint32_t prefix = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Adds one to the last code and appends zeros for the extra length: lengths 1, 2, 3, 3 give
    // the codes 0, 10, 110, 111.
    if (i > 0) prefix = (prefix + 1) << (lines[i].prefixLen - lines[i - 1].prefixLen);
    lines[i].prefix = prefix;
  }
  // The end line stops the searches in decode and PutHuff.
  lines.push_back(HuffLine{0, 0, kRangeEnd, 0});
  t->swap(lines);
}

// A standard table from its lines (value, prefix length, range length).
HuffTable Standard(std::initializer_list<HuffLine> lines) {
  HuffTable t(lines);
  BuildTable(&t);
  return t;
}

// The standard tables B.1 to B.15 (index 1 to 15).
const HuffTable& StandardTable(int n) {
  // Built once on first use and shared from then on. Entry 0 is empty so that the index equals the
  // table number, and an index out of range falls back to table 1.
  static const HuffTable kTables[16] = {
      {},
      Standard({{0, 1, 4, 0}, {16, 2, 8, 0}, {272, 3, 16, 0}, {65808, 3, 32, 0}}),
      Standard({{0, 1, 0, 0}, {1, 2, 0, 0}, {2, 3, 0, 0}, {3, 4, 3, 0}, {11, 5, 6, 0}, {75, 6, 32, 0},
                {0, 6, kRangeOob, 0}}),
      Standard({{-256, 8, 8, 0}, {0, 1, 0, 0}, {1, 2, 0, 0}, {2, 3, 0, 0}, {3, 4, 3, 0}, {11, 5, 6, 0},
                {-257, 8, kRangeLower, 0}, {75, 7, 32, 0}, {0, 6, kRangeOob, 0}}),
      Standard({{1, 1, 0, 0}, {2, 2, 0, 0}, {3, 3, 0, 0}, {4, 4, 3, 0}, {12, 5, 6, 0}, {76, 5, 32, 0}}),
      Standard({{-255, 7, 8, 0}, {1, 1, 0, 0}, {2, 2, 0, 0}, {3, 3, 0, 0}, {4, 4, 3, 0}, {12, 5, 6, 0},
                {-256, 7, kRangeLower, 0}, {76, 6, 32, 0}}),
      Standard({{-2048, 5, 10, 0}, {-1024, 4, 9, 0}, {-512, 4, 8, 0}, {-256, 4, 7, 0}, {-128, 5, 6, 0},
                {-64, 5, 5, 0}, {-32, 4, 5, 0}, {0, 2, 7, 0}, {128, 3, 7, 0}, {256, 3, 8, 0}, {512, 4, 9, 0},
                {1024, 4, 10, 0}, {-2049, 6, kRangeLower, 0}, {2048, 6, 32, 0}}),
      Standard({{-1024, 4, 9, 0}, {-512, 3, 8, 0}, {-256, 4, 7, 0}, {-128, 5, 6, 0}, {-64, 5, 5, 0},
                {-32, 4, 5, 0}, {0, 4, 5, 0}, {32, 5, 5, 0}, {64, 5, 6, 0}, {128, 4, 7, 0}, {256, 3, 8, 0},
                {512, 3, 9, 0}, {1024, 3, 10, 0}, {-1025, 5, kRangeLower, 0}, {2048, 5, 32, 0}}),
      Standard({{-15, 8, 3, 0}, {-7, 9, 1, 0}, {-5, 8, 1, 0}, {-3, 9, 0, 0}, {-2, 7, 0, 0}, {-1, 4, 0, 0},
                {0, 2, 1, 0}, {2, 5, 0, 0}, {3, 6, 0, 0}, {4, 3, 4, 0}, {20, 6, 1, 0}, {22, 4, 4, 0},
                {38, 4, 5, 0}, {70, 5, 6, 0}, {134, 5, 7, 0}, {262, 6, 7, 0}, {390, 7, 8, 0}, {646, 6, 10, 0},
                {-16, 9, kRangeLower, 0}, {1670, 9, 32, 0}, {0, 2, kRangeOob, 0}}),
      Standard({{-31, 8, 4, 0}, {-15, 9, 2, 0}, {-11, 8, 2, 0}, {-7, 9, 1, 0}, {-5, 7, 1, 0}, {-3, 4, 1, 0},
                {-1, 3, 1, 0}, {1, 3, 1, 0}, {3, 5, 1, 0}, {5, 6, 1, 0}, {7, 3, 5, 0}, {39, 6, 2, 0},
                {43, 4, 5, 0}, {75, 4, 6, 0}, {139, 5, 7, 0}, {267, 5, 8, 0}, {523, 6, 8, 0}, {779, 7, 9, 0},
                {1291, 6, 11, 0}, {-32, 9, kRangeLower, 0}, {3339, 9, 32, 0}, {0, 2, kRangeOob, 0}}),
      Standard({{-21, 7, 4, 0}, {-5, 8, 0, 0}, {-4, 7, 0, 0}, {-3, 5, 0, 0}, {-2, 2, 2, 0}, {2, 5, 0, 0},
                {3, 6, 0, 0}, {4, 7, 0, 0}, {5, 8, 0, 0}, {6, 2, 6, 0}, {70, 5, 5, 0}, {102, 6, 5, 0},
                {134, 6, 6, 0}, {198, 6, 7, 0}, {326, 6, 8, 0}, {582, 6, 9, 0}, {1094, 6, 10, 0},
                {2118, 7, 11, 0}, {-22, 8, kRangeLower, 0}, {4166, 8, 32, 0}, {0, 2, kRangeOob, 0}}),
      Standard({{1, 1, 0, 0}, {2, 2, 1, 0}, {4, 4, 0, 0}, {5, 4, 1, 0}, {7, 5, 1, 0}, {9, 5, 2, 0},
                {13, 6, 2, 0}, {17, 7, 2, 0}, {21, 7, 3, 0}, {29, 7, 4, 0}, {45, 7, 5, 0}, {77, 7, 6, 0},
                {141, 7, 32, 0}}),
      Standard({{1, 1, 0, 0}, {2, 2, 0, 0}, {3, 3, 1, 0}, {5, 5, 0, 0}, {6, 5, 1, 0}, {8, 6, 1, 0},
                {10, 7, 0, 0}, {11, 7, 1, 0}, {13, 7, 2, 0}, {17, 7, 3, 0}, {25, 7, 4, 0}, {41, 8, 5, 0},
                {73, 8, 32, 0}}),
      Standard({{1, 1, 0, 0}, {2, 3, 0, 0}, {3, 4, 0, 0}, {4, 5, 0, 0}, {5, 4, 1, 0}, {7, 3, 3, 0},
                {15, 6, 1, 0}, {17, 6, 2, 0}, {21, 6, 3, 0}, {29, 6, 4, 0}, {45, 6, 5, 0}, {77, 7, 6, 0},
                {141, 7, 32, 0}}),
      Standard({{-2, 3, 0, 0}, {-1, 3, 0, 0}, {0, 1, 0, 0}, {1, 3, 0, 0}, {2, 3, 0, 0}}),
      Standard({{-24, 7, 4, 0}, {-8, 6, 2, 0}, {-4, 5, 1, 0}, {-2, 4, 0, 0}, {-1, 3, 0, 0}, {0, 1, 0, 0},
                {1, 3, 0, 0}, {2, 4, 0, 0}, {3, 5, 1, 0}, {5, 6, 2, 0}, {9, 7, 4, 0}, {-25, 7, kRangeLower, 0},
                {25, 7, 32, 0}}),
  };
  return kTables[n >= 1 && n <= 15 ? n : 1];
}

// Bits of a segment's bytes, most significant first; past their end 1-bits.
class HuffDecoder {
 public:
  HuffDecoder(const uint8_t* d, size_t n) : m_d(d), m_n(n) {}
  // The next read starts at the next byte boundary.
  void reset() { m_bufLen = 0; }
  // Counts the byte in m_buf as taken, so it names the next whole byte even while bits of the
  // current one are left; callers reset first to drop those bits.
  size_t bytePos() const { return m_pos; }
  // Whether the reader has gone far past the end of its data.
  bool exhausted() const { return m_pos > m_n + (1u << 16); }
  void seek(size_t pos) {
    m_pos = pos;
    m_bufLen = 0;
  }
  uint32_t readBit() {
    if (m_bufLen == 0) {
      // m_pos goes on counting past the end, which is what exhausted measures.
      m_buf = m_pos < m_n ? m_d[m_pos] : 0xFF;
      ++m_pos;
      m_bufLen = 8;
    }
    --m_bufLen;
    return (m_buf >> m_bufLen) & 1;
  }
  uint32_t readBits(int n) {
    uint32_t v = 0;
    for (int k = 0; k < n; ++k) v = (v << 1) | readBit();
    return v;
  }
  // False for out-of-band and for a code no line has.
  bool decode(const HuffTable& t, int32_t* x) {
    // Grows the code bit by bit while walking the lines, which works only because BuildTable
    // sorted them by length. With table 1, the bits 10 00000101 match the line {16, 2, 8, 0} and
    // give 16 + 5 = 21.
    uint32_t code = 0, len = 0;
    for (const HuffLine& l : t) {
      if (l.rangeLen == kRangeEnd) return false;
      while (len < l.prefixLen) {
        code = (code << 1) | readBit();
        ++len;
      }
      if (code != l.prefix) continue;
      if (l.rangeLen == kRangeOob) return false;
      // The lower range counts downwards from val: -257 with an offset of 3 gives -260. The
      // subtraction is unsigned, so a large 32-bit offset wraps instead of overflowing.
      if (l.rangeLen == kRangeLower) {
        *x = int32_t(uint32_t(l.val) - readBits(32));
      } else if (l.rangeLen == 0) {
        *x = l.val;
      } else {
        *x = int32_t(uint32_t(l.val) + readBits(std::min<int32_t>(l.rangeLen, 32)));
      }
      return true;
    }
    return false;
  }

 private:
  const uint8_t* m_d;
  size_t m_n, m_pos = 0;
  uint32_t m_buf = 0;
  int m_bufLen = 0;
};

// ---- segments

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// headerStart and dataStart are offsets into the whole stream, and the length field sits in the 4
// bytes before dataStart; PutSegment relies on both. The low six bits of flags are the type, and
// 0x40 marks a page association of 4 bytes instead of 1.
struct SegmentHeader {
  uint32_t number = 0;
  uint8_t flags = 0;
  std::vector<uint32_t> refs;
  size_t headerStart = 0, dataStart = 0;
  uint32_t length = 0;
  int type() const { return flags & 0x3F; }
};

// Reads the header at *pos; false at the end or when it is cut short.
bool ReadHeader(const std::vector<uint8_t>& d, size_t* pos, SegmentHeader* h) {
  // Works on a copy of the position, so *pos moves only after a complete header. On failure h may
  // already be partly overwritten.
  size_t p = *pos;
  auto need = [&](size_t n) { return p + n <= d.size(); };
  if (!need(6)) return false;
  h->headerStart = p;
  h->number = Be32(&d[p]);
  h->flags = d[p + 4];
  // The top three bits hold the number of references. A 7 announces the long form, where the count
  // is the low 29 bits of the four bytes that start at this same byte.
  uint32_t count = d[p + 5] >> 5;
  p += 6;
  if (count == 7) {
    if (!need(3)) return false;
    count = Be32(&d[p - 1]) & 0x1FFFFFFF;
    p += 3;
    // One retain bit per reference and one for the segment itself, rounded up to bytes: 10
    // references need 11 bits, hence 2 bytes.
    const size_t retain = (size_t(count) + 8) >> 3;
    if (count > (1u << 24) || !need(retain)) return false;
    p += retain;
  }
  // The width of a reference follows from this segment's own number: segment 300 names others in 2
  // bytes each.
  const size_t refSize = h->number <= 256 ? 1 : h->number <= 65536 ? 2 : 4;
  if (!need(size_t(count) * refSize)) return false;
  h->refs.clear();
  for (uint32_t i = 0; i < count; ++i, p += refSize)
    h->refs.push_back(refSize == 1 ? d[p] : refSize == 2 ? Be16(&d[p]) : Be32(&d[p]));
  // Steps over the page association without storing it; PutSegment copies it from the source
  // bytes.
  p += (h->flags & 0x40) != 0 ? 4 : 1;
  if (!need(4)) return false;
  h->length = Be32(&d[p]);
  p += 4;
  h->dataStart = p;
  *pos = p;
  return true;
}

// What the pass keeps of the segments it decodes.
struct SymbolDict {
  std::vector<BitmapPtr> symbols;
  std::unique_ptr<Stats> genericStats, refinementStats;  // kept for a later dictionary
};

// Owns the dictionaries and tables of both passes and lends out pointers to them. A pointer from
// table holds only until another table is added, which Pass does between two segment reads. If a
// number occurs twice, the first entry is found.
struct Store {
  std::vector<std::pair<uint32_t, std::unique_ptr<SymbolDict>>> dicts;
  std::vector<std::pair<uint32_t, HuffTable>> tables;
  const SymbolDict* dict(uint32_t n) const {
    for (const auto& e : dicts)
      if (e.first == n) return e.second.get();
    return nullptr;
  }
  const HuffTable* table(uint32_t n) const {
    for (const auto& e : tables)
      if (e.first == n) return &e.second;
    return nullptr;
  }
};

// A tables segment.
bool ReadTable(const uint8_t* d, uint32_t n, HuffTable* out) {
  // A flag byte and two 4-byte limits come before the coded lines.
  if (n < 9) return false;
  const uint8_t flags = d[0];
  // Both widths are stored less one: flags of 0x42 mean prefix lengths of 2 bits, range lengths of
  // 5 bits and no out-of-band line.
  const int prefixBits = ((flags >> 1) & 7) + 1, rangeBits = ((flags >> 4) & 7) + 1;
  const int32_t low = int32_t(Be32(d + 1)), high = int32_t(Be32(d + 5));
  HuffDecoder h(d + 9, n - 9);
  HuffTable t;
  int64_t cur = low;
  // The lines run from low to high without a gap, each starting where the one before ended. cur
  // has 64 bits, so the step past high cannot wrap.
  while (cur < high) {
    const uint32_t prefixLen = h.readBits(prefixBits);
    const int32_t rangeLen = int32_t(h.readBits(rangeBits));
    // A range of 2^32 values or more would not move the start on.
    if (rangeLen >= 32 || t.size() > 0x10000) return false;
    t.push_back(HuffLine{int32_t(cur), prefixLen, rangeLen, 0});
    cur += int64_t(1) << rangeLen;
  }
  // Two open-ended lines follow, one downwards from low - 1 and one upwards from high, and then
  // the optional out-of-band line. Their prefix lengths are read in just this order, and
  // BuildTable drops those of length 0.
  t.push_back(HuffLine{int32_t(int64_t(low) - 1), h.readBits(prefixBits), kRangeLower, 0});
  t.push_back(HuffLine{high, h.readBits(prefixBits), 32, 0});
  if ((flags & 1) != 0) t.push_back(HuffLine{0, h.readBits(prefixBits), kRangeOob, 0});
  BuildTable(&t);
  out->swap(t);
  return true;
}

// The decoding state of one segment: its bytes, the two coders over them
// and the statistics of the integer and symbol-ID procedures.
struct Coders {
  // Both coders look at the same bytes but keep positions of their own. Where Huffman data contain
  // arithmetic-coded refinements, the reader carries the offset across with bytePos, start and
  // seek.
  const uint8_t* d;
  size_t n;
  ArithDecoder arith;
  HuffDecoder huff;
  Stats iadh, iadw, iaex, iaai, iadt, iait, iafs, iads, iardx, iardy, iardw, iardh, iari, iaid;
  Stats generic, refinement;
  Coders(const uint8_t* data, size_t length) : d(data), n(length), arith(data, length), huff(data, length) {}
  // Past the data for long, or out of time: the caller gives up (a time
  // budget that has run out unwinds from here).
  bool spent(uint32_t* count) {
    // The counter lives in the caller, and the time budget is looked at on each 1024th call.
    if ((++*count & 1023) == 0) PdfCheckTimeBudget();
    return arith.exhausted() || huff.exhausted();
  }
  void resetIntStats(int symCodeLen) {
    // 512 contexts cover the highest prev that ArithDecoder::integer can form.
    for (Stats* s : {&iadh, &iadw, &iaex, &iaai, &iadt, &iait, &iafs, &iads, &iardx, &iardy, &iardw, &iardh, &iari})
      s->reset(512);
    iaid.reset(size_t(1) << (symCodeLen + 1));
  }
};

// The smallest n with 2^n >= symbols, so 5 symbols take 3 bits and so do 8. A single symbol still
// takes one bit in Huffman coding but none in arithmetic coding.
int SymCodeLen(uint64_t symbols, bool huffman) {
  if (symbols < 2) return huffman ? 1 : 0;
  int n = 0;
  while ((uint64_t(1) << n) < symbols) ++n;
  return n;
}

// Generic decoding with the arithmetic coder; adaptive pixels not yet
// decoded (at or after the pixel in its row, or in a later row) read 0.
// With typical prediction a row may repeat the one above.
BitmapPtr ReadGeneric(Coders& c, int32_t w, int32_t h, int templ, const int8_t* at, bool tpgdOn = false) {
  // Decoded pixels are read back through p as context for later ones, so the bitmap is cleared
  // first and filled in row order. The caller must have sized c.generic for the template and
  // started c.arith.
  BitmapPtr b(new Bitmap(w, h));
  if (b == nullptr || !b->hasData()) return nullptr;
  b->fill(0);
  const Bitmap& p = *b;
  auto px = [&p](int32_t x, int32_t y) { return uint32_t(p.getPixel(x, y)); };
  // The context of the row-repeat bit for each template. The numbers follow the bit order of the
  // add calls below, so the two have to change together.
  static const uint32_t kSltp[4] = {0x3953, 0x079A, 0x00E3, 0x018A};
  int ltp = 0;
  uint32_t work = 0;
  for (int32_t y = 0; y < h; ++y) {
    if (c.spent(&work)) return nullptr;
    if (tpgdOn) {
      // The bit toggles the repeat mode instead of setting it: bits 1, 0, 1 over three rows mean
      // repeat, repeat, decode.
      ltp ^= c.arith.bit(c.generic, kSltp[templ & 3]);
      if (ltp != 0) {
        // Row 0 has no row above it and stays at 0.
        if (y > 0) std::memcpy(b->data() + int64_t(y) * b->line(), b->data() + int64_t(y - 1) * b->line(), size_t(b->line()));
        continue;
      }
    }
    for (int32_t x = 0; x < w; ++x) {
      // The pixel added first ends up as the highest bit. Template 0 gathers 3 + 5 + 4 + 4 = 16
      // bits, template 1 gathers 13, and templates 2 and 3 gather 10, which matches the table
      // sizes the callers set.
      uint32_t cx = 0;
      auto add = [&cx](uint32_t v) { cx = (cx << 1) | v; };
      switch (templ) {
        case 0:
          add(px(x - 1, y - 2)), add(px(x, y - 2)), add(px(x + 1, y - 2));
          add(px(x - 2, y - 1)), add(px(x - 1, y - 1)), add(px(x, y - 1)), add(px(x + 1, y - 1)), add(px(x + 2, y - 1));
          add(px(x - 4, y)), add(px(x - 3, y)), add(px(x - 2, y)), add(px(x - 1, y));
          // at holds x and y offsets in pairs, four for template 0 and one for the others.
          for (int k = 0; k < 4; ++k) add(px(x + at[2 * k], y + at[2 * k + 1]));
          break;
        case 1:
          add(px(x - 1, y - 2)), add(px(x, y - 2)), add(px(x + 1, y - 2)), add(px(x + 2, y - 2));
          add(px(x - 2, y - 1)), add(px(x - 1, y - 1)), add(px(x, y - 1)), add(px(x + 1, y - 1)), add(px(x + 2, y - 1));
          add(px(x - 3, y)), add(px(x - 2, y)), add(px(x - 1, y));
          add(px(x + at[0], y + at[1]));
          break;
        case 2:
          add(px(x - 1, y - 2)), add(px(x, y - 2)), add(px(x + 1, y - 2));
          add(px(x - 2, y - 1)), add(px(x - 1, y - 1)), add(px(x, y - 1)), add(px(x + 1, y - 1));
          add(px(x - 2, y)), add(px(x - 1, y));
          add(px(x + at[0], y + at[1]));
          break;
        default:
          add(px(x - 3, y - 1)), add(px(x - 2, y - 1)), add(px(x - 1, y - 1)), add(px(x, y - 1)), add(px(x + 1, y - 1));
          add(px(x - 4, y)), add(px(x - 3, y)), add(px(x - 2, y)), add(px(x - 1, y));
          add(px(x + at[0], y + at[1]));
          break;
      }
      if (c.arith.bit(c.generic, cx) != 0) b->setPixel(x, y);
    }
  }
  return b;
}

// Generic refinement (no typical prediction): the reference's pixel for
// (x, y) is its pixel (x - dx, y - dy).
BitmapPtr ReadRefinement(Coders& c, int32_t w, int32_t h, int templ, const Bitmap& ref, int32_t dx, int32_t dy,
                         const int8_t* at) {
  // Works like ReadGeneric, but the context mixes pixels already decoded here with reference
  // pixels around the same place, including those to the right and below. It draws on
  // c.refinement, which needs 2^13 contexts for template 0 and 2^10 for template 1.
  BitmapPtr b(new Bitmap(w, h));
  if (b == nullptr || !b->hasData()) return nullptr;
  b->fill(0);
  const Bitmap& p = *b;
  auto px = [&p](int32_t x, int32_t y) { return uint32_t(p.getPixel(x, y)); };
  auto r = [&ref, dx, dy](int32_t x, int32_t y) {
    const int v = ref.getPixel(x - dx, y - dy);
    // Reduces the pixel to 0 or 1, so that exactly one bit enters the context.
    return uint32_t(v > 0 ? 1 : 0);
  };
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      uint32_t cx = 0;
      auto add = [&cx](uint32_t v) { cx = (cx << 1) | v; };
      if (templ == 0) {
        add(px(x, y - 1)), add(px(x + 1, y - 1)), add(px(x - 1, y));
        add(r(x, y - 1)), add(r(x + 1, y - 1));
        add(r(x - 1, y)), add(r(x, y)), add(r(x + 1, y));
        add(r(x - 1, y + 1)), add(r(x, y + 1)), add(r(x + 1, y + 1));
        // The first offset pair picks a pixel of the new bitmap, the second one of the reference;
        // template 1 uses neither.
        add(px(x + at[0], y + at[1]));
        add(r(x + at[2], y + at[3]));
      } else {
        add(px(x - 1, y - 1)), add(px(x, y - 1)), add(px(x + 1, y - 1)), add(px(x - 1, y));
        add(r(x, y - 1));
        add(r(x - 1, y)), add(r(x, y)), add(r(x + 1, y));
        add(r(x, y + 1)), add(r(x + 1, y + 1));
      }
      if (c.arith.bit(c.refinement, cx) != 0) b->setPixel(x, y);
    }
  }
  return b;
}

// Rounds towards minus infinity, where plain division rounds towards zero: -3 gives -2, not -1.
int32_t FloorHalf(int32_t v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }

// The tables a Huffman text region reads its values with.
struct TextTables {
  // Borrowed pointers that ReadTextRegion dereferences without a test when huff is set, so callers
  // must fill them in first.
  const HuffTable *fs, *ds, *dt, *rdw, *rdh, *rdx, *rdy, *rsize;
};

// Lets a text region segment and an aggregated symbol of a dictionary share ReadTextRegion.
// logStrips is the strip height as a power of two, symCodes is borrowed, and at is read just for
// refTemplate 0.
struct TextParams {
  bool huff, refine;
  int32_t w, h;
  uint32_t numInstances;
  int logStrips;
  int symCodeLen;
  const HuffTable* symCodes;  // null: symCodeLen raw bits
  int defPixel, combOp;
  bool transposed;
  int refCorner;
  int32_t sOffset;
  TextTables tables;
  int refTemplate;
  int8_t at[4];
};

// A text region: instances of the symbols placed strip by strip, each
// maybe refined against its symbol. Null when it fails.
BitmapPtr ReadTextRegion(Coders& c, const TextParams& tp, const std::vector<const Bitmap*>& syms) {
  BitmapPtr region(new Bitmap(tp.w, tp.h));
  if (region == nullptr) {
    PdfSetError(-1);
    return nullptr;
  }
  if (!region->hasData()) return nullptr;
  region->fill(tp.defPixel);
  const int32_t strips = int32_t(1) << tp.logStrips;
  // Hides the choice of coder from the code below: the table is ignored in arithmetic mode and the
  // statistics in Huffman mode.
  auto integer = [&c, &tp](Stats& s, const HuffTable* t, int32_t* v) {
    return tp.huff ? c.huff.decode(*t, v) : c.arith.integer(s, v);
  };
  int32_t dt = 0;
  if (!integer(c.iadt, tp.tables.dt, &dt)) return nullptr;
  // The first value counts negatively and each strip then adds its own step, both in units of the
  // strip height. With strips of 4, a first value of -2 and a step of 1, the first strip lies at 8
  // + 4 = 12.
  int64_t stripT = -int64_t(dt) * strips, firstS = 0;
  uint32_t inst = 0, work = 0;
  while (inst < tp.numInstances) {
    if (c.spent(&work)) return nullptr;
    if (!integer(c.iadt, tp.tables.dt, &dt)) return nullptr;
    stripT += int64_t(dt) * strips;
    int32_t dfs = 0;
    if (!integer(c.iafs, tp.tables.fs, &dfs)) return nullptr;
    // firstS runs on from strip to strip, while curS restarts from it and moves along inside the
    // strip.
    firstS += dfs;
    int64_t curS = firstS;
    for (;;) {
      if (c.spent(&work)) return nullptr;
      int32_t tOffset = 0;
      // In strips of height 1 there is nothing to offset, and no value is coded for it.
      if (strips != 1) {
        if (tp.huff) {
          tOffset = int32_t(c.huff.readBits(tp.logStrips));
        } else if (!c.arith.integer(c.iait, &tOffset)) {
          return nullptr;
        }
      }
      const int64_t curT = stripT + tOffset;
      uint32_t id;
      if (tp.huff) {
        int32_t v = 0;
        if (tp.symCodes != nullptr) {
          if (!c.huff.decode(*tp.symCodes, &v)) return nullptr;
          id = uint32_t(v);
        } else {
          id = c.huff.readBits(tp.symCodeLen);
        }
      } else {
        id = c.arith.symbolId(c.iaid, tp.symCodeLen);
      }
      // An ID beyond the symbols draws nothing, but the instance still counts and the distance to
      // the next one is still read.
      if (id < syms.size()) {
        int32_t ri = 0;
        if (tp.refine) {
          if (tp.huff) {
            ri = int32_t(c.huff.readBit());
          } else if (!c.arith.integer(c.iari, &ri)) {
            return nullptr;
          }
        }
        const Bitmap* sym = syms[id];
        if (sym == nullptr) return nullptr;
        BitmapPtr refined;
        if (ri != 0) {
          int32_t rdw = 0, rdh = 0, rdx = 0, rdy = 0;
          size_t resume = 0;
          if (tp.huff) {
            int32_t size = 0;
            if (!c.huff.decode(*tp.tables.rdw, &rdw) || !c.huff.decode(*tp.tables.rdh, &rdh) ||
                !c.huff.decode(*tp.tables.rdx, &rdx) || !c.huff.decode(*tp.tables.rdy, &rdy) ||
                !c.huff.decode(*tp.tables.rsize, &size))
              return nullptr;
            // The refinement data start on a byte boundary, so the rest of the current byte is
            // dropped before bytePos is taken. c.refinement is not cleared, so its statistics
            // carry over from one instance to the next.
            c.huff.reset();
            // The refinement's own bytes; the codes go on after them.
            resume = c.huff.bytePos() + uint32_t(size);
            c.arith.start(c.huff.bytePos());
          } else if (!c.arith.integer(c.iardw, &rdw) || !c.arith.integer(c.iardh, &rdh) ||
                     !c.arith.integer(c.iardx, &rdx) || !c.arith.integer(c.iardy, &rdy)) {
            return nullptr;
          }
          // The coded values are differences to the symbol's size. A symbol 10 wide with rdw = -3
          // becomes 7 wide, and its reference is shifted by FloorHalf(-3) = -2 plus rdx.
          const int64_t rw = int64_t(sym->width()) + rdw, rh = int64_t(sym->height()) + rdh;
          if (rw < 1 || rh < 1 || rw > 0x7FFFFFFF || rh > 0x7FFFFFFF) return nullptr;
          refined = ReadRefinement(c, int32_t(rw), int32_t(rh), tp.refTemplate, *sym, FloorHalf(rdw) + rdx,
                                   FloorHalf(rdh) + rdy, tp.at);
          if (refined == nullptr) return nullptr;
          // The codes resume where the stated size says, not where the arithmetic coder stopped,
          // because that coder reads ahead.
          if (tp.huff) c.huff.seek(resume);
        }
        const Bitmap& bm = refined != nullptr ? *refined : *sym;
        const int64_t bw = int64_t(bm.width()) - 1, bh = int64_t(bm.height()) - 1;
        int64_t x, y;
        // Corners 0 and 2 put curT on the bottom edge, and with transposed set corners 0 and 1 put
        // it on the left edge. curS moves on by the size less one: from 10, an instance 8 wide and
        // a distance of 3 lead to 10 + 7 + 3 = 20 when sOffset is 0.
        if (!tp.transposed) {
          x = curS;
          y = (tp.refCorner == 0 || tp.refCorner == 2) ? curT - bh : curT;
          curS += bw;
        } else {
          x = (tp.refCorner == 0 || tp.refCorner == 1) ? curT : curT - bw;
          y = curS;
          curS += bh;
        }
        // Drops positions that do not fit into 32 bits; combine clips the others to the region.
        if (x > INT32_MIN && x < INT32_MAX && y > INT32_MIN && y < INT32_MAX)
          region->combine(bm, int32_t(x), int32_t(y), tp.combOp);
      }
      ++inst;
      int32_t ds = 0;
      if (!integer(c.iads, tp.tables.ds, &ds)) break;  // out-of-band: the strip ends
      curS += int64_t(ds) + tp.sOffset;
      // Tested after the distance has been read, so that the out-of-band code closing the last
      // strip is consumed too. In a dictionary the next symbol's data follow directly and would
      // otherwise be read from the wrong place.
      if (inst >= tp.numInstances) break;
    }
  }
  return region;
}

// The next file-defined table of `tables` (taken in order); null when none
// is left.
const HuffTable* NextTable(const std::vector<const HuffTable*>& tables, size_t* next) {
  return *next < tables.size() ? tables[(*next)++] : nullptr;
}

// A symbol dictionary segment; null when it fails.
std::unique_ptr<SymbolDict> ReadSymbolDict(const uint8_t* d, uint32_t n, const SegmentHeader& hdr, const Store& store) {
  // Reads the flags, template pixels and counts, collects the input symbols, decodes the new ones
  // class by class and finally copies the exported ones into the result. An early return frees the
  // new symbols through their unique_ptr.
  Coders c(d, n);
  size_t p = 0;
  auto need = [&](size_t k) { return p + k <= n; };
  if (!need(2)) return nullptr;
  const uint16_t flags = Be16(d);
  p = 2;
  const bool huff = (flags & 1) != 0, refAgg = (flags & 2) != 0;
  const int dhSel = (flags >> 2) & 3, dwSel = (flags >> 4) & 3, bmSizeSel = (flags >> 6) & 1,
            aggSel = (flags >> 7) & 1;
  const bool ctxUsed = (flags & 0x100) != 0, ctxRetained = (flags & 0x200) != 0;
  const int templ = (flags >> 10) & 3, refTempl = (flags >> 12) & 1;
  int8_t at[8] = {0, 0, 0, 0, 0, 0, 0, 0}, rat[4] = {0, 0, 0, 0};
  if (!huff) {
    // Template 0 has four offset pairs and the others have one; a Huffman dictionary carries none.
    const int k = templ == 0 ? 8 : 2;
    if (!need(size_t(k))) return nullptr;
    for (int i = 0; i < k; ++i) at[i] = int8_t(d[p++]);
  }
  if (refAgg && refTempl == 0) {
    if (!need(4)) return nullptr;
    for (int i = 0; i < 4; ++i) rat[i] = int8_t(d[p++]);
  }
  if (!need(8)) return nullptr;
  const uint32_t numExported = Be32(d + p), numNew = Be32(d + p + 4);
  p += 8;
  std::vector<const Bitmap*> syms;
  std::vector<const HuffTable*> tables;
  const SymbolDict* input = nullptr;
  // Symbol IDs count the symbols of the referenced dictionaries in reference order, then the new
  // ones. input ends up as the last dictionary named, whose statistics may be continued below.
  for (uint32_t r : hdr.refs) {
    if (const SymbolDict* sd = store.dict(r)) {
      for (const BitmapPtr& b : sd->symbols) syms.push_back(b.get());
      input = sd;
    } else if (const HuffTable* t = store.table(r)) {
      tables.push_back(t);
    } else {
      return nullptr;
    }
  }
  const uint64_t numInput = syms.size();
  if (numInput + numNew > 0xFFFFFFFFu || numNew > (1u << 24)) return nullptr;
  // The length is fixed for the whole segment from the final number of symbols, even though a new
  // symbol can refer just to those before it.
  const int symCodeLen = SymCodeLen(numInput + numNew, huff);
  size_t nextTable = 0;
  const HuffTable *dhTable = nullptr, *dwTable = nullptr, *bmSizeTable = nullptr, *aggTable = nullptr;
  if (huff) {
    // Tables from the file are used up in the order heights, widths, bitmap sizes, aggregate
    // counts, so these four statements must keep their order. If just heights and counts use such
    // tables, they get the first and the second one.
    dhTable = dhSel == 0 ? &StandardTable(4) : dhSel == 1 ? &StandardTable(5) : NextTable(tables, &nextTable);
    dwTable = dwSel == 0 ? &StandardTable(2) : dwSel == 1 ? &StandardTable(3) : NextTable(tables, &nextTable);
    bmSizeTable = bmSizeSel == 0 ? &StandardTable(1) : NextTable(tables, &nextTable);
    aggTable = aggSel == 0 ? &StandardTable(1) : NextTable(tables, &nextTable);
    if (dhTable == nullptr || dwTable == nullptr || bmSizeTable == nullptr || aggTable == nullptr) return nullptr;
    c.huff.seek(p);
  } else {
    const size_t contexts = size_t(1) << (templ == 0 ? 16 : templ == 1 ? 13 : 10);
    // Kept statistics are taken over only if their size fits this template; otherwise decoding
    // starts from zeroed contexts.
    if (ctxUsed && input != nullptr && input->genericStats != nullptr && input->genericStats->cx.size() == contexts) {
      c.generic = *input->genericStats;
    } else {
      c.generic.reset(contexts);
    }
    // The integer statistics start afresh in each dictionary, even when the bitmap statistics are
    // continued.
    c.resetIntStats(symCodeLen);
    c.arith.start(p);
  }
  // Needed in Huffman mode as well, since refinements are arithmetic-coded there too.
  if (refAgg) {
    const size_t contexts = size_t(1) << (refTempl == 0 ? 13 : 10);
    if (ctxUsed && input != nullptr && input->refinementStats != nullptr &&
        input->refinementStats->cx.size() == contexts) {
      c.refinement = *input->refinementStats;
    } else {
      c.refinement.reset(contexts);
    }
  }
  auto integer = [&c, huff](Stats& s, const HuffTable* t, int32_t* v) {
    return huff ? c.huff.decode(*t, v) : c.arith.integer(s, v);
  };
  std::vector<BitmapPtr> fresh;
  // Filled only in Huffman mode without refinement, one entry for each entry of fresh, so that one
  // index serves both.
  std::vector<int32_t> widths;
  int64_t height = 0;
  uint32_t work = 0;
  while (fresh.size() < numNew) {
    if (c.spent(&work)) return nullptr;
    int32_t dh = 0;
    if (!integer(c.iadh, dhTable, &dh)) return nullptr;
    // A negative step must leave a height of at least 1; the width test below works the same way.
    if (dh < 0 && -int64_t(dh) >= height) return nullptr;
    // Heights add up from class to class, widths from symbol to symbol within a class. A height
    // step of 12 followed by width steps of 8 and 2 gives symbols of 8 x 12 and 10 x 12 pixels.
    height += dh;
    if (height > 0x7FFFFFFF) return nullptr;
    int64_t width = 0, totalWidth = 0;
    const size_t classStart = fresh.size();
    for (;;) {
      if (c.spent(&work)) return nullptr;
      int32_t dw = 0;
      if (!integer(c.iadw, dwTable, &dw)) break;  // out-of-band: the class ends
      if (fresh.size() >= numNew) return nullptr;
      if (dw < 0 && -int64_t(dw) >= width) return nullptr;
      width += dw;
      if (width > 0x7FFFFFFF || totalWidth + width > 0x7FFFFFFF) return nullptr;
      BitmapPtr sym;
      if (huff && !refAgg) {
        widths.push_back(int32_t(width));
        totalWidth += width;
        // A placeholder that keeps the numbering; the bitmap is cut out of the shared one once the
        // class has ended.
        fresh.push_back(nullptr);
        continue;
      }
      if (!refAgg) {
        sym = ReadGeneric(c, int32_t(width), int32_t(height), templ, at);
      } else {
        int32_t count = 0;
        if (!integer(c.iaai, aggTable, &count)) return nullptr;
        // A refinement may draw on the input symbols and on the new ones finished so far, so the
        // list is built again for each symbol.
        std::vector<const Bitmap*> known(syms);
        for (const BitmapPtr& b : fresh) known.push_back(b.get());
        // A single instance has a short form without strips: an ID, two offsets and, in Huffman
        // mode, a byte size. The width and height come from the class, so the offsets are used
        // without the half-size shift of text regions.
        if (count == 1) {
          uint32_t id;
          int32_t rdx = 0, rdy = 0;
          size_t resume = 0;
          if (huff) {
            id = c.huff.readBits(symCodeLen);
            int32_t size = 0;
            if (!c.huff.decode(StandardTable(15), &rdx) || !c.huff.decode(StandardTable(15), &rdy) ||
                !c.huff.decode(StandardTable(1), &size))
              return nullptr;
            c.huff.reset();
            resume = c.huff.bytePos() + uint32_t(size);
            c.arith.start(c.huff.bytePos());
          } else {
            id = c.arith.symbolId(c.iaid, symCodeLen);
            if (!c.arith.integer(c.iardx, &rdx) || !c.arith.integer(c.iardy, &rdy)) return nullptr;
          }
          if (id >= known.size() || known[id] == nullptr) return nullptr;
          sym = ReadRefinement(c, int32_t(width), int32_t(height), refTempl, *known[id], rdx, rdy, rat);
          if (huff) c.huff.seek(resume);
        } else {
          // Other counts are decoded as a small text region with fixed settings: strips of height
          // 1, OR onto a blank bitmap, and placement by the top left corner.
          TextParams tp{};
          tp.huff = huff;
          tp.refine = true;
          tp.w = int32_t(width);
          tp.h = int32_t(height);
          tp.numInstances = uint32_t(count);
          tp.logStrips = 0;
          tp.symCodeLen = symCodeLen;
          tp.symCodes = nullptr;
          tp.defPixel = 0;
          tp.combOp = Bitmap::kOr;
          tp.transposed = false;
          tp.refCorner = 1;
          tp.sOffset = 0;
          tp.tables = TextTables{&StandardTable(6),  &StandardTable(8),  &StandardTable(11), &StandardTable(15),
                                 &StandardTable(15), &StandardTable(15), &StandardTable(15), &StandardTable(1)};
          tp.refTemplate = refTempl;
          std::memcpy(tp.at, rat, sizeof rat);
          // Has to come before ReadTextRegion, since a negative count was cast to a huge number of
          // instances above.
          if (count < 1) return nullptr;
          sym = ReadTextRegion(c, tp, known);
        }
      }
      if (sym == nullptr || !sym->hasData()) return nullptr;
      fresh.push_back(std::move(sym));
    }
    if (huff && !refAgg) {
      // The class's collective bitmap, cut into its symbols.
      int32_t size = 0;
      if (!c.huff.decode(*bmSizeTable, &size)) return nullptr;
      // The collective bitmap starts on a byte boundary in both of its forms.
      c.huff.reset();
      BitmapPtr all;
      if (totalWidth > 0) {
        all.reset(new Bitmap(int32_t(totalWidth), int32_t(height)));
        if (all == nullptr || !all->hasData()) return nullptr;
        const size_t start = c.huff.bytePos();
        // Size 0 marks plain rows, whose length follows from the dimensions: 20 pixels by 3 rows
        // are 9 bytes. Bytes beyond the data count as 0xFF, as they do in HuffDecoder.
        if (size == 0) {
          const size_t bytes = size_t(all->line()) * size_t(all->height());
          for (size_t i = 0; i < bytes; ++i) all->data()[i] = start + i < n ? d[start + i] : 0xFF;
          c.huff.seek(start + bytes);
        } else {
          // Two-dimensional fax coding of that many bytes.
          all->fill(0);
          // Limits the fax data to the bytes present; start may already lie past the end, because
          // HuffDecoder counts on beyond it.
          const size_t avail = start < n ? std::min<size_t>(n - start, uint32_t(size)) : 0;
          PdfObject none;
          none.initNull();
          auto* mem = new PdfMemStream(reinterpret_cast<const char*>(d), int64_t(start), int64_t(avail), &none);
          if (mem == nullptr) return nullptr;
          PdfCCITTFaxStream fax(mem, -1, false, false, all->width(), all->height(), true, true);
          fax.reset();
          const size_t bytes = size_t(all->line()) * size_t(all->height());
          for (size_t i = 0; i < bytes; ++i) {
            const int v = fax.getChar();
            // Fax data that end early leave the remaining bytes at the 0 they were filled with.
            if (v < 0) break;
            all->data()[i] = uint8_t(v);
          }
          // Moves on by the stated size, however many bytes the fax decoder has used.
          c.huff.seek(start + uint32_t(size));
        }
      }
      int64_t x = 0;
      // The symbols lie side by side in decoding order: widths of 8 and 10 are cut out at x = 0
      // and x = 8.
      for (size_t i = classStart; i < fresh.size(); ++i) {
        const int32_t wi = widths[i];
        if (wi > 0 && all != nullptr) {
          fresh[i].reset(all->slice(int32_t(x), 0, wi, int32_t(height)));
        } else {
          fresh[i].reset(new Bitmap(wi, int32_t(height)));
        }
        if (fresh[i] == nullptr) return nullptr;
        x += wi;
      }
    }
  }
  // Export: runs of not exported and exported symbols, alternately.
  auto out = std::unique_ptr<SymbolDict>(new (std::nothrow) SymbolDict());
  if (out == nullptr) return nullptr;
  const uint64_t total = numInput + numNew;
  uint64_t i = 0;
  bool exported = false;
  uint32_t guard = 0;
  // The runs cover input and new symbols together and begin with one that is left out. With 2
  // input and 3 new symbols, runs of 2 and 3 export just the new ones.
  while (i < total) {
    int32_t run = 0;
    if (!integer(c.iaex, &StandardTable(1), &run) || run < 0) return nullptr;
    if (i + uint64_t(run) > total) return nullptr;
    // Tested before copying, so a long run cannot make more copies than the header announced.
    if (exported && out->symbols.size() + uint64_t(run) > numExported) return nullptr;
    // Endless runs of nothing end here.
    if (run == 0 && ++guard > 1024) return nullptr;
    for (int32_t k = 0; k < run; ++k, ++i) {
      if (!exported) continue;
      const Bitmap* b = i < numInput ? syms[size_t(i)] : fresh[size_t(i - numInput)].get();
      // Copies the bitmap, so the result depends neither on the input dictionaries nor on fresh,
      // which goes away on return.
      BitmapPtr copy(b != nullptr ? b->copy() : nullptr);
      if (copy == nullptr) return nullptr;
      out->symbols.push_back(std::move(copy));
    }
    exported = !exported;
  }
  if (out->symbols.size() != numExported) return nullptr;
  // If an allocation fails here the pointer stays null, and a later dictionary that asks for the
  // statistics starts from zeroed contexts.
  if (!huff && ctxRetained) {
    out->genericStats.reset(new (std::nothrow) Stats(c.generic));
    if (refAgg) out->refinementStats.reset(new (std::nothrow) Stats(c.refinement));
  }
  return out;
}

// A Huffman text region that refines its instances: the region's bitmap
// and its region information; null when it fails.
BitmapPtr ReadRefinedTextRegion(const uint8_t* d, uint32_t n, const SegmentHeader& hdr, const Store& store) {
  // The least such a segment holds: 17 bytes of region information, two flag words of 2 bytes each
  // and a 4-byte instance count.
  if (n < 17 + 2 + 2 + 4) return nullptr;
  const int32_t w = int32_t(Be32(d)), h = int32_t(Be32(d + 4));
  size_t p = 17;
  const uint16_t flags = Be16(d + p);
  p += 2;
  const uint16_t hflags = Be16(d + p);
  p += 2;
  TextParams tp{};
  tp.huff = true;
  tp.refine = true;
  tp.w = w;
  tp.h = h;
  tp.logStrips = (flags >> 2) & 3;
  tp.refCorner = (flags >> 4) & 3;
  tp.transposed = (flags & 0x40) != 0;
  tp.combOp = (flags >> 7) & 3;
  tp.defPixel = (flags >> 9) & 1;
  tp.sOffset = (flags >> 10) & 0x1F;
  // The offset is a 5-bit two's complement number: 31 becomes -1 and 16 becomes -16.
  if (tp.sOffset >= 16) tp.sOffset -= 32;
  tp.refTemplate = (flags >> 15) & 1;
  if (tp.refTemplate == 0) {
    if (p + 4 > n) return nullptr;
    for (int i = 0; i < 4; ++i) tp.at[i] = int8_t(d[p++]);
  }
  if (p + 4 > n) return nullptr;
  tp.numInstances = Be32(d + p);
  p += 4;
  std::vector<const Bitmap*> syms;
  std::vector<const HuffTable*> tables;
  for (uint32_t r : hdr.refs) {
    if (const SymbolDict* sd = store.dict(r)) {
      for (const BitmapPtr& b : sd->symbols) syms.push_back(b.get());
    } else if (const HuffTable* t = store.table(r)) {
      tables.push_back(t);
    } else {
      return nullptr;
    }
  }
  size_t next = 0;
  // Selector 3, and 2 where no third standard table is given, takes the next table of the file.
  // The position is shared, so the calls below must stay in the order in which the segment lists
  // its tables.
  auto pick = [&](int sel, int std0, int std1, int std2) -> const HuffTable* {
    if (sel == 0) return &StandardTable(std0);
    if (sel == 1) return &StandardTable(std1);
    if (sel == 2 && std2 > 0) return &StandardTable(std2);
    return NextTable(tables, &next);
  };
  TextTables& t = tp.tables;
  t.fs = pick(hflags & 3, 6, 7, 0);
  t.ds = pick((hflags >> 2) & 3, 8, 9, 10);
  t.dt = pick((hflags >> 4) & 3, 11, 12, 13);
  t.rdw = pick((hflags >> 6) & 3, 14, 15, 0);
  t.rdh = pick((hflags >> 8) & 3, 14, 15, 0);
  t.rdx = pick((hflags >> 10) & 3, 14, 15, 0);
  t.rdy = pick((hflags >> 12) & 3, 14, 15, 0);
  t.rsize = (hflags & 0x4000) == 0 ? &StandardTable(1) : NextTable(tables, &next);
  if (t.fs == nullptr || t.ds == nullptr || t.dt == nullptr || t.rdw == nullptr || t.rdh == nullptr ||
      t.rdx == nullptr || t.rdy == nullptr || t.rsize == nullptr)
    return nullptr;
  // Built over the whole segment, so that p is a valid offset for both coders.
  Coders c(d, n);
  c.huff.seek(p);
  // The symbol ID code: its run-length code first, then the lengths.
  HuffTable runs;
  for (int32_t i = 0; i < 35; ++i) {
    // Codes 0 to 31 are lengths themselves. The others pack kind and count into one value: 0x103
    // plus 2 bits is a repeat of 3 to 6, 0x203 plus 3 bits is 3 to 10 zero lengths, and 0x20B plus
    // 7 bits is 11 to 138 zero lengths.
    const int32_t val = i < 32 ? i : i == 32 ? 0x103 : i == 33 ? 0x203 : 0x20B;
    const int32_t range = i < 32 ? 0 : i == 32 ? 2 : i == 33 ? 3 : 7;
    runs.push_back(HuffLine{val, c.huff.readBits(4), range, 0});
  }
  BuildTable(&runs);
  HuffTable ids;
  const size_t numSyms = syms.size();
  int32_t previous = 0;
  while (ids.size() < numSyms) {
    int32_t v = 0;
    if (!c.huff.decode(runs, &v)) return nullptr;
    if (v <= 0x100) {
      ids.push_back(HuffLine{int32_t(ids.size()), uint32_t(v), 0, 0});
      previous = v;
    } else {
      const bool repeat = v <= 0x200;
      // The second condition stops a run at the last symbol.
      for (int32_t k = 0; k < (repeat ? v - 0x100 : v - 0x200) && ids.size() < numSyms; ++k)
        ids.push_back(HuffLine{int32_t(ids.size()), uint32_t(repeat ? previous : 0), 0, 0});
    }
  }
  // val holds the symbol ID, so it survives the sorting; symbols of length 0 drop out and have no
  // code.
  BuildTable(&ids);
  c.huff.reset();
  tp.symCodes = &ids;
  tp.symCodeLen = SymCodeLen(numSyms, true);
  // Refinement is the one arithmetic-coded part of a Huffman region, so no other statistics are
  // set up.
  c.refinement.reset(size_t(1) << (tp.refTemplate == 0 ? 13 : 10));
  return ReadTextRegion(c, tp, syms);
}

void PutBe32(std::vector<uint8_t>* out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out->push_back(uint8_t(v >> s));
}

}  // namespace

// Lays out 17 bytes of region information, a flag byte, 8 bytes of template pixel offsets and then
// the coded data. Contexts are formed from the same pixels, in the same order, as ReadGeneric uses
// for template 0, so decoding gives back the pixels of the bitmap.
std::vector<uint8_t> PdfJBIG2EncodeGenericRegion(const PdfJBIG2Bitmap& bitmap, uint32_t x, uint32_t y, uint8_t op) {
  static const int8_t kAt[8] = {3, -1, -3, -1, 2, -2, -2, -2};
  std::vector<uint8_t> out;
  PutBe32(&out, uint32_t(bitmap.width()));
  PutBe32(&out, uint32_t(bitmap.height()));
  PutBe32(&out, x);
  PutBe32(&out, y);
  out.push_back(op & 7);
  out.push_back(0);  // arithmetic coding, template 0, no prediction
  for (int8_t a : kAt) out.push_back(uint8_t(a));
  ArithEncoder mq(size_t(1) << 16);
  auto px = [&bitmap](int32_t i, int32_t j) { return uint32_t(bitmap.getPixel(i, j) > 0 ? 1 : 0); };
  for (int32_t j = 0; j < bitmap.height(); ++j) {
    // Looks at the time budget on rows 63, 127 and so on.
    if ((j & 63) == 63) PdfCheckTimeBudget();
    for (int32_t i = 0; i < bitmap.width(); ++i) {
      uint32_t cx = 0;
      auto add = [&cx](uint32_t v) { cx = (cx << 1) | v; };
      // The bit order merely numbers the contexts, which start out zeroed; what a decoder has to
      // share is the set of pixels that tells them apart.
      add(px(i - 1, j - 2)), add(px(i, j - 2)), add(px(i + 1, j - 2));
      add(px(i - 2, j - 1)), add(px(i - 1, j - 1)), add(px(i, j - 1)), add(px(i + 1, j - 1)), add(px(i + 2, j - 1));
      add(px(i - 4, j)), add(px(i - 3, j)), add(px(i - 2, j)), add(px(i - 1, j));
      for (int k = 0; k < 4; ++k) add(px(i + kAt[2 * k], j + kAt[2 * k + 1]));
      mq.encode(cx, int(px(i, j)));
    }
  }
  const std::vector<uint8_t> data = mq.finish();
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

namespace {

// Whether a segment is an arithmetic generic region one of whose adaptive
// pixels lies where nothing is decoded yet (at or right of the pixel, or
// below it): the library refuses such a region, which decodes with those
// pixels read as 0.
bool IsGenericWithUndecodedAt(const std::vector<uint8_t>& d, const SegmentHeader& h) {
  const int type = h.type();
  if (type != 36 && type != 38 && type != 39) return false;
  // 18 bytes of fixed fields and one offset pair make 20. Both the stated length and the bytes
  // present are tested, because ReadGenericRegion relies on it.
  if (h.length == 0xFFFFFFFFu || h.length < 20 || h.dataStart + 20 > d.size()) return false;
  const uint8_t flags = d[h.dataStart + 17];
  // Bit 0 set means fax coding, which has no adaptive pixels.
  if ((flags & 1) != 0) return false;
  const int pairs = ((flags >> 1) & 3) == 0 ? 4 : 1;
  if (h.length < uint32_t(18 + 2 * pairs) || h.dataStart + 18 + 2 * pairs > d.size()) return false;
  for (int k = 0; k < pairs; ++k) {
    const int ax = int8_t(d[h.dataStart + 18 + 2 * k]), ay = int8_t(d[h.dataStart + 19 + 2 * k]);
    // An offset of (2, -1) points into a finished row and (-1, 0) at the pixel just decoded, while
    // (0, 0), (1, 0) and (0, 1) are not decoded yet.
    if (ay > 0 || (ay == 0 && ax >= 0)) return true;
  }
  return false;
}

// That region's bitmap; null when it fails.
BitmapPtr ReadGenericRegion(const uint8_t* d, uint32_t n) {
  // Reads the fixed fields without testing n, so IsGenericWithUndecodedAt must have accepted the
  // segment first, as it has in Pass.
  const int32_t w = int32_t(Be32(d)), h = int32_t(Be32(d + 4));
  const uint8_t flags = d[17];
  const int templ = (flags >> 1) & 3;
  const bool tpgd = (flags & 8) != 0;
  int8_t at[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  const int k = templ == 0 ? 8 : 2;
  for (int i = 0; i < k; ++i) at[i] = int8_t(d[18 + i]);
  Coders c(d, n);
  c.generic.reset(size_t(1) << (templ == 0 ? 16 : templ == 1 ? 13 : 10));
  // The coded data begin after 26 bytes for template 0 and after 20 for the others.
  c.arith.start(size_t(18 + k));
  return ReadGeneric(c, w, h, templ, at, tpgd);
}

// Whether a segment is a Huffman text region whose instances refine.
bool IsRefinedHuffmanText(const std::vector<uint8_t>& d, const SegmentHeader& h) {
  const int type = h.type();
  if (type != 4 && type != 6 && type != 7) return false;
  if (h.length < 19 || h.dataStart + 19 > d.size()) return false;
  const uint16_t flags = Be16(&d[h.dataStart + 17]);
  // Bit 0 stands for Huffman coding and bit 1 for refinement; both must be set.
  return (flags & 3) == 3;
}

// Bits written most significant first.
class BitOut {
 public:
  // Takes the low n bits of v and starts with the highest of them.
  void put(uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) {
      m_cur = uint8_t((m_cur << 1) | ((v >> i) & 1));
      if (++m_used == 8) flush();
    }
  }
  // Fills the current byte with 0-bits and does nothing on a byte boundary; the loop ends because
  // flush sets m_used back to 0.
  void align() {
    while (m_used != 0) put(0, 1);
  }
  // Aligns first, since a reader looks for raw bytes at the next byte boundary.
  void bytes(const uint8_t* p, size_t n) {
    align();
    m_out.insert(m_out.end(), p, p + n);
  }
  // Returns a reference into this object, so the bytes have to be copied while it is still alive.
  std::vector<uint8_t>& take() {
    align();
    return m_out;
  }

 private:
  void flush() {
    m_out.push_back(m_cur);
    m_cur = 0;
    m_used = 0;
  }
  std::vector<uint8_t> m_out;
  uint8_t m_cur = 0;
  int m_used = 0;
};

// Writes v with the table (the out-of-band code when `oob`); false when no
// line holds the value.
bool PutHuff(BitOut* b, const HuffTable& t, int64_t v, bool oob = false) {
  // The inverse of HuffDecoder::decode. In table 1 the value 300 falls into the line {272, 3, 16,
  // 0}, so the code 110 goes out, followed by 28 in 16 bits. When it returns false, nothing has
  // been written.
  for (const HuffLine& l : t) {
    if (l.rangeLen == kRangeEnd) break;
    if (oob) {
      if (l.rangeLen != kRangeOob) continue;
      b->put(l.prefix, int(l.prefixLen));
      return true;
    }
    // Lower-range lines are not used for writing, so a value that only such a line covers gives
    // false.
    if (l.rangeLen == kRangeOob || l.rangeLen == kRangeLower) continue;
    const int64_t span = l.rangeLen >= 32 ? (int64_t(1) << 32) : (int64_t(1) << l.rangeLen);
    if (v < l.val || v >= int64_t(l.val) + span) continue;
    b->put(l.prefix, int(l.prefixLen));
    if (l.rangeLen > 0) b->put(uint32_t(v - l.val), std::min<int32_t>(l.rangeLen, 32));
    return true;
  }
  return false;
}

// The data of a Huffman symbol dictionary without refinement that defines
// exactly the symbols of sd, one height class each, stored uncompressed;
// empty when a symbol cannot be written so.
std::vector<uint8_t> EncodeSymbolDict(const SymbolDict& sd) {
  std::vector<uint8_t> out;
  const uint32_t n = uint32_t(sd.symbols.size());
  // Huffman, delta heights B.5, delta widths B.2, sizes and runs B.1.
  out.push_back(0x00);
  // 0x05 is 101 in binary: bit 0 turns on Huffman coding, and the value 1 in bits 2 and 3 selects
  // table B.5.
  out.push_back(0x05);
  // The exported and the new count are both n, since no input symbols are referred to.
  PutBe32(&out, n);
  PutBe32(&out, n);
  BitOut b;
  int64_t height = 0;
  for (const BitmapPtr& sym : sd.symbols) {
    if (sym == nullptr || !sym->hasData()) return {};
    // Writes one class: the height step, the width, the out-of-band code that ends the class, and
    // bitmap size 0 for plain rows. Table B.5 can hold negative steps, which a symbol lower than
    // the one before needs: heights 12 and 9 go out as 12 and -3.
    if (!PutHuff(&b, StandardTable(5), int64_t(sym->height()) - height) ||
        !PutHuff(&b, StandardTable(2), sym->width()) || !PutHuff(&b, StandardTable(2), 0, true) ||
        !PutHuff(&b, StandardTable(1), 0))
      return {};
    height = sym->height();
    b.bytes(sym->data(), size_t(sym->line()) * size_t(sym->height()));
  }
  // The runs start with symbols left out, so a run of 0 comes before the run of n exported ones.
  if (!PutHuff(&b, StandardTable(1), 0) || !PutHuff(&b, StandardTable(1), n)) return {};
  const std::vector<uint8_t>& bits = b.take();
  out.insert(out.end(), bits.begin(), bits.end());
  return out;
}

// Writes segment h of d again with `type` and `body`, referring to nothing
// (its own retain flag and page association kept).
void PutSegment(const std::vector<uint8_t>& d, const SegmentHeader& h, int type, const std::vector<uint8_t>& body,
                std::vector<uint8_t>* out) {
  PutBe32(out, h.number);
  out->push_back(uint8_t((h.flags & 0x40) | type));
  const uint8_t countByte = d[h.headerStart + 5];
  // Sets the reference count to 0 and keeps bit 0, the segment's own retain bit. In the long form
  // this byte belongs to the count and holds no retain bit, so 0 is written.
  out->push_back((countByte >> 5) == 7 ? 0 : uint8_t(countByte & 1));
  // Counts back from the data: 4 bytes of length, and before them 1 or 4 bytes of page
  // association.
  const size_t pageAt = h.dataStart - 4 - ((h.flags & 0x40) != 0 ? 4 : 1);
  out->insert(out->end(), d.begin() + long(pageAt), d.begin() + long(h.dataStart - 4));
  PutBe32(out, uint32_t(body.size()));
  out->insert(out->end(), body.begin(), body.end());
}

// Whether a segment is a symbol dictionary the library misreads: a Huffman
// one that refines or aggregates its symbols (the library takes those
// refinements from the wrong bytes as it does in text regions), or an
// arithmetic one that goes on with the generic statistics its input
// dictionary kept (the library does not take them over, so every bitmap
// decodes wrongly).
bool IsDictForTheEngine(const std::vector<uint8_t>& d, const SegmentHeader& h) {
  // Flags and two counts take 10 bytes, the least a dictionary holds.
  if (h.type() != 0 || h.length < 10 || h.dataStart + 2 > d.size()) return false;
  const uint16_t flags = Be16(&d[h.dataStart]);
  return (flags & 3) == 3 || ((flags & 1) == 0 && (flags & 0x100) != 0);
}

// Writes segment h of d again as a generic region of `type` (36, 38 or 39)
// that decodes to `region`, at the place and with the combination of h's
// region information.
void PutGenericSegment(const std::vector<uint8_t>& d, const SegmentHeader& h, const Bitmap& region, int type,
                       std::vector<uint8_t>* out) {
  const uint8_t* data = d.data() + h.dataStart;
  // Position and operator come from the old region information, at offsets 8, 12 and 16, while the
  // size comes from the decoded bitmap.
  PutSegment(d, h, type, PdfJBIG2EncodeGenericRegion(region, Be32(data + 8), Be32(data + 12), data[16]), out);
}

// Reads one stream's segments into the store, decoding the dictionaries
// and tables, and writes them to `out`: a dictionary the library cannot read
// in a form it can, and with `regions` the regions it cannot read as their
// generic regions; every other segment as it is. False when the pass cannot
// follow the data.
bool Pass(const std::vector<uint8_t>& d, Store* store, std::vector<uint8_t>* out, bool* replaced, bool regions) {
  size_t pos = 0;
  SegmentHeader h;
  while (pos < d.size()) {
    const size_t at = pos;
    if (!ReadHeader(d, &pos, &h)) {
      // A tail without a complete header is passed through as it is and ends the pass with
      // success.
      if (out != nullptr) out->insert(out->end(), d.begin() + long(at), d.end());
      return true;
    }
    // A length left open (a generic region ending with its row count) is
    // not followed here.
    if (h.length == 0xFFFFFFFFu) return false;
    // A length that reaches beyond the data is cut to the bytes present.
    const size_t end = std::min<size_t>(d.size(), h.dataStart + h.length);
    const uint8_t* data = d.data() + h.dataStart;
    const uint32_t length = uint32_t(end - h.dataStart);
    bool copy = true;
    switch (h.type()) {
      case 0: {
        // Dictionaries are decoded even when they are not rewritten, since later segments may
        // place or refine their symbols. If one fails, the whole pass fails.
        std::unique_ptr<SymbolDict> sd = ReadSymbolDict(data, length, h, *store);
        if (sd == nullptr) return false;
        if (out != nullptr && IsDictForTheEngine(d, h)) {
          // The same symbols, written so that the library reads them.
          const std::vector<uint8_t> body = EncodeSymbolDict(*sd);
          // With an empty body, copy stays true and the original segment goes out.
          if (!body.empty()) {
            PutSegment(d, h, 0, body, out);
            copy = false;
            *replaced = true;
          }
        }
        // Has to follow the encoding above, which still needs sd.
        store->dicts.emplace_back(h.number, std::move(sd));
        break;
      }
      case 53: {
        HuffTable t;
        // A table that cannot be read does not end the pass, but a dictionary or refined text
        // region decoded here that refers to it will fail.
        if (ReadTable(data, length, &t)) store->tables.emplace_back(h.number, std::move(t));
        break;
      }
      case 4:
      case 6:
      case 7:
        if (regions && IsRefinedHuffmanText(d, h)) {
          // Set before decoding: a region that cannot be decoded is left out of the output, and
          // the pass goes on.
          copy = false;
          *replaced = true;
          BitmapPtr region = ReadRefinedTextRegion(data, length, h, *store);
          // Text types 4, 6 and 7 become generic types 36, 38 and 39, which keeps a region
          // intermediate, immediate or immediate lossless as it was.
          if (region != nullptr) PutGenericSegment(d, h, *region, h.type() == 4 ? 36 : h.type() == 6 ? 38 : 39, out);
        }
        break;
      case 36:
      case 38:
      case 39:
        if (regions && IsGenericWithUndecodedAt(d, h)) {
          copy = false;
          *replaced = true;
          BitmapPtr region = ReadGenericRegion(data, length);
          if (region != nullptr) PutGenericSegment(d, h, *region, h.type(), out);
        }
        break;
      default:
        break;
    }
    // Copies header and body together, starting from the header's first byte.
    if (copy && out != nullptr) out->insert(out->end(), d.begin() + long(at), d.begin() + long(end));
    pos = end;
  }
  return true;
}

}  // namespace

// Returns true only if at least one segment was replaced. In the other cases both outputs keep
// what they held, and the caller can go on with its own data.
bool PdfJBIG2RewriteUnreadRegions(const std::vector<uint8_t>& globals, const std::vector<uint8_t>& page,
                                  std::vector<uint8_t>* outGlobals, std::vector<uint8_t>* outPage) {
  // Cheap first: is there such a segment at all?
  bool any = false;
  for (const std::vector<uint8_t>* d : {&globals, &page}) {
    size_t pos = 0;
    SegmentHeader h;
    while (!any && pos < d->size() && ReadHeader(*d, &pos, &h) && h.length != 0xFFFFFFFFu) {
      // Regions count in the page alone, because Pass rewrites regions only in its second call,
      // the one for the page.
      any = IsDictForTheEngine(*d, h) || (d == &page && (IsRefinedHuffmanText(*d, h) || IsGenericWithUndecodedAt(*d, h)));
      pos = std::min<size_t>(d->size(), h.dataStart + h.length);
    }
  }
  if (!any) return false;
  try {
    // One store serves both passes, and the globals have to go first so that page segments can
    // refer to them.
    Store store;
    bool replaced = false;
    std::vector<uint8_t> g, p;
    if (!globals.empty() && !Pass(globals, &store, &g, &replaced, false)) return false;
    if (!Pass(page, &store, &p, &replaced, true) || !replaced) return false;
    // Swapped in at the very end, so that a failure in either pass leaves the outputs untouched.
    outGlobals->swap(g);
    outPage->swap(p);
    return true;
  } catch (const std::bad_alloc&) {
    PdfSetError(-1);
    return false;
  }
}
