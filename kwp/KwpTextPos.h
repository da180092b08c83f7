// KwpTextPos: a position in the text, a plain value (line, cell offset,
// sub-index). The line is borrowed.
#pragma once

#include <cstdint>

class KwpDoc;
class KwpLine;

struct KwpTextPos {
  KwpLine* line = nullptr;
  int32_t offset = 0;     // 0 whenever line is null
  int32_t subIndex = -1;  // -1 none; positions inside objects

  void clear() {
    line = nullptr;
    offset = 0;
    subIndex = -1;
  }
  void set(KwpLine* l, int32_t off) {
    line = l;
    offset = l != nullptr ? off : 0;
    subIndex = -1;
  }
  void assign(const KwpTextPos& other) { *this = other; }
  void setWithIndex(KwpLine* l, int32_t off, int32_t index) {
    set(l, off);
    subIndex = index;
  }
  // The line exists with its cells and the offset is at most its count.
  bool isValid() const;

  // Memo anchors (KwpMemoAnchors.cpp): cells of kind 5 whose code is the
  // memo id, flag bit 0 a start, bit 1 an end. The searches climb out of
  // text boxes and table cells to the body text first; they answer 1 (or
  // the id found) and move onto the anchor, else 0 (or -1) and stay.
  // atAnchor 0 / pastAnchor 1 leave the position after the anchor.
  int32_t findMemoStart(int32_t id, int32_t atAnchor);
  int32_t findMemoEnd(int32_t id, int32_t pastAnchor);
  // Within the position's own line ring only.
  int32_t findMemoStartInFlow(int32_t id, int32_t atAnchor);
  int32_t findMemoEndInFlow(int32_t id, int32_t pastAnchor);
  int32_t nextMemoStart(KwpDoc* doc);
  int32_t prevMemoStart(KwpDoc* doc);
  // The innermost memo whose range holds the place, -1 when none.
  int32_t enclosingMemoId() const;
};
