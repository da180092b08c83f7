// KwpText: small pure functions on 16-bit character codes shared by the
// measuring pass, the line formatter, word-wise caret moves and the text
// painter: script and word classes, punctuation, bracket mirroring, number
// separators of right-to-left runs, Arabic contextual forms with the lam-alef
// ligatures, and how a character stands in vertical text. No state.
#pragma once

#include <cstdint>

class KwpText {
 public:
  // 2 digit, 3 Latin letter, 4 Hangul, 5 CJK and kana, 6 Arabic, 7 Hebrew,
  // 8 Thai, else 1 punctuation or 0 other.
  static int32_t getScriptClass(uint16_t code);
  static int32_t isPunctuation(uint16_t code);
  // The mirrored bracket for ( ) < > [ ] { }, else the code.
  static uint16_t mirrorBracket(uint16_t code);
  // 1 for , % . - : / _
  static int32_t isNumberSeparator(uint16_t code);

  // The joining index of an Arabic letter (1..35 for the base letters, 36 on
  // for the extended letters U+0679..U+06D3 that have forms); -1 when none.
  static int32_t joiningIndex(uint16_t code);
  // True when the letter's row has a medial form.
  static bool isDualJoining(uint16_t code);
  // The code to draw for a letter between two neighbours (0 when none).
  // outForm: 0 final, 1 medial, 2 initial, 3 isolated, -1 unchanged.
  static uint16_t arabicForm(uint16_t letter, uint16_t previous, uint16_t next, int32_t* outForm,
                             int32_t ligatureMode, int32_t* outLigature);
  // Alef variant after lam: mode 1 final ligature (form 0), 2 isolated (form
  // 3); 0 and 3 set the form only. 1 when a ligature code was written.
  static int32_t lamAlefLigature(uint16_t* inOutCode, uint16_t previous, uint16_t letter,
                                 int32_t* outForm, int32_t ligatureMode);
  // The base alef of a lam-alef ligature cell (U+FEF5..U+FEFC), else 0.
  static uint16_t ligatureAlef(uint16_t code);
  // Transparent Arabic marks that joining looks through.
  static bool isArabicTransparent(uint16_t code);

  static int32_t isUprightInVertical(uint16_t code);
  // Rotation in degrees (0, 90 or 270) by the frame's direction code.
  static int32_t verticalRotation(int32_t direction, uint16_t code);
  static int32_t isUprightByDirection(int32_t direction, uint16_t code);
  static int32_t directionRule(int32_t direction, uint32_t flags);
  // Adjusts a glyph coordinate for vertical text; flags in/out.
  static int32_t verticalGlyphOffset(int32_t direction, uint32_t* inOutFlags, int32_t coordinate,
                                     int32_t width, int32_t height, bool first);
  // The vertical punctuation test (upright punctuation class of the frame
  // code): true when the character keeps its measured width upright;
  // characters it does not list answer the rotate flag.
  static bool isVerticalPunctuation(uint16_t code, bool rotate);

  // Word class for word-wise caret moves (0 white space ... 27 other).
  static int32_t getWordClass(uint16_t code);
};
