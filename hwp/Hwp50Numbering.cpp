/*
 * Builds the text that stands before a numbered, outline or bulleted paragraph. Hwp50Heads::next
 * reads the kind and level from the paragraph shape, answers bullets at once, and otherwise
 * advances the counters kept for the numbering and fills them into the level's format through
 * HwpFormatNumber. Because the counters carry over between calls, paragraphs must be passed in
 * document order, once each, to one Hwp50Heads object.
 */
#include "hwp/Hwp50Numbering.h"

namespace {

std::u16string Decimal(int32_t n) {
  std::u16string s;
  if (n < 0) n = 0;
  // The loop runs at least once, so 0 gives "0" and not an empty string.
  do {
    s.insert(s.begin(), static_cast<char16_t>(u'0' + n % 10));
    n /= 10;
  } while (n > 0);
  return s;
}

std::u16string Roman(int32_t n, bool upper) {
  if (n <= 0 || n >= 4000) return Decimal(n);
  static const int32_t kValues[] = {1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1};
  static const char* const kUpper[] = {"M",  "CM", "D",  "CD", "C",  "XC", "L",
                                       "XL", "X",  "IX", "V",  "IV", "I"};
  std::u16string s;
  for (int i = 0; i < 13; ++i) {
    // Greedy from the largest value, with the subtractive pairs in the table: 1994 takes M, CM,
    // XC, IV.
    while (n >= kValues[i]) {
      for (const char* c = kUpper[i]; *c != 0; ++c) {
        s.push_back(static_cast<char16_t>(upper ? *c : *c - 'A' + 'a'));
      }
      n -= kValues[i];
    }
  }
  return s;
}

// Letters of an alphabet, going round after the last (A..Z, AA..ZZ, ...).
std::u16string Letters(int32_t n, const char16_t* alphabet, int32_t size) {
  if (n <= 0) return Decimal(n);
  std::u16string s;
  const char16_t c = alphabet[(n - 1) % size];
  // The letter repeats once more per full round, up to eight times: with 26 letters, 28 gives
  // index 1 and two passes, so BB.
  for (int32_t k = 0; k <= (n - 1) / size && k < 8; ++k) s.push_back(c);
  return s;
}

// A bullet character: Wingdings codes (stored at U+F000 + code) as the
// character they show.
char16_t BulletCharacter(uint16_t c) {
  if (c == 0) return 0x2022;
  // Codes outside U+F000 to U+F0FF are ordinary characters and pass unchanged.
  if (c < 0xF000 || c > 0xF0FF) return c;
  switch (c & 0xFF) {
    case 0x6C:
      return 0x25CF;
    case 0x6E:
      return 0x25A0;
    case 0xA7:
      return 0x25AA;
    case 0x71:
      return 0x2751;
    case 0x75:
      return 0x25C6;
    case 0x76:
      return 0x2756;
    case 0xD8:
      return 0x27A2;
    case 0xFC:
      return 0x2713;
    default:
      return 0x2022;
  }
}

}  // namespace

std::u16string HwpFormatNumber(int32_t n, uint32_t format) {
  static const char16_t kLatin[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  static const char16_t kLatinLower[] = u"abcdefghijklmnopqrstuvwxyz";
  static const char16_t kSyllables[] = u"가나다라마바사아자차카타파하";
  static const char16_t kJamo[] = u"ㄱㄴㄷㄹㅁㅂㅅㅇㅈㅊㅋㅌㅍㅎ";
  static const char16_t kWords[] = u"일이삼사오육칠팔구십";
  switch (format) {
    case 1:
      if (n >= 1 && n <= 20) return std::u16string(1, static_cast<char16_t>(0x2460 + n - 1));
      return Decimal(n);
    case 2:
      return Roman(n, true);
    case 3:
      return Roman(n, false);
    case 4:
      return Letters(n, kLatin, 26);
    case 5:
      return Letters(n, kLatinLower, 26);
    case 8:
      return Letters(n, kSyllables, 14);
    case 10:
      return Letters(n, kJamo, 14);
    case 12:
      if (n >= 1 && n <= 10) return std::u16string(1, kWords[n - 1]);
      return Decimal(n);
    default:
      return Decimal(n);
  }
}

std::u16string Hwp50Heads::next(const Hwp50DocInfo& info, const Hwp50ParaShape& shape) {
  const uint32_t kind = (shape.property1 >> 23) & 3;
  const uint32_t level = (shape.property1 >> 25) & 7;
  // Level is a three-bit field, so it can be 7, but the counters have only seven slots, 0 to 6.
  if (kind == 0 || level > 6) return std::u16string();
  if (kind == 3) {
    if (info.bullets.empty()) return std::u16string(u"\u2022 ");
    const uint32_t id = shape.numberingId;
    // Bullet ids count from 1; 0 or an id past the end falls back to the first bullet.
    const Hwp50Bullet& b = info.bullets[id >= 1 && id <= info.bullets.size() ? id - 1 : 0];
    return std::u16string(1, BulletCharacter(b.character)) + u" ";
  }
  if (info.numberings.empty()) return std::u16string();
  // Outline heads use the first numbering; numbered paragraphs their own.
  uint32_t index = 0;
  if (kind == 2 && shape.numberingId >= 1 && shape.numberingId <= info.numberings.size()) {
    index = shape.numberingId - 1u;
  }
  const Hwp50Numbering& numbering = info.numberings[index];
  // Counters are keyed by position in the list, so outline heads and paragraphs that use the first
  // numbering share one count.
  auto found = m_counters.find(index);
  if (found == m_counters.end()) {
    std::array<int32_t, 7> zero{};
    found = m_counters.emplace(index, zero).first;
  }
  std::array<int32_t, 7>& counters = found->second;
  // Zero means not yet counted at this level, so the first paragraph takes the start value: start
  // 3 gives 3, then 4.
  counters[level] =
      counters[level] == 0 ? (numbering.start > 0 ? numbering.start : 1) : counters[level] + 1;
  // Deeper levels restart after a shallower one, and parents never seen become 1. Levels 0, 1, 1,
  // 0, 1 with start 1 count 1, 1.1, 1.2, 2, 2.1.
  for (uint32_t i = level + 1; i < 7; ++i) counters[i] = 0;
  for (uint32_t i = 0; i < level; ++i) {
    if (counters[i] == 0) counters[i] = 1;
  }
  const std::u16string& format = numbering.levels[level].format;
  std::u16string head;
  for (size_t i = 0; i < format.size(); ++i) {
    const char16_t c = format[i];
    if (c == u'^' && i + 1 < format.size() && format[i + 1] >= u'1' && format[i + 1] <= u'7') {
      // A caret and a digit 1 to 7 stand for that level's counter in that level's own style. With
      // counters 2 and 3 in plain digits, "^1.^2)" gives "2.3)".
      const uint32_t n = static_cast<uint32_t>(format[++i] - u'1');
      const uint32_t style = (numbering.levels[n].property >> 5) & 0xF;
      head += HwpFormatNumber(counters[n], style);
    } else if (c != u'^') {
      head.push_back(c);
    }
  }
  if (head.empty()) return head;
  return head + u" ";
}
