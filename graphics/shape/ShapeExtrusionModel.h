// ShapeExtrusionModel: the 3-D body of one extruded shape. The shape's
// outline polygons are turned into front, back, side and bevel faces
// (buildFaces), the faces are rotated, lit, projected and ordered far to near
// (computeBounds), and the projected faces are painted (draw). The faces
// live from one geometry build to the paint after it; the bounds stay.
//
// Coordinates are twips in the shape's box (x right, y down), z towards the
// viewer; angles are radians. All memory comes from the engine heap and the
// whole body is capped at kExtrusionMaxPoints points: a body past the cap
// keeps no faces (the shape then draws flat).
#pragma once

#include <cstdint>
#include <new>
#include <vector>

#include "common/context/KrHeap.h"
#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"
#include "graphics/geometry/KrHeapVector.h"
#include "graphics/shape/KrShapeHeap.h"

class KrDib;
class KrPainter;
class ShapeContourList;
class ShapeExtrusion;
class ShapeExtrusionView;

template <class T>
using ShapeHeapAllocator = KrHeapAllocator<T>;
template <class T>
using ShapeHeapVector = KrHeapVector<T>;

// Points of all faces of one body together, past which no faces are kept.
constexpr int64_t kExtrusionMaxPoints = 2000000;

struct ExtrusionPoint {
  float x, y, z;
};

struct ExtrusionFace {
  ShapeHeapVector<ExtrusionPoint> points;
  int32_t color = 0;  // 0x00BBGGRR
};

struct ExtrusionFaceGroup {
  ShapeHeapVector<ExtrusionFace> faces;  // outer outline and holes
  int32_t color = 0;                     // the orientation sign of the outline
};

struct ExtrusionPolyPolygon {
  ShapeHeapVector<KrPoint> points;   // projected, twips
  ShapeHeapVector<uint32_t> counts;  // one per polygon
  int32_t color = 0;
};

struct ExtrusionProjectedFace {
  ShapeHeapVector<KrPoint> points;
  int32_t color = 0;
};

// Rotation, eye point, projection kind, skew and offset of the view.
struct ExtrusionCamera {
  float m_fRotX = 0, m_fRotY = 0, m_fRotZ = 0;
  float m_fShapeRotation = 0;  // degrees
  float m_eye[3] = {0, 0, 0};
  int16_t m_nProjection = 1;  // 0 perspective, 1 parallel, 2 oblique
  double m_dSkewAngle = 0;    // radians
  double m_dSkewAmount = 0;   // percent
  float m_fSkewX = 0, m_fSkewY = 0;
  float m_fOffsetX = 0, m_fOffsetY = 0;
  KrPoint m_anchor{0, 0};  // kept, not used
};

// What one paint of the body needs of the target.
struct ExtrusionDrawContext {
  int16_t resX = 96;
  int16_t resY = 96;
  int32_t zoom = 10000;
  KrPainter* painter = nullptr;  // borrowed
  KrRect box{0, 0, 0, 0};        // the shape's box, document twips
  KrPoint origin{0, 0};          // device offset
  int32_t alpha = 255;
};

class ShapeExtrusionModel : public KrShapeHeapObject {
 public:
  static constexpr int16_t kPerspective = 0;
  static constexpr int16_t kParallel = 1;
  static constexpr int16_t kOblique = 2;

  ShapeExtrusionModel() = default;
  virtual ~ShapeExtrusionModel();
  ShapeExtrusionModel(const ShapeExtrusionModel&) = delete;
  ShapeExtrusionModel& operator=(const ShapeExtrusionModel&) = delete;

  // Lights (extrusion flag word, key and fill light positions, ambient
  // level) and material (specular and diffuse amounts).
  void setLights(uint32_t flags, float keyX, float keyY, float keyZ, float fillX, float fillY,
                 float fillZ, double ambient);
  void setMaterial(double specularity, double diffusity);
  // The camera for the box (twips), the shape's rotation in degrees, an
  // anchor (kept) and the offset added to every projected point.
  int32_t setup(const KrRect& box, float rotation, const KrPoint& anchor, const KrPoint& offset);
  void clearFaces();
  KrRect bounds() const { return m_rectBounds; }
  static bool isLegacyCamera(int32_t camera) {
    return camera == 0 || (camera >= 21 && camera <= 38);
  }
  bool isLegacyView() const;
  // Twips, negative away from the viewer: the back depth, else the fore
  // depth, else 0.
  double extrusionDepth() const;

  // The faces of the body from the outline contours (prepared here); the
  // face colour paints front, back and bevels, the side colour stands in for
  // an automatic extrusion colour; a picture suppresses bevels.
  void buildFaces(ShapeContourList* contours, double depth, int32_t faceColor, int32_t sideColor,
                  bool picture);
  // Rotation, visibility, shading, projection, depth order and bounds.
  void computeBounds(bool hasOutline, int32_t margin);
  // The projected faces on the painter; the face colour -1 paints the sides
  // only. Answers 1.
  int32_t draw(const ExtrusionDrawContext& context, int32_t faceColor, int32_t alpha);
  // An image of the flat shape mapped onto the visible front face (or the
  // back face, darkened, when only that shows) of the projected body. The
  // image covers the model's picture corners (m_pictureCorners), its pixel
  // (0, 0) at the first. False when no face shows or nothing was drawn.
  bool drawPicture(const ExtrusionDrawContext& context, KrDib* image);
  // The same at the front depth without the visibility tests.
  bool drawPictureAtFront(const ExtrusionDrawContext& context, KrDib* image);

  // Building blocks, public for the tests.
  static int32_t insetPolygon(ExtrusionPoint* out, const ExtrusionPoint* in, float distance,
                              int32_t count);
  static bool isInsetValid(const ExtrusionPoint* inset, const ExtrusionPoint* outline,
                           int32_t count);
  static void rotatePoint(ExtrusionPoint* out, const ExtrusionPoint& in, float ax, float ay,
                          float az);
  static int32_t scaleColor(int32_t color, double factor);
  // The profile of a bevel preset (1..12): depth fractions X and inset
  // fractions Y, k + 1 each; false for other numbers.
  static bool bevelProfile(int32_t preset, const float** x, const float** y, int32_t* count);
  // Face depth and inset fractions of a preset, and whether the face lies
  // below the bevel's outer edge.
  static void faceFactors(int32_t preset, bool front, float* a, float* b, bool* recessed);

  // Projection of one rotated point (twips, before the box is added).
  KrPoint project(const ExtrusionPoint& p);
  bool overCap() const { return m_bOverCap; }
  int64_t pointCount() const { return m_nPoints; }

  int32_t m_nExtrusionColor = 0xFCFCFC;
  float m_fSkewX = 0, m_fSkewY = 0;
  float m_fRotation = 0;
  ShapeExtrusion* m_pExtrusion = nullptr;          // borrowed from the shape
  ShapeExtrusionView* m_pExtrusionView = nullptr;  // borrowed from the shape
  uint8_t m_bFrontRecessed = 0;
  uint8_t m_bBackRecessed = 0;
  KrRect m_rectBounds{32767, 32767, -32767, -32767};
  KrRect m_rectShape{0, 0, 0, 0};
  ExtrusionCamera m_camera;
  float m_lightFill[3] = {0, 0, 0};
  float m_lightKey[3] = {0, 0, 0};
  uint32_t m_nFlags = 0x80008;
  double m_dAmbient = 0.30517578125;
  double m_dSpecularity = 0.0;
  double m_dDiffusity = 1.0;
  uint8_t m_bLit = 0;
  int32_t m_nRenderMode = 0;  // 0 full, 1 wire frame, 2 bounding cube
  ShapeHeapVector<ExtrusionFaceGroup> m_frontGroups;
  ShapeHeapVector<ExtrusionFaceGroup> m_backGroups;
  ShapeHeapVector<ExtrusionFace> m_sideFaces;
  ShapeHeapVector<ExtrusionPolyPolygon> m_projFront;
  ShapeHeapVector<ExtrusionPolyPolygon> m_projBack;
  ShapeHeapVector<ExtrusionProjectedFace> m_projSides;
  uint8_t m_bFrontVisible = 0;
  uint8_t m_bBackVisible = 0;
  uint8_t m_bHold = 0;  // while set, clearFaces keeps the faces
  uint8_t m_bNoFaceFill = 0;
  // The corners of the flat picture in the outline's placed coordinates
  // (top-left, top-right, bottom-right, bottom-left), set with the faces.
  float m_pictureCorners[4][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};

 private:
  struct Working;
  // Counts points into the cap; false (and the cap marked) past it.
  bool reserve(int64_t points);
  void addFrontFace(const Working* set, int32_t count, float z, int32_t color,
                    const ShapeHeapVector<ExtrusionPoint>* insets, bool front);
  void addSideWalls(const Working* set, int32_t count, float* z, float depth, int32_t faceColor,
                    int32_t sideColor);
  void addRing(const ExtrusionPoint* a, const ExtrusionPoint* b, float za, float zb, int32_t n,
               int32_t color);
  void addBevel(const Working* set, int32_t count, int32_t preset, bool front, float z, float h,
                float w, int32_t color);
  void withBevel(const Working* set, int32_t count, int32_t preset, bool front, float* z, float h,
                 float w, int32_t color);
  bool visible(ExtrusionPoint t[3]) const;
  double shade(const ExtrusionPoint t[3]);
  void projectGroups(ShapeHeapVector<ExtrusionFaceGroup>& groups,
                     ShapeHeapVector<ExtrusionPolyPolygon>* out, uint8_t* visibleFlag, bool front);
  KrPoint toDevice(const KrPoint& p) const;
  void paintGroups(const ShapeHeapVector<ExtrusionPolyPolygon>& list);
  void paintSides();
  void outlineSides(bool front);
  bool mapPicture(const ExtrusionDrawContext& context, KrDib* image, float depth, bool darken);

  int64_t m_nPoints = 0;
  uint8_t m_nHolePreset = 0;  // the outline's polygons 1 and 2 are holes
  bool m_bOverCap = false;
  // The paint in progress.
  const ExtrusionDrawContext* m_pContext = nullptr;
};
