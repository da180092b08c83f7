// Plain text on the loader's road (openFile, then continueLoading until the
// document is loaded) is laid out and paged: it flows from page to page of
// the default A4 page, in order, and each load step lays out only the text
// it brought in.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "kwp/KwpDocFixture.h"
#include "kwp/base/KwpTimeSlice.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/layout/KwpRelayout.h"
#include "kwp/model/caret/KwpCaret.h"
#include "viewer/screen/session/KwpSession.h"

namespace {

constexpr int32_t kNoPageLimit = 2147483647;

// "line N: ordinary words fill this line of the document", one a line: each
// fits the default body width, so a line of text is a laid-out line.
std::string lineText(int32_t n) {
  return "line " + std::to_string(n) + ": ordinary words fill this line of the document";
}

std::string writeLines(const std::string& name, int32_t lines) {
  std::string path = testing::TempDir() + "kwp_paging_" + name;
  std::ofstream out(path, std::ios::binary);
  for (int32_t i = 1; i <= lines; ++i) out << lineText(i) << '\n';
  return path;
}

class KwpTextPagingTest : public KwpDocTestBase {
 protected:
  void TearDown() override {
    KwpSession::release();
    KwpDocTestBase::TearDown();
  }

  struct Placed {
    KwpLine* line;
    int32_t page;
    int32_t top;
    bool laidOut;
  };

  // Every body line in flow order with its page and position.
  std::vector<Placed> placement() {
    std::vector<Placed> out;
    for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
      KwpPage* p = l->getPage();
      out.push_back({l, p != nullptr ? p->m_nPageNumber : 0, l->m_nTop,
                     KwpLineState::laidOut(l) && !KwpLineState::pending(l)});
    }
    return out;
  }

  static std::string textWithoutMark(const KwpLine* l) {
    std::string s = textOf(l);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }

  // The lines hold the text in order, each laid out on a page, pages in
  // order without gaps, positions rising down a page.
  void expectPagedInOrder(int32_t lines) {
    std::vector<Placed> all = placement();
    ASSERT_EQ(static_cast<int32_t>(all.size()), lines);
    for (size_t i = 0; i < all.size(); ++i) {
      SCOPED_TRACE("line " + std::to_string(i + 1));
      const Placed& p = all[i];
      ASSERT_EQ(textWithoutMark(p.line), lineText(static_cast<int32_t>(i) + 1));
      ASSERT_TRUE(KwpLineState::laidOut(p.line));
      ASSERT_FALSE(KwpLineState::pending(p.line));
      ASSERT_FALSE(KwpLineState::unplaced(p.line));
      KwpFrame* f = p.line->ownerFrame();
      ASSERT_NE(f, nullptr);
      ASSERT_GT(p.top, 0);
      ASSERT_LE(p.top, f->m_rect.bottom - f->m_rect.top) << "inside its body frame";
      if (i == 0) {
        ASSERT_EQ(p.page, 1);
      } else if (p.page == all[i - 1].page) {
        ASSERT_GT(p.top, all[i - 1].top);
      } else {
        ASSERT_EQ(p.page, all[i - 1].page + 1) << "the next page, none skipped";
        ASSERT_LT(p.top, all[i - 1].top) << "at the top of its page";
      }
    }
    EXPECT_EQ(all.back().page, doc()->getPageCount()) << "no empty page at the end";
  }

  bool loadAll() {
    for (int guard = 0; !doc()->isLoaded() && guard < 100000; ++guard) {
      if (doc()->continueLoading(kNoPageLimit) != 1) return false;
    }
    return doc()->isLoaded();
  }

  // Every body line's text, page and position, to compare two layouts.
  struct Shown {
    std::string text;
    int32_t page;
    int32_t top;
    bool operator==(const Shown& o) const { return text == o.text && page == o.page && top == o.top; }
  };
  std::vector<Shown> shown() {
    std::vector<Shown> out;
    for (const Placed& p : placement()) out.push_back({textOf(p.line), p.page, p.top});
    return out;
  }

  // Opens the text, loads it whole and types a paragraph mark at its start;
  // with a page, the edit lays out no further than it (as a key does).
  void openAndBreakFirstLine(const std::string& path, int32_t deferPage) {
    ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 1), 1);
    ASSERT_TRUE(loadAll());
    KwpCaret& caret = doc()->m_caret;
    caret.placeAt(doc()->getFirstBodyLine(), 0);
    caret.setMode(kKwpCaretInsert);
    KwpLayout::DeferScope defer(doc(), deferPage);
    ASSERT_EQ(caret.insertChar(10, 0, 0, true, true), 1);
  }

  static bool anyPendingFrom(const std::vector<Placed>& all, int32_t page) {
    for (const Placed& p : all) {
      if (p.page >= page && !p.laidOut) return true;
    }
    return false;
  }
};

TEST_F(KwpTextPagingTest, TextFlowsOverTheDefaultA4PagesInOrder) {
  // The default page: A4 (11906 x 16838 twips), body 1440..10466 across and
  // 1701..15398 down (13697 twips); lines of the default 10-point text are
  // 300 twips apart, so a page holds 45 lines.
  struct Row {
    int32_t lines;
    int32_t pages;
  } rows[] = {{10, 1}, {45, 1}, {46, 2}, {100, 3}, {1000, 23}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.lines) + " lines");
    std::string path = writeLines(std::to_string(row.lines) + ".txt", row.lines);
    ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 1), 1);
    ASSERT_TRUE(loadAll());
    EXPECT_EQ(doc()->getPageCount(), row.pages);
    for (int32_t p = 1; p <= doc()->getPageCount(); ++p) {
      KwpPage* page = doc()->getPageAt(p);
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(page->getWidth(), 11906);
      EXPECT_EQ(page->getHeight(), 16838);
      KwpFrame* body = page->getFirstFrame();
      ASSERT_NE(body, nullptr);
      EXPECT_EQ(body->m_nType, kKwpFrameBody);
      EXPECT_EQ(body->m_rect, KrRect(1440, 1701, 10466, 15398)) << "page " << p;
    }
    expectPagedInOrder(row.lines);
  }
}

TEST_F(KwpTextPagingTest, EachLoadStepLaysOutOnlyTheTextItBroughtIn) {
  // 5,282 lines, about 300 KB: the loader's slices bring 312 lines a step.
  const int32_t kLines = 5282;
  std::string path = writeLines("steps.txt", kLines);
  int64_t before = KwpLayout::formatAttempts();
  ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 1), 1);
  EXPECT_GT(doc()->getPageCount(), 1) << "the first slice is paged by the open";
  EXPECT_LE(KwpLayout::formatAttempts() - before, 312 + 2 * doc()->getPageCount() + 8);

  std::vector<Placed> previous = placement();
  int steps = 0;
  while (!doc()->isLoaded() && steps < 1000) {
    int32_t pagesBefore = doc()->getPageCount();
    before = KwpLayout::formatAttempts();
    ASSERT_EQ(doc()->continueLoading(kNoPageLimit), 1);
    ++steps;
    int64_t attempts = KwpLayout::formatAttempts() - before;
    std::vector<Placed> now = placement();
    int32_t added = static_cast<int32_t>(now.size() - previous.size());
    int32_t waiting = 0;  // left pending by the step before (its page limit)
    for (const Placed& p : previous) waiting += p.laidOut ? 0 : 1;
    int32_t newPages = doc()->getPageCount() - pagesBefore;
    SCOPED_TRACE("step " + std::to_string(steps));
    ASSERT_GT(added, 0);
    ASSERT_GE(newPages, 0);
    // A line is formatted once, once more when it moves to a new page; the
    // two lines before the slice are looked at again. Nothing earlier is.
    EXPECT_LE(attempts, waiting + added + 2 * newPages + 8);
    // Earlier lines kept their pages and positions.
    for (size_t i = 0; i < previous.size(); ++i) {
      ASSERT_EQ(now[i].line, previous[i].line);
      if (!previous[i].laidOut) continue;
      ASSERT_EQ(now[i].page, previous[i].page) << "line " << i + 1;
      ASSERT_EQ(now[i].top, previous[i].top) << "line " << i + 1;
    }
    for (const Placed& p : now) ASSERT_TRUE(p.laidOut) << "no limit: all is laid out";
    previous = now;
  }
  EXPECT_GT(steps, 10);
  EXPECT_EQ(doc()->getPageCount(), (kLines + 44) / 45);
  expectPagedInOrder(kLines);
}

TEST_F(KwpTextPagingTest, AStepStoppedAtItsPageLimitIsResumedByTheNext) {
  const int32_t kLines = 2000;
  std::string path = writeLines("limit.txt", kLines);
  ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 1), 1);
  // Page 1 wanted: layout goes to page 7 and leaves the rest of the slices
  // read pending.
  ASSERT_EQ(doc()->continueLoading(1), 1);
  EXPECT_LE(doc()->getPageCount(), 8);
  EXPECT_EQ(doc()->m_nLoadedPages, doc()->getPageCount() < 7 ? doc()->getPageCount() : 7);
  KwpLine* last = doc()->getLastBodyLine();
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(KwpLineState::pending(last));
  ASSERT_TRUE(loadAll());
  EXPECT_EQ(doc()->getPageCount(), (kLines + 44) / 45);
  expectPagedInOrder(kLines);
}

TEST_F(KwpTextPagingTest, TheLastSliceIsLaidOutToTheEndWhateverThePageLimit) {
  // Seven slices; the last comes in under a page limit far behind it.
  const int32_t kLines = 6 * 52 * 7;
  std::string path = writeLines("lastlimit.txt", kLines);
  ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 1), 1);
  for (int guard = 0; !doc()->isLoaded() && guard < 100; ++guard) {
    ASSERT_EQ(doc()->continueLoading(1), 1);
  }
  ASSERT_TRUE(doc()->isLoaded());
  EXPECT_EQ(doc()->continueLoading(kNoPageLimit), 0) << "nothing is left to load";
  EXPECT_EQ(doc()->getPageCount(), (kLines + 44) / 45);
  expectPagedInOrder(kLines);
}

TEST_F(KwpTextPagingTest, ShortAndEmptyTextsAreLaidOutByTheOpen) {
  std::string path = writeLines("one.txt", 1);
  ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 1), 1);
  EXPECT_TRUE(doc()->isLoaded());
  EXPECT_EQ(doc()->getPageCount(), 1);
  expectPagedInOrder(1);

  std::string empty = testing::TempDir() + "kwp_paging_empty.txt";
  { std::ofstream out(empty, std::ios::binary); }
  ASSERT_EQ(doc()->openFile(nullptr, empty.c_str(), 7, 1), 1);
  EXPECT_TRUE(doc()->isLoaded());
  EXPECT_EQ(doc()->getPageCount(), 1);
}

// 2,700 lines: 60 pages, past the size below which a relayout keeps its
// keep rules and runs to the end.
constexpr int32_t kLongText = 2700;

TEST_F(KwpTextPagingTest, AParagraphMarkAtTheStartLeavesLaterPagesPendingUntilTheyAreLaidOut) {
  std::string path = writeLines("defer.txt", kLongText);
  // The same edit laid out at once: the layout every later page must get.
  openAndBreakFirstLine(path, 0);
  EXPECT_EQ(KwpLayout::pendingPage(doc()), 0);
  const std::vector<Shown> whole = shown();
  const int32_t pages = doc()->getPageCount();
  ASSERT_EQ(pages, (kLongText + 1 + 44) / 45);

  openAndBreakFirstLine(path, 2);
  // The edit stopped at the first line of page 3: it and the pages after it
  // wait for the layout job.
  EXPECT_EQ(KwpLayout::pendingPage(doc()), 3);
  EXPECT_TRUE(anyPendingFrom(placement(), 3));
  for (const Placed& p : placement()) {
    if (p.page > 2) break;
    EXPECT_TRUE(p.laidOut) << "page " << p.page << " is laid out";
  }
  // What a painter of page 10 asks for: the pages up to it, no further.
  EXPECT_EQ(KwpLayout::layoutPendingPages(doc(), 10), 1);
  EXPECT_EQ(KwpLayout::pendingPage(doc()), 11);
  const std::vector<Shown> part = shown();
  for (size_t i = 0; i < part.size() && part[i].page <= 10; ++i) {
    ASSERT_EQ(part[i], whole[i]) << "line " << i;
  }
  // The rest: the same pages as the relayout done at once.
  EXPECT_EQ(KwpLayout::layoutPendingPages(doc(), 0), 0);
  EXPECT_EQ(KwpLayout::pendingPage(doc()), 0);
  EXPECT_EQ(doc()->getPageCount(), pages);
  EXPECT_TRUE(shown() == whole);
  EXPECT_FALSE(anyPendingFrom(placement(), 1));
}

TEST_F(KwpTextPagingTest, UndoWhilePagesArePendingGivesBackTheLayoutBefore) {
  std::string path = writeLines("undo.txt", kLongText);
  ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 1), 1);
  ASSERT_TRUE(loadAll());
  const std::vector<Shown> before = shown();
  const int32_t pages = doc()->getPageCount();

  openAndBreakFirstLine(path, 2);
  ASSERT_NE(KwpLayout::pendingPage(doc()), 0);
  {
    KwpLayout::DeferScope defer(doc(), 2);
    ASSERT_EQ(doc()->m_undo.undo(doc(), &doc()->m_view), 1);
  }
  KwpLayout::layoutPendingPages(doc(), 0);
  EXPECT_EQ(KwpLayout::pendingPage(doc()), 0);
  EXPECT_EQ(doc()->getPageCount(), pages);
  EXPECT_TRUE(shown() == before);
  expectPagedInOrder(kLongText);

  // Two marks, the second typed while the first one's pages are pending,
  // both undone before anything else is laid out.
  openAndBreakFirstLine(path, 2);
  {
    KwpLayout::DeferScope defer(doc(), 2);
    ASSERT_EQ(doc()->m_caret.insertChar(10, 0, 0, true, true), 1);
    doc()->m_undo.undo(doc(), &doc()->m_view);
    doc()->m_undo.undo(doc(), &doc()->m_view);
  }
  KwpLayout::layoutPendingPages(doc(), 0);
  EXPECT_TRUE(shown() == before);
}

}  // namespace
