// The save job of the host's save and PDF-export requests (command 262):
// the document saved by the target's extension inside the output frame.
#include <cstring>
#include <string>

#include "common/context/KrEngineContext.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrDocumentType.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/jobs/KrOutputFrame_p.h"
#include "viewer/dispatch/PaintKwpSave.h"
#include "viewer/screen/sheetpages/SheetPage.h"
#include "viewer/screen/print/SheetPrint.h"

using namespace kr_commands;

namespace {

std::string TargetPath(const KrEngineCommand* command) {
  std::string text;
  for (size_t i = 0; i < 1024 && Fits(command, i, 1); ++i) {
    const char c = static_cast<char>(KrPayload(command)[i]);
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

}  // namespace

int32_t KrSaveJob(KrEngineCommand* command) {
  KrEngineContext* ctx = KrGetContext();
  if (command == nullptr || ctx == nullptr) return 0;
  const std::string path = TargetPath(command);
  if (path.empty()) return 0;
  // A workbook exports its print pages here; its own saves go elsewhere.
  const bool sheetPdf = ViewerHasSheetDocument(ctx->m_pDocument) && KrIsPdfTarget(command);
  int32_t saved = kr_output::OutputFrame([&] {
    return sheetPdf ? SheetExportPdf(ctx->m_pDocument, path) : SaveDocument_KWP(ctx->m_pDocument, command);
  });
  if (ctx->m_nLoadError == -18) return -18;
  if (saved != 1) return saved;
  // The saved file becomes the current one, unless a document was exported
  // to PDF.
  const bool exported = KrGetDocumentType(path.c_str()) == 8 && KrGetDocumentType(nullptr) != 8;
  if (!exported) {
    std::strncpy(ctx->m_docOptions.szPath, path.c_str(), sizeof ctx->m_docOptions.szPath - 1);
  }
  return 1;
}
