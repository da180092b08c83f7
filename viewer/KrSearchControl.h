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
