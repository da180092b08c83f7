// The viewer's own documents: .kmv viewer files (document type 0), whose
// pages are page lists read from the file's blocks, and the viewer document
// (KrRecordView) that holds their tables. The page cache keeps each page
// shown in its serialised form, so a page shown again is read from the cache
// and not from the file.
#pragma once

#include <cstdint>

#include "viewer/screen/cache/CacheNeeds.h"

struct KrDocView;

// Whether the path names a viewer file (".kmv", any case).
bool ViewerIsViewerFile(const char* path);
// The load of a viewer file into the document record: 1 when the file opens
// and holds at least one page; its page count is set, the content marker
// stored as the loaded content.
int32_t ViewerLoadViewerFile(KrDocView* document, const char* path);
// Whether the document is a viewer file bound by ViewerLoadViewerFile.
bool ViewerIsViewerDocument(const KrDocView* document);
// ViewerRenderRecordPage: CacheNeeds.h.
// A new page list (the caller owns it) for a page of the view's viewer
// document, read from the page cache or else from the file; the view is not
// touched. Null for a page outside the document or when it cannot be read.
class KrObjectList;
KrObjectList* ViewerReadRecordPage(KrDocView* view, int32_t page, bool* fromCache);
// The pages of a viewer file: the highest page number among its page
// blocks (0 when it has none or cannot be read).
int32_t ViewerViewerFilePageCount(const char* path);
// Marks every tile of the view's page grid as not drawn: what the page
// shows changed (another page, new marks, the reflow).
void ViewerInvalidateTiles(KrDocView* view);
