#include "rtf/RtfReader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/text/KrCodePage.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrFile.h"
#include "common/context/KrHeap.h"
#include "common/context/KrSetErrorCode.h"
#include "font/KrFontFamilyFallback.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/styles/KwpNumberLevel.h"
#include "kwp/model/styles/KwpNumbering.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/document/KwpSection.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/base/KwpTimeSlice.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpNotes.h"
#include "rtf/RtfKeywordTable.h"
#include "rtf/RtfTable.h"
#include "storage/KrContainerTimeCheck.h"

namespace {

constexpr int32_t kNameLimit = 1024;
constexpr int32_t kParamLimit = 255;

bool isDoubleByteCodePage(int32_t cp) {
  return cp == 932 || cp == 936 || cp == 949 || cp == 950 || cp == 1361;
}

// Mac OS Roman, the Latin code page of RTF written on a Mac: bytes 0x80..0xFF.
constexpr int32_t kMacRomanCodePage = 10000;
constexpr uint16_t kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// The Mac code pages of the East Asian scripts read as their Windows
// counterparts, whose converters are at hand.
int32_t readableCodePage(int32_t cp) {
  switch (cp) {
    case 10001: return 932;
    case 10002: return 950;
    case 10003: return 949;
    case 10008: return 936;
    default: return cp;
  }
}

int32_t hexDigit(int32_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

bool isLetter(int32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(int32_t c) { return c >= '0' && c <= '9'; }

// The longest prefix of `text` not over `room` bytes that ends on a
// character boundary of the code page.
int32_t boundaryCut(const char* text, int32_t length, int32_t room, int32_t codePage) {
  if (length <= room) return length;
  const uint8_t* b = reinterpret_cast<const uint8_t*>(text);
  if (isDoubleByteCodePage(codePage)) {
    int32_t i = 0;
    while (i < length) {
      int32_t w = (b[i] >= 0x81 && i + 1 < length) ? 2 : 1;
      if (i + w > room) break;
      i += w;
    }
    return i;
  }
  int32_t cut = room;
  if (codePage == kKrCodePageUtf8) {
    while (cut > 0 && (b[cut] & 0xC0) == 0x80) --cut;
  }
  return cut;
}

// Whether the engine heap keeps room for more text: a document that would
// fill it fails as out of memory instead of ending in the heap's
// termination, which small requests meet when the budget is spent.
bool heapHasRoom() {
  KrEngineContext* ctx = KrGetContext();
  const KrHeap* heap = ctx != nullptr ? ctx->m_pHeap : nullptr;
  if (heap == nullptr || heap->limit <= 0) return true;
  constexpr int64_t kReserve = 4 << 20;
  return static_cast<int64_t>(heap->inUse) + kReserve < static_cast<int64_t>(heap->limit);
}

// Control words outside the keyword table that stand for one character.
struct CharWord {
  const char* name;
  uint16_t unit;
};
const CharWord kCharWords[] = {
    {"\\bullet", 0x2022}, {"\\emdash", 0x2014}, {"\\endash", 0x2013},
    {"\\emspace", 0x2003}, {"\\enspace", 0x2002}, {"\\qmspace", 0x2005},
};

// Destinations this reader knows and has no use for: their groups hold
// data (themes, fonts' classification, XML parts, style and revision
// tables), never body text, so they are skipped whole even when a writer
// leaves out the "\*" that should mark them.
const char* const kUnusedDestinations[] = {
    "\\colorschememapping",
    "\\datastore",
    "\\defchp",
    "\\defpap",
    "\\falt",
    "\\filetbl",
    "\\generator",
    "\\latentstyles",
    "\\listoverridetable",
    "\\listtable",
    "\\mmathPr",
    "\\panose",
    "\\pgdsctbl",
    "\\revtbl",
    "\\rsidtbl",
    "\\themedata",
    "\\wgrffmtfilter",
    "\\xmlnstbl",
};

bool isUnusedDestination(const char* token) {
  const size_t length = std::strcspn(token, "1234567890-");
  for (const char* name : kUnusedDestinations) {
    if (std::strlen(name) == length && std::strncmp(token, name, length) == 0) return true;
  }
  return false;
}

}  // namespace

RtfReader::RtfReader() {
  m_pGroups = static_cast<GroupState*>(KrMalloc(kMaxGroups * sizeof(GroupState)));
  if (m_pGroups != nullptr) std::memset(m_pGroups, 0, kMaxGroups * sizeof(GroupState));
  for (int32_t i = 0; m_pGroups != nullptr && i < kMaxGroups; ++i) {
    m_pGroups[i].unicodeSkip = 1;
    m_pGroups[i].chars.reset();
    m_pGroups[i].para.reset();
  }
  m_appliedChars.reset();
  m_appliedPara.reset();
}

RtfReader::~RtfReader() {
  KrFree(m_picture.data);
  delete m_pTable;
  for (auto& t : m_tableStack) delete t.first;
  delete m_pSection;
  delete m_pNextSection;
  KrFree(m_pData);
  KrFree(m_pToken);
  KrFree(m_pGroups);
  KrFree(m_pFonts);
}

bool RtfReader::loadData(const uint8_t* data, int32_t length) {
  KrFree(m_pData);
  KrFree(m_pToken);
  m_pData = nullptr;
  m_pToken = nullptr;
  m_nLength = 0;
  m_nPos = 0;
  m_nDepth = 0;
  if (data == nullptr || length < 0 || length > 0x7FFFFFF0) return false;
  m_pData = static_cast<uint8_t*>(KrMalloc(length + 1));
  m_pToken = static_cast<char*>(KrMalloc(length + 3));
  if (m_pData == nullptr || m_pToken == nullptr || m_pGroups == nullptr) {
    KrSetErrorCode(-1);
    return false;
  }
  if (length > 0) std::memcpy(m_pData, data, length);
  m_pData[length] = 0;
  m_pToken[0] = 0;
  m_nLength = length;
  // "{\rtf1", or "{\rtf" ended by a delimiter as some producers write it.
  const bool header =
      length >= 6 && std::memcmp(m_pData, "{\\rtf", 5) == 0 &&
      (m_pData[5] == '1' || m_pData[5] == '\\' || m_pData[5] == ' ' || m_pData[5] == '{' ||
       m_pData[5] == '\r' || m_pData[5] == '\n');
  if (!header) {
    KrSetErrorCode(-3);
    return false;
  }
  return true;
}

bool RtfReader::loadFile(const char* path) {
  KrFile* file = KrFileOpen(path, "rb", 64, 0, 0);
  if (file == nullptr) return false;
  int32_t size = -1;
  if (KrFileSeek(file, 0, 2) == 0) size = KrFileTell(file);
  KrFileSeek(file, 0, 0);
  if (size < 0 || size > 0x7FFFFFF0) {
    KrFileClose(file);
    return false;
  }
  uint8_t* bytes = static_cast<uint8_t*>(KrMalloc(size + 1));
  if (bytes == nullptr) {
    KrFileClose(file);
    KrSetErrorCode(-1);
    return false;
  }
  int32_t got = size > 0 ? KrFileRead(file, bytes, size) : 0;
  KrFileClose(file);
  bool ok = got == size && loadData(bytes, size);
  KrFree(bytes);
  return ok;
}

bool RtfReader::openDocument(const char* path) {
  if (!loadFile(path)) return false;
  if (nextToken() == 0 || std::strcmp(m_pToken, "\\{") != 0) return false;
  if (nextToken() == 0) return false;
  int32_t param = 0;
  bool hasParam = false;
  if (lookupKeyword(&param, &hasParam) != kRtfRtf) return false;
  // The character-set word (\ansi, \mac, \pc, \pca) gives the text's
  // code page until \ansicpg names one: Windows-1252 for \ansi, also when
  // no word is given (the host's default code page turned Western accents
  // and punctuation into replacement characters); any other word after the
  // header is read as body.
  const int32_t pos = m_nPos;
  const int32_t depth = m_nDepth;
  const bool control = nextToken() != 0 && m_bControl;
  const int32_t named = !control                                  ? 0
                        : std::strcmp(m_pToken, "\\ansi") == 0 ? 1252
                        : std::strcmp(m_pToken, "\\mac") == 0  ? kMacRomanCodePage
                        : std::strcmp(m_pToken, "\\pc") == 0   ? 437
                        : std::strcmp(m_pToken, "\\pca") == 0  ? 850
                                                                : 0;
  if (named == 0) {
    m_nPos = pos;
    m_nDepth = depth;
  }
  m_nAnsiCodePage = named != 0 ? named : 1252;
  return true;
}

// ---- tokenizer ----

int32_t RtfReader::readChar() {
  if (m_nPos >= m_nLength) return 0;
#if defined(KR_FUZZ_PLANTED_FAULT)
  // Only in the copy of this reader the corpus mutator's own test builds:
  // a fault on a byte no RTF file of the corpus holds, for the mutator to find.
  if (m_pData[m_nPos] == 0xFF) {
    int32_t* volatile target = nullptr;
    *target = 0;
  }
#endif
  return m_pData[m_nPos++];
}

void RtfReader::unreadChar() {
  if (m_nPos > 0) --m_nPos;
}

int32_t RtfReader::peekChar() const { return m_nPos < m_nLength ? m_pData[m_nPos] : 0; }

bool RtfReader::appendTokenByte(int32_t b) {
  m_pToken[m_nTokenLength++] = static_cast<char>(b);
  return true;
}

int32_t RtfReader::nextToken() {
  m_bControl = false;
  m_bSemicolon = false;
  m_nTokenLength = 0;
  if (m_pToken == nullptr) return 0;
  m_pToken[0] = 0;
  auto end = [this]() {
    m_pToken[m_nTokenLength] = 0;
    return 1;
  };
  auto isControlWord = [this]() { return m_nTokenLength > 0 && m_pToken[0] == '\\'; };
  for (;;) {
    const int32_t c = readChar();
    if (c == 0) {
      m_nTokenLength = 0;
      m_pToken[0] = 0;
      return 0;
    }
    if (c == '{' || c == '}') {
      if (m_nTokenLength == 0) {
        m_pToken[0] = '\\';
        m_pToken[1] = static_cast<char>(c);
        m_nTokenLength = 2;
        m_nDepth += c == '{' ? 1 : -1;
        m_bControl = true;
        return end();
      }
      unreadChar();
      return end();
    }
    if (c == '\r' || c == '\n') {
      if (m_bControl) return end();
      continue;
    }
    if (c == '\\') {
      const int32_t next = peekChar();
      if (m_bControl && m_nTokenLength > 0) {
        // A control word ends at the next backslash.
        unreadChar();
        return end();
      }
      if (next == 0) {
        m_nTokenLength = 0;
        m_pToken[0] = 0;
        return 0;
      }
      if (next == '\\' || next == '{' || next == '}') {
        readChar();
        appendTokenByte(next);
        continue;
      }
      if (next == '\'') {
        if (m_nTokenLength > 0 && static_cast<uint8_t>(m_pToken[0]) < 0x80 && m_nMode != 1) {
          unreadChar();
          return end();
        }
        readChar();
        const int32_t hi = readChar();
        const int32_t lo = hi != 0 ? readChar() : 0;
        appendTokenByte(hexDigit(hi) * 16 + hexDigit(lo));
        // Line breaks between escapes do not separate them.
        const int32_t mark = m_nPos;
        int32_t after = readChar();
        if (after == '\r' || after == '\n') after = readChar();
        if (after == '\r' || after == '\n') after = readChar();
        m_nPos = mark;
        if (after == '\\') continue;
        if ((m_nTokenLength & 1) != 0) return end();
        continue;
      }
      if (m_nTokenLength > 0) {
        unreadChar();
        return end();
      }
      appendTokenByte('\\');
      m_bControl = true;
      if (!isLetter(next) && next != '\r' && next != '\n' && next != ' ') {
        // A control symbol: the backslash and one character.
        appendTokenByte(readChar());
        return end();
      }
      continue;
    }
    if (c == '*') {
      if (m_nPos >= 3 && m_pData[m_nPos - 3] == '{' && m_pData[m_nPos - 2] == '\\') {
        appendTokenByte(c);
        return end();
      }
      // "{*\word" (line breaks may come between) is a destination marker
      // written without its backslash: read as "\*". An asterisk anywhere
      // else is text.
      if (m_nTokenLength == 0 && m_nPos >= 2 && m_pData[m_nPos - 2] == '{') {
        int32_t at = m_nPos;
        while (at < m_nLength && (m_pData[at] == '\r' || m_pData[at] == '\n')) ++at;
        if (at + 1 < m_nLength && m_pData[at] == '\\' && isLetter(m_pData[at + 1])) {
          appendTokenByte('\\');
          appendTokenByte(c);
          m_bControl = true;
          return end();
        }
      }
      appendTokenByte(c);
      continue;
    }
    if (isLetter(c)) {
      // A control word's parameter ends it: a letter after its digits
      // starts the text ("\\rtf1foobar" holds the text "foobar").
      if (isControlWord() && isDigit(static_cast<uint8_t>(m_pToken[m_nTokenLength - 1]))) {
        unreadChar();
        return end();
      }
      appendTokenByte(c);
      continue;
    }
    if (isDigit(c)) {
      appendTokenByte(c);
      if (peekChar() == '\\') return end();
      continue;
    }
    if (c == '-') {
      appendTokenByte(c);
      continue;
    }
    if (c == ' ') {
      if (isControlWord()) return end();
      appendTokenByte(c);
      continue;
    }
    if (c == ';') {
      if (isControlWord()) {
        m_bSemicolon = true;
        return end();
      }
      appendTokenByte(c);
      continue;
    }
    if (c == '~') {
      appendTokenByte(' ');
      continue;
    }
    if (isControlWord()) {
      unreadChar();
      return end();
    }
    appendTokenByte(c);
  }
}

int32_t RtfReader::lookupKeyword(int32_t* outParam, bool* outHasParam) const {
  *outParam = 0;
  *outHasParam = false;
  if (!m_bControl || m_pToken == nullptr) return -1;
  const int32_t nameLength = static_cast<int32_t>(std::strcspn(m_pToken, "1234567890-"));
  if (nameLength >= kNameLimit) return -1;
  char name[kNameLimit];
  std::memcpy(name, m_pToken, nameLength);
  name[nameLength] = 0;
  if (nameLength < m_nTokenLength && m_nTokenLength < kParamLimit) {
    // Bounded: a parameter beyond 32 bits is clamped, never undefined.
    long long v = std::strtoll(m_pToken + nameLength, nullptr, 10);
    if (v > 0x7FFFFFFF) v = 0x7FFFFFFF;
    if (v < -0x7FFFFFFF) v = -0x7FFFFFFF;
    *outParam = static_cast<int32_t>(v);
    *outHasParam = true;
  }
  return RtfFindKeyword(name);
}

void RtfReader::skipGroup() { skipGroupTo(m_nDepth - 1); }

bool RtfReader::opensItsGroup() const {
  // The token ends at its asterisk; "{*" is the marker written without its
  // backslash.
  int32_t at = m_nPos - 2;
  if (m_pData == nullptr || at < 0 || at >= m_nLength) return false;
  if (m_pData[at] == '{') return true;
  if (m_pData[at] != '\\') return false;
  --at;
  while (at >= 0 && (m_pData[at] == '\r' || m_pData[at] == '\n')) --at;
  return at >= 0 && m_pData[at] == '{';
}

void RtfReader::skipGroupTo(int32_t target) {
  // Counted relative to the target, so no depth in the file can overflow the
  // counter.
  int64_t open = static_cast<int64_t>(m_nDepth) - target;
  while (open > 0 && m_nPos < m_nLength) {
    const uint8_t c = m_pData[m_nPos++];
    const bool escaped = m_nPos >= 2 && m_pData[m_nPos - 2] == '\\' &&
                         !(m_nPos >= 3 && m_pData[m_nPos - 3] == '\\');
    if (c == '{' && !escaped) ++open;
    if (c == '}' && !escaped) --open;
  }
  // A file that ends inside the group ends all groups.
  m_nDepth = open > 0 ? 0 : target;
}

// ---- fonts and colours ----

int32_t RtfReader::codePageOfCharset(int32_t charset, int32_t ansiCodePage) {
  switch (charset) {
    case 128: return 932;
    case 129:
    case 130: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    // The Mac character sets: Roman, Japanese, Korean, simplified and
    // traditional Chinese.
    case 77: return kMacRomanCodePage;
    case 78: return 932;
    case 79: return 949;
    case 80: return 936;
    case 81: return 950;
    default: return ansiCodePage;
  }
}

int32_t RtfReader::paperCode(int32_t width, int32_t height) {
  static const int32_t kSizes[][3] = {
      {12246, 15817, 1}, {10318, 14570, 2}, {14570, 20636, 3}, {11906, 16838, 4},
      {16838, 23811, 5}, {12246, 20126, 6}, {5953, 8391, 7},   {8391, 11906, 8},
  };
  for (const auto& s : kSizes) {
    if (s[0] == width && s[1] == height) return s[2];
  }
  return 11;
}

bool RtfReader::addFont(int32_t number) {
  if (m_nFonts == m_nFontCapacity) {
    const int32_t capacity = m_nFontCapacity == 0 ? 16 : m_nFontCapacity * 2;
    if (capacity > (1 << 20)) return false;
    FontEntry* grown = static_cast<FontEntry*>(KrMalloc(capacity * sizeof(FontEntry)));
    if (grown == nullptr) return false;
    if (m_nFonts > 0) std::memcpy(grown, m_pFonts, m_nFonts * sizeof(FontEntry));
    KrFree(m_pFonts);
    m_pFonts = grown;
    m_nFontCapacity = capacity;
  }
  FontEntry& e = m_pFonts[m_nFonts];
  std::memset(&e, 0, sizeof(e));
  e.number = number;
  e.charset = -1;
  ++m_nFonts;
  return true;
}

const RtfReader::FontEntry* RtfReader::findFont(int32_t number) const {
  // The last entry of a number wins, as a later definition replaces one.
  for (int32_t i = m_nFonts - 1; i >= 0; --i) {
    if (m_pFonts[i].number == number) return &m_pFonts[i];
  }
  return nullptr;
}

int32_t RtfReader::textCodePageOf(const FontEntry* f) const {
  if (f == nullptr) return 0;
  // A Western face (character set 0) in an East Asian document holds Latin
  // text: its bytes from 0x80 are Windows Western, never lead bytes (the
  // curly quotes of a \hich face came out blank).
  if (f->charset == 0 && isDoubleByteCodePage(m_nAnsiCodePage)) return 1252;
  return codePageOfCharset(f->charset, 0);
}

void RtfReader::selectFont(int32_t number, bool eastAsian, bool latin) {
  GroupState& g = group();
  const FontEntry* f = findFont(number);
  if (eastAsian && latin) g.fontCodePage = textCodePageOf(f);
  RtfCharFormat& c = g.chars;
  if (f == nullptr) {
    // A number the table does not hold gives the default faces.
    if (eastAsian && latin) {
      RtfCharFormat plainFormat;
      plainFormat.reset();
      std::memcpy(c.eastAsianFace, plainFormat.eastAsianFace, kRtfFaceBytes);
      std::memcpy(c.latinFace, plainFormat.latinFace, kRtfFaceBytes);
      c.faceCodePage = plainFormat.faceCodePage;
    }
    return;
  }
  const int32_t cp = codePageOfCharset(f->charset, m_nAnsiCodePage);
  if (f->face[0] == 0 && !(eastAsian && latin)) return;
  if (eastAsian) std::memcpy(c.eastAsianFace, f->face, kRtfFaceBytes);
  if (latin) std::memcpy(c.latinFace, f->face, kRtfFaceBytes);
  c.faceCodePage = cp;
}

namespace {

int32_t genericOf(int32_t id) {
  switch (id) {
    case kRtfFRoman:
      return kKrFontGenericRoman;
    case kRtfFSwiss:
      return kKrFontGenericSwiss;
    case kRtfFModern:
      return kKrFontGenericModern;
    case kRtfFScript:
      return kKrFontGenericScript;
    case kRtfFDecor:
      return kKrFontGenericDecorative;
    case kRtfFTech:
      return kKrFontGenericTech;
    default:
      return kKrFontGenericNone;
  }
}

}  // namespace

bool RtfReader::readFontTable() {
  const int32_t endDepth = m_nDepth - 1;
  m_nMode = 1;
  bool entryOpen = false;
  int32_t faceLength = 0;
  auto addFace = [&](const char* text, int32_t length) {
    FontEntry& e = m_pFonts[m_nFonts - 1];
    for (int32_t i = 0; i < length; ++i) {
      const char c = text[i];
      if (c == ';') {
        entryOpen = false;
        break;
      }
      if (faceLength == 0 && c == ' ') continue;
      if (faceLength < kRtfFaceBytes - 1) e.face[faceLength++] = c;
    }
    e.face[faceLength] = 0;
    while (faceLength > 0 && e.face[faceLength - 1] == ' ') e.face[--faceLength] = 0;
    if (std::strcmp(e.face, "MSMincho") == 0) std::strcpy(e.face, "MS Mincho");
  };
  while (m_nDepth > endDepth && nextToken() != 0) {
    if (!m_bControl) {
      if (entryOpen) addFace(m_pToken, m_nTokenLength);
      continue;
    }
    if (m_nTokenLength >= kNameLimit) {
      // An over-long word: the rest of the table is no body text.
      if (m_nDepth > endDepth) skipGroupTo(endDepth);
      break;
    }
    int32_t param = 0;
    bool hasParam = false;
    const int32_t id = lookupKeyword(&param, &hasParam);
    if (id == kRtfFont || id == kRtfAssocFont) {
      if (id == kRtfAssocFont && entryOpen) continue;
      if (!addFont(param)) {
        m_nMode = 0;
        return false;
      }
      entryOpen = true;
      faceLength = 0;
    } else if (id == kRtfFCharset && entryOpen) {
      m_pFonts[m_nFonts - 1].charset = param;
    } else if (entryOpen && genericOf(id) != kKrFontGenericNone) {
      m_pFonts[m_nFonts - 1].generic = genericOf(id);
    } else if (id == kRtfStar ||
               (id < 0 && m_nDepth > endDepth + 1 && isUnusedDestination(m_pToken))) {
      skipGroup();
    } else if (id == kRtfGroupClose) {
      entryOpen = false;
    }
  }
  m_nMode = 0;
  // A family not drawn here takes the standard face of its generic family.
  // Names in a code page other than ASCII are left as written: the engine
  // knows its families by their Unicode names.
  for (int32_t i = 0; i < m_nFonts; ++i) {
    FontEntry& e = m_pFonts[i];
    bool ascii = true;
    for (const char* c = e.face; *c != 0; ++c) {
      if (static_cast<unsigned char>(*c) >= 0x80) ascii = false;
    }
    // A symbol font (character set 2) keeps its name: its codes are symbols.
    if (!ascii || e.generic == kKrFontGenericNone || e.charset == 2) continue;
    const char* face = KrFontFaceForDocumentFont(e.face, e.generic);
    if (face != e.face) {
      std::strncpy(e.face, face, kRtfFaceBytes - 1);
      e.face[kRtfFaceBytes - 1] = 0;
    }
  }
  // Every face of the table is one of the document's fonts, used or not.
  for (int32_t i = 0; i < m_nFonts; ++i) {
    const FontEntry& e = m_pFonts[i];
    RtfRegisterFace(m_pDoc, e.face, codePageOfCharset(e.charset, m_nAnsiCodePage));
  }
  return true;
}

void RtfReader::readColorTable(bool autoFirst) {
  const int32_t endDepth = m_nDepth - 1;
  int32_t rgb[3] = {0, 0, 0};
  auto add = [&]() {
    // A table of a million colours says nothing more than a smaller one.
    if (m_colours.size() < (1u << 20)) {
      m_colours.push_back(static_cast<uint32_t>(rgb[0] & 0xFF) |
                          static_cast<uint32_t>(rgb[1] & 0xFF) << 8 |
                          static_cast<uint32_t>(rgb[2] & 0xFF) << 16);
    }
    rgb[0] = rgb[1] = rgb[2] = 0;
  };
  if (autoFirst) add();
  while (m_nDepth > endDepth && nextToken() != 0) {
    if (!m_bControl) {
      for (int32_t i = 0; i < m_nTokenLength; ++i) {
        if (m_pToken[i] == ';') add();
      }
      continue;
    }
    int32_t param = 0;
    bool hasParam = false;
    const int32_t id = lookupKeyword(&param, &hasParam);
    if (id == kRtfRed) rgb[0] = param;
    if (id == kRtfGreen) rgb[1] = param;
    if (id == kRtfBlue) rgb[2] = param;
    if (id == kRtfStar && m_nDepth > endDepth + 1) skipGroup();
    if (m_bSemicolon) add();
  }
}

void RtfReader::readStylesheet() {
  const int32_t endDepth = m_nDepth - 1;
  int32_t style = 0;  // a paragraph style without \s is style 0
  uint8_t flags = 0;
  bool contextual = false;
  while (m_nDepth > endDepth && nextToken() != 0) {
    if (!m_bControl) continue;
    int32_t param = 0;
    bool hasParam = false;
    const int32_t id = lookupKeyword(&param, &hasParam);
    if (id == kRtfGroupOpen && m_nDepth == endDepth + 2) {
      style = 0;
      flags = 0;
      contextual = false;
    } else if (id == kRtfGroupClose && m_nDepth == endDepth + 1) {
      // A file of a million styles says nothing more than a smaller one.
      if (style >= 0 && flags != 0 && m_styleKeepFlags.size() < 4096) m_styleKeepFlags[style] = flags;
      if (style >= 0 && contextual && m_contextualStyles.size() < 4096)
        m_contextualStyles.insert(style);
    } else if (id == kRtfStar && m_nDepth > endDepth + 1) {
      // Character, section and table styles (\*\cs and the like) name no
      // paragraph style.
      const int32_t depth = m_nDepth;
      if (nextToken() != 0 && m_bControl && m_nDepth == depth &&
          (std::strncmp(m_pToken, "\\cs", 3) == 0 || std::strncmp(m_pToken, "\\ds", 3) == 0 ||
           std::strncmp(m_pToken, "\\ts", 3) == 0)) {
        style = -1;
      } else if (m_nDepth == depth) {
        skipGroup();
      }
    } else if (id == kRtfStyleWord) {
      if (style >= 0) style = hasParam ? param : 0;
    } else if (id < 0) {
      if (std::strcmp(m_pToken, "\\pagebb") == 0) flags |= 0x80;
      if (std::strcmp(m_pToken, "\\keepn") == 0) flags |= 0x20;
      if (std::strcmp(m_pToken, "\\keep") == 0) flags |= 0x40;
      if (std::strcmp(m_pToken, "\\contextualspace") == 0) contextual = true;
    }
  }
}

uint32_t RtfReader::colourAt(int32_t index) const {
  return index >= 0 && static_cast<size_t>(index) < m_colours.size() ? m_colours[index] : 0;
}

// ---- groups and formats ----

RtfReader::GroupState& RtfReader::group() {
  int32_t i = m_nDepth < 0 ? 0 : m_nDepth;
  if (i >= kMaxGroups) i = kMaxGroups - 1;
  return m_pGroups[i];
}

void RtfReader::openGroup() {
  // Deeper groups than the cap share the top state.
  if (m_nDepth > 0 && m_nDepth < kMaxGroups) m_pGroups[m_nDepth] = m_pGroups[m_nDepth - 1];
}

int32_t RtfReader::currentCodePage() const {
  int32_t i = m_nDepth < 0 ? 0 : m_nDepth;
  if (i >= kMaxGroups) i = kMaxGroups - 1;
  const int32_t cp = m_pGroups[i].fontCodePage;
  return cp != 0 ? cp : m_nAnsiCodePage;
}

void RtfReader::applyCharProperty(int32_t id, int32_t param, bool hasParam) {
  GroupState& g = group();
  // Words of a right-to-left run describe its complex-script text, which
  // this reader does not keep apart.
  if (id == kRtfLtrch) {
    g.rightToLeftRun = 0;
    return;
  }
  if (g.rightToLeftRun != 0) return;
  RtfCharFormat& c = g.chars;
  auto flag = [&](uint8_t bit, bool on) {
    c.style = static_cast<uint8_t>(on ? (c.style | bit) : (c.style & ~bit));
  };
  const bool on = !hasParam || param != 0;
  switch (id) {
    case kRtfRtlch:
      g.rightToLeftRun = 1;
      break;
    case kRtfFont:
      flushText();
      selectFont(param, true, true);
      break;
    case kRtfDbch:
    case kRtfLoch:
    case kRtfHigh: {
      // The font word that follows names the East Asian (\dbch with \f) or
      // the Latin face (\loch, \hich with \af).
      const int32_t pos = m_nPos;
      const int32_t depth = m_nDepth;
      int32_t number = 0;
      bool given = false;
      const int32_t next = nextToken() != 0 ? lookupKeyword(&number, &given) : -1;
      if (id == kRtfDbch && next == kRtfFont) {
        flushText();
        selectFont(number, true, false);
        const FontEntry* f = findFont(number);
        if (f != nullptr) g.fontCodePage = textCodePageOf(f);
      } else if (id != kRtfDbch && next == kRtfAssocFont) {
        selectFont(number, false, true);
      } else {
        m_nPos = pos;
        m_nDepth = depth;
      }
      break;
    }
    case kRtfBold: flag(kRtfStyleBold, on); break;
    case kRtfItalic: flag(kRtfStyleItalic, on); break;
    case kRtfStrikeWord: flag(kRtfStyleStrike, on); break;
    case kRtfUlNone: flag(kRtfStyleUnderline, false); break;
    case kRtfSub: flag(kRtfStyleSubscript, hasParam ? param > 0 : true); flag(kRtfStyleSuperscript, false); break;
    case kRtfSuper: flag(kRtfStyleSuperscript, hasParam ? param > 0 : true); flag(kRtfStyleSubscript, false); break;
    case kRtfNoSuperSub: flag(kRtfStyleSubscript, false); flag(kRtfStyleSuperscript, false); break;
    case kRtfFontSize:
      if (hasParam && param > 0 && param <= 3276) c.size = (param / 2) * 20;
      if (c.size <= 0) c.size = kRtfDefaultSize;
      break;
    case kRtfColourWord: c.colour = colourAt(param); break;
    case kRtfCfHun: c.colour = static_cast<uint32_t>(param); break;
    case kRtfLang:
    case kRtfLangFe: c.language = param; break;
    case kRtfHidden: c.hidden = !hasParam || param != 0 ? 1 : 0; break;
    case kRtfCaps:
    case kRtfSmallCaps:
      // Capitals and small capitals leave the run as it is written.
      break;
    default:
      if (id >= kRtfUl && id <= kRtfUlWave && id != kRtfUlNone) flag(kRtfStyleUnderline, on);
      break;
  }
}

void RtfReader::applyParaProperty(int32_t id, int32_t param, bool hasParam) {
  (void)hasParam;
  RtfParaFormat& p = group().para;
  // Border words after a cell's side describe that side.
  if (m_pTable != nullptr && m_pTable->borderSide >= 0 && id >= kRtfBox && id <= kRtfBrdrW &&
      id != kRtfBrdrB && id != kRtfBrdrL && id != kRtfBrdrR && id != kRtfBrdrT) {
    RtfCellBorder& b = m_pTable->nextCell.borders[m_pTable->borderSide];
    switch (id) {
      case kRtfBrdrCf: b.colour = param; break;
      case kRtfBrdrW: b.width = param; break;
      case kRtfBrdrDb: b.style = 2; break;
      case kRtfBrdrDot: b.style = 3; break;
      case kRtfBrdrDash:
      case kRtfBrdrDashSm: b.style = 4; break;
      default: b.style = 1; break;
    }
    return;
  }
  static const int32_t kPatterns[12] = {12, 14, 16, 12, 14, 16, 13, 10, 9, 13, 10, 9};
  // Indents and spacing in twips, held within 22 inches either way: layout
  // adds and subtracts them.
  constexpr int32_t kMaxLength = 31680;
  const int32_t length = param < -kMaxLength ? -kMaxLength : param > kMaxLength ? kMaxLength : param;
  switch (id) {
    case kRtfLi: p.leftIndent = length; break;
    case kRtfRi: p.rightIndent = length; break;
    case kRtfFi: p.firstIndent = length; break;
    case kRtfSa: p.spaceAfter = length; break;
    case kRtfSb: p.spaceBefore = length; break;
    case kRtfSl: p.lineSpacing = length; break;
    case kRtfShading: p.shading = param; break;
    case kRtfQl: p.align = 0; break;
    case kRtfQr: p.align = 1; break;
    case kRtfQc: p.align = 2; break;
    case kRtfQj: p.align = 3; break;
    case kRtfQd: p.align = 4; break;
    case kRtfBrdrT: p.borderSides |= 1; break;
    case kRtfBrdrB: p.borderSides |= 2; break;
    case kRtfBrdrL: p.borderSides |= 4; break;
    case kRtfBrdrR: p.borderSides |= 8; break;
    case kRtfBox: p.borderSides |= 15; break;
    case kRtfBrdrS:
    case kRtfBrdrSh:
    case kRtfBrdrDash:
    case kRtfBrdrDashSm:
    case kRtfBrdrDot:
    case kRtfBrdrHair: p.borderStyle = 1; break;
    case kRtfBrdrDb: p.borderStyle = 3; break;
    case kRtfBrdrTh: p.borderStyle = 5; break;
    case kRtfBrdrCf: p.borderColour = colourAt(param); break;
    default:
      if (id >= kRtfBgBdiag && id <= kRtfBgVert) p.pattern = kPatterns[id - kRtfBgBdiag];
      break;
  }
}

void RtfReader::plain() {
  group().chars.reset();
  // The file's default font, when its table holds it.
  if (m_nDefaultFont >= 0 && findFont(m_nDefaultFont) != nullptr) selectFont(m_nDefaultFont, true, true);
}

void RtfReader::paragraphDefaults() {
  RtfParaFormat& p = group().para;
  p.reset();
  // A table's paragraphs place nothing; a paragraph starts unpositioned.
  m_frameFormat = FrameFormat();
  if (m_pTable != nullptr) m_pTable->borderSide = -1;
}

// ---- keywords ----

bool RtfReader::frameWord(const char* name, int32_t param) {
  FrameFormat& f = m_frameFormat;
  const int32_t magnitude = param == INT32_MIN ? INT32_MAX : (param < 0 ? -param : param);
  auto is = [name](const char* word) { return std::strcmp(name, word) == 0; };
  if (is("\\absw")) {
    f.width = magnitude;
  } else if (is("\\absh")) {
    f.height = magnitude;
  } else if (is("\\posx") || is("\\posnegx")) {
    f.x = param;
  } else if (is("\\posy") || is("\\posnegy")) {
    f.y = param;
  } else if (is("\\phmrg")) {
    f.horizontal = 3;
  } else if (is("\\phpg")) {
    f.horizontal = 4;
  } else if (is("\\phcol")) {
    f.horizontal = 5;
  } else if (is("\\pvmrg") || is("\\pvpg") || is("\\pvpara")) {
    f.vertical = name[3] == 'm' ? 0 : name[3] == 'p' && name[4] == 'g' ? 1 : 2;
    f.positioned = true;
  } else if (is("\\dfrmtxtx")) {
    f.distanceX = magnitude;
  } else if (is("\\dfrmtxty")) {
    f.distanceY = magnitude;
  } else if (is("\\nowrap")) {
    f.wrap = 1;
  } else if (is("\\nowwrap")) {
    f.wrap = 2;
  } else {
    return false;
  }
  return true;
}

void RtfReader::beginLabel() {
  // Nested label words change nothing; text before the label is no label.
  if (m_nLabelDepth > 0 || m_nDepth <= 0) return;
  flushText();
  m_nLabelDepth = m_nDepth;
  m_pLabelLine = m_story.line;
  m_nLabelStart = m_story.line != nullptr ? m_story.line->getCount() : 0;
}

void RtfReader::endLabel() {
  m_nLabelDepth = 0;
  KwpLine* line = m_story.line;
  const bool sameLine = m_pLabelLine == nullptr || m_pLabelLine == line;
  m_pLabelLine = nullptr;
  if (line == nullptr || m_pDoc == nullptr || line->m_nNumberingId != 0 || !sameLine ||
      m_nLabelStart != 0) {
    return;
  }
  // The label's text: one mark, then at most tabs and spaces.
  int32_t count = 0;
  const KwpChar* mark = nullptr;
  for (int32_t i = 0; i < line->getCount(); ++i) {
    const KwpChar* c = line->getAt(i);
    if (c->getKind() != kKwpCharText) return;
    if (c->code == 9 || c->code == 32) continue;
    if (mark == nullptr) mark = c;
    ++count;
  }
  // Numbers ("1.", "a)") and letters are no bullet.
  if (count != 1 || mark->code < 0x80) return;
  KwpNumbering bullet;
  KwpNumberLevel* level = nullptr;
  try {
    level = new KwpNumberLevel(0, mark->code, kKwpNumberFormatBullet, 0, KrString(), KrString());
  } catch (const std::bad_alloc&) {
    return;
  }
  bullet.appendLevel(level);
  bullet.defByteA = 11;
  bullet.labelMask = 19;
  bullet.labelProps = KwpChar::recordIn(&m_pDoc->m_charProps, mark->propIndex);
  const int32_t at = m_pDoc->m_numbering.findOrAdd(bullet);
  if (m_pDoc->m_numbering.getAt(at) == nullptr) return;
  line->m_nNumberingId = at + 1;
}

void RtfReader::controlSymbol() {
  switch (m_pToken[1]) {
    case '~':
    case ' ':  // the tokenizer's form of "\~"
      writeUnit(0x00A0);
      break;
    case '_':
      writeUnit(0x2011);
      break;
    default:  // optional hyphen, index marks and the rest leave no text
      break;
  }
}

bool RtfReader::processToken() {
  if (!m_bControl) {
    if (m_nMode == 0) appendText(m_pToken, m_nTokenLength);
    return !m_bFailed;
  }
  if (m_nTokenLength == 2 && !isLetter(static_cast<uint8_t>(m_pToken[1])) && m_pToken[1] != '{' &&
      m_pToken[1] != '}' && m_pToken[1] != '*' && m_pToken[1] != '\r' && m_pToken[1] != '\n') {
    m_nSkipFallback = 0;
    controlSymbol();
    return !m_bFailed;
  }
  int32_t param = 0;
  bool hasParam = false;
  const int32_t id = lookupKeyword(&param, &hasParam);
  if (id == kRtfFonttbl) {
    flushText();
    if (!readFontTable()) {
      KrSetErrorCode(-1);
      return false;
    }
    // Text without a font word of its own is in the default font (\deff,
    // else the table's first).
    if (m_nDefaultFont < 0 && m_nFonts > 0) m_nDefaultFont = m_pFonts[0].number;
    if (m_nDefaultFont >= 0 && findFont(m_nDefaultFont) != nullptr) selectFont(m_nDefaultFont, true, true);
  } else if (id >= 0) {
    dispatch(id, param, hasParam);
  } else if (m_nDepth > 1 && isUnusedDestination(m_pToken)) {
    m_nSkipFallback = 0;
    flushText();
    skipGroup();
  } else {
    m_nSkipFallback = 0;
    dispatchNamed(param, hasParam);
  }
  return !m_bFailed;
}

bool RtfReader::readGroupBody() {
  const int32_t endDepth = m_nDepth - 1;
  while (m_nDepth > endDepth && !m_bFailed) {
    if (nextToken() == 0) return true;
    if (!processToken()) return false;
  }
  return !m_bFailed;
}

void RtfReader::readStoryGroup() {
  // A table the story's group ends in ends with it (its last row needs no
  // paragraph after it): left open, it took the text after the group into
  // its cells, and the story lost it.
  const int32_t tables = tableDepth();
  readGroupBody();
  endTablesTo(tables);
  flushText();
}

bool RtfReader::dispatchNamed(int32_t param, bool hasParam) {
  // The token's name, without its parameter.
  const int32_t nameLength = static_cast<int32_t>(std::strcspn(m_pToken, "1234567890-"));
  if (nameLength >= 32) return false;
  char name[32];
  std::memcpy(name, m_pToken, nameLength);
  name[nameLength] = 0;
  for (const CharWord& w : kCharWords) {
    if (std::strcmp(name, w.name) == 0) {
      writeUnit(w.unit);
      return true;
    }
  }
  if (std::strcmp(name, "\\titlepg") == 0 || std::strcmp(name, "\\facingp") == 0) {
    const bool title = name[1] == 't';
    (title ? m_bTitlePage : m_bFacingPages) = true;
    if (KwpSection* s = m_bNewSection ? section() : m_pPlacedSection != nullptr ? m_pPlacedSection : m_pSection) {
      if (title) s->titlePage = 1;
      if (!title) s->oddEven = 1;
    }
    return true;
  }
  if (frameWord(name, param)) return true;
  if (std::strcmp(name, "\\listtext") == 0) {
    beginLabel();
    return true;
  }
  if (std::strcmp(name, "\\contextualspace") == 0) {
    // Word's "no space between paragraphs of the same style".
    group().para.contextual = static_cast<uint8_t>(!hasParam || param != 0 ? 1 : 0);
    return true;
  }
  if (std::strcmp(name, "\\pagebb") == 0 || std::strcmp(name, "\\keepn") == 0 ||
      std::strcmp(name, "\\keep") == 0) {
    const uint8_t bit = name[1] == 'p' ? 0x80 : name[5] == 'n' ? 0x20 : 0x40;
    RtfParaFormat& p = group().para;
    p.keepFlags = static_cast<uint8_t>(!hasParam || param != 0 ? p.keepFlags | bit : p.keepFlags & ~bit);
    return true;
  }
  if (std::strcmp(name, "\\highlight") == 0) {
    // Index 0 of the colour table is no highlight.
    RtfCharFormat& c = group().chars;
    c.highlighted = hasParam && param > 0 && static_cast<size_t>(param) < m_colours.size() ? 1 : 0;
    c.highlight = c.highlighted != 0 ? colourAt(param) : 0;
    return true;
  }
  if (std::strcmp(name, "\\chpgn") == 0) {
    // The number of the page a header or footer is shown on.
    if (m_story.kind == kHeaderFooter) writeCell(132, kKwpCharText, 9);
    return true;
  }
  if (std::strcmp(name, "\\deff") == 0) {
    if (hasParam && param >= 0) m_nDefaultFont = param;
    return true;
  }
  if (std::strcmp(name, "\\slmult") == 0) {
    group().para.lineMultiple = param;
    return true;
  }
  if (std::strcmp(name, "\\fldrslt") == 0) {
    // The result of a page field a header or footer shows as the page.
    if (m_bSkipFieldResult) skipGroup();
    m_bSkipFieldResult = false;
    return true;
  }
  if (std::strcmp(name, "\\pgwsxn") == 0 || std::strcmp(name, "\\pghsxn") == 0 ||
      std::strcmp(name, "\\marglsxn") == 0 || std::strcmp(name, "\\margtsxn") == 0 ||
      std::strcmp(name, "\\margrsxn") == 0 || std::strcmp(name, "\\margbsxn") == 0) {
    // A section's own page set-up, as the document's.
    const char c = name[5];
    if (name[3] == 'w' && param > 0) m_nPaperWidth = param;
    if (name[3] == 'h' && param > 0) m_nPaperHeight = param;
    if (name[1] == 'm') m_margins[c == 'l' ? 0 : c == 't' ? 1 : c == 'r' ? 2 : 3] = param;
    refreshSetup();
    return true;
  }
  if (std::strcmp(name, "\\cell") == 0) {
    // The cell of the outermost table: tables inside it end with it.
    endTablesTo(1);
    cellEnd();
    return true;
  }
  if (std::strcmp(name, "\\nestcell") == 0 || std::strcmp(name, "\\nestrow") == 0) {
    // A cell or row of the nested table the paragraph's depth names.
    if (m_pTable == nullptr) {
      if (name[5] == 'c') paragraphEnd(10);
      return true;
    }
    syncTableDepth(true);
    if (name[5] == 'c') {
      cellEnd();
    } else {
      rowEnd();
    }
    return true;
  }
  if (std::strcmp(name, "\\nonesttables") == 0) {
    // What readers without nested tables show instead of them.
    skipGroup();
    return true;
  }
  if (std::strcmp(name, "\\itap") == 0) {
    group().para.nesting = static_cast<uint8_t>(param < 0 ? 0 : (param > kMaxTableDepth ? kMaxTableDepth : param));
    return true;
  }
  if (m_pTable != nullptr || std::strcmp(name, "\\cellx") == 0) {
    tableWord(name, param, hasParam);
    return true;
  }
  return false;
}

void RtfReader::dispatch(int32_t id, int32_t param, bool hasParam) {
  switch (id) {
    case kRtfGroupOpen:
      m_nSkipFallback = 0;
      openGroup();
      return;
    case kRtfGroupClose:
      m_nSkipFallback = 0;
      flushText();
      if (m_nLabelDepth > 0 && m_nDepth < m_nLabelDepth) endLabel();
      return;
    case kRtfPnText:
      beginLabel();
      return;
    case kRtfUnicode: {
      if (!m_bUnicode) return;
      // \u gives a UTF-16 unit, negative values counted from 65536; one out
      // of 16 bits is no character.
      int32_t v = param;
      if (v < 0) v += 65536;
      writeUnit(v >= 0 && v <= 0xFFFF ? static_cast<uint16_t>(v) : 0xFFFD);
      m_nSkipFallback = group().unicodeSkip;
      return;
    }
    default:
      break;
  }
  m_nSkipFallback = 0;
  if (RtfIsCharProperty(id)) {
    applyCharProperty(id, param, hasParam);
    return;
  }
  if (RtfIsParaProperty(id)) {
    applyParaProperty(id, param, hasParam);
    return;
  }
  switch (id) {
    case kRtfDeftab:
      // The document's default tab stops (the format's default is half an
      // inch).
      if (hasParam && param > 0 && param <= 31680 && param != m_nDefaultTab) {
        m_nDefaultTab = param;
        m_bParaApplied = false;
      }
      break;
    case kRtfAnsiCpg:
      flushText();
      // Code page 0 is the platform's default page, which says nothing
      // about the file (Word writes \ansicpg0 with Western fonts): the
      // character-set word's page stays, Windows-1252 for \ansi. Read as
      // the default page, a double-byte one took each accented letter as a
      // lead byte with the letter after it.
      if (hasParam && param > 0) m_nAnsiCodePage = readableCodePage(param);
      break;
    case kRtfUc:
      if (hasParam && param >= 0) group().unicodeSkip = static_cast<int16_t>(param > 255 ? 255 : param);
      break;
    case kRtfLoneBackslash:
    case kRtfPar:
      paragraphEnd(10);
      break;
    case kRtfLine:
      paragraphEnd(11);
      break;
    case kRtfPage:
      pageBreak();
      break;
    case kRtfSect:
      // A new section starts a new page unless it runs on (\sbknone).
      pageBreak();
      m_bContinuousSection = false;
      m_pSectionBreakLine = m_story.kind == kBody && m_pDoc != nullptr ? m_pDoc->getLastBodyLine() : nullptr;
      break;
    case kRtfNowwrap:
      m_frameFormat.wrap = 2;
      break;
    case kRtfSectd:
      // The set-up words of a later section follow.
      if (m_bSectionPlaced && !m_bNewSection && m_story.kind == kBody) {
        m_bNewSection = true;
        // The section's set-up starts from the document's.
        m_nPaperWidth = m_docPaper[0];
        m_nPaperHeight = m_docPaper[1];
        for (int32_t i = 0; i < 4; ++i) m_margins[i] = m_docMargins[i];
      }
      break;
    case kRtfSbkNone:
      m_bContinuousSection = true;
      if (m_pSectionBreakLine != nullptr && m_pDoc != nullptr &&
          m_pSectionBreakLine == m_pDoc->getLastBodyLine()) {
        KwpChar* c = m_pSectionBreakLine->getLast();
        if (c != nullptr && c->code == 10 && c->getKind() == kKwpCharText && c->getFlags() == 1) {
          c->setFlags(0);
          if (m_nEstimatedPages > 1) --m_nEstimatedPages;
        }
      }
      m_pSectionBreakLine = nullptr;
      break;
    case kRtfTab:
      writeUnit(9);
      break;
    case kRtfLQuote:
      writeUnit(0x2018);
      break;
    case kRtfRQuote:
      writeUnit(0x2019);
      break;
    case kRtfLdblQuote:
      writeUnit(0x201C);
      break;
    case kRtfRdblQuote:
      writeUnit(0x201D);
      break;
    case kRtfPlain:
      flushText();
      plain();
      break;
    case kRtfPard:
      flushText();
      paragraphDefaults();
      break;
    case kRtfIntbl:
      group().para.inTable = 1;
      if (m_pTable == nullptr) tableWord("\\intbl", param, hasParam);
      break;
    case kRtfTrowd:
    case kRtfRow:
      tableWord(id == kRtfTrowd ? "\\trowd" : "\\row", param, hasParam);
      break;
    case kRtfTx:
      group().para.addTab(param);
      break;
    case kRtfTqr: group().para.nextTabKind = 1; break;
    case kRtfTqc: group().para.nextTabKind = 2; break;
    case kRtfTqDec: group().para.nextTabKind = 3; break;
    case kRtfTlDot: group().para.nextTabLeader = '.'; break;
    case kRtfTlEq: group().para.nextTabLeader = '='; break;
    case kRtfTlHyph: group().para.nextTabLeader = '-'; break;
    case kRtfTlUl: group().para.nextTabLeader = '_'; break;
    case kRtfTlTh: group().para.nextTabLeader = 0; break;
    case kRtfCbPat: group().para.backColour = param; break;
    case kRtfCfPat: group().para.patternColour = param; break;
    case kRtfPaperW:
      if (hasParam && param > 0) m_nPaperWidth = m_docPaper[0] = param;
      refreshSetup();
      break;
    case kRtfPaperH:
      if (hasParam && param > 0) m_nPaperHeight = m_docPaper[1] = param;
      refreshSetup();
      break;
    case kRtfMargL: m_margins[0] = m_docMargins[0] = param; refreshSetup(); break;
    case kRtfMargT: m_margins[1] = m_docMargins[1] = param; refreshSetup(); break;
    case kRtfMargR: m_margins[2] = m_docMargins[2] = param; refreshSetup(); break;
    case kRtfMargB: m_margins[3] = m_docMargins[3] = param; refreshSetup(); break;
    case kRtfHeaderY: m_nHeaderDistance = param; refreshSetup(); break;
    case kRtfFooterY: m_nFooterDistance = param; refreshSetup(); break;
    case kRtfColorTbl:
      flushText();
      readColorTable(m_bSemicolon);
      break;
    case kRtfStar: {
      // "\*" marks a destination only as its group's first word; written
      // anywhere else (a field result that starts "{\fldrslt \*\cs114 ...")
      // it marks nothing, and the text after it is read.
      if (!opensItsGroup()) break;
      // Only destinations this reader knows are read; the rest is skipped.
      flushText();
      const int32_t pos = m_nPos;
      const int32_t depth = m_nDepth;
      int32_t p2 = 0;
      bool h2 = false;
      const int32_t next = nextToken() != 0 ? lookupKeyword(&p2, &h2) : -1;
      if (next == kRtfShpPict) {
        // The group's picture is read as any other.
      } else if (next == kRtfDo) {
        readDrawObject();
      } else if (next == kRtfBkmkStart || next == kRtfBkmkEnd) {
        skipGroup();
      } else if (next == kRtfFootnote) {
        // LibreOffice marks its notes ignorable ({\*\footnote ...}).
        footnote();
      } else if (next < 0 && m_bControl && std::strcmp(m_pToken, "\\fldinst") == 0) {
        fieldInstruction();
      } else if (next < 0 && m_bControl && std::strcmp(m_pToken, "\\nesttableprops") == 0 &&
                 m_pTable != nullptr) {
        // The row definitions of a nested table, read as any other's.
        syncTableDepth(true);
      } else {
        m_nPos = pos;
        m_nDepth = depth;
        skipGroup();
      }
      break;
    }
    case kRtfFooter:
    case kRtfFooterR:
      headerFooter(KwpSection::kFooter);
      break;
    case kRtfFooterF:
      headerFooter(KwpSection::kFirstFooter);
      break;
    case kRtfFooterL:
      headerFooter(KwpSection::kEvenFooter);
      break;
    case kRtfHeader:
    case kRtfHeaderR:
      headerFooter(KwpSection::kHeader);
      break;
    case kRtfHeaderF:
      headerFooter(KwpSection::kFirstHeader);
      break;
    case kRtfHeaderL:
      headerFooter(KwpSection::kEvenHeader);
      break;
    case kRtfFootnote:
      footnote();
      break;
    case kRtfPict:
      readPicture();
      break;
    case kRtfField:
      m_bSkipFieldResult = false;
      break;
    case kRtfShp:
      readShape();
      break;
    case kRtfDo:
      readDrawObject();
      break;
    case kRtfStylesheet:
      flushText();
      readStylesheet();
      break;
    case kRtfStyleWord: {
      // What the paragraph style says of page breaks, keeping and spacing,
      // which writers need not repeat in the paragraph.
      const int32_t style = hasParam ? param : 0;
      group().para.style = style;
      auto found = m_styleKeepFlags.find(style);
      if (found != m_styleKeepFlags.end()) group().para.keepFlags |= found->second;
      if (m_contextualStyles.count(style) != 0) group().para.contextual = 1;
      break;
    }
    case kRtfInfo:
    case kRtfNonShpPict:
      flushText();
      skipGroup();
      break;
    default:
      break;
  }
}

void RtfReader::fieldInstruction() {
  // The instruction's first word says what the field is.
  const int32_t endDepth = m_nDepth - 1;
  char word[16];
  int32_t n = 0;
  bool done = false;
  while (m_nDepth > endDepth && nextToken() != 0) {
    if (m_bControl) continue;
    for (int32_t i = 0; i < m_nTokenLength && !done; ++i) {
      const char c = m_pToken[i];
      if (c == ' ' || c == '\t') {
        if (n > 0) done = true;
        continue;
      }
      if (n < static_cast<int32_t>(sizeof(word)) - 1) word[n++] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
  }
  word[n] = 0;
  if (m_story.kind != kHeaderFooter) return;
  const bool page = std::strcmp(word, "PAGE") == 0;
  if (!page && std::strcmp(word, "NUMPAGES") != 0) return;
  writeCell(page ? 132 : 136, kKwpCharText, 9);
  m_bSkipFieldResult = true;
}

// ---- text output ----

void RtfReader::syncFormat() {
  const RtfCharFormat& c = group().chars;
  if (!m_bCharsApplied || !c.equals(m_appliedChars)) {
    flushText();
    m_appliedChars = c;
    KwpCharProps props;
    RtfFillCharProps(m_pDoc, c, &props);
    m_nAppliedCharIndex = m_pDoc != nullptr ? m_pDoc->m_charProps.findOrAdd(props) : 0;
    if (m_nAppliedCharIndex == KwpCharPropsPool::kFullHandle) m_nAppliedCharIndex = 0;
    m_bCharsApplied = true;
  }
}

void RtfReader::appendText(const char* text, int32_t length) {
  if (m_nSkipFallback > 0) {
    const int32_t n = m_nSkipFallback < length ? m_nSkipFallback : length;
    text += n;
    length -= n;
    m_nSkipFallback -= n;
  }
  if (length <= 0 || group().chars.hidden != 0) return;
  syncFormat();
  const int32_t cp = currentCodePage();
  // Pending text is all in one code page (a group may end before it goes out).
  if (m_nPending > 0 && cp != m_nPendingCodePage) flushText();
  m_nPendingCodePage = cp;
  // Long runs go out in pieces cut at character boundaries.
  while (length > 0) {
    int32_t room = kPendingCapacity - m_nPending;
    int32_t take = boundaryCut(text, length, room, cp);
    if (take == 0) {
      if (m_nPending == 0) take = 1;  // no boundary within a whole buffer
      else {
        flushText();
        continue;
      }
    }
    std::memcpy(m_pending + m_nPending, text, take);
    m_nPending += take;
    text += take;
    length -= take;
    if (length > 0) flushText();
  }
}

void RtfReader::flushText() {
  if (m_nPending == 0) return;
  uint16_t units[kPendingCapacity + 1];
  int32_t count = 0;
  bool ascii = true;
  for (int32_t i = 0; i < m_nPending && ascii; ++i) ascii = static_cast<uint8_t>(m_pending[i]) < 0x80;
  const bool symbol = !ascii && std::strcmp(m_appliedChars.latinFace, "Symbol") == 0;
  if (!ascii && !symbol && m_nPendingCodePage == kMacRomanCodePage) {
    for (int32_t i = 0; i < m_nPending; ++i) {
      const uint8_t b = static_cast<uint8_t>(m_pending[i]);
      units[i] = b < 0x80 ? b : kMacRoman[b - 0x80];
    }
    count = m_nPending;
  } else if (!ascii && !symbol) {
    count = KrMultiByteToWideChar(m_nPendingCodePage, m_pending, m_nPending, units,
                                  kPendingCapacity + 1);
    // A lone byte a double-byte code page cannot read (a lead byte without
    // its trail: a list label's en dash, written as Windows Western under a
    // face said to be Japanese) is Windows Western; it was the converter's
    // substitute, and the label was blank.
    if (m_nPending == 1 && count == 1 && units[0] == 0x1A &&
        isDoubleByteCodePage(m_nPendingCodePage)) {
      count = KrMultiByteToWideChar(1252, m_pending, 1, units, kPendingCapacity + 1);
    }
  }
  if (symbol || ascii || count <= 0) {
    // Without a converter the bytes stand for themselves (Latin-1).
    for (int32_t i = 0; i < m_nPending; ++i) units[i] = static_cast<uint8_t>(m_pending[i]);
    count = m_nPending;
  }
  m_nPending = 0;
  // The pending text was read in the applied format.
  appendCells(units, count);
}

void RtfReader::appendCells(const uint16_t* units, int32_t count) {
  // A line is as tall as the tallest face of its text, not only its mark's:
  // cell text in a CJK face before a mark in the Latin default took the
  // Latin face's shorter lines. A list label's face (a Symbol bullet) counts
  // for nothing.
  if (count > 0 && m_nLabelDepth == 0 && m_nRunFactorIndex != m_nAppliedCharIndex) {
    m_nRunFactorIndex = m_nAppliedCharIndex;
    const int32_t size = std::max(m_appliedChars.size, 1);
    m_runLineHeight = std::max(m_runLineHeight, RtfLineFactor(m_pDoc, m_appliedChars) * size);
    m_nRunMaxSize = std::max(m_nRunMaxSize, size);
  }
  for (int32_t i = 0; i < count; ++i) {
    // A long paragraph goes into lines of a bounded length.
    if (m_story.line != nullptr && m_story.line->getCount() >= kPieceCells) {
      m_story.line = nullptr;
      m_bContinuedLine = true;
    }
    KwpLine* line = openLine();
    KwpItemList* cells = line != nullptr ? line->cells() : nullptr;
    if (cells == nullptr) return;
    KwpChar c;
    c.propIndex = m_nAppliedCharIndex;
    c.code = units[i] == 0 ? 32 : units[i];
    if (!cells->append(c)) return;
  }
}

void RtfReader::writeUnits(const uint16_t* units, int32_t count) {
  if (count <= 0 || group().chars.hidden != 0) return;
  syncFormat();
  flushText();
  appendCells(units, count);
}

void RtfReader::writeCell(uint16_t code, uint8_t kind, uint8_t flags) {
  syncFormat();
  flushText();
  KwpLine* line = openLine();
  KwpItemList* cells = line != nullptr ? line->cells() : nullptr;
  if (cells == nullptr) return;
  KwpChar c;
  c.set(code, m_nAppliedCharIndex, kind, flags);
  cells->append(c);
  if (kind == kKwpCharMark) {
    if (flags == 1) line->setFlag(kKwpLineHasNoteRefs, 1);
    if (flags == 2) line->setFlag(kKwpLineHasMarks2, 1);
    if (flags == 4) line->setFlag(kKwpLineHasMarks4, 1);
    if (flags == 8) line->setFlag(kKwpLineHasMarks8, 1);
  }
}

KwpLinkedText* RtfReader::bodyText() {
  if (m_pDoc == nullptr) return nullptr;
  KwpLine* last = m_pDoc->getLastBodyLine();
  KwpFrame* frame = last != nullptr ? last->ownerFrame() : nullptr;
  if (frame == nullptr) {
    KwpPage* page = m_pDoc->getPageAt(1);
    if (page == nullptr) return nullptr;
    frame = page->getFirstFrame();
    if (frame == nullptr) frame = page->createBodyFrames(m_pDoc);
  }
  return frame != nullptr ? frame->linkedText() : nullptr;
}

uint16_t RtfReader::paraIndex(const RtfParaFormat* format) {
  const RtfParaFormat& p = format != nullptr ? *format : group().para;
  // The factor that gives the tallest face's line at the line's largest
  // size, from which layout takes the line's height.
  const double markFactor = RtfLineFactor(m_pDoc, group().chars);
  const int32_t markSize = std::max(group().chars.size, 1);
  const int32_t largest = std::max(markSize, m_nRunMaxSize);
  const double lineFactor = std::max(m_runLineHeight, markFactor * markSize) / largest;
  if (!m_bParaApplied || !p.equals(m_appliedPara) || lineFactor != m_appliedLineFactor) {
    m_appliedPara = p;
    m_appliedLineFactor = lineFactor;
    KwpParaProps props;
    RtfFillParaProps(p, p.borderColour, lineFactor, &props);
    props.defaultTab = m_nDefaultTab;
    const int32_t index = m_pDoc != nullptr ? m_pDoc->m_paraProps.findOrAdd(props) : 0;
    m_nAppliedParaIndex = static_cast<uint16_t>(index >= 0 && index <= 0xFFFF ? index : 0);
    m_bParaApplied = true;
  }
  return m_nAppliedParaIndex;
}

int32_t RtfReader::paraStyleId(const RtfParaFormat* format) {
  // The document's lines number their styles from 1, the default style;
  // RTF numbers them from 0, Normal.
  const int32_t style = (format != nullptr ? *format : group().para).style;
  return style >= 0 && style < INT32_MAX ? style + 1 : 1;
}

KwpLine* RtfReader::openLine() {
  if (m_story.line != nullptr) return m_story.line;
  if (m_pDoc == nullptr) return nullptr;
  // Text after a table's last row, in a paragraph outside it, ends the
  // table; text of a deeper paragraph starts a table inside the cell.
  if (m_pTable != nullptr && m_story.kind == kCell) {
    syncTableDepth(false);
    if (m_story.line != nullptr) return m_story.line;
  }
  KwpLinkedText* text = nullptr;
  // The page set-up read so far applies to the first page before its body
  // takes a line.
  KwpSection* first = m_story.kind == kBody && !m_bSectionPlaced ? section() : nullptr;
  KwpSection* later = m_story.kind == kBody && m_bNewSection ? takeLaterSection() : nullptr;
  if (m_story.kind == kBody) {
    text = bodyText();
    if (text == nullptr) return nullptr;
  } else if (m_story.kind != kCell) {
    text = m_story.text;
    if (text == nullptr) return nullptr;
  }
  if (!heapHasRoom()) {
    if (!m_bFailed) KrSetErrorCode(-1);
    m_bFailed = true;
    return nullptr;
  }
  if (m_story.kind == kBody && !m_bContinuedLine && (group().para.keepFlags & 0x80) != 0) {
    // A page break before the paragraph: the mark of the one before takes it.
    KwpLine* before = m_pDoc->getLastBodyLine();
    KwpChar* c = before != nullptr ? before->getLast() : nullptr;
    if (c != nullptr && c->code == 10 && c->getKind() == kKwpCharText && c->getFlags() == 0) {
      c->setFlags(1);
      ++m_nEstimatedPages;
      m_nFilled = 0;
    }
  }
  KwpLine* line = new KwpLine();
  line->setCells(new KwpItemList(0));
  line->m_nParaIndex = paraIndex();
  line->m_nParaStyleId = paraStyleId();
  line->m_nTop = 0;
  // A piece of a long paragraph after its first is no paragraph start.
  line->setFlag(kKwpLineParaPos, m_bContinuedLine ? 0 : 1);
  m_bContinuedLine = false;
  line->setFlag(kKwpLineNeedsLayout, 1);
  if (m_story.kind == kFootnote || m_story.kind == kEndnote) line->m_nGroupRef = 1;
  if (m_story.kind == kCell) {
    m_story.cells->push_back(line);
  } else {
    text->append(line);
  }
  if ((m_story.kind == kFootnote || m_story.kind == kEndnote) && m_nNoteMark != 0) {
    // The note's first line starts with its number mark, in the format of
    // what is written first.
    KwpChar mark;
    mark.set(m_nNoteMark, m_nAppliedCharIndex, kKwpCharMark, m_nNoteMarkFlags);
    if (line->cells()->append(mark)) {
      if (m_nNoteMarkFlags == 2) line->setFlag(kKwpLineHasMarks2, 1);
      if (m_nNoteMarkFlags == 8) line->setFlag(kKwpLineHasMarks8, 1);
    }
    m_nNoteMark = 0;
  }
  if (first != nullptr) placeSection(line);
  if (later != nullptr) {
    // The line owns its section; later headers and section words go to it.
    line->setSection(later);
    m_pPlacedSection = later;
  }
  if (m_story.kind == kBody) {
    m_pSectionBreakLine = nullptr;
    m_bBreakOnMark = false;
  }
  m_story.line = line;
  return line;
}

void RtfReader::paragraphEnd(uint16_t mark, uint8_t breakFlags) {
  if (group().chars.hidden != 0 && mark == 11) return;
  syncFormat();
  flushText();
  // A label never reaches past its paragraph.
  if (m_nLabelDepth > 0 && mark == 10) endLabel();
  if (m_bBreakOnMark && m_story.kind == kBody && mark == 10 && breakFlags == 0 &&
      m_story.line == nullptr) {
    m_bBreakOnMark = false;
    return;
  }
  KwpLine* line = openLine();
  if (line == nullptr) return;
  KwpItemList* cells = line->cells();
  if (cells != nullptr) {
    KwpChar c;
    c.set(mark, m_nAppliedCharIndex, kKwpCharText, breakFlags);
    cells->append(c);
  }
  if (mark != 10) return;
  setParagraphFormat(line, paraIndex(), paraStyleId());
  m_runLineHeight = 0;
  m_nRunMaxSize = 0;
  m_nRunFactorIndex = -1;
  line->setFlag(kKwpLineParaPos, line->getFlag(kKwpLineParaPos) | 2);
  m_story.line = nullptr;
  if (m_story.kind == kBody) {
    if (!m_notes.empty()) placeNotes();
    if (breakFlags == 1) {
      ++m_nEstimatedPages;
      m_nFilled = 0;
    } else {
      estimate(line);
    }
    if (m_nPageLimit != kNoLimit && m_nEstimatedPages > static_cast<int64_t>(m_nPageLimit) + 2) {
      m_bStop = true;
    }
    KrContainerTimeCheck();
  }
}

void RtfReader::endStoryParagraph(int32_t groupIndex) {
  KwpLine* open = m_story.line;
  if (open == nullptr) return;
  // The story's last paragraph needs no \par: it ends with the group and
  // keeps the format its text was written in, the closed group's (kept
  // until a group opens again), not the one around the group. Its line may
  // have been opened before the paragraph's own words (by a note's number
  // mark) or by text that went out at the group's end.
  const RtfParaFormat format = m_pGroups[std::max(0, std::min(groupIndex, kMaxGroups - 1))].para;
  const uint16_t index = paraIndex(&format);
  const int32_t style = paraStyleId(&format);
  paragraphEnd(10);
  setParagraphFormat(open, index, style);
}

void RtfReader::setParagraphFormat(KwpLine* line, uint16_t index, int32_t style) {
  // A paragraph takes the format it ends in, as one written line would: the
  // first piece of a long one kept the format of its first words (those of
  // a list label's group), and layout reads a paragraph's format there.
  // Pieces before `line` go back to the paragraph's start, never into the
  // paragraph before.
  auto piece = [](const KwpLine* l) { return l != nullptr && (l->getFlag(kKwpLineParaPos) & 2) == 0; };
  std::vector<KwpLine*>* cells = m_story.kind == kCell ? m_story.cells : nullptr;
  size_t at = cells != nullptr ? cells->size() : 0;
  while (at > 0 && (*cells)[at - 1] != line) --at;
  for (KwpLine* l = line; l != nullptr;) {
    l->m_nParaIndex = index;
    l->m_nParaStyleId = style;
    if ((l->getFlag(kKwpLineParaPos) & 1) != 0) break;
    KwpLine* before = cells != nullptr ? (at > 1 ? (*cells)[--at - 1] : nullptr) : l->prevInFlow();
    l = piece(before) ? before : nullptr;
  }
}

void RtfReader::pageBreak() {
  if (m_story.kind != kBody) {
    // Breaks inside cells, headers and notes end the paragraph only.
    if (m_story.line != nullptr || m_nPending > 0) paragraphEnd(10);
    return;
  }
  flushText();
  KwpLine* last = m_story.line;
  if (last == nullptr && m_pDoc != nullptr) {
    // The paragraph before is ended: its mark takes the break.
    KwpLine* body = m_pDoc->getLastBodyLine();
    KwpChar* c = body != nullptr ? body->getLast() : nullptr;
    if (c != nullptr && c->code == 10 && c->getKind() == kKwpCharText && c->getFlags() == 0) {
      c->setFlags(1);
      ++m_nEstimatedPages;
      m_nFilled = 0;
      m_bBreakOnMark = true;
      return;
    }
    if (body == nullptr) return;  // a break before any text makes no empty page
  }
  paragraphEnd(10, 1);
}

void RtfReader::estimate(KwpLine* line) {
  // In 64 bits: the paper and margins are the file's parameters as given.
  const int64_t width =
      int64_t{m_nPaperWidth > 0 ? m_nPaperWidth : 11906} - m_margins[0] - m_margins[2];
  if (width <= 0 || estimatedBodyHeight() <= 0 || line == nullptr) return;
  int64_t size = m_appliedChars.size > 0 ? m_appliedChars.size : kRtfDefaultSize;
  int64_t perLine = width * 2 / size;
  if (perLine < 1) perLine = 1;
  const int64_t n = line->getCount();
  int64_t lines = (n + perLine - 1) / perLine;
  if (lines < 1) lines = 1;
  addEstimatedFill(lines * size * 6 / 5 + m_appliedPara.spaceBefore + m_appliedPara.spaceAfter);
}

int64_t RtfReader::estimatedBodyHeight() const {
  // In 64 bits: the paper and margins are the file's parameters as given.
  const int64_t height =
      int64_t{m_nPaperHeight > 0 ? m_nPaperHeight : 16838} - m_margins[1] - m_margins[3];
  return height > 0 ? height : 0;
}

void RtfReader::addEstimatedFill(int64_t twips) {
  const int64_t height = estimatedBodyHeight();
  m_nFilled += twips;
  if (height <= 0 || m_nFilled < height) return;
  // Counted at once: a page a twip high would take as many steps as twips.
  const int64_t pages = m_nFilled / height;
  m_nFilled %= height;
  m_nEstimatedPages =
      static_cast<int32_t>(std::min<int64_t>(int64_t{m_nEstimatedPages} + pages, INT32_MAX));
}

void RtfReader::finish() {
  while (m_pTable != nullptr && !m_tableStack.empty()) endTable();
  if (m_pTable != nullptr) {
    // A table the file leaves open keeps its rows.
    if (!m_pTable->cellLines.empty() || m_story.line != nullptr || m_nPending > 0) cellEnd();
    if (!m_pTable->current.cells.empty()) rowEnd();
    endTable();
  }
  while (m_story.kind != kBody) {
    // The file ended inside a note or header: its text is kept where it went.
    m_story = Story();
  }
  flushText();
  if (m_nLabelDepth > 0) endLabel();  // a label group the file leaves open
  // The body ends with a paragraph mark. A last paragraph that its group
  // ends (no \par) keeps the format its text was written in, that of the
  // document's group, not the reader's defaults outside it.
  KwpLine* last = m_story.line;
  if (last != nullptr) {
    endStoryParagraph(std::max(1, m_nDepth));
  } else {
    if (m_pDoc != nullptr) last = m_pDoc->getLastBodyLine();
    const KwpChar* c = last != nullptr ? last->getLast() : nullptr;
    if (last == nullptr || c == nullptr || c->code != 10) paragraphEnd(10);
  }
  m_story.line = nullptr;
  if (!m_notes.empty()) placeNotes();
  if (m_pEndnotes != nullptr && m_pEndnotes->first() != nullptr && m_pDoc != nullptr) {
    KwpLine* body = m_pDoc->getLastBodyLine();
    if (body != nullptr) KwpNotes::insertEndnotes(body, 1, m_nEndnotes, m_pEndnotes.get());
  }
  m_pEndnotes.reset();
}

// ---- sections, headers, footers and notes ----

void RtfReader::placeSection(KwpLine* line) {
  if (m_bSectionPlaced) return;
  m_bSectionPlaced = true;
  KwpSection* s = section();
  if (s == nullptr) return;
  m_pSection = nullptr;
  m_pPlacedSection = s;
  line->setSection(s);
}

KwpSection* RtfReader::makeSection() {
  KwpSection* s = new KwpSection();
  fillSetup(s);
  s->titlePage = m_bTitlePage ? 1 : 0;
  s->oddEven = m_bFacingPages ? 1 : 0;
  return s;
}

void RtfReader::fillSetup(KwpSection* s) const {
  auto clamp = [](int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); };
  constexpr int32_t kMaxSide = 31680 * 2;
  if (m_nPaperWidth > 0) s->pageWidth = clamp(m_nPaperWidth, 1440, kMaxSide);
  if (m_nPaperHeight > 0) s->pageHeight = clamp(m_nPaperHeight, 1440, kMaxSide);
  s->paperCode = paperCode(s->pageWidth, s->pageHeight);
  // Margins leave at least an inch of text each way.
  const int32_t maxH = s->pageWidth - 1440, maxV = s->pageHeight - 1440;
  s->marginLeft = clamp(m_margins[0], 0, maxH);
  s->marginRight = clamp(m_margins[2], 0, maxH - s->marginLeft);
  s->marginTop = clamp(m_margins[1], 0, maxV);
  s->marginBottom = clamp(m_margins[3], 0, maxV - s->marginTop);
  s->headerDistance = clamp(m_nHeaderDistance, 0, s->pageHeight / 2);
  s->footerDistance = clamp(m_nFooterDistance, 0, s->pageHeight / 2);
}

void RtfReader::refreshSetup() {
  if (m_pDoc == nullptr || m_story.kind != kBody) return;
  KwpSection* s = m_bNewSection ? m_pNextSection : (!m_bSectionPlaced ? m_pSection : nullptr);
  if (s == nullptr) return;
  fillSetup(s);
  KwpPage* page = m_pDoc->getPageAt(1);
  if (s == m_pSection && page != nullptr && m_pDoc->getLastBodyLine() == nullptr) {
    s->applyPageSize(page);
    s->buildPageProps(&page->m_props);
    KwpPage::rebuildBodyFrames(page, m_pDoc);
  }
  for (int32_t slot = 0; slot < KwpSection::kSlots; ++slot) {
    KwpFrame* frame = s->frameAt(slot);
    if (frame == nullptr) continue;
    frame->m_rect.left = s->marginLeft;
    frame->m_rect.right = s->pageWidth - s->marginRight;
    const bool footer = frame->m_nType == kKwpFrameFooter;
    KwpLayout::fitHeaderFooterFrame(m_pDoc, frame, s, footer);
  }
}

KwpSection* RtfReader::section() {
  if (m_bNewSection && m_pDoc != nullptr) {
    if (m_pNextSection == nullptr) m_pNextSection = makeSection();
    return m_pNextSection;
  }
  if (m_pPlacedSection != nullptr) return m_pPlacedSection;
  if (m_pSection != nullptr) return m_pSection;
  if (m_pDoc == nullptr) return nullptr;
  KwpSection* s = makeSection();
  KwpPage* page = m_pDoc->getPageAt(1);
  if (page != nullptr && m_pDoc->getLastBodyLine() == nullptr) {
    s->applyPageSize(page);
    s->buildPageProps(&page->m_props);
    KwpPage::rebuildBodyFrames(page, m_pDoc);
    page->m_bSetupDone = 1;
  }
  m_pSection = s;
  return s;
}

KwpSection* RtfReader::takeLaterSection() {
  KwpSection* s = section();
  m_bNewSection = false;
  m_pNextSection = nullptr;
  KwpSection* before = m_pPlacedSection;
  if (s == nullptr || before == nullptr) {
    delete s;
    return nullptr;
  }
  bool ownHeaders = false;
  for (int32_t i = 0; i < KwpSection::kSlots; ++i) ownHeaders = ownHeaders || s->frameAt(i) != nullptr;
  const bool sameSetup = s->pageWidth == before->pageWidth && s->pageHeight == before->pageHeight &&
                         s->marginLeft == before->marginLeft && s->marginRight == before->marginRight &&
                         s->marginTop == before->marginTop && s->marginBottom == before->marginBottom;
  // The layout gives a section's set-up to the page its first line starts;
  // a section running on in the page keeps the one before.
  if ((sameSetup && !ownHeaders) || m_bContinuousSection) {
    delete s;
    return nullptr;
  }
  // Headers and footers the section does not give are those before it.
  for (int32_t i = 0; i < KwpSection::kSlots; ++i) {
    if (s->frameAt(i) == nullptr) s->linkToPrevious[i] = 1;
  }
  return s;
}

void RtfReader::fitHeaderFooter(KwpFrame* frame, bool footer) {
  KwpLayout::fitHeaderFooterFrame(m_pDoc, frame, section(), footer);
}

void RtfReader::headerFooter(int32_t slot) {
  flushText();
  KwpSection* s = m_story.kind == kBody && m_pTable == nullptr ? section() : nullptr;
  if (s == nullptr) {
    skipGroup();
    return;
  }
  // First-page headers show with \titlepg, left-page ones with \facingp;
  // a second group of the same kind adds to the first.
  const bool footer = (slot & 1) != 0;
  KwpFrame* frame = s->frameAt(slot);
  const bool made = frame == nullptr;
  if (made) frame = footer ? s->createFooterFrame() : s->createHeaderFrame();
  KwpLinkedText* text = frame != nullptr ? frame->linkedText() : nullptr;
  if (text == nullptr) {
    if (made) delete frame;
    skipGroup();
    return;
  }
  if (made) {
    text->clear();
    switch (slot) {
      case KwpSection::kFirstHeader: s->setFirstHeader(frame); break;
      case KwpSection::kFirstFooter: s->setFirstFooter(frame); break;
      case KwpSection::kEvenHeader: s->setEvenHeader(frame); break;
      case KwpSection::kEvenFooter: s->setEvenFooter(frame); break;
      case KwpSection::kFooter: s->setFooter(frame); break;
      default: s->setHeader(frame); break;
    }
  }
  const int32_t storyGroup = m_nDepth;
  const Story saved = m_story;
  m_story = Story();
  m_story.kind = kHeaderFooter;
  m_story.text = text;
  m_story.band = true;
  readStoryGroup();
  endStoryParagraph(storyGroup);
  m_story = saved;
  if (text->first() == nullptr) {
    // Every header holds at least an empty paragraph.
    Story empty;
    empty.kind = kHeaderFooter;
    empty.text = text;
    m_story = empty;
    paragraphEnd(10);
    m_story = saved;
  }
  fitHeaderFooter(frame, footer);
}

void RtfReader::footnote() {
  flushText();
  if ((m_story.kind != kBody && m_story.kind != kCell) || m_pDoc == nullptr) {
    // Notes in headers and notes have no area to go to.
    skipGroup();
    return;
  }
  // An endnote says so first.
  const int32_t pos = m_nPos;
  const int32_t depth = m_nDepth;
  int32_t param = 0;
  bool hasParam = false;
  const bool endnote = nextToken() != 0 && lookupKeyword(&param, &hasParam) == kRtfFtnAlt;
  if (!endnote) {
    m_nPos = pos;
    m_nDepth = depth;
  }
  if ((endnote ? m_nEndnotes : m_nFootnotes) >= 0xFFFE) {
    skipGroup();
    return;
  }
  const int32_t storyGroup = m_nDepth;
  // The reference in the body.
  const int32_t number = endnote ? ++m_nEndnotes : ++m_nFootnotes;
  writeCell(static_cast<uint16_t>(number), kKwpCharMark, endnote ? 4 : 1);
  auto lines = std::make_unique<KwpLinkedText>();
  const Story saved = m_story;
  m_story = Story();
  m_story.kind = endnote ? kEndnote : kFootnote;
  m_story.text = lines.get();
  // The note's number mark shows the reference's number in the format of
  // the note's first text (the format around the note is the reference's).
  m_nNoteMark = static_cast<uint16_t>(number);
  m_nNoteMarkFlags = endnote ? KwpNotes::kEndnoteMark : KwpNotes::kFootnoteMark;
  readStoryGroup();
  endStoryParagraph(storyGroup);
  m_nNoteMark = 0;
  m_story = saved;
  if (endnote) {
    for (KwpLine* l = lines->first(); l != nullptr; l = lines->nextInList(l)) l->m_nGroupRef = number;
    if (m_pEndnotes == nullptr) m_pEndnotes = std::make_unique<KwpLinkedText>();
    m_pEndnotes->moveAllToEnd(lines.get());
  } else {
    m_notes.emplace_back(number, std::move(lines));
    // Layout gives the body frames note areas once it knows of footnotes.
    m_pDoc->m_state[0] |= 0x01;
  }
}

void RtfReader::placeNotes() {
  KwpLine* ref = m_pDoc != nullptr ? m_pDoc->getLastBodyLine() : nullptr;
  for (auto& note : m_notes) {
    // The line of the paragraph just ended that holds the reference.
    KwpLine* line = nullptr;
    int32_t guard = 0;
    for (KwpLine* l = ref; l != nullptr && guard < 64 && line == nullptr; l = l->prevInFlow(), ++guard) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        const KwpChar* c = l->getAt(i);
        if (c->getKind() == kKwpCharMark && c->getFlags() == 1 && c->code == note.first) line = l;
      }
    }
    // A reference in a table cell: the note goes with the body text after
    // the table (layout places it with the table's rows).
    if (line == nullptr) line = ref;
    if (line == nullptr) continue;
    KwpNotes::insertFootnotes(line, note.first, 1, note.second.get());
  }
  m_notes.clear();
}

// ---- the import ----

bool RtfReader::importStep(KwpDoc* doc, int32_t pageLimit) {
  if (doc == nullptr || m_pToken == nullptr || m_pGroups == nullptr) return false;
  if (doc->getPageAt(1) == nullptr) return false;
  m_pDoc = doc;
  m_nPageLimit = pageLimit;
  m_bStop = false;
  // Each step counts the pages from those layout has made.
  const int32_t pages = doc->getPageCount();
  if (m_nEstimatedPages < pages) {
    m_nEstimatedPages = pages;
    m_nFilled = 0;
  }
  bool ok = true;
  for (;;) {
    if (nextToken() == 0) break;
    if (!processToken()) {
      ok = false;
      break;
    }
    if (m_nDepth <= 0) break;
    if (m_bStop && m_story.kind == kBody && m_pTable == nullptr && m_nPending == 0 &&
        m_story.line == nullptr) {
      m_pDoc = nullptr;
      return true;
    }
  }
  if (!ok || m_bFailed) {
    m_pDoc = nullptr;
    return false;
  }
  finish();
  m_bFinished = true;
  doc->m_state[1] |= 0x09;
  m_pDoc = nullptr;
  return true;
}
