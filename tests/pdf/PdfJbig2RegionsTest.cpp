// JBIG2 pages beyond the generic region, written here segment by segment:
// symbol dictionaries (in the page's data and in the global data a PDF
// stream names), text regions coded with the standard and the file's own
// Huffman tables, instances that refine their symbols, generic refinement
// of the page, and halftone regions over pattern dictionaries. Each page
// decodes to exactly the picture it was written from (but for the one form
// the library misreads, said at its test); broken forms end with no more
// than the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PdfTestPdf.h"
#include "common/KrTestHeap.h"
#include "pdf/parse/PdfXRef.h"
#include "pdf/stream/PdfJBIG2Regions.h"
#include "pdf/stream/PdfJBIG2Stream.h"

namespace {

using PdfJbig2RegionsTest = KrTestHeap;

// A 24 x 24 picture, '#' black, as the filter delivers it: rows of three
// bytes, black as 0.
using Picture = std::vector<std::string>;

std::string Packed(const Picture& p) {
  std::string out;
  for (const std::string& row : p) {
    for (size_t x = 0; x < row.size(); x += 8) {
      int v = 0;
      for (size_t i = 0; i < 8; ++i) v = v * 2 + (x + i < row.size() && row[x + i] == '#' ? 0 : 1);
      out += static_cast<char>(v);
    }
  }
  return out;
}

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string Unhex(const char* hex) {
  std::string out;
  for (const char* p = hex; p[0] != 0 && p[1] != 0; p += 2) {
    auto v = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    out += static_cast<char>(v(p[0]) * 16 + v(p[1]));
  }
  return out;
}

std::string Be(uint32_t v, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 255);
  return out;
}

// Bits written most significant first.
class BitWriter {
 public:
  void put(uint32_t value, int n) {
    for (int i = n - 1; i >= 0; --i) {
      cur = (cur << 1) | ((value >> i) & 1);
      if (++used == 8) flushByte();
    }
  }
  void put(const char* bits) {
    for (const char* p = bits; *p != 0; ++p)
      if (*p == '0' || *p == '1') put(*p == '1', 1);
  }
  void align() {
    while (used != 0) put(0, 1);
  }
  // Whole bytes after the bits so far, from the next byte boundary.
  void bytes(const std::string& data) {
    align();
    out += data;
  }
  std::string take() {
    align();
    std::string r;
    r.swap(out);
    return r;
  }

 private:
  void flushByte() {
    out += static_cast<char>(cur);
    cur = 0;
    used = 0;
  }
  std::string out;
  uint32_t cur = 0;
  int used = 0;
};

// The arithmetic coder's encoding side, for refinement data.
class MqEncoder {
 public:
  explicit MqEncoder(size_t contexts) : index(contexts, 0), mps(contexts, 0) { out.push_back(0); }
  void encode(size_t cx, int bit) {
    const Qe& q = kTable[index[cx]];
    a -= q.qe;
    if (bit == mps[cx]) {
      if ((a & 0x8000) != 0) {
        c += q.qe;
        return;
      }
      if (a < q.qe) {
        a = q.qe;
      } else {
        c += q.qe;
      }
      index[cx] = q.nmps;
    } else {
      if (a < q.qe) {
        c += q.qe;
      } else {
        a = q.qe;
      }
      if (q.swap) mps[cx] = 1 - mps[cx];
      index[cx] = q.nlps;
    }
    do {
      a <<= 1;
      c <<= 1;
      if (--ct == 0) byteOut();
    } while ((a & 0x8000) == 0);
  }
  // Contexts [from, to) back to their first state.
  void clear(size_t from, size_t to) {
    std::fill(index.begin() + long(from), index.begin() + long(to), 0);
    std::fill(mps.begin() + long(from), mps.begin() + long(to), 0);
  }
  std::string finish() {
    uint32_t temp = c + a;
    c |= 0xFFFF;
    if (c >= temp) c -= 0x8000;
    c <<= ct;
    byteOut();
    c <<= ct;
    byteOut();
    if (out.back() != 0xFF) out.push_back(0xFF);
    out.push_back(0xAC);
    std::string data(out.begin() + 1, out.end());
    // The coder starts afresh; the contexts keep what they learnt.
    out.assign(1, 0);
    a = 0x8000, c = 0, ct = 12;
    return data;
  }

 private:
  struct Qe {
    uint32_t qe;
    uint8_t nmps, nlps, swap;
  };
  static constexpr Qe kTable[47] = {
      {0x5601, 1, 1, 1},   {0x3401, 2, 6, 0},   {0x1801, 3, 9, 0},   {0x0AC1, 4, 12, 0},
      {0x0521, 5, 29, 0},  {0x0221, 38, 33, 0}, {0x5601, 7, 6, 1},   {0x5401, 8, 14, 0},
      {0x4801, 9, 14, 0},  {0x3801, 10, 14, 0}, {0x3001, 11, 17, 0}, {0x2401, 12, 18, 0},
      {0x1C01, 13, 20, 0}, {0x1601, 29, 21, 0}, {0x5601, 15, 14, 1}, {0x5401, 16, 14, 0},
      {0x5101, 17, 15, 0}, {0x4801, 18, 16, 0}, {0x3801, 19, 17, 0}, {0x3401, 20, 18, 0},
      {0x3001, 21, 19, 0}, {0x2801, 22, 19, 0}, {0x2401, 23, 20, 0}, {0x2201, 24, 21, 0},
      {0x1C01, 25, 22, 0}, {0x1801, 26, 23, 0}, {0x1601, 27, 24, 0}, {0x1401, 28, 25, 0},
      {0x1201, 29, 26, 0}, {0x1101, 30, 27, 0}, {0x0AC1, 31, 28, 0}, {0x09C1, 32, 29, 0},
      {0x08A1, 33, 30, 0}, {0x0521, 34, 31, 0}, {0x0441, 35, 32, 0}, {0x02A1, 36, 33, 0},
      {0x0221, 37, 34, 0}, {0x0141, 38, 35, 0}, {0x0111, 39, 36, 0}, {0x0085, 40, 37, 0},
      {0x0049, 41, 38, 0}, {0x0025, 42, 39, 0}, {0x0015, 43, 40, 0}, {0x0009, 44, 41, 0},
      {0x0005, 45, 42, 0}, {0x0001, 45, 43, 0}, {0x5601, 46, 46, 0}};
  void byteOut() {
    uint8_t& b = out.back();
    if (b == 0xFF) {
      out.push_back(static_cast<uint8_t>(c >> 20));
      c &= 0xFFFFF;
      ct = 7;
    } else if (c < 0x8000000) {
      out.push_back(static_cast<uint8_t>(c >> 19));
      c &= 0x7FFFF;
      ct = 8;
    } else {
      ++b;
      if (b == 0xFF) {
        c &= 0x7FFFFFF;
        out.push_back(static_cast<uint8_t>(c >> 20));
        c &= 0xFFFFF;
        ct = 7;
      } else {
        out.push_back(static_cast<uint8_t>(c >> 19));
        c &= 0x7FFFF;
        ct = 8;
      }
    }
  }
  std::vector<uint8_t> index, mps;
  std::vector<uint8_t> out;  // the first byte is the coder's scratch byte
  uint32_t a = 0x8000, c = 0;
  int ct = 12;
};
constexpr MqEncoder::Qe MqEncoder::kTable[47];

// A segment header and data: number, type, the segments it refers to (at
// most four, numbers below 256) and its page (0 for global data).
std::string Segment(uint32_t number, int type, const std::vector<int>& refs, int page,
                    const std::string& data) {
  std::string s = Be(number, 4) + static_cast<char>(type) + static_cast<char>(refs.size() << 5);
  for (int r : refs) s += static_cast<char>(r);
  return s + static_cast<char>(page) + Be(static_cast<uint32_t>(data.size()), 4) + data;
}

std::string PageInfo(uint32_t number) {
  return Segment(number, 48, {}, 1,
                 Be(24, 4) + Be(24, 4) + Be(0, 4) + Be(0, 4) + Be(0, 1) + Be(0, 2));
}

// Region information: 24 x 24 at the page origin, with its combination.
std::string RegionInfo(int combination) {
  return Be(24, 4) + Be(24, 4) + Be(0, 4) + Be(0, 4) + Be(combination, 1);
}

// Two symbols eight pixels high, four and eight wide, coded with the
// standard Huffman tables in one uncompressed height class, both exported.
const Picture kNarrow = {"####", "#..#", "#..#", "####", "####", "#..#", "#..#", "####"};
const Picture kWide = {"########", "#......#", "#.####.#", "#.#..#.#",
                       "#.#..#.#", "#.####.#", "#......#", "########"};

std::string SymbolDictionary() {
  BitWriter w;
  w.put("1110 100");  // height class of 8 (delta height 8)
  w.put("1110 001");  // first width 4
  w.put("1110 001");  // next width 4 more: 8
  w.put("111111");    // end of the height class
  w.put("0 0000");    // collective bitmap size 0: stored as it is
  w.align();
  for (int y = 0; y < 8; ++y) {
    std::string row = kNarrow[y] + kWide[y] + "....";
    for (char c : row) w.put(c == '#', 1);
  }
  w.put("0 0000 0 0010");  // export runs: none skipped, two exported
  return Be(0x0001, 2) + Be(2, 4) + Be(2, 4) + w.take();
}

// The file's own Huffman table: values -16..15 as "0" and five bits, and
// out-of-band as "1".
std::string OwnTable() {
  return Be(0x21, 1) + Be(static_cast<uint32_t>(-16), 4) + Be(16, 4) + Unhex("D2");
}

void PutOwn(BitWriter* w, int value) { w->put(static_cast<uint32_t>(value + 16), 6); }

// A text region of five instances of the two symbols, its first-S, delta-S
// and delta-T values coded with the file's own tables (segments 2 to 4).
std::string TextRegion() {
  BitWriter w;
  // Symbol codes: run codes 1 and 2 of one bit each, then two lengths of 1.
  for (int i = 0; i < 35; ++i) w.put(i == 1 || i == 2 ? 1 : 0, 4);
  w.put("0 0");
  w.align();
  const int kOob = 1000;
  // Per strip: delta T, first S, then (symbol, delta S to the next).
  const std::vector<std::vector<int>> strips = {
      {0, 0, 1, 9, 0, kOob}, {8, 8, 1, kOob}, {8, -8, 0, 5, 1, kOob}};
  PutOwn(&w, 0);  // the initial strip T
  for (const std::vector<int>& s : strips) {
    PutOwn(&w, s[0]);
    PutOwn(&w, s[1]);
    for (size_t i = 2; i < s.size(); i += 2) {
      w.put(static_cast<uint32_t>(s[i]), 1);
      if (s[i + 1] == kOob) {
        w.put("1");
      } else {
        PutOwn(&w, s[i + 1]);
      }
    }
  }
  // Huffman coding, top-left reference corner; first S, delta S and delta
  // T from the file's tables.
  return RegionInfo(0) + Be(0x0011, 2) + Be(0x003F, 2) + Be(5, 4) + w.take();
}

// The page the text region draws: the wide symbol at (0, 0), (8, 8) and
// (8, 16), the narrow one at (16, 0) and (0, 16).
Picture TextPicture() {
  Picture p(24, std::string(24, '.'));
  auto place = [&p](const Picture& sym, int x, int y) {
    for (size_t r = 0; r < sym.size(); ++r) p[y + r].replace(x, sym[r].size(), sym[r]);
  };
  place(kWide, 0, 0);
  place(kNarrow, 16, 0);
  place(kWide, 8, 8);
  place(kNarrow, 0, 16);
  place(kWide, 8, 16);
  return p;
}

// The page segments after the symbols: page information, the three tables
// and the text region.
std::string TextPage(bool symbolsHere) {
  std::string page = PageInfo(1);
  if (symbolsHere) page = Segment(0, 0, {}, 1, SymbolDictionary()) + page;
  for (uint32_t n = 2; n <= 4; ++n) page += Segment(n, 53, {}, 1, OwnTable());
  return page + Segment(5, 6, {0, 2, 3, 4}, 1, TextRegion());
}

// An arithmetic-coded generic region of template 0 over the whole page:
// its adaptive pixels (one where nothing is coded yet, at or after the
// pixel, counts as 0), and with `tpgd` typical prediction (rows equal to
// the one above, the first to a white row, are coded by one bit).
std::string GenericRegion(const Picture& p, const int at[8], bool tpgd) {
  auto px = [&p](int x, int y) {
    return x >= 0 && y >= 0 && y < int(p.size()) && x < int(p[y].size()) && p[y][x] == '#' ? 1 : 0;
  };
  const int* adaptive = at;
  auto apx = [&px, adaptive](int x, int y, int k) {
    const int ax = adaptive[2 * k], ay = adaptive[2 * k + 1];
    return ay > 0 || (ay == 0 && ax >= 0) ? 0 : px(x + ax, y + ay);
  };
  MqEncoder mq(1 << 16);
  int ltp = 0;
  for (int y = 0; y < int(p.size()); ++y) {
    if (tpgd) {
      const bool same = y == 0 ? p[0].find('#') == std::string::npos : p[y] == p[y - 1];
      mq.encode(0x9B25, (same ? 1 : 0) ^ ltp);
      ltp = same ? 1 : 0;
      if (same) continue;
    }
    for (int x = 0; x < int(p[y].size()); ++x) {
      size_t cx = px(x - 1, y) | px(x - 2, y) << 1 | px(x - 3, y) << 2 | px(x - 4, y) << 3 |
                  apx(x, y, 0) << 4 | px(x + 2, y - 1) << 5 | px(x + 1, y - 1) << 6 |
                  px(x, y - 1) << 7 | px(x - 1, y - 1) << 8 | px(x - 2, y - 1) << 9 |
                  apx(x, y, 1) << 10 | apx(x, y, 2) << 11 |
                  px(x + 1, y - 2) << 12 | px(x, y - 2) << 13 | px(x - 1, y - 2) << 14 |
                  apx(x, y, 3) << 15;
      mq.encode(cx, px(x, y));
    }
  }
  std::string atBytes;
  for (int i = 0; i < 8; ++i) atBytes += static_cast<char>(at[i]);
  return RegionInfo(0) + Be(tpgd ? 0x08 : 0x00, 1) + atBytes + mq.finish();
}

// Refinement data of template 1 turning `ref` into `target` in place.
std::string Refinement(const Picture& ref, const Picture& target) {
  auto at = [](const Picture& p, int x, int y) {
    return x >= 0 && y >= 0 && y < int(p.size()) && x < int(p[y].size()) && p[y][x] == '#' ? 1 : 0;
  };
  MqEncoder mq(1024);
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) {
      size_t cx = at(target, x - 1, y) | at(target, x + 1, y - 1) << 1 | at(target, x, y - 1) << 2 |
                  at(target, x - 1, y - 1) << 3 | at(ref, x + 1, y + 1) << 4 |
                  at(ref, x, y + 1) << 5 | at(ref, x + 1, y) << 6 | at(ref, x, y) << 7 |
                  at(ref, x - 1, y) << 8 | at(ref, x, y - 1) << 9;
      mq.encode(cx, at(target, x, y));
    }
  }
  return RegionInfo(4) + Be(0x01, 1) + mq.finish();
}

// A text region coded with the arithmetic coder whose instances may refine
// their symbol (template 1, no adaptive pixels). One coder carries the
// integers, the symbol numbers and the refinement pixels, each kind with
// its own contexts.
class TextRegionCoder {
 public:
  enum Kind { kDt, kFs, kDs, kRi, kRdw, kRdh, kRdx, kRdy, kKinds };
  static constexpr int kOob = 1 << 30;

  // An integer (or out-of-band) of one kind.
  void integer(Kind kind, int value) {
    const size_t base = size_t(kind) * 512;
    int prev = 1;
    auto bit = [&](int b) {
      mq.encode(base + size_t(prev), b);
      prev = prev < 256 ? (prev << 1) | b : ((((prev << 1) | b) & 511) | 256);
    };
    auto bits = [&](uint32_t v, int n) {
      for (int i = n - 1; i >= 0; --i) bit((v >> i) & 1);
    };
    uint32_t mag = value == kOob ? 0 : static_cast<uint32_t>(value < 0 ? -value : value);
    bit(value == kOob || value < 0 ? 1 : 0);
    if (mag < 4) {
      bits(0, 1), bits(mag, 2);
    } else if (mag < 20) {
      bits(2, 2), bits(mag - 4, 4);
    } else if (mag < 84) {
      bits(6, 3), bits(mag - 20, 6);
    } else {
      bits(14, 4), bits(mag - 84, 8);  // enough for a 24 x 24 page
    }
  }
  // A symbol number of one bit (two symbols).
  void symbol(int id) { mq.encode(kKinds * 512 + 1, id); }
  // The pixels of `target` refined from `ref`, the reference's origin at
  // (dx, dy) of the target.
  void refine(const Picture& ref, const Picture& target, int dx, int dy) {
    auto at = [](const Picture& p, int x, int y) {
      return x >= 0 && y >= 0 && y < int(p.size()) && x < int(p[y].size()) && p[y][x] == '#' ? 1
                                                                                              : 0;
    };
    const size_t base = kKinds * 512 + 4;
    for (int y = 0; y < int(target.size()); ++y) {
      for (int x = 0; x < int(target[y].size()); ++x) {
        const int rx = x - dx, ry = y - dy;
        size_t cx = at(target, x - 1, y) | at(target, x + 1, y - 1) << 1 |
                    at(target, x, y - 1) << 2 | at(target, x - 1, y - 1) << 3 |
                    at(ref, rx + 1, ry + 1) << 4 | at(ref, rx, ry + 1) << 5 |
                    at(ref, rx + 1, ry) << 6 | at(ref, rx, ry) << 7 | at(ref, rx - 1, ry) << 8 |
                    at(ref, rx, ry - 1) << 9;
        mq.encode(base + cx, at(target, x, y));
      }
    }
  }
  std::string finish() { return mq.finish(); }

 private:
  MqEncoder mq{kKinds * 512 + 4 + 1024};
};

// One symbol instance of a refining text region: the symbol, the gap
// before it (or the strip's first S change), and, when refined, the size
// change, the reference's offset and the bitmap it becomes.
struct Instance {
  int id;
  int gap;
  bool refined;
  int rdw, rdh, rdx, rdy;
  Picture bitmap;
};

// Strips of instances, each strip with its T change; returns the region
// segment's data. The refined bitmap replaces the symbol at its place.
std::string RefiningTextRegion(const std::vector<std::pair<int, std::vector<Instance>>>& strips) {
  TextRegionCoder coder;
  coder.integer(TextRegionCoder::kDt, 0);  // the initial strip T
  uint32_t count = 0;
  for (const auto& strip : strips) {
    coder.integer(TextRegionCoder::kDt, strip.first);
    bool first = true;
    for (const Instance& in : strip.second) {
      coder.integer(first ? TextRegionCoder::kFs : TextRegionCoder::kDs, in.gap);
      first = false;
      coder.symbol(in.id);
      coder.integer(TextRegionCoder::kRi, in.refined ? 1 : 0);
      if (in.refined) {
        coder.integer(TextRegionCoder::kRdw, in.rdw);
        coder.integer(TextRegionCoder::kRdh, in.rdh);
        coder.integer(TextRegionCoder::kRdx, in.rdx);
        coder.integer(TextRegionCoder::kRdy, in.rdy);
        // Offsets round down, as an arithmetic shift does.
        const int dx = (in.rdw >= 0 ? in.rdw / 2 : -((1 - in.rdw) / 2)) + in.rdx;
        const int dy = (in.rdh >= 0 ? in.rdh / 2 : -((1 - in.rdh) / 2)) + in.rdy;
        coder.refine(in.id == 0 ? kNarrow : kWide, in.bitmap, dx, dy);
      }
      ++count;
    }
    coder.integer(TextRegionCoder::kDs, TextRegionCoder::kOob);
  }
  // Arithmetic coding, refinement with template 1, top-left reference
  // corner.
  return RegionInfo(0) + Be(0x8012, 2) + Be(count, 4) + coder.finish();
}

// The same with Huffman coding: first S, delta S and delta T from the
// file's tables (segments 2 to 4), the size changes and offsets from the
// standard table of -2..2, and each refined bitmap's own arithmetic data
// after its byte count (the coder restarts for each, its contexts go on
// through the region).
std::string HuffmanRefiningTextRegion(
    const std::vector<std::pair<int, std::vector<Instance>>>& strips) {
  BitWriter w;
  for (int i = 0; i < 35; ++i) w.put(i == 1 || i == 2 ? 1 : 0, 4);
  w.put("0 0");
  w.align();
  auto small = [&w](int v) {
    static const char* codes[] = {"100", "101", "0", "110", "111"};
    w.put(codes[v + 2]);
  };
  uint32_t count = 0;
  TextRegionCoder coder;
  PutOwn(&w, 0);  // the initial strip T
  for (const auto& strip : strips) {
    PutOwn(&w, strip.first);
    bool first = true;
    for (const Instance& in : strip.second) {
      if (!first) PutOwn(&w, in.gap);
      if (first) PutOwn(&w, in.gap);
      first = false;
      w.put(static_cast<uint32_t>(in.id), 1);
      w.put(in.refined ? 1 : 0, 1);
      if (in.refined) {
        small(in.rdw), small(in.rdh), small(in.rdx), small(in.rdy);
        const int dx = (in.rdw >= 0 ? in.rdw / 2 : -((1 - in.rdw) / 2)) + in.rdx;
        const int dy = (in.rdh >= 0 ? in.rdh / 2 : -((1 - in.rdh) / 2)) + in.rdy;
        coder.refine(in.id == 0 ? kNarrow : kWide, in.bitmap, dx, dy);
        const std::string data = coder.finish();
        // Its byte count: 0 to 15 as "0" and four bits, 16 to 271 as "10"
        // and eight.
        if (data.size() < 16) {
          w.put("0");
          w.put(static_cast<uint32_t>(data.size()), 4);
        } else {
          w.put("10");
          w.put(static_cast<uint32_t>(data.size() - 16), 8);
        }
        w.bytes(data);
      }
      ++count;
    }
    w.put("1");  // out of band: the strip ends
  }
  // Huffman coding with refinement of template 1, top-left reference
  // corner; first S, delta S and delta T from the file's tables.
  return RegionInfo(0) + Be(0x8013, 2) + Be(0x003F, 2) + Be(count, 4) + w.take();
}

// Patterns of 8 x 8: white, top-left quarter, left half, black (two
// dimensional fax coding, 1 black).
const char kPatterns[] = "3366d9b17ffff1ffff001001";
// The grey values 0 1 2 / 3 2 1 / 1 3 0 as two Gray-coded bit planes.
const char kPlaneHigh[] = "5095e0020020";
const char kPlaneLow[] = "0ba0a0020020";

std::string HalftonePage() {
  std::string dict = Be(0x01, 1) + Be(8, 1) + Be(8, 1) + Be(3, 4) + Unhex(kPatterns);
  std::string region = RegionInfo(0) + Be(0x01, 1) + Be(3, 4) + Be(3, 4) + Be(0, 4) + Be(0, 4) +
                       Be(0x0800, 2) + Be(0, 2) + Unhex(kPlaneHigh) + Unhex(kPlaneLow);
  return PageInfo(0) + Segment(1, 16, {}, 1, dict) + Segment(2, 23, {1}, 1, region);
}

// Decodes `page` with `globals` (none when empty) as a PDF file's image
// stream does: the global data are a second stream the first names.
std::string Decode(const std::string& page, const std::string& globals = "") {
  PdfTestFile f;
  std::string parms = globals.empty() ? "" : "/DecodeParms << /JBIG2Globals 2 0 R >> ";
  f.add("<< /Filter /JBIG2Decode " + parms + "/Length " + std::to_string(page.size()) +
        " >>\nstream\n" + page + "\nendstream");
  f.add("<< /Length " + std::to_string(globals.size()) + " >>\nstream\n" + globals + "\nendstream");
  f.finish();
  PdfMemStream* file = PdfTestStream(f.bytes);
  std::string out;
  {
    PdfXRef xref(file);
    PdfObject obj;
    xref.fetch(1, 0, &obj);
    if (obj.isStream()) {
      PdfStream* s = obj.stream;
      s->reset();
      int c;
      while ((c = s->getChar()) != -1 && out.size() < 4096) out.push_back(static_cast<char>(c));
      s->close();
    }
    obj.free();
  }
  delete file;
  return out;
}

TEST_F(PdfJbig2RegionsTest, TextRegionsPlaceSymbolsFromThePageOrTheGlobalData) {
  const std::string expect = Hex(Packed(TextPicture()));
  // Symbols in the page's own data.
  EXPECT_EQ(Hex(Decode(TextPage(true))), expect);
  // Symbols in the global data of the stream's parameters.
  EXPECT_EQ(Hex(Decode(TextPage(false), Segment(0, 0, {}, 0, SymbolDictionary()))), expect);
  // Without the symbols the text region is dropped: the page stays white.
  EXPECT_EQ(Hex(Decode(TextPage(false))), Hex(std::string(72, '\xFF')));
}

// Generic regions with the arithmetic coder: typical prediction copies
// rows (the first white row too, and switching back off), adaptive pixels
// at their usual places or far to the left. An adaptive pixel ahead of the
// one being decoded, or in a row below, lies where nothing is decoded yet
// and reads 0: such a region decodes like any other. (The library alone
// refused it and left the page as it was.)
TEST_F(PdfJbig2RegionsTest, GenericRegionsDecodeWithPredictionAndAdaptivePixels) {
  Picture picture = TextPicture();
  picture[9] = picture[8];
  picture[10] = picture[8];
  picture[20] = std::string(24, '#');
  picture[21] = picture[20];
  const Picture white(24, std::string(24, '.'));
  const int usual[8] = {3, -1, -3, -1, 2, -2, -2, -2};
  const int farLeft[8] = {-20, -1, -3, -1, 2, -2, -128, -2};
  const int ahead[8] = {2, 0, -3, -1, 2, -2, -2, -2};
  const int below[8] = {0, 1, -12, 0, 2, -2, -2, -2};
  struct Case {
    const char* name;
    const int* at;
    bool tpgd;
    const Picture* out;
  } cases[] = {{"usual", usual, false, &picture},
               {"usual with prediction", usual, true, &picture},
               {"far left", farLeft, true, &picture},
               {"ahead", ahead, false, &picture},
               {"ahead with prediction", ahead, true, &picture},
               {"below", below, false, &picture}};
  for (const Case& c : cases) {
    const std::string page = PageInfo(0) + Segment(1, 38, {}, 1, GenericRegion(picture, c.at, c.tpgd));
    EXPECT_EQ(Hex(Decode(page)), Hex(Packed(*c.out))) << c.name;
  }
  // A white page with prediction: every row by its one bit.
  EXPECT_EQ(Hex(Decode(PageInfo(0) + Segment(1, 38, {}, 1, GenericRegion(white, usual, true)))),
            Hex(Packed(white)));
}

TEST_F(PdfJbig2RegionsTest, RefinementRegionRefinesThePage) {
  const Picture ref = TextPicture();
  Picture target = ref;
  // Fill the rest of the top-right block, clear a symbol's inside, add a
  // line.
  for (int y = 0; y < 8; ++y) target[y].replace(20, 4, "####");
  target[10].replace(9, 6, "......");
  target[23] = std::string(24, '#');
  std::string page = TextPage(true) + Segment(6, 42, {}, 1, Refinement(ref, target));
  EXPECT_EQ(Hex(Decode(page)), Hex(Packed(target)));
}

TEST_F(PdfJbig2RegionsTest, TextRegionInstancesRefineTheirSymbols) {
  // The narrow symbol grown by two each way with a frame added; the wide
  // one narrowed by a column, its reference moved left; a refinement that
  // keeps the symbol as it is.
  Picture framed(10, std::string(6, '.'));
  for (int y = 0; y < 8; ++y) framed[y + 1].replace(1, 4, kNarrow[y]);
  framed[0] = "#.....";
  framed[9] = "######";
  Picture narrowed;
  for (const std::string& row : kWide) narrowed.push_back(row.substr(1));
  narrowed[3][3] = '#';
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::vector<Instance>>> strips;
    std::vector<std::pair<int, int>> at;  // where each instance lands
  };
  const std::vector<Case> cases = {
      {"grown and framed",
       {{0, {{1, 0, false, 0, 0, 0, 0, {}}, {0, 5, true, 2, 2, 0, 0, framed}}}},
       {{0, 0}, {12, 0}}},
      {"narrowed, reference moved",
       {{12, {{1, 2, true, -1, 0, -1, 0, narrowed}, {0, 3, false, 0, 0, 0, 0, {}}}}},
       {{2, 12}, {11, 12}}},
      {"two strips, one kept as it is",
       {{0, {{0, 1, true, 0, 0, 0, 0, kNarrow}}},
        {10, {{1, 3, false, 0, 0, 0, 0, {}}, {0, 0, true, 2, 2, 0, 0, framed}}}},
       {{1, 0}, {4, 10}, {11, 10}}},  // the first S runs on across strips
  };
  for (const Case& c : cases) {
    Picture expect(24, std::string(24, '.'));
    size_t n = 0;
    for (const auto& strip : c.strips) {
      for (const Instance& in : strip.second) {
        const Picture& bm = in.refined ? in.bitmap : in.id == 0 ? kNarrow : kWide;
        for (size_t r = 0; r < bm.size(); ++r)
          for (size_t x = 0; x < bm[r].size(); ++x)
            if (bm[r][x] == '#') expect[c.at[n].second + r][c.at[n].first + x] = '#';
        ++n;
      }
    }
    std::string page = Segment(0, 0, {}, 1, SymbolDictionary()) + PageInfo(1) +
                       Segment(2, 6, {0}, 1, RefiningTextRegion(c.strips));
    EXPECT_EQ(Hex(Decode(page)), Hex(Packed(expect))) << c.name;
  }
}

// With Huffman coding each refined instance carries its own refinement
// bytes after its size changes, offsets and byte count. Two pages that
// differ only in those bytes (refining into different bitmaps) each give
// their own target in the refined instance's box, and the rest of the page
// is exact. (The library alone, jbig2dec 0.19, took the refinement from the
// wrong bytes and gave both pages one wrong bitmap.)
TEST_F(PdfJbig2RegionsTest, HuffmanRefiningTextRegionKeepsItsOtherInstances) {
  Picture framed(10, std::string(6, '.'));
  for (int y = 0; y < 8; ++y) framed[y + 1].replace(1, 4, kNarrow[y]);
  framed[0] = "#.....";
  framed[9] = "######";
  Picture crossed = framed;
  for (int y = 1; y < 9; ++y) crossed[y][y % 6] = crossed[y][y % 6] == '#' ? '.' : '#';
  Picture expect(24, std::string(24, '.'));
  auto place = [&expect](const Picture& bm, int x, int y) {
    for (size_t r = 0; r < bm.size(); ++r) expect[y + r].replace(x, bm[r].size(), bm[r]);
  };
  place(kWide, 0, 0);
  place(kNarrow, 2, 12);
  // The refined bitmap's box (6 x 10 at (12, 0)) in what came out.
  auto box = [](const std::string& bytes) {
    Picture out(10, std::string(6, '.'));
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 6; ++x) {
        if ((bytes[size_t(y * 3 + (12 + x) / 8)] & char(0x80 >> ((12 + x) % 8))) == 0) out[y][x] = '#';
      }
    }
    return out;
  };
  std::vector<Picture> boxes;
  for (const Picture* target : {&framed, &crossed}) {
    const std::vector<std::pair<int, std::vector<Instance>>> strips = {
        {0, {{1, 0, false, 0, 0, 0, 0, {}}, {0, 5, true, 2, 2, 0, 0, *target}}},
        {12, {{0, 2, false, 0, 0, 0, 0, {}}}}};
    std::string page = Segment(0, 0, {}, 1, SymbolDictionary()) + PageInfo(1);
    for (uint32_t n = 2; n <= 4; ++n) page += Segment(n, 53, {}, 1, OwnTable());
    page += Segment(5, 6, {0, 2, 3, 4}, 1, HuffmanRefiningTextRegion(strips));
    const std::string got = Decode(page);
    ASSERT_EQ(got.size(), 72u);
    std::string outside = got;
    for (int y = 0; y < 10; ++y) {
      for (int x = 12; x < 18; ++x) outside[size_t(y * 3 + x / 8)] |= char(0x80 >> (x % 8));
    }
    EXPECT_EQ(Hex(outside), Hex(Packed(expect)));
    boxes.push_back(box(got));
  }
  // Each page's refinement bytes give its own target.
  EXPECT_NE(boxes[0], boxes[1]);
  EXPECT_EQ(boxes[0], framed);
  EXPECT_EQ(boxes[1], crossed);
}

// The refining cases again with Huffman coding, the symbols in the page's
// data or in the global data: every instance lands where the arithmetic
// form puts it, refined from its own bytes.
TEST_F(PdfJbig2RegionsTest, HuffmanRefiningTextRegionsPlaceEveryInstance) {
  Picture framed(10, std::string(6, '.'));
  for (int y = 0; y < 8; ++y) framed[y + 1].replace(1, 4, kNarrow[y]);
  framed[0] = "#.....";
  framed[9] = "######";
  Picture narrowed;
  for (const std::string& row : kWide) narrowed.push_back(row.substr(1));
  narrowed[3][3] = '#';
  Picture shrunk = {"###", "#.#", "###", "#.#", "###", "#.#", "###"};  // 3 x 7, from the narrow one
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::vector<Instance>>> strips;
    std::vector<std::pair<int, int>> at;  // where each instance lands
  };
  const std::vector<Case> cases = {
      {"grown and framed",
       {{0, {{1, 0, false, 0, 0, 0, 0, {}}, {0, 5, true, 2, 2, 0, 0, framed}}}},
       {{0, 0}, {12, 0}}},
      {"narrowed, reference moved",
       {{12, {{1, 2, true, -1, 0, -1, 0, narrowed}, {0, 3, false, 0, 0, 0, 0, {}}}}},
       {{2, 12}, {11, 12}}},
      {"two strips, one kept as it is",
       {{0, {{0, 1, true, 0, 0, 0, 0, kNarrow}}},
        {10, {{1, 3, false, 0, 0, 0, 0, {}}, {0, 0, true, 2, 2, 0, 0, framed}}}},
       {{1, 0}, {4, 10}, {11, 10}}},
      {"shrunk, reference moved up and left",
       {{4, {{0, 3, true, -1, -1, -2, -1, shrunk}, {1, 4, true, 0, 0, 1, 1, kWide}}}},
       {{3, 4}, {9, 4}}},
  };
  for (bool global : {false, true}) {
    for (const Case& c : cases) {
      Picture expect(24, std::string(24, '.'));
      size_t n = 0;
      for (const auto& strip : c.strips) {
        for (const Instance& in : strip.second) {
          const Picture& bm = in.refined ? in.bitmap : in.id == 0 ? kNarrow : kWide;
          for (size_t r = 0; r < bm.size(); ++r)
            for (size_t x = 0; x < bm[r].size(); ++x)
              if (bm[r][x] == '#') expect[c.at[n].second + r][c.at[n].first + x] = '#';
          ++n;
        }
      }
      const std::string dict = Segment(0, 0, {}, global ? 0 : 1, SymbolDictionary());
      std::string page = (global ? "" : dict) + PageInfo(1);
      for (uint32_t t = 2; t <= 4; ++t) page += Segment(t, 53, {}, 1, OwnTable());
      page += Segment(5, 6, {0, 2, 3, 4}, 1, HuffmanRefiningTextRegion(c.strips));
      EXPECT_EQ(Hex(Decode(page, global ? dict : "")), Hex(Packed(expect))) << c.name << (global ? " (global)" : "");
    }
  }
}

// The generic regions handed to the library in their place decode to
// exactly their pixels, whatever the pixels and the width.
TEST_F(PdfJbig2RegionsTest, GenericRegionsOfAnyPixelsRoundTrip) {
  uint32_t seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  struct Size {
    int w, h, density;  // black pixels per 100
  } sizes[] = {{1, 1, 100}, {7, 3, 50}, {24, 24, 30}, {37, 19, 90}, {64, 5, 5}, {13, 40, 50}};
  for (const Size& sz : sizes) {
    PdfJBIG2Bitmap bm(sz.w, sz.h);
    ASSERT_TRUE(bm.hasData());
    bm.fill(0);
    Picture expect(sz.h, std::string(sz.w, '.'));
    for (int y = 0; y < sz.h; ++y)
      for (int x = 0; x < sz.w; ++x)
        if (int(next() % 100) < sz.density) bm.setPixel(x, y), expect[y][x] = '#';
    const std::vector<uint8_t> body = PdfJBIG2EncodeGenericRegion(bm, 0, 0, 4);
    const std::string page =
        Segment(1, 48, {}, 1, Be(sz.w, 4) + Be(sz.h, 4) + Be(0, 4) + Be(0, 4) + Be(0, 1) + Be(0, 2)) +
        Segment(2, 38, {}, 1, std::string(body.begin(), body.end()));
    EXPECT_EQ(Hex(Decode(page)), Hex(Packed(expect))) << sz.w << " x " << sz.h;
  }
}

// A Huffman symbol dictionary whose one new symbol refines the narrow
// symbol of the first dictionary into a framed one (height 10, width 6,
// offsets 1, 1), exporting only that symbol.
std::string RefiningDictionary(const Picture& framed) {
  BitWriter w;
  w.put("1110 110");  // height 10
  w.put("1110 011");  // width 6
  w.put("0 0001");    // one instance: a refinement
  w.put("00");        // of symbol 0
  w.put("101 101");   // offsets 1, 1
  TextRegionCoder coder;
  coder.refine(kNarrow, framed, 1, 1);
  const std::string data = coder.finish();
  if (data.size() < 16) {
    w.put("0");
    w.put(static_cast<uint32_t>(data.size()), 4);
  } else {
    w.put("10");
    w.put(static_cast<uint32_t>(data.size() - 16), 8);
  }
  w.bytes(data);
  w.put("111111");         // the class ends
  w.put("0 0010 0 0001");  // export: two not, one
  // Huffman with refinement of template 1, the standard tables.
  return Be(0x1003, 2) + Be(1, 4) + Be(1, 4) + w.take();
}

// A Huffman text region of one instance of symbol 2 (the dictionaries'
// three symbols, two-bit codes) at the origin; `refine` sets the region's
// refinement flag (the instance itself is not refined).
std::string OneInstanceRegion(bool refine) {
  BitWriter w;
  for (int i = 0; i < 35; ++i) w.put(i == 2 ? 1 : 0, 4);
  w.put("0 0 0");
  w.align();
  PutOwn(&w, 0);
  PutOwn(&w, 0);
  PutOwn(&w, 0);
  w.put("10");
  if (refine) w.put("0");
  w.put("1");
  return RegionInfo(0) + Be(refine ? 0x8013 : 0x0011, 2) + Be(0x003F, 2) + Be(1, 4) + w.take();
}

// The refined symbol of a Huffman dictionary comes from its own bytes,
// whether the dictionary is in the page's data or in the global data, and
// whoever decodes the text region that shows it. (The library alone took
// the refinement from the wrong bytes.)
TEST_F(PdfJbig2RegionsTest, HuffmanRefiningDictionariesGiveTheirRefinedSymbols) {
  Picture framed(10, std::string(6, '.'));
  for (int y = 0; y < 8; ++y) framed[y + 1].replace(1, 4, kNarrow[y]);
  framed[0] = "#.....";
  framed[9] = "######";
  Picture expect(24, std::string(24, '.'));
  for (size_t r = 0; r < framed.size(); ++r) expect[r].replace(0, 6, framed[r]);
  for (bool global : {false, true}) {
    for (bool refine : {false, true}) {
      const int p = global ? 0 : 1;
      const std::string dicts =
          Segment(0, 0, {}, p, SymbolDictionary()) + Segment(1, 0, {0}, p, RefiningDictionary(framed));
      std::string page = (global ? "" : dicts) + PageInfo(6);
      for (uint32_t n = 2; n <= 4; ++n) page += Segment(n, 53, {}, 1, OwnTable());
      page += Segment(5, 6, {0, 1, 2, 3, 4}, 1, OneInstanceRegion(refine));
      EXPECT_EQ(Hex(Decode(page, global ? dicts : "")), Hex(Packed(expect)))
          << (global ? "global" : "page") << (refine ? ", refining region" : "");
    }
  }
}

// The two symbols again in an arithmetic dictionary: their heights and
// widths as integers, each bitmap with generic template 0 (the usual
// adaptive pixels), all on one coder, both exported. On `mq`, the dictionary
// codes its bitmaps with the generic statistics the coder holds already
// (`flags` says whether they are kept or taken over); `inputs` symbols of
// the dictionaries it refers to come first and are not exported.
constexpr size_t kIntegerContexts = 3 * 512;
std::string ArithmeticDictionaryOn(MqEncoder& mq, uint16_t flags, uint32_t inputs, int firstWidth = 4) {
  enum { kDh, kDw, kEx };
  auto integer = [&mq](int kind, int value, bool oob) {
    const size_t base = size_t(kind) * 512;
    int prev = 1;
    auto bit = [&](int b) {
      mq.encode(base + size_t(prev), b);
      prev = prev < 256 ? (prev << 1) | b : ((((prev << 1) | b) & 511) | 256);
    };
    auto bits = [&](uint32_t v, int n) {
      for (int i = n - 1; i >= 0; --i) bit((v >> i) & 1);
    };
    const uint32_t mag = oob ? 0 : static_cast<uint32_t>(value < 0 ? -value : value);
    bit(oob || value < 0 ? 1 : 0);
    if (mag < 4) {
      bits(0, 1), bits(mag, 2);
    } else {
      bits(2, 2), bits(mag - 4, 4);  // enough for these sizes
    }
  };
  auto bitmap = [&mq](const Picture& p) {
    auto px = [&p](int x, int y) {
      return x >= 0 && y >= 0 && y < int(p.size()) && x < int(p[y].size()) && p[y][x] == '#' ? 1 : 0;
    };
    for (int y = 0; y < int(p.size()); ++y) {
      for (int x = 0; x < int(p[y].size()); ++x) {
        size_t cx = px(x - 1, y) | px(x - 2, y) << 1 | px(x - 3, y) << 2 | px(x - 4, y) << 3 |
                    px(x + 3, y - 1) << 4 | px(x + 2, y - 1) << 5 | px(x + 1, y - 1) << 6 |
                    px(x, y - 1) << 7 | px(x - 1, y - 1) << 8 | px(x - 2, y - 1) << 9 |
                    px(x - 3, y - 1) << 10 | px(x + 2, y - 2) << 11 | px(x + 1, y - 2) << 12 |
                    px(x, y - 2) << 13 | px(x - 1, y - 2) << 14 | px(x - 2, y - 2) << 15;
        mq.encode(3 * 512 + cx, px(x, y));
      }
    }
  };
  integer(kDh, 8, false);
  integer(kDw, firstWidth, false);
  bitmap(kNarrow);
  integer(kDw, 4, false);
  bitmap(kWide);
  integer(kDw, 0, true);
  integer(kEx, static_cast<int>(inputs), false);
  integer(kEx, 2, false);
  const std::string at = Be(0x03, 1) + Be(0xFF, 1) + Be(0xFD, 1) + Be(0xFF, 1) + Be(0x02, 1) + Be(0xFE, 1) +
                         Be(0xFE, 1) + Be(0xFE, 1);
  return Be(flags, 2) + at + Be(2, 4) + Be(2, 4) + mq.finish();
}

std::string ArithmeticDictionary() {
  MqEncoder mq(kIntegerContexts + 65536);
  return ArithmeticDictionaryOn(mq, 0, 0);
}

// An arithmetic dictionary under a text region the library decodes, and
// under a refining Huffman one the engine decodes: the same symbols.
TEST_F(PdfJbig2RegionsTest, ArithmeticDictionariesServeBothDecoders) {
  std::string plain = Segment(0, 0, {}, 1, ArithmeticDictionary()) + PageInfo(1);
  for (uint32_t n = 2; n <= 4; ++n) plain += Segment(n, 53, {}, 1, OwnTable());
  plain += Segment(5, 6, {0, 2, 3, 4}, 1, TextRegion());
  EXPECT_EQ(Hex(Decode(plain)), Hex(Packed(TextPicture())));

  Picture framed(10, std::string(6, '.'));
  for (int y = 0; y < 8; ++y) framed[y + 1].replace(1, 4, kNarrow[y]);
  framed[0] = "#.....";
  framed[9] = "######";
  const std::vector<std::pair<int, std::vector<Instance>>> strips = {
      {0, {{1, 0, false, 0, 0, 0, 0, {}}, {0, 5, true, 2, 2, 0, 0, framed}}}, {12, {{0, 2, false, 0, 0, 0, 0, {}}}}};
  std::string page = Segment(0, 0, {}, 1, ArithmeticDictionary()) + PageInfo(1);
  for (uint32_t n = 2; n <= 4; ++n) page += Segment(n, 53, {}, 1, OwnTable());
  page += Segment(5, 6, {0, 2, 3, 4}, 1, HuffmanRefiningTextRegion(strips));
  Picture expect(24, std::string(24, '.'));
  auto place = [&expect](const Picture& bm, int x, int y) {
    for (size_t r = 0; r < bm.size(); ++r) expect[y + r].replace(x, bm[r].size(), bm[r]);
  };
  place(kWide, 0, 0);
  place(framed, 12, 0);
  place(kNarrow, 2, 12);
  EXPECT_EQ(Hex(Decode(page)), Hex(Packed(expect)));
}

// A dictionary that takes over the generic statistics its input dictionary
// kept decodes its own symbols with them (they were coded on those
// statistics, not on fresh ones), under the library's text region and
// under the engine's.
TEST_F(PdfJbig2RegionsTest, DictionariesGoOnWithTheStatisticsTheirInputKept) {
  MqEncoder mq(kIntegerContexts + 65536);
  const std::string kept = ArithmeticDictionaryOn(mq, 0x0200, 0);
  mq.clear(0, kIntegerContexts);  // the integer statistics start afresh
  const std::string takesOver = ArithmeticDictionaryOn(mq, 0x0100, 2);
  const std::string dicts = Segment(0, 0, {}, 1, kept) + PageInfo(1) + Segment(2, 0, {0}, 1, takesOver);
  std::string tables;
  for (uint32_t n = 3; n <= 5; ++n) tables += Segment(n, 53, {}, 1, OwnTable());
  EXPECT_EQ(Hex(Decode(dicts + tables + Segment(6, 6, {2, 3, 4, 5}, 1, TextRegion()))),
            Hex(Packed(TextPicture())))
      << "library's region";

  Picture framed(10, std::string(6, '.'));
  for (int y = 0; y < 8; ++y) framed[y + 1].replace(1, 4, kNarrow[y]);
  framed[0] = "#.....";
  framed[9] = "######";
  const std::vector<std::pair<int, std::vector<Instance>>> strips = {
      {0, {{1, 0, false, 0, 0, 0, 0, {}}, {0, 5, true, 2, 2, 0, 0, framed}}}, {12, {{0, 2, false, 0, 0, 0, 0, {}}}}};
  Picture expect(24, std::string(24, '.'));
  auto place = [&expect](const Picture& bm, int x, int y) {
    for (size_t r = 0; r < bm.size(); ++r) expect[y + r].replace(x, bm[r].size(), bm[r]);
  };
  place(kWide, 0, 0);
  place(framed, 12, 0);
  place(kNarrow, 2, 12);
  EXPECT_EQ(Hex(Decode(dicts + tables + Segment(6, 6, {2, 3, 4, 5}, 1, HuffmanRefiningTextRegion(strips)))),
            Hex(Packed(expect)))
      << "engine's region";
}

// A dictionary whose first width falls below zero fails, and no segment
// after it is read: the page keeps the region before it, and the region
// after it (all black) is not drawn.
TEST_F(PdfJbig2RegionsTest, AFailedDictionaryEndsTheSegmentsAfterIt) {
  const int usual[8] = {3, -1, -3, -1, 2, -2, -2, -2};
  const Picture black(24, std::string(24, '#'));
  for (int firstWidth : {4, -2}) {
    MqEncoder mq(kIntegerContexts + 65536);
    const std::string page = PageInfo(0) + Segment(1, 38, {}, 1, GenericRegion(TextPicture(), usual, false)) +
                             Segment(2, 0, {}, 1, ArithmeticDictionaryOn(mq, 0, 0, firstWidth)) +
                             Segment(3, 38, {}, 1, GenericRegion(black, usual, false));
    EXPECT_EQ(Hex(Decode(page)), Hex(Packed(firstWidth < 0 ? TextPicture() : black))) << firstWidth;
  }
}

TEST_F(PdfJbig2RegionsTest, HalftoneRegionPaintsItsGreyValuesWithPatterns) {
  const char* pattern[4][2] = {{"........", "........"},
                               {"####....", "........"},
                               {"####....", "####...."},
                               {"########", "########"}};
  const int grey[3][3] = {{0, 1, 2}, {3, 2, 1}, {1, 3, 0}};
  Picture expect;
  for (int y = 0; y < 24; ++y) {
    std::string row;
    for (int col = 0; col < 3; ++col) row += pattern[grey[y / 8][col]][(y % 8) / 4];
    expect.push_back(row);
  }
  EXPECT_EQ(Hex(Decode(HalftonePage())), Hex(Packed(expect)));
}

TEST_F(PdfJbig2RegionsTest, BrokenRegionsEndWithNoMoreThanThePage) {
  // The forms the engine decodes itself: a refining Huffman text region, a
  // refining Huffman dictionary, a generic region with an adaptive pixel
  // ahead, and a refining region that claims 2^32 - 1 instances of which
  // its data hold none (with the standard tables the 1-bits after the data
  // never end it).
  Picture framed(10, std::string(6, '.'));
  for (int y = 0; y < 8; ++y) framed[y + 1].replace(1, 4, kNarrow[y]);
  const std::vector<std::pair<int, std::vector<Instance>>> strips = {
      {0, {{1, 0, false, 0, 0, 0, 0, {}}, {0, 5, true, 2, 2, 0, 0, framed}}}};
  std::string tables;
  for (uint32_t n = 2; n <= 4; ++n) tables += Segment(n, 53, {}, 1, OwnTable());
  const std::string dicts =
      Segment(0, 0, {}, 1, SymbolDictionary()) + Segment(1, 0, {0}, 1, RefiningDictionary(framed));
  const int ahead[8] = {2, 0, -3, -1, 2, -2, -2, -2};
  BitWriter ids;
  for (int i = 0; i < 35; ++i) ids.put(i == 1 || i == 2 ? 1 : 0, 4);
  ids.put("0 0");
  const std::string endless = RegionInfo(0) + Be(0x8013, 2) + Be(0, 2) + Be(0xFFFFFFFFu, 4) + ids.take();
  MqEncoder mq(kIntegerContexts + 65536);
  const std::string kept = ArithmeticDictionaryOn(mq, 0x0200, 0);
  mq.clear(0, kIntegerContexts);
  const std::string takesOver = ArithmeticDictionaryOn(mq, 0x0100, 2);
  const std::string pages[] = {
      Segment(0, 0, {}, 1, kept) + PageInfo(1) + Segment(2, 0, {0}, 1, takesOver) +
          Segment(6, 6, {2}, 1, HuffmanRefiningTextRegion(strips)),
      TextPage(true), HalftonePage(),
      TextPage(true) + Segment(6, 42, {}, 1, Refinement(TextPicture(), TextPicture())),
      Segment(0, 0, {}, 1, SymbolDictionary()) + PageInfo(1) + tables +
          Segment(5, 6, {0, 2, 3, 4}, 1, HuffmanRefiningTextRegion(strips)),
      dicts + PageInfo(6) + tables + Segment(5, 6, {0, 1, 2, 3, 4}, 1, OneInstanceRegion(false)),
      PageInfo(0) + Segment(1, 38, {}, 1, GenericRegion(TextPicture(), ahead, true)),
      Segment(0, 0, {}, 1, SymbolDictionary()) + PageInfo(1) + Segment(5, 6, {0}, 1, endless)};
  for (const std::string& page : pages) {
    for (size_t cut = 1; cut < page.size(); cut += 7) {
      EXPECT_LE(Decode(page.substr(0, cut)).size(), 72u) << cut;
    }
    // A byte inverted at a few places.
    for (size_t pos = 30; pos < page.size(); pos += 23) {
      std::string bad = page;
      bad[pos] = static_cast<char>(~bad[pos]);
      EXPECT_LE(Decode(bad).size(), 72u) << pos;
    }
  }
}

}  // namespace
