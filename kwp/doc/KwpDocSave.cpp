// The document's summary, its word count, and its writers: plain text (a
// UTF-16 little-endian file with a byte-order mark) and HTML (through the
// HTML writer the HTML layer installs).
//
// Plain-text file:
//   FF FE                       byte-order mark (an empty document writes
//                               nothing at all)
//   UTF-16LE code units         the body flow; every paragraph end (10) and
//                               line break (11) becomes 0x000D 0x000A, the
//                               final one is left out; text frames and the
//                               cells of tables anchored in the text stand
//                               in place of their object cell, any other
//                               object cell is one space
//
// The text goes to "<target>.qbk" first and replaces the target by one
// rename once it is complete: a failed save leaves the target as it was and
// no temporary file behind.
#include <cstdio>
#include <cstring>

#include "common/context/KibTry.h"
#include "common/text/KrCodePage.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrFile.h"
#include "common/context/KrSetErrorCode.h"
#include "common/services/KrSummaryInfo.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/base/KwpReaderHooks.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/base/KwpTimeSlice.h"

namespace {

// Frames anchored in frames anchored in ... end here (a cycle of anchors
// ends here too).
constexpr int32_t kMaxNesting = 32;
// Cells of one table that the writer visits at most.
constexpr int32_t kMaxCells = 1 << 20;
constexpr size_t kBufferBytes = 512;
// The error word of a save that an interruption broke off.
constexpr int32_t kSaveInterrupted = 0x4004;

bool IsTextFrameType(uint8_t type) {
  return type == kKwpFrameBody || type == kKwpFrameTextBox || type == kKwpFrameCell ||
         type == kKwpFrameNotes || type == kKwpFrameHeader || type == kKwpFrameFooter;
}

// The writer's state for one save: the buffer, the file and the last code.
class TextWriter {
 public:
  TextWriter(KwpDoc* doc, KrFile* file) : m_doc(doc), m_file(file) {}

  bool ok() const { return m_ok; }

  // The flow from `first` on.
  void flow(KwpLine* first, int32_t depth) {
    for (KwpLine* line = first; line != nullptr && m_ok; line = line->nextInFlow()) {
      KwpAdvanceProgress(5);
      KwpCheckTimeSlice();
      for (int32_t i = 0; i < line->getCount() && m_ok; ++i) cell(*line->getAt(i), depth);
    }
  }

  // Writes what is left, without a final CR LF after a paragraph end or a
  // line break. The result of the last write (true when nothing was left).
  bool finish() {
    if (!m_ok) return false;
    if ((m_last == 10 || m_last == 11) && m_used >= 4) m_used -= 4;
    return flush();
  }

 private:
  // The buffer is flushed before a cell, never inside one: the CR LF of a
  // paragraph end stays whole in the buffer, where finish can drop it.
  void put(uint16_t unit) {
    m_buffer[m_used++] = static_cast<uint8_t>(unit & 0xFF);
    m_buffer[m_used++] = static_cast<uint8_t>(unit >> 8);
  }

  bool flush() {
    if (m_used == 0) return m_ok;
    const int32_t n = static_cast<int32_t>(m_used);
    if (KrFileWrite(m_file, m_buffer, n) != n) m_ok = false;
    m_used = 0;
    return m_ok;
  }

  void cell(const KwpChar& c, int32_t depth) {
    if (m_used >= kBufferBytes && !flush()) return;
    const uint8_t kind = c.getKind();
    if (kind == kKwpCharObject) {
      KwpFrame* frame = m_doc->findFrameById(c.code);
      if (!flush()) return;
      if (frame != nullptr && depth < kMaxNesting && object(frame, depth + 1)) {
        m_last = 0;
        return;
      }
      put(0x20);
      m_last = 0x20;
      return;
    }
    if (!c.isText()) return;
    if (c.code == 10 || c.code == 11) {
      put(0x0D);
      put(0x0A);
    } else {
      put(c.code);
    }
    m_last = c.code;
  }

  // The text of a frame in place of its object cell: true when the frame
  // holds text (a text frame or a table).
  bool object(KwpFrame* frame, int32_t depth) {
    if (frame->m_nType == kKwpFrameTable) {
      KwpTable* table = frame->table();
      if (table == nullptr) return false;
      KwpCell* first = table->firstCell();
      int32_t steps = 0;
      for (KwpCell* c = first; c != nullptr && steps < kMaxCells && m_ok;
           c = c->nextCell(true), ++steps) {
        if (c->m_pFrame != nullptr) flow(KwpFrame::firstLine(c->m_pFrame), depth);
        if (c->nextCell(true) == first) break;
      }
      return true;
    }
    if (!IsTextFrameType(frame->m_nType)) return false;
    flow(KwpFrame::firstLine(frame), depth);
    return true;
  }

  KwpDoc* m_doc;
  KrFile* m_file;
  uint8_t m_buffer[kBufferBytes + 4];
  size_t m_used = 0;
  uint16_t m_last = 0;
  bool m_ok = true;
};

// The text as UTF-8 into a cleared 1,024-byte buffer, at most 1,023 bytes.
void ToUtf8(const KrString& s, char* out) {
  if (out == nullptr) return;
  std::memset(out, 0, 1024);
  if (s.length() <= 0) return;
  KrWideCharToMultiByte(kKrCodePageUtf8, reinterpret_cast<const uint16_t*>(s.unicode()), s.length(),
                        out, 1024);
  out[1023] = 0;
}

// UTF-8 (or, when it is none, the default code page) as a string; false for
// an empty result.
bool FromUtf8(const char* text, KrString* out) {
  if (text == nullptr) return false;
  const int32_t bytes = static_cast<int32_t>(std::strlen(text));
  if (bytes == 0) return false;
  uint16_t units[1025];
  int32_t n =
      KrMultiByteToWideChar(kKrCodePageUtf8, text, bytes > 1024 ? 1024 : bytes, units, 1025);
  if (n <= 0) n = KrMultiByteToWideChar(0, text, bytes > 1024 ? 1024 : bytes, units, 1025);
  if (n <= 0) return false;
  static_assert(sizeof(KrChar) == sizeof(uint16_t), "UTF-16 units");
  *out = KrString(reinterpret_cast<const KrChar*>(units), static_cast<uint32_t>(n));
  return true;
}

}  // namespace

int32_t KwpDoc::countWords(bool recount) {
  if (!recount) return m_nWordCount;
  int32_t words = 0;
  for (KwpLine* line = getFirstBodyLine(); line != nullptr; line = line->nextInFlow()) {
    bool inWord = false;
    for (int32_t i = 0; i < line->getCount(); ++i) {
      const KwpChar* c = line->getAt(i);
      const uint8_t kind = c->getKind();
      if (kind == kKwpCharObject) {
        const KwpFrame* frame = m_floatFrames.findById(c->code);
        if (frame != nullptr) {
          const int32_t paragraphs = frame->countParagraphs();
          if (paragraphs > 0) words += paragraphs;
        }
        continue;
      }
      if (!c->isText()) continue;
      if (c->isWordBreak(true)) {
        if (inWord) ++words;
        inWord = false;
      } else {
        inWord = true;
      }
    }
  }
  m_nWordCount = words;
  return words;
}

int32_t KwpDoc::getSummary(char* title, char* author, char* modifier, int32_t* page,
                           int32_t* words) {
  KrDocProperties* props = summaryProperties();
  const KrString none;
  ToUtf8(props != nullptr ? props->summary.title : none, title);
  ToUtf8(props != nullptr ? props->summary.author : none, author);
  ToUtf8(props != nullptr ? props->summary.lastAuthor : none, modifier);
  if (words != nullptr) *words = countWords(true);
  if (page != nullptr) *page = KrGetPageCount();
  return 1;
}

int32_t KwpDoc::setSummary(int32_t mask, const char* title, const char* author,
                           const char* modifier) {
  KrDocProperties* props = summaryProperties();
  bool titleOrAuthor = false;
  KrString text;
  if ((mask & 1) && title != nullptr) {
    titleOrAuthor = true;
    if (props != nullptr && FromUtf8(title, &text)) props->summary.title = text;
  }
  if ((mask & 2) && author != nullptr) {
    titleOrAuthor = true;
    if (props != nullptr && FromUtf8(author, &text)) props->summary.author = text;
  }
  if ((mask & 4) && modifier != nullptr && props != nullptr && FromUtf8(modifier, &text)) {
    props->summary.lastAuthor = text;
  }
  if (titleOrAuthor) {
    setModified(true);
  } else {
    m_state[2] &= static_cast<uint8_t>(~0x04);
  }
  return 1;
}

int32_t KwpDoc::writeLinesAsText(void* file, KwpLine* firstLine) {
  if (file == nullptr) return 0;
  TextWriter writer(this, static_cast<KrFile*>(file));
  writer.flow(firstLine, 0);
  const bool ok = writer.finish();
  KwpSetProgress(100);
  KwpCheckTimeSlice();
  return ok ? 1 : 0;
}

int32_t KwpDoc::saveAsText(const char* path) {
  if (path == nullptr || *path == 0) return 0;
  const size_t n = std::strlen(path);
  if (n + 5 > 1024) return 0;  // the temporary name must not be cut
  char temporary[1024];
  std::memcpy(temporary, path, n);
  std::memcpy(temporary + n, ".qbk", 5);
  KrEngineContext* ctx = KrGetContext();
  int32_t result = 0;
  KIB_TRY(ctx) {
    KwpAdvanceProgress(5);
    KwpCheckTimeSlice();
    m_hSaveFile = KrFileOpen(temporary, "wb+", 0, 0, 0);
    if (m_hSaveFile == nullptr) {
      m_nLoadStatus = -1;
    } else {
      bool written = true;
      if (!isEmpty()) {
        static const uint8_t kMark[2] = {0xFF, 0xFE};
        written = KrFileWrite(static_cast<KrFile*>(m_hSaveFile), kMark, 2) == 2;
        KwpAdvanceProgress(5);
        KwpCheckTimeSlice();
        if (written) written = writeLinesAsText(m_hSaveFile, getFirstBodyLine()) == 1;
      }
      KrFile* file = static_cast<KrFile*>(m_hSaveFile);
      m_hSaveFile = nullptr;
      if (KrFileClose(file) != 0) written = false;
      // One rename replaces the target only after the whole text is in.
      if (written && std::rename(temporary, path) == 0) {
        result = 1;
      } else {
        std::remove(temporary);
      }
    }
  }
  KIB_CATCH(failure) {
    if (m_hSaveFile != nullptr) {
      KrFileClose(static_cast<KrFile*>(m_hSaveFile));
      m_hSaveFile = nullptr;
    }
    std::remove(temporary);
    KrSetErrorCode(kSaveInterrupted);
    failure.release();
  }
  return result;
}

int32_t KwpDoc::saveMht(const char* path) {
  auto writer = KwpGetReaderHooks().htmlExport;
  return writer != nullptr && path != nullptr ? writer(this, path) : 0;
}

int32_t KwpDoc::saveAsHtml(const char* path) {
  auto writer = KwpGetReaderHooks().htmlExport;
  if (writer == nullptr || path == nullptr) return 0;
  // The continuous layout exports as it flows; the page layout exports its
  // floating frames at absolute positions and takes them back afterwards.
  if ((m_flags[3] & 0x40) != 0) return writer(this, path);
  toAbsolutePositions();
  int32_t result = 0;
  KrEngineContext* ctx = KrGetContext();
  KIB_TRY(ctx) { result = writer(this, path); }
  KIB_CATCH(failure) {
    fromAbsolutePositions();
    failure.release();
  }
  fromAbsolutePositions();
  return result;
}
