/*
 * Does nothing with page images: copying fails, cloning gives null, none has pixels.
 */
#include "kwp/KwpPageImage_p.h"

void KwpPageDeleteImage(KrDib* image) {}

bool KwpPageCopyImage(KrDib* dest, const KrDib* src) { return false; }

KrDib* KwpPageCloneImage(const KrDib* src) { return nullptr; }

bool KwpPageImageHasPixels(const KrDib* image) { return false; }
