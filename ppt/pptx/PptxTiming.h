// The time nodes of a PPTX slide (p:timing) as records: the root's node
// list, parallel and sequence nodes with their common time nodes (cTn),
// condition lists, and the behaviours (anim, animClr, animEffect,
// animMotion, animRot, animScale, cmd, set) with the shapes they target.
// Only what the animation list conversion reads, and what the tree's shape
// needs, is kept. Records are read from the slide's node tree, whose depth
// is bounded by the tree itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PptxXmlNode;

struct PptxTextTarget {
  int32_t charStart = -1, charEnd = -1, paraStart = -1, paraEnd = -1;
};

struct PptxShapeTarget {
  uint8_t background = 0;
  int32_t spid = -1;
  int32_t chartLevel = -1;
  int32_t subShape = -1;
  std::unique_ptr<PptxTextTarget> textElement;
};

struct PptxTargetElement {
  uint8_t slideTarget = 0;
  std::string soundEmbed, soundLink;
  std::unique_ptr<PptxShapeTarget> shape;
};

struct PptxConditionList {
  enum Kind : int32_t { kPrev = 1, kNext = 2, kStart = 3, kEnd = 4 };
  int32_t kind = 0;
  int32_t rtn = 0;  // all 1, first 2, last 3
  std::unique_ptr<PptxTargetElement> target;
  int32_t tn = -1;
  int32_t delay = -1;  // ms; the last cond's
  int32_t evt = 0;
};

struct PptxTimeNodeList;

struct PptxCommonTimeNode {
  int32_t parentMarker = 0;  // -1 under a par, 0 under a seq or a behaviour
  uint8_t autoRev = 0, afterEffect = 0, display = 0, nodePh = 0;
  int32_t id = -1, grpId = -1, presetID = -1, presetSubtype = -1, bldLvl = -1;
  int32_t dur = 0;  // ms; indefinite 0
  int32_t accel = 0, decel = 0, spd = 100000;
  int32_t fill = 0;       // freeze 1, hold 2, remove 3, transition 4
  int32_t masterRel = 0;  // lastClick 1, nextClick 2, sameClick 3
  // afterEffect 1, afterGroup 2, clickEffect 3, clickPar 4, interactiveSeq
  // 5, mainSeq 6, tmRoot 7, withEffect 8, withGroup 9
  int32_t nodeType = 0;
  int32_t presetClass = 0;  // emph 1, entr 2, exit 3, mediacall 4, path 5, verb 6
  int32_t restart = 0;
  int32_t syncBehavior = 0;
  int32_t repeatCount = -1, repeatDur = -1;
  std::unique_ptr<PptxTimeNodeList> children;
  std::unique_ptr<PptxConditionList> endConditions, startConditions;

  PptxCommonTimeNode(const PptxXmlNode* cTn, int32_t marker);
  ~PptxCommonTimeNode();
};

struct PptxBehaviour {
  int32_t accumulate = 1, additive = 0, override = 0, xfrmType = 0;
  std::unique_ptr<PptxTargetElement> target;
  std::string attributeNames;  // every attrName's text, in order
  std::unique_ptr<PptxCommonTimeNode> node;
};

// The behaviour elements; fields apply to the kinds that have them.
struct PptxBehaviourRecord {
  std::unique_ptr<PptxBehaviour> behaviour;
  // The node's dur and start delay (0 without one).
  int32_t dur() const;
  int32_t durWithDelay() const;
  // The target shape's spid, or 0.
  int32_t targetShape() const;
};

struct PptxTimeValue {
  int32_t time = 0;
  std::string value;
};

struct PptxAnim : PptxBehaviourRecord {
  int32_t calcMode = 0;   // discrete 1, fmla 2, lin 3
  int32_t valueType = 0;  // clr 1, num 2, str 3
  std::vector<PptxTimeValue> values;
};

struct PptxColourAnim : PptxBehaviourRecord {
  int32_t colourSpace = 0;  // hsl 1, rgb 2
  int32_t direction = 0;    // ccw 1, cw 2
  // The to element (borrowed from the slide's node tree, which outlives
  // the conversion), or null.
  const PptxXmlNode* to = nullptr;
};

struct PptxAnimEffect : PptxBehaviourRecord {
  int32_t transition = 0;  // in 1, out 2
  std::string filter;
};

struct PptxAnimMotion : PptxBehaviourRecord {
  int32_t origin = 0;  // layout 1, parent 2
  std::string path;
  int32_t pathEditMode = 0;  // fixed 1, relative 2
  std::string ptsTypes;
  int32_t rAng = 0;
};

struct PptxCommand : PptxBehaviourRecord {
  std::string command;
  int32_t type = 0;  // call 1, evt 2, verb 3
};

struct PptxSet : PptxBehaviourRecord {
  std::string value;
};

struct PptxPar {
  std::vector<std::unique_ptr<PptxCommonTimeNode>> nodes;
};

struct PptxSeq {
  // 1 when the attribute is there (its value is not read).
  int8_t concurrent = 0, prevAc = -1, nextAc = -1;
  std::unique_ptr<PptxCommonTimeNode> node;
  std::unique_ptr<PptxConditionList> prevConditions, nextConditions;
};

struct PptxTimeNodeList {
  std::vector<std::unique_ptr<PptxAnim>> anims;
  std::vector<std::unique_ptr<PptxColourAnim>> colourAnims;
  std::vector<std::unique_ptr<PptxAnimEffect>> effects;
  std::unique_ptr<PptxAnimMotion> motion;  // the last animMotion
  std::vector<std::unique_ptr<PptxBehaviourRecord>> rotations, scales;
  std::unique_ptr<PptxCommand> command;  // the first cmd
  std::vector<std::unique_ptr<PptxPar>> pars;
  std::vector<std::unique_ptr<PptxSeq>> seqs;
  std::vector<std::unique_ptr<PptxSet>> sets;

  void read(const PptxXmlNode* list);
};

struct PptxTimeRoot {
  std::unique_ptr<PptxTimeNodeList> nodes;
  bool hasBuildList = false;  // its entries are not read

  // Reads a p:timing element.
  static std::unique_ptr<PptxTimeRoot> read(const PptxXmlNode* timing);
};
