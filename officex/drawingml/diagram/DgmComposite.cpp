#include "officex/drawingml/diagram/DgmLayoutDriver.h"

void DgmComposite::layout(DgmLayoutDriver& d, DgmLayoutNode* node, DgmSizeDriver* driver) {
  (void)d;
  (void)node;
  (void)driver;
}
