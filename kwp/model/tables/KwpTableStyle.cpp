#include "kwp/model/tables/KwpTableStyle.h"

#include <cstdio>
#include <initializer_list>
#include <new>

#include "common/context/KrHeap.h"
#include "kwp/model/tables/KwpTable.h"

namespace {

constexpr uint32_t kNoFill = 0xFFFFFFFF;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kFamilyDBorder = 0x50453F;

struct ColourSet {
  uint32_t dark, medium, light;
};
// Sets 0 to 4.
constexpr ColourSet kSets[5] = {{0x000000, 0xC0C0C0, 0xE6E6E6},
                                {0xBD814F, 0xE8D8D0, 0xF4EDE9},
                                {0x4D50C0, 0xD0D0E8, 0xE9E9F4},
                                {0x4AA587, 0xD1E7D1, 0xEAF3EF},
                                {0xA26480, 0xE0D3D8, 0xF0EAED}};

void noLine(KwpBorder& b) { b.lineType = 0; }

// Text colour 0 and every attribute bit cleared.
void plainBlackText(KwpTableStylePart& p) {
  p.charProps.textColour = 0;
  p.charMask = kKwpStyleMaskColour | kKwpStyleMaskClearAttrs;
}

}  // namespace

// ---- parts ----

KwpTableStylePart::KwpTableStylePart() : diagonals(nullptr), shading(kNoFill), charMask(0) {
  reset();
}

KwpTableStylePart::~KwpTableStylePart() { KrFree(diagonals); }

void KwpTableStylePart::reset() {
  left.init();
  top.init();
  right.init();
  bottom.init();
  insideVertical.init();
  insideHorizontal.init();
  KrFree(diagonals);
  diagonals = nullptr;
  shading = kNoFill;
}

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
  m_nBasedOn = 1;
  m_whole.reset();
  for (KwpTableStylePart*& p : m_parts) {
    delete p;
    p = nullptr;
  }
}

uint32_t KwpTableStyle::defaultOptions(int32_t id) {
  if (id < 2 || id > 36) return 21;
  if (id >= 32) return 0;
  static const uint32_t kByFamily[6] = {1, 5, 1, 17, 21, 4};  // A to F
  return kByFamily[(id - 2) % 6];
}

KwpTableStylePart* KwpTableStyle::newPart(int32_t slot) {
  if (slot < 0 || slot >= kKwpStyleParts) return nullptr;
  KwpTableStylePart* p = nullptr;
  try {
    p = new KwpTableStylePart();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  delete m_parts[slot];
  m_parts[slot] = p;
  return p;
}

bool KwpTableStyle::buildStart() {
  m_whole.setAllBorderColours(0);
  plainBlackText(m_whole);
  for (int32_t i = 0; i < kKwpStyleParts; ++i) {
    if (newPart(i) == nullptr) return false;
  }
  m_nOptions = 29;
  return true;
}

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
  m_nOptions = 0;
  return true;
}

bool KwpTableStyle::buildFamily(char family, uint32_t dark, uint32_t medium, uint32_t light) {
  KwpTableStylePart* p[kKwpStyleParts] = {};
  switch (family) {
    case 'A':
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
      m_nOptions = 5;
      return true;
    case 'C':
      m_whole.setAllBorderColours(dark);
      noLine(m_whole.insideVertical);
      plainBlackText(m_whole);
      for (int32_t i : {0, 1, 2, 4}) {
        if ((p[i] = newPart(i)) == nullptr) return false;
        p[i]->setAllBorderColours(dark);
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
      p[4]->setAllBorderColours(kFamilyDBorder);
      noLine(p[4]->left);
      noLine(p[4]->insideHorizontal);
      p[4]->top.width = 50;
      p[4]->bottom.width = 50;
      p[4]->shading = light;
      p[4]->charProps.style = static_cast<uint16_t>(p[4]->charProps.style | kKwpStyleBold);
      p[4]->charMask = kKwpStyleMaskBold;
      m_nOptions = 17;
      return true;
    case 'E':
      m_whole.setAllBorderColours(kWhite);
      m_whole.shading = light;
      for (int32_t i : {0, 1, 2, 4}) {
        if ((p[i] = newPart(i)) == nullptr) return false;
        p[i]->setAllBorderColours(kWhite);
        p[i]->shading = dark;
        if (i != 2) p[i]->setWhiteBold();
      }
      p[2]->shading = medium;
      noLine(p[2]->insideVertical);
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
        if (i != 4) noLine(p[i]->right);
      }
      p[2]->shading = medium;
      m_nOptions = 4;
      return true;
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
  style->reset();
  constexpr int32_t kBuiltins = KwpTableStyleList::kBuiltins;
  if (index < 1 || index > kBuiltins) return 0;
  char name[16];
  if (index == 1) {
    style->m_name = "StyleStart";
    style->buildStart();
  } else if (index >= 32) {
    int32_t set = index - 32;
    std::snprintf(name, sizeof(name), "StyleBasic%d", set);
    style->m_name = name;
    style->buildBasic(kSets[set].dark, kSets[set].medium);
  } else {
    // Rows of six families: sets 1 to 4, then set 0.
    int32_t k = index - 2;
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
      continue;
    }
    if (KwpTable::createBuiltinStyles(s, i) == 0) {
      delete s;
      continue;
    }
    s->m_nId = i;
    m_styles[m_nCount++] = s;
  }
}

void KwpTableStyleList::clear() {
  for (int32_t i = 0; i < m_nCount; ++i) {
    delete m_styles[i];
    m_styles[i] = nullptr;
  }
  m_nCount = 0;
}

KwpTableStyle* KwpTableStyleList::findById(int32_t id) const {
  for (int32_t i = 0; i < m_nCount; ++i) {
    if (m_styles[i]->m_nId == id) return m_styles[i];
  }
  return nullptr;
}
