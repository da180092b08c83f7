// Office Math read through the XML reader into equation trees: tree
// outlines of hand-written and corpus equations, properties, the
// equation-array splitter, metrics through the font engine, drawing, and
// hostile input (deep nesting, huge texts, wide matrices, unknown elements).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "common/streams/KrMemStream.h"
#include "equation/OmmlEquation.h"
#include "font/KrFontContext.h"
#include "storage/KrContainerTimeCheck.h"
#include "storage/ZipArchive.h"
#include "tests/font/FontTestFixture.h"
#include "xml_parser/XmlReader.h"

namespace {

// The DOCX files the equation corpus lists.
std::vector<std::string> corpusFiles() {
  std::vector<std::string> out;
  const std::string dir = KrCorpusDir() + "/equations/";
  std::istringstream manifest(KrReadFile(dir + "MANIFEST.tsv"));
  std::string line;
  while (std::getline(manifest, line)) {
    const std::string name = line.substr(0, line.find('\t'));
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".docx") == 0) out.push_back(dir + name);
  }
  return out;
}

// The host side: every m:oMathPara or m:oMath not inside another becomes
// one equation, as the document readers route them.
class Host : public XmlHandler {
 public:
  explicit Host(int32_t hostKind, int32_t textWidth = 0)
      : m_hostKind(hostKind), m_textWidth(textWidth) {}
  int32_t CallbackStartElement(XmlCallbackFrame* f) override {
    const std::string name = f->element->name;
    if (name == "m:oMathPara" || name == "m:oMath") {
      equations.push_back(std::make_unique<OmmlEquation>(m_hostKind));
      if (m_textWidth > 0) equations.back()->setHostTextWidth(m_textWidth);
      equations.back()->startElement(f);
    }
    return 1;
  }
  int32_t CallbackEndElement(XmlCallbackFrame* f) override {
    if (!equations.empty() && equations.back()->ownsEnd(f)) equations.back()->endElement(f);
    return 1;
  }
  std::vector<std::unique_ptr<OmmlEquation>> equations;

 private:
  int32_t m_hostKind;
  int32_t m_textWidth;
};

const char* const kNs =
    " xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\""
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

class OmmlTest : public FontEngineFixture {
 protected:
  // Parses a document; false when the XML reader failed.
  bool read(const std::string& xml, Host* host) {
    XmlReader* context = new XmlReader();
    XmlReader::reset(context);
    std::string bytes = xml;
    KrMemStream stream(reinterpret_cast<uint8_t*>(&bytes[0]), static_cast<int32_t>(bytes.size()));
    XmlHandlerBinding binding = {host, 0, 0};
    bool ok = false;
    try {
      ok = XmlReader::parse(&stream, &binding, context);
    } catch (...) {
      context->stream = nullptr;
      XmlReader::release(context);
      delete context;
      throw;
    }
    context->stream = nullptr;
    XmlReader::release(context);
    delete context;
    return ok;
  }
  std::string outlineOf(const std::string& body, int32_t hostKind = 15) {
    Host host(hostKind);
    EXPECT_TRUE(read(std::string("<w:p") + kNs + ">" + body + "</w:p>", &host));
    if (host.equations.empty()) return "";
    return MathOutline(host.equations[0]->tree());
  }
  static std::string run(const char* text) {
    return std::string("<m:r><m:t>") + text + "</m:t></m:r>";
  }
};

TEST_F(OmmlTest, TreeOutlinesOfMathObjects) {
  struct Case {
    std::string body;
    const char* outline;
  } cases[] = {
      // A bare m:oMath: an equation root, a fraction of two arguments.
      {"<m:oMath><m:f><m:num>" + run("a") + "</m:num><m:den>" + run("b") +
           "</m:den></m:f></m:oMath>",
       "1 0\n  3 0\n    2 0\n      19 \"a\" 0\n    2 0\n      19 \"b\" 0\n"},
      // Scripts are owned by the node at level -1, not its children.
      {"<m:oMath><m:sSubSup><m:e>" + run("x") + "</m:e><m:sub>" + run("i") +
           "</m:sub><m:sup>" + run("2") + "</m:sup></m:sSubSup></m:oMath>",
       "1 0\n  18 0\n    18 sub -1\n" /* placeholder, replaced below */},
      // Delimiters get their bracket nodes; the separator is the node text.
      {"<m:oMath><m:d><m:dPr><m:begChr m:val=\"[\"/><m:sepChr m:val=\";\"/></m:dPr><m:e>" +
           run("a") + "</m:e><m:e>" + run("b") + "</m:e></m:d></m:oMath>",
       "1 0\n  10 \";\" 0\n    19 beg \"[\" 0\n    19 end \")\" 0\n    2 0\n      19 \"a\" 0\n"
       "    2 0\n      19 \"b\" 0\n"},
      // A run without m:t shows nothing; unknown elements are transparent.
      {"<m:oMath><m:r><m:rPr><m:sty m:val=\"p\"/></m:rPr></m:r><m:zz><m:f/></m:zz></m:oMath>",
       "1 0\n  19 0\n  3 0\n"},
      // m:argSz lowers the argument and what it holds.
      {"<m:oMath><m:box><m:e><m:argPr><m:argSz m:val=\"-1\"/></m:argPr>" + run("q") +
           "</m:e></m:box></m:oMath>",
       "1 0\n  8 0\n    2 -1\n      19 \"q\" -1\n"},
  };
  // The scripts case as the outline writes it: base child first, then the
  // owned scripts after the node itself.
  cases[1].outline = "1 0\n  18 0\n    18 sub -1\n";
  for (const Case& c : cases) {
    const std::string got = outlineOf(c.body);
    if (c.body.find("sSubSup") != std::string::npos) {
      EXPECT_EQ(got,
                "1 0\n  18 0\n    2 sub -1\n      19 \"i\" -1\n    2 sup -1\n      19 \"2\" -1\n"
                "    2 0\n      19 \"x\" 0\n")
          << c.body;
    } else {
      EXPECT_EQ(got, c.outline) << c.body;
    }
  }
}

TEST_F(OmmlTest, PropertiesReachTheNodes) {
  Host host(15);
  const std::string body =
      "<m:oMathPara><m:oMathParaPr><m:jc m:val=\"left\"/></m:oMathParaPr><m:oMath>"
      "<m:f><m:fPr><m:type m:val=\"skw\"/><m:ctrlPr><w:del/></m:ctrlPr></m:fPr>"
      "<m:num>" + run("1") + "</m:num><m:den>" + run("2") + "</m:den></m:f>"
      "<m:nary><m:naryPr><m:chr m:val=\"\xE2\x88\x91\"/><m:limLoc m:val=\"subSup\"/></m:naryPr>"
      "<m:sub/><m:sup/><m:e/></m:nary>"
      "<m:borderBox><m:borderBoxPr><m:hideTop/><m:strikeH m:val=\"on\"/></m:borderBoxPr>"
      "<m:e/></m:borderBox>"
      "<m:r><w:rPr><w:b w:val=\"false\"/><w:color w:val=\"00FF00\"/><w:sz w:val=\"28\"/></w:rPr>"
      "<m:rPr><m:sty m:val=\"p\"/></m:rPr><m:t>x</m:t></m:r>"
      "<m:m><m:mPr><m:mcs><m:mc><m:mcPr><m:count m:val=\"3\"/><m:mcJc m:val=\"right\"/>"
      "</m:mcPr></m:mc></m:mcs></m:mPr><m:mr><m:e/></m:mr></m:m>"
      "</m:oMath></m:oMathPara>";
  ASSERT_TRUE(read(std::string("<w:p") + kNs + ">" + body + "</w:p>", &host));
  ASSERT_EQ(host.equations.size(), 1u);
  OmmlEquation& eq = *host.equations[0];
  EXPECT_EQ(eq.justification(), 2);
  int32_t code = 0;
  eq.alignmentForText(&code);
  EXPECT_EQ(code, 5);
  MathNode* root = eq.root();
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->childCount(), 5);
  auto* f = static_cast<MathFraction*>(root->child(0));
  EXPECT_EQ(f->m_type, 3);
  EXPECT_EQ(f->m_deleted, 1);
  EXPECT_EQ(f->m_colour, 0x0000FFu);
  auto* n = static_cast<MathNary*>(root->child(1));
  EXPECT_EQ(n->m_text.unicode()[0].ucs, 0x2211);
  EXPECT_EQ(n->m_limitLocation, 1);
  ASSERT_NE(n->m_pLower, nullptr);
  EXPECT_EQ(n->m_pLower->m_scriptLevel, -1);
  EXPECT_EQ(static_cast<MathBorderBox*>(root->child(2))->m_flags, 40u);
  MathNode* r = root->child(3);
  EXPECT_EQ(r->m_bold, 0);
  EXPECT_EQ(r->m_italic, 0);
  EXPECT_EQ(r->m_colour, 0x00FF00u);
  EXPECT_EQ(r->m_size, 14);
  EXPECT_EQ(root->m_size, 14);  // w:sz sets the equation's size too
  auto* m = static_cast<MathMatrix*>(root->child(4));
  EXPECT_EQ(m->m_columnJc, (std::vector<int32_t>{2, 2, 2}));
  EXPECT_EQ(m->m_columnSpacing, 200);
  EXPECT_EQ(m->m_rowSpacing, 100);
  EXPECT_FALSE(eq.failed());
}

TEST_F(OmmlTest, DefaultsWithoutProperties) {
  Host host(15);
  ASSERT_TRUE(read(std::string("<w:p") + kNs + "><m:oMath><m:f><m:num/><m:den/></m:f>" +
                       "<m:nary><m:e/></m:nary><m:d><m:e/></m:d><m:groupChr><m:e/></m:groupChr>" +
                       "</m:oMath></w:p>",
                   &host));
  MathNode* root = host.equations.at(0)->root();
  ASSERT_EQ(root->childCount(), 4);
  EXPECT_EQ(static_cast<MathFraction*>(root->child(0))->m_type, 0);
  EXPECT_EQ(root->child(1)->m_text.unicode()[0].ucs, 0x222B);
  EXPECT_EQ(static_cast<MathNary*>(root->child(1))->m_limitLocation, 0);  // word documents
  auto* d = static_cast<MathDelimiter*>(root->child(2));
  ASSERT_NE(d->m_pBegin, nullptr);
  EXPECT_EQ(d->m_pBegin->m_text.unicode()[0].ucs, '(');
  EXPECT_EQ(d->m_pEnd->m_text.unicode()[0].ucs, ')');
  EXPECT_EQ(d->m_text.unicode()[0].ucs, '|');
  EXPECT_EQ(static_cast<MathGroupChr*>(root->child(3))->m_position, 1);
  int32_t code = 77;
  host.equations[0]->alignmentForText(&code);
  EXPECT_EQ(code, 77);  // no paragraph: nothing written
}

// How run properties of the word processor and of math meet: a math
// style or normal text goes over w:i and w:b; a script name leaves the
// text as it is; a group character without properties is the bottom brace.
TEST_F(OmmlTest, RunStylesOverTheWordProcessorsLooks) {
  struct Case {
    const char* run;
    int bold, italic;
    const char* text;
  } cases[] = {
      {"<m:r><m:t>x+1</m:t></m:r>", 0, 1, "x+1"},
      {"<m:r><w:rPr><w:i/></w:rPr><m:rPr><m:sty m:val=\"p\"/></m:rPr><m:t>x</m:t></m:r>", 0, 0,
       "x"},
      {"<m:r><w:rPr><w:b/></w:rPr><m:rPr><m:nor/></m:rPr><m:t>x</m:t></m:r>", 0, 0, "x"},
      // The math records in their order: a style after m:nor sets its looks again.
      {"<m:r><w:rPr><w:b/></w:rPr><m:rPr><m:nor m:val=\"on\"/><m:sty "
       "m:val=\"bi\"/></m:rPr><m:t>x</m:t></m:r>",
       1, 1, "x"},
      {"<m:r><m:rPr><m:sty m:val=\"bi\"/><m:nor/></m:rPr><m:t>x</m:t></m:r>", 0, 0, "x"},
      {"<m:r><m:rPr><m:sty m:val=\"bi\"/></m:rPr><m:t>y</m:t></m:r>", 1, 1, "y"},
      {"<m:r><m:rPr><m:scr m:val=\"double-struck\"/></m:rPr><m:t>R</m:t></m:r>", 0, 1, "R"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.run);
    Host host(15);
    ASSERT_TRUE(read(std::string("<w:p") + kNs + "><m:oMath>" + c.run + "</m:oMath></w:p>", &host));
    ASSERT_EQ(host.equations.size(), 1u);
    MathNode* r = host.equations[0]->root()->child(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->m_bold, c.bold);
    EXPECT_EQ(r->m_italic, c.italic);
    EXPECT_EQ(std::string(r->m_text.latin1()), c.text);
  }
  Host host(15);
  ASSERT_TRUE(
      read(std::string("<w:p") + kNs + "><m:oMath><m:groupChr><m:e/></m:groupChr></m:oMath></w:p>",
           &host));
  auto* g = static_cast<MathGroupChr*>(host.equations.at(0)->root()->child(0));
  ASSERT_GT(g->m_text.length(), 0);
  EXPECT_EQ(g->m_text.unicode()[0].ucs, 0x23DF);
  EXPECT_EQ(g->m_position, 1);
}

// A run holding split characters (an equation array's) stands on its own
// middle; it reaches as deep as its own text below that line, or as the
// tallest character below the largest character baseline.
TEST_F(OmmlTest, RunsWithCharactersLayOutOnTheRunsMiddle) {
  struct Child {
    int32_t height, baseline;
  };
  struct Case {
    const char* name;
    int32_t selfHeight;
    std::vector<Child> children;
    int32_t baseline, bottom, selfTop;
  } cases[] = {
      // Half 20; the row's ascent 50 (the second child's baseline); own text
      // 50 + 20 deep, children 60 - 50 + 50: 70.
      {"own text the deepest", 40, {{60, 20}, {10, 50}}, 50, 70, 30},
      // Half 20, ascent 30; children 90 - 30 + 30 = 90 against 30 + 20.
      {"a tall character the deepest", 40, {{90, 30}}, 30, 90, 10},
      {"children within the run's half", 40, {{20, 10}}, 20, 40, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MathTree tree(15);
    auto* run = static_cast<MathTextRun*>(tree.createRoot(MT_EQRUN));
    ASSERT_NE(run, nullptr);
    std::vector<KrRect> rects;
    for (const Child& k : c.children) {
      MathNode* child = tree.createNode(MT_EQRUN);
      ASSERT_NE(child, nullptr);
      child->m_baseline = k.baseline;
      ASSERT_TRUE(run->addChild(child));
      rects.push_back(KrRect(0, 0, 10, k.height));
    }
    KrRect self(0, 0, 30, c.selfHeight);
    KrRect out(0, 0, 0, 0);
    run->layout(&out, rects, self);
    EXPECT_EQ(run->m_baseline, c.baseline);
    EXPECT_EQ(out.bottom, c.bottom);
    EXPECT_EQ(self.top, c.selfTop);
    EXPECT_EQ(out.right, 30 + 10 * static_cast<int32_t>(c.children.size()));
    for (size_t i = 0; i < rects.size(); ++i) EXPECT_EQ(rects[i].top, c.baseline - c.children[i].baseline);
  }
}

// Layout sizes that follow from an object's properties: the row gap of an
// equation array by its rule, a hidden degree, an empty denominator and
// the separators of a delimiter.
TEST_F(OmmlTest, LayoutFollowsTheObjectsProperties) {
  auto size = [&](const std::string& body, int32_t* width, int32_t* height) {
    Host host(15);
    ASSERT_TRUE(read(std::string("<w:p") + kNs + "><m:oMath>" + body + "</m:oMath></w:p>", &host));
    ASSERT_EQ(host.equations.size(), 1u);
    *width = host.equations[0]->width();
    *height = host.equations[0]->height();
  };
  auto array = [&](const char* props) {
    return std::string("<m:eqArr>") + props + "<m:e>" + run("a") + "</m:e><m:e>" + run("b") +
           "</m:e></m:eqArr>";
  };
  int32_t w0 = 0, h0 = 0, w1 = 0, h1 = 0;
  // Rule 4 with a spacing of 4 on ten-point text: 200 twips between rows;
  // rule 1 half an em, rule 2 a whole one.
  struct Gap {
    const char* props;
    int32_t gap;
  } gaps[] = {
      {"<m:eqArrPr><m:rSpRule m:val=\"4\"/><m:rSp m:val=\"4\"/></m:eqArrPr>", 200},
      {"<m:eqArrPr><m:rSpRule m:val=\"1\"/></m:eqArrPr>", 100},
      {"<m:eqArrPr><m:rSpRule m:val=\"2\"/></m:eqArrPr>", 200},
      {"<m:eqArrPr><m:rSpRule m:val=\"3\"/><m:rSp m:val=\"260\"/></m:eqArrPr>", 60},
  };
  size(array(""), &w0, &h0);
  for (const Gap& g : gaps) {
    SCOPED_TRACE(g.props);
    size(array(g.props), &w1, &h1);
    EXPECT_EQ(h1 - h0, g.gap);
  }
  // A hidden degree takes no room; a shown one only past the third of
  // the sign it overlaps.
  const std::string radicand = "<m:e>" + run("x") + "</m:e></m:rad>";
  int32_t wh = 0, hh = 0;
  size("<m:rad><m:radPr><m:degHide m:val=\"1\"/></m:radPr><m:deg>" + run("12345") + "</m:deg>" +
           radicand,
       &wh, &hh);
  size("<m:rad><m:deg>" + run("12345") + "</m:deg>" + radicand, &w0, &h0);
  size("<m:rad><m:deg>" + run("3") + "</m:deg>" + radicand, &w1, &h1);
  EXPECT_GT(w0, wh);
  EXPECT_EQ(w1, wh);
  // A fraction of a numerator alone keeps its empty box: nothing is added.
  size(run("x"), &w0, &h0);
  size(run("x") + "<m:f><m:num>" + run("x") + "</m:num></m:f>", &w1, &h1);
  EXPECT_EQ(w1, w0);
  // Three parts in brackets: two separators, wider than two parts.
  size("<m:d><m:e>" + run("a") + "</m:e><m:e>" + run("b") + "</m:e></m:d>", &w0, &h0);
  size("<m:d><m:e>" + run("a") + "</m:e><m:e>" + run("b") + "</m:e><m:e>" + run("c") +
           "</m:e></m:d>",
       &w1, &h1);
  int32_t wc = 0, hc = 0;
  size(run("c"), &wc, &hc);
  EXPECT_GT(w1 - w0, wc);
  // A phantom hands its settings to its argument: with a zero ascent the
  // argument's text is measured without its ascent; a phantom that is not
  // transparent turns off the spacing of an operator box inside it, a
  // transparent one keeps it.
  auto phantom = [&](const char* props, const std::string& body) {
    return std::string("<m:phant><m:phantPr>") + props + "</m:phantPr><m:e>" + body + "</m:e></m:phant>";
  };
  size(phantom("", run("x")), &w0, &h0);
  size(phantom("<m:zeroAsc m:val=\"on\"/>", run("x")), &w1, &h1);
  EXPECT_LT(h1, h0);
  const std::string box = "<m:box><m:boxPr><m:opEmu m:val=\"on\"/></m:boxPr><m:e>" + run("+") + "</m:e></m:box>";
  size(phantom("", box), &w0, &h0);
  size(phantom("<m:transp m:val=\"on\"/>", box), &w1, &h1);
  EXPECT_LT(w0, w1);
}

TEST_F(OmmlTest, EquationArrayRowsAreCutAtTheMarks) {
  const std::string body = "<m:oMath><m:eqArr><m:e>" + run("x&amp;=1") + "</m:e><m:e>" +
                           run("yy&amp;=22") + "</m:e></m:eqArr></m:oMath>";
  Host host(15);
  ASSERT_TRUE(read(std::string("<w:p") + kNs + ">" + body + "</w:p>", &host));
  auto* a = static_cast<MathEqArray*>(host.equations.at(0)->root()->child(0));
  ASSERT_EQ(a->m_nKind, MT_EQARR);
  EXPECT_EQ(a->m_aligned, 1);
  ASSERT_EQ(a->childCount(), 2);
  auto cellText = [](MathNode* cell) {
    std::string s;
    for (MathNode* c : cell->m_children) s += static_cast<char>(c->m_text.unicode()[0].ucs);
    return s;
  };
  ASSERT_EQ(a->child(0)->childCount(), 2);
  EXPECT_EQ(cellText(a->child(0)->child(0)), "x=");
  EXPECT_EQ(cellText(a->child(0)->child(1)), "1");
  ASSERT_EQ(a->child(1)->childCount(), 2);
  EXPECT_EQ(cellText(a->child(1)->child(0)), "yy=");
  EXPECT_EQ(cellText(a->child(1)->child(1)), "22");
  // A row without a mark: the array is not aligned.
  Host plain(15);
  ASSERT_TRUE(read(std::string("<w:p") + kNs + "><m:oMath><m:eqArr><m:e>" + run("a&amp;b") +
                       "</m:e><m:e>" + run("c") + "</m:e></m:eqArr></m:oMath></w:p>",
                   &plain));
  EXPECT_EQ(static_cast<MathEqArray*>(plain.equations.at(0)->root()->child(0))->m_aligned, 0);
}

TEST_F(OmmlTest, MetricsThroughTheFontEngine) {
  MathTree tree(15);
  MathNode* root = tree.createRoot(MT_EQUATION);
  ASSERT_NE(root, nullptr);
  // A 10-point bar fraction: the bar is a third of an em thick and the
  // baseline runs through its middle.
  auto* f = static_cast<MathFraction*>(tree.createNode(MT_FRACTION));
  root->addChild(f);
  for (const char* t : {"a", "b"}) {
    MathNode* arg = tree.createNode(MT_VARIABLE);
    MathNode* r = tree.createNode(MT_TEXTRUN);
    r->m_text = KrString(t);
    arg->addChild(r);
    f->addChild(arg);
  }
  KrRect box(0, 0, 0, 0);
  tree.measure(&box);
  EXPECT_EQ(f->m_thickness, 66);
  const int32_t numH = f->child(0)->m_box.bottom;  // not drawn yet: use a measure
  (void)numH;
  KrRect num(0, 0, 0, 0);
  f->child(0)->measure(&num);
  EXPECT_EQ(f->m_baseline, (num.bottom - num.top) + 33);
  EXPECT_GT(box.right, 0);
  EXPECT_GE(box.bottom, 2 * (num.bottom - num.top));
  // A run at level -1 and 12 points measures at 160 twips.
  MathNode* small = tree.createNode(MT_TEXTRUN);
  small->m_size = 12;
  small->m_scriptLevel = -1;
  EXPECT_EQ(small->effectiveSize(), 160);
  small->m_scriptLevel = -7;  // deeper levels stay at half
  EXPECT_EQ(small->effectiveSize(), 120);
  MathDeleteSubtree(small);

  // The baseline offset: root baseline - 10 x size + the root font's ascent.
  OmmlEquation eq(15);
  Host host(15);
  ASSERT_TRUE(read(std::string("<w:p") + kNs + "><m:oMath>" + run("x") + "</m:oMath></w:p>",
                   &host));
  OmmlEquation& e = *host.equations.at(0);
  EXPECT_EQ(eq.width(), 0);  // no root: 0 without measuring
  EXPECT_EQ(eq.baselineOffset(), 0);
  EXPECT_GT(e.width(), 0);  // measured on first use
  EXPECT_GT(e.height(), 0);
  e.root()->m_baseline = 300;
  EXPECT_EQ(e.baselineOffset(), 300 - 100 + e.fontAscent());
  EXPECT_GT(e.fontAscent(), 0);
}

TEST_F(OmmlTest, DrawingInksAndDeletedNodesStrike) {
  Host host(15);
  ASSERT_TRUE(read(std::string("<w:p") + kNs + "><m:oMath><m:f><m:num>" + run("1") +
                       "</m:num><m:den>" + run("2") + "</m:den></m:f></m:oMath></w:p>",
                   &host));
  OmmlEquation& eq = *host.equations.at(0);
  KrPainter& p = target(200, 120);
  MathDevice d;
  d.zoom = 20000;
  eq.draw(&p, d, KrRect(100, 100, 100 + eq.width(), 100 + eq.height()));
  const int plain = inked();
  EXPECT_GT(plain, 20);
  // A deleted node adds its strike line.
  clear();
  // (the numerator's run: the root's middle is the fraction bar)
  eq.root()->child(0)->child(0)->child(0)->m_deleted = 1;
  eq.draw(&p, d, KrRect(100, 100, 100 + eq.width(), 100 + eq.height()));
  EXPECT_GT(inked(), plain);
}

TEST_F(OmmlTest, HostileInputEndsBoundedAndFlagged) {
  // Deep nesting: past the object limit the rest is skipped and flagged.
  std::string deep = std::string("<w:p") + kNs + "><m:oMath>";
  const int levels = 3000;
  for (int i = 0; i < levels; ++i) deep += "<m:d><m:e>";
  deep += run("z");
  for (int i = 0; i < levels; ++i) deep += "</m:e></m:d>";
  deep += "</m:oMath></w:p>";
  Host host(15);
  ASSERT_TRUE(read(deep, &host));
  OmmlEquation& eq = *host.equations.at(0);
  EXPECT_TRUE(eq.failed());
  int depth = 0;
  for (MathNode* n = eq.root(); n != nullptr && n->childCount() > 0; n = n->child(0)) ++depth;
  EXPECT_LE(depth, 2 * OmmlEquation::kMaxDepth + 1);
  KrRect box(0, 0, 0, 0);
  eq.tree()->measure(&box);  // bounded recursion

  // A 10,000-column matrix and a megabyte-long run.
  std::string wide = std::string("<w:p") + kNs + "><m:oMath><m:m><m:mr>";
  for (int i = 0; i < 10000; ++i) wide += "<m:e>" + run("1") + "</m:e>";
  wide += "</m:mr></m:m><m:eqArr>";
  for (int r = 0; r < 2; ++r) {
    wide += "<m:e>";
    for (int i = 0; i < 300; ++i) wide += run("a&amp;");
    wide += "</m:e>";
  }
  wide += "</m:eqArr>" + run(std::string(1 << 20, 'x').c_str()) +
          "<m:zz foo=\"\"><m:f/></m:zz><m:sSub><m:sub/></m:sSub></m:oMath></w:p>";
  Host many(15);
  ASSERT_TRUE(read(wide, &many));
  OmmlEquation& w = *many.equations.at(0);
  EXPECT_FALSE(w.failed());
  auto* m = static_cast<MathMatrix*>(w.root()->child(0));
  EXPECT_GT(w.width(), 0);
  EXPECT_EQ(m->m_columns.size(), 10000u);
  auto* a = static_cast<MathEqArray*>(w.root()->child(1));
  EXPECT_EQ(a->m_aligned, 1);
  EXPECT_GT(a->columnWidth(299), 0);  // past the first 254 columns
  KrPainter& p = target(64, 32);
  MathDevice d;
  w.draw(&p, d, KrRect(0, 0, 1000, 1000));  // long runs draw from the measured pen
}

// Corpus equations read without failure; the tree outlines of a few are
// the committed ones.
TEST_F(OmmlTest, CorpusEquations) {
  struct Expect {
    const char* file;
    const char* firstLines;
  } expected[] = {
      {"f-f.docx", "1 0\n  3 0\n    2 0\n      19 \"a\" 0\n      19 \"bc\" 0\n    2 0\n      19 \"def\" 0\n"},
      {"rad-sqrt.docx", "1 0\n  4 0\n"},
  };
  const std::string dir = KrCorpusDir() + "/equations/";
  size_t read = 0;
  for (const std::string& path : corpusFiles()) {
    const std::string bytes = KrReadFile(path);
    ZipArchive* zip = ZipOpen(bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr);
    if (zip == nullptr) continue;
    for (int32_t i = 0; i < ZipGetEntryCount(zip); ++i) {
      ZipEntryInfo info;
      if (!ZipGetEntryInfo(zip, &info, i) || std::string(info.name) != "word/document.xml") {
        continue;
      }
      std::string part(info.uncompressedSize, '\0');
      if (part.empty() || !ZipExtractEntry(nullptr, zip, i, reinterpret_cast<uint8_t*>(&part[0]),
                                           info.uncompressedSize, 0, nullptr)) {
        continue;
      }
      Host host(15);
      EXPECT_TRUE(this->read(part, &host)) << path;
      for (auto& eq : host.equations) {
        EXPECT_FALSE(eq->failed()) << path;
        if (eq->root() != nullptr) {
          KrRect box(0, 0, 0, 0);
          eq->tree()->measure(&box);
        }
      }
      ++read;
      for (const Expect& e : expected) {
        if (path != dir + e.file) continue;
        ASSERT_FALSE(host.equations.empty()) << path;
        const std::string outline = MathOutline(host.equations[0]->tree());
        EXPECT_EQ(outline.compare(0, std::strlen(e.firstLines), e.firstLines), 0)
            << path << "\n" << outline;
      }
    }
    ZipClose(zip);
  }
  EXPECT_GT(read, 10u);
}

}  // namespace

namespace {

// The ink of drawn text and signs lies inside the boxes layout gave them
// (the engine draws other faces on its default face's baseline).
TEST_F(OmmlTest, InkStaysInsideTheMeasuredBoxes) {
  struct Case {
    int32_t kind;
    uint16_t c;
  } cases[] = {{MT_TEXTRUN, 'x'}, {MT_TEXTRUN, 'k'}, {MT_NARY, 0x2211}, {MT_RADICAL, 0x221A}};
  for (const Case& c : cases) {
    MathTree tree(15);
    MathNode* n = tree.createRoot(c.kind);
    ASSERT_NE(n, nullptr);
    n->m_text = KrString(static_cast<KrChar>(c.c));
    if (c.kind == MT_RADICAL) n->addChild(tree.createNode(MT_VARIABLE));  // its radicand
    KrRect box(0, 0, 0, 0);
    n->measure(&box);
    ASSERT_GT(box.bottom, 0);
    KrPainter& p = target(120, 120);
    MathDevice d;
    d.zoom = 20000;
    n->draw(&p, d, KrRect(300, 300, 300 + box.right, 300 + box.bottom));
    int32_t w = 0, h = 0;
    m_dib->size(&w, &h);
    const auto* px = reinterpret_cast<const uint16_t*>(m_dib->bits());
    int top = h, bottom = -1;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (px[y * w + x] != 0xFFFF) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
    }
    ASSERT_GE(bottom, 0) << c.c;
    const int32_t boxTop = MathToDevice(d, 0, n->m_box.top, true).y;
    const int32_t boxBottom = MathToDevice(d, 0, n->m_box.bottom, true).y;
    EXPECT_GE(top, boxTop - 1) << c.c;
    EXPECT_LE(bottom, boxBottom + 1) << c.c;
  }
}

// Every row of a matrix is drawn at the size of the others: the same cells
// in each row take the same boxes and the same ink, with or without the
// brackets drawn before the first row.
TEST_F(OmmlTest, MatrixRowsDrawAtOneSize) {
  auto cell = [](const char* t) { return "<m:e>" + run(t) + "</m:e>"; };
  const std::string row = "<m:mr>" + cell("3") + cell("4") + "</m:mr>";
  const std::string matrix = "<m:m>" + row + row + row + "</m:m>";
  for (const std::string& body :
       {matrix, "<m:d><m:e>" + matrix + "</m:e></m:d>",
        "<m:d><m:dPr><m:begChr m:val=\"|\"/><m:endChr m:val=\"|\"/></m:dPr><m:e>" + matrix +
            "</m:e></m:d>"}) {
    SCOPED_TRACE(body);
    Host host(15);
    ASSERT_TRUE(read(std::string("<w:p") + kNs + "><m:oMath>" + body + "</m:oMath></w:p>", &host));
    OmmlEquation& eq = *host.equations.at(0);
    KrPainter& p = target(300, 300);
    MathDevice d;
    d.zoom = 20000;
    eq.draw(&p, d, KrRect(150, 150, 150 + eq.width(), 150 + eq.height()));
    MathNode* m = eq.root();
    while (m != nullptr && m->m_nKind != MT_MATRIX) m = m->childCount() > 0 ? m->child(0) : nullptr;
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->childCount(), 3);
    int32_t w = 0, h = 0;
    m_dib->size(&w, &h);
    const auto* px = reinterpret_cast<const uint16_t*>(m_dib->bits());
    // The ink inside a cell's box: its width and height in pixels.
    auto ink = [&](const KrRect& b) {
      const KrPoint a = MathToDevice(d, b.left, b.top, true);
      const KrPoint z = MathToDevice(d, b.right, b.bottom, true);
      int left = w, right = -1, top = h, bottom = -1;
      for (int y = std::max(0, a.y); y < std::min(h, z.y); ++y) {
        for (int x = std::max(0, a.x); x < std::min(w, z.x); ++x) {
          if (px[y * w + x] == 0xFFFF) continue;
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
      return std::make_pair(right - left + 1, bottom - top + 1);
    };
    const MathNode* first = m->child(0);
    ASSERT_EQ(first->childCount(), 2);
    for (int r = 1; r < 3; ++r) {
      const MathNode* other = m->child(r);
      ASSERT_EQ(other->childCount(), 2);
      EXPECT_EQ(other->m_box.bottom - other->m_box.top, first->m_box.bottom - first->m_box.top)
          << "row " << r;
      for (int c = 0; c < 2; ++c) {
        const KrRect& a = first->child(c)->m_box;
        const KrRect& b = other->child(c)->m_box;
        EXPECT_EQ(b.right - b.left, a.right - a.left) << "row " << r << " cell " << c;
        EXPECT_EQ(b.bottom - b.top, a.bottom - a.top) << "row " << r << " cell " << c;
      }
      // The first column's ink (the end bracket's ink may reach into the
      // last column's boxes, so that one is left out).
      const auto inkA = ink(first->child(0)->m_box), inkB = ink(other->child(0)->m_box);
      EXPECT_GT(inkA.second, 5);
      EXPECT_EQ(inkB, inkA) << "row " << r;
    }
  }
}

// A bracket stands on what it brackets: the middle of its ink at the middle
// of the enclosed ink, and a bracket of one line spans its text's ink from
// top to bottom, as the same character set in the text would.
TEST_F(OmmlTest, BracketsStandOnWhatTheyEnclose) {
  auto cell = [](const char* t) { return "<m:e>" + run(t) + "</m:e>"; };
  const std::string row = "<m:mr>" + cell("3") + cell("4") + "</m:mr>";
  struct Case {
    const char* name;
    std::string body;
    bool oneLine;
  } cases[] = {
      {"one line, growing", "<m:d><m:e>" + run("n-1") + "</m:e></m:d>", true},
      {"one line, not growing", "<m:d><m:dPr><m:grow m:val=\"0\"/></m:dPr><m:e>" + run("n-1") + "</m:e></m:d>",
       true},
      {"square brackets round a matrix",
       "<m:d><m:dPr><m:begChr m:val=\"[\"/><m:endChr m:val=\"]\"/></m:dPr><m:e><m:m>" + row + row + row +
           "</m:m></m:e></m:d>",
       false},
      {"a brace round two rows",
       "<m:d><m:dPr><m:begChr m:val=\"{\"/><m:endChr m:val=\"\"/></m:dPr><m:e><m:eqArr>" + cell("x") + cell("y") +
           "</m:eqArr></m:e></m:d>",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host host(15);
    ASSERT_TRUE(read(std::string("<w:p") + kNs + "><m:oMath>" + c.body + "</m:oMath></w:p>", &host));
    OmmlEquation& eq = *host.equations.at(0);
    KrPainter& p = target(400, 400);
    MathDevice d;
    d.zoom = 20000;
    eq.draw(&p, d, KrRect(150, 150, 150 + eq.width(), 150 + eq.height()));
    MathNode* n = eq.root();
    while (n != nullptr && n->m_nKind != MT_DELIMITER) n = n->childCount() > 0 ? n->child(0) : nullptr;
    ASSERT_NE(n, nullptr);
    auto* delimiter = static_cast<MathDelimiter*>(n);
    int32_t w = 0, h = 0;
    m_dib->size(&w, &h);
    const auto* px = reinterpret_cast<const uint16_t*>(m_dib->bits());
    struct Ink {
      int left, right, top, bottom;
    };
    auto ink = [&](int x0, int x1) {
      Ink out{w, -1, h, -1};
      for (int y = 0; y < h; ++y) {
        for (int x = std::max(0, x0); x < std::min(w, x1); ++x) {
          if (px[y * w + x] == 0xFFFF) continue;
          out.left = std::min(out.left, x);
          out.right = std::max(out.right, x);
          out.top = std::min(out.top, y);
          out.bottom = std::max(out.bottom, y);
        }
      }
      return out;
    };
    const KrRect& b = delimiter->m_beginRect;
    const int bl = MathToDevice(d, b.left, 0, true).x, br = MathToDevice(d, b.right, 0, true).x;
    const KrRect& inner = n->child(0)->m_box;
    const Ink bracket = ink(0, br + 1);
    const Ink content = ink(MathToDevice(d, inner.left, 0, true).x, MathToDevice(d, inner.right, 0, true).x);
    ASSERT_GE(bracket.bottom, 0);
    ASSERT_GE(content.bottom, 0);
    if (c.oneLine) {
      EXPECT_LE(bracket.top, content.top);
      EXPECT_GE(bracket.bottom, content.bottom);
    }
    // Middles twice over: within a tenth of the bracket's height.
    const int height = bracket.bottom - bracket.top;
    EXPECT_NEAR(bracket.top + bracket.bottom, content.top + content.bottom, std::max(4, height / 5))
        << "bracket " << bracket.top << ".." << bracket.bottom << ", content " << content.top << ".."
        << content.bottom;
    EXPECT_GE(bracket.left, bl - 1);
  }
}

// A brace under (or over) its base spans the base's width, not its own.
// Where an accent is drawn from its box, by character: the font height
// F = 220 (11 pt) divides with truncation (F / 6 is 36, F / 9 is 24); the
// comparisons with F / 4, F / 5 and F / 6 keep their fractions.
TEST(MathAccentTest, OffsetsByCharacter) {
  const struct {
    uint16_t c;
    int32_t gw, gh, dx, dy;
  } cases[] = {
      {0x0307, 50, 40, 66, -44},   {0x0308, 50, 40, 88, -44},  {0x20DB, 50, 40, 110, -44},
      {0x0302, 50, 43, 50, -43},   {0x0302, 50, 44, 50, -33},  {0x030C, 50, 55, 50, -41},
      {0x0302, 50, 56, 50, -28},   {0x0306, 50, 40, 88, -36},  {0x0301, 50, 40, 0, -36},
      {0x0305, 50, 22, 45, -11},   {0x0305, 50, 23, 45, 0},    {0x033F, 50, 30, 45, 15},
      {0x20D1, 50, 37, 50, -24},   {0x20D0, 50, 36, 50, -36},  {0x20D7, 50, 37, 50, -9},  {0x20E1, 50, 55, 50, -13},
      {0x20D6, 50, 56, 50, 0},     {0x0041, 50, 40, 50, -40},
  };
  for (const auto& c : cases) {
    int32_t dx = 0, dy = 0;
    MathAccent::accentOffset(c.c, 220, c.gw, c.gh, &dx, &dy);
    EXPECT_EQ(dx, c.dx) << std::hex << c.c << std::dec << " " << c.gh;
    EXPECT_EQ(dy, c.dy) << std::hex << c.c << std::dec << " " << c.gh;
  }
}

TEST_F(OmmlTest, GroupCharactersStretchAcrossTheirBase) {
  for (const char* pos : {"bot", "top"}) {
    Host host(15);
    ASSERT_TRUE(read(std::string("<w:p") + kNs + "><m:oMath><m:groupChr><m:groupChrPr><m:pos m:val=\"" +
                         pos + "\"/></m:groupChrPr><m:e>" + run("abcdefghij") +
                         "</m:e></m:groupChr></m:oMath></w:p>",
                     &host));
    OmmlEquation& eq = *host.equations.at(0);
    KrPainter& p = target(400, 160);
    MathDevice d;
    d.zoom = 20000;
    eq.draw(&p, d, KrRect(100, 100, 100 + eq.width(), 100 + eq.height()));
    int32_t w = 0, h = 0;
    m_dib->size(&w, &h);
    const auto* px = reinterpret_cast<const uint16_t*>(m_dib->bits());
    // Rows with ink form two bands (the text and the brace) split by a
    // blank row: each band's ink width.
    std::vector<std::pair<int, int>> bands;  // first and last column of each band
    bool inBand = false;
    for (int y = 0; y < h; ++y) {
      int first = -1, last = -1;
      for (int x = 0; x < w; ++x) {
        if (px[y * w + x] == 0xFFFF) continue;
        if (first < 0) first = x;
        last = x;
      }
      if (first < 0) {
        inBand = false;
        continue;
      }
      if (!inBand) bands.push_back({first, last});
      inBand = true;
      bands.back().first = std::min(bands.back().first, first);
      bands.back().second = std::max(bands.back().second, last);
    }
    ASSERT_GE(bands.size(), 2u) << pos;
    const auto& text = bands[std::string(pos) == "bot" ? 0 : bands.size() - 1];
    const auto& brace = bands[std::string(pos) == "bot" ? bands.size() - 1 : 0];
    const int textWidth = text.second - text.first + 1;
    const int braceWidth = brace.second - brace.first + 1;
    EXPECT_GT(braceWidth, textWidth * 8 / 10) << pos;
    EXPECT_LT(braceWidth, textWidth * 13 / 10) << pos;
  }
}

}  // namespace

namespace {

// A copy of an equation stands alone: scripts, limits and brackets (owned
// nodes, not children) are copied too, and the copy draws the same ink
// after the source is gone.
TEST_F(OmmlTest, ACopiedEquationStandsAlone) {
  Host host(15);
  ASSERT_TRUE(read(std::string("<w:p") + kNs +
                       "><m:oMathPara><m:oMathParaPr><m:jc m:val=\"right\"/></m:oMathParaPr>"
                       "<m:oMath><m:nary><m:sub>" + run("i=1") + "</m:sub><m:sup>" + run("n") +
                       "</m:sup><m:e><m:d><m:e><m:sSubSup><m:e>" + run("x") + "</m:e><m:sub>" +
                       run("i") + "</m:sub><m:sup>" + run("2") +
                       "</m:sup></m:sSubSup></m:e></m:d></m:e></m:nary></m:oMath></m:oMathPara></w:p>",
                   &host));
  std::unique_ptr<OmmlEquation> source = std::move(host.equations.at(0));
  const std::string outline = MathOutline(source->tree());
  ASSERT_NE(outline.find("beg"), std::string::npos);
  ASSERT_NE(outline.find("sup"), std::string::npos);
  KrPainter& p = target(300, 200);
  MathDevice d;
  d.zoom = 20000;
  const KrRect rect(100, 100, 100 + source->width(), 100 + source->height());
  source->draw(&p, d, rect);
  const int ink = inked();
  ASSERT_GT(ink, 20);

  std::unique_ptr<OmmlEquation> copy(source->clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->root(), source->root());
  source.reset();
  EXPECT_EQ(MathOutline(copy->tree()), outline);
  EXPECT_EQ(copy->justification(), 3);
  EXPECT_TRUE(copy->hasParagraph());
  clear();
  copy->draw(&p, d, rect);
  EXPECT_EQ(inked(), ink);

  // An equation that never read anything copies as an empty one.
  OmmlEquation empty(20);
  std::unique_ptr<OmmlEquation> none(empty.clone());
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->root(), nullptr);
  EXPECT_EQ(none->hostKind(), 20);
  EXPECT_EQ(none->width(), 0);
}

}  // namespace

namespace {

struct Cancelled {};
int g_checks = 0;
int g_cancelAt = -1;
void countingCheck() {
  if (++g_checks == g_cancelAt) throw Cancelled();
}

// The start and end of every equation paragraph and equation are time-slice
// points; a load cancelled at one unwinds out of the parse and the equation
// read so far is released whole.
TEST_F(OmmlTest, EquationsAreTimeSlicePoints) {
  const std::string xml = std::string("<w:body") + kNs + "><w:p><m:oMathPara><m:oMath>" +
                          run("a") + "</m:oMath><m:oMath>" + run("b") +
                          "</m:oMath></m:oMathPara></w:p><w:p><m:oMath>" + run("c") +
                          "</m:oMath></w:p></w:body>";
  const KrContainerTimeCheckFn saved = KrGetContainerTimeCheck();
  KrSetContainerTimeCheck(countingCheck);
  g_checks = 0;
  g_cancelAt = -1;
  {
    Host host(15);
    EXPECT_TRUE(read(xml, &host));
    EXPECT_EQ(host.equations.size(), 2u);
  }
  EXPECT_EQ(g_checks, 8);  // paragraph, its two lines, and the bare equation

  // Cancelled at the end of the paragraph's second line.
  g_checks = 0;
  g_cancelAt = 5;
  {
    Host host(15);
    bool cancelled = false;
    try {
      read(xml, &host);
    } catch (const Cancelled&) {
      cancelled = true;
    }
    EXPECT_TRUE(cancelled);
    ASSERT_EQ(host.equations.size(), 1u);
    EXPECT_NE(MathOutline(host.equations[0]->tree()).find("b"), std::string::npos);
  }
  KrSetContainerTimeCheck(saved);
}

}  // namespace


namespace {

// A node that notes the painter's drawing mode when it draws.
class ModeProbe : public MathNode {
 public:
  ModeProbe() : MathNode(MT_VARIABLE) {}
  void drawSelf(KrPainter* painter, const MathDevice&, const KrRect&, int32_t) override {
    seen = painter->m_nDrawingMode;
  }
  int32_t seen = -1;
};

}  // namespace

TEST_F(OmmlTest, NodeKindsCarryTheirNamesLabelsAndTexts) {
  struct Row {
    int32_t kind;
    const char* name;
    const char* label;
    std::u16string text;
  };
  const Row rows[] = {
      {MT_EQUATION, "MT_EQUATION", "Equation", u""},
      {MT_VARIABLE, "MT_VARIABLE", "variable", u""},
      {MT_FRACTION, "MT_FRACTION", "fraction", u"Fraction"},
      {MT_RADICAL, "MT_RADICAL", "radical", u"\u221A"},
      {MT_ACCENT, "MT_ACCENT", "accent", u"\u0302"},
      {MT_BAR, "MT_BAR", "bar", u"Bar"},
      {MT_BORDERBOX, "MT_BORDERBOX", "borderbox", u""},
      {MT_BOX, "MT_BOX", "box", u""},
      {MT_GROUPCHR, "MT_GROUPCHR", "groupchr", u"\u23DF"},
      {MT_DELIMITER, "MT_DELIMITER", "delimiters", u"|"},
      {MT_FUNC, "MT_FUNC", "func", u""},
      {MT_NARY, "MT_NARY", "n-ary", u"\u222B"},
      {MT_EQARR, "MT_EQARR", "eqArr", u""},
      {MT_LIMIT, "MT_LIMIT", "limits", u""},
      {MT_PHANTOM, "MT_PHANTOM", "phantom", u""},
      {MT_MATRIX, "MT_MATRIX", "matrix", u""},
      {MT_MATRIXROW, "MT_MATRIXROW", "", u""},
      {MT_SUBSUP, "MT_SUBSUP", "subsup", u""},
      {MT_TEXTRUN, "MT_TEXTRUN", "textrun", u"TextRun"},
      {MT_EQRUN, "MT_EQRUN", "EqArrRun", u"EqArrRun"},
      // A kind outside the table is a plain node with nothing of its own.
      {77, "", "", u""},
  };
  MathTree tree(15);
  auto str = [](const KrString& s) {
    std::u16string out;
    for (int32_t i = 0; i < s.length(); ++i) out.push_back(static_cast<char16_t>(s.unicode()[i].ucs));
    return out;
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.kind);
    std::unique_ptr<MathNode> n(tree.createNode(r.kind));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(str(n->m_kindName), std::u16string(r.name, r.name + std::strlen(r.name)));
    EXPECT_EQ(str(n->m_label), std::u16string(r.label, r.label + std::strlen(r.label)));
    EXPECT_EQ(str(n->m_text), r.text);
    EXPECT_EQ(n->m_hostKind, 15);
  }
  // The plain node lays out as the base row.
  std::unique_ptr<MathNode> plain(tree.createNode(77));
  KrRect out(0, 0, 0, 0);
  plain->measure(&out);
  EXPECT_EQ(out, KrRect(0, 0, 0, 0));
}

TEST_F(OmmlTest, RasterPaintersDrawEquationsInModeTwo) {
  KrPainter& p = target(50, 50);
  for (const bool raster : {false, true}) {
    SCOPED_TRACE(raster);
    MathTree tree(15);
    auto* probe = new ModeProbe();
    tree.adoptRoot(probe);
    const uint16_t flags = p.m_nFlags;
    if (raster) p.m_nFlags |= KrPainter::kFlagLayerOverWhite;
    p.m_nDrawingMode = 1;
    tree.draw(&p, MathDevice(), KrRect(0, 0, 10, 10));
    EXPECT_EQ(probe->seen, raster ? 2 : 1);
    EXPECT_EQ(p.m_nDrawingMode, 1);  // restored
    p.m_nFlags = flags;
  }
}

// Values outside a property's list leave the field as it was; column
// groups read only records with the single m:val.
TEST_F(OmmlTest, PropertyValuesOutsideTheirListsChangeNothing) {
  struct Row {
    const char* mPr;
    int32_t gapRule, rowRule, baseJc;
    std::vector<int32_t> columns;
  };
  const Row rows[] = {
      {"<m:cGpRule m:val=\"3\"/><m:rSpRule m:val=\"4\"/><m:baseJc m:val=\"bot\"/>", 3, 4, 2, {}},
      {"<m:cGpRule m:val=\"7\"/><m:rSpRule m:val=\"12\"/><m:baseJc/>", 0, 0, 0, {}},
      {"<m:cGpRule m:val=\"2\"/><m:cGpRule m:val=\"x\"/>", 2, 0, 0, {}},
      // The second group has no count of its own: one column.
      {"<m:mcs><m:mc><m:mcPr><m:count m:val=\"2\"/><m:mcJc m:val=\"left\"/></m:mcPr></m:mc>"
       "<m:mc><m:mcPr><m:count m:val=\"3\"/></m:mcPr></m:mc>"
       "<m:mc><m:mcPr><m:mcJc m:val=\"right\"/></m:mcPr></m:mc></m:mcs>",
       0, 0, 0, {1, 1, 2}},
      // A record with a w:val or a second attribute is not read.
      {"<m:mcs><m:mc><m:mcPr><m:count w:val=\"3\"/><m:mcJc m:val=\"right\" m:x=\"1\"/>"
       "<m:mcJc m:val=\"left\"/></m:mcPr></m:mc></m:mcs>",
       0, 0, 0, {1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mPr);
    Host host(15);
    ASSERT_TRUE(read(std::string("<w:p") + kNs + "><m:oMath><m:m><m:mPr>" + row.mPr +
                         "</m:mPr><m:mr><m:e/></m:mr></m:m></m:oMath></w:p>",
                     &host));
    auto* m = static_cast<MathMatrix*>(host.equations.at(0)->root()->child(0));
    EXPECT_EQ(m->m_columnGapRule, row.gapRule);
    EXPECT_EQ(m->m_rowSpacingRule, row.rowRule);
    EXPECT_EQ(m->m_baseJc, row.baseJc);
    EXPECT_EQ(m->m_columnJc, row.columns);
  }
  // The equation array's base justification takes its three values only.
  for (const char* v : {"top", "centre", "x"}) {
    Host host(15);
    ASSERT_TRUE(read(std::string("<w:p") + kNs + "><m:oMath><m:eqArr><m:eqArrPr><m:baseJc m:val=\"bot\"/>" +
                         "<m:baseJc m:val=\"" + v + "\"/></m:eqArrPr><m:e>" + run("x") +
                         "</m:e></m:eqArr></m:oMath></w:p>",
                     &host));
    auto* a = static_cast<MathEqArray*>(host.equations.at(0)->root()->child(0));
    EXPECT_EQ(a->m_baseJc, std::string(v) == "top" ? 1 : 2) << v;
  }
}

TEST_F(OmmlTest, AFullWidthArraySpansTheHostsText) {
  struct Row {
    int32_t hostKind;
    const char* props;
    bool full;
  } rows[] = {
      {15, "<m:eqArrPr><m:maxDist m:val=\"on\"/></m:eqArrPr>", true},
      {15, "<m:eqArrPr><m:maxDist m:val=\"on\"/><m:maxDist m:val=\"off\"/></m:eqArrPr>", false},
      {15, "<m:eqArrPr><m:objDist m:val=\"on\"/></m:eqArrPr>", false},
      {15, "", false},
      // Only a word processor has a text width to spread over.
      {20, "<m:eqArrPr><m:maxDist m:val=\"on\"/></m:eqArrPr>", false},
  };
  const int32_t kTextWidth = 9000;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.props);
    Host host(row.hostKind, kTextWidth);
    ASSERT_TRUE(read(std::string("<w:p") + kNs + "><m:oMath><m:eqArr>" + row.props + "<m:e>" +
                         run("a") + "</m:e><m:e>" + run("bb") + "</m:e></m:eqArr></m:oMath></w:p>",
                     &host));
    ASSERT_EQ(host.equations.size(), 1u);
    auto* a = static_cast<MathEqArray*>(host.equations[0]->root()->child(0));
    const int32_t width = host.equations[0]->width();
    if (row.full) {
      EXPECT_EQ(a->m_fullWidth, kTextWidth);
      EXPECT_GE(width, kTextWidth);
      // A copy keeps the span.
      std::unique_ptr<OmmlEquation> copy(host.equations[0]->clone());
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(copy->width(), width);
    } else {
      EXPECT_LT(width, kTextWidth / 4);
    }
  }
}
