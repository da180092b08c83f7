// The bodies of the script's text actions: find and replace, the find-all
// list, character and paragraph formatting, lists, letter case, memos and
// reading aloud. Each builds the records the host's I* functions build,
// hands them to the engine and prints the engine's answer.
#pragma once

#include <string>

#include "tools/kmvhost/KmvScript.h"

class KmvScriptContext;

// replaceMode 0 find, 1 replace, 2 replace all; the answer is printed.
KmvActionResult KmvFind(KmvScriptContext& run, const std::string& text, bool matchCase, bool wholeWord,
                        bool backward, int replaceMode, const std::string& replacement);
// The last find again.
KmvActionResult KmvFindNext(KmvScriptContext& run);
// The hit count, then each hit's context on a line: "N: before[hit]after".
KmvActionResult KmvFindAll(KmvScriptContext& run, const std::string& text, bool matchCase, bool wholeWord);

// Character formatting of the selection (or the caret's typing properties):
// which 0 bold, 1 italic, 2 underline (toggled from what `query char`
// reports), or a face and size.
KmvActionResult KmvToggleAttribute(KmvScriptContext& run, int which);
KmvActionResult KmvSetFont(KmvScriptContext& run, const std::string& face, long size);
// Paragraph commands: alignment 0 left, 1 centre, 2 right, 3 justify; indent
// 0 more, 1 less; line spacing in percent; a style by name.
KmvActionResult KmvAlign(KmvScriptContext& run, int alignment);
KmvActionResult KmvIndent(KmvScriptContext& run, int less);
KmvActionResult KmvLineSpace(KmvScriptContext& run, long percent);
KmvActionResult KmvApplyStyle(KmvScriptContext& run, const std::string& name);
// Lists: bullets (numbered false) or numbering on or off.
KmvActionResult KmvList(KmvScriptContext& run, bool numbered, bool on);
// Letter case: 0 upper, 1 lower, 2 title, 3 toggle.
KmvActionResult KmvChangeCase(KmvScriptContext& run, int mode);
// "query char": the character attributes at the caret or of the selection.
KmvActionResult KmvQueryChar(KmvScriptContext& run);

// Memos: 0 add (text), 1 list, 2 delete (id), 3 set text (id, text).
KmvActionResult KmvMemo(KmvScriptContext& run, int op, long id, const std::string& text);

// Reading aloud: every chunk until the end of the document, one a line.
KmvActionResult KmvReadAloud(KmvScriptContext& run);
// The focus reading mode on or off.
KmvActionResult KmvFocus(KmvScriptContext& run, bool on);
