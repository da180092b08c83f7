// The bitmap transformer's drawing, done with AGG: pictures of 8, 16, 24
// and 32 bits (and a mask as opacity) scaled, turned and sheared into
// 8-bit planes and 16-, 24- and 32-bit pictures through the clip.
#pragma once

#include "image/KrBitmapTransformer.h"

// Installs the drawing as the image layer's bitmap transformer.
void KrInstallBitmapTransformer();
