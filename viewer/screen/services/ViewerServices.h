// The document viewer's services that the event core calls: the set-up, the
// document's load and release, and the view's small questions (pages, the
// arrow keys' options, the zoom focus, the search selection).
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
// The navigation options for the scroll-capability bits (the host's, turned
// with the view): bit 1, the sideways scroll that wraps onto the lines above
// or below, dropped for a picture (document kind 16) and, except in
// workbooks (kinds 2 and 4098), where the view cannot scroll along its
// page's width (bits 0 and 2 at rotation 0 or 180, bits 1 and 3 at 90 or
// 270).
int32_t ViewerFilterNavOptions(KrDocView* document, int32_t scrollBits, int32_t options);
// The view's scroll-capability bits: bit 0 it can scroll left, 1 up, 2
// right, 3 down (in the page's directions), 4 a previous page exists, 5 a
// next page exists; 0 without a view.
int32_t ViewerGetScrollCaps(KrDocView* document);
// Turns a point of the host's screen into the view's unturned screen for
// the document's rotation (where the touch centre of a zoom lies); false
// when the point is off the screen.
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
// Clears the search highlights of a word-processor or slide document: the
// search run ends and its match is no longer selected (defined with the
// word-processor painter's find driver).
void ViewerClearSearchMarks(KrDocView* document);
// The slide number of a presentation view (1-based, 0 for no
// presentation), the page of a sheet view (0 for no workbook), and the
// document's layout state (2 once a job has laid it out), for the timer's
// page and settled questions (KrGetTimerPage, KrIsDocumentSettled).
int32_t ViewerGetSlideNumber(KrDocView* document);
int32_t ViewerGetSheetPage(KrDocView* document);
int32_t ViewerGetLayoutState(KrDocView* document);

// Document loading: viewer files (kind 0) from their page lists, workbooks
// into the sheet frame, PDF files into the PDF viewer, and word files, plain
// text, markup, the record family and presentations through the document
// model's loading session.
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
// Runs the document's page loader for a page move or reload: non-zero loaded.
int32_t ViewerLoadTargetPage(KrDocView* document, int32_t page, int32_t a, int32_t b);
