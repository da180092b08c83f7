// DgmLayoutDriver: lays a read diagram out. Only the layouts whose category
// code is on a fixed list are laid out; the constraints of each layout node
// are resolved into value tables per group of presentation points, then
// the root node's algorithm places the instances (positions and sizes in
// twips inside the frame rectangle of the data model).
//
// The algorithms share one placement step (placeInstance), which stores a
// position, lets connector and text nodes do their own work and runs the
// nested algorithm of a node with child layout nodes. Each algorithm lives
// in its own file: linear, composite, cycle, hierarchy, snake, pyramid,
// connectors and text fitting.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "officex/drawingml/diagram/DgmDataModel.h"
#include "officex/drawingml/diagram/DgmLayoutDef.h"
#include "officex/drawingml/diagram/DgmLayoutTypes.h"

class DmlTextMeasure;

class DgmLayoutDriver {
 public:
  // `measure` (borrowed, may be null) measures text for the font sizes.
  DgmLayoutDriver(DgmLayoutDef* def, DmlTextMeasure* measure);

  // The whole layout: false when the layout is not supported or its root
  // algorithm is not laid out.
  bool run();
  // Whether a category code is on the list of laid-out layouts.
  static bool isSupported(int32_t code);

  void resolveConstraints(DgmLayoutNode* node);
  void buildChildLists(DgmLayoutNode* root);
  bool dispatch(DgmLayoutNode* root);

  // Places the next instance of a node (r null: no rectangle).
  void placeInstance(DgmLayoutNode* node, const DgmRect* r, DgmSizeDriver* driver, DgmExtent* extent,
                     int32_t direction, DgmConnEntry* entry);

  // The dimension a node shares its box out along: w, h or 0.
  static uint8_t driverType(const DgmLayoutNode* node);
  static std::unique_ptr<DgmSizeDriver> makeDriver(const DgmLayoutNode* node, uint8_t type,
                                                   const DgmSizeDriver* model);
  // The sum of the relative factors of a type over the current child list.
  double sumChildFactors(const DgmLayoutNode* node, uint8_t type) const;
  // A font size (a length unit) for a factor sum.
  int32_t fontSize(const DgmLayoutNode* node, int32_t source, double sum) const;
  // The instance index each entry of a child list stands for.
  std::vector<int32_t> childOrdinals(const DgmLayoutNode* node, const std::vector<int16_t>& list, bool after) const;
  void shiftInstances(const DgmLayoutNode* node, int32_t dx, int32_t dy);
  // A value as a length in twips, following its references.
  int32_t length(const DgmValue* v) const;
  // The value of a type a child has for its current instance (list 0 of
  // the instance's list index).
  const DgmValue* valueOf(const DgmLayoutNode* node, uint8_t type) const;
  const DgmValue* listValue(const DgmLayoutNode* node, uint8_t type, size_t list = 0) const;

  DgmDataModel* model() const { return m_model; }
  DgmLayoutDef* def() const { return m_def; }
  DmlTextMeasure* measure() const { return m_measure; }
  int32_t categoryCode() const { return m_code; }

 private:
  void resolve(DgmLayoutNode* node, size_t list, const DgmConstraint& c);
  void store(DgmPresGroup* g, size_t list, const DgmValue& v);
  void addRule(DgmPresGroup* g, const DgmConstraint& c);
  void sizeDriver(DgmLayoutNode* node, const DgmConstraint& c, const DgmValue* referenced);
  void collectDescendants(DgmLayoutNode* node, std::vector<DgmLayoutNode*>* out);

  DgmLayoutDef* m_def;        // borrowed
  DgmDataModel* m_model;      // borrowed
  DmlTextMeasure* m_measure;  // borrowed
  int32_t m_code = 0;
  int32_t m_placements = 0;
};

// The algorithms (each file holds one).
struct DgmLinear {
  static void layout(DgmLayoutDriver& d, DgmLayoutNode* node, DgmSizeDriver* caller, DgmExtent* extent);
};
struct DgmComposite {
  static void layout(DgmLayoutDriver& d, DgmLayoutNode* node, DgmSizeDriver* caller);
};
struct DgmCycle {
  static void layout(DgmLayoutDriver& d, DgmLayoutNode* node, DgmSizeDriver* driver);
  // The angle (degrees) of the circle's arc from where it leaves the
  // first box to where it enters the second (boxes of one size, by their
  // top-left corners); the crossings go out (a box's centre when the
  // circle does not cross it). 0 for a radius that is not positive.
  static int32_t arcAngle(double x1, double y1, double w, double h, double x2, double y2, double cx, double cy,
                          double r, double* exitX, double* exitY, double* entryX, double* entryY);
};
struct DgmSnake {
  static void layout(DgmLayoutDriver& d, DgmLayoutNode* node, DgmSizeDriver* driver);
};
struct DgmPyramid {
  static bool layout(DgmLayoutDriver& d, DgmLayoutNode* root, int32_t code);
};
struct DgmHierarchy {
  static void layout(DgmLayoutDriver& d, DgmLayoutNode* root, DgmSizeDriver* driver);

  // The abstract units of a tree (a shape's width and height, the gap
  // between siblings and between levels), from the root's constraints and
  // those of its first layout nodes.
  struct Units {
    int32_t width = 100, height = 100, gap = 0, level = 0;
    // Half of what the first shape's height leaves of a column of its
    // children's shapes; the flag is set when that is positive.
    int32_t verticalGap = 0;
    bool hasVerticalGap = false;
  };
  static Units units(const DgmLayoutDriver& d, const DgmLayoutNode* root);

  // The hierRoot points of a data model, in document order.
  struct Roots {
    DgmDataModel* model = nullptr;
    std::vector<DgmPoint*> points;
    std::unordered_map<const DgmPoint*, int32_t> index;  // place in points
    bool isRoot(const DgmPoint* p) const;
    int32_t indexOf(const DgmPoint* p) const;
    // The nearest hierRoot point above a point (-1 for none; loops and
    // deep chains end at the data model's bound).
    int32_t ancestor(const DgmPoint* p) const;
  };
  // Places the content of the placed hierRoot points (their other
  // children at their boxes), then the connectors between them.
  static void placeContent(DgmLayoutDriver& d, const Roots& roots, DgmSizeDriver* driver);
  static void connect(DgmLayoutDriver& d, const Roots& roots, DgmSizeDriver* driver, int32_t direction);

  // The tree of the hierRoot points in abstract units (a shape `unit`
  // wide along its level), nodes by index: parents, children in document
  // order, the position along the level and the level.
  struct Tree {
    std::vector<int32_t> parent;  // -1 for a root
    std::vector<std::vector<int32_t>> children;
    std::vector<int64_t> x;
    std::vector<int32_t> level;
    std::vector<int32_t> below;  // levels of the subtree under a node (0 for a leaf)
    std::vector<uint8_t> placed;
    std::vector<int32_t> roots;  // the nodes without a parent, in order
    std::vector<int32_t> rank;   // a node's place among its siblings
    std::vector<int64_t> edge;   // by level: the rightmost position placed, -1 none
    int64_t unit = 100, gap = 0;
    int64_t right = 0;     // largest right edge placed
    int32_t deepest = -1;  // largest level placed

    // Sizes the arrays for `count` nodes with the given parents: a parent
    // out of range, a loop or a chain deeper than the data model's bound
    // makes the node a root.
    void link(const std::vector<int32_t>& parents);
    size_t size() const { return parent.size(); }
  };
  // Positions the subtree under a node, post order, at a level: children
  // first, then the node at the largest of its candidates (never left of
  // `offset`). A node pushed right of the centre over its children takes
  // them along, so that parents stay centred.
  static void placeTree(Tree& t, int32_t node, int32_t level, int64_t offset);
  // Candidate positions (-1 when the rule does not apply).
  // Centred over the first and the last child.
  static int64_t centreOverChildren(const Tree& t, int32_t node);
  // A gap after the previous sibling.
  static int64_t afterSibling(const Tree& t, int32_t node);
  // A gap after the children of the nearest earlier sibling that has any
  // (where a first child of the node may start).
  static int64_t afterSiblingSubtree(const Tree& t, int32_t node);
  // A gap after everything placed on the node's level under the earlier
  // siblings of its ancestors.
  static int64_t afterCousinSubtree(const Tree& t, int32_t node);
  // The last child's position, or the node's own without children.
  static int64_t lastDescendantX(const Tree& t, int32_t node);
};
struct DgmConnector {
  // A connector entry for the node's next instance (null when the node has
  // no parameters); `fresh` makes parameters of its own for the entry.
  static std::unique_ptr<DgmConnEntry> addEntry(DgmDataModel* model, DgmLayoutNode* node, int32_t direction,
                                                bool fresh = false);
  static void resolveEnds(DgmDataModel* model, DgmLayoutNode* node, DgmConnEntry* entry, int32_t direction,
                          DgmPresGroup* source, DgmPresGroup* destination);
  static void place(DgmLayoutDriver& d, DgmLayoutNode* node, const DgmRect* r, int32_t direction,
                    DgmConnEntry* entry);
  static int16_t defaultKind(const DgmConnParams& p, int32_t direction);
};
// Labels on connectors: the child layout nodes of a connector node placed
// inside the connector's box.
struct DgmConnLayout {
  static void layout(DgmLayoutDriver& d, DgmLayoutNode* node, DgmSizeDriver* caller);
  static void place(DgmLayoutDriver& d, DgmLayoutNode* node, DgmSizeDriver* driver, const DgmExtent& cross);
};
struct DgmText {
  static void place(DgmLayoutDriver& d, DgmLayoutNode* node, const DgmRect& r);
};

// A deferred connector of an algorithm.
struct DgmDeferred {
  DgmLayoutNode* node = nullptr;
  DgmRect rect;
  std::unique_ptr<DgmConnEntry> entry;
  int32_t rotation = 0;
};

// The group of the list entry of a child list at a position (null out of
// range).
DgmPresGroup* DgmEntryGroup(const DgmLayoutNode* node, const std::vector<int16_t>& list, int32_t i);
