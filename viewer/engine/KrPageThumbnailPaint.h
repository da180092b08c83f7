// Page thumbnails painted anew from the document, for the thumbnail strip
// when the page table holds none for the page.
#pragma once

#include <cstdint>

struct KrDocView;
class KrObjectList;
class KrDib;

// A new image (the caller owns it) of page `page` at thumbnail size, its
// size in width and height; null when the page cannot be painted. Word-
// processor and slide pages are drawn by the word-processor view, viewer
// file pages from their page lists, PDF pages by the PDF viewer.
KrDib* ViewerPaintPageThumbnail(KrDocView* document, int32_t page, int32_t* width, int32_t* height);
// The same for a page list of a viewer file standing for page `page`.
KrDib* ViewerPaintListThumbnail(KrDocView* document, KrObjectList* list, int32_t page);
