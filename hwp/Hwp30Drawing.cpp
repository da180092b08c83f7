// Drawings of HWP 3.0 documents (a picture of kind 3): a container head,
// then a tree of drawing objects (lines, rectangles, ellipses, arcs,
// polygons, curves, text boxes and containers grouping other objects).
// Each object becomes an HWP 5.0 shape record with its frame in twips, so
// the 5.0 placement draws both versions the same way: a lone object is a
// drawn frame, a container a group of frames.
//
// An object record is a 92-byte header (its first word the length of the
// rest), optional rotation, gradient and picture-fill blocks that its
// property word announces, the text of a text box, and two information
// blocks that some kinds read. A container's members follow it, one after
// another while each member's link word says a sibling follows.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "hwp/Hwp30Char.h"
#include "hwp/Hwp30Importer.h"
#include "hwp/Hwp30Source.h"
#include "hwp/Hwp50FileHeader.h"
#include "hwp/Hwp50Section.h"
#include "kwp/model/document/KwpDoc.h"

using hwp30::Le16;
using hwp30::Le32;
using hwp30::Le32s;

namespace {

constexpr uint32_t kHeaderSize = 92;
constexpr int32_t kInfoLimit = 8192;
constexpr uint32_t kNoColour = 1u << 28;

struct Point {
  int32_t x;
  int32_t y;
};

// The three corners of a rotation block (its second, third and fourth
// pairs), in twips.
void Corners(const uint8_t* block, Point* a, Point* b, Point* c) {
  Point* out[3] = {a, b, c};
  for (int i = 0; i < 3; ++i) {
    out[i]->x = Hwp30UnitToTwips(Le32s(block + 8 + 8 * i));
    out[i]->y = Hwp30UnitToTwips(Le32s(block + 12 + 8 * i));
  }
}

// The flips of an arc of the second form from its rotation block.
uint32_t RotatedArcFlips(const uint8_t* block) {
  Point a, b, c;
  Corners(block, &a, &b, &c);
  if (b.x < c.x && a.y < b.y) return 3;
  if (b.x < a.x && c.y < b.y) return 3;
  if (b.x <= a.x || c.y >= b.y) {
    const bool s = b.y <= a.y || b.x <= c.x;
    if (!s) return 2;
    return ((b.y < a.y && b.x < c.x) || (c.y > b.y && b.x < a.x)) ? 1u : 0u;
  }
  return 2;
}

// Line, line ends, fill and pattern of an object header.
void ApplyDrawStyle(const uint8_t* h, bool pictureFill, Hwp50Shape* s) {
  const uint32_t lineColour = Le32(h + 60);
  const int32_t style = Le32s(h + 48);
  static const int32_t kDash[6] = {1, 1, 8, 5, 9, 10};  // styles -1 to 4
  const int32_t dash = style >= -1 && style <= 4 ? kDash[style + 1] : 1;
  if ((lineColour & kNoColour) != 0) {
    s->lineStyle = 0;
    s->lineWidth = 0;
  } else {
    const int32_t width = Hwp30UnitToTwips(Le32s(h + 64));
    s->lineWidth = width > 0 ? width : 5;
    s->lineColour = lineColour & 0x00FFFFFFu;
    s->lineStyle = 0x100 | dash;
  }
  auto arrow = [](int32_t kind) { return kind >= 1 && kind <= 5 ? kind : kind > 5 ? 1 : 0; };
  s->startArrow = arrow(Le32s(h + 52));
  s->endArrow = arrow(Le32s(h + 56));
  const uint32_t fill = Le32(h + 68);
  if ((fill & kNoColour) == 0 && !pictureFill) {
    s->fillType = 1;
    s->backColour = fill & 0x00FFFFFFu;
    const uint32_t pattern = Le32(h + 72);
    const uint32_t patternColour = Le32(h + 76);
    if (pattern >= 0x01000000u && pattern <= 0x01000005u && (patternColour & kNoColour) == 0) {
      s->patternType = static_cast<int32_t>(pattern - 0x01000000u);
      s->patternColour = patternColour & 0x00FFFFFFu;
    }
  }
  s->textCentred = (Le32(h + 88) & 0x10) != 0;
}

// The gradient block (colour 1, colour 2, kind, angle, centre x and y):
// linear, radial, and the square kinds 3 and 4.
void ApplyDrawGradient(const uint8_t* g, Hwp50Shape* s) {
  const uint32_t kind = Le32(g + 8);
  if (kind < 1 || kind > 4) return;
  Hwp50Gradient& out = s->gradient;
  out.colour1 = Le32(g) & 0x00FFFFFFu;
  out.colour2 = Le32(g + 4) & 0x00FFFFFFu;
  out.kind = static_cast<uint8_t>(kind <= 2 ? kind : 4);
  out.angle = Le32s(g + 12);
  out.centreX = Le32s(g + 16);
  out.centreY = Le32s(g + 20);
  s->fillType |= 4;
}

}  // namespace

bool Hwp30Importer::readDrawInfo(size_t end, std::string* bytes) {
  if (end - m_src->pos < 4) {
    m_drawEnded = true;
    return false;
  }
  const int32_t length = static_cast<int32_t>(m_src->readU32());
  if (length < 0 || length > kInfoLimit) {
    record(KwpDoc::current(), kHwpCorrupt);
    m_drawEnded = true;
    return false;
  }
  if (static_cast<size_t>(length) > end - m_src->pos) {
    m_drawEnded = true;
    return false;
  }
  const uint8_t* data = m_src->take(static_cast<size_t>(length));
  if (bytes != nullptr && length > 0) bytes->assign(reinterpret_cast<const char*>(data), length);
  return true;
}

bool Hwp30Importer::readDrawing(size_t end, int32_t depth, Hwp50Control* c) {
  m_drawEnded = false;
  // The container head: its length, a value, then five more words; a
  // longer head is skipped by its length.
  if (end - m_src->pos < 28) return true;
  const uint32_t length = m_src->readU32();
  m_src->skip(24);
  if (length >= 25) {
    if (length - 24 > end - m_src->pos) return true;
    m_src->skip(length - 24);
  }
  uint16_t link = 0;
  std::unique_ptr<Hwp50Shape> shape = readDrawObject(end, 0, depth, &link);
  if (shape != nullptr) c->shape = std::move(shape);
  return !m_src->shortRead;
}

std::unique_ptr<Hwp50Shape> Hwp30Importer::readDrawObject(size_t end, int32_t depth,
                                                          int32_t listDepth, uint16_t* link) {
  *link = 0;
  KwpDoc* doc = KwpDoc::current();
  if (m_drawEnded) return nullptr;
  // Containers nest at most as deep as boxes; deeper content is dropped
  // with the rest of the drawing.
  if (depth >= kDepthLimit) {
    record(doc, kHwpCorrupt);
    m_drawEnded = true;
    return nullptr;
  }
  // Records too short for a header are skipped whole.
  uint32_t length = 0;
  for (;;) {
    if (end - m_src->pos < 4) {
      m_drawEnded = true;
      return nullptr;
    }
    length = m_src->readU32();
    if (length > end - m_src->pos) {
      m_drawEnded = true;
      return nullptr;
    }
    if (length >= kHeaderSize - 4) break;
    m_src->skip(length);
  }
  const size_t objectEnd = m_src->pos + length;
  const uint8_t* rest = m_src->take(kHeaderSize - 4);
  uint8_t h[kHeaderSize];
  h[0] = static_cast<uint8_t>(length);
  h[1] = static_cast<uint8_t>(length >> 8);
  h[2] = static_cast<uint8_t>(length >> 16);
  h[3] = static_cast<uint8_t>(length >> 24);
  for (uint32_t i = 0; i + 4 < kHeaderSize; ++i) h[i + 4] = rest[i];
  const uint16_t kind = Le16(h + 4);
  *link = Le16(h + 6);
  const uint32_t property = Le32(h + 88);
  // The optional blocks, each read while the object has bytes left.
  auto block = [&](uint32_t bit, size_t size) -> const uint8_t* {
    if ((property & bit) == 0 || m_src->pos >= objectEnd || size > objectEnd - m_src->pos)
      return nullptr;
    return m_src->take(size);
  };
  const uint8_t* rotation = block(1u << 17, 32);
  const uint8_t* gradient = block(1u << 16, 28);
  const uint8_t* picture = block(1u << 18, 278);
  if ((property & (1u << 20)) != 0 && m_src->pos < objectEnd && objectEnd - m_src->pos >= 3)
    m_src->skip(3);

  auto s = std::make_unique<Hwp50Shape>();
  // The picture-fill block: four words, then the file's name.
  if (picture != nullptr) s->fillLinkedPath = HwpDecodeString(picture, 278, 16, 261);
  s->hasRect = true;
  const int32_t x = Le32s(h + 24), y = Le32s(h + 28);
  const int32_t w = Le32s(h + 16), hh = Le32s(h + 20);
  s->rect[0] = Hwp30UnitToTwips(x);
  s->rect[1] = Hwp30UnitToTwips(y);
  s->rect[2] = Hwp30UnitToTwips(static_cast<int32_t>(std::min<int64_t>(int64_t{x} + w, INT32_MAX)));
  s->rect[3] = Hwp30UnitToTwips(static_cast<int32_t>(std::min<int64_t>(int64_t{y} + hh, INT32_MAX)));
  if (s->rect[2] < s->rect[0]) s->rect[2] = s->rect[0];
  if (s->rect[3] < s->rect[1]) s->rect[3] = s->rect[1];
  const int32_t frameW = s->rect[2] - s->rect[0], frameH = s->rect[3] - s->rect[1];

  // The text of a text box: its margins from the header, two words, then
  // a paragraph list.
  auto textBox = [&]() {
    s->textBox = true;
    const int32_t mh = Hwp30UnitToTwips(Le32s(h + 80)), mv = Hwp30UnitToTwips(Le32s(h + 84));
    s->textMargins[0] = s->textMargins[1] = mh;
    s->textMargins[2] = s->textMargins[3] = mv;
    if (end - m_src->pos < 8) {
      m_drawEnded = true;
      return false;
    }
    m_src->skip(8);
    if (!readList(&s->text, listDepth + 1, false)) {
      m_drawEnded = true;
      return false;
    }
    return true;
  };
  const bool hasText = (property & (1u << 19)) != 0;
  std::string info1;
  bool made = true;
  switch (kind) {
    case 0: {
      s->kind = HwpCtrlId('$', 'c', 'o', 'n');
      if (!readDrawInfo(end, nullptr) || !readDrawInfo(end, nullptr)) return nullptr;
      // The members: one after another while a sibling follows.
      if ((*link & 2) != 0) {
        for (int32_t members = 0; members < 65536 && !m_drawEnded; ++members) {
          uint16_t memberLink = 0;
          std::unique_ptr<Hwp50Shape> member = readDrawObject(end, depth + 1, listDepth, &memberLink);
          if (member != nullptr) {
            member->complete = true;
            s->children.push_back(std::move(member));
          }
          if ((memberLink & 1) == 0) break;
        }
      }
      if (s->children.empty()) made = false;
      break;
    }
    case 1: {
      s->kind = HwpCtrlId('$', 'l', 'i', 'n');
      ApplyDrawStyle(h, false, s.get());
      if (!readDrawInfo(end, &info1) || !readDrawInfo(end, nullptr)) return nullptr;
      // The direction: which corner the line starts from, the arrows
      // following the start.
      const uint8_t d = info1.empty() ? 0 : static_cast<uint8_t>(info1[0]);
      if (d == 0 || d == 3) std::swap(s->startArrow, s->endArrow);
      if (d == 1) s->flips = 2;
      if (d == 2) s->flips = 1;
      if (d == 3) s->flips = 3;
      break;
    }
    case 2:
    case 6: {
      s->kind = HwpCtrlId('$', 'r', 'e', 'c');
      s->curvature = (property & 0x05) != 0 ? 20 : 0;
      if (kind == 2 && rotation != nullptr) {
        Point a, b, c;
        Corners(rotation, &a, &b, &c);
        const double angle = std::atan2(static_cast<double>(b.y) - a.y, static_cast<double>(b.x) - a.x) *
                             180.0 / 3.14159265358979323846;
        if (angle != 0 && std::isfinite(angle)) {
          // The rectangle's own sides, about the centre of its box.
          const double ab = HwpDistance(a.x, a.y, b.x, b.y);
          const double bc = HwpDistance(b.x, b.y, c.x, c.y);
          const int64_t cx = (int64_t{s->rect[0]} + s->rect[2]) / 2;
          const int64_t cy = (int64_t{s->rect[1]} + s->rect[3]) / 2;
          const int64_t hw = static_cast<int64_t>(std::min(ab, 1e7) / 2);
          const int64_t hh2 = static_cast<int64_t>(std::min(bc, 1e7) / 2);
          s->rect[0] = static_cast<int32_t>(cx - hw);
          s->rect[2] = static_cast<int32_t>(cx + hw);
          s->rect[1] = static_cast<int32_t>(cy - hh2);
          s->rect[3] = static_cast<int32_t>(cy + hh2);
          s->rotation = (360 - static_cast<int32_t>(std::ceil(angle))) % 360;
        }
      }
      if ((hasText || kind == 6) && !textBox()) return nullptr;
      ApplyDrawStyle(h, picture != nullptr, s.get());
      if (!readDrawInfo(end, nullptr) || !readDrawInfo(end, nullptr)) return nullptr;
      break;
    }
    case 3:
    case 8: {
      s->kind = HwpCtrlId('$', 'e', 'l', 'l');
      if (hasText && !textBox()) return nullptr;
      ApplyDrawStyle(h, picture != nullptr, s.get());
      if (!readDrawInfo(end, nullptr) || !readDrawInfo(end, nullptr)) return nullptr;
      break;
    }
    case 4:
    case 9: {
      s->kind = HwpCtrlId('$', 'a', 'r', 'c');
      if (hasText && !textBox()) return nullptr;
      ApplyDrawStyle(h, picture != nullptr, s.get());
      if (!readDrawInfo(end, &info1) || !readDrawInfo(end, nullptr)) return nullptr;
      const int32_t d = info1.empty() ? -1 : static_cast<uint8_t>(info1[0]);
      if (kind == 4) {
        static const uint8_t kFlips[4] = {2, 3, 0, 1};
        s->flips = d >= 0 && d <= 3 ? kFlips[d] : 2;
      } else {
        s->flips = rotation != nullptr ? RotatedArcFlips(rotation) : 0;
        static const uint8_t kToggle[4] = {2, 3, 0, 1};
        if (d >= 0 && d <= 3) s->flips ^= kToggle[d];
      }
      break;
    }
    case 5:
    case 7:
    case 10: {
      const uint32_t variant = kind == 5 ? 0 : kind == 7 ? 1 : 2;
      s->kind = variant == 0 ? HwpCtrlId('$', 'p', 'o', 'l') : HwpCtrlId('$', 'c', 'u', 'r');
      if (hasText && !textBox()) return nullptr;
      if (end - m_src->pos < 12) {
        m_drawEnded = true;
        return nullptr;
      }
      m_src->readU32();
      const int32_t n = static_cast<int32_t>(m_src->readU32());
      const uint32_t blockLength = m_src->readU32();
      if (n < 0 || n > 8192 || static_cast<size_t>(n) * 8 > end - m_src->pos) {
        record(doc, kHwpCorrupt);
        m_drawEnded = true;
        return nullptr;
      }
      s->points.resize(static_cast<size_t>(n));
      for (auto& pt : s->points) {
        pt[0] = Hwp30UnitToTwips(static_cast<int32_t>(m_src->readU32()));
        pt[1] = Hwp30UnitToTwips(static_cast<int32_t>(m_src->readU32()));
      }
      const uint64_t tail = blockLength > 8ull * n ? blockLength - 8ull * n : 0;
      if (variant == 1) {
        if (tail > end - m_src->pos) {
          m_drawEnded = true;
          return nullptr;
        }
        m_src->skip(static_cast<size_t>(tail));
        s->curved.assign(n > 1 ? static_cast<size_t>(n - 1) : 0, 1);
      } else if (variant == 2) {
        // A byte per point from the second on says whether a curve leads
        // to it; the last one stands for the close.
        if (static_cast<size_t>(n) > end - m_src->pos) {
          m_drawEnded = true;
          return nullptr;
        }
        const uint8_t* kinds = m_src->take(static_cast<size_t>(n));
        s->curved.resize(n > 1 ? static_cast<size_t>(n - 1) : 0);
        for (size_t i = 0; i < s->curved.size(); ++i) s->curved[i] = kinds[i] != 0 ? 1 : 0;
      }
      s->closedPath = variant != 1;
      s->pathWidth = frameW > 0 ? frameW : 1;
      s->pathHeight = frameH > 0 ? frameH : 1;
      ApplyDrawStyle(h, picture != nullptr, s.get());
      if (n == 0) made = false;
      break;
    }
    default:
      if (!readDrawInfo(end, nullptr) || !readDrawInfo(end, nullptr)) return nullptr;
      made = false;
      break;
  }
  if (gradient != nullptr && kind != 0 && kind != 1) ApplyDrawGradient(gradient, s.get());
  // What the object's length covers and the reader did not use.
  if (!m_drawEnded && m_src->pos < objectEnd) m_src->skip(objectEnd - m_src->pos);
  if (!made) return nullptr;
  s->complete = true;
  return s;
}
