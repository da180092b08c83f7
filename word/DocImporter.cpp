#include "word/DocImporter.h"

bool DocImporter::load(const char* path, int32_t pageSizeCode, int32_t pageLimit) { return false; }
