/*
 * Builds hyperlink-style fields and turns their display text into the fieldText that the base
 * class writes into lines. The constructors taking a target run buildText themselves; later
 * changes to displayText reach fieldText only when buildText is called again.
 */
#include "kwp/model/text/KwpField.h"

#include "common/text/KrText16.h"

namespace {

// Korean double-byte text to UTF-16, joined as the engine's DBCS helper does.
KrString kscToString(const char* text) {
  KrString out;
  if (text == nullptr) return out;
  int32_t n = 0;
  while (text[n] != 0) ++n;
  if (n == 0) return out;
  // Room for one unit per source byte plus the terminator; if the heap refuses, the result is an
  // empty string.
  uint16_t* units = static_cast<uint16_t*>(KrMalloc((n + 1) * 2));
  if (units == nullptr) return out;
  int32_t m = KrDbcsToWide(units, text, n + 1);
  out.setUnicodeCodes(units, m);
  KrFree(units);
  return out;
}

}  // namespace

KwpField::KwpField() : linkKind(kUnresolved), linkWord(0), auxLinkWord(0) { fieldKind = kKind; }

KwpField::KwpField(int32_t kind, int32_t word, const KrString* display, const KrString* tgt,
                   const KrString* extra)
    : KwpField() {
  linkKind = kind;
  linkWord = word;
  if (display != nullptr) displayText = *display;
  if (tgt != nullptr) target = *tgt;
  if (extra != nullptr) extraText = *extra;
  buildText();
}

KwpField::KwpField(int32_t kind, int32_t word, const KrString* display, const char* target8,
                   const KrString* extra)
    : KwpField() {
  linkKind = kind;
  linkWord = word;
  if (display != nullptr) displayText = *display;
  if (target8 != nullptr) target = kscToString(target8);
  if (extra != nullptr) extraText = *extra;
  buildText();
}

// This form does not run buildText, so fieldText stays null and insertText would write no cells
// until a text is built or set.
KwpField::KwpField(int32_t kind, int32_t word, const KrString* display, uint32_t aux) : KwpField() {
  linkKind = kind;
  linkWord = word;
  if (display != nullptr) displayText = *display;
  auxLinkWord = aux;
}

KwpField::~KwpField() = default;

void KwpField::buildText() {
  if (displayText.isEmpty()) return;
  // The display text carries the bytes of the source's double-byte text,
  // one byte per unit: a lead byte of 0x80 or above joins the next byte.
  int32_t n = displayText.length();
  uint16_t* units = static_cast<uint16_t*>(KrMalloc((n + 1) * 2));
  if (units == nullptr) return;
  int32_t m = 0;
  for (int32_t i = 0; i < n; ++i) {
    uint16_t c = displayText.at(i).unicode();
    uint16_t d = i + 1 < n ? displayText.at(i + 1).unicode() : 0;
    // Units 0xB0, 0xA1, 0x41 become 0xB0A1, 0x41 with length 2. A lead byte at the very end sees d
    // as 0 and is kept alone.
    if (c >= 0x80 && c <= 0xFF && d != 0 && d <= 0xFF) {
      units[m++] = static_cast<uint16_t>((c << 8) | d);
      ++i;
    } else {
      units[m++] = c;
    }
  }
  units[m] = 0;
  // The old text is freed only once the new one is complete, so a refused allocation above leaves
  // it intact.
  KrFree(fieldText);
  fieldText = units;
  fieldTextLength = m;
}

void KwpField::copy(const KwpField& source) {
  // This duplicates the built fieldText as well, so buildText need not run again.
  copyBase(source);
  linkKind = source.linkKind;
  linkWord = source.linkWord;
  displayText = source.displayText;
  target = source.target;
}
