/*
 * Sets the defaults for note numbering and the separator, and adds up the space above a note area.
 */
#include "kwp/model/styles/KwpNoteSettings.h"

#include "common/geometry/KrMath.h"
#include "kwp/model/caret/KwpViewEnv.h"

void KwpNoteSettings::reset() {
  int32_t spacing = KwpViewEnv::current().noteSpacing;
  numberFormat = 0;
  markSwitch = 0;
  startNumber = 1;
  noteCount = 0;
  restartEachPage = 0;
  areaGap = spacing;
  separatorSwitch = 1;
  secondByte = 0;
  // An inch is 1440 twips or 25.4 mm; both are scaled by ten to stay in integers.
  separatorLength = KrMulDiv(50, 14400, 254);
  separatorGap = spacing;
  prefix = KrString();
  suffix = ")";
  separatorFrom = KrPoint();
  separatorTo = KrPoint();
  separatorThickness = 0;
}

int32_t KwpNoteSettings::noteHead() const {
  int32_t head = areaGap;
  if (separatorSwitch != 0) head += separatorGap + separatorThickness;
  return head;
}
