#include "common/arrays/KrArrayHelpers.h"

#include "common/arrays/KrArray.h"

bool KrPtrArrayIsEmpty(const KrArray& array) { return array.size() < sizeof(void*); }
