// The charset detector: scorer rules, ranking and tie-breaks, the fixed table
// samples, every file of the text corpus, and hostile byte blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/KrTestHeap.h"
#include "font/CharsetDetector.h"
#include "font/CharsetRecogniser.h"
#include "font/CharsetRecognisers_p.h"
#include "platform/BSettings.h"
#include "KrCorpusFiles.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes repeat(const Bytes& unit, int n) {
  Bytes out;
  for (int i = 0; i < n; ++i) out.insert(out.end(), unit.begin(), unit.end());
  return out;
}

class CharsetDetectorTest : public KrTestHeap {
 protected:
  void TearDown() override {
    BResetSettings();
    KrTestHeap::TearDown();
  }

  // Every used match as (name, confidence, code page), best first.
  struct Row {
    std::string name;
    int32_t confidence;
    int32_t codePage;
  };
  std::vector<Row> all(const Bytes& text) {
    std::vector<Row> rows;
    int32_t status = 0;
    CharsetDetector* d = new CharsetDetector(status);
    EXPECT_NE(d, nullptr);
    EXPECT_EQ(status, 0);
    d->setText(text.data(), static_cast<int32_t>(text.size()));
    int32_t count = 0;
    CharsetMatch* const* m = d->detectAll(count, status);
    for (int32_t i = 0; m != nullptr && i < count; ++i)
      rows.push_back({m[i]->name(), m[i]->confidence(), m[i]->getCodePage()});
    delete d;
    return rows;
  }
  int32_t confidenceOf(const Bytes& text, const std::string& name) {
    for (const Row& r : all(text))
      if (r.name == name) return r.confidence;
    return 0;
  }
  int32_t codePage(const Bytes& text) {
    return CharsetDetectCodePage(text.data(), static_cast<int32_t>(text.size()));
  }
};

TEST_F(CharsetDetectorTest, Utf8ConfidenceRules) {
  const Bytes e9 = {0xC3, 0xA9};  // a valid two-byte sequence
  struct Case {
    const char* what;
    Bytes text;
    int32_t expected;
  } cases[] = {
      {"mark, nothing invalid", Bytes{0xEF, 0xBB, 0xBF, 'a', 'b'}, 100},
      {"four valid", repeat(e9, 4), 100},
      {"one valid", e9, 80},
      {"plain ASCII", bytesOf("plain words"), 10},
      {"valid > 10 x invalid",
       [&] {
         Bytes b = repeat(e9, 11);
         b.push_back(0xFF);
         return b;
       }(),
       25},
      {"lone lead bytes", Bytes{0xFF, 'a', 0xFE, 'b'}, 0},
      {"mark with many invalid", Bytes{0xEF, 0xBB, 0xBF, 0xFF, 0xFF}, 0},
      {"cut-off sequence counts as neither", Bytes{'a', 0xE2, 0x82}, 10},
  };
  for (const Case& c : cases) EXPECT_EQ(confidenceOf(c.text, "UTF-8"), c.expected) << c.what;
}

TEST_F(CharsetDetectorTest, Utf16And32Marks) {
  EXPECT_EQ(confidenceOf(Bytes{0xFE, 0xFF, 0, 'a'}, "UTF-16BE"), 100);
  EXPECT_EQ(confidenceOf(Bytes{0xFF, 0xFE, 'a', 0}, "UTF-16LE"), 100);
  // FF FE 00 00 is the UTF-32LE mark, not UTF-16LE.
  Bytes utf32le = {0xFF, 0xFE, 0, 0, 'a', 0, 0, 0};
  EXPECT_EQ(confidenceOf(utf32le, "UTF-16LE"), 0);
  EXPECT_EQ(confidenceOf(utf32le, "UTF-32LE"), 100);
  Bytes utf32be;
  for (char c : std::string("some text")) utf32be.insert(utf32be.end(), {0, 0, 0, uint8_t(c)});
  EXPECT_EQ(confidenceOf(utf32be, "UTF-32BE"), 100);
  // A surrogate unit makes the mark-less text fail.
  utf32be.insert(utf32be.end(), {0, 0, 0xD8, 0x00});
  EXPECT_EQ(confidenceOf(utf32be, "UTF-32BE"), 0);
}

TEST_F(CharsetDetectorTest, PlainAsciiScoresTenOnUtf8AndMultiByte) {
  Bytes text = bytesOf("0123456789 0123456789 0123456789 0123456789 0123456789");
  std::map<std::string, int32_t> got;
  for (const Row& r : all(text)) got[r.name] = r.confidence;
  for (const char* name : {"UTF-8", "Shift_JIS", "GB18030", "EUC-JP", "EUC-KR", "CP949", "Big5"})
    EXPECT_EQ(got[name], 10) << name;
  EXPECT_EQ(got.count("ISO-2022-JP"), 0u);
}

TEST_F(CharsetDetectorTest, EqualBestScoresAreDecidedByTheHostLocale) {
  // Only UTF-8 (language 0) and the multi-byte recognisers score, all 10;
  // Shift_JIS (Japanese, 44) is second in list order.
  Bytes text = bytesOf("0123456789 0123456789 0123456789 0123456789 0123456789");
  impNativeSetLocale(44);
  EXPECT_EQ(codePage(text), 932);
  impNativeSetLocale(28);  // Chinese: neither of the two best
  EXPECT_EQ(codePage(text), 65001);
  impNativeSetLocale(1);
  EXPECT_EQ(codePage(text), 65001);
}

TEST_F(CharsetDetectorTest, UnequalScoresIgnoreTheLocale) {
  Bytes text = bytesOf("The words of the text are in the language of the people here.");
  impNativeSetLocale(44);
  int32_t cp = codePage(text);
  EXPECT_TRUE(cp == 28591 || cp == 1252) << cp;
}

TEST_F(CharsetDetectorTest, ExtendedKoreanFavoursCp949AndPureKsX1001FavoursEucKr) {
  Bytes ga = {0xB0, 0xA1};        // KS X 1001
  Bytes extended = {0xA1, 0x41};  // CP949 only
  Bytes text = repeat(ga, 30);
  for (int i = 0; i < 3; ++i) text.insert(text.end(), extended.begin(), extended.end());
  EXPECT_EQ(confidenceOf(text, "EUC-KR"), 0);
  EXPECT_GT(confidenceOf(text, "CP949"), 0);
  EXPECT_EQ(codePage(text), 949);

  Bytes pure = repeat(Bytes{0xB0, 0xA1, 0xB3, 0xAA, 0xB4, 0xD9, 0x20}, 12);
  EXPECT_EQ(confidenceOf(pure, "EUC-KR"), confidenceOf(pure, "CP949"));
  impNativeSetLocale(1);
  EXPECT_EQ(codePage(pure), 51949);
}

// Russian in ISO-8859-5 under the default (Korean) locale: its bytes
// 0xB0..0xEF pair up like Hangul, but a space after a lead byte is no CP949
// or EUC-KR trail, so the Korean recognisers score below the Russian one and
// the locale plays no part.
TEST_F(CharsetDetectorTest, CyrillicSingleByteIsNotTakenForKorean) {
  // "В этом городе много старых домов и новых улиц, и все они очень красивы."
  const Bytes sentence = {
      0xB2, 0x20, 0xED, 0xE2, 0xDE, 0xDC, 0x20, 0xD3, 0xDE, 0xE0, 0xDE, 0xD4, 0xD5, 0x20, 0xDC, 0xDD,
      0xDE, 0xD3, 0xDE, 0x20, 0xE1, 0xE2, 0xD0, 0xE0, 0xEB, 0xE5, 0x20, 0xD4, 0xDE, 0xDC, 0xDE, 0xD2,
      0x20, 0xD8, 0x20, 0xDD, 0xDE, 0xD2, 0xEB, 0xE5, 0x20, 0xE3, 0xDB, 0xD8, 0xE6, 0x2C, 0x20, 0xD8,
      0x20, 0xD2, 0xE1, 0xD5, 0x20, 0xDE, 0xDD, 0xD8, 0x20, 0xDE, 0xE7, 0xD5, 0xDD, 0xEC, 0x20, 0xDA,
      0xE0, 0xD0, 0xE1, 0xD8, 0xD2, 0xEB, 0x2E, 0x20};
  const Bytes text = repeat(sentence, 12);
  int32_t russian = confidenceOf(text, "ISO-8859-5");
  EXPECT_GT(russian, confidenceOf(text, "CP949"));
  EXPECT_GT(russian, confidenceOf(text, "EUC-KR"));
  impNativeSetLocale(1);
  EXPECT_EQ(codePage(text), 28595);
  // A CP949 lead of the KS X 1001 rows followed by a space is an error.
  EXPECT_EQ(confidenceOf(repeat(Bytes{0xB0, 0xA1, 0xD0, 0x20}, 20), "CP949"), 0);
}

// UTF-16 without a byte-order mark: the zero high bytes of spaces, digits and
// punctuation give the byte order away, in any script; 8-bit text has none.
TEST_F(CharsetDetectorTest, Utf16WithoutMarkIsDetected) {
  auto utf16 = [](const std::u16string& s, bool big) {
    Bytes out;
    for (char16_t u : s) {
      uint8_t hi = uint8_t(u >> 8), lo = uint8_t(u & 0xFF);
      if (big) {
        out.push_back(hi), out.push_back(lo);
      } else {
        out.push_back(lo), out.push_back(hi);
      }
    }
    return out;
  };
  const std::u16string texts[] = {
      u"The reader opens the file and the text comes up in the right letters.\n",
      u"\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440! "
      u"\u042D\u0442\u043E \u0442\u0435\u043A\u0441\u0442.\n",
      u"\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3067\u3059\u3002 2024\u5E74\n"};
  for (const std::u16string& t : texts) {
    std::u16string body;
    for (int i = 0; i < 8; ++i) body += t;
    EXPECT_EQ(codePage(utf16(body, false)), 1200);
    EXPECT_EQ(codePage(utf16(body, true)), 1201);
    EXPECT_EQ(confidenceOf(utf16(body, false), "UTF-16BE"), 0);
    EXPECT_EQ(confidenceOf(utf16(body, true), "UTF-16LE"), 0);
  }
  // Plain 8-bit text, NUL blocks and an unpaired surrogate are not UTF-16.
  Bytes latin = bytesOf("Plain text without a single zero byte in it, as 8-bit files are.");
  EXPECT_EQ(confidenceOf(latin, "UTF-16LE"), 0);
  EXPECT_EQ(confidenceOf(latin, "UTF-16BE"), 0);
  EXPECT_EQ(confidenceOf(Bytes(64, 0), "UTF-16LE"), 0);
  Bytes lone = utf16(u"a lone surrogate \xD800 in text, a lone surrogate in text", false);
  EXPECT_EQ(confidenceOf(lone, "UTF-16LE"), 0);
}

TEST_F(CharsetDetectorTest, Latin1WithC1BytesNamesWindows1252) {
  // English with curly quotes (0x93, 0x94): the English row gives 1252.
  Bytes english =
      bytesOf("She said \x93the end of the story is the best part of it\x94 and that is all.");
  std::vector<Row> rows = all(english);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].name, "windows-1252");
  EXPECT_EQ(rows[0].codePage, 1252);
  // Any other language under the windows name reports the windows code page
  // too: decoded as ISO-8859-1, its quotes would be control characters.
  Bytes german = bytesOf(
      "Die Kinder sind in der Schule und lesen \x84"
      "die Geschichte\x93 mit den Lehrern.");
  rows = all(german);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].name, "windows-1252");
  EXPECT_EQ(rows[0].codePage, 1252);
  // Czech in windows-1250: s and z with caron are 0x9A and 0x9E there.
  Bytes czech = bytesOf(
      "P\xf8\xedli\x9a \x9elu\x9dou\xe8k\xfd k\xf9\xf2 \xfap\xeal \xef\xe1" "belsk\xe9 \xf3" "dy "
      "a je\x9at\xec jednou \x9alo po cest\xec do m\xecsta, kde se lid\xe9 setk\xe1vaj\xed.");
  rows = all(czech);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].name, "windows-1250");
  EXPECT_EQ(rows[0].codePage, 1250);
}

TEST_F(CharsetDetectorTest, OnlyTheBestOfEachNameRemains) {
  Bytes text =
      bytesOf("The library is at the end of the street and the readers come in the morning.");
  std::vector<Row> rows = all(text);
  int same = 0;
  for (const Row& r : rows) same += r.name == "ISO-8859-1";
  EXPECT_EQ(same, 1);
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_GE(rows[i - 1].confidence, rows[i].confidence);
}

TEST_F(CharsetDetectorTest, DetectionStateAndStatuses) {
  int32_t status = 0;
  CharsetDetector* d = new CharsetDetector(status);
  ASSERT_NE(d, nullptr);
  int32_t count = -1;
  EXPECT_EQ(d->detectAll(count, status), nullptr);
  EXPECT_EQ(status, CharsetDetector::kStatusNoText);
  EXPECT_EQ(d->detect(status), nullptr);

  status = 0;
  const char* text = "Der Text ist kurz, aber er hat genug Zeichen zum Zählen der Wörter.";
  d->setText(reinterpret_cast<const uint8_t*>(text), -1);  // up to the NUL
  CharsetMatch* const* first = d->detectAll(count, status);
  ASSERT_NE(first, nullptr);
  int32_t firstCount = count;
  int32_t firstConfidence = first[0]->confidence();
  // Not fresh: the stored result comes back unchanged.
  CharsetMatch* const* again = d->detectAll(count, status);
  EXPECT_EQ(again, first);
  EXPECT_EQ(count, firstCount);
  EXPECT_EQ(again[0]->confidence(), firstConfidence);
  EXPECT_EQ(status, 0);
  delete d;
}

TEST_F(CharsetDetectorTest, FixedTableSamples) {
  CharsetTablesView t = CharsetTables();
  const int32_t englishStart[] = {0x206120, 0x20616E, 0x206265, 0x20636F};
  EXPECT_TRUE(std::equal(englishStart, englishStart + 4, t.englishNgrams));
  EXPECT_NE(std::find(t.swedishNgrams, t.swedishNgrams + 8, 0x2066F6), t.swedishNgrams + 8);
  EXPECT_EQ(t.ibm424RtlNgrams[0], 0x404146);
  for (const int32_t* list : {t.englishNgrams, t.swedishNgrams, t.ibm424RtlNgrams})
    EXPECT_TRUE(std::is_sorted(list, list + 64) &&
                std::adjacent_find(list, list + 64) == list + 64);
  struct Common {
    const uint16_t* table;
    int n;
    uint16_t first, last;
  } commons[] = {{t.commonShiftJis, 57, 0x8140, 0x95AA},
                 {t.commonGb18030, 100, 0xA1A1, 0xD6D0},
                 {t.commonEucJp, 100, 0xA1A1, 0xCDD1},
                 {t.commonEucKr, 100, 0xB0A1, 0xC8AD},
                 {t.commonBig5, 96, 0xA140, 0xC45F}};
  for (const Common& c : commons) {
    EXPECT_EQ(c.table[0], c.first);
    EXPECT_EQ(c.table[c.n - 1], c.last);
    EXPECT_TRUE(std::adjacent_find(c.table, c.table + c.n, std::greater_equal<uint16_t>()) ==
                c.table + c.n);
  }
  // Latin map: letters to lower case, apostrophe dropped, the rest to space.
  EXPECT_EQ(t.latin1Map['A'], 'a');
  EXPECT_EQ(t.latin1Map[0xC9], 0xE9);
  EXPECT_EQ(t.latin1Map['\''], 0);
  EXPECT_EQ(t.latin1Map['7'], 0x20);
  EXPECT_EQ(t.ibm424Map[0x7D], 0);
  EXPECT_EQ(t.ibm424Map[0x4B], 0x40);  // EBCDIC '.'
}

TEST_F(CharsetDetectorTest, Iso2022EscapesScore) {
  Bytes jp;
  for (int i = 0; i < 6; ++i) {
    jp.insert(jp.end(), {0x1B, 0x24, 0x42, 0x30, 0x21, 0x1B, 0x28, 0x42, ' '});
  }
  std::vector<Row> rows = all(jp);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].name, "ISO-2022-JP");
  EXPECT_EQ(rows[0].confidence, 100);
  EXPECT_EQ(codePage(jp), 50220);
  Bytes kr = {0x1B, 0x24, 0x29, 0x43, 0x0E, 0x21, 0x21, 0x0F};
  EXPECT_EQ(confidenceOf(kr, "ISO-2022-KR"), 100 - 20);  // one hit and two shifts
}

// Every file of the text corpus: the answer must be the manifest's encoding,
// up to the code pages the recognisers report for it. The host locale only
// breaks exact ties; it is set to English here, because a valid UTF-8 Latin
// text can tie at 100 with EUC-KR (its accented letters C3 A0..BF fall on
// Hangul row C3, which holds common syllables), and the default locale is
// Korean. The plain-text loader never asks about valid UTF-8.
TEST_F(CharsetDetectorTest, CorpusFilesAgreeWithTheManifest) {
  impNativeSetLocale(0);
  std::string dir = KrCorpusDir() + "/text/";
  std::ifstream manifest(dir + "MANIFEST.tsv");
  ASSERT_TRUE(manifest.good());
  const std::map<std::string, std::set<int32_t>> accepted = {
      {"UTF-8", {65001}},
      {"BIG5", {950}},
      {"CP1253", {28597}},
      {"CP1252", {1252, 28591}},
      {"CP1255", {1255, 38598, 28598}},
      {"CP1256", {1256}},
      {"CP949", {949, 51949}},
      {"CP1254", {28599}},
      {"SHIFT_JIS", {932}},
      {"EUC-JP", {51932}},
      {"GBK", {54936}},
      {"GB18030", {54936}},
      {"UTF-16LE with BOM", {1200}},
      {"UTF-16BE with BOM", {1201}},
      {"UTF-16LE with BOM, odd length", {1200}},
  };
  // Encodings without a recogniser, and blocks that are not text: any answer
  // (but no crash, no read beyond the bytes).
  const std::set<std::string> free = {"MAC-CYRILLIC", "TIS-620", "CP874", "-",
                                      "UTF-8 with invalid sequences"};
  std::string line;
  std::getline(manifest, line);  // header
  int files = 0;
  while (std::getline(manifest, line)) {
    if (line.empty()) continue;
    std::istringstream fields(line);
    std::string file, encoding;
    std::getline(fields, file, '\t');
    std::getline(fields, encoding, '\t');
    std::ifstream in(dir + file, std::ios::binary);
    ASSERT_TRUE(in.good()) << file;
    Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int32_t cp = codePage(data);
    ++files;
    impNativeSetLocale(1);
    int32_t korean = codePage(data);
    impNativeSetLocale(0);
    if (korean != cp)
      std::printf("[ info     ] %s: code page %d under the Korean locale\n", file.c_str(), korean);
    auto it = accepted.find(encoding);
    if (it == accepted.end()) {
      EXPECT_TRUE(free.count(encoding)) << file << ": no expectation for " << encoding;
      std::printf("[ info     ] %s (%s): code page %d\n", file.c_str(), encoding.c_str(), cp);
      continue;
    }
    EXPECT_TRUE(it->second.count(cp)) << file << " (" << encoding << ") answered " << cp;
  }
  EXPECT_GT(files, 0);
}

// Random and truncated blocks in exact-size buffers: the sanitizers catch any
// read past the end.
TEST_F(CharsetDetectorTest, HostileBlocksStayInBounds) {
  std::mt19937 rng(1234);
  const Bytes leads = {0x81, 0x8E, 0x8F, 0xA1, 0xC9, 0xE3, 0xF0, 0xFE, 0xFF, 0x1B, 0xEF};
  for (int round = 0; round < 300; ++round) {
    size_t n = rng() % 300;
    if (round % 50 == 0) n = 9000 + rng() % 100;  // beyond the working copy
    std::vector<uint8_t>* block = new std::vector<uint8_t>(n);
    for (size_t i = 0; i < n; ++i)
      (*block)[i] = (rng() % 3 == 0) ? leads[rng() % leads.size()] : uint8_t(rng());
    int32_t cp = CharsetDetectCodePage(block->data(), static_cast<int32_t>(n));
    EXPECT_GE(cp, 0);
    delete block;
  }
  // Every multi-byte lead cut off at the end.
  for (uint8_t lead : leads) {
    Bytes tail = repeat(Bytes{0xB0, 0xA1}, 30);
    tail.push_back(lead);
    EXPECT_GE(codePage(tail), 0);
  }
}

}  // namespace

namespace {

// Texts under 50 bytes: the short-text rule answers where the bytes decide
// it (a clear lead of one charset), and 0 where they do not, so that the
// loader falls back as before instead of guessing.
TEST_F(CharsetDetectorTest, ShortTextsAreDetectedWhereTheirBytesDecide) {
  struct Case {
    const char* what;
    Bytes text;
    int32_t codePage;  // 0: undecided
  } cases[] = {
      // "В этом городе много старых домов." in ISO-8859-5 (34 bytes).
      {"Russian, ISO-8859-5",
       {0xB2, 0x20, 0xED, 0xE2, 0xDE, 0xDC, 0x20, 0xD3, 0xDE, 0xE0, 0xDE, 0xD4, 0xD5, 0x20, 0xDC,
        0xDD, 0xDE, 0xD3, 0xDE, 0x20, 0xE1, 0xE2, 0xD0, 0xE0, 0xEB, 0xE5, 0x20, 0xD4, 0xDE, 0xDC,
        0xDE, 0xD2, 0x2E},
       28595},
      // ISO-2022-JP: its escape sequences decide it.
      {"Japanese, ISO-2022-JP",
       {0x1B, 0x24, 0x42, 0x46, 0x7C, 0x4B, 0x5C, 0x38, 0x6C, 0x1B, 0x28, 0x42}, 50220},
      // Three letters of high bytes say nothing.
      {"too short", {0xE0, 0xE1, 0xE2}, 0},
      {"no letters", {0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0x20, 0xB5, 0xB6}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CharsetDetectShortCodePage(c.text.data(), int32_t(c.text.size())), c.codePage)
        << c.what;
  }
}

}  // namespace
