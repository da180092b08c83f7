/*
 * Scores a block of bytes against 41 encodings, one recogniser object for each.
 * CharsetCreateRecognisers fills the caller's array by asking makeRecogniser for every index in
 * turn; match on each object then turns the shared DetectorInput into a confidence from 0 to 100.
 * The Unicode and multi-byte recognisers read the raw bytes, while the single-byte and ISO-2022
 * ones read the working copy. Single-byte encodings are rows of data run through one trigram
 * scorer, and multi-byte ones share a scoring loop and supply only the rule that splits bytes into
 * characters. A single-byte recogniser settles its name and code page inside match, so match has
 * to run before either is read.
 */
#include <cmath>
#include <cstring>

#include "common/context/KrHeap.h"
#include "font/CharsetDetector.h"
#include "font/CharsetRecognisers_p.h"
#include "font/DetectorInput.h"

namespace {
#include "font/generated/CharsetTables.inc"
}  // namespace

// Because this is noexcept, a new expression tests the result and skips the constructor on null.
// makeRecogniser therefore returns null on a refused allocation, which CharsetCreateRecognisers
// checks for. The derived recognisers inherit both operators.
void* CharsetRecogniser::operator new(size_t size) noexcept {
  return KrMalloc(static_cast<int32_t>(size));
}

void CharsetRecogniser::operator delete(void* p) { KrFree(p); }

// ---------------------------------------------------------------- trigrams

void TrigramScorer::lookup(int32_t code) {
  // Counted before the search, so a trigram that is not in the table still enlarges the divisor of
  // the ratio in score.
  ++m_nTrigrams;
  int32_t lo = 0;
  // The table must hold exactly 64 codes in ascending order; the bound is fixed here and no length
  // is passed in.
  int32_t hi = 63;
  while (lo <= hi) {
    int32_t mid = (lo + hi) / 2;
    if (m_pNgrams[mid] == code) {
      ++m_nHits;
      return;
    }
    if (m_pNgrams[mid] < code) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
}

void TrigramScorer::add(int32_t mapped) {
  // A byte that maps to 0 leaves no trace: neither the code nor the previous character changes, so
  // the characters on either side of it become neighbours in the next trigram.
  if (mapped == 0) return;
  // Runs of spaces count once.
  if (mapped == 0x20 && m_nPrevious == 0x20) return;
  m_nPrevious = mapped;
  // Keeps the last three mapped bytes, the newest lowest: 0x74, 0x68, 0x65 give 0x746865, and a
  // following 0x20 gives 0x686520. The mask drops the oldest byte.
  m_nCode = ((m_nCode << 8) + mapped) & 0xFFFFFF;
  lookup(m_nCode);
}

int32_t TrigramScorer::score(const uint8_t* bytes, int32_t length) {
  // State is reset here, so one scorer can be used again. Starting from code 0 means that the
  // first two characters also make lookups with leading zero bytes: 0x61, 0x62 and the closing
  // space count as three trigrams, 0x000061, 0x006162 and 0x616220.
  m_nCode = 0;
  m_nPrevious = 0;
  m_nTrigrams = 0;
  m_nHits = 0;
  for (int32_t i = 0; i < length; ++i) add(m_pMap[bytes[i]]);
  // A closing space lets the end of the last word form a trigram as it would inside the text. If
  // the text already ended in a space, add drops this one.
  add(0x20);
  if (m_nTrigrams <= 0) return 0;
  double ratio = static_cast<double>(m_nHits) / static_cast<double>(m_nTrigrams);
  // About a third of the trigrams being known is already a full fit: 25 hits in 100 give 75, and
  // 34 in 100 give 98.
  if (ratio > 0.33) return 98;
  return static_cast<int32_t>(ratio * 300.0);
}

// Returns the next raw byte as 0..255, or -1 at the end. The index stays put at the end, so
// further calls keep answering -1.
int32_t CharsetCharIterator::nextByte(const DetectorInput* input) {
  if (nextIndex >= input->rawLength) {
    done = true;
    return -1;
  }
  return input->raw[nextIndex++];
}

// Gives code outside this unit access to tables that have internal linkage. The values are matched
// by position, so their order must follow the members of CharsetTablesView; two tables of the same
// element type could be swapped without a compile error.
CharsetTablesView CharsetTables() {
  return {kNgramsEnglish,      kNgramsSwedish,    kNgramsIbm424Rtl_Hebrew, kCommonCharsShiftJis,
          kCommonCharsGb18030, kCommonCharsEucJp, kCommonCharsEucKr,       kCommonCharsBig5,
          kCharMapLatin1,      kCharMapIbm424};
}

namespace {

// ---------------------------------------------------------------- Unicode

class RecogUtf8 : public CharsetRecogniser {
 public:
  const char* name() const override { return "UTF-8"; }
  int32_t languageCode() const override { return 0; }
  int32_t codePage() const override { return 65001; }
  // Counts complete and broken multi-byte sequences; ASCII bytes count as neither. The byte-order
  // mark itself is a valid three-byte sequence and is counted as one.
  int32_t match(const DetectorInput* in) override {
    const uint8_t* b = in->raw;
    int32_t n = in->rawLength;
    bool mark = n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF;
    int32_t valid = 0;
    int32_t invalid = 0;
    for (int32_t i = 0; i < n; ++i) {
      int32_t c = b[i];
      if ((c & 0x80) == 0) continue;
      int32_t trail;
      if ((c & 0xE0) == 0xC0) {
        trail = 1;
      } else if ((c & 0xF0) == 0xE0) {
        trail = 2;
      } else if ((c & 0xF8) == 0xF0) {
        trail = 3;
      } else {
        // This break leaves the whole scan, not just the sequence: past five faults the counts
        // gathered so far decide the score.
        if (++invalid > 5) break;
        trail = 0;  // a sequence that never completes: it swallows its trail bytes
      }
      for (;;) {
        ++i;
        // A sequence cut off by the end of the text counts neither as valid nor as invalid, so a
        // block that stops inside a character is not marked down.
        if (i >= n) break;
        if ((b[i] & 0xC0) != 0x80) {
          // The byte that breaks a sequence is consumed with it and is not tried as a new lead. A
          // bad lead followed by an ordinary byte thus counts twice, once above and once here.
          ++invalid;
          break;
        }
        if (--trail == 0) {
          ++valid;
          break;
        }
      }
    }
    if (mark && invalid == 0) return 100;
    if (mark && valid > invalid * 10) return 80;
    if (mark) return 0;
    // Without a mark, four clean sequences are certainty and one to three give 80. Plain ASCII
    // gets 10, which leaves room for a single-byte language to win. With faults, 30 valid to 2
    // invalid gives 25, but 20 to 2 gives 0, as the ratio must exceed ten.
    if (valid > 3 && invalid == 0) return 100;
    if (valid > 0 && invalid == 0) return 80;
    if (valid == 0 && invalid == 0) return 10;
    if (valid > invalid * 10) return 25;
    return 0;
  }
};

// UTF-16 without a byte-order mark. Text in any script holds characters below
// 0x100 (spaces, line ends, digits, punctuation), whose high byte is zero,
// while 8-bit text holds no zero bytes at all. So the text is taken for UTF-16
// in this byte order when at least one unit in 50 has a zero high byte and a
// non-zero low byte, the other byte order shows that pattern at most a tenth
// as often, hardly any unit is zero, and the surrogates pair up.
int32_t Utf16WithoutMark(const DetectorInput* in, bool bigEndian) {
  // An odd last byte is ignored, and fewer than four whole units are too little evidence for any
  // score.
  const int32_t units = in->rawLength / 2;
  if (units < 4) return 0;
  const uint8_t* b = in->raw;
  int32_t low = 0;     // zero high byte, the character below 0x100
  int32_t swapped = 0;  // the same pattern in the other byte order
  int32_t zero = 0;
  bool pendingHigh = false;
  for (int32_t i = 0; i < units; ++i) {
    uint8_t hi = bigEndian ? b[2 * i] : b[2 * i + 1];
    uint8_t lo = bigEndian ? b[2 * i + 1] : b[2 * i];
    if (hi == 0 && lo == 0) {
      ++zero;
    } else if (hi == 0) {
      ++low;
    } else if (lo == 0) {
      ++swapped;
    }
    bool high = hi >= 0xD8 && hi <= 0xDB;
    bool lowSurrogate = hi >= 0xDC && hi <= 0xDF;
    // One comparison covers both faults: a low surrogate with no high one before it, and a high
    // one not followed by a low one. A high surrogate in the very last unit passes, as the text
    // may have been cut there.
    if (lowSurrogate != pendingHigh) return 0;
    pendingHigh = high;
  }
  // For 100 units: at least 2 must match the pattern, at most 1 may be zero, and with fewer than
  // 10 matches no swapped unit is allowed. From 10 matches on the score is 100, below that 80.
  if (low < 2 || low * 50 < units || swapped * 10 > low || zero * 100 > units) return 0;
  return low * 10 >= units ? 100 : 80;
}

class RecogUtf16Be : public CharsetRecogniser {
 public:
  const char* name() const override { return "UTF-16BE"; }
  int32_t languageCode() const override { return 0; }
  int32_t codePage() const override { return 1201; }
  int32_t match(const DetectorInput* in) override {
    // A mark decides at once; the rest of the text is not looked at.
    if (in->rawLength >= 2 && in->raw[0] == 0xFE && in->raw[1] == 0xFF) return 100;
    return Utf16WithoutMark(in, true);
  }
};

class RecogUtf16Le : public CharsetRecogniser {
 public:
  const char* name() const override { return "UTF-16LE"; }
  int32_t languageCode() const override { return 0; }
  int32_t codePage() const override { return 1200; }
  int32_t match(const DetectorInput* in) override {
    const uint8_t* b = in->raw;
    int32_t n = in->rawLength;
    if (n < 2 || b[0] != 0xFF || b[1] != 0xFE) return Utf16WithoutMark(in, false);
    // FF FE 00 00 is the UTF-32LE mark; bytes past the end count as not zero.
    bool third = n < 3 || b[2] != 0;
    bool fourth = n < 4 || b[3] != 0;
    // Answering 0 for the longer mark leaves such text to the little-endian RecogUtf32, which
    // reads those four bytes as 0xFEFF.
    return third || fourth ? 100 : 0;
  }
};

class RecogUtf32 : public CharsetRecogniser {
 public:
  explicit RecogUtf32(bool bigEndian) : m_bBig(bigEndian) {}
  const char* name() const override { return m_bBig ? "UTF-32BE" : "UTF-32LE"; }
  int32_t languageCode() const override { return 0; }
  int32_t codePage() const override { return m_bBig ? 12001 : 12000; }
  int32_t match(const DetectorInput* in) override {
    // Only whole four-byte units are read, so up to three bytes at the end are left out.
    int32_t limit = in->rawLength / 4 * 4;
    const uint8_t* b = in->raw;
    bool mark = false;
    int32_t valid = 0;
    int32_t invalid = 0;
    for (int32_t i = 0; i < limit; i += 4) {
      // The bytes are widened to unsigned before the shift, since a byte of 0x80 or more shifted
      // by 24 would not fit a signed int.
      uint32_t u = m_bBig ? (uint32_t(b[i]) << 24 | uint32_t(b[i + 1]) << 16 |
                             uint32_t(b[i + 2]) << 8 | b[i + 3])
                          : (uint32_t(b[i + 3]) << 24 | uint32_t(b[i + 2]) << 16 |
                             uint32_t(b[i + 1]) << 8 | b[i]);
      if (i == 0 && u == 0xFEFF) mark = true;
      // The range test does most of the work, because 8-bit text rarely forms a small number: the
      // letters "text" read big-endian are 0x74657874. The wrong byte order fails too, as 00 00 00
      // 61 is 0x61 big-endian but 0x61000000 little-endian.
      if (u > 0x10FFFE || (u >= 0xD800 && u <= 0xDFFF)) {
        ++invalid;
      } else {
        ++valid;
      }
    }
    if (mark) {
      if (invalid == 0) return 100;
      return valid > invalid * 10 ? 80 : 0;
    }
    // Graded as in RecogUtf8, except that an input with no whole unit gets 0.
    if (valid > 3 && invalid == 0) return 100;
    if (valid > 0 && invalid == 0) return 80;
    return valid > invalid * 10 ? 25 : 0;
  }

 private:
  bool m_bBig;
};

// ---------------------------------------------------------------- single-byte

struct SbcsRow {
  const char* name;    // C1 mark clear
  const char* nameC1;  // C1 mark set
  int32_t language;
  int32_t codePage;    // C1 mark clear
  int32_t codePageC1;  // C1 mark set
  // Indexed by the byte value, so it needs 256 entries; an entry of 0 leaves that byte out of the
  // trigrams.
  const uint8_t* map;
  // 64 ascending trigram codes, as TrigramScorer::lookup searches them.
  const int32_t* ngrams;
  // Bytes that only the windows code page defines (the ISO one leaves them
  // unassigned); like the C1 mark, any of them selects the windows name and
  // code page. Null for none.
  const uint8_t* windowsOnly = nullptr;
  int32_t windowsOnlyCount = 0;
};

// windows-1255's vowel points and Hebrew punctuation (maqaf, geresh,
// gershayim): ISO-8859-8 has no character at 0xC0..0xD8.
const uint8_t kWindows1255Only[] = {0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8,
                                    0xC9, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xD0, 0xD1, 0xD2,
                                    0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8};
// The two Hebrew rows below repeat this count as a literal 24; a change to the list stops the
// build here until they are changed too.
static_assert(sizeof(kWindows1255Only) == 24, "windows-1255 bytes");

// One class for all the table-driven encodings. The language is fixed by the row, but name and
// codePage depend on m_bC1 as the latest match left it, so they describe the latest input.
class RecogSbcs : public CharsetRecogniser {
 public:
  explicit RecogSbcs(const SbcsRow& row) : m_row(row) {}
  const char* name() const override { return m_bC1 ? m_row.nameC1 : m_row.name; }
  int32_t languageCode() const override { return m_row.language; }
  int32_t codePage() const override { return m_bC1 ? m_row.codePageC1 : m_row.codePage; }
  int32_t match(const DetectorInput* in) override {
    m_bC1 = in->hasC1;
    // Looks for a deciding byte only while the mark is clear. Hebrew text with a 0xC7 but nothing
    // in 0x80..0x9F is still reported as windows-1255, code page 1255 instead of 28598 or 38598.
    for (int32_t i = 0; i < m_row.windowsOnlyCount && !m_bC1; ++i)
      if (in->byteCounts[m_row.windowsOnly[i]] != 0) m_bC1 = 1;
    TrigramScorer scorer(m_row.ngrams, m_row.map);
    return scorer.score(in->working, in->workingLength);
  }

 private:
  SbcsRow m_row;
  uint8_t m_bC1 = 0;
};

// With the C1 mark set (bytes 0x80..0x9F occur, which the ISO code pages
// leave to control characters, or a byte that only the windows code page
// defines) a row reports the windows code page that its name then reads, so
// that those bytes decode as the letters and marks they are.
const SbcsRow kSbcsRows[] = {
    {"ISO-8859-1", "windows-1252", 0, 28591, 1252, kCharMapLatin1, kNgramsEnglish},
    {"ISO-8859-1", "windows-1252", 5, 28591, 1252, kCharMapLatin1, kNgramsDanish},
    {"ISO-8859-1", "windows-1252", 9, 28591, 1252, kCharMapLatin1, kNgramsGerman},
    {"ISO-8859-1", "windows-1252", 22, 28591, 1252, kCharMapLatin1, kNgramsSpanish},
    {"ISO-8859-1", "windows-1252", 8, 28591, 1252, kCharMapLatin1, kNgramsFrench},
    {"ISO-8859-1", "windows-1252", 13, 28591, 1252, kCharMapLatin1, kNgramsItalian},
    {"ISO-8859-1", "windows-1252", 6, 28591, 1252, kCharMapLatin1, kNgramsDutch},
    {"ISO-8859-1", "windows-1252", 15, 28591, 1252, kCharMapLatin1, kNgramsNorwegian},
    {"ISO-8859-1", "windows-1252", 31, 28591, 1252, kCharMapLatin1, kNgramsPortuguese},
    {"ISO-8859-1", "windows-1252", 23, 28591, 1252, kCharMapLatin1, kNgramsSwedish},
    {"ISO-8859-2", "windows-1250", 4, 28592, 1250, kCharMapLatin2, kNgramsCzech},
    {"ISO-8859-2", "windows-1250", 11, 28592, 1250, kCharMapLatin2, kNgramsHungarian},
    {"ISO-8859-2", "windows-1250", 16, 28592, 1250, kCharMapLatin2, kNgramsPolish},
    {"ISO-8859-2", "windows-1250", 18, 28592, 1250, kCharMapLatin2, kNgramsRomanian},
    {"ISO-8859-5", "ISO-8859-5", 25, 28595, 28595, kCharMapIso8859_5, kNgramsIso8859_5_Russian},
    {"ISO-8859-6", "ISO-8859-6", 26, 28596, 28596, kCharMapIso8859_6, kNgramsIso8859_6_Arabic},
    {"ISO-8859-7", "windows-1253", 10, 28597, 1253, kCharMapIso8859_7, kNgramsIso8859_7_Greek},
    {"ISO-8859-8-I", "windows-1255", 27, 38598, 1255, kCharMapIso8859_8, kNgramsIso8859_8I_Hebrew,
     kWindows1255Only, 24},
    {"ISO-8859-8", "windows-1255", 27, 28598, 1255, kCharMapIso8859_8, kNgramsIso8859_8_Hebrew,
     kWindows1255Only, 24},
    {"windows-1251", "windows-1251", 25, 1251, 1251, kCharMapWindows1251,
     kNgramsWindows1251_Russian},
    {"windows-1256", "windows-1256", 26, 1256, 1256, kCharMapWindows1256,
     kNgramsWindows1256_Arabic},
    {"KOI8-R", "KOI8-R", 25, 20866, 20866, kCharMapKoi8r, kNgramsKoi8r_Russian},
    {"ISO-8859-9", "windows-1254", 24, 28599, 1254, kCharMapIso8859_9, kNgramsIso8859_9_Turkish},
};

// The rtl and ltr rows of a pair share map and code page and differ only in trigrams, which tell
// the two storage orders apart. Both names and both code pages of a row are equal, so the C1 mark
// changes nothing: EBCDIC keeps ordinary letters in 0x80..0x9F.
const SbcsRow kEbcdicRows[] = {
    {"IBM424_rtl", "IBM424_rtl", 27, 20424, 20424, kCharMapIbm424, kNgramsIbm424Rtl_Hebrew},
    {"IBM424_ltr", "IBM424_ltr", 27, 20424, 20424, kCharMapIbm424, kNgramsIbm424Ltr_Hebrew},
    {"IBM420_rtl", "IBM420_rtl", 26, 20420, 20420, kCharMapIbm420, kNgramsIbm420Rtl_Arabic},
    {"IBM420_ltr", "IBM420_ltr", 26, 20420, 20420, kCharMapIbm420, kNgramsIbm420Ltr_Arabic},
};

// ---------------------------------------------------------------- multi-byte

class RecogMbcs : public CharsetRecogniser {
 public:
  // The name and the table are kept as pointers, so they must outlive the object. The count is the
  // bound of the search in isCommon and must not exceed the table's length.
  RecogMbcs(const char* name, int32_t language, int32_t codePage, const uint16_t* common,
            int32_t commonCount)
      : m_szName(name),
        m_nLanguage(language),
        m_nCodePage(codePage),
        m_pCommon(common),
        m_nCommon(commonCount) {}
  const char* name() const override { return m_szName; }
  int32_t languageCode() const override { return m_nLanguage; }
  int32_t codePage() const override { return m_nCodePage; }

  // Splits the text with the derived class's nextChar and grades it by how many multi-byte
  // characters are well formed and how many of them are in the table of frequent ones.
  int32_t match(const DetectorInput* in) override {
    CharsetCharIterator it;
    int32_t single = 0;
    int32_t doubleByte = 0;
    int32_t common = 0;
    int32_t bad = 0;
    int32_t total = 0;
    while (nextChar(it, in)) {
      ++total;
      // Tested first, so a malformed character counts as bad whatever value it has built up.
      if (it.error) {
        ++bad;
      } else if (it.charValue > 0xFF) {
        ++doubleByte;
        if (m_pCommon != nullptr && isCommon(it.charValue)) ++common;
      } else {
        ++single;
      }
      // Gives up early on text that clearly is not this encoding: two errors end the scan if at
      // most 10 multi-byte characters have been seen by then, three if at most 15.
      if (bad >= 2 && bad * 5 >= doubleByte) return 0;
    }
    // Too few characters for statistics. The 10 is a weak "possible" that plain ASCII of ten or
    // more characters gets too; shorter text without any multi-byte character gets 0.
    if (doubleByte <= 10 && bad == 0) {
      return doubleByte == 0 && total < 10 ? 0 : 10;
    }
    // Each error needs 20 good characters to outweigh it. Together with the test above, this
    // guarantees more than 10 multi-byte characters from here on, which keeps the logarithm below
    // positive and the division by it defined.
    if (doubleByte < 20 * bad) return 0;
    int32_t confidence;
    if (m_pCommon == nullptr) {
      confidence = 30 + doubleByte - 20 * bad;
    } else {
      // The scale is set so that about a quarter of the characters being frequent ones gives 100.
      // With 400 characters maxVal is 2 and scale 45: 99 frequent ones give 2 * 45 + 10 = 100, 9
      // give 55 and none gives 10. Larger shares are cut to 100 below.
      double maxVal = std::log10(static_cast<double>(doubleByte) / 4.0);
      double scale = 90.0 / maxVal;
      confidence =
          static_cast<int32_t>(std::log10(static_cast<double>(common) + 1.0) * scale + 10.0);
    }
    if (confidence < 0) confidence = 0;
    if (confidence > 100) confidence = 100;
    return confidence;
  }

  // Reads one character; false when no byte is left.
  virtual bool nextChar(CharsetCharIterator& it, const DetectorInput* in) const = 0;

 protected:
  // Starts a character: false (done, value -1) past the end.
  static bool begin(CharsetCharIterator& it, const DetectorInput* in, int32_t* first) {
    // The iterator is reused for the whole text, so an error left by the previous character has to
    // be cleared here.
    it.error = false;
    it.index = it.nextIndex;
    int32_t b = it.nextByte(in);
    it.charValue = b;
    *first = b;
    return b >= 0;
  }
  // Appends a trail byte to the value; -1 (error) when none is left.
  static int32_t trail(CharsetCharIterator& it, const DetectorInput* in) {
    int32_t b = it.nextByte(in);
    if (b < 0) {
      it.error = true;
      return -1;
    }
    // Builds the value with the lead byte highest, the form in which the tables are searched: 0x82
    // followed by 0xA0 becomes 0x82A0.
    it.charValue = (it.charValue << 8) | b;
    return b;
  }

 private:
  // Binary search, so the table must be ascending. The wide parameter keeps three- and four-byte
  // characters intact; they exceed any 16-bit entry and so are never found.
  bool isCommon(int64_t value) const {
    int32_t lo = 0;
    int32_t hi = m_nCommon - 1;
    while (lo <= hi) {
      int32_t mid = (lo + hi) / 2;
      if (m_pCommon[mid] == value) return true;
      if (m_pCommon[mid] < value) {
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    return false;
  }

  const char* m_szName;
  int32_t m_nLanguage;
  int32_t m_nCodePage;
  const uint16_t* m_pCommon;
  int32_t m_nCommon;
};

class RecogShiftJis : public RecogMbcs {
 public:
  RecogShiftJis() : RecogMbcs("Shift_JIS", 44, 932, kCommonCharsShiftJis, 57) {}
  bool nextChar(CharsetCharIterator& it, const DetectorInput* in) const override {
    int32_t b;
    if (!begin(it, in, &b)) return false;
    // 0xA1..0xDF are the half-width katakana, complete in one byte. They count as single and do
    // not raise the score.
    if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) return true;
    int32_t t = trail(it, in);
    // A missing trail (t below 0) has already been flagged by trail, so only a trail that was read
    // needs the range test.
    if (t >= 0 && !(t >= 0x40 && t <= 0xFE)) it.error = true;
    return true;
  }
};

class RecogEuc : public RecogMbcs {
 public:
  // Both tables passed in are searched with a length of 100.
  RecogEuc(const char* name, int32_t language, int32_t codePage, const uint16_t* common)
      : RecogMbcs(name, language, codePage, common, 100) {}
  bool nextChar(CharsetCharIterator& it, const DetectorInput* in) const override {
    int32_t b;
    if (!begin(it, in, &b)) return false;
    if (b <= 0x8D) return true;
    int32_t t = trail(it, in);
    if (t < 0) return true;
    if ((b >= 0xA1 && b <= 0xFE) || b == 0x8E) {
      // In EUC the trail bytes also lie above 0xA0, so an ASCII byte after a lead shows that the
      // text is something else.
      if (t <= 0xA0) it.error = true;
    } else if (b == 0x8F) {
      // 0x8F introduces a three-byte character: 8F B0 A1 becomes 0x8FB0A1 and counts as one
      // multi-byte character.
      int32_t third = trail(it, in);
      if (third >= 0 && third <= 0xA0) it.error = true;
    }
    return true;
  }
};

class RecogCp949 : public RecogMbcs {
 public:
  // Uses the EUC-KR table, because CP949 extends that encoding and keeps its two-byte codes.
  RecogCp949() : RecogMbcs("CP949", 1, 949, kCommonCharsEucKr, 100) {}
  bool nextChar(CharsetCharIterator& it, const DetectorInput* in) const override {
    int32_t b;
    if (!begin(it, in, &b)) return false;
    if (b <= 0x7F) return true;
    // These leads fail without taking a trail, so the next byte starts a character of its own.
    if (b == 0xC9 || b > 0xFD) {
      it.error = true;
      return true;
    }
    // Reads directly instead of through trail, which would flag every missing byte as an error. A
    // lead of 0xCA or above at the very end then keeps its one-byte value and counts as single.
    int32_t t = it.nextByte(in);
    if (t < 0) {
      // A missing trail only fails the extended lead range.
      if (b >= 0x81 && b <= 0xC8) it.error = true;
      return true;
    }
    it.charValue = (it.charValue << 8) | t;
    if (b >= 0x81 && b <= 0xC8) {
      // The extended range also uses ASCII letters as trails: 81 41 is accepted, while 81 5B is
      // not.
      bool ok = (t >= 0x41 && t <= 0x5A) || (t >= 0x61 && t <= 0x7A) || t >= 0x81;
      if (!ok) it.error = true;
    } else if (b >= 0xCA && b <= 0xFD) {
      // Only KS X 1001 trails follow these leads; a space, digit or line end
      // after one is not Korean.
      if (t <= 0xA0 || t == 0xFF) it.error = true;
    }
    return true;
  }
};

class RecogGb18030 : public RecogMbcs {
 public:
  RecogGb18030() : RecogMbcs("GB18030", 28, 54936, kCommonCharsGb18030, 100) {}
  bool nextChar(CharsetCharIterator& it, const DetectorInput* in) const override {
    int32_t b;
    if (!begin(it, in, &b)) return false;
    if (b <= 0x80) return true;
    int32_t t = trail(it, in);
    if (t < 0) return true;
    if (b == 0xFF) return true;
    if (t >= 0x40 && t <= 0xFE) return true;
    // A digit as second byte announces the four-byte form, such as 81 30 81 30. It counts as one
    // multi-byte character, and its bytes stay consumed even if the third or fourth turns out
    // wrong.
    if (t >= 0x30 && t <= 0x39) {
      int32_t third = trail(it, in);
      if (third < 0) return true;
      if (third >= 0x81 && third <= 0xFE) {
        int32_t fourth = trail(it, in);
        if (fourth >= 0 && !(fourth >= 0x30 && fourth <= 0x39)) it.error = true;
      } else {
        it.error = true;
      }
      return true;
    }
    it.error = true;
    return true;
  }
};

class RecogBig5 : public RecogMbcs {
 public:
  RecogBig5() : RecogMbcs("Big5", 28, 950, kCommonCharsBig5, 96) {}
  bool nextChar(CharsetCharIterator& it, const DetectorInput* in) const override {
    int32_t b;
    if (!begin(it, in, &b)) return false;
    if (b < 0x80 || b == 0xFF) return true;
    int32_t t = trail(it, in);
    // 0x7F splits the two trail ranges of Big5, and a trail below 0x40, such as a space or a
    // digit, shows that the lead was none.
    if (t >= 0 && (t < 0x40 || t == 0x7F || t == 0xFF)) it.error = true;
    return true;
  }
};

// ---------------------------------------------------------------- ISO-2022

struct EscapeSequence {
  // At most 5, as only four bytes after the ESC can be stored; match compares length - 1 of them.
  uint8_t length;
  uint8_t bytes[4];
};

// Recognises an encoding by its escape sequences alone: known ones speak for it, unknown ones
// against it, and the text between them is not examined.
class RecogIso2022 : public CharsetRecogniser {
 public:
  RecogIso2022(const char* name, int32_t codePage, const EscapeSequence* sequences, int32_t count)
      : m_szName(name), m_nCodePage(codePage), m_pSequences(sequences), m_nSequences(count) {}
  const char* name() const override { return m_szName; }
  int32_t languageCode() const override { return 0; }
  int32_t codePage() const override { return m_nCodePage; }
  int32_t match(const DetectorInput* in) override {
    const uint8_t* b = in->working;
    int32_t n = in->workingLength;
    int32_t hits = 0;
    int32_t misses = 0;
    int32_t shifts = 0;
    int32_t i = 0;
    while (i < n) {
      if (b[i] == 0x1B) {
        bool matched = false;
        for (int32_t s = 0; s < m_nSequences; ++s) {
          const EscapeSequence& seq = m_pSequences[s];
          // Keeps the comparison inside the text. A known sequence cut off by the end matches
          // nothing and counts as a miss.
          if (n - i < seq.length) continue;
          if (std::memcmp(b + i + 1, seq.bytes, seq.length - 1) == 0) {
            ++hits;
            // Skips the whole sequence, whereas after a miss only the ESC is passed over and the
            // bytes behind it are scanned as usual.
            i += seq.length;
            matched = true;
            break;
          }
        }
        if (matched) continue;
        ++misses;
      } else if (b[i] == 0x0E || b[i] == 0x0F) {
        // Shift-out and shift-in bytes. They support a low number of hits below but are no
        // evidence on their own.
        ++shifts;
      }
      ++i;
    }
    // Also keeps the divisor below from being zero.
    if (hits == 0) return 0;
    int32_t confidence = (100 * hits - 100 * misses) / (hits + misses);
    // Scarce evidence costs 10 for each item short of five. One hit alone gives 100 - 40 = 60;
    // three hits and a miss give 50 - 20 = 30. More misses than hits go negative and end as 0.
    if (hits + shifts < 5) confidence -= (5 - (hits + shifts)) * 10;
    return confidence < 0 ? 0 : confidence;
  }

 private:
  const char* m_szName;
  int32_t m_nCodePage;
  const EscapeSequence* m_pSequences;
  int32_t m_nSequences;
};

// Lengths include the ESC; the bytes after it follow.
const EscapeSequence kJpEscapes[] = {
    {4, {0x24, 0x28, 0x43}}, {4, {0x24, 0x28, 0x44}}, {3, {0x24, 0x40}}, {3, {0x24, 0x41}},
    {3, {0x24, 0x42}},       {3, {0x26, 0x40}},       {3, {0x28, 0x42}}, {3, {0x28, 0x48}},
    {3, {0x28, 0x49}},       {3, {0x28, 0x4A}},       {3, {0x2E, 0x41}}, {3, {0x2E, 0x46}},
};
// With a single sequence that a text may use just once, the shifts matter: one hit and four shifts
// reach 100.
const EscapeSequence kKrEscapes[] = {{4, {0x24, 0x29, 0x43}}};
// No entry in these lists is the beginning of another in the same list, so their order does not
// affect which one matches.
const EscapeSequence kCnEscapes[] = {
    {4, {0x24, 0x29, 0x41}},
    {4, {0x24, 0x29, 0x47}},
    {4, {0x24, 0x2A, 0x48}},
    {4, {0x24, 0x29, 0x45}},
    {4, {0x24, 0x2B, 0x49}},
    {4, {0x24, 0x2B, 0x4A}},
    {4, {0x24, 0x2B, 0x4B}},
    {4, {0x24, 0x2B, 0x4C}},
    {4, {0x24, 0x2B, 0x4D}},
    {2, {0x4E}},
    {2, {0x4F}},
};

// Pass a real array only: a pointer would compile too, but divide the pointer's size by the
// element's.
template <typename T>
constexpr int32_t countOf(const T& array) {
  return static_cast<int32_t>(sizeof(array) / sizeof(array[0]));
}

// Turns a position in the fixed list into a new object: 0..4 Unicode, 5..27 the single-byte rows,
// 28..36 the multi-byte and ISO-2022 ones, 37..40 the EBCDIC rows. Each group subtracts its size
// before the next is tried, so index 37 becomes 32, then 9, then EBCDIC row 0. The index must not
// be negative.
CharsetRecogniser* makeRecogniser(int32_t index) {
  if (index == 0) return new RecogUtf8;
  if (index == 1) return new RecogUtf16Be;
  if (index == 2) return new RecogUtf16Le;
  if (index == 3) return new RecogUtf32(true);
  if (index == 4) return new RecogUtf32(false);
  index -= 5;
  if (index < countOf(kSbcsRows)) return new RecogSbcs(kSbcsRows[index]);
  index -= countOf(kSbcsRows);
  switch (index) {
    case 0:
      return new RecogShiftJis;
    case 1:
      return new RecogGb18030;
    case 2:
      return new RecogEuc("EUC-JP", 44, 51932, kCommonCharsEucJp);
    case 3:
      return new RecogEuc("EUC-KR", 1, 51949, kCommonCharsEucKr);
    case 4:
      return new RecogCp949;
    case 5:
      return new RecogBig5;
    case 6:
      return new RecogIso2022("ISO-2022-JP", 50220, kJpEscapes, countOf(kJpEscapes));
    case 7:
      return new RecogIso2022("ISO-2022-KR", 50225, kKrEscapes, countOf(kKrEscapes));
    case 8:
      return new RecogIso2022("ISO-2022-CN", 50229, kCnEscapes, countOf(kCnEscapes));
    default:
      break;
  }
  // The 9 is the number of cases in the switch above and is repeated in the assertion of
  // CharsetCreateRecognisers; a new case changes both.
  index -= 9;
  if (index >= 0 && index < countOf(kEbcdicRows)) return new RecogSbcs(kEbcdicRows[index]);
  return nullptr;
}

}  // namespace

// The array needs room for kRecogniserCount pointers, and the caller owns the objects put there.
// The assertion ties that constant to the list: 5 + 23 + 9 + 4 = 41.
int32_t CharsetCreateRecognisers(CharsetRecogniser** out) {
  static_assert(
      5 + countOf(kSbcsRows) + 9 + countOf(kEbcdicRows) == CharsetDetector::kRecogniserCount,
      "recogniser list");
  for (int32_t i = 0; i < CharsetDetector::kRecogniserCount; ++i) {
    out[i] = makeRecogniser(i);
    // On failure the result is the number built so far: entries below i are valid and still have
    // to be destroyed, entry i is null and later ones are untouched. Any result below
    // kRecogniserCount therefore means that memory ran out.
    if (out[i] == nullptr) return i;
  }
  return CharsetDetector::kRecogniserCount;
}
