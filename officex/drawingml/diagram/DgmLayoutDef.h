// DgmLayoutDef: the layout part of a diagram (root layoutDef) as a tree of
// layout nodes, each bound by its name to the group of presentation points
// carrying that presName. Iterations are not expanded (the group's points
// stand for them); choose / if / else are decided while the part is read,
// against the data model, and only the branch that holds is read. Each
// node keeps one algorithm, constraint lists (list 0 for every instance,
// list 1 for the odd ones of an alternating layout), rules and variables;
// its shapes go to its group.
//
// The part is captured as a tree first (bounded in nodes and depth), then
// read in document order. Layout nodes deeper than kMaxDepth are dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "officex/drawingml/diagram/DgmDataModel.h"
#include "officex/drawingml/diagram/DgmLayoutTypes.h"
#include "xml_parser/XmlReader.h"

struct DocxDrawingNode;

struct DgmIteration {
  uint8_t axis = 0;
  int32_t count = 0;
  uint8_t hideLastTrans = 0;
  uint8_t pointType = 0;
  int32_t start = 0, step = 0;
};

struct DgmAlgorithm {
  struct Param {
    uint8_t id = 0;
    uint8_t kind = 0;  // 0 enumerated, 1 integer or bit set, 2 double index, 3 string index
    int32_t value = 0;
  };
  enum ParamId : uint8_t {
    kAlignTx = 1, kAr, kAutoTxRot, kBegPts, kBegSty, kEndPts, kEndSty, kBkpt, kBkPtFixedVal, kChAlign,
    kChDir, kConnRout, kContDir, kCtrShpMap, kDim, kDstNode, kFallback, kFlowDir, kGrDir, kHierAlign,
    kHorzAlign, kLinDir, kLnSpAfChP, kLnSpAfParP, kLnSpCh, kLnSpPar, kNodeHorzAlign, kNodeVertAlign, kOff,
    kParTxLTRAlign, kParTxRTRAlign, kPyraAcctBkgdNode, kPyraAcctPos, kPyraAccTxMar, kPyraAcctTxNode,
    kPyraLvlNode, kRotPath, kRtShortDist, kSecChAlign, kSecLinDir, kShpTxLTRAlignCh, kShpTxRTRAlignCh,
    kSpanAng, kSrcNode, kStAng, kStBulletLvl, kStElem, kTxAnchorHorz, kTxAnchorHorzCh, kTxAnchorVert,
    kTxAnchorVertCh, kTxBlDir, kTxDir, kVertAlign,
  };
  int32_t type = 0;
  std::vector<Param> params;
  std::vector<double> doubles;
  std::vector<std::string> strings;

  // The first / last parameter of an id; null when absent.
  const Param* first(uint8_t id) const;
  const Param* last(uint8_t id) const;
  double number(const Param& p) const;
  const char* text(const Param& p) const;
  // The value of the last `ar` (0 when none).
  double aspect() const;
};

struct DgmLayoutNode {
  DgmLayoutNode* parent = nullptr;  // borrowed
  DgmPresGroup* group = nullptr;    // borrowed (the model's)
  int16_t presNameId = -1;
  std::unique_ptr<DgmAlgorithm> algorithm;
  std::vector<std::vector<DgmConstraint>> constraints;
  std::vector<std::unique_ptr<DgmLayoutNode>> children;
  std::unique_ptr<DgmIteration> presOf;
  std::vector<DgmRule> rules;
  uint8_t childOrder = 0;
  std::string styleLabel;
  DgmLayoutVars vars;
  std::unique_ptr<DgmSizeDriver> driver;
  std::vector<std::vector<int16_t>> childLists;
  int16_t currentList = 0;
  int32_t selected = -1;
  bool hasRatio = false;
  double ratio = 0;
  // Working flags of the algorithms.
  bool alternation = false, fontSizes = false, perpendicular = false, aspectLocked = false,
       explicitCross = false, endsAcross = false, verticalFlow = false, noHCentring = false;
  int32_t aspectChildren = 0;
  int32_t fixedBreaks = 0;
  // A connector's size from its first placing, for its later instances
  // (-1 before).
  int32_t storedWidth = -1, storedHeight = -1;

  int32_t algType() const { return algorithm != nullptr ? algorithm->type : 0; }
  // True when one of the node's own rules lets the dimension (w or h) grow
  // without bound.
  bool growsAlong(uint8_t type) const;
  // A descendant's layout node bound to a presName (the node's own id is
  // not compared).
  DgmLayoutNode* find(int32_t presNameId);
  // The child index list of the node's current instance (null when none).
  const std::vector<int16_t>* currentChildList() const;
  // The child layout node at a position (null out of range).
  DgmLayoutNode* child(int32_t i) const {
    return i >= 0 && static_cast<size_t>(i) < children.size() ? children[static_cast<size_t>(i)].get() : nullptr;
  }
};

class DgmLayoutDef : public XmlHandler {
 public:
  static constexpr int32_t kMaxDepth = 64;
  static constexpr int32_t kMaxElements = 200000;

  explicit DgmLayoutDef(DgmDataModel* model);
  ~DgmLayoutDef() override;
  DgmLayoutDef(const DgmLayoutDef&) = delete;
  DgmLayoutDef& operator=(const DgmLayoutDef&) = delete;

  int32_t CallbackStartElement(XmlCallbackFrame* frame) override;
  int32_t CallbackEndElement(XmlCallbackFrame* frame) override;

  // Reads a captured layoutDef tree (what the callbacks do at the part's
  // end).
  void read(const DocxDrawingNode& root);

  // The category value plus priority / 10 of the first category of the
  // wanted value (with 0: the first category); 0 without a match.
  int32_t categoryCode(int32_t wanted) const;

  DgmDataModel* model() const { return m_model; }

  std::unique_ptr<DgmLayoutNode> m_root;
  std::vector<std::pair<int32_t, int16_t>> m_categories;
  bool m_overBound = false;

 private:
  struct Content;
  void readLayoutNode(const DocxDrawingNode& e, DgmLayoutNode* parent, int32_t depth);
  void readContent(const DocxDrawingNode& e, Content* content, int32_t depth);
  void readChoose(const DocxDrawingNode& e, Content* content, int32_t depth);
  void readShape(const DocxDrawingNode& e, DgmLayoutNode* node);
  void readConstraint(const DocxDrawingNode& e, DgmLayoutNode* node);
  void readRule(const DocxDrawingNode& e, DgmLayoutNode* node);
  void readAlgorithm(const DocxDrawingNode& e, DgmLayoutNode* node);
  uint16_t nameId(const char* name, uint16_t absent) const;

  DgmDataModel* m_model;  // borrowed
  // The capture of the part.
  std::unique_ptr<DocxDrawingNode> m_tree;
  std::vector<DocxDrawingNode*> m_stack;
  int32_t m_elements = 0;
};

// Comparisons of the conditions: `DgmCompare` plain, `DgmCompareLoose` also
// sets or clears the matched flag as the condition rules say.
bool DgmCompare(double a, double b, uint8_t op);
bool DgmCompareLoose(double a, double b, uint8_t op, uint8_t* matched);
