// DrawTarget: the outline of a text effect in document units (twips), with
// the corner quad, rotation and shear an editor applies to it, turned into
// device polygons at a zoom and resolution and painted with a painter: the
// fill and the outline stroke through the painter's path bracket, and the
// classic shadow of the effect (offset, double, perspective or embossed
// copies in shadow colours) from its stored effect blocks. TextMeasurer is
// its owner.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"
#include "graphics/geometry/KrHeapVector.h"

class KrPainter;

// The classic shadow of a text effect, as the shadow format holds it; all
// zero without one. The two middle scales come x to y, then y to x; scales,
// perspective and origin are 16.16 x 1440 / 575.
struct TextEffectShadow {
  uint8_t kind;
  uint8_t direction;
  int32_t color;
  int32_t highlight;
  int32_t offsetX, offsetY;
  int32_t secondOffsetX, secondOffsetY;
  int32_t scaleXToX, scaleXToY, scaleYToX, scaleYToY;
  int32_t perspectiveX, perspectiveY;
  int32_t originX, originY;
  uint16_t weight;
  uint8_t alpha;
};

// The shadow block: the first effect block. Offsets are twips.
struct DrawTargetShadowBlock {
  uint8_t kind = 1;  // 1 offset, 2 double, 3 perspective, 6 embossed; others draw as 1
  // 0x00BBGGRR; with kind 6 and bit 28 set the colour comes from the
  // painter's pen (or brush).
  uint32_t color = 0x808080;
  uint32_t secondColor = 0xCBCBCB;  // kept, not drawn
  double opacity = 1.0;             // kept, not drawn
  int32_t offsetX = 60, offsetY = 60;
  int32_t secondOffsetX = 0, secondOffsetY = 0;
  double sxx = 1, sxy = 0, syx = 0, syy = 1;
  double perspectiveX = 0, perspectiveY = 0;
  int32_t perspectiveDivisor = 256;
  double originX = 0.5, originY = 0.5;  // fractions of the box from its centre
  uint8_t enabled = 0;
};

// The second effect block: stored and copied, not read by the drawing.
struct DrawTargetSecondBlock {
  uint8_t kind = 1;
  double ux = 1, uy = 0, vx = 0, vy = 1;
  int32_t divisor = 256;
  double factorX = 0.5, factorY = 0.5;
};

// The device side of a drawing: resolutions, zoom in hundredths of a
// percent (10,000 = 100 %) and the device offset.
struct DrawTargetScale {
  int32_t resX = 96, resY = 96;
  int32_t zoom = 10000;
  int32_t offsetX = 0, offsetY = 0;
};

// Outline commands, one byte a point: the font engine's move, line and
// curve point (three curve points make one quadratic piece); bit 0 marks
// the last point of a glyph.
enum : uint8_t {
  kDrawTargetLineTo = 2,
  kDrawTargetCurvePoint = 4,
  kDrawTargetMoveTo = 6,
  kDrawTargetGlyphEnd = 1,
};

// The outline in device pixels: points, points per contour, the index of
// the contour that ends each glyph (at least one entry).
struct DrawTargetPolygons {
  KrHeapVector<KrPoint> points;
  KrHeapVector<uint16_t> counts;
  KrHeapVector<int32_t> glyphEnds;
  void clear() {
    points.clear();
    counts.clear();
    glyphEnds.clear();
  }
};

class DrawTargetBase {
 public:
  DrawTargetBase() = default;
  virtual ~DrawTargetBase();
  DrawTargetBase(const DrawTargetBase&) = delete;
  DrawTargetBase& operator=(const DrawTargetBase&) = delete;

  // True when the second zoom changed.
  virtual bool setSecondZoom(int32_t zoom);
  virtual void clearEffectBlocks();
  // Copies of the stored blocks, or the defaults when either is missing.
  virtual void getEffectBlocks(DrawTargetShadowBlock* shadow, DrawTargetSecondBlock* second) const;
  // Stores copies; the shadow-on flag follows the shadow block's enabled
  // byte. False without memory.
  virtual bool setEffectBlocks(const DrawTargetShadowBlock& shadow,
                               const DrawTargetSecondBlock& second);
  // The perspective shadow's projection of device points about the box.
  virtual void projectShadow(KrPoint* points, int32_t count, const KrRect& box, KrRect* bounds);
  virtual bool hasEffectBlocks() const { return m_pShadowBlock != nullptr && m_pSecondBlock != nullptr; }
  // Document units to device pixels.
  virtual void toDeviceSecondZoom(int32_t x, int32_t y, int32_t* outX, int32_t* outY) const;
  virtual void toDevice(KrPoint* points, int32_t count) const;
  virtual void toDevice(KrPoint* point) const;
  virtual void toDevice(int32_t x, int32_t y, int32_t* outX, int32_t* outY) const;
  virtual void popState();
  virtual void zoomAndResolutions(int32_t* zoom, int32_t* resX, int32_t* resY) const;
  virtual void pushState(int32_t resX, int32_t resY, int32_t zoom);
  // Set: the outline stroke leaves out the contours that end a glyph.
  virtual void setTextFlag(uint8_t flag) { m_bTextFlag = flag; }
  virtual int32_t reservedOperation() { return 0; }
  virtual void applyShear();
  virtual void applyRotation();
  virtual void setViewRect(const KrRect& rect, int32_t flag);

  // The editor's transform: rotation in degrees about a centre, shear
  // factors (x from y, y from x), and whether a new outline takes them.
  void setRotation(double degrees, int32_t cx, int32_t cy);
  void setShear(double shearX, double shearY);
  void setTransformFlag(uint8_t flag) { m_bTransform = flag; }
  // Modes 0 and 1 set the y shear from a handle's offset over the quad's
  // width, modes 2 and 3 the x shear over its height; the other becomes 0.
  void setShearFromHandle(int32_t mode, int32_t offset);
  // The angle of a vector in degrees, 0 to 360.
  static double vectorAngle(double dx, double dy);
  // A point turned about the rotation centre by the rotation angle.
  KrPoint rotatePoint(KrPoint p) const;

  const KrRect& bounds() const { return m_box; }
  const KrPoint* quad() const { return m_quad; }
  const KrHeapVector<KrPoint>& outlinePoints() const { return m_points; }
  const KrHeapVector<KrPoint>& referencePoints() const { return m_refPoints; }
  const KrRect& shadowBounds() const { return m_shadowBounds; }
  const KrRect& viewRect() const { return m_view; }
  int32_t secondZoom() const { return m_nSecondZoom; }
  uint8_t shadowOn() const { return m_bShadowOn; }
  uint8_t stateMarker() const { return m_bStateMarker; }

 protected:
  void shearPoint(KrPoint* p) const;

  KrPoint m_quad[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
  double m_dRotation = 0;
  int32_t m_nCentreX = 0, m_nCentreY = 0;
  double m_dShearX = 0, m_dShearY = 0;
  KrRect m_box{0, 0, 0, 0};
  int32_t m_nZoom = 100;  // percent
  int32_t m_nResX = 96, m_nResY = 96;
  int32_t m_nSecondZoom = 100;
  struct SavedState {
    int32_t zoom, resX, resY;
  };
  KrHeapVector<SavedState> m_saved;
  uint8_t m_bTextFlag = 0;
  KrHeapVector<KrPoint> m_points;     // relative to the box's top-left
  KrHeapVector<KrPoint> m_refPoints;  // the same, neither turned nor sheared
  uint8_t m_bStateMarker = 0;
  uint8_t m_bTransform = 0;
  uint8_t m_bShadowOn = 0;
  KrRect m_shadowBounds{0, 0, 0, 0};
  int32_t m_nShadowResX = 96, m_nShadowResY = 96;
  DrawTargetShadowBlock* m_pShadowBlock = nullptr;  // owned
  DrawTargetSecondBlock* m_pSecondBlock = nullptr;  // owned
  KrRect m_view{0, 0, 0, 0};
};

class DrawTarget : public DrawTargetBase {
 public:
  DrawTarget() = default;
  ~DrawTarget() override;

  // Keeps the text (right-to-left runs in display order through the
  // installed reordering) and the font attributes.
  bool setText(const uint16_t* text, int32_t length, int32_t size, uint8_t bold, uint8_t italic);
  // Takes an outline: points and one command byte a point. False for null
  // arrays or without memory (the outline is then empty).
  bool setOutline(const KrPoint* points, const uint8_t* commands, int32_t count,
                  bool keepTransform);
  // Fills the effect blocks from a text effect's shadow record (its first
  // byte the kind, 0 for none) for the effect styles that carry a shadow.
  bool prepareEffectBlocks(KrPainter* painter, int32_t style, const TextEffectShadow& record);
  // Refits the outline to the rectangle's size when the size changed.
  void setViewRect(const KrRect& rect, int32_t flag) override;

  // Paints the outline at (x, y) document units: the fill and the stroke,
  // or with the shadow flag the shadow alone. False when nothing could be
  // drawn.
  virtual bool draw(KrPainter* painter, int32_t x, int32_t y, const DrawTargetScale& scale,
                    int32_t shadow);
  virtual bool strokeOutline(KrPainter* painter, const DrawTargetPolygons& polygons);
  virtual bool fillOutline(KrPainter* painter, const DrawTargetPolygons& polygons);
  virtual bool drawShadow(KrPainter* painter, DrawTargetPolygons& polygons);
  virtual bool buildDevicePolygons(KrPainter* painter, const DrawTargetScale& scale, int32_t x,
                                   int32_t y);

  // The cached device polygons (built by the first draw).
  const DrawTargetPolygons& devicePolygons() const { return m_device; }
  bool needsRebuild() const { return m_bRebuild != 0; }
  const KrHeapVector<uint16_t>& text() const { return m_text; }
  const KrHeapVector<uint8_t>& commands() const { return m_commands; }
  // Where the shadow pass laid the outline out, in twips from the text's
  // own place: the shadow moves count from there.
  void setShadowPlace(int32_t dx, int32_t dy) {
    m_nPlaceX = dx;
    m_nPlaceY = dy;
  }

 private:
  void fitToQuad();
  bool fillMoved(KrPainter* painter, DrawTargetPolygons& polygons, const KrHeapVector<KrPoint>& saved,
                 int32_t dx, int32_t dy, uint32_t color);

  KrHeapVector<uint8_t> m_commands;
  KrHeapVector<uint16_t> m_text;
  int32_t m_nSize = 0;
  uint8_t m_bBold = 0, m_bItalic = 0;
  int32_t m_nOriginX = 0, m_nOriginY = 0;
  DrawTargetPolygons m_device;
  uint8_t m_bRebuild = 1;
  bool m_bHasOutline = false;
  int32_t m_nPlaceX = 0, m_nPlaceY = 0;
};

// Display-order reordering of right-to-left text for setText (the font
// layer installs it): writes count units to out, answers the number written.
void KrInstallDrawTargetReorder(int32_t (*reorder)(const uint16_t* in, int32_t count,
                                                   uint16_t* out, int32_t capacity));
