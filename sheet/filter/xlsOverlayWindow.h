// Small interactive objects over a sheet's cell grid (the filter buttons of
// the header cells): each has a rectangle in view pixels, answers a hit
// test and handles pointer messages. A sheet's overlay windows sit in one
// list that the frame offers every pointer message first; the window hit
// keeps the messages (it is captured) while its hit test holds.
//
// A release right after a press (nothing in between) is a click; a move
// after a press and before the release is a drag; the second kind of press
// (4353) is never followed by a click or a drag.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/KrRect.h"

class xlsFrame;

struct xlsOverlayMessage {
  static constexpr int32_t kPaint = 15, kMove = 512, kPress = 513, kRelease = 514, kPress2 = 4353;
  xlsFrame* frame = nullptr;  // borrowed
  void* device = nullptr;     // the target device of a paint, borrowed
  int32_t x = 0, y = 0;       // view pixels
  int32_t id = 0;
  int32_t word = 0;
  uint8_t byte = 0;
};

class xlsOverlayWindow {
 public:
  virtual ~xlsOverlayWindow() = default;
  // 1 when the point lies inside `rect`, edges included.
  virtual int32_t hit(const xlsOverlayMessage& m) {
    return m.x >= rect.left && m.x <= rect.right && m.y >= rect.top && m.y <= rect.bottom ? 1 : 0;
  }
  // The handlers answer nonzero when they handled the message.
  virtual int32_t onMouseLButtonDown(const xlsOverlayMessage&) { return 0; }
  virtual int32_t onMouseLButtonUp(const xlsOverlayMessage&) { return 0; }
  virtual int32_t onMouseLButtonClick(const xlsOverlayMessage&) { return 0; }
  virtual int32_t onMouseMove(const xlsOverlayMessage&) { return 0; }
  virtual int32_t onMouseDrag(const xlsOverlayMessage&) { return 0; }
  // No window takes a paint message (0): the filter buttons are placed as
  // the grid is painted (xlsAutoFilter::paintButtons) and the formula's
  // ranges are outlined by their list, and the frame sends none.
  virtual int32_t onPaint(const xlsOverlayMessage&) { return 0; }
  // The workbook index of the sheet the window belongs to; -2 for none.
  virtual int32_t getSheetIndex() const { return -2; }

  uint32_t flags = 0;
  KrRect rect{0, 0, 0, 0};
};

class xlsOverlayWindowList {
 public:
  // Routes one message: the captured window while its hit test holds, else
  // the first window in list order whose hit test answers. The handler's
  // answer, or 0 when no window took the message.
  int32_t dispatch(const xlsOverlayMessage& message);
  int32_t find(const xlsOverlayWindow* window) const;
  // Appends when not there yet; the window (borrowed: its owner removes it
  // before deleting it).
  xlsOverlayWindow* add(xlsOverlayWindow* window);
  // 1 when it was there (no longer captured then).
  int32_t remove(xlsOverlayWindow* window);
  void clear();
  // With at least two windows, the last is removed and answered; else null.
  xlsOverlayWindow* popLast();
  int32_t count() const { return static_cast<int32_t>(m_windows.size()); }
  xlsOverlayWindow* captured() const { return m_captured; }

 private:
  xlsOverlayWindow* m_captured = nullptr;
  std::vector<xlsOverlayWindow*> m_windows;
  xlsOverlayMessage m_lastPress;  // the last press or release
  xlsOverlayMessage m_lastMessage;
};
