// The diagram layout engine: the layout-definition reader with its
// conditions, constraint values, the algorithms and the shape builder.
// Corpus diagrams are laid out and compared with the drawing their
// producer saved for them (shapes, order, rectangles within a tolerance).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/streams/KrMemStream.h"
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
  int64_t rotation = 0;   // degrees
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
      s.rotation = xfrm->attrInt("rot", 0) / 60000;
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

const char kNs[] =
    " xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";

// A data part: a doc point with `n` nodes, the root presentation point
// ("Root"), one "node" presentation point per node and, with `spaces`, a
// "space" presentation point (of a sibling transition) after every node
// but the last; with `levels`, a "level" point before each node's.
std::string dataPart(int n, bool spaces, bool levels = false) {
  std::string pts = "<dgm:pt modelId=\"0\" type=\"doc\"/>", cxns;
  std::string pres = "<dgm:pt modelId=\"p0\" type=\"pres\"><dgm:prSet presName=\"Root\" presAssocID=\"0\" "
                     "presStyleCnt=\"0\"/></dgm:pt>";
  for (int k = 1; k <= n; ++k) {
    const std::string id = std::to_string(k);
    pts += "<dgm:pt modelId=\"" + id + "\"><dgm:t><a:bodyPr/><a:p><a:r><a:t>T" + id + "</a:t></a:r></a:p></dgm:t></dgm:pt>";
    cxns += "<dgm:cxn modelId=\"c" + id + "\" srcId=\"0\" destId=\"" + id + "\" srcOrd=\"" + std::to_string(k - 1) +
            "\" destOrd=\"0\"/>";
    if (levels) {
      pres += "<dgm:pt modelId=\"l" + id + "\" type=\"pres\"><dgm:prSet presName=\"level\" presAssocID=\"" + id +
              "\" presStyleCnt=\"0\"/></dgm:pt>";
      cxns += "<dgm:cxn modelId=\"y" + id + "\" type=\"presParOf\" srcId=\"p0\" destId=\"l" + id + "\"/>";
    }
    pres += "<dgm:pt modelId=\"p" + id + "\" type=\"pres\"><dgm:prSet presName=\"node\" presStyleLbl=\"node1\" "
            "presAssocID=\"" + id + "\" presStyleIdx=\"" + std::to_string(k - 1) + "\" presStyleCnt=\"" +
            std::to_string(n) + "\"/></dgm:pt>";
    cxns += "<dgm:cxn modelId=\"x" + id + "\" type=\"presOf\" srcId=\"" + id + "\" destId=\"p" + id +
            "\" srcOrd=\"0\" destOrd=\"0\"/>";
    cxns += "<dgm:cxn modelId=\"z" + id + "\" type=\"presParOf\" srcId=\"" + std::string(levels ? "l" : "p0") +
            (levels ? id : "") + "\" destId=\"p" + id + "\"/>";
    if (spaces && k < n) {
      pts += "<dgm:pt modelId=\"s" + id + "\" type=\"sibTrans\"/>";
      pres += "<dgm:pt modelId=\"q" + id + "\" type=\"pres\"><dgm:prSet presName=\"space\" presAssocID=\"s" + id +
              "\"/></dgm:pt>";
      cxns += "<dgm:cxn modelId=\"w" + id + "\" type=\"presParOf\" srcId=\"p0\" destId=\"q" + id + "\"/>";
    }
  }
  return std::string("<dgm:dataModel") + kNs + "><dgm:ptLst>" + pts + pres + "</dgm:ptLst><dgm:cxnLst>" + cxns +
         "</dgm:cxnLst></dgm:dataModel>";
}

std::string layoutPart(const std::string& category, const std::string& body) {
  return std::string("<dgm:layoutDef") + kNs + "><dgm:catLst><dgm:cat type=\"" + category +
         "\" pri=\"1000\"/></dgm:catLst>" + body + "</dgm:layoutDef>";
}

// Lays a fixture out in a frame (twips) and dumps the shapes.
std::vector<Shape> layOut(const std::string& data, const std::string& layout, int64_t width, int64_t height,
                          bool* built) {
  DgmDiagram diagram(width * 635, height * 635);
  EXPECT_TRUE(parse(data, diagram.data()));
  EXPECT_TRUE(parse(layout, diagram.layout()));
  *built = diagram.build(nullptr, nullptr);
  return dump(diagram.shapes());
}

const char kTextNode[] =
    "<dgm:layoutNode name=\"node\"><dgm:alg type=\"tx\"/><dgm:shape type=\"rect\"/>"
    "<dgm:presOf axis=\"desOrSelf\" ptType=\"node\"/></dgm:layoutNode>";

// A cycle of four nodes (half as wide as the drawing) with a connector of
// the given algorithm parameters between neighbours, built into `diagram`.
bool buildCycleWithConnectors(const std::string& params, DgmDiagram* diagram) {
  const std::string body =
      std::string("<dgm:layoutNode name=\"Root\"><dgm:alg type=\"cycle\"/><dgm:shape/><dgm:constrLst>"
                  "<dgm:constr type=\"w\" for=\"ch\" forName=\"node\" refType=\"w\" fact=\"0.5\"/>"
                  "</dgm:constrLst><dgm:forEach axis=\"ch\" ptType=\"node\">") +
      kTextNode +
      "<dgm:forEach axis=\"followSib\" ptType=\"sibTrans\" cnt=\"1\"><dgm:layoutNode name=\"space\">"
      "<dgm:alg type=\"conn\">" + params + "</dgm:alg><dgm:shape type=\"conn\"/></dgm:layoutNode>"
      "</dgm:forEach></dgm:forEach></dgm:layoutNode>";
  return parse(dataPart(4, true), diagram->data()) && parse(layoutPart("cycle", body), diagram->layout()) &&
         diagram->build(nullptr, nullptr);
}

// Reads a layout part over a fixture's data and answers its tree.
struct ReadLayout {
  DgmDataModel model;
  DgmLayoutDef def{&model};
  ReadLayout(const std::string& data, const std::string& body) {
    EXPECT_TRUE(parse(data, &model));
    EXPECT_TRUE(parse(layoutPart("process", body), &def));
  }
  DgmPresGroup* group(const char* name) { return model.group(model.findPresName(name)); }
};

std::string rootWith(const std::string& inner, const std::string& vars = "") {
  return "<dgm:layoutNode name=\"Root\"><dgm:varLst>" + vars + "</dgm:varLst><dgm:alg type=\"lin\"/>" +
         "<dgm:forEach axis=\"ch\" ptType=\"node\"><dgm:layoutNode name=\"node\">" + inner +
         "</dgm:layoutNode></dgm:forEach></dgm:layoutNode>";
}

TEST_F(DgmLayoutTest, ConditionsChooseTheBranchThatHolds) {
  struct Case {
    const char* name;
    std::string vars;   // the node's variables
    std::string test;   // the if's attributes
    int32_t points;     // instances of the node
    int32_t defaultKind;  // slot 0 after the choose (5 triangle from the else, 3 ellipse from the if)
    int32_t instance1Slot;  // shape index of instance 1
  } cases[] = {
      // pos 2 selects instance 1 and leaves the choose open: the else is read too.
      {"pos", "", "func=\"pos\" op=\"equ\" val=\"2\"", 5, 5, 1},
      {"var dir rev", "<dgm:dir val=\"rev\"/>", "func=\"var\" arg=\"dir\" op=\"equ\" val=\"rev\"", 3, 3, 0},
      {"var dir norm", "", "func=\"var\" arg=\"dir\" op=\"equ\" val=\"rev\"", 3, 5, 0},
      {"posOdd one instance", "", "func=\"posOdd\" op=\"equ\" val=\"1\"", 1, 3, 0},
      {"cnt", "", "axis=\"self\" func=\"cnt\" op=\"gte\" val=\"3\"", 3, 3, 0},
      {"cnt too few", "", "axis=\"self\" func=\"cnt\" op=\"gte\" val=\"4\"", 3, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string inner = "<dgm:varLst>" + c.vars + "</dgm:varLst><dgm:choose name=\"c\"><dgm:if name=\"i\" " +
                              c.test + "><dgm:shape type=\"ellipse\"/></dgm:if><dgm:else name=\"e\">" +
                              "<dgm:shape type=\"triangle\"/></dgm:else></dgm:choose>";
    ReadLayout r(dataPart(c.points, false), rootWith(inner));
    DgmPresGroup* g = r.group("node");
    ASSERT_NE(g, nullptr);
    ASSERT_FALSE(g->shapes.empty());
    ASSERT_NE(g->shapes[0], nullptr);
    EXPECT_EQ(g->shapes[0]->kind, c.defaultKind);
    if (c.points > 1) {
      EXPECT_EQ(g->instance(1)->shapeIndex, c.instance1Slot);
    }
  }
}

// A condition on the children of a node whose constraints name none asks
// each later group as it would ask its own: a position within a group's
// count holds.
TEST_F(DgmLayoutTest, ChildConditionsWithoutChildGroupsAskTheLaterGroups) {
  struct Case {
    const char* test;
    int32_t kind;  // 3 ellipse from the if, 5 triangle from the else
  } cases[] = {
      {"axis=\"ch\" func=\"pos\" op=\"equ\" val=\"1\"", 3},
      {"axis=\"ch\" func=\"pos\" op=\"equ\" val=\"4\"", 5},  // past the three nodes
      {"axis=\"ch\" func=\"var\" op=\"equ\" val=\"0\"", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.test);
    const std::string body =
        std::string("<dgm:layoutNode name=\"Root\"><dgm:alg type=\"lin\"/><dgm:forEach axis=\"ch\" ptType=\"node\">"
                    "<dgm:layoutNode name=\"level\"><dgm:choose name=\"c\"><dgm:if name=\"i\" ") +
        c.test +
        "><dgm:shape type=\"ellipse\"/></dgm:if><dgm:else name=\"e\"><dgm:shape type=\"triangle\"/></dgm:else>"
        "</dgm:choose><dgm:layoutNode name=\"node\"/></dgm:layoutNode></dgm:forEach></dgm:layoutNode>";
    ReadLayout r(dataPart(3, false, true), body);
    DgmPresGroup* g = r.group("level");
    ASSERT_NE(g, nullptr);
    ASSERT_FALSE(g->shapes.empty());
    ASSERT_NE(g->shapes[0], nullptr);
    EXPECT_EQ(g->shapes[0]->kind, c.kind);
  }
}

// A numbered group whose point has no children counts the other groups
// numbered like it (not itself), plus one; none such gives 0.
TEST_F(DgmLayoutTest, ChildCountOfNumberedGroupsCountsTheOthers) {
  std::string pts = "<dgm:pt modelId=\"0\" type=\"doc\"/><dgm:pt modelId=\"1\"/><dgm:pt modelId=\"2\"/>";
  std::string cxns = "<dgm:cxn modelId=\"c1\" srcId=\"0\" destId=\"1\"/><dgm:cxn modelId=\"c2\" srcId=\"0\" destId=\"2\"/>";
  const char* names[][2] = {{"Root", "0"}, {"item1", "1"}, {"item2", "2"}, {"solo7", "2"},
                            {"box1a", "1"}, {"box2a", "2"}, {"box3b", "1"}};
  int k = 0;
  for (const auto& n : names) {
    pts += std::string("<dgm:pt modelId=\"p") + std::to_string(k++) + "\" type=\"pres\"><dgm:prSet presName=\"" + n[0] +
           "\" presAssocID=\"" + n[1] + "\"/></dgm:pt>";
  }
  DgmDataModel model;
  ASSERT_TRUE(parse(std::string("<dgm:dataModel") + kNs + "><dgm:ptLst>" + pts + "</dgm:ptLst><dgm:cxnLst>" + cxns +
                        "</dgm:cxnLst></dgm:dataModel>",
                    &model));
  struct Case {
    const char* name;
    int32_t count;
  } cases[] = {
      {"Root", 2},   // no digit: the children of its point
      {"item1", 2},  // item2 is numbered like it
      {"solo7", 0},  // nothing else is
      {"box1a", 2},  // box2a ends the same, box3b does not
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t id = model.findPresName(c.name);
    ASSERT_GE(id, 0);
    EXPECT_EQ(DgmChildCount(&model, id), c.count);
  }
}

TEST_F(DgmLayoutTest, ConstraintsShapesAndCategoriesAsRead) {
  const std::string inner =
      "<dgm:shape type=\"downArrow\"><dgm:adjLst><dgm:adj idx=\"2\" val=\"0.3\"/></dgm:adjLst></dgm:shape>"
      "<dgm:constrLst><dgm:constr type=\"w\" fact=\"1200\"/><dgm:constr type=\"primFontSz\"/>"
      "<dgm:constr type=\"bogus\"/><dgm:constr type=\"h\" val=\"INF\"/></dgm:constrLst>"
      "<dgm:ruleLst><dgm:rule type=\"h\" val=\"INF\" fact=\"NaN\"/><dgm:rule type=\"nothing\"/></dgm:ruleLst>";
  ReadLayout r(dataPart(2, false), rootWith(inner));
  ASSERT_NE(r.def.m_root, nullptr);
  EXPECT_EQ(r.def.categoryCode(0), 20100);  // "process" reads as 20000
  DgmLayoutNode* node = r.def.m_root->find(r.model.findPresName("node"));
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(node->constraints.size(), 1u);
  const std::vector<DgmConstraint>& list = node->constraints[0];
  ASSERT_EQ(list.size(), 3u);  // the unknown type is dropped
  EXPECT_DOUBLE_EQ(list[0].factor, 1.2);
  EXPECT_DOUBLE_EQ(list[0].value, 1200);
  EXPECT_EQ(list[0].flags, 2u);
  EXPECT_DOUBLE_EQ(list[1].value, 100);
  EXPECT_EQ(list[2].flags, 1u);
  EXPECT_DOUBLE_EQ(list[2].value, 6.0);
  ASSERT_EQ(node->rules.size(), 1u);
  EXPECT_DOUBLE_EQ(node->rules[0].factor, 0);  // NaN reads as 0
  const DgmLayoutShape* shape = r.group("node")->shapes[0].get();
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->adjustments, (std::vector<int32_t>{50000, 30000}));
  // A node whose name no point carries is dropped with its contents.
  ReadLayout unnamed(dataPart(2, false), rootWith("<dgm:layoutNode name=\"nobody\"><dgm:shape type=\"rect\"/>"
                                                  "</dgm:layoutNode>"));
  EXPECT_TRUE(unnamed.def.m_root->find(unnamed.model.findPresName("node"))->children.empty());
}

TEST_F(DgmLayoutTest, ValuesOfOneTypeMultiply) {
  // Two w factors for one group, neither explicit: 0.5 x 0.8.
  const std::string body =
      "<dgm:layoutNode name=\"Root\"><dgm:alg type=\"lin\"/><dgm:constrLst>"
      "<dgm:constr type=\"w\" for=\"ch\" forName=\"node\" refType=\"w\" fact=\"0.5\"/>"
      "<dgm:constr type=\"w\" for=\"ch\" forName=\"node\" refType=\"w\" fact=\"0.8\"/>"
      "</dgm:constrLst><dgm:forEach axis=\"ch\" ptType=\"node\"><dgm:layoutNode name=\"node\">"
      "<dgm:alg type=\"tx\"/></dgm:layoutNode></dgm:forEach></dgm:layoutNode>";
  ReadLayout r(dataPart(2, false), body);
  DgmLayoutDriver driver(&r.def, nullptr);
  driver.resolveConstraints(r.def.m_root.get());
  const DgmValue* w = r.group("node")->findValue(0, kDgmW);
  ASSERT_NE(w, nullptr);
  EXPECT_DOUBLE_EQ(w->value, 0.4);
  EXPECT_TRUE(DgmLayoutDriver::isSupported(10400));
  EXPECT_FALSE(DgmLayoutDriver::isSupported(10050));
  EXPECT_FALSE(DgmLayoutDriver::isSupported(110100));
}

// A rule equal to an earlier one but for its operator takes its place only
// as a gte below zero or an lte above it.
TEST_F(DgmLayoutTest, EqualRulesReplaceTheFirstOnlyWhenLoosening) {
  struct Case {
    const char *first, *second, *value;
    uint8_t kept;
  } cases[] = {
      {"lte", "gte", "-1", kDgmGte},
      {"gte", "lte", "-1", kDgmGte},
      {"gte", "lte", "1", kDgmLte},
      {"lte", "gte", "1", kDgmLte},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " then " + c.second + " " + c.value);
    auto rule = [&c](const char* op) {
      return std::string("<dgm:constr type=\"w\" for=\"ch\" forName=\"node\" refType=\"w\" op=\"") + op +
             "\" fact=\"0.5\" val=\"" + c.value + "\"/>";
    };
    const std::string body = "<dgm:layoutNode name=\"Root\"><dgm:alg type=\"lin\"/><dgm:constrLst>" + rule(c.first) +
                             rule(c.second) +
                             "</dgm:constrLst><dgm:forEach axis=\"ch\" ptType=\"node\"><dgm:layoutNode name=\"node\">"
                             "<dgm:alg type=\"tx\"/></dgm:layoutNode></dgm:forEach></dgm:layoutNode>";
    ReadLayout r(dataPart(2, false), body);
    DgmLayoutDriver driver(&r.def, nullptr);
    driver.resolveConstraints(r.def.m_root.get());
    DgmPresGroup* g = r.group("node");
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->rules.size(), 1u);
    EXPECT_EQ(g->rules[0].op, c.kept);
  }
}

TEST_F(DgmLayoutTest, HostileDiagramsEndWithoutShapes) {
  // A layout nested 1,000 deep, a root laid out by no algorithm, a layout
  // outside the known list, and presentation parents forming a loop: each
  // answers false (or lays out what holds) and builds nothing unbounded.
  std::string deep;
  for (int i = 0; i < 1000; ++i) deep += "<dgm:layoutNode name=\"node\">";
  for (int i = 0; i < 1000; ++i) deep += "</dgm:layoutNode>";
  struct Case {
    const char* name;
    std::string data, layout;
    bool built;
  } cases[] = {
      {"deep", dataPart(2, false), layoutPart("process", "<dgm:layoutNode name=\"Root\"><dgm:alg type=\"lin\"/>" +
                                                             deep + "</dgm:layoutNode>"),
       false},
      {"tx root", dataPart(2, false), layoutPart("process", "<dgm:layoutNode name=\"Root\"><dgm:alg type=\"tx\"/>"
                                                             "</dgm:layoutNode>"),
       false},
      {"unknown category", dataPart(2, false),
       layoutPart("other", "<dgm:layoutNode name=\"Root\"><dgm:alg type=\"lin\"/></dgm:layoutNode>"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DgmDiagram diagram(5000 * 635, 2000 * 635);
    ASSERT_TRUE(parse(c.data, diagram.data()));
    parse(c.layout, diagram.layout());
    EXPECT_EQ(diagram.build(nullptr, nullptr), c.built);
    EXPECT_EQ(diagram.shapeCount(), 0u);
  }
  // A data part over the point bound is not laid out.
  {
    std::string many = std::string("<dgm:dataModel") + kNs + "><dgm:ptLst>";
    for (size_t i = 0; i <= DgmDataModel::kMaxPoints; ++i) many += "<dgm:pt modelId=\"" + std::to_string(i) + "\"/>";
    many += "</dgm:ptLst></dgm:dataModel>";
    DgmDiagram diagram(5000 * 635, 2000 * 635);
    ASSERT_TRUE(parse(many, diagram.data()));
    parse(layoutPart("process", "<dgm:layoutNode name=\"Root\"><dgm:alg type=\"lin\"/></dgm:layoutNode>"),
          diagram.layout());
    EXPECT_FALSE(diagram.build(nullptr, nullptr));
  }
  // Huge values from the file stay inside the length bound.
  {
    const std::string body =
        std::string("<dgm:layoutNode name=\"Root\"><dgm:alg type=\"lin\"/><dgm:constrLst>"
                    "<dgm:constr type=\"w\" for=\"ch\" forName=\"node\" val=\"900000000\"/></dgm:constrLst>"
                    "<dgm:forEach axis=\"ch\" ptType=\"node\">") +
        kTextNode + "</dgm:forEach></dgm:layoutNode>";
    bool built = false;
    const std::vector<Shape> shapes = layOut(dataPart(50, false), layoutPart("process", body), 5000, 2000, &built);
    EXPECT_TRUE(built);
    for (const Shape& shape : shapes) {
      EXPECT_LE(std::llabs(shape.x), int64_t{kDgmMaxLength});
      EXPECT_LE(shape.w, int64_t{kDgmMaxLength});
    }
  }
  // Presentation parents in a loop: the layout ends and places what it can.
  std::string data = dataPart(3, false);
  const std::string root = "srcId=\"p0\" destId=\"p1\"";
  data.replace(data.find(root), root.size(), "srcId=\"p3\" destId=\"p1\"");
  data.replace(data.find("</dgm:cxnLst>"), 0, "<dgm:cxn modelId=\"loop\" type=\"presParOf\" srcId=\"p1\" destId=\"p3\"/>");
  bool built = false;
  const std::vector<Shape> shapes = layOut(data, layoutPart("process", rootWith("<dgm:alg type=\"tx\"/><dgm:shape type=\"rect\"/>"
                                                                                "<dgm:presOf axis=\"desOrSelf\"/>")),
                                           5000, 2000, &built);
  EXPECT_TRUE(built);
  EXPECT_LE(shapes.size(), 3u);
}

TEST_F(DgmLayoutTest, LinearRowSharesTheBoxByFactors) {
  struct Case {
    const char* direction;
    std::vector<int64_t> xs;
  } cases[] = {
      // s = 3 x 1.0 + 2 x 0.1: unit 3125, gaps 312.
      {"fromL", {0, 3437, 6874}},
      {"fromR", {6875, 3438, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    const std::string body =
        std::string("<dgm:layoutNode name=\"Root\"><dgm:alg type=\"lin\"><dgm:param type=\"linDir\" val=\"") +
        c.direction +
        "\"/></dgm:alg><dgm:shape/><dgm:constrLst><dgm:constr type=\"w\" for=\"ch\" forName=\"node\" "
        "refType=\"w\"/><dgm:constr type=\"w\" for=\"ch\" forName=\"space\" refType=\"w\" refFor=\"ch\" "
        "refForName=\"node\" fact=\"0.1\"/></dgm:constrLst><dgm:forEach axis=\"ch\" ptType=\"node\">" +
        kTextNode +
        "<dgm:forEach axis=\"followSib\" ptType=\"sibTrans\" cnt=\"1\"><dgm:layoutNode name=\"space\">"
        "<dgm:alg type=\"sp\"/><dgm:shape/></dgm:layoutNode></dgm:forEach></dgm:forEach></dgm:layoutNode>";
    bool built = false;
    const std::vector<Shape> shapes = layOut(dataPart(3, true), layoutPart("process", body), 10000, 2000, &built);
    ASSERT_TRUE(built);
    ASSERT_EQ(shapes.size(), 3u) << format(shapes);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(shapes[i].x, c.xs[i], 2) << format(shapes);
      EXPECT_NEAR(shapes[i].w, 3125, 2);
      EXPECT_EQ(shapes[i].text, "T" + std::to_string(i + 1));
    }
  }
}

TEST_F(DgmLayoutTest, ConnectorsBetweenRowNeighbours) {
  struct Case {
    const char* params;
    const char* preset;
    bool padded;  // the slot less 22 % before and 25 % after
  } cases[] = {
      {"", "rightArrow", true},
      {"<dgm:param type=\"begSty\" val=\"arr\"/>", "leftRightArrow", true},
      {"<dgm:param type=\"begSty\" val=\"arr\"/><dgm:param type=\"endSty\" val=\"noArr\"/>", "leftArrow", true},
      {"<dgm:param type=\"endSty\" val=\"noArr\"/>", "rect", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preset);
    const std::string body =
        std::string("<dgm:layoutNode name=\"Root\"><dgm:alg type=\"lin\"/><dgm:shape/><dgm:constrLst>"
                    "<dgm:constr type=\"w\" for=\"ch\" forName=\"node\" refType=\"w\"/>"
                    "<dgm:constr type=\"w\" for=\"ch\" forName=\"space\" refType=\"w\" refFor=\"ch\" "
                    "refForName=\"node\" fact=\"0.5\"/></dgm:constrLst><dgm:forEach axis=\"ch\" ptType=\"node\">") +
        kTextNode +
        "<dgm:forEach axis=\"followSib\" ptType=\"sibTrans\" cnt=\"1\"><dgm:layoutNode name=\"space\">"
        "<dgm:alg type=\"conn\"><dgm:param type=\"dim\" val=\"2D\"/>" + c.params +
        "</dgm:alg><dgm:shape type=\"conn\"/></dgm:layoutNode></dgm:forEach></dgm:forEach></dgm:layoutNode>";
    bool built = false;
    // Units of 4000: nodes 4000 wide, the slot between them 2000.
    const std::vector<Shape> shapes = layOut(dataPart(2, true), layoutPart("process", body), 10000, 2000, &built);
    ASSERT_TRUE(built);
    ASSERT_EQ(shapes.size(), 3u) << format(shapes);
    const Shape& arrow = shapes[1];  // in document order, between the nodes
    EXPECT_EQ(arrow.preset, c.preset) << format(shapes);
    if (c.padded) {
      EXPECT_EQ(arrow.x, 4000 + 440) << format(shapes);
      EXPECT_EQ(arrow.w, 2000 - 440 - 500);
    }
  }
}

TEST_F(DgmLayoutTest, ZeroFactorSumSharesTheBoxEqually) {
  // Every child's width factor is 0: the row still fills the box, one
  // equal share each, instead of dividing by zero.
  const std::string body =
      std::string("<dgm:layoutNode name=\"Root\"><dgm:alg type=\"lin\"/><dgm:shape/><dgm:constrLst>"
                  "<dgm:constr type=\"w\" for=\"ch\" forName=\"node\" refType=\"w\" fact=\"0\"/>"
                  "</dgm:constrLst><dgm:forEach axis=\"ch\" ptType=\"node\">") +
      kTextNode + "</dgm:forEach></dgm:layoutNode>";
  bool built = false;
  const std::vector<Shape> shapes = layOut(dataPart(4, false), layoutPart("process", body), 8000, 2000, &built);
  ASSERT_TRUE(built);
  ASSERT_EQ(shapes.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_GE(shapes[i].x, 0);
    EXPECT_LE(shapes[i].x + shapes[i].w, 8000);
    EXPECT_EQ(shapes[i].w, 2000) << format(shapes);
  }
}

TEST_F(DgmLayoutTest, CycleRingStartsAtTheTopAndTurnsClockwise) {
  struct Case {
    int span;
    std::vector<double> angles;  // degrees clockwise from the top
  } cases[] = {
      {360, {0, 72, 144, 216, 288}},
      {180, {0, 45, 90, 135, 180}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.span);
    const std::string body =
        std::string("<dgm:layoutNode name=\"Root\"><dgm:alg type=\"cycle\"><dgm:param type=\"spanAng\" val=\"") +
        std::to_string(c.span) +
        "\"/></dgm:alg><dgm:shape/><dgm:constrLst><dgm:constr type=\"w\" for=\"ch\" forName=\"node\" "
        "refType=\"w\" fact=\"0.5\"/><dgm:constr type=\"sibSp\" refType=\"w\" refFor=\"ch\" "
        "refForName=\"node\" fact=\"0.5\"/></dgm:constrLst><dgm:forEach axis=\"ch\" ptType=\"node\">" +
        kTextNode + "</dgm:forEach></dgm:layoutNode>";
    bool built = false;
    const std::vector<Shape> shapes = layOut(dataPart(5, false), layoutPart("cycle", body), 10000, 10000, &built);
    ASSERT_TRUE(built);
    ASSERT_EQ(shapes.size(), 5u) << format(shapes);
    // The ring's centre: the first shape sits straight above it.
    const double cx = shapes[0].x + shapes[0].w / 2.0;
    double cy = 0;
    for (const Shape& s : shapes) cy += s.y + s.h / 2.0;
    cy = c.span == 360 ? cy / 5 : shapes[2].y + shapes[2].h / 2.0;
    for (size_t i = 1; i < 5; ++i) {
      const double dx = shapes[i].x + shapes[i].w / 2.0 - cx, dy = shapes[i].y + shapes[i].h / 2.0 - cy;
      double angle = std::atan2(dx, -dy) * 180 / 3.14159265358979;
      if (angle < -1) angle += 360;
      EXPECT_NEAR(angle, c.angles[i], 2.0) << format(shapes);
    }
  }
}

// Boxes as wide as the ring's radius: four stand apart as they are; eight
// would cover each other (the third box reaches into the second) and the
// ring widens by the missing gap, the figure still inside the frame.
TEST_F(DgmLayoutTest, CycleWidensSoThatNeighboursDoNotOverlap) {
  for (int n : {4, 8}) {
    SCOPED_TRACE(n);
    const std::string body =
        "<dgm:layoutNode name=\"Root\"><dgm:alg type=\"cycle\"/><dgm:shape/><dgm:constrLst><dgm:constr "
        "type=\"w\" for=\"ch\" forName=\"node\" refType=\"w\"/><dgm:constr type=\"sibSp\" refType=\"w\" refFor=\"ch\" "
        "refForName=\"node\" fact=\"0.05\"/></dgm:constrLst><dgm:forEach axis=\"ch\" ptType=\"node\">" +
        std::string(kTextNode) + "</dgm:forEach></dgm:layoutNode>";
    bool built = false;
    const std::vector<Shape> shapes = layOut(dataPart(n, false), layoutPart("cycle", body), 10000, 10000, &built);
    ASSERT_TRUE(built);
    ASSERT_EQ(shapes.size(), static_cast<size_t>(n)) << format(shapes);
    for (int i = 0; i < n; ++i) {
      const Shape& a = shapes[static_cast<size_t>(i)];
      const Shape& b = shapes[static_cast<size_t>((i + 1) % n)];
      const int64_t across = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
      const int64_t down = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
      EXPECT_FALSE(across > 2 && down > 2) << i << "\n" << format(shapes);
      EXPECT_GE(a.x, -2);
      EXPECT_GE(a.y, -2);
      EXPECT_LE(a.x + a.w, 10002);
      EXPECT_LE(a.y + a.h, 10002);
    }
  }
}

// The arc between two boxes on a circle runs from where the circle leaves
// the first to where it enters the second.
TEST_F(DgmLayoutTest, ArcAngleRunsBetweenTheBoxEdges) {
  struct Case {
    double x1, y1, x2, y2, r;
    double exitX, exitY, entryX, entryY;
    int32_t degrees;
  } cases[] = {
      // Top box to right box on a circle of 1000: out through the top
      // box's right edge, in through the right box's top edge.
      {-100, -1100, 900, -100, 1000, 100, -994, 994, -100, 78},
      // Right box back to the top box: the other way round.
      {900, -100, -100, -1100, 1000, 994, -100, 100, -994, 78},
      // A circle that crosses neither box: from centre to centre.
      {-100, -1100, 900, -100, 10, 0, -1000, 1000, 0, 180},
      // No radius: nothing.
      {-100, -1100, 900, -100, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r);
    double ex = 0, ey = 0, nx = 0, ny = 0;
    EXPECT_EQ(DgmCycle::arcAngle(c.x1, c.y1, 200, 200, c.x2, c.y2, 0, 0, c.r, &ex, &ey, &nx, &ny), c.degrees);
    if (c.r == 0) continue;
    EXPECT_NEAR(ex, c.exitX, 1);
    EXPECT_NEAR(ey, c.exitY, 1);
    EXPECT_NEAR(nx, c.entryX, 1);
    EXPECT_NEAR(ny, c.entryY, 1);
  }
}

TEST_F(DgmLayoutTest, CycleBlockArcsSweepBetweenNeighbours) {
  DgmDiagram diagram(8000 * 635, 8000 * 635);
  ASSERT_TRUE(buildCycleWithConnectors(
      "<dgm:param type=\"connRout\" val=\"curve\"/><dgm:param type=\"endSty\" val=\"noArr\"/>", &diagram));
  std::vector<std::vector<std::string>> arcs;
  for (const auto& sp : diagram.shapes()->children) {
    const DocxDrawingNode* geom = sp->path({"dsp:spPr", "a:prstGeom"});
    if (geom == nullptr || std::string(geom->attr("prst")) != "blockArc") continue;
    std::vector<std::string> adj;
    for (const auto& gd : geom->child("a:avLst")->children) adj.push_back(gd->attr("fmla"));
    arcs.push_back(adj);
  }
  // Degrees x 60000 from the top child clockwise, 3000 thick.
  const std::vector<std::vector<std::string>> want = {
      {"val 16200000", "val 21600000", "val 3000"},
      {"val 0", "val 5400000", "val 3000"},
      {"val 5400000", "val 10800000", "val 3000"},
  };
  EXPECT_EQ(arcs, want);
  EXPECT_EQ(dump(diagram.shapes()).size(), 7u);

  // One-dimensional curves are arcs along the circle between the boxes:
  // the first runs inside the quarter from the top child to the next.
  DgmDiagram arcDiagram(8000 * 635, 8000 * 635);
  ASSERT_TRUE(buildCycleWithConnectors("<dgm:param type=\"connRout\" val=\"curve\"/><dgm:param type=\"dim\" "
                                       "val=\"1D\"/><dgm:param type=\"endSty\" val=\"noArr\"/>",
                                       &arcDiagram));
  const DocxDrawingNode* first = nullptr;
  for (const auto& sp : arcDiagram.shapes()->children) {
    const DocxDrawingNode* geom = sp->path({"dsp:spPr", "a:prstGeom"});
    if (geom != nullptr && std::string(geom->attr("prst")) == "arc" && first == nullptr) first = geom;
  }
  ASSERT_NE(first, nullptr);
  const auto& gds = first->child("a:avLst")->children;
  ASSERT_EQ(gds.size(), 2u);
  const long start = std::atol(gds[0]->attr("fmla") + 4) / 60000, end = std::atol(gds[1]->attr("fmla") + 4) / 60000;
  EXPECT_GT(start, 270);
  EXPECT_LT(start, 360);
  EXPECT_TRUE(end > start || end == 0) << start << " " << end;

  // With an arrow head the curve is a circular arrow; without a diameter
  // its adjustments are fixed.
  DgmDiagram arrows(8000 * 635, 8000 * 635);
  ASSERT_TRUE(buildCycleWithConnectors("<dgm:param type=\"connRout\" val=\"curve\"/>", &arrows));
  int circular = 0;
  for (const auto& sp : arrows.shapes()->children) {
    const DocxDrawingNode* geom = sp->path({"dsp:spPr", "a:prstGeom"});
    if (geom == nullptr || std::string(geom->attr("prst")) != "circularArrow") continue;
    ++circular;
    std::vector<std::string> adj;
    for (const auto& gd : geom->child("a:avLst")->children) adj.push_back(gd->attr("fmla"));
    EXPECT_EQ(adj, (std::vector<std::string>{"val 6000", "val 600000", "val 600000", "val 0", "val 6000"}));
  }
  EXPECT_EQ(circular, 3);
}

// Straight arrows between the children of a cycle keep fixed proportions:
// a double arrow 60500 and 50000 (they kept the preset's own).
TEST_F(DgmLayoutTest, CycleDoubleArrowsTakeTheirProportions) {
  DgmDiagram diagram(8000 * 635, 8000 * 635);
  ASSERT_TRUE(buildCycleWithConnectors(
      "<dgm:param type=\"begSty\" val=\"arr\"/><dgm:param type=\"endSty\" val=\"arr\"/>", &diagram));
  int arrows = 0;
  for (const auto& sp : diagram.shapes()->children) {
    const DocxDrawingNode* geom = sp->path({"dsp:spPr", "a:prstGeom"});
    if (geom == nullptr || std::string(geom->attr("prst")) != "leftRightArrow") continue;
    ++arrows;
    std::vector<std::string> adj;
    for (const auto& gd : geom->child("a:avLst")->children) adj.push_back(gd->attr("fmla"));
    EXPECT_EQ(adj, (std::vector<std::string>{"val 60500", "val 50000"}));
  }
  EXPECT_EQ(arrows, 3);
}

TEST_F(DgmLayoutTest, SnakeFillsTheGridRowByRow) {
  struct Case {
    const char* params;
    int64_t firstX, secondX, lastRowX;  // of instances 0, 1 and 4
  } cases[] = {
      // Seven squares, spacing 0.1, in 10000 x 5000: four columns of 2325.
      {"<dgm:param type=\"grDir\" val=\"tL\"/><dgm:param type=\"off\" val=\"ctr\"/>", 2, 2559, 1280},
      {"<dgm:param type=\"grDir\" val=\"tR\"/>", 7673, 5116, 7673},
      {"<dgm:param type=\"contDir\" val=\"revDir\"/>", 2, 2559, 7673},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    const std::string body =
        std::string("<dgm:layoutNode name=\"Root\"><dgm:alg type=\"snake\">") + c.params +
        "</dgm:alg><dgm:shape/><dgm:constrLst><dgm:constr type=\"w\" for=\"ch\" forName=\"node\" "
        "refType=\"w\"/><dgm:constr type=\"w\" for=\"ch\" forName=\"space\" refType=\"w\" refFor=\"ch\" "
        "refForName=\"node\" fact=\"0.1\"/><dgm:constr type=\"sp\" refType=\"w\" fact=\"0.1\"/>"
        "</dgm:constrLst><dgm:forEach axis=\"ch\" ptType=\"node\">" +
        kTextNode +
        "<dgm:forEach axis=\"followSib\" ptType=\"sibTrans\" cnt=\"1\"><dgm:layoutNode name=\"space\">"
        "<dgm:alg type=\"sp\"/><dgm:shape/></dgm:layoutNode></dgm:forEach></dgm:forEach></dgm:layoutNode>";
    bool built = false;
    const std::vector<Shape> shapes = layOut(dataPart(7, true), layoutPart("list", body), 10000, 5000, &built);
    ASSERT_TRUE(built);
    ASSERT_EQ(shapes.size(), 7u) << format(shapes);
    for (const Shape& s : shapes) EXPECT_NEAR(s.w, 2325, 2);
    EXPECT_NEAR(shapes[0].x, c.firstX, 3) << format(shapes);
    EXPECT_NEAR(shapes[1].x, c.secondX, 3) << format(shapes);
    EXPECT_NEAR(shapes[4].x, c.lastRowX, 3) << format(shapes);
    EXPECT_EQ(shapes[0].y, shapes[3].y);
    EXPECT_GT(shapes[4].y, shapes[3].y + shapes[3].h - 1);
  }
}

// Bottom and right alignment together: the grid's right edge on the box's,
// its first row one instance high above the box's bottom, flowing from the
// top left whatever grDir says.
TEST_F(DgmLayoutTest, SnakeAlignedBottomRightStartsFromTheBoxCorner) {
  const std::string body =
      "<dgm:layoutNode name=\"Root\"><dgm:alg type=\"snake\"><dgm:param type=\"grDir\" val=\"tR\"/>"
      "<dgm:param type=\"horzAlign\" val=\"r\"/><dgm:param type=\"vertAlign\" val=\"b\"/></dgm:alg>"
      "<dgm:shape/><dgm:constrLst><dgm:constr type=\"w\" for=\"ch\" forName=\"node\" refType=\"w\"/>"
      "</dgm:constrLst><dgm:forEach axis=\"ch\" ptType=\"node\">" +
      std::string(kTextNode) + "</dgm:forEach></dgm:layoutNode>";
  bool built = false;
  const std::vector<Shape> shapes = layOut(dataPart(2, true), layoutPart("list", body), 10000, 3000, &built);
  ASSERT_TRUE(built);
  ASSERT_EQ(shapes.size(), 2u) << format(shapes);
  // Two squares of 3000 in one row: 4000 left over, all of it on the left.
  EXPECT_NEAR(shapes[0].x, 4000, 3) << format(shapes);
  EXPECT_NEAR(shapes[1].x, 7000, 3) << format(shapes);
  EXPECT_NEAR(shapes[0].y, 0, 3) << format(shapes);
}

// The picture-with-caption grid (a child of aspect 1.3908 whose own child
// has a left inset): the grid is chosen with the child's plain aspect, and
// the instances it found then take the inset's width too.
TEST_F(DgmLayoutTest, SnakeCaptionedGridWidensTheInstancesItChose) {
  const std::string body =
      "<dgm:layoutNode name=\"Root\"><dgm:alg type=\"snake\"/><dgm:shape/><dgm:forEach axis=\"ch\" "
      "ptType=\"node\"><dgm:layoutNode name=\"level\"><dgm:alg type=\"composite\"><dgm:param type=\"ar\" "
      "val=\"1.3908\"/></dgm:alg><dgm:shape type=\"rect\"/><dgm:constrLst>"
      "<dgm:constr type=\"l\" for=\"ch\" forName=\"node\" refType=\"w\" fact=\"0.3\"/>"
      "<dgm:constr type=\"w\" for=\"ch\" forName=\"node\" refType=\"w\"/></dgm:constrLst>" +
      std::string(kTextNode) + "</dgm:layoutNode></dgm:forEach></dgm:layoutNode>";
  bool built = false;
  const std::vector<Shape> shapes =
      layOut(dataPart(2, false, true), layoutPart("list", body), 10000, 5000, &built);
  ASSERT_TRUE(built);
  // The caption text shape lies on its level's box.
  const std::vector<Shape>& levels = shapes;
  ASSERT_EQ(levels.size(), 2u) << format(shapes);
  // Two columns of 5000 x 3595 (aspect 1.3908), then s = 0.3 x 1.3908 + 1:
  // height x (1 - (s - 1.3908)) = 3500, width s x 3500 = 4960.
  EXPECT_NEAR(levels[0].h, 3500, 3) << format(shapes);
  EXPECT_NEAR(levels[0].w, 4960, 3) << format(shapes);
  EXPECT_EQ(levels[0].y, levels[1].y) << format(shapes);
}

// Two cells a row, bent connectors between rows.
TEST_F(DgmLayoutTest, SnakeRowEndsBendToTheNextRow) {
  const std::string body =
      "<dgm:layoutNode name=\"Root\"><dgm:alg type=\"snake\"><dgm:param type=\"grDir\" val=\"tL\"/>"
      "<dgm:param type=\"bkpt\" val=\"fixed\"/><dgm:param type=\"bkPtFixedVal\" val=\"2\"/></dgm:alg><dgm:shape/>"
      "<dgm:constrLst><dgm:constr type=\"w\" for=\"ch\" forName=\"node\" refType=\"w\"/>"
      "<dgm:constr type=\"w\" for=\"ch\" forName=\"space\" refType=\"w\" refFor=\"ch\" refForName=\"node\" "
      "fact=\"0.5\"/><dgm:constr type=\"sp\" refType=\"w\" fact=\"0.5\"/></dgm:constrLst>"
      "<dgm:forEach axis=\"ch\" ptType=\"node\">" + std::string(kTextNode) +
      "<dgm:forEach axis=\"followSib\" ptType=\"sibTrans\" cnt=\"1\"><dgm:layoutNode name=\"space\">"
      "<dgm:alg type=\"conn\"><dgm:param type=\"connRout\" val=\"bend\"/><dgm:param type=\"begPts\" val=\"bCtr\"/>"
      "<dgm:param type=\"endPts\" val=\"tCtr\"/></dgm:alg><dgm:shape type=\"conn\"/></dgm:layoutNode></dgm:forEach>"
      "</dgm:forEach></dgm:layoutNode>";
  bool built = false;
  const std::vector<Shape> shapes = layOut(dataPart(4, true), layoutPart("list", body), 10000, 10000, &built);
  ASSERT_TRUE(built);
  ASSERT_EQ(shapes.size(), 7u) << format(shapes);
  // Within a row the arrow sits in the gap; at the row's end a bent line
  // runs from under the row's last cell over to the next row's first.
  const Shape& rowEnd = shapes[3];
  EXPECT_EQ(rowEnd.preset, "bentConnector3");
  int64_t w = rowEnd.w, h = rowEnd.h;
  if (rowEnd.rotation % 180 == 90) std::swap(w, h);
  const int64_t left = rowEnd.x + (rowEnd.w - w) / 2, top = rowEnd.y + (rowEnd.h - h) / 2;
  const Shape& last = shapes[2];
  const Shape& next = shapes[4];
  EXPECT_GE(top, last.y + last.h - 2) << format(shapes);
  EXPECT_LE(top + h, next.y + 2) << format(shapes);
  EXPECT_LT(left, next.x + next.w) << format(shapes);
  EXPECT_GT(left + w, last.x) << format(shapes);
  EXPECT_GT(w, last.x - next.x - next.w) << format(shapes);
}

// The text size of a group: the box height over the insets and the most
// paragraphs any instance holds, then narrowed until the widest run fits.
TEST_F(DgmLayoutTest, TextSizeFollowsTheBoxHeightAndTheWidestRun) {
  const struct {
    int64_t width, height;
    int paragraphs;  // of the second node
    int64_t size;    // hundredths of a point of the first shape's first run
  } cases[] = {
      // min(1300, trunc(2000 / (2.38 x 1.35))) = 622 twips: 31 points.
      {10000, 2000, 1, 3100},
      // Three paragraphs in the other instance: trunc(2000 / (2.38 x 1.35 x 3)) = 207 twips, 10 points.
      {10000, 2000, 3, 1000},
      // 65 points at most.
      {10000, 9000, 1, 6500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paragraphs);
    std::string data = dataPart(2, false);
    if (c.paragraphs > 1) {
      std::string more;
      for (int k = 1; k < c.paragraphs; ++k) more += "<a:p><a:r><a:t>P</a:t></a:r></a:p>";
      const std::string at = "<a:t>T2</a:t></a:r></a:p>";
      data.replace(data.find(at), at.size(), at + more);
    }
    const std::string body =
        "<dgm:layoutNode name=\"Root\"><dgm:alg type=\"lin\"/><dgm:shape/><dgm:constrLst>"
        "<dgm:constr type=\"w\" for=\"ch\" forName=\"node\" refType=\"w\" fact=\"0.5\"/>"
        "<dgm:constr type=\"h\" for=\"ch\" forName=\"node\" refType=\"h\"/></dgm:constrLst>"
        "<dgm:forEach axis=\"ch\" ptType=\"node\">" + std::string(kTextNode) + "</dgm:forEach></dgm:layoutNode>";
    bool built = false;
    const std::vector<Shape> shapes = layOut(data, layoutPart("list", body), c.width, c.height, &built);
    ASSERT_TRUE(built);
    ASSERT_EQ(shapes.size(), 2u) << format(shapes);
    EXPECT_EQ(shapes[0].size, c.size) << format(shapes);
    EXPECT_EQ(shapes[1].size, c.size) << format(shapes);
  }
}

TEST_F(DgmLayoutTest, PyramidLevelsGrowDownward) {
  struct Case {
    const char* category;  // pyramid (60100) or pyramid-like (60200)
    int priority;
    std::vector<int64_t> xs, ws;
    bool flipped;
  } cases[] = {
      {"pyramid", 1000, {1000, 500, 0}, {1000, 2000, 3000}, false},
      {"pyramid", 2000, {0, 500, 1000}, {3000, 2000, 1000}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.priority);
    const std::string body =
        std::string("<dgm:layoutNode name=\"Root\"><dgm:alg type=\"pyra\"/><dgm:shape/>"
                    "<dgm:forEach axis=\"ch\" ptType=\"node\"><dgm:layoutNode name=\"level\"><dgm:shape/>"
                    "<dgm:constrLst><dgm:constr type=\"h\" refType=\"w\" fact=\"0.5\"/></dgm:constrLst>"
                    "<dgm:layoutNode name=\"node\"><dgm:alg type=\"tx\"/><dgm:shape type=\"trapezoid\"/>"
                    "<dgm:presOf axis=\"desOrSelf\" ptType=\"node\"/></dgm:layoutNode></dgm:layoutNode>"
                    "</dgm:forEach></dgm:layoutNode>");
    std::string layout = layoutPart(c.category, body);
    layout.replace(layout.find("pri=\"1000\""), 10, "pri=\"" + std::to_string(c.priority) + "\"");
    DgmDiagram diagram(3000 * 635, 3000 * 635);
    ASSERT_TRUE(parse(dataPart(3, false, true), diagram.data()));
    ASSERT_TRUE(parse(layout, diagram.layout()));
    ASSERT_TRUE(diagram.build(nullptr, nullptr));
    const std::vector<Shape> shapes = dump(diagram.shapes());
    ASSERT_EQ(shapes.size(), 3u) << format(shapes);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(shapes[i].x, c.xs[i]) << format(shapes);
      EXPECT_EQ(shapes[i].y, static_cast<int64_t>(i) * 1000);
      EXPECT_EQ(shapes[i].w, c.ws[i]);
      EXPECT_EQ(shapes[i].h, 1000);
      const DocxDrawingNode* xfrm = diagram.shapes()->children[i]->path({"dsp:spPr", "a:xfrm"});
      EXPECT_EQ(xfrm->attr("flipV") != nullptr, c.flipped);
    }
  }
}

// Reads the four parts of a package's diagram (numbered n) into a diagram.
bool readDiagram(OoxmlPackage* package, const std::string& folder, int n, DgmDiagram* d) {
  const std::string k = std::to_string(n);
  return package->readPart((folder + "data" + k + ".xml").c_str(), XmlHandlerBinding{d->data(), 0, 0}, false) &&
         package->readPart((folder + "layout" + k + ".xml").c_str(), XmlHandlerBinding{d->layout(), 0, 0}, false) &&
         package->readPart((folder + "quickStyle" + k + ".xml").c_str(), XmlHandlerBinding{d->styles(), 0, 0}, false) &&
         package->readPart((folder + "colors" + k + ".xml").c_str(), XmlHandlerBinding{d->colours(), 0, 0}, false);
}

// A manager (N1) with `reports` reports (N2 ...); the reports' text points
// take the presName `reportText`; with `connectors`, a "line" point stands
// before each report.
std::string orgData(int reports = 3, const std::string& reportText = "text", bool connectors = false) {
  std::string pts = "<dgm:pt modelId=\"0\" type=\"doc\"/>", cxns, pres;
  auto pt = [&](const std::string& id, const std::string& name, const std::string& assoc, const std::string& parent) {
    pres += "<dgm:pt modelId=\"" + id + "\" type=\"pres\"><dgm:prSet presName=\"" + name + "\" presAssocID=\"" +
            assoc + "\" presStyleCnt=\"4\"/></dgm:pt>";
    if (!parent.empty())
      cxns += "<dgm:cxn modelId=\"pp" + id + "\" type=\"presParOf\" srcId=\"" + parent + "\" destId=\"" + id + "\"/>";
  };
  for (int k = 1; k <= reports + 1; ++k) {
    const std::string id = std::to_string(k);
    pts += "<dgm:pt modelId=\"" + id + "\"><dgm:t><a:bodyPr/><a:p><a:r><a:t>N" + id + "</a:t></a:r></a:p></dgm:t></dgm:pt>";
    cxns += "<dgm:cxn modelId=\"c" + id + "\" srcId=\"" + std::string(k == 1 ? "0" : "1") + "\" destId=\"" + id + "\"/>";
  }
  pt("p0", "Root", "0", "");
  pt("r1", "top", "1", "p0");
  pt("t1", "text", "1", "r1");
  pt("h1", "sub", "1", "r1");
  for (int k = 2; k <= reports + 1; ++k) {
    const std::string id = std::to_string(k);
    if (connectors) pt("s" + id, "line", id, "h1");
    pt("r" + id, "report", id, "h1");
    pt("t" + id, reportText, id, "r" + id);
  }
  // Producers list the presOf connections first.
  std::string presOf;
  for (int k = 1; k <= reports + 1; ++k) {
    const std::string id = std::to_string(k);
    presOf += "<dgm:cxn modelId=\"x" + id + "\" type=\"presOf\" srcId=\"" + id + "\" destId=\"t" + id + "\"/>";
  }
  cxns = presOf + cxns;
  return std::string("<dgm:dataModel") + kNs + "><dgm:ptLst>" + pts + pres + "</dgm:ptLst><dgm:cxnLst>" + cxns +
         "</dgm:cxnLst></dgm:dataModel>";
}

TEST_F(DgmLayoutTest, HierarchyCentresTheManagerOverItsReports) {
  const std::string text = "<dgm:layoutNode name=\"text\"><dgm:alg type=\"tx\"/><dgm:shape type=\"rect\"/>"
                           "<dgm:presOf axis=\"desOrSelf\" ptType=\"node\"/></dgm:layoutNode>";
  const std::string body =
      "<dgm:layoutNode name=\"Root\"><dgm:alg type=\"hierChild\"><dgm:param type=\"linDir\" val=\"fromL\"/>"
      "</dgm:alg><dgm:constrLst><dgm:constr type=\"sibSp\" refType=\"w\" fact=\"0.2\"/></dgm:constrLst>"
      "<dgm:layoutNode name=\"top\"><dgm:alg type=\"hierRoot\"/>" + text +
      "<dgm:layoutNode name=\"sub\"><dgm:alg type=\"hierChild\"/><dgm:layoutNode name=\"report\">"
      "<dgm:alg type=\"hierRoot\"/>" + text + "</dgm:layoutNode></dgm:layoutNode></dgm:layoutNode></dgm:layoutNode>";
  bool built = false;
  const std::vector<Shape> shapes = layOut(orgData(), layoutPart("hierarchy", body), 10000, 5000, &built);
  ASSERT_TRUE(built);
  ASSERT_EQ(shapes.size(), 4u) << format(shapes);
  const Shape& top = shapes[0];
  EXPECT_EQ(top.text, "N1");
  int64_t gap = -1;
  for (size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(shapes[i].text, "N" + std::to_string(i + 1));
    EXPECT_EQ(shapes[i].w, top.w);
    EXPECT_GT(shapes[i].y, top.y + top.h - 1) << format(shapes);  // one level down
    EXPECT_EQ(shapes[i].y, shapes[1].y);
    if (i > 1) {
      const int64_t g = shapes[i].x - (shapes[i - 1].x + shapes[i - 1].w);
      EXPECT_GT(g, 0);
      if (gap >= 0) {
        EXPECT_NEAR(g, gap, 2);
      }
      gap = g;
    }
    EXPECT_GE(shapes[i].x, 0);
    EXPECT_LE(shapes[i].x + shapes[i].w, 10000);
  }
  // Centred over the middle report.
  EXPECT_NEAR(top.x + top.w / 2, shapes[2].x + shapes[2].w / 2, 2) << format(shapes);

  // A very wide chart (point lookups by map, not by search) still fits
  // its box.
  const int wide = 20000;
  const std::vector<Shape> many = layOut(orgData(wide), layoutPart("hierarchy", body), 10000, 5000, &built);
  ASSERT_TRUE(built);
  ASSERT_EQ(many.size(), static_cast<size_t>(wide) + 1);
  for (const Shape& sh : many) {
    EXPECT_GE(sh.x, 0);
    EXPECT_LE(sh.x + sh.w, 10001);
  }
}

// Every tree the walk places keeps siblings and cousins at least a gap
// apart on each level and centres each parent over its first and last
// child.
void expectTidy(const DgmHierarchy::Tree& t, const char* name) {
  const int64_t step = t.unit + t.gap;
  for (int32_t l = 0; l <= t.deepest; ++l) {
    std::vector<int64_t> row;
    for (size_t i = 0; i < t.size(); ++i) {
      if (t.level[i] == l) row.push_back(t.x[i]);
    }
    std::sort(row.begin(), row.end());
    for (size_t i = 1; i < row.size(); ++i) EXPECT_GE(row[i] - row[i - 1], step) << name << " level " << l;
  }
  for (size_t i = 0; i < t.size(); ++i) {
    EXPECT_TRUE(t.placed[i]) << name << " node " << i;
    EXPECT_GE(t.x[i], 0) << name;
    EXPECT_LE(t.x[i] + t.unit, t.right) << name;
    const std::vector<int32_t>& kids = t.children[i];
    if (kids.empty()) continue;
    const int64_t centre = (t.x[static_cast<size_t>(kids.front())] + t.x[static_cast<size_t>(kids.back())]) / 2;
    EXPECT_NEAR(t.x[i], centre, 1) << name << " node " << i;
    for (size_t k = 1; k < kids.size(); ++k)
      EXPECT_GT(t.x[static_cast<size_t>(kids[k])], t.x[static_cast<size_t>(kids[k - 1])]) << name;
  }
}

DgmHierarchy::Tree placedTree(const std::vector<int32_t>& parents, int64_t unit, int64_t gap) {
  DgmHierarchy::Tree t;
  t.link(parents);
  t.unit = unit;
  t.gap = gap;
  for (int32_t r : t.roots) DgmHierarchy::placeTree(t, r, 0, 0);
  return t;
}

TEST_F(DgmLayoutTest, HierarchyTreeKeepsGapsAndCentresParents) {
  struct Case {
    const char* name;
    std::vector<int32_t> parents;
    std::vector<int64_t> x;  // expected positions (unit 100, gap 20); empty: invariants only
  } cases[] = {
      {"manager and three reports", {-1, 0, 0, 0}, {120, 0, 120, 240}},
      // A leaf before a wide sibling: the sibling sits a gap after it,
      // centred over its own children.
      {"leaf then wide sibling", {-1, 0, 0, 2, 2, 2}, {60, 0, 120, 0, 120, 240}},
      // A parent pushed right by its sibling takes its only child along.
      {"pushed parent", {-1, 0, 0, 2}, {60, 0, 120, 120}},
      // The cousin under the second manager starts after the first one's
      // reports.
      {"cousins", {-1, 0, 1, 1, 0, 4}, {150, 60, 0, 120, 240, 240}},
      {"two roots side by side", {-1, 0, 0, -1, 3}, {60, 0, 120, 240, 240}},
      {"deep left, wide right", {-1, 0, 1, 2, 0, 4, 4, 4, 4}, {}},
      {"comb", {-1, 0, 0, 1, 2, 3, 4, 3, 4, 5, 6, 7, 8}, {}},
  };
  for (const Case& c : cases) {
    const DgmHierarchy::Tree t = placedTree(c.parents, 100, 20);
    expectTidy(t, c.name);
    if (!c.x.empty()) {
      ASSERT_EQ(t.size(), c.x.size()) << c.name;
      for (size_t i = 0; i < c.x.size(); ++i) EXPECT_EQ(t.x[i], c.x[i]) << c.name << " node " << i;
    }
  }
  // A generated tree of a few hundred nodes, parents before children.
  std::vector<int32_t> parents(300, -1);
  uint32_t seed = 12345;
  for (size_t i = 1; i < parents.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    parents[i] = static_cast<int32_t>((seed >> 8) % i);
  }
  expectTidy(placedTree(parents, 100, 35), "generated");
}

TEST_F(DgmLayoutTest, HierarchyPositionHelpers) {
  // 0 has children 1 (leaf), 2 (children 3, 4) and 5 (leaf); 2 stands a
  // gap after 1 and takes 3 and 4 along (60 and 180).
  const DgmHierarchy::Tree t = placedTree({-1, 0, 0, 2, 2, 0}, 100, 20);
  struct Case {
    int32_t node;
    int64_t centre, sibling, siblingSubtree, last;
  } cases[] = {
      {0, 120, -1, -1, 240},  // centred over 1 (0) and 5 (240)
      {1, -1, -1, -1, 0},
      {2, 120, 120, -1, 180},
      {3, -1, -1, -1, 60},
      {4, -1, 180, -1, 180},
      {5, -1, 240, 300, 240},  // after 2's last child
      {9, -1, -1, -1, -1},     // out of range
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DgmHierarchy::centreOverChildren(t, c.node), c.centre) << c.node;
    EXPECT_EQ(DgmHierarchy::afterSibling(t, c.node), c.sibling) << c.node;
    EXPECT_EQ(DgmHierarchy::afterSiblingSubtree(t, c.node), c.siblingSubtree) << c.node;
    EXPECT_EQ(DgmHierarchy::lastDescendantX(t, c.node), c.last) << c.node;
  }
  // After the walk, what comes on level 2 starts a gap after 4; a root
  // has no cousins.
  EXPECT_EQ(DgmHierarchy::afterCousinSubtree(t, 3), 300);
  EXPECT_EQ(DgmHierarchy::afterCousinSubtree(t, 0), -1);
}

TEST_F(DgmLayoutTest, HierarchyTreeEndsOnLoopsAndDeepChains) {
  struct Case {
    const char* name;
    std::vector<int32_t> parents;
  } cases[] = {
      {"loop", {1, 2, 0, 0}},
      {"self", {0, 0}},
      {"out of range", {-1, 7, -5}},
  };
  for (const Case& c : cases) {
    const DgmHierarchy::Tree t = placedTree(c.parents, 100, 20);
    EXPECT_FALSE(t.roots.empty()) << c.name;
    expectTidy(t, c.name);
  }
  // A chain of 1,000: nodes past the bound start trees of their own.
  std::vector<int32_t> chain(1000);
  for (size_t i = 0; i < chain.size(); ++i) chain[i] = static_cast<int32_t>(i) - 1;
  const DgmHierarchy::Tree t = placedTree(chain, 100, 20);
  EXPECT_GT(t.roots.size(), 1u);
  EXPECT_LE(t.deepest, DgmDataModel::kMaxDepth);
  expectTidy(t, "chain");
}

TEST_F(DgmLayoutTest, HierarchyWithoutADirectionRunsItsLevelsAcross) {
  const std::string text = "<dgm:layoutNode name=\"text\"><dgm:alg type=\"tx\"/><dgm:shape type=\"rect\"/>"
                           "<dgm:presOf axis=\"desOrSelf\" ptType=\"node\"/></dgm:layoutNode>";
  const std::string body =
      "<dgm:layoutNode name=\"Root\"><dgm:alg type=\"hierChild\"/>"
      "<dgm:constrLst><dgm:constr type=\"sibSp\" refType=\"w\" fact=\"0.2\"/></dgm:constrLst>"
      "<dgm:layoutNode name=\"top\"><dgm:alg type=\"hierRoot\"/>" + text +
      "<dgm:layoutNode name=\"sub\"><dgm:alg type=\"hierChild\"/><dgm:layoutNode name=\"report\">"
      "<dgm:alg type=\"hierRoot\"/>" + text + "</dgm:layoutNode></dgm:layoutNode></dgm:layoutNode></dgm:layoutNode>";
  bool built = false;
  const std::vector<Shape> shapes = layOut(orgData(), layoutPart("hierarchy", body), 10000, 5000, &built);
  ASSERT_TRUE(built);
  ASSERT_EQ(shapes.size(), 4u) << format(shapes);
  // The manager stands left of its reports, which form a column, each a
  // gap below the one before; the manager is level with the middle one.
  const Shape& top = shapes[0];
  for (size_t i = 1; i < 4; ++i) {
    EXPECT_GE(shapes[i].x, top.x + top.w) << format(shapes);
    EXPECT_EQ(shapes[i].x, shapes[1].x);
    if (i > 1) EXPECT_GT(shapes[i].y, shapes[i - 1].y + shapes[i - 1].h - 1) << format(shapes);
    EXPECT_GE(shapes[i].y, 0);
    EXPECT_LE(shapes[i].y + shapes[i].h, 5001);
  }
  EXPECT_NEAR(top.y + top.h / 2, shapes[2].y + shapes[2].h / 2, 2) << format(shapes);
}

// Shapes twice as high as wide: abstract units 100 x 200 with sibling gap
// 20 and level gap 100 where the width drives, 50 x 100 with gaps 20 and 50
// where the height drives (fromT). fromT turns the tree but keeps the shapes
// upright; the other directions turn the shapes with it. Either way siblings stand a
// gap apart and levels a level gap apart, never touching.
TEST_F(DgmLayoutTest, HierarchyTurnedTreesSpaceTheirShapesByTheirOwnSides) {
  const std::string text = "<dgm:layoutNode name=\"text\"><dgm:alg type=\"tx\"/><dgm:shape type=\"rect\"/>"
                           "<dgm:presOf axis=\"desOrSelf\" ptType=\"node\"/></dgm:layoutNode>";
  struct Case {
    const char* dir;
    const char* shape;  // the constraint that makes the text shape tall
    double aspect;      // width over height
    double siblingGap;  // the gap between reports over a report's height
    double levelGap;    // the gap between the levels over a shape's width
  } cases[] = {
      {"", "<dgm:constr type=\"h\" forName=\"text\" refType=\"w\" fact=\"2\"/>", 2.0, 0.2, 0.5},
      {"fromR", "<dgm:constr type=\"h\" forName=\"text\" refType=\"w\" fact=\"2\"/>", 2.0, 0.2, 0.5},
      {"fromT", "<dgm:constr type=\"w\" forName=\"text\" refType=\"h\" fact=\"0.5\"/>", 0.5, 0.2, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    const std::string param =
        *c.dir != 0 ? std::string("<dgm:param type=\"linDir\" val=\"") + c.dir + "\"/>" : std::string();
    const std::string body =
        "<dgm:layoutNode name=\"Root\"><dgm:alg type=\"hierChild\">" + param +
        "</dgm:alg><dgm:constrLst><dgm:constr type=\"sibSp\" refType=\"w\" fact=\"0.2\"/>" + c.shape +
        "</dgm:constrLst>"
        "<dgm:layoutNode name=\"top\"><dgm:alg type=\"hierRoot\"/>" + text +
        "<dgm:layoutNode name=\"sub\"><dgm:alg type=\"hierChild\"/><dgm:layoutNode name=\"report\">"
        "<dgm:alg type=\"hierRoot\"/>" + text + "</dgm:layoutNode></dgm:layoutNode></dgm:layoutNode></dgm:layoutNode>";
    bool built = false;
    const std::vector<Shape> shapes = layOut(orgData(), layoutPart("hierarchy", body), 10000, 5000, &built);
    ASSERT_TRUE(built);
    ASSERT_EQ(shapes.size(), 4u) << format(shapes);
    const Shape& top = shapes[0];
    ASSERT_GT(top.h, 0);
    EXPECT_NEAR(static_cast<double>(top.w) / top.h, c.aspect, 0.02) << format(shapes);
    for (size_t i = 1; i < 4; ++i) {
      EXPECT_EQ(shapes[i].w, top.w);
      EXPECT_EQ(shapes[i].h, top.h);
      EXPECT_EQ(shapes[i].x, shapes[1].x);
    }
    const double levelGap = static_cast<double>(shapes[1].x - (top.x + top.w)) / top.w;
    const double siblingGap = static_cast<double>(shapes[2].y - (shapes[1].y + shapes[1].h)) / top.h;
    EXPECT_NEAR(levelGap, c.levelGap, 0.02) << format(shapes);
    EXPECT_NEAR(siblingGap, c.siblingGap, 0.02) << format(shapes);
    for (const Shape& sh : shapes) {
      EXPECT_GE(sh.y, 0);
      EXPECT_LE(sh.y + sh.h, 5001);
      EXPECT_LE(sh.x + sh.w, 10001);
    }
  }
}

TEST_F(DgmLayoutTest, HierarchyUnitsFollowTheFirstShapesAndTheReportsTree) {
  // top (hierRoot) holds the manager's text and sub (hierChild), which
  // holds a connector and the reports' trees with their own text.
  auto layout = [](const std::string& constraints) {
    return "<dgm:layoutNode name=\"Root\"><dgm:alg type=\"hierChild\"><dgm:param type=\"linDir\" val=\"fromL\"/>"
           "</dgm:alg><dgm:constrLst><dgm:constr type=\"sibSp\" refType=\"w\" fact=\"0.2\"/>" +
           constraints +
           "</dgm:constrLst><dgm:layoutNode name=\"top\"><dgm:alg type=\"hierRoot\"/>"
           "<dgm:layoutNode name=\"text\"><dgm:alg type=\"tx\"/><dgm:shape type=\"rect\"/>"
           "<dgm:presOf axis=\"desOrSelf\" ptType=\"node\"/></dgm:layoutNode>"
           "<dgm:layoutNode name=\"sub\"><dgm:alg type=\"hierChild\"/>"
           "<dgm:layoutNode name=\"line\"><dgm:alg type=\"conn\"/></dgm:layoutNode>"
           "<dgm:layoutNode name=\"report\"><dgm:alg type=\"hierRoot\"/>"
           "<dgm:layoutNode name=\"rtext\"><dgm:alg type=\"tx\"/><dgm:shape type=\"rect\"/>"
           "<dgm:presOf axis=\"desOrSelf\" ptType=\"node\"/></dgm:layoutNode>"
           "</dgm:layoutNode></dgm:layoutNode></dgm:layoutNode></dgm:layoutNode>";
  };
  const std::string tall = "<dgm:constr type=\"h\" forName=\"text\" refType=\"w\" fact=\"2\"/>";
  const std::string reportsShort = "<dgm:constr type=\"h\" forName=\"rtext\" refType=\"w\" fact=\"0.25\"/>";
  const std::string reportsSame = "<dgm:constr type=\"h\" forName=\"rtext\" refType=\"w\" fact=\"2\"/>";
  const std::string reportsTall = "<dgm:constr type=\"h\" forName=\"rtext\" refType=\"w\" fact=\"3\"/>";
  const std::string reportShape =
      "<dgm:constr type=\"w\" forName=\"report\" fact=\"1.5\"/><dgm:constr type=\"h\" forName=\"report\" fact=\"0.5\"/>";
  const std::string levelByWidth = "<dgm:constr type=\"sp\" forName=\"top\" refType=\"w\" fact=\"0.3\"/>";
  struct Case {
    const char* name;
    std::string constraints;
    int32_t width, height, level, verticalGap;
    bool flag;
  } cases[] = {
      // Square shapes; the level gap is half a shape's height.
      {"defaults", "", 100, 100, 50, 0, false},
      // The manager's shape is twice as high as wide: (2 - (2 x 0.2 + 0.25
      // x 3)) / 2 of a width, truncated (three reports after their
      // connectors).
      {"reports shorter", tall + reportsShort, 100, 200, 100, 42, true},
      {"reports as high", tall + reportsSame, 100, 200, 100, 0, false},
      {"reports higher", tall + reportsTall, 100, 200, 100, -370, false},
      // The reports' tree sets the shape: 1.5 and 0.5 of the height.
      {"report shape", tall + reportShape, 300, 100, 100, 0, false},
      // A level gap given by the width.
      {"level by width", tall + levelByWidth, 100, 200, 30, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadLayout r(orgData(3, "rtext", true), layout(c.constraints));
    DgmLayoutDriver driver(&r.def, nullptr);
    driver.resolveConstraints(r.def.m_root.get());
    r.model.buildPresChildren();
    const DgmHierarchy::Units u = DgmHierarchy::units(driver, r.def.m_root.get());
    EXPECT_EQ(u.width, c.width);
    EXPECT_EQ(u.height, c.height);
    EXPECT_EQ(u.gap, 20);
    EXPECT_EQ(u.level, c.level);
    EXPECT_EQ(u.verticalGap, c.verticalGap);
    EXPECT_EQ(u.hasVerticalGap, c.flag);
  }
  // Laid out, reports stand a rescaled width and gap apart, levels a
  // rescaled height and level gap: (300 + 20) / (100 + 100), against
  // (100 + 20) / (200 + 100) without the reports' tree.
  struct Laid {
    std::string constraints;
    double ratio;
  } laid[] = {{tall + reportShape, 1.6}, {tall, 0.4}};
  for (const Laid& c : laid) {
    bool built = false;
    const std::vector<Shape> all =
        layOut(orgData(3, "rtext", true), layoutPart("hierarchy", layout(c.constraints)), 10000, 5000, &built);
    ASSERT_TRUE(built);
    std::vector<Shape> shapes;
    for (const Shape& sh : all) {
      if (!sh.text.empty()) shapes.push_back(sh);
    }
    ASSERT_EQ(shapes.size(), 4u) << format(all);
    const double across = static_cast<double>(shapes[2].x - shapes[1].x);
    const double down = static_cast<double>(shapes[1].y - shapes[0].y);
    ASSERT_GT(down, 0) << format(shapes);
    EXPECT_NEAR(across / down, c.ratio, 0.01) << format(shapes);
  }
}

TEST_F(DgmLayoutTest, TurnedShapesKeepInsideTheirBox) {
  struct Case {
    DgmRect box;
    int32_t degrees;
    DgmRect want;
  } cases[] = {
      {{0, 0, 2000, 1000}, 90, {500, -500, 1000, 2000}},
      {{0, 0, 2000, 1000}, 270, {500, -500, 1000, 2000}},
      {{0, 0, 2000, 1000}, 180, {0, 0, 2000, 1000}},
      {{0, 0, 1000, 1000}, 45, {147, 147, 707, 707}},
      {{0, 0, 1000, 1000}, -45, {147, 147, 707, 707}},
      // A square always turns by 45 degrees.
      {{0, 0, 1000, 1000}, 30, {147, 147, 707, 707}},
      // The corner where the turned top edge crosses the bounds' diagonal.
      {{0, 0, 2000, 1000}, 30, {592, 158, 816, 683}},
      {{0, 0, 2000, 1000}, 330, {592, 158, 816, 683}},
      {{0, 0, 2000, 1000}, 210, {592, 158, 816, 683}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    DgmRect box = c.box;
    DgmFitRotatedBox(&box, c.degrees);
    EXPECT_NEAR(box.x, c.want.x, 1);
    EXPECT_NEAR(box.y, c.want.y, 1);
    EXPECT_NEAR(box.width, c.want.width, 1);
    EXPECT_NEAR(box.height, c.want.height, 1);
  }
}

TEST_F(DgmLayoutTest, ColourListsGiveEachInstanceItsColour) {
  auto list = [](uint8_t method, std::vector<const char*> colours) {
    auto l = std::make_unique<DgmColorList>();
    l->method = method;
    l->node = std::make_unique<DocxDrawingNode>();
    l->node->node.name = "dgm:fillClrLst";
    for (const char* c : colours) {
      auto n = std::make_unique<DocxDrawingNode>();
      n->node.name = "a:srgbClr";
      n->node.attributes.emplace_back("val", c);
      l->node->children.push_back(std::move(n));
    }
    return l;
  };
  struct Case {
    uint8_t method;  // 0 repeat, 1 cycle, 2 span
    std::vector<const char*> colours;
    int32_t i, n;
    const char* want;
  } cases[] = {
      {2, {"FF0000", "0000FF"}, 0, 5, "FF0000"},
      {2, {"FF0000", "0000FF"}, 4, 5, "0000FF"},
      {2, {"FF0000", "0000FF"}, 1, 3, "00FF00"},  // hue mixed as a plain number
      {1, {"FF0000", "0000FF"}, 2, 4, "0000FF"},
      {1, {"FF0000", "0000FF"}, 1, 4, "00FF00"},
      {1, {"FF0000", "0000FF"}, 3, 4, "00FF00"},
      {0, {"FF0000", "00FF00", "0000FF"}, 4, 6, "00FF00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.method) + " " + std::to_string(c.i) + "/" + std::to_string(c.n));
    std::unique_ptr<DgmColorList> l = list(c.method, c.colours);
    std::unique_ptr<DocxDrawingNode> got = DgmColourFor(l.get(), c.i, c.n, nullptr);
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(got->attr("val"), c.want);
  }
  DgmColorList empty;
  EXPECT_EQ(DgmColourFor(&empty, 0, 1, nullptr), nullptr);
}

TEST_F(DgmLayoutTest, CorpusDiagramsMatchTheirSavedDrawings) {
  struct Case {
    const char* file;
    const char* folder;
    int number;
    int64_t width, height;  // the frame, EMU
    bool laidOut;
    int64_t tolerance;  // twips; 0: only the shapes' count, texts and frame are compared
    bool acrossOnly = false;  // the user's own vertical offsets moved the shapes: x and widths compared
  } cases[] = {
      {"docx/shp-inline-shape-access.docx", "word/diagrams/", 1, 2575560, 964504, true, 60},
      {"pptx/SmartArt.pptx", "ppt/diagrams/", 1, 8128000, 5418667, true, 60},
      {"pptx/smartart-simple.pptx", "ppt/diagrams/", 1, 1439862, 939800, true, 60},
      {"pptx/smartart-rotated-text.pptx", "ppt/diagrams/", 1, 1200150, 800100, true, 60},
      {"pptx/customGeo.pptx", "ppt/diagrams/", 10, 7772400, 4953000, true, 60, true},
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
      EXPECT_NEAR(outlined[i].w, want[i].w, c.tolerance);
      if (c.acrossOnly) continue;
      EXPECT_NEAR(outlined[i].y, want[i].y, c.tolerance);
      EXPECT_NEAR(outlined[i].h, want[i].h, c.tolerance);
    }
  }
}

}  // namespace

namespace {

// A list of columns (hList1): a heading over a body in each column, both
// allowed to grow with their text. Without the user's own offsets, each
// column fills the frame: the heading on top, the body from the heading
// down to the bottom edge. Without the growth rules the column shrinks
// to what its fixed sizes give.
TEST_F(DgmLayoutTest, BoxesThatGrowWithTheirTextFillTheirColumn) {
  const std::string bytes = KrReadFile(KrCorpusDir() + "/pptx/customGeo.pptx");
  if (bytes.empty()) GTEST_SKIP() << "corpus missing";
  struct Case {
    bool growth;
    bool fills;
  } cases[] = {{true, true}, {false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.growth);
    OoxmlPackage package;
    ASSERT_TRUE(package.openFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()),
                                       static_cast<uint32_t>(bytes.size())));
    const int64_t width = 7772400, height = 4953000;
    DgmDiagram diagram(width, height);
    ASSERT_TRUE(readDiagram(&package, "ppt/diagrams/", 10, &diagram));
    DgmDataModel* model = diagram.data();
    for (const char* name : {"composite", "parTx", "desTx"}) {
      DgmPresGroup* g = model->group(model->findPresName(name));
      ASSERT_NE(g, nullptr) << name;
      for (DgmPoint* p : g->points) {
        if (p->props != nullptr) std::fill(std::begin(p->props->custom), std::end(p->props->custom), 0);
      }
      if (!c.growth && g->node != nullptr) g->node->rules.clear();
    }
    ASSERT_TRUE(diagram.build(nullptr, nullptr));
    const std::vector<Shape> got = dump(diagram.shapes());
    ASSERT_EQ(got.size(), 8u) << format(got);
    const int64_t bottom = height / 635;
    for (size_t i = 0; i + 1 < got.size(); i += 2) {
      SCOPED_TRACE(i);
      const Shape& heading = got[i];
      const Shape& body = got[i + 1];
      EXPECT_EQ(body.x, heading.x);
      EXPECT_NEAR(body.y, heading.y + heading.h, 2) << format(got);
      EXPECT_GT(heading.h, 0);
      if (c.fills) {
        EXPECT_NEAR(heading.y, 0, 2) << format(got);
        EXPECT_NEAR(body.y + body.h, bottom, 2) << format(got);
      } else {
        EXPECT_LT(body.y + body.h - heading.y, bottom / 2) << format(got);
      }
      EXPECT_LE(body.y + body.h, bottom + 2);
    }
  }
}


// A composite child sized after another group's span between its left and
// right edges: the span counts from the box's left edge (the referenced
// group's left factor is cleared), unless the left edge is measured against
// the second named node's width.
TEST_F(DgmLayoutTest, CompositeSpanOfAnotherGroupCountsFromTheLeftEdge) {
  const std::string data =
      std::string("<dgm:dataModel") + kNs +
      "><dgm:ptLst><dgm:pt modelId=\"0\" type=\"doc\"/>"
      "<dgm:pt modelId=\"p0\" type=\"pres\"><dgm:prSet presName=\"Root\" presAssocID=\"0\"/></dgm:pt>"
      "<dgm:pt modelId=\"pA\" type=\"pres\"><dgm:prSet presName=\"A\" presAssocID=\"0\"/></dgm:pt>"
      "<dgm:pt modelId=\"pB\" type=\"pres\"><dgm:prSet presName=\"B\" presAssocID=\"0\"/></dgm:pt>"
      "</dgm:ptLst><dgm:cxnLst>"
      "<dgm:cxn modelId=\"c1\" type=\"presParOf\" srcId=\"p0\" destId=\"pA\"/>"
      "<dgm:cxn modelId=\"c2\" type=\"presParOf\" srcId=\"p0\" destId=\"pB\"/>"
      "</dgm:cxnLst></dgm:dataModel>";
  struct Case {
    const char* leftReference;  // the attributes naming what A's left edge is measured against
    int64_t width;              // B's width in a 10000-twip box
  } cases[] = {
      {"", 7500},                                   // against Root's width: cleared, 10000 x (0.75 - 0)
      {" refFor=\"ch\" refForName=\"A\"", 5000},   // against A's (the second name's) width: kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leftReference);
    const std::string body =
        std::string("<dgm:layoutNode name=\"Root\"><dgm:alg type=\"composite\"/><dgm:shape/><dgm:constrLst>"
                    "<dgm:constr type=\"l\" for=\"ch\" forName=\"A\" refType=\"w\"") +
        c.leftReference +
        " fact=\"0.25\"/>"
        "<dgm:constr type=\"r\" for=\"ch\" forName=\"A\" refType=\"w\" fact=\"0.75\"/>"
        "<dgm:constr type=\"w\" for=\"ch\" forName=\"A\" refType=\"w\" fact=\"0.5\"/>"
        "<dgm:constr type=\"w\" for=\"ch\" forName=\"B\" refType=\"w\" refFor=\"ch\" refForName=\"A\"/>"
        "</dgm:constrLst>"
        "<dgm:layoutNode name=\"A\"><dgm:alg type=\"sp\"/><dgm:shape type=\"rect\"/></dgm:layoutNode>"
        "<dgm:layoutNode name=\"B\"><dgm:alg type=\"sp\"/><dgm:shape type=\"rect\"/></dgm:layoutNode>"
        "</dgm:layoutNode>";
    bool built = false;
    const std::vector<Shape> got = layOut(data, layoutPart("process", body), 10000, 4000, &built);
    ASSERT_TRUE(built);
    ASSERT_EQ(got.size(), 2u) << format(got);
    EXPECT_EQ(got[1].w, c.width) << format(got);
  }
}

// A row of one repeated child sized by an explicit length: the later
// instances share out the width the size refers to (the row's box).
TEST_F(DgmLayoutTest, LinearRepeatedChildSharesTheReferencedWidth) {
  const std::string body =
      std::string("<dgm:layoutNode name=\"Root\"><dgm:alg type=\"lin\"/><dgm:shape/><dgm:constrLst>"
                  "<dgm:constr type=\"w\" for=\"ch\" forName=\"node\" val=\"50\"/>"
                  "</dgm:constrLst><dgm:forEach axis=\"ch\" ptType=\"node\">") +
      kTextNode + "</dgm:forEach></dgm:layoutNode>";
  bool built = false;
  const std::vector<Shape> shapes = layOut(dataPart(3, false), layoutPart("process", body), 10000, 2000, &built);
  ASSERT_TRUE(built);
  ASSERT_EQ(shapes.size(), 3u);
  EXPECT_EQ(shapes[1].w, 10000 / 3) << format(shapes);
  EXPECT_EQ(shapes[2].w, 10000 / 3) << format(shapes);
  EXPECT_EQ(shapes[2].x, shapes[1].x + shapes[1].w) << format(shapes);
}

// A connector node without any shape stands for nothing: no instance of
// its group is placed, and the nodes around it keep their places.
TEST_F(DgmLayoutTest, ConnectorsWithoutAShapeAreNotPlaced) {
  const std::string body =
      std::string("<dgm:layoutNode name=\"Root\"><dgm:alg type=\"lin\"/><dgm:shape/><dgm:constrLst>"
                  "<dgm:constr type=\"w\" for=\"ch\" forName=\"node\" refType=\"w\"/>"
                  "<dgm:constr type=\"w\" for=\"ch\" forName=\"space\" refType=\"w\" refFor=\"ch\" "
                  "refForName=\"node\" fact=\"0.5\"/></dgm:constrLst><dgm:forEach axis=\"ch\" ptType=\"node\">") +
      kTextNode +
      "<dgm:forEach axis=\"followSib\" ptType=\"sibTrans\" cnt=\"1\"><dgm:layoutNode name=\"space\">"
      "<dgm:alg type=\"conn\"><dgm:param type=\"dim\" val=\"2D\"/></dgm:alg></dgm:layoutNode>"
      "</dgm:forEach></dgm:forEach></dgm:layoutNode>";
  DgmDiagram diagram(10000 * 635, 2000 * 635);
  ASSERT_TRUE(parse(dataPart(2, true), diagram.data()));
  ASSERT_TRUE(parse(layoutPart("process", body), diagram.layout()));
  ASSERT_TRUE(diagram.build(nullptr, nullptr));
  DgmDataModel* model = diagram.data();
  const DgmPresGroup* space = model->group(model->findPresName("space"));
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(space->current, -1);
  const std::vector<Shape> shapes = dump(diagram.shapes());
  ASSERT_EQ(shapes.size(), 2u) << format(shapes);
  EXPECT_EQ(shapes[0].x, 0);
  EXPECT_EQ(shapes[1].x, 6000) << format(shapes);
}

// The end of a choose's branch, an else as well as an if, closes the
// instance selection: a shape after the choose is every instance's default.
// A choose without a name decides nothing; what else it holds is read.
TEST_F(DgmLayoutTest, ChooseBranchesCloseTheirSelection) {
  const std::string branches =
      "<dgm:if name=\"i\" func=\"posOdd\" op=\"equ\" val=\"1\"><dgm:shape type=\"ellipse\"/></dgm:if>"
      "<dgm:else name=\"e\"><dgm:shape type=\"triangle\"/></dgm:else>";
  {
    ReadLayout r(dataPart(3, false), rootWith("<dgm:choose name=\"c\">" + branches + "</dgm:choose>"
                                              "<dgm:shape type=\"hexagon\"/>"));
    DgmPresGroup* g = r.group("node");
    ASSERT_NE(g, nullptr);
    ASSERT_FALSE(g->shapes.empty());
    ASSERT_NE(g->shapes[0], nullptr);
    EXPECT_EQ(g->shapes[0]->preset, "hexagon");
    ASSERT_NE(g->shapeFor(1), nullptr);
    EXPECT_NE(g->shapeFor(1)->preset, "hexagon");  // the odd instance keeps the branch's shape
  }
  {
    ReadLayout r(dataPart(3, false), rootWith("<dgm:choose>" + branches + "<dgm:shape type=\"hexagon\"/></dgm:choose>"));
    DgmPresGroup* g = r.group("node");
    ASSERT_NE(g, nullptr);
    ASSERT_FALSE(g->shapes.empty());
    ASSERT_NE(g->shapes[0], nullptr);
    EXPECT_EQ(g->shapes[0]->preset, "hexagon");
    EXPECT_EQ(g->shapes.size(), 1u);
  }
}

}  // namespace
