// The script actions that read a word-processor document's or a slide's
// editing state through the engine's editor queries: the caret section's
// paper, the fonts in use and on the system, the grid and guides, the
// protection and view state, the pen line of table cells, a character
// style, the undo, style and cell-mark state at the caret, a picture's
// size, the shades of the colour picker, and a slide's animations and
// transition.
#pragma once

#include <cstdint>

#include "tools/kmvhost/KmvScript.h"

class KmvScriptContext;

KmvActionResult KmvQueryPaper(KmvScriptContext& run);
KmvActionResult KmvQueryFonts(KmvScriptContext& run);
KmvActionResult KmvQueryGuides(KmvScriptContext& run);
KmvActionResult KmvQueryDocState(KmvScriptContext& run);
// `query edit-status`: the editor's status word and its answer
// (KrGetEditStauts_Editor): `edit-status answer A undo U redo R modified M chart C`.
KmvActionResult KmvQueryEditStatus(KmvScriptContext& run);
KmvActionResult KmvQueryCellLine(KmvScriptContext& run);
KmvActionResult KmvQueryStyle(KmvScriptContext& run, int32_t id);
KmvActionResult KmvQueryAnimations(KmvScriptContext& run, int32_t slide);
KmvActionResult KmvQueryTransition(KmvScriptContext& run, int32_t slide);
// The editing state around the caret: the kinds of the newest undo and redo
// steps, the style the caret's paragraph matches, the picture switch, the
// crop mode and the marked table cells with their screen rectangles.
KmvActionResult KmvQueryEditState(KmvScriptContext& run);
// The opened picture's kind, width and height (KrGetImageInfo).
KmvActionResult KmvQueryImage(KmvScriptContext& run);
// The colour picker's three lighter and three darker shades of 4080C0 for
// the selected object (B_GetGradientDrawColorInfo).
KmvActionResult KmvQueryShades(KmvScriptContext& run);
