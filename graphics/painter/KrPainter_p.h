// Private to the painter's own files: the entry guard, the outline routing
// and the stroke set-up shared by the shape operations.
#pragma once

#include <agg_conv_dash.h>
#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>

#include <cmath>
#include <new>

#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "graphics/painter/KrSnapStroke.h"

// Runs one painter entry. The geometry library allocates through the engine
// heap and reports exhaustion with std::bad_alloc; the entry then draws
// nothing more, the scan converter and writer are put back in their resting
// state and the entry answers `failed`.
struct KrPainterImpl {
  template <class R, class F>
  static R guard(KrPainter* painter, R failed, F&& body) {
    try {
      return body();
    } catch (const std::bad_alloc&) {
      painter->recover();
      return failed;
    }
  }
  template <class F>
  static void guardVoid(KrPainter* painter, F&& body) {
    try {
      body();
    } catch (const std::bad_alloc&) {
      painter->recover();
    }
  }
};

inline bool KrPenVisible(const KrPen* pen) { return pen != nullptr && pen->isVisible(); }
inline bool KrBrushVisible(const KrBrush* brush) { return brush != nullptr && brush->isVisible(); }

// Routes a finished vertex source: into the collected path for pens that
// collect their outline (joined to its last figure when asked), else into
// the scan converter.
template <class VS>
void KrSendOutline(KrPainter* painter, VS& source, bool join) {
  if (painter->m_pPen != nullptr && painter->m_pPen->collectsPath()) {
    if (join) {
      painter->m_collected.join_path(source, 0);
    } else {
      painter->m_collected.concat_path(source, 0);
    }
    return;
  }
  painter->m_raster.m_rasterizer.addPath(source, 0);
}

// Straight into the scan converter through the shape matrix.
template <class VS>
void KrAddTransformed(KrPainter* painter, VS& source, const agg::trans_affine& m) {
  agg::conv_transform<VS, const agg::trans_affine> t(source, m);
  painter->m_raster.m_rasterizer.addPath(t, 0);
}

template <class VS>
void KrSendTransformed(KrPainter* painter, VS& source, const agg::trans_affine& m, bool join) {
  agg::conv_transform<VS, const agg::trans_affine> t(source, m);
  KrSendOutline(painter, t, join);
}

// Stroke parameters taken from the pen (width, cap, join, miter limit).
struct KrStrokeParams {
  double width = 1;
  uint8_t cap = 0;
  uint8_t join = 0;
  double miterLimit = 2;
  bool snap = false;
};

inline agg::line_join_e KrJoinOf(uint8_t code) {
  switch (code) {
    case 0:
    case 1:
      return agg::miter_join;
    case 2:
      return agg::miter_join_revert;
    case 3:
      return agg::round_join;
    case 4:
      return agg::bevel_join;
    case 5:
      return agg::miter_join_round;
    default:
      return agg::bevel_join;
  }
}

inline agg::line_cap_e KrCapOf(uint8_t code) {
  return code == 1 ? agg::square_cap : (code == 2 ? agg::round_cap : agg::butt_cap);
}

template <class Stroke>
void KrApplyStroke(Stroke& s, const KrStrokeParams& p) {
  s.width(p.width);
  s.line_cap(KrCapOf(p.cap));
  s.line_join(KrJoinOf(p.join));
  s.inner_join(agg::inner_miter);
  s.miter_limit(p.miterLimit);
  s.inner_miter_limit(1.01);
  s.approximation_scale(1.0);
}

template <class VS>
void KrApplyStroke(KrSnapStroke<VS>& s, const KrStrokeParams& p) {
  KrApplyStroke<KrSnapStroke<VS>>(s, p);
  s.pixel_snap(p.snap);
}

// The pen's stroke parameters (cap from wideLineStyle, join for wide pens).
KrStrokeParams KrPenStroke(const KrPainter* painter);

// Strokes `source` (dashed when pairs > 0) through the matrix and routes it;
// a collecting pen receives the bare (dashed) outline instead.
template <class VS>
void KrStrokeOutline(KrPainter* painter, VS& source, const agg::trans_affine& m,
                     const double* dashes, int32_t pairs, const KrStrokeParams& params, bool join) {
  bool collect = painter->m_pPen != nullptr && painter->m_pPen->collectsPath();
  if (dashes != nullptr && pairs > 0) {
    agg::conv_dash<VS> dash(source);
    for (int32_t i = 0; i < pairs && i < 16; ++i) dash.add_dash(dashes[2 * i], dashes[2 * i + 1]);
    dash.dash_start(0);
    if (collect) {
      KrSendTransformed(painter, dash, m, join);
      return;
    }
    KrSnapStroke<agg::conv_dash<VS>> stroke(dash);
    KrApplyStroke(stroke, params);
    KrSendTransformed(painter, stroke, m, false);
    return;
  }
  if (collect) {
    KrSendTransformed(painter, source, m, join);
    return;
  }
  KrSnapStroke<VS> stroke(source);
  KrApplyStroke(stroke, params);
  KrSendTransformed(painter, stroke, m, false);
}

// Integer box a stroke of the source with these parameters covers.
template <class VS>
void KrStrokeBounds(VS& source, const KrStrokeParams& params, int32_t* box) {
  KrSnapStroke<VS> stroke(source);
  KrApplyStroke(stroke, params);
  double x, y, x1 = 1e308, y1 = 1e308, x2 = -1e308, y2 = -1e308;
  stroke.rewind(0);
  unsigned cmd;
  while (!agg::is_stop(cmd = stroke.vertex(&x, &y))) {
    if (!agg::is_vertex(cmd)) continue;
    if (x < x1) x1 = x;
    if (y < y1) y1 = y;
    if (x > x2) x2 = x;
    if (y > y2) y2 = y;
  }
  if (x1 > x2) {
    box[0] = box[1] = box[2] = box[3] = 0;
    return;
  }
  box[0] = KrPoint::truncate(x1);
  box[1] = KrPoint::truncate(y1);
  box[2] = KrPoint::truncate(std::ceil(x2));
  box[3] = KrPoint::truncate(std::ceil(y2));
}

// KrStrokeOutline over a path storage (the stroke snaps when it asks).
inline void KrStrokePath(KrPainter* painter, agg::path_storage& path, const agg::trans_affine& m,
                         const double* dashes, int32_t pairs, const KrStrokeParams& params,
                         bool join) {
  KrStrokeOutline(painter, path, m, dashes, pairs, params, join);
}
