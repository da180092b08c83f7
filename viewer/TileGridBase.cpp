/*
 * Destruction runs clear(), while deleteItem here ignores its argument and releases nothing.
 */
#include "viewer/TileGridBase.h"

TileGridBase::~TileGridBase() { clear(); }

void TileGridBase::deleteItem(void*) {}
