// The property bits the measuring and formatting code reads, in one place:
// which field of the pooled records carries which layout attribute.
//   character record: size = East Asian size, altSize = Latin size,
//   eastAsianFont / latinFont = font indexes, style bits 0-1 sub/superscript,
//   bit 4 quarter-width space, 0x4000 italic, 0x8000 bold; widthScale the
//   horizontal scale; extFlags: 0x01 small capitals, 0x02 all capitals,
//   0x04 complex-script run, 0x10 HWP Latin-width space, 0x20 absolute
//   spacing, 0x80 no wrap; attrA 0x04 rotated characters take no advance;
//   attrB 0x80 always rotate, attrB 0x01 horizontal-in-vertical.
//   paragraph record: align low nibble the alignment, 0x40 Latin word wrap,
//   0x80 word wrap for all scripts; breakFlags 0x02 kinsoku, 0x04 hanging
//   punctuation; paraFlags 0x01 right-to-left; paraAttr the word spacing.
#pragma once

#include <cstdint>

#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/document/KwpLayoutDocState.h"

namespace KwpFormatBits {

inline int32_t eastAsianSize(const KwpCharProps& p) { return p.size; }
inline int32_t latinSize(const KwpCharProps& p) { return p.altSize; }
inline bool subSuper(const KwpCharProps& p) { return (p.style & 0x0003) != 0; }
inline bool quarterSpace(const KwpCharProps& p) { return (p.style & 0x0010) != 0; }
inline int32_t bold(const KwpCharProps& p) { return (p.style & 0x8000) != 0 ? 1 : 0; }
inline int32_t italic(const KwpCharProps& p) { return (p.style & 0x4000) != 0 ? 1 : 0; }
inline int32_t scale(const KwpCharProps& p) { return p.widthScale; }
inline bool smallCaps(const KwpCharProps& p) { return (p.extFlags & 0x01) != 0; }
inline bool allCaps(const KwpCharProps& p) { return (p.extFlags & 0x02) != 0; }
inline bool complexScript(const KwpCharProps& p) { return (p.extFlags & 0x04) != 0; }
inline bool hwpSpace(const KwpCharProps& p) { return (p.extFlags & 0x10) != 0; }
inline bool absoluteSpacing(const KwpCharProps& p) { return (p.extFlags & 0x20) != 0; }
inline bool noWrap(const KwpCharProps& p) { return (p.extFlags & 0x80) != 0; }
inline bool zeroAdvanceRotated(const KwpCharProps& p) { return (p.attrA & 0x04) != 0; }
inline bool alwaysRotate(const KwpCharProps& p) { return (p.attrB & 0x80) != 0; }
inline uint32_t verticalClassBits(const KwpCharProps& p) { return p.attrB; }
// The character spacing is a signed 16-bit value.
inline int32_t charSpacing(const KwpCharProps& p) { return static_cast<int16_t>(p.spacing); }

inline int32_t alignKind(const KwpParaProps* p) { return p != nullptr ? (p->align & 0x0F) : 0; }
inline bool latinWordWrap(const KwpParaProps* p) { return p != nullptr && (p->align & 0x40); }
inline bool allScriptsWrap(const KwpParaProps* p) { return p != nullptr && (p->align & 0x80); }
inline bool kinsoku(const KwpParaProps* p) { return p != nullptr && (p->breakFlags & 0x02); }
inline bool hanging(const KwpParaProps* p) { return p != nullptr && (p->breakFlags & 0x04); }
inline bool rightToLeft(const KwpParaProps* p) { return p != nullptr && (p->paraFlags & 0x01); }
// The paragraph's word spacing: the width of a space in percent of its own
// (0 none; the HTML reader's word-spacing sets it).
inline int32_t wordSpacing(const KwpParaProps* p) { return p != nullptr ? p->paraAttr : 0; }

inline bool wordLayout(const KwpDoc* d) { return d != nullptr && KwpLayoutDocState::wordLayout(d); }
inline bool hwpLayout(const KwpDoc* d) { return d != nullptr && KwpLayoutDocState::hwpLayout(d); }
inline bool layout1120(const KwpDoc* d) {
  return d != nullptr && KwpLayoutDocState::layout1120Of(d);
}
inline bool asianSpaceWidth(const KwpDoc* d) {
  const KwpLayoutDocState* s = d != nullptr ? KwpLayoutDocState::of(d) : nullptr;
  return s != nullptr && s->asianSpaceWidth != 0;
}
inline int32_t sourceType(const KwpDoc* d) { return d != nullptr ? d->m_nDocType : 0; }

// Percent scaling, in floating point and truncated toward zero.
inline int32_t percent(int32_t value, double pct) {
  return static_cast<int32_t>(static_cast<double>(value) * pct / 100.0);
}

}  // namespace KwpFormatBits
