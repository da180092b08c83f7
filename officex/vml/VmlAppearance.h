// The appearance children of a VML shape (v:fill, o:fill, v:stroke,
// v:shadow, v:imagedata, v:textpath) kept as attribute texts until the
// shape is built, and the codes the build derives from them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct VmlGradientAttrs {
  int32_t angle = 0;
  int32_t focusSize = 0;
  int32_t focus = 0;  // percent
  std::string method;
  int32_t focusX = 0;
  int32_t focusY = 0;
};

struct VmlFillAttrs {
  std::string relationshipId;  // r:id
  std::string title;           // o:title
  std::string color2;
  std::string colors;
  std::string type;
  uint8_t rotate = 0;
  std::string opacity;
  std::unique_ptr<VmlGradientAttrs> gradient;  // made by the first gradient attribute
  std::string extension;                       // o:fill v:ext
  std::string extensionType;                   // o:fill type

  // Reads a v:fill (or, with `extension`, an o:fill) attribute list; false
  // when a value fails its length check (the rest of the list is not read).
  bool read(const char** attributes, bool extension);
};

struct VmlStrokeAttrs {
  std::string color;
  std::string opacity;
  std::string dashStyle;
  std::string lineStyle;
  std::string endCap;
  std::string joinStyle;
  int32_t weight = 5;  // twips
  std::string startArrow, startArrowWidth, startArrowLength;
  std::string endArrow, endArrowWidth, endArrowLength;

  bool read(const char** attributes);
};

struct VmlShadowAttrs {
  std::string type, color, offset, offset2, matrix, origin, opacity;
  uint8_t on = 0;

  bool read(const char** attributes);
};

// o:extrusion: the legacy 3-D body of a shape.
struct VmlExtrusionAttrs {
  uint8_t on = 0;
  std::string backDepth, foreDepth, rotationAngle, color, skewAngle, skewAmount, type, viewpoint, viewpointOrigin;
  std::string specularity, diffusity, metal, brightness, lightLevel, lightLevel2, lightPosition,
      lightPosition2, render;

  void read(const char** attributes);
};

struct VmlImageData {
  std::string relationshipId, title, cropTop, cropBottom, cropLeft, cropRight, blackLevel, gain,
      grayscale, bilevel;

  bool read(const char** attributes);
};

// Line codes: dash (1 solid), cap (0 flat, 1 square, 2 round), compound
// style (1 single), arrow kind (0 none) and size (1 to 9).
int32_t vmlCapCode(const char* endCap);
int32_t vmlDashCode(const char* dashStyle, int32_t cap);
int32_t vmlCompoundStyle(const char* lineStyle);
int32_t vmlArrowKind(const char* kind);
int32_t vmlArrowSize(const char* width, const char* length);
// A fill's alpha from its opacity text (255 without one).
int32_t vmlFillAlpha(const char* opacity);
// The linear gradient style code for a focus and an angle; angles other
// than 0, -45, -90 and -135 keep `current`.
int32_t vmlGradientStyle(int32_t focus, int32_t angle, int32_t current);
