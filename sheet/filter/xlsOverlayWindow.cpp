/*
 * Routes each message to one window at a time. dispatch first settles which window is captured,
 * then picks the handler from the message id and two remembered messages: m_lastMessage tells a
 * click from a plain release, m_lastPress a drag from a plain move. Whatever takes a window out of
 * the list also drops its capture, because m_captured is a borrowed pointer into that list.
 */
#include "sheet/filter/xlsOverlayWindow.h"

#include <algorithm>

int32_t xlsOverlayWindowList::dispatch(const xlsOverlayMessage& message) {
  // A capture that no longer hits is dropped first, so the same message can find its next window
  // at once.
  if (m_captured != nullptr && m_captured->hit(message) == 0) m_captured = nullptr;
  if (m_captured == nullptr) {
    for (xlsOverlayWindow* w : m_windows)
      if (w->hit(message) != 0) {
        m_captured = w;
        break;
      }
  }
  int32_t result = 0;
  if (m_captured != nullptr) {
    switch (message.id) {
      case xlsOverlayMessage::kPress:
      case xlsOverlayMessage::kPress2:
        result = m_captured->onMouseLButtonDown(message);
        m_lastPress = message;
        break;
      case xlsOverlayMessage::kRelease:
        result = m_lastMessage.id == xlsOverlayMessage::kPress
                     ? m_captured->onMouseLButtonClick(message)
                     : m_captured->onMouseLButtonUp(message);
        m_lastPress = message;
        break;
      case xlsOverlayMessage::kMove:
        result = m_lastPress.id == xlsOverlayMessage::kPress ? m_captured->onMouseDrag(message)
                                                             : m_captured->onMouseMove(message);
        break;
      case xlsOverlayMessage::kPaint:
        result = m_captured->onPaint(message);
        break;
      default:
        break;
    }
  }
  // Kept even when no window took the message: a move between press and release makes the release
  // a plain up.
  m_lastMessage = message;
  return result;
}

int32_t xlsOverlayWindowList::find(const xlsOverlayWindow* window) const {
  const auto at = std::find(m_windows.begin(), m_windows.end(), window);
  return at == m_windows.end() ? -1 : static_cast<int32_t>(at - m_windows.begin());
}

xlsOverlayWindow* xlsOverlayWindowList::add(xlsOverlayWindow* window) {
  if (window != nullptr && find(window) < 0) m_windows.push_back(window);
  return window;
}

int32_t xlsOverlayWindowList::remove(xlsOverlayWindow* window) {
  const int32_t at = find(window);
  if (at < 0) return 0;
  m_windows.erase(m_windows.begin() + at);
  if (m_captured == window) m_captured = nullptr;
  return 1;
}

void xlsOverlayWindowList::clear() {
  m_windows.clear();
  m_captured = nullptr;
}

xlsOverlayWindow* xlsOverlayWindowList::popLast() {
  if (m_windows.size() < 2) return nullptr;
  xlsOverlayWindow* last = m_windows.back();
  m_windows.pop_back();
  if (m_captured == last) m_captured = nullptr;
  return last;
}
