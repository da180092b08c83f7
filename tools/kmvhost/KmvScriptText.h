// The bodies of the script's text actions: find and replace, the find-all
// list, character and paragraph formatting, lists, letter case, memos and
// reading aloud. Each builds the records the host's I* functions build,
// hands them to the engine and prints the engine's answer.
#pragma once

#include <cstdint>
#include <string>

#include "tools/kmvhost/KmvScript.h"

class KmvScriptContext;

// replaceMode 1 replace, 2 replace all; the answer is printed.
KmvActionResult KmvSearchReplace(KmvScriptContext& run, const std::string& text, int replaceMode,
                                 const std::string& replacement);
// A workbook's search request (ISheetFindReplace's record): the option
// word's bits 2 match case, 4 whole cell, 8 backwards, 16 replace all, 32
// replace. The step's answer (1 found, 16 no further match, 49 replaced
// all, 51 replaced, 80 refused, 0 nothing), with the count of a replace-all
// in *count; -1 with *sent telling why when the request did not go.
int32_t KmvSheetSearch(KmvScriptContext& run, const std::string& text, const std::string& replacement,
                       int32_t options, int32_t* count, KmvActionResult* sent);
// The find action keeps its text and options here; find-next repeats it.
void KmvRememberFind(const std::string& text, bool backward, bool matchCase, bool wholeWord);
KmvActionResult KmvFindNext(KmvScriptContext& run);
// The hit count, then each hit's context on a line: "N: before[hit]after".
KmvActionResult KmvFindAll(KmvScriptContext& run, const std::string& text, bool matchCase, bool wholeWord);

// Character formatting of the selection (or the caret's typing properties):
// which 0 bold, 1 italic, 2 underline, set on or off; or a face and size.
KmvActionResult KmvSetAttribute(KmvScriptContext& run, int which, bool on);
KmvActionResult KmvSetFont(KmvScriptContext& run, const std::string& face, long size);
// Paragraph commands: alignment 0 left, 1 centre, 2 right, 3 justify; indent
// 0 more, 1 less; line spacing in percent; a style by its id.
KmvActionResult KmvAlign(KmvScriptContext& run, int alignment);
KmvActionResult KmvIndent(KmvScriptContext& run, int less);
KmvActionResult KmvLineSpace(KmvScriptContext& run, long percent);
KmvActionResult KmvApplyStyle(KmvScriptContext& run, long id);
// Lists: bullets (numbered false) or numbering on or off.
KmvActionResult KmvList(KmvScriptContext& run, bool numbered, bool on);
// Letter case: 0 upper, 1 lower, 2 title, 3 toggle.
KmvActionResult KmvChangeCase(KmvScriptContext& run, int mode);
// Reads the document aloud through the text-to-speech string command: up to
// `limit` chunks (forward, or backwards; the first from the caret), each on
// a line, until the engine answers an empty chunk; or resets the reading.
KmvActionResult KmvReadAloud(KmvScriptContext& run, bool backward, bool atCaret, bool reset, long limit);
// Prints one field of the viewer properties (KrGetViewerProperties), after
// setting it to `value` through KrSetViewerProperties when `set`.
KmvActionResult KmvProperty(KmvScriptContext& run, const std::string& name, bool set, long long value);
// The focus reading mode of a viewer file's pages: command 0 on, 1 play or
// pause, 2 off, 3 larger, 4 smaller, 5 faster, 6 slower, 7 previous item,
// 8 next item, 9 start at the screen rows TOP to BOTTOM; prints the answer.
KmvActionResult KmvFocus(KmvScriptContext& run, int command, long top, long bottom);
// Memos through KrMemoCmd: command 0 adds a memo with the text over the
// selection (a point memo at a plain caret), 1 lists the memos in text
// order ("  ID: text" each, then their number), 2 deletes the memo whose id
// the text gives, 3 gives the memo "ID" of "ID TEXT" the text.
KmvActionResult KmvMemo(KmvScriptContext& run, int command, const std::string& argument);
