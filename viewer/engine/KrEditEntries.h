// The engine API's editing entries that the edit-command processor runs for
// word-processor and slide documents (the view and state operations the
// dispatcher also calls are declared in KrCommandSeams.h).
#pragma once

#include <cstdint>

#include "common/geometry/KrExport.h"
#include "viewer/host/KrHostMessage.h"

struct KrEngineCommand;

// Keys and caret moves of commands 272 to 283 and 343: the word
// processor's key operation (then the editing refresh when it changed
// something), or scrolling and page turning in other documents. 1, the
// navigation answer, or 0.
int32_t KrRunKeyCommand(int32_t code, int32_t value, int32_t a, int32_t b, int32_t c);
// A pointer action of command 284 (mode 0 press, 1 move, 2 release, 3
// second press, 4 the long-press zoom, 5 cancel) at (x, y), for word and
// slide documents: the view's gesture, then the refresh its answer asks
// for. 1, or 0 when nothing happened.
int32_t KrRunHidAction(int32_t mode, int32_t x, int32_t y, int32_t keyState, int32_t extra1,
                       int32_t extra2, KrEngineCommand* command);
// The caret mark (commands 515 to 518): 1 or 0.
int32_t KrRunCaretMark(int32_t code, int32_t value);
// The page redraw of command 522: 1 or 0.
int32_t KrRedrawPageBitmap();
// Command 535: one step of the word processor's find and replace at the
// caret (operation 0 finds the next match, 1 replaces the selected one and
// finds the next), in the direction (1 forward, 0 or 2 backward, another
// value keeps the last one), with zero-terminated UTF-16 texts; the step's
// result code, 0 when nothing was done.
int32_t KrRunCaretEdit(int32_t operation, int32_t direction, const uint16_t* findText,
                       const uint16_t* replaceText);
// Command 531 (mode 1 or 2, a UTF-8 name): 1 or 0.
int32_t KrRunBookmarkEditor(int32_t mode, const char* name);
// Commands 285-287, 336-338 and 344: 1 only when the action answered 1.
int32_t KrRunEditAction(KrEngineCommand* command);
// Command 288 for word and slide documents: 1 or 0.
int32_t KrSelectAll();

KR_BEGIN_C
// The text and background colours of text documents (command 564): 1 or 0.
KR_EXPORT_ATTR int32_t KrTxtEnv(int32_t textColour, int32_t backColour);
KR_END_C
