// Smooth shadings and patterns painted by the interpreter: "sh", pattern
// fills and strokes, and the flat-coloured pieces that approximate each
// shading type (the Skia device takes no shading job whole). Every
// approximation is bounded: 64 parameter steps for axial and radial fills,
// depth 5 for function and patch subdivision, a piece budget per shading
// and a tile budget per tiling pattern.
#include <cmath>
#include <cstring>

#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/gfx/PdfGfx.h"
#include "pdf/gfx/PdfGfxState.h"
#include "pdf/gfx/PdfPath.h"
#include "pdf/gfx/PdfPattern.h"

namespace {

constexpr int32_t kColorDelta = 1024;
// Each level cuts a cell into four, so a function shading ends in at most 4^5 = 1024 cells, a 32
// by 32 grid.
constexpr int32_t kMaxDepth = 5;
// The finest division of the axial and radial parameter range. A full ramp from 0 to 65536 over
// the range changes by 1024 a step, which Near still accepts.
constexpr int32_t kSteps = 64;
// Flat pieces one shading may paint (patch meshes of many patches).
constexpr int32_t kMaxPieces = 200000;
// Limit for the tile count of one pattern fill, compared before the first tile is run.
constexpr int64_t kMaxTiles = 20000;

// Matrix product for row vectors: the result applies a first and then b. It is built in a
// temporary, so out may be the same array as a or b.
void Mul(const float* a, const float* b, float* out) {
  float r[6];
  r[0] = a[0] * b[0] + a[1] * b[2];
  r[1] = a[0] * b[1] + a[1] * b[3];
  r[2] = a[2] * b[0] + a[3] * b[2];
  r[3] = a[2] * b[1] + a[3] * b[3];
  r[4] = a[4] * b[0] + a[5] * b[2] + b[4];
  r[5] = a[4] * b[1] + a[5] * b[3] + b[5];
  std::memcpy(out, r, sizeof r);
}

// Inverts an affine matrix, computing in double to limit rounding. For a zero or non-finite
// determinant it returns false and leaves out untouched. Example: [2 0 0 2 10 0] gives [0.5 0 0
// 0.5 -5 0].
bool Invert(const float* m, float* out) {
  double det = double(m[0]) * m[3] - double(m[1]) * m[2];
  if (det == 0 || !std::isfinite(det)) return false;
  double i = 1 / det;
  float r[6] = {float(m[3] * i), float(-m[1] * i), float(-m[2] * i), float(m[0] * i),
                float((m[2] * m[5] - m[3] * m[4]) * i), float((m[1] * m[4] - m[0] * m[5]) * i)};
  std::memcpy(out, r, sizeof r);
  return true;
}

// Compares the first n components one by one; a difference of exactly kColorDelta still passes. n
// must not exceed the components that were filled in, because the rest of a PdfColor may hold
// nothing meaningful.
bool Near(const PdfColor& a, const PdfColor& b, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    if (std::abs(a.c[i] - b.c[i]) > kColorDelta) return false;
  }
  return true;
}

void Average(const PdfColor& a, const PdfColor& b, int32_t n, PdfColor* out) {
  for (int32_t i = 0; i < n; ++i) out->c[i] = (a.c[i] + b.c[i]) / 2;
}

}  // namespace

// ---- resources -----------------------------------------------------------------------------

PdfPattern* PdfGfxResources::findPattern(const char* name) {
  PdfObject obj;
  lookup(&PdfGfxResources::m_patterns, name, &obj, true);
  // An absent name leaves obj null and yields a null pattern. The fetched object is freed right
  // after parsing, so the pattern must not depend on obj itself.
  PdfPattern* p = obj.isNull() ? nullptr : PdfPattern::parse(&obj);
  obj.free();
  return p;
}

// Returns a newly parsed shading which the caller has to delete, as opShFill does, or null when
// the name is absent or parsing fails.
PdfShading* PdfGfxResources::findShading(const char* name) {
  PdfObject obj;
  lookup(&PdfGfxResources::m_shadings, name, &obj, true);
  PdfShading* s = obj.isNull() ? nullptr : PdfShading::parse(&obj);
  obj.free();
  return s;
}

// ---- helpers -------------------------------------------------------------------------------

void PdfGfx::fillPiece(const float* xs, const float* ys, int32_t n, const PdfColor& color,
                       bool evenOdd) {
  // Counts the piece even when it is refused: number 200000 is still painted, 200001 is not.
  // runShading resets the count, so the budget holds for one shading.
  if (++m_shadingPieces > kMaxPieces) return;
  m_state->m_fillColor = color;
  m_out->updateFillColor(m_state);
  m_state->clearPath();
  PdfPath* path = m_state->m_path;
  // clearPath leaves no path when memory runs out; the piece is then skipped.
  if (path == nullptr) return;
  path->moveTo(xs[0], ys[0]);
  for (int32_t i = 1; i < n; ++i) path->lineTo(xs[i], ys[i]);
  m_state->closePath();
  if (evenOdd) {
    m_out->eoFill(m_state);
  } else {
    // This form of fill also outlines the piece with the hairline set in runShading, which closes
    // the seams to its neighbours.
    m_out->fill(m_state, 1, 1);
  }
  m_state->clearPath();
}

// Clips state and device to the shading's box in the current user space. It uses up the current
// path, so a caller that still needs the path must have copied it before.
void PdfGfx::clipToShadingBox(PdfShading* sh) {
  if (!sh->m_hasBBox) return;
  m_state->clearPath();
  PdfPath* path = m_state->m_path;
  if (path == nullptr) return;
  path->moveTo(sh->m_xMin, sh->m_yMin);
  path->lineTo(sh->m_xMax, sh->m_yMin);
  path->lineTo(sh->m_xMax, sh->m_yMax);
  path->lineTo(sh->m_xMin, sh->m_yMax);
  m_state->closePath();
  m_state->clip();
  m_out->clip(m_state);
  m_state->clearPath();
}

// Overwrites the line width, and the painters it calls overwrite the fill colour and the path.
// Callers therefore have to save the graphics state first and restore it afterwards.
void PdfGfx::runShading(PdfShading* sh) {
  m_shadingPieces = 0;
  // Neighbouring pieces are also outlined in their colour (no seams); the
  // outline is a hairline.
  m_state->m_lineWidth = 0;
  m_out->updateLineWidth(m_state);
  switch (sh->getType()) {
    case 1:
      paintFunctionShading(static_cast<PdfFunctionShading*>(sh));
      break;
    case 2:
      paintAxialShading(static_cast<PdfAxialShading*>(sh));
      break;
    case 3:
      // Radial shadings share the axial class but hold six coordinates (x0, y0, r0, x1, y1, r1)
      // where an axial one holds four, so the type decides how m_coords is read.
      paintRadialShading(static_cast<PdfAxialShading*>(sh));
      break;
    case 6:
    case 7:
      paintPatchShading(static_cast<PdfPatchMeshShading*>(sh));
      break;
    default:
      break;
  }
}

// ---- "sh" and pattern fills ----------------------------------------------------------------

void PdfGfx::opShFill(PdfObject* args, int32_t numArgs) {
  if (!args[0].isName() || m_res == nullptr || !m_out->wantsPatternContent()) return;
  PdfShading* sh = m_res->findShading(args[0].name);
  if (sh == nullptr) return;
  // Painting the pieces clears the current path, so a copy is taken now and handed back to the
  // state at the end.
  PdfPath* saved = m_state->m_path != nullptr ? m_state->m_path->copy() : nullptr;
  saveGraphicsState();
  auto finish = [&]() {
    // The restore comes first so that the path is put back into the outer state. The lambda runs
    // on both the normal and the exception path, and deletes the shading once its colours are no
    // longer needed.
    restoreGraphicsState();
    if (saved != nullptr) m_state->setPath(saved);
    delete sh;
  };
  try {
    clipToShadingBox(sh);
    // The state takes over the colour space it is given, while the shading keeps its own and is
    // deleted separately; hence the copy.
    PdfColorSpace* cs = sh->getColorSpace()->copy();
    if (cs != nullptr) {
      // Drops any fill pattern, so that the pieces are filled with the plain colours set for them.
      m_state->setFillPattern(nullptr);
      m_state->setFillColorSpace(cs);
      m_out->updateFillColorSpace(m_state);
      runShading(sh);
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void PdfGfx::fillWithPattern(bool evenOdd) {
  if (!m_out->wantsNonText() || m_state->m_fillPattern == nullptr) return;
  // A device that does not want the pattern's content gets the shape as an ordinary fill, with the
  // pattern still set in the state.
  if (!m_out->wantsPatternContent()) {
    if (evenOdd) {
      m_out->eoFill(m_state);
    } else {
      m_out->fill(m_state, 0, 0);
    }
    return;
  }
  PdfPattern* p = m_state->m_fillPattern;
  if (p->getType() == 1) {
    paintTilingPattern(static_cast<PdfTilingPattern*>(p), false, evenOdd);
  } else {
    paintShadingPattern(static_cast<PdfShadingPattern*>(p), false, evenOdd);
  }
}

void PdfGfx::strokeWithPattern() {
  if (!m_out->wantsNonText() || m_state->m_strokePattern == nullptr) return;
  if (!m_out->wantsPatternContent()) {
    m_out->stroke(m_state);
    return;
  }
  PdfPattern* p = m_state->m_strokePattern;
  if (p->getType() == 1) {
    paintTilingPattern(static_cast<PdfTilingPattern*>(p), true, false);
  } else {
    paintShadingPattern(static_cast<PdfShadingPattern*>(p), true, false);
  }
}

// Limits painting to the shape being filled or stroked. The state and the device are both clipped,
// since the painters later take the clip box from the state. The even-odd rule matters to the
// device call alone; the state gets the same clip for both rules. While a text or mask pattern is
// active no path clip is added for fills.
void PdfGfx::clipForPattern(bool stroke, bool evenOdd) {
  if (stroke) {
    m_state->clipToStrokePath();
    m_out->clipToStrokePath(m_state);
  } else if (!m_textPatternActive && !m_maskPatternActive) {
    m_state->clip();
    if (evenOdd) {
      m_out->eoClip(m_state);
    } else {
      m_out->clip(m_state);
    }
  }
}

// Clips to the shape, switches to the shading's colour space, paints the background, then makes
// pattern space the user space and runs the shading. All of it happens inside a saved state, which
// also keeps the pattern and its shading alive.
void PdfGfx::paintShadingPattern(PdfShadingPattern* pattern, bool stroke, bool evenOdd) {
  PdfShading* sh = pattern->m_shading;
  PdfPath* saved = m_state->m_path != nullptr ? m_state->m_path->copy() : nullptr;
  saveGraphicsState();
  auto finish = [&]() {
    restoreGraphicsState();
    if (saved != nullptr) m_state->setPath(saved);
  };
  try {
    if (sh->m_hasBBox) {
      clipToShadingBox(sh);
      if (saved != nullptr) {
        // Clipping to the box used up the path. A second copy is set so that clipForPattern still
        // finds the shape, while `saved` remains for finish.
        PdfPath* again = saved->copy();
        if (again != nullptr) m_state->setPath(again);
      }
    }
    clipForPattern(stroke, evenOdd);
    PdfColorSpace* cs = sh->getColorSpace()->copy();
    if (cs != nullptr) {
      // `pattern` belongs to the saved state; the current state's copy goes.
      m_state->setFillPattern(nullptr);
      m_state->setFillColorSpace(cs);
      m_out->updateFillColorSpace(m_state);
      // The background fills the path that is still current, so this has to come before clearPath.
      if (sh->m_hasBackground) {
        m_state->m_fillColor = sh->m_background;
        m_out->updateFillColor(m_state);
        m_out->fill(m_state, 0, 1);
      }
      m_state->clearPath();
      // The whole pattern matrix, rotation and skew included (dropping them
      // turned rotated gradients into axis-aligned ones).
      float target[6], inv[6], m[6];
      Mul(pattern->m_matrix, m_baseMatrix, target);
      // The CTM is to become target, so the matrix concatenated is target times the inverse of the
      // present CTM. With target a scale of 2 and a CTM scale of 4, m is a scale of 0.5, and 0.5 *
      // 4 gives 2. If the CTM has no inverse the shading is not run.
      if (Invert(m_state->m_ctm, inv)) {
        Mul(target, inv, m);
        m_state->concatCTM(m[0], m[1], m[2], m[3], m[4], m[5]);
        m_out->updateCTM(m_state, m);
        runShading(sh);
      }
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

// Runs the pattern's content once for each tile that meets the clip box. Colours and clip are set
// once for all tiles, and each tile gets its own matrix relative to the CTM found on entry.
void PdfGfx::paintTilingPattern(PdfTilingPattern* pattern, bool stroke, bool evenOdd) {
  // Pattern space to user space: the pattern matrix over the base matrix,
  // relative to the current CTM.
  float p2d[6], ictm[6], p2u[6], u2p[6];
  Mul(pattern->m_matrix, m_baseMatrix, p2d);
  // The early returns up to the step check come before the path copy and the state save, so they
  // have nothing to undo.
  if (!Invert(m_state->m_ctm, ictm)) return;
  Mul(p2d, ictm, p2u);
  if (!Invert(p2u, u2p)) return;
  float xs = std::fabs(pattern->m_xStep), ys = std::fabs(pattern->m_yStep);
  // A negative step spans the same grid as a positive one, so the magnitudes are used. The negated
  // test rejects NaN as well as zero.
  if (!(xs > 0) || !(ys > 0)) return;
  PdfPath* saved = m_state->m_path != nullptr ? m_state->m_path->copy() : nullptr;
  saveGraphicsState();
  auto finish = [&]() {
    restoreGraphicsState();
    if (saved != nullptr) m_state->setPath(saved);
  };
  try {
    // `pattern` belongs to the saved state; the current state's copy is
    // dropped with the colour change below.
    PdfPatternColorSpace* pcs = static_cast<PdfPatternColorSpace*>(
        stroke ? m_state->m_strokeColorSpace : m_state->m_fillColorSpace);
    // Paint type 2 is an uncoloured pattern: its content takes the colour given with the pattern,
    // expressed in the space under the Pattern space. Other patterns start in the default colour
    // of device gray.
    PdfColorSpace* under =
        pattern->m_paintType == 2 && pcs != nullptr && pcs->getMode() == csPattern ? pcs->getUnder()
                                                                                 : nullptr;
    // Both copies have to be made before the state's spaces are replaced, because `under` belongs
    // to one of them.
    PdfColorSpace* fcs = under != nullptr ? under->copy() : PdfDeviceGrayColorSpace::create();
    PdfColorSpace* scs = under != nullptr ? under->copy() : PdfDeviceGrayColorSpace::create();
    if (fcs == nullptr || scs == nullptr) {
      delete fcs;
      delete scs;
      PdfSetError(-1);
      finish();
      return;
    }
    // Fetched before the colours are overwritten. It is used for filling and stroking alike, since
    // the tile's content may do either.
    PdfColor color = stroke ? m_state->m_strokeColor : m_state->m_fillColor;
    m_state->setFillPattern(nullptr);
    m_state->setStrokePattern(nullptr);
    m_state->setFillColorSpace(fcs);
    m_state->setStrokeColorSpace(scs);
    // By now `under` may point to a freed space, so it serves as a mere flag and must not be
    // dereferenced.
    if (under != nullptr) {
      m_state->m_fillColor = m_state->m_strokeColor = color;
    } else {
      fcs->getDefaultColor(&m_state->m_fillColor);
      scs->getDefaultColor(&m_state->m_strokeColor);
    }
    m_out->updateFillColorSpace(m_state);
    m_out->updateStrokeColorSpace(m_state);
    m_out->updateFillColor(m_state);
    m_out->updateStrokeColor(m_state);
    clipForPattern(stroke, evenOdd);
    m_state->clearPath();
    m_state->m_lineWidth = 0;
    m_out->updateLineWidth(m_state);
    if (m_state->m_clipXMin < m_state->m_clipXMax && m_state->m_clipYMin < m_state->m_clipYMax) {
      // The clip box in pattern space.
      float ux0, uy0, ux1, uy1;
      m_state->getUserClipBBox(&ux0, &uy0, &ux1, &uy1);
      // All four corners are mapped because the pattern matrix may rotate or skew. The box around
      // the results is what the tiles have to cover.
      float cx[4] = {ux0, ux1, ux0, ux1}, cy[4] = {uy0, uy0, uy1, uy1};
      float xMin = 1e30f, yMin = 1e30f, xMax = -1e30f, yMax = -1e30f;
      for (int k = 0; k < 4; ++k) {
        float px = cx[k] * u2p[0] + cy[k] * u2p[2] + u2p[4];
        float py = cx[k] * u2p[1] + cy[k] * u2p[3] + u2p[5];
        xMin = std::min(xMin, px), xMax = std::max(xMax, px);
        yMin = std::min(yMin, py), yMax = std::max(yMax, py);
      }
      const float* b = pattern->m_bbox;
      // Tile i spans b[0] + i * xs to b[2] + i * xs. The margin of 1.5 percent of a step drops
      // tiles that barely touch the clip box. For a clip of 0 to 100, a box of 0 to 10 and a step
      // of 10, i0 = ceil(-0.985) = 0 and i1 = floor(9.985) = 9; without the margin tiles -1 and 10
      // would run too.
      double i0 = std::ceil((xMin - b[2] + 0.015 * xs) / xs);
      double i1 = std::floor((xMax - b[0] - 0.015 * xs) / xs);
      double j0 = std::ceil((yMin - b[3] + 0.015 * ys) / ys);
      double j1 = std::floor((yMax - b[1] - 0.015 * ys) / ys);
      // Kept in double because the indices of a tiny step may not fit an integer. The limit is
      // checked before the loops start.
      double tiles = (i1 - i0 + 1) * (j1 - j0 + 1);
      // Too many tiles (a tiny step over a large area) are not drawn.
      if (i1 >= i0 && j1 >= j0 && tiles <= double(kMaxTiles)) {
        PdfDict* res = pattern->m_resources.isDict() ? pattern->m_resources.dict : nullptr;
        // Tiles run row by row, so where the box is larger than the step a later tile lies over an
        // earlier one.
        for (double j = j0; j <= j1; ++j) {
          for (double i = i0; i <= i1; ++i) {
            float m[6];
            std::memcpy(m, pattern->m_matrix, sizeof m);
            float tx = float(i * xs), ty = float(j * ys);
            // Puts the tile's shift in front of the pattern matrix: the shift is measured in
            // pattern space and so is turned and scaled with it.
            m[4] = tx * m[0] + ty * m[2] + m[4];
            m[5] = tx * m[1] + ty * m[3] + m[5];
            // The tile runs in pattern space: its matrix relative to now.
            float rel[6];
            float dev[6];
            Mul(m, m_baseMatrix, dev);
            // ictm may be reused for every tile because runForm saves and restores the state
            // around the content, so the CTM is the same each time.
            Mul(dev, ictm, rel);
            ++m_formDepth;
            try {
              // Tiles count as nested forms. Content that paints with its own pattern thus stops
              // at depth 20, and the count is lowered again on both paths.
              if (m_formDepth <= kPdfMaxFormDepth) {
                runForm(&pattern->m_content, res, rel, b, false, false, nullptr, false, false,
                        false, nullptr, nullptr);
              }
            } catch (...) {
              --m_formDepth;
              throw;
            }
            --m_formDepth;
          }
        }
      }
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

// ---- function-based ------------------------------------------------------------------------

void PdfGfx::paintFunctionShading(PdfFunctionShading* sh) {
  int32_t n = sh->getColorSpace()->getComponentCount();
  struct Rec {
    PdfGfx* g;
    PdfFunctionShading* sh;
    int32_t n;
    void fill(float x0, float y0, float x1, float y1, const PdfColor* c, int32_t depth) {
      // Corners are stored as (x0,y0), (x1,y0), (x0,y1), (x1,y1). The comparison walks around the
      // cell, hence the index order 0, 1, 3, 2.
      bool flat = depth >= kMaxDepth || (Near(c[0], c[1], n) && Near(c[1], c[3], n) &&
                                         Near(c[3], c[2], n) && Near(c[2], c[0], n));
      if (flat) {
        PdfColor mid;
        sh->getColor((x0 + x1) / 2, (y0 + y1) / 2, &mid);
        const float* m = sh->m_matrix;
        // These corners run around the rectangle, unlike the order in c; taking c's order would
        // make the polygon cross itself. The shading's own matrix then maps them from the domain
        // to user space.
        float px[4] = {x0, x1, x1, x0}, py[4] = {y0, y0, y1, y1}, ux[4], uy[4];
        for (int k = 0; k < 4; ++k) {
          ux[k] = px[k] * m[0] + py[k] * m[2] + m[4];
          uy[k] = px[k] * m[1] + py[k] * m[3] + m[5];
        }
        g->fillPiece(ux, uy, 4, mid, false);
        return;
      }
      float xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
      // A 3 by 3 grid of samples numbered row by row, with the known corners at 0, 2, 6 and 8.
      // Only the five points between them are evaluated anew, and the quarters share them.
      PdfColor e[9];
      e[0] = c[0], e[2] = c[1], e[6] = c[2], e[8] = c[3];
      sh->getColor(xm, y0, &e[1]);
      sh->getColor(x0, ym, &e[3]);
      sh->getColor(xm, ym, &e[4]);
      sh->getColor(x1, ym, &e[5]);
      sh->getColor(xm, y1, &e[7]);
      PdfColor q[4];
      q[0] = e[0], q[1] = e[1], q[2] = e[3], q[3] = e[4];
      fill(x0, y0, xm, ym, q, depth + 1);
      q[0] = e[1], q[1] = e[2], q[2] = e[4], q[3] = e[5];
      fill(xm, y0, x1, ym, q, depth + 1);
      q[0] = e[3], q[1] = e[4], q[2] = e[6], q[3] = e[7];
      fill(x0, ym, xm, y1, q, depth + 1);
      q[0] = e[4], q[1] = e[5], q[2] = e[7], q[3] = e[8];
      fill(xm, ym, x1, y1, q, depth + 1);
    }
  } rec{this, sh, n};
  PdfColor c[4];
  sh->getColor(sh->m_x0, sh->m_y0, &c[0]);
  sh->getColor(sh->m_x1, sh->m_y0, &c[1]);
  sh->getColor(sh->m_x0, sh->m_y1, &c[2]);
  sh->getColor(sh->m_x1, sh->m_y1, &c[3]);
  rec.fill(sh->m_x0, sh->m_y0, sh->m_x1, sh->m_y1, c, 0);
}

// ---- axial ---------------------------------------------------------------------------------

bool PdfGfx::fillShadingAsGradient(PdfAxialShading* sh, bool radial) {
  if (!m_out->handlesShadedFills()) return false;
  if (radial ? !m_out->radialShadingHandlesExtend(m_state, sh)
             : !m_out->axialShadingHandlesExtend(m_state, sh)) {
    return false;
  }
  float xMin, yMin, xMax, yMax;
  m_state->getUserClipBBox(&xMin, &yMin, &xMax, &yMax);
  if (!(xMin <= xMax && yMin <= yMax)) return true;  // nothing to paint
  // The shading has to be announced before any stop is added. A refusal here leaves the state's
  // path and colour as they were.
  if (radial ? !m_out->fillRadialShading(m_state, sh, 0, 1)
             : !m_out->fillAxialShading(m_state, sh, 0, 1)) {
    return false;
  }
  // Stops at even steps of the parameter: the shader joins them linearly,
  // and even steps also catch functions that turn back between the ends.
  const PdfColor saved = m_state->m_fillColor;
  constexpr int32_t kStops = 128;
  // Both ends are included, which makes 129 stops. Stop 64 has s = 0.5, and its colour is taken
  // halfway between m_t0 and m_t1.
  for (int32_t i = 0; i <= kStops; ++i) {
    double s = double(i) / kStops;
    PdfColor c;
    sh->getColor(float(sh->m_t0 + s * (sh->m_t1 - sh->m_t0)), &c);
    m_state->m_fillColor = c;
    m_out->updateFillColor(m_state);
    m_out->addFillColorStop(m_state, float(s));
  }
  m_state->clearPath();
  PdfPath* path = m_state->m_path;
  if (path != nullptr) {
    path->moveTo(xMin, yMin);
    path->lineTo(xMax, yMin);
    path->lineTo(xMax, yMax);
    path->lineTo(xMin, yMax);
    m_state->closePath();
    m_out->fill(m_state, 0, 1);
  }
  m_state->clearPath();
  m_state->m_fillColor = saved;
  m_out->updateFillColor(m_state);
  return true;
}

// Paints the gradient as strips across the axis, each in the average of its end colours, when the
// device does not take it whole.
void PdfGfx::paintAxialShading(PdfAxialShading* sh) {
  if (fillShadingAsGradient(sh, false)) return;
  const int32_t n = sh->getColorSpace()->getComponentCount();
  const float x0 = sh->m_coords[0], y0 = sh->m_coords[1];
  const float dx = sh->m_coords[2] - x0, dy = sh->m_coords[3] - y0;
  float xMin, yMin, xMax, yMax;
  m_state->getUserClipBBox(&xMin, &yMin, &xMax, &yMax);
  if (!(xMin <= xMax && yMin <= yMax)) return;
  double len2 = double(dx) * dx + double(dy) * dy;
  // Returning here also keeps len2 from being zero in the divisions below.
  if (std::fabs(dx) < 0.01f && std::fabs(dy) < 0.01f) return;  // no strips have area
  float cx[4] = {xMin, xMax, xMin, xMax}, cy[4] = {yMin, yMin, yMax, yMax};
  double tMin = 1e30, tMax = -1e30, diag = 0;
  for (int k = 0; k < 4; ++k) {
    // Projects each clip corner onto the axis, with 0 at its start and 1 at its end. For an axis
    // from (0,0) to (100,0) and a box from x = -50 to 200 the range is -0.5 to 2.
    double t = ((cx[k] - x0) * dx + (cy[k] - y0) * dy) / len2;
    tMin = std::min(tMin, t), tMax = std::max(tMax, t);
  }
  diag = std::hypot(double(xMax - xMin), double(yMax - yMin));
  // A side that is not extended ends at the axis. If the box lies wholly beyond such an end the
  // range becomes empty and nothing is painted.
  if (!sh->m_extend0 && tMin < 0) tMin = 0;
  if (!sh->m_extend1 && tMax > 1) tMax = 1;
  if (!(tMin < tMax)) return;
  auto colorAt = [&](double s, PdfColor* c) {
    // Positions beyond the axis take the colour of the nearer end, which is how the extensions get
    // their colour.
    double t = s < 0 ? 0 : s > 1 ? 1 : s;
    sh->getColor(float(sh->m_t0 + t * (sh->m_t1 - sh->m_t0)), c);
  };
  auto pos = [&](int32_t i) { return tMin + (tMax - tMin) * i / kSteps; };
  // The strips run across the axis, long enough to cross the clip box.
  const double len = std::sqrt(len2);
  // Unit vector at right angles to the axis.
  const double nx = -dy / len, ny = dx / len;
  int32_t i = 0;
  PdfColor a;
  colorAt(pos(0), &a);
  // Each strip first tries to reach the end of the range and is halved until its two end colours
  // are near or it is one step wide. Even colours thus need few strips, and there are at most 64.
  while (i < kSteps) {
    int32_t j = kSteps;
    PdfColor b;
    colorAt(pos(j), &b);
    while (j - i > 1 && !Near(a, b, n)) {
      j = (i + j) / 2;
      colorAt(pos(j), &b);
    }
    PdfColor mid;
    Average(a, b, n, &mid);
    double s0 = pos(i), s1 = pos(j);
    double ax = x0 + s0 * dx, ay = y0 + s0 * dy, bx = x0 + s1 * dx, by = y0 + s1 * dy;
    // Half the strip's length: the distance from its start to the middle of the box plus the box's
    // diagonal, so both ends lie outside the box wherever the axis runs.
    double h = diag + std::hypot(ax - (xMin + xMax) / 2, ay - (yMin + yMax) / 2) + 1;
    float px[4] = {float(ax + nx * h), float(bx + nx * h), float(bx - nx * h), float(ax - nx * h)};
    float py[4] = {float(ay + ny * h), float(by + ny * h), float(by - ny * h), float(ay - ny * h)};
    fillPiece(px, py, 4, mid, false);
    // The end colour of this strip starts the next, which leaves no gap and saves an evaluation.
    a = b;
    i = j;
  }
}

// ---- radial --------------------------------------------------------------------------------

void PdfGfx::paintRadialShading(PdfAxialShading* sh) {
  if (fillShadingAsGradient(sh, true)) return;
  const int32_t n = sh->getColorSpace()->getComponentCount();
  const double x0 = sh->m_coords[0], y0 = sh->m_coords[1], r0 = sh->m_coords[2];
  const double x1 = sh->m_coords[3], y1 = sh->m_coords[4], r1 = sh->m_coords[5];
  if (r0 < 0 || r1 < 0) return;
  float fxMin, fyMin, fxMax, fyMax;
  m_state->getUserClipBBox(&fxMin, &fyMin, &fxMax, &fyMax);
  const double xMin = fxMin, yMin = fyMin, xMax = fxMax, yMax = fyMax;
  if (!(xMin <= xMax && yMin <= yMax)) return;
  auto cxAt = [&](double s) { return x0 + s * (x1 - x0); };
  auto cyAt = [&](double s) { return y0 + s * (y1 - y0); };
  auto rAt = [&](double s) { return r0 + s * (r1 - r0); };
  auto colorAt = [&](double s, PdfColor* c) {
    double t = s < 0 ? 0 : s > 1 ? 1 : s;
    sh->getColor(float(sh->m_t0 + t * (sh->m_t1 - sh->m_t0)), c);
  };
  // The farthest clip corner from a centre: a circle at least that large
  // covers the box.
  auto reach = [&](double s) {
    double best = 0;
    const double xs[2] = {xMin, xMax}, ys[2] = {yMin, yMax};
    for (double x : xs) {
      for (double y : ys) best = std::max(best, std::hypot(x - cxAt(s), y - cyAt(s)));
    }
    return best;
  };
  // Sides of the circle polygons.
  const float* m = m_state->m_ctm;
  // Estimates the larger radius in device units from the largest matrix entry, to judge how fine
  // the polygons must be.
  double scale = std::max(std::max(std::fabs(m[0]), std::fabs(m[1])),
                          std::max(std::fabs(m[2]), std::fabs(m[3]))) *
                 std::max(r0, r1);
  int32_t sides = 3;
  if (scale >= 1) {
    // Picks the angle at which a side strays about 0.1 device units from the true arc. For a scale
    // of 100, acos(0.999) is about 0.0447, which gives 70 sides. Below a scale of 1 a triangle
    // does, and 200 is the upper limit.
    double a = std::acos(1 - 0.1 / scale);
    sides = a > 0 ? int32_t(std::min(200.0, M_PI / a)) : 200;
    if (sides < 3) sides = 3;
  }
  // Room for two polygons of up to 200 points each, because a ring holds both circles one after
  // the other. Raising the limit on sides means enlarging these arrays.
  float px[2 * 201 + 8], py[2 * 201 + 8];
  auto circle = [&](double s, float* xs, float* ys, bool reverse) {
    // Rounding or an extension may take the radius just below zero; it is then treated as a point.
    double r = std::max(0.0, rAt(s));
    for (int32_t k = 0; k < sides; ++k) {
      double ang = 2 * M_PI * k / sides * (reverse ? -1 : 1);
      xs[k] = float(cxAt(s) + r * std::cos(ang));
      ys[k] = float(cyAt(s) + r * std::sin(ang));
    }
  };
  const double d = std::hypot(x1 - x0, y1 - y0);
  // One circle lies within the other when the centres are no farther apart than the radii differ.
  // With radii 5 and 20 and centres 10 apart this holds (10 <= 15); with radii 5 and 10 it does
  // not. The small addend absorbs rounding for circles that touch.
  const bool nested = d <= std::fabs(r1 - r0) + 1e-6;
  if (nested) {
    // Rings between neighbouring circles (one inside the other), even-odd.
    int32_t ia = 0;
    PdfColor a;
    colorAt(0, &a);
    // The same search as for axial strips: the interval is halved until its end colours are near
    // or it is one step wide.
    while (ia < kSteps) {
      int32_t ib = kSteps;
      PdfColor b;
      colorAt(1, &b);
      while (ib - ia > 1 && !Near(a, b, n)) {
        ib = (ia + ib) / 2;
        colorAt(double(ib) / kSteps, &b);
      }
      PdfColor mid;
      Average(a, b, n, &mid);
      // Opposite directions: the non-zero fill covers only the ring, and
      // its hairline outline closes the seams to the neighbouring rings.
      circle(double(ia) / kSteps, px, py, false);
      // The second circle is stored right after the first, so polygon c starts at index c * sides.
      circle(double(ib) / kSteps, px + sides, py + sides, true);
      // Two closed polygons in one path.
      if (++m_shadingPieces <= kMaxPieces) {
        m_state->m_fillColor = mid;
        m_out->updateFillColor(m_state);
        m_state->clearPath();
        PdfPath* path = m_state->m_path;
        if (path != nullptr) {
          for (int32_t c = 0; c < 2; ++c) {
            path->moveTo(px[c * sides], py[c * sides]);
            for (int32_t k = 1; k < sides; ++k) path->lineTo(px[c * sides + k], py[c * sides + k]);
            m_state->closePath();
          }
          m_out->fill(m_state, 1, 1);
        }
        m_state->clearPath();
      }
      a = b;
      ia = ib;
    }
    // The extension areas: the inner disc and the area outside the outer circle.
    bool grows = r0 <= r1;
    // When the radius shrinks along the axis, the inner circle is the one at the end, so the
    // meanings of the two extension flags swap.
    bool innerExt = grows ? sh->m_extend0 : sh->m_extend1;
    bool outerExt = grows ? sh->m_extend1 : sh->m_extend0;
    double sInner = grows ? 0 : 1, sOuter = grows ? 1 : 0;
    if (innerExt) {
      PdfColor c;
      colorAt(sInner, &c);
      // The disc uses the same polygon as the edge of the neighbouring ring, so the two meet
      // without a gap.
      circle(sInner, px, py, false);
      fillPiece(px, py, sides, c, false);
    }
    if (outerExt) {
      PdfColor c;
      colorAt(sOuter, &c);
      m_state->m_fillColor = c;
      m_out->updateFillColor(m_state);
      m_state->clearPath();
      PdfPath* path = m_state->m_path;
      if (path != nullptr) {
        // Box and circle form one path under the even-odd rule, which leaves the circle open and
        // fills the rest of the box. Parts of the circle beyond the box would be filled too, but
        // they lie outside the clip.
        path->moveTo(float(xMin), float(yMin));
        path->lineTo(float(xMin), float(yMax));
        path->lineTo(float(xMax), float(yMax));
        path->lineTo(float(xMax), float(yMin));
        m_state->closePath();
        circle(sOuter, px, py, false);
        path->moveTo(px[0], py[0]);
        for (int32_t k = 1; k < sides; ++k) path->lineTo(px[k], py[k]);
        m_state->closePath();
        m_out->eoFill(m_state);
      }
      m_state->clearPath();
    }
    return;
  }
  // Circles side by side (a cone): discs painted in rising s, later ones on
  // top; the extensions go as far as the radius stays positive or the
  // circle covers the clip box.
  double sMin = 0, sMax = 1;
  if (sh->m_extend0) {
    if (r0 < r1) {
      // Going backwards the radius shrinks and reaches zero here. For r0 = 10 and r1 = 30 this is
      // s = -0.5.
      sMin = -r0 / (r1 - r0);
    } else {
      double s = -1;
      // The radius grows or stays equal in this direction, so s is doubled until the circle covers
      // the clip box. With equal radii that may not happen, hence the limit of 16 doublings.
      for (int k = 0; k < 16 && rAt(s) < reach(s); ++k) s *= 2;
      sMin = s;
    }
  }
  if (sh->m_extend1) {
    if (r1 < r0) {
      // The mirror case: the radius falls to zero beyond the end circle. For r0 = 30 and r1 = 10
      // this is s = 1.5.
      sMax = r0 / (r0 - r1);
    } else {
      double s = 2;
      for (int k = 0; k < 16 && rAt(s) < reach(s); ++k) s *= 2;
      sMax = s;
    }
  }
  // The 64 steps are spread over the extended range. With sMin = -0.5 and sMax = 1, step 16 lies
  // at -0.125 and takes the colour of s = 0.
  auto sAt = [&](int32_t i) { return sMin + (sMax - sMin) * i / kSteps; };
  int32_t ia = 0;
  PdfColor a;
  colorAt(sAt(0), &a);
  while (ia < kSteps) {
    int32_t ib = kSteps;
    PdfColor b;
    colorAt(sAt(ib), &b);
    while (ib - ia > 1 && !Near(a, b, n)) {
      ib = (ia + ib) / 2;
      colorAt(sAt(ib), &b);
    }
    // Each interval is painted as the discs of its steps, so that the
    // disc edges follow the circles closely.
    for (int32_t k = ia + 1; k <= ib; ++k) {
      PdfColor c;
      colorAt(sAt(k), &c);
      // Each disc has the colour of its own step, not an average. The next disc covers most of it
      // and leaves the part at the rear visible.
      circle(sAt(k), px, py, false);
      fillPiece(px, py, sides, c, false);
    }
    a = b;
    ia = ib;
  }
}

// ---- patch meshes --------------------------------------------------------------------------

void PdfGfx::paintPatchShading(PdfPatchMeshShading* sh) {
  int32_t count = sh->m_nPatches;
  // Meshes of many patches start at a greater depth, so each patch is split fewer times. Up to 16
  // patches may give 4^5 = 1024 pieces each, more than 128 patches at most 4^2 = 16 each.
  int32_t start = count > 128 ? 3 : count > 64 ? 2 : count > 16 ? 1 : 0;
  // With functions a patch colour is a single parameter value that sh->getColor turns into a
  // colour, so one component is compared and averaged.
  int32_t n = sh->hasFunctions() ? 1 : sh->m_nComps;
  for (int32_t i = 0; i < count && m_shadingPieces <= kMaxPieces; ++i) {
    fillPatch(sh, sh->m_patches[i], n, start);
  }
}

// Splits a patch into four until its corner colours are near or the depth limit is reached, then
// fills its outline in one colour. Depth counts from the start level chosen by paintPatchShading,
// not from zero.
void PdfGfx::fillPatch(PdfPatchMeshShading* sh, const PdfPatch& p, int32_t n, int32_t depth) {
  // Ends the recursion soon after the budget is spent, since the remaining quarters return at
  // once.
  if (m_shadingPieces > kMaxPieces) return;
  bool flat = depth >= kMaxDepth ||
              (Near(p.c[0][0], p.c[0][1], n) && Near(p.c[0][1], p.c[1][1], n) &&
               Near(p.c[1][1], p.c[1][0], n) && Near(p.c[1][0], p.c[0][0], n));
  if (flat) {
    PdfColor c;
    sh->getColor(p.c[0][0], &c);
    if (++m_shadingPieces > kMaxPieces) return;
    m_state->m_fillColor = c;
    m_out->updateFillColor(m_state);
    m_state->clearPath();
    PdfPath* path = m_state->m_path;
    if (path == nullptr) return;
    // Follows the twelve outer control points around the patch, first along row 0, then down
    // column 3, back along row 3 and up column 0. The four inner points have no part in the
    // outline, but they shape the quarters when a patch is split.
    path->moveTo(p.x[0][0], p.y[0][0]);
    path->curveTo(p.x[0][1], p.y[0][1], p.x[0][2], p.y[0][2], p.x[0][3], p.y[0][3]);
    path->curveTo(p.x[1][3], p.y[1][3], p.x[2][3], p.y[2][3], p.x[3][3], p.y[3][3]);
    path->curveTo(p.x[3][2], p.y[3][2], p.x[3][1], p.y[3][1], p.x[3][0], p.y[3][0]);
    path->curveTo(p.x[2][0], p.y[2][0], p.x[1][0], p.y[1][0], p.x[0][0], p.y[0][0]);
    m_state->closePath();
    m_out->fill(m_state, 1, 1);
    m_state->clearPath();
    return;
  }
  // Checked at each split because one mesh can take long. The exception passes through the
  // recursion to the caller that saved the state.
  PdfCheckTimeBudget();
  // de Casteljau halving along rows (j) and then columns (i).
  PdfPatch q[4];
  // For each row, entries 0 to 3 are the left half and 4 to 7 the right one.
  float xh[4][8], yh[4][8];
  for (int32_t i = 0; i < 4; ++i) {
    const float* xs = p.x[i];
    const float* ys = p.y[i];
    // The midpoint of the curve appears in both halves, so they join exactly. The values 0, 0, 8,
    // 8 give 0, 0, 2, 4 and 4, 6, 8, 8.
    auto split = [](const float* v, float* out) {
      float a = (v[0] + v[1]) / 2, b = (v[1] + v[2]) / 2, c = (v[2] + v[3]) / 2;
      float ab = (a + b) / 2, bc = (b + c) / 2, m = (ab + bc) / 2;
      out[0] = v[0], out[1] = a, out[2] = ab, out[3] = m;
      out[4] = m, out[5] = bc, out[6] = c, out[7] = v[3];
    };
    split(xs, xh[i]);
    split(ys, yh[i]);
  }
  // Columns of the halves: for half h (0 left, 1 right) and column j.
  for (int32_t h = 0; h < 2; ++h) {
    for (int32_t j = 0; j < 4; ++j) {
      float cx[4] = {xh[0][4 * h + j], xh[1][4 * h + j], xh[2][4 * h + j], xh[3][4 * h + j]};
      float cy[4] = {yh[0][4 * h + j], yh[1][4 * h + j], yh[2][4 * h + j], yh[3][4 * h + j]};
      float a = (cx[0] + cx[1]) / 2, b = (cx[1] + cx[2]) / 2, c = (cx[2] + cx[3]) / 2;
      float ab = (a + b) / 2, bc = (b + c) / 2, m = (ab + bc) / 2;
      float ox[8] = {cx[0], a, ab, m, m, bc, c, cx[3]};
      a = (cy[0] + cy[1]) / 2, b = (cy[1] + cy[2]) / 2, c = (cy[2] + cy[3]) / 2;
      ab = (a + b) / 2, bc = (b + c) / 2, m = (ab + bc) / 2;
      float oy[8] = {cy[0], a, ab, m, m, bc, c, cy[3]};
      for (int32_t v = 0; v < 2; ++v) {
        // v selects the half along i and h the half along j, so q[1] is the right half of the
        // first rows and q[2] the left half of the last rows. The corner colours below rely on
        // this numbering.
        PdfPatch& t = q[2 * v + h];
        for (int32_t i = 0; i < 4; ++i) {
          t.x[i][j] = ox[4 * v + i];
          t.y[i][j] = oy[4 * v + i];
        }
      }
    }
  }
  // Corner colours: (0,0) (0,3) (3,0) (3,3) = c[0][0] c[0][1] c[1][0] c[1][1].
  PdfColor top, bottom, left, right, centre;
  Average(p.c[0][0], p.c[0][1], n, &top);
  Average(p.c[1][0], p.c[1][1], n, &bottom);
  Average(p.c[0][0], p.c[1][0], n, &left);
  Average(p.c[0][1], p.c[1][1], n, &right);
  Average(top, bottom, n, &centre);
  // Neighbouring quarters get the same colour at a shared corner, so the colour runs on smoothly
  // across the cut.
  q[0].c[0][0] = p.c[0][0], q[0].c[0][1] = top, q[0].c[1][0] = left, q[0].c[1][1] = centre;
  q[1].c[0][0] = top, q[1].c[0][1] = p.c[0][1], q[1].c[1][0] = centre, q[1].c[1][1] = right;
  q[2].c[0][0] = left, q[2].c[0][1] = centre, q[2].c[1][0] = p.c[1][0], q[2].c[1][1] = bottom;
  q[3].c[0][0] = centre, q[3].c[0][1] = right, q[3].c[1][0] = bottom, q[3].c[1][1] = p.c[1][1];
  for (PdfPatch& t : q) fillPatch(sh, t, n, depth + 1);
}
