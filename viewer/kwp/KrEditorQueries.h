// The host's direct questions about the open document (no event queue):
// the caret and selection, character and paragraph attributes, bookmarks
// and hyperlinks, sections, headers and footers, pages and objects on the
// screen, and a few view switches. Each checks that the engine is ready and
// that the document class takes the question, then asks the document viewer
// (word-processor and slide documents) or answers the question's value for
// other documents. The records below are filled by the engine; the host
// clears them first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/geometry/KrExport.h"
#include "viewer/host/KrHostMessage.h"
#include "viewer/kwp/ViewerCaretQuery.h"


// The character-attribute record (72 bytes).
struct KrFontAttInfo {
  uint16_t nType;
  char szFontName[32];  // UTF-8, at most 31 bytes
  uint16_t nFSize;      // points
  uint16_t nUNum;       // underline style
  uint16_t reserved38;
  int32_t nFontAtt;
  int32_t nMaskFontAtt;
  uint32_t nFColor;
  int32_t nBColor;  // -1 without highlight
  uint32_t nUColor;
  int32_t nWidth;
  int32_t nHeight;
  int32_t reserved68;
};
static_assert(sizeof(KrFontAttInfo) == 72, "character record is 72 bytes");
static_assert(offsetof(KrFontAttInfo, nFSize) == 34, "+34");
static_assert(offsetof(KrFontAttInfo, nFontAtt) == 40, "+40");
static_assert(offsetof(KrFontAttInfo, nFColor) == 48, "+48");

// The paragraph-attribute record (64 bytes, sixteen words; lengths in
// points).
struct KrParaAttInfo {
  int32_t reserved0;
  int32_t nVAlignType;
  int32_t nHAlignType;
  int32_t nLeftMarginValue;
  int32_t nRightMarginValue;
  int32_t FirstLineType;
  int32_t FirstLineValue;
  int32_t nLineSpace;
  int32_t nLineSpaceValue;
  int32_t ParaTopValue;
  int32_t ParaBottomValue;
  int32_t nLineHeight;
  int32_t nParaDirection;
  int32_t reserved52;
  uint16_t nTextFlow;
  uint16_t reserved58;
  int32_t reserved60;
};
static_assert(sizeof(KrParaAttInfo) == 64, "paragraph record is 64 bytes");
static_assert(offsetof(KrParaAttInfo, nTextFlow) == 56, "+56");

// One hyperlink of a page (2,108 bytes): its rectangle (screen pixels when
// asked, else page twips), its link type, its target as UTF-8 and the page
// it leads to.
struct KrHyperlinkInfo {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  int32_t type;
  char target[2082];
  uint16_t reserved2102;
  int32_t targetPage;
};
static_assert(sizeof(KrHyperlinkInfo) == 2108, "hyperlink record is 2,108 bytes");
static_assert(offsetof(KrHyperlinkInfo, targetPage) == 2104, "+2104");

// Buffer sizes the host's functions give.
constexpr int32_t kKrBookmarkNameBytes = 128;
constexpr int32_t kKrSeparateMarkBytes = 128;
constexpr int32_t kKrTouchStringBytes = 2083;

KR_BEGIN_C
// ---- caret, selection and text around the caret ----
KR_EXPORT_ATTR int32_t KrGetCharPos_Editor(int32_t* x, int32_t* y);
KR_EXPORT_ATTR int32_t KrGetCaretPos_Editor(void);
KR_EXPORT_ATTR void KrGetSeparateMarkString_Editor(char* buffer);
KR_EXPORT_ATTR int32_t KrGetMarkStringLength_Editor(void);
KR_EXPORT_ATTR int32_t KrGetCaretBeforeString_Editor(char* buffer, int32_t count);
KR_EXPORT_ATTR int32_t KrGetCaretAfterString_Editor(char* buffer, int32_t count);
KR_EXPORT_ATTR int32_t KrIsStartOfSentence_Editor(void);
KR_EXPORT_ATTR int32_t KrGetWordArea(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
KR_EXPORT_ATTR int32_t KrIsHighlightArea(int32_t x, int32_t y);
KR_EXPORT_ATTR int32_t KrCheckHighlightArea(void);
KR_EXPORT_ATTR int32_t KrGetStringRect(int32_t unused, int32_t count, int32_t* rect);
KR_EXPORT_ATTR int32_t KrReplaceString(int32_t count, const char* utf8);
KR_EXPORT_ATTR int32_t KrGetTextMarkRectInfo(int16_t* rects, int32_t capacity);
KR_EXPORT_ATTR int32_t KrGetCellMarkRectInfo(int16_t* rects, int32_t capacity);

// ---- character and paragraph attributes ----
KR_EXPORT_ATTR int32_t KrGetFontAttInfo_Editor(KrFontAttInfo* info);
KR_EXPORT_ATTR int32_t KrGetParaAttInfo_Editor(KrParaAttInfo* info);
KR_EXPORT_ATTR int32_t KrGetBulletType_Editor(int32_t* mode, int32_t* type);
KR_EXPORT_ATTR int32_t KrIsItalicAtt_Editor(void);
KR_EXPORT_ATTR int32_t KrGetColumnCnt_Editor(void);
KR_EXPORT_ATTR int32_t KrIsComplexColumn_Editor(void);
KR_EXPORT_ATTR int32_t KrGetFontStyleAttrCount_Editor(void);
KR_EXPORT_ATTR int32_t KrGetCurrentFontStyleAttr_Editor(void);
KR_EXPORT_ATTR int32_t KrSetLineSpaceUnitChange_Editor(int32_t toPercent);

// ---- bookmarks and hyperlinks ----
KR_EXPORT_ATTR int32_t KrGetBookmarkCount_Editor(void);
KR_EXPORT_ATTR int32_t KrGetBookmarkInfo_Editor(int32_t index, char* buffer);
KR_EXPORT_ATTR int32_t KrIsInsertBookmark_Editor(void);
KR_EXPORT_ATTR int32_t KrCanInsertBookmark_Editor(void);
KR_EXPORT_ATTR int32_t KrGetHyperLinkInfoWithPos_Editor(int32_t x, int32_t y, char* text, char* target,
                                                        int32_t* autoLink, int32_t* kind,
                                                        int32_t* value);
KR_EXPORT_ATTR int32_t KrGetHyperLinkCntOfPage(int32_t page);
KR_EXPORT_ATTR int32_t KrGetHyperLinkInfoOfPage(int32_t page, KrHyperlinkInfo* records,
                                                int32_t capacity, int8_t convert);

// ---- sections, headers and footers ----
KR_EXPORT_ATTR int32_t KrGetSectionPageLayout_Editor(int32_t* record);
KR_EXPORT_ATTR int32_t KrGetSectionFrameHeaderFooterEdit_Editor(int32_t* record);
KR_EXPORT_ATTR int32_t KrGetSectionFrameHeaderFooterTemplateEdit_Editor(int32_t* record);
KR_EXPORT_ATTR int32_t KrGetSectionFrameHeaderFooterNavigation_Editor(int32_t* record);
KR_EXPORT_ATTR int32_t KrGetSectionFrameHeaderFooterOption_Editor(uint8_t* record);
KR_EXPORT_ATTR int32_t KrGetSectionFrameHeaderFooterLocation_Editor(int32_t* record);

// ---- view, pages and objects ----
KR_EXPORT_ATTR int32_t KrGetEditorMode_Editor(void);
KR_EXPORT_ATTR int32_t KrIsSlideShowMode_Editor(void);
KR_EXPORT_ATTR int32_t KrIsWebMode_Editor(void);
KR_EXPORT_ATTR int32_t KrIsContinuePageView_Editor(void);
KR_EXPORT_ATTR int32_t KrGetScreenMode_Editor(void);
KR_EXPORT_ATTR int32_t KrIsValidateScreenSlides_Editor(void);
KR_EXPORT_ATTR int32_t KrGetRefNoteStatus_Editor(int32_t* status);
KR_EXPORT_ATTR int32_t KrIsScreenCapture(void);
KR_EXPORT_ATTR int32_t KrGetLasso_Editor(void);
KR_EXPORT_ATTR int32_t KrGetObjectType(int32_t x, int32_t y);
KR_EXPORT_ATTR int32_t KrGetPPTManagerScreenSize(int32_t availableWidth, int32_t availableHeight,
                                                 int32_t* width, int32_t* height);
KR_EXPORT_ATTR int32_t KrGetInvalidRect_Editor(int32_t* record);
KR_EXPORT_ATTR int32_t KrGetScrollInfo_Editor(int32_t* width, int32_t* height, int32_t* x, int32_t* y,
                                              uint8_t* wide);
KR_EXPORT_ATTR int32_t KrGetKWPInsAvailAbleWidthHeight_Editor(int32_t* width, int32_t* height);
KR_EXPORT_ATTR int32_t KrGetKWPFirstPageWidthHeight_Editor(int32_t* width, int32_t* height);
KR_EXPORT_ATTR int32_t KrGetKWPSlideWidthHeight_Editor(int32_t* width, int32_t* height);
KR_EXPORT_ATTR int32_t KrGetKWPDeviceSlideWidthHeight_Editor(int32_t* width, int32_t* height, int32_t zoom);
KR_EXPORT_ATTR int32_t KrGetDrawScreenImageOffset(int32_t* point);
KR_EXPORT_ATTR int32_t KrGetDrawScreenPageSize(int32_t* size);
KR_EXPORT_ATTR int32_t KrGetScreenPos(int32_t* block);
KR_EXPORT_ATTR int32_t KrGetTouchStringInfo(int32_t x, int32_t y, char* buffer, KrEventProcessFn callback);
// The ruler's page and text edges of a word-processor page (page left,
// text left, text right, page right, page right in document units): the
// view lays out no ruler, so the outputs stay as the caller set them; 0.
KR_EXPORT_ATTR int32_t KrGetRulerbarPgInfo_Editor(int32_t* pageLeft, int32_t* textLeft, int32_t* textRight,
                                                  int32_t* pageRight, int32_t* pageRightLogical);

// ---- edit state (answered by the table, memo and format code of the
// view; their fixed values until that code is in the build) ----
KR_EXPORT_ATTR int32_t KrGetEditStauts_Editor(int32_t* status);
KR_EXPORT_ATTR void KrGetKWPOpInfo_Editor(int32_t* record);
KR_EXPORT_ATTR void KrGetKWPSplitCellMaxNum_Editor(int32_t* rows, int32_t* columns);
KR_EXPORT_ATTR void KrGetCellProperty_Editor(int32_t* cellColour, int32_t* borderColour, int32_t* borderType,
                                             int32_t* widthType, int32_t* lineStyle);
KR_EXPORT_ATTR int32_t KrCanCellDelete_Editor(void);
// The 68-byte border status record of the selected cells (the host's
// spelling); 1 when filled.
constexpr size_t kKrBorderPropertyBytes = 68;
KR_EXPORT_ATTR int32_t KrGetBorderProerty_Editor(uint8_t* record);
// The block's screen extents: the rows' left, top, right, bottom and the
// columns' left, top, right, bottom (all 0 without a block); 1.
KR_EXPORT_ATTR int32_t KrGetTableGuides_Editor(int32_t* rowLeft, int32_t* rowTop, int32_t* rowRight,
                                               int32_t* rowBottom, int32_t* columnLeft, int32_t* columnTop,
                                               int32_t* columnRight, int32_t* columnBottom);
KR_EXPORT_ATTR int32_t KrGetKWPCellStatusInfo_Editor(void);
KR_EXPORT_ATTR int32_t KrGetApplyCellCount(void);
KR_EXPORT_ATTR int32_t KrGetCurrentTableMaxRowColInfo_Editor(int32_t* rows, int32_t* columns);
KR_EXPORT_ATTR int32_t KrGetCurrentTableStyleInfo_Editor(int32_t* id, int32_t* option);
KR_EXPORT_ATTR int32_t KrGetWordEditorImageShow_Editor(void);
KR_EXPORT_ATTR int32_t KrGetDocumentMemoExist_Editor(void);
KR_EXPORT_ATTR int32_t KrIsShowMemo_Editor(void);
KR_EXPORT_ATTR int32_t KrSetResetUndoData_Editor(int32_t a, int32_t b, int32_t c);
KR_EXPORT_ATTR int32_t KrGetTopUndoDataInfo(void);
KR_EXPORT_ATTR int32_t KrGetTopRedoDataInfo(void);
KR_EXPORT_ATTR int32_t KrGetSummaryInfo_Editor(void);
KR_EXPORT_ATTR int32_t KrGetShapeStyle(int32_t* out);
// The misspelled word at (a, b) and its length in UTF-16 units: the engine
// has no spell checker, so it answers 0 and leaves both outputs.
KR_EXPORT_ATTR int32_t KrGetWrongSpell(int32_t a, int32_t b, uint16_t* word, int32_t* length);
KR_EXPORT_ATTR int32_t KrMemoryFree(void* block);

// ---- tables, paper, grid, fonts and protection ----
// The pen line that draws table cells: host line type, width and colour
// (0x00BBGGRR); 1, 5, 0 when the view keeps none.
KR_EXPORT_ATTR void KrGetDrawCellLineProperty_Editor(int32_t* type, int32_t* width, int32_t* colour);
KR_EXPORT_ATTR void KrSetDrawCellLineProperty_Editor(int32_t type, int32_t width, int32_t colour);
// The caret's section: orientation (1 landscape), paper size kind, margin
// preset, column count and the left, top, right and bottom margins in
// millimetres; 1, or 0 with the outputs untouched.
KR_EXPORT_ATTR int32_t KrGetPaperLayout_Editor(int32_t* orientation, int32_t* size, int32_t* margins,
                                               int32_t* columns, int32_t* left, int32_t* top, int32_t* right,
                                               int32_t* bottom);
// The seven grid settings of the view; the last three are the smart
// guides, the sides and the centre guides. 1.
KR_EXPORT_ATTR int32_t KrGetGridInfo_Editor(int32_t* a, int32_t* b, int32_t* c, int32_t* d, int32_t* smartGuides,
                                            int32_t* sides, int32_t* centre);
// The fonts the engine substitutes for the document's: their count (also
// into `count`) and their names, 32 bytes each.
KR_EXPORT_ATTR int32_t KrGetUseFontCount_Editor(int16_t* count);
KR_EXPORT_ATTR int32_t KrGetUseFontName_Editor(char** names);
// The system font list the view built at start: its count (also into
// `count`) and the names as UTF-8, at most 31 bytes each into the caller's
// buffers (as many as the count said); 1 when the list has an entry.
KR_EXPORT_ATTR int32_t KrGetSystemFontCount_Editor(int16_t* count);
KR_EXPORT_ATTR int32_t KrGetSystemFontName_Editor(char** names);
// Switches the find mode of the open document on (1) or off (0).
KR_EXPORT_ATTR void KrSetFindModeChange(int32_t flag);
// 4 in the view mode that shows it, else 0; -1 without a document.
KR_EXPORT_ATTR int32_t KrGetViewOption_Editor(void);
KR_EXPORT_ATTR int32_t KrGetCompatibilityModeVersion_Editor(void);
// The wrap kind of the selected frame: 1 in line, 3, 2, 4 or 0 by its
// wrap; -1 unless exactly one frame is selected.
KR_EXPORT_ATTR int32_t KrGetTextWrap_Editor(void);
// The protection mask (4 locked, 8 password-protected, 2 write-reserved)
// now, and as the file had it when it opened.
KR_EXPORT_ATTR int32_t KrGetProtectStatus_Editor(void);
KR_EXPORT_ATTR int32_t KrGetOriProtectStatus_Editor(void);
// Whether reading aloud can start at the caret (word-processor documents).
KR_EXPORT_ATTR int32_t B_SupportFocus_TextToSpeech(void);
// The character-style record of style id `id` (kKrFontStyleRecordBytes):
// 0 whether or not the style was found.
KR_EXPORT_ATTR int32_t KrGetFontStyleAttr_Editor(int32_t id, uint8_t* record);
// The font file of a face name into `output`: the font engine names no
// file by face, so the output stays as it was; answers `output` (null
// without a font engine).
KR_EXPORT_ATTR char* KrGetFontFileNameFromFontFace(const char* face, char* output);
// The resolution (dpi) the PDF export uses, kept with the unit settings; 1.
KR_EXPORT_ATTR int32_t KrSetExportPdfResolution_Editor(int16_t resolution);
// Keeps the two margins of the marking indicator in the engine context.
KR_EXPORT_ATTR void KrSetMarginForMarkingIndicator(int32_t first, int32_t second);
KR_END_C
