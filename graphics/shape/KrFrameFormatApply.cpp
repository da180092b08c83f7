/*
 * Translates between the host's format-panel groups and a shape's fill, line, shadow, reflection
 * and glow, in both directions. Setters clamp the host's numbers before storing them. Shadow,
 * reflection and glow getters first report preset 1, then the Recognise helpers, or the row table
 * of the classic reader, replace it with a panel preset when the values match exactly. Getters
 * write just the fields that apply, so they count on a group the caller has cleared. The source
 * flag m_bOoxmlSource picks between two encodings of gradients, dashes and shadows, so a setter
 * and its getter have to change together.
 */
#include "graphics/shape/KrFrameFormatApply.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/sources/KrGradientStop.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShapeFormat.h"
#include "common/context/KrHeap.h"
#include "common/geometry/KrMath.h"
#include "image/ImageKind.h"

namespace {

// The cast drops the fraction, so 25 percent gives 255 - 63.75 = 191.25, stored as 191.
// PercentFromAlpha turns 191 back into 25.098 and so into 25 under either reading.
int32_t AlphaFromPercent(int32_t percent) {
  const int32_t p = std::clamp(percent, 0, 100);
  return static_cast<int32_t>(255.0 - p / 100.0 * 255.0);
}

// Cutting the alpha to a whole number raises the percent by less than 100 / 255, about 0.39, so a
// percent stored by AlphaFromPercent comes back unchanged whether it is truncated or rounded. The
// two readings differ for other alphas: 128 is 49.8 percent, which reads as 49 or 50.
int32_t PercentFromAlpha(int32_t alpha, KrPercentReading reading = KrPercentReading::kTruncated) {
  const int32_t a = std::clamp(alpha, 0, 255);
  const double percent = (255.0 - a) / 255.0 * 100.0;
  return static_cast<int32_t>(reading == KrPercentReading::kRounded ? std::lround(percent) : percent);
}

// Integer arithmetic throughout, rounding down: transparency 60 gives 40 * 255 / 100 = 102, and 85
// gives 38.25, stored as 38. The inner clamp keeps the product within 0 to 25500.
uint8_t OpacityByte(int32_t transparency) {
  return static_cast<uint8_t>(std::clamp((100 - std::clamp(transparency, 0, 100)) * 255 / 100, 0, 255));
}

// A float length in points as thousandths of a twip, held to what a
// 32-bit field keeps.
int32_t FineTwips(float points) {
  // A NaN would pass through std::clamp unchanged and make the cast undefined, so NaN and
  // infinities become length 0 first.
  if (!std::isfinite(points)) return 0;
  // The bounds sit inside the int32 range of about 2.147e9, which keeps the cast defined; they
  // allow lengths up to 100,000 points either way. 4 points become 80,000.
  return static_cast<int32_t>(std::clamp<double>(points * 20000.0, -2.0e9, 2.0e9));
}
// Presets are compared with ==, which works because their lengths survive the trip: 3 points are
// stored as 60,000 and come back as exactly 3.0f.
float Points(int32_t fineTwips) { return static_cast<float>(fineTwips / 20000.0); }
// A percentage as thousandths, held to [low, high] percent.
int32_t Thousandths(float v, double low, double high) {
  if (!std::isfinite(v)) return 0;
  // Rounding rather than truncating keeps fractional percentages exact, so 38.5 becomes 38500 and
  // reads back as 38.5, the value the reflection table holds.
  return static_cast<int32_t>(std::lround(std::clamp<double>(v, low, high) * 1000.0));
}

// The panel's effect presets as the readers recognise them: the first
// entry whose values all equal the values read (an entry or a reading of
// all zeros matches nothing). Colours are the engine's; every shadow
// preset is black.
struct ShadowPreset {
  // One row of the match table. Transparency is a percent, size a percent of scale, blur and
  // distance are points and angle is in degrees, the units a group holds after reading.
  int32_t id, transparency;
  float size, blur, angle, distance;
};
// Angles in preset order, used for two runs: entry i belongs to preset 2 + i and to preset 11 + i.
// Entry 4, 45 degrees, therefore serves presets 6 and 15. Reordering it would shift both runs.
constexpr float kEight[8] = {180.0f, 0.0f, 270.0f, 90.0f, 45.0f, 135.0f, 315.0f, 225.0f};
struct ShadowPresetTable {
  // The builder fills 23 of these 24 rows, presets 2 to 24. count bounds the search, so the spare
  // zeroed row is never compared.
  ShadowPreset rows[24];
  size_t count = 0;
};
const ShadowPresetTable& ShadowPresets() {
  // Made once, on first use (a thread-safe static).
  static const ShadowPresetTable table = [] {
    ShadowPresetTable t{};
    for (int i = 0; i < 8; ++i) t.rows[t.count++] = {2 + i, 60, 100.0f, 4.0f, kEight[i], 3.0f};
    t.rows[t.count++] = {10, 60, 102.0f, 5.0f, 0.0f, 0.0f};
    // The inner-shadow rows carry size 0 because KrFrameGetShadow writes no size for an inner
    // shadow and the cleared group still holds 0. That also keeps an inner reading from matching
    // the outer rows, whose sizes are all nonzero.
    for (int i = 0; i < 8; ++i) t.rows[t.count++] = {11 + i, 50, 0.0f, 5.0f, kEight[i], 4.0f};
    t.rows[t.count++] = {19, 0, 0.0f, 9.0f, 0.0f, 0.0f};
    t.rows[t.count++] = {20, 80, 100.0f, 6.0f, 225.0f, 0.0f};
    t.rows[t.count++] = {21, 80, 100.0f, 6.0f, 315.0f, 0.0f};
    t.rows[t.count++] = {22, 85, 90.0f, 12.0f, 90.0f, 25.0f};
    t.rows[t.count++] = {23, 80, 100.0f, 6.0f, 135.0f, 1.0f};
    t.rows[t.count++] = {24, 80, 100.0f, 6.0f, 45.0f, 1.0f};
    return t;
  }();
  return table;
}

// Table colours have a zero top byte, while a stored colour may have it as 0xFF; both forms count
// as equal.
bool SameColour(uint32_t read, uint32_t entry) { return read == entry || read == (entry | 0xFF000000u); }

// Runs after the getter has set preset 1 and the values, and leaves that 1 in place when nothing
// matches. Scale on the Y axis, skew and alignment are not looked at, so a perspective shadow is
// known by its transparency, size, blur, angle and distance alone.
void RecogniseShadow(KR_FRAME_FORMAT_SHADOW* r) {
  if (r->nTransparency == 0 && r->nSize == 0 && r->nBlur == 0 && r->nAngle == 0 && r->nDistance == 0) return;
  if (!SameColour(r->nColor, 0)) return;
  const ShadowPresetTable& table = ShadowPresets();
  for (size_t i = 0; i < table.count; ++i) {
    const ShadowPreset& p = table.rows[i];
    if (p.transparency == r->nTransparency && p.size == r->nSize && p.blur == r->nBlur && p.angle == r->nAngle &&
        p.distance == r->nDistance) {
      // Rows are tried in ascending preset order, so the lowest preset wins if two ever hold equal
      // values.
      r->nPreset = p.id;
      return;
    }
  }
}

// Replaces preset 1 with 2 to 10 on an exact match. Transparency 50, size 55.5 and distance 4 give
// preset 6, while the same values at distance 8 give 9.
void RecogniseReflection(KR_FRAME_FORMAT_REFLECTION* r) {
  // Transparency, size and distance decide; the blur does not.
  static const struct {
    int32_t id, transparency;
    float size, distance;
  } kTable[] = {{2, 48, 35.0f, 0.0f}, {3, 50, 55.0f, 0.0f}, {4, 50, 90.0f, 0.0f},
                {5, 50, 38.5f, 4.0f}, {6, 50, 55.5f, 4.0f}, {7, 50, 90.0f, 4.0f},
                {8, 50, 40.0f, 8.0f}, {9, 50, 55.5f, 8.0f}, {10, 50, 92.0f, 8.0f}};
  if (r->nTransparency == 0 && r->nSize == 0 && r->nDistance == 0) return;
  for (const auto& p : kTable)
    if (p.transparency == r->nTransparency && p.size == r->nSize && p.distance == r->nDistance) {
      r->nPreset = p.id;
      return;
    }
}

void RecogniseGlow(KR_FRAME_FORMAT_GLOW* r) {
  static const uint32_t kColours[6] = {0xBD814F, 0x4D50C0, 0x59BB9B, 0xA26480, 0xC6AC4B, 0x4696F7};
  static const float kSizes[4] = {5.0f, 8.0f, 11.0f, 18.0f};
  // Every glow preset is 60 percent transparent, so one test rules out the rest before the colour
  // and size search.
  if (r->nTransparency != 60) return;
  for (int c = 0; c < 6; ++c)
    for (int z = 0; z < 4; ++z)
      if (SameColour(r->nColor, kColours[c]) && r->nSize == kSizes[z]) {
        // Presets run through the four sizes of one colour before moving to the next. The second
        // colour (c = 1) at size 11 (z = 2) gives 2 + 4 + 2 = 8; the range is 2 to 25.
        r->nPreset = 2 + 4 * c + z;
        return;
      }
}

// Twips as whole points, rounded half away from zero.
int32_t WholePoints(int32_t twips) { return static_cast<int32_t>(std::lround(twips / 20.0)); }

// A shape of a binary document keeps its shadow in the classic record:
// preset 1 with the colour, opacity, offsets as distance and angle and the
// scale as size, then the panel's preset when the raw record is one of
// those the setter writes.
void ReadClassicShadow(const KrShapeFormat& format, KR_FRAME_FORMAT_SHADOW* r) {
  const KrShadowFormat* s = format.m_pShadow;
  // Type -1 marks a record without a shadow, so it reads the same as no record; the other fields
  // of the group stay as the caller left them.
  if (s == nullptr || s->m_nShadowType == -1) {
    r->nPreset = 0;
    return;
  }
  constexpr double kDegrees = 180.0 / 3.14159265358979323846;
  r->nPreset = 1;
  r->nColor = s->m_crColor;
  r->nTransparency =
      static_cast<int32_t>(std::lround(100.0 - std::clamp(s->effectiveAlpha(), 0, 255) / 255.0 * 100.0));
  // Offsets are rounded to points before distance and angle are worked out. Offsets of 42 and 42
  // twips become 2 and 2, whose length 2.83 rounds to 3 and whose angle is 45 degrees, giving back
  // the distance and angle the panel asked for.
  const int32_t x = WholePoints(s->m_nOffsetX), y = WholePoints(s->m_nOffsetY);
  r->nDistance = static_cast<float>(std::lround(std::sqrt(double(x) * x + double(y) * y)));
  double angle = std::atan2(double(y), double(x)) * kDegrees;
  // atan2 answers between -180 and 180 degrees, while the panel counts from 0 up to 360, so an
  // offset pointing up (negative y) moves from -90 to 270.
  if (angle < 0) angle += 360.0;
  if (angle >= 360.0) angle -= 360.0;
  r->nAngle = static_cast<float>(angle);
  // A zero scale means unscaled, hence 100. Otherwise this undoes the 1440 / 575 factor of
  // WriteClassicShadow: 82062 * 575 / 1440 is about 32768, which is half of 65536 and reads as 50.
  r->nSize = s->m_nScaleXToX == 0
                 ? 100.0f
                 : static_cast<float>(std::lround(s->m_nScaleXToX * 575.0 / 1440.0 * 100.0 / 65536.0));
  r->nBlur = 0.0f;
  // The raw record against the setter's forms; every word a row does not
  // name must be 0.
  const bool restZero = s->m_nScaleXToX == 0 && s->m_nScaleXToY == 0 && s->m_nPerspectiveX == 0 &&
                        s->m_nPerspectiveY == 0 && s->m_nOriginX == 0 && s->m_nSecondOffsetX == 0 &&
                        s->m_nSecondOffsetY == 0;
  // A scaled or otherwise altered record keeps preset 1 with the values read above. The vertical
  // skew, origin and scale are left out of the zero test because the perspective rows name them.
  if (!restZero) return;
  struct Row {
    int32_t type, x, y, skew, origin, scale, preset;
  };
  // These are the exact integers WriteClassicShadow leaves for the panel's own values at size 100:
  // 3 points straight is 60 twips, 3 points at 45 degrees is 42.4 cut to 42, and 1 point at 45
  // degrees is 14.1 cut to 14. A change to its rounding or constants needs the same change here.
  static const Row kRows[] = {
      {0, -60, 0, 0, 0, 0, 2},   {0, 60, 0, 0, 0, 0, 3},    {0, 0, -60, 0, 0, 0, 4},
      {0, 0, 60, 0, 0, 0, 5},    {0, -42, -42, 0, 0, 0, 9}, {0, 42, -42, 0, 0, 0, 8},
      {0, -42, 42, 0, 0, 0, 7},  {0, 42, 42, 0, 0, 0, 6},
      {2, 0, 0, 142137, 82062, 82062, 20},    {2, 0, 0, -142137, 82062, 82062, 21},
      {2, -14, 14, 142137, 82062, -82062, 23}, {2, 14, 14, -142137, 82062, -82062, 24},
  };
  for (const Row& row : kRows) {
    if (s->m_nShadowType == row.type && s->m_nOffsetX == row.x && s->m_nOffsetY == row.y &&
        s->m_nScaleYToX == row.skew && s->m_nOriginY == row.origin && s->m_nScaleYToY == row.scale) {
      r->nPreset = row.preset;
      return;
    }
  }
}

// The classic record of a binary document's shape from the panel's shadow:
// an offset shadow of grey, its opacity and offsets from the record, a
// scaled one (type 2) for another size, and the perspective forms. Inner
// shadows have no classic form: the shadow goes and the answer is 0.
int32_t WriteClassicShadow(KrShapeFormat& format, const KR_FRAME_FORMAT_SHADOW& g) {
  KrShadowFormat shadow;
  const int32_t p = g.nPreset;
  // This default-built record is stored before any field is set, so an earlier classic shadow does
  // not survive the request.
  if (p >= 11 && p <= 19) {
    format.setShadow(shadow);
    return 0;
  }
  shadow.reset(kFillSolid);
  shadow.m_nShadowType = 0;
  shadow.m_crColor = 0x808080;
  shadow.m_crBackColor = 0xBEBEBE;
  // Opacity in 16.16 fixed point, rounded down.
  const int32_t transparency = std::clamp(g.nTransparency, 0, 100);
  // Transparency 60 gives 40 * 65536 / 100 = 26214, times 255 and shifted down 101, one below what
  // OpacityByte gives. The reader rounds, so 101 still comes back as 60. The 64-bit start keeps
  // the product from overflowing.
  shadow.m_nAlpha = static_cast<int32_t>((int64_t{100 - transparency} * 65536 / 100 * 255) >> 16);
  constexpr double kRadians = 3.14159265358979323846 / 180.0;
  // The clamp holds the offsets to two million twips, well inside int32, and a NaN or infinite
  // distance counts as 0.
  const double distance = std::isfinite(g.nDistance) ? std::clamp<double>(g.nDistance, -100000.0, 100000.0) : 0.0;
  const double angle = std::isfinite(g.nAngle) ? std::fmod(static_cast<double>(g.nAngle), 360.0) : 0.0;
  shadow.m_nOffsetX = static_cast<int32_t>(distance * std::cos(angle * kRadians) * 20);
  shadow.m_nOffsetY = static_cast<int32_t>(distance * std::sin(angle * kRadians) * 20);
  // A size that is not finite counts as 100, the unscaled case, and so does not turn the record
  // into type 2.
  const double size = std::isfinite(g.nSize) ? std::clamp<double>(g.nSize, -10000.0, 10000.0) : 100.0;
  if (size != 100.0) {
    const double s = size * 65536 / 100;
    shadow.m_nShadowType = 2;
    // Both axes take the same scale: size 50 is 32768 in 16.16 fixed point, and times 1440 / 575
    // that is 82062.
    shadow.m_nScaleXToX = shadow.m_nScaleYToY = KrMulDiv(static_cast<int32_t>(s), 1440, 575);
    // Half the difference from full scale, in the same converted unit: 0 at size 100, -41031 at
    // size 50 and 82062 at size 200.
    const int32_t d = KrMulDiv(static_cast<int32_t>(s / 2 - 32768), 1440, 575);
    static const int8_t kOrigin[8][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    // Each preset 2 to 9 moves the origin by d along the signs in its row, so the index p - 2 is
    // valid only inside this test. Other presets keep the origin the reset gave them and go on to
    // the perspective test.
    if (p >= 2 && p <= 9) {
      shadow.m_nOriginX = kOrigin[p - 2][0] * d;
      shadow.m_nOriginY = kOrigin[p - 2][1] * d;
      format.setShadow(shadow);
      return 1;
    }
  }
  // Runs after the size branch on purpose: it overwrites the vertical scale set there with the
  // fixed perspective value, while a horizontal scale for a size other than 100 remains. Such a
  // record then fails the reader's zero test and reads as preset 1.
  if (p == 20 || p == 21 || p == 23 || p == 24) {
    shadow.m_nShadowType = 2;
    shadow.m_nOriginX = 0;
    shadow.m_nOriginY = 82062;
    shadow.m_nScaleYToX = p == 20 || p == 23 ? 142137 : -142137;
    shadow.m_nScaleYToY = p <= 21 ? 82062 : -82062;
  }
  format.setShadow(shadow);
  return 1;
}

// Line dash codes of the host's dash types 0-8.
constexpr uint8_t kDashCodes[9] = {0, 1, 2, 3, 5, 6, 8, 9, 10};

}  // namespace

int32_t KrFrameSetFill(KrShapeFormat& format, const KR_FRAME_FORMAT_FILL* g) {
  KrShapeFormat* shape = &format;
  // Picture and texture fills are not taken from the host: the fill the
  // object has stays rather than being cleared for a picture that never
  // comes.
  if (g != nullptr && g->nFillSelector == 3) return 0;
  KrFillFormat& fill = shape->m_fill;
  // The reset fill: no picture and no stops, both colours automatic
  // (0xFCFCFC), no pattern or gradient style, opaque.
  fill.reset(kFillNone);
  if (g == nullptr) return 1;
  switch (g->nFillSelector) {
    case 1:
      fill.m_nType = kFillSolid;
      fill.m_crColor = g->nSolidColor;
      fill.m_nAlpha = AlphaFromPercent(g->nSolidTransparency);
      break;
    case 2: {
      fill.m_nType = kFillGradient;
      // The group holds a fixed array of stops, so the host's count is held to its size; a
      // negative count adds no stops.
      const int32_t count = std::clamp(g->nGradientStopCount, 0, kKrMaxGradientStops);
      // A package's shape stores the list of stops with their positions. Any other shape stores
      // just the first two stop colours, whatever the count says.
      if ((shape->m_bOoxmlSource == 1)) {
        // Each stop keeps its two values (transparency and brightness).
        for (int32_t i = 0; i < count; ++i)
          fill.addGradientStop(static_cast<uint8_t>(std::clamp(g->stops[i].nPosition, 0, 100)), g->stops[i].nColor,
                               static_cast<uint8_t>(std::clamp(g->stops[i].nValue1, 0, 100)),
                               static_cast<int8_t>(std::clamp(g->stops[i].nValue2, -100, 100)));
      } else {
        fill.m_crColor = g->stops[0].nColor;
        fill.m_crBackColor = g->stops[1].nColor;
      }
      // The gradient's code by type and direction, in the model's numbering.
      static const int32_t kLegacyLinear[8] = {2, 3, 1, 0, 8, 11, 10, 9};
      // Indexed by direction less 9. Types 2 and 3 share these codes on a binary document's shape,
      // so a type 2 gradient written there reads back as type 3.
      static const int32_t kLegacyOther[5] = {41, 20, 21, 22, 23};
      static const int32_t kPath[5] = {54, 50, 51, 52, 53};
      static const int32_t kRadial[5] = {24, 20, 21, 22, 23};
      const int32_t d = g->nGradientDirection;
      // A type and direction that do not belong together leave the style as the reset made it,
      // though the fill is still a gradient.
      if (g->nGradientType == 1 && d >= 1 && d <= 8) {
        // Code 60 stands for any linear gradient here and the angle carries the direction, so the
        // host has to send a matching angle. The older codes hold the direction themselves,
        // direction 1 being code 2.
        fill.m_nGradientStyle = (shape->m_bOoxmlSource == 1) ? 60 : kLegacyLinear[d - 1];
        if ((shape->m_bOoxmlSource == 1)) fill.m_nAngle = g->nGradientAngle;
      } else if ((g->nGradientType == 2 || g->nGradientType == 3) && d >= 9 && d <= 13) {
        fill.m_nGradientStyle =
            !(shape->m_bOoxmlSource == 1) ? kLegacyOther[d - 9] : (g->nGradientType == 2 ? kPath[d - 9] : kRadial[d - 9]);
      }
      break;
    }
    case 4:
      fill.m_nType = kFillPattern;
      // Held to the existing hatch patterns, so an index beyond the last one gives the last one.
      fill.m_nPattern = std::clamp(g->nPatternIndex, 0, kHatchPatternCount - 1);
      fill.m_crColor = g->nPatternForeColor;
      fill.m_crBackColor = g->nPatternBackColor;
      break;
    default:
      // No fill (0); other selectors leave the reset fill.
      break;
  }
  return 1;
}

int32_t KrFrameSetLineColor(KrShapeFormat& format, const KR_FRAME_FORMAT_LINE_COLOR* g) {
  KrShapeFormat* shape = &format;
  KrLineFormat& line = shape->m_line;
  // Compound and style both at 0 is how the model says "no line", and KrFrameGetLineColor tests
  // the same pair. Width and colour are left alone.
  if (g == nullptr || g->nLineColorSelector == 0) {
    line.m_nCompound = 0;
    line.m_nStyle = 0;
    return 1;
  }
  if (g->nLineColorSelector == 1) {
    // Turning the line on fills in just what is 0, so a dash or compound already chosen survives a
    // colour change. Selectors other than 0 and 1 change nothing and still answer 1.
    if (line.m_nCompound == 0) line.m_nCompound = 1;
    if (line.m_nStyle == 0) line.m_nStyle = 1;
    line.m_crColor = g->nSolidColor;
    line.m_nAlpha = AlphaFromPercent(g->nSolidTransparency);
  }
  return 1;
}

int32_t KrFrameSetLineStyle(KrShapeFormat& format, const KR_FRAME_FORMAT_LINE_STYLE* g, bool openPath,
                            KrDashNumbering dashes) {
  KrShapeFormat* shape = &format;
  KrLineFormat& line = shape->m_line;
  // A null group takes the line away, since compound and style at 0 also read as no line colour.
  if (g == nullptr) {
    line.m_nWidth = 0;
    line.m_nCompound = 0;
    line.m_nStyle = 0;
    line.m_nCap = 0;
    line.m_nJoin = 1;
    // No arrow at either end: the model keeps no arrow record then.
    if (line.m_pEnds != nullptr) line.setEndKinds(0, 0);
    return line.m_pEnds != nullptr ? 1 : 0;
  }
  // Widths beyond a few hundred points draw nothing sensible.
  line.m_nWidth = std::clamp(g->nWidth, 0, 20 * 1584);
  line.m_bHasWidth = 1;
  // Out-of-range values here and below leave the present setting. Type 0 is accepted and stores 0,
  // which makes KrFrameGetLineColor report no line, so a colour set afterwards turns the line back
  // on.
  if (g->nCompoundType >= 0 && g->nCompoundType <= 5) line.m_nCompound = static_cast<uint8_t>(g->nCompoundType);
  if (g->nDashType >= 0 && g->nDashType <= 8) {
    line.m_nStyle = kDashCodes[g->nDashType];
    // A package's shapes number the two square dashes one higher.
    if (shape->m_bOoxmlSource == 1 && (g->nDashType == 3 || (dashes == KrDashNumbering::kWord && g->nDashType == 2)))
      line.m_nStyle = static_cast<uint8_t>(g->nDashType + 1);
  }
  // Host values 0 and 3 land on the same cap and the same join, and the reader answers 3 for both,
  // so a written 0 comes back as 3.
  static const uint16_t kCaps[4] = {0, 1, 2, 0};
  static const uint16_t kJoins[4] = {1, 3, 4, 1};
  if (g->nCapType >= 0 && g->nCapType <= 3) line.m_nCap = kCaps[g->nCapType];
  if (g->nJoinType >= 0 && g->nJoinType <= 3) line.m_nJoin = kJoins[g->nJoinType];
  // Arrow ends: a line or an open path asking for one gets the record; the
  // kinds go in together, as the model drops a record without an arrow.
  const SHAPE_LINE_ARROW& a = g->stArrow;
  const bool asked = a.nBeginType != 0 || a.nEndType != 0;
  // Without a record, a closed shape or a request for no arrows has nothing to do; an existing
  // record is updated even when openPath is false.
  if (line.m_pEnds == nullptr && !(openPath && asked)) return 0;
  // A type outside 0 to 5 keeps the kind the line has at that end.
  const int32_t begin = a.nBeginType >= 0 && a.nBeginType <= 5 ? a.nBeginType : line.startKind();
  const int32_t end = a.nEndType >= 0 && a.nEndType <= 5 ? a.nEndType : line.endKind();
  line.setEndKinds(begin, end);
  // Two kinds of 0 drop the record, so this second test is needed before the sizes are set.
  if (line.m_pEnds == nullptr) return 0;
  if (a.nBeginSize >= 0 && a.nBeginSize <= 9) line.setStartSize(a.nBeginSize);
  if (a.nEndSize >= 0 && a.nEndSize <= 9) line.setEndSize(a.nEndSize);
  return 1;
}

int32_t KrFrameSetShadow(KrShapeFormat& format, const KR_FRAME_FORMAT_SHADOW* g) {
  KrShapeFormat* shape = &format;
  // Both effects are cleared before the preset is looked at, so a shape never keeps an inner and
  // an outer shadow together. A preset this method does not know answers 0 with both already
  // cleared.
  shape->setOuterShadow(KrDefaultOuterShadow());
  shape->setInnerShadow(KrDefaultInnerShadow());
  if (g == nullptr || g->nPreset == 0) {
    // Removal also covers a classic record the shape may carry; setting a new effect leaves that
    // record as it is.
    if (shape->m_pShadow != nullptr) shape->setShadow(KrShadowFormat());
    return 1;
  }
  const int32_t p = g->nPreset;
  const uint8_t opacity = OpacityByte(g->nTransparency);
  const int32_t blur = std::max(0, FineTwips(g->nBlur));
  const int32_t distance = FineTwips(g->nDistance);
  // The angle's fraction counts: 45.5 degrees is 2,730,000.
  const int32_t direction =
      std::isfinite(g->nAngle) ? static_cast<int32_t>(std::clamp<double>(g->nAngle, -3600.0, 3600.0) * 60000.0) : 0;
  if (p >= 11 && p <= 19) {
    // Starting from the default gives the fields the panel has no value for a defined content. The
    // group's size is not used for inner shadows.
    KrInnerShadowEffect inner = KrDefaultInnerShadow();
    inner.kind = kEffectInnerShadow;
    inner.color = g->nColor;
    inner.alpha = opacity;
    inner.blurRadius = blur;
    inner.direction = direction;
    inner.distance = distance;
    shape->setInnerShadow(inner);
    return 1;
  }
  const bool plain = (p >= 1 && p <= 10) || p == 25;
  const bool perspective = (p >= 20 && p <= 24) || p == 26 || p == 27;
  if (!plain && !perspective) return 0;
  KrOuterShadowEffect outer = KrDefaultOuterShadow();
  outer.kind = kEffectOuterShadow;
  outer.color = g->nColor;
  outer.alpha = opacity;
  outer.blurRadius = blur;
  outer.direction = direction;
  outer.distance = distance;
  outer.skewX = outer.skewY = 0;
  if (plain) {
    // Indexed by presets 1 to 10, so preset 2 takes 5 and preset 10 takes 3. Preset 25 lies past
    // the end, which is why it is picked out first.
    static const int32_t kAlign[11] = {0, 0, 5, 4, 0, 6, 7, 8, 1, 2, 3};
    outer.alignment = p == 25 ? 0 : kAlign[p];
    outer.scaleX = outer.scaleY = Thousandths(g->nSize, 0.0, 1000.0);
  } else {
    // Perspective presets ignore the group's size and use fixed scales, skews and alignments.
    // 23000 is 23 percent, a negative scale flips the shadow, and a skew of 1200000 is 20 degrees.
    // scaleX has to stay at 90000 for preset 22, as the reader takes its size from it and looks
    // for 90.
    outer.scaleX = outer.scaleY = 100000;
    outer.alignment = 0;
    switch (p) {
      case 20: outer.alignment = 2, outer.skewX = 1200000, outer.scaleY = 23000; break;
      case 21: outer.alignment = 1, outer.scaleY = 23000, outer.skewX = -1200000; break;
      case 22: outer.scaleX = 90000, outer.scaleY = -19000; break;
      case 23: outer.scaleY = -23000, outer.alignment = 2, outer.skewX = 800400; break;
      case 24: outer.scaleY = -23000, outer.alignment = 1, outer.skewX = -800400; break;
      case 26: outer.skewX = 195000, outer.skewY = 145000, outer.alignment = 7; break;
      case 27: outer.alignment = 1, outer.scaleY = 90000; break;
      default: break;
    }
  }
  shape->setOuterShadow(outer);
  return 1;
}

int32_t KrFrameSetReflection(KrShapeFormat& format, const KR_FRAME_FORMAT_REFLECTION* g) {
  KrShapeFormat* shape = &format;
  if (g == nullptr || g->nPreset == 0) {
    shape->setReflection(KrDefaultReflection());
    return 1;
  }
  // An existing reflection is changed in place, so its alignment, directions and scales survive;
  // only a shape without one gets the starting values below.
  KrReflectionEffect r = shape->reflection();
  if (shape->m_pReflection == nullptr) {
    std::memset(&r, 0, sizeof r);
    r.kind = kEffectReflection;
    r.alignment = 1;
    r.direction = 5400000;
    r.startAlpha = 100000;
    r.endPosition = 100000;
    r.fadeDirection = 5400000;
    r.scaleX = 100000;
    r.scaleY = -100000;
  }
  // The effect keeps opacity, not transparency: 48 percent becomes 52000, which the reader turns
  // back into 48.
  r.startAlpha = 100000 - std::clamp(g->nTransparency, 0, 100) * 1000;
  r.endPosition = Thousandths(g->nSize, 0.0, 100.0);
  r.distance = FineTwips(g->nDistance);
  r.blurRadius = std::max(0, FineTwips(g->nBlur));
  shape->setReflection(r);
  return 1;
}

int32_t KrFrameSetGlow(KrShapeFormat& format, const KR_FRAME_FORMAT_GLOW* g) {
  KrShapeFormat* shape = &format;
  if (g == nullptr || g->nPreset == 0) {
    shape->setGlow(KrDefaultGlow());
    return 1;
  }
  // Starts from the shape's present glow and overwrites the kind, colour, radius and alpha.
  KrGlowEffect e = shape->glow();
  e.kind = kEffectGlow;
  e.color = g->nColor;
  e.radius = std::max(0, FineTwips(g->nSize));
  e.alpha = OpacityByte(g->nTransparency);
  shape->setGlow(e);
  return 1;
}


int32_t KrFrameGetFill(const KrShapeFormat& format, KR_FRAME_FORMAT_FILL* r, KrPercentReading reading) {
  const KrFillFormat& f = format.m_fill;
  switch (f.m_nType) {
    case kFillSolid:
      r->nFillSelector = 1;
      r->nSolidColor = f.m_crColor;
      r->nSolidTransparency = PercentFromAlpha(f.m_nAlpha, reading);
      break;
    case kFillGradient: {
      r->nFillSelector = 2;
      const int32_t code = f.m_nGradientStyle;
      if (format.m_bOoxmlSource == 1) {
        // Every linear code (0-3, 8-11 and 60) reports its angle.
        if (code == 60 || (code >= 0 && code <= 3) || (code >= 8 && code <= 11)) {
          static const int32_t kByAngle[8] = {4, 5, 1, 6, 3, 8, 2, 7};
          r->nGradientType = 1;
          r->nGradientAngle = f.m_nAngle;
          // Only whole multiples of 45 from 0 to 315 have a panel direction: 90 gives entry 2,
          // direction 1, while 30, -45 or 360 give 0. The range tests come before the lookup and
          // protect the index.
          r->nGradientDirection = f.m_nAngle % 45 == 0 && f.m_nAngle >= 0 && f.m_nAngle < 360 ? kByAngle[f.m_nAngle / 45] : 0;
        } else if (code >= 20 && code <= 24) {
          // The inverse of the setter's tables: codes 20 to 23 are directions 10 to 13, and 24 is
          // direction 9.
          static const int32_t kDir[5] = {10, 11, 12, 13, 9};
          r->nGradientType = 3, r->nGradientDirection = kDir[code - 20];
        } else if (code >= 50 && code <= 54) {
          static const int32_t kDir[5] = {10, 11, 12, 13, 9};
          r->nGradientType = 2, r->nGradientDirection = kDir[code - 50];
        }
        // The model may hold more stops than the group has room for; those beyond the limit are
        // not reported.
        const int32_t count = std::min<int32_t>(f.m_aStops.count(), kKrMaxGradientStops);
        r->nGradientStopCount = count;
        for (int32_t i = 0; i < count; ++i) {
          const KrGradientStop* stop = f.m_aStops.elementAt(static_cast<uint32_t>(i));
          r->stops[i].nColor = stop->color;
          r->stops[i].nPosition = stop->position;
          r->stops[i].nValue1 = stop->transparency;
          r->stops[i].nValue2 = stop->brightness;
        }
      } else {
        struct Pair {
          int32_t code, type, direction;
        };
        static const Pair kLegacy[] = {{0, 1, 4},   {1, 1, 3},   {2, 1, 1},   {3, 1, 2},   {8, 1, 5},
                                       {9, 1, 8},   {10, 1, 7},  {11, 1, 6},  {20, 3, 10}, {21, 3, 11},
                                       {22, 3, 12}, {23, 3, 13}, {41, 3, 9}};
        // A code outside the table leaves type and direction as the caller cleared them, and the
        // two stops are still reported.
        for (const Pair& p : kLegacy)
          if (p.code == code) r->nGradientType = p.type, r->nGradientDirection = p.direction;
        r->nGradientStopCount = 2;
        r->stops[0].nColor = f.m_crColor;
        r->stops[1].nColor = f.m_crBackColor;
        // The first stop's position is not written and relies on the cleared group's 0.
        r->stops[1].nPosition = 100;
      }
      break;
    }
    case kFillPicture:
    case kFillViewPicture:
      r->nFillSelector = 3;
      r->nPictureTransparency = PercentFromAlpha(f.m_nAlpha, reading);
      break;
    case kFillPattern:
      r->nFillSelector = 4;
      r->nPatternIndex = f.m_nPattern;
      r->nPatternForeColor = f.m_crColor;
      r->nPatternBackColor = f.m_crBackColor;
      break;
    default:
      r->nFillSelector = 0;
      break;
  }
  return 1;
}

int32_t KrFrameGetLineStyle(const KrShapeFormat& format, KR_FRAME_FORMAT_LINE_STYLE* r, KrDashNumbering dashes) {
  const KrLineFormat& line = format.m_line;
  r->nWidth = line.m_nWidth;
  r->nCompoundType = line.m_nCompound <= 5 ? line.m_nCompound : 0;
  switch (line.m_nStyle) {
    case 0: case 1: case 2: r->nDashType = line.m_nStyle; break;
    // Undoes the shift of KrFrameSetLineStyle, so both calls need the same numbering. A package's
    // shape written with kWord and type 2 holds 3; read with kSheet it would come back as type 3.
    case 3: r->nDashType = dashes == KrDashNumbering::kWord && format.m_bOoxmlSource == 1 ? 2 : 3; break;
    case 4: r->nDashType = 3; break;
    case 5: r->nDashType = 4; break;
    case 6: r->nDashType = 5; break;
    case 8: r->nDashType = 6; break;
    case 9: r->nDashType = 7; break;
    case 10: r->nDashType = 8; break;
    default: r->nDashType = 0; break;
  }
  r->nCapType = line.m_nCap == 1 || line.m_nCap == 2 ? line.m_nCap : 3;
  switch (line.m_nJoin) {
    case 1: case 2: case 5: r->nJoinType = 3; break;
    case 3: r->nJoinType = 1; break;
    case 4: r->nJoinType = 2; break;
    default: r->nJoinType = 0; break;
  }
  // Without a record the arrow fields stay as the caller cleared them. Kinds and sizes outside the
  // panel's ranges are reported as 0.
  if (line.m_pEnds != nullptr) {
    auto kind = [](int32_t k) { return k >= 1 && k <= 5 ? k : 0; };
    auto size = [](int32_t s) { return s >= 1 && s <= 9 ? s : 0; };
    r->stArrow.nBeginType = kind(line.startKind());
    r->stArrow.nEndType = kind(line.endKind());
    r->stArrow.nBeginSize = size(line.startSize());
    r->stArrow.nEndSize = size(line.endSize());
  }
  return 1;
}

int32_t KrFrameGetShadow(const KrShapeFormat& format, KR_FRAME_FORMAT_SHADOW* r, KrPercentReading reading) {
  const KrShapeFormat* shape = &format;
  const KrInnerShadowEffect& inner = shape->innerShadow();
  const KrOuterShadowEffect& outer = shape->outerShadow();
  // The pointers decide whether an effect exists, and the outer one wins if both do. With neither,
  // the group stays untouched and its cleared preset 0 means no shadow.
  if (shape->m_pOuterShadow != nullptr) {
    r->nPreset = 1;
    r->nColor = outer.color;
    r->nTransparency = PercentFromAlpha(outer.alpha, reading);
    r->nBlur = Points(outer.blurRadius);
    r->nDistance = Points(outer.distance);
    r->nAngle = static_cast<float>(outer.direction / 60000.0);
    r->nSize = static_cast<float>(outer.scaleX / 1000.0);
    RecogniseShadow(r);
    return 1;
  }
  if (shape->m_pInnerShadow != nullptr) {
    r->nPreset = 1;
    r->nColor = inner.color;
    r->nTransparency = PercentFromAlpha(inner.alpha, reading);
    r->nBlur = Points(inner.blurRadius);
    r->nDistance = Points(inner.distance);
    r->nAngle = static_cast<float>(inner.direction / 60000.0);
    RecogniseShadow(r);
    return 1;
  }
  return 1;
}


int32_t KrFrameGetLineColor(const KrShapeFormat& format, KR_FRAME_FORMAT_LINE_COLOR* r) {
  const KrLineFormat& line = format.m_line;
  // Both fields have to be nonzero for a visible line; either one at 0 counts as none.
  r->nLineColorSelector = line.m_nCompound != 0 && line.m_nStyle != 0 ? 1 : 0;
  if (r->nLineColorSelector == 1) {
    r->nSolidColor = line.m_crColor;
    r->nSolidTransparency = PercentFromAlpha(line.m_nAlpha);
  }
  return 1;
}

int32_t KrFrameGetReflection(const KrShapeFormat& format, KR_FRAME_FORMAT_REFLECTION* r,
                             KrPercentReading reading) {
  if (format.m_pReflection == nullptr) return 1;
  const KrReflectionEffect& e = *format.m_pReflection;
  r->nPreset = 1;
  const bool rounded = reading == KrPercentReading::kRounded;
  // The two readings part on fractions: a start alpha of 52900 is 47.1 percent transparent, which
  // rounds to 47, while the integer division gives 100 - 52 = 48.
  r->nTransparency = rounded ? static_cast<int32_t>(std::lround(100.0 - e.startAlpha / 1000.0))
                             : 100 - e.startAlpha / 1000;
  r->nSize = static_cast<float>(e.endPosition / 1000.0);
  // Rounded: the distance in whole points, half away from zero.
  r->nDistance = rounded ? static_cast<float>(std::lround(e.distance / 20000.0)) : Points(e.distance);
  r->nBlur = Points(e.blurRadius);
  RecogniseReflection(r);
  return 1;
}

int32_t KrFrameGetGlow(const KrShapeFormat& format, KR_FRAME_FORMAT_GLOW* r) {
  if (format.m_pGlow == nullptr) return 1;
  const KrGlowEffect& e = *format.m_pGlow;
  r->nPreset = 1;
  r->nColor = e.color;
  r->nSize = Points(e.radius);
  // Rounded whatever the document kind, so alpha 102 gives 100 - 40 = 60, the percent
  // RecogniseGlow requires.
  r->nTransparency = static_cast<int32_t>(std::lround(100 - e.alpha / 2.55));
  RecogniseGlow(r);
  return 1;
}

int32_t KrHostPixelBits(int32_t format, int32_t width, int32_t height) {
  const int32_t bits = format == 1 ? 32 : format == 2 ? 16 : 0;
  if (bits == 0 || width < 1 || height < 1) return 0;
  // 6000 by 6000 pixels take 144,000,000 bytes at 32 bits, over the limit of 134,217,728, and give
  // 0; at 16 bits they take half of that and give 16.
  return int64_t{width} * height * (bits / 8) > int64_t{kKrMaxHostPixelBytes} ? 0 : bits;
}

// The caller owns the returned bytes and releases them with KrFree. Both outputs may be null, and
// they are cleared first so that a failure leaves size 0 and tiled false. The host's pixels are
// read straight from its address, so they have to stay in place until the call returns.
uint8_t* KrFrameEncodeHostPixels(const KR_FRAME_FORMAT_FILL_PICTURE& p, uint32_t* size, bool* tiled) {
  if (size != nullptr) *size = 0;
  if (tiled != nullptr) *tiled = false;
  if (p.nSourceKind != 0 && p.nSourceKind != 2) return nullptr;
  // The pixels' address: whole in the wide field, else its low half.
  uint64_t wide = 0;
  // Copied byte by byte because the field need not be aligned for a 64-bit read.
  std::memcpy(&wide, p.nPixelAddressWide, sizeof wide);
  const uintptr_t address = wide != 0 ? static_cast<uintptr_t>(wide) : static_cast<uintptr_t>(p.nPixelAddress);
  const bool texture = p.nSourceKind == 0;
  if (texture && p.nTextureType == 0) return nullptr;
  const int32_t code = texture ? p.nTextureFormat : p.nPixelFormat;
  const int32_t w = texture ? p.nTextureWidth : p.nPixelWidth, h = texture ? p.nTextureHeight : p.nPixelHeight;
  const int32_t bits = KrHostPixelBits(code, w, h);
  if (address == 0 || bits == 0) return nullptr;
  int32_t length = 0;
  uint8_t* bytes = ImageSaveDib(w, h, bits, reinterpret_cast<const void*>(address), &length);
  // An encoding without length counts as a failure, and its buffer is freed here as the caller
  // will not see it.
  if (bytes != nullptr && length <= 0) {
    KrFree(bytes);
    bytes = nullptr;
  }
  if (bytes == nullptr) return nullptr;
  if (size != nullptr) *size = static_cast<uint32_t>(length);
  if (tiled != nullptr) *tiled = texture;
  return bytes;
}

int32_t KrFrameGetClassicShadow(const KrShapeFormat& format, KR_FRAME_FORMAT_SHADOW* group) {
  ReadClassicShadow(format, group);
  return 1;
}

int32_t KrFrameSetClassicShadow(KrShapeFormat& format, const KR_FRAME_FORMAT_SHADOW* group) {
  if (group == nullptr || group->nPreset == 0) {
    // Stores an empty record only when a live shadow exists, so a shape without one is not given a
    // record it never had.
    if (format.m_pShadow != nullptr && format.m_pShadow->m_nShadowType != -1) format.setShadow(KrShadowFormat());
    return 1;
  }
  return WriteClassicShadow(format, *group);
}

int32_t KrFrameGetShapeShadow(const KrShapeFormat& format, KR_FRAME_FORMAT_SHADOW* group, KrPercentReading reading) {
  // The reading applies to package shapes only; the classic reader always rounds its transparency.
  return format.m_bOoxmlSource == 1 ? KrFrameGetShadow(format, group, reading) : KrFrameGetClassicShadow(format, group);
}

int32_t KrFrameSetShapeShadow(KrShapeFormat& format, const KR_FRAME_FORMAT_SHADOW* group) {
  if (format.m_bOoxmlSource == 1) return KrFrameSetShadow(format, group);
  // A binary document's shape may still carry DrawingML shadows from an
  // earlier write: none is left beside the classic record.
  format.setOuterShadow(KrDefaultOuterShadow());
  format.setInnerShadow(KrDefaultInnerShadow());
  return KrFrameSetClassicShadow(format, group);
}
