// inspect.sh officeart FILE.doc OUTDIR: the frames a Word 97 document's
// drawings become, each shape drawn alone to OUTDIR/shape-NNN.png at 96 dpi
// on white with an 8-pixel margin (64 with a shadow), and one line per
// frame: its id, type, rectangle, flag bytes, wrap distances and the
// format's fill, line and picture.
#include <cstdio>
#include <string>

#include "common/context/KrEngineContext.h"
#include "font/KrFontTextMeasurer.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeImagePictures.h"
#include "graphics/shape/KrShapePaint.h"
#include "image/KrDib.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "tools/inspect/KrInspectEngine.h"
#include "tools/kmvhost/KmvPng.h"
#include "word/DocConverter.h"
#include "word/DocFilter.h"

namespace {

// One shape alone into a PNG; false when it cannot be drawn or written.
bool DrawShape(KrShape* shape, const KrRect& rect, PictureCache* pictures, const std::string& out,
               std::string* error) {
  // The extent is in twips, 15 to a pixel at 96 dpi. The upper limit of 40000 keeps a side to 2666
  // pixels before the margins, and an empty or inverted rectangle is refused.
  const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0 || w > 40000 || h > 40000) {
    *error = "no extent";
    return false;
  }
  const int32_t margin = shape->hasShadow() ? 64 : 8;
  const ShapeDrawView view{96, 96, 10000, 1};
  shape->preparePictures(pictures);
  // The geometry is built for a box at the origin, so the frame's place on its page has no effect;
  // the margin passed to the draw call sets the shape in from the edges.
  shape->buildGeometry(KrRect(0, 0, w, h), view.zoom, view.resX, view.resY);
  KrDib image;
  // A shape of 1500 x 750 twips with margin 8 asks for 117 x 67 pixels: 100 + 16 + 1 by 50 + 16 +
  // 1.
  if (image.create(w / 15 + 2 * margin + 1, h / 15 + 2 * margin + 1, 16) != 1) {
    *error = "no memory for the image";
    return false;
  }
  int32_t iw = 0, ih = 0;
  image.size(&iw, &ih);
  // The row length in bytes comes from the image itself, as rows may be padded beyond iw pixels. A
  // height of 0 gives 0 and avoids the division.
  const int32_t stride = ih > 0 ? image.imageSize() / ih : 0;
  for (int32_t y = 0; y < ih; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(image.bits() + y * stride);
    // All bits set is white in a 16-bit pixel.
    for (int32_t x = 0; x < iw; ++x) row[x] = 0xFFFF;
  }
  {
    // The block ends the painter's life before the pixels are read for the PNG.
    KrPainter painter;
    if (!painter.begin(&image)) {
      *error = "painter refused the image";
      return false;
    }
    // A text effect is drawn straight into the image, other shapes through the painter.
    if (shape->isTextEffect()) {
      shape->drawTextEffect(&view, &image, KrRect(0, 0, w, h), margin, margin, 0);
    } else {
      shape->draw(&view, &painter, KrRect(0, 0, w, h), margin, margin, 0);
    }
  }
  return KmvWritePng(out, image.bits(), iw, ih, stride, *error);
}

}  // namespace

int main(int argc, char** argv) {
  int arg = 1;
  if (arg < argc && std::string(argv[arg]) == "officeart") ++arg;
  if (argc - arg < 2) KrInspectFail("usage: officeart FILE.doc OUTDIR");
  const std::string file = argv[arg], outDir = argv[arg + 1];
  // Comes before the installs and the context settings below, which need a current context.
  KrInspectEngine engine;
  KrShapeInstallImagePictures();
  KrFontInstallTextMeasurer();
  KrGetContext()->m_nCurScreenWidth = 1280;
  KrGetContext()->m_nCurScreenHeight = 1024;
  KwpEnvState env;
  KrGetContext()->m_pEnvState = &env;
  // Made before the load although load() is not handed it: the frames are read from this object
  // afterwards.
  auto* doc = new KwpDoc();
  int failures = 0;
  {
    DocFilter filter;
    if (!filter.load(file.c_str(), 0, DocConverter::kNoLimit)) {
      KrInspectFail("%s: not read as a Word 97 document", file.c_str());
    }
    int32_t n = 0;
    // Both lists share the counter n, so the file numbers run on from one to the other.
    KwpFrameList* lists[2] = {&doc->m_floatFrames, &doc->m_extraFrames};
    for (KwpFrameList* list : lists) {
      for (KwpFrame* f = list->first(); f != nullptr; f = list->next(f)) {
        auto* shape = static_cast<KrShape*>(f->shapeFormat());
        // A frame without a shape format is passed over and takes no number.
        if (shape == nullptr) continue;
        char name[32];
        // The slash joins the name to the output folder; the report prints name + 1 to leave it
        // out.
        std::snprintf(name, sizeof name, "/shape-%03d.png", ++n);
        std::string error;
        const bool ok = DrawShape(shape, f->m_rect, &doc->m_pictures, outDir + name, &error);
        // A shape that fails is reported with its reason and the rest are still drawn; the exit
        // code becomes 1 at the end.
        if (!ok) ++failures;
        const KrPictureFormat* picture = shape->KrShapeFormat::m_pPicture;
        std::printf(
            "%s frame %d type %u rect %d,%d,%d,%d flags %02X %02X %02X %02X %02X %02X %02X "
            "wrap %d,%d,%d,%d preset %d fill %d colour %06X alpha %d style %d line %d/%d colour %06X "
            "width %d picture %u shadow %s -> %s\n",
            name + 1, f->m_nId, f->m_nType, f->m_rect.left, f->m_rect.top, f->m_rect.right,
            f->m_rect.bottom, f->m_nFlags0, f->m_nFlags1, f->m_nFlags2, f->m_nFlags3, f->m_nFlags4,
            f->m_nFlags5, f->m_nFlags6, f->m_outerMargins[0], f->m_outerMargins[1],
            f->m_outerMargins[2], f->m_outerMargins[3], shape->m_nPreset, shape->m_fill.m_nType,
            shape->m_fill.m_crColor & 0xFFFFFF, shape->m_fill.m_nAlpha,
            shape->m_fill.m_nGradientStyle,
            shape->m_line.m_nStyle, shape->m_line.m_nCompound, shape->m_line.m_crColor & 0xFFFFFF,
            shape->m_line.m_nWidth, picture != nullptr ? picture->m_nPictureId : 0,
            shape->hasShadow() ? "yes" : "no", ok ? "drawn" : error.c_str());
      }
    }
    if (n == 0) std::printf("no drawn frames\n");
  }
  delete doc;
  // env is destroyed before engine, which was declared earlier, so the context would otherwise
  // keep a pointer to a dead object.
  KrGetContext()->m_pEnvState = nullptr;
  return failures == 0 ? 0 : 1;
}
