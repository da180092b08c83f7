// The view and window bases: a view shows something (a chart, a further
// view of the frame) in the window it is attached to and hands its
// geometry and messages there; the window is the drawing area, with a
// back pointer to the view it shows. A view gathers the changes that need
// a repaint in one redraw flag, so that several of them redraw once.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"
#include "common/text/KrString.h"
#include "sheet/base/xlsObj.h"

class xlsGraphics;
class xlsView;

class xlsWindow : public xlsObj {
 public:
  xlsWindow() = default;
  ~xlsWindow() override;
  const char* getClassName() const override { return "xlsWindow"; }

  // The first invalidation since the last clear reaches the attached view
  // (its redraw flag); later ones are dropped. The frame's windows replace it.
  virtual void invalidateOnce(int32_t argument);
  void clearInvalidated() { invalidated_ = 0; }
  bool isInvalidated() const { return invalidated_ != 0; }
  // The message box: no box here (0).
  virtual int32_t showMessage(const KrString& text, const KrString& caption, int32_t style);
  virtual KrString getTitle() const { return KrString(); }

  void setBounds(int32_t x, int32_t y, int32_t width, int32_t height);
  // (x, y, x + width, y + height).
  KrRect getBounds() const;
  int32_t getWidth() const { return width_; }
  int32_t getHeight() const { return height_; }
  uint8_t getState() const { return state_; }
  void setState(uint8_t state) { state_ = state; }
  xlsView* getAttachedView() const { return view_; }

 private:
  friend class xlsView;
  uint8_t state_ = 0, state2_ = 0;
  xlsView* view_ = nullptr;  // borrowed: the view attached last
  int32_t word_ = 0;
  int32_t invalidated_ = 0;
  int32_t x_ = 0, y_ = 0, width_ = 0, height_ = 0;
};

// What owns a view hears when the view passes to another owner.
class xlsViewOwner {
 public:
  virtual ~xlsViewOwner() = default;
  virtual void viewLeaving(xlsView* view, int32_t argument) { (void)view, (void)argument; }
};

class xlsView : public xlsObj {
 public:
  static constexpr int32_t kClassId = 40;
  static constexpr int32_t kViewKindId = 125;
  static constexpr int32_t kMessageStyle = 513;

  // Attached to `window` (borrowed, may be null) for `owner` (borrowed).
  xlsView(xlsViewOwner* owner, xlsWindow* window);
  ~xlsView() override;
  xlsView(const xlsView&) = delete;
  xlsView& operator=(const xlsView&) = delete;

  // Views answer 40 and 125, never the model root's 47.
  bool isKindOf(int32_t id) const override { return id == kClassId || id == kViewKindId; }
  const char* getClassName() const override { return "xlsView"; }

  // Redraw bookkeeping: markDirty asks for a redraw, flush does the one
  // asked for, refresh flushes and also redraws when the view's two state
  // answers changed since the last refresh or a change is pending.
  void markDirty() { dirty_ = 1; }
  bool isDirty() const { return dirty_ != 0; }
  void flush();
  void refresh();
  void setPendingChange(int32_t word) { pendingChange_ = word; }
  // Forwards to the window's invalidateOnce.
  virtual void invalidate(int32_t argument);

  // A view with a border keeps a pixel of its window's bounds on each side.
  virtual bool hasBorder() const { return false; }
  // The window's bounds (empty without a window).
  KrRect getBounds() const;
  // The window's bounds, inset by a pixel each side for a border, as
  // (x, y, width, height) in left, top, right and bottom.
  KrRect getClientRect() const;
  // The client rectangle kept in the view.
  void updateClientRect() { client_ = getClientRect(); }
  const KrRect& clientRect() const { return client_; }
  // The window's bounds outlined (no fill, line style 1) when the view has
  // a border.
  void drawBorder(xlsGraphics* graphics);
  // The window's message box with the engine's caption.
  int32_t showMessage(const KrString& text);

  void attachWindow(xlsViewOwner* owner, xlsWindow* window);
  xlsWindow* getWindow() const { return window_; }
  xlsViewOwner* getOwner() const { return owner_; }
  // The previous owner hears that the view leaves it.
  void setOwner(xlsViewOwner* owner, int32_t argument);
  void setWindowState(uint8_t state) {
    if (window_ != nullptr) window_->setState(state);
  }
  void setWord(int32_t word) { word_ = word; }
  int32_t getWord() const { return word_; }
  int32_t redrawCount() const { return redraws_; }

 protected:
  // What a redraw does: each view's own.
  virtual void redraw() = 0;
  // The two state answers refresh compares.
  virtual uint8_t stateA() const { return 1; }
  virtual uint8_t stateB() const { return 1; }

 private:
  uint8_t dirty_ = 0;
  uint8_t cachedA_ = 1, cachedB_ = 1;
  int32_t pendingChange_ = 0;
  int32_t word_ = 2;
  int32_t redraws_ = 0;
  xlsViewOwner* owner_ = nullptr;  // borrowed
  xlsWindow* window_ = nullptr;    // borrowed
  KrRect client_;
};

// The engine's caption of a view's message box.
extern const char* const kXlsViewMessageCaption;
