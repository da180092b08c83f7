// KwpOptionWord: the packed option word the word-processor document and its
// view keep: one 32-bit word of one-bit and four-bit fields read and
// written by id. What each id means belongs to the document and the view.
#pragma once

#include <cstdint>

struct KwpOptionWord {
  // The default word: every field at its default value.
  static constexpr uint32_t kDefault = 0xE1E00638u;

  KwpOptionWord() : word(kDefault) {}
  uint32_t word;
};

// The field's value (0 or 1, or 0-15 for a four-bit field); 0 for an id
// that names no field.
int32_t GetPropFlag(const KwpOptionWord& option, int32_t id);
// Stores the low bit (or low four bits) of `value`; an id that names no
// field changes nothing.
void SetPropFlag(KwpOptionWord* option, int32_t id, int32_t value);

// A colour-depth record of four bytes: cleared, its first byte 24.
struct KrColorDepth {
  uint8_t bytes[4];
  void init() {
    bytes[0] = 24;
    bytes[1] = bytes[2] = bytes[3] = 0;
  }
};
