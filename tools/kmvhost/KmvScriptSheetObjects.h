// The script actions on a workbook's drawing objects: selecting one,
// moving, sizing, turning and cropping the selected one through the
// engine's object command, and listing the current sheet's objects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/kmvhost/KmvScript.h"

class KmvScriptContext;

// The object command `command` (KrSheetObjectCommand) with its values;
// what the engine answers becomes done, not done or refused.
KmvActionResult KmvSheetObjectCommand(KmvScriptContext& run, int32_t command, const std::vector<double>& values);
// Prints the current sheet's objects as the engine lists them.
KmvActionResult KmvQueryObjects(KmvScriptContext& run);
// A shape of the insert menu (IShapeInsertEx's record, event 306): `id`,
// the box (or a line's two points), the rotation and the shape quick style.
KmvActionResult KmvInsertShape(KmvScriptContext& run, int32_t id, const int32_t box[4], int32_t rotation,
                               int32_t style = 0);
// A picture file (IImageInsert's record, event 512); with `replace` the
// selected object's picture is replaced.
KmvActionResult KmvInsertPicture(KmvScriptContext& run, const std::string& path, bool replace = false);
// A picture from pixels as a host bitmap gives them (the same record, no
// path): width x height of a test pattern in format 1 (RGBA 8888) or 2
// (RGB 565), shown at shownW x shownH (0: the pixel size).
KmvActionResult KmvInsertPixels(KmvScriptContext& run, int32_t width, int32_t height, int32_t format, bool replace,
                                int32_t shownW, int32_t shownH);
// A text box with its text (KrInsertSheetTextBox).
KmvActionResult KmvInsertTextBox(KmvScriptContext& run, const std::string& text);
