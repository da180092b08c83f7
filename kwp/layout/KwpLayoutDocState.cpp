#include "kwp/layout/KwpLayoutDocState.h"

#include "kwp/model/document/KwpDoc.h"

namespace {

// One engine context holds one document at a time; a few slots cover the
// documents that tests and page copies keep alive side by side.
constexpr int32_t kSlots = 8;

struct Slot {
  const KwpDoc* doc = nullptr;
  KwpLayoutDocState state;
};

Slot g_slots[kSlots];

Slot* find(const KwpDoc* doc) {
  for (Slot& s : g_slots) {
    if (s.doc == doc) return &s;
  }
  return nullptr;
}

void setBit(uint8_t* byte, uint8_t bit, bool on) {
  *byte = static_cast<uint8_t>(on ? (*byte | bit) : (*byte & ~bit));
}

}  // namespace

KwpLayoutDocState* KwpLayoutDocState::of(const KwpDoc* doc) {
  if (doc == nullptr) return nullptr;
  if (Slot* s = find(doc)) return &s->state;
  Slot* free = find(nullptr);
  if (free == nullptr) {
    // All slots taken: the oldest record gives way (its document is most
    // likely gone); its owner starts again from the defaults.
    for (int32_t i = 0; i + 1 < kSlots; ++i) g_slots[i] = g_slots[i + 1];
    free = &g_slots[kSlots - 1];
  }
  free->doc = doc;
  free->state = KwpLayoutDocState();
  return &free->state;
}

void KwpLayoutDocState::forget(const KwpDoc* doc) {
  if (doc == nullptr) return;
  if (Slot* s = find(doc)) {
    s->doc = nullptr;
    s->state = KwpLayoutDocState();
  }
}

void KwpLayoutDocState::reset(const KwpDoc* doc) {
  if (KwpLayoutDocState* s = of(doc)) *s = KwpLayoutDocState();
}

bool KwpLayoutDocState::wordLayout(const KwpDoc* doc) {
  return doc != nullptr && (doc->m_flags[2] & 0x40) != 0;
}

bool KwpLayoutDocState::hwpLayout(const KwpDoc* doc) {
  return doc != nullptr && (doc->m_flags[3] & 0x08) != 0;
}

bool KwpLayoutDocState::reflow(const KwpDoc* doc) {
  return doc != nullptr && (doc->m_flags[3] & 0x40) != 0;
}

bool KwpLayoutDocState::alternatePages(const KwpDoc* doc) {
  return doc != nullptr && (doc->m_flags[0] & 0x02) != 0;
}

void KwpLayoutDocState::setWordLayout(KwpDoc* doc, bool on) {
  if (doc != nullptr) setBit(&doc->m_flags[2], 0x40, on);
}

void KwpLayoutDocState::setHwpLayout(KwpDoc* doc, bool on) {
  if (doc != nullptr) setBit(&doc->m_flags[3], 0x08, on);
}

void KwpLayoutDocState::setReflow(KwpDoc* doc, bool on) {
  if (doc != nullptr) setBit(&doc->m_flags[3], 0x40, on);
}

bool KwpLayoutDocState::htmlFamily(const KwpDoc* doc) {
  if (doc == nullptr) return false;
  int32_t t = doc->m_nDocType;
  return t == kKwpDocHtml || t == kKwpDocMht || t == kKwpDocHtmlFamily;
}

bool KwpLayoutDocState::layout1120Of(const KwpDoc* doc) {
  const KwpLayoutDocState* s = of(doc);
  return s != nullptr && s->layout1120 != 0;
}
