// DocxPictReader: reads the VML inside one w:pict or w:object into a tree of
// DocxShape objects (groups hold their children, mapped into the group's
// box). Bind it as the handler of the w:pict/w:object element's children;
// the shapes it read are in m_shapes once the element has ended.
//
// A shape type (v:shapetype) is remembered and the following v:shape reads
// its attributes over it, so the shape inherits what the type says and
// overrides what it repeats. Groups nest at most kMaxGroupDepth deep;
// deeper groups are skipped with their subtree.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "officex/vml/DocxShape.h"
#include "xml_parser/XmlReader.h"

class DocxPictReader : public XmlHandler {
 public:
  static constexpr int32_t kMaxGroupDepth = 64;

  int32_t CallbackStartElement(XmlCallbackFrame* frame) override;
  int32_t CallbackEndElement(XmlCallbackFrame* frame) override;

  // Text boxes met in the shapes are read through `opener` (null: their
  // text is skipped).
  void setStoryOpener(DocxStoryOpener* opener) { m_opener = opener; }

  // The top-level shapes in file order (shape types not included).
  std::vector<std::unique_ptr<DocxShape>> m_shapes;

 private:
  struct Open {
    std::unique_ptr<DocxShape> shape;  // null for a container such as v:formulas
    bool shapeType;                    // a v:shapetype: kept, not placed, at its end
  };

  DocxShape* currentShape() const;
  DocxShape* currentGroup() const;
  std::unique_ptr<DocxShape>& rememberedSlot();
  void startShape(XmlCallbackFrame* frame, DocxShape::Kind kind, const char* name);

  std::vector<Open> m_open;
  std::unique_ptr<DocxShape> m_shapeType;  // the remembered top-level shape type
  int32_t m_groupDepth = 0;
  DocxStoryOpener* m_opener = nullptr;  // borrowed
};
