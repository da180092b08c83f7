/*
 * Links view items to their window through a shared controller, which also passes events on to two
 * listener lists. The controller makes and owns a root item, and the current item falls back to
 * it. Notices for the host leave through one process-wide hook and are dropped while none is
 * installed.
 */
#include "sheet/window/xlsViewItem.h"

#include "common/context/KrEngineContext.h"
#include "sheet/window/xlsSheetView.h"

namespace {
xlsControllerNoticeHook g_noticeHook = nullptr;
}  // namespace

void xlsSetControllerNoticeHook(xlsControllerNoticeHook hook) { g_noticeHook = hook; }

void xlsPostControllerNotice(int32_t code, int32_t value) {
  if (g_noticeHook != nullptr) g_noticeHook(code, value);
}

xlsViewItem::xlsViewItem(xlsViewController* controller, int16_t kind, uint8_t flags)
    : controller_(controller), kind_(kind), flagA_(flags), flagB_(flags) {}

bool xlsViewItem::windowState(int32_t which) const {
  const xlsWndContainer* window = controller_ != nullptr ? controller_->getWindow() : nullptr;
  return window != nullptr && window->queryState(which);
}

bool xlsViewItem::isEngineFlagSet(int32_t which) {
  (void)which;
  return false;
}

xlsViewController::xlsViewController(xlsSheetView* view)
    : view_(view), window_(view != nullptr ? view->getOwner() : nullptr) {
  root_ = new xlsViewItem(this, 0, 0);
  current_ = root_;
}

xlsViewController::~xlsViewController() { delete root_; }

void xlsViewController::addListenerA(xlsViewListener2* listener) {
  if (listener != nullptr) listenersA_.push_back(listener);
}

void xlsViewController::addListenerB(xlsViewListener2* listener) {
  if (listener != nullptr) listenersB_.push_back(listener);
}

void xlsViewController::notifyA(int32_t argument) {
  for (xlsViewListener2* l : listenersA_) l->onAsk(argument);
}

bool xlsViewController::anyListenerA(int32_t argument) {
  bool any = false;
  // onAsk stands before any, so each listener is asked even after one has answered true; swapping
  // the operands would skip the later ones.
  for (xlsViewListener2* l : listenersA_) any = l->onAsk(argument) || any;
  return any;
}

void xlsViewController::notifyB(int32_t argument, const KrString& text, int32_t a, int32_t b) {
  for (xlsViewListener2* l : listenersB_) l->onTell(argument, KrString(text), a, b);
}

void xlsViewController::setEnabled(bool enabled) {
  const uint8_t v = enabled ? 1 : 0;
  if (v == enabled_) return;
  // The hook runs before enabled_ changes, so isEnabled still gives the old state inside it.
  // enabled_ starts at 0, so a first setEnabled(false) posts nothing.
  xlsPostControllerNotice(kControllerCoreNotify, enabled ? 6 : 5);
  enabled_ = v;
}
