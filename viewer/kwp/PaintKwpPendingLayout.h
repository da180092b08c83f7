// The layout an edit left pending in a word-processor document: laid out
// by the layout job in idle time (a slice at a time), or at once by what
// reads the pages past the pending point.
#pragma once

#include <cstdint>

struct KrDocView;

// Whether the current word-processor document has pages left pending.
bool HasPendingLayout_KWP(KrDocView* view);
// Lays out the pending pages up to page `toPage` (0: to the end of the
// text) and brings the view's page count and page table up to date; 1
// while pages past `toPage` are still pending.
int32_t LayPendingPages_KWP(KrDocView* view, int32_t toPage);
// A host's query of page `page` (0: of the page count, or of what every
// page places, such as the document's extent) answers from the whole
// layout: pages left pending are laid out first when it reads them. Pages
// before the pending page are as the whole layout has them already, and
// with nothing pending nothing is done. Runs on the host's thread, armed:
// a raise leaves the pages pending.
void LayPendingPagesRead_KWP(int32_t page);
// One slice of the layout job: pages, a few at a time, until the host's
// time slice or the job's own few milliseconds are spent, or nothing is
// pending. 1 while pages are pending.
int32_t ContinueLayoutSlice_KWP(KrDocView* view);
