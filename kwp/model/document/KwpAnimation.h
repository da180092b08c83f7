// Slide animations: the effect record and the three-level tree a slide
// keeps them in. A slide's tree is a list of click groups (one click of the
// show plays one), each a list of sub-groups (played one after another),
// each a list of effects (started together). Effects are numbered from 1 in
// tree order.
//
// Every edit keeps the tree's grouping rules: a sub-group begins with an
// effect that starts on click or after the previous one and goes on with
// effects that start with the previous one; a click group begins with an
// on-click effect; only the slide's first effect may start otherwise; no
// sub-group or click group is ever empty.
//
// An effect names its target by the frame's id alone: a deleted frame
// leaves no pointer behind, and lookups go through the slide's frames.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kwp/base/KwpObject.h"

// Start types.
constexpr int32_t kKwpAnimAfterPrevious = 1;
constexpr int32_t kKwpAnimOnClick = 3;
constexpr int32_t kKwpAnimWithPrevious = 8;

// Categories (the effect type): 1 emphasis, 2 entrance, 3 exit; 5 marks an
// effect that step collections leave out; 0 motion and the rest.
constexpr int32_t kKwpAnimEmphasis = 1;
constexpr int32_t kKwpAnimEntrance = 2;
constexpr int32_t kKwpAnimExit = 3;
constexpr int32_t kKwpAnimUnlisted = 5;

// The colour of an effect that gives none.
constexpr uint32_t kKwpAnimNoColour = 0xFCFCFC;

// State bits.
constexpr uint8_t kKwpAnimNew = 0x01;
constexpr uint8_t kKwpAnimSubtypeChanged = 0x02;
constexpr uint8_t kKwpAnimStartChanged = 0x04;
constexpr uint8_t kKwpAnimPresetChanged = 0x08;

class KwpAnimEffect : public KwpObject {
 public:
  int32_t frameId = 0;  // the target frame
  int32_t preset = 0;   // the effect (colour effects are 64 to 92)
  int32_t subtype = 0;  // direction and the like
  int32_t category = 0;
  int32_t startType = kKwpAnimOnClick;
  int32_t timingA = 0;  // the effect's duration in milliseconds (0: none given)
  int32_t timingB = 0;  // its delay in milliseconds from the start of its sub-group
  int32_t options[3] = {0, 0, 0};
  uint32_t colour = 0;  // the colour of a colour effect, 0x00BBGGRR (kKwpAnimNoColour: none)
  uint8_t state = 0;
  // The time node the effect was read from (a PPTX cTn id; 0 none) and its
  // acceleration and deceleration (thousandths of a percent of the
  // duration).
  int32_t nodeId = 0;
  int32_t accel = 0;
  int32_t decel = 0;
  // A binary presentation's effect on a range of its shape's text: the
  // first and last units of the range.
  bool textTarget = false;
  int32_t startRange = 0;
  int32_t endRange = 0;
};

class KwpAnimSubGroup : public KwpObject {
 public:
  std::vector<std::unique_ptr<KwpAnimEffect>> effects;
};

class KwpAnimClickGroup : public KwpObject {
 public:
  std::vector<std::unique_ptr<KwpAnimSubGroup>> groups;
};

// Where an effect stands: click group, sub-group and place in it (0-based).
struct KwpAnimPlace {
  int32_t click = -1;
  int32_t group = -1;
  int32_t index = -1;
  bool found() const { return click >= 0; }
};

class KwpAnimTree : public KwpObject {
 public:
  KwpAnimTree() = default;
  ~KwpAnimTree() override = default;
  KwpAnimTree(const KwpAnimTree&) = delete;
  KwpAnimTree& operator=(const KwpAnimTree&) = delete;

  std::vector<std::unique_ptr<KwpAnimClickGroup>> clicks;

  bool empty() const { return clicks.empty(); }
  int32_t clickCount() const { return static_cast<int32_t>(clicks.size()); }
  // Sub-groups of all click groups.
  int32_t groupCount() const;
  int32_t effectCount() const;
  // Effect n (1-based), or null.
  KwpAnimEffect* effectAt(int32_t n, KwpAnimPlace* place = nullptr) const;
  // The sub-group with the global index g (0-based over all click groups)
  // and the click group it belongs to; null when there is none.
  KwpAnimSubGroup* groupAt(int32_t g, int32_t* click = nullptr) const;
  // The global index of the first sub-group of click group c.
  int32_t firstGroupOf(int32_t click) const;
  // A deep copy; frame ids pass through `mapId` when it is given (0 drops
  // the effect). Null when memory runs out.
  KwpAnimTree* duplicate(int32_t (*mapId)(void* context, int32_t id) = nullptr,
                         void* context = nullptr) const;

  // ---- edits (each keeps the grouping rules) ----
  // Places a new effect (owned from now on): with an empty tree or an
  // on-click start a new click group, else the last one; in it a new
  // sub-group unless the start is with-previous and a sub-group exists.
  void add(KwpAnimEffect* effect);
  // Re-forms the groups as effect n starting with `start` (the stored start
  // type is written only with `store`): false when there is no effect n.
  bool setStartType(int32_t n, int32_t start, bool store);
  // Takes effect n out (after re-forming it as a with-previous effect) and
  // hands it to the caller; null when there is none.
  KwpAnimEffect* take(int32_t n);
  // Moves effect `from` to number `to`; false for numbers outside 1..count
  // or equal ones (nothing changes then).
  bool move(int32_t from, int32_t to);
  // Drops empty sub-groups and click groups.
  void prune();
  // Groups the effects again from their start types alone.
  void regroup();
};
