// The host's queries of the open PDF document: annotations, text, saving,
// document information, rectangles for the view. Each answers 0 (or "",
// or nothing) when no PDF document is open, so calling them for another
// kind of document is harmless.
#pragma once

#include <cstdint>

#include "platform/KrExport.h"

// 1 when a page has text, else 0.
KR_EXPORT int32_t KrHasPDFText(void);
// 1 when a page has an annotation other than a link, else 0.
KR_EXPORT int32_t KrHasPDFAnnots(void);
KR_EXPORT int32_t KrHasPDFAnnotsForPage(int32_t page);
// 1 when the document holds unsaved changes.
KR_EXPORT int32_t KrIsPDFUpdated(void);
// 1 when the document may be saved with changes.
KR_EXPORT int32_t KrIsPDFSaveAble(void);
// Saves the document's annotations into its file; 1 on success.
KR_EXPORT int32_t KrPDFSaveAnnots(const char* path);
KR_EXPORT void KrSetPDFAnnotMoveable(uint8_t movable);
// The PDF side of the host's selected-text query: the selected text of
// the PDF view (else the search hit in view) as UTF-8 into `buffer`, cut to
// size - 1 bytes (never inside a character) and terminated; 1 when there
// was text, else 0 (an empty buffer).
int32_t PdfViewerGetMarkString(char* buffer, int32_t size);
// The PDF side of the host's link-in-selection query: the web link the
// selection (else the search hit in view) touches, its address in both
// 2,083-byte buffers, `use` set to 1 and `autoLink` cleared (`redraw` is
// left alone); 1 when found, else 0 with the outputs untouched.
int32_t PdfViewerGetHyperLinkInfo(int32_t* use, char* text, char* target, uint8_t* redraw,
                                  int32_t* autoLink);
// 0 ends the text selection, 1 selects by characters, 2 by words.
KR_EXPORT int32_t KrSelectPdfObject(uint8_t code);
// The rectangle (left, top, right, bottom in page units of 300 dpi) of
// page `page` in view pixels; mode 1 and 2 take the text it covers (words
// or lines). 1 with the four outputs written, else 0 (outputs untouched).
KR_EXPORT int32_t KrGetPDFAnnotRectForView(int32_t page, float left, float top, float right,
                                           float bottom, int32_t mode, int32_t* outLeft,
                                           int32_t* outTop, int32_t* outRight, int32_t* outBottom);
// What KrGetPDFAnnotRectForView_EX is asked: rectangles (left, top, right,
// bottom in page units of 300 dpi) of a page, the mode (1 and 2 the text
// they cover, words or lines; 3 a note's icon) and the annotation kind.
struct KrPdfAnnotRectRequest {
  int32_t page;
  const float* rects;
  int32_t count;
  int32_t mode;
  int32_t kind;
};
// The first rectangle of the request in view pixels (x, y, width, height,
// truncated); 1 with the outputs written, else 0.
KR_EXPORT int32_t KrGetPDFAnnotRectForView_EX(const void* request, int32_t* x, int32_t* y,
                                              int32_t* width, int32_t* height);
// The annotation-edit record (88 bytes): the text (UTF-8) for annotation
// `nFirst` (its handle in the host's list, from 1; 0 the annotation the
// editor made or moved last) and what it is (`nThird`: 0 contents, 1
// title, 2 subject). The text's address is at +28 on 32-bit targets and at
// +48 where addresses are wider.
struct KrPdfAnnotEditRecord {
  uint8_t reserved0[28];
  uint32_t text32;  // +28
  int32_t nFirst;   // +32
  int32_t reserved36;
  int32_t nThird;  // +40
  int32_t reserved44;
  const char* text;  // +48
  uint8_t reserved[88 - 48 - sizeof(const char*)];
};
static_assert(sizeof(KrPdfAnnotEditRecord) == 88, "the annotation-edit record");
// Changes the text of an annotation (and of its PDF annotation); 1 done.
KR_EXPORT int32_t KrEditPDFAnnotation(const void* record);
// Removes the annotation of `handle` (as KrEditPDFAnnotation) with its PDF
// annotation; 1 done.
KR_EXPORT int32_t KrRemovePDFAnnotation(int32_t handle);
// The outline: the number of items below `parent` (a handle of an entry,
// 0 for the top level) and their entries (KrPdfTocEntry, PdfViewer.h) into
// `entries`, which has room for that number; the entries written. Handles
// are positions in the whole outline read once, from 1.
KR_EXPORT int32_t KrGetPDFTOCCount(int32_t parent);
KR_EXPORT int32_t KrGetPDFTOCList(int32_t parent, void* entries);
// Builds the annotation list (when not current) and posts its count to the
// host (message 1545); the post's result.
KR_EXPORT int32_t KrGetPDFAnnotCount(void);
// Fills the 88-byte annotation record of entry `index`; 1 when it exists.
KR_EXPORT int32_t KrGetPDFAnnotListItem(int32_t index, void* record);
// A document information entry ("Title", "Author", ...) as UTF-8, valid
// until the next call; "" when absent.
KR_EXPORT const char* KrGetPropString(const char* key);
// Page `page`'s text as a new UTF-8 buffer (release it with KrReleaseData);
// null without a PDF document.
KR_EXPORT char* KrGetPDFText(int32_t page);
// Scroll position and content size (four words); 1 when written.
KR_EXPORT int32_t KrGetScrollInfo_Pdf(int32_t* out);
KR_EXPORT int32_t KrApplyPDFSlideAnnotation(void);
// Returns a block the queries above made to the engine heap (flag 0).
KR_EXPORT void KrReleaseData(void* block, int32_t flag);

// Annotation making and pen drawing from the host are not offered by this
// engine: these entries take their arguments and do nothing (the pen mode
// answers 0). The view's own tools make annotations; KrEditPDFAnnotation and
// KrRemovePDFAnnotation above change and remove them.
KR_EXPORT void KrCreatePDFAnnotation(void* env, void* host, int32_t a, int32_t b, int32_t c, int32_t kind,
                                     int32_t d);
KR_EXPORT void KrCreatePDFStickyNote(int32_t x, int32_t y);
KR_EXPORT void KrCreatePDFStickyNote_ex(int32_t x, int32_t y);
KR_EXPORT void KrPDFPenDraw(void* env, void* host, int32_t a, int32_t b);
KR_EXPORT void KrPDFSetPenMode(int32_t mode);
KR_EXPORT void KrPDFPenColor(int32_t colour);
KR_EXPORT void KrPDFFillColor(int32_t colour);
KR_EXPORT void KrPDFPenSize(int32_t size);
KR_EXPORT void KrPDFPenTransparenc(int32_t transparency);
KR_EXPORT int32_t KrRemoveAllPDFAnnotation(void);
KR_EXPORT void KrCreateFontInfo(void* record);
KR_EXPORT int32_t KrPDFGetPenMode(void);
