// DrawingML effects: shapes with glow, soft edge, inner and outer shadow and
// reflection drawn through the render-item cache into an image, checked at
// chosen pixels; the cache against a fresh rendering; hostile radii.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/KrTestHeap.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShape.h"
#include "common/context/KrEngineContext.h"
#include "graphics/shape/KrShapeDraw.h"
#include "graphics/shape/KrShapeEffectRender.h"
#include "graphics/shape/KrShapeEffects.h"
#include "graphics/shape/KrShapePaint.h"
#include "graphics/shape/KrShapeRenderItems.h"
#include "image/KrDib.h"

namespace {

const ShapeDrawView kView{96, 96, 10000, 1};  // 15 twips, 15000 fine units a pixel
constexpr int32_t kPx = 15000;                  // one device pixel in fine units
// 60 pixels of margin on either side of the 40-pixel square leave room for the effects' reach, and
// white pixels beyond it to check.
constexpr int32_t kSide = 160;
constexpr int32_t kOrigin = 60;  // the shape's box corner in the image
const KrRect kBox(0, 0, 600, 600);  // 40 x 40 pixels: (60, 60) to (100, 100)

// Unpacks a 5-6-5 pixel to 8 bits a channel with red in the low byte, the layout of the colours
// the shapes are given. The stride is derived from the image size so that row padding is counted.
// Coordinates are not checked and must lie inside the image. A red step is about 8 of 255, which
// is why the tests compare against thresholds.
uint32_t pixel(const KrDib& image, int32_t x, int32_t y) {
  int32_t w = 0, h = 0;
  image.size(&w, &h);
  int32_t stride = image.imageSize() / h;
  uint16_t p = reinterpret_cast<const uint16_t*>(image.bits() + y * stride)[x];
  uint32_t r = ((p >> 11) & 31) * 255 / 31, g = ((p >> 5) & 63) * 255 / 63, b = (p & 31) * 255 / 31;
  return r | (g << 8) | (b << 16);
}
int red(uint32_t c) { return c & 255; }
int green(uint32_t c) { return (c >> 8) & 255; }
int blue(uint32_t c) { return (c >> 16) & 255; }
// The limit of 240 lets red or blue be one step below full (30 * 255 / 31 = 246) but not two
// (238).
bool white(uint32_t c) { return red(c) > 240 && green(c) > 240 && blue(c) > 240; }

std::unique_ptr<KrShape> redSquare() {
  auto s = std::make_unique<KrShape>(1);
  s->m_fill.reset(kFillSolid);
  s->m_fill.setColor(0x0000FF);
  s->m_line.m_nStyle = 0;
  s->m_bOoxmlSource = 1;
  return s;
}

// Draws the shape as a frame would (the box at the origin) into a white image.
void render(KrShape* s, KrDib* image, const ShapeDrawView& view = kView) {
  // A failed ASSERT leaves only this helper, and the calling test goes on. Creating the image on
  // every call lets a test pass the same one again.
  ASSERT_EQ(image->create(kSide, kSide, 16), 1);
  image->fill(0xFFFFFF, 255);
  // The geometry must be built for the same box and view that draw gets, so it is rebuilt here
  // before each draw.
  s->buildGeometry(kBox, view.zoom, view.resX, view.resY);
  // The painter is destroyed when the helper returns, so callers read the pixels after painting
  // has ended.
  KrPainter painter;
  ASSERT_TRUE(painter.begin(image));
  s->draw(&view, &painter, kBox, kOrigin, kOrigin, 0);
}

// Lists the cached items in list order, or nothing when the shape holds no cache. In these tests 1
// is the body, 3 the glow, 2 the outer shadow, and 4 and 5 are reflections.
std::vector<int32_t> kinds(const KrShape& s) {
  std::vector<int32_t> out;
  if (s.m_pRenderItems == nullptr) return out;
  for (uint32_t i = 0; i < s.m_pRenderItems->count(); ++i) {
    out.push_back(s.m_pRenderItems->at(static_cast<int32_t>(i))->m_nKind);
  }
  return out;
}

// Green by default, so the glow can be told from the red body and from a black shadow by comparing
// channels.
KrGlowEffect glow(int32_t radius, uint32_t color = 0x00C000, uint8_t alpha = 255) {
  return KrGlowEffect{kEffectGlow, radius, color, alpha};
}

// Direction is in 60000ths of a degree and scale in 1000ths of a percent. At 45 degrees a distance
// of 10 pixels moves the shadow about 7 along each axis, so the square at 60..100 casts one at
// about 67..107. Alignment 3 anchors at the centre; fields not set here stay zero.
KrOuterShadowEffect outer(int32_t distance, int32_t blur, uint8_t alpha = 255) {
  KrOuterShadowEffect o{};
  o.kind = kEffectOuterShadow;
  o.alignment = 3;
  o.blurRadius = blur;
  o.direction = 45 * 60000;
  o.distance = distance;
  o.scaleX = o.scaleY = 100000;
  o.color = 0x000000;
  o.alpha = alpha;
  return o;
}

// A full-height mirror image: the negative vertical scale flips it about the bottom edge, and the
// opacity runs from 100 % at that edge to 0 at the far end.
KrReflectionEffect reflection() {
  KrReflectionEffect r{};
  r.kind = kEffectReflection;
  r.alignment = 0;  // bottom
  r.startAlpha = 100000;
  r.endAlpha = 0;
  r.startPosition = 0;
  r.endPosition = 100000;
  r.scaleX = 100000;
  r.scaleY = -100000;
  return r;
}

class ShapeEffectsTest : public KrTestHeap {};

TEST_F(ShapeEffectsTest, KindsComeInRenderOrder) {
  auto s = redSquare();
  KrTypedArray<int32_t> list;
  ASSERT_TRUE(s->effectKinds(&list));
  EXPECT_EQ(list.count(), 0u);
  s->setReflection(reflection());
  s->setGlow(glow(kPx));
  s->setOuterShadow(outer(kPx, 0));
  KrInnerShadowEffect in{kEffectInnerShadow, 0, 0, 0, 0, 255};
  s->setInnerShadow(in);
  s->setSoftEdge(KrSoftEdgeEffect{kEffectSoftEdge, kPx});
  ASSERT_TRUE(s->effectKinds(&list));
  std::vector<int32_t> got(list.elementAt(0), list.elementAt(0) + list.count());
  // These are the effect records' own kind codes, a different numbering from the item kinds 1 to 5
  // that kinds() returns.
  EXPECT_EQ(got, (std::vector<int32_t>{24, 28, 19, 25, 27}));
}

TEST_F(ShapeEffectsTest, GlowSurroundsTheShape) {
  auto s = redSquare();
  s->setGlow(glow(8 * kPx));
  KrDib image;
  render(s.get(), &image);
  EXPECT_EQ(kinds(*s), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(red(pixel(image, 80, 80)), 255);        // the body on top
  uint32_t near = pixel(image, 102, 80);            // two pixels right of the edge
  // On white paper a green glow lowers red more than green, so the gap between the two channels
  // shows the tint; plain white or a grey shadow would give no such gap.
  EXPECT_GT(green(near), red(near) + 40) << std::hex << near;
  EXPECT_TRUE(white(pixel(image, 130, 80)));        // beyond the glow's reach
  EXPECT_TRUE(white(pixel(image, 5, 5)));
  // The item's area is the content's grown by the glow extent.
  const ShapeRenderItem* content = s->m_pRenderItems->itemOfKind(1);
  const ShapeRenderItem* g = s->m_pRenderItems->itemOfKind(3);
  EXPECT_LT(g->m_p1[0], content->m_p1[0]);
  EXPECT_GT(g->m_p2[0], content->m_p2[0]);
  // The glow item's m_rect2 stays equal to the content's although its corner points have moved
  // outward.
  EXPECT_EQ(std::vector<int32_t>(g->m_rect2, g->m_rect2 + 4),
            std::vector<int32_t>(content->m_rect2, content->m_rect2 + 4));
}

TEST_F(ShapeEffectsTest, EffectsThatAddNothingMakeNoItem) {
  struct Row {
    const char* name;
    KrGlowEffect g;
  } rows[] = {{"alpha 0", glow(8 * kPx, 0x00C000, 0)},
              {"radius 0", glow(0)},
              {"negative radius", glow(-5 * kPx)}};
  for (const Row& r : rows) {
    auto s = redSquare();
    s->setGlow(r.g);
    KrDib image;
    render(s.get(), &image);
    EXPECT_EQ(kinds(*s), (std::vector<int32_t>{1})) << r.name;
    EXPECT_EQ(red(pixel(image, 80, 80)), 255) << r.name;
    // The same pixel is clearly green in GlowSurroundsTheShape, so white here shows that no glow
    // was painted.
    EXPECT_TRUE(white(pixel(image, 102, 80))) << r.name;
  }
  auto s = redSquare();
  // Distance and blur are well above zero, which leaves the alpha of 0 as the sole reason for the
  // missing item.
  s->setOuterShadow(outer(10 * kPx, 20 * kPx, 0));
  KrDib image;
  render(s.get(), &image);
  EXPECT_EQ(kinds(*s), (std::vector<int32_t>{1}));
}

TEST_F(ShapeEffectsTest, SoftEdgeFadesTheRimOnly) {
  auto s = redSquare();
  s->setSoftEdge(KrSoftEdgeEffect{kEffectSoftEdge, 6 * kPx});
  KrDib image;
  render(s.get(), &image);
  // A soft edge adds no item of its own: it changes the body's picture, so the list still holds
  // the body alone.
  EXPECT_EQ(kinds(*s), (std::vector<int32_t>{1}));
  uint32_t centre = pixel(image, 80, 80), rim = pixel(image, 60, 80);
  // The centre is 20 pixels from every side, out of reach of the 6-pixel fade. The body has no
  // green and the page has full green, so the green channel tells how much of the page shows
  // through.
  EXPECT_EQ(red(centre), 255);
  EXPECT_LT(green(centre), 16);
  EXPECT_GT(green(rim), 100) << std::hex << rim;  // blended toward the white page
  EXPECT_TRUE(white(pixel(image, 55, 80)));
}

TEST_F(ShapeEffectsTest, InnerShadowDarkensInsideTheOutline) {
  auto s = redSquare();
  // Distance 0: only the blur of the inverted coverage reaches inside.
  s->setInnerShadow(KrInnerShadowEffect{kEffectInnerShadow, 6 * kPx, 0, 0, 0x000000, 255});
  KrDib image;
  render(s.get(), &image);
  uint32_t rim = pixel(image, 61, 80), centre = pixel(image, 80, 80);
  // A black shadow over red can be seen only in the red channel, as green and blue are zero
  // already.
  EXPECT_LT(red(rim), 200) << std::hex << rim;
  EXPECT_GT(red(centre), 240);
  EXPECT_TRUE(white(pixel(image, 57, 80)));  // nothing outside the shape
  // Cast toward the lower right: that rim darkens, the upper left one not.
  auto t = redSquare();
  // The initialiser order is kind, blur, direction, distance, colour, alpha. The blur is small
  // against the distance here, so that the direction decides which rim darkens.
  t->setInnerShadow(
      KrInnerShadowEffect{kEffectInnerShadow, 2 * kPx, 45 * 60000, 6 * kPx, 0x000000, 255});
  render(t.get(), &image);
  EXPECT_LT(red(pixel(image, 97, 97)), red(pixel(image, 62, 62)));
}

TEST_F(ShapeEffectsTest, OuterShadowFallsAlongItsDirection) {
  auto s = redSquare();
  s->setOuterShadow(outer(10 * kPx, 0));
  KrDib image;
  render(s.get(), &image);
  EXPECT_EQ(kinds(*s), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(red(pixel(image, 80, 80)), 255);
  // The body ends at 100 and the shadow reaches about 107, so this pixel lies in the shadow alone.
  uint32_t shadow = pixel(image, 104, 104);  // past the lower right corner
  EXPECT_LT(red(shadow), 40) << std::hex << shadow;
  EXPECT_TRUE(white(pixel(image, 56, 56)));  // nothing up and left
  // A blur softens the shadow's edge but keeps its core.
  auto b = redSquare();
  b->setOuterShadow(outer(10 * kPx, 6 * kPx));
  render(b.get(), &image);
  // Just outside the body but some 7 pixels inside the shadow's corner, where a 6-pixel blur still
  // leaves it dark.
  EXPECT_LT(red(pixel(image, 100, 100)), 128);
  // About 6 pixels beyond the unblurred right edge at 107, where the shadow may be faint but not
  // solid black.
  uint32_t edge = pixel(image, 113, 90);
  EXPECT_GT(red(edge), 20);
  // With a glow the shadow is cast by both.
  auto g = redSquare();
  g->setGlow(glow(8 * kPx));
  g->setOuterShadow(outer(20 * kPx, 0));
  render(g.get(), &image);
  // The shadow item comes after the glow item that helps to cast it.
  EXPECT_EQ(kinds(*g), (std::vector<int32_t>{1, 3, 2}));
}

TEST_F(ShapeEffectsTest, ReflectionMirrorsBelowAndFades) {
  auto s = redSquare();
  s->setReflection(reflection());
  KrDib image;
  render(s.get(), &image);
  EXPECT_EQ(kinds(*s), (std::vector<int32_t>{1, 4}));
  // The mirror image covers y 100 to 140. With an even fade the body still has about 95 % opacity
  // at 102 and about 10 % at 136, so green, which the body lacks, rises from near 0 to about 230.
  // Red is full in both body and page and stays high throughout.
  uint32_t top = pixel(image, 80, 102), low = pixel(image, 80, 136);
  EXPECT_GT(red(top), 200);
  EXPECT_LT(green(top), 120) << std::hex << top;    // nearly opaque near the edge
  EXPECT_GT(green(low), green(top) + 60) << std::hex << low;  // faded further down
  // With an outer shadow the reflection mirrors both.
  auto t = redSquare();
  t->setOuterShadow(outer(4 * kPx, 0));
  t->setReflection(reflection());
  render(t.get(), &image);
  // Two reflection items are expected, 4 and 5, because there are two things to mirror: the body
  // and its shadow.
  EXPECT_EQ(kinds(*t), (std::vector<int32_t>{1, 2, 4, 5}));
  // Start past end: every copy is cropped away.
  auto u = redSquare();
  KrReflectionEffect r = reflection();
  r.startPosition = 100000;
  r.endPosition = 0;
  u->setReflection(r);
  render(u.get(), &image);
  EXPECT_EQ(kinds(*u), (std::vector<int32_t>{1}));
}

TEST_F(ShapeEffectsTest, SilhouettePaintsEffectsBlackAndKeepsItsOwnItems) {
  // The silhouette bit is not the painter's measure-only bit: the painter
  // still draws, and the glow and the body come out solid black.
  auto s = redSquare();
  s->setGlow(glow(8 * kPx));
  KrDib image;
  // Done by hand because render() makes its own painter and gives no chance to set the flag
  // between begin and draw.
  ASSERT_EQ(image.create(kSide, kSide, 16), 1);
  image.fill(0xFFFFFF, 255);
  s->buildGeometry(kBox, kView.zoom, kView.resX, kView.resY);
  {
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&image));
    painter.m_nFlags |= kPainterSilhouette;
    s->draw(&kView, &painter, kBox, kOrigin, kOrigin, 0);
  }
  EXPECT_NE(kPainterSilhouette, KrPainter::kFlagMeasureOnly);
  EXPECT_EQ(pixel(image, 80, 80), 0u) << std::hex << pixel(image, 80, 80);
  uint32_t near = pixel(image, 102, 80);
  // Below 200 means that something was painted here; the next check then shows that it has no
  // tint.
  EXPECT_LT(green(near), 200) << std::hex << near;
  EXPECT_LT(std::abs(green(near) - red(near)), 10) << std::hex << near;  // grey, not green
  // The next ordinary paint does not reuse the black items.
  render(s.get(), &image);
  EXPECT_EQ(red(pixel(image, 80, 80)), 255);
  EXPECT_GT(green(pixel(image, 102, 80)), red(pixel(image, 102, 80)) + 40);
}

TEST_F(ShapeEffectsTest, ItemsLargerThanTheScreenAreRenderedSmallerAndStretched) {
  // A 100-pixel square with a glow at 200 % on a 120 x 120 screen: the
  // items are rendered at a lower zoom and drawn at the view's size.
  KrEngineContext* ctx = KrGetContext();
  ASSERT_NE(ctx, nullptr);
  // The screen size belongs to the shared engine context, so it has to be put back for the tests
  // that follow.
  int32_t savedW = ctx->m_nCurScreenWidth, savedH = ctx->m_nCurScreenHeight;
  ctx->m_nCurScreenWidth = ctx->m_nCurScreenHeight = 120;
  // Restoring in a destructor also covers the early return of a failed ASSERT further down.
  struct Restore {
    KrEngineContext* c;
    int32_t w, h;
    ~Restore() { c->m_nCurScreenWidth = w, c->m_nCurScreenHeight = h; }
  } restore{ctx, savedW, savedH};
  auto s = redSquare();
  // The glow is what makes the items too large: 8 pixels become 16 at 200 %, and 100 + 2 * 16 =
  // 132 exceeds the 120-pixel screen, while the body alone would fit.
  s->setGlow(glow(8 * kPx));
  const KrRect box(0, 0, 750, 750);  // 50 px at 100 %, 100 px at 200 %
  const ShapeDrawView view{96, 96, 20000, 1};
  KrDib image;
  ASSERT_EQ(image.create(320, 320, 16), 1);
  image.fill(0xFFFFFF, 255);
  s->buildGeometry(box, view.zoom, view.resX, view.resY);
  {
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&image));
    s->draw(&view, &painter, box, 100, 100, 0);
  }
  ASSERT_NE(s->m_pRenderItems, nullptr);
  // m_words[1] is the zoom the items were rendered at; it has to be below the view's 20000.
  EXPECT_LT(s->m_pRenderItems->m_words[1], 20000);
  int32_t w = 0, h = 0;
  s->m_pRenderItems->itemOfKind(1)->m_pPicture->size(&w, &h);
  EXPECT_LE(w, 120);
  EXPECT_EQ(red(pixel(image, 150, 150)), 255);
  // The body spans 100 to 200 in the image. A picture drawn at its reduced size, without
  // stretching, would end short of 198.
  EXPECT_EQ(red(pixel(image, 198, 150)), 255);  // the body reaches its full size
  uint32_t near = pixel(image, 205, 150);
  EXPECT_GT(green(near), red(near) + 40) << std::hex << near;
  EXPECT_TRUE(white(pixel(image, 20, 20)));
}

TEST_F(ShapeEffectsTest, CachedItemsDrawTheSamePixelsAsAFreshRendering) {
  auto s = redSquare();
  s->setGlow(glow(6 * kPx));
  s->setOuterShadow(outer(8 * kPx, 4 * kPx));
  s->setReflection(reflection());
  KrDib first, again, fresh;
  render(s.get(), &first);
  // Kept only to compare addresses: the shape owns the list and may replace it at a later draw, so
  // the pointer must not be followed after that.
  ShapeRenderItemList* cached = s->m_pRenderItems;
  render(s.get(), &again);
  EXPECT_EQ(s->m_pRenderItems, cached);  // nothing rebuilt
  auto t = redSquare();
  t->setGlow(glow(6 * kPx));
  t->setOuterShadow(outer(8 * kPx, 4 * kPx));
  t->setReflection(reflection());
  render(t.get(), &fresh);
  ASSERT_EQ(first.imageSize(), again.imageSize());
  // Compares the whole pixel buffer, so a single differing pixel fails. The first check covers the
  // reuse of the cache, the second that a separate shape with equal effects paints the same.
  EXPECT_EQ(0, std::memcmp(first.bits(), again.bits(), first.imageSize()));
  EXPECT_EQ(0, std::memcmp(first.bits(), fresh.bits(), first.imageSize()));
  // A changed record, box or zoom rebuilds.
  s->setGlow(glow(3 * kPx));
  render(s.get(), &again);
  EXPECT_NE(0, std::memcmp(first.bits(), again.bits(), first.imageSize()));
  ShapeDrawView zoomed = kView;
  // Half size. render() passes this view to both buildGeometry and draw, and the list must then
  // report the new zoom and not the cached 10000.
  zoomed.zoom = 5000;
  render(s.get(), &again, zoomed);
  EXPECT_EQ(s->m_pRenderItems->renderZoom(), 5000);
}

TEST_F(ShapeEffectsTest, HostileRadiiDrawInBoundedTime) {
  struct Row {
    // The two largest values and the smallest one: adding to the former or negating the latter
    // overflows 32-bit arithmetic.
    const char* name;
    int32_t value;
  } rows[] = {{"max", INT32_MAX}, {"2^31 - 2", INT32_MAX - 1}, {"min", INT32_MIN}};
  for (const Row& r : rows) {
    auto s = redSquare();
    s->setGlow(glow(r.value));
    s->setSoftEdge(KrSoftEdgeEffect{kEffectSoftEdge, r.value});
    // The same extreme goes into distance, blur and scale at once, so the extents derived from
    // them are combined as well.
    KrOuterShadowEffect o = outer(r.value, r.value);
    o.scaleX = r.value;
    s->setOuterShadow(o);
    KrReflectionEffect f = reflection();
    f.blurRadius = r.value;
    f.distance = r.value;
    s->setReflection(f);
    s->setInnerShadow(KrInnerShadowEffect{kEffectInnerShadow, r.value, r.value, r.value, 0, 255});
    // The clock covers image creation, geometry and drawing but not the setters. The limit is
    // generous; it is there to catch work that grows with the radius, not to measure speed.
    auto start = std::chrono::steady_clock::now();
    KrDib image;
    render(s.get(), &image);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << r.name;
    ASSERT_NE(s->m_pRenderItems, nullptr) << r.name;
    // Whatever becomes of the effects, the body must still be there as the first item.
    EXPECT_EQ(s->m_pRenderItems->at(0)->m_nKind, 1) << r.name;
  }
}

TEST(ShapeEffectMathTest, AlignmentAnchorsAndMatrices) {
  struct Row {
    // The factors count half widths and half heights from the upper left corner: 0 is left or top,
    // 1 the middle, 2 right or bottom. Code 0 is therefore bottom centre and 7 top left; the
    // unknown code 42 falls back to the centre.
    int32_t code, ax, ay;
  } rows[] = {{0, 1, 2}, {1, 0, 2}, {2, 2, 2}, {3, 1, 1}, {4, 0, 1},
              {5, 2, 1}, {6, 1, 0}, {7, 0, 0}, {8, 2, 0}, {42, 1, 1}};
  for (const Row& r : rows) {
    // Starting from -1, which is no valid factor, exposes a code for which nothing is written.
    int32_t ax = -1, ay = -1;
    RectAlignmentFactors(r.code, &ax, &ay);
    EXPECT_EQ(ax, r.ax) << r.code;
    EXPECT_EQ(ay, r.ay) << r.code;
  }
  // A vertical mirror about the bottom edge of a rectangle whose top is 0.
  KrMatrixF m = ShapeEffectMatrix(0, 0, 0, 100000, -100000, KrRectF{0, 0, 1000, 500});
  KrPointF p;
  MatrixMapPointF(&p, m, KrPointF(100, 100));
  EXPECT_FLOAT_EQ(p.x, 100);
  EXPECT_FLOAT_EQ(p.y, 900);
  // The bounding box of a turned square has the side 100 * (cos 45 + sin 45) = 141.4. Without a
  // turn the result must be exactly 100.
  KrPoint e = RotatedSquareExtent(100, 45);
  EXPECT_NEAR(e.x, 141, 1);
  EXPECT_EQ(RotatedSquareExtent(100, 0).x, 100);
  EXPECT_EQ(RotatedSquareExtent(100, 0).y, 100);
}

}  // namespace

// --- reviewed references: each effect and classic shadow at two zooms ---

#include <png.h>

namespace {

// The name becomes both the test's name and part of the reference file's name, so it must be
// unique and made of letters, digits and underscores. The effect selects a branch in decorate(),
// and several cases may share it.
struct RefCase {
  const char* name;
  const char* effect;  // glow, softedge, inner, outer, reflection, or a shadow kind
  int32_t zoom;
};

// The first five names set an effect record; any other name sets a classic shadow. Among those, a
// name that is not offset, double or emboss gets type 2, and only perspective also gets the
// enlarged vertical scale.
void decorate(KrShape* s, const std::string& e) {
  const int32_t px = 15000;
  if (e == "glow") {
    s->setGlow(KrGlowEffect{kEffectGlow, 8 * px, 0x20C040, 180});
  } else if (e == "softedge") {
    s->setSoftEdge(KrSoftEdgeEffect{kEffectSoftEdge, 6 * px});
  } else if (e == "inner") {
    s->setInnerShadow(
        KrInnerShadowEffect{kEffectInnerShadow, 6 * px, 45 * 60000, 4 * px, 0x000000, 160});
  } else if (e == "outer") {
    KrOuterShadowEffect o = outer(8 * px, 6 * px, 110);
    // By the alignment table above, 7 is the top left corner; the reflection below uses 1, the
    // bottom left.
    o.alignment = 7;
    s->setOuterShadow(o);
  } else if (e == "reflection") {
    KrReflectionEffect r = reflection();
    r.alignment = 1;
    r.blurRadius = px / 2;
    r.distance = 2 * px;
    // The copy starts at 60 % opacity and has faded out after 60 % of its height, leaving the rest
    // empty.
    r.startAlpha = 60000;
    r.endPosition = 60000;
    s->setReflection(r);
  } else {
    KrShadowFormat sh;
    sh.m_crColor = 0x808080;
    sh.m_nOffsetX = sh.m_nOffsetY = 90;
    sh.m_nShadowType = e == "offset" ? 0 : e == "double" ? 1 : e == "emboss" ? 5 : 2;
    sh.m_nSecondOffsetX = sh.m_nSecondOffsetY = 180;
    if (e == "perspective") sh.m_nScaleYToX = sh.m_nScaleYToY = 65536 * 5 / 4;
    s->setShadow(sh);
  }
}

class EffectReferenceTest : public KrTestHeap, public ::testing::WithParamInterface<RefCase> {};

// Draws one case and either stores it as the new reference or compares it with the stored one,
// depending on the environment. Both ways use the same drawing and conversion code, so they differ
// only in the last step.
TEST_P(EffectReferenceTest, MatchesTheReviewedImage) {
  const RefCase& c = GetParam();
  KrShape shape(5);  // an isosceles triangle: slanted and straight edges
  shape.m_bOoxmlSource = std::string(c.effect).find_first_of("gsior") == 0 ? 1 : 0;
  shape.m_fill.reset(kFillSolid);
  shape.m_fill.setColor(0x30A0F0);
  shape.m_line.m_nWidth = 30;
  shape.m_line.m_crColor = 0x202020;
  decorate(&shape, c.effect);
  ShapeDrawView view{96, 96, c.zoom, 1};
  const KrRect box(0, 0, 1500, 1200);
  shape.buildGeometry(box, view.zoom, view.resX, view.resY);
  // The margin grows with the zoom: 64 pixels at 100 %, 128 at 200 %. The width is then 1500 *
  // 10000 / 150000 + 128 = 228 pixels, or 456 at 200 %, with 150000 being 15 twips a pixel times
  // the zoom of 100 %.
  const int32_t margin = 64 * c.zoom / 10000;
  int32_t w = 1500 * c.zoom / 150000 + 2 * margin, h = 1200 * c.zoom / 150000 + 2 * margin;
  KrDib image;
  ASSERT_EQ(image.create(w, h, 16), 1);
  image.fill(0xFFFFFF, 255);
  {
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&image));
    shape.draw(&view, &painter, box, margin, margin, 0);
  }
  // Tightly packed RGB without row padding, the layout the PNG calls below expect with a row
  // stride of 0.
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      uint32_t p = pixel(image, x, y);
      uint8_t* q = &rgb[(size_t(y) * w + x) * 3];
      q[0] = uint8_t(red(p)), q[1] = uint8_t(green(p)), q[2] = uint8_t(blue(p));
    }
  }
  std::string path = std::string(KR_SHAPE_REF_DIR) + "/effect_" + c.name + ".png";
  png_image io{};
  io.version = PNG_IMAGE_VERSION;
  // Setting the variable to any value, even an empty one, overwrites the reference and ends the
  // test without a comparison. Such a run says nothing about whether the drawing is right.
  if (std::getenv("KR_WRITE_SHAPE_REFS") != nullptr) {
    io.width = static_cast<png_uint_32>(w);
    io.height = static_cast<png_uint_32>(h);
    io.format = PNG_FORMAT_RGB;
    ASSERT_TRUE(png_image_write_to_file(&io, path.c_str(), 0, rgb.data(), 0, nullptr));
    return;
  }
  ASSERT_TRUE(png_image_begin_read_from_file(&io, path.c_str())) << path;
  // The format has to be set between the two read calls: it makes libpng convert to RGB, and
  // PNG_IMAGE_SIZE computes the buffer size from it.
  io.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> ref(PNG_IMAGE_SIZE(io));
  ASSERT_TRUE(png_image_finish_read(&io, nullptr, ref.data(), 0, nullptr));
  // The size must match before the loop, which indexes both buffers with the same offset.
  ASSERT_EQ(int32_t(io.width), w);
  ASSERT_EQ(int32_t(io.height), h);
  // Counts pixels, not channels: the break stops at the first channel that differs by more than
  // 24, about three steps of a 5-bit channel. Up to one pixel in 200 may differ, which is 237 for
  // a 228 x 208 image.
  int off = 0;
  for (size_t i = 0; i < rgb.size(); i += 3) {
    for (int k = 0; k < 3; ++k) {
      if (std::abs(int(rgb[i + k]) - int(ref[i + k])) > 24) {
        ++off;
        break;
      }
    }
  }
  // A few edge pixels may move by a shade; more is a change of the drawing.
  EXPECT_LE(off, w * h / 200) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Effects, EffectReferenceTest,
    ::testing::Values(RefCase{"glow", "glow", 10000}, RefCase{"glow_2x", "glow", 20000},
                      RefCase{"softedge", "softedge", 10000},
                      RefCase{"softedge_2x", "softedge", 20000},
                      RefCase{"inner", "inner", 10000}, RefCase{"inner_2x", "inner", 20000},
                      RefCase{"outer", "outer", 10000}, RefCase{"outer_2x", "outer", 20000},
                      RefCase{"reflection", "reflection", 10000},
                      RefCase{"reflection_2x", "reflection", 20000},
                      RefCase{"shadow_offset", "offset", 10000},
                      RefCase{"shadow_double_2x", "double", 20000},
                      RefCase{"shadow_emboss", "emboss", 10000},
                      RefCase{"shadow_perspective", "perspective", 10000}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

class ShapeEffectBoundsTest : public KrTestHeap {};

TEST_F(ShapeEffectBoundsTest, OuterBoundsReachAsFarAsTheItems) {
  struct Row {
    const char* name;
    int which;  // 0 glow, 1 outer shadow, 2 reflection
  } rows[] = {{"glow", 0}, {"outer", 1}, {"reflection", 2}};
  for (const Row& r : rows) {
    auto s = redSquare();
    if (r.which == 0) s->setGlow(glow(8 * kPx));
    if (r.which == 1) s->setOuterShadow(outer(10 * kPx, 4 * kPx));
    if (r.which == 2) s->setReflection(reflection());
    KrDib image;
    // Drawing comes first because the items whose bounds are read below exist only after a draw.
    render(s.get(), &image);
    ASSERT_NE(s->m_pRenderItems, nullptr);
    float items[4];
    s->m_pRenderItems->bounds(items);
    // The answer is in the box's units, 15 to a pixel, like the item bounds it is compared with.
    KrRectF b = s->outerBounds(kBox, 0);
    // Every item lies inside the answered bounds (a pixel of slack).
    EXPECT_LE(b.left, items[0] + 15) << r.name;
    EXPECT_LE(b.top, items[1] + 15) << r.name;
    EXPECT_GE(b.right, items[2] - 15) << r.name;
    EXPECT_GE(b.bottom, items[3] - 15) << r.name;
    // Width plus height of the bare box is 600 + 600 = 1200, so the effect must have enlarged the
    // answer.
    EXPECT_GT(b.right - b.left + b.bottom - b.top, 1200.0f) << r.name;
  }
}

TEST_F(ShapeEffectBoundsTest, PrintingDrawsTheItemsAndReleasesThem) {
  KrEngineContext* context = KrGetContext();
  ASSERT_NE(context, nullptr);
  // The mode flags are shared state. They are restored right after drawing, before any check that
  // could end the test, and a failed ASSERT inside render() returns here first.
  uint16_t saved = context->m_nModeFlags;
  context->m_nModeFlags |= kModePrinting;
  auto s = redSquare();
  s->setGlow(glow(8 * kPx));
  KrDib image;
  render(s.get(), &image);
  context->m_nModeFlags = saved;
  // No cache remains after printing, so the pixels below are the only evidence that the items were
  // drawn.
  EXPECT_EQ(s->m_pRenderItems, nullptr);
  uint32_t near = pixel(image, 102, 80);
  EXPECT_GT(green(near), red(near) + 40) << std::hex << near;
  EXPECT_EQ(red(pixel(image, 80, 80)), 255);
}

}  // namespace

namespace {

class ShapeShadowTurnTest : public KrTestHeap {};

// A 80 x 40 pixel box turned by 90 degrees about its centre (100, 80) covers
// x 80..120, y 40..120; the shadow is cast to the right by 10 pixels.
TEST_F(ShapeShadowTurnTest, ShadowTurnsWithTheShapeOnlyWhenAsked) {
  struct Row {
    uint8_t withShape;
    // A shadow that turns with the shape is cast downward and covers y 50 to 130, so (100, 125) is
    // dark and (125, 80) stays white. One that does not turn still falls to the right, over x 90
    // to 130, and the two points change roles.
    int32_t darkX, darkY, lightX, lightY;
  } rows[] = {{1, 100, 125, 125, 80}, {0, 125, 80, 100, 125}};
  const KrRect box(0, 0, 1200, 600);
  for (const Row& r : rows) {
    auto s = redSquare();
    s->m_nRotation = 90;
    KrOuterShadowEffect o = outer(10 * kPx, 0);
    // Direction 0 points to the right and replaces the 45 degrees that outer() sets.
    o.direction = 0;
    o.rotateWithShape = r.withShape;
    s->setOuterShadow(o);
    KrDib image;
    ASSERT_EQ(image.create(kSide, kSide, 16), 1);
    image.fill(0xFFFFFF, 255);
    s->buildGeometry(box, kView.zoom, kView.resX, kView.resY);
    {
      KrPainter painter;
      ASSERT_TRUE(painter.begin(&image));
      s->draw(&kView, &painter, box, kOrigin, kOrigin, 0);
    }
    EXPECT_EQ(red(pixel(image, 100, 80)), 255) << int(r.withShape);
    // Drawing must leave the shape's rotation switched on, also when the shadow itself was not
    // turned.
    EXPECT_EQ(s->m_bRotationEnabled, 1);
    uint32_t dark = pixel(image, r.darkX, r.darkY), light = pixel(image, r.lightX, r.lightY);
    EXPECT_LT(red(dark), 60) << int(r.withShape) << std::hex << " " << dark;
    EXPECT_TRUE(white(light)) << int(r.withShape) << std::hex << " " << light;
  }
}

}  // namespace

namespace {

class ShapeShadowOnlyTest : public KrTestHeap {};

// Frames that draw the shadows of an anchored text frame ask for the shadow
// items alone: the body stays unpainted.
TEST_F(ShapeShadowOnlyTest, DrawShadowsPaintsTheOuterShadowItemOnly) {
  auto s = redSquare();
  s->setOuterShadow(outer(10 * kPx, 0));
  s->setGlow(glow(4 * kPx));
  KrDib image;
  ASSERT_EQ(image.create(kSide, kSide, 16), 1);
  image.fill(0xFFFFFF, 255);
  s->buildGeometry(kBox, kView.zoom, kView.resX, kView.resY);
  {
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&image));
    s->drawShadows(&kView, &painter, kBox, kOrigin, kOrigin, 0);
  }
  // All three items are built although one is painted, since the shadow is cast by the body and
  // the glow together.
  EXPECT_EQ(kinds(*s), (std::vector<int32_t>{1, 3, 2}));
  EXPECT_LT(red(pixel(image, 104, 104)), 60);  // the shadow past the corner
  // This pixel is inside the body, which starts at 60, but outside the shadow: moved by 7 and
  // widened by the 4-pixel glow, that starts at about 63.
  EXPECT_TRUE(white(pixel(image, 62, 62)));    // no body where no shadow falls
}

}  // namespace
