// Text recording of the Skia output device: every shown glyph joins a text
// item (one run of glyphs sharing font, size, matrix, colour, direction and
// clip); the items draw their glyphs from the font's glyph store when the
// list is drawn. Glyphs shown in the clipping modes also gather, in user
// space, into the path that narrows the clip at the end of the text object.
#include <cmath>
#include <cstring>

#include "pdf/base/PdfFoundation.h"
#include "pdf/font/PdfCIDFont.h"
#include "pdf/font/PdfFont.h"
#include "pdf/font/PdfFontProgram.h"
#include "pdf/font/PdfSimpleFont.h"
#include "pdf/gfx/PdfColorSpace.h"
#include "pdf/gfx/PdfGfx.h"
#include "pdf/gfx/PdfGfxState.h"
#include "pdf/gfx/PdfPath.h"
#include "pdf/render/PdfGlyphStore.h"
#include "pdf/render/PdfSkiaOutputDevice.h"
#include "pdf/render/PdfTextItem.h"

namespace {

// Packed 0xBBGGRR of a colour through its space; black without a space.
uint32_t TextColour(PdfColorSpace* cs, const PdfColor* c) {
  if (cs == nullptr) return 0;
  PdfRGB rgb;
  cs->getRGB(c, &rgb);
  return PdfPackRGB(rgb) & 0xFFFFFF;
}

int32_t Trunc(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483647.0) return -INT32_MAX;
  return int32_t(v);
}

// Adds an outline in glyph units to path through m (a, b, c, d, e, f).
void AppendGlyph(PdfPath* path, const PdfGlyphOutline* o, const float* m) {
  const float* p = o->points;
  const float* end = o->points + 2 * o->pointCount;
  auto at = [&](int32_t k, float* ux, float* uy) {
    float gx = p[2 * k], gy = p[2 * k + 1];
    *ux = gx * m[0] + gy * m[2] + m[4];
    *uy = gx * m[1] + gy * m[3] + m[5];
  };
  for (int32_t i = 0; i < o->opCount; ++i) {
    float x1, y1, x2, y2, x3, y3;
    switch (o->ops[i]) {
      case PdfGlyphOutline::kMove:
        if (p + 2 > end) return;
        at(0, &x1, &y1);
        path->moveTo(x1, y1);
        p += 2;
        break;
      case PdfGlyphOutline::kLine:
        if (p + 2 > end) return;
        at(0, &x1, &y1);
        path->lineTo(x1, y1);
        p += 2;
        break;
      case PdfGlyphOutline::kCubic:
        if (p + 6 > end) return;
        at(0, &x1, &y1), at(1, &x2, &y2), at(2, &x3, &y3);
        path->curveTo(x1, y1, x2, y2, x3, y3);
        p += 6;
        break;
      default:
        path->close();
        break;
    }
  }
}

// The device box (x, y, w, h) a glyph at (ox, oy) may cover: the box from
// -0.5 to 2 ems along the advance (substitutes are fitted up to twice their
// width) and from -0.6 to 1.2 ems across it, through m.
void GlyphBox(const float* m, float ox, float oy, int32_t* box) {
  static const float kCorners[4][2] = {{-0.5f, -0.6f}, {2.0f, -0.6f}, {2.0f, 1.2f}, {-0.5f, 1.2f}};
  double l = 1e30, t = 1e30, r = -1e30, b = -1e30;
  for (const auto& c : kCorners) {
    double x = ox + c[0] * m[0] + c[1] * m[2], y = oy + c[0] * m[1] + c[1] * m[3];
    l = x < l ? x : l, r = x > r ? x : r, t = y < t ? y : t, b = y > b ? y : b;
  }
  // Sizes in double before they are held to 32 bits: a glyph under an
  // extreme matrix spans more than the integer range.
  double fl = std::floor(l), ft = std::floor(t);
  box[0] = Trunc(fl), box[1] = Trunc(ft);
  box[2] = Trunc(std::ceil(r) - fl + 1), box[3] = Trunc(std::ceil(b) - ft + 1);
}

}  // namespace

int32_t PdfSkiaOutputDevice::textAngle(int32_t dx, int32_t dy) {
  if (dx > 0) return dy > 0 ? 315 : dy == 0 ? 0 : 45;
  if (dx == 0) return dy > 0 ? 90 : dy == 0 ? 0 : 270;
  return dy > 0 ? 225 : dy == 0 ? 180 : 135;
}

int32_t PdfSkiaOutputDevice::textQuadrant(const float* m) {
  if (std::fabs(double(m[0]) * m[3]) > std::fabs(double(m[1]) * m[2])) return m[3] < 0 ? 0 : 2;
  return m[2] > 0 ? 1 : 3;
}

bool PdfSkiaOutputDevice::runIsLast() const {
  return m_lastRun != nullptr && m_currentList->size() == m_lastRunIndex + 1 &&
         (*m_currentList)[m_lastRunIndex] == m_lastRun;
}

void PdfSkiaOutputDevice::beginString(PdfGfxState* state, PdfString* s) {
  m_pendingText = nullptr;
}

void PdfSkiaOutputDevice::drawChar(PdfGfxState* state, float x, float y, float dx, float dy,
                                   float originX, float originY, uint32_t code, int32_t nBytes,
                                   const uint32_t* unicode, int32_t unicodeLen) {
  PdfFont* font = state->m_font;
  if (font == nullptr || m_state == nullptr) return;
  int32_t render = state->m_render & 7;
  if (render == 3) return;  // invisible
  uint32_t u = unicodeLen > 0 && unicode != nullptr ? unicode[0] : 0;
  if (m_glyphStores == nullptr) {
    m_glyphStores = new PdfGlyphStoreList();
    if (m_glyphStores == nullptr) {
      PdfSetError(-1);
      return;
    }
  }
  PdfGlyphRun run;
  run.font = font;
  PdfGlyphStore* store = m_glyphStores->glyphStoreFor(&run);
  if (store == nullptr) return;  // nothing to draw this font with

  // Glyph space (text units at font size 1) -> user -> device.
  const float* tm = state->m_textMat;
  const float* c = state->m_ctm;
  float fs = state->m_fontSize, hs = state->m_horizScaling;
  float t0 = fs * hs * tm[0], t1 = fs * hs * tm[1], t2 = fs * tm[2], t3 = fs * tm[3];
  float dm[4] = {t0 * c[0] + t1 * c[2], t0 * c[1] + t1 * c[3], t2 * c[0] + t3 * c[2],
                 t2 * c[1] + t3 * c[3]};
  float ux = x - originX, uy = y - originY;
  float gx = ux * c[0] + uy * c[2] + c[4], gy = ux * c[1] + uy * c[3] + c[5];
  if (!std::isfinite(gx) || !std::isfinite(gy) || !std::isfinite(dm[0]) || !std::isfinite(dm[1]) ||
      !std::isfinite(dm[2]) || !std::isfinite(dm[3]))
    return;

  // The clipping modes gather the glyph for the clip in user space.
  if (render >= 4) {
    float upem = 1000, fit = 1;
    const PdfGlyphOutline* o = store->outline(code, u, &upem, &fit);
    if (o != nullptr && upem > 0) {
      float s = 1.0f / upem;
      float m[6] = {t0 * s * fit, t1 * s * fit, t2 * s, t3 * s, ux, uy};
      if (m_textClip == nullptr) m_textClip = new PdfPath();
      if (m_textClip != nullptr) AppendGlyph(m_textClip, o, m);
    }
    if (render == 7) return;  // clip only
  }

  int32_t box[4];
  GlyphBox(dm, gx, gy, box);
  addRunGlyph(state, store, dm, gx, gy, dx, dy, code, u, box, false);
}

void PdfSkiaOutputDevice::addRunGlyph(PdfGfxState* state, PdfGlyphStore* store, const float* dm,
                                      float gx, float gy, float dx, float dy, uint32_t code,
                                      uint32_t u, const int32_t* box, bool type3) {
  const float* c = state->m_ctm;
  int32_t render = type3 ? 0 : state->m_render & 7;
  int32_t ix = Trunc(gx), iy = Trunc(gy);
  if (m_pendingText != nullptr && m_pendingText == m_lastRun && runIsLast()) {
    m_pendingText->addBounds(box);
    m_pendingText->addGlyph(u, code, gx, gy);
    m_runAdvance = m_pendingText->quadrant() & 1 ? iy : ix;
    return;
  }
  uint32_t fill = TextColour(state->m_fillColorSpace, &state->m_fillColor);
  uint32_t strokeColour = TextColour(state->m_strokeColorSpace, &state->m_strokeColor);
  if (type3) {
    // Type 3 glyphs are filled: in the stroke colour when the mode strokes only.
    if ((state->m_render & 3) == 1) fill = strokeColour;
    strokeColour = fill;
  }
  int32_t ddx = Trunc(double(c[0]) * dx + double(c[2]) * dy);
  int32_t ddy = Trunc(double(c[1]) * dx + double(c[3]) * dy);
  int32_t angle = textAngle(ddx, ddy);
  int32_t quadrant = textQuadrant(dm);
  float deviceSize = float(std::sqrt(std::fabs(double(dm[0]) * dm[3] - double(dm[1]) * dm[2])));
  if (deviceSize < 1) deviceSize = 1;

  // Continuation: the glyph goes on the previous run.
  if (runIsLast() && m_lastRun->store() == store && m_lastRun->angle() == angle &&
      m_lastRun->quadrant() == quadrant && std::memcmp(m_runMatrix, dm, sizeof m_runMatrix) == 0 &&
      m_runColour == fill && m_runStrokeColour == strokeColour && m_runRender == render &&
      m_lastRun->clipRect() == nullptr &&
      // The run holds its own references to its paths, so a path of the state
      // at the same address is the same path (the state's record itself is
      // freed at a restore and narrowed in place by a later clip).
      SkiaSamePaths(m_lastRun->clipRecord(), m_state->clipPaths) &&
      std::memcmp(m_runClipRect, m_state->clipRect, sizeof m_runClipRect) == 0 &&
      m_runMask == m_state->softMask && m_runOpacity[0] == state->m_fillOpacity &&
      m_runOpacity[1] == state->m_strokeOpacity && m_runBlend == state->m_blendMode) {
    bool along = false;
    switch (angle) {
      case 0:
      case 45:
      case 315:
        along = m_runAdvance < ix && m_runBaseline == iy;
        break;
      case 90:
        along = m_runAdvance < iy && m_runBaseline == ix;
        break;
      case 270:
        along = m_runAdvance > iy && m_runBaseline == ix;
        break;
      default:
        along = m_runAdvance > ix && m_runBaseline == iy;
        break;
    }
    if (along) {
      m_pendingText = m_lastRun;
      m_runAdvance = quadrant & 1 ? iy : ix;
      m_pendingText->addBounds(box);
      m_pendingText->addGlyph(u, code, gx, gy);
      return;
    }
    // A no-break space that does not go on down a run of text written down
    // the page starts no item of its own.
    if (angle == 90 && u == 0xA0) return;
  }

  bool fillIt = render == 0 || render == 2 || render == 4 || render == 6;
  bool strokeIt = render == 1 || render == 2 || render == 5 || render == 6;
  PdfGlyphRun run;
  run.originX = gx, run.originY = gy;
  std::memcpy(run.matrix, dm, sizeof run.matrix);
  run.size = deviceSize;
  run.font = store->font();
  run.store = store;
  run.flags = PdfGlyphRun::styleBits(run.font->m_flags, fillIt, strokeIt);
  PdfTextItem* item = new PdfTextItem(run, angle, quadrant);
  if (item == nullptr) {
    PdfSetError(-1);
    return;
  }
  item->addBounds(box);
  item->colour = fill;
  item->strokeColour = strokeColour;
  item->lineWidth = state->transformWidth(state->m_lineWidth);
  item->textFlags = (fillIt ? kTextItemFill : 0) | (strokeIt ? kTextItemStroke : 0);
  if (render >= 4) item->setFlag(kItemClippingText);
  if (render != 0) {
    if (fillIt && (m_state->flags & kSkiaFlagFillNonMarking)) item->setFlag(kItemFillNonMarking);
    if (strokeIt && (m_state->flags & kSkiaFlagStrokeNonMarking))
      item->setFlag(kItemStrokeNonMarking);
  } else if (m_state->flags & kSkiaFlagFillNonMarking) {
    item->setFlag(kItemFillNonMarking);
  }
  // Fill-only text draws with the fill opacity; stroked text keeps both.
  item->setFillOpacity(type3 && (state->m_render & 3) == 1 ? state->m_strokeOpacity
                                                           : state->m_fillOpacity);
  item->setStrokeOpacity(fillIt ? state->m_strokeOpacity : state->m_strokeOpacity);
  item->setBlendMode(state->m_blendMode);
  if (!item->setClipRecord(m_state->clipPaths) || !item->addGlyph(u, code, gx, gy)) {
    delete item;
    return;
  }
  appendItem(item);  // joined strips may go first
  unsigned n = unsigned(m_currentList->size());
  if (n == 0 || (*m_currentList)[n - 1] != item) {
    m_pendingText = m_lastRun = nullptr;  // not kept (memory)
    return;
  }
  m_pendingText = m_lastRun = item;
  m_lastRunIndex = n - 1;
  std::memcpy(m_runMatrix, dm, sizeof m_runMatrix);
  m_runColour = fill, m_runStrokeColour = strokeColour, m_runRender = render;
  std::memcpy(m_runClipRect, m_state->clipRect, sizeof m_runClipRect);
  m_runMask = m_state->softMask;
  m_runOpacity[0] = state->m_fillOpacity, m_runOpacity[1] = state->m_strokeOpacity;
  m_runBlend = state->m_blendMode;
  if (quadrant & 1) {
    m_runBaseline = ix, m_runAdvance = iy;
  } else {
    m_runBaseline = iy, m_runAdvance = ix;
  }
}

void PdfSkiaOutputDevice::endString(PdfGfxState* state) {
  if (m_pendingText != nullptr) closeRun(state);
  m_pendingText = nullptr;
}

void PdfSkiaOutputDevice::closeRun(PdfGfxState* state) {
  PdfTextItem* item = m_pendingText;
  if (!runIsLast() || item != m_lastRun || m_state == nullptr) return;
  const float* c = state->m_ctm;
  float ex = state->m_curX * c[0] + state->m_curY * c[2] + c[4];
  float ey = state->m_curX * c[1] + state->m_curY * c[3] + c[5];
  if (std::isfinite(ex) && std::isfinite(ey)) item->setEndPoint(Trunc(ex), Trunc(ey));
  int32_t clip[4];
  if (!itemClip(item->bounds, clip)) {
    // Nothing of the run shows: it never reaches the list.
    m_currentList->remove_last();
    delete item;
    m_pendingText = m_lastRun = nullptr;
    return;
  }
  bool whole = clip[0] == item->bounds[0] && clip[1] == item->bounds[1] &&
               clip[2] == item->bounds[2] && clip[3] == item->bounds[3];
  if (!whole && !item->setClipRect(clip)) {
    PdfSetError(-1);
    m_currentList->remove_last();
    delete item;
    m_pendingText = m_lastRun = nullptr;
  }
}

void PdfSkiaOutputDevice::endTextObject(PdfGfxState* state) {
  if (m_textClip == nullptr) return;
  PdfPath* saved = state->m_path;
  state->m_path = m_textClip;
  try {
    if (m_textClip->getNumSubpaths() > 0) {
      clipPath(state, krskia::SkiaFillType::winding);
    } else if (m_state != nullptr) {
      m_state->clipRect[2] = m_state->clipRect[3] = 0;  // no glyph: nothing shows
    }
  } catch (...) {
    state->m_path = saved;
    throw;
  }
  state->m_path = saved;
  delete m_textClip;
  m_textClip = nullptr;
}

bool PdfSkiaOutputDevice::addType3Glyph(PdfGfxState* state, PdfType3GlyphStore* store, float x,
                                        float y, float dx, float dy, uint32_t code,
                                        const uint32_t* unicode) {
  double rb[4];
  if (!store->recordBounds(code, rb)) return false;
  // Text space (font size 1) -> device, as for every font.
  const float* tm = state->m_textMat;
  const float* c = state->m_ctm;
  float fs = state->m_fontSize, hs = state->m_horizScaling;
  float t0 = fs * hs * tm[0], t1 = fs * hs * tm[1], t2 = fs * tm[2], t3 = fs * tm[3];
  float dm[4] = {t0 * c[0] + t1 * c[2], t0 * c[1] + t1 * c[3], t2 * c[0] + t3 * c[2],
                 t2 * c[1] + t3 * c[3]};
  float gx = x * c[0] + y * c[2] + c[4], gy = x * c[1] + y * c[3] + c[5];
  if (!std::isfinite(gx) || !std::isfinite(gy) || !std::isfinite(dm[0]) || !std::isfinite(dm[1]) ||
      !std::isfinite(dm[2]) || !std::isfinite(dm[3]))
    return true;  // nothing to place
  // The device box of the recorded glyph, a pixel wider each way.
  double l = 1e30, t = 1e30, rr = -1e30, b = -1e30;
  const double s = PdfType3GlyphStore::kScale, o = PdfType3GlyphStore::kOrigin;
  for (int k = 0; k < 4; ++k) {
    double px = (k & 1) ? rb[2] : rb[0], py = (k & 2) ? rb[3] : rb[1];
    double tx = (px - o) / s, ty = (o - py) / s;
    double vx = gx + dm[0] * tx + dm[2] * ty, vy = gy + dm[1] * tx + dm[3] * ty;
    l = vx < l ? vx : l, rr = vx > rr ? vx : rr, t = vy < t ? vy : t, b = vy > b ? vy : b;
  }
  if (!(rr - l < 1e7 && b - t < 1e7)) return true;  // a glyph larger than any page
  int32_t box[4] = {Trunc(std::floor(l)) - 1, Trunc(std::floor(t)) - 1,
                    Trunc(std::ceil(rr) - std::floor(l)) + 3, Trunc(std::ceil(b) - std::floor(t)) + 3};
  addRunGlyph(state, store, dm, gx, gy, dx, dy, code, unicode != nullptr ? unicode[0] : 0, box,
              true);
  return true;
}

namespace {

// Type 3 glyph procedures that show Type 3 text nest at most this deep.
constexpr int32_t kMaxType3Depth = 4;

}  // namespace

void PdfSkiaOutputDevice::drawType3Glyph(PdfGfxState* state, float x, float y, float dx, float dy,
                                         float originX, float originY, uint32_t code,
                                         int32_t nBytes, const uint32_t* unicode,
                                         const float* glyphMatrix) {
  PdfFont* font = state->m_font;
  if (font == nullptr || font->m_type != fontType3 || font->isCIDFont() || m_state == nullptr)
    return;
  if (m_type3Depth >= kMaxType3Depth || (state->m_render & 7) == 3 || (state->m_render & 7) == 7)
    return;
  if (m_glyphStores == nullptr) {
    m_glyphStores = new PdfGlyphStoreList();
    if (m_glyphStores == nullptr) PdfSetError(-1);
  }
  PdfGlyphStore* store = m_glyphStores != nullptr ? m_glyphStores->storeFor(font) : nullptr;
  if (store != nullptr && store->kind() == PdfGlyphStore::kType3) {
    auto* t3 = static_cast<PdfType3GlyphStore*>(store);
    uint8_t kind = t3->glyphKind(code, m_type3Depth);
    if (kind == PdfType3GlyphStore::kEmpty) return;
    if ((kind == PdfType3GlyphStore::kPath || kind == PdfType3GlyphStore::kMask) &&
        addType3Glyph(state, t3, x, y, dx, dy, code, unicode))
      return;
  }
  auto* sf = static_cast<PdfSimpleFont*>(font);
  PdfObject proc;
  sf->getCharProc(int32_t(code), &proc);
  if (!proc.isStream() || sf->m_xref == nullptr) {
    proc.free();
    return;
  }
  // The string's run is this level's; the procedure records on its own.
  PdfTextItem* pending = m_pendingText;
  m_pendingText = nullptr;
  ++m_type3Depth;
  // What the procedure clips stays inside it.
  const SkiaDeviceState* outer = m_state;
  saveState(state);
  const bool saved = m_state != outer;
  PdfGfx* gfx = new PdfGfx();
  try {
    if (gfx != nullptr) {
      float box[4] = {sf->m_fontBBox[0], sf->m_fontBBox[1], sf->m_fontBBox[2], sf->m_fontBBox[3]};
      gfx->initForm(sf->m_xref, this, sf->getResources(), nullptr, box, nullptr, nullptr, nullptr,
                    nullptr);
      PdfGfxState* gs = gfx->getState();
      if (gfx->isOk() && gs != nullptr) {
        // Glyph space -> device: the glyph matrix, placed at (x, y).
        const float* c = state->m_ctm;
        gs->m_ctm[0] = glyphMatrix[0], gs->m_ctm[1] = glyphMatrix[1];
        gs->m_ctm[2] = glyphMatrix[2], gs->m_ctm[3] = glyphMatrix[3];
        gs->m_ctm[4] = x * c[0] + y * c[2] + c[4];
        gs->m_ctm[5] = x * c[1] + y * c[3] + c[5];
        // The glyph inherits the fill colour, or the stroke colour when the
        // mode strokes only.
        bool strokeOnly = (state->m_render & 3) == 1;
        PdfColorSpace* from = strokeOnly ? state->m_strokeColorSpace : state->m_fillColorSpace;
        if (from != nullptr) {
          PdfColorSpace* cs = from->copy();
          if (cs != nullptr) gs->setFillColorSpace(cs);
        }
        gs->m_fillColor = strokeOnly ? state->m_strokeColor : state->m_fillColor;
        gs->m_fillOpacity = strokeOnly ? state->m_strokeOpacity : state->m_fillOpacity;
        gfx->runContent(&proc, false);
      }
    }
  } catch (...) {
    delete gfx;
    if (saved) restoreState(state);
    --m_type3Depth;
    m_pendingText = pending;
    proc.free();
    throw;
  }
  delete gfx;
  if (saved) restoreState(state);
  --m_type3Depth;
  m_pendingText = pending;
  proc.free();
}
