// KwpLineState: the layout's names for the state bits of a line record.
// Pending, laid out and holds-anchor are line attributes 8, 10 and 1; the
// moved, restart-frame, shaped and right-to-left bits live in the high byte
// of the line's state word, which the document model leaves to layout.
#pragma once

#include <cstdint>

#include "kwp/model/text/KwpLine.h"

namespace KwpLineState {

constexpr uint16_t kMoved = 0x0100;         // set by layout, cleared by painting
constexpr uint16_t kRestartFrame = 0x0200;  // lay the frame out again from its first line
constexpr uint16_t kShaped = 0x0400;        // some drawn code differs from the stored one
constexpr uint16_t kRightToLeft = 0x0800;   // the line holds right-to-left text
// Set by the document model: an edit from this line on is laid out to the
// end of the body text.
constexpr uint16_t kLayoutToEnd = 0x0040;
// Set by the document model: the line's paragraph begins on a new page.
constexpr uint16_t kPageBreakBefore = 0x4000;
// Set by the document model: the line holds its frame; a frame before it
// takes no lines back from that frame.
constexpr uint16_t kHold = 0x8000;

inline bool pending(const KwpLine* l) { return l->getFlag(kKwpLineNeedsLayout) != 0; }
inline void setPending(KwpLine* l, bool on) { l->setFlag(kKwpLineNeedsLayout, on ? 1 : 0); }
inline bool laidOut(const KwpLine* l) { return l->getFlag(kKwpLinePositionsValid) != 0; }
inline void setLaidOut(KwpLine* l, bool on) { l->setFlag(kKwpLinePositionsValid, on ? 1 : 0); }
inline bool holdsAnchor(const KwpLine* l) { return l->getFlag(kKwpLineHasObjects) != 0; }
inline bool unplaced(const KwpLine* l) { return l->m_nTop == kKwpLineUnplaced; }

inline bool test(const KwpLine* l, uint16_t bit) { return (l->m_nState & bit) != 0; }
inline void set(KwpLine* l, uint16_t bit, bool on) {
  l->m_nState = static_cast<uint16_t>(on ? (l->m_nState | bit) : (l->m_nState & ~bit));
}

}  // namespace KwpLineState
