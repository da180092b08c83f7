// The host's drawing-object commands on the workbook on view: selecting an
// object of the current sheet, moving, sizing, turning and cropping the
// selected one (each one undo step), and the list of the sheet's objects.
// They answer 0 when the engine is not ready or the open document is not a
// workbook.
#pragma once

#include <cstdint>

#include "common/geometry/KrExport.h"

KR_BEGIN_C
// The commands and their values: 1 select (index in the sheet's list; a
// second value 1 adds it to the objects selected), 2
// move (dx, dy pixels), 3 resize (handle 0-7, dx, dy pixels along the
// object's own axes), 4 rotate (degrees, any whole number), 5 crop (left,
// top, right, bottom as fractions of the picture, positive cut in), 6 pen
// drawing (1 on: strokes of the pointer become ink drawings; 8 the lasso:
// strokes select the ink drawings they go round; 9 the eraser: strokes take
// ink away; 0 off), 7 the ink drawings (0 delete those of the current
// sheet as one undo step, 1 hide those of every sheet, 2 show them), 8
// drawing by hand (110 a scribble, 111 a freeform polygon, 112 a curve,
// with the preview style 1-66 as a second value; 0 leaves it), 9 grid
// snapping of pointer moves (1 on, 0 off), 10 the pen's colour for the ink
// drawn next (0x00BBGGRR), 11 its width (twips, 0-14,400), 12 its opacity
// (0-255, 255 opaque), 13 the pen's draw mode (1 keeps the active cell
// aside and clears the selection, 0 gives the cell back).
enum {
  kKrSheetObjectSelect = 1,
  kKrSheetObjectMove = 2,
  kKrSheetObjectResize = 3,
  kKrSheetObjectRotate = 4,
  kKrSheetObjectCrop = 5,
  kKrSheetObjectPen = 6,
  kKrSheetObjectPenData = 7,
  kKrSheetObjectDrawByHand = 8,
  kKrSheetObjectSnapToGrid = 9,
  kKrSheetObjectPenColor = 10,
  kKrSheetObjectPenWidth = 11,
  kKrSheetObjectPenAlpha = 12,
  kKrSheetObjectPenDrawMode = 13,
};
// 1 done; 0 nothing to do (no such object, nothing selected, no change);
// -1 an unknown command or values missing, not finite or out of range; -5
// the sheet is protected.
KR_EXPORT_ATTR int32_t KrSheetObjectCommand(int32_t command, const double* values, int32_t count);
// The current sheet's objects as text (UTF-8, one line an object, then
// "objects N"; see xlsFrame::describeObjects), at most size - 1 bytes and a
// NUL into `buffer`: the length of the whole text (a buffer too small for
// it holds its start), -1 without a workbook.
KR_EXPORT_ATTR int32_t KrGetSheetObjectList(char* buffer, int32_t size);
// A new text box at the active cell holding `text` (UTF-8, may be null), as
// the host's text-box insertion makes one, then given its text: 1 done, 0
// not, -5 the sheet is protected.
KR_EXPORT_ATTR int32_t KrInsertSheetTextBox(const char* text);
KR_END_C
