// The reading text of a workbook shown as sheets: the cells row by row,
// each followed by a space, one row a continued request and on through the
// sheets; the cell under a point; the limit's cut at a separator; the
// view's window brought to the cell read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/KrTestHeap.h"
#include "sheet/frame/xlsFrame.h"
#include "storage/KrDecryptContext.h"
#include "tests/sheet/XlsxPackageFixture.h"
#include "viewer/state/KrDocView.h"
#include "viewer/host/KrHostMessage.h"
#include "viewer/state/KrViewEntryNeeds.h"
#include "viewer/kwp/PaintKwpSpeech.h"
#include "viewer/screen/sheetpages/SheetPage.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/screen/extent/ViewerLifecycle.h"
#include "viewer/screen/cache/ViewerProperties.h"

namespace {

// One answer as the callback received it. The text is copied, so it can still be compared after
// the callback has returned; cut is 1 when the limit ended the text early and 0 when it did not.
struct Heard {
  std::string text;
  int32_t cut = 0;
};
std::vector<Heard>* g_heard = nullptr;

// Passed as a plain function pointer, so it holds no state of its own and reaches the running
// fixture through g_heard. Messages other than event 57 with code 26 are answered 0 and not
// recorded, which keeps the count checked in ask to reading answers alone.
int32_t Capture(void* message, intptr_t, void*) {
  const auto* m = static_cast<const KrHostMessage*>(message);
  if (m->nEvent != 57 || m->nCode != 26 || g_heard == nullptr) return 0;
  const auto* chunk = static_cast<const KrSpeechChunk*>(m->pPayload);
  Heard h;
  // A null text pointer leaves the string empty but the answer is still recorded, so an empty
  // answer counts as one. The length comes from the chunk rather than from a terminator.
  if (chunk->pText != nullptr) h.text.assign(chunk->pText, static_cast<size_t>(chunk->nLength));
  h.cut = chunk->nEndedAtBreak;
  g_heard->push_back(h);
  return 1;
}

// The text goes into the XML unescaped, so callers must not pass characters such as & or <.
std::string Cell(const std::string& ref, const std::string& text) {
  return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}
std::string Number(const std::string& ref, const std::string& value) {
  return "<c r=\"" + ref + "\"><v>" + value + "</v></c>";
}
std::string Row(int32_t r, const std::string& cells) {
  return "<row r=\"" + std::to_string(r) + "\">" + cells + "</row>";
}

class ReadingSheet : public KrTestHeap {
 protected:
  // The base heap is set up before anything else here. The 400 by 300 screen is repeated in the
  // centring sums of the point test, so the two must change together.
  void SetUp() override {
    KrTestHeap::SetUp();
    ViewerResetProperties();
    KrEngineContext* ctx = KrGetContext();
    ctx->m_status.nStatus = 1;
    ctx->m_nScreenWidth = ctx->m_nCurScreenWidth = 400;
    ctx->m_nScreenHeight = ctx->m_nCurScreenHeight = 300;
    view = std::make_unique<KrDocView>();
    view->m_nResX = view->m_nResY = 96;
    view->m_nZoom = 10000;
    view->m_wDocKind = 2;
    ctx->m_pDocument = view.get();
    g_heard = &heard;
  }
  // The sheet document and the page cache are released while the view still exists, the context
  // drops its pointer before the view is destroyed, and the base heap goes last.
  void TearDown() override {
    g_heard = nullptr;
    ViewerReleaseSheetDocument(view.get());
    ViewerResizePageCache(view.get(), 0);
    KrDestroyDecryptContext();
    KrGetContext()->m_pDocument = nullptr;
    view.reset();
    std::remove(path_.c_str());
    KrTestHeap::TearDown();
  }
  bool open(const XlsxFixture& f) {
    // The process id keeps test programs running at the same time from overwriting each other's
    // workbook.
    path_ = "/tmp/reading-sheet-" + std::to_string(getpid()) + ".xlsx";
    const std::string bytes = f.build();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the loader opens it.
    std::ofstream(path_, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (ViewerLoadSheetDocument(view.get(), path_.c_str()) != 1) return false;
    int32_t page = 1;
    return ViewerRenderSheetPage(view.get(), &page) != nullptr;
  }
  // One request; the answer heard.
  Heard ask(int32_t flags, int32_t limit, int32_t x = 0, int32_t y = 0) {
    // Clearing first makes the size check prove that this request gave exactly one answer. The
    // point is passed as both corners, and a missing answer returns an empty Heard because back()
    // on an empty vector is undefined.
    heard.clear();
    EXPECT_EQ(ViewerExtractReadingText(view.get(), flags, limit, 0, x, y, x, y, Capture), 1);
    EXPECT_EQ(heard.size(), 1u);
    return heard.empty() ? Heard() : heard.back();
  }
  std::unique_ptr<KrDocView> view;
  std::vector<Heard> heard;
  std::string path_;
};

// The order of the requests matters, since each continues from the row the last one reached. The
// absent B1 adds no extra space to "Name Score ", the absent row 2 gives no answer, and the "--"
// row is passed over within the request that returns row 5.
TEST_F(ReadingSheet, ContinuedReadsGoRowByRowThenOnToTheNextSheet) {
  XlsxFixture f;
  f.workbook = "<sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Two\" sheetId=\"2\" r:id=\"rId2\"/>";
  f.sheets = {"<sheetData>" + Row(1, Cell("A1", "Name") + Cell("C1", "Score")) +
                  Row(3, Cell("A3", "Ann") + Number("B3", "12")) + Row(4, Cell("B4", "--")) +
                  Row(5, Cell("A5", "\xC4\x88u \xC5\x9Di")) + "</sheetData>",
              "<sheetData>" + Row(2, Cell("B2", "Two")) + "</sheetData>"};
  ASSERT_TRUE(open(f));
  // A row of separators only gives nothing; letters beyond Latin-1 are kept.
  const char* expected[] = {"Name Score ", "Ann 12 ", "\xC4\x88u \xC5\x9Di ", "Two "};
  for (const char* text : expected) {
    const Heard h = ask(0x2000, -1);
    EXPECT_EQ(h.text, text);
    EXPECT_EQ(h.cut, 0) << text;
  }
  // Reading on into the second sheet also moves the view's current page.
  EXPECT_EQ(view->m_nCurPage, 2);
  // Past the last sheet: the empty answer, the cursor reset.
  EXPECT_EQ(ask(0x2000, -1).text, "");
  EXPECT_EQ(ViewerGetProperties()->nReadCursor[0], 0);
  EXPECT_EQ(ViewerGetProperties()->nReadCursor[7], -1);
  // A reset request answers empty as well.
  EXPECT_EQ(ask(0xFFFF, 5).text, "");
}

// The whole row reads as 23 characters, so a limit of 200 leaves it uncut. At 8, the flag 0x1000
// backs up to the space and keeps it, giving six characters. Without 0x2000 each request starts
// again at "alpha".
TEST_F(ReadingSheet, TheLimitCutsAtTheLastSeparatorWhenAsked) {
  XlsxFixture f;
  f.sheets = {"<sheetData>" + Row(1, Cell("A1", "alpha beta gamma") + Cell("B1", "delta")) + "</sheetData>"};
  ASSERT_TRUE(open(f));
  const struct {
    int32_t flags, limit;
    const char* text;
    int32_t cut;
  } cases[] = {
      {0x1000, 8, "alpha ", 1},           // "alpha be" back to the space
      {0, 8, "alpha be", 1},              // split where the limit fell
      {0x1000, 200, "alpha beta gamma delta ", 0},
  };
  for (const auto& c : cases) {
    const Heard h = ask(c.flags, c.limit);
    EXPECT_EQ(h.text, c.text) << c.flags << " " << c.limit;
    EXPECT_EQ(h.cut, c.cut) << c.text;
  }
}

TEST_F(ReadingSheet, PointAndRegionModesReadTheCellsThere) {
  XlsxFixture f;
  f.sheets = {"<sheetData>" + Row(1, Cell("A1", "left") + Cell("B1", "right")) +
              Row(2, Cell("A2", "below")) + "</sheetData>"};
  ASSERT_TRUE(open(f));
  xlsFrame* frame = GetSheetFrame();
  int32_t resX = 0, resY = 0, zoom = 0;
  ViewerSheetPaintScale(view.get(), frame, &resX, &resY, &zoom);
  const struct {
    int32_t row, col;
    const char* text;
  } cases[] = {{0, 1, "right "}, {1, 0, "below "}, {0, 0, "left "}};
  for (const auto& c : cases) {
    KrRect r;
    // Rows and columns count from zero here, so 0, 1 is B1. The rectangle must use the paint scale
    // for its centre to match a point on the screen.
    ASSERT_EQ(frame->getCellPageRect(c.row, c.col, resX, resY, zoom, &r), 1);
    // The page fits the screen: the page origin is its centring offset.
    view->m_nScrollX = view->m_nScrollY = 0;
    const KrPoint extent = ViewerGetPageExtent(view.get(), view->m_nZoom, view->m_nCurPage);
    // A page 300 wide would start at 50; one at least as wide as the screen starts at 0.
    const int32_t ox = extent.x < 400 ? (400 - extent.x) / 2 : 0;
    const int32_t oy = extent.y < 300 ? (300 - extent.y) / 2 : 0;
    const int32_t x = ox + (r.left + r.right) / 2, y = oy + (r.top + r.bottom) / 2;
    EXPECT_EQ(ask(0x2, 100, x, y).text, c.text) << c.row << "," << c.col;
  }
  // A region over the first row's two cells reads them in order, and one
  // over the second row that one alone.
  KrRect a, b;
  // A1 supplies the left edge and the first row's height, B2 the right edge and the second row's
  // height. The insets of 2 keep each region off the neighbouring cells.
  ASSERT_EQ(frame->getCellPageRect(0, 0, resX, resY, zoom, &a), 1);
  ASSERT_EQ(frame->getCellPageRect(1, 1, resX, resY, zoom, &b), 1);
  const KrPoint extent = ViewerGetPageExtent(view.get(), view->m_nZoom, view->m_nCurPage);
  const int32_t ox = extent.x < 400 ? (400 - extent.x) / 2 : 0;
  const int32_t oy = extent.y < 300 ? (300 - extent.y) / 2 : 0;
  heard.clear();
  ASSERT_EQ(ViewerExtractReadingText(view.get(), 0x4, 100, 0, ox + a.left + 2, oy + a.top + 2, ox + b.right - 2,
                                     oy + a.bottom - 2, Capture),
            1);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].text, "left right ");
  heard.clear();
  // This region also spans B2, which has no cell in the workbook and so adds neither text nor a
  // space.
  ASSERT_EQ(ViewerExtractReadingText(view.get(), 0x4, 100, 0, ox + a.left + 2, oy + b.top + 2, ox + b.right - 2,
                                     oy + b.bottom - 2, Capture),
            1);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].text, "below ");
}

TEST_F(ReadingSheet, AReadAskedToScrollBringsTheViewToTheCellRead) {
  XlsxFixture f;
  std::string rows = Row(1, Cell("A1", "top"));
  // The long run of rows puts the last cell far below the first screen, so reaching it needs a
  // real scroll.
  for (int32_t r = 2; r <= 120; ++r) rows += Row(r, Number("A" + std::to_string(r), std::to_string(r)));
  rows += Row(150, Cell("C150", "far"));
  f.sheets = {"<sheetData>" + rows + "</sheetData>"};
  ASSERT_TRUE(open(f));
  // Up to the row before the last, without moving the view.
  for (int32_t r = 1; r <= 120; ++r) ASSERT_FALSE(ask(0x2000, -1).text.empty()) << r;
  EXPECT_EQ(view->m_nScrollY, 0);
  // The cursor stands after row 120, so this request skips the gap and reads row 150; 0x100 is
  // what lets it move the view.
  EXPECT_EQ(ask(0x2000 | 0x100, -1).text, "far ");
  int32_t resX = 0, resY = 0, zoom = 0;
  ViewerSheetPaintScale(view.get(), GetSheetFrame(), &resX, &resY, &zoom);
  KrRect cell;
  ASSERT_EQ(GetSheetFrame()->getCellPageRect(149, 2, resX, resY, zoom, &cell), 1);
  // The position reached is saved before the view is reused to work out the expected one: scroll
  // to the corner of C150, then let a zero scroll apply the page limits.
  const int32_t gotX = view->m_nScrollX, gotY = view->m_nScrollY;
  view->m_nScrollX = cell.left;
  view->m_nScrollY = cell.top;
  ViewerScrollBy(view.get(), 0, 0);  // kept within the page
  EXPECT_EQ(gotX, view->m_nScrollX);
  EXPECT_EQ(gotY, view->m_nScrollY);
  // Without this, the comparison would also hold if both positions had been limited to zero.
  EXPECT_GT(gotY, 1000);
}

}  // namespace
