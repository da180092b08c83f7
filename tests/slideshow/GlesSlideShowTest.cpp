// The renderer object: pixel conversion, the id classes, the tables and
// matrices of the toolkit, the bounce curve, the conversion buffer, the
// program's colour operations, and refusals that leave the slide to change
// plainly.
#include <GLES2/gl2.h>

#include <cmath>

#include "tests/slideshow/SlideShowFixture.h"

using namespace slideshow_test;

namespace {

// A one-pixel 16-bit packed DIB holding `pixel`, converted both ways.
struct Converted {
  uint8_t rgb[3];
  uint8_t rgba[4];
};
// Stores the pixel low byte first, so 0x0801 becomes the bytes 01 08. `alpha` points at one byte
// for the single pixel; with null the constant 255 passed last is expected in the alpha channel
// instead.
Converted convertOne(uint16_t pixel, const uint8_t* alpha) {
  KrDib dib;
  EXPECT_EQ(dib.create(1, 1, 16), 1);
  dib.bits()[0] = static_cast<uint8_t>(pixel);
  dib.bits()[1] = static_cast<uint8_t>(pixel >> 8);
  Converted out{};
  GlesSlideShowRenderer::convertRgb565(out.rgb, dib.dib(), 1, 1);
  GlesSlideShowRenderer::convertRgb565Alpha(out.rgba, dib.dib(), 1, 1, alpha, 255);
  return out;
}

// An empty class with one alias per topic: every alias is the same fixture type, while gtest names
// a suite after the word given to TEST_F, so the topics are reported and can be filtered
// separately.
class GlesSlideShowHeap : public KrTestHeap {};
using GlesSlideShowConvert = GlesSlideShowHeap;
using GlesSlideShowIds = GlesSlideShowHeap;
using GlesSlideShowState = GlesSlideShowHeap;
using GlesSlideShowBuffer = GlesSlideShowHeap;
using GlesSlideShowTables = GlesSlideShowHeap;
using GlesSlideShowMatrix = GlesSlideShowHeap;

}  // namespace

// Each non-zero field is shifted up and its free low bits are set; a zero field stays 0. For
// 0x0801 red and blue are both 1, giving 1 * 8 + 7 = 15. For 0x0020 green is 1 with six bits of
// room, giving 1 * 4 + 3 = 7. Full fields reach exactly 255, and black stays black.
TEST_F(GlesSlideShowConvert, PixelsWidenWithLowBitsSetUnlessZero) {
  struct Row {
    uint16_t pixel;
    uint8_t r, g, b;
  } rows[] = {
      {0x0000, 0, 0, 0},   {0xFFFF, 255, 255, 255}, {0x0801, 15, 0, 15}, {0xF800, 255, 0, 0},
      {0x07E0, 0, 255, 0}, {0x001F, 0, 0, 255},     {0x0020, 0, 7, 0},  // lowest green bit
  };
  for (const Row& row : rows) {
    // 77 occurs in no colour column of the table, so a channel written to the wrong place cannot
    // pass for the alpha.
    const uint8_t alpha = 77;
    const Converted c = convertOne(row.pixel, &alpha);
    EXPECT_EQ(c.rgb[0], row.r) << std::hex << row.pixel;
    EXPECT_EQ(c.rgb[1], row.g) << std::hex << row.pixel;
    EXPECT_EQ(c.rgb[2], row.b) << std::hex << row.pixel;
    EXPECT_EQ(c.rgba[0], row.r);
    EXPECT_EQ(c.rgba[1], row.g);
    EXPECT_EQ(c.rgba[2], row.b);
    EXPECT_EQ(c.rgba[3], 77);
  }
  // Without an alpha plane the constant argument fills the fourth byte.
  EXPECT_EQ(convertOne(0xFFFF, nullptr).rgba[3], 255);
}

// Checks the row order and the row stride together. Three 16-bit pixels take 6 bytes, which is not
// a multiple of 4, so a conversion that assumed padded rows would read the second row from the
// wrong place.
TEST_F(GlesSlideShowConvert, RowsComeBottomFirstWithoutPadding) {
  // Odd width: rows are 3 x 2 bytes, stored and converted without padding.
  KrDib dib;
  ASSERT_EQ(dib.create(3, 2, 16), 1);
  paint(&dib, [](int32_t x, int32_t y, int32_t, int32_t) {
    return static_cast<uint16_t>(y == 0 ? 0xF800 : 0x001F);
  });
  // 3 x 2 pixels at three bytes each, and below at four: the outputs carry no padding either.
  uint8_t rgb[18] = {};
  uint8_t rgba[24] = {};
  // The alpha plane runs top first while the output runs bottom first, so the conversion has to
  // flip it too: output row 0 takes 4, 5, 6 and output row 1 takes 1, 2, 3.
  const uint8_t alpha[6] = {1, 2, 3, 4, 5, 6};  // rows of the picture, top first
  GlesSlideShowRenderer::convertRgb565(rgb, dib.dib(), 3, 2);
  GlesSlideShowRenderer::convertRgb565Alpha(rgba, dib.dib(), 3, 2, alpha, 255);
  for (int x = 0; x < 3; ++x) {
    EXPECT_EQ(rgb[3 * x + 2], 255) << "output row 0 is the picture's bottom row (blue)";
    // 9 is the length of one RGB output row, so this is the red byte of pixel x in the second row.
    // The blue byte of the first row is at offset 2 of its pixel.
    EXPECT_EQ(rgb[9 + 3 * x], 255) << "output row 1 is its top row (red)";
    EXPECT_EQ(rgba[4 * x + 3], alpha[3 + x]);
    EXPECT_EQ(rgba[12 + 4 * x + 3], alpha[x]);
  }
  // Not a 16-bit picture: nothing is written.
  KrDib deep;
  ASSERT_EQ(deep.create(1, 1, 24), 1);
  // The 9s are a sentinel: a refused conversion must leave the caller's buffer as it was.
  uint8_t untouched[3] = {9, 9, 9};
  GlesSlideShowRenderer::convertRgb565(untouched, deep.dib(), 1, 1);
  EXPECT_EQ(untouched[0], 9);
}

// The ids that are not plain form two ranges, 59 to 62 and 104 to 125. The table holds both ends
// of each range and the neighbours just outside them, so a bound moved by one fails here.
TEST_F(GlesSlideShowIds, LayeredIdsAreTheOnlyOnesNotPlain) {
  struct Row {
    int32_t id;
    bool plain;
  } rows[] = {{58, true},  {63, true},  {103, true},  {126, true},  {-1, true},  {0, true},
              {59, false}, {62, false}, {104, false}, {125, false}, {110, false}};
  for (const Row& row : rows)
    EXPECT_EQ(GlesSlideShowRenderer::SlideTransitionIsPlain(row.id), row.plain) << row.id;
}

// An id above 0 is an effect by itself. The wait counts with id 0 but not with a negative id,
// whereas a running frame animation counts even with id -1. The fields are set directly, so no
// station and no GL are involved.
TEST_F(GlesSlideShowState, IsEffectFollowsTheIdTheWaitAndTheAnimations) {
  struct Row {
    int32_t id;
    uint8_t waiting, animating;
    bool effect;
  } rows[] = {{0, 0, 0, false}, {0, 1, 0, true}, {5, 0, 0, true},  {-1, 1, 0, false},
              {-1, 0, 1, true}, {1, 1, 0, true}, {-3, 0, 0, false}};
  for (const Row& row : rows) {
    GlesSlideShowRenderer r;
    r.m_tEffect.sfType = row.id;
    r.m_isWaiting = row.waiting;
    r.m_bFrameAnimating = row.animating;
    EXPECT_EQ(r.isEffect(), row.effect)
        << row.id << " " << int(row.waiting) << " " << int(row.animating);
  }
}

// An index of -1 means that no station is running, and -1 in the texture and program fields means
// that no GL object exists yet.
TEST_F(GlesSlideShowState, ConstructedEmptyAndDestroyTwiceIsHarmless) {
  GlesSlideShowRenderer r;
  EXPECT_EQ(r.m_nIndex, -1);
  EXPECT_EQ(r.m_tEffect.nDuration, 200);
  EXPECT_EQ(r.m_texBack, -1);
  EXPECT_EQ(r.m_program, -1);
  r.createTextureSlots();
  EXPECT_NE(r.textureSlot(3), nullptr);
  // Slots 0 to 3 exist once they are created; an index past them gives null rather than a pointer
  // beyond the array.
  EXPECT_EQ(r.textureSlot(4), nullptr);
  r.destroy();
  // The second call finds everything released already. It must neither free again nor bring
  // anything back, which the checks below confirm through the slots, the effect state and the
  // return value.
  r.destroy();
  EXPECT_EQ(r.textureSlot(0), nullptr);
  EXPECT_FALSE(r.isEffect());
  EXPECT_EQ(r.nextStation(), 0) << "no show was started";
}

TEST_F(GlesSlideShowState, ThePlainObjectRefusesAndTheInstalledMakerMakesTheRenderer) {
  // With no factory set, create() falls back to the base object, which refuses every show started
  // on it here.
  GlesSlideShow::setFactory(nullptr);
  GlesSlideShow* plain = GlesSlideShow::create();
  KrDib target;
  ASSERT_EQ(target.create(4, 4, 16), 1);
  // The slide comes from KrDibNew because initStation takes it over, even when it refuses; the
  // test therefore does not delete it. The target remains the test's own and is lent through
  // dib().
  KrDib* slide = KrDibNew();
  ASSERT_EQ(slide->create(4, 4, 16), 1);
  EXPECT_EQ(plain->initStation(target.dib(), 0, 0, slide, 1, 100, 0, 0, 0, 0), 0);  // slide freed
  EXPECT_FALSE(plain->isEffect());
  EXPECT_EQ(dynamic_cast<GlesSlideShowRenderer*>(plain), nullptr);
  delete plain;

  SlideShowInstall();
  GlesSlideShow* made = GlesSlideShow::create();
  EXPECT_NE(dynamic_cast<GlesSlideShowRenderer*>(made), nullptr);
  delete made;
  // The factory is static state shared by the whole process. Clearing it keeps this test from
  // deciding what create() returns in a later one.
  GlesSlideShow::setFactory(nullptr);
}

// Both pictures are valid, of equal size and 16 bits deep, so the missing context is the one
// reason left to refuse.
TEST_F(GlesSlideShowState, StartWithoutAContextIsRefused) {
  // No GL context is current here: the slide changes plainly.
  GlesSlideShowRenderer r;
  KrDib target;
  ASSERT_EQ(target.create(8, 8, 16), 1);
  KrDib* slide = KrDibNew();
  ASSERT_EQ(slide->create(8, 8, 16), 1);
  EXPECT_EQ(r.initStation(target.dib(), 0, 0, slide, 1, 100, 0, 0, 0, 0), 0);
  EXPECT_FALSE(r.isEffect());
}

// Each row spoils one condition. Equal depths are not enough: the last two rows match at 8 and at
// 24 bits and are still refused.
TEST_F(GlesSlideShowState, BadPicturesAreRefused) {
  struct Row {
    const char* what;
    int32_t targetBits, slideBits;
    bool nullTarget, nullSlide;
  } rows[] = {{"no target", 16, 16, true, false},
              {"no slide", 16, 16, false, true},
              {"depths differ", 24, 16, false, false},
              {"8 bits", 8, 8, false, false},
              {"not 565", 24, 24, false, false}};
  for (const Row& row : rows) {
    // A new renderer for each row, so that nothing kept from one refusal can influence the next.
    GlesSlideShowRenderer r;
    KrDib target;
    ASSERT_EQ(target.create(8, 8, row.targetBits), 1);
    KrDib* slide = nullptr;
    if (!row.nullSlide) {
      slide = KrDibNew();
      ASSERT_EQ(slide->create(8, 8, row.slideBits), 1);
    }
    EXPECT_EQ(
        r.initStation(row.nullTarget ? nullptr : target.dib(), 0, 0, slide, 1, 100, 0, 0, 0, 0), 0)
        << row.what;
    // A refusal must not leave the renderer holding a pointer to the slide it was offered.
    EXPECT_EQ(r.m_pSlideBitmap, nullptr) << row.what;
  }
}

// One buffer serves all conversions. A request that fits returns the same pointer and leaves the
// recorded size alone: after 100, asking for 50 still reports 100. A request for 0 returns null
// but does not drop the buffer.
TEST_F(GlesSlideShowBuffer, GrowsNeverShrinksAndZeroGivesNull) {
  GlesSlideShowRenderer r;
  EXPECT_EQ(r.pixelBuffer(0), nullptr);
  uint8_t* first = r.pixelBuffer(100);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(r.pixelBuffer(0), nullptr);
  EXPECT_EQ(r.pixelBuffer(50), first);
  EXPECT_EQ(r.m_nPixelsSize, 100u);
  // Growing may move the storage, so `first` must not be used from here on.
  ASSERT_NE(r.pixelBuffer(1000), nullptr);
  EXPECT_EQ(r.m_nPixelsSize, 1000u);
  EXPECT_EQ(r.pixelBuffer(10), r.m_pPixels);
}

// The arguments after the first are the number of entries and the total. The increments grow, 1,
// 3, 4, 6, 10, 12, 17, 21, 26, and add up to 100, so the last entry lands exactly on the total
// with no rounding remainder.
TEST_F(GlesSlideShowTables, StepTableIsAQuadraticEaseEndingOnTheTotal) {
  GlesSlideShowRenderer r;
  ASSERT_TRUE(r.buildStepTable(1, 10, 100));
  const int32_t want[10] = {0, 1, 4, 8, 14, 24, 36, 53, 74, 100};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(r.m_pStepTable[i], want[i]) << i;
  // A smaller request reuses the storage.
  int32_t* storage = r.m_pStepTable;
  ASSERT_TRUE(r.buildStepTable(1, 4, 8));
  EXPECT_EQ(r.m_pStepTable, storage);
  EXPECT_EQ(r.m_nStepTableLen, 4);
  EXPECT_EQ(r.m_pStepTable[3], 8);
  // A huge request fails and raises the memory flag.
  EXPECT_FALSE(r.buildStepTable(1, 1 << 30, 8));
  EXPECT_TRUE(r.g_isMemErr);
  r.destroy();
}

// The table holds x, y pairs. For a square of side 320 the radius is 320 / sqrt(2), about 226.3,
// which is half the diagonal, so the circle runs through the square's corners. Four points start
// at (0, k) and go on to (k, 0), (0, -k) and (-k, 0).
TEST_F(GlesSlideShowTables, EllipseTablePointsRunClockwiseFromStraightUp) {
  GlesSlideShowRenderer r;
  const float W = 320.0f, k = W / std::sqrt(2.0f);
  const float* t = r.buildEllipseTable(4, W, W);
  ASSERT_NE(t, nullptr);
  const float want[8] = {0, k, k, 0, 0, -k, -k, 0};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(t[i], want[i], 1e-3f) << i;
  // The same arguments return the same pointer. Other arguments may replace the table, so `t` is
  // not used after the next call.
  EXPECT_EQ(r.buildEllipseTable(4, W, W), t) << "cached";
  // Not a circle: the ellipse holds the a x b rectangle centred on it.
  const float* e = r.buildEllipseTable(8, 320, 240);
  ASSERT_NE(e, nullptr);
  // With eight points each step is 45 degrees: point 0 is straight up and gives the semi-axis in
  // y, point 2 is a quarter turn on and gives the one in x.
  const float a = e[2 * 2], b = e[2 * 0 + 1];  // semi-axes along x and y
  EXPECT_NEAR(a / b, 320.0f / 240.0f, 1e-4f);
  // Puts the rectangle's corner (160, 120) into the ellipse equation. A value below 1 means the
  // corner lies strictly inside, and by symmetry so do the other three.
  EXPECT_LT((160.0f / a) * (160.0f / a) + (120.0f / b) * (120.0f / b), 1.0f);
  r.freeScratch();
  EXPECT_EQ(r.m_pEllipse, nullptr);
}

// The curve rises from 0 to 1.05 of the scale, falls back to 0.97 and ends on the scale itself.
// For a scale of 3 that is 3.15, then 2.91, then 3. The tolerances grow with the scale because the
// curve does.
TEST_F(GlesSlideShowTables, BounceOvershootsDipsAndSettlesOnTheScale) {
  GlesSlideShowRenderer r;
  for (float s : {1.0f, 3.0f}) {
    EXPECT_NEAR(r.bounceValue(s, 0.0f), 0.0f, 1e-3f);
    EXPECT_NEAR(r.bounceValue(s, 1.0f), s, 2e-3f * s);
    // The dip starts far above any value of the curve, so the first sample always replaces it.
    float peak = 0, dipAfterPeak = 10 * s, peakAt = 0;
    for (int i = 0; i <= 1000; ++i) {
      const float v = r.bounceValue(s, i / 1000.0f);
      if (v > peak) {
        peak = v;
        peakAt = i / 1000.0f;
      }
    }
    // The search for the dip begins at the peak. Over the whole range the minimum would be the 0
    // at the start.
    for (int i = static_cast<int>(peakAt * 1000); i <= 1000; ++i)
      dipAfterPeak = std::min(dipAfterPeak, r.bounceValue(s, i / 1000.0f));
    EXPECT_NEAR(peak, 1.05f * s, 2e-3f * s);
    EXPECT_NEAR(dipAfterPeak, 0.97f * s, 2e-3f * s);
  }
  r.destroy();
}

TEST_F(GlesSlideShowTables, ShufflesArePermutationsThatKeepTheirOrderForTheSameCount) {
  GlesSlideShowRenderer r;
  // The range is tested before the value is used as an index. The post-increment then reports a
  // second occurrence; n values in range without a repeat must be every number from 0 to n - 1.
  auto isPermutation = [](const int16_t* t, int32_t n) {
    std::vector<int> seen(static_cast<size_t>(n), 0);
    for (int32_t i = 0; i < n; ++i) {
      if (t[i] < 0 || t[i] >= n || seen[static_cast<size_t>(t[i])]++ != 0) return false;
    }
    return true;
  };
  srand48(7);
  const int16_t* plain = r.buildShuffle(50);
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(isPermutation(plain, 50));
  // A copy, because the table belongs to the renderer and the later calls may rewrite it.
  const std::vector<int16_t> first(plain, plain + 50);
  // The two iterators come from separate calls and form a valid range only because both calls
  // return the same kept table.
  EXPECT_EQ(std::vector<int16_t>(r.buildShuffle(50), r.buildShuffle(50) + 50), first)
      << "kept for the same count";
  EXPECT_TRUE(isPermutation(r.buildShuffle(40), 40)) << "rebuilt for another";

  r.freeScratch();
  const int16_t* blocks = r.buildBlockShuffle(60, 6);
  ASSERT_NE(blocks, nullptr);
  EXPECT_TRUE(isPermutation(blocks, 60));
  // 60 entries in blocks of 6 make ten blocks. Entry 13 is in block 2, so it may hold 12 to 17 and
  // nothing else; the integer division compares the block numbers.
  for (int32_t i = 0; i < 60; ++i)
    EXPECT_EQ(blocks[i] / 6, i / 6) << "entry " << i << " left its block";

  r.freeScratch();
  // 200 entries of 10 per row are 20 rows, shuffled in windows of four rows. Overlapping windows
  // let an entry travel further than a single window would, here up to six rows: an entry of row 5
  // may hold a value from rows 0 to 11.
  const int16_t* windows = r.buildWindowShuffle(200, 10, 4);
  ASSERT_NE(windows, nullptr);
  EXPECT_TRUE(isPermutation(windows, 200));
  int moved = 0;
  for (int32_t i = 0; i < 200; ++i) {
    // Windows of four rows overlap by two: an entry stays within one and a
    // half windows of its row.
    EXPECT_LE(std::abs(windows[i] / 10 - i / 10), 6) << "entry " << i << " moved too far";
    moved += windows[i] != i;
  }
  // The untouched order 0, 1, 2 and so on would satisfy both checks above, so at least one entry
  // must really have moved.
  EXPECT_GT(moved, 0);
  EXPECT_EQ(r.buildShuffle(0), nullptr);
  // The largest value an int16_t holds is 32767, so the indices of 40000 entries would not fit.
  EXPECT_EQ(r.buildShuffle(40000), nullptr) << "16-bit entries";
  r.freeScratch();
}

// The matrices are stored by columns, as GL expects: r[0] and r[1] are the image of the x axis,
// r[4] and r[5] that of the y axis. Three turns of 90 degrees make 270, which must equal one turn
// of -90.
TEST_F(GlesSlideShowMatrix, RotationIsRightHandedAndProductsMayAlias) {
  float r[16];
  GlesSlideShowRenderer::buildRotationMatrix(90, 0, 0, 2, r);  // the axis is normalised
  // x goes to y, y to -x.
  EXPECT_NEAR(r[0], 0, 1e-6f);
  EXPECT_NEAR(r[1], 1, 1e-6f);
  EXPECT_NEAR(r[4], -1, 1e-6f);
  EXPECT_NEAR(r[5], 0, 1e-6f);
  EXPECT_EQ(r[15], 1.0f);
  float twice[16];
  GlesSlideShowRenderer::multiplyMatrix(r, r, twice);
  // Writing into an input works only if the product is complete, or the input copied, before the
  // first element is stored.
  GlesSlideShowRenderer::multiplyMatrix(twice, r, twice);  // out aliases a
  float minus90[16];
  GlesSlideShowRenderer::buildRotationMatrix(-90, 0, 0, 1, minus90);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(twice[i], minus90[i], 1e-5f) << i;
}

TEST_F(GlesSlideShowTables, SlowFirstStepIds) {
  for (int32_t id : {5, 34, 56, 57, 69, 82, 85}) {
    // Each id gets its own renderer: a flag left set by one id would hide a missing one in this
    // loop and spoil the next.
    GlesSlideShowRenderer r;
    r.markSlowFirstStep(id);
    EXPECT_TRUE(r.g_isFirstPlay) << id;
  }
  for (int32_t id : {4, 33, 58, 86}) {
    GlesSlideShowRenderer r;
    r.markSlowFirstStep(id);
    EXPECT_FALSE(r.g_isFirstPlay) << id;
  }
}

// ---- on a context ----

class GlesProgramTest : public RendererFixture {
 protected:
  // Draws the flat slide of colour `pixel` with one uniform set and reads
  // the middle pixel.
  Rgb drawWith(uint16_t pixel, const char* uniform, float value) {
    slide = makeSlide([pixel](int32_t, int32_t, int32_t, int32_t) { return pixel; });
    // Id 0 with duration 0 sets up the program and textures without running a transition, so the
    // test decides what is drawn.
    EXPECT_EQ(renderer.initStation(target.dib(), 0, 0, slide, 0, 0, 0, 0, 0, 0), 1);
    renderer.resetFrame();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Set after resetFrame, so that the reset cannot undo it. A name the program does not have
    // gives location -1, which GL ignores without an error; the colour would then stay unchanged
    // and the comparison would show it.
    glUniform1f(glGetUniformLocation(static_cast<GLuint>(renderer.m_program), uniform), value);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(renderer.m_texFront));
    renderer.drawFullSlide();
    glDisable(GL_BLEND);
    return framePixel(gl.readPixels(), kW / 2, kH / 2);
  }
};

// The u_cnratio row can be traced: 51, 128, 230 become 55, 131, 231 once packed to 565 and
// widened. Minimum plus maximum is 286, and taking away each channel gives 231, 155, 55. The
// u_alpha row depends on blending over a black frame, while u_mulcolour halves the colour itself
// and reaches the same grey.
TEST_F(GlesProgramTest, ColourOperations) {
  struct Row {
    const char* uniform;
    float value;
    uint16_t pixel;
    Rgb want;
  } rows[] = {
      {"u_bwratio", 1.0f, 0xF800, {77, 77, 77}},                  // grey of pure red
      {"u_cmratio", 1.0f, 0xF800, {0, 255, 0}},                   // red to green
      {"u_cmratio", 1.0f, 0x07E0, {0, 0, 255}},                   // green to blue
      {"u_cmratio", -0.5f, 0xF800, {0, 255, 0}},                  // the same rotation
      {"u_cmratio", -1.0f, 0xF800, {0, 0, 255}},                  // one rotation further
      {"u_cnratio", 1.0f, rgb565(51, 128, 230), {231, 155, 55}},  // min + max - channel
      {"u_alpha", 0.5f, 0xFFFF, {128, 128, 128}},                 // half over black
      {"u_mulcolour", 0.5f, 0xFFFF, {128, 128, 128}},
  };
  for (const Row& row : rows) {
    const Rgb got = drawWith(row.pixel, row.uniform, row.value);
    // Three levels of slack absorb the rounding in the shader and in the framebuffer.
    EXPECT_LE(maxChannelDiff(got, row.want), 3)
        << row.uniform << " " << row.value << ": " << got.r << "," << got.g << "," << got.b;
    renderer.stopStation(false);
  }
}

TEST_F(GlesProgramTest, BrokenShaderSourceCompilesToNothing) {
  EXPECT_EQ(
      GlesSlideShowRenderer::GlesCompileShader(GL_FRAGMENT_SHADER, "void main() { undefined(); }"),
      0u);
  // The valid shader is the control: without it, a function that returned 0 for everything would
  // pass.
  EXPECT_NE(GlesSlideShowRenderer::GlesCompileShader(GL_VERTEX_SHADER,
                                                     "void main() { gl_Position = vec4(0.0); }"),
            0u);
}

TEST_F(GlesProgramTest, ATextureCoordinateOutsideThePictureDrawsNothing) {
  // The slide is white so that a sample clamped to the edge column would show up against the black
  // frame.
  slide =
      makeSlide([](int32_t, int32_t, int32_t, int32_t) { return static_cast<uint16_t>(0xFFFF); });
  ASSERT_EQ(renderer.initStation(target.dib(), 0, 0, slide, 0, 0, 0, 0, 0, 0), 1);
  renderer.resetFrame();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(renderer.m_texFront));
  // The quad covers the left half, its texture runs past the right edge.
  const float v[20] = {0,      kH, 0, 1.5f, 1, 0,      0,  0, 1.5f, 0,
                       kW / 2, 0,  0, 2,    0, kW / 2, kH, 0, 2,    1};
  // Each vertex is x, y, z and two texture coordinates from 0 to 1, and the four run round the
  // outline. The horizontal coordinate goes from 1.5 to 2, so no part of the quad lies on the
  // picture.
  renderer.drawInterleavedQuad(v);
  glDisable(GL_BLEND);
  const auto frame = gl.readPixels();
  EXPECT_EQ(maxChannelDiff(framePixel(frame, kW / 4, kH / 2), Rgb{0, 0, 0}), 0);
}

// With all angles at zero the camera must map the slide pixel for pixel onto the viewport. The
// pivot at the centre must then make no difference, so any shift found here comes from the
// matrices.
TEST_F(GlesProgramTest, NeutralCameraPlacesTheSlideOnTheViewportAndPivotsAboutTheCentre) {
  slide = makeSlide(oldPixel);
  ASSERT_EQ(renderer.initStation(target.dib(), 0, 0, slide, 0, 0, 0, 0, 0, 0), 1);
  renderer.resetFrame();
  renderer.setRotationPivot(kW / 2, kH / 2, 0, false);
  renderer.setModelViewProjection(0, 0, 0, 0);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(renderer.m_texFront));
  renderer.drawFullSlide();
  const auto frame = gl.readPixels();
  int64_t off = 0;
  for (int32_t y = 0; y < kH; ++y) {
    for (int32_t x = 0; x < kW; ++x)
      off += maxChannelDiff(framePixel(frame, x, y), widen(oldPixel(x, y))) > 3;
  }
  EXPECT_EQ(off, 0);
  // addPosOffset sums within a step; the reset clears it.
  renderer.addPosOffset(10, 0, 0);
  renderer.addPosOffset(5, 2, 0);
  float now[3] = {0, 0, 0};
  // Reads the value back from the program, which proves that the sum 10 + 5 was sent to GL and not
  // merely kept in a field.
  glGetUniformfv(static_cast<GLuint>(renderer.m_program), renderer.u_posoffset, now);
  EXPECT_EQ(now[0], 15.0f);
  EXPECT_EQ(now[1], 2.0f);
  renderer.resetFrame();
  glGetUniformfv(static_cast<GLuint>(renderer.m_program), renderer.u_posoffset, now);
  EXPECT_EQ(now[0], 0.0f);
}

TEST_F(GlesProgramTest, AQuadFromCornersShowsThePictureWhereItStands) {
  slide = makeSlide(oldPixel);
  ASSERT_EQ(renderer.initStation(target.dib(), 0, 0, slide, 0, 0, 0, 0, 0, 0), 1);
  using C = GlesSlideShowRenderer::Corner;
  const float W = kW, H = kH;
  // A corner is a position in x, y, z followed by the picture point shown there, in pixels and not
  // in 0 to 1. Each corner here carries its own position, so the quad must reproduce the picture
  // in place.
  const C c1{0, 0, 0, 0, 0}, c2{W, 0, 0, W, 0}, c3{W, H, 0, W, H}, c4{0, H, 0, 0, H};
  // The flip matters only to the page turns: any other id draws the same.
  for (int32_t id : {8, 140}) {
    for (bool flip : {false, true}) {
      renderer.m_tEffect.sfType = id;
      renderer.resetFrame();
      glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(renderer.m_texFront));
      renderer.drawQuad3D(c1, c2, c3, c4, flip);
      const auto frame = gl.readPixels();
      int64_t off = 0;
      for (int32_t y = 0; y < kH; y += 5) {
        for (int32_t x = 0; x < kW; x += 5)
          off += maxChannelDiff(framePixel(frame, x, y), widen(oldPixel(x, y))) > 3;
      }
      EXPECT_EQ(off, 0) << "id " << id << " flip " << flip;
    }
  }
}

// The cell straddles the border between two colours, so a mirrored cell swaps them. Column 140
// shows texel 319 - 140 = 179 and column 180 shows 139, each from the other side of the middle at
// 160.
TEST_F(GlesProgramTest, CellsShowThePictureAndFlipMirrorsIt) {
  slide = makeSlide(oldPixel);
  ASSERT_EQ(renderer.initStation(target.dib(), 0, 0, slide, 0, 0, 0, 0, 0, 0), 1);
  // Centred on the boundary between the red and the green quadrant (y up:
  // the cell's middle is 60 rows below the top).
  const float cx = kW / 2, cy = kH - 60;
  struct Row {
    const char* what;
    bool hex, flip;
  } rows[] = {{"hexagon", true, false},
              {"hexagon flipped", true, true},
              {"diamond", false, false},
              {"diamond flipped", false, true}};
  for (const Row& row : rows) {
    renderer.resetFrame();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(renderer.m_texFront));
    if (row.hex) {
      renderer.drawHexCell(cx, cy, 100, row.flip);
    } else {
      renderer.drawDiamondCell(cx, cy, 45, 45, row.flip);
    }
    const auto frame = gl.readPixels();
    // Mirrored about the cell's middle column, pixel x shows texel 319 - x.
    const int32_t l = 140, r = 180;
    const Rgb left = framePixel(frame, l, 62), right = framePixel(frame, r, 62);
    EXPECT_EQ(maxChannelDiff(left, widen(oldPixel(row.flip ? kW - 1 - l : l, 62))), 0) << row.what;
    EXPECT_EQ(maxChannelDiff(right, widen(oldPixel(row.flip ? kW - 1 - r : r, 62))), 0) << row.what;
    // 48 columns from the centre is more than the 45 given to the diamond, so the pixel must still
    // be background.
    EXPECT_EQ(maxChannelDiff(framePixel(frame, kW / 2 + 48, 62), Rgb{0, 0, 0}), 0)
        << row.what << ": outside";
  }
}

TEST_F(GlesProgramTest, FadingEdgeRowsFadeTheTopFifth) {
  slide =
      makeSlide([](int32_t, int32_t, int32_t, int32_t) { return static_cast<uint16_t>(0xFFFF); });
  ASSERT_EQ(renderer.initStation(target.dib(), 0, 0, slide, 0, 0, 0, 0, 0, 0), 1);
  renderer.resetFrame();
  // The fade is in the alpha, so it becomes visible only through blending. With a white slide on
  // black the grey read back is the alpha itself: 128 means one half.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(renderer.m_texFront));
  renderer.drawFadingEdgeRows();
  glDisable(GL_BLEND);
  const auto frame = gl.readPixels();
  EXPECT_LE(maxChannelDiff(framePixel(frame, 10, 0), Rgb{255, 255, 255}), 1);
  EXPECT_LE(maxChannelDiff(framePixel(frame, 10, kH / 10), Rgb{128, 128, 128}), 3)
      << "half-way down the fifth";
  EXPECT_EQ(maxChannelDiff(framePixel(frame, 10, kH / 5 + 2), Rgb{0, 0, 0}), 0)
      << "below it nothing";
}

TEST_F(GlesProgramTest, AMorphedFanIsDrawnAndDrawnAgainTurnedAboutTheCentre) {
  slide = makeSlide(oldPixel);
  ASSERT_EQ(renderer.initStation(target.dib(), 0, 0, slide, 0, 0, 0, 0, 0, 0), 1);
  renderer.m_fProgress = 0;  // flat
  renderer.resetFrame();
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(renderer.m_texFront));
  const float flat[8] = {0, 0, kW / 2, 0, kW / 2, kH, 0, kH};  // the left half
  // Three values for each vertex here against two in `flat`, with the same x and y in both; at
  // progress 0 the flat outline decides what is drawn.
  const float shape[12] = {0, 0, 1, kW / 2, 0, 1, kW / 2, kH, 1, 0, kH, 1};
  const int16_t indices[4] = {0, 1, 2, 3};
  ASSERT_TRUE(renderer.drawMorphedFan(shape, flat, indices, 4));
  const auto frame = gl.readPixels();
  EXPECT_EQ(maxChannelDiff(framePixel(frame, 40, 60), widen(oldPixel(40, 60))), 0);
  // Turned about the centre with its texture, the second fan covers the
  // right half with the picture where it stands.
  EXPECT_EQ(maxChannelDiff(framePixel(frame, kW - 41, kH - 61), widen(oldPixel(kW - 41, kH - 61))),
            0);
  // Two indices cannot form a triangle, so the call reports false.
  EXPECT_FALSE(renderer.drawMorphedFan(shape, flat, indices, 2));
}

TEST_F(GlesProgramTest, SlideBeyondTheTextureLimitChangesPlainly) {
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  ASSERT_GT(maxSize, 0);
  KrDib wide;
  // One column more than a texture may have. The height of 2 keeps the picture small however large
  // the limit is.
  ASSERT_EQ(wide.create(maxSize + 1, 2, 16), 1);
  slide = makeSlide(newPixel, maxSize + 1, 2);
  ASSERT_NE(slide, nullptr);
  // Id 8 with 500 ms would otherwise be a running effect; here the width alone leads to the
  // refusal.
  EXPECT_EQ(renderer.initStation(wide.dib(), 0, 0, slide, 8, 500, 0, 0, 0, 0), 0);
  EXPECT_FALSE(renderer.isEffect());
  // The slide is on the target all the same.
  EXPECT_EQ(wide.bits()[2 * 5], slide->bits()[2 * 5]);
}
