/*
 * Carries window messages and paint requests through a container to its view and controller. A
 * window forwards to the container it owns; the container first brings start-up and layout up to
 * date, then brackets the controller's work between beginDrawing and endDrawing on a drawing
 * context borrowed from the sheet frame. That context is shared by the containers, so each take is
 * paired with a release. The modifier and right-button bytes are shared too, and a key message
 * refreshes them before its handler runs. Focus, press tracking and the colour table are kept per
 * container.
 */
#include "sheet/window/xlsWindow.h"

#include "sheet/window/xlsWndChildren.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/paint/xlsGraphics.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/base/xlsPalette.h"

namespace {

// Keeps the low 16 bits as a signed value, so large sizes wrap: 40000 becomes -25536, which
// getDoubleSize then reports as -51072.
int32_t Cut16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

constexpr int32_t kColourCount = 73;

// The system colours a fresh table starts from (0x00BBGGRR).
struct SystemColour {
  int32_t index;
  uint32_t value;
};
constexpr SystemColour kSystemColours[] = {
    {0, 0x000000},  {1, 0xFFFFFF},  {2, 0xC8D0D4},  {3, 0x000000},  {4, 0x000000},  {5, 0xFFFFFF},
    {6, 0x0000FF},  {7, 0x00FF00},  {12, 0xFF0000}, {13, 0x00FFFF}, {14, 0xFF00FF}, {15, 0xFFFF00},
    {22, 0xC0C0C0}, {23, 0x808080}, {67, 0xFFFFFF}, {71, 0x404040}, {72, 0x808080},
};

}  // namespace

bool xlsWndForwardsKey(int32_t key) {
  switch (key) {
    case 9: case 10: case 13: case 27: case 33: case 34: case 35: case 36: case 37: case 38:
    case 39: case 40: case 46:
      return true;
    default:
      return false;
  }
}

// ---- The shared drawing context.

xlsGraphicsHolder::xlsGraphicsHolder() = default;

xlsGraphicsHolder::~xlsGraphicsHolder() { delete graphics_; }

// There is one binding at a time. A second take before the first release replaces owner, event and
// container, and whichever release comes first clears the event and container for both takers.
xlsGraphics* xlsGraphicsHolder::take(xlsBook* book, int32_t owner, const xlsPaintEvent* event,
                                     xlsWndContainer* container) {
  // Workbooks are compared by address only. The rebuild destroys the old context, so a pointer
  // kept from an earlier take must not be used after a take for another workbook.
  if (graphics_ != nullptr && book_ != book) {
    // Built for a workbook that has gone: build it again for this one.
    delete graphics_;
    graphics_ = nullptr;
  }
  if (graphics_ == nullptr) {
    graphics_ = new (std::nothrow) xlsGraphics(book, nullptr, 96, 10000);
    if (graphics_ == nullptr) return nullptr;
    book_ = book;
  }
  owner_ = owner;
  event_ = event;
  container_ = container;
  return graphics_;
}

void xlsGraphicsHolder::release(xlsGraphics* graphics) {
  // A null pointer, or one that is no longer the current context, leaves the binding alone. The
  // pointer is compared but never read here.
  if (graphics == nullptr || graphics != graphics_) return;
  event_ = nullptr;
  container_ = nullptr;
}

// ---- Container.

xlsGraphics* xlsWndContainer::getGraphics(const xlsPaintEvent* event) {
  xlsFrame* frame = KrGetContext()->m_pSheetFrame;
  if (frame == nullptr || frame->getGraphicsHolder() == nullptr) return nullptr;
  return frame->getGraphicsHolder()->take(frame->getBook(), owner_, event, this);
}

void xlsWndContainer::releaseGraphics(xlsGraphics* graphics) {
  xlsFrame* frame = KrGetContext()->m_pSheetFrame;
  if (frame != nullptr && frame->getGraphicsHolder() != nullptr) frame->getGraphicsHolder()->release(graphics);
}

namespace {
xlsChartWindowMaker gChartWindowMaker = nullptr;
}  // namespace

void xlsSetChartWindowMaker(xlsChartWindowMaker maker) { gChartWindowMaker = maker; }

// Removes the first match only, so a listener that was added twice stays registered once.
void xlsWndHandler::removeUndoListener(xlsUndoListener* listener) {
  for (auto it = undoListeners_.begin(); it != undoListeners_.end(); ++it) {
    if (*it == listener) {
      undoListeners_.erase(it);
      return;
    }
  }
}

xlsWndObject* xlsWndContainer::createChartWindow(void* chartModel) {
  return gChartWindowMaker != nullptr ? gChartWindowMaker(chartModel, controller_, owner_) : nullptr;
}
xlsWndObject* xlsWndContainer::createFormulaField(int32_t) {
  auto* field = new (std::nothrow) xlsFormulaField(owner_);
  if (field != nullptr) field->setContainer(this);
  return field;
}
xlsWndObject* xlsWndContainer::createRectObject() { return new (std::nothrow) xlsWndRect(owner_); }
xlsWndObject* xlsWndContainer::createPictureObject() { return new (std::nothrow) xlsPicture(owner_); }
xlsWndObject* xlsWndContainer::createTextField() { return createTextField(owner_); }
xlsWndObject* xlsWndContainer::createTextField(int32_t owner) {
  auto* field = new (std::nothrow) xlsFormulaField(owner);
  if (field != nullptr) field->setContainer(this);
  return field;
}

// The new window's constructor has already made its container and given it the owner value, so
// only the view is left to attach. The owner is the argument, not this container's own. No
// controller is set, so the caller must do that before messages are handled.
xlsWnd* xlsWndContainer::createWindow(int32_t owner, xlsSheetView* view) {
  xlsWnd* window = new (std::nothrow) xlsWnd(owner);
  if (window != nullptr && window->getContainer() != nullptr) window->getContainer()->attach(view);
  return window;
}

xlsWnd* xlsWndContainer::createFixedSizeWindow(int32_t owner, xlsSheetView* view) {
  xlsWnd* window = new (std::nothrow) xlsFixedSizeWnd(owner);
  if (window != nullptr && window->getContainer() != nullptr) window->getContainer()->attach(view);
  return window;
}

xlsTextMeasurer* xlsWndContainer::createTextMeasurer(int32_t) {
  return new (std::nothrow) xlsWndTextMeasurer(view_ != nullptr ? view_->getBook() : nullptr, owner_);
}

KrRect xlsWndContainer::getDoubleRect() const {
  int32_t w = 0, h = 0;
  getDoubleSize(&w, &h);
  return KrRect(0, 0, w, h);
}

void xlsWndContainer::getDoubleSize(int32_t* width, int32_t* height) const {
  if (width != nullptr) *width = 2 * Cut16(width_);
  if (height != nullptr) *height = 2 * Cut16(height_);
}

bool xlsWndContainer::isNearPress() const {
  // Widening to 64 bits first keeps the differences from overflowing. The limit is inclusive: with
  // a press at 100, 90 to 110 is near and 111 is not.
  return std::abs(int64_t{mouseX_} - pressX_) <= 10 && std::abs(int64_t{mouseY_} - pressY_) <= 10;
}

void xlsWndContainer::attach(xlsSheetView* view) {
  view_ = view;
  attached_ = view != nullptr ? 1 : 0;
}

void xlsWndContainer::resize(int32_t width, int32_t height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  // Layout waits for the next ensureStarted, so several resizes in a row cost one layout with the
  // last size.
  layoutDirty_ = 1;
}

void xlsWndContainer::ensureStarted() {
  if (started_ == 0) {
    // Until setReady has been called, started_ stays 0 and this block is tried again on every
    // call. The first pass that finds the container ready also updates the view, once.
    started_ = ready_ != 0 ? 1 : 0;
    if (ready_ != 0 && firstStart_ != 0) {
      firstStart_ = 0;
      viewCall(0, 0);
    }
  }
  if (layoutDirty_ != 0) {
    // Cleared before the call, so a resize made during layout marks it dirty again for the next
    // pass instead of being lost.
    layoutDirty_ = 0;
    if (view_ != nullptr) view_->layout(getClientRect());
  }
}

void xlsWndContainer::start() {
  ensureStarted();
  // firstStart_ is still set here only if ensureStarted found the container not ready; otherwise
  // the view has just been updated and needs no refresh. Clearing the flag afterwards means a
  // later ensureStarted will not run that first update.
  if (firstStart_ != 0 && view_ != nullptr) view_->refresh();
  firstStart_ = 0;
}

void xlsWndContainer::viewCall(int32_t, int32_t) {
  if (view_ != nullptr) view_->update();
}

namespace {

// The key-flag bytes every container shares.
struct KeyFlagBytes {
  uint8_t modifier32 = 0, modifier16 = 0, modifier8 = 0, rightButton = 0;
};
KeyFlagBytes g_keyFlags;

constexpr int32_t kMessageKeyDown = 256, kMessageKeyUp = 257, kMessageMove = 512, kMessageDown = 513,
                  kMessageUp = 514, kMessageDouble = 515;

}  // namespace

bool xlsWndContainer::isModifier32() { return g_keyFlags.modifier32 != 0; }
bool xlsWndContainer::isModifier16() { return g_keyFlags.modifier16 != 0; }
bool xlsWndContainer::isModifier8() { return g_keyFlags.modifier8 != 0; }
bool xlsWndContainer::isRightButton() { return g_keyFlags.rightButton != 0; }

// With fromPointer false, only the modifier bytes and the sending window are recorded; position
// and button state stay as they were. The key messages use this route, and since 256 and 257 match
// no case below, the controller is not called for them here.
int32_t xlsWndContainer::onMouse(xlsWndObject* window, int32_t x, int32_t y, int32_t message,
                                 int32_t keyFlags, bool fromPointer) {
  ensureStarted();
  xlsGraphics* graphics = getGraphics(nullptr);
  if (view_ != nullptr) view_->beginDrawing(graphics);
  int32_t result = 0;
  // Without a controller nothing handles the message.
  if (controller_ != nullptr) {
    g_keyFlags.modifier32 = (keyFlags & 32) != 0 ? 1 : 0;
    g_keyFlags.modifier16 = (keyFlags & 16) != 0 ? 1 : 0;
    g_keyFlags.modifier8 = (keyFlags & 8) != 0 ? 1 : 0;
    // Reset on every message, so isRightButton is true only while a press with flag 2 is the
    // latest message handled.
    g_keyFlags.rightButton = 0;
    // Read before the button state changes below, because a release clears buttonDown_ before the
    // switch has to know whether a press came first.
    bool wasDown = buttonDown_ != 0;
    mouseWindow_ = window;
    if (fromPointer) {
      // The tests run in the order 1, 4, 2, so with several buttons held the first match wins:
      // flags 5 give kind 1, flags 6 give kind 2.
      buttonKind_ = (keyFlags & 1) != 0 ? 1 : (keyFlags & 4) != 0 ? 2 : (keyFlags & 2) != 0 ? 3 : 0;
      if (message == kMessageDown) {
        wasDown = false;
        g_keyFlags.rightButton = (keyFlags & 2) != 0 ? 1 : 0;
        buttonDown_ = 1;
      } else if (message == kMessageUp) {
        buttonDown_ = 0;
      } else if (buttonDown_ != 0 && buttonKind_ == 0) {
        // No button flag is set although a press was recorded, so its release never arrived.
        // Dropping the press here keeps a later stray release from reaching the controller.
        buttonDown_ = 0;
      }
      // The screen's columns are laid out as they show (mirrored on a
      // right-to-left sheet), so the point is kept as it is.
      setMouseX(x);
      setMouseY(y);
    }
    switch (message) {
      case kMessageMove:
        // A move's answer is reduced to 0 or 1; the other messages return the controller's value
        // unchanged.
        result = controller_->onPointer(mouseX_, mouseY_, message, keyFlags) != 0 ? 1 : 0;
        break;
      case kMessageDown:
        pressX_ = mouseX_;
        pressY_ = mouseY_;
        result = controller_->onPointer(mouseX_, mouseY_, message, keyFlags);
        break;
      case kMessageUp:
        // A release without its press reaches nothing.
        if (wasDown) result = controller_->onPointer(mouseX_, mouseY_, message, keyFlags);
        break;
      case kMessageDouble:
        pressX_ = mouseX_;
        pressY_ = mouseY_;
        result = controller_->onPointer(mouseX_, mouseY_, message, keyFlags);
        // A double click leaves no press pending, so the release that follows it is not passed on.
        buttonDown_ = 0;
        break;
      default:
        break;
    }
  }
  if (view_ != nullptr) view_->endDrawing();
  releaseGraphics(graphics);
  return result;
}

// The context is taken twice in turn: onMouse takes and releases it for the flag update, then the
// key handler gets its own take. Moving onMouse inside the second pair would drop that pair's
// binding early.
int32_t xlsWndContainer::onKey(xlsWndObject* window, int32_t key, int32_t keyFlags) {
  if (controller_ == nullptr) return 0;
  // The key-flag bytes follow the key's flags first.
  onMouse(window, 0, 0, kMessageKeyDown, keyFlags, false);
  xlsGraphics* graphics = getGraphics(nullptr);
  if (view_ != nullptr) view_->beginDrawing(graphics);
  const int32_t result = controller_->onKeyDown(key, keyFlags);
  if (view_ != nullptr) view_->endDrawing();
  releaseGraphics(graphics);
  return result;
}

int32_t xlsWndContainer::onKeyUp(xlsWndObject* window, int32_t key, int32_t keyFlags) {
  if (controller_ == nullptr) return 0;
  onMouse(window, 0, 0, kMessageKeyUp, keyFlags, false);
  xlsGraphics* graphics = getGraphics(nullptr);
  if (view_ != nullptr) view_->beginDrawing(graphics);
  const int32_t result = controller_->onKeyUp(key, keyFlags);
  if (view_ != nullptr) view_->endDrawing();
  releaseGraphics(graphics);
  return result;
}

int32_t xlsWndContainer::showMessage(const KrString& text, const KrString& caption, int32_t style) {
  message_ = text;
  caption_ = caption;
  messageStyle_ = style;
  // Stops at the largest value instead of overflowing.
  if (messageCount_ < INT32_MAX) ++messageCount_;
  return 1;
}

void xlsWndContainer::recomputeFocus() {
  const uint8_t effective = (focusOwn_ != 0 || focusOther_ != 0) ? 1 : 0;
  if (focusEffective_ != effective) focusEffective_ = effective;
}

void xlsWndContainer::onFocusIn(xlsWndObject* window, int32_t windowOwner) {
  ensureStarted();
  if (windowOwner == owner_) {
    focusOwn_ = 1;
    focusOther_ = 0;
  } else {
    // focusOwn_ is left as it is, so both flags can be set together. Focus for the container's own
    // owner is what clears focusOther_.
    focusOther_ = 1;
  }
  recomputeFocus();
  if (controller_ != nullptr) controller_->onFocusIn(window);
}

int32_t xlsWndContainer::onFocusOut(xlsWndObject* window) {
  ensureStarted();
  // Only an object that answers kind 128 gives up the container's own focus, fixed-size windows
  // included. focusOther_ is not touched, so the effective focus can stay on after this call.
  if (window != nullptr && window->isKindOf(kWndKindWindow)) focusOwn_ = 0;
  recomputeFocus();
  return controller_ != nullptr ? controller_->onFocusOut(window) : 0;
}

// The table is filled on the first call with a non-null palette; before that every index answers
// 0xFFFFFFFF. Zero in an entry means it is to be read from the palette, which is how a palette
// change invalidates entries without reading them all at once.
uint32_t xlsWndContainer::getColour(int32_t index, xlsPalette* palette) {
  if (palette != palette_) {
    // Entries 8-63 follow the palette: read again from the new one.
    for (int32_t i = 8; i < 64 && i < static_cast<int32_t>(colours_.size()); ++i) colours_[static_cast<size_t>(i)] = 0;
    palette_ = palette;
    if (palette_ != nullptr && colours_.empty()) {
      colours_.assign(kColourCount, 0xFFFFFFFFu);
      for (const SystemColour& c : kSystemColours) colours_[static_cast<size_t>(c.index)] = c.value;
    }
  }
  if (index < 0 || index >= static_cast<int32_t>(colours_.size())) return 0xFFFFFFFFu;
  uint32_t& entry = colours_[static_cast<size_t>(index)];
  if (entry == 0 && palette_ != nullptr) {
    // The palette holds 0x00RRGGBB; the table 0x00BBGGRR.
    const uint32_t rgb = palette_->getColor(index);
    // Swaps the outer bytes and keeps the middle one: 0x00112233 becomes 0x00332211.
    entry = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
  }
  return entry;
}

void xlsFixedSizeWndContainer::getDoubleSize(int32_t* width, int32_t* height) const {
  if (width != nullptr) *width = 10;
  if (height != nullptr) *height = 10;
}

// ---- Windows.

xlsWnd::xlsWnd(int32_t owner) : owner_(owner) { xlsWnd::createContainer(); }

xlsWnd::~xlsWnd() { delete container_; }

// If the allocation fails, the old container is destroyed all the same and container_ becomes
// null, which is why the forwarding methods test it.
void xlsWnd::createContainer() { setContainer(new (std::nothrow) xlsWndContainer()); }

// Passing the current container keeps it and only renews its owner value. View and controller are
// not carried over to a new container, so they must be attached again.
void xlsWnd::setContainer(xlsWndContainer* container) {
  if (container_ != nullptr && container_ != container) delete container_;
  container_ = container;
  if (container_ != nullptr) container_->setOwner(owner_);
}

int32_t xlsWnd::paint(const xlsPaintEvent* event, int32_t suppressA, int32_t suppressB) {
  if (container_ == nullptr || !container_->isAttached()) return 0;
  container_->ensureStarted();
  xlsSheetView* view = container_->getView();
  // Asked after ensureStarted, so the view answers with its layout up to date. 0 ends the paint, 2
  // adds the full repaint, and other values go straight to the content and overlay step.
  const int32_t state = view != nullptr ? view->repaintState() : 0;
  if (state == 0) return 0;
  const bool screenSize = event != nullptr && event->screenSize;
  if (state == 2) {
    // Full repaint. A failure inside leaves the view's drawing passes as
    // they were before and goes on to the enclosing frame.
    const int32_t depth = view->drawingDepth();
    xlsGraphics* graphics = nullptr;
    KIB_TRY(KrGetContext()) {
      const KrRect client = container_->getClientRect();
      const int32_t width = screenSize ? event->screenWidth : client.right - client.left;
      const int32_t height = screenSize ? event->screenHeight : client.bottom - client.top;
      // The cached image stands in for the view only when the controller
      // asks for it; without a controller the view is drawn anew.
      container_->setReady();
      graphics = container_->getGraphics(event);
      view->repaint(graphics, 0, 0, width, height);
      container_->releaseGraphics(graphics);
    } KIB_CATCH(failure) {
      if (depth < view->drawingDepth()) {
        while (view->drawingDepth() > depth) view->endDrawing();
        container_->releaseGraphics(graphics);
      }
      failure.release();
    }
  }
  // Either suppress flag skips both the content and the overlay. The answer is still 1, because
  // the view did ask to be drawn.
  if (suppressA != 0 || suppressB != 0 || screenSize) return 1;
  xlsGraphics* graphics = container_->getGraphics(event);
  view->drawContent(graphics, container_->getClientRect());
  container_->releaseGraphics(graphics);
  graphics = container_->getGraphics(event);
  view->drawOverlay(graphics);
  container_->releaseGraphics(graphics);
  return 1;
}

int32_t xlsWnd::onMouse(int32_t x, int32_t y, int32_t message, int32_t keyFlags, bool fromPointer) {
  return container_ != nullptr ? container_->onMouse(this, x, y, message, keyFlags, fromPointer) : 0;
}

int32_t xlsWnd::onKeyDown(int32_t key, int32_t keyFlags) {
  // The key filter applies to key-down only; onKeyUp passes every key on.
  if (!xlsWndForwardsKey(key) || container_ == nullptr) return 0;
  return container_->onKey(this, key, keyFlags);
}

int32_t xlsWnd::onKeyUp(int32_t key, int32_t keyFlags) {
  return container_ != nullptr ? container_->onKeyUp(this, key, keyFlags) : 0;
}

void xlsWnd::setFocus() {
  active_ = 1;
  // setContainer gave the container this same owner value, so the call counts as the container's
  // own focus unless its owner has been changed since.
  if (container_ != nullptr) container_->onFocusIn(this, owner_);
}

void xlsWnd::killFocus() {
  active_ = 0;
  if (container_ != nullptr) container_->onFocusOut(this);
}

void xlsWnd::resize(int32_t width, int32_t height) {
  if (container_ != nullptr) container_->resize(width, height);
}

// During the base constructor a virtual call would not reach this class, so xlsWnd first makes a
// plain container. The call here replaces it, and setContainer destroys the plain one.
xlsFixedSizeWnd::xlsFixedSizeWnd(int32_t owner) : xlsWnd(owner) { xlsFixedSizeWnd::createContainer(); }

void xlsFixedSizeWnd::createContainer() { setContainer(new (std::nothrow) xlsFixedSizeWndContainer()); }
