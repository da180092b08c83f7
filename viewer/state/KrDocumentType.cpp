#include "viewer/state/KrDocumentType.h"

#include <cstring>

#include "common/context/KrEngineContext.h"
#include "common/context/KrFileSystem.h"
#include "viewer/state/KrContextAccess.h"

namespace {

struct ExtensionRow {
  const char* extension;
  int32_t type;
};

// Looked up in this order; ".ppt", ".pot" and ".pps" are decided before.
constexpr ExtensionRow kExtensions[] = {
    {".sms", kKrDocTypeWord},
    {".htm", kKrDocTypeWord},
    {".html", kKrDocTypeWord},
    {".mht", kKrDocTypeWord},
    {".mhtml", kKrDocTypeWord},
    {".doc", kKrDocTypeWord},
    {".dot", kKrDocTypeWord},
    {".hwp", kKrDocTypeWord},
    {".docx", kKrDocTypeWord},
    {".dotx", kKrDocTypeWord},
    {".rtf", kKrDocTypeWord},
    {".txt", kKrDocTypeWord},
    {".asc", kKrDocTypeWord},
    {".vcf", kKrDocTypeWord},
    {".vcd", kKrDocTypeWord},
    {".vcs", kKrDocTypeWord},
    {".vmg", kKrDocTypeWord},
    {".vnt", kKrDocTypeWord},
    {".xls", kKrDocTypeSheet},
    {".xlt", kKrDocTypeSheet},
    {".csv", kKrDocTypeSheet},
    {".pptx", kKrDocTypePresentationX},
    {".potx", kKrDocTypePresentationX},
    {".ppsx", kKrDocTypePresentationX},
    {".xlsx", kKrDocTypeSheetX},
    {".xltx", kKrDocTypeSheetX},
    {".pdf", kKrDocTypePdf},
    {".jpg", kKrDocTypeImage},
    {".jpeg", kKrDocTypeImage},
    {".bmp", kKrDocTypeImage},
    {".gif", kKrDocTypeImage},
    {".png", kKrDocTypeImage},
    {".tif", kKrDocTypeImage},
    {".tiff", kKrDocTypeImage},
    {".wmf", kKrDocTypeImage},
    {".emf", kKrDocTypeImage},
    {".wmz", kKrDocTypeImage},
    {".emz", kKrDocTypeImage},
    {".wbmp", kKrDocTypeImage},
    {".pcx", kKrDocTypeImage},
};

constexpr int32_t kFileFormatPptx = 20;

void lowerAscii(char* text) {
  for (; *text != '\0'; ++text) {
    if (*text >= 'A' && *text <= 'Z') *text = char(*text - 'A' + 'a');
  }
}

// The DRM service's extension of the protected content, as ".ext" in the
// 8-byte buffer; false when it has none that fits.
bool drmContentExtension(const char* path, char extension[8]) {
  char reported[64] = {};
  if (KrGetFileExtOnDRM(path, reported, 0) <= 0) return false;
  reported[sizeof reported - 1] = '\0';
  const char* text = reported[0] == '.' ? reported + 1 : reported;
  size_t length = std::strlen(text);
  if (length == 0 || length > 6) return false;
  extension[0] = '.';
  std::memcpy(extension + 1, text, length + 1);
  lowerAscii(extension);
  return true;
}

// The document record keeps no type field of its own: an open PPTX is told
// by the file format.
bool currentDocumentIsPptx() {
  return KrGetDocument() != nullptr && KrGetFileFormat() == kFileFormatPptx;
}

}  // namespace

bool KrGetFileExtensionLower(const char* path, char extension[8]) {
  if (path == nullptr) return false;
  const char* dot = std::strrchr(path, '.');
  if (dot == nullptr) return false;
  size_t length = std::strlen(dot);
  if (length > 7) return false;
  std::memcpy(extension, dot, length + 1);
  lowerAscii(extension);
  return true;
}

int32_t KrGetDocumentType(const char* path) {
  if (path == nullptr) return KrIsDocumentOpen() ? KrGetFileFormat() : kKrDocTypeUnknown;
  char extension[8];
  if (!KrGetFileExtensionLower(path, extension)) return kKrDocTypeUnknown;
  if (std::strcmp(extension, ".dm") == 0 || std::strcmp(extension, ".dcf") == 0 ||
      std::strcmp(extension, ".odf") == 0) {
    if (!drmContentExtension(path, extension)) return kKrDocTypeUnknown;
  }
  if (std::strcmp(extension, ".kmv") == 0) return kKrDocTypeUnknown;
  if (std::strcmp(extension, ".ppt") == 0 || std::strcmp(extension, ".pot") == 0 ||
      std::strcmp(extension, ".pps") == 0) {
    return currentDocumentIsPptx() ? kKrDocTypePresentationX : kKrDocTypePresentation;
  }
  for (const ExtensionRow& row : kExtensions) {
    if (std::strcmp(extension, row.extension) == 0) return row.type;
  }
  return kKrDocTypeUnknown;
}
