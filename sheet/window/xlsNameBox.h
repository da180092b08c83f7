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

#include "common/text/KrString.h"

class xlsSheetView;

class xlsNameBox {
 public:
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
};
