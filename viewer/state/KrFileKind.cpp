#include "viewer/state/KrFileKind.h"

#include <cstring>

#include "common/context/KrEngineContext.h"
#include "common/context/KrFileSystem.h"
#include "common/context/KrSetErrorCode.h"

namespace {

struct ExtensionRow {
  const char* extension;
  uint16_t kind;
  int8_t format;
};

// In the order of the lookup.
const ExtensionRow kExtensions[] = {
    {".kmv", kViewerKindOwn, 0},      {".ppt", kViewerKindSlide, 1},
    {".pot", kViewerKindSlide, 1},    {".pps", kViewerKindSlide, 1},
    {".doc", kViewerKindWord, 2},     {".dot", kViewerKindWord, 2},
    {".hwp", kViewerKindWord, 3},     {".xls", kViewerKindSheet, 5},
    {".xlt", kViewerKindSheet, 5},    {".pdf", kViewerKindPdf, 6},
    {".htm", kViewerKindWord, 7},     {".html", kViewerKindWord, 8},
    {".mht", kViewerKindWord, 9},     {".mhtml", kViewerKindWord, 10},
    {".sms", kViewerKindWord, 11},    {".txt", kViewerKindWord, 12},
    {".asc", kViewerKindWord, 12},    {".vcf", kViewerKindRecord, 13},
    {".vcd", kViewerKindRecord, 14},  {".vcs", kViewerKindRecord, 15},
    {".vmg", kViewerKindRecord, 16},  {".vnt", kViewerKindRecord, 17},
    {".docx", kViewerKindWord, 18},   {".dotx", kViewerKindWord, 18},
    {".xlsx", kViewerKindSheetX, 20}, {".xltx", kViewerKindSheetX, 20},
    {".pptx", kViewerKindSlideX, 19}, {".potx", kViewerKindSlideX, 19},
    {".ppsx", kViewerKindSlideX, 19}, {".jpg", kViewerKindImage, 21},
    {".jpeg", kViewerKindImage, 22},  {".bmp", kViewerKindImage, 23},
    {".gif", kViewerKindImage, 24},   {".png", kViewerKindImage, 25},
    {".wmf", kViewerKindImage, 28},   {".emf", kViewerKindImage, 29},
    {".rtf", kViewerKindWord, 39},    {".csv", kViewerKindSheet, 40},
};

ViewerFileKindState g_state;
int8_t g_fixedWidth = 0;

void setError(int32_t code) { KrSetErrorCode(code); }

bool isDrmWrapper(const char* ext) {
  return std::strcmp(ext, ".dm") == 0 || std::strcmp(ext, ".dcf") == 0 ||
         std::strcmp(ext, ".odf") == 0;
}

// The wrapped content's extension from the platform, in ext; false when the
// platform has none or it does not fit the 8-byte form.
bool drmExtension(const char* name, char ext[8]) {
  // The platform writes into a buffer of its own size; only a short,
  // terminated answer is taken.
  char reported[64] = {};
  if (KrGetFileExtOnDRM(name, reported, 0) == 0) return false;
  reported[sizeof reported - 1] = '\0';
  size_t n = std::strlen(reported);
  if (n == 0 || n > 7) return false;
  std::memcpy(ext, reported, n + 1);
  return true;
}

}  // namespace

ViewerFileKindState* ViewerGetFileKindState() { return &g_state; }

int32_t ViewerGetFileExtension(const char* name, char out[8]) {
  if (name == nullptr || out == nullptr) return 0;
  const char* dot = std::strrchr(name, '.');
  if (dot == nullptr) return 0;
  size_t n = std::strlen(dot);
  if (n > 7) return 0;
  for (size_t i = 0; i <= n; ++i) {
    char c = dot[i];
    out[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return 1;
}

int32_t ViewerFileFormatOfName(const char* name) {
  char ext[8] = {};
  if (ViewerGetFileExtension(name, ext) == 0) return -1;
  static const struct {
    const char* ext;
    int32_t format;
  } kFormats[] = {{".xls", 10},  {".xlsx", 19}, {".doc", 3}, {".ppt", 11},
                  {".docx", 15}, {".pptx", 20}, {".txt", 4}, {".note", 27}};
  for (const auto& f : kFormats) {
    if (std::strcmp(ext, f.ext) == 0) return f.format;
  }
  return -1;
}

int32_t ViewerClassifyFile(const char* name) {
  if (name == nullptr) {
    setError(-4);
    return 0;
  }
  char ext[8] = {};
  if (ViewerGetFileExtension(name, ext) == 0) {
    setError(-3);
    return 0;
  }
  if (isDrmWrapper(ext) && !drmExtension(name, ext)) {
    setError(-3);
    g_state.loadStatus = -3;
    return 0;
  }
  KrEngineContext* ctx = KrGetContext();
  if (ctx != nullptr) ctx->m_nMiscWords[1] = 100;  // picture-decoding percentage
  const ExtensionRow* hit = nullptr;
  for (const ExtensionRow& row : kExtensions) {
    if (std::strcmp(row.extension, ext) == 0) {
      hit = &row;
      break;
    }
  }
  if (hit == nullptr) {
    setError(-3);
    g_state.loadStatus = -3;
    return 0;
  }
  if (ctx != nullptr) {
    // The whole name, cut to the buffer.
    std::strncpy(ctx->m_docOptions.szPath, name, kKrPathSize - 1);
    ctx->m_docOptions.szPath[kKrPathSize - 1] = '\0';
    ctx->m_docOptions.nHostFormatCode = hit->format;
  }
  g_state.docKind = hit->kind;
  if (hit->kind == kViewerKindImage || hit->kind == kViewerKindRecord)
    g_state.imageOrRecordMarker = 2;
  return hit->kind;
}

void ViewerSetFixedWidth(int8_t on) { g_fixedWidth = on; }

int32_t ViewerIsFixedWidthWeb() {
  if (g_fixedWidth == 0) return 0;
  int32_t format = KrGetHostFormatCode();
  return format >= 7 && format <= 10 ? 1 : 0;
}
