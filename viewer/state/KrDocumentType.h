// Classification of a file by its name extension into a document type. The
// codes are shared with the host, the viewer and the document loaders.
#pragma once

#include <cstdint>

#include "common/geometry/KrExport.h"

enum KrDocumentTypeCode : int32_t {
  kKrDocTypeUnknown = 0,
  kKrDocTypeWord = 1,
  kKrDocTypeSheet = 2,         // XLS family
  kKrDocTypePresentation = 4,  // PPT family
  kKrDocTypePdf = 8,
  kKrDocTypeImage = 16,
  kKrDocTypeSheetX = 4098,         // XLSX family: the XLS code + 4096
  kKrDocTypePresentationX = 4100,  // PPTX family: the PPT code + 4096
};

// The document type of the path by its extension (lower-cased, the dot
// included; the engine's own ".kmv" and every unknown extension give 0).
// Protected containers (.dm, .dcf, .odf) are typed by the extension the
// host's DRM service reports, 0 when it reports none. ".ppt", ".pot" and
// ".pps" give 4100 while a PPTX presentation is open. A null path answers the
// current file-format code while a document is open, else 0.
KR_EXPORT int32_t KrGetDocumentType(const char* path);

// The path's part from its last dot, lower-cased A-Z, into an 8-byte buffer:
// false when there is no dot or the part is longer than 7 characters.
bool KrGetFileExtensionLower(const char* path, char extension[8]);
