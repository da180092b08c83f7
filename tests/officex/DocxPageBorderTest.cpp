// DOCX page setup of sections: a section's w:pgBorders become line frames
// over its pages, drawn on every page through the header that shows them;
// w:pgSz's paper code gives the page's paper kind; the gutter widens the
// binding side; a section without a header or footer of its own takes over
// the previous section's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "graphics/shape/KrShape.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpSection.h"
#include "kwp/layout/KwpFieldText.h"
#include "officex/docx/DocxConv.h"
#include "officex/docx/DocxLoader.h"
#include "officex/docx/DocxSection.h"
#include "tests/officex/DocxDocTest.h"
#include "tests/officex/DocxTestPackage.h"

namespace {

// Builds small DOCX bodies as strings, opens them through the document fixture and compares the
// laid-out pages with values worked out by hand. Tests whose input fits in the body go through
// open(); those that need a header or settings part write a package of their own and call
// openFile. The paper kind and gutter tests open nothing and call the converter and DocxSection
// directly. Header and background shapes sit in one ring for the whole document, so a test walks
// that ring and asks for each frame whether it shows on a given page. Within a test, later cases
// open over the earlier ones in the same fixture.
std::string plain(const std::string& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; }

// The break has a paragraph to itself, so the text joined after it starts a new paragraph on the
// next page.
std::string pageBreak() { return "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>"; }

// Page size and margins in twips: 8.5 by 11 inches with margins of one inch. It names no w:type,
// so a section using it alone starts on a new page.
const char* kPage =
    "<w:pgSz w:w=\"12240\" w:h=\"15840\"/>"
    "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" "
    "w:footer=\"720\" w:gutter=\"0\"/>";

}  // namespace

class DocxPageBorderTest : public DocxDocTest {
 protected:
  void open(const std::string& body) { openBody(body, "docx_pgborder"); }

  // The line frames a page draws among the header and footer objects.
  std::vector<KwpFrame*> borderLines(KwpPage* page) {
    // The page is read before isOnPage and set again after it, so a frame keeps its own page
    // whatever the query does to it; the next page's walk then starts from the same state. The
    // restore has to come before the frame is collected or skipped.
    std::vector<KwpFrame*> out;
    KwpFrameList& ring = doc()->m_extraFrames;
    for (KwpFrame* f = ring.first(); f != nullptr; f = ring.next(f)) {
      auto* shape = dynamic_cast<KrShape*>(f->getShapeFormat());
      // A frame without a shape gives null here too, since dynamic_cast passes null through, so
      // other header content drops out along with shapes that are not lines.
      if (shape == nullptr || shape->m_nPreset != 20) continue;
      KwpPage* own = f->getPage();
      const bool on = KwpFrameList::isOnPage(page, f);
      f->setPage(own, 7);
      if (on) out.push_back(f);
    }
    return out;
  }
};

TEST(DocxPaperKindTest, CodesGiveTheirKinds) {
  // Different codes may share a kind: 0 gives what 9 gives, and 50 what 1 gives. The codes 20, 71
  // and -3 all end at 11, so a negative code needs no special care from the caller.
  const struct {
    int32_t code, kind;
  } cases[] = {{0, 4}, {1, 1}, {9, 4}, {12, 3}, {13, 2}, {20, 11}, {50, 1}, {70, 7}, {71, 11}, {-3, 11}};
  for (const auto& c : cases) EXPECT_EQ(DocxConv::paperKind(c.code), c.kind) << c.code;
}

TEST_F(DocxPageBorderTest, BordersStandAFixedInsetInsideThePage) {
  // Whatever w:offsetFrom says, the lines stand 500 twips inside the page's
  // edges and run past the corners by their side's w:space.
  struct Case {
    // Widths follow from w:sz, which counts eighths of a point: 4 is half a point, 10 twips, and
    // 12 gives 30. Colours are held as 0x00BBGGRR, so FF0000 is expected as 0x0000FF, and a side
    // without w:color is black.
    const char* name;
    std::string borders;
    int32_t lines;                    // frames drawn on each page
    int32_t left, top, right, bottom; // the rectangle they form (-1: side not drawn)
    int32_t reach;                    // how far each line runs past the corners
    uint32_t colour;
    int32_t width;
  } cases[] = {
      {"offset from the page's edge",
       "<w:pgBorders w:offsetFrom=\"page\"><w:top w:val=\"single\" w:sz=\"4\" w:space=\"24\" w:color=\"FF0000\"/>"
       "<w:left w:val=\"single\" w:sz=\"4\" w:space=\"24\" w:color=\"FF0000\"/>"
       "<w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"24\" w:color=\"FF0000\"/>"
       "<w:right w:val=\"single\" w:sz=\"4\" w:space=\"24\" w:color=\"FF0000\"/></w:pgBorders>",
       4, 500, 500, 12240 - 500, 15840 - 500, 24, 0x0000FF, 10},
      {"offset from the text, one side left out",
       "<w:pgBorders><w:top w:val=\"double\" w:sz=\"12\" w:space=\"4\"/>"
       "<w:left w:val=\"none\" w:sz=\"12\" w:space=\"4\"/>"
       "<w:bottom w:val=\"double\" w:sz=\"12\" w:space=\"4\"/>"
       "<w:right w:val=\"double\" w:sz=\"12\" w:space=\"4\"/></w:pgBorders>",
       3, -1, 500, 12240 - 500, 15840 - 500, 4, 0, 30},
      {"a space past the inset is held to it",
       "<w:pgBorders w:offsetFrom=\"page\"><w:top w:val=\"single\" w:sz=\"8\" w:space=\"999\"/></w:pgBorders>",
       1, -1, 500, -1, -1, 500, 0, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(plain("one") + pageBreak() + plain("two") + "<w:sectPr>" + kPage + c.borders + "</w:sectPr>");
    ASSERT_GE(doc()->getPageCount(), 2);
    // Pages count from 1. The second page has no borders written for it separately, so finding the
    // same lines there shows that they repeat through the section.
    for (int32_t n = 1; n <= 2; ++n) {
      SCOPED_TRACE(n);
      std::vector<KwpFrame*> lines = borderLines(doc()->getPageAt(n));
      ASSERT_EQ(static_cast<int32_t>(lines.size()), c.lines);
      for (KwpFrame* f : lines) {
        const KrRect& r = f->m_rect;
        // A line frame is one twip thick across its direction, which tells upright lines from
        // level ones.
        const bool vertical = r.right - r.left == 1;
        // Which side the line is, and where that side should stand.
        const int32_t at = vertical ? (r.left < 6000 ? r.left : r.right) : (r.top < 8000 ? r.top : r.bottom);
        // The limits 6000 and 8000 only split the page roughly in half to name the side. A left or
        // top line is measured at its near edge and a right or bottom line at its far edge, so the
        // outer edge is what stands on the inset: a right line ends at 11740.
        const int32_t want = vertical ? (r.left < 6000 ? c.left : c.right) : (r.top < 8000 ? c.top : c.bottom);
        EXPECT_NE(want, -1) << "a side that is not drawn";
        EXPECT_EQ(at, want);
        if (vertical) {
          // With a space of 24 an upright line runs from 476 to 15364. In the last case the space
          // of 999 is held to 500, so the top line runs from 0 to 12240, the full page width and
          // no further.
          EXPECT_EQ(r.top, 500 - c.reach);
          EXPECT_EQ(r.bottom, 15840 - 500 + c.reach);
        } else {
          EXPECT_EQ(r.left, 500 - c.reach);
          EXPECT_EQ(r.right, 12240 - 500 + c.reach);
        }
        auto* shape = dynamic_cast<KrShape*>(f->getShapeFormat());
        EXPECT_EQ(shape->m_line.m_crColor, c.colour);
        EXPECT_EQ(shape->m_line.m_nWidth, c.width);
        EXPECT_FALSE(f->isInline());
        EXPECT_EQ((f->m_nFlags0 >> 4) & 0x03, 3) << "the text keeps its room";
      }
    }
  }
}

TEST_F(DocxPageBorderTest, HeadersKeepTheirTextAndLaterSectionsTheirBorders) {
  const std::string borders =
      "<w:pgBorders w:offsetFrom=\"page\"><w:top w:val=\"single\" w:sz=\"4\" w:space=\"24\"/></w:pgBorders>";
  const std::string header =
      std::string("<?xml version=\"1.0\"?><w:hdr ") + kDocxWordNs + "><w:p><w:r><w:t>head</w:t></w:r></w:p></w:hdr>";
  // The first w:sectPr sits in a paragraph's properties and ends the first section there; the one
  // at the end of the body belongs to the second. Only the first names a header, while both give
  // the same top border.
  const std::string body = plain("one") + "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/>" +
                           kPage + borders + "</w:sectPr></w:pPr></w:p>" + plain("two") + "<w:sectPr>" + kPage +
                           borders + "</w:sectPr>";
  const std::string path = DocxWriteTemp(
      testing::TempDir() + "docx_pgborder_hdr.docx",
      DocxPackageBytes(DocxDocumentXml(body), {{"rIdH", "header", "header1.xml", header}}));
  ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1);
  ASSERT_GE(doc()->getPageCount(), 2);
  for (int32_t n = 1; n <= 2; ++n) {
    SCOPED_TRACE(n);
    KwpPage* page = doc()->getPageAt(n);
    // Exactly one line is wanted on each page: none would mean that the section lost its border,
    // two that a header shared by both sections drew the border of each.
    EXPECT_EQ(borderLines(page).size(), 1u);
    // The second section shows the first one's header, text and borders.
    KwpFrame* h = page->getHeaderFrame();
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h->linkedText(), nullptr);
    std::string text;
    for (KwpLine* l = h->linkedText()->first(); l != nullptr; l = h->linkedText()->nextInList(l)) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        const KwpChar* c = l->getAt(i);
        // The code of a character that is not text means something else, such as a frame's id for
        // an object, and could by chance fall among the letters.
        if (KwpChar::recordIn(&doc()->m_charProps, c->propIndex).kind != kKwpCharText) continue;
        if (c->code >= 'a' && c->code <= 'z') text += static_cast<char>(c->code);
      }
    }
    EXPECT_EQ(text, "head");
  }
}

TEST_F(DocxPageBorderTest, NoteMarksNumberAsTheSectionSays) {
  // Asks for a mark by note number alone, so the body needs no notes in it. Flags 1 and 2 ask for
  // footnote marks, 4 and 8 for endnote marks. The units are narrowed to char, which holds for the
  // plain letters and digits expected here.
  auto mark = [&](int32_t number, uint8_t flags) {
    KwpLayout::FieldText t;
    KwpLayout::noteMarkText(doc(), number, &t, flags);
    std::string s;
    for (int32_t i = 0; i < t.length; ++i) s += static_cast<char>(t.units[i]);
    return s;
  };
  // The second note's mark is the start plus one: a start of 3 in upper-case letters gives 4, "D",
  // and a start of 10 gives "11". In the last case the second w:footnotePr also drops the Roman
  // format of the first, and with -4 refused the count starts at 1 again, giving a decimal "2".
  struct Case {
    const char* name;
    std::string notes;  // inside the body's w:sectPr
    std::string foot2, end2;  // the marks of the second footnote and endnote
  } cases[] = {
      {"defaults: footnotes decimal, endnotes lower-case Roman", "", "2", "ii"},
      {"formats and starts given",
       "<w:footnotePr><w:numFmt w:val=\"upperLetter\"/><w:numStart w:val=\"3\"/></w:footnotePr>"
       "<w:endnotePr><w:numFmt w:val=\"decimal\"/><w:numStart w:val=\"10\"/></w:endnotePr>",
       "D", "11"},
      {"a later element replaces an earlier one, a bad start is not taken",
       "<w:footnotePr><w:numFmt w:val=\"upperRoman\"/></w:footnotePr>"
       "<w:footnotePr><w:numStart w:val=\"-4\"/></w:footnotePr>",
       "2", "ii"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(plain("text") + "<w:sectPr>" + kPage + c.notes + "</w:sectPr>");
    EXPECT_EQ(mark(2, 1), c.foot2);
    EXPECT_EQ(mark(2, 2), c.foot2) << "the note's own mark";
    EXPECT_EQ(mark(2, 4), c.end2);
    EXPECT_EQ(mark(2, 8), c.end2);
  }
}

TEST_F(DocxPageBorderTest, SectionsOnOddOrEvenPagesLeaveABlankPageBetween) {
  // The type belongs to the second section and says on which kind of page it starts. After page 1
  // an odd start has to pass page 2 and lands on 3. When numbering starts again at 1, the second
  // sheet is itself page 1 and already odd, so nothing is skipped.
  struct Case {
    const char* name;
    std::string second;  // the second section's w:type and numbering
    int32_t pages;       // in the document; the last holds "two"
  } cases[] = {
      {"odd after page 1: page 2 stays blank", "<w:type w:val=\"oddPage\"/>", 3},
      {"even after page 1: none", "<w:type w:val=\"evenPage\"/>", 2},
      {"odd, numbered again from 1: none", "<w:type w:val=\"oddPage\"/><w:pgNumType w:start=\"1\"/>", 2},
      {"a plain new page", "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(plain("one") + "<w:p><w:pPr><w:sectPr>" + kPage + "</w:sectPr></w:pPr></w:p>" + plain("two") +
         "<w:sectPr>" + c.second + kPage + "</w:sectPr>");
    ASSERT_EQ(doc()->getPageCount(), c.pages);
    // Runs only for the case of three pages. A blank page may have no line, an empty line, or a
    // line holding just the paragraph end, code 10.
    for (int32_t n = 2; n < c.pages; ++n) {
      KwpLine* first = doc()->getPageAt(n)->getFirstTextLine();
      EXPECT_TRUE(first == nullptr || first->getCount() == 0 ||
                  (first->getCount() == 1 && first->getAt(0)->code == 10))
          << "page " << n << " is blank";
    }
    KwpLine* last = doc()->getPageAt(c.pages)->getFirstTextLine();
    ASSERT_NE(last, nullptr);
    ASSERT_GE(last->getCount(), 3);
    EXPECT_EQ(last->getAt(0)->code, 't');
  }
}

TEST_F(DocxPageBorderTest, VmlBackgroundFillsEveryPageWhenShown) {
  const std::string background =
      "<w:background w:color=\"FFFF00\"><v:background xmlns:v=\"urn:schemas-microsoft-com:vml\" "
      "fillcolor=\"#00ff00\"/></w:background>";
  // The page colour and the VML fill differ, yellow against green, so neither can pass for the
  // other. The shown case comes first, so the second opening also checks that neither its colour
  // nor its fill stays behind.
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "shown" : "not shown");
    const std::string settings = std::string("<?xml version=\"1.0\"?><w:settings ") + kDocxWordNs + ">" +
                                 (shown ? "<w:displayBackgroundShape/>" : "") + "</w:settings>";
    const std::string xml = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document ") + kDocxWordNs +
                            ">" + background + "<w:body>" + plain("one") + pageBreak() + plain("two") +
                            "<w:sectPr>" + kPage + "</w:sectPr></w:body></w:document>";
    const std::string path =
        DocxWriteTemp(testing::TempDir() + "docx_background.docx",
                      DocxPackageBytes(xml, {{"rIdS", "settings", "settings.xml", settings}}));
    ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1);
    ASSERT_GE(doc()->getPageCount(), 2);
    // The page colour likewise.
    if (shown) {
      EXPECT_EQ(doc()->m_nBackgroundColour, 0x00FFFFu);
    } else {
      EXPECT_NE(doc()->m_nBackgroundColour, 0x00FFFFu);
    }
    // The same walk as in borderLines, with the page put back after each query, but for preset 1,
    // the shape that covers the page.
    for (int32_t n = 1; n <= 2; ++n) {
      std::vector<KwpFrame*> fills;
      KwpFrameList& ring = doc()->m_extraFrames;
      for (KwpFrame* f = ring.first(); f != nullptr; f = ring.next(f)) {
        auto* shape = dynamic_cast<KrShape*>(f->getShapeFormat());
        KwpPage* own = f->getPage();
        const bool on = KwpFrameList::isOnPage(doc()->getPageAt(n), f);
        f->setPage(own, 7);
        if (on && shape != nullptr && shape->m_nPreset == 1) fills.push_back(f);
      }
      // One fill to a page, not one for each page of the section on every page. This has to stop
      // the test on failure, because fills[0] is read below.
      ASSERT_EQ(fills.size(), shown ? 1u : 0u) << "page " << n;
      if (!shown) continue;
      EXPECT_EQ(fills[0]->m_rect, KrRect(0, 0, 12240, 15840));
      EXPECT_NE(fills[0]->m_nFlags0 & 0x02, 0) << "behind the text";
      auto* shape = dynamic_cast<KrShape*>(fills[0]->getShapeFormat());
      EXPECT_EQ(shape->m_fill.m_crColor, 0x00FF00u);
    }
  }
}

// The section is filled without a document. A gutter of 400 on a margin of 1000 gives 1400 on just
// one side, chosen by orientation and the gutter-at-top setting. Without settings the margins stay
// at 1000, yet the gutter itself is still recorded as 400.
TEST_F(DocxPageBorderTest, TheGutterWidensTheBindingSide) {
  struct Case {
    const char* name;
    bool landscape, settingsRead, atTop;
    int32_t left, top, right, bottom;
  } cases[] = {
      {"portrait: the left", false, true, false, 1400, 1000, 1000, 1000},
      {"portrait, gutter at the top: the top", false, true, true, 1000, 1400, 1000, 1000},
      {"landscape: the bottom", true, true, false, 1000, 1000, 1000, 1400},
      {"landscape, gutter at the top: the left", true, true, true, 1400, 1000, 1000, 1000},
      {"no settings read: recorded only", false, false, false, 1000, 1000, 1000, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocxSection docx;
    docx.landscape = c.landscape;
    docx.pageWidth = c.landscape ? 15840 : 12240;
    docx.pageHeight = c.landscape ? 12240 : 15840;
    docx.marginLeft = docx.marginTop = docx.marginRight = docx.marginBottom = 1000;
    docx.gutter = 400;
    KwpSection s;
    docx.fill(&s, c.settingsRead, c.atTop, false);
    EXPECT_EQ(s.marginLeft, c.left);
    EXPECT_EQ(s.marginTop, c.top);
    EXPECT_EQ(s.marginRight, c.right);
    EXPECT_EQ(s.marginBottom, c.bottom);
    EXPECT_EQ(s.gutter, 400);
  }
}

TEST_F(DocxPageBorderTest, SectionsWithoutAHeaderTakeOverOnlyOneThatShows) {
  const std::string wordNs = kDocxWordNs;
  const std::string head = "<?xml version=\"1.0\"?><w:hdr " + wordNs + "><w:p><w:r><w:t>head</w:t></w:r></w:p></w:hdr>";
  const std::string blank = "<?xml version=\"1.0\"?><w:hdr " + wordNs + "><w:p/></w:hdr>";
  const std::string own = "<?xml version=\"1.0\"?><w:hdr " + wordNs + "><w:p><w:r><w:t>own</w:t></w:r></w:p></w:hdr>";
  auto sectPr = [](const std::string& reference) {
    return "<w:sectPr>" + reference + kPage + "</w:sectPr>";
  };
  auto ref = [](const char* id) {
    return std::string("<w:headerReference w:type=\"default\" r:id=\"") + id + "\"/>";
  };
  // A link is set only where the section before shows something, either by its own header or
  // through its own link: with one header in the first section, the third reaches it through the
  // second. A blank header part counts as nothing to take over, so the flags stay 0.
  struct Case {
    const char* name;
    std::vector<std::string> refs;       // the default header reference of each of three sections
    std::vector<int32_t> linked;         // the default header slot's link flag of each
    std::vector<std::string> shown;      // the header text each section's page shows
  } cases[] = {
      {"a header with text is taken over, and on through a link", {ref("rIdH"), "", ""}, {0, 1, 1},
       {"head", "head", "head"}},
      {"an empty header is not taken over", {ref("rIdB"), "", ""}, {0, 0, 0}, {"", "", ""}},
      {"none at all: nothing to take over", {"", "", ""}, {0, 0, 0}, {"", "", ""}},
      {"a header of its own is kept", {ref("rIdH"), "", ref("rIdO")}, {0, 1, 0}, {"head", "head", "own"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string body = plain("one") + "<w:p><w:pPr>" + sectPr(c.refs[0]) + "</w:pPr></w:p>" + plain("two") +
                             "<w:p><w:pPr>" + sectPr(c.refs[1]) + "</w:pPr></w:p>" + plain("three") +
                             sectPr(c.refs[2]);
    // Every case's package holds all three header parts; only the references in the body decide
    // which are used. The ids here must match those passed to ref().
    const std::string path = DocxWriteTemp(
        testing::TempDir() + "docx_header_links.docx",
        DocxPackageBytes(DocxDocumentXml(body), {{"rIdH", "header", "header1.xml", head},
                                                 {"rIdB", "header", "header2.xml", blank},
                                                 {"rIdO", "header", "header3.xml", own}}));
    ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1);
    std::vector<KwpSection*> sections;
    // Sections are gathered from the body lines that carry one, in document order.
    for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
      if (l->getSection() != nullptr) sections.push_back(l->getSection());
    }
    ASSERT_EQ(sections.size(), 3u);
    // One page to a section is what lets page i + 1 stand for section i below.
    ASSERT_EQ(doc()->getPageCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(sections[static_cast<size_t>(i)]->linkToPrevious[KwpSection::kHeader], c.linked[static_cast<size_t>(i)]);
      KwpFrame* h = doc()->getPageAt(i + 1)->getHeaderFrame();
      std::string text;
      // A page may have no header frame or one without text; the walk then starts at null and the
      // text stays empty, as the blank cases expect. The step can use h unchecked because it runs
      // only after a line was found.
      for (KwpLine* l = h != nullptr && h->linkedText() != nullptr ? h->linkedText()->first() : nullptr; l != nullptr;
           l = h->linkedText()->nextInList(l)) {
        for (int32_t k = 0; k < l->getCount(); ++k) {
          const uint16_t code = l->getAt(k)->code;
          if (code >= 'a' && code <= 'z') text += static_cast<char>(code);
        }
      }
      EXPECT_EQ(text, c.shown[static_cast<size_t>(i)]);
    }
  }
}
