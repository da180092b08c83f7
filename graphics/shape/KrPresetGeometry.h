// The preset geometry engine: turns a preset number, the shape's adjust
// values and its custom geometry into a built ShapeGeometryData (guides,
// vertices, segments, figure shade codes), fixes the factors that map its
// coordinate space to a box, and smooths free-form polylines.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"
#include "graphics/shape/KrShapeGeometryData.h"

struct ShapeGeometryContext;
class KrShape;
class KrShapeProps;

// A builder's declaration of its lists (pointer-sized addresses).
struct PresetDescriptor {
  const void* vertices;  // 8-byte entries: encoded x and y operands
  uint32_t vertexCount;
  const void* segments;  // 6-byte GeometrySegment entries
  uint32_t segmentCount;
  const void* guides;  // 8-byte GeometryGuide entries
  uint32_t guideCount;
  const void* items;  // 4-byte entries: u16 shade code, u16 zero
  uint32_t itemCount;
  uint32_t flags;
};

void BuildPresetGeometry(ShapeGeometryContext* ctx);
void LoadPresetDescriptor(ShapeGeometryContext* ctx, ShapeGeometryData* record,
                          const PresetDescriptor& descriptor);
void DecodeGeometryOperand(GeometryOperand* out, uint32_t encoded);
bool IsSupportedPresetNumber(int32_t preset);
// The adjust values a preset takes (at most 8) with their defaults into
// out; 0 for a preset without adjust values or not drawn here.
int32_t PresetAdjustDefaults(int32_t preset, int32_t out[8]);
void LoadCustomGeometry(ShapeGeometryContext* ctx, bool smooth);
void ComputeGeometryScale(ShapeGeometryContext* ctx);
// Turns every angle ellipse-to record of a geometry built from the preset
// tables (one arc each) to the direction its evaluated angle pair gives:
// backwards when the end angle lies before the start angle. The tables
// choose the sweep's sign from the swing angle of the values in use, which
// a fixed direction in the record could not follow. Call after the
// vertices are evaluated; other geometry is left as it is.
void SettleArcDirections(ShapeGeometryContext* ctx);
void CorrectArcAngles(int32_t l, int32_t t, int32_t r, int32_t b, int32_t width, int32_t height,
                      float* angle1, float* angle2);
void MergeCurveSegments(const KrTypedArray<GeometrySegment>& source,
                        KrTypedArray<GeometrySegment>* target);
void SmoothPolyline(const KrTypedArray<GeometryVertex>& sourceVertices,
                    const KrTypedArray<GeometrySegment>& sourceSegments,
                    KrTypedArray<GeometryVertex>* targetVertices,
                    KrTypedArray<GeometrySegment>* targetSegments);

// The DrawingML importer's lookup: the preset number of a name, -1 for the
// four names without a preset, 1 (the rectangle) for an unknown name.
int32_t PresetNumberFromName(const char* name);

// The slot of a DrawingML adjust value by its guide name: "adj" and "adj1"
// are slot 0, "adj2" to "adj8" slots 1 to 7; -1 for any other name.
int32_t PresetAdjustSlot(const char* name);
// Takes one adjust guide of a preset's avLst ("gd": its name and a formula
// "val n") into the block: the slot its name gives, or for a name that
// gives none the first slot not given yet. False when the formula is no
// value or no slot is left.
bool PresetTakeAdjustGuide(const char* name, const char* formula, ShapeAdjustValues* block);

// A DrawingML custom geometry's own text rectangle (a:rect, its l, t, r
// and b values in that order) over a shape box of w x h EMU: each edge in
// EMU from the box's top left into out. An edge named by its own side ("l"
// for l, and so on) is the box's edge, a decimal number is itself; any
// other name is what `guide` answers for it (the geometry's guides and the
// built-in ones; `guide` may be null), else 0. False when no edge is given
// or the edges cross, so the text takes the whole box.
using ShapeGuideLookup = bool (*)(const void* guides, const char* name, double* value);
bool ShapeCustomTextRect(const char* const values[4], double w, double h, ShapeGuideLookup guide,
                         const void* guides, double out[4]);
// The insets (left, top, right, bottom) that set text in a text rectangle
// of a w x h EMU box (as ShapeCustomTextRect gives it) when the box is
// drawn widthTwips x heightTwips: how far each edge lies inside the box.
// Edges outside the box add nothing.
void ShapeTextRectInsets(const double rect[4], double w, double h, int32_t widthTwips, int32_t heightTwips,
                         int32_t out[4]);

// Builds a shape's outline for a box: resets its geometry, builds the preset
// or custom geometry, fixes the scale and evaluates the vertices into the
// shape's points (twips). Answers whether any point was made.
bool ShapeBuildOutline(KrShape* shape, const KrRect& box);
