// The word-processor painter's answers to the host's direct questions
// (the bodies behind KrEditorQueries.h): what lies at the caret, the
// character and paragraph attributes, bookmarks and links, the hyperlinks
// and the text of a page, the screen and page questions. Each works on the
// current document and answers 0 (or the value named) without one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "viewer/kwp/KrEditorQueries.h"

struct KrDocView;
class KwpFrame;
class KwpDoc;

void GetCaretInfo_KWP(KrDocView* view, KrCaretInfo* info);
int32_t GetCharPos_KWP(int32_t* x, int32_t* y);
int32_t GetCaretPos_KWP();
// The selected text as UTF-8 (at most size - 1 bytes, cut between
// characters, terminated); the bytes written.
int32_t GetSelectionUtf8_KWP(char* buffer, int32_t size);
// The first word of the selection (what a touch picked) as UTF-8, cut and
// terminated as above; nothing without a range.
int32_t GetTouchedWordUtf8_KWP(char* buffer, int32_t size);
// The selection's text as a new link shows it (its bordering marks and
// paragraph end trimmed), as UTF-8; nothing without a range.
int32_t GetHyperlinkTextUtf8_KWP(char* buffer, int32_t size);
int32_t GetMarkStringLength_KWP();
int32_t GetCaretTextUtf8_KWP(char* buffer, int32_t count, bool before);
int32_t IsStartOfSentence_KWP();
int32_t GetWordArea_KWP(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
int32_t IsHighlightArea_KWP(int32_t x, int32_t y);
int32_t CheckHighlightArea_KWP();
int32_t GetStringRect_KWP(int32_t count, int32_t* rect);
int32_t ReplaceString_KWP(KrDocView* view, int32_t count, const char* utf8);
int32_t GetTextMarkRects_KWP(int16_t* rects, int32_t capacity);

int32_t GetFontAttInfo_KWP(KrFontAttInfo* info);
int32_t GetParaAttInfo_KWP(KrParaAttInfo* info);
int32_t GetBulletType_KWP(int32_t* mode, int32_t* type);
int32_t IsItalicAtt_KWP();
int32_t GetColumnCnt_KWP();
int32_t IsComplexColumn_KWP();
int32_t GetFontStyleAttrCount_KWP();
int32_t SetLineSpaceUnitChange_KWP(int32_t toPercent);
// The cells a cell command applies to: the cells of a block of cells, else
// 1 with the caret in a cell, 0 otherwise.
int32_t GetApplyCellCount_KWP();
// 1 for a text-box frame (type 3) with content whose preset shape kind is
// 1..902.
int32_t IsPresetShapeFrame_KWP(const KwpFrame* frame);

int32_t GetBookmarkCount_KWP();
int32_t GetBookmarkInfo_KWP(int32_t index, char* buffer, int32_t size);
int32_t IsInsertBookmark_KWP();
int32_t CanInsertBookmark_KWP();
int32_t GetHyperLinkInfoAtPoint_KWP(int32_t x, int32_t y, int32_t* use, char* text, char* target,
                                    int32_t* autoLink, int32_t* kind, int32_t* value);
int32_t GetHyperLinkCntOfPage_KWP(int32_t page);
int32_t GetHyperLinkInfoOfPage_KWP(int32_t page, KrHyperlinkInfo* records, int32_t capacity,
                                   bool convert);
// The text of one page as a new NUL-terminated UTF-8 string (the caller
// frees it with std::free); more becomes 0. Null without memory.
char* PageTextOfWordPage(int32_t page, int32_t* more);
// The text of one slide of a presentation (its frames' texts in the frame
// ring's order), the same way; null when the slide is not there.
char* PageTextOfSlide(int32_t slide, int32_t* more);

int32_t GetSectionInfo_KWP(int32_t* layout, int32_t* edit, int32_t* templ, int32_t* navigation,
                           uint8_t* option, int32_t* location);
int32_t IsWebMode_KWP();
int32_t GetScreenMode_KWP();
int32_t IsValidateScreenSlides_KWP();
int32_t GetRefNoteStatus_KWP(int32_t* status);
int32_t IsScreenCapture_KWP();
int32_t GetLasso_KWP();
int32_t GetObjectType_KWP(int32_t x, int32_t y);
int32_t GetInvalidRect_KWP(int32_t* record);
int32_t GetScrollInfo_KWP(int32_t* width, int32_t* height, int32_t* x, int32_t* y, uint8_t* wide);
int32_t GetFirstPageSize_KWP(int32_t* width, int32_t* height);
int32_t GetSlideSize_KWP(int32_t* width, int32_t* height);
int32_t GetDrawScreenImageOffset_KWP(int32_t* point);
int32_t GetDrawScreenPageSize_KWP(int32_t* size);

// Document-state bodies: the seven grid settings (view properties 10, 11,
// 12, 9, 21, 22, 23) and 1; the protection mask (4 locked, 8 password, 2
// write-reserved; variant 1 the lock the file had when it opened); the view
// option (4, else 0; -1 without document); the compatibility version; the
// paper layout of the caret's section (orientation, size kind, margin
// preset, columns, the four margins in millimetres) and 1, 0 without one;
// the wrap kind of the single selected frame (-1 unless one is selected).
int32_t GetGridInfo_KWP(int32_t* out);
int32_t GetProtectStatus_KWP(int32_t variant);
// 1 while the document may not be edited: its edit lock or its password.
int32_t IsEditProtected_KWP();
// The host's edit-status mask of the word-processor document: its undo,
// redo and modified bits, the header or footer being edited, and what the
// caret, a range, a block of cells or the selected frames allow.
uint32_t GetEditStatus_KWP(KwpDoc* doc);
// The op-info record: the caret mode (7 for a block of cells or selected
// frames, the caret state 1 or 2, else -1), the edit status (0x40000 added
// in a text box) and the object type 0.
void GetOpInfo_KWP(KwpDoc* doc, int32_t* record);
int32_t GetViewOption_KWP();
int32_t GetCompatibilityVersion_KWP();
int32_t GetPaperLayout_KWP(int32_t* out);
int32_t GetTextWrap_KWP();
// Bit 0 of the flag becomes the document's find-mode bit.
void SetFindModeChange_KWP(int32_t flag);
// The character-style record of style id `id` (548 bytes): its name as
// UTF-8 in the first 512 bytes, then nine words (id, size in points, the
// second size, two attribute words, the alignment 1-3 or 0, the signed
// attribute, the style and width words). 1 when the style exists.
constexpr size_t kKrFontStyleRecordBytes = 548;
int32_t GetFontStyleAttr_KWP(int32_t id, uint8_t* record);
// The index (0 to 7) of the first of the document's first eight styles
// whose paragraph and character records are those of the caret's
// paragraph (its first character), or of the first selected text frame's
// first paragraph outside caret and range states; -1 when none matches.
int32_t GetCurrentFontStyleAttr_KWP();
// View property 5, the picture-display switch; -1 without a document.
int32_t GetImageShow_KWP();
// The kind of the newest undo (redo) entry, 0 when there is none.
int32_t GetTopUndoInfo_KWP();
int32_t GetTopRedoInfo_KWP();
