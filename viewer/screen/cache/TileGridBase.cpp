/*
 * Clears the pointer vector on destruction and frees no item itself.
 */
#include "viewer/screen/cache/TileGridBase.h"

TileGridBase::~TileGridBase() { clear(); }

void TileGridBase::deleteItem(void*) {}
