// Find and replace over a laid-out body text: matching rules (case, whole
// words, Vietnamese composition, numbering labels), forward and backward
// steps, the wrap at the end of the text and the run's end, replace one,
// replace all as one undo step, and the find-all list.
#include <gtest/gtest.h>

#include "common/context/KrEngineContext.h"

#include "kwp/base/KwpTimeSlice.h"

#include <string>
#include <vector>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/edit/KwpFindReplace.h"
#include "kwp/model/undo/KwpUndoFormat.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/layout/KwpLayoutFixture.h"
#include "kwp/model/caret/KwpView.h"

namespace {

class KwpFindReplaceTest : public KwpLayoutTest {
 protected:
  void SetUp() override {
    KwpLayoutTest::SetUp();
    doc()->m_nViewKind = 1;
    view()->resX = view()->resY = 96;
    view()->setSurfaceSize(800, 600);
  }

  KwpView* view() { return &doc()->m_view; }
  KwpCaret& caret() { return doc()->m_caret; }

  void text(const std::vector<std::u16string>& paragraphs) {
    clearFrame(body());
    for (const std::u16string& p : paragraphs) paragraph(body(), p);
    layoutAll(body());
    caret().setLine(body()->linkedText()->first(), 0, kKwpCaretInsert, true, true);
  }
  void ascii(const std::vector<std::string>& paragraphs) {
    std::vector<std::u16string> u;
    for (const std::string& p : paragraphs) u.emplace_back(p.begin(), p.end());
    text(u);
  }

  // The body's text, '|' for a paragraph mark.
  std::string all() {
    std::string s;
    KwpLinkedText* list = body()->linkedText();
    for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        const uint16_t c = l->getAt(i)->code;
        s += c == 10 ? '|' : c < 127 ? static_cast<char>(c) : '#';
      }
    }
    return s;
  }

  std::string selected() {
    uint16_t buffer[4096];
    const int32_t n = view()->getSelectedText(buffer, 4096);
    std::string s;
    for (int32_t i = 0; i < n; ++i) s += buffer[i] < 127 ? static_cast<char>(buffer[i]) : '#';
    return s;
  }

  void pattern(KwpFindReplace* f, const std::u16string& p) {
    f->setFindText(reinterpret_cast<const uint16_t*>(p.data()), static_cast<int32_t>(p.size()));
  }
  void replacement(KwpFindReplace* f, const std::u16string& p) {
    f->setReplaceText(reinterpret_cast<const uint16_t*>(p.data()), static_cast<int32_t>(p.size()));
  }

  int32_t count(const std::u16string& p, bool matchCase, bool wholeWord) {
    KwpFindAllReplace f;
    f.findAll(reinterpret_cast<const uint16_t*>(p.data()), static_cast<int32_t>(p.size()), matchCase,
              wholeWord);
    return f.resultCount();
  }
};

TEST_F(KwpFindReplaceTest, MatchingRulesTable) {
  text({u"Concat the cat; CAT! scatter", u"Vie\u0302\u0301t and Vi\u1EBFt", u"e\u0301 and \u00E9"});
  struct Row {
    std::u16string pattern;
    bool matchCase, wholeWord;
    int32_t hits;
  } rows[] = {
      {u"cat", false, false, 4},       {u"cat", true, false, 3},  {u"cat", false, true, 2},
      {u"CAT", true, true, 1},         {u"a", false, false, 6},   {u"xyz", false, false, 0},
      // The precomposed letter against its decomposed form, both ways.
      {u"\u1EBF", false, false, 1},    {u"\u00E9", false, false, 2},
      {u"e\u0301", false, false, 2},   {u"Concat the", false, false, 1},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(count(r.pattern, r.matchCase, r.wholeWord), r.hits)
        << std::string(r.pattern.begin(), r.pattern.end()) << " case " << r.matchCase << " word "
        << r.wholeWord;
  }
}

TEST_F(KwpFindReplaceTest, NumberingLabelsAndMarksNeverMatch) {
  ascii({"1.\tone item"});
  KwpLine* l = body()->linkedText()->first();
  // The label "1." and its tab are numbering cells.
  for (int32_t i = 0; i < 3; ++i) l->getAt(i)->setFlags(8);
  EXPECT_EQ(count(u"1.", false, false), 0);
  EXPECT_EQ(count(u"one", false, false), 1);
}

TEST_F(KwpFindReplaceTest, FindStepsForwardWrapsOnceAndReportsTheEndOfTheRun) {
  ascii({"alpha beta", "gamma beta delta"});
  KwpFindReplace f;
  pattern(&f, u"beta");
  // The caret after the first hit: the second hit comes first, then the
  // first one after the wrap, then the run is over.
  caret().setLine(body()->linkedText()->first(), 7, kKwpCaretInsert, true, true);
  EXPECT_EQ(f.findCommand(view(), false, false), 1);
  EXPECT_EQ(selected(), "beta");
  KwpLine* second = body()->linkedText()->nextInList(body()->linkedText()->first());
  EXPECT_EQ(caret().caretLine, second);
  EXPECT_EQ(f.findCommand(view(), false, false), 1);
  EXPECT_EQ(caret().caretLine, body()->linkedText()->first());
  EXPECT_TRUE(f.hasWrapped());
  EXPECT_EQ(f.findCommand(view(), false, false), 16);
  // Nothing at all: 2.
  KwpFindReplace none;
  pattern(&none, u"omega");
  EXPECT_EQ(none.findCommand(view(), false, false), 2);
}

// In search modes 2 and 3 the scan reports its progress: 8 for each
// fifteenth of the document's height the scanned lines pass; other modes
// report none.
TEST_F(KwpFindReplaceTest, SearchModesTwoAndThreeReportProgress) {
  std::vector<std::string> paragraphs(40, "plain words only");
  paragraphs.push_back("the needle at last");
  ascii(paragraphs);
  struct Case {
    uint8_t mode;
    bool reports;
  };
  for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, true}}) {
    KwpFindReplace f;
    pattern(&f, u"needle");
    f.searchMode = c.mode;
    caret().setLine(body()->linkedText()->first(), 0, kKwpCaretInsert, true, true);
    KwpSetProgress(0);
    EXPECT_EQ(f.findCommand(view(), false, false), 1) << int(c.mode);
    const int32_t progress = KrGetContext()->m_status.nProgress;
    if (c.reports) {
      EXPECT_GT(f.progressStep, 0) << int(c.mode);
      EXPECT_EQ(progress, std::min(100, 8 * f.progressStep)) << int(c.mode);
    } else {
      EXPECT_EQ(f.progressStep, 0) << int(c.mode);
      EXPECT_EQ(progress, 0) << int(c.mode);
    }
  }
}

TEST_F(KwpFindReplaceTest, BackwardSearchFindsTheHitBeforeTheCaret) {
  ascii({"one two one two one"});
  KwpFindReplace f;
  pattern(&f, u"one");
  f.backward = 1;
  caret().setLine(body()->linkedText()->first(), 12, kKwpCaretInsert, true, true);
  EXPECT_EQ(f.findCommand(view(), false, false), 1);
  EXPECT_EQ(caret().anchorOffset, 8);
  EXPECT_EQ(f.findCommand(view(), false, false), 1);
  EXPECT_EQ(caret().anchorOffset, 0);
}

TEST_F(KwpFindReplaceTest, ReplaceAllIsOneUndoStepAndUndoRestoresTheText) {
  std::vector<std::string> paras;
  for (int i = 0; i < 120; ++i) paras.push_back("the cat and the dog " + std::to_string(i));
  ascii(paras);
  const std::string original = all();
  KwpFindReplace f;
  pattern(&f, u"the");
  replacement(&f, u"a");
  // More hits than a step holds records.
  EXPECT_EQ(f.replaceAll(view()), 240);
  EXPECT_EQ(count(u"the", false, false), 0);
  EXPECT_EQ(all().find("the"), std::string::npos);
  EXPECT_EQ(doc()->m_undo.undoStack().count(), 1);
  EXPECT_EQ(view()->undoCommand(), 1);
  EXPECT_EQ(all(), original);
  EXPECT_EQ(view()->redoCommand(), 1);
  EXPECT_EQ(count(u"the", false, false), 0);
  EXPECT_EQ(view()->undoCommand(), 1);
  EXPECT_EQ(all(), original);
}

TEST_F(KwpFindReplaceTest, ReplaceByTextHoldingThePatternEndsTheRun) {
  // The only hit is replaced by text that holds the pattern: the run comes
  // back to its start once and ends instead of replacing forever.
  ascii({"x a y"});
  KwpFindReplace f;
  pattern(&f, u"a");
  replacement(&f, u"ba");
  EXPECT_EQ(f.findCommand(view(), false, false), 1);
  int32_t r = 0, calls = 0;
  do {
    r = f.replaceCommand(view(), false);
  } while (r == 51 && ++calls < 20);
  EXPECT_LT(calls, 3);
  EXPECT_EQ(all(), "x ba y|");
  // Replace-all never meets its own replacements.
  KwpFindReplace g;
  pattern(&g, u"a");
  replacement(&g, u"aa");
  EXPECT_EQ(g.replaceAll(view()), 1);
  EXPECT_EQ(all(), "x baa y|");
}

TEST_F(KwpFindReplaceTest, LongerReplacementInALongLineKeepsEveryCell) {
  std::string line(1000, 'x');
  for (int i = 0; i < 1000; i += 50) line[static_cast<size_t>(i)] = 'q';
  ascii({line});
  KwpFindReplace f;
  pattern(&f, u"q");
  replacement(&f, u"QQQQQQQQQQ");
  EXPECT_EQ(f.replaceAll(view()), 20);
  const std::string now = all();
  EXPECT_EQ(now.size(), 1000u + 20u * 9u + 1u);
  EXPECT_EQ(std::count(now.begin(), now.end(), 'Q'), 200);
  // The layout still cuts the text into lines of the frame's width.
  int32_t lines = 0;
  for (KwpLine* l = body()->linkedText()->first(); l != nullptr; l = body()->linkedText()->nextInList(l)) {
    ++lines;
    EXPECT_FALSE(l->needsLayout());
  }
  EXPECT_GT(lines, 1);
}

TEST_F(KwpFindReplaceTest, FindAllListsEveryHitAndResolvesThem) {
  ascii({"one", "two one", "three"});
  // The caret on the second paragraph: its hit is the one to show first.
  caret().setLine(body()->linkedText()->nextInList(body()->linkedText()->first()), 1, kKwpCaretInsert,
                  true, true);
  KwpFindAllReplace f;
  EXPECT_EQ(f.findAll(reinterpret_cast<const uint16_t*>(u"one"), 3, false, false), 1);
  ASSERT_EQ(f.resultCount(), 2);
  KwpTextPos s, e;
  ASSERT_TRUE(f.resolveHit(doc(), 1, &s, &e));
  EXPECT_EQ(s.offset, 4);
  EXPECT_EQ(e.offset, 7);
  // One hit answers 0; none answers -1.
  KwpFindAllReplace g;
  EXPECT_EQ(g.findAll(reinterpret_cast<const uint16_t*>(u"three"), 5, false, false), 0);
  EXPECT_EQ(g.resultCount(), 1);
  EXPECT_EQ(g.findAll(reinterpret_cast<const uint16_t*>(u"four"), 4, false, false), -1);
  EXPECT_EQ(g.findAll(nullptr, 0, false, false), -1);
}

TEST_F(KwpFindReplaceTest, ASelectionBecomesThePatternCutAt129) {
  std::string longWord(200, 'k');
  ascii({longWord + " end"});
  caret().setLine(body()->linkedText()->first(), 0, kKwpCaretInsert, true, true);
  caret().setSelection(body()->linkedText()->first(), 0, -1);
  KwpLine* first = body()->linkedText()->first();
  caret().setLine(first, 0, kKwpCaretText, false, false);
  caret().setSelection(first, 0, -1);
  // Select the whole word through the flow (it spans lines).
  KwpTextPos end;
  end.set(first, 0);
  for (int i = 0; i < 200; ++i) end.moveNext(false);
  caret().setLine(end.line, end.offset, kKwpCaretText, false, false);
  caret().setSelection(first, 0, -1);
  caret().mode = kKwpCaretText;
  KwpFindReplace f;
  f.findCommand(view(), false, false);
  EXPECT_EQ(f.findLength, 129);
}

}  // namespace

namespace {

// Without a caret a slide document is searched from the first text frame
// of the slide shown, a text document from the start of its text.
TEST_F(KwpFindReplaceTest, WithoutACaretASlideIsSearchedFromItsFirstTextFrame) {
  struct Case {
    const char* name;
    uint8_t viewKind;
    bool inBox;
  } cases[] = {{"slide document", 3, true}, {"text document", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ascii({"body two"});
    KwpFrame* box = new KwpFrame();
    box->m_nType = kKwpFrameTextBox;
    box->setContent(box->createContent(kKwpFrameTextBox));
    box->setId(doc()->issueFrameId(), 0);
    box->m_rect = KrRect(2000, 2000, 8000, 4000);
    doc()->m_floatFrames.insertByOrder(box, kKwpOrderAppend);
    box->setPage(page(), 0);
    paragraph(box, u"box two");
    layoutAll(box);
    doc()->m_nViewKind = c.viewKind;
    caret().setLine(nullptr, 0, kKwpCaretNone, false, false);
    caret().mode = kKwpCaretNone;
    KwpFindReplace f;
    pattern(&f, u"two");
    EXPECT_EQ(f.findCommand(view(), false, false), 1);
    ASSERT_NE(caret().caretLine, nullptr);
    EXPECT_EQ(caret().caretLine->ownerFrame() == box, c.inBox);
    doc()->m_floatFrames.remove(box);
    doc()->m_nViewKind = 1;
  }
}

}  // namespace
