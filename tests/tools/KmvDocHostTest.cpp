// Sheets, charts of word documents and slides, and PDF files through the
// shipped library as a host drives it: PDF page jumps, zoom and the
// annotation count come back as the host reads them; a chart's data sent
// back with event 543 changes the repaint; hostile workbooks and
// PDF files that open answer every host query; with no document, a text
// document, a workbook or a PDF open, every query answers.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kwp/records/KrChartData.h"
#include "pdf/viewer/PdfHostRecords.h"
#include "tests/KrCorpusFiles.h"
#include "tests/tools/KmvTempDir.h"
#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvLocale.h"
#include "tools/kmvhost/KmvPages.h"
#include "tools/kmvhost/KmvSession.h"

namespace {

constexpr int kWidth = 620;
constexpr int kHeight = 877;

// An event record of `size` bytes with its type.
std::vector<uint8_t> eventOf(uint16_t type, size_t size) {
  std::vector<uint8_t> r(size, 0);
  std::memcpy(r.data(), &type, 2);
  return r;
}
void put32(std::vector<uint8_t>& r, size_t at, int32_t v) { std::memcpy(r.data() + at, &v, 4); }

class DocHost : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(m_engine.load(KR_ENGINE_LIBRARY, error)) << error;
    ASSERT_FALSE(m_temp.path().empty());
    ASSERT_TRUE(m_session.start(m_temp.path(), kWidth, kHeight, 0, error)) << error;
  }
  void TearDown() override { m_session.finish(); }

  bool open(const std::string& relative, const std::string& password = "") {
    std::string error;
    m_session.setPassword(password);
    const bool ok = m_session.open(KrCorpusDir() + "/" + relative, nullptr, error);
    EXPECT_TRUE(ok) << relative << ": " << error;
    return ok;
  }
  template <typename Fn>
  Fn entry(const char* name) {
    void* p = m_engine.symbol(name);
    EXPECT_NE(p, nullptr) << name;
    return reinterpret_cast<Fn>(p);
  }
  int32_t send(std::vector<uint8_t>& record) { return m_session.sendAndSettle(record.data()); }
  bool screen(KmvScreen& out) {
    std::string error;
    const bool ok = m_session.showPage(m_session.currentPage() > 0 ? m_session.currentPage() : 1, out, error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }

  // Every sheet, chart and PDF query a host makes, with buffers of the
  // sizes the host passes; none may crash whatever is open.
  void askEverything() {
    std::vector<uint8_t> big(64 * 1024, 0);
    auto i0 = [&](const char* name) {
      if (auto f = entry<int32_t (*)()>(name)) f();
    };
    auto rec = [&](const char* name) {
      std::fill(big.begin(), big.end(), 0);
      if (auto f = entry<int32_t (*)(void*)>(name)) f(big.data());
    };
    for (const char* name : {"KrGetSheetCount", "KrGetCurrentSheetIndex", "KrGetCellType", "KrIsWholeRowsSelected",
                             "KrIsWholeColsSelected", "KrGetPDFAnnotCount", "KrHasPDFText", "KrGetSortByInfo"})
      i0(name);
    for (const char* name : {"KrGetCellInfo", "KrGetTopRowLeftColInfo", "KrGetFormatInfo",
                             "KrGetConditionalFormattingInfo", "KrGetSparklineInfo", "KrGetKWPChartData_Editor"})
      rec(name);
    if (auto f = entry<int32_t (*)(void*, int32_t)>("KrGetSheetInfo")) {
      for (int32_t i : {-1, 0, 1, 3, 1000}) f(big.data(), i);
    }
    if (auto f = entry<void (*)(char**)>("KrGetSheetNameList")) {
      const int32_t n = entry<int32_t (*)()>("KrGetSheetCount")();
      std::vector<std::vector<char>> names(static_cast<size_t>(n > 0 ? n : 0), std::vector<char>(94, 0));
      std::vector<char*> table;
      for (auto& v : names) table.push_back(v.data());
      if (!table.empty()) f(table.data());
    }
    if (auto f = entry<int32_t (*)(char**)>("KrGetSelectionRange")) {
      char* text = nullptr;
      if (f(&text) != 0 && text != nullptr) entry<void (*)(void*, int32_t)>("KrReleaseData")(text, 0);
    }
    if (auto f = entry<int32_t (*)(char*)>("KrGetCommentText")) {
      std::vector<char> text(1537, 0);
      f(text.data());
    }
    if (auto f = entry<int32_t (*)(int32_t, int32_t, char*, void*)>("KrGetTouchStringInfo")) {
      std::vector<char> text(2083, 0);
      for (int32_t x : {-5, 0, 100, 5000}) f(x, x, text.data(), nullptr);
    }
    if (auto f = entry<int32_t (*)(int32_t, void*)>("KrGetPDFAnnotListItem")) {
      for (int32_t i : {-1, 0, 1, 100000}) {
        std::fill(big.begin(), big.end(), 0);
        f(i, big.data());
      }
    }
    if (auto count = entry<int32_t (*)(int32_t)>("KrGetPDFTOCCount")) {
      auto list = entry<int32_t (*)(int32_t, void*)>("KrGetPDFTOCList");
      auto release = entry<void (*)(void*, int32_t)>("KrReleaseData");
      for (int32_t parent : {0, 1, -1, 123456}) {
        const int32_t n = count(parent);
        if (n <= 0 || n > 10000 || list == nullptr || release == nullptr) continue;
        std::vector<KrPdfTocEntry> entries(static_cast<size_t>(n));
        std::memset(entries.data(), 0, entries.size() * sizeof(KrPdfTocEntry));
        const int32_t got = list(parent, entries.data());
        EXPECT_LE(got, n);
        for (int32_t i = 0; i < got && i < n; ++i) {
          release(entries[static_cast<size_t>(i)].szTitle, 0);
          release(entries[static_cast<size_t>(i)].szURL, 0);
        }
      }
    }
    for (const char* name : {"KrGetChartEffect_Editor", "KrGetChartStyle_Editor"}) i0(name);
  }

  KmvEngine m_engine;
  TempDir m_temp{"kmv-doc"};
  KmvSession m_session{m_engine};
};

TEST_F(DocHost, PdfPageJumpsAndZoomAreWhatTheHostReadsBack) {
  ASSERT_TRUE(open("pdf/qpdf-20-pages.pdf", "user"));
  ASSERT_EQ(m_session.pageCount(), 20);
  // The annotation jump (IGotoAnnotation): mode word, then the page in the
  // third word.
  struct Jump {
    int32_t mode, page, expected;
  };
  const Jump jumps[] = {{0, 9, 9}, {0, 20, 20}, {3, 2, 20}, {0, 0, 20}, {0, 21, 20}, {0, 3, 3}};
  for (const Jump& j : jumps) {
    SCOPED_TRACE(j.page);
    auto r = eventOf(1542, 40);
    put32(r, 4, j.mode);
    put32(r, 12, j.page);
    send(r);
    EXPECT_EQ(m_session.currentPage(), j.expected);
  }
  for (int zoom : {5000, 20000, 10000}) {
    m_session.setZoom(zoom);
    m_session.settle();
    EXPECT_EQ(m_session.zoom(), zoom);
  }
}

TEST_F(DocHost, PdfAnnotationCountComesToTheHost) {
  ASSERT_TRUE(open("pdf/pdfium-annots.pdf"));
  // The count is the message's data word (message 1545).
  std::vector<intptr_t> counts;
  m_session.setMessageListener([&](const KrHostMessageView& m) {
    if (m.nCode == 1545) counts.push_back(reinterpret_cast<intptr_t>(m.pPayload));
  });
  auto r = eventOf(1555, 8);
  EXPECT_EQ(send(r), 1);
  ASSERT_FALSE(counts.empty());
  EXPECT_EQ(counts.back(), 4);
  // The host's own call answers the same way.
  counts.clear();
  entry<int32_t (*)()>("KrGetPDFAnnotCount")();
  ASSERT_FALSE(counts.empty());
  EXPECT_EQ(counts.back(), 4);
  m_session.setMessageListener(nullptr);
}

TEST_F(DocHost, TheReflowViewSwitchesAPdfToItsTextFit) {
  ASSERT_TRUE(open("pdf/pdfium-hello_world.pdf"));
  // The view mode of the reflow view (ISetViewMode 5), on and off again.
  for (int i = 0; i < 2; ++i) {
    auto r = eventOf(20, 12);
    EXPECT_EQ(send(r), 1);
    KmvScreen s;
    EXPECT_TRUE(screen(s));
  }
}

std::string dataCell(const KrChartData& d, int series, int item) {
  return std::string(KrChartDataCell(&d, series, item), strnlen(KrChartDataCell(&d, series, item), 32));
}

TEST_F(DocHost, ChartDataSentBackChangesTheRepaint) {
  for (const char* file : {"docx/CU001-Chart-Cached-Data-01.docx", "pptx/bar-chart.pptx"}) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(open(file));
    auto read = entry<int32_t (*)(void*)>("KrGetKWPChartData_Editor");
    ASSERT_NE(read, nullptr);
    KmvScreen before;
    ASSERT_TRUE(screen(before));
    std::vector<uint8_t> event = eventOf(kKrChartDataEventType, kKrChartDataEventSize);
    auto* data = reinterpret_cast<KrChartData*>(event.data() + kKrChartDataEventDataAt);
    ASSERT_EQ(read(data), 1);
    const std::string first = dataCell(*data, 0, 0);
    ASSERT_FALSE(first.empty());
    // The first series's values ten times smaller.
    for (int item = 0; item < data->nItemCnt; ++item) {
      const double v = std::atof(KrChartDataCell(data, 0, item));
      std::snprintf(KrChartDataCell(data, 0, item), kKrChartDataCellSize, "%g", v / 10);
    }
    put32(event, kKrChartDataEventMaskAt, 0x0200);  // the data
    put32(event, kKrChartDataEventTailAt, -1);
    put32(event, kKrChartDataEventTailAt + 4, -1);
    EXPECT_EQ(send(event), 1);
    KrChartData after;
    std::memset(&after, 0, sizeof after);
    ASSERT_EQ(read(&after), 1);
    EXPECT_NE(dataCell(after, 0, 0), first);
    KmvScreen changed;
    ASSERT_TRUE(screen(changed));
    EXPECT_NE(changed.pixels, before.pixels) << "the chart is drawn with the new data";
    // A second repaint at the same zoom draws the same chart.
    KmvScreen again;
    ASSERT_TRUE(screen(again));
    EXPECT_EQ(again.pixels, changed.pixels);
    // The host's undo (IRedoUndo 1: event 263).
    auto undo = eventOf(263, 8);
    put32(undo, 4, 1);
    send(undo);
    KrChartData undone;
    std::memset(&undone, 0, sizeof undone);
    ASSERT_EQ(read(&undone), 1);
    EXPECT_EQ(dataCell(undone, 0, 0), first);
    KmvScreen restored;
    ASSERT_TRUE(screen(restored));
    EXPECT_EQ(restored.pixels, before.pixels) << "the undone chart is drawn as before";
  }
}

// The chart data as the host reads it, sent back whole or part by part,
// leaves the chart as it was drawn: the type, its grouping and 3-D flag,
// the titles and the legend read back as the chart has them.
TEST_F(DocHost, ChartDataReadAndSentBackLeavesTheChartAsDrawn) {
  struct Expect {
    const char* file;
    uint16_t type, dimension;
    const char* title;
  };
  for (const Expect& x : {Expect{"docx/CU001-Chart-Cached-Data-01.docx", 1, 1, ""},
                          Expect{"pptx/bar-chart.pptx", 1, 0, "Sales"}}) {
    for (int32_t mask : {0x1, 0x4, 0x8, 0x10, 0x20, 0x200, 0x23D}) {
      SCOPED_TRACE(std::string(x.file) + " mask " + std::to_string(mask));
      ASSERT_TRUE(open(x.file));
      auto read = entry<int32_t (*)(void*)>("KrGetKWPChartData_Editor");
      KmvScreen before;
      ASSERT_TRUE(screen(before));
      std::vector<uint8_t> event = eventOf(kKrChartDataEventType, kKrChartDataEventSize);
      auto* data = reinterpret_cast<KrChartData*>(event.data() + kKrChartDataEventDataAt);
      ASSERT_EQ(read(data), 1);
      EXPECT_EQ(data->nChartType, x.type);
      EXPECT_EQ(data->nDimension, x.dimension);
      EXPECT_STREQ(data->szTitle, x.title);
      put32(event, kKrChartDataEventMaskAt, mask);
      put32(event, kKrChartDataEventTailAt, -1);
      put32(event, kKrChartDataEventTailAt + 4, -1);
      send(event);
      KmvScreen after;
      ASSERT_TRUE(screen(after));
      // Sending the type back to a 3-D chart resets its 3-D view (rotation,
      // elevation, distance) as any change of type does; what else comes
      // back leaves the chart as drawn.
      if (x.dimension == 0 || (mask & 0x1) == 0) EXPECT_TRUE(after.pixels == before.pixels);
    }
  }
}

// The first column holding a dark pixel, or -1.
int firstDarkColumn(const KmvScreen& s) {
  for (int x = 0; x < s.width; ++x) {
    for (int y = 0; y < s.height; ++y) {
      const size_t i = (size_t(y) * size_t(s.width) + size_t(x)) * 2;
      const unsigned v = s.pixels[i] | (s.pixels[i + 1] << 8);
      if (((v >> 11) & 0x1F) < 12) return x;
    }
  }
  return -1;
}

// The host finds an RTF page on the screen as it finds a Word page: before,
// the page display records answered none for RTF, and a host's page image
// was cut from the screen's corner, every line 8 pixels right of and 16
// below its place.
TEST_F(DocHost, RtfPagesAreFoundOnTheScreenLikeWordPages) {
  for (const char* file : {"rtf/striprtf-hello.rtf", "docx/FldSimple.docx"}) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(open(file));
    KmvScreen shown;
    ASSERT_TRUE(screen(shown));
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(m_session.pageOnScreen(1, x, y, w, h));
    EXPECT_GT(x, 0);  // the view's margin around its pages
    EXPECT_GT(w, 0);
    KmvPageSettings settings;
    KmvScreen page;
    std::string error;
    ASSERT_TRUE(KmvRenderPage(m_session, 1, settings, page, error)) << error;
    // Both files start their text at the page's left margin: an inch, or
    // 1,417 twips, at 96 dpi.
    const int left = firstDarkColumn(page);
    EXPECT_GE(left, 93);
    EXPECT_LE(left, 99);
  }
}

TEST_F(DocHost, EveryQueryAnswersWhateverIsOpen) {
  askEverything();  // nothing open
  for (const char* file : {"text/empty.txt", "xlsx/SampleSS.xlsx", "xls/SimpleWithAutofilter.xls",
                           "pdf/pdfium-annots.pdf", "pdf/qpdf-outlines-with-actions.pdf",
                           "docx/CU001-Chart-Cached-Data-01.docx", "pptx/bar-chart.pptx"}) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(open(file));
    askEverything();
  }
}

// The current sheet index: -1 while nothing is open (the engine is not
// ready), the workbook's sheet index once one is, 0 for an open document
// that is no workbook (no sheet to count from).
TEST_F(DocHost, TheCurrentSheetIndexAnswersWhateverIsOpen) {
  auto current = entry<int32_t (*)()>("KrGetCurrentSheetIndex");
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current(), -1);
  const struct {
    const char* file;
    int32_t index;
  } kCases[] = {{"xlsx/SampleSS.xlsx", 0}, {"docx/CU001-Chart-Cached-Data-01.docx", 0}, {"text/empty.txt", 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(open(c.file));
    EXPECT_EQ(current(), c.index);
  }
}

// Every event of the sheet, document-chart and PDF families is known
// whatever is open: a zeroed record is answered, never with -259 (no
// handler), and the engine goes on.
TEST_F(DocHost, FamilyEventsAreAnsweredWhateverIsOpen) {
  const uint16_t types[] = {299, 768, 769, 770, 806, 771, 772, 773, 774, 775, 776, 777, 778, 779,
                            780, 781, 782, 783, 784, 785, 786, 787, 788, 789, 791, 792, 793, 794,
                            795, 800, 801, 802, 803, 807, 809, 816, 817, 820, 841, 848, 849, 850,
                            320, 343, 543, 576, 1538, 1539, 1540, 1542, 1543, 1544, 1555};
  auto sendAll = [&](const char* what) {
    for (uint16_t type : types) {
      SCOPED_TRACE(std::string(what) + " " + std::to_string(type));
      auto r = eventOf(type, 16384);
      EXPECT_NE(send(r), -259);
    }
  };
  sendAll("nothing open");
  for (const char* file : {"text/empty.txt", "xlsx/SampleSS.xlsx", "pdf/pdfium-annots.pdf",
                           "docx/CU001-Chart-Cached-Data-01.docx"}) {
    ASSERT_TRUE(open(file));
    sendAll(file);
  }
  ASSERT_TRUE(open("xlsx/SampleSS.xlsx"));
  EXPECT_EQ(entry<int32_t (*)()>("KrGetSheetCount")(), 3);
}

std::vector<std::string> filesIn(const std::string& dir, const char* suffix) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      const size_t k = std::strlen(suffix);
      if (n.size() > k && n.compare(n.size() - k, k, suffix) == 0) names.push_back(n);
    }
    closedir(d);
  }
  return names;
}

TEST_F(DocHost, HostileFilesThatOpenAnswerEveryQuery) {
  int opened = 0;
  for (const auto& [folder, suffix] : {std::pair<const char*, const char*>{"xlsx/hostile/", ".xlsx"},
                                       std::pair<const char*, const char*>{"pdf/hostile/", ".pdf"}}) {
    const std::vector<std::string> names = filesIn(KrCorpusDir() + "/" + folder, suffix);
    ASSERT_FALSE(names.empty()) << folder;
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      std::string error;
      if (!m_session.open(KrCorpusDir() + "/" + folder + name, nullptr, error)) continue;
      ++opened;
      askEverything();
    }
  }
  EXPECT_GT(opened, 0);
  ASSERT_TRUE(open("xlsx/SampleSS.xlsx"));
  EXPECT_EQ(entry<int32_t (*)()>("KrGetSheetCount")(), 3);
}

// The host's filter event (794) does what the host's filter switch call
// does: the filter a workbook was saved with goes off, and a workbook
// without one gets one over the block around its active cell.
TEST_F(DocHost, TheFilterEventSwitchesTheAutofilterOffAndOn) {
  auto running = entry<uint8_t (*)()>("KrIsRunningAutoFilter");
  ASSERT_NE(running, nullptr);
  const struct {
    const char* file;
    std::vector<int> states;  // after each event
  } cases[] = {
      {"xls/SimpleWithAutofilter.xls", {0}},
      {"xlsx/SampleSS.xlsx", {1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(open(c.file));
    for (int want : c.states) {
      auto r = eventOf(794, 24);
      EXPECT_EQ(send(r), 1);
      EXPECT_EQ(running(), want);
    }
  }
}

// The engine's locale codes for the names a POSIX environment gives.
TEST(HostLocale, PosixNamesGiveTheEngineCodes) {
  const struct {
    const char* name;
    uint32_t code;
  } cases[] = {
      {"ko_KR.UTF-8", 1}, {"ko", 1},       {"en_US.UTF-8", 0}, {"en_GB", 0},  {"C", 0},
      {"C.UTF-8", 0},     {"POSIX", 0},    {"", 0},            {"ja_JP.eucJP", 44}, {"zh_CN.GB18030", 28},
      {"zh_TW.Big5", 29}, {"zh_HK", 30},   {"de_DE@euro", 9},  {"he_IL", 27}, {"ar_EG.UTF-8", 26},
      {"kok_IN", 0},      {"KO_kr", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(KmvLocaleCode(c.name), c.code) << c.name;
  EXPECT_EQ(KmvLocaleCode(nullptr), 0u);
}

// The host hands the engine its environment's locale: LC_ALL before
// LC_MESSAGES before LANG; without one the engine's own default (Korean)
// would name every default chart title and series.
TEST(HostLocale, TheEngineGetsTheEnvironmentsLocale) {
  KmvEngine engine;
  std::string error;
  ASSERT_TRUE(engine.load(KR_ENGINE_LIBRARY, error)) << error;
  auto locale = reinterpret_cast<uint32_t (*)()>(engine.symbol("BGetLocale"));
  ASSERT_NE(locale, nullptr);
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::string saved[3];
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(names[i]);
    had[i] = v != nullptr;
    if (v != nullptr) saved[i] = v;
  }
  const struct {
    const char* all;
    const char* messages;
    const char* lang;
    uint32_t code;
  } cases[] = {
      {"", "", "en_US.UTF-8", 0},
      {"", "", "ja_JP.UTF-8", 44},
      {"", "fr_FR", "ja_JP.UTF-8", 8},
      {"de_DE", "fr_FR", "ja_JP.UTF-8", 9},
      {"", "", "", 0},
  };
  for (const auto& c : cases) {
    setenv("LC_ALL", c.all, 1);
    setenv("LC_MESSAGES", c.messages, 1);
    setenv("LANG", c.lang, 1);
    TempDir temp{"kmv-locale"};
    KmvSession session(engine);
    ASSERT_TRUE(session.start(temp.path(), kWidth, kHeight, 0, error)) << error;
    EXPECT_EQ(locale(), c.code) << c.all << "/" << c.messages << "/" << c.lang;
    session.finish();
  }
  for (int i = 0; i < 3; ++i) {
    if (had[i]) {
      setenv(names[i], saved[i].c_str(), 1);
    } else {
      unsetenv(names[i]);
    }
  }
}

}  // namespace
