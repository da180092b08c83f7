// kr_inspect_interaction: the engine's interaction drawing, from the command
// line.
//
//   ink POINTS.txt OUT.png [--mode M] [--width PX] [--color RRGGBB] [--size WxH]
//     records one pen stroke from a list of samples (one "x y time pressure"
//     a line, device pixels, milliseconds, 0..255; '#' starts a comment) on
//     a white canvas as the word-processor view does, smoothed and drawn as
//     it grows, and writes the canvas. Modes: pen, pressure, pencil,
//     highlighter, line, lasso, eraser.
//   drag PAGE.png PICTURE STEPS OUTDIR [--angle DEG] [--blend]
//     drags PICTURE (any picture the engine decodes) over PAGE as a floating
//     image: STEPS moves, a turn by DEG degrees (30 by default; 0 for none)
//     and the release, writing frame-NNN.png after each and printing one
//     line a frame: "frame-NNN.png x y width height angle". page.png is the
//     page as decoded, before the drag: what the frames are compared with.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/services/KrUnits.h"
#include "graphics/painter/KrPainter.h"
#include "image/ImageDesc.h"
#include "image/KrDib.h"
#include "image/PngCodec.h"
#include "kwp/view/KwpInkContent.h"
#include "tools/inspect/KrInspectEngine.h"

namespace {

struct Sample {
  int32_t x, y;
  uint32_t time;
  int32_t pressure;
};

std::vector<Sample> ReadSamples(const char* path) {
  std::ifstream in(path);
  if (!in) KrInspectFail("%s: cannot be read", path);
  std::vector<Sample> out;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream fields(line);
    long long x, y, t, p;
    if (!(fields >> x)) continue;
    if (!(fields >> y >> t >> p)) KrInspectFail("%s:%d: want x y time pressure", path, number);
    if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX || t < 0 ||
        t > UINT32_MAX || p < INT32_MIN || p > INT32_MAX) {
      KrInspectFail("%s:%d: a value out of range", path, number);
    }
    out.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<uint32_t>(t),
                   static_cast<int32_t>(p)});
    if (out.size() > (size_t(1) << 21)) KrInspectFail("%s: too many samples", path);
  }
  if (out.empty()) KrInspectFail("%s: no samples", path);
  return out;
}

uint8_t ModeOf(const char* name) {
  struct Entry {
    const char* name;
    uint8_t mode;
  };
  const Entry modes[] = {{"pen", KwpInkContent::kPen},
                         {"pressure", KwpInkContent::kPressurePen},
                         {"pencil", KwpInkContent::kPencil},
                         {"highlighter", KwpInkContent::kHighlighter},
                         {"line", KwpInkContent::kLine},
                         {"lasso", KwpInkContent::kLasso},
                         {"eraser", KwpInkContent::kEraser}};
  for (const Entry& e : modes) {
    if (std::strcmp(e.name, name) == 0) return e.mode;
  }
  KrInspectFail("unknown mode %s", name);
}

void WritePng(const char* path, const KrDib& dib) {
  if (!PngSaveDibToFile(path, dib.dib(), -1, nullptr)) KrInspectFail("%s: cannot be written", path);
}

int Ink(int argc, char** argv) {
  if (argc < 3) {
    KrInspectFail("usage: ink POINTS.txt OUT.png [--mode M] [--width PX] [--color RRGGBB] [--size WxH]");
  }
  const std::vector<Sample> samples = ReadSamples(argv[1]);
  const char* out = argv[2];
  uint8_t mode = KwpInkContent::kPen;
  int32_t width = 4, w = 0, h = 0;
  uint32_t rgb = 0x1F3F9F;
  for (int i = 3; i < argc; ++i) {
    const bool more = i + 1 < argc;
    if (std::strcmp(argv[i], "--mode") == 0 && more) {
      mode = ModeOf(argv[++i]);
    } else if (std::strcmp(argv[i], "--width") == 0 && more) {
      width = std::atoi(argv[++i]);
      if (width < 1 || width > 100) KrInspectFail("bad --width %s", argv[i]);
    } else if (std::strcmp(argv[i], "--color") == 0 && more) {
      char* end = nullptr;
      rgb = static_cast<uint32_t>(std::strtoul(argv[++i], &end, 16));
      if (end == nullptr || *end != '\0' || rgb > 0xFFFFFF) KrInspectFail("bad --color %s", argv[i]);
    } else if (std::strcmp(argv[i], "--size") == 0 && more) {
      if (std::sscanf(argv[++i], "%dx%d", &w, &h) != 2 || w < 1 || h < 1 || w > 8192 || h > 8192) {
        KrInspectFail("bad --size %s", argv[i]);
      }
    } else {
      KrInspectFail("unknown option %s", argv[i]);
    }
  }
  if (w == 0) {
    // The canvas holds the samples with a margin.
    int64_t r = 0, b = 0;
    for (const Sample& s : samples) r = std::max<int64_t>(r, s.x), b = std::max<int64_t>(b, s.y);
    w = static_cast<int32_t>(std::clamp<int64_t>(r + 40, 64, 4096));
    h = static_cast<int32_t>(std::clamp<int64_t>(b + 40, 64, 4096));
  }
  // 96 dpi: 15 twips a pixel.
  KrSetEngineSetting(96);
  KrDib canvas;
  if (!canvas.create(w, h, 16)) KrInspectFail("no memory for a %dx%d canvas", w, h);
  canvas.fill(0xFFFFFF, 255);
  KrPainter* painter = new KrPainter();
  if (!painter->begin(&canvas)) KrInspectFail("the canvas cannot be drawn on");
  KwpInkContent ink;
  ink.setMode(mode);
  ink.setColorRef(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
  ink.setWidth(width * 15);
  if (!ink.beginDraw(painter, 100)) KrInspectFail("the stroke cannot be drawn on the canvas");
  const Sample& first = samples.front();
  ink.beginStroke(first.x, first.y, first.time, first.pressure);
  for (size_t i = 1; i + 1 < samples.size(); ++i) {
    ink.addPoint(samples[i].x, samples[i].y, samples[i].time, samples[i].pressure);
  }
  const Sample& last = samples.back();
  ink.endStroke(last.x, last.y, last.time, last.pressure);
  KrRect bounds;
  ink.bounds(&bounds);
  std::printf("%zu samples, %zu recorded, outline %zu points, bounds %d %d %d %d\n",
              samples.size(), ink.m_rawPoints.size(), ink.m_stroke.points.size(), bounds.left,
              bounds.top, bounds.right, bounds.bottom);
  ink.endDraw();
  delete painter;
  WritePng(out, canvas);
  return 0;
}

// A picture file decoded by the engine at its natural size, in 16 bits.
KrDib* Decode(const char* path) {
  KrDib* dib = new KrDib();
  if (!dib->decodeFile(path, 0, 0, 0, 100, nullptr, nullptr) || dib->dib() == nullptr) {
    delete dib;
    KrInspectFail("%s: not a picture the engine decodes", path);
  }
  if (dib->bitCount() != 16) {
    delete dib;
    KrInspectFail("%s: decoded to %d bits, not 16", path, dib->bitCount());
  }
  return dib;
}

void Frame(const std::string& dir, int* number, const KrDib& page, int32_t x, int32_t y,
           int32_t w, int32_t h, int32_t angle) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%03d.png", (*number)++);
  WritePng((dir + "/" + name).c_str(), page);
  std::printf("%s %d %d %d %d %d\n", name, x, y, w, h, angle);
}

int Drag(int argc, char** argv) {
  if (argc < 5) KrInspectFail("usage: drag PAGE.png PICTURE STEPS OUTDIR [--angle DEG] [--blend]");
  const int32_t steps = std::atoi(argv[3]);
  if (steps < 1 || steps > 1000) KrInspectFail("bad STEPS %s", argv[3]);
  const std::string dir = argv[4];
  int32_t angle = 30;
  uint8_t blend = 0;
  for (int i = 5; i < argc; ++i) {
    if (std::strcmp(argv[i], "--angle") == 0 && i + 1 < argc) {
      angle = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--blend") == 0) {
      blend = 1;
    } else {
      KrInspectFail("unknown option %s", argv[i]);
    }
  }
  if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) KrInspectFail("%s: cannot be made", dir.c_str());
  KrDib* page = Decode(argv[1]);
  KrDib* picture = Decode(argv[2]);
  int32_t pw = 0, ph = 0, iw = 0, ih = 0;
  page->size(&pw, &ph);
  picture->size(&iw, &ih);
  WritePng((dir + "/page.png").c_str(), *page);
  ImageDesc desc{};
  if (!ImageRenderPrepare(&desc, page->dib(), picture, 0, blend)) {
    ImageDescFree(&desc);
    KrInspectFail("the floating image cannot be set up (no memory?)");
  }
  // From a quarter of the page right and down by half its width and a
  // third of its height, in even steps.
  int32_t x = pw / 4 - iw / 2, y = ph / 4 - ih / 2;
  const int32_t dx = pw / 2 / steps, dy = ph / 3 / steps;
  int number = 0;
  ImageRestoreMoved(&desc, x, y, 0, 0);  // records the picture's size
  for (int32_t i = 0; i <= steps; ++i) {
    if (i > 0) {
      x += dx;
      y += dy;
      ImageRestoreMoved(&desc, x, y, 0, 0);
    }
    ImageDrawCentered(&desc, x, y, 0);
    Frame(dir, &number, *page, x, y, iw, ih, 0);
  }
  if (angle != 0) {
    // A turn restores the square any turn could have touched.
    ImageRestoreMoved(&desc, x, y, 1, 0);
    ImageDrawCentered(&desc, x, y, angle);
    Frame(dir, &number, *page, x, y, iw, ih, angle);
  }
  ImageDrawDibAt(&desc, 0, 0, 0, 1);
  Frame(dir, &number, *page, x, y, 0, 0, 0);
  ImageDescFree(&desc);
  delete page;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  KrInspectEngine engine(int64_t{1} << 30);
  if (argc >= 2 && std::strcmp(argv[1], "ink") == 0) return Ink(argc - 1, argv + 1);
  if (argc >= 2 && std::strcmp(argv[1], "drag") == 0) return Drag(argc - 1, argv + 1);
  KrInspectFail("usage: ink POINTS.txt OUT.png [options] | drag PAGE.png PICTURE STEPS OUTDIR [options]");
}
