// The frame's touch items of cells, rows and columns (xlsFrameTouch.cpp),
// made for one controller of the document window.
#pragma once

#include <memory>
#include <vector>

#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/window/xlsCellTouchItems.h"
#include "sheet/window/xlsTouchItems.h"
#include "sheet/book/xlsSheetObj.h"

struct xlsFrame::TouchItems {
  explicit TouchItems(xlsViewController* owner)
      : controller(owner), fill(owner), handle(owner), rowHeight(owner), columnWidth(owner), cell(owner) {}
  xlsViewController* controller;  // borrowed: the one they were made for
  xlsFillItem fill;
  xlsHandleItem handle;
  xlsRowHeightItem rowHeight;
  ColumnWidthItem columnWidth;  // the selected columns' edge in the column headings
  xlsCellItem cell;
  xlsViewItem* captured = nullptr;  // borrowed: one of the five, during a gesture
  bool toController = false;        // the press went to the controller
  // A press on another object while ten are selected: the gesture does
  // nothing and its release tells the host (core notice 1).
  bool objectLimit = false;
};

struct xlsFrame::ObjectGesture {
  xlsSheet* sheet = nullptr;  // borrowed: compared with the current sheet
  uint32_t id = 0;
  xlsObjGeometry before;
  bool proportional = false;
  // Pressed with the selection modifier on the body of an object selected
  // already: released where it was pressed, it leaves the selection.
  bool deselect = false;
  // Pressed on the body of an object selected already (no handle).
  bool onSelectedBody = false;
  int32_t startX = 0, startY = 0;
  // A form control pressed (not edited): a release over it clicks it.
  bool control = false;
  // From the layout the object is tracked in to the screen it shows on
  // (the pane offset under frozen panes).
  KrPoint shift{0, 0};
  // The other selected objects, which follow the pressed one's step (or
  // its turn) on the same handle.
  struct Follower {
    uint32_t id = 0;
    xlsObjGeometry before;
    KrPoint shift{0, 0};
  };
  std::vector<Follower> followers;
};

// A pen stroke being drawn: the content that records it (handed to the new
// ink drawing), drawn into a scratch target while it grows.
class KwpInkContent;
struct xlsFrame::PenStroke {
  PenStroke() = default;
  PenStroke(const PenStroke&) = delete;
  PenStroke& operator=(const PenStroke&) = delete;
  ~PenStroke();  // xlsFrameObjectInsert.cpp
  KrDib canvas;
  KrPainter painter;
  KwpInkContent* ink = nullptr;  // owned until the new drawing takes it
  uint32_t time = 0;
  // The eraser's and the lasso's path (screen pixels; they make no ink),
  // and whether the eraser changed something (its undo step is taken).
  std::vector<KrPoint> path;
  bool erased = false;
};

// The drawing object a touch at (x, y) of the frame's screen lands on: a
// selected object's handle or body first, then the body of any shown
// object, topmost first; null when none.
xlsSheetObj* xlsObjectUnderTouch(xlsFrame* frame, int32_t x, int32_t y);
// The touch menu of the selected objects: a double tap on a single selected
// chart names the chart's menu, a long press on it names none (the chart
// shows its own), anything else the objects' menu.
const char* xlsObjectTouchMenuName(const xlsSelection* selection, bool doubleTap);
