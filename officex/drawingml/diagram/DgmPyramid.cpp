#include "officex/drawingml/diagram/DgmLayoutDriver.h"

bool DgmPyramid::layout(DgmLayoutDriver& d, DgmLayoutNode* root, int32_t code) {
  (void)d;
  (void)root;
  (void)code;
  return false;
}
