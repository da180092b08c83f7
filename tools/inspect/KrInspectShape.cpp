// inspect.sh shape PRESET WIDTH HEIGHT OUT.png [--ooxml]
// [--fill gradient|hatch|picture FILE.png] [--line dash,arrows]: one shape
// drawn at 100 % zoom and 96 dpi (the box in twips, 15 twips a pixel) on a
// white image with an 8-pixel margin. A picture fill shows a PNG file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/KrPainter.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapePaint.h"
#include "image/KrDib.h"
#include "tools/inspect/KrInspectEngine.h"
#include "tools/inspect/KrPngPictureSide.h"
#include "tools/kmvhost/KmvPng.h"

int main(int argc, char** argv) {
  int arg = 1;
  if (arg < argc && std::strcmp(argv[arg], "shape") == 0) ++arg;
  const char* usage =
      "usage: shape PRESET WIDTH HEIGHT OUT.png [--ooxml] [--fill gradient|hatch|picture FILE.png] "
      "[--line dash,arrows]";
  if (argc - arg < 4) KrInspectFail("%s", usage);
  int32_t preset = static_cast<int32_t>(std::strtol(argv[arg], nullptr, 10));
  int32_t w = static_cast<int32_t>(std::strtol(argv[arg + 1], nullptr, 10));
  int32_t h = static_cast<int32_t>(std::strtol(argv[arg + 2], nullptr, 10));
  std::string out = argv[arg + 3];
  bool ooxml = false, dash = false, arrows = false;
  std::string fill = "solid", pictureFile;
  for (int i = arg + 4; i < argc; ++i) {
    if (std::strcmp(argv[i], "--ooxml") == 0) {
      ooxml = true;
    } else if (std::strcmp(argv[i], "--fill") == 0 && i + 1 < argc) {
      fill = argv[++i];
      if (fill == "picture") {
        if (i + 1 >= argc) KrInspectFail("%s", usage);
        pictureFile = argv[++i];
      }
    } else if (std::strcmp(argv[i], "--line") == 0 && i + 1 < argc) {
      std::string v = argv[++i];
      dash = v.find("dash") != std::string::npos;
      arrows = v.find("arrows") != std::string::npos;
    } else {
      KrInspectFail("%s", usage);
    }
  }
  if (w <= 0 || h <= 0 || w > 30000 || h > 30000) KrInspectFail("box out of range");
  if (fill != "solid" && fill != "gradient" && fill != "hatch" && fill != "picture") {
    KrInspectFail("%s", usage);
  }
  KrInspectEngine engine;
  if (fill == "picture") {
    std::ifstream in(pictureFile, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (bytes.size() < 8 || std::memcmp(bytes.data(), "\x89PNG", 4) != 0) {
      KrInspectFail("%s: not a PNG file", pictureFile.c_str());
    }
    KrPngPictureSide::install(std::move(bytes));
  }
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
  ShapeDrawView view{96, 96, 10000, 1};
  shape->buildGeometry(KrRect(0, 0, w, h), view.zoom, view.resX, view.resY);
  const int32_t margin = 8;
  KrDib image;
  if (image.create(w / 15 + 2 * margin + 1, h / 15 + 2 * margin + 1, 16) != 1) {
    KrInspectFail("no memory for the image");
  }
  int32_t iw = 0, ih = 0;
  image.size(&iw, &ih);
  int32_t stride = ih > 0 ? image.imageSize() / ih : 0;
  for (int32_t y = 0; y < ih; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(image.bits() + y * stride);
    for (int32_t x = 0; x < iw; ++x) row[x] = 0xFFFF;
  }
  {
    KrPainter painter;
    if (!painter.begin(&image)) KrInspectFail("painter refused the image");
    shape->paintGeometry(&view, &painter, 0, 0, w, h, margin, margin, false, true);
  }
  std::string error;
  bool ok = KmvWritePng(out, image.bits(), iw, ih, stride, error);
  std::printf("preset %d %s box %d x %d: %u points, %u segments -> %s\n", preset,
              ooxml ? "DrawingML" : "legacy", w, h, shape->m_points.count(),
              shape->m_geometry.segments.count(), ok ? out.c_str() : error.c_str());
  delete shape;
  KrPngPictureSide::remove();
  return ok ? 0 : 1;
}
