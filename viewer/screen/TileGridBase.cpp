/*
 * Destroying the grid clears it; deleteItem here leaves the item untouched.
 */
#include "viewer/screen/TileGridBase.h"

TileGridBase::~TileGridBase() { clear(); }

void TileGridBase::deleteItem(void*) {}
