// The built-in styles that follow "Standard" are defined by layout; until
// layout lands the sheet holds "Standard" alone.
#include "kwp/KwpStyleSheet.h"

void KwpStyleSheet::addBuiltinStyles() {}
