// The hierarchy layout (organisation charts and trees) is not laid out by
// this engine yet: a root of this kind places nothing, and the diagram is
// drawn from the drawing its file carries.
#include "officex/drawingml/diagram/DgmLayoutDriver.h"

void DgmHierarchy::layout(DgmLayoutDriver& d, DgmLayoutNode* root, DgmSizeDriver* driver) {
  (void)d;
  (void)root;
  (void)driver;
}
