// Table styles: named sets of formats for the parts of a table (the whole
// table, the header row, the last row, odd and even row bands and the first
// column), and the list of the 36 built-in styles that the table editing
// state keeps. Applying a style is KwpTableSelection::applyTableStyle.
#pragma once

#include <cstdint>

#include <vector>

#include "common/text/KrString.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpHeapNew.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/text/KwpParaProps.h"

class KwpCharChange;
class KwpDoc;
struct KwpParaChange;

// The format of one part of a table.
class KwpTableStylePart {
 public:
  KWP_ENGINE_HEAP_NEW
  KwpTableStylePart();
  ~KwpTableStylePart();
  KwpTableStylePart(const KwpTableStylePart&) = delete;
  KwpTableStylePart& operator=(const KwpTableStylePart&) = delete;

  // Borders back to the default, no diagonals, no shading; the character
  // and paragraph formats stay.
  void reset();
  // Every border (and the diagonals when there are any) in colour c.
  void setAllBorderColours(uint32_t c);
  // Text colour 0xFFFFFF and bold, imposed with charMask 0x20020.
  void setWhiteBold();
  // The part's character formats imposed on the cell's text (as charMask
  // says), and its shading on the cell's frame.
  static void applyCharProps(KwpDoc* doc, const KwpTableStylePart& part, KwpCell* cell);
  static void applyShading(const KwpTableStylePart& part, KwpCell* cell);

  // Everything of the source, with a diagonal block of its own.
  void copyFrom(const KwpTableStylePart& source);
  // Equal masks, records byte for byte, borders and shading; diagonals count
  // only when both parts have them. False for a null other.
  bool equals(const KwpTableStylePart* other) const;
  // Takes the character attributes the source's mask names (sizes of 0
  // becoming 200) and adds them to this part's mask.
  void mergeCharFormat(const KwpTableStylePart& source);

  KwpBorder left, top, right, bottom;
  KwpBorder insideVertical, insideHorizontal;
  KwpCellDiagonals* diagonals;  // owned (KrMalloc), may be null
  uint32_t shading;             // 0xFFFFFFFF no fill
  KrString eastAsianFace, latinFace;
  KwpCharProps charProps;
  uint32_t charMask;  // 0x20000 text colour, 0x10 clear the attributes, 0x20 copy bold
  KwpParaProps paraProps;  // kept with the part; applying a style does not use it
  uint32_t paraMask = 0;
  uint32_t lastWord = 0;
};

enum : uint32_t {
  kKwpStyleMaskColour = 0x20000,
  kKwpStyleMaskClearAttrs = 0x10,
  kKwpStyleMaskBold = 0x20,
};

// Part slots and the option bits that select them.
enum : int32_t {
  kKwpStyleHeaderRow = 0,
  kKwpStyleLastRow = 1,
  kKwpStyleOddBands = 2,
  kKwpStyleEvenBands = 3,
  kKwpStyleFirstColumn = 4,
  kKwpStyleParts = 5,  // the parts the built-in styles fill and applying reads
  kKwpStyleSlots = 12,  // slots 5 to 11 travel with a style, nothing fills them
};

// A part named by its selector bit: 1 header row, 2 last row, 4 odd bands,
// 8 even bands, 0x10 first column, 0x20 to 0x800 the slots 5 to 11, 0x2000
// the whole-table part (for the record accessors only).
constexpr uint32_t kKwpStyleWholeSelector = 0x2000;

class KwpTableStyleList;

class KwpTableStyle {
 public:
  KWP_ENGINE_HEAP_NEW
  KwpTableStyle();
  ~KwpTableStyle();
  KwpTableStyle(const KwpTableStyle&) = delete;
  KwpTableStyle& operator=(const KwpTableStyle&) = delete;

  // Id 1, name "Style1", based on 1, whole-table part reset, no parts; the
  // options stay.
  void reset();
  void setOptions(uint32_t mask) {
    m_nOptions = static_cast<uint8_t>((m_nOptions & ~0x1F) | (mask & 0x1F));
  }
  uint32_t getOptions() const { return m_nOptions & 0x1F; }
  // The options a style is applied with, by id.
  static uint32_t defaultOptions(int32_t id);
  // A new part in the slot (replacing one there); null without memory.
  KwpTableStylePart* newPart(int32_t slot);
  KwpTableStylePart* part(int32_t slot) const {
    return slot >= 0 && slot < kKwpStyleSlots ? m_parts[slot] : nullptr;
  }

  // Id, name, name byte, based-on id, options and every part (made or
  // dropped to match the source).
  void copyFrom(const KwpTableStyle& source);
  // The whole-table parts equal, and every part this style has equal to the
  // other's in the same slot.
  bool equals(const KwpTableStyle* other) const;
  bool hasSameName(const KwpTableStyle& other) const { return m_name == other.m_name; }
  // Each part this style has takes the character formats of the source's
  // part in the same slot; false for a null source.
  bool mergeCharFormats(const KwpTableStyle* source);
  // Options bits 1 and 3 cleared, 0x19 set (header row, even bands, first
  // column); bits 2, 4 to 7 kept.
  void setStandardOptions();
  // The style of the list whose id is the based-on id; null for 0 or none.
  KwpTableStyle* baseStyle(const KwpTableStyleList* list) const;
  // The whole-table part's character record and mask, with the attributes
  // of the based-on style's part named by the selector beneath them.
  bool resolveCharFormat(const KwpTableStyleList* list, uint32_t selector, KwpCharChange* out) const;
  // The paragraph record and mask of the part named by the selector, with
  // the based-on style's part beneath them.
  bool resolveParaFormat(const KwpTableStyleList* list, uint32_t selector, KwpParaChange* out) const;
  // The part a selector names (the whole-table part for 0x2000 where
  // allowed); null for any other value or an absent part.
  KwpTableStylePart* partBySelector(uint32_t selector, bool wholeAllowed) const;
  KwpCharProps* partCharProps(uint32_t selector) const;
  KwpParaProps* partParaProps(uint32_t selector) const;
  // The record with its mask, copied into the holder; false for no part.
  bool partCharChange(uint32_t selector, KwpCharChange* out) const;
  bool partParaChange(uint32_t selector, KwpParaChange* out) const;
  void setPartEastAsianFace(uint32_t selector, const KrString& name);
  void setPartLatinFace(uint32_t selector, const KrString& name);

  // Builders of the built-in families; dark, medium and light colours.
  bool buildStart();
  bool buildBasic(uint32_t dark, uint32_t medium);
  bool buildFamilyA(uint32_t dark, uint32_t medium, uint32_t light);
  bool buildFamilyB(uint32_t dark, uint32_t medium, uint32_t light);
  bool buildFamilyC(uint32_t dark, uint32_t medium, uint32_t light);
  bool buildFamilyD(uint32_t dark, uint32_t medium, uint32_t light);
  bool buildFamilyE(uint32_t dark, uint32_t medium, uint32_t light);
  bool buildFamilyF(uint32_t dark, uint32_t medium, uint32_t light);
  // The builder of family 'A' to 'F' (false for any other).
  bool buildFamily(char family, uint32_t dark, uint32_t medium, uint32_t light);

  int32_t m_nId = 0;
  KrString m_name;
  uint8_t m_nNameByte = 0;
  int32_t m_nBasedOn = 0;
  uint8_t m_nOptions = 0;
  KwpTableStylePart m_whole;
  KwpTableStylePart* m_parts[kKwpStyleSlots] = {};  // owned
};

// The 36 built-in styles, ids 1 to 36 in order.
class KwpTableStyleList {
 public:
  KWP_ENGINE_HEAP_NEW
  KwpTableStyleList() { fillBuiltins(); }
  ~KwpTableStyleList() { clear(); }
  KwpTableStyleList(const KwpTableStyleList&) = delete;
  KwpTableStyleList& operator=(const KwpTableStyleList&) = delete;

  void fillBuiltins();
  void clear();
  int32_t count() const { return static_cast<int32_t>(m_styles.size()); }
  KwpTableStyle* getAt(int32_t index) const {
    return index >= 0 && index < count() ? m_styles[static_cast<size_t>(index)] : nullptr;
  }
  KwpTableStyle* findById(int32_t id) const;
  KwpTableStyle* findByName(const KrString& name) const;
  // A copy under the smallest free id (a based-on id equal to it becomes 0);
  // the id, also when the list cannot grow; 0 for a name in use.
  int32_t addStyle(const KwpTableStyle& style);
  // As addStyle, but a style of the same name is overwritten and keeps its id.
  int32_t addOrReplace(const KwpTableStyle& style);
  bool removeById(int32_t id);
  // Owns the style when it is stored (0 <= index <= count); false otherwise.
  bool insertAt(int32_t index, KwpTableStyle* style);
  // Drops n entries from the index; the caller has destroyed those styles.
  void removeRange(int32_t index, int32_t n);
  void copyFrom(const KwpTableStyleList& source);
  // Every style's whole-table face names found or added in the document's
  // font table: the first into both font fields, the second into the Latin.
  void resolveFonts(KwpDoc* doc);
  static constexpr int32_t kBuiltins = 36;

  uint8_t m_nOption = 0;

 private:
  std::vector<KwpTableStyle*> m_styles;  // owned
};
