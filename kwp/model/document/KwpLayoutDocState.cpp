/*
 * Gives layout one place to ask about a document's modes, which are kept in two stores: some are
 * bits in the document's own m_flags bytes, the rest are fields of the KwpLayoutDocState inside
 * the document. Readers answer false for a null document and setters ignore it.
 */
#include "kwp/model/document/KwpLayoutDocState.h"

#include "kwp/model/document/KwpDoc.h"

namespace {

void setBit(uint8_t* byte, uint8_t bit, bool on) {
  *byte = static_cast<uint8_t>(on ? (*byte | bit) : (*byte & ~bit));
}

}  // namespace

KwpLayoutDocState* KwpLayoutDocState::of(const KwpDoc* doc) {
  return doc != nullptr ? &doc->m_layoutState : nullptr;
}

void KwpLayoutDocState::reset(const KwpDoc* doc) {
  // Only the embedded record is replaced. The Word, HWP, reflow and alternate-page bits are in
  // m_flags and survive a reset.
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
