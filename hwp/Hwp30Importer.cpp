/*
 * Reads an HWP 3.0 file into the structures of the 5.0 importer it derives from, whose placement
 * code then builds the document. loadUpToPage drives it: the first call loads the file, its head,
 * font names and styles, and this and later calls read body paragraphs until enough pages exist.
 * readParagraph hands control codes to readSpecial, which reads boxes, pictures and notes and
 * comes back through readList for their text. All of them share the read position in m_src, so a
 * reader must consume exactly its own bytes. Blocks after the body then supply picture bytes, link
 * targets and the background.
 */
#include "hwp/Hwp30Importer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "common/context/KrEngineContext.h"
#include "common/context/KrFile.h"
#include "common/context/KrFileSystem.h"
#include "common/context/KrHeap.h"
#include "common/geometry/KrMath.h"
#include "common/context/KrSetErrorCode.h"
#include "common/services/KrSummaryInfo.h"
#include "hwp/Hwp30Char.h"
#include "hwp/Hwp30Source.h"
#include "hwp/Hwp50Convert.h"
#include "hwp/Hwp50FileHeader.h"
#include "hwp/Hwp50Inflate.h"
#include "hwp/Hwp50Section.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "image/KrDibLoad.h"
#include "image/KrOleObject.h"
#include "image/PictureCache.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpField.h"
#include "kwp/model/text/KwpFieldList.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/layout/HwpObjectRecord.h"
#include "storage/KrStorage.h"
#include "storage/KrStream.h"
#include "kwp/base/KwpTimeSlice.h"
#include "platform/BTrace.h"
#include "storage/KrContainerTimeCheck.h"

namespace {

constexpr size_t kSignatureSize = 30;
constexpr size_t kDocInfoSize = 128;
constexpr size_t kSummarySize = 1008;
// The shape sizes are used both as record lengths and as cache key lengths. A paragraph header is
// 12 bytes followed by one character shape, 12 + 31 = 43.
constexpr size_t kCharShapeSize = 31;
constexpr size_t kParaShapeSize = 187;
constexpr size_t kParaHeaderSize = 43;
constexpr uint32_t kMaxCount = 59999;
constexpr uint32_t kMaxNames = 8192;
constexpr uint32_t kMaxCells = 60000;
// Limits the bytes read from disk, 256 MiB; the inflated body is not measured against it.
constexpr size_t kMaxFile = 256u << 20;
constexpr int32_t kParagraphsPerCheck = 100;
// The waiting-picture key of an OLE object: its name behind this mark.
const std::string kOleKey = std::string("\x01ole:");

const uint8_t kSignature[30] = {'H', 'W', 'P', ' ', 'D', 'o', 'c', 'u', 'm',  'e',
                                'n', 't', ' ', 'F', 'i', 'l', 'e', ' ', 'V',  '3',
                                '.', '0', '0', ' ', 0x1A, 1,  2,   3,   4,   5};

using hwp30::Le16;
using hwp30::Le16s;
using hwp30::Le32;

// The placement of a box or picture head: its anchor reference (0 as a
// character, 1 paragraph, 2 page, 3 paper), wrap kind (0 in front of the
// text, 1 behind it, 2 around it), position (-2 right or bottom, -3
// centred, -1 where it is) and outer margins, as the 5.0 object block.
Hwp50ObjectPlacement Hwp30BoxPlacement(const uint8_t* head) {
  // Fills the property bits from the bottom up: bit 0 as a character, bits 3 and 8 the vertical
  // and horizontal reference, bits 5 and 10 the alignments, bit 21 the wrap kind. Reads head up to
  // byte 25, so a head built by hand needs 26 bytes.
  Hwp50ObjectPlacement o;
  const uint8_t ref = head[8];
  static const uint32_t kVertical[4] = {0, 2, 1, 0};
  static const uint32_t kHorizontal[4] = {0, 3, 1, 0};
  static const uint32_t kWrap[3] = {5, 4, 0};
  o.property = ref == 0 ? 1u : 0u;
  // Reference 2 gives 1 << 3 | 1 << 8, which is 0x108. A reference or wrap kind past its table
  // leaves its bits 0.
  if (ref <= 3) o.property |= (kVertical[ref] << 3) | (kHorizontal[ref] << 8);
  if (head[9] <= 2) o.property |= kWrap[head[9]] << 21;
  const int16_t x = Le16s(head + 10), y = Le16s(head + 12);
  // The special positions become alignment bits and leave the offset at its default; -1 sets
  // neither.
  if (x == -2 || x == -3) {
    o.property |= (x == -2 ? 2u : 1u) << 10;
  } else if (x != -1) {
    o.hOffset = Hwp30UnitToTwips(x);
  }
  // With the paragraph as reference, -1, -2 and -3 are plain vertical distances and not
  // alignments, so they are converted like other offsets.
  if (ref != 1 && (y == -2 || y == -3)) {
    o.property |= (y == -2 ? 2u : 1u) << 5;
  } else if (y != -1 || ref == 1) {
    o.vOffset = Hwp30UnitToTwips(y);
  }
  for (int i = 0; i < 4; ++i) o.margins[i] = Hwp30UnitToTwips(Le16s(head + 18 + 2 * i));
  return o;
}

}  // namespace

// 1800 units make an inch and so do 1440 twips: 1000 units are 800 twips.
int32_t Hwp30UnitToTwips(int32_t value) { return KrMulDiv(value, 1440, 1800); }

// Mixes a palette colour with white and packs it with red in the low byte. 20 percent of colour 0
// gives 255 * 80 / 100 = 204 in each part, 0xCCCCCC. No shade at all is -1, which callers must
// test before using the result as a colour; an index outside the palette counts as 0.
int32_t HwpShadeColor(int32_t percent, int32_t colourIndex, bool darkGreen) {
  if (percent == 0) return -1;
  static const uint8_t kFull[8][3] = {{0, 0, 0},     {0, 0, 255},   {0, 255, 0},
                                      {0, 255, 255}, {255, 0, 0},   {255, 0, 255},
                                      {255, 255, 0}, {255, 255, 255}};
  const int32_t index = colourIndex >= 0 && colourIndex < 8 ? colourIndex : 0;
  int32_t rgb[3];
  for (int i = 0; i < 3; ++i) {
    const int32_t full = kFull[index][i];
    rgb[i] = full + KrMulDiv(255 - full, 100 - percent, 100);
  }
  // Dark green runs from 128 at 100 percent up towards 255, so full strength gives 0x008000 and
  // not 0x00FF00.
  if (index == 2 && darkGreen) rgb[1] = 128 + KrMulDiv(127, 100 - percent, 100);
  return (rgb[0] & 0xFF) | (rgb[1] & 0xFF) << 8 | (rgb[2] & 0xFF) << 16;
}

// Expands a format of up to 40 codes, ended by a 0 code, with the date words that start at byte
// 80. The block must hold at least 92 bytes. Numbers are written without leading zeros, so the
// year 2005 under '!' gives "5".
std::u16string Hwp30ExpandDateCode(const uint8_t* data) {
  const int32_t year = Le16(data + 80), month = Le16(data + 82), weekday = Le16(data + 84);
  const int32_t day = Le16(data + 86), hour = Le16(data + 88), minute = Le16(data + 90);
  std::u16string out;
  auto number = [&](int32_t v) {
    for (char c : std::to_string(v)) out.push_back(static_cast<char16_t>(c));
  };
  auto text = [&](const char* s) {
    for (; *s != 0; ++s) out.push_back(static_cast<char16_t>(*s));
  };
  static const char* const kMonths[12] = {"January", "February", "March",     "April",
                                          "May",     "june",     "july",      "August",
                                          "September", "October", "November", "December"};
  static const char* const kShortDays[7] = {"Mon.", "Tue.", "Wed.", "Thu.",
                                            "Fri.", "Sat.", "Sun."};
  static const char* const kDays[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                       "Friday", "Saturday", "Sunday"};
  static const char16_t kKoreanDays[7] = {0xC6D4, 0xD654, 0xC218, 0xBAA9, 0xAE08, 0xD1A0, 0xC77C};
  static const char16_t kHanjaDays[7] = {0x6708, 0x706B, 0x6C34, 0x6728, 0xF90A, 0x571F, 0x65E5};
  // Weekdays count from 1 for Monday to 7 for Sunday. With any other value '^' and '_' write
  // nothing, while '6' writes a fixed word.
  const bool weekdayKnown = weekday >= 1 && weekday <= 7;
  const bool morning = hour < 12;
  for (int32_t i = 0; i < 40; ++i) {
    const uint16_t raw = Le16(data + 2 * i);
    if (raw == 0) break;
    const uint16_t c = HwpCharToUnicode(raw);
    // The code after this one, or 0 at the last place; '0' and '~' need it because they form pairs
    // with what follows.
    const uint16_t next = i + 1 < 40 ? HwpCharToUnicode(Le16(data + 2 * (i + 1))) : 0;
    switch (c) {
      case u'!': number(year % 100); break;
      case u'1': number(year); break;
      case u'2': number(month); break;
      case u'3': number(day); break;
      // Hours from 13 on lose 12, so 15 gives 3; 0 and 12 stay as they are.
      case u'4': number(hour >= 13 ? hour - 12 : hour); break;
      case u'5': case u'%': number(minute); break;
      case u'#': text("th"); break;
      case u'&': text(morning ? "a.m." : "p.m."); break;
      case u'+': text(morning ? "A.M." : "P.M."); break;
      case u'*': text(month >= 1 && month <= 12 ? kMonths[month - 1] : "Month"); break;
      case u'^': if (weekdayKnown) text(kShortDays[weekday - 1]); break;
      case u'_': if (weekdayKnown) text(kDays[weekday - 1]); break;
      case u'6':
        if (weekdayKnown) {
          out.push_back(kKoreanDays[weekday - 1]);
        } else {
          out += u"\uC694\uC77C";
        }
        break;
      case u'7': out += morning ? u"\uC624\uC804" : u"\uC624\uD6C4"; break;
      case u'$': break;
      case u'0':
        // Takes the second code of the pair along. When there is none, the --i below gives the
        // step back, so that the loop itself meets the end.
        ++i;
        if (next == u'2') number(month);
        else if (next == u'3') number(day);
        else if (next == u'5') number(minute);
        else if (next == u'4') { if (hour <= 9) out.push_back(u'0'); }
        else if (next != u'1') { out.push_back(u'0'); if (next != 0) out.push_back(next); else --i; }
        break;
      case u'~':
        // Same pairing as for '0'. The two year forms count from their own eras: 2000 gives 12
        // after '!' and 89 after '1'. An unknown second code is written out together with the '~'.
        ++i;
        if (next == u'!') { out += u"\u5E73\u6210"; number(year - 1988); }
        else if (next == u'1') { out += u"\u6C11\u570B"; number(year - 1911); }
        else if (next == u'6') {
          if (weekdayKnown) out.push_back(kHanjaDays[weekday - 1]); else out += u"\uC694\uC77C";
        } else if (next == u'7') { out.push_back(morning ? u'\u4E0A' : u'\u4E0B'); out.push_back(u'\u5348'); }
        else { out.push_back(u'~'); if (next != 0) out.push_back(next); else --i; }
        break;
      default: out.push_back(static_cast<char16_t>(c)); break;
    }
  }
  return out;
}

namespace {

// The character of number n (from 1) in the sequence of style s, or 0 when
// the sequence has none.
char16_t SequenceChar(uint32_t s, uint32_t n) {
  // The tables hold the sequences whose characters do not simply follow one another in Unicode;
  // the other styles add n - 1 to a first character. Style 1 with number 4 gives 0x2163.
  static const char16_t kSyllables[14] = {0xAC00, 0xB098, 0xB2E4, 0xB77C, 0xB9C8, 0xBC14, 0xC0AC,
                                          0xC544, 0xC790, 0xCC28, 0xCE74, 0xD0C0, 0xD30C, 0xD558};
  static const char16_t kConsonants[14] = {0x3131, 0x3134, 0x3137, 0x3139, 0x3141, 0x3142, 0x3145,
                                           0x3147, 0x3148, 0x314A, 0x314B, 0x314C, 0x314D, 0x314E};
  static const char16_t kIdeographs[10] = {0x4E00, 0x4E8C, 0x4E09, 0x56DB, 0x4E94,
                                           0xF9D1, 0x4E03, 0x516B, 0x4E5D, 0x5341};
  static const uint32_t kCounts[13] = {1, 10, 10, 26, 26, 14, 14, 10, 15, 26, 14, 14, 1};
  // kCounts bounds the table lookups below. Number 11 of style 1 is past its ten characters and
  // gives 0, which callers take as "not in the sequence".
  if (s > 12 || n < 1 || n > kCounts[s]) return 0;
  const uint32_t i = n - 1;
  switch (s) {
    case 1: return static_cast<char16_t>(0x2160 + i);
    case 2: return static_cast<char16_t>(0x2170 + i);
    case 3: return static_cast<char16_t>(u'A' + i);
    case 4: return static_cast<char16_t>(u'a' + i);
    case 5: return kSyllables[i];
    case 6: return kConsonants[i];
    case 7: return kIdeographs[i];
    case 8: return static_cast<char16_t>(0x2460 + i);
    case 9: return static_cast<char16_t>(0x24D0 + i);
    case 10: return static_cast<char16_t>(0x326E + i);
    case 11: return static_cast<char16_t>(0x3260 + i);
    default: return u'0';
  }
}

}  // namespace

// Builds the visible label of an outline paragraph. The block holds the type at byte 2, the level
// at 3, seven numbers from 4, seven styles from 18 and seven pairs of marks from 32, so 60 bytes
// are read at most. A level above 6 counts as 0, which keeps the offsets and the seven-column
// tables in range.
std::u16string Hwp30OutlineText(const uint8_t* data) {
  const uint32_t type = data[2];
  const uint32_t level = data[3] <= 6 ? data[3] : 0;
  if (data[3] > 6) BTrace("[%s][%d] processOutline bStep Data Error", "hwp30", __LINE__);
  auto numberOf = [&](uint32_t l) { return static_cast<uint32_t>(Le16(data + 4 + 2 * l)); };
  std::u16string out;
  auto digits = [&](uint32_t v) {
    for (char c : std::to_string(v)) out.push_back(static_cast<char16_t>(c));
  };
  if (type <= 2) {
    if (type == 0) {
      digits(numberOf(0));
    } else if (type == 1) {
      // Joins the numbers down to the current level, a dot behind each: numbers 2 and 3 at level 1
      // give "2.3.".
      for (uint32_t l = 0; l <= level; ++l) {
        digits(numberOf(l));
        out.push_back(u'.');
      }
    } else {
      for (uint32_t l = 0; l < level; ++l) {
        digits(numberOf(l));
        out.push_back(u'.');
      }
      // The first level's number (in digits, also past 9).
      digits(numberOf(0));
      if (level == 0) out.push_back(u'.');
    }
    return out;
  }
  const uint32_t n = numberOf(level);
  // Types 3 to 5 are fixed sets, one table row each. Type 3 with number 4 gives the Roman numeral
  // and a dot at level 0, and "(4)" at level 4.
  if (type <= 5) {
    static const uint8_t kStyles[3][7] = {
        {1, 5, 0, 5, 0, 5, 2}, {1, 3, 0, 4, 0, 4, 2}, {0, 5, 0, 5, 0, 5, 4}};
    static const char16_t kBefore[3][7] = {
        {0, 0, 0, 0, u'(', u'(', 0}, {0, 0, 0, 0, u'(', u'(', 0}, {0, 0, u'(', u'(', 0, 0, 0}};
    static const char16_t kAfter[3][7] = {{u'.', u'.', u'.', u')', u')', u')', u')'},
                                          {u'.', u'.', u'.', u')', u')', u')', u')'},
                                          {u'.', u'.', u')', u')', u')', u')', u'.'}};
    const uint32_t set = type - 3;
    if (kBefore[set][level] != 0) out.push_back(kBefore[set][level]);
    const uint32_t style = kStyles[set][level];
    if (style == 0) {
      digits(n);
    } else if (const char16_t c = SequenceChar(style, n)) {
      out.push_back(c);
    }
    out.push_back(kAfter[set][level]);
    return out;
  }
  static const char16_t kBullets[4][7] = {
      {0x2022, 0x25E6, 0x25AA, 0x25AB, 0x25A0, 0x25A1, 0x002D},
      {0x2022, 0x25E6, 0x25A0, 0x25A1, 0x25B2, 0x25B3, 0x002D},
      {0x25C6, 0x25C7, 0x25A0, 0x25A1, 0x25CF, 0x25CB, 0x002D},
      {0x2022, 0x25CF, 0x25E6, 0x25CB, 0x25A0, 0x25A1, 0x002D}};
  const uint32_t style =
      type >= 129 && type <= 132 ? kBullets[type - 129][level] : Le16(data + 18 + 2 * level);
  const uint16_t before = HwpCharToUnicode(Le16(data + 32 + 4 * level));
  const uint16_t after = HwpCharToUnicode(Le16(data + 34 + 4 * level));
  // An unset mark is code 0, which converts to 0 and is left out.
  if (before != 0) out.push_back(static_cast<char16_t>(before));
  if (style == 128) {
    // No number.
  } else if (style > 12) {
    // The style is used as a UTF-16 unit directly, without HwpCharToUnicode.
    out.push_back(static_cast<char16_t>(style));
  } else if (const char16_t c = style < 12 ? SequenceChar(style, n) : 0) {
    out.push_back(c);
  } else {
    // Style 12, or a number past its style's sequence: decimal digits.
    digits(n);
  }
  if (after != 0) out.push_back(static_cast<char16_t>(after));
  out.push_back(u' ');
  return out;
}

// The numbering record that goes with Hwp30OutlineText. It must pick level and style the same way
// as that function, and its kStyles table has to stay equal to the one there, or the record would
// disagree with the label shown.
void Hwp30OutlineNumbering(const uint8_t* data, int16_t* format, uint8_t* lineLevel) {
  const uint32_t type = data[2];
  const uint32_t level = data[3] <= 6 ? data[3] : 0;
  // The document's number format of a sequence style.
  static const int16_t kFormats[23] = {1, 2, 3, 4, 5, 5, 6, 7, 4, 5, 5, 0,
                                       0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 127};
  // Styles count from 1 and kFormats from 0; style 0 and styles past the table have format 0.
  auto formatOf = [](uint32_t s) -> int16_t { return s >= 1 && s <= 23 ? kFormats[s - 1] : 0; };
  if (type <= 2) {
    // Written out as digits: the level record stays empty; the lines take
    // level 1.
    *format = -1;
    *lineLevel = 1;
    return;
  }
  *lineLevel = static_cast<uint8_t>(level);
  if (type <= 5) {
    static const uint8_t kStyles[3][7] = {
        {1, 5, 0, 5, 0, 5, 2}, {1, 3, 0, 4, 0, 4, 2}, {0, 5, 0, 5, 0, 5, 4}};
    *format = formatOf(kStyles[type - 3][level]);
    return;
  }
  // The bullet sets' styles are their bullet characters.
  const uint32_t style = type >= 129 && type <= 132 ? 0x2022u : Le16(data + 18 + 2 * level);
  const uint32_t n = Le16(data + 4 + 2 * level);
  if (style > 12 && style != 128) {
    *format = 127;  // a bullet
  } else if (style < 12 && SequenceChar(style, n) != 0) {
    *format = formatOf(style);
  } else {
    *format = 0;
  }
}

Hwp30Importer::Hwp30Importer(const char* path) : Hwp50Importer(path) {}

// The temporary files last as long as the importer, since openHwp30OleObject reopens the compound
// file by its path on each call.
Hwp30Importer::~Hwp30Importer() {
  delete m_src;
  // What was written out goes with the importer.
  for (const std::string& path : m_tempFiles) ::unlink(path.c_str());
}

// Writes the bytes to a new private file and returns its path. On failure it returns an empty
// string with a status recorded, so callers need to test only for that. A path in m_tempFiles is
// removed by the destructor.
std::string Hwp30Importer::writeTempFile(const uint8_t* data, const std::string& name,
                                         uint32_t length) {
  KwpDoc* doc = KwpDoc::current();
  try {
    // The engine's own folder when it has made one, else the host's.
    KrEngineContext* ctx = KrGetContext();
    const char* dir = ctx != nullptr && ctx->m_bTempFolderCreated != 0 ? ctx->m_szEngineTempFolder
                                                                       : KrGetTempDir();
    // The limit on m_tempFiles bounds how many files one document can leave on disk.
    if (dir == nullptr || *dir == '\0' || m_tempFiles.size() >= 4096) {
      record(doc, kHwpNoTempFile);
      return std::string();
    }
    std::string folder(dir);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // Only the name's plain characters are used: it comes from the file.
    std::string base;
    for (char c : name) {
      if (base.size() >= 64) break;
      const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                         c == '.' || c == '_' || c == '-';
      base.push_back(plain ? c : '_');
    }
    // A leading dot would hide the file, and an empty name would leave the suffix alone; both get
    // an underscore in front.
    if (base.empty() || base[0] == '.') base.insert(base.begin(), '_');
    // Shared by all importers of the process, while the process id in the name separates
    // processes. "HWP30OLE" becomes, for instance, "HWP30OLE-1234-1", and "a b.png" becomes
    // "a_b-1234-1.png".
    static std::atomic<uint32_t> serial{0};
    for (int attempt = 0; attempt < 64; ++attempt) {
      char unique[48];
      std::snprintf(unique, sizeof unique, "-%ld-%u", static_cast<long>(::getpid()),
                    static_cast<unsigned>(++serial));
      // The suffix goes before an extension, so that the kind still shows.
      const size_t dot = base.rfind('.');
      std::string file = dot == std::string::npos || dot == 0
                             ? base + unique
                             : base.substr(0, dot) + unique + base.substr(dot);
      const std::string path = folder + "/" + file;
      // O_EXCL makes the call fail when the name exists, so another file is not overwritten; that
      // failure moves on to the next serial number, any other ends the attempts. The mode lets
      // only the owner read and write.
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            S_IRUSR | S_IWUSR);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        break;
      }
      // Listed before the first write, so that the destructor also knows a file that is only
      // partly written. A failure below removes both the file and this entry.
      m_tempFiles.push_back(path);
      bool ok = true;
      for (uint32_t at = 0; ok && at < length;) {
        const uint32_t piece = std::min<uint32_t>(length - at, 4096);
        const ssize_t wrote = ::write(fd, data + at, piece);
        // An interrupted write is repeated from the same place; writing nothing counts as failure,
        // which also keeps the loop from spinning.
        if (wrote <= 0) {
          if (wrote < 0 && errno == EINTR) continue;
          ok = false;
          break;
        }
        at += static_cast<uint32_t>(wrote);
      }
      // Closing can report a late write error, so its result counts as much as that of the writes.
      if (::close(fd) != 0) ok = false;
      if (ok) return path;
      ::unlink(path.c_str());
      m_tempFiles.pop_back();
      break;
    }
    record(doc, kHwpNoTempFile);
  } catch (const std::bad_alloc&) {
    record(doc, kHwpNoMemory);
  }
  return std::string();
}

// Opens the compound file that readOleObjects wrote out, finds the storage with this name and
// loads its native stream into object. Until that file exists m_olePath is empty and the result is
// false. The storage is opened anew for each call and deleted on every way out, exceptions
// included.
bool Hwp30Importer::openHwp30OleObject(const std::string& name, KrOleObject* object) {
  if (object == nullptr || m_olePath.empty() || name.empty()) return false;
  KrStorage* storage = KrStorage::openDocument(KrString(m_olePath.c_str()));
  if (storage == nullptr) return false;
  bool loaded = false;
  try {
    // Objects are stored under their name, some with "OOO" behind it.
    if (storage->openSubStorage(name.c_str()) == 1 ||
        (storage->takeError(), storage->openSubStorage((name + "OOO").c_str()) == 1)) {
      // Ole10Native is the usual OLE stream for an object's raw data; the \001 belongs to its
      // name.
      KrStream* native = storage->findSubStream("\001Ole10Native");
      loaded = native != nullptr && object->writeNative(native) == 1;
    }
  } catch (...) {
    delete storage;
    throw;
  }
  delete storage;
  return loaded;
}

bool Hwp30Importer::loadOleNative(const HwpObjectRecord& record, KrOleObject* object) {
  const char* name = record.m_name.latin1();
  return name != nullptr && openHwp30OleObject(name, object);
}

// m_error keeps the first status, while fail is told of each one. Recording does not stop anything
// by itself: some callers record a warning and go on with what they have.
void Hwp30Importer::record(KwpDoc* doc, int32_t code) {
  if (m_error == 0) m_error = code;
  fail(doc, code);
}

// Loads the whole file into m_file, since the later readers point straight into that memory. The
// limit is tested before a chunk is added, so m_file does not grow past kMaxFile.
bool Hwp30Importer::openFile(KwpDoc* doc) {
  KrFile* file = KrFileOpen(m_path.c_str(), "rb", 0, 0, 0);
  if (file == nullptr) {
    record(doc, kHwpCorrupt);
    return false;
  }
  uint8_t chunk[65536];
  for (;;) {
    const int32_t got = KrFileRead(file, chunk, static_cast<int32_t>(sizeof chunk));
    if (got <= 0) break;
    if (m_file.size() + static_cast<size_t>(got) > kMaxFile) {
      KrFileClose(file);
      record(doc, kHwpCorrupt);
      return false;
    }
    m_file.insert(m_file.end(), chunk, chunk + got);
  }
  KrFileClose(file);
  return true;
}

// Checks the fixed blocks at the start, takes page layout and summary from them and sets m_src to
// the body. The blocks take 30 + 128 + 1008 = 1166 bytes, followed by an information block whose
// length is at byte 126. The size is tested again before each block is read. The signature comes
// before the later size tests, so a foreign file of at least 30 bytes gives -2 and not
// kHwpCorrupt.
bool Hwp30Importer::readHead(KwpDoc* doc) {
  if (m_file.size() < kSignatureSize) {
    record(doc, kHwpCorrupt);
    return false;
  }
  if (std::memcmp(m_file.data(), kSignature, kSignatureSize) != 0) {
    record(doc, -2);
    return false;
  }
  if (m_file.size() < kSignatureSize + kDocInfoSize) {
    record(doc, kHwpCorrupt);
    return false;
  }
  const uint8_t* info = m_file.data() + kSignatureSize;
  if (info[125] != 1) {
    record(doc, kHwpCorrupt);
    return false;
  }
  if (Le16(info + 96) != 0) {
    record(doc, -5);
    return false;
  }
  Hwp50PageDef& d = m_pageDef;
  d.height = Hwp30UnitToTwips(Le16(info + 6));
  d.width = Hwp30UnitToTwips(Le16(info + 8));
  d.top = Hwp30UnitToTwips(Le16(info + 10));
  d.bottom = Hwp30UnitToTwips(Le16(info + 12));
  d.left = Hwp30UnitToTwips(Le16(info + 14));
  d.right = Hwp30UnitToTwips(Le16(info + 16));
  d.header = Hwp30UnitToTwips(Le16(info + 18));
  d.footer = Hwp30UnitToTwips(Le16(info + 20));
  d.gutter = Hwp30UnitToTwips(Le16(info + 22));
  d.property = info[5] != 0 ? 1u : 0u;
  // The paper kind the file names (2 to 8), others 11.
  static const int8_t kPapers[7] = {0, 4, 1, 2, 3, 6, 5};
  d.paperKind = info[4] >= 2 && info[4] <= 8 ? kPapers[info[4] - 2] : 11;
  if (m_file.size() < kSignatureSize + kDocInfoSize + kSummarySize) {
    record(doc, kHwpCorrupt);
    return false;
  }
  readSummary(m_file.data() + kSignatureSize + kDocInfoSize);
  // The information block is skipped by its length.
  const size_t body = kSignatureSize + kDocInfoSize + kSummarySize + Le16(info + 126);
  if (m_file.size() < body) {
    record(doc, kHwpCorrupt);
    return false;
  }
  m_src = new (std::nothrow) Source();
  if (m_src == nullptr) {
    record(doc, kHwpNoMemory);
    return false;
  }
  // An uncompressed body is read in place. m_src then points into m_file, so m_file must not
  // change while the body is being read.
  if (info[124] == 0) {
    m_src->data = m_file.data() + body;
    m_src->size = m_file.size() - body;
    return true;
  }
  if (m_file.size() - body > 0xFFFFFFFFu) {
    record(doc, kHwpCorrupt);
    return false;
  }
  uint8_t* out = nullptr;
  uint32_t outSize = 0;
  // A body that breaks off or would inflate past the cap keeps what came
  // before the fault; the status warns.
  const int32_t status = Hwp50InflateRaw(m_file.data() + body,
                                         static_cast<uint32_t>(m_file.size() - body), &out,
                                         &outSize, true);
  // The test is on the output and not on the status, because a broken stream can still have given
  // usable bytes.
  if (out == nullptr) {
    record(doc, status == kHwpNoMemory ? kHwpNoMemory : kHwpCorrupt);
    return false;
  }
  if (status != kHwpOk) record(doc, status);
  std::vector<uint8_t> inflated(out, out + outSize);
  KrFree(out);
  // From here m_file holds only the inflated body. The page layout and the summary had to be read
  // earlier, since the head is gone after the swap.
  m_file.swap(inflated);
  m_src->data = m_file.data();
  m_src->size = m_file.size();
  return true;
}

// Copies the text fields into the document's properties. An empty field leaves its property as it
// was, and without a properties object there is nothing to do.
void Hwp30Importer::readSummary(const uint8_t* summary) {
  KrDocProperties* properties = KrCurrentDocProperties();
  if (properties == nullptr) return;
  // Offsets are in bytes and lengths in two-byte codes: the last field starts at 672 and takes 168
  // * 2 bytes, which ends exactly at kSummarySize.
  struct Field {
    size_t offset;
    int32_t codes;
    KrString* into;
  } fields[] = {
      {0, 56, &properties->summary.title},      {112, 56, &properties->summary.subject},
      {224, 56, &properties->summary.author},   {448, 112, &properties->summary.keywords},
      {672, 168, &properties->summary.comments},
  };
  for (const Field& f : fields) {
    std::u16string text;
    for (int32_t i = 0; i < f.codes; ++i) {
      const uint16_t code = Le16(summary + f.offset + 2 * static_cast<size_t>(i));
      // A field that fills all its codes has no terminator, so the count ends it too.
      if (code == 0) break;
      text.push_back(static_cast<char16_t>(HwpCharToUnicode(code)));
    }
    if (!text.empty()) {
      *f.into = KrString(reinterpret_cast<const KrChar*>(text.data()),
                         static_cast<uint32_t>(text.size()));
    }
  }
}

// Reads seven tables, each a count and names of 40 bytes, and keeps the first two. It must run
// before any shape is read, because charShape checks its font indexes against these lists.
bool Hwp30Importer::readFontNames(KwpDoc* doc) {
  for (int table = 0; table < 7; ++table) {
    const uint16_t count = m_src->readU16();
    // Returns without a status; loadUpToPage records kHwpCorrupt when none has been set.
    if (m_src->shortRead) return false;
    if (count > kMaxNames) {
      record(doc, kHwpCorrupt);
      return false;
    }
    const uint8_t* names = m_src->take(static_cast<size_t>(count) * 40);
    if (names == nullptr) return false;
    // The other tables are still taken from the source, so that the styles are found behind them.
    if (table > 1) continue;
    std::vector<std::u16string>& out = table == 0 ? m_info.hangulFaces : m_info.latinFaces;
    for (uint32_t i = 0; i < count; ++i) {
      std::u16string name = HwpDecodeString(names + i * 40, 40, 0, 40);
      if (table == 0 && name.size() <= 1) continue;
      out.push_back(std::move(name));
    }
  }
  return true;
}

// Each style is a 20-byte name, a character shape and a paragraph shape, 238 bytes in all. The
// shapes go through the same caches as those of the body, so a paragraph that repeats a style's
// shape gets the same id.
bool Hwp30Importer::readStyles(KwpDoc* doc) {
  const uint16_t count = m_src->readU16();
  if (m_src->shortRead) return false;
  if (count > kMaxNames) {
    record(doc, kHwpCorrupt);
    return false;
  }
  // Tests the whole list at once, so that the three takes in the loop cannot run out: 10 styles
  // need 2380 bytes.
  if (static_cast<size_t>(count) * (20 + kCharShapeSize + kParaShapeSize) > m_src->left()) {
    record(doc, kHwpCorrupt);
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* name = m_src->take(20);
    const uint8_t* chars = m_src->take(kCharShapeSize);
    const uint8_t* para = m_src->take(kParaShapeSize);
    Hwp50Style style;
    style.localName = HwpDecodeString(name, 20, 0, 20);
    style.charShapeId = charShape(chars);
    style.paraShapeId = paraShape(para);
    m_info.styles.push_back(std::move(style));
  }
  return true;
}

// Turns a 31-byte character shape into an index of m_info.charShapes, adding it when it is new.
// The last four bytes are neither read nor part of the key, so shapes that differ just there share
// an id. When the table is full the answer is 0, the first shape.
uint16_t Hwp30Importer::charShape(const uint8_t* b) {
  const std::string key(reinterpret_cast<const char*>(b), kCharShapeSize - 4);
  auto found = m_charIds.find(key);
  if (found != m_charIds.end()) return found->second;
  if (m_info.charShapes.size() >= kHwpTableLimit) return 0;
  Hwp50CharShape c;
  // Font indexes past their tables stand for the first font.
  c.faceIds[0] = b[2] < m_info.hangulFaces.size() ? b[2] : 0;
  c.faceIds[1] = b[3] < m_info.latinFaces.size() ? b[3] : 0;
  int32_t twips = Hwp30UnitToTwips(Le16(b));
  // A missing size becomes 200 twips, which is 10 points.
  if (twips <= 0) twips = 200;
  // A twip is a twentieth of a point, thus 5 hundredths: 200 twips give 1000.
  c.baseSize = twips * 5;  // 1/100 point
  c.ratios[1] = b[9];
  c.spacings[0] = static_cast<int8_t>(b[16]);
  const uint8_t shadeColour = b[23], textColour = b[24], shadeRatio = b[25], a = b[26];
  uint32_t p = 0;
  if (a & 0x01) p |= 1u;
  if (a & 0x02) p |= 2u;
  if (a & 0x04) p |= 1u << 2;
  if (a & 0x08) p |= 1u << 8;
  // A shadow is the model's full shadow pattern.
  if (a & 0x10) c.extraStyle = kKwpStyleShadow | kKwpStyleShadowSub | kKwpStyleShadowVariant;
  if (a & 0x20) p |= 1u << 15;
  if (a & 0x40) p |= 1u << 16;
  c.property = p;
  // At 100 percent the result is a plain palette colour and cannot be the -1 of an absent shade.
  c.textColour = static_cast<uint32_t>(HwpShadeColor(100, textColour, true));
  const int32_t shade = HwpShadeColor(shadeRatio, shadeColour, true);
  c.shadeColour = shade < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(shade);
  // Taken before the push, so that it is the index of the new entry.
  const uint16_t id = static_cast<uint16_t>(m_info.charShapes.size());
  m_info.charShapes.push_back(c);
  // m_charCache runs parallel to charShapes; both must grow together, with -1 in the new place.
  m_charCache.push_back(-1);
  m_charIds.emplace(key, id);
  return id;
}

// The paragraph counterpart of charShape, keyed by all 187 bytes. Besides the shape it may add a
// tab definition and a border fill, whose ids the shape then holds. A full table again gives 0.
uint16_t Hwp30Importer::paraShape(const uint8_t* b) {
  const std::string key(reinterpret_cast<const char*>(b), kParaShapeSize);
  auto found = m_paraIds.find(key);
  if (found != m_paraIds.end()) return found->second;
  if (m_info.paraShapes.size() >= kHwpTableLimit) return 0;
  Hwp50ParaShape s;
  const int32_t indent = Hwp30UnitToTwips(Le16s(b + 4));
  // A negative indent also pulls the left margin in: 1000 units with an indent of -250 give 800 -
  // 200 = 600 twips.
  s.leftMargin = Hwp30UnitToTwips(Le16s(b)) + (indent < 0 ? indent : 0);
  s.rightMargin = Hwp30UnitToTwips(Le16s(b + 2));
  s.indent = indent;
  const uint16_t spacing = Le16(b + 6);
  uint32_t p1 = 0;
  // The high bit marks a fixed height: 0x8000 + 250 is 200 twips, stored as 2000. Without it the
  // number is passed on unchanged.
  if (spacing & 0x8000) {
    p1 |= 1;  // fixed, in tenths of a twip
    s.lineSpacing = Hwp30UnitToTwips(spacing & 0x7FFF) * 10;
  } else {
    s.lineSpacing = spacing;
  }
  s.spaceBelow = Hwp30UnitToTwips(Le16(b + 8));
  s.spaceAbove = Hwp30UnitToTwips(Le16(b + 183));
  // The format's alignment byte as the shape's alignment field (0 justify,
  // 1 left, 2 right, 3 centre, 5 split) and its two line-breaking bits.
  static const uint8_t kAlign[9] = {1, 1, 2, 3, 0, 0, 0, 5, 0};
  static const uint8_t kBit7[9] = {0, 1, 1, 1, 1, 0, 0, 1, 1};
  static const uint8_t kBit6[9] = {0, 1, 1, 1, 1, 0, 1, 1, 1};
  // Bytes from 8 up share the last column of the tables.
  const uint32_t a = b[11] < 8 ? b[11] : 8;
  p1 |= static_cast<uint32_t>(kAlign[a]) << 2;
  // A 0 in these tables sets the bit. Alignment byte 0 gives 1 << 2 plus bits 5 and 7, 164 in all;
  // byte 1 gives just 4.
  if (!kBit6[a]) p1 |= 1u << 5;
  if (!kBit7[a]) p1 |= 1u << 7;
  s.property1 = p1;
  Hwp50TabDef tabs;
  for (int i = 0; i < 10; ++i) {
    const uint8_t* t = b + 12 + i * 4;
    const int32_t pos = Hwp30UnitToTwips(Le16(t + 2));
    // Tab positions fill the ten places from the front, so the first empty one ends the list.
    if (pos <= 0) break;
    Hwp50TabStop stop;
    stop.position = pos * 10;
    stop.kind = t[0];
    stop.fill = t[1] != 0 ? 3 : 0;
    tabs.stops.push_back(stop);
  }
  if (!tabs.stops.empty() && m_info.tabDefs.size() < kHwpTableLimit) {
    s.tabDefId = static_cast<uint16_t>(m_info.tabDefs.size());
    m_info.tabDefs.push_back(std::move(tabs));
  } else {
    // Marks a shape without tabs, and also one whose tabs no longer fit in the table.
    s.tabDefId = 0xFFFF;
  }
  const uint8_t shadeRatio = b[180], borderKind = b[181];
  if ((shadeRatio != 0 || borderKind != 0) && m_info.borderFills.size() < kHwpTableLimit) {
    Hwp50BorderFill f;
    // A border kind above 4 draws no lines but can still come with a shade.
    if (borderKind >= 1 && borderKind <= 4) {
      for (Hwp50Border& side : f.sides) {
        side.kind = borderKind == 4 ? 8 : 1;
        side.twips = borderKind == 2 ? 20 : 5;
      }
    }
    const int32_t shade = HwpShadeColor(shadeRatio, 0, true);
    if (shade >= 0) {
      f.fillKind = 1;
      f.hasBackground = true;
      f.backColour = static_cast<uint32_t>(shade);
    }
    m_info.borderFills.push_back(f);
    // Read after the push, so border fill ids count from 1 and 0 stays free for "none"; cellFill
    // does the same.
    s.borderFillId = static_cast<uint16_t>(m_info.borderFills.size());
  }
  const uint16_t id = static_cast<uint16_t>(m_info.paraShapes.size());
  m_info.paraShapes.push_back(s);
  // These three lists run parallel to paraShapes: readParagraph uses the shape id as its index
  // into m_paraGaps.
  m_paraCache.push_back(-1);
  m_paraColumns.push_back(b[172]);
  m_paraGaps.push_back(Hwp30UnitToTwips(Le16(b + 174)));
  m_paraIds.emplace(key, id);
  return id;
}

// Finds or adds the border fill of a table cell from its four line kinds and its shade. The six
// bytes form the key, so the many like cells of a table share one entry. Returns an id from 1, or
// 0 when the table is full.
uint16_t Hwp30Importer::cellFill(const uint8_t sides[4], uint8_t shadeRatio, uint8_t shadeColour) {
  const std::string key{static_cast<char>(sides[0]), static_cast<char>(sides[1]),
                        static_cast<char>(sides[2]), static_cast<char>(sides[3]),
                        static_cast<char>(shadeRatio), static_cast<char>(shadeColour)};
  auto found = m_cellFills.find(key);
  if (found != m_cellFills.end()) return found->second;
  if (m_info.borderFills.size() >= kHwpTableLimit) return 0;
  Hwp50BorderFill f;
  // Border kinds: none, thin, thick, double, thicker; black lines.
  static const uint8_t kKind[5] = {0, 1, 1, 8, 1};
  static const int16_t kTwips[5] = {0, 5, 30, 5, 40};
  for (int i = 0; i < 4; ++i) {
    // An unknown line kind is drawn as a thin line, not left out.
    const uint8_t k = sides[i] <= 4 ? sides[i] : 1;
    f.sides[i].kind = kKind[k];
    f.sides[i].twips = kTwips[k];
    f.sides[i].colour = 0;
  }
  const int32_t shade = HwpShadeColor(shadeRatio, shadeColour, false);
  // A white shade counts as no background. Colour 7 gives white at any strength above 0.
  if (shade >= 0 && shade != 0xFFFFFF) {
    f.fillKind = 1;
    f.hasBackground = true;
    f.backColour = static_cast<uint32_t>(shade);
  }
  m_info.borderFills.push_back(f);
  const uint16_t id = static_cast<uint16_t>(m_info.borderFills.size());
  m_cellFills.emplace(key, id);
  return id;
}

// Gives a paragraph the section and column controls that the 5.0 placement expects at the start of
// a section. Two columns give the property 2 << 2 | 0x1000, which is 0x1008; a count of 0 is taken
// as 1.
void Hwp30Importer::sectionControls(Hwp50Paragraph* p, uint8_t columns, int32_t gap) {
  auto secd = std::make_unique<Hwp50Control>();
  secd->id = HwpCtrlId('s', 'e', 'c', 'd');
  secd->pageDef = std::make_unique<Hwp50PageDef>(m_pageDef);
  auto cold = std::make_unique<Hwp50Control>();
  cold->id = HwpCtrlId('c', 'o', 'l', 'd');
  cold->columnDef = std::make_unique<Hwp50ColumnDef>();
  cold->columnDef->property = static_cast<uint32_t>(columns < 1 ? 1 : columns) << 2 | 0x1000u;
  cold->columnDef->gap = gap;
  // Both go to the front, the section last, so that it ends up before the columns and both before
  // the paragraph's own controls.
  p->controls.insert(p->controls.begin(), std::move(cold));
  p->controls.insert(p->controls.begin(), std::move(secd));
}

// Reads paragraphs up to the one with no codes, which ends a list. With a null out the paragraphs
// are still read, since that is how the position gets past them, and then dropped. Page breaks and
// new sections inside a list are not passed on.
bool Hwp30Importer::readList(std::vector<Hwp50Paragraph>* out, int32_t depth, bool inNote) {
  KwpDoc* doc = KwpDoc::current();
  if (depth > kDepthLimit) {
    record(doc, kHwpCorrupt);
    return false;
  }
  // A paragraph may reuse the shape of the one before it in its own list. Without the restore
  // below, the paragraph after a box or note would take over the last shape from inside it. A
  // failed list skips the restore.
  const uint16_t savedPara = m_currentPara;
  const bool savedHas = m_hasPara;
  for (;;) {
    Hwp50Paragraph p;
    uint8_t breaks = 0, columns = 0;
    bool newSection = false;
    int32_t gap = 0;
    const int32_t read = readParagraph(&p, depth, inNote, &breaks, &newSection, &columns, &gap);
    if (read < 0) return false;
    if (read == 0) break;
    if (out != nullptr) out->push_back(std::move(p));
  }
  m_currentPara = savedPara;
  m_hasPara = savedHas;
  return true;
}

// Reads one paragraph: the header, an optional paragraph shape, line records, optional character
// shapes for each position, then the codes. Returns 1 for a paragraph, 0 for the end of a list and
// -1 for a failure, with the status recorded. The reference results are set as far as the header
// gives them; columns and gap change only with a shape of the paragraph's own.
int32_t Hwp30Importer::readParagraph(Hwp50Paragraph* p, int32_t depth, bool inNote,
                                     uint8_t* breaksAfter, bool* newSection, uint8_t* columns,
                                     int32_t* gap) {
  KwpDoc* doc = KwpDoc::current();
  const uint8_t* h = m_src->take(kParaHeaderSize);
  if (h == nullptr) {
    record(doc, kHwpCorrupt);
    return -1;
  }
  // The count includes the paragraph end and is in two-byte positions, so a control with data
  // takes several.
  const uint16_t n = Le16(h + 1);
  const uint16_t lines = Le16(h + 3);
  if (n > kMaxCount || lines > kMaxCount) {
    record(doc, kHwpCorrupt);
    return -1;
  }
  // An end record is nothing but its header, so this must come before any further read.
  if (n == 0) return 0;
  // Without a shape of its own the paragraph keeps m_currentPara from an earlier one.
  const bool ownShape = h[0] == 0;
  if (ownShape) {
    const uint8_t* shape = m_src->take(kParaShapeSize);
    if (shape == nullptr) {
      record(doc, kHwpCorrupt);
      return -1;
    }
    m_currentPara = paraShape(shape);
    m_hasPara = true;
    *columns = shape[172];
    *gap = m_paraColumns.empty() ? 0 : m_paraGaps[m_currentPara];
  }
  *newSection = ownShape && (h[6] & 0x04) != 0;
  *breaksAfter = h[6] & 0x03;
  // The line records, 14 bytes each, are not used: layout makes its own lines.
  if (!m_src->skip(static_cast<size_t>(lines) * 14)) {
    record(doc, kHwpCorrupt);
    return -1;
  }
  p->paraShapeId = m_currentPara;
  // A style past the style list stands for the first style.
  p->styleId = h[11] < m_info.styles.size() ? h[11] : 0;
  const uint16_t rep = charShape(h + 12);
  // The shape of each position: the representative one unless the
  // paragraph brings its own, where an entry 1 repeats the one before (the
  // first such entry repeats the representative shape).
  std::vector<uint16_t> shapes;
  if (h[5] != 0) {
    shapes.resize(n);
    uint16_t previous = rep;
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t entry = m_src->readU8();
      if (m_src->shortRead) {
        record(doc, kHwpCorrupt);
        return -1;
      }
      // Any entry but 1 is followed by a full character shape; 1 stands alone.
      if (entry != 1) {
        const uint8_t* shape = m_src->take(kCharShapeSize);
        if (shape == nullptr) {
          record(doc, kHwpCorrupt);
          return -1;
        }
        previous = charShape(shape);
      }
      shapes[i] = previous;
    }
  }
  // There is a first run from here on, so runs.back() below is valid.
  p->runs.push_back(Hwp50Run{0, shapes.empty() ? rep : shapes[0]});
  p->charCount = n;
  uint32_t pos = 0;
  // Whether the text holds special characters is read from the text, not
  // from the header's word for them: a header, footer or note sets only its
  // high half (its codes are 16 and up), and reading such a text as plain
  // codes lost the body's place. Until the first special character the
  // codes are the text's own, so a look at the first n - 1 tells.
  bool plain = m_src->left() >= static_cast<size_t>(n) * 2;
  for (uint32_t i = 0; plain && i + 1 < n; ++i) {
    // The last code is left out of the test, since it is the paragraph end and so below 32 itself.
    plain = Le16(m_src->data + m_src->pos + 2 * i) >= 32;
  }
  if (plain) {
    // No special characters: n codes, the last one the paragraph end.
    const uint8_t* codes = m_src->take(static_cast<size_t>(n) * 2);
    if (codes == nullptr) {
      record(doc, kHwpCorrupt);
      return -1;
    }
    for (uint32_t i = 0; i + 1 < n; ++i) {
      const uint16_t raw = Le16(codes + 2 * i);
      uint16_t unit = HwpCharToUnicode(raw);
      // A closing bracket in a note is left out of the text. Its position still counts, so the
      // shapes of the text behind it stay in step.
      if (inNote && unit == u')') continue;
      if (!shapes.empty() && unit == kHwp30NoChar) {
        // Text with shapes of its own keeps a code the tables do not know
        // as it is; its code 0x3048 is the equals sign, measured as a
        // half-width sign.
        if (raw == 0x3048) {
          unit = u'=';
          p->privateUse.push_back(static_cast<uint32_t>(p->text.size()));
        } else {
          unit = raw;
        }
      }
      p->text.push_back(static_cast<char16_t>(unit));
      // text and positions grow together: positions says at which code of the file a unit stood.
      p->positions.push_back(i);
      if (!shapes.empty() && p->runs.back().charShapeId != shapes[i]) {
        p->runs.push_back(Hwp50Run{i, shapes[i]});
      }
    }
    return 1;
  }
  // pos counts two-byte codes. A tab at 5 brings three more words, so extra is 3 and the next code
  // is at 9. Each pass moves on by at least one, so the loop ends.
  while (pos < n) {
    const uint16_t code = m_src->readU16();
    if (m_src->shortRead) {
      record(doc, kHwpCorrupt);
      return -1;
    }
    const uint32_t at = pos;
    uint32_t extra = 0;
    if (code == 13) {
      // The paragraph end: placement adds its own.
      extra = 3;
    } else if (code < 32) {
      if (!readSpecial(code, p, depth, inNote, shapes, at, &extra)) return -1;
    } else {
      const uint16_t unit = HwpCharToUnicode(code);
      if (!(inNote && unit == u')')) {
        p->text.push_back(static_cast<char16_t>(unit));
        p->positions.push_back(at);
      }
    }
    // Looks at the shape where the code starts; entries for the further words of a control are
    // passed over.
    if (!shapes.empty() && at < n && (p->runs.back().charShapeId != shapes[at])) {
      p->runs.push_back(Hwp50Run{at, shapes[at]});
    }
    pos = at + 1 + extra;
  }
  return 1;
}

// Reads the data of one control code, whose code word the caller has already taken. It must
// consume exactly that data, or what follows would be read as the wrong codes. extra gets the
// number of words that count as positions of the paragraph; lists and records nested behind them
// do not count. Returns false when reading must stop.
bool Hwp30Importer::readSpecial(uint16_t code, Hwp50Paragraph* p, int32_t depth, bool inNote,
                                const std::vector<uint16_t>& shapes, uint32_t pos,
                                uint32_t* extra) {
  (void)shapes;
  KwpDoc* doc = KwpDoc::current();
  auto skip = [&](size_t bytes) {
    if (m_src->skip(bytes)) return true;
    record(doc, kHwpCorrupt);
    return false;
  };
  // Several units may share one position, as those of an expanded date do.
  auto put = [&](char16_t unit) {
    p->text.push_back(unit);
    p->positions.push_back(pos);
  };
  *extra = 3;
  switch (code) {
    case 1: case 2: case 3: case 4: case 5: case 12: case 27: {
      const uint32_t length = m_src->readU32();
      if (m_src->shortRead || length > m_src->left()) {
        record(doc, kHwpCorrupt);
        return false;
      }
      // The length word took four of the six fixed bytes, and the 2 added here are the rest.
      return skip(static_cast<size_t>(length) + 2);
    }
    case 6: {
      // A bookmark: its name (up to 16 codes), its kind (0 a point, 1 a
      // start, 2 an end) into the document's link records.
      if (!skip(6)) return false;
      const uint8_t* field = m_src->take(32);
      const uint16_t kind = m_src->readU16();
      if (field == nullptr || m_src->shortRead) {
        record(doc, kHwpCorrupt);
        return false;
      }
      std::u16string name;
      for (int i = 0; i < 16; ++i) {
        const uint16_t code = Le16(field + 2 * i);
        if (code == 0) break;
        name.push_back(static_cast<char16_t>(HwpCharToUnicode(code)));
      }
      // End marks and bookmarks without a name are read but not stored.
      if (!name.empty() && kind <= 1 && doc != nullptr) {
        const int32_t at = static_cast<int32_t>(std::min<uint32_t>(pos, 0x7FFFFFFF));
        const int32_t index = doc->m_linkStore.m_hyperlinks.add(
            reinterpret_cast<const uint16_t*>(name.data()), static_cast<int32_t>(name.size()), at, at);
        if (index >= 0) doc->m_linkStore.m_hyperlinks.place(index);
      }
      return true;
    }
    case 7:
      *extra = 41;
      return skip(82);
    case 8: {
      *extra = 47;
      const uint8_t* data = m_src->take(94);
      if (data == nullptr) {
        record(doc, kHwpCorrupt);
        return false;
      }
      for (char16_t unit : Hwp30ExpandDateCode(data)) put(unit);
      return true;
    }
    case 9:
      put(9);
      return skip(6);
    case 10:
      return skip(6) && readBox(p, depth);
    case 11:
      return skip(6) && readPicture(p, depth);
    case 14:
      return skip(6) && readLineControl(p);
    case 15:
      // The list is read into nothing, which moves the position past it.
      return skip(14) && readList(nullptr, depth + 1, false);
    case 16: {
      if (!skip(6 + 8)) return false;
      const uint8_t kind = m_src->readU8();
      const uint8_t pages = m_src->readU8();
      if (m_src->shortRead) {
        record(doc, kHwpCorrupt);
        return false;
      }
      auto c = std::make_unique<Hwp50Control>();
      c->id = kind == 1 ? HwpCtrlId('f', 'o', 'o', 't') : HwpCtrlId('h', 'e', 'a', 'd');
      // Pages: 0 both, 1 odd, 2 even.
      c->property = pages == 2 ? 1u : pages == 1 ? 2u : 0u;
      c->anchor = static_cast<uint32_t>(p->text.size());
      // The list is read before the kind is judged, because its bytes follow for a kind that is
      // dropped too.
      if (!readList(&c->list, depth + 1, false)) return false;
      if (kind <= 1) p->controls.push_back(std::move(c));
      return true;
    }
    case 17: {
      if (!skip(6 + 8)) return false;
      m_src->readU16();
      const uint16_t kind = m_src->readU16();
      if (m_src->shortRead || !skip(2)) {
        record(doc, kHwpCorrupt);
        return false;
      }
      auto c = std::make_unique<Hwp50Control>();
      c->id = kind == 0 ? HwpCtrlId('f', 'n', ' ', ' ') : HwpCtrlId('e', 'n', ' ', ' ');
      c->anchor = static_cast<uint32_t>(p->text.size());
      // The last argument marks the list as note text, which leaves out closing brackets and
      // number controls inside it.
      if (!readList(&c->list, depth + 1, true)) return false;
      // A note within a note is read to its end and then dropped.
      if (!inNote) p->controls.push_back(std::move(c));
      return true;
    }
    case 18: {
      const uint16_t kind = m_src->readU16();
      const uint16_t number = m_src->readU16();
      if (m_src->shortRead || !skip(2)) {
        record(doc, kHwpCorrupt);
        return false;
      }
      // Kind 0 becomes a control for placement to fill in; kinds 1 to 5 are written out as the
      // stored digits, except in a note.
      if (kind == 0) {
        auto c = std::make_unique<Hwp50Control>();
        c->id = HwpCtrlId('a', 't', 'n', 'o');
        c->anchor = static_cast<uint32_t>(p->text.size());
        p->controls.push_back(std::move(c));
      } else if (kind <= 5 && !inNote) {
        for (char16_t d : std::to_string(number)) put(d);
      }
      return true;
    }
    case 20: {
      // The page-number position: the first one counts.
      const uint16_t position = m_src->readU16();
      const uint16_t format = m_src->readU16();
      if (m_src->shortRead || !skip(2)) {
        record(doc, kHwpCorrupt);
        return false;
      }
      // The flag lasts for the whole document, so later positions are read and ignored. Position 5
      // gives the property 0x500.
      if (!m_pageNumberPlaced && position >= 1 && position <= 8) {
        m_pageNumberPlaced = true;
        auto c = std::make_unique<Hwp50Control>();
        c->id = HwpCtrlId('p', 'g', 'n', 'p');
        c->property = static_cast<uint32_t>(position) << 8;
        c->dash = format >= 3 && format <= 5 ? u'-' : 0;
        p->controls.push_back(std::move(c));
      }
      return true;
    }
    case 19: {
      // A new page number, from the page this paragraph ends on.
      const uint16_t kind = m_src->readU16();
      const uint16_t number = m_src->readU16();
      if (m_src->shortRead || !skip(2)) {
        record(doc, kHwpCorrupt);
        return false;
      }
      // Applies to body paragraphs alone; in boxes, headers and notes the number is read and
      // dropped.
      if (kind == 0 && depth == 0 && !inNote) {
        auto c = std::make_unique<Hwp50Control>();
        c->id = HwpCtrlId('n', 'w', 'n', 'o');
        c->anchor = static_cast<uint32_t>(p->text.size());
        c->number = number;
        p->controls.push_back(std::move(c));
      }
      return true;
    }
    case 21:
      return skip(6);
    case 22:
      *extra = 11;
      return skip(22);
    case 23: {
      *extra = 4;
      const uint8_t* codes = m_src->take(8);
      if (codes == nullptr) {
        record(doc, kHwpCorrupt);
        return false;
      }
      // Up to three characters are combined at one place; all of them share this position, and
      // empty or unknown ones are left out.
      for (int i = 0; i < 3; ++i) {
        const uint16_t unit = HwpCharToUnicode(Le16(codes + 2 * i));
        if (unit != kHwp30NoChar && unit != 0) put(static_cast<char16_t>(unit));
      }
      return true;
    }
    case 24:
      *extra = 2;
      put(u'-');
      return skip(4);
    case 25:
      *extra = 2;
      return skip(4);
    case 26:
      *extra = 122;
      return skip(244);
    case 28: {
      *extra = 31;
      const uint8_t* data = m_src->take(62);
      if (data == nullptr) {
        record(doc, kHwpCorrupt);
        return false;
      }
      p->hasOutline = true;
      Hwp30OutlineNumbering(data, &p->outlineFormat, &p->outlineLineLevel);
      for (char16_t unit : Hwp30OutlineText(data)) {
        // The unit's index is noted before it is added, so labelUnits tells the label apart from
        // the paragraph's text.
        p->labelUnits.push_back(static_cast<uint32_t>(p->text.size()));
        put(unit);
      }
      return true;
    }
    case 29: {
      // 46 bytes up to the count; then four more bytes and two for each entry counted.
      if (!skip(4 + 2 + 1 + 37 + 2)) return false;
      const uint16_t count = m_src->readU16();
      if (m_src->shortRead) {
        record(doc, kHwpCorrupt);
        return false;
      }
      return skip(4 + static_cast<size_t>(count) * 2);
    }
    case 30: case 31:
      *extra = 1;
      put(u' ');
      return skip(2);
    default:
      // 0 (and 13, handled by the caller): no data.
      *extra = 0;
      return true;
  }
}

// Reads a box as a table: an 84-byte head, one 27-byte record for each cell, the paragraph lists
// of the cells in the same order, then the caption. Cells hold positions and sizes but no row or
// column numbers, so the grid is worked out from their edges.
bool Hwp30Importer::readBox(Hwp50Paragraph* p, int32_t depth) {
  KwpDoc* doc = KwpDoc::current();
  // Stops one level earlier than readList does, since the cells are read at depth + 1.
  if (depth >= kDepthLimit) {
    record(doc, kHwpCorrupt);
    return false;
  }
  const uint8_t* head = m_src->take(84);
  if (head == nullptr) {
    record(doc, kHwpCorrupt);
    return false;
  }
  const uint32_t count = Le16(head + 80);
  // Each cell is a 27-byte record and at least a list end of 43 bytes.
  if (count >= kMaxCells || static_cast<size_t>(count) * (27 + kParaHeaderSize) > m_src->left()) {
    record(doc, kHwpCorrupt);
    return false;
  }
  // The records are kept as a pointer into the body, which stays valid while the cell lists move
  // the position on.
  const uint8_t* records = m_src->take(static_cast<size_t>(count) * 27);
  auto table = std::make_unique<Hwp50Table>();
  table->width = Hwp30UnitToTwips(Le16(head + 42));
  table->height = Hwp30UnitToTwips(Le16(head + 44));
  const int32_t inner[4] = {Hwp30UnitToTwips(Le16s(head + 34)), Hwp30UnitToTwips(Le16s(head + 36)),
                            Hwp30UnitToTwips(Le16s(head + 38)), Hwp30UnitToTwips(Le16s(head + 40))};
  // Rows and columns from the cells' edges.
  std::vector<int32_t> xs, ys;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* r = records + i * 27;
    const int32_t x = Le16(r + 4), y = Le16(r + 6), w = Le16(r + 8), hh = Le16(r + 10);
    xs.push_back(Hwp30UnitToTwips(x));
    // The sum is converted, not the two parts. The right edge of one cell and the left edge of the
    // next are then rounded from the same number.
    xs.push_back(Hwp30UnitToTwips(x + w));
    ys.push_back(Hwp30UnitToTwips(y));
    ys.push_back(Hwp30UnitToTwips(y + hh));
  }
  // Edges a twip or two apart are the same edge.
  auto edges = [](std::vector<int32_t>& v) {
    std::sort(v.begin(), v.end());
    std::vector<int32_t> out;
    for (int32_t e : v) {
      // Compares with the last edge kept: 0, 400, 401 and 800 become 0, 400 and 800.
      if (out.empty() || e - out.back() > 2) out.push_back(e);
    }
    v.swap(out);
  };
  edges(xs);
  edges(ys);
  // Finds the last edge at or before e, with the same tolerance of two twips, so 401 finds the
  // edge kept at 400.
  auto index = [](const std::vector<int32_t>& v, int32_t e) {
    size_t i = 0;
    while (i + 1 < v.size() && v[i + 1] <= e + 2) ++i;
    return i;
  };
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* r = records + i * 27;
    const int32_t x = Le16(r + 4), y = Le16(r + 6), w = Le16(r + 8), hh = Le16(r + 10);
    Hwp50Cell cell;
    const size_t c0 = index(xs, Hwp30UnitToTwips(x)), c1 = index(xs, Hwp30UnitToTwips(x + w));
    const size_t r0 = index(ys, Hwp30UnitToTwips(y)), r1 = index(ys, Hwp30UnitToTwips(y + hh));
    cell.column = static_cast<uint16_t>(std::min<size_t>(c0, 0xFFFF));
    cell.row = static_cast<uint16_t>(std::min<size_t>(r0, 0xFFFF));
    // With the edges 0, 400 and 800, a cell from 0 to 800 spans 2 columns. A cell without width
    // still takes one.
    cell.columnSpan = static_cast<uint16_t>(std::clamp<size_t>(c1 > c0 ? c1 - c0 : 1, 1, 0xFFFF));
    cell.rowSpan = static_cast<uint16_t>(std::clamp<size_t>(r1 > r0 ? r1 - r0 : 1, 1, 0xFFFF));
    cell.width = Hwp30UnitToTwips(w);
    cell.height = Hwp30UnitToTwips(hh);
    std::copy(inner, inner + 4, cell.margins);
    // A right side without a line takes the left line of the cell after
    // it in the same row.
    uint8_t sides[4] = {r[20], r[21], r[22], r[23]};
    if (sides[1] == 0 && i + 1 < count) {
      const uint8_t* next = r + 27;
      // The next record must touch this cell: same top, and its left edge where this cell ends,
      // both in file units.
      if (Le16(next + 6) == y && Le16(next + 4) == x + w) sides[1] = next[20];
    }
    cell.borderFillId = cellFill(sides, r[24], r[2]);
    if (!readList(&cell.paragraphs, depth + 1, false)) return false;
    // A button whose text is a hyperlink: each paragraph's text is a link
    // whose target follows the body.
    if (Le16(head + 78) == 3 && (head[14] & 0x10) != 0) {
      for (Hwp50Paragraph& para : cell.paragraphs) {
        if (para.text.empty()) continue;
        auto link = std::make_unique<Hwp50Control>();
        link->id = HwpCtrlId('%', 'h', 'l', 'k');
        link->laterTarget = true;
        para.controls.insert(para.controls.begin(), std::move(link));
        para.fieldEnds.push_back(static_cast<uint32_t>(para.text.size()));
      }
    }
    table->cells.push_back(std::move(cell));
  }
  // Edges bound the columns, so there is one column fewer than edges; a box without cells still
  // reports 1 by 1.
  table->columns = xs.size() > 1 ? static_cast<int32_t>(xs.size() - 1) : 1;
  table->rows = ys.size() > 1 ? static_cast<int32_t>(ys.size() - 1) : 1;
  auto c = std::make_unique<Hwp50Control>();
  c->id = HwpCtrlId('t', 'b', 'l', ' ');
  c->anchor = static_cast<uint32_t>(p->text.size());
  // The box stands where its head places it, as the other boxes do (left
  // unread, a box of cells stood against the paper's left edge).
  c->placement = Hwp30BoxPlacement(head);
  c->placement.width = table->width;
  c->placement.height = table->height;
  // The caption follows the cells.
  if (!readList(&c->list, depth + 1, false)) return false;
  // A box without cells keeps its place and its caption but gets no table.
  if (count > 0) c->table = std::move(table);
  p->controls.push_back(std::move(c));
  return true;
}

// Turns an 84-byte line record into a drawn line, the same kind of shape that a drawing gives.
// There is no caption or list behind it.
bool Hwp30Importer::readLineControl(Hwp50Paragraph* p) {
  KwpDoc* doc = KwpDoc::current();
  const uint8_t* r = m_src->take(84);
  if (r == nullptr) {
    record(doc, kHwpCorrupt);
    return false;
  }
  // Byte 8 is the anchoring (0 as a character, else the wrap kind) and
  // byte 9 the reference: the box head's order the other way round.
  uint8_t head[26] = {};
  // A line set as a character needs reference 0, whatever byte 9 says. The margins stay 0 in this
  // made-up head.
  head[8] = r[8] == 0 ? 0 : r[9];
  head[9] = r[8];
  for (int i = 10; i < 14; ++i) head[i] = r[i];
  auto c = std::make_unique<Hwp50Control>();
  c->id = HwpCtrlId('g', 's', 'o', ' ');
  c->anchor = static_cast<uint32_t>(p->text.size());
  c->placement = Hwp30BoxPlacement(head);
  // The box starts a line width to the right; a level line keeps a twip.
  const int32_t lineWidth = Hwp30UnitToTwips(Le16s(r + 78));
  if (!c->placement.asCharacter()) c->placement.hOffset += lineWidth;
  c->placement.width = std::max(1, Hwp30UnitToTwips(Le16s(r + 42)));
  c->placement.height = std::max(1, Hwp30UnitToTwips(Le16s(r + 44)));
  auto s = std::make_unique<Hwp50Shape>();
  s->kind = HwpCtrlId('$', 'l', 'i', 'n');
  s->hasRect = true;
  s->complete = true;
  s->rect[2] = c->placement.width;
  s->rect[3] = c->placement.height;
  // Flips the line inside its box when it starts lower than it ends.
  if (Le16s(r + 72) > Le16s(r + 76)) s->flips = 2;
  s->lineStyle = 0x101;
  s->lineWidth = std::max(1, lineWidth);
  const int32_t colour = HwpShadeColor(r[80], r[82], true);
  // No shade means black here, not an invisible line.
  s->lineColour = colour < 0 ? 0 : static_cast<uint32_t>(colour);
  c->shape = std::move(s);
  p->controls.push_back(std::move(c));
  return true;
}

// Reads the 348-byte head of a picture, the data its first word announces, and a caption. Kind 3
// is a drawing, read into shapes at once. Kinds 0 to 2 store just a name or path, and
// readAddedInfo later brings the bytes of embedded pictures and OLE objects.
bool Hwp30Importer::readPicture(Hwp50Paragraph* p, int32_t depth) {
  KwpDoc* doc = KwpDoc::current();
  if (depth >= kDepthLimit) {
    record(doc, kHwpCorrupt);
    return false;
  }
  const uint8_t* head = m_src->take(348);
  if (head == nullptr) {
    record(doc, kHwpCorrupt);
    return false;
  }
  const uint32_t length = Le32(head);
  const uint8_t kind = head[74];
  auto c = std::make_unique<Hwp50Control>();
  c->id = HwpCtrlId('g', 's', 'o', ' ');
  c->anchor = static_cast<uint32_t>(p->text.size());
  if (length > m_src->left()) {
    // A drawing whose data runs past the file ends quietly.
    if (kind != 3) record(doc, kHwpCorrupt);
    return kind == 3 && m_src->skip(m_src->left());
  }
  const size_t end = m_src->pos + length;
  if (kind == 3) {
    // A drawing: its objects as shapes in a box of the head's size.
    c->placement = Hwp30BoxPlacement(head);
    c->placement.width = Hwp30UnitToTwips(Le16(head + 42));
    c->placement.height = Hwp30UnitToTwips(Le16(head + 44));
    if (!readDrawing(end, depth, c.get())) return false;
  }
  // Sets the position by the announced length, however far the drawing's reader got. The caption
  // is then found even after a drawing that ended early.
  m_src->pos = end;
  // Linked files, OLE objects and embedded pictures are boxes of their
  // size.
  if (kind <= 2) {
    c->placement = Hwp30BoxPlacement(head);
    c->placement.width = Hwp30UnitToTwips(Le16(head + 42));
    c->placement.height = Hwp30UnitToTwips(Le16(head + 44));
    c->picture.reset(new Hwp50Picture());
    Hwp50Picture& pic = *c->picture;
    pic.ole = kind == 1;
    // Picture boxes show a border when asked, one thin line.
    if ((head[14] & 1) != 0) {
      pic.borderKind = 1;
      pic.borderWidth = Hwp50ThicknessTwips(0);
    }
    // Negative picture offsets cut that much of the picture away.
    const int32_t w = Le16(head + 52), h = Le16(head + 54);
    // The file's order is left, right, top, bottom, while crop holds left, top, right, bottom.
    // With a width of 500 and cuts of -50 and -100, crop runs from 50 to 400. These values stay in
    // file units, as imageRight and imageBottom do.
    const int32_t cut[4] = {Le16s(head + 26), Le16s(head + 28), Le16s(head + 30), Le16s(head + 32)};
    pic.imageRight = w;
    pic.imageBottom = h;
    pic.crop[0] = cut[0] < 0 ? -cut[0] : 0;
    pic.crop[1] = cut[2] < 0 ? -cut[2] : 0;
    pic.crop[2] = w - (cut[1] < 0 ? -cut[1] : 0);
    pic.crop[3] = h - (cut[3] < 0 ? -cut[3] : 0);
    pic.brightness = static_cast<int8_t>(head[339]);
    pic.contrast = static_cast<int8_t>(head[340]);
    pic.effect = head[341];
    const uint8_t* name = head + 83;
    size_t n = 0;
    while (n < 256 && name[n] != 0) ++n;
    if (kind == 2) pic.embeddedName.assign(reinterpret_cast<const char*>(name), n);
    // A linked file is named by its path.
    if (kind == 0) pic.linkedPath = HwpDecodeString(name, 256, 0, 256);
    if (kind == 1 && n > 0) {
      // An OLE object is named by its file name up to its first 'O'; its
      // picture comes from the compound file after the body.
      std::string object(reinterpret_cast<const char*>(name), n);
      // "AB12OOO" becomes "AB12"; an 'O' at the very start does not cut, as that would leave no
      // name.
      const size_t cut = object.find('O');
      if (cut != std::string::npos && cut > 0) object.resize(cut);
      if (m_oleNames.size() < 4096) m_oleNames.push_back(object);
      // The mark keeps an OLE object apart from an embedded picture of the same name.
      // readOleObjects must build the same key for the picture to arrive.
      pic.embeddedName = kOleKey + object;
      pic.objectName = object;
    }
  }
  // The caption's text follows its picture.
  if (!readList(&c->list, depth + 1, false)) return false;
  p->controls.push_back(std::move(c));
  return true;
}

void Hwp30Importer::readOleObjects(KwpDoc* doc, const uint8_t* data, uint32_t size) {
  // The objects' native data is opened later, when the view asks for it:
  // the compound file goes to a file of its own, and the importer stays
  // with the document while it is there. One such block is used.
  if (!m_oleNames.empty() && m_olePath.empty()) {
    m_olePath = writeTempFile(data, "HWP30OLE", size);
    if (!m_olePath.empty()) setKeepAlive(true);
  }
  // The pictures are read where the compound file lies, in the body's
  // memory.
  KrStorage storage;
  storage.attach(data, size);
  if (storage.takeError() != 0) return;
  // Tries both storage names for each object that readPicture noted. An object that cannot be
  // opened is left without a picture, and the next one is tried after the error is taken.
  for (const std::string& name : m_oleNames) {
    const std::string names[2] = {name, name + "OOO"};
    bool opened = false;
    for (const std::string& n : names) {
      if (storage.openSubStorage(n.c_str()) == 1) {
        opened = true;
        break;
      }
    }
    if (!opened) {
      storage.takeError();
      continue;
    }
    uint32_t length = 0;
    if (uint8_t* picture = HwpOlePicture(&storage, true, &length))
      attachWaitingPicture(doc, kOleKey + name, picture, length);
    storage.takeError();
    storage.closeSubStorage();
  }
}

// The block has a colour at 284, a picture length at 304 and the picture from 324. The size is
// tested before each of them, so a short block can still give a colour without a picture.
void Hwp30Importer::readBackground(KwpDoc* doc, const uint8_t* data, uint32_t size) {
  if (size < 288) return;
  const uint32_t colour = Le32(data + 284);
  // A set bit in the top four means that no colour is given.
  if ((colour & 0xF0000000u) == 0) doc->m_nBackgroundColour = colour & 0x00FFFFFFu;
  const uint32_t length = size >= 308 ? Le32(data + 304) : 0;
  // size <= 324 is tested before the subtraction, which would otherwise wrap around to a huge
  // number.
  if (data[280] == 0 || length == 0 || size <= 324 || length > size - 324) return;
  // The picture lies behind the text over the whole of the first page.
  KwpPage* page = doc->getPageAt(1);
  if (page == nullptr) return;
  uint8_t* bytes = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(length)));
  if (bytes == nullptr) {
    record(doc, kHwpNoMemory);
    return;
  }
  std::memcpy(bytes, data + 324, length);
  const uint32_t id = doc->m_pictures.addPictureBytes(bytes, length);
  if (id == 0) return;
  KwpFrame* f = nullptr;
  try {
    f = doc->createFrame(kKwpFramePicture);
  } catch (const std::bad_alloc&) {
    f = nullptr;
  }
  KrShape* shape = f != nullptr ? KrShape::create(1, KrRect(0, 0, page->getWidth(), page->getHeight()))
                                : nullptr;
  // Without a shape the background is given up: the frame is deleted, which a null pointer allows,
  // and the picture is released again.
  if (shape == nullptr) {
    delete f;
    doc->m_pictures.release(id);
    return;
  }
  f->m_rect = KrRect(0, 0, page->getWidth(), page->getHeight());
  f->m_nHAnchor = 0;
  f->m_nVAnchor = 0;
  f->m_nFlags0 = static_cast<uint8_t>((f->m_nFlags0 & ~0x30) | 0x02);
  f->setPage(page, 0);
  f->m_nCreationPage = page->m_nPageNumber;
  f->m_nOrderKey = page->nextOrderKey();
  shape->m_fill.reset(kFillNone);
  shape->m_line.m_nStyle = 0;
  shape->picture()->m_nPictureId = id;
  shape->picture()->m_nMode = 0;
  f->setShapeFormat(shape);
  shape->preparePictures(&doc->m_pictures);
  f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x80);
  f->ensureStamp();
  doc->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
}

void Hwp30Importer::readLinkTargets(KwpDoc* doc, const uint8_t* data, uint32_t size) {
  // One 617-byte record per hyperlink of the body, in body order; its
  // first 256 bytes are the target (behind a 0 byte when it starts with
  // one).
  constexpr uint32_t kRecord = 617;
  constexpr int32_t kOtherLink = 4;
  // Link and record share the index i, so a link that is skipped below does not shift the others.
  // 1300 bytes hold two records, 1234 bytes.
  for (size_t i = 0; i < m_laterLinks.size() && (i + 1) * kRecord <= size; ++i) {
    const uint8_t* field = data + i * kRecord;
    const size_t skip = field[0] == 0 ? 1 : 0;
    const std::u16string target = HwpDecodeString(field + skip, 256 - skip, 0, 256 - skip);
    KwpFieldBase* base = doc->m_fields.findById(m_laterLinks[i]);
    // The field may be missing or of another kind, and a record may be empty; the link then stays
    // without this target.
    if (base == nullptr || base->fieldKind != KwpField::kKind || target.empty()) continue;
    auto* link = static_cast<KwpField*>(base);
    std::u16string lower = target;
    // Lower case serves the comparison only, and just for A to Z; the link keeps its target as
    // written.
    for (char16_t& c : lower) c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    if (lower.compare(0, 7, u"mailto:") == 0) {
      link->linkKind = KwpField::kMailAddress;
    } else if (lower.compare(0, 7, u"http://") == 0 || lower.compare(0, 4, u"www.") == 0) {
      link->linkKind = KwpField::kWebAddress;
    } else {
      link->linkKind = kOtherLink;
    }
    link->setTarget(KrString(reinterpret_cast<const KrChar*>(target.data()),
                             static_cast<uint32_t>(target.size())));
  }
}

// Hands the blocks behind the body to their readers by id. It has to run after the body, because
// the blocks refer to names and links that the paragraphs have collected, and right at the end of
// the paragraph list, where the first header stands.
void Hwp30Importer::readAddedInfo(KwpDoc* doc) {
  // Blocks follow the main paragraph list: an id and a length, then the
  // data. The list ends at the first block that fails its checks.
  for (int32_t blocks = 0; blocks < 65536; ++blocks) {
    KrContainerTimeCheck();
    const uint8_t* header = m_src->take(8);
    if (header == nullptr) return;
    const uint32_t id = Le32(header), length = Le32(header + 4);
    if (length >= 0x10000000u) {
      record(doc, kHwpCorrupt);
      return;
    }
    if (id > 10 || (id == 0 && length == 0) || length > m_src->left()) return;
    // Takes the whole block before looking at it, so the next header is found however little a
    // reader uses.
    const uint8_t* data = m_src->take(length);
    if (id == 2) {
      // OLE objects: a marker, then a compound file of one storage each.
      if (length > 4 && Le32(data) == 0xF8995568u) readOleObjects(doc, data + 4, length - 4);
      continue;
    }
    if (id == 6) {
      readBackground(doc, data, length);
      continue;
    }
    if (id == 3) {
      readLinkTargets(doc, data, length);
      continue;
    }
    // Other blocks are not used.
    if (id != 1) continue;
    // A picture block starts with 32 bytes, of which up to 16 are the name. One without picture
    // bytes ends the list.
    if (length <= 32) return;
    size_t n = 0;
    while (n < 16 && data[n] != 0) ++n;
    const std::string name(reinterpret_cast<const char*>(data), n);
    const uint32_t size = length - 32;
    uint8_t* bytes = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(size)));
    if (bytes == nullptr) {
      record(doc, kHwpNoMemory);
      return;
    }
    std::memcpy(bytes, data + 32, size);
    attachWaitingPicture(doc, name, bytes, size);
  }
}

// Loads until more than pageLimit + 1 pages exist or the body ends, and can be called again to go
// on from there. The members for the position, the first section and the pending break carry the
// state across calls. Returns false after a failure that leaves nothing to continue with.
bool Hwp30Importer::loadUpToPage(int32_t pageLimit) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || m_failed) return false;
  if (m_complete) return true;  // kept for the view's objects: nothing is left to read
  if (!m_started) {
    m_started = true;
    KwpAdvanceProgress(1);
    // The order is that of the file. Each step leaves the position where the next begins, and &&
    // stops at the first failure.
    if (!openFile(doc) || !readHead(doc) || !readFontNames(doc) || !readStyles(doc)) {
      if (m_error == 0) record(doc, kHwpCorrupt);
      m_failed = true;
      return false;
    }
    mapStyles(doc);
    KwpAdvanceProgress(10);
  }
  bool ended = false;
  try {
    while (!ended) {
      KrContainerTimeCheck();
      Hwp50Paragraph p;
      uint8_t breaks = 0, columns = 0;
      bool newSection = false;
      int32_t gap = 0;
      const int32_t read = readParagraph(&p, 0, false, &breaks, &newSection, &columns, &gap);
      if (read <= 0) {
        // A failed paragraph ends the list: what was read stays and the
        // recorded status warns.
        ended = true;
        m_listEnded = read == 0;
        break;
      }
      // The first paragraph opens a section even if its header does not ask for one, since the
      // page layout comes with the section control.
      const bool startsSection = m_first || newSection;
      if (startsSection) sectionControls(&p, columns != 0 ? columns : 1, gap);
      // The file marks a break on the paragraph before it, the 5.0 form on the paragraph after.
      // The bits wait in a member, so they also survive a return between the two paragraphs.
      if ((m_pendingBreak & 0x01) != 0) p.breakKind |= 0x04;
      if ((m_pendingBreak & 0x02) != 0) p.breakKind |= 0x08;
      m_pendingBreak = breaks;
      if (!placeParagraph(doc, p, startsSection)) {
        m_failed = true;
        return false;
      }
      m_first = false;
      // Layout is costly, so pages are counted once in 100 paragraphs. 0x7FFFFFFF means no limit
      // and skips the count, which also keeps pageLimit + 1 from overflowing.
      if (pageLimit != 0x7FFFFFFF && ++m_sinceCheck3 >= kParagraphsPerCheck) {
        m_sinceCheck3 = 0;
        layoutPending(doc);
        if (doc->getPageCount() > pageLimit + 1) break;
      }
    }
  } catch (const std::bad_alloc&) {
    // Memory ran out: what has been placed is finished as a document, but m_listEnded is not set,
    // so the added blocks are not read.
    record(doc, kHwpNoMemory);
    ended = true;
  }
  // After a failed paragraph the position may be anywhere, so the blocks are looked for only
  // behind a list that ended properly.
  if (ended && m_listEnded) readAddedInfo(doc);
  if (ended && !finishBody(doc)) return false;
  if (ended) KwpAdvanceProgress(10);
  // The swap releases the memory, which clear would keep. m_src pointed into those bytes and is
  // emptied along with them; openHwp30OleObject reads from the file written out instead.
  if (ended && isKeepAlive()) {
    // Kept for its objects only: the file's bytes are not needed again.
    std::vector<uint8_t>().swap(m_file);
    m_src->data = nullptr;
    m_src->size = 0;
    m_src->pos = 0;
  }
  // Places what was read since the last check, which can be fewer than 100 paragraphs.
  layoutPending(doc);
  HwpLayoutSections(doc);
  return true;
}
