/*
 * Decodes CCITT fax data row by row into packed pixels. lookChar() asks readRow() for a row when
 * the last one is used up; that runs decode1D() or decode2D() and then afterRow(), which handles
 * alignment, end-of-line codes and the choice of coding for the next row. A row is held in
 * `codingLine` as the positions where its runs end, white first: 3 white, 2 black and 3 white
 * pixels are 3, 5, 8. The row just decoded is the reference for the next two-dimensional one, so
 * rows have to be decoded in order.
 */
#include "pdf/stream/PdfCCITTFaxStream.h"

#include <cstring>

#include "common/text/KrCString.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfString.h"

namespace {

// The T.4 code tables: (bits, value). Values 0-63 terminate a run, larger
// ones are make-up codes; -2 is the end-of-line code.
struct Code {
  const char* bits;
  int16_t value;
};

const Code kWhite[] = {
    {"00110101", 0},    {"000111", 1},      {"0111", 2},        {"1000", 3},
    {"1011", 4},        {"1100", 5},        {"1110", 6},        {"1111", 7},
    {"10011", 8},       {"10100", 9},       {"00111", 10},      {"01000", 11},
    {"001000", 12},     {"000011", 13},     {"110100", 14},     {"110101", 15},
    {"101010", 16},     {"101011", 17},     {"0100111", 18},    {"0001100", 19},
    {"0001000", 20},    {"0010111", 21},    {"0000011", 22},    {"0000100", 23},
    {"0101000", 24},    {"0101011", 25},    {"0010011", 26},    {"0100100", 27},
    {"0011000", 28},    {"00000010", 29},   {"00000011", 30},   {"00011010", 31},
    {"00011011", 32},   {"00010010", 33},   {"00010011", 34},   {"00010100", 35},
    {"00010101", 36},   {"00010110", 37},   {"00010111", 38},   {"00101000", 39},
    {"00101001", 40},   {"00101010", 41},   {"00101011", 42},   {"00101100", 43},
    {"00101101", 44},   {"00000100", 45},   {"00000101", 46},   {"00001010", 47},
    {"00001011", 48},   {"01010010", 49},   {"01010011", 50},   {"01010100", 51},
    {"01010101", 52},   {"00100100", 53},   {"00100101", 54},   {"01011000", 55},
    {"01011001", 56},   {"01011010", 57},   {"01011011", 58},   {"01001010", 59},
    {"01001011", 60},   {"00110010", 61},   {"00110011", 62},   {"00110100", 63},
    {"11011", 64},      {"10010", 128},     {"010111", 192},    {"0110111", 256},
    {"00110110", 320},  {"00110111", 384},  {"01100100", 448},  {"01100101", 512},
    {"01101000", 576},  {"01100111", 640},  {"011001100", 704}, {"011001101", 768},
    {"011010010", 832}, {"011010011", 896}, {"011010100", 960}, {"011010101", 1024},
    {"011010110", 1088}, {"011010111", 1152}, {"011011000", 1216}, {"011011001", 1280},
    {"011011010", 1344}, {"011011011", 1408}, {"010011000", 1472}, {"010011001", 1536},
    {"010011010", 1600}, {"011000", 1664},    {"010011011", 1728},
};

const Code kBlack[] = {
    {"0000110111", 0},     {"010", 1},            {"11", 2},             {"10", 3},
    {"011", 4},            {"0011", 5},           {"0010", 6},           {"00011", 7},
    {"000101", 8},         {"000100", 9},         {"0000100", 10},       {"0000101", 11},
    {"0000111", 12},       {"00000100", 13},      {"00000111", 14},      {"000011000", 15},
    {"0000010111", 16},    {"0000011000", 17},    {"0000001000", 18},    {"00001100111", 19},
    {"00001101000", 20},   {"00001101100", 21},   {"00000110111", 22},   {"00000101000", 23},
    {"00000010111", 24},   {"00000011000", 25},   {"000011001010", 26},  {"000011001011", 27},
    {"000011001100", 28},  {"000011001101", 29},  {"000001101000", 30},  {"000001101001", 31},
    {"000001101010", 32},  {"000001101011", 33},  {"000011010010", 34},  {"000011010011", 35},
    {"000011010100", 36},  {"000011010101", 37},  {"000011010110", 38},  {"000011010111", 39},
    {"000001101100", 40},  {"000001101101", 41},  {"000011011010", 42},  {"000011011011", 43},
    {"000001010100", 44},  {"000001010101", 45},  {"000001010110", 46},  {"000001010111", 47},
    {"000001100100", 48},  {"000001100101", 49},  {"000001010010", 50},  {"000001010011", 51},
    {"000000100100", 52},  {"000000110111", 53},  {"000000111000", 54},  {"000000100111", 55},
    {"000000101000", 56},  {"000001011000", 57},  {"000001011001", 58},  {"000000101011", 59},
    {"000000101100", 60},  {"000001011010", 61},  {"000001100110", 62},  {"000001100111", 63},
    {"0000001111", 64},    {"000011001000", 128}, {"000011001001", 192}, {"000001011011", 256},
    {"000000110011", 320}, {"000000110100", 384}, {"000000110101", 448}, {"0000001101100", 512},
    {"0000001101101", 576}, {"0000001001010", 640}, {"0000001001011", 704},
    {"0000001001100", 768}, {"0000001001101", 832}, {"0000001110010", 896},
    {"0000001110011", 960}, {"0000001110100", 1024}, {"0000001110101", 1088},
    {"0000001110110", 1152}, {"0000001110111", 1216}, {"0000001010010", 1280},
    {"0000001010011", 1344}, {"0000001010100", 1408}, {"0000001010101", 1472},
    {"0000001011010", 1536}, {"0000001011011", 1600}, {"0000001100100", 1664},
    {"0000001100101", 1728},
};

// Make-up codes of both colours, and the end-of-line code.
const Code kShared[] = {
    {"00000001000", 1792},  {"00000001100", 1856},  {"00000001101", 1920},
    {"000000010010", 1984}, {"000000010011", 2048}, {"000000010100", 2112},
    {"000000010101", 2176}, {"000000010110", 2240}, {"000000010111", 2304},
    {"000000011100", 2368}, {"000000011101", 2432}, {"000000011110", 2496},
    {"000000011111", 2560}, {"000000000001", -2},
};

// decode2D() uses these values as indexes into its shift table, so the vertical modes must keep
// this order: kVR1 is 3 and finds 1, kVL1 is 4 and finds -1.
enum : int16_t { kPass = 0, kHoriz = 1, kV0 = 2, kVR1 = 3, kVL1 = 4, kVR2 = 5, kVL2 = 6, kVR3 = 7, kVL3 = 8 };

const Code kTwoD[] = {
    {"0001", kPass}, {"001", kHoriz},    {"1", kV0},         {"011", kVR1},     {"010", kVL1},
    {"000011", kVR2}, {"000010", kVL2}, {"0000011", kVR3}, {"0000010", kVL3},
};

// A direct table over `width` bits: each entry the (length, value) of the
// code that the bits begin with; length 0 when none.
struct Table {
  int32_t width;
  uint8_t* len;
  int16_t* value;
};

// Enters each code under every index that begins with it. In the 12-bit table "0111" (value 2) is
// 7 shifted left by 8, so it fills entries 1792 to 2047. No code may be longer than the table's
// width.
void Fill(Table& t, const Code* codes, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    int32_t l = int32_t(std::strlen(codes[i].bits));
    uint32_t v = 0;
    for (int32_t k = 0; k < l; ++k) v = (v << 1) | uint32_t(codes[i].bits[k] == '1');
    uint32_t first = v << (t.width - l), count = 1u << (t.width - l);
    for (uint32_t e = first; e < first + count; ++e) {
      t.len[e] = uint8_t(l);
      t.value[e] = codes[i].value;
    }
  }
}

// The widths are those of the longest codes: 12 for white (from the shared codes), 13 for black, 7
// for the two-dimensional modes. The Table members point into this object's own arrays, so it must
// be used by reference and not copied.
struct Tables {
  uint8_t wl[1 << 12], bl[1 << 13], tl[1 << 7];
  int16_t wv[1 << 12], bv[1 << 13], tv[1 << 7];
  Table white{12, wl, wv}, blackT{13, bl, bv}, twoD{7, tl, tv};
  Tables() {
    // Length 0 marks bits that begin no code, so the lengths are cleared before the codes are
    // entered.
    std::memset(wl, 0, sizeof wl);
    std::memset(bl, 0, sizeof bl);
    std::memset(tl, 0, sizeof tl);
    Fill(white, kWhite, sizeof kWhite / sizeof kWhite[0]);
    Fill(white, kShared, sizeof kShared / sizeof kShared[0]);
    Fill(blackT, kBlack, sizeof kBlack / sizeof kBlack[0]);
    Fill(blackT, kShared, sizeof kShared / sizeof kShared[0]);
    Fill(twoD, kTwoD, sizeof kTwoD / sizeof kTwoD[0]);
  }
};

const Tables& GetTables() {
  static const Tables t;
  return t;
}

}  // namespace

PdfCCITTFaxStream::PdfCCITTFaxStream(PdfStream* strA, int32_t encodingA, bool endOfLineA,
                                     bool byteAlignA, int32_t columnsA, int32_t rowsA,
                                     bool endOfBlockA, bool blackA)
    : PdfFilterStream(strA),
      encoding(encodingA),
      endOfLine(endOfLineA),
      byteAlign(byteAlignA),
      columns(columnsA < 1 ? 1 : columnsA),
      rows(rowsA < 0 ? 0 : rowsA),
      endOfBlock(endOfBlockA),
      black(blackA) {
  // Too wide a row leaves both arrays null, and resetRows() then keeps the stream at its end.
  if (columnsA > kMaxColumns) {
    eof = true;
    columns = 1;
    return;
  }
  codingLine = static_cast<int32_t*>(PdfMem::allocArray(int64_t(columns) + 2, sizeof(int32_t)));
  refLine = static_cast<int32_t*>(PdfMem::allocArray(int64_t(columns) + 3, sizeof(int32_t)));
  if (codingLine == nullptr || refLine == nullptr) {
    PdfSetError(-1);
    eof = true;
  }
}

PdfCCITTFaxStream::~PdfCCITTFaxStream() {
  PdfMem::free(codingLine);
  PdfMem::free(refLine);
}

// Copies the source and the parameters, not the decoding position. The new stream takes over `s`,
// which is freed here only when there is no stream to own it.
PdfStream* PdfCCITTFaxStream::copy() {
  PdfStream* s = str->copy();
  if (s == nullptr) return nullptr;
  PdfStream* c = new PdfCCITTFaxStream(s, encoding, endOfLine, byteAlign, columns, rows,
                                       endOfBlock, black);
  if (c == nullptr) delete s;
  return c;
}

bool PdfCCITTFaxStream::resetRows() {
  row = 0;
  inputBits = 0;
  inputBuf = 0;
  pending = -1;
  haveRow = false;
  outPos = 0;
  // A negative `encoding` means two-dimensional rows throughout, zero one-dimensional rows; for a
  // positive one, reset() and afterRow() read a tag bit for each row.
  nextLine2D = encoding < 0;
  if (codingLine == nullptr || refLine == nullptr || columns > kMaxColumns) {
    eof = true;
    return false;
  }
  eof = false;
  // The reference of the first row is all white.
  codingLine[0] = columns;
  codingLen = 1;
  return true;
}

// Reads no bits of the fax data, unlike reset(), which goes past a leading end-of-line code.
void PdfCCITTFaxStream::unfilteredReset() {
  str->unfilteredReset();
  resetRows();
}

void PdfCCITTFaxStream::reset() {
  str->reset();
  if (!resetRows()) return;
  // Zero bits ahead of the first end-of-line code are fill. No code begins with twelve zeros, so
  // dropping them one at a time cannot cut into a row.
  int32_t b;
  while ((b = lookBits(12)) == 0) eatBits(1);
  eolSeen = b == 1;
  if (b == 1) eatBits(12);
  if (encoding > 0) {
    b = lookBits(1);
    // The tag bit after an end-of-line: 1 announces a one-dimensional row, 0 a two-dimensional
    // one.
    nextLine2D = b == 0;
    eatBits(1);
  }
}

// Answers the next n bits without consuming them, or -1 when none are left. A shorter tail is
// filled up with zeros: with 101 left, asking for 12 bits gives 2560.
int32_t PdfCCITTFaxStream::lookBits(int32_t n) {
  while (inputBits < n) {
    int c = str->getChar();
    if (c == -1) {
      if (inputBits == 0) return -1;
      return int32_t((inputBuf << (n - inputBits)) & ((1u << n) - 1));
    }
    // The largest n asked for is 23, in afterRow(), so at most 30 bits are waiting and the 32 kept
    // are enough.
    inputBuf = ((inputBuf << 8) | uint64_t(c & 0xFF)) & 0xFFFFFFFFull;
    inputBits += 8;
  }
  return int32_t((inputBuf >> (inputBits - n)) & ((1u << n) - 1));
}

// Adds up make-up codes until a terminating code: a white run of 100 is "11011" (64) and
// "00010101" (36). Answers -1 at the end of data and -2 for an end-of-line code, which is then
// already consumed; otherwise a length no greater than `columns`.
int32_t PdfCCITTFaxStream::getRun(bool blackRun) {
  const Tables& t = GetTables();
  const Table& tab = blackRun ? t.blackT : t.white;
  int64_t sum = 0;
  for (;;) {
    int32_t bits = lookBits(tab.width);
    if (bits < 0) return -1;
    int32_t len = tab.len[bits];
    if (len == 0) {
      // A bad code costs one bit and counts as a run of one.
      eatBits(1);
      return int32_t(sum + 1 > columns ? columns : sum + 1);
    }
    eatBits(len);
    int32_t v = tab.value[bits];
    // Tested before the terminating check below, since -2 is also less than 64 and would end the
    // run as a length.
    if (v == -2) return -2;
    sum += v;
    if (v < 64) break;
    if (sum > columns) sum = columns;  // make-up codes without end stay bounded
  }
  return int32_t(sum > columns ? columns : sum);
}

// Answers -1 both at the end of data and for bits that begin no mode; in the second case nothing
// is consumed.
int32_t PdfCCITTFaxStream::get2DCode() {
  const Table& tab = GetTables().twoD;
  int32_t bits = lookBits(7);
  if (bits < 0) return -1;
  int32_t len = tab.len[bits];
  if (len == 0) return -1;
  eatBits(len);
  return tab.value[bits];
}

// Keeps the positions from decreasing or passing `columns`, whatever the data say; lookChar() and
// the search for b1 depend on that order.
void PdfCCITTFaxStream::push(int32_t pos) {
  if (pos > columns) pos = columns;
  if (codingLen > 0 && pos < codingLine[codingLen - 1]) pos = codingLine[codingLen - 1];
  // The array holds columns + 2 entries: a row of alternating single pixels
  // fits, and nothing is written past the end.
  if (codingLen < columns + 2) codingLine[codingLen++] = pos;
}

// Runs alternate from white, so a row starting in black has a white run of 0 first, which is
// stored to keep even entries white. False without `eof` means a damaged row that is still
// delivered.
bool PdfCCITTFaxStream::decode1D() {
  codingLen = 0;
  int32_t a0 = 0;
  bool blackRun = false;
  while (a0 < columns) {
    int32_t r = getRun(blackRun);
    if (r == -1) {
      // The row is closed below and true is returned, so the part decoded before the data ran out
      // is still delivered.
      eof = true;
      break;
    }
    if (r == -2) {
      // An end-of-line inside the row: the row is closed as it stands.
      push(columns);
      return false;
    }
    a0 = a0 + r > columns ? columns : a0 + r;
    push(a0);
    blackRun = !blackRun;
  }
  if (codingLen == 0 || codingLine[codingLen - 1] < columns) push(columns);
  return true;
}

// Codes the row as differences from the one before. With the reference 3, 5, 8 in 8 columns, the
// bits 111 are three kV0 codes: b1 is 3, then 5, then 8, and the row is repeated. On failure `eof`
// is set and the row is not delivered.
bool PdfCCITTFaxStream::decode2D() {
  // The previous row's changes, closed by two sentinels.
  int32_t refLen = codingLen;
  std::memcpy(refLine, codingLine, sizeof(int32_t) * size_t(refLen));
  refLine[refLen] = columns;
  refLine[refLen + 1] = columns;
  const int32_t refEnd = refLen + 1;
  codingLen = 0;
  int32_t a0 = 0;
  int32_t colour = 0;  // 0 white, 1 black
  bool start = true;
  int32_t bi = 0;
  while (a0 < columns) {
    // b1: the first change on the reference row right of a0 (at a row's
    // start, at a0 itself) to the colour opposite a0's.
    bi = bi >= 2 ? bi - 2 : 0;
    // Even entries turn white to black, so for a white a0 (colour 0) b1 must have an even index,
    // and for a black one an odd index. The search above starts two entries back because a shift
    // to the left can leave a0 before changes already passed.
    while (bi < refEnd &&
           ((bi & 1) != colour || !(refLine[bi] > a0 || (start && refLine[bi] >= a0)))) {
      ++bi;
    }
    int32_t b1 = refLine[bi];
    int32_t b2 = refLine[bi + 1 <= refEnd ? bi + 1 : refEnd];
    int32_t code = get2DCode();
    if (code < 0) {
      eof = true;
      codingLine[0] = columns;
      codingLen = 1;
      return false;
    }
    switch (code) {
      case kPass:
        // The current run goes on beneath b2, so no position is stored; storing one would swap the
        // colours of the runs after it, as colour follows from the index.
        a0 = b2;
        start = false;
        break;
      case kHoriz: {
        // The first run has the current colour and the second the opposite one, so `colour` is the
        // same afterwards. A negative answer, the end-of-line code included, ends the stream.
        int32_t r1 = getRun(colour != 0);
        int32_t r2 = r1 >= 0 ? getRun(colour == 0) : -1;
        if (r1 < 0 || r2 < 0) {
          eof = true;
          codingLine[0] = columns;
          codingLen = 1;
          return false;
        }
        int32_t a1 = a0 + r1 > columns ? columns : a0 + r1;
        int32_t a2 = a1 + r2 > columns ? columns : a1 + r2;
        push(a1);
        push(a2);
        a0 = a2;
        start = false;
        break;
      }
      default: {
        static const int32_t kShift[9] = {0, 0, 0, 1, -1, 2, -2, 3, -3};
        // The run ends near b1: for kVL2 (6) the shift is -2, so b1 at 20 gives a change at 18.
        int32_t a1 = b1 + kShift[code];
        if (a1 > columns) a1 = columns;
        if (a1 < a0 || (a1 == a0 && !start) || a1 < 0) break;  // would not move on: ignored
        push(a1);
        a0 = a1;
        colour ^= 1;
        start = false;
        break;
      }
    }
  }
  if (codingLen == 0 || codingLine[codingLen - 1] < columns) push(columns);
  return true;
}

void PdfCCITTFaxStream::afterRow(bool damaged) {
  // Byte-aligned rows come in two forms: the row's last byte completed with
  // zero bits, or (the usual fax and TIFF form) zero bits before an
  // end-of-line code so that the code ends on a byte boundary. Dropping the
  // rest of the byte first would cut such a code in two. The bits of such a
  // code also begin a long white run, so the code is looked for only in
  // data that carry end-of-line codes.
  bool paddedEOL = false;
  if (byteAlign) {
    // Input arrives in whole bytes, so the remainder is the number of unread bits in the current
    // byte. With 5 left, a span of 13 is tried: twelve zeros and a one, ending on a byte boundary.
    // With 2 left, 10 is too short for the code and 18 is tried.
    int32_t rest = inputBits % 8;
    for (int32_t span = rest + 8; (endOfLine || eolSeen) && span <= rest + 16 && !paddedEOL; span += 8) {
      if (span >= 12 && lookBits(span) == 1) {
        eatBits(span);
        paddedEOL = true;
      }
    }
    if (!paddedEOL) inputBits -= rest;
  }
  // The row count ends the data only when no end-of-block code is expected. The row just decoded
  // is still delivered, as readRow() answers true after this.
  if (!endOfBlock && rows > 0 && row >= rows) {
    eof = true;
    return;
  }
  bool gotEOL = paddedEOL;
  int32_t b;
  if (!paddedEOL) {
    while ((b = lookBits(12)) == 0) eatBits(1);
    if (b == 1) {
      eatBits(12);
      gotEOL = true;
    } else if (b < 0) {
      eof = true;
    }
  }
  if (gotEOL) eolSeen = true;
  // Done only where the parameters promise end-of-line codes; without them the search would run
  // through the remaining data.
  if (damaged && endOfLine && !gotEOL && !eof) {
    // Resynchronise on the next end-of-line code.
    while ((b = lookBits(12)) != 1) {
      if (b < 0) {
        eof = true;
        return;
      }
      eatBits(1);
    }
    eatBits(12);
    gotEOL = true;
  }
  if (eof) return;
  if (encoding > 0) {
    b = lookBits(1);
    if (b < 0) {
      eof = true;
      return;
    }
    nextLine2D = b == 0;
    eatBits(1);
  }
  // Looked for after the tag bit is taken, since with a positive `encoding` that bit stands
  // between the two codes.
  if (endOfBlock && gotEOL && lookBits(12) == 1) {
    // A second end-of-line: end of block (T.6) or return to control (T.4).
    eof = true;
  }
}

// False means there is no row to deliver. afterRow() may set `eof` while the row just decoded is
// good, so the end shows at the next call. Damaged rows count in `row` too.
bool PdfCCITTFaxStream::readRow() {
  if (eof) return false;
  bool ok = nextLine2D ? decode2D() : decode1D();
  if (!ok && eof) return false;
  ++row;
  if (encoding == 0) nextLine2D = false;
  if (encoding < 0) nextLine2D = true;
  afterRow(!ok);
  return true;
}

int PdfCCITTFaxStream::lookChar() {
  if (pending != -1) return pending;
  if (!haveRow || outPos >= columns) {
    if (!readRow()) return -1;
    haveRow = true;
    outPos = 0;
    // The run index starts over with each row and is then carried from byte to byte, so that a
    // row's changes are walked once.
    outRun = 0;
  }
  // Pack 8 pixels: white 1, black 0; the row's last byte is padded with 0.
  int32_t byte = 0;
  // The run holding outPos: the first change beyond it.
  int32_t k = outRun;
  while (k < codingLen && codingLine[k] <= outPos) ++k;
  for (int32_t i = 0; i < 8; ++i) {
    int32_t x = outPos + i;
    int32_t bit = 0;
    if (x < columns) {
      while (k < codingLen && codingLine[k] <= x) ++k;
      // The row 3, 5, 8 gives 11100111, or 0xE7, and 0x18 when `black` is set.
      bit = (k & 1) == 0 ? 1 : 0;  // even runs are white
    }
    byte = (byte << 1) | bit;
  }
  outPos += 8;
  outRun = k;
  // The padding is inverted as well: two white pixels left at a row's end are 0xC0 and become
  // 0x3F.
  if (black) byte ^= 0xFF;
  pending = byte;
  return pending;
}

// Goes forward only; a target behind `row` is refused, and the caller has to reset first.
// Afterwards the next byte comes from row `target`, counted from 0.
bool PdfCCITTFaxStream::seekRow(int32_t target) {
  if (target < 0 || row > target) return false;
  // The rest of a row being delivered is dropped with it.
  pending = -1;
  haveRow = false;
  // The rows between are decoded and not skipped, because a two-dimensional row needs the one
  // before it and the rows have no index.
  while (row < target) {
    if (!readRow()) return false;
  }
  return true;
}

PdfString* PdfCCITTFaxStream::getPSFilter(int psLevel, const char* indent) {
  if (psLevel < 2) return nullptr;
  // The source's own filters come first in the text and this one is appended after them. A source
  // that cannot be expressed makes the whole chain null.
  PdfString* s = str->getPSFilter(psLevel, indent);
  if (s == nullptr) return nullptr;
  // Only what differs from the filter's defaults is written, Columns always.
  char number[50];
  s->append(indent)->append("<< ");
  if (encoding != 0) {
    KrSnprintf(number, sizeof number, "/K %d ", encoding);
    s->append(number);
  }
  if (endOfLine) s->append("/EndOfLine true ");
  if (byteAlign) s->append("/EncodedByteAlign true ");
  KrSnprintf(number, sizeof number, "/Columns %d ", columns);
  s->append(number);
  if (rows != 0) {
    KrSnprintf(number, sizeof number, "/Rows %d ", rows);
    s->append(number);
  }
  if (!endOfBlock) s->append("/EndOfBlock false ");
  if (black) s->append("/BlackIs1 true ");
  s->append(">> /CCITTFaxDecode filter\n");
  return s;
}
