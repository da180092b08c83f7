#include "viewer/dispatch/KrWorkbookEntry.h"

#include "common/context/KibTry.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"

using namespace kr_commands;

// The workbook entry: only for a workbook; a document that is not of the
// workbook class passes the view-mode, new-document, save and loading-step
// commands only.
int32_t KrWorkbookFrameEntry(KrEngineCommand* command, KrSheetEditResult* result) {
  if (!IsWorkbook() || command == nullptr) return 0;
  KrDocView* document = KrGetDocument();
  const uint16_t code = command->nCode;
  if (KrGetDocumentClass(document) != 2 && code != 256 && code != 261 && code != 262 && code != 1023) return 0;
  return ViewerHandleSheetEvent(document, command, result);
}

// The sheet save of commands 262 and 816: the workbook's answer in the
// first word of the result record (0 when the save raised a failure).
int32_t KrSheetSaveStep(KrEngineCommand* command, int32_t result[4]) {
  KrSheetEditResult answer = {{0, 0, 0}, nullptr};
  int32_t status = 0;
  if (KrWithRecoveryPoint([&] { status = KrWorkbookFrameEntry(command, &answer); }) != 0) {
    status = answer.words[0] = 0;
  }
  if (result != nullptr) {
    for (int i = 0; i < 3; ++i) result[i] = answer.words[i];
    result[3] = 0;
  }
  return status;
}

// The workbook's file operation of command 817 (the open from a stream).
int32_t KrSheetFileOperation(KrEngineCommand* command) {
  KrSheetEditResult answer = {{0, 0, 0}, nullptr};
  int32_t status = 0;
  if (KrWithRecoveryPoint([&] { status = KrWorkbookFrameEntry(command, &answer); }) != 0) return 0;
  return status;
}

