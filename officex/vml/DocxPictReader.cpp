/*
 * Builds a tree of DocxShape objects from start and end element callbacks, using m_open as a stack
 * of the elements that asked for an end callback. A start tag creates the shape and reads its
 * attributes; child elements then write into the innermost open shape. The end tag moves the shape
 * to its owner: the remembered type slot, the enclosing group's m_children or m_shapes. Pushes and
 * end callbacks have to stay in balance, or an end tag would pop some other element's entry.
 */
#include "officex/vml/DocxPictReader.h"

#include <cstring>

#include "platform/BTrace.h"

namespace {

// Walks the list two steps at a time, names at even positions. A missing list and a missing name
// both give null, so callers test the result before they use it.
const char* attribute(const char** attributes, const char* name) {
  if (!attributes) return nullptr;
  for (int i = 0; attributes[i]; i += 2) {
    if (std::strcmp(attributes[i], name) == 0) return attributes[i + 1];
  }
  return nullptr;
}

}  // namespace

// Passes over container entries, whose shape is null. With group, v:shape and v:formulas open, the
// result is the v:shape, which is how a v:f finds its owner.
DocxShape* DocxPictReader::currentShape() const {
  for (size_t i = m_open.size(); i > 0; --i) {
    if (m_open[i - 1].shape) return m_open[i - 1].shape.get();
  }
  return nullptr;
}

// Looks at the innermost shape only: inside a v:shape that sits in a group this gives null, not
// the group further down the stack.
DocxShape* DocxPictReader::currentGroup() const {
  DocxShape* shape = currentShape();
  return shape && shape->m_kind == DocxShape::kGroup ? shape : nullptr;
}

// Each group has a slot of its own, so a type declared inside a group is not picked up by shapes
// outside it.
std::unique_ptr<DocxShape>& DocxPictReader::rememberedSlot() {
  DocxShape* group = currentGroup();
  return group ? group->m_shapeType : m_shapeType;
}

void DocxPictReader::startShape(XmlCallbackFrame* frame, DocxShape::Kind kind, const char* name) {
  DocxShape* group = currentGroup();
  const bool isType = std::strcmp(name, "v:shapetype") == 0;
  const char** attributes = frame->element->attributes;
  // This test comes before anything is pushed or counted. A refused group gets no entry and no end
  // request, so m_groupDepth stays in step with the open groups.
  if (kind == DocxShape::kGroup && m_groupDepth >= kMaxGroupDepth) {
    BTrace("officex/vml: groups nested deeper than %d, skipped", kMaxGroupDepth);
    frame->flags |= kXmlSkip;
    return;
  }
  std::unique_ptr<DocxShape> shape;
  if (isType) {
    std::unique_ptr<DocxShape>& slot = rememberedSlot();
    if (slot) {
      // Only the first shape type is kept; later ones are skipped.
      frame->flags |= kXmlSkip;
      return;
    }
    shape.reset(new DocxShape(kind, true));
    if (attributes) {
      for (int i = 0; attributes[i]; i += 2)
        shape->readSharedAttribute(attributes[i], attributes[i + 1]);
    }
  } else if (kind == DocxShape::kCustom) {
    std::unique_ptr<DocxShape>& slot = rememberedSlot();
    // The type is moved, not copied: its attributes and child records become this shape's starting
    // values and the slot is empty again. A following v:shape without a new type starts from the
    // defaults.
    shape = slot ? std::move(slot) : std::unique_ptr<DocxShape>(new DocxShape(kind, true));
    // A type is built with this flag set to true, so a shape that takes one over needs the flag
    // set from its own position.
    shape->m_inGroup = group != nullptr;
    shape->readAttributes(attributes);
  } else {
    shape.reset(new DocxShape(kind, group != nullptr));
    shape->readAttributes(attributes);
  }
  // Children are mapped through this group's box as each of them ends, which is before the group
  // ends. Its box therefore has to be in the outer group's terms already.
  if (kind == DocxShape::kGroup) {
    // A nested group takes its place in the outer group at once.
    if (group) shape->mapIntoGroup(*group);
    ++m_groupDepth;
  }
  frame->flags |= kXmlAlwaysEnd;
  m_open.push_back({std::move(shape), isType});
}

int32_t DocxPictReader::CallbackStartElement(XmlCallbackFrame* frame) {
  const char* name = frame->element->name;
  DocxShape::Kind kind;
  DocxShape* shape = currentShape();
  if (DocxShape::kindOf(name, &kind)) {
    // Shapes nest only inside groups.
    if (shape && shape->m_kind != DocxShape::kGroup) {
      frame->flags |= kXmlSkip;
      return 1;
    }
    startShape(frame, kind, name);
    return 1;
  }
  if (shape && std::strcmp(name, "w10:wrap") == 0) {
    // Stores 2 for "topAndBottom", 0 for "none" and 1 for other words; without a type the field
    // keeps its value, initially -1.
    const char* type = attribute(frame->element->attributes, "type");
    if (type)
      shape->m_wrapType = std::strcmp(type, "topAndBottom") == 0 ? 2
                          : std::strcmp(type, "none") == 0       ? 0
                                                                 : 1;
  } else if (!shape && (std::strcmp(name, "w:pict") == 0 || std::strcmp(name, "w:object") == 0)) {
    return 1;  // the reader bound to the element itself: read its children
  } else if (!shape && std::strcmp(name, "o:OLEObject") == 0) {
    // The embedded object of the preview shape read before it; without
    // one nothing is kept.
    DocxShape* preview = m_shapes.empty() ? nullptr : m_shapes.back().get();
    const char* rid = attribute(frame->element->attributes, "r:id");
    if (preview != nullptr && preview->m_kind == DocxShape::kCustom && rid != nullptr && *rid != '\0') {
      preview->m_oleRelId = rid;
      const char* progId = attribute(frame->element->attributes, "ProgID");
      if (progId != nullptr) preview->m_oleProgId = progId;
    }
  } else if (shape && std::strcmp(name, "v:textbox") == 0) {
    const char* inset = attribute(frame->element->attributes, "inset");
    if (inset) shape->m_textInset = inset;
    if (const char* style = attribute(frame->element->attributes, "style")) {
      // Parsed into a temporary so that the box's own size or position does not overwrite the
      // shape's. The textBox record is made first because parse drops most text settings without
      // one.
      DocxShapeStyle boxStyle;
      boxStyle.textBox.reset(new DocxTextBoxStyle());
      boxStyle.parse(style);
      shape->m_textBoxStyle = std::move(boxStyle.textBox);
    }
    frame->flags |= kXmlAlwaysEnd;
    // The empty entry balances the end callback and also marks that a w:txbxContent met now lies
    // directly in a text box.
    m_open.push_back({nullptr, false});
    return 1;
  } else if (shape && !shape->m_story && std::strcmp(name, "w:txbxContent") == 0 && !m_open.empty() &&
             !m_open.back().shape) {
    // The text box's paragraphs go to a converter of their own.
    shape->m_story = m_opener ? m_opener->openStory() : nullptr;
    // Without a story the element falls through to the skip below. With one, the new binding sends
    // the content to the story's handler.
    if (shape->m_story) {
      frame->binding = shape->m_story->binding;
      return 1;
    }
  } else if (shape && std::strcmp(name, "w10:anchorlock") == 0) {
    shape->m_anchorLock = 1;
  } else if (shape && std::strcmp(name, "v:fill") == 0) {
    // A record taken over from the shape type is reused, so the values here are read over the
    // inherited ones.
    if (!shape->m_fill) shape->m_fill.reset(new VmlFillAttrs());
    shape->m_fill->read(frame->element->attributes, false);
    // Its o:fill child carries the extension.
    frame->flags |= kXmlAlwaysEnd;
    m_open.push_back({nullptr, false});
    return 1;
  } else if (shape && std::strcmp(name, "o:fill") == 0) {
    if (!shape->m_fill) shape->m_fill.reset(new VmlFillAttrs());
    shape->m_fill->read(frame->element->attributes, true);
  } else if (shape && std::strcmp(name, "v:stroke") == 0) {
    shape->stroke()->read(frame->element->attributes);
  } else if (shape && std::strcmp(name, "o:extrusion") == 0) {
    if (!shape->m_extrusion) shape->m_extrusion.reset(new VmlExtrusionAttrs());
    shape->m_extrusion->read(frame->element->attributes);
    frame->flags |= kXmlSkip;
    return 1;
  } else if (shape && std::strcmp(name, "v:shadow") == 0) {
    if (!shape->m_shadow) shape->m_shadow.reset(new VmlShadowAttrs());
    shape->m_shadow->read(frame->element->attributes);
  } else if (shape && shape->m_kind == DocxShape::kCustom &&
             std::strcmp(name, "v:imagedata") == 0) {
    if (!shape->m_imageData) shape->m_imageData.reset(new VmlImageData());
    shape->m_imageData->read(frame->element->attributes);
  } else if (shape && shape->m_kind == DocxShape::kCustom && std::strcmp(name, "v:textpath") == 0) {
    const char* text = attribute(frame->element->attributes, "string");
    if (text) shape->m_textPath = text;
  } else if (shape && shape->m_kind == DocxShape::kCustom && std::strcmp(name, "v:formulas") == 0) {
    frame->flags |= kXmlAlwaysEnd;
    m_open.push_back({nullptr, false});
    return 1;
  } else if (shape && shape->m_kind == DocxShape::kCustom && std::strcmp(name, "v:f") == 0) {
    shape->addFormula(attribute(frame->element->attributes, "eqn"));
  }
  // Elements handled without an early return end up here: their subtree is skipped and nothing was
  // pushed for them.
  frame->flags |= kXmlSkip;
  return 1;
}

int32_t DocxPictReader::CallbackEndElement(XmlCallbackFrame* frame) {
  // A text box's content is another reader's element.
  if (frame->binding.handler != this || m_open.empty()) return 1;
  // Popped before the group is looked up; otherwise an ending group would find itself as its own
  // parent.
  Open open = std::move(m_open.back());
  m_open.pop_back();
  if (!open.shape) return 1;
  std::unique_ptr<DocxShape> shape = std::move(open.shape);
  if (shape->m_kind == DocxShape::kGroup) --m_groupDepth;
  if (open.shapeType) {
    rememberedSlot() = std::move(shape);
    return 1;
  }
  DocxShape* group = currentGroup();
  if (!group) {
    m_shapes.push_back(std::move(shape));
    return 1;
  }
  // Groups were mapped at their start tag, and a second mapping would shift and scale them again.
  if (shape->m_kind != DocxShape::kGroup) shape->mapIntoGroup(*group);
  if (group->m_style && shape->m_style) {
    // Two flips cancel out: a flipped shape in a flipped group ends with 0, an unflipped one with
    // 1.
    if (group->m_style->flipX) shape->m_style->flipX ^= 1;
    if (group->m_style->flipY) shape->m_style->flipY ^= 1;
  }
  group->m_children.push_back(std::move(shape));
  return 1;
}
