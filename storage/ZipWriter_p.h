// The writer's half of ZipClose.
#pragma once

#include <cstdint>

struct ZipArchive;

// Writes the central directory (once), releases the writer and the handle.
int32_t ZipWriterClose(ZipArchive* archive);
