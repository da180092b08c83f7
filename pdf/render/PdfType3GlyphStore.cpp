// Type 3 glyphs recorded once per code: the glyph procedure runs through a
// fresh output device and a nested interpreter off the page; a procedure
// whose result is a single opaque, unclipped fill in the colour it
// inherited keeps that path, in recording space, for every later glyph.
#include <cmath>
#include <cstring>
#include <new>

#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfObject.h"
#include "pdf/font/PdfFont.h"
#include "pdf/font/PdfSimpleFont.h"
#include "pdf/gfx/PdfColorSpace.h"
#include "pdf/gfx/PdfGfx.h"
#include "pdf/gfx/PdfGfxState.h"
#include "pdf/render/PdfGlyphStore.h"
#include "pdf/render/PdfPathItem.h"
#include "pdf/render/PdfSkiaOutputDevice.h"
#include "skia/SkiaPath.h"

namespace {

// The recording page: room for glyphs reaching four ems from their origin.
constexpr float kRecordPage = 8000;

// The fill colour a procedure inherits while it is recorded (unlikely to be
// chosen by one): a fill in it takes the text's colour when drawn.
constexpr PdfColorComp kInheritR = 3 * 257, kInheritG = 5 * 257, kInheritB = 7 * 257;

// True when the item's clip rectangle (the glyph box of d1, the font box)
// leaves the whole path.
bool ClipKeepsAll(const PdfPathItem* item) {
  const int32_t* c = item->clipRect();
  if (c == nullptr) return true;
  const SkiaPathHolder* h = item->pathHolder();
  if (h == nullptr) return false;
  return c[0] <= std::floor(h->bounds[0]) && c[1] <= std::floor(h->bounds[1]) &&
         int64_t(c[0]) + c[2] >= std::ceil(h->bounds[2]) &&
         int64_t(c[1]) + c[3] >= std::ceil(h->bounds[3]);
}

}  // namespace

PdfType3GlyphStore::PdfType3GlyphStore(PdfFont* font) : PdfGlyphStore(font) {
  std::memset(m_kinds, 0, sizeof m_kinds);
  std::memset(m_paths, 0, sizeof m_paths);
}

PdfType3GlyphStore::~PdfType3GlyphStore() {
  for (krskia::SkiaPath* p : m_paths) delete p;
}

uint8_t PdfType3GlyphStore::glyphKind(uint32_t code, int32_t depth) {
  if (code > 255) return kProcedure;
  if (m_kinds[code] == kUnknown) record(code, depth);
  return m_kinds[code];
}

const krskia::SkiaPath* PdfType3GlyphStore::glyphPath(uint32_t code) const {
  return code <= 255 && m_kinds[code] == kPath ? m_paths[code] : nullptr;
}

void PdfType3GlyphStore::record(uint32_t code, int32_t depth) {
  m_kinds[code] = kProcedure;  // until the recording shows better
  auto* font = static_cast<PdfSimpleFont*>(this->font());
  PdfObject proc;
  font->getCharProc(int32_t(code), &proc);
  if (!proc.isStream() || font->m_xref == nullptr) {
    proc.free();
    m_kinds[code] = kEmpty;  // no procedure: nothing to draw
    return;
  }
  PdfSkiaOutputDevice* dev = new PdfSkiaOutputDevice();
  PdfGfx* gfx = dev != nullptr ? new PdfGfx() : nullptr;
  float page[4] = {0, 0, kRecordPage, kRecordPage};
  PdfGfxState* pageState = gfx != nullptr ? new PdfGfxState(72, 72, page, 0, true, nullptr) : nullptr;
  if (pageState == nullptr) {
    PdfSetError(-1);
    delete gfx;
    delete dev;
    proc.free();
    return;
  }
  uint32_t inherit = 0;
  bool ran = false;
  try {
    dev->setType3Depth(depth + 1);
    dev->startPage(1, pageState);
    float box[4] = {font->m_fontBBox[0], font->m_fontBBox[1], font->m_fontBBox[2],
                    font->m_fontBBox[3]};
    gfx->initForm(font->m_xref, dev, font->getResources(), nullptr, box, nullptr, nullptr, nullptr,
                  nullptr);
    PdfGfxState* gs = gfx->getState();
    PdfColorSpace* rgb = PdfDeviceRGBColorSpace::create();
    if (gfx->isOk() && gs != nullptr && rgb != nullptr) {
      // Glyph space -> text space (the font matrix) -> recording space.
      const float* f = font->m_fontMatrix;
      const double s = kScale, o = kOrigin;
      gs->m_ctm[0] = float(f[0] * s), gs->m_ctm[1] = float(-f[1] * s);
      gs->m_ctm[2] = float(f[2] * s), gs->m_ctm[3] = float(-f[3] * s);
      gs->m_ctm[4] = float(f[4] * s + o), gs->m_ctm[5] = float(o - f[5] * s);
      gs->setFillColorSpace(rgb);
      rgb = nullptr;
      gs->m_fillColor.c[0] = kInheritR, gs->m_fillColor.c[1] = kInheritG;
      gs->m_fillColor.c[2] = kInheritB;
      PdfRGB c;
      gs->m_fillColorSpace->getRGB(&gs->m_fillColor, &c);
      inherit = PdfPackRGB(c) & 0xFFFFFF;
      ran = gfx->runContent(&proc, false) != 0;
      dev->endPage();
    }
    delete rgb;
  } catch (...) {
    // A damaged procedure is run again at every glyph (and fails there as it
    // would have).
    ran = false;
  }
  delete gfx;
  delete pageState;
  proc.free();
  if (ran && dev->itemCount() == 0) {
    m_kinds[code] = kEmpty;
  } else if (ran && dev->itemCount() == 1 && dev->item(0)->kind() == 3) {
    const auto* item = static_cast<const PdfPathItem*>(dev->item(0));
    const PdfItemAttributes* a = item->attributes();
    bool plain = (item->flags & (kPathItemFill | kPathItemStroke)) == kPathItemFill &&
                 item->colour == inherit && ClipKeepsAll(item) &&
                 item->clipRecord() == nullptr && item->pathHolder() != nullptr &&
                 (a == nullptr || (a->fillAlpha == 255 && a->blendMode == 0 &&
                                   a->softMask == nullptr));
    if (plain) {
      auto* path = new (std::nothrow) krskia::SkiaPath(item->pathHolder()->path);
      if (path == nullptr) {
        PdfSetError(-1);
      } else {
        m_paths[code] = path;
        m_kinds[code] = kPath;
      }
    }
  }
  delete dev;
}
