// Editing and marking text with the pen on a word-processor page: the pen
// gestures the host recognises (event 592), a stroke along a line that
// selects what it covers (585), and the marked (highlighted) runs the
// marking commands select, recolour, erase and hide (1282, 1289, 1290,
// 1292). Points are screen pixels of the view.
#pragma once

#include <cstdint>

class KrDocView;
struct KwpChar;

// Pen gesture kinds: the pairs stand for the same edit.
enum : int32_t {
  kPenGestureSpace = 0,          // 0, 1, 10, 11: insert a space
  kPenGestureJoinWords = 2,      // 2, 3: remove the space between two points
  kPenGestureBreak = 4,          // 4, 5: break the paragraph
  kPenGestureDeleteStroked = 6,  // 6, 7: delete the stroked text
  kPenGestureRemoveBefore = 8,   // 8, 9: remove the space before the point
  kPenGestureJoinParagraph = 12,
  kPenGestureOpenParagraph = 13,
  kPenGestureRemoveEmpty = 14,
  kPenGestureHighlight = 15,
};

// 1 when the cell is a word gap for the pen's word selection: a space,
// plain (kind 0) or a field character shown as text (kind 4, flag bit 2).
int32_t IsWordGap_KWP(const KwpChar* c);

// The edit the gesture stands for at the points: 1 when made (kinds 16
// and above: 1 without a change), 0 when a point finds no text or the
// edit has nothing to act on (the selection is cleared then).
int32_t PenEditGesture_KWP(KrDocView* view, int32_t kind, int32_t x, int32_t y, int32_t x2, int32_t y2,
                           int32_t x3);
// Selects the text between the two points when both lie on one line of
// the frame under the first: 1, else 0.
int32_t MarkingByPen_KWP(KrDocView* view, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The marked run around the caret becomes the selection: 1, 0 when the
// caret stands in no marked run.
int32_t SelectMarking_KWP(KrDocView* view);
// Takes the marking off the selection, or off the marked run around the
// caret (one undo step).
void EraseMarking_KWP(KrDocView* view);
// The selection, or the marked run around the caret, takes the marking
// colour (0x00BBGGRR).
void ChangeMarking_KWP(KrDocView* view, int32_t colour);
// Hides the marks or shows them again.
void ToggleMarkingShow_KWP(KrDocView* view);
// The marking queries (IsHighlightArea_KWP, CheckHighlightArea_KWP) are
// declared in viewer/kwp/PaintKwpQueries.h.
// The colour no marking has.
constexpr uint32_t kNoMarking = 0x00FFFFFF;
