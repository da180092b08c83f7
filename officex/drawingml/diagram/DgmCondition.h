// DgmCondition: one `if` of a layout part's choose, decided on the spot
// against the data model by fixed counting rules per axis and function
// (there is no general evaluator of the layout language). A condition may
// select one instance of its layout node, and may take its branch without
// marking the choose as matched, so that the else is read as well.
#pragma once

#include <cstdint>

#include "officex/drawingml/diagram/DgmLayoutDef.h"

struct DocxDrawingNode;

class DgmCondition {
 public:
  enum Arg : uint8_t { kNone, kAnimLvl, kAnimOne, kBulletEnabled, kChMax, kChPref, kDir, kHierBranch, kOrgChart,
                       kResizeHandles };
  enum Func : uint8_t { kVar, kCnt, kDepth, kMaxDepth, kPos, kPosEven, kPosOdd, kRevPos };

  void read(const DocxDrawingNode& e);
  // True enters the branch; `matched` (the choose's) may change.
  bool evaluate(DgmDataModel* model, DgmLayoutNode* node, const DgmIteration* forEach, uint8_t* matched);

  DgmIteration iteration;
  uint8_t argument = kNone, function = kVar, op = 0;
  int32_t value = 0;

 private:
  bool alternation(DgmLayoutNode* node, uint8_t* matched);
  bool childAxis(DgmDataModel* model, DgmLayoutNode* node, const DgmIteration* forEach, uint8_t* matched);
};

// The number of data points under the point associated with a group's
// first instance (see the source for the rules on numbered names).
int32_t DgmChildCount(DgmDataModel* model, int32_t presNameId);
