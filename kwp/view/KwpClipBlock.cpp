#include "kwp/view/KwpClipBlock.h"

#include <algorithm>
#include <new>
#include <utility>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharPropsPool.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/text/KwpParaPropsPool.h"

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

// Cells a block carries: text, field runs and hyperlink marks. Object
// anchors, notes and memos name things of their document.
bool carried(const KwpChar* c) {
  const uint8_t kind = c->getKind();
  return kind == kKwpCharText || kind == kKwpCharField;
}

}  // namespace

KwpClipBlock::KwpClipBlock() = default;

KwpClipBlock::~KwpClipBlock() {
  delete lines;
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

bool KwpClipBlock::captureLines(KwpDoc* doc, KwpLinkedText* taken) {
  if (doc == nullptr || taken == nullptr) return false;
  delete lines;
  lines = taken;
  kind = kText;
  sourceStamp = doc->m_nSerial;
  charRecords.clear();
  charRecordUsed.clear();
  paraRecords.clear();
  paraRecordUsed.clear();
  itemCount = 0;
  int32_t guard = 0;
  for (KwpLine* l = lines->first(); l != nullptr && guard < kMaxLines; ++guard) {
    KwpLine* next = lines->nextInList(l);
    KwpItemList* cells = l->cells();
    // Only the cells a block can carry stay.
    bool foreign = false;
    for (int32_t i = 0; cells != nullptr && i < static_cast<int32_t>(cells->count()) && !foreign; ++i) {
      foreign = !carried(cells->cellAt(i));
    }
    if (foreign) {
      KwpItemList* kept = tryNew<KwpItemList>();
      if (kept == nullptr) return false;
      for (int32_t i = 0; i < static_cast<int32_t>(cells->count()); ++i) {
        const KwpChar* c = cells->cellAt(i);
        if (carried(c) && !kept->append(*c)) {
          delete kept;
          return false;
        }
      }
      l->setCells(kept);
    }
    const int32_t n = l->getCount();
    if (n == 0) {
      lines->remove(l);
      l = next;
      continue;
    }
    for (int32_t i = 0; i < n; ++i) {
      const uint16_t h = l->getAt(i)->propIndex;
      if (h >= charRecords.size()) {
        charRecords.resize(static_cast<size_t>(h) + 1);
        charRecordUsed.resize(static_cast<size_t>(h) + 1, 0);
      }
      if (charRecordUsed[h] == 0) {
        charRecords[h].copy(doc->m_charProps.recordAt(h));
        charRecordUsed[h] = 1;
      }
    }
    const int32_t p = l->m_nParaIndex;
    if (p >= 0 && p < 0x10000) {
      if (static_cast<size_t>(p) >= paraRecords.size()) {
        paraRecords.resize(static_cast<size_t>(p) + 1);
        paraRecordUsed.resize(static_cast<size_t>(p) + 1, 0);
      }
      if (paraRecordUsed[static_cast<size_t>(p)] == 0) {
        paraRecords[static_cast<size_t>(p)] = doc->m_paraProps.getAt(p);
        paraRecordUsed[static_cast<size_t>(p)] = 1;
      }
    }
    if (l->m_nNumberingId != 0) usesNumbering = 1;
    ++itemCount;
    l = next;
  }
  return itemCount > 0;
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

bool KwpClipBlock::isConsistent() const {
  if (kind != kText || lines == nullptr || lines->first() == nullptr) return false;
  if (charRecords.size() != charRecordUsed.size() || paraRecords.size() != paraRecordUsed.size()) {
    return false;
  }
  int32_t count = 0;
  int32_t guard = 0;
  for (KwpLine* l = lines->first(); l != nullptr; l = lines->nextInList(l)) {
    if (++guard > kMaxLines) return false;
    ++count;
    const int32_t p = l->m_nParaIndex;
    if (p < 0 || static_cast<size_t>(p) >= paraRecords.size() || paraRecordUsed[static_cast<size_t>(p)] == 0) {
      return false;
    }
    const int32_t n = l->getCount();
    for (int32_t i = 0; i < n; ++i) {
      const KwpChar* c = l->getAt(i);
      if (c == nullptr || !carried(c)) return false;
      if (c->propIndex >= charRecords.size() || charRecordUsed[c->propIndex] == 0) return false;
    }
  }
  return count == itemCount;
}

KwpLinkedText* KwpClipBlock::linesFor(KwpDoc* target) const {
  if (target == nullptr || !isConsistent()) return nullptr;
  KwpLinkedText* out = tryNew<KwpLinkedText>();
  if (out == nullptr) return nullptr;
  const bool sameDocument = target->m_nSerial == sourceStamp;
  // One-entry caches: runs of equal records are common.
  int32_t lastChar = -1;
  uint16_t lastCharHandle = 0;
  int32_t lastPara = -1;
  int32_t lastParaHandle = 0;
  for (KwpLine* l = lines->first(); l != nullptr; l = lines->nextInList(l)) {
    KwpLine* copy = tryNew<KwpLine>(*l);
    KwpItemList* cells = copy != nullptr ? tryNew<KwpItemList>() : nullptr;
    if (copy == nullptr || cells == nullptr) {
      delete copy;
      delete out;
      return nullptr;
    }
    cells->copyRange(l->cells(), 0, l->getCount(), true);
    copy->setCells(cells);
    if (!sameDocument) {
      for (int32_t i = 0; i < copy->getCount(); ++i) {
        KwpChar* c = copy->getAt(i);
        if (c->propIndex != lastChar) {
          lastChar = c->propIndex;
          lastCharHandle = target->m_charProps.findOrAdd(charRecords[c->propIndex]);
        }
        c->propIndex = lastCharHandle;
      }
      if (copy->m_nParaIndex != lastPara) {
        lastPara = copy->m_nParaIndex;
        lastParaHandle = target->m_paraProps.findOrAdd(paraRecords[static_cast<size_t>(copy->m_nParaIndex)]);
      }
      copy->m_nParaIndex = lastParaHandle;
      // Lists and styles are the source document's: the text comes plain.
      copy->m_nNumberingId = 0;
    }
    out->append(copy);
  }
  return out;
}

bool KwpClipBlock::isTextChar(uint16_t propIndex, uint16_t, uint8_t kindOfCell, uint8_t flags) const {
  (void)propIndex;
  return kindOfCell == kKwpCharText || (kindOfCell == kKwpCharField && (flags & 0x04) != 0);
}

void KwpClipBlock::toPlainText(KrString* out) const {
  if (out == nullptr) return;
  std::vector<KrChar> text;
  if (lines != nullptr) {
    for (KwpLine* l = lines->first(); l != nullptr; l = lines->nextInList(l)) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        const KwpChar* c = l->getAt(i);
        if (!isTextChar(c->propIndex, c->code, c->getKind(), c->getFlags())) {
          if (c->getKind() != kKwpCharField) text.push_back(KrChar{32});
          continue;
        }
        if (c->code == 10 || c->code == 11) {
          text.push_back(KrChar{13});
          text.push_back(KrChar{10});
        } else {
          text.push_back(KrChar{c->code});
        }
      }
    }
  }
  *out = text.empty() ? KrString() : KrString(text.data(), static_cast<uint32_t>(text.size()));
}
