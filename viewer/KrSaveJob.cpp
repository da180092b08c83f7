// The save job of the word-processor documents. The target's name chooses
// the writer: a name holding ".mht" is written as a web archive by the HTML
// exporter; the other writers are not built yet, so any other target
// answers 0 and nothing is written. An open PDF document is saved by the
// PDF viewer: the pages the record lists as a new document, or the whole
// document with its changes.
#include <cstdio>
#include <cstring>
#include <string>

#include "common/KibTry.h"
#include "common/KrEngineContext.h"
#include "html/HtmlExport.h"
#include "kwp/KwpDoc.h"
#include "pdf/PdfViewer.h"
#include "viewer/KrCommandCore_p.h"
#include "viewer/KrCommandSeams.h"
#include "viewer/KrEngineCommand.h"
#include "viewer/KrEngineTempFolder.h"

namespace {

constexpr size_t kPathField = 1024;

// The target path at the start of the payload, cut at the record's end.
std::string TargetPath(const KrEngineCommand* command) {
  std::string path;
  for (size_t i = 0; i < kPathField && kr_commands::Fits(command, i, 1); ++i) {
    const char c = static_cast<char>(KrPayload(command)[i]);
    if (c == 0) break;
    path.push_back(c);
  }
  return path;
}

// ".mht" anywhere in the name, ASCII letters folded.
bool NamesWebArchive(const std::string& path) {
  static const char kMark[] = ".mht";
  for (size_t at = 0; at + 4 <= path.size(); ++at) {
    size_t i = 0;
    for (; i < 4; ++i) {
      char c = path[at + i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != kMark[i]) break;
    }
    if (i == 4) return true;
  }
  return false;
}

// Whether a file can be made in the engine's temporary folder.
bool TempFolderWritable(const char* folder) {
  const std::string probe = std::string(folder) + "test.test";
  std::FILE* f = std::fopen(probe.c_str(), "wb");
  if (f == nullptr) return false;
  std::fclose(f);
  std::remove(probe.c_str());
  return true;
}

}  // namespace

int32_t KrSaveJob(KrEngineCommand* command) {
  KrEngineContext* context = KrGetContext();
  if (command == nullptr || context == nullptr) return 0;
  const std::string path = TargetPath(command);
  if (path.empty()) return 0;
  const char* temp = KrEngineTempFolder();
  if (temp == nullptr) {
    context->m_nLoadError = -17;
    return 0;
  }
  if (!TempFolderWritable(temp)) return 0;
  if (kr_commands::IsPdf()) {
    // The record's page list: the count at +5128, the numbers from +1032.
    int32_t count = kr_commands::Fits(command, 5128, 4) ? KrGetI32(KrPayload(command), 5128) : 0;
    if (count < 0 || count > 1024 || !kr_commands::Fits(command, 1032, size_t(count) * 4)) count = 0;
    int32_t pages[1024];
    for (int32_t i = 0; i < count; ++i) pages[i] = KrGetI32(KrPayload(command), 1032 + 4 * size_t(i));
    return PdfViewerSave(path.c_str(), pages, count);
  }
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || !NamesWebArchive(path)) return 0;
  int32_t saved = 0;
  KIB_TRY(context) { saved = HtmlExporter::exportToTempFile(path.c_str(), doc, nullptr); }
  KIB_CATCH(failure) {
    (void)failure;
    saved = 0;
  }
  return saved == 1 ? 1 : 0;
}
