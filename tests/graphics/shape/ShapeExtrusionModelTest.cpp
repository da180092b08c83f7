// The extruded body: the camera for each kind of view, the faces and bevels
// built from an outline, visibility, shading and projection, the painted
// body and the flat picture on its face, and hostile records that must stay
// bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/KrTestHeap.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeDraw.h"
#include "graphics/shape/KrShapePaint.h"
#include "graphics/shape/KrShapeRecords.h"
#include "graphics/shape/KrShapeRenderItems.h"
#include "graphics/shape/ShapeContourList.h"
#include "graphics/shape/ShapeExtrusionModel.h"
#include "image/KrDib.h"

namespace {

const ShapeDrawView kView{96, 96, 10000, 1};  // 15 twips a pixel
constexpr int32_t kSide = 240;
constexpr int32_t kOrigin = 80;
const KrRect kBox(0, 0, 1200, 900);  // 80 x 60 pixels at (80, 80)

uint32_t pixel(const KrDib& image, int32_t x, int32_t y) {
  int32_t w = 0, h = 0;
  image.size(&w, &h);
  int32_t stride = image.imageSize() / h;
  uint16_t p = reinterpret_cast<const uint16_t*>(image.bits() + y * stride)[x];
  uint32_t r = ((p >> 11) & 31) * 255 / 31, g = ((p >> 5) & 63) * 255 / 63, b = (p & 31) * 255 / 31;
  return r | (g << 8) | (b << 16);
}
bool white(uint32_t c) { return (c & 0xF0F0F0) == 0xF0F0F0; }

// An outline contour list of closed polygons (each repeated first point
// added, as the outline builder does).
std::unique_ptr<ShapeContourList> contours(const std::vector<std::vector<KrPoint>>& polygons,
                                           int32_t preset = 1) {
  auto list = std::make_unique<ShapeContourList>();
  list->m_nPreset = preset;
  for (const auto& poly : polygons) {
    auto* c = new ShapeContour;
    // Sized once: the engine's arrays grow by a fixed headroom.
    c->m_points.resize(uint32_t((poly.size() + 1) * sizeof(KrPoint)));
    for (size_t i = 0; i < poly.size(); ++i) *c->m_points.elementAt(uint32_t(i)) = poly[i];
    *c->m_points.elementAt(uint32_t(poly.size())) = poly.front();
    c->m_bClosed = true;
    list->add(c);
  }
  return list;
}

std::vector<KrPoint> square(int32_t l, int32_t t, int32_t r, int32_t b) {
  return {{l, t}, {r, t}, {r, b}, {l, b}};
}

struct Body {
  ShapeExtrusion extrusion;
  ShapeExtrusionView view;
  ShapeExtrusionModel model;
  Body() {
    model.m_pExtrusion = &extrusion;
    model.m_pExtrusionView = &view;
  }
  void build(const std::vector<std::vector<KrPoint>>& polygons, int32_t preset = 1,
             bool picture = false, int32_t face = 0x0000FF, int32_t side = 0xFCFCFC) {
    model.clearFaces();
    model.setup(KrRect(-500, -500, 500, 500), 0.0f, KrPoint(0, 0), KrPoint(500, 500));
    auto list = contours(polygons, preset);
    model.buildFaces(list.get(), model.extrusionDepth(), face, side, picture);
  }
};

std::vector<float> depths(const ExtrusionFace& f) {
  std::vector<float> z;
  for (const ExtrusionPoint& p : f.points) z.push_back(p.z);
  return z;
}

// A shape with 3-D records of the given depth (points) and view.
std::unique_ptr<KrShape> solid(int32_t depthPt, bool ooxml, int32_t camera, double rotX,
                               double rotY) {
  auto s = std::make_unique<KrShape>(1);
  s->m_fill.reset(kFillSolid);
  s->m_fill.setColor(0x0000FF);
  s->m_line.m_nStyle = 0;
  s->m_bOoxmlSource = ooxml ? 1 : 0;
  s->m_pExtrusion = new ShapeExtrusion;
  s->m_pExtrusion->m_nFlags |= kExtrusionOn;
  s->m_pExtrusion->m_nBackDepth = depthPt * 12700;
  s->m_pExtrusionView = new ShapeExtrusionView;
  s->m_pExtrusionView->m_nCamera = camera;
  s->m_pExtrusionView->m_dRotationX = rotX;
  s->m_pExtrusionView->m_dRotationY = rotY;
  s->ensureExtrusion();
  return s;
}

void render(KrShape* s, KrDib* image, const KrRect& box = kBox) {
  ASSERT_EQ(image->create(kSide, kSide, 16), 1);
  image->fill(0xFFFFFF, 255);
  s->buildGeometry(box, kView.zoom, kView.resX, kView.resY);
  KrPainter painter;
  ASSERT_TRUE(painter.begin(image));
  s->draw(&kView, &painter, box, kOrigin, kOrigin, 0);
}

class ShapeExtrusionModelTest : public KrTestHeap {};

TEST_F(ShapeExtrusionModelTest, CameraOfEachKindOfView) {
  // The legacy (VML) view with its default viewpoint looks from the upper
  // right; its oblique skew runs along -135 degrees.
  {
    Body b;
    b.model.setup(KrRect(-1200, -750, 1200, 750), 0.0f, KrPoint(0, 0), KrPoint(0, 0));
    const ExtrusionCamera& c = b.model.m_camera;
    EXPECT_NEAR(c.m_eye[0], 1200 + 1968.5039, 0.01);
    EXPECT_NEAR(c.m_eye[1], -1501 * 0.5 - 1968.5039, 0.01);
    EXPECT_NEAR(c.m_eye[2], 14173.229, 0.01);
    EXPECT_EQ(c.m_nProjection, ShapeExtrusionModel::kOblique);
    EXPECT_NEAR(b.model.m_fSkewX, -0.353553, 1e-5);
    EXPECT_NEAR(b.model.m_fSkewY, 0.353553, 1e-5);
    b.view.m_bParallel = 0;
    b.model.setup(KrRect(-1200, -750, 1200, 750), 0.0f, KrPoint(0, 0), KrPoint(0, 0));
    EXPECT_EQ(b.model.m_camera.m_nProjection, ShapeExtrusionModel::kPerspective);
  }
  // DrawingML cameras: legacy presets ignore the shape's turn in the z
  // rotation and the skew direction, the others subtract it.
  struct Row {
    int32_t camera;
    int16_t projection;
    double skewAmount;
    double skewAngle;  // radians, before the shape's turn
    bool legacy;
  } rows[] = {
      {2, ShapeExtrusionModel::kParallel, 0, 0, false},
      {24, ShapeExtrusionModel::kParallel, 0, 0, true},
      {26, ShapeExtrusionModel::kOblique, 50, 3.1415926292538643, true},
      {42, ShapeExtrusionModel::kOblique, 30, -2 * 3.1415926292538643, false},
      {33, ShapeExtrusionModel::kPerspective, 0, 0, true},
      {60, ShapeExtrusionModel::kPerspective, 0, 0, false},
  };
  for (const Row& r : rows) {
    Body b;
    b.view.m_nCamera = r.camera;
    b.view.m_dRotationZ = 10;
    b.model.setup(KrRect(-100, -100, 100, 100), 30.0f, KrPoint(0, 0), KrPoint(0, 0));
    const ExtrusionCamera& c = b.model.m_camera;
    EXPECT_EQ(c.m_nProjection, r.projection) << r.camera;
    EXPECT_DOUBLE_EQ(c.m_dSkewAmount, r.skewAmount) << r.camera;
    double turn = r.legacy || r.skewAmount == 0 ? 0 : 30 * 0.017453292f;
    if (r.skewAmount != 0) EXPECT_NEAR(c.m_dSkewAngle, r.skewAngle - turn, 1e-6) << r.camera;
    double z = r.legacy ? -10 * 0.01745329238474369 : -(30 + 10) * 0.01745329238474369;
    EXPECT_NEAR(c.m_fRotZ, z, 1e-6) << r.camera;
    EXPECT_EQ(b.model.isLegacyView(), r.legacy) << r.camera;
  }
  // "perspectiveFront" with no field of view takes one degree.
  Body b;
  b.view.m_nCamera = 54;
  b.model.setup(KrRect(-100, -100, 100, 100), 0.0f, KrPoint(0, 0), KrPoint(0, 0));
  EXPECT_NEAR(b.model.m_camera.m_eye[2], 9029.341796875 / std::tan(0.017453292f / 2), 1.0);
}

TEST_F(ShapeExtrusionModelTest, DepthAndFreshBounds) {
  Body b;
  EXPECT_EQ(b.model.bounds(), KrRect(32767, 32767, -32767, -32767));
  struct Row {
    int32_t back, fore;
    double depth;
  } rows[] = {{457200, 0, -720}, {0, 12700, 20}, {0, 0, 0}, {1, 12700, -1440.0 / 914400}};
  for (const Row& r : rows) {
    b.extrusion.m_nBackDepth = r.back;
    b.extrusion.m_nForeDepth = r.fore;
    EXPECT_DOUBLE_EQ(b.model.extrusionDepth(), r.depth) << r.back << " " << r.fore;
  }
}

TEST_F(ShapeExtrusionModelTest, InsetMovesEveryEdgeInwards) {
  // An outer outline as the contour list leaves it (orientation -1).
  ExtrusionPoint in[4] = {{0, 0, 0}, {0, 100, 0}, {100, 100, 0}, {100, 0, 0}};
  ExtrusionPoint out[4] = {};
  ASSERT_EQ(ShapeExtrusionModel::insetPolygon(out, in, 10, 4), 1);
  float want[4][2] = {{10, 10}, {10, 90}, {90, 90}, {90, 10}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(out[i].x, want[i][0], 1e-3) << i;
    EXPECT_NEAR(out[i].y, want[i][1], 1e-3) << i;
  }
  EXPECT_TRUE(ShapeExtrusionModel::isInsetValid(out, in, 4));
  // Wider than half the square: the edges turn back.
  ShapeExtrusionModel::insetPolygon(out, in, 60, 4);
  EXPECT_FALSE(ShapeExtrusionModel::isInsetValid(out, in, 4));
  EXPECT_EQ(ShapeExtrusionModel::insetPolygon(out, in, 10, 2), 0);
}

TEST_F(ShapeExtrusionModelTest, BevelsFaceDepthsAndRings) {
  // Bevel 120 twips wide and high on a 1000-twip square, 720 twips deep.
  Body b;
  b.extrusion.m_nBevelTopWidth = b.extrusion.m_nBevelTopHeight = 76200;
  auto build = [&](int32_t preset) {
    b.extrusion.m_nBevelTopPreset = preset;
    b.build({square(-500, -500, 500, 500)});
  };
  build(1);  // angle: one ring from the inset face back to the outline
  ASSERT_EQ(b.model.m_frontGroups.size(), 1u);
  const ExtrusionFace& front = b.model.m_frontGroups[0].faces[0];
  ASSERT_EQ(front.points.size(), 5u);  // closed: the first point again
  for (const ExtrusionPoint& p : front.points) {
    EXPECT_NEAR(std::fabs(p.x), 380, 0.01);
    EXPECT_NEAR(std::fabs(p.y), 380, 0.01);
    EXPECT_FLOAT_EQ(p.z, 0);
  }
  ASSERT_EQ(b.model.m_sideFaces.size(), 8u);  // 4 ring quads, 4 walls
  EXPECT_EQ(depths(b.model.m_sideFaces[0]), (std::vector<float>{0, -120, -120, 0}));
  EXPECT_EQ(depths(b.model.m_sideFaces[4]), (std::vector<float>{-120, -840, -840, -120}));
  EXPECT_FLOAT_EQ(b.model.m_backGroups[0].faces[0].points[0].z, -840);
  EXPECT_EQ(b.model.m_bFrontRecessed, 0);

  build(11);  // slope: the face a whole bevel height back, recessed
  EXPECT_FLOAT_EQ(b.model.m_frontGroups[0].faces[0].points[0].z, -120);
  EXPECT_EQ(b.model.m_bFrontRecessed, 1);

  build(5);  // coolSlant insets the face by half the width
  EXPECT_NEAR(std::fabs(b.model.m_frontGroups[0].faces[0].points[0].x), 440, 0.01);

  // Every profile builds k rings of four quads, then four walls.
  for (int32_t p = 1; p <= 12; ++p) {
    const float *x = nullptr, *y = nullptr;
    int32_t n = 0;
    ASSERT_TRUE(ShapeExtrusionModel::bevelProfile(p, &x, &y, &n));
    build(p);
    EXPECT_EQ(b.model.m_sideFaces.size(), size_t(4 * (n - 1) + 4)) << p;
  }

  // A bevel the outline cannot hold is dropped: the face stays on the
  // outline and the walls start at the front.
  b.extrusion.m_nBevelTopWidth = 600 * 635;
  build(1);
  EXPECT_NEAR(std::fabs(b.model.m_frontGroups[0].faces[0].points[0].x), 500, 0.01);
  EXPECT_EQ(b.model.m_sideFaces.size(), 4u);
  EXPECT_EQ(depths(b.model.m_sideFaces[0]), (std::vector<float>{0, -720, -720, 0}));

  // A picture suppresses bevels.
  b.extrusion.m_nBevelTopWidth = 76200;
  b.model.clearFaces();
  auto list = contours({square(-500, -500, 500, 500)});
  b.model.buildFaces(list.get(), b.model.extrusionDepth(), 0xFF, 0xFCFCFC, true);
  EXPECT_EQ(b.model.m_sideFaces.size(), 4u);
}

TEST_F(ShapeExtrusionModelTest, HolesAndWallColours) {
  // A donut: the front lists the outline in order and the hole reversed;
  // the back is the reverse of both.
  Body b;
  b.build({square(-500, -500, 500, 500), square(-200, -200, 200, 200)}, 23);
  ASSERT_EQ(b.model.m_frontGroups[0].faces.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const auto& f = b.model.m_frontGroups[0].faces[i].points;
    const auto& k = b.model.m_backGroups[0].faces[i].points;
    ASSERT_EQ(f.size(), k.size());
    size_t n = f.size() - 1;
    for (size_t j = 1; j < n; ++j) {
      EXPECT_EQ(f[j].x, k[n - j].x) << i << " " << j;
      EXPECT_EQ(f[j].y, k[n - j].y) << i << " " << j;
    }
  }
  // The walls: the extrusion colour, else the side colour, else the face's.
  struct Row {
    int32_t extrusion, side, want;
  } rows[] = {{0xFCFCFC, 0xFCFCFC, 0x0000FF},
              {0xFCFCFC, 0x00FF00, 0x00FF00},
              {0x123456, 0x00FF00, 0x123456}};
  for (const Row& r : rows) {
    b.extrusion.m_nExtrusionColor = r.extrusion;
    b.build({square(-500, -500, 500, 500)}, 1, false, 0x0000FF, r.side);
    EXPECT_EQ(b.model.m_sideFaces.back().color, r.want) << std::hex << r.extrusion;
  }
}

TEST_F(ShapeExtrusionModelTest, VisibilityShadingAndBounds) {
  // Seen straight on in parallel projection the front shows, the back
  // does not, and the bounds are the outline grown by the margin.
  Body b;
  b.view.m_nSkewAmount = 0;
  b.model.setLights(kExtrusionOn, 50000, 0, 10000, -50000, 0, 10000, b.view.m_dAmbient);
  b.build({square(-500, -500, 500, 500)});
  b.model.computeBounds(true, 30);
  EXPECT_EQ(b.model.m_bFrontVisible, 1);
  EXPECT_EQ(b.model.m_bBackVisible, 0);
  EXPECT_EQ(b.model.bounds(), KrRect(-30, -30, 1030, 1030));
  ASSERT_EQ(b.model.m_projFront.size(), 1u);
  // Lit: ambient 2.026 x 0.305 plus the fill light's share.
  int32_t shaded = b.model.m_projFront[0].color;
  EXPECT_GT(shaded & 0xFF, 0x80);
  EXPECT_LT(shaded & 0xFF, 0xFF);

  // A DrawingML camera brings its own lights and a quarter less diffusity;
  // a metallic surface sets the diffusity to 0.65.
  b.view.m_nCamera = 47;
  b.model.setMaterial(0, 1.0);
  b.build({square(-500, -500, 500, 500)});
  b.model.computeBounds(true, 0);
  EXPECT_DOUBLE_EQ(b.model.m_dDiffusity, 0.75);
  EXPECT_FLOAT_EQ(b.model.m_lightKey[0], -50000);
  b.model.setLights(kExtrusionOn | 4, 0, 0, 10000, 0, 0, 10000, 0.3);
  b.build({square(-500, -500, 500, 500)});
  b.model.computeBounds(true, 0);
  EXPECT_DOUBLE_EQ(b.model.m_dDiffusity, 0.65);

  // Nothing faces the viewer: the bounds stay empty, no margin is added.
  Body back;
  back.view.m_nSkewAmount = 0;
  back.model.setup(KrRect(-500, -500, 500, 500), 0, KrPoint(0, 0), KrPoint(0, 0));
  ExtrusionFaceGroup g;
  ExtrusionFace f;
  f.points = {{0, 0, 0}, {0, 100, 0}, {100, 100, 0}};
  g.faces.push_back(f);
  back.model.m_backGroups.push_back(g);
  back.model.computeBounds(true, 50);
  EXPECT_EQ(back.model.bounds(), KrRect(32767, 32767, -32767, -32767));

  // Side faces come far to near.
  Body turned;
  turned.view.m_dRotationY = 30;
  turned.view.m_dRotationX = -20;
  turned.build({square(-500, -500, 500, 500)});
  turned.model.computeBounds(true, 0);
  ASSERT_GE(turned.model.m_projSides.size(), 2u);
  EXPECT_EQ(turned.model.m_nRenderMode, 0);
}

TEST_F(ShapeExtrusionModelTest, LegacyShapeShowsItsDepth) {
  // The legacy view extrudes towards the upper right: a pixel beyond the
  // box's top-right corner belongs to the body; without depth it is white.
  auto s = solid(36, false, 0, 0, 0);
  ASSERT_TRUE(s->has3D());
  KrDib image;
  render(s.get(), &image);
  uint32_t beyond = pixel(image, kOrigin + 80 + 6, kOrigin - 6);
  EXPECT_FALSE(white(beyond)) << std::hex << beyond;
  EXPECT_FALSE(white(pixel(image, kOrigin + 40, kOrigin + 30)));
  // The faces were painted and consumed; the bounds stay.
  EXPECT_FALSE(s->hasExtrusionFaces());
  EXPECT_LT(s->m_pExtrusionModel->bounds().top, 0);

  // The render probe of the frames draws the body too.
  {
    auto p = solid(36, false, 0, 0, 0);
    KrDib probed;
    ASSERT_EQ(probed.create(kSide, kSide, 16), 1);
    probed.fill(0xFFFFFF, 255);
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&probed));
    KrShapeRenderProbe probe;
    probe.init(p.get());
    ASSERT_NE(probe.collect() & 64, 0u);
    probe.draw(&kView, &painter, kBox, kOrigin, kOrigin, 0);
    EXPECT_FALSE(white(pixel(probed, kOrigin + 80 + 6, kOrigin - 6)));
  }

  auto flat = solid(0, false, 0, 0, 0);
  KrDib image2;
  render(flat.get(), &image2);
  EXPECT_TRUE(white(pixel(image2, kOrigin + 80 + 6, kOrigin - 6)));
  EXPECT_FALSE(white(pixel(image2, kOrigin + 40, kOrigin + 30)));

  // No fill: the front and back faces are not painted, the sides are.
  auto hollow = solid(36, false, 0, 0, 0);
  hollow->m_fill.reset(kFillNone);
  hollow->m_line.m_nStyle = 1;
  KrDib image3;
  render(hollow.get(), &image3);
  EXPECT_TRUE(white(pixel(image3, kOrigin + 40, kOrigin + 30)));

  // Wire frame: outlines only.
  auto wire = solid(36, false, 0, 0, 0);
  wire->m_pExtrusionView->m_nRenderMode = 1;
  KrDib image4;
  render(wire.get(), &image4);
  EXPECT_TRUE(white(pixel(image4, kOrigin + 40, kOrigin + 30)));
}

TEST_F(ShapeExtrusionModelTest, FlatPictureMappedOnTurnedFace) {
  // A turned DrawingML body with depth (mode 2): the sides are painted and
  // the flat shape, in its own unshaded colour, lies on the front face.
  auto s = solid(30, true, 55, 10, 40);
  ASSERT_EQ(s->drawMode3D(), 2);
  KrDib image;
  render(s.get(), &image);
  uint32_t centre = pixel(image, kOrigin + 40, kOrigin + 30);
  EXPECT_EQ(centre & 0xF8F8F8, 0x0000F8u) << std::hex << centre;
  // The same view unturned draws the flat shape only (mode 1).
  auto front = solid(30, true, 55, 0, 0);
  ASSERT_EQ(front->drawMode3D(), 1);
  KrDib image2;
  render(front.get(), &image2);
  EXPECT_EQ(pixel(image2, kOrigin + 40, kOrigin + 30) & 0xF8F8F8, 0x0000F8u);
  EXPECT_TRUE(white(pixel(image2, kOrigin + 80 + 6, kOrigin - 6)));
}

TEST_F(ShapeExtrusionModelTest, HostileRecordsStayBounded) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    const char* name;
    int32_t back, bevelW, bevelH, fov, skew, camera, viewZ;
    double rot;
  } rows[] = {
      {"huge depth", INT32_MAX, 0, 0, 0, 50, 0, 9000000, 20},
      {"huge bevel", 12700, INT32_MAX, INT32_MAX, 0, 50, 0, 9000000, 20},
      {"nan turn", 12700, 0, 0, 0, 50, 0, 9000000, nan},
      {"field of view 360", 12700, 0, 0, 360, 0, 60, 9000000, 20},
      {"skew amount max", 12700, 0, 0, 0, INT32_MAX, 0, 9000000, 0},
      {"eye behind the body", 457200, 0, 0, 0, 0, 0, -9000000, 0},
      {"eye on the front", 457200, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    auto s = solid(0, true, r.camera, r.rot, r.rot);
    s->m_pExtrusion->m_nBackDepth = r.back;
    s->m_pExtrusion->m_nBevelTopPreset = 3;
    s->m_pExtrusion->m_nBevelTopWidth = r.bevelW;
    s->m_pExtrusion->m_nBevelTopHeight = r.bevelH;
    s->m_pExtrusionView->m_nFieldOfView = r.fov;
    s->m_pExtrusionView->m_nSkewAmount = r.skew;
    s->m_pExtrusionView->m_nViewpointZ = r.viewZ;
    if (std::string(r.name).find("eye") != std::string::npos) s->m_pExtrusionView->m_bParallel = 0;
    KrDib image;
    render(s.get(), &image);
    KrRect b = s->m_pExtrusionModel->bounds();
    EXPECT_GE(b.left, -100000000 - 2000) << r.name;
    EXPECT_LE(b.right, 100000000 + 2000) << r.name;
  }
  // A bevel on 500 polygons bevels every one of them.
  Body many;
  many.extrusion.m_nBevelTopPreset = 1;
  many.extrusion.m_nBevelTopWidth = many.extrusion.m_nBevelTopHeight = 12700;
  std::vector<std::vector<KrPoint>> polys;
  for (int32_t i = 0; i < 500; ++i) {
    int32_t x = (i % 25) * 200, y = (i / 25) * 200;
    polys.push_back(square(x, y, x + 150, y + 150));
  }
  many.build(polys);
  ASSERT_EQ(many.model.m_frontGroups[0].faces.size(), 500u);
  float left = 1e9f;
  for (const ExtrusionPoint& p : many.model.m_frontGroups[0].faces[499].points) {
    left = std::min(left, p.x);
  }
  EXPECT_NEAR(left, 4800 + 20, 0.01);
  EXPECT_EQ(many.model.m_sideFaces.size(), 500u * 8);
  // An outline past the body's point cap keeps no faces.
  Body big;
  std::vector<KrPoint> ring;
  for (int32_t i = 0; i < 600000; ++i) {
    double a = i * 6.283185307179586 / 600000;
    ring.push_back(KrPoint(std::cos(a) * 1e6, std::sin(a) * 1e6));
  }
  big.build({ring});
  EXPECT_TRUE(big.model.overCap());
  EXPECT_TRUE(big.model.m_frontGroups.empty());
  EXPECT_TRUE(big.model.m_sideFaces.empty());
}

}  // namespace

// --- reviewed references: bodies of each kind of view at two zooms ---
#include <png.h>

#include <cstdlib>

namespace {

struct SolidCase {
  const char* name;
  int32_t preset;
  bool ooxml;
  int32_t camera, bevel, render;
  double rotX, rotY;
  int32_t zoom;
};

class ExtrusionReferenceTest : public KrTestHeap,
                               public ::testing::WithParamInterface<SolidCase> {};

// The body of a reference case: a blue shape with a dark line and depth.
void makeSolid(KrShape& s, const SolidCase& c) {
  s.m_bOoxmlSource = c.ooxml ? 1 : 0;
  s.m_fill.reset(kFillSolid);
  s.m_fill.setColor(0x30A0F0);
  s.m_line.m_nWidth = 30;
  s.m_line.m_crColor = 0x202020;
  s.m_pExtrusion = new ShapeExtrusion;
  s.m_pExtrusion->m_nFlags |= kExtrusionOn;
  s.m_pExtrusion->m_nBackDepth = 36 * 12700;
  s.m_pExtrusion->m_nBevelTopPreset = c.bevel;
  s.m_pExtrusion->m_nBevelTopWidth = s.m_pExtrusion->m_nBevelTopHeight = c.bevel ? 6 * 12700 : 0;
  s.m_pExtrusionView = new ShapeExtrusionView;
  s.m_pExtrusionView->m_nCamera = c.camera;
  s.m_pExtrusionView->m_nRenderMode = c.render;
  s.m_pExtrusionView->m_dRotationX = c.rotX;
  s.m_pExtrusionView->m_dRotationY = c.rotY;
  s.ensureExtrusion();
}

TEST_P(ExtrusionReferenceTest, MatchesTheReviewedImage) {
  const SolidCase& c = GetParam();
  KrShape s(c.preset);
  makeSolid(s, c);
  ShapeDrawView view{96, 96, c.zoom, 1};
  const KrRect box(0, 0, 1800, 1200);
  const int32_t margin = 80 * c.zoom / 10000;
  int32_t w = 1800 * c.zoom / 150000 + 2 * margin, h = 1200 * c.zoom / 150000 + 2 * margin;
  KrDib image;
  ASSERT_EQ(image.create(w, h, 16), 1);
  image.fill(0xFFFFFF, 255);
  s.buildGeometry(box, view.zoom, view.resX, view.resY);
  {
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&image));
    s.draw(&view, &painter, box, margin, margin, 0);
  }
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      uint32_t p = pixel(image, x, y);
      uint8_t* q = &rgb[(size_t(y) * w + x) * 3];
      q[0] = uint8_t(p & 255), q[1] = uint8_t((p >> 8) & 255), q[2] = uint8_t((p >> 16) & 255);
    }
  }
  std::string path = std::string(KR_SHAPE_REF_DIR) + "/solid_" + c.name + ".png";
  png_image io{};
  io.version = PNG_IMAGE_VERSION;
  if (std::getenv("KR_WRITE_SHAPE_REFS") != nullptr) {
    io.width = static_cast<png_uint_32>(w);
    io.height = static_cast<png_uint_32>(h);
    io.format = PNG_FORMAT_RGB;
    ASSERT_TRUE(png_image_write_to_file(&io, path.c_str(), 0, rgb.data(), 0, nullptr));
    return;
  }
  ASSERT_TRUE(png_image_begin_read_from_file(&io, path.c_str())) << path;
  io.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> ref(PNG_IMAGE_SIZE(io));
  ASSERT_TRUE(png_image_finish_read(&io, nullptr, ref.data(), 0, nullptr));
  ASSERT_EQ(int32_t(io.width), w);
  ASSERT_EQ(int32_t(io.height), h);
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

const SolidCase kSolids[] = {{"legacy_box", 1, false, 0, 0, 0, 0, 0, 10000},
    {"legacy_box_2x", 1, false, 0, 0, 0, 0, 0, 20000},
    {"legacy_turned_ellipse", 3, false, 0, 0, 0, -25, 35, 10000},
    {"bevel_circle", 1, true, 55, 3, 0, -20, 30, 10000},
    {"bevel_circle_2x", 1, true, 55, 3, 0, -20, 30, 20000},
    {"front_mapped", 1, true, 55, 0, 0, 10, 40, 10000},
    {"front_mapped_2x", 1, true, 55, 0, 0, 10, 40, 20000},
    {"wire_frame", 1, false, 0, 0, 1, 20, -30, 10000}};

INSTANTIATE_TEST_SUITE_P(Solids, ExtrusionReferenceTest, ::testing::ValuesIn(kSolids),
                         [](const auto& info) { return std::string(info.param.name); });

// The body's offscreen copy against the body drawn directly: same pixels
// on a striped background, with the rectangle off the pixel grid; the copy
// is kept for a repaint and made again for a new zoom, size, place or
// record.
class ExtrusionCopyTest : public KrTestHeap, public ::testing::WithParamInterface<SolidCase> {
 protected:
  static constexpr int32_t kW = 460, kH = 420;
  static void background(KrDib* image) {
    ASSERT_EQ(image->create(kW, kH, 16), 1);
    image->fill(0xFFFFFF, 255);
    KrPainter painter;
    ASSERT_TRUE(painter.begin(image));
    KrBrush brush(0x40C080u);
    KrPen pen(1, 1, 0x40C080u);
    painter.selectBrush(&brush);
    painter.selectPen(&pen);
    for (int32_t x = 0; x < kW; x += 16) painter.rectangle(x, 0, x + 8, kH);
    painter.m_pPen = nullptr;
    painter.m_pBrush = nullptr;
  }
  // Pixels further apart than rounding in one channel, and the largest gap.
  static int32_t differing(const KrDib& a, const KrDib& b, int32_t* worst) {
    int32_t n = 0;
    *worst = 0;
    for (int32_t y = 0; y < kH; ++y) {
      for (int32_t x = 0; x < kW; ++x) {
        uint32_t p = pixel(a, x, y), q = pixel(b, x, y);
        int32_t gap = 0;
        for (int k = 0; k < 24; k += 8) {
          gap = std::max(gap, std::abs(int32_t((p >> k) & 255) - int32_t((q >> k) & 255)));
        }
        *worst = std::max(*worst, gap);
        if (gap != 0) ++n;
      }
    }
    return n;
  }
  static void direct(KrShape* s, const ShapeDrawView& view, const KrRect& rect, KrDib* image,
                     uint16_t painterFlags = 0) {
    background(image);
    s->buildGeometry(rect, view.zoom, view.resX, view.resY);
    KrPainter painter;
    ASSERT_TRUE(painter.begin(image));
    painter.m_nFlags |= painterFlags;
    s->drawBody(&view, &painter, rect, 13, 70, 0);
  }
  static void copied(KrShape* s, const ShapeDrawView& view, const KrRect& rect, KrDib* image,
                     uint16_t painterFlags = 0) {
    background(image);
    KrPainter painter;
    ASSERT_TRUE(painter.begin(image));
    painter.m_nFlags |= painterFlags;
    s->draw(&view, &painter, rect, 13, 70, 0);
  }
};

TEST_P(ExtrusionCopyTest, PaintsTheDirectDrawsPixels) {
  const SolidCase& c = GetParam();
  const ShapeDrawView view{96, 96, c.zoom, 1};
  const KrRect rect(457, 303, 457 + 1800, 303 + 1200);
  KrShape reference(c.preset), s(c.preset);
  makeSolid(reference, c);
  makeSolid(s, c);
  KrDib want, got, again;
  direct(&reference, view, rect, &want);
  s.buildGeometry(rect, view.zoom, view.resX, view.resY);
  copied(&s, view, rect, &got);
  ASSERT_NE(s.m_pRenderItems, nullptr) << c.name;
  ASSERT_NE(s.m_pRenderItems->itemOfKind(1), nullptr) << c.name;
  int32_t worst = 0;
  int32_t off = differing(want, got, &worst);
  // Only anti-aliased edges, blended in another order, may differ by a
  // shade or two.
  EXPECT_LE(off, kW * kH / 400) << c.name;
  EXPECT_LE(worst, 24) << c.name;
  // A repaint draws the kept copy: no faces are built for it.
  ShapeRenderItemList* kept = s.m_pRenderItems;
  copied(&s, view, rect, &again);
  EXPECT_EQ(s.m_pRenderItems, kept) << c.name;
  EXPECT_FALSE(s.hasExtrusionFaces()) << c.name;
  EXPECT_EQ(differing(got, again, &worst), 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Solids, ExtrusionCopyTest, ::testing::ValuesIn(kSolids),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExtrusionCopyTest, IsMadeAgainForANewViewPlaceSizeOrRecord) {
  const SolidCase c = kSolids[3];  // bevel_circle
  const ShapeDrawView view{96, 96, 10000, 1};
  const KrRect rect(457, 303, 457 + 1800, 303 + 1200);
  struct Row {
    const char* name;
    ShapeDrawView view;
    KrRect rect;
    void (*change)(KrShape*);
    uint16_t painterFlags = 0;
    // Faces left built for the first rectangle when the second is painted.
    bool staleFaces = false;
  } rows[] = {
      {"zoom", {96, 96, 12500, 1}, rect, nullptr},
      {"resolution", {120, 96, 10000, 1}, rect, nullptr},
      {"moved by a fraction of a pixel", view, KrRect(464, 303, 464 + 1800, 303 + 1200), nullptr},
      {"resized", view, KrRect(457, 303, 457 + 1500, 303 + 1200), nullptr},
      {"resized, faces of the old size", view, KrRect(457, 303, 457 + 1500, 303 + 1200), nullptr,
       0, true},
      {"fill", view, rect, [](KrShape* s) { s->m_fill.setColor(0x2020C0); }},
      {"depth", view, rect, [](KrShape* s) { s->m_pExtrusion->m_nBackDepth = 12 * 12700; }},
      {"bevel", view, rect, [](KrShape* s) { s->m_pExtrusion->m_nBevelTopPreset = 7; }},
      {"camera turn", view, rect, [](KrShape* s) { s->m_pExtrusionView->m_dRotationY = -10; }},
      {"rotation", view, rect, [](KrShape* s) { s->m_nRotation = 30; }},
      {"silhouette paint", view, rect, nullptr, kPainterSilhouette},
  };
  for (const Row& r : rows) {
    KrShape s(c.preset), fresh(c.preset);
    makeSolid(s, c);
    makeSolid(fresh, c);
    KrDib first, got, want;
    s.buildGeometry(rect, view.zoom, view.resX, view.resY);
    copied(&s, view, rect, &first);
    ASSERT_NE(s.m_pRenderItems, nullptr) << r.name;
    int32_t before[10];
    std::copy(s.m_pRenderItems->m_words, s.m_pRenderItems->m_words + 10, before);
    if (r.change != nullptr) {
      r.change(&s);
      r.change(&fresh);
    }
    const KrRect& built = r.staleFaces ? rect : r.rect;
    s.buildGeometry(built, r.view.zoom, r.view.resX, r.view.resY);
    copied(&s, r.view, r.rect, &got, r.painterFlags);
    ASSERT_NE(s.m_pRenderItems, nullptr) << r.name;
    EXPECT_FALSE(std::equal(before, before + 10, s.m_pRenderItems->m_words)) << r.name;
    direct(&fresh, r.view, r.rect, &want, r.painterFlags);
    int32_t worst = 0;
    EXPECT_GT(differing(first, got, &worst), 0) << r.name;
    EXPECT_LE(differing(want, got, &worst), kW * kH / 400) << r.name;
    EXPECT_LE(worst, 24) << r.name;
  }
}

TEST_F(ExtrusionCopyTest, BodyLargerThanTheScreenIsDrawnDirectly) {
  // On a 100 x 100 screen the body gets no copy: the model is held for the
  // paint, the driver releases it and draws the body itself.
  KrEngineContext* ctx = KrGetContext();
  ASSERT_NE(ctx, nullptr);
  int32_t savedW = ctx->m_nCurScreenWidth, savedH = ctx->m_nCurScreenHeight;
  ctx->m_nCurScreenWidth = ctx->m_nCurScreenHeight = 100;
  struct Restore {
    KrEngineContext* c;
    int32_t w, h;
    ~Restore() { c->m_nCurScreenWidth = w, c->m_nCurScreenHeight = h; }
  } restore{ctx, savedW, savedH};
  const SolidCase c = kSolids[3];
  const ShapeDrawView view{96, 96, 10000, 1};
  const KrRect rect(457, 303, 457 + 1800, 303 + 1200);
  KrShape s(c.preset), fresh(c.preset);
  makeSolid(s, c);
  makeSolid(fresh, c);
  s.buildGeometry(rect, view.zoom, view.resX, view.resY);
  EXPECT_EQ(s.prepareEffectItems(&view, nullptr, rect, 0), 0);
  EXPECT_EQ(s.m_pExtrusionModel->m_bHold, 1);
  EXPECT_EQ(s.m_pRenderItems, nullptr);
  // Held, the faces outlast a clear.
  s.m_pExtrusionModel->clearFaces();
  EXPECT_TRUE(s.hasExtrusionFaces());
  KrDib got, want;
  copied(&s, view, rect, &got);
  EXPECT_EQ(s.m_pExtrusionModel->m_bHold, 0);
  EXPECT_EQ(s.m_pRenderItems, nullptr);
  EXPECT_FALSE(s.hasExtrusionFaces());  // consumed by the direct draw
  direct(&fresh, view, rect, &want);
  int32_t worst = 0;
  EXPECT_EQ(differing(want, got, &worst), 0);
}

}  // namespace
