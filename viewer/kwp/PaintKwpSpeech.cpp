/*
 * Cuts the document's text into chunks of at most one paragraph and hands one chunk per request to
 * a callback as UTF-8. ReadAloud_KWP works out the flags and looks after the caret,
 * ReadAloudChunk_KWP picks the page and runs a gather function, and that walks the characters and
 * asks NextSpeechLine_KWP for each further line. Between requests the place is kept in a
 * SpeechState hung on the current KwpEnvState: reading forward goes on from the last chunk's end,
 * reading backward from its start. A request that finds no text resets the place and ends the
 * reading.
 */
#include "viewer/kwp/PaintKwpSpeech.h"

#include <cstring>
#include <new>
#include <vector>

#include "common/context/KibTry.h"
#include "common/text/KrCodePage.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/model/caret/KwpView.h"
#include "viewer/state/KrDocView.h"
#include "viewer/host/KrHostMessagePosters.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/kwp/PaintKwp_p.h"

namespace {

// Lines and characters one chunk may visit: a document whose frames anchor
// one another in a ring still ends.
constexpr int32_t kMaxSteps = 1 << 22;

// The reading state between two requests.
class SpeechState : public KwpObject {
 public:
  int32_t page = 0;    // the page being read, 0 when reset
  KwpUndoItem start;   // the last chunk's first character
  KwpUndoItem end;     // just after its last character
  KwpUndoItem home;    // where reading began: the caret goes back there on reset
  // Non-zero while a reading is under way. ReadAloud_KWP sets it before a chunk is gathered and
  // clears it when the request leaves no start position.
  uint8_t active = 0;
  // Works once: if non-zero during an active reading, the next request without a text selection
  // starts at the caret and clears it.
  uint8_t startAtCaret = 0;

  void clearPositions() {
    start.clear();
    end.clear();
  }
  // home and active are left alone: ReadAloud_KWP still needs home after the chunk step has reset
  // the rest, to put the caret back.
  void reset() {
    page = 0;
    clearPositions();
  }
};

// Null means no environment, no state made yet (create false) or no memory for one, so each caller
// has to test the result.
SpeechState* StateOf(bool create) {
  KwpEnvState* env = KwpEnvState::current();
  if (env == nullptr) return nullptr;
  if (env->m_pSpeechState == nullptr && create) {
    try {
      env->m_pSpeechState = new SpeechState();
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  return static_cast<SpeechState*>(env->m_pSpeechState);
}

bool BearsText(uint8_t type) {
  return type == kKwpFrameBody || type == kKwpFrameTextBox || type == kKwpFrameCell ||
         type == kKwpFrameNotes || type == kKwpFrameHeader || type == kKwpFrameFooter;
}

// Story kinds of the walker, by the frame holding the line.
int32_t StoryKind(const KwpFrame* f) {
  switch (f->m_nType) {
    case kKwpFrameHeader: return 1;
    case kKwpFrameBody: return 2;
    case kKwpFrameNotes: return 3;
    case kKwpFrameFooter: return 4;
    case kKwpFrameCell: return 5;
    // Other frames, such as text boxes, are told apart by their anchor: 6 leads back to the
    // anchoring line, 7 has nowhere to go and ends the walk.
    default: return f->m_pAnchorLine != nullptr ? 6 : 7;
  }
}

KwpLine* EdgeLine(const KwpFrame* f, int32_t direction) {
  if (f == nullptr || !BearsText(f->m_nType)) return nullptr;
  return direction == 1 ? KwpFrame::firstLine(f) : KwpFrame::lastLine(f);
}

// The first (last) line of the text an anchored object holds: a table's
// first (last) cell with lines.
KwpLine* ObjectTextLine(KwpFrame* f, int32_t direction) {
  if (f == nullptr) return nullptr;
  if (f->m_nType == kKwpFrameTable) {
    int32_t guard = 0;
    // Cells without lines are passed over, so an object counts as having text as soon as one cell
    // has a line.
    for (KwpFrame* cell = NextCellFrame_KWP(f, nullptr, direction); cell != nullptr && guard < kMaxSteps;
         cell = NextCellFrame_KWP(f, cell, direction), ++guard) {
      if (KwpLine* l = EdgeLine(cell, direction)) return l;
    }
    return nullptr;
  }
  return f->m_nType == kKwpFrameTextBox ? EdgeLine(f, direction) : nullptr;
}

// The edge line of the page's frame ring from `from` on (the ring's edge
// when null).
KwpLine* RingLine(KwpPage* page, KwpFrame* from, int32_t direction) {
  KwpFrameList* ring = page != nullptr ? page->bodyRing() : nullptr;
  if (ring == nullptr) return nullptr;
  int32_t guard = 0;
  // The search begins at the neighbour of `from`, not at `from` itself, so a walk leaving a frame
  // does not read it a second time.
  for (KwpFrame* f = NextFrameInRing_KWP(ring, from, direction); f != nullptr && guard < kMaxSteps;
       f = NextFrameInRing_KWP(ring, f, direction), ++guard) {
    if (KwpLine* l = EdgeLine(f, direction)) return l;
  }
  return nullptr;
}

// The caret's text range in reading order.
struct Range {
  KwpLine* firstLine = nullptr;
  int32_t firstOffset = 0;
  KwpLine* lastLine = nullptr;
  int32_t lastOffset = 0;
};

// Puts anchor and caret in reading order, since a selection can be drawn either way. On one line
// the offsets decide: anchor 9 and caret 4 give the range 4 to 9. On two lines the walk from the
// anchor's line either meets the caret's line, so the anchor is first, or does not, so the caret
// is. False, with *out untouched, unless text is selected.
bool CaretRange(KwpDoc* doc, Range* out) {
  const KwpCaret& c = doc->m_caret;
  if (c.mode != kKwpCaretText || c.anchorLine == nullptr || c.caretLine == nullptr) return false;
  KwpLine* a = c.anchorLine;
  KwpLine* b = c.caretLine;
  bool anchorFirst = true;
  if (a == b) {
    anchorFirst = c.anchorOffset <= c.caretOffset;
  } else {
    anchorFirst = false;
    int32_t guard = 0;
    for (KwpLine* l = a->nextInReadingOrder(doc); l != nullptr && guard < kMaxSteps;
         l = l->nextInReadingOrder(doc), ++guard) {
      if (l == b) {
        anchorFirst = true;
        break;
      }
    }
  }
  if (anchorFirst) {
    *out = {a, c.anchorOffset, b, c.caretOffset};
  } else {
    *out = {b, c.caretOffset, a, c.anchorOffset};
  }
  return true;
}

// Writes line and offset only on success; a position that is unset or no longer leads to a line
// gives false.
bool Resolve(KwpDoc* doc, const KwpUndoItem& at, KwpLine** line, int32_t* offset) {
  KwpTextPos pos;
  if (!at.isSet() || at.resolve(doc, &pos, 0) == 0 || pos.line == nullptr) return false;
  *line = pos.line;
  *offset = pos.offset;
  return true;
}

// With a null line the item is left cleared, which callers later see as having no place to go on
// from.
void Note(KwpDoc* doc, KwpUndoItem* out, KwpLine* line, int32_t offset) {
  out->clear();
  if (line != nullptr) out->init(doc, line->ownerFrame(), line, offset < 0 ? 0 : offset);
}

// 0 stands for no page, as page numbers start at 1.
int32_t PageNumberOf(const KwpLine* line) {
  KwpPage* p = line != nullptr ? line->getPage() : nullptr;
  return p != nullptr ? p->m_nPageNumber : 0;
}

// The code alone is not enough: in other kinds of cell the same number can be an id, so 10 and 11
// count only in plain text or in a field cell with flag 4.
bool EndsParagraph(const KwpChar* c) {
  const uint8_t kind = c->getKind();
  return (c->code == 10 || c->code == 11) &&
         (kind == kKwpCharText || (kind == kKwpCharField && (c->getFlags() & 4) != 0));
}

// A place just after a paragraph mark is the start of the next line, where
// the caret goes.
void CaretSpot(KwpLine** line, int32_t* offset) {
  const int32_t n = (*line)->getCount();
  // Example: in a line of 6 characters ending in a mark, offset 6 moves to offset 0 of the next
  // line, while offset 5 stays. The test for 0 keeps getAt from being asked for index -1.
  if (*offset < n || n == 0) return;
  KwpLine* next = (*line)->nextInFlow();
  if (next != nullptr && EndsParagraph((*line)->getAt(n - 1))) {
    *line = next;
    *offset = 0;
  }
}

// Field start and end marks are not spoken, nor the other marker cells
// (links, notes, memos), whose codes are ids.
bool Skipped(const KwpChar* c) {
  const uint8_t kind = c->getKind();
  // A field cell is spoken only with flag 4 set and flags 1 and 2 clear: 4 is spoken, 5 and 0 are
  // skipped.
  if (kind == kKwpCharField) return (c->getFlags() & 3) != 0 || (c->getFlags() & 4) == 0;
  return kind != kKwpCharText;
}

// One chunk as it is gathered.
struct Chunk {
  std::vector<uint16_t> text;
  KwpLine* firstLine = nullptr;  // the first character in reading order
  int32_t firstOffset = -1;
  KwpLine* lastLine = nullptr;  // just after the last character
  int32_t lastOffset = -1;
  // 1 when gathering stopped at a paragraph mark or beside an object with text, 0 when it ran out
  // of lines, range or steps.
  int32_t endedAtBreak = 0;
  bool stop = false;  // the reading place no longer resolves
};

void GatherForward(KwpDoc* doc, KwpPage* page, SpeechState* st, bool atCaret, const Range* range,
                   Chunk* ch) {
  KwpLine* line = nullptr;
  int32_t off = 0;
  // A held end wins over caret and range, so repeated requests within one selection move on
  // instead of starting over.
  if (st->end.isSet()) {
    if (!Resolve(doc, st->end, &line, &off)) {
      ch->stop = true;
      return;
    }
  } else {
    line = NextSpeechLine_KWP(page, nullptr, nullptr, 1, false, atCaret, range != nullptr);
    off = atCaret ? doc->m_caret.caretOffset : (range != nullptr ? range->firstOffset : 0);
  }
  int32_t steps = 0;
  while (line != nullptr && steps < kMaxSteps) {
    const int32_t n = line->getCount();
    if (off < 0) off = 0;
    bool entered = false;
    for (int32_t i = off; i < n && steps < kMaxSteps; ++i, ++steps) {
      // The range's last offset is exclusive: with 5, index 4 is the last one read.
      if (range != nullptr && line == range->lastLine && i >= range->lastOffset) {
        ch->lastLine = line;
        ch->lastOffset = i;
        return;
      }
      const KwpChar* c = line->getAt(i);
      if (c->getKind() == kKwpCharObject) {
        KwpLine* inner = ObjectTextLine(doc->findFrameById(c->code), 1);
        if (inner == nullptr) continue;
        // Text already held is closed just before the object. The end noted is the object's own
        // index, so the next request meets the object first, with no text held, and goes into it.
        if (!ch->text.empty()) {
          ch->lastLine = line;
          ch->lastOffset = i;
          ch->endedAtBreak = 1;
          return;
        }
        line = inner;
        off = 0;
        entered = true;
        break;
      }
      if (Skipped(c)) continue;
      if (EndsParagraph(c)) {
        // The end is put after the mark so that the next request does not meet it again: for "ab"
        // and a mark the text is "ab" and the end offset 3.
        ch->lastLine = line;
        ch->lastOffset = i + 1;
        // A paragraph without text (a blank line) is passed over.
        if (ch->text.empty()) continue;
        ch->endedAtBreak = 1;
        return;
      }
      ch->text.push_back(c->code);
      if (ch->firstLine == nullptr) {
        ch->firstLine = line;
        ch->firstOffset = i;
      }
      ch->lastLine = line;
      ch->lastOffset = i + 1;
    }
    if (entered) continue;
    // Needed when the range ends at the line's very end: the loop above then never reaches the
    // range's last offset, and the walk must not go past this line.
    if (range != nullptr && line == range->lastLine) return;
    int32_t anchor = -1;
    // Once text is held the walk keeps to the frame's own list of lines, so a chunk ends there
    // rather than running on into the next cell or frame.
    KwpLine* next = NextSpeechLine_KWP(page, line, &anchor, 1, !ch->text.empty(), false, range != nullptr);
    if (next == nullptr) {
      ch->lastLine = line;
      ch->lastOffset = n;
      return;
    }
    line = next;
    // An anchor is given when the walk comes back out of a table or text box. Going on at the
    // anchor itself would enter the object again: from anchor 4 reading resumes at 5.
    off = anchor >= 0 ? anchor + 1 : 0;
    ++steps;
  }
}

// The mirror of GatherForward: it starts from the last chunk's start, `off` is exclusive, and the
// end is fixed by the first character met while the start moves with each one.
void GatherBackward(KwpDoc* doc, KwpPage* page, SpeechState* st, bool atCaret, const Range* range,
                    Chunk* ch) {
  KwpLine* line = nullptr;
  int32_t off = 0;
  if (st->start.isSet()) {
    if (!Resolve(doc, st->start, &line, &off)) {
      ch->stop = true;
      return;
    }
  } else {
    line = NextSpeechLine_KWP(page, nullptr, nullptr, 0, false, atCaret, range != nullptr);
    if (line != nullptr) {
      off = range != nullptr ? range->lastOffset : (atCaret ? doc->m_caret.caretOffset : line->getCount());
    }
  }
  // Characters are collected last to first and turned round at the end.
  int32_t steps = 0;
  while (line != nullptr && steps < kMaxSteps) {
    // Brings an offset beyond the line's end back to it, so that the first index read, off - 1,
    // lies within the line.
    if (off > line->getCount()) off = line->getCount();
    bool entered = false;
    for (int32_t i = off - 1; i >= 0 && steps < kMaxSteps; --i, ++steps) {
      if (range != nullptr && line == range->firstLine && i < range->firstOffset) {
        ch->firstLine = line;
        ch->firstOffset = i + 1;
        goto done;
      }
      const KwpChar* c = line->getAt(i);
      if (c->getKind() == kKwpCharObject) {
        KwpLine* inner = ObjectTextLine(doc->findFrameById(c->code), 0);
        if (inner == nullptr) continue;
        if (!ch->text.empty()) {
          ch->firstLine = line;
          // The start lies just after the object, so the next backward request looks at the object
          // first and enters it from its end.
          ch->firstOffset = i + 1;
          ch->endedAtBreak = 1;
          goto done;
        }
        line = inner;
        off = inner->getCount();
        entered = true;
        break;
      }
      if (Skipped(c)) continue;
      if (EndsParagraph(c)) {
        // A mark met with no text held closes the very paragraph about to be read, so it is passed
        // over. With text held it belongs to the paragraph before, and the chunk starts just after
        // it. That place can be the end of the previous line: "ab" and a mark there give offset 3,
        // which CaretSpot turns into the start of the next line.
        ch->firstLine = line;
        ch->firstOffset = i;
        if (ch->text.empty()) continue;
        ch->firstOffset = i + 1;
        ch->endedAtBreak = 1;
        goto done;
      }
      ch->text.push_back(c->code);
      if (ch->lastLine == nullptr) {
        ch->lastLine = line;
        ch->lastOffset = i + 1;
      }
      ch->firstLine = line;
      ch->firstOffset = i;
    }
    if (entered) continue;
    if (range != nullptr && line == range->firstLine) break;
    {
      int32_t anchor = -1;
      KwpLine* prev = NextSpeechLine_KWP(page, line, &anchor, 0, !ch->text.empty(), false, range != nullptr);
      if (prev == nullptr) {
        ch->firstLine = line;
        ch->firstOffset = 0;
        break;
      }
      line = prev;
      // Backward, the anchor is itself the exclusive bound: from anchor 4 the next index read is
      // 3, so the object just left is not entered again.
      off = anchor >= 0 ? anchor : prev->getCount();
      ++steps;
    }
  }
done:
  for (size_t a = 0, b = ch->text.size(); a + 1 < b; ++a, --b) std::swap(ch->text[a], ch->text[b - 1]);
}

// Text to UTF-8 on the engine heap (3 bytes a unit and room for the
// terminator); null when the heap has no room.
char* ToUtf8(const std::vector<uint16_t>& text, int32_t* bytes) {
  *bytes = 0;
  // One UTF-16 unit takes at most 3 bytes in UTF-8, and a surrogate pair takes 4 for its two
  // units, so the result fits: 100 units get 332 bytes. The 64-bit product cannot overflow before
  // the limit is tested.
  const int64_t capacity = 3 * static_cast<int64_t>(text.size()) + 32;
  if (capacity > (1 << 30)) return nullptr;
  char* out = static_cast<char*>(KrMallocOrNull(static_cast<int32_t>(capacity)));
  if (out == nullptr) return nullptr;
  std::memset(out, 0, static_cast<size_t>(capacity));
  if (!text.empty()) {
    // Offering one byte less than the capacity keeps room for the terminator written at
    // out[*bytes]. The caller frees the buffer with KrFree.
    const int32_t n = KrWideCharToMultiByte(kKrCodePageUtf8, text.data(), static_cast<int32_t>(text.size()),
                                            out, static_cast<int32_t>(capacity - 1));
    *bytes = n > 0 ? n : 0;
    out[*bytes] = 0;
  }
  return out;
}

// The record is a local and the caller frees the text right after this returns, so neither pointer
// may be used beyond this call.
void PostChunk(KrEventProcessFn callback, const char* text, int32_t bytes, int32_t endedAtBreak) {
  KrSpeechChunk record{text, bytes, endedAtBreak};
  PostEngineCall(57, 26, 0, callback, &record);
}

// The screen filter of a walk that starts from no line: the band of the
// page the screen shows (document units relative to the page's top).
struct ScreenBand {
  int64_t top = 0;
  int64_t bottom = 0;
};

ScreenBand BandOf(KwpDoc* doc, KwpPage* page) {
  KwpView& v = doc->m_view;
  const KrRect client = v.getClientRect();
  ScreenBand band;
  // Example: with the view's origin at 5000 and the page starting at 4000 the band's top is 1000;
  // a client area 3000 units high puts its bottom at 4000.
  band.top = v.originY - v.pageY(page->m_nPageNumber);
  band.bottom = band.top + KwpView::toTwips(client.bottom - client.top, v.scaleY());
  return band;
}

// Forward, a line starting at or below the screen's top; backward, one
// whose baseline is at or above its bottom.
bool OnScreen(const KwpLine* line, const ScreenBand& band, int32_t direction) {
  const KwpFrame* f = line->ownerFrame();
  if (f == nullptr) return false;
  const int64_t y = static_cast<int64_t>(f->m_rect.top) + line->m_nTop;
  // Taking both extents off gives the line's upper edge: with y 1300 and extents 150 and 50 it is
  // 1100, so the line passes for a band top of 1100 or less.
  if (direction == 1) return y - line->m_nExtentA - line->m_nExtentB >= band.top;
  return y <= band.bottom;
}

// Shows the span being spoken on its first line (from its first character
// to its end, or to the end of that line); nothing shows for an empty chunk.
void Highlight(KwpDoc* doc, const Chunk& ch) {
  KwpView& v = doc->m_view;
  if (ch.text.empty() || ch.firstLine == nullptr) {
    v.findHitShown = 0;
    v.setFindHit(nullptr, 0, 0);
    return;
  }
  const int32_t end = ch.lastLine == ch.firstLine ? ch.lastOffset : ch.firstLine->getCount();
  v.setFindHit(ch.firstLine, ch.firstOffset, end);
  v.findHitShown = 1;
}

// A reading that runs past the pages laid out so far of a document still
// being loaded asks for more of it; with the heap low the background
// loading stops instead (the load results tell why). True when loading
// went on.
bool LoadMore(KwpDoc* doc, int32_t page) {
  KrEngineContext* ctx = KrGetContext();
  // False for a loaded document too, which lets the caller take its last page as the real end.
  if (ctx == nullptr || doc->isLoaded()) return false;
  if (KrHeapIsLow()) {
    ctx->m_bProgressiveLoading = 0;
    ctx->m_nOpenResult = ctx->m_nLoadError = 16;
    return false;
  }
  return doc->loadUpToPage(page + 1) != 0;
}

void MarkTilesForRepaint(KrDocView* view) {
  KwpDoc* doc = KwpDoc::current();
  if (doc != nullptr) paintkwp::RequestFullRedraw(doc);
  (void)view;
}

}  // namespace

KwpFrame* NextFrameInRing_KWP(KwpFrameList* ring, KwpFrame* frame, int32_t direction) {
  if (ring == nullptr) return nullptr;
  if (frame == nullptr) return direction == 1 ? ring->first() : ring->last();
  return direction == 1 ? ring->next(frame) : ring->prev(frame);
}

// A null cell asks for the table's first (last) cell. Null comes back at the end, and also where
// the neighbouring cell has no frame.
KwpFrame* NextCellFrame_KWP(KwpFrame* table, KwpFrame* cell, int32_t direction) {
  KwpTable* t = table != nullptr ? table->table() : nullptr;
  if (t == nullptr) return nullptr;
  KwpCell* c = nullptr;
  if (cell == nullptr) {
    c = direction == 1 ? t->firstCell() : t->lastCell();
  } else {
    if (cell->m_pCell == nullptr) return nullptr;
    c = direction == 1 ? cell->m_pCell->nextCell(true) : cell->m_pCell->prevCell(cell->m_pCell->m_pRow, true);
  }
  return c != nullptr ? c->m_pFrame : nullptr;
}

// With a null line, gives the place to start: the range's edge, else the caret's line, else the
// page's first (last) line. Otherwise gives the line after (before) it, or null at the end.
// *anchorOffset stays -1 unless the walk climbs out of an object to the line anchoring it. It
// never goes down into an object; the gather functions do that.
KwpLine* NextSpeechLine_KWP(KwpPage* page, KwpLine* line, int32_t* anchorOffset, int32_t direction,
                            bool stayInFrame, bool atCaret, bool inRange) {
  if (anchorOffset != nullptr) *anchorOffset = -1;
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr) return nullptr;
  const int32_t d = direction == 1 ? 1 : 0;
  Range range;
  // The range is worked out afresh from the caret on each call, so the caret must not move while a
  // chunk is gathered.
  if (inRange && CaretRange(doc, &range)) {
    if (d == 1) {
      if (line == nullptr) return range.firstLine;
      if (line == range.lastLine) return nullptr;
    } else {
      if (line == nullptr) return range.lastLine;
      if (line == range.firstLine) return nullptr;
    }
  }
  if (line == nullptr && atCaret) return doc->m_caret.caretLine;
  if (line == nullptr) {
    KwpLine* first = RingLine(page, nullptr, d);
    // Reading that starts afresh starts on the screen: the lines above
    // (forward) or below (backward) what the screen shows are passed over.
    SpeechState* st = StateOf(false);
    const bool filter = !inRange && page != nullptr && st != nullptr && st->active != 0 &&
                        !(d == 1 ? st->end.isSet() : st->start.isSet());
    if (!filter) return first;
    // On a page further down than the screen's top the band's top is negative, say 5000 - 8000 =
    // -3000, so a line at 0 already passes the forward test.
    const ScreenBand band = BandOf(doc, page);
    int32_t guard = 0;
    for (KwpLine* l = first; l != nullptr && guard < kMaxSteps; ++guard) {
      if (l->getPage() == page && OnScreen(l, band, d)) return l;
      int32_t anchor = -1;
      // A line is passed here, so this call cannot come back to the screen filter and the
      // recursion ends at once.
      l = NextSpeechLine_KWP(page, l, &anchor, d, false, false, false);
    }
    return nullptr;
  }

  KwpFrame* frame = line->ownerFrame();
  if (frame == nullptr) return nullptr;
  // The frame's own text comes first; only when its list has no further line does the story kind
  // decide where to go.
  if (KwpLinkedText* text = frame->linkedText()) {
    KwpLine* next = d == 1 ? text->nextInList(line) : text->prevInList(line);
    if (next != nullptr) return next;
  }
  if (stayInFrame) return nullptr;
  // The page the frame itself stores wins over the argument, since a range or caret can lead the
  // walk onto another page.
  KwpPage* own = frame->storedPage() != nullptr ? frame->storedPage() : page;
  int32_t guard = 0;
  for (int32_t kind = StoryKind(frame); guard < kMaxSteps; ++guard) {
    switch (kind) {
      // Further cells with lines come first. After the last one the walk climbs to the line that
      // anchors the table; a table without an anchor ends it.
      case 5: {
        KwpFrame* table = frame->m_pCell != nullptr ? frame->m_pCell->getTableFrame() : nullptr;
        for (KwpFrame* c = NextCellFrame_KWP(table, frame, d); c != nullptr && guard < kMaxSteps;
             c = NextCellFrame_KWP(table, c, d), ++guard) {
          if (KwpLine* l = EdgeLine(c, d)) return l;
        }
        if (table == nullptr || table->m_pAnchorLine == nullptr) return nullptr;
        if (anchorOffset != nullptr) *anchorOffset = table->m_nAnchorIndex;
        return table->m_pAnchorLine;
      }
      case 2:
        return RingLine(own, frame, d);
      case 6:
        if (anchorOffset != nullptr) *anchorOffset = frame->m_nAnchorIndex;
        return frame->m_pAnchorLine;
      // Headers lead forward into the body, notes and footers lead backward into it, and the
      // opposite ways end the walk. The body case stays within its ring, so the walk does not go
      // from the body to these frames.
      case 1:
        return d == 1 ? RingLine(own, nullptr, 1) : nullptr;
      case 3:
      case 4:
        return d == 1 ? nullptr : RingLine(own, nullptr, 0);
      default:
        return nullptr;
    }
  }
  return nullptr;
}

// The result is 1 on all paths, also when nothing was read; what happened shows in the posted
// chunk and the state.
int32_t ReadAloudChunk_KWP(KrDocView* view, int32_t flags, KrEventProcessFn callback, int32_t keepCaret) {
  KwpDoc* doc = KwpDoc::current();
  SpeechState* st = StateOf(true);
  if (view == nullptr || doc == nullptr || st == nullptr) return 1;
  if (view->m_wDocKind == 16) return 1;
  const bool reset = flags == kSpeechReset;
  const bool atCaret = !reset && (flags & kSpeechAtCaret) != 0 && doc->m_caret.caretLine != nullptr;
  Range range;
  const bool inRange = !reset && (flags & kSpeechInRange) != 0 && CaretRange(doc, &range);
  // Compared whole, because one of the two direction bits alone still means forward.
  const bool backward = !reset && (flags & kSpeechBackward) == kSpeechBackward;
  int32_t count = doc->getPageCount();

  int32_t page = view->m_nCurPage;
  // The first source that applies wins: the caret's page, the page being read, the range's first
  // page, then the first visible one.
  if (atCaret) {
    page = PageNumberOf(doc->m_caret.caretLine);
  } else if (st->page != 0) {
    page = st->page;
  } else if (inRange) {
    page = PageNumberOf(range.firstLine);
  } else if (!reset && !st->end.isSet()) {
    // The page the screen shows first, as the view stands now (a view that
    // shows one page at a time keeps it itself).
    if ((doc->m_view.layoutFlags & kKwpLayoutByView) != 0 && !paintkwp::Continuous(doc)) {
      doc->m_view.updateVisiblePages();
    }
    page = doc->m_view.firstVisiblePage;
  }

  Chunk ch;
  // ch and page are declared outside the lambda because the code after it works with whatever they
  // hold when it ends.
  const int32_t unwound = KrWithRecoveryPoint([&] {
    // The held positions belong to the page being read, so a request that starts on another page
    // must drop them or it would go on from the old place.
    if (reset || page != st->page) st->clearPositions();
    if (reset) return;
    int32_t guard = 0;
    bool fromCaret = atCaret;
    while (guard <= count + 1) {
      KwpPage* p = page >= 1 && page <= count ? doc->getPageAt(page) : nullptr;
      if (p == nullptr) break;
      view->m_nCurPage = page;
      if (backward) {
        GatherBackward(doc, p, st, fromCaret, inRange ? &range : nullptr, &ch);
      } else {
        GatherForward(doc, p, st, fromCaret, inRange ? &range : nullptr, &ch);
      }
      // Within a range one pass is enough: the lines of the range bound the walk, not the pages.
      if (ch.stop || !ch.text.empty() || inRange) break;
      if (!backward && page >= count && LoadMore(doc, page)) {
        // The last page laid out may have taken more text after the
        // chunk's end: it is read on from there before the pages after it.
        count = doc->getPageCount();
        // Positions and fromCaret stay as they were, so the same place is tried again now that
        // more text is laid out.
        ch = Chunk();
        continue;
      }
      // The page has nothing more: on to the next (previous) page.
      st->clearPositions();
      // The caret's place counts for the first page only; later pages are read from their own
      // edge.
      fromCaret = false;
      ch = Chunk();
      ++guard;
      if (backward ? page <= 1 : page >= count) break;
      page += backward ? -1 : 1;
    }
  });
  (void)unwound;

  if (ch.text.empty()) {
    st->reset();
    // A reset that keeps the caret posts nothing: a restart uses it and follows it with a real
    // chunk. Otherwise an empty record is posted.
    if (!(reset && keepCaret != 0)) PostChunk(callback, nullptr, 0, 0);
  } else {
    st->page = atCaret ? PageNumberOf(doc->m_caret.caretLine) : page;
    if (!atCaret || st->page == 0) st->page = page;
    // Both ends are kept so that the direction can change between requests: going backward after a
    // forward chunk reads the paragraph before it.
    Note(doc, &st->start, ch.firstLine, ch.firstOffset);
    Note(doc, &st->end, ch.lastLine, ch.lastOffset);
    int32_t bytes = 0;
    char* text = ToUtf8(ch.text, &bytes);
    if (text != nullptr) {
      PostChunk(callback, text, bytes, ch.endedAtBreak);
      KrFree(text);
    }
  }
  Highlight(doc, ch);
  MarkTilesForRepaint(view);
  return 1;
}

// Gives 0 for a view of another kind or when there is no document or state, otherwise 1. A
// non-zero keepCaret leaves the caret where it is.
int32_t ReadAloud_KWP(KrDocView* view, int32_t flags, KrEventProcessFn callback, int32_t keepCaret) {
  if (view == nullptr || view->m_nViewKind != 1) return 0;
  KwpDoc* doc = KwpDoc::current();
  SpeechState* st = StateOf(true);
  if (doc == nullptr || st == nullptr) return 0;
  int32_t chunkFlags = 0;
  // Taken before active is set below, so the first request of a reading can still be told from
  // later ones.
  const bool wasActive = st->active != 0;
  if (flags == kSpeechReset) {
    chunkFlags = kSpeechReset;
  } else if ((flags & kSpeechRestart) != 0 && st->active != 0) {
    // Both nested calls keep the caret and so skip the block that changes home; a later reset
    // still returns to where the reading first began.
    if (ReadAloud_KWP(view, kSpeechReset, callback, 1) != 0) {
      const int32_t r = ReadAloud_KWP(view, 0, callback, 1);
      if (!st->start.isSet()) st->active = 0;
      return r;
    }
    chunkFlags = kSpeechReset;
  } else {
    // Forward unless both direction bits are set.
    chunkFlags = (flags & kSpeechBackward) == kSpeechBackward ? 0x3100 : ((flags & ~0x1000) | 0x2100);
    const KwpCaret& caret = doc->m_caret;
    // A selection wins over the other starting places and is looked for on every request, so it
    // also bounds a reading already under way.
    if (caret.mode == kKwpCaretText && caret.anchorLine != nullptr) {
      chunkFlags |= kSpeechInRange;
    } else if (st->active == 0 && (flags & kSpeechContinue) != 0 && caret.mode == kKwpCaretInsert) {
      chunkFlags |= kSpeechAtCaret;
      st->startAtCaret = 0;
    } else if (st->active == 0) {
      // Reading from the screen's text: a pen or hand tool in use gives way.
      doc->m_view.pointerMode = 0;
    } else if (st->startAtCaret != 0) {
      st->startAtCaret = 0;
      chunkFlags |= kSpeechAtCaret;
    }
    st->active = 1;
  }
  ReadAloudChunk_KWP(view, chunkFlags, callback, keepCaret);

  KwpCaret& caret = doc->m_caret;
  const bool placed = caret.mode == kKwpCaretInsert || caret.mode == kKwpCaretText;
  // This has to follow the chunk step, because the first chunk's start is known only then.
  if (keepCaret == 0 && placed) {
    KwpLine* line = nullptr;
    int32_t off = 0;
    if (chunkFlags == kSpeechReset) {
      if (Resolve(doc, st->home, &line, &off)) {
        CaretSpot(&line, &off);
        caret.setLine(line, off, kKwpCaretInsert, true, false);
      }
      // Cleared even if the place no longer resolves, so that a second reset does not move the
      // caret.
      st->home.clear();
    } else if (!wasActive && Resolve(doc, st->start, &line, &off)) {
      st->home = st->start;
      CaretSpot(&line, &off);
      // A text selection is left standing, since setting the caret would lose the range that
      // bounds the next requests.
      if (caret.mode != kKwpCaretText) caret.setLine(line, off, kKwpCaretInsert, true, false);
    }
  }
  // Also reached when a request found no text, so a reading ends by itself at the end of the
  // document.
  if (!st->start.isSet()) st->active = 0;
  return 1;
}

bool SpeechReadingActive_KWP() {
  SpeechState* st = StateOf(false);
  return st != nullptr && st->active != 0;
}

namespace {

// Text after the caret in its frame.
int32_t HasTextAfterCaret(const KwpCaret& caret, KwpFrame* frame) {
  if (!BearsText(frame->m_nType)) return 0;
  KwpLine* last = KwpFrame::lastLine(frame);
  if (last == nullptr) return 0;
  // The last line's final character does not count: with 6 characters, a caret at 4 gives 1 and
  // one at 5 gives 0.
  if (caret.caretLine == last) return caret.caretOffset < last->getCount() - 1 ? 1 : 0;
  const int32_t n = last->getCount();
  // With the caret on another line the last line's length decides: two or more give 1, a single
  // character counts only if another line follows in the list, and none gives 0.
  if (n > 1) return 1;
  if (n == 1) {
    KwpLinkedText* text = frame->linkedText();
    return text != nullptr && text->next(last) != nullptr ? 1 : 0;
  }
  return 0;
}

}  // namespace

// Answers 1 unless the view is of another kind or the caret stands on the last page, in a body or
// cell frame, with no text after it.
int32_t SupportFocusTextToSpeech_KWP(KrDocView* view) {
  if (view == nullptr || view->m_nViewKind != 1) return 0;
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr) return 1;
  const KwpCaret& caret = doc->m_caret;
  KwpFrame* frame = caret.caretLine != nullptr ? caret.caretLine->ownerFrame() : nullptr;
  if (caret.mode == kKwpCaretNone || caret.caretLine == nullptr || frame == nullptr) return 1;
  KwpPage* page = frame->getPage();
  if (page == nullptr) return 1;
  // On an earlier page more pages follow, so the answer is 1 without looking at the text.
  if (page->m_nPageNumber != doc->getPageCount()) return 1;
  if (caret.caretLine->getCount() == 0 || caret.mode == kKwpCaretText) return 1;
  if (frame->m_nType != kKwpFrameBody && frame->m_nType != kKwpFrameCell) return 1;
  return HasTextAfterCaret(caret, frame);
}
