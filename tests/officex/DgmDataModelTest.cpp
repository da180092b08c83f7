// The diagram data model: points and their property sets, connections
// folded into the points, names and groups, the presentation tree with
// loops and deep chains, bounds, and the data parts of corpus diagrams.
#include <gtest/gtest.h>

#include <string>

#include "common/streams/KrMemStream.h"
#include "officex/docx/DocxDrawing.h"
#include "officex/drawingml/diagram/DgmDataModel.h"
#include "officex/drawingml/diagram/DgmLayoutCodes.h"
#include "officex/drawingml/diagram/DgmStyleDef.h"
#include "tests/KrCorpusFiles.h"
#include "tests/common/KrTestHeap.h"
#include "xml_parser/OoxmlPackage.h"
#include "xml_parser/XmlReader.h"

namespace {

// Two helpers serve the model tests: part() builds a data model document around given points and
// connections, and parse() reads such text into a model the test owns. Tests then look at the
// model's fields directly, so parse() has to succeed before anything else is checked.
class DgmDataModelTest : public KrTestHeap {
 protected:
  // The text is taken by value because the stream wants a mutable byte pointer, and this copy
  // outlives the parse. The result is held in ok so that the context is released on failure as
  // well as on success.
  bool parse(std::string xml, DgmDataModel* model) {
    XmlReader context;
    XmlReader::reset(&context);
    KrMemStream stream(reinterpret_cast<uint8_t*>(&xml[0]), static_cast<int32_t>(xml.size()));
    XmlHandlerBinding binding = {model, 0, 0};
    const bool ok = XmlReader::parse(&stream, &binding, &context);
    XmlReader::release(&context);
    return ok;
  }
  // Both arguments go in as raw XML, without escaping. The point list comes before the connection
  // list because connections are matched against points already read; the reverse order links
  // nothing, as ConnectionsBeforePointsFindNothing shows. The fixed tail supplies the background
  // and whole elements, plus an extension list that the parse has to get past.
  static std::string part(const std::string& points, const std::string& connections) {
    return "<dgm:dataModel xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
           "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><dgm:ptLst>" +
           points + "</dgm:ptLst><dgm:cxnLst>" + connections +
           "</dgm:cxnLst><dgm:bg><a:noFill/></dgm:bg><dgm:whole><a:ln><a:noFill/></a:ln></dgm:whole>"
           "<dgm:extLst><a:ext uri=\"x\"/></dgm:extLst></dgm:dataModel>";
  }
};

// Nine point elements go in and eight are kept: five ordinary points in m_points and three of type
// pres in m_presPoints. The rest of the test follows ids from the XML into pointers, parents,
// slots and interned numbers.
TEST_F(DgmDataModelTest, PointsPropertySetsAndConnections) {
  const std::string points =
      "<dgm:pt modelId=\"doc\" type=\"doc\"><dgm:prSet loCatId=\"process\" csCatId=\"accent1\" qsCatId=\"simple1\"/>"
      "<dgm:spPr/><dgm:t><a:bodyPr/><a:p><a:r><a:t>whole</a:t></a:r></a:p></dgm:t></dgm:pt>"
      "<dgm:pt modelId=\"A\"><dgm:t><a:bodyPr/><a:p><a:r><a:t>first</a:t></a:r></a:p></dgm:t></dgm:pt>"
      "<dgm:pt modelId=\"B\" type=\"asst\"/>"
      "<dgm:pt modelId=\"T\" type=\"parTrans\"/><dgm:pt modelId=\"S\" type=\"sibTrans\"/>"
      "<dgm:pt type=\"node\"><dgm:t/></dgm:pt>"  // no model id: skipped
      "<dgm:pt modelId=\"P0\" type=\"pres\"><dgm:prSet presName=\"root\" presStyleLbl=\"node1\" "
      "presStyleIdx=\"2\" presStyleCnt=\"3\" custFlipHor=\"0\" custAng=\"-5400000\" custScaleX=\"120000\" "
      "presAssocID=\"A\" phldrT=\"[Text]\" phldr=\"0\"><dgm:presLayoutVars><dgm:dir val=\"rev\"/>"
      "<dgm:chMax val=\"4\"/><dgm:hierBranch val=\"init\"/><dgm:resizeHandles val=\"exact\"/>"
      "<dgm:bulletEnabled val=\"1\"/></dgm:presLayoutVars><dgm:style><a:lnRef idx=\"2\"/></dgm:style>"
      "</dgm:prSet></dgm:pt>"
      "<dgm:pt modelId=\"P1\" type=\"pres\"><dgm:prSet presName=\"node\" presStyleLbl=\"sibTrans\"/></dgm:pt>"
      "<dgm:pt modelId=\"P2\" type=\"pres\"><dgm:prSet presName=\"node\" presStyleLbl=\"node1\"/></dgm:pt>";
  // c1 has no type and still makes doc the parent of A, so a missing type counts as parOf. c7
  // names a point that does not exist, and the parse still succeeds.
  const std::string connections =
      "<dgm:cxn modelId=\"c1\" srcId=\"doc\" destId=\"A\" srcOrd=\"0\" destOrd=\"0\"/>"
      "<dgm:cxn modelId=\"c2\" type=\"parOf\" srcId=\"doc\" destId=\"B\" srcOrd=\"1\" destOrd=\"-2\"/>"
      "<dgm:cxn modelId=\"c3\" type=\"presOf\" srcId=\"A\" destId=\"P1\" destOrd=\"0\"/>"
      "<dgm:cxn modelId=\"c4\" type=\"presOf\" srcId=\"B\" destId=\"P1\" destOrd=\"3\"/>"
      "<dgm:cxn modelId=\"c5\" type=\"presParOf\" srcId=\"P0\" destId=\"P1\"/>"  // after a presOf
      "<dgm:cxn modelId=\"c6\" type=\"presParOf\" srcId=\"P0\" destId=\"P2\"/>"
      "<dgm:cxn modelId=\"c7\" type=\"parOf\" srcId=\"doc\" destId=\"missing\"/>"
      "<dgm:cxn modelId=\"c8\" type=\"presOf\" destId=\"P2\"/>";  // one end only
  DgmDataModel model;
  ASSERT_TRUE(parse(part(points, connections), &model));
  ASSERT_EQ(model.m_points.size(), 5u);
  ASSERT_EQ(model.m_presPoints.size(), 3u);
  // Points keep document order. A carries no type attribute and comes out as kNode.
  const uint8_t types[5] = {DgmPoint::kDoc, DgmPoint::kNode, DgmPoint::kAsst, DgmPoint::kParTrans,
                            DgmPoint::kSibTrans};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(model.m_points[i]->type, types[i]) << i;
  // The category name is stored as a number: "process" becomes 20000. The colour and style
  // categories stay as text.
  EXPECT_EQ(model.m_layoutCategory, 20000);
  EXPECT_EQ(model.m_colourCategory, "accent1");
  EXPECT_EQ(model.m_styleCategory, "simple1");
  ASSERT_NE(model.m_background, nullptr);
  ASSERT_NE(model.m_whole, nullptr);
  DgmPoint* doc = model.findPoint("doc");
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(doc->text, nullptr);
  ASSERT_NE(doc->spPr, nullptr);
  // parOf connections give parents and orders.
  DgmPoint* a = model.findPoint("A");
  DgmPoint* b = model.findPoint("B");
  ASSERT_TRUE(a->hasParent);
  EXPECT_EQ(a->parentId, "doc");
  // Orders are signed and stored as written, so the -2 of c2 survives.
  EXPECT_EQ(b->sourceOrder, 1);
  EXPECT_EQ(b->destinationOrder, -2);
  // Two presOf connections at 0 and 3: four slots, the middle two empty.
  DgmPoint* p1 = model.findPresPoint("P1");
  // destOrd is the slot index, not a sort key: the highest order, 3, makes the vector four long.
  // Code that walks presOfSources must therefore expect null entries.
  ASSERT_EQ(p1->presOfSources.size(), 4u);
  EXPECT_EQ(p1->presOfSources[0], a);
  EXPECT_EQ(p1->presOfSources[1], nullptr);
  EXPECT_EQ(p1->presOfSources[2], nullptr);
  EXPECT_EQ(p1->presOfSources[3], b);
  // A presParOf after a presOf sets the parent but not 0x200.
  EXPECT_EQ(p1->flags, 0x100);
  EXPECT_EQ(p1->parentId, "P0");
  DgmPoint* p2 = model.findPresPoint("P2");
  // c6 is the first connection that counts for P2, so 0x200 is set. c8 lacks a source, so it adds
  // neither a slot nor the 0x100 that P1 received.
  EXPECT_EQ(p2->flags, 0x200);
  EXPECT_TRUE(p2->presOfSources.empty());
  // The property set of P0.
  DgmPoint* p0 = model.findPresPoint("P0");
  ASSERT_NE(p0->props, nullptr);
  const DgmPropertySet& ps = *p0->props;
  EXPECT_EQ(ps.customFlipH, 1);  // present, whatever its value
  // phldr follows the same presence rule: the XML says "0" and the field is 1.
  EXPECT_EQ(ps.placeholder, 1);
  // The angle stays in the file's units, sixty-thousandths of a degree, with its sign: -5400000 is
  // a quarter turn backwards.
  EXPECT_EQ(ps.customAngle, -5400000);
  EXPECT_EQ(ps.custom[4], 120000);
  // The association is held as a pointer to the point itself, so it is compared with a and not
  // with the text "A".
  EXPECT_EQ(ps.associated, a);
  EXPECT_EQ(ps.placeholderText, "[Text]");
  EXPECT_EQ(ps.presStyleIndex, 2);
  EXPECT_EQ(ps.presStyleCount, 3);
  EXPECT_EQ(ps.vars.direction, 1);
  EXPECT_EQ(ps.vars.chMax, 4);
  EXPECT_EQ(ps.vars.hierBranch, 2);
  // Zero is a real code here: "exact" was given in the XML and yields 0, so the value alone does
  // not show that the attribute was present.
  EXPECT_EQ(ps.vars.resizeHandles, 0);
  EXPECT_EQ(ps.vars.bulletEnabled, 1);
  ASSERT_NE(ps.style, nullptr);
  // Style labels and names are interned in order of first appearance;
  // points of one name are the instances of its group.
  EXPECT_EQ(ps.styleLabelId, 0);
  // Labels arrive as node1, sibTrans, node1, which gives the ids 0, 1, 0. P2 reuses the id P0
  // created.
  EXPECT_EQ(p1->props->styleLabelId, 1);
  EXPECT_EQ(p2->props->styleLabelId, 0);
  // Names are numbered separately from labels: "root" is 0 and "node" is 1. An unknown name gives
  // -1, so check the result before using it as an index.
  EXPECT_EQ(model.findPresName("node"), 1);
  EXPECT_EQ(model.findPresName("absent"), -1);
  // Three presentation points share two names, hence two groups. A group has the same index as its
  // name, and an index past the end gives null.
  ASSERT_EQ(model.m_groups.size(), 2u);
  ASSERT_EQ(model.group(1)->points.size(), 2u);
  EXPECT_EQ(model.group(1)->points[0], p1);
  EXPECT_EQ(model.group(1)->points[1], p2);
  EXPECT_EQ(model.group(2), nullptr);
  // The presentation tree.
  EXPECT_EQ(model.presentationParent(p1), p0);
  EXPECT_EQ(model.presentationParent(p0), nullptr);
}

// Connections are resolved as they are read and are not retried once the points arrive. The parse
// still reports success, so the lost link shows only in hasParent.
TEST_F(DgmDataModelTest, ConnectionsBeforePointsFindNothing) {
  DgmDataModel model;
  // The namespace here is just "d", and both points are still read, so the model does not depend
  // on the full schema address.
  const std::string xml =
      "<dgm:dataModel xmlns:dgm=\"d\"><dgm:cxnLst><dgm:cxn srcId=\"a\" destId=\"b\"/></dgm:cxnLst>"
      "<dgm:ptLst><dgm:pt modelId=\"a\"/><dgm:pt modelId=\"b\"/></dgm:ptLst></dgm:dataModel>";
  ASSERT_TRUE(parse(xml, &model));
  ASSERT_EQ(model.m_points.size(), 2u);
  EXPECT_FALSE(model.m_points[1]->hasParent);
}

TEST_F(DgmDataModelTest, LayoutCategories) {
  struct Case {
    const char* name;
    int32_t value;
  } cases[] = {{"cycle", 30000}, {"chevron", 80000}, {"hierarchy", 40000}, {"list", 10000},
               {"matrix", 70000}, {"other", 110000}, {"process", 20000}, {"pic", 90000},
               {"pictureX", 100000}, {"pyramid", 60000}, {"relationship", 50000}, {"zebra", -7},
               {"", -7}};
  // The second argument is what comes back for an unrecognised name. -7 is no category's number,
  // so it proves that "zebra" and the empty string fell through, while "other" is a recognised
  // name with its own value.
  for (const Case& c : cases) EXPECT_EQ(DgmDataModel::layoutCategory(c.name, -7), c.value) << c.name;
}

TEST_F(DgmDataModelTest, LoopsDeepChainsAndTooManyPoints) {
  // P0 -> P1 -> P2 -> P0 loop; a chain of 100 below a root.
  std::string points, connections;
  for (int i = 0; i < 3; ++i) points += "<dgm:pt modelId=\"L" + std::to_string(i) + "\" type=\"pres\"/>";
  for (int i = 0; i < 3; ++i) {
    // Each point's parent is the next one round: L1 for L0, L2 for L1, and L0 again for L2. No
    // point of the three is a root by its connections.
    connections += "<dgm:cxn type=\"presParOf\" srcId=\"L" + std::to_string((i + 1) % 3) + "\" destId=\"L" +
                   std::to_string(i) + "\"/>";
  }
  for (int i = 0; i < 100; ++i) {
    points += "<dgm:pt modelId=\"C" + std::to_string(i) + "\" type=\"pres\"/>";
    // C0 gets no incoming connection, which makes it the root of the chain. C1 to C99 each name
    // the point before them as parent.
    if (i > 0) {
      connections += "<dgm:cxn type=\"presParOf\" srcId=\"C" + std::to_string(i - 1) + "\" destId=\"C" +
                     std::to_string(i) + "\"/>";
    }
  }
  DgmDataModel model;
  ASSERT_TRUE(parse(part(points, connections), &model));
  for (int i = 0; i < 3; ++i) {
    // Every member of the loop reports no parent, not just the one that closes it, so climbing by
    // presentationParent() ends at once.
    EXPECT_EQ(model.presentationParent(model.findPresPoint(("L" + std::to_string(i)).c_str())), nullptr);
  }
  // The children lists follow the parents that stand: the loop leaves
  // its points without children, the chain has one child per point.
  model.buildPresChildren();
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(model.findPresPoint(("L" + std::to_string(i)).c_str())->presChildren.empty()) << i;
  }
  const DgmPoint* c9 = model.findPresPoint("C9");
  ASSERT_EQ(c9->presChildren.size(), 1u);
  // presChildren holds indices into m_presPoints, not pointers, so reordering or removing
  // presentation points would make the lists stale.
  EXPECT_EQ(model.m_presPoints[static_cast<size_t>(c9->presChildren[0])].get(), model.findPresPoint("C10"));
  // Within the depth bound the parent stands; deeper points become roots.
  EXPECT_EQ(model.presentationParent(model.findPresPoint("C10")), model.findPresPoint("C9"));
  // C10 has ten points above it and C99 has ninety-nine. The depth bound lies somewhere between,
  // and this test does not fix its exact value.
  EXPECT_EQ(model.presentationParent(model.findPresPoint("C99")), nullptr);
  // Cutting a deep chain does not count as going over the bound; that flag concerns the number of
  // points, tested next.
  EXPECT_FALSE(model.overBound());

  std::string many;
  // Each element takes 20 characters plus the digits of its id, so 24 fits a four-digit id. The
  // reserve only saves reallocation; the string may still grow past it.
  many.reserve(DgmDataModel::kMaxPoints * 24);
  for (size_t i = 0; i < DgmDataModel::kMaxPoints + 10; ++i) many += "<dgm:pt modelId=\"" + std::to_string(i) + "\"/>";
  DgmDataModel big;
  ASSERT_TRUE(parse(part(many, ""), &big));
  // The ten surplus points are dropped while the parse succeeds, so overBound() is how a caller
  // learns that the model is incomplete.
  EXPECT_EQ(big.m_points.size(), DgmDataModel::kMaxPoints);
  EXPECT_TRUE(big.overBound());
}

// The three parts build on each other in order: the points intern the labels, the style part fills
// in entries for those labels, and the colours part attaches its lists to the entries the style
// part made. Each reader is constructed with the one before it.
TEST_F(DgmDataModelTest, StyleAndColourPartsByLabel) {
  DgmDataModel model;
  ASSERT_TRUE(parse(part("<dgm:pt modelId=\"P\" type=\"pres\"><dgm:prSet presStyleLbl=\"node1\"/></dgm:pt>"
                         "<dgm:pt modelId=\"Q\" type=\"pres\"><dgm:prSet presStyleLbl=\"sibTrans2D1\"/></dgm:pt>",
                         ""),
                    &model));
  const char* ns = " xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
                   "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";
  DgmStyleDef styles(&model);
  // Does the same as parse() but accepts any XmlHandler, since the style and colour readers are
  // not data models.
  auto read = [](std::string xml, XmlHandler* handler) {
    XmlReader context;
    XmlReader::reset(&context);
    KrMemStream stream(reinterpret_cast<uint8_t*>(&xml[0]), static_cast<int32_t>(xml.size()));
    XmlHandlerBinding binding = {handler, 0, 0};
    const bool ok = XmlReader::parse(&stream, &binding, &context);
    XmlReader::release(&context);
    return ok;
  };
  ASSERT_TRUE(read(std::string("<dgm:styleDef") + ns + "><dgm:scene3d/>"
                   "<dgm:styleLbl name=\"node1\"><dgm:scene3d/><dgm:style><a:lnRef idx=\"2\"/><a:fillRef idx=\"1\"/>"
                   "</dgm:style></dgm:styleLbl><dgm:styleLbl name=\"unknown\"><dgm:style/></dgm:styleLbl>"
                   "<dgm:styleLbl name=\"sibTrans2D1\"/></dgm:styleDef>",
                   &styles));
  // The style part lists three labels and two are kept. "unknown" is used by no point in the
  // model, so it gets no entry.
  ASSERT_EQ(styles.m_labels.size(), 2u);
  DgmColorsDef colours(&styles);
  ASSERT_TRUE(read(std::string("<dgm:colorsDef") + ns + ">"
                   "<dgm:styleLbl name=\"node1\"><dgm:fillClrLst meth=\"repeat\"><a:srgbClr val=\"00FF00\"/></dgm:fillClrLst>"
                   "<dgm:fillClrLst meth=\"cycle\"><a:schemeClr val=\"accent1\"/><a:extLst/><a:srgbClr val=\"FF0000\">"
                   "<a:lumMod val=\"50000\"/></a:srgbClr></dgm:fillClrLst><dgm:linClrLst hueDir=\"ccw\"/></dgm:styleLbl>"
                   "<dgm:styleLbl name=\"vennNode1\"><dgm:fillClrLst><a:srgbClr val=\"000000\"/></dgm:fillClrLst></dgm:styleLbl>"
                   "<dgm:styleLbl name=\"sibTrans2D1\"><dgm:txFillClrLst hueDir=\"cw\"><a:prstClr val=\"red\"/>"
                   "</dgm:txFillClrLst></dgm:styleLbl></dgm:colorsDef>",
                   &colours));
  DgmStyleLabel* node = styles.findLabelByName("node1");
  ASSERT_NE(node, nullptr);
  ASSERT_NE(node->style, nullptr);
  EXPECT_EQ(node->style->children.size(), 2u);
  // The second fill list replaced the first: two colours (the extLst does
  // not count), its method cycle.
  const DgmColorList* fill = node->lists[DgmStyleLabel::kFill].get();
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->count(), 2u);
  EXPECT_EQ(fill->method, 1);
  EXPECT_EQ(fill->hueDirection, 0);
  uint32_t c = 0;
  // With no theme passed, colour() returns false for accent1, yet the entry still counts and keeps
  // its index. The explicit colour after it stays at index 1.
  EXPECT_FALSE(fill->colour(0, nullptr, &c));  // a scheme colour needs a theme
  ASSERT_TRUE(fill->colour(1, nullptr, &c));
  // Colours are packed with red in the low byte: FF0000 in the XML is 0x0000FF here, and lumMod
  // 50000 (50%) brings that down to 0x80.
  EXPECT_EQ(c, 0x000080u);  // red at half its luminance
  EXPECT_FALSE(fill->colour(2, nullptr, &c));
  // The line list has no colours at all and still exists as an object, carrying its direction and
  // method. A non-null list may therefore be empty.
  ASSERT_NE(node->lists[DgmStyleLabel::kLine], nullptr);
  EXPECT_EQ(node->lists[DgmStyleLabel::kLine]->hueDirection, 1);
  // No meth attribute was given for this list, so 2 is the default, distinct from the 1 that
  // "cycle" gives.
  EXPECT_EQ(node->lists[DgmStyleLabel::kLine]->method, 2);
  // A label without a style keeps its colours; one the style part did not
  // list gets none.
  DgmStyleLabel* sib = styles.findLabelByName("sibTrans2D1");
  ASSERT_NE(sib, nullptr);
  EXPECT_EQ(sib->style, nullptr);
  ASSERT_NE(sib->lists[DgmStyleLabel::kTextFill], nullptr);
  EXPECT_EQ(sib->lists[DgmStyleLabel::kTextFill]->hueDirection, 2);
  ASSERT_TRUE(sib->lists[DgmStyleLabel::kTextFill]->colour(0, nullptr, &c));
  EXPECT_EQ(c, 0x0000FFu);
  EXPECT_EQ(styles.findLabelByName("vennNode1"), nullptr);
  // A negative id is accepted and yields null, which suits points that carry no style label.
  EXPECT_EQ(styles.findLabel(-1), nullptr);
}

TEST(DgmLayoutCodes, AttributeValueCodes) {
  struct Text {
    const char* value;
    int32_t code;
  };
  const Text points[] = {{"node", 0}, {"all", 1}, {"asst", 2}, {"doc", 3}, {"nonAsst", 4}, {"nonNorm", 5},
                         {"norm", 6}, {"parTrans", 7}, {"pres", 8}, {"sibTrans", 9}, {"xyz", 77}, {"", 77}};
  // 77 is a fallback chosen outside the table, so it cannot be mistaken for "node", whose code is
  // 0.
  for (const Text& t : points) EXPECT_EQ(DgmPointTypeCode(t.value, 77), t.code) << t.value;
  const Text axes[] = {{"ancst", 1}, {"ancstOrSelf", 2}, {"ch", 3}, {"des", 5}, {"desOrSelf", 6},
                       {"follow", 7}, {"followSib", 8}, {"par", 9}, {"precedSib", 11}, {"root", 12},
                       {"self", 13}, {"preced", 14}, {"none", 77}};
  for (const Text& t : axes) EXPECT_EQ(DgmAxisCode(t.value, 77), t.code) << t.value;
  const Text algorithms[] = {{"composite", 1}, {"conn", 2}, {"cycle", 3}, {"hierChild", 4}, {"hierRoot", 5},
                             {"lin", 6}, {"pyra", 7}, {"snake", 8}, {"sp", 9}, {"tx", 10}, {"ca", 0}, {"x", 0}};
  // This lookup takes no fallback: unrecognised text gives 0, and the listed algorithms start at
  // 1.
  for (const Text& t : algorithms) EXPECT_EQ(DgmAlgorithmTypeCode(t.value), t.code) << t.value;
  // The user constraints run by letter from userA at 35 to userZ at 60, that is 35 + 25. Names
  // must match whole: "userAB" and "width" give 0 although they begin with valid names, and "none"
  // gives the same 0.
  const Text constraints[] = {{"none", 0}, {"alignOff", 1}, {"ctrX", 9}, {"h", 16}, {"primFontSz", 22},
                              {"tOff", 34}, {"userA", 35}, {"userZ", 60}, {"w", 61}, {"wArH", 62},
                              {"wOff", 63}, {"userAB", 0}, {"width", 0}};
  for (const Text& t : constraints) EXPECT_EQ(DgmConstraintTypeCode(t.value), t.code) << t.value;
  // Connection points are bits that add up: "bL,bR" is 2 + 4 = 6, "midL midR" is 16 + 32 = 48, and
  // the three top points make 128 + 256 + 512 = 896. Commas, spaces or a mix of both separate
  // names, and a list of separators alone gives 0, as "auto" does.
  const Text points2[] = {{"auto", 0}, {"ctr", 8}, {"radial", 64}, {"bCtr", 1}, {"bL,bR", 6},
                          {"midL midR", 48}, {"tCtr, tL ,tR", 896}, {",, ", 0}};
  for (const Text& t : points2) EXPECT_EQ(DgmConnectionPoints(t.value), t.code) << t.value;
  // The result is the category plus a tenth of the second number: 20000 + 1000 / 10 = 20100 and
  // 10000 + 500 / 10 = 10050. Asking for 0 means no preference and here gives the first pair,
  // which also has the larger second number. A category not in the list, or an empty list, gives
  // 0.
  const std::vector<std::pair<int32_t, int16_t>> categories = {{20000, 1000}, {10000, 500}};
  EXPECT_EQ(DgmCategoryCode(categories, 20000), 20100);
  EXPECT_EQ(DgmCategoryCode(categories, 10000), 10050);
  EXPECT_EQ(DgmCategoryCode(categories, 0), 20100);
  EXPECT_EQ(DgmCategoryCode(categories, 70000), 0);
  EXPECT_EQ(DgmCategoryCode({}, 0), 0);
}

// Runs whole documents through the same readers. The expected counts belong to these particular
// files and change only if the files do.
TEST_F(DgmDataModelTest, CorpusDiagramsHaveOneRootEach) {
  struct Case {
    const char* file;
    const char* part;
    size_t points, presPoints, groups;
    int32_t category;
  } cases[] = {
      {"docx/shp-inline-shape-access.docx", "word/diagrams/data1.xml", 10, 8, 4, 0},
      {"pptx/smartart-simple.pptx", "ppt/diagrams/data1.xml", 13, 9, 9, 0},
      {"pptx/SmartArt.pptx", "ppt/diagrams/data1.xml", 16, 10, 3, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string bytes = KrReadFile(KrCorpusDir() + "/" + c.file);
    // The skip leaves the whole test, not just this case, so one missing file also stops the cases
    // after it from running.
    if (bytes.empty()) GTEST_SKIP() << "corpus missing: " << c.file;
    OoxmlPackage package;
    ASSERT_TRUE(package.openFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()),
                                       static_cast<uint32_t>(bytes.size())));
    DgmDataModel model;
    XmlHandlerBinding binding = {&model, 0, 0};
    ASSERT_TRUE(package.readPart(c.part, binding, false));
    EXPECT_EQ(model.m_points.size(), c.points);
    EXPECT_EQ(model.m_presPoints.size(), c.presPoints);
    EXPECT_EQ(model.m_groups.size(), c.groups);
    EXPECT_EQ(model.m_layoutCategory, c.category);
    size_t roots = 0;
    // A second root would mean a presentation point whose parent was not found, or was refused
    // because of a loop or the depth bound.
    for (const auto& p : model.m_presPoints) {
      if (model.presentationParent(p.get()) == nullptr) ++roots;
    }
    EXPECT_EQ(roots, 1u);
    // The quick style and the colours of every label the points use.
    std::string folder(c.part);
    // The + 1 keeps the trailing slash, so "word/diagrams/data1.xml" becomes "word/diagrams/" and
    // the sibling part names can be appended directly.
    folder = folder.substr(0, folder.rfind('/') + 1);
    DgmStyleDef styles(&model);
    DgmColorsDef colours(&styles);
    XmlHandlerBinding styleBinding = {&styles, 0, 0};
    XmlHandlerBinding colourBinding = {&colours, 0, 0};
    // The styles must be read before the colours: a colour list is attached only to a label the
    // style part has already listed, so swapping these two reads would leave the fill lists below
    // null.
    ASSERT_TRUE(package.readPart((folder + "quickStyle1.xml").c_str(), styleBinding, false));
    ASSERT_TRUE(package.readPart((folder + "colors1.xml").c_str(), colourBinding, false));
    for (const auto& p : model.m_presPoints) {
      // Points without a property set or without a style label have nothing to look up. Skipping
      // them also keeps a negative id from being used as an index into m_styleLabels in the
      // failure message.
      if (p->props == nullptr || p->props->styleLabelId < 0) continue;
      const DgmStyleLabel* label = styles.findLabel(p->props->styleLabelId);
      ASSERT_NE(label, nullptr) << model.m_styleLabels[static_cast<size_t>(p->props->styleLabelId)];
      ASSERT_NE(label->lists[DgmStyleLabel::kFill], nullptr);
      EXPECT_GE(label->lists[DgmStyleLabel::kFill]->count(), 1u);
    }
  }
}

}  // namespace
