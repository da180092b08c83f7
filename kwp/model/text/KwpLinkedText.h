// KwpLinkedText: the content of a text frame, a ring of lines closed by a
// sentinel line that navigation never returns. The ring owns its lines.
// next()/prev() follow the text flow: at the end of a body column, cell or
// notes frame (types 2, 16, 18) they continue into the next (previous)
// frame of the flow that holds lines.
#pragma once

#include <cstdint>

#include "kwp/base/KwpObject.h"

class KwpFrame;
class KwpLine;

class KwpLinkedText : public KwpObject {
 public:
  KwpLinkedText();
  ~KwpLinkedText() override;
  KwpLinkedText(const KwpLinkedText&) = delete;
  KwpLinkedText& operator=(const KwpLinkedText&) = delete;

  // Structure.
  void clear();
  void unlink(KwpLine* line);
  void remove(KwpLine* line);
  void append(KwpLine* line);
  void prepend(KwpLine* line);
  void insertAfter(KwpLine* ref, KwpLine* line);
  void insertBefore(KwpLine* ref, KwpLine* line);
  void moveAllBefore(KwpLine* ref, KwpLinkedText* other);
  void moveAllAfter(KwpLine* ref, KwpLinkedText* other);
  void moveAllToFront(KwpLinkedText* other);
  void moveAllToEnd(KwpLinkedText* other);
  // line becomes the last line; the lines behind it stay alive, unlinked,
  // for the caller. Null empties the ring without deleting anything.
  void truncateAfter(KwpLine* line);
  void adoptChain(KwpLine* first, KwpLine* last);
  void insertLinesAt(KwpLine* line, int32_t cellIndex, KwpLinkedText* other);

  // Navigation.
  // Removes memo start anchors without an end in this flow and gives end
  // anchors without a start a start at the flow's beginning.
  void balanceMemoAnchors();

  KwpLine* first() const;
  KwpLine* last() const;
  KwpLine* nextInList(const KwpLine* line) const;
  KwpLine* prevInList(const KwpLine* line) const;
  KwpLine* next(const KwpLine* line) const;
  KwpLine* prev(const KwpLine* line) const;
  int16_t getCount() const;
  KwpLine* getAt(int32_t index, int32_t* outCount) const;
  KwpLine* getAtIndex(int32_t index) const;
  int32_t indexOf(const KwpLine* line, int32_t* outIndex) const;

  KwpLine* head() const { return m_pHead; }
  KwpFrame* ownerFrame() const { return m_pOwnerFrame; }
  void setOwnerFrame(KwpFrame* frame) { m_pOwnerFrame = frame; }

 private:
  void linkBetween(KwpLine* before, KwpLine* line, KwpLine* after);

  KwpLine* m_pHead;                   // owned sentinel
  KwpFrame* m_pOwnerFrame = nullptr;  // borrowed: the frame whose content this is
};
