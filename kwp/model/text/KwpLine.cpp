/*
 * Holds one line of text and the walks that join lines into paragraphs and into the text flow. A
 * line knows its neighbours only through its owner, so an unlinked line is a flow of its own and
 * the walks end at it. Bit 0 of m_nFlags2 marks a line as pending for layout; the pending walks
 * find where layout has to begin again, and the mark methods set the bit. Paragraph indexes refer
 * to records in the document's pool, so a changed record is added to the pool and its new index is
 * stored in the lines.
 */
#include "kwp/model/text/KwpLine.h"

#include "common/geometry/KrMath.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpCharPropsPool.h"
#include "kwp/base/KwpLineWatch.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/base/KwpModelLinks_p.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/text/KwpParaPropsPool.h"

namespace {

// A text cell, or a field character that counts as text.
bool isTextLikeCell(const KwpChar* c) {
  uint8_t kind = c->getKind();
  return kind == kKwpCharText || (kind == kKwpCharField && (c->getFlags() & 0x04) != 0);
}

}  // namespace

// A new line is a ring of one, linked to itself, and starts as pending because m_nFlags2 is 1.
KwpLine::KwpLine()
    : m_pOwner(nullptr),
      m_pNext(this),
      m_pPrev(this),
      m_pCells(nullptr),
      m_nParaIndex(0),
      m_nParaStyleId(1),
      m_nTop(0),
      m_nExtentA(0),
      m_nExtentB(0),
      m_nIndentWidth(0),
      m_nFlags0(0),
      m_nFlags1(0),
      m_nFlags2(1),
      m_nFlags3(0),
      m_nGroupRef(0),
      m_nNumberingId(0),
      m_nStartX(0),
      m_nState(0),
      m_nAuxByte(0) {}

KwpLine::Extras* KwpLine::extras() {
  // Created on first use; the setters below skip this for a zero or null value, since the getters
  // already answer that without the record.
  if (m_pExtras == nullptr) m_pExtras = new Extras();
  return m_pExtras;
}

const KrTypedArray<int32_t>* KwpLine::runArray(int32_t k) const {
  if (m_pExtras == nullptr || k < 0 || k > 1 || m_pExtras->arrays[k].count() == 0) return nullptr;
  return &m_pExtras->arrays[k];
}

KrTypedArray<int32_t>* KwpLine::makeRunArray(int32_t k) {
  if (k < 0 || k > 1) return nullptr;
  return &extras()->arrays[k];
}

void KwpLine::setLayoutWord(int32_t word) {
  if (word == 0 && m_pExtras == nullptr) return;
  extras()->layoutWord = word;
}

void KwpLine::setTagWord(int32_t tag) {
  if (tag == 0 && m_pExtras == nullptr) return;
  extras()->tag = tag;
}

void KwpLine::clearRunArrays() {
  if (m_pExtras == nullptr) return;
  // When the arrays are the only content, the whole record goes, so pointers from runArray or
  // makeRunArray must not be kept across this call.
  if (m_pExtras->section == nullptr && m_pExtras->layoutWord == 0 && m_pExtras->tag == 0) {
    delete m_pExtras;
    m_pExtras = nullptr;
    return;
  }
  m_pExtras->arrays[0].resize(0);
  m_pExtras->arrays[1].resize(0);
}

void KwpLine::setSectionRecord(KwpSection* section) {
  if (section == nullptr && m_pExtras == nullptr) return;
  extras()->section = section;
}

KwpLine::KwpLine(const KwpLine& s) : KwpLine() {
  m_nParaIndex = s.m_nParaIndex;
  m_nParaStyleId = s.m_nParaStyleId;
  m_nTop = s.m_nTop;
  m_nExtentA = s.m_nExtentA;
  m_nExtentB = s.m_nExtentB;
  m_nFlags0 = s.m_nFlags0;
  m_nFlags1 = s.m_nFlags1;
  m_nFlags2 = s.m_nFlags2;
  // The copy does not inherit the section break (0x80) or the two spacing requests (0x10 and 0x20)
  // that applyContextSpacing works off. The cells, ring links, section record, tag and run arrays
  // stay with the source too.
  m_nFlags3 = static_cast<uint8_t>(s.m_nFlags3 & ~(0x10 | 0x20 | 0x80));
  m_nGroupRef = s.m_nGroupRef;
  setLayoutWord(s.layoutWord());
  m_nNumberingId = s.m_nNumberingId;
  m_nListNumber = s.m_nListNumber;
  m_bListRestart = s.m_bListRestart;
  m_nState = static_cast<uint16_t>(s.m_nState & ~0x20);
  m_nIndentWidth = 0;
  // Cell positions are worth copying only from a finished layout: the line must not be pending and
  // its positions must be marked valid.
  if (!needsLayout() && (m_nFlags2 & 0x04) != 0) m_cellX.duplicate(s.m_cellX);
}

KwpLine::~KwpLine() {
  // Work that holds the line across edits learns that it is gone.
  KwpLineWatch::removed(this);
  delete m_pCells;
  m_pCells = nullptr;
  m_cellX.clear();
  // The record is detached first, so getSection already answers null while the document drops the
  // line and the section is deleted.
  if (KwpSection* section = takeSectionRecord()) {
    KwpLinkRemoveSectionLine(KwpLinkCurrentDoc(), this);
    KwpLinkDeleteSection(section);
  }
  delete m_pExtras;
  m_pExtras = nullptr;
}

void KwpLine::setState(int b, bool on) {
  if (on) {
    m_nState = static_cast<uint16_t>(m_nState | (1u << b));
  } else {
    m_nState = static_cast<uint16_t>(m_nState & ~(1u << b));
  }
}

void KwpLine::setSectionBreak(bool on) {
  m_nFlags3 = static_cast<uint8_t>(on ? (m_nFlags3 | 0x80) : (m_nFlags3 & ~0x80));
}

namespace {

struct FlagField {
  int byte;  // 0-3
  int shift;
  int width;
};

bool flagField(int32_t selector, FlagField* out) {
  // Entry 0 is a filler so that selectors 1 to 15 index the table directly. Selector 6 is byte 0,
  // shift 6, width 2: m_nFlags0 = 0xC0 reads as 3, first and last line of a paragraph at once.
  static const FlagField kFields[16] = {
      {-1, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 4, 2}, {0, 6, 2}, {1, 0, 3},
      {2, 0, 1},  {2, 1, 1}, {2, 2, 1}, {2, 3, 1}, {3, 0, 1}, {3, 1, 1}, {1, 6, 1}, {1, 7, 1}};
  if (selector < 1 || selector > 15) return false;
  *out = kFields[selector];
  return true;
}

}  // namespace

int32_t KwpLine::getFlag(int32_t selector) const {
  FlagField f;
  if (!flagField(selector, &f)) return 0;
  const uint8_t bytes[4] = {m_nFlags0, m_nFlags1, m_nFlags2, m_nFlags3};
  return (bytes[f.byte] >> f.shift) & ((1 << f.width) - 1);
}

void KwpLine::setFlag(int32_t selector, int32_t value) {
  FlagField f;
  if (!flagField(selector, &f)) return;
  // For these selectors any non-zero value sets the bit; the others keep the low bits that fit. A
  // value of 2 therefore sets selector 8 but stores 0 in the one-bit selector 1.
  bool boolean = (selector >= 8 && selector <= 11) || selector == 14 || selector == 15;
  int32_t v = boolean ? (value != 0 ? 1 : 0) : (value & ((1 << f.width) - 1));
  uint8_t* bytes[4] = {&m_nFlags0, &m_nFlags1, &m_nFlags2, &m_nFlags3};
  uint8_t mask = static_cast<uint8_t>(((1 << f.width) - 1) << f.shift);
  *bytes[f.byte] = static_cast<uint8_t>((*bytes[f.byte] & ~mask) | ((v << f.shift) & mask));
}

void KwpLine::setCells(KwpItemList* cells) {
  // Passing the array the line already owns must do nothing, or the delete below would free the
  // array being kept.
  if (cells == m_pCells) return;
  delete m_pCells;
  m_pCells = cells;
}

int32_t KwpLine::getCount() const {
  return m_pCells != nullptr ? static_cast<int32_t>(m_pCells->count()) : 0;
}

KwpChar* KwpLine::getAt(int32_t i) const {
  return m_pCells != nullptr ? m_pCells->cellAt(i) : nullptr;
}

KwpChar* KwpLine::getFirst() const { return getAt(0); }
// An empty line asks for index -1, which cellAt answers with null.
KwpChar* KwpLine::getLast() const { return getAt(getCount() - 1); }

KwpChar* KwpLine::firstVisibleCell(bool skipLabels) const {
  int32_t n = getCount();
  for (int32_t i = 0; i < n; ++i) {
    KwpChar* c = getAt(i);
    uint8_t kind = c->getKind(), flags = c->getFlags();
    if (kind == kKwpCharText) {
      if (skipLabels && flags == 8) continue;
      return c;
    }
    if (kind == kKwpCharField && (flags & 0x04)) return c;
  }
  // With no visible text the first cell of any kind is the answer, and null for a line without
  // cells.
  return getFirst();
}

bool KwpLine::mayHoldObjects() const {
  // The object flag can rule objects out only for a line that is placed and laid out; before that
  // the answer is yes for any line with cells.
  return getCount() > 0 && (m_nTop == kKwpLineUnplaced || needsLayout() || (m_nFlags0 & 0x01));
}

bool KwpLine::isBlank() const {
  int32_t n = getCount();
  for (int32_t i = 0; i < n; ++i) {
    uint16_t code = getAt(i)->code;
    if (code != 9 && code != 10 && code != 32) return false;
  }
  // A line without cells counts as blank.
  return true;
}

bool KwpLine::endsWithCode11() const {
  KwpChar* c = getLast();
  return c != nullptr && c->code == 11;
}

bool KwpLine::endsWithLineBreak() const {
  KwpChar* c = getLast();
  // The kind matters because an object cell keeps a frame id in its code: frame 11 at the end
  // would pass endsWithCode11 but is no line break.
  return c != nullptr && c->code == 11 && isTextLikeCell(c);
}

bool KwpLine::containsParaMark() const {
  int32_t n = getCount();
  // The last cell is left out, since a mark there simply ends the paragraph; one further in means
  // that text follows it.
  for (int32_t i = 0; i + 1 < n; ++i) {
    KwpChar* c = getAt(i);
    if (c->code == 10 && isTextLikeCell(c)) return true;
  }
  return false;
}

bool KwpLine::isEmptyParaLine() const {
  if (getCount() > 1) return false;
  KwpChar* c = getFirst();
  return c != nullptr && c->code == 10 && isTextLikeCell(c);
}

int32_t KwpLine::getHeight() const {
  // Without objects the two extents are the height. With objects, the largest character size
  // decides, object cells are skipped and 200 is the minimum: sizes 180 and 240 give 240.
  if ((m_nFlags0 & 0x01) == 0) return m_nExtentA + m_nExtentB;
  KwpCharPropsPool* pool = KwpLinkCharPool(KwpLinkCurrentDoc());
  int32_t h = 200;
  int32_t n = getCount();
  for (int32_t i = 0; i < n; ++i) {
    const KwpCharProps& r = KwpChar::recordIn(pool, getAt(i)->propIndex);
    if (r.kind == kKwpCharObject) continue;
    if (r.size > h) h = r.size;
  }
  return h;
}

KwpLine* KwpLine::nextInFlow() const {
  return m_pOwner != nullptr ? m_pOwner->next(this) : nullptr;
}

KwpLine* KwpLine::prevInFlow() const {
  return m_pOwner != nullptr ? m_pOwner->prev(this) : nullptr;
}

KwpLine* KwpLine::getParaStart() {
  KwpLine* l = this;
  while (!l->isParaStart()) {
    KwpLine* p = l->prevInFlow();
    // A flow whose first line lacks the start flag ends the walk here, so the result is never
    // null; getParaEnd does the same at the other end.
    if (p == nullptr) break;
    l = p;
  }
  return l;
}

KwpLine* KwpLine::getParaEnd() {
  KwpLine* l = this;
  while (!l->isParaEnd()) {
    KwpLine* n = l->nextInFlow();
    if (n == nullptr) break;
    l = n;
  }
  return l;
}

KwpLine* KwpLine::firstInFlow() {
  KwpLine* l = this;
  while (KwpLine* p = l->prevInFlow()) l = p;
  return l;
}

KwpLine* KwpLine::lastInFlow() {
  KwpLine* l = this;
  while (KwpLine* n = l->nextInFlow()) l = n;
  return l;
}

KwpLine* KwpLine::lastInList() {
  if (m_pOwner == nullptr) return this;
  KwpLine* last = m_pOwner->last();
  // Unlike lastInFlow, this stays within the line's own ring.
  return last != nullptr ? last : this;
}

void KwpLine::setLevel(int32_t level) {
  uint8_t bits = static_cast<uint8_t>((level & 15) << 4);
  KwpLine* end = getParaEnd();
  for (KwpLine* l = getParaStart(); l != nullptr; l = l->nextInFlow()) {
    // The level sits in the upper four bits, and the layout flags below must survive: level 2
    // turns 0x05 into 0x25.
    l->m_nFlags2 = static_cast<uint8_t>((l->m_nFlags2 & 0x0F) | bits);
    if (l == end) break;
  }
}

namespace {

int32_t leftIndentOf(const KwpLine* line) {
  KwpParaPropsPool* pool = KwpLinkParaPool(KwpLinkCurrentDoc());
  return pool != nullptr ? pool->getAt(line->m_nParaIndex).leftIndent : 0;
}

}  // namespace

int32_t KwpLine::getLevel(KwpDoc* /*doc*/) {
  int32_t level = (m_nFlags2 >> 4) & 15;
  if (level == 0 && m_nIndentWidth == 0) {
    // Reading level 0 also fills the indent width the first time: a left indent of 720 gives 36 +
    // 136 = 172. The value is kept, so a later change of the indent does not reach it unless the
    // field is set back to 0.
    m_nIndentWidth = KrMulDiv(leftIndentOf(this), 1, 20) + 136;
  }
  return level;
}

bool KwpLine::isIndentWide(KwpDoc* /*doc*/) {
  return m_nIndentWidth > KrMulDiv(leftIndentOf(this), 1, 20);
}

bool KwpLine::isRightToLeft() const {
  KwpParaPropsPool* pool = KwpLinkParaPool(KwpLinkCurrentDoc());
  return pool != nullptr && (pool->getAt(m_nParaIndex).paraFlags & 0x01) != 0;
}

KwpLine* KwpLine::getLayoutStart() {
  KwpLine* l = this;
  while (true) {
    if (l->isParaStart() || m_pOwner == nullptr) return l;
    KwpLine* p = m_pOwner->prevInList(l);
    if (p == nullptr) return l;  // the first line of the ring
    if (l->needsLayout()) {
      bool prevIsFirst = m_pOwner->prevInList(p) == nullptr;
      // A pending line normally starts the layout itself. The exception is when the line before it
      // is the first of the ring and belongs to the same paragraph; then the walk goes one step
      // further and layout starts at the top.
      if (!(prevIsFirst && !p->isParaEnd())) return l;
    }
    l = p;
  }
}

KwpLine* KwpLine::firstPendingBefore() {
  // Answers the first line of the unbroken pending run that this line is in, or the line itself
  // when it is not pending.
  if (!needsLayout()) return this;
  KwpLine* l = this;
  while (KwpLine* p = l->prevInFlow()) {
    if (!p->needsLayout()) break;
    l = p;
  }
  return l;
}

KwpLine* KwpLine::earliestPendingBefore() {
  KwpLine* p = prevInFlow();
  if (p == nullptr || !p->needsLayout()) return this;
  return p->firstPendingBefore();
}

KwpLine* KwpLine::nextPending() {
  // The search includes this line, so a pending line answers itself.
  for (KwpLine* l = this; l != nullptr; l = l->nextInFlow()) {
    if (l->needsLayout()) return l;
  }
  return nullptr;
}

KwpLine* KwpLine::lineBeforeNextPending() {
  KwpLine* pending = nextPending();
  // Null has two meanings: no line is pending from here on, or the pending one is the first of the
  // flow.
  return pending != nullptr ? pending->prevInFlow() : nullptr;
}

void KwpLine::markFollowingPending() {
  for (KwpLine* l = nextInFlow(); l != nullptr; l = l->nextInFlow()) {
    l->m_nFlags2 = static_cast<uint8_t>(l->m_nFlags2 | 0x01);
  }
}

void KwpLine::markPrevParaPending(KwpDoc* doc) {
  KwpLine* p = prevInFlow();
  if (p == nullptr) return;
  KwpChar* last = p->getLast();
  if (last == nullptr || last->code != 10) return;
  uint8_t kind = last->getKind(), flags = last->getFlags();
  // The paragraph mark must be a text cell with flags other than 2, or a field character that
  // counts as text; otherwise the previous line is left alone.
  bool mark = (kind == kKwpCharText && flags != 2) || (kind == kKwpCharField && (flags & 0x04));
  if (!mark) return;
  p->m_nFlags2 = static_cast<uint8_t>(p->m_nFlags2 | 0x01);
  KwpLinkRelayoutLine(doc, p, 1, 1, 0);
}

int32_t KwpLine::countOverflowBefore(KwpDoc* /*doc*/) {
  if (m_pOwner == nullptr) return 0;
  KwpFrame* frame = m_pOwner->ownerFrame();
  if (frame == nullptr) return 0;
  // A line's top is measured from its frame's top.
  const int64_t height = int64_t{frame->m_rect.bottom} - frame->m_rect.top;
  int32_t n = 0;
  for (KwpLine* l = m_pOwner->prevInList(this); l != nullptr; l = m_pOwner->prevInList(l)) {
    if (!l->isEmptyParaLine()) break;
    // The sum is taken in 64 bits so that extreme positions cannot overflow. In a frame 1000 high,
    // an empty line at 900 with height 240 ends at 1140 and counts; one at 700 ends at 940 and
    // stops the walk.
    if (int64_t{l->m_nTop} + l->getHeight() <= height) break;
    ++n;
  }
  return n;
}

KwpChar* KwpLine::paraFirstLineCell() { return getParaStart()->getFirst(); }

bool KwpLine::paraStartsWithLabel() { return firstLabelCell() != nullptr; }

KwpChar* KwpLine::firstLabelCell() {
  KwpChar* c = paraFirstLineCell();
  return c != nullptr && c->getKind() == kKwpCharText && c->getFlags() == 8 ? c : nullptr;
}

int32_t KwpLine::getLabelLength() {
  KwpLine* start = getParaStart();
  if (start->m_nNumberingId == 0) return 0;
  int32_t n = 0;
  for (int32_t i = 0; i < start->getCount(); ++i) {
    KwpChar* c = start->getAt(i);
    uint8_t kind = c->getKind();
    // An object anchored inside the label is passed over without being counted, so the result is a
    // number of label cells, not an index into the line.
    if (kind == kKwpCharObject) continue;
    if (kind != kKwpCharText || c->getFlags() != 8) break;
    ++n;
  }
  return n;
}

void KwpLine::markLabelCells(int32_t n) {
  if (n < 1) return;
  KwpLine* start = getParaStart();
  for (int32_t i = 0; i < start->getCount() && n > 0; ++i) {
    KwpChar* c = start->getAt(i);
    uint8_t kind = c->getKind();
    if (kind == kKwpCharObject) continue;
    // Marking stops at the first cell that is not text, or at the end of the line, so fewer than n
    // cells may be marked.
    if (!(kind == kKwpCharText || (kind == kKwpCharField && (c->getFlags() & 0x04)))) break;
    c->setFlags(8);
    --n;
  }
}

void KwpLine::destroy() {
  if (m_pOwner != nullptr) {
    // The destructor does not touch the ring, so a linked line has to leave it here first or its
    // neighbours would point at freed memory.
    m_pOwner->unlink(this);
    m_pOwner = nullptr;
  }
  delete this;
}

KwpSection* KwpLine::takeSectionRecord() {
  KwpSection* s = getSection();
  // The caller takes over the record; clearing the pointer keeps the destructor from deleting it
  // as well.
  if (s != nullptr) m_pExtras->section = nullptr;
  return s;
}

KwpFrame* KwpLine::ownerFrame() const {
  return m_pOwner != nullptr ? m_pOwner->ownerFrame() : nullptr;
}

KwpPage* KwpLine::getPage() const {
  KwpFrame* f = ownerFrame();
  return f != nullptr ? f->getPage() : nullptr;
}

KwpDoc* KwpLine::getDoc() const {
  KwpPage* p = getPage();
  return p != nullptr ? KwpLinkPageDoc(p) : nullptr;
}

void KwpLine::applyContextSpacing(KwpDoc* doc) {
  KwpParaPropsPool* pool = KwpLinkParaPool(doc != nullptr ? doc : KwpLinkCurrentDoc());
  int32_t index = -1;
  if (m_nFlags3 & 0x10) {
    KwpLine* before = getParaStart()->prevInFlow();
    KwpLine* q = before != nullptr ? before->getParaStart() : nullptr;
    if (q != nullptr && q->m_nNumberingId != 0 && pool != nullptr) {
      // Other paragraphs may use the same pool record, so the change goes into a copy, and
      // findOrAdd gives the index for it.
      KwpParaProps copy(pool->getAt(m_nParaIndex));
      if (copy.spaceBefore != 0) {
        copy.spaceBefore = 0;
        index = pool->findOrAdd(copy);
        m_nParaIndex = index;
      }
    }
    // The request is cleared whether or not the spacing changed, so it is handled once.
    m_nFlags3 = static_cast<uint8_t>(m_nFlags3 & ~0x10);
  }
  if (m_nFlags3 & 0x20) {
    KwpLine* after = getParaEnd()->nextInFlow();
    if (after != nullptr && after->m_nNumberingId != 0 && pool != nullptr) {
      // Starts from the index the first step may have replaced, so a paragraph with both requests
      // ends up with both spacings at 0.
      KwpParaProps copy(pool->getAt(m_nParaIndex));
      if (copy.spaceAfter != 0) {
        copy.spaceAfter = 0;
        index = pool->findOrAdd(copy);
        m_nParaIndex = index;
      }
    }
    m_nFlags3 = static_cast<uint8_t>(m_nFlags3 & ~0x20);
  }
  // An index of -1 means that no record changed. Otherwise the rest of the paragraph takes the new
  // index, and its own requests are dropped because this line has settled them.
  if (index != -1 && !isParaEnd()) {
    for (KwpLine* l = nextInFlow(); l != nullptr; l = l->nextInFlow()) {
      l->m_nParaIndex = index;
      l->m_nFlags3 = static_cast<uint8_t>(l->m_nFlags3 & ~0x30);
      if (l->isParaEnd()) break;
    }
  }
}
