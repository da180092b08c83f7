// Text positions that depend on line layout: the cells around a position,
// paragraph and word steps, the run that may hang at a line end, document
// order of two positions, (paragraph, offset) pairs for undo records, the
// right-to-left run at a paragraph start and saving/restoring codes and
// paragraph indexes of a range. Positions are (line, index); a position is
// valid when its line exists and the index is at most the line's count.
#pragma once

#include <cstdint>

#include "common/arrays/KrTypedArray.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/model/document/KwpLayoutNeeds.h"

class KwpCharProps;
class KwpDoc;
class KwpFrame;
class KwpItemList;
class KwpLine;
class KwpLinkedText;
class KwpNumbering;
struct KwpChar;

namespace KwpLayout {

const KwpChar* charBefore(KwpTextPos* pos, bool move);
const KwpChar* charAfter(KwpTextPos* pos, bool move);
int32_t paragraphStart(KwpTextPos* pos);
int32_t paragraphEnd(KwpTextPos* pos);
int32_t prevWordStart(KwpTextPos* pos);
int32_t nextWordStart(KwpTextPos* pos);
int32_t rangeStartBefore(const KwpItemList* chars, int32_t index);
int32_t rangeEndAfter(const KwpItemList* chars, int32_t index);
// Characters from the index that may stay at the end of a line.
int32_t trailingRun(KwpDoc* doc, const KwpItemList* chars, int32_t index, bool withRtl);
void skipMarkersAtPosition(KwpTextPos* pos);
int32_t orderPositions(KwpLine** startLine, int32_t* startIndex, KwpLine** endLine,
                       int32_t* endIndex, int32_t* startSub, int32_t* endSub);
int32_t positionToParagraphOffset(KwpDoc* doc, KwpFrame* frame, KwpLine* line, int32_t index,
                                  int32_t* outParagraph, int32_t* outOffset);
int32_t saveOrRestoreCodes(const KwpTextPos& start, const KwpTextPos& end,
                           KrTypedArray<uint16_t>* codes, bool restore);
int32_t saveOrRestoreParaIndexes(const KwpTextPos& start, const KwpTextPos& end,
                                 KrTypedArray<uint16_t>* indexes, bool restore);
int32_t hasRtlBetween(KwpLine* lineA, int32_t indexA, KwpLine* lineB, int32_t indexB);
int32_t onlyRtlBefore(KwpLine* line, int32_t index);
int32_t isInsideRtlRun(KwpLine* line, int32_t index);
int32_t numberInsertIndex(KwpLine* line);
int32_t firstTextAfterNumber(KwpLine* line);
int32_t moveToRtlAfterNumber(KwpTextPos* pos);
// Caret placement in the right-to-left run at a paragraph start: past the
// run, or in a right-to-left paragraph onto the run's character left of
// the position's x. 1 when the position moved.
int32_t adjustRtlCaret(KwpTextPos* pos);
// Undo copy of the right-to-left runs that open paragraphs: for every line
// from firstLine to lastLine (in text flow) one line is appended to out,
// holding a copy of that run when the line starts a paragraph with one,
// else empty but carrying the line's paragraph index, numbering and state.
// The number of lines appended, -1 on bad arguments.
int32_t copyRtlNumberRuns(KwpLine* firstLine, KwpLine* lastLine, KwpLinkedText* out);
// The list definition of a list line whose first text character is a
// right-to-left marker; null for any other line.
const KwpNumbering* lineNumbering(KwpDoc* doc, const KwpLine* line);
// Like the frame form, over the characters of the selection.
int32_t commonCharPropsOfSelection(KwpDoc* doc, const KwpTextPos& start, const KwpTextPos& end,
                                   KwpCharProps* inOut, uint32_t* inOutMask);
// Gives every character of the frame's text the attributes of the mask and
// re-pools it; the lines become pending. The number of changed cells.
int32_t applyCharPropsToFrame(KwpDoc* doc, KwpFrame* frame, const KwpCharProps& props,
                              uint32_t mask, int32_t flag);
int32_t commonCharPropsOfFrame(KwpDoc* doc, KwpFrame* frame, KwpCharProps* inOut,
                               uint32_t* inOutMask);

// Cell classes shared by the position and break helpers.
bool isTextCell(const KwpChar* cell);
bool isRtlMarkerCell(const KwpChar* cell);
bool isBreakSpace(uint16_t code, uint8_t flags);
bool isWordDelimiter(uint16_t code, uint8_t flags);

}  // namespace KwpLayout
