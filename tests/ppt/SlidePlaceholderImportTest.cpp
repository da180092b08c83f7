// Placeholders of opened decks: both readers give the frames of a slide's
// placeholders their kinds, so the editing view shows the prompts of the
// empty ones; picture and object placeholders waiting for content become
// empty frames marked as inviting it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "kwp/model/document/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/document/KwpPage.h"
#include "ppt/PresentationLoader.h"
#include "ppt/binary/PptImporter.h"
#include "ppt/model/SlidePlaceholder.h"
#include "ppt/pptx/PptxLoader.h"
#include "tests/ppt/PptTestDeck.h"
#include "tests/ppt/PptxTestDeck.h"

using namespace ppt_test;

namespace {

class SlidePlaceholderImport : public KwpDocTestBase {
 protected:
  // The frames the page builder makes of a slide record, on page 1 of a
  // fresh presentation of the given type; whether it made any.
  bool build(const SlidePageRecord& record, int32_t docType) {
    doc()->clear(true);
    doc()->newDocument(nullptr, docType, 7);
    doc()->m_nViewKind = 3;
    KwpPage* page = doc()->m_pages.getAt(1);
    return page != nullptr &&
           PresentationLoader::buildPage(doc(), record, page, &doc()->m_floatFrames, nullptr) > 0;
  }
  KwpFrame* named(const char* name) {
    for (KwpFrame* f = doc()->m_floatFrames.first(); f != nullptr; f = doc()->m_floatFrames.next(f)) {
      if (f->m_name.length() != static_cast<int32_t>(std::strlen(name))) continue;
      bool same = true;
      for (int32_t i = 0; same && name[i] != 0; ++i) same = f->m_name.at(i).ucs == static_cast<uint8_t>(name[i]);
      if (same) return f;
    }
    return nullptr;
  }
};

// The type, kind and marks a placeholder frame came out with.
struct Expected {
  const char* name;
  uint8_t type;
  int32_t kind;
  bool mark;         // flags5 bit 3: invites content while empty
  bool showsPrompt;  // the editing view paints its prompt
};

void check(KwpDoc* doc, KwpFrame* f, const Expected& e) {
  ASSERT_NE(f, nullptr) << e.name;
  EXPECT_EQ(f->m_nType, e.type) << e.name;
  EXPECT_EQ(f->m_nPlaceholderKind, e.kind) << e.name;
  EXPECT_EQ((f->m_nFlags5 & 0x08) != 0, e.mark) << e.name;
  EXPECT_EQ(f->showsPrompt(doc, false), e.showsPrompt) << e.name;
  if (e.type == kKwpFramePicture) {
    // An empty picture frame shows a picture once one is given.
    EXPECT_NE(f->m_nFlags1 & 0x80, 0) << e.name;
    EXPECT_TRUE(f->isPlaceholderEmpty()) << e.name;
  }
}

std::string pptxShape(const char* name, const std::string& ph, const char* text = nullptr) {
  std::string body;
  if (text != nullptr) {
    body = "<p:txBody><a:bodyPr/><a:p>" + (text[0] != 0 ? std::string("<a:r><a:t>") + text + "</a:t></a:r>" : "") +
           "</a:p></p:txBody>";
  }
  return std::string("<p:sp><p:nvSpPr><p:cNvPr id='") + std::to_string(10 + name[0]) + "' name='" + name +
         "'/><p:cNvSpPr/><p:nvPr>" + ph +
         "</p:nvPr></p:nvSpPr><p:spPr><a:xfrm><a:off x='914400' y='914400'/><a:ext cx='1828800' cy='914400'/>"
         "</a:xfrm></p:spPr>" + body + "</p:sp>";
}

}  // namespace

TEST(SlidePlaceholderCodes, BothNumberingsGiveTheFrameKinds) {
  const struct {
    int32_t type;
    bool pptx, vertical;
    int32_t kind;
  } cases[] = {
      // Binary placement types: slide title, body, centred title, subtitle,
      // vertical title and body, object, picture, notes body, out of range.
      {13, false, false, 2}, {14, false, false, 3}, {15, false, false, 4}, {16, false, false, 5},
      {17, false, false, 12}, {18, false, false, 13}, {19, false, false, 6}, {26, false, false, 11},
      {12, false, false, 3}, {1, false, false, 2}, {0, false, false, 0}, {27, false, false, 0},
      // The vertical switch belongs to PPTX types only.
      {14, false, true, 3},
      // PPTX: body, object and title with their vertical variants, the
      // others by the table, unknown types none.
      {1, true, false, 3}, {1, true, true, 13}, {10, true, false, 6}, {10, true, true, 14},
      {16, true, false, 2}, {16, true, true, 12}, {4, true, true, 4}, {14, true, false, 5},
      {11, true, false, 11}, {15, true, false, 8}, {2, true, false, 7}, {13, true, false, 20},
      {0, true, false, 0}, {17, true, false, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SlidePlaceholderCode(c.type, c.pptx, c.vertical), c.kind) << c.type << " " << c.pptx << c.vertical;
  }
  const struct {
    const char* name;
    int32_t number;
  } names[] = {{nullptr, 10}, {"body", 1}, {"title", 16}, {"ctrTitle", 4}, {"subTitle", 14},
               {"pic", 11},   {"tbl", 15}, {"sldNum", 13}, {"Title", 0},   {"", 0}};
  for (const auto& n : names) {
    EXPECT_EQ(SlidePptxPlaceholderType(n.name), n.number) << (n.name != nullptr ? n.name : "(none)");
  }
}

TEST_F(SlidePlaceholderImport, DrawingMLPlaceholdersTakeTheirKinds) {
  const std::string tree =
      pptxShape("T", "<p:ph type='title'/>", "") + pptxShape("C", "<p:ph type='ctrTitle'/>") +
      pptxShape("S", "<p:ph type='subTitle' idx='1'/>", "") + pptxShape("B", "<p:ph type='body' idx='2'/>", "") +
      pptxShape("V", "<p:ph type='body' orient='vert' idx='3'/>", "") + pptxShape("O", "<p:ph idx='4'/>", "") +
      pptxShape("P", "<p:ph type='pic' idx='5'/>") + pptxShape("W", "<p:ph type='title'/>", "Words") +
      pptxShape("N", "", "plain");
  PptxTestDeck deck(tree);
  PptxLoader reader;
  ASSERT_EQ(reader.open(deck.write("placeholders.pptx").c_str()), 1);
  std::string layout, master;
  auto record = reader.loadSlide(1, &layout, &master);
  ASSERT_NE(record, nullptr);
  ASSERT_TRUE(build(*record, kKwpDocPptx));
  const Expected expected[] = {
      {"T", kKwpFrameTextBox, 2, false, true},
      // Without a text body the placeholder still gets its empty paragraph.
      {"C", kKwpFrameTextBox, 4, false, true},
      {"S", kKwpFrameTextBox, 5, false, true},
      {"B", kKwpFrameTextBox, 3, false, true},
      {"V", kKwpFrameTextBox, 13, false, true},
      // A placeholder without a type is an object placeholder.
      {"O", kKwpFrameTextBox, 6, true, true},
      {"P", kKwpFramePicture, 11, true, false},
      {"W", kKwpFrameTextBox, 2, false, false},
      {"N", kKwpFrameTextBox, 0, false, false},
  };
  for (const Expected& e : expected) check(doc(), named(e.name), e);
}

TEST_F(SlidePlaceholderImport, BinaryPlaceholderAtomsGiveTheKinds) {
  // One shape per placement type, with or without a text box.
  auto shape = [](uint32_t spid, uint8_t placement, const std::u16string* text) {
    Bytes atom = words({0});
    atom.push_back(placement);
    atom.push_back(0);
    atom.push_back(0);
    atom.push_back(0);
    std::vector<Bytes> kids = {fsp(1, spid, 0xA00), anchor16(0, 0, 100, 100),
                               box(kPptClientData, {rec(kPptPlaceholderAtom, atom)})};
    if (text != nullptr) kids.push_back(textBox(*text, Bytes()));
    return box(kPptSpContainer, kids);
  };
  const std::u16string words16 = u"Agenda";
  const struct {
    uint8_t placement;
    bool withText;
    Expected e;
  } cases[] = {
      {13, false, {"title", kKwpFrameTextBox, 2, false, true}},
      {14, false, {"body", kKwpFrameTextBox, 3, false, true}},
      {15, false, {"centred title", kKwpFrameTextBox, 4, false, true}},
      {16, false, {"subtitle", kKwpFrameTextBox, 5, false, true}},
      {13, true, {"title with text", kKwpFrameTextBox, 2, false, false}},
      // An object placeholder without text waits for its object.
      {19, false, {"object", kKwpFramePicture, 6, true, false}},
      {19, true, {"object with text", kKwpFrameTextBox, 6, true, false}},
      {26, false, {"picture", kKwpFramePicture, 11, true, false}},
  };
  for (const auto& c : cases) {
    Deck deck;
    deck.slides.push_back(
        box(kPptSlide, {slideAtom(0x80000000, 0), drawing({shape(1025, c.placement, c.withText ? &words16 : nullptr)})}));
    PptImporter importer;
    ASSERT_EQ(deck.open(&importer), 1) << c.e.name;
    int32_t master = -1;
    auto record = importer.loadSlide(1, &master);
    ASSERT_NE(record, nullptr) << c.e.name;
    ASSERT_EQ(record->shapes.size(), 1u) << c.e.name;
    ASSERT_TRUE(build(*record, kKwpDocPpt)) << c.e.name;
    check(doc(), doc()->m_floatFrames.last(), c.e);
  }
}

TEST_F(SlidePlaceholderImport, FramesOverAVideoStandForIt) {
  auto pic = [](const char* name, int x, int y, int w, int h, const char* nvPr) {
    return std::string("<p:pic><p:nvPicPr><p:cNvPr id='") + std::to_string(20 + name[0]) + "' name='" + name +
           "'/><p:cNvPicPr/><p:nvPr>" + nvPr + "</p:nvPr></p:nvPicPr><p:spPr><a:xfrm><a:off x='" +
           std::to_string(x) + "' y='" + std::to_string(y) + "'/><a:ext cx='" + std::to_string(w) + "' cy='" +
           std::to_string(h) + "'/></a:xfrm><a:prstGeom prst='rect'/></p:spPr></p:pic>";
  };
  auto text = [](const char* name, int x, int y) {
    return std::string("<p:sp><p:nvSpPr><p:cNvPr id='") + std::to_string(40 + name[0]) + "' name='" + name +
           "'/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x='" + std::to_string(x) + "' y='" +
           std::to_string(y) +
           "'/><a:ext cx='127000' cy='127000'/></a:xfrm></p:spPr><p:txBody><a:bodyPr/><a:p><a:r><a:t>Caption"
           "</a:t></a:r></a:p></p:txBody></p:sp>";
  };
  const std::string tree = pic("B", 127000, 127000, 127000, 127000, "") +  // under the video, drawn before it
                           pic("V", 0, 0, 1270000, 1270000, "<a:videoFile r:link='rId7'/>") +
                           pic("M", 254000, 254000, 254000, 254000, "") +  // a play mark on it
                           text("C", 254000, 635000) +                    // a caption on it
                           pic("H", 1016000, 254000, 508000, 254000, "");  // half over its edge
  PptxTestDeck deck(tree);
  deck.parts["ppt/media/media1.mp4"] = "film";
  deck.parts["ppt/slides/_rels/slide1.xml.rels"] = PptxTestDeck::rels(
      {{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"}, {"rId7", "video", "../media/media1.mp4"}});
  PptxLoader reader;
  ASSERT_EQ(reader.open(deck.write("cover.pptx").c_str()), 1);
  std::string layout, master;
  auto record = reader.loadSlide(1, &layout, &master);
  ASSERT_NE(record, nullptr);
  ASSERT_TRUE(build(*record, kKwpDocPptx));
  const struct {
    const char* name;
    bool cover;
  } expected[] = {{"B", false}, {"V", false}, {"M", true}, {"C", false}, {"H", false}};
  for (const auto& e : expected) {
    KwpFrame* f = named(e.name);
    ASSERT_NE(f, nullptr) << e.name;
    EXPECT_EQ(f->m_nVideoCover != 0, e.cover) << e.name;
  }
  EXPECT_EQ(named("V")->m_nType, kKwpFrameEmbedded);
}

// A placeholder read without text sets its empty paragraph as the same
// placeholder of its page's master aligns its first line (left, right or
// centre); any other alignment there, or no such placeholder, leaves the
// kind's own.
TEST_F(SlidePlaceholderImport, EmptyPlaceholdersAlignAsTheirMastersSay) {
  struct Case {
    int32_t masterType;   // the master placeholder's PPTX type (16 title, 1 body)
    int32_t masterAlign;  // its first paragraph's alignment
    bool pptx;            // the slide placeholder's format (title either way)
    int32_t expected;
  } cases[] = {
      {16, 1, true, 1},   // right, from the master
      {16, 2, true, 2},   // centre
      {16, 3, true, 0},   // justified: no answer, the kind's left
      {1, 1, true, 0},    // another kind: the kind's left
      {16, 0, false, 0},  // a binary title whose master's title is left
      {1, 1, false, 2},   // a binary title without a match: centred
  };
  for (const Case& c : cases) {
    doc()->clear(true);
    doc()->newDocument(nullptr, c.pptx ? kKwpDocPptx : kKwpDocPpt, 7);
    doc()->m_nViewKind = 3;
    auto* masterPage = new KwpPage(&doc()->m_printPages);
    ASSERT_TRUE(doc()->m_printPages.insertAt(0, masterPage));
    doc()->m_printPages.renumber(1);
    masterPage->m_nPageNumber = 1;
    SlidePageRecord master;
    master.kind = SlidePageRecord::kMaster;
    auto title = std::make_unique<QbShape>();
    title->rect = KrRect(0, 0, 4000, 1000);
    title->placeholder = c.masterType;
    title->placeholderFromPptx = true;
    SlideParagraph p;
    p.align = c.masterAlign;
    SlideTextRun run;
    run.text = u"Title";
    p.runs.push_back(run);
    title->paragraphs.push_back(p);
    master.shapes.push_back(std::move(title));
    ASSERT_GT(PresentationLoader::buildPage(doc(), master, masterPage, &doc()->m_masterFrames, nullptr), 0);
    KwpPage* page = doc()->m_pages.getAt(1);
    ASSERT_NE(page, nullptr);
    page->m_nMasterIndex = 1;
    SlidePageRecord slide;
    auto empty = std::make_unique<QbShape>();
    empty->rect = KrRect(0, 0, 4000, 1000);
    empty->placeholder = c.pptx ? 16 : 13;  // a title
    empty->placeholderFromPptx = c.pptx;
    slide.shapes.push_back(std::move(empty));
    ASSERT_GT(PresentationLoader::buildPage(doc(), slide, page, &doc()->m_floatFrames, nullptr), 0);
    KwpFrame* f = doc()->m_floatFrames.first();
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->linkedText()->first(), nullptr);
    EXPECT_EQ(doc()->m_paraProps.getAt(f->linkedText()->first()->m_nParaIndex).align & 0x0F, c.expected)
        << c.masterType << " " << c.masterAlign << " " << c.pptx;
  }
}
