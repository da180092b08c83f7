// A paragraph mark typed at the start of a long text through the shipped
// library as a host drives it: the edit's screen comes while the pages
// after it are still pending (the host is told the engine is busy), a goto
// past them meets the whole layout, and undo while they are pending gives
// the pages back as they were.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "interface/KrGUIEventRecords.h"
#include "tests/tools/KmvTempDir.h"
#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvSession.h"

namespace {

constexpr int kWidth = 620;
constexpr int kHeight = 877;
// 45 lines a page: 60 full pages, and one line more makes a 61st.
constexpr int kLines = 45 * 60;

int32_t sendKey(KmvSession& session, uint16_t type, uint16_t code, bool ctrl, bool shift = false) {
  uint8_t record[16] = {};
  std::memcpy(record, &type, 2);
  std::memcpy(record + 2, &code, 2);
  if (shift) record[8] = 1;
  if (ctrl) record[12] = 1;
  return session.sendRecord(record);
}

class PendingLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(m_engine.load(KR_ENGINE_LIBRARY, error)) << error;
    ASSERT_FALSE(m_temp.path().empty());
  }

  std::string writeText(const std::string& name, bool emptyFirstLine, int lines = kLines) {
    const std::string path = m_temp.path() + "/" + name;
    std::ofstream file(path, std::ios::binary);
    if (emptyFirstLine) file << "\n";
    for (int i = 0; i < lines; ++i) file << "line " << i << ": ordinary words of a long text\n";
    return path;
  }

  // The same text as a document whose header says "page N of M" on every
  // page (a page and a page-count field). Its lines are at least as tall
  // as the text's own 45 a page, whatever height the face gives them.
  std::string writeRtf(const std::string& name, bool emptyFirstLine) {
    const std::string path = m_temp.path() + "/" + name;
    std::ofstream file(path, std::ios::binary);
    file << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20"
            "{\\header\\pard\\sl336\\fs28 page {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} of "
            "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 1}}\\par}\n";
    if (emptyFirstLine) file << "\\pard\\sl240\\par\n";
    for (int i = 0; i < kLines; ++i) file << "\\pard\\sl240 line " << i << ": ordinary words of a long text\\par\n";
    file << "}";
    return path;
  }

  bool start(KmvSession& session, const std::string& path) {
    std::string error;
    const bool ok = session.start(m_temp.path(), kWidth, kHeight, 0, error) &&
                    session.open(path, nullptr, error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }

  bool busy(KmvSession& session) {
    int32_t block[64] = {};
    return m_engine.KrGetConfig(block) == 1 && block[2] == 1;
  }

  // A key's record, then timer steps until its screen came (no more).
  void keyUntilScreen(KmvSession& session, uint16_t type, uint16_t code, bool ctrl = false,
                      bool shift = false) {
    const int screens = session.screenCount();
    ASSERT_EQ(sendKey(session, type, code, ctrl, shift), 1);
    for (int t = 0; t < 50 && session.screenCount() == screens; ++t) session.step();
    ASSERT_GT(session.screenCount(), screens) << "the edit's screen came";
  }

  // ctrl+Home, then a paragraph mark at the start of the text until its
  // screen came: every later page break moves, so the pages past the
  // screen are left pending.
  void markAtStart(KmvSession& session) {
    ASSERT_EQ(sendKey(session, 280, 0, true), 1);
    session.settle();
    keyUntilScreen(session, 273, 13);
  }

  // The document opened for editing, as an edit opens it (the host marks
  // it modified, then not): the editing lock is lifted and the editing
  // view draws its text-area guides from then on, as on the edited pages
  // that the screens of this session are compared with.
  void openForEditing(KmvSession& session) {
    using Flag = void (*)(int32_t);
    auto flag = reinterpret_cast<Flag>(m_engine.symbol("KrSetModifiedFlag"));
    ASSERT_NE(flag, nullptr);
    flag(1);
    flag(0);
    session.settle();
    // The screen drawn again in the editing view.
    pageScreen(session, 2);
    pageScreen(session, 1);
  }

  // The pixels where one screen (RGB565) is dark and the other is not: the
  // text that differs. A light guide drawn over a glyph's edge darkens a
  // pixel or two of it.
  static int inkDifference(const KmvScreen& a, const KmvScreen& b) {
    if (a.pixels.size() != b.pixels.size()) return -1;
    auto dark = [](const KmvScreen& s, size_t i) {
      const unsigned v = s.pixels[2 * i] | (s.pixels[2 * i + 1] << 8);
      return ((v >> 11) << 3) + (((v >> 5) & 63) << 2) + ((v & 31) << 3) < 3 * 160;
    };
    int n = 0;
    for (size_t i = 0; i < a.pixels.size() / 2; ++i) n += dark(a, i) != dark(b, i) ? 1 : 0;
    return n;
  }

  KmvScreen pageScreen(KmvSession& session, int page) {
    KmvScreen screen;
    std::string error;
    EXPECT_TRUE(session.showPage(page, screen, error)) << error;
    return screen;
  }

  // The host's queries that read every page: the summary's page count,
  // the last page's record and the document's extent. Words a query does
  // not fill stay 0.
  enum Query { kSummaryPages, kLastPageRecord, kExtent };

  std::vector<int32_t> ask(Query query) {
    std::vector<int32_t> answer(6, 0);
    int32_t status = 0;
    if (query == kSummaryPages) {
      char title[1024] = {}, author[1024] = {}, modifier[1024] = {};
      int32_t words = 0;
      using Summary = int32_t (*)(char*, char*, char*, int32_t*, int32_t*);
      auto summary = reinterpret_cast<Summary>(m_engine.symbol("KrGetSummaryData"));
      if (summary != nullptr) status = summary(title, author, modifier, &answer[0], &words);
    } else if (query == kLastPageRecord) {
      status = m_engine.KrGetPageInfo(61, answer.data());
    } else {
      using Extent = int32_t (*)(int32_t*, int32_t*, int32_t*, int32_t*, uint8_t*);
      auto extent = reinterpret_cast<Extent>(m_engine.symbol("KrGetScrollInfo_Editor"));
      int32_t x = 0, y = 0;
      uint8_t wide = 0;
      if (extent != nullptr) status = extent(&answer[0], &answer[1], &x, &y, &wide);
    }
    EXPECT_EQ(status, 1) << "query " << query;
    return answer;
  }

  KmvEngine m_engine;
  TempDir m_temp{"kmv-pending"};
};

TEST_F(PendingLayout, AGotoPastPendingPagesShowsTheWholeLayout) {
  KmvScreen fresh;
  {
    // The reference: the same text laid out from its file.
    KmvSession session(m_engine);
    ASSERT_TRUE(start(session, writeText("fresh.txt", true)));
    ASSERT_NO_FATAL_FAILURE(openForEditing(session));
    EXPECT_EQ(session.pageCount(), 61);
    fresh = pageScreen(session, 61);
    session.finish();
  }
  KmvSession session(m_engine);
  ASSERT_TRUE(start(session, writeText("long.txt", false)));
  ASSERT_EQ(session.pageCount(), 60);
  ASSERT_NO_FATAL_FAILURE(markAtStart(session));
  EXPECT_TRUE(busy(session)) << "the pages after the screen are still pending";
  // The goto is laid out first: page 61 exists and is the fresh text's.
  const KmvScreen last = pageScreen(session, 61);
  EXPECT_EQ(session.currentPage(), 61);
  EXPECT_EQ(session.pageCount(), 61);
  EXPECT_FALSE(busy(session));
  EXPECT_TRUE(last.pixels == fresh.pixels) << "page 61 as a fresh layout draws it";
  session.finish();
}

// The idle steps after the key lay the pages past the screen out a slice
// each (a few milliseconds), not in one step that a key typed meanwhile
// would wait for; the last step leaves the whole layout. A short text's
// pages fit one slice: its steps are the job's least.
TEST_F(PendingLayout, TheLayoutJobLaysOutALongTextInSlices) {
  int steps[2] = {0, 0};
  const int pages[2] = {60, 4000};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(pages[k]);
    KmvSession session(m_engine);
    ASSERT_TRUE(start(session, writeText("slices.txt", false, 45 * pages[k])));
    ASSERT_EQ(session.pageCount(), pages[k]);
    ASSERT_NO_FATAL_FAILURE(markAtStart(session));
    // A host that comes back late lends the engine a long time slice (a
    // tenth of a second and more): the job still takes only its own slice.
    usleep(600 * 1000);
    for (; steps[k] < 1000 && busy(session); ++steps[k]) session.step();
    EXPECT_FALSE(busy(session));
    EXPECT_EQ(session.pageCount(), pages[k] + 1);
    session.finish();
  }
  EXPECT_GT(steps[1], steps[0]) << "4,000 pages were laid out in one step";
}

TEST_F(PendingLayout, UndoWhilePagesArePendingGivesThePagesBack) {
  KmvSession session(m_engine);
  ASSERT_TRUE(start(session, writeText("undo.txt", false)));
  ASSERT_NO_FATAL_FAILURE(openForEditing(session));
  const KmvScreen before = pageScreen(session, 60);
  pageScreen(session, 1);
  ASSERT_NO_FATAL_FAILURE(markAtStart(session));
  EXPECT_TRUE(busy(session));
  uint8_t undo[8] = {};
  const uint16_t type = 263;
  std::memcpy(undo, &type, 2);
  undo[4] = 1;
  ASSERT_EQ(session.sendAndSettle(undo), 1);
  EXPECT_FALSE(busy(session)) << "the layout job ended";
  EXPECT_EQ(session.pageCount(), 60);
  EXPECT_TRUE(pageScreen(session, 60).pixels == before.pixels);
  session.finish();
}

TEST_F(PendingLayout, AnExportWhilePagesArePendingWritesEveryPageOfTheWholeLayout) {
  KmvSession session(m_engine);
  ASSERT_TRUE(start(session, writeText("export.txt", false)));
  ASSERT_NO_FATAL_FAILURE(markAtStart(session));
  ASSERT_TRUE(busy(session));
  const std::string pdf = m_temp.path() + "/out.pdf";
  KrSaveDocumentEvent save = {};
  save.type = kKrEvSaveDocument;
  std::memcpy(save.szPath, pdf.c_str(), pdf.size());
  save.nOne1032 = 1;
  ASSERT_EQ(session.sendAndSettle(&save), 1);
  std::ifstream in(pdf, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::regex page("/Type\\s*/Page[^s]");
  const auto n = std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page), std::sregex_iterator());
  EXPECT_EQ(n, 61) << "the page the paragraph mark added is exported too";
  session.finish();
}

TEST_F(PendingLayout, PageQueriesWhilePagesArePendingAnswerFromTheWholeLayout) {
  const Query queries[] = {kSummaryPages, kLastPageRecord, kExtent};
  std::vector<int32_t> fresh[3];
  {
    KmvSession session(m_engine);
    ASSERT_TRUE(start(session, writeText("fresh.txt", true)));
    for (Query q : queries) fresh[q] = ask(q);
    session.finish();
  }
  EXPECT_EQ(fresh[kSummaryPages][0], 61);
  // Each query the first after the edit, while the pages after its
  // screen are pending: it lays them out before it answers.
  for (Query q : queries) {
    KmvSession session(m_engine);
    ASSERT_TRUE(start(session, writeText("long.txt", false)));
    ASSERT_NO_FATAL_FAILURE(markAtStart(session));
    ASSERT_TRUE(busy(session));
    EXPECT_EQ(ask(q), fresh[q]) << "query " << q;
    EXPECT_FALSE(busy(session)) << "query " << q;
    EXPECT_EQ(session.pageCount(), 61) << "query " << q;
    session.finish();
  }
}

TEST_F(PendingLayout, APageCountFieldOnTheScreenShowsTheCountTheLayoutJobMade) {
  KmvScreen fresh;
  int freshPages = 0;
  {
    KmvSession session(m_engine);
    ASSERT_TRUE(start(session, writeRtf("fresh.rtf", true)));
    freshPages = session.pageCount();
    ASSERT_EQ(sendKey(session, 280, 0, true), 1);
    session.settle();
    ASSERT_TRUE(session.takeScreen(fresh));
    session.finish();
  }
  KmvSession session(m_engine);
  ASSERT_TRUE(start(session, writeRtf("long.rtf", false)));
  ASSERT_GE(session.pageCount(), 50);
  ASSERT_EQ(freshPages, session.pageCount() + 1) << "the paragraph mark adds a page";
  ASSERT_NO_FATAL_FAILURE(markAtStart(session));
  // The caret back at the start, as in the fresh document.
  keyUntilScreen(session, 280, 0, true);
  ASSERT_TRUE(busy(session));
  KmvScreen edited;
  ASSERT_TRUE(session.takeScreen(edited));
  // The text drawn: the edit lifted the editing lock, and the edited
  // screens have the editing view's light guides round the text areas.
  EXPECT_GT(inkDifference(edited, fresh), 20) << "the screen shows the old count while pages are pending";
  // The layout job of idle time.
  session.settle();
  EXPECT_FALSE(busy(session));
  EXPECT_EQ(session.pageCount(), freshPages);
  KmvScreen after;
  ASSERT_TRUE(session.takeScreen(after));
  const int afterDifference = inkDifference(after, fresh);
  EXPECT_TRUE(afterDifference >= 0 && afterDifference <= 8) << "page 1's header shows the new page count";
  session.finish();
}

// An input method's strings (the composing replace the host calls
// directly, and a finished string) and a format command while pages are
// pending give the layout the same edits give once the layout job ended.
TEST_F(PendingLayout, InputStringsAndAFormatWhilePagesArePendingLayOutAsAfterTheJob) {
  using Replace = int32_t (*)(int32_t, const char*);
  auto replace = reinterpret_cast<Replace>(m_engine.symbol("KrReplaceString"));
  ASSERT_NE(replace, nullptr);
  struct Result {
    int pages = 0;
    KmvScreen first, last;
  };
  auto run = [&](const std::string& name, bool settleEach) {
    Result r;
    KmvSession session(m_engine);
    EXPECT_TRUE(start(session, writeRtf(name, false)));
    const int pagesBefore = session.pageCount();
    EXPECT_GE(pagesBefore, 50);
    // Each edit's screen, then (settleEach) the layout job to its end.
    // -1: the edit may leave pages pending or lay them out.
    auto after = [&](int pending) {
      if (settleEach) {
        session.settle();
        EXPECT_FALSE(busy(session));
      } else if (pending >= 0) {
        EXPECT_EQ(busy(session), pending == 1);
      }
    };
    markAtStart(session);
    after(1);
    // The composing replace lays out what it moves, pending pages too.
    EXPECT_EQ(replace(0, "composing "), 1);
    after(-1);
    std::vector<uint8_t> insert(528, 0);
    const uint16_t type = 538;
    const char text[] = "finished ";
    std::memcpy(insert.data(), &type, 2);
    std::memcpy(insert.data() + 2, text, sizeof text - 1);
    const int32_t final = 1, units = sizeof text - 1;
    std::memcpy(insert.data() + 516, &final, 4);
    std::memcpy(insert.data() + 524, &units, 4);
    EXPECT_EQ(session.sendRecord(insert.data()), 1);
    for (int t = 0; t < 50 && busy(session); ++t) session.step();
    after(0);
    // Another paragraph mark leaves pages pending again; the lines after
    // it selected, then a larger font for them.
    keyUntilScreen(session, 273, 13);
    keyUntilScreen(session, 279, 0, false, true);  // shift+Right
    for (int i = 0; i < 10; ++i) keyUntilScreen(session, 277, 0, false, true);  // shift+Down
    after(1);
    uint8_t font[72] = {};
    const uint16_t fontType = 307, size = 72;
    const int32_t given = 0x4;
    std::memcpy(font, &fontType, 2);
    std::memcpy(font + 34, &size, 2);
    std::memcpy(font + 44, &given, 4);
    EXPECT_EQ(session.sendAndSettle(font), 1);
    EXPECT_FALSE(busy(session));
    r.pages = session.pageCount();
    EXPECT_GT(r.pages, pagesBefore + 1) << "the larger font moves the page ends";
    r.first = pageScreen(session, 1);
    r.last = pageScreen(session, r.pages);
    session.finish();
    return r;
  };
  const Result settled = run("settled.rtf", true);
  const Result pending = run("pending.rtf", false);
  EXPECT_EQ(pending.pages, settled.pages);
  EXPECT_TRUE(pending.first.pixels == settled.first.pixels);
  EXPECT_TRUE(pending.last.pixels == settled.last.pixels);
}

}  // namespace
