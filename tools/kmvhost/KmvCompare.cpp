// kmvcompare: puts an engine page and a reference renderer's page side by
// side and measures how alike they are (tools/compare.sh runs it).
//
//   kmvcompare ENGINE.png REFERENCE.png SIDE-BY-SIDE.png
//
// Prints one line: the grey RMSE of the two pages (0 identical, 1 black
// against white) after blurring both a little and scaling the reference to
// the engine page's size. Exit status 0, or 1 when a file cannot be read or
// written.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows top-down
};

bool readPng(const char* path, Image& out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) return false;
  image.format = PNG_FORMAT_RGB;
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  png_color white = {255, 255, 255};  // transparent parts on white paper
  if (!png_image_finish_read(&image, &white, out.rgb.data(), 0, nullptr)) return false;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  return out.width > 0 && out.height > 0;
}

bool writePng(const char* path, const Image& in) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(in.width);
  image.height = static_cast<png_uint_32>(in.height);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path, 0, in.rgb.data(), 0, nullptr) != 0;
}

// Grey levels 0..1 of an image scaled to w x h by area averaging.
std::vector<float> greyAt(const Image& img, int w, int h) {
  std::vector<float> out(size_t(w) * size_t(h), 0.0f);
  const double sx = double(img.width) / w, sy = double(img.height) / h;
  for (int y = 0; y < h; ++y) {
    const int y0 = int(y * sy), y1 = std::max(y0 + 1, std::min(img.height, int((y + 1) * sy)));
    for (int x = 0; x < w; ++x) {
      const int x0 = int(x * sx), x1 = std::max(x0 + 1, std::min(img.width, int((x + 1) * sx)));
      double sum = 0;
      for (int yy = y0; yy < y1; ++yy) {
        const uint8_t* p = img.rgb.data() + (size_t(yy) * img.width + x0) * 3;
        for (int xx = x0; xx < x1; ++xx, p += 3) sum += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
      }
      out[size_t(y) * w + x] = float(sum / ((y1 - y0) * (x1 - x0)) / 255.0);
    }
  }
  return out;
}

// A 5 x 5 box blur (two passes of three), so that a glyph a pixel off or a
// different antialiasing counts little.
void blur(std::vector<float>& g, int w, int h) {
  std::vector<float> t(g.size());
  for (int pass = 0; pass < 2; ++pass) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        float s = 0;
        int n = 0;
        for (int dx = -1; dx <= 1; ++dx) {
          if (x + dx >= 0 && x + dx < w) s += g[size_t(y) * w + x + dx], ++n;
        }
        t[size_t(y) * w + x] = s / n;
      }
    }
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        float s = 0;
        int n = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          if (y + dy >= 0 && y + dy < h) s += t[size_t(y + dy) * w + x], ++n;
        }
        g[size_t(y) * w + x] = s / n;
      }
    }
  }
}

Image sideBySide(const Image& a, const Image& b) {
  constexpr int kGap = 8;
  Image out;
  out.width = a.width + kGap + b.width;
  out.height = std::max(a.height, b.height);
  out.rgb.assign(size_t(out.width) * out.height * 3, 128);  // grey around the pages
  for (int y = 0; y < a.height; ++y) {
    std::memcpy(out.rgb.data() + size_t(y) * out.width * 3, a.rgb.data() + size_t(y) * a.width * 3,
                size_t(a.width) * 3);
  }
  for (int y = 0; y < b.height; ++y) {
    std::memcpy(out.rgb.data() + (size_t(y) * out.width + a.width + kGap) * 3,
                b.rgb.data() + size_t(y) * b.width * 3, size_t(b.width) * 3);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s ENGINE.png REFERENCE.png SIDE-BY-SIDE.png\n", argv[0]);
    return 2;
  }
  Image engine, reference;
  if (!readPng(argv[1], engine)) {
    std::fprintf(stderr, "kmvcompare: cannot read %s\n", argv[1]);
    return 1;
  }
  if (!readPng(argv[2], reference)) {
    std::fprintf(stderr, "kmvcompare: cannot read %s\n", argv[2]);
    return 1;
  }
  if (!writePng(argv[3], sideBySide(engine, reference))) {
    std::fprintf(stderr, "kmvcompare: cannot write %s\n", argv[3]);
    return 1;
  }
  const int w = engine.width, h = engine.height;
  std::vector<float> a = greyAt(engine, w, h), b = greyAt(reference, w, h);
  blur(a, w, h);
  blur(b, w, h);
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += double(a[i] - b[i]) * (a[i] - b[i]);
  std::printf("grey RMSE %.4f (engine %d x %d, reference %d x %d)\n", std::sqrt(sum / a.size()), w,
              h, reference.width, reference.height);
  return 0;
}
