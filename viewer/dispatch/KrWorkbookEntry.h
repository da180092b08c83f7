// The workbook's frame entry: the sheet view runs a queued command of a
// workbook. The sheet-command processor, the sheet save and the sheet file
// operation of the job processor go through it.
#pragma once

#include <cstdint>

#include "viewer/sheet/ViewerSheetEvents.h"

struct KrEngineCommand;

// Only for a workbook; a document that is not of the workbook class passes
// the view-mode, new-document, save and loading-step commands only. The
// sheet view's answer, 0 when it did not run the command.
int32_t KrWorkbookFrameEntry(KrEngineCommand* command, KrSheetEditResult* result);
