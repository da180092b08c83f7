// The diagram layout engine: the layout-definition reader with its
// conditions, constraint values, the algorithms and the shape builder.
// Corpus diagrams are laid out and compared with the drawing their
// producer saved for them (shapes, order, rectangles within a tolerance).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/KrMemStream.h"
#include "officex/docx/DocxDrawing.h"
#include "officex/drawingml/diagram/DgmCondition.h"
#include "officex/drawingml/diagram/DgmDiagram.h"
#include "officex/drawingml/diagram/DgmLayoutCodes.h"
#include "officex/drawingml/diagram/DgmLayoutDriver.h"
#include "tests/KrCorpusFiles.h"
#include "tests/common/KrTestHeap.h"
#include "xml_parser/OoxmlPackage.h"
#include "xml_parser/XmlReader.h"

namespace {

bool parse(std::string xml, XmlHandler* handler) {
  XmlReader context;
  XmlReader::reset(&context);
  KrMemStream stream(reinterpret_cast<uint8_t*>(&xml[0]), static_cast<int32_t>(xml.size()));
  XmlHandlerBinding binding = {handler, 0, 0};
  const bool ok = XmlReader::parse(&stream, &binding, &context);
  XmlReader::release(&context);
  return ok;
}

// One shape of a shape tree: preset, rectangle in twips, text.
struct Shape {
  std::string preset;
  int64_t x = 0, y = 0, w = 0, h = 0;
  std::string text;
  int64_t size = 0;  // hundredths of a point, of the first run
  bool textOnly = false;  // a text box without fill or outline
};

void collectText(const DocxDrawingNode& n, Shape* out) {
  if (n.node.is("a:t")) out->text += n.text;
  if (n.node.is("a:rPr") && out->size == 0) out->size = n.attrInt("sz", 0);
  for (const auto& c : n.children) collectText(*c, out);
}

std::vector<Shape> dump(const DocxDrawingNode* tree) {
  std::vector<Shape> out;
  if (tree == nullptr) return out;
  for (const auto& sp : tree->children) {
    if (!sp->node.is("dsp:sp")) continue;
    Shape s;
    const DocxDrawingNode* xfrm = sp->path({"dsp:spPr", "a:xfrm"});
    if (xfrm != nullptr) {
      if (const DocxDrawingNode* off = xfrm->child("a:off")) {
        s.x = off->attrInt("x", 0) / 635;
        s.y = off->attrInt("y", 0) / 635;
      }
      if (const DocxDrawingNode* ext = xfrm->child("a:ext")) {
        s.w = ext->attrInt("cx", 0) / 635;
        s.h = ext->attrInt("cy", 0) / 635;
      }
    }
    if (const DocxDrawingNode* g = sp->path({"dsp:spPr", "a:prstGeom"})) s.preset = g->attr("prst") ? g->attr("prst") : "";
    if (const DocxDrawingNode* body = sp->child("dsp:txBody")) collectText(*body, &s);
    const DocxDrawingNode* spPr = sp->child("dsp:spPr");
    s.textOnly = spPr != nullptr && spPr->child("a:noFill") != nullptr && spPr->path({"a:ln", "a:noFill"}) != nullptr;
    out.push_back(s);
  }
  return out;
}

std::string format(const std::vector<Shape>& shapes) {
  std::string out;
  for (const Shape& s : shapes) {
    char line[256];
    std::snprintf(line, sizeof line, "%s %lld,%lld %lldx%lld \"%s\" %lld\n", s.preset.c_str(),
                  static_cast<long long>(s.x), static_cast<long long>(s.y), static_cast<long long>(s.w),
                  static_cast<long long>(s.h), s.text.c_str(), static_cast<long long>(s.size));
    out += line;
  }
  return out;
}

// Captures a saved drawing part's dsp:spTree.
class DrawingRead : public XmlHandler {
 public:
  DocxDrawingCapture capture;
  std::unique_ptr<DocxDrawingNode> tree;
  int32_t CallbackStartElement(XmlCallbackFrame* frame) override {
    frame->binding.handler = this;
    if (frame->binding.user1 == 0) {
      frame->binding.user1 = 1;
      return 1;
    }
    if (tree == nullptr && std::string(frame->element->name) == "dsp:spTree") {
      capture.begin(frame);
      return 1;
    }
    frame->flags |= kXmlSkip;
    return 1;
  }
  int32_t CallbackEndElement(XmlCallbackFrame* frame) override {
    if (capture.owns(frame) && tree == nullptr) tree = capture.finish(frame);
    return 1;
  }
};

class DgmLayoutTest : public KrTestHeap {};

// Reads the four parts of a package's diagram (numbered n) into a diagram.
bool readDiagram(OoxmlPackage* package, const std::string& folder, int n, DgmDiagram* d) {
  const std::string k = std::to_string(n);
  return package->readPart((folder + "data" + k + ".xml").c_str(), XmlHandlerBinding{d->data(), 0, 0}, false) &&
         package->readPart((folder + "layout" + k + ".xml").c_str(), XmlHandlerBinding{d->layout(), 0, 0}, false) &&
         package->readPart((folder + "quickStyle" + k + ".xml").c_str(), XmlHandlerBinding{d->styles(), 0, 0}, false) &&
         package->readPart((folder + "colors" + k + ".xml").c_str(), XmlHandlerBinding{d->colours(), 0, 0}, false);
}

TEST_F(DgmLayoutTest, CorpusDiagramsMatchTheirSavedDrawings) {
  struct Case {
    const char* file;
    const char* folder;
    int number;
    int64_t width, height;  // the frame, EMU
    bool laidOut;
    int64_t tolerance;  // twips; 0: only the shapes' count, texts and frame are compared
  } cases[] = {
      {"docx/shp-inline-shape-access.docx", "word/diagrams/", 1, 2575560, 964504, true, 60},
      {"pptx/SmartArt.pptx", "ppt/diagrams/", 1, 8128000, 5418667, true, 60},
      {"pptx/smartart-simple.pptx", "ppt/diagrams/", 1, 1439862, 939800, true, 60},
      {"pptx/smartart-rotated-text.pptx", "ppt/diagrams/", 1, 1200150, 800100, true, 0},
      {"pptx/customGeo.pptx", "ppt/diagrams/", 10, 7772400, 4953000, true, 0},
      {"pptx/customGeo.pptx", "ppt/diagrams/", 1, 7772400, 5943600, false, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string bytes = KrReadFile(KrCorpusDir() + "/" + c.file);
    if (bytes.empty()) GTEST_SKIP() << "corpus missing: " << c.file;
    OoxmlPackage package;
    ASSERT_TRUE(package.openFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()),
                                       static_cast<uint32_t>(bytes.size())));
    DgmDiagram diagram(c.width, c.height);
    ASSERT_TRUE(readDiagram(&package, c.folder, c.number, &diagram));
    EXPECT_EQ(diagram.build(nullptr, nullptr), c.laidOut);
    DrawingRead saved;
    ASSERT_TRUE(package.readPart((std::string(c.folder) + "drawing" + std::to_string(c.number) + ".xml").c_str(),
                                 XmlHandlerBinding{&saved, 0, 0}, false));
    const std::vector<Shape> got = dump(diagram.shapes());
    const std::vector<Shape> want = dump(saved.tree.get());
    if (std::getenv("DGM_DUMP") != nullptr) std::printf("got\n%ssaved\n%s", format(got).c_str(), format(want).c_str());
    if (!c.laidOut) continue;
    // A saved drawing folds a text box into the shape under it; compare
    // the outlined shapes one by one, and the texts in order.
    std::vector<Shape> outlined;
    std::string gotText, wantText;
    for (const Shape& s : got) {
      if (!s.textOnly) outlined.push_back(s);
      gotText += s.text + "|";
    }
    for (const Shape& s : want) wantText += s.text + "|";
    auto squeeze = [](std::string t) {
      std::string out;
      for (char ch : t) {
        if (ch != '|' || (!out.empty() && out.back() != '|')) out += ch;
      }
      return out;
    };
    EXPECT_EQ(squeeze(gotText), squeeze(wantText));
    ASSERT_EQ(outlined.size(), want.size()) << "got\n" << format(got) << "saved\n" << format(want);
    for (size_t i = 0; i < outlined.size(); ++i) {
      SCOPED_TRACE(i);
      if (c.tolerance == 0) {
        // Inside the frame (with room for rounding).
        EXPECT_GE(outlined[i].x, -20);
        EXPECT_GE(outlined[i].y, -20);
        EXPECT_LE(outlined[i].x + outlined[i].w, c.width / 635 + 20) << format(got);
        EXPECT_LE(outlined[i].y + outlined[i].h, c.height / 635 + 20) << format(got);
        continue;
      }
      EXPECT_EQ(outlined[i].preset, want[i].preset);
      EXPECT_NEAR(outlined[i].x, want[i].x, c.tolerance) << format(got) << format(want);
      EXPECT_NEAR(outlined[i].y, want[i].y, c.tolerance);
      EXPECT_NEAR(outlined[i].w, want[i].w, c.tolerance);
      EXPECT_NEAR(outlined[i].h, want[i].h, c.tolerance);
    }
  }
}

}  // namespace
