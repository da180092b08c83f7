// The built-in styles that follow "Standard" in every style sheet, and the
// styles that layout creates on demand by name.
#include <new>

#include "common/text/KrString.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/styles/KwpNumbering.h"
#include "kwp/model/styles/KwpStyleSheet.h"
#include "kwp/model/document/KwpTextLayoutDefaults.h"

namespace {

// One row of the style table. Sizes and indents are in whole points and are scaled by 20 on the
// way into a style, so a size of 12 becomes 240.
struct BuiltinStyle {
  const char* name;
  uint16_t sizePt;  // 0 ends the table
  int32_t firstIndentPt;
  // Only the low four bits reach the style.
  uint8_t align;
  uint16_t charFlags;
  uint8_t numberingKind;  // 0 none, 1 bullet, 2 numbered
};

// The order is fixed: the positional settings below key on it.
const BuiltinStyle kBuiltins[] = {
    {"KO_Heading1", 12, 0, 3, 0, 0},
    {"KO_Heading2", 18, 0, 0, kKwpStyleBold, 0},
    {"KO_Heading3", 16, 0, 2, kKwpStyleBold, 0},
    {"KO_Heading7", 16, 8, 0, kKwpStyleBold | kKwpStyleUnderline, 0},
    {"KO_Heading4", 12, 0, 2, 0, 0},
    {"KO_Heading5", 12, 0, 0, kKwpStyleBold | kKwpStyleItalic, 0},
    {"KO_Heading6", 12, 0, 0, kKwpStyleBold | kKwpStyleUnderline, 0},
    {"Bullet", 10, 0, 3, 0, 1},
    {"Numbering", 10, 0, 3, 0, 2},
    {"HTML Address", 10, 0, 3, kKwpStyleItalic, 0},
    {nullptr, 0, 0, 0, 0, 0},
};

// The label face of built-in lists: the text-layout default font.
KrString labelFace() {
  const KwpTextLayoutDefaults* defaults = KwpTextLayoutDefaults::current();
  if (defaults != nullptr && !defaults->defaultFontName.isEmpty()) {
    return defaults->defaultFontName;
  }
  return KrString("Times New Roman");
}

// The entry is the row's index in kBuiltins, so case 2 is KO_Heading3 and case 6 is KO_Heading6.
// Inserting or moving a row means renumbering these cases.
void applyPositional(KwpStyle& s, int32_t entry) {
  KwpCharProps& c = s.charProps();
  KwpParaProps& p = s.paraProps();
  switch (entry) {
    case 2:
      p.spaceBefore = 240;
      p.spaceAfter = 120;
      break;
    case 3:
      c.underlineStyle = 3;
      break;
    case 4:
      p.spaceBefore = 0;
      p.spaceAfter = 60;
      break;
    case 5:
      c.textColour = 0x1010EA;
      break;
    case 6:
      c.textColour = 0xF19F3E;
      c.underlineStyle = 1;
      break;
    default:
      break;
  }
}

}  // namespace

// Builds each row in one scratch style and hands it to addStyle. The scratch is reset for the next
// row and deleted at the end, so the sheet must hold its own copy.
void KwpStyleSheet::addBuiltinStyles() {
  KwpStyle* scratch;
  try {
    scratch = new KwpStyle();
  } catch (const std::bad_alloc&) {
    // Without memory for the scratch style the sheet simply gets no built-ins; the caller is not
    // told.
    return;
  }
  for (int32_t i = 0; kBuiltins[i].sizePt != 0; ++i) {
    const BuiltinStyle& b = kBuiltins[i];
    KrString name(b.name);
    // A style already in the sheet keeps its own settings. The index still advances, so the later
    // rows keep their positional settings.
    if (findByName(name) != nullptr) continue;
    // Clears what the previous row left, such as the text colour of KO_Heading5.
    scratch->resetToStandard();
    scratch->name = name;
    KwpCharProps& c = scratch->charProps();
    KwpParaProps& p = scratch->paraProps();
    c.size = c.altSize = static_cast<uint16_t>(b.sizePt * 20);
    c.style = static_cast<uint16_t>(c.style | b.charFlags);
    scratch->charMask = kKwpCharMaskAll;
    scratch->paraMask = kKwpParaMaskStyle;
    p.firstIndent = b.firstIndentPt * 20;
    // The upper four bits of the alignment byte keep their value from the reset.
    p.align = static_cast<uint8_t>((p.align & 0xF0) | (b.align & 0x0F));
    applyPositional(*scratch, i);
    // The list action of the style: bullets or numbers from level 0.
    scratch->flagByte = b.numberingKind;
    scratch->numberingByte = 0;
    if (b.numberingKind == 1 || b.numberingKind == 2) {
      KwpNumbering* numbering = nullptr;
      try {
        numbering = new KwpNumbering();
      } catch (const std::bad_alloc&) {
      }
      // If the allocation failed, the style is still added, only without a numbering.
      if (numbering != nullptr) {
        numbering->initBuiltin(labelFace(), b.numberingKind == 1 ? 1 : 11);
        scratch->setNumbering(numbering);
      }
    }
    addStyle(*scratch);
  }
  delete scratch;
}

int32_t KwpStyleSheet::findOrAddByName(KwpDoc* doc, const KrString& name, int32_t* outCharIndex,
                                       int32_t* outParaIndex) {
  // Zeroed first, so that the early returns and a null document leave defined values.
  if (outCharIndex != nullptr) *outCharIndex = 0;
  if (outParaIndex != nullptr) *outParaIndex = 0;
  KwpStyle* style = findByName(name);
  if (style == nullptr) {
    KwpStyle* fresh;
    try {
      fresh = new KwpStyle();
    } catch (const std::bad_alloc&) {
      return 0;
    }
    fresh->name = name;
    fresh->charMask |= 0x0Cu;
    KwpCharProps& c = fresh->charProps();
    KwpParaProps& p = fresh->paraProps();
    // Sets the plain base for a created style; the names tested below then add their own tabs,
    // line value or superscript.
    c.style = static_cast<uint16_t>(c.style & ~kKwpStyleBold);
    p.firstIndent = 0;
    if (name == "header" || name == "footer") {
      p.tabPos[0] = 30;
      p.tabKind[0] = 2;
      p.tabPos[1] = 60;
      p.tabKind[1] = 1;
    } else if (name == "footnote" || name == "endnote") {
      p.lineValue = 150.0;
      c.style = static_cast<uint16_t>(c.style | kKwpStyleSuperscript);
    }
    fresh->paraMask = 0x2120u;
    int32_t id = addStyle(*fresh);
    delete fresh;
    // The local object is gone, so the sheet's own style is fetched by the id that addStyle gave.
    style = findById(id);
    if (style == nullptr) return 0;
  }
  // This runs for found and for created styles alike. With a null document the style is still
  // created and its id returned.
  if (doc != nullptr) {
    if (outCharIndex != nullptr) *outCharIndex = doc->m_charProps.findOrAdd(style->charProps());
    if (outParaIndex != nullptr) *outParaIndex = doc->m_paraProps.findOrAdd(style->paraProps());
  }
  return style->id;
}
