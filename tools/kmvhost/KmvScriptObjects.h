// The script actions on a workbook's drawing objects: selecting one,
// moving, sizing, turning and cropping the selected one through the
// engine's object command, and listing the current sheet's objects.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/kmvhost/KmvScript.h"

class KmvScriptContext;

// The object command `command` (KrSheetObjectCommand) with its values;
// what the engine answers becomes done, not done or refused.
KmvActionResult KmvSheetObjectCommand(KmvScriptContext& run, int32_t command, const std::vector<double>& values);
// Prints the current sheet's objects as the engine lists them.
KmvActionResult KmvQueryObjects(KmvScriptContext& run);
