// The format panel's groups on a shape format: what each applier writes,
// what the readers report (the effect presets recognised from the values
// alone), and the limits host values are held to.
#include <gtest/gtest.h>

#include <cstring>

#include "common/KrTestHeap.h"
#include "graphics/shape/KrFrameFormatApply.h"
#include "graphics/shape/KrShapeFormat.h"

namespace {

// The effect records live on the engine heap.
class FrameFormatPresets : public KrTestHeap {};
class FrameFormatGroups : public KrTestHeap {};

// Uses EXPECT rather than ASSERT because gtest's fatal assertions need a function returning void;
// after a failed read the caller still gets a record that started zeroed.
KR_FRAME_FORMAT_SHADOW ReadShadow(const KrShapeFormat& f) {
  KR_FRAME_FORMAT_SHADOW r{};
  EXPECT_EQ(KrFrameGetShadow(f, &r), 1);
  return r;
}

}  // namespace

TEST_F(FrameFormatPresets, EffectsReadBackAsThePresetTheirValuesMatch) {
  struct Case {
    const char* what;
    KR_FRAME_FORMAT_SHADOW written;
    // The number expected from the reader, which often differs from the nPreset that was written.
    int32_t preset;
  };
  // A single value decides the match. Turning the first row's black into 0x000080 moves the answer
  // from 6 to 1, and the last row is written as 3 but reads back as 1.
  const Case cases[] = {
      {"black outer shadow 45 degrees", {1, 0x000000, 60, 100.0f, 4.0f, 45.0f, 3.0f}, 6},
      {"the same in dark red", {1, 0x000080, 60, 100.0f, 4.0f, 45.0f, 3.0f}, 1},
      {"black outer shadow to the left", {9, 0x000000, 60, 100.0f, 4.0f, 180.0f, 3.0f}, 2},
      {"inner shadow at 0 degrees", {12, 0x000000, 50, 0.0f, 5.0f, 0.0f, 4.0f}, 12},
      {"perspective shadow", {20, 0x000000, 80, 100.0f, 6.0f, 225.0f, 0.0f}, 20},
      {"a shadow of none of the presets", {3, 0x000000, 61, 100.0f, 4.0f, 0.0f, 3.0f}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KrShapeFormat f;
    f.m_bOoxmlSource = 1;
    ASSERT_EQ(KrFrameSetShadow(f, &c.written), 1);
    const KR_FRAME_FORMAT_SHADOW r = ReadShadow(f);
    EXPECT_EQ(r.nPreset, c.preset);
    // The values must survive even where the preset number changes, so they are compared with what
    // was written and not with a preset's own.
    EXPECT_EQ(r.nTransparency, c.written.nTransparency);
    EXPECT_FLOAT_EQ(r.nBlur, c.written.nBlur);
    EXPECT_FLOAT_EQ(r.nAngle, c.written.nAngle);
    EXPECT_FLOAT_EQ(r.nDistance, c.written.nDistance);
  }

  struct ReflectionCase {
    KR_FRAME_FORMAT_REFLECTION written;
    int32_t preset;
  };
  // Each row is written as preset 1, so a 7 or a 5 can only come from the other values. At size
  // 90, moving the fourth value from 4 to 5 turns 7 into 1.
  const ReflectionCase reflections[] = {
      {{1, 50, 90.0f, 4.0f, 0.3f}, 7},   // the blur is not compared
      {{1, 50, 38.5f, 4.0f, 0.5f}, 5},   // half a percent of size is kept
      {{1, 50, 90.0f, 5.0f, 0.0f}, 1},
  };
  for (const ReflectionCase& c : reflections) {
    KrShapeFormat f;
    ASSERT_EQ(KrFrameSetReflection(f, &c.written), 1);
    KR_FRAME_FORMAT_REFLECTION r{};
    ASSERT_EQ(KrFrameGetReflection(f, &r), 1);
    EXPECT_EQ(r.nPreset, c.preset) << c.written.nSize;
    EXPECT_FLOAT_EQ(r.nSize, c.written.nSize);
  }

  KrShapeFormat glowing;
  // Written as preset 1 but expected back as 7, with the transparency of 60 unchanged.
  const KR_FRAME_FORMAT_GLOW glow = {1, 0x4D50C0, 8.0f, 60};
  ASSERT_EQ(KrFrameSetGlow(glowing, &glow), 1);
  KR_FRAME_FORMAT_GLOW g{};
  ASSERT_EQ(KrFrameGetGlow(glowing, &g), 1);
  EXPECT_EQ(g.nPreset, 7);
  EXPECT_EQ(g.nTransparency, 60);
}

TEST_F(FrameFormatPresets, ResetsAndRefusedPresetsLeaveNoEffect) {
  KrShapeFormat f;
  f.m_bOoxmlSource = 1;
  const KR_FRAME_FORMAT_SHADOW outer = {1, 0, 60, 100.0f, 4.0f, 45.0f, 3.0f};
  ASSERT_EQ(KrFrameSetShadow(f, &outer), 1);
  ASSERT_NE(f.m_pOuterShadow, nullptr);
  const KR_FRAME_FORMAT_SHADOW unknown = {28, 0, 60, 100.0f, 4.0f, 45.0f, 3.0f};
  // A refused preset is not a no-op: the outer shadow set above is gone afterwards, and the reader
  // still succeeds, reporting preset 0.
  EXPECT_EQ(KrFrameSetShadow(f, &unknown), 0);
  EXPECT_EQ(f.m_pOuterShadow, nullptr);
  EXPECT_EQ(f.m_pInnerShadow, nullptr);
  EXPECT_EQ(ReadShadow(f).nPreset, 0);
  // The shadow is put back first so that the null record, which means reset and returns 1, has
  // something to remove.
  ASSERT_EQ(KrFrameSetShadow(f, &outer), 1);
  ASSERT_EQ(KrFrameSetShadow(f, nullptr), 1);
  EXPECT_EQ(f.m_pOuterShadow, nullptr);
}

TEST_F(FrameFormatGroups, FillsAndLinesTakeTheHostsValuesWithinTheirRanges) {
  struct Transparency {
    int32_t percent, alpha;
  };
  // The percentage is held to 0..100 and then inverted into an alpha: 150 acts as 100 and gives 0,
  // -5 acts as 0 and gives 255, and 50 gives 127.5, cut to 127.
  for (const Transparency& t : {Transparency{150, 0}, Transparency{-5, 255}, Transparency{50, 127}}) {
    KrShapeFormat f;
    KR_FRAME_FORMAT_FILL fill{};
    fill.nFillSelector = 1;
    fill.nSolidTransparency = t.percent;
    ASSERT_EQ(KrFrameSetFill(f, &fill), 1);
    EXPECT_EQ(f.m_fill.m_nAlpha, t.alpha) << t.percent;
  }
  // A picture fill the engine does not take leaves the fill as it was.
  KrShapeFormat solid;
  KR_FRAME_FORMAT_FILL red{};
  red.nFillSelector = 1;
  red.nSolidColor = 0x0000FF;
  ASSERT_EQ(KrFrameSetFill(solid, &red), 1);
  KR_FRAME_FORMAT_FILL picture{};
  picture.nFillSelector = 3;
  // Unlike a refused shadow preset, a refused fill must keep the earlier type and colour.
  EXPECT_EQ(KrFrameSetFill(solid, &picture), 0);
  EXPECT_EQ(solid.m_fill.m_nType, kFillSolid);
  EXPECT_EQ(solid.m_fill.m_crColor, 0x0000FFu);
  // A package's gradient keeps an angle that is no direction.
  KrShapeFormat g;
  g.m_bOoxmlSource = 1;
  KR_FRAME_FORMAT_FILL gradient{};
  gradient.nFillSelector = 2;
  gradient.nGradientType = 1;
  // Direction 1 and angle 100 are both supplied; the read below returns direction 0 with the angle
  // intact, so the angle wins.
  gradient.nGradientDirection = 1;
  gradient.nGradientAngle = 100;
  gradient.nGradientStopCount = 2;
  gradient.stops[1] = {0xFF, 100, 0, 0};
  ASSERT_EQ(KrFrameSetFill(g, &gradient), 1);
  KR_FRAME_FORMAT_FILL read{};
  ASSERT_EQ(KrFrameGetFill(g, &read), 1);
  EXPECT_EQ(read.nGradientType, 1);
  EXPECT_EQ(read.nGradientDirection, 0);
  EXPECT_EQ(read.nGradientAngle, 100);
  // More stops than the record holds are cut to it.
  gradient.nGradientStopCount = 1000;
  ASSERT_EQ(KrFrameSetFill(g, &gradient), 1);
  // Only the upper bound is checked, not how many stops remain.
  EXPECT_LE(g.m_fill.m_aStops.count(), static_cast<uint32_t>(kKrMaxGradientStops));

  struct Dash {
    bool ooxml;
    KrDashNumbering numbering;
    int32_t type;
    int32_t code;
  };
  // The stored code depends on source and numbering together. Type 2 becomes 3 for a Word package
  // but 2 for a Word shape from elsewhere or a sheet package; type 9 falls back to 1.
  const Dash dashes[] = {{true, KrDashNumbering::kWord, 2, 3},  {false, KrDashNumbering::kWord, 2, 2},
                         {true, KrDashNumbering::kWord, 3, 4},  {true, KrDashNumbering::kSheet, 2, 2},
                         {true, KrDashNumbering::kSheet, 3, 4}, {false, KrDashNumbering::kSheet, 3, 3},
                         {true, KrDashNumbering::kSheet, 9, 1}};
  for (const Dash& d : dashes) {
    KrShapeFormat f;
    f.m_bOoxmlSource = d.ooxml ? 1 : 0;
    KR_FRAME_FORMAT_LINE_STYLE style = {20, 1, 1, 0, 0, {0, 0, 0, 0}};
    // Styles the fresh format once, so the code checked below comes from a second call in which
    // only the dash type differs.
    KrFrameSetLineStyle(f, &style, false, d.numbering);
    style.nDashType = d.type;
    KrFrameSetLineStyle(f, &style, false, d.numbering);
    EXPECT_EQ(f.m_line.m_nStyle, d.code) << d.type << (d.ooxml ? " package" : "");
  }
  // Caps 0 and 3 are both flat; arrows only on a shape that may take them.
  KrShapeFormat line;
  // The four arrow values all differ, so a begin and end, or a type and size, swapped on the way
  // through would show in the read-back.
  KR_FRAME_FORMAT_LINE_STYLE arrows = {20, 1, 1, 3, 0, {2, 5, 4, 9}};
  EXPECT_EQ(KrFrameSetLineStyle(line, &arrows, false, KrDashNumbering::kSheet), 0);
  EXPECT_EQ(line.m_line.m_nCap, 0);
  EXPECT_EQ(line.m_line.m_pEnds, nullptr);
  // The same record succeeds once the third argument allows arrows; before that the call returned
  // 0 and created no ends record.
  EXPECT_EQ(KrFrameSetLineStyle(line, &arrows, true, KrDashNumbering::kSheet), 1);
  KR_FRAME_FORMAT_LINE_STYLE back{};
  ASSERT_EQ(KrFrameGetLineStyle(line, &back, KrDashNumbering::kSheet), 1);
  EXPECT_EQ(back.stArrow.nBeginType, 2);
  EXPECT_EQ(back.stArrow.nEndType, 5);
  EXPECT_EQ(back.stArrow.nBeginSize, 4);
  EXPECT_EQ(back.stArrow.nEndSize, 9);
}
