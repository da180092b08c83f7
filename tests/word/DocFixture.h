// A small Word 97 document built byte by byte for the reader's tests: a
// FIB, the pieces' text after it, and a table stream with a DOP, two bin
// tables, a font table and the piece table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "word/DocFib.h"

inline void Put16(std::vector<uint8_t>* b, size_t at, uint32_t v) {
  if (b->size() < at + 2) b->resize(at + 2);
  (*b)[at] = static_cast<uint8_t>(v);
  (*b)[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

// Where the fixture's FIB puts its sections (csw 14, cslw 22, 93 pairs).
constexpr size_t kRgLw = 34 + 28 + 2;
constexpr size_t kPairs = kRgLw + 88 + 2;
constexpr size_t kFibEnd = kPairs + 93 * 8 + 2;

struct Piece {
  std::string text;  // UTF-8 of Latin-1 characters (ASCII in the tables)
  bool compressed;
};

// A small Word 97 document: a FIB, the pieces' text after it, and a table
// stream with a DOP, two bin tables, a font table and the piece table.
struct DocFixture {
  std::vector<uint8_t> word;
  std::vector<uint8_t> table;

  void setPair(int32_t pair, uint32_t fc, uint32_t lcb) {
    Put32(&word, kPairs + pair * 8, fc);
    Put32(&word, kPairs + pair * 8 + 4, lcb);
  }

  explicit DocFixture(const std::vector<Piece>& pieces) {
    word.assign(kFibEnd, 0);
    Put16(&word, 0, 0xA5EC);
    Put16(&word, 2, 0xC1);
    Put16(&word, 10, 0x0200);  // "1Table"
    Put16(&word, 32, 14);
    Put16(&word, 34 + 28, 22);
    Put16(&word, kPairs - 2, 93);
    uint32_t cps = 0;
    std::vector<uint32_t> fcs;
    for (const Piece& p : pieces) {
      fcs.push_back(static_cast<uint32_t>(word.size()));
      for (char c : p.text) {
        word.push_back(static_cast<uint8_t>(c));
        if (!p.compressed) word.push_back(0);
      }
      cps += static_cast<uint32_t>(p.text.size());
    }
    Put32(&word, kRgLw + 12, cps);  // ccpText
    // DOP of 500 bytes at 0.
    table.assign(500, 0);
    setPair(DocFib::kDop, 0, 500);
    // Bin tables of one page each: two FCs and a page number.
    for (int32_t pair : {DocFib::kPlcfBteChpx, DocFib::kPlcfBtePapx}) {
      const uint32_t at = static_cast<uint32_t>(table.size());
      Put32(&table, at, 0);
      Put32(&table, at + 4, static_cast<uint32_t>(word.size()));
      Put32(&table, at + 8, 1);
      setPair(pair, at, 12);
    }
    // A font table of one entry: length byte 3, then 3 bytes.
    const uint32_t ffn = static_cast<uint32_t>(table.size());
    Put32(&table, ffn, 1);
    table.insert(table.end(), {3, 0xAA, 0xBB, 0xCC});
    setPair(DocFib::kSttbfFfn, ffn, 8);
    // The piece table: one Prc, then the Pcdt.
    const uint32_t clx = static_cast<uint32_t>(table.size());
    table.insert(table.end(), {1, 2, 0, 0x11, 0x22});
    const uint32_t n = static_cast<uint32_t>(pieces.size());
    table.push_back(2);
    Put32(&table, table.size(), 4 + 12 * n);
    uint32_t cp = 0;
    for (size_t i = 0; i <= n; ++i) {
      Put32(&table, table.size(), cp);
      if (i < n) cp += static_cast<uint32_t>(pieces[i].text.size());
    }
    for (size_t i = 0; i < n; ++i) {
      const size_t at = table.size();
      Put16(&table, at, 0);
      Put32(&table, at + 2, pieces[i].compressed ? (fcs[i] * 2) | 0x40000000u : fcs[i]);
      Put16(&table, at + 6, 0);
    }
    setPair(DocFib::kClx, clx, static_cast<uint32_t>(table.size()) - clx);
  }

  uint32_t clx() const {
    return static_cast<uint32_t>(word[kPairs + DocFib::kClx * 8]) |
           static_cast<uint32_t>(word[kPairs + DocFib::kClx * 8 + 1]) << 8;
  }
};

// A formatting page of one run [fc, fc + 100) whose record lies at the
// word offset, named by the bin table of `pair`; its page number.
inline uint32_t AddPage(DocFixture* f, int32_t pair, uint32_t fc, uint8_t crun, uint8_t word,
                        const std::vector<uint8_t>& record) {
  while (f->word.size() % 512 != 0) f->word.push_back(0);
  const uint32_t pn = static_cast<uint32_t>(f->word.size() / 512);
  std::vector<uint8_t> page(512, 0);
  Put32(&page, 0, fc);
  Put32(&page, 4, fc + 100);
  page[8] = word;  // the first entry's word offset (CHPX byte or BX's first byte)
  for (size_t i = 0; i < record.size() && 2u * word + i < 511; ++i) page[2 * word + i] = record[i];
  page[511] = crun;
  f->word.insert(f->word.end(), page.begin(), page.end());
  DocFib fib;
  fib.read(f->word.data(), static_cast<uint32_t>(f->word.size()), 0);
  const uint32_t at = fib.fc(pair);
  Put32(&f->table, at, fc);
  Put32(&f->table, at + 4, fc + 100);
  Put32(&f->table, at + 8, pn);
  return pn;
}

// A formatting page of runs: fcs[0..n] bound the n runs; records[k] is the
// k-th run's record (empty: none), at word offsets from 64 on. CHPX pages
// take one offset byte per run, PAPX pages 13.
inline void AddRuns(DocFixture* f, int32_t pair, const std::vector<uint32_t>& fcs,
                    const std::vector<std::vector<uint8_t>>& records) {
  while (f->word.size() % 512 != 0) f->word.push_back(0);
  const uint32_t pn = static_cast<uint32_t>(f->word.size() / 512);
  const uint32_t n = static_cast<uint32_t>(records.size());
  const uint32_t entry = pair == DocFib::kPlcfBteChpx ? 1 : 13;
  std::vector<uint8_t> page(512, 0);
  for (uint32_t k = 0; k <= n; ++k) Put32(&page, 4 * k, fcs[k]);
  uint32_t word = 64;
  for (uint32_t k = 0; k < n; ++k) {
    if (records[k].empty()) continue;
    page[4 * (n + 1) + entry * k] = static_cast<uint8_t>(word);
    for (size_t i = 0; i < records[k].size(); ++i) page[2 * word + i] = records[k][i];
    word += static_cast<uint32_t>((records[k].size() + 1) / 2) + 1;
  }
  page[511] = static_cast<uint8_t>(n);
  f->word.insert(f->word.end(), page.begin(), page.end());
  DocFib fib;
  fib.read(f->word.data(), static_cast<uint32_t>(f->word.size()), 0);
  const uint32_t at = fib.fc(pair);
  Put32(&f->table, at, fcs.front());
  Put32(&f->table, at + 4, fcs.back());
  Put32(&f->table, at + 8, pn);
}
