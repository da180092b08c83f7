// Weak stand-ins for the operations of V6Needs.h: each answers as nothing
// was done. The area that provides the operation replaces it with its
// strong definition.
#include "viewer/screen/paint/V6Needs.h"

#define KR_NEED __attribute__((weak))

KR_NEED void ViewerMarkRedraw(KrDocView*, const KrRect&) {}
