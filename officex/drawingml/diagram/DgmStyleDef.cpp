/*
 * Reads diagram styles and their colours from XML callbacks into one shared set of labels. The
 * style handler creates a label for each name the model knows, and the colour handler only adds to
 * labels found there, so styles have to be read first. Both pass the children of a label to
 * startLabelChild(), which captures the subtree, and endCapture() moves the finished tree to the
 * place noted in m_slot. Colours stay as captured elements until colour() resolves one against a
 * theme.
 */
#include "officex/drawingml/diagram/DgmStyleDef.h"

#include <cstring>

#include "officex/docx/DmlShapeProps.h"
#include "officex/docx/DocxDrawing.h"
#include "officex/drawingml/diagram/DgmDataModel.h"

namespace {

constexpr uintptr_t kLabel = 1;

// Drops the namespace prefix, so "dgm:styleLbl" compares as "styleLbl" whatever prefix the
// document uses.
const char* localOf(const char* qualified) {
  const char* colon = std::strrchr(qualified, ':');
  return colon != nullptr ? colon + 1 : qualified;
}

bool isColour(const std::string& qualified) {
  static const char* const kNames[] = {"hslClr", "prstClr", "schemeClr", "scrgbClr", "srgbClr", "sysClr"};
  const char* local = localOf(qualified.c_str());
  for (const char* n : kNames) {
    if (std::strcmp(local, n) == 0) return true;
  }
  return false;
}

// Attributes alternate between name and value up to a null name. This takes the value of the first
// one without looking at its name.
const char* firstValue(const XmlElementInfo* e) {
  return e->attributes != nullptr && e->attributes[0] != nullptr ? e->attributes[1] : nullptr;
}

}  // namespace

DgmColorList::DgmColorList() = default;
DgmColorList::~DgmColorList() = default;
DgmColorList::DgmColorList(DgmColorList&&) noexcept = default;
DgmColorList& DgmColorList::operator=(DgmColorList&&) noexcept = default;

size_t DgmColorList::count() const {
  size_t n = 0;
  if (node == nullptr) return 0;
  for (const auto& c : node->children) {
    if (isColour(c->node.name)) ++n;
  }
  return n;
}

// The index counts colour elements only, skipping other children. Past the last colour the result
// is false and out is not written.
bool DgmColorList::colour(size_t index, const DmlTheme* theme, uint32_t* out) const {
  if (node == nullptr) return false;
  for (const auto& c : node->children) {
    if (!isColour(c->node.name)) continue;
    if (index-- != 0) continue;
    return DmlReadColourElement(*c, theme, out);
  }
  return false;
}

DgmStyleLabel::DgmStyleLabel() = default;
DgmStyleLabel::~DgmStyleLabel() = default;

DgmStyleDef::DgmStyleDef(const DgmDataModel* model)
    : m_model(model), m_capture(std::make_unique<DocxDrawingCapture>()) {}
DgmStyleDef::~DgmStyleDef() = default;

// Of several labels with the same id, the first one read is found.
DgmStyleLabel* DgmStyleDef::findLabel(int32_t id) const {
  if (id < 0) return nullptr;
  for (const auto& l : m_labels) {
    if (l->id == id) return l.get();
  }
  return nullptr;
}

DgmStyleLabel* DgmStyleDef::findLabelByName(const char* name) const {
  return m_model != nullptr ? findLabel(m_model->findStyleLabel(name)) : nullptr;
}

void DgmStyleDef::startLabelChild(XmlCallbackFrame* frame, DgmStyleLabel* label) {
  const XmlElementInfo* e = frame->element;
  const char* local = localOf(e->name);
  static const char* const kLists[DgmStyleLabel::kLists] = {"fillClrLst",   "linClrLst",   "effectClrLst",
                                                            "txFillClrLst", "txLinClrLst", "txEffectClrLst"};
  if (std::strcmp(local, "style") == 0) {
    // The slot points into the label itself, so the label has to outlive the capture. Labels are
    // held by pointer, which keeps their address when m_labels grows.
    m_slot = &label->style;
    m_capture->begin(frame);
    return;
  }
  for (int32_t i = 0; i < DgmStyleLabel::kLists; ++i) {
    if (std::strcmp(local, kLists[i]) != 0) continue;
    auto list = std::make_unique<DgmColorList>();
    for (int k = 0; e->attributes != nullptr && e->attributes[k] != nullptr; k += 2) {
      const char* name = e->attributes[k];
      const char* value = e->attributes[k + 1];
      if (std::strcmp(name, "hueDir") == 0) {
        // Told apart by length: "ccw" gives 1 and "cw" gives 2.
        list->hueDirection = std::strlen(value) >= 3 ? 1 : 2;
      } else if (std::strcmp(name, "meth") == 0) {
        // The first letter decides: "cycle" sets 1 and "repeat" sets 0, while "span" leaves the
        // default.
        if (value[0] == 'c') list->method = 1;
        if (value[0] == 'r') list->method = 0;
      }
    }
    // A later list of the same kind replaces the earlier.
    label->lists[i] = std::move(list);
    m_slot = &label->lists[i]->node;
    m_capture->begin(frame);
    return;
  }
  frame->flags |= kXmlSkip;
}

void DgmStyleDef::endCapture(XmlCallbackFrame* frame) {
  // Called at the end of every element handled here, so ends of frames other than the one that
  // began the capture must be passed over.
  if (!m_capture->owns(frame)) return;
  std::unique_ptr<DocxDrawingNode> tree = m_capture->finish(frame);
  if (m_slot != nullptr && tree != nullptr) *m_slot = std::move(tree);
  m_slot = nullptr;
}

int32_t DgmStyleDef::CallbackStartElement(XmlCallbackFrame* frame) {
  const XmlElementInfo* e = frame->element;
  const char* local = localOf(e->name);
  // The mark set on a label's element is seen again on its children, and user2 then carries the
  // label they belong to.
  if (frame->binding.user1 == kLabel) {
    frame->binding.handler = this;
    startLabelChild(frame, reinterpret_cast<DgmStyleLabel*>(frame->binding.user2));
    return 1;
  }
  frame->binding.handler = this;
  if (std::strcmp(local, "styleDef") == 0) return 1;
  if (std::strcmp(local, "styleLbl") == 0 && m_model != nullptr && m_labels.size() < 32768) {
    const int16_t id = m_model->findStyleLabel(firstValue(e));
    if (id >= 0) {
      auto label = std::make_unique<DgmStyleLabel>();
      label->id = id;
      frame->binding.user1 = kLabel;
      // The plain pointer has to be taken before the label is moved into m_labels, which leaves
      // the local one null.
      frame->binding.user2 = reinterpret_cast<uintptr_t>(label.get());
      m_labels.push_back(std::move(label));
      return 1;
    }
  }
  frame->flags |= kXmlSkip;
  return 1;
}

int32_t DgmStyleDef::CallbackEndElement(XmlCallbackFrame* frame) {
  endCapture(frame);
  return 1;
}

int32_t DgmColorsDef::CallbackStartElement(XmlCallbackFrame* frame) {
  const XmlElementInfo* e = frame->element;
  const char* local = localOf(e->name);
  frame->binding.handler = this;
  if (frame->binding.user1 == kLabel) {
    // The capture and its slot belong to m_styles, so both the start and the end of a captured
    // child go through that object.
    if (m_styles != nullptr) m_styles->startLabelChild(frame, reinterpret_cast<DgmStyleLabel*>(frame->binding.user2));
    // A captured child reports its end here.
    return 1;
  }
  if (std::strcmp(local, "colorsDef") == 0) return 1;
  if (std::strcmp(local, "styleLbl") == 0 && m_styles != nullptr) {
    if (DgmStyleLabel* label = m_styles->findLabelByName(firstValue(e))) {
      frame->binding.user1 = kLabel;
      frame->binding.user2 = reinterpret_cast<uintptr_t>(label);
      return 1;
    }
  }
  // A label that the styles did not define is skipped together with its colours.
  frame->flags |= kXmlSkip;
  return 1;
}

int32_t DgmColorsDef::CallbackEndElement(XmlCallbackFrame* frame) {
  if (m_styles != nullptr) m_styles->endCapture(frame);
  return 1;
}
