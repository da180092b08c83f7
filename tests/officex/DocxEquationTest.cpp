// DOCX equations: an m:oMath or m:oMathPara of a paragraph becomes an inline
// equation frame holding its equation object, measured by the equation,
// in its line between the paragraph's text; the frame owns the equation.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "equation/OmmlEquation.h"
#include "kwp/model/frames/EquationFrameContent.h"
#include "font/FontEngine.h"
#include "font/FontEngineHandle.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/records/KrViewport.h"
#include "kwp/layout/KwpFontExtents.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/view/KwpTextFramePainter.h"
#include "graphics/painter/KrPainter.h"
#include "common/text/KrString.h"
#include "common/streams/KrMemStream.h"
#include "officex/docx/DocxSettings.h"
#include "xml_parser/XmlReader.h"
#include "officex/docx/DocxLoader.h"
#include "platform/KrSystemFontList.h"
#include "tests/officex/DocxTestPackage.h"
#include "tests/officex/DocxTestText.h"

namespace {

const char* kMathNs = " xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"";

std::string textRun(const std::string& t) { return "<w:r><w:t>" + t + "</w:t></w:r>"; }
std::string mathRun(const std::string& t) { return "<m:r><m:t>" + t + "</m:t></m:r>"; }

class DocxEquationTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    KrSystemFontListSet(nullptr);
    m_fonts = FontEngine::Get();
    ASSERT_NE(m_fonts, nullptr);
    DocxInstallReader();
    context()->m_status.nStatus = 1;
  }
  void TearDown() override {
    FontEngine::Release(m_fonts);
    KwpDocTestBase::TearDown();
  }
  void open(const std::string& body) {
    const std::string path =
        DocxWriteTemp(testing::TempDir() + "docx_equation_" + std::to_string(getpid()) + ".docx",
                      DocxPackageBytes(DocxDocumentXml(body), {}));
    ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1);
    std::remove(path.c_str());
  }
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
  FontEngineHandle* m_fonts = nullptr;
};

TEST_F(DocxEquationTest, EquationsBecomeInlineFramesInTheirLine) {
  open("<w:p>" + textRun("before") + "<m:oMath" + kMathNs + "><m:f><m:num>" + mathRun("a") +
       "</m:num><m:den>" + mathRun("b") + "</m:den></m:f></m:oMath>" + textRun("after") +
       "</w:p><w:p><m:oMathPara" + kMathNs + "><m:oMath>" + mathRun("x=1") +
       "</m:oMath></m:oMathPara></w:p>");
  std::vector<KwpFrame*> frames = objectFrames();
  ASSERT_EQ(frames.size(), 2u);
  for (KwpFrame* f : frames) {
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->m_nType, kKwpFrameEquation);
    EXPECT_TRUE(f->isInline());
    auto* eq = EquationFrameContent::equationOf(f);
    ASSERT_NE(eq, nullptr);
    EXPECT_EQ(f->m_rect.right - f->m_rect.left, eq->width());
    EXPECT_EQ(f->m_rect.bottom - f->m_rect.top, eq->height());
    EXPECT_GT(eq->width(), 0);
  }
  // The fraction stands two text lines high.
  EXPECT_GT(EquationFrameContent::equationOf(frames[0])->height(),
            EquationFrameContent::equationOf(frames[1])->height());
  const std::string text = DocxTextOfLines(doc(), doc()->getFirstBodyLine());
  EXPECT_NE(text.find("before"), std::string::npos);
  EXPECT_NE(text.find("after"), std::string::npos);
}

TEST_F(DocxEquationTest, EquationRunsTakeTheTextSizeOfTheirParagraph) {
  // Before, runs without a size of their own were always 10 points, so the
  // equations of a 12-point document stood a sixth smaller than its text.
  const std::string styles =
      "<?xml version=\"1.0\"?><w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
      "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"24\"/></w:rPr></w:rPrDefault></w:docDefaults>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Big\"><w:rPr><w:sz w:val=\"40\"/></w:rPr></w:style></w:styles>";
  const std::string body = std::string("<w:p><m:oMath") + kMathNs + ">" + mathRun("x") + "</m:oMath></w:p>" +
                           "<w:p><w:pPr><w:pStyle w:val=\"Big\"/></w:pPr><m:oMath" + kMathNs + ">" + mathRun("x") +
                           "</m:oMath></w:p><w:p><m:oMath" + kMathNs +
                           "><m:r><w:rPr><w:sz w:val=\"16\"/></w:rPr><m:t>x</m:t></m:r></m:oMath></w:p>";
  const std::string path =
      DocxWriteTemp(testing::TempDir() + "docx_equation_size_" + std::to_string(getpid()) + ".docx",
                    DocxPackageBytes(DocxDocumentXml(body),
                                     {{"rIdS", "styles", "styles.xml", styles}}));
  ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1);
  std::remove(path.c_str());
  std::vector<KwpFrame*> frames = objectFrames();
  ASSERT_EQ(frames.size(), 3u);
  std::vector<int32_t> sizes;
  for (KwpFrame* f : frames) {
    auto* eq = f != nullptr ? EquationFrameContent::equationOf(f) : nullptr;
    ASSERT_NE(eq, nullptr);
    ASSERT_NE(eq->root(), nullptr);
    ASSERT_FALSE(eq->root()->m_children.empty());
    sizes.push_back(eq->root()->m_children.front()->fontSize());
  }
  EXPECT_EQ(sizes, (std::vector<int32_t>{12, 20, 8}));
}

TEST_F(DocxEquationTest, EquationParagraphsTakeTheirJustification) {
  open(std::string("<w:p><m:oMathPara") + kMathNs + "><m:oMath>" + mathRun("x") +
       "</m:oMath></m:oMathPara></w:p><w:p><m:oMathPara" + kMathNs +
       "><m:oMathParaPr><m:jc m:val=\"left\"/></m:oMathParaPr><m:oMath>" + mathRun("y") +
       "</m:oMath></m:oMathPara></w:p><w:p><m:oMathPara" + kMathNs +
       "><m:oMathParaPr><m:jc m:val=\"right\"/></m:oMathParaPr><m:oMath>" + mathRun("z") +
       "</m:oMath></m:oMathPara></w:p>");
  std::vector<int32_t> aligns;
  for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
    aligns.push_back(doc()->m_paraProps.getAt(l->m_nParaIndex).align & 0x0F);
  }
  ASSERT_GE(aligns.size(), 3u);
  EXPECT_EQ(aligns[0], 2);
  EXPECT_EQ(aligns[1], 0);
  EXPECT_EQ(aligns[2], 1);
}

TEST_F(DocxEquationTest, AnEmptyOrBrokenEquationLeavesNoFrame) {
  open(std::string("<w:p>") + textRun("t") + "<m:oMath" + kMathNs + "/><m:oMath" + kMathNs +
       "><m:zz/></m:oMath></w:p>");
  EXPECT_TRUE(objectFrames().empty());
}

}  // namespace

namespace {

// A duplicated equation frame owns an equation of its own: it outlives the
// frame it was copied from and answers the same extents and outline.
TEST_F(DocxEquationTest, ADuplicatedEquationFrameOwnsItsOwnEquation) {
  open("<w:p><m:oMath" + std::string(kMathNs) + "><m:d><m:e><m:sSup><m:e>" + mathRun("x") +
       "</m:e><m:sup>" + mathRun("2") + "</m:sup></m:sSup></m:e></m:d></m:oMath></w:p>");
  std::vector<KwpFrame*> frames = objectFrames();
  ASSERT_EQ(frames.size(), 1u);
  auto* source = EquationFrameContent::equationOf(frames[0]);
  ASSERT_NE(source, nullptr);
  const std::string outline = MathOutline(source->tree());
  const int32_t width = source->width(), height = source->height();
  KwpFrame* copy = frames[0]->duplicate();
  ASSERT_NE(copy, nullptr);
  auto* own = EquationFrameContent::equationOf(copy);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, source);
  // The source's tree goes away with its content; the copy still measures.
  frames[0]->setContent(nullptr);
  EXPECT_EQ(MathOutline(own->tree()), outline);
  own->root()->m_box = KrRect(0, 0, 0, 0);
  EXPECT_EQ(own->width(), width);
  EXPECT_EQ(own->height(), height);
  delete copy;
}

}  // namespace

namespace {

// The settings part's m:mathPr: every element inside it is kept as a
// record in document order, with its attributes; the other settings are
// still read around it.
TEST_F(DocxEquationTest, MathSettingsAreKeptAsRecords) {
  std::string xml = std::string("<w:settings") +
                    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"" +
                    kMathNs + "><m:mathPr><m:mathFont m:val=\"Cambria Math\"/><m:brkBin m:val=\"before\"/>"
                    "<m:dispDef/><m:lMargin m:val=\"0\"/><m:defJc m:val=\"centerGroup\"/></m:mathPr>"
                    "<w:defaultTabStop w:val=\"360\"/></w:settings>";
  DocxSettings settings;
  XmlReader* context = new XmlReader();
  XmlReader::reset(context);
  KrMemStream stream(reinterpret_cast<uint8_t*>(&xml[0]), static_cast<int32_t>(xml.size()));
  XmlHandlerBinding binding = {&settings, 0, 0};
  const bool ok = XmlReader::parse(&stream, &binding, context);
  context->stream = nullptr;
  XmlReader::release(context);
  delete context;
  ASSERT_TRUE(ok);
  const std::vector<OmmlRecord>& r = settings.mathPr.records;
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].name, "m:mathFont");
  ASSERT_NE(r[0].value(), nullptr);
  EXPECT_STREQ(r[0].value(), "Cambria Math");
  EXPECT_EQ(r[2].name, "m:dispDef");
  EXPECT_TRUE(r[2].attributes.empty());
  EXPECT_STREQ(r[4].value(), "centerGroup");
  EXPECT_EQ(settings.defaultTabStop, 360);
  EXPECT_EQ(settings.mathPr.dropped, 0);
}

}  // namespace

namespace {

// Records where text is drawn: each run (one glyph here) and the top of its
// glyph cell.
class TextTops : public KrPainter {
 public:
  std::vector<std::pair<std::string, int32_t>> runs;
  int32_t drawText(const KrString* text, int32_t, int32_t y, int32_t) override {
    std::string s;
    for (int32_t i = 0; text != nullptr && i < text->length(); ++i)
      s += static_cast<char>(text->at(i).ucs & 0x7F);
    runs.emplace_back(s, y);
    return 1;
  }
  bool fillRect(int32_t, int32_t, int32_t, int32_t) override { return true; }
  void fillSolidRect(int32_t, int32_t, int32_t, int32_t, uint32_t) override {}
  void drawLine(int32_t, int32_t, int32_t, int32_t) override {}
  int32_t topOf(const std::string& s) const {
    for (const auto& r : runs)
      if (r.first.find(s) != std::string::npos) return r.second;
    return INT32_MIN;
  }
};

// An inline fraction stands on the text's baseline, the numerator above it
// and the denominator below, and the line is deep enough that the next line
// starts under the denominator.
TEST_F(DocxEquationTest, AnInlineFractionStraddlesTheBaselineOfItsLine) {
  open("<w:p>" + textRun("before") + "<m:oMath" + kMathNs + "><m:f><m:num>" + mathRun("q") +
       "</m:num><m:den>" + mathRun("z") + "</m:den></m:f></m:oMath>" + textRun("after") +
       "</w:p><w:p>" + textRun("next") + "</w:p>");
  std::vector<KwpFrame*> frames = objectFrames();
  ASSERT_EQ(frames.size(), 1u);
  KwpFrame* f = frames[0];
  KwpLine* line = f->m_pAnchorLine;
  ASSERT_NE(line, nullptr);
  int32_t above = 0, below = 0, descent = 0;
  ASSERT_TRUE(KwpLayout::inlineEquationSplit(f, &above, &below, &descent));
  EXPECT_GT(below, descent);  // a fraction hangs well below its font's descent
  const KwpFrame* body = line->ownerFrame();
  ASSERT_NE(body, nullptr);
  // The text is drawn with its face's em box (ascent 0.86, descent 0.145)
  // centred in the room of its size above the laid-out baseline, a single
  // line's spacing below it: the equation's baseline is the one drawn.
  const int32_t size = KwpChar::recordIn(&doc()->m_charProps, line->getAt(0)->propIndex).size;
  const int32_t baseline =
      body->m_rect.top + line->m_nTop - static_cast<int32_t>(std::lround(size * (1.0 - 0.86 + 0.145) / 2));
  EXPECT_EQ(f->m_rect.top + above, baseline);
  EXPECT_LT(f->m_rect.top, baseline);
  EXPECT_GT(f->m_rect.bottom, baseline);
  KwpLine* next = line->nextInFlow();
  ASSERT_NE(next, nullptr);
  EXPECT_GE(body->m_rect.top + next->m_nTop - next->m_nExtentA, f->m_rect.bottom);

  // Painted: the numerator's glyphs start above the text's, the
  // denominator's below them.
  KwpPage* page = doc()->getPageAt(1);
  ASSERT_NE(page, nullptr);
  TextTops painter;
  KrViewport vp = doc()->m_viewport;
  vp.dpiX = vp.dpiY = 144;
  vp.zoom = 10000;
  page->draw(&doc()->m_view, &painter, &vp, true, false, false, false);
  const int32_t text = painter.topOf("b");
  const int32_t num = painter.topOf("q");
  const int32_t den = painter.topOf("z");
  ASSERT_NE(text, INT32_MIN);
  ASSERT_NE(num, INT32_MIN);
  ASSERT_NE(den, INT32_MIN);
  EXPECT_LT(num, text);
  EXPECT_GT(den, text);
}

// A run's position raises or lowers its text and an inline equation by as
// much, in an exact line as elsewhere: a fraction lowered by 14 points in a
// 13-point exact line stands 14 points below where it stands unlowered.
TEST_F(DocxEquationTest, RaisedAndLoweredRunsStandOffTheBaseline) {
  const int32_t kPositions[] = {0, -28, 10};  // half-points
  const std::string exact = "<w:pPr><w:spacing w:line=\"260\" w:lineRule=\"exact\"/></w:pPr>";
  std::string body;
  for (int32_t position : kPositions) {
    const std::string rPr = "<w:rPr><w:position w:val=\"" + std::to_string(position) + "\"/></w:rPr>";
    body += "<w:p>" + exact + textRun("text") + "<m:oMath" + kMathNs + "><m:f><m:num><m:r>" + rPr +
            "<m:t>a</m:t></m:r></m:num><m:den><m:r>" + rPr + "<m:t>b</m:t></m:r></m:den></m:f></m:oMath>" +
            textRun("after") + "</w:p>";
  }
  body += "<w:p><w:r><w:t>m</w:t></w:r><w:r><w:rPr><w:position w:val=\"12\"/></w:rPr><w:t>u</w:t></w:r>"
          "<w:r><w:rPr><w:position w:val=\"-12\"/></w:rPr><w:t>d</w:t></w:r></w:p>";
  open(body);
  std::vector<KwpFrame*> frames = objectFrames();
  ASSERT_EQ(frames.size(), std::size(kPositions));
  std::vector<int32_t> offsets;  // each frame's top below its line's baseline
  for (KwpFrame* f : frames) {
    ASSERT_NE(f, nullptr);
    KwpLine* line = f->m_pAnchorLine;
    ASSERT_NE(line, nullptr);
    ASSERT_NE(line->ownerFrame(), nullptr);
    offsets.push_back(f->m_rect.top - (line->ownerFrame()->m_rect.top + line->m_nTop));
  }
  for (size_t i = 1; i < offsets.size(); ++i) {
    EXPECT_EQ(offsets[i] - offsets[0], -kPositions[i] * 10) << kPositions[i];
  }

  KwpPage* page = doc()->getPageAt(1);
  ASSERT_NE(page, nullptr);
  TextTops painter;
  KrViewport vp = doc()->m_viewport;
  vp.dpiX = vp.dpiY = 144;
  vp.zoom = 10000;
  page->draw(&doc()->m_view, &painter, &vp, true, false, false, false);
  const int32_t plain = painter.topOf("m");
  ASSERT_NE(plain, INT32_MIN);
  ASSERT_NE(painter.topOf("u"), INT32_MIN);
  ASSERT_NE(painter.topOf("d"), INT32_MIN);
  const int32_t shift = KwpLayout::toDevicePixels(&vp, 120, false);
  EXPECT_GT(shift, 0);
  EXPECT_EQ(painter.topOf("u"), plain - shift);
  EXPECT_EQ(painter.topOf("d"), plain + shift);
}

}  // namespace
