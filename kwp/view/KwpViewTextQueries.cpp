// The text the host reads around the caret: the selected text and the
// characters just after and before the caret.
#include <algorithm>
#include <cstring>

#include "kwp/KwpCaret.h"
#include "kwp/KwpChar.h"
#include "kwp/KwpDoc.h"
#include "kwp/KwpLine.h"
#include "kwp/KwpParaRange.h"
#include "kwp/view/KwpView.h"

namespace {

constexpr int32_t kMaxLines = 1 << 22;

// What the host sees of a character next to the caret: its code, or a
// space for anything that is not plain text.
uint16_t shownUnit(const KwpChar* c) {
  return c->getKind() != kKwpCharText || c->getFlags() != 0 ? uint16_t{32} : c->code;
}

}  // namespace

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

int32_t KwpView::getTextAfterCaret(uint16_t* buffer, int32_t size) {
  if (buffer == nullptr || size < 1 || caret == nullptr || caret->caretLine == nullptr) return 0;
  std::memset(buffer, 0, static_cast<size_t>(size + 1) * sizeof(uint16_t));
  KwpLine* l = caret->caretLine;
  int32_t i = caret->caretIndex != -1 ? caret->caretIndex : caret->caretOffset;
  int32_t written = 0;
  for (int32_t guard = 0; l != nullptr && written < size && guard < kMaxLines; ++guard) {
    for (; i < l->getCount() && written < size; ++i) buffer[written++] = shownUnit(l->getAt(i));
    l = l->nextInFlow();
    i = 0;
  }
  return written > 0 ? 1 : 0;
}

int32_t KwpView::getTextBeforeCaret(uint16_t* buffer, int32_t size) {
  if (buffer == nullptr || size < 1 || caret == nullptr || caret->caretLine == nullptr) return 0;
  KwpLine* end = caret->caretLine;
  const int32_t endIndex = caret->caretIndex != -1 ? caret->caretIndex : caret->caretOffset;
  // The start lies size characters before the caret.
  int32_t want = size;
  KwpLine* l = end;
  int32_t from = endIndex;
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
