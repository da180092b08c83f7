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
