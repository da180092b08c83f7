// TextLayoutState: the text-layout state of an engine context (its layout
// state slot), created by the document loading session beside the
// document: the layout settings, the three line-breaking (kinsoku) tables
// and the paragraph and page defaults a new document takes.
//
// Table 1 holds the stops that may stay at a line end, table 2 the closing
// marks that may not begin a line, table 3 the opening marks that may not
// end one. Each ends at its first 0 entry; a table set from longer text is
// cut at its capacity (16, 32 and 32 units) and stays terminated.
#pragma once

#include <cstdint>

#include "common/text/KrString.h"
#include "kwp/model/document/KwpTextLayoutDefaults.h"

class TextLayoutState : public KwpTextLayoutDefaults {
 public:
  static constexpr int32_t kTable1Size = 16;
  static constexpr int32_t kTable2Size = 32;
  static constexpr int32_t kTable3Size = 32;

  TextLayoutState();
  ~TextLayoutState() override = default;
  TextLayoutState* layoutState() override { return this; }

  // The state registered for the current engine context, or null.
  static TextLayoutState* current();

  // 1 when the character is in the table (0 is never found).
  int32_t inKinsokuTable1(uint16_t code) const;
  int32_t inKinsokuTable2(uint16_t code) const;
  int32_t inKinsokuTable3(uint16_t code) const;
  // Replaces table n (1..3) with the units given; false for another n or
  // a negative count.
  bool setKinsokuTable(int32_t n, const uint16_t* units, int32_t count);
  const uint16_t* kinsokuTable(int32_t n) const;

  // ---- settings, in the order they are set ----
  uint8_t m_settings[3] = {1, 0, 1};
  int32_t m_nSettingWord = 100;
  uint8_t m_moreSettings[4] = {1, 0, 2, 2};
  uint8_t m_bTable1Enabled = 1;
  uint8_t m_bTables23Enabled = 1;
  uint16_t m_table1[kTable1Size + 1] = {};
  uint16_t m_table2[kTable2Size + 1] = {};
  uint16_t m_table3[kTable3Size + 1] = {};
  // The layout's paragraph defaults: four margin words, a flag, a byte and
  // a word.
  int32_t m_margins[4] = {60, 60, 60, 60};
  uint8_t m_bParaFlag = 1;
  uint8_t m_nParaByte = 0;
  int32_t m_nParaWord = 63;
  int32_t m_layoutWords[2] = {200, 200};
  // The layout's own font name; a new document's default font stays the
  // defaults' (defaultFontName).
  KrString m_fontName;
  uint8_t m_bConstructed = 0;
};
