#include "hwp/HwpImporter.h"

HwpImporter* HwpImporter::Create(const char* path, int32_t flag) { return nullptr; }
