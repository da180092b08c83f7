#include "rtf/RtfReader.h"

#include <cstdlib>
#include <cstring>

#include "common/KrCodePage.h"
#include "common/KrFile.h"
#include "common/KrHeap.h"
#include "common/KrSetErrorCode.h"
#include "kwp/KwpDoc.h"
#include "kwp/KwpFrame.h"
#include "kwp/KwpItemList.h"
#include "kwp/KwpLine.h"
#include "kwp/KwpLinkedText.h"
#include "kwp/KwpPage.h"
#include "rtf/RtfKeywordTable.h"

namespace {

constexpr int32_t kNameLimit = 1024;
constexpr int32_t kParamLimit = 255;

bool isDoubleByteCodePage(int32_t cp) {
  return cp == 932 || cp == 936 || cp == 949 || cp == 950 || cp == 1361;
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

// Control words outside the keyword table that stand for one character.
struct CharWord {
  const char* name;
  uint16_t unit;
};
const CharWord kCharWords[] = {
    {"\\bullet", 0x2022}, {"\\emdash", 0x2014}, {"\\endash", 0x2013},
    {"\\emspace", 0x2003}, {"\\enspace", 0x2002}, {"\\qmspace", 0x2005},
};

}  // namespace

RtfReader::RtfReader() {
  m_pGroups = static_cast<GroupState*>(KrMalloc(kMaxGroups * sizeof(GroupState)));
  if (m_pGroups != nullptr) std::memset(m_pGroups, 0, kMaxGroups * sizeof(GroupState));
  for (int32_t i = 0; m_pGroups != nullptr && i < kMaxGroups; ++i) m_pGroups[i].unicodeSkip = 1;
}

RtfReader::~RtfReader() {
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
  // The character-set word (\ansi, \mac, \pc, \pca) takes no effect; any
  // other word after the header is read as body.
  const int32_t pos = m_nPos;
  const int32_t depth = m_nDepth;
  const bool charset = nextToken() != 0 && m_bControl &&
                       (std::strcmp(m_pToken, "\\ansi") == 0 || std::strcmp(m_pToken, "\\mac") == 0 ||
                        std::strcmp(m_pToken, "\\pc") == 0 || std::strcmp(m_pToken, "\\pca") == 0);
  if (!charset) {
    m_nPos = pos;
    m_nDepth = depth;
  }
  return true;
}

// ---- tokenizer ----

int32_t RtfReader::readChar() {
  if (m_nPos >= m_nLength) return 0;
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
      appendTokenByte(c);
      continue;
    }
    if (isLetter(c)) {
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
      if (isControlWord()) return end();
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

// ---- fonts ----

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
    default: return ansiCodePage;
  }
}

bool RtfReader::addFont(int32_t number) {
  if (m_nFonts == m_nFontCapacity) {
    const int32_t capacity = m_nFontCapacity == 0 ? 16 : m_nFontCapacity * 2;
    if (capacity > (1 << 24)) return false;
    FontEntry* grown = static_cast<FontEntry*>(KrMalloc(capacity * sizeof(FontEntry)));
    if (grown == nullptr) return false;
    if (m_nFonts > 0) std::memcpy(grown, m_pFonts, m_nFonts * sizeof(FontEntry));
    KrFree(m_pFonts);
    m_pFonts = grown;
    m_nFontCapacity = capacity;
  }
  m_pFonts[m_nFonts].number = number;
  m_pFonts[m_nFonts].charset = -1;
  ++m_nFonts;
  return true;
}

int32_t RtfReader::fontCodePage(int32_t number) const {
  // The last entry of a number wins, as a later definition replaces one.
  for (int32_t i = m_nFonts - 1; i >= 0; --i) {
    if (m_pFonts[i].number == number) return codePageOfCharset(m_pFonts[i].charset, 0);
  }
  return 0;
}

bool RtfReader::readFontTable() {
  const int32_t endDepth = m_nDepth - 1;
  m_nMode = 1;
  bool entryOpen = false;
  while (m_nDepth > endDepth && nextToken() != 0) {
    if (!m_bControl) continue;
    if (m_nTokenLength >= kNameLimit) {
      // An over-long word: the rest of the table is no body text.
      if (m_nDepth > endDepth) skipGroupTo(endDepth);
      break;
    }
    int32_t param = 0;
    bool hasParam = false;
    const int32_t id = lookupKeyword(&param, &hasParam);
    if (id == kRtfFont) {
      if (!addFont(param)) {
        m_nMode = 0;
        return false;
      }
      entryOpen = true;
    } else if (id == kRtfFCharset && entryOpen) {
      m_pFonts[m_nFonts - 1].charset = param;
    } else if (id == kRtfStar) {
      skipGroup();
    }
  }
  m_nMode = 0;
  return true;
}

// ---- groups and keywords ----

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

void RtfReader::controlSymbol() {
  switch (m_pToken[1]) {
    case '~':
    case ' ':  // the tokenizer's form of "\~"
      flushText();
      writeUnit(0x00A0);
      break;
    case '_':
      flushText();
      writeUnit(0x2011);
      break;
    default:  // optional hyphen, index marks and the rest leave no text
      break;
  }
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
      return;
    case kRtfUnicode: {
      flushText();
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
  switch (id) {
    case kRtfAnsiCpg:
      flushText();
      m_nAnsiCodePage = param;
      break;
    case kRtfUc:
      if (hasParam && param >= 0) group().unicodeSkip = static_cast<int16_t>(param > 255 ? 255 : param);
      break;
    case kRtfFont:
      flushText();
      group().fontCodePage = fontCodePage(param);
      break;
    case kRtfLoneBackslash:
    case kRtfPar:
      paragraphEnd(10);
      break;
    case kRtfLine:
      paragraphEnd(11);
      break;
    case kRtfTab:
      flushText();
      writeUnit(9);
      break;
    case kRtfLQuote:
      flushText();
      writeUnit(0x2018);
      break;
    case kRtfRQuote:
      flushText();
      writeUnit(0x2019);
      break;
    case kRtfLdblQuote:
      flushText();
      writeUnit(0x201C);
      break;
    case kRtfRdblQuote:
      flushText();
      writeUnit(0x201D);
      break;
    case kRtfStar:
      // Only destinations this reader knows are read; the rest is skipped.
      flushText();
      skipGroup();
      break;
    case kRtfColorTbl:
    case kRtfInfo:
    case kRtfStylesheet:
    case kRtfPict:
    case kRtfShp:
    case kRtfNonShpPict:
    case kRtfFootnote:
      flushText();
      skipGroup();
      break;
    default:
      if ((id >= kRtfFooter && id <= kRtfFooterR) || (id >= kRtfHeader && id <= kRtfHeaderR)) {
        flushText();
        skipGroup();
      }
      break;
  }
}

// ---- text output ----

void RtfReader::appendText(const char* text, int32_t length) {
  if (m_nSkipFallback > 0) {
    const int32_t n = m_nSkipFallback < length ? m_nSkipFallback : length;
    text += n;
    length -= n;
    m_nSkipFallback -= n;
  }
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
  if (!ascii) {
    count = KrMultiByteToWideChar(m_nPendingCodePage, m_pending, m_nPending, units,
                                  kPendingCapacity + 1);
  }
  if (ascii || count <= 0) {
    // Without a converter the bytes stand for themselves (Latin-1).
    for (int32_t i = 0; i < m_nPending; ++i) units[i] = static_cast<uint8_t>(m_pending[i]);
    count = m_nPending;
  }
  m_nPending = 0;
  writeUnits(units, count);
}

KwpLine* RtfReader::openLine() {
  if (m_pLine != nullptr) return m_pLine;
  KwpLinkedText* text = m_pFrame != nullptr ? m_pFrame->linkedText() : nullptr;
  if (text == nullptr) return nullptr;
  KwpLine* line = new KwpLine();
  line->setCells(new KwpItemList(0));
  line->m_nParaIndex = 0;
  line->m_nTop = 0;
  line->setFlag(kKwpLineParaPos, 1);
  line->setFlag(kKwpLineNeedsLayout, 1);
  text->append(line);
  m_pLine = line;
  return line;
}

void RtfReader::writeUnits(const uint16_t* units, int32_t count) {
  if (count <= 0) return;
  KwpLine* line = openLine();
  KwpItemList* cells = line != nullptr ? line->cells() : nullptr;
  if (cells == nullptr) return;
  for (int32_t i = 0; i < count; ++i) {
    KwpChar c;
    c.propIndex = 0;
    c.code = units[i] == 0 ? 32 : units[i];
    cells->append(c);
  }
}

void RtfReader::paragraphEnd(uint16_t mark) {
  flushText();
  writeUnit(mark);
  if (mark == 10 && m_pLine != nullptr) {
    m_pLine->setFlag(kKwpLineParaPos, m_pLine->getFlag(kKwpLineParaPos) | 2);
    m_pLine = nullptr;
  }
}

void RtfReader::finish() {
  flushText();
  // The body ends with a paragraph mark.
  KwpLine* last = m_pLine;
  if (last == nullptr && m_pFrame != nullptr && m_pFrame->linkedText() != nullptr) {
    last = m_pDoc != nullptr ? m_pDoc->getLastBodyLine() : nullptr;
  }
  const KwpChar* c = last != nullptr ? last->getLast() : nullptr;
  if (last == nullptr || c == nullptr || c->code != 10) paragraphEnd(10);
  m_pLine = nullptr;
}

// ---- the import ----

bool RtfReader::importStep(KwpDoc* doc, int32_t pageLimit) {
  (void)pageLimit;  // the reader's own pagination is not built: one step reads all
  if (doc == nullptr || m_pToken == nullptr) return false;
  KwpPage* page = doc->getPageAt(doc->getPageCount());
  if (page == nullptr) return false;
  KwpFrame* frame = page->getFirstFrame();
  if (frame == nullptr) frame = page->createBodyFrames(doc);
  if (frame == nullptr || frame->linkedText() == nullptr) return false;
  m_pDoc = doc;
  m_pFrame = frame;
  m_pLine = nullptr;
  m_nPending = 0;
  m_nSkipFallback = 0;
  for (;;) {
    if (nextToken() == 0) break;
    if (!m_bControl) {
      if (m_nMode == 0) appendText(m_pToken, m_nTokenLength);
    } else if (m_nTokenLength == 2 && !isLetter(static_cast<uint8_t>(m_pToken[1])) &&
               m_pToken[1] != '{' && m_pToken[1] != '}' && m_pToken[1] != '*' &&
               m_pToken[1] != '\r' && m_pToken[1] != '\n') {
      m_nSkipFallback = 0;
      controlSymbol();
    } else {
      int32_t param = 0;
      bool hasParam = false;
      const int32_t id = lookupKeyword(&param, &hasParam);
      if (id == kRtfFonttbl) {
        flushText();
        if (!readFontTable()) {
          KrSetErrorCode(-1);
          return false;
        }
      } else if (id >= 0) {
        dispatch(id, param, hasParam);
      } else {
        m_nSkipFallback = 0;
        for (const CharWord& w : kCharWords) {
          if (std::strcmp(m_pToken, w.name) == 0) {
            flushText();
            writeUnit(w.unit);
          }
        }
      }
    }
    if (m_nDepth <= 0) break;
  }
  finish();
  m_bFinished = true;
  doc->m_state[1] |= 0x09;
  m_pDoc = nullptr;
  m_pFrame = nullptr;
  return true;
}
