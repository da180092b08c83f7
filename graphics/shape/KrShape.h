// KrShape: the drawable shape of every document kind. It owns its formats
// (through KrShapeFormat), its preset number, adjust values and custom
// geometry properties, its 3-D and text-path records, and three caches that
// clone never copies: the built geometry and its points, the decoded
// pictures, and the render items of its effects.
//
// The geometry builders see the shape only through KrShapeProps; frames and
// the sheet drawing layer query it through KrShapeDrawable.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"
#include "common/arrays/KrTypedArray.h"
#include "graphics/shape/KrShapeFormat.h"
#include "graphics/shape/KrShapeGeometryData.h"
#include "graphics/shape/KrShapeMath.h"

class CachedPicture;
class KrBrush;
class KrDib;
class KrPainter;
class KrPen;
struct ShapeDrawView;
class ShapeExtrusion;
class ShapeExtrusionModel;
class ShapeExtrusionView;
class ShapeRenderItemList;
struct ShapeRenderItem;
class ShapeTextPath;
struct TransformChain;
class ShapeContourList;
class ShapeOutlineList;
struct ExtrusionDrawContext;

// The passes of a printed shape: device sizes and the offsets that move
// each pass's bounds to the target's corner.
struct ShapePrintPasses {
  int32_t count = 0;
  KrPoint size[2];
  KrPoint offset[2];
};

// The direction code of a vector: 0 none, 1..8 by the signs of dx and dy.
int32_t ShapeDirectionCode(int32_t dx, int32_t dy);

// Three optional clip rectangles, each an owned heap block (null: none).
struct ShapeClipRecord {
  KrRect* rects[3];
  static void destroy(ShapeClipRecord* record);
};

class KrShapeProps {
 public:
  virtual bool isOoxml() const = 0;
  virtual void getAdjustValues(ShapeAdjustValues* out) const = 0;
  virtual KrRect* windowRect() = 0;
  virtual int32_t presetNumber() const = 0;
  virtual bool setArrowSubpaths(int32_t start, int32_t end) = 0;
  virtual int32_t propFlag() const = 0;
  virtual ShapeGeometryData* geometry() = 0;
  virtual void setGeometryWord(uint32_t word) = 0;
  virtual uint32_t geometryWord() const = 0;
  virtual KrTypedArray<KrPoint>* points() = 0;
  virtual KrTypedArray<ShapeCustomProp>* customProps() = 0;

 protected:
  ~KrShapeProps() = default;
};

// The query half of the drawing interface; the drawing operations join it
// with the shape painter.
class KrShapeDrawable {
 public:
  virtual bool effectsDisabled() const = 0;
  virtual bool setEffectsDisabled(bool disabled) = 0;
  virtual bool hasGradientFill() const = 0;
  virtual bool hasVisibleShadow() const = 0;
  virtual bool hasEffectsEnabled() const = 0;
  virtual bool importFlag1() const = 0;

 protected:
  ~KrShapeDrawable() = default;
};

class KrShape : public KrShapeFormat, public KrShapeProps, public KrShapeDrawable {
 public:
  // A shape on the engine heap (the rectangle is not used: the geometry box
  // is set only when the geometry is built). Null when the heap refuses.
  static KrShape* create(int32_t preset, KrRect rect);
  // A rectangle that only fills, with no outline (a table cell's shading,
  // whose borders are drawn as borders). Null when the heap refuses.
  static KrShape* createFill(KrRect rect, const KrFillFormat& fill);
  explicit KrShape(int32_t preset);
  ~KrShape() override;

  int32_t rotation() const override { return m_bRotationEnabled ? m_nRotation : 0; }
  // A deep copy without the caches; null when it cannot be made whole.
  virtual KrShape* clone() const;
  // Adjustment handles of presets (KrShapeAdjust.cpp).
  int32_t applyAdjustHandle(const KrRect& rect, int32_t index, const KrPoint& point) override;
  // The adjustment handles of the preset: how many (at most 8), and where
  // handle index (1 to the count) stands for the rectangle: on its top edge,
  // as far from its left edge as applyAdjustHandle reads the value. False
  // without such a handle or for a rectangle without extent.
  int32_t adjustHandleCount() const;
  bool adjustHandlePoint(const KrRect& rect, int32_t index, KrPoint* out) const;
  bool drawsOutsideFrame() const override;

  // KrShapeProps
  bool isOoxml() const override { return m_bOoxmlSource == 1; }
  void getAdjustValues(ShapeAdjustValues* out) const override { *out = m_adjust; }
  KrRect* windowRect() override { return &m_rectWindow; }
  int32_t presetNumber() const override { return m_nPreset; }
  bool setArrowSubpaths(int32_t start, int32_t end) override;
  int32_t propFlag() const override { return m_bPropFlag; }
  ShapeGeometryData* geometry() override { return &m_geometry; }
  void setGeometryWord(uint32_t word) override { m_nGeometryWord = word; }
  uint32_t geometryWord() const override { return m_nGeometryWord; }
  KrTypedArray<KrPoint>* points() override { return &m_points; }
  KrTypedArray<ShapeCustomProp>* customProps() override { return &m_customProps; }

  // KrShapeDrawable
  bool effectsDisabled() const override { return m_bEffectsEnabled == 0; }
  bool setEffectsDisabled(bool disabled) override;
  bool hasGradientFill() const override { return m_fill.m_nType == kFillGradient; }
  bool hasVisibleShadow() const override { return m_bEffectsEnabled && hasShadow(); }
  bool hasEffectsEnabled() const override { return m_bEffectsEnabled && hasEffects(); }
  bool importFlag1() const override { return (m_nImportFlags & 2) != 0; }

  int32_t effectiveRotation() const;

  // Builds the geometry and its points for a box (twips) at a zoom and
  // resolutions; a 3-D shape also gets its outset geometry.
  virtual void buildGeometry(const KrRect& box, int32_t zoom, int16_t resX, int16_t resY);
  void buildOutsetGeometry(const KrRect& box, int32_t zoom, int16_t resX, int16_t resY);

  // Fill painting: sets the brush up for the shape's fill (kind 0 left in
  // the brush: nothing to fill), and for figures with a shade code.
  void applyFill(const ShapeDrawView* view, KrDib* image, KrBrush* brush, const KrRect& fillRect,
                 KrDib* fallback, bool shadow, bool ownPicture, bool silhouette);
  void applyShadeFill(KrBrush* brush, int32_t code);
  int32_t applyShadeOverlay(KrBrush* brush, int32_t code, uint8_t* opacity);
  // Line painting: the pen of the outline (the null pen: nothing stroked).
  void setupPen(const ShapeDrawView* view, KrPen* pen, bool shadow, bool noOutline,
                bool noOutline2);
  void applyCapJoin(KrPen* pen, int32_t cap, int32_t join);
  // The reach of one arrowhead (selector 1 end, 0 start) in twips.
  void arrowheadSize(double out[4], const KrPen* pen, const ShapeDrawView* view,
                     int32_t selector) const;
  // The shape painter: the built geometry filled and stroked figure by
  // figure; the painter is left as it was found.
  void paintGeometry(const ShapeDrawView* view, KrPainter* painter, int32_t left, int32_t top,
                     int32_t right, int32_t bottom, int32_t originX, int32_t originY,
                     bool pictureThroughGeometry, bool fill);
  void fillBounds(KrRect* out, const KrRect& rect, const ShapeDrawView* view, int32_t originX,
                  int32_t originY) const;
  // The drawing driver: one shape on a painter for a rectangle (twips) at
  // a device origin: text effects, the print route and the effects route
  // (effects and 3-D through their render items) by their own steps, other
  // shapes as their shadow and body.
  void draw(const ShapeDrawView* view, KrPainter* painter, const KrRect& rect, int32_t originX,
            int32_t originY, int32_t flag);
  // Text effects (presets 136 to 175): the shadow copy and the text through
  // the text measurer into the view's painter; 1 when the text (and the
  // shadow, where there is one) was drawn. The driver form prints through
  // the print route while pages are printed.
  uint8_t paintTextEffect(const ShapeDrawView* view, KrDib* image, const KrRect& box,
                          int32_t originX, int32_t originY);
  int32_t drawTextEffect(const ShapeDrawView* view, KrDib* image, const KrRect& rect,
                         int32_t originX, int32_t originY, int32_t flag);
  void drawForPrint(const ShapeDrawView* view, KrPainter* painter, const KrRect& rect,
                    int32_t originX, int32_t originY, int32_t flag);
  // The device sizes and offsets of the print passes of a mode (1 body,
  // 2 shadow, 8 both); answers the number of passes.
  int32_t layoutPrintPasses(const ShapeDrawView* view, const KrRect& rect, int32_t mode,
                            bool picture, ShapePrintPasses* out) const;
  // One print pass: mode 0 or 8 shadow and body, 1 body, 2 shadow, 7 the
  // text effect; with the picture flag a picture shape draws its picture.
  void drawPass(const ShapeDrawView* view, KrPainter* painter, const KrRect& rect, int32_t originX,
                int32_t originY, bool picture, int32_t mode);
  // The shadows only, for shapes in anchored text frames.
  void drawShadows(const ShapeDrawView* view, KrPainter* painter, const KrRect& rect,
                   int32_t originX, int32_t originY, int32_t flag);
  void drawBody(const ShapeDrawView* view, KrPainter* painter, const KrRect& rect, int32_t originX,
                int32_t originY, int32_t flag);
  void draw2D(const ShapeDrawView* view, KrPainter* painter, int32_t left, int32_t top,
              int32_t right, int32_t bottom, int32_t originX, int32_t originY, bool pictureSwitch,
              int32_t passOn);
  int32_t drawPictureFill(const ShapeDrawView* view, KrPainter* painter, const KrRect& rect,
                          int32_t originX, int32_t originY, int32_t passOn);
  void drawFormatShadow(const ShapeDrawView* view, KrPainter* painter, const KrRect& rect,
                        int32_t originX, int32_t originY, int32_t flag);
  // The render-item cache: 1 when the items for the rectangle are ready
  // (made now or kept from an earlier paint for the same view, box and
  // effect records), 0 when the shape is to be drawn directly.
  int32_t prepareEffectItems(const ShapeDrawView* view, KrPainter* painter, const KrRect& rect,
                             int32_t flag);
  // The effect kinds in the order they are rendered (false with 3-D).
  bool effectKinds(KrTypedArray<int32_t>* out) const;
  // The shape drawn offscreen into a new item of kind 1, cropped to what was
  // drawn; null when it cannot be made or is larger than the effect cap.
  ShapeRenderItem* makeContentItem(const ShapeDrawView* view, const KrRect& box, int32_t flag);
  // The extruded body's copy: drawn offscreen by draw3D on the device grid
  // of the rectangle (so it paints the pixels a direct draw paints), cropped
  // to what was drawn; kept for the view, the rectangle and the shape's
  // records. A body larger than the screen gets no copy: the model is held
  // for the paint and the answer is 0 (the driver draws it directly and
  // releases the hold). Answers as prepareEffectItems.
  int32_t prepareBodyItem(const ShapeDrawView* view, KrPainter* painter, const KrRect& rect,
                          int32_t flag);
  ShapeRenderItem* makeBodyItem(const ShapeDrawView* view, const KrRect& rect, const KrRect& box,
                                uint16_t painterFlags, int32_t flag);
  // Clears the model's hold before a direct draw of the body.
  void releaseHeldBody();
  // One effect kind from the content item: the content changed in place
  // (soft edge, inner shadow) or new items appended (glow, outer shadow,
  // reflection). 0 only without a content item.
  int32_t renderEffectItem(ShapeRenderItem* content, const ShapeDrawView* view, const KrRect& box,
                           ShapeRenderItemList* list, int32_t kind);
  // The cached items of a kind (8: all) at the rectangle's place; 1 when
  // there were items to draw.
  int32_t drawRenderItems(const ShapeDrawView* view, KrPainter* painter, const KrRect& rect,
                          int32_t originX, int32_t originY, int32_t kind);
  // A shadow that turns with the shape: the content and the first shadow
  // item, rendered unturned, turned by the content's tag.
  void rotateShadowWithShape(ShapeRenderItem* content, const ShapeDrawView* view,
                             const KrRect& box, ShapeRenderItemList* list);
  void freeRenderItems();
  bool isGeometryCurrent(const KrRect& rect) const;
  // Cached renderings (device rectangles): whether the geometry is to be
  // built again for a paint (never with the flag), whether the picture's
  // decode or the effect rendering no longer fits the rectangle, and the
  // size test of the effect rendering against the rectangle.
  bool needsRebuild(KrPainter* painter, const KrRect& rect, int32_t flag) const;
  bool placementQuery(KrPainter* painter, const KrRect& rect) const;
  bool paintingSizeTest(KrPainter* painter, const KrRect& rect) const;
  // The picture steps: the picture (clip through the geometry or the
  // rectangle) after the fill and line, and the picture clipped to the
  // shape's clip record.
  void drawPicture(const ShapeDrawView* view, KrPainter* painter, int32_t left, int32_t top,
                   int32_t right, int32_t bottom, int32_t originX, int32_t originY, int32_t passOn,
                   int32_t decoded);
  int32_t drawPictureClipped(const ShapeDrawView* view, KrPainter* painter, const KrRect& rect,
                             int32_t originX, int32_t originY, KrPictureFormat* format,
                             uint8_t fast, int32_t flag);
  // Whether the picture, when it is a metafile, is played into the painter
  // as drawing calls: a device that takes text as text, an upright, plain
  // picture. Playing it: nonzero when it was a metafile and played.
  bool playsMetafileInto(KrPainter* painter, int32_t turn, const KrPictureFormat* format) const;
  int32_t playMetafileInto(KrPainter* painter, const KrRect& device, KrPictureFormat* format);

  // The shape once more in one colour: a solid fill (when the fill is
  // visible) and a plain line of the width and alpha.
  void drawSilhouette(const ShapeDrawView* view, KrPainter* painter, const KrRect& rect,
                      int32_t originX, int32_t originY, int32_t lineWidth, int32_t alpha,
                      uint32_t color);

  // Shape pictures: the two picture objects made before drawing, which
  // object an image belongs to, decoding for a device rectangle, the
  // re-decode tests and releasing the decoded data.
  void preparePictures(void* store);
  void attachPicture(KrDib* image, int32_t mode);
  int32_t decodePicture(const ShapeDrawView* view, KrDib* image, const KrRect& rect,
                        KrPictureFormat* format, int32_t mode);
  int32_t preparePictureImage(const ShapeDrawView* view, int32_t left, int32_t top, int32_t right,
                              int32_t bottom, int32_t originX, int32_t originY, int32_t flag);
  bool pictureThroughGeometry() const;
  bool pictureNeedsRerender(const KrRect& rect, CachedPicture* picture) const;
  bool pictureNeedsRedecode(const KrRect& rect) const;
  // The picture is decoded (pixels present) and needs no new decode for the
  // device rectangle: a paint at that size finds it ready.
  bool pictureDecodedFor(const KrRect& rect) const;
  void releasePicture(CachedPicture** slot, KrPictureFormat* format, bool remove, bool forget);
  void releasePictures(bool remove, bool forget);
  void freeClipRects();
  // The clip record made from copies of the rectangles (the second and third
  // only when given and not empty); an absent or empty clip keeps the old
  // record.
  void setClipRects(const KrRect* clip, const KrRect* second, const KrRect* third);

  // Frame helpers of the frames that hold the shape (KrShapeFrameQueries.cpp).
  // How far a frame showing the shadow widens; (0, 0) without a visible one.
  KrPoint shadowOffset() const;
  // A flipped line or connector: its rectangle moved to the flipped anchor
  // (a1, a2: the new left and top before the shift; a3, a4: the right and
  // bottom the flip mirrors about); 1, or 0 for other presets (untouched).
  int32_t mirrorLineRect(int32_t a1, int32_t a2, int32_t a3, int32_t a4, KrRect* rect, int32_t* dx,
                         int32_t* dy) const;
  // Whether a flipped line's ends lie more than 30 twips apart along the
  // flips asked for.
  bool isFlippedLine(bool horizontal, bool vertical) const;
  // Points first .. first + count - 1 (count shortened to what is there and
  // written back) in a new zeroed engine-heap block; 0 when none or no memory.
  static int32_t copyPointRange(const KrPoint* points, int32_t pointCount, KrPoint** out,
                                int32_t first, int32_t* count);
  // The text rectangle (per mille) mirrored left to right when exactly one
  // flip is set; a vertical flip is a horizontal one turned by 180 degrees.
  void mirrorWindowRect(KrRect* rect) const;
  // The text rectangle mapped into the box, mirrored as above or not.
  KrRect windowRectInBox(int32_t left, int32_t top, int32_t right, int32_t bottom) const;
  KrRect windowRectInBoxUnflipped(int32_t left, int32_t top, int32_t right, int32_t bottom) const;
  // Whether the document point (left + dx, top + dy) lies in the frame once
  // the frame's turn is undone, measured on the current view's screen.
  bool hitTestFrame(int32_t dx, int32_t dy, int32_t left, int32_t top, int32_t right,
                    int32_t bottom) const;
  // Open outlines (arcs, brackets, lines) that keep no fill.
  void clearFillForOpenPresets();
  bool isOpenPreset() const;

  // Whether the shape's own picture is painted on a 3-D body: it has 3-D or
  // an extrusion with depth.
  bool pictureOn3D() const;
  bool usesEffectsRoute() const {
    return ((m_bEffectsEnabled && hasEffects()) || has3D()) && m_bEffectsLocal;
  }
  bool isLineOrConnector() const { return m_nPreset == 20 || (m_nPreset >= 32 && m_nPreset <= 40); }
  void ensureExtrusion();
  void removeExtrusion();

  // Adjust values and small operations.
  void setAdjustValue(int32_t index, int32_t value);
  void setAdjustValues(const ShapeAdjustValues& block) { m_adjust = block; }
  int32_t clearAdjustValues();
  bool isTextEffect() const;
  bool isCalloutOrConnector() const;
  void clearCustomProps();
  // Appends a custom geometry property; the shape takes ownership of the
  // data of the owned kinds (1 block, 2/3/4/7 typed arrays made with new).
  bool addCustomProp(uint16_t kind, void* data);
  KrRect drawBox(const KrRect& box) const;
  // The 3-D state: effects enabled, flag 4, an extrusion record and a model,
  // a fill or a picture, a preset that takes a body, and not a picture seen
  // straight on (that one draws flat).
  bool has3D() const;
  bool presetAllows3D() const;
  bool presetAllowsBevel() const;
  bool isViewUnrotated() const;
  bool isFlatPictureView() const;
  bool hasBevel() const;
  // The 3-D drawing mode 0 to 5: which geometry and faces the extrusion
  // takes and whether the flat picture is mapped on its front.
  int32_t drawMode3D() const;
  // The extrusion outline: the built geometry (the outset geometry unless
  // the drawing mode is 5) flattened into closed polygons in twips; false
  // when the outline passes the point or polygon caps (the shape then draws
  // flat). The contours made from the polygons (each closed by its first
  // point again), owned by the caller; null without memory.
  bool flattenGeometry(ShapeOutlineList* list, int32_t widthPx, int32_t heightPx) const;
  // The body: the outline of the geometry built for box (the shape's box
  // grown by -shift) flattened, placed and handed to the model, then the
  // model projected. A body past the caps keeps no faces (drawn flat).
  void buildExtrusion(const KrRect& box, int32_t widthPx, int32_t heightPx, const KrPoint& shift);
  // Moves the polygons about the box centre, mirrors and turns them as the
  // shape; the bounds for the camera and the reference point the projected
  // body is placed at. The corner list follows without the mirroring.
  void placeOutlines(const KrRect& box, ShapeOutlineList* polygons, KrRect* bounds,
                     int32_t* rotation, KrPoint* reference,
                     ShapeOutlineList* corners = nullptr) const;
  void fillExtrusionModel(const KrRect& box, ShapeOutlineList* polygons, const KrPoint& shift);
  void updateExtrusionBounds();
  bool hasExtrusionFaces() const;
  // The 3-D drawing: the model painted and the flat shape mapped on its
  // front face, by the 3-D drawing mode; flat without a body.
  void draw3D(const ShapeDrawView* view, KrPainter* painter, int32_t left, int32_t top,
              int32_t right, int32_t bottom, int32_t originX, int32_t originY, bool pictureSwitch,
              int32_t passOn);
  // The flat shape drawn offscreen and mapped onto the body's visible face;
  // 0 when nothing was mapped.
  int32_t drawFlatOnModel(const ShapeDrawView* view, KrPainter* painter, const KrRect& box,
                          const ExtrusionDrawContext& context);
  ShapeContourList* buildContours(const ShapeOutlineList& outlines) const;
  // count points from start, shortened to what is there; null when none.
  static const KrPoint* copyPointRun(const KrTypedArray<KrPoint>& points, int32_t start,
                                     int32_t* count);

  // Queries of frames and layout: the text rectangle for a box (stored in
  // m_rectWindow, per mille of the box) and the same clamped to the box in
  // the box's units, how far the painting reaches, whether the outline is
  // closed, whether the 3-D settings change anything, the picture state.
  void computeTextRect(const KrRect& box);
  KrRect textRectInBox(const KrRect& box) const;
  KrRect computeVisualBounds(const KrRect& box, bool picture) const;
  KrRect arrowheadExtents() const;
  KrRectF visualBoundsF(const KrRect& box) const;
  // 1 with the device size and the fine offset of the bounds, 0 when they
  // map to less than a pixel, 2 when they are empty (outputs untouched).
  virtual int32_t visualBounds(const ShapeDrawView* view, KrPoint* size, KrPoint* offset,
                               const KrRect& box, int32_t flag) const;
  // Everything the shape paints for the box with its shadow, effects and
  // extruded body; with the flag set a 3-D shape answers its body alone.
  KrRectF outerBounds(const KrRect& box, int32_t flag) const;
  // The reach of a 3-D body for the box, relative to its top-left corner:
  // the body of a plain rectangle with the shape's depth, bevels counted as
  // depth, grown by the line. The box moved to the origin when no body
  // comes out.
  KrRect extrusionBounds(const KrRect& box) const;
  // visualBounds without its flag: the device size and fine offset of the
  // extrusion model's rectangle.
  int32_t extrusionVisualBounds(const ShapeDrawView* view, KrPoint* size, KrPoint* offset,
                                const KrRect& box) const;
  // How far the DrawingML effects reach (twips): the visual bounds grown by
  // the glow, moved and scaled for the outer shadow and mirrored for the
  // reflection, as their renderers place their items.
  KrRectF effectBounds(const KrRect& box) const;
  // The classic shadow. Its kind (type + 1 for types 0 to 7, else 0) and
  // direction code (0 to 21); the chains that place its first and second
  // copy, in document units (boundsMode 1) or in device pixels for the view
  // and origin (boundsMode 0); the extent of a box turned by an angle.
  int32_t shadowKind() const;
  int32_t shadowDirection() const;
  void buildShadowChains(TransformChain* first, TransformChain* second, const KrRect& box,
                         int32_t boundsMode, const ShapeDrawView* view,
                         const KrPoint* origin) const;
  static KrPoint rotatedExtent(const KrRect& box, float cosA, float sinA);
  // The bounds of the shadow's first copy (twips), the box grown by the
  // line; the visual bounds without a visible shadow.
  KrRect shadowBounds(const KrRect& box, bool wholeLine = false) const;
  // The same for the second copy of double and emboss shadows (the first
  // copy's chain answers for the other kinds).
  KrRect shadowCopyBounds(const KrRect& box, bool wholeLine, bool second) const;
  // One shadow copy: the outline (device points with the origin added)
  // through the chain with the selected brush and pen. A copy with a point
  // that has no image under the chain's perspective is not drawn.
  void paintShadow(const ShapeDrawView* view, KrPainter* painter, TransformChain* chain,
                   int32_t originX, int32_t originY, const KrPoint* points, int32_t count);
  // The outer outline the shadows of some presets use instead of their own
  // segments; false for the other presets.
  bool shadowSegments(KrTypedArray<GeometrySegment>* list) const;
  bool isExtrusionFlat() const;
  bool isClosedOutline() const;
  virtual bool hasPicture(bool* drawable) const;
  virtual bool pictureIsMetafile() const;
  // Six queries answered 0, "no answer", for every shape: their callers go
  // on with their own handling.
  int32_t queryPoint(const KrPoint&) { return 0; }
  int32_t queryAt(int32_t, int32_t, uint8_t*, int32_t) { return 0; }
  int32_t queryState() { return 0; }
  int32_t queryLayout(const int32_t*) { return 0; }
  int32_t queryMode(int32_t, int32_t) { return 0; }
  int32_t queryPoints(KrPoint*, KrPoint*, int32_t) { return 0; }

  uint8_t m_bEffectsLocal = 1;
  uint8_t m_bEffectsEnabled = 1;
  uint8_t m_bRotationEnabled = 1;
  ShapeAdjustValues m_adjust;
  KrRect m_rectFrame{0, 0, 0, 0};
  ShapeClipRecord* m_pClipRects = nullptr;  // owned
  KrRect m_rectDraw{0, 0, 0, 0};
  KrRect m_rectWindow{0, 0, 1000, 1000};
  uint32_t m_nFlags = 0;                             // value 4: 3-D records and a model
  ShapeExtrusionModel* m_pExtrusionModel = nullptr;  // owned
  KrTypedArray<ShapeCustomProp> m_customProps;
  uint8_t m_bDocxFlag = 0;
  ShapeTextPath* m_pTextPath = nullptr;  // owned
  uint8_t m_bPresetVariant = 0;
  int32_t m_nEndArrowSubpath = -1;
  int32_t m_nStartArrowSubpath = -1;
  int8_t m_bPropFlag = 0;
  ShapeGeometryData m_geometry;
  uint32_t m_nGeometryWord = 0;
  KrTypedArray<KrPoint> m_points;
  uint8_t m_bPointsFlag = 0;
  int32_t m_nPreset;
  ShapeExtrusion* m_pExtrusion = nullptr;          // owned
  ShapeExtrusionView* m_pExtrusionView = nullptr;  // owned
  CachedPicture* m_pPictureCache = nullptr;        // owned, through the picture hooks
  CachedPicture* m_pFillPicture = nullptr;         // owned, through the picture hooks
  ShapeRenderItemList* m_pRenderItems = nullptr;   // owned
  ShapeGeometryData m_geometryOutset;
  KrTypedArray<KrPoint> m_pointsOutset;
  uint8_t m_bPointsOutsetFlag = 0;
  uint16_t m_nImportFlags = 0;
  // Set while the render items of a silhouette paint are made.
  uint8_t m_bSilhouetteItems = 0;

 private:
  bool copyCustomPropsTo(KrShape* to) const;
  void paintSilhouette(const ShapeDrawView* view, KrPainter* painter, const KrRect& rect,
                       int32_t originX, int32_t originY, int32_t lineWidth, int32_t alpha,
                       uint32_t color, bool keepLineStyle);
};

constexpr uint32_t kShapeHas3D = 4;
