// Shape effects of the importers' descriptions turned into the effect
// records of the shape renderer: glow, inner and outer shadows and
// reflections. Lengths arrive in EMU and become thousandths of a twip
// (x 14400 / 9144), angles arrive in degrees and become 1/60000 degree.
// Without a description each record takes its defaults.
#pragma once

#include <cstdint>

#include "graphics/shape/KrShapeEffects.h"

class KrFillFormat;

// A colour of a description: plain (0x00BBGGRR, alpha 255) or a scheme
// colour the colour context resolves, its first alpha transform (1/100000;
// -1 none) giving the alpha.
struct KwpEffectColour {
  bool scheme = false;
  int32_t schemeIndex = 0;
  uint32_t rgb = 0;
  int32_t alphaTransform = -1;
};

// Resolves scheme colours (a theme); 0 (black) for an unknown index.
class KwpColourContext {
 public:
  virtual ~KwpColourContext() = default;
  virtual uint32_t resolveScheme(int32_t index) = 0;
};

struct KwpGlowDesc {
  int32_t radius = 0;
  KwpEffectColour colour;
};
struct KwpInnerShadowDesc {
  int32_t blur = 0;
  int32_t direction = 0;
  int32_t distance = 0;
  KwpEffectColour colour;
};
struct KwpOuterShadowDesc {
  int32_t alignment = 0;
  int32_t blur = 0;
  int32_t direction = 0;
  int32_t distance = 0;
  int32_t skewX = 0, skewY = 0;
  int32_t scaleX = 100000, scaleY = 100000;
  KwpEffectColour colour;
};
struct KwpReflectionDesc {
  int32_t alignment = 1;
  int32_t blur = 0;
  int32_t direction = 0;
  int32_t distance = 0;
  int32_t startAlpha = 100000, endAlpha = 0;
  int32_t startPosition = 0, endPosition = 100000;
  int32_t fadeDirection = 5400000;
  int32_t skewX = 0, skewY = 0;
  int32_t scaleX = 100000, scaleY = 100000;
};

// The colour and alpha of a description colour.
void ResolveEffectColour(const KwpEffectColour& c, KwpColourContext* context, uint32_t* rgb,
                         uint8_t* alpha);
KrGlowEffect ImportGlow(const KwpGlowDesc* desc, KwpColourContext* context);
KrInnerShadowEffect ImportInnerShadow(const KwpInnerShadowDesc* desc, KwpColourContext* context);
// Alignments 1-8 pass, any other becomes 0.
KrOuterShadowEffect ImportOuterShadow(const KwpOuterShadowDesc* desc, KwpColourContext* context);
// Alignments 0-8 pass, any other becomes 1.
KrReflectionEffect ImportReflection(const KwpReflectionDesc* desc);

// A gradient stop of a description: its position (percent), its colour and
// the colour's lightness (kind 18), second factor (kind 19) and alpha
// (kind 0) transforms in 1/1000 percent (-1: none).
struct KwpGradientStopDesc {
  int32_t position = 0;
  KwpEffectColour colour;
  int32_t lightness = -1;
  int32_t factor = -1;
  int32_t alpha = -1;
};

// A gradient of a description: linear (path kind 0) or a path kind 1 to 3,
// the fill rectangle's edges (-100 unset, 100 full), the linear angle in
// degrees and whether it is scaled.
struct KwpGradientDesc {
  const KwpGradientStopDesc* stops = nullptr;
  int32_t stopCount = 0;
  int32_t pathKind = 0;
  int32_t fillLeft = -100, fillTop = -100, fillRight = -100, fillBottom = -100;
  int32_t angle = 0;
  bool scaled = false;
  bool rotateWithShape = false;
};

// The renderer's gradient style of a description.
int32_t GradientStyleOf(const KwpGradientDesc& g);
// Adds the stops to the fill and makes it a gradient of that style (the
// angle kept for linear gradients); false for a null fill or description,
// or when a stop cannot be added (the stops added so far stay).
bool ImportGradient(KrFillFormat* fill, const KwpGradientDesc* g, KwpColourContext* context);

class KrShadowFormat;
class KrPictureFormat;

// An outer-shadow record as the classic shadow model draws it (type 6):
// offsets from the distance and direction, the colour and its alpha, the
// scales and skews as 16.16 factors and the anchor of the alignment, all in
// the shadow model's units (x 1440 / 575). Nothing for null arguments.
void BuildShadowRecord(const KrOuterShadowEffect* part, KrShadowFormat* record);

// A colour of a picture effect: kind 2 a named colour ("black", "white",
// ...), kind 3 a plain colour, kind 5 a scheme colour; a change between
// other kinds changes nothing.
struct KwpPictureEffectColour {
  int32_t kind = 3;
  const char* name = nullptr;
  KwpEffectColour colour;
};

// One colour effect of a picture: kinds 1 and 9 a threshold (1/100000),
// 20 a one-byte kind, 22 brightness and contrast (percent), 15 a colour
// change from one colour to another.
struct KwpPictureEffectDesc {
  int32_t kind = 0;
  int32_t value = 0;
  int32_t brightness = 0;
  int32_t contrast = 0;
  KwpPictureEffectColour from;
  KwpPictureEffectColour to;
};

// A picture's crop (fractions of each side) and colour effects.
struct KwpPictureDesc {
  double cropLeft = 0, cropTop = 0, cropRight = 0, cropBottom = 0;
  bool gray = false;
  const KwpPictureEffectDesc* effects = nullptr;
  int32_t effectCount = 0;
};

// The crop and colour effects of the description written to the picture
// format: bilevel thresholds, brightness and contrast, grayscale, and a
// colour change kept as the replacement for black (extra colour 2) or white
// (extra colour 3) with the new colour as the change colour (extra colour 1).
// False for null arguments.
bool ImportPictureEffects(const KwpPictureDesc* desc, KrPictureFormat* format,
                          KwpColourContext* context);

class ShapeExtrusion;
class ShapeExtrusionView;
class ShapePerspective;

// The 3-D parts of a shape: the perspective (style) part, the extruded
// body and how it is seen. flags bit 1: a style part is present; bit 2: a
// view part is present. Owns its parts.
class KwpShape3D {
 public:
  KwpShape3D() = default;
  ~KwpShape3D();
  KwpShape3D(const KwpShape3D&) = delete;
  KwpShape3D& operator=(const KwpShape3D&) = delete;

  enum : uint32_t { kHasStyle = 0x02, kHasView = 0x04 };
  uint32_t flags = 0;
  ShapePerspective* style = nullptr;    // owned
  ShapeExtrusion* extrusion = nullptr;  // owned
  ShapeExtrusionView* view = nullptr;   // owned
};

// A bevel of a 3-D description: width, height (EMU) and profile code.
struct KwpBevelDesc {
  bool present = false;
  int32_t width = 0, height = 0, preset = 0;
};

// The 3-D body of a description: depth and contour width (-1 none), the
// extrusion and contour colours, the body's z offset and material code (0
// none) and its two bevels.
struct KwpExtrusionDesc {
  int32_t depth = -1;
  int32_t contourWidth = -1;
  bool hasExtrusionColour = false;
  KwpEffectColour extrusionColour;
  bool hasContourColour = false;
  KwpEffectColour contourColour;
  int32_t z = 0;
  int32_t material = 0;
  KwpBevelDesc top, bottom;
};

// A rotation of a scene description, 1/60000 degree.
struct KwpSceneRotation {
  bool present = false;
  int32_t latitude = 0, longitude = 0, revolution = 0;
};

// The scene of a description: light rig (rig and direction codes, 0 none)
// and camera (preset 1..62, field of view 1/60000 degree or -1).
struct KwpSceneDesc {
  int32_t lightRig = 0;
  int32_t lightDirection = 0;
  KwpSceneRotation lightRotation;
  int32_t cameraPreset = 0;
  KwpSceneRotation cameraRotation;
  int32_t fieldOfView = -1;
};

// Fills the holder's extrusion and view from the descriptions: the body
// from the 3-D description (depth 0 with only a scene), the light rig and
// camera from the scene, and the camera preset's view (rotation when the
// camera gives none, viewpoint, origin, skew and perspective). Nothing
// without either description; false for a null holder or when a part
// cannot be made (the parts made so far stay).
bool ImportExtrusion(KwpShape3D* holder, const KwpExtrusionDesc* body, const KwpSceneDesc* scene,
                     KwpColourContext* context);
