// Marker cells written inline in test text: a sign character followed by a
// digit stands for one cell whose code is the digit; the caller says which
// signs mean which flags. The plain text keeps a '?' in each mark's place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kwp/model/text/KwpLine.h"

struct KwpTestMark {
  int32_t index;
  uint8_t flags;
  uint16_t code;
};

// flagsOf answers the flags of a sign, 0 for an ordinary character.
template <typename FlagsOf>
std::string KwpSplitMarks(const char* text, FlagsOf flagsOf, std::vector<KwpTestMark>* marks) {
  std::string plain;
  for (const char* p = text; *p != 0; ++p) {
    uint8_t flags = flagsOf(*p);
    if (flags != 0 && p[1] != 0) {
      marks->push_back(
          {static_cast<int32_t>(plain.size()), flags, static_cast<uint16_t>(p[1] - '0')});
      plain += '?';
      ++p;
    } else {
      plain += *p;
    }
  }
  return plain;
}

inline void KwpApplyMarks(KwpLine* line, const std::vector<KwpTestMark>& marks, uint8_t kind) {
  for (const KwpTestMark& m : marks) line->getAt(m.index)->set(m.code, 0, kind, m.flags);
}
