// The small window framework the sheet document window stands on: window
// objects that answer an is-kind-of test by number, windows that own a
// container, and the container that holds the view, the client size, the
// pointer and focus state and the system-colour table. Messages follow a
// desktop windowing system: 256 key down, 257 key up, 512 pointer move, 513
// button down, 514 button up, 515 double click; keys are virtual-key codes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/geometry/KrRect.h"
#include "common/text/KrString.h"

class KrDib;
class xlsBook;
class xlsGraphics;
class xlsPalette;
class xlsSheetView;
class xlsWnd;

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
class xlsWndHandler;
class xlsChartUndoableEdit;

// Where the undo steps of a chart window's drags go (the frame's undo
// manager); the record is the chart views' own.
class xlsUndoListener {
 public:
  virtual ~xlsUndoListener() = default;
  virtual void undoableEditHappened(std::unique_ptr<xlsChartUndoableEdit> edit) = 0;
};

// Makes a chart window (kind 126) over a chart model (null: one of its
// own) for a container's controller (null: none) and owner; installed by
// the chart views, which sit above the windows.
using xlsChartWindowMaker = xlsWndObject* (*)(void* chartModel, xlsWndHandler* controller, int32_t owner);
void xlsSetChartWindowMaker(xlsChartWindowMaker maker);

// What a paint request hands the window: the bitmap the view is drawn into
// (borrowed, may be null) and whether the viewer's screen size stands for
// the client size.
struct xlsPaintEvent {
  KrDib* target = nullptr;
  bool screenSize = false;
  int32_t screenWidth = 0, screenHeight = 0;
};

// The drawing context every window container of an engine context shares.
// The frame makes the holder empty at its set-up; the context itself is
// built on first use for the frame's workbook and bound, on every take, to
// the taker.
class xlsGraphicsHolder {
 public:
  xlsGraphicsHolder();
  ~xlsGraphicsHolder();
  xlsGraphicsHolder(const xlsGraphicsHolder&) = delete;
  xlsGraphicsHolder& operator=(const xlsGraphicsHolder&) = delete;
  // The context, built for `book` on first use, bound to the taker.
  xlsGraphics* take(xlsBook* book, int32_t owner, const xlsPaintEvent* event, xlsWndContainer* container);
  // Back from the taker: the binding is dropped, the context kept.
  void release(xlsGraphics* graphics);
  int32_t boundOwner() const { return owner_; }
  xlsWndContainer* boundContainer() const { return container_; }
  const xlsPaintEvent* boundEvent() const { return event_; }

 private:
  xlsGraphics* graphics_ = nullptr;  // owned
  xlsBook* book_ = nullptr;          // the workbook graphics_ was built for
  int32_t owner_ = 0;
  const xlsPaintEvent* event_ = nullptr;
  xlsWndContainer* container_ = nullptr;
};

class xlsWndBase : public xlsWndObject {
 public:
  bool isKindOf(int32_t kind) const override { return kind == kWndKindBase || xlsWndObject::isKindOf(kind); }
  virtual xlsWndContainer* getContainer() const { return nullptr; }
  virtual xlsSheetView* getView() const { return nullptr; }
};

// What takes a container's pointer, key and character messages (the sheet
// document's input controller).
class xlsWndHandler {
 public:
  virtual ~xlsWndHandler() = default;
  virtual int32_t onKeyDown(int32_t key, int32_t keyFlags) = 0;
  virtual int32_t onKeyUp(int32_t key, int32_t keyFlags) {
    (void)key, (void)keyFlags;
    return 0;
  }
  virtual int32_t onChar(int32_t unit) = 0;
  virtual int32_t onPointer(int32_t x, int32_t y, int32_t message, int32_t keyFlags) = 0;
  // The container's window took or lost the focus (the base does nothing).
  virtual void onFocusIn(xlsWndObject* window) { (void)window; }
  virtual int32_t onFocusOut(xlsWndObject* window) {
    (void)window;
    return 0;
  }

  // The listeners the controller's undo steps go to (borrowed, in the
  // order added); the chart windows its container makes start with a copy.
  void addUndoListener(xlsUndoListener* listener) {
    if (listener != nullptr) undoListeners_.push_back(listener);
  }
  void removeUndoListener(xlsUndoListener* listener);
  const std::vector<xlsUndoListener*>& getUndoListeners() const { return undoListeners_; }

 private:
  std::vector<xlsUndoListener*> undoListeners_;
};

// The container of a window: the view it shows, its client size, the last
// pointer message and the focus. The pointer, key and character messages go
// to its controller; without one they answer 0 and change nothing but the
// container's own bookkeeping.
class xlsWndContainer {
 public:
  virtual ~xlsWndContainer() = default;

  // A container takes no calls: 0.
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

  // The view, and the controller its messages go to (borrowed; null: none).
  void attach(xlsSheetView* view);
  xlsSheetView* getView() const { return view_; }
  bool isAttached() const { return attached_ != 0; }
  void setController(xlsWndHandler* controller) { controller_ = controller; }
  xlsWndHandler* getController() const { return controller_; }
  bool hasController() const { return controller_ != nullptr; }
  // A typed character (the text the host's keyboard gives).
  int32_t onChar(int32_t unit) { return controller_ != nullptr ? controller_->onChar(unit) : 0; }
  // The window's message box: the text, caption and style are kept (the
  // host shows them through its own dialog); 1.
  virtual int32_t showMessage(const KrString& text, const KrString& caption, int32_t style);
  const KrString& lastMessage() const { return message_; }
  const KrString& lastCaption() const { return caption_; }
  int32_t lastMessageStyle() const { return messageStyle_; }
  int32_t messageCount() const { return messageCount_; }
  // The window's state queries the controller reads (0-2; their meaning is
  // the frame's): false unless set.
  virtual bool queryState(int32_t which) const {
    return which >= 0 && which < 3 && states_[which] != 0;
  }
  void setState(int32_t which, bool on) {
    if (which >= 0 && which < 3) states_[which] = on ? 1 : 0;
  }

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

  // Pointer, key and focus messages (see the file comment). A pointer
  // message from the pointer keeps its place, the window that sent it,
  // the button kind its key flags name (1 flag 1, 2 flag 4, 3 flag 2, else
  // 0) and, for a press or a double click, the press position; a release
  // reaches the controller only after a press.
  int32_t onMouse(xlsWndObject* window, int32_t x, int32_t y, int32_t message, int32_t keyFlags,
                  bool fromPointer);
  // The key-flag bytes of the last pointer or key message, shared by every
  // container: flags 32, 16 and 8 held, and the right button of the last
  // press (flag 2).
  static bool isModifier32();
  static bool isModifier16();
  static bool isModifier8();
  static bool isRightButton();
  int32_t onKey(xlsWndObject* window, int32_t key, int32_t keyFlags);
  int32_t onKeyUp(xlsWndObject* window, int32_t key, int32_t keyFlags);
  void onFocusIn(xlsWndObject* window, int32_t windowOwner);
  int32_t onFocusOut(xlsWndObject* window);

  // The shared drawing context bound to this container (null while no
  // sheet frame is set up), and its return.
  xlsGraphics* getGraphics(const xlsPaintEvent* event);
  void releaseGraphics(xlsGraphics* graphics);

  // Child windows, each owned by the caller. A window or a fixed-size
  // window is made for `owner` with `view` (borrowed) attached to its
  // container; the rectangle object and the formula and text fields
  // (xlsWndChildren.h) for the container's owner (a text field for its
  // own), and the picture object. The chart window comes from the maker
  // the chart views install (null without one).
  virtual xlsWndObject* createChartWindow(void* chartModel);
  virtual xlsWndObject* createFormulaField(int32_t arg);
  virtual xlsWndObject* createRectObject();
  virtual xlsWndObject* createPictureObject();
  virtual xlsWndObject* createTextField();
  virtual xlsWndObject* createTextField(int32_t owner);
  virtual xlsWnd* createWindow(int32_t owner, xlsSheetView* view);
  virtual xlsWnd* createFixedSizeWindow(int32_t owner, xlsSheetView* view);
  // A text measurer over the view's workbook (its default font until one
  // is set); the caller owns it. Null when it cannot be made.
  virtual class xlsTextMeasurer* createTextMeasurer(int32_t arg);
  // The container's answer for three-state option `option` (0-2) of the
  // view's settings when they leave it to the container: 1 on, 0 off. The
  // document window's container answers 0.
  virtual int32_t optionAnswer(int32_t option) const {
    (void)option;
    return 0;
  }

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
  xlsWndHandler* controller_ = nullptr;  // borrowed
  KrString message_, caption_;
  int32_t messageStyle_ = 0;
  int32_t messageCount_ = 0;
  uint8_t states_[3] = {0, 0, 0};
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
  // Paints the view of an attached container: a full repaint when the
  // view asks for one, then the content and the overlay unless suppressed
  // (or the screen size stands for the client size). 1 when the view was
  // asked to draw, 0 otherwise.
  int32_t paint(const xlsPaintEvent* event, int32_t suppressA, int32_t suppressB);
  int32_t paint(int32_t suppressA, int32_t suppressB) { return paint(nullptr, suppressA, suppressB); }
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
