// DocRangeIterator: the layout's view of a text range anchored in a frame's
// lines: where the anchor lies in the frame's line list, how much room is
// left below the frame's text in its column, how far its laid-out text runs
// past the frame, and the shifting of the frames anchored in the range when
// lines or pages move under them.
#pragma once

#include <cstdint>
#include <vector>

#include "kwp/base/KwpHeapNew.h"

class KwpDoc;
class KwpFrame;
class KwpLine;
class KwpLinkedText;

class DocRangeIterator {
 public:
  KWP_ENGINE_HEAP_NEW

  // Units kept free below the last line of a frame.
  static constexpr int32_t kBottomReserve = 360;

  DocRangeIterator() = default;
  virtual ~DocRangeIterator() = default;
  DocRangeIterator(const DocRangeIterator&) = delete;
  DocRangeIterator& operator=(const DocRangeIterator&) = delete;

  // Keeps the anchor line, its frame, the frame's document, the anchor's
  // line list and the list's first line.
  void bind(KwpLine* anchor);
  // The anchor's position in its frame's line list; 0 when not found.
  int32_t rewind();
  // The free height below the frame's text (0 or more; 0 when the last line
  // is at most kBottomReserve above the frame's bottom); extra receives it.
  int32_t spaceBelow(bool limited, int32_t* extra);
  // -1 when the frame's laid-out text fits; else by how much it overruns,
  // for a frame that does not wrap text outside presentations no more than
  // the room left on its page.
  int32_t overflow();
  // spaceBelow (limited): when positive, taken off value (not below 0);
  // answers its negative, else 0.
  int32_t shrinkBelow(int32_t* value);
  // Frames anchored in line follow a change: linesMoved the height change,
  // pagesMoved the pages moved, extra the page offset added, count the
  // height taken at the anchor (frames anchored at the line's start lose it
  // at the bottom, others at the top).
  void advance(KwpLine* line, int32_t pagesMoved, int32_t linesMoved, int32_t extra,
               int32_t count, bool flag);

  KwpDoc* m_pDoc = nullptr;
  KwpLine* m_pAnchor = nullptr;
  KwpFrame* m_pFrame = nullptr;
  KwpLinkedText* m_pList = nullptr;
  KwpLine* m_pFirst = nullptr;
  int32_t m_nListIndex = -1;
  int32_t m_nItemIndex = -1;
  std::vector<KwpFrame*> m_atStart;  // borrowed
  std::vector<KwpFrame*> m_atEnd;    // borrowed
};
