// The word processor's find-result list (the find-all panel): the search
// that fills it, the count, the selection of one hit, the text around a hit
// and the end of the list. The list lives in the document environment
// until the next edit drops it.
#pragma once

#include <cstdint>
#include <vector>

struct KwpFindRequest;
struct KwpTextPos;

// The index of the hit to show first (it is selected and scrolled into
// view), or a negative answer when there is none.
int32_t FindAllStart_KWP(const KwpFindRequest& request);
int32_t FindAllCount_KWP();
// 1 when hit i was selected (anchor at its start, caret at its end).
int32_t FindAllSelect_KWP(int32_t index);
// The text around hit i as UTF-8 (at most capacity - 1 bytes, never half a
// character) and the hit's position in it in characters; 1 when written.
int32_t FindAllText_KWP(int32_t index, char* text, int32_t capacity, int32_t* position);
void FindAllEnd_KWP();

