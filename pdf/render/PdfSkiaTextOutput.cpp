// Glyph drawing of the Skia output device: each glyph's outline is taken
// from the font's program (its cached outline in font units), placed by the text rendering matrix
// into user space and added to the string's path; at the end of the string the path is painted as
// the render mode asks. Composite fonts without a program draw with an installed CJK face through
// their Unicode values.
#include <cstring>

#include "pdf/base/PdfFoundation.h"
#include "pdf/font/PdfCIDFont.h"
#include "pdf/font/PdfFont.h"
#include "pdf/font/PdfFontProgram.h"
#include "pdf/font/PdfSimpleFont.h"
#include "pdf/gfx/PdfGfx.h"
#include "pdf/gfx/PdfGfxState.h"
#include "pdf/gfx/PdfPath.h"
#include "pdf/render/PdfSkiaOutputDevice.h"

namespace {

// Installed faces for composite fonts that bring no program.
const char kCjkFace[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
const char kKoreanFace[] = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";

// The substitute face of a composite font, kept with the font.
class SubstituteFace : public PdfFontDeviceData {
 public:
  explicit SubstituteFace(PdfFontProgram* p) : program(p) {}
  ~SubstituteFace() override { delete program; }
  PdfFontProgram* program;  // owned, may be null (nothing to draw with)
};

PdfFontProgram* SubstituteFor(PdfCIDFont* font) {
  if (font->m_deviceData == nullptr) {
    bool korean = std::strcmp(font->m_collection, "Adobe-Korea1") == 0;
    PdfFontProgram* p = PdfFontProgram::fromFile(korean ? kKoreanFace : kCjkFace);
    if (p == nullptr && korean) p = PdfFontProgram::fromFile(kCjkFace);
    if (p != nullptr) p->setBudget(font->m_glyphBudget);
    font->m_deviceData = new SubstituteFace(p);
    if (font->m_deviceData == nullptr) {
      delete p;
      return nullptr;
    }
  }
  return static_cast<SubstituteFace*>(font->m_deviceData)->program;
}

// The program and glyph index that draw a code of the font; false when the
// font has nothing to draw it with.
bool FindGlyph(PdfFont* font, uint32_t code, const uint32_t* unicode, int32_t unicodeLen,
               PdfFontProgram** program, uint32_t* gid) {
  if (!font->isCIDFont()) {
    auto* sf = static_cast<PdfSimpleFont*>(font);
    if (sf->m_program == nullptr || font->m_glyphMap == nullptr) return false;
    *program = sf->m_program;
    *gid = font->m_glyphMap[code & 0xFF];
    if (*gid == 0 && unicodeLen > 0 && font->m_programKind == kPdfProgramBuiltin)
      *gid = sf->m_program->glyphOfUnicode(unicode[0]);
    return *gid != 0;
  }
  auto* cf = static_cast<PdfCIDFont*>(font);
  if (cf->m_program != nullptr) {
    *program = cf->m_program;
    if (font->m_glyphMap != nullptr) {
      *gid = code < uint32_t(font->m_glyphMapLen) ? font->m_glyphMap[code] : 0;
      if (*gid != 0 && font->getWMode() == 1) *gid = cf->m_program->mapToVertGID(*gid);
    } else {
      *gid = code;  // CFF: CID-keyed programs take the CID, others are identity
    }
    return *gid != 0;
  }
  PdfFontProgram* sub = SubstituteFor(cf);
  if (sub == nullptr || unicodeLen < 1 || cf->m_toUnicode == nullptr) return false;
  *program = sub;
  *gid = sub->glyphOfUnicode(unicode[0]);
  if (*gid != 0 && font->getWMode() == 1) *gid = sub->mapToVertGID(*gid);
  return *gid != 0;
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

}  // namespace

void PdfSkiaOutputDevice::beginTextString(PdfGfxState* state, PdfString* s) {
  if (m_textPath == nullptr) m_textPath = new PdfPath();
}

void PdfSkiaOutputDevice::drawGlyph(PdfGfxState* state, float x, float y, float dx, float dy,
                                    float originX, float originY, uint32_t code, int32_t nBytes,
                                    const uint32_t* unicode, int32_t unicodeLen) {
  PdfFont* font = state->m_font;
  if (font == nullptr || m_textPath == nullptr || m_state == nullptr) return;
  int32_t render = state->m_render & 7;
  if (render == 3) return;  // invisible
  PdfFontProgram* program = nullptr;
  uint32_t gid = 0;
  if (!FindGlyph(font, code, unicode, unicodeLen, &program, &gid)) return;
  const PdfGlyphOutline* o = program->outline(gid);
  if (o == nullptr) return;
  // Glyph units -> text space -> user space.
  float upem = program->unitsPerEm();
  float s = state->m_fontSize / upem;
  float sx = s * state->m_horizScaling, sy = s;
  // A substitute's glyph is fitted to the width the file gives for it, so
  // that words keep their length (within a factor of two either way).
  if (!font->isCIDFont() && font->m_programKind == kPdfProgramBuiltin && o->advance > 0) {
    auto* sf = static_cast<PdfSimpleFont*>(font);
    float want = sf->getWidth(int32_t(code & 0xFF));
    if (sf->m_hasWidths && sf->m_substituted && want > 0) {
      float fit = want * upem / o->advance;
      if (fit < 0.5f) fit = 0.5f;
      if (fit > 2.0f) fit = 2.0f;
      sx *= fit;
    }
  }
  const float* tm = state->m_textMat;
  float m[6] = {sx * tm[0], sx * tm[1], sy * tm[2], sy * tm[3], x - originX, y - originY};
  if (render != 7) AppendGlyph(m_textPath, o, m);
  if (render >= 4) {
    if (m_textClip == nullptr) m_textClip = new PdfPath();
    if (m_textClip != nullptr) AppendGlyph(m_textClip, o, m);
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

void PdfSkiaOutputDevice::endTextString(PdfGfxState* state) {
  if (m_textPath == nullptr) return;
  if (m_textPath->getNumSubpaths() > 0) paintTextPath(state);
  delete m_textPath;
  m_textPath = nullptr;
}

void PdfSkiaOutputDevice::paintTextPath(PdfGfxState* state) {
  int32_t render = state->m_render & 7;
  // Modes 4 to 6 also add the glyphs to the clip; the clip is not kept.
  bool fillIt = render == 0 || render == 2 || render == 4 || render == 6;
  bool strokeIt = render == 1 || render == 2 || render == 5 || render == 6;
  PdfPath* saved = state->m_path;
  state->m_path = m_textPath;
  try {
    if (fillIt) fillPath(state, krskia::SkiaFillType::winding, 0, 1);
    if (strokeIt) stroke(state);
  } catch (...) {
    state->m_path = saved;
    throw;
  }
  state->m_path = saved;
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
  auto* sf = static_cast<PdfSimpleFont*>(font);
  PdfObject proc;
  sf->getCharProc(int32_t(code), &proc);
  if (!proc.isStream() || sf->m_xref == nullptr) {
    proc.free();
    return;
  }
  // The string's path is this level's; the procedure paints on its own.
  PdfPath* pending = m_textPath;
  m_textPath = nullptr;
  ++m_type3Depth;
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
        if (state->m_fillColorSpace != nullptr) {
          PdfColorSpace* cs = state->m_fillColorSpace->copy();
          if (cs != nullptr) gs->setFillColorSpace(cs);
        }
        gs->m_fillColor = state->m_fillColor;
        gs->m_fillOpacity = state->m_fillOpacity;
        gfx->runContent(&proc, false);
      }
    }
  } catch (...) {
    delete gfx;
    --m_type3Depth;
    m_textPath = pending;
    proc.free();
    throw;
  }
  delete gfx;
  --m_type3Depth;
  m_textPath = pending;
  proc.free();
}
