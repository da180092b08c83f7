// xlsNameBox: the text of the host's name box for a sheet view: the name
// of a defined name whose reference is exactly the selection, the size of
// a selection being extended (3Rx2C), while a formula is started the
// function it starts with (SUM, MAX, MIN, AVERAGE or COUNT; else nothing),
// a selected drawing object's name (or
// its kind and identifier: "Oval 3"), else the active cell (B3; the first
// cell of a merged area it lies in). The text reaches the host as UTF-8
// through the sender the viewer installs, only when it changed.
#pragma once

#include <cstdint>
#include <string>

#include "common/geometry/KrRect.h"
#include "common/text/KrString.h"

class xlsSheetView;

// One name box is the sheet view's child: it is shown while the workbook
// window is visible (a hidden one computes and sends nothing) and stands
// along the view's bottom, as high as the host's field.
class xlsNameBox {
 public:
  // The field height when the host's field gives none (pixels).
  static constexpr int32_t kDefaultFieldHeight = 20;

  explicit xlsNameBox(xlsSheetView* view) : view_(view) {}
  // Takes the shown flag from the workbook window's visibility: true when
  // it changed.
  bool update();
  bool isShown() const { return shown_; }
  // Places the box along the bottom of the view's rectangle.
  void place(const KrRect& viewBounds);
  const KrRect& getBounds() const { return bounds_; }
  int32_t getFieldHeight() const { return fieldHeight_; }
  void setFieldHeight(int32_t height) { fieldHeight_ = height > 0 ? height : kDefaultFieldHeight; }
  // The text for the view, sent when the box is shown and the text
  // changed: 1 when sent.
  int32_t refresh(bool extending, const KrString* editText);
  // The text the host was last given.
  const KrString& getText() const { return text_; }

  // The host's name-box callback (null: nothing is sent).
  using Sender = void (*)(const char* utf8);
  static void setSender(Sender sender);

  // The name-box text for the view ("" without a sheet or selection);
  // `editText` is the text of the cell being edited (null: none).
  static KrString computeText(xlsSheetView* view, bool extending, const KrString* editText = nullptr);
  // The text as it is sent: its first 128 characters (NUL characters
  // skipped) in UTF-8.
  static std::string toHostText(const KrString& text);
  // The text sent when it differs from *last (then updated): 1 when sent.
  static int32_t refresh(xlsSheetView* view, bool extending, KrString* last, const KrString* editText = nullptr);
  // The selection's reference with absolute rows and columns, ranges
  // joined by ",": the part a name's reference is compared with.
  static std::string selectionReference(xlsSheetView* view);

 private:
  xlsSheetView* view_;  // borrowed: the owner
  KrRect bounds_;
  KrString text_;
  bool shown_ = false;
  int32_t fieldHeight_ = kDefaultFieldHeight;
};
