/*
 * Builds the layout node tree of a diagram from the XML of its layout part. The parser callbacks
 * first collect the elements in a temporary tree; when the root element closes, that tree is read
 * in one recursive pass and dropped. The pass looks names up in the data model, skips layout nodes
 * whose name has no presentation group, and evaluates choose branches on the spot, so the model's
 * points must be in place before the part ends. A node's `selected` value steers whether
 * constraints land in its common or its alternate list.
 */
#include "officex/drawingml/diagram/DgmLayoutDef.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "officex/docx/DocxDrawing.h"
#include "officex/drawingml/diagram/DgmCondition.h"
#include "officex/drawingml/diagram/DgmLayoutCodes.h"
#include "platform/BTrace.h"

namespace {

// Returns a pointer into the given string, so it's valid only while that string lives unchanged:
// "dgm:cat" gives "cat", and a name without a prefix comes back whole.
const char* localOf(const std::string& qualified) {
  const size_t colon = qualified.rfind(':');
  return colon != std::string::npos ? qualified.c_str() + colon + 1 : qualified.c_str();
}

bool is(const DocxDrawingNode& e, const char* local) { return std::strcmp(localOf(e.node.name), local) == 0; }

// Doubles as the layout part writes them; NaN and out-of-range values
// read as 0 so that no arithmetic downstream meets them.
double scanDouble(const char* s) {
  if (s == nullptr) return 0;
  const double v = std::strtod(s, nullptr);
  return std::isfinite(v) && std::fabs(v) < 1e9 ? v : 0;
}

const char* firstAttrName(const DocxDrawingNode& e) {
  return e.node.attributes.empty() ? nullptr : e.node.attributes[0].first.c_str();
}
// Attributes are addressed by their position in the element, so callers rely on the order in which
// the part writes them. Null means there are fewer attributes than that.
const char* attrValue(const DocxDrawingNode& e, size_t i) {
  return i < e.node.attributes.size() ? e.node.attributes[i].second.c_str() : nullptr;
}

// Walks from the start so that a short value is never read past its terminator: at("ab", 4) stops
// at the end and gives '\0', which matches no letter in the callers' tests.
char at(const char* v, size_t i) {
  if (v == nullptr) return '\0';
  for (size_t k = 0; k < i; ++k) {
    if (v[k] == '\0') return '\0';
  }
  return v[i];
}

// Fields without an attribute keep the values `it` came with, and an axis or point type that isn't
// recognised leaves the current code in place.
void readIteration(const DocxDrawingNode& e, DgmIteration* it) {
  for (const auto& a : e.node.attributes) {
    const char* n = a.first.c_str();
    const char* v = a.second.c_str();
    if (std::strcmp(n, "axis") == 0) {
      it->axis = DgmAxisCode(v, it->axis);
    } else if (std::strcmp(n, "cnt") == 0) {
      it->count = DgmScanInt(v);
    } else if (std::strcmp(n, "hideLastTrans") == 0) {
      it->hideLastTrans = DgmScanInt(v) != 0 ? 1 : 0;
    } else if (std::strcmp(n, "ptType") == 0) {
      it->pointType = DgmPointTypeCode(v, it->pointType);
    } else if (std::strcmp(n, "st") == 0) {
      it->start = DgmScanInt(v);
    } else if (std::strcmp(n, "step") == 0) {
      it->step = DgmScanInt(v);
    }
  }
}

// The enumerated value of an algorithm parameter.
int32_t paramEnum(uint8_t id, const char* v) {
  using A = DgmAlgorithm;
  // Null text yields '\0' here and false from eq, so a parameter without a value ends at its
  // default of 0.
  const char c0 = at(v, 0);
  auto eq = [v](const char* s) { return v != nullptr && std::strcmp(v, s) == 0; };
  switch (id) {
    case A::kAlignTx:
      return c0 == 'l' ? 1 : c0 == 'r' ? 2 : 0;
    case A::kAutoTxRot:
      return c0 == 'g' ? 1 : c0 == 'u' ? 2 : 0;
    case A::kBegSty:
    case A::kEndSty:
      // The second letter decides: "auto" gives 1, "noArr" gives 2, and "arr" gives 0.
      return at(v, 1) == 'u' ? 1 : at(v, 1) == 'o' ? 2 : 0;
    case A::kBkpt:
      return eq("bal") ? 1 : eq("fixed") ? 2 : 0;
    case A::kBkPtFixedVal:
      // Kept to the low 8 bits, so 300 becomes 44.
      return DgmScanInt(v) & 0xFF;
    case A::kChAlign:
    case A::kSecChAlign:
      return c0 == 'b' ? 1 : c0 == 'l' ? 2 : c0 == 'r' ? 3 : c0 == 't' ? 4 : 0;
    case A::kChDir:
    case A::kSecLinDir:
    case A::kTxBlDir:
      return c0 == 'v' ? 1 : 0;
    case A::kConnRout:
      return c0 == 'c' ? 1 : c0 == 'l' ? 2 : c0 == 's' ? 3 : 0;
    case A::kContDir:
      return c0 == 'r' ? 1 : 0;
    case A::kCtrShpMap:
      return c0 == 'f' ? 1 : 0;
    case A::kDim:
      return c0 == '1' ? 1 : c0 == '2' ? 2 : 0;
    case A::kFallback:
      return c0 == '2' ? 1 : 0;
    case A::kFlowDir:
      return c0 == 'c' ? 1 : 0;
    case A::kGrDir:
      return eq("tR") ? 1 : eq("bL") ? 2 : eq("bR") ? 3 : 0;
    case A::kHierAlign: {
      static const char* const kNames[] = {"bCtrDes", "bL",  "bR", "lB",      "lCtrCh",  "lCtrDes", "lT", "rB",
                                           "rCtrCh",  "rCtrDes", "rT", "tCtrCh", "tCtrDes", "tL",      "tR"};
      // The code is the position plus one, which keeps 0 for unknown names: "bCtrDes" gives 1 and
      // "tR" gives 15. The loop bound has to match the length of the table.
      for (int i = 0; i < 15; ++i) {
        if (eq(kNames[i])) return i + 1;
      }
      return 0;
    }
    case A::kHorzAlign:
    case A::kNodeHorzAlign:
      return c0 == 'c' ? 1 : c0 == 'l' ? 2 : c0 == 'r' ? 3 : 0;
    case A::kLinDir: {
      // Values such as "fromL" differ in their fifth letter; a shorter text yields '\0' and so 0.
      const char c4 = at(v, 4);
      return c4 == 'B' ? 1 : c4 == 'L' ? 2 : c4 == 'R' ? 3 : c4 == 'T' ? 4 : 0;
    }
    case A::kNodeVertAlign:
    case A::kVertAlign:
      return c0 == 'b' ? 1 : c0 == 'm' ? 2 : c0 == 't' ? 3 : 0;
    case A::kOff:
      return eq("off") ? 1 : 0;
    case A::kParTxLTRAlign:
    case A::kParTxRTRAlign:
    case A::kShpTxLTRAlignCh:
    case A::kShpTxRTRAlignCh:
      return c0 == 'l' ? 1 : c0 == 'r' ? 2 : 0;
    case A::kPyraAcctPos:
      return c0 == 'b' ? 1 : 0;
    case A::kPyraAccTxMar:
      return at(v, 2) == 'e' ? 1 : 0;
    case A::kRotPath:
      return c0 == 'a' ? 1 : 0;
    case A::kStElem:
      return c0 == 't' ? 1 : 0;
    case A::kTxAnchorHorz:
    case A::kTxAnchorHorzCh:
      return c0 == 'c' ? 1 : 0;
    case A::kTxAnchorVert:
    case A::kTxAnchorVertCh:
      // The numbering differs from the vertical alignments above, where t is 3 and m is 2, so
      // these cases can't be merged.
      return c0 == 't' ? 2 : c0 == 'm' ? 1 : 0;
    case A::kTxDir:
      return at(v, 4) == 'T' ? 1 : 0;
    default:
      return 0;
  }
}

// One known algorithm parameter. The id must agree with the DgmAlgorithm constants, because
// paramEnum and the lookups by id compare against them; the kind decides how readAlgorithm stores
// the value.
struct ParamName {
  const char* name;
  uint8_t id;
  uint8_t kind;  // 0 enum, 1 integer / bit set, 2 double, 3 string
};

const ParamName kParams[] = {
    {"alignTx", 1, 0},        {"ar", 2, 2},            {"autoTxRot", 3, 0},        {"begPts", 4, 1},
    {"begSty", 5, 0},         {"endPts", 6, 1},        {"endSty", 7, 0},           {"bkpt", 8, 0},
    {"bkPtFixedVal", 9, 0},   {"chAlign", 10, 0},      {"chDir", 11, 0},           {"connRout", 12, 0},
    {"contDir", 13, 0},       {"ctrShpMap", 14, 0},    {"dim", 15, 0},             {"dstNode", 16, 3},
    {"fallback", 17, 0},      {"flowDir", 18, 0},      {"grDir", 19, 0},           {"hierAlign", 20, 0},
    {"horzAlign", 21, 0},     {"linDir", 22, 0},       {"lnSpAfChP", 23, 1},       {"lnSpAfParP", 24, 1},
    {"lnSpCh", 25, 1},        {"lnSpPar", 26, 1},      {"nodeHorzAlign", 27, 0},   {"nodeVertAlign", 28, 0},
    {"off", 29, 0},           {"parTxLTRAlign", 30, 0}, {"parTxRTRAlign", 31, 0},  {"pyraAcctBkgdNode", 32, 1},
    {"pyraAcctPos", 33, 0},   {"pyraAccTxMar", 34, 0}, {"pyraAcctTxNode", 35, 3},  {"pyraLvlNode", 36, 3},
    {"rotPath", 37, 0},       {"rtShortDist", 38, 1},  {"secChAlign", 39, 0},      {"secLinDir", 40, 0},
    {"shpTxLTRAlignCh", 41, 0}, {"shpTxRTRAlignCh", 42, 0}, {"spanAng", 43, 1},    {"srcNode", 44, 3},
    {"stAng", 45, 1},         {"stBulletLvl", 46, 1},  {"stElem", 47, 0},          {"txAnchorHorz", 48, 0},
    {"txAnchorHorzCh", 49, 0}, {"txAnchorVert", 50, 0}, {"txAnchorVertCh", 51, 0}, {"txBlDir", 52, 0},
    {"txDir", 53, 0},         {"vertAlign", 54, 0},
};

// Adjust values of a layout shape: angles in 60000ths of a degree for the
// arc-like kinds, else 100000ths.
void addAdjustment(DgmLayoutShape* s, double index, double value) {
  const std::string& k = s->preset;
  const bool angular = k == "pie" || k == "chord" || k == "circularArrow" || k == "blockArc" || k == "leftCircularArrow";
  // Negative angles are turned into the equivalent positive ones: -90 for a pie becomes 270 and is
  // stored as 16200000.
  if (angular && value < 0) value += 360;
  double stored = value * 100000;
  if (k == "pie" || k == "chord") {
    stored = value * 60000;
  } else if (k == "circularArrow") {
    // The unit depends on which adjustment it is: for a circularArrow, 1 and 5 are ratios and the
    // others are angles.
    stored = index == 1 || index == 5 ? value * 100000 : value * 60000;
  } else if (k == "blockArc") {
    stored = index < 3 ? value * 60000 : value * 100000;
  } else if (k == "leftCircularArrow") {
    stored = index == 3 || index == 4 ? value * 60000 : value * 100000;
  } else if (k == "wedgeRectCallout") {
    stored = value == 0 ? 50000 : value * 100000;
  } else if (k == "downArrow" || k == "upArrow" || k == "swooshArrow") {
    // Adjustments are stored by position, so a skipped first one needs a filler: a downArrow that
    // starts with index 2 gets 50000 first and then its own value.
    if (index > static_cast<double>(s->adjustments.size())) s->adjustments.push_back(k == "swooshArrow" ? 25000 : 50000);
  }
  if (s->adjustments.size() < 64) s->adjustments.push_back(static_cast<int32_t>(stored));
}

}  // namespace

// The content a reader record reads: the layout node it belongs to and
// the iteration of the forEach it sits in (null outside one).
struct DgmLayoutDef::Content {
  DgmLayoutNode* node = nullptr;
  // Points at a local of readContent's forEach case, so it's valid only while that element's
  // children are being read and must not be stored in a node.
  const DgmIteration* forEach = nullptr;
  std::string forEachRef;  // the forEach's `ref`, kept as read
};

// A parameter may occur several times, and readAlgorithm keeps them in document order, so this
// finds the earliest and last() the one that overrides it. The pointer refers into params and is
// lost when that vector changes.
const DgmAlgorithm::Param* DgmAlgorithm::first(uint8_t id) const {
  for (const auto& p : params) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

const DgmAlgorithm::Param* DgmAlgorithm::last(uint8_t id) const {
  const Param* found = nullptr;
  for (const auto& p : params) {
    if (p.id == id) found = &p;
  }
  return found;
}

// For kind 2 the value is an index into doubles, not the number itself: an `ar` of 1.5 read as the
// first double has value 0 and gives doubles[0] = 1.5. An index out of range gives 0.
double DgmAlgorithm::number(const Param& p) const {
  if (p.kind == 2) return p.value >= 0 && static_cast<size_t>(p.value) < doubles.size() ? doubles[p.value] : 0;
  return p.value;
}

const char* DgmAlgorithm::text(const Param& p) const {
  return p.kind == 3 && p.value >= 0 && static_cast<size_t>(p.value) < strings.size() ? strings[p.value].c_str()
                                                                                      : nullptr;
}

// The last `ar` wins when there are several; 0 means that none was given.
double DgmAlgorithm::aspect() const {
  const Param* p = last(kAr);
  return p != nullptr ? number(*p) : 0;
}

// Searches depth first, with a child tested before its own descendants. The node it's called on
// isn't tested, so a caller looking for the root has to compare it separately.
DgmLayoutNode* DgmLayoutNode::find(int32_t id) {
  for (const auto& c : children) {
    if (c->presNameId == id) return c.get();
    if (DgmLayoutNode* n = c->find(id)) return n;
  }
  return nullptr;
}

// Counts only rules whose `val` is INF and which are aimed at the node itself: one with a forName,
// or one for descendants, doesn't make this node grow.
bool DgmLayoutNode::growsAlong(uint8_t type) const {
  for (const DgmRule& r : rules) {
    if (r.unbounded && r.type == type && r.forName == kDgmNameAbsent && r.forWhat == 0) return true;
  }
  return false;
}

// Null when no list is current or the index is past the end. Otherwise the pointer refers into
// childLists and lasts until that vector is changed.
const std::vector<int16_t>* DgmLayoutNode::currentChildList() const {
  return currentList >= 0 && static_cast<size_t>(currentList) < childLists.size()
             ? &childLists[static_cast<size_t>(currentList)]
             : nullptr;
}

// The model is used without a null test and written to while the part is read, so it must exist
// and outlive that.
DgmLayoutDef::DgmLayoutDef(DgmDataModel* model) : m_model(model) {}
DgmLayoutDef::~DgmLayoutDef() = default;

int32_t DgmLayoutDef::categoryCode(int32_t wanted) const { return DgmCategoryCode(m_categories, wanted); }

// Keeps two cases apart: no name at all gives the caller's `absent`, while a name that the model
// doesn't know gives kDgmNameUnknown. Ids found are not negative, so the cast keeps their value.
uint16_t DgmLayoutDef::nameId(const char* name, uint16_t absent) const {
  if (name == nullptr) return absent;
  const int16_t id = m_model->findPresName(name);
  return id >= 0 ? static_cast<uint16_t>(id) : kDgmNameUnknown;
}

// The part's elements are kept as a tree; the sample, style and colour
// data models of the layout part are not.
int32_t DgmLayoutDef::CallbackStartElement(XmlCallbackFrame* frame) {
  frame->binding.handler = this;
  const XmlElementInfo* e = frame->element;
  const char* local = std::strrchr(e->name, ':');
  local = local != nullptr ? local + 1 : e->name;
  if (std::strcmp(local, "sampData") == 0 || std::strcmp(local, "styleData") == 0 ||
      std::strcmp(local, "clrData") == 0 || std::strcmp(local, "extLst") == 0 || std::strcmp(local, "title") == 0 ||
      std::strcmp(local, "desc") == 0) {
    frame->flags |= kXmlSkip;
    return 1;
  }
  // The stack bound also limits the recursion of the readers below, since nested forEach and
  // choose elements don't raise their depth argument.
  if (m_elements >= kMaxElements || m_stack.size() >= static_cast<size_t>(4 * kMaxDepth)) {
    // The flag makes the trace appear once, however many elements are skipped after it.
    if (!m_overBound) BTrace("officex/diagram: layout part over its bound, the rest skipped");
    m_overBound = true;
    frame->flags |= kXmlSkip;
    return 1;
  }
  ++m_elements;
  auto node = std::make_unique<DocxDrawingNode>();
  node->node = DocxNode::capture(e);
  DocxDrawingNode* raw = node.get();
  if (m_stack.empty()) {
    m_tree = std::move(node);
  } else {
    m_stack.back()->children.push_back(std::move(node));
  }
  // The raw pointer stays good while the tree grows: nodes are held by unique_ptr, so a growing
  // children vector moves the owners and not the nodes.
  m_stack.push_back(raw);
  // The push above needs its matching pop in CallbackEndElement. Skipped elements return earlier
  // and are not pushed.
  frame->flags |= kXmlAlwaysEnd;
  return 1;
}

int32_t DgmLayoutDef::CallbackEndElement(XmlCallbackFrame* frame) {
  (void)frame;
  if (m_stack.empty()) return 1;
  m_stack.pop_back();
  if (m_stack.empty() && m_tree != nullptr) {
    // Moved into a local so that the elements are freed once they've been read. What read() stores
    // must therefore be copies, not pointers into this tree.
    std::unique_ptr<DocxDrawingNode> tree = std::move(m_tree);
    read(*tree);
  }
  return 1;
}

void DgmLayoutDef::read(const DocxDrawingNode& root) {
  if (!is(root, "layoutDef")) return;
  for (const auto& c : root.children) {
    if (is(*c, "catLst")) {
      for (const auto& cat : c->children) {
        const char* first = firstAttrName(*cat);
        // The type has to be the first attribute, because the value and the priority are taken by
        // position from the first and second.
        if (!is(*cat, "cat") || first == nullptr || std::strcmp(first, "type") != 0) continue;
        const int32_t value = DgmDataModel::layoutCategory(attrValue(*cat, 0), 0);
        const int32_t priority = DgmScanInt(attrValue(*cat, 1));
        // Clamped before it's narrowed, so a priority of 40000 becomes 32767 and doesn't wrap to a
        // negative number.
        m_categories.emplace_back(value, static_cast<int16_t>(priority < -32768 ? -32768 : priority > 32767 ? 32767
                                                                                                            : priority));
      }
    } else if (is(*c, "layoutNode")) {
      readLayoutNode(*c, nullptr, 0);
    }
  }
}

// Creates the node, links it to its parent and its presentation group, then reads its children.
// Returning early drops the whole subtree, as nested layout nodes are reached only through here.
void DgmLayoutDef::readLayoutNode(const DocxDrawingNode& e, DgmLayoutNode* parent, int32_t depth) {
  if (depth >= kMaxDepth) {
    m_overBound = true;
    return;
  }
  const char* name = e.attr("name");
  const int16_t id = name != nullptr ? m_model->findPresName(name) : -1;
  DgmPresGroup* group = m_model->group(id);
  if (group == nullptr) return;  // no presentation point carries the name
  auto node = std::make_unique<DgmLayoutNode>();
  node->parent = parent;
  node->presNameId = id;
  node->group = group;
  // A plain back link; the node is owned by its parent or by m_root. If two layout nodes share a
  // name, the group ends up with the one read last.
  group->node = node.get();
  if (const char* o = e.attr("chOrder")) node->childOrder = o[0] == 'b' ? 1 : 0;
  if (const char* s = e.attr("styleLbl")) node->styleLabel = s;
  // Taken before the move below, which empties `node`. Attaching the node first means that
  // conditions evaluated among its children already see it in the tree.
  DgmLayoutNode* raw = node.get();
  if (parent == nullptr) {
    m_root = std::move(node);
  } else {
    parent->children.push_back(std::move(node));
  }
  Content content;
  content.node = raw;
  for (const auto& c : e.children) {
    if (is(*c, "varLst")) {
      for (const auto& v : c->children) {
        // The value of a variable is its first attribute, whatever that is called; a variable
        // without attributes gives null, which reads as 0 in the cases below.
        const char* value = attrValue(*v, 0);
        DgmLayoutVars& vars = raw->vars;
        if (is(*v, "bulletEnabled")) {
          vars.bulletEnabled = DgmScanInt(value);
        } else if (is(*v, "chMax")) {
          vars.chMax = DgmScanInt(value);
        } else if (is(*v, "chPref")) {
          vars.chPref = DgmScanInt(value);
        } else if (is(*v, "dir")) {
          vars.direction = at(value, 0) == 'r' ? 1 : 0;
        } else if (is(*v, "hierBranch")) {
          const char h = at(value, 0);
          vars.hierBranch = h == 'h' ? 1 : h == 'i' ? 2 : h == 'l' ? 3 : h == 'r' ? 4 : h == 's' ? 5 : 0;
        } else if (is(*v, "resizeHandles")) {
          vars.resizeHandles = at(value, 0) == 'r' ? 1 : 0;
        }
      }
    } else {
      readContent(*c, &content, depth);
    }
  }
}

// Sorts one child element to its reader. Everything is applied to the node in `content`, so
// forEach and choose add to the enclosing layout node; a nested layoutNode starts its own and is
// the case that raises the depth.
void DgmLayoutDef::readContent(const DocxDrawingNode& e, Content* content, int32_t depth) {
  DgmLayoutNode* node = content->node;
  if (is(e, "constrLst")) {
    for (const auto& c : e.children) readConstraint(*c, node);
  } else if (is(e, "ruleLst")) {
    for (const auto& c : e.children) readRule(*c, node);
  } else if (is(e, "alg")) {
    readAlgorithm(e, node);
  } else if (is(e, "choose")) {
    const char* first = firstAttrName(e);
    if (first != nullptr && std::strcmp(first, "name") == 0) {
      readChoose(e, content, depth);
    } else {
      // Without a name the choose decides nothing: its branches are
      // passed over and anything else in it is read as plain content.
      for (const auto& c : e.children) {
        if (!is(*c, "if") && !is(*c, "else")) readContent(*c, content, depth);
      }
    }
  } else if (is(e, "forEach")) {
    // The children are read once, not repeated per point; the iteration is there for conditions of
    // choose elements directly inside. A nested forEach starts from a fresh one and hides the
    // outer.
    DgmIteration it;
    readIteration(e, &it);
    Content inner;
    inner.node = node;
    inner.forEach = &it;
    if (const char* ref = e.attr("ref")) inner.forEachRef = ref;
    for (const auto& c : e.children) readContent(*c, &inner, depth);
  } else if (is(e, "layoutNode")) {
    readLayoutNode(e, node, depth + 1);
  } else if (is(e, "presOf")) {
    // A fresh object, so a second presOf replaces the first and inherits none of its attributes.
    node->presOf = std::make_unique<DgmIteration>();
    readIteration(e, node->presOf.get());
  } else if (is(e, "shape")) {
    readShape(e, node);
  }
}

void DgmLayoutDef::readChoose(const DocxDrawingNode& e, Content* content, int32_t depth) {
  DgmLayoutNode* node = content->node;
  uint8_t matched = 0;
  // Children that are neither if nor else hand theirs back to the choose.
  std::vector<const DocxDrawingNode*> pending;
  // Pushed in reverse because the list is taken from its back: children A, B, C are stored as C,
  // B, A and handled in document order.
  for (auto it = e.children.rbegin(); it != e.children.rend(); ++it) pending.push_back(it->get());
  int32_t guard = 0;
  while (!pending.empty() && guard++ < kMaxElements) {
    const DocxDrawingNode* c = pending.back();
    pending.pop_back();
    // Once a branch has settled the choose, the remaining entries are just drained.
    if (matched != 0) continue;
    if (is(*c, "if")) {
      DgmCondition condition;
      condition.read(*c);
      // Two separate results: the return value decides whether this branch is read, and `matched`
      // whether the choose is finished. A branch can be read with `matched` still 0, and later
      // siblings are then considered too.
      if (condition.evaluate(m_model, node, content->forEach, &matched)) {
        Content branch;
        // The branch carries no iteration, so a choose nested in it is evaluated with a null
        // forEach.
        branch.node = node;
        for (const auto& b : c->children) readContent(*b, &branch, depth);
        node->selected = -1;  // the end of a taken branch
      }
    } else if (is(*c, "else")) {
      matched = 1;
      // Set before the children are read, so that constraints in the else branch go to the
      // alternate list and shapes are placed with this selection.
      if (node->alternation) node->selected = 1;
      if (DgmPresGroup* g = node->group) {
        for (DgmPoint* p : g->points) {
          if (p->markA != 0) {
            p->markA = 0;
            p->markC = 1;
          } else if (p->markB != 0) {
            p->markB = 0;
            p->markC = 1;
          }
        }
      }
      Content branch;
      branch.node = node;
      for (const auto& b : c->children) readContent(*b, &branch, depth);
      node->selected = -1;  // the end of the else branch closes the selection too
    } else {
      // The children take their parent's place in the order, again pushed in reverse.
      for (auto it = c->children.rbegin(); it != c->children.rend(); ++it) pending.push_back(it->get());
    }
  }
}

void DgmLayoutDef::readShape(const DocxDrawingNode& e, DgmLayoutNode* node) {
  DgmPresGroup* g = node->group;
  if (g == nullptr) return;
  const char* type = e.attr("type");
  if (type == nullptr) {
    // A shape without a type is still reported to the group, as null, together with the current
    // selection.
    g->placeShape(nullptr, node->selected);
    return;
  }
  auto s = std::make_unique<DgmLayoutShape>();
  for (const auto& a : e.node.attributes) {
    const char* n = a.first.c_str();
    const char* v = a.second.c_str();
    if (std::strcmp(n, "blip") == 0) {
      if (*v != '\0') s->blip = v;
    } else if (std::strcmp(n, "blipPhldr") == 0) {
      s->blipPlaceholder = DgmScanInt(v) != 0 ? 1 : 0;
    } else if (std::strcmp(n, "hideGeom") == 0) {
      s->hideGeometry = DgmScanInt(v) != 0 ? 1 : 0;
    } else if (std::strcmp(n, "lkTxEntry") == 0) {
      s->lockText = DgmScanInt(v) != 0 ? 1 : 0;
    } else if (std::strcmp(n, "rot") == 0) {
      s->rotation = scanDouble(v);
    } else if (std::strcmp(n, "type") == 0) {
      s->kind = DgmPresetKind(v);
      // Kind 1 stands for both rect and unknown names, so the text tells them apart: "rect" is
      // kept, while an unknown name leaves the preset empty.
      s->preset = s->kind > 1 || std::strcmp(v, "rect") == 0 ? v : "";
    } else if (std::strcmp(n, "zOrderOff") == 0) {
      s->zOrderOffset = DgmScanInt(v);
    }
  }
  if (s->zOrderOffset != 0) m_model->m_zOrder = 1;
  // Comes after the attributes because addAdjustment picks the unit by the preset.
  for (const auto& c : e.children) {
    if (!is(*c, "adjLst")) continue;
    for (const auto& adj : c->children) {
      addAdjustment(s.get(), scanDouble(attrValue(*adj, 0)), scanDouble(attrValue(*adj, 1)));
    }
  }
  // The group takes ownership of the shape, so `s` is empty from here on.
  g->placeShape(std::move(s), node->selected);
}

void DgmLayoutDef::readConstraint(const DocxDrawingNode& e, DgmLayoutNode* node) {
  DgmConstraint c;
  bool hasOp = false;
  for (const auto& a : e.node.attributes) {
    const char* n = a.first.c_str();
    const char* v = a.second.c_str();
    if (std::strcmp(n, "fact") == 0) {
      c.factor = scanDouble(v);
    } else if (std::strcmp(n, "for") == 0) {
      if (v[0] == 'c') c.forWhat = 0;
      if (v[0] == 'd') c.forWhat = 1;
    } else if (std::strcmp(n, "forName") == 0) {
      c.forName = nameId(v, kDgmNameAbsent);
    } else if (std::strcmp(n, "op") == 0) {
      c.op = v[0] == 'e' ? uint8_t{kDgmEqu} : v[0] == 'g' ? uint8_t{kDgmGte} : v[0] == 'l' ? uint8_t{kDgmLte} : c.op;
      // An operator that isn't recognised leaves c.op as it was and counts as none in the test
      // after the loop.
      hasOp = c.op != kDgmNoOp;
    } else if (std::strcmp(n, "ptType") == 0) {
      c.pointType = DgmPointTypeCode(v, c.pointType);
    } else if (std::strcmp(n, "refFor") == 0) {
      c.refFor = v[0] == 'd' ? 1 : 0;
    } else if (std::strcmp(n, "refForName") == 0) {
      c.refForName = nameId(v, kDgmNameUnknown);
    } else if (std::strcmp(n, "refPtType") == 0) {
      c.refPointType = DgmPointTypeCode(v, c.refPointType);
    } else if (std::strcmp(n, "refType") == 0) {
      c.refType = DgmConstraintTypeCode(v);
    } else if (std::strcmp(n, "type") == 0) {
      c.type = DgmConstraintTypeCode(v);
    } else if (std::strcmp(n, "val") == 0) {
      if (std::strcmp(v, "INF") == 0) {
        c.value = 6.0;
        // The flag tells an INF apart from a plain 6, as both are stored as 6.0.
        c.flags |= 1;
      } else {
        c.value = scanDouble(v);
      }
    }
  }
  // Needs the complete set of attributes, so it waits for the end of the loop. Without operator or
  // reference, the factor is cleared for constraints on descendants and for the height of
  // children, unless the forName is unknown.
  if (c.forName != kDgmNameUnknown && !hasOp && c.refType == 0 &&
      (c.forWhat == 1 || (c.forWhat == 0 && c.type == kDgmH))) {
    c.factor = 0;
  }
  if (c.type == kDgmPrimFontSz && c.value == 0) c.value = 100;
  if (c.type == 0) return;
  // A large factor is treated as a value as well: 2500 gives value 2500, factor 2.5 and the flag
  // 2. The value is copied before the division.
  if (c.factor >= 1000) {
    c.value = c.factor;
    c.factor /= 1000;
    c.flags |= 2;
  }
  // List 0 must exist before list 1 can be added, even when the first constraint belongs to the
  // alternate list.
  if (node->constraints.empty()) node->constraints.emplace_back();
  if (node->selected == -1) {
    if (node->constraints[0].size() < 4096) node->constraints[0].push_back(c);
    return;
  }
  if (DgmPresGroup* g = node->group) {
    // With a selection active, every second point of the group, from index 1, is marked for the
    // alternate list.
    for (size_t i = 1; i < g->points.size(); i += 2) g->points[i]->alternate = 1;
  }
  if (node->constraints.size() < 2) node->constraints.emplace_back();
  if (node->constraints[1].size() < 4096) node->constraints[1].push_back(c);
}

void DgmLayoutDef::readRule(const DocxDrawingNode& e, DgmLayoutNode* node) {
  DgmRule r;
  for (const auto& a : e.node.attributes) {
    const char* n = a.first.c_str();
    const char* v = a.second.c_str();
    if (std::strcmp(n, "fact") == 0) {
      r.factor = scanDouble(v);
    } else if (std::strcmp(n, "for") == 0) {
      if (v[0] == 'd') r.forWhat = 1;
      if (v[0] == 'c') r.forWhat = 0;
    } else if (std::strcmp(n, "forName") == 0) {
      r.forName = nameId(v, kDgmNameAbsent);
    } else if (std::strcmp(n, "max") == 0) {
      r.maximum = scanDouble(v);
    } else if (std::strcmp(n, "ptType") == 0) {
      r.pointType = DgmPointTypeCode(v, r.pointType);
    } else if (std::strcmp(n, "type") == 0) {
      r.type = DgmConstraintTypeCode(v);
    } else if (std::strcmp(n, "val") == 0) {
      r.unbounded = std::strcmp(v, "INF") == 0;
      // INF is stored as 6.0 as in readConstraint, but here `unbounded` keeps the difference, and
      // growsAlong depends on it.
      r.value = r.unbounded ? 6.0 : scanDouble(v);
    }
  }
  // A rule with a missing or unknown type has code 0 and is dropped.
  if (r.type != 0 && node->rules.size() < 4096) node->rules.push_back(r);
}

// Collects the known parameters in document order, repeats included, and skips unknown ones. The
// finished algorithm replaces an earlier one of the same node.
void DgmLayoutDef::readAlgorithm(const DocxDrawingNode& e, DgmLayoutNode* node) {
  auto alg = std::make_unique<DgmAlgorithm>();
  alg->type = DgmAlgorithmTypeCode(e.attr("type"));
  for (const auto& c : e.children) {
    if (!is(*c, "param") || alg->params.size() >= 256) continue;
    const char* type = attrValue(*c, 0);
    const char* value = attrValue(*c, 1);
    if (type == nullptr) continue;
    for (const ParamName& p : kParams) {
      if (std::strcmp(type, p.name) != 0) continue;
      DgmAlgorithm::Param param;
      param.id = p.id;
      param.kind = p.kind;
      if (p.kind == 0) {
        param.value = paramEnum(p.id, value);
      } else if (p.kind == 1) {
        param.value = p.id == DgmAlgorithm::kBegPts || p.id == DgmAlgorithm::kEndPts ? DgmConnectionPoints(value)
                                                                                      : DgmScanInt(value);
      } else if (p.kind == 2) {
        // The index is taken before the push, so it names the slot that is about to be filled;
        // strings below work the same way.
        param.value = static_cast<int32_t>(alg->doubles.size());
        alg->doubles.push_back(scanDouble(value));
      } else {
        param.value = static_cast<int32_t>(alg->strings.size());
        alg->strings.emplace_back(value != nullptr ? value : "");
      }
      alg->params.push_back(param);
      break;
    }
  }
  node->algorithm = std::move(alg);
}

// Compares exactly, without a tolerance; an unknown operator is false.
bool DgmCompare(double a, double b, uint8_t op) {
  switch (op) {
    case kDgmEqu:
      return a == b;
    case kDgmGt:
      return a > b;
    case kDgmGte:
      return a >= b;
    case kDgmLt:
      return a < b;
    case kDgmLte:
      return a <= b;
    case kDgmNeq:
      return a != b;
    default:
      return false;
  }
}

// Writes `matched` only for some outcomes, so the caller has to set it beforehand. Gte, Lte and
// Neq leave it untouched and compare as DgmCompare does.
bool DgmCompareLoose(double a, double b, uint8_t op, uint8_t* matched) {
  switch (op) {
    case kDgmEqu:
      if (a == b) {
        *matched = 1;
        return true;
      }
      // For Equ a larger `a` also counts as true, but without settling the match: 3 against 2
      // returns true and leaves `matched`, 2 against 2 returns true and sets it, 1 against 2
      // returns false and sets it.
      if (a > b) return true;
      *matched = 1;
      return false;
    case kDgmGt:
      if (a > b) return true;
      *matched = 1;
      return false;
    case kDgmGte:
      return a >= b;
    case kDgmLt:
      // Clears a match set earlier when `a` is larger; equal values return false and leave it
      // alone.
      if (a > b) *matched = 0;
      return a < b;
    case kDgmLte:
      return a <= b;
    case kDgmNeq:
      return a != b;
    default:
      return false;
  }
}
