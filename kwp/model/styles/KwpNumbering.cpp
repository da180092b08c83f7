/*
 * Builds, copies and compares list definitions, and turns a level with its counters into label
 * text and label character properties. initBuiltin or a run of appendLevel calls fills the owned
 * level slots; buildLabel then asks chainStart where the label begins and joins the parts that the
 * levels format. makeBulletProps changes the caller's record and may add fonts to the current
 * document. levelCount, not the slots, decides how many levels are in use, as setLevel can fill
 * slots beyond it.
 */
#include "kwp/model/styles/KwpNumbering.h"

#include <new>

#include "kwp/model/document/KwpDoc.h"
#include "kwp/base/KwpFontList.h"

namespace {

// One row serves all nine levels of a numbering kind and is picked by kind - 11, so kind 17 reads
// row 6. A null suffix becomes an empty string.
struct BuiltinLevel {
  int16_t format;
  uint16_t bulletChar;
  const char* suffix;
};

// Kinds 1-6: the bullet's Wingdings code.
const uint16_t kBulletChars[6] = {159, 108, 167, 117, 252, 216};

// Kinds 11-17.
const BuiltinLevel kNumberings[7] = {
    {0, 0, "."}, {7, 0, nullptr}, {3, 0, "."}, {4, 0, "."}, {1, 0, "."}, {2, 0, "."}, {0, 0, ")"},
};

// The document font-table index of a face taken from the engine font list
// under the given name; -1 when the table cannot grow.
int32_t addLabelFont(KwpDoc* doc, const KrString& face, const char* rename) {
  if (doc == nullptr) return -1;
  // One unit more than the limit and zero-filled, so a face cut to kMaxNameUnits is still
  // terminated.
  uint16_t name[KwpFontRecord::kMaxNameUnits + 1] = {};
  int32_t n =
      face.length() < KwpFontRecord::kMaxNameUnits ? face.length() : KwpFontRecord::kMaxNameUnits;
  for (int32_t i = 0; i < n; ++i) name[i] = face.at(i).ucs;
  KwpFontRecord record;
  record.clear();
  const KwpFontList* list = KwpFontList::current();
  const KwpFontRecord* found = list != nullptr ? list->lookup(name) : nullptr;
  // The listed record supplies the font's attributes even when rename then replaces its name;
  // without a match the cleared record goes in with the name alone.
  if (found != nullptr) record = *found;
  if (rename != nullptr) {
    record.setFaceName(rename);
  } else {
    record.setFaceName(name);
  }
  return doc->m_fonts.findOrAdd(record);
}

}  // namespace

// The slots must be null before clear runs, since clear deletes what they hold.
KwpNumbering::KwpNumbering() : m_levels{} { clear(); }

KwpNumbering::~KwpNumbering() { freeLevels(); }

void KwpNumbering::freeLevels() {
  for (auto& level : m_levels) {
    delete level;
    level = nullptr;
  }
}

void KwpNumbering::clear() {
  freeLevels();
  defByteA = 0;
  levelCount = 0;
  builtinKind = 0;
  defByteB = 0;
  defByteC = 1;
  labelMask = 0;
  labelProps.reset();
  eastAsianFace = KrString();
  latinFace = KrString();
}

void KwpNumbering::copy(const KwpNumbering& s) {
  if (&s == this) return;
  clear();
  defByteA = s.defByteA;
  builtinKind = s.builtinKind;
  defByteB = s.defByteB;
  defByteC = s.defByteC;
  labelMask = s.labelMask;
  labelProps.copy(s.labelProps);
  eastAsianFace = s.eastAsianFace;
  latinFace = s.latinFace;
  // levelCount counts the levels really copied, so that a refused level
  // never leaves a counted empty slot behind.
  for (int32_t i = 0; i < s.levelCount && i < kMaxLevels && s.m_levels[i] != nullptr; ++i) {
    KwpNumberLevel* level;
    try {
      level = new KwpNumberLevel();
    } catch (const std::bad_alloc&) {
      break;
    }
    level->copy(*s.m_levels[i]);
    m_levels[i] = level;
    levelCount = static_cast<uint8_t>(i + 1);
  }
}

bool KwpNumbering::equals(const KwpNumbering& o) const {
  if (defByteA != o.defByteA || levelCount != o.levelCount || builtinKind != o.builtinKind ||
      defByteB != o.defByteB || defByteC != o.defByteC || labelMask != o.labelMask ||
      !labelProps.equals(o.labelProps) || !(eastAsianFace == o.eastAsianFace) ||
      !(latinFace == o.latinFace)) {
    return false;
  }
  for (int32_t i = 0; i < levelCount && i < kMaxLevels; ++i) {
    const KwpNumberLevel* a = m_levels[i];
    const KwpNumberLevel* b = o.m_levels[i];
    if (a == nullptr || b == nullptr) {
      if (a != b) return false;
      continue;
    }
    if (!a->equals(*b)) return false;
  }
  return true;
}

KwpNumberLevel* KwpNumbering::getLevel(int32_t i) const {
  if (i >= 0 && i < levelCount && i < kMaxLevels) return m_levels[i];
  return levelCount == 1 ? m_levels[0] : nullptr;
}

void KwpNumbering::appendLevel(KwpNumberLevel* level) {
  if (level == nullptr) return;
  if (levelCount >= kMaxLevels) {
    delete level;
    return;
  }
  // setLevel can have filled this slot without counting it; that level is freed before the slot is
  // reused.
  delete m_levels[levelCount];
  m_levels[levelCount++] = level;
}

void KwpNumbering::setLevel(int32_t i, KwpNumberLevel* level) {
  if (i < 0 || i >= kMaxLevels) {
    delete level;
    return;
  }
  // Storing the level that is already there must not delete it.
  if (m_levels[i] == level) return;
  delete m_levels[i];
  m_levels[i] = level;
}

int32_t KwpNumbering::levelFirstIndent(int32_t i) const {
  if (i < 0) return 0;
  if (i < levelCount && i < kMaxLevels && m_levels[i] != nullptr) return m_levels[i]->firstIndent;
  // A level past the count, or an empty slot, takes the indent of level 0.
  return m_levels[0] != nullptr ? m_levels[0]->firstIndent : 0;
}

int32_t KwpNumbering::levelLeftIndent(int32_t i) const {
  if (i < 0) return 0;
  if (i < levelCount && i < kMaxLevels && m_levels[i] != nullptr) return m_levels[i]->leftIndent;
  return m_levels[0] != nullptr ? m_levels[0]->leftIndent : 0;
}

int32_t KwpNumbering::chainStart(int32_t i) const {
  if (i < 1 || i >= levelCount || i >= kMaxLevels || m_levels[i] == nullptr) return i;
  int32_t k = i;
  // Walks up while a level includes its parent. In kind 11 levels 1 to 8 do, so level 2 starts at
  // 0; in kind 13 none does and level 2 starts at itself.
  while (k > 0 && m_levels[k] != nullptr && m_levels[k]->includeParent != 0) {
    if (m_levels[k - 1] == nullptr) break;
    --k;
  }
  return k;
}

int32_t KwpNumbering::buildLabel(const KwpDoc* doc, uint16_t* out, int32_t capacity, int32_t i,
                                 const int32_t* counters, bool withPrefix, bool withSuffix) const {
  if (out == nullptr || capacity < 1) return 0;
  // Set first, so that the early exits below leave an empty string.
  out[0] = 0;
  if (counters == nullptr || i < 0 || i >= levelCount || i >= kMaxLevels) return 0;
  // In view kind 3 the label has the level's own part without those of its parents.
  int32_t first = doc != nullptr && doc->m_nViewKind == 3 ? i : chainStart(i);
  if (first > i) return 0;
  int32_t len = 0;
  // Inner parts keep both prefix and suffix; the two flags govern the outer ends. Kind 11 with
  // counters 2, 3, 1 and i = 2 joins three parts, and withSuffix = false drops just the dot after
  // the last.
  for (int32_t k = first; k <= i; ++k) {
    const KwpNumberLevel* level = levelCount == 1 ? m_levels[0] : m_levels[k];
    if (level == nullptr) break;
    int32_t part = level->formatLabel(out + len, capacity - len, counters[k],
                                      k == first ? withPrefix : true, k == i ? withSuffix : true);
    // An empty part ends the label; what earlier levels wrote stays.
    if (part == 0) break;
    len += part;
  }
  return len;
}

void KwpNumbering::makeBulletProps(KwpCharProps* c, bool keepFonts, bool zeroFonts) const {
  if (c == nullptr) return;
  KwpDoc* doc = KwpDoc::current();
  c->underlineStyle = 1;
  c->underlineColour = 0xFFFFFFFFu;
  c->hasBackColour = 0;
  uint16_t cleared = kKwpStyleShadow | kKwpStyleUnderline;
  if (doc != nullptr && doc->isPresentation()) cleared |= kKwpStyleSuperscript | kKwpStyleSubscript;
  c->style = static_cast<uint16_t>(c->style & ~cleared);
  // Bit 4 is taken inverted. The built-in mask 19 (bits 0, 1 and 4) becomes 3, so nothing is left
  // for applyMasked after the two font steps; a mask of 0 becomes 16 and does reach it.
  KwpCharMask m = labelMask ^ (1u << 4);
  // Bit 0 sets both fonts and has to come before bit 1, which then replaces the Latin one.
  // zeroFonts wins over keepFonts.
  if (m & 1u) {
    if (zeroFonts) {
      c->eastAsianFont = 0;
      c->latinFont = 0;
    } else if (!keepFonts) {
      int32_t index = addLabelFont(doc, eastAsianFace, "Wingdings");
      if (index >= 0) {
        c->eastAsianFont = static_cast<uint16_t>(index);
        c->latinFont = static_cast<uint16_t>(index);
      }
    }
    // Cleared even when the fonts were kept, so that applyMasked is not asked to write the fonts
    // of labelProps over them.
    m &= ~1u;
  }
  if (m & 2u) {
    if (zeroFonts) {
      c->latinFont = 0;
    } else if (!keepFonts) {
      int32_t index = addLabelFont(doc, latinFace, nullptr);
      if (index >= 0) c->latinFont = static_cast<uint16_t>(index);
    }
    m &= ~2u;
  }
  if (m != 0) c->applyMasked(labelProps, m, 0);
}

void KwpNumbering::initBuiltin(const KrString& faceName, int32_t kind) {
  clear();
  eastAsianFace = faceName;
  labelMask = 19;
  if (kind >= 1 && kind <= 6) {
    latinFace = "Wingdings";
    KwpNumberLevel* level;
    try {
      level = new KwpNumberLevel(0, kBulletChars[kind - 1], kKwpNumberFormatBullet, 0, KrString(),
                                 KrString());
    } catch (const std::bad_alloc&) {
      return;
    }
    appendLevel(level);
  } else if (kind >= 11 && kind <= 17) {
    latinFace = faceName;
    const BuiltinLevel& b = kNumberings[kind - 11];
    KrString suffix = b.suffix != nullptr ? KrString(b.suffix) : KrString();
    for (int32_t k = 0; k < kMaxLevels; ++k) {
      uint8_t includeParent = kind == 11 && k > 0 ? 1 : 0;
      KwpNumberLevel* level;
      try {
        level = new KwpNumberLevel(static_cast<int16_t>(400 * k), b.bulletChar, b.format,
                                   includeParent, KrString(), suffix);
      } catch (const std::bad_alloc&) {
        return;
      }
      appendLevel(level);
    }
  } else {
    return;
  }
  // Set last: after a failed allocation or an unknown kind it keeps the 0 from clear, although the
  // face and mask are already filled in.
  builtinKind = static_cast<uint8_t>(kind);
  defByteB = 0;
  defByteC = 1;
}
