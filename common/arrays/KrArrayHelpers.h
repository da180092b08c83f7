// Small questions the common services ask of shared arrays.
#pragma once

class KrArray;

// True when a pointer array holds no whole entry (entries are pointer-sized).
bool KrPtrArrayIsEmpty(const KrArray& array);
