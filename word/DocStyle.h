// DocStyle: one entry of the Word 97 stylesheet (an STD) with its property
// lists and, once resolved, the paragraph and character properties it
// gives after its base styles.
//
//   STD base (10 bytes, or 18 with the Word 2000 part):
//     0  sti and flags        2  stk (low 4 bits), istdBase (high 12)
//     4  cupx (low 4 bits), istdNext (high 12)
//     6  bchUpe               8  flags
//     18-byte base only: 10 link word, 12 rsid (32 bits), 16 priority word
//   then the name (16-bit length, UTF-16 units, a terminating unit), then
//   per cupx the property lists, each a 16-bit length and its bytes at an
//   even offset: 1 character; 2 paragraph, character; 3 table, paragraph,
//   character. A paragraph list starts with the style's istd.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "word/DocChp.h"
#include "word/DocPap.h"

// Style kinds (`stk`).
constexpr uint16_t kStkParagraph = 1;
constexpr uint16_t kStkCharacter = 2;

class DocStyle {
 public:
  static constexpr uint16_t kNoBase = 0x0FFF;

  // Reads the entry [bytes, bytes + size); false when it is damaged. The
  // stylesheet header's base size (10 or 18; 0: not known) is taken where
  // the entry's name fits it, else the base size is judged from the entry.
  bool readStd(const uint8_t* bytes, uint32_t size, uint32_t baseSizeInFile = 0);

  uint16_t sti() const { return static_cast<uint16_t>(base[0] & 0x0FFF); }
  uint16_t stk() const { return static_cast<uint16_t>(base[1] & 0x000F); }
  uint16_t istdBase() const { return static_cast<uint16_t>(base[1] >> 4); }
  uint16_t istdNext() const { return static_cast<uint16_t>(base[2] >> 4); }
  uint16_t cupx() const { return static_cast<uint16_t>(base[2] & 0x000F); }

  uint16_t base[5] = {};
  uint32_t rsid = 0;
  uint16_t post2000 = 0;
  uint16_t istd = 0;
  uint16_t cbStd = 0;
  std::u16string name;
  std::vector<uint8_t> upxChpx;  // the lists without their length words
  std::vector<uint8_t> upxPapx;
  std::vector<uint8_t> upxTapx;
  bool hasChpx = false, hasPapx = false, hasTapx = false;

  // Resolved properties (none until resolved, or when the style has no list
  // and no base that gives one).
  std::unique_ptr<DocChp> chp;
  std::unique_ptr<DocPap> pap;
  // Resolution state: 0 not started, 1 under way (a base loop), 2 done.
  uint8_t resolveState = 0;
};
