// DocxShape: one VML shape (v:rect, v:roundrect, v:oval, v:line,
// v:polyline, v:shape, v:shapetype, v:group) as read from its attributes
// and children, before it becomes a frame. A value the reader cannot use is
// traced and ignored; the rest of the shape, and of the part, is still read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "officex/docx/DocxStory.h"
#include "officex/vml/DocxShapeStyle.h"
#include "officex/vml/VmlAppearance.h"
#include "officex/vml/VmlFormula.h"
#include "officex/vml/VmlPath.h"

class DocxShape {
 public:
  enum Kind : uint8_t {
    kRect,      // v:rect, v:roundrect
    kOval,      // v:oval
    kLine,      // v:line
    kPolyline,  // v:polyline
    kCustom,    // v:shape, v:shapetype
    kGroup,     // v:group
  };

  // The element name (prefix included) gives the kind; false for a name
  // that is no shape.
  static bool kindOf(const char* element, Kind* kind);

  DocxShape(Kind kind, bool inGroup) : m_kind(kind), m_inGroup(inGroup) {}

  // Reads one attribute: the shared ones and those of this kind; unknown
  // names are ignored.
  void readAttribute(const char* name, const char* value);
  // The shared attributes: 1 consumed, 2 not a shared attribute.
  int32_t readSharedAttribute(const char* name, const char* value);
  // Reads an attribute list (name/value pairs ending in a null name).
  void readAttributes(const char** attributes);
  // A v:f child: its `eqn` value. Past the formula bound it is ignored.
  void addFormula(const char* eqn);

  // The shape-type number of the `type` reference ("#_x0000_t202" gives
  // 202), -1 without a type; -1 with a path or formulas becomes 0.
  int32_t shapeType() const;
  // The shape id from the ninth character of o:spid, else of id.
  int32_t shapeId() const;
  // The encoded formulas, in file order.
  std::vector<VmlFormula> encodedFormulas() const;
  // Maps this shape's style (and a line's end points) from the coordinate
  // space of `group` into the group's own box.
  void mapIntoGroup(const DocxShape& group);

  Kind m_kind;
  uint8_t m_inGroup;
  std::unique_ptr<DocxShapeStyle> m_style;  // none until a `style` attribute
  std::string m_id;
  std::string m_spid;
  std::string m_fillColor;
  // Appearance: each record made by its attribute or child element.
  std::unique_ptr<VmlStrokeAttrs> m_stroke;   // strokecolor, strokeweight, v:stroke
  std::unique_ptr<VmlFillAttrs> m_fill;       // v:fill (with its o:fill)
  std::unique_ptr<VmlShadowAttrs> m_shadow;   // v:shadow
  std::unique_ptr<VmlExtrusionAttrs> m_extrusion;  // o:extrusion
  std::unique_ptr<VmlImageData> m_imageData;  // v:imagedata (custom shapes)
  std::string m_textPath;                     // the string of v:textpath (custom shapes)
  // v:textbox: its inset text and the text of its w:txbxContent.
  std::string m_textInset;
  std::unique_ptr<DocxTextBoxStyle> m_textBoxStyle;
  std::unique_ptr<DocxStory> m_story;
  VmlStrokeAttrs* stroke();                   // made when missing
  uint8_t m_allowOverlap = 1;
  uint8_t m_filled = 1;
  uint8_t m_stroked = 1;
  uint8_t m_allowInCell = 1;
  uint8_t m_anchorLock = 0;
  int32_t m_wrapType = -1;
  std::vector<int32_t> m_adjust;
  std::string m_href;

  // Rectangles.
  int32_t m_arcSize = 0;  // 1/100,000 of the shorter side
  uint8_t m_hasArcSize = 0;
  // Horizontal rules (o:hr): their share of the text width in tenths of a
  // percent (0 the whole width) and alignment (0 left, 1 centre, 2 right).
  uint8_t m_horizontalRule = 0;
  int32_t m_rulePercent = 0;
  int32_t m_ruleAlign = 0;
  std::string m_penDrawing;
  int32_t m_penDrawingIndex = 0;
  // Lines.
  int32_t m_fromX = 0, m_fromY = 0, m_toX = 0, m_toY = 0;
  // Polylines.
  std::vector<int32_t> m_points;
  // Custom shapes and groups.
  int32_t m_originX = 0, m_originY = 0;
  int32_t m_coordWidth = 1000, m_coordHeight = 1000;
  std::string m_path;
  std::string m_type;
  std::string m_editAs;
  std::string m_borderTopColor;
  uint8_t m_ole = 0;
  // The object this shape previews (o:OLEObject after it): relationship id
  // of the embedded part and the program id.
  std::string m_oleRelId, m_oleProgId;
  std::vector<VmlFormulaText> m_formulas;
  // Children of a group, in file order, and its remembered shape type.
  std::vector<std::unique_ptr<DocxShape>> m_children;
  std::unique_ptr<DocxShape> m_shapeType;

 private:
  void readPair(const char* value, int32_t* first, int32_t* second, bool lengths);
};

// A shape with an adjust-value list read over its shape type's list: item i
// sets value i, an empty item keeps it, an item past the end appends.
void vmlReadAdjustValues(const char* value, std::vector<int32_t>* adjust);
