#include "kwp/doc/TextLoader.h"

#include <cstring>
#include <new>

#include "common/text/KrCodePage.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrFile.h"
#include "common/context/KrHeap.h"
#include "common/text/KrUtf8.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/records/KrRecordView.h"
#include "kwp/records/KrRunList.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/base/KwpCharsetDetect_p.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/base/KwpTimeSlice.h"

namespace {

// The Korean double-byte code page that text falls back to when the chosen
// code page converts nothing.
constexpr int32_t kKscCodePage = 949;
constexpr int32_t kUtf16LeCodePage = 1200;  // the detector's answers for UTF-16 without a mark
constexpr int32_t kUtf16BeCodePage = 1201;
// Bytes read beyond a chunk so that a character cut by the chunk end is seen
// whole.
constexpr int32_t kLookahead = 4;

// A KrMalloc block freed when the scope ends, also when a time-slice check
// unwinds through it.
class HeapBlock {
 public:
  explicit HeapBlock(void* p = nullptr) : m_p(p) {}
  ~HeapBlock() { KrFree(m_p); }
  HeapBlock(const HeapBlock&) = delete;
  HeapBlock& operator=(const HeapBlock&) = delete;
  void reset(void* p) {
    KrFree(m_p);
    m_p = p;
  }
  template <typename T>
  T* as() const {
    return static_cast<T*>(m_p);
  }

 private:
  void* m_p;
};

void setStatus(int32_t status) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx != nullptr) ctx->m_status.nStatus = status;
}

void swapPairs(uint8_t* p, int32_t length) {
  for (int32_t i = 0; i + 1 < length; i += 2) {
    uint8_t t = p[i];
    p[i] = p[i + 1];
    p[i + 1] = t;
  }
}

// Length of an incomplete UTF-8 sequence at the end of the bytes (0 when
// the bytes end on a character boundary).
int32_t incompleteUtf8Tail(const uint8_t* p, int32_t length) {
  for (int32_t back = 1; back <= 4 && back <= length; ++back) {
    uint8_t b = p[length - back];
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    int32_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return need > back ? back : 0;
  }
  return 0;
}

// The frame that the next line of text goes into: the frame of the last
// body line, else the first body frame of the first page.
KwpFrame* insertionFrame(KwpDoc* doc, KwpLine** outLast) {
  KwpLine* last = doc->getLastBodyLine();
  *outLast = last;
  if (last != nullptr) return last->ownerFrame();
  KwpPage* page = doc->getPageAt(1);
  return page != nullptr ? page->getFirstFrame() : nullptr;
}

bool endsParagraph(const KwpLine* line) {
  const KwpChar* c = line != nullptr ? line->getLast() : nullptr;
  return c != nullptr && c->code == 10 && c->isText();
}

// Appends one piece of text as a new line at the end of the body text.
bool appendPiece(KwpDoc* doc, const uint16_t* units, int32_t begin, int32_t end) {
  int32_t n = 0;
  for (int32_t i = begin; i < end; ++i) {
    if (units[i] != 13) ++n;
  }
  KwpLine* last = nullptr;
  KwpFrame* frame = insertionFrame(doc, &last);
  KwpLinkedText* text = frame != nullptr ? frame->linkedText() : nullptr;
  if (text == nullptr) return false;
  KwpItemList* cells = new KwpItemList(n);
  int32_t k = 0;
  for (int32_t i = begin; i < end; ++i) {
    if (units[i] == 13) continue;
    KwpChar* c = cells->cellAt(k++);
    c->propIndex = 0;
    c->code = units[i];
  }
  KwpLine* line = new KwpLine();
  line->setCells(cells);
  line->m_nParaIndex = 0;
  // Pending at position 0, not unplaced: layout treats everything after an
  // unplaced line as text that found no room, and would place none of it.
  line->m_nTop = 0;
  int32_t paraPos = 0;
  if (last == nullptr || endsParagraph(last)) paraPos |= 1;
  if (n > 0 && cells->cellAt(n - 1)->code == 10) paraPos |= 2;
  line->setFlag(kKwpLineParaPos, paraPos);
  line->setFlag(kKwpLineNeedsLayout, 1);
  text->append(line);
  return true;
}

// Hands the text over in pieces: a piece ends after a line feed, at 160
// columns, or at the end of the text. Carriage returns are dropped; a tab
// counts one column, a unit of 256 or above two (one as the last unit).
bool insertPlainText(KwpDoc* doc, const uint16_t* units, int32_t count) {
  int32_t begin = 0;
  int32_t columns = 0;
  for (int32_t i = 0; i < count; ++i) {
    uint16_t u = units[i];
    if (u == 13) continue;
    if (u == 10) {
      if (!appendPiece(doc, units, begin, i + 1)) return false;
      begin = i + 1;
      columns = 0;
      continue;
    }
    columns += (u >= 256 && i + 1 < count) ? 2 : 1;
    if (columns >= TextLoader::kLineColumns) {
      if (!appendPiece(doc, units, begin, i + 1)) return false;
      begin = i + 1;
      columns = 0;
    }
  }
  bool onlyReturns = true;
  for (int32_t i = begin; i < count; ++i) onlyReturns = onlyReturns && units[i] == 13;
  if (begin < count && !onlyReturns) return appendPiece(doc, units, begin, count);
  return true;
}

// The last body line ends with a paragraph-end cell.
void finishText(KwpDoc* doc) {
  KwpLine* last = doc->getLastBodyLine();
  if (last == nullptr) {
    static const uint16_t kLineFeed = 10;
    appendPiece(doc, &kLineFeed, 0, 1);
    return;
  }
  const KwpChar* c = last->getLast();
  if (c != nullptr && c->code == 10 && c->isText()) return;
  KwpItemList* cells = last->cells();
  if (cells == nullptr) {
    last->setCells(new KwpItemList(0));
    cells = last->cells();
  }
  KwpChar end;
  end.propIndex = 0;
  end.code = 10;
  cells->append(end);
  last->setFlag(kKwpLineParaPos, last->getFlag(kKwpLineParaPos) | 2);
}

}  // namespace

TextLoader::TextLoader()
    : m_bBigEndian(0),
      m_nSize(0),
      m_bUtf16(0),
      m_bUtf8(0),
      m_pPageStarts(nullptr),
      m_nPageStarts(0),
      m_nCodePage(0),
      m_nLines(0),
      m_nColumns(0),
      m_bCarry(0),
      m_pFile(nullptr),
      m_pMemory(nullptr),
      m_nMemorySize(0),
      m_nNextPage(0),
      m_nPageCapacity(0),
      m_nScanPos(0),
      m_nEnd(0),
      m_bPaged(0),
      m_nProgressStep(25),
      m_bLongPage(0) {
  m_pRecords = nullptr;
}

TextLoader::~TextLoader() {
  KrFree(m_pPageStarts);
  m_pPageStarts = nullptr;
  closeFile();
  delete m_pRecords;
}

void TextLoader::setMemorySource(const uint8_t* data, int32_t size) {
  m_pMemory = data;
  m_nMemorySize = data != nullptr && size > 0 ? size : 0;
}

void TextLoader::closeFile() {
  if (m_pFile != nullptr) KrFileClose(m_pFile);
  m_pFile = nullptr;
}

bool TextLoader::reopen() {
  if (m_pMemory != nullptr || m_pFile != nullptr) return true;
  const char* path = m_path.latin1();
  m_pFile = KrFileOpen(path, "rb", 0, 0, 0);
  return m_pFile != nullptr;
}

bool TextLoader::open(const char* path) {
  closeFile();
  KrFree(m_pPageStarts);
  m_pPageStarts = nullptr;
  m_nPageStarts = 0;
  m_nPageCapacity = 0;
  m_nSize = 0;
  m_nNextPage = 0;
  m_nScanPos = 0;
  m_nEnd = 0;
  m_bPaged = 0;
  m_bBigEndian = m_bUtf16 = m_bUtf8 = 0;
  // A code page found for an earlier text says nothing about this one.
  m_nCodePage = 0;
  m_bCarry = 0;
  m_path = path != nullptr ? path : "";
  if (m_pMemory != nullptr) {
    m_nSize = m_nEnd = m_nMemorySize;
    if (m_nSize == 0) {
      m_bPaged = 1;
      return true;
    }
    m_nProgressStep = 25;
    if (m_nSize > kChunkBytes) {
      int32_t step = 50 / ((m_nSize / kChunkBytes + 1) * 2);
      m_nProgressStep = step < 1 ? 1 : step;
    }
    return pageMore();
  }
  if (path == nullptr || *path == 0) {
    setStatus(-4);
    return false;
  }
  if (!reopen()) {
    setStatus(-4);
    return false;
  }
  if (KrFileSeek(m_pFile, 0, 2) != 0) {
    setStatus(-4);
    closeFile();
    return false;
  }
  int32_t size = KrFileTell(m_pFile);
  KrFileSeek(m_pFile, 0, 0);
  if (size < 0) {
    setStatus(-4);
    closeFile();
    return false;
  }
  m_nSize = size;
  m_nEnd = size;
  if (size == 0) {
    m_bPaged = 1;
    return true;
  }
  if (size <= kChunkBytes) {
    m_nProgressStep = 25;
  } else {
    int32_t step = 50 / ((size / kChunkBytes + 1) * 2);
    m_nProgressStep = step < 1 ? 1 : step;
  }
  return pageMore();
}

uint8_t* TextLoader::readRange(int32_t from, int32_t to, int32_t* outLength) {
  *outLength = 0;
  if (from < 0 || to < from || !reopen()) return nullptr;
  int32_t n = to - from;
  uint8_t* buffer = static_cast<uint8_t*>(KrMalloc(n + 2));
  if (buffer == nullptr) return nullptr;
  int32_t got = 0;
  if (m_pMemory != nullptr) {
    got = from < m_nMemorySize ? (to < m_nMemorySize ? to : m_nMemorySize) - from : 0;
    if (got > 0) std::memcpy(buffer, m_pMemory + from, got);
  } else if (n > 0 && KrFileSeek(m_pFile, from, 0) == 0) {
    got = KrFileRead(m_pFile, buffer, n);
  }
  if (got < 0) got = 0;
  if (m_bBigEndian) swapPairs(buffer, got & ~1);
  buffer[got] = 0;
  buffer[got + 1] = 0;
  *outLength = got;
  return buffer;
}

bool TextLoader::appendPageStart(int32_t offset) {
  if (m_nPageStarts == m_nPageCapacity) {
    int32_t capacity = m_nPageCapacity < 64 ? 64 : m_nPageCapacity * 2;
    int32_t* grown = static_cast<int32_t*>(KrRealloc(m_pPageStarts, capacity * 4));
    if (grown == nullptr) return false;
    m_pPageStarts = grown;
    m_nPageCapacity = capacity;
  }
  m_pPageStarts[m_nPageStarts++] = offset;
  return true;
}

int32_t TextLoader::detectCodePage(const uint8_t* buffer, int32_t length) {
  if (m_nCodePage != 0) return m_nCodePage;
  if (buffer == nullptr) return 0;
  m_nCodePage = KwpDetectCharset(buffer, length);
  return m_nCodePage;
}

int32_t TextLoader::detectEncoding(uint8_t* buffer, int32_t length, bool lastChunk) {
  if (m_nCodePage != 0 || buffer == nullptr) return 0;
  if (length >= 2 && buffer[0] == 0xFE && buffer[1] == 0xFF) {
    m_bBigEndian = 1;
    m_bUtf16 = 1;
    swapPairs(buffer + 2, (length - 2) & ~1);
    return 2;
  }
  if (length >= 2 && buffer[0] == 0xFF && buffer[1] == 0xFE) {
    m_bUtf16 = 1;
    return 2;
  }
  if (length >= 3 && buffer[0] == 0xEF && buffer[1] == 0xBB && buffer[2] == 0xBF) {
    m_bUtf8 = 1;
    return 3;
  }
  // A chunk cut inside a character is judged without the cut character.
  int32_t judged = lastChunk ? length : length - incompleteUtf8Tail(buffer, length);
  // UTF-16 without a mark in Latin script passes for UTF-8 (its zero high
  // bytes are valid characters), so text holding zero bytes goes to the
  // detector as well.
  bool valid = KrIsValidUtf8(buffer, judged);
  if (!valid || std::memchr(buffer, 0, length) != nullptr) {
    int32_t codePage = detectCodePage(buffer, length);
    if (codePage == kUtf16LeCodePage || codePage == kUtf16BeCodePage) {
      m_bUtf16 = 1;
      if (codePage == kUtf16BeCodePage) {
        m_bBigEndian = 1;
        swapPairs(buffer, length & ~1);
      }
      return 0;
    }
    if (!valid) return 0;
    m_nCodePage = 0;  // an 8-bit guess for text that is valid UTF-8
  }
  m_bUtf8 = 1;
  return 0;
}

int32_t TextLoader::charWidth(const uint8_t* p, const uint8_t* end, int32_t* outLength) const {
  if (m_bUtf16) {
    *outLength = 2;
    return p[1] != 0 ? 2 : 1;
  }
  uint8_t b = p[0];
  if (m_bUtf8) {
    int32_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    int32_t width = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0x80 ? 2 : 1;
    // Continuation bytes only: a broken sequence never swallows a line feed.
    int32_t n = 1;
    while (n < need && p + n < end && (p[n] & 0xC0) == 0x80) ++n;
    *outLength = n;
    return width;
  }
  if (b >= 129) {
    // A double-byte character; its trail byte is never a control or a line
    // feed, so single-byte text is not thrown off.
    *outLength = (p + 1 < end && p[1] >= 0x40) ? 2 : 1;
    return 2;
  }
  *outLength = 1;
  return 1;
}

void TextLoader::scanChunk(const uint8_t* data, int32_t length, int32_t chunkOffset,
                           int32_t scanEnd, bool lastChunk) {
  // data[0] is at chunkOffset; characters starting before scanEnd belong to
  // this chunk, the bytes up to length are lookahead.
  const uint8_t* end = data + length;
  int32_t pos = m_nScanPos - chunkOffset;
  int32_t limit = scanEnd - chunkOffset;
  while (pos < limit) {
    const uint8_t* p = data + pos;
    if (m_bUtf16 && pos + 1 >= length) break;  // an odd tail byte is no character
    bool lineFeed = m_bUtf16 ? (p[0] == 10 && p[1] == 0) : p[0] == 10;
    bool carriageReturn = m_bUtf16 ? (p[0] == 13 && p[1] == 0) : p[0] == 13;
    int32_t step = m_bUtf16 ? 2 : 1;
    if (lineFeed) {
      pos += step;
      if (++m_nLines >= pageLines()) {
        appendPageStart(chunkOffset + pos);
        m_nLines = 0;
      }
      m_nColumns = 0;
      continue;
    }
    if (carriageReturn) {
      pos += step;
      continue;
    }
    int32_t bytes = 1;
    m_nColumns += charWidth(p, end, &bytes);
    pos += bytes;
    if (m_nColumns >= kLineColumns) {
      m_nColumns = 0;
      if (++m_nLines >= pageLines()) {
        appendPageStart(chunkOffset + pos);
        m_nLines = 0;
      }
    }
  }
  m_bCarry = pos > limit ? pos - limit : 0;
  m_nScanPos = chunkOffset + pos;
  if (lastChunk) {
    if (m_nPageStarts == 0 || m_pPageStarts[m_nPageStarts - 1] != m_nEnd) appendPageStart(m_nEnd);
    m_bPaged = 1;
  }
}

bool TextLoader::pageMore() {
  while (!m_bPaged) {
    int32_t from = m_nScanPos;
    bool first = m_nPageStarts == 0;
    int32_t chunkEnd = from + kChunkBytes < m_nSize ? from + kChunkBytes : m_nSize;
    bool last = chunkEnd >= m_nSize;
    int32_t readEnd = chunkEnd + kLookahead < m_nSize ? chunkEnd + kLookahead : m_nSize;
    int32_t length = 0;
    HeapBlock chunk(readRange(from, readEnd, &length));
    if (chunk.as<uint8_t>() == nullptr) {
      setStatus(-1);
      return false;
    }
    // The source shrank under us: what was read is all there is.
    if (length < readEnd - from) {
      readEnd = from + length;
      if (chunkEnd > readEnd) chunkEnd = readEnd;
      last = true;
      m_nEnd = readEnd;
      m_nSize = readEnd;
    }
    KwpAdvanceProgress(m_nProgressStep - 1);
    KwpCheckTimeSlice();
    if (first) {
      int32_t skip = detectEncoding(chunk.as<uint8_t>(), length, last);
      if (m_bUtf16) m_nEnd = skip + ((m_nSize - skip) & ~1);  // the odd last byte is dropped
      m_nLines = 0;
      m_nColumns = 0;
      m_nScanPos = from + skip;
      if (!appendPageStart(m_nScanPos)) {
        setStatus(-1);
        return false;
      }
    }
    int32_t scanEnd = chunkEnd < m_nEnd ? chunkEnd : m_nEnd;
    scanChunk(chunk.as<uint8_t>(), length, from, scanEnd, last);
    if (!last && m_nScanPos <= from) m_nScanPos = chunkEnd;  // always moves on
    KwpAdvanceProgress(1);
    KwpCheckTimeSlice();
  }
  return true;
}

int32_t TextLoader::readSlice(KwpDoc* doc) {
  if (doc == nullptr || (doc->m_state[1] & 0x01) != 0) return 0;
  if (!m_bPaged && !pageMore()) return -1;
  int32_t pages = pageCount();
  if (m_nNextPage >= pages) return 0;
  int32_t first = m_nNextPage;
  int32_t last = first + kSlicePages < pages ? first + kSlicePages : pages;

  doc->m_caret.prepareForChange();
  KwpAdvanceProgress(9);
  KwpCheckTimeSlice();

  int32_t length = 0;
  HeapBlock bytes(readRange(m_pPageStarts[first], m_pPageStarts[last], &length));
  if (bytes.as<uint8_t>() == nullptr) return -1;
  KwpAdvanceProgress(9);
  KwpCheckTimeSlice();

  int32_t count = 0;
  HeapBlock units(toUnits(bytes.as<uint8_t>(), length, &count));
  if (units.as<uint16_t>() == nullptr) return -1;
  // A zero unit shows as a space, never as a cell of code 0.
  for (int32_t i = 0; i < count; ++i) {
    if (units.as<uint16_t>()[i] == 0) units.as<uint16_t>()[i] = 32;
  }

  // From here to the commit nothing may stop: the pages go in exactly once.
  {
    KwpTimeSliceSuspend keep;
    if (count > 0 && !insertPlainText(doc, units.as<uint16_t>(), count)) return -1;
    m_nNextPage = last;
    if (last >= pages) {
      finishText(doc);
      doc->m_state[1] |= 0x01;
    }
  }
  KwpAdvanceProgress(9);
  KwpCheckTimeSlice();
  return 1;
}

uint16_t* TextLoader::toUnits(const uint8_t* b, int32_t length, int32_t* outCount) {
  *outCount = 0;
  int32_t count = 0;
  uint16_t* units = nullptr;
  if (m_bUtf16) {
    count = length / 2;
    units = static_cast<uint16_t*>(KrMalloc((count + 1) * 2));
    if (units == nullptr) return nullptr;
    for (int32_t i = 0; i < count; ++i) {
      units[i] = static_cast<uint16_t>(b[2 * i] | (b[2 * i + 1] << 8));
    }
  } else {
    units = static_cast<uint16_t*>(KrMalloc((length + 1) * 2));
    if (units == nullptr) return nullptr;
    if (length > 0 && m_bUtf8) {
      count = KrUtf8ToWide(b, length, units, length + 1);
    } else if (length > 0) {
      int32_t codePage = m_nCodePage != 0 ? m_nCodePage : detectCodePage(b, length);
      count = KrMultiByteToWideChar(codePage, reinterpret_cast<const char*>(b), length, units,
                                    length + 1);
      if (count <= 0) {
        count = KrMultiByteToWideChar(kKscCodePage, reinterpret_cast<const char*>(b), length, units,
                                      length + 1);
      }
    }
    if (count < 0) count = 0;
  }
  *outCount = count;
  return units;
}

// ---- viewer road ----

namespace {

// The engine's own loader of the viewer road (one engine context per
// process).
TextLoader* g_engineLoader = nullptr;

constexpr uint16_t kLineEndMark = 0x00A0;
constexpr int32_t kRecordLeft = 200;
constexpr int32_t kRecordTop = 200;
constexpr int32_t kRecordPitch = 266;
constexpr int32_t kRecordHeight = 200;
constexpr int32_t kColumnWidth = 100;

bool isRightToLeftUnit(uint16_t u) { return u >= 0x0590 && u <= 0x06FF; }

// Deletes a page under construction when a time-slice check unwinds.
class PageHolder {
 public:
  explicit PageHolder(KrObjectList* page) : m_p(page) {}
  ~PageHolder() { delete m_p; }
  PageHolder(const PageHolder&) = delete;
  PageHolder& operator=(const PageHolder&) = delete;
  KrObjectList* get() const { return m_p; }
  KrObjectList* release() {
    KrObjectList* p = m_p;
    m_p = nullptr;
    return p;
  }

 private:
  KrObjectList* m_p;
};

}  // namespace

TextLoader* TextLoader::engineLoader() { return g_engineLoader; }

void TextLoader::release() {
  delete g_engineLoader;
  g_engineLoader = nullptr;
}

bool TextLoader::loadNext(const char* path, int32_t page, TextViewerPage* out) {
  if (g_engineLoader != nullptr) {
    // Another text asked for: the pages of the old one would be wrong.
    const char* held = g_engineLoader->m_path.latin1();
    if (path == nullptr || held == nullptr || std::strcmp(held, path) == 0) {
      return g_engineLoader->loadViewerPage(page, out);
    }
    release();
  }
  KwpSetProgress(0);
  TextLoader* loader = nullptr;
  try {
    loader = new TextLoader();
  } catch (const std::bad_alloc&) {
    loader = nullptr;
  }
  if (loader == nullptr) {
    setStatus(-1);
    return false;
  }
  g_engineLoader = loader;
  if (!loader->open(path)) {
    release();
    return false;
  }
  KrEngineContext* ctx = KrGetContext();
  if (ctx != nullptr && ctx->m_status.nProgress < 50) KwpSetProgress(50);
  if (!loader->loadViewerPage(page, out)) return false;
  if (ctx != nullptr) {
    if (ctx->m_status.nProgress < 80) KwpSetProgress(80);
    int32_t& status = ctx->m_status.nStatus;
    if (status != 1 && status != 32) status = 16;
  }
  return true;
}

bool TextLoader::loadViewerPage(int32_t page, TextViewerPage* out) {
  if (out != nullptr) *out = TextViewerPage();
  if (m_pRecords == nullptr) m_pRecords = new KrRecordView("");
  PageHolder holder(m_pRecords != nullptr ? new KrObjectList() : nullptr);
  if (holder.get() == nullptr) {
    setStatus(-1);
    return false;
  }
  holder.get()->width = kViewerPageWidth;
  holder.get()->height = kViewerPageHeight;
  // An open interrupted while paging finishes first.
  if (!m_bPaged && !pageMore()) {
    setStatus(-1);
    return false;
  }
  closeFile();
  if (!reopen()) {
    setStatus(-4);
    return false;
  }
  KwpAdvanceProgress(9);
  KwpCheckTimeSlice();

  int32_t pages = pageCount();
  int32_t length = 0;
  HeapBlock bytes(nullptr);
  if (pages > 0) {
    int32_t n = page < 1 ? 1 : page > pages ? pages : page;
    bytes.reset(readRange(m_pPageStarts[n - 1], m_pPageStarts[n], &length));
  } else {
    bytes.reset(readRange(0, 0, &length));
  }
  if (bytes.as<uint8_t>() == nullptr) {
    setStatus(-1);
    return false;
  }
  KwpAdvanceProgress(9);
  KwpCheckTimeSlice();
  const uint8_t* b = bytes.as<uint8_t>();
  // A stray zero byte in 8-bit text; in UTF-16 it is half of a unit.
  if (!m_bUtf16 && length >= 2 && b[0] == 0) {
    ++b;
    --length;
  }
  int32_t count = 0;
  HeapBlock units(toUnits(b, length, &count));
  if (units.as<uint16_t>() == nullptr) {
    setStatus(-1);
    return false;
  }
  uint16_t* u = units.as<uint16_t>();
  for (int32_t i = 0; i < count; ++i) {
    if (u[i] == 0) u[i] = 32;
  }
  if (count == 0) {
    u[0] = 32;
    count = 1;
  }
  if (!buildLineRecords(u, count, holder.get())) {
    setStatus(-1);
    return false;
  }
  m_pRecords->pageCount = pages > 0 ? pages : 1;
  holder.get()->pageCount = m_pRecords->pageCount;
  if (out != nullptr) {
    out->pRecordView = m_pRecords;
    out->pRecordDoc = holder.release();
  }
  return true;
}

bool TextLoader::buildLineRecords(const uint16_t* units, int32_t count, KrObjectList* page) {
  int32_t style = m_pRecords->findOrAddFont(KrFontEntry::plainText());
  if (style < 0) return false;
  uint16_t line[kViewerLineUnits + 2];
  int32_t n = 0;
  int32_t lineIndex = 0;
  int32_t widest = 0;
  int32_t lastTop = -1;
  auto flush = [&](bool mark) -> bool {
    if (mark) line[n++] = kLineEndMark;
    if (n > 0) {
      int32_t columns = 0;
      bool rtl = false;
      for (int32_t i = 0; i < n; ++i) {
        columns += line[i] >= 256 ? 2 : 1;
        rtl = rtl || isRightToLeftUnit(line[i]);
      }
      KrRunList* record = new KrRunList();
      if (record == nullptr) return false;
      record->x = kRecordLeft;
      record->y = kRecordTop + kRecordPitch * lineIndex;
      record->h = kRecordHeight;
      record->w = kColumnWidth * columns;
      record->index = static_cast<uint16_t>(style);
      record->rightToLeft = rtl ? 1 : 0;
      KrTextRun* run = record->appendRun();
      if (run == nullptr || !run->setUnits(line, n)) {
        delete record;
        return false;
      }
      run->fontIndex = static_cast<uint16_t>(style);
      if (!page->append(record)) return false;
      if (record->w > widest) widest = record->w;
      lastTop = record->y;
    }
    ++lineIndex;
    n = 0;
    return true;
  };
  for (int32_t i = 0; i < count; ++i) {
    uint16_t c = units[i];
    if (c == 13) continue;
    if (c == 10) {
      if (!flush(true)) return false;
      continue;
    }
    if (c == 9) {
      int32_t spaces = n + 3 <= kViewerLineUnits ? 3 : 1;
      for (int32_t k = 0; k < spaces; ++k) line[n++] = 32;
    } else {
      line[n++] = c;
    }
    if (n >= kViewerLineUnits && !flush(true)) return false;
  }
  if (n > 0 && !flush(false)) return false;
  if (!m_bLongPage && lastTop >= 0) {
    page->width = widest + kRecordLeft;
    page->height = lastTop + kRecordHeight;
  }
  return true;
}
