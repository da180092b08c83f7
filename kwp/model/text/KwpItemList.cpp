/*
 * Answers questions about the cells of one line and copies ranges of cells between lines. The
 * queries look at a cell's neighbours or scan for a kind and flags, and they answer 0, -1 or false
 * at the edges of the array instead of failing. Sizes passed to resize are in bytes, while indexes
 * and counts are in cells. copyRange is the one method here that changes an existing list's cells.
 */
#include "kwp/model/text/KwpItemList.h"

#include <cstring>
#include <initializer_list>

#include "kwp/base/KwpCharProps.h"

namespace {

// Covers Hangul jamo and syllables and the Han ideograph blocks; kana lies outside these ranges.
bool isCjk(uint16_t c) {
  return (c >= 0x3130 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FAF) ||
         (c >= 0xF900 && c <= 0xFAFF);
}

}  // namespace

// At the exact size: a document's lines are made once, and the headroom
// of a growing array would add a third to a line of prose.
KwpItemList::KwpItemList(int32_t count) {
  // A count of zero or less, or a failed allocation, leaves the list empty, so count() tells
  // whether the cells exist.
  if (count > 0 && resizeExact(static_cast<uint32_t>(count) * sizeof(KwpChar))) {
    std::memset(data(), 0, size());
  }
}

KwpItemList::~KwpItemList() { resize(0); }

uint16_t KwpItemList::nextTextCode(int32_t i) const {
  const KwpChar* c = cellAt(i + 1);
  return c != nullptr && c->isText() ? c->code : 0;
}

uint16_t KwpItemList::prevTextCode(int32_t i) const {
  if (i <= 0) return 0;
  const KwpChar* c = cellAt(i - 1);
  return c != nullptr && c->isText() ? c->code : 0;
}

int32_t KwpItemList::findKind(int32_t from, int32_t to, uint8_t kind, uint8_t flags) const {
  int32_t n = static_cast<int32_t>(count());
  // A range that ends past the array is refused as a whole, not shortened. Flags must match
  // exactly, so extra bits make a cell fail.
  if (from < 0 || from >= n || to > n) return -1;
  for (int32_t i = from; i < to; ++i) {
    const KwpChar* c = elementAt(static_cast<uint32_t>(i));
    if (c->getKind() == kind && c->getFlags() == flags) return i;
  }
  return -1;
}

int32_t KwpItemList::countMarkers(uint16_t* outFirst, uint16_t* outLast) const {
  int32_t found = 0;
  for (uint32_t i = 0; i < count(); ++i) {
    const KwpChar* c = elementAt(i);
    if (c->getKind() != kKwpCharMark || c->getFlags() != 1) continue;
    // Both outputs stay untouched when no marker is found, so the caller must check the count or
    // set them beforehand.
    if (found == 0 && outFirst != nullptr) *outFirst = c->code;
    if (outLast != nullptr) *outLast = c->code;
    ++found;
  }
  return found;
}

int32_t KwpItemList::copyRange(const KwpItemList* from, int32_t begin, int32_t end, bool append) {
  if (from == nullptr || begin >= end || begin < 0) return 0;
  int32_t available = static_cast<int32_t>(from->count());
  // The end is cut to the source: cells 2 to 10 of a 5-cell list give n = 3.
  if (end > available) end = available;
  if (begin >= end) return 0;
  int32_t n = end - begin;
  uint32_t start = append ? count() : 0;
  // Read from a copy when source and destination share storage.
  KwpChar* src = from->elementAt(static_cast<uint32_t>(begin));
  KrTypedArray<KwpChar> tmp;
  // The resize below may move or cut the storage that src points into, so a shared source is read
  // from a private copy.
  if (from == this || sharesWith(*from)) {
    tmp.duplicate(reinterpret_cast<const uint8_t*>(src), static_cast<uint32_t>(n) * 4u);
    src = tmp.elementAt(0);
  }
  if (!resize((start + static_cast<uint32_t>(n)) * sizeof(KwpChar))) return 0;
  std::memmove(elementAt(start), src, static_cast<size_t>(n) * sizeof(KwpChar));
  return n;
}

bool KwpItemList::isBetweenCjk(int32_t i) const {
  int32_t n = static_cast<int32_t>(count());
  if (i <= 0 || i >= n - 1) return false;
  for (int32_t k : {i - 1, i + 1}) {
    const KwpChar* c = elementAt(static_cast<uint32_t>(k));
    // One CJK neighbour on either side is enough here, unlike isBetweenLatin, which needs both.
    if (c->isPlainText() && isCjk(c->code)) return true;
  }
  return false;
}

bool KwpItemList::isBetweenLatin(int32_t i) const {
  int32_t n = static_cast<int32_t>(count());
  if (i <= 0 || i >= n - 1) return false;
  const KwpChar* a = elementAt(static_cast<uint32_t>(i - 1));
  const KwpChar* b = elementAt(static_cast<uint32_t>(i + 1));
  // Code 33 as the lower bound keeps a space from counting as a neighbour.
  return a->isPlainText() && b->isPlainText() && a->code >= 33 && a->code <= 143 && b->code >= 33 &&
         b->code <= 143;
}
