// Click actions and text links of both presentation formats, and the
// document hyperlinks the page builder makes of them; line caps, joins and
// patterns; a binary background's gradient style; WordArt text bytes;
// polar adjust handles; table row arrays.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/shape/KrShapeFormat.h"
#include "common/context/KrHeap.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/text/KwpField.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "ppt/PresentationLoader.h"
#include "kwp/layout/OleObject.h"
#include "image/KrDib.h"
#include "ppt/binary/PptDeferredPicture.h"
#include "ppt/binary/PptPictureStore.h"
#include "ppt/binary/PptImporter.h"
#include "ppt/binary/PptOleObject.h"
#include "kwp/layout/KwpLineEdit.h"
#include "ppt/model/SlideHyperlink.h"
#include "ppt/model/SlideTable.h"
#include "ppt/model/VertexArray.h"
#include "ppt/pptx/PptxHyperlinkAction.h"
#include "ppt/pptx/PptxLoader.h"
#include "tests/ppt/PptTestDeck.h"
#include "tests/ppt/PptxTestDeck.h"

namespace {

using namespace ppt_test;

// Wraps a target in a shared, read-only SlideLink. A test can hang the same pointer on several
// text runs, as the "ex" and "ample" runs do, so that they carry one link and not two equal ones.
// The id stays 0 unless the test wants to find it again in a field's auxLinkWord.
std::shared_ptr<const SlideLink> link(int32_t action, const std::u16string& target, uint32_t id = 0) {
  auto l = std::make_shared<SlideLink>();
  l->action = action;
  l->target = target;
  l->id = id;
  return l;
}

// Cuts each character to its low byte so that gtest can compare and print a plain std::string.
// That holds for the ASCII addresses and names used here; a character above 0xFF would come out as
// a different one.
std::string narrow(const KrString& s) {
  std::string out;
  for (int32_t i = 0; i < s.length(); ++i) out.push_back(static_cast<char>(s.at(i).ucs));
  return out;
}

// The hyperlink fields of the document, in id order.
std::vector<KwpField*> hyperlinks(KwpDoc* doc) {
  std::vector<KwpField*> out;
  // Slots are walked by index and may be empty, hence the null test. The kind is tested before the
  // cast because the list holds the common base type, and a static_cast checks nothing at run
  // time. The returned pointers still belong to the document, so they must not be used after a
  // later newPage().
  for (uint32_t i = 0; i < doc->m_fields.size(); ++i) {
    KwpFieldBase* f = doc->m_fields.getAt(i);
    if (f != nullptr && f->fieldKind == KwpField::kKind) out.push_back(static_cast<KwpField*>(f));
  }
  return out;
}

// The cells of a frame's first line.
std::vector<KwpChar> firstLineCells(KwpFrame* f) {
  // The cells are copied out, and a missing frame, line or cell list gives an empty vector. A test
  // that asserts the size first therefore fails with a message instead of reading through a null
  // pointer.
  std::vector<KwpChar> out;
  KwpLine* line = f != nullptr ? KwpFrame::firstLine(f) : nullptr;
  KwpItemList* cells = line != nullptr ? line->cells() : nullptr;
  for (int32_t i = 0; cells != nullptr && i < static_cast<int32_t>(cells->count()); ++i) out.push_back(*cells->cellAt(i));
  return out;
}

// The second argument lands inside p:cNvPr, where a shape keeps its click action, while the first
// follows the non-visual properties and carries the geometry and the text. Every shape gets the
// same id and name, so tests tell shapes apart by their order.
std::string sp(const std::string& inner, const std::string& cNvPr = "") {
  return "<p:sp><p:nvSpPr><p:cNvPr id='3' name='s'>" + cNvPr + "</p:cNvPr><p:cNvSpPr/><p:nvPr/></p:nvSpPr>" +
         inner + "</p:sp>";
}

// Position and size are in EMU, 914400 to the inch, so this is a one inch square at the slide's
// corner.
const char kXfrm[] = "<a:xfrm><a:off x='0' y='0'/><a:ext cx='914400' cy='914400'/></a:xfrm>";

}  // namespace

class SlideLinksTest : public KwpDocTestBase {
 protected:
  // Starts a fresh document and hands out the page at index 1. Tests that build one page per case
  // call it before each build, so that m_floatFrames.last() is the frame of the current case.
  // Frames and fields taken from an earlier page must not be kept across the call.
  KwpPage* newPage() {
    doc()->clear(true);
    doc()->newDocument(nullptr, kKwpDocPptx, 7);
    return doc()->m_pages.getAt(1);
  }
};

TEST_F(SlideLinksTest, HyperlinkKindsFollowTheActionAndTheAddressPrefix) {
  struct Case {
    int32_t action;
    std::u16string target;
    int32_t kind;
  } cases[] = {
      {1, u"http://example.org/", 2}, {1, u"HTTP://example.org/", 1}, {1, u"www.example.org", 2},
      {1, u"mailto:a@b.c", 3},        {1, u"see www.example.org", 1}, {1, u"", 1},
      {1, u"https://example.org/", 1}, {2, u"", 7}, {3, u"", 8}, {4, u"", 6}, {5, u"", 9}, {6, u"slide3.xml", 10},
      {0, u"x", 0},                   {7, u"x", 0},
  };
  for (const Case& c : cases) {
    SlideLink l;
    l.action = c.action;
    l.target = c.target;
    EXPECT_EQ(SlideHyperlink::kindOf(l), c.kind) << c.action << " " << std::string(c.target.begin(), c.target.end());
  }
  // No link means no field, so the result has to be tested before use.
  EXPECT_EQ(SlideHyperlink::build(nullptr, 5, nullptr), nullptr);
  std::u16string shown = u"here";
  // The caller owns the returned field. The temporary link dies at the end of this statement, so
  // the target checked below has to be the field's own copy. The 12 comes back as linkWord and the
  // link's id 9 as auxLinkWord.
  std::unique_ptr<KwpField> f(SlideHyperlink::build(link(1, u"mailto:x@y.z", 9).get(), 12, &shown));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->linkKind, 3);
  EXPECT_EQ(f->linkWord, 12);
  EXPECT_EQ(f->auxLinkWord, 9u);
  EXPECT_EQ(narrow(f->target), "mailto:x@y.z");
  EXPECT_EQ(narrow(f->displayText), "here");
}

TEST(PptxHyperlinkActionTest, ActionsBecomeSlideLinks) {
  // An empty action with a target is a plain address, action 1. The numbers are the ones
  // SlideHyperlink::kindOf takes, so "nextslide" becomes action 3 here and link kind 8 there. A
  // slide jump reads its number from the digits of the file name, with or without a folder:
  // "slides/slide3.xml" gives 3. An unknown jump still makes a link, with action 0, whereas
  // "noaction" and "hlinkfile" make none, even with a target.
  struct Case {
    const char* action;
    const char* target;
    bool made;
    int32_t kind;
    uint32_t slide;
  } cases[] = {
      {"", "http://example.org/", true, 1, 0},
      {"", "", false, 0, 0},
      {"ppaction://hlinkshowjump?jump=firstslide", "", true, 4, 0},
      {"ppaction://hlinkshowjump?jump=lastslide", "", true, 5, 0},
      {"ppaction://hlinkshowjump?jump=nextslide", "", true, 3, 0},
      {"ppaction://hlinkshowjump?jump=previousslide", "", true, 2, 0},
      {"ppaction://hlinkshowjump?jump=endshow", "", true, 0, 0},  // kept, not known
      {"ppaction://customshow?id=0&return=true", "", true, 0, 0},
      {"ppaction://hlinksldjump", "slide12.xml", true, 6, 12},
      {"ppaction://hlinksldjump", "slides/slide3.xml", true, 6, 3},
      {"ppaction://noaction", "", false, 0, 0},
      {"ppaction://hlinkfile", "a.doc", false, 0, 0},
  };
  for (const Case& c : cases) {
    auto l = PptxHyperlinkAction::parse(true, c.action, c.target);
    // This has to stop the test on a mismatch: the skip below covers the cases that expect no
    // link, and the checks after it read through the pointer.
    ASSERT_EQ(l != nullptr, c.made) << c.action;
    if (l == nullptr) continue;
    EXPECT_EQ(l->action, c.kind) << c.action;
    EXPECT_EQ(l->id, c.slide) << c.action;
  }
  // The first argument false means no link, even with an address that would make one.
  EXPECT_EQ(PptxHyperlinkAction::parse(false, "", "http://example.org/"), nullptr);
}

TEST(VertexArrayTest, ReadsFourByteElementsThatTheBytesHold) {
  // The header is three 16-bit words: the count, a second count and the element size. In the first
  // case 6 header bytes and 2 elements of 4 bytes end at 14. With the marker in front, 2 marker
  // bytes, 4 skipped bytes, 6 header bytes and one element end at 16. A marker of 0xC3A9 still
  // counts, since its low 14 bits are 0x03A9.
  struct Case {
    Bytes bytes;
    bool ok;
    uint16_t count;
    uint32_t first;
    uint32_t end;  // the position after the read
  } cases[] = {
      {{2, 0, 2, 0, 4, 0, 1, 0, 0, 0, 2, 0, 0, 0}, true, 2, 1, 14},
      // The marker count: four bytes, then the real count.
      {{0xA9, 0x03, 9, 9, 9, 9, 1, 0, 1, 0, 4, 0, 7, 0, 0, 0}, true, 1, 7, 16},
      {{0xA9, 0xC3, 9, 9, 9, 9, 1, 0, 1, 0, 4, 0, 7, 0, 0, 0}, true, 1, 7, 16},  // only the low 14 bits
      {{1, 0, 1, 0, 8, 0, 1, 0, 0, 0, 0, 0, 0, 0}, false, 0, 0, 6},  // 8-byte elements are not read
      {{3, 0, 3, 0, 4, 0, 1, 0, 0, 0}, false, 0, 0, 6},  // claims more than the bytes hold
      {{0xFF, 0xFF, 0xFF, 0xFF, 4, 0}, false, 0, 0, 6},
      {{1, 0, 1}, false, 0, 0, 2},  // the header ends early
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case& c = cases[i];
    VertexArray a;
    uint32_t at = 0;
    // The position goes in and out. After a refused array it stands past the header, at 6, and
    // after a header cut short at the last whole word, at 2, so a caller cannot take a moved
    // position for success.
    EXPECT_EQ(a.read(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), &at), c.ok) << i;
    EXPECT_EQ(a.count(), c.count) << i;
    // Asked for refused arrays too: an index past the count must answer 0 and not read bytes that
    // were never accepted.
    EXPECT_EQ(a.at(0), c.first) << i;
    EXPECT_EQ(at, c.end) << i;
  }
}

TEST_F(SlideLinksTest, TextLinksAndClickActionsBecomeHyperlinkFields) {
  SlidePageRecord record;
  record.width = record.height = 14400;
  auto s = std::make_unique<QbShape>();
  s->rect = KrRect(0, 0, 7200, 1440);
  // The shape gets a click action of its own besides the link in its text, so the page builder has
  // to make two separate hyperlink fields for one frame.
  s->clickLink = link(3, u"");  // next slide
  const auto site = link(1, u"http://example.org/", 4);
  SlideParagraph p;
  SlideTextRun plain;
  plain.text = u"go ";
  // The three runs start as copies of the plain one, so they differ from it in nothing but what is
  // set below. Bold on the second linked run forces a run boundary inside the link, which must not
  // split the hyperlink.
  SlideTextRun a = plain, b = plain, c = plain;
  a.text = u"ex";
  a.link = site;
  b.text = u"ample";  // a second run of the same link: one hyperlink
  b.link = site;
  b.bold = true;
  c.text = u"!";
  p.runs = {plain, a, b, c};
  s->paragraphs.push_back(p);
  record.shapes.push_back(std::move(s));
  KwpPage* page = newPage();
  ASSERT_NE(page, nullptr);
  // The result counts the shapes that were placed: 1 here, 3 and 4 in the tests further down that
  // have that many. The frames go into the list passed in, which is why last() finds the new one.
  ASSERT_EQ(PresentationLoader::buildPage(doc(), record, page, &doc()->m_floatFrames, nullptr), 1);
  KwpFrame* f = doc()->m_floatFrames.last();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->m_nFlags3 & 0x01, 0x01);
  const std::vector<KwpField*> links = hyperlinks(doc());
  // Two fields from three linked things: "ex" and "ample" share one, and the frame's click action
  // is the other. The size is asserted because both entries are read next.
  ASSERT_EQ(links.size(), 2u);
  // The text's link (made with the text) and the frame's click action.
  const KwpField* text = links[0]->linkWord == 0 ? links[0] : links[1];
  // A text link has linkWord 0 and a click action holds its frame's id there, so the two are told
  // apart by that word and the test does not depend on the order in which they were made.
  const KwpField* click = links[0]->linkWord == 0 ? links[1] : links[0];
  EXPECT_EQ(text->linkKind, 2);
  EXPECT_EQ(narrow(text->target), "http://example.org/");
  // The display text is joined from both runs of the link, "ex" and "ample".
  EXPECT_EQ(narrow(text->displayText), "example");
  EXPECT_EQ(text->auxLinkWord, 4u);
  EXPECT_EQ(click->linkKind, 8);
  EXPECT_EQ(click->linkWord, f->m_nId);
  // Frame and field point at each other: the field's linkWord names the frame, and the frame's
  // hyperlink names the field. Changing one side without the other breaks the lookup in one
  // direction.
  EXPECT_EQ(f->getHyperlink(), click->fieldId);
  // go_ [start] e x a m p l e [end] ! [mark]
  const std::vector<KwpChar> cells = firstLineCells(f);
  // That makes 14 cells: 0 to 2 hold "go ", 3 opens the link, 4 to 10 hold "example", 11 closes
  // it, 12 is "!" and 13 is the paragraph mark.
  ASSERT_EQ(cells.size(), 3u + 1 + 7 + 1 + 1 + 1);
  EXPECT_EQ(cells[2].getKind(), kKwpCharText);
  EXPECT_EQ(cells[3].getKind(), kKwpCharField);
  EXPECT_EQ(cells[3].getFlags(), 193);
  // The letters inside the link are field cells as well, not text cells. Flags 193, 196 and 194
  // mark the start, the inside and the end, so code that walks the line can see where a link
  // begins and ends.
  for (size_t i = 4; i < 11; ++i) {
    EXPECT_EQ(cells[i].getKind(), kKwpCharField) << i;
    EXPECT_EQ(cells[i].getFlags(), 196) << i;
  }
  EXPECT_EQ(cells[11].getFlags(), 194);
  // The closing cell carries the field's id, which ties the characters to their hyperlink field.
  EXPECT_EQ(cells[11].code, text->fieldId);
  EXPECT_EQ(cells[12].getKind(), kKwpCharText);
  EXPECT_EQ(cells[12].code, '!');
}

TEST_F(SlideLinksTest, LineCapsAndJoinsReachTheLineFormat) {
  // The codes are translated, not copied: cap 0 becomes 2 and cap 2 becomes 0, while joins 0, 1
  // and 2 become 4, 1 and 3. A cap that is not given ends up like cap 2, and a join that is not
  // given ends up like join 1.
  struct Case {
    int32_t cap, join;        // the drawing records' codes, -1 not given
    uint16_t engineCap, engineJoin;
  } cases[] = {{0, 0, 2, 4}, {1, 1, 1, 1}, {2, 2, 0, 3}, {-1, -1, 0, 1}};
  for (const Case& c : cases) {
    SlidePageRecord record;
    auto s = std::make_unique<QbShape>();
    s->rect = KrRect(0, 0, 1440, 1440);
    s->line.visible = true;
    s->line.cap = c.cap;
    s->line.join = c.join;
    record.shapes.push_back(std::move(s));
    // A new page for each case, so that the count of 1 and last() below speak of this case's shape
    // alone.
    KwpPage* page = newPage();
    ASSERT_EQ(PresentationLoader::buildPage(doc(), record, page, &doc()->m_floatFrames, nullptr), 1);
    KrShapeFormat* shape = doc()->m_floatFrames.last()->shapeFormat();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->m_line.m_nCap, c.engineCap) << c.cap;
    EXPECT_EQ(shape->m_line.m_nJoin, c.engineJoin) << c.join;
  }
}

TEST_F(SlideLinksTest, BackgroundGradientStylesAndVariantsPickTheFormatsStyle) {
  // Style and variant together select the format's style. The angle defaults to 30 and not to 0,
  // so a named style that wrongly let the angle through would show up. Pairs without an entry,
  // such as 6 with 3 or 0 with 0, fall back to style 60, the one that runs at a free angle.
  struct Case {
    int32_t style, variant;
    int32_t formatStyle;
    int32_t angle = 30;
  } cases[] = {{1, 1, 2},      {1, 4, 7},      {2, 2, 1},       {3, 3, 12},      {4, 1, 11},
               {4, 2, 10},     {5, 4, 23},     {6, 1, 41},      {6, 3, 60},      {0, 0, 60},
               // An angled line: the compass angles from the left edge are
               // sweeps of their own, any other angle stays an angle.
               {7, 1, 0, 0},   {7, 4, 2, 90},  {7, 2, 1, 180},  {7, 2, 10, 315}, {7, 2, 60, 30}};
  for (const Case& c : cases) {
    SlidePageRecord record;
    auto s = std::make_unique<QbShape>();
    s->rect = KrRect(0, 0, 1440, 1440);
    s->fill.kind = 3;
    s->fill.colour = 0x0000FF;
    // The two colours and the stop list say the same thing, since a fill of this kind carries both
    // forms; a case that changed one would have to change the other.
    s->fill.colour2 = 0xFF0000;
    s->fill.angle = c.angle;
    s->fill.stops = {{0, 0x0000FF}, {100, 0xFF0000}};
    s->fill.gradientStyle = c.style;
    s->fill.gradientVariant = c.variant;
    record.shapes.push_back(std::move(s));
    KwpPage* page = newPage();
    ASSERT_EQ(PresentationLoader::buildPage(doc(), record, page, &doc()->m_floatFrames, nullptr), 1);
    KrShapeFormat* shape = doc()->m_floatFrames.last()->shapeFormat();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->m_fill.m_nGradientStyle, c.formatStyle) << c.style << "/" << c.variant;
    // The angle survives for format style 60 and for input style 7, and is 0 elsewhere. So 1/1
    // expects 0 although the fill said 30, 6/3 expects 30, and 7/2 at 315 expects 315 even though
    // its format style is 10.
    EXPECT_EQ(shape->m_fill.m_nAngle, c.formatStyle == 60 || c.style == 7 ? c.angle : 0) << c.style << "/" << c.variant;
  }
}

TEST_F(SlideLinksTest, PptxLinksCapsAndJoinsAreRead) {
  // Five shapes, checked by position. The first has a round cap, a bevel, a next-slide action and
  // two linked runs; the second has a cap value that is not in the format; the third has no cap at
  // all and jumps to a slide. The fourth and fifth differ only in the order of fill and font in
  // the paragraph end.
  PptxTestDeck deck(
      sp("<p:spPr>" + std::string(kXfrm) +
             "<a:ln w='12700' cap='rnd'><a:solidFill><a:srgbClr val='00FF00'/></a:solidFill><a:bevel/></a:ln>"
             "</p:spPr><p:txBody><a:bodyPr/><a:p><a:r><a:rPr><a:hlinkClick r:id='rId7'/></a:rPr><a:t>site</a:t>"
             "</a:r><a:r><a:rPr><a:hlinkClick r:id='rId99'/></a:rPr><a:t>none</a:t></a:r></a:p></p:txBody>",
         "<a:hlinkClick r:id='' action='ppaction://hlinkshowjump?jump=nextslide'/>") +
      sp("<p:spPr>" + std::string(kXfrm) + "<a:ln cap='odd'><a:round/></a:ln></p:spPr>") +
      sp("<p:spPr>" + std::string(kXfrm) + "<a:ln><a:miter/></a:ln></p:spPr>",
         "<a:hlinkClick r:id='rId8' action='ppaction://hlinksldjump'/>") +
      // A paragraph end with its fill after its fonts; one in order.
      sp("<p:spPr>" + std::string(kXfrm) + "</p:spPr><p:txBody><a:bodyPr/><a:p><a:endParaRPr><a:latin typeface='A'/>"
         "<a:solidFill><a:srgbClr val='FF0000'/></a:solidFill></a:endParaRPr></a:p></p:txBody>") +
      sp("<p:spPr>" + std::string(kXfrm) + "</p:spPr><p:txBody><a:bodyPr/><a:p><a:endParaRPr><a:solidFill>"
         "<a:srgbClr val='FF0000'/></a:solidFill><a:latin typeface='A'/></a:endParaRPr></a:p></p:txBody>"));
  // A std::string, because two literals cannot be joined around a bare character pointer with "+".
  const std::string rel = PptxTestDeck::kRel;
  // This replaces the slide's whole relationship part, so the layout entry has to be written here
  // too, beside the two link targets. No entry carries rId99, which the second text run depends
  // on.
  deck.parts["ppt/slides/_rels/slide1.xml.rels"] =
      "<?xml version='1.0'?><Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>"
      "<Relationship Id='rId1' Type='" + rel + "slideLayout' Target='../slideLayouts/slideLayout1.xml'/>"
      "<Relationship Id='rId7' Type='" + rel + "hyperlink' Target='http://example.org/' TargetMode='External'/>"
      "<Relationship Id='rId8' Type='" + rel + "slide' Target='slide4.xml'/></Relationships>";
  PptxLoader reader;
  ASSERT_EQ(reader.open(deck.write("links-caps.pptx").c_str()), 1);
  std::string layout, master;
  // Slides count from 1. The layout and master names come back through the last two arguments, and
  // the test has no use for them.
  auto record = reader.loadSlide(1, &layout, &master);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->shapes.size(), 5u);
  // The highlight flag marks a shape whose markup is not as the reader expects it. The fourth
  // shape has its fill after its font and is marked; the fifth has the same children in the order
  // of the schema and is not.
  EXPECT_TRUE(record->shapes[3]->highlight);
  EXPECT_FALSE(record->shapes[4]->highlight);
  const QbShape& a = *record->shapes[0];
  ASSERT_NE(a.clickLink, nullptr);
  // The relationship id is empty here, and the action string alone makes the link: "nextslide" is
  // action 3.
  EXPECT_EQ(a.clickLink->action, 3);
  // The reader uses the same numbers as the binary records: "rnd" is cap 0 and a bevel is join 0,
  // which the page builder turns into 2 and 4. Further down a round join is 2 and a mitred one is
  // 1.
  EXPECT_EQ(a.line.cap, 0);
  EXPECT_EQ(a.line.join, 0);
  EXPECT_FALSE(a.highlight);
  ASSERT_EQ(a.paragraphs.size(), 1u);
  ASSERT_EQ(a.paragraphs[0].runs.size(), 2u);
  ASSERT_NE(a.paragraphs[0].runs[0].link, nullptr);
  EXPECT_EQ(a.paragraphs[0].runs[0].link->action, 1);
  EXPECT_EQ(a.paragraphs[0].runs[0].link->target, u"http://example.org/");
  // A relationship the part does not have: no target, so no link.
  EXPECT_EQ(a.paragraphs[0].runs[1].link, nullptr);
  const QbShape& b = *record->shapes[1];
  EXPECT_TRUE(b.highlight);  // a cap the reader does not know
  // An unknown cap counts as not given, -1, and does not stop the reading: the join after it still
  // arrives. This differs from a missing cap, which the third shape shows as 2, though the page
  // builder draws both alike.
  EXPECT_EQ(b.line.cap, -1);
  EXPECT_EQ(b.line.join, 2);
  EXPECT_EQ(b.clickLink, nullptr);
  const QbShape& c = *record->shapes[2];
  EXPECT_EQ(c.line.cap, 2);  // flat when not written
  EXPECT_EQ(c.line.join, 1);
  ASSERT_NE(c.clickLink, nullptr);
  EXPECT_EQ(c.clickLink->action, 6);
  // The number comes from the target "slide4.xml" behind rId8, so a slide jump needs both the
  // action and the relationship.
  EXPECT_EQ(c.clickLink->id, 4u);
}

// A binary deck's slide with the given shapes in its drawing and, when
// given, a background shape.
Bytes pptSlide(const std::vector<Bytes>& shapes, const Bytes& background = Bytes()) {
  // The group's own shape has to be first in its container; the page's shapes follow it.
  std::vector<Bytes> group = {patriarch()};
  group.insert(group.end(), shapes.begin(), shapes.end());
  std::vector<Bytes> dg = {rec(kPptFdg, words({2, 1025}), 1), box(kPptSpgrContainer, group)};
  // The background goes beside the group container, not into it. Inside the group it would be one
  // of the page's shapes.
  if (!background.empty()) dg.push_back(background);
  return box(kPptSlide, {slideAtom(0x80000000, 0), box(kPptDrawing, {box(kPptDgContainer, dg)})});
}

// The first slide of a binary deck that holds only this slide.
std::unique_ptr<SlidePageRecord> firstPptSlide(const Bytes& slide) {
  Deck deck;
  deck.slides.push_back(slide);
  PptImporter importer;
  // Null tells the caller that the deck did not open, so each use asserts the result. The importer
  // is a local and is gone on return; what the record needs later it has to hold by itself.
  if (deck.open(&importer) != 1) return nullptr;
  int32_t master = -1;
  return importer.loadSlide(1, &master);
}

Bytes interactive(uint32_t linkId, uint8_t action, uint8_t type) {
  // Sixteen bytes: the hyperlink's number is the second word, at offset 4, the action is the byte
  // at 8 and the link type the byte at 12. The call interactive(7, 4, 8) thus writes 7 at offset
  // 4, 4 at offset 8 and 8 at offset 12. The two bytes are set after the words, since they lie
  // within words that are written as 0.
  Bytes atom = words({0, linkId, 0, 0});
  atom[8] = action;
  atom[12] = type;
  return box(kPptInteractiveInfo, {rec(kPptInteractiveInfoAtom, atom)});
}

TEST_F(SlideLinksTest, PptClickActionsAndTextRangesCarryTheirHyperlinks) {
  Deck deck;
  // The document's list gives hyperlink 7 an address and hyperlink 8 an empty one. There is no
  // entry 9, which the last shape names.
  deck.documentExtra.push_back(box(
      kPptExternalObjectList,
      {box(kPptExternalHyperlink, {rec(kPptExternalHyperlinkAtom, words({7})), rec(kPptCString, utf16(u"http://a.org/"), 1)}),
       box(kPptExternalHyperlink, {rec(kPptExternalHyperlinkAtom, words({8})), rec(kPptCString, utf16(u""), 1)})}));
  // Builds one shape from its id, its client data and, if given, its text box. An empty text adds
  // no record at all, so the shapes without text have no paragraphs to link.
  auto shape = [](uint32_t spid, const Bytes& data, const Bytes& text = Bytes()) {
    std::vector<Bytes> kids = {fsp(1, spid, 0xA00), anchor16(0, 0, 576, 576)};
    if (!text.empty()) kids.push_back(text);
    kids.push_back(data);
    return box(kPptSpContainer, kids);
  };
  // Link type 8 with a target: a link; type 7 (a slide) or an empty target:
  // none. The text's range [3, 5) names hyperlink 7.
  const Bytes text = box(kPptClientTextbox, {rec(kPptTextHeaderAtom, words({4})), rec(kPptTextCharsAtom, utf16(u"go here")),
                                              interactive(7, 4, 8), rec(kPptTextInteractiveInfoAtom, words({3, 5}))});
  deck.slides.push_back(pptSlide({shape(1025, box(kPptClientData, {interactive(7, 4, 8)}), text),
                                  shape(1026, box(kPptClientData, {interactive(7, 4, 7)})),
                                  shape(1027, box(kPptClientData, {interactive(8, 4, 8)})),
                                  shape(1028, box(kPptClientData, {interactive(9, 4, 8)}))}));
  PptImporter importer;
  ASSERT_EQ(deck.open(&importer), 1);
  int32_t master = -1;
  auto record = importer.loadSlide(1, &master);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->shapes.size(), 4u);
  ASSERT_NE(record->shapes[0]->clickLink, nullptr);
  // Action byte 4 with link type 8 becomes action 1, an address link. The id here is the
  // hyperlink's number in the document's list, whereas a link from a PPTX slide jump keeps the
  // slide's number in the same field.
  EXPECT_EQ(record->shapes[0]->clickLink->action, 1);
  EXPECT_EQ(record->shapes[0]->clickLink->target, u"http://a.org/");
  EXPECT_EQ(record->shapes[0]->clickLink->id, 7u);
  // Three ways to end without a link: a link type other than 8, an empty address, and a number
  // that is not in the document's list.
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(record->shapes[i]->clickLink, nullptr) << i;
  ASSERT_EQ(record->shapes[0]->paragraphs.size(), 1u);
  const auto& runs = record->shapes[0]->paragraphs[0].runs;
  // The linked pieces are joined before the check, so the test does not care how many runs the
  // importer cuts the text into. In "go here" the range from 3 up to but not including 5 covers
  // "h" and "e".
  std::u16string linked;
  for (const SlideTextRun& r : runs) {
    if (r.link != nullptr) {
      EXPECT_EQ(r.link->target, u"http://a.org/");
      linked += r.text;
    }
  }
  EXPECT_EQ(linked, u"he");
}

TEST_F(SlideLinksTest, PptLineCapsJoinsAndRoundDots) {
  struct Case {
    // Pairs of property id and value: 0x01CE is the dash, 0x01D6 the join and 0x01D7 the cap. Dash
    // 2 alone gives pen style 3, but with cap 0 it gives 2, so the cap has to be known before the
    // dash is settled. Codes outside the table leave -1, the same as a property that is absent.
    std::vector<std::pair<uint16_t, uint32_t>> props;
    int32_t cap, join, dash;
  } cases[] = {
      {{{0x01D6, 0}, {0x01D7, 1}}, 1, 0, 0},
      {{{0x01D6, 2}, {0x01D7, 2}}, 2, 2, 0},
      {{{0x01CE, 2}, {0x01D7, 0}}, 0, -1, 2},  // round caps make dots round
      {{{0x01CE, 5}, {0x01D7, 0}}, 0, -1, 2},
      {{{0x01CE, 3}, {0x01D7, 0}}, 0, -1, 6},  // dashes keep their kind
      {{{0x01D6, 9}, {0x01D7, 7}}, -1, -1, 0},  // codes past the table are not taken
      {{}, -1, -1, 0},
      // Each dashing through its dash kind to the pen's style: the system
      // dashes come out as the equal dashes of the other set.
      {{{0x01CE, 0}}, -1, -1, 0},
      {{{0x01CE, 1}}, -1, -1, 5},
      {{{0x01CE, 2}}, -1, -1, 3},
      {{{0x01CE, 3}}, -1, -1, 6},
      {{{0x01CE, 4}}, -1, -1, 10},
      {{{0x01CE, 5}}, -1, -1, 3},
      {{{0x01CE, 6}}, -1, -1, 5},
      {{{0x01CE, 7}}, -1, -1, 8},
      {{{0x01CE, 8}}, -1, -1, 6},
      {{{0x01CE, 9}}, -1, -1, 9},
      {{{0x01CE, 10}}, -1, -1, 10},
      {{{0x01CE, 11}}, -1, -1, 0},  // no kind: still a (solid) line
      {{{0x01CE, 7}, {0x01D7, 0}}, 0, -1, 8},  // round caps change dots only
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case& c = cases[i];
    Deck deck;
    deck.slides.push_back(pptSlide({box(kPptSpContainer, {fsp(1, 1025, 0xA00), anchor16(0, 0, 576, 576), fopt(c.props)})}));
    PptImporter importer;
    ASSERT_EQ(deck.open(&importer), 1);
    int32_t master = -1;
    auto record = importer.loadSlide(1, &master);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->shapes.size(), 1u);
    // The importer's record is checked here, before any page is built;
    // LineCapsAndJoinsReachTheLineFormat covers the step from these numbers to the engine's.
    const QbLine& line = record->shapes[0]->line;
    EXPECT_EQ(line.cap, c.cap) << i;
    EXPECT_EQ(line.join, c.join) << i;
    EXPECT_EQ(line.dash, c.dash) << i;
  }
}

TEST_F(SlideLinksTest, PptBackgroundGradientsTakeTheirStyleAndVariant) {
  struct Case {
    // The angle 0x018B is in degrees as 16.16 fixed point: -90 * 65536 is stored as 0xFFA60000.
    // The focus 0x018C is a percentage. At angle 0 a focus of 100, 0, 50 and 30 gives variants 1,
    // 2, 3 and 4, but at -45 the first two swap: no focus gives 1 and 100 gives 2. For fill type 5
    // with focus 100, the properties 0x018F and 0x0190 choose the variant: neither 1, the first 2,
    // the second 3, both 4.
    std::vector<std::pair<uint16_t, uint32_t>> props;  // besides fill type and booleans
    uint32_t fillType;
    int32_t style, variant;
    int32_t angle = 0;
  } cases[] = {
      {{}, 4, 1, 2},
      {{{0x018C, 50}}, 4, 1, 3},
      {{{0x018C, 100}}, 4, 1, 1},
      {{{0x018C, 30}}, 7, 1, 4},
      {{{0x018B, static_cast<uint32_t>(-90 * 65536)}}, 4, 2, 2},
      {{{0x018B, static_cast<uint32_t>(-45 * 65536)}}, 4, 4, 1},
      {{{0x018B, static_cast<uint32_t>(-45 * 65536)}, {0x018C, 100}}, 4, 4, 2},
      {{{0x018B, static_cast<uint32_t>(-135 * 65536)}, {0x018C, 50}}, 4, 3, 4},
      {{{0x018C, 100}}, 5, 5, 1},
      {{{0x018C, 100}, {0x018F, 0x10000}}, 5, 5, 2},
      {{{0x018C, 100}, {0x018F, 0x10000}, {0x0190, 0x10000}}, 5, 5, 4},
      {{{0x018C, 100}, {0x0190, 0x10000}}, 5, 5, 3},
      {{{0x018C, 0}}, 6, 6, 2},
      // Any other angle makes a line at an angle counted from the left
      // edge: 90 sweeps from the left, 30 runs at 60, -30 at 300, 180 at
      // 270; 0 changes nothing, and corner and centre shades keep theirs.
      {{{0x018B, 90 << 16}, {0x018C, 100}}, 7, 7, 1, 0},
      {{{0x018B, 30 << 16}}, 4, 7, 2, 60},
      {{{0x018B, static_cast<uint32_t>(-30 * 65536)}, {0x018C, 50}}, 4, 7, 4, 300},
      {{{0x018B, 180 << 16}}, 8, 7, 2, 270},
      {{{0x018B, 0}}, 4, 1, 2},
      {{{0x018B, static_cast<uint32_t>(-90 * 65536)}}, 5, 5, 2},
      {{{0x018B, 45 << 16}, {0x018C, 0}}, 6, 6, 2},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case& c = cases[i];
    // The base table that each case extends: the fill type, the two colours and the flags that
    // switch the fill on. The cases add other ids and repeat none of these.
    std::vector<std::pair<uint16_t, uint32_t>> props = {{0x0180, c.fillType}, {0x0181, 0x0000FF}, {0x0183, 0xFF0000},
                                                        {0x01BF, 0x100010}};
    props.insert(props.end(), c.props.begin(), c.props.end());
    Deck deck;
    // No page shapes, only a background shape, whose flags 0xC00 differ from the 0xA00 of an
    // ordinary one. Its fill must arrive in the record's background and not in its shape list.
    deck.slides.push_back(pptSlide({}, box(kPptSpContainer, {fsp(1, 1030, 0xC00), fopt(props)})));
    PptImporter importer;
    ASSERT_EQ(deck.open(&importer), 1);
    int32_t master = -1;
    auto record = importer.loadSlide(1, &master);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->background.kind, 3) << i;
    EXPECT_EQ(record->background.gradientStyle, c.style) << i;
    EXPECT_EQ(record->background.gradientVariant, c.variant) << i;
    // The angle stays 0 for the named styles 1 to 6. Style 7 is the one that uses it, and there 0
    // is a real direction: a stored angle of 90 arrives as 0.
    EXPECT_EQ(record->background.angle, c.angle) << i;
  }
}

// A shape's shade takes the background's styles: an angle of 90 sweeps
// from the left, a focus half way comes from the variant (not from stops
// of its own), a diagonal focus of -50 runs mirrored.
TEST_F(SlideLinksTest, PptShapeShadesSweepAsTheirAngleAndFocusSay) {
  struct Case {
    // These run through both steps, importer and page builder. An angle of 90 becomes style 7 at
    // angle 0, which the builder turns into format style 0. An angle of -135 with focus -50
    // becomes format style 12, the one that style 3 with variant 3 selects, whereas a focus of +50
    // gives variant 4.
    std::vector<std::pair<uint16_t, uint32_t>> props;
    int32_t formatStyle;
    // Two stops unless a case says otherwise. A named style half way out, format style 6, keeps
    // two, since the style itself runs both ways. An angled line has no such style, so its stops
    // are mirrored: focus 50 gives first, second, first, and -50 gives second, first, second.
    std::vector<uint32_t> stops = {0x0000FF, 0xFF0000};  // colours of the format's stops
  } cases[] = {
      {{{0x018B, 90 << 16}, {0x018C, 100}}, 0},
      {{{0x018B, 90 << 16}, {0x018C, 0}}, 0},
      {{{0x018B, static_cast<uint32_t>(-135 * 65536)}, {0x018C, static_cast<uint32_t>(-50)}}, 12},
      {{{0x018B, static_cast<uint32_t>(-90 * 65536)}, {0x018C, 100}}, 0},
      {{{0x018C, 50}}, 6},
      {{{0x018B, 30 << 16}}, 60},
      // An angled line half way out runs both ways through its stops.
      {{{0x018B, 90 << 16}, {0x018C, 50}}, 0, {0x0000FF, 0xFF0000, 0x0000FF}},
      {{{0x018B, 30 << 16}, {0x018C, static_cast<uint32_t>(-50)}}, 60, {0xFF0000, 0x0000FF, 0xFF0000}},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case& c = cases[i];
    std::vector<std::pair<uint16_t, uint32_t>> props = {{0x0180, 7}, {0x0181, 0x0000FF}, {0x0183, 0xFF0000}, {0x01BF, 0x100010}};
    props.insert(props.end(), c.props.begin(), c.props.end());
    auto record = firstPptSlide(pptSlide({box(kPptSpContainer, {fsp(1, 1025, 0xA00), anchor16(0, 0, 576, 576), fopt(props)})}));
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->shapes.size(), 1u);
    KwpPage* page = newPage();
    ASSERT_EQ(PresentationLoader::buildPage(doc(), *record, page, &doc()->m_floatFrames, nullptr), 1);
    KrShapeFormat* shape = doc()->m_floatFrames.last()->shapeFormat();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->m_fill.m_nGradientStyle, c.formatStyle) << i;
    // The fill's main colour stays the first colour even where the mirrored stops begin with the
    // second.
    EXPECT_EQ(shape->m_fill.m_crColor, 0x0000FFu) << i;
    // Asserted, because the loop reads through the pointer of each expected stop and would run
    // past a shorter list.
    ASSERT_EQ(shape->m_fill.m_aStops.count(), c.stops.size()) << i;
    for (uint32_t k = 0; k < c.stops.size(); ++k) EXPECT_EQ(shape->m_fill.m_aStops.elementAt(k)->color, c.stops[k]) << i << "/" << k;
  }
}

// A texture fill repeats its picture; a picture fill stretches it.
TEST_F(SlideLinksTest, PptTextureFillsTileTheirPicture) {
  // The two fill types take the same path and differ in the tile flag alone; both come out as fill
  // kind 4.
  struct Case {
    uint32_t fillType;
    bool tile;
  } cases[] = {{2, true}, {3, false}};
  for (const Case& c : cases) {
    Deck deck;
    deck.slides.push_back(pptSlide({box(kPptSpContainer, {fsp(1, 1025, 0xA00), anchor16(0, 0, 576, 576),
                                                          fopt({{0x0180, c.fillType}, {0x4186, 1}})})}));
    PptImporter importer;
    ASSERT_EQ(deck.open(&importer), 1);
    int32_t master = -1;
    auto record = importer.loadSlide(1, &master);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->shapes.size(), 1u);
    const QbFill& fill = record->shapes[0]->fill;
    EXPECT_EQ(fill.kind, 4) << c.fillType;
    // The target is a name made from the picture number in property 0x4186, not picture data. The
    // test adds no picture to the deck, so the name has to be made without looking one up.
    EXPECT_EQ(fill.pictureTarget, "ppt-blip:1") << c.fillType;
    EXPECT_EQ(fill.tile, c.tile) << c.fillType;
  }
}

TEST_F(SlideLinksTest, PptWordArtTextBytesStyleItsText) {
  // The property table is written by hand because one property carries its data behind the table:
  // first come the fixed six-byte entries of id and value, then the text bytes.
  Bytes props;
  auto prop = [&](uint16_t id, uint32_t value) {
    put16(&props, id);
    put32(&props, value);
  };
  const Bytes text = utf16(u"Art");
  // The top bit of the id says that the value is not the data but its length in bytes. The length
  // must match what is appended below, or the reader would cut the text in the wrong place.
  prop(0x80C0, static_cast<uint32_t>(text.size()));
  prop(250, 32);
  prop(251, 16);
  prop(252, 8);
  prop(0x00FF, 0x7001);
  append(&props, text);
  Deck deck;
  // The 5 is the number of entries written above, not counting the text bytes behind them. A
  // property added there has to raise it.
  deck.slides.push_back(
      pptSlide({box(kPptSpContainer, {fsp(136, 1025, 0xA00), anchor16(0, 0, 576, 576), rec(kPptFopt, props, 5, 3)})}));
  PptImporter importer;
  ASSERT_EQ(deck.open(&importer), 1);
  int32_t master = -1;
  auto record = importer.loadSlide(1, &master);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->shapes.size(), 1u);
  const QbShape& s = *record->shapes[0];
  EXPECT_TRUE(s.wordArt.bold);
  EXPECT_TRUE(s.wordArt.italic);
  EXPECT_TRUE(s.wordArt.underline);
  EXPECT_TRUE(s.wordArt.strike);
  EXPECT_TRUE(s.wordArt.useBits);
  ASSERT_EQ(s.paragraphs.size(), 1u);
  ASSERT_EQ(s.paragraphs[0].runs.size(), 1u);
  const SlideTextRun& r = s.paragraphs[0].runs[0];
  EXPECT_EQ(r.text, u"Art");
  // The style must reach the text run as well as the wordArt fields checked above. The run has no
  // style of its own in this deck, so these values can come only from the shape's properties.
  EXPECT_TRUE(r.bold && r.italic && r.underline && r.strike);
}

TEST_F(SlideLinksTest, PolarHandlesOfFreeformsGiveWholeAdjustValues) {
  // Two handles: the first polar with y 600 (outside 264..597), the second
  // polar with y 300 (a position code): only adjust value 1 is 16.16.
  Bytes handles = {2, 0, 2, 0, 36, 0};
  // Each handle is nine 32-bit words, which makes the 36 bytes announced in the array's header.
  // The two handles differ only in the third word, the y value.
  for (int32_t y : {600, 300}) {
    Bytes h = words({8, 0, static_cast<uint32_t>(y), 0, 0, 0, 0, 0, 0});
    append(&handles, h);
  }
  // The same array layout that VertexArrayTest reads: the count twice, an element size of 4, then
  // 8 bytes for two elements.
  const Bytes vertices = {2, 0, 2, 0, 4, 0, 0, 0, 0, 0, 100, 0, 100, 0};
  // The value 98304 is 1.5 in 16.16 and becomes 1. The fraction is dropped towards zero: -98304
  // gives -1, and -1 gives 0, where a plain right shift by 16 would give -1. The second value
  // passes unchanged, whether it is 98304 or 5.
  struct Case {
    int32_t first, second;
    bool withVertices;
    int32_t expectFirst, expectSecond;
  } cases[] = {{98304, 98304, true, 1, 98304},
               {-98304, 5, true, -1, 5},
               {-1, 5, true, 0, 5},
               {98304, 98304, false, 98304, 98304}};  // handles count only with custom vertices
  for (const Case& c : cases) {
    Bytes props;
    auto prop = [&](uint16_t id, uint32_t value) {
      put16(&props, id);
      put32(&props, value);
    };
    // Counts the entries for the record header. It starts at 3 for the handles and the two adjust
    // values; the vertices and the limit add one each, so the total is 5 with vertices and 4
    // without.
    uint16_t n = 3;
    prop(0x8155, static_cast<uint32_t>(handles.size()));
    if (c.withVertices) {
      prop(0x8145, static_cast<uint32_t>(vertices.size()));
      ++n;
    }
    prop(0x0147, static_cast<uint32_t>(c.first));
    prop(0x0148, static_cast<uint32_t>(c.second));
    prop(0x0153, 10800);  // xLimo
    ++n;
    // The data blocks have to follow the table in the order of their entries, handles before
    // vertices. Swapped, each length would be applied to the other block.
    append(&props, handles);
    if (c.withVertices) append(&props, vertices);
    Deck deck;
    deck.slides.push_back(
        pptSlide({box(kPptSpContainer, {fsp(0, 1025, 0xA00), anchor16(0, 0, 576, 576), rec(kPptFopt, props, n, 3)})}));
    PptImporter importer;
    ASSERT_EQ(deck.open(&importer), 1);
    int32_t master = -1;
    auto record = importer.loadSlide(1, &master);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->shapes.size(), 1u);
    EXPECT_EQ(record->shapes[0]->adjust[0], c.expectFirst) << c.first;
    EXPECT_EQ(record->shapes[0]->adjust[1], c.expectSecond) << c.first;
    // The connection limits come with the custom vertices.
    EXPECT_EQ(record->shapes[0]->limoGiven[0], c.withVertices) << c.first;
    EXPECT_EQ(record->shapes[0]->limo[0], c.withVertices ? 10800 : 0) << c.first;
    // Only the x limit was stored, so the second one must stay marked as not given in every case.
    EXPECT_FALSE(record->shapes[0]->limoGiven[1]);
  }
}

TEST_F(SlideLinksTest, PptTableGroupsKeepTheirRowArray) {
  // A table group: its own shape's tertiary table starts with the table
  // property, then the row property's array of two rows.
  Bytes tert;
  // The first entry is a plain property, whose value 1 comes back as the description's value.
  put16(&tert, 0x039F);
  put32(&tert, 1);
  const Bytes rows = {2, 0, 2, 0, 4, 0, 0x40, 0x01, 0, 0, 0x80, 0x02, 0, 0};
  // The id 0x03A0 with its top bit set: the value is the length of the array, 14 bytes, that
  // follows the table.
  put16(&tert, 0x83A0);
  put32(&tert, static_cast<uint32_t>(rows.size()));
  append(&tert, rows);
  // A cell is an ordinary shape placed by a child anchor, in the coordinates of the group, and not
  // by an anchor on the slide. The group's rectangle runs from 0 to 576, so the two cells lie side
  // by side across its upper half.
  auto cell = [](uint32_t spid, int16_t l, int16_t t, int16_t r, int16_t b) {
    return box(kPptSpContainer, {fsp(1, spid, 0xA02), rec(kPptChildAnchor, words({uint32_t(l), uint32_t(t), uint32_t(r), uint32_t(b)}))});
  };
  // The first shape in the group is the group itself. It carries the coordinate rectangle, the
  // slide anchor and the table properties, and the 2 in its last record is the number of entries
  // in that table.
  const Bytes group = box(kPptSpgrContainer,
                          {box(kPptSpContainer, {rec(kPptFspgr, words({0, 0, 576, 576})), fsp(0, 1025, 0x201),
                                                 anchor16(0, 0, 576, 576), rec(kPptTertiaryFopt, tert, 2, 3)}),
                           cell(1026, 0, 0, 288, 288), cell(1027, 288, 0, 576, 288)});
  Deck deck;
  deck.slides.push_back(pptSlide({group}));
  PptImporter importer;
  ASSERT_EQ(deck.open(&importer), 1);
  int32_t master = -1;
  auto record = importer.loadSlide(1, &master);
  ASSERT_NE(record, nullptr);
  const SlideTable* table = nullptr;
  // The table hangs on whichever shape the importer made of the group, so the list is searched and
  // no position is assumed.
  for (const auto& s : record->shapes) {
    if (s->table != nullptr) table = s->table.get();
  }
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->description.value, 1u);
  ASSERT_EQ(table->description.count(), 2u);
  // The rows are stored low byte first: 0x40, 0x01 is 0x140, and 0x80, 0x02 is 0x280.
  EXPECT_EQ(table->description.at(0), 0x140u);
  EXPECT_EQ(table->description.at(1), 0x280u);
}

TEST(PptLanguageRunsTest, RunsTakeTheirLanguageAndLoseTheParagraphMarks) {
  const PptLanguageDefault defaults{0x22, 0x0409};
  // The words must fit the mask. In these rows bit 0 brings one spelling word, and bit 1 brings
  // two more, the language and its alternate, whether bit 2 is set or not. So mask 0 has no words,
  // 1 has one, 2 and 6 have two, and 3 has three. A wrong number here would shift every run that
  // follows.
  struct Run {
    uint32_t count, mask;
    std::vector<uint16_t> words;  // after the mask
  };
  struct Case {
    std::u16string text;
    std::vector<Run> runs;
    // First and last are both inclusive and count characters without the paragraph marks. In
    // "ab\rcd" the third run covers 3 to 4 in the text and comes out as 2 to 3. A run that claims
    // 9 characters of "abc" keeps its claim, 0 to 8, and the run after it is not returned.
    std::vector<PptLanguageRun> expected;  // mask, language, spelling, first, last
  } cases[] = {
      // Masks 0 and 1 take the default; 1 carries a spelling word.
      {u"abcd", {{2, 0, {}}, {2, 1, {7}}}, {{0x22, 0x0409, 0, 0, 1}, {0x22, 0x0409, 0, 2, 3}}},
      // A language of its own, a spelling word first with bit 0.
      {u"abcd", {{4, 0x3, {5, 0x0412, 0}}}, {{0x3, 0x0412, 5, 0, 3}}},
      // The alternate stands in for 0, or when it is right to left; 0 both:
      // the default.
      {u"ab", {{1, 0x6, {0, 0x0411}}, {1, 0x6, {0x0409, 0x040D}}}, {{0x6, 0x0411, 0, 0, 0}, {0x6, 0x040D, 0, 1, 1}}},
      {u"ab", {{2, 0x6, {0, 0}}}, {{0x22, 0x0409, 0, 0, 1}}},
      // A run over only a mark goes; the runs after it move down.
      {u"ab\rcd", {{2, 0x2, {0x0412, 0}}, {1, 0x2, {0x0411, 0}}, {2, 0x2, {0x0409, 0}}},
       {{0x2, 0x0412, 0, 0, 1}, {0x2, 0x0409, 0, 2, 3}}},
      // Runs of no characters cover nothing; a run past the text ends it.
      {u"abc", {{0, 0x2, {0x0412, 0}}, {9, 0x2, {0x0411, 0}}, {1, 0x2, {0x0409, 0}}}, {{0x2, 0x0411, 0, 0, 8}}},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case& c = cases[i];
    Bytes body;
    for (const Run& r : c.runs) {
      put32(&body, r.count);
      put32(&body, r.mask);
      for (uint16_t w : r.words) put16(&body, w);
    }
    // The record stays a named local because PptBytes is given only a pointer and a size; the
    // storage has to last through the read below.
    const Bytes atom = rec(kPptTextSpecialInfoAtom, body);
    const PptBytes bytes(atom.data(), static_cast<uint32_t>(atom.size()));
    PptRecordHeader h;
    ASSERT_TRUE(bytes.header(0, &h));
    std::vector<PptLanguageRun> out;
    PptReadLanguageRuns(bytes, h, c.text, defaults, &out);
    // The loop indexes both lists by the same number, so a different count has to end the test
    // here.
    ASSERT_EQ(out.size(), c.expected.size()) << i;
    for (size_t k = 0; k < out.size(); ++k) {
      EXPECT_EQ(out[k].mask, c.expected[k].mask) << i << "/" << k;
      EXPECT_EQ(out[k].language, c.expected[k].language) << i << "/" << k;
      EXPECT_EQ(out[k].spelling, c.expected[k].spelling) << i << "/" << k;
      EXPECT_EQ(out[k].first, c.expected[k].first) << i << "/" << k;
      EXPECT_EQ(out[k].last, c.expected[k].last) << i << "/" << k;
    }
  }
}

TEST_F(SlideLinksTest, PptTextRunsCarryTheLanguageOfTheirCharacters) {
  Deck deck;
  // The document's default: flags 3 (a spelling word, then the language
  // taken first).
  Bytes defaults = words({3});
  put16(&defaults, 0);
  put16(&defaults, 0x0412);
  put16(&defaults, 0x0409);
  deck.environmentExtra.push_back(rec(kPptTextSpecialInfoDefaultAtom, defaults));
  // "ab" and "cd" in two paragraphs: "a" Korean, "bc" the default, "d" English.
  Bytes runs;
  // Each run is a length, a mask and the words that the mask calls for. The lengths 1, 3 and 1 add
  // up to the five characters of the text, the paragraph mark included.
  for (uint32_t v : {1u, 2u}) put32(&runs, v);
  put16(&runs, 0x0412);
  put16(&runs, 0);
  for (uint32_t v : {3u, 0u}) put32(&runs, v);  // b, the mark, c
  for (uint32_t v : {1u, 2u}) put32(&runs, v);
  put16(&runs, 0x0409);
  put16(&runs, 0);
  const Bytes text = box(kPptClientTextbox, {rec(kPptTextHeaderAtom, words({4})), rec(kPptTextCharsAtom, utf16(u"ab\rcd")),
                                              rec(kPptTextSpecialInfoAtom, runs)});
  deck.slides.push_back(pptSlide({box(kPptSpContainer, {fsp(1, 1025, 0xA00), anchor16(0, 0, 576, 576), text})}));
  PptImporter importer;
  ASSERT_EQ(deck.open(&importer), 1);
  // The default is read when the deck is opened, before any slide is loaded. Runs with mask 0
  // depend on it.
  EXPECT_EQ(importer.languageDefault().mask, 3u);
  EXPECT_EQ(importer.languageDefault().language, 0x0412);
  int32_t master = -1;
  auto record = importer.loadSlide(1, &master);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->shapes.size(), 1u);
  std::vector<std::pair<std::u16string, uint16_t>> got;
  // The runs of both paragraphs are put in one list. "a" and "b" stay separate although both end
  // up as 0x0412, since one names the language itself and the other takes the default: equal
  // languages do not merge runs.
  for (const SlideParagraph& p : record->shapes[0]->paragraphs) {
    for (const SlideTextRun& r : p.runs) got.emplace_back(r.text, r.language);
  }
  const std::vector<std::pair<std::u16string, uint16_t>> want = {{u"a", 0x0412}, {u"b", 0x0412}, {u"c", 0x0412}, {u"d", 0x0409}};
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].first, want[i].first) << i;
    EXPECT_EQ(got[i].second, want[i].second) << i;
  }
}

TEST_F(SlideLinksTest, PptConnectorRulesFindTheirShapes) {
  // Rule 1 joins shapes 1025 and 1026 by connector 1027; rule 2 names a
  // shape the page does not have; a short rule record is not read.
  auto ruleRecord = [](std::initializer_list<uint32_t> v) { return rec(kPptConnectorRule, words(v), 0, 1); };
  const Bytes solver = box(kPptSolverContainer, {ruleRecord({1, 1025, 1026, 1027, 2, 0}), ruleRecord({2, 1025, 4000, 1025, 1, 3}),
                                                 rec(kPptConnectorRule, words({3, 1025}))});
  std::vector<Bytes> group = {patriarch()};
  for (uint32_t spid : {1025u, 1026u, 1027u}) {
    group.push_back(box(kPptSpContainer, {fsp(spid == 1027 ? 32 : 1, spid, 0xA00), anchor16(0, 0, 576, 576)}));
  }
  // Built by hand because the rules sit beside the group container in the drawing, and pptSlide()
  // has no place for them.
  const Bytes slide = box(kPptSlide, {slideAtom(0x80000000, 0),
                                      box(kPptDrawing, {box(kPptDgContainer, {rec(kPptFdg, words({2, 1025}), 1),
                                                                              box(kPptSpgrContainer, group), solver})})});
  Deck deck;
  deck.slides.push_back(slide);
  PptImporter importer;
  ASSERT_EQ(deck.open(&importer), 1);
  int32_t master = -1;
  auto record = importer.loadSlide(1, &master);
  ASSERT_NE(record, nullptr);
  // Three rule records go in and two come out. The rule with a shape that is not on the page is
  // kept and merely leaves that side unmarked; the short record is dropped.
  ASSERT_EQ(record->connectorRules.size(), 2u);
  const SlideConnectorRule& a = record->connectorRules[0];
  EXPECT_EQ(a.ruleId, 1u);
  EXPECT_EQ(a.cptiA, 2u);
  EXPECT_TRUE(a.hasA && a.hasB && a.hasC);
  const SlideConnectorRule& b = record->connectorRules[1];
  EXPECT_TRUE(b.hasA);
  EXPECT_FALSE(b.hasB);
  EXPECT_FALSE(b.hasC);  // shape 1025 fills its first matching slot only
  EXPECT_EQ(b.cptiB, 3u);
}

TEST_F(SlideLinksTest, PptObjectShapesMakeEmbeddedFramesHoldingTheirObject) {
  // An OLE embedding (object 1) whose storage record is persisted as id 4,
  // and a MIDI sound (object 2) with its path; a third shape names an
  // object the document does not have.
  Deck deck;
  const Bytes storage = rec(0x1011, Bytes{1, 2, 3, 4, 5, 6});  // not a compound file inside
  deck.persisted.push_back(storage);
  // The 4 in the embedding's atom is the id under which the storage record is persisted; the sound
  // has no storage and gives a path. Objects 1 and 2 are the numbers that the shapes refer to.
  deck.documentExtra.push_back(box(
      kPptExternalObjectList,
      {box(kPptExternalOleEmbed, {rec(kPptExternalOleObjectAtom, words({1, 0, 1, 0, 4, 0}))}),
       box(kPptExternalMidiAudio, {rec(kPptExternalMediaAtom, words({2, 0})), rec(kPptCString, utf16(u"tune.mid"))})}));
  auto shape = [](uint32_t spid, uint32_t object) {
    return box(kPptSpContainer, {fsp(75, spid, 0xA00), anchor16(0, 0, 576, 576),
                                 box(kPptClientData, {rec(kPptExternalObjectRefAtom, words({object}))})});
  };
  deck.slides.push_back(pptSlide({shape(1025, 1), shape(1026, 2), shape(1027, 9)}));
  PptImporter importer;
  ASSERT_EQ(deck.open(&importer), 1);
  int32_t master = -1;
  auto record = importer.loadSlide(1, &master);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->shapes.size(), 3u);
  // The record holds the source through its base type. The dynamic_cast also proves which class
  // the importer made, and gives null if there is none.
  const auto* ole = dynamic_cast<const PptOleSource*>(record->shapes[0]->embedded.get());
  ASSERT_NE(ole, nullptr);
  EXPECT_EQ(ole->type(), 1);
  ASSERT_NE(ole->record(), nullptr);
  EXPECT_EQ(*ole->record(), storage);  // the whole record, header on
  const auto* media = dynamic_cast<const PptOleSource*>(record->shapes[1]->embedded.get());
  ASSERT_NE(media, nullptr);
  EXPECT_EQ(media->type(), 2);
  EXPECT_EQ(media->path(), u"tune.mid");
  EXPECT_EQ(media->record(), nullptr);
  // A number that the document does not list leaves the shape without an object, but the shape
  // itself stays.
  EXPECT_EQ(record->shapes[2]->embedded, nullptr);

  KwpPage* page = newPage();
  // All three shapes become frames, including the one without an object, which turns into a frame
  // of another type.
  ASSERT_EQ(PresentationLoader::buildPage(doc(), *record, page, &doc()->m_floatFrames, nullptr), 3);
  std::vector<KwpFrame*> frames;
  // The frames are collected in list order, which is the order of the shapes, so that each can be
  // checked against its shape by index.
  for (KwpFrame* f = doc()->m_floatFrames.first(); f != nullptr; f = doc()->m_floatFrames.next(f)) frames.push_back(f);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0]->m_nType, kKwpFrameEmbedded);
  EXPECT_EQ(frames[1]->m_nType, kKwpFrameEmbedded);
  EXPECT_NE(frames[2]->m_nType, kKwpFrameEmbedded);
  auto* object = static_cast<OleObject*>(frames[0]->content());
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->kind(), 3);
  EXPECT_EQ(object->recordClass(), 1);
  EXPECT_EQ(static_cast<PptOleObject*>(object)->type(), 1);
  // Storage bytes that hold no object take nothing out, and say so.
  EXPECT_EQ(object->extract(), 0);
  auto* sound = static_cast<OleObject*>(frames[1]->content());
  ASSERT_NE(sound, nullptr);
  ASSERT_NE(sound->name(), nullptr);
  EXPECT_EQ(narrow(*sound->name()), "tune.mid");
  EXPECT_EQ(sound->extract(), 0);
  // A copy of each frame (a paste, a drag) keeps a record of its own with
  // the type, the name and the shared storage record.
  for (KwpFrame* f : {frames[0], frames[1]}) {
    // The caller owns the copy and deletes it below. Each frame needs an object of its own, or
    // deleting the copy could take the original's object with it; that is why the two pointers
    // must differ.
    KwpFrame* copy = KwpLayout::cloneFrame(doc(), f, nullptr);
    ASSERT_NE(copy, nullptr);
    const auto* from = static_cast<const PptOleObject*>(static_cast<OleObject*>(f->content()));
    // A dynamic_cast here, unlike for the original: the question is whether the copy kept the
    // derived class, and a static_cast would accept a bare base object.
    const auto* copied = dynamic_cast<const PptOleObject*>(static_cast<OleObject*>(copy->content()));
    ASSERT_NE(copied, nullptr) << "a record of the deck's storage, not a bare one";
    EXPECT_NE(copied, from);
    EXPECT_EQ(copied->type(), from->type());
    // The name may be null, so both sides turn null into an empty string and a missing name equals
    // a missing name.
    EXPECT_EQ(copied->name() != nullptr ? narrow(*copied->name()) : std::string(),
              from->name() != nullptr ? narrow(*from->name()) : std::string());
    delete copy;
  }
}

TEST_F(SlideLinksTest, PptShapesTakeTheClickActionOfTheirMasterShape) {
  // Like pptSlide's drawing, but with a drawing id and a first shape id of its own. Master and
  // slide need distinct ids here, because a slide's shape names its master shape by number alone.
  auto drawingWithId = [](uint16_t id, uint32_t firstSpid, const std::vector<Bytes>& shapes) {
    std::vector<Bytes> group = {box(kPptSpContainer, {fsp(0, firstSpid, 0x5)})};
    group.insert(group.end(), shapes.begin(), shapes.end());
    return box(kPptDrawing, {box(kPptDgContainer, {rec(kPptFdg, words({2, firstSpid + 1}), id),
                                                    box(kPptSpgrContainer, group)})});
  };
  // The master's shape 1025 links to hyperlink 7; the slide's shapes name
  // it as their master shape, one with a link of its own (hyperlink 8).
  const Bytes masterShape = box(kPptSpContainer, {fsp(1, 1025, 0xA00), anchor16(0, 0, 100, 100),
                                                  box(kPptClientData, {interactive(7, 4, 8)})});
  // The drawing group's table of id blocks: each drawing owns a block of 1024 shape ids. Ids from
  // 1024 belong to drawing 1, the master's, and ids from 2048 to drawing 2, the slide's, so 1025
  // can be traced to the master.
  const Bytes dgg = words({3072, 3, 4, 2, 1, 2, 2, 2});
  Deck deck;
  deck.documentExtra.push_back(box(kPptDrawingGroup, {box(kPptDggContainer, {rec(kPptFdggBlock, dgg)})}));
  deck.documentExtra.push_back(box(
      kPptExternalObjectList,
      {box(kPptExternalHyperlink, {rec(kPptExternalHyperlinkAtom, words({7})), rec(kPptCString, utf16(u"http://m.org/"), 1)}),
       box(kPptExternalHyperlink, {rec(kPptExternalHyperlinkAtom, words({8})), rec(kPptCString, utf16(u"http://s.org/"), 1)})}));
  deck.master = box(kPptMainMaster, {slideAtom(0, 0), drawingWithId(1, 1024, {masterShape})});
  // Property 0x0301 names the master shape. Shape 2049 has it and no link, so it takes hyperlink
  // 7; shape 2050 has it and a link of its own, which wins; shape 2051 has neither and stays
  // without one.
  deck.slides.push_back(box(
      kPptSlide, {slideAtom(0x80000000, 0),
                  drawingWithId(2, 2048,
                                {box(kPptSpContainer, {fsp(1, 2049, 0xA00), anchor16(0, 0, 50, 50), fopt({{0x0301, 1025}})}),
                                 box(kPptSpContainer, {fsp(1, 2050, 0xA00), anchor16(0, 0, 50, 50), fopt({{0x0301, 1025}}),
                                                       box(kPptClientData, {interactive(8, 4, 8)})}),
                                 box(kPptSpContainer, {fsp(1, 2051, 0xA00), anchor16(0, 0, 50, 50)})})}));
  PptImporter importer;
  ASSERT_EQ(deck.open(&importer), 1);
  int32_t master = -1;
  auto record = importer.loadSlide(1, &master);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->shapes.size(), 3u);
  ASSERT_NE(record->shapes[0]->clickLink, nullptr);
  EXPECT_EQ(record->shapes[0]->clickLink->target, u"http://m.org/");
  ASSERT_NE(record->shapes[1]->clickLink, nullptr);
  EXPECT_EQ(record->shapes[1]->clickLink->target, u"http://s.org/");
  EXPECT_EQ(record->shapes[2]->clickLink, nullptr);
}

TEST_F(SlideLinksTest, DeferredPicturesAreSharedPerDisplayAndOutliveTheImporter) {
  // Two pictures in the pictures stream; three shapes show picture 1 twice
  // with the same crop and once with another, and picture 2 once.
  Deck deck;
  const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0};
  // A stored picture is a 16-byte identifier, one more byte and then the file's bytes. The two
  // pictures differ in the identifier alone, so they are separate entries with equal image data.
  auto blip = [&](uint8_t tag) {
    Bytes body(16, tag);  // the identifier
    body.push_back(0xFF);
    append(&body, png);
    return rec(0xF01E, body, 0x6E0);  // a PNG blip
  };
  const Bytes first = blip(1), second = blip(2);
  deck.pictures = first;
  append(&deck.pictures, second);
  // Writes the 36-byte entry that leads to a picture: two type bytes, 16 for the identifier, a
  // word, then the size, a reference count, the offset and a last word. The size is that of the
  // whole record with its header, so the second picture begins where the first one ends.
  auto fbse = [](uint32_t size, uint32_t offset) {
    Bytes b = {6, 6};
    b.resize(18, 0);
    put16(&b, 0);
    put32(&b, size);
    put32(&b, 1);
    put32(&b, offset);
    put32(&b, 0);
    return rec(kPptFbse, b, 6, 2);
  };
  deck.documentExtra.push_back(
      box(kPptDrawingGroup, {box(kPptDggContainer, {rec(kPptFdggBlock, words({3072, 2, 4, 1, 1, 2})),
                                                    box(0xF001, {fbse(uint32_t(first.size()), 0),
                                                                 fbse(uint32_t(second.size()), uint32_t(first.size()))})})}));
  // Property 0x4104 is the picture's number, counted from 1, and 0x0100 is the top crop as 16.16,
  // so 0x8000 cuts away half of the height.
  auto picture = [](uint32_t spid, uint32_t pib, uint32_t cropTop) {
    return box(kPptSpContainer,
               {fsp(75, spid, 0xA00), anchor16(0, 0, 576, 576), fopt({{0x4104, pib}, {0x0100, cropTop}})});
  };
  deck.slides.push_back(pptSlide({picture(1025, 1, 0), picture(1026, 1, 0), picture(1027, 1, 0x8000), picture(1028, 2, 0)}));
  // Declared outside the block so that it outlives the importer, which is destroyed at the closing
  // brace.
  std::unique_ptr<SlidePageRecord> record;
  {
    PptImporter importer;
    ASSERT_EQ(deck.open(&importer), 1);
    ASSERT_EQ(importer.blips().size(), 2u);
    int32_t master = -1;
    record = importer.loadSlide(1, &master);
    ASSERT_NE(record, nullptr);
    // Four shapes need three pictures: the first two agree in number and crop and share one, the
    // third has its own crop and the fourth its own number.
    EXPECT_EQ(importer.deferredPictureCount(), 3u);
  }
  ASSERT_EQ(record->shapes.size(), 4u);
  EXPECT_EQ(record->shapes[0]->deferredPicture, record->shapes[1]->deferredPicture);
  EXPECT_NE(record->shapes[0]->deferredPicture, record->shapes[2]->deferredPicture);
  auto* d = static_cast<PptDeferredPicture*>(record->shapes[2]->deferredPicture.get());
  double c1 = 0, c2 = 0, c3 = 0, c4 = 0;
  d->getCrop(&c1, &c2, &c3, &c4);
  EXPECT_DOUBLE_EQ(c2, 0.5);
  // The crop alone does not decide whether a picture can be shared. The same crop with another
  // fifth or seventh argument is a different picture.
  EXPECT_TRUE(d->sameAs(0, 0.5, 0, 0, 0, 0, 0));
  EXPECT_FALSE(d->sameAs(0, 0.5, 0, 0, 10, 0, 0));
  EXPECT_FALSE(d->sameAs(0, 0.5, 0, 0, 0, 0, 1));
  auto* two = static_cast<PptDeferredPicture*>(record->shapes[3]->deferredPicture.get());
  EXPECT_EQ(narrow(two->name()), "2");
  // The importer is gone: the pictures still read from the shared store.
  int32_t size = 0;
  // The bytes are handed over in a buffer that the caller releases with KrFree. They are the
  // file's bytes alone, without the identifier and the byte that precede them in the record.
  uint8_t* bytes = two->data(&size);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(Bytes(bytes, bytes + size), png);
  KrFree(bytes);
  // The page builder takes the bytes into the document's pictures.
  KwpPage* page = newPage();
  ASSERT_EQ(PresentationLoader::buildPage(doc(), *record, page, &doc()->m_floatFrames, nullptr), 4);
}

TEST_F(SlideLinksTest, DeferredPicturesDecodeOnceWhenKept) {
  // A 2 x 1 24-bit device-independent bitmap stored as a picture record.
  Bytes dib = words({40, 2, 1});
  put16(&dib, 1);
  put16(&dib, 24);
  append(&dib, words({0, 8, 0, 0, 0, 0}));
  append(&dib, Bytes{0, 0, 255, 0, 255, 0, 0, 0});  // red, green, padding
  Bytes body(16, 7);
  body.push_back(0xFF);
  append(&body, dib);
  auto store = std::make_shared<PptPictureStore>();
  store->pictures = rec(0xF01F, body, 0x7A8);
  // The entry's offset is left at its default, as the picture is the first and only one in the
  // store. The size covers the whole record, header included.
  PptBlipEntry entry;
  entry.kind = 7;
  entry.size = static_cast<uint32_t>(store->pictures.size());
  store->blips.push_back(entry);
  // The picture is asked for by its number, counted from 1, and keeps a share of the store, so the
  // store can be altered below while the picture is in use.
  PptDeferredPicture picture(store, 1, 0xFCFCFC, 0, 0, 0, 0, 0, 0);
  KrDib* first = KrDibNew();
  KrDib* second = KrDibNew();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // The last argument 1 asks the picture to keep the decoded image. The result lands in the image
  // passed in, which stays the caller's to delete.
  EXPECT_EQ(picture.load(nullptr, first, 1), 1);
  ASSERT_NE(first->dib(), nullptr);
  EXPECT_EQ(first->dib()->biWidth, 2);
  // Kept: the second request is served from the kept image, even with the
  // store's pictures gone.
  store->pictures.clear();
  EXPECT_EQ(picture.load(nullptr, second, 1), 1);
  ASSERT_NE(second->dib(), nullptr);
  EXPECT_EQ(second->dib()->biWidth, 2);
  delete first;
  delete second;
  // Without the pictures and nothing kept, nothing decodes.
  PptDeferredPicture missing(store, 1, 0xFCFCFC, 0, 0, 0, 0, 0, 0);
  KrDib* none = KrDibNew();
  // The kept image belongs to the picture object and not to the store, so this new object finds
  // nothing even though the other one decoded the same entry. It returns 0 rather than an empty
  // image that counts as loaded.
  EXPECT_EQ(missing.load(nullptr, none, 0), 0);
  delete none;
  // The name is only the picture's number as text, so it is there even when the data is not.
  EXPECT_EQ(narrow(missing.name()), "1");
}
