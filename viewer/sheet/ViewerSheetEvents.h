// The sheet event switch: the edit stage of the queued commands of an open
// workbook hands each command here, and the switch forwards its arguments
// to the sheet frame (or does the few cases of its own: the view-mode
// switch, the cursor keys, the stream open). A command the switch does not
// list answers 0 ("not done"): the chart commands have run on their own
// road before it, the fling, zoom and pointer commands on the engine's, and
// the rest name a frame operation that nothing describes.
#pragma once

#include <cstdint>

struct KrDocView;
struct KrEngineCommand;

// What a sheet command answers its processor: the status (word 0, written
// on every path), a 16-bit answer and two 16-bit values (words 1 and 2),
// and an optional extras record (16 bytes) the processor makes for the
// edit commands 285-287, 336-338 and 360.
struct KrSheetEditResult {
  int32_t words[3];
  void* extras;
};

// Runs `command` on the workbook of `view`: the status (also in
// result->words[0]); 0 when the command was not handled.
int32_t ViewerHandleSheetEvent(KrDocView* view, KrEngineCommand* command,
                               KrSheetEditResult* result);
