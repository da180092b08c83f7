// The picture of a package part as an entry of a document's picture cache.
#pragma once

#include <cstdint>

class KrString;
class OoxmlPackage;
class PictureCache;

// Takes the part's bytes through the package's source for it (a leading
// '/' is dropped) and lists them in the cache: the entry's id, 0 when the
// part is missing or its bytes are no picture the engine reads.
uint32_t OoxmlCachePartPicture(PictureCache* cache, OoxmlPackage* package, const KrString& partName);
