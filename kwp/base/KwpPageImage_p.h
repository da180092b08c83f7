// The page's calls into the image code for its cached renderings.
#pragma once

class KrDib;

void KwpPageDeleteImage(KrDib* image);
// Copies src's pixels into dest (recreated at src's size and depth); false
// when either is missing or dest cannot be made.
bool KwpPageCopyImage(KrDib* dest, const KrDib* src);
// A new image holding a copy, or null.
KrDib* KwpPageCloneImage(const KrDib* src);
bool KwpPageImageHasPixels(const KrDib* image);
