// The small window framework the sheet document window stands on: window
// objects that answer an is-kind-of test by number, windows that own a
// container, and the container that holds the view, the client size, the
// pointer and focus state and the system-colour table. Messages follow a
// desktop windowing system: 256 key down, 257 key up, 512 pointer move, 513
// button down, 514 button up, 515 double click; keys are virtual-key codes.
#pragma once

#include <cstdint>
#include <vector>

#include "common/KrRect.h"

class xlsPalette;
class xlsSheetView;

// Window kinds answered by `isKindOf`.
enum : int32_t {
  kWndKindObject = 40,
  kWndKindDrawable = 44,
  kWndKindBase = 50,
  kWndKindTextField = 58,
  kWndKindChart = 126,
  kWndKindWindow = 128,
  kWndKindFixedSize = 129,
};

class xlsWndObject {
 public:
  virtual ~xlsWndObject() = default;
  virtual KrRect getBounds() const { return KrRect(); }
  virtual void setBounds(int32_t, int32_t, int32_t, int32_t) {}
  virtual void setBoundsClipped(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
  virtual bool isKindOf(int32_t kind) const { return kind == kWndKindObject; }
};

class xlsWndContainer;

class xlsWndBase : public xlsWndObject {
 public:
  bool isKindOf(int32_t kind) const override { return kind == kWndKindBase || xlsWndObject::isKindOf(kind); }
  virtual xlsWndContainer* getContainer() const { return nullptr; }
  virtual xlsSheetView* getView() const { return nullptr; }
};

// The container of a window: the view it shows, its client size, the last
// pointer message and the focus. It has no controller in this engine: the
// pointer, key and focus messages therefore answer 0 and change nothing but
// the container's own bookkeeping.
class xlsWndContainer {
 public:
  virtual ~xlsWndContainer() = default;

  virtual int32_t onContainerCall(int32_t, int32_t) { return 0; }
  virtual KrRect getClientRect() const { return KrRect(0, 0, width_, height_); }
  // Twice the client size, each side first cut to a signed 16-bit value.
  virtual KrRect getDoubleRect() const;
  virtual void getDoubleSize(int32_t* width, int32_t* height) const;
  xlsWndObject* getMouseWindow() const { return mouseWindow_; }
  int32_t getButtonKind() const { return buttonKind_; }
  int32_t getMouseX() const { return mouseX_; }
  int32_t getMouseY() const { return mouseY_; }
  void setMouseX(int32_t x) { mouseX_ = x; }
  void setMouseY(int32_t y) { mouseY_ = y; }
  // The pointer is within 10 pixels of the last press on both axes.
  bool isNearPress() const;
  bool isButtonDown() const { return buttonDown_ != 0; }
  bool hasOwnFocus() const { return focusOwn_ != 0; }
  bool hasEffectiveFocus() const { return focusEffective_ != 0; }
  int32_t getOwner() const { return owner_; }
  void setOwner(int32_t owner) {
    if (owner_ != owner) owner_ = owner;
  }

  // The view: attached with its (absent) controller.
  void attach(xlsSheetView* view);
  xlsSheetView* getView() const { return view_; }
  bool isAttached() const { return attached_ != 0; }
  bool hasController() const { return false; }

  // The client size; marks the layout dirty.
  virtual void resize(int32_t width, int32_t height);
  bool isLayoutDirty() const { return layoutDirty_ != 0; }
  // Start-up and layout before every operation that touches the view.
  void ensureStarted();
  void start();
  // The view's idle flush.
  void viewCall(int32_t a, int32_t b);
  bool isReady() const { return ready_ != 0; }
  void setReady() { ready_ = 1; }

  // Pointer, key and focus messages (see the file comment).
  int32_t onMouse(xlsWndObject* window, int32_t x, int32_t y, int32_t message, int32_t keyFlags,
                  bool fromPointer);
  int32_t onKey(xlsWndObject* window, int32_t key, int32_t keyFlags);
  int32_t onKeyUp(xlsWndObject* window, int32_t key, int32_t keyFlags);
  void onFocusIn(xlsWndObject* window, int32_t windowOwner);
  int32_t onFocusOut(xlsWndObject* window);

  // System colour `index` (0-72), bound to the view's palette: entries
  // never set answer 0xFFFFFFFF; an entry cleared by a palette change is
  // read again from the palette. 0xFFFFFFFF for an index outside the table.
  uint32_t getColour(int32_t index, xlsPalette* palette);

 protected:
  int32_t width_ = 0, height_ = 0;

 private:
  void recomputeFocus();

  uint8_t focusOwn_ = 0, focusEffective_ = 0, focusOther_ = 0;
  int32_t mouseX_ = 0, mouseY_ = 0;
  xlsWndObject* mouseWindow_ = nullptr;
  int32_t pressX_ = 0, pressY_ = 0;
  uint8_t buttonDown_ = 0;
  int32_t buttonKind_ = 0;
  int32_t owner_ = 0;
  uint8_t started_ = 0, firstStart_ = 1;
  int32_t ready_ = 0;
  uint8_t attached_ = 0;
  uint8_t layoutDirty_ = 1;
  xlsSheetView* view_ = nullptr;
  xlsPalette* palette_ = nullptr;
  std::vector<uint32_t> colours_;
};

// A container whose client area is always 10 x 10 pixels.
class xlsFixedSizeWndContainer : public xlsWndContainer {
 public:
  KrRect getClientRect() const override { return KrRect(0, 0, 10, 10); }
  KrRect getDoubleRect() const override { return KrRect(0, 0, 10, 10); }
  void getDoubleSize(int32_t* width, int32_t* height) const override;
};

// A window: owns its container.
class xlsWnd : public xlsWndBase {
 public:
  explicit xlsWnd(int32_t owner);
  ~xlsWnd() override;
  xlsWnd(const xlsWnd&) = delete;
  xlsWnd& operator=(const xlsWnd&) = delete;

  bool isKindOf(int32_t kind) const override { return kind == kWndKindWindow || xlsWndBase::isKindOf(kind); }
  xlsWndContainer* getContainer() const override { return container_; }
  xlsSheetView* getView() const override { return container_ != nullptr ? container_->getView() : nullptr; }
  int32_t containerCall(int32_t a, int32_t b) {
    return container_ != nullptr ? container_->onContainerCall(a, b) : 0;
  }
  bool isActive() const { return active_ != 0; }
  int32_t getOwner() const { return owner_; }
  // A default container replaces the current one.
  virtual void createContainer();
  // Takes `container` (the previous one is destroyed) and gives it the
  // window's owner value.
  void setContainer(xlsWndContainer* container);
  // Draws the view when its container is attached and nothing suppresses
  // it: 1 when the view was drawn, 0 otherwise.
  int32_t paint(int32_t suppressA, int32_t suppressB);
  int32_t onMouse(int32_t x, int32_t y, int32_t message, int32_t keyFlags, bool fromPointer);
  // Only keys 9, 10, 13, 27, 33-40 and 46 reach the container; 0 for others.
  int32_t onKeyDown(int32_t key, int32_t keyFlags);
  int32_t onKeyUp(int32_t key, int32_t keyFlags);
  void setFocus();
  void killFocus();
  void resize(int32_t width, int32_t height);

 protected:
  int32_t owner_;
  xlsWndContainer* container_ = nullptr;  // owned
  uint8_t active_ = 0;
};

// A window whose container is a fixed-size one.
class xlsFixedSizeWnd : public xlsWnd {
 public:
  explicit xlsFixedSizeWnd(int32_t owner);
  bool isKindOf(int32_t kind) const override { return kind == kWndKindFixedSize || xlsWnd::isKindOf(kind); }
  void createContainer() override;
};

// Whether a key reaches the container through `xlsWnd::onKeyDown`.
bool xlsWndForwardsKey(int32_t key);
