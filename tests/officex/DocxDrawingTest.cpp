// DOCX drawings: a run's w:drawing becomes a picture frame, inline in its
// line (an object cell naming the frame) or anchored and placed on the
// page; pictures come from the main part's image relationships, and what
// cannot be shown keeps its room as a blank frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "officex/docx/DocxDrawing.h"
#include "officex/docx/DocxLoader.h"
#include "tests/officex/DocxTestPackage.h"
#include "tests/officex/DocxTestText.h"

namespace {

// A 2 x 2 RGB picture.
const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00"
    "\x02\x08\x02\x00\x00\x00\xfd\xd4\x9a\x73\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf"
    "\xc0\x00\x44\x0c\x10\x0a\x00\x1f\xee\x03\xfd\x8b\x5f\x14\xd4\x00\x00\x00\x00\x49\x45\x4e\x44"
    "\xae\x42\x60\x82",
    73);

const char* kDrawingNs =
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"";

std::string picGraphic(const std::string& blip) {
  return "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/"
         "picture\"><pic:pic><pic:blipFill>" +
         blip + "<a:srcRect l=\"10000\" r=\"250000\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic>";
}

// A run holding a drawing: `holder` is wp:inline or wp:anchor with its
// attributes, `inner` goes between the extent and the graphic.
std::string drawingRun(const std::string& holder, const std::string& extent,
                       const std::string& inner, const std::string& graphic) {
  const std::string tag = holder.substr(0, holder.find(' '));
  return std::string("<w:r><w:drawing ") + kDrawingNs + "><" + holder + ">" + extent + inner +
         graphic + "</" + tag + "></w:drawing></w:r>";
}

const std::string kExtent = "<wp:extent cx=\"914400\" cy=\"457200\"/>";  // 1440 x 720 twips

std::string textRun(const std::string& t) { return "<w:r><w:t>" + t + "</w:t></w:r>"; }

}  // namespace

class DocxDrawingTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    DocxInstallReader();
    context()->m_status.nStatus = 1;
  }

  void open(const std::string& body) {
    std::vector<DocxTestPart> parts = {{"rIdP", "image", "media/p.png", kPng},
                                       {"rIdX", "image", "media/x.png", "not a picture"},
                                       {"rIdL", "image", "http://example.com/a.png", "", true},
                                       {"rIdU", "image", "media/Bild\xC3\xA4.png", kPng}};
    const std::string path = DocxWriteTemp(testing::TempDir() + "docx_drawing.docx",
                                           DocxPackageBytes(DocxDocumentXml(body), parts));
    ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1)
        << "status " << context()->m_status.nStatus << " " << doc()->m_nLoadStatus;
    std::remove(path.c_str());
  }

  // The frames named by object cells of the body, in text order.
  std::vector<KwpFrame*> objectFrames() {
    std::vector<KwpFrame*> out;
    for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        const KwpChar* c = l->getAt(i);
        if (KwpChar::recordIn(&doc()->m_charProps, c->propIndex).kind != kKwpCharObject) continue;
        out.push_back(doc()->findFrameById(c->code));
      }
    }
    return out;
  }

  static uint32_t pictureOf(KwpFrame* f) {
    auto* shape = f != nullptr ? dynamic_cast<KrShape*>(f->getShapeFormat()) : nullptr;
    return shape != nullptr ? shape->picture()->m_nPictureId : 0;
  }
};

TEST_F(DocxDrawingTest, InlinePictureSitsInItsLineAtItsExtent) {
  open("<w:p>" + textRun("before") +
       drawingRun("wp:inline", kExtent, "<wp:docPr id=\"1\" name=\"p\"/>",
                  picGraphic("<a:blip r:embed=\"rIdP\"/>")) +
       textRun("after") + "</w:p>");
  std::vector<KwpFrame*> frames = objectFrames();
  ASSERT_EQ(frames.size(), 1u);
  KwpFrame* f = frames[0];
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->m_nType, kKwpFramePicture);
  EXPECT_TRUE(f->isInline());
  EXPECT_NE(f->m_nFlags1 & 0x80, 0) << "holds its picture";
  EXPECT_EQ(f->m_rect.right - f->m_rect.left, 1440);
  EXPECT_EQ(f->m_rect.bottom - f->m_rect.top, 720);
  const uint32_t id = pictureOf(f);
  ASSERT_NE(id, 0u);
  EXPECT_NE(doc()->m_pictures.find(id), nullptr);
  // The crop is kept, each side held to the whole picture.
  auto* shape = dynamic_cast<KrShape*>(f->getShapeFormat());
  EXPECT_DOUBLE_EQ(shape->picture()->cropRect().left, 0.1);
  EXPECT_DOUBLE_EQ(shape->picture()->cropRect().right, 1.0);
  const std::string text = DocxTextOfLines(doc(), doc()->getFirstBodyLine());
  EXPECT_NE(text.find("before"), std::string::npos);
  EXPECT_NE(text.find("after"), std::string::npos);
}

// A picture's blip adjustments reach its picture format: brightness and
// contrast (thousandths of a percent), grey scale, black and white (they
// were taken for VML pictures only).
TEST_F(DocxDrawingTest, PictureAdjustmentsOfTheBlipReachThePicture) {
  struct Case {
    const char* name;
    const char* effects;
    int32_t brightness, contrast;
    int grayscale, bilevel;
  } cases[] = {
      {"washed out", "<a:lum bright=\"70000\" contrast=\"-70000\"/>", 70, -70, 0, 0},
      {"grey", "<a:grayscl/>", 0, 0, 1, 0},
      {"black and white", "<a:biLevel thresh=\"50000\"/>", 0, 0, 0, 1},
      {"none", "", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    open("<w:p>" +
         drawingRun("wp:inline", kExtent, "",
                    picGraphic(std::string("<a:blip r:embed=\"rIdP\">") + c.effects + "</a:blip>")) +
         "</w:p>");
    std::vector<KwpFrame*> frames = objectFrames();
    ASSERT_EQ(frames.size(), 1u);
    auto* shape = dynamic_cast<KrShape*>(frames[0]->getShapeFormat());
    ASSERT_NE(shape, nullptr);
    const KrPictureFormat* p = shape->picture();
    EXPECT_EQ(p->m_nBrightness, c.brightness);
    EXPECT_EQ(p->m_nContrast, c.contrast);
    EXPECT_EQ(p->m_bGrayscale, c.grayscale);
    EXPECT_EQ(p->m_bBilevel, c.bilevel);
  }
}

// A multiple line spacing counts from the text of a line, not from the
// picture standing in it: a double-spaced line that holds a picture one inch
// tall is the picture's height and one text line's extra, and the picture
// stands on the line's baseline. The spacing counted from the picture's
// height made such lines twice as tall, and the pages broke early.
TEST_F(DocxDrawingTest, ADoubleSpacedLineIsThePicturesHeightAndOneTextLinesExtra) {
  const std::string tall = "<wp:extent cx=\"914400\" cy=\"914400\"/>";  // 1440 twips
  for (const char* spacing : {"240", "480"}) {
    SCOPED_TRACE(spacing);
    open(std::string("<w:p><w:pPr><w:spacing w:line=\"") + spacing +
         "\" w:lineRule=\"auto\"/></w:pPr>" + textRun("x") +
         drawingRun("wp:inline", tall, "<wp:docPr id=\"1\" name=\"p\"/>",
                    picGraphic("<a:blip r:embed=\"rIdP\"/>")) +
         textRun("y") + "</w:p>");
    std::vector<KwpFrame*> frames = objectFrames();
    ASSERT_EQ(frames.size(), 1u);
    KwpFrame* f = frames[0];
    KwpLine* line = f->m_pAnchorLine;
    ASSERT_NE(line, nullptr);
    const int32_t text = KwpLayout::getCharHeight(doc(), line, 0);
    ASSERT_GT(text, 0);
    const int32_t extent =
        line->m_nExtentA + line->m_nExtentB + KwpLayout::getLineSpacing(doc(), line, true, false);
    EXPECT_GE(extent, 1440);
    EXPECT_LE(extent, 1440 + (spacing[0] == '4' ? 2 : 1) * text);
    EXPECT_EQ(f->m_rect.bottom, line->ownerFrame()->m_rect.top + line->m_nTop);
  }
}

// Part names are stored in UTF-8: a picture whose name has a letter
// outside ASCII loads like any other.
TEST_F(DocxDrawingTest, PictureNamedOutsideAsciiLoads) {
  open("<w:p>" +
       drawingRun("wp:inline", kExtent, "<wp:docPr id=\"1\" name=\"u\"/>",
                  picGraphic("<a:blip r:embed=\"rIdU\"/>")) +
       "</w:p>");
  std::vector<KwpFrame*> frames = objectFrames();
  ASSERT_EQ(frames.size(), 1u);
  const uint32_t id = pictureOf(frames[0]);
  ASSERT_NE(id, 0u);
  EXPECT_NE(doc()->m_pictures.find(id), nullptr);
}

TEST_F(DocxDrawingTest, WhatCannotBeShownKeepsItsRoomOrGoes) {
  struct Case {
    const char* name;
    std::string run;
    int frames;      // object cells written
    bool picture;    // the frame holds a picture
  } cases[] = {
      {"a relationship that names no part",
       drawingRun("wp:inline", kExtent, "", picGraphic("<a:blip r:embed=\"rIdNone\"/>")), 1, false},
      {"a part whose bytes are no picture",
       drawingRun("wp:inline", kExtent, "", picGraphic("<a:blip r:embed=\"rIdX\"/>")), 1, false},
      {"a linked picture outside the package is not fetched",
       drawingRun("wp:inline", kExtent, "", picGraphic("<a:blip r:link=\"rIdL\"/>")), 1, false},
      {"a chart (not drawn yet) keeps a blank frame",
       drawingRun("wp:inline", kExtent, "",
                  "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/"
                  "2006/chart\"/></a:graphic>"),
       1, false},
      {"a hidden drawing", drawingRun("wp:inline", kExtent, "<wp:docPr id=\"1\" hidden=\"1\"/>",
                                      picGraphic("<a:blip r:embed=\"rIdP\"/>")),
       0, false},
      {"no extent", drawingRun("wp:inline", "", "", picGraphic("<a:blip r:embed=\"rIdP\"/>")), 0,
       false},
      {"a negative extent",
       drawingRun("wp:inline", "<wp:extent cx=\"-5\" cy=\"99\"/>", "",
                  picGraphic("<a:blip r:embed=\"rIdP\"/>")),
       0, false},
      {"neither inline nor anchored", "<w:r><w:drawing><w:t>x</w:t></w:drawing></w:r>", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open("<w:p>" + textRun("a") + c.run + textRun("b") + "</w:p>");
    std::vector<KwpFrame*> frames = objectFrames();
    ASSERT_EQ(static_cast<int>(frames.size()), c.frames);
    if (c.frames == 1) {
      ASSERT_NE(frames[0], nullptr);
      EXPECT_EQ((frames[0]->m_nFlags1 & 0x80) != 0, c.picture);
      EXPECT_EQ(frames[0]->m_rect.right - frames[0]->m_rect.left, 1440);
    }
    EXPECT_NE(DocxTextOfLines(doc(), doc()->getFirstBodyLine()).find('b'), std::string::npos)
        << "the text after the drawing is kept";
  }
}

TEST_F(DocxDrawingTest, AnchoredPicturesArePlacedOnThePage) {
  struct Case {
    const char* name;
    std::string position;
    int32_t left, top;  // expected, twips; -1: the page's left/top margin
  } cases[] = {
      // The margin areas run from the page's edge to its margin and from the
      // margin to the far edge (they were taken as the text's area).
      {"offsets from the left and top margin areas",
       "<wp:positionH relativeFrom=\"leftMargin\"><wp:posOffset>635000</wp:posOffset></wp:positionH>"
       "<wp:positionV relativeFrom=\"topMargin\"><wp:posOffset>1270000</wp:posOffset></wp:positionV>",
       1000, 2000},
      {"offsets from the right and bottom margin areas",
       "<wp:positionH relativeFrom=\"rightMargin\"><wp:posOffset>635000</wp:posOffset></wp:positionH>"
       "<wp:positionV relativeFrom=\"bottomMargin\"><wp:posOffset>0</wp:posOffset></wp:positionV>",
       -3, -3},
      {"offsets from the page",
       "<wp:positionH relativeFrom=\"page\"><wp:posOffset>635000</wp:posOffset></wp:positionH>"
       "<wp:positionV relativeFrom=\"page\"><wp:posOffset>1270000</wp:posOffset></wp:positionV>",
       1000, 2000},
      {"centred between the margins, top of the margin",
       "<wp:positionH relativeFrom=\"margin\"><wp:align>center</wp:align></wp:positionH>"
       "<wp:positionV relativeFrom=\"margin\"><wp:align>top</wp:align></wp:positionV>",
       -2, -1},
      {"an offset that is no number counts as 0",
       "<wp:positionH relativeFrom=\"page\"><wp:posOffset>lots</wp:posOffset></wp:positionH>"
       "<wp:positionV relativeFrom=\"page\"><wp:posOffset>99999999999999999999</wp:posOffset>"
       "</wp:positionV>",
       0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open("<w:p>" + textRun("a") +
         drawingRun("wp:anchor behindDoc=\"0\" distL=\"63500\" distR=\"127000\"", c.position + kExtent, "<wp:wrapSquare/>",
                    picGraphic("<a:blip r:embed=\"rIdP\"/>")) +
         "</w:p>");
    std::vector<KwpFrame*> frames = objectFrames();
    ASSERT_EQ(frames.size(), 1u);
    KwpFrame* f = frames[0];
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->isInline());
    EXPECT_NE(f->m_nFlags1 & 0x80, 0);
    KwpPage* page = doc()->getPageAt(1);
    int32_t left = c.left, top = c.top;
    if (left == -2) {
      const int32_t span = page->getWidth() - page->getLeftMargin() - page->getRightMargin();
      left = page->getLeftMargin() + (span - 1440) / 2;
    }
    if (top == -1) top = page->getTopMargin();
    if (left == -3) left = page->getWidth() - page->getRightMargin() + 1000;
    if (top == -3) top = page->getHeight() - page->getBottomMargin();
    EXPECT_EQ(f->m_rect.left, left);
    EXPECT_EQ(f->m_rect.top, top);
    EXPECT_EQ(f->m_rect.right - f->m_rect.left, 1440);
    EXPECT_EQ((f->m_nFlags0 >> 4) & 0x03, 1) << "text goes round it";
    EXPECT_EQ(f->m_outerMargins[0], 100);
    EXPECT_EQ(f->m_outerMargins[2], 200);
  }
}

// A picture placed against its paragraph counts its offset from the
// paragraph's top, above the paragraph's space before; it was placed below
// that space, too low by it.
TEST_F(DocxDrawingTest, AnOffsetFromTheParagraphCountsFromAboveItsSpaceBefore) {
  const std::string position =
      "<wp:positionH relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset></wp:positionH>"
      "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>127000</wp:posOffset></wp:positionV>";
  open("<w:p>" + textRun("first") + "</w:p><w:p><w:pPr><w:spacing w:before=\"720\"/></w:pPr>" +
       textRun("a") +
       drawingRun("wp:anchor behindDoc=\"0\"", position + kExtent, "<wp:wrapNone/>",
                  picGraphic("<a:blip r:embed=\"rIdP\"/>")) +
       "</w:p>");
  std::vector<KwpFrame*> frames = objectFrames();
  ASSERT_EQ(frames.size(), 1u);
  KwpFrame* f = frames[0];
  KwpLine* first = doc()->getFirstBodyLine();
  ASSERT_NE(first, nullptr);
  KwpFrame* body = first->ownerFrame();
  ASSERT_NE(body, nullptr);
  // The second paragraph begins where the first ends; 127000 EMU are 200 twips.
  EXPECT_EQ(f->m_rect.top, body->m_rect.top + KwpLayout::getLineBottom(body, first) + 200);
}

// Anchored objects are drawn in the order of their stacking heights, not
// of the text: a box the cover page names first but stacks lowest was drawn
// over the boxes it carries, hiding them.
TEST_F(DocxDrawingTest, AnchoredObjectsStackByTheirRelativeHeight) {
  auto placed = [](int32_t x, const char* height) {
    const std::string position =
        "<wp:positionH relativeFrom=\"page\"><wp:posOffset>" + std::to_string(x * 635) +
        "</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"page\"><wp:posOffset>635000"
        "</wp:posOffset></wp:positionV>";
    return drawingRun(std::string("wp:anchor behindDoc=\"0\"") + height, position + kExtent,
                      "<wp:wrapNone/>", picGraphic("<a:blip r:embed=\"rIdP\"/>"));
  };
  // In the text: the box at 1000 twips stacks highest, the one at 3000 lowest.
  open("<w:p>" + textRun("a") + placed(1000, " relativeHeight=\"251663360\"") +
       placed(2000, " relativeHeight=\"251662336\"") +
       placed(3000, " relativeHeight=\"251661312\"") + placed(4000, "") + "</w:p>");
  std::vector<int32_t> drawn;
  for (KwpFrame* f = doc()->m_floatFrames.first(); f != nullptr; f = doc()->m_floatFrames.next(f)) {
    if (f->m_nType != kKwpFramePicture) continue;
    drawn.push_back(f->m_rect.left);
  }
  // Lowest first; one without a height keeps its place in the text's order.
  EXPECT_EQ(drawn, (std::vector<int32_t>{3000, 2000, 1000, 4000}));
}

TEST_F(DocxDrawingTest, DeepOrHugeDrawingsAreCutAndTheTextGoesOn) {
  std::string deep;
  for (int i = 0; i < 200; ++i) deep += "<a:x>";
  for (int i = 0; i < 200; ++i) deep += "</a:x>";
  std::string wide;
  for (int i = 0; i < DocxDrawingCapture::kMaxNodes + 100; ++i) wide += "<a:y/>";
  open("<w:p>" + drawingRun("wp:inline", kExtent, deep + wide, picGraphic("<a:blip r:embed=\"rIdP\"/>")) +
       textRun("after") + "</w:p><w:p>" + textRun("next") + "</w:p>");
  std::vector<KwpFrame*> frames = objectFrames();
  ASSERT_EQ(frames.size(), 1u);
  // The graphic came after the cap: the frame keeps its room without it.
  EXPECT_EQ(frames[0]->m_nFlags1 & 0x80, 0);
  const std::string text = DocxTextOfLines(doc(), doc()->getFirstBodyLine());
  EXPECT_NE(text.find("after"), std::string::npos);
  EXPECT_NE(text.find("next"), std::string::npos);
}

// A picture that floats against its paragraph with the text wrapping round
// it, and would run past the page's foot, takes its paragraph to the next
// page, as Word moves it; one the text does not wrap round, one that fits
// and one taller than the text area stay; the last, which would still run
// past the page's foot, is shifted up into the page. The box of a list
// sample document ran below the page.
TEST_F(DocxDrawingTest, AParagraphWhosePictureRunsPastThePageFootGoesToTheNextPage) {
  const struct {
    const char* name;
    const char* wrap;
    int64_t height;  // EMU
    int32_t page;
    int32_t top;  // twips from the page's top; -1: its paragraph's top
  } cases[] = {
      {"square", "<wp:wrapSquare/>", 914400, 2, -1},
      {"top and bottom", "<wp:wrapTopAndBottom/>", 914400, 2, -1},
      {"in front of the text", "<wp:wrapNone/>", 914400, 1, -1},
      {"fits", "<wp:wrapSquare/>", 457200, 1, -1},
      // 3,600 twips: its foot on the page's foot (4,100).
      {"taller than the text area", "<wp:wrapSquare/>", 2286000, 1, 500},
  };
  // Exact lines of 600 twips in a body of 3,100: the anchoring paragraph is
  // the fourth line (1,800 to 2,400).
  const std::string pPr =
      "<w:pPr><w:spacing w:after=\"0\" w:line=\"600\" w:lineRule=\"exact\"/></w:pPr>";
  const std::string position =
      "<wp:positionH relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset></wp:positionH>"
      "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string body;
    for (int32_t i = 0; i < 3; ++i) body += "<w:p>" + pPr + textRun("line") + "</w:p>";
    const std::string extent = "<wp:extent cx=\"914400\" cy=\"" + std::to_string(c.height) + "\"/>";
    body += "<w:p>" + pPr + textRun("anchor") +
            drawingRun("wp:anchor behindDoc=\"0\"", position + extent, c.wrap,
                       picGraphic("<a:blip r:embed=\"rIdP\"/>")) +
            "</w:p><w:p>" + pPr + textRun("after") + "</w:p>";
    body +=
        "<w:sectPr><w:pgSz w:w=\"8000\" w:h=\"4100\"/><w:pgMar w:top=\"500\" w:right=\"500\" "
        "w:bottom=\"500\" w:left=\"500\" w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/></w:sectPr>";
    open(body);
    KwpLine* anchor = doc()->getFirstBodyLine();
    for (int32_t i = 0; i < 3 && anchor != nullptr; ++i) anchor = anchor->nextInFlow();
    ASSERT_NE(anchor, nullptr);
    ASSERT_NE(anchor->getPage(), nullptr);
    EXPECT_EQ(anchor->getPage()->m_nPageNumber, c.page);
    std::vector<KwpFrame*> frames = objectFrames();
    ASSERT_EQ(frames.size(), 1u);
    // The picture stands at the top of its paragraph, on the paragraph's
    // page: below three lines, or at the top of the next page.
    KwpFrame* text = anchor->ownerFrame();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(frames[0]->storedPage(), anchor->getPage());
    EXPECT_EQ(frames[0]->m_rect.top,
              c.top >= 0 ? c.top : text->m_rect.top + (c.page == 1 ? 1800 : 0));
  }
}

// A picture against its paragraph with the text wrapping round it pushes
// aside the paragraph's first line too: the line that anchors it is laid
// out first, learns then that it holds an anchor, and was wrapped round the
// picture where the reader had left it (a sample's first line ran under
// the picture, the wrap starting a line late).
TEST_F(DocxDrawingTest, TheFirstLineOfItsParagraphWrapsRoundAPictureAnchoredInIt) {
  const std::string position =
      "<wp:positionH relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset></wp:positionH>"
      "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>";
  const std::string picture =
      drawingRun("wp:anchor behindDoc=\"0\" distL=\"0\" distR=\"127000\"", position + kExtent,
                 "<wp:wrapSquare wrapText=\"bothSides\"/>", picGraphic("<a:blip r:embed=\"rIdP\"/>"));
  const struct {
    const char* name;
    std::string before;  // paragraphs before the anchoring one
    bool pictureFirst;   // the drawing run comes before the paragraph's text
  } cases[] = {
      {"first paragraph, picture first", "", true},
      {"after a heading, picture first", "<w:p>" + textRun("Heading") + "</w:p>", true},
      {"after a heading, picture after a word",
       "<w:p>" + textRun("Heading") + "</w:p>", false},
      {"after a line holding a picture, picture first",
       "<w:p>" + textRun("This is a ") + drawingRun("wp:inline", kExtent, "", picGraphic("<a:blip r:embed=\"rIdP\"/>")) +
           textRun(" picture in its line.") + "</w:p>",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string words = "The picture was inserted and then set to square wrap.";
    open(c.before + "<w:p>" + (c.pictureFirst ? picture + textRun(words) : textRun(words) + picture) +
         "</w:p>");
    std::vector<KwpFrame*> frames = objectFrames();
    ASSERT_FALSE(frames.empty());
    KwpFrame* f = frames.back();
    KwpLine* line = doc()->getFirstBodyLine();
    if (!c.before.empty() && line != nullptr) line = line->nextInFlow();
    ASSERT_NE(line, nullptr);
    KwpFrame* body = line->ownerFrame();
    ASSERT_NE(body, nullptr);
    // The picture stands at the paragraph's top, the line beside it.
    const int32_t baseline = body->m_rect.top + line->m_nTop;
    EXPECT_LT(f->m_rect.top, baseline);
    EXPECT_GT(f->m_rect.bottom, baseline);
    int32_t text = -1;
    for (int32_t i = 0; i < line->getCount() && text < 0; ++i) {
      if (line->getAt(i)->code == u'T') text = i;
    }
    ASSERT_GE(text, 0);
    ASSERT_GT(line->m_cellX.count(), static_cast<uint32_t>(text));
    // 1440 twips of picture and 200 of distance on its right.
    EXPECT_EQ(body->m_rect.left + line->m_cellX.at(static_cast<uint32_t>(text)),
              f->m_rect.right + 200);
  }
}

// A picture placed against its paragraph that the text wraps round stays
// on its page: one standing out past the page's foot or its left edge is
// shifted back in; one in front of the text keeps its place. A cover
// picture as tall as the page, placed a margin below the page's top, ran
// off the page's foot with everything drawn on it.
TEST_F(DocxDrawingTest, AWrappedPictureAgainstItsParagraphIsShiftedIntoThePage) {
  const struct {
    const char* name;
    const char* wrap;
    int32_t x, y;           // offsets from the column and the paragraph, twips
    int32_t height;         // twips
    int32_t left, top;      // expected, twips from the page's corner
  } cases[] = {
      // 500 + 1,000 + 3,400 would end 800 below the page's foot (4,100).
      {"past the foot", "<wp:wrapSquare wrapText=\"bothSides\"/>", 0, 1000, 3400, 500, 700},
      {"past the left edge", "<wp:wrapTopAndBottom/>", -1000, 0, 720, 0, 500},
      {"in front of the text", "<wp:wrapNone/>", 0, 1000, 3400, 500, 1500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string position =
        "<wp:positionH relativeFrom=\"column\"><wp:posOffset>" + std::to_string(c.x * 635) +
        "</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>" +
        std::to_string(c.y * 635) + "</wp:posOffset></wp:positionV>";
    const std::string extent =
        "<wp:extent cx=\"914400\" cy=\"" + std::to_string(c.height * 635) + "\"/>";
    std::string body = "<w:p>" + textRun("anchor") +
                       drawingRun("wp:anchor behindDoc=\"0\"", position + extent, c.wrap,
                                  picGraphic("<a:blip r:embed=\"rIdP\"/>")) +
                       "</w:p><w:p>" + textRun("after") + "</w:p>";
    body +=
        "<w:sectPr><w:pgSz w:w=\"8000\" w:h=\"4100\"/><w:pgMar w:top=\"500\" w:right=\"500\" "
        "w:bottom=\"500\" w:left=\"500\" w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/></w:sectPr>";
    open(body);
    std::vector<KwpFrame*> frames = objectFrames();
    ASSERT_EQ(frames.size(), 1u);
    KwpFrame* f = frames[0];
    ASSERT_NE(f->storedPage(), nullptr);
    EXPECT_EQ(f->storedPage()->m_nPageNumber, 1);
    EXPECT_EQ(f->m_rect.left, c.left);
    EXPECT_EQ(f->m_rect.top, c.top);
    EXPECT_EQ(f->m_rect.bottom - f->m_rect.top, c.height);
  }
}
