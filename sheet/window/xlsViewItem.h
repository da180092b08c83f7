// View items and the view controller. A view item stands for a touchable or
// selectable part of a view (a cell, a header, a column edge); the view
// controller groups the items of one view, takes the window's messages and
// tells its listeners what changed.
#pragma once

#include <cstdint>
#include <vector>

#include "common/text/KrString.h"
#include "sheet/window/xlsWindow.h"
#include "sheet/base/xlsCollection.h"

class xlsRange;
class xlsSheetView;
class xlsViewController;
class xlsWndContainer;

class xlsViewItem : public xlsObj {
 public:
  static constexpr int32_t kClassId = 45;
  xlsViewItem(xlsViewController* controller, int16_t kind, uint8_t flags);
  const char* getClassName() const override { return "xlsViewItem"; }
  bool isKindOf(int32_t id) const override { return id == kClassId || id == xlsObj::kClassId; }

  int16_t getKind() const { return kind_; }
  uint8_t getFlagA() const { return flagA_; }
  uint8_t getFlagB() const { return flagB_; }
  void setFlagA(uint8_t v) { flagA_ = v; }
  void setFlagB(uint8_t v) { flagB_ = v; }
  void setFlags(uint8_t v) { flagA_ = flagB_ = v; }
  xlsViewController* getController() const { return controller_; }
  // The window's state queries, through the controller (false without one).
  bool windowState(int32_t which) const;
  // A byte of the engine's settings (the sheet frame's) is set.
  static bool isEngineFlagSet(int32_t which);

  // The touch protocol; the base claims nothing.
  virtual bool hitTest(int32_t x, int32_t y) {
    (void)x, (void)y;
    return false;
  }
  virtual bool press(int32_t x, int32_t y) {
    (void)x, (void)y;
    return false;
  }
  virtual bool begin(int32_t x, int32_t y) {
    (void)x, (void)y;
    return false;
  }
  virtual bool move(int32_t x, int32_t y) {
    (void)x, (void)y;
    return false;
  }
  virtual bool end(int32_t x, int32_t y) {
    (void)x, (void)y;
    return false;
  }
  // A double tap, or the item's own action.
  virtual bool action(int32_t x, int32_t y) {
    (void)x, (void)y;
    return false;
  }
  // While the item drags, the view scrolled itself by a line toward the
  // point: the scroll codes of each direction (0 where it did not move).
  virtual void autoScrolled(int32_t colCode, int32_t rowCode) { (void)colCode, (void)rowCode; }
  // The range the item drags from, when it keeps one of its own: its first
  // cell anchors the auto-scroll. False: the selection's first range does.
  virtual bool heldRange(xlsRange* out) const {
    (void)out;
    return false;
  }
  // Flag A allows auto-scroll in columns, flag B in rows.
  bool tracksColumns() const { return flagA_ != 0; }
  bool tracksRows() const { return flagB_ != 0; }

 protected:
  xlsViewController* controller_;  // borrowed
  int16_t kind_;
  uint8_t flagA_, flagB_;
  int32_t words_[3] = {0, 0, 0};
};

// What the controller's listeners hear: the first kind answers a question
// (any true answer counts), the second is told of an edit event.
class xlsViewListener2 {
 public:
  virtual ~xlsViewListener2() = default;
  virtual bool onAsk(int32_t argument) {
    (void)argument;
    return false;
  }
  virtual void onTell(int32_t argument, const KrString& text, int32_t a, int32_t b) {
    (void)argument, (void)text, (void)a, (void)b;
  }
};

class xlsViewController : public xlsObj, public xlsWndHandler {
 public:
  static constexpr int32_t kClassId = 41;
  explicit xlsViewController(xlsSheetView* view);
  ~xlsViewController() override;
  xlsViewController(const xlsViewController&) = delete;
  xlsViewController& operator=(const xlsViewController&) = delete;
  const char* getClassName() const override { return "xlsObj"; }
  bool isKindOf(int32_t id) const override { return id == kClassId || id == xlsObj::kClassId; }

  xlsSheetView* getView() const { return view_; }
  xlsWndContainer* getWindow() const { return window_; }
  xlsViewItem* getCurrentItem() const { return current_; }
  xlsViewItem* getRootItem() const { return root_; }
  void setCurrentItem(xlsViewItem* item) { current_ = item != nullptr ? item : root_; }

  void addListenerA(xlsViewListener2* listener);
  void addListenerB(xlsViewListener2* listener);
  void notifyA(int32_t argument);
  bool anyListenerA(int32_t argument);
  void notifyB(int32_t argument, const KrString& text, int32_t a, int32_t b);
  // A change of the enabled state is posted to the host (6 enabled, 5
  // disabled) once.
  void setEnabled(bool enabled);
  bool isEnabled() const { return enabled_ != 0; }
  bool isVisible() const { return visible_ != 0; }

  // xlsWndHandler: the base handles nothing.
  int32_t onKeyDown(int32_t, int32_t) override { return 0; }
  int32_t onChar(int32_t) override { return 0; }
  int32_t onPointer(int32_t, int32_t, int32_t, int32_t) override { return 0; }

 protected:
  xlsSheetView* view_;       // borrowed
  xlsWndContainer* window_;  // borrowed: the view's owner
  xlsViewItem* current_;     // borrowed (one of the items, the root at least)
  xlsViewItem* root_;        // owned
  uint8_t enabled_ = 0;
  uint8_t visible_ = 1;
  std::vector<xlsViewListener2*> listenersA_;  // borrowed
  std::vector<xlsViewListener2*> listenersB_;  // borrowed
};

// A list of views with one word of its own.
class xlsViewList : public xlsCollection {
 public:
  int32_t getWord() const { return word_; }
  void setWord(int32_t v) { word_ = v; }

 private:
  int32_t word_ = 0;
};

// Where the sheet controllers' host notices go (the viewer installs the
// poster; null: nowhere): the core notice codes, and the switch of the
// host's cell-reference selection for formulas.
using xlsControllerNoticeHook = void (*)(int32_t code, int32_t value);
void xlsSetControllerNoticeHook(xlsControllerNoticeHook hook);
void xlsPostControllerNotice(int32_t code, int32_t value);
// The notice codes: core notify (value: its code), formula selection
// (value: 1 on, 0 off).
constexpr int32_t kControllerCoreNotify = 1;
constexpr int32_t kControllerFormulaSelection = 2;
