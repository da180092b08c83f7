// VML of pages saved by office programs as records: one record per VML tag
// (shapes, shape types, shadows, fills, groups, picture data, polylines)
// with the field values its attributes and inline style give. Positions are
// twips; a bare number inside a group is mapped from the group's coordinate
// space into its box.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/geometry/KrRect.h"

class HtmlElement;

// Element kinds of the records.
enum : int32_t {
  kVmlKindShape = 27,
  kVmlKindShapeType = 28,
  kVmlKindShadow = 35,
  kVmlKindFill = 36,
  kVmlKindGroup = 37,
  kVmlKindImageData = 38,
  kVmlKindPolyline = 39,
};

// Shape kinds of imported shapes: the tags' places in the tag-name table.
enum : int32_t {
  kVmlTagImage = 113,
  kVmlTagLine = 115,
  kVmlTagOval = 116,
  kVmlTagRect = 119,
  kVmlTagRoundRect = 120,
  kVmlTagShape = 122,
  kVmlTagStroke = 124,
  kVmlTagTextBox = 125,
};

struct VmlPoint {
  int32_t x = 0, y = 0;
};
struct VmlPointF {
  float x = 0, y = 0;
};

struct VmlShapeRecord {
  int32_t kind = kVmlKindShape;
  uint8_t inlineFlag = 1;
  uint8_t shadowOn = 0;
  uint8_t wrapMode = 0;  // 0 none, 1 square, 2 relative
  int32_t shapeKind = -2;
  int32_t spt = -1;
  int32_t frameId = 0;
  int32_t zIndex = 0;
  int32_t strokeWeight = 1;
  int32_t compoundStyle = 1;
  int32_t dashStyle = 1;
  int32_t startArrow = -1, endArrow = -1;
  int32_t arrowSize = -1;
  int32_t coordWidth = 21600, coordHeight = 21600;
  std::vector<int32_t> adjustValues;
  KrRect box{0, 0, 0, 0};
  KrRect textBoxRect{0, 0, 0, 0};
  std::string imageSrc, typeRef, imageDataSrc;
  std::u16string path;
  uint32_t fillColor = 0xFFFFFFFFu;  // none
  uint32_t strokeColor = 0;
  uint32_t shadowColor = 0xFFFFFFFFu;
  VmlPoint lineFrom, lineTo, shadowOffset;
  int32_t arcSize = 3;
  uint8_t nestedInGroup = 0, underbasic = 0;
  int32_t valign = 0;
  uint8_t stroked = 1, filled = 1;
  KrRect insets{0, 0, 0, 0};
  std::string flip, rotation;
};

struct VmlShapeTypeRecord {
  int32_t kind = kVmlKindShapeType;
  std::string typeId, path;
  int32_t spt = -1;
  int32_t coordWidth = 0, coordHeight = 0;  // set only from coordsize
};

struct VmlShadowRecord {
  int32_t kind = kVmlKindShadow;
  uint32_t color = 0;
};

struct VmlFillRecord {
  int32_t kind = kVmlKindFill;
  int32_t fillType = 0;  // 1 solid, 2 pattern, 3 gradient, 4 picture
  int32_t gradientStyle = -1;
  int32_t patternIndex = -1;
  int32_t focus = -1;
  int32_t angle = -1;
  uint32_t color2 = 0xFFFFFFFFu;
};

struct VmlGroupRecord {
  int32_t kind = kVmlKindGroup;
  uint8_t inlineFlag = 0;
  uint8_t relativeAnchor = 0;  // 0 no, 1 part, 2 full
  int32_t zIndex = -1;
  int32_t frameId = -1;
  int32_t coordOriginX = 0, coordOriginY = 0;
  int32_t coordWidth = 1000, coordHeight = 1000;
  KrRect box{0, 0, 0, 0};
  uint8_t nested = 0, underbasic = 0;
  int32_t valign = 0;
};

struct VmlImageDataRecord {
  int32_t kind = kVmlKindImageData;
  std::string src;
};

struct VmlPolylineRecord {
  int32_t kind = kVmlKindPolyline;
  uint32_t fillColor = 0xFFFFFFFFu;
  uint32_t strokeColor = 0;
  std::vector<VmlPointF> points;
};

// The gradient style of a fill's angle and focus (0, 50 or 100 percent)
// for the pairs the styles have: -90, 0, -135 and -45 degrees; -1 for any
// other pair.
int32_t VmlGradientStyleOf(int32_t angle, int32_t focus);

// The reader of one page's VML tags: the shape types met so far and the
// current group, whose space maps the bare numbers of the shapes in it.
class VmlRecordReader {
 public:
  // A shape tag (v:image, v:line, v:oval, v:rect, v:roundrect, v:shape,
  // v:stroke, v:textbox); null for any other tag.
  std::unique_ptr<VmlShapeRecord> readShape(const HtmlElement& tag) const;
  // v:shapetype: the record is also kept for the lookup.
  const VmlShapeTypeRecord* readShapeType(const HtmlElement& tag);
  static VmlShadowRecord readShadow(const HtmlElement& tag);
  static VmlFillRecord readFill(const HtmlElement& tag);
  // v:group: it becomes the current group until endGroup.
  VmlGroupRecord* readGroup(const HtmlElement& tag);
  void endGroup() { m_group = nullptr; }
  const VmlGroupRecord* currentGroup() const { return m_group; }
  static VmlImageDataRecord readImageData(const HtmlElement& tag);
  static VmlPolylineRecord readPolyline(const HtmlElement& tag);

  // The shape type a `type` reference names ("#id" or "id", letter case
  // kept), or null.
  const VmlShapeTypeRecord* findShapeType(const std::string& reference) const;

 private:
  std::vector<std::unique_ptr<VmlShapeTypeRecord>> m_shapeTypes;
  std::vector<std::unique_ptr<VmlGroupRecord>> m_groups;
  VmlGroupRecord* m_group = nullptr;
};
