// The detector's recognisers, private to font/. Grouped in one header
// because they are small variations of four scoring methods: UTF-8/16/32,
// single-byte trigrams, multi-byte common characters and ISO-2022 escapes.
#pragma once

#include <cstdint>

#include "font/CharsetRecogniser.h"

// Builds the 41 recognisers, in evaluation order, into out (which holds
// CharsetDetector::kRecogniserCount slots). Answers the number built; fewer
// than all means an allocation failed (the built ones are the caller's).
int32_t CharsetCreateRecognisers(CharsetRecogniser** out);

// The trigram scorer of the single-byte recognisers, over the working bytes.
class TrigramScorer {
 public:
  // ngrams: exactly 64 codes, ascending; map: 256 bytes.
  TrigramScorer(const int32_t* ngrams, const uint8_t* map) : m_pNgrams(ngrams), m_pMap(map) {}
  int32_t score(const uint8_t* bytes, int32_t length);

 private:
  void add(int32_t mapped);
  void lookup(int32_t code);

  const int32_t* m_pNgrams;
  const uint8_t* m_pMap;
  int32_t m_nCode = 0;
  int32_t m_nPrevious = 0;
  int32_t m_nTrigrams = 0;
  int32_t m_nHits = 0;
};

// The multi-byte character iterator (over the raw bytes).
struct CharsetCharIterator {
  int64_t charValue = 0;
  int32_t index = 0;
  int32_t nextIndex = 0;
  bool error = false;
  bool done = false;

  // The next byte, or -1 (and done) past the end.
  int32_t nextByte(const DetectorInput* input);
};

// The table-driven fixed data of the recognisers, exposed for tests.
struct CharsetTablesView {
  const int32_t* englishNgrams;
  const int32_t* swedishNgrams;
  const int32_t* ibm424RtlNgrams;
  const uint16_t* commonShiftJis;  // 57
  const uint16_t* commonGb18030;   // 100
  const uint16_t* commonEucJp;     // 100
  const uint16_t* commonEucKr;     // 100
  const uint16_t* commonBig5;      // 96
  const uint8_t* latin1Map;
  const uint8_t* ibm424Map;
};
CharsetTablesView CharsetTables();
