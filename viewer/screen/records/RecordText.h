// Selection on record pages: the text line under a point of the page and the
// word of it that the point is on, for the touch and word-step requests.
#pragma once

#include <cstdint>

class KrObjectList;
class KrRecordView;
class KrRunList;
struct KrDocView;

// The record document whose state words the page text uses (the view's;
// null when it has none).
KrRecordView* ViewerRecordTextDocument(KrDocView* view);
// The index of the text line of the list under (x, y) (document units; in
// the reflow view the reflowed places), its boxes laid out; -1 when none.
int32_t ViewerRecordLineAt(KrDocView* view, KrObjectList* list, int32_t x, int32_t y);
// Selects the word under (x, y) of the page: the marks of the page are
// cleared first. 1 when a word was found; its text (UTF-8) is then the
// document's selection.
int32_t ViewerRecordSelectAt(KrDocView* view, KrObjectList* list, int32_t x, int32_t y);

// The text search of record documents: the next occurrence of the text
// (UTF-8, else the platform's code page, else KS X 1001) from the position
// on the current page, then page by page in the direction, around the end,
// until the pass comes back to the page it started on. The page of the
// match becomes the current page. 1 when found; 16 when the pass came round
// without a new hit after earlier ones (the next call starts one page on);
// 0 when nothing was found, the text is empty or the view has no pages.
// The host's search request (its event 45) searches for all occurrences:
// each page searched is reported to the host, the hits are counted, and a
// view below 100 % shows the hit at 100 % unless the request keeps the
// zoom. A continuous view is searched page by page and goes back to its
// strip at the page shown. While the document is still loading, the pages
// after the last one loaded are loaded as the search reaches them.
int32_t ViewerFindText(KrDocView* view, const char* text, bool matchCase, bool wholeWord, bool backward,
                       const struct KrEngineCommand* request = nullptr);
// Whether the record document holds a current match or selection.
bool ViewerRecordHasSelection(KrDocView* view);
// The record document's found word (the selection the last word step or tap
// made), UTF-8, and its identifier (raised at every word found, 0 for none);
// null when there is none.
const char* ViewerRecordFoundWord(KrDocView* view, int32_t* identifier);
