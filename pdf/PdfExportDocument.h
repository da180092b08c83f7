// Export of the open document to a PDF file by the PDF writer (the file-list
// job). The writer is not part of this build: the stand-in writes nothing
// and answers 0.
#pragma once

#include <cstdint>

// Writes the open document as a PDF file at `path` with `pageCount` pages
// and `options`: 1 on success.
int32_t PdfExportDocument(const char* path, int32_t pageCount, int32_t options);
