// The symbol-font face tests live with the fonts (the word-processor view
// draws bullets with them too); the importers above may include either.
#pragma once

#include "font/KrSymbolFonts.h"
