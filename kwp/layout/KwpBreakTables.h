// KwpBreakTables: the three line-breaking (kinsoku) tables of the text
// layout: stops that may stay at a line end, closing punctuation that may not
// begin a line, opening punctuation that may not end one. A table ends at its
// first 0 entry; the contents are fixed at start-up.
#pragma once

#include <cstdint>

class KwpBreakTables {
 public:
  static constexpr int32_t kTable1Size = 16;
  static constexpr int32_t kTable2Size = 32;
  static constexpr int32_t kTable3Size = 32;

  static bool inKinsokuTable1(uint16_t code);
  static bool inKinsokuTable2(uint16_t code);
  static bool inKinsokuTable3(uint16_t code);
  // The characters the usual East Asian line-breaking rules keep from the
  // start of a line (closing brackets and quotes, the ideographic comma and
  // full stop, full-width punctuation, iteration marks) and from its end
  // (opening brackets and quotes, currency signs), beyond the tables: the
  // rules documents laid out by Word's rules follow.
  static bool noLineStartCjk(uint16_t code);
  static bool noLineEndCjk(uint16_t code);
  // The ideographic comma and full stop and the full-width comma and full
  // stop: beside the closing punctuation of the second table, what hangs
  // past the margin under those rules.
  static bool hangsCjk(uint16_t code);
  // The first-table switch of the text-layout state (1 at start-up).
  static bool firstTableSwitch();
  static void setFirstTableSwitch(bool on);
};
