// Pens, brushes and the recorded path list on their own.
#include <gtest/gtest.h>

#include <vector>

#include "common/services/KrUnits.h"
#include "common/context/KrHeap.h"
#include "common/KrTestHeap.h"
#include "graphics/geometry/GfxObjList.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/sources/KrGradient.h"
#include "graphics/painter/KrDeviceSettings.h"
#include "graphics/painter/KrPen.h"
#include "image/KrDib.h"

namespace {

class PenBrushTest : public KrTestHeap {};

std::vector<double> dashes(KrPen& pen, bool compound = false) {
  int32_t pairs = 0;
  double* d = pen.dashPattern(&pairs, compound);
  std::vector<double> out(d, d + 2 * pairs);
  KrFree(d);
  return out;
}

TEST_F(PenBrushTest, DashTables) {
  KrPen pen(6, 3, 0);
  EXPECT_EQ(dashes(pen), (std::vector<double>{12, 9, 3, 9}));
  pen.m_nCap = 2;
  EXPECT_EQ(dashes(pen), (std::vector<double>{9, 12, 0.1, 12}));
  // Compound pens keep the flat table when asked.
  pen.setCompoundKind(2);
  EXPECT_EQ(dashes(pen, true), (std::vector<double>{12, 9, 3, 9}));
  KrPen thin(2, 1, 0);
  thin.m_nCap = 2;
  EXPECT_EQ(dashes(thin), (std::vector<double>{1, 1}));  // width 1: flat table
  KrPen solid(1, 3, 0), null(255, 3, 0);
  int32_t pairs = 9;
  EXPECT_EQ(solid.dashPattern(&pairs, false), nullptr);
  EXPECT_EQ(pairs, 0);
  EXPECT_EQ(null.dashPattern(&pairs, false), nullptr);
}

TEST_F(PenBrushTest, WidthsAndCompoundKinds) {
  KrPen pen;
  pen.setWidth(500);
  EXPECT_EQ(pen.m_nWidth, 128);
  pen.setWidth(0);
  EXPECT_EQ(pen.m_nWidth, 1);
  EXPECT_EQ(pen.m_dWidthX, 1.0);
  pen.setCompoundKind(2);
  EXPECT_EQ(pen.m_nDrawnWidth, 3);
  EXPECT_EQ(pen.m_nWidth, 1);
  // Twips at 96 dpi: 1440 twips is 96 pixels; 22 twips is 1.47, rounded to 1.
  pen.setNominalWidth(1440);
  EXPECT_EQ(pen.m_nNominalWidth, 96);
  pen.setNominalWidth(23);  // 1.533 -> 2 (half away from zero)
  EXPECT_EQ(pen.m_nNominalWidth, 2);
  pen.setNominalWidth(-23);
  EXPECT_EQ(pen.m_nNominalWidth, -2);
}

TEST_F(PenBrushTest, LineEndGeometry) {
  double len, wid, inset;
  // Kind 1 size 5 on drawn width 6, nominal 0: length 18, width 9, shortening 17.
  double s = KrPen::lineEndGeometry(0, 6, {1, 5}, 10000, &len, &wid, &inset);
  EXPECT_DOUBLE_EQ(len, 18);
  EXPECT_DOUBLE_EQ(wid, 9);
  EXPECT_DOUBLE_EQ(s, 17);
  // Out-of-range kinds give nothing.
  EXPECT_EQ(KrPen::lineEndGeometry(0, 6, {7, 5}, 10000, &len, &wid, &inset), 0);
  EXPECT_EQ(len, 0);
  // Kinds 4 and 5 do not shorten the line.
  EXPECT_EQ(KrPen::lineEndGeometry(0, 6, {5, 1}, 10000, &len, nullptr, nullptr), 0);
  EXPECT_DOUBLE_EQ(len, 6);
}

TEST_F(PenBrushTest, GradientStopsAndRepresentativeColour) {
  KrBrush brush;
  KrGradientStop stops[4] = {{0x000000, 0, 0, 0, 0},
                             {0x0000FE, 50, 0, 0, 0},
                             {0x00FE00, 30, 0, 0, 0},
                             {0xFFFFFF, 100, 0, 0, 0}};
  brush.setGradient(1, 1, stops, 4, -1, -1, -1, nullptr, nullptr);
  EXPECT_EQ(brush.m_nKind, KrBrush::kGradient);
  EXPECT_EQ(brush.m_gradient.m_nStopCount, 2);  // the falling third stop ends the run
  uint8_t r, g, b, a;
  brush.gradientColor(&r, &g, &b, &a);
  EXPECT_EQ(r, 0x7F);  // mean of 0 and 0xFE
  EXPECT_EQ(a, 255);
  brush.setRGB(1, 2, 3);
  EXPECT_EQ(brush.m_nKind, KrBrush::kSolid);
  EXPECT_EQ(brush.m_gradient.m_nStopCount, 0);
  // A list whose second stop falls stores nothing; the kind stays.
  KrGradientStop falling[2] = {{0, 50, 0, 0, 0}, {0, 10, 0, 0, 0}};
  brush.setGradient(1, 1, falling, 2, -1, -1, -1, nullptr, nullptr);
  EXPECT_EQ(brush.m_nKind, KrBrush::kSolid);
  brush.gradientColor(&r, &g, &b, &a);
  EXPECT_EQ(r, 128);  // an empty gradient is grey
  // Three stops: the middle one, with transparency and brightness.
  KrGradientStop three[3] = {{0, 0, 0, 0, 0}, {0x101010, 50, 50, 50, 0}, {0, 100, 0, 0, 0}};
  brush.setGradient(2, 1, three, 3, -1, -1, -1, nullptr, nullptr);
  brush.gradientColor(&r, &g, &b, &a);
  EXPECT_EQ(a, 127);
  EXPECT_EQ(r, 0x10 + 96);
  brush.setTwoColorGradient(1, 1, 0x123456, 0x123456, nullptr, nullptr);
  EXPECT_EQ(brush.m_nKind, KrBrush::kSolid);
  EXPECT_EQ(brush.m_nRed, 0x56);
}

// Laying stops out over a table: a flat first colour before the first stop,
// a flat last colour after the last, and a hard edge (every stop at one
// position) splits the table there instead of leaving its start empty.
TEST_F(PenBrushTest, GradientTablesCoverEveryEntry) {
  const uint32_t red = 0x0000FF, blue = 0xFF0000;
  struct Case {
    const char* name;
    int32_t first, second;  // positions of the red and the blue stop
    int32_t redUpTo;        // entries 0 .. redUpTo - 1 are red, the rest blue
  } cases[] = {
      {"hard edge in the middle", 50, 50, 50},
      {"hard edge at the end", 100, 100, 100},
      {"hard edge at the start", 0, 0, 0},
      {"flat ends around a blend", 20, 80, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KrGradientStop stops[2] = {{red, static_cast<uint8_t>(c.first), 0, 0, 0},
                               {blue, static_cast<uint8_t>(c.second), 0, 0, 0}};
    agg::rgba8 table[100];
    for (agg::rgba8& e : table) e = agg::rgba8(1, 2, 3, 0);  // "never written"
    KrGradient::fillTable(table, 100, stops, 2, false, false);
    for (int32_t i = 0; i < 100; ++i) EXPECT_EQ(table[i].a, 255) << i;
    if (c.redUpTo < 0) {
      EXPECT_EQ(table[0].r, 255);
      EXPECT_EQ(table[19].r, 255);
      EXPECT_EQ(table[80].b, 255);
      EXPECT_EQ(table[99].b, 255);
      EXPECT_GT(table[50].r, 0);
      EXPECT_GT(table[50].b, 0);
      continue;
    }
    for (int32_t i = 0; i < 100; ++i) {
      const bool isRed = i < c.redUpTo;
      EXPECT_EQ(table[i].r, isRed ? 255 : 0) << i;
      EXPECT_EQ(table[i].b, isRed ? 0 : 255) << i;
    }
  }
}

TEST_F(PenBrushTest, AngledGradients) {
  KrBrush brush;
  brush.setAngledTwoColorGradient(450, 1, 0, 0xFFFFFF, nullptr, nullptr);
  EXPECT_EQ(brush.m_gradient.m_nKind, 1);
  EXPECT_EQ(brush.m_gradient.m_nSubkind, 1);
  brush.setAngledTwoColorGradient(45, 1, 0, 0xFFFFFF, nullptr, nullptr);
  EXPECT_EQ(brush.m_gradient.m_nKind, 9);
  EXPECT_EQ(brush.m_gradient.m_nAngle, 45);
  brush.setAngledTwoColorGradient(90, 6, 0, 0xFFFFFF, nullptr, nullptr);
  EXPECT_EQ(brush.m_gradient.m_nKind, 9);
}

TEST_F(PenBrushTest, ImageBackedForms) {
  KrBrush brush(0x00FF00);
  EXPECT_FALSE(brush.setTiledImage(nullptr, 0, 100, 100, 0, 0, 0, 0));
  EXPECT_EQ(brush.m_nKind, KrBrush::kSolid);
  uint8_t rows[8] = {0x80, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(brush.setPattern(rows, 5, 5, 8, 8));  // equal colours: solid
  EXPECT_EQ(brush.m_nKind, KrBrush::kSolid);
  EXPECT_TRUE(brush.setPattern(rows, 5, 6, 8, 8));
  EXPECT_EQ(brush.m_nKind, KrBrush::kPattern);
  EXPECT_FALSE(brush.setPattern(nullptr, 5, 6, 8, 8));
  KrPen pen;
  // The nib texture: a pen-coloured image whose alpha plane is the nib,
  // refitted to the width; it collects its path and draws it through its
  // pattern view.
  EXPECT_TRUE(pen.setBuiltInTexture(0, 4, 0x0000FF));
  EXPECT_EQ(pen.m_nImageKind, 2u);
  EXPECT_TRUE(pen.collectsPath());
  ASSERT_NE(pen.patternView(), nullptr);
  EXPECT_EQ(pen.patternView()->height, 6);
  ASSERT_NE(pen.m_pTexture, nullptr);
  int32_t w = 0, h = 0;
  pen.m_pTexture->size(&w, &h);
  EXPECT_EQ(h, 6);  // width + 2
  EXPECT_EQ(w, 5);  // 34 x 4 / 29, rounded
  // A texture needs an image of at least 2 x 2.
  KrDib tiny;
  ASSERT_NE(tiny.create(1, 4, 16), 0);
  EXPECT_FALSE(pen.setTexture(0, 4, &tiny, 0, 1));
  EXPECT_FALSE(pen.setTexture(0, 4, nullptr, 0, 1));
  EXPECT_EQ(pen.m_nImageKind, 2u);  // unchanged
}

// The tip of an ink stroke lies half a width beyond its last point, the
// texture's width when the pen has one; the answer is the stroke's heading.
TEST_F(PenBrushTest, TipPointByTextureOrWidth) {
  KrPen pen(1, 6, 0x000000);
  float x = 0, y = 0;
  EXPECT_FLOAT_EQ(pen.tipPoint(0, 0, 10, 0, &x, &y), 180.0f);
  EXPECT_FLOAT_EQ(x, 13.0f);
  EXPECT_FLOAT_EQ(y, 0.0f);
  // Going down the page (y grows): a = -90 degrees.
  EXPECT_NEAR(pen.tipPoint(5, 0, 5, 10, &x, &y), 270.0f, 1e-3);
  EXPECT_NEAR(x, 5.0f, 1e-5);
  EXPECT_NEAR(y, 13.0f, 1e-5);
  // The nib refitted to width 4 is 5 pixels wide: the tip moves by 2.5.
  ASSERT_TRUE(pen.setBuiltInTexture(0, 4, 0x0000FF));
  int32_t w = 0, h = 0;
  pen.m_pTexture->size(&w, &h);
  ASSERT_EQ(w, 5);
  pen.tipPoint(0, 0, 10, 0, &x, &y);
  EXPECT_FLOAT_EQ(x, 12.5f);
}

// The ink texture's columns: alpha rising from the pen's own by 2W - 5c,
// the leading columns dotted by the zoom's period.
TEST_F(PenBrushTest, InkTextureColumns) {
  KrSetEngineSetting(96);
  KrPen pen;
  // 96 dpi at 100 %: period 1, so column 0 on even rows only and every other
  // column on every row.
  ASSERT_TRUE(pen.setInkPen(10, 0, 0, 255, 100, 10000));
  EXPECT_EQ(pen.m_nImageKind, 4u);
  EXPECT_FALSE(pen.collectsPath());
  int32_t w = 0, h = 0;
  pen.m_pTexture->size(&w, &h);
  EXPECT_EQ(w, 9);  // 10 / 6 + 10 / 2 + 3
  EXPECT_EQ(h, 10);
  const uint8_t* a = pen.m_pTexture->maskBits();
  EXPECT_EQ(a[0], 120);      // row 0, column 0: 100 + 20
  EXPECT_EQ(a[9], 0);        // row 1, column 0
  EXPECT_EQ(a[9 + 1], 115);  // row 1, column 1
  EXPECT_EQ(a[8], 100);      // far columns stay at the pen's alpha
  {
    // 200 dpi at 100 %: p = 3, period 4; column 0 every fourth row, column 1
    // except on rows i with (i + 2) mod 4 = 0.
    KrSetEngineSetting(200);
    ASSERT_TRUE(pen.setInkPen(10, 0, 0, 255, 100, 10000));
    a = pen.m_pTexture->maskBits();
    const int32_t c = 9;
    const uint8_t col0[4] = {120, 0, 0, 0};
    const uint8_t col1[4] = {115, 115, 0, 115};
    for (int32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(a[i * c], col0[i]) << "row " << i;
      EXPECT_EQ(a[i * c + 1], col1[i]) << "row " << i;
      EXPECT_EQ(a[i * c + 2], 110) << "row " << i;
    }
  }
  // Colour changes recolour the texture, not its shape.
  pen.applyColorRef(0x00FF00);
  const uint16_t* px = reinterpret_cast<const uint16_t*>(pen.m_pTexture->bits());
  EXPECT_EQ(px[0], 0x07E0);
  EXPECT_EQ(pen.m_pTexture->maskBits()[0], 120);
}

// --- the recorded path list ---------------------------------------------------------------------

TEST_F(PenBrushTest, ObjListAppendersAndCounts) {
  GfxObjList list;
  EXPECT_EQ(list.firstOrNull(), nullptr);
  EXPECT_EQ(list.clone(), nullptr);
  EXPECT_TRUE(list.addPoint(1, 2, 2));
  EXPECT_EQ(list.kind(0), kGfxMoveTo);
  EXPECT_TRUE(list.addPoint(1, 2, 0));
  EXPECT_EQ(list.kind(1), kGfxLineTo);
  KrPoint pts[7] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}};
  struct Case {
    int32_t count;
    bool bezier;
    bool bezierTo;
  } cases[] = {{0, false, false}, {1, true, false},  {2, false, false}, {3, false, true},
               {4, true, false},  {5, false, false}, {6, false, true},  {7, true, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(list.addPolyBezier(pts, c.count), c.bezier) << c.count;
    EXPECT_EQ(list.addPolyBezierTo(pts, c.count), c.bezierTo) << c.count;
  }
  uint16_t counts[2] = {3, 3};
  EXPECT_FALSE(list.addPolyPolygon(pts, counts, 0));
  EXPECT_FALSE(list.addPolyPolygon(pts, nullptr, 2));
  EXPECT_TRUE(list.addPolyPolygon(pts, counts, 2));
  EXPECT_FALSE(list.addPolyline(nullptr, 3));
  EXPECT_FALSE(list.addPolygon(pts, 0));
  list.clear();
  EXPECT_EQ(list.count(), 0);
  list.clear();
  EXPECT_EQ(list.count(), 0);
}

TEST_F(PenBrushTest, CloneIsIndependentOfItsSource) {
  GfxObjList list;
  KrPoint pts[3] = {{1, 2}, {3, 4}, {5, 6}};
  uint16_t counts[1] = {3};
  list.addPolygon(pts, 3);
  list.addItem28(0, 0, 9, 9, 10.f, 20.f, 1, 1);
  list.addPolyPolygon(pts, counts, 1);
  list.addCloseFigure(1, 1);
  GfxObjList* copy = list.clone();
  ASSERT_NE(copy, nullptr);
  list.clear();
  ASSERT_EQ(copy->count(), 4);
  EXPECT_EQ(copy->kind(0), kGfxPolygon);
  EXPECT_EQ(copy->kind(3), kGfxCloseFigure);
  auto* poly = static_cast<const GfxPointArray*>(copy->entry(0));
  EXPECT_EQ(poly->points[2].y, 6);
  auto* arc = static_cast<const GfxArcEntry*>(copy->entry(1));
  EXPECT_EQ(arc->endAngle, 20.f);
  auto* pp = static_cast<const GfxPolyPolygon*>(copy->entry(2));
  EXPECT_EQ(pp->counts[0], 3);
  EXPECT_EQ(pp->points[1].x, 3);
  delete copy;
}

}  // namespace

// A device settings record starts at 300 by 300 dpi and 100 %.
TEST_F(PenBrushTest, DeviceSettingsDefaults) {
  struct Derived : KrDeviceSettings {
    int32_t own = 7;
  };
  Derived d;
  const KrDeviceSettings& s = d;
  EXPECT_EQ(s.m_nResX, 300);
  EXPECT_EQ(s.m_nResY, 300);
  EXPECT_EQ(s.m_nZoom, 10000);
  EXPECT_EQ(s.m_nWords[0] | s.m_nWords[1], 0);
  for (uint8_t b : s.m_bytes) EXPECT_EQ(b, 0);
}
