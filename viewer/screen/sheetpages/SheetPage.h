// The viewer's sheet pages: a workbook is shown page by page, one visible
// sheet a page. The page record the view keeps for a sheet page is a page
// list holding one sheet record; the sheet frame paints it.
#pragma once

#include <cstdint>

#include "kwp/records/KrDrawRecord.h"
#include "viewer/screen/cache/CacheNeeds.h"

struct KrDocView;

// The drawing record of a sheet page: the page it shows; its rectangle is
// the page (twips).
class SheetPageRecord : public KrDrawRecord {
 public:
  static constexpr int32_t kType = 120;
  int32_t typeId() const override { return kType; }
  int32_t page = 0;
};

// ViewerIsSheetKind, ViewerRenderSheetPage and ViewerHasSheetDocument:
// CacheNeeds.h.
// Opens the workbook at `path` for the view (its first page is read): 1, or
// 0 with the engine status word telling why.
int32_t ViewerLoadSheetDocument(KrDocView* view, const char* path);
// The editor's open of the XLSX workbook at `path` in place of the one on
// view (OpenSheetDocumentEx): the view's pages go, and on success the view
// shows the new workbook's first sheet. The open's answer (a file that
// does not open leaves the workbook on view as it was).
int32_t ViewerOpenSheetInPlace(KrDocView* view, const char* path);
// Paints a sheet record of the view's page.
void ViewerPaintSheetRecord(KrDocView* view, const KrDrawRecord* record);
// The resolutions and zoom a sheet page paints at: the frame's resolution,
// else the view's (96 dpi without one), and the view's zoom (100 %
// without one).
void ViewerSheetPaintScale(const KrDocView* view, class xlsFrame* frame, int32_t* resX, int32_t* resY,
                           int32_t* zoom);
// How far the view's screen of its sheet reaches at `zoom` (pixels): the
// sheet to its last row and column, past its page. False without a
// workbook's page on view.
bool ViewerSheetScreenExtent(KrDocView* view, int32_t zoom, int32_t* width, int32_t* height);
// Reads the next visible sheet not read yet: 1 when one was read.
int32_t ViewerReadNextSheet(KrDocView* view);
// True while sheets of the view's workbook are still to be read.
bool ViewerSheetsPending(const KrDocView* view);
// The page number that asks ViewerSelectSheet for the first sheet.
constexpr int32_t kSheetFirstPageRequest = 0x7FFFFFFF;
// Shows page `page` (visible sheet `page`, 1-based; kSheetFirstPageRequest
// for the first) of the open workbook: 1 when it is shown (now or already),
// 0 for a page outside the workbook or without a workbook (the engine's
// load status then cleared). When the frame cannot open the page its status
// is answered and becomes the engine's load status. The view shown starts
// at the sheet's first row and column (scroll origin 0, 0), with the page
// marks reset.
int32_t ViewerSelectSheet(KrDocView* view, int32_t page);
// The resolution sheet pages paint at from now on (dots per inch); 1, or 0
// without a workbook.
int32_t SheetSetResolution(int32_t resolution, KrDocView* view);
// Releases the view's sheet pages and the frame.
void ViewerReleaseSheetDocument(KrDocView* view);
