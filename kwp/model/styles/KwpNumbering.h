// KwpNumbering: one list definition: up to nine levels (owned), the
// character properties of the label with the mask naming those that apply,
// and the face names of the label's two fonts. Definitions are kept once
// each in a KwpNumberingList; importers build one, find-or-add it and free
// their own. Layout asks a definition for the label text of a level and for
// the label's character properties.
//
// Built-in kinds (initBuiltin): 1-6 one-level Wingdings bullets, 11-17
// nine-level numberings (11 legal 1.2.3, 12 circled, 13 A., 14 a., 15 I.,
// 16 i., 17 1)).
#pragma once

#include <cstdint>

#include "common/text/KrString.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpHeapNew.h"
#include "kwp/model/styles/KwpNumberLevel.h"

class KwpDoc;

class KwpNumbering {
 public:
  KWP_ENGINE_HEAP_NEW

  static constexpr int32_t kMaxLevels = 9;

  KwpNumbering();
  virtual ~KwpNumbering();
  KwpNumbering(const KwpNumbering&) = delete;
  KwpNumbering& operator=(const KwpNumbering&) = delete;

  void clear();
  void copy(const KwpNumbering& source);
  bool equals(const KwpNumbering& other) const;

  // Slot i below levelCount; a one-level definition answers its only level
  // for every i; else none.
  KwpNumberLevel* getLevel(int32_t i) const;
  // Takes ownership; a tenth level is deleted (the caller keeps nothing).
  void appendLevel(KwpNumberLevel* level);
  // Stores into slot i (below 9, taking ownership; other i delete it);
  // levelCount stays and the previous occupant is freed.
  void setLevel(int32_t i, KwpNumberLevel* level);
  int32_t levelFirstIndent(int32_t i) const;
  int32_t levelLeftIndent(int32_t i) const;
  // The first level of the label chain ending at level i.
  int32_t chainStart(int32_t i) const;
  // The label of level i under the counters c[0..8] (the number of each
  // level) into out (capacity units, zero-terminated); answers its length.
  int32_t buildLabel(const KwpDoc* doc, uint16_t* out, int32_t capacity, int32_t i,
                     const int32_t* counters, bool withPrefix, bool withSuffix) const;
  // Turns c, the properties of the paragraph's first character, into those
  // of the label. Fonts are added to the current document's font table.
  void makeBulletProps(KwpCharProps* c, bool keepFonts, bool zeroFonts) const;
  // A built-in definition of the kind with the given label face.
  void initBuiltin(const KrString& faceName, int32_t kind);

  uint8_t defByteA;
  uint8_t levelCount;
  uint8_t builtinKind;  // 1-6 bullets, 11-17 numberings, 0 none
  uint8_t defByteB;
  uint8_t defByteC;
  KwpCharMask labelMask;
  KwpCharProps labelProps;
  KrString eastAsianFace;
  KrString latinFace;

 private:
  void freeLevels();

  KwpNumberLevel* m_levels[kMaxLevels];  // owned
};
