// What each animation record draws, by its kind (Type): the emphasis kinds
// 64 to 93 change the object's look where it stands; the entrance and exit
// kinds bring it on or take it off. Notation of the effects: p the record's
// progress, r = p for an entrance and 1 - p for an exit (the exit plays the
// entrance backwards), (x, y) the picture's place and (w, h) its size in
// slide pixels (y up), c its centre, W x H the slide.
#include <GLES2/gl2.h>

#include <cmath>

#include "slideshow/GlesSlideShowRenderer.h"

namespace {

// Picks the drawing routine for the record under way and holds two of the four: the emphasis
// effects and the fades, flights, flips and zooms. runObjectEffect looks at the kind and preset
// class of m_pCurEntry and hands over; the chosen routine turns m_fProgress into a place, scale,
// turn or shader value and then draws the picture. The object's resting box comes from
// m_fObjectOffset3DX, m_fObjectOffset3DY, m_fObjectW and m_fObjectH. Scale, pivot, matrix and
// uniforms are renderer state, so they must be set before the draw call they are meant for, and a
// turn is set back to zero after it.
constexpr int32_t kEmphasis = 1;
constexpr int32_t kEntrance = 2;
constexpr int32_t kExit = 3;

}  // namespace

void GlesSlideShowRenderer::runObjectEffect() {
  const SlideAnimationItem* r = m_pCurEntry;
  // The drawing routines dereference m_pCurEntry without a test of their own, so this check has to
  // come before any of them.
  if (r == nullptr) return;
  const int32_t kind = r->Type;
  // Kinds without an effect: random (resolved when the step starts), 30, and
  // anything past the table.
  if (kind == 16 || kind == 30 || kind < 0 || kind > 93) return;
  // Kind 21 has two meanings: a spin in the slide plane for the emphasis class, and a flip about
  // the vertical axis for an entrance or exit. This test must come before the switch below, which
  // would send every kind 21 to the flip.
  if (kind >= 64 || (kind == 21 && r->PresetType == kEmphasis)) {
    drawEmphasisEffect();
    return;
  }
  // With any other preset class kind 21 has no meaning, and nothing is drawn.
  if (kind == 21 && r->PresetType != kEntrance && r->PresetType != kExit) return;
  switch (kind) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 8:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 18:
    case 19:
    case 38:
    case 53:
      drawRevealEffect();
      return;
    case 23:
    case 25:
    case 26:
    case 28:
    case 29:
    case 31:
    case 34:
    case 35:
    case 36:
    case 37:
    case 39:
    case 40:
    case 41:
    case 42:
    case 44:
    case 46:
    case 48:
    case 49:
    case 50:
    case 55:
    case 56:
    case 58:
    case 60:
    case 61:
      drawMotionEffect();
      return;
    // Takes what the two lists above leave over, such as 0, 1, 7, 20 to 22, 32 and 47. A new kind
    // that is not listed lands here too and is drawn standing in its place by the default there.
    default:
      drawFadeFlightZoomEffect();
      return;
  }
}

void GlesSlideShowRenderer::drawEmphasisEffect() {
  const SlideAnimationItem& rec = *m_pCurEntry;
  const float p = m_fProgress, x = m_fObjectOffset3DX, y = m_fObjectOffset3DY, w = m_fObjectW,
              h = m_fObjectH;
  const float W = m_fWidth, cx = x + w / 2, cy = y + h / 2;
  auto draw = [&](float dx, float dy) { drawCurrentObject(dx, dy); };
  auto altSize = [&](float* aw, float* ah) {
    int32_t iw = 0, ih = 0;
    // Without an alternate picture both sizes stay 0, so callers must cope with an empty size.
    if (KrDib* alt = altPicture(m_nCurPicture)) alt->size(&iw, &ih);
    *aw = static_cast<float>(iw);
    *ah = static_cast<float>(ih);
  };
  auto turn = [&](float ax, float ay, float az) { setModelViewProjection(ax, ay, az, 0); };
  switch (rec.Type) {
    case 21:  // a full turn in the slide plane
      // The pivot has to be the object's centre, or the picture would swing round some other
      // point. The angle grows evenly, -90 degrees at p = 0.25, and the last turn call clears the
      // rotation so that later draws are not tilted.
      setRotationPivot(cx, cy, 0, false);
      turn(0, 0, -360 * p);
      draw(x, y);
      turn(0, 0, 0);
      return;
    case 64:
    case 66:
    // The alternate picture replaces the object at once and keeps its own size, unlike the blends
    // below, which stretch it to the object's box.
    case 71: {
      float aw = 0, ah = 0;
      altSize(&aw, &ah);
      drawAlt(1, aw, ah);
      return;
    }
    case 69:
    case 78:
    case 87:
      // The object goes down first and the alternate over it with a strength of p; in the other
      // order the object would cover the blend.
      draw(x, y);
      drawAlt(p, w, h);
      return;
    case 72: {
      const float q = directedProgress();
      // The alternate shows for a tenth of the directed progress, both ends included; before and
      // after that the object itself is drawn.
      if (q >= 0.5f && q <= 0.6f) {
        float aw = 0, ah = 0;
        altSize(&aw, &ah);
        drawAlt(1, aw, ah);
      } else {
        draw(x, y);
      }
      return;
    }
    case 86:
      draw(x, y);
      // The strength rises to 1 at half time and falls again: 0.5 at p = 0.25 and once more at p =
      // 0.75.
      drawAlt(p < 0.5f ? 2 * p : 2 - 2 * p, w, h);
      return;
    case 92: {
      float aw = 0, ah = 0;
      altSize(&aw, &ah);
      // A is the height and B the width that the object is stretched to. With pictures of equal
      // size both are 1, so there is no growth and just the height closes and opens.
      const bool same = aw == w && ah == h;
      const float A = same ? 1.0f : 1.6f, B = same ? 1.0f : 1.3f;
      float sx = B, sy = A;
      // The height closes to nothing in the first tenth, reopens to A by 0.25 and then stays; the
      // width goes from 1 to B in the second stretch. For A = 1.6 and B = 1.3, p = 0.175 gives sy
      // = 0.8 and sx = 1.15.
      if (p <= 0.1f) {
        sx = 1;
        sy = 1 - p / 0.1f;
      } else if (p <= 0.25f) {
        sx = (p - 0.1f) * (B - 1) / 0.15f + 1;
        sy = A * (p - 0.1f) / 0.15f;
      }
      set2DScale(sx, sy, cx, cy);
      draw(x, y);
      // Centres the alternate on the object: x2 + aw / 2 equals cx. Dividing by B and A brings it
      // to exactly its own size once p passes 0.25, while the object beneath stays stretched.
      const float x2 = x - (aw - w) / 2, y2 = y - (ah - h) / 2;
      set2DScale(sx / B, sy / A, x2 + aw / 2, y2 + ah / 2);
      // drawAlt takes no position, so the place is handed over through these two members and must
      // be set before the call.
      m_fObjectOffsetX = x2;
      m_fObjectOffsetY = y2;
      drawAlt(p, aw, ah);
      return;
    }
    case 73:
      glUniform1f(u_cnratio, p);
      draw(x, y);
      // Back to 0, so that the ratio does not carry over to whatever is drawn next.
      glUniform1f(u_cnratio, 0);
      return;
    case 75:
      glUniform1f(u_cmratio, p);
      draw(x, y);
      return;
    case 76:
      // Same uniform as kind 75 with the sign turned round, so the two kinds push the colour in
      // opposite directions.
      glUniform1f(u_cmratio, -p);
      draw(x, y);
      return;
    case 81:
      // The same amount goes to all three channels, so the shift is neutral in hue; it reaches
      // -0.5 at the end, and kind 82 mirrors it upwards.
      glUniform3f(u_inccolour, -p / 2, -p / 2, -p / 2);
      draw(x, y);
      return;
    case 82:
      glUniform3f(u_inccolour, p / 2, p / 2, p / 2);
      draw(x, y);
      return;
    case 84:
      // Stops at 0.8, so a fifth of the full effect is held back even at the end, then resets the
      // ratio for later draws.
      glUniform1f(u_bwratio, 0.8f * p);
      draw(x, y);
      glUniform1f(u_bwratio, 0);
      return;
    case 70:
      set2DScale(1 + p / 2, 1 + p / 2, cx, cy);
      draw(x, y);
      return;
    case 80:
      set2DScale(1, 1 + p / 4, cx, cy);
      glUniform1f(u_alpha, p);
      draw(x, y);
      return;
    case 83: {
      // The size peaks at 1.1 at half time while the alpha drops to 0.5 by p = 0.2, holds, and
      // climbs back from p = 0.8. At p = 0.1 the scale is 1.02 and the alpha 0.75.
      const float s = p < 0.5f ? 1 + p / 5 : 1 + (1 - p) / 5;
      set2DScale(s, s, cx, cy);
      glUniform1f(u_alpha, p < 0.2f ? 1 - 2.5f * p : p > 0.8f ? 1 - 2.5f * (1 - p) : 0.5f);
      draw(x, y);
      return;
    }
    case 90:
      if (p > 0.5f) draw(x, y);
      return;
    case 85: {
      // Splits the progress into eighths that tilt to alternate sides. Within each the angle
      // starts at 0 and grows to 3 degrees, then drops back: p = 0.1875 gives k = 1, t = 0.0625
      // and 1.5 degrees. At p = 1 k is 8 and t is 0, so the object ends upright.
      const int32_t k = static_cast<int32_t>(8 * p);
      const float t = p - static_cast<float>(k) / 8;
      setRotationPivot(cx, cy, 0, false);
      turn(0, 0, k % 2 == 0 ? -24 * t : 24 * t);
      draw(x, y);
      turn(0, 0, 0);
      return;
    }
    case 88: {
      const float a = p < 0.5f ? 2 * p : 2 - 2 * p;
      // The pivot is the middle of the top edge, so the picture swings as if hung there. Both
      // angles grow to their full value at half time and return to 0.
      setRotationPivot(x + w / 2, y + h, 0, false);
      turn(20 * a, -30 * a, 0);
      draw(x, y);
      turn(0, 0, 0);
      return;
    }
    case 91: {
      if (p >= 0.3f) {
        draw(x, y);
        return;
      }
      // A hop in the first 0.3 of the time: d peaks at W / 20 at p = 0.15. The tilt goes to -25
      // degrees at p = 0.075, through 0 at the top, to 25 at p = 0.225 and back, so both curves
      // end at 0 where the plain draw takes over.
      const float d = (W / 10) * (0.15f - std::fabs(0.15f - p)) / 0.3f;
      const float angle = p <= 0.15f ? -50 * (0.075f - std::fabs(0.075f - p)) / 0.15f
                                     : 50 * (0.075f - std::fabs(0.225f - p)) / 0.15f;
      // The pivot rises with d, so the object turns about its own lifted centre.
      setRotationPivot(x + w / 2, y + d + h / 2, 0, false);
      turn(0, 0, angle);
      draw(x, y + d);
      turn(0, 0, 0);
      return;
    }
    case 67:
    case 74:
    case 77:
    case 79:
    case 89:
      return;  // the object is not shown while such a record is its last
    default:
      draw(x, y);
      return;
  }
}

void GlesSlideShowRenderer::drawFadeFlightZoomEffect() {
  const SlideAnimationItem& rec = *m_pCurEntry;
  const int32_t cls = rec.PresetType, sub = rec.Subtype;
  const bool entrance = cls == kEntrance, exitRecord = cls == kExit;
  const float p = m_fProgress, r = exitRecord ? 1 - p : p;
  const float x = m_fObjectOffset3DX, y = m_fObjectOffset3DY, w = m_fObjectW, h = m_fObjectH;
  const float W = m_fWidth, H = m_fHeight, cx = x + w / 2, cy = y + h / 2;
  auto draw = [&](float dx, float dy) { drawCurrentObject(dx, dy); };
  auto alpha = [&](float a) { glUniform1f(u_alpha, a); };
  auto turn = [&](float ax, float ay, float az) { setModelViewProjection(ax, ay, az, 0); };
  // The start (entrance) or end (exit) of a flight, by the record's Subtype.
  auto edgePoint = [&](int32_t subtype, bool corners, float* px, float* py) {
    // The points lie just outside the slide, so the picture is out of sight there: -w and -h clear
    // the left and lower edges, W and H the right and upper ones. On false the outputs are left
    // untouched, so callers can preset them.
    switch (subtype) {
      case 1:
        *px = x;
        *py = H;
        return true;
      case 2:
        *px = W;
        *py = y;
        return true;
      case 4:
        *px = x;
        *py = -h;
        return true;
      case 7:
        *px = -w;
        *py = y;
        return true;
      default:
        break;
    }
    // Kinds that fly from the four sides alone stop here; a corner subtype then counts as unknown
    // and their object stands still.
    if (!corners) return false;
    switch (subtype) {
      case 8:
        *px = -w;
        *py = H;
        return true;
      case 3:
        *px = W;
        *py = H;
        return true;
      case 10:
        *px = -w;
        *py = -h;
        return true;
      case 6:
        *px = W;
        *py = -h;
        return true;
      default:
        return false;
    }
  };
  // The turn of kinds 21 and 47 (degrees): edge-on at the start, face-on at
  // 0.2, the back at 0.6, face-on again at the end.
  auto flipAngle = [&]() {
    if (!exitRecord) {
      if (p <= 0.2f) return 90 - 450 * p;
      if (p <= 0.6f) return 450 * (p - 0.2f);
      return 180 - 450 * (p - 0.6f);
    }
    // Same curve with the time reversed: an entrance at p = 0.1 and an exit at p = 0.9 both give
    // 45 degrees.
    const float q = 1 - p;
    if (p <= 0.4f) return 180 - 450 * (q - 0.6f);
    if (p <= 0.8f) return 450 * (q - 0.2f);
    return 90 - 450 * q;
  };

  switch (rec.Type) {
    case 0:
      draw(x, y);
      return;
    case 9:
    case 51:
      if (exitRecord) draw(x, y);
      return;
    case 17:
      // Visible in the first half of an entrance, but in the second half of an exit, because r
      // runs backwards there.
      if (r < 0.5f) draw(x, y);
      return;
    case 22:
      alpha(r);
      draw(x, y);
      return;
    case 27:
    case 57:
      if (entrance) {
        draw(x - (W / 5) * (1 - p), y);
      } else {
        alpha(1 - p);
        draw(x - (W / 5) * p, y);
      }
      return;
    case 62:
    case 63: {
      // The exit does not retrace the entrance but keeps its direction: kind 62 comes down from d
      // above its place and leaves to d below it, and kind 63 does the same upwards.
      const float d = H / 10, sign = rec.Type == 62 ? 1.0f : -1.0f;
      if (entrance) {
        alpha(p);
        draw(x, y + sign * d * (1 - p));
      } else {
        alpha(1 - p);
        draw(x, y - sign * d * p);
      }
      return;
    }
    case 1:
    case 52: {
      float px = x, py = y;
      if (!edgePoint(sub, true, &px, &py)) {
        draw(x, y);
      } else if (entrance) {
        draw(px + p * (x - px), py + p * (y - py));
      } else {
        draw(x + p * (px - x), y + p * (py - y));
      }
      return;
    }
    case 7:
    case 54: {
      float px = x, py = y;
      if (!edgePoint(sub, false, &px, &py)) {
        draw(x, y);
      } else {
        draw(px + r * (x - px), py + r * (y - py));
      }
      return;
    }
    case 20:
      // Scaling about the slide's centre also moves the picture, so with these subtypes it comes
      // out of the middle of the slide; the others grow where they stand.
      if (sub == 21 || sub == 22) {
        set2DScale(r, r, W / 2, H / 2);
      } else {
        set2DScale(r, r, cx, cy);
      }
      alpha(r);
      draw(x, y);
      return;
    case 24:
      if (entrance) {
        switch (sub) {
          case 1:
            // The pivot is the edge that stays put: top for 1, right for 2, bottom for 4 and left
            // for 7. Other subtypes open from the centre to both sides.
            set2DScale(1, p, x + w / 2, y + h);
            break;
          case 2:
            set2DScale(p, 1, x + w, y + h / 2);
            break;
          case 4:
            set2DScale(1, p, x + w / 2, y);
            break;
          case 7:
            set2DScale(p, 1, x, y + h / 2);
            break;
          default:
            set2DScale(p, 1, cx, cy);
            break;
        }
      } else {
        set2DScale(2 * p, 1, cx, cy);
        alpha(1 - p);
      }
      draw(x, y);
      return;
    case 32: {
      // The scale starts at 0, so a subtype without a case leaves the picture shrunk to nothing.
      float s = 0, sxc = cx, syc = cy, dx = x, dy = y;
      if (entrance) {
        switch (sub) {
          case 11:
            s = p;
            break;
          case 15:
            s = 1 + 3 * (1 - p);
            break;
          case 19:
            s = (p + 2) / 3;
            break;
          case 20:
            s = (4 - p) / 3;
            break;
          case 21:
            s = p;
            sxc = W / 2;
            syc = H / 2;
            break;
          case 16: {
            // Enters from below. The scale is anchored at the picture's upper left corner, whose
            // height is p * (y + h): it starts on the slide's lower edge at 11 times the size, and
            // the enlarged picture hangs down from there until it settles at (x, y).
            dx = x + (1 - p) * (80 - x) / 3;
            dy = p * (y + h) - h;
            s = 1 + 10 * (1 - p);
            sxc = dx;
            syc = dy + h;
            break;
          }
          default:
            break;
        }
      } else {
        switch (sub) {
          case 11:
            s = 1 + 3 * p;
            break;
          case 15:
            s = 1 - p;
            break;
          case 19:
            s = 1 + p / 3;
            break;
          case 20:
            s = (3 - p) / 3;
            break;
          case 22:
            s = 1 - p;
            sxc = W / 2;
            syc = H / 2;
            break;
          case 12: {
            // Leaves downwards: at p = 1 the top edge sits on the slide's lower edge, and since
            // the scale is anchored at that edge the enlarged picture lies wholly below it.
            dy = y - p * (y + h);
            s = 1 + 10 * p;
            sxc = x + w / 2;
            syc = dy + h;
            break;
          }
          default:
            break;
        }
      }
      set2DScale(s, s, sxc, syc);
      draw(dx, dy);
      return;
    }
    case 43: {
      if (r <= 0.8f) {
        // 801 entries serve the indexes 0 to 800 that r up to 0.8 can give. Without a table this
        // frame draws nothing.
        if (!buildStepTable(1, 801, 8000)) return;
        const float e = static_cast<float>(m_pStepTable[static_cast<int32_t>(1000 * r)]) / 10000;
        const float X = x - (0.8f - e) * (0.3f * W / 0.8f);
        set2DScale(2.5f, 0.0625f, X + w / 2, y + h / 2);
        draw(X, y);
      } else {
        // The flat strip, 2.5 times as wide and a sixteenth as high, opens to normal size in the
        // last fifth. At t = 0 the scales equal those above, so the two parts join without a jump.
        const float t = (r - 0.8f) / 0.2f;
        set2DScale(2.5f - 1.5f * t, 0.0625f + 0.9375f * t, cx, cy);
        draw(x, y);
      }
      return;
    }
    case 45: {
      // Rises from just below the slide while it changes from twice the width and no height to its
      // normal shape; at r = 0.5 it is 1.5 wide and 0.5 high.
      const float Y = (y + h) * r - h;
      set2DScale(2 - r, r, x + w / 2, Y + h / 2);
      alpha(r);
      draw(x, Y);
      return;
    }
    case 21:
      setRotationPivot(cx, cy, 0, false);
      setCameraDistance(50 * H);
      turn(0, flipAngle(), 0);
      alpha(r);
      draw(x, y);
      turn(0, 0, 0);
      return;
    case 47:
      setRotationPivot(cx, cy, 0, false);
      setCameraDistance(50 * H);
      // The subtype picks the axis, 9 the vertical and 5 the horizontal one; with any other value
      // the object is drawn unturned. Unlike kind 21 there is no fade.
      if (sub == 9) {
        turn(0, flipAngle(), 0);
      } else if (sub == 5) {
        turn(flipAngle(), 0, 0);
      }
      draw(x, y);
      turn(0, 0, 0);
      return;
    case 33:
    case 59: {
      // The angle follows p even for an exit, whereas size and alpha follow r. Kind 33 turns from
      // 90 degrees to upright, kind 59 from upright to 90.
      const float angle = rec.Type == 33 ? 90 - 90 * p : 90 * p;
      setRotationPivot(cx, cy, 0, false);
      turn(0, 0, -angle);
      set2DScale(r, r, cx, cy);
      alpha(r);
      draw(x, y);
      turn(0, 0, 0);
      return;
    }
    default:
      // Kinds of no table (a record the page code should not have passed):
      // the object stands in its place.
      draw(x, y);
      return;
  }
}
