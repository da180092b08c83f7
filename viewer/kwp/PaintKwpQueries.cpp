/*
 * Answers a host's queries about the current word-processor document: caret and selection, text as
 * UTF-8, character and paragraph attributes, links, page text, screen and scroll state. An entry
 * point fetches KwpDoc::current() for itself, reads the document through its caret, view and field
 * list, and fills the caller's records or buffers. Private helpers pick the line, the link or the
 * page that a query is about. A few calls change state: ReplaceString_KWP edits the text,
 * GetInvalidRect_KWP uses up the dirty rectangle, and GetHyperLinkInfoAtPoint_KWP moves the caret
 * for a moment and puts it back.
 */
#include "viewer/kwp/PaintKwpQueries.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/text/KrCodePage.h"
#include "common/geometry/KrMath.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "platform/BSettings.h"
#include "kwp/model/text/KwpField.h"
#include "kwp/model/text/KwpFieldList.h"
#include "kwp/base/KwpFontRecord.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/base/KwpHyperlinkList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/styles/KwpNumbering.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/document/KwpSection.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/model/document/KwpNeighbours.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/model/caret/KwpView.h"
#include "viewer/state/KrDocView.h"
#include "viewer/kwp/KrEditorTextQueries.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/kwp/PaintKwp_p.h"

using namespace paintkwp;

namespace {

// Upper bound on steps along a chain of lines or frames (4,194,304), so that a walk ends even if
// the chain should loop back on itself.
constexpr int32_t kMaxWalk = 1 << 22;
// Font size in twentieths of a point that stands in for a stored size of 0; GetFontAttInfo_KWP
// divides by 20 and so reports 10.
constexpr uint16_t kDefaultSize = 200;

// Tells the characters that show text from marks and anchored objects. A field character counts
// when its 0x04 flag is set, which is how the text of a link is stored; the link's end mark (0x02)
// alone does not count.
bool CountsAsText(const KwpChar* c) {
  if (c == nullptr) return false;
  const uint8_t kind = c->getKind();
  return kind == kKwpCharText || (kind == kKwpCharField && (c->getFlags() & 0x04) != 0);
}

// Frame types whose own lines can be read with KwpFrame::firstLine. A table is not among them:
// callers go to its cells and test each cell's frame here.
bool BearsText(const KwpFrame* f) {
  if (f == nullptr) return false;
  const uint8_t t = f->m_nType;
  return t == 2 || t == 3 || t == 16 || t == 18 || t == 19 || t == 20;
}

// UTF-16 to UTF-8 into `buffer` of `size` bytes, never cut inside a
// character, always terminated; the bytes written.
int32_t ToUtf8(const uint16_t* units, int32_t count, char* buffer, int32_t size) {
  if (buffer == nullptr || size < 1) return 0;
  buffer[0] = 0;
  if (units == nullptr || count <= 0) return 0;
  // Three bytes a unit and the terminator the conversion writes: with one
  // byte less a text of only three-byte characters (Korean) did not fit.
  std::vector<char> all(static_cast<size_t>(count) * 3 + 1, 0);
  int32_t n = KrWideCharToMultiByte(65001, units, count, all.data(), static_cast<int32_t>(all.size()));
  // A negative result from the conversion becomes 0 and so gives an empty string. The upper limit
  // keeps the terminator's place free in `all`.
  n = std::max(0, std::min(n, static_cast<int32_t>(all.size()) - 1));
  // One byte of the caller's buffer is kept for the terminator. With size 6 and two Korean
  // characters (6 bytes) the cut starts at 5; bytes 5 and 4 are continuation bytes, byte 3 starts
  // the second character, so 3 bytes are written and the first character stays whole. When all the
  // text fits, cut equals n and the step back is skipped.
  int32_t cut = std::min(n, size - 1);
  // Back to the start of a character when the cut falls inside one.
  while (cut > 0 && cut < n && (static_cast<unsigned char>(all[static_cast<size_t>(cut)]) & 0xC0) == 0x80) --cut;
  std::memcpy(buffer, all.data(), static_cast<size_t>(cut));
  buffer[cut] = 0;
  return cut;
}

int32_t ToUtf8(const KrString& s, char* buffer, int32_t size) {
  // A length below 0 is taken as 0. The units are copied one by one because the string's elements
  // carry more than the character code, and the conversion needs a plain array of codes.
  std::vector<uint16_t> units(static_cast<size_t>(std::max(s.length(), 0)));
  for (int32_t i = 0; i < s.length(); ++i) units[static_cast<size_t>(i)] = s.at(i).ucs;
  return ToUtf8(units.data(), s.length(), buffer, size);
}

// Twips to points, rounded half away from zero.
int32_t Points(int32_t twips) { return KrMulDiv(twips, 1, 20); }

KwpView* ViewOf(KwpDoc* doc) { return doc != nullptr ? &doc->m_view : nullptr; }

// The paragraph's line a paragraph query reads: the caret's line, the end
// line of a range, else the first line of the first selected text frame
// (a table's first cell).
KwpLine* ParagraphLine(KwpDoc* doc, KwpFrame** frame) {
  KwpCaret& c = doc->m_caret;
  KwpLine* line = nullptr;
  if (c.mode == kKwpCaretInsert) {
    line = c.caretLine;
  } else if (c.mode == kKwpCaretText) {
    // The later end of the range is wanted: when the anchor comes first in the text, that is the
    // caret's line, otherwise the anchor's.
    line = c.isAnchorFirst() ? c.caretLine : c.anchorLine;
  } else if (KwpFrame* f = doc->m_selFrames.firstItem()) {
    // A table has no lines of its own here, so the query moves on to the frame of its first cell
    // before the type test below.
    if (f->m_nType == kKwpFrameTable && f->table() != nullptr && f->table()->firstCell() != nullptr) {
      f = f->table()->firstCell()->m_pFrame;
    }
    if (BearsText(f)) line = KwpFrame::firstLine(f);
  }
  // The frame handed back is the owner of the line found, not the selected frame: for a selected
  // table it is the cell's frame. It is null when no line was found.
  if (frame != nullptr) *frame = line != nullptr ? line->ownerFrame() : nullptr;
  return line;
}

KwpField* FieldById(KwpDoc* doc, int32_t id) {
  // The document's field list holds more than one kind of field, so the kind is checked before the
  // cast. An unknown id and a field of another kind both give null, which FillLink takes as "no
  // link".
  KwpFieldBase* base = doc->m_fields.findById(id);
  return base != nullptr && base->fieldKind == KwpField::kKind ? static_cast<KwpField*>(base) : nullptr;
}

}  // namespace

// ---- the caret ----

void GetCaretInfo_KWP(KrDocView* view, KrCaretInfo* info) {
  if (info == nullptr) return;
  // Cleared before the first test that can fail, so a query that ends early reports no caret. The
  // other members of the record are left as the caller had them in that case.
  info->bCaret = 0;
  info->bOnlyCaretMove = 0;
  KwpDoc* doc = KwpDoc::current();
  if (view == nullptr || doc == nullptr) return;
  // Only views of kind 1, 3 and 5 have a caret to report here.
  if (view->m_nViewKind != 1 && view->m_nViewKind != 3 && view->m_nViewKind != 5) return;
  int32_t x = 0, y = 0, changed = 0, height = 0, kind = 0, width = 0, frameKind = -1;
  if (GetCaretHandleInfo_KWP(view, &x, &y, &changed, &height, &kind, &width, &frameKind) == 0) return;
  // The caret keeps its rectangle in screen pixels, as the record takes it.
  info->nX = x;
  info->nY = y;
  info->nWidth = width;
  info->nHeight = height;
  info->bCaret = static_cast<uint8_t>(kind);
  info->bOnlyCaretMove = doc->m_view.selectionChanged;
  info->nFrameType = frameKind;
  info->nDirection = doc->m_caret.caretOrientation;
}

int32_t GetCharPos_KWP(int32_t* x, int32_t* y) {
  KwpDoc* doc = KwpDoc::current();
  // A place is given only for an insertion caret; with a text range, selected frames or no caret
  // the answer is 0 and the outputs are untouched.
  if (doc == nullptr || doc->m_caret.mode != kKwpCaretInsert || doc->m_caret.caretLine == nullptr) return 0;
  KwpCaret& c = doc->m_caret;
  KwpFrame* f = c.caretLine->ownerFrame();
  if (f == nullptr || c.caretLine->m_nTop == kKwpLineUnplaced) return 0;
  // On a line of mixed writing directions the caret's place in the text is
  // kept as the anchor offset.
  int32_t offset = c.caretOffset;
  if ((c.caretLine->m_nFlags1 & 0x10) != 0 && c.anchorOffset != -1) offset = c.anchorOffset;
  // Keeps the offset within the line before the layout measures up to it; the line's count itself
  // is allowed and means the position after the last character.
  offset = std::clamp(offset, 0, c.caretLine->getCount());
  // The result is in document units, not screen pixels. The line's m_nTop is relative to the frame
  // and its height is taken off to reach the upper edge: frame top 1000, m_nTop 300 and height 240
  // give y = 1060.
  KrPoint p(f->m_rect.left + KwpLayout::getCharOffset(doc, c.caretLine, offset),
            f->m_rect.top + c.caretLine->m_nTop - c.caretLine->getHeight());
  if (x != nullptr) *x = p.x;
  if (y != nullptr) *y = p.y;
  return 1;
}

int32_t GetCaretPos_KWP() {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || doc->m_caret.mode != kKwpCaretInsert) return 0;
  KwpLine* l = doc->m_caret.caretLine;
  KwpFrame* f = l != nullptr ? l->ownerFrame() : nullptr;
  // Inside a table cell the answer is 0 even at the very start or end of the cell's text.
  if (f == nullptr || f->m_nType == kKwpFrameCell) return 0;
  // Start of the flow answers 1, its end 2, anything between 0. The start is tested first, so in a
  // flow of a single empty line the caret counts as being at the start.
  if (doc->m_caret.caretOffset == 0 && l->prevInFlow() == nullptr) return 1;
  // The position before the line's last character counts as the end too: on a last line of 5
  // characters, offsets 4 and 5 both answer 2.
  if (l->nextInFlow() == nullptr && doc->m_caret.caretOffset >= l->getCount() - 1) return 2;
  return 0;
}

int32_t GetSelectionUtf8_KWP(char* buffer, int32_t size) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || buffer == nullptr || size < 1) return 0;
  buffer[0] = 0;
  // Enough units for the bytes asked (a unit gives at least one byte).
  std::vector<uint16_t> units(static_cast<size_t>(size) + 1, 0);
  const int32_t n = doc->m_view.getSelectedText(units.data(), size + 1);
  return n > 0 ? ToUtf8(units.data(), n, buffer, size) : 0;
}

int32_t GetTouchedWordUtf8_KWP(char* buffer, int32_t size) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || buffer == nullptr || size < 1) return 0;
  buffer[0] = 0;
  KrString word;
  doc->m_view.getTouchedWord(&word);
  return ToUtf8(word, buffer, size);
}

int32_t GetHyperlinkTextUtf8_KWP(char* buffer, int32_t size) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || buffer == nullptr || size < 1) return 0;
  buffer[0] = 0;
  KrString text;
  doc->m_view.getHyperlinkText(&text);
  return ToUtf8(text, buffer, size);
}

int32_t GetMarkStringLength_KWP() {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || doc->m_caret.mode != kKwpCaretText) return 0;
  std::vector<uint16_t> units(1 << 16, 0);
  // The length is in UTF-16 units, not bytes, and a failed read (a negative count) is reported as
  // 0.
  return std::max(doc->m_view.getSelectedText(units.data(), static_cast<int32_t>(units.size())), 0);
}

int32_t GetCaretTextUtf8_KWP(char* buffer, int32_t count, bool before) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || buffer == nullptr || count < 1) return 0;
  // `count` is a number of UTF-16 units, not the size of the buffer: the conversion below is told
  // 1024 bytes, so the caller must provide that many whatever count it asks for.
  count = std::min(count, 1024);
  // One unit more than asked for, all zero, so that the text read into it can be measured by its
  // terminator.
  std::vector<uint16_t> units(static_cast<size_t>(count) + 1, 0);
  const int32_t r = before ? doc->m_view.getTextBeforeCaret(units.data(), count)
                           : doc->m_view.getTextAfterCaret(units.data(), count);
  if (r == 0) return 0;
  int32_t n = 0;
  while (n < count && units[static_cast<size_t>(n)] != 0) ++n;
  ToUtf8(units.data(), n, buffer, 1024);
  return 1;
}

int32_t IsStartOfSentence_KWP() {
  KwpDoc* doc = KwpDoc::current();
  return doc != nullptr && doc->m_caret.isStartOfSentence() ? 1 : 0;
}

int32_t GetWordArea_KWP(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr) return 0;
  // Filled through locals, so the caller's values stay as they were when the caret has no word
  // area.
  int32_t l = 0, t = 0, r = 0, b = 0;
  // The caret's rectangles are screen pixels already.
  if (!doc->m_caret.getWordArea(&l, &t, &r, &b)) return 0;
  if (left != nullptr) *left = l;
  if (top != nullptr) *top = t;
  if (right != nullptr) *right = r;
  if (bottom != nullptr) *bottom = b;
  return 1;
}

// IsHighlightArea_KWP and CheckHighlightArea_KWP: PaintKwpMarking.cpp.

int32_t GetStringRect_KWP(int32_t count, int32_t* rect) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || count < 1 || rect == nullptr || doc->m_caret.mode != kKwpCaretInsert) return 0;
  KwpCaret& c = doc->m_caret;
  KwpLine* line = c.caretLine;
  KwpFrame* f = line != nullptr ? line->ownerFrame() : nullptr;
  if (f == nullptr) return 0;
  // The end, count characters on (across line ends).
  KwpLine* endLine = line;
  int32_t end = c.caretOffset;
  int32_t left = count;
  // Walks `left` characters forward over line ends. With the caret at 8 on a line of 10 and count
  // 5, room is 2, 3 are left over, and the end is offset 3 of the next line. A count that exactly
  // fills the line stays on it, since left <= room holds. Running out of lines leaves endLine
  // null.
  for (int32_t guard = 0; left > 0 && endLine != nullptr && guard < kMaxWalk; ++guard) {
    const int32_t room = endLine->getCount() - end;
    if (left <= room) {
      end += left;
      left = 0;
    } else {
      left -= room;
      endLine = endLine->nextInFlow();
      end = 0;
    }
  }
  if (endLine == nullptr || (endLine == line && end <= c.caretOffset)) return 0;
  KrRect r;
  if (endLine == line) {
    if (KwpLayout::getRangeRect(doc, f, line, c.caretOffset, end, &r) == 0) return 0;
  } else {
    KwpFrame* ef = endLine->ownerFrame();
    if (ef == nullptr || KwpLayout::getRangeRect(doc, ef, endLine, end, endLine->getCount(), &r) == 0) return 0;
  }
  doc->m_view.docToScreenRect(f->getPage(), &r);
  rect[0] = r.left;
  rect[1] = r.top;
  rect[2] = r.right;
  rect[3] = r.bottom;
  return 1;
}

int32_t ReplaceString_KWP(KrDocView* view, int32_t count, const char* utf8) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr || utf8 == nullptr || doc->m_caret.mode != kKwpCaretInsert) return 0;
  KwpCaret& c = doc->m_caret;
  KwpUndoManager& history = doc->m_undo;
  // The deletion and the insertion are grouped in the undo history. The previous grouping state is
  // remembered so that a caller that had already opened a group keeps it.
  const bool previous = history.setGrouping(true);
  // Puts the old grouping state back on each way out, including the early returns when the text is
  // too short or the deletion fails.
  struct Close {
    KwpUndoManager& h;
    bool previous;
    ~Close() { h.setGrouping(previous); }
  } close{history, previous};
  // With a count of 0 or less nothing is deleted, and the call is a plain insertion at the caret.
  if (count > 0) {
    // The start is kept in locals because setLine below moves the caret to the end of the stretch,
    // and the selection still has to be given its other end.
    KwpLine* startLine = c.caretLine;
    const int32_t start = c.caretOffset;
    KwpLine* endLine = startLine;
    int32_t end = start;
    int32_t left = count;
    for (int32_t guard = 0; left > 0 && endLine != nullptr && guard < kMaxWalk; ++guard) {
      const int32_t room = endLine->getCount() - end;
      if (left <= room) {
        end += left;
        left = 0;
      } else {
        left -= room;
        endLine = endLine->nextInFlow();
        end = 0;
      }
    }
    // Fewer than `count` characters follow the caret. The call gives up here, before the caret or
    // the text has been touched.
    if (endLine == nullptr) return 0;
    // Turns the stretch between the walked end and the old caret into a text selection, so that
    // deleting it goes through the same path as any selection.
    c.setLine(endLine, end, kKwpCaretText, true, false);
    c.setSelection(startLine, start, -1);
    c.setMode(kKwpCaretText);
    if (c.deleteSelection(true) == 0) return 0;
  }
  const size_t bytes = std::strlen(utf8);
  // A byte of UTF-8 gives at most one UTF-16 unit (a four-byte character becomes two), so as many
  // units as bytes, and one for the terminator, are enough.
  std::vector<uint16_t> units(bytes + 1, 0);
  const int32_t n = KrMultiByteToWideChar(65001, utf8, static_cast<int32_t>(bytes), units.data(),
                                          static_cast<int32_t>(bytes + 1));
  // An empty string inserts nothing, which makes the call a pure deletion that still answers 1.
  if (n > 0) doc->m_view.insertText(units.data(), n, true, true, 0);
  // The edit can change how the pages run, so the view's page information is brought up to date
  // before the host asks for it again.
  SyncPageInfo_KWP(view);
  return 1;
}

int32_t GetTextMarkRects_KWP(int16_t* rects, int32_t capacity) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || rects == nullptr || capacity < 4) return 0;
  // `capacity` counts 16-bit values, four to a rectangle: a capacity of 10 leaves room for 2
  // rectangles. No more than 1024 are fetched in one call.
  const int32_t most = capacity / 4;
  std::vector<KrRect> found(static_cast<size_t>(std::min(most, 1024)));
  const int32_t n = doc->m_caret.getSelectionRects(found.data(), static_cast<int32_t>(found.size()));
  // A coordinate beyond the 16-bit range is pinned to its limit: 40000 becomes 32767, where a
  // plain cast would wrap round to a negative number.
  auto clamp16 = [](int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };
  for (int32_t i = 0; i < n; ++i) {
    rects[4 * i + 0] = clamp16(found[static_cast<size_t>(i)].left);
    rects[4 * i + 1] = clamp16(found[static_cast<size_t>(i)].top);
    rects[4 * i + 2] = clamp16(found[static_cast<size_t>(i)].right);
    rects[4 * i + 3] = clamp16(found[static_cast<size_t>(i)].bottom);
  }
  return std::max(n, 0);
}

// ---- character and paragraph attributes ----

int32_t GetFontAttInfo_KWP(KrFontAttInfo* info) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || info == nullptr) return 0;
  KwpCaret& c = doc->m_caret;
  KwpCharProps props;
  // Works on a copy of the caret's current properties. They are the answer for an insertion point
  // and for a range in which no text character is found.
  props.copy(c.props);
  // The mask for anything but a range: 0x1, 0x4, 0x8, 0x10, 0x4000 and 0x8000 are all set, as a
  // single set of properties has nothing to disagree with. For a range it is worked out anew
  // below.
  int32_t mask = 0xC01D;
  if (c.mode == kKwpCaretText && c.anchorLine != nullptr && c.caretLine != nullptr) {
    // The selection's first character, and which attributes the whole
    // selection shares.
    KwpLine* a = c.isAnchorFirst() ? c.anchorLine : c.caretLine;
    KwpLine* e = c.isAnchorFirst() ? c.caretLine : c.anchorLine;
    int32_t from = c.isAnchorFirst() ? c.anchorOffset : c.caretOffset;
    const int32_t to = c.isAnchorFirst() ? c.caretOffset : c.anchorOffset;
    bool first = true;
    uint8_t attrA = 0, attrB = 0;
    bool sameLow = true, sameMid = true, sameBit4 = true, sameStrike = true;
    int32_t examined = 0;
    // Goes through the range line by line: the first line from `from`, the last up to but not
    // including `to`, lines between in full. The limit is tested between lines, so in a very long
    // selection the characters after about the first 100,000 have no say in the mask.
    for (KwpLine* l = a; l != nullptr && examined < 100000; l = l->nextInFlow()) {
      const int32_t end = l == e ? to : l->getCount();
      for (int32_t i = from; i < end; ++i, ++examined) {
        const KwpChar* ch = l->getAt(i);
        if (!CountsAsText(ch)) continue;
        const KwpCharProps& p = doc->m_charProps.recordAt(ch->propIndex);
        // The first text character supplies the properties to report and the pattern that the
        // later ones are compared with.
        if (first) {
          props.copy(p);
          attrA = p.attrA;
          attrB = p.attrB;
          first = false;
          continue;
        }
        // Each flag compares with the first character, not the previous one, and stays false once
        // a difference is seen. Bold on the first character alone, say, would be reported as an
        // attribute with its mask bit clear.
        sameLow = sameLow && (p.attrA & 0x03) == (attrA & 0x03);
        sameMid = sameMid && (p.attrA & 0x0C) == (attrA & 0x0C);
        sameBit4 = sameBit4 && (p.attrA & 0x10) == (attrA & 0x10);
        sameStrike = sameStrike && (p.attrB & 0x10) == (attrB & 0x10);
      }
      if (l == e) break;
      from = 0;
    }
    mask = (sameLow ? 0x1 : 0) | (sameMid ? 0xC : 0) | (sameBit4 ? 0x10 : 0) | (sameStrike ? 0x4000 : 0);
  }
  // The background bit follows the reported properties, not a comparison over the range: it tells
  // that the first character, or the caret, has a background colour.
  if (props.hasBackColour == 1) mask |= 0x8000;
  info->nMaskFontAtt = mask;
  // The face: the Latin font, or the Hangul one after a Hangul character.
  uint16_t face = props.latinFont;
  if ((c.mode == kKwpCaretInsert || c.mode == kKwpCaretText) && c.caretLine != nullptr) {
    // Looks at the character just before the caret, the one that typing would continue; at offset
    // 0 there is none, so the line's first character is used.
    const int32_t at = c.caretOffset > 0 ? c.caretOffset - 1 : 0;
    const KwpChar* before = c.caretLine->getAt(at);
    // The two ranges are the Hangul syllables (AC00 to D7A3) and the Hangul compatibility letters
    // (3130 to 318F).
    if (before != nullptr && ((before->code >= 0xAC00 && before->code <= 0xD7A3) ||
                              (before->code >= 0x3130 && before->code <= 0x318F))) {
      face = props.eastAsianFont;
    }
  }
  std::memset(info->szFontName, 0, sizeof info->szFontName);
  if (const KwpFontRecord* record = doc->m_fonts.getAt(face)) {
    // The name gets at most 31 bytes and a terminator, which is room for ten Korean characters of
    // three bytes; ToUtf8 drops a longer name's tail at a character boundary. Without a font
    // record the name stays empty.
    ToUtf8(record->faceName, record->faceNameLength(), info->szFontName, 32);
  }
  // Outside the Korean locale (1) the three Korean faces go by their Latin
  // names.
  if (BGetLocale() != 1) {
    static const struct {
      const char* korean;
      const char* latin;
    } kFaces[] = {{"\xEB\xB0\x94\xED\x83\x95", "Batang"},
                  {"\xEA\xB5\xB4\xEB\xA6\xBC", "Gulim"},
                  {"\xEB\x8F\x8B\xEC\x9B\x80", "Dotum"}};
    for (const auto& f : kFaces) {
      if (std::strcmp(info->szFontName, f.korean) == 0) {
        std::memset(info->szFontName, 0, sizeof info->szFontName);
        std::strcpy(info->szFontName, f.latin);
        break;
      }
    }
  }
  const int32_t size = props.size != 0 ? props.size : kDefaultSize;
  // Twentieths of a point to whole points, rounded down: 210 gives 10, so half sizes are not
  // visible to the host.
  info->nFSize = static_cast<uint16_t>(size / 20);
  int32_t att = 0;
  // The record's attribute bits differ from the stored ones, so they are mapped one at a time. The
  // two lowest stored bits exclude each other in the answer, and 0x02 wins when both are set.
  if ((props.attrA & 0x02) != 0) {
    att |= 0x2;
  } else if ((props.attrA & 0x01) != 0) {
    att |= 0x1;
  }
  if ((props.attrA & 0x04) != 0) att |= 0x4;
  if ((props.attrA & 0x08) != 0) att |= 0x8;
  if ((props.attrA & 0x80) != 0) att |= 0x20;
  if ((props.attrB & 0x20) != 0) {
    att |= 0x100;
    // Style and colour are written only together with the underline bit; without it the caller's
    // values remain and mean nothing.
    info->nUNum = props.underlineStyle;
    info->nUColor = props.underlineColour;
  }
  if ((props.attrB & 0x40) != 0) att |= 0x200;
  if ((props.attrB & 0x80) != 0) att |= 0x400;
  // One stored strike bit answers as two different ones: kind 1 as 0x4000, any other kind as 0x80.
  if ((props.attrB & 0x10) != 0) att |= props.strikeKind == 1 ? 0x4000 : 0x80;
  info->nFontAtt = att;
  info->nFColor = props.textColour;
  // -1 stands for no background, as 0 is a colour in its own right.
  info->nBColor = props.hasBackColour == 1 ? static_cast<int32_t>(props.backColour) : -1;
  return 1;
}

int32_t GetParaAttInfo_KWP(KrParaAttInfo* info) {
  KwpDoc* doc = KwpDoc::current();
  if (info == nullptr) return 0;
  if (doc == nullptr) {
    // Without a document the vertical alignment is marked -1. When there is a document but no line
    // to read, the record is left as it came.
    info->nVAlignType = -1;
    return 0;
  }
  KwpFrame* frame = nullptr;
  KwpLine* line = ParagraphLine(doc, &frame);
  if (line == nullptr) return 0;
  const KwpParaProps& p = doc->m_paraProps.getAt(line->m_nParaIndex);
  const int32_t align = p.align & 0x0F;
  // Alignments 0 to 2 pass through as they are, and every higher one is reported as 3.
  info->nHAlignType = align <= 2 ? align : 3;
  info->nLeftMarginValue = Points(p.leftIndent);
  info->nRightMarginValue = Points(p.rightIndent);
  // The sign tells the kind of first-line indent, and the value keeps its sign too: -200 twips
  // gives type 1 and the value -10.
  info->FirstLineType = p.firstIndent < 0 ? 1 : 0;
  info->FirstLineValue = Points(p.firstIndent);
  // Three ways to answer the spacing. Rule 0 is a length, given in points. Rule 1 is passed on as
  // stored, with nLineSpace 1. Rules 2 and 3 hold a whole line height, so the line's two extents
  // come off first: 400 less 180 and 60 is 160 twips, or 8 points. For another rule the two
  // members are not written.
  switch (p.lineRule) {
    case 0:
      info->nLineSpace = 0;
      info->nLineSpaceValue = Points(static_cast<int32_t>(p.lineValue));
      break;
    case 1:
      info->nLineSpace = 1;
      info->nLineSpaceValue = static_cast<int32_t>(p.lineValue);
      break;
    case 2:
    case 3:
      info->nLineSpace = 0;
      info->nLineSpaceValue = Points(static_cast<int32_t>(p.lineValue) - line->m_nExtentA - line->m_nExtentB);
      break;
    default:
      break;
  }
  info->ParaTopValue = Points(p.spaceBefore);
  info->ParaBottomValue = Points(p.spaceAfter);
  const int32_t h = line->getHeight();
  // A line that has no height yet is reported with 200, so the host is not given a zero height.
  info->nLineHeight = h > 0 ? h : 200;
  info->nParaDirection = p.paraFlags & 0x01;
  if (frame != nullptr) {
    // Bits 2 and 3 of the anchor byte hold the vertical alignment: 1 answers 5, 2 answers 6, and 0
    // and 3 both answer 4.
    const int32_t v = (frame->m_nVAnchor >> 2) & 0x03;
    info->nVAlignType = v == 1 ? 5 : v == 2 ? 6 : 4;
    const int32_t flow = frame->m_nDirection2;
    // Directions 1 to 6 become 2 to 7; 0 and anything out of range become 1.
    info->nTextFlow = static_cast<uint16_t>(flow >= 1 && flow <= 6 ? flow + 1 : 1);
  }
  return 1;
}

int32_t GetBulletType_KWP(int32_t* mode, int32_t* type) {
  KwpDoc* doc = KwpDoc::current();
  // Set before the tests, so a caller sees -1 for the type whenever no list could be read.
  if (type != nullptr) *type = -1;
  if (doc == nullptr || (doc->m_caret.mode != kKwpCaretInsert && doc->m_caret.mode != kKwpCaretText)) return 0;
  KwpLine* line = doc->m_caret.caretLine;
  if (line == nullptr) return 0;
  // Numbering ids are 1-based positions in the document's list.
  const int32_t id = line->m_nNumberingId;
  KwpNumbering* numbering = id > 0 ? doc->m_numbering.getAt(id - 1) : nullptr;
  if (numbering == nullptr) {
    // A paragraph without numbering is a valid answer: mode and type are -1 but the call returns
    // 1, unlike the 0 for having no caret line to look at.
    if (mode != nullptr) *mode = -1;
    return 1;
  }
  // A bullet (its first level shows a symbol, or nothing but its texts)
  // answers its kind; a numbering its kind less 10, and the plain arabic
  // kind with a closing parenthesis the kind of "1)".
  const KwpNumberLevel* first = numbering->getLevel(0);
  const int32_t kind = numbering->builtinKind;
  const bool bullet =
      first != nullptr && (first->format == kKwpNumberFormatNone || first->format == kKwpNumberFormatBullet);
  // Numbering kinds start above 10: kind 11 answers 1. If its first level's suffix ends in a
  // closing parenthesis, the answer becomes 7 instead. A list without a first level is treated as
  // a numbering.
  int32_t answer = bullet ? kind : kind - 10;
  if (!bullet && answer == 1 && first != nullptr) {
    const KrString& suffix = first->suffix;
    if (suffix.length() > 0 && suffix.at(suffix.length() - 1) == u')') answer = 7;
  }
  if (mode != nullptr) *mode = bullet ? 0 : 1;
  if (type != nullptr) *type = answer;
  return 1;
}

int32_t IsItalicAtt_KWP() {
  KwpDoc* doc = KwpDoc::current();
  // Reads the caret's current properties alone; in a text range the selected characters are not
  // compared.
  return doc != nullptr && (doc->m_caret.props.attrA & 0x40) != 0 ? 1 : 0;
}

namespace {

// A page does not name its section. It is found through the text: the page's first text line leads
// to the section line that governs it. A page with no text line gives null, and callers have to
// allow for that.
KwpSection* SectionOfPage(KwpDoc* doc, KwpPage* page) {
  KwpLine* first = page != nullptr ? page->getFirstTextLine() : nullptr;
  KwpLine* sl = first != nullptr ? doc->findSectionLine(first) : nullptr;
  return sl != nullptr ? sl->getSection() : nullptr;
}

}  // namespace

int32_t GetColumnCnt_KWP() {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr) return 0;
  KwpSection* s = SectionOfPage(doc, doc->m_view.getCurrentPage(0));
  // Only the low byte of the column field is the count. A stored 0 is reported as one column, so 0
  // in the answer means that no section was found.
  return s != nullptr ? std::max(s->columnCount & 0xFF, 1) : 0;
}

int32_t IsComplexColumn_KWP() {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr) return 0;
  // Looks for any reason to treat the document as more than plain single-column text: several
  // columns on some page, or a page whose section differs from the one on page 1. Pages without a
  // section are skipped, and if page 1 has none, the comparison is left out.
  KwpSection* first = SectionOfPage(doc, doc->getPageAt(1));
  if (first != nullptr && (first->columnCount & 0xFF) > 1) return 1;
  const int32_t pages = doc->getPageCount();
  if (pages < 2) return 0;
  for (int32_t p = 2; p <= pages; ++p) {
    KwpSection* s = SectionOfPage(doc, doc->getPageAt(p));
    if (s == nullptr) continue;
    if ((s->columnCount & 0xFF) > 1 || (first != nullptr && s != first)) return 1;
  }
  return 0;
}

int32_t GetFontStyleAttrCount_KWP() {
  KwpDoc* doc = KwpDoc::current();
  return doc != nullptr ? static_cast<int32_t>(doc->m_styles.count()) : 0;
}

namespace {

// The paragraph a line-spacing conversion reads: a selected text-bearing
// frame's first line first, then the caret's line, the range's later line,
// and last the first selected cell's first line.
KwpLine* SpacingLine(KwpDoc* doc) {
  // Selected frames are asked before the caret, the reverse of ParagraphLine. A frame that bears
  // no text, or has no line yet, falls through to the caret instead of ending the search.
  if (KwpFrame* f = doc->m_selFrames.firstItem()) {
    if (BearsText(f)) {
      if (KwpLine* line = KwpFrame::firstLine(f)) return line;
    }
  }
  KwpCaret& c = doc->m_caret;
  if (c.mode == kKwpCaretInsert && c.caretLine != nullptr) return c.caretLine;
  if (c.mode == kKwpCaretText) {
    KwpLine* later = c.isAnchorFirst() ? c.caretLine : c.anchorLine;
    if (later != nullptr) return later;
  }
  const KwpTableSelection& cells = doc->m_tableSel;
  if (cells.hasBlock() && !cells.rings().empty()) {
    const KwpObjNode* node = cells.rings().front()->firstNode();
    if (node != nullptr && node->item != nullptr) return KwpFrame::firstLine(node->item);
  }
  return nullptr;
}

}  // namespace

int32_t SetLineSpaceUnitChange_KWP(int32_t toPercent) {
  KwpDoc* doc = KwpDoc::current();
  KwpLine* line = doc != nullptr ? SpacingLine(doc) : nullptr;
  // With no paragraph to read the answers are harmless defaults: 100 percent, or 1 point.
  if (line == nullptr) return toPercent != 0 ? 100 : 1;
  int32_t h = line->getHeight();
  const int32_t s = static_cast<int32_t>(doc->m_paraProps.getAt(line->m_nParaIndex).lineValue);
  if (toPercent != 0) {
    // Guards the division below for a line that has not been given a height.
    if (h == 0) h = 1;
    return static_cast<int32_t>(100LL * (s + h) / h);
  }
  const double v = static_cast<double>(s) * h / 100.0 + 0.5 - h;
  return KrMulDiv(static_cast<int32_t>(v), 1, 20);
}

// ---- bookmarks and links ----

int32_t GetBookmarkCount_KWP() {
  KwpDoc* doc = KwpDoc::current();
  return doc != nullptr ? doc->m_linkStore.m_hyperlinks.count() : 0;
}

int32_t GetBookmarkInfo_KWP(int32_t index, char* buffer, int32_t size) {
  KwpDoc* doc = KwpDoc::current();
  // Emptied ahead of the other tests, so an index with no bookmark leaves an empty string and not
  // the text of an earlier call.
  if (buffer != nullptr && size > 0) buffer[0] = 0;
  if (doc == nullptr || buffer == nullptr || size < 1) return 0;
  const KwpLinkRecord* r = doc->m_linkStore.m_hyperlinks.at(index);
  if (r == nullptr) return 0;
  ToUtf8(r->target, buffer, size);
  return 1;
}

int32_t IsInsertBookmark_KWP() {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || doc->m_caret.caretLine == nullptr) return 0;
  KwpFrame* f = doc->m_caret.caretLine->ownerFrame();
  const uint8_t kind = doc->m_caret.getEditStatus();
  // Edit states 1 to 3 are accepted. Headers and footers are refused below whatever the state,
  // which leaves text boxes and notes to pass.
  if (f == nullptr || kind < 1 || kind > 3) return 0;
  return f->m_nType == kKwpFrameHeader || f->m_nType == kKwpFrameFooter ? 0 : 1;
}

int32_t GetApplyCellCount_KWP() {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr) return 0;
  // A block of cells: its cells, each counted once (the later pieces of a
  // cell cut over pages are not cells of their own).
  const KwpTableSelection& cells = doc->m_tableSel;
  if (cells.hasBlock()) {
    int32_t total = 0;
    for (const KwpObjRing* ring : cells.rings()) {
      for (const KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
        const KwpCell* cell = n->item != nullptr ? n->item->m_pCell : nullptr;
        // Piece states 0 and 1 count and higher ones are later pieces, so a cell that runs over
        // three pages adds 1 and not 3.
        if (cell != nullptr && cell->m_nPieceState < 2) ++total;
      }
    }
    return total;
  }
  // Without a block, a caret inside a cell counts as that one cell.
  if (doc->m_caret.mode == kKwpCaretNone) return 0;
  KwpFrame* f = doc->m_caret.currentFrame();
  return f != nullptr && f->m_nType == kKwpFrameCell ? 1 : 0;
}

int32_t IsPresetShapeFrame_KWP(const KwpFrame* frame) {
  if (frame == nullptr || frame->content() == nullptr || frame->m_nType != kKwpFrameTextBox) return 0;
  const int32_t kind = KwpNeighbours::current().shapePresetKind(frame);
  return kind >= 1 && kind <= 902 ? 1 : 0;
}

int32_t CanInsertBookmark_KWP() {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr) return 0;
  const uint8_t mode = doc->m_caret.mode;
  // Stricter than IsInsertBookmark_KWP: the caret has to stand in body text or a table cell, so a
  // text box or a note is refused here.
  KwpFrame* f = doc->m_caret.currentFrame();
  return (mode == kKwpCaretInsert || mode == kKwpCaretText) && f != nullptr &&
                 (f->m_nType == kKwpFrameBody || f->m_nType == kKwpFrameCell)
             ? 1
             : 0;
}

namespace {

// The link whose run holds the position: the field id of the run's end
// mark, searched forward from the position (through the run's cells only).
int32_t LinkIdAt(KwpLine* line, int32_t offset) {
  int32_t guard = 0;
  for (KwpLine* l = line; l != nullptr && guard < 4096; l = l->nextInFlow(), ++guard) {
    // Only the first line starts at the offset; the run may go on over line ends, and later lines
    // are read from 0. For link text in cells 3 to 5 and an end mark in cell 6 with code 12, a
    // search from 4 passes 4 and 5 and answers 12. Any character that is neither link text nor end
    // mark means no link, answered as 0.
    for (int32_t i = l == line ? offset : 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      if (c->getKind() != kKwpCharField) return 0;
      if ((c->getFlags() & 0x02) != 0) return c->code;
      if ((c->getFlags() & 0x04) == 0) return 0;
    }
  }
  return 0;
}

// The caret's link: the hyperlink character before the caret (or at it).
int32_t CaretLinkId(KwpDoc* doc) {
  KwpCaret& c = doc->m_caret;
  // For a range the link is looked up at the start of the selection, whichever end the caret is
  // on.
  KwpLine* line = c.mode == kKwpCaretText ? (c.isAnchorFirst() ? c.anchorLine : c.caretLine) : c.caretLine;
  int32_t offset = c.mode == kKwpCaretText ? (c.isAnchorFirst() ? c.anchorOffset : c.caretOffset) : c.caretOffset;
  if (line == nullptr) return 0;
  const KwpChar* before = offset > 0 ? line->getAt(offset - 1) : nullptr;
  const KwpChar* at = line->getAt(offset);
  // The character before the caret goes first, so a caret right after the last letter of a link
  // still belongs to it. Just behind the end mark it does not, because the mark has no text flag.
  if (before != nullptr && before->getKind() == kKwpCharField && (before->getFlags() & 0x04) != 0) {
    return LinkIdAt(line, offset - 1);
  }
  if (at != nullptr && at->getKind() == kKwpCharField && (at->getFlags() & 0x04) != 0) return LinkIdAt(line, offset);
  return 0;
}

// Whether a link of kind 1 (a link inside the document, or a phone number)
// is one the host can follow: only a phone number is.
bool IsPhoneLink(const KwpField* field) {
  // The prefix has to match exactly, in lower case; a target that is nothing but the prefix passes
  // too.
  const KrString& t = field->target;
  return t.length() >= 4 && t.at(0) == u't' && t.at(1) == u'e' && t.at(2) == u'l' && t.at(3) == u':';
}

// The link of a frame that carries one (its link flag and the link whose
// word is the frame's id), or null.
KwpField* FrameLink(KwpDoc* doc, const KwpFrame* f) {
  // The frame's flag saves the search through the fields for the many frames without a link. The
  // search starts at 1, as elsewhere in this code: entry 0 is not treated as a link, and a count
  // of 1 means that there are none.
  if (f == nullptr || (f->m_nFlags3 & 0x01) == 0) return nullptr;
  for (uint32_t i = 1; i < doc->m_fields.count(); ++i) {
    KwpFieldBase* base = doc->m_fields.getAt(i);
    if (base != nullptr && base->fieldKind == KwpField::kKind &&
        static_cast<KwpField*>(base)->linkWord == f->m_nId) {
      return static_cast<KwpField*>(base);
    }
  }
  return nullptr;
}

// The text a link shows where the caret stands: the run of field text
// cells around the position (one step left first when the position follows
// the run's end mark), at most 260 units. Empty when none is there.
std::vector<uint16_t> ShownLinkText(KwpLine* line, int32_t offset) {
  auto isText = [](const KwpChar* c) {
    return c != nullptr && c->getKind() == kKwpCharField && (c->getFlags() & 0x04) != 0;
  };
  std::vector<uint16_t> out;
  if (line == nullptr) return out;
  offset = std::clamp(offset, 0, line->getCount());
  if (offset > 0) {
    const KwpChar* before = line->getAt(offset - 1);
    // Just behind the end mark the text lies one cell further left; without this step the backward
    // walk would stop at once and the result would be empty.
    if (before != nullptr && before->getKind() == kKwpCharField && (before->getFlags() & 0x02) != 0 &&
        !isText(before)) {
      --offset;
    }
  }
  // Back to the run's first text cell.
  KwpLine* l = line;
  int32_t i = offset;
  // Steps left while the cell before is link text. At the start of a line it goes over to the
  // previous line if that one ends in link text; an empty line or any other character ends the
  // walk. The guard counts lines, not cells.
  for (int32_t guard = 0; guard < 4096;) {
    if (i > 0 && isText(l->getAt(i - 1))) {
      --i;
      continue;
    }
    KwpLine* prev = i == 0 ? l->prevInFlow() : nullptr;
    if (prev == nullptr || prev->getCount() == 0 || !isText(prev->getAt(prev->getCount() - 1))) break;
    l = prev;
    i = l->getCount();
    ++guard;
  }
  // Forward over the run.
  for (int32_t guard = 0; l != nullptr && guard < 4096 && out.size() <= 260; ++guard) {
    for (; i < l->getCount() && out.size() <= 260; ++i) {
      const KwpChar* c = l->getAt(i);
      if (!isText(c)) return out;
      out.push_back(c->code);
    }
    l = l->nextInFlow();
    i = 0;
  }
  return out;
}

// `ofFrame`: the link of a selected frame, where a link of kind 1 is never
// one the host follows; in text a kind-1 link counts when it is a phone
// number.
int32_t FillLink(KwpDoc* doc, KwpField* field, int32_t* use, char* text, char* target, int32_t* autoLink,
                 int32_t* kind, int32_t* value, bool ofFrame = false,
                 const std::vector<uint16_t>* shown = nullptr) {
  // The return value says that the query was answered; whether there is a link to follow is told
  // by `use`. A missing field is therefore a success with use 0.
  if (field == nullptr) {
    if (use != nullptr) *use = 0;
    return 1;
  }
  const int32_t k = field->linkKind;
  // Kind and value are filled before the kinds are sorted out, so the host can learn what a link
  // is even when `use` comes back 0.
  if (kind != nullptr) *kind = k;
  if (value != nullptr) *value = field->linkWord;
  if (k == 0 || k == 4 || (k == 1 && (ofFrame || !IsPhoneLink(field)))) {
    if (use != nullptr) *use = 0;
    return 1;
  }
  // Kinds 6 to 10 are automatic links: they are flagged as such and give their stored text, but no
  // target is written. TargetPage resolves 6 to 9 relative to the page they stand on.
  if (k >= 6 && k <= 10) {
    if (use != nullptr) *use = 1;
    if (autoLink != nullptr) *autoLink = 1;
    if (text != nullptr) ToUtf8(field->displayText, text, kKrHyperLinkBufferSize);
    return 1;
  }
  // The text as shown in the document when it has one of 1 to 259 units,
  // else the link's stored text.
  if (text != nullptr) {
    // A shown text of 260 units or more is not cut but replaced as a whole by the stored one.
    if (shown != nullptr && !shown->empty() && shown->size() < 260) {
      ToUtf8(shown->data(), static_cast<int32_t>(shown->size()), text, kKrHyperLinkBufferSize);
    } else {
      ToUtf8(field->displayText, text, kKrHyperLinkBufferSize);
    }
  }
  if (target != nullptr) ToUtf8(field->target, target, kKrHyperLinkBufferSize);
  if (use != nullptr) *use = 1;
  (void)doc;
  return 1;
}

}  // namespace

int32_t ViewerGetHyperLinkInfo(int32_t* use, char* text, char* target, uint8_t* redraw, int32_t* autoLink,
                               int32_t* kind, int32_t* value) {
  KwpDoc* doc = KwpDoc::current();
  if (use != nullptr) *use = 0;
  if (autoLink != nullptr) *autoLink = 0;
  if (doc == nullptr) return 0;
  KwpCaret& c = doc->m_caret;
  // No caret in text: the question is then about a selected frame, and it is answered only when
  // exactly one is selected.
  if (c.mode == kKwpCaretNone || c.mode == kKwpCaretObjects || c.caretLine == nullptr) {
    KwpFrame* f = doc->m_selFrames.firstItem();
    if (f == nullptr || doc->m_selFrames.getCount() != 1) return 0;
    KwpField* link = FrameLink(doc, f);
    return link != nullptr ? FillLink(doc, link, use, text, target, autoLink, kind, value, true) : 0;
  }
  // A range that takes in an anchored frame is not offered as link text.
  if (c.mode == kKwpCaretText && c.selectionHasAnchoredFrame(true)) return 0;
  const int32_t id = CaretLinkId(doc);
  if (id == 0) {
    // No link at the selection: its text is handed out as the text for a new one, with the redraw
    // flag set, while `use` stays 0. An insertion caret outside a link changes nothing.
    if (c.mode == kKwpCaretText && text != nullptr) {
      GetHyperlinkTextUtf8_KWP(text, kKrHyperLinkBufferSize);
      if (redraw != nullptr) *redraw = 1;
    }
    return 1;
  }
  const bool range = c.mode == kKwpCaretText;
  // The same position that CaretLinkId looked at, so the text shown and the link id come from one
  // run.
  KwpLine* at = range ? (c.isAnchorFirst() ? c.anchorLine : c.caretLine) : c.caretLine;
  const int32_t offset = range ? (c.isAnchorFirst() ? c.anchorOffset : c.caretOffset) : c.caretOffset;
  const std::vector<uint16_t> shown = ShownLinkText(at, offset);
  return FillLink(doc, FieldById(doc, id), use, text, target, autoLink, kind, value, false, &shown);
}

int32_t GetHyperLinkInfoAtPoint_KWP(int32_t x, int32_t y, int32_t* use, char* text, char* target,
                                    int32_t* autoLink, int32_t* kind, int32_t* value) {
  KwpDoc* doc = KwpDoc::current();
  if (use != nullptr) *use = 0;
  if (doc == nullptr) return 0;
  KwpView& kv = doc->m_view;
  KwpCaret& c = doc->m_caret;
  // The caret is borrowed for the look-up and put back.
  const uint8_t mode = c.mode;
  KwpLine* line = c.caretLine;
  const int32_t offset = c.caretOffset;
  KwpLine* anchor = c.anchorLine;
  const int32_t anchorOffset = c.anchorOffset;
  KwpFrame* f = kv.frameAtScreenPoint(KrPoint(x, y), false, 0);
  int32_t found = 0;
  KwpTextPos pos;
  if (BearsText(f) && kv.hitTextPosition(f, KrPoint(x, y), &pos, false, false) != 0 && pos.line != nullptr) {
    // Members are set directly, without setLine, to leave the rest of the caret alone. The
    // insertion mode makes CaretLinkId read this position and ignore the anchor.
    c.caretLine = pos.line;
    c.caretOffset = pos.offset;
    c.mode = kKwpCaretInsert;
    const int32_t id = CaretLinkId(doc);
    if (id != 0) {
      int32_t used = 0;
      FillLink(doc, FieldById(doc, id), &used, text, target, autoLink, kind, value);
      // Takes over whether the link can be followed, not just that one exists: a link that
      // FillLink turns down leaves 0, and the frame's own link gets its chance below.
      found = used;
    }
  }
  // Nothing in the text there: a web or mail link of the frame itself.
  KwpField* own = found == 0 ? FrameLink(doc, f) : nullptr;
  if (own != nullptr && (own->linkKind == KwpField::kWebAddress || own->linkKind == KwpField::kMailAddress)) {
    if (text != nullptr) ToUtf8(own->displayText, text, kKrHyperLinkBufferSize);
    if (target != nullptr) ToUtf8(own->target, target, kKrHyperLinkBufferSize);
    if (kind != nullptr) *kind = own->linkKind;
    if (value != nullptr) *value = own->linkWord;
    found = 1;
  }
  if (use != nullptr) *use = found;
  c.mode = mode;
  c.caretLine = line;
  c.caretOffset = offset;
  c.anchorLine = anchor;
  c.anchorOffset = anchorOffset;
  return found;
}

namespace {

int32_t TargetPage(KwpDoc* doc, KwpField* field, int32_t page) {
  const int32_t n = doc->getPageCount();
  // The page a link leads to, seen from the page it stands on; 0 when it leads to no page of this
  // document. Previous and next stop at the ends: on page 1 of 5 kind 7 answers 1, on page 5 kind
  // 8 answers 5.
  switch (field->linkKind) {
    case 0:
    case 6:
      return 1;
    case 1:
      return doc->m_linkStore.m_hyperlinks.resolveTarget(doc, field->target, page);
    case 7:
      return page < 2 ? 1 : page - 1;
    case 8:
      return page >= n ? n : page + 1;
    case 9:
      return n;
    default:
      return 0;
  }
}

// One scan over a page's links, for counting and for filling alike. ScanPage chooses which text to
// read, lines() finds the link runs in it, and emit() counts each rectangle and writes it when
// there are records. Counting has no capacity, so full() is then false throughout.
struct LinkScan {
  KwpDoc* doc = nullptr;
  KwpPage* page = nullptr;
  KrHyperlinkInfo* records = nullptr;  // null: count only
  int32_t capacity = 0;
  bool convert = false;
  int32_t count = 0;
  bool full() const { return records != nullptr && count >= capacity; }

  void emit(KwpField* field, const KrRect& docRect) {
    if (full()) return;
    if (records != nullptr) {
      if (field->linkKind != 4) {
        KrHyperlinkInfo& r = records[count];
        // A copy, because the conversion to screen pixels changes the rectangle in place. Without
        // `convert` the record holds document units.
        KrRect rect = docRect;
        if (convert) doc->m_view.docToScreenRect(page, &rect);
        r.left = rect.left;
        r.top = rect.top;
        r.right = rect.right;
        r.bottom = rect.bottom;
        r.type = field->linkKind;
        // A link without a target leaves this member as the caller passed it, so the records
        // should come in cleared.
        if (field->target.length() > 0) ToUtf8(field->target, r.target, static_cast<int32_t>(sizeof r.target));
        r.targetPage = TargetPage(doc, field, page->m_nPageNumber);
      }
    }
    ++count;
  }

  // The link runs of one text flow from `first` (following linked frames);
  // stayOnPage stops at the first line of another page.
  void lines(KwpLine* first, bool stayOnPage) {
    struct Piece {
      KwpFrame* frame;
      KwpLine* line;
      int32_t from, to;
    };
    // A run's id is known only from its end mark, which may stand some lines further on, so pieces
    // are gathered until then. A link over two lines gives two pieces, hence two rectangles and a
    // count of 2.
    std::vector<Piece> open;  // the run's pieces whose link the end mark names
    int32_t guard = 0;
    for (KwpLine* l = first; l != nullptr && guard < kMaxWalk && !full(); l = l->nextInFlow(), ++guard) {
      KwpFrame* f = l->ownerFrame();
      // The first line may lie off the page and is passed over; any later line off the page ends
      // the scan, as the text flows on from page to page.
      if (stayOnPage && (f == nullptr || f->getPage() != page)) {
        if (l != first && !open.empty()) break;
        if (l != first) break;
        continue;
      }
      int32_t runStart = -1;
      const int32_t n = l->getCount();
      for (int32_t i = 0; i < n && !full(); ++i) {
        const KwpChar* c = l->getAt(i);
        const bool field = c->getKind() == kKwpCharField && c->getFlags() != 0;
        if (field && (c->getFlags() & 0x04) != 0) {
          if (runStart < 0) runStart = i;
          continue;
        }
        if (field && (c->getFlags() & 0x02) != 0) {
          // The mark itself is not part of the piece: `to` is one past the last text cell.
          if (runStart >= 0) open.push_back({f, l, runStart, i});
          runStart = -1;
          KwpField* link = FieldById(doc, c->code);
          // A link with a link word belongs to a frame, and ScanPage has emitted it already;
          // leaving it out here keeps it from being counted twice.
          if (link != nullptr && link->linkWord == 0) {
            for (const Piece& p : open) {
              KrRect r;
              if (p.frame != nullptr && KwpLayout::getRangeRect(doc, p.frame, p.line, p.from, p.to, &r) != 0) {
                emit(link, r);
              }
            }
          }
          // Done for each end mark, even if its link was not emitted, so that these pieces are not
          // credited to the next link.
          open.clear();
          continue;
        }
        // An ordinary character closes the piece but does not drop it; it waits in `open` for the
        // next end mark.
        if (runStart >= 0) {
          open.push_back({f, l, runStart, i});
          runStart = -1;
        }
      }
      // The run reaches the end of the line. It is closed here because a rectangle covers one
      // line, and the next line starts a piece of its own.
      if (runStart >= 0) open.push_back({f, l, runStart, n});
    }
  }
};

void ScanPage(LinkScan& scan) {
  KwpDoc* doc = scan.doc;
  KwpPage* page = scan.page;
  // Links of whole frames first.
  for (uint32_t i = 1; i < doc->m_fields.count() && !scan.full(); ++i) {
    KwpFieldBase* base = doc->m_fields.getAt(i);
    if (base == nullptr || base->fieldKind != KwpField::kKind) continue;
    KwpField* link = static_cast<KwpField*>(base);
    if (link->linkWord == 0) continue;
    // The low 16 bits of the link word are the frame's id. It is looked up among the floating
    // frames first, then in the extra list.
    KwpFrame* f = doc->m_floatFrames.findById(link->linkWord & 0xFFFF);
    if (f == nullptr) f = doc->m_extraFrames.findById(link->linkWord & 0xFFFF);
    if (f == nullptr || f->getPage() != page) continue;
    if (scan.records != nullptr && link->linkKind == 4) continue;
    scan.emit(link, f->m_rect);
  }
  // Records come out in a fixed order: links of whole frames, then the page's main text, then the
  // text inside floating frames and table cells. With a small capacity it is the later groups that
  // are cut off.
  scan.lines(page->getFirstTextLine(), true);
  KwpFrameList& ring = doc->m_floatFrames;
  for (KwpFrame* f = ring.first(); f != nullptr && !scan.full(); f = ring.next(f)) {
    if (f->getPage() != page) continue;
    if (BearsText(f)) {
      // The frame has been tested to be on the page, so its flow is followed to the end without a
      // page test.
      scan.lines(KwpFrame::firstLine(f), false);
    } else if (f->m_nType == kKwpFrameTable && f->table() != nullptr) {
      for (KwpCell* cell = f->table()->firstCell(); cell != nullptr && !scan.full(); cell = cell->nextCell(true)) {
        if (BearsText(cell->m_pFrame)) scan.lines(KwpFrame::firstLine(cell->m_pFrame), false);
      }
    }
  }
}

}  // namespace

int32_t GetHyperLinkCntOfPage_KWP(int32_t page) {
  KwpDoc* doc = KwpDoc::current();
  KwpPage* p = doc != nullptr ? doc->getPageAt(page) : nullptr;
  if (p == nullptr || doc->m_fields.count() <= 1) return 0;
  LinkScan scan;
  scan.doc = doc;
  scan.page = p;
  // With `records` left null the scan only counts. The figure is one of rectangles, so a link that
  // wraps over lines counts more than once.
  ScanPage(scan);
  return scan.count;
}

int32_t GetHyperLinkInfoOfPage_KWP(int32_t page, KrHyperlinkInfo* records, int32_t capacity, bool convert) {
  KwpDoc* doc = KwpDoc::current();
  if (records == nullptr || capacity < 1 || doc == nullptr) return 0;
  KwpPage* p = doc->getPageAt(page);
  if (p == nullptr || doc->m_fields.count() <= 1) return 0;
  LinkScan scan;
  scan.doc = doc;
  scan.page = p;
  scan.records = records;
  scan.capacity = capacity;
  scan.convert = convert;
  ScanPage(scan);
  // The number of records in use, which does not exceed `capacity`; a page with more links is cut
  // short without a sign of it.
  return scan.count;
}

namespace {

// UTF-16 text as a new NUL-terminated UTF-8 string (std::free), or null
// without memory.
char* Utf8Copy(const std::vector<uint16_t>& text) {
  // A UTF-16 unit takes at most three bytes in UTF-8, so four to a unit and one for the terminator
  // hold any text without a second, measuring pass.
  const size_t bytes = text.size() * 4 + 1;
  char* out = static_cast<char*>(std::malloc(bytes));
  if (out == nullptr) return nullptr;
  out[0] = 0;
  if (!text.empty()) {
    const int32_t n = KrWideCharToMultiByte(65001, text.data(), static_cast<int32_t>(text.size()), out,
                                            static_cast<int32_t>(bytes) - 1);
    out[std::max(0, std::min(n, static_cast<int32_t>(bytes) - 1))] = 0;
  }
  return out;
}

}  // namespace

char* PageTextOfSlide(int32_t slide, int32_t* more) {
  if (more != nullptr) *more = 0;
  KwpDoc* doc = KwpDoc::current();
  // No document gives an empty string, while a slide that does not exist gives null below. A
  // caller can tell the two apart, and has to free the first.
  if (doc == nullptr) return Utf8Copy({});
  // A presentation holds every slide once it has loaded.
  KwpPage* page = doc->getPageAt(slide);
  if (page == nullptr) return nullptr;
  std::vector<uint16_t> text;
  KwpFrameList& ring = doc->m_floatFrames;
  int32_t guard = 0;
  // The text is joined in the order of the frame list, which need not be the order in which it
  // reads on the slide, and nothing is put between one frame and the next.
  for (KwpFrame* f = ring.first(); f != nullptr && guard < kMaxWalk; f = ring.next(f), ++guard) {
    if (f->getPage() != page) continue;
    KrString inner;
    f->getText(&inner);
    for (int32_t k = 0; k < inner.length(); ++k) text.push_back(inner.at(k).ucs);
  }
  return Utf8Copy(text);
}

char* PageTextOfWordPage(int32_t page, int32_t* more) {
  if (more != nullptr) *more = 0;
  KwpDoc* doc = KwpDoc::current();
  std::vector<uint16_t> text;
  if (doc != nullptr) {
    bool begun = false;
    int32_t guard = 0;
    // Body lines are in page order, so lines before the page are skipped and the first one after
    // it ends the walk. A page that has no body line gives an empty string, not null.
    for (KwpLine* l = doc->getFirstBodyLine(); l != nullptr && guard < kMaxWalk; l = l->nextInFlow(), ++guard) {
      KwpFrame* f = l->ownerFrame();
      KwpPage* p = f != nullptr ? f->getPage() : nullptr;
      const bool here = p != nullptr && p->m_nPageNumber == page;
      if (!here) {
        if (begun) break;
        continue;
      }
      begun = true;
      for (int32_t i = 0; i < l->getCount(); ++i) {
        const KwpChar* c = l->getAt(i);
        const uint8_t kind = c->getKind();
        if (kind == kKwpCharText || (kind == kKwpCharField && (c->getFlags() & 0x04) != 0)) {
          // Codes 10 and 11 become a carriage return and a line feed, so such a break takes two
          // units in the result.
          if (c->code == 10 || c->code == 11) {
            text.push_back(13);
            text.push_back(10);
          } else {
            text.push_back(c->code);
          }
        } else if (kind == kKwpCharObject) {
          // The text of an anchored frame goes in at the place of its anchor, which keeps it in
          // reading order with the text around it. An id without a frame adds nothing.
          KwpFrame* anchored = doc->findFrameById(c->code);
          KrString inner;
          if (anchored != nullptr) anchored->getText(&inner);
          for (int32_t k = 0; k < inner.length(); ++k) text.push_back(inner.at(k).ucs);
        }
      }
    }
  }
  return Utf8Copy(text);
}

// ---- sections, screen and pages ----

int32_t GetSectionInfo_KWP(int32_t* layout, int32_t* edit, int32_t* templ, int32_t* navigation, uint8_t* option,
                           int32_t* location) {
  KwpDoc* doc = KwpDoc::current();
  return doc != nullptr ? doc->m_view.getSectionInfo(layout, edit, templ, navigation, option, location) : 0;
}

int32_t IsWebMode_KWP() {
  KwpDoc* doc = KwpDoc::current();
  return doc != nullptr && (doc->m_flags[3] & 0x40) != 0 ? 1 : 0;
}

int32_t GetScreenMode_KWP() {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr) return 0;
  const int32_t word = doc->m_view.layoutFlags;
  // Tested in this order, so 8 wins when both bits are set; 1 is the answer when neither is.
  if ((word & 0x08) != 0) return 8;
  if ((word & 0x02) != 0) return 2;
  return 1;
}

int32_t IsValidateScreenSlides_KWP() {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr) return 0;
  return doc->getPageAt(doc->m_view.firstVisiblePage) == nullptr ? 1 : 0;
}

int32_t GetRefNoteStatus_KWP(int32_t* status) {
  KwpDoc* doc = KwpDoc::current();
  // Notes are asked about only in a document of view kind 1. `status` is written on success alone.
  if (doc == nullptr || doc->m_nViewKind != 1 || status == nullptr) return 0;
  const uint8_t mode = doc->m_caret.mode;
  KwpFrame* f = doc->m_caret.currentFrame();
  if ((mode == kKwpCaretInsert || mode == kKwpCaretText) && f != nullptr && f->m_nType == kKwpFrameNotes) {
    *status = 0;
    return 1;
  }
  return 0;
}

int32_t IsScreenCapture_KWP() {
  KwpDoc* doc = KwpDoc::current();
  return doc != nullptr && !doc->isEmpty() ? 1 : 0;
}

int32_t GetLasso_KWP() {
  KwpDoc* doc = KwpDoc::current();
  return doc != nullptr && doc->m_view.pointerMode == 8 ? 1 : 0;
}

int32_t GetObjectType_KWP(int32_t x, int32_t y) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr) return 0;
  KwpFrame* f = doc->m_view.frameAtScreenPoint(KrPoint(x, y), false, 0);
  if (f == nullptr) return 0;
  const uint8_t t = f->m_nType;
  // The order of the tests decides: a frame can meet several of them, and the first match is the
  // answer. Tables and lines come before the picture flag, and the plain 6 is what is left when
  // nothing else fits.
  if (t == kKwpFrameTable) return 4;
  if (f->isLine()) return 9;
  // A picture or media frame: 17 with bit 3 of its second flag byte, else 5.
  if ((f->m_nFlags1 & 0x80) != 0) return (f->m_nFlags2 & 0x08) != 0 ? 17 : 5;
  if (t == kKwpFrameBody) return 0;
  // The types of BearsText without 2.
  if (t == 3 || t == 16 || t == 18 || t == 19 || t == 20) return 7;
  if (f->m_nTextLike != 0) return 7;
  if (t == kKwpFrameChart) return 8;
  if (t == kKwpFrameGroup || t == kKwpFrameGroup2) return 10;
  return 6;
}

int32_t GetInvalidRect_KWP(int32_t* record) {
  KwpDoc* doc = KwpDoc::current();
  if (record == nullptr) return 0;
  // The record is 20 bytes: four 32-bit values and a flag byte at offset 16. It is cleared first,
  // so each way out leaves defined contents.
  std::memset(record, 0, 20);
  if (doc == nullptr) return 0;
  const KrRect r = doc->m_dirty;
  // A rectangle as large as the screen is not reported as such: the record stays all zero, as it
  // does for an empty one, and the call still answers 1.
  const bool full = r.right - r.left == ScreenW() && r.bottom - r.top == ScreenH();
  if (!full && r.right > r.left && r.bottom > r.top) {
    // The order is left, right, top, bottom, not the left, top, right, bottom of the other queries
    // here.
    record[0] = r.left;
    record[1] = r.right;
    record[2] = r.top;
    record[3] = r.bottom;
    reinterpret_cast<uint8_t*>(record)[16] = RedrawAll(doc) ? 1 : 0;
  }
  // Asking uses the rectangle up: it is reset together with the redraw flag, so a second call with
  // no drawing in between gets zeros.
  doc->m_dirty = KrRect(0, 0, 0, 0);
  SetRedrawAll(doc, false);
  return 1;
}

int32_t GetScrollInfo_KWP(int32_t* width, int32_t* height, int32_t* x, int32_t* y, uint8_t* wide) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr) return 0;
  KwpView& kv = doc->m_view;
  int32_t w = 0, h = 0;
  kv.getScrollExtent(&w, &h, wide);
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
  // The scroll position is kept in document units and given in pixels at the current scale, each
  // axis with its own.
  if (x != nullptr) *x = KwpView::toPixels(kv.scrollX, kv.scaleX());
  if (y != nullptr) *y = KwpView::toPixels(kv.scrollY, kv.scaleY());
  return 1;
}

int32_t GetFirstPageSize_KWP(int32_t* width, int32_t* height) {
  KwpDoc* doc = KwpDoc::current();
  KwpPage* p = doc != nullptr ? doc->getPageAt(1) : nullptr;
  if (p == nullptr) return 0;
  // In document units, not pixels; the zoom has no part in it.
  if (width != nullptr) *width = p->getWidth();
  if (height != nullptr) *height = p->getHeight();
  return 1;
}

int32_t GetSlideSize_KWP(int32_t* width, int32_t* height) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || doc->m_nViewKind != 3) return 0;
  if (width != nullptr) *width = doc->m_nSlideW;
  if (height != nullptr) *height = doc->m_nSlideH;
  return 1;
}

int32_t GetDrawScreenImageOffset_KWP(int32_t* point) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || point == nullptr || doc->m_nViewKind != 3 || doc->m_view.layoutFlags != 1) return 0;
  const KwpView& kv = doc->m_view;
  // The image lies opposite to the origin, hence the sign. The value is widened to 64 bits before
  // it is negated, since the lowest 32-bit number has no positive counterpart.
  point[0] = KwpView::toPixels(-static_cast<int64_t>(doc->m_origin.x), kv.scaleX());
  point[1] = KwpView::toPixels(-static_cast<int64_t>(doc->m_origin.y), kv.scaleY());
  return 1;
}

int32_t GetDrawScreenPageSize_KWP(int32_t* size) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || size == nullptr || doc->m_nViewKind != 3 || doc->m_view.layoutFlags != 1) return 0;
  const KwpView& kv = doc->m_view;
  // The slide's size at the current zoom, in pixels. It is answered under the same conditions as
  // GetDrawScreenImageOffset_KWP, so a host can use the two together to place the slide on the
  // screen.
  size[0] = KwpView::toPixels(doc->m_nSlideW, kv.scaleX());
  size[1] = KwpView::toPixels(doc->m_nSlideH, kv.scaleY());
  return 1;
}
