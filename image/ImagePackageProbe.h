// The picture probe of OOXML packages: the package layer (below this one)
// asks it whether a part's bytes start a known picture.
#pragma once

#include <cstdint>

struct OoxmlImageInfo;

// Kind, size and bit count of a picture in memory (a prefix may do); true
// when the bytes start one.
bool ImageProbePackagePart(const uint8_t* bytes, uint32_t size, OoxmlImageInfo* info);
// Installs ImageProbePackagePart as the packages' picture probe.
void ImageInstallPackageProbe();
