// Reveals of the object-animation station: wipes, splits, blinds,
// checkerboards, diagonal wipes, peeks, random lines, dissolves, wheels and
// shape wipes show only a part of the object's picture; and the bouncing
// entrance. Pieces are given in picture pixels, origin at the picture's
// lower-left corner; each maps onto the same part of the picture.
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "slideshow/GlesSlideShowRenderer.h"

namespace {

// Shows parts of the object's picture by cutting it into rectangles, quads, rings and fans.
// drawRevealEffect chooses the pieces from the record's kind, subtype and progress; the helpers
// above it place them and work out the texture coordinates from the position, so a piece shows the
// same pixels it would in the whole picture. Where the pieces go depends on the offset members,
// which the peek and the cut stages of the bounce overwrite before they draw. The bounce also
// keeps m_fLandingProgress from frame to frame; the other reveals follow from the current
// progress.
constexpr int32_t kEntrance = 2;
constexpr int32_t kExit = 3;
constexpr float kTwoPi = 6.2831855f;

// The path of the bouncing entrance: (tx, ty) for 82 points in time.
const int8_t kBouncePath[82][2] = {
    {1, 90},  {3, 90},  {4, 89},  {6, 88},  {8, 87},  {10, 85}, {12, 82}, {14, 80}, {16, 77},
    {18, 73}, {19, 69}, {21, 65}, {23, 60}, {25, 55}, {26, 49}, {28, 44}, {30, 37}, {31, 31},
    {33, 24}, {35, 16}, {36, 8},  {38, 0},  {39, 5},  {41, 10}, {43, 14}, {44, 18}, {45, 22},
    {47, 25}, {48, 28}, {50, 30}, {51, 32}, {53, 33}, {54, 35}, {55, 35}, {57, 36}, {58, 36},
    {59, 35}, {60, 35}, {62, 33}, {63, 32}, {64, 30}, {65, 28}, {66, 25}, {68, 22}, {69, 18},
    {70, 14}, {71, 10}, {72, 5},  {73, 0},  {74, 3},  {75, 6},  {76, 8},  {77, 10}, {78, 11},
    {79, 12}, {80, 13}, {81, 13}, {81, 13}, {82, 12}, {83, 12}, {84, 10}, {85, 9},  {85, 6},
    {86, 4},  {87, 1},  {88, -2}, {88, 0},  {89, 1},  {90, 3},  {90, 4},  {91, 4},  {91, 5},
    {92, 4},  {92, 4},  {93, 3},  {94, 2},  {94, 0},  {94, 1},  {95, 1},  {95, 1},  {96, 1},
    {96, 0}};

}  // namespace

bool GlesSlideShowRenderer::currentPictureUploaded() const {
  // A negative index turns into a huge unsigned one and fails the bounds test. Code here that
  // indexes the textures with m_nCurPicture does so after this check has passed.
  const size_t at = static_cast<size_t>(m_nCurPicture);
  return !m_animSet.textures.empty() && at < m_animUploaded.size() && m_animUploaded[at] != 0;
}

void GlesSlideShowRenderer::drawPictureQuad(const float* c1, const float* c2, const float* c3,
                                            const float* c4, bool bind) {
  if (m_bObjectShown == 0) return;
  // With the 3D camera on, the piece sits at the object's resting place; otherwise the 2D pair
  // decides, and that is the pair the moving reveals write.
  if (m_b3DCamera != 0) {
    setPosOffset(m_fObjectOffset3DX, m_fObjectOffset3DY, 0);
  } else {
    setPosOffset(m_fObjectOffsetX, m_fObjectOffsetY, 0);
  }
  // The size test also protects the divisions below from a width or height of 0.
  if (!currentPictureUploaded() || m_fObjectW <= 0 || m_fObjectH <= 0) return;
  const float* c[4] = {c1, c2, c3, c4};
  float v[20];
  // Five floats a corner: position x, y, z, then texture u, v. The corner's place divided by the
  // picture's size gives the texture coordinate, so x = 50 in a picture 200 wide reads u = 0.25.
  for (int i = 0; i < 4; ++i) {
    v[5 * i] = c[i][0];
    v[5 * i + 1] = c[i][1];
    v[5 * i + 2] = 0;
    v[5 * i + 3] = c[i][0] / m_fObjectW;
    v[5 * i + 4] = c[i][1] / m_fObjectH;
  }
  // A caller that draws many quads binds the texture once and passes false.
  if (bind) glBindTexture(GL_TEXTURE_2D, m_animSet.textures[static_cast<size_t>(m_nCurPicture)]);
  drawInterleavedQuad(v);
}

void GlesSlideShowRenderer::drawPictureRect(float x0, float y0, float x1, float y1) {
  if (m_bObjectShown == 0) return;
  // Corners go round from (x0, y0). The bounds may come in reversed order, as the cross shape
  // does: texture follows position, so the picture is not mirrored.
  const float c1[2] = {x0, y0}, c2[2] = {x1, y0}, c3[2] = {x1, y1}, c4[2] = {x0, y1};
  drawPictureQuad(c1, c2, c3, c4, true);
}

void GlesSlideShowRenderer::drawPictureRing(const float* points, float k, int32_t n, bool centred) {
  if (m_bObjectShown == 0 || !currentPictureUploaded() || n < 2) return;
  glBindTexture(GL_TEXTURE_2D, m_animSet.textures[static_cast<size_t>(m_nCurPicture)]);
  const float cx = m_fObjectW / 2, cy = m_fObjectH / 2;
  auto outer = [&](int32_t i, float* out) {
    // Points may be given from the picture's corner or, like the ellipse table, from its centre;
    // centred shifts the latter so both end up in picture pixels.
    out[0] = points[2 * i] + (centred ? cx : 0);
    out[1] = points[2 * i + 1] + (centred ? cy : 0);
  };
  for (int32_t i = 0; i < n; ++i) {
    float P0[2], P1[2];
    outer(i, P0);
    // The modulo joins the last point to the first and closes the ring.
    outer((i + 1) % n, P1);
    // The inner edge is the outline shrunk by k about the centre: k = 0 leaves no hole and k = 1
    // leaves no ring. With w = 200 and k = 0.5 an outer x of 0 gives an inner x of 50.
    const float Q0[2] = {cx + k * (P0[0] - cx), cy + k * (P0[1] - cy)};
    const float Q1[2] = {cx + k * (P1[0] - cx), cy + k * (P1[1] - cy)};
    drawPictureQuad(P0, Q0, Q1, P1, false);
  }
}

void GlesSlideShowRenderer::drawObjectFan(const float* positions, const float* texCoords,
                                          int32_t count) {
  // The object's place is applied just when m_bObjectOffset is set. The texture is not bound here,
  // so the caller must have done it.
  if (m_bObjectOffset != 0) {
    if (m_bObjectShown == 0) return;
    if (m_b3DCamera != 0) {
      setPosOffset(m_fObjectOffset3DX, m_fObjectOffset3DY, 0);
    } else {
      setPosOffset(m_fObjectOffsetX, m_fObjectOffsetY, 0);
    }
  }
  drawFanArrays(positions, texCoords, count);
}

void GlesSlideShowRenderer::drawRevealEffect() {
  const SlideAnimationItem& rec = *m_pCurEntry;
  const int32_t sub = rec.Subtype;
  const bool entrance = rec.PresetType == kEntrance, exitRecord = rec.PresetType == kExit;
  const float p = m_fProgress, r = exitRecord ? 1 - p : p;
  const float x = m_fObjectOffset3DX, y = m_fObjectOffset3DY, w = m_fObjectW, h = m_fObjectH;
  auto rect = [&](float x0, float y0, float x1, float y1) { drawPictureRect(x0, y0, x1, y1); };
  auto bindPicture = [&]() {
    if (!currentPictureUploaded()) return false;
    glBindTexture(GL_TEXTURE_2D, m_animSet.textures[static_cast<size_t>(m_nCurPicture)]);
    return true;
  };
  // A fan about the picture's centre through the points at the given angles
  // (192ths of a turn clockwise from straight up) on a circle of half the
  // picture's diagonal.
  auto wheelFan = [&](const std::vector<float>& angles) {
    if (angles.empty() || !bindPicture()) return;
    // Half the diagonal makes the circle pass through the picture's corners, so a full wheel
    // leaves none of them out; 200 x 150 gives a radius of 125.
    const float R = std::sqrt(w * w + h * h) / 2;
    std::vector<float> pos, uv;
    auto vertex = [&](float px, float py) {
      pos.insert(pos.end(), {px, py, 0});
      uv.insert(uv.end(), {px / w, py / h});
    };
    // The centre comes first because it is the point that all triangles of the fan share.
    vertex(w / 2, h / 2);
    for (float t : angles) {
      // Sine goes to x and cosine to y, so 0 points straight up and the angle grows clockwise: t =
      // 48 is a quarter turn and points right.
      const float a = kTwoPi * t / 192;
      vertex(w / 2 + R * std::sin(a), h / 2 + R * std::cos(a));
    }
    drawObjectFan(pos.data(), uv.data(), static_cast<int32_t>(pos.size() / 3));
  };

  switch (rec.Type) {
    case 11: {  // wipe
      if (entrance) {
        // The subtype names the edge where the picture starts to appear: 1 top, 2 right, 4 bottom,
        // 7 left.
        switch (sub) {
          case 1:
            rect(0, h * (1 - p), w, h);
            return;
          case 2:
            rect(w * (1 - p), 0, w, h);
            return;
          case 4:
            rect(0, 0, w, p * h);
            return;
          case 7:
            rect(0, 0, p * w, h);
            return;
          default:
            rect(0, 0, w, h);
            return;
        }
      }
      // The exit eats the picture away from that same edge, so it is not the entrance backwards:
      // with subtype 1 both begin at the top.
      switch (sub) {
        case 1:
          rect(0, 0, w, h * (1 - p));
          return;
        case 2:
          rect(0, 0, w * (1 - p), h);
          return;
        case 4:
          rect(0, p * h, w, h);
          return;
        case 7:
          rect(p * w, 0, w, h);
          return;
        default:
          rect(0, 0, w, h);
          return;
      }
    }
    case 8: {  // split
      // Each piece covers half the picture at most, so the two meet exactly at p = 1. Subtypes 13
      // and 17 split across the width, the others across the height.
      const float a = (sub == 13 || sub == 17) ? (w / 2) * p : (h / 2) * p;
      if (entrance) {
        switch (sub) {
          // 13 and 14 close from the outer edges inwards, 17 and 18 open from the middle. The exit
          // shows what the entrance of the same subtype would still leave uncovered.
          case 13:
            rect(0, 0, a, h);
            rect(w - a, 0, w, h);
            return;
          case 14:
            rect(0, 0, w, a);
            rect(0, h - a, w, h);
            return;
          case 17:
            rect(w / 2 - a, 0, w / 2 + a, h);
            return;
          case 18:
            rect(0, h / 2 - a, w, h / 2 + a);
            return;
          default:
            return;
        }
      }
      switch (sub) {
        case 13:
          rect(a, 0, w - a, h);
          return;
        case 14:
          rect(0, a, w, h - a);
          return;
        case 17:
          rect(0, 0, w / 2 - a, h);
          rect(w / 2 + a, 0, w, h);
          return;
        case 18:
          rect(0, 0, w, h / 2 - a);
          rect(0, h / 2 + a, w, h);
          return;
        default:
          return;
      }
    }
    case 5:  // blinds
      for (int k = 0; k < 6; ++k) {
        if (sub == 9) {
          // Six strips change together. An entrance uncovers each from its top down, an exit
          // removes it from the bottom up: h = 120, k = 0 and p = 0.5 shows 10 to 20 in both.
          const float top = (k + 1) * h / 6;
          if (entrance) {
            rect(0, top - p * h / 6, w, top);
          } else {
            rect(0, k * h / 6 + p * h / 6, w, top);
          }
        } else {
          const float left = k * w / 6;
          rect(left, 0, entrance ? left + p * w / 6 : (k + 1) * w / 6 - p * w / 6, h);
        }
      }
      return;
    case 4: {  // checkerboard
      const float cw = w / 6, ch = h / 6;
      // The loops start at -1 because shifted rows or columns leave half a cell free at their
      // start: with cells 20 wide, i = -1 covers -10 to 10.
      for (int j = -1; j <= 6; ++j) {
        for (int i = -1; i <= 6; ++i) {
          // Odd rows (subtype 9) or odd columns (subtype 5) move by half a cell, which makes the
          // checker pattern; the bit test counts -1 as odd too.
          const float sx = (sub == 9 && (j & 1) != 0) ? cw / 2 : 0;
          const float sy = (sub == 5 && (i & 1) != 0) ? ch / 2 : 0;
          const float x0 = sx + i * cw, y0 = sy + j * ch, y1 = y0 + ch;
          if (sub == 9) {
            rect(x0, y0, x0 + (entrance ? p : 1 - p) * cw, y1);
          } else if (entrance) {
            rect(x0, y1 - p * ch, x0 + cw, y1);
          } else {
            rect(x0, y0 + p * ch, x0 + cw, y1);
          }
        }
      }
      return;
    }
    case 6: {  // diagonal wipe from a corner: one triangle
      float t[3][2];
      // The legs are twice the picture's sides times q. At q = 1 the long side then passes through
      // the opposite corner and the whole picture is covered; at q = 0.5 exactly half of it is.
      const float q = entrance ? p : 1 - p;
      switch (sub) {
        case 3: {
          const float v[3][2] = {{0, 0}, {2 * w * q, 0}, {0, 2 * h * q}};
          std::copy(&v[0][0], &v[0][0] + 6, &t[0][0]);
          break;
        }
        case 6: {
          // The right angle stays in the upper left corner. Both forms of the first height equal h
          // - 2 * h * q, once written for p and once for 1 - p; subtypes 8 and 10 use the same
          // pattern.
          const float v[3][2] = {
              {0, entrance ? h - 2 * h * p : 2 * h * p - h}, {2 * w * q, h}, {0, h}};
          std::copy(&v[0][0], &v[0][0] + 6, &t[0][0]);
          break;
        }
        case 8: {
          const float v[3][2] = {
              {entrance ? w - 2 * w * p : 2 * w * p - w, 0}, {w, 0}, {w, 2 * h * q}};
          std::copy(&v[0][0], &v[0][0] + 6, &t[0][0]);
          break;
        }
        case 10: {
          const float v[3][2] = {{w, entrance ? h - 2 * h * p : 2 * h * p - h},
                                 {w, h},
                                 {entrance ? w - 2 * w * p : 2 * w * p - w, h}};
          std::copy(&v[0][0], &v[0][0] + 6, &t[0][0]);
          break;
        }
        default:
          return;
      }
      // Passing the third point twice folds the quad into a triangle.
      drawPictureQuad(t[0], t[1], t[2], t[2], true);
      return;
    }
    case 10: {  // peek: slides a box's size into place, cut to its box
      float ox = x, oy = y;
      const float d = entrance ? 1 - p : p;
      switch (sub) {
        case 7:
          ox = x - w * d;
          break;
        case 2:
          ox = x + w * d;
          break;
        case 1:
          oy = y + h * d;
          break;
        case 4:
          oy = y - h * d;
          break;
        default:
          break;
      }
      // The rectangle drawn below takes its place from these members, so they must be set first.
      m_fObjectOffsetX = ox;
      m_fObjectOffsetY = oy;
      // Cuts the shifted picture to the object's resting box, in picture pixels. For w = 200,
      // subtype 7 and an entrance at p = 0.25, ox is x - 150, so columns 150 to 200 show at the
      // left end of the box.
      const float u0 = std::max(0.0f, x - ox), u1 = std::min(w, x - ox + w);
      const float v0 = std::max(0.0f, y - oy), v1 = std::min(h, y - oy + h);
      // At full shift nothing is left inside the box, and the empty piece is skipped.
      if (u1 > u0 && v1 > v0) rect(u0, v0, u1, v1);
      return;
    }
    case 13: {  // random lines
      const int16_t* order = buildShuffle(1000);
      if (order == nullptr) return;
      // Draws the first part of a shuffled order, 250 of 1000 strips at r = 0.25. A strip once
      // shown stays shown as long as the shuffle gives the same order in the next frame.
      const int32_t count = static_cast<int32_t>(1000 * r);
      for (int32_t i = 0; i < count; ++i) {
        const float j = static_cast<float>(order[i % 1000]);
        // Subtype 5 gives upright strips, anything else level ones.
        if (sub == 5) {
          rect(j * w / 1000, 0, (j + 1) * w / 1000, h);
        } else {
          rect(0, j * h / 1000, w, (j + 1) * h / 1000);
        }
      }
      return;
    }
    case 18:
    case 53: {  // dissolve
      const int16_t* order = buildShuffle(10800);
      if (order == nullptr) return;
      const int32_t count = static_cast<int32_t>(10800 * r);
      for (int32_t i = 0; i < count; ++i) {
        const int32_t j = order[i];
        // The 10800 shuffled numbers address a grid of 120 columns and 90 rows: 250 is column 10,
        // row 2. Each cell is a draw of its own, so the cost grows with r.
        const float col = static_cast<float>(j % 120), row = static_cast<float>(j / 120);
        rect(col * w / 120, row * h / 90, (col + 1) * w / 120, (row + 1) * h / 90);
      }
      return;
    }
    case 19: {  // two-way wheel
      // 96 units are half a turn, which each of the two fans covers when complete.
      const int32_t m = static_cast<int32_t>(96 * r);
      std::vector<float> first, second;
      for (int32_t k = 0; k <= m; ++k) {
        // An entrance spreads from the top down both sides; an exit keeps what lies around the
        // bottom, shrinking towards it. At r = 0.5 the entrance covers 0 to 48 and 192 to 144.
        if (entrance) {
          first.push_back(static_cast<float>(k));
          second.push_back(static_cast<float>(192 - k));
        } else {
          first.push_back(static_cast<float>(96 - k));
          second.push_back(static_cast<float>(96 + k));
        }
      }
      wheelFan(first);
      wheelFan(second);
      return;
    }
    case 12: {  // wheel with spokes
      const int32_t spokes = sub == 24 ? 2 : sub == 25 ? 3 : sub == 26 ? 4 : sub == 27 ? 8 : 1;
      const float S = 192.0f / static_cast<float>(spokes);
      // About one step for each 192th of a turn, so the rim stays smooth whatever the number of
      // spokes.
      const int32_t m = static_cast<int32_t>(S * (entrance ? p : 1 - p));
      for (int32_t i = 1; i <= spokes; ++i) {
        // An entrance fills each sector from its start, an exit empties it from its start, so both
        // sweep the same way. With 4 spokes and p = 0.5 the first sector shows 0 to 24 on entrance
        // and 24 to 48 on exit.
        const float a0 = entrance ? (i - 1) * S : (i - 1 + p) * S;
        const float a1 = entrance ? (i - 1 + p) * S : i * S;
        std::vector<float> angles;
        // The lower bound of 1 for the divisor matters when m is 0, where the division would
        // otherwise be 0 by 0.
        for (int32_t k = 0; k <= m; ++k)
          angles.push_back(a0 + (a1 - a0) * static_cast<float>(k) / std::max(m, 1));
        wheelFan(angles);
      }
      return;
    }
    case 2:
    case 3:
    case 14:
    case 15: {  // shape wipes: inside the shape, or outside a hole of it
      // An entrance with 15 grows the shape from the centre and an exit with 11 shrinks it there.
      // An entrance with 11 instead closes a hole and an exit with 15 widens one.
      const bool inside = (entrance && sub == 15) || (exitRecord && sub == 11);
      const float s = sub == 11 ? 1 - p : p;
      // The box scaled by s about the centre: w = 200 and s = 0.5 give 50 to 150.
      const float X0 = w / 2 - s * w / 2, Y0 = h / 2 - s * h / 2, X1 = w / 2 + s * w / 2,
                  Y1 = h / 2 + s * h / 2;
      if (rec.Type == 3) {
        if (inside) {
          rect(X0, Y0, X1, Y1);
        } else {
          const float corners[8] = {0, 0, w, 0, w, h, 0, h};
          drawPictureRing(corners, s, 4, false);
        }
      } else if (rec.Type == 14) {
        if (inside) {
          // The cross is made of three pieces that do not overlap, two stubs and a full-width bar,
          // so a translucent picture is not blended twice where the arms meet.
          rect(X0, Y0, X1, 0);
          rect(X0, Y1, X1, h);
          rect(0, Y0, w, Y1);
        } else {
          // Outside the cross four corner blocks remain, which shrink towards the picture's
          // corners as s grows.
          rect(0, 0, X0, Y0);
          rect(0, h, X0, Y1);
          rect(w, h, X1, Y1);
          rect(w, 0, X1, Y0);
        }
      } else if (rec.Type == 2) {
        if (inside) {
          // The diamond reaches s * w and s * h from the centre. At s = 0.5 its tips touch the
          // picture's edges, and at s = 1 its sides run through the corners, so the whole picture
          // is covered.
          const float c1[2] = {w / 2, h / 2 - s * h}, c2[2] = {w / 2 - s * w, h / 2},
                      c3[2] = {w / 2, h / 2 + s * h}, c4[2] = {w / 2 + s * w, h / 2};
          drawPictureQuad(c1, c2, c3, c4, true);
        } else {
          // This is the same diamond at s = 1, so the ring's hole matches the inner shape for
          // every s.
          const float diamond[8] = {w / 2, -h / 2,    3 * w / 2, h / 2,
                                    w / 2, 3 * h / 2, -w / 2,    h / 2};
          drawPictureRing(diamond, s, 4, false);
        }
      } else {
        const float* table = buildEllipseTable(180, w, h);
        if (table == nullptr) return;
        if (inside) {
          if (!bindPicture()) return;
          std::vector<float> pos, uv;
          // The table holds offsets from the centre, hence the added halves. No centre point is
          // needed: the outline is convex, so a fan from its first point fills it.
          for (int32_t i = 0; i < 180; ++i) {
            const float px = w / 2 + s * table[2 * i], py = h / 2 + s * table[2 * i + 1];
            pos.insert(pos.end(), {px, py, 0});
            uv.insert(uv.end(), {px / w, py / h});
          }
          drawObjectFan(pos.data(), uv.data(), 180);
        } else {
          drawPictureRing(table, s, 180, true);
        }
      }
      return;
    }
    case 38: {  // the bouncing entrance
      const float u = 81 * p;
      // The 82 points bound 81 segments. Both indexes are held at 81, so p = 1 does not read past
      // the end. p = 0.25 gives u = 20.25 and a point a quarter of the way from entry 20 to 21,
      // (36.5, 6).
      const int32_t i = std::min(static_cast<int32_t>(u), 81);
      const int32_t i1 = std::min(i + 1, 81);
      const float f = u - static_cast<float>(i);
      const float tx = kBouncePath[i][0] + f * (kBouncePath[i1][0] - kBouncePath[i][0]);
      const float ty = kBouncePath[i][1] + f * (kBouncePath[i1][1] - kBouncePath[i][1]);
      // The entrance is shifted so that the last point, tx = 96 and ty = 0, falls exactly on (x,
      // y). The exit starts near its place and follows the path on to the right, ending 180 pixels
      // lower, instead of running it backwards.
      const float X = exitRecord ? x + 1.2f * tx : x - 115.2f + 1.2f * tx;
      const float Y = exitRecord ? y - 2 * (90 - ty) : y + 2 * ty;
      // These segments start at the path's landings. Frames inside them store their progress, and
      // later frames measure the squash from it, so the member must survive between frames.
      if (i == 21 || i == 48 || i == 65 || i == 76) m_fLandingProgress = p;
      const float d = p - m_fLandingProgress;
      float sy = 1;
      bool squash = false;
      if (i >= 21 && i <= 47 && d < 0.06f) {
        // The height drops to 0.79 within 0.03 of the progress and is back at 1 after 0.06. The
        // next two landings squash less, to 0.88 and 0.94, and the last one not at all.
        sy = d < 0.03f ? 1 - 7 * d : 0.79f + 7 * (d - 0.03f);
        squash = true;
      } else if (i >= 48 && i <= 64 && d < 0.06f) {
        sy = d < 0.03f ? 1 - 4 * d : 0.88f + 4 * (d - 0.03f);
        squash = true;
      } else if (i >= 65 && i <= 75 && d < 0.06f) {
        sy = d < 0.03f ? 1 - 2 * d : 0.94f + 2 * (d - 0.03f);
        squash = true;
      }
      if (squash) set2DScale(1, sy, X + w / 2, Y + h / 2);
      if (entrance && p < 0.2f) {
        // The cut stages draw through rect, which takes no place, so the path's point goes into
        // the offset members first.
        m_fObjectOffsetX = X;
        m_fObjectOffsetY = Y;
        // The picture is uncovered from the bottom up during the first fifth: at p = 0.1 the lower
        // half shows.
        rect(0, 0, w, (p / 0.2f) * h);
      } else if (exitRecord && p > 0.8f) {
        m_fObjectOffsetX = X;
        m_fObjectOffsetY = Y;
        // In the last fifth the exit takes the picture away from the top down, until no height is
        // left at p = 1.
        rect(0, 0, w, (1 - (p - 0.8f) / 0.2f) * h);
      } else {
        drawCurrentObject(X, Y);
      }
      return;
    }
    default:
      drawCurrentObject(x, y);
      return;
  }
}
