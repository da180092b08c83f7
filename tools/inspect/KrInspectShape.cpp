// inspect.sh shape PRESET WIDTH HEIGHT OUT.png [--ooxml]
// [--fill gradient|hatch|picture FILE.png] [--line dash,arrows]
// [--effect glow|softedge|inner|outer|reflection]... [--shadow offset|double|emboss|perspective]
// [--zoom Z] [--3d DEPTH,BEVEL[,CAMERA[,ROTX,ROTY]]] [--rotate DEGREES]
// [--text TEXT] (a text effect of presets 136 to 175): one shape drawn at 96 dpi (the box in twips, 15 twips a pixel
// at 100 %) on a white image with an 8-pixel margin (64 with effects or a
// shadow). A picture fill shows a PNG file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/painter/KrPainter.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapePaint.h"
#include "graphics/shape/KrShapeRecords.h"
#include "font/KrFontTextMeasurer.h"
#include "common/text/KrString.h"
#include "image/KrDib.h"
#include "tools/inspect/KrInspectEngine.h"
#include "tools/inspect/KrPngPictureSide.h"
#include "tools/kmvhost/KmvPng.h"

// Draws a single preset shape with the chosen fill, line, effects and view into a 16-bit image and
// saves it as PNG. The arguments are parsed first, then the shape's properties are set, and only
// then is its geometry built, at the same zoom and resolution the painting uses. A picture fill
// works through the hooks of KrPngPictureSide, which have to be installed before the shape
// prepares its pictures and removed after the shape is deleted. Plain shapes are painted by
// paintGeometry, while effects, shadows, 3-D and text go through draw and get a wider margin.
int main(int argc, char** argv) {
  int arg = 1;
  // The leading word shape is optional; arg ends up at PRESET either way.
  if (arg < argc && std::strcmp(argv[arg], "shape") == 0) ++arg;
  const char* usage =
      "usage: shape PRESET WIDTH HEIGHT OUT.png [--ooxml] [--fill gradient|hatch|picture FILE.png] "
      "[--line dash,arrows] [--effect glow|softedge|inner|outer|reflection] "
      "[--shadow offset|double|emboss|perspective] [--zoom Z] "
      "[--3d DEPTH,BEVEL[,CAMERA[,ROTX,ROTY]]] [--rotate DEGREES] [--text TEXT]";
  if (argc - arg < 4) KrInspectFail("%s", usage);
  // Text that is not a number becomes 0. For the width and height that is caught by the box check
  // below.
  int32_t preset = static_cast<int32_t>(std::strtol(argv[arg], nullptr, 10));
  int32_t w = static_cast<int32_t>(std::strtol(argv[arg + 1], nullptr, 10));
  int32_t h = static_cast<int32_t>(std::strtol(argv[arg + 2], nullptr, 10));
  std::string out = argv[arg + 3];
  bool ooxml = false, dash = false, arrows = false;
  std::string fill = "solid", pictureFile, shadowKind;
  std::vector<std::string> effects;
  bool solid = false;
  std::string text;
  int32_t turn = 0;
  // Values the --3d list leaves out keep these defaults: "--3d 10,2" sets depth 10 and bevel 2 but
  // keeps camera 0 and the turn of 20 and -30.
  int depth3d = 36, bevel3d = 0, camera3d = 0, rotX3d = 20, rotY3d = -30;
  // Zoom is in hundredths of a percent, so 10000 is 100 %.
  int32_t zoom = 10000;
  for (int i = arg + 4; i < argc; ++i) {
    if (std::strcmp(argv[i], "--ooxml") == 0) {
      ooxml = true;
    } else if (std::strcmp(argv[i], "--fill") == 0 && i + 1 < argc) {
      fill = argv[++i];
      // This fill takes a second argument, which must be consumed here or the loop would read the
      // file name as an option.
      if (fill == "picture") {
        if (i + 1 >= argc) KrInspectFail("%s", usage);
        pictureFile = argv[++i];
      }
    } else if (std::strcmp(argv[i], "--effect") == 0 && i + 1 < argc) {
      // Names are not checked here; an unknown one fails when the effects are applied.
      effects.push_back(argv[++i]);
    } else if (std::strcmp(argv[i], "--shadow") == 0 && i + 1 < argc) {
      shadowKind = argv[++i];
    } else if (std::strcmp(argv[i], "--3d") == 0 && i + 1 < argc) {
      // Depth in points, top bevel preset (6 pt wide and high), camera
      // preset (0: the legacy view) and the view's turn in degrees.
      solid = true;
      std::sscanf(argv[++i], "%d,%d,%d,%d,%d", &depth3d, &bevel3d, &camera3d, &rotX3d, &rotY3d);
    } else if (std::strcmp(argv[i], "--text") == 0 && i + 1 < argc) {
      text = argv[++i];
    } else if (std::strcmp(argv[i], "--rotate") == 0 && i + 1 < argc) {
      turn = static_cast<int32_t>(std::strtol(argv[++i], nullptr, 10));
    } else if (std::strcmp(argv[i], "--zoom") == 0 && i + 1 < argc) {
      zoom = static_cast<int32_t>(std::strtol(argv[++i], nullptr, 10));
      // That is 10 % to 400 %.
      if (zoom < 1000 || zoom > 40000) KrInspectFail("zoom out of range (1000 to 40000)");
    } else if (std::strcmp(argv[i], "--line") == 0 && i + 1 < argc) {
      std::string v = argv[++i];
      // The words are searched for as substrings, so their order and separator do not matter. A
      // later --line replaces both flags.
      dash = v.find("dash") != std::string::npos;
      arrows = v.find("arrows") != std::string::npos;
    } else {
      KrInspectFail("%s", usage);
    }
  }
  // At 15 twips a pixel the limit is 2000 pixels at 100 %, and 8000 at the highest zoom, which
  // bounds the image allocated below.
  if (w <= 0 || h <= 0 || w > 30000 || h > 30000) KrInspectFail("box out of range");
  if (fill != "solid" && fill != "gradient" && fill != "hatch" && fill != "picture") {
    KrInspectFail("%s", usage);
  }
  KrInspectEngine engine;
  if (fill == "picture") {
    std::ifstream in(pictureFile, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    // A file that cannot be opened gives an empty vector and is refused here too. The size test
    // comes first so that memcmp has four bytes to read.
    if (bytes.size() < 8 || std::memcmp(bytes.data(), "\x89PNG", 4) != 0) {
      KrInspectFail("%s: not a PNG file", pictureFile.c_str());
    }
    // Must run before preparePictures, since the picture objects come from the hooks installed
    // here.
    KrPngPictureSide::install(std::move(bytes));
  }
  // The rectangle is left empty because the real box is handed to buildGeometry later.
  KrShape* shape = KrShape::create(preset, KrRect());
  if (shape == nullptr) KrInspectFail("no memory");
  shape->m_bOoxmlSource = ooxml ? 1 : 0;
  if (fill == "gradient") {
    shape->m_fill.reset(kFillGradient);
    shape->m_fill.setColor(0xD08030);
    shape->m_fill.setBackColor(0xFFFFFF);
    shape->m_fill.m_nGradientStyle = 0;
  } else if (fill == "hatch") {
    shape->m_fill.reset(kFillPattern);
    shape->m_fill.setColor(0xFFFFFF);
    shape->m_fill.setBackColor(0x2060C0);
    shape->m_fill.setPattern(5);
  } else if (fill == "picture") {
    shape->m_fill.reset(kFillPicture);
    // The createPicture hook ignores its arguments, so this number does not select an image; the
    // installed PNG is shown.
    shape->m_fill.picture()->m_nPictureId = 1;
    shape->preparePictures(nullptr);
  } else {
    shape->m_fill.reset(kFillSolid);
    shape->m_fill.setColor(0x30A0F0);
  }
  shape->m_line.m_nWidth = 30;
  shape->m_line.m_crColor = 0x202020;
  if (dash) shape->m_line.m_nStyle = 4;
  if (arrows) shape->m_line.setEndKinds(1, 2);
  if (arrows) {
    shape->m_line.setStartSize(5);
    shape->m_line.setEndSize(5);
  }
  // Effect sizes in thousandths of a twip: 15000 is one pixel at 100 %.
  const int32_t px = 15000;
  // Sizes are multiples of px, so the glow radius of 8 * px is 120000, or 8 pixels at 100 %.
  // Directions count 60000 to the degree, which makes 45 * 60000 a 45-degree angle.
  for (const std::string& e : effects) {
    if (e == "glow") {
      shape->setGlow(KrGlowEffect{kEffectGlow, 8 * px, 0x20C040, 180});
    } else if (e == "softedge") {
      shape->setSoftEdge(KrSoftEdgeEffect{kEffectSoftEdge, 6 * px});
    } else if (e == "inner") {
      shape->setInnerShadow(
          KrInnerShadowEffect{kEffectInnerShadow, 6 * px, 45 * 60000, 4 * px, 0x000000, 160});
    } else if (e == "outer") {
      // Value-initialised, so the fields not set below are zero.
      KrOuterShadowEffect o{};
      o.kind = kEffectOuterShadow;
      o.alignment = 7;
      o.blurRadius = 6 * px;
      o.direction = 45 * 60000;
      o.distance = 8 * px;
      o.scaleX = o.scaleY = 100000;
      o.alpha = 110;
      shape->setOuterShadow(o);
    } else if (e == "reflection") {
      KrReflectionEffect r{};
      r.kind = kEffectReflection;
      r.alignment = 1;
      r.blurRadius = px / 2;
      r.distance = 2 * px;
      r.startAlpha = 60000;
      r.endPosition = 60000;
      r.scaleX = 100000;
      // The negative scale flips the image upside down at full height, as a reflection needs.
      r.scaleY = -100000;
      shape->setReflection(r);
    } else {
      KrInspectFail("%s", usage);
    }
  }
  if (!shadowKind.empty()) {
    KrShadowFormat s;
    s.m_crColor = 0x808080;
    s.m_nOffsetX = s.m_nOffsetY = 90;
    if (shadowKind == "offset") {
      s.m_nShadowType = 0;
    } else if (shadowKind == "double") {
      s.m_nShadowType = 1;
      s.m_nSecondOffsetX = s.m_nSecondOffsetY = 180;
    } else if (shadowKind == "emboss") {
      s.m_nShadowType = 5;
    } else if (shadowKind == "perspective") {
      s.m_nShadowType = 2;
      // Works out to 81920, one and a quarter times 65536. The multiplication has to come first,
      // as 5 / 4 alone would be 1 in integers.
      s.m_nScaleYToX = 65536 * 5 / 4;
      s.m_nScaleYToY = 65536 * 5 / 4;
    } else {
      KrInspectFail("%s", usage);
    }
    shape->setShadow(s);
  }
  shape->m_nRotation = turn;
  if (!text.empty()) {
    // A text effect (presets 136 to 175) through the font engine's glyphs.
    KrFontInstallTextMeasurer();
    shape->m_pTextPath = new ShapeTextPath;
    shape->m_pTextPath->m_strText = KrString(text.c_str());
  }
  if (solid) {
    shape->m_pExtrusion = new ShapeExtrusion;
    shape->m_pExtrusion->m_nFlags |= kExtrusionOn;
    // There are 12700 EMU in a point, so the default depth of 36 points becomes 457200.
    shape->m_pExtrusion->m_nBackDepth = depth3d * 12700;
    shape->m_pExtrusion->m_nBevelTopPreset = bevel3d;
    // Without a bevel preset the width and height stay 0.
    shape->m_pExtrusion->m_nBevelTopWidth = bevel3d != 0 ? 6 * 12700 : 0;
    shape->m_pExtrusion->m_nBevelTopHeight = bevel3d != 0 ? 6 * 12700 : 0;
    shape->m_pExtrusionView = new ShapeExtrusionView;
    shape->m_pExtrusionView->m_nCamera = camera3d;
    shape->m_pExtrusionView->m_dRotationX = rotX3d;
    shape->m_pExtrusionView->m_dRotationY = rotY3d;
    shape->ensureExtrusion();
  }
  // The same view serves buildGeometry and the painting, so that the points match the scale they
  // are drawn at.
  ShapeDrawView view{96, 96, zoom, 1};
  shape->buildGeometry(KrRect(0, 0, w, h), view.zoom, view.resX, view.resY);
  // Decides both the margin and the drawing route. Fill, line, zoom and rotation alone do not
  // count as decoration.
  const bool decorated = !effects.empty() || !shadowKind.empty() || solid || !text.empty();
  const int32_t margin = solid ? 160 : (decorated ? 64 : 8);
  KrDib image;
  // The divisor is 15 twips a pixel times 10000 for 100 %: a 1440-twip box gives 96 pixels at zoom
  // 10000 and 192 at 20000. With the margin of 8 on both sides and one extra pixel, 96 becomes an
  // image 113 wide.
  int64_t dw = int64_t(w) * zoom / 150000, dh = int64_t(h) * zoom / 150000;
  if (image.create(static_cast<int32_t>(dw + 2 * margin + 1),
                   static_cast<int32_t>(dh + 2 * margin + 1), 16) != 1) {
    KrInspectFail("no memory for the image");
  }
  int32_t iw = 0, ih = 0;
  image.size(&iw, &ih);
  // Taken from the image because DIB rows are padded to four bytes: 113 pixels of two bytes occupy
  // 228 bytes, not 226.
  int32_t stride = ih > 0 ? image.imageSize() / ih : 0;
  for (int32_t y = 0; y < ih; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(image.bits() + y * stride);
    // All bits set is white in a 16-bit pixel, however the bits are split among the colours.
    for (int32_t x = 0; x < iw; ++x) row[x] = 0xFFFF;
  }
  {
    // The inner block destroys the painter before the pixels are read for the PNG.
    KrPainter painter;
    if (!painter.begin(&image)) KrInspectFail("painter refused the image");
    if (decorated) {
      // The margin is passed as the origin, which leaves room around the box for whatever reaches
      // beyond it.
      shape->draw(&view, &painter, KrRect(0, 0, w, h), margin, margin, 0);
    } else {
      shape->paintGeometry(&view, &painter, 0, 0, w, h, margin, margin, false, true);
    }
  }
  std::string error;
  bool ok = KmvWritePng(out, image.bits(), iw, ih, stride, error);
  // Printed before the shape is deleted because it reads the shape's counts. On failure the error
  // text takes the place of the output path.
  std::printf("preset %d %s box %d x %d: %u points, %u segments -> %s\n", preset,
              ooxml ? "DrawingML" : "legacy", w, h, shape->m_points.count(),
              shape->m_geometry.segments.count(), ok ? out.c_str() : error.c_str());
  // The shape goes first, while the deletePicture hook that frees its picture object is still
  // installed; remove() then puts the empty set back.
  delete shape;
  KrPngPictureSide::remove();
  return ok ? 0 : 1;
}
