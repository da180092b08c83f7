// The viewer's side of the host's page queries: how many pages are on the
// screen and where, and how large a page is. The engine API routes the
// host's queries here for the word-processor, presentation and workbook
// documents that the viewer draws as pages (the PDF viewer answers its
// own documents).
//
// Records (32-bit words):
// - page display record, eleven words a page on screen: page number,
//   width and height in pixels, left and top on the screen, the pixels cut
//   off at the left and top, the visible width and height, and two words
//   for the body's top and bottom that stay as the caller left them;
// - page record, six words: left, top (the page's place in the document,
//   without scroll), width and height in pixels, then two inputs: a zoom
//   (10000 = 100 %) and a resolution (dots per inch) which, when both are
//   non-zero, replace the view's own for the answer.
#pragma once

#include <cstdint>

constexpr int32_t kViewerPageDisplayWords = 11;
constexpr int32_t kViewerPageInfoWords = 6;

// Pages on the screen of the word-processor or presentation view (last
// minus first plus one); 0 without such a document.
int32_t ViewerGetPageDisplayCount();
// One page display record per page on the screen into `records`; 0 (and
// nothing written) when `count` is not that number or without a document,
// 1 otherwise.
int32_t ViewerGetPageDisplayInfo(int32_t* records, int32_t count);
// Fills the page record of page `page`: 1, or 0 for a page the view does
// not know (a workbook knows the size of the page it shows).
int32_t ViewerGetPageInfo(int32_t page, int32_t* record);
