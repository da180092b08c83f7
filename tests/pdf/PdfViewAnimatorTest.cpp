// Scrolls, flings and eased zooms of the view animator against the motion
// equations, driven by a clock of the test's own.
#include <gtest/gtest.h>

#include <vector>

#include "pdf/viewer/PdfViewAnimator.h"

namespace {

uint32_t g_now = 1000;
uint32_t Clock() { return g_now; }

class Target : public PdfAnimatorTarget {
 public:
  bool animatorScrollBy(int32_t dx, int32_t dy, int32_t kind) override {
    kinds.push_back(kind);
    if (refuse) return false;
    x -= dx, y -= dy;
    return true;
  }
  float animatorZoom() override { return zoom; }
  void animatorSetZoom(float z, int32_t, int32_t, bool last) override {
    zoom = z;
    lastSeen = last;
    ++zooms;
  }
  bool animatorEasesZoom() override { return eases; }
  bool animatorSwitchLayout(float) override {
    if (switches <= 0) return false;
    --switches;
    return true;
  }
  void animatorHold(bool on) override { held = on; }
  int32_t x = 0, y = 0;
  float zoom = 100;
  bool eases = true, refuse = false, held = false, lastSeen = false;
  int32_t zooms = 0, switches = 0;
  std::vector<int32_t> kinds;
};

TEST(PdfViewAnimatorTest, FlingsHoldTheirSpeedBetweenLimits) {
  struct Case {
    int32_t vx, vy;
    float coeffX, coeffY;
    int32_t duration, finalX, finalY;
  } cases[] = {
      // 11 raised to 50: the velocity becomes (45, 0); 50^2 / 3706 rounds to no distance.
      {10, 0, 0.9f, 0, 26, 0, 0},
      // 10001 held to 4000: (2399, 3199), 4316 pixels.
      {6000, 8000, 2399 / 4000.0f, 3199 / 4000.0f, 2158, 2589, 3452},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.vx << "," << c.vy);
    PdfScroller s;
    s.fling(0, 0, c.vx, c.vy, -100000, 100000, -100000, 100000, 0);
    EXPECT_NEAR(s.coeffX, c.coeffX, 1e-4);
    EXPECT_NEAR(s.coeffY, c.coeffY, 1e-4);
    EXPECT_EQ(s.duration, c.duration);
    EXPECT_EQ(s.finalX, c.finalX);
    EXPECT_EQ(s.finalY, c.finalY);
    // The motion ends on its final point.
    for (uint32_t t = 0; s.computeOffset(t); t += 16) {
    }
    EXPECT_EQ(s.currX, c.finalX);
    EXPECT_EQ(s.currY, c.finalY);
  }
  // Bounds stop a fling early.
  PdfScroller s;
  s.fling(0, 0, 0, 3000, 0, 0, 0, 200, 0);
  EXPECT_EQ(s.finalY, 200);
  s.computeOffset(s.duration / 2);
  EXPECT_LE(s.currY, 200);
}

TEST(PdfViewAnimatorTest, ScrollsFollowTheViscousCurve) {
  PdfScroller s;
  s.startScroll(0, 0, 0, 500, 500, 0);
  EXPECT_NEAR(s.viscous(1.0f), 1.0f, 1e-6);
  ASSERT_TRUE(s.computeOffset(250));
  EXPECT_NEAR(s.currY, 485, 1);
  ASSERT_TRUE(s.computeOffset(500));
  EXPECT_EQ(s.currY, 500);
  EXPECT_FALSE(s.computeOffset(501));
}

TEST(PdfViewAnimatorTest, StepsMoveTheTargetUntilTheMotionEnds) {
  Target t;
  PdfViewAnimator a(&t);
  a.clock = Clock;
  g_now = 1000;
  a.startScroll(0, 300, 400);
  EXPECT_TRUE(a.isRunning());
  EXPECT_TRUE(t.held);
  for (int i = 0; i < 40 && a.isRunning(); ++i) {
    g_now += 16;
    a.step();
  }
  EXPECT_FALSE(a.isRunning());
  EXPECT_FALSE(t.held);
  EXPECT_EQ(t.y, 300);
  ASSERT_GE(t.kinds.size(), 3u);
  EXPECT_EQ(t.kinds.front(), 1);
  EXPECT_EQ(t.kinds[1], 2);
  EXPECT_EQ(t.kinds.back(), 3);
  // A motion along both axes reaches both ends exactly.
  Target c;
  PdfViewAnimator d(&c);
  d.clock = Clock;
  d.startScroll(40, 300, 400);
  for (int i = 0; i < 40 && d.isRunning(); ++i) {
    g_now += 16;
    d.step();
  }
  EXPECT_EQ(c.x, 40);
  EXPECT_EQ(c.y, 300);
  // A target that cannot move stops the animation.
  Target stuck;
  stuck.refuse = true;
  PdfViewAnimator b(&stuck);
  b.clock = Clock;
  b.startScroll(100, 0, 400);
  g_now += 100;
  b.step();
  EXPECT_FALSE(b.isRunning());
}

TEST(PdfViewAnimatorTest, ZoomsEaseOverTheirTimeOrJumpAtOnce) {
  Target t;
  PdfViewAnimator a(&t);
  a.clock = Clock;
  g_now = 5000;
  a.startZoom(200, 10, 20);
  std::vector<float> zooms;
  for (int i = 0; i < 40 && a.isRunning(); ++i) {
    g_now += 25;
    a.step();
    zooms.push_back(t.zoom);
  }
  EXPECT_FALSE(a.isRunning());
  EXPECT_FLOAT_EQ(t.zoom, 200);
  EXPECT_TRUE(t.lastSeen);
  // Rising all the way, done by 375 ms.
  EXPECT_GT(zooms.size(), 3u);
  EXPECT_LE(zooms.size(), 15u);
  for (size_t i = 1; i < zooms.size(); ++i) EXPECT_GE(zooms[i], zooms[i - 1]);
  // Without easing the first step lands.
  Target j;
  j.eases = false;
  PdfViewAnimator b(&j);
  b.clock = Clock;
  b.startZoom(50, 0, 0);
  b.step();
  EXPECT_FALSE(b.isRunning());
  EXPECT_FLOAT_EQ(j.zoom, 50);
  EXPECT_EQ(j.zooms, 1);
}

TEST(PdfViewAnimatorTest, AStepThatSwitchesTheLayoutAppliesNoZoom) {
  Target t;
  t.eases = false;
  t.switches = 1;
  PdfViewAnimator a(&t);
  a.clock = Clock;
  a.startZoom(300, 0, 0);
  a.step();  // the layout changed: the zoom waits for the next step
  EXPECT_TRUE(a.isRunning());
  EXPECT_EQ(t.zooms, 0);
  a.step();
  EXPECT_FALSE(a.isRunning());
  EXPECT_FLOAT_EQ(t.zoom, 300);
}

}  // namespace

