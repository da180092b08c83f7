// KwpParaChange: a recorded paragraph formatting change: a two-word header,
// a complete paragraph record and the mask of the fields it applies (the
// bits of KwpParaMask, KwpStyle.h). Styles and the HTML importer hold them;
// the view merges them into the paragraph records of the text.
#pragma once

#include <cstdint>

#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/styles/KwpStyle.h"

// Mask bits of a change beyond the fields of KwpParaMask.
enum : uint32_t {
  kKwpParaChangeAlign = 0x1,
  kKwpParaChangeLineValue = 0x8,
  kKwpParaChangeFirstIndent = 0x20,
  kKwpParaChangeLeftIndent = 0x40,
  kKwpParaChangeRightIndent = 0x80,
  kKwpParaChangeLineRule = 0x4000,
  kKwpParaChangeDirection = 0x100000,
};

struct KwpParaChange {
  uint32_t header[2] = {0, 0};
  KwpParaProps props;
  KwpParaMask mask = 0;
};

// The character properties of a selection: a header word, the record and
// the attributes that are the same throughout the selection (0x3FFFFFFF
// when all are).
struct KwpCharPropsQuery {
  uint32_t header = 0;
  KwpCharProps props;
  KwpCharMask mask = 0;
};
