// The hand-tuned entrance and exit motions of the object-animation station:
// flights, drops, swings, spirals and spins, given as key times of the
// record's progress. E(t) is the eased curve of the step table (slow at the
// start, 0 to 1); distances written as numbers are slide pixels.
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "slideshow/GlesSlideShowRenderer.h"

namespace {

// Draws one frame of an entrance or exit motion, chosen by the record's kind. Each case turns the
// progress into a place, a scale, an alpha and a turn, sets these on the renderer and then draws
// the picture. Most cases are written in r, so that one formula serves both directions; those
// whose exit follows another path branch on the preset class. Frames are worked out from the
// progress alone, not from the frame before. The step table is shared with effects that ask for
// other sizes, so it has to be requested again before it is read.
constexpr int32_t kEntrance = 2;
constexpr int32_t kExit = 3;
constexpr float kPi = 3.1415927f;

}  // namespace

void GlesSlideShowRenderer::drawMotionEffect() {
  const SlideAnimationItem& rec = *m_pCurEntry;
  const bool entrance = rec.PresetType == kEntrance, exitRecord = rec.PresetType == kExit;
  const float p = m_fProgress, r = exitRecord ? 1 - p : p;
  const float x = m_fObjectOffset3DX, y = m_fObjectOffset3DY, w = m_fObjectW, h = m_fObjectH;
  const float W = m_fWidth, H = m_fHeight, cx = x + w / 2, cy = y + h / 2;
  auto draw = [&](float dx, float dy) { drawCurrentObject(dx, dy); };
  auto alpha = [&](float a) { glUniform1f(u_alpha, a); };
  auto scale = [&](float sx, float sy, float px, float py) { set2DScale(sx, sy, px, py); };
  auto pivot = [&](float px, float py) { setRotationPivot(px, py, 0, false); };
  auto turn = [&](float ax, float ay, float az) { setModelViewProjection(ax, ay, az, 0); };
  auto eased = [&](float t, float* out) {
    if (!buildStepTable(1, 1001, 1000)) return false;
    // The clamp keeps rounding or a progress slightly out of range from reading past the 1001
    // entries. On false the output is not written, and the callers then skip the frame.
    const int32_t i = std::min(std::max(static_cast<int32_t>(1000 * t), 0), 1000);
    *out = static_cast<float>(m_pStepTable[i]) / 1000;
    return true;
  };

  switch (rec.Type) {
    case 23:
    case 55:
      alpha(r);
      scale(entrance ? 0.7f + 0.3f * p : 1 - 0.3f * p, 1, cx, cy);
      draw(x, y);
      return;
    case 25: {
      float e = 0;
      // In both directions v comes to 1 - E(1 - r). Because E starts slowly, the picture slows
      // down as it nears full size. 720 * v ends on two whole turns, so the object finishes
      // upright.
      if (!eased(entrance ? 1 - p : p, &e)) return;
      const float s = entrance ? 1 - e : e, v = entrance ? s : 1 - s;
      pivot(cx, cy);
      turn(0, 0, 720 * v);
      scale(v, v, cx, cy);
      alpha(v);
      draw(x, y);
      turn(0, 0, 0);
      return;
    }
    case 26:
    case 58: {
      float Y = y;
      // Rises from below the slide to 20 pixels above its place in the first nine tenths, then
      // sinks back: r = 0.95 gives y + 10. Both branches give y + 20 at r = 0.9, so there is no
      // jump.
      if (r <= 0.9f) {
        float e = 0;
        if (!eased(1 - r / 0.9f, &e)) return;
        Y = -h + (y + h + 20) * (1 - e);
        alpha(1 - e);
      } else {
        Y = y + 20 * (1 - (r - 0.9f) / 0.1f);
      }
      draw(x, Y);
      return;
    }
    case 28:
      // The extra width is a quarter of the slide, turned into a factor of the object's width: W =
      // 960 and w = 240 start at a scale of 2. The lower bound of 1 prevents a division by zero.
      scale(1 + (W / 4) * (1 - p) / std::max(w, 1.0f), 1, cx, cy);
      alpha(p);
      draw(x, y);
      return;
    case 29: {
      // Waits 140 pixels below its place, then climbs a half circle of radius 70 that bulges to
      // the right. At p = 0.65 the angle is a quarter turn and the offset (70, -70); at p = 1 it
      // is (0, 0).
      float ox = 0, oy = -140;
      if (entrance) {
        if (p >= 0.3f) {
          const float a = kPi * (p - 0.3f) / 0.7f;
          ox = 70 * std::sin(a);
          oy = -70 - 70 * std::cos(a);
        }
      } else {
        // The exit walks the same half circle back in the first 0.7, rests at the lower point and
        // fades in the last tenth.
        if (p < 0.7f) {
          const float a = kPi * (1 - p / 0.7f);
          ox = 70 * std::sin(a);
          oy = -70 - 70 * std::cos(a);
        }
        if (p > 0.9f) alpha(1 - (p - 0.9f) / 0.1f);
      }
      draw(x + ox, y + oy);
      return;
    }
    case 31:
      alpha(1 - p);
      draw(x - (W / 10) * p, y);
      return;
    case 34: {
      if (!buildStepTable(1, 1001, 1000)) return;
      if (r < 0.5f) {
        // First half: e goes from 0 to 1 while the picture grows at the slide's middle, half a
        // slide below its own height, up to 3 times the width and 5 times the height.
        const int32_t i = std::min(std::max(1000 - static_cast<int32_t>(2000 * r), 0), 1000);
        const float e = 1 - static_cast<float>(m_pStepTable[i]) / 1000;
        const float X = W / 2 - w / 2, Y = y - H / 2;
        scale(2 * e + 1, 1 + 4 * e, W / 2, Y + h / 2);
        alpha(e);
        draw(X, Y);
      } else {
        // Second half: e returns from 1 to 0, which moves the picture to its place and shrinks it
        // to normal. Both halves have e = 1 at r = 0.5, and there X is the slide's middle in both.
        const int32_t i = std::min(std::max(1000 - static_cast<int32_t>(2000 * (1 - r)), 0), 1000);
        const float e = 1 - static_cast<float>(m_pStepTable[i]) / 1000;
        const float X = (W / 2 - w / 2) * e + x * (1 - e), Y = y - (H / 2) * e;
        scale(2 * e + 1, 1 + 4 * e, X + w / 2, Y + h / 2);
        draw(X, Y);
      }
      return;
    }
    case 35: {
      // This kind slants the picture, which a scale cannot do, so it draws its own quads. It
      // therefore has to test the upload and the shown flag and bind the texture itself.
      if (!currentPictureUploaded() || m_bObjectShown == 0) return;
      glBindTexture(GL_TEXTURE_2D, m_animSet.textures[static_cast<size_t>(m_nCurPicture)]);
      if (entrance) {
        if (p < 0.667f) {
          // Slides in from x = -w, just off the left edge, and arrives at p = 2/3.
          m_fObjectOffsetX = x - (x + w) * (1 - 1.5f * p);
          m_fObjectOffsetY = y;
          drawRect(0, 0, w, h);
        } else {
          // In the last third k rises to 1 and falls back to 0, peaking at p = 5/6. It pushes the
          // top edge right by up to the picture's height and pulls the left side in by up to a
          // sixth of the width, as if braking.
          const float t = 3 * p - 2, k = 1 - std::fabs(2 * t - 1);
          m_fObjectOffsetX = x;
          m_fObjectOffsetY = y;
          const float c1[2] = {k * w / 6, 0}, c2[2] = {w, 0}, c3[2] = {w + k * h, h},
                      c4[2] = {k * w / 6 + k * h, h};
          drawQuadCorners(c1, c2, c3, c4, false);
        }
      } else {
        // The slant is complete at p = 0.25 and is kept while the picture travels a whole slide
        // width to the right.
        const float k = std::min(4 * p, 1.0f);
        m_fObjectOffsetX = x + p * W;
        m_fObjectOffsetY = y;
        const float c1[2] = {0, 0}, c2[2] = {w, 0}, c3[2] = {w + k * h, h}, c4[2] = {k * h, h};
        drawQuadCorners(c1, c2, c3, c4, false);
      }
      return;
    }
    case 36:
      // The fixed point of the scale lies a fifth of the slide left of the centre, so the narrow
      // picture starts there and moves right as it widens.
      scale(r, 1, x + w / 2 - W / 5, y + h / 2);
      alpha(r);
      draw(x, y);
      return;
    case 37:
      pivot(cx, cy);
      turn(0, 0, 720 * r);
      scale(r, r, cx, cy);
      alpha(r);
      draw(x, y);
      turn(0, 0, 0);
      return;
    case 39: {
      alpha(r);
      if (r <= 0.5f) {
        float E = 0;
        if (!eased(1 - 2 * r, &E)) return;
        // First half: moves from 200 right and 60 above to 40 below its place, while the quarter
        // turn unwinds and the width closes. The pivot follows X and Y so the picture turns about
        // itself.
        const float e = 1 - E, X = x + 200 - 200 * e, Y = y + 60 - 100 * e;
        pivot(X + w / 2, Y + h / 2);
        turn(0, 0, 90 * (1 - e));
        scale(0.9f * (1 - e), 1, X + w / 2, Y + h / 2);
        draw(X, Y);
        turn(0, 0, 0);
      } else {
        // Second half: starts 40 pixels low, where the first half ended, and rises as the width
        // opens from a tenth to full.
        const float g = 2 * (r - 0.5f), Y = y - 40 * (1 - g);
        scale(0.1f + 0.9f * g, 1, x + w / 2, Y + h / 2);
        draw(x, Y);
      }
      return;
    }
    case 40: {
      if (!currentPictureUploaded() || m_bObjectShown == 0) return;
      glBindTexture(GL_TEXTURE_2D, m_animSet.textures[static_cast<size_t>(m_nCurPicture)]);
      alpha(r);
      if (r < 0.5f) {
        // The pivot crosses the slide from -W / 15 to W - W / 15 with a quarter turn held.
        pivot(2 * W * r - W / 15, y + h / 2);
        turn(0, 0, -90);
      } else {
        // The pivot returns from where the first half left it to the object's centre. The turn
        // unwinds in the last third of the way: s = 0.2 gives -54 degrees.
        const float s = 2 * (1 - r), X = (1 - s) * x + (W - w / 2 - W / 15) * s;
        pivot(X + w / 2, y + h / 2);
        turn(0, 0, s <= 0.333f ? -270 * s : -90);
      }
      drawRect(0, 0, w, h);
      turn(0, 0, 0);
      return;
    }
    case 41: {
      const float A = W / 1.2f, B = H / 1.2f;
      alpha(r);
      float ox, oy;
      // Comes in diagonally from half a slide to the upper right, passes its place at r = 0.6 and
      // overshoots by an eighth of the slide at 0.75. It waits there until 0.8 and then returns;
      // the three formulas agree at both joints.
      if (r <= 0.75f) {
        ox = (0.6f - r) * A;
        oy = (0.6f - r) * B;
      } else if (r <= 0.8f) {
        ox = -0.15f * A;
        oy = -0.15f * B;
      } else {
        ox = -(1 - r) * 0.75f * A;
        oy = -(1 - r) * 0.75f * B;
      }
      if (r <= 0.8f) {
        // The pivot includes the offset, so the picture turns about its moving centre; the angle
        // goes from 72 degrees to 0 at r = 0.8.
        pivot(cx + ox, cy + oy);
        turn(0, 0, (0.8f - r) * 90);
      }
      draw(x + ox, y + oy);
      turn(0, 0, 0);
      return;
    }
    case 42: {
      const float L = W / 40;
      if (exitRecord || !entrance) {
        // The exit is over at half time, when Y has reached -h; nothing is drawn after that.
        if (p > 0.5f) return;
        const float Y = y - 2 * p * (y + h);
        pivot(x + w / 2, Y + h / 2);
        turn(0, 0, -80 * p);
        draw(x, Y);
        turn(0, 0, 0);
        return;
      }
      float Y = y;
      float angle = 0;
      bool turns = true;
      // The entrance is a chain of key times: fall, rest, bounce by half the height, fall again,
      // rock to the other side and settle by L. Each piece starts at the height and angle where
      // the last one ended, for example 35 degrees at 0.25 and 25 at 0.3, so a changed piece needs
      // its neighbours changed too.
      if (p < 0.18f) {
        Y = L + y + (0.18f - p) * (H - y) / 0.18f;
        angle = 45;
      } else if (p < 0.2f) {
        Y = L + y;
        angle = 45;
      } else if (p < 0.25f) {
        Y = L + y + (h / 2) * (p - 0.2f) / 0.05f;
        angle = 45 - 10 * (p - 0.2f) / 0.05f;
      } else if (p < 0.3f) {
        Y = L + y + h / 2;
        angle = 35 - 10 * (p - 0.25f) / 0.05f;
      } else if (p < 0.35f) {
        Y = L + y + (0.35f - p) * (h / 2) / 0.05f;
        angle = 25 - 40 * (p - 0.3f) / 0.05f;
      } else if (p < 0.4f) {
        Y = L + y;
        angle = -15 - 30 * (p - 0.35f) / 0.05f;
      } else if (p < 0.45f) {
        Y = L + y;
        angle = -45 * (0.45f - p) / 0.05f;
      } else if (p < 0.5f) {
        Y = y + L * (0.5f - p) / 0.05f;
        turns = false;
      } else {
        turns = false;
      }
      if (turns) {
        pivot(x + w / 2, Y + h / 2);
        turn(0, 0, angle);
      }
      draw(x, Y);
      if (turns) turn(0, 0, 0);
      return;
    }
    case 44:
      // Crosses the whole slide at constant speed without stopping at y: the picture is outside
      // the slide at both ends.
      if (entrance) {
        draw(x, -h + (H + h) * p);
      } else if (exitRecord) {
        draw(x, H - (H + h) * p);
      } else {
        draw(x, (H + h) * p);
      }
      return;
    case 46: {
      // The motion fills the first half of the time; afterwards an entrance stands in its place
      // and an exit shows nothing.
      if (p > 0.5f) {
        if (entrance) draw(x, y);
        return;
      }
      // A runs from 0 to 180 degrees, so the sideways sway peaks at a tenth of the slide at p =
      // 0.25, while -2 * A makes one full turn.
      const float q = W / 10, A = 360 * p;
      const float Y = entrance ? H - 2 * p * (H - y) : y - 2 * p * (y + h);
      const float X = x + q * std::sin(A * kPi / 180);
      pivot(X + w / 2, Y + h / 2);
      turn(0, 0, -2 * A);
      float sx;
      if (entrance) {
        // The width closes to 0 twice, at A = 45 and A = 135, and is whole at 0, 90 and 180, which
        // looks like a leaf flipping over.
        sx = 1 + std::sin(2 * A * kPi / 180) * (A <= 90 ? -1.0f : 1.0f);
      } else if (A <= 22.5f) {
        sx = 1 - A / 22.5f;
      } else if (A <= 90) {
        sx = 2 * (A - 22.5f) / 67.5f;
      } else {
        sx = 2 - 2 * (A - 90) / 90;
      }
      scale(sx, 1, X + w / 2, Y + h / 2);
      draw(X, Y);
      turn(0, 0, 0);
      return;
    }
    case 48:
    case 60: {
      const float m = std::max(w, h), f = 2 * kPi * r;
      float X, Y;
      if (entrance) {
        // With R = m + x the spiral starts at X = -m, left of the slide. An object so far off the
        // slide that R is negative uses its own larger side instead.
        float R = m + x;
        if (R < 0) R = m;
        X = x - std::cos(f) * R * (1 - r);
        Y = y + (1 - r) * std::sin(f) * 0.75f * R;
      } else {
        float R = m + y;
        if (R < 0) R = m;
        X = x - std::cos(f) * (4.0f / 3) * R * (1 - r);
        Y = y - (1 - r) * std::sin(f) * R;
      }
      scale(r, r, X + w / 2, Y + h / 2);
      draw(X, Y);
      return;
    }
    case 49: {
      const float q = W / 10;
      if (p > 0.5f) {
        if (entrance) draw(x, y);
        return;
      }
      float X, s;
      if (entrance) {
        // Moves right by W / 10 and back while growing from 0.05 to 1.05, then eases to 1. Both
        // formulas give 1.05 at p = 0.25; the exit runs the same steps in reverse.
        if (p <= 0.25f) {
          X = x + 4 * q * p;
          s = 4 * p + 0.05f;
          alpha(4 * p);
        } else {
          X = x + 4 * q * (0.5f - p);
          s = 1 + 0.2f * (0.5f - p);
        }
      } else {
        if (p <= 0.25f) {
          X = x + 4 * q * p;
          s = 1 + 0.2f * p;
        } else {
          X = x + 4 * q * (0.5f - p);
          s = 4 * (0.5f - p) + 0.05f;
          alpha(4 * (0.5f - p));
        }
      }
      scale(s, s, X + w / 2, y + h / 2);
      draw(X, y);
      return;
    }
    case 50:
    case 61: {
      float E = 0;
      if (!eased(1 - r, &E)) return;
      const float e = 1 - E, a = kPi * e;
      // Swings in along a bent half circle: it starts at (x - 200, y - 400), passes (x + 100, y -
      // 200) at e = 0.5 and ends at (x, y), while the size falls from double to normal.
      const float X = x - 200 + 200 * std::sin(a) + 200 * e, Y = y - 200 - 200 * std::cos(a);
      scale(2 - e, 2 - e, X + w / 2, Y + h / 2);
      alpha(e);
      draw(X, Y);
      return;
    }
    case 56:
      switch (rec.Subtype) {
        case 1:
          // The pivot is the edge towards which the picture collapses: top, right, bottom or left,
          // and the centre for 9. Without a known subtype it is drawn whole.
          scale(1, 1 - p, x, y + h);
          break;
        case 2:
          scale(1 - p, 1, x + w, y);
          break;
        case 4:
          scale(1, 1 - p, x, y);
          break;
        case 7:
          scale(1 - p, 1, x, y);
          break;
        case 9:
          scale(1 - p, 1, cx, cy);
          break;
        default:
          break;
      }
      draw(x, y);
      return;
    default:
      draw(x, y);
      return;
  }
}
