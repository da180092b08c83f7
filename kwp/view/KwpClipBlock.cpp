#include "kwp/model/caret/KwpClipBlock.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharPropsPool.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/text/KwpParaPropsPool.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpFieldBase.h"
#include "kwp/model/text/KwpFieldList.h"
#include "kwp/model/styles/KwpNumbering.h"
#include "kwp/model/styles/KwpNumberingList.h"
#include "kwp/model/styles/KwpStyle.h"
#include "kwp/model/styles/KwpStyleSheet.h"
#include "common/context/KrFileSystem.h"
#include "common/context/KrHeap.h"
#include "kwp/base/KwpReaderHooks.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "image/KrDib.h"
#include "image/PictureCache.h"
#include "kwp/layout/KwpLineEdit.h"
#include "kwp/layout/OleObject.h"
#include "kwp/layout/KwpNotes.h"

namespace {

// A new model object, or null when the heap refuses it.
template <class T, class... Args>
T* tryNew(Args&&... args) {
  try {
    return new T(std::forward<Args>(args)...);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// The clipboard slot of the engine: one block, replaced by every copy.
KwpClipBlock* g_clipboard = nullptr;

constexpr int32_t kMaxLines = 1 << 20;

// A field's start or end mark, whose code is the id of its field record.
bool namesFieldRecord(const KwpChar* c) { return c->getKind() == kKwpCharField && (c->getFlags() & 0x03) != 0; }

// Cells a block carries: text, field runs and hyperlink marks, object
// anchors of its lines (their frames are copied into the block), the note
// references of its lines and the number marks of its notes' text. Memos
// name things of their document.
bool carried(const KwpChar* c, bool notes) {
  const uint8_t kind = c->getKind();
  if (kind == kKwpCharText || kind == kKwpCharField) return true;
  if (kind == kKwpCharObject) return !notes;
  if (kind != kKwpCharMark) return false;
  const uint8_t flags = c->getFlags();
  return notes ? (flags == KwpNotes::kFootnoteMark || flags == KwpNotes::kEndnoteMark)
               : (flags == KwpNotes::kFootnoteRef || flags == KwpNotes::kEndnoteRef);
}

// The line's cells without those a block cannot carry; false without
// memory.
bool keepCarried(KwpLine* l, bool notes) {
  KwpItemList* cells = l->cells();
  bool foreign = false;
  for (int32_t i = 0; cells != nullptr && i < static_cast<int32_t>(cells->count()) && !foreign; ++i)
    foreign = !carried(cells->cellAt(i), notes);
  if (!foreign) return true;
  KwpItemList* kept = tryNew<KwpItemList>();
  if (kept == nullptr) return false;
  for (int32_t i = 0; i < static_cast<int32_t>(cells->count()); ++i) {
    const KwpChar* c = cells->cellAt(i);
    if (carried(c, notes) && !kept->append(*c)) {
      delete kept;
      return false;
    }
  }
  l->setCells(kept);
  return true;
}

// A copy of a line with its own cells, or null.
KwpLine* copyLine(const KwpLine* l) {
  KwpLine* copy = tryNew<KwpLine>(*l);
  KwpItemList* cells = copy != nullptr ? tryNew<KwpItemList>() : nullptr;
  if (copy == nullptr || cells == nullptr) {
    delete copy;
    return nullptr;
  }
  cells->copyRange(l->cells(), 0, l->getCount(), true);
  copy->setCells(cells);
  return copy;
}

}  // namespace

KwpClipBlock::KwpClipBlock() = default;

KwpClipBlock::~KwpClipBlock() {
  delete lines;
  delete footnotes;
  delete endnotes;
  delete frames;
  if (g_clipboard == this) g_clipboard = nullptr;
}

KwpClipBlock* KwpClipBlock::current() { return g_clipboard; }

void KwpClipBlock::setCurrent(KwpClipBlock* block) {
  if (g_clipboard == block) return;
  KwpClipBlock* old = g_clipboard;
  g_clipboard = block;
  delete old;
}

bool KwpClipBlock::keepRecords(KwpDoc* doc, const KwpLine* l) {
  const int32_t n = l->getCount();
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t h = l->getAt(i)->propIndex;
    if (h >= charRecords.size()) {
      charRecords.resize(static_cast<size_t>(h) + 1);
      charRecordUsed.resize(static_cast<size_t>(h) + 1, 0);
    }
    if (charRecordUsed[h] == 0) {
      charRecords[h].copy(doc->m_charProps.recordAt(h));
      charRecordUsed[h] = 1;
      keepFont(doc, charRecords[h].eastAsianFont);
      keepFont(doc, charRecords[h].latinFont);
      keepStyle(doc, charRecords[h].charStyleId);
    }
  }
  for (int32_t i = 0; i < n; ++i) {
    const KwpChar* c = l->getAt(i);
    if (namesFieldRecord(c)) keepItem(doc, c->code);
  }
  keepStyle(doc, l->m_nParaStyleId);
  keepNumbering(doc, l->m_nNumberingId);
  const int32_t p = l->m_nParaIndex;
  if (p < 0 || p >= 0x10000) return false;
  if (static_cast<size_t>(p) >= paraRecords.size()) {
    paraRecords.resize(static_cast<size_t>(p) + 1);
    paraRecordUsed.resize(static_cast<size_t>(p) + 1, 0);
  }
  if (paraRecordUsed[static_cast<size_t>(p)] == 0) {
    paraRecords[static_cast<size_t>(p)] = doc->m_paraProps.getAt(p);
    paraRecordUsed[static_cast<size_t>(p)] = 1;
  }
  return true;
}

void KwpClipBlock::keepFont(KwpDoc* doc, uint16_t index) {
  const KwpFontRecord* record = doc->m_fonts.getAt(index);
  if (record == nullptr) return;
  if (index >= fontRecords.size()) {
    fontRecords.resize(static_cast<size_t>(index) + 1);
    fontRecordUsed.resize(static_cast<size_t>(index) + 1, 0);
  }
  if (fontRecordUsed[index] != 0) return;
  fontRecords[index] = *record;
  fontRecordUsed[index] = 1;
}

const KwpStyle* KwpClipBlock::styleById(int32_t id) const {
  for (const auto& s : styles) {
    if (s->id == id) return s.get();
  }
  return nullptr;
}

void KwpClipBlock::keepStyle(KwpDoc* doc, int32_t id) {
  // The style and the chain it is based on; a chain that comes back to a
  // kept style ends there.
  for (int32_t guard = 0; id > 0 && styleById(id) == nullptr && guard < 256; ++guard) {
    const KwpStyle* style = doc->m_styles.findById(id);
    if (style == nullptr) return;
    std::unique_ptr<KwpStyle> copy(tryNew<KwpStyle>());
    if (copy == nullptr) return;
    copy->copy(*style);
    keepFont(doc, copy->charProps().eastAsianFont);
    keepFont(doc, copy->charProps().latinFont);
    styles.push_back(std::move(copy));
    id = style->basedOn;
  }
}

void KwpClipBlock::keepNumbering(KwpDoc* doc, int32_t id) {
  if (id <= 0) return;
  for (const auto& n : numberings) {
    if (n.first == id) return;
  }
  const KwpNumbering* source = doc->m_numbering.getAt(id - 1);
  if (source == nullptr) return;
  std::unique_ptr<KwpNumbering> copy(tryNew<KwpNumbering>());
  if (copy == nullptr) return;
  copy->copy(*source);
  numberings.emplace_back(id, std::move(copy));
}

void KwpClipBlock::keepItem(KwpDoc* doc, int32_t id) {
  if (id <= 0) return;
  for (const auto& item : items) {
    if (item.first == id) return;
  }
  const KwpFieldBase* source = doc->m_fields.findById(id);
  if (source == nullptr) return;
  std::unique_ptr<KwpFieldBase> copy;
  try {
    copy.reset(KwpFieldList::clone(source));
  } catch (const std::bad_alloc&) {
    return;
  }
  if (copy != nullptr) items.emplace_back(id, std::move(copy));
}

// Source index -> target index of the fonts, styles, lists and field
// records met so far.
struct KwpClipBlock::TargetIds {
  std::vector<std::pair<int32_t, int32_t>> fonts, styles, lists, items;
  // One-entry caches of the last records renamed: runs of equal records
  // are common.
  int32_t lastChar = -1;
  uint16_t lastCharHandle = 0;
  int32_t lastPara = -1;
  int32_t lastParaHandle = 0;
  static bool find(const std::vector<std::pair<int32_t, int32_t>>& map, int32_t from, int32_t* to) {
    for (const auto& p : map) {
      if (p.first == from) {
        *to = p.second;
        return true;
      }
    }
    return false;
  }
};

uint16_t KwpClipBlock::targetFont(KwpDoc* target, uint16_t index, TargetIds* ids) const {
  int32_t to = 0;
  if (TargetIds::find(ids->fonts, index, &to)) return static_cast<uint16_t>(to);
  // A font the block did not record keeps its index (the target's first
  // record at worst).
  to = index;
  if (index < fontRecords.size() && fontRecordUsed[index] != 0) {
    const int32_t found = target->m_fonts.findOrAdd(fontRecords[index]);
    to = found >= 0 ? found : 0;
  }
  ids->fonts.emplace_back(index, to);
  return static_cast<uint16_t>(to);
}

int32_t KwpClipBlock::targetStyle(KwpDoc* target, int32_t id, TargetIds* ids, int32_t depth) const {
  if (id <= 0) return id;
  int32_t to = 0;
  if (TargetIds::find(ids->styles, id, &to)) return to;
  const KwpStyle* style = styleById(id);
  if (style == nullptr || depth > 256) return 1;  // unknown here: the standard style
  // A style of the same name in the target is the target's own and stays
  // as it is; a missing one comes with the styles it is based on.
  if (const KwpStyle* same = target->m_styles.findByName(style->name)) {
    ids->styles.emplace_back(id, same->id);
    return same->id;
  }
  ids->styles.emplace_back(id, 1);  // a chain that comes back here
  const int32_t base = style->basedOn > 0 && style->basedOn != id
                           ? targetStyle(target, style->basedOn, ids, depth + 1)
                           : 0;
  std::unique_ptr<KwpStyle> copy(tryNew<KwpStyle>());
  if (copy == nullptr) return 1;
  copy->copy(*style);
  copy->basedOn = base;
  copy->charProps().eastAsianFont = targetFont(target, style->charProps().eastAsianFont, ids);
  copy->charProps().latinFont = targetFont(target, style->charProps().latinFont, ids);
  const int32_t added = target->m_styles.addStyle(*copy);
  KwpStyle* stored = added > 0 ? target->m_styles.findById(added) : nullptr;
  if (stored == nullptr || !(stored->name == style->name)) return 1;
  // The follow-on style is the target's same-named one, else the style
  // itself.
  const KwpStyle* next = style->nextStyle != id ? styleById(style->nextStyle) : nullptr;
  const KwpStyle* nextThere = next != nullptr ? target->m_styles.findByName(next->name) : nullptr;
  stored->nextStyle = nextThere != nullptr ? nextThere->id : added;
  for (auto& p : ids->styles) {
    if (p.first == id) p.second = added;
  }
  return added;
}

int32_t KwpClipBlock::targetNumbering(KwpDoc* target, int32_t id, TargetIds* ids) const {
  if (id <= 0) return 0;
  int32_t to = 0;
  if (TargetIds::find(ids->lists, id, &to)) return to;
  to = 0;
  for (const auto& n : numberings) {
    if (n.first != id) continue;
    const int32_t index = target->m_numbering.findOrAdd(*n.second);
    to = target->m_numbering.getAt(index) != nullptr ? index + 1 : 0;
  }
  ids->lists.emplace_back(id, to);
  return to;
}

int32_t KwpClipBlock::targetItem(KwpDoc* target, int32_t id, TargetIds* ids) const {
  if (id <= 0) return 0;
  int32_t to = 0;
  if (TargetIds::find(ids->items, id, &to)) return to;
  // A record the block did not keep is none in the target: its id there
  // would name another record.
  to = 0;
  for (const auto& item : items) {
    if (item.first != id) continue;
    KwpFieldBase* copy = nullptr;
    try {
      copy = KwpFieldList::clone(item.second.get());
    } catch (const std::bad_alloc&) {
      copy = nullptr;
    }
    if (copy == nullptr) break;
    bool stored = false;
    const int32_t added = target->m_fields.add(copy, &stored);
    if (!stored || added <= 0 || added > 0xFFFF) {
      if (!stored) delete copy;
      break;
    }
    to = added;
    break;
  }
  ids->items.emplace_back(id, to);
  return to;
}

bool KwpClipBlock::captureNote(KwpDoc* doc, int32_t noteKind, int32_t number, int32_t blockNumber) {
  KwpLine* first = KwpNotes::findNoteLine(doc, noteKind, number);
  if (first == nullptr || first->m_nGroupRef != number) return true;  // a reference without text
  KwpLinkedText*& list = noteKind == KwpNotes::kFootnote ? footnotes : endnotes;
  if (list == nullptr && (list = tryNew<KwpLinkedText>()) == nullptr) return false;
  int32_t guard = 0;
  for (KwpLine* l = first; l != nullptr && l->m_nGroupRef == number && guard < kMaxLines; l = l->nextInFlow(), ++guard) {
    KwpLine* copy = copyLine(l);
    if (copy == nullptr || !keepCarried(copy, true)) {
      delete copy;
      return false;
    }
    copy->m_nGroupRef = blockNumber;
    if (copy->getCount() == 0 || !keepRecords(doc, copy)) {
      delete copy;
      continue;
    }
    list->append(copy);
  }
  return true;
}

bool KwpClipBlock::captureLines(KwpDoc* doc, KwpLinkedText* taken) {
  if (doc == nullptr || taken == nullptr) return false;
  delete lines;
  lines = taken;
  delete footnotes;
  delete endnotes;
  footnotes = endnotes = nullptr;
  kind = kText;
  sourceStamp = doc->m_nSerial;
  charRecords.clear();
  charRecordUsed.clear();
  paraRecords.clear();
  paraRecordUsed.clear();
  fontRecords.clear();
  fontRecordUsed.clear();
  styles.clear();
  numberings.clear();
  items.clear();
  sourceDoc = doc;
  delete frames;
  frames = nullptr;
  itemCount = 0;
  int32_t guard = 0;
  int32_t noteNumbers[2] = {0, 0};  // footnotes, endnotes taken so far
  for (KwpLine* l = lines->first(); l != nullptr && guard < kMaxLines; ++guard) {
    KwpLine* next = lines->nextInList(l);
    // Only the cells a block can carry stay.
    if (!keepCarried(l, false)) return false;
    // An object anchor takes a copy of its frame into the block, under a
    // new identifier; an object whose content cannot be copied stays
    // behind (its anchor leaves the copied line).
    for (int32_t i = 0; i < l->getCount();) {
      KwpChar* c = l->getAt(i);
      if (c->getKind() != kKwpCharObject) {
        ++i;
        continue;
      }
      if (!captureFrame(doc, c)) {
        KwpItemList* cells = l->cells();
        KwpItemList* kept = tryNew<KwpItemList>();
        if (kept == nullptr) return false;
        for (int32_t k = 0; k < static_cast<int32_t>(cells->count()); ++k) {
          if (k != i && !kept->append(*cells->cellAt(k))) {
            delete kept;
            return false;
          }
        }
        l->setCells(kept);
        continue;
      }
      ++i;
    }
    const int32_t n = l->getCount();
    if (n == 0) {
      lines->remove(l);
      l = next;
      continue;
    }
    // A note reference takes the block's next number of its kind, and the
    // note's text comes along.
    for (int32_t i = 0; i < n; ++i) {
      KwpChar* c = l->getAt(i);
      if (c->getKind() != kKwpCharMark) continue;
      const bool foot = c->getFlags() == KwpNotes::kFootnoteRef;
      const int32_t blockNumber = ++noteNumbers[foot ? 0 : 1];
      if (!captureNote(doc, foot ? KwpNotes::kFootnote : KwpNotes::kEndnote, c->code, blockNumber)) return false;
      c->code = static_cast<uint16_t>(blockNumber);
    }
    keepRecords(doc, l);
    if (l->m_nNumberingId != 0) usesNumbering = 1;
    // The item a copied line belonged to (a note's number) is its
    // document's: the paste gives the lines the tag of the place they go.
    l->m_nGroupRef = 0;
    ++itemCount;
    l = next;
  }
  // The last paragraph mark of the carried endnotes goes without its flag
  // value 1.
  if (KwpLine* last = endnotes != nullptr ? endnotes->last() : nullptr) {
    KwpChar* c = last->getCount() > 0 ? last->getAt(last->getCount() - 1) : nullptr;
    if (c != nullptr && c->code == 10 && c->getKind() == kKwpCharText && c->getFlags() == 1) {
      c->set(c->code, c->propIndex, kKwpCharText, 0);
      keepRecords(doc, last);
    }
  }
  return itemCount > 0;
}

namespace {

// Every text line a frame holds: a box's lines, each cell's lines of a
// table, the lines of a group's members.
template <class Fn>
void forEachFrameLine(const KwpFrame* f, const Fn& fn, int32_t depth) {
  if (f == nullptr || depth > 32) return;
  if (f->isGroup()) {
    const KwpFrameList* members = f->memberList();
    for (const KwpFrame* m = members != nullptr ? members->first() : nullptr; m != nullptr; m = members->next(m))
      forEachFrameLine(m, fn, depth + 1);
    return;
  }
  auto textOf = [&](const KwpLinkedText* text) {
    int32_t guard = 0;
    for (KwpLine* l = text != nullptr ? text->first() : nullptr; l != nullptr && guard < kMaxLines;
         l = text->nextInList(l), ++guard)
      fn(l);
  };
  if (f->isTextBearing()) {
    textOf(f->linkedText());
  } else if (const KwpTable* t = f->m_nType == kKwpFrameTable ? f->table() : nullptr) {
    for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      for (KwpCell* cell = r->m_pFirstCell; cell != nullptr; cell = cell->m_pNext) {
        if (cell->m_pFrame != nullptr) textOf(cell->m_pFrame->linkedText());
      }
    }
  }
}

// Frames a paste into another document can place: a drawing, a picture,
// ink, a text box or a table whose text holds no objects, notes or memos,
// or a group of such; their text is renamed by that document's records.
// A cell's kind is read from the block's records (the cells index those,
// not the current document's pool); records the block lacks count as
// foreign.
bool placeableElsewhere(const KwpFrame* f, const std::vector<KwpCharProps>& records,
                        const std::vector<uint8_t>& used, const KwpFrameList* blockFrames, int32_t depth) {
  if (f == nullptr || depth > 32) return false;
  if (f->isGroup()) {
    const KwpFrameList* members = f->memberList();
    for (const KwpFrame* m = members != nullptr ? members->first() : nullptr; m != nullptr; m = members->next(m)) {
      if (!placeableElsewhere(m, records, used, blockFrames, depth + 1)) return false;
    }
    return true;
  }
  const uint8_t t = f->m_nType;
  if (t == kKwpFrameTextBox || t == kKwpFrameTable) {
    // An object anchored in a box's or a cell's text comes when it can
    // come itself.
    bool foreign = false;
    forEachFrameLine(f, [&](const KwpLine* l) {
      for (int32_t i = 0; i < l->getCount() && !foreign; ++i) {
        const KwpChar* c = l->getAt(i);
        const uint16_t p = c->propIndex;
        if (p >= records.size() || used[p] == 0) {
          foreign = true;
          break;
        }
        const uint8_t kind = records[p].kind;
        if (kind == kKwpCharObject && blockFrames != nullptr) {
          foreign = !placeableElsewhere(blockFrames->findById(c->code), records, used, blockFrames, depth + 1);
          continue;
        }
        // Memo ranges and note marks name records of their own document:
        // the copy leaves them out, as the block's own lines do.
        foreign = kind == kKwpCharObject;
      }
    }, 0);
    return !foreign;
  }
  if (t == kKwpFrameEmbedded) {
    const auto* record = static_cast<const OleObject*>(static_cast<const KwpObject*>(f->content()));
    return record == nullptr || record->copyStandsAlone();
  }
  // A chart carries its part's bytes and makes its chart from them.
  return t == kKwpFrameLine || (t >= kKwpFrameRect && t <= kKwpFrameAngleArc) || t == kKwpFramePicture ||
         t == kKwpFrameInk || t == kKwpFrameChart;
}

// A line of a copy placed in another document without its memo range
// marks and note marks (their records are the source's); the kinds are
// read from the block's records, which the cells still index. False
// without memory.
bool dropOwnDocumentMarks(KwpLine* l, const std::vector<KwpCharProps>& records, const std::vector<uint8_t>& used) {
  KwpItemList* cells = l->cells();
  auto foreign = [&](const KwpChar* c) {
    const uint16_t p = c->propIndex;
    if (p >= records.size() || used[p] == 0) return false;
    return records[p].kind == kKwpCharMemo || records[p].kind == kKwpCharMark;
  };
  bool any = false;
  for (int32_t i = 0; cells != nullptr && i < static_cast<int32_t>(cells->count()) && !any; ++i) any = foreign(cells->cellAt(i));
  if (!any) return true;
  KwpItemList* kept = tryNew<KwpItemList>();
  if (kept == nullptr) return false;
  for (int32_t i = 0; i < static_cast<int32_t>(cells->count()); ++i) {
    const KwpChar* c = cells->cellAt(i);
    if (!foreign(c) && !kept->append(*c)) {
      delete kept;
      return false;
    }
  }
  l->setCells(kept);
  return true;
}

// The tables of a placed copy take ids of their new document.
void renumberTables(KwpDoc* target, KwpFrame* f, int32_t depth) {
  if (f == nullptr || depth > 32) return;
  if (f->isGroup()) {
    KwpFrameList* members = f->memberList();
    for (KwpFrame* m = members != nullptr ? members->first() : nullptr; m != nullptr; m = members->next(m))
      renumberTables(target, m, depth + 1);
    return;
  }
  if (f->m_nType == kKwpFrameTable && f->table() != nullptr) f->table()->assignId(target);
}

}  // namespace

bool KwpClipBlock::captureFrame(KwpDoc* doc, KwpChar* c) {
  KwpFrame* source = doc->findFrameById(c->code);
  if (source == nullptr) return false;
  if (frames == nullptr && (frames = tryNew<KwpFrameList>()) == nullptr) return false;
  // The objects anchored in the frame's own text (a box holding a picture)
  // are copied into the block too, under new identifiers its copy's text
  // takes; they join no list of the document.
  std::vector<KwpFrame*> inner;
  KwpCloneContext context;
  context.placeIn = frames;
  context.placed = &inner;
  KwpFrame* copy = KwpLayout::cloneFrame(doc, source, &context);
  auto dropInner = [&]() {
    for (KwpFrame* f : inner) frames->remove(f);
  };
  if (copy != nullptr && !KwpLayout::cloneTableObjects(doc, copy, frames, &inner, nullptr)) {
    delete copy;
    copy = nullptr;
  }
  if (copy == nullptr) {
    dropInner();
    return false;
  }
  for (KwpFrame* f : inner) {
    if (f->m_nType == kKwpFrameEmbedded && f->content() == nullptr) {
      // An embedded object whose record cannot be copied would come back
      // as its preview alone.
      delete copy;
      dropInner();
      return false;
    }
    f->setPage(nullptr, 7);
    f->m_pAnchorLine = nullptr;
    forEachFrameLine(f, [&](const KwpLine* l) { keepRecords(doc, l); }, 0);
  }
  // An embedded object whose record cannot be copied would come back as
  // its preview alone: it is not carried.
  if (source->m_nType == kKwpFrameEmbedded && source->content() != nullptr && copy->content() == nullptr) {
    delete copy;
    dropInner();
    return false;
  }
  copy->setPage(nullptr, 7);
  copy->setId(doc->issueFrameId(), 4);
  copy->m_pAnchorLine = nullptr;
  frames->insertByOrder(copy, kKwpOrderAppend);
  c->code = static_cast<uint16_t>(copy->m_nId);
  // The records the copy's own text names, for a paste into another
  // document.
  forEachFrameLine(copy, [&](const KwpLine* l) { keepRecords(doc, l); }, 0);
  return true;
}


void KwpClipBlock::rehomePictures(KwpDoc* target, KwpFrame* f, std::vector<std::pair<uint32_t, uint32_t>>* added,
                                  int32_t depth) const {
  if (f == nullptr || depth > 32) return;
  if (f->isGroup()) {
    KwpFrameList* members = f->memberList();
    for (KwpFrame* m = members != nullptr ? members->first() : nullptr; m != nullptr; m = members->next(m))
      rehomePictures(target, m, added, depth + 1);
    return;
  }
  // The target's id of a source picture: added from the source's picture
  // file the first time, 0 when there is none to read.
  KwpDoc* source = g_clipboard == this && sourceDoc != target ? sourceDoc : nullptr;
  auto targetId = [&](uint32_t id) -> uint32_t {
    for (const auto& p : *added) {
      if (p.first == id) return p.second;
    }
    uint32_t to = 0;
    PictureCacheEntry* entry = source != nullptr ? source->m_pictures.find(id) : nullptr;
    uint32_t size = 0;
    const uint8_t* data = entry != nullptr && entry->m_pImage != nullptr ? entry->m_pImage->sourceData(&size, 1) : nullptr;
    auto* bytes = data != nullptr && size > 0 && size <= 0x7FFFFFFF
                      ? static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(size)))
                      : nullptr;
    if (bytes != nullptr) {
      std::copy(data, data + size, bytes);
      to = target->m_pictures.addPictureBytes(bytes, size);
    }
    added->emplace_back(id, to);
    return to;
  };
  if (auto* shape = dynamic_cast<KrShape*>(f->shapeFormat())) {
    // The copy's picture objects read the other document's cache.
    shape->releasePictures(true, false);
    for (KrPictureFormat* format : {shape->m_pPicture, shape->m_fill.m_pPicture}) {
      if (format == nullptr || format->m_nPictureId == 0) continue;
      format->m_nPictureId = targetId(format->m_nPictureId);
      format->m_nHandle = 0;
    }
    shape->preparePictures(&target->m_pictures);
  }
  if ((f->m_nFlags1 & 0x80) != 0 && f->m_nWordA != 0) {
    // The copy counted itself a holder of the target's picture of the same
    // id, which is another picture.
    const uint32_t old = static_cast<uint32_t>(f->m_nWordA);
    if (target->m_pictures.find(old) != nullptr) target->m_pictures.release(old, 1, 0);
    f->m_nWordA = static_cast<int32_t>(targetId(old));
  }
}

const KwpFrame* KwpClipBlock::frameById(int32_t id) const {
  for (const KwpFrame* f = frames != nullptr ? frames->first() : nullptr; f != nullptr; f = frames->next(f)) {
    if (f->m_nId == id) return f;
  }
  return nullptr;
}

int32_t KwpClipBlock::placeFrames(KwpDoc* target, KwpLinkedText* text, bool headerFooter,
                                  std::vector<KwpFrame*>* placed) const {
  if (target == nullptr || text == nullptr) return 0;
  // Pasted into another document only the frames whose content is their
  // own come, their pictures added to its cache.
  const bool sameDocument = target->m_nSerial == sourceStamp;
  std::vector<std::pair<uint32_t, uint32_t>> addedPictures;
  TargetIds ids;
  KwpFrameList* home = headerFooter ? &target->m_extraFrames : &target->m_floatFrames;
  int32_t count = 0;
  std::vector<uint8_t> drop;
  for (KwpLine* l = text->first(); l != nullptr; l = text->nextInList(l)) {
    drop.assign(static_cast<size_t>(std::max(l->getCount(), 0)), 0);
    bool dropped = false;
    for (int32_t i = 0; i < l->getCount(); ++i) {
      KwpChar* c = l->getAt(i);
      if (c->getKind() != kKwpCharObject) continue;
      const KwpFrame* own = frameById(c->code);
      if (!sameDocument && !placeableElsewhere(own, charRecords, charRecordUsed, frames, 0)) own = nullptr;
      // Each paste places copies of its own: the block may be pasted again.
      // The objects anchored in a copied box's text are the block's too;
      // their copies join the target's list beside it.
      std::vector<KwpFrame*> inner;
      KwpCloneContext context;
      context.lookIn = frames;
      context.placeIn = home;
      context.placed = &inner;
      KwpFrame* copy = own != nullptr ? KwpLayout::cloneFrame(target, const_cast<KwpFrame*>(own), &context) : nullptr;
      if (copy != nullptr && !KwpLayout::cloneTableObjects(target, copy, home, &inner, frames)) {
        delete copy;
        copy = nullptr;
      }
      if (copy == nullptr) {
        for (KwpFrame* f : inner) home->remove(f);
        inner.clear();
      }
      for (KwpFrame* f : inner) {
        f->setPage(nullptr, 7);
        if (placed != nullptr) placed->push_back(f);
        ++count;
      }
      if (copy != nullptr) inner.push_back(copy);
      for (KwpFrame* f : inner) {
        if (!sameDocument) {
          rehomePictures(target, f, &addedPictures, 0);
          forEachFrameLine(f, [&](KwpLine* line) {
            dropOwnDocumentMarks(line, charRecords, charRecordUsed);
            mapLine(target, line, &ids);
            KwpLineState::setPending(line, true);
          }, 0);
        }
        // A pasted table is a table of its own.
        renumberTables(target, f, 0);
      }
      if (copy == nullptr) {
        drop[static_cast<size_t>(i)] = 1;
        dropped = true;
        continue;
      }
      copy->setPage(nullptr, 7);
      copy->setId(target->issueFrameId(), 4);
      copy->m_pAnchorLine = nullptr;
      home->insertByOrder(copy, kKwpOrderAppend);
      if (placed != nullptr) placed->push_back(copy);
      c->code = static_cast<uint16_t>(copy->m_nId);
      l->setFlag(kKwpLineHasObjects, 1);
      ++count;
    }
    if (!dropped) continue;
    KwpItemList* cells = l->cells();
    KwpItemList* kept = tryNew<KwpItemList>();
    if (kept == nullptr) return -1;
    for (int32_t k = 0; k < static_cast<int32_t>(cells->count()); ++k) {
      if (drop[static_cast<size_t>(k)] == 0 && !kept->append(*cells->cellAt(k))) {
        delete kept;
        return -1;
      }
    }
    l->setCells(kept);
  }
  return count;
}

KwpClipBlock* KwpClipBlock::fromSelection(KwpDoc* doc) {
  if (doc == nullptr || doc->m_caret.mode != kKwpCaretText) return nullptr;
  KwpLinkedText* taken = tryNew<KwpLinkedText>();
  if (taken == nullptr) return nullptr;
  if (doc->m_caret.copySelectionToLines(taken) <= 0) {
    delete taken;
    return nullptr;
  }
  KwpClipBlock* block = tryNew<KwpClipBlock>();
  if (block == nullptr) {
    delete taken;
    return nullptr;
  }
  if (!block->captureLines(doc, taken)) {
    delete block;
    return nullptr;
  }
  return block;
}

bool KwpClipBlock::consistentLines(const KwpLinkedText* list, bool notes, int32_t* count) const {
  int32_t guard = 0;
  for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
    if (++guard > kMaxLines) return false;
    ++*count;
    const int32_t p = l->m_nParaIndex;
    if (p < 0 || static_cast<size_t>(p) >= paraRecords.size() || paraRecordUsed[static_cast<size_t>(p)] == 0) {
      return false;
    }
    if (notes && l->m_nGroupRef < 1) return false;
    const int32_t n = l->getCount();
    for (int32_t i = 0; i < n; ++i) {
      const KwpChar* c = l->getAt(i);
      if (c == nullptr || !carried(c, notes)) return false;
      if (c->getKind() == kKwpCharObject && frameById(c->code) == nullptr) return false;
      if (c->propIndex >= charRecords.size() || charRecordUsed[c->propIndex] == 0) return false;
    }
  }
  return true;
}

bool KwpClipBlock::isConsistent() const {
  if (kind != kText || lines == nullptr || lines->first() == nullptr) return false;
  if (charRecords.size() != charRecordUsed.size() || paraRecords.size() != paraRecordUsed.size()) {
    return false;
  }
  int32_t count = 0, notes = 0;
  if (!consistentLines(lines, false, &count)) return false;
  for (const KwpLinkedText* list : {footnotes, endnotes}) {
    if (list != nullptr && !consistentLines(list, true, &notes)) return false;
  }
  return count == itemCount;
}

void KwpClipBlock::mapLine(KwpDoc* target, KwpLine* copy, TargetIds* ids) const {
  for (int32_t i = 0; i < copy->getCount(); ++i) {
    KwpChar* c = copy->getAt(i);
    if (c->propIndex != ids->lastChar) {
      ids->lastChar = c->propIndex;
      // Fonts and the character style are named again by the target's own
      // indexes; a record the block does not hold is the target's first.
      if (c->propIndex < charRecords.size() && charRecordUsed[c->propIndex] != 0) {
        KwpCharProps record;
        record.copy(charRecords[c->propIndex]);
        record.eastAsianFont = targetFont(target, record.eastAsianFont, ids);
        record.latinFont = targetFont(target, record.latinFont, ids);
        record.charStyleId = static_cast<uint16_t>(targetStyle(target, record.charStyleId, ids, 0));
        ids->lastCharHandle = target->m_charProps.findOrAdd(record);
      } else {
        ids->lastCharHandle = 0;
      }
    }
    c->propIndex = ids->lastCharHandle;
    // A field mark names the target's copy of its record.
    if (namesFieldRecord(c)) c->code = static_cast<uint16_t>(targetItem(target, c->code, ids));
  }
  if (copy->m_nParaIndex != ids->lastPara) {
    ids->lastPara = copy->m_nParaIndex;
    const size_t p = static_cast<size_t>(copy->m_nParaIndex);
    ids->lastParaHandle = copy->m_nParaIndex >= 0 && p < paraRecords.size() && paraRecordUsed[p] != 0
                              ? target->m_paraProps.findOrAdd(paraRecords[p])
                              : 0;
  }
  copy->m_nParaIndex = ids->lastParaHandle;
  copy->m_nParaStyleId = targetStyle(target, copy->m_nParaStyleId, ids, 0);
  copy->m_nNumberingId = targetNumbering(target, copy->m_nNumberingId, ids);
}

KwpLinkedText* KwpClipBlock::copyFor(KwpDoc* target, const KwpLinkedText* source, bool notes) const {
  KwpLinkedText* out = tryNew<KwpLinkedText>();
  if (out == nullptr) return nullptr;
  const bool sameDocument = target->m_nSerial == sourceStamp;
  TargetIds ids;
  for (KwpLine* l = source->first(); l != nullptr; l = source->nextInList(l)) {
    KwpLine* copy = copyLine(l);
    if (copy == nullptr) {
      delete out;
      return nullptr;
    }
    // Note text is laid out afresh where it goes.
    if (notes) KwpLineState::setPending(copy, true);
    if (!sameDocument) mapLine(target, copy, &ids);
    out->append(copy);
  }
  return out;
}

KwpLinkedText* KwpClipBlock::linesFor(KwpDoc* target) const {
  if (target == nullptr || !isConsistent()) return nullptr;
  return copyFor(target, lines, false);
}

KwpLinkedText* KwpClipBlock::notesFor(KwpDoc* target, int32_t noteKind) const {
  const KwpLinkedText* source = noteKind == KwpNotes::kFootnote ? footnotes : noteKind == KwpNotes::kEndnote ? endnotes : nullptr;
  if (target == nullptr || source == nullptr || source->first() == nullptr || !isConsistent()) return nullptr;
  return copyFor(target, source, true);
}

bool KwpClipBlock::isTextChar(uint16_t propIndex, uint16_t, uint8_t kindOfCell, uint8_t flags) const {
  (void)propIndex;
  return kindOfCell == kKwpCharText || (kindOfCell == kKwpCharField && (flags & 0x04) != 0);
}

namespace {

// The one frame of an object or cell block; null for none or several.
const KwpFrame* soleFrame(const KwpFrameList* frames) {
  const KwpFrame* first = frames != nullptr ? frames->first() : nullptr;
  return first != nullptr && frames->next(first) == nullptr ? first : nullptr;
}

bool isTextBearingKind(uint8_t type) {
  return type == 2 || type == 3 || type == 16 || type == 18 || type == 19 || type == 20;
}

}  // namespace

void KwpClipBlock::appendPlainText(const KwpLinkedText* list, bool paragraphEnds,
                                   std::vector<KrChar>* text) const {
  for (KwpLine* l = list != nullptr ? list->first() : nullptr; l != nullptr; l = list->nextInList(l)) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      if (!isTextChar(c->propIndex, c->code, c->getKind(), c->getFlags())) {
        if (c->getKind() != kKwpCharField && c->getKind() != kKwpCharMark) text->push_back(KrChar{32});
        continue;
      }
      if (c->code == 10 || c->code == 11) {
        if (paragraphEnds) {
          text->push_back(KrChar{13});
          text->push_back(KrChar{10});
        }
      } else {
        text->push_back(KrChar{c->code});
      }
    }
  }
}

void KwpClipBlock::toPlainText(KrString* out) const {
  if (out == nullptr) return;
  const KwpFrame* only = soleFrame(frames);
  if (kind == kCells || (kind == kObjects && only != nullptr && only->table() != nullptr)) {
    tablePlainText(out);
    if (out->length() == 0) *out = KrString(" ");
    return;
  }
  std::vector<KrChar> text;
  if (kind == kObjects) {
    if (only != nullptr && isTextBearingKind(only->m_nType)) appendPlainText(only->linkedText(), true, &text);
  } else {
    appendPlainText(lines, true, &text);
  }
  *out = text.empty() ? KrString() : KrString(text.data(), static_cast<uint32_t>(text.size()));
}

void KwpClipBlock::tablePlainText(KrString* out) const {
  if (out == nullptr) return;
  *out = KrString();
  const KwpFrame* holder = soleFrame(frames);
  const KwpTable* table = holder != nullptr ? holder->table() : nullptr;
  if (table == nullptr) return;
  std::vector<KrChar> text;
  bool first = true;
  for (int32_t r = 0; r < table->getRowCount(); ++r) {
    const KwpRow* row = table->getRowAt(r);
    if (row == nullptr) continue;
    for (int32_t k = 0; k < row->getCellCount(); ++k) {
      const KwpCell* cell = row->getCellAt(k);
      if (!first) text.push_back(KrChar{9});
      first = false;
      const KwpFrame* f = cell != nullptr ? cell->m_pFrame : nullptr;
      if (f != nullptr) appendPlainText(f->linkedText(), false, &text);
    }
  }
  if (!text.empty()) *out = KrString(text.data(), static_cast<uint32_t>(text.size()));
}

int32_t KwpClipBlock::writeHtmlFile(std::string* outPath) const {
  if (outPath != nullptr) outPath->clear();
  KwpLine* first = nullptr;
  std::vector<KwpFrame*> list;
  if (kind == kText || kind == 3) {
    first = lines != nullptr ? lines->first() : nullptr;
    if (first == nullptr) return 0;
  } else if (kind == kObjects || kind == kCells) {
    for (KwpFrame* f = frames != nullptr ? frames->first() : nullptr; f != nullptr; f = frames->next(f)) {
      list.push_back(f);
    }
    if (list.empty()) return 0;
  } else {
    return 0;
  }
  // The lines name the records of the document they came from.
  auto writer = KwpGetReaderHooks().htmlWriteBlock;
  if (sourceDoc == nullptr || writer == nullptr) return 0;
  char folder[512];
  if (KrMakeClipboardSlot(folder, sizeof folder) == 0 || folder[0] == 0) return 0;
  std::string path(folder);
  path += "/clipboard.htm";
  if (writer(sourceDoc, first, list.data(), static_cast<int32_t>(list.size()), path.c_str(), folder) == 0) return 0;
  if (outPath != nullptr) *outPath = path;
  return 1;
}
