// The document viewer's services that the event core calls. The painters and
// views come with the viewer code; until then these entries stand in with
// the answers of a viewer that has nothing to show (see ViewerServices.cpp).
#pragma once

#include <cstdint>

struct KrDocView;

// The former name of ViewerInitContextDefaults: the viewer defaults of the
// engine context and the host thread record on the calling thread, which
// then holds the engine's turn; the engine counts as started. 1, or 0 when
// the scheduler could not be set up.
int32_t ViewerSetUp();
// Releases the document's loading session and tears its view down
// (ViewerTeardownView) before the document record is freed.
void ViewerReleaseDocument(KrDocView* document);
// The current page of a word or presentation document; 0 when unknown.
int32_t ViewerGetCurrentPage(KrDocView* document);
// The number of screen columns of the view.
int32_t ViewerGetColumnCount(KrDocView* document, int8_t option);
// The navigation options for the scroll-capability bits.
int32_t ViewerFilterNavOptions(KrDocView* document, int32_t scrollBits, int32_t options);
// Converts a view point to page coordinates for the page rotation; false
// when the point is on no page.
bool ViewerViewToPage(KrDocView* document, int32_t x, int32_t y, int32_t* pageX,
                      int32_t* pageY);
// The number of laid-out pages; 0x7FFFFFFF while layout is still running.
int32_t ViewerGetLaidOutPages(KrDocView* document, int32_t flag);
// Whether the layout has more pages to lay out.
bool ViewerHasMoreLayout(KrDocView* document);
// The page the view should resume at; 0x7FFFFFFF for none.
int32_t ViewerGetResumePage(KrDocView* document);
// Writes the current position into the engine info file; non-zero on success.
int32_t ViewerSaveInfoFile(KrDocView* document, int32_t a, int32_t b);
// Runs one step of the document's sub-view: positive when ready, 0, or -1.
int32_t ViewerRunSubViewStep(KrDocView* document);
// Whether the document has a sub-view (shown while it is restricted) and its kind.
bool ViewerHasSubView(KrDocView* document);
int32_t ViewerSubViewKind(KrDocView* document);
// Stops the document's sub-view.
void ViewerStopSubView(KrDocView* document);
// Whether the document's view holds a search selection.
bool ViewerHasSearchSelection(KrDocView* document);
// Clears the document's search highlights.
void ViewerClearSearchMarks(KrDocView* document);
// The slide number of a presentation view, the page of a sheet view.
int32_t ViewerGetSlideNumber(KrDocView* document);
int32_t ViewerGetSheetPage(KrDocView* document);
// The document's layout state (2 when it has settled).
int32_t ViewerGetLayoutState(KrDocView* document);

// Document loading. The word-processor road is real (the loading session of
// the document model); the sheet, presentation, PDF and picture loaders are
// not part of this build, so those files answer "cannot open".
//
// The kind of `path` by extension: the KrGetDocumentType codes, plus 4097 for
// ".docx" and ".dotx" and 32 for the vCard and vCalendar family; 0 unknown.
int32_t ViewerGetDocumentKind(const char* path);
// The former name of ViewerInitDocView: fills a new view record.
void ViewerInitDocument(KrDocView* document);
// Loads the file into the document (class, file format, loaded content and
// page count set); 0 on failure, with nothing of the load kept.
int32_t ViewerLoadDocument(KrDocView* document, int32_t option, const char* path,
                           int32_t length, void* callback);
// The viewer's steps after a load.
void ViewerPostLoadReset(KrDocView* document, int32_t option);
void ViewerPostOpen();
void ViewerSetViewMode(KrDocView* document, int32_t mode);
// Runs the document's page loader for a page move or reload: non-zero loaded.
int32_t ViewerLoadTargetPage(KrDocView* document, int32_t page, int32_t a, int32_t b);
