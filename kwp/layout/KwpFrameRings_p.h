// Helpers of the frame searches and the reading order: where a frame's ring
// sits (a page's top-level ring, a group's members, the document's object
// lists) and which frame owns a nested ring.
#pragma once

#include <cstdint>

class KwpDoc;
class KwpFrame;
class KwpFrameList;
class KwpPage;

namespace KwpFrameRings {

// Nesting deeper than this is taken as a cycle in a damaged document.
constexpr int32_t kMaxNesting = 64;

// The document of a frame: its page's, else the current one.
KwpDoc* docOf(const KwpFrame* frame);
// 1 when the frame's ring is the first ring of its page, 2 the second, else 0.
int32_t topRingOf(const KwpFrame* frame);
// The group whose member list is `ring`, searched in the document; null
// when the ring is no group's.
KwpFrame* groupOfRing(KwpDoc* doc, const KwpFrameList* ring);
// Page n of the current page array; in progressive loading a page beyond
// the loaded ones is loaded first.
KwpPage* pageOrLoad(KwpDoc* doc, int32_t n);
bool isTextType(uint8_t type);

}  // namespace KwpFrameRings
