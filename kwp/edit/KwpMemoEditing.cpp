// The helpers that editing needs around memos: memos from KS X 1001 text,
// list operations, the memos of pasted text, the host's memo notifications,
// the end anchor inside a table and the memo date text.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/text/KrCodePage.h"
#include "common/context/KrFileSystem.h"
#include "common/text/KrString.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/base/KwpEngineLinks.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/base/KwpMemo.h"
#include "kwp/base/KwpMemoList.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/base/KwpTextPos.h"

namespace {

// Passed to KrMultiByteToWideChar as the source code page of memo text.
constexpr int32_t kKscCodePage = 949;
// Lines one walk visits at most.
constexpr int32_t kMaxLines = 1 << 22;

// Bit 1 asks for a start anchor and bit 2 for an end anchor. One cell can carry both bits, a case
// adoptPastedMemos handles apart. A null cell is simply no anchor, so results of getAt can be
// passed straight in.
bool IsMemoCell(const KwpChar* c, uint8_t bit) {
  return c != nullptr && c->getKind() == kKwpCharMemo && (c->getFlags() & bit) != 0;
}

bool BearsText(uint8_t type) {
  return type == kKwpFrameBody || type == kKwpFrameTextBox || type == kKwpFrameCell || type == kKwpFrameNotes ||
         type == kKwpFrameHeader || type == kKwpFrameFooter;
}

// Removes cell i of the line (its x position too) and marks the line for
// layout.
void RemoveCell(KwpLine* line, int32_t i) {
  // The count is read before the resize, which takes a size in bytes. With 5 cells and i = 2, two
  // cells move down one place and 4 remain. The next cell then stands at index i, so a caller
  // walking the line must not advance after a removal.
  KwpItemList* cells = line->cells();
  const int32_t n = line->getCount();
  if (cells == nullptr || i < 0 || i >= n) return;
  KwpChar* d = cells->elementAt(0);
  std::memmove(d + i, d + i + 1, static_cast<size_t>(n - i - 1) * sizeof(KwpChar));
  cells->resize(static_cast<uint32_t>(n - 1) * sizeof(KwpChar));
  // The x positions can be fewer than the cells, so this index needs its own bounds check.
  if (i < static_cast<int32_t>(line->m_cellX.count()))
    line->m_cellX.eraseAt(static_cast<uint32_t>(i));
  line->setFlag(kKwpLineNeedsLayout, 1);
}

// Calls fn(id) for every end anchor from (a, ao) up to, not including,
// (b, bo), line by line along the flow.
template <typename Fn>
void ForEachEndAnchor(KwpLine* a, int32_t ao, KwpLine* b, int32_t bo, Fn fn) {
  int32_t guard = 0;
  // The start must not lie behind the end in the flow: if line b is never met, the walk runs on to
  // the end of the flow. When a and b are the same line, both offsets bound the one pass over it.
  for (KwpLine* l = a; l != nullptr && guard < kMaxLines; l = l->nextInFlow(), ++guard) {
    const int32_t from = l == a ? ao : 0;
    const int32_t to = l == b ? bo : l->getCount();
    for (int32_t i = from < 0 ? 0 : from; i < to && i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      if (IsMemoCell(c, 2)) fn(static_cast<int32_t>(c->code));
    }
    if (l == b) return;
  }
}

// Searches line `l` from `from` for the end anchor of `id`.
bool EndInLine(KwpLine* l, int32_t from, int32_t id, KwpTextPos* out) {
  // A negative start counts as 0. The output position is written only on a hit, so callers can
  // search line after line into the same variable.
  for (int32_t i = from < 0 ? 0 : from; i < l->getCount(); ++i) {
    const KwpChar* c = l->getAt(i);
    if (IsMemoCell(c, 2) && c->code == id) {
      out->set(l, i);
      return true;
    }
  }
  return false;
}

bool EndInCell(KwpCell* cell, KwpLine* fromLine, int32_t fromOffset, int32_t id, KwpTextPos* out) {
  KwpFrame* f = cell != nullptr ? cell->m_pFrame : nullptr;
  KwpLinkedText* text = f != nullptr && BearsText(f->m_nType) ? f->linkedText() : nullptr;
  if (text == nullptr) return false;
  // Without a starting line the search is under way at once and covers the whole cell from offset
  // 0. With one, the lines before it are skipped and fromOffset applies to that line alone.
  bool started = fromLine == nullptr;
  int32_t guard = 0;
  for (KwpLine* l = text->first(); l != nullptr && guard < kMaxLines; l = text->nextInList(l), ++guard) {
    if (!started && l != fromLine) continue;
    const bool first = !started;
    started = true;
    // In a whole-cell search a line is passed over only when it lacks the memo-ends flag and is
    // not waiting for layout. A line that still needs layout is read cell by cell whatever that
    // flag says.
    if (fromLine == nullptr && l->getFlag(kKwpLineNeedsLayout) == 0 && l->getFlag(kKwpLineMemoEnds) == 0) continue;
    if (EndInLine(l, first ? fromOffset : 0, id, out)) return true;
  }
  return false;
}

std::string TwoDigits(int32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

// The decimal number of s: leading non-digits skipped, a '-' before the
// digits making it negative, reading stopping at the first non-digit.
bool ReadNumber(const std::string& s, int32_t* out) {
  size_t i = 0;
  bool negative = false;
  while (i < s.size() && (s[i] < '0' || s[i] > '9')) {
    // Only the last character before the digits decides the sign: "-5" gives -5, while "- 5" gives
    // 5.
    negative = s[i] == '-';
    ++i;
  }
  if (i == s.size()) return false;
  int64_t v = 0;
  // Reading also stops once the value has six digits, so it cannot overflow: "1234567" gives
  // 123456, which the range checks of parseDate then refuse.
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && v < 100000; ++i) v = v * 10 + (s[i] - '0');
  *out = static_cast<int32_t>(negative ? -v : v);
  return true;
}

}  // namespace

KwpMemo::KwpMemo(const char* kscText) {
  // setTextKsc writes nothing but the text, so the other members keep what clear() gives them.
  clear();
  setTextKsc(kscText);
}

void KwpMemo::setTextKsc(const char* bytes) {
  if (bytes == nullptr) {
    text = KrString();
    return;
  }
  // At most 1,048,576 bytes are read, which bounds the buffer below and keeps the length well
  // inside int32_t.
  const int32_t length = static_cast<int32_t>(strnlen(bytes, 1 << 20));
  // A character takes one or two bytes and becomes one unit, so one unit per byte is enough room.
  // The extra one also keeps the buffer from being empty when the text is.
  std::vector<uint16_t> units(static_cast<size_t>(length) + 1, 0);
  int32_t n = length > 0 ? KrMultiByteToWideChar(kKscCodePage, bytes, length, units.data(), length + 1) : 0;
  if (n <= 0 && length > 0) {
    // Without the platform's converter: the ASCII range is the same in KS X
    // 1001, any other character a white square.
    n = 0;
    for (int32_t i = 0; i < length; ++i) {
      const auto b = static_cast<uint8_t>(bytes[i]);
      if (b < 0x80) {
        units[static_cast<size_t>(n++)] = b;
      } else {
        units[static_cast<size_t>(n++)] = 0x25A1;
        // A high byte takes its follower along only if that is 0xA1 or above. The bytes 41 B0 A1
        // 42 thus become three units: 'A', the square and 'B'. A high byte at the very end becomes
        // a square by itself.
        if (i + 1 < length && static_cast<uint8_t>(bytes[i + 1]) >= 0xA1) ++i;  // the trail byte
      }
    }
  }
  KrString value;
  if (n > 0) value.setUnicodeCodes(units.data(), n);
  text = value;
}

// The caller owns the new memo and must delete it or hand it to a list. A null result means the
// allocation failed.
KwpMemo* KwpMemo::clone(const KwpMemo& source) {
  KwpMemo* memo = nullptr;
  try {
    memo = new KwpMemo();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  memo->copyFrom(source);
  return memo;
}

KrString KwpMemo::formatDate(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                             int32_t second) {
  // For example 2024, 3, 5, 9, 7, 2 gives "2024-03-05T09:07:02Z", the form parseDate reads. Values
  // are not range-checked here.
  const std::string s = std::to_string(year) + "-" + TwoDigits(month) + "-" + TwoDigits(day) + "T" +
                        TwoDigits(hour) + ":" + TwoDigits(minute) + ":" + TwoDigits(second) + "Z";
  return KrString(s.c_str());
}

KrString KwpMemo::currentDate() {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  KrGetSystemTime(&y, &mo, &d, &h, &mi, &s);
  // The month arrives counted from 0, while formatDate expects it from 1.
  return formatDate(y, mo + 1, d, h, mi, s);
}

bool KwpMemo::parseDate(const KrString& value, int32_t* year, int32_t* month, int32_t* day, int32_t* hour,
                        int32_t* minute, int32_t* second) {
  std::string t;
  // Characters outside ASCII become '?', which is neither a digit nor a separator, so they cannot
  // be mistaken for part of the date. Only the first 64 characters are looked at.
  for (int32_t i = 0; i < value.length() && i < 64; ++i) {
    const uint16_t u = value.at(i).ucs;
    t.push_back(u < 0x80 ? static_cast<char>(u) : '?');
  }
  const size_t tee = t.find('T');
  if (tee == std::string::npos) return false;
  const std::string date = t.substr(0, tee), time = t.substr(tee + 1);
  const size_t d1 = date.find('-');
  if (d1 == std::string::npos) return false;
  // Searching from two places past the first dash guarantees a month field of at least one
  // character. For "2024-03-05", d1 is 4 and d2 is 7.
  const size_t d2 = date.find('-', d1 + 2);
  if (d2 == std::string::npos) return false;
  const size_t t1 = time.find(':');
  if (t1 == std::string::npos) return false;
  const size_t t2 = time.find(':', t1 + 1);
  if (t2 == std::string::npos) return false;
  int32_t v[6];
  const std::string parts[6] = {date.substr(0, d1),  date.substr(d1 + 1, d2 - d1 - 1), date.substr(d2 + 1),
                                time.substr(0, t1), time.substr(t1 + 1, t2 - t1 - 1), time.substr(t2 + 1)};
  for (int i = 0; i < 6; ++i) {
    if (!ReadNumber(parts[i], &v[i])) return false;
  }
  if (v[0] < 1000 || v[0] > 9999 || v[1] < 1 || v[1] > 12 || v[2] < 1 || v[2] > 31 || v[3] < 0 || v[3] > 23 ||
      v[4] < 0 || v[4] > 59 || v[5] < 0 || v[5] > 59) {
    return false;
  }
  // ReadNumber skips leading characters that are not digits, so a zero has to be spelled "00" to
  // count. The seconds compare only their first two characters, because a "Z" may follow. The
  // outputs are written after this last check, so a refused text leaves the caller's values alone.
  if (v[3] == 0 && parts[3] != "00") return false;
  if (v[4] == 0 && parts[4] != "00") return false;
  if (v[5] == 0 && parts[5].substr(0, 2) != "00") return false;
  *year = v[0];
  *month = v[1];
  *day = v[2];
  *hour = v[3];
  *minute = v[4];
  *second = v[5];
  return true;
}

// This is the id in the last slot, which need not be the highest id in the list. An empty list or
// an empty last slot gives -1.
int32_t KwpMemoList::lastId() const {
  const KwpMemo* m = getCount() > 0 ? getAt(getCount() - 1) : nullptr;
  return m != nullptr ? m->id : -1;
}

bool KwpMemoList::removeById(int32_t id) {
  for (int32_t i = 0; i < getCount(); ++i) {
    const KwpMemo* m = getAt(i);
    if (m != nullptr && m->id == id) {
      // Out of its slot without deleting it; the later memos move up.
      takeAt(static_cast<uint32_t>(i));
      const int32_t n = getCount();
      // Each later memo is taken out before it is set one slot lower, so no pointer is ever held
      // by two slots. With ids 3, 5, 8 and 5 removed, 8 moves from slot 2 to slot 1 and the list
      // shrinks to two.
      for (int32_t k = i; k + 1 < n; ++k) setAt(static_cast<uint32_t>(k), takeAt(static_cast<uint32_t>(k + 1)));
      return resize(static_cast<uint32_t>(n - 1));
    }
  }
  return false;
}

bool KwpMemoList::deleteAll() {
  // Every slot is emptied before its memo is deleted, so the resize below meets no pointer to a
  // deleted memo. Deleting an empty slot's null does nothing.
  for (uint32_t i = 0; i < size(); ++i) delete static_cast<KwpMemo*>(takeAt(i));
  resize(0);
  return true;
}

// Pasted anchors still carry the ids of the memos they were copied from. Each start anchor gets a
// fresh copy of its memo under a free id, so the pasted text and the original do not share one
// memo.
void KwpDoc::adoptPastedMemos(KwpLinkedText* lines) {
  if (lines == nullptr) return;
  int32_t guard = 0;
  for (KwpLine* l = lines->first(); l != nullptr && guard < kMaxLines; l = lines->nextInList(l), ++guard) {
    if (l->getFlag(kKwpLineMemoStarts) == 0) continue;
    // The loop header does not advance: after RemoveCell the next cell already stands at i and
    // would be missed.
    for (int32_t i = 0; i < l->getCount();) {
      KwpChar* c = l->getAt(i);
      if (!IsMemoCell(c, 1)) {
        ++i;
        continue;
      }
      // The old id is kept because the start cell is overwritten, while the end anchor can be
      // found only by the old id.
      const int32_t old = c->code;
      const KwpMemo* source = m_memos.findById(old);
      KwpMemo* copy = source != nullptr ? KwpMemo::clone(*source) : nullptr;
      bool stored = false;
      const int32_t id = copy != nullptr ? m_memos.insertWithLowestFreeId(copy, &stored) : -1;
      // A copy the list did not take still belongs to this method and has to be deleted here.
      if (copy != nullptr && !stored) delete copy;
      if (!stored) {
        // Nothing to copy (the memo is not the document's) or no room: the
        // anchor goes, as one without its end would.
        RemoveCell(l, i);
        continue;
      }
      // One cell that is both start and end holds a single code, so there is no end to search for.
      if (IsMemoCell(c, 2)) {
        c->code = static_cast<uint16_t>(id);
        KwpNotifyHost(1, id);
        ++i;
        continue;
      }
      KwpTextPos end;
      end.set(l, i + 1);
      // The start takes the new id once its end is found, so both change together. If memo 4 is
      // pasted and 7 is the lowest free id, both pasted anchors become 7 and those in the original
      // text stay 4.
      if (end.findMemoEndInFlow(old, 0) != 0 && end.line != nullptr) {
        c->code = static_cast<uint16_t>(id);
        if (KwpChar* e = end.line->getAt(end.offset)) e->code = static_cast<uint16_t>(id);
        KwpNotifyHost(1, id);
        ++i;
      } else {
        RemoveCell(l, i);
      }
    }
  }
}

void KwpDoc::notifyMemosInSelection(const KwpCaret* caret) {
  if (caret == nullptr || caret->mode != kKwpCaretText || caret->anchorLine == nullptr || caret->caretLine == nullptr) {
    return;
  }
  ForEachEndAnchor(caret->anchorLine, caret->anchorOffset, caret->caretLine, caret->caretOffset,
                   [](int32_t id) { KwpNotifyHost(1, id); });
}

// The ids are read from the anchors in the lines, so this has to run while the removed text is
// still in place. The host gets code 2 here, where pasted and selected memos send code 1.
void KwpDoc::notifyMemosRemoved(KwpLine* startLine, KwpLine* endLine, int32_t startOffset, int32_t endOffset) {
  if (startLine == nullptr || endLine == nullptr) return;
  ForEachEndAnchor(startLine, startOffset, endLine, endOffset, [](int32_t id) { KwpNotifyHost(2, id); });
}

// Given a table, the whole of it is searched from its first cell. Given null, the search goes on
// from this position through the rest of the table around it. The position moves only when 1 is
// returned.
int32_t KwpTextPos::findMemoEndInTable(int32_t id, KwpFrame* table) {
  KwpTextPos found;
  if (table != nullptr) {
    KwpTable* t = table->m_nType == kKwpFrameTable ? table->table() : nullptr;
    if (t == nullptr) return 0;
    for (int32_t r = 0; r < t->getRowCount(); ++r) {
      KwpRow* row = t->getRowAt(r);
      for (int32_t c = 0; row != nullptr && c < row->getCellCount(); ++c) {
        if (EndInCell(row->getCellAt(c), nullptr, 0, id, &found)) {
          *this = found;
          return 1;
        }
      }
    }
    return 0;
  }
  KwpFrame* frame = line != nullptr ? line->ownerFrame() : nullptr;
  // A line outside a table cell has no following cells to search, so the result is 0.
  KwpCell* cell = frame != nullptr && frame->m_nType == kKwpFrameCell ? frame->m_pCell : nullptr;
  if (cell == nullptr || cell->m_pRow == nullptr) return 0;
  // The rest of this cell, then the following cells of the row and of the
  // following rows.
  KwpFrame* own = cell->m_pFrame;
  KwpLinkedText* text = own != nullptr ? own->linkedText() : nullptr;
  bool started = false;
  int32_t guard = 0;
  for (KwpLine* l = text != nullptr ? text->first() : nullptr; l != nullptr && guard < kMaxLines;
       l = text->nextInList(l), ++guard) {
    if (!started && l != line) continue;
    const bool first = !started;
    started = true;
    // Only the line of this position starts at the offset. The later lines of the cell are
    // searched from their first cell.
    if (EndInLine(l, first ? offset : 0, id, &found)) {
      *this = found;
      return 1;
    }
  }
  int32_t steps = 0;
  for (KwpCell* c = cell->nextCell(true); c != nullptr && steps < kMaxLines; c = c->nextCell(true), ++steps) {
    KwpFrame* f = c->m_pFrame;
    KwpLinkedText* t = f != nullptr && BearsText(f->m_nType) ? f->linkedText() : nullptr;
    int32_t g = 0;
    // Unlike EndInCell, this loop reads every line and does not consult the line flags.
    for (KwpLine* l = t != nullptr ? t->first() : nullptr; l != nullptr && g < kMaxLines; l = t->nextInList(l), ++g) {
      if (EndInLine(l, 0, id, &found)) {
        *this = found;
        return 1;
      }
    }
  }
  return 0;
}
