/*
 * Reads and changes text cells through the pooled records their propIndex names. Member calls look
 * in the current document's pool, while the free functions at the end use the pool of the document
 * passed in, so both read an index alike only when that document is current. Setters alter a copy
 * of the shared record and let the pool find or add it, which leaves other cells with the old
 * index unchanged. The tests combine the record's kind and flags with the cell's code.
 */
#include "kwp/model/text/KwpChar.h"

#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpCharPropsPool.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/base/KwpModelLinks_p.h"

namespace {

const KwpCharProps& staticDefault() {
  static const KwpCharProps kDefault;
  return kDefault;
}

KwpCharPropsPool* currentPool() { return KwpLinkCharPool(KwpLinkCurrentDoc()); }

// A field cell counts as text only with flag bit 2: flags 0x44 pass, 0x41 (a start mark) do not.
bool isTextLike(uint8_t kind, uint8_t flags) {
  return kind == kKwpCharText || (kind == kKwpCharField && (flags & 0x04) != 0);
}

}  // namespace

const KwpCharProps& KwpChar::recordIn(const KwpCharPropsPool* pool, uint16_t index) {
  return pool != nullptr ? pool->recordAt(index) : staticDefault();
}

const KwpCharProps& KwpChar::record() const { return recordIn(currentPool(), propIndex); }

uint8_t KwpChar::getKind() const { return record().kind; }
uint8_t KwpChar::getFlags() const { return record().kindFlags; }

// A base record that already fits is shared without a pool search. With no pool, a differing kind
// or flag byte leaves propIndex as it was, and only code changes.
void KwpChar::set(uint16_t newCode, uint16_t baseIndex, uint8_t kind, uint8_t flags) {
  KwpCharPropsPool* pool = currentPool();
  const KwpCharProps& base = recordIn(pool, baseIndex);
  if (base.kind == kind && base.kindFlags == flags) {
    propIndex = baseIndex;
  } else if (pool != nullptr) {
    KwpCharProps copy;  // reset, then copy: zero gaps
    copy.copy(base);
    copy.kind = kind;
    copy.kindFlags = flags;
    propIndex = pool->findOrAdd(copy);
  }
  code = newCode;
}

uint16_t KwpChar::setKindAndFlags(uint8_t kind, uint8_t flags) {
  KwpCharPropsPool* pool = currentPool();
  const KwpCharProps& r = recordIn(pool, propIndex);
  if ((r.kind == kind && r.kindFlags == flags) || pool == nullptr) return propIndex;
  // The change goes into a private copy because r may be the record of many other cells.
  KwpCharProps copy(r);
  copy.kind = kind;
  copy.kindFlags = flags;
  propIndex = pool->findOrAdd(copy);
  return propIndex;
}

void KwpChar::setKind(uint8_t kind) { setKindAndFlags(kind, getFlags()); }
void KwpChar::setFlags(uint8_t flags) { setKindAndFlags(getKind(), flags); }

bool KwpChar::isText() const {
  const KwpCharProps& r = record();
  return isTextLike(r.kind, r.kindFlags);
}

bool KwpChar::isPlainText() const {
  const KwpCharProps& r = record();
  return r.kind == kKwpCharText && (r.kindFlags == 0 || r.kindFlags == 1);
}

bool KwpChar::isMarkedText() const {
  const KwpCharProps& r = record();
  return r.kind == kKwpCharText && r.kindFlags == 8;
}

// Code 128 is a space only when the flag byte is exactly 1; 129 to 131 are spaces under any flags.
bool KwpIsSpaceCode(uint16_t c, uint8_t flags) {
  return c == 32 || (c >= 9 && c <= 12) || (c == 128 && flags == 1) || (c >= 129 && c <= 131);
}

bool KwpIsWordBreakCode(uint16_t c, uint8_t flags) {
  if (KwpIsSpaceCode(c, flags)) return true;
  switch (c) {
    case '?':
    case '"':
    case '.':
    case ',':
    case ':':
    case ';':
    case '!':
    case '(':
    case ')':
    case '[':
    case ']':
    case '{':
    case '}':
    case '<':
    case '>':
    case 0x3001:
    case 0x3002:  // ideographic comma and full stop
    case 0x300C:
    case 0x300D:
    case 0x300E:
    case 0x300F:  // corner brackets
    case 0xFF0C:
    case 0xFF0E:
    case 0xFF1A:
    case 0xFF1B:
    case 0xFF1F:
    case 0xFF01:
    case 0x2018:
    case 0x2019:
    case 0x201C:
    case 0x201D:
      return true;
    default:
      return false;
  }
}

// Cells that are not text-like, such as marks and object anchors, answer true whatever their code,
// so they separate the text around them. The simple test accepts 9, 10, 11 and 32; code 12 needs
// the full one.
bool KwpChar::isTextKind(bool simple) const {
  const KwpCharProps& r = record();
  if (!isTextLike(r.kind, r.kindFlags)) return true;
  if (simple) return code == 32 || code == 9 || code == 10 || code == 11;
  return KwpIsSpaceCode(code, r.kindFlags);
}

bool KwpChar::isWordBreak(bool simple) const {
  const KwpCharProps& r = record();
  if (!isTextLike(r.kind, r.kindFlags)) return true;
  if (simple) return code == 32 || code == 9 || code == 10 || code == 11;
  return KwpIsWordBreakCode(code, r.kindFlags);
}

// Only code is written, as the low 16 bits of the frame's id; giving the cell its object kind is
// left to the caller.
void KwpChar::attachFrame(KwpDoc* doc, KwpFrame* frame) {
  if (doc == nullptr || frame == nullptr) return;
  KwpFrameList* list = KwpLinkFloatFrames(doc);
  if (list == nullptr) return;
  list->insertByOrder(frame, kKwpOrderAppend);
  code = static_cast<uint16_t>(frame->m_nId);
}

bool KwpIsSameFontRun(KwpDoc* doc, const KwpChar* a, const KwpChar* b) {
  if (a == nullptr || b == nullptr) return false;
  if (a->propIndex == b->propIndex) return true;
  // With a null pool both lookups give the static default, so two cells with different indices
  // still compare equal.
  KwpCharPropsPool* pool = KwpLinkCharPool(doc);
  const KwpCharProps& ra = KwpChar::recordIn(pool, a->propIndex);
  const KwpCharProps& rb = KwpChar::recordIn(pool, b->propIndex);
  const uint16_t bits = kKwpStyleBold | kKwpStyleItalic | kKwpStyleSuperscript | kKwpStyleSubscript;
  return ra.latinFont == rb.latinFont && ra.altSize == rb.altSize &&
         (ra.style & bits) == (rb.style & bits);
}

bool KwpHasCharFlag(KwpDoc* doc, const KwpChar* cell) {
  if (cell == nullptr) return false;
  KwpCharPropsPool* pool = KwpLinkCharPool(doc);
  if (pool == nullptr) return false;
  return (pool->recordAt(cell->propIndex).extFlags & kKwpExtRightToLeft) != 0;
}

KwpFrame* KwpFindFrameById(const KwpChar* cell, KwpDoc* doc) {
  if (cell == nullptr || doc == nullptr) return nullptr;
  KwpFrameList* lists[2] = {KwpLinkFloatFrames(doc), KwpLinkExtraFrames(doc)};
  for (KwpFrameList* list : lists) {
    if (list == nullptr) continue;
    // The cell's kind is not checked here: a text cell 'A' would look for frame 65, so callers
    // pass object cells.
    if (KwpFrame* f = list->findById(cell->code)) return f;
  }
  return nullptr;
}
