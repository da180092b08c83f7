/*
 * An array counts as empty while its size is below that of one pointer.
 */
#include "common/KrArrayHelpers.h"

#include "common/KrArray.h"

bool KrPtrArrayIsEmpty(const KrArray& array) { return array.size() < sizeof(void*); }
