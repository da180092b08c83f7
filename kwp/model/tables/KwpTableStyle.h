// Table styles: named sets of formats for the parts of a table (the whole
// table, the header row, the last row, odd and even row bands and the first
// column), and the list of the 36 built-in styles that the table editing
// state keeps. Applying a style is KwpTableSelection::applyTableStyle.
#pragma once

#include <cstdint>

#include "common/text/KrString.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpHeapNew.h"
#include "kwp/model/tables/KwpTable.h"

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

  KwpBorder left, top, right, bottom;
  KwpBorder insideVertical, insideHorizontal;
  KwpCellDiagonals* diagonals;  // owned (KrMalloc), may be null
  uint32_t shading;             // 0xFFFFFFFF no fill
  KwpCharProps charProps;
  uint32_t charMask;  // 0x20000 text colour, 0x10 clear the attributes, 0x20 copy bold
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
  kKwpStyleParts = 5,
};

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
    return slot >= 0 && slot < kKwpStyleParts ? m_parts[slot] : nullptr;
  }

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
  int32_t m_nBasedOn = 0;
  uint8_t m_nOptions = 0;
  KwpTableStylePart m_whole;
  KwpTableStylePart* m_parts[kKwpStyleParts] = {};  // owned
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
  int32_t count() const { return m_nCount; }
  KwpTableStyle* findById(int32_t id) const;
  static constexpr int32_t kBuiltins = 36;

 private:
  KwpTableStyle* m_styles[kBuiltins] = {};  // owned
  int32_t m_nCount = 0;
};
