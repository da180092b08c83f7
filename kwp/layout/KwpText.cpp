/*
 * Classifies single 16-bit codes and works out the glyph code, rotation and offset a character
 * takes in Arabic or vertical text. Shaping leads from a letter through joiningIndex to its row in
 * kRows, and from its neighbours to one of the row's codes; an alef after lam is tried as a
 * ligature first. The row order and the index arithmetic depend on each other. Script classes fall
 * back on the punctuation ranges and in turn feed the vertical tests and the word classes. Nothing
 * is kept between calls: results leave through return values and out pointers.
 */
#include "kwp/layout/KwpText.h"

namespace {

bool in(uint16_t c, uint16_t lo, uint16_t hi) { return c >= lo && c <= hi; }

// One Arabic letter with forms: its isolated form, and whether the final,
// initial and medial forms follow it (+1, +2, +3) or only the final (+1).
struct ArabicRow {
  uint16_t letter;
  uint16_t isolated;
  // False for letters that join only to the letter before them, such as alef; their row then
  // covers two codes, not four.
  bool dual;
};

// Presentation Forms-B for the base letters, Forms-A for the extended ones.
const ArabicRow kRows[] = {
    {0x0622, 0xFE81, false},
    {0x0623, 0xFE83, false},
    {0x0624, 0xFE85, false},
    {0x0625, 0xFE87, false},
    {0x0626, 0xFE89, true},
    {0x0627, 0xFE8D, false},
    {0x0628, 0xFE8F, true},
    {0x0629, 0xFE93, false},
    {0x062A, 0xFE95, true},
    {0x062B, 0xFE99, true},
    {0x062C, 0xFE9D, true},
    {0x062D, 0xFEA1, true},
    {0x062E, 0xFEA5, true},
    {0x062F, 0xFEA9, false},
    {0x0630, 0xFEAB, false},
    {0x0631, 0xFEAD, false},
    {0x0632, 0xFEAF, false},
    {0x0633, 0xFEB1, true},
    {0x0634, 0xFEB5, true},
    {0x0635, 0xFEB9, true},
    {0x0636, 0xFEBD, true},
    {0x0637, 0xFEC1, true},
    {0x0638, 0xFEC5, true},
    {0x0639, 0xFEC9, true},
    {0x063A, 0xFECD, true},
    {0x0641, 0xFED1, true},
    {0x0642, 0xFED5, true},
    {0x0643, 0xFED9, true},
    {0x0644, 0xFEDD, true},
    {0x0645, 0xFEE1, true},
    {0x0646, 0xFEE5, true},
    {0x0647, 0xFEE9, true},
    {0x0648, 0xFEED, false},
    {0x0649, 0xFEEF, false},
    {0x064A, 0xFEF1, true},
    // Extended letters (Persian, Urdu).
    {0x0679, 0xFB66, true},
    {0x067E, 0xFB56, true},
    {0x0686, 0xFB7A, true},
    {0x0688, 0xFB88, false},
    {0x0691, 0xFB8C, false},
    {0x0698, 0xFB8A, false},
    {0x06A4, 0xFB6A, true},
    {0x06A9, 0xFB8E, true},
    {0x06AF, 0xFB92, true},
    {0x06BA, 0xFB9E, false},
    {0x06BE, 0xFBAA, true},
    {0x06C1, 0xFBA6, true},
    {0x06CC, 0xFBFC, true},
    {0x06D2, 0xFBAE, false},
    {0x06D3, 0xFBB0, false},
};
// The 50 rows are 25 for U+0622..U+063A, 10 for U+0641..U+064A and 15 extended ones, and
// joiningIndex counts on those places. A row put in among the base letters would shift each later
// index, so new letters belong at the end.
constexpr int32_t kRowCount = sizeof(kRows) / sizeof(kRows[0]);

const ArabicRow* rowOf(uint16_t code) {
  int32_t i = KwpText::joiningIndex(code);
  // Joining indexes start at 1, so index 1 is kRows[0], and the -1 of a letter without forms fails
  // the range test.
  return i >= 1 && i <= kRowCount ? &kRows[i - 1] : nullptr;
}

// The form's code: 0 final, 1 medial, 2 initial, 3 isolated; 0 when the
// letter has no such form.
uint16_t formCode(const ArabicRow& row, int32_t form) {
  // A letter's codes run isolated, final, initial, medial, which is not the order of the form
  // numbers. Beh, isolated at U+FE8F, gives U+FE90 for form 0, U+FE91 for form 2 and U+FE92 for
  // form 1.
  switch (form) {
    case 3:
      return row.isolated;
    case 0:
      return static_cast<uint16_t>(row.isolated + 1);
    case 2:
      return row.dual ? static_cast<uint16_t>(row.isolated + 2) : 0;
    case 1:
      return row.dual ? static_cast<uint16_t>(row.isolated + 3) : 0;
    default:
      return 0;
  }
}

// Lam-alef rows: final ligature, isolated ligature, alef.
struct LamAlef {
  uint16_t finalLig;
  uint16_t isolatedLig;
  uint16_t alef;
};
const LamAlef kLamAlef[4] = {{0xFEF6, 0xFEF5, 0x0622},
                             {0xFEF8, 0xFEF7, 0x0623},
                             {0xFEFA, 0xFEF9, 0x0625},
                             {0xFEFC, 0xFEFB, 0x0627}};
constexpr uint16_t kLam = 0x0644;

}  // namespace

int32_t KwpText::isPunctuation(uint16_t c) {
  return (in(c, 0x0020, 0x002F) || in(c, 0x003A, 0x0040) || in(c, 0x005B, 0x0060) ||
          in(c, 0x007B, 0x00BF) || in(c, 0x02C6, 0x02C9) || in(c, 0x02D8, 0x0385) || c == 0x0387 ||
          in(c, 0x2013, 0x207F) || in(c, 0x20A3, 0x215E) || in(c, 0x2190, 0x2482) ||
          in(c, 0x25A0, 0x266F) || in(c, 0xFF01, 0xFF0F) || in(c, 0xFF1A, 0xFF20) ||
          in(c, 0xFF3B, 0xFF40) || in(c, 0xFF5B, 0xFFE6))
             ? 1
             : 0;
}

// Digits, letters and scripts are tested first, and only a code that none of them claims reaches
// isPunctuation, whose 1 or 0 then becomes the class. A space gives 1, as U+0020 lies in the first
// punctuation range.
int32_t KwpText::getScriptClass(uint16_t c) {
  if (in(c, 0x30, 0x39)) return 2;
  if (in(c, 0x41, 0x5A) || in(c, 0x61, 0x7A)) return 3;
  if (in(c, 0x3130, 0x318F) || in(c, 0xAC00, 0xD7A3)) return 4;
  if (in(c, 0x4E00, 0x9FAF) || in(c, 0x3400, 0x4DBF) || in(c, 0xF900, 0xFAFF) ||
      in(c, 0x31A0, 0x31BF) || in(c, 0x3100, 0x312F) || in(c, 0x3040, 0x30FF))
    return 5;
  if (in(c, 0x0600, 0x06FF) || in(c, 0x0750, 0x077F) || in(c, 0xFB00, 0xFDFF) ||
      in(c, 0xFE70, 0xFEFF))
    return 6;
  if (in(c, 0x0590, 0x05FF)) return 7;
  if (in(c, 0x0E01, 0x0E7E)) return 8;
  return isPunctuation(c);
}

uint16_t KwpText::mirrorBracket(uint16_t c) {
  switch (c) {
    case '(':
      return ')';
    case ')':
      return '(';
    case '<':
      return '>';
    case '>':
      return '<';
    case '[':
      return ']';
    case ']':
      return '[';
    case '{':
      return '}';
    case '}':
      return '{';
    default:
      return c;
  }
}

int32_t KwpText::isNumberSeparator(uint16_t c) {
  return (c == ',' || c == '%' || c == '.' || c == '-' || c == ':' || c == '/' || c == '_') ? 1 : 0;
}

int32_t KwpText::joiningIndex(uint16_t c) {
  // The base letters are found by arithmetic: beh, U+0628, gives 7, and kRows[6] is its row. Codes
  // between the two ranges, such as tatweel U+0640, fall through to -1.
  if (in(c, 0x0622, 0x063A)) return c - 0x0622 + 1;
  if (in(c, 0x0641, 0x064A)) return c - 0x0641 + 26;
  if (in(c, 0x0679, 0x06D3)) {
    // The extended letters have gaps between them and need a search, which starts behind the 35
    // base rows. U+067E stands in kRows[36] and gives 37.
    for (int32_t i = 35; i < kRowCount; ++i)
      if (kRows[i].letter == c) return i + 1;
  }
  return -1;
}

bool KwpText::isDualJoining(uint16_t c) {
  const ArabicRow* r = rowOf(c);
  return r != nullptr && r->dual;
}

bool KwpText::isArabicTransparent(uint16_t c) {
  return in(c, 0x0610, 0x0615) || in(c, 0x064B, 0x065E) || c == 0x0670 || in(c, 0x06D6, 0x06DC) ||
         in(c, 0x06DF, 0x06E4) || in(c, 0x06E7, 0x06E8) || in(c, 0x06EA, 0x06ED);
}

uint16_t KwpText::ligatureAlef(uint16_t c) {
  for (const LamAlef& r : kLamAlef)
    if (c == r.finalLig || c == r.isolatedLig) return r.alef;
  return 0;
}

// Nothing is written unless lam comes before one of the four alefs. Modes 0 to 3 then set the
// form, but only 1 and 2 write a code and return 1. Either pointer may be null.
int32_t KwpText::lamAlefLigature(uint16_t* code, uint16_t previous, uint16_t letter,
                                 int32_t* outForm, int32_t mode) {
  if (previous != kLam) return 0;
  for (const LamAlef& r : kLamAlef) {
    if (r.alef != letter) continue;
    switch (mode) {
      case 1:
        if (code != nullptr) *code = r.finalLig;
        if (outForm != nullptr) *outForm = 0;
        return 1;
      case 2:
        if (code != nullptr) *code = r.isolatedLig;
        if (outForm != nullptr) *outForm = 3;
        return 1;
      case 0:
        if (outForm != nullptr) *outForm = 0;
        return 0;
      case 3:
        if (outForm != nullptr) *outForm = 3;
        return 0;
      default:
        return 0;
    }
  }
  return 0;
}

uint16_t KwpText::arabicForm(uint16_t letter, uint16_t previous, uint16_t next, int32_t* outForm,
                             int32_t ligatureMode, int32_t* outLigature) {
  // Both outputs get their defaults before the first exit, so a code without a row comes back
  // unchanged with form -1 and no ligature.
  if (outLigature != nullptr) *outLigature = 0;
  if (outForm != nullptr) *outForm = -1;
  const ArabicRow* row = rowOf(letter);
  if (row == nullptr) return letter;
  if (previous == kLam) {
    uint16_t lig = letter;
    // A ligature code stands for lam and alef together, which outLigature tells the caller. When
    // the call returns 0, the alef is shaped like any other letter and outForm is written again at
    // the end.
    if (lamAlefLigature(&lig, previous, letter, outForm, ligatureMode) != 0) {
      if (outLigature != nullptr) *outLigature = 1;
      return lig;
    }
  }
  // Tatweel has no row, so joiningIndex does not know it; without this test a letter in front of
  // one would lose its joined form.
  const bool nextJoins = next == 0x0640 || joiningIndex(next) > 0;
  const bool prevJoins = joiningIndex(previous) > 0;
  const bool dual = row->dual;
  const bool prevDual = isDualJoining(previous);
  // A join backward needs the previous letter to be dual, a join forward needs this letter to be
  // dual. Beh between two behs is medial (1), beh between alef and beh initial (2), alef after beh
  // final (0), and reh between alef and beh stays isolated (3).
  int32_t form = 3;
  if (prevJoins && nextJoins) {
    if (dual && prevDual)
      form = 1;
    else if (!dual && prevDual)
      form = 0;
    else if (dual && !prevDual)
      form = 2;
  } else if (prevJoins) {
    if (prevDual) form = 0;
  } else if (nextJoins) {
    if (dual && next != 0x0621) form = 2;
  }
  uint16_t out = formCode(*row, form);
  if (out == 0) {
    form = 3;
    out = row->isolated;
  }
  if (outForm != nullptr) *outForm = form;
  return out;
}

int32_t KwpText::isUprightInVertical(uint16_t c) {
  const int32_t s = getScriptClass(c);
  if (s == 4 || s == 5) return 1;
  return (in(c, 0x1100, 0x11FF) || in(c, 0x2E80, 0x2FDF) || in(c, 0x3040, 0xD7A3) ||
          in(c, 0xF900, 0xFAFF) || in(c, 0xFE30, 0xFE4F) || in(c, 0xFF01, 0xFF60) || c == 0x3001 ||
          c == 0x3002 || c == 0x300C || c == 0x300D || in(c, 0x2190, 0x2193) || c == 0x2502 ||
          c == 0x25A0 || c == 0x25CB)
             ? 1
             : 0;
}

bool KwpText::isVerticalPunctuation(uint16_t c, bool rotate) {
  // Punctuation that stays in its upright cell in vertical text.
  switch (c) {
    case 0x00B7:
    case 0x3001:
    case 0x3002:
    case 0xFF0C:
    case 0xFF0E:
      return false;
    default:
      return rotate;
  }
}

// Directions 1 and 2 treat the classes in opposite ways: an upright character turns by 270 in 1
// and stays in 2, while the others stay in 1 and turn by 90 in 2.
int32_t KwpText::verticalRotation(int32_t direction, uint16_t c) {
  switch (direction) {
    case 1:
      return isUprightInVertical(c) ? 270 : 0;
    case 2:
      return isUprightInVertical(c) ? 0 : 90;
    case 3:
      return 90;
    case 4:
      return 270;
    case 5:
      // With rotate passed as true, every code but the five listed marks turns, letters and
      // ideographs included.
      return isVerticalPunctuation(c, true) ? 90 : 0;
    default:
      return 0;
  }
}

int32_t KwpText::isUprightByDirection(int32_t direction, uint16_t c) {
  if (direction == 1 || direction == 2) return isUprightInVertical(c);
  if (direction == 5 || direction == 6) return 1;
  return 0;
}

// Bit 0 counts against the rule in directions 2, 5 and 6 but for it in direction 3, where bit 1
// does the same: flags 1 give 0 in direction 2 and 1 in direction 3.
int32_t KwpText::directionRule(int32_t direction, uint32_t flags) {
  switch (direction) {
    case 2:
    case 5:
    case 6:
      return (flags & 1) == 0 ? 1 : 0;
    case 3:
      return (flags & 3) != 0 ? 1 : 0;
    case 4:
      return 1;
    default:
      return 0;
  }
}

int32_t KwpText::verticalGlyphOffset(int32_t direction, uint32_t* flags, int32_t c, int32_t w,
                                     int32_t h, bool first) {
  // The flags are worked on in a copy and stored at the end; null reads as 0. The quarters below
  // are truncated one by one, so regrouping them can move a glyph: with w and h both 7, w / 4 + h
  // / 4 is 2, while (w + h) / 4 is 3.
  uint32_t f = flags != nullptr ? *flags : 0;
  int32_t out = c;
  switch (direction) {
    case 1:
      if (first) out = (f & 3) != 0 ? c + h / 2 : c + h;
      break;
    case 2:
    case 5:
      // With c 100, w 40 and h 20 this gives 110, or 120 when bit 0 is set.
      out = c + w / 2 - ((f & 1) != 0 ? 0 : h / 2);
      break;
    case 6:
      out = c - w / 2 - ((f & 1) != 0 ? 0 : h / 2);
      break;
    case 3: {
      // With the same numbers, flags 0 give 100, flags 1 give 115, and flags 2 or 3 give 115 - 10
      // = 105.
      int32_t cc = c, d = h;
      if ((f & 3) != 0) {
        cc = c + w / 4 + h / 4;
        d = h / 2;
      }
      out = (f & 2) == 0 ? cc : cc - d;
      break;
    }
    case 4:
      // Direction 4 is the one that changes the flags, so a caller that hands the same flags on
      // must keep its calls in order, the first one first.
      if (first) {
        if ((f & 1) != 0) {
          out = c - (w / 4 + h / 4);
          f |= 0x80000000u;
        } else {
          out = c;
          f = 0;
        }
      } else {
        int32_t cc = c, d = h;
        if ((f & 3) != 0) {
          cc = c - (w / 4 + h / 4);
          d = h / 2;
        }
        if ((f & 2) != 0) {
          out = cc;
          // Bits 0 and 1 move to 30 and 31 and the low bits become zero: 3 turns into 0xC0000000.
          // A later call with these flags then finds f & 3 clear and gives c - h.
          f <<= 30;
        } else {
          out = cc - d;
        }
      }
      break;
    default:
      break;
  }
  if (flags != nullptr) *flags = f;
  return out;
}

int32_t KwpText::getWordClass(uint16_t c) {
  if (in(c, 0x09, 0x0D) || c == 0x20) return 0;
  if (in(c, 'A', 'Z') || in(c, 'a', 'z') || in(c, '0', '9') || in(c, 0x0100, 0x024F) ||
      in(c, 0x1E00, 0x1EFF))
    return 1;
  // This must follow the letter and digit test, since it takes all that is left below U+0100:
  // ASCII punctuation, but also Latin-1 letters such as U+00E9.
  if (c < 0x0100) return 2;
  if (in(c, 0x3130, 0x318F) || in(c, 0xAC00, 0xD7A3)) return 3;
  if (in(c, 0x3040, 0x30FF)) return 4;
  if (in(c, 0x4E00, 0x9FAF) || in(c, 0x3400, 0x4DBF) || in(c, 0xF900, 0xFAFF)) return 5;
  if (in(c, 0x31A0, 0x31BF) || in(c, 0x3100, 0x312F)) return 6;
  if (getScriptClass(c) == 6) return 7;
  if (in(c, 0x0590, 0x05FF)) return 8;
  if (in(c, 0x0300, 0x036F)) return 9;
  if (in(c, 0x0E01, 0x0E5B)) return 10;
  if (in(c, 0x0370, 0x03FF)) return 11;
  if (in(c, 0x0400, 0x052F)) return 12;
  if (in(c, 0x0530, 0x058F)) return 13;
  // Ten blocks of 128 codes get classes 14 to 23, one each: U+0B80 is 640 past the start, and 640
  // / 128 = 5 gives 19. The next free class is therefore 24.
  if (in(c, 0x0900, 0x0DFF)) return 14 + (c - 0x0900) / 128;
  if (in(c, 0x10A0, 0x10FF) || in(c, 0x2D00, 0x2D2F)) return 24;
  if (in(c, 0x1200, 0x139F) || in(c, 0x2D80, 0x2DDF) || in(c, 0xAB00, 0xAB2F)) return 25;
  if (in(c, 0x1780, 0x17F9)) return 26;
  return 27;
}
