// Keep rules: a second pass over laid-out body lines that enforces keep
// together (0x40), keep with next (0x20) and widow and orphan control
// (0x10) of the paragraph keep-flags byte across frame and page boundaries,
// moving the offending lines to the front of the next frame and laying them
// out again. The driver runs it only for documents with fewer than 50 pages.
#pragma once

#include <cstdint>

class KwpDoc;
class KwpLine;

namespace KwpLayout {

// Bits of the paragraph keep-flags byte (KwpParaProps::breakFlags).
constexpr uint8_t kKeepTogether = 0x40;
constexpr uint8_t kKeepWithNext = 0x20;
constexpr uint8_t kWidowControl = 0x10;

// Checks lines from firstLine up to (not including) endLine (null: to the
// end) and answers where it stopped: endLine, the first line on a page
// beyond a non-zero pageLimit, or null at the end of the text.
KwpLine* applyKeepRules(KwpDoc* doc, KwpLine* firstLine, KwpLine* endLine, int32_t pageLimit);

}  // namespace KwpLayout
