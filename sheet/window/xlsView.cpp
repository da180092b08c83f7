/*
 * Ties a view to its window by borrowed pointers in both directions and lets many change requests
 * end in one redraw. An invalidation goes from the view to its window, which passes on the first
 * one by raising the view's redraw flag; flush redraws and lowers the window's flag again.
 * Attaching and destruction clear a back pointer only if it still names the object concerned.
 */
#include "sheet/window/xlsView.h"

#include "sheet/base/xlsPalette.h"
#include "sheet/paint/xlsGraphics.h"

const char* const kXlsViewMessageCaption = "KSheet for WinCE";

// ---- the window

xlsWindow::~xlsWindow() {
  // Attaching the view to null clears both pointers and keeps its owner.
  if (view_ != nullptr && view_->getWindow() == this) view_->attachWindow(view_->getOwner(), nullptr);
}

void xlsWindow::invalidateOnce(int32_t argument) {
  (void)argument;
  if (invalidated_ != 0) return;
  invalidated_ = 1;
  if (view_ != nullptr) view_->markDirty();
}

int32_t xlsWindow::showMessage(const KrString& text, const KrString& caption, int32_t style) {
  (void)text, (void)caption, (void)style;
  return 0;
}

void xlsWindow::setBounds(int32_t x, int32_t y, int32_t width, int32_t height) {
  x_ = x, y_ = y, width_ = width, height_ = height;
}

KrRect xlsWindow::getBounds() const {
  return KrRect(x_, y_, static_cast<int32_t>(int64_t{x_} + width_), static_cast<int32_t>(int64_t{y_} + height_));
}

// ---- the view

xlsView::xlsView(xlsViewOwner* owner, xlsWindow* window) { attachWindow(owner, window); }

xlsView::~xlsView() {
  if (window_ != nullptr && window_->view_ == this) window_->view_ = nullptr;
}

void xlsView::flush() {
  if (dirty_ == 0) return;
  // Cleared first: a redraw that asks for another one is not lost.
  dirty_ = 0;
  ++redraws_;
  redraw();
  // Without this the window would drop each later invalidation.
  if (window_ != nullptr) window_->clearInvalidated();
}

void xlsView::refresh() {
  const uint8_t a = stateA(), b = stateB();
  if (a != cachedA_ || b != cachedB_ || pendingChange_ != 0) {
    cachedA_ = a;
    cachedB_ = b;
    pendingChange_ = 0;
    markDirty();
  }
  flush();
}

void xlsView::invalidate(int32_t argument) {
  if (window_ != nullptr) window_->invalidateOnce(argument);
}

KrRect xlsView::getBounds() const { return window_ != nullptr ? window_->getBounds() : KrRect(0, 0, 0, 0); }

KrRect xlsView::getClientRect() const {
  if (window_ == nullptr) return KrRect(0, 0, 0, 0);
  int32_t x = window_->x_, y = window_->y_, w = window_->width_, h = window_->height_;
  // A window of 100 by 50 at (10, 20) gives (11, 21, 98, 48).
  if (hasBorder()) {
    x += 1, y += 1;
    w -= 2, h -= 2;
  }
  return KrRect(x, y, w, h);
}

void xlsView::drawBorder(xlsGraphics* graphics) {
  if (graphics == nullptr || window_ == nullptr || !hasBorder()) return;
  graphics->fillFormat()->setPattern(0);
  graphics->lineFormat()->setStyle(1);
  graphics->drawRect(window_->x_, window_->y_, window_->width_, window_->height_);
}

int32_t xlsView::showMessage(const KrString& text) {
  if (window_ == nullptr) return 0;
  return window_->showMessage(text, KrString(kXlsViewMessageCaption), kMessageStyle);
}

void xlsView::attachWindow(xlsViewOwner* owner, xlsWindow* window) {
  // Another view may have taken the old window since; its pointer is then left alone.
  if (window_ != nullptr && window_ != window && window_->view_ == this) window_->view_ = nullptr;
  owner_ = owner;
  window_ = window;
  if (window_ != nullptr) window_->view_ = this;
}

void xlsView::setOwner(xlsViewOwner* owner, int32_t argument) {
  // Told before the change, so getOwner still gives the old owner during the call.
  if (owner_ != nullptr && owner_ != owner) owner_->viewLeaving(this, argument);
  owner_ = owner;
}
