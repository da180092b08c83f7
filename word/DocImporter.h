// DocImporter: the parsed Word 97 document. It holds the "WordDocument" and
// table streams as bytes, the file information block and the table-stream
// structures text reading needs first: the piece table (which CP range of the
// text lies where in "WordDocument", 8-bit or UTF-16), the two bin tables of
// formatting pages and the font table. Every structure is read only when it
// lies wholly inside its stream; counts come from lengths and are checked
// before anything is allocated.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "word/DocFib.h"
#include "word/DocPcd.h"

class KrStorage;

class DocImporter {
 public:
  // Load statuses (the word-processor document's load status takes them).
  enum : int32_t {
    kStatusOk = 1,
    kStatusNoMemory = -1,    // or a stream shorter than it says, or a structure unreadable
    kStatusNoTable = -2,     // no "0Table"/"1Table" stream (Word 6 and 95 files too)
    kStatusBroken = -4,      // not a compound file, no "WordDocument", a missing core structure
    kStatusEncrypted = -5,   // encrypted, and no password held
  };

  DocImporter() = default;
  DocImporter(const DocImporter&) = delete;
  DocImporter& operator=(const DocImporter&) = delete;

  // Reads the streams of the compound file (borrowed) and parses them.
  bool readStreams(KrStorage* storage);
  // Parses the two streams given as bytes (taken over).
  bool parse(std::vector<uint8_t> wordDocument, std::vector<uint8_t> table);

  int32_t status() const { return m_status; }
  const DocFib& fib() const { return m_fib; }

  // The CP count of the main text.
  uint32_t mainTextLength() const { return m_fib.ccpText(); }
  // The characters of [cp, cp + count) as UTF-16, appended to `out`. Pieces
  // whose bytes lie outside "WordDocument" give nothing.
  void readText(uint32_t cp, uint32_t count, std::u16string* out) const;

  uint32_t pieceCount() const { return static_cast<uint32_t>(m_pieces.size()); }
  const DocPcd& piece(uint32_t i) const { return m_pieces[i]; }
  uint32_t pieceCp(uint32_t i) const { return m_pieceCps[i]; }
  uint32_t prcCount() const { return static_cast<uint32_t>(m_prcs.size()); }
  const std::vector<uint8_t>& prc(uint32_t i) const { return m_prcs[i]; }
  // n + 1 FC boundaries, then n page numbers.
  const std::vector<uint32_t>& chpxBins() const { return m_bteChpx; }
  const std::vector<uint32_t>& papxBins() const { return m_btePapx; }
  uint32_t chpxBinCount() const { return m_nBteChpx; }
  uint32_t papxBinCount() const { return m_nBtePapx; }
  uint32_t fontCount() const { return static_cast<uint32_t>(m_fonts.size()); }
  // The raw bytes of one font entry, its length byte first.
  const std::vector<uint8_t>& font(uint32_t i) const { return m_fonts[i]; }

  // Properties by position, through the 512-byte formatting pages (FKP) of
  // "WordDocument" the bin tables name. Each search loads the page holding
  // the run that contains fc and answers the FC where that run ends, or -1
  // when no readable page holds it. A page whose run count cannot fit its
  // 512 bytes is unreadable.
  int64_t findChpxRun(uint32_t fc);
  int64_t findPapxRun(uint32_t fc);
  // The character property list of the run found last: its bytes (inside
  // the loaded page) and size; null when the run has none.
  const uint8_t* chpxList(uint32_t* size) const;
  // The paragraph property record of the run found last: its style index
  // and the property list after it; null when the run has none.
  const uint8_t* papxList(uint16_t* istd, uint32_t* size) const;

 private:
  void setStatus(int32_t code, bool always = false);
  bool readTableStructures();
  bool readDop();
  bool readBinTable(int32_t pair, std::vector<uint32_t>* out, uint32_t* count);
  bool readFontTable();
  bool readPieceTable();
  // True when [fc, fc + lcb) lies inside the table stream.
  bool inTable(uint32_t fc, uint32_t lcb) const;
  // Shared search of the two bin tables: entry size 1 (CHPX) or 13 (PAPX).
  int64_t findRun(const std::vector<uint32_t>& bins, uint32_t entrySize, uint32_t fc, uint8_t* page,
                  int32_t* run);

  int32_t m_status = kStatusOk;
  DocFib m_fib;
  std::vector<uint8_t> m_word;
  std::vector<uint8_t> m_table;
  std::vector<uint32_t> m_bteChpx;
  std::vector<uint32_t> m_btePapx;
  uint32_t m_nBteChpx = 0;
  uint32_t m_nBtePapx = 0;
  std::vector<std::vector<uint8_t>> m_fonts;
  std::vector<std::vector<uint8_t>> m_prcs;
  std::vector<uint32_t> m_pieceCps;
  std::vector<DocPcd> m_pieces;
  uint8_t m_fkpChpx[512] = {};
  uint8_t m_fkpPapx[512] = {};
  int32_t m_iChpxRun = -1;
  int32_t m_iPapxRun = -1;
};
