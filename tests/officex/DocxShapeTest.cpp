// DOCX shapes: DrawingML shapes, groups and canvases and VML shapes become
// frames with their shape formats; text boxes keep their paragraphs in the
// frame's own text; alternate content shows one of its forms; pictures of
// headers come from the header's own relationships.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShapeRecords.h"
#include "graphics/shape/KrShape.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/base/KwpPaintViewport_p.h"
#include "kwp/records/KrViewport.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpSection.h"
#include "officex/docx/DmlShapeProps.h"
#include "officex/docx/DocxDrawing.h"
#include "image/KrOleObject.h"
#include "officex/docx/DocxLoader.h"
#include "officex/docx/DocxOleObject.h"
#include "kwp/layout/KwpLineEdit.h"
#include "tests/KrCorpusFiles.h"
#include "tests/officex/DocxTestPackage.h"
#include "tests/officex/DocxTestText.h"

namespace {

// The length is passed by hand because the bytes hold zeros: a string built from the pointer alone
// would end at the first zero, after eight bytes. A change to the bytes needs the count of 73
// changed with it. open() adds this data to the packages it builds as media/p.png under the
// relationship rIdP, and the header test stores it once more under another name.
const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00"
    "\x02\x08\x02\x00\x00\x00\xfd\xd4\x9a\x73\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf"
    "\xc0\x00\x44\x0c\x10\x0a\x00\x1f\xee\x03\xfd\x8b\x5f\x14\xd4\x00\x00\x00\x00\x49\x45\x4e\x44"
    "\xae\x42\x60\x82",
    73);

// The declarations are written on the drawing, pict or object element itself, so a fragment can
// stand in a body or a header without help from its root element. The w: and r: prefixes that the
// fragments use are not declared here and have to come from the enclosing document. The text has
// no blank at its start, so whatever is put before it must end in one. It is a plain pointer, so
// one side of the first + must already be a std::string.
const char* kNs =
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\" "
    "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\" "
    "xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
    "xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\"";

// An anchored drawing at (1440, 2880) twips from the page corner, 2880 x
// 1440 twips, around `graphicData` content.
std::string anchored(const std::string& content, const std::string& wrap = "<wp:wrapNone/>") {
  // There are 635 EMU to a twip: 914400 / 635 is 1440 and 1828800 / 635 is 2880. A frame made from
  // this therefore has the rectangle (1440, 2880) to (4320, 4320), which many tests below compare
  // against, so a change of position or extent here changes their expected numbers. The content
  // goes in unchecked and may be a shape, a group, a picture, an OLE object or the relationship
  // ids of a diagram.
  return std::string("<w:r><w:drawing ") + kNs +
         "><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" behindDoc=\"0\">"
         "<wp:positionH relativeFrom=\"page\"><wp:posOffset>914400</wp:posOffset></wp:positionH>"
         "<wp:positionV relativeFrom=\"page\"><wp:posOffset>1828800</wp:posOffset></wp:positionV>"
         "<wp:extent cx=\"1828800\" cy=\"914400\"/>" +
         wrap + "<wp:docPr id=\"1\" name=\"s\"/><a:graphic><a:graphicData uri=\"x\">" + content +
         "</a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";
}

// The three texts land in different places: spPr directly after the transform inside the shape
// properties, style between the properties and the text box, text inside the box's content. So
// spPr may hold geometry, fill, line and effects but no second transform, and text must be whole
// paragraphs such as para() returns.
std::string shape(const std::string& spPr, const std::string& text = "",
                  const std::string& style = "") {
  std::string s = "<wps:wsp><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1828800\" "
                  "cy=\"914400\"/></a:xfrm>" +
                  spPr + "</wps:spPr>" + style;
  // With an empty text no txbx element is written at all, so the shape comes without a text box
  // rather than with an empty one.
  if (!text.empty()) s += "<wps:txbx><w:txbxContent>" + text + "</w:txbxContent></wps:txbx>";
  // The insets are 0 and the anchor is the top, so that text positions can be compared with the
  // frame's edges without allowing for the default insets. The body properties must stay the last
  // element of the shape: two tests cut the string from "<wps:bodyPr" to its end and put their own
  // properties and the closing tag there.
  return s + "<wps:bodyPr lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\" anchor=\"t\"/></wps:wsp>";
}

// The text goes into the markup as it is, so it must not hold characters that XML reserves, such
// as < or &.
std::string para(const std::string& t) { return "<w:p><w:r><w:t>" + t + "</w:t></w:r></w:p>"; }

// Null comes back for a null frame, for a frame without a format and for a format of another
// class, as dynamic_cast passes null through. That is why the tests can write shapeOf(onlyFrame())
// and check the result once.
KrShape* shapeOf(KwpFrame* f) {
  return f != nullptr ? dynamic_cast<KrShape*>(f->getShapeFormat()) : nullptr;
}

// Reads the lines of the frame's own linked text, which nextInList() walks, as opposed to the
// body's lines, which nextInFlow() walks. A null frame and a frame without linked text both give
// an empty string, so a test that expects some text to be absent from a frame should first make
// sure that the frame is there.
std::string frameText(KwpDoc* doc, KwpFrame* f) {
  KwpLinkedText* text = f != nullptr ? f->linkedText() : nullptr;
  std::string s;
  for (KwpLine* l = text != nullptr ? text->first() : nullptr; l != nullptr; l = text->nextInList(l)) {
    s += DocxTextOfLine(doc, l, 0);
  }
  return s;
}

// A captured node built by hand.
std::unique_ptr<DocxDrawingNode> node(const char* name,
                                      std::vector<std::pair<std::string, std::string>> attrs = {}) {
  // Builds the same kind of node that the drawing reader hands to the geometry code, without any
  // XML. The attributes are moved in, and children are attached afterwards with add().
  auto n = std::make_unique<DocxDrawingNode>();
  n->node.name = name;
  n->node.attributes = std::move(attrs);
  return n;
}

// The parent takes ownership and the caller gets a plain pointer to go on building with. The
// pointer stays good while more children are added: the vector may move its owning pointers when
// it grows, but not the nodes they point to. It ends with the parent.
DocxDrawingNode* add(DocxDrawingNode* parent, std::unique_ptr<DocxDrawingNode> child) {
  parent->children.push_back(std::move(child));
  return parent->children.back().get();
}

}  // namespace

// Fixture of the tests that load a whole package: open() writes and loads one, then the tests look
// at the frames through objectFrames() or onlyFrame() and at the formats through shapeOf().
// Table-driven tests call TearDown() and SetUp() themselves before a case, so that what an earlier
// case loaded is not counted again by objectFrames(). Both must therefore stay callable several
// times within one test.
class DocxShapeTest : public KwpDocTestBase {
 protected:
  // The base goes first because the context used below belongs to what it sets up. The reader is
  // installed here so that openFile() can take a .docx, and as it runs again for a case of a table
  // test, installing it repeatedly has to be harmless.
  void SetUp() override {
    KwpDocTestBase::SetUp();
    DocxInstallReader();
    // The status is given this value before a load; the test of loading steps sets it again before
    // it opens a second time without a new SetUp().
    context()->m_status.nStatus = 1;
  }

  // Takes the parts by value because it adds one: the picture rIdP, which a body can use without
  // listing it. The checks inside are ASSERTs, and in a helper these leave just the helper, so the
  // test goes on after a load that failed and has to check the frames it asks for.
  void open(const std::string& body, std::vector<DocxTestPart> parts = {}) {
    parts.push_back({"rIdP", "image", "media/p.png", kPng});
    const std::string path = DocxWriteTemp(testing::TempDir() + "docx_shape.docx",
                                           DocxPackageBytes(DocxDocumentXml(body), parts));
    // The last argument limits how far one loading step goes. The largest 32-bit number asks for
    // the whole document at once; ManyTextFramesEndALoadingStep passes 5 instead and then goes on
    // with continueLoading().
    ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1)
        << "status " << context()->m_status.nStatus << " " << doc()->m_nLoadStatus;
    // The package is deleted as soon as it is loaded, and the cases of a test write to the same
    // name again. Tests that call extract() on an embedded object do so after this point, so the
    // document has to be able to reach its parts without the file's name in the folder.
    std::remove(path.c_str());
  }

  // Finds the objects by way of the text: it walks the body's lines and takes the characters whose
  // property record is of the object kind. The result is in text order, which is what lets tests
  // use an index for a certain shape. Members of a group are not listed, as they hang on their
  // group's memberList(). An id that leads to no frame gives a null entry, so callers check the
  // entries as well as the count.
  std::vector<KwpFrame*> objectFrames() {
    std::vector<KwpFrame*> out;
    for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        const KwpChar* c = l->getAt(i);
        // For an object character the code is the id of its frame, not a letter, and the property
        // record is what tells the two apart. Looking up the code of an ordinary character would
        // ask for a frame by a letter's number.
        if (KwpChar::recordIn(&doc()->m_charProps, c->propIndex).kind != kKwpCharObject) continue;
        out.push_back(doc()->findFrameById(c->code));
      }
    }
    return out;
  }

  // The count is checked with EXPECT because an ASSERT cannot be used in a function that returns a
  // value. With several frames the first is returned and the test goes on, already failed; with
  // none the result is null.
  KwpFrame* onlyFrame() {
    std::vector<KwpFrame*> frames = objectFrames();
    EXPECT_EQ(frames.size(), 1u);
    return frames.empty() ? nullptr : frames[0];
  }

  std::string bodyText() { return DocxTextOfLines(doc(), doc()->getFirstBodyLine()); }
};

// Follows one shape through the whole load: the anchor gives the frame's place and wrapping, the
// shape properties give the format, and the text box gives the frame's own paragraphs. Later tests
// take these parts singly, so a failure here together with many others points at the common path.
TEST_F(DocxShapeTest, ShapeWithTextBoxIsAFrameOfItsFormatAndText) {
  open("<w:p>" +
       anchored(shape("<a:prstGeom prst=\"ellipse\"><a:avLst/></a:prstGeom>"
                      "<a:solidFill><a:srgbClr val=\"FF0000\"><a:alpha val=\"50000\"/></a:srgbClr>"
                      "</a:solidFill><a:ln w=\"25400\"><a:solidFill><a:srgbClr val=\"0000FF\"/>"
                      "</a:solidFill><a:prstDash val=\"dash\"/></a:ln>",
                      para("inside the box") + para("second")),
                "<wp:wrapSquare wrapText=\"bothSides\"/>") +
       "<w:r><w:t>body</w:t></w:r></w:p>");
  KwpFrame* f = onlyFrame();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->m_nType, kKwpFrameTextBox);
  EXPECT_FALSE(f->isInline());
  // Position and extent come from anchored(), in twips from the page corner: left 914400 / 635 =
  // 1440, top 1828800 / 635 = 2880, then 2880 wide and 1440 high.
  EXPECT_EQ(f->m_rect, KrRect(1440, 2880, 1440 + 2880, 2880 + 1440));
  KrShape* s = shapeOf(f);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->presetNumber(), 3);
  EXPECT_EQ(s->m_fill.m_nType, kFillSolid);
  // Colours are kept as 0x00BBGGRR, the reverse of the markup's RRGGBB: FF0000 in the file is
  // 0x0000FF here. The mask leaves the top byte out of the comparison. All colour values in the
  // tests below have to be read this way round.
  EXPECT_EQ(s->m_fill.m_crColor & 0xFFFFFF, 0x0000FFu);
  // The file's 50000 is a half in units of 100000, and half of 255 is 127.5, cut to 127.
  EXPECT_EQ(s->m_fill.m_nAlpha, 127);
  // Style 5 is what prstDash "dash" gives; the table in PresetDashesTakeTheirPenDashStyle lists
  // the numbers of the others. Style 0 stands for no line, so a nonzero style also says that the
  // line shows.
  EXPECT_EQ(s->m_line.m_nStyle, 5);
  EXPECT_EQ(s->m_line.m_crColor & 0xFFFFFF, 0xFF0000u);
  // 25400 EMU / 635 = 40 twips, a line of two points.
  EXPECT_EQ(s->m_line.m_nWidth, 40);
  // The box's paragraphs are its own; the body keeps only its own text.
  const std::string inside = frameText(doc(), f);
  EXPECT_NE(inside.find("inside the box"), std::string::npos) << inside;
  EXPECT_NE(inside.find("second"), std::string::npos) << inside;
  const std::string body = bodyText();
  EXPECT_NE(body.find("body"), std::string::npos);
  // Looking for text that should not be in the body is what shows that the box's paragraphs were
  // not read as body paragraphs too.
  EXPECT_EQ(body.find("inside"), std::string::npos) << body;
  // Square wrapping: text goes round the frame.
  EXPECT_EQ((f->m_nFlags0 >> 4) & 0x03, 1);
}

// Automatic space before is none at the top of a text box (or of the body,
// or a cell); between paragraphs it is 14 points. Line units are
// hundredths of a 12-point line.
TEST_F(DocxShapeTest, AutomaticSpaceBeforeOpensNoStory) {
  // The paragraph carries both a plain space before of 100 twips and the automatic one. The
  // expected values are 0 and 280, so a 100 showing up anywhere would mean that the plain number
  // had been taken in place of the automatic one.
  const std::string autoPara =
      "<w:p><w:pPr><w:spacing w:before=\"100\" w:beforeAutospacing=\"1\" w:after=\"0\"/></w:pPr>"
      "<w:r><w:t>x</w:t></w:r></w:p>";
  // The body gets four paragraphs of one line: an automatic one, the one that anchors the box,
  // another automatic one, and one with spaces in line units. The box gets two automatic ones. Its
  // first and the body's first are the two places where the space has to vanish.
  open(autoPara + "<w:p>" + anchored(shape("<a:prstGeom prst=\"rect\"/>", autoPara + autoPara)) +
       "<w:r><w:t>b</w:t></w:r></w:p>" + autoPara +
       "<w:p><w:pPr><w:spacing w:before=\"100\" w:beforeLines=\"50\" w:afterLines=\"100\"/></w:pPr>"
       "<w:r><w:t>l</w:t></w:r></w:p>");
  // A line refers to its paragraph's properties by an index into the document's table, and the
  // lines of a text box use the same table as those of the body. So this works for both.
  auto props = [&](const KwpLine* l) { return doc()->m_paraProps.getAt(l->m_nParaIndex); };
  KwpFrame* f = onlyFrame();
  ASSERT_NE(f, nullptr);
  KwpLinkedText* text = f->linkedText();
  ASSERT_NE(text->first(), nullptr);
  EXPECT_EQ(props(text->first()).spaceBefore, 0) << "the box's first paragraph";
  ASSERT_NE(text->nextInList(text->first()), nullptr);
  // 14 points at 20 twips each are 280.
  EXPECT_EQ(props(text->nextInList(text->first())).spaceBefore, 280);
  std::vector<int32_t> before, after;
  // The lines are taken as paragraphs here, which holds because each paragraph is a single letter;
  // the check for four entries below would show if a line had been added. Entry 1 is the anchoring
  // paragraph, which sets no spacing and is not compared.
  for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
    before.push_back(props(l).spaceBefore);
    after.push_back(props(l).spaceAfter);
  }
  ASSERT_EQ(before.size(), 4u);
  EXPECT_EQ(before[0], 0) << "the body's first paragraph";
  EXPECT_EQ(before[2], 280);
  // 50 hundredths of a 240-twip line are 120, and they win over the 100 twips written beside them.
  // The space after is 100 hundredths, a whole line of 240.
  EXPECT_EQ(before[3], 120);
  EXPECT_EQ(after[3], 240);
}

// A horizontal line has no height (and a vertical one no width): it was
// dropped as an object without an extent.
TEST_F(DocxShapeTest, LinesAlongOneSideAreDrawn) {
  // The extent is written twice, once for the anchor and once in the shape's transform, and both
  // must agree for the line to be zero in one direction everywhere.
  auto line = [](const char* cx, const char* cy) {
    return std::string("<w:r><w:drawing ") + kNs +
           "><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" behindDoc=\"0\">"
           "<wp:positionH relativeFrom=\"page\"><wp:posOffset>914400</wp:posOffset></wp:positionH>"
           "<wp:positionV relativeFrom=\"page\"><wp:posOffset>914400</wp:posOffset></wp:positionV>"
           "<wp:extent cx=\"" + cx + "\" cy=\"" + cy + "\"/><wp:wrapNone/><wp:docPr id=\"1\" name=\"l\"/>"
           "<a:graphic><a:graphicData uri=\"x\"><wps:wsp><wps:cNvCnPr/><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
           "<a:ext cx=\"" + cx + "\" cy=\"" + cy + "\"/></a:xfrm><a:prstGeom prst=\"line\"><a:avLst/></a:prstGeom>"
           "<a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill><a:tailEnd type=\"triangle\"/></a:ln>"
           "</wps:spPr><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";
  };
  // Three lines go in: level, upright, and one with neither width nor height. Two frames are
  // expected, as the last one has nothing to draw; the first two must keep their order for the
  // indexes below.
  open("<w:p>" + line("1828800", "0") + line("0", "914400") + line("0", "0") + "</w:p>");
  std::vector<KwpFrame*> frames = objectFrames();
  ASSERT_EQ(frames.size(), 2u) << "the line without either extent shows nothing";
  ASSERT_NE(frames[0], nullptr);
  ASSERT_NE(frames[1], nullptr);
  EXPECT_EQ(frames[0]->m_rect.right - frames[0]->m_rect.left, 2880);
  // The level line may end up 0 or 1 twip high; the test leaves that open and fixes only the
  // length, 1828800 / 635 = 2880.
  EXPECT_LE(frames[0]->m_rect.bottom - frames[0]->m_rect.top, 1);
  EXPECT_EQ(frames[1]->m_rect.bottom - frames[1]->m_rect.top, 1440);
  ASSERT_NE(shapeOf(frames[0]), nullptr);
  EXPECT_EQ(shapeOf(frames[0])->presetNumber(), 20);
  // The markup gives a tailEnd alone. The tail is the end of the line and the head its start, so
  // the start kind stays 0 and the end kind does not.
  EXPECT_EQ(shapeOf(frames[0])->m_line.startKind(), 0);
  EXPECT_NE(shapeOf(frames[0])->m_line.endKind(), 0);
}

// The shape's style names a font colour for its text. It has to reach runs without a colour of
// their own, leave the others alone and not leak into the body, so there is one run of each sort:
// a, b and c.
TEST_F(DocxShapeTest, TextWithoutAColourTakesTheShapeStyleFontColour) {
  open("<w:p>" +
       anchored(shape("<a:prstGeom prst=\"rect\"/>",
                      "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:rPr><w:color w:val=\"FF0000\"/></w:rPr><w:t>b</w:t>"
                      "</w:r></w:p>",
                      "<wps:style><a:fontRef idx=\"minor\"><a:srgbClr val=\"FFFFFF\"/></a:fontRef></wps:style>")) +
       "<w:r><w:t>c</w:t></w:r></w:p>");
  KwpFrame* f = onlyFrame();
  ASSERT_NE(f, nullptr);
  KwpLine* line = f->linkedText()->first();
  ASSERT_NE(line, nullptr);
  // Both runs must stand on the first line, since the characters are taken from it by position: 0
  // is the run without a colour, 1 the run with red.
  ASSERT_GE(line->getCount(), 2);
  auto colour = [&](const KwpChar* c) { return KwpChar::recordIn(&doc()->m_charProps, c->propIndex).textColour; };
  // The whole 32 bits are compared here, without a mask, so the top byte has to be 0 as well.
  EXPECT_EQ(colour(line->getAt(0)), 0xFFFFFFu);
  EXPECT_EQ(colour(line->getAt(1)), 0x0000FFu) << "a colour of its own stays";
  // The body's text is not touched.
  KwpLine* body = doc()->getFirstBodyLine();
  for (int32_t i = 0; i < body->getCount(); ++i) {
    // The body's line also holds the box's object character, so the letter is searched for and not
    // taken by position.
    if (body->getAt(i)->code == 'c') EXPECT_EQ(colour(body->getAt(i)), 0u);
  }
}

// The same twelve paragraphs are set in a box of 1440 twips, once with the body property that fits
// the shape to its text and once with the one that forbids it. To fit twelve lines unchanged, a
// line would have to be no taller than 120 twips, or six points.
TEST_F(DocxShapeTest, BoxesThatFitTheirTextGrow) {
  struct Case {
    const char* bodyPr;
    bool grows;
  } cases[] = {{"<wps:bodyPr><a:spAutoFit/></wps:bodyPr>", true}, {"<wps:bodyPr><a:noAutofit/></wps:bodyPr>", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bodyPr);
    // The cases need a document apiece. TearDown() must come before SetUp(), and both before
    // open(); otherwise the frames of the case before would be counted by onlyFrame().
    TearDown();
    SetUp();
    std::string text;
    for (int i = 0; i < 12; ++i) text += para("line " + std::to_string(i));
    std::string sp = shape("<a:prstGeom prst=\"rect\"/>", text);
    // Everything from the body properties to the end is replaced, the closing tag of the shape
    // included, so that tag is added again. This relies on shape() writing the body properties
    // last.
    sp.replace(sp.find("<wps:bodyPr"), std::string::npos, std::string(c.bodyPr) + "</wps:wsp>");
    open("<w:p>" + anchored(sp) + "</w:p>");
    KwpFrame* f = onlyFrame();
    ASSERT_NE(f, nullptr);
    const int32_t height = f->m_rect.bottom - f->m_rect.top;
    if (c.grows) {
      EXPECT_GT(height, 1440) << "twelve lines need more than an inch";
    } else {
      // Without fitting, the frame keeps the 914400 EMU of its extent, 1440 twips, although the
      // text needs more.
      EXPECT_EQ(height, 1440);
    }
  }
}

// wrap="none" is the box's no-wrap switch. The box still breaks its lines
// at its width (only a box that fits its shape to its text by its width
// keeps them whole), but one of a line's last three characters may run 25
// twips over instead of breaking.
TEST_F(DocxShapeTest, WrapNoneIsTheBoxsNoWrapSwitch) {
  struct Case {
    const char* bodyPr;
    bool noWrap;
  } cases[] = {
      {"<wps:bodyPr wrap=\"none\"><a:spAutoFit/></wps:bodyPr>", true},
      {"<wps:bodyPr wrap=\"none\"/>", true},
      {"<wps:bodyPr wrap=\"square\"><a:spAutoFit/></wps:bodyPr>", false},
      {"<wps:bodyPr/>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bodyPr);
    TearDown();
    SetUp();
    std::string words;
    // Forty words of four letters and a blank are 200 characters. On a line of 2880 twips they
    // would fit only if a character took about 14 twips, so a single line cannot hold them in any
    // usual text size.
    for (int i = 0; i < 40; ++i) words += "word ";
    std::string sp = shape("<a:prstGeom prst=\"rect\"/>", para(words));
    // The cut works as in the test before: from the body properties to the end of the shape, whose
    // closing tag is put back.
    sp.replace(sp.find("<wps:bodyPr"), std::string::npos, std::string(c.bodyPr) + "</wps:wsp>");
    open("<w:p>" + anchored(sp) + "</w:p>");
    KwpFrame* f = onlyFrame();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->hasNoWrapBit(), c.noWrap);
    // The no-wrap switch and the breaking of lines are two separate things: in all four cases the
    // frame still reports that it wraps, and the text still takes more than one line.
    EXPECT_TRUE(f->wrapsText());
    int32_t lines = 0;
    for (KwpLine* l = f->linkedText()->first(); l != nullptr; l = f->linkedText()->nextInList(l))
      ++lines;
    EXPECT_GT(lines, 1);
  }
}

// A table of shape properties and what they become. It covers three ranks of a fill: the shape's
// own, then its style's, then none; and the cases in which the reader changes the kind, such as a
// gradient of one stop, which becomes solid, or an unknown preset, which becomes the rectangle,
// number 1.
TEST_F(DocxShapeTest, FillsLinesAndGeometryFromTheShapeProperties) {
  struct Case {
    const char* name;
    std::string spPr, style;
    // The shape's preset number. The case with a single stop writes no preset geometry at all and
    // still expects 1, the rectangle.
    int32_t preset;
    int32_t fill;      // fill type
    // In the order 0x00BBGGRR. For the stops given out of order it is the colour at position 0,
    // FF0000 in the file and so 0x0000FF here, although another stop is written first. In the case
    // with percent signs white at 75% of its luminance is 0.75 x 255 = 191, or 0xBF in all three
    // channels.
    uint32_t colour;   // fill colour (solid) or first stop
    bool line;         // a visible line
    int32_t alpha = -1;  // the fill's opacity (0 to 255), -1 unchecked
  } cases[] = {
      {"rectangle without fill or line", "<a:prstGeom prst=\"rect\"/><a:noFill/><a:ln><a:noFill/></a:ln>", "", 1,
       kFillNone, 0, false},
      {"rounded rectangle, solid", "<a:prstGeom prst=\"roundRect\"/><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>",
       "", 2, kFillSolid, 0x00FF00, false},
      {"gradient of two stops",
       "<a:prstGeom prst=\"rect\"/><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"000000\"/></a:gs>"
       "<a:gs pos=\"100000\"><a:srgbClr val=\"FFFFFF\"/></a:gs></a:gsLst><a:lin ang=\"5400000\"/></a:gradFill>",
       "", 1, kFillGradient, 0x000000, false},
      // Stops stand in the order of their positions, whatever the file's.
      {"stops out of order",
       "<a:prstGeom prst=\"rect\"/><a:gradFill><a:gsLst><a:gs pos=\"100000\"><a:srgbClr val=\"FFFFFF\"/></a:gs>"
       "<a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs><a:gs pos=\"50000\"><a:srgbClr val=\"00FF00\"/></a:gs>"
       "</a:gsLst><a:lin ang=\"5400000\"/></a:gradFill>",
       "", 1, kFillGradient, 0x0000FF, false},
      {"a gradient of one stop is solid",
       "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"0000FF\"/></a:gs></a:gsLst></a:gradFill>", "", 1,
       kFillSolid, 0xFF0000, false},
      {"an unknown preset is a rectangle", "<a:prstGeom prst=\"noSuchShape\"/>", "", 1, kFillNone, 0, false},
      {"style references give fill and line",
       "<a:prstGeom prst=\"rect\"/>",
       "<wps:style><a:lnRef idx=\"2\"><a:srgbClr val=\"112233\"/></a:lnRef><a:fillRef idx=\"1\">"
       "<a:srgbClr val=\"445566\"/></a:fillRef></wps:style>",
       1, kFillSolid, 0x665544, true},
      {"the shape's own fill wins over its style",
       "<a:prstGeom prst=\"rect\"/><a:noFill/>",
       "<wps:style><a:fillRef idx=\"1\"><a:srgbClr val=\"445566\"/></a:fillRef></wps:style>", 1, kFillNone, 0,
       false},
      // Strict files write percentages with their sign: read as numbers of
      // thousandths, the white went black and the fill all but clear.
      {"Strict percentages",
       "<a:prstGeom prst=\"rect\"/><a:solidFill><a:srgbClr val=\"FFFFFF\"><a:lumMod val=\"75%\"/>"
       "<a:alpha val=\"50%\"/></a:srgbClr></a:solidFill>",
       "", 1, kFillSolid, 0xBFBFBF, false, 127},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    open("<w:p>" + anchored(shape(c.spPr, "", c.style)) + "</w:p>");
    KrShape* s = shapeOf(onlyFrame());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->presetNumber(), c.preset);
    EXPECT_EQ(s->m_fill.m_nType, c.fill);
    // With no fill there is no colour to speak of, so the table's 0 is not compared.
    if (c.fill != kFillNone) EXPECT_EQ(s->m_fill.m_crColor & 0xFFFFFF, c.colour);
    EXPECT_EQ(s->m_line.m_nStyle != 0, c.line);
    if (c.alpha >= 0) EXPECT_EQ(s->m_fill.m_nAlpha, c.alpha);
    // Starting at 1 skips fills with no stop or a single one and keeps the unsigned i - 1 from
    // passing below zero. Equal positions are allowed; falling ones are not.
    for (uint32_t i = 1; i < s->m_fill.m_aStops.count(); ++i) {
      EXPECT_LE(s->m_fill.m_aStops.elementAt(i - 1)->position, s->m_fill.m_aStops.elementAt(i)->position);
    }
  }
  // An adjust value goes to the slot its name says, the others keep their
  // defaults.
  TearDown();
  SetUp();
  // Only the second adjust value is written. Had the values been stored in the order they are
  // read, 30000 would have gone to slot 0; the name adj2 has to send it to slot 1.
  open("<w:p>" +
       anchored(shape("<a:prstGeom prst=\"rightArrow\"><a:avLst><a:gd name=\"adj2\" fmla=\"val 30000\"/>"
                      "</a:avLst></a:prstGeom>",
                      "", "")) +
       "</w:p>");
  KrShape* arrow = shapeOf(onlyFrame());
  ASSERT_NE(arrow, nullptr);
  // The given flags tell a value from the file apart from a preset's default, so slot 0 must still
  // say that nothing was given. The number itself is kept in the file's own units.
  EXPECT_EQ(arrow->m_adjust.given[0], 0);
  EXPECT_EQ(arrow->m_adjust.given[1], 1);
  EXPECT_EQ(arrow->m_adjust.value[1], 30000);
}

// Path gradients grow from their focus, the middle of the fill-to
// rectangle (drawn linear, the first stop ran along one side).
TEST_F(DocxShapeTest, PathGradientsGrowFromTheirFocus) {
  // The two stops are the same in every case, so the path element alone decides between the
  // expected styles.
  const std::string stops =
      "<a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FFFFFF\"/></a:gs><a:gs pos=\"100000\"><a:srgbClr val=\"0000FF\"/>"
      "</a:gs></a:gsLst>";
  struct Case {
    const char* name;
    std::string path;
    // The expected focus, in percent of the shape's width and height, is the middle of the
    // rectangle: (l + 100 - r) / 2. With l = r = 50 that is 50; with r = 100 and no l it is 0;
    // with l = 100 and no r it is 100. No rectangle behaves like one with no side moved in, whose
    // middle is 50.
    int32_t style, x, y;
  } cases[] = {
      {"linear", "<a:lin ang=\"5400000\"/>", 60, 0, 0},
      {"circle from the middle", "<a:path path=\"circle\"><a:fillToRect l=\"50000\" t=\"50000\" r=\"50000\" b=\"50000\"/></a:path>",
       55, 50, 50},
      {"rectangle from the top left", "<a:path path=\"rect\"><a:fillToRect r=\"100000\" b=\"100000\"/></a:path>", 25, 0, 0},
      {"shape from the bottom right", "<a:path path=\"shape\"><a:fillToRect l=\"100000\" t=\"100000\"/></a:path>", 25, 100,
       100},
      {"no rectangle: the middle", "<a:path path=\"circle\"/>", 55, 50, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    open("<w:p>" + anchored(shape("<a:prstGeom prst=\"rect\"/><a:gradFill>" + stops + c.path + "</a:gradFill>")) + "</w:p>");
    KrShape* s = shapeOf(onlyFrame());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_fill.m_nType, kFillGradient);
    EXPECT_EQ(s->m_fill.m_nGradientStyle, c.style);
    // Style 60 marks the linear case in this table, and its zeros for the focus are not compared.
    // The other styles must come with an angle of 0, so that no turn is added to a gradient that
    // grows from a point.
    if (c.style != 60) {
      EXPECT_EQ(s->m_fill.m_ptGradientX, c.x);
      EXPECT_EQ(s->m_fill.m_ptGradientY, c.y);
      EXPECT_EQ(s->m_fill.m_nAngle, 0);
    }
  }
}

// Pattern fills keep their pattern and both colours; lines keep their
// compound structure, cap, alpha and both ends with their sizes.
TEST_F(DocxShapeTest, PatternFillsAndLineDetailsReachTheFormat) {
  // The pattern cases show the defaults as well: without colours of its own a pattern is black on
  // white. The names cross and smGrid end at the same pattern number, 20, and a name the reader
  // does not know gives a solid fill in the foreground colour.
  struct FillCase {
    const char* name;
    std::string fill;
    int32_t type, pattern;
    uint32_t fore, back;
  } fills[] = {
      {"pattern with both colours",
       "<a:pattFill prst=\"dkDnDiag\"><a:fgClr><a:srgbClr val=\"FF0000\"/></a:fgClr><a:bgClr>"
       "<a:srgbClr val=\"0000FF\"/></a:bgClr></a:pattFill>",
       kFillPattern, 39, 0x0000FF, 0xFF0000},
      {"cross is the small grid", "<a:pattFill prst=\"cross\"/>", kFillPattern, 20, 0, 0xFFFFFF},
      {"small grid", "<a:pattFill prst=\"smGrid\"/>", kFillPattern, 20, 0, 0xFFFFFF},
      {"an unknown pattern shows its foreground",
       "<a:pattFill prst=\"nope\"><a:fgClr><a:srgbClr val=\"00FF00\"/></a:fgClr></a:pattFill>",
       kFillSolid, 0, 0x00FF00, 0},
  };
  for (const FillCase& c : fills) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    open("<w:p>" + anchored(shape("<a:prstGeom prst=\"rect\"/>" + c.fill)) + "</w:p>");
    KrShape* s = shapeOf(onlyFrame());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_fill.m_nType, c.type);
    EXPECT_EQ(s->m_fill.m_crColor & 0xFFFFFF, c.fore);
    // For the unknown name the table's 0 in pattern and back only fills the row; neither has a
    // meaning for a solid fill.
    if (c.type == kFillPattern) {
      EXPECT_EQ(s->m_fill.m_nPattern, c.pattern);
      EXPECT_EQ(s->m_fill.m_crBackColor & 0xFFFFFF, c.back);
    }
  }

  // Each row expects the same rectangle with another outline. Cases without an alpha of their own
  // expect 255; the gradient line takes the alpha of its first stop, 50000 of 100000, which gives
  // 127.
  struct LineCase {
    const char* name;
    std::string ln;
    // An end's size packs two steps of 0 to 2 for small, medium and large: 3 x width + length + 1.
    // Medium by medium is 3 + 1 + 1 = 5, small by large is 0 + 2 + 1 = 3, large by small is 6 + 0
    // + 1 = 7, and large by large is 9.
    int32_t startKind, startSize, endKind, endSize;
    // The compound numbers run from single, double, thick-thin and thin-thick to triple as 1 to 5.
    // Caps are 0 for flat, 1 for square and 2 for round, and an unknown cap counts as flat.
    int32_t compound, cap, alpha;
  } lines[] = {
      {"no ends, single", "<a:ln><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln>", 0,
       0, 0, 0, 1, 0, 255},
      {"arrow head of medium size, triangle tail small and long",
       "<a:ln><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill><a:headEnd type=\"arrow\"/>"
       "<a:tailEnd type=\"triangle\" w=\"sm\" len=\"lg\"/></a:ln>",
       2, 5, 1, 3, 1, 0, 255},
      {"stealth, diamond and oval ends, large and small",
       "<a:ln><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill>"
       "<a:headEnd type=\"stealth\" w=\"lg\" len=\"lg\"/><a:tailEnd type=\"diamond\" w=\"sm\" "
       "len=\"sm\"/></a:ln>",
       3, 9, 4, 1, 1, 0, 255},
      {"oval tail, wide and short",
       "<a:ln><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill>"
       "<a:tailEnd type=\"oval\" w=\"lg\" len=\"sm\"/></a:ln>",
       0, 0, 5, 7, 1, 0, 255},
      {"double line, round caps",
       "<a:ln w=\"38100\" cmpd=\"dbl\" cap=\"rnd\"><a:solidFill>"
       "<a:srgbClr val=\"000000\"/></a:solidFill></a:ln>",
       0, 0, 0, 0, 2, 2, 255},
      {"thick-thin, square caps",
       "<a:ln cmpd=\"thickThin\" cap=\"sq\"><a:solidFill>"
       "<a:srgbClr val=\"000000\"/></a:solidFill></a:ln>",
       0, 0, 0, 0, 3, 1, 255},
      {"triple, unknown cap",
       "<a:ln cmpd=\"tri\" cap=\"odd\"><a:solidFill><a:srgbClr val=\"000000\"/>"
       "</a:solidFill></a:ln>",
       0, 0, 0, 0, 5, 0, 255},
      {"half-transparent gradient line",
       "<a:ln cmpd=\"thinThick\"><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\">"
       "<a:alpha val=\"50000\"/></a:srgbClr></a:gs><a:gs pos=\"100000\"><a:srgbClr val=\"0000FF\"/>"
       "</a:gs></a:gsLst></a:gradFill></a:ln>",
       0, 0, 0, 0, 4, 0, 127},
  };
  for (const LineCase& c : lines) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    open("<w:p>" + anchored(shape("<a:prstGeom prst=\"rect\"/>" + c.ln)) + "</w:p>");
    KrShape* s = shapeOf(onlyFrame());
    ASSERT_NE(s, nullptr);
    // An outline with a fill and no dash element must still be a visible one, whatever its cap,
    // compound or ends.
    EXPECT_NE(s->m_line.m_nStyle, 0);
    EXPECT_EQ(s->m_line.startKind(), c.startKind);
    EXPECT_EQ(s->m_line.endKind(), c.endKind);
    // The size is looked at only for an end that has a head, as the tables give 0 for the others.
    if (c.startKind != 0) EXPECT_EQ(s->m_line.startSize(), c.startSize);
    if (c.endKind != 0) EXPECT_EQ(s->m_line.endSize(), c.endSize);
    EXPECT_EQ(s->m_line.m_nCompound, c.compound);
    EXPECT_EQ(s->m_line.m_nCap, c.cap);
    EXPECT_EQ(s->m_line.m_nAlpha, c.alpha);
  }
}

// A custom dash is drawn in the pen's dash style nearest to it; a preset
// dash beside it wins.
TEST_F(DocxShapeTest, CustomDashesTakeTheNearestDashStyle) {
  // Builds one dash stop. A null pointer leaves its attribute out, which is a different case from
  // an attribute that cannot be read, and the table has both. The lengths count in 100000ths of
  // the line's width, so 400000 is four widths.
  auto ds = [](const char* d, const char* sp) {
    return std::string("<a:ds") + (d != nullptr ? std::string(" d=\"") + d + "\"" : "") +
           (sp != nullptr ? std::string(" sp=\"") + sp + "\"" : "") + "/>";
  };
  struct Case {
    const char* name;
    std::string dash;
    // Some of the styles as dash and space in line widths, read from the exact cases: 5 is four on
    // and three off, 4 is three on and one off, 2 is one and one, 7 is two and two, 14 is one on
    // and two off. Thus 4.5 on and 2.5 off lands on 5, and a space too large for any style on 14.
    // When no space is left, because it is absent, negative or unreadable, the line is solid,
    // style 1.
    int32_t style;
  } cases[] = {
      {"dash", "<a:custDash>" + ds("400000", "300000") + "</a:custDash>", 5},
      {"near dash", "<a:custDash>" + ds("450000", "250000") + "</a:custDash>", 5},
      {"short dash", "<a:custDash>" + ds("300000", "100000") + "</a:custDash>", 4},
      {"dots, one width each", "<a:custDash>" + ds("100000", "100000") + "</a:custDash>", 2},
      {"two widths each", "<a:custDash>" + ds("200000", "200000") + "</a:custDash>", 7},
      {"dot and two-width space", "<a:custDash>" + ds("100000", "200000") + "</a:custDash>", 14},
      {"long dash dot",
       "<a:custDash>" + ds("800000", "300000") + ds("100000", "300000") + "</a:custDash>", 9},
      {"longer dash, two dots",
       "<a:custDash>" + ds("1200000", "300000") + ds("100000", "300000") + ds("100000", "300000") +
           "</a:custDash>",
       10},
      {"no spaces is solid", "<a:custDash>" + ds("100000", nullptr) + ds(nullptr, nullptr) + "</a:custDash>", 1},
      {"empty is solid", "<a:custDash/>", 1},
      {"negative and unreadable lengths are none",
       "<a:custDash>" + ds("-5", "99999999999999999999") + ds("x", "-7") + "</a:custDash>", 1},
      {"a huge space", "<a:custDash>" + ds("0", "9000000000000000000") + "</a:custDash>", 14},
      {"a preset dash wins", "<a:prstDash val=\"dot\"/><a:custDash>" + ds("400000", "300000") + "</a:custDash>",
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // The dash goes after the line's fill, inside the line element. In the last case the preset
    // dash stands before the custom one, and the preset's style 3 is expected.
    open("<w:p>" +
         anchored(shape("<a:prstGeom prst=\"rect\"/><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"000000\"/>"
                        "</a:solidFill>" +
                        c.dash + "</a:ln>")) +
         "</w:p>");
    KrShape* s = shapeOf(onlyFrame());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_line.m_nStyle, c.style);
  }
}

// Every preset dash has its pen dash style; a value outside the table is a
// dash, a preset without a value is solid. The short system dash is the
// pen's three-on-one-off dash (it was drawn as the plain four-on-three-off).
TEST_F(DocxShapeTest, PresetDashesTakeTheirPenDashStyle) {
  // Two different names may share a number, as dashDot and sysDashDot do with 6. The last three
  // rows are the edges: a name outside the table gives the dash, 5, while a preset without a value
  // and no dash element at all both give the solid line, 1.
  const struct {
    const char* dash;
    int32_t style;
  } cases[] = {{"<a:prstDash val=\"solid\"/>", 1},         {"<a:prstDash val=\"sysDot\"/>", 2},
               {"<a:prstDash val=\"dot\"/>", 3},           {"<a:prstDash val=\"dash\"/>", 5},
               {"<a:prstDash val=\"sysDash\"/>", 4},       {"<a:prstDash val=\"dashDot\"/>", 6},
               {"<a:prstDash val=\"sysDashDot\"/>", 6},    {"<a:prstDash val=\"lgDash\"/>", 8},
               {"<a:prstDash val=\"lgDashDot\"/>", 9},     {"<a:prstDash val=\"lgDashDotDot\"/>", 10},
               {"<a:prstDash val=\"sysDashDotDot\"/>", 11}, {"<a:prstDash val=\"wavy\"/>", 5},
               {"<a:prstDash/>", 1},                        {"", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dash);
    TearDown();
    SetUp();
    // The outline's fill is needed for the solid cases: it gives the line something to show, so
    // that style 1 can be told from no line.
    open("<w:p>" +
         anchored(shape("<a:prstGeom prst=\"rect\"/><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"000000\"/>"
                        "</a:solidFill>" +
                        std::string(c.dash) + "</a:ln>")) +
         "</w:p>");
    KrShape* s = shapeOf(onlyFrame());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_line.m_nStyle, c.style);
  }
}

// A picture takes part of its shape properties only. The outline, the turn and the flip are used,
// while the ellipse and the green fill in the markup must have no effect.
TEST_F(DocxShapeTest, PicturesTakeTheirOutlineAndRotation) {
  // The picture is found through rIdP, which open() adds to the package.
  open("<w:p>" +
       anchored("<pic:pic><pic:blipFill><a:blip r:embed=\"rIdP\"/></pic:blipFill><pic:spPr><a:xfrm rot=\"5400000\" "
                "flipH=\"1\"><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1828800\" cy=\"914400\"/></a:xfrm>"
                "<a:prstGeom prst=\"ellipse\"/><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>"
                "<a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln></pic:spPr></pic:pic>") +
       "</w:p>");
  KwpFrame* f = onlyFrame();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->m_nType, kKwpFramePicture);
  KrShape* s = shapeOf(f);
  ASSERT_NE(s, nullptr);
  EXPECT_NE(s->picture()->m_nPictureId, 0u);
  EXPECT_EQ(s->presetNumber(), 1) << "the picture keeps its box";
  // The fill would otherwise lie behind the picture and show through where that is clear.
  EXPECT_EQ(s->m_fill.m_nType, kFillNone);
  EXPECT_EQ(s->m_line.m_nWidth, 20);
  EXPECT_EQ(s->m_line.m_crColor & 0xFFFFFF, 0x0000FFu);
  // The file counts angles in 60000ths of a degree: 5400000 / 60000 = 90. The line of 12700 EMU is
  // 20 twips in the same way as above.
  EXPECT_EQ(s->m_nRotation, 90);
  EXPECT_EQ(s->m_bFlipH, 1);
}

// Members are written in the group's child space, which the loader maps onto the group's own box.
// Both members are 2880 x 1440 twips in that space. Where it is twice the size of the box, 3657600
// EMU against 1828800, they shrink by half to 1440 x 720, and the second one's offset of 2880,
// 1440 becomes 1440, 720.
TEST_F(DocxShapeTest, GroupMembersArePlacedInTheGroupBox) {
  struct Case {
    const char* name;
    const char* chExt;
    KrRect first, second;  // member rectangles
  } cases[] = {
      // Child space 2880 x 1440 EMU x 635 onto the 2880 x 1440 twips box.
      {"scaled child space", "<a:chExt cx=\"3657600\" cy=\"1828800\"/>", KrRect(1440, 2880, 2880, 3600),
       KrRect(2880, 3600, 4320, 4320)},
      // Without a child extent the child space keeps its scale.
      {"no child extent", "<a:chExt cx=\"0\" cy=\"0\"/>", KrRect(1440, 2880, 4320, 4320),
       KrRect(4320, 4320, 7200, 5760)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // A member of constant size at a given offset, so the two members of a group differ in their
    // place alone.
    auto member = [](int x, int y) {
      return "<wps:wsp><wps:spPr><a:xfrm><a:off x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
             "\"/><a:ext cx=\"1828800\" cy=\"914400\"/></a:xfrm><a:prstGeom prst=\"rect\"/>"
             "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></wps:spPr><wps:bodyPr/></wps:wsp>";
    };
    // The second member stands in alternate content, whose wps choice has to be opened inside a
    // group as it is in a run. The inner group at the end has neither a transform nor members and
    // must not add an entry to the list.
    const std::string group = std::string("<wpg:wgp><wpg:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
                                          "<a:ext cx=\"1828800\" cy=\"914400\"/><a:chOff x=\"0\" y=\"0\"/>") +
                              c.chExt + "</a:xfrm></wpg:grpSpPr>" + member(0, 0) +
                              "<mc:AlternateContent><mc:Choice Requires=\"wps\">" + member(1828800, 914400) +
                              "</mc:Choice><mc:Fallback/></mc:AlternateContent>" +
                              "<wpg:grpSp><wpg:grpSpPr/></wpg:grpSp></wpg:wgp>";
    open("<w:p>" + anchored(group) + "</w:p>");
    KwpFrame* g = onlyFrame();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->m_nType, kKwpFrameGroup);
    KwpFrameList* members = g->memberList();
    // The members are kept in a list of their own in file order, which the two comparisons below
    // rely on.
    ASSERT_NE(members, nullptr);
    std::vector<KwpFrame*> list;
    for (KwpFrame* m = members->first(); m != nullptr; m = members->next(m)) list.push_back(m);
    // The inner group without members makes no frame.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->m_rect, c.first);
    // In the case without a child extent nothing is scaled, as a division by 0 has to be avoided:
    // the second member keeps its full 2880 x 1440 and starts at 1440 + 2880 = 4320 across and
    // 2880 + 1440 = 4320 down, outside the group's box.
    EXPECT_EQ(list[1]->m_rect, c.second);
    EXPECT_EQ(shapeOf(list[0])->m_fill.m_nType, kFillSolid);
  }
}

// Hidden members are left out when the group is built. The table hides a plain shape, a picture
// and a nested group, since each of them carries the attribute on a different properties element.
TEST_F(DocxShapeTest, HiddenGroupMembersAreNotDrawn) {
  // Members 0 and 1 are shapes, 2 a picture, 3 a nested group holding one
  // shape; `hide` gives each member's hidden attribute ("" none).
  struct Case {
    const char* name;
    const char* hide[4];
    // Counts the group's direct members: a nested group counts as one, and when it is hidden, the
    // shape inside it goes with it. So hiding the picture and the group leaves 2 of the 4.
    size_t kept;
  } cases[] = {
      {"none hidden", {"", "", "", ""}, 4},
      {"a hidden shape", {"", "1", "", ""}, 3},
      {"a hidden picture and group", {"", "", "true", "1"}, 2},
      {"hidden 0 stays", {"0", "false", "0", ""}, 4},
  };
  // An empty string leaves the attribute out altogether. The other values go through as written,
  // which lets the table check that "0" and "false" still mean shown.
  auto attr = [](const char* v) { return *v == '\0' ? std::string() : std::string(" hidden=\"") + v + "\""; };
  auto xfrm = [](int x) {
    return "<a:xfrm><a:off x=\"" + std::to_string(x) + "\" y=\"0\"/><a:ext cx=\"457200\" cy=\"457200\"/></a:xfrm>";
  };
  // The four members stand side by side, 457200 EMU apart, and the id is made from the offset: 10
  // for the first shape, 11 for the second, 13 for the one in the nested group.
  auto wsp = [&](int x, const char* hide) {
    return "<wps:wsp><wps:cNvPr id=\"" + std::to_string(10 + x / 457200) + "\" name=\"m\"" + attr(hide) +
           "/><wps:spPr>" + xfrm(x) + "<a:prstGeom prst=\"rect\"/></wps:spPr><wps:bodyPr/></wps:wsp>";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const std::string pic = "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"20\" name=\"p\"" + attr(c.hide[2]) +
                            "/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rIdP\"/>"
                            "</pic:blipFill><pic:spPr>" + xfrm(914400) + "<a:prstGeom prst=\"rect\"/></pic:spPr></pic:pic>";
    // The nested group's child space has the same offset and extent as its own box, so its shape
    // is neither moved nor scaled and is written in the outer group's coordinates.
    const std::string inner = "<wpg:grpSp><wpg:cNvPr id=\"30\" name=\"g\"" + std::string(attr(c.hide[3])) +
                              "/><wpg:cNvGrpSpPr/><wpg:grpSpPr><a:xfrm><a:off x=\"1371600\" y=\"0\"/>"
                              "<a:ext cx=\"457200\" cy=\"457200\"/><a:chOff x=\"1371600\" y=\"0\"/>"
                              "<a:chExt cx=\"457200\" cy=\"457200\"/></a:xfrm></wpg:grpSpPr>" +
                              wsp(1371600, "") + "</wpg:grpSp>";
    const std::string group = "<wpg:wgp><wpg:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1828800\" "
                              "cy=\"457200\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"1828800\" cy=\"457200\"/>"
                              "</a:xfrm></wpg:grpSpPr>" +
                              wsp(0, c.hide[0]) + wsp(457200, c.hide[1]) + pic + inner + "</wpg:wgp>";
    open("<w:p>" + anchored(group) + "</w:p>");
    KwpFrame* g = onlyFrame();
    ASSERT_NE(g, nullptr);
    KwpFrameList* members = g->memberList();
    ASSERT_NE(members, nullptr);
    size_t n = 0;
    for (KwpFrame* m = members->first(); m != nullptr; m = members->next(m)) ++n;
    EXPECT_EQ(n, c.kept);
  }
}

// A choice is taken when the reader knows the name it requires, otherwise the fallback is shown.
// Both halves matter: the expected text must be there and the other one must not, or the content
// would show twice.
TEST_F(DocxShapeTest, AlternateContentShowsOneForm) {
  struct Case {
    const char* name;
    const char* requires;
    const char* expected;  // the text of the form shown
  } cases[] = {
      {"a known choice", "wps", "choice"},
      {"an unknown choice falls back", "cx1", "fallback"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    open(std::string("<w:p><w:r><mc:AlternateContent ") + kNs + "><mc:Choice Requires=\"" + c.requires +
         "\"><w:t>choice</w:t></mc:Choice><mc:Fallback><w:t>fallback</w:t></mc:Fallback>"
         "</mc:AlternateContent></w:r></w:p>");
    const std::string body = bodyText();
    EXPECT_NE(body.find(c.expected), std::string::npos) << body;
    // Picks the text of the form that should not be shown: for "choice" that is "fallback" and the
    // other way round.
    EXPECT_EQ(body.find(std::string(c.expected) == "choice" ? "fallback" : "choice"), std::string::npos) << body;
  }
}

// A VML stroke's arrowheads keep their kinds and take the sizes their
// widths and lengths give (medium when not given); a name the table does
// not know is no arrowhead.
TEST_F(DocxShapeTest, VmlArrowheadsKeepTheirKindsAndSizes) {
  struct Case {
    const char* stroke;
    // The sizes use the same packing as for DrawingML lines, 3 x width + length + 1 with steps
    // from 0 to 2. A narrow end without a length is 0 + 1 + 1 = 2, a short one without a width is
    // 3 + 0 + 1 = 4, and one without either is 5. The kinds share their numbers too: block 1, open
    // 2, classic 3, diamond 4, oval 5.
    int32_t startKind, startSize, endKind, endSize;
  } const cases[] = {
      {"startarrow=\"classic\" startarrowwidth=\"wide\" startarrowlength=\"long\" endarrow=\"oval\" "
       "endarrowwidth=\"narrow\"",
       3, 9, 5, 2},
      {"endarrow=\"open\"", 0, 0, 2, 5},
      {"startarrow=\"diamond\" startarrowlength=\"short\" endarrow=\"block\"", 4, 4, 1, 5},
      {"startarrow=\"bogus\"", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stroke);
    TearDown();
    SetUp();
    // The line is 72 points long and level; the stroke element inside it is the only part that
    // changes from case to case.
    open(std::string("<w:p><w:r><w:pict ") + kNs + "><v:line from=\"0,0\" to=\"72pt,0\" strokeweight=\"1pt\">" +
         "<v:stroke " + c.stroke + "/></v:line></w:pict></w:r></w:p>");
    KrShape* s = shapeOf(onlyFrame());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_line.startKind(), c.startKind);
    EXPECT_EQ(s->m_line.endKind(), c.endKind);
    // The sizes are compared even where the kind is 0, so an end without a head must also have its
    // size at 0.
    EXPECT_EQ(s->m_line.startSize(), c.startSize);
    EXPECT_EQ(s->m_line.endSize(), c.endSize);
  }
}

// An 8 x 8 picture of 24-bit pixels (bottom-up rows), the set bits of
// `rows` black on white.
static std::string BmpOfRows(const uint8_t rows[8]) {
  // 54 bytes of headers, 14 for the file and 40 for the picture, then eight rows of 8 x 3 = 24
  // bytes. BMP rows are padded to a multiple of four, and 24 already is one. The string starts as
  // zeros, so header fields that are not set below stay 0.
  std::string b(54 + 8 * 24, '\0');
  // BMP numbers are little-endian, so the lowest byte is written first whatever the machine's own
  // order.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<uint32_t>(b.size()));
  // The offset of the first pixel, the size of the picture header, then width and height. A
  // positive height means that the bottom row comes first in the file.
  put32(10, 54);
  put32(14, 40);
  put32(18, 8);
  put32(22, 8);
  // One colour plane and 24 bits a pixel. Both fields are 16 bits wide, and as the values fit the
  // low byte, the zero after it completes them.
  b[26] = 1;
  b[28] = 24;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // The file's first row is the picture's last, hence 7 - y. The highest bit of a row is its
      // leftmost pixel: 0x81 makes the first and the last pixel of its row black. All three bytes
      // of a pixel get the same value, so the order of the channels does not matter.
      const char v = (rows[7 - y] & (0x80 >> x)) != 0 ? '\0' : '\xFF';
      for (int c = 0; c < 3; ++c) b[54 + y * 24 + x * 3 + c] = v;
    }
  }
  return b;
}

// VML fills: a linear gradient takes its style from its focus and angle and
// its stops from its colour list, a radial one from its focus (a centred
// one from its corner), a tiled or framed image is a picture fill, and a
// pattern image becomes the preset it shows.
TEST_F(DocxShapeTest, VmlFillsTakeTheirGradientPictureAndPatternKinds) {
  // Eight rows forming a diagonal cross. Whether the preset table holds this pattern is asked of
  // KrPatternFromRows() rather than assumed, and the expected number is worked out from the
  // answer: index + 1, or 55 when the index is negative.
  uint8_t other[8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
  const int32_t otherIndex = KrPatternFromRows(other);
  // An index into the hatch table. Pattern numbers in a fill start at 1, so the shape is expected
  // to show 6.
  const int32_t preset = 5;
  struct Case {
    const char* fill;
    // A style of -1 marks rows that are not gradients and turns the gradient checks off; a pattern
    // of 0 does the same for the pattern number. The tile flag is compared for picture fills
    // alone, 1 for a tiled image and 0 for a framed one.
    int32_t type, style, tile, pattern;
  } const cases[] = {
      {"<v:fill type=\"gradient\" color2=\"black\" focus=\"100%\" angle=\"-90\"/>", kFillGradient, 0, 0, 0},
      {"<v:fill type=\"gradient\" color2=\"black\" focus=\"50%\" angle=\"-45\"/>", kFillGradient, 15, 0, 0},
      {"<v:fill type=\"gradient\" color2=\"black\" focus=\"-50%\"/>", kFillGradient, 7, 0, 0},
      {"<v:fill type=\"gradient\" color2=\"black\"/>", kFillGradient, 3, 0, 0},
      {"<v:fill type=\"gradient\" color2=\"black\" angle=\"30\"/>", kFillGradient, 3, 0, 0},
      {"<v:fill type=\"gradientRadial\" color2=\"black\" focus=\"100%\"/>", kFillGradient, 41, 0, 0},
      {"<v:fill type=\"gradientRadial\" color2=\"black\"/>", kFillGradient, 40, 0, 0},
      {"<v:fill type=\"gradientRadial\" color2=\"black\" focusposition=\"1,1\"><o:fill v:ext=\"view\" "
       "type=\"gradientCenter\"/></v:fill>",
       kFillGradient, 23, 0, 0},
      {"<v:fill type=\"gradientRadial\" color2=\"black\"><o:fill v:ext=\"view\" type=\"gradientCenter\"/></v:fill>",
       kFillGradient, 20, 0, 0},
      {"<v:fill type=\"tile\" r:id=\"rIdP\"/>", kFillPicture, -1, 1, 0},
      {"<v:fill type=\"frame\" r:id=\"rIdP\"/>", kFillPicture, -1, 0, 0},
      {"<v:fill type=\"pattern\" r:id=\"rIdB\" color2=\"yellow\"/>", kFillPattern, -1, 0, preset + 1},
      {"<v:fill type=\"pattern\" r:id=\"rIdC\"/>", kFillPattern, -1, 0, otherIndex < 0 ? 55 : otherIndex + 1},
      // A pattern whose image is missing leaves the fill as it was.
      {"<v:fill type=\"pattern\" r:id=\"rIdNone\"/>", kFillSolid, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fill);
    TearDown();
    SetUp();
    // The rectangle is red through its fillcolor attribute, and the fill element is added to that.
    // The red is what a gradient starts from, and it is also what remains when the pattern's image
    // cannot be found.
    open(std::string("<w:p><w:r><w:pict ") + kNs +
             "><v:rect style=\"width:72pt;height:72pt\" fillcolor=\"red\">" + c.fill + "</v:rect></w:pict></w:r></w:p>",
         {{"rIdB", "image", "media/b.bmp", BmpOfRows(KrHatchPatterns[preset])},
          {"rIdC", "image", "media/c.bmp", BmpOfRows(other)}});
    KrShape* s = shapeOf(onlyFrame());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_fill.m_nType, c.type);
    if (c.style >= 0) {
      EXPECT_EQ(s->m_fill.m_nGradientStyle, c.style);
      // Red, the shape's fillcolor, is the first colour, and black from color2 is the second. Both
      // are compared with their full 32 bits.
      EXPECT_EQ(s->m_fill.m_crColor, 0x0000FFu);
      EXPECT_EQ(s->m_fill.m_crBackColor, 0x000000u);
    }
    if (c.type == kFillPicture) EXPECT_EQ(s->m_fill.m_bTile, c.tile);
    if (c.pattern != 0) EXPECT_EQ(s->m_fill.m_nPattern, c.pattern);
  }
  // The colour list's stops: ".5" reads as 0, "1" as the end.
  TearDown();
  SetUp();
  open(std::string("<w:p><w:r><w:pict ") + kNs +
       "><v:rect style=\"width:72pt;height:72pt\"><v:fill type=\"gradient\" colors=\"0 white;.5 black;32768f "
       "red;1 white\"/><v:stroke linestyle=\"thickThin\"/></v:rect></w:pict></w:r></w:p>");
  KrShape* s = shapeOf(onlyFrame());
  ASSERT_NE(s, nullptr);
  // All four entries of the list must survive, including the two that end at the same position.
  // 32768f is in 65536ths, so it is a half and reads as 50, and the plain 1 reads as 100.
  ASSERT_EQ(s->m_fill.m_aStops.count(), 4u);
  const uint8_t at[4] = {0, 0, 50, 100};
  const uint32_t colours[4] = {0xFFFFFF, 0x000000, 0x0000FF, 0xFFFFFF};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(s->m_fill.m_aStops.elementAt(i)->position, at[i]) << i;
    EXPECT_EQ(s->m_fill.m_aStops.elementAt(i)->color, colours[i]) << i;
  }
  EXPECT_EQ(s->m_line.m_nCompound, 3) << "a thick and a thin line";
  // A polyline flipped either way turns over top to bottom only.
  for (const char* flip : {"x", "y"}) {
    SCOPED_TRACE(flip);
    TearDown();
    SetUp();
    open(std::string("<w:p><w:r><w:pict ") + kNs + "><v:polyline style=\"width:72pt;height:72pt;flip:" + flip +
         "\" points=\"0,0,36pt,36pt,72pt,0\"/></w:pict></w:r></w:p>");
    // Flips along either axis are expected to give the same result.
    KrShape* line = shapeOf(onlyFrame());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->m_bFlipH, 0);
    EXPECT_EQ(line->m_bFlipV, 1);
  }
}

TEST_F(DocxShapeTest, VmlShapesBecomeFrames) {
  open(std::string("<w:p><w:r><w:pict ") + kNs +
       "><v:rect style=\"position:absolute;margin-left:72pt;margin-top:144pt;width:144pt;height:72pt;"
       "mso-position-horizontal-relative:page;mso-position-vertical-relative:page;rotation:30;z-index:-5\" fillcolor=\"#ff0000\" "
       "strokecolor=\"blue\" strokeweight=\"2pt\"><v:textbox inset=\"0,0,0,0\"><w:txbxContent>" +
       para("vml text") +
       "</w:txbxContent></v:textbox></v:rect></w:pict></w:r>"
       "<w:r><w:pict><v:oval style=\"width:36pt;height:18pt\" filled=\"f\"/></w:pict></w:r>"
       "<w:r><w:pict><v:shape style=\"width:36pt;height:36pt\"><v:imagedata r:id=\"rIdP\" cropleft=\"16384f\" croptop=\".1\"/></v:shape></w:pict></w:r>"
       "<w:r><w:pict><v:group style=\"position:absolute;left:0;top:0;width:144pt;height:144pt;"
       "mso-position-horizontal-relative:page;mso-position-vertical-relative:page\" coordsize=\"100,100\">"
       "<v:rect style=\"left:50;top:50;width:50;height:50\"/></v:group></w:pict></w:r>"
       "<w:r><w:pict><v:shape style=\"width:72pt;height:72pt\" coordsize=\"1000,1000\" "
       "path=\"m0,1000l500,0,1000,1000xe\"/></w:pict></w:r>"
       "<w:r><w:pict><v:polyline points=\"0,0,36pt,54pt,72pt,0\" filled=\"f\"/></w:pict></w:r>"
       "<w:r><w:pict><v:line from=\"72pt,0\" to=\"0,36pt\"/></w:pict></w:r></w:p>");
  std::vector<KwpFrame*> frames = objectFrames();
  ASSERT_EQ(frames.size(), 7u);
  // A path, a polyline: custom outlines (space, vertices, segments); a
  // line drawn from its right end: flipped.
  struct Outline {
    // Index into the seven frames. The path takes its size from its style, 72 points or 1440 twips
    // each way; the polyline has no style and takes the extent of its points, 72 by 54 points,
    // which is 1440 x 1080.
    size_t frame;
    int32_t width, height;
    uint32_t props;
  } outlines[] = {{4, 1440, 1440, 3}, {5, 1440, 1080, 3}};
  for (const Outline& o : outlines) {
    SCOPED_TRACE(o.frame);
    KwpFrame* f = frames[o.frame];
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->m_rect.right - f->m_rect.left, o.width);
    EXPECT_EQ(f->m_rect.bottom - f->m_rect.top, o.height);
    ASSERT_NE(shapeOf(f), nullptr);
    // Number 0 stands for an outline of the shape's own, in contrast to the presets that the
    // rectangle, the oval and the line use.
    EXPECT_EQ(shapeOf(f)->presetNumber(), 0);
    EXPECT_EQ(shapeOf(f)->m_customProps.count(), o.props);
  }
  KwpFrame* line = frames[6];
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(shapeOf(line)->presetNumber(), 20);
  EXPECT_EQ(line->m_rect.right - line->m_rect.left, 1440);
  EXPECT_EQ(line->m_rect.bottom - line->m_rect.top, 720);
  // The line runs from x = 72 points back to 0 and from y = 0 down to 36. The box has no
  // direction, so the sense across is kept as a horizontal flip, and no vertical flip is needed.
  EXPECT_EQ(shapeOf(line)->m_bFlipH, 1);
  EXPECT_EQ(shapeOf(line)->m_bFlipV, 0);
  KwpFrame* box = frames[0];
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->m_nType, kKwpFrameTextBox);
  // VML lengths are in points, 20 twips each: 72 and 144 points of margin give 1440 and 2880, and
  // 144 by 72 points give the same 2880 x 1440 box as the DrawingML shapes.
  EXPECT_EQ(box->m_rect, KrRect(1440, 2880, 1440 + 2880, 2880 + 1440));
  KrShape* s = shapeOf(box);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->m_fill.m_nType, kFillSolid);
  EXPECT_EQ(s->m_fill.m_crColor & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(s->m_line.m_crColor & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(s->m_line.m_nWidth, 40);
  // VML writes the angle in plain degrees, so 30 stays 30 without the division DrawingML needs.
  EXPECT_EQ(s->m_nRotation, 30);
  EXPECT_NE(box->m_nFlags0 & 0x02, 0) << "a negative z-index goes behind the text";
  EXPECT_NE(frameText(doc(), box).find("vml text"), std::string::npos);
  EXPECT_EQ(bodyText().find("vml text"), std::string::npos);

  KwpFrame* oval = frames[1];
  ASSERT_NE(oval, nullptr);
  // The oval's style has no position, so it stands in the line like a letter; the first box with
  // position:absolute does not.
  EXPECT_TRUE(oval->isInline());
  EXPECT_EQ(shapeOf(oval)->presetNumber(), 3);
  EXPECT_EQ(shapeOf(oval)->m_fill.m_nType, kFillNone);
  EXPECT_EQ(oval->m_rect.right - oval->m_rect.left, 720);

  KwpFrame* picture = frames[2];
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->m_nType, kKwpFramePicture);
  EXPECT_NE(shapeOf(picture)->picture()->m_nPictureId, 0u);
  // The crop is a fraction of the picture: 16384f is 16384 / 65536 = 0.25, while ".1" is already a
  // fraction. Sides that are not written are cropped by 0.
  EXPECT_DOUBLE_EQ(shapeOf(picture)->picture()->cropRect().left, 0.25);
  EXPECT_DOUBLE_EQ(shapeOf(picture)->picture()->cropRect().top, 0.1);
  EXPECT_DOUBLE_EQ(shapeOf(picture)->picture()->cropRect().right, 0.0);

  KwpFrame* group = frames[3];
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->m_nType, kKwpFrameGroup);
  KwpFrame* member = group->memberList()->first();
  ASSERT_NE(member, nullptr);
  // The group is 2880 x 2880 twips at the page corner and counts 100 units each way, so a unit is
  // 28.8 twips. The member at 50, 50 with a size of 50 runs from 1440 to 2880 in both directions.
  EXPECT_EQ(member->m_rect, KrRect(1440, 1440, 2880, 2880));
}

// A w:object holds a VML preview and, beside it, the OLE element that names the embedded part. The
// frame is made from the preview; the part only decides whether it becomes an embedded object or
// stays a picture.
TEST_F(DocxShapeTest, ObjectPreviewsCarryTheirEmbeddedPart) {
  // The preview's shape id and the ShapeID of the OLE element are the same text, which ties the
  // two together. Without a preview the element stands alone.
  auto object = [](const std::string& rid, bool preview) {
    return std::string("<w:r><w:object ") + kNs + ">" +
           (preview ? "<v:shape id=\"s1\" style=\"width:72pt;height:36pt\" o:ole=\"\"><v:imagedata r:id=\"rIdP\"/>"
                      "</v:shape>"
                    : "") +
           "<o:OLEObject Type=\"Embed\" ProgID=\"Excel.Sheet.12\" ShapeID=\"s1\" r:id=\"" + rid +
           "\"/></w:object></w:r>";
  };
  // The object file is written out under its own name: one per process.
  const std::string sheetName = "Sheet" + std::to_string(getpid()) + ".xlsx";
  // Four objects: one with a known .xlsx part, one with a known .bin part, one whose relationship
  // does not exist and one without a preview. The last makes no frame, which leaves three.
  open("<w:p>" + object("rIdO", true) + object("rIdBin", true) + object("rIdNone", true) +
           object("rIdO", false) + "</w:p>",
       {{"rIdO", "oleObject", "embeddings/" + sheetName, "PK"},
        {"rIdBin", "oleObject", "embeddings/oleObject1.bin", "doc"}});
  // An unknown relationship keeps a picture; an object without a preview
  // makes nothing.
  std::vector<KwpFrame*> frames = objectFrames();
  ASSERT_EQ(frames.size(), 3u);
  struct Case {
    const char* part;  // null: a picture
    // The mode differs by part: 3 is expected for the .xlsx and 0 for the .bin. For the picture
    // row the 0 is not looked at.
    int32_t mode;
  };
  // The name has to live in a variable of its own: the table keeps the pointer from c_str(), which
  // would dangle if it came from a temporary.
  const std::string sheetPart = "word/embeddings/" + sheetName;
  const Case cases[] = {{sheetPart.c_str(), 3}, {"word/embeddings/oleObject1.bin", 0}, {nullptr, 0}};
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    KwpFrame* f = frames[i];
    ASSERT_NE(f, nullptr);
    KrShape* shape = shapeOf(f);
    ASSERT_NE(shape, nullptr);
    EXPECT_NE(shape->picture()->m_nPictureId, 0u) << "the preview shows";
    EXPECT_EQ(f->m_rect.right - f->m_rect.left, 1440);
    if (cases[i].part == nullptr) {
      EXPECT_EQ(f->m_nType, kKwpFramePicture);
      continue;
    }
    ASSERT_EQ(f->m_nType, kKwpFrameEmbedded);
    // The frame's content is cast in two steps, first to the object base and then to the DOCX
    // record. Neither cast is checked at run time, so the frame type must be asserted beforehand,
    // as is done here.
    auto* record = static_cast<DocxOleObject*>(static_cast<KwpObject*>(f->content()));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->recordClass(), 1);
    EXPECT_TRUE(record->part() == cases[i].part);
    EXPECT_TRUE(record->progId() == "Excel.Sheet.12");
    EXPECT_EQ(record->mode(), cases[i].mode);
  }
  // The object file comes out of the package; the compound-file part that
  // holds no native data says so.
  auto* sheet = static_cast<DocxOleObject*>(static_cast<KwpObject*>(frames[0]->content()));
  // extract() gives 1 and leaves an object with the path of the written file. When it gives 0, as
  // for the .bin part below, there is still an object, and its error says why; so callers must
  // look at the result and not just at whether an object exists.
  ASSERT_EQ(sheet->extract(), 1);
  ASSERT_NE(sheet->object(), nullptr);
  EXPECT_FALSE(sheet->object()->path().isEmpty());
  auto* bin = static_cast<DocxOleObject*>(static_cast<KwpObject*>(frames[1]->content()));
  EXPECT_EQ(bin->extract(), 0);
  ASSERT_NE(bin->object(), nullptr);
  EXPECT_NE(bin->object()->error(), 0);
}

// The same objects in their DrawingML form, where the OLE element stands in the graphic data of an
// anchor and carries its preview as a picture inside. Unlike the VML form, an object without a
// preview or without a known part still gets a frame, as the anchor says how much room it takes.
TEST_F(DocxShapeTest, GraphicFrameObjectsCarryTheirEmbeddedPart) {
  // The image size is slightly off whole twips on purpose: 1828801 / 635 is just over 2880, and
  // 914083 / 635 is just over 1439.5, so rounding must go down for the first and up for the
  // second.
  auto object = [](const std::string& rid, const std::string& inner) {
    return anchored("<p:oleObj xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" r:id=\"" + rid +
                    "\" imgW=\"1828801\" imgH=\"914083\" name=\"Worksheet\" progId=\"Excel.Sheet.12\" "
                    "spid=\"_x0000_s1025\" showAsIcon=\"1\">" +
                    inner + "</p:oleObj>");
  };
  const std::string preview = "<p:embed/><p:pic><p:blipFill><a:blip r:embed=\"rIdP\"/></p:blipFill></p:pic>";
  const std::string sheetName = "Sheet" + std::to_string(getpid()) + ".xlsx";
  // Three objects: part and preview, part without preview, preview without a known part. The last
  // gives a frame that is blank, so a preview alone is not enough here.
  open("<w:p>" + object("rIdO", preview) + object("rIdO", "<p:embed/>") + object("rIdNone", preview) + "</w:p>",
       {{"rIdO", "oleObject", "embeddings/" + sheetName, "PK"}});
  const std::vector<KwpFrame*> frames = objectFrames();
  ASSERT_EQ(frames.size(), 3u);
  struct Case {
    bool object;   // an object frame with its record (else a blank frame)
    bool picture;  // the preview shows
  } cases[] = {{true, true}, {true, false}, {false, false}};
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    KwpFrame* f = frames[i];
    ASSERT_NE(f, nullptr);
    // All three have the place and size of the anchor, including the one that shows nothing.
    EXPECT_EQ(f->m_rect, KrRect(1440, 2880, 1440 + 2880, 2880 + 1440));
    KrShape* shape = shapeOf(f);
    ASSERT_NE(shape, nullptr);
    // picture() may be null for a frame without a preview, so it is tested before its id is read;
    // both count as no picture.
    EXPECT_EQ(shape->picture() != nullptr && shape->picture()->m_nPictureId != 0, cases[i].picture);
    if (cases[i].object) {
      EXPECT_EQ(shape->m_line.m_nStyle, 0) << "no outline round the preview";
    }
    if (!cases[i].object) {
      EXPECT_EQ(f->m_nType, kKwpFramePicture);
      continue;
    }
    ASSERT_EQ(f->m_nType, kKwpFrameEmbedded);
    auto* record = static_cast<DocxOleObject*>(static_cast<KwpObject*>(f->content()));
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->part() == ("word/embeddings/" + sheetName).c_str());
    EXPECT_TRUE(record->progId() == "Excel.Sheet.12");
    const DmlOleObject& g = record->graphic();
    EXPECT_TRUE(g.relationshipId == "rIdO");
    EXPECT_TRUE(g.name == "Worksheet");
    EXPECT_TRUE(g.spid == "_x0000_s1025");
    // Relationship ids are local to the part they stand in. The record therefore keeps that part's
    // name beside the id, since "rIdO" alone could not be looked up later.
    EXPECT_TRUE(g.part == "word/document.xml") << g.part.latin1();
    // EMU to twips, half away from zero.
    EXPECT_EQ(g.imageWidth, 2880);
    EXPECT_EQ(g.imageHeight, 1440);
    EXPECT_EQ(g.showAsIcon, 1);
  }
  auto* record = static_cast<DocxOleObject*>(static_cast<KwpObject*>(frames[0]->content()));
  ASSERT_EQ(record->extract(), 1);
  // A copy of the frame (a paste, a drag) keeps a record of its own
  // holding the part's bytes: it is taken out without the package, so the
  // copy may go into another document; a copy of the copy holds them too.
  // The record read from the file reaches them through its document.
  EXPECT_FALSE(record->copyStandsAlone());
  // Reads the file byte by byte into a string. The character is an int because EOF has to stay
  // apart from a byte of 0xFF. A file that cannot be opened gives an empty string, which then
  // fails the comparison with "PK".
  auto fileText = [](const KrString& path) {
    std::string out;
    const char* name = path.latin1();
    FILE* file = name != nullptr ? std::fopen(name, "rb") : nullptr;
    for (int c; file != nullptr && (c = std::fgetc(file)) != EOF;) out += static_cast<char>(c);
    if (file != nullptr) std::fclose(file);
    return out;
  };
  // The clone of a clone is made from the first copy, not from the file's frame, to show that the
  // part's bytes are handed on from copy to copy. Both clones belong to this test, which deletes
  // them at the end.
  KwpFrame* copy = KwpLayout::cloneFrame(doc(), frames[0], nullptr);
  ASSERT_NE(copy, nullptr);
  KwpFrame* copyOfCopy = KwpLayout::cloneFrame(doc(), copy, nullptr);
  ASSERT_NE(copyOfCopy, nullptr);
  for (KwpFrame* c : {copy, copyOfCopy}) {
    auto* copied = static_cast<DocxOleObject*>(static_cast<KwpObject*>(c->content()));
    ASSERT_NE(copied, nullptr);
    // A copy that shared the record would pass the checks on part and program id below, so the
    // pointers are compared first.
    EXPECT_NE(copied, record);
    EXPECT_TRUE(copied->part() == record->part());
    EXPECT_TRUE(copied->progId() == "Excel.Sheet.12");
    EXPECT_TRUE(copied->graphic().relationshipId == "rIdO");
    EXPECT_TRUE(copied->copyStandsAlone());
    ASSERT_EQ(copied->extract(), 1);
    ASSERT_NE(copied->object(), nullptr);
    // "PK" is the whole content that the test gave the part, so the file must hold exactly these
    // two bytes.
    EXPECT_EQ(fileText(copied->object()->path()), "PK");
  }
  delete copyOfCopy;
  delete copy;
}

// Loads a file from the corpus instead of a built one. It is opened directly, as open() would
// write a package and delete it afterwards, and the corpus file has to stay.
TEST_F(DocxShapeTest, CorpusObjectPreviewIsItsObjectsFrame) {
  const std::string path = KrCorpusDir() + "/docx/EmbeddedDocument.docx";
  ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1);
  KwpFrame* f = onlyFrame();
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->m_nType, kKwpFrameEmbedded);
  auto* record = static_cast<DocxOleObject*>(static_cast<KwpObject*>(f->content()));
  EXPECT_TRUE(record->part() == "word/embeddings/Microsoft_Office_Excel_97-2003_Worksheet1.xls");
  EXPECT_TRUE(record->progId() == "Excel.Sheet.8");
  KrShape* shape = shapeOf(f);
  ASSERT_NE(shape, nullptr);
  EXPECT_NE(shape->picture()->m_nPictureId, 0u);
}

// A horizontal rule is a rectangle of width 0 marked with o:hr. Its real width is the text's,
// 12240 - 2 x 1440 = 9360 twips, or a share of it: hrpct counts in thousandths, so 500 gives 4680.
// Without the mark the rectangle stays a plain one and gets the least width, 1 twip.
TEST_F(DocxShapeTest, HorizontalRulesSpanTheirShareOfTheText) {
  // The default page: 12240 twips wide, 1440 twips margins.
  struct Case {
    const char* attributes;
    int32_t width;
  } cases[] = {{"o:hr=\"t\"", 9360}, {"o:hr=\"t\" o:hrpct=\"500\"", 4680}, {"", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    TearDown();
    SetUp();
    open(std::string("<w:p><w:r><w:pict ") + kNs + "><v:rect style=\"width:0;height:1.5pt\" " + c.attributes +
         " fillcolor=\"#aca899\" stroked=\"f\"/></w:pict></w:r></w:p>"
         "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
         "w:bottom=\"1440\" w:left=\"1440\"/></w:sectPr>");
    KwpFrame* f = onlyFrame();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->m_rect.right - f->m_rect.left, c.width);
    // 1.5 points are 30 twips; the share applies to the width alone.
    EXPECT_EQ(f->m_rect.bottom - f->m_rect.top, 30);
  }
}

// A shape's mso-width-percent (thousandths of the text width, or of the
// page's) gives its width over the one its style writes; it had kept the
// written one.
TEST_F(DocxShapeTest, WidthPercentsTakeTheirShareOfTheText) {
  struct Case {
    const char* style;
    // With 1440-twip margins the text is 9360 wide and the page 12240. So 500 thousandths are 4680
    // of the text or 6120 of the page. Without a mso-width-relative the text counts, as the first
    // two rows show; the last row keeps its own 72 points.
    int32_t width;
  } cases[] = {{"width:72pt;height:36pt;mso-width-percent:500", 4680},
               {"position:absolute;width:72pt;height:36pt;mso-width-percent:1000", 9360},
               {"width:72pt;height:36pt;mso-width-percent:500;mso-width-relative:page", 6120},
               {"width:72pt;height:36pt;mso-width-percent:500;mso-width-relative:margin", 4680},
               {"width:72pt;height:36pt", 1440}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    TearDown();
    SetUp();
    open(std::string("<w:p><w:r><w:pict ") + kNs + "><v:rect style=\"" + c.style +
         "\" fillcolor=\"#aca899\"/></w:pict></w:r></w:p>"
         "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
         "w:bottom=\"1440\" w:left=\"1440\"/></w:sectPr>");
    KwpFrame* f = onlyFrame();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->m_rect.right - f->m_rect.left, c.width);
    // The written height of 36 points, 720 twips, must not be touched by a percentage for the
    // width.
    EXPECT_EQ(f->m_rect.bottom - f->m_rect.top, 720);
  }
}

// Positioned shapes are drawn in the order of their z-index, not of the
// text: one written first but stacked lower covered the one over it.
TEST_F(DocxShapeTest, PositionedShapesStackByTheirZIndex) {
  // The offset from the left, different for each shape, serves as its name later on. The z-index
  // is passed as a whole style entry with its leading semicolon, so that it can also be left out.
  auto rect = [](int32_t left, const char* z) {
    return std::string("<w:r><w:pict ") + kNs + "><v:rect style=\"position:absolute;margin-left:" +
           std::to_string(left) + "pt;margin-top:72pt;width:72pt;height:72pt" + z +
           "\" fillcolor=\"#aca899\"/></w:pict></w:r>";
  };
  open("<w:p>" + rect(10, ";z-index:3") + rect(20, ";z-index:1") + rect(30, ";z-index:2") +
       rect(40, "") + "</w:p>");
  // Each shape by its offset in points from the text's left edge.
  std::vector<int32_t> drawn;
  // The list of floating frames is walked in the order of drawing, the last one on top. Taking the
  // left margin off and dividing by 20 turns a position back into the points given above: with a
  // margin of 1440, a left edge of 1640 is 10 points.
  for (KwpFrame* f = doc()->m_floatFrames.first(); f != nullptr; f = doc()->m_floatFrames.next(f)) {
    drawn.push_back((f->m_rect.left - f->storedPage()->getLeftMargin()) / 20);
  }
  // Lowest first; one without a z-index keeps its place in the text's order.
  EXPECT_EQ(drawn, (std::vector<int32_t>{20, 30, 10, 40}));
}

// A relationship id counts in the part that uses it. The picture here is rIdH, which is written in
// the header's own relationship part, so a search among those of the main document would not lead
// to the image.
TEST_F(DocxShapeTest, HeaderPicturesComeFromTheHeaderPart) {
  const std::string header = std::string("<?xml version=\"1.0\"?><w:hdr ") + kDocxWordNs + "><w:p>" +
                             "<w:r><w:drawing " + kNs +
                             "><wp:inline><wp:extent cx=\"914400\" cy=\"914400\"/><wp:docPr id=\"3\" name=\"h\"/>"
                             "<a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\"rIdH\"/>"
                             "</pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>"
                             "</w:p></w:hdr>";
  // Written out by hand because it belongs to the header and not to the document. The target is
  // relative to the folder of the header part, so it leads to the media/h.png given below.
  const std::string headerRels =
      "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
      "relationships\"><Relationship Id=\"rIdH\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
      "2006/relationships/image\" Target=\"media/h.png\"/></Relationships>";
  open(para("text") + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHdr\"/></w:sectPr>",
       {{"rIdHdr", "header", "header1.xml", header},
        {"rIdHR", "x-rels", "_rels/header1.xml.rels", headerRels},
        {"rIdM", "x-media", "media/h.png", kPng}});
  // The header's line with its picture is placed in the header.
  KwpSection* section = doc()->getFirstBodyLine()->getSection();
  // The header is reached by way of the section of the first body line, as it belongs to the
  // section and is not in the flow of the body.
  ASSERT_NE(section, nullptr);
  KwpFrame* headerFrame = section->frameAt(KwpSection::kHeader);
  ASSERT_NE(headerFrame, nullptr);
  KwpLine* line = headerFrame->linkedText()->first();
  ASSERT_NE(line, nullptr);
  EXPECT_NE(line->m_nTop, kKwpLineUnplaced);
  // The picture is 914400 EMU or 1440 twips high and stands in the line, so the header has to grow
  // to hold it.
  EXPECT_GE(headerFrame->m_rect.bottom - headerFrame->m_rect.top, 1440);
  int32_t pictures = 0;
  // The header's picture is not on a body line, so objectFrames() would not see it. It is searched
  // for among the extra frames, and counting to exactly 1 also rules out a second copy.
  for (KwpFrame* f = doc()->m_extraFrames.first(); f != nullptr; f = doc()->m_extraFrames.next(f)) {
    KrShape* s = shapeOf(f);
    if (f->m_nType == kKwpFramePicture && s != nullptr && s->picture()->m_nPictureId != 0) ++pictures;
  }
  EXPECT_EQ(pictures, 1);
}

// The shapes here are far deeper or larger than real ones, or refer to themselves. Nothing is
// asked about how they look: the load has to come to an end without running out of stack or time,
// and the text after them has to be there.
TEST_F(DocxShapeTest, HostileShapesEndCleanly) {
  // Groups nested far past the bound, text boxes inside text boxes, and
  // a custom outline of many points: the load ends and the text is kept.
  std::string deep;
  // The child extents are 0 as well, so the scale at each of the 200 levels would be a division by
  // 0 if it were not guarded.
  for (int i = 0; i < 200; ++i) {
    deep += "<wpg:grpSp><wpg:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"10\" cy=\"10\"/>"
            "<a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"0\" cy=\"0\"/></a:xfrm></wpg:grpSpPr>";
  }
  for (int i = 0; i < 200; ++i) deep += "</wpg:grpSp>";
  std::string boxes = para("innermost");
  // Each turn wraps the whole of the paragraphs so far in the text of a new box, which makes
  // twelve boxes one inside the other with one line of text at the bottom.
  for (int i = 0; i < 12; ++i) {
    boxes = "<w:p>" + anchored(shape("<a:prstGeom prst=\"rect\"/>", boxes)) + "</w:p>";
  }
  std::string points;
  for (int i = 0; i < 1000; ++i) points += "<a:lnTo><a:pt x=\"" + std::to_string(i) + "\" y=\"5\"/></a:lnTo>";
  // VML: groups 1,000 deep, a formula cycle in a path of its own.
  std::string vml = std::string("<w:r><w:pict ") + kNs + ">";
  for (int i = 0; i < 1000; ++i) vml += "<v:group style=\"width:10pt;height:10pt\" coordsize=\"10,10\">";
  vml += "<v:rect style=\"width:5;height:5\"/>";
  for (int i = 0; i < 1000; ++i) vml += "</v:group>";
  // The first formula uses the second and the second uses the first, so working them out by plain
  // recursion would not stop. The path refers to both.
  vml += "</w:pict></w:r><w:r><w:pict><v:shape style=\"width:10pt;height:10pt\" coordsize=\"10,10\" "
         "path=\"m@0,@1l@1,@0xe\"><v:formulas><v:f eqn=\"sum @1 0 0\"/><v:f eqn=\"sum @0 1 0\"/>"
         "</v:formulas></v:shape></w:pict></w:r>";
  // The custom outline adds a guide that refers to itself and divides by 0, a point with a name
  // that is not defined, a path without a size and an arc that turns many times round. The word
  // "after" stands in the last paragraph, behind all of it, so that finding it shows the load got
  // to the end.
  open("<w:p>" + vml + anchored("<wpg:wgp><wpg:grpSpPr/>" + deep + "</wpg:wgp>") + "</w:p>" + boxes + "<w:p>" +
       anchored(shape("<a:custGeom><a:gdLst><a:gd name=\"g\" fmla=\"*/ g g 0\"/></a:gdLst><a:pathLst>"
                      "<a:path w=\"0\" h=\"0\"><a:moveTo><a:pt x=\"g\" y=\"nope\"/></a:moveTo>" +
                      points + "<a:arcTo wR=\"5\" hR=\"5\" stAng=\"0\" swAng=\"999999999999\"/><a:close/></a:path>"
                      "</a:pathLst></a:custGeom>")) +
       "<w:r><w:t>after</w:t></w:r></w:p>");
  EXPECT_NE(bodyText().find("after"), std::string::npos);
}

// The shape's offset is measured from its paragraph, so it can be placed only once that paragraph
// has its position. Loading the same shape after a short and after a long paragraph shows whether
// it goes down with the text.
TEST_F(DocxShapeTest, ObjectsAgainstTheParagraphFollowItsFirstLine) {
  // The same shape 0.5 in below the start of the second paragraph, after a
  // short and after a long first paragraph: the shape moves with it.
  const std::string word = "words words words words words words words words words words ";
  int32_t frameTop[2] = {0, 0}, lineTop[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    TearDown();
    SetUp();
    std::string first;
    // One copy of the words in the first round and twelve in the second, enough to make the first
    // paragraph several lines longer.
    for (int i = 0; i < (k == 0 ? 1 : 12); ++i) first += word;
    const std::string drawing = std::string("<w:r><w:drawing ") + kNs +
                                "><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
                                "<wp:positionH relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset></wp:positionH>"
                                "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>457200</wp:posOffset></wp:positionV>"
                                "<wp:extent cx=\"914400\" cy=\"457200\"/><wp:wrapNone/><wp:docPr id=\"1\" name=\"s\"/>"
                                "<a:graphic><a:graphicData>" +
                                shape("<a:prstGeom prst=\"rect\"/>") +
                                "</a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";
    open(para(first) + "<w:p>" + drawing + "<w:r><w:t>second</w:t></w:r></w:p>");
    KwpFrame* f = onlyFrame();
    ASSERT_NE(f, nullptr);
    frameTop[k] = f->m_rect.top;
    KwpLine* second = doc()->getFirstBodyLine();
    // Goes forward to the next line that starts a paragraph. The first body line is left out
    // because it starts one as well.
    while (second != nullptr && !(second->isParaStart() && second != doc()->getFirstBodyLine())) {
      second = second->nextInFlow();
    }
    ASSERT_NE(second, nullptr);
    lineTop[k] = second->m_nTop;
  }
  EXPECT_GT(lineTop[1], lineTop[0]);
  // The frame's top is measured on the page and the line's top in its own frame, so the two are
  // not equal. Their differences between the rounds are, since whatever lies between the two
  // measures is the same both times. The check before it makes sure that the line has moved at
  // all.
  EXPECT_EQ(frameTop[1] - frameTop[0], lineTop[1] - lineTop[0]);
}

// A diagram in the text only names its parts. The loader goes from the relationship ids to the
// data part, finds there the id of the drawing that was saved with it, and shows that drawing as a
// group. Without it there is nothing to draw, and a blank frame keeps the space in the layout.
TEST_F(DocxShapeTest, DiagramsShowTheDrawingTheirFileCarries) {
  // A member of the saved drawing, 914400 x 457200 EMU or 1440 x 720 twips. Its text is DrawingML
  // text and not Word paragraphs, so size, alignment and colour have to be translated into the
  // document's own properties, which the checks at the end look at.
  auto sp = [](int x, const char* text) {
    return "<dsp:sp><dsp:nvSpPr/><dsp:spPr><a:xfrm><a:off x=\"" + std::to_string(x) +
           "\" y=\"0\"/><a:ext cx=\"914400\" cy=\"457200\"/></a:xfrm><a:prstGeom prst=\"rect\"/>"
           "<a:solidFill><a:srgbClr val=\"4472C4\"/></a:solidFill></dsp:spPr><dsp:style><a:fontRef idx=\"minor\">"
           "<a:srgbClr val=\"FFFFFF\"/></a:fontRef></dsp:style><dsp:txBody><a:bodyPr anchor=\"ctr\"/><a:p>"
           "<a:pPr algn=\"ctr\"/><a:r><a:rPr sz=\"1800\"/><a:t>" +
           std::string(text) + "</a:t></a:r></a:p></dsp:txBody></dsp:sp>";
  };
  const std::string drawing = std::string("<?xml version=\"1.0\"?><dsp:drawing ") + kNs +
                              " xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\"><dsp:spTree>"
                              "<dsp:nvGrpSpPr/><dsp:grpSpPr/>" + sp(0, "Step one") + sp(1828800, "Step two") +
                              "</dsp:spTree></dsp:drawing>";
  struct Case {
    const char* name;
    std::string data;  // the data part
    size_t members;    // 0: a blank frame keeps the room
  } cases[] = {
      {"with its drawing",
       "<?xml version=\"1.0\"?><dgm:dataModel xmlns:dgm=\"d\" xmlns:a=\"a\" xmlns:dsp=\"s\"><dgm:extLst>"
       "<a:ext uri=\"x\"><dsp:dataModelExt relId=\"rIdDr\"/></a:ext></dgm:extLst></dgm:dataModel>",
       2},
      {"without a drawing", "<?xml version=\"1.0\"?><dgm:dataModel xmlns:dgm=\"d\"/>", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // The text names the data part, rIdDm, but not the drawing. The link to rIdDr stands in the
    // data part and nowhere else; in the second case it is left out, so the drawing, though still
    // in the package, is not used.
    open("<w:p>" + anchored("<dgm:relIds xmlns:dgm=\"d\" r:dm=\"rIdDm\" r:lo=\"rIdLo\"/>") + "</w:p>",
         {{"rIdDm", "diagramData", "diagrams/data1.xml", c.data},
          {"rIdDr", "diagramDrawing", "diagrams/drawing1.xml", drawing}});
    KwpFrame* f = onlyFrame();
    ASSERT_NE(f, nullptr);
    if (c.members == 0) {
      EXPECT_EQ(f->m_nType, kKwpFramePicture);
      continue;
    }
    ASSERT_EQ(f->m_nType, kKwpFrameGroup);
    std::vector<KwpFrame*> list;
    for (KwpFrame* m = f->memberList()->first(); m != nullptr; m = f->memberList()->next(m)) list.push_back(m);
    ASSERT_EQ(list.size(), c.members);
    // The second member starts 1828800 EMU to the right, 2880 twips, in a frame that itself starts
    // at 1440, 2880.
    EXPECT_EQ(list[1]->m_rect, KrRect(1440 + 2880, 2880, 1440 + 2880 + 1440, 2880 + 720));
    // Only the first eight characters are compared, so whatever follows the words on the line does
    // not matter.
    EXPECT_EQ(frameText(doc(), list[0]).substr(0, 8), "Step one");
    KwpLine* line = list[0]->linkedText()->first();
    const KwpCharProps& r = KwpChar::recordIn(&doc()->m_charProps, line->getAt(0)->propIndex);
    // The file gives 1800 hundredths of a point, which is 18 points or 360 twips. The white comes
    // from the shape's font reference, as the run has no colour of its own.
    EXPECT_EQ(r.size, 360);
    EXPECT_EQ(r.textColour, 0xFFFFFFu);
    // The alignment is in the low four bits; 2 is the centre.
    EXPECT_EQ(doc()->m_paraProps.getAt(line->m_nParaIndex).align & 0x0F, 2);
  }
}

// Counts frames over whole documents from the corpus. Text boxes are counted exactly, as one shown
// twice would mean that its fallback had been read too; gradients and pictures are given as lower
// bounds.
TEST_F(DocxShapeTest, CorpusShapesAndTextBoxes) {
  // A DrawingML text box (its VML fallback not shown as well), a page-wide
  // gradient rectangle behind the text, and a VML OLE preview picture.
  struct Case {
    const char* file;
    const char* boxText;  // text of some frame's own lines ("" none looked for)
    int32_t gradients;    // frames with a gradient fill, at least
    int32_t pictures;     // frames holding a picture, at least
  } cases[] = {
      {"HC031-Complicated-Document.docx", "Here is a text box.", 1, 0},
      {"drawing.docx", "", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TearDown();
    SetUp();
    const std::string path = KrCorpusDir() + "/docx/" + c.file;
    ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1);
    int32_t boxes = 0, gradients = 0, pictures = 0;
    for (KwpFrame* f = doc()->m_floatFrames.first(); f != nullptr; f = doc()->m_floatFrames.next(f)) {
      if (*c.boxText != '\0' && frameText(doc(), f).find(c.boxText) != std::string::npos) ++boxes;
      KrShape* s = shapeOf(f);
      if (s != nullptr && s->m_fill.m_nType == kFillGradient) ++gradients;
      // The flag is tested before picture(), so that the picture is read only for frames that are
      // marked as holding one.
      if (s != nullptr && (f->m_nFlags1 & 0x80) != 0 && s->picture()->m_nPictureId != 0) ++pictures;
    }
    if (*c.boxText != '\0') EXPECT_EQ(boxes, 1) << "the box once, not its fallback too";
    EXPECT_GE(gradients, c.gradients);
    EXPECT_GE(pictures, c.pictures);
  }
}

// A theme whose format scheme gives fills, lines and effects by index.
const std::string kFormatTheme =
    "<?xml version=\"1.0\"?><a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
    "<a:themeElements><a:clrScheme name=\"t\"><a:dk1><a:srgbClr val=\"000000\"/></a:dk1>"
    "<a:lt1><a:srgbClr val=\"FFFFFF\"/></a:lt1><a:dk2><a:srgbClr val=\"44546A\"/></a:dk2>"
    "<a:lt2><a:srgbClr val=\"E7E6E6\"/></a:lt2><a:accent1><a:srgbClr val=\"4472C4\"/></a:accent1>"
    "</a:clrScheme><a:fmtScheme name=\"f\"><a:fillStyleLst>"
    "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:schemeClr val=\"phClr\"><a:lumMod val=\"50000\"/></a:schemeClr></a:gs>"
    "<a:gs pos=\"100000\"><a:schemeClr val=\"phClr\"/></a:gs></a:gsLst><a:lin ang=\"5400000\"/></a:gradFill>"
    "<a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></a:fillStyleLst>"
    "<a:lnStyleLst><a:ln w=\"6350\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>"
    "<a:ln w=\"12700\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>"
    "<a:ln w=\"19050\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:prstDash val=\"dash\"/></a:ln>"
    "</a:lnStyleLst><a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle>"
    "<a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst>"
    "<a:outerShdw blurRad=\"57150\" dist=\"19050\" dir=\"5400000\" algn=\"ctr\" rotWithShape=\"0\">"
    "<a:srgbClr val=\"000000\"><a:alpha val=\"63000\"/></a:srgbClr></a:outerShdw></a:effectLst></a:effectStyle>"
    "</a:effectStyleLst><a:bgFillStyleLst><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill>"
    "</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>";

TEST_F(DocxShapeTest, StyleReferencesTakeTheThemesFormatScheme) {
  // Writes the style of a shape with the accent colour, 4472C4, in all references. Wherever the
  // theme's entry says phClr, this colour takes its place, so it is what most rows expect, as
  // 0xC47244.
  auto style = [](int ln, int fill, int effect) {
    return "<wps:style><a:lnRef idx=\"" + std::to_string(ln) +
           "\"><a:schemeClr val=\"accent1\"/></a:lnRef><a:fillRef idx=\"" + std::to_string(fill) +
           "\"><a:schemeClr val=\"accent1\"/></a:fillRef><a:effectRef idx=\"" + std::to_string(effect) +
           "\"><a:schemeClr val=\"accent1\"/></a:effectRef><a:fontRef idx=\"minor\"/></wps:style>";
  };
  // The rows go through the theme's lists by index, starting at 1. Line widths are 6350, 12700 and
  // 19050 EMU, which are 10, 20 and 30 twips, and the third is dashed. Indexes from 1001 go to the
  // background fills, or for lines to the same line list: 1003 is its third entry again.
  struct Case {
    const char* name;
    std::string spPr, style;
    int32_t fillType;
    // An entry that names its own colour keeps it: the third fill is green and the background fill
    // blue whatever the reference says.
    uint32_t fillColour;  // the fill's colour (a gradient's last), 0x00BBGGRR
    int32_t lineWidth, lineStyle;
    bool shadow;
  } cases[] = {
      {"first entries", "<a:prstGeom prst=\"rect\"/>", style(1, 1, 1), kFillSolid, 0xC47244, 10, 1, false},
      {"gradient, dashed line, shadow", "<a:prstGeom prst=\"rect\"/>", style(3, 2, 3), kFillGradient,
       0xC47244, 30, 5, true},
      {"an entry without the placeholder", "<a:prstGeom prst=\"rect\"/>", style(2, 3, 0), kFillSolid,
       0x00FF00, 20, 1, false},
      {"background fills from 1001", "<a:prstGeom prst=\"rect\"/>", style(2, 1001, 0), kFillSolid,
       0xFF0000, 20, 1, false},
      // A line reference from 1001 names the line styles again.
      {"line styles from 1001", "<a:prstGeom prst=\"rect\"/>", style(1003, 1, 0), kFillSolid, 0xC47244, 30, 5,
       false},
      // Past the lists: the reference's colour, the width by index.
      {"past the lists", "<a:prstGeom prst=\"rect\"/>", style(9, 9, 9), kFillSolid, 0xC47244, 60, 1, false},
      {"own values over the style's",
       "<a:prstGeom prst=\"rect\"/><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
       "<a:effectLst/>",
       style(3, 2, 3), kFillSolid, 0x0000FF, 30, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    open("<w:p>" + anchored(shape(c.spPr, "", c.style)) + "</w:p>",
         {{"rIdT", "theme", "theme/theme1.xml", kFormatTheme}});
    KrShape* s = shapeOf(onlyFrame());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_fill.m_nType, c.fillType);
    // A gradient holds its first stop in the main colour and its last in the back colour. The last
    // is the accent colour unchanged, which makes it comparable with the solid rows.
    const uint32_t colour = c.fillType == kFillGradient ? s->m_fill.m_crBackColor : s->m_fill.m_crColor;
    EXPECT_EQ(colour & 0xFFFFFF, c.fillColour);
    if (c.fillType == kFillGradient) {
      // The first stop is the placeholder colour at half its luminance.
      const uint32_t first = s->m_fill.m_crColor;
      // Half the luminance of the accent colour is worked out through another colour model, so
      // each channel may be off by 2 for rounding.
      EXPECT_NEAR(static_cast<int>(first & 0xFF), 0x20, 2);
      EXPECT_NEAR(static_cast<int>((first >> 8) & 0xFF), 0x38, 2);
      EXPECT_NEAR(static_cast<int>((first >> 16) & 0xFF), 0x64, 2);
    }
    EXPECT_EQ(s->m_line.m_nWidth, c.lineWidth);
    EXPECT_EQ(s->m_line.m_nStyle, c.lineStyle);
    // The accent colour comes through in every row, as all the theme's line entries use the
    // placeholder and the row past the end of the list takes the reference's colour.
    EXPECT_EQ(s->m_line.m_crColor & 0xFFFFFF, 0xC47244u);
    EXPECT_EQ(s->hasEffects(), c.shadow);
    EXPECT_FALSE(s->hasShadow());  // an outer shadow draws as an effect
    // Only the third effect entry has an outer shadow. The effect record holds the file's values,
    // while the shadow format beside it holds the offset ready for use: straight down, 19050 / 635
    // = 30 twips, and none across. The alpha is 63% of 255, cut to 160.
    if (c.shadow) {
      const KrOuterShadowEffect& o = s->outerShadow();
      EXPECT_EQ(o.kind, kEffectOuterShadow);
      EXPECT_EQ(o.direction, 5400000);
      EXPECT_EQ(o.rotateWithShape, 0);
      EXPECT_EQ(o.alignment, 3);
      EXPECT_EQ(o.distance, KrEmuToFineTwips(19050));
      EXPECT_EQ(o.blurRadius, KrEmuToFineTwips(57150));
      EXPECT_EQ(o.alpha, 160);
      ASSERT_NE(s->shadow(), nullptr);
      EXPECT_EQ(s->shadow()->m_nShadowType, 6);
      EXPECT_EQ(s->shadow()->m_nOffsetX, 0);
      EXPECT_EQ(s->shadow()->m_nOffsetY, 30);  // 19050 EMU straight down
    }
  }
  // References of index 1000 select no style: no fill and no line, as for 0
  // (they drew a fill and a thick line in the reference's colour).
  for (const int idx : {0, 1000}) {
    // The fill and the line reference both get the index under test, with the same theme in the
    // package, so that entries to choose from are there and must not be used.
    SCOPED_TRACE(idx);
    TearDown();
    SetUp();
    open("<w:p>" + anchored(shape("<a:prstGeom prst=\"rect\"/>", "", style(idx, idx, 0))) + "</w:p>",
         {{"rIdT", "theme", "theme/theme1.xml", kFormatTheme}});
    KrShape* s = shapeOf(onlyFrame());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_fill.m_nType, kFillNone);
    EXPECT_TRUE(s->isLineInvisible());
  }
}

// A loading step ends at the paragraph in which the fiftieth text frame was
// made, as it does past its page limit; the next step goes on from there and
// the document ends as a whole load makes it (a page full of text boxes was
// loaded in one step).
TEST_F(DocxShapeTest, ManyTextFramesEndALoadingStep) {
  // Three paragraphs with 30 shapes each, and a line of text after each of them. The fiftieth
  // frame falls into the second paragraph, so a step should stop when 60 have been made.
  std::string body;
  for (int p = 0; p < 3; ++p) {
    body += "<w:p>";
    for (int i = 0; i < 30; ++i) body += anchored(shape("<a:prstGeom prst=\"rect\"/>"));
    body += "</w:p>" + para("after " + std::to_string(p));
  }
  // Written here and not through open(), as the same file has to be loaded twice and may be
  // deleted only at the end.
  const std::string path = DocxWriteTemp(testing::TempDir() + "docx_many_frames.docx",
                                         DocxPackageBytes(DocxDocumentXml(body), {{"rIdP", "image", "media/p.png", kPng}}));
  ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1);
  ASSERT_TRUE(doc()->isLoaded());
  // The whole load comes first and gives the count and text that the load in steps has to arrive
  // at.
  const size_t whole = objectFrames().size();
  const std::string text = DocxTextOfLines(doc(), doc()->getFirstBodyLine());
  EXPECT_EQ(whole, 90u);
  context()->m_status.nStatus = 1;
  // Loads again into the same document, this time with a limit of 5. The document must not be
  // complete afterwards, although it would be short enough for five pages without the frames' own
  // limit.
  ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 5), 1);
  // Two paragraphs of 30 frames make 60: the step ends after the second.
  EXPECT_FALSE(doc()->isLoaded());
  int32_t steps = 0;
  // The bound of 100 keeps a load that makes no progress from hanging the test. The third
  // paragraph has only 30 frames, fewer than the limit, so exactly one more step is expected; a
  // limit counted over the whole document and not per step would need more.
  for (int32_t page = 2; !doc()->isLoaded() && steps < 100; ++page, ++steps) {
    ASSERT_EQ(doc()->continueLoading(page), 1);
  }
  EXPECT_TRUE(doc()->isLoaded());
  EXPECT_EQ(steps, 1);
  // Count and text must equal those of the whole load: a step that started at the wrong paragraph
  // would leave out or repeat something.
  EXPECT_EQ(objectFrames().size(), whole);
  EXPECT_EQ(DocxTextOfLines(doc(), doc()->getFirstBodyLine()), text);
  std::remove(path.c_str());
}

// Preset colours (prstClr) take the drawing markup's 140 names, with the
// values the format gives them (only a few word-processing names were
// known, and every other preset was black).
TEST_F(DocxShapeTest, PresetColoursTakeTheDrawingNames) {
  const struct {
    const char* name;
    // The numbers read from right to left: 0xED9564 is red 64, green 95, blue ED. Short forms such
    // as dk, lt and med are names of their own beside the long ones, and a name that is not in the
    // list gives black.
    uint32_t colour;  // 0x00BBGGRR
  } cases[] = {{"ltGoldenrodYellow", 0x78FAFA}, {"dkSeaGreen", 0x8BBC8F}, {"medVioletRed", 0x8515C7},
               {"cornflowerBlue", 0xED9564},    {"dkGray", 0xA9A9A9},     {"red", 0x0000FF},
               {"darkBlue", 0x800000},          {"noSuchColour", 0x000000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    open("<w:p>" +
         anchored(shape(std::string("<a:prstGeom prst=\"rect\"/><a:solidFill><a:prstClr val=\"") + c.name +
                        "\"/></a:solidFill>")) +
         "</w:p>");
    KrShape* s = shapeOf(onlyFrame());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_fill.m_nType, kFillSolid);
    EXPECT_EQ(s->m_fill.m_crColor & 0xFFFFFF, c.colour);
  }
}

// A format scheme that gives a style list twice: the later list replaces the
// earlier one (the first was taken).
TEST_F(DocxShapeTest, ALaterStyleListOfTheThemeReplacesTheEarlier) {
  // A copy of the common theme gets a list with a single red fill put in front of its own. As it
  // is inserted directly after the scheme's opening tag, it is the earlier of the two.
  std::string theme = kFormatTheme;
  const std::string scheme = "<a:fmtScheme name=\"f\">";
  theme.insert(theme.find(scheme) + scheme.size(),
               "<a:fillStyleLst><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:fillStyleLst>");
  // The reference asks for the third fill. The inserted list has just one entry, so green can come
  // only from the later list; a merged list would give its second fill there, a gradient.
  open("<w:p>" +
           anchored(shape("<a:prstGeom prst=\"rect\"/>", "",
                          "<wps:style><a:lnRef idx=\"0\"><a:schemeClr val=\"accent1\"/></a:lnRef>"
                          "<a:fillRef idx=\"3\"><a:schemeClr val=\"accent1\"/></a:fillRef>"
                          "<a:effectRef idx=\"0\"><a:schemeClr val=\"accent1\"/></a:effectRef></wps:style>")) +
           "</w:p>",
       {{"rIdT", "theme", "theme/theme1.xml", theme}});
  KrShape* s = shapeOf(onlyFrame());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->m_fill.m_nType, kFillSolid);
  EXPECT_EQ(s->m_fill.m_crColor & 0xFFFFFF, 0x00FF00u);  // the later list's third entry
}

// Each effect has its own record in the format. The values are chosen for the edges: a length
// below 0 and one beyond all bounds, a negative angle, and a reflection without any attributes,
// which has to show its defaults.
TEST_F(DocxShapeTest, ShapeEffectsReachTheShapeFormat) {
  open("<w:p>" +
       anchored(shape("<a:prstGeom prst=\"rect\"/><a:effectLst>"
                      "<a:glow rad=\"63500\"><a:srgbClr val=\"FF0000\"><a:alpha val=\"40000\"/></a:srgbClr></a:glow>"
                      "<a:innerShdw blurRad=\"-5\" dist=\"999999999999999\" dir=\"-60000\"><a:prstClr val=\"black\"/></a:innerShdw>"
                      "<a:softEdge rad=\"12700\"/><a:reflection/></a:effectLst>")) +
       "</w:p>");
  KrShape* s = shapeOf(onlyFrame());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->glow().radius, KrEmuToFineTwips(63500));
  EXPECT_EQ(s->glow().color & 0xFFFFFF, 0x0000FFu);
  // 40000 of 100000 times 255 is 102.
  EXPECT_EQ(s->glow().alpha, 102);
  // Negative and over-long lengths count 0; angles fold into one turn.
  EXPECT_EQ(s->innerShadow().blurRadius, 0);
  EXPECT_EQ(s->innerShadow().distance, 0);
  // The angle of -60000 is one degree back, so it becomes 21600000 - 60000 = 21540000, one degree
  // short of a full turn.
  EXPECT_EQ(s->innerShadow().direction, 21600000 - 60000);
  EXPECT_EQ(s->softEdge().radius, KrEmuToFineTwips(12700));
  const KrReflectionEffect& r = s->reflection();
  // The values of a reflection on which nothing is written: full scale both ways, opacity at the
  // start and end position of 100%, and the fade at a quarter turn.
  EXPECT_EQ(r.endPosition, 100000);
  EXPECT_EQ(r.fadeDirection, 5400000);
  EXPECT_EQ(r.startAlpha, 100000);
  EXPECT_EQ(r.scaleX, 100000);
  EXPECT_EQ(r.scaleY, 100000);
  // None of these effects is an outer shadow, so the shape must not report one.
  EXPECT_FALSE(s->hasShadow());
}

// A group's turn and flip are passed on to its members, as the members are drawn by themselves. A
// member is moved about the centre of the group's box, and its own turn and flip are changed to
// match. Its rectangle stays the unturned one: just the centre moves, and the size remains 1440 x
// 1440.
TEST_F(DocxShapeTest, TurnedAndFlippedGroupsCarryTheirMembers) {
  // A 2880 x 1440 box; one member in its left half (0..1440 wide).
  auto member = [](const char* rot) {
    return std::string("<wps:wsp><wps:spPr><a:xfrm") + rot +
           "><a:off x=\"0\" y=\"0\"/><a:ext cx=\"914400\" cy=\"914400\"/></a:xfrm><a:prstGeom prst=\"rect\"/>"
           "</wps:spPr><wps:bodyPr/></wps:wsp>";
  };
  struct Case {
    const char* name;
    const char* xfrm;  // the group's xfrm attributes
    const char* memberRot;
    // For the quarter turn: the box has its centre at (2880, 3600) and the member at (2160, 3600),
    // 720 to the left. A clockwise quarter turn brings that above the centre, to (2880, 2880), so
    // the rectangle runs from 2160 to 3600 both ways. With the flip first, the member is 720 to
    // the right and goes below, to (2880, 4320).
    KrRect rect;
    // The member's own turn is added to the group's: 180 + 90 = 270 for the half turn.
    int32_t rotation;
    bool flipH;
  } cases[] = {
      {"plain", "", "", KrRect(1440, 2880, 2880, 4320), 0, false},
      // A half turn about the box centre (2880, 3600): the member goes to the right half.
      {"half turn", " rot=\"10800000\"", " rot=\"5400000\"", KrRect(2880, 2880, 4320, 4320), 270, false},
      {"quarter turn", " rot=\"5400000\"", "", KrRect(2160, 2160, 3600, 3600), 90, false},
      {"flipped", " flipH=\"1\"", "", KrRect(2880, 2880, 4320, 4320), 0, true},
      // Flipped into the right half first, then a quarter turn takes it below the centre (turned
      // first it would stand above it, at the mirror-image angle).
      {"turned and flipped", " rot=\"5400000\" flipH=\"1\"", "", KrRect(2160, 3600, 3600, 5040), 90, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const std::string group = std::string("<wpg:wgp><wpg:grpSpPr><a:xfrm") + c.xfrm +
                              "><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1828800\" cy=\"914400\"/>"
                              "<a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"1828800\" cy=\"914400\"/></a:xfrm>"
                              "</wpg:grpSpPr>" + member(c.memberRot) + "</wpg:wgp>";
    open("<w:p>" + anchored(group) + "</w:p>");
    KwpFrame* g = onlyFrame();
    ASSERT_NE(g, nullptr);
    KwpFrame* m = g->memberList()->first();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_rect, c.rect);
    EXPECT_EQ(shapeOf(m)->m_nRotation, c.rotation);
    EXPECT_EQ(shapeOf(m)->m_bFlipH != 0, c.flipH);
  }
}

// Three parts that share their set-up: the direction of text in both kinds of markup, the shadows
// of VML shapes, and the shadow of WordArt, which has another default.
TEST_F(DocxShapeTest, VerticalTextAndVmlShadows) {
  struct Case {
    const char* name;
    std::string drawing;
    uint8_t vertical;
  } cases[] = {
      {"vertical DrawingML text", anchored("<wps:wsp><wps:spPr><a:prstGeom prst=\"rect\"/></wps:spPr>"
                                           "<wps:txbx><w:txbxContent>" + para("down") +
                                           "</w:txbxContent></wps:txbx><wps:bodyPr vert=\"eaVert\"/></wps:wsp>"), 1},
      {"horizontal DrawingML text", anchored("<wps:wsp><wps:spPr><a:prstGeom prst=\"rect\"/></wps:spPr>"
                                             "<wps:txbx><w:txbxContent>" + para("across") +
                                             "</w:txbxContent></wps:txbx><wps:bodyPr vert=\"horz\"/></wps:wsp>"), 0},
      {"vertical VML text", std::string("<w:r><w:pict ") + kNs +
                                "><v:rect style=\"width:72pt;height:144pt\"><v:textbox style=\"layout-flow:vertical\">"
                                "<w:txbxContent>" + para("v") + "</w:txbxContent></v:textbox></v:rect></w:pict></w:r>", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    open("<w:p>" + c.drawing + "</w:p>");
    KwpFrame* f = onlyFrame();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->m_nVertical, c.vertical);
    // The text must be there in either direction, so that a vertical box does not pass merely by
    // having its flag set.
    EXPECT_NE(frameText(doc(), f), "");
  }

  struct Shadow {
    const char* shadow;
    bool present;
    // Written offsets are in twips, 3 points giving 60, while a shadow without an offset keeps the
    // default of 25400. An offset too large is held to 31680, and an opacity above 1 to 255. The
    // half here gives 128, as VML's fraction is rounded up where DrawingML's is cut to 127.
    int32_t type, offsetX, offsetY, alpha;
    uint32_t colour;
    // Scales count 164125 for 1, so the .5 in the matrix is 82062 and the -1 is -164125. An origin
    // given as a plain fraction uses the same measure, while one in percent is a length: half of
    // 72 points is 720 twips. Entries left empty between the commas stay 0.
    int32_t originX = 0, originY = 0, scaleXToX = 0, scaleYToY = 0, perspectiveX = 0;
  } shadows[] = {
      {"<v:shadow on=\"t\" color=\"#00ff00\" offset=\"3pt,-2pt\" opacity=\".5\"/>", true, 0, 60, -40, 128, 0x00FF00},
      {"<v:shadow on=\"t\" type=\"perspective\"/>", true, 2, 25400, 25400, 255, 0x808080},
      {"<v:shadow on=\"t\" offset=\"99999in\" opacity=\"7\"/>", true, 0, 31680, 0, 255, 0x808080},
      // Bare numbers count x 1,440 / 575, as the matrix's do (they were
      // taken as twips); a leading comma leaves x at 0.
      {"<v:shadow on=\"t\" offset=\"4,-4\"/>", true, 0, 10, -10, 255, 0x808080},
      {"<v:shadow on=\"t\" offset=\",2pt\"/>", true, 0, 0, 40, 255, 0x808080},
      // The highlight is the light grey whatever color2 says.
      {"<v:shadow on=\"t\" type=\"double\" color2=\"#ffff00\"/>", true, 1, 25400, 25400, 255, 0x808080},
      {"<v:shadow on=\"t\" type=\"emboss\" color=\"navy\"/>", true, 5, 25400, 25400, 255, 0x800000},
      // A mirrored perspective shadow: origin at the shape's bottom left.
      {"<v:shadow on=\"t\" type=\"perspective\" origin=\"-.5,.5\" matrix=\",,,-1\"/>", true, 2, 25400, 25400, 255,
       0x808080, -82062, 82062, 0, -164125, 0},
      // Scales as 16.16 values and fractions, a perspective factor per EMU,
      // an origin in percent of the 72-point width.
      {"<v:shadow on=\"t\" type=\"perspective\" origin=\"50%,\" matrix=\"65536f,,,.5,.001\"/>", true, 2, 25400,
       25400, 255, 0x808080, 720, 0, 164125, 82062, 41615},
      {"<v:shadow color=\"red\"/>", false, 0, 0, 0, 0, 0},
  };
  for (const Shadow& c : shadows) {
    SCOPED_TRACE(c.shadow);
    TearDown();
    SetUp();
    open(std::string("<w:p><w:r><w:pict ") + kNs + "><v:rect style=\"width:72pt;height:72pt\">" + c.shadow +
         "</v:rect></w:pict></w:r></w:p>");
    KrShape* s = shapeOf(onlyFrame());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->hasShadow(), c.present);
    // A shadow element without on="t" is no shadow, even with a colour. The remaining numbers of
    // that row only fill it and are not compared.
    if (!c.present) continue;
    const KrShadowFormat* sh = s->shadow();
    ASSERT_NE(sh, nullptr);
    EXPECT_EQ(sh->m_nShadowType, c.type);
    EXPECT_EQ(sh->m_nOffsetX, c.offsetX);
    EXPECT_EQ(sh->m_nOffsetY, c.offsetY);
    EXPECT_EQ(sh->m_nAlpha, c.alpha);
    EXPECT_EQ(sh->m_crColor & 0xFFFFFF, c.colour);
    // The back colour is the same light grey in all rows, also in the one that writes another
    // color2.
    EXPECT_EQ(sh->m_crBackColor & 0xFFFFFF, 0xBEBEBEu);
    EXPECT_EQ(sh->m_nOriginX, c.originX);
    EXPECT_EQ(sh->m_nOriginY, c.originY);
    EXPECT_EQ(sh->m_nScaleXToX, c.scaleXToX);
    EXPECT_EQ(sh->m_nScaleYToY, c.scaleYToY);
    EXPECT_EQ(sh->m_nPerspectiveX, c.perspectiveX);
  }

  // WordArt casts no offset shadow unless the offset is written.
  TearDown();
  SetUp();
  // The preset 136 together with a textpath makes the shape WordArt. Its shadow is switched on
  // without an offset, and must not get the 25400 that other shapes have.
  open(std::string("<w:p><w:r><w:pict ") + kNs +
       "><v:shape type=\"#_x0000_t136\" o:spt=\"136\" style=\"width:144pt;height:36pt\">"
       "<v:shadow on=\"t\"/><v:textpath string=\"Art\"/></v:shape></w:pict></w:r></w:p>");
  KrShape* art = shapeOf(onlyFrame());
  ASSERT_NE(art, nullptr);
  ASSERT_TRUE(art->isTextEffect());
  ASSERT_NE(art->shadow(), nullptr);
  EXPECT_EQ(art->shadow()->m_nOffsetX, 0);
  EXPECT_EQ(art->shadow()->m_nOffsetY, 0);
}

// One table for the body properties of a text box. The direction decides how the rest is read: for
// horizontal text the anchor is checked through the top inset, for vertical text just the
// direction and the other insets are.
TEST_F(DocxShapeTest, TextBoxBodiesSetDirectionAnchorAndInsets) {
  auto box = [](const std::string& bodyPr) {
    return anchored("<wps:wsp><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1828800\" cy=\"914400\"/>"
                    "</a:xfrm><a:prstGeom prst=\"rect\"/></wps:spPr><wps:txbx><w:txbxContent>" + para("text") +
                    "</w:txbxContent></wps:txbx>" + bodyPr + "</wps:wsp>");
  };
  enum Anchor { kTop, kMiddle, kBottom };
  struct Case {
    const char* name;
    std::string bodyPr;
    // The vertical flag is only yes or no, the direction tells the kinds apart. A direction that
    // is not known still counts as vertical and is treated like the East Asian one, 2.
    uint8_t vertical, direction;
    Anchor anchor;  // horizontal text only
    // In twips, in the order left, top, right, bottom. The defaults are 91440 and 45720 EMU, so
    // 144 at the sides and 72 above and below. Rounding is to the nearest: 953 / 635 is 1.501 and
    // gives 2, 952 / 635 is 1.499 and gives 1. A negative inset gives the default, while a written
    // 0 stays 0.
    int32_t insets[4];
  } cases[] = {
      {"across, at the top", "<wps:bodyPr vert=\"horz\" anchor=\"t\"/>", 0, 0, kTop, {144, 72, 144, 72}},
      {"no anchor: the middle", "<wps:bodyPr/>", 0, 0, kMiddle, {144, 72, 144, 72}},
      {"an unknown anchor: the middle", "<wps:bodyPr anchor=\"just\"/>", 0, 0, kMiddle, {144, 72, 144, 72}},
      {"at the bottom", "<wps:bodyPr anchor=\"b\"/>", 0, 0, kBottom, {144, 72, 144, 72}},
      {"insets to the nearest twip, 0 kept",
       "<wps:bodyPr anchor=\"t\" lIns=\"0\" tIns=\"953\" rIns=\"952\" bIns=\"91440\"/>", 0, 0, kTop,
       {0, 2, 1, 144}},
      {"no insets at all", "<wps:bodyPr anchor=\"t\" lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\"/>", 0, 0, kTop,
       {0, 0, 0, 0}},
      {"an inset below 0: the default", "<wps:bodyPr anchor=\"t\" lIns=\"-635\" bIns=\"-1\"/>", 0, 0, kTop,
       {144, 72, 144, 72}},
      {"East Asian", "<wps:bodyPr vert=\"eaVert\"/>", 1, 2, kTop, {144, 72, 144, 72}},
      {"Mongolian", "<wps:bodyPr vert=\"mongolianVert\"/>", 1, 2, kTop, {144, 72, 144, 72}},
      {"turned right", "<wps:bodyPr vert=\"vert\"/>", 1, 3, kTop, {144, 72, 144, 72}},
      {"turned left", "<wps:bodyPr vert=\"vert270\"/>", 1, 4, kTop, {144, 72, 144, 72}},
      {"stacked", "<wps:bodyPr vert=\"wordArtVert\"/>", 1, 6, kTop, {144, 72, 144, 72}},
      {"stacked right to left", "<wps:bodyPr vert=\"wordArtVertRtl\"/>", 1, 5, kTop, {144, 72, 144, 72}},
      {"an unknown direction", "<wps:bodyPr vert=\"diagonal\"/>", 1, 2, kTop, {144, 72, 144, 72}},
  };
  int32_t middleTop = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    open("<w:p>" + box(c.bodyPr) + "</w:p>");
    KwpFrame* f = onlyFrame();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->m_nVertical, c.vertical);
    EXPECT_EQ(f->m_nDirection2, c.direction);
    // Side 1, the top, is left out on purpose: the anchoring is carried out by making that inset
    // larger, so it is compared below by anchor and not by the written value.
    EXPECT_EQ(f->m_textInsets[0], c.insets[0]);
    EXPECT_EQ(f->m_textInsets[2], c.insets[2]);
    EXPECT_EQ(f->m_textInsets[3], c.insets[3]);
    if (c.vertical != 0) continue;
    // The room the text leaves above it shows where it is anchored.
    const int32_t top = f->m_textInsets[1];
    // The height left for text between the written insets, with the defaults 1440 - 72 - 72 =
    // 1296. The middle has to put the text between a quarter and three quarters of that, 396 to
    // 1044 from the top, and the bottom lower than 1044; this leaves the height of a line open.
    const int32_t room = (f->m_rect.bottom - f->m_rect.top) - c.insets[1] - c.insets[3];
    switch (c.anchor) {
      case kTop:
        EXPECT_EQ(top, c.insets[1]);
        break;
      case kMiddle:
        EXPECT_GT(top, c.insets[1] + room / 4);
        EXPECT_LT(top, c.insets[1] + room * 3 / 4);
        // The first middle case sets the measure, and the unknown anchor has to give exactly the
        // same top. 0 serves as not yet set, which is sound because a middle top lies well above
        // it.
        if (middleTop == 0) middleTop = top;
        EXPECT_EQ(top, middleTop);
        break;
      case kBottom:
        EXPECT_GT(top, c.insets[1] + room * 3 / 4);
        break;
    }
  }
}

// Depth, bevel, camera and light are spread over two elements in DrawingML and packed into one in
// VML, and both end in the same pair of records, one for the body and one for the view. A shape
// that would look flat gets neither, so that it is drawn in the ordinary way.
TEST_F(DocxShapeTest, ThreeDimensionalLooksGiveBodies) {
  struct Case {
    const char* name;
    std::string drawing;
    bool body;
    // The depth is in EMU: 18 points of VML are 18 x 12700 = 228600. A depth beyond all bounds is
    // held to 20116800, which is 22 inches.
    int32_t backDepth, bevelTop, camera;
    // In degrees. DrawingML's latitude of 1200000 is 20 degrees and turns its sign to -20; the
    // longitude of 19800000 is 330 and keeps it. In VML the ending fd counts 65536ths of a degree,
    // so 30fd is almost nothing.
    double rotX, rotY;
    int32_t material = 0;
    // This value also means that the row does not look at the colour; any other value is compared.
    int32_t extrusionColour = 0xFCFCFC;
    // 6 is the light from the top and 2 the one from the bottom left. A direction that is not
    // known gives 0.
    int32_t lightDirection = 6;
  } cases[] = {
      {"DrawingML extrusion, bevel, turned camera",
       anchored(shape("<a:prstGeom prst=\"rect\"/><a:solidFill><a:srgbClr val=\"4472C4\"/></a:solidFill>"
                      "<a:scene3d><a:camera prst=\"perspectiveFront\" fov=\"3000000\">"
                      "<a:rot lat=\"1200000\" lon=\"19800000\" rev=\"0\"/></a:camera><a:lightRig rig=\"threePt\" dir=\"t\"/>"
                      "</a:scene3d><a:sp3d extrusionH=\"457200\" prstMaterial=\"metal\"><a:bevelT w=\"63500\" h=\"25400\"/>"
                      "<a:extrusionClr><a:srgbClr val=\"FF0000\"/></a:extrusionClr></a:sp3d>")),
       true, 457200, 3, ShapeCameraFromName("perspectiveFront"), -20, 330, ShapeMaterialFromName("metal"), 0xFCFCFC,
       6},
      {"a light from the bottom left",
       anchored(shape("<a:prstGeom prst=\"rect\"/><a:solidFill><a:srgbClr val=\"4472C4\"/></a:solidFill>"
                      "<a:scene3d><a:camera prst=\"orthographicFront\"/><a:lightRig rig=\"harsh\" dir=\"bl\"><a:rot lat=\"0\" lon=\"0\" rev=\"2700000\"/></a:lightRig>"
                      "</a:scene3d><a:sp3d extrusionH=\"76200\"/>")),
       true, 76200, 0, ShapeCameraFromName("orthographicFront"), 0, 0, 0, 0xFCFCFC, 2},
      {"a light of an unknown direction",
       anchored(shape("<a:prstGeom prst=\"rect\"/><a:solidFill><a:srgbClr val=\"4472C4\"/></a:solidFill>"
                      "<a:scene3d><a:camera prst=\"orthographicFront\"/><a:lightRig rig=\"harsh\" dir=\"up\"/>"
                      "</a:scene3d><a:sp3d extrusionH=\"76200\"/>")),
       true, 76200, 0, ShapeCameraFromName("orthographicFront"), 0, 0, 0, 0xFCFCFC, 0},
      {"a flat front view", anchored(shape("<a:prstGeom prst=\"rect\"/><a:scene3d><a:camera prst=\"orthographicFront\"/>"
                                           "<a:lightRig rig=\"threePt\" dir=\"t\"/></a:scene3d><a:sp3d/>")),
       false, 0, 0, 0, 0, 0},
      {"hostile depth", anchored(shape("<a:prstGeom prst=\"rect\"/><a:solidFill><a:srgbClr val=\"4472C4\"/></a:solidFill>"
                                       "<a:sp3d extrusionH=\"99999999999999\" z=\"-99999999999\"/>")),
       true, 20116800, 0, ShapeCameraFromName("orthographicFront"), 0, 0},
      {"plastic, as files spell it",
       anchored(shape("<a:prstGeom prst=\"rect\"/><a:solidFill><a:srgbClr val=\"4472C4\"/></a:solidFill>"
                      "<a:sp3d extrusionH=\"76200\" prstMaterial=\"plastic\"><a:extrusionClr><a:srgbClr val=\"204080\">"
                      "<a:lumMod val=\"50000\"/></a:srgbClr></a:extrusionClr></a:sp3d>")),
       true, 76200, 0, ShapeCameraFromName("orthographicFront"), 0, 0, 10, 0x804020},
      {"an unknown material",
       anchored(shape("<a:prstGeom prst=\"rect\"/><a:solidFill><a:srgbClr val=\"4472C4\"/></a:solidFill>"
                      "<a:sp3d extrusionH=\"76200\" prstMaterial=\"chrome\"/>")),
       true, 76200, 0, ShapeCameraFromName("orthographicFront"), 0, 0, 0},
      {"VML extrusion", std::string("<w:r><w:pict ") + kNs +
                            "><v:rect style=\"width:72pt;height:72pt\"><o:extrusion v:ext=\"view\" on=\"t\" "
                            "backdepth=\"18pt\" rotationangle=\"-20,30fd\" color=\"#00ff00\" type=\"perspective\"/>"
                            "</v:rect></w:pict></w:r>",
       true, 228600, 0, 0, -20, 30.0 / 65536},
      {"VML extrusion off", std::string("<w:r><w:pict ") + kNs +
                                "><v:rect style=\"width:72pt;height:72pt\"><o:extrusion v:ext=\"view\" backdepth=\"18pt\"/>"
                                "</v:rect></w:pict></w:r>",
       false, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    open("<w:p>" + c.drawing + "</w:p>");
    KrShape* s = shapeOf(onlyFrame());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->has3D(), c.body);
    if (!c.body) {
      // A shape without a body has no record at all, rather than one with zeros, so code that
      // reads the depth has to test the pointer first.
      EXPECT_EQ(s->m_pExtrusion, nullptr);
      continue;
    }
    // Both records must be there together, as the checks below read from the two of them.
    ASSERT_NE(s->m_pExtrusion, nullptr);
    ASSERT_NE(s->m_pExtrusionView, nullptr);
    EXPECT_EQ(s->m_pExtrusion->m_nBackDepth, c.backDepth);
    EXPECT_EQ(s->m_pExtrusion->m_nBevelTopPreset, c.bevelTop);
    EXPECT_EQ(s->m_pExtrusionView->m_nCamera, c.camera);
    EXPECT_DOUBLE_EQ(s->m_pExtrusionView->m_dRotationX, c.rotX);
    EXPECT_DOUBLE_EQ(s->m_pExtrusionView->m_dRotationY, c.rotY);
    EXPECT_EQ(s->m_pExtrusion->m_nMaterial, c.material);
    // The side faces' colour as written: its transforms are not applied.
    if (c.extrusionColour != 0xFCFCFC) EXPECT_EQ(s->m_pExtrusion->m_nExtrusionColor, c.extrusionColour);
    EXPECT_EQ(s->m_pExtrusionView->m_nLightDirection, c.lightDirection);
    // Only the bottom-left light is turned: 45 degrees the other way in the picture plane.
    EXPECT_DOUBLE_EQ(s->m_pExtrusionView->m_dLightRotZ, c.lightDirection == 2 ? -45.0 : 0.0);
  }

  // A VML body's surface, lights and projection; a bare depth is EMU.
  TearDown();
  SetUp();
  // One extrusion that sets nearly all the attributes VML has for it, with values in its different
  // ways of writing: 65536ths with an f, plain fractions, lengths with a unit and lists with empty
  // places.
  open(std::string("<w:p><w:r><w:pict ") + kNs +
       "><v:rect style=\"width:72pt;height:72pt\"><o:extrusion v:ext=\"view\" on=\"t\" backdepth=\"914400\" "
       "specularity=\"80000f\" diffusity=\"131072f\" metal=\"t\" brightness=\"32768f\" lightlevel=\"65536f\" "
       "lightlevel2=\".5\" lightposition=\"-50000,-50000\" lightposition2=\",25000\" render=\"wireFrame\" "
       "type=\"perspective\" color=\"fill darken(128)\" viewpoint=\"-34.72222mm,,0\" "
       "viewpointorigin=\"-.5,.25\"/></v:rect></w:pict></w:r></w:p>");
  KrShape* body = shapeOf(onlyFrame());
  ASSERT_NE(body, nullptr);
  ASSERT_NE(body->m_pExtrusion, nullptr);
  ASSERT_NE(body->m_pExtrusionView, nullptr);
  const ShapeExtrusion& e = *body->m_pExtrusion;
  const ShapeExtrusionView& v = *body->m_pExtrusionView;
  // Without a unit the depth is taken as EMU, so 914400 goes through unchanged.
  EXPECT_EQ(e.m_nBackDepth, 914400);
  // 80000 / 65536 is about 1.22 and is held to 1, whereas the diffusity of 131072 / 65536 = 2 is
  // kept as it is.
  EXPECT_DOUBLE_EQ(e.m_dSpecularity, 1.0);
  EXPECT_DOUBLE_EQ(e.m_dDiffusity, 2.0);
  EXPECT_EQ(e.m_bMetal, 1);
  EXPECT_EQ(e.m_nExtrusionColor, 0);  // relative to no colour: darkened black
  EXPECT_DOUBLE_EQ(v.m_dAmbient, 0.5);
  EXPECT_DOUBLE_EQ(v.m_dKeyLightLevel, 1.0);
  EXPECT_DOUBLE_EQ(v.m_dFillLightLevel, 0.5);
  EXPECT_EQ(v.m_nKeyLightX, -50000);
  EXPECT_EQ(v.m_nKeyLightY, -50000);
  EXPECT_EQ(v.m_nFillLightX, -50000);  // kept: only the second value was given
  EXPECT_EQ(v.m_nFillLightY, 25000);
  EXPECT_EQ(v.m_nRenderMode, 1);
  // The perspective type switches the parallel projection off.
  EXPECT_EQ(v.m_bParallel, 0);
  EXPECT_EQ(v.m_nStyleFlags, 0x40000u);
  // The viewpoint is millimetres (36,000 EMU each, in whole tens), the
  // origin fractions of the shape.
  EXPECT_EQ(v.m_nViewpointX, -1249990);
  EXPECT_EQ(v.m_nViewpointY, 0);
  EXPECT_DOUBLE_EQ(v.m_dOriginX, -0.5);
  EXPECT_DOUBLE_EQ(v.m_dOriginY, 0.25);
}

// A chain of boxes holds one text: the first has all the paragraphs, the later ones only the
// chain's id and their place in it. After the layout the lines that do not fit must have moved on
// to the next box of the same id.
TEST_F(DocxShapeTest, LinkedTextBoxesContinueTheirText) {
  // A box (1,440 twips tall, as its extent says) holding more paragraphs
  // than it has room for, then its chain's next box.
  auto box = [](const std::string& body, const char* height) {
    return "<wps:wsp><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1828800\" cy=\"" + std::string(height) +
           "\"/></a:xfrm><a:prstGeom prst=\"rect\"/></wps:spPr>" + body +
           "<wps:bodyPr lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\"/></wps:wsp>";
  };
  std::string paras = para("first");
  // Twelve paragraphs in all, in a box of 1440 twips. That leaves 120 twips a line, too little, so
  // "first" has to stay in this box and "third" has to leave it.
  for (int i = 0; i < 10; ++i) paras += para("middle");
  paras += para("third");
  const std::string first = box("<wps:txbx id=\"7\"><w:txbxContent>" + paras + "</w:txbxContent></wps:txbx>",
                                "914400");
  // The id 7 ties this box to the one before, and seq gives its place behind it. The stray box
  // names the id 9, for which no box with text exists, and so has to stay empty.
  const std::string next = box("<wps:linkedTxbx id=\"7\" seq=\"1\"/>", "914400");
  const std::string stray = box("<wps:linkedTxbx id=\"9\" seq=\"1\"/>", "914400");  // no chain start
  open("<w:p>" + anchored(first) + anchored(next) + anchored(stray) + "</w:p>");
  std::vector<KwpFrame*> frames = objectFrames();
  ASSERT_EQ(frames.size(), 3u);
  const std::string a = frameText(doc(), frames[0]);
  const std::string b = frameText(doc(), frames[1]);
  // The four checks together show that the text was divided: each of the two words is in one box
  // and not in the other. Had the text been copied, the words would be in both.
  EXPECT_NE(a.find("first"), std::string::npos) << a;
  EXPECT_EQ(a.find("third"), std::string::npos) << a;
  EXPECT_NE(b.find("third"), std::string::npos) << b;
  EXPECT_EQ(b.find("first"), std::string::npos) << b;
  // The moved lines are placed in their new box.
  KwpLine* moved = frames[1]->linkedText()->first();
  // Moving a line to another text is not enough: its top must be set anew for the box it is in
  // now.
  ASSERT_NE(moved, nullptr);
  EXPECT_NE(moved->m_nTop, kKwpLineUnplaced);
  EXPECT_EQ(frameText(doc(), frames[2]).find("third"), std::string::npos);
  // The first box names the next as the box its overflow goes on in (text
  // that outgrows it after an edit moves there); the others name none.
  EXPECT_EQ(frames[0]->m_nPieceLink, frames[1]->m_nId);
  // Zero stands for no next box, both at the end of the chain and for the box outside it.
  EXPECT_EQ(frames[1]->m_nPieceLink, 0);
  EXPECT_EQ(frames[2]->m_nPieceLink, 0);
}

// A custom outline's own text rectangle sets the frame's text inside it:
// its edges by their own names, as EMU or through the geometry's guides.
TEST_F(DocxShapeTest, ACustomShapesTextIsSetInItsOwnTextRectangle) {
  // The path counts 100 units each way and is the same in all cases. It has no bearing on the text
  // rectangle, which is measured in the shape's own EMU.
  const std::string path =
      "<a:pathLst><a:path w=\"100\" h=\"100\"><a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo>"
      "<a:lnTo><a:pt x=\"100\" y=\"0\"/></a:lnTo><a:lnTo><a:pt x=\"50\" y=\"100\"/></a:lnTo><a:close/>"
      "</a:path></a:pathLst>";
  // The first guide is w x 1 / 4, here 1828800 / 4 = 457200, and the second r + 0 - il = 1371600.
  // The rectangle is thus a quarter in from both sides, 720 twips.
  const std::string guides =
      "<a:gdLst><a:gd name=\"il\" fmla=\"*/ w 1 4\"/><a:gd name=\"ir\" fmla=\"+- r 0 il\"/></a:gdLst>";
  // The body's insets of 0 stay 0: the text rectangle alone sets the text in.
  struct Case {
    const char* name;
    std::string geometry;
    // Left, top, right, bottom, as distances from the box's edges. The rectangle's bottom is
    // written as a position: at 685800 of 914400 EMU it leaves 228600, which is 360 twips. Where
    // the left edge lies to the right of the right one, the rectangle is not used and all insets
    // are 0.
    int32_t insets[4];
  } cases[] = {
      {"no rectangle", "<a:custGeom>" + path + "</a:custGeom>", {0, 0, 0, 0}},
      {"the box by name", "<a:custGeom><a:rect l=\"l\" t=\"t\" r=\"r\" b=\"b\"/>" + path + "</a:custGeom>",
       {0, 0, 0, 0}},
      {"EMU", "<a:custGeom><a:rect l=\"457200\" t=\"228600\" r=\"r\" b=\"685800\"/>" + path + "</a:custGeom>",
       {720, 360, 0, 360}},
      {"guides", "<a:custGeom>" + guides + "<a:rect l=\"il\" t=\"t\" r=\"ir\" b=\"b\"/>" + path + "</a:custGeom>",
       {720, 0, 720, 0}},
      {"crossing edges", "<a:custGeom><a:rect l=\"r\" t=\"t\" r=\"l\" b=\"b\"/>" + path + "</a:custGeom>",
       {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    open("<w:p>" + anchored(shape(c.geometry, para("text"))) + "</w:p>");
    KwpFrame* f = onlyFrame();
    ASSERT_NE(f, nullptr) << c.name;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(f->m_textInsets[i], c.insets[i]) << c.name << " side " << i;
    KwpLine* line = f->linkedText() != nullptr ? f->linkedText()->first() : nullptr;
    ASSERT_NE(line, nullptr) << c.name;
    // The inset has to take effect in the layout as well: the first line may not start above the
    // rectangle.
    EXPECT_GE(line->m_nTop, c.insets[1]) << c.name;
  }
}

// Calls the geometry builder directly with nodes made by hand, so no document or fixture is
// needed. Whatever the size of the path or the shape, the vertices come out in a space of 21600
// units each way.
TEST(DmlCustomGeometry, PathsBecomeVerticesOfTheShapeSpace) {
  // A triangle on a 100 x 50 path over a 200 x 100 shape, then a quarter arc.
  auto cust = node("a:custGeom");
  DocxDrawingNode* gd = add(cust.get(), node("a:gdLst"));
  // The guide is half the shape's width of 200, so 100, and 10800 in the result. It is used by
  // name in the second path, which shows that guides reach the points of a path.
  add(gd, node("a:gd", {{"name", "half"}, {"fmla", "*/ w 1 2"}}));
  DocxDrawingNode* list = add(cust.get(), node("a:pathLst"));
  // This path has a size of its own, 100 x 50, so its points are scaled by that: (0, 50) is the
  // bottom left corner, (0, 21600). The second path has none and is measured in the shape's 200 x
  // 100.
  DocxDrawingNode* path = add(list, node("a:path", {{"w", "100"}, {"h", "50"}}));
  auto point = [](DocxDrawingNode* cmd, const char* x, const char* y) {
    add(cmd, node("a:pt", {{"x", x}, {"y", y}}));
  };
  point(add(path, node("a:moveTo")), "0", "50");
  point(add(path, node("a:lnTo")), "50", "0");
  point(add(path, node("a:lnTo")), "100", "50");
  add(path, node("a:close"));
  DocxDrawingNode* arc = add(list, node("a:path", {{"fill", "none"}}));
  point(add(arc, node("a:moveTo")), "half", "0");
  // Both radii are 100. The start angle of -5400000 is -90 degrees, the top of the circle, so the
  // centre lies 100 below the current point at (100, 100), and a quarter turn clockwise ends at
  // (200, 100), the shape's bottom right corner.
  add(arc, node("a:arcTo", {{"wR", "100"}, {"hR", "100"}, {"stAng", "-5400000"}, {"swAng", "5400000"}}));

  DmlGeometry g;
  ASSERT_TRUE(DmlBuildCustomGeometry(*cust, 200, 100, &g));
  // Three corners of the triangle, the start of the arc, and at least the three points of one
  // curve. This has to hold before the vertices are read by index.
  ASSERT_GE(g.vertices.size(), 3u + 1u + 3u);
  auto at = [&](size_t i) { return std::make_pair(static_cast<int32_t>(g.vertices[i].x.value),
                                                  static_cast<int32_t>(g.vertices[i].y.value)); };
  EXPECT_EQ(at(0), std::make_pair(0, 21600));
  EXPECT_EQ(at(1), std::make_pair(10800, 0));
  EXPECT_EQ(at(2), std::make_pair(21600, 21600));
  // The arc starts at the top centre and ends a radius right and down.
  EXPECT_EQ(at(3), std::make_pair(10800, 0));
  EXPECT_EQ(at(g.vertices.size() - 1), std::make_pair(21600, 21600));
  // Each path ends with its own end mark. The arc is turned into curves, and fill="none" puts its
  // mark in front of the path that it belongs to, so the triangle is still filled.
  const std::vector<uint16_t> expected = {kSegMoveTo, kSegLineTo, kSegClose, kSegEnd,
                                          kSegNoFill, kSegMoveTo, kSegCurveTo, kSegEnd};
  std::vector<uint16_t> commands;
  for (const GeometrySegment& s : g.segments) commands.push_back(s.command);
  EXPECT_EQ(commands, expected);
  // The two lines that follow one another are one segment with a count of 2, so the number of
  // segments is not the number of commands in the file. The closing adds no vertex.
  EXPECT_EQ(g.segments[1].count, 2);

  // Nothing but markers draws nothing.
  auto empty = node("a:custGeom");
  add(empty.get(), node("a:pathLst"));
  EXPECT_FALSE(DmlBuildCustomGeometry(*empty, 10, 10, &g));
}

// Tight wrap goes round the wrap polygon: beside a triangle that narrows
// downwards the lines start further left the lower they stand; square wrap
// (and a polygon too long to keep) keeps one edge.
TEST_F(DocxShapeTest, TightWrapFollowsTheWrapPolygon) {
  // The first point is written as the start, the others as lines from it. The coordinates count
  // 21600 for the full width and height of the object, whatever its size.
  auto polygon = [](const std::vector<std::pair<int, int>>& points) {
    std::string s = "<wp:wrapTight wrapText=\"bothSides\"><wp:wrapPolygon edited=\"0\">";
    for (size_t i = 0; i < points.size(); ++i) {
      s += std::string(i == 0 ? "<wp:start" : "<wp:lineTo") + " x=\"" +
           std::to_string(points[i].first) + "\" y=\"" + std::to_string(points[i].second) + "\"/>";
    }
    return s + "</wp:wrapPolygon></wp:wrapTight>";
  };
  std::vector<std::pair<int, int>> huge;
  // The counter is 64 bits wide because 99999 x 21600 is more than a 32-bit number can hold; the
  // quotient fits an int again.
  for (int64_t i = 0; i < 100000; ++i)
    huge.push_back({i % 2 == 0 ? 0 : 21600, static_cast<int>(i * 21600 / 100000)});
  struct Case {
    const char* name;
    std::string wrap;
    // True where the lines have to start further left from one to the next. The triangle's right
    // side goes from the full width at the top to nothing at the bottom, so the lower a line
    // stands, the more room it has.
    bool narrows;
  } cases[] = {
      {"square wrap", "<wp:wrapSquare wrapText=\"bothSides\"/>", false},
      {"a triangle narrowing downwards", polygon({{0, 0}, {21600, 0}, {0, 21600}, {0, 0}}), true},
      {"tight without a polygon", "<wp:wrapTight wrapText=\"bothSides\"/>", false},
      {"a polygon of 100,000 points", polygon(huge), false},
  };
  // Set by the first case, the square wrap, and used by the later ones, so that case has to stay
  // first in the table. -1 means not yet set.
  int32_t square = -1;  // where lines beside a square wrap start
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    std::string body = "<w:p>" +
                       anchored(
                           "<pic:pic><pic:blipFill><a:blip r:embed=\"rIdP\"/></pic:blipFill>"
                           "<pic:spPr><a:prstGeom prst=\"rect\"/></pic:spPr></pic:pic>",
                           c.wrap) +
                       "<w:r><w:t>start</w:t></w:r></w:p>";
    // Thirty short paragraphs are more than the picture is high, so that several of them come to
    // stand beside it. They begin with w, while the anchoring paragraph's text begins with s and
    // is passed over by that.
    for (int i = 0; i < 30; ++i) body += para("w" + std::to_string(i));
    open(body);
    // The start of each one-word line standing beside the picture (its
    // box spans 2880 to 4320 twips from the page top).
    std::vector<int32_t> starts;
    // Ends the walk if the lines should ever run in a circle; the check after the loop then fails
    // instead of the test hanging.
    int32_t guard = 0;
    for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr && ++guard < 1000;
         l = l->nextInFlow()) {
      KwpFrame* owner = l->ownerFrame();
      if (owner == nullptr || l->getCount() == 0 || l->getAt(0)->code != u'w') continue;
      // A line's top counts from the frame it is in, so the frame's own top is added to get its
      // place on the page, where the picture's is known.
      const int32_t y = owner->m_rect.top + l->m_nTop;
      // Lines in the first 300 twips are left out along with those above and below the picture, so
      // that just those fully beside it are compared.
      if (y <= 2880 + 300 || y >= 4320) continue;
      ASSERT_GT(l->m_cellX.count(), 0u);
      starts.push_back(l->m_cellX.at(0));
    }
    EXPECT_LT(guard, 1000);
    // With fewer than three lines the comparison from one to the next would say little, and with
    // none it would pass without looking at anything.
    ASSERT_GE(starts.size(), 3u);
    if (c.narrows) {
      for (size_t i = 1; i < starts.size(); ++i) EXPECT_LT(starts[i], starts[i - 1]) << i;
      // Still clear of the square's right edge at the top only.
      EXPECT_LT(starts.back(), starts.front() - 500);
    } else {
      // The tight wrap without a polygon and the one with too many points must start exactly where
      // the square wrap did, not merely at a constant place.
      if (square < 0) square = starts[0];
      for (size_t i = 0; i < starts.size(); ++i) EXPECT_EQ(starts[i], square) << i;
    }
  }
}

namespace {

// Keeps the clip in force at each text it is asked to draw.
class ClipRecorder : public KrPainter {
 public:
  // In the order of the drawing calls, one entry for each. Tests clear it between two frames.
  std::vector<KrRect> textClips;
  // Nothing is drawn; the clip is what the text would have been cut to. The other drawing calls
  // are answered as done, so that the frame goes on painting as it would on a real surface.
  int32_t drawText(const KrString*, int32_t, int32_t, int32_t) override {
    textClips.push_back(getClipRect());
    return 1;
  }
  bool fillRect(int32_t, int32_t, int32_t, int32_t) override { return true; }
  void fillSolidRect(int32_t, int32_t, int32_t, int32_t, uint32_t) override {}
  bool frameRect(int32_t, int32_t, int32_t, int32_t) override { return true; }
  void drawLine(int32_t, int32_t, int32_t, int32_t) override {}
};

}  // namespace

// A box that fits its shape to its text (VML mso-fit-shape-to-text,
// DrawingML spAutoFit) is as tall as its text, however tall its extent says
// it is; any other box keeps its size and hides the text that overflows it.
TEST_F(DocxShapeTest, BoxesFitTheirTextOrHideWhatOverflows) {
  // Twelve paragraphs, more than a box of 20 points can show. With one paragraph in a box of 300
  // points they give the two ways a fitting box has to change: to grow and to shrink.
  std::string longText;
  for (int i = 0; i < 12; ++i) longText += para("line of the box");
  // The second argument goes into the textbox tag, where VML writes the fitting as a style, so an
  // empty one gives a box that keeps its size.
  auto vml = [](const char* height, const char* boxStyle, const std::string& text) {
    return std::string("<w:r><w:pict ") + kNs +
           "><v:rect style=\"position:absolute;margin-left:72pt;margin-top:72pt;width:144pt;height:" + height +
           ";mso-position-horizontal-relative:page;mso-position-vertical-relative:page\"><v:textbox inset=\"0,0,0,0\"" +
           boxStyle + "><w:txbxContent>" + text + "</w:txbxContent></v:textbox></v:rect></w:pict></w:r>";
  };
  // The same box in DrawingML, with the height as EMU: 254000 is 20 points or 400 twips, and
  // 3810000 is 300 points.
  auto dml = [](const char* cy, bool fit, const std::string& text) {
    return std::string("<w:r><w:drawing ") + kNs +
           "><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" behindDoc=\"0\">"
           "<wp:positionH relativeFrom=\"page\"><wp:posOffset>914400</wp:posOffset></wp:positionH>"
           "<wp:positionV relativeFrom=\"page\"><wp:posOffset>914400</wp:posOffset></wp:positionV>"
           "<wp:extent cx=\"1828800\" cy=\"" + cy + "\"/><wp:wrapNone/><wp:docPr id=\"1\" name=\"s\"/>"
           "<a:graphic><a:graphicData uri=\"x\"><wps:wsp><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1828800\" cy=\"" + std::string(cy) +
                    "\"/></a:xfrm><a:prstGeom prst=\"rect\"/></wps:spPr><wps:txbx><w:txbxContent>" + text +
                    "</w:txbxContent></wps:txbx><wps:bodyPr lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\">" +
                    (fit ? "<a:spAutoFit/>" : "") + "</wps:bodyPr></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";
  };
  const char* fit = " style=\"mso-fit-shape-to-text:t\"";
  // Three VML boxes and then the same three in DrawingML: fitting with much text, fitting with one
  // line, not fitting with much text. The loop below starts at 0 and 3 and takes the two that
  // follow by adding 1 and 2, so the order must stay the same in both groups.
  open("<w:p>" + vml("20pt", fit, longText) + vml("300pt", fit, para("one")) + vml("20pt", "", longText) +
       dml("254000", true, longText) + dml("3810000", true, para("one")) + dml("254000", false, longText) +
       "</w:p>");
  std::vector<KwpFrame*> f = objectFrames();
  ASSERT_EQ(f.size(), 6u);
  for (KwpFrame* frame : f) ASSERT_NE(frame, nullptr);
  auto height = [](const KwpFrame* frame) { return frame->m_rect.bottom - frame->m_rect.top; };
  // Gives the number of lines that have a place and the bottom of the last of them. Lines without
  // a place are passed over, as their top is no position.
  auto lastBottom = [](KwpFrame* frame) {
    KwpLinkedText* text = frame->linkedText();
    int32_t bottom = 0, placed = 0;
    for (KwpLine* l = text->first(); l != nullptr; l = text->nextInList(l)) {
      if (l->m_nTop == kKwpLineUnplaced) continue;
      ++placed;
      bottom = l->m_nTop + l->m_nExtentB;
    }
    return std::make_pair(placed, bottom);
  };
  for (int k : {0, 3}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(lastBottom(f[k]).first, 12) << "every line of a fitting box has its room";
    EXPECT_GE(height(f[k]), lastBottom(f[k]).second);
    // At 200 twips a line twelve lines are 2400, six times the 400 that the extent gives, so the
    // box cannot have passed by growing a little.
    EXPECT_GT(height(f[k]), 12 * 200);
    EXPECT_EQ(f[k]->m_bClipsText, 0);
    // One line: far less than the 300 points the extent gives.
    EXPECT_LT(height(f[k + 1]), 600);
    EXPECT_GE(height(f[k + 1]), lastBottom(f[k + 1]).second);
    // A fixed box keeps its 20 points and clips.
    EXPECT_EQ(height(f[k + 2]), 400);
    EXPECT_EQ(f[k + 2]->m_bClipsText, 1);
  }

  // The text of a fixed box is drawn inside the box, that of a fitting
  // box as the page's clip allows.
  KrViewport vp;
  // With 1440 dots to the inch a device unit is a twip, so the clips can be compared with the
  // frames' rectangles without a conversion. The scope below puts the viewport in force for as
  // long as it lives.
  vp.dpiX = vp.dpiY = 1440;
  KwpPaintViewportScope scope(&vp);
  ClipRecorder painter;
  // The surface is larger than any frame here, so its edges cannot cut a clip.
  painter.m_nWidth = painter.m_nHeight = 100000;
  f[2]->draw(nullptr, &painter, nullptr);
  // Without this the loop over the clips would pass when nothing had been drawn at all.
  ASSERT_FALSE(painter.textClips.empty());
  for (const KrRect& c : painter.textClips) EXPECT_EQ(c, f[2]->m_rect);
  // What the first box recorded has to go before the second is drawn, or its clips would be
  // compared as well.
  painter.textClips.clear();
  f[0]->draw(nullptr, &painter, nullptr);
  ASSERT_FALSE(painter.textClips.empty());
  for (const KrRect& c : painter.textClips) EXPECT_EQ(c, KrRect(0, 0, 0, 0));
}

// An object placed across against its column stands in the column of the
// paragraph that anchors it (at its offset, or aligned in it): it was
// placed in the first column whatever column held the paragraph.
TEST_F(DocxShapeTest, ColumnObjectsStandInTheirParagraphsColumn) {
  // The shape is 635000 x 317500 EMU, 1000 x 500 twips. Its place across is passed as markup,
  // since it may be an offset or an alignment, and both are measured in the column.
  auto dml = [](const char* position) {
    return std::string("<w:r><w:drawing ") + kNs +
           "><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" behindDoc=\"0\">"
           "<wp:positionH relativeFrom=\"column\">" + position + "</wp:positionH>"
           "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
           "<wp:extent cx=\"635000\" cy=\"317500\"/><wp:wrapNone/><wp:docPr id=\"1\" name=\"s\"/>"
           "<a:graphic><a:graphicData uri=\"x\"><wps:wsp><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
           "<a:ext cx=\"635000\" cy=\"317500\"/></a:xfrm><a:prstGeom prst=\"rect\"/></wps:spPr><wps:bodyPr/>"
           "</wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";
  };
  const std::string vml = std::string("<w:r><w:pict ") + kNs +
                          "><v:rect style=\"position:absolute;margin-left:20pt;margin-top:0;width:50pt;height:25pt;"
                          "mso-position-horizontal-relative:text;mso-position-vertical-relative:text\"/></w:pict></w:r>";
  // Two columns of 4,320 twips with 720 between them on a 12,240-twip page
  // with margins of 1,440: the second column begins at 6,480.
  const std::string anchors = "<w:p>" + dml("<wp:posOffset>63500</wp:posOffset>") + dml("<wp:align>center</wp:align>") +
                              dml("<wp:align>right</wp:align>") + vml + "<w:r><w:t>anchor</w:t></w:r></w:p>";
  // The same four objects are anchored once in each column, with a column break between them. Thus
  // frames 0 to 3 belong to the first column and 4 to 7 to the second, in the same order.
  open(para("first column") + anchors + "<w:p><w:r><w:br w:type=\"column\"/></w:r></w:p>" + anchors +
       "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
       "w:bottom=\"1440\" w:left=\"1440\"/><w:cols w:num=\"2\" w:space=\"720\"/></w:sectPr>");
  std::vector<KwpFrame*> f = objectFrames();
  ASSERT_EQ(f.size(), 8u);
  for (KwpFrame* frame : f) ASSERT_NE(frame, nullptr);
  const int32_t columns[2] = {1440, 6480};
  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(f[4 * c]->m_rect.left, columns[c] + 100);
    // In the first column that is 1440 + (4320 - 1000) / 2 = 3100. The offsets beside it are 63500
    // EMU, or 100 twips, for the DrawingML shape and 20 points, or 400 twips, for the VML one.
    EXPECT_EQ(f[4 * c + 1]->m_rect.left, columns[c] + (4320 - 1000) / 2);
    EXPECT_EQ(f[4 * c + 2]->m_rect.right, columns[c] + 4320);
    EXPECT_EQ(f[4 * c + 3]->m_rect.left, columns[c] + 400);
  }
}

// VML shapes placed against the margin areas stand in them: a footer's
// page-number oval centred in the bottom margin (relative to
// bottom-margin-area) stood in the middle of the page, the areas being
// taken for the page.
TEST_F(DocxShapeTest, VmlShapesStandInTheMarginAreasTheyArePlacedIn) {
  struct Case {
    const char* style;
    // The areas are the strips between the margins and the page's edges. The bottom one runs from
    // 15840 - 1800 = 14040 to 15840 with its middle at 14940, so a shape 500 high starts at 14690.
    // The right one starts at 12240 - 1440 = 10800, and 10 points into it is 11000.
    KrRect expected;  // 1000 x 500 twips on a 12,240 x 15,840 page, margins 1,440 and 1,800 (bottom)
  } const cases[] = {
      {"mso-position-horizontal:center;mso-position-horizontal-relative:margin;"
       "mso-position-vertical:center;mso-position-vertical-relative:bottom-margin-area",
       KrRect(5620, 14690, 6620, 15190)},
      {"mso-position-horizontal:center;mso-position-horizontal-relative:margin;"
       "mso-position-vertical:center;mso-position-vertical-relative:top-margin-area",
       KrRect(5620, 470, 6620, 970)},
      {"mso-position-horizontal:center;mso-position-horizontal-relative:left-margin-area;"
       "mso-position-vertical:top;mso-position-vertical-relative:margin",
       KrRect(220, 1440, 1220, 1940)},
      {"mso-position-horizontal:right;mso-position-horizontal-relative:right-margin-area;"
       "mso-position-vertical:bottom;mso-position-vertical-relative:bottom-margin-area",
       KrRect(11240, 15340, 12240, 15840)},
      {"margin-left:10pt;margin-top:20pt;mso-position-horizontal-relative:right-margin-area;"
       "mso-position-vertical-relative:bottom-margin-area",
       KrRect(11000, 14440, 12000, 14940)},
  };
  std::string body = "<w:p>";
  // All the ovals hang on one paragraph, in the order of the table, so a frame and its case share
  // an index.
  for (const Case& c : cases) {
    body += std::string("<w:r><w:pict ") + kNs + "><v:oval style=\"position:absolute;width:50pt;height:25pt;" +
            c.style + "\"/></w:pict></w:r>";
  }
  body += "<w:r><w:t>anchor</w:t></w:r></w:p>";
  open(body + "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
              "w:bottom=\"1800\" w:left=\"1440\"/></w:sectPr>");
  std::vector<KwpFrame*> f = objectFrames();
  // The count must agree before the frames are compared by index; a shape that made no frame would
  // shift all those after it.
  ASSERT_EQ(f.size(), sizeof(cases) / sizeof(cases[0]));
  for (size_t i = 0; i < f.size(); ++i) {
    ASSERT_NE(f[i], nullptr);
    EXPECT_EQ(f[i]->m_rect, cases[i].expected) << i;
  }
}

// A VML picture's colour adjustments reach its picture: a washed-out one
// (blacklevel 0.35, gain 0.3) is light and flat, grayscale greys it and
// bilevel with it draws it in black and white. They were read and dropped.
TEST_F(DocxShapeTest, VmlPictureAdjustmentsReachThePicture) {
  // The attributes are added to the picture's data element; with an empty string it stays as it
  // is, which gives the neutral values to compare with.
  auto picture = [](const char* attributes) {
    return std::string("<w:r><w:pict ") + kNs + "><v:shape style=\"width:72pt;height:36pt\"><v:imagedata r:id=\"rIdP\" " +
           attributes + "/></v:shape></w:pict></w:r>";
  };
  // 19661f and 22938f are 65536ths, so 0.3 and 0.35; the third picture writes its values as plain
  // numbers.
  open("<w:p>" + picture("") + picture("gain=\"19661f\" blacklevel=\"22938f\"") + picture("blacklevel=\".1\" gain=\"2\"") +
       picture("grayscale=\"t\"") + picture("grayscale=\"t\" bilevel=\"t\"") + "</w:p>");
  std::vector<KwpFrame*> f = objectFrames();
  ASSERT_EQ(f.size(), 5u);
  std::vector<KrPictureFormat*> p;
  for (KwpFrame* frame : f) {
    ASSERT_NE(shapeOf(frame), nullptr);
    p.push_back(shapeOf(frame)->picture());
    // The picture has to have been found as well, since adjustments on a frame without an image
    // would say nothing.
    ASSERT_NE(p.back(), nullptr);
    ASSERT_NE(p.back()->m_nPictureId, 0u);
  }
  EXPECT_EQ(p[0]->m_nBrightness, 0);
  EXPECT_EQ(p[0]->m_nContrast, 0);
  EXPECT_EQ(p[0]->m_bGrayscale, 0);
  // A black level of 0.35 becomes 70 and one of 0.1 becomes 20, so 200 times the fraction. A gain
  // below 1 gives its distance from 1 in percent, 0.3 being -70. Above 1 the scale is another one:
  // a gain of 2 is 32 and not 100.
  EXPECT_EQ(p[1]->m_nBrightness, 70);
  EXPECT_EQ(p[1]->m_nContrast, -70);
  EXPECT_EQ(p[2]->m_nBrightness, 20);
  EXPECT_EQ(p[2]->m_nContrast, 32);
  EXPECT_EQ(p[3]->m_bGrayscale, 1);
  EXPECT_EQ(p[3]->m_bBilevel, 0);
  // Black and white comes with a threshold of 50, while greyscale alone, in the picture before,
  // leaves the bilevel flag at 0.
  EXPECT_EQ(p[4]->m_bBilevel, 1);
  EXPECT_EQ(p[4]->m_nThreshold, 50);
}

// A page-anchored object that wraps (VML w10:wrap square, DrawingML
// wrapSquare) pushes aside the lines beside it that come before the
// paragraph anchoring it, as those after: the lines laid out before the
// anchor ran under the object.
TEST_F(DocxShapeTest, ObjectsAboveTheirAnchorWrapTheLinesBeforeIt) {
  // The same box in VML as anchored() makes in DrawingML: 72 and 144 points from the page corner,
  // 144 by 72 points large. The namespace of the wrap element is not in kNs and is declared here.
  const std::string vml = std::string("<w:r><w:pict ") + kNs +
                          " xmlns:w10=\"urn:schemas-microsoft-com:office:word\"><v:rect style=\"position:absolute;"
                          "margin-left:72pt;margin-top:144pt;width:144pt;height:72pt;z-index:1;"
                          "mso-position-horizontal-relative:page;mso-position-vertical-relative:page\">"
                          "<w10:wrap type=\"square\" anchorx=\"page\" anchory=\"page\"/></v:rect></w:pict></w:r>";
  const std::string dml = anchored("<wps:wsp><wps:spPr><a:prstGeom prst=\"rect\"/></wps:spPr><wps:bodyPr/></wps:wsp>",
                                   "<wp:wrapSquare wrapText=\"bothSides\"/>");
  for (const std::string* object : {&vml, &dml}) {
    SCOPED_TRACE(object == &vml ? "VML" : "DrawingML");
    TearDown();
    SetUp();
    std::string body;
    // Twelve paragraphs come before the anchor and eight after it. The object is placed near the
    // top of the page, so the lines beside it are laid out before the paragraph that brings it is
    // reached and have to be set again.
    for (int i = 0; i < 12; ++i) body += para("w" + std::to_string(i));
    body += "<w:p>" + *object + "<w:r><w:t>anchor</w:t></w:r></w:p>";
    for (int i = 12; i < 20; ++i) body += para("w" + std::to_string(i));
    open(body);
    KwpFrame* f = onlyFrame();
    ASSERT_NE(f, nullptr);
    // Both kinds must give the same box before the lines are looked at, as the limits below are
    // written for it.
    ASSERT_EQ(f->m_rect, KrRect(1440, 2880, 4320, 4320));
    // Every line that starts beside the object (2880 to 4320 twips from the
    // page top) starts right of it, 2880 twips into the text.
    int32_t beside = 0, guard = 0;
    for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr && ++guard < 1000; l = l->nextInFlow()) {
      KwpFrame* owner = l->ownerFrame();
      if (owner == nullptr || l->getCount() == 0 || l->getAt(0)->code != u'w') continue;
      const int32_t top = owner->m_rect.top + l->m_nTop;
      // Only lines whose top lies within the object's height count. One that starts just above and
      // reaches into it is left out.
      if (top < 2880 || top >= 4320) continue;
      ++beside;
      ASSERT_GT(l->m_cellX.count(), 0u);
      // The position is measured in the text, whose left edge is at 1440 on the page; the object
      // ends at 4320, and 4320 - 1440 = 2880. The distances are 0, so the text begins right at the
      // object's edge.
      EXPECT_EQ(l->m_cellX.at(0), 2880) << "line at " << top;
    }
    // Makes sure that there were lines to check; five lines in 1440 twips allow for a line height
    // of up to about 288.
    EXPECT_GE(beside, 5);
  }
}
