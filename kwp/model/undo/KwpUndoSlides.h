// Undo records of the slide commands and slide properties: slides
// inserted, deleted and moved, a slide's background fill, hidden flag,
// layout, transition, animations and notes text. Each capture records its
// step in the document's undo manager; the manager's routines exchange the
// saved state with the document's (one routine serves undo and redo) or,
// for the inserted and deleted slides, take the pages out and put them back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kwp/base/KwpObject.h"

class KrShapeFormat;
class KwpAnimTree;
class KwpDoc;
class KwpFrame;
class KwpFrameList;
class KwpPageArray;
class KwpView;

enum : int32_t {
  kKwpUndoSlidesInserted = 2072,
  kKwpUndoSlidesDeleted = 2073,
  kKwpUndoSlideMove = 2074,
  kKwpUndoShapeFormat = 2106,
  kKwpUndoSlideHidden = 2110,
  kKwpUndoSlideLayout = 2111,
  kKwpUndoTransition = 2112,
  kKwpUndoAnimation = 2126,
  kKwpUndoSlideNotes = 2127,
};

// Slides first..last of a page set while they are out of the document: the
// pages, the floating frames on them with the id of each one's predecessor
// in its list (-1 for the first), and whether they came from the master set.
class KwpUndoTriple : public KwpObject {
 public:
  KwpUndoTriple();
  ~KwpUndoTriple() override;
  KwpUndoTriple(const KwpUndoTriple&) = delete;
  KwpUndoTriple& operator=(const KwpUndoTriple&) = delete;

  int32_t first = 0;
  int32_t last = 0;
  uint8_t masterSet = 0;
  KwpPageArray* pages;   // owned while the slides are out
  KwpFrameList* frames;  // owned while the slides are out
  std::vector<int32_t> predecessors;
  int32_t slideOrder = 0;
};

class KwpUndoSlideMove : public KwpObject {
 public:
  int32_t from = 0;
  int32_t to = 0;
};

class KwpUndoSlideHidden : public KwpObject {
 public:
  int32_t page = 0;
  uint8_t hidden = 0;
};

class KwpUndoSlideLayout : public KwpObject {
 public:
  int32_t page = 0;
  int32_t layout = 0;
};

class KwpUndoTransition : public KwpObject {
 public:
  int32_t page = 0;
  int32_t effect = 0;
  int32_t duration = 0;
  uint8_t advanceOnClick = 0;
  int32_t advanceTime = 0;
  uint8_t advanceAfterTime = 0;
};

// The slide's whole animation tree as it was (null: none).
class KwpUndoAnimation : public KwpObject {
 public:
  ~KwpUndoAnimation() override;
  int32_t page = 0;
  KwpAnimTree* tree = nullptr;  // owned
};

// A frame's shape format as it was; for a background frame the change
// made, the frame itself while it is out.
class KwpUndoShapeFormat : public KwpObject {
 public:
  ~KwpUndoShapeFormat() override;
  int32_t page = 0;
  int32_t frameId = 0;
  KrShapeFormat* format = nullptr;  // owned
  KwpFrame* heldFrame = nullptr;    // owned while out of the slide
  uint8_t created = 0;              // the change made the frame
};

class KwpUndoSlideNotes : public KwpObject {
 public:
  int32_t page = 0;
  std::u16string text;
};

namespace KwpUndoSlides {

// Whether slide changes are recorded: an undo manager that is not busy.
bool recording(KwpDoc* doc);
// Slides first..last were just inserted (duplicate, paste): kind 2072.
bool recordInserted(KwpDoc* doc, int32_t first, int32_t last);
// Deletes slides first..last recording the deletion (kind 2073); false
// with nothing changed when the range is outside the page set or would
// leave no slide. Without a record the slides are deleted all the same.
bool deleteSlides(KwpDoc* doc, int32_t first, int32_t last);
// Moves slide `from` to position `to` (kind 2074); false with nothing
// changed for a position outside the page set or equal ones.
bool moveSlide(KwpDoc* doc, int32_t from, int32_t to);
// The state before a change, recorded before the change is made.
bool recordHidden(KwpDoc* doc, int32_t page);
bool recordLayout(KwpDoc* doc, int32_t page);
bool recordTransition(KwpDoc* doc, int32_t page);
bool recordAnimation(KwpDoc* doc, int32_t page);
bool recordNotes(KwpDoc* doc, int32_t page, const std::u16string& before);
// The fill of an existing frame before it changes, or a frame the change
// has just made (created set).
bool recordFrameFormat(KwpDoc* doc, int32_t page, KwpFrame* frame, bool created);
// An object's format before an edit changed it: `copyObjectFormat` takes
// the copy (null without a format), `recordObjectFormat` records it (the
// copy is the record's, or dropped when nothing is recorded) and
// `dropObjectFormat` frees a copy not recorded. Undo and redo exchange it
// with the frame's, wherever the frame stands (the record's page is 0).
KrShapeFormat* copyObjectFormat(KwpFrame* frame);
void dropObjectFormat(KrShapeFormat* format);
bool recordObjectFormat(KwpDoc* doc, KwpFrame* frame, KrShapeFormat* before);

// The manager's routine of a slide kind; -1 for other kinds.
int32_t apply(KwpDoc* doc, KwpView* view, int32_t kind, KwpObject* record, bool redo);

}  // namespace KwpUndoSlides

// The text of a slide's notes frame, paragraphs ended by CR LF; and its
// replacement (line breaks in the text end paragraphs). False without a
// notes frame or text.
bool KwpSlideNotesText(KwpDoc* doc, int32_t page, std::u16string* out);
bool KwpSetSlideNotesText(KwpDoc* doc, int32_t page, const std::u16string& text);
