// KwpInkContent: the content of an ink frame (type 27), a pen drawing made
// with the finger or a stylus, and the view's working object while the user
// draws, highlights, selects with a lasso or erases. It keeps the pen
// settings (mode, colour, width), the points of the stroke, a copy of the
// target's image under the stroke, the lasso or eraser outline and the hit
// region built from it.
#pragma once

#include <cstdint>
#include <vector>

#include "common/KrRect.h"
#include "graphics/BInterpolationGenerator.h"
#include "graphics/KrPen.h"
#include "image/KrDib.h"
#include "kwp/KwpObject.h"

class KrPainter;
class KrViewport;

struct KwpInkPoint {
  float x;
  float y;
};

// The hit region of a stroke outline: a closed polygon (even-odd rule) and
// its bounds. The hit index is -1 until a test hits.
class PenRegion : public KwpObject {
 public:
  // Refuses (false) outlines of fewer than three points.
  bool set(const KwpInkPoint* points, int32_t count, const KrRect& bounds);
  void clear();
  bool hitTest(int32_t x, int32_t y);
  int32_t hitIndex() const { return m_nHitIndex; }
  int32_t count() const { return static_cast<int32_t>(m_points.size()); }

 private:
  std::vector<KwpInkPoint> m_points;
  KrRect m_bounds;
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
    kPencil = 3,
    kHighlighter = 4,
    kLasso = 8,
    kEraser = 9,
  };
  enum Flag : uint8_t {
    kActive = 0x01,  // changes rebuild the pen at once
    kClipSet = 0x02,
    kRegionMode = 0x04,
    kHit = 0x08,
  };
  // A stroke keeps at most this many points.
  static constexpr int32_t kMaxPoints = 1 << 20;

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
  void setActive(bool on);
  void rebuildPen();
  // The pen of the current mode and colour at a width in pixels.
  void buildPen(KrPen* pen, int32_t width) const;

  // Drawing target and clip.
  void setTarget(KrPainter* target) { m_pTarget = target; }
  KrPainter* target() const { return m_pTarget; }
  bool setClipRect(const KrRect* rect);
  void applyClip(bool enter);
  void saveBackground();

  // Region and hits.
  void setRegionMode(bool on);
  void markHit();
  bool isHit() const { return (m_nFlags & kHit) != 0; }
  PenRegion* getRegion() const;
  bool isErasePreviewPending() const { return m_bErasePreview != 0; }
  void setErasePreviewPending(bool on) { m_bErasePreview = on ? 1 : 0; }
  // Builds the outline of a lasso (the raw points) or eraser (the given
  // points) and draws it into the target; false in other modes.
  bool buildOutline(const KwpInkPoint* points, int32_t count);
  // 1 when the region was set from the outline, 0 (region cleared) when not.
  int32_t updateRegion(const KwpInkPoint* points, int32_t count);
  bool hitTest(int32_t x, int32_t y);

  // Stroke.
  bool addPoint(float x, float y, float width, float time);
  void resetStroke();
  void clear();
  void endDraw();
  // Copies a finished stroke (the point buffer when fromBuffer, else the
  // raw points); a lasso content copies nothing. False when memory fails.
  bool copyFrom(const KwpInkContent& other, bool fromBuffer);
  // Draws the stored stroke (document units from the frame's top-left
  // corner) into the frame rectangle through the viewport: the points are
  // smoothed by the stroke's generator, a pressure pen with its widths.
  // A highlighter composites through the painter's highlight layer unless
  // plain is set. False when there is nothing to draw.
  bool drawStroke(KrPainter* painter, const KrRect& rect, const KrViewport* viewport, bool plain);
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
  PenRegion* m_pRegion = nullptr;      // owned
  KwpInkOutline* m_pOutline = nullptr;  // owned
  uint8_t m_nFlags = 0;
  uint8_t m_nMode = kPen;
  uint8_t m_nBlue = 255, m_nGreen = 255, m_nRed = 255, m_nAlpha = 255;
  int32_t m_nWidth = 1;
  int32_t m_nCurrentPoint = -1;
  KrRect m_savedClip;
  KrRect m_clip;
  uint32_t m_nSavedTargetState = 0;
  int32_t m_nZoom = 100;
  int32_t m_nResolution = 0;
  std::vector<KwpInkPoint> m_rawPoints;
  std::vector<float> m_widths;
  std::vector<float> m_times;
  std::vector<float> m_extraA;
  std::vector<float> m_extraB;
  int32_t m_outlineBounds[4] = {0, 0, 0, 0};
  int32_t m_strokeParams[4] = {0, 0, 0, 0};
  std::vector<KwpInkPoint> m_pointBuffer;
  uint8_t m_bErasePreview = 0;
  uint8_t m_bUseOwnAlpha = 1;
  PenStroke m_stroke;  // the smoothed points (and widths) last drawn

 private:
  void drawOutline();
};
