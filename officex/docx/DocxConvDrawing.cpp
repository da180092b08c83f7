// Drawings in the converter: a run's w:drawing becomes a frame inline in the
// text or anchored in the paragraph: a picture frame, a shape frame (a text
// box frame with the shape's format and its text box's lines), or a group
// frame whose members are placed inside the group's box; a drawing that
// holds nothing the engine draws keeps its room as a blank frame. A run's
// w:pict (VML) becomes frames the same way.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include <new>

#include "common/context/KrHeap.h"
#include "common/geometry/KrMath.h"
#include "common/text/KrString.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShadowFormat.h"
#include "common/text/KrUtf8.h"
#include "graphics/shape/KrPresetGeometry.h"
#include "graphics/shape/KrShapeRecords.h"
#include "graphics/shape/KrShape.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpCharPropsPool.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/doc/KwpModelHelpers.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/model/text/KwpLineState.h"
#include "officex/docx/DmlShapeProps.h"
#include "officex/docx/DocxAnchor.h"
#include "officex/docx/DocxConv.h"
#include "officex/docx/DocxOleObject.h"
#include "officex/docx/DocxReader.h"
#include "officex/package/OoxmlPictureCache.h"
#include "officex/vml/DocxPictReader.h"
#include "image/KrDib.h"
#include "officex/vml/VmlColor.h"
#include "officex/vml/VmlNumber.h"
#include "officex/vml/VmlPath.h"
#include "kwp/view/KwpInkContent.h"
#include "kwp/base/KwpPenStroke.h"
#include "platform/BTrace.h"
#include "xml_parser/OoxmlPackage.h"

namespace {

// A frame is at least a twip wide and high and at most about 22 inches.
int32_t clampExtent(int32_t v) {
  if (v < 1) return 1;
  return v > 31680 ? 31680 : v;
}

int32_t clampPlace(double v) {
  if (!(v > -16777216.0)) return -16777216;
  if (v > 16777216.0) return 16777216;
  return static_cast<int32_t>(std::lround(v));
}

// The inset of a text body side: the attribute in EMU to the nearest twip;
// the default when it is missing or out of range.
int32_t bodyInset(const DocxDrawingNode* bodyPr, const char* name, int32_t fallback) {
  if (bodyPr == nullptr) return fallback;
  // An inset of 0 stays 0: writers give it to fit a box to its text (a
  // page-number frame one line tall), and the default insets would push the
  // text out of the box.
  const int64_t v = bodyPr->attrInt(name, -1);
  if (v < 0 || v > 51206400) return fallback;
  return static_cast<int32_t>((v + 317) / 635);
}

// The text direction code of a body's vert: 2 set down the page (the East
// Asian forms), 3 turned a quarter right, 4 a quarter left, 5 and 6 the
// stacked WordArt forms; 0 across.
uint8_t textDirectionOf(const char* vert) {
  static const struct {
    const char* name;
    uint8_t code;
  } kCodes[] = {{"horz", 0}, {"eaVert", 2}, {"mongolianVert", 2}, {"vert", 3},
                {"vert270", 4}, {"wordArtVert", 6}, {"wordArtVertRtl", 5}};
  for (const auto& c : kCodes) {
    if (std::strcmp(vert, c.name) == 0) return c.code;
  }
  return 2;
}

// The first child node that is an element of one of the names, or null.
DocxDrawingNode* firstOf(DocxDrawingNode* node, std::initializer_list<const char*> names) {
  if (node == nullptr) return nullptr;
  for (auto& c : node->children) {
    for (const char* n : names) {
      if (c->node.is(n)) return c.get();
    }
  }
  return nullptr;
}

// A node found on a path below `node` (non-const), or null.
DocxDrawingNode* pathOf(DocxDrawingNode* node, std::initializer_list<const char*> names) {
  DocxDrawingNode* n = node;
  for (const char* name : names) {
    if (n == nullptr) return nullptr;
    DocxDrawingNode* next = nullptr;
    for (auto& c : n->children) {
      if (c->node.is(name)) {
        next = c.get();
        break;
      }
    }
    n = next;
  }
  return n;
}

// The gradient style of a linear VML gradient: by its focus and angle
// where the table has them, 3 otherwise.
int32_t vmlLinearGradientStyle(const VmlGradientAttrs* g) {
  if (g == nullptr) return 3;
  static const int32_t kAngles[4] = {0, -45, -90, -135};
  // Rows: focus 50, 100, another non-zero focus, 0.
  static const int32_t kStyles[4][4] = {{6, 15, 5, 13}, {2, 10, 0, 8}, {7, 14, 4, 12}, {3, 11, 1, 9}};
  int column = -1;
  for (int i = 0; i < 4; ++i) {
    if (g->angle == kAngles[i]) column = i;
  }
  if (column < 0) return 3;
  const int row = g->focus == 50 ? 0 : g->focus == 100 ? 1 : g->focus != 0 ? 2 : 3;
  return kStyles[row][column];
}

// A radial VML gradient: from a corner when its extension centres it, by the
// focus position; else out from the centre (focus 100 the other way round).
int32_t vmlRadialGradientStyle(const VmlFillAttrs& fill) {
  const VmlGradientAttrs* g = fill.gradient.get();
  if (fill.extensionType == "gradientCenter") {
    const int32_t x = g != nullptr ? g->focusX : 0, y = g != nullptr ? g->focusY : 0;
    if ((x == 0 || x == 1) && (y == 0 || y == 1)) return 20 + x + 2 * y;
    return 3;
  }
  return g != nullptr && g->focus == 100 ? 41 : 40;
}

// The stops of a gradient's `colors` list ("position colour;..."): a
// position with an "f" is 16.16 fixed point, a plain one whole units (only
// its leading digits count, so ".5" is 0).
void vmlGradientStops(const std::string& colors, KrFillFormat* fill) {
  size_t at = 0;
  while (at < colors.size()) {
    size_t end = colors.find(';', at);
    if (end == std::string::npos) end = colors.size();
    const std::string item = colors.substr(at, end - at);
    at = end + 1;
    const size_t first = item.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    const size_t space = item.find(' ', first);
    if (space == std::string::npos) continue;
    const std::string position = item.substr(first, space - first);
    const std::string colour = item.substr(space + 1);
    int64_t value = 0;
    for (size_t i = 0; i < position.size() && position[i] >= '0' && position[i] <= '9' && value < (1LL << 40); ++i)
      value = value * 10 + (position[i] - '0');
    if (position.back() != 'f') value *= 65536;
    const int64_t percent = std::min<int64_t>(value * 100 / 65536, 100);
    fill->addGradientStop(static_cast<uint8_t>(percent), VmlParseColor(colour.c_str()), 0, 0);
  }
}

// Shape appearance from a VML shape: fill and stroke.
void vmlAppearance(const DocxShape& s, KrShape* shape) {
  if (s.m_filled) {
    const uint32_t colour = s.m_fillColor.empty() ? 0xFFFFFF : VmlParseColor(s.m_fillColor.c_str());
    const VmlFillAttrs* fill = s.m_fill.get();
    if (fill != nullptr && (fill->type == "gradient" || fill->type == "gradientRadial")) {
      // The second colour may be written relative to the first.
      const uint32_t second = VmlParseRelativeColor(fill->color2.c_str(), colour);
      shape->m_fill.reset(kFillGradient);
      shape->m_fill.m_crColor = colour;
      shape->m_fill.m_crBackColor = second;
      if (fill->type == "gradient") {
        vmlGradientStops(fill->colors, &shape->m_fill);
        shape->m_fill.m_nGradientStyle = vmlLinearGradientStyle(fill->gradient.get());
      } else {
        shape->m_fill.m_nGradientStyle = vmlRadialGradientStyle(*fill);
      }
      shape->m_fill.m_bRotateWithShape = fill->rotate;
    } else {
      shape->m_fill.reset(kFillSolid);
      shape->m_fill.setColor(colour);
      // WordArt takes a second colour without a fill type.
      if (fill != nullptr && fill->type.empty() && !fill->color2.empty() && shape->isTextEffect()) {
        shape->m_fill.m_crBackColor = VmlParseRelativeColor(fill->color2.c_str(), colour);
      }
      if (fill != nullptr && !fill->opacity.empty()) {
        shape->m_fill.m_nAlpha = vmlFillAlpha(fill->opacity.c_str());
      }
    }
  } else {
    shape->m_fill.reset(kFillNone);
  }
  if (s.m_stroked) {
    const VmlStrokeAttrs* st = s.m_stroke.get();
    shape->m_line.m_crColor = st != nullptr && !st->color.empty() ? VmlParseColor(st->color.c_str()) : 0;
    const int32_t weight = st != nullptr ? st->weight : 15;
    shape->m_line.m_nWidth = weight < 1 ? 1 : weight > 2880 ? 2880 : weight;
    shape->m_line.m_bHasWidth = 1;
    int32_t dash = 1;
    if (st != nullptr && !st->dashStyle.empty()) {
      dash = vmlDashCode(st->dashStyle.c_str(), vmlCapCode(st->endCap.c_str()));
    }
    shape->m_line.m_nStyle = static_cast<uint8_t>(dash >= 1 && dash <= 14 ? dash : 1);
    if (st != nullptr) shape->m_line.m_nCompound = static_cast<uint8_t>(vmlCompoundStyle(st->lineStyle.c_str()));
    if (st != nullptr) {
      // Each end keeps its kind and the size its width and length give
      // (without a size an arrowhead has no extent and is not drawn).
      const int32_t head = vmlArrowKind(st->startArrow.c_str());
      const int32_t tail = vmlArrowKind(st->endArrow.c_str());
      if (head != 0 || tail != 0) shape->m_line.setEndKinds(head, tail);
      if (head != 0) {
        shape->m_line.setStartSize(vmlArrowSize(st->startArrowWidth.c_str(), st->startArrowLength.c_str()));
      }
      if (tail != 0) {
        shape->m_line.setEndSize(vmlArrowSize(st->endArrowWidth.c_str(), st->endArrowLength.c_str()));
      }
    }
  } else {
    shape->m_line.m_nStyle = 0;
  }
}

// One value of a VML shadow's matrix or origin in the model's units (1.0 is
// 65,536 x 1,440 / 575): a decimal is a fraction, a plain integer a 16.16
// value already (an "f" value), a perspective factor without a unit a
// fraction per EMU; points and percentages (of `base`) are lengths.
int32_t vmlShadowValue(const std::string& text, bool perspective, int32_t base) {
  if (text.empty()) return 0;
  if (text.find_first_of("pt", 1) != std::string::npos) return vmlClamp(std::lround(vmlDecimal(text.c_str()) * 20));
  if (text.find('%') != std::string::npos) {
    return base > 0 ? vmlClamp(std::lround(vmlDecimal(text.c_str()) * base / 100.0)) : 0;
  }
  if (text.find('.') != std::string::npos) {
    const double unit = perspective ? 65536.0 * 914400 / 1440 : 65536.0 * 1440 / 575;
    return vmlClamp(std::lround(vmlDecimal(text.c_str()) * unit));
  }
  return vmlClamp(std::lround(static_cast<double>(vmlInt(text.c_str())) * 1440 / 575));
}

// The comma-separated parts of a VML list ("a,b", ",b": an empty part).
std::vector<std::string> vmlParts(const std::string& text, size_t most) {
  std::vector<std::string> parts;
  size_t from = 0;
  while (parts.size() < most) {
    const size_t comma = text.find(',', from);
    parts.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return parts;
}

// A VML shadow (v:shadow on) as the shape's classic shadow: its kind,
// colour (grey without one), the light grey highlight, opacity, offsets
// (2 points each way without them, none for WordArt), origin and matrix.
void vmlShadow(const DocxShape& s, KrShape* shape) {
  const VmlShadowAttrs* v = s.m_shadow.get();
  if (v == nullptr || v->on == 0) return;
  KrShadowFormat shadow;
  static const char* const kTypes[6] = {"single", "double", "perspective", "shaperelative",
                                        "drawingrelative", "emboss"};
  shadow.m_nShadowType = 0;
  for (int32_t i = 0; i < 6; ++i) {
    if (v->type == kTypes[i]) shadow.m_nShadowType = i;
  }
  shadow.m_crColor = v->color.empty() ? 0x808080 : VmlParseColor(v->color.c_str()) & 0xFFFFFF;
  // The highlight of double and embossed shadows.
  shadow.m_crBackColor = 0xBEBEBE;
  shadow.m_nAlpha = 255;
  if (!v->opacity.empty()) {
    const double o = vmlFraction(v->opacity.c_str());
    shadow.m_nAlpha = o <= 0 ? 0 : o >= 1 ? 255 : static_cast<int32_t>(o * 255 + 0.5);
  }
  if (shape->isTextEffect()) shadow.m_nOffsetX = shadow.m_nOffsetY = 0;
  const int32_t width = s.m_style != nullptr ? s.m_style->width : 0;
  const int32_t height = s.m_style != nullptr ? s.m_style->height : 0;
  // "x,y" lengths, percentages of the shape's width and height; a missing
  // half is 0.
  // A bare whole number counts as the matrix's plain numbers do (x 1,440 /
  // 575); lengths with units go through the common length reader.
  auto length = [](const std::string& text, int32_t base) {
    if (text.find('%') != std::string::npos) return vmlShadowValue(text, false, base);
    const size_t first = text.find_first_not_of(' ');
    const bool bare = first != std::string::npos &&
                      text.find_first_not_of("0123456789 ", text[first] == '-' || text[first] == '+' ? first + 1 : first) ==
                          std::string::npos;
    if (bare) return vmlShadowValue(text, false, base);
    return vmlLength(text.c_str());
  };
  auto pair = [&](const std::string& text, int32_t* x, int32_t* y) {
    if (text.empty()) return false;
    const std::vector<std::string> parts = vmlParts(text, 2);
    *x = length(parts[0], width);
    *y = parts.size() > 1 ? length(parts[1], height) : 0;
    return true;
  };
  int32_t x = 0, y = 0;
  if (pair(v->offset, &x, &y)) {
    shadow.m_nOffsetX = std::max(-31680, std::min(31680, x));
    shadow.m_nOffsetY = std::max(-31680, std::min(31680, y));
  }
  if (pair(v->offset2, &x, &y)) {
    shadow.m_nSecondOffsetX = std::max(-31680, std::min(31680, x));
    shadow.m_nSecondOffsetY = std::max(-31680, std::min(31680, y));
  }
  if (!v->origin.empty()) {
    const std::vector<std::string> parts = vmlParts(v->origin, 2);
    shadow.m_nOriginX = vmlShadowValue(parts[0], false, width);
    shadow.m_nOriginY = parts.size() > 1 ? vmlShadowValue(parts[1], false, height) : 0;
  }
  if (v->matrix == ",,,-1") {
    // The mirrored shadow's matrix, as written by its writer.
    shadow.m_nScaleYToY = -164125;
  } else if (!v->matrix.empty()) {
    const std::vector<std::string> parts = vmlParts(v->matrix, 6);
    int32_t* const fields[6] = {&shadow.m_nScaleXToX, &shadow.m_nScaleYToX,   &shadow.m_nScaleXToY,
                                &shadow.m_nScaleYToY, &shadow.m_nPerspectiveX, &shadow.m_nPerspectiveY};
    for (size_t i = 0; i < parts.size(); ++i) *fields[i] = vmlShadowValue(parts[i], i >= 4, 0);
  }
  shape->setShadow(shadow);
}

// An angle of a VML 3-D attribute: degrees, or 1/65536 degree with "fd".
double vmlDegrees(const std::string& text) {
  const double v = vmlDecimal(text.c_str());
  const double d = text.find("fd") != std::string::npos ? v / 65536.0 : v;
  return std::isfinite(d) ? std::fmod(d, 360.0) : 0.0;
}

// A VML extrusion (o:extrusion on) as the shape's 3-D body in the legacy
// view: depths, turn, colour, skew and projection.
void vmlExtrusion(const DocxShape& s, KrShape* shape) {
  const VmlExtrusionAttrs* x = s.m_extrusion.get();
  if (x == nullptr || x->on == 0) return;
  if (shape->m_pExtrusion == nullptr) shape->m_pExtrusion = new ShapeExtrusion;
  if (shape->m_pExtrusionView == nullptr) shape->m_pExtrusionView = new ShapeExtrusionView;
  ShapeExtrusion& e = *shape->m_pExtrusion;
  ShapeExtrusionView& v = *shape->m_pExtrusionView;
  e.m_nFlags |= kExtrusionOn;
  // Depths in EMU, at most 22 inches: a bare number is EMU already, a
  // length with a unit is converted.
  auto emu = [](const std::string& text, int32_t fallback) {
    if (text.empty()) return fallback;
    const char* t = text.c_str();
    if (text.find_first_not_of("0123456789.-+ ") == std::string::npos) {
      return static_cast<int32_t>(std::max(0.0, std::min(20116800.0, vmlDecimal(t))));
    }
    const int64_t twips = std::max(0, std::min(31680, vmlLength(t)));
    return static_cast<int32_t>(twips * 635);
  };
  e.m_nBackDepth = emu(x->backDepth, e.m_nBackDepth);
  e.m_nForeDepth = emu(x->foreDepth, 0);
  if (!x->rotationAngle.empty()) {
    const size_t comma = x->rotationAngle.find(',');
    v.m_dRotationX = vmlDegrees(x->rotationAngle.substr(0, comma));
    v.m_dRotationY = comma == std::string::npos ? 0.0 : vmlDegrees(x->rotationAngle.substr(comma + 1));
  }
  // The whole part of a 16.16 value.
  auto whole = [](const std::string& text) { return static_cast<double>(vmlInt(text.c_str()) >> 16); };
  if (!x->specularity.empty()) e.m_dSpecularity = whole(x->specularity);
  if (!x->diffusity.empty()) e.m_dDiffusity = whole(x->diffusity);
  if (x->metal == "t" || x->metal == "true") e.m_bMetal = 1;
  if (!x->brightness.empty()) v.m_dAmbient = vmlFraction(x->brightness.c_str());
  if (!x->lightLevel.empty()) v.m_dKeyLightLevel = vmlFraction(x->lightLevel.c_str());
  if (!x->lightLevel2.empty()) v.m_dFillLightLevel = vmlFraction(x->lightLevel2.c_str());
  // "x,y" light positions; a leading comma sets y alone.
  auto position = [](const std::string& text, int32_t* px, int32_t* py) {
    if (text.empty()) return;
    const size_t comma = text.find(',');
    if (comma != 0) *px = vmlInt(text.substr(0, comma).c_str());
    if (comma != std::string::npos) *py = vmlInt(text.substr(comma + 1).c_str());
  };
  position(x->lightPosition, &v.m_nKeyLightX, &v.m_nKeyLightY);
  position(x->lightPosition2, &v.m_nFillLightX, &v.m_nFillLightY);
  if (x->render == "fullRender") v.m_nRenderMode = 0;
  if (x->render == "wireFrame") v.m_nRenderMode = 1;
  if (x->render == "boundingCube") v.m_nRenderMode = 2;
  if (!x->color.empty()) {
    e.m_nExtrusionColor = static_cast<int32_t>(VmlParseRelativeColor(x->color.c_str(), 0) & 0xFFFFFF);
    e.m_nFlags |= 2u | (2u << 16);
  }
  if (!x->skewAngle.empty()) v.m_dSkewAngle = vmlDegrees(x->skewAngle);
  if (!x->skewAmount.empty()) v.m_nSkewAmount = std::max(0, std::min(100, vmlInt(x->skewAmount.c_str())));
  if (x->type == "perspective") {
    v.m_bParallel = 0;
    v.m_nStyleFlags = 0x40000;
  }
  // "x,y" pairs of numbers; a leading comma gives the second alone.
  auto pair = [](const std::string& text, double* px, double* py) {
    if (text.empty()) return false;
    const size_t comma = text.find(',');
    if (comma != 0) *px = vmlDecimal(text.substr(0, comma).c_str());
    if (comma != std::string::npos) *py = vmlDecimal(text.substr(comma + 1).c_str());
    return true;
  };
  // The viewpoint in millimetres, kept in EMU (36,000 a millimetre, in whole
  // tens).
  double vx = 0.0, vy = 0.0;
  const bool hasX = !x->viewpoint.empty() && x->viewpoint[0] != ',';
  if (pair(x->viewpoint, &vx, &vy)) {
    auto emu = [](double mm) {
      return static_cast<int32_t>(std::trunc(std::max(-1e6, std::min(1e6, mm)) * 914400.0 / 254.0)) * 10;
    };
    if (hasX) v.m_nViewpointX = emu(vx);
    if (x->viewpoint.find(',') != std::string::npos) v.m_nViewpointY = emu(vy);
  }
  // The origin as fractions of the shape (16.16 values in the file's
  // binary form).
  double ox = v.m_dOriginX, oy = v.m_dOriginY;
  if (pair(x->viewpointOrigin, &ox, &oy)) {
    v.m_dOriginX = std::max(-1e4, std::min(1e4, ox));
    v.m_dOriginY = std::max(-1e4, std::min(1e4, oy));
  }
  v.m_nCamera = 0;
  shape->ensureExtrusion();
}

// The VML preset of a shape: rectangles, round rectangles, ovals, lines and
// the shape types the preset engine knows; other outlines draw as their box.
int32_t vmlPreset(const DocxShape& s) {
  switch (s.m_kind) {
    case DocxShape::kRect:
      return s.m_hasArcSize ? 2 : 1;
    case DocxShape::kOval:
      return 3;
    case DocxShape::kLine:
      return 20;
    case DocxShape::kCustom: {
      const int32_t t = s.shapeType();
      if (t == 202 || t == 75 || t <= 0) return 1;
      // Text effects (WordArt) keep their number: their text draws them.
      if (t >= 136 && t <= 175) return t;
      return IsSupportedPresetNumber(t) ? t : 1;
    }
    default:
      return 1;
  }
}

// A VML custom outline: the path's points and segments over the shape's
// coordinate space, its formulas as the outline's guides (path values of
// adjust values through guides of their own). False when the path gives
// no point or the shape refuses a list.
bool vmlCustomOutline(const DocxShape& v, KrShape* shape) {
  VmlPath path;
  if (v.m_kind == DocxShape::kPolyline) {
    // Polylines: their points, joined, in their own bounding space.
    if (v.m_points.size() < 4) return false;
    std::string text = "m";
    for (size_t i = 0; i + 1 < v.m_points.size(); i += 2) {
      if (i == 2) text += "l";
      text += std::to_string(v.m_points[i]) + "," + std::to_string(v.m_points[i + 1]) + ",";
    }
    text += "e";
    path.parse(text.c_str(), 0, 0);
  } else {
    path.parse(v.m_path.c_str(), v.m_originX, v.m_originY);
  }
  if (path.points.empty()) return false;
  int32_t width = v.m_coordWidth, height = v.m_coordHeight;
  if (v.m_kind == DocxShape::kPolyline) {
    // The space of the points themselves (lengths of the shape's box).
    int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    for (const VmlPathPoint& p : path.points) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
    for (VmlPathPoint& p : path.points) {
      p.x -= minX;
      p.y -= minY;
    }
    width = std::max(1, maxX - minX);
    height = std::max(1, maxY - minY);
  }
  if (width <= 0 || height <= 0) return false;
  auto* rect = static_cast<int32_t*>(KrMalloc(16));
  if (rect == nullptr) return false;
  rect[0] = 0;
  rect[1] = 0;
  rect[2] = width;
  rect[3] = height;
  if (!shape->addCustomProp(1, rect)) return false;
  auto* guides = new KrTypedArray<GeometryGuide>();
  for (const VmlFormula& f : v.encodedFormulas()) {
    guides->append(GeometryGuide{f.operation, static_cast<int16_t>(f.args[0]), static_cast<int16_t>(f.args[1]),
                                 static_cast<int16_t>(f.args[2])});
  }
  auto operand = [&](int32_t kind, int32_t value) {
    GeometryOperand o{};
    if (kind == kVmlValueFormula && value >= 0 && value < 1024) {
      o.kind = 1;
      o.value = static_cast<uint32_t>(value);
    } else if (kind == kVmlValueAdjust && value >= 0 && value < 10 && guides->count() < 1024) {
      // adjust n + 0 - 0
      guides->append(GeometryGuide{static_cast<uint16_t>(0 | kVmlRefFirst),
                                   static_cast<int16_t>(kVmlArgAdjust0 + value), 0, 0});
      o.kind = 1;
      o.value = guides->count() - 1;
    } else {
      o.kind = 0;
      o.value = static_cast<uint32_t>(kind == kVmlValueLiteral ? value : 0);
    }
    return o;
  };
  auto* vertices = new KrTypedArray<GeometryVertex>();
  for (const VmlPathPoint& p : path.points) {
    GeometryVertex gv{};
    gv.x = operand(p.xKind, p.x);
    gv.y = operand(p.yKind, p.y);
    vertices->append(gv);
  }
  auto* segments = new KrTypedArray<GeometrySegment>();
  for (const VmlPathSegment& seg : path.segments) segments->append(GeometrySegment{seg.kind, seg.count, 0});
  // The shape owns each list it is handed, also one it refuses.
  bool kept = true;
  if (guides->count() == 0) {
    delete guides;
  } else {
    kept = shape->addCustomProp(2, guides);
  }
  kept = shape->addCustomProp(3, vertices) && kept;
  kept = shape->addCustomProp(4, segments) && kept;
  return kept;
}

// A VML text box inset "l,t,r,b" (defaults 0.1 in and 0.05 in).
void vmlInsets(const std::string& text, int32_t out[4]) {
  static const int32_t kDefaults[4] = {144, 72, 144, 72};
  for (int i = 0; i < 4; ++i) out[i] = kDefaults[i];
  size_t start = 0;
  for (int i = 0; i < 4 && start <= text.size(); ++i) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    const std::string piece = text.substr(start, end - start);
    if (!piece.empty()) {
      const int32_t v = vmlLength(piece.c_str());
      if (v >= 0 && v <= 14400) out[i] = v;
    }
    start = end + 1;
  }
}

}  // namespace

std::unique_ptr<DocxStory> DocxConv::openStory() {
  if (m_bFailed || m_storyDepth >= kMaxStoryDepth) return nullptr;
  auto story = std::make_unique<DocxStory>();
  story->text = std::make_unique<KwpLinkedText>();
  auto* conv = new DocxConv(m_reader, m_doc, story->text.get());
  conv->m_storyDepth = m_storyDepth + 1;
  conv->m_noteOwner = m_noteOwner;
  conv->m_storyType = m_storyType;
  conv->m_storyId = m_storyId;
  conv->m_picturePartType = m_picturePartType;
  conv->m_picturePartId = m_picturePartId;
  conv->m_floatStory = !m_headerMode || m_floatStory || m_noteKind != 0;
  story->reader.reset(conv);
  story->binding = XmlHandlerBinding{conv, kBody, 0};
  return story;
}

void DocxConv::adoptStory(DocxStory* story, KwpFrame* frame) {
  if (frame == nullptr) return;
  auto* conv = story != nullptr ? static_cast<DocxConv*>(story->reader.get()) : nullptr;
  if (conv != nullptr) {
    conv->endParagraph();
    if (conv->failed()) m_bFailed = true;
  }
  KwpLinkedText* text = frame->linkedText();
  if (text == nullptr) return;
  if (story != nullptr && story->text != nullptr) text->moveAllToEnd(story->text.get());
  if (text->first() == nullptr) {
    // An empty box keeps one empty paragraph.
    DocxConv empty(m_reader, m_doc, text);
    empty.beginParagraph();
    empty.endParagraph();
  }
}

bool DocxConv::picturePartName(const std::string& relationshipId, KrString* path) {
  if (relationshipId.empty()) return false;
  // A header or note without its part's name names no picture.
  if (m_headerMode && !m_floatStory && m_picturePartType.empty()) return false;
  OoxmlPackage* package = m_reader->package();
  if (package == nullptr) return false;
  if (m_picturePartType.empty()) {
    package->getMainImagePath(path, relationshipId.c_str());
  } else {
    package->getImagePathOfMainPart(path, m_picturePartType.c_str(),
                                    m_picturePartId.empty() ? nullptr : m_picturePartId.c_str(),
                                    relationshipId.c_str());
  }
  return path->length() != 0;
}

uint32_t DocxConv::cachePicture(const std::string& relationshipId) {
  KrString path;
  if (!picturePartName(relationshipId, &path)) return 0;
  return OoxmlCachePartPicture(&m_doc->m_pictures, m_reader->package(), path);
}

namespace {

// The preset pattern (1-54) whose dots an 8 x 8 image shows (its dark pixels,
// or else its light ones), 55 when it matches none; 0 when it is no image.
int32_t vmlPatternOfImage(const uint8_t* bytes, uint32_t size) {
  KrDib image;
  if (bytes == nullptr || size == 0 || size > (1u << 24) ||
      image.decodeMemory(bytes, static_cast<int32_t>(size), 0, 0, 100, nullptr, nullptr) != 1) {
    return 0;
  }
  int32_t w = 0, h = 0;
  image.size(&w, &h);
  const int32_t bits = image.bitCount();
  const uint8_t* pixels = image.bits();
  if (pixels == nullptr || w < 8 || h < 8 || (bits != 16 && bits != 24 && bits != 32)) return 55;
  const int32_t stride = image.bytesPerLine(32);
  uint8_t rows[8] = {};
  for (int32_t y = 0; y < 8; ++y) {
    const uint8_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride);
    for (int32_t x = 0; x < 8; ++x) {
      int32_t r, g, b;
      if (bits == 16) {
        const uint16_t v = static_cast<uint16_t>(row[2 * x] | (row[2 * x + 1] << 8));
        r = (v >> 11) << 3;
        g = ((v >> 5) & 0x3F) << 2;
        b = (v & 0x1F) << 3;
      } else {
        const uint8_t* p = row + x * (bits / 8);
        b = p[0];
        g = p[1];
        r = p[2];
      }
      if (r * 3 + g * 6 + b < 128 * 10) rows[y] = static_cast<uint8_t>(rows[y] | (0x80 >> x));
    }
  }
  int32_t n = KrPatternFromRows(rows);
  if (n < 0) {
    for (uint8_t& row : rows) row = static_cast<uint8_t>(~row);
    n = KrPatternFromRows(rows);
  }
  return n < 0 ? 55 : n + 1;
}

}  // namespace

bool DocxConv::vmlPictureFill(const VmlFillAttrs& fill, KrShape* shape) {
  if (shape == nullptr || fill.relationshipId.empty()) return false;
  if (fill.type == "pattern") {
    // The image must be there; its dots give the preset, drawn in the fill
    // colour over the second one.
    KrString path;
    OoxmlPackage* package = m_reader->package();
    OoxmlPartSource* source =
        package != nullptr && picturePartName(fill.relationshipId, &path) ? package->findPartSource(path) : nullptr;
    uint32_t size = 0;
    uint8_t* bytes = source != nullptr ? source->rawData(&size) : nullptr;
    const int32_t pattern = vmlPatternOfImage(bytes, size);
    KrFree(bytes);
    if (pattern == 0) return false;
    const uint32_t colour = shape->m_fill.m_crColor;
    shape->m_fill.reset(kFillPattern);
    shape->m_fill.setColor(colour);
    if (!fill.color2.empty()) shape->m_fill.setBackColor(VmlParseRelativeColor(fill.color2.c_str(), colour));
    shape->m_fill.setPattern(pattern);
    return true;
  }
  const uint32_t id = cachePicture(fill.relationshipId);
  if (id == 0) return false;
  shape->m_fill.reset(kFillPicture);
  shape->m_fill.picture()->m_nPictureId = id;
  shape->m_fill.m_bTile = fill.type == "tile" ? 1 : 0;
  shape->preparePictures(&m_doc->m_pictures);
  return true;
}

KwpFrame* DocxConv::newTextFrame() {
  ++m_textFramesInStep;
  return m_doc->createFrame(kKwpFrameTextBox);
}

KwpFrame* DocxConv::createPenDrawingFrame(int32_t strokeId, const KrRect& rect, KwpPage* page) {
  const KwpPenStroke* stroke = m_reader != nullptr ? m_reader->penDrawings().find(strokeId) : nullptr;
  if (stroke == nullptr || page == nullptr) return nullptr;
  KwpFrame* f = nullptr;
  try {
    f = m_doc->createFrame(kKwpFrameInk);
    f->setContent(f->createContent(kKwpFrameInk));
  } catch (const std::bad_alloc&) {
    delete f;
    return nullptr;
  }
  auto* ink = static_cast<KwpInkContent*>(f->content());
  if (ink == nullptr || !ink->takeStroke(*stroke)) {
    delete f;
    return nullptr;
  }
  f->m_rect = rect;
  enterFrame(f, page);
  // Not placed in the text: the drawing floats over the page.
  f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 & ~0x03);
  return f;
}

void DocxConv::enterFrame(KwpFrame* f, KwpPage* page) {
  f->setPage(page, 0);
  f->m_nCreationPage = page->m_nPageNumber;
  f->m_nOrderKey = page->nextOrderKey();
  f->m_nFlags3 = static_cast<uint8_t>(f->m_nFlags3 | 0x20);  // from a DOCX file
}

KwpObject* DocxConv::makeOleObject(const std::string& relationshipId, const std::string& progId) {
  OoxmlPackage* package = m_reader->package();
  if (relationshipId.empty() || package == nullptr) return nullptr;
  // A header's or footer's object is its own part's relationship; notes
  // and stories without a part name keep none.
  if (m_headerMode && !m_floatStory && m_picturePartType.empty()) return nullptr;
  KrString path;
  if (m_picturePartType.empty()) {
    package->getMainTargetPath(&path, relationshipId.c_str());
  } else {
    if (m_picturePartId.empty()) return nullptr;
    KrString story;
    package->getMainTargetPath(&story, m_picturePartId.c_str());
    const char* storyName = story.latin1();
    if (storyName == nullptr || *storyName == '\0') return nullptr;
    package->getTargetPathById(&path, storyName, relationshipId.c_str());
  }
  const char* name = path.latin1();
  if (name == nullptr || *name == '\0') return nullptr;
  if (*name == '/') ++name;
  try {
    return new DocxOleObject(package, KrString(name), KrString(progId.c_str()));
  } catch (const std::bad_alloc&) {
    // The preview stays a picture.
    return nullptr;
  }
}

namespace {

// The first picture below a node (a:blip), depth first.
const DocxDrawingNode* firstBlip(const DocxDrawingNode& n, int32_t depth) {
  if (n.node.is("a:blip")) return &n;
  if (depth >= 16) return nullptr;
  for (const auto& c : n.children) {
    if (const DocxDrawingNode* b = firstBlip(*c, depth + 1)) return b;
  }
  return nullptr;
}

}  // namespace

KwpFrame* DocxConv::makeOleGraphicFrame(const DocxDrawingNode& oleObj, const KrRect& rect, KwpPage* page) {
  OoxmlPackage* package = m_reader->package();
  if (package == nullptr) return nullptr;
  // The part holding the frame: the main part, or the story's own.
  KrString holder;
  if (m_picturePartType.empty()) {
    package->getMainPartPath(&holder);
  } else if (!m_picturePartId.empty()) {
    package->getMainTargetPath(&holder, m_picturePartId.c_str());
  }
  const char* held = holder.latin1();
  if (held != nullptr && *held == '/') holder = KrString(held + 1);
  DmlOleObject graphic;
  graphic.read(oleObj, holder);
  const char* rid = graphic.relationshipId.latin1();
  const char* progId = graphic.progId.latin1();
  KwpObject* object = makeOleObject(rid != nullptr ? rid : "", progId != nullptr ? progId : "");
  if (object == nullptr) return nullptr;
  static_cast<DocxOleObject*>(object)->setGraphic(graphic);
  const DocxDrawingNode* blip = firstBlip(oleObj, 0);
  const char* preview = blip != nullptr ? blip->attr("r:embed") : nullptr;
  // The preview fills the frame: no outline, no fill behind it.
  KrShape* shape = KrShape::create(1, KrRect(0, 0, rect.right - rect.left, rect.bottom - rect.top));
  if (shape != nullptr) {
    shape->m_fill.reset(kFillNone);
    shape->m_line.m_nStyle = 0;
  }
  KwpFrame* f = makePictureFrame(preview != nullptr ? preview : "", nullptr, rect, page, shape, kKwpFrameEmbedded);
  f->setContent(object);
  return f;
}

KwpFrame* DocxConv::makePictureFrame(const std::string& pictureId, const int32_t crop[4],
                                     const KrRect& rect, KwpPage* page, KrShape* shape, uint8_t type) {
  KwpFrame* f = m_doc->createFrame(type);
  f->m_rect = rect;
  enterFrame(f, page);
  if (shape == nullptr) shape = KrShape::create(1, KrRect(0, 0, rect.right - rect.left, rect.bottom - rect.top));
  if (shape == nullptr) return f;
  shape->m_bOoxmlSource = 1;
  f->setShapeFormat(shape);
  const uint32_t id = cachePicture(pictureId);
  if (id != 0) {
    shape->picture()->m_nPictureId = id;
    shape->picture()->m_nMode = 0;
    if (crop != nullptr && (crop[0] != 0 || crop[1] != 0 || crop[2] != 0 || crop[3] != 0)) {
      KrCropRect c{};
      c.set = 1;
      c.left = crop[0] / 100000.0;
      c.top = crop[1] / 100000.0;
      c.right = crop[2] / 100000.0;
      c.bottom = crop[3] / 100000.0;
      shape->picture()->setCrop(&c);
    }
    shape->preparePictures(&m_doc->m_pictures);
    f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x80);
  } else if (!pictureId.empty()) {
    BTrace("docx: picture %s not shown", pictureId.c_str());
  }
  return f;
}

namespace {

// Turns the members of a group by `degrees` (clockwise) about the point
// (cx, cy): their centres go round it and their own shapes turn with them;
// the members of an inner group turn about the same point.
void turnMembers(KwpFrame* group, int32_t degrees, double cx, double cy, int32_t depth) {
  KwpFrameList* members = group != nullptr ? group->memberList() : nullptr;
  if (members == nullptr || depth > 64) return;
  const double a = degrees * 3.14159265358979323846 / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  for (KwpFrame* m = members->first(); m != nullptr; m = members->next(m)) {
    const KrRect r = m->m_rect;
    const double mx = (static_cast<double>(r.left) + r.right) / 2 - cx;
    const double my = (static_cast<double>(r.top) + r.bottom) / 2 - cy;
    const double nx = cx + mx * c - my * s, ny = cy + mx * s + my * c;
    const int64_t w = static_cast<int64_t>(r.right) - r.left, h = static_cast<int64_t>(r.bottom) - r.top;
    const int64_t left = std::llround(nx - w / 2.0), top = std::llround(ny - h / 2.0);
    if (m->isGroup()) {
      turnMembers(m, degrees, cx, cy, depth + 1);
    } else if (KrShapeFormat* format = m->getShapeFormat()) {
      format->m_nRotation = ((format->m_nRotation + degrees) % 360 + 360) % 360;
    }
    if (left < INT32_MIN / 2 || left > INT32_MAX / 2 || top < INT32_MIN / 2 || top > INT32_MAX / 2) continue;
    m->m_rect = KrRect(static_cast<int32_t>(left), static_cast<int32_t>(top),
                       static_cast<int32_t>(left + w), static_cast<int32_t>(top + h));
  }
}

// The colour adjustments of v:imagedata (a washed-out picture is light and
// flat): blacklevel, doubled, is the brightness and gain the contrast, both
// in percent; grayscale greys the picture, and with bilevel too it is drawn
// in black and white.
void vmlPictureAdjustments(const VmlImageData& data, KrShape* shape) {
  KrPictureFormat* picture = shape != nullptr ? shape->picture() : nullptr;
  if (picture == nullptr || picture->m_nPictureId == 0) return;
  auto fixed = [](const std::string& text) { return !text.empty() && text.back() == 'f'; };
  if (!data.blackLevel.empty()) {
    const double level = fixed(data.blackLevel) ? vmlFraction(data.blackLevel.c_str()) * 100.0
                                                : vmlDecimal(data.blackLevel.c_str()) * 100.0;
    const int32_t brightness = std::clamp(vmlClamp(std::round(level)) * 2, -100, 100);
    if (brightness != 0) picture->setBrightness(brightness, 1);
  }
  if (!data.gain.empty()) {
    const int32_t contrast =
        fixed(data.gain) ? ContrastToPercent(vmlClamp(vmlFraction(data.gain.c_str()) * 65536.0))
                         : vmlClamp(vmlDecimal(data.gain.c_str()) * 16.0);
    const int32_t percent = std::clamp(contrast, -100, 100);
    if (percent != 0) picture->setContrast(percent, 1);
  }
  if (!data.grayscale.empty()) {
    if (!data.bilevel.empty()) {
      picture->setBilevel(1, 50);
    } else {
      picture->setGrayscale(1);
    }
  }
}

// The colour adjustments of a DrawingML picture's blip: brightness and
// contrast (a:lum, thousandths of a percent), grey scale and black and
// white. They were read for VML pictures only, so a washed-out or grey
// picture of a drawing showed its own colours.
void dmlPictureAdjustments(const DocxDrawingNode& pic, KrShape* shape) {
  KrPictureFormat* picture = shape != nullptr ? shape->picture() : nullptr;
  const DocxDrawingNode* blip = pic.path({"pic:blipFill", "a:blip"});
  if (picture == nullptr || picture->m_nPictureId == 0 || blip == nullptr) return;
  if (const DocxDrawingNode* lum = blip->child("a:lum")) {
    const int32_t bright = static_cast<int32_t>(std::clamp<int64_t>(lum->attrInt("bright", 0) / 1000, -100, 100));
    const int32_t contrast = static_cast<int32_t>(std::clamp<int64_t>(lum->attrInt("contrast", 0) / 1000, -100, 100));
    if (bright != 0) picture->setBrightness(bright, 1);
    if (contrast != 0) picture->setContrast(contrast, 1);
  }
  if (blip->child("a:biLevel") != nullptr) {
    picture->setBilevel(1, 128);
  } else if (blip->child("a:grayscl") != nullptr) {
    picture->setGrayscale(1);
  }
}

bool vmlIsOn(const char* v) {
  return v != nullptr && (std::strcmp(v, "1") == 0 || std::strcmp(v, "true") == 0);
}

}  // namespace

KwpFrame* DocxConv::makeShapeFrame(DocxDrawingNode& sp, const KrRect& rect, KwpPage* page, bool diagram) {
  const char* spPrName = diagram ? "dsp:spPr" : "wps:spPr";
  const char* styleName = diagram ? "dsp:style" : "wps:style";
  DmlShapeProps props;
  DmlReadShapeProps(sp.child(spPrName), sp.child(styleName), m_reader->theme(), &props);
  if ((props.custom || props.geometry.hasTextRect) && (props.extX <= 0 || props.extY <= 0)) {
    // The outline's space is the frame when the transform gives no extent.
    const DocxDrawingNode* cust = sp.path({spPrName, "a:custGeom"});
    if (cust != nullptr) {
      props.custom = DmlBuildCustomGeometry(*cust, (rect.right - rect.left) * 635.0,
                                            (rect.bottom - rect.top) * 635.0, &props.geometry);
    }
  }
  KrShape* shape = DmlMakeShape(props);
  KwpFrame* f = newTextFrame();
  f->m_rect = rect;
  enterFrame(f, page);
  if (shape != nullptr) {
    f->setShapeFormat(shape);
    if (props.fill.kind == DmlFill::kPicture) {
      const uint32_t id = cachePicture(props.fill.pictureId);
      if (id != 0) {
        shape->m_fill.reset(kFillPicture);
        shape->m_fill.picture()->m_nPictureId = id;
        shape->preparePictures(&m_doc->m_pictures);
        f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x80);
      }
    }
  }
  f->setContent(f->createContent(kKwpFrameTextBox));
  const DocxDrawingNode* bodyPr = diagram ? sp.path({"dsp:txBody", "a:bodyPr"}) : sp.child("wps:bodyPr");
  // wrap="none" is the box's no-wrap switch (a box that fits its text does
  // so below, by its height).
  const char* wrap = !diagram && bodyPr != nullptr ? bodyPr->attr("wrap") : nullptr;
  if (wrap != nullptr && std::strcmp(wrap, "none") == 0) {
    f->m_nFlags4 = static_cast<uint8_t>(f->m_nFlags4 | KwpFrame::kNoWrapBit);
  }
  f->m_textInsets[0] = bodyInset(bodyPr, "lIns", 144);
  f->m_textInsets[1] = bodyInset(bodyPr, "tIns", 72);
  f->m_textInsets[2] = bodyInset(bodyPr, "rIns", 144);
  f->m_textInsets[3] = bodyInset(bodyPr, "bIns", 72);
  // A custom outline's own text rectangle: the text is set inside it.
  {
    int32_t inside[4];
    DmlTextRectInsets(props.geometry, rect.right - rect.left, rect.bottom - rect.top, inside);
    for (int i = 0; i < 4; ++i) f->m_textInsets[i] += inside[i];
  }
  // Text set vertically: lines run down the page (or up it, turned to the
  // left); the direction code says which form.
  const char* vert = bodyPr != nullptr ? bodyPr->attr("vert") : nullptr;
  if (vert != nullptr) {
    const uint8_t direction = textDirectionOf(vert);
    f->m_nVertical = direction != 0 ? 1 : 0;
    f->setDirection2(direction);
  } else {
    f->setDirection2(f->m_nVertical != 0 ? 2 : 0);
  }
  const bool vertical = f->m_nVertical != 0;
  DocxDrawingNode* content = pathOf(&sp, {"wps:txbx", "w:txbxContent"});
  if (diagram) {
    fillDrawingText(sp.child("dsp:txBody"), sp.path({styleName, "a:fontRef"}), f);
  } else {
    adoptStory(content != nullptr ? content->story.get() : nullptr, f);
  }
  // A box of a chain of linked text boxes: the first holds the text, the
  // others (wps:linkedTxbx) take what the one before has no room for.
  int64_t chain = -1, seq = 0;
  if (!diagram) {
    if (const DocxDrawingNode* box = sp.child("wps:txbx")) {
      chain = box->attrInt("id", -1);
    } else if (const DocxDrawingNode* linked = sp.child("wps:linkedTxbx")) {
      chain = linked->attrInt("id", -1);
      seq = linked->attrInt("seq", 0);
    }
  }
  // The shape style's font colour is the colour of text that names none
  // (automatic black).
  uint32_t fontColour = 0;
  const DocxDrawingNode* fontRef = sp.path({styleName, "a:fontRef"});
  if (content != nullptr && fontRef != nullptr && DmlReadColour(fontRef, m_reader->theme(), &fontColour) &&
      fontColour != 0 && f->linkedText() != nullptr) {
    KwpLinkedText* text = f->linkedText();
    for (KwpLine* l = text->first(); l != nullptr; l = text->nextInList(l)) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        KwpChar* c = l->getAt(i);
        const KwpCharProps& r = KwpChar::recordIn(&m_doc->m_charProps, c->propIndex);
        if (r.kind != kKwpCharText || r.textColour != 0) continue;
        KwpCharProps coloured = r;
        coloured.textColour = fontColour;
        c->propIndex = m_doc->m_charProps.findOrAdd(coloured);
      }
    }
  }
  // The text lines are placed in the box now; the box keeps its size.
  if (f->linkedText() != nullptr) KwpLayout::formatFrameInPlace(m_doc, f, false);
  if (chain >= 0 && seq >= 0 && f->m_nId > 0) {
    auto& boxes = m_textChains[chain];
    if (boxes.size() < 1024 && boxes.find(seq) == boxes.end()) {
      boxes[seq] = f->m_nId;
      if (seq > 0) continueTextChain(chain, seq, f);
    }
  }
  // A box that fits its shape to its text takes the height its text needs;
  // any other box keeps its size and hides what overflows it.
  if (!vertical && bodyPr != nullptr && bodyPr->child("a:spAutoFit") != nullptr && chain < 0) {
    fitShapeToText(f);
  } else if (!vertical) {
    f->m_bClipsText = 1;
  }
  // Text anchored at the middle or the bottom: the top inset takes the room
  // the text leaves. A text box's body sets its text at the top ("t") or
  // the bottom ("b"), and at the middle for any other value or none; a
  // diagram shape's at the middle only for "ctr".
  const char* anchor = bodyPr != nullptr ? bodyPr->attr("anchor") : nullptr;
  bool centred = false, bottom = anchor != nullptr && std::strcmp(anchor, "b") == 0;
  if (!diagram && bodyPr != nullptr) {
    centred = !bottom && (anchor == nullptr || std::strcmp(anchor, "t") != 0);
  } else {
    centred = anchor != nullptr && std::strcmp(anchor, "ctr") == 0;
  }
  if (!vertical && (centred || bottom)) {
    KwpLinkedText* text = f->linkedText();
    int32_t used = 0;
    for (KwpLine* l = text != nullptr ? text->first() : nullptr; l != nullptr; l = text->nextInList(l)) {
      if (l->m_nTop == kKwpLineUnplaced) continue;
      const int32_t end = KwpLayout::getLineBottom(f, l);
      if (end > used) used = end;
    }
    const int32_t inner = (f->m_rect.bottom - f->m_rect.top) - f->m_textInsets[1] - f->m_textInsets[3];
    const int32_t room = inner - used;
    if (used > 0 && room > 0) {
      f->m_textInsets[1] += centred ? room / 2 : room;
      for (KwpLine* l = text->first(); l != nullptr; l = text->nextInList(l)) {
        l->setFlag(kKwpLineNeedsLayout, 1);
      }
      KwpLayout::formatFrameInPlace(m_doc, f, false);
    }
  }
  f->ensureStamp();
  return f;
}

void DocxConv::placeInColumn(KwpFrame* f, int32_t hRelative, int32_t hAlign, int32_t x) {
  // Only the body has columns; a cell's objects keep the place read.
  if (f == nullptr || hRelative != 2 || m_headerMode || m_noteKind != 0 || m_floatStory || !m_tables.empty()) return;
  static const uint8_t kColumnAlign[6] = {1, 2, 3, 4, 2, 4};
  f->m_nColumnAlign = hAlign >= 0 && hAlign < 6 ? kColumnAlign[hAlign] : 1;
  f->m_nColumnOffsetX = x;
}

void DocxConv::fitShapeToText(KwpFrame* f) {
  KwpLinkedText* text = f != nullptr ? f->linkedText() : nullptr;
  if (text == nullptr || text->first() == nullptr) return;
  // The lines are laid out in the tallest box a frame may be, so that none
  // is left without room, then the box ends below the last of them.
  constexpr int32_t kTallest = 31680;
  const KrRect given = f->m_rect;
  f->m_rect.bottom = f->m_rect.top + kTallest;
  for (KwpLine* l = text->first(); l != nullptr; l = text->nextInList(l)) l->setFlag(kKwpLineNeedsLayout, 1);
  KwpLayout::formatFrameInPlace(m_doc, f, false);
  int32_t used = 0;
  for (KwpLine* l = text->first(); l != nullptr; l = text->nextInList(l)) {
    if (l->m_nTop == kKwpLineUnplaced) continue;
    used = std::max(used, KwpLayout::getLineBottom(f, l));  // a line stands on its baseline
  }
  if (used <= 0) {
    f->m_rect = given;
    return;
  }
  const int64_t needed = static_cast<int64_t>(used) + f->m_textInsets[3];
  f->m_rect.bottom = f->m_rect.top + static_cast<int32_t>(std::min<int64_t>(needed, kTallest));
}

void DocxConv::continueTextChain(int64_t chain, int64_t seq, KwpFrame* frame) {
  auto found = m_textChains.find(chain);
  if (found == m_textChains.end()) return;
  auto before = found->second.find(seq - 1);
  if (before == found->second.end()) return;
  KwpFrame* previous = m_doc->findFrameById(before->second);
  // The box before names this one as the box its overflow goes on in, so
  // that text which outgrows it later (an edit) still moves on here.
  if (previous != nullptr && previous != frame && frame->m_nId > 0 && frame->m_nId <= 0xFFFF) {
    previous->m_nPieceLink = frame->m_nId;
  }
  KwpLinkedText* from = previous != nullptr ? previous->linkedText() : nullptr;
  KwpLinkedText* to = frame->linkedText();
  if (from == nullptr || to == nullptr || from == to) return;
  // The first line without room and all after it.
  KwpLine* first = nullptr;
  for (KwpLine* l = from->first(); l != nullptr; l = from->nextInList(l)) {
    if (l->m_nTop == kKwpLineUnplaced) {
      first = l;
      break;
    }
  }
  if (first == nullptr || first == from->first()) return;
  // The continuing box's own (empty) paragraph goes.
  to->clear();
  int32_t moved = 0;
  while (first != nullptr && moved < 1000000) {
    KwpLine* next = from->nextInList(first);
    from->unlink(first);
    KwpLineState::setPending(first, false);
    first->setFlag(kKwpLineNeedsLayout, 1);
    to->append(first);
    first = next;
    ++moved;
  }
  KwpLayout::formatFrameInPlace(m_doc, frame, false);
}

KwpFrame* DocxConv::newGroupFrame(const KrRect& rect, KwpPage* page) {
  KwpFrame* g = m_doc->createFrame(kKwpFrameGroup);
  g->m_rect = rect;
  enterFrame(g, page);
  KwpFrameList* members = nullptr;
  try {
    members = new KwpFrameList();
  } catch (const std::bad_alloc&) {
    delete g;
    return nullptr;
  }
  g->setContent(members);
  members->setPage(page, g, 0);
  return g;
}

namespace {

// Whether a group member's own non-visual properties hide it: a shape's
// cNvPr stands in the member or in its nv...Pr element (a picture's
// nvPicPr, a diagram shape's nvSpPr).
bool memberHidden(const DocxDrawingNode& member) {
  auto local = [](const std::string& name) {
    const size_t colon = name.rfind(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
  };
  auto hiddenIn = [&](const DocxDrawingNode& holder) {
    for (const auto& c : holder.children) {
      if (local(c->node.name) != "cNvPr") continue;
      const char* hidden = c->attr("hidden");
      return hidden != nullptr && DocxOnOff(hidden);
    }
    return false;
  };
  if (hiddenIn(member)) return true;
  for (const auto& c : member.children) {
    const std::string n = local(c->node.name);
    if (n.size() > 4 && n.compare(0, 2, "nv") == 0 && n.compare(n.size() - 2, 2, "Pr") == 0 && hiddenIn(*c)) {
      return true;
    }
  }
  return false;
}

}  // namespace

KwpFrame* DocxConv::makeGroupFrame(DocxDrawingNode& group, const KrRect& rect, KwpPage* page,
                                   int32_t depth, bool diagram) {
  const char* groupPrName = diagram ? "dsp:grpSpPr" : "wpg:grpSpPr";
  const char* shapeName = diagram ? "dsp:sp" : "wps:wsp";
  const char* innerName = diagram ? "dsp:grpSp" : "wpg:grpSp";
  const char* spPrName = diagram ? "dsp:spPr" : "wps:spPr";
  if (depth >= kMaxGroupDepth) return nullptr;
  // The group's child space onto its box: scale 1 when the child extent is
  // missing or zero.
  double offX = 0, offY = 0, chOffX = 0, chOffY = 0, extX = 0, extY = 0, chExtX = 0, chExtY = 0;
  const DocxDrawingNode* xfrm = pathOf(&group, {groupPrName, "a:xfrm"});
  if (xfrm == nullptr) xfrm = pathOf(&group, {"wpc:whole", "a:xfrm"});
  if (xfrm != nullptr) {
    if (const DocxDrawingNode* n = xfrm->child("a:off")) {
      offX = static_cast<double>(n->attrInt("x", 0));
      offY = static_cast<double>(n->attrInt("y", 0));
    }
    if (const DocxDrawingNode* n = xfrm->child("a:ext")) {
      extX = static_cast<double>(n->attrInt("cx", 0));
      extY = static_cast<double>(n->attrInt("cy", 0));
    }
    if (const DocxDrawingNode* n = xfrm->child("a:chOff")) {
      chOffX = static_cast<double>(n->attrInt("x", 0));
      chOffY = static_cast<double>(n->attrInt("y", 0));
    }
    if (const DocxDrawingNode* n = xfrm->child("a:chExt")) {
      chExtX = static_cast<double>(n->attrInt("cx", 0));
      chExtY = static_cast<double>(n->attrInt("cy", 0));
    }
  }
  (void)offX;
  (void)offY;
  const double boxW = rect.right - rect.left, boxH = rect.bottom - rect.top;
  // Twips of the box per EMU of the child space.
  const double sx = chExtX > 0 ? boxW / chExtX : (extX > 0 ? boxW / extX : 1.0 / 635.0);
  const double sy = chExtY > 0 ? boxH / chExtY : (extY > 0 ? boxH / extY : 1.0 / 635.0);
  if (xfrm == nullptr) chOffX = chOffY = 0;

  KwpFrame* g = newGroupFrame(rect, page);
  if (g == nullptr) return nullptr;
  KwpFrameList* members = g->memberList();
  int32_t made = 0;
  for (auto& child : group.children) {
    if (m_bFailed) break;
    DocxDrawingNode* member = child.get();
    if (member->node.is("mc:AlternateContent")) {
      // A member written in two forms: the shape form, else the fallback's.
      DocxDrawingNode* choice = firstOf(member, {"mc:Choice"});
      DocxDrawingNode* form = firstOf(choice, {"wps:wsp", "pic:pic", "wpg:grpSp"});
      if (form == nullptr) form = firstOf(firstOf(member, {"mc:Fallback"}), {"wps:wsp", "pic:pic", "wpg:grpSp"});
      if (form == nullptr) continue;
      member = form;
    }
    DocxDrawingNode& c = *member;
    const bool shape = c.node.is(shapeName);
    const bool pic = c.node.is("pic:pic");
    const bool inner = c.node.is(innerName) || c.node.is("wpg:wgp");
    // A chart among the members: a graphic frame of the group.
    DocxDrawingNode* chart =
        !diagram && c.node.is("wpg:graphicFrame") ? pathOf(&c, {"a:graphic", "a:graphicData", "c:chart"}) : nullptr;
    if (!shape && !pic && !inner && chart == nullptr) continue;
    // A hidden member is not drawn, as a hidden drawing is not.
    if (memberHidden(c)) continue;
    const DocxDrawingNode* cx = inner   ? pathOf(&c, {groupPrName, "a:xfrm"})
                               : pic     ? pathOf(&c, {"pic:spPr", "a:xfrm"})
                               : chart   ? pathOf(&c, {"wpg:xfrm"})
                                         : pathOf(&c, {spPrName, "a:xfrm"});
    if (cx == nullptr) continue;
    const DocxDrawingNode* off = cx->child("a:off");
    const DocxDrawingNode* ext = cx->child("a:ext");
    if (off == nullptr || ext == nullptr) continue;
    const double x = static_cast<double>(off->attrInt("x", 0)) - chOffX;
    const double y = static_cast<double>(off->attrInt("y", 0)) - chOffY;
    const double w = static_cast<double>(ext->attrInt("cx", 0));
    const double h = static_cast<double>(ext->attrInt("cy", 0));
    if (w < 0 || h < 0) continue;
    const int32_t l = clampPlace(rect.left + x * sx), t = clampPlace(rect.top + y * sy);
    const int32_t cw = clampExtent(clampPlace(w * sx)), ch = clampExtent(clampPlace(h * sy));
    const KrRect r(l, t, l + cw, t + ch);
    KwpFrame* m = nullptr;
    if (shape) {
      m = makeShapeFrame(c, r, page, diagram);
    } else if (chart != nullptr) {
      m = makeChartFrame(*chart, r, page);
    } else if (pic) {
      std::string id;
      int32_t crop[4] = {0, 0, 0, 0};
      if (const DocxDrawingNode* blip = c.path({"pic:blipFill", "a:blip"})) {
        if (const char* e = blip->attr("r:embed")) id = e;
      }
      if (const DocxDrawingNode* src = c.path({"pic:blipFill", "a:srcRect"})) {
        static const char* const kSides[4] = {"l", "t", "r", "b"};
        for (int i = 0; i < 4; ++i) {
          const int64_t v = src->attrPercent(kSides[i], 0);
          crop[i] = static_cast<int32_t>(v < -100000 ? -100000 : v > 100000 ? 100000 : v);
        }
      }
      m = makePictureFrame(id, crop, r, page, nullptr);
      if (m != nullptr) dmlPictureAdjustments(c, static_cast<KrShape*>(m->shapeFormat()));
      if (m != nullptr) m->ensureStamp();
    } else {
      m = makeGroupFrame(c, r, page, depth + 1, diagram);
    }
    if (m == nullptr) continue;
    members->insertByOrder(m, kKwpOrderAppend);
    ++made;
  }
  if (made == 0) {
    delete g;
    return nullptr;
  }
  // The group's own flips, then its turn, carry its members along.
  if (xfrm != nullptr) {
    const bool flipH = vmlIsOn(xfrm->attr("flipH")), flipV = vmlIsOn(xfrm->attr("flipV"));
    if (flipH || flipV) flipGroup(g, flipV, flipH);
    const int32_t degrees = static_cast<int32_t>(((xfrm->attrInt("rot", 0) / 60000) % 360 + 360) % 360);
    if (degrees != 0) {
      turnMembers(g, degrees, (static_cast<double>(rect.left) + rect.right) / 2,
                  (static_cast<double>(rect.top) + rect.bottom) / 2, 0);
    }
  }
  g->ensureStamp();
  return g;
}

void DocxConv::placeDrawing(DocxDrawingNode& drawing) {
  DocxDrawingInfo info;
  if (!DocxReadDrawing(drawing, &info) || info.hidden) return;
  if (m_runProps != nullptr && m_runProps->hidden()) return;
  // An object without an extent takes no room and shows nothing; a line
  // along one side (no height or no width) is drawn.
  if (info.width <= 0 && info.height <= 0) return;
  const int32_t width = clampExtent(info.width);
  const int32_t height = clampExtent(info.height);
  KwpPage* page = currentPage();
  if (page == nullptr) return;

  KrRect rect(0, 0, width, height);
  if (!info.inlineObject) {
    DocxAnchor a;
    a.hRelative = info.hRelative;
    a.vRelative = info.vRelative;
    a.hAlign = info.hAlign;
    a.vAlign = info.vAlign;
    a.x = info.x;
    a.y = info.y;
    rect = DocxAnchoredRect(page, m_filled, a, width, height);
  }
  auto* graphic = const_cast<DocxDrawingNode*>(info.graphic);
  DocxDrawingNode* content = firstOf(graphic, {"wps:wsp", "wpg:wgp", "wpc:wpc", "pic:pic"});
  KwpFrame* f = info.penDrawing >= 0 ? createPenDrawingFrame(info.penDrawing, rect, page) : nullptr;
  if (f != nullptr) {
    // The pen drawing stands in for what the file shows in its place.
  } else if (content != nullptr && content->node.is("wps:wsp")) {
    f = makeShapeFrame(*content, rect, page, false);
  } else if (content != nullptr && (content->node.is("wpg:wgp") || content->node.is("wpc:wpc"))) {
    f = makeGroupFrame(*content, rect, page, 0, false);
  } else if (DocxDrawingNode* diagram = firstOf(graphic, {"dgm:relIds"})) {
    f = makeDiagramFrame(*diagram, rect, page);
  } else if (DocxDrawingNode* chart = firstOf(graphic, {"c:chart"})) {
    f = makeChartFrame(*chart, rect, page);
  } else if (DocxDrawingNode* tbl = firstOf(graphic, {"a:tbl"})) {
    f = makeDmlTableFrame(*tbl, rect, page);
  } else if (DocxDrawingNode* ole = firstOf(graphic, {"p:oleObj"})) {
    f = makeOleGraphicFrame(*ole, rect, page);
  }
  if (f == nullptr) {
    // A picture keeps its box; its outline, rotation and flips come from
    // its shape properties.
    KrShape* shape = nullptr;
    if (content != nullptr && content->node.is("pic:pic")) {
      DmlShapeProps props;
      DmlReadShapeProps(content->child("pic:spPr"), nullptr, m_reader->theme(), &props);
      props.preset = 1;
      props.custom = false;
      props.adjust = ShapeAdjustValues();
      props.fill = DmlFill();
      shape = DmlMakeShape(props);
    }
    if (shape == nullptr) shape = KrShape::create(1, KrRect(0, 0, width, height));
    f = makePictureFrame(info.pictureId, info.crop, rect, page, shape);
    if (content != nullptr && content->node.is("pic:pic")) {
      dmlPictureAdjustments(*content, static_cast<KrShape*>(f->shapeFormat()));
    }
    if (KrShapeFormat* format = f->shapeFormat()) {
      auto* shape = static_cast<KrShape*>(format);
      if ((f->m_nFlags1 & 0x80) == 0) {
        shape->m_fill.reset(kFillNone);
        shape->m_line.m_nStyle = 0;
      }
    }
  }
  if (!info.inlineObject) {
    // Placed against the page: the layout keeps the rectangle, or, against
    // the paragraph, moves it to its offset below the paragraph's start.
    f->m_nHAnchor = 0;
    f->m_nVAnchor = 0;
    f->m_nAnchorOffsetX = f->m_rect.left;
    f->m_nAnchorOffsetY = f->m_rect.top;
    if (info.vRelative == 3 && info.vAlign == 0) {
      f->m_nFlags3 = static_cast<uint8_t>(f->m_nFlags3 | 0x40);
      f->m_nParagraphOffsetY = info.y;
    }
    placeInColumn(f, info.hRelative, info.hAlign, info.x);
    // Text goes round (1), above and below (2), or over or under it (3).
    static const uint8_t kWrapModes[5] = {3, 1, 1, 2, 3};
    f->m_nFlags0 = static_cast<uint8_t>((f->m_nFlags0 & ~0x30) | (kWrapModes[info.wrap] << 4));
    if (info.wrap == 4) f->m_nFlags0 = static_cast<uint8_t>(f->m_nFlags0 | 0x02);
    if (info.wrap == 1 || info.wrap == 2 || info.wrap == 3) {
      for (int i = 0; i < 4; ++i) f->m_outerMargins[i] = info.distance[i];
    }
    // A tight wrap goes round the outline the file gives.
    if (info.wrap == 2 && !info.wrapOutline.empty()) {
      try {
        f->m_wrapOutline = std::make_shared<const std::vector<KrPoint>>(info.wrapOutline);
      } catch (const std::bad_alloc&) {
        f->m_wrapOutline.reset();  // square wrap
      }
    }
  }
  if (info.inlineObject) f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x01);
  f->ensureStamp();
  // Anchored objects stack by their stacking height: a higher one is drawn
  // over a lower one whatever their order in the text.
  const int32_t key =
      !info.inlineObject && info.relativeHeight > 0 ? info.relativeHeight : kKwpOrderAppend;
  if (m_headerMode && m_noteKind == 0 && !m_floatStory) {
    m_doc->m_extraFrames.insertByOrder(f, key);
  } else {
    m_doc->m_floatFrames.insertByOrder(f, key);
  }
  if (f->m_nId <= 0 || f->m_nId > 0xFFFF) return;  // no cell can name it
  KwpChar anchor;
  anchor.set(static_cast<uint16_t>(f->m_nId), runIndex(), kKwpCharObject, 0);
  m_cells.push_back(anchor);
  if (info.inlineObject) m_filled += height;
}

// --- VML ---------------------------------------------------------------------

KrShape* DocxConv::vmlBackgroundShape(const DocxShape& v, int32_t width, int32_t height) {
  KrShape* shape = KrShape::create(1, KrRect(0, 0, width, height));
  if (shape == nullptr) return nullptr;
  vmlAppearance(v, shape);
  shape->m_line.m_nStyle = 0;
  // A fill naming an image covers the page: the picture framed or tiled, or
  // a pattern.
  if (v.m_fill != nullptr && v.m_filled) vmlPictureFill(*v.m_fill, shape);
  return shape;
}

void DocxConv::beginPict(XmlCallbackFrame* frame) {
  m_pict = std::make_unique<DocxPictReader>();
  m_pict->setStoryOpener(this);
  frame->binding = XmlHandlerBinding{m_pict.get(), 0, 0};
  frame->flags = static_cast<uint8_t>((frame->flags & ~kXmlSkip) | kXmlAlwaysEnd);
}

void DocxConv::placePict() {
  std::unique_ptr<DocxPictReader> pict = std::move(m_pict);
  if (pict == nullptr || m_bFailed) return;
  if (m_runProps != nullptr && m_runProps->hidden()) return;
  KwpPage* page = currentPage();
  if (page == nullptr) return;
  for (auto& top : pict->m_shapes) {
    DocxShape& s = *top;
    // Lines and polylines often carry no style: they sit in the text.
    if (s.m_style == nullptr && (s.m_kind == DocxShape::kLine || s.m_kind == DocxShape::kPolyline)) {
      s.m_style = std::make_unique<DocxShapeStyle>();
    }
    if (s.m_style == nullptr || !s.m_style->visible) continue;
    const DocxShapeStyle& st = *s.m_style;
    int32_t w = st.width, h = st.height;
    if (s.m_horizontalRule && st.width <= 0) {
      // A rule without a width spans its share of the text width.
      const int64_t full = textWidth();
      const int64_t share = s.m_rulePercent > 0 && s.m_rulePercent < 1000 ? full * s.m_rulePercent / 1000 : full;
      w = static_cast<int32_t>(share > 0 ? share : 1);
      if (h <= 0) h = 30;
    } else if (st.widthPercent > 0 && s.m_kind != DocxShape::kLine && s.m_kind != DocxShape::kGroup) {
      // A width in thousandths of the text width, or of the page's
      // (mso-width-percent and mso-width-relative).
      const auto& sections = m_reader->sections();
      const size_t at = std::min(static_cast<size_t>(std::max(m_sectionIndex, 0)),
                                 sections.empty() ? 0 : sections.size() - 1);
      const int32_t across = st.widthOfPage && !sections.empty() ? sections[at]->pageWidth : textWidth();
      const double share = std::min(st.widthPercent, 10.0) * across;
      if (share >= 1) w = KrClampToInt32(share);
    }
    int32_t polyX = 0, polyY = 0;  // a polyline's box corner
    if (s.m_kind == DocxShape::kLine) {
      w = KrClampToInt32(std::fabs(static_cast<double>(s.m_toX) - s.m_fromX));
      h = KrClampToInt32(std::fabs(static_cast<double>(s.m_toY) - s.m_fromY));
    } else if (s.m_kind == DocxShape::kPolyline && s.m_points.size() >= 4) {
      int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
      for (size_t i = 0; i + 1 < s.m_points.size(); i += 2) {
        minX = std::min(minX, s.m_points[i]);
        maxX = std::max(maxX, s.m_points[i]);
        minY = std::min(minY, s.m_points[i + 1]);
        maxY = std::max(maxY, s.m_points[i + 1]);
      }
      polyX = minX;
      polyY = minY;
      w = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(maxX) - minX, 31680));
      h = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(maxY) - minY, 31680));
    }
    if (w <= 0 && h <= 0) continue;
    w = clampExtent(w);
    h = clampExtent(h);
    const bool inlineObject = st.position != 1;
    KrRect rect(0, 0, w, h);
    // Lengths from the file may be anywhere in the 32-bit range: sums and
    // differences of them are taken in double and held to it.
    int32_t baseX = KrClampToInt32(static_cast<double>(st.marginLeft) + st.left);
    int32_t baseY = KrClampToInt32(static_cast<double>(st.marginTop) + st.top);
    if (s.m_kind == DocxShape::kLine) {
      baseX = std::min(s.m_fromX, s.m_toX);
      baseY = std::min(s.m_fromY, s.m_toY);
    } else if (s.m_kind == DocxShape::kPolyline) {
      baseX = KrClampToInt32(static_cast<double>(baseX) + polyX);
      baseY = KrClampToInt32(static_cast<double>(baseY) + polyY);
    }
    if (!inlineObject) {
      DocxAnchor a;
      // Relations: 0 margin, 1 page, 2 text, 3 character, 4 line, 5 and 6 the
      // left and right margin areas, 7 and 8 the top and bottom ones (a
      // footer's page number centred in the bottom margin stood mid-page).
      static const int32_t kH[9] = {1, 0, 2, 3, 2, 4, 5, 0, 0};
      static const int32_t kV[9] = {1, 0, 3, 3, 3, 0, 0, 4, 5};
      a.hRelative = st.relationH >= 0 && st.relationH < 9 ? kH[st.relationH] : 2;
      a.vRelative = st.relationV >= 0 && st.relationV < 9 ? kV[st.relationV] : 3;
      // Positions: 1 left, 2 top, 3 right, 4 bottom, 5 centre, 6 inside, 7 outside.
      static const int32_t kAlign[8] = {0, 1, 1, 3, 3, 2, 4, 5};
      a.hAlign = st.positionH >= 0 && st.positionH < 8 ? kAlign[st.positionH] : 0;
      a.vAlign = st.positionV >= 0 && st.positionV < 8 ? kAlign[st.positionV] : 0;
      a.x = baseX;
      a.y = baseY;
      rect = DocxAnchoredRect(page, m_filled, a, w, h);
    }
    const int32_t dx = KrClampToInt32(static_cast<double>(rect.left) - baseX);
    const int32_t dy = KrClampToInt32(static_cast<double>(rect.top) - baseY);

    // One VML shape as a frame at its place (members of groups included).
    struct Builder {
      DocxConv* conv;
      KwpPage* page;
      int32_t dx, dy;
      KwpFrame* build(DocxShape& v, const KrRect& r, int32_t depth) {
        if (v.m_kind == DocxShape::kGroup) {
          if (depth >= kMaxGroupDepth) return nullptr;
          KwpFrame* g = conv->newGroupFrame(r, page);
          if (g == nullptr) return nullptr;
          KwpFrameList* members = g->memberList();
          int32_t made = 0;
          for (auto& child : v.m_children) {
            if (child->m_style == nullptr || !child->m_style->visible) continue;
            const DocxShapeStyle& cs = *child->m_style;
            KrRect cr;
            if (child->m_kind == DocxShape::kLine) {
              cr = KrRect(dx + std::min(child->m_fromX, child->m_toX), dy + std::min(child->m_fromY, child->m_toY),
                          dx + std::max(child->m_fromX, child->m_toX), dy + std::max(child->m_fromY, child->m_toY));
            } else {
              cr = KrRect(dx + cs.left, dy + cs.top, dx + cs.left + cs.width, dy + cs.top + cs.height);
            }
            if (cr.right - cr.left < 1) cr.right = cr.left + 1;
            if (cr.bottom - cr.top < 1) cr.bottom = cr.top + 1;
            KwpFrame* m = build(*child, cr, depth + 1);
            if (m == nullptr) continue;
            members->insertByOrder(m, kKwpOrderAppend);
            ++made;
          }
          if (made == 0) {
            delete g;
            return nullptr;
          }
          g->ensureStamp();
          return g;
        }
        // A rectangle that stands for a pen drawing of the package.
        if (v.m_kind == DocxShape::kRect && !v.m_penDrawing.empty()) {
          if (KwpFrame* ink = conv->createPenDrawingFrame(v.m_penDrawingIndex, r, page)) return ink;
        }
        const int32_t cw = r.right - r.left, ch = r.bottom - r.top;
        // A path of its own (a free-form shape, or a shape type the preset
        // engine does not know) draws as a custom outline.
        const int32_t type = v.m_kind == DocxShape::kCustom ? v.shapeType() : -1;
        const bool ownPath = v.m_kind == DocxShape::kPolyline ||
                             (v.m_kind == DocxShape::kCustom && !v.m_path.empty() && type != 202 && type != 75 &&
                              !(type >= 136 && type <= 175) && (type <= 0 || !IsSupportedPresetNumber(type)));
        KrShape* shape = KrShape::create(ownPath ? 0 : vmlPreset(v), KrRect(0, 0, cw, ch));
        if (shape == nullptr) return nullptr;
        if (ownPath && !vmlCustomOutline(v, shape)) {
          shape->clearCustomProps();
          delete shape;
          shape = KrShape::create(1, KrRect(0, 0, cw, ch));
          if (shape == nullptr) return nullptr;
        }
        // Rectangles, ovals and lines take the DrawingML outlines; shape
        // types keep their own adjust values.
        shape->m_bOoxmlSource = v.m_kind == DocxShape::kCustom || ownPath ? 0 : 1;
        if (v.m_kind == DocxShape::kRect && v.m_hasArcSize) {
          // The corner's share of the shorter side, at most half of it.
          ShapeAdjustValues adjust{};
          adjust.value[0] = v.m_arcSize < 0 ? 0 : v.m_arcSize > 50000 ? 50000 : v.m_arcSize;
          adjust.given[0] = 1;
          shape->setAdjustValues(adjust);
        } else if (v.m_kind == DocxShape::kCustom) {
          for (size_t i = 0; i < v.m_adjust.size() && i < 10; ++i) {
            shape->setAdjustValue(static_cast<int32_t>(i), v.m_adjust[i]);
          }
        }
        if (v.m_style != nullptr) {
          shape->m_nRotation = v.m_style->rotation;
          if (v.m_kind == DocxShape::kPolyline) {
            // A polyline turns over top to bottom for either flip.
            shape->m_bFlipH = 0;
            shape->m_bFlipV = v.m_style->flipX || v.m_style->flipY ? 1 : 0;
          } else {
            shape->m_bFlipH = v.m_style->flipX;
            shape->m_bFlipV = v.m_style->flipY;
          }
        }
        if (v.m_kind == DocxShape::kLine) {
          shape->m_bFlipH = v.m_toX < v.m_fromX ? 1 : 0;
          shape->m_bFlipV = v.m_toY < v.m_fromY ? 1 : 0;
        }
        vmlAppearance(v, shape);
        vmlShadow(v, shape);
        vmlExtrusion(v, shape);
        if (shape->isTextEffect()) {
          // WordArt: the text path's string is the shape's text.
          std::vector<uint16_t> units(v.m_textPath.size() + 1);
          const int32_t n = KrUtf8ToWide(reinterpret_cast<const uint8_t*>(v.m_textPath.data()),
                                         static_cast<int32_t>(v.m_textPath.size()), units.data(),
                                         static_cast<int32_t>(units.size()));
          int32_t count = n;
          while (count > 0 && units[static_cast<size_t>(count) - 1] == 0) --count;
          if (count <= 0) {
            delete shape;
            return nullptr;
          }
          auto* path = new (std::nothrow) ShapeTextPath();
          if (path != nullptr) {
            path->m_strText = KrString(reinterpret_cast<const KrChar*>(units.data()), static_cast<uint32_t>(count));
            shape->m_pTextPath = path;
          }
        }
        if (v.m_imageData != nullptr && !v.m_imageData->relationshipId.empty()) {
          shape->m_fill.reset(kFillNone);
          shape->m_line.m_nStyle = v.m_stroke != nullptr && v.m_stroked ? shape->m_line.m_nStyle : 0;
          // Crops are fractions of each side (16.16 fixed point or decimal).
          const std::string* sides[4] = {&v.m_imageData->cropLeft, &v.m_imageData->cropTop,
                                         &v.m_imageData->cropRight, &v.m_imageData->cropBottom};
          int32_t crop[4] = {0, 0, 0, 0};
          for (int i = 0; i < 4; ++i) {
            if (sides[i]->empty()) continue;
            const double fraction = vmlFraction(sides[i]->c_str());
            crop[i] = fraction > -1.0 && fraction < 1.0 ? static_cast<int32_t>(fraction * 100000.0) : 0;
          }
          // The preview of an embedded object is the object's frame.
          KwpObject* object = depth == 0 ? conv->makeOleObject(v.m_oleRelId, v.m_oleProgId) : nullptr;
          KwpFrame* f = conv->makePictureFrame(v.m_imageData->relationshipId, crop, r, page, shape,
                                               object != nullptr ? kKwpFrameEmbedded : kKwpFramePicture);
          vmlPictureAdjustments(*v.m_imageData, shape);
          if (object != nullptr) f->setContent(object);
          f->ensureStamp();
          return f;
        }
        KwpFrame* f = conv->newTextFrame();
        f->m_rect = r;
        conv->enterFrame(f, page);
        f->setShapeFormat(shape);
        if (v.m_fill != nullptr && v.m_filled && conv->vmlPictureFill(*v.m_fill, shape) &&
            shape->m_fill.m_nType == kFillPicture) {
          f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x80);
        }
        f->setContent(f->createContent(kKwpFrameTextBox));
        // Text flowing vertically (ideographic, top to bottom, bottom to top).
        const DocxTextBoxStyle* flow = v.m_textBoxStyle.get();
        if (flow == nullptr && v.m_style != nullptr) flow = v.m_style->textBox.get();
        if (flow != nullptr && flow->flow >= 2 && flow->flow <= 4) f->m_nVertical = 1;
        vmlInsets(v.m_textInset, f->m_textInsets);
        conv->adoptStory(v.m_story.get(), f);
        if (f->linkedText() != nullptr) KwpLayout::formatFrameInPlace(conv->m_doc, f, false);
        if (f->m_nVertical == 0 && v.m_story != nullptr) {
          // mso-fit-shape-to-text sizes the box to its text; other boxes
          // hide what overflows them.
          if (flow != nullptr && flow->fitShapeToText != 0 && flow->nextId == 0) {
            conv->fitShapeToText(f);
          } else {
            f->m_bClipsText = 1;
          }
        }
        f->ensureStamp();
        return f;
      }
    };
    Builder builder{this, page, dx, dy};
    KwpFrame* f = builder.build(s, rect, 0);
    if (f == nullptr) continue;
    if (!inlineObject) {
      f->m_nHAnchor = 0;
      f->m_nVAnchor = 0;
      f->m_nAnchorOffsetX = f->m_rect.left;
      f->m_nAnchorOffsetY = f->m_rect.top;
      if (st.relationV >= 2 && st.relationV <= 4 && st.positionV == 0) {
        // Against the text: below the paragraph's start.
        f->m_nFlags3 = static_cast<uint8_t>(f->m_nFlags3 | 0x40);
        f->m_nParagraphOffsetY = baseY;
      }
      // Across against the text: in the paragraph's column.
      if (st.relationH == 2) {
        static const int32_t kAcross[8] = {0, 1, 1, 3, 3, 2, 4, 5};
        placeInColumn(f, 2, st.positionH >= 0 && st.positionH < 8 ? kAcross[st.positionH] : 0, baseX);
      }
      // Wrap: 0 none (in front, or behind with a negative z-index), 1
      // square, 2 top and bottom.
      int32_t wrap = s.m_wrapType == 1 ? 1 : s.m_wrapType == 2 ? 3 : (st.zIndex < 0 ? 4 : 0);
      static const uint8_t kWrapModes[5] = {3, 1, 1, 2, 3};
      f->m_nFlags0 = static_cast<uint8_t>((f->m_nFlags0 & ~0x30) | (kWrapModes[wrap] << 4));
      if (wrap == 4) f->m_nFlags0 = static_cast<uint8_t>(f->m_nFlags0 | 0x02);
      if (wrap == 1 || wrap == 3) {
        f->m_outerMargins[0] = st.wrapLeft;
        f->m_outerMargins[1] = st.wrapTop;
        f->m_outerMargins[2] = st.wrapRight;
        f->m_outerMargins[3] = st.wrapBottom;
      }
    } else {
      f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x01);
    }
    f->ensureStamp();
    // Positioned shapes stack by their z-index, as drawings by their height.
    const int32_t key = !inlineObject && st.zIndex != 0
                            ? std::clamp(st.zIndex, -kDocxMaxStackHeight, kDocxMaxStackHeight)
                            : kKwpOrderAppend;
    if (m_headerMode && m_noteKind == 0 && !m_floatStory) {
      m_doc->m_extraFrames.insertByOrder(f, key);
    } else {
      m_doc->m_floatFrames.insertByOrder(f, key);
    }
    if (f->m_nId <= 0 || f->m_nId > 0xFFFF) continue;
    KwpChar anchor;
    anchor.set(static_cast<uint16_t>(f->m_nId), runIndex(), kKwpCharObject, 0);
    m_cells.push_back(anchor);
    if (inlineObject) m_filled += h;
  }
}
