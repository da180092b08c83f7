// Detection rates of the charset detector per code page, over running text
// converted with iconv (tests/font/charset-texts, made by
// tools/textdata/gen_charset_test_texts.py from texts that the detector's
// tables were not built from) and over the files of the shared text corpus.
// A detection is right when the detected code page decodes the bytes to the
// same characters as the true one (ISO-8859-1 and windows-1252 cannot be
// told apart on most texts). The table of rates is printed.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/KrTestHeap.h"
#include "font/CharsetDetector.h"
#include "platform/BSettings.h"
#include "tests/font/CharsetTestTexts.h"

namespace {

// The iconv name of a code page the detector reports.
const char* IconvName(int32_t codePage) {
  static const std::map<int32_t, const char*> names = {
      {65001, "UTF-8"},       {1201, "UTF-16BE"},     {1200, "UTF-16LE"},
      {12001, "UTF-32BE"},    {12000, "UTF-32LE"},    {28591, "ISO-8859-1"},
      {1252, "CP1252"},       {28592, "ISO-8859-2"},  {1250, "CP1250"},
      {28595, "ISO-8859-5"},  {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},
      {1253, "CP1253"},       {38598, "ISO-8859-8"},  {28598, "ISO-8859-8"},
      {1255, "CP1255"},       {1251, "CP1251"},       {1256, "CP1256"},
      {20866, "KOI8-R"},      {28599, "ISO-8859-9"},  {1254, "CP1254"},
      {932, "SHIFT_JIS"},     {54936, "GB18030"},     {51932, "EUC-JP"},
      {51949, "EUC-KR"},      {949, "CP949"},         {950, "BIG5"},
      {50220, "ISO-2022-JP"}, {50225, "ISO-2022-KR"}, {50229, "ISO-2022-CN"},
      {20424, "IBM424"},      {20420, "IBM420"},
  };
  auto it = names.find(codePage);
  return it == names.end() ? nullptr : it->second;
}

// One code page under test: the iconv name, its languages, whether it is a
// single-byte one, and how each passage is laid out before conversion.
enum class Layout { kLogical, kVisual, kBom };
struct CodePageCase {
  const char* label;
  const char* iconvName;
  std::vector<const char*> languages;
  bool singleByte;
  Layout layout;
};

const std::vector<const char*> kLatin1 = {"en", "da", "de", "es", "fr",
                                          "it", "nl", "no", "pt", "sv"};
const std::vector<const char*> kLatin2 = {"cs", "hu", "pl", "ro"};

std::vector<CodePageCase> Cases() {
  return {
      {"ISO-8859-1", "ISO-8859-1", kLatin1, true, Layout::kLogical},
      {"windows-1252", "CP1252", kLatin1, true, Layout::kLogical},
      {"ISO-8859-2", "ISO-8859-2", kLatin2, true, Layout::kLogical},
      {"windows-1250", "CP1250", kLatin2, true, Layout::kLogical},
      {"ISO-8859-5", "ISO-8859-5", {"ru"}, true, Layout::kLogical},
      {"windows-1251", "CP1251", {"ru"}, true, Layout::kLogical},
      {"KOI8-R", "KOI8-R", {"ru"}, true, Layout::kLogical},
      {"ISO-8859-6", "ISO-8859-6", {"ar"}, true, Layout::kLogical},
      {"windows-1256", "CP1256", {"ar"}, true, Layout::kLogical},
      {"ISO-8859-7", "ISO-8859-7", {"el"}, true, Layout::kLogical},
      {"windows-1253", "CP1253", {"el"}, true, Layout::kLogical},
      {"ISO-8859-8 logical", "ISO-8859-8", {"he"}, true, Layout::kLogical},
      {"ISO-8859-8 visual", "ISO-8859-8", {"he"}, true, Layout::kVisual},
      {"windows-1255", "CP1255", {"he"}, true, Layout::kLogical},
      {"ISO-8859-9", "ISO-8859-9", {"tr"}, true, Layout::kLogical},
      {"windows-1254", "CP1254", {"tr"}, true, Layout::kLogical},
      {"IBM424 logical", "IBM424", {"he"}, true, Layout::kLogical},
      {"IBM424 visual", "IBM424", {"he"}, true, Layout::kVisual},
      {"IBM420 logical", "IBM420", {"ar"}, true, Layout::kLogical},
      {"IBM420 visual", "IBM420", {"ar"}, true, Layout::kVisual},
      {"Shift_JIS", "SHIFT_JIS", {"ja"}, false, Layout::kLogical},
      {"EUC-JP", "EUC-JP", {"ja"}, false, Layout::kLogical},
      {"ISO-2022-JP", "ISO-2022-JP", {"ja"}, false, Layout::kLogical},
      {"GB2312", "GB2312", {"zh_hans"}, false, Layout::kLogical},
      {"GB18030", "GB18030", {"zh_hans"}, false, Layout::kLogical},
      {"ISO-2022-CN", "ISO-2022-CN", {"zh_hans"}, false, Layout::kLogical},
      {"Big5", "BIG5", {"zh_hant"}, false, Layout::kLogical},
      {"EUC-KR", "EUC-KR", {"ko"}, false, Layout::kLogical},
      {"CP949", "CP949", {"ko"}, false, Layout::kLogical},
      {"ISO-2022-KR", "ISO-2022-KR", {"ko"}, false, Layout::kLogical},
      {"UTF-16LE no mark", "UTF-16LE", {"ru", "ja", "de", "ko"}, false, Layout::kLogical},
      {"UTF-16BE no mark", "UTF-16BE", {"ru", "ja", "de", "ko"}, false, Layout::kLogical},
      {"UTF-16LE", "UTF-16LE", {"el", "zh_hant"}, false, Layout::kBom},
      {"UTF-16BE", "UTF-16BE", {"he", "zh_hans"}, false, Layout::kBom},
      {"UTF-32LE", "UTF-32LE", {"tr", "ja"}, false, Layout::kBom},
  };
}

// Lines reversed character by character, as a visual-order file stores them.
std::string Visual(const std::string& utf8) {
  std::u16string text = KrUtf8ToUtf16(utf8);
  std::u16string out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string line = text.substr(start, end - start);
    out.append(line.rbegin(), line.rend());
    if (end < text.size()) out.push_back(u'\n');
    start = end + 1;
  }
  std::string back;
  std::string in(reinterpret_cast<const char*>(out.data()), out.size() * 2);
  KrIconv(in, "UTF-16LE", "UTF-8", &back);
  return back;
}

// With KR_CHARSET_VERBOSE set, a wrong detection prints the three best
// matches, to see which recogniser beat which.
void Explain(const std::string& label, const std::string& bytes) {
  if (std::getenv("KR_CHARSET_VERBOSE") == nullptr) return;
  int32_t status = 0;
  CharsetDetector* d = new CharsetDetector(status);
  d->setText(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()));
  int32_t count = 0;
  CharsetMatch* const* m = d->detectAll(count, status);
  std::printf("%s:", label.c_str());
  for (int32_t i = 0; m != nullptr && i < count && i < 3; ++i)
    std::printf(" %s/%d=%d", m[i]->name(), m[i]->languageCode(), m[i]->confidence());
  std::printf("\n");
  delete d;
}

struct Tally {
  int texts = 0;
  int right = 0;
  bool singleByte = false;
  std::map<int32_t, int> wrong;  // detected code page -> count
};

// Whether code page decodes bytes in trueName to the same characters.
bool RightAnswer(const std::string& bytes, const char* trueName, int32_t codePage) {
  std::string truth;
  std::string seen;
  const char* name = IconvName(codePage);
  if (name != nullptr && std::string(name) == trueName) return true;
  return name != nullptr && KrIconv(bytes, trueName, "UTF-8", &truth) &&
         KrIconv(bytes, name, "UTF-8", &seen) && seen == truth;
}

// Whether the detector's answer for bytes in trueName is right.
bool DetectedRight(const std::string& bytes, const char* trueName, int32_t* codePage) {
  *codePage = CharsetDetectCodePage(reinterpret_cast<const uint8_t*>(bytes.data()),
                                    static_cast<int32_t>(bytes.size()));
  std::string truth;
  std::string seen;
  const char* name = IconvName(*codePage);
  if (name != nullptr && std::string(name) == trueName) return true;
  return name != nullptr && KrIconv(bytes, trueName, "UTF-8", &truth) &&
         KrIconv(bytes, name, "UTF-8", &seen) && seen == truth;
}

void PrintTable(const std::map<std::string, Tally>& tallies, const std::vector<std::string>& order) {
  std::printf("\n%-20s %6s %6s %7s  %s\n", "code page", "texts", "right", "rate", "wrong answers");
  for (const std::string& label : order) {
    auto it = tallies.find(label);
    if (it == tallies.end() || it->second.texts == 0) continue;
    const Tally& t = it->second;
    std::string wrong;
    for (const auto& w : t.wrong) wrong += std::to_string(w.first) + " x" + std::to_string(w.second) + " ";
    std::printf("%-20s %6d %6d %6.1f%%  %s\n", label.c_str(), t.texts, t.right,
                100.0 * t.right / t.texts, wrong.c_str());
  }
  std::printf("\n");
}

class CharsetRatesTest : public KrTestHeap {
 protected:
  void TearDown() override {
    BResetSettings();
    KrTestHeap::TearDown();
  }
};

// Under the default host locale (Korean), as a new user meets it.
TEST_F(CharsetRatesTest, RunningTextInEverySupportedCodePage) {
  std::map<std::string, Tally> tallies;
  std::vector<std::string> order;
  for (const CodePageCase& c : Cases()) {
    Tally& tally = tallies[c.label];
    tally.singleByte = c.singleByte;
    order.push_back(c.label);
    for (const char* language : c.languages) {
      std::vector<std::string> passages = KrCharsetPassages(language);
      ASSERT_FALSE(passages.empty()) << language;
      for (const std::string& passage : passages) {
        std::string text = c.layout == Layout::kVisual ? Visual(passage) : passage;
        std::string target = std::string(c.iconvName) + "//TRANSLIT";
        std::string bytes;
        ASSERT_TRUE(KrIconv(text, "UTF-8", target.c_str(), &bytes)) << c.label << " " << language;
        if (c.layout == Layout::kBom) {
          std::string mark;
          ASSERT_TRUE(KrIconv("\xEF\xBB\xBF", "UTF-8", c.iconvName, &mark));
          bytes = mark + bytes;
        }
        if (c.singleByte && bytes.size() < 1024) continue;
        int32_t codePage = 0;
        ++tally.texts;
        if (DetectedRight(bytes, c.iconvName, &codePage)) {
          ++tally.right;
        } else {
          ++tally.wrong[codePage];
          Explain(c.label, bytes);
        }
      }
    }
  }
  PrintTable(tallies, order);
  // Known shortfalls, with the rate they must keep:
  // - windows-1253: Greek capital alpha with tonos is 0xA2 there and a quote
  //   mark in ISO-8859-7; a text without C1 bytes cannot tell the two apart.
  // - EBCDIC: its space 0x40 and letters 0x41..0xFE are valid trail and lead
  //   bytes of GB18030 and Shift_JIS, which then outscore the Hebrew and
  //   Arabic trigrams on a part of the texts (IBM420's lam and teh, B1 BB,
  //   are GB18030's common character 0xB1BB).
  const std::map<std::string, double> shortfalls = {
      {"windows-1253", 85.0}, {"IBM424 logical", 80.0}, {"IBM420 logical", 60.0}};
  for (const std::string& label : order) {
    const Tally& t = tallies[label];
    ASSERT_GT(t.texts, 0) << label;
    double rate = 100.0 * t.right / t.texts;
    auto known = shortfalls.find(label);
    double floor = known != shortfalls.end() ? known->second : t.singleByte ? 95.0 : 98.0;
    EXPECT_GE(rate, floor) << label;
  }
}

// The first `chars` characters of a passage, ended at a word: the short
// texts (a note, a caption, a web snippet) that the loader also detects.
std::string Head(const std::string& utf8, size_t chars) {
  std::u16string text = KrUtf8ToUtf16(utf8);
  size_t start = text.find_first_not_of(u" \n\t");
  if (start == std::u16string::npos) start = 0;
  if (text.size() - start <= chars) return utf8;
  size_t end = text.rfind(u' ', start + chars);
  if (end == std::u16string::npos || end <= start + chars / 2) end = start + chars;
  std::u16string cut = text.substr(start, end - start);
  std::string in(reinterpret_cast<const char*>(cut.data()), cut.size() * 2), out;
  KrIconv(in, "UTF-16LE", "UTF-8", &out);
  return out;
}

// Short texts of the single-byte and the multi-byte code pages: the rate per
// length of text (in characters) is printed as one table.
TEST_F(CharsetRatesTest, ShortRunningText) {
  const size_t lengths[] = {20, 40, 80, 160, 320};
  std::printf("\n%-20s", "code page");
  for (size_t n : lengths) std::printf(" %6zu", n);
  std::printf("\n");
  std::map<size_t, std::pair<int, int>> totals;  // length -> right, texts
  // Texts under the short-text limit through the short-text rule, per
  // length: texts, right, wrong, left undecided.
  std::map<size_t, std::array<int, 4>> shortTally;
  for (const CodePageCase& c : Cases()) {
    if (c.layout != Layout::kLogical || c.label[0] == 'U' || c.label[0] == 'I' && c.label[1] == 'B') {
      continue;  // the marked UTF forms and EBCDIC
    }
    std::printf("%-20s", c.label);
    for (size_t n : lengths) {
      int texts = 0, right = 0;
      for (const char* language : c.languages) {
        for (const std::string& passage : KrCharsetPassages(language)) {
          std::string bytes;
          std::string target = std::string(c.iconvName) + "//TRANSLIT";
          if (!KrIconv(Head(passage, n), "UTF-8", target.c_str(), &bytes)) continue;
          ++texts;
          int32_t codePage = 0;
          if (DetectedRight(bytes, c.iconvName, &codePage)) {
            ++right;
          } else {
            Explain(std::string(c.label) + " " + std::to_string(n), bytes);
          }
          if (bytes.size() < size_t(kCharsetShortText)) {
            int32_t shortPage = CharsetDetectShortCodePage(
                reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()));
            auto& tally = shortTally[n];
            ++tally[0];
            if (shortPage == 0) {
              ++tally[3];
            } else if (RightAnswer(bytes, c.iconvName, shortPage)) {
              ++tally[1];
            } else {
              ++tally[2];
            }
          }
        }
      }
      std::printf(" %5.0f%%", texts > 0 ? 100.0 * right / texts : 0.0);
      totals[n].first += right;
      totals[n].second += texts;
    }
    std::printf("\n");
  }
  std::printf("%-20s", "all");
  for (size_t n : lengths) std::printf(" %5.1f%%", 100.0 * totals[n].first / totals[n].second);
  std::printf("\n\nshort-text rule (texts under %d bytes): right / wrong / undecided\n",
              kCharsetShortText);
  int wrongShort = 0, rightShort = 0;
  for (const auto& t : shortTally) {
    std::printf("  %4zu characters: %4d texts, %4d right, %4d wrong, %4d undecided\n", t.first,
                t.second[0], t.second[1], t.second[2], t.second[3]);
    rightShort += t.second[1];
    wrongShort += t.second[2];
  }
  std::printf("\n");
  // The rule answers only where the bytes decide: few of its answers wrong.
  EXPECT_GT(rightShort, 0);
  EXPECT_LE(wrongShort * 10, rightShort);
}

// The corpus files in an encoding that a recogniser covers and that the
// plain-text loader hands to the detector (no byte-order mark, not UTF-8).
TEST_F(CharsetRatesTest, CorpusFilesInSupportedCodePages) {
  const std::map<std::string, std::pair<const char*, bool>> supported = {
      {"BIG5", {"BIG5", false}},       {"CP1253", {"CP1253", true}},
      {"CP1252", {"CP1252", true}},    {"CP1255", {"CP1255", true}},
      {"CP1256", {"CP1256", true}},    {"CP949", {"CP949", false}},
      {"CP1254", {"CP1254", true}},    {"SHIFT_JIS", {"SHIFT_JIS", false}},
      {"EUC-JP", {"EUC-JP", false}},   {"GBK", {"GBK", false}},
      {"GB18030", {"GB18030", false}},
  };
  std::string dir = KrCorpusDir() + "/text/";
  std::ifstream manifest(dir + "MANIFEST.tsv");
  ASSERT_TRUE(manifest.good());
  std::map<std::string, Tally> tallies;
  std::vector<std::string> order;
  std::string line;
  std::getline(manifest, line);  // header
  while (std::getline(manifest, line)) {
    std::istringstream fields(line);
    std::string file, encoding;
    std::getline(fields, file, '\t');
    std::getline(fields, encoding, '\t');
    auto it = supported.find(encoding);
    if (it == supported.end()) continue;
    std::string bytes = KrReadFile(dir + file);
    if (it->second.second && bytes.size() < 1024) continue;
    if (!tallies.count(encoding)) order.push_back(encoding);
    Tally& tally = tallies[encoding];
    tally.singleByte = it->second.second;
    ++tally.texts;
    int32_t codePage = 0;
    if (DetectedRight(bytes, it->second.first, &codePage)) {
      ++tally.right;
    } else {
      ++tally.wrong[codePage];
      ADD_FAILURE() << file << " (" << encoding << ") detected as " << codePage;
    }
  }
  PrintTable(tallies, order);
  EXPECT_FALSE(order.empty());
}

}  // namespace

// Web pages saved as text: shorter than the passages above and mixed with
// words in Latin letters (tests/font/charset-texts/web-*.txt, made by
// tools/textdata/gen_charset_web_texts.py from pages none of the tables was
// built from). The Cyrillic code pages share their letters' bytes in
// different orders, so there a misread gives a wholly wrong text.
TEST_F(CharsetRatesTest, WebPages) {
  struct WebCase {
    const char* label;
    const char* iconvName;
    const char* language;
  };
  const WebCase cases[] = {
      {"KOI8-R", "KOI8-R", "web-ru"},        {"ISO-8859-5", "ISO-8859-5", "web-ru"},
      {"windows-1251", "CP1251", "web-ru"},  {"Shift_JIS", "SHIFT_JIS", "web-ja"},
      {"EUC-JP", "EUC-JP", "web-ja"},        {"GB2312", "GB2312", "web-zh_hans"},
  };
  std::map<std::string, Tally> tallies;
  std::vector<std::string> order;
  int texts = 0;
  int right = 0;
  for (const WebCase& c : cases) {
    Tally& tally = tallies[c.label];
    order.push_back(c.label);
    std::vector<std::string> passages = KrCharsetPassages(c.language);
    ASSERT_FALSE(passages.empty()) << c.language;
    for (const std::string& passage : passages) {
      std::string bytes;
      ASSERT_TRUE(KrIconv(passage, "UTF-8", c.iconvName, &bytes)) << c.label;
      int32_t codePage = 0;
      ++tally.texts;
      ++texts;
      if (DetectedRight(bytes, c.iconvName, &codePage)) {
        ++tally.right;
        ++right;
      } else {
        ++tally.wrong[codePage];
        Explain(c.label, bytes);
      }
    }
  }
  PrintTable(tallies, order);
  std::printf("web pages: %d of %d right\n", right, texts);
  for (const std::string& label : order) {
    const Tally& t = tallies[label];
    EXPECT_GE(100.0 * t.right / t.texts, 95.0) << label;
  }
}
