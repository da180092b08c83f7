// KwpNumberLevel: one level of a list definition (KwpNumbering): the
// paragraph indents of the level, its number format (or bullet character)
// and the texts written before and after the number.
#pragma once

#include <cstdint>

#include "common/text/KrString.h"
#include "kwp/base/KwpHeapNew.h"

// Format codes of a level besides those of FormatNumberText.
enum : int16_t {
  kKwpNumberFormatNone = 126,    // no number: only the prefix and suffix
  kKwpNumberFormatBullet = 127,  // the bullet character
};

class KwpNumberLevel {
 public:
  KWP_ENGINE_HEAP_NEW

  KwpNumberLevel() { clear(); }
  // First-line indent -400 (hanging); levelWord is left at -1.
  KwpNumberLevel(int16_t leftIndent, uint16_t bulletChar, int16_t format, uint8_t includeParent,
                 const KrString& prefix, const KrString& suffix);
  ~KwpNumberLevel() = default;
  KwpNumberLevel(const KwpNumberLevel&) = delete;
  KwpNumberLevel& operator=(const KwpNumberLevel&) = delete;

  void clear();
  // Everything but levelWord.
  void copy(const KwpNumberLevel& source);
  // levelWord is not compared.
  bool equals(const KwpNumberLevel& other) const;
  // Writes the label of number n into out (capacity units, zero-terminated
  // within it) and answers its length; text beyond the capacity is cut.
  int32_t formatLabel(uint16_t* out, int32_t capacity, int32_t n, bool withPrefix,
                      bool withSuffix) const;

  int16_t firstIndent;  // twips, negative: hanging
  int16_t leftIndent;   // twips
  uint16_t bulletChar;  // when format is 127
  int16_t format;       // FormatNumberText code, 126 or 127
  uint8_t includeParent;
  uint8_t justification;  // of the label: 0 left, 1 right, 2 centre, 3 both, 6 distributed
  KrString prefix;
  KrString suffix;
  int32_t levelWord;  // kept for importers
};
