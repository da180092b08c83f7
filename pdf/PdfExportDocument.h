// The file-list job's export to PDF (command 1542): the listed picture
// files become one PDF file, one picture a page (the writer's
// images-to-PDF).
#pragma once

#include <cstddef>
#include <cstdint>

// The file-list job's path list: `kPdfFileListMax` entries at most, each a
// path of `kPdfFileListEntryBytes` bytes, zero-filled after its text.
constexpr size_t kPdfFileListEntryBytes = 1024;
constexpr int32_t kPdfFileListMax = 50;

// Writes the PDF file at `path` from the `count` pictures of `list`: 1 on
// success; 0 (and the file at `path` as it was) otherwise.
int32_t PdfExportDocument(const char* path, int32_t count, const char* list);
