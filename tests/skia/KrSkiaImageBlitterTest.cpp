/*
 * Draws pictures onto small 16-bit targets through KrSkiaImageBlitter and checks the outcome,
 * either against stored reference images or pixel by pixel. The fixture pins the split policy
 * before a test and sets it back afterwards, because that policy is not tied to one picture. A
 * test builds a target of one colour, hands it to a blitter, sets state such as rotation, clips or
 * adjustments, draws, and then reads the target's memory. Table loops take a fresh target and
 * blitter per case; the refusal test instead takes one blitter through a sequence whose order
 * matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "KrCorpusFiles.h"
#include "KrRefPng.h"
#include "common/KrTestHeap.h"
#include "image/KrDib.h"
#include "image/KrDibSplit.h"
#include "image/KrImageAttributes.h"
#include "skia/KrSkiaImageBlitter.h"

namespace {

constexpr uint16_t kWhite = 0xFFFF;

std::string Ref(const char* name) { return std::string(KR_SKIA_REF_DIR) + "/" + name + ".png"; }

// Rows are taken as packed, so this holds only for 16-bit pictures whose stride equals their
// width: in a 40-wide target (3, 2) is element 83. The pictures created here have even widths,
// which fill whole four-byte units. Coordinates are not checked.
uint16_t Px(const KrDib& image, int32_t x, int32_t y) {
  int32_t w = 0, h = 0;
  image.size(&w, &h);
  return reinterpret_cast<const uint16_t*>(image.bits())[size_t(y) * w + x];
}

// Writes w * h words in one run from the first, under the same packed-row condition as Px. The
// product is taken in 32 bits, which is ample for the largest target here, 400 x 400.
void Fill16(KrDib* image, uint16_t v) {
  int32_t w = 0, h = 0;
  image->size(&w, &h);
  auto* p = reinterpret_cast<uint16_t*>(image->bits());
  for (int32_t i = 0; i < w * h; ++i) p[i] = v;
}

// A perspective quadrilateral inside a w x h box: the top edge narrowed.
KrImageAttributes Keystone(double l, double t, double r, double b) {
  KrImageAttributes a;
  KrImageQuad q;
  const double w = r - l;
  // Corners go top left, top right, bottom right, bottom left. For the box (20, 30, 240, 190) w is
  // 220 and they are (75, 40), (196, 30), (240, 190) and (20, 175). No two opposite sides are
  // parallel, so no rotation, scale or skew alone could produce the shape.
  q.x[0] = l + w * 0.25, q.y[0] = t + 10;
  q.x[1] = r - w * 0.20, q.y[1] = t;
  q.x[2] = r, q.y[2] = b;
  q.x[3] = l, q.y[3] = b - 15;
  a.setQuad(q);
  return a;
}

}  // namespace

class KrSkiaImageBlitterTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    // With splitting off, a drawing is made whole and does not depend on how work is divided.
    // SplitDrawingsMatchWholeOnes overrides this inside its own body.
    KrDibSetSplitPolicy(KrDibSplitPolicy::kNever);
  }
  void TearDown() override {
    // Restores a fixed policy and not a remembered one. It also undoes the kAlways that the split
    // test leaves behind.
    KrDibSetSplitPolicy(KrDibSplitPolicy::kByThreadUse);
    KrTestHeap::TearDown();
  }
  // The corpus picture as the engine decodes it (16 bits, with a mask when
  // it has transparency).
  std::unique_ptr<KrDib> Load(const char* name) {
    auto image = std::make_unique<KrDib>();
    const std::string path = KrCorpusDir() + "/images/" + name;
    // decodeFile reports success as 1, so the answer is compared with 1 and any other value gives
    // a null picture. Callers must assert on the pointer before they use it.
    if (image->decodeFile(path.c_str(), 0, 0, 0, 100, nullptr, nullptr) != 1) return nullptr;
    return image;
  }
  // The caller owns the target, or gets null if create does not answer 1. The fill gives untouched
  // pixels a known value, which the checks outside a drawing rely on.
  std::unique_ptr<KrDib> Target(int32_t w, int32_t h, uint16_t fill = kWhite) {
    auto t = std::make_unique<KrDib>();
    if (t->create(w, h, 16) != 1) return nullptr;
    Fill16(t.get(), fill);
    return t;
  }
};

TEST_F(KrSkiaImageBlitterTest, CatTurnedMirroredAndInPerspective) {
  std::unique_ptr<KrDib> cat = Load("cat.jpg");
  ASSERT_NE(cat, nullptr);
  int32_t w = 0, h = 0;
  cat->size(&w, &h);
  // The draw calls below spell out the source size as 320 x 240, so a picture of another size has
  // to stop the test here.
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 240);
  struct Case {
    const char* name;
    int16_t rotation;
    bool mirror;
    bool perspective;
  } cases[] = {{"cat_turned30", 30, false, false},
               {"cat_mirrored", 0, true, false},
               {"cat_perspective", 0, false, true}};
  for (const Case& c : cases) {
    std::unique_ptr<KrDib> target = Target(260, 220);
    ASSERT_NE(target, nullptr);
    KrSkiaImageBlitter b;
    ASSERT_TRUE(b.setTarget(target.get()));
    b.setRotation(c.rotation);
    // Built for each case but passed only for the perspective one. Its box, 20..240 by 30..190, is
    // the same rectangle that the 220 x 160 destination covers.
    const KrImageAttributes quad = Keystone(20, 30, 240, 190);
    // Mirroring is asked for by a source that starts at its right edge with a negative width: x
    // 320 and width -320 cover the same columns 0..320, read from right to left.
    ASSERT_TRUE(b.drawImageClipped(20, 30, 220, 160, cat.get(), c.mirror ? 320 : 0, 0,
                                   c.mirror ? -320 : 320, 240, 0, 0,
                                   c.perspective ? &quad : nullptr))
        << c.name;
    // The whole target is handed over, so the white margin around the drawing is part of the
    // comparison too.
    KrExpectMatchesRef(*target, Ref(c.name));
  }
}

TEST_F(KrSkiaImageBlitterTest, AlphaPictureTurnedMirroredAndInPerspective) {
  std::unique_ptr<KrDib> pic = Load("basn6a08.png");
  ASSERT_NE(pic, nullptr);
  ASSERT_NE(pic->maskDib(), nullptr);
  // The unique_ptr takes ownership of the raw pointer that maskAsImage returns. The mask is then
  // passed to the draw call separately from the picture.
  std::unique_ptr<KrDib> mask(pic->maskAsImage());
  ASSERT_NE(mask, nullptr);
  struct Case {
    const char* name;
    int16_t rotation;
    bool mirror;
    bool perspective;
  } cases[] = {{"alpha_turned30", 30, false, false},
               {"alpha_mirrored", 0, true, false},
               {"alpha_perspective", 0, false, true}};
  for (const Case& c : cases) {
    // On a blue-green ground so that the alpha shows.
    std::unique_ptr<KrDib> target = Target(180, 180, 0x0410 | 0x0010);
    ASSERT_NE(target, nullptr);
    KrSkiaImageBlitter b;
    ASSERT_TRUE(b.setTarget(target.get()));
    b.setRotation(c.rotation);
    const KrImageAttributes quad = Keystone(26, 26, 154, 154);
    // The 32 x 32 source is enlarged four times to 128 x 128. As with the opaque picture, the
    // mirrored case starts at the right edge, 32, with width -32.
    ASSERT_TRUE(b.drawImageClippedMasked(26, 26, 128, 128, pic.get(), c.mirror ? 32 : 0, 0,
                                         c.mirror ? -32 : 32, 32, 0, 0,
                                         c.perspective ? &quad : nullptr, mask.get()))
        << c.name;
    KrExpectMatchesRef(*target, Ref(c.name));
  }
}

namespace {

// A w x h 16-bit picture of one colour.
std::unique_ptr<KrDib> Solid(int32_t w, int32_t h, uint16_t v) {
  auto d = std::make_unique<KrDib>();
  if (d->create(w, h, 16) != 1) return nullptr;
  Fill16(d.get(), v);
  return d;
}

}  // namespace

TEST_F(KrSkiaImageBlitterTest, SourcesTargetsAndSizesThatAreRefused) {
  std::unique_ptr<KrDib> target = Target(40, 30);
  std::unique_ptr<KrDib> red = Solid(8, 8, 0xF800);
  KrSkiaImageBlitter b;
  // Has to come before a target is accepted: the same draw is valid otherwise, so the missing
  // target is what refuses it.
  EXPECT_FALSE(b.drawImage(0, 0, red.get(), 0, 0, 8, 8, 0, 0, nullptr));  // no target
  EXPECT_FALSE(b.setTarget(nullptr));
  KrDib* holder = nullptr;
  // The holder is a pointer to a pointer. It is refused while the pointer it leads to is null and
  // accepted once that is filled in, after which the width of 40 is read from the target behind
  // it.
  EXPECT_FALSE(b.setTargetHolder(&holder, 0));
  holder = target.get();
  ASSERT_TRUE(b.setTargetHolder(&holder, 0));
  EXPECT_EQ(b.targetWidth(), 40);

  KrDib deep, grey, alpha;
  ASSERT_EQ(deep.create(4, 4, 24), 1);
  ASSERT_EQ(grey.create(4, 4, 8), 1);
  ASSERT_EQ(alpha.create(4, 4, 8), 1);
  // This header field is the one difference between alpha and grey, both 4 x 4 at 8 bits. It
  // decides whether canDraw accepts an 8-bit picture.
  alpha.dib()->biClrImportant = 1;
  EXPECT_FALSE(KrSkiaImageBlitter::canDraw(&deep));
  EXPECT_FALSE(KrSkiaImageBlitter::canDraw(&grey));
  EXPECT_TRUE(KrSkiaImageBlitter::canDraw(&alpha));
  EXPECT_TRUE(KrSkiaImageBlitter::canDraw(red.get()));
  EXPECT_FALSE(KrSkiaImageBlitter::canDraw(nullptr));

  // Each row breaks one condition against the 8 x 8 source. For instance sx 8 with width 8 asks
  // for columns 8..16, which share nothing with columns 0..8.
  struct Case {
    int32_t dx, dy, dw, dh, sx, sy, sw, sh;
  } refused[] = {
      {0, 0, 10, 10, 0, 0, 0, 8},        // empty source
      {0, 0, 0, 10, 0, 0, 8, 8},         // empty destination
      {0, 0, 10, 10, 8, 0, 8, 8},        // source clipped away
      {0, 0, 10, 10, -9, -9, -2, -2},    // both negative off the image
      {0, 0, INT32_MAX, 10, 0, 0, 8, 8}, // hostile sizes
      {INT32_MIN, 0, 10, 10, 0, 0, 8, 8},
  };
  for (const Case& c : refused) {
    EXPECT_FALSE(b.drawImageClipped(c.dx, c.dy, c.dw, c.dh, red.get(), c.sx, c.sy, c.sw, c.sh, 0,
                                    0, nullptr))
        << c.dw << " " << c.sx;
  }
  // A quadrilateral that is not finite draws nothing.
  KrImageAttributes wild;
  // The other coordinates are zero, so the one NaN must be enough to refuse the quadrilateral.
  KrImageQuad q{};
  q.x[2] = std::numeric_limits<double>::quiet_NaN();
  wild.setQuad(q);
  EXPECT_FALSE(b.drawImageClipped(0, 0, 10, 10, red.get(), 0, 0, 8, 8, 0, 0, &wild));
  KrImageAttributes infinite = wild;
  // Written straight into the copy's field, not through setQuad, so the draw call itself has to
  // notice the infinity.
  infinite.destQuad.x[2] = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(b.drawImageClipped(0, 0, 10, 10, red.get(), 0, 0, 8, 8, 0, 0, &infinite));
  // A degenerate one (all corners on a line) draws nothing but answers.
  KrImageAttributes flat;
  KrImageQuad line{{0, 10, 20, 30}, {5, 5, 5, 5}};
  flat.setQuad(line);
  // The result is not checked, because either answer will do. What counts is that the call returns
  // and leaves the target white.
  b.drawImageClipped(0, 0, 10, 10, red.get(), 0, 0, 8, 8, 0, 0, &flat);
  // Covers the refused draws above as well as the flat one, so it must stay ahead of the last
  // draw, which paints red.
  for (int32_t y = 0; y < 30; ++y) {
    for (int32_t x = 0; x < 40; ++x) ASSERT_EQ(Px(*target, x, y), kWhite) << x << "," << y;
  }
  // A mask of another size is refused.
  KrDib small;
  // 2 x 2 against an 8 x 8 source. The null mask below is refused too; it does not fall back to an
  // unmasked draw.
  ASSERT_EQ(small.create(2, 2, 8), 1);
  EXPECT_FALSE(b.drawImageMasked(0, 0, red.get(), 0, 0, 8, 8, 0, 0, nullptr, &small));
  EXPECT_FALSE(b.drawImageMasked(0, 0, red.get(), 0, 0, 8, 8, 0, 0, nullptr, nullptr));
  // Huge turns and skews draw (turns are whole degrees).
  b.setRotation(INT16_MAX);
  // Both start at -1, so the zeros expected below prove that setSkew wrote them. The rotation of
  // 32767 set above amounts to 91 full turns and 7 degrees.
  int32_t px = -1, py = -1;
  b.setSkew(89, -89, &px, &py);
  EXPECT_EQ(px, 0);
  EXPECT_EQ(py, 0);
  EXPECT_TRUE(b.drawImage(10, 10, red.get(), 0, 0, 8, 8, 0, 0, nullptr));
}

TEST_F(KrSkiaImageBlitterTest, SignedSizesMirrorAndScaledDrawsFillTheirRectangle) {
  // A picture whose left half is red and right half blue.
  auto halves = std::make_unique<KrDib>();
  ASSERT_EQ(halves->create(4, 2, 16), 1);
  auto* p = reinterpret_cast<uint16_t*>(halves->bits());
  // Columns 0 and 1 are red, 2 and 3 blue, in both rows. Doubled to 8 x 4 at (2, 2), the picture
  // covers columns 2..9 and rows 2..5.
  for (int i = 0; i < 8; ++i) p[i] = (i % 4) < 2 ? 0xF800 : 0x001F;
  // left is the colour expected in the first drawn column; the last must hold the other one. With
  // sx 4 and sw -4 the source is read from its right edge, so blue comes first.
  struct Case {
    int32_t sx, sw, dw;
    uint16_t left;
  } cases[] = {
      {0, 4, 8, 0xF800},   // as it is
      {4, -4, 8, 0x001F},  // negative source: mirrored
      {0, 4, -8, 0xF800},  // negative destination alone: its size only
      {4, -4, -8, 0xF800}, // both negative: both flipped, no mirror
  };
  for (const Case& c : cases) {
    std::unique_ptr<KrDib> target = Target(20, 10);
    KrSkiaImageBlitter b;
    ASSERT_TRUE(b.setTarget(target.get()));
    ASSERT_TRUE(b.drawImageClipped(2, 2, c.dw, 4, halves.get(), c.sx, 0, c.sw, 2, 0, 0, nullptr))
        << c.sx << " " << c.sw << " " << c.dw;
    EXPECT_EQ(Px(*target, 2, 3), c.left) << c.sx << " " << c.sw << " " << c.dw;
    EXPECT_EQ(Px(*target, 9, 3), c.left == 0xF800 ? 0x001F : 0xF800);
    // Columns 1 and 10 lie just outside the drawing and row 6 just below it. They stay white for
    // negative destination widths too, so such a width does not move the rectangle to the left of
    // x 2.
    EXPECT_EQ(Px(*target, 1, 3), kWhite);
    EXPECT_EQ(Px(*target, 10, 3), kWhite);
    EXPECT_EQ(Px(*target, 5, 6), kWhite);
  }
}

TEST_F(KrSkiaImageBlitterTest, ClipListsCombineByTheirOperations) {
  std::unique_ptr<KrDib> red = Solid(30, 30, 0xF800);
  // The fifth number of a clip is its operation, applied in list order. In the intersection row
  // the first clip cuts the whole target to 0..20 and the second cuts that to 10..20, so only the
  // middle probe is drawn. With count 0 the entries are ignored and nothing is clipped.
  struct Case {
    KrBlitClip clips[2];
    int32_t count;
    // Whether (5, 5), (15, 5), (25, 5) are drawn.
    bool in[3];
  } cases[] = {
      {{{0, 0, 10, 30, 5}, {20, 0, 30, 30, 0}}, 2, {true, false, true}},   // replace, union
      {{{0, 0, 20, 30, 5}, {10, 0, 30, 30, 2}}, 2, {true, false, true}},   // exclusive or
      {{{0, 0, 30, 30, 5}, {10, 0, 20, 30, 3}}, 2, {true, false, true}},   // difference
      {{{0, 0, 20, 30, 1}, {10, 0, 30, 30, 1}}, 2, {false, true, false}},  // intersections
      {{{0, 0, 30, 30, 0}, {0, 0, 0, 0, 0}}, 0, {true, true, true}},       // none
  };
  for (const Case& c : cases) {
    std::unique_ptr<KrDib> target = Target(30, 30);
    KrSkiaImageBlitter b;
    ASSERT_TRUE(b.setTarget(target.get()));
    ASSERT_TRUE(b.setClip(c.clips, c.count));
    ASSERT_TRUE(b.drawImage(0, 0, red.get(), 0, 0, 30, 30, 0, 0, nullptr));
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Px(*target, 5 + 10 * i, 5) == 0xF800, c.in[i]) << i;
    }
  }
  // An override list replaces the own list until the own one is given back.
  std::unique_ptr<KrDib> target = Target(30, 30);
  KrSkiaImageBlitter b;
  ASSERT_TRUE(b.setTarget(target.get()));
  const KrBlitClip own[1] = {{0, 0, 10, 30, 5}};
  ASSERT_TRUE(b.setClip(own, 1));
  KrBlitClipList other;
  ASSERT_TRUE(other.append(KrBlitClip{20, 0, 30, 30, 5}));
  // The call returns the list that was active, which must be kept to be handed back. The blitter
  // works through the pointer to other until then; other is declared after b and so destroyed
  // first, hence the swap back before the test ends.
  const KrBlitClipList* before = b.swapClipList(&other);
  ASSERT_TRUE(b.drawImage(0, 0, red.get(), 0, 0, 30, 30, 0, 0, nullptr));
  EXPECT_EQ(Px(*target, 5, 5), kWhite);
  EXPECT_EQ(Px(*target, 25, 5), 0xF800);
  EXPECT_EQ(b.swapClipList(before), &other);
  EXPECT_EQ(b.activeClips(), before);
}

TEST_F(KrSkiaImageBlitterTest, MaskedPicturesMergeThenCopyOrGoOver) {
  auto pic = std::make_unique<KrDib>();
  ASSERT_EQ(pic->create(2, 1, 16), 1);
  // Both source pixels are white, so a black result at the second one can come only from the clear
  // mask, not from the picture.
  reinterpret_cast<uint16_t*>(pic->bits())[0] = 0xFFFF;
  reinterpret_cast<uint16_t*>(pic->bits())[1] = 0xFFFF;
  KrDib mask;
  ASSERT_EQ(mask.create(2, 1, 8), 1);
  mask.bits()[0] = 255;
  mask.bits()[1] = 0;
  for (bool copy : {false, true}) {
    std::unique_ptr<KrDib> target = Target(4, 1, 0x001F);
    KrSkiaImageBlitter b;
    ASSERT_TRUE(b.setTarget(target.get()));
    ASSERT_TRUE(copy ? b.copyImageMasked(0, 0, pic.get(), 0, 0, 2, 1, 0, 0, nullptr, &mask)
                     : b.drawImageMasked(0, 0, pic.get(), 0, 0, 2, 1, 0, 0, nullptr, &mask));
    EXPECT_EQ(Px(*target, 0, 0), 0xFFFF);
    // Where the mask is clear: the target shows through, or (copying) the
    // clear picture replaces it.
    EXPECT_EQ(Px(*target, 1, 0), copy ? 0x0000 : 0x001F);
    EXPECT_EQ(Px(*target, 2, 0), 0x001F);
  }
}

TEST_F(KrSkiaImageBlitterTest, FillsTileTheImageAtAZoom) {
  auto tile = std::make_unique<KrDib>();
  ASSERT_EQ(tile->create(2, 1, 16), 1);
  reinterpret_cast<uint16_t*>(tile->bits())[0] = 0xF800;
  reinterpret_cast<uint16_t*>(tile->bits())[1] = 0x07E0;
  std::unique_ptr<KrDib> target = Target(16, 4);
  KrSkiaImageBlitter b;
  ASSERT_TRUE(b.setTarget(target.get()));
  // Without filtering, each source pixel becomes a clean block of two at 200 percent. Blended
  // colours at the block borders would not equal the exact values below.
  b.setFlags(KrSkiaImageBlitter::kNoFilter);
  const KrRect r(2, 1, 14, 3);
  ASSERT_TRUE(b.fillWithImage(tile.get(), &r, 200));
  // The pattern repeats every four pixels and starts at the rectangle's left edge, 2. Counted from
  // the target's edge instead, column 2 would already be green.
  const uint16_t want[12] = {0xF800, 0xF800, 0x07E0, 0x07E0, 0xF800, 0xF800,
                             0x07E0, 0x07E0, 0xF800, 0xF800, 0x07E0, 0x07E0};
  for (int32_t x = 0; x < 12; ++x) EXPECT_EQ(Px(*target, 2 + x, 1), want[x]) << x;
  EXPECT_EQ(Px(*target, 1, 1), kWhite);
  EXPECT_EQ(Px(*target, 2, 0), kWhite);
  EXPECT_EQ(Px(*target, 14, 1), kWhite);
  const KrRect outside(20, 20, 30, 30);
  EXPECT_FALSE(b.fillWithImage(tile.get(), &outside, 100));
  EXPECT_FALSE(b.fillWithImage(tile.get(), &r, 0));
  // Row 3 lies below the tiled rectangle, whose bottom is exclusive. The first colour number ends
  // up in the low five bits: 255, 0, 0 reads back as 0x001F.
  ASSERT_TRUE(b.fillRect(KrRect(0, 3, 16, 4), 255, 0, 0, 255, nullptr));
  EXPECT_EQ(Px(*target, 8, 3), 0x001F);
}

TEST_F(KrSkiaImageBlitterTest, SplitDrawingsMatchWholeOnes) {
  std::unique_ptr<KrDib> cat = Load("cat.jpg");
  ASSERT_NE(cat, nullptr);
  std::unique_ptr<KrDib> whole = Target(400, 400), split = Target(400, 400);
  const KrImageAttributes quad = Keystone(10, 10, 390, 390);
  for (KrDib* t : {whole.get(), split.get()}) {
    // The policy is switched before each target is drawn, so the same two drawings are made once
    // whole and once split.
    KrDibSetSplitPolicy(t == whole.get() ? KrDibSplitPolicy::kNever : KrDibSplitPolicy::kAlways);
    KrSkiaImageBlitter b;
    ASSERT_TRUE(b.setTarget(t));
    b.setRotation(20);
    ASSERT_TRUE(b.drawImageClipped(10, 10, 380, 380, cat.get(), 0, 0, 320, 240, 0, 0, nullptr));
    // Turned back to 0 so that the quadrilateral is drawn without the 20 degrees of the first
    // drawing.
    b.setRotation(0);
    ASSERT_TRUE(b.drawImageClipped(10, 10, 380, 380, cat.get(), 0, 0, 320, 240, 0, 0, &quad));
  }
  int32_t differing = 0;
  for (int32_t y = 0; y < 400; ++y) {
    for (int32_t x = 0; x < 400; ++x) {
      // The counter moves only when the pixels differ, and it counts all differences while just
      // the first five are printed. No tolerance is allowed.
      if (Px(*whole, x, y) != Px(*split, x, y) && differing++ < 5) {
        ADD_FAILURE() << x << "," << y << ": " << Px(*whole, x, y) << " vs " << Px(*split, x, y);
      }
    }
  }
  EXPECT_EQ(differing, 0);
}

TEST_F(KrSkiaImageBlitterTest, ColourAdjustmentsApplyToADrawnCopy) {
  std::unique_ptr<KrDib> red = Solid(4, 4, 0xF800);
  struct Case {
    KrPictureAdjustments adjust;
    bool grey;          // the drawn pixel has equal channels
    bool changed;       // it is not the source's red
  } cases[] = {
      {KrPictureAdjustments{0, 0, 1, 0, 50}, true, true},
      {KrPictureAdjustments{0, 0, 0, 1, 50}, true, true},   // black and white
      {KrPictureAdjustments{60, 0, 0, 0, 50}, false, true}, // brighter
      {KrPictureAdjustments{}, false, false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<KrDib> target = Target(8, 8);
    KrSkiaImageBlitter b;
    ASSERT_TRUE(b.setTarget(target.get()));
    b.setAdjustments(c.adjust);
    ASSERT_TRUE(b.drawImage(0, 0, red.get(), 0, 0, 4, 4, 0, 0, nullptr));
    const uint16_t p = Px(*target, 1, 1);
    // The channels are shifted up to a common 8-bit scale without filling the low bits, so full
    // white gives 248, 252, 248. A neutral grey can thus show unequal channels, which the
    // tolerance of 8, one five-bit step, allows for.
    const uint32_t r = (p >> 11) << 3, g = ((p >> 5) & 63) << 2, bl = (p & 31) << 3;
    EXPECT_EQ(p != 0xF800, c.changed) << std::hex << p;
    if (c.grey) {
      EXPECT_LE(std::abs(int(r) - int(g)), 8) << std::hex << p;
      EXPECT_LE(std::abs(int(g) - int(bl)), 8) << std::hex << p;
    }
    EXPECT_EQ(Px(*red, 1, 1), 0xF800);  // the picture itself is untouched
  }
}
