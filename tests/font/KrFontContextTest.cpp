/*
 * Checks how a font context keeps its own settings and brings them to the one shared engine when
 * it is realized. The tests change a context, call realize() or a measuring method, and then read
 * the engine's fields through the fixture's e or compare widths. Others follow the settings into a
 * listener, into line justification and into a painter's font selection. One test runs on the bare
 * heap, where a context finds no engine.
 */
#include "common/text/KrString.h"
#include "font/KrFontContext.h"
#include "common/services/KrUnits.h"
#include "font/KrFontListener.h"
#include "font/KrJustifyLine.h"
#include "font/KrParagraphRun.h"
#include "font/KrParagraphRuns.h"
#include "font/KrThaiText.h"
#include "tests/font/FontTestFixture.h"

namespace {

using KrFontContextTest = FontEngineFixture;

// Widens byte by byte, going through uint8_t so that no byte is sign-extended. The name must fit
// 64 units; the terminator is not passed on.
void SetFace(KrFontContext& ctx, const char* ascii) {
  uint16_t units[64];
  int n = 0;
  for (; ascii[n] != 0; ++n) units[n] = static_cast<uint8_t>(ascii[n]);
  ctx.setFaceName(units, n);
}

TEST_F(KrFontContextTest, AlternatingContextsPushEverything) {
  KrFontContext a, b;
  ASSERT_EQ(a.engine, m_handle);
  SetFace(a, "Arial");
  a.setBold(1);
  a.setSize(20, 1000);
  SetFace(b, "Courier New");
  b.setSize(30, 1000);
  b.setColorRGB(1, 2, 3);

  a.realize();
  EXPECT_EQ(e->familyCode, 4);
  EXPECT_EQ(e->bold, 1);
  EXPECT_EQ(e->size, 20);
  b.realize();
  EXPECT_EQ(e->familyCode, 100);
  EXPECT_EQ(e->bold, 0);
  // Red sits in the low byte: 1, 2, 3 becomes 0x030201.
  EXPECT_EQ(e->textColor, 0x030201u);
  a.realize();  // after B: all of A again
  EXPECT_EQ(e->familyCode, 4);
  EXPECT_EQ(e->bold, 1);
  EXPECT_EQ(e->textColor, 0u);
  EXPECT_EQ(m_handle->owner, &a);

  // Consecutive uses of A push only its changes (and the size).
  e->SetColor(9, 9, 9);
  // The colour was changed on the engine directly, so A does not know of it. A still owns the
  // engine and has no colour change pending, so 0x090909 stays; a full push would have brought
  // back 0.
  a.realize();
  EXPECT_EQ(e->textColor, 0x090909u);
  a.setSize(25, 1000);
  a.realize();
  EXPECT_EQ(e->size, 25);
  EXPECT_EQ(e->textColor, 0x090909u);
  // Giving up the engine makes the next realize() push everything, which restores A's own black.
  a.releaseFont();
  a.realize();
  EXPECT_EQ(e->textColor, 0u);
}

TEST_F(KrFontContextTest, FaceNameKeepsThirtyTwoUnits) {
  KrFontContext ctx;
  uint16_t name[40];
  for (int i = 0; i < 40; ++i) name[i] = static_cast<uint16_t>('a' + i % 26);
  ctx.setFaceName(name, 40);
  EXPECT_EQ(ctx.faceNameLength, 32);
  // The last unit kept is index 31, 31 % 26 = 5, an 'f'; the other eight are cut off.
  EXPECT_EQ(ctx.faceName[31], 'a' + 31 % 26);
  ctx.setFaceName(name, 0);
  EXPECT_EQ(ctx.faceNameLength, 0);
}

TEST_F(KrFontContextTest, FullCellAndMeasuredWidths) {
  KrFontContext ctx;
  SetFace(ctx, "Times New Roman");
  ctx.setSize(200, 1000);
  ctx.setScale(50);
  // A Hangul or Han character takes a full cell: size 200 at 50 percent scale gives 100. Latin
  // letters are measured from the face instead.
  EXPECT_EQ(ctx.charWidth(0xAC00), 100);
  EXPECT_EQ(ctx.charAdvance(0x4E2D), 100);
  ctx.setScale(100);
  EXPECT_EQ(ctx.charWidth('a'), 89);
  KrString s;
  const uint16_t units[] = {'a', 'a', 0xAC00};
  s.setUnicodeCodes(units, 3);
  EXPECT_EQ(ctx.textWidth(&s), 89 + 89 + 200);
  EXPECT_EQ(ctx.textExtent(&s, 2), 178);
  // Units 1 and 2 are summed, leaving out the first 'a': 89 + 200 = 289.
  EXPECT_EQ(ctx.rangeWidth(units, 1, 2), 89 + 200);
  const int32_t spacing[] = {1, 1, 1};
  // Each character's advance grows by its own spacing entry, so 378 becomes 381.
  EXPECT_EQ(ctx.textAdvanceWithSpacing(&s, spacing), 90 + 90 + 201);
}

// The -1 start values mean "not told yet", which lets a test see that a call did not happen.
struct Recorder : KrFontListener {
  int32_t size = -1, rotation = -1, bold = -1;
  void sizeChanged(int32_t s) override { size = s; }
  void rotationChanged(int32_t r) override { rotation = r; }
  void boldChanged(int32_t b) override { bold = b; }
};

TEST_F(KrFontContextTest, ListenerAndRotation) {
  Recorder r;  // outlives the context, which tells it of its end
  KrFontContext ctx;
  ctx.setListener(&r);
  ctx.setDeviceScale(1, 10000, 96, 96);
  ctx.setSize(400, 1000);
  EXPECT_EQ(r.size, 20);
  EXPECT_EQ(ctx.setRotation(0), 0);
  // Setting the rotation it already has sends no notice.
  EXPECT_EQ(r.rotation, -1);
  EXPECT_EQ(ctx.setRotation(90), 0);
  // The angle is turned round on its way to the engine and the listener: 360 - 90 = 270.
  EXPECT_EQ(r.rotation, 270);
  EXPECT_EQ(e->rotation, 270);  // set at once
  ctx.setFont(0, 1, 0, 0, 0, -1, 0, 0);
  // A size of 0 is raised to 1.
  EXPECT_EQ(ctx.size, 1);
  EXPECT_EQ(r.bold, 1);
  KrFontAttributes out;
  ctx.getFont(&out);
  // With no rotation the same subtraction leaves 360, which is reported as it is and not wrapped
  // to 0.
  EXPECT_EQ(out.rotation, 360);
  EXPECT_EQ(out.secondColor, 0xFFFFFFu);
  EXPECT_EQ(ctx.shadowOffset(nullptr, nullptr), 0);
}

using KrFontContextNoEngineTest = KrTestHeap;

TEST_F(KrFontContextNoEngineTest, WithoutAnEngineOnlyFullCellsMeasure) {
  KrFontContext ctx;
  EXPECT_EQ(ctx.engine, nullptr);
  // A full cell follows from the font size alone, so it needs no face; 'A' has to be measured and
  // gives 0.
  EXPECT_EQ(ctx.charWidth(0xAC00), 10);
  EXPECT_EQ(ctx.charWidth('A'), 0);
  EXPECT_EQ(ctx.cellHeight(), 0);
  KrString s;
  EXPECT_EQ(ctx.drawString(nullptr, 0, 0, &s, 0, nullptr), 0);
  EXPECT_EQ(KrFontContext::thaiFaceKind(), 0);
}

}  // namespace

// A two-run line: the later run is measured with its own style, or, in the
// engine's uniform mode, at size 240 bold in the default face.
TEST_F(KrFontContextTest, JustifiedLaterRunsFollowTheJustifyMode) {
  KrParagraphRuns p;
  p.setAvailableWidth(14400);  // 960 px at 96 dpi
  p.addRun();
  KrParagraphRun* second = p.addRun();
  const uint16_t latin[] = {'W', 'W', 'W', 'W'};
  second->assign(latin, 4, nullptr);
  second->style.size = 100;
  const char16_t ab[] = u"ab";
  KrString text(reinterpret_cast<const KrChar*>(ab), 2);
  KrJustifyInput in;
  in.dpiX = 96;
  in.paragraph = &p;
  in.text = &text;
  in.count = 2;
  in.width = 300;
  // Builds the expected width by summing the four characters, handing each one its predecessor as
  // the measuring call requires.
  auto runWidth = [](int32_t size, int32_t bold) {
    KrFontContext c;
    c.setFont(size, bold, 0, 0, 0, -1, 0, 0);
    int32_t sum = 0;
    uint32_t previous = 0;
    for (int i = 0; i < 4; ++i) {
      sum += TextCharWidthThai(&c, previous, 'W', 0);
      previous = 'W';
    }
    return sum;
  };
  const int32_t own = runWidth(100, 0), uniform = runWidth(240, 1);
  // If both widths were equal, the cases below could not tell the two modes apart.
  ASSERT_GT(uniform, own);
  struct Case {
    bool uniformMode;
    int32_t width;
  } cases[] = {{false, own}, {true, uniform}};
  for (const Case& c : cases) {
    KrSetJustifyUniformRuns(c.uniformMode);
    KrJustifyResult out;
    JustifyLine(in, &out);
    // The mode is a global switch, so it is put back before anything can fail and carry it into
    // later tests.
    KrSetJustifyUniformRuns(false);
    // The first run's 300 and the later run's width are added before the conversion, so rounding
    // happens once; the gap is what remains of the 960 pixels.
    const int32_t measured = KrLogToPixel(300 + c.width, 96, 10000);
    EXPECT_EQ(out.gap, 960 - measured) << c.uniformMode;
  }
}

// A painter draws text before any font is selected, in its own default
// context (black Times New Roman at size 10); a selected context that ends
// gives the default back.
TEST_F(KrFontContextTest, APainterDrawsWithItsDefaultFontUntilOneIsSelected) {
  KrPainter& p = target(200, 60);
  ASSERT_NE(p.m_pFont, nullptr);
  EXPECT_EQ(p.m_pFont, p.m_pDefaultFont);
  EXPECT_EQ(p.m_pFont->colorRGB(), 0u);
  EXPECT_EQ(p.m_pFont->height(), 10);
  const char16_t units[] = u"Hello";
  const KrString text(reinterpret_cast<const KrChar*>(units), 5);
  p.m_pFont->setSize(24, 1000);
  p.drawText(&text, 10, 10, 0);
  EXPECT_GT(inked(), 0);
  {
    KrFontContext pass;
    p.selectFont(&pass);
    EXPECT_EQ(p.m_pFont, &pass);
  }
  // The selected context has been destroyed by now, so m_pFont would dangle if the painter had not
  // gone back to its default.
  EXPECT_EQ(p.m_pFont, p.m_pDefaultFont);
}
