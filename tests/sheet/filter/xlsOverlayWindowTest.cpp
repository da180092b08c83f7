// The overlay-window list routes pointer messages: press, move, release
// reach a window as down, drag, up; press then release as down, click; the
// second kind of press never makes a click or a drag; a captured window
// keeps the messages while its hit test holds; a message no window takes
// answers 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet/filter/xlsOverlayWindow.h"

namespace {

class Recorder : public xlsOverlayWindow {
 public:
  explicit Recorder(const KrRect& r, bool sticky = false) : m_sticky(sticky) { rect = r; }
  int32_t hit(const xlsOverlayMessage& m) override {
    return m_sticky && !log.empty() ? 1 : xlsOverlayWindow::hit(m);
  }
  int32_t onMouseLButtonDown(const xlsOverlayMessage&) override { return note("down"); }
  int32_t onMouseLButtonUp(const xlsOverlayMessage&) override { return note("up"); }
  int32_t onMouseLButtonClick(const xlsOverlayMessage&) override { return note("click"); }
  int32_t onMouseMove(const xlsOverlayMessage&) override { return note("move"); }
  int32_t onMouseDrag(const xlsOverlayMessage&) override { return note("drag"); }
  std::string log;

 private:
  int32_t note(const char* what) {
    log += std::string(log.empty() ? "" : " ") + what;
    return 1;
  }
  bool m_sticky;
};

xlsOverlayMessage At(int32_t id, int32_t x, int32_t y) {
  xlsOverlayMessage m;
  m.id = id;
  m.x = x;
  m.y = y;
  return m;
}

constexpr int32_t kPress = xlsOverlayMessage::kPress, kMove = xlsOverlayMessage::kMove,
                  kRelease = xlsOverlayMessage::kRelease, kPress2 = xlsOverlayMessage::kPress2;

TEST(OverlayWindowList, MessagesBecomeDownDragUpOrClick) {
  const struct {
    std::vector<int32_t> ids;
    const char* log;
  } cases[] = {
      {{kPress, kMove, kRelease}, "down drag up"},
      {{kPress, kRelease}, "down click"},
      {{kPress2, kRelease}, "down up"},
      {{kPress2, kMove, kRelease}, "down move up"},
      {{kMove, kMove}, "move move"},
  };
  for (const auto& c : cases) {
    Recorder w(KrRect{10, 10, 20, 20});
    xlsOverlayWindowList list;
    list.add(&w);
    for (int32_t id : c.ids) EXPECT_EQ(list.dispatch(At(id, 20, 10)), 1);  // edges count
    EXPECT_EQ(w.log, c.log);
  }
}

TEST(OverlayWindowList, TheFirstWindowHitTakesTheMessageAndACapturedOneKeepsIt) {
  Recorder a(KrRect{0, 0, 10, 10}), b(KrRect{5, 5, 30, 30}, true);
  xlsOverlayWindowList list;
  EXPECT_EQ(list.add(&a), &a);
  list.add(&b);
  list.add(&a);  // once only
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(list.dispatch(At(kPress, 50, 50)), 0);  // nobody
  EXPECT_EQ(list.captured(), nullptr);
  EXPECT_EQ(list.dispatch(At(kPress, 7, 7)), 1);  // both hit: the first in the list
  EXPECT_EQ(a.log, "down");
  EXPECT_EQ(list.dispatch(At(kPress, 20, 20)), 1);  // a misses: b from now on
  EXPECT_EQ(list.captured(), &b);
  EXPECT_EQ(list.dispatch(At(kMove, 200, 200)), 1);  // b's hit keeps holding
  EXPECT_EQ(list.dispatch(At(kRelease, 3, 3)), 1);
  EXPECT_EQ(b.log, "down drag up");
  EXPECT_EQ(a.log, "down");
  EXPECT_EQ(list.remove(&b), 1);
  EXPECT_EQ(list.captured(), nullptr);
  EXPECT_EQ(list.remove(&b), 0);
  EXPECT_EQ(list.popLast(), nullptr);  // a single window stays
  EXPECT_EQ(list.find(&a), 0);
  list.clear();
  EXPECT_EQ(list.count(), 0);
}

}  // namespace
