// The text the host reads around the caret: the selected text and the
// characters just after and before the caret.
#include <algorithm>
#include <cstring>
#include <vector>

#include "common/text/KrCodePage.h"

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/base/KwpLayoutCalls_p.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/caret/KwpParaRange.h"
#include "kwp/model/caret/KwpView.h"

namespace {

// Caps each walk along the text flow at 4,194,304 lines, so a walk ends even if the line links
// form a loop.
constexpr int32_t kMaxLines = 1 << 22;

// What the host sees of a character next to the caret: its code, or a
// space for anything that is not plain text.
uint16_t shownUnit(const KwpChar* c) {
  // Text that carries flags also becomes a space. Each character yields exactly one unit, which
  // lets the callers count characters and buffer units alike.
  return c->getKind() != kKwpCharText || c->getFlags() != 0 ? uint16_t{32} : c->code;
}

}  // namespace

// The buffer is emptied before the selection is checked, so a 0 return leaves an empty string
// there, unless the buffer is null or the size below 1. Only a caret in text mode with both ends
// set has text to give.
int32_t KwpView::getSelectedText(uint16_t* buffer, int32_t size) {
  if (buffer == nullptr || size < 1) return 0;
  buffer[0] = 0;
  if (caret == nullptr || caret->mode != kKwpCaretText || caret->anchorLine == nullptr ||
      caret->caretLine == nullptr) {
    return 0;
  }
  KwpParaRange range;
  range.setFromSelection(caret);
  // Either end may come first.
  if (!caret->isAnchorFirst()) std::swap(range.start, range.end);
  return range.getText(buffer, size, 0, false, false);
}

// Copies up to size characters from the caret onward, running across line ends without a
// separator. The result is 1 when anything was copied and 0 otherwise, not a length.
int32_t KwpView::getTextAfterCaret(uint16_t* buffer, int32_t size) {
  if (buffer == nullptr || size < 1 || caret == nullptr || caret->caretLine == nullptr) return 0;
  // Clearing size + 1 units also supplies the terminator, so the caller's buffer must hold one
  // unit more than the size it passes.
  std::memset(buffer, 0, static_cast<size_t>(size + 1) * sizeof(uint16_t));
  KwpLine* l = caret->caretLine;
  // A caret index other than -1 takes precedence over the offset; getTextBeforeCaret picks its
  // position the same way, so the two texts meet at the caret.
  int32_t i = caret->caretIndex != -1 ? caret->caretIndex : caret->caretOffset;
  int32_t written = 0;
  for (int32_t guard = 0; l != nullptr && written < size && guard < kMaxLines; ++guard) {
    for (; i < l->getCount() && written < size; ++i) buffer[written++] = shownUnit(l->getAt(i));
    l = l->nextInFlow();
    i = 0;
  }
  return written > 0 ? 1 : 0;
}

// Works in two passes: back through the lines to find where the text starts, then forward to copy
// it in reading order. Near the document's start it gives what there is. The buffer needs size + 1
// units for the terminator.
int32_t KwpView::getTextBeforeCaret(uint16_t* buffer, int32_t size) {
  if (buffer == nullptr || size < 1 || caret == nullptr || caret->caretLine == nullptr) return 0;
  KwpLine* end = caret->caretLine;
  const int32_t endIndex = caret->caretIndex != -1 ? caret->caretIndex : caret->caretOffset;
  // The start lies size characters before the caret.
  int32_t want = size;
  KwpLine* l = end;
  int32_t from = endIndex;
  // With size 5 and the caret at index 2, two characters come from its line and three are still
  // wanted. If the line before holds 10, copying starts there at 10 - 3 = 7 and takes 7, 8 and 9,
  // then 0 and 1 of the caret's line.
  for (int32_t guard = 0; guard < kMaxLines; ++guard) {
    if (from >= want) {
      from -= want;
      want = 0;
      break;
    }
    want -= from;
    KwpLine* p = l->prevInFlow();
    if (p == nullptr) {
      from = 0;
      break;
    }
    l = p;
    from = p->getCount();
  }
  int32_t written = 0;
  for (int32_t guard = 0; l != nullptr && written < size && guard < kMaxLines; ++guard) {
    const int32_t to = l == end ? endIndex : l->getCount();
    for (int32_t i = from; i < to && written < size; ++i) buffer[written++] = shownUnit(l->getAt(i));
    if (l == end) break;
    l = l->nextInFlow();
    from = 0;
  }
  buffer[written] = 0;
  return written > 0 ? 1 : 0;
}

// ---- the first word of a selection, a link's text, a find match's context ----

namespace {

// Besides plain text, a field character counts when its 0x04 flag is set. Flagged text counts here
// too, unlike in shownUnit.
bool countsAsText(const KwpChar* c) {
  if (c == nullptr) return false;
  const uint8_t kind = c->getKind();
  return kind == kKwpCharText || (kind == kKwpCharField && (c->getFlags() & 0x04) != 0);
}

void appendUnit(std::vector<KrChar>* out, uint16_t unit) { out->push_back(KrChar{unit}); }

// The ends of the caret's text selection in reading order: false when the
// caret holds no text selection.
bool OrderedTextSelection(const KwpCaret* caret, KwpLine** a, int32_t* ao, KwpLine** c, int32_t* co) {
  if (caret == nullptr || caret->mode != kKwpCaretText || caret->anchorLine == nullptr ||
      caret->caretLine == nullptr) {
    return false;
  }
  *a = caret->anchorLine;
  *ao = caret->anchorOffset;
  *c = caret->caretLine;
  *co = caret->caretOffset;
  int32_t ai = -1, ci = -1;
  // Puts the two ends in reading order through the out parameters, so callers can walk forward
  // from a to c whichever way the user selected. The indices only serve this call and are dropped.
  KwpLayoutCalls::orderPositions(a, ao, &ai, c, co, &ci);
  return true;
}

}  // namespace

// Appends the first word of the selection to out and leaves out unchanged when there is none.
// Leading blanks and non-text are skipped. A selection that starts inside a word yields only the
// rest of it.
void KwpView::getTouchedWord(KrString* out) {
  KwpLine *a = nullptr, *c = nullptr;
  int32_t ao = 0, co = 0;
  if (out == nullptr || !OrderedTextSelection(caret, &a, &ao, &c, &co)) return;
  std::vector<KrChar> word;
  int32_t seen = 0;
  auto take = [&](const KwpChar* ch) {
    // The null test inside countsAsText comes first, so the character is read only when it exists.
    // Anything that is not text ends the word, just as a space or a code 10 or 11 does.
    const bool ends = !countsAsText(ch) || (ch->code == 10 && ch->getKind() == kKwpCharText && ch->getFlags() == 1) ||
                      ch->code == 32 || ch->code == 10 || ch->code == 11;
    if (ends) return !word.empty();  // stops the walk once the word began
    appendUnit(&word, ch->code);
    return false;
  };
  bool done = false;
  int32_t guard = 0;
  // The end of a line does not end the word, so one wrapped over two lines is joined.
  for (KwpLine* l = a; l != nullptr && !done && guard < kMaxLines; l = l->nextInFlow(), ++guard) {
    // Once 15 characters have been examined, the selection's last line is not read, unless it is
    // also the first.
    if (l == c && l != a && seen >= 15) break;
    const int32_t from = l == a ? ao : 0;
    const int32_t to = l == c ? co : l->getCount();
    for (int32_t i = from; i < to && !done; ++i) {
      ++seen;
      done = take(l->getAt(i));
    }
    if (l == c) break;
  }
  if (!word.empty()) *out += KrString(word.data(), static_cast<uint32_t>(word.size()));
}

void KwpView::getHyperlinkText(KrString* out) {
  KwpLine *a = nullptr, *c = nullptr;
  int32_t ao = 0, co = 0;
  if (out == nullptr || !OrderedTextSelection(caret, &a, &ao, &c, &co)) return;
  // The link's text is the selection without what borders it that is no
  // text (marks, anchors, a trailing paragraph): the trimmed ends replace
  // the caret's when both are valid.
  KwpParaRange trimmed;
  KwpTextPos from, to;
  from.set(a, ao);
  to.set(c, co);
  trimmed.setEnds(from, to);
  if (trimmed.trimToText() && trimmed.start.isValid() && trimmed.end.isValid()) {
    a = trimmed.start.line;
    ao = trimmed.start.offset;
    c = trimmed.end.line;
    co = trimmed.end.offset;
  }
  std::vector<KrChar> text;
  int32_t examined = 0;
  bool normalEnd = true;
  KwpLine* last = a;
  int32_t guard = 0;
  for (KwpLine* l = a; l != nullptr && guard < kMaxLines; l = l->nextInFlow(), ++guard) {
    last = l;
    const int32_t from = l == a ? ao : 0;
    const int32_t to = l == c ? co : l->getCount();
    bool stop = false;
    for (int32_t i = from; i < to; ++i) {
      // Counts every character looked at, text or not. The walk stops at the 695th, and the text
      // is then treated as cut off, so its last unit is kept.
      if (++examined > 694) {
        normalEnd = false;
        stop = true;
        break;
      }
      const KwpChar* ch = l->getAt(i);
      // Text with flags 8 on a later line ends the link's text. Met at index 0, it still counts as
      // a normal end.
      if (l != a && ch->getKind() == kKwpCharText && ch->getFlags() == 8) {
        if (i != 0) normalEnd = false;
        stop = true;
        break;
      }
      if (countsAsText(ch)) appendUnit(&text, ch->code);
    }
    if (stop || l == c) break;
  }
  if (normalEnd && !text.empty()) {
    KwpLine* before = last->prevInFlow();
    if (before != nullptr && before->isParaEnd()) text.pop_back();
  }
  if (!text.empty()) *out += KrString(text.data(), static_cast<uint32_t>(text.size()));
}

// Gives the host the match with some of its paragraph around it as UTF-8, and in outOffset the
// match's place in that excerpt. The offset counts 16-bit units before conversion, not bytes, and
// is -1 on failure.
int32_t KwpView::getFindMatchContext(KwpLine* startLine, int32_t startOffset, KwpLine* endLine,
                                     int32_t endOffset, char* buffer, int32_t size, int32_t* outOffset) {
  if (outOffset != nullptr) *outOffset = -1;
  if (startLine == nullptr || endLine == nullptr || buffer == nullptr || size < 1) return 0;
  buffer[0] = 0;
  // The paragraph's characters in order, with the match's place in them.
  std::vector<uint16_t> para;
  KwpLine* first = startLine->getParaStart();
  KwpLine* lastLine = endLine->getParaEnd();
  if (first == nullptr || lastLine == nullptr) return 0;
  int32_t matchStart = -1, matchEnd = -1;
  int32_t guard = 0;
  for (KwpLine* l = first; l != nullptr && guard < kMaxLines; l = l->nextInFlow(), ++guard) {
    // The index runs one past the last character so that a match ending at the end of a line is
    // still located.
    for (int32_t i = 0; i <= l->getCount(); ++i) {
      if (l == startLine && i == startOffset) matchStart = static_cast<int32_t>(para.size());
      if (l == endLine && i == endOffset) matchEnd = static_cast<int32_t>(para.size());
      if (i == l->getCount()) break;
      const KwpChar* ch = l->getAt(i);
      if (countsAsText(ch)) para.push_back(ch->code);
    }
    if (l == lastLine) break;
  }
  // This also catches an end that was never met, since its -1 is less than any valid start.
  if (matchStart < 0 || matchEnd < matchStart) return 0;
  int32_t total = static_cast<int32_t>(para.size());
  if (total > 0 && (para[static_cast<size_t>(total) - 1] == 10 || para[static_cast<size_t>(total) - 1] == 11)) {
    --total;
  }
  const int32_t L = matchEnd - matchStart, B = matchStart, A = std::max(total - matchEnd, 0);
  int32_t from = 0, to = total;
  // Paragraphs of up to 100 units are given whole. Otherwise the match is centred: with 300 units
  // and a match at 120 to 130, each side gets 50 - 5 = 45, so the window is 75 to 175. An odd
  // length gives one unit less before the match. When one side is short, the other takes up its
  // unused room.
  if (B + L + A > 100) {
    const int32_t h = L / 2;
    const int32_t roomBefore = (L % 2 != 0 ? 49 : 50) - h, roomAfter = 50 - h;
    if (B <= roomBefore) {
      from = 0;
      to = std::min(total, matchEnd + std::max(100 - B - L, 0));
    } else if (A <= roomAfter) {
      to = total;
      from = std::max(0, matchStart - std::max(100 - A - L, 0));
    } else {
      from = std::max(0, matchStart - std::max(roomBefore, 0));
      to = std::min(total, matchEnd + std::max(roomAfter, 0));
    }
  }
  // Only a long match reaches this cap, because the window is never cut shorter than the match
  // itself. It is then shown from its start, up to 259 units.
  to = std::min(to, from + 259);
  if (outOffset != nullptr) *outOffset = matchStart - from;
  std::vector<uint16_t> window(para.begin() + from, para.begin() + std::max(from, to));
  window.push_back(0);
  const int32_t written = KrWideCharToMultiByte(65001, window.data(), static_cast<int32_t>(window.size()) - 1,
                                                buffer, size - 1);
  // One byte was held back for this terminator. The clamp keeps it inside the buffer whatever
  // count the conversion reports, and a count of 0 leaves an empty string.
  buffer[std::max(0, std::min(written, size - 1))] = 0;
  return 1;
}
