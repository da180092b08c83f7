// DOCX paragraph frames: paragraphs with w:framePr stand in a text frame of
// their own, placed by their anchors, offsets and alignments and anchored
// in the paragraph that follows them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"
#include "officex/docx/DocxFramePr.h"
#include "officex/docx/DocxLoader.h"
#include "tests/KrCorpusFiles.h"
#include "tests/officex/DocxDocTest.h"
#include "tests/officex/DocxTestPackage.h"
#include "tests/officex/DocxTestText.h"

namespace {

// Both arguments go into the XML as they are, without escaping, so the text must not hold
// characters such as < or &. With an empty text the run still stands there with an empty w:t,
// which one header case below uses.
std::string para(const std::string& framePr, const std::string& text) {
  return "<w:p><w:pPr>" + framePr + "</w:pPr><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

// A paragraph without properties asks for no frame. It stays in the body's flow and serves as the
// paragraph that frames and positioned tables can anchor in.
std::string plain(const std::string& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; }

// Text without its last paragraph end.
std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  // The loop strips a whole run of line ends at the tail and leaves the inner ones: "one\ntwo\n\n"
  // becomes "one\ntwo". A line that holds nothing but its paragraph end becomes an empty string,
  // which the cases for added paragraphs compare with.
  return s;
}

}  // namespace

// Shared ground for the frame tests: a test opens a small body, walks the body lines for object
// characters and resolves each one to its frame. The frame pointers belong to the document that is
// open at that moment, so a test that opens a second body asks for its frames again.
class DocxFrameTest : public DocxDocTest {
 protected:
  void open(const std::string& body) { openBody(body, "docx_frame"); }

  // The frames (tables left out) anchored in the body, with the text of the body line that
  // holds each anchor.
  struct Anchored {
    // Null when an object character's code finds no frame in the document, so callers check it
    // before use.
    KwpFrame* frame;
    std::string line;
  };
  // Frames come in the order of their anchors: line by line along the flow, then by character
  // within the line. The tests rely on this order when they compare the list with the expected
  // texts by index.
  std::vector<Anchored> anchoredFrames() {
    std::vector<Anchored> out;
    for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
      std::string text;
      bool textRead = false;
      for (int32_t i = 0; i < l->getCount(); ++i) {
        const KwpChar* c = l->getAt(i);
        // Whether a character is an object is told by its property record, not by the character
        // itself. Only for an object is the code read here as a frame id.
        if (KwpChar::recordIn(&doc()->m_charProps, c->propIndex).kind != kKwpCharObject) continue;
        KwpFrame* f = doc()->findFrameById(c->code);
        // A code that finds no frame is not skipped: it goes into the list with a null frame, so
        // the test's own null check fails instead of the frame just being absent.
        if (f != nullptr && f->table() != nullptr) continue;  // tables stand apart
        // The line's text is read at its first frame and reused for the others. Many frames can
        // share one line, as the 1001 of the long run below do, and the text would otherwise be
        // built again for each.
        if (!textRead) text = trimmed(DocxTextOfLine(doc(), l, 0));
        textRead = true;
        out.push_back({f, text});
      }
    }
    return out;
  }

  // The frame's lines are joined in list order. The line ends come from the text of each line, so
  // two framed paragraphs read "one\ntwo". A null frame or one without linked text gives an empty
  // string, which lets callers use it in messages without a check.
  std::string frameText(KwpFrame* f) {
    KwpLinkedText* text = f != nullptr ? f->linkedText() : nullptr;
    std::string s;
    for (KwpLine* l = text != nullptr ? text->first() : nullptr; l != nullptr; l = text->nextInList(l)) {
      s += DocxTextOfLine(doc(), l, 0);
    }
    return trimmed(s);
  }
};

TEST(DocxFramePrTest, AttributesReadAndCompared) {
  // Names and values take turns in one array, and a null pointer ends it. The negative w:y shows
  // that the sign is kept.
  const char* attrs[] = {"w:w", "2000", "w:h", "500", "w:hAnchor", "margin", "w:vAnchor", "page",
                         "w:x", "720", "w:y", "-40", "w:wrap", "notBeside", "w:xAlign", "center",
                         "w:yAlign", "inline", "w:hSpace", "180", "w:hRule", "exact", nullptr};
  XmlElementInfo e{};
  e.name = "w:framePr";
  e.attributes = attrs;
  DocxFramePr fp;
  EXPECT_TRUE(fp.read(&e));
  EXPECT_EQ(fp.width, 2000);
  EXPECT_EQ(fp.height, 500);
  EXPECT_EQ(fp.hAnchor, DocxFramePr::kMargin);
  EXPECT_EQ(fp.vAnchor, DocxFramePr::kPage);
  EXPECT_EQ(fp.x, 720);
  EXPECT_EQ(fp.y, -40);
  EXPECT_EQ(fp.wrap, DocxFramePr::kWrapNotBeside);
  EXPECT_EQ(fp.xAlign, DocxFramePr::kCenter);
  EXPECT_EQ(fp.yAlign, DocxFramePr::kInline);
  EXPECT_TRUE(fp.exactHeight());
  EXPECT_FALSE(fp.framed()) << "an inline frame flows with the text";
  DocxFramePr copy = fp;
  EXPECT_TRUE(copy == fp);
  // One differing field is enough to make two property sets unequal, here the height rule alone.
  copy.heightRule.clear();
  EXPECT_FALSE(copy == fp);

  // Unknown drop-cap and height-rule names are refused and keep their
  // defaults; everything else is still read.
  const char* bad[] = {"w:dropCap", "sideways", "w:hRule", "sometimes", "w:w", "900", nullptr};
  // The element is reused with other attributes but read into a fresh object, so nothing from the
  // first read can hide a missing default. The width stands after both refused names, so 900 shows
  // that reading goes on past them.
  e.attributes = bad;
  DocxFramePr other;
  EXPECT_FALSE(other.read(&e));
  EXPECT_TRUE(other.dropCap.empty());
  EXPECT_TRUE(other.heightRule.empty());
  EXPECT_EQ(other.width, 900);
  EXPECT_TRUE(other.framed());
}

// Each case opens its own body and checks three things: which frames were made and what they hold,
// which line anchors them, and the place, size and wrap of the first one.
TEST_F(DocxFrameTest, FramedParagraphsStandInTheirFrameAtTheirPlace) {
  // Measures are in twips, twentieths of a point. Both anchors are the page, so the offsets are
  // the frame's corner itself: left 2000, top 3000, right 5000 and, with the exact height of 800,
  // bottom 3800.
  const std::string pageFrame =
      "<w:framePr w:w=\"3000\" w:h=\"800\" w:hRule=\"exact\" w:hAnchor=\"page\" "
      "w:vAnchor=\"page\" w:x=\"2000\" w:y=\"3000\"/>";
  struct Case {
    const char* name;
    std::string body;
    // The length of this list is also the number of frames expected: equal properties on
    // neighbouring paragraphs give one entry with both texts, different ones give two entries.
    std::vector<std::string> frameTexts;  // per frame, in anchor order
    std::string anchorLine;               // the body line holding the first anchor
    // A left of -2 stands for a frame that ends at the right margin; its value is worked out from
    // the page once the file is open.
    int32_t left, top, width, height;     // the first frame; -1 not checked
    int32_t wrap;                         // the first frame's wrap mode
  } cases[] = {
      {"a fixed frame on the page", para(pageFrame, "boxed") + plain("after"), {"boxed"}, "after", 2000, 3000,
       3000, 800, 1},
      {"equal frames share one", para(pageFrame, "one") + para(pageFrame, "two") + plain("after"),
       {"one\ntwo"}, "after", 2000, 3000, 3000, 800, 1},
      {"different frames stay apart",
       para(pageFrame, "one") +
           para("<w:framePr w:w=\"1000\" w:hAnchor=\"page\" w:vAnchor=\"page\" w:x=\"9000\" w:y=\"3000\"/>",
                "two") +
           plain("after"),
       {"one", "two"}, "after", 2000, 3000, 3000, 800, 1},
      {"right against the margin, text above and below",
       para("<w:framePr w:w=\"2000\" w:hAnchor=\"margin\" w:xAlign=\"right\" w:wrap=\"notBeside\"/>", "rightward") +
           plain("after"),
       {"rightward"}, "after", -2, -1, 2000, -1, 2},
      {"a frame that ends the body gets a paragraph to stand on", plain("before") + para(pageFrame, "last"),
       {"last"}, "", 2000, 3000, 3000, 800, 1},
      {"a frame before a table anchors in the paragraph before it",
       plain("before") + para(pageFrame, "boxed") +
           "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>cell</w:t>"
           "</w:r></w:p></w:tc></w:tr></w:tbl>" +
           plain("after"),
       {"boxed"}, "before", 2000, 3000, 3000, 800, 1},
      {"a refused height rule keeps the frame and the rest",
       para("<w:framePr w:w=\"3000\" w:hRule=\"nonsense\" w:hAnchor=\"page\" w:vAnchor=\"page\" w:x=\"2000\" "
            "w:y=\"3000\"/>",
            "kept") +
           plain("after") + plain("more"),
       {"kept"}, "after", 2000, 3000, 3000, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.body);
    std::vector<Anchored> frames = anchoredFrames();
    // This stops the case on a wrong count. It keeps the index into the expected texts in range
    // and, as each case expects at least one frame, makes the later use of the first frame valid.
    ASSERT_EQ(frames.size(), c.frameTexts.size());
    for (size_t i = 0; i < frames.size(); ++i) {
      ASSERT_NE(frames[i].frame, nullptr);
      EXPECT_EQ(frames[i].frame->m_nType, kKwpFrameTextBox);
      EXPECT_FALSE(frames[i].frame->isInline());
      EXPECT_EQ(frameText(frames[i].frame), c.frameTexts[i]);
    }
    EXPECT_EQ(frames[0].line, c.anchorLine);
    // The framed text is not in the body's flow.
    const std::string body = DocxTextOfLines(doc(), doc()->getFirstBodyLine());
    // The search matches parts of words too, so the framed texts are words that do not occur
    // inside the plain ones of the same case.
    for (const std::string& t : c.frameTexts) EXPECT_EQ(body.find(t), std::string::npos) << body;
    KwpFrame* f = frames[0].frame;
    KwpPage* page = f->storedPage();
    ASSERT_NE(page, nullptr);
    // The right edge lies on the margin, so the left edge is the page width less the margin and
    // the frame's own width. On a page 12240 wide with a margin of 1440, a frame of 2000 would
    // start at 8800.
    const int32_t left = c.left == -2 ? page->getWidth() - page->getRightMargin() - c.width : c.left;
    EXPECT_EQ(f->m_rect.left, left);
    if (c.top >= 0) {
      EXPECT_EQ(f->m_rect.top, c.top);
    }
    EXPECT_EQ(f->m_rect.right - f->m_rect.left, c.width);
    if (c.height >= 0) {
      EXPECT_EQ(f->m_rect.bottom - f->m_rect.top, c.height);
    }
    // This also holds for the cases whose height is left open: a frame without a usable height
    // rule must still get some height from its text.
    EXPECT_GT(f->m_rect.bottom - f->m_rect.top, 0);
    // The wrap mode sits in bits 4 and 5 of the flags: 0x10 reads as 1 and 0x20 as 2. In these
    // cases notBeside gives 2, and a frame that names no wrap gives 1.
    EXPECT_EQ((f->m_nFlags0 >> 4) & 0x03, c.wrap);
    // The case is picked by the word "rest" in its name, which one name holds. Renaming that case
    // would silently drop this check.
    if (std::string(c.name).find("rest") != std::string::npos) {
      EXPECT_NE(body.find("more"), std::string::npos) << "the part is read to its end";
    }
  }
}

TEST_F(DocxFrameTest, AFrameWithoutSizeFitsItsText) {
  // Short text: the frame is narrower than the column and a line or two
  // tall; a long paragraph fills the column and grows the frame.
  const std::string fp = "<w:framePr w:hAnchor=\"text\" w:vAnchor=\"text\" w:y=\"1\"/>";
  open(para(fp, "short") + plain("after"));
  std::vector<Anchored> frames = anchoredFrames();
  ASSERT_EQ(frames.size(), 1u);
  KwpFrame* f = frames[0].frame;
  ASSERT_NE(f, nullptr);
  KwpPage* page = f->storedPage();
  // The width between the margins is the most a text-anchored frame could fill, and the short
  // frame is measured against it.
  const int32_t column = page->getWidth() - page->getLeftMargin() - page->getRightMargin();
  const int32_t shortWidth = f->m_rect.right - f->m_rect.left;
  EXPECT_GT(shortWidth, 100);
  // The bound is relative, so it holds for other page sizes: with a column of 9360 the frame must
  // stay below 2340.
  EXPECT_LT(shortWidth, column / 4);
  // No w:x is given, so a frame anchored to the text starts where the column does.
  EXPECT_EQ(f->m_rect.left, page->getLeftMargin());
  const int32_t shortHeight = f->m_rect.bottom - f->m_rect.top;
  EXPECT_GT(shortHeight, 100);
  EXPECT_LT(shortHeight, 800);
  EXPECT_EQ(frameText(f), "short") << "one line: the measured width takes the whole word";
  // One twip below the top of the paragraph it is anchored in (a line's
  // position is its baseline).
  KwpLine* anchorLine = f->m_pAnchorLine;
  ASSERT_NE(anchorLine, nullptr);
  KwpFrame* body = anchorLine->ownerFrame();
  ASSERT_NE(body, nullptr);
  // Line positions count from the owning frame's inner top, so the frame's top and its top inset
  // are added. Taking the ascent from the baseline gives the line's upper edge, and the last 1 is
  // the w:y of the frame. With a body top of 1440, no inset, a baseline at 220 and an ascent of
  // 200, the frame stands at 1461.
  EXPECT_EQ(f->m_rect.top, body->m_rect.top + body->m_textInsets[1] + anchorLine->m_nTop - anchorLine->m_nExtentA + 1);

  std::string words;
  // Sixty times twelve characters make 720, far more than one line of the column holds.
  for (int i = 0; i < 60; ++i) words += "framed words ";
  // Opening again replaces the document, so the frames and the page are fetched anew below. Of the
  // first run only the measured height, a plain number, is used again.
  open(para(fp, words) + plain("after"));
  frames = anchoredFrames();
  ASSERT_EQ(frames.size(), 1u);
  f = frames[0].frame;
  page = f->storedPage();
  ASSERT_NE(page, nullptr);
  EXPECT_LE(f->m_rect.right - f->m_rect.left, page->getWidth());
  // The height is compared with the one measured for the short text, not with a constant, so the
  // check does not depend on the font's line height.
  EXPECT_GT(f->m_rect.bottom - f->m_rect.top, 2 * shortHeight);
}

TEST_F(DocxFrameTest, ARightAlignedFrameWithoutSizeEndsWithItsTextAtTheMargin) {
  // A page number set in a frame at the right margin: the frame is as wide
  // as the number, its paragraph mark taking no room, so the number ends
  // at the margin.
  open(para("<w:framePr w:wrap=\"around\" w:vAnchor=\"text\" w:hAnchor=\"margin\" w:xAlign=\"right\" "
            "w:y=\"1\"/>",
            "12") +
       plain("after"));
  std::vector<Anchored> frames = anchoredFrames();
  ASSERT_EQ(frames.size(), 1u);
  KwpFrame* f = frames[0].frame;
  ASSERT_NE(f, nullptr);
  KwpPage* page = f->storedPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(f->m_rect.right, page->getWidth() - page->getRightMargin());
  KwpLine* l = f->linkedText() != nullptr ? f->linkedText()->first() : nullptr;
  ASSERT_NE(l, nullptr);
  // The entries are positions along the line. For "12" the first is where the 1 begins and the
  // third where the 2 ends and the paragraph mark begins, so at least three are needed.
  ASSERT_GE(l->m_cellX.count(), 3u);
  // The width of the two digits alone, without the paragraph mark.
  const int32_t text = l->m_cellX.at(2) - l->m_cellX.at(0);
  EXPECT_GT(text, 100);
  const int32_t width = f->m_rect.right - f->m_rect.left;
  EXPECT_GE(width, text);
  // 40 twips are two points of slack; a frame that kept the mark's width as well would be expected
  // to pass it.
  EXPECT_LE(width, text + 40) << "the frame keeps no room for its paragraph mark";
  EXPECT_EQ(frameText(f), "12");
}

// Two ways to ask for a frame and not get a text box: a vertical alignment of inline, and frame
// properties on a paragraph inside a table cell.
TEST_F(DocxFrameTest, InlineFramesAndCellsFlowWithTheText) {
  open(para("<w:framePr w:xAlign=\"left\" w:yAlign=\"inline\" w:wrap=\"auto\"/>", "inline") +
       "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc>" +
       para("<w:framePr w:w=\"1000\" w:hAnchor=\"page\" w:vAnchor=\"page\" w:x=\"0\" w:y=\"0\"/>", "cell") +
       "</w:tc></w:tr></w:tbl>" + plain("after"));
  // The table itself is left out by anchoredFrames, so an empty list passes here. What the loop
  // rules out is a text box anchored in the body.
  for (const Anchored& a : anchoredFrames()) {
    ASSERT_NE(a.frame, nullptr);
    EXPECT_NE(a.frame->m_nType, kKwpFrameTextBox) << frameText(a.frame);
  }
  const std::string body = DocxTextOfLines(doc(), doc()->getFirstBodyLine());
  EXPECT_NE(body.find("inline"), std::string::npos);
}

TEST_F(DocxFrameTest, CorpusFramedTextBoxHoldsItsParagraphs) {
  const std::string path = KrCorpusDir() + "/docx/checkboxes.docx";
  ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1);
  std::vector<Anchored> frames = anchoredFrames();
  KwpFrame* box = nullptr;
  for (const Anchored& a : frames) {
    // The box is known by its text and not by its index, so other frames in the file do not
    // matter.
    if (frameText(a.frame).find("Test a checkbox within a textbox") != std::string::npos) box = a.frame;
  }
  ASSERT_NE(box, nullptr);
  // Three paragraphs: an empty one, the text, an empty one.
  int32_t paragraphs = 0;
  for (KwpLine* l = box->linkedText()->first(); l != nullptr; l = box->linkedText()->nextInList(l)) {
    // Paragraph ends are counted, not lines, because a paragraph can wrap over several lines and
    // an empty one still has its end.
    if (l->isParaEnd()) ++paragraphs;
  }
  EXPECT_EQ(paragraphs, 3);
  const std::string body = DocxTextOfLines(doc(), doc()->getFirstBodyLine());
  EXPECT_EQ(body.find("within a textbox"), std::string::npos);
  EXPECT_NE(body.find("This is a small test for checkboxes"), std::string::npos);
}

TEST_F(DocxFrameTest, PositionedTablesFloatWhereTheySay) {
  // Builds a table of two rows and two columns. The width of 4000 and the columns of 2000 agree,
  // so the expected frame width is plain, and the position element is the one part that changes
  // between cases.
  auto table = [](const std::string& position) {
    auto cell = [](const char* t) {
      return std::string("<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>") + t +
             "</w:t></w:r></w:p></w:tc>";
    };
    return "<w:tbl><w:tblPr>" + position +
           "<w:tblW w:w=\"4000\" w:type=\"dxa\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"2000\"/>"
           "<w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr>" +
           cell("a1") + cell("b1") + "</w:tr><w:tr>" + cell("a2") + cell("b2") + "</w:tr></w:tbl>";
  };
  struct Case {
    const char* name;
    std::string position;
    int32_t left, top;  // -1 top not checked; -2 left at the right margin
  } cases[] = {
      {"on the page", "<w:tblpPr w:leftFromText=\"180\" w:rightFromText=\"180\" w:vertAnchor=\"page\" "
                      "w:horzAnchor=\"page\" w:tblpX=\"3000\" w:tblpY=\"5000\"/>",
       3000, 5000},
      {"right against the margin, below its paragraph",
       "<w:tblpPr w:leftFromText=\"180\" w:rightFromText=\"180\" w:vertAnchor=\"text\" w:horzAnchor=\"margin\" "
       "w:tblpXSpec=\"right\" w:tblpY=\"100\"/>",
       -2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(plain("before") + table(c.position) + plain("after") + plain("more"));
    KwpFrame* tf = nullptr;
    std::string anchor;
    // The walk is done here because anchoredFrames leaves tables out. Each body holds one table,
    // so the last match is the table wanted.
    for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        const KwpChar* ch = l->getAt(i);
        if (KwpChar::recordIn(&doc()->m_charProps, ch->propIndex).kind != kKwpCharObject) continue;
        KwpFrame* f = doc()->findFrameById(ch->code);
        if (f != nullptr && f->table() != nullptr) {
          tf = f;
          anchor = trimmed(DocxTextOfLine(doc(), l, 0));
        }
      }
    }
    ASSERT_NE(tf, nullptr);
    EXPECT_FALSE(tf->isInline());
    // Only the last five characters are compared, so text standing before "after" on the anchor
    // line does no harm. The size check matters because the length is unsigned: for a shorter text
    // the subtraction would wrap and substr would throw.
    EXPECT_EQ(anchor.substr(anchor.size() >= 5 ? anchor.size() - 5 : 0), "after")
        << "anchored in the paragraph after it: " << anchor;
    KwpPage* page = tf->storedPage();
    ASSERT_NE(page, nullptr);
    // 4000 is the table's own width. With a page of 12240 and a right margin of 1440, the left
    // edge comes to 6800.
    const int32_t left = c.left == -2 ? page->getWidth() - page->getRightMargin() - 4000 : c.left;
    EXPECT_EQ(tf->m_rect.left, left);
    if (c.top >= 0) {
      EXPECT_EQ(tf->m_rect.top, c.top);
    }
    EXPECT_EQ(tf->m_rect.right - tf->m_rect.left, 4000);
    EXPECT_EQ((tf->m_nFlags0 >> 4) & 0x03, 1) << "text goes round it";
    EXPECT_EQ(tf->m_outerMargins[0], 180);
    // Its cells moved with it.
    KwpTable* t = tf->table();
    ASSERT_NE(t->m_pFirstRow, nullptr);
    ASSERT_NE(t->m_pFirstRow->m_pFirstCell, nullptr);
    KwpFrame* cell = t->m_pFirstRow->m_pFirstCell->m_pFrame;
    ASSERT_NE(cell, nullptr);
    // Cell frames hold places of their own in the same coordinates as the table's frame. If the
    // table were moved without them, the first cell's corner would no longer meet the table's
    // corner.
    EXPECT_EQ(cell->m_rect.left, tf->m_rect.left);
    EXPECT_EQ(cell->m_rect.top, tf->m_rect.top);
    const std::string body = DocxTextOfLines(doc(), doc()->getFirstBodyLine());
    // The body's text still lists the cells row by row although the table floats.
    EXPECT_NE(body.find("a1\nb1\na2\nb2"), std::string::npos) << body;
  }
}

// A table placed a little above the top of the paragraph it is anchored in
// reaches into the line before: that line was laid out again below the
// table, taking the paragraph and the table down with it and leaving a
// table-high gap.
TEST_F(DocxFrameTest, ATableAboveItsParagraphLeavesTheLinesBeforeInPlace) {
  auto cell = [](const char* t) {
    return std::string(
               "<w:tc><w:tcPr><w:tcW w:w=\"4500\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>") +
           t + "</w:t></w:r></w:p></w:tc>";
  };
  // The offset of -28 asks for a place 1.4 points above the anchor paragraph. The table is 9000
  // wide and may not overlap others.
  const std::string table =
      "<w:tbl><w:tblPr><w:tblpPr w:leftFromText=\"180\" w:rightFromText=\"180\" "
      "w:vertAnchor=\"text\" w:horzAnchor=\"margin\" w:tblpY=\"-28\"/><w:tblOverlap w:val=\"never\"/>"
      "<w:tblW w:w=\"9000\" w:type=\"dxa\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"4500\"/>"
      "<w:gridCol w:w=\"4500\"/></w:tblGrid><w:tr>" +
      cell("a1") + cell("b1") + "</w:tr><w:tr>" + cell("a2") + cell("b2") + "</w:tr></w:tbl>";
  // The tops of the lines that end with each text, and the table's frame.
  auto tops = [this](const std::vector<std::string>& texts, KwpFrame** tf) {
    std::vector<int32_t> out(texts.size(), -1);
    for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
      const std::string text = trimmed(DocxTextOfLine(doc(), l, 0));
      for (size_t k = 0; k < texts.size(); ++k) {
        // The first line that ends with the text counts, as later ones find the slot filled. The
        // end is compared because the anchor line can carry more before its own words. The length
        // is tested first, since the unsigned subtraction would wrap for a shorter line.
        if (out[k] < 0 && text.size() >= texts[k].size() &&
            text.compare(text.size() - texts[k].size(), texts[k].size(), texts[k]) == 0) {
          // The line's position counts from its frame, so the frame's top is added to compare
          // lines with the table's rectangle. The value is the baseline, not the upper edge of the
          // line.
          out[k] = l->ownerFrame()->m_rect.top + l->m_nTop;
        }
      }
      // A null pointer switches the search for the table off, as for the body that has none.
      for (int32_t i = 0; tf != nullptr && i < l->getCount(); ++i) {
        const KwpChar* ch = l->getAt(i);
        if (KwpChar::recordIn(&doc()->m_charProps, ch->propIndex).kind != kKwpCharObject) continue;
        KwpFrame* f = doc()->findFrameById(ch->code);
        if (f != nullptr && f->table() != nullptr) *tf = f;
      }
    }
    return out;
  };
  open(plain("first") + plain("before") + plain("after") + plain("more"));
  // The same lines without the table give the reference positions. They are copied numbers and
  // stay valid when the next body is opened.
  const std::vector<int32_t> plainTops = tops({"first", "before"}, nullptr);
  open(plain("first") + plain("before") + table + plain("after") + plain("more"));
  KwpFrame* tf = nullptr;
  const std::vector<int32_t> withTable = tops({"first", "before", "after"}, &tf);
  ASSERT_NE(tf, nullptr);
  EXPECT_FALSE(tf->isInline());
  EXPECT_EQ(withTable[0], plainTops[0]);
  EXPECT_EQ(withTable[1], plainTops[1]) << "the line before the table keeps its place";
  // Both values are vertical places on the page, and the line's is its baseline. The table
  // therefore starts below that baseline even though its offset points upwards.
  EXPECT_GT(tf->m_rect.top, withTable[1]) << "the table stands below the line before it";
  EXPECT_GT(withTable[2], tf->m_rect.bottom) << "its own paragraph goes below it";
}

// Each case puts one direction on a single cell and reads back two fields of the cell's frame.
TEST_F(DocxFrameTest, CellsKeepTheirTextDirection) {
  const struct {
    const char* direction;  // w:textDirection of the cell; null: none
    // The two values are independent: lrTbV leaves the cell horizontal but still has code 1, while
    // btLr, tbRl and tbRlV are vertical with codes 4, 3 and 2. The unknown name "sideways" ends up
    // like a cell without a direction.
    uint8_t vertical, code;
  } cases[] = {{nullptr, 0, 0}, {"btLr", 1, 4}, {"tbRl", 1, 3}, {"tbRlV", 1, 2}, {"lrTbV", 0, 1}, {"sideways", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.direction != nullptr ? c.direction : "none");
    const std::string dir =
        c.direction != nullptr ? std::string("<w:textDirection w:val=\"") + c.direction + "\"/>" : "";
    open("<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:tcPr>" + dir +
         "</w:tcPr><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>" + plain("after"));
    KwpFrame* tf = nullptr;
    // The walk ends with the line on which a table is found; the body has just one.
    for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr && tf == nullptr; l = l->nextInFlow()) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        KwpFrame* f = doc()->findFrameById(l->getAt(i)->code);
        const bool object = KwpChar::recordIn(&doc()->m_charProps, l->getAt(i)->propIndex).kind == kKwpCharObject;
        // The lookup above runs for ordinary characters too, whose code could happen to equal a
        // frame id. The result counts only when the record says the character is an object.
        if (object && f != nullptr && f->table() != nullptr) tf = f;
      }
    }
    ASSERT_NE(tf, nullptr);
    KwpFrame* cell = tf->table()->m_pFirstRow->m_pFirstCell->m_pFrame;
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->m_nVertical, c.vertical);
    EXPECT_EQ(cell->m_nDirection2, c.code);
  }
}

TEST_F(DocxFrameTest, HostileFramesAreHeldToThePage) {
  // Sizes and places past 32 bits, and a long run of distinct frames: each
  // frame is held to the largest size, and the text after them is read.
  std::string body = para("<w:framePr w:w=\"99999999999\" w:h=\"-5\" w:x=\"-2147483648\" w:y=\"2147483647\" "
                          "w:hAnchor=\"page\" w:vAnchor=\"page\" w:hSpace=\"99999999\"/>",
                          "huge");
  for (int i = 0; i < 1000; ++i) {
    // The x offset differs from one paragraph to the next, so no two neighbours share a frame. The
    // thousand frames and the huge one make the 1001 expected below.
    body += para("<w:framePr w:w=\"500\" w:hAnchor=\"page\" w:vAnchor=\"page\" w:x=\"" + std::to_string(i) +
                     "\" w:y=\"100\"/>",
                 "f");
  }
  body += plain("after");
  open(body);
  std::vector<Anchored> frames = anchoredFrames();
  ASSERT_EQ(frames.size(), 1001u);
  KwpFrame* huge = frames[0].frame;
  ASSERT_NE(huge, nullptr);
  // 31680 twips are 22 inches, the bound on the width whatever the file asks for.
  EXPECT_LE(huge->m_rect.right - huge->m_rect.left, 31680);
  // The height given was -5; the frame must still have a positive one.
  EXPECT_GT(huge->m_rect.bottom - huge->m_rect.top, 0);
  // The space of 99999999 asked for beside the frame is held to 1440 twips, one inch.
  EXPECT_LE(huge->m_outerMargins[0], 1440);
  // A run of framed paragraphs shares one anchor paragraph, the first unframed one after the run,
  // however long the run is.
  for (const Anchored& a : frames) EXPECT_EQ(a.line, "after");
  const std::string text = DocxTextOfLines(doc(), doc()->getFirstBodyLine());
  EXPECT_NE(text.find("after"), std::string::npos);
}

// The header is a part of its own in the package, so these cases write a whole file rather than
// use the body helper. The frame is then looked for in the header's text instead of the body's.
TEST_F(DocxFrameTest, HeaderFramesStandOnTheHeadersPages) {
  struct Case {
    const char* name;
    std::string header;  // the header part's paragraphs
    std::string anchor;  // the header line that anchors the frame
  } cases[] = {
      {"a page number at the right margin",
       para("<w:framePr w:wrap=\"around\" w:vAnchor=\"text\" w:hAnchor=\"margin\" w:xAlign=\"right\" w:y=\"1\"/>",
            "") +
           plain("head"),
       "head"},
      {"a header of a frame alone gets a paragraph to stand on",
       para("<w:framePr w:w=\"1000\" w:hAnchor=\"page\" w:vAnchor=\"page\" w:x=\"100\" w:y=\"100\"/>", "alone"),
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string header =
        std::string("<?xml version=\"1.0\"?><w:hdr ") + kDocxWordNs + ">" + c.header + "</w:hdr>";
    // The page break gives the document two pages, and the default header applies to both, which
    // the loop over pages at the end needs.
    const std::string body = plain("one") + "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>" + plain("two") +
                             "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/></w:sectPr>";
    const std::string path =
        DocxWriteTemp(testing::TempDir() + "docx_frame_hdr.docx",
                      DocxPackageBytes(DocxDocumentXml(body), {{"rIdH", "header", "header1.xml", header}}));
    ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1);
    ASSERT_GE(doc()->getPageCount(), 2);
    KwpFrame* h = doc()->getPageAt(1)->getHeaderFrame();
    ASSERT_NE(h, nullptr);
    KwpFrame* box = nullptr;
    std::string anchor;
    // Header lines belong to the header frame's own text and are not reached by walking the body's
    // flow.
    for (KwpLine* l = h->linkedText()->first(); l != nullptr; l = h->linkedText()->nextInList(l)) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        if (KwpChar::recordIn(&doc()->m_charProps, l->getAt(i)->propIndex).kind != kKwpCharObject) continue;
        // The result may be null for a code without a frame, which the check after the loops
        // catches.
        box = doc()->findFrameById(l->getAt(i)->code);
        anchor = trimmed(DocxTextOfLine(doc(), l, 0));
      }
    }
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(anchor, c.anchor);
    // The frame belongs to the document's list of extra frames; comparing the address shows which
    // list owns it.
    EXPECT_EQ(box->m_pOwner, &doc()->m_extraFrames);
    // In a header the mode is 2 in both cases, although the first asks for "around" and the second
    // names no wrap at all.
    EXPECT_EQ((box->m_nFlags0 >> 4) & 0x03, 2) << "text above and below it";
    // It shows on every page the header does.
    for (int32_t n = 1; n <= 2; ++n) {
      // The box's page is noted before the question and set back after it, so the second round
      // starts from the same state as the first.
      KwpPage* own = box->getPage();
      EXPECT_TRUE(KwpFrameList::isOnPage(doc()->getPageAt(n), box)) << n;
      box->setPage(own, 7);
    }
  }
}

// Section properties inside a paragraph end the section there, and the next one starts on a new
// page by default. The framed paragraph is thus the first thing of page 2.
TEST_F(DocxFrameTest, AFrameThatOpensASectionStandsOnItsPage) {
  open(plain("one") + "<w:p><w:pPr><w:sectPr/></w:pPr></w:p>" +
       para("<w:framePr w:w=\"1000\" w:hAnchor=\"page\" w:vAnchor=\"page\" w:x=\"2000\" w:y=\"2000\"/>", "boxed") +
       plain("two") + "<w:sectPr/>");
  std::vector<Anchored> frames = anchoredFrames();
  ASSERT_EQ(frames.size(), 1u);
  ASSERT_GE(doc()->getPageCount(), 2);
  EXPECT_EQ(frames[0].line, "two");
  // The frame takes the page of its anchor line "two", not the page of the text read before it.
  EXPECT_EQ(frames[0].frame->storedPage(), doc()->getPageAt(2));

  // A positioned table likewise.
  open(plain("one") + "<w:p><w:pPr><w:sectPr/></w:pPr></w:p>" +
       "<w:tbl><w:tblPr><w:tblpPr w:vertAnchor=\"page\" w:horzAnchor=\"page\" w:tblpX=\"2000\" "
       "w:tblpY=\"2000\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r>"
       "<w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>" +
       plain("two") + "<w:sectPr/>");
  ASSERT_GE(doc()->getPageCount(), 2);
  KwpFrame* table = nullptr;
  // The body was opened anew, so the table is searched from the first line; the last object with a
  // table is kept.
  for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      KwpFrame* f = doc()->findFrameById(l->getAt(i)->code);
      const bool object = KwpChar::recordIn(&doc()->m_charProps, l->getAt(i)->propIndex).kind == kKwpCharObject;
      if (object && f != nullptr && f->table() != nullptr) table = f;
    }
  }
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->storedPage(), doc()->getPageAt(2));
}

// A table in a header's text box stands in the box: the box went to the
// header's place after its lines were laid out, and the table, a little
// wider than the box, stayed where the box had been, below the header.
TEST_F(DocxFrameTest, ATableInAHeadersTextBoxMovesWithTheBox) {
  // The columns add up to 9865 twips, while the box of 492.5 points is 9850 wide, so the table is
  // 15 twips wider than its box.
  const std::string table =
      "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblBorders><w:bottom w:val=\"single\" w:sz=\"2\" "
      "w:space=\"0\" w:color=\"000000\"/></w:tblBorders></w:tblPr><w:tblGrid><w:gridCol w:w=\"4932\"/>"
      "<w:gridCol w:w=\"4933\"/></w:tblGrid><w:tr><w:tc><w:tcPr><w:tcW w:w=\"4932\" w:type=\"dxa\"/></w:tcPr>" +
      plain("left") + "</w:tc><w:tc><w:tcPr><w:tcW w:w=\"4933\" w:type=\"dxa\"/></w:tcPr>" + plain("right") +
      "</w:tc></w:tr></w:tbl><w:p/>";
  // The box is an absolutely positioned shape with zero offsets and zero inset. Its content should
  // therefore begin right at its upper left corner, which the last checks use.
  const std::string box =
      "<w:p><w:r><w:pict><v:shape id=\"s1\" type=\"#_x0000_t202\" style=\"position:absolute;margin-left:0;"
      "margin-top:0;width:492.5pt;height:50.4pt;z-index:2\"><v:textbox inset=\"0,0,0,0\"><w:txbxContent>" +
      table + "</w:txbxContent></v:textbox></v:shape></w:pict></w:r></w:p>";
  const std::string header = std::string("<?xml version=\"1.0\"?><w:hdr ") + kDocxWordNs + ">" + box + "</w:hdr>";
  const std::string body = plain("one") + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/></w:sectPr>";
  const std::string path =
      DocxWriteTemp(testing::TempDir() + "docx_frame_hdr_table.docx",
                    DocxPackageBytes(DocxDocumentXml(body), {{"rIdH", "header", "header1.xml", header}}));
  ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1);
  KwpFrame* boxFrame = nullptr;
  KwpFrame* tableFrame = nullptr;
  // The list of extra frames holds the box as well as the table inside it, so both are found in
  // one walk.
  for (KwpFrame* f = doc()->m_extraFrames.first(); f != nullptr; f = doc()->m_extraFrames.next(f)) {
    if (f->table() != nullptr) tableFrame = f;
    // The type is tested too, so that a table's frame is not taken for the box.
    if (f->linkedText() != nullptr && f->m_nType != kKwpFrameTable) boxFrame = f;
  }
  ASSERT_NE(boxFrame, nullptr);
  ASSERT_NE(tableFrame, nullptr);
  // The table is the box's first line and the box has no inset.
  EXPECT_GE(tableFrame->m_rect.top, boxFrame->m_rect.top);
  // The table's top may lie up to 100 twips, five points, below the box's top. A table left at the
  // place the box had before it moved would fall outside that range.
  EXPECT_LT(tableFrame->m_rect.top, boxFrame->m_rect.top + 100);
  EXPECT_EQ(tableFrame->m_rect.left, boxFrame->m_rect.left);
}
