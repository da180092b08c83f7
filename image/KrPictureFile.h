// A picture file read whole into memory for the documents' picture caches:
// bounded, and its kind told from its first bytes before the rest is read.
#pragma once

#include <cstdint>

struct KrImageInfo;

// The largest picture file the documents take from the host.
constexpr uint32_t kKrMaxPictureFileBytes = 64u << 20;

// The file's bytes (engine heap, the caller's) when it is a picture the
// engine draws, of at most maxBytes bytes and with a sane pixel size in its
// header (given in *info); null otherwise.
uint8_t* KrReadPictureFile(const char* path, uint32_t maxBytes, uint32_t* size, KrImageInfo* info);
