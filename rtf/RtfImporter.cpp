#include "rtf/RtfImporter.h"

bool RtfImporter::importFile(const char* path, int32_t pageLimit) { return false; }
