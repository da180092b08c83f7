// What the page cache's rendering and the page frame's sheet touch call of
// the rooms above them: the page renderers of viewer files and workbooks,
// the sheet tests, the page table's growth and the sheet painter's layout
// for the host's view. Each is defined with its own room's code
// (RecordDocument.cpp, SheetPage.cpp, ViewerLifecycle.cpp,
// KrSheetQueries.cpp), whose headers include this one.
#pragma once

#include <cstdint>

struct KrDocView;
class xlsFrame;

// ---- Viewer files (RecordDocument.cpp).
// Makes page *page (clamped to the pages there are) of the viewer document
// the view's page record: from the page cache when it holds the page, else
// from the file (the page is then stored in the cache). The page record, or
// null when the page cannot be read.
void* ViewerRenderRecordPage(KrDocView* view, int32_t* page);

// ---- Workbooks (SheetPage.cpp, KrSheetQueries.cpp).
// Sheet documents: kinds 2 and 4098 (XLS and XLSX families).
bool ViewerIsSheetKind(int32_t kind);
// Makes a page of the open workbook the view's page record; *page may be
// lowered to the last page. The view's page record, or null.
void* ViewerRenderSheetPage(KrDocView* view, int32_t* page);
// True while the view shows the sheet frame's workbook.
bool ViewerHasSheetDocument(const KrDocView* view);
// Lays the frame's painter out for the view the host sees (as the sheet
// page paints it), for what reads pixels of the host's screen next.
void KrSheetLayoutForHostView(xlsFrame* frame);

// ---- The page table (ViewerLifecycle.cpp).
// Grows the page table to hold n pages (n + 512 entries); n = 0 frees it.
void ViewerResizePageCache(KrDocView* view, int32_t n);
