// The script actions that read a word-processor document's table through
// the engine's exported table queries and drag a border of its cells with
// the pointer.
#pragma once

#include "tools/kmvhost/KmvScript.h"

class KmvScriptContext;

// The current table's rows and columns, style, what may be deleted, the
// selected cells' uniform border and the border status record, then the
// block's screen extents while cells are selected.
KmvActionResult KmvQueryTable(KmvScriptContext& run);
// Drags the bottom border (`bottom`) or the right border of the selected
// cells (or of the caret's cell, made the block first) by `pixels` with the
// pointer: a press on the block's handle, eight moves, a release.
KmvActionResult KmvBorderDrag(KmvScriptContext& run, bool bottom, long pixels);
