// The engine API's direct document queries: the readiness and document
// class checks, then the document viewer's answer (word-processor and slide
// documents) or the question's value for other documents. The queries run
// on the host's thread; each body runs with the calling thread's recovery
// point armed, so that a raise gives the question's value instead.
#include "viewer/kwp/KrEditorQueries.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/geometry/KrMath.h"
#include "common/services/KrUnits.h"
#include "common/text/KrCodePage.h"
#include "font/FontEngine.h"
#include "font/FontEngineFlat.h"
#include "font/FontEngineHandle.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrViewEntryNeeds.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/kwp/PaintKwpMemo.h"
#include "viewer/kwp/PaintKwpPendingLayout.h"
#include "viewer/kwp/PaintKwpQueries.h"
#include "viewer/kwp/PaintKwp_p.h"
#include "viewer/kwp/PaintKwpTables.h"
#include "viewer/kwp/PaintKwpSpeech.h"
#include "viewer/screen/services/KrSheetQueries.h"
#include "viewer/screen/records/ViewerViewServices.h"
#include "pdf/PdfViewer.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsHostCellInfo.h"
#include "sheet/frame/xlsHostFormatRecords.h"

namespace {

// Classes 1 (word processor) and 3 (slides) are both served through KwpDoc, so most queries below
// take either. A query meant for one of them tests the class itself before it asks.
bool IsWordClass(int32_t cls) { return cls == 1 || cls == 3; }

// A workbook is open: the editor's state queries answer for its sheets.
bool OnWorkbook() { return KrIsDocumentOpen() && KrGetDocumentClass(KrGetDocument()) == 2; }

// The open word-processor or slide document's view record; null when the
// engine is not ready or another kind of document is open.
KrDocView* Word() {
  // Readiness is tested before the document is fetched, so the class question is put only when a
  // document is open.
  if (!KrIsDocumentOpen()) return nullptr;
  KrDocView* doc = KrGetDocument();
  // The class alone is not enough: a current KwpDoc must exist as well. Bodies run through Ask
  // rely on this and use KwpDoc::current() without a null test of their own.
  return IsWordClass(KrGetDocumentClass(doc)) && KwpDoc::current() != nullptr ? doc : nullptr;
}

// Runs the body under a recovery point and turns a raise into the failure value. Only the return
// value is put right: what the body wrote through pointers before the raise stays written. Queries
// that must not show such half-filled outputs let the body fill locals and copy them to the host
// afterwards.
template <class Work>
int32_t Armed(int32_t failure, Work work) {
  // The body's answer is carried out through this captured local, because the recovery call's own
  // return value says only whether the body was unwound.
  int32_t result = failure;
  const int32_t unwound = KrWithRecoveryPoint([&] { result = work(); });
  return unwound == 0 ? result : failure;
}

// A word-processor query: the body's answer, or `otherwise`.
template <class Work>
int32_t Ask(int32_t otherwise, Work work) {
  // The same value stands for a document of the wrong kind and for a raise inside the body, so the
  // host cannot tell the two apart.
  if (Word() == nullptr) return otherwise;
  return Armed(otherwise, work);
}

}  // namespace

// ---- caret, selection and text around the caret ----

KR_EXPORT int32_t KrGetCharPos_Editor(int32_t* x, int32_t* y) { return Ask(0, [&] { return GetCharPos_KWP(x, y); }); }

KR_EXPORT int32_t KrGetCaretPos_Editor(void) { return Ask(0, [] { return GetCaretPos_KWP(); }); }

// The touched word goes straight into the host's buffer, which must have room for
// kKrSeparateMarkBytes. The size is not a parameter, so host and engine have to agree on that
// constant.
KR_EXPORT void KrGetSeparateMarkString_Editor(char* buffer) {
  if (buffer == nullptr) return;
  // Emptied before the question is asked: the function returns nothing, so an empty string is the
  // host's only sign that there was no answer.
  buffer[0] = 0;
  Ask(0, [&] { return GetTouchedWordUtf8_KWP(buffer, kKrSeparateMarkBytes); });
}

KR_EXPORT int32_t KrGetMarkStringLength_Editor(void) { return Ask(0, [] { return GetMarkStringLength_KWP(); }); }

// This and the next query share one body; the last argument chooses the side of the caret, true
// for the text before it and false for the text after it.
KR_EXPORT int32_t KrGetCaretBeforeString_Editor(char* buffer, int32_t count) {
  return Ask(0, [&] { return GetCaretTextUtf8_KWP(buffer, count, true); });
}

KR_EXPORT int32_t KrGetCaretAfterString_Editor(char* buffer, int32_t count) {
  return Ask(0, [&] { return GetCaretTextUtf8_KWP(buffer, count, false); });
}

KR_EXPORT int32_t KrIsStartOfSentence_Editor(void) { return Ask(0, [] { return IsStartOfSentence_KWP(); }); }

KR_EXPORT int32_t KrGetWordArea(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
  return Ask(0, [&] { return GetWordArea_KWP(left, top, right, bottom); });
}

KR_EXPORT int32_t KrIsHighlightArea(int32_t x, int32_t y) { return Ask(0, [&] { return IsHighlightArea_KWP(x, y); }); }

KR_EXPORT int32_t KrCheckHighlightArea(void) { return Ask(0, [] { return CheckHighlightArea_KWP(); }); }

// The first argument is ignored; only the count and the rectangle reach the viewer.
KR_EXPORT int32_t KrGetStringRect(int32_t, int32_t count, int32_t* rect) {
  return Ask(0, [&] { return GetStringRect_KWP(count, rect); });
}

// Does not go through Ask, because the view record is needed twice: by the replacement itself and
// by the view update after it.
KR_EXPORT int32_t KrReplaceString(int32_t count, const char* utf8) {
  KrDocView* doc = Word();
  if (doc == nullptr) return 0;
  const int32_t r = Armed(0, [&] { return ReplaceString_KWP(doc, count, utf8); });
  // Only an answer of 1 brings the view up to date. A raise has been turned into 0 by then, so a
  // broken-off replacement skips this step.
  if (r == 1) ViewerUpdateAfterEdit(doc, 1, 1);
  return r;
}

KR_EXPORT int32_t KrGetTextMarkRectInfo(int16_t* rects, int32_t capacity) {
  return Ask(0, [&] { return GetTextMarkRects_KWP(rects, capacity); });
}

// Asks the document object directly instead of a viewer routine; Ask has already made sure that
// there is a current one.
KR_EXPORT int32_t KrGetCellMarkRectInfo(int16_t* rects, int32_t capacity) {
  return Ask(0, [&] { return KwpDoc::current()->getCellMarkRects(rects, capacity); });
}

// ---- character and paragraph attributes ----

KR_EXPORT int32_t KrGetFontAttInfo_Editor(KrFontAttInfo* info) {
  // Tested ahead of the document kind, since the sheet and the document viewer both fill this
  // record.
  if (info == nullptr) return 0;
  // A workbook answers for the text of its selected drawing object.
  if (KrIsDocumentOpen() && KrGetDocumentClass(KrGetDocument()) == 2) {
    // The workbook case has to be settled before Ask, which would answer 0 for class 2. The sheet
    // fills the record as raw bytes, so a change to the layout of KrFontAttInfo must be matched in
    // the sheet's writer.
    xlsFrame* frame = GetSheetFrame();
    return frame != nullptr ? Armed(0, [&] { return frame->getFontInfo(reinterpret_cast<uint8_t*>(info)); }) : 0;
  }
  return Ask(0, [&] { return GetFontAttInfo_KWP(info); });
}

KR_EXPORT int32_t KrGetParaAttInfo_Editor(KrParaAttInfo* info) {
  if (info == nullptr) return 0;
  // The same split as for the font attributes: the sheet frame answers for class 2, as raw bytes
  // in the layout of KrParaAttInfo, and a workbook without a frame gives 0.
  if (KrIsDocumentOpen() && KrGetDocumentClass(KrGetDocument()) == 2) {
    xlsFrame* frame = GetSheetFrame();
    return frame != nullptr ? Armed(0, [&] { return frame->getParaInfo(reinterpret_cast<uint8_t*>(info)); }) : 0;
  }
  return Ask(0, [&] { return GetParaAttInfo_KWP(info); });
}

KR_EXPORT int32_t KrGetBulletType_Editor(int32_t* mode, int32_t* type) {
  return Ask(0, [&] { return GetBulletType_KWP(mode, type); });
}

KR_EXPORT int32_t KrIsItalicAtt_Editor(void) { return Ask(0, [] { return IsItalicAtt_KWP(); }); }
KR_EXPORT int32_t KrGetColumnCnt_Editor(void) { return Ask(0, [] { return GetColumnCnt_KWP(); }); }

KR_EXPORT int32_t KrIsComplexColumn_Editor(void) {
  // Slides would pass Ask, so they are turned away here and get 0 without the viewer being asked.
  if (!KrIsDocumentOpen() || KrGetDocumentClass(KrGetDocument()) != 1) return 0;
  return Ask(0, [] { return IsComplexColumn_KWP(); });
}

KR_EXPORT int32_t KrGetFontStyleAttrCount_Editor(void) { return Ask(0, [] { return GetFontStyleAttrCount_KWP(); }); }

KR_EXPORT int32_t KrGetCurrentFontStyleAttr_Editor(void) {
  // The failure value is -1 here, unlike the 0 of most queries, so a host must not test this
  // answer for zero alone to find out that nothing was answered.
  return Ask(-1, [] { return GetCurrentFontStyleAttr_KWP(); });
}

KR_EXPORT int32_t KrSetLineSpaceUnitChange_Editor(int32_t toPercent) {
  return Ask(0, [&] { return SetLineSpaceUnitChange_KWP(toPercent); });
}

// ---- bookmarks and hyperlinks ----

KR_EXPORT int32_t KrGetBookmarkCount_Editor(void) { return Ask(0, [] { return GetBookmarkCount_KWP(); }); }

KR_EXPORT int32_t KrGetBookmarkInfo_Editor(int32_t index, char* buffer) {
  if (buffer == nullptr) return 0;
  // A bookmark that cannot be read leaves an empty name, not the buffer's old text. The buffer
  // must hold kKrBookmarkNameBytes.
  buffer[0] = 0;
  return Ask(0, [&] { return GetBookmarkInfo_KWP(index, buffer, kKrBookmarkNameBytes); });
}

KR_EXPORT int32_t KrIsInsertBookmark_Editor(void) { return Ask(0, [] { return IsInsertBookmark_KWP(); }); }

KR_EXPORT int32_t KrCanInsertBookmark_Editor(void) {
  // Narrower than the query above: asking whether a bookmark can be inserted is for class 1 only,
  // while KrIsInsertBookmark_Editor also passes slides on to the viewer.
  if (!KrIsDocumentOpen() || KrGetDocumentClass(KrGetDocument()) != 1) return 0;
  return Ask(0, [] { return CanInsertBookmark_KWP(); });
}

KR_EXPORT int32_t KrGetHyperLinkInfoWithPos_Editor(int32_t x, int32_t y, char* text, char* target,
                                                   int32_t* autoLink, int32_t* kind, int32_t* value) {
  // Only the two text buffers are required; the three number outputs are handed on just as the
  // host gave them.
  if (text == nullptr || target == nullptr) return 0;
  return Ask(0, [&] {
    // Takes an output of the viewer's routine that this call does not pass on to the host.
    int32_t use = 0;
    return GetHyperLinkInfoAtPoint_KWP(x, y, &use, text, target, autoLink, kind, value);
  });
}

// A page's links are those of the whole layout's page.
KR_EXPORT int32_t KrGetHyperLinkCntOfPage(int32_t page) {
  return Ask(0, [&] {
    // The page has to be laid out before its links can be counted. A page of 0 asks the layout for
    // every page, as the scroll query below does, so the number is raised to at least 1 here to
    // keep the work to what one page needs. The count itself still gets the host's number
    // unchanged.
    LayPendingPagesRead_KWP(std::max(page, 1));
    return GetHyperLinkCntOfPage_KWP(page);
  });
}

KR_EXPORT int32_t KrGetHyperLinkInfoOfPage(int32_t page, KrHyperlinkInfo* records, int32_t capacity,
                                           int8_t convert) {
  return Ask(0, [&] {
    // The same layout step as in the count, so that both calls see the page in the same state and
    // a host can size its records by the count.
    LayPendingPagesRead_KWP(std::max(page, 1));
    return GetHyperLinkInfoOfPage_KWP(page, records, capacity, convert != 0);
  });
}

// ---- sections, headers and footers ----

namespace {

// Any document kind but none passes; the view answers for word and slide
// documents.
template <class Work>
int32_t AskSection(Work work) {
  // Ask narrows this further to classes 1 and 3, so a workbook also ends at 0.
  if (!KrIsDocumentOpen() || KrGetDocumentClass(KrGetDocument()) == 0) return 0;
  return Ask(0, work);
}

}  // namespace

// The six section queries share GetSectionInfo_KWP, which has one destination for each kind of
// record. Each query passes its own record in its place and null for the other five, so the
// position of the argument alone decides what is answered. This one uses the first place.
KR_EXPORT int32_t KrGetSectionPageLayout_Editor(int32_t* record) {
  if (record == nullptr) return 0;
  return AskSection([&] { return GetSectionInfo_KWP(record, nullptr, nullptr, nullptr, nullptr, nullptr); });
}

// Second place of the shared section routine.
KR_EXPORT int32_t KrGetSectionFrameHeaderFooterEdit_Editor(int32_t* record) {
  if (record == nullptr) return 0;
  return AskSection([&] { return GetSectionInfo_KWP(nullptr, record, nullptr, nullptr, nullptr, nullptr); });
}

// Third place of the shared section routine.
KR_EXPORT int32_t KrGetSectionFrameHeaderFooterTemplateEdit_Editor(int32_t* record) {
  if (record == nullptr) return 0;
  return AskSection([&] { return GetSectionInfo_KWP(nullptr, nullptr, record, nullptr, nullptr, nullptr); });
}

// Fourth place of the shared section routine.
KR_EXPORT int32_t KrGetSectionFrameHeaderFooterNavigation_Editor(int32_t* record) {
  if (record == nullptr) return 0;
  return AskSection([&] { return GetSectionInfo_KWP(nullptr, nullptr, nullptr, record, nullptr, nullptr); });
}

// Fifth place, and the only one of the six whose record is made of bytes and not of 32-bit words.
KR_EXPORT int32_t KrGetSectionFrameHeaderFooterOption_Editor(uint8_t* record) {
  if (record == nullptr) return 0;
  return AskSection([&] { return GetSectionInfo_KWP(nullptr, nullptr, nullptr, nullptr, record, nullptr); });
}

// Sixth and last place of the shared section routine.
KR_EXPORT int32_t KrGetSectionFrameHeaderFooterLocation_Editor(int32_t* record) {
  if (record == nullptr) return 0;
  return AskSection([&] { return GetSectionInfo_KWP(nullptr, nullptr, nullptr, nullptr, nullptr, record); });
}

// ---- view, pages and objects ----

KR_EXPORT int32_t KrGetEditorMode_Editor(void) {
  if (!KrIsDocumentOpen()) return 0;
  KrDocView* doc = KrGetDocument();
  const int32_t cls = KrGetDocumentClass(doc);
  // Every other kind of document answers with its bare class number; protection and slide show are
  // weighed only for classes 1 and 3.
  if (!IsWordClass(cls)) return cls;
  // A protected document, or one in its slide show, is not edited.
  KwpDoc* kdoc = KwpDoc::current();
  if (kdoc == nullptr) return cls;
  // A raise while the protection is read counts as not protected, so the class is still answered
  // unless a slide show is running.
  const int32_t locked = Armed(0, [] { return IsEditProtected_KWP(); });
  // The condition covers both tests: either one alone gives 0. An unprotected presentation outside
  // its show gives 3.
  return locked != 0 || paintkwp::SlideShow(kdoc) ? 0 : cls;
}

KR_EXPORT int32_t KrIsSlideShowMode_Editor(void) {
  if (!KrIsDocumentOpen() || KrGetDocumentClass(KrGetDocument()) != 3) return 0;
  KwpDoc* kdoc = KwpDoc::current();
  return kdoc != nullptr && paintkwp::SlideShow(kdoc) ? 1 : 0;
}

KR_EXPORT int32_t KrIsWebMode_Editor(void) {
  if (!KrIsDocumentOpen() || KrGetDocumentClass(KrGetDocument()) != 1) return 0;
  return Ask(0, [] { return IsWebMode_KWP(); });
}

KR_EXPORT int32_t KrIsContinuePageView_Editor(void) {
  // The answer is the bit itself, 2 or 0, and not 1: screen mode 3 gives 2, screen mode 1 gives 0.
  // Hosts should test for non-zero.
  return Ask(0, [] { return GetScreenMode_KWP() & 2; });
}

KR_EXPORT int32_t KrGetScreenMode_Editor(void) { return Ask(0, [] { return GetScreenMode_KWP(); }); }

KR_EXPORT int32_t KrIsValidateScreenSlides_Editor(void) { return Ask(0, [] { return IsValidateScreenSlides_KWP(); }); }

KR_EXPORT int32_t KrGetRefNoteStatus_Editor(int32_t* status) {
  KrDocView* doc = Word();
  if (doc == nullptr) return 0;
  return Armed(0, [&] { return GetRefNoteStatus_KWP(status); });
}

KR_EXPORT int32_t KrIsScreenCapture(void) {
  if (!KrIsDocumentOpen()) return 0;
  return Ask(0, [] { return IsScreenCapture_KWP(); });
}

KR_EXPORT int32_t KrGetLasso_Editor(void) {
  // Workbooks are sent to the sheet first, because Ask would answer 0 for them.
  if (OnWorkbook()) return SheetGetLasso();
  return Ask(0, [] { return GetLasso_KWP(); });
}

KR_EXPORT int32_t KrGetObjectType(int32_t x, int32_t y) { return Ask(0, [&] { return GetObjectType_KWP(x, y); }); }

KR_EXPORT int32_t KrGetPPTManagerScreenSize(int32_t availableWidth, int32_t availableHeight, int32_t* width,
                                            int32_t* height) {
  return Ask(0, [&] {
    KwpDoc* kdoc = KwpDoc::current();
    const int32_t sw = kdoc->m_nSlideW, sh = kdoc->m_nSlideH;
    // The slide at 100 %: the width rounded, the height through single
    // precision and truncated; the fitting size rounds both.
    const int32_t pxW = KrLogToPixel(sw, 96, 10000);
    const int32_t pxH = KrLogToPixelEx(sh, 96, true, 10000);
    // Both sizes divide below, so a slide without a size ends here with the outputs untouched.
    if (pxW <= 0 || pxH <= 0) return 0;
    // Zoom counts in ten-thousandths, 10000 being 100 %. With a slide 960 pixels wide and 480
    // available, 480 / 960 * 10000 gives 5000, or 50 %. The cast to float comes first, as a
    // division of integers would give 0 here.
    const int32_t zw = static_cast<int32_t>(static_cast<float>(availableWidth) / pxW * 10000.0f);
    const int32_t zh = static_cast<int32_t>(static_cast<float>(availableHeight) / pxH * 10000.0f);
    // The smaller factor keeps both sides inside the room: 5000 for the width and 7500 for the
    // height give 5000. The third value caps the enlargement at 400 %.
    const int32_t zoom = std::min({zw, zh, 40000});
    // Computed again from the slide's own size and not from the rounded pixels above, so the
    // rounding at 100 % is not carried into the result.
    const int32_t w = KrLogToPixel(sw, 96, zoom);
    const int32_t h = KrLogToPixelEx(sh, 96, false, zoom);
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
    // Room so small that a side comes out as 0 pixels answers 0, although the outputs have been
    // written by then.
    return w > 0 && h > 0 ? 1 : 0;
  });
}

KR_EXPORT int32_t KrGetInvalidRect_Editor(int32_t* record) {
  if (record == nullptr) return 0;
  // The record is five 32-bit words, cleared first so that a host which ignores the result reads
  // zeros and not old values.
  std::memset(record, 0, 20);
  return Ask(0, [&] { return GetInvalidRect_KWP(record); });
}

KR_EXPORT int32_t KrGetScrollInfo_Editor(int32_t* width, int32_t* height, int32_t* x, int32_t* y, uint8_t* wide) {
  if (!KrIsDocumentOpen()) return 0;
  // Either code sends the question to the PDF viewer. This has to come before the class tests,
  // which would lead to the sheet or the document viewer.
  if (KrGetFileFormat() == 12 || KrGetHostFormatCode() == 6) {
    // The PDF viewer's block: x, y, width and height.
    auto* block = static_cast<int32_t*>(KrCalloc(4, static_cast<int32_t>(sizeof(int32_t))));
    // Without the block nothing is asked, and the outputs keep the host's values.
    if (block == nullptr) return 0;
    PdfViewerQuery(17, 0, 0, 0, block);
    // The block's order differs from that of the parameters: the position is in words 0 and 1, the
    // size in words 2 and 3. The `wide` output is not written for a PDF, nor for a workbook below;
    // only the document viewer receives it.
    if (width != nullptr) *width = block[2];
    if (height != nullptr) *height = block[3];
    if (x != nullptr) *x = block[0];
    if (y != nullptr) *y = block[1];
    KrFree(block);
    return 1;
  }
  if (KrGetDocumentClass(KrGetDocument()) == 2) {
    // A workbook has no extent of its own here: the sheet gives where it
    // is scrolled to.
    if (width != nullptr) *width = -1;
    // The -1 sizes are stored before the frame is looked up, so the host gets them even when the
    // answer is 0.
    if (height != nullptr) *height = -1;
    xlsFrame* frame = KrGetEditDocument();
    if (frame == nullptr) return 0;
    // The frame fills locals, so a raise or an answer of 0 leaves the host's x and y as they were.
    int32_t h = 0, v = 0;
    const int32_t r = Armed(0, [&] { return frame->getScrollInfo(&h, &v); });
    if (r != 0) {
      if (x != nullptr) *x = h;
      if (y != nullptr) *y = v;
    }
    return r;
  }
  return Ask(0, [&] {
    // The extent is the whole layout's: every page places it.
    LayPendingPagesRead_KWP(0);
    return GetScrollInfo_KWP(width, height, x, y, wide);
  });
}

namespace {

// Twips as millimetres, halves away from zero.
int32_t Millimetres(int32_t twips) { return KrMulDiv(twips, 254, 14400); }

}  // namespace

KR_EXPORT int32_t KrGetKWPInsAvailAbleWidthHeight_Editor(int32_t* width, int32_t* height) {
  return Ask(0, [&] {
    KwpDoc* doc = KwpDoc::current();
    if (doc == nullptr) return 0;
    int32_t w = 0, h = 0;
    // A caret gives the room of its frame; with view kind 3 or no caret at all, the size of the
    // current page stands in for it.
    if (doc->m_nViewKind != 3 && doc->m_caret.mode != kKwpCaretNone) {
      // The room of the frame that holds the caret, without its margins.
      KwpFrame* frame = doc->m_caret.currentFrame();
      // The answer is 1 here but nothing is stored, so a host cannot take 1 alone as proof that
      // both sizes were written. A missing page, in the other branch, answers 0.
      if (frame == nullptr) return 1;
      w = frame->getWidth(false, false, false);
      h = frame->getHeight(false, false, false);
    } else {
      KwpPage* page = doc->getPageAt(doc->m_view.currentPage);
      if (page == nullptr) return 0;
      w = page->getWidth();
      h = page->getHeight();
    }
    // Both branches deliver twips and are converted only here: 12240 twips become 12240 * 254 /
    // 14400 = 215.9, rounded to 216 mm.
    if (width != nullptr) *width = Millimetres(w);
    if (height != nullptr) *height = Millimetres(h);
    return 1;
  });
}

KR_EXPORT int32_t KrGetKWPFirstPageWidthHeight_Editor(int32_t* width, int32_t* height) {
  return Ask(0, [&] { return GetFirstPageSize_KWP(width, height); });
}

KR_EXPORT int32_t KrGetKWPSlideWidthHeight_Editor(int32_t* width, int32_t* height) {
  return Ask(0, [&] {
    int32_t w = 0, h = 0;
    // Without a slide size the outputs stay as the host set them; they are written only together
    // with an answer of 1.
    if (GetSlideSize_KWP(&w, &h) == 0) return 0;
    if (width != nullptr) *width = Millimetres(w);
    if (height != nullptr) *height = Millimetres(h);
    return 1;
  });
}

// Presentations only: the slide in pixels at the zoom and the view's
// resolutions.
KR_EXPORT int32_t KrGetKWPDeviceSlideWidthHeight_Editor(int32_t* width, int32_t* height, int32_t zoom) {
  return Ask(0, [&] {
    int32_t w = 0, h = 0;
    if (GetSlideSize_KWP(&w, &h) == 0) return 0;
    // Width and height are scaled by separate resolutions, because a view may differ between its
    // axes. The zoom is in ten-thousandths, so 10000 gives the slide at 100 %.
    const KwpView& kv = KwpDoc::current()->m_view;
    if (width != nullptr) *width = KrLogToPixelEx(w, kv.resX, false, zoom);
    if (height != nullptr) *height = KrLogToPixelEx(h, kv.resY, false, zoom);
    return 1;
  });
}

// Where the drawn screen image starts: a slide being drawn on with the pen
// layer's page origin; a workbook past its frozen panes (minus the frozen
// columns' and rows' pixel extents); 0, 0 for every other document.
KR_EXPORT int32_t KrGetDrawScreenImageOffset(int32_t* point) {
  if (!KrIsDocumentOpen() || point == nullptr) return 0;
  const int32_t cls = KrGetDocumentClass(KrGetDocument());
  // Armed and not Ask, as workbooks have an answer here too; that is why the slide branch calls
  // Word() itself.
  return Armed(0, [&] {
    // Zeroed before any branch, so every other kind of document answers 1 with an offset of 0, 0.
    point[0] = point[1] = 0;
    if (cls == 2) {
      // Negated because the image starts before the scrolled cells: frozen columns 120 pixels wide
      // give -120.
      point[0] = -SheetGetPaneOffset(0);
      point[1] = -SheetGetPaneOffset(1);
    } else if (cls == 3 && Word() != nullptr) {
      int32_t origin[2] = {0, 0};
      // Only while the pen layer draws: the outputs stay 0 otherwise.
      if (GetDrawScreenImageOffset_KWP(origin) != 0) {
        point[0] = origin[0];
        point[1] = origin[1];
      }
    }
    return 1;
  });
}

KR_EXPORT int32_t KrGetDrawScreenPageSize(int32_t* size) { return Ask(0, [&] { return GetDrawScreenPageSize_KWP(size); }); }

// The ruler's page numbers always answer 0, the outputs left as the host set
// them.
KR_EXPORT int32_t KrGetRulerbarPgInfo_Editor(int32_t*, int32_t*, int32_t*, int32_t*, int32_t*) { return 0; }

// ---- edit state: the table, memo and format code answers ----

KR_EXPORT int32_t KrGetEditStauts_Editor(int32_t* status) {
  if (OnWorkbook()) return SheetGetEditStatus(status);
  return Ask(0, [&] {
    if (status != nullptr) *status = static_cast<int32_t>(GetEditStatus_KWP(KwpDoc::current()));
    return 1;
  });
}

KR_EXPORT void KrGetKWPOpInfo_Editor(int32_t* record) {
  if (record == nullptr) return;
  // With nothing open the class is taken as 0, which then falls into the branch for other
  // documents.
  const int32_t cls = KrIsDocumentOpen() ? KrGetDocumentClass(KrGetDocument()) : 0;
  if (!IsWordClass(cls)) {
    // The first two words, -1 and 0, are the whole answer for other documents; the rest of the
    // record is not touched.
    record[0] = -1;
    record[1] = 0;
    return;
  }
  Ask(0, [&] {
    GetOpInfo_KWP(KwpDoc::current(), record);
    return 1;
  });
}

KR_EXPORT void KrGetKWPSplitCellMaxNum_Editor(int32_t* rows, int32_t* columns) {
  // Outside a word-processor cell the largest split is two by two.
  int32_t r = 2, c = 2;
  // Both numbers are set again on failure, since the body may have changed one of them before it
  // gave up or raised.
  if (Ask(0, [&] { return GetSplitCellMaxNum_KWP(&r, &c); }) != 1) r = c = 2;
  if (rows != nullptr) *rows = r;
  if (columns != nullptr) *columns = c;
}

KR_EXPORT void KrGetCellProperty_Editor(int32_t* cellColour, int32_t* borderColour, int32_t* borderType,
                                        int32_t* widthType, int32_t* lineStyle) {
  // The answer when no cell is selected: no fill, no colour, no edges.
  int32_t out[5] = {-1, -1, 0, 0, -1};
  const int32_t defaults[5] = {-1, -1, 0, 0, -1};
  // Restores all five values unless the answer was 1, so the host never gets a mix of defaults and
  // a half-read cell.
  if (Ask(0, [&] { return GetCellProperty_KWP(out); }) != 1) std::memcpy(out, defaults, sizeof out);
  int32_t* targets[5] = {cellColour, borderColour, borderType, widthType, lineStyle};
  for (int i = 0; i < 5; ++i) {
    // Each output is optional; the host passes null for those it does not want.
    if (targets[i] != nullptr) *targets[i] = out[i];
  }
}

KR_EXPORT int32_t KrCanCellDelete_Editor(void) { return Ask(0, [] { return CanCellDelete_KWP(); }); }

static_assert(sizeof(KrBorderPropertyRecord) <= kKrBorderPropertyBytes, "the sheet record fits the host record");

KR_EXPORT int32_t KrGetBorderProerty_Editor(uint8_t* record) {
  if (record == nullptr) return 0;
  // Only the document viewer is told the record's size. The sheet gets the bare pointer and relies
  // on the assertion above to stay inside the host's record.
  if (OnWorkbook()) return SheetGetBorderProperty(record);
  return Ask(0, [&] { return GetBorderProperty_KWP(record, kKrBorderPropertyBytes); });
}

KR_EXPORT int32_t KrGetTableGuides_Editor(int32_t* rowLeft, int32_t* rowTop, int32_t* rowRight,
                                          int32_t* rowBottom, int32_t* columnLeft, int32_t* columnTop,
                                          int32_t* columnRight, int32_t* columnBottom) {
  // The body fills this array and it is copied out whatever the result, so a document without an
  // answer gives eight zeros along with the 0.
  int32_t out[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  const int32_t r = Ask(0, [&] { return GetTableGuides_KWP(out); });
  // The order must match the array filled by the viewer: left, top, right and bottom of the row
  // guide, then the same four of the column guide.
  int32_t* targets[8] = {rowLeft, rowTop, rowRight, rowBottom, columnLeft, columnTop, columnRight, columnBottom};
  for (int i = 0; i < 8; ++i) {
    if (targets[i] != nullptr) *targets[i] = out[i];
  }
  return r;
}
KR_EXPORT int32_t KrGetKWPCellStatusInfo_Editor(void) { return Ask(0, [] { return GetCellStatusInfo_KWP(); }); }

KR_EXPORT int32_t KrGetApplyCellCount(void) {
  return Ask(0, [] { return GetApplyCellCount_KWP(); });
}

KR_EXPORT int32_t KrGetCurrentTableMaxRowColInfo_Editor(int32_t* rows, int32_t* columns) {
  // Like the table style and image queries below, this fails with -1 and not with 0.
  return Ask(-1, [&] { return GetTableMaxRowCol_KWP(rows, columns); });
}
KR_EXPORT int32_t KrGetCurrentTableStyleInfo_Editor(int32_t* id, int32_t* option) {
  return Ask(-1, [&] { return GetTableStyleInfo_KWP(id, option); });
}
KR_EXPORT int32_t KrGetWordEditorImageShow_Editor(void) {
  return Ask(-1, [] { return GetImageShow_KWP(); });
}

KR_EXPORT int32_t KrGetDocumentMemoExist_Editor(void) {
  // Reads only the lowest bit of the options and brings it to 1 or 0.
  return Ask(0, [] { return (KwpDoc::current()->m_docOptions & 0x01) != 0 ? 1 : 0; });
}

KR_EXPORT int32_t KrIsShowMemo_Editor(void) { return Ask(-1, [] { return IsShowMemo_KWP(); }); }

KR_EXPORT int32_t KrSetResetUndoData_Editor(int32_t, int32_t, int32_t) {
  // The three arguments are ignored in both cases; a workbook resets its own undo data, other
  // documents that of the current KwpDoc.
  if (OnWorkbook()) return SheetResetUndoData();
  return Ask(0, [] {
    KwpDoc::current()->m_undo.resetUndoData();
    return 1;
  });
}

KR_EXPORT int32_t KrGetTopUndoDataInfo(void) {
  return Ask(0, [] { return GetTopUndoInfo_KWP(); });
}
KR_EXPORT int32_t KrGetTopRedoDataInfo(void) {
  return Ask(0, [] { return GetTopRedoInfo_KWP(); });
}
// Fixed answers: no summary information (0), shape style 0 (1: answered),
// no misspelt word (0).
KR_EXPORT int32_t KrGetSummaryInfo_Editor(void) { return 0; }

KR_EXPORT int32_t KrGetShapeStyle(int32_t* out) {
  if (out != nullptr) *out = 0;
  return 1;
}

KR_EXPORT int32_t KrGetWrongSpell(int32_t, int32_t, uint16_t*, int32_t*) { return 0; }

// For blocks that came from the engine's heap, as they go back through KrFree; memory the host
// allocated itself must not be passed. Null is accepted and answers 0.
KR_EXPORT int32_t KrMemoryFree(void* block) {
  if (block == nullptr) return 0;
  KrFree(block);
  return 1;
}

// ---- tables, paper, grid, fonts and protection ----

namespace {

// Answers 0 when nothing is open, so callers can compare the class without a readiness test of
// their own.
int32_t DocumentClass() { return KrIsDocumentOpen() ? KrGetDocumentClass(KrGetDocument()) : 0; }

// A word-processor question (document class 1 only).
template <class Work>
int32_t AskWordOnly(int32_t otherwise, Work work) {
  // Tested before Ask, which would let slides through as well.
  if (DocumentClass() != 1) return otherwise;
  return Ask(otherwise, work);
}

// Copies each value to the target of the same index and skips null targets, so both arrays must
// have at least n entries in the same order.
void Store(int32_t* const* targets, const int32_t* values, int n) {
  for (int i = 0; i < n; ++i) {
    if (targets[i] != nullptr) *targets[i] = values[i];
  }
}

// The protection of a workbook: the current sheet's lock.
int32_t SheetProtectStatus() {
  KrSheetInfoRecord info;
  // Cleared first, so fields the sheet query does not fill read as 0.
  std::memset(&info, 0, sizeof info);
  if (KrGetSheetInfo(&info, KrGetCurrentSheetIndex()) == 0) return 0;
  // A locked sheet answers 4, not 1. Only the current sheet counts, so the answer can change when
  // the host switches sheets.
  return info.bProtectSheet != 0 ? 4 : 0;
}

int32_t ProtectStatus(int32_t variant) {
  if (!KrIsDocumentOpen()) return 0;
  // The choice goes by file format and not by document class. Formats in neither group answer 0,
  // and for the first group Ask still requires an open document of class 1 or 3.
  switch (KrGetFileFormat()) {
    case 3:
    case 11:
    case 15:
    case 20:
      return Ask(0, [&] { return GetProtectStatus_KWP(variant); });
    case 10:
    case 19:
      return SheetProtectStatus();
    default:
      return 0;
  }
}

}  // namespace

KR_EXPORT void KrGetDrawCellLineProperty_Editor(int32_t* type, int32_t* width, int32_t* colour) {
  int32_t t = 0, w = 0, c = 0;
  // No document leaves the outputs untouched; the fallback line below is for a document that gave
  // no answer.
  if (Word() == nullptr) return;
  if (Armed(0, [&] { return GetDrawCellLineProperty_KWP(&t, &w, &c); }) == 0) {
    // All three are set again, as the body may have written some of them before failing.
    t = 1, w = 5, c = 0;
  }
  int32_t* const targets[3] = {type, width, colour};
  const int32_t values[3] = {t, w, c};
  Store(targets, values, 3);
}

KR_EXPORT void KrSetDrawCellLineProperty_Editor(int32_t type, int32_t width, int32_t colour) {
  Ask(0, [&] {
    SetDrawCellLineProperty_KWP(type, width, colour);
    return 1;
  });
}

KR_EXPORT int32_t KrGetPaperLayout_Editor(int32_t* orientation, int32_t* size, int32_t* margins, int32_t* columns,
                                          int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
  int32_t out[8] = {};
  // Anything but a clean 1 answers 0 and stores nothing, so the host never sees a partly filled
  // layout.
  if (AskWordOnly(0, [&] { return GetPaperLayout_KWP(out); }) != 1) return 0;
  int32_t* const targets[8] = {orientation, size, margins, columns, left, top, right, bottom};
  Store(targets, out, 8);
  return 1;
}

KR_EXPORT int32_t KrGetGridInfo_Editor(int32_t* a, int32_t* b, int32_t* c, int32_t* d, int32_t* smartGuides,
                                       int32_t* sides, int32_t* centre) {
  int32_t out[7] = {};
  // The same rule as for the paper layout, but slides are answered too.
  if (Ask(0, [&] { return GetGridInfo_KWP(out); }) != 1) return 0;
  int32_t* const targets[7] = {a, b, c, d, smartGuides, sides, centre};
  Store(targets, out, 7);
  return 1;
}

KR_EXPORT int32_t KrGetUseFontCount_Editor(int16_t* count) {
  if (!KrIsDocumentOpen()) return 0;
  // Asks the font engine and not the document viewer, so this count also works with a workbook
  // open.
  const int32_t n = FontEngineGetUsedFontCount(FontEngine::Current());
  // The output has only 16 bits; the return value carries the full count.
  if (count != nullptr) *count = static_cast<int16_t>(n);
  return n;
}

KR_EXPORT int32_t KrGetUseFontName_Editor(char** names) {
  if (!KrIsDocumentOpen() || names == nullptr) return 0;
  return FontEngineGetUsedFontNames(FontEngine::Current(), names);
}

KR_EXPORT int32_t KrGetSystemFontCount_Editor(int16_t* count) {
  if (!KrIsDocumentOpen()) return 0;
  int32_t n = 0;
  // The list itself is not needed here, only its length, which also tells the host how many name
  // buffers to provide for the next call.
  ViewerGetSystemFontList(KrGetDocument(), &n);
  if (count != nullptr) *count = static_cast<int16_t>(n);
  return n;
}

KR_EXPORT int32_t KrGetSystemFontName_Editor(char** names) {
  int32_t n = 0;
  uint16_t* const* list = ViewerGetSystemFontList(KrGetDocument(), &n);
  if (list == nullptr || names == nullptr) return 0;
  for (int32_t i = 0; i < n; ++i) {
    // A missing buffer or list entry is skipped without moving the others, so names[i] always
    // belongs to list entry i.
    if (names[i] == nullptr || list[i] == nullptr) continue;
    KrWideCharToMultiByte(kKrCodePageUtf8, list[i], -1, names[i], 32);
    // A name that fills all 32 bytes could be left without its end, so the last byte is forced to
    // 0. At most 31 bytes of UTF-8 remain, about ten Hangul syllables at three bytes each.
    names[i][31] = 0;
  }
  // Answers whether the list had entries, not how many names were copied; skipped slots do not
  // change it.
  return n > 0 ? 1 : 0;
}

KR_EXPORT void KrSetFindModeChange(int32_t flag) {
  // A workbook's find mode is its sheet search engine, made on first use;
  // the search-stop event ends it.
  if (DocumentClass() == 2) {
    // The flag is not used for a workbook.
    SheetSetFindModeChange();
    return;
  }
  Ask(0, [&] {
    SetFindModeChange_KWP(flag);
    return 1;
  });
}

KR_EXPORT int32_t KrGetViewOption_Editor(void) {
  if (DocumentClass() != 1) return 0;
  return Armed(0, [] { return GetViewOption_KWP(); });
}

KR_EXPORT int32_t KrGetCompatibilityModeVersion_Editor(void) {
  return AskWordOnly(0, [] { return GetCompatibilityVersion_KWP(); });
}

KR_EXPORT int32_t KrGetTextWrap_Editor(void) {
  if (DocumentClass() != 1) return 0;
  return Armed(0, [] { return GetTextWrap_KWP(); });
}

// The variant tells the two protection queries apart: 0 here, 1 for the one below. For a workbook
// both give the same answer, since the sheet does not receive it.
KR_EXPORT int32_t KrGetProtectStatus_Editor(void) { return ProtectStatus(0); }
KR_EXPORT int32_t KrGetOriProtectStatus_Editor(void) { return ProtectStatus(1); }

KR_EXPORT int32_t B_SupportFocus_TextToSpeech(void) {
  if (DocumentClass() != 1) return 0;
  return Armed(0, [] { return SupportFocusTextToSpeech_KWP(KrGetDocument()); });
}

KR_EXPORT int32_t KrGetFontStyleAttr_Editor(int32_t id, uint8_t* record) {
  if (record == nullptr) return 0;
  // The record is the answer; the result stays 0 whether or not the style
  // was found.
  Ask(0, [&] { return GetFontStyleAttr_KWP(id, record); });
  return 0;
}

KR_EXPORT char* KrGetFontFileNameFromFontFace(const char*, char* output) {
  FontEngineHandle* handle = FontEngine::Current();
  return handle != nullptr && handle->engine != nullptr ? output : nullptr;
}

KR_EXPORT int32_t KrSetExportPdfResolution_Editor(int16_t resolution) {
  // The resolution of exports, not the screen's: the view keeps drawing at
  // the engine resolution, the next PDF export paints its pages at this one.
  KrSetDeviceDpi(resolution);
  // A resolution of 0 or less keeps the export resolution set before, and the call still answers
  // 1. The test also keeps a negative number from turning into a large one in the unsigned field.
  if (KrEngineContext* ctx = KrGetContext(); ctx != nullptr && resolution > 0) {
    ctx->m_nExportResolution = static_cast<uint16_t>(resolution);
  }
  return 1;
}

KR_EXPORT void KrSetMarginForMarkingIndicator(int32_t first, int32_t second) {
  // The margins are only stored in the engine context and nothing is repainted here; without a
  // context the call has no effect.
  if (KrEngineContext* ctx = KrGetContext()) {
    ctx->m_nMarkingIndicatorMargins[0] = first;
    ctx->m_nMarkingIndicatorMargins[1] = second;
  }
}

