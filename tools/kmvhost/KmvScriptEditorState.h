// The script actions that read a word-processor document's or a slide's
// editing state through the engine's editor queries: the caret section's
// paper, the fonts in use and on the system, the grid and guides, the
// protection and view state, the pen line of table cells, a character
// style, and a slide's animations and transition.
#pragma once

#include <cstdint>

#include "tools/kmvhost/KmvScript.h"

class KmvScriptContext;

KmvActionResult KmvQueryPaper(KmvScriptContext& run);
KmvActionResult KmvQueryFonts(KmvScriptContext& run);
KmvActionResult KmvQueryGuides(KmvScriptContext& run);
KmvActionResult KmvQueryDocState(KmvScriptContext& run);
KmvActionResult KmvQueryCellLine(KmvScriptContext& run);
KmvActionResult KmvQueryStyle(KmvScriptContext& run, int32_t id);
KmvActionResult KmvQueryAnimations(KmvScriptContext& run, int32_t slide);
KmvActionResult KmvQueryTransition(KmvScriptContext& run, int32_t slide);
