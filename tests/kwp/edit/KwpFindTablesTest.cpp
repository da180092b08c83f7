// Find and replace through tables: the search enters a table at its anchor,
// walks its cells in order and goes on in the text after it; replace-all
// over a cell whose text does not fit its row lays the cell out again once
// and ends.
#include <gtest/gtest.h>

#include <string>

#include "common/context/KibTry.h"
#include "kwp/base/KwpTimeSlice.h"
#include "kwp/edit/KwpFindReplace.h"
#include "kwp/layout/KwpFrameFixture.h"
#include "kwp/layout/KwpRelayout.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/caret/KwpView.h"

namespace {

// The layout's time checks, counted; past the bound the work is cut as a
// spent time slice would cut it (a walk that never ends fails the test
// instead of hanging it).
struct CheckBound {
  KrEngineContext* context;
  int64_t bound;
  int64_t checks = 0;
};

void countCheck(void* user, int32_t) {
  CheckBound* b = static_cast<CheckBound*>(user);
  if (++b->checks > b->bound) KibRaise(b->context, kKwpTimeSliceCode);
}

class KwpFindTablesTest : public KwpFrameTest {
 protected:
  void SetUp() override {
    KwpFrameTest::SetUp();
    doc()->m_nViewKind = 1;
    view()->resX = view()->resY = 96;
    view()->setSurfaceSize(800, 600);
  }

  KwpView* view() { return &doc()->m_view; }

  KwpLine* ascii(KwpFrame* frame, const std::string& s) {
    return paragraph(frame, std::u16string(s.begin(), s.end()));
  }
  // A paragraph holding only the anchor of `table`.
  void anchorLine(KwpFrame* table) {
    KwpLine* l = line(body(), {anchor(table), text(10)});
    l->setFlag(kKwpLineNeedsLayout, 1);
  }

  // The frame's text, '|' for a paragraph mark.
  static std::string textOf(KwpFrame* frame) {
    std::string s;
    KwpLinkedText* list = frame->linkedText();
    for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        const uint16_t c = l->getAt(i)->code;
        s += c == 10 ? '|' : c < 127 ? static_cast<char>(c) : '#';
      }
    }
    return s;
  }

  int32_t hits(const std::u16string& p) {
    KwpFindAllReplace f;
    f.findAll(reinterpret_cast<const uint16_t*>(p.data()), static_cast<int32_t>(p.size()), false, false);
    return f.resultCount();
  }

  // Replace-all under a bound of layout time checks; -1 when the bound cut it.
  int32_t replaceAll(const std::u16string& from, const std::u16string& to) {
    KwpFindReplace f;
    f.setFindText(reinterpret_cast<const uint16_t*>(from.data()), static_cast<int32_t>(from.size()));
    f.setReplaceText(reinterpret_cast<const uint16_t*>(to.data()), static_cast<int32_t>(to.size()));
    CheckBound bound{context(), 10000};
    KwpLayout::setTimeCheckHook(&countCheck, &bound);
    int32_t n = -1;
    KIB_TRY(context()) { n = f.replaceAll(view()); }
    KIB_CATCH(failure) { EXPECT_EQ(failure.code(), kKwpTimeSliceCode); }
    KwpLayout::setTimeCheckHook(nullptr, nullptr);
    return n;
  }
};

TEST_F(KwpFindTablesTest, TheSearchWalksEveryCellAndGoesOnAfterTheTable) {
  ascii(body(), "x1 before");
  KwpFrame* table = floating(kKwpFrameTable, KrRect(1440, 2000, 9440, 2000), true);
  // Cells "0,0" "0,1" "1,0" "1,1": four 1s.
  tables().addTable(table, 2, 2, 400, 7);
  anchorLine(table);
  ascii(body(), "after 1 and 1");
  layoutAll(body());
  doc()->m_caret.setLine(body()->linkedText()->first(), 0, kKwpCaretInsert, true, true);
  EXPECT_EQ(hits(u"1"), 7) << "the text after the table is searched too";
  EXPECT_EQ(replaceAll(u"1", u"9"), 7);
  EXPECT_EQ(hits(u"1"), 0);
  EXPECT_EQ(KwpFakeTables::textOf(tables().cell(table, 1, 1)), "9,9");
  EXPECT_EQ(textOf(body()).find('1'), std::string::npos) << textOf(body());
}

TEST_F(KwpFindTablesTest, ReplaceAllInACellTooSmallForItsTextEnds) {
  KwpFrame* table = floating(kKwpFrameTable, KrRect(1440, 2000, 5440, 2000), true);
  tables().addTable(table, 1, 1, 4000, 8);
  KwpFrame* cell = tables().cell(table, 0, 0);
  cell->setPage(page(), 0);
  clearFrame(cell);
  // One paragraph of several lines, laid out while the row is tall enough.
  std::string words;
  for (int i = 0; i < 20; ++i) words += "aaaaa ";
  ascii(cell, words);
  ascii(cell, "last a");
  layoutAll(cell);
  ascii(body(), "x before");
  anchorLine(table);
  layoutAll(body());
  // The row shrinks to two lines: the paragraph's later lines do not fit,
  // and replacing in them leaves lines pending behind the frame's end.
  tables().setRowHeight(table, 500);
  doc()->m_caret.setLine(body()->linkedText()->first(), 0, kKwpCaretInsert, true, true);
  EXPECT_EQ(replaceAll(u"a", u"bb"), 102) << "every hit once, and the relayout ends";
  EXPECT_EQ(hits(u"a"), 0);
  EXPECT_EQ(textOf(cell).find('a'), std::string::npos) << textOf(cell);
}

}  // namespace

// The hit a find-all shows first is the match the search finds next from
// the caret, also when that lies in a table after the caret's paragraph;
// only hits of the caret's own frame were looked at, so a caret after the
// last hit of its paragraph skipped the table's hits.
TEST_F(KwpFindTablesTest, FindAllShowsFirstTheNextMatchFromTheCaret) {
  ascii(body(), "x1 before");
  KwpFrame* table = floating(kKwpFrameTable, KrRect(1440, 2000, 9440, 2000), true);
  tables().addTable(table, 2, 2, 400, 7);
  anchorLine(table);
  KwpLine* after = ascii(body(), "after 1 and 1");
  layoutAll(body());
  KwpLine* first = body()->linkedText()->first();
  // Hits in text order: "x1" (0), the cells "0,1", "1,0", "1,1" twice (1-4),
  // the paragraph after the table (5, 6).
  const struct {
    const char* name;
    KwpLine* line;
    int32_t offset;
    int32_t shown;
  } cases[] = {
      {"at the start", first, 0, 0},
      {"past the first hit: the table's first", first, 3, 1},
      {"between the last two", after, 7, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    doc()->m_caret.setLine(c.line, c.offset, kKwpCaretInsert, true, true);
    KwpFindAllReplace f;
    EXPECT_EQ(f.findAll(reinterpret_cast<const uint16_t*>(u"1"), 1, false, false), c.shown);
    EXPECT_EQ(f.resultCount(), 7);
  }
}
