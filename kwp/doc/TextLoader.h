// TextLoader: brings a plain-text file into the word-processor document.
//
// One pass finds the encoding and cuts the source into fixed pages of at
// most 52 lines of at most 160 columns (m_pPageStarts, byte offsets); the
// document road then converts the text page group by page group (6 pages a
// slice) into lines of cells appended at the end of the body text. Paging
// reads the source in chunks of at most 1,000,000 bytes and a slice reads
// only its own pages, so a file is never held in memory whole.
//
// Both the paging and the slices stop at the time-slice checks
// (KwpTimeSlice.h); every step commits its counters before the next check,
// so the next call resumes after the last completed step and never converts
// a page twice.
//
// The viewer road shares the paging: the engine keeps one loader of its own
// (loadNext / release) and, for each page the host asks to see, builds a
// page list with one text record per line of that page only.
#pragma once

#include <cstdint>

#include "common/text/KrString.h"
#include "kwp/base/KwpObject.h"

struct KrFile;
class KrObjectList;
class KrRecordView;
class KwpDoc;

// What the viewer road hands out for a page: the loader's record view (kept
// by the loader), a zero word, and the page's record document (the caller's).
struct TextViewerPage {
  KrRecordView* pRecordView = nullptr;
  int32_t nReserved = 0;
  KrObjectList* pRecordDoc = nullptr;
};

class TextLoader : public KwpObject {
 public:
  static constexpr int32_t kPageLines = 52;
  static constexpr int32_t kLongPageLines = 54;
  // Viewer road: a line record holds at most this many code units.
  static constexpr int32_t kViewerLineUnits = 1024;
  static constexpr int32_t kViewerPageWidth = 11906;
  static constexpr int32_t kViewerPageHeight = 16838;
  static constexpr int32_t kLineColumns = 160;
  static constexpr int32_t kChunkBytes = 1000000;
  static constexpr int32_t kSlicePages = 6;

  TextLoader();
  ~TextLoader() override;
  TextLoader(const TextLoader&) = delete;
  TextLoader& operator=(const TextLoader&) = delete;

  // Stores the path, opens the source and pages it. False when the source
  // cannot be opened (engine status -4; -1 when no file object can be made)
  // or memory runs out. May stop at a time-slice check with the paging
  // incomplete: readSlice completes it first.
  bool open(const char* path);
  // Converts the next 6 pages into the document. 0 when the document is
  // complete or nothing is left, 1 when a slice went in, -1 when the source
  // cannot be read.
  int32_t readSlice(KwpDoc* doc);

  // Viewer road. Builds the records of `page` (from 1; clamped to the pages
  // there are). False (engine status -1) when memory runs out or the source
  // cannot be read. The record document in `out` is the caller's.
  bool loadViewerPage(int32_t page, TextViewerPage* out);
  // The engine's own loader: made and opened on the first call (or when the
  // path changes), then asked for `page`.
  static bool loadNext(const char* path, int32_t page, TextViewerPage* out);
  // Deletes the engine's loader.
  static void release();
  static TextLoader* engineLoader();

  // The source is the buffer (borrowed; it must outlive the loader) instead
  // of the file at the path. Set before open.
  void setMemorySource(const uint8_t* data, int32_t size);
  // The viewer's long-page option: 54 lines a page, and viewer pages keep
  // their full size. Set before open.
  void setLongPage(bool on) { m_bLongPage = on ? 1 : 0; }
  int32_t pageLines() const { return m_bLongPage ? kLongPageLines : kPageLines; }
  KrRecordView* recordView() const { return m_pRecords; }

  // Skip at the start (0, 2 or 3) and the encoding members, from the first
  // chunk.
  int32_t detectEncoding(uint8_t* buffer, int32_t length, bool lastChunk);
  // The detector's code page; 0 when it has no answer (a text under 50
  // bytes has one only where its bytes decide it).
  int32_t detectCodePage(const uint8_t* buffer, int32_t length);

  // Queries (the page count is one less than the page starts).
  int32_t pageCount() const { return m_nPageStarts > 0 ? m_nPageStarts - 1 : 0; }
  int32_t pageStart(int32_t i) const { return i >= 0 && i < m_nPageStarts ? m_pPageStarts[i] : -1; }
  int32_t size() const { return m_nSize; }
  bool isPaged() const { return m_bPaged != 0; }
  bool isComplete() const { return m_bPaged != 0 && m_nNextPage >= pageCount(); }
  int32_t nextPage() const { return m_nNextPage; }
  int32_t codePage() const { return m_nCodePage; }
  bool isUtf16() const { return m_bUtf16 != 0; }
  bool isUtf8() const { return m_bUtf8 != 0; }
  bool isBigEndian() const { return m_bBigEndian != 0; }

  // Column width of the character at `p` (bytes up to `end`); its byte length
  // in *outLength. Shared with the tests of the paging rules.
  int32_t charWidth(const uint8_t* p, const uint8_t* end, int32_t* outLength) const;

 private:
  // Scans chunks until the source is paged; each chunk is committed before
  // the time check that follows it.
  bool pageMore();
  void scanChunk(const uint8_t* data, int32_t length, int32_t chunkOffset, int32_t scanEnd,
                 bool lastChunk);
  bool appendPageStart(int32_t offset);
  // Reads [from, to) of the source into a new heap buffer (byte pairs
  // swapped for big-endian text), terminated; null on failure.
  uint8_t* readRange(int32_t from, int32_t to, int32_t* outLength);
  bool reopen();
  void closeFile();
  // The bytes as UTF-16 (a new KrMalloc block, zero units kept); the count
  // in *outCount. Null when memory runs out.
  uint16_t* toUnits(const uint8_t* bytes, int32_t length, int32_t* outCount);
  bool buildLineRecords(const uint16_t* units, int32_t count, KrObjectList* page);

  // ---- members, in the order of the record ----
  uint8_t m_bBigEndian;
  int32_t m_nSize;
  uint8_t m_bUtf16;
  uint8_t m_bUtf8;
  KrRecordView* m_pRecords;  // owned; made on the first viewer page
  KrString m_path;
  int32_t* m_pPageStarts;  // owned (KrMalloc)
  int32_t m_nPageStarts;
  int32_t m_nCodePage;  // detected for this source only; 0 until detected
  int32_t m_nLines;
  int32_t m_nColumns;
  int32_t m_bCarry;          // bytes of the last character beyond its chunk
  KrFile* m_pFile;           // owned
  const uint8_t* m_pMemory;  // borrowed: the source when it is held in memory
  int32_t m_nMemorySize;
  int32_t m_nNextPage;
  // Paging state.
  int32_t m_nPageCapacity;
  int32_t m_nScanPos;  // offset of the next character to scan
  int32_t m_nEnd;      // end of the text (an odd UTF-16 tail byte is left out)
  uint8_t m_bPaged;
  int32_t m_nProgressStep;
  uint8_t m_bLongPage;
};
