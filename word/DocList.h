// DocList: the lists of a Word 97 document and the counters that number
// their paragraphs. A paragraph names a list through its override index
// (ilfo, 1-based): the override gives the list's id (lsid), the list its
// levels (one for a simple list, else nine).
//
//   list (LSTF, 28 bytes): lsid 32, tplc 32, nine style indexes, flags
//     (bit 0 simple list) at 26
//   level (LVL): LVLF of 28 bytes (iStartAt 32, nfc 8, flags 8, nine
//     placeholder positions at 6, ixchFollow at 15, the two list sizes at
//     24 and 25, the restart limit at 26; in the flag byte the
//     justification in bits 0-1, legal numbering at bit 2 and "no restart"
//     at bit 3), then the paragraph list, the character list, and the
//     number text (16-bit length, UTF-16); a unit below 9 in the number
//     text stands for the counter of that level
//   override (LFO, 16 bytes): lsid 32 at 0, override count at 12; after
//     all of them, per override a 32-bit CP and its level overrides
//     (LFOLVL, 8 bytes: iStartAt 32, flags 32 with the level in bits 0-3,
//     a new start at bit 4 and a level of its own (an LVL after it) at 5)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DocLvl {
  int32_t iStartAt = 1;
  uint8_t nfc = 0;
  uint8_t flags = 0;
  uint8_t rgbxchNums[9] = {};
  uint8_t ixchFollow = 0;
  uint8_t ilvlRestartLim = 0;
  std::vector<uint8_t> papx;
  std::vector<uint8_t> chpx;
  std::u16string text;

  // Counting state of the conversion.
  int32_t counter = 1;
  bool started = false;
  // The document's list definition made for the level (a numbering id:
  // index + 1), 0 until made.
  int32_t numberingId = 0;

  // Placeholders of the number text (non-zero entries of rgbxchNums).
  uint32_t placeholderCount() const {
    uint32_t n = 0;
    while (n < 9 && rgbxchNums[n] != 0) ++n;
    return n;
  }

  bool bullet() const { return nfc == 23; }
  // The label shows every level's number in decimal digits.
  bool legal() const { return (flags & 4) != 0; }
  // Whether counting the shallower level `at` starts this level again: a
  // level marked as not restarting does so only after a level shallower
  // than its restart limit.
  bool restartsAfter(uint32_t at) const { return (flags & 8) == 0 || at < ilvlRestartLim; }
};

struct DocLstf {
  uint32_t lsid = 0;
  bool simple = true;
  std::vector<DocLvl> levels;
};

struct DocLfoLvl {
  uint32_t ilvl = 0;
  int32_t iStartAt = 1;
  bool startAt = false;     // the level starts again at iStartAt
  bool formatting = false;  // the override's own level replaces the list's
  bool applied = false;     // the new start was counted
  DocLvl lvl;
};

struct DocLfo {
  uint32_t lsid = 0;
  uint8_t clfolvl = 0;
  std::vector<DocLfoLvl> levels;
};

class DocLists {
 public:
  static constexpr uint32_t kLevels = 9;

  // Reads the lists at [fc, fc + lcb) with their levels after them, and the
  // overrides at [fcLfo, fcLfo + lcbLfo), from the table stream. False when
  // a record runs past the stream.
  bool read(const uint8_t* table, uint32_t tableSize, uint32_t fc, uint32_t lcb, uint32_t fcLfo,
            uint32_t lcbLfo);

  // The list an override index names and its level for `ilvl` (the
  // override's own when it has one); null when the index names no list
  // with levels.
  DocLvl* level(uint32_t ilfo, uint32_t ilvl, DocLstf** list = nullptr);
  // The override of the level in the override index, or null.
  DocLfoLvl* levelOverride(uint32_t ilfo, uint32_t ilvl);

  // The label of the next paragraph at the level: the number text with the
  // counters of the levels it names, then the follow character. Counts the
  // paragraph. Empty when the level has no number text.
  std::u16string nextLabel(uint32_t ilfo, uint32_t ilvl);

  // The model's number format of a DOC number format (127: bullet).
  static int32_t numberKind(uint8_t nfc);
  // The built-in bullet kind (1 to 6) of a bullet character, else 0.
  static uint8_t bulletKind(char16_t c);
  // The built-in numbering kind (11 to 17) of a number format, else 0.
  static uint8_t numberingStyle(int32_t kind);
  // A bullet's character: the private-area form of symbol fonts stands for
  // its low byte.
  static char16_t bulletChar(const DocLvl& lvl);
  // One level record at *pos (moved past it); false when it does not fit.
  static bool readLevel(const uint8_t* table, uint32_t size, uint64_t* pos, DocLvl* v);

  uint32_t listCount() const { return static_cast<uint32_t>(m_lists.size()); }
  uint32_t overrideCount() const { return static_cast<uint32_t>(m_lfos.size()); }

 private:
  std::vector<DocLstf> m_lists;
  std::vector<DocLfo> m_lfos;
};
