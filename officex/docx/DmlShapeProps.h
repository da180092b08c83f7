// DmlShapeProps: the DrawingML shape properties of a drawing's shape
// (spPr: transform, preset or custom geometry, fill, line) and its style
// references (wps:style / p:style: lnRef, fillRef), read from a captured
// drawing tree, and their application to a shape format.
//
// Custom geometry is evaluated once, at the shape's extent: the guides in
// doubles (at most kMaxGuides, each referring only to those before it), the
// path commands into constant vertices of a 21600 by 21600 space, arcs as
// cubic curves. Bounds: kMaxPathPoints vertices a shape.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "graphics/shape/KrShapeGeometryData.h"
#include "officex/docx/DmlEffects.h"

struct DocxDrawingNode;
class DmlTheme;
class KrShape;
class KwpParaProps;

struct DmlFill {
  enum Kind : uint8_t { kUnset, kNone, kSolid, kGradient, kPicture, kPattern };
  Kind kind = kUnset;
  uint32_t colour = 0;             // 0x00BBGGRR; a pattern's foreground, a gradient's first stop
  int32_t alpha = 255;             // of the colour (a gradient: of its first stop)
  uint32_t backColour = 0xFFFFFF;  // a pattern's background
  int32_t pattern = 0;             // a pattern's number (1..54)
  struct Stop {
    int32_t position;  // percent
    uint32_t colour;
  };
  std::vector<Stop> stops;
  int32_t angle = 0;  // degrees of a linear gradient
  // A path gradient: its path ("circle", "rect", "shape"; empty for a
  // linear one) and its fill-to rectangle (l, t, r, b, 1/100,000).
  std::string path;
  bool hasFillToRect = false;
  int32_t fillToRect[4] = {0, 0, 0, 0};
  std::string pictureId;  // a picture fill's relationship id
};

struct DmlLine {
  bool given = false;    // the shape or its style says something
  bool visible = false;
  int64_t width = 9525;  // EMU
  uint32_t colour = 0;
  int32_t alpha = 255;
  int32_t dash = 1;      // the pen's dash style (1 solid)
  int32_t compound =
      1;            // the line structure: 1 single, 2 double, 3 thick-thin, 4 thin-thick, 5 triple
  int32_t cap = 0;  // 0 flat, 1 square, 2 round
  // Line ends: kinds 0 none, 1 triangle, 2 arrow, 3 stealth, 4 diamond,
  // 5 oval; sizes 1..9 (width class small..large times three plus length
  // class small..large, 5 medium both ways).
  int32_t headEnd = 0, tailEnd = 0;
  int32_t headSize = 5, tailSize = 5;
};

// The 3-D look of a shape (a:scene3d, a:sp3d): extrusion depth and
// position, bevels, contour, material, colours, camera and light rig.
struct Dml3D {
  bool scene = false, shape = false;  // the elements were there
  int64_t depth = 0, z = 0, contourWidth = 0;  // EMU
  int32_t material = 0;
  struct Bevel {
    bool given = false;
    int64_t width = 76200, height = 76200;  // EMU
    int32_t preset = 3;                     // circle
  } top, bottom;
  bool hasExtrusionColour = false, hasContourColour = false;
  uint32_t extrusionColour = 0, contourColour = 0;
  int32_t camera = 0;  // preset number, 0 unknown
  bool hasRotation = false;
  double latitude = 0, longitude = 0, revolution = 0;  // degrees
  int32_t fieldOfView = 0;                              // degrees
  int32_t lightRig = 0;
  // The light rig's direction: 1 b, 2 bl, 3 br, 4 l, 5 r, 6 t, 7 tl, 8 tr,
  // 0 an unknown code; -1 without a light rig.
  int32_t lightDirection = -1;
  bool hasLightRotation = false;
  double lightLatitude = 0, lightLongitude = 0, lightRevolution = 0;  // degrees

  // Whether the shape shows a body or a turned view.
  bool shows() const {
    return depth > 0 || top.given || bottom.given ||
           (hasRotation && (latitude != 0 || longitude != 0 || revolution != 0));
  }
};

struct DmlGeometry {
  // Built vertices (21600 space) and segments; empty: no custom outline.
  std::vector<GeometryVertex> vertices;
  std::vector<GeometrySegment> segments;
  // The geometry's own text rectangle (a:rect): left, top, right, bottom in
  // EMU from the top left of the box of boxW x boxH it was read over; the
  // text takes the whole box without it.
  bool hasTextRect = false;
  double textRect[4] = {0, 0, 0, 0};
  double boxW = 0, boxH = 0;
};

struct DmlShapeProps {
  static constexpr int32_t kMaxGuides = 256;
  static constexpr int32_t kMaxPathPoints = 65536;

  // a:xfrm (EMU); `hasTransform` when the element was there.
  bool hasTransform = false;
  int64_t offX = 0, offY = 0, extX = 0, extY = 0;
  int32_t rotation = 0;  // whole degrees, 0..359
  bool flipH = false, flipV = false;
  // Preset number (1 rectangle) and the adjust values given as "val n",
  // each in the slot its guide name says.
  int32_t preset = 1;
  ShapeAdjustValues adjust = {};
  bool custom = false;
  DmlGeometry geometry;
  DmlFill fill;
  DmlLine line;
  DmlEffects effects;
  Dml3D threeD;
};

// The colour of the first colour child of `holder` (a:srgbClr, a:schemeClr,
// ...), with its transforms; `alpha` (0..255) from an a:alpha transform.
// False when there is none or it does not resolve.
bool DmlReadColour(const DocxDrawingNode* holder, const DmlTheme* theme, uint32_t* out,
                   int32_t* alpha = nullptr);
// One colour element (a:srgbClr, ...) with its transforms; false when it
// is no colour or does not resolve.
bool DmlReadColourElement(const DocxDrawingNode& element, const DmlTheme* theme, uint32_t* out,
                          int32_t* alpha = nullptr);
// The line-end kind of an end type ("triangle" 1, "arrow" 2, "stealth" 3,
// "diamond" 4, "oval" 5, else 0) and the size code of its width and length
// ("sm", "med", "lg"; medium when absent or unknown).
int32_t DmlLineEndKind(const char* type);
int32_t DmlLineEndSize(const char* width, const char* length);
// The engine's gradient style and variant of a DrawingML gradient, for the
// importers that draw gradients by style: path 0 linear (angle in degrees,
// -1 without a:lin), 1 circle, 2 rect, 3 shape; fillToRect in percent
// (left, top, right, bottom).
void DmlGradientStyleOf(int32_t path, int32_t angle, const int32_t fillToRect[4], int32_t* style,
                        int32_t* variant);
// A fill child of `holder` (a:noFill, a:solidFill, a:gradFill, a:blipFill,
// a:pattFill);
// false when `holder` has none (then `out` is unchanged).
bool DmlReadFill(const DocxDrawingNode* holder, const DmlTheme* theme, DmlFill* out);
// One fill element (a:solidFill, ...); false when it is none.
bool DmlReadFillElement(const DocxDrawingNode& element, const DmlTheme* theme, DmlFill* out);
// The engine's dash style nearest to a custom dash: its (dash, space)
// entries in thousandths of a percent of the line width. Solid (1) when
// nothing leaves a space.
int32_t DmlCustomDashStyle(const std::vector<std::pair<int64_t, int64_t>>& entries);
// The entries of a custom dash that are read; the rest are ignored.
constexpr size_t kMaxCustomDashes = 64;
// An a:ln element over what `out` holds.
void DmlReadLine(const DocxDrawingNode* ln, const DmlTheme* theme, DmlLine* out);
// The shape properties and the style references of a shape (style may be
// null). The style's line, fill and effects (the theme's format scheme
// entries the references name, in their colours) apply where the
// properties are silent.
void DmlReadShapeProps(const DocxDrawingNode* spPr, const DocxDrawingNode* style,
                       const DmlTheme* theme, DmlShapeProps* out);
// Reads a:scene3d and a:sp3d children of `holder` (shape properties) over
// `out`.
void DmlRead3D(const DocxDrawingNode* holder, const DmlTheme* theme, Dml3D* out);
// Gives the shape its extruded body and view when the records show one.
void DmlApply3D(const Dml3D& threeD, KrShape* shape);
// Builds the custom geometry of a:custGeom at the extent (EMU), with its
// text rectangle; false when it makes no outline.
bool DmlBuildCustomGeometry(const DocxDrawingNode& custGeom, double width, double height,
                            DmlGeometry* out);
// The spacing (a:spcBef, a:spcAft, a:lnSpc in points or percent) and
// indents (marL, indent, marR) of a DrawingML paragraph's properties over
// the record.
void DmlApplyParagraphSpacing(const DocxDrawingNode& pPr, KwpParaProps* pp);
// The insets that set a frame's text in the custom geometry's own text
// rectangle when the frame is widthTwips x heightTwips: added to the text
// body's own; zeros without a text rectangle.
void DmlTextRectInsets(const DmlGeometry& geometry, int32_t widthTwips, int32_t heightTwips, int32_t out[4]);
// A shape format for the properties (preset, adjust values, custom outline,
// rotation, flips, fill and line; a picture fill is left to the caller);
// null when the heap refuses.
KrShape* DmlMakeShape(const DmlShapeProps& props);
