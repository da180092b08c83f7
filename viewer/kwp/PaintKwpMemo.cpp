/*
 * Keeps memos attached to stretches of text: the memo's text, author and date sit in the
 * document's memo list, and a pair of invisible-kind cells carrying the memo's id marks the start
 * and end in the lines. Inserting and deleting edit that pair, record it for undo, then relayout,
 * notify the host and redraw, in that order. Text passes in and out as UTF-8 and is held as
 * UTF-16. Lookups work from an id, a screen point or the caret, and for several calls the id -1
 * stands for the caret. The active memo id and the show switch live in the document, so they are
 * shared by these calls.
 */
#include "viewer/kwp/PaintKwpMemo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "common/text/KrCodePage.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/base/KwpMemo.h"
#include "kwp/base/KwpMemoList.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/model/undo/KwpUndoFormat.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/layout/KwpFrameSearch.h"
#include "kwp/layout/KwpLineEdit.h"
#include "kwp/layout/KwpRelayout.h"
#include "kwp/layout/KwpTextPositions.h"
#include "kwp/model/caret/KwpView.h"
#include "platform/BTime.h"
#include "viewer/state/KrDocView.h"
#include "viewer/host/KrHostCallPosters.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/kwp/PaintKwp_p.h"

using namespace paintkwp;

namespace {

// The host hears of memos: 1 present, 2 removed, 3 its text changed.
void Notify(int32_t what, int32_t id) { PostCoreNotify2(what, id); }

bool ReadOnly(const KwpDoc* doc) { return (doc->m_flags[1] & 0x08) != 0; }

// The local time as a memo's date, "YYYY-MM-DDTHH:MM:SS".
KrString NowAsDate() {
  // The weekday is fetched only because the call fills it; the text leaves it out. The fields are
  // zero-padded, so month 3 gives "03" and a four-digit year makes 19 characters, well within the
  // buffer.
  int y = 0, mo = 0, d = 0, wd = 0, h = 0, mi = 0, s = 0;
  BGetSystemTime(&y, &mo, &d, &wd, &h, &mi, &s);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", y, mo, d, h, mi, s);
  return KrString(text);
}

// Null, empty or unconvertible input and a failed allocation each give an empty string, so callers
// need no error path. At most 1 << 20 bytes of the input are read.
KrString FromUtf8(const char* utf8) {
  KrString s;
  if (utf8 == nullptr || *utf8 == 0) return s;
  const size_t bytes = strnlen(utf8, 1 << 20);
  std::vector<uint16_t> units;
  try {
    // One unit per byte is enough: UTF-8 never yields more UTF-16 units than it has bytes (a
    // four-byte character becomes two units).
    units.assign(bytes + 1, 0);
  } catch (const std::bad_alloc&) {
    return s;
  }
  const int32_t n = KrMultiByteToWideChar(kKrCodePageUtf8, utf8, static_cast<int32_t>(bytes), units.data(),
                                          static_cast<int32_t>(bytes + 1));
  if (n > 0) s.setUnicodeCodes(units.data(), n);
  return s;
}

// UTF-8 of a string into a buffer of `size` bytes, never half a character.
void ToUtf8(const KrString& s, char* buffer, int32_t size) {
  if (buffer == nullptr || size < 1) return;
  // The buffer is terminated before anything else, so an empty string or a buffer of one byte
  // still gives valid text.
  buffer[0] = 0;
  if (s.length() <= 0 || size < 2) return;
  const auto* units = reinterpret_cast<const uint16_t*>(s.unicode());
  KrWideCharToMultiByte(kKrCodePageUtf8, units, s.length(), buffer, size);
  buffer[size - 1] = 0;
  // A full buffer is the only sign that the text may have been cut, so the tail is checked just
  // then. Text that fits exactly also comes here and is kept, because its last character is
  // complete.
  size_t n = strnlen(buffer, static_cast<size_t>(size));
  if (n + 1 >= static_cast<size_t>(size)) {
    // A cut: back to the start of the character it split.
    size_t k = n;
    while (k > 0 && (static_cast<uint8_t>(buffer[k - 1]) & 0xC0) == 0x80) --k;
    if (k > 0 && (static_cast<uint8_t>(buffer[k - 1]) & 0xC0) == 0xC0) {
      const uint8_t lead = static_cast<uint8_t>(buffer[k - 1]);
      // The lead byte tells how long the character should be. With size 6 and two three-byte
      // characters, five bytes remain: k stops at 4, the lead is at index 3, 5 - 3 = 2 is less
      // than 3, and n drops to 3, leaving the first character whole.
      const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      if (n - (k - 1) < need) n = k - 1;
    }
    buffer[n] = 0;
  }
}

// Bytes the string takes in UTF-8, without a terminator.
int32_t Utf8Length(const KrString& s) {
  if (s.length() <= 0) return 0;
  const auto* units = reinterpret_cast<const uint16_t*>(s.unicode());
  int32_t n = 0;
  for (int32_t i = 0; i < s.length(); ++i) {
    const uint16_t u = units[i];
    if (u < 0x80) {
      n += 1;
    } else if (u < 0x800) {
      n += 2;
    } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.length()) {
      // A high surrogate and the unit after it form one four-byte character, so both are consumed.
      // "A" followed by such a pair counts 1 + 4 = 5. A high surrogate at the very end has no
      // partner and counts three.
      n += 4;
      ++i;
    } else {
      n += 3;
    }
  }
  return n;
}

// The memo at the caret (a plain caret or a range's start), -1 when none.
int32_t MemoAtCaret(KwpDoc* doc) {
  const KwpCaret& c = doc->m_caret;
  if (c.mode != kKwpCaretInsert && c.mode != kKwpCaretText) return -1;
  KwpTextPos at;
  if (c.mode == kKwpCaretText && c.anchorLine != nullptr) {
    KwpLine* a = c.anchorLine;
    int32_t ai = c.anchorOffset;
    KwpLine* b = c.caretLine;
    int32_t bi = c.caretOffset;
    // The anchor may lie after the caret when the range was selected backwards; ordering puts the
    // start in a.
    KwpLayout::orderPositions(&a, &ai, &b, &bi, nullptr, nullptr);
    at.set(a, ai);
  } else {
    at.set(c.caretLine, c.caretOffset);
  }
  return at.enclosingMemoId();
}

void Refresh(KrDocView* view, KwpDoc* doc) {
  RequestFullRedraw(doc);
  UpdateScreen_KWP(view, 1, 0, 0, 0, 0, 0);
}

}  // namespace

int32_t IsShowMemo_KWP() {
  const KwpDoc* doc = KwpDoc::current();
  return doc != nullptr && doc->m_bShowMemos != 0 ? 1 : 0;
}

int32_t SetShowMemo_KWP(KrDocView* view, int32_t show) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return 0;
  doc->m_bShowMemos = show != 0 ? 1 : 0;
  Refresh(view, doc);
  return 1;
}

// Returns the new memo's id, or -1. A selection gets the anchors around it; a plain caret gets
// both at the same place, one behind the other.
int32_t InsertMemo_KWP(KrDocView* view, const char* utf8) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return -1;
  EnsureEditing_KWP(view, doc);
  if (ReadOnly(doc)) return -1;
  KwpCaret& caret = doc->m_caret;
  if ((caret.mode != kKwpCaretInsert && caret.mode != kKwpCaretText) || caret.caretLine == nullptr) return -1;
  KwpLine* a = caret.caretLine;
  int32_t ai = caret.caretOffset;
  KwpLine* b = a;
  int32_t bi = ai;
  if (caret.mode == kKwpCaretText && caret.anchorLine != nullptr) {
    a = caret.anchorLine;
    // Without a selection a and b stay the same position.
    ai = caret.anchorOffset;
    KwpLayout::orderPositions(&a, &ai, &b, &bi, nullptr, nullptr);
  }
  KwpMemo* memo = nullptr;
  try {
    memo = new KwpMemo(FromUtf8(utf8));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  memo->date = NowAsDate();
  bool stored = false;
  const int32_t id = doc->m_memos.insertWithLowestFreeId(memo, &stored);
  if (!stored) {
    // The list did not take the memo, so it is still owned here.
    delete memo;
    return -1;
  }
  // The end anchor first, so the start's place holds.
  const KwpChar* look = b->getAt(std::min(bi, b->getCount() - 1));
  // The anchors borrow the character properties of the cell at the end position. At the line's end
  // there is no such cell, so the index is clamped to the last one.
  const uint16_t base = look != nullptr ? look->propIndex : 0;
  KwpChar endCell{0, 0}, startCell{0, 0};
  // Both cells carry the memo id as their code; the flag tells them apart, 1 for the start and 2
  // for the end.
  endCell.set(static_cast<uint16_t>(id), base, kKwpCharMemo, 2);
  startCell.set(static_cast<uint16_t>(id), base, kKwpCharMemo, 1);
  if (KwpLayout::insertChar(doc, b, bi, endCell, false) == 0) return -1;
  KwpLayout::insertChar(doc, a, ai, startCell, false);
  // On a shared line the start cell pushes the end cell one place on. For a selection from 3 to 7
  // the end goes in at 7, the start at 3, the end then stands at 8 and the caret goes to 9.
  const int32_t endIndex = a == b ? bi + 1 : bi;
  if (!KwpUndoFormat::recordingOff()) {
    KwpUndoCharPair* pair = KwpUndoManager::captureCharPair(doc, a, ai, b, endIndex);
    // If the pair cannot be captured or recorded, the undo data is reset, since older steps would
    // no longer match the text.
    if (pair == nullptr || !doc->m_undo.record(kKwpUndoMarkerPairInserted, pair)) doc->m_undo.resetUndoData();
  }
  caret.setLine(b, std::min(endIndex + 1, b->getCount()), kKwpCaretInsert, true, false);
  KwpLayout::relayoutPendingLines(doc, a, 8);
  doc->setModified(true);
  Notify(1, id);
  Refresh(view, doc);
  return id;
}

// Replaces the text of memo id, or of the memo at the caret for -1, and returns the id used, or -1
// when there is none. It does not redraw.
int32_t SetMemoString_KWP(int32_t id, const char* utf8) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr) return -1;
  if (id == -1) id = MemoAtCaret(doc);
  if (id < 0) return -1;
  KwpMemo* memo = doc->m_memos.findById(id);
  if (memo == nullptr) return -1;
  const bool previous = doc->m_undo.setGrouping(true);
  // This must come before setText, while the memo still holds its old text.
  if (!KwpUndoFormat::recordingOff() && !doc->m_undo.recordMemo(doc, id)) doc->m_undo.resetUndoData();
  memo->setText(FromUtf8(utf8));
  // Restores the caller's grouping state instead of switching it off, so an outer group stays
  // open.
  doc->m_undo.setGrouping(previous);
  doc->setModified(true);
  Notify(3, id);
  return id;
}

int32_t DeleteMemo_KWP(KrDocView* view, int32_t id) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return 0;
  EnsureEditing_KWP(view, doc);
  if (ReadOnly(doc)) return 0;
  if (id == -1) id = MemoAtCaret(doc);
  if (id < 0 || doc->m_memos.findById(id) == nullptr) return 0;
  KwpTextPos s, e;
  // Both anchors must be found before anything is touched.
  if (doc->findMemoRange(id, &s, &e) != 1 || s.line == nullptr || e.line == nullptr) return 0;
  // The end's place counts with the start in the text.
  KwpUndoCharPair* pair =
      KwpUndoFormat::recordingOff() ? nullptr : KwpUndoManager::captureCharPair(doc, s.line, s.offset, e.line, e.offset);
  // The end first, so the start's place holds.
  if (KwpLayout::extractChars(e.line, e.offset, 1, nullptr, true) == 0) {
    // Nothing was removed and the pair has not been handed to the undo manager, so it is freed
    // here.
    delete pair;
    return 0;
  }
  KwpLayout::extractChars(s.line, s.offset, 1, nullptr, true);
  if (pair != nullptr && !doc->m_undo.record(kKwpUndoMarkerPairRemoved, pair)) doc->m_undo.resetUndoData();
  // A null pair while recording is on means the capture failed, which is different from recording
  // being off.
  if (pair == nullptr && !KwpUndoFormat::recordingOff()) doc->m_undo.resetUndoData();
  KwpCaret& caret = doc->m_caret;
  caret.setLine(s.line, std::min(s.offset, s.line->getCount()), kKwpCaretInsert, true, false);
  // The active id must not go on naming a memo that has left the text.
  if (doc->m_nMemoId == id) doc->m_nMemoId = -1;
  KwpLayout::relayoutPendingLines(doc, s.line, 8);
  doc->setModified(true);
  Notify(2, id);
  Refresh(view, doc);
  return 1;
}

// The size includes the terminator, so a buffer of this length lets GetMemoString_KWP return the
// text uncut. An unknown id gives -1.
int32_t GetMemoBufferLength_KWP(int32_t id) {
  KwpDoc* doc = KwpDoc::current();
  const KwpMemo* memo = doc != nullptr ? doc->m_memos.findById(id) : nullptr;
  return memo != nullptr ? Utf8Length(memo->text) + 1 : -1;
}

int32_t GetMemoString_KWP(int32_t id, char* buffer, int32_t size, char* second) {
  KwpDoc* doc = KwpDoc::current();
  const KwpMemo* memo = doc != nullptr ? doc->m_memos.findById(id) : nullptr;
  if (size < 1 || memo == nullptr || buffer == nullptr) return 0;
  ToUtf8(memo->text, buffer, size);
  // The author's buffer has no size parameter: second must have room for 256 bytes.
  if (second != nullptr) ToUtf8(memo->author, second, 256);
  return 1;
}

int32_t GetMemoIdAtPoint_KWP(KrDocView* view, int32_t x, int32_t y) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr) return -1;
  // The point (-1, -1) asks for the memo at the caret and needs no view.
  if (x == -1 && y == -1) return MemoAtCaret(doc);
  KwpView& kv = doc->m_view;
  int32_t number = 0;
  KwpPage* page = kv.findPageAtPoint(x, y, true, &number, true);
  if (page == nullptr || view == nullptr) return -1;
  KrPoint p(x, y);
  kv.screenToDocPoint(page, &p);
  KwpFrameList* ring = page->bodyRing();
  for (KwpFrame* f = ring != nullptr ? ring->first() : nullptr; f != nullptr; f = ring->next(f)) {
    const uint8_t t = f->m_nType;
    if (t != kKwpFrameBody && t != kKwpFrameTable && t != kKwpFrameCell) continue;
    if (!kv.hitTestFrame(f, p.x, p.y)) continue;
    KwpTextPos at;
    if (kv.hitTestFrameText(f, p.x, p.y, &at) == 0) continue;
    // The first frame whose text is hit decides, even when the answer is -1; later frames are not
    // tried.
    return at.enclosingMemoId();
  }
  return -1;
}

int32_t GetActiveMemoId_KWP() {
  const KwpDoc* doc = KwpDoc::current();
  return doc != nullptr ? doc->m_nMemoId : -1;
}

int32_t SetActiveMemo_KWP(KrDocView* view, int32_t id) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return 0;
  // -1 is accepted without a lookup and clears the active memo.
  if (id != -1 && doc->m_memos.findById(id) == nullptr) return 0;
  doc->m_nMemoId = id;
  Refresh(view, doc);
  return 1;
}

namespace {

// Where the previous/next search starts for a memo id (its start anchor)
// or, for -1, the caret.
bool SearchStart(KwpDoc* doc, int32_t id, bool previous, KwpTextPos* at) {
  if (id != -1) {
    KwpTextPos s, e;
    if (doc->m_memos.findById(id) == nullptr || doc->findMemoRange(id, &s, &e) != 1 || s.line == nullptr) {
      return false;
    }
    *at = s;
    return true;
  }
  const KwpCaret& c = doc->m_caret;
  if (c.mode == kKwpCaretInsert && c.caretLine != nullptr) {
    at->set(c.caretLine, c.caretOffset);
    return true;
  }
  if (c.mode == kKwpCaretText && c.caretLine != nullptr && c.anchorLine != nullptr) {
    KwpLine* a = c.anchorLine;
    int32_t ai = c.anchorOffset;
    KwpLine* b = c.caretLine;
    int32_t bi = c.caretOffset;
    KwpLayout::orderPositions(&a, &ai, &b, &bi, nullptr, nullptr);
    if (previous) {
      // A backward search starts from the later end of the range, whichever way it was selected.
      at->set(b, bi);
    } else {
      at->set(c.caretLine, 0);
    }
    return true;
  }
  // With no usable caret the search covers the document from its far end: backward from the end,
  // forward from the start.
  if (previous) return at->setToDocEnd(doc) != 0;
  return at->setToDocStart(doc) != 0;
}

}  // namespace

int32_t GetPrevMemoId_KWP(int32_t id) {
  KwpDoc* doc = KwpDoc::current();
  KwpTextPos at;
  if (doc == nullptr || !SearchStart(doc, id, true, &at)) return -1;
  return at.prevMemoStart(doc);
}

int32_t GetNextMemoId_KWP(int32_t id) {
  KwpDoc* doc = KwpDoc::current();
  KwpTextPos at;
  if (doc == nullptr || !SearchStart(doc, id, false, &at)) return -1;
  return at.nextMemoStart(doc);
}

int32_t GotoMemo_KWP(KrDocView* view, int32_t id) {
  KwpDoc* doc = KwpDoc::current();
  // Here -1 does not stand for the caret; it is refused.
  if (doc == nullptr || view == nullptr || id == -1) return 0;
  if (!doc->m_caret.selectMemoRange(id, true, false, false)) return 0;
  Refresh(view, doc);
  return 1;
}

int32_t GetFirstMemoId_KWP(KrDocView* view) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr || view->m_nViewKind != 1) return -1;
  KwpTextPos at;
  if (at.setToDocStart(doc) == 0) return -1;
  const int32_t here = at.enclosingMemoId();
  if (here != -1) {
    // A memo that starts at the text's very start.
    const KwpChar* c = at.charAt();
    // Being inside a memo is not enough: the cell itself must be the start anchor, flag 1.
    if (c != nullptr && c->getKind() == kKwpCharMemo && (c->getFlags() & 1) != 0) return here;
  }
  return at.nextMemoStart(doc);
}

int32_t GetLastMemoId_KWP(KrDocView* view) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr || view->m_nViewKind != 1) return -1;
  KwpTextPos at;
  if (at.setToDocEnd(doc) == 0) return -1;
  // Moves past the last cell of the line, so the backward search takes in the whole line. at.line
  // is set only once setToDocEnd has succeeded.
  at.offset = at.line->getCount();
  return at.prevMemoStart(doc);
}
