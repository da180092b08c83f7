// DgmDataModel: the data part of a diagram (root dataModel): its data
// points and presentation points with their property sets, the style
// labels and presentation names they use, the groups of presentation
// points sharing a name, and the connections folded into the points they
// join (parents, presOf sources). The layout reads the model and lays the
// presentation points out.
//
// The model is the handler of its part. Shape properties, text bodies and
// shape styles of points are kept as captured trees. Bounds: at most
// kMaxPoints points (further points make the model "over its bound", and
// the diagram is then drawn from the drawing its file carries); the
// presentation tree rejects parent loops and depths past kMaxDepth.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "officex/drawingml/diagram/DgmLayoutTypes.h"
#include "xml_parser/XmlReader.h"

class DocxDrawingCapture;
struct DocxDrawingNode;

struct DgmLayoutVars {
  int32_t bulletEnabled = 0, chMax = 0, chPref = 0;
  uint8_t direction = 0;      // 1 reversed
  uint8_t hierBranch = 0;     // 1 hang, 2 init, 3 l, 4 r, 5 std
  uint8_t resizeHandles = 0;  // 1 rel
};

struct DgmPoint;

struct DgmPropertySet {
  std::unique_ptr<DocxDrawingNode> style;  // the shape style (lnRef, fillRef, ...)
  int32_t customAngle = 0;
  uint8_t customFlipH = 0, customFlipV = 0;
  // custLinFactNeighborX, custLinFactNeighborY, custLinFactX, custLinFactY,
  // custScaleX, custScaleY, custSzX, custSzY
  int32_t custom[8] = {};
  uint8_t placeholder = 0;
  std::string placeholderText;
  DgmPoint* associated = nullptr;  // presAssocID's data point (borrowed)
  int32_t presNameId = -1;
  int32_t presStyleCount = -1;
  int32_t presStyleIndex = 0;
  int16_t styleLabelId = -1;
  DgmLayoutVars vars;

  DgmPropertySet();
  ~DgmPropertySet();
};

struct DgmPoint {
  enum Type : uint8_t { kNode = 0, kAsst = 2, kDoc = 3, kParTrans = 7, kPres = 8, kSibTrans = 9 };

  std::unique_ptr<DgmPropertySet> props;
  std::unique_ptr<DocxDrawingNode> text;   // t
  std::unique_ptr<DocxDrawingNode> spPr;   // spPr
  std::string modelId;
  uint8_t type = kNode;
  bool hasParent = false;
  std::string parentId;  // srcId of the parOf (presParOf) naming this point
  int32_t sourceOrder = 0, destinationOrder = 0;
  uint8_t markA = 0, markB = 0, markC = 0;
  // Presentation points.
  // 0x100 a presOf connection targets it; 0x200 a presParOf did first.
  uint16_t flags = 0;
  int16_t shapeIndex = 0;
  int32_t alternate = 0;
  std::vector<DgmPoint*> presOfSources;  // by destOrd; null where none (borrowed)
  // Set by the layout: the position, an own size when it differs from the
  // group's box, the rotation (degrees), the paragraph alignment (1 ctr,
  // 5 l, 6 r) and the presentation children (indices of the presentation
  // points whose parent this point is).
  int32_t x = 0, y = 0;
  bool hasSize = false;
  int32_t width = 0, height = 0;
  int32_t rotation = 0;
  uint8_t paragraphAlign = 0;
  std::vector<int32_t> presChildren;

  DgmPoint();
  ~DgmPoint();
};

struct DgmLayoutNode;

// The presentation points sharing one presName, with what the layout
// keeps for them: the layout node bound to the name, its shapes (slot 0
// the default), the resolved values per constraint list, the rules, and
// the working state of the placement (box of the first instance, current
// instance, offsets, line ends, text settings).
struct DgmPresGroup {
  // Instance flags (low byte of a point's flags).
  enum : uint16_t {
    kRotated = 1,
    kFlipH = 8,
    kFlipV = 16,
    kBehind = 32,
    kNoFill = 64,
    kAligned = 128,
    kMerged = 0x800,
  };
  std::vector<DgmPoint*> points;  // in document order (borrowed)
  DgmLayoutNode* node = nullptr;  // borrowed
  std::vector<std::unique_ptr<DgmLayoutShape>> shapes;
  std::vector<std::vector<DgmValue>> values;
  std::vector<DgmConstraint> rules;
  DgmRect box;
  int32_t current = -1;
  int32_t offsetX = 0, offsetY = 0;
  std::unique_ptr<DgmConnParams> connParams;
  bool hasHead = false, hasTail = false;
  DgmLineEnd head, tail;
  uint32_t textFlags = 0;  // 2 anchors set, 4 settings set, 0x400 counter-rotated
  uint8_t verticalAnchor = 0, horizontalAnchor = 0;
  int32_t textRotation = 0;
  DgmTextSettings text;
  bool arDivided = false;
  // The most paragraphs any instance's text holds (-1 until the text
  // fitting counts them once for the group).
  int32_t mostParagraphs = -1;
  // The widest run of the instances' text, for the size and the measure
  // it was last found with (size -1 none).
  struct Widest {
    int32_t size = -1, width = 0;
    const void* measure = nullptr;
    const DocxDrawingNode* rPr = nullptr;
    const std::string* text = nullptr;
  };
  mutable Widest widest;

  DgmPresGroup();
  ~DgmPresGroup();
  DgmPresGroup(DgmPresGroup&&) noexcept;
  DgmPresGroup& operator=(DgmPresGroup&&) noexcept;

  // Advances the current instance and stores its position (plus the
  // offsets); the first instance's rectangle becomes the box; a later one
  // of another size keeps its own.
  void place(const DgmRect& r);
  const DgmValue* findValue(size_t list, uint8_t type) const;
  DgmValue* findValue(size_t list, uint8_t type);
  void addValue(size_t list, const DgmValue& v);
  // The list index of an instance (1 for the odd instances of an
  // alternating layout, else 0) and its value of a type.
  size_t listIndex(int32_t instance) const;
  const DgmValue* instanceValue(int32_t instance, uint8_t type) const;
  DgmPoint* instance(int32_t i) const {
    return i >= 0 && static_cast<size_t>(i) < points.size() ? points[static_cast<size_t>(i)] : nullptr;
  }
  DgmPoint* currentPoint() const { return instance(current); }
  void setFlip(bool on);
  void setRotation(int32_t degrees);
  void addFlags(uint16_t flags);
  // Arrow heads of a connector group, made once, while its first instance
  // is placed: a plain head (or tail) record where the group has none.
  void setLineEnds(bool beginArrow, bool endArrow);
  // The layout shape of an instance (its shape index, else the default).
  DgmLayoutShape* shapeFor(int32_t instance) const;
  void placeShape(std::unique_ptr<DgmLayoutShape> shape, int32_t selected);
  int32_t instanceCount() const { return static_cast<int32_t>(points.size()); }
  // The position and size of a placed instance.
  DgmRect instanceRect(int32_t i) const;
  // The type byte of the data point associated with the first instance;
  // 255 when there is none.
  uint8_t kind() const;
  // presStyleCnt of the first instance (-1 when none).
  int32_t styleCount() const;
  // Applies the group's w / h rules to a rectangle: bits 1 width changed,
  // 2 height changed, 128 satisfied without change.
  int32_t applyRules(DgmRect* r, const class DgmDataModel* model);
};

class DgmDataModel : public XmlHandler {
 public:
  static constexpr size_t kMaxPoints = 100000;
  static constexpr int32_t kMaxDepth = 64;
  static constexpr size_t kMaxPresOfSlots = 4096;

  DgmDataModel();
  ~DgmDataModel() override;
  DgmDataModel(const DgmDataModel&) = delete;
  DgmDataModel& operator=(const DgmDataModel&) = delete;

  int32_t CallbackStartElement(XmlCallbackFrame* frame) override;
  int32_t CallbackEndElement(XmlCallbackFrame* frame) override;

  // The frame's offset and extent (EMU) as twips.
  void setFrameRect(int64_t x, int64_t y, int64_t width, int64_t height);

  DgmPoint* findPoint(const char* modelId) const;
  DgmPoint* findPresPoint(const char* modelId) const;
  int16_t internStyleLabel(const char* name);
  int16_t internPresName(const char* name);
  int16_t findStyleLabel(const char* name) const;
  int16_t findPresName(const char* name) const;
  void addToGroup(int32_t presNameId, DgmPoint* point);
  DgmPresGroup* group(int32_t id);

  // A category value for a layout category name (see the table in the
  // source); `current` when the name matches no row.
  static int32_t layoutCategory(const char* name, int32_t current);

  // The presentation parent of a presentation point (the point its
  // presParOf names); null for a root, a parent outside the model, and a
  // point whose parents loop or reach deeper than kMaxDepth.
  DgmPoint* presentationParent(const DgmPoint* point) const;
  // Fills every presentation point's presChildren (from the second point
  // on, each joins its presentation parent's list in document order).
  void buildPresChildren();

  bool overBound() const { return m_overBound; }

  int32_t m_layoutCategory = 0;
  std::string m_colourCategory, m_styleCategory;  // csCatId, qsCatId
  int32_t m_frameX = 0, m_frameY = 0, m_frameWidth = 0, m_frameHeight = 0;
  int32_t m_zOrder = 0;
  std::unique_ptr<DocxDrawingNode> m_background;  // bg
  std::unique_ptr<DocxDrawingNode> m_whole;       // whole
  std::vector<std::unique_ptr<DgmPoint>> m_points;      // data points
  std::vector<std::unique_ptr<DgmPoint>> m_presPoints;  // presentation points
  std::vector<std::string> m_styleLabels, m_presNames;
  std::vector<DgmPresGroup> m_groups;

 private:
  enum State : uintptr_t { kRoot = 0, kPoints = 39, kVars = 40, kConnections = 45, kPoint = 100, kPropSet, kSkip };

  void startPoint(XmlCallbackFrame* frame);
  void readConnection(const XmlElementInfo* e);
  void startPropertySet(XmlCallbackFrame* frame, DgmPoint* point);
  void capture(XmlCallbackFrame* frame, std::unique_ptr<DocxDrawingNode>* slot);

  std::unique_ptr<DocxDrawingCapture> m_capture;
  std::unique_ptr<DocxDrawingNode>* m_captureSlot = nullptr;
  std::unordered_map<std::string, DgmPoint*> m_pointIds, m_presIds;
  bool m_overBound = false;
};
