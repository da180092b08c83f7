/*
 * Makes the built-in table styles from five colour sets and lets styles be looked up, added,
 * copied, compared and merged. The list is filled by running each index through
 * KwpTable::createBuiltinStyles, which resets a style, names it and hands it to a builder that
 * fills m_whole and the first part slots. Ownership runs downwards: the list owns its styles, a
 * style its parts and a part its diagonal block, so copying is deep at each level. Access by
 * selector bit goes through partBySelector, and the two resolve methods lay a style's own format
 * over that of its based-on style, one level deep.
 */
#include "kwp/model/tables/KwpTableStyle.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

#include "common/context/KrHeap.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/base/KwpCharChange.h"
#include "kwp/base/KwpFontList.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/styles/KwpParaChange.h"
#include "kwp/model/styles/KwpStyleSheet.h"

namespace {

constexpr uint32_t kNoFill = 0xFFFFFFFF;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kFamilyDBorder = 0x50453F;

// The shades one built-in style is drawn from; the Basic styles use dark and medium, and
// StyleStart uses none of them.
struct ColourSet {
  uint32_t dark, medium, light;
};
// Sets 0 to 4.
constexpr ColourSet kSets[5] = {{0x000000, 0xC0C0C0, 0xE6E6E6},
                                {0xBD814F, 0xE8D8D0, 0xF4EDE9},
                                {0x4D50C0, 0xD0D0E8, 0xE9E9F4},
                                {0x4AA587, 0xD1E7D1, 0xEAF3EF},
                                {0xA26480, 0xE0D3D8, 0xF0EAED}};

// Touches lineType alone, so colour and width survive, and setting all border colours afterwards
// does not bring the line back.
void noLine(KwpBorder& b) { b.lineType = 0; }

// Text colour 0 and every attribute bit cleared.
void plainBlackText(KwpTableStylePart& p) {
  p.charProps.textColour = 0;
  // Assigned rather than added, so whatever the mask named before is dropped: 0x20000 | 0x10 gives
  // 0x20010.
  p.charMask = kKwpStyleMaskColour | kKwpStyleMaskClearAttrs;
}

}  // namespace

// ---- parts ----

KwpTableStylePart::KwpTableStylePart() : diagonals(nullptr), shading(kNoFill), charMask(0) {
  // The initialiser list has to null diagonals first, because reset passes that pointer to KrFree.
  // It also sets charMask, which reset does not touch.
  reset();
}

KwpTableStylePart::~KwpTableStylePart() { KrFree(diagonals); }

// The face names and both masks stay as well, so resetting a part that was in use does not make it
// equal to a new one.
void KwpTableStylePart::reset() {
  left.init();
  top.init();
  right.init();
  bottom.init();
  insideVertical.init();
  insideHorizontal.init();
  KrFree(diagonals);
  // Nulled so that neither the destructor nor a later reset or copy frees the block twice.
  diagonals = nullptr;
  shading = kNoFill;
  lastWord = 0;
}

// Line types and widths are left alone, which lets the builders call this first and then adjust
// single borders.
void KwpTableStylePart::setAllBorderColours(uint32_t c) {
  for (KwpBorder* b : {&left, &top, &right, &bottom, &insideVertical, &insideHorizontal})
    b->colour = c;
  if (diagonals != nullptr) {
    diagonals->rising.colour = c;
    diagonals->falling.colour = c;
  }
}

void KwpTableStylePart::setWhiteBold() {
  charProps.textColour = kWhite;
  // Bold is added to the style bits already there, while the mask below is replaced as a whole.
  charProps.style = static_cast<uint16_t>(charProps.style | kKwpStyleBold);
  charMask = kKwpStyleMaskColour | kKwpStyleMaskBold;
}

// ---- styles ----

KwpTableStyle::KwpTableStyle() = default;

KwpTableStyle::~KwpTableStyle() {
  for (KwpTableStylePart*& p : m_parts) {
    delete p;
    p = nullptr;
  }
}

void KwpTableStyle::reset() {
  m_nId = 1;
  m_name = "Style1";
  // The builders never change this, so the built-in styles are based on id 1 and style 1 on
  // itself. That is why the resolve methods check that the base is not the style being resolved.
  m_nBasedOn = 1;
  m_whole.reset();
  for (KwpTableStylePart*& p : m_parts) {
    delete p;
    p = nullptr;
  }
}

// For ids 2 to 36 these are the values the builders leave in m_nOptions. Ids 2 to 31 cycle through
// the six families: id 9 gives (9 - 2) % 6 = 1, family B, so 5. Ids 32 to 36 are the Basic styles,
// and any other id, 1 included, gets 21.
uint32_t KwpTableStyle::defaultOptions(int32_t id) {
  if (id < 2 || id > 36) return 21;
  if (id >= 32) return 0;
  static const uint32_t kByFamily[6] = {1, 5, 1, 17, 21, 4};  // A to F
  return kByFamily[(id - 2) % 6];
}

KwpTableStylePart* KwpTableStyle::newPart(int32_t slot) {
  if (slot < 0 || slot >= kKwpStyleSlots) return nullptr;
  KwpTableStylePart* p = nullptr;
  try {
    // Allocated before the old part is deleted, so a failure leaves the slot as it was. On success
    // any pointer still held to the old part dangles.
    p = new KwpTableStylePart();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  delete m_parts[slot];
  m_parts[slot] = p;
  return p;
}

// The five parts are made but left as constructed: no shading and a charMask of 0.
bool KwpTableStyle::buildStart() {
  m_whole.setAllBorderColours(0);
  plainBlackText(m_whole);
  for (int32_t i = 0; i < kKwpStyleParts; ++i) {
    if (newPart(i) == nullptr) return false;
  }
  // Option bits follow the slot numbers: 29 is 0x1D, bits 0, 2, 3 and 4, so header row, both bands
  // and first column but not the last row.
  m_nOptions = 29;
  return true;
}

// Header row, last row and first column become dark with white bold text; both bands become medium
// and keep a charMask of 0. A false result leaves the parts made so far in the style, which still
// owns them.
bool KwpTableStyle::buildBasic(uint32_t dark, uint32_t medium) {
  m_whole.setAllBorderColours(dark);
  plainBlackText(m_whole);
  for (int32_t i = 0; i < kKwpStyleParts; ++i) {
    KwpTableStylePart* p = newPart(i);
    if (p == nullptr) return false;
    p->setAllBorderColours(dark);
    bool band = i == kKwpStyleOddBands || i == kKwpStyleEvenBands;
    p->shading = band ? medium : dark;
    if (!band) p->setWhiteBold();
  }
  // The five parts are filled, yet no option bit selects one of them.
  m_nOptions = 0;
  return true;
}

// Expects a style that was just reset: the builders set just what differs from the defaults, so
// line types, widths or shading from earlier use would show through. Within a family the broad
// settings come first and the single borders and fills after, since the later assignment wins.
bool KwpTableStyle::buildFamily(char family, uint32_t dark, uint32_t medium, uint32_t light) {
  // Families B to F make slots 0, 1, 2 and 4. Slot 3, the even bands, is not made there, so p[3]
  // stays null and must not be dereferenced.
  KwpTableStylePart* p[kKwpStyleParts] = {};
  switch (family) {
    case 'A':
      // Family A is the Basic layout with the even bands lightened, so odd and even rows differ.
      // buildBasic sets the options to 0, which is why they are set again after it.
      if (!buildBasic(dark, medium)) return false;
      m_parts[kKwpStyleEvenBands]->shading = light;
      m_nOptions = 1;
      return true;
    case 'B':
      m_whole.setAllBorderColours(kWhite);
      m_whole.shading = light;
      plainBlackText(m_whole);
      for (int32_t i : {0, 1, 2, 4}) {
        if ((p[i] = newPart(i)) == nullptr) return false;
        p[i]->setAllBorderColours(kWhite);
      }
      p[0]->shading = dark;
      p[0]->setWhiteBold();
      p[1]->bottom.width = 50;
      p[1]->shading = dark;
      p[2]->shading = medium;
      p[4]->shading = dark;
      // 5 is 1 + 4: header row and odd bands.
      m_nOptions = 5;
      return true;
    case 'C':
      m_whole.setAllBorderColours(dark);
      noLine(m_whole.insideVertical);
      plainBlackText(m_whole);
      for (int32_t i : {0, 1, 2, 4}) {
        if ((p[i] = newPart(i)) == nullptr) return false;
        p[i]->setAllBorderColours(dark);
        // Dark goes into all four parts here; the odd bands are switched to light after the loop.
        p[i]->shading = dark;
      }
      p[0]->setWhiteBold();
      p[2]->shading = light;
      noLine(p[2]->insideVertical);
      m_nOptions = 1;
      return true;
    case 'D':
      noLine(m_whole.left);
      noLine(m_whole.right);
      noLine(m_whole.insideVertical);
      noLine(m_whole.insideHorizontal);
      m_whole.top.width = 50;
      m_whole.bottom.width = 50;
      plainBlackText(m_whole);
      for (int32_t i : {0, 1, 2, 4}) {
        if ((p[i] = newPart(i)) == nullptr) return false;
      }
      // The header and last rows are finished together, as horizontal rules with no side or inner
      // lines; the odd bands and first column need different borders and are handled separately
      // below.
      for (int32_t i : {0, 1}) {
        p[i]->setAllBorderColours(kFamilyDBorder);
        noLine(p[i]->left);
        noLine(p[i]->right);
        noLine(p[i]->insideVertical);
        noLine(p[i]->insideHorizontal);
        p[i]->shading = dark;
        p[i]->setWhiteBold();
      }
      p[0]->top.width = 50;
      p[1]->bottom.width = 50;
      p[2]->shading = light;
      noLine(p[2]->insideVertical);
      // Of the first column's lines, the left edge and the inner horizontals go, while the right
      // edge stays and divides it from the other columns.
      p[4]->setAllBorderColours(kFamilyDBorder);
      noLine(p[4]->left);
      noLine(p[4]->insideHorizontal);
      p[4]->top.width = 50;
      p[4]->bottom.width = 50;
      p[4]->shading = light;
      p[4]->charProps.style = static_cast<uint16_t>(p[4]->charProps.style | kKwpStyleBold);
      // Bold alone is named in the mask, so this part imposes no text colour, unlike the header
      // and last rows with their white text.
      p[4]->charMask = kKwpStyleMaskBold;
      // 17 is 1 + 16: header row and first column.
      m_nOptions = 17;
      return true;
    // The whole-table part's character format is not touched, so on a new style its charMask stays
    // 0.
    case 'E':
      m_whole.setAllBorderColours(kWhite);
      m_whole.shading = light;
      for (int32_t i : {0, 1, 2, 4}) {
        if ((p[i] = newPart(i)) == nullptr) return false;
        p[i]->setAllBorderColours(kWhite);
        p[i]->shading = dark;
        // The odd bands are excluded because their fill becomes medium below, and they keep their
        // text as it is.
        if (i != 2) p[i]->setWhiteBold();
      }
      p[2]->shading = medium;
      noLine(p[2]->insideVertical);
      // 21 is 1 + 4 + 16: header row, odd bands and first column.
      m_nOptions = 21;
      return true;
    case 'F':
      m_whole.setAllBorderColours(dark);
      m_whole.shading = light;
      noLine(m_whole.left);
      noLine(m_whole.right);
      noLine(m_whole.insideVertical);
      for (int32_t i : {0, 1, 2, 4}) {
        if ((p[i] = newPart(i)) == nullptr) return false;
        p[i]->setAllBorderColours(dark);
        p[i]->shading = dark;
        noLine(p[i]->left);
        noLine(p[i]->insideVertical);
        // The first column keeps its right border as the divider from the rest of the table; the
        // row parts lose both sides.
        if (i != 4) noLine(p[i]->right);
      }
      p[2]->shading = medium;
      m_nOptions = 4;
      return true;
    // An unknown letter is refused before anything in the style has changed.
    default:
      return false;
  }
}

bool KwpTableStyle::buildFamilyA(uint32_t dark, uint32_t medium, uint32_t light) {
  return buildFamily('A', dark, medium, light);
}
bool KwpTableStyle::buildFamilyB(uint32_t dark, uint32_t medium, uint32_t light) {
  return buildFamily('B', dark, medium, light);
}
bool KwpTableStyle::buildFamilyC(uint32_t dark, uint32_t medium, uint32_t light) {
  return buildFamily('C', dark, medium, light);
}
bool KwpTableStyle::buildFamilyD(uint32_t dark, uint32_t medium, uint32_t light) {
  return buildFamily('D', dark, medium, light);
}
bool KwpTableStyle::buildFamilyE(uint32_t dark, uint32_t medium, uint32_t light) {
  return buildFamily('E', dark, medium, light);
}
bool KwpTableStyle::buildFamilyF(uint32_t dark, uint32_t medium, uint32_t light) {
  return buildFamily('F', dark, medium, light);
}

// ---- the list ----

int32_t KwpTable::createBuiltinStyles(KwpTableStyle* style, int32_t index) {
  if (style == nullptr) return 0;
  // The reset comes before the range check, so an index outside 1 to 36 returns 0 with the style
  // already emptied and named "Style1". The id stays 1 for a valid index too; the caller has to
  // number the style.
  style->reset();
  constexpr int32_t kBuiltins = KwpTableStyleList::kBuiltins;
  if (index < 1 || index > kBuiltins) return 0;
  char name[16];
  if (index == 1) {
    style->m_name = "StyleStart";
    style->buildStart();
  } else if (index >= 32) {
    // Indexes 32 to 36 map to sets 0 to 4, the full range of kSets. The longest name,
    // "StyleBasic4", takes 12 bytes with its terminator and fits the buffer.
    int32_t set = index - 32;
    std::snprintf(name, sizeof(name), "StyleBasic%d", set);
    style->m_name = name;
    style->buildBasic(kSets[set].dark, kSets[set].medium);
  } else {
    // Rows of six families: sets 1 to 4, then set 0.
    int32_t k = index - 2;
    // Indexes 2 to 31 give k from 0 to 29 and rows 0 to 4. Index 9 has k = 7, so row 1, family B
    // and set 2: "StyleB2". Index 26 has k = 24, so row 4, family A and set 0: "StyleA0".
    int32_t row = k / 6;
    char family = static_cast<char>('A' + k % 6);
    int32_t set = row < 4 ? row + 1 : 0;
    std::snprintf(name, sizeof(name), "Style%c%d", family, set);
    style->m_name = name;
    style->buildFamily(family, kSets[set].dark, kSets[set].medium, kSets[set].light);
  }
  return 1;
}

void KwpTableStyleList::fillBuiltins() {
  clear();
  for (int32_t i = 1; i <= kBuiltins; ++i) {
    KwpTableStyle* s = nullptr;
    try {
      s = new KwpTableStyle();
    } catch (const std::bad_alloc&) {
      // A style that cannot be allocated is skipped and the later ones keep their own ids. After
      // that an id is no longer its index plus one, so look styles up with findById.
      continue;
    }
    if (KwpTable::createBuiltinStyles(s, i) == 0) {
      delete s;
      continue;
    }
    // Must follow createBuiltinStyles, whose reset puts the id back to 1.
    s->m_nId = i;
    if (!insertAt(count(), s)) delete s;
  }
}

void KwpTableStyleList::clear() {
  for (KwpTableStyle* s : m_styles) delete s;
  m_styles.clear();
}

// With duplicate ids the first in list order wins; insertAt does not check for them.
KwpTableStyle* KwpTableStyleList::findById(int32_t id) const {
  for (KwpTableStyle* s : m_styles) {
    if (s->m_nId == id) return s;
  }
  return nullptr;
}

KwpTableStyle* KwpTableStyleList::findByName(const KrString& name) const {
  for (KwpTableStyle* s : m_styles) {
    if (s->m_name == name) return s;
  }
  return nullptr;
}

bool KwpTableStyleList::insertAt(int32_t index, KwpTableStyle* style) {
  // Turning null away here is what lets the searches, the copying and the font look-up dereference
  // entries unchecked. An index equal to the count appends.
  if (style == nullptr || index < 0 || index > count()) return false;
  try {
    m_styles.insert(m_styles.begin() + index, style);
  } catch (const std::bad_alloc&) {
    // The style has not been taken over at this point, so the caller still has to delete it.
    return false;
  }
  return true;
}

void KwpTableStyleList::removeRange(int32_t index, int32_t n) {
  if (index < 0 || index >= count() || n <= 0) return;
  // Written as a subtraction so that index + n cannot overflow. With 5 styles, index 3 and n = 10
  // leave n = 2.
  if (n > count() - index) n = count() - index;
  m_styles.erase(m_styles.begin() + index, m_styles.begin() + index + n);
}

bool KwpTableStyleList::removeById(int32_t id) {
  for (int32_t i = 0; i < count(); ++i) {
    if (m_styles[static_cast<size_t>(i)]->m_nId != id) continue;
    // Deleted before the entry is dropped, because removeRange erases pointers without destroying
    // what they point to.
    delete m_styles[static_cast<size_t>(i)];
    removeRange(i, 1);
    return true;
  }
  return false;
}

namespace {

// A new style holding a copy of `source`; null without memory.
KwpTableStyle* copyOf(const KwpTableStyle& source) {
  KwpTableStyle* copy = nullptr;
  try {
    copy = new KwpTableStyle();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  copy->copyFrom(source);
  return copy;
}

}  // namespace

int32_t KwpTableStyleList::addStyle(const KwpTableStyle& style) {
  if (findByName(style.m_name) != nullptr) return 0;
  // The smallest free id: the first style whose id passes its place.
  int32_t index = count();
  // Used when the ids run from 1 without a gap: the copy goes to the end with the next number, 37
  // after a full built-in list.
  int32_t id = count() + 1;
  // Relies on the list being sorted by rising id without duplicates, and keeps it so by inserting
  // at the gap. Ids 1, 2, 4 stop at i = 2, since 4 > 3: the copy gets id 3 and index 2, in front
  // of style 4.
  for (int32_t i = 0, k = 1; i < count(); ++i, ++k) {
    if (m_styles[static_cast<size_t>(i)]->m_nId > k) {
      index = i;
      id = k;
      break;
    }
  }
  KwpTableStyle* copy = copyOf(style);
  if (copy == nullptr) return id;
  copy->m_nId = id;
  // The number was copied from the given style; if it happens to be the new id, the copy would
  // name itself as its base, so it is given none.
  if (copy->m_nBasedOn == id) copy->m_nBasedOn = 0;
  if (!insertAt(index, copy)) delete copy;
  return id;
}

int32_t KwpTableStyleList::addOrReplace(const KwpTableStyle& style) {
  KwpTableStyle* same = findByName(style.m_name);
  if (same == nullptr) return addStyle(style);
  // Returning here leaves a listed style wholly unchanged; going on would clear the based-on id of
  // a style based on itself, such as built-in style 1.
  if (same == &style) return same->m_nId;
  // Saved because copyFrom overwrites the id along with the rest. The object is overwritten in
  // place, so pointers to this style stay good, though pointers to its parts may not.
  const int32_t id = same->m_nId;
  same->copyFrom(style);
  same->m_nId = id;
  if (same->m_nBasedOn == id) same->m_nBasedOn = 0;
  return id;
}

void KwpTableStyleList::copyFrom(const KwpTableStyleList& source) {
  // Without this test, clear would destroy the very styles about to be copied.
  if (&source == this) return;
  clear();
  m_nOption = source.m_nOption;
  for (const KwpTableStyle* s : source.m_styles) {
    KwpTableStyle* copy = copyOf(*s);
    // Stopping here leaves a shorter list holding the styles copied so far, in order and with
    // their ids.
    if (copy == nullptr) return;
    if (!insertAt(count(), copy)) {
      delete copy;
      return;
    }
  }
}


void KwpTableStyleList::resolveFonts(KwpDoc* doc) {
  if (doc == nullptr) return;
  for (KwpTableStyle* s : m_styles) {
    KwpCharProps& c = s->m_whole.charProps;
    const int32_t ea = KwpFontIndexOfFace(doc, s->m_whole.eastAsianFace);
    // Has to come before the Latin look-up, whose result overwrites latinFont. When that look-up
    // gives a negative index, Latin text keeps the East Asian face's font; when both do, the
    // fields stay unchanged.
    if (ea >= 0) c.eastAsianFont = c.latinFont = static_cast<uint16_t>(ea);
    const int32_t latin = KwpFontIndexOfFace(doc, s->m_whole.latinFace);
    if (latin >= 0) c.latinFont = static_cast<uint16_t>(latin);
  }
}

// ---- copying, comparing and merging ----

void KwpTableStylePart::copyFrom(const KwpTableStylePart& source) {
  // Copying a part onto itself would free its diagonals below and then read them.
  if (&source == this) return;
  left = source.left;
  top = source.top;
  right = source.right;
  bottom = source.bottom;
  insideVertical = source.insideVertical;
  insideHorizontal = source.insideHorizontal;
  shading = source.shading;
  eastAsianFace = source.eastAsianFace;
  latinFace = source.latinFace;
  charProps.copy(source.charProps);
  charMask = source.charMask;
  paraProps.copy(source.paraProps);
  paraMask = source.paraMask;
  lastWord = source.lastWord;
  KrFree(diagonals);
  diagonals = nullptr;
  if (source.diagonals != nullptr) {
    diagonals = static_cast<KwpCellDiagonals*>(KrMalloc(sizeof(KwpCellDiagonals)));
    // Without memory the part simply ends up with no diagonals, and no error is reported.
    if (diagonals != nullptr) diagonals->copyFrom(*source.diagonals);
  }
}

// Face names and lastWord are not compared, so parts that differ just there count as equal.
bool KwpTableStylePart::equals(const KwpTableStylePart* other) const {
  if (other == nullptr) return false;
  if (paraMask != other->paraMask || charMask != other->charMask ||
      std::memcmp(&charProps, &other->charProps, sizeof(KwpCharProps)) != 0 ||
      std::memcmp(&paraProps, &other->paraProps, sizeof(KwpParaProps)) != 0) {
    return false;
  }
  const KwpBorder* mine[6] = {&left, &top, &right, &bottom, &insideVertical, &insideHorizontal};
  const KwpBorder* theirs[6] = {&other->left, &other->top, &other->right, &other->bottom,
                                &other->insideVertical, &other->insideHorizontal};
  for (int32_t i = 0; i < 6; ++i) {
    if (!mine[i]->equals(*theirs[i])) return false;
  }
  if (diagonals != nullptr && other->diagonals != nullptr &&
      (!diagonals->rising.equals(other->diagonals->rising) ||
       !diagonals->falling.equals(other->diagonals->falling) ||
       diagonals->mask != other->diagonals->mask)) {
    return false;
  }
  return shading == other->shading;
}

void KwpTableStylePart::mergeCharFormat(const KwpTableStylePart& source) {
  charProps.applyMasked(source.charProps, source.charMask, 0);
  // The masks are united: 0x20 merged with 0x20010 gives 0x20030.
  charMask |= source.charMask;
}

void KwpTableStyle::copyFrom(const KwpTableStyle& source) {
  if (&source == this) return;
  // The id is copied too, so a style going into a list that numbers its own must be renumbered
  // afterwards, as addStyle and addOrReplace do.
  m_nId = source.m_nId;
  m_name = source.m_name;
  m_nNameByte = source.m_nNameByte;
  m_nBasedOn = source.m_nBasedOn;
  m_nOptions = source.m_nOptions;
  m_whole.copyFrom(source.m_whole);
  for (int32_t i = 0; i < kKwpStyleSlots; ++i) {
    if (source.m_parts[i] == nullptr) {
      delete m_parts[i];
      m_parts[i] = nullptr;
      continue;
    }
    // An existing part is reused and overwritten; newPart runs for an empty slot alone. If it
    // fails, the slot stays null and the remaining slots are still copied.
    if (m_parts[i] == nullptr && newPart(i) == nullptr) continue;
    m_parts[i]->copyFrom(*source.m_parts[i]);
  }
}

bool KwpTableStyle::equals(const KwpTableStyle* other) const {
  if (other == nullptr || !m_whole.equals(&other->m_whole)) return false;
  for (int32_t i = 0; i < kKwpStyleSlots; ++i) {
    // A part missing on the other side makes the styles unequal, since equals answers false for
    // null. A part that only the other style has is not looked at, so swapping the two styles can
    // change the answer. Ids, names and options play no role.
    if (m_parts[i] != nullptr && !m_parts[i]->equals(other->m_parts[i])) return false;
  }
  return true;
}

bool KwpTableStyle::mergeCharFormats(const KwpTableStyle* source) {
  if (source == nullptr) return false;
  m_whole.mergeCharFormat(source->m_whole);
  for (int32_t i = 0; i < kKwpStyleSlots; ++i) {
    // Slots filled on one side alone are skipped; merging never makes a new part.
    if (m_parts[i] != nullptr && source->m_parts[i] != nullptr)
      m_parts[i]->mergeCharFormat(*source->m_parts[i]);
  }
  return true;
}

void KwpTableStyle::setStandardOptions() {
  // Options 21 (0x15) become 0x1D, which is 29.
  m_nOptions = static_cast<uint8_t>((m_nOptions & ~0x0Au) | 0x19u);
}

// Can return this very style when it is based on its own id, so callers that merge the two must
// test for that.
KwpTableStyle* KwpTableStyle::baseStyle(const KwpTableStyleList* list) const {
  if (list == nullptr || m_nBasedOn == 0) return nullptr;
  return list->findById(m_nBasedOn);
}

KwpTableStylePart* KwpTableStyle::partBySelector(uint32_t selector, bool wholeAllowed) const {
  if (selector == kKwpStyleWholeSelector)
    return wholeAllowed ? const_cast<KwpTableStylePart*>(&m_whole) : nullptr;
  for (int32_t i = 0; i < kKwpStyleSlots; ++i) {
    // The selector must be exactly one bit: 4 names slot 2, while 3 matches nothing and yields
    // null instead of two parts.
    if (selector == (1u << i)) return m_parts[i];
  }
  return nullptr;
}

// Points into the part itself, so writes change the style, and the pointer dies when newPart or
// reset replaces or drops that part.
KwpCharProps* KwpTableStyle::partCharProps(uint32_t selector) const {
  KwpTableStylePart* p = partBySelector(selector, true);
  return p != nullptr ? &p->charProps : nullptr;
}

KwpParaProps* KwpTableStyle::partParaProps(uint32_t selector) const {
  KwpTableStylePart* p = partBySelector(selector, true);
  return p != nullptr ? &p->paraProps : nullptr;
}

bool KwpTableStyle::partCharChange(uint32_t selector, KwpCharChange* out) const {
  const KwpTableStylePart* p = partBySelector(selector, true);
  // On false the holder keeps its previous contents.
  if (p == nullptr || out == nullptr) return false;
  out->props.copy(p->charProps);
  out->mask = p->charMask;
  return true;
}

bool KwpTableStyle::partParaChange(uint32_t selector, KwpParaChange* out) const {
  const KwpTableStylePart* p = partBySelector(selector, true);
  if (p == nullptr || out == nullptr) return false;
  out->props.copy(p->paraProps);
  out->mask = p->paraMask;
  return true;
}

void KwpTableStyle::setPartEastAsianFace(uint32_t selector, const KrString& name) {
  // The whole-table selector is not allowed here, so 0x2000 is ignored just like an absent part.
  if (KwpTableStylePart* p = partBySelector(selector, false)) p->eastAsianFace = name;
}

void KwpTableStyle::setPartLatinFace(uint32_t selector, const KrString& name) {
  if (KwpTableStylePart* p = partBySelector(selector, false)) p->latinFace = name;
}

bool KwpTableStyle::resolveCharFormat(const KwpTableStyleList* list, uint32_t selector,
                                      KwpCharChange* out) const {
  if (out == nullptr) return false;
  out->props.copy(m_whole.charProps);
  out->mask = m_whole.charMask;
  const KwpTableStyle* base = baseStyle(list);
  const KwpTableStylePart* from = base != nullptr && base != this ? base->partBySelector(selector, true) : nullptr;
  if (from != nullptr) {
    // The base supplies just the attributes that the own mask leaves open. With an own mask of
    // 0x20010 and a base mask of 0x20020, only 0x20 is applied, so the own text colour stays and
    // the result's mask is 0x20030.
    out->props.applyMasked(from->charProps, from->charMask & ~m_whole.charMask, 0);
    out->mask = m_whole.charMask | from->charMask;
  }
  return true;
}

bool KwpTableStyle::resolveParaFormat(const KwpTableStyleList* list, uint32_t selector,
                                      KwpParaChange* out) const {
  if (out == nullptr) return false;
  const KwpTableStylePart* own = partBySelector(selector, true);
  // Unlike resolveCharFormat, which starts from the whole-table part, this needs the style's own
  // part: without one it fails even if the base has that part.
  if (own == nullptr) return false;
  out->props.copy(own->paraProps);
  out->mask = own->paraMask;
  const KwpTableStyle* base = baseStyle(list);
  const KwpTableStylePart* from = base != nullptr && base != this ? base->partBySelector(selector, true) : nullptr;
  if (from != nullptr) {
    // Own attributes win here too: bits in the own mask are removed before the base is applied,
    // and the base's own base is not followed.
    out->props.applyMasked(from->paraProps, from->paraMask & ~own->paraMask);
    out->mask = own->paraMask | from->paraMask;
  }
  return true;
}
