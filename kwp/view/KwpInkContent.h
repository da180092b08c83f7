// KwpInkContent: the content of an ink frame (type 27), a pen drawing made
// with the finger or a stylus, and the view's working object while the user
// draws, highlights, selects with a lasso or erases. It keeps the pen
// settings (mode, colour, width), the points of the stroke, a copy of the
// target's image under the stroke, the lasso or eraser outline and the hit
// region built from it.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/KrRect.h"
#include "graphics/geometry/BInterpolationGenerator.h"
#include "graphics/painter/KrPen.h"
#include "image/KrDib.h"
#include "kwp/base/KwpObject.h"
#include "skia/SkiaRegion.h"

class KrPainter;
class KrViewport;
class KwpPenStroke;

struct KwpInkPoint {
  float x;
  float y;
};

// The hit region of a stroke: closed polygons or paths (non-zero winding)
// turned into a region of device pixels within a clip rectangle. The hit
// index is -1 until a test hits.
class PenRegion : public KwpObject {
 public:
  PenRegion() = default;
  ~PenRegion() override = default;

  void setEmpty();
  // The clip rectangle the region was last built in, or null while the
  // region is empty (nothing was hit, or the shape lay outside the clip).
  const KrRect* getBounds() const { return m_region.isEmpty() ? nullptr : &m_bounds; }
  // The path's pixels inside `rect` (left, top, right, bottom; right and
  // bottom exclusive). False, the region and its bounds kept, for a null
  // path.
  bool setPath(const krskia::SkiaPath* path, const KrRect& rect);
  // The closed polygon through `count` points (x, y pairs), each moved by
  // *offset in x and y alike (null: no offset), inside `rect` as setPath.
  // False, the region and its bounds kept, for no points, a count of 0 or
  // one above kMaxPolygonPoints.
  bool setPolygon(const float* points, int32_t count, const KrRect* rect, const float* offset);
  bool setPolygon(const float* points, int32_t count, KrRect rect, const float* offset) {
    return setPolygon(points, count, &rect, offset);
  }
  bool setPolygon(const KwpInkPoint* points, int32_t count, const KrRect& rect,
                  const float* offset);

  // Replaces the region by the polygon's pixels inside `bounds` (edges
  // included; an empty rectangle: no limit beyond the polygon). False, the
  // region empty, for fewer than three points.
  bool set(const KwpInkPoint* points, int32_t count, const KrRect& bounds);
  // Adds the polygon's pixels (the same rules); false when nothing was added.
  bool add(const KwpInkPoint* points, int32_t count, const KrRect& bounds);
  void clear();
  bool hitTest(int32_t x, int32_t y);
  int32_t hitIndex() const { return m_nHitIndex; }
  bool isEmpty() const { return m_region.isEmpty(); }
  // The region's tight bounds (right and bottom exclusive), or null when empty.
  const krskia::SkiaIRect* getBoundsOrNull() const {
    return m_region.isEmpty() ? nullptr : &m_region.getBounds();
  }
  // Whether the two regions share a pixel.
  bool intersects(const PenRegion& other) const { return m_region.intersects(other.m_region); }
  const krskia::SkiaRegion& region() const { return m_region; }
  krskia::SkiaRegion& region() { return m_region; }

  // Polygons of more points are refused (as many as a stroke records).
  static constexpr int32_t kMaxPolygonPoints = 1 << 20;

 private:
  void setPathClipped(const krskia::SkiaPath& path, const KrRect& clip);

  krskia::SkiaRegion m_region;
  KrRect m_bounds{0, 0, 0, 0};
  int32_t m_nHitIndex = -1;
};

// The outline of a lasso or eraser stroke: the points in order.
struct KwpInkOutline {
  std::vector<KwpInkPoint> points;
};

class KwpInkContent : public KwpObject {
 public:
  enum Mode : uint8_t {
    kPen = 0,
    kPressurePen = 1,
    kPencil = 3,  // a polyline redrawn whole while it grows
    kHighlighter = 4,
    kLine = 7,  // a straight line from the pen-down point
    kLasso = 8,
    kEraser = 9,
  };
  enum Flag : uint8_t {
    kActive = 0x01,  // attached to a target: recording; changes rebuild the pen at once
    kClipSet = 0x02,
    kRegionMode = 0x04,  // the hit region is kept
    kHit = 0x08,         // selected by a region
    kRebuild = 0x10,     // the outline is rebuilt from the pixel points at the next draw
  };
  // A stroke records at most this many points; later moves extend its last
  // segment.
  static constexpr int32_t kMaxPoints = 1 << 20;
  // A lasso stops growing at this many outline points.
  static constexpr int32_t kMaxLassoPoints = 5000;

  // How stored points (document units) become pixels: the converters'
  // resolutions and zoom (hundredths of a percent).
  struct PixelScale {
    int32_t resolutionX = 0;
    int32_t resolutionY = 0;
    int32_t zoom = 0;
    bool operator==(const PixelScale& o) const {
      return resolutionX == o.resolutionX && resolutionY == o.resolutionY && zoom == o.zoom;
    }
  };

  KwpInkContent();
  ~KwpInkContent() override;
  KwpInkContent(const KwpInkContent&) = delete;
  KwpInkContent& operator=(const KwpInkContent&) = delete;

  // Settings.
  void init();
  void setWidth(int32_t width);  // at least 16
  void setColorRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
  void setColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a);  // highlighter: alpha 128
  void setColorRef(uint32_t color);                           // 0x00BBGGRR
  // A grey that shows on the stroke's colour: 200 on dark, 50 on light.
  void setContrastColor();
  void setMode(uint8_t mode);
  // A stored stroke's mode (one a stored stroke cannot have, a selection or
  // an eraser, draws as a pen), colour, width, points, times, pressures and
  // coordinate size, in place of the content's own; false, with the lists
  // left empty, when memory runs out.
  bool takeStroke(const KwpPenStroke& stroke);
  void setActive(bool on);
  // The content's pen at its width converted with its zoom and resolution.
  void rebuildPen();
  // The pen of the current mode and colour at a width in pixels.
  void buildPen(KrPen* pen, int32_t width) const;
  // The pen width in pixels at a zoom (percent) and the content's resolution.
  int32_t penWidthPixels(int32_t zoomPercent) const;

  // Drawing target and clip.
  void setTarget(KrPainter* target) { m_pTarget = target; }
  KrPainter* target() const { return m_pTarget; }
  bool setClipRect(const KrRect* rect);
  void applyClip(bool enter);
  void saveBackground();
  // The target's image back from the backing copy; false without one.
  bool restoreBackground();

  // Region and hits.
  void setRegionMode(bool on);
  void keepRegion(bool on) { setRegionMode(on); }
  void markHit();
  bool isHit() const { return (m_nFlags & kHit) != 0; }
  PenRegion* getRegion() const;
  bool isErasePreviewPending() const { return m_bErasePreview != 0; }
  void setErasePreviewPending(bool on) { m_bErasePreview = on ? 1 : 0; }
  // Set when the stroke was found to meet a region drawn by another content.
  uint8_t hitMark() const { return m_bHitMark; }
  void setHitMark(uint8_t mark) { m_bHitMark = mark; }
  // Builds the outline of a lasso (its recorded points, closed) or eraser
  // (the pen's outline around the given points) and draws it into the
  // target; false in other modes.
  bool buildOutline(const KwpInkPoint* points, int32_t count);
  // Builds (lasso, or the given points with none kept yet) or extends (an
  // eraser or a kept region, by the given points) the hit region; no
  // points empty it. 1 when a region exists afterwards.
  int32_t updateRegion(const KwpInkPoint* points, int32_t count);
  bool hitTest(int32_t x, int32_t y);
  // Whether the stroke's region meets the rectangle (device pixels of the
  // region, right and bottom exclusive); a rectangle without extent is
  // compared with the region's bounds, edges included. An eraser does not
  // count a stroke whose bounds lie wholly inside the rectangle.
  bool hitRect(const KrRect& rect);
  // Whether the stroke, drawn in the device rectangle `rect`, meets the
  // region (device pixels).
  bool regionHit(const PenRegion* region, const KrRect& rect);
  // True when already selected; otherwise, when the stroke meets the
  // region, marks it selected (flag 8) and touched and answers true.
  bool selectByRegion(const PenRegion* region, const KrRect& rect);

  // ---- Recording (pen, highlighter, line, lasso and eraser modes) ----
  // Attaches the target at a zoom (percent): the backing copy of its image
  // for the modes that redraw (pencil, line, lasso, eraser), the highlight
  // layer for the highlighter; the pen selected into the target. False, the
  // target dropped, when either cannot be had.
  bool beginDraw(KrPainter* target, int32_t zoom);
  // Pen down, pen moves and pen up in device pixels, with the time (ms) and
  // pressure (0..255) of each. Moves are ignored while no stroke is in
  // progress; endStroke answers false when not recording.
  bool beginStroke(int32_t x, int32_t y, uint32_t time, int32_t pressure);
  bool addPoint(int32_t x, int32_t y, uint32_t time, int32_t pressure);
  bool endStroke(int32_t x, int32_t y, uint32_t time, int32_t pressure);
  // Draws what the outline gained since the last call.
  void drawIncrement(bool final);
  // The target area the last increment changed (device pixels, right and
  // bottom exclusive; empty when nothing changed): what the view shows.
  const KrRect& dirtyRect() const { return m_dirty; }
  // The recorded points' bounding rectangle (device pixels, edges included).
  void bounds(KrRect* out) const;
  // Converts the recorded points into stored points (document units from
  // the bounds' top-left corner) for a frame rectangle (document units)
  // whose size becomes the stored and the current size. The pixel points
  // and the outline move to the same corner. False without points and for
  // a content that keeps its region (a lasso).
  bool commitStroke(const KrRect& rect);
  // The pixel points and the outline rebuilt from the stored points for a
  // zoom (percent) and frame rectangle (document units); false without
  // stored points.
  bool prepareForZoom(int32_t zoom, const KrRect& rect);
  bool prepareAt(const PixelScale& scale, const KrRect& rect);
  // The device area a stored stroke needs: the pen's reach beyond its
  // points, rounded up to an even number W; half width W / 2, size the
  // device rectangle's plus W. The viewport (null: the rectangle is in
  // pixels) maps the rectangle; the zoom (percent) scales the pen.
  bool strokeExtent(int32_t zoom, const KrRect& rect, const KrViewport* viewport,
                    int32_t* halfWidth, int32_t* width, int32_t* height);
  void endDraw();

  // Stroke.
  void resetStroke();
  void clear();
  // Copies a finished stroke (the point buffer when fromBuffer, else the
  // raw points); a lasso content copies nothing. False when memory fails.
  bool copyFrom(const KwpInkContent& other, bool fromBuffer);
  // Draws the stored stroke (document units from the frame's top-left
  // corner) into the frame rectangle through the viewport (null: one unit a
  // pixel), from `origin` (null: the device rectangle's top-left): a
  // pressure pen with its widths, other pens as a polyline of the smoothed
  // outline. A highlighter composites through the painter's highlight
  // layer unless plain is set. False when there is nothing to draw.
  bool drawStroke(KrPainter* painter, const KrRect& rect, const KrViewport* viewport, bool plain,
                  const KrPoint* origin = nullptr);
  // drawStroke with the painter's own alpha mode as `plain`; while the
  // engine draws for export or print, inside a transparency layer of the
  // painter so that the stroke composites once.
  bool drawInk(KrPainter* painter, const KrRect& rect, const KrViewport* viewport,
               const KrPoint* origin = nullptr);
  // The stored size (document units) the points were recorded in; the
  // stroke scales to the rectangle it is drawn in. 0 keeps the scale 1.
  void setStoredSize(int32_t width, int32_t height) {
    m_strokeParams[0] = width;
    m_strokeParams[1] = height;
  }
  // A new content holding the same stroke, or null.
  KwpInkContent* clone() const;

  // ---- fields ----
  uint32_t m_nOwnerWord = 0;
  KrPainter* m_pTarget = nullptr;  // borrowed, while drawing
  KrPen m_pen;
  KrDib m_background;
  PenRegion* m_pRegion = nullptr;       // owned
  KwpInkOutline* m_pOutline = nullptr;  // owned
  uint8_t m_nFlags = 0;
  uint8_t m_nMode = kPen;
  uint8_t m_nBlue = 255, m_nGreen = 255, m_nRed = 255, m_nAlpha = 255;
  int32_t m_nWidth = 1;
  // The first outline point not drawn yet; -1 while no stroke is in progress.
  int32_t m_nCurrentPoint = -1;
  KrRect m_savedClip;
  KrRect m_clip;
  KrPen* m_pSavedPen = nullptr;  // borrowed: the target's pen before beginDraw
  int32_t m_nZoom = 100;         // percent
  int32_t m_nResolution = 0;     // dots per inch
  // The recorded points (device pixels; after a commit or a rescale, from
  // the frame's top-left corner), with the time (ms) and the pressure
  // (0..255; stored strokes keep theirs here too) of each.
  std::vector<KwpInkPoint> m_rawPoints;
  std::vector<int32_t> m_widths;  // the pressures
  std::vector<uint32_t> m_times;
  // The recorded points' bounds (left, top, right, bottom, edges included);
  // for an eraser, its outline's.
  int32_t m_outlineBounds[4] = {0, 0, 0, 0};
  // The stored size (width, height) and the current size, document units.
  int32_t m_strokeParams[4] = {0, 0, 0, 0};
  std::vector<KwpInkPoint> m_pointBuffer;  // the stored points, document units
  uint8_t m_bErasePreview = 0;
  uint8_t m_bUseOwnAlpha = 1;
  uint8_t m_bHitMark = 0;
  // The straight line's start and end and two further points.
  KwpInkPoint m_shapePoints[4] = {};
  PixelScale m_scale;  // the conversion the pixel points were made with
  KrRect m_dirty;      // see dirtyRect
  // The outline (and widths) of the stroke, made by the stroke generator.
  PenStroke m_stroke;

 private:
  void drawOutline(const KwpInkPoint* points, int32_t count, bool whole);
  void dirtyArea(bool begin);
  void addDirty(float left, float top, float right, float bottom);
  bool appendPoint(int32_t x, int32_t y, uint32_t time, int32_t pressure);
  void feed(int32_t x, int32_t y, uint32_t time, int32_t pressure, bool last);
  void makeDot(const PixelScale& scale);
  void rebuildOutline(const PixelScale& scale);
  void drawOutlineInto(KrPainter* painter, const KrPoint* origin, size_t from);
  // The highlighter's tip: the pen's ink texture at the stroke's first
  // point (and, with `last`, at its last point), turned to the end's
  // direction. Nothing for a pen without an ink texture.
  void drawTips(KrPainter* painter, const KrPen& pen, const KrPoint* origin, bool first,
                bool last) const;
  bool ensureRegion();
  int32_t generatorWidth(const PixelScale& scale) const;
};
