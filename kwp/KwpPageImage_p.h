// The page's calls into the image code for its cached renderings. The image
// class lands with the picture code; until then these have the smallest
// bodies (see KwpPageImage.cpp), and nothing in the model creates images.
#pragma once

class KrDib;

void KwpPageDeleteImage(KrDib* image);
// Copies src's pixels into dest; false when either is missing.
bool KwpPageCopyImage(KrDib* dest, const KrDib* src);
// A new image holding a copy, or null.
KrDib* KwpPageCloneImage(const KrDib* src);
bool KwpPageImageHasPixels(const KrDib* image);
