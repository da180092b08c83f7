// The stop and cancel steps that the dispatcher runs inline for ISearchStop
// and ICancel.
#pragma once

#include <cstdint>

// Stops a running search and clears its marks; 0.
int32_t KrStopSearch();
// Whether the open document has a search selection to show.
bool KrHasSearchResult();
// Stops the background workers and marks the activity cancelled (16388).
void KrCancelWork();

class KrObjectList;
struct KrDocView;
// The view mode of the open word-processor or slide document (KrPageModeEntries.cpp):
// 258 web and 259 print layout, 256, 257 and 260 the other modes, with the
// mode's value. Stops the background workers first; 1 when the view took it,
// 0 without a loaded document or for other documents.
int32_t KrSetPageMode(int32_t mode, int32_t value, int32_t unused);
// Resets the search marks of every object of a record page's list.
void KrForEachPageObject(KrDocView* view, KrObjectList* list);
