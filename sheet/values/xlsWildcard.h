// xlsWildcardFind: the sheet model's wildcard text search. "?" stands for
// one unit, "*" for any run of units (as short as the rest of the pattern
// allows), "~" takes the unit after it literally. The search runs the
// pattern as a set of states over the text once, so its time is the text's
// length times the pattern's, whatever the stars (no backtracking).
#pragma once

#include <cstdint>

// Searches `pattern` (m units) in `text` (n units) from `from` on: the
// first position a match starts at (the leftmost; of its matches the one a
// left-to-right trial with the shortest stars meets first), its length in
// *length, or -1 (then *length is n + 1). With `whole` the match must start
// at 0 and end at n. A pattern ending in a lone "~" matches nothing.
// Letters compare without regard to case when `caseless` (units whose high
// byte is 0).
int32_t xlsWildcardFind(const uint16_t* text, int32_t n, int32_t from, const uint16_t* pattern, int32_t m,
                        bool caseless, bool whole, int32_t* length);
