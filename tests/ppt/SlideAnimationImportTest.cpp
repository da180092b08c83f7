// Slide animations from both formats: the binary time-node records read
// from made buffers (variants, atoms, value lists, nesting and its cap,
// lengths past their container), the binary list builder's walk and
// tables, the PPTX timing records and their conversion, the same
// animations in both formats giving the same lists, the page builder's
// mapping of shapes to frames, and the corpus decks.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/KrTestHeap.h"
#include "kwp/model/document/KwpAnimation.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/document/KwpPage.h"
#include "ppt/PresentationLoader.h"
#include "ppt/binary/PptAnimationList.h"
#include "ppt/binary/PptImporter.h"
#include "ppt/binary/PptTimeNode.h"
#include "ppt/pptx/PptxAnimationConverter.h"
#include "ppt/pptx/PptxLoader.h"
#include "ppt/pptx/PptxTiming.h"
#include "ppt/pptx/PptxXmlNode.h"
#include "tests/KrCorpusFiles.h"
#include "tests/kwp/KwpDocFixture.h"
#include "tests/ppt/PptTestDeck.h"
#include "tests/ppt/PptxTestDeck.h"

namespace {

using namespace ppt_test;

// ---- binary time-node records ----------------------------------------------

Bytes variantInt(uint16_t property, int32_t v) {
  // The body is five bytes: the type byte 1 for an integer, then the value with its low byte
  // first. The property number is not in the body but goes into the record through rec's third
  // argument.
  Bytes b{1};
  put32(&b, static_cast<uint32_t>(v));
  return rec(0xF142, b, property);
}
Bytes properties(std::initializer_list<std::pair<uint16_t, int32_t>> list) {
  std::vector<Bytes> kids;
  for (const auto& p : list) kids.push_back(variantInt(p.first, p.second));
  return box(0xF13D, kids);
}
// Sequences, clicks, groups, effects and behaviour holders are all this same record. Only the
// nesting depth tells them apart, so one node() too many or too few in a test shifts every level
// the builder sees.
Bytes node(const std::vector<Bytes>& kids) { return box(0xF144, kids); }
// A visual element naming a shape (type 0) or a text range (type 2).
Bytes visual(uint32_t spid, uint32_t type = 0, uint32_t data1 = 0, uint32_t data2 = 0) {
  // Five words make a 20-byte atom. data1 and data2 are the first and last unit of a text range;
  // they are written for a whole shape too, where the builder has to ignore them.
  return box(0xF13C, {rec(0x2AFB, words({type, 1, spid, data1, data2}))});
}
// A behaviour node holding one behaviour container of `kind` on a shape.
Bytes behaviourNode(uint16_t kind, uint32_t spid, const std::vector<Bytes>& more = {}) {
  // The shape's target always comes first and the records in `more` follow it.
  // ValueListKeepsOnlyEntriesWithTheirFormula builds the reverse order by hand.
  std::vector<Bytes> kids = {box(0xF12A, {visual(spid)})};
  kids.insert(kids.end(), more.begin(), more.end());
  return node({box(kind, kids)});
}
// An effect node: class, preset id and subtype, node type, behaviour nodes.
Bytes effectNode(int32_t cls, int32_t id, int32_t subtype, int32_t nodeType,
                 const std::vector<Bytes>& behaviours) {
  // Property 9 carries the preset id, 10 its subtype, 11 the class and 20 the node type. The list
  // stands before the behaviour nodes and is not itself a child node, so the first behaviour node
  // is children[0] when the effect is read back.
  std::vector<Bytes> kids = {properties({{9, id}, {10, subtype}, {11, cls}, {20, nodeType}})};
  kids.insert(kids.end(), behaviours.begin(), behaviours.end());
  return node(kids);
}
// The colour behaviour's atom with its to colour.
Bytes colourAtom(uint32_t model, uint32_t a, uint32_t b, uint32_t c) {
  // One leading word and three colours of four words each make 52 bytes. The `to` colour starts at
  // byte 36; `by` and `from` stay zero, so a colour read from the wrong slot would not match the
  // tests' expected values, which all come from `to`.
  Bytes body = words({0});
  append(&body, words({0, 0, 0, 0}));  // by
  append(&body, words({0, 0, 0, 0}));  // from
  append(&body, words({model, a, b, c}));
  return rec(0xF135, body);
}

// The body of a container record as its own exactly sized buffer: a read
// past it is a heap overflow the sanitizer reports.
std::vector<uint8_t> bodyOf(const Bytes& record) {
  // Drops the eight-byte record header (two 16-bit fields and a 32-bit length), because
  // PptTimeNode::read takes a body without its header. The record must therefore be at least eight
  // bytes long.
  return std::vector<uint8_t>(record.begin() + 8, record.end());
}

// Entry 3, 0x0000FF, is the one the colour tests pick. Index 8 is the first one past the table and
// serves as the out-of-range case.
const uint32_t kScheme[8] = {0x000000, 0xFFFFFF, 0x808080, 0x0000FF,
                             0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF};

// The record's own header is gone by the time it is read, so the outermost node becomes the root
// at depth 0. The body buffer dies when this returns while the tests go on using the tree: a node
// has to copy whatever it keeps.
std::unique_ptr<PptTimeNode> readNode(const Bytes& record) {
  std::unique_ptr<PptTimeNode> root(new PptTimeNode(kScheme, 0));
  const std::vector<uint8_t> body = bodyOf(record);
  // An EXPECT and not an ASSERT, since ASSERT returns without a value and can't be used in a
  // function that returns one. A short read is reported, and the test goes on with the tree it
  // got.
  EXPECT_EQ(root->read(body.data(), static_cast<uint32_t>(body.size())), body.size());
  return root;
}

// A readable dump of an animation tree: clicks split by '|', groups by
// ';', effects by ',' as frame:preset/subtype/category/start.
std::string dump(const KwpAnimTree* tree, bool withTiming = false) {
  // A missing tree gives "null" and a tree without any effect gives an empty string, so an
  // expected value can tell the two apart.
  if (tree == nullptr) return "null";
  std::string out;
  for (const auto& c : tree->clicks) {
    if (!out.empty()) out += "|";
    std::string groups;
    for (const auto& g : c->groups) {
      if (!groups.empty()) groups += ";";
      std::string effects;
      for (const auto& e : g->effects) {
        if (!effects.empty()) effects += ",";
        // For example "1025:1/7/2/3" is frame 1025, preset 1, subtype 7, category 2 and start type
        // 3.
        effects += std::to_string(e->frameId) + ":" + std::to_string(e->preset) + "/" +
                   std::to_string(e->subtype) + "/" + std::to_string(e->category) + "/" +
                   std::to_string(e->startType);
        // Timing is optional because the two formats differ in it: trees from binary records carry
        // 0 and 0, while PPTX trees carry the duration and the start delay, shown as "@400+250".
        // Comparing the formats works only without it.
        if (withTiming)
          effects += "@" + std::to_string(e->timingA) + "+" + std::to_string(e->timingB);
      }
      groups += effects;
    }
    out += groups;
  }
  return out;
}

// ---- PPTX timing -------------------------------------------------------------

constexpr const char* kPNs =
    " xmlns:p='http://schemas.openxmlformats.org/presentationml/2006/main'"
    " xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main'";

// An effect par: cTn attributes and the behaviours inside.
std::string effectPar(const std::string& attrs, const std::string& behaviours,
                      const std::string& start = "") {
  // Every effect gets the cTn id 9, which the conversion test later expects as nodeId. `start` is
  // the place for a stCondLst and has to come before the child list.
  return "<p:par><p:cTn id='9' " + attrs + ">" + start + "<p:childTnLst>" + behaviours +
         "</p:childTnLst></p:cTn></p:par>";
}
std::string target(int32_t spid) {
  return "<p:tgtEl><p:spTgt spid='" + std::to_string(spid) + "'/></p:tgtEl>";
}
// The default cTn lasts 1 and has no delay. Tests of the duration rules pass their own cTn, since
// for a set both the duration and the delay can count.
std::string setOn(int32_t spid, const std::string& cTn = "<p:cTn id='20' dur='1'/>") {
  return "<p:set><p:cBhvr>" + cTn + target(spid) +
         "<p:attrNameLst><p:attrName>style.visibility</p:attrName>"
         "</p:attrNameLst></p:cBhvr><p:to><p:strVal val='visible'/></p:to></p:set>";
}
// `inside` follows the cBhvr element, which is where a colour behaviour has its p:to.
std::string behaviour(const char* element, int32_t spid, int32_t dur,
                      const std::string& inside = "") {
  return std::string("<p:") + element + "><p:cBhvr><p:cTn id='21' dur='" + std::to_string(dur) +
         "'/>" + target(spid) + "</p:cBhvr>" + inside + "</p:" + element + ">";
}
// Groups (each a list of effect pars) of clicks into a timing element.
std::string timing(const std::vector<std::vector<std::string>>& clicks) {
  // The outer list holds clicks, the inner one groups, and each string is one group with its
  // effect pars joined. So {{a + b}} is one click with two effects in one group, {{a, b}} one
  // click with two groups, and {{a}, {b}} two clicks.
  std::string s =
      "<p:timing><p:tnLst><p:par><p:cTn id='1' dur='indefinite' nodeType='tmRoot'><p:childTnLst>"
      "<p:seq concurrent='1' nextAc='seek'><p:cTn id='2' dur='indefinite' "
      "nodeType='mainSeq'><p:childTnLst>";
  for (const auto& groups : clicks) {
    s += "<p:par><p:cTn id='3' fill='hold'><p:stCondLst><p:cond "
         "delay='indefinite'/></p:stCondLst><p:childTnLst>";
    for (const std::string& g : groups) {
      s +=
          "<p:par><p:cTn id='4' fill='hold'><p:childTnLst>" + g + "</p:childTnLst></p:cTn></p:par>";
    }
    s += "</p:childTnLst></p:cTn></p:par>";
  }
  return s + "</p:childTnLst></p:cTn></p:seq></p:childTnLst></p:cTn></p:par></p:tnLst></p:timing>";
}

// The wrapper element declares the p and a prefixes that the fragments use, and it becomes the
// root of the result. Callers therefore reach their markup through child("timing") or
// child("childTnLst"), without the prefix. The r prefix is not declared here.
std::unique_ptr<PptxXmlNode> parse(const std::string& xml) {
  const std::string whole = "<p:sld" + std::string(kPNs) + ">" + xml + "</p:sld>";
  return PptxXmlNode::parseBytes(whole.data(), whole.size());
}

// Null stands for either no timing root or no converted list; the tests see both as "null". The
// time root is destroyed on return, so the converted tree must not point into it.
std::unique_ptr<KwpAnimTree> convertTiming(const std::string& xml) {
  std::unique_ptr<PptxXmlNode> tree = parse(xml);
  EXPECT_NE(tree, nullptr);
  if (tree == nullptr) return nullptr;
  std::unique_ptr<PptxTimeRoot> root = PptxTimeRoot::read(tree->child("timing"));
  if (root == nullptr) return nullptr;
  return PptxAnimationConverter::convert(*root, nullptr);
}

// A one-slide deck with two shapes (ids 4 and 5) and the slide-show markup.
void setSlide(PptxTestDeck* deck, const std::string& show) {
  // Both shapes have the same place and size, so only their names, "Shape 4" and "Shape 5", tell
  // apart the frames made from them.
  auto shape = [](int id) {
    const std::string n = std::to_string(id);
    return "<p:sp><p:nvSpPr><p:cNvPr id='" + n + "' name='Shape " + n +
           "'/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>"
           "<p:spPr><a:xfrm><a:off x='0' y='0'/><a:ext cx='914400' cy='914400'/></a:xfrm>"
           "<a:prstGeom prst='rect'><a:avLst/></a:prstGeom></p:spPr></p:sp>";
  };
  // Replaces the whole slide part, including the shape tree given to the deck's constructor; that
  // is why the callers construct the deck with an empty string. It must run before write(). The
  // slide-show markup goes after cSld, as its sibling.
  deck->parts["ppt/slides/slide1.xml"] = std::string("<p:sld") + PptxTestDeck::kNs +
                                         "><p:cSld><p:spTree>" + shape(4) + shape(5) +
                                         "</p:spTree></p:cSld>" + show + "</p:sld>";
}

std::string corpus(const std::string& format, const std::string& name) {
  return KrCorpusDir() + "/" + format + "/" + name;
}

}  // namespace

class PptTimeNodeTest : public KrTestHeap {};
class PptxTimingTest : public KrTestHeap {};

TEST_F(PptTimeNodeTest, VariantsReadTheirTypesAndCountTheirBytes) {
  // The first byte of a body selects the type: 0 bool, 1 integer, 2 float, 3 string. `consumed` is
  // what parse must return. The string 'a', 0, 'b', 0, 'c' consumes 1 + 2 * 2 = 5 bytes and leaves
  // the odd last byte alone. An unknown type such as 9 consumes only its type byte. An integer cut
  // after one byte still reports its full 5 and reads as 0 as a whole, although 0x2A is there.
  struct Case {
    Bytes body;
    uint32_t consumed;
    int8_t type;
    int32_t asInt;
    std::u16string text;
  } cases[] = {
      {{3}, 1, PptTimeVariant::kString, 0, u""},
      {{3, 'a', 0, 'b', 0, 'c'}, 5, PptTimeVariant::kString, 0, u"ab"},
      {{0, 1}, 2, PptTimeVariant::kBool, 1, u""},
      {{1, 0x2A, 0, 0, 0}, 5, PptTimeVariant::kInt, 42, u""},
      {{2, 0x00, 0x00, 0x80, 0x3F}, 5, PptTimeVariant::kFloat, 1, u""},  // 1.0
      {{2, 0x00, 0x00, 0xC0, 0x7F}, 5, PptTimeVariant::kFloat, 0, u""},  // NaN reads as no integer
      {{9, 1, 2, 3}, 1, PptTimeVariant::kNone, 0, u""},
      {{1, 0x2A}, 5, PptTimeVariant::kInt, 0, u""},  // cut short: the missing bytes read 0
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> exact(c.body.begin(), c.body.end());
    PptTimeVariant v;
    EXPECT_EQ(v.parse(exact.data(), static_cast<uint32_t>(exact.size())), c.consumed)
        << int(c.body[0]);
    EXPECT_EQ(v.type, c.type) << int(c.body[0]);
    EXPECT_EQ(v.asInt(), c.asInt) << int(c.body[0]);
    EXPECT_EQ(v.stringValue, c.text) << int(c.body[0]);
  }
  // The table compares only asInt(), which would be 1 for other floats close to 1.0 as well; the
  // stored float itself is checked here.
  PptTimeVariant one;
  const uint8_t floatOne[] = {2, 0x00, 0x00, 0x80, 0x3F};
  one.parse(floatOne, sizeof floatOne);
  EXPECT_EQ(one.floatValue, 1.0f);
}

TEST_F(PptTimeNodeTest, AtomsReadTheirLayouts) {
  // The two atoms share one class, and the record type passed to read() selects the layout: 0x2B01
  // is a single word of 4 bytes, 0x2AFB five words of 20 bytes.
  PptVisualElementAtom page, shape;
  const std::vector<uint8_t> pageBody = bodyOf(rec(0x2B01, words({1})));
  EXPECT_EQ(page.read(0x2B01, pageBody.data(), uint32_t(pageBody.size())), 4u);
  EXPECT_EQ(page.type, 1u);
  const std::vector<uint8_t> shapeBody = bodyOf(rec(0x2AFB, words({2, 1, 1025, 3, 7})));
  EXPECT_EQ(shape.read(0x2AFB, shapeBody.data(), uint32_t(shapeBody.size())), 20u);
  EXPECT_EQ(shape.idRef, 1025u);
  EXPECT_EQ(shape.data1, 3u);
  EXPECT_EQ(shape.data2, 7u);

  // Two node atoms: the second one's fields win.
  Bytes first = words({0, 1, 1, 2, 0, 0, 500, 0});
  // Counting words from 0, restart is word 1, duration word 6 and flags word 7. The four fields
  // checked below differ between the two atoms, so a value left over from the first one would be
  // noticed.
  Bytes second = words({0, 2, 3, 3, 0, 0, 900, 0xF});
  auto root =
      readNode(node({rec(0xF127, first), rec(0xF127, second), rec(0xF129, words({3, 50}))}));
  ASSERT_NE(root->atom, nullptr);
  EXPECT_EQ(root->atom->restart, 2u);
  EXPECT_EQ(root->atom->type, 3u);
  EXPECT_EQ(root->atom->duration, 900);
  EXPECT_EQ(root->atom->flags, 0xFu);
  ASSERT_EQ(root->modifiers.size(), 1u);
  EXPECT_EQ(root->modifiers[0].value, 50u);
  EXPECT_EQ(root->children, nullptr);  // no child: no list

  // Two property lists: the later one's values win; others stay.
  auto twice = readNode(node({properties({{9, 2}, {11, 1}}), properties({{9, 7}})}));
  EXPECT_EQ(twice->property(9), 7);
  EXPECT_EQ(twice->property(11), 1);
  // A property that no list contains reads as 0, so it can't be told from one stored as 0.
  EXPECT_EQ(twice->property(20), 0);
}

TEST_F(PptTimeNodeTest, ValueListKeepsOnlyEntriesWithTheirFormula) {
  Bytes value{3, 'x', 0};
  Bytes formula{3, 'f', 0};
  // A 0xF143 record opens an entry with its time. The next variants fill it: rec's third argument
  // 0 marks the value, 1 the formula. Only the entry at time 100 gets both. The value before it
  // has no entry to go to, and the entry at 200 ends without a formula, so one entry must remain.
  const Bytes list =
      box(0xF13F, {
                      rec(0xF142, value),  // no open entry: skipped
                      rec(0xF143, words({100})), rec(0xF142, value, 0), rec(0xF142, formula, 1),
                      rec(0xF143, words({200})), rec(0xF142, value, 0),  // no formula
                  });
  // The value list stands before the behaviour record here, the reverse of what behaviourNode
  // builds, and the target must be found all the same.
  auto root = readNode(node({box(0xF12B, {list, box(0xF12A, {visual(7)})})}));
  ASSERT_NE(root->animate, nullptr);
  ASSERT_EQ(root->animate->values.size(), 1u);
  EXPECT_EQ(root->animate->values[0].time, 100);
  EXPECT_EQ(root->animate->values[0].value.stringValue, u"x");
  EXPECT_EQ(root->animate->values[0].formula.stringValue, u"f");
  ASSERT_NE(root->animate->behavior, nullptr);
  ASSERT_NE(root->animate->behavior->target, nullptr);
  EXPECT_EQ(root->animate->behavior->target->atom->idRef, 7u);
}

TEST_F(PptTimeNodeTest, NestedNodesCountTheirDepthUpToTheCapAndKeepTheScheme) {
  struct Case {
    // `levels` counts the headers written around the innermost node. The first becomes the root at
    // depth 0, so the innermost node lies at depth `levels`: 5 headers give depth 5, while 70 stop
    // at the cap of 64. The case of 20000 would exhaust the stack if reading recursed without a
    // cap.
    int levels;
    uint32_t deepest;
  } cases[] = {{5, 5}, {64, 64}, {70, 64}, {20000, 64}};
  for (const Case& c : cases) {
    // One header per level, each as long as everything after it.
    const Bytes core = node({rec(0xF127, Bytes(32, 0))});
    Bytes inner;
    // Headers are written from the outside in, so the buffer grows in one pass. Wrapping with
    // node() 20000 times would copy the whole content at every level.
    for (int i = 0; i < c.levels; ++i) {
      put16(&inner, 0xF);
      put16(&inner, 0xF144);
      // The length covers all headers still to come plus the core. With 5 levels and a core of 48
      // bytes the first header says 8 * 4 + 48 = 80 and the last one 48. A wrong length here would
      // test clamping and not depth.
      put32(&inner, static_cast<uint32_t>(8 * (c.levels - 1 - i) + core.size()));
    }
    append(&inner, core);
    auto root = readNode(inner);
    uint32_t depth = 0;
    const PptTimeNode* n = root.get();
    for (;;) {
      EXPECT_EQ(n->depth, depth) << c.levels;
      // Compares all 32 bytes, eight colours of four bytes: a child must be given the scheme of
      // its parent, since effects deep in the tree look up their colours in it.
      EXPECT_EQ(std::memcmp(n->colorScheme, kScheme, sizeof kScheme), 0) << c.levels;
      if (n->children == nullptr || n->children->empty()) break;
      n = (*n->children)[0].get();
      ++depth;
    }
    EXPECT_EQ(depth, c.deepest) << c.levels;
  }
}

TEST_F(PptTimeNodeTest, LengthsPastTheContainerNeverReadBeyondIt) {
  // A node whose last child claims far more bytes than are left, and one
  // that ends in half a header: both stop at the buffer's end.
  Bytes claims = properties({{9, 5}});
  // The low two bytes of the length sit at offsets 4 and 5 of the header. The list's 13 bytes
  // become a claim of 65535, in a buffer of 21 bytes in all.
  claims[4] = 0xFF;  // the property list's length: 255 + ...
  claims[5] = 0xFF;
  Bytes truncated = rec(0xF127, words({0, 0, 1}));
  truncated.resize(truncated.size() + 3, 0xAB);  // three bytes of a next header
  for (const Bytes& body : {claims, truncated}) {
    const std::vector<uint8_t> exact(body.begin(), body.end());
    PptTimeNode n(kScheme, 0);
    // Even with a false length the node must report exactly the bytes it was given: fewer would
    // leave the parent out of step, more would move it past its own end.
    EXPECT_EQ(n.read(exact.data(), static_cast<uint32_t>(exact.size())), exact.size());
  }
  // A behaviour whose visual element is cut inside its atom reads the
  // missing words as 0.
  Bytes cut = box(0xF13C, {rec(0x2AFB, words({0, 1, 1025}))});
  // The atom holds three of its five words, so type and shape id are still there. The shape id
  // must survive the cut, not just the missing fields read as 0.
  auto root = readNode(node({box(0xF131, {box(0xF12A, {cut})})}));
  ASSERT_NE(root->set, nullptr);
  ASSERT_NE(root->set->behavior->target->atom, nullptr);
  EXPECT_EQ(root->set->behavior->target->atom->idRef, 1025u);
  EXPECT_EQ(root->set->behavior->target->atom->data2, 0u);
}

TEST_F(PptTimeNodeTest, MutatedTreesReadAndBuildWithinTheirBytes) {
  // A whole slide tree with every behaviour kind, then bytes overwritten
  // and lengths cut at fixed pseudo-random places: each read stays inside
  // its exactly sized buffer (the sanitizer watches) and the builder copes
  // with whatever tree comes out.
  const Bytes value = box(0xF13F, {rec(0xF143, words({1})), rec(0xF142, Bytes{1, 2, 0, 0, 0}, 0),
                                   rec(0xF142, Bytes{3, 'f', 0}, 1)});
  // One group of five effects that together use the behaviour containers 0xF12B to 0xF132. They
  // also cover entrance, emphasis, path and media classes, so that the damage below can hit each
  // kind of reader.
  const Bytes effects = node({
      effectNode(1, 2, 8, 1, {behaviourNode(0xF131, 4, {rec(0xF13A, words({1, 2}))})}),
      effectNode(3, 1, 1, 2, {behaviourNode(0xF12C, 5, {colourAtom(2, 3, 0, 0)})}),
      effectNode(3, 9, 0, 2, {behaviourNode(0xF12B, 5, {value}), behaviourNode(0xF12D, 6)}),
      effectNode(4, 3, 0, 3,
                 {behaviourNode(0xF12E, 5), behaviourNode(0xF12F, 6), behaviourNode(0xF130, 7)}),
      effectNode(6, 1, 0, 3, {behaviourNode(0xF132, 8)}),
  });
  // Three children under the root: the builder skips the second, so the empty node stands there
  // and the effects are placed in the first and third, where both copies get walked.
  const Bytes tree =
      node({node({node({effects}), box(0xF125, {rec(0xF128, words({1, 2, 3, 4})), visual(4)}, 1)}),
            node({}), node({node({effects})})});
  const std::vector<uint8_t> original = bodyOf(tree);
  // A fixed seed gives the same sequence on every run, so a failing round can be repeated from its
  // number alone.
  uint32_t seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after very few steps, so they are shifted out before
    // the value is used with %.
    return seed >> 8;
  };
  for (int round = 0; round < 400; ++round) {
    std::vector<uint8_t> bytes = original;
    const int changes = 1 + static_cast<int>(next() % 8);
    for (int k = 0; k < changes; ++k) bytes[next() % bytes.size()] = static_cast<uint8_t>(next());
    // Every third round also shortens the buffer, possibly down to nothing. The cut comes after
    // the overwriting, so bytes changed past the new end just vanish.
    if (round % 3 == 0) bytes.resize(next() % bytes.size());
    PptTimeNode root(kScheme, 0);
    // Unlike in readNode, reading less than the whole is allowed here; what counts is never
    // reporting more than there was.
    EXPECT_LE(root.read(bytes.data(), static_cast<uint32_t>(bytes.size())), bytes.size());
    std::unique_ptr<KwpAnimTree> list = PptBuildAnimationList(root);
    // Effects are numbered from 1 through all clicks and groups. A damaged tree may also give no
    // list at all, which counts as a correct result.
    for (int32_t n = 1; list != nullptr && n <= list->effectCount(); ++n) {
      const KwpAnimEffect* e = list->effectAt(n);
      EXPECT_TRUE(e->preset >= 0 && e->preset <= 154) << round;
      EXPECT_TRUE(e->category >= 0 && e->category <= 6) << round;
    }
  }
}

TEST_F(PptTimeNodeTest, BuilderWalksSequencesClicksGroupsAndEffects) {
  // Class 1, id 2, subtype 8 and node type 1 must come out as 1/7/2/3: kind 1, subtype 7, category
  // 2, start type 3. The codes of the file and those of the list differ in nearly every field, so
  // an untranslated one shows up.
  const Bytes flyIn = effectNode(1, 2, 8, 1, {behaviourNode(0xF131, 1025)});
  const Bytes withPrev = effectNode(1, 10, 0, 2, {behaviourNode(0xF131, 1026)});
  const Bytes exit = effectNode(2, 2, 9, 1, {behaviourNode(0xF131, 1026)});
  const Bytes path = effectNode(4, 0, 0, 3, {behaviourNode(0xF12E, 1025)});
  // Path id 65 lies just past the table and gets kind 0. The effect still has to appear in the
  // list, as "1025:0/0/5/1", rather than being dropped.
  const Bytes pathOut = effectNode(4, 65, 0, 3, {behaviourNode(0xF12E, 1025)});
  // The three lambdas do the same thing; their names only mark which level of the tree a node
  // stands for in the cases below.
  auto seq = [](const std::vector<Bytes>& clicks) { return node(clicks); };
  auto click = [](const std::vector<Bytes>& groups) { return node(groups); };
  auto group = [](const std::vector<Bytes>& effects) { return node(effects); };
  struct Case {
    const char* name;
    Bytes root;
    const char* expected;
  } cases[] = {
      {"one sequence",
       node({seq(
           {click({group({flyIn, withPrev})}), click({group({exit}), group({path, pathOut})})})}),
       "1025:1/7/2/3,1026:22/0/2/8|1026:1/8/3/3;1025:154/0/5/1,1025:0/0/5/1"},
      // The root's second child is skipped, a third read like the first.
      {"second child skipped",
       node({seq({click({group({flyIn})})}), seq({click({group({exit})})}),
             seq({click({group({path})})})}),
       "1025:1/7/2/3|1025:154/0/5/1"},
      {"empty group dropped", node({seq({click({group({}), group({flyIn})})})}), "1025:1/7/2/3"},
      {"no children", node({rec(0xF127, Bytes(32, 0))}), "null"},
      {"sequence without clicks", node({seq({rec(0xF127, Bytes(32, 0))})}), "null"},
  };
  for (const Case& c : cases) {
    auto root = readNode(c.root);
    std::unique_ptr<KwpAnimTree> tree = PptBuildAnimationList(*root);
    EXPECT_EQ(dump(tree.get()), c.expected) << c.name;
    // The file's presets carry no timing: the show's defaults apply.
    for (int32_t n = 1; tree != nullptr && n <= tree->effectCount(); ++n) {
      // Both values stay 0 for binary presets even though the records could hold durations; the
      // comparison of the two formats further down relies on leaving timing out.
      EXPECT_EQ(tree->effectAt(n)->timingA, 0) << c.name;
      EXPECT_EQ(tree->effectAt(n)->timingB, 0) << c.name;
    }
  }
}

TEST_F(PptTimeNodeTest, BuilderTakesTargetsAndColoursFromTheRightBehaviour) {
  // Emphasis kind 71 (id 9) animates through its second behaviour node.
  const Bytes second = effectNode(3, 9, 0, 1, {behaviourNode(0xF131, 1), behaviourNode(0xF131, 2)});
  // Colour emphasis (id 1, kind 69) to scheme colour 3, to RGB, to HSL.
  const Bytes scheme = effectNode(3, 1, 0, 1, {behaviourNode(0xF12C, 3, {colourAtom(2, 3, 0, 0)})});
  // Only the low byte of each component counts: 0x1FF becomes 0xFF. Red goes into the lowest byte,
  // so FF, 80, 10 give 0x1080FF.
  const Bytes rgb =
      effectNode(3, 1, 0, 1, {behaviourNode(0xF12C, 3, {colourAtom(0, 0x1FF, 0x80, 0x10)})});
  const Bytes hsl = effectNode(3, 1, 0, 1, {behaviourNode(0xF12C, 3, {colourAtom(1, 1, 2, 3)})});
  // Index 8 is one past the eight scheme colours, and must fall back to the default and not read
  // beyond the table.
  const Bytes pastScheme =
      effectNode(3, 1, 0, 1, {behaviourNode(0xF12C, 3, {colourAtom(2, 8, 0, 0)})});
  // A text range: the shape of the range's visual element.
  const Bytes range =
      effectNode(1, 1, 0, 1, {node({box(0xF131, {box(0xF12A, {visual(9, 2, 4, 10)})})})});
  // A class with no behaviour node (verb) and an effect without one.
  const Bytes verb = effectNode(5, 1, 0, 1, {behaviourNode(0xF131, 4)});
  // Without a behaviour node there is no target to take: the effect stays in the list with frame
  // 0.
  const Bytes bare = effectNode(1, 1, 0, 1, {});
  // A range target keeps its first and last units; a whole shape none.
  const Bytes shapeTarget =
      effectNode(1, 1, 0, 1, {node({box(0xF131, {box(0xF12A, {visual(9, 0, 4, 10)})})})});
  // 0xFCFCFC is the colour of an effect that got none, which includes the HSL case. The verb case
  // keeps frame 0 although its behaviour names shape 4, because its class uses no behaviour node.
  // The last two range cases carry the same units 4 and 10; only the visual's type decides whether
  // they are kept.
  struct Case {
    const Bytes* effect;
    int32_t frameId;
    uint32_t colour;
    bool textTarget = false;
    int32_t startRange = 0, endRange = 0;
  } cases[] = {
      {&second, 2, 0xFCFCFC}, {&scheme, 3, kScheme[3]},   {&rgb, 3, 0x1080FF},
      {&hsl, 3, 0xFCFCFC},    {&pastScheme, 3, 0xFCFCFC}, {&range, 9, 0xFCFCFC, true, 4, 10},
      {&shapeTarget, 9, 0xFCFCFC},
      {&verb, 0, 0xFCFCFC},   {&bare, 0, 0xFCFCFC},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    // The nesting is root, sequence, click, group, effect, the least the builder needs to reach an
    // effect.
    auto root = readNode(node({node({node({node({*cases[i].effect})})})}));
    std::unique_ptr<KwpAnimTree> tree = PptBuildAnimationList(*root);
    ASSERT_NE(tree, nullptr) << i;
    const KwpAnimEffect* e = tree->effectAt(1);
    ASSERT_NE(e, nullptr) << i;
    EXPECT_EQ(e->frameId, cases[i].frameId) << i;
    EXPECT_EQ(e->colour, cases[i].colour) << i;
    EXPECT_EQ(e->textTarget, cases[i].textTarget) << i;
    EXPECT_EQ(e->startRange, cases[i].startRange) << i;
    EXPECT_EQ(e->endRange, cases[i].endRange) << i;
  }
  // Starting at 9 makes an output that is never written differ from the expected 2, 4 and 10.
  uint32_t type = 9, d1 = 9, d2 = 9;
  // The effect itself is the root here, so its first child is the behaviour node, which is what
  // PptEffectTarget takes. If reading gave no children, null is passed and the check reports a
  // wrong id instead of crashing on the index.
  auto root = readNode(range);
  EXPECT_EQ(PptEffectTarget(root->children != nullptr ? (*root->children)[0].get() : nullptr, &type,
                            &d1, &d2),
            9u);
  EXPECT_EQ(type, 2u);
  EXPECT_EQ(d1, 4u);
  EXPECT_EQ(d2, 10u);
}

TEST_F(PptTimeNodeTest, PresetTablesTranslateTheFileCodes) {
  // The first three fields are the file's codes, the last three the list's. The same subtype code
  // depends on the preset: 9 becomes 8 for id 2 but 3 for id 7. Ids 58 and 59 in class 1 and 64
  // and 65 in class 4 stand on both sides of a table's end, the second of each giving kind 0.
  struct Case {
    int32_t cls, id, sub;
    int32_t type, subtype, presetType;
  } cases[] = {
      {1, 2, 8, 1, 7, 2},      {1, 2, 9, 1, 8, 2},    {1, 7, 9, 7, 3, 2},    {1, 1, 0, 9, 0, 2},
      {1, 58, 0, 45, 0, 2},    {1, 59, 0, 0, 0, 2},   {2, 3, 10, 5, 9, 3},   {2, 4, 32, 3, 15, 3},
      {1, 12, 8, 10, 7, 2},    {1, 16, 42, 8, 18, 2}, {1, 18, 12, 6, 10, 2}, {1, 21, 8, 12, 27, 2},
      {1, 23, 528, 32, 12, 2}, {3, 1, 10, 69, 31, 1}, {3, 4, 2, 67, 28, 1},  {3, 5, 4, 66, 34, 1},
      {3, 36, 0, 88, 0, 1},    {3, 37, 0, 0, 0, 1},   {4, 0, 0, 154, 0, 5},  {4, 64, 0, 132, 0, 5},
      {4, 65, 0, 0, 0, 5},     {5, 1, 0, 0, 0, 6},    {6, 1, 0, 0, 0, 4},    {7, 1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PptEffectKind(c.cls, c.id), c.type) << c.cls << "/" << c.id;
    EXPECT_EQ(PptEffectSubtype(c.cls, c.id, c.sub), c.subtype)
        << c.cls << "/" << c.id << "/" << c.sub;
    EXPECT_EQ(PptEffectClass(c.cls), c.presetType) << c.cls;
  }
  // Indexed by the file's node type: 1 gives start type 3, 2 gives 8 and 3 gives 1, the three used
  // by the tests above. 0 and 10 are the values just outside the table and give 0.
  const int32_t triggers[11] = {0, 3, 8, 1, 6, 5, 4, 9, 2, 7, 0};
  for (int32_t t = 0; t <= 10; ++t) EXPECT_EQ(PptEffectTrigger(t), triggers[t]) << t;
}

TEST_F(PptxTimingTest, RecordsKeepWhatTheTreeSays) {
  // The markup mixes repeated elements, missing attributes and a value outside its usual parent on
  // purpose, to pin down which of two records wins and what a missing attribute reads as. Several
  // are unlikely in a real slide, so don't tidy them.
  const std::string xml =
      "<p:timing><p:tnLst><p:par><p:cTn id='1' dur='indefinite' nodeType='tmRoot' "
      "presetClass='entr' autoRev='0'>"
      "<p:stCondLst><p:cond evt='onBegin' delay='100'/><p:cond delay='250'><p:tgtEl><p:spTgt "
      "spid='8'>"
      "<p:txEl><p:pRg st='1' "
      "end='3'/></p:txEl></p:spTgt></p:tgtEl></p:cond></p:stCondLst><p:childTnLst>"
      "<p:anim calcmode='lin' valueType='num'><p:cBhvr additive='sum'><p:cTn id='2' dur='750'/>"
      "<p:tgtEl><p:spTgt spid='4'/></p:tgtEl><p:attrNameLst><p:attrName>ppt_x</p:attrName>"
      "<p:attrName>ppt_y</p:attrName></p:attrNameLst></p:cBhvr><p:tavLst><p:tav tm='50000.7'>"
      "<p:val><p:strVal val='#ppt_x'/></p:val></p:tav></p:tavLst></p:anim>"
      "<p:animMotion path='M 0 0 L 1 1' origin='layout'><p:cBhvr/></p:animMotion>"
      "<p:animMotion path='M 0 0 L 2 2'><p:cBhvr/></p:animMotion>"
      "<p:cmd type='call' cmd='playFrom(0.0)'><p:cBhvr/></p:cmd><p:cmd "
      "cmd='second'><p:cBhvr/></p:cmd>"
      "<p:set><p:cBhvr/><p:strVal val='visible'/></p:set><p:seq nextAc='seek'><p:cTn/></p:seq>"
      "</p:childTnLst></p:cTn></p:par></p:tnLst><p:bldLst><p:bldP spid='4' "
      "grpId='0'/></p:bldLst></p:timing>";
  std::unique_ptr<PptxXmlNode> tree = parse(xml);
  ASSERT_NE(tree, nullptr);
  std::unique_ptr<PptxTimeRoot> root = PptxTimeRoot::read(tree->child("timing"));
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->hasBuildList);
  ASSERT_NE(root->nodes, nullptr);
  ASSERT_EQ(root->nodes->pars.size(), 1u);
  // A reference into the tree that `root` owns; all the checks below depend on root staying alive.
  const PptxCommonTimeNode& cTn = *root->nodes->pars[0]->nodes[0];
  EXPECT_EQ(cTn.parentMarker, -1);
  EXPECT_EQ(cTn.dur, 0);  // indefinite
  EXPECT_EQ(cTn.nodeType, 7);
  EXPECT_EQ(cTn.presetClass, 2);
  EXPECT_EQ(cTn.autoRev, 1);  // present, whatever its value
  EXPECT_EQ(cTn.spd, 100000);
  // A missing preset id reads as -1 and not 0, because 0 is a real id: the path effect in the next
  // test uses it.
  EXPECT_EQ(cTn.presetID, -1);
  // The second cond's values win; its target's shape is read as in a behaviour.
  ASSERT_NE(cTn.startConditions, nullptr);
  EXPECT_EQ(cTn.startConditions->delay, 250);
  EXPECT_EQ(cTn.startConditions->evt, 3);
  ASSERT_NE(cTn.startConditions->target, nullptr);
  ASSERT_NE(cTn.startConditions->target->shape, nullptr);
  EXPECT_EQ(cTn.startConditions->target->shape->spid, 8);
  ASSERT_NE(cTn.startConditions->target->shape->textElement, nullptr);
  EXPECT_EQ(cTn.startConditions->target->shape->textElement->paraEnd, 3);
  ASSERT_NE(cTn.children, nullptr);
  const PptxTimeNodeList& kids = *cTn.children;
  ASSERT_EQ(kids.anims.size(), 1u);
  const PptxAnim& anim = *kids.anims[0];
  EXPECT_EQ(anim.calcMode, 3);
  EXPECT_EQ(anim.valueType, 2);
  // The attribute names are joined without any separator, in document order.
  EXPECT_EQ(anim.behaviour->attributeNames, "ppt_xppt_y");
  EXPECT_EQ(anim.behaviour->additive, 4);
  EXPECT_EQ(anim.dur(), 750);
  EXPECT_EQ(anim.targetShape(), 4);
  ASSERT_EQ(anim.values.size(), 1u);
  // The time 50000.7 is cut to a whole number, not rounded to 50001.
  EXPECT_EQ(anim.values[0].time, 50000);
  EXPECT_EQ(anim.values[0].value, "#ppt_x");
  // The last motion, the first command.
  ASSERT_NE(kids.motion, nullptr);
  EXPECT_EQ(kids.motion->path, "M 0 0 L 2 2");
  ASSERT_NE(kids.command, nullptr);
  // The first command has type 'call' and the second none, so the 1 shows that the second did not
  // replace it, the opposite of the motion above.
  EXPECT_EQ(kids.command->type, 1);
  // A set's value outside its to element; a sequence's flags are 1 when
  // given, -1 (prevAc, nextAc) or 0 (concurrent) when not.
  ASSERT_EQ(kids.sets.size(), 1u);
  EXPECT_EQ(kids.sets[0]->value, "visible");
  ASSERT_EQ(kids.seqs.size(), 1u);
  EXPECT_EQ(kids.seqs[0]->nextAc, 1);
  EXPECT_EQ(kids.seqs[0]->prevAc, -1);
  EXPECT_EQ(kids.seqs[0]->concurrent, 0);
}

TEST_F(PptxTimingTest, ConversionWalksTheMainSequence) {
  // Two anims of 500 and 600: the expected "@500" shows that the first one sets the duration, not
  // the last or the longest.
  const std::string flyIn =
      effectPar("presetID='2' presetClass='entr' presetSubtype='8' nodeType='clickEffect'",
                setOn(4) + behaviour("anim", 4, 500) + behaviour("anim", 4, 600));
  const std::string flyIn4 = effectPar(
      "presetID='2' presetClass='entr' presetSubtype='4' nodeType='withEffect'",
      setOn(5) + behaviour("anim", 5, 400), "<p:stCondLst><p:cond delay='250'/></p:stCondLst>");
  const std::string appear = effectPar(
      "presetID='1' presetClass='entr' presetSubtype='0' nodeType='clickEffect'", setOn(4));
  const std::string disappear = effectPar(
      "presetID='1' presetClass='exit' presetSubtype='0' nodeType='afterEffect'", setOn(5));
  const std::string fade = effectPar("presetID='10' presetClass='entr' nodeType='clickEffect'",
                                     setOn(5) + behaviour("animEffect", 5, 1000));
  // Without a target the effect is kept with frame 0. It has no presetSubtype either, and gives
  // subtype 0, while `appear` with an explicit '0' gives 1: a missing subtype is not the same as
  // 0.
  const std::string noTarget =
      effectPar("presetID='1' presetClass='entr' nodeType='clickEffect'",
                "<p:set><p:cBhvr><p:cTn id='3' dur='1'/></p:cBhvr></p:set>");
  const std::string spin = effectPar("presetID='8' presetClass='emph' nodeType='clickEffect'",
                                     behaviour("animRot", 4, 2000));
  const std::string path = effectPar("presetID='0' presetClass='path' nodeType='clickEffect'",
                                     behaviour("animMotion", 5, 2000));
  // In the first case flyIn4 ends as "5:1/4/2/8@400+250": 400 is the duration of its anim and 250
  // the delay of its own start condition. The last three cases give no tree at all instead of an
  // empty one, among them a sequence that is interactive and not the main one.
  struct Case {
    const char* name;
    std::string xml;
    const char* expected;
  } cases[] = {
      {"two effects together, a second click", timing({{flyIn + flyIn4}, {fade}}),
       "4:1/7/2/3@500+0,5:1/4/2/8@400+250|5:22/0/2/3@1000+0"},
      {"appear and disappear", timing({{appear, disappear}}), "4:9/1/2/3@0+0;5:51/1/3/1@0+0"},
      {"set without a target", timing({{noTarget}}), "0:9/0/2/3@0+0"},
      {"spin and path", timing({{spin}, {path}}), "4:21/0/1/3@2000+0|5:154/0/5/3@2000+0"},
      {"no timing", "", "null"},
      {"no main sequence",
       "<p:timing><p:tnLst><p:par><p:cTn id='1' nodeType='tmRoot'><p:childTnLst><p:seq><p:cTn "
       "id='2' "
       "nodeType='interactiveSeq'><p:childTnLst>" +
           flyIn +
           "</p:childTnLst></p:cTn></p:seq></p:childTnLst>"
           "</p:cTn></p:par></p:tnLst></p:timing>",
       "null"},
      {"a click without its groups",
       "<p:timing><p:tnLst><p:par><p:cTn id='1' nodeType='tmRoot'><p:childTnLst><p:seq><p:cTn "
       "id='2' "
       "nodeType='mainSeq'><p:childTnLst><p:par><p:cTn "
       "id='3'/></p:par></p:childTnLst></p:cTn></p:seq>"
       "</p:childTnLst></p:cTn></p:par></p:tnLst></p:timing>",
       "null"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<KwpAnimTree> tree = convertTiming(c.xml);
    EXPECT_EQ(dump(tree.get(), true), c.expected) << c.name;
  }
  // Each effect keeps its node's id, acceleration and deceleration.
  const std::string eased =
      effectPar("presetID='10' presetClass='entr' nodeType='clickEffect' accel='50000' decel='25000'",
                setOn(5) + behaviour("animEffect", 5, 1000));
  // The comma puts the two effects into separate groups of one click, and effectAt counts on
  // across groups. The second effect has no easing attributes and must read 0, not the values of
  // the first.
  std::unique_ptr<KwpAnimTree> tree = convertTiming(timing({{eased, appear}}));
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(tree->effectCount(), 2);
  const KwpAnimEffect* first = tree->effectAt(1);
  EXPECT_EQ(first->nodeId, 9);
  EXPECT_EQ(first->accel, 50000);
  EXPECT_EQ(first->decel, 25000);
  EXPECT_EQ(tree->effectAt(2)->accel, 0);
  EXPECT_EQ(tree->effectAt(2)->decel, 0);
  EXPECT_FALSE(first->textTarget);
}

TEST_F(PptxTimingTest, KindSubtypeAndDurationTables) {
  // The class codes here are those of the converted list, not of the binary file: 1 is emphasis, 2
  // entrance, 3 exit, 5 path. Id 1 therefore gives kind 9, 51, 69 or 15 depending on the class. Id
  // -1, a preset without an id, and id 65, past the table, give 0.
  struct KindCase {
    int32_t id, cls, kind;
  } kinds[] = {
      {1, 2, 9},    {1, 3, 51},   {1, 1, 69},   {1, 5, 15},   {0, 5, 154}, {0, 2, 0},
      {44, 4, 134}, {44, 0, 134}, {46, 6, 124}, {64, 2, 132}, {65, 2, 0},  {-1, 2, 0},
      {31, 3, 59},  {47, 2, 62},  {47, 3, 63},  {2, 4, 0},
  };
  for (const KindCase& k : kinds) {
    EXPECT_EQ(PptxAnimationConverter::effectKind(k.id, k.cls), k.kind) << k.id << "/" << k.cls;
  }
  // The subtype code `s` means something different for each kind: 1 becomes 23 for kind 12, 32 for
  // kind 66 and 0 for kind 20. The missing code -1 gives 0, whereas code 0 can give a real
  // subtype, such as 1 for kind 9.
  struct SubCase {
    int32_t s, cls, kind, subtype;
  } subs[] = {
      {12, 5, 154, 10}, {0, 1, 65, 29}, {1, 1, 66, 32},  {1, 2, 12, 23}, {0, 2, 9, 1},
      {0, 5, 20, 11},   {1, 5, 20, 0},  {2, 1, 66, 33},  {2, 1, 67, 0},  {2, 3, 12, 24},
      {3, 1, 66, 35},   {4, 2, 1, 4},   {5, 1, 65, 0},   {6, 1, 66, 36}, {7, 1, 66, 38},
      {7, 2, 1, 0},     {8, 2, 1, 7},   {8, 2, 12, 27},  {9, 5, 1, 8},   {10, 1, 69, 31},
      {10, 3, 1, 9},    {16, 2, 1, 11}, {544, 2, 1, 22}, {-1, 2, 1, 0},
  };
  for (const SubCase& s : subs) {
    EXPECT_EQ(PptxAnimationConverter::effectSubtype(s.s, s.cls, s.kind), s.subtype)
        << s.s << "/" << s.cls << "/" << s.kind;
  }
  // Durations by kind from the behaviours they use.
  struct DurCase {
    // The durations in each case are chosen so that the sum shows which behaviours were used. Four
    // anims of 1, 10, 100 and 1000 giving 101 mean the first and the third. Sets of 4, 5 and 6
    // giving 9 mean the first two only.
    const char* name;
    int32_t cls, kind;
    std::string behaviours;
    // A set's delay counts differently by kind and class. For kind 9 the delay of 450 is taken
    // when the set's duration is 0, and the result is 0 when it is 1. For kind 17 an exit adds it,
    // 100 + 50 = 150, while an entrance gives 100. Fewer behaviours than a kind needs give 0, as
    // do media and kinds outside the table.
    int32_t ms;
  } durs[] = {
      {"first anim", 2, 1, behaviour("anim", 1, 300) + behaviour("anim", 1, 900), 300},
      {"first effect", 2, 22, behaviour("animEffect", 1, 700), 700},
      {"appear at its delay", 2, 9,
       setOn(1, "<p:cTn id='5' dur='0'><p:stCondLst><p:cond delay='450'/></p:stCondLst></p:cTn>"),
       450},
      {"appear with a duration", 2, 9,
       setOn(1, "<p:cTn id='5' dur='1'><p:stCondLst><p:cond delay='450'/></p:stCondLst></p:cTn>"),
       0},
      {"exit set with its delay", 3, 17,
       setOn(1, "<p:cTn id='5' dur='100'><p:stCondLst><p:cond delay='50'/></p:stCondLst></p:cTn>"),
       150},
      {"entrance set without", 2, 17,
       setOn(1, "<p:cTn id='5' dur='100'><p:stCondLst><p:cond delay='50'/></p:stCondLst></p:cTn>"),
       100},
      {"spin", 1, 21, behaviour("animRot", 1, 1200), 1200},
      {"entrance 29 with four anims", 2, 29,
       behaviour("anim", 1, 1) + behaviour("anim", 1, 10) + behaviour("anim", 1, 100) +
           behaviour("anim", 1, 1000),
       101},
      {"entrance 29 with three", 2, 29,
       behaviour("anim", 1, 1) + behaviour("anim", 1, 10) + behaviour("anim", 1, 100), 0},
      {"two scales", 2, 34, behaviour("animScale", 1, 5) + behaviour("animScale", 1, 7), 12},
      {"one scale", 2, 34, behaviour("animScale", 1, 5), 0},
      {"three anims", 2, 35,
       behaviour("anim", 1, 1) + behaviour("anim", 1, 2) + behaviour("anim", 1, 3), 6},
      {"last scale", 1, 70, behaviour("animScale", 1, 5) + behaviour("animScale", 1, 7), 7},
      {"two of three sets", 1, 77,
       setOn(1, "<p:cTn dur='4'/>") + setOn(1, "<p:cTn dur='5'/>") + setOn(1, "<p:cTn dur='6'/>"),
       9},
      {"two sets", 1, 86, setOn(1, "<p:cTn dur='4'/>") + setOn(1, "<p:cTn dur='5'/>"), 9},
      {"colour", 1, 69, behaviour("animClr", 1, 333), 333},
      {"ten colour durations", 1, 85, behaviour("animClr", 1, 20), 200},
      {"four turns", 1, 91,
       behaviour("animRot", 1, 1) + behaviour("animRot", 1, 2) + behaviour("animRot", 1, 3) +
           behaviour("animRot", 1, 4),
       10},
      {"motion", 5, 154, behaviour("animMotion", 1, 2500), 2500},
      {"media", 4, 1, behaviour("anim", 1, 300), 0},
      {"kind outside the table", 2, 94, behaviour("anim", 1, 300), 0},
      {"missing list", 2, 1, "", 0},
  };
  for (const DurCase& d : durs) {
    // The child list is parsed on its own, without the cTn and par around it, since effectDuration
    // needs nothing but the list of behaviours.
    std::unique_ptr<PptxXmlNode> tree = parse("<p:childTnLst>" + d.behaviours + "</p:childTnLst>");
    ASSERT_NE(tree, nullptr) << d.name;
    PptxTimeNodeList list;
    list.read(tree->child("childTnLst"));
    EXPECT_EQ(PptxAnimationConverter::effectDuration(list, d.cls, d.kind), d.ms) << d.name;
  }
}

class SlideAnimationPageTest : public KwpDocTestBase {};

TEST_F(SlideAnimationPageTest, ColourEmphasisResolvesThroughTheTheme) {
  // Colours in the list have red in the lowest byte: the RGB text FF0000 becomes 0x0000FF, and the
  // theme's accent1, 4F81BD, becomes 0xBD814F. An empty p:to gives white, but no p:to at all
  // leaves the default 0xFCFCFC.
  struct Case {
    const char* to;
    uint32_t colour;
  } cases[] = {
      {"<p:to><a:srgbClr val='FF0000'/></p:to>", 0x0000FF},
      {"<p:to><a:schemeClr val='accent1'/></p:to>", 0xBD814F},
      {"<p:to/>", 0xFFFFFF},
      {"", 0xFCFCFC},
  };
  for (const Case& c : cases) {
    // Declared before the reader so that it is destroyed after it: the file is removed only once
    // the reader is gone. The other tests that write a deck keep this order too.
    PptxTestDeck deck("");
    const std::string emphasis = effectPar("presetID='7' presetClass='emph' nodeType='clickEffect'",
                                           behaviour("animClr", 4, 2000, c.to));
    setSlide(&deck, timing({{emphasis}}));
    PptxLoader reader;
    ASSERT_EQ(reader.open(deck.write("colour.pptx").c_str()), 1);
    std::string layout, master;
    auto record = reader.loadSlide(1, &layout, &master);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->animations, nullptr) << c.to;
    const KwpAnimEffect* e = record->animations->effectAt(1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->preset, 68) << c.to;
    EXPECT_EQ(e->timingA, 2000) << c.to;
    EXPECT_EQ(e->colour, c.colour) << c.to;
  }
}

TEST_F(SlideAnimationPageTest, SameAnimationsInBothFormatsGiveTheSameLists) {
  // Click 1: fly in from the bottom-left (subtype 8 / 7) on the first shape
  // with a fill-colour emphasis to red on the second; click 2: the second
  // shape fades out after the previous effect.
  const Bytes ppt = node({node({
      node({node(
          {effectNode(1, 2, 8, 1, {behaviourNode(0xF131, 4)}),
           effectNode(3, 1, 1, 2, {behaviourNode(0xF12C, 5, {colourAtom(0, 0xFF, 0, 0)})})})}),
      node({node({effectNode(2, 10, 0, 3, {behaviourNode(0xF131, 5)})})}),
  })});
  auto root = readNode(ppt);
  std::unique_ptr<KwpAnimTree> fromPpt = PptBuildAnimationList(*root);

  // The class is a word here and a number in the binary records, so 'emph' matches class 3 above
  // and 'exit' class 2. Shape ids 4 and 5 are the same in both.
  const std::string xml = timing({
      {effectPar("presetID='2' presetClass='entr' presetSubtype='8' nodeType='clickEffect'",
                 setOn(4) + behaviour("anim", 4, 500)) +
       effectPar("presetID='1' presetClass='emph' presetSubtype='1' nodeType='withEffect'",
                 behaviour("animClr", 5, 500, "<p:to><a:srgbClr val='FF0000'/></p:to>"))},
      {effectPar("presetID='10' presetClass='exit' nodeType='afterEffect'",
                 setOn(5) + behaviour("animEffect", 5, 500))},
  });
  PptxTestDeck deck("");
  setSlide(&deck, xml);
  PptxLoader reader;
  ASSERT_EQ(reader.open(deck.write("same.pptx").c_str()), 1);
  std::string layout, master;
  auto record = reader.loadSlide(1, &layout, &master);
  ASSERT_NE(record, nullptr);

  // The literal comes first so that two converters wrong in the same way can't agree and pass.
  // Timing is left out of the dumps, as only the PPTX side has the 500.
  EXPECT_EQ(dump(fromPpt.get()), "4:1/7/2/3,5:69/29/1/8|5:22/0/3/1");
  EXPECT_EQ(dump(record->animations.get()), dump(fromPpt.get()));
  ASSERT_NE(fromPpt, nullptr);
  ASSERT_NE(record->animations, nullptr);
  // dump() doesn't show colours, so they are compared separately.
  EXPECT_EQ(fromPpt->effectAt(2)->colour, 0x0000FFu);
  EXPECT_EQ(record->animations->effectAt(2)->colour, 0x0000FFu);

  // The page builder maps the shapes to the frames it made for them.
  KwpPage* page = doc()->m_pages.getAt(1);
  // Until this call frameId holds the shape id from the file; afterwards it holds the id of a
  // frame on the page. That is why the checks below look the frame up and compare its name, and
  // don't expect 4 or 5.
  PresentationLoader::buildPage(doc(), *record, page, &doc()->m_floatFrames, nullptr);
  ASSERT_NE(page->m_pAnimTiming, nullptr);
  const char* names[3] = {"Shape 4", "Shape 5", "Shape 5"};
  for (int32_t n = 1; n <= 3; ++n) {
    const KwpAnimEffect* e = page->m_pAnimTiming->effectAt(n);
    ASSERT_NE(e, nullptr) << n;
    KwpFrame* f = page->findFloatingFrame(e->frameId);
    ASSERT_NE(f, nullptr) << n;
    EXPECT_EQ(f->m_name, KrString(names[n - 1])) << n;
  }
}

TEST_F(SlideAnimationPageTest, EffectsOnShapesWithoutFramesKeepNoTarget) {
  PptxTestDeck deck("");
  // The slide has only shapes 4 and 5, so 77 leads nowhere. The effect must stay in the list with
  // frame 0; keeping 77 could hit an unrelated frame that happens to have that id.
  setSlide(
      &deck,
      timing({{effectPar("presetID='1' presetClass='entr' nodeType='clickEffect'", setOn(77))}}));
  PptxLoader reader;
  ASSERT_EQ(reader.open(deck.write("missing.pptx").c_str()), 1);
  std::string layout, master;
  auto record = reader.loadSlide(1, &layout, &master);
  ASSERT_NE(record, nullptr);
  KwpPage* page = doc()->m_pages.getAt(1);
  PresentationLoader::buildPage(doc(), *record, page, &doc()->m_floatFrames, nullptr);
  ASSERT_NE(page->m_pAnimTiming, nullptr);
  EXPECT_EQ(page->m_pAnimTiming->effectAt(1)->frameId, 0);
}

// An effect on a group plays on every member at once: the first member
// takes the effect's own start, the others start with it.
TEST_F(SlideAnimationPageTest, EffectsOnGroupsPlayOnEveryMember) {
  auto shape = [](int id) {
    const std::string n = std::to_string(id);
    return "<p:sp><p:nvSpPr><p:cNvPr id='" + n + "' name='Shape " + n +
           "'/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>"
           "<p:spPr><a:xfrm><a:off x='0' y='0'/><a:ext cx='914400' cy='914400'/></a:xfrm>"
           "<a:prstGeom prst='rect'><a:avLst/></a:prstGeom></p:spPr></p:sp>";
  };
  // The child offset and extent equal the group's own, so the members are neither moved nor
  // scaled.
  const std::string group =
      "<p:grpSp><p:nvGrpSpPr><p:cNvPr id='6' name='Group 6'/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
      "<p:grpSpPr><a:xfrm><a:off x='0' y='0'/><a:ext cx='914400' cy='914400'/>"
      "<a:chOff x='0' y='0'/><a:chExt cx='914400' cy='914400'/></a:xfrm></p:grpSpPr>" +
      shape(7) + shape(8) + "</p:grpSp>";
  // The effect on group 6 and the one on shape 4 are joined into one string and so form one group.
  // Two effects in the file must become three: shapes 7 and 8 for the group, then shape 4.
  const std::string show =
      timing({{effectPar("presetID='10' presetClass='entr' nodeType='clickEffect'",
                         setOn(6) + behaviour("animEffect", 6, 500)) +
               effectPar("presetID='10' presetClass='entr' nodeType='withEffect'",
                         setOn(4) + behaviour("animEffect", 4, 500))}});
  PptxTestDeck deck("");
  // Written straight into the parts, since setSlide only knows its two fixed shapes.
  deck.parts["ppt/slides/slide1.xml"] = std::string("<p:sld") + PptxTestDeck::kNs + "><p:cSld><p:spTree>" +
                                        shape(4) + group + "</p:spTree></p:cSld>" + show + "</p:sld>";
  PptxLoader reader;
  ASSERT_EQ(reader.open(deck.write("group.pptx").c_str()), 1);
  std::string layout, master;
  auto record = reader.loadSlide(1, &layout, &master);
  ASSERT_NE(record, nullptr);
  KwpPage* page = doc()->m_pages.getAt(1);
  PresentationLoader::buildPage(doc(), *record, page, &doc()->m_floatFrames, nullptr);
  const KwpAnimTree* tree = page->m_pAnimTiming;
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(tree->effectCount(), 3);
  EXPECT_EQ(tree->groupCount(), 1);
  const char* names[3] = {"Shape 7", "Shape 8", "Shape 4"};
  // Were shape 8 to keep the on-click start of its group, it would wait for a click of its own
  // instead of playing together with shape 7.
  const int32_t starts[3] = {kKwpAnimOnClick, kKwpAnimWithPrevious, kKwpAnimWithPrevious};
  for (int32_t n = 1; n <= 3; ++n) {
    const KwpAnimEffect* e = tree->effectAt(n);
    KwpFrame* f = page->findFloatingFrame(e->frameId);
    ASSERT_NE(f, nullptr) << n;
    EXPECT_EQ(f->m_name, KrString(names[n - 1])) << n;
    EXPECT_EQ(e->startType, starts[n - 1]) << n;
    EXPECT_EQ(e->preset, 22) << n;
    EXPECT_EQ(e->timingA, 500) << n;
  }
  // A corpus deck whose effects animate groups as well as shapes: every
  // effect finds a frame.
  PptxLoader corpusDeck;
  ASSERT_EQ(corpusDeck.open(corpus("pptx", "customGeo.pptx").c_str()), 1);
  int32_t effects = 0, untargeted = 0;
  for (int32_t n = 1; n <= corpusDeck.slideCount(); ++n) {
    auto slide = corpusDeck.loadSlide(n, &layout, &master);
    ASSERT_NE(slide, nullptr) << n;
    PresentationLoader::buildPage(doc(), *slide, page, &doc()->m_floatFrames, nullptr);
    if (page->m_pAnimTiming == nullptr) continue;
    for (int32_t k = 1; k <= page->m_pAnimTiming->effectCount(); ++k) {
      ++effects;
      if (page->m_pAnimTiming->effectAt(k)->frameId == 0) ++untargeted;
    }
    // The page holds the tree through a plain pointer. Freeing it and setting the pointer to null
    // makes the null check above meaningful for the next slide: one without animations can't be
    // counted with the effects of the slide before.
    delete page->m_pAnimTiming;
    page->m_pAnimTiming = nullptr;
  }
  // Without a lower bound the next check would also pass on a deck that gave no effects at all.
  EXPECT_GT(effects, 40);
  EXPECT_EQ(untargeted, 0);
}

TEST_F(SlideAnimationPageTest, CorpusDecksCarryTheirAnimations) {
  // The ids in the expected strings are the shape ids of the files, because buildPage is not run
  // here. "11:10/7/2/3@3000+0" is shape 11 with kind 10, subtype 7, an entrance on click lasting
  // 3000. Slides without animations give "null".
  struct Case {
    const char* format;
    const char* name;
    int32_t slide;
    const char* expected;
  } cases[] = {
      {"pptx", "keyframes.pptx", 1, "11:10/7/2/3@3000+0"},
      {"pptx", "keyframes.pptx", 2, "null"},
      {"pptx", "customGeo.pptx", 6, "23:1/4/2/3@500+0|20:1/4/2/3@500+0|19:1/4/2/3@500+0"},
      // Three clicks of fades: 2, 6 and 9 shapes together.
      {"pptx", "customGeo.pptx", 15,
       "8:22/1/2/3@1000+0,6:22/1/2/8@1000+0|7:22/1/2/3@1000+0,9:22/1/2/8@1000+0,10:22/1/2/8@1000+0,"
       "11:22/1/2/8@1000+0,8:22/1/2/8@1000+0,12:22/1/2/8@1000+0|9:22/1/2/3@1000+0,10:22/1/2/"
       "8@1000+0,"
       "11:22/1/2/8@1000+0,12:22/1/2/8@1000+0,13:22/1/2/8@1000+0,14:22/1/2/8@1000+0,15:22/1/2/"
       "8@1000+0,"
       "16:22/1/2/8@1000+0,17:22/1/2/8@1000+0"},
      {"pptx", "45545_Comment.pptx", 1, "584707:32/19/2/3@500+0"},
      // A media effect on the sound's shape, after the slide appears.
      {"ppt", "sound.ppt", 1, "4098:0/0/4/1@0+0"},
      {"ppt", "49541_symbol_map.ppt", 1, "null"},
  };
  for (const Case& c : cases) {
    // Record and loaders are declared outside the branches, so the loader that made the record is
    // still alive when the record is dumped.
    std::unique_ptr<SlidePageRecord> record;
    std::unique_ptr<PptxLoader> pptx;
    std::unique_ptr<PptImporter> ppt;
    const std::string path = corpus(c.format, c.name);
    if (std::string(c.format) == "pptx") {
      pptx.reset(new PptxLoader());
      ASSERT_EQ(pptx->open(path.c_str()), 1) << c.name;
      std::string layout, master;
      record = pptx->loadSlide(c.slide, &layout, &master);
    } else {
      ppt.reset(new PptImporter());
      ASSERT_EQ(ppt->open(path.c_str()), 1) << c.name;
      int32_t master = -1;
      record = ppt->loadSlide(c.slide, &master);
    }
    ASSERT_NE(record, nullptr) << c.name;
    EXPECT_EQ(dump(record->animations.get(), true), c.expected) << c.name << " " << c.slide;
  }
}

TEST_F(SlideAnimationPageTest, CorpusSlidesGiveEffectsAndTransitionsInRange) {
  // Every slide of every deck, the hostile ones too: no crash, and what
  // comes out lies within the show's codes.
  for (const char* format : {"ppt", "pptx"}) {
    const std::string manifest = KrReadFile(corpus(format, "MANIFEST.tsv"));
    ASSERT_FALSE(manifest.empty());
    std::vector<std::string> names;
    // Starts after the first newline, so the heading line is skipped. Each name is the text before
    // the first tab, or the whole line when it has none. A last line without a newline is read
    // too, and empty names are dropped.
    for (size_t at = manifest.find('\n') + 1; at < manifest.size();) {
      const size_t end = manifest.find('\n', at);
      const std::string line =
          manifest.substr(at, end == std::string::npos ? std::string::npos : end - at);
      at = end == std::string::npos ? manifest.size() : end + 1;
      const std::string name = line.substr(0, line.find('\t'));
      if (!name.empty()) names.push_back(name);
    }
    for (const std::string& name : names) {
      const std::string path = corpus(format, name);
      std::unique_ptr<PptxLoader> pptx;
      std::unique_ptr<PptImporter> ppt;
      int32_t count = 0;
      if (std::string(format) == "pptx") {
        pptx.reset(new PptxLoader());
        // A deck that refuses to open is a valid outcome here, as is a slide without a record
        // further down; only what does load is checked.
        if (pptx->open(path.c_str()) != 1) continue;
        count = pptx->slideCount();
      } else {
        ppt.reset(new PptImporter());
        if (ppt->open(path.c_str()) != 1) continue;
        count = ppt->slideCount();
      }
      // At most the first 64 slides of a deck are read.
      for (int32_t n = 1; n <= count && n <= 64; ++n) {
        std::unique_ptr<SlidePageRecord> record;
        if (pptx != nullptr) {
          std::string layout, master;
          record = pptx->loadSlide(n, &layout, &master);
        } else {
          int32_t master = -1;
          record = ppt->loadSlide(n, &master);
        }
        if (record == nullptr) continue;
        int32_t effect = 0;
        if (record->transition != nullptr)
          effect = PresentationLoader::transitionEffect(*record->transition);
        // The binary format has its own transition data, with its own translation, and it takes
        // precedence when present. A slide with neither kind keeps 0, which is within the range.
        if (record->pptShow.present) {
          effect = PresentationLoader::pptTransitionEffect(record->pptShow.effectType,
                                                           record->pptShow.effectDirection);
        }
        EXPECT_TRUE(effect >= 0 && effect <= 146) << name << " " << n;
        if (record->animations == nullptr) continue;
        // Wider than the ranges in the single tests, as it also covers start types from 0 to 9 and
        // requires timings that are not negative.
        for (int32_t i = 1; i <= record->animations->effectCount(); ++i) {
          const KwpAnimEffect* e = record->animations->effectAt(i);
          EXPECT_TRUE(e->preset >= 0 && e->preset <= 154) << name << " " << n;
          EXPECT_TRUE(e->category >= 0 && e->category <= 6) << name << " " << n;
          EXPECT_TRUE(e->startType >= 0 && e->startType <= 9) << name << " " << n;
          EXPECT_GE(e->timingA, 0) << name << " " << n;
          EXPECT_GE(e->timingB, 0) << name << " " << n;
        }
      }
    }
  }
}
