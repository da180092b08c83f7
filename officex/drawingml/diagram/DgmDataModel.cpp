/*
 * Fills the diagram model from XML start and end callbacks, with no intermediate tree except for
 * the captured parts. The state in binding.user1 says how an element is read, and user2 carries
 * the point or property set being filled down to its children. Connections are folded into the
 * points they join as they arrive, so points have to be read before the connections that name
 * them. Presentation parents are kept as ids and are resolved only when presentationParent is
 * asked, which buildPresChildren does for the whole model once reading is over.
 */
#include "officex/drawingml/diagram/DgmDataModel.h"

#include <cmath>
#include <cstring>

#include "officex/docx/DocxDrawing.h"
#include "officex/drawingml/diagram/DgmLayoutCodes.h"
#include "platform/BTrace.h"

namespace {

// Cuts at the last colon, so "dgm:ptLst" gives "ptLst" and a name without a prefix comes back
// whole. Elements are therefore matched whatever prefix or namespace they carry.
const char* localOf(const char* qualified) {
  const char* colon = std::strrchr(qualified, ':');
  return colon != nullptr ? colon + 1 : qualified;
}

bool is(const char* local, const char* name) { return std::strcmp(local, name) == 0; }

int32_t twips(int64_t emu) {
  const double t = static_cast<double>(emu) * 1440.0 / 914400.0;
  const double r = t >= 0 ? std::floor(t + 0.5) : -std::floor(-t + 0.5);
  return static_cast<int32_t>(r < INT32_MIN ? INT32_MIN : r > INT32_MAX ? INT32_MAX : r);
}

// Goes by the first letter; only 'p' needs more, where the fourth character tells "parTrans" ('T')
// from "pres" ('s'). A missing or unmatched type counts as a plain node.
uint8_t pointType(const char* t) {
  if (t == nullptr) return DgmPoint::kNode;
  switch (t[0]) {
    case 'a':
      return DgmPoint::kAsst;
    case 'd':
      return DgmPoint::kDoc;
    case 'n':
      return DgmPoint::kNode;
    case 'p':
      return std::strlen(t) >= 4 && t[3] == 'T' ? DgmPoint::kParTrans : DgmPoint::kPres;
    case 's':
      return DgmPoint::kSibTrans;
    default:
      return DgmPoint::kNode;
  }
}

// The id is the name's position in the list, so ids stay valid as long as entries are only
// appended. Returns -1 for a null name or a full list; callers have to accept that as "no id".
int16_t intern(std::vector<std::string>* list, const char* name) {
  if (name == nullptr) return -1;
  for (size_t i = 0; i < list->size(); ++i) {
    if ((*list)[i] == name) return static_cast<int16_t>(i);
  }
  if (list->size() >= 32767) return -1;  // ids are 16 bits
  list->emplace_back(name);
  return static_cast<int16_t>(list->size() - 1);
}

// The lookup twin of intern: it never adds, so -1 also means the name has not been seen.
int16_t find(const std::vector<std::string>& list, const char* name) {
  if (name == nullptr) return -1;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == name) return static_cast<int16_t>(i);
  }
  return -1;
}

}  // namespace

// Defined here and not in the header because the unique_ptr members hold DocxDrawingNode, which
// the header only declares; destroying them needs the full type.
DgmPropertySet::DgmPropertySet() = default;
DgmPropertySet::~DgmPropertySet() = default;
DgmPoint::DgmPoint() = default;
DgmPoint::~DgmPoint() = default;

DgmDataModel::DgmDataModel() : m_capture(std::make_unique<DocxDrawingCapture>()) {}
DgmDataModel::~DgmDataModel() = default;

void DgmDataModel::setFrameRect(int64_t x, int64_t y, int64_t width, int64_t height) {
  m_frameX = twips(x);
  m_frameY = twips(y);
  m_frameWidth = twips(width);
  m_frameHeight = twips(height);
}

// The result is borrowed. Points are held by unique_ptr, so it stays valid while m_points grows.
DgmPoint* DgmDataModel::findPoint(const char* modelId) const {
  if (modelId == nullptr) return nullptr;
  auto found = m_pointIds.find(modelId);
  return found != m_pointIds.end() ? found->second : nullptr;
}

DgmPoint* DgmDataModel::findPresPoint(const char* modelId) const {
  if (modelId == nullptr) return nullptr;
  auto found = m_presIds.find(modelId);
  return found != m_presIds.end() ? found->second : nullptr;
}

int16_t DgmDataModel::internStyleLabel(const char* name) { return intern(&m_styleLabels, name); }
int16_t DgmDataModel::internPresName(const char* name) { return intern(&m_presNames, name); }
int16_t DgmDataModel::findStyleLabel(const char* name) const { return find(m_styleLabels, name); }
int16_t DgmDataModel::findPresName(const char* name) const { return find(m_presNames, name); }

// A group's index is its presName id, so the list is padded with empty groups up to that id. An id
// of -1 from a failed intern is dropped here, and points are appended without a check for repeats.
void DgmDataModel::addToGroup(int32_t presNameId, DgmPoint* point) {
  if (presNameId < 0 || point == nullptr) return;
  while (static_cast<size_t>(presNameId) >= m_groups.size()) m_groups.emplace_back();
  m_groups[static_cast<size_t>(presNameId)].points.push_back(point);
}

// The pointer goes into m_groups and is invalidated when addToGroup makes that vector grow.
DgmPresGroup* DgmDataModel::group(int32_t id) {
  return id >= 0 && static_cast<size_t>(id) < m_groups.size() ? &m_groups[static_cast<size_t>(id)] : nullptr;
}

// Matches on leading letters, not whole names: "cycle" gives 30000, and any other name in 'c'
// gives 80000. Names starting "pi" are split by length: "picture" has 7 characters and gives
// 90000, 8 or more give 100000.
int32_t DgmDataModel::layoutCategory(const char* name, int32_t current) {
  if (name == nullptr || name[0] == '\0') return current;
  const char second = name[1];
  switch (name[0]) {
    case 'c':
      return second == 'y' ? 30000 : 80000;
    case 'h':
      return 40000;
    case 'l':
      return 10000;
    case 'm':
      return 70000;
    case 'o':
      return 110000;
    case 'p':
      if (second == 'r') return 20000;
      if (second == 'i') return std::strlen(name) < 8 ? 90000 : 100000;
      return 60000;
    case 'r':
      return 50000;
    default:
      return current;
  }
}

DgmPoint* DgmDataModel::presentationParent(const DgmPoint* point) const {
  if (point == nullptr || !point->hasParent) return nullptr;
  DgmPoint* parent = findPresPoint(point->parentId.c_str());
  // Walk up: a loop back to the point, or a chain deeper than the bound,
  // makes the point a root.
  const DgmPoint* p = parent;
  // The direct parent is at depth 0, so 64 ancestors pass and a 65th makes the result null. The
  // bound also ends a loop further up that does not contain the point itself, which the p == point
  // test would never meet.
  for (int32_t depth = 0; p != nullptr; ++depth) {
    if (p == point || depth >= kMaxDepth) return nullptr;
    p = p->hasParent ? findPresPoint(p->parentId.c_str()) : nullptr;
  }
  return parent;
}

// Clears the lists first, so it can be run again after parents change. The point at index 0 is
// never entered as a child.
void DgmDataModel::buildPresChildren() {
  for (const auto& p : m_presPoints) p->presChildren.clear();
  for (size_t i = 1; i < m_presPoints.size(); ++i) {
    DgmPoint* parent = presentationParent(m_presPoints[i].get());
    if (parent != nullptr && parent->presChildren.size() < kMaxPoints)
      parent->presChildren.push_back(static_cast<int32_t>(i));
  }
}

// There is one slot for the whole model, so captures can't nest. The slot has to outlive the
// element: it is written only when the element ends.
void DgmDataModel::capture(XmlCallbackFrame* frame, std::unique_ptr<DocxDrawingNode>* slot) {
  m_captureSlot = slot;
  m_capture->begin(frame);
}

int32_t DgmDataModel::CallbackStartElement(XmlCallbackFrame* frame) {
  const XmlElementInfo* e = frame->element;
  const char* local = localOf(e->name);
  // Read before anything is changed: it is the state left by the enclosing element. What the cases
  // below write to user1 is the state this element's children are read in.
  const uintptr_t state = frame->binding.user1;
  frame->binding.handler = this;
  switch (state) {
    case kRoot:
      if (is(local, "dataModel")) {
        // Stays in the root state, so the lists inside dataModel are dispatched by this same case.
        frame->binding.user1 = kRoot;
      } else if (is(local, "ptLst")) {
        frame->binding.user1 = kPoints;
      } else if (is(local, "cxnLst")) {
        frame->binding.user1 = kConnections;
      } else if (is(local, "bg") && m_background == nullptr) {
        capture(frame, &m_background);
      } else if (is(local, "whole") && m_whole == nullptr) {
        capture(frame, &m_whole);
      } else {
        frame->flags |= kXmlSkip;
      }
      break;
    case kPoints:
      // The element's name is not checked: each child of ptLst is taken as a point, and each child
      // of cxnLst as a connection.
      startPoint(frame);
      break;
    case kConnections:
      readConnection(e);
      frame->flags |= kXmlSkip;
      break;
    case kPoint: {
      auto* point = reinterpret_cast<DgmPoint*>(frame->binding.user2);
      if (is(local, "prSet")) {
        startPropertySet(frame, point);
      } else if (is(local, "spPr")) {
        // Unlike bg and whole, a repeated spPr or t is captured again and its tree replaces the
        // earlier one.
        capture(frame, &point->spPr);
      } else if (is(local, "t")) {
        capture(frame, &point->text);
      } else {
        frame->flags |= kXmlSkip;
      }
      break;
    }
    case kPropSet: {
      auto* props = reinterpret_cast<DgmPropertySet*>(frame->binding.user2);
      if (is(local, "presLayoutVars")) {
        frame->binding.user1 = kVars;
      } else if (is(local, "style")) {
        capture(frame, &props->style);
      } else {
        frame->flags |= kXmlSkip;
      }
      break;
    }
    case kVars: {
      auto* props = reinterpret_cast<DgmPropertySet*>(frame->binding.user2);
      // Attributes alternate name and value, ending with a null name. The value of the first
      // attribute is used, whatever its name.
      const char* value = e->attributes != nullptr && e->attributes[0] != nullptr ? e->attributes[1] : nullptr;
      DgmLayoutVars& v = props->vars;
      if (is(local, "bulletEnabled")) {
        v.bulletEnabled = DgmScanInt(value);
      } else if (is(local, "chMax")) {
        v.chMax = DgmScanInt(value);
      } else if (is(local, "chPref")) {
        v.chPref = DgmScanInt(value);
      } else if (is(local, "dir")) {
        v.direction = value != nullptr && value[0] == 'r' ? 1 : 0;
      } else if (is(local, "hierBranch")) {
        const char c = value != nullptr ? value[0] : '\0';
        // The first letter decides: "init" gives 2, "std" gives 5, and a missing or unmatched
        // value gives 0.
        v.hierBranch = c == 'h' ? 1 : c == 'i' ? 2 : c == 'l' ? 3 : c == 'r' ? 4 : c == 's' ? 5 : 0;
      } else if (is(local, "resizeHandles")) {
        v.resizeHandles = value != nullptr && value[0] == 'r' ? 1 : 0;
      }
      frame->flags |= kXmlSkip;
      break;
    }
    default:
      frame->flags |= kXmlSkip;
      break;
  }
  return 1;
}

int32_t DgmDataModel::CallbackEndElement(XmlCallbackFrame* frame) {
  // Only the end of a captured element needs work, since other state travels in the frames. A null
  // tree leaves the slot's content as it was.
  if (m_capture->owns(frame)) {
    std::unique_ptr<DocxDrawingNode> tree = m_capture->finish(frame);
    if (m_captureSlot != nullptr && tree != nullptr) *m_captureSlot = std::move(tree);
    m_captureSlot = nullptr;
  }
  return 1;
}

void DgmDataModel::startPoint(XmlCallbackFrame* frame) {
  const XmlElementInfo* e = frame->element;
  const char* modelId = nullptr;
  const char* type = nullptr;
  for (int i = 0; e->attributes != nullptr && e->attributes[i] != nullptr; i += 2) {
    if (std::strcmp(e->attributes[i], "modelId") == 0) modelId = e->attributes[i + 1];
    if (std::strcmp(e->attributes[i], "type") == 0) type = e->attributes[i + 1];
  }
  if (modelId == nullptr) {
    frame->flags |= kXmlSkip;
    return;
  }
  // Data and presentation points share one bound. Skipping the element keeps its children from
  // being read with no point to fill.
  if (m_points.size() + m_presPoints.size() >= kMaxPoints) {
    if (!m_overBound) BTrace("officex/diagram: more than %zu points, the rest skipped", kMaxPoints);
    m_overBound = true;
    frame->flags |= kXmlSkip;
    return;
  }
  auto point = std::make_unique<DgmPoint>();
  point->modelId = modelId;
  point->type = pointType(type);
  DgmPoint* raw = point.get();
  // The two kinds have separate id maps, so one id may name a data point and a presentation point.
  // readConnection relies on this split to tell what a connection joins.
  if (raw->type == DgmPoint::kPres) {
    m_presIds.emplace(raw->modelId, raw);  // the first of an id is the one found
    m_presPoints.push_back(std::move(point));
  } else {
    m_pointIds.emplace(raw->modelId, raw);
    m_points.push_back(std::move(point));
  }
  frame->binding.user1 = kPoint;
  frame->binding.user2 = reinterpret_cast<uintptr_t>(raw);
}

void DgmDataModel::readConnection(const XmlElementInfo* e) {
  const char* type = nullptr;
  const char* srcId = nullptr;
  const char* destId = nullptr;
  int32_t srcOrd = 0, destOrd = 0;
  for (int i = 0; e->attributes != nullptr && e->attributes[i] != nullptr; i += 2) {
    const char* name = e->attributes[i];
    const char* value = e->attributes[i + 1];
    if (std::strcmp(name, "type") == 0) {
      type = value;
    } else if (std::strcmp(name, "srcId") == 0) {
      srcId = value;
    } else if (std::strcmp(name, "destId") == 0) {
      destId = value;
    } else if (std::strcmp(name, "srcOrd") == 0) {
      srcOrd = DgmScanInt(value);
    } else if (std::strcmp(name, "destOrd") == 0) {
      destOrd = DgmScanInt(value);
    }
  }
  // 1 parOf, 2 presOf, 3 presParOf, 4 unknownRelationship.
  int32_t kind = 1;
  // The length tells the types apart: "parOf" 5, "presOf" 6, "presParOf" 9. A missing type counts
  // as parOf; kinds 0 and 4 change nothing below.
  if (type != nullptr) {
    const size_t n = std::strlen(type);
    kind = type[0] == 'u' ? 4 : n == 5 ? 1 : n == 6 ? 2 : n == 9 ? 3 : 0;
  }
  if (srcId == nullptr || destId == nullptr) return;
  DgmPoint* src = findPoint(srcId);
  DgmPoint* dst = findPresPoint(destId);
  if (src != nullptr && dst != nullptr) {
    // When the source is a data point and the target a presentation point, only presOf is taken.
    // The range check on destOrd, 0 to 4095, limits how far a file can make the list grow.
    if (kind != 2 || destOrd < 0 || static_cast<size_t>(destOrd) >= kMaxPresOfSlots) return;
    if (dst->presOfSources.size() <= static_cast<size_t>(destOrd))
      dst->presOfSources.resize(static_cast<size_t>(destOrd) + 1, nullptr);
    // With destOrd 3 on an empty list there are now four slots, 0 to 2 null. A later connection
    // with the same destOrd overwrites the slot.
    dst->presOfSources[static_cast<size_t>(destOrd)] = src;
    dst->flags |= 0x100;
  } else if (kind == 3 && dst != nullptr) {
    // The source is kept as an id and not looked up, so it may name no point at all;
    // presentationParent then returns null.
    dst->hasParent = true;
    dst->parentId = srcId;
    // Depends on document order: 0x200 is set only if no presOf has reached the point yet, and a
    // later presOf adds 0x100 without clearing it.
    if ((dst->flags & 0x100) == 0) dst->flags |= 0x200;
  } else if (kind == 1) {
    // The last parOf naming a child wins, for the parent and both orders.
    DgmPoint* child = findPoint(destId);
    if (child == nullptr) return;
    child->hasParent = true;
    child->parentId = srcId;
    child->sourceOrder = srcOrd;
    child->destinationOrder = destOrd;
  }
}

void DgmDataModel::startPropertySet(XmlCallbackFrame* frame, DgmPoint* point) {
  const XmlElementInfo* e = frame->element;
  auto props = std::make_unique<DgmPropertySet>();
  static const char* const kCustom[8] = {"custLinFactNeighborX", "custLinFactNeighborY", "custLinFactX",
                                         "custLinFactY",         "custScaleX",           "custScaleY",
                                         "custSzX",              "custSzY"};
  for (int i = 0; e->attributes != nullptr && e->attributes[i] != nullptr; i += 2) {
    const char* name = e->attributes[i];
    const char* value = e->attributes[i + 1];
    if (std::strcmp(name, "csCatId") == 0) {
      // The three category attributes belong to the model, not to this property set, so the last
      // point carrying one decides.
      m_colourCategory = value;
    } else if (std::strcmp(name, "qsCatId") == 0) {
      m_styleCategory = value;
    } else if (std::strcmp(name, "loCatId") == 0) {
      m_layoutCategory = layoutCategory(value, m_layoutCategory);
    } else if (std::strcmp(name, "custAng") == 0) {
      props->customAngle = DgmScanInt(value);
    } else if (std::strcmp(name, "custFlipHor") == 0) {
      props->customFlipH = 1;  // present, whatever its value
    } else if (std::strcmp(name, "custFlipVert") == 0) {
      props->customFlipV = 1;
    } else if (std::strcmp(name, "phldr") == 0) {
      props->placeholder = 1;
    } else if (std::strcmp(name, "phldrT") == 0) {
      props->placeholderText = value;
    } else if (std::strcmp(name, "presAssocID") == 0) {
      // Resolved at once, so it stays null unless the data point comes earlier in the part.
      props->associated = findPoint(value);
    } else if (std::strcmp(name, "presName") == 0) {
      props->presNameId = internPresName(value);
      addToGroup(props->presNameId, point);
    } else if (std::strcmp(name, "presStyleCnt") == 0) {
      props->presStyleCount = DgmScanInt(value);
    } else if (std::strcmp(name, "presStyleIdx") == 0) {
      props->presStyleIndex = DgmScanInt(value);
    } else if (std::strcmp(name, "presStyleLbl") == 0) {
      props->styleLabelId = internStyleLabel(value);
    } else {
      for (int k = 0; k < 8; ++k) {
        // The position in kCustom is the index into custom, so custScaleX lands in custom[4].
        // Reordering the table would change what readers of custom get.
        if (std::strcmp(name, kCustom[k]) == 0) props->custom[k] = DgmScanInt(value);
      }
    }
  }
  // A later property set replaces the point's; its group entry stays.
  DgmPropertySet* raw = props.get();
  point->props = std::move(props);
  frame->binding.user1 = kPropSet;
  // Children of prSet now find the property set in user2 instead of the point. The address stays
  // valid after the move because only ownership passed to the point.
  frame->binding.user2 = reinterpret_cast<uintptr_t>(raw);
}
