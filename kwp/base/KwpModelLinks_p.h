// The calls that the cells, pools, frames, rings and lines make into the
// document, its pages and layout. Kept in one place so that those classes
// depend on the document and page records only here.
#pragma once

#include <cstdint>

class KrShapeFormat;
class KrDib;
class KwpCharPropsPool;
class KwpDoc;
class KwpFrame;
class KwpFrameList;
class KwpLine;
class KwpPage;
class KwpParaPropsPool;
class KwpSection;
class KwpTable;

// The current document of the engine context, null when none.
KwpDoc* KwpLinkCurrentDoc();
KwpCharPropsPool* KwpLinkCharPool(KwpDoc* doc);
KwpParaPropsPool* KwpLinkParaPool(KwpDoc* doc);
// The frame-id counter: the last id issued, and the next one (advanced).
int32_t KwpLinkLastFrameId(KwpDoc* doc);
int32_t KwpLinkIssueFrameId(KwpDoc* doc);
KwpFrameList* KwpLinkFloatFrames(KwpDoc* doc);
KwpFrameList* KwpLinkExtraFrames(KwpDoc* doc);
// Flag byte n (0-3) of the document flags.
uint8_t KwpLinkDocFlag(KwpDoc* doc, int n);
uint8_t KwpLinkViewKind(KwpDoc* doc);
int32_t KwpLinkCompatLevel(KwpDoc* doc);
int32_t KwpLinkDocType(KwpDoc* doc);
// Clears the caret's highlighted-frame reference when it names frame.
void KwpLinkForgetFrame(KwpDoc* doc, KwpFrame* frame);
// The page of the current page set at the view's current page number.
KwpPage* KwpLinkViewPage(KwpDoc* doc);
// Field id of the hyperlink field (kind 43) linked to a frame id, 0 when none.
int32_t KwpLinkHyperlinkOf(KwpDoc* doc, int32_t frameId);

KwpDoc* KwpLinkPageDoc(KwpPage* page);
int32_t KwpLinkPageNumber(KwpPage* page);
int32_t KwpLinkPageNextOrderKey(KwpPage* page);
KwpFrame* KwpLinkPageHeader(KwpPage* page);
KwpFrame* KwpLinkPageFooter(KwpPage* page);
// The first frame of a flow type on the pages after page; null when none.
KwpFrame* KwpLinkNextPageFlowFrame(KwpPage* page, uint8_t type);
KwpFrame* KwpLinkPrevPageFlowFrame(KwpPage* page, uint8_t type);

// Layout and sections.
void KwpLinkRelayoutLine(KwpDoc* doc, KwpLine* line, int a, int b, int c);
void KwpLinkRemoveSectionLine(KwpDoc* doc, KwpLine* line);
void KwpLinkMoveSection(KwpDoc* doc, KwpLine* from, KwpLine* to);
void KwpLinkDeleteSection(KwpSection* section);
KwpFrame* KwpLinkCopyFrame(KwpDoc* doc, KwpFrame* frame, int32_t context);
// Inline objects in lines.
bool KwpLinkLineHasInlineTable(KwpLine* line);
bool KwpLinkLineHasSingleInlineObject(KwpLine* line);
void KwpLinkReleaseAnchor(KwpFrame* frame);

// Frame contents of other subsystems (shapes, tables, ink, equations, shape
// formats, cached renderings).
void* KwpLinkCreateContent(KwpFrame* frame, uint8_t type);
void KwpLinkDeleteContent(uint8_t type, void* content);
void* KwpLinkCloneContent(uint8_t type, void* content);
void KwpLinkDeleteShapeFormat(KrShapeFormat* format);
KrShapeFormat* KwpLinkCreateShapeFormat(const void* rect);
// The same with the shape's preset (1 a rectangle).
KrShapeFormat* KwpLinkCreateShapeFormatOfKind(const void* rect, int32_t preset);
KrShapeFormat* KwpLinkCopyShapeFormat(KrShapeFormat* format, const void* rect);
void KwpLinkDeleteRenderCache(KrDib* dib, int32_t a, int32_t b);
int32_t KwpLinkTableId(KwpTable* table);
void KwpLinkTableSetPage(KwpTable* table, KwpPage* page, int32_t mode);
void KwpLinkTableRenumberMarks(KwpTable* table, KwpDoc* doc, int32_t kind, int32_t* counter);
KwpFrame* KwpLinkCellTableFrame(KwpFrame* cellFrame);
