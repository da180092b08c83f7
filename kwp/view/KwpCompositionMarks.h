// Composition marks: while an input method composes text, up to two ranges
// of the composed text are filled with their colours behind the characters.
// The composed text ends at the insertion index of its last line and may
// reach back over earlier lines.
#pragma once

#include <cstdint>

class KrPainter;
class KrViewport;
class KwpFrame;
class KwpLine;
class KwpView;

// The composition record of the document being edited.
struct KwpComposition {
  struct Range {
    int32_t start = 0;  // characters from the start of the composed text
    int32_t end = 0;
    uint32_t colour = 0;
  };
  uint8_t active = 0;
  KwpFrame* frame = nullptr;    // borrowed: the composing frame
  KwpLine* lastLine = nullptr;  // borrowed: the last line of the composed text
  int32_t insertionIndex = 0;   // in lastLine
  int32_t totalLength = 0;
  Range ranges[2];
};

namespace KwpLayout {

// 1 and the index range [outStart, outEnd) of the part of the range
// [rangeStart, rangeEnd) that lies in line, else 0.
int32_t compositionRangeInLine(KwpLine* lastComposedLine, int32_t insertionIndex,
                               int32_t totalLength, int32_t rangeStart, int32_t rangeEnd,
                               KwpLine* line, int32_t* outStart, int32_t* outEnd);
// Fills the parts of the two ranges that fall into the horizontal line drawn
// at device (x, y), over the band of the character backgrounds.
void paintCompositionMarks(KwpView* view, KrPainter* painter, const KrViewport* viewport,
                           KwpFrame* frame, KwpLine* line, int32_t x, int32_t y,
                           const KwpComposition* composition);

}  // namespace KwpLayout
