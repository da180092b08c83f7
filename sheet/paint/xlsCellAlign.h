// The horizontal alignment codes of a cell format, as the sheet painter
// reads them.
#pragma once

#include <cstdint>

enum : uint16_t {
  kAlignGeneral = 0,
  kAlignLeft = 1,
  kAlignCentre = 2,
  kAlignRight = 3,
  kAlignFill = 4,
  kAlignJustify = 5,
  kAlignCentreAcross = 6,
  kAlignDistributed = 7,
};

// The ways a text that does not fit runs on over the empty cells beside its
// own, in the columns' order: a text at the left of its cell runs on to the
// right, one at the right to the left, a centred one both ways (by the
// general rule a text stands at the left unless it starts with a
// right-to-left letter). On a right-to-left sheet the following columns lie
// to the left.
struct xlsTextRun {
  bool forward = false;   // into the following columns
  bool backward = false;  // into the columns before
};
inline xlsTextRun xlsTextRunOf(uint16_t hAlign, bool rtlText, bool rtlSheet) {
  if (hAlign == kAlignGeneral) hAlign = rtlText ? kAlignRight : kAlignLeft;
  const bool rightward = hAlign == kAlignLeft || hAlign == kAlignCentre || hAlign == kAlignCentreAcross;
  const bool leftward = hAlign == kAlignRight || hAlign == kAlignCentre;
  xlsTextRun run;
  run.forward = rtlSheet ? leftward : rightward;
  run.backward = rtlSheet ? rightward : leftward;
  return run;
}
