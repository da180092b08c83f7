// The plain-text viewer road: the engine's own loader builds one page list
// per page with a text record per line; and the page-record source of
// word-processor documents.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/context/KibTry.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/records/KrRecordView.h"
#include "kwp/records/KrRunList.h"
#include "kwp/base/KwpCharsetDetect_p.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/base/KwpTimeSlice.h"
#include "kwp/doc/TextLoader.h"
#include "kwp/doc/TextSource.h"
#include "platform/BTime.h"
#include "platform/KrIcuConverters.h"

#include "tests/KrCorpusFiles.h"
#include "tests/kwp/KwpTimeSliceTestSupport.h"

namespace {

std::string corpusDir() { return KrCorpusDir() + "/text/"; }

std::string readFile(const std::string& path) { return KrReadFile(path); }

// Binary mode keeps every byte as given, so "\r\n" and zero bytes reach the loader untouched. The
// stream closes as the function returns, so the file is complete on disk before a test opens it.
std::string writeTemp(const std::string& name, const std::string& bytes) {
  std::string path = testing::TempDir() + "kwp_viewer_" + name;
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return path;
}

std::u16string fromUtf8(const std::string& s) { return KrUtf8ToUtf16(s); }

// What the viewer shows of a text, with the line structure taken away: no
// mark, no carriage returns or line feeds, tabs as three spaces.
std::u16string shownText(const std::string& utf8) {
  std::u16string s = fromUtf8(utf8);
  // Just one leading mark is dropped; a 0xFEFF further in stays and has to turn up in the records
  // too.
  if (!s.empty() && s[0] == 0xFEFF) s.erase(0, 1);
  std::u16string out;
  for (char16_t c : s) {
    if (c == 13 || c == 10) continue;
    // A tab becomes three spaces whatever column it stands in, with no tab stops: "ab\tc" gives
    // "ab   c".
    if (c == 9) {
      out += u"   ";
      continue;
    }
    out += c;
  }
  return out;
}

// Joins the units of the runs in order. A closing 0x00A0 that ends the line is part of the result;
// callers that want the bare text take it off themselves.
std::u16string recordText(const KrRunList* line) {
  std::u16string s;
  for (int32_t r = 0; r < line->runCount(); ++r) {
    const KrTextRun* run = line->runAt(r);
    for (int32_t i = 0; i < run->unitCount(); ++i) s += static_cast<char16_t>(run->unitAt(i));
  }
  return s;
}

// Null means either no record at that index or a record of another kind, and the cast is made only
// after the type has matched. recordText() uses its argument unchecked, so pass this result
// straight on only where a text line is certain.
const KrRunList* lineAt(const KrObjectList* page, int32_t i) {
  const KrDrawRecord* r = page->itemAt(i);
  return r != nullptr && r->typeId() == KrRunList::kType ? static_cast<const KrRunList*>(r)
                                                         : nullptr;
}

// The registered detector is a plain function and can carry no state, so the code page it should
// answer travels through this global. Set it before the load that is to use it; SetUp puts it back
// to 0.
int32_t g_forcedCodePage = 0;
int32_t forcedDetector(const uint8_t*, int32_t) { return g_forcedCodePage; }

std::string numberedLines(int lines) {
  std::string s;
  for (int i = 0; i < lines; ++i) {
    s += "line " + std::to_string(i) + " \xED\x95\x9C\xEA\xB8\x80\ttext";
    s += (i % 7 == 0) ? "\r\n" : "\n";
  }
  return s;
}

class KwpTextViewerRoadTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    // Only a return of 1 counts as converters loaded. Tests that need a code page look at this
    // flag, while the Unicode texts run without it.
    m_bIcu = loadUCNVlib() == 1;
    KwpRegisterCharsetDetector(forcedDetector);
    g_forcedCodePage = 0;
  }
  // The time slice and clock are put back first, so that nothing that follows runs against a
  // budget. The engine's loader is released while the base fixture is still up, and the detector
  // is unregistered so that later tests do not get this file's answer.
  void TearDown() override {
    KwpEndTimeSlice();
    BSetClock(nullptr);
    KwpRegisterCharsetDetector(nullptr);
    TextLoader::release();
    KwpDocTestBase::TearDown();
  }

  // One page through the engine's loader; the page list is the test's.
  struct Page {
    KrObjectList* list = nullptr;
    // The loader hands its page list over, so each Page frees the one it holds. Pass a Page by
    // pointer, as loadPage() takes it, so that one list keeps one owner.
    ~Page() { delete list; }
  };
  // Pages count from 1. A list already held by the Page is freed before the new one goes in, so a
  // Page can be loaded again. Success needs both the loader's yes and a list; the view and the
  // reserved field are checked only when the loader reports success.
  bool loadPage(const std::string& path, int32_t page, Page* out) {
    TextViewerPage triple;
    bool ok = TextLoader::loadNext(path.c_str(), page, &triple);
    delete out->list;
    out->list = triple.pRecordDoc;
    if (ok) {
      EXPECT_EQ(triple.pRecordView, TextLoader::engineLoader()->recordView());
      EXPECT_EQ(triple.nReserved, 0);
    }
    return ok && out->list != nullptr;
  }

  // Every page of a text, the records' units joined without the marks that
  // end their lines.
  std::u16string wholeText(const std::string& path, int32_t* outPages = nullptr) {
    // Page 1 is loaded first just to learn the page count, which the view holds after a load, and
    // is then loaded again in its turn. Failures come back as bracketed marker texts, which differ
    // from any text the tests expect, so the caller's comparison fails visibly.
    std::u16string s;
    Page first;
    if (!loadPage(path, 1, &first)) return u"<failed>";
    int32_t pages = TextLoader::engineLoader()->recordView()->pageCount;
    if (outPages != nullptr) *outPages = pages;
    for (int32_t p = 1; p <= pages; ++p) {
      Page page;
      if (!loadPage(path, p, &page)) return u"<failed>";
      EXPECT_LE(page.list->count(), TextLoader::kPageLines);
      for (int32_t i = 0; i < page.list->count(); ++i) {
        const KrRunList* line = lineAt(page.list, i);
        if (line == nullptr) return u"<not a text line>";
        std::u16string t = recordText(line);
        // At most one mark is taken from each record. The last line of a text without a final line
        // end has none, hence the test before the pop.
        if (!t.empty() && t.back() == 0x00A0) t.pop_back();
        s += t;
      }
    }
    return s;
  }

  // Returns true when the budget stopped the call and false when it ran to its end; the slice test
  // loops on that answer.
  template <typename Call>
  bool underBudget(uint32_t limitMs, Call call) {
    return KwpRunUnderBudget(context(), limitMs, call);
  }

  bool m_bIcu = false;
};

struct CorpusCase {
  const char* file;
  int32_t codePage;  // forced through the detector; 0 for Unicode files
  const char* expected;
};

// Several encodings of one text share an expected file, such as the cp874 and UTF-8 Thai texts, so
// the decoders are also held to the same result. A nonzero code page needs the converters.
const CorpusCase kCorpus[] = {
    {"sample-korean.txt", 949, "sample-korean.utf8.txt"},
    {"ja-soseki.shift_jis.txt", 932, "ja-soseki.utf8.txt"},
    {"zh-luxun.gbk.txt", 936, "zh-luxun.utf8.txt"},
    {"sample-greek.txt", 1253, "sample-greek.utf8.txt"},
    {"sample-hebrew-2.txt", 1255, "sample-hebrew-2.utf8.txt"},
    {"th-anthem.cp874.txt", 874, "th-anthem.utf8.txt"},
    {"sample-korean.utf-16le-bom.txt", 0, "sample-korean.utf8.txt"},
    {"zh-luxun.utf-16le-bom.txt", 0, "zh-luxun.utf8.txt"},
    {"sample-russian-3.utf-16be-bom.txt", 0, "sample-russian-3.utf8.txt"},
    {"sample-spanish.txt", 0, "sample-spanish.utf8.txt"},
    {"sample-arabic.txt", 0, "sample-arabic.utf8.txt"},
    {"th-anthem.utf-8.txt", 0, "th-anthem.utf8.txt"},
    {"sample-english.bom.txt", 0, "sample-english.bom.utf8.txt"},
};

TEST_F(KwpTextViewerRoadTest, CorpusTextsShowTheirExpectedCharactersPageByPage) {
  for (const CorpusCase& c : kCorpus) {
    SCOPED_TRACE(c.file);
    if (c.codePage != 0 && !m_bIcu) continue;
    // The forced code page is set and the kept loader released before the text is opened, so the
    // load starts anew with this case's answer and not with what an earlier case left.
    g_forcedCodePage = c.codePage;
    TextLoader::release();
    int32_t pages = 0;
    std::u16string got = wholeText(corpusDir() + c.file, &pages);
    std::u16string want = shownText(readFile(corpusDir() + "expected/" + c.expected));
    EXPECT_GE(pages, 1);
    // The sizes are compared on their own because a failure then prints both lengths, while the
    // comparison below reports only true or false.
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want);
  }
  // The skip comes after the loop, so the Unicode texts have been checked even where the
  // converters are absent.
  if (!m_bIcu) GTEST_SKIP() << "no ICU converters: code-page texts not checked";
}

TEST_F(KwpTextViewerRoadTest, LineRecordsCarryTheirPlaceSizeStyleAndDirection) {
  // Four lines: one with a tab, an empty one, one with Arabic ended by "\r\n", and a last one
  // without a line end. The first three therefore close with the 0x00A0 mark, the last does not.
  std::string text = "ab\tc\n\nArabic \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85\r\nend";
  std::string path = writeTemp("records.txt", text);
  Page page;
  ASSERT_TRUE(loadPage(path, 1, &page));
  ASSERT_EQ(page.list->count(), 4);
  const std::u16string want[] = {u"ab   c\u00a0", u"\u00a0",
                                 u"Arabic \u0633\u0644\u0627\u0645\u00a0", u"end"};
  int32_t widest = 0;
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const KrRunList* line = lineAt(page.list, i);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(recordText(line) == want[i]);
    EXPECT_EQ(line->x, 200);
    // Lines stand 266 apart from a top of 200, so the four start at 200, 466, 732 and 998.
    EXPECT_EQ(line->y, 200 + 266 * i);
    EXPECT_EQ(line->h, 200);
    int32_t columns = 0;
    for (char16_t u : want[i]) columns += u >= 256 ? 2 : 1;
    EXPECT_EQ(line->w, 100 * columns);
    EXPECT_EQ(line->rightToLeft, i == 2 ? 1 : 0);
    if (line->w > widest) widest = line->w;
  }
  // One plain style for all lines: size 200, scale 100, automatic colours.
  const KrRecordView* view = TextLoader::engineLoader()->recordView();
  ASSERT_EQ(view->fontCount(), 1);
  const KrFontEntry* style = view->fontAt(lineAt(page.list, 0)->runAt(0)->fontIndex);
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->size, 200);
  EXPECT_EQ(style->scale, 100);
  EXPECT_EQ(style->colour, 0xFFFFFFFFu);
  EXPECT_EQ(style->backColour, 0xFFFFFFFFu);
  EXPECT_EQ(style->faceName[0], 0);
  // The page is as large as its text.
  EXPECT_EQ(page.list->width, widest + 200);
  // The last line's top at 998, its height of 200 and no more: 1198. The width is likewise the
  // left edge of 200 plus the widest line, 1800.
  EXPECT_EQ(page.list->height, 200 + 266 * 3 + 200);
  EXPECT_EQ(view->pageCount, 1);

  // A second page request reuses the style.
  Page again;
  // The view pointer taken above is read again after this load, which relies on the same path
  // keeping the same loader and view.
  ASSERT_TRUE(loadPage(path, 1, &again));
  EXPECT_EQ(view->fontCount(), 1);
}

TEST_F(KwpTextViewerRoadTest, PagesEndAfterFiftyTwoLinesAndAtTheEndOfTheText) {
  std::string path = writeTemp("pages.txt", numberedLines(105));  // 52 + 52 + 1
  Page p1, p3, beyond;
  ASSERT_TRUE(loadPage(path, 1, &p1));
  EXPECT_EQ(TextLoader::engineLoader()->recordView()->pageCount, 3);
  EXPECT_EQ(p1.list->count(), 52);
  EXPECT_TRUE(recordText(lineAt(p1.list, 0)).rfind(u"line 0 ", 0) == 0);
  ASSERT_TRUE(loadPage(path, 3, &p3));
  ASSERT_EQ(p3.list->count(), 1);
  EXPECT_TRUE(recordText(lineAt(p3.list, 0)).rfind(u"line 104 ", 0) == 0);
  // A page past the end shows the last one.
  ASSERT_TRUE(loadPage(path, 99, &beyond));
  ASSERT_EQ(beyond.list->count(), 1);
  EXPECT_TRUE(recordText(lineAt(beyond.list, 0)) == recordText(lineAt(p3.list, 0)));

  // A 200-column line counts as two lines for paging, but stays one record.
  TextLoader::release();
  // The wide line uses 2 of the 52 places and leaves 50 for numbered lines, so page 1 holds 51
  // records and the 51st numbered line falls to page 2. The wide record has 201 units: 200 letters
  // and the mark.
  std::string wide = std::string(200, 'x') + "\n" + numberedLines(51);
  path = writeTemp("wide.txt", wide);
  Page w1, w2;
  ASSERT_TRUE(loadPage(path, 1, &w1));
  EXPECT_EQ(TextLoader::engineLoader()->recordView()->pageCount, 2);
  EXPECT_EQ(w1.list->count(), 51);
  EXPECT_EQ(recordText(lineAt(w1.list, 0)).size(), 201u);
  ASSERT_TRUE(loadPage(path, 2, &w2));
  EXPECT_EQ(w2.list->count(), 1);

  // A line of more than 1024 units is cut into records of 1024 and a mark.
  TextLoader::release();
  // 2100 units are cut as 1024, 1024 and 52. wholeText() strips the mark from each record, so the
  // letters must join up with none lost or doubled at the cuts.
  path = writeTemp("long.txt", std::string(2100, 'y'));
  EXPECT_TRUE(wholeText(path) == std::u16string(2100, u'y'));
}

TEST_F(KwpTextViewerRoadTest, TheLongPageOptionTakesFiftyFourLinesAndKeepsThePageSize) {
  std::string text = numberedLines(54);
  TextLoader loader;
  // The option is set before open(), where the lines are divided into pages. With the usual 52
  // lines this text would need two pages.
  loader.setLongPage(true);
  loader.setMemorySource(reinterpret_cast<const uint8_t*>(text.data()),
                         static_cast<int32_t>(text.size()));
  ASSERT_TRUE(loader.open("memory"));
  EXPECT_EQ(loader.pageCount(), 1);
  TextViewerPage out;
  ASSERT_TRUE(loader.loadViewerPage(1, &out));
  EXPECT_EQ(out.pRecordDoc->count(), 54);
  // The page keeps this fixed size and does not shrink to its text: 54 lines spaced as in the
  // ordinary layout would need a height of only 200 + 266 * 53 + 200 = 14498.
  EXPECT_EQ(out.pRecordDoc->width, 11906);
  EXPECT_EQ(out.pRecordDoc->height, 16838);
  delete out.pRecordDoc;
}

TEST_F(KwpTextViewerRoadTest, AMemorySourceShowsWhatTheSameFileShows) {
  std::string text = "\xEF\xBB\xBF" + numberedLines(60);
  std::string path = writeTemp("memory.txt", text);
  std::u16string fromFile = wholeText(path);
  TextLoader loader;
  // The text is declared before the loader and so is destroyed after it; the bytes given by
  // pointer stay valid as long as the loader lives.
  loader.setMemorySource(reinterpret_cast<const uint8_t*>(text.data()),
                         static_cast<int32_t>(text.size()));
  ASSERT_TRUE(loader.open(""));
  ASSERT_EQ(loader.pageCount(), 2);
  std::u16string fromMemory;
  for (int32_t p = 1; p <= 2; ++p) {
    TextViewerPage out;
    ASSERT_TRUE(loader.loadViewerPage(p, &out));
    for (int32_t i = 0; i < out.pRecordDoc->count(); ++i) {
      std::u16string t = recordText(lineAt(out.pRecordDoc, i));
      if (!t.empty() && t.back() == 0x00A0) t.pop_back();
      fromMemory += t;
    }
    delete out.pRecordDoc;
  }
  // Checking against the file alone would miss a fault that both roads share, so the result is
  // also compared with the text worked out without the loader. The byte order mark must show in
  // neither.
  EXPECT_TRUE(fromMemory == fromFile);
  EXPECT_TRUE(fromMemory == shownText(text));
}

TEST_F(KwpTextViewerRoadTest, BadInputShowsWhatCanBeRead) {
  struct Case {
    const char* file;
    std::u16string firstLine;  // empty: only that a page is shown
  };
  const Case cases[] = {
      {"empty.txt", u" "},
      // The page's leading zero byte is passed over; the others show as spaces.
      {"nul-bytes.txt", std::u16string(4095, u' ')},
      {"truncated-utf16le.txt", u""},
      {"invalid-utf8.txt", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TextLoader::release();
    Page page;
    ASSERT_TRUE(loadPage(corpusDir() + c.file, 1, &page));
    EXPECT_EQ(TextLoader::engineLoader()->recordView()->pageCount, 1);
    ASSERT_GE(page.list->count(), 1);
    // The records are joined before comparing because a long line does not fit one record: the
    // 4095 spaces need four, three of 1024 and one of 1023.
    if (!c.firstLine.empty()) {
      std::u16string shown;
      for (int32_t i = 0; i < page.list->count(); ++i) {
        std::u16string t = recordText(lineAt(page.list, i));
        if (!t.empty() && t.back() == 0x00A0) t.pop_back();
        shown += t;
      }
      EXPECT_TRUE(shown == c.firstLine);
    }
  }
  // A UTF-16 text whose page starts with a zero byte keeps its alignment.
  TextLoader::release();
  // The lengths are spelled out because the bytes contain zeros, at which a plain C string would
  // end. After the little-endian mark the pairs 00 01 and 41 00 give 0x0100 and 'A'. Skipping the
  // single leading zero would shift the pairs and start with 0x4101.
  std::string utf16 = std::string("\xFF\xFE", 2) + std::string("\x00\x01\x41\x00", 4);
  Page aligned;
  ASSERT_TRUE(loadPage(writeTemp("aligned.txt", utf16), 1, &aligned));
  EXPECT_TRUE(recordText(lineAt(aligned.list, 0)) == u"\u0100A");
  // A missing file fails with -4 and leaves no loader behind.
  TextLoader::release();
  Page missing;
  EXPECT_FALSE(loadPage(testing::TempDir() + "kwp_viewer_no_such_file.txt", 1, &missing));
  EXPECT_EQ(context()->m_status.nStatus, -4);
  EXPECT_EQ(TextLoader::engineLoader(), nullptr);
}

TEST_F(KwpTextViewerRoadTest, AnotherPathGetsALoaderOfItsOwn) {
  std::string a = writeTemp("a.txt", "first text\n");
  std::string b = writeTemp("b.txt", "second text\n");
  Page pa, pb;
  ASSERT_TRUE(loadPage(a, 1, &pa));
  // There is no release between the two loads: the changed path alone must bring a new loader. The
  // list of the first text is still held by its Page meanwhile.
  ASSERT_TRUE(loadPage(b, 1, &pb));
  EXPECT_TRUE(recordText(lineAt(pb.list, 0)) == u"second text\u00a0");
}

TEST_F(KwpTextViewerRoadTest, InterruptingAtEverySliceBoundaryShowsEachPageOnce) {
  std::string path = writeTemp("slices.txt", numberedLines(160));  // 4 pages
  const std::u16string reference = wholeText(path);
  ASSERT_TRUE(reference == shownText(numberedLines(160)));
  // Page 3 is a full page in the middle of the text: 160 lines fill three pages of 52 and leave 4
  // for the last. Reaching it takes the load through earlier pages as well.
  Page referencePage;
  ASSERT_TRUE(loadPage(path, 3, &referencePage));
  std::vector<std::u16string> want;
  for (int32_t i = 0; i < referencePage.list->count(); ++i) {
    want.push_back(recordText(lineAt(referencePage.list, i)));
  }
  // Stop a fresh load once at each check in turn, then ask again without a
  // budget: the page is the same and nothing is left over.
  bool stoppedOnce = true;
  // The limit grows by one each round, which moves the stop to a later check, until a load
  // finishes within its budget and ends the loop.
  for (uint32_t limit = 0; stoppedOnce; ++limit) {
    SCOPED_TRACE(limit);
    // Each round starts without a loader, so the stop falls into opening and paging too and not
    // just into reading a page that is already known.
    TextLoader::release();
    Page page;
    stoppedOnce = underBudget(limit, [&] { loadPage(path, 3, &page); });
    if (stoppedOnce) {
      // A stopped load must hand over no list; half a page here would be shown as if it were
      // whole. The second request then has to finish from whatever state the stop left.
      ASSERT_EQ(page.list, nullptr);
      ASSERT_TRUE(loadPage(path, 3, &page));
    }
    ASSERT_EQ(page.list->count(), static_cast<int32_t>(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
      ASSERT_TRUE(recordText(lineAt(page.list, static_cast<int32_t>(i))) == want[i]);
    }
    ASSERT_EQ(TextLoader::engineLoader()->recordView()->pageCount, 4);
    // Bounds the loop: if a load never got through within its budget, the test fails here and does
    // not run forever.
    ASSERT_LT(limit, 100u);
  }
  EXPECT_TRUE(wholeText(path) == reference);
}

class TextSourceTest : public KwpDocTestBase {};

TEST_F(TextSourceTest, PagesAreTaggedAndSizedFromTheCurrentPageSet) {
  doc()->init(4, -1, 1, 0, 1);
  ASSERT_GE(doc()->getPageCount(), 1);
  TextSource source;
  EXPECT_EQ(source.resolution(), 0);
  TextPageRecord out;
  // A page number far past the end is brought back to the last page, which the sizes below are
  // compared with. The resolution is 0 until this load sets it.
  ASSERT_TRUE(source.loadPage(4, 2147483647, &out));
  EXPECT_EQ(source.resolution(), 1200);
  EXPECT_EQ(out.type, 4);
  EXPECT_EQ(out.pageCount, doc()->getPageCount());
  EXPECT_EQ(out.value, 96);
  EXPECT_STREQ(out.charset, "UNICODE");
  KwpPage* last = doc()->getPageAt(doc()->getPageCount());
  ASSERT_NE(out.pRecordDoc, nullptr);
  EXPECT_EQ(out.pRecordDoc->width, last->getWidth());
  EXPECT_EQ(out.pRecordDoc->height, last->getHeight());
  EXPECT_EQ(out.width, last->getWidth());
  // Without asking, the record document stays with the source.
  EXPECT_EQ(source.pairRecordDoc(), out.pRecordDoc);

  // Asked for, it is the caller's, except for types 1, 14 and 17.
  TextPageRecord taken;
  // The request is read from the record passed in, so it is set before the load. Once the document
  // is taken the source forgets it, and the caller must delete it.
  taken.bTakeRecordDoc = 1;
  ASSERT_TRUE(source.loadPage(4, 1, &taken));
  EXPECT_EQ(source.pairRecordDoc(), nullptr);
  delete taken.pRecordDoc;
  TextPageRecord kept;
  kept.bTakeRecordDoc = 1;
  // Type 1 keeps the document with the source despite the request, so it must not be deleted here.
  ASSERT_TRUE(source.loadPage(1, 1, &kept));
  EXPECT_EQ(source.pairRecordDoc(), kept.pRecordDoc);

  // The shown first page is refreshed from page 1.
  kept.pRecordDoc->width = 1;
  source.refreshFirstPage(kept.pRecordDoc);
  EXPECT_EQ(kept.pRecordDoc->width, doc()->getPageAt(1)->getWidth());

  // In continuous layout the flowing page is as tall as the view's page
  // extent says, not its own height of over a hundred million twips.
  doc()->m_flags[3] |= 0x40;
  doc()->m_view.setPageExtent(12000, 30000);
  TextPageRecord flowing;
  ASSERT_TRUE(source.loadPage(1, 1, &flowing));
  EXPECT_EQ(flowing.pRecordDoc->width, doc()->getPageAt(1)->getWidth());
  EXPECT_EQ(flowing.pRecordDoc->height, 30000);
  EXPECT_EQ(flowing.height, 30000);
  doc()->m_flags[3] &= static_cast<uint8_t>(~0x40);

  // Types 3, 13 and 15 keep the resolution; reset clears it.
  source.reset();
  EXPECT_EQ(source.resolution(), 0);
  TextPageRecord docx;
  ASSERT_TRUE(source.loadPage(15, 1, &docx));
  EXPECT_EQ(source.resolution(), 0);
  // Tagging works without loading a page, and with these arguments the charset differs from the
  // "UNICODE" of the type 4 load above.
  source.tag(false, 15);
  EXPECT_STREQ(source.record().charset, "KSC-5601");
}

}  // namespace
