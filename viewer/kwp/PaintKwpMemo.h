// The word-processor painter's memo commands: memo display, memos added
// over the selection, their text, their deletion (all with undo), and the
// look-ups by point, by order and of the active memo. Memo ids are those of
// the document's memo list; -1 means none (or, given, the memo at the
// caret).
#pragma once

#include <cstdint>

struct KrDocView;

int32_t IsShowMemo_KWP();
// 1 (the screen is refreshed).
int32_t SetShowMemo_KWP(KrDocView* view, int32_t show);
// A new memo with the UTF-8 text over the caret's selection (a point memo
// at a plain caret); its id, or -1.
int32_t InsertMemo_KWP(KrDocView* view, const char* utf8);
// The memo's id, or -1 for an id without memo.
int32_t SetMemoString_KWP(int32_t id, const char* utf8);
// Takes the memo's anchors out of the text (the memo comes back with
// undo); 1, or 0 for an id without memo.
int32_t DeleteMemo_KWP(KrDocView* view, int32_t id);
// The UTF-8 length of the memo's text plus 1, or -1.
int32_t GetMemoBufferLength_KWP(int32_t id);
// The text into the buffer (at most size - 1 bytes, never half a character)
// and the memo's author into the 256-byte second area; 1 when copied.
int32_t GetMemoString_KWP(int32_t id, char* buffer, int32_t size, char* second);
int32_t GetMemoIdAtPoint_KWP(KrDocView* view, int32_t x, int32_t y);
int32_t GetActiveMemoId_KWP();
int32_t SetActiveMemo_KWP(KrDocView* view, int32_t id);
int32_t GetPrevMemoId_KWP(int32_t id);
int32_t GetNextMemoId_KWP(int32_t id);
int32_t GotoMemo_KWP(KrDocView* view, int32_t id);
int32_t GetFirstMemoId_KWP(KrDocView* view);
int32_t GetLastMemoId_KWP(KrDocView* view);
