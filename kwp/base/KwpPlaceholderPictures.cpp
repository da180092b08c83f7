// The placeholder pictures and the page markers, drawn from a few shapes in
// pixel coordinates (x right, y down, one unit a pixel). Each pixel is sampled 4 x
// 4 times, so edges come out smooth; the shapes are laid over each other
// in order, the first being the tile.
#include "kwp/base/KwpPlaceholderPictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "image/KrDib.h"

namespace {

constexpr int32_t kSize = kKwpPlaceholderPictureSize;
constexpr int32_t kSamples = 4;

constexpr uint32_t kTileColour = 0xFFFFFF;    // 0x00BBGGRR
constexpr uint32_t kBorderColour = 0xC8C8C8;
constexpr uint32_t kGlyphColour = 0x8C7B6B;   // a muted slate blue

struct Pt {
  double x, y;
};

// One shape: whether a sample point lies inside it, and its colour.
struct Shape {
  enum Kind { kRoundRect, kFrame, kPolygon, kDisc };
  Kind kind;
  double l, t, r, b;  // box (kRoundRect, kFrame); centre and radius in l, t, r (kDisc)
  double radius;      // corner radius (kRoundRect, kFrame)
  double width;       // line width (kFrame)
  std::vector<Pt> points;
  uint32_t colour;
};

bool inRoundRect(double x, double y, double l, double t, double r, double b, double radius) {
  if (x < l || x >= r || y < t || y >= b) return false;
  const double cx = std::clamp(x, l + radius, r - radius);
  const double cy = std::clamp(y, t + radius, b - radius);
  const double dx = x - cx, dy = y - cy;
  return dx * dx + dy * dy <= radius * radius;
}

bool inPolygon(double x, double y, const std::vector<Pt>& p) {
  bool inside = false;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    if ((p[i].y > y) != (p[j].y > y) &&
        x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x) {
      inside = !inside;
    }
  }
  return inside;
}

bool contains(const Shape& s, double x, double y) {
  switch (s.kind) {
    case Shape::kRoundRect:
      return inRoundRect(x, y, s.l, s.t, s.r, s.b, s.radius);
    case Shape::kFrame: {
      const double w = s.width;
      const double inner = std::max(0.0, s.radius - w);
      return inRoundRect(x, y, s.l, s.t, s.r, s.b, s.radius) &&
             !inRoundRect(x, y, s.l + w, s.t + w, s.r - w, s.b - w, inner);
    }
    case Shape::kPolygon:
      return s.points.size() >= 3 && inPolygon(x, y, s.points);
    case Shape::kDisc: {
      const double dx = x - s.l, dy = y - s.t;
      return dx * dx + dy * dy <= s.r * s.r;
    }
  }
  return false;
}

Shape box(double l, double t, double r, double b, uint32_t colour, double radius = 0) {
  return Shape{Shape::kRoundRect, l, t, r, b, radius, 0, {}, colour};
}

Shape frame(double l, double t, double r, double b, double width, uint32_t colour,
            double radius = 0) {
  return Shape{Shape::kFrame, l, t, r, b, radius, width, {}, colour};
}

Shape polygon(std::vector<Pt> points, uint32_t colour) {
  return Shape{Shape::kPolygon, 0, 0, 0, 0, 0, 0, std::move(points), colour};
}

Shape disc(double cx, double cy, double radius, uint32_t colour) {
  return Shape{Shape::kDisc, cx, cy, radius, 0, 0, 0, {}, colour};
}

// The shapes of one picture, the tile first.
std::vector<Shape> shapesOf(int32_t index) {
  std::vector<Shape> s;
  s.push_back(box(1, 1, 50, 50, kTileColour, 7));
  s.push_back(frame(1, 1, 50, 50, 1.5, kBorderColour, 7));
  const uint32_t g = kGlyphColour;
  switch (index) {
    case kKwpPlaceholderPicture:
      // A framed landscape: two hills under a sun.
      s.push_back(frame(11, 13, 40, 38, 2.5, g, 2));
      s.push_back(polygon({{13, 36}, {22, 24}, {28, 31}, {32, 27}, {38, 36}}, g));
      s.push_back(disc(32, 20, 3.2, g));
      break;
    case kKwpPlaceholderTable:
      // A grid of three by three cells under a filled heading row.
      s.push_back(frame(10, 13, 41, 38, 2.5, g, 1.5));
      s.push_back(box(10, 13, 41, 21, g, 1.5));
      s.push_back(box(19.5, 13, 21.5, 38, g));
      s.push_back(box(29.5, 13, 31.5, 38, g));
      s.push_back(box(10, 28.5, 41, 30.5, g));
      break;
    case kKwpPlaceholderChart:
      // Three bars standing on a base line.
      s.push_back(box(13, 27, 19, 37, g, 1));
      s.push_back(box(22.5, 17, 28.5, 37, g, 1));
      s.push_back(box(32, 22, 38, 37, g, 1));
      s.push_back(box(10, 37.5, 41, 40, g, 1));
      break;
    case kKwpPlaceholderMedia:
      // A screen with a play mark.
      s.push_back(frame(10, 14, 41, 37, 2.5, g, 4));
      s.push_back(polygon({{22, 19.5}, {22, 31.5}, {32, 25.5}}, g));
      break;
    default:
      s.clear();
      break;
  }
  return s;
}

uint16_t toRgb565(double r, double g, double b) {
  auto c = [](double v, int32_t bits) {
    const int32_t max = (1 << bits) - 1;
    return static_cast<uint16_t>(std::clamp(static_cast<int32_t>(std::lround(v * max)), 0, max));
  };
  return static_cast<uint16_t>((c(r, 5) << 11) | (c(g, 6) << 5) | c(b, 5));
}

}  // namespace

namespace {

// The shapes laid over each other into a new width x height image.
KrDib* Rasterize(const std::vector<Shape>& shapes, int32_t width, int32_t height) {
  if (shapes.empty()) return nullptr;
  KrDib* image = nullptr;
  try {
    image = new KrDib();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  std::vector<uint8_t> mask(static_cast<size_t>(width) * height, 0);
  if (!image->create(width, height, 16) || image->bits() == nullptr) {
    delete image;
    return nullptr;
  }
  const int32_t stride = image->bytesPerLine(8);
  uint8_t* rows = image->bits();
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // Premultiplied colour and coverage of the pixel, shape over shape.
      double r = 0, g = 0, b = 0, a = 0;
      for (const Shape& s : shapes) {
        int32_t hits = 0;
        for (int32_t sy = 0; sy < kSamples; ++sy) {
          for (int32_t sx = 0; sx < kSamples; ++sx) {
            if (contains(s, x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples)) ++hits;
          }
        }
        if (hits == 0) continue;
        const double cover = static_cast<double>(hits) / (kSamples * kSamples);
        const double sr = (s.colour & 0xFF) / 255.0;
        const double sg = ((s.colour >> 8) & 0xFF) / 255.0;
        const double sb = ((s.colour >> 16) & 0xFF) / 255.0;
        r = sr * cover + r * (1 - cover);
        g = sg * cover + g * (1 - cover);
        b = sb * cover + b * (1 - cover);
        a = cover + a * (1 - cover);
      }
      const uint16_t pixel = a > 0 ? toRgb565(r / a, g / a, b / a) : 0;
      uint8_t* at = rows + static_cast<size_t>(y) * stride + 2 * static_cast<size_t>(x);
      at[0] = static_cast<uint8_t>(pixel & 0xFF);
      at[1] = static_cast<uint8_t>(pixel >> 8);
      mask[static_cast<size_t>(y) * width + x] =
          static_cast<uint8_t>(std::clamp(static_cast<int32_t>(std::lround(a * 255)), 0, 255));
    }
  }
  if (!image->createMask(mask.data(), 0)) {
    delete image;
    return nullptr;
  }
  return image;
}

// The marker shapes, in the marker's own pixels.
std::vector<Shape> markerShapesOf(int32_t which) {
  std::vector<Shape> s;
  switch (which) {
    case kKwpMemoMarker: {
      // A pale yellow note with a folded lower right corner and three lines
      // of writing, on an amber edge.
      constexpr uint32_t kEdge = 0x1E9BD9;
      constexpr uint32_t kNote = 0x9CF4FF;
      constexpr uint32_t kFold = 0x62C8EE;
      constexpr uint32_t kWriting = 0x4A6D8C;
      s.push_back(polygon({{1, 1}, {17, 1}, {17, 12}, {12, 17}, {1, 17}}, kEdge));
      s.push_back(polygon({{2, 2}, {16, 2}, {16, 11.5}, {11.5, 16}, {2, 16}}, kNote));
      s.push_back(polygon({{16, 11.5}, {11.5, 11.5}, {11.5, 16}}, kFold));
      s.push_back(box(4, 5, 14, 6.2, kWriting));
      s.push_back(box(4, 8, 14, 9.2, kWriting));
      s.push_back(box(4, 11, 10, 12.2, kWriting));
      break;
    }
    case kKwpAnchorMarker: {
      // A dark anchor: a ring, the shank with its stock, and the arms
      // curving up to their points.
      constexpr uint32_t kInk = 0x404040;
      s.push_back(frame(3, 0, 7, 4, 1.2, kInk, 2));
      s.push_back(box(4, 4, 6, 10.4, kInk));
      s.push_back(box(2, 5, 8, 6, kInk));
      s.push_back(polygon({{0.2, 6.4}, {2.4, 6.4}, {1.6, 7.4}, {3.2, 9.0}, {5.0, 9.4}, {5.0, 10.8},
                           {2.6, 10.2}, {0.8, 8.6}},
                          kInk));
      s.push_back(polygon({{9.8, 6.4}, {7.6, 6.4}, {8.4, 7.4}, {6.8, 9.0}, {5.0, 9.4}, {5.0, 10.8},
                           {7.4, 10.2}, {9.2, 8.6}},
                          kInk));
      break;
    }
    default:
      break;
  }
  return s;
}

}  // namespace

KrDib* KwpMakePlaceholderPicture(int32_t index) { return Rasterize(shapesOf(index), kSize, kSize); }

KrDib* KwpMakeMarkerPicture(int32_t which) {
  switch (which) {
    case kKwpMemoMarker:
      return Rasterize(markerShapesOf(which), 18, 18);
    case kKwpAnchorMarker:
      return Rasterize(markerShapesOf(which), 10, 11);
    default:
      return nullptr;
  }
}
