// The edit stage of a queued command for word-processor, slide and class-4
// documents, and the view-mode commands: one case per command code, each
// running one editing entry point and, when that reports success, telling
// the host what changed (the change message, then for most the standard
// answer). The editing entry points of this engine are the table below:
//
//   code          entry point                        kind
//   258-260       KrSetPageMode: web, print and page view  live
//   261           a new document: KrLoadDocumentForView    live
//   263, 264      undo, redo (the view's history)    live
//   272-283, 343  KrRunKeyCommand                    live
//   284           KrRunHidAction: pointer gestures   live
//   285-287, 336-338, 344  KrRunEditAction           live (clipboard answers 0)
//   62            KrEraseAllPen: every pen drawing   live
//   553           the margin-less (reading) view     live
//   302           delete the selected objects        live
//   1036          the slide picture at an exact size live
//   288           KrSelectAll                        live
//   301           text editing of the selected object live
//   514           caret show or hide                 live
//   515-518       KrRunCaretMark                     live
//   522           KrRedrawPageBitmap                 live
//   299, 310, 326 cell borders, fills and properties live
//   513, 569      create table, table template       live (0 done, 2 refused)
//   523, 524      the caret's cell or the whole table as the block  live (answers 1)
//   525-528, 546-548  rows, columns, merge, split, equal sizes     live
//   561           table style                        live
//   578-580       the table pen                      live
//   531           KrRunBookmarkEditor                live (bookmarks answer 0)
//   535           KrRunCaretEdit: a find or replace step  live
//   537           selection handle drag              live
//   538           insert a string                    live
//   564           KrTxtEnv                           live
//   562           the text-to-speech string: reading aloud  live
//   542           the slide-show parameters          live
//   585, 592      marking by pen, pen gestures       live
//   265-271, 289, 307, 313, 352, 520, 521, 565, 529, 530, 534, 544, 539, 560
//                 KrRunTextCommand (formatting, lists, letter case, memo view)  live
//   every other code of the table below              fixed 0
#include <cstdlib>
#include <cstring>

#include "common/context/KibTry.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/screen/commands/KrCommandPosters.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "graphics/shape/KrFrameFormatRecords.h"
#include "kwp/model/document/KwpDoc.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "viewer/dispatch/KrSearchControl.h"
#include "viewer/jobs/KrDocumentLoad.h"
#include "viewer/jobs/KrJobs.h"
#include "viewer/screen/commands/KrGuiEventHandlers.h"
#include "viewer/engine/KrEditEntries.h"
#include "viewer/engine/KrViewEntries.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/state/KrViewEntryNeeds.h"
#include "viewer/host/KrHostMessagePosters.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/slides/KrSlideManager.h"
#include "viewer/slides/KrSlideShowDriving.h"
#include "viewer/kwp/PaintKwpFormat.h"
#include "viewer/kwp/PaintKwpMarking.h"
#include "viewer/dispatch/PaintKwpPen.h"
#include "viewer/kwp/PaintKwpSpeech.h"
#include "viewer/kwp/PaintKwpObjects.h"
#include "viewer/kwp/PaintKwpTables.h"
#include "viewer/kwp/ViewerCaretQuery.h"
#include "thread/KrThreadManager.h"

using namespace kr_commands;

namespace {

KrEventProcessFn CallbackOf(const KrEngineCommand* command) { return command->pfnCallback; }

bool IsWordClass(const KrDocView* doc) {
  const int32_t cls = KrGetDocumentClass(doc);
  return cls == 1 || cls == 3;
}

void Change(const KrEngineCommand* command, int32_t event, int32_t code, int32_t value = 0,
            void* data = nullptr) {
  PostEngineCall(event, code, value, CallbackOf(command), data);
}

void Standard(const KrEngineCommand* command) { PostEngineCall5(command, 0, 0); }

size_t PayloadSize(const KrEngineCommand* command) {
  return command->nLength > kKrCommandPayloadOffset ? command->nLength - kKrCommandPayloadOffset : 0;
}

// A table command of the word processor under a recovery point; a
// command that unwound counts as refused (`refused`).
template <typename Fn>
int32_t RunTableCommand(KrDocView* doc, int32_t refused, Fn fn) {
  if (!IsWordClass(doc)) return refused;
  int32_t r = refused;
  if (KrWithRecoveryPoint([&] { r = fn(); }) != 0) return refused;
  return r;
}

// The texts of a find-and-replace step (command 535): two fields of 130
// UTF-16 units from payload byte 16, each read up to its terminator or its
// last unit.
constexpr size_t kStepTextUnits = 130;
constexpr size_t kStepFindText = 16, kStepReplaceText = kStepFindText + 2 * kStepTextUnits;

void ReadUnits(const KrEngineCommand* command, size_t offset, uint16_t* out) {
  for (size_t i = 0; i < kStepTextUnits; ++i) {
    const uint16_t u = Half(command, offset + 2 * i);
    if (u == 0) break;
    out[i] = u;
  }
}

// The change message then the standard answer.
void ChangeA(const KrEngineCommand* command, int32_t event, int32_t code, int32_t value = 0) {
  Change(command, event, code, value);
  Standard(command);
}

int32_t UndoRedo(KrDocView* doc, bool undo) {
  if (!IsWordClass(doc)) return 0;
  int32_t r = 0;
  const int32_t unwound = KrWithRecoveryPoint([&] { r = UndoRedo_KWP(doc, undo); });
  if (unwound != 0) return 0;
  if (r == 1) ViewerUpdateAfterEdit(doc, 1, 1);
  return r;
}

// The document's three undo words: whether undo and redo are possible and
// the number of steps (padded to the four words of a message block).
struct UndoWords {
  int32_t canUndo = 0;
  int32_t canRedo = 0;
  int32_t steps = 0;
  int32_t reserved = 0;
};

// The formatting, list, letter-case and memo-view commands: the painter's
// operation, then the view brought up to date with a new layout.
int32_t RunTextCommand(KrDocView* doc, KrEngineCommand* command) {
  KrStopFlaggedJob();
  int32_t r = 0;
  if (KrWithRecoveryPoint([&] { r = KrRunTextCommand(doc, command); }) != 0) return 0;
  if (r == 1) ViewerUpdateAfterEdit(doc, 1, 1);
  return r;
}

// The change message of a text command: its event and message code.
int32_t TextCommandEvent(uint16_t code, uint16_t origin) {
  if ((code >= 265 && code <= 271) || code == 520 || code == 521 || code == 565) return origin;
  return code;
}

int32_t TextCommandAnswer(uint16_t code) {
  if (code >= 265 && code <= 271) return 264;
  switch (code) {
    case 289: case 290: case 307: return 282;
    case 313: return 301;
    case 352: return 316;
    case 520: case 521: case 565: return 521;
    case 544: return 534;
    default: return code;  // 529, 530, 534, 539, 560
  }
}

// The new-document job (code 261, made by the INewDocument handler): the path
// (1,024 bytes), the open flags (16 bits at +1024), then the presentation
// mode, the width and the height (32 bits at +1028, +1032, +1036).
constexpr size_t kNewDocFlags = 1024;
constexpr size_t kNewDocMode = 1028;
constexpr size_t kNewDocWidth = 1032;
constexpr size_t kNewDocHeight = 1036;

// The old document closes and the job's file opens in its place; a view
// resized for the job's screen size tells the host that first.
void NewDocument(KrEngineCommand* command) {
  if (PayloadSize(command) < kNewDocHeight + 4) return;
  const uint8_t* payload = KrPayload(command);
  char path[1025] = {};
  std::memcpy(path, payload, 1024);
  const int32_t width = KrGetI32(payload, kNewDocWidth);
  const int32_t height = KrGetI32(payload, kNewDocHeight);
  KrCloseDocument();
  BeginRun();
  const int32_t answer = KrLoadDocumentForView(path, KrGetU16(payload, kNewDocFlags), width, height,
                                               KrGetI32(payload, kNewDocMode), 0, 0, 0, 0, 0);
  if (answer <= 0) return;
  if ((answer & 2) != 0) {
    struct {
      KrEngineCommand header;
      int32_t size[4];
    } resized = {};
    resized.header.nLength = sizeof resized;
    resized.header.nEventType = 44;
    resized.header.pfnCallback = command->pfnCallback;
    resized.size[0] = width;
    resized.size[1] = height;
    PostCommandMessage(&resized.header, 1);
  }
  PostEngineNotify(command, 512);
  Standard(command);
}

// The change message code of a slide command that succeeded; 0 for the
// commands that send none (the note's has its own text).
int32_t SlideChangeCode(uint16_t code) {
  switch (code) {
    case 1026: return 1026;
    case 1034: return 1034;
    case 1035: return 1032;
    case 1038: return 1034;
    case 1039: return 1038;
    case 1040: return 1039;
    case 1041: return 1040;
    case 1042: return 1042;
    case 1043: case 1044: case 1045: return code;
    case 1056: return 1047;
    default: return 0;
  }
}

}  // namespace

int32_t ProcessEngineEvent(KrEngineCommand* command) {
  if (command == nullptr) return 0;
  KrDocView* doc = KrGetDocument();
  const uint16_t code = command->nCode;
  const uint16_t origin = command->nEventType;
  const KrEventProcessFn callback = CallbackOf(command);
  switch (code) {
    case 256:
    case 257: {
      if (!IsWordClass(doc)) return 0;  // other documents: the view-mode commands
      // Leaving the mode with a new width and height takes the new screen
      // size first, so that the view is updated for it.
      const int32_t width = Word(command, 1);
      const int32_t height = Word(command, 2);
      if (code == 257 && width != 0 && height != 0) {
        StopSlot1UnlessLoading();
        KrStopFlaggedJob();
        if (width != KrGetScreenWidth() || height != KrGetScreenHeight()) {
          KrChangeScreenSize(width, height, 0, origin);
        }
      }
      KrStopFlaggedJob();
      const int32_t r = HandsPointer_ViewMode_KWP(doc, code == 256 ? 256 : 257, 0);
      ViewerUpdateAfterEdit(doc, 1, 1);
      if (r != 0) Standard(command);
      return 1;
    }
    case 258:
    case 259:
    case 260: {
      if (!IsWordClass(doc)) return 0;
      const int32_t r = KrSetPageMode(code, 0, 0);
      PostEngineNotify(command, code);
      if (r != 0) Standard(command);
      return 1;
    }
    case 261:
      NewDocument(command);
      return 1;
    case 263:
    case 264: {
      KrStopFlaggedJob();
      UndoWords words;
      const int32_t r = UndoRedo(doc, code == 263);
      UndoState_KWP(&words.canUndo, &words.canRedo, &words.steps);
      Change(command, code, code == 263 ? 262 : 263, 0, &words);
      if (r == 1) Standard(command);
      return 1;
    }
    case 308: {
      // One edit command: fixed 0 in this engine; the undo words follow as
      // for undo.
      UndoWords words;
      UndoState_KWP(&words.canUndo, &words.canRedo, &words.steps);
      return 1;
    }
    case 272: case 273: case 274: case 275: case 276: case 277: case 278: case 279:
    case 280: case 281: case 282: case 283: case 343: {
      const int32_t r = KrRunKeyCommand(code, Half(command, 0), Half(command, 4),
                                        static_cast<int8_t>(Byte(command, 6)),
                                        static_cast<int8_t>(Byte(command, 7)));
      if (r != 0) {
        const int32_t event = code == 343 ? 344 : code;
        ChangeA(command, event, code == 343 ? 314 : code - 7);
      }
      return 1;
    }
    case 284: {
      // The pointer action, x and y (16-bit), the key state, then the two
      // extra words.
      const int32_t action = static_cast<int16_t>(Half(command, 0));
      // A pointer action asked for the background work to stop first.
      if (KrHasModeFlags(0x2000)) {
        if (doc == nullptr || !doc->m_bLoading) KrStopWorkerThread(1, 2);
        KrStopWorkerThread(2, 2);
        KrSetModeFlags(0, 0x2000);
      }
      const int32_t status =
          KrRunHidAction(action, static_cast<int16_t>(Half(command, 2)), static_cast<int16_t>(Half(command, 4)),
                         Half(command, 6), Word(command, 4), Word(command, 5), command);
      if (status != 0) {
        Change(command, 284, 277, action);
        Standard(command);
        // The host follows the caret when the action left one on view.
        KrCaretInfo caret = {};
        caret.nFrameType = -1;
        if (doc != nullptr) ViewerGetCaretInfo(doc, &caret);
        if (caret.bCaret != 0) Change(command, 284, 540, action);
      }
      return 1;
    }
    case 285: case 286: case 287: case 336: case 337: case 338: case 344: {
      const int32_t r = KrRunEditAction(command);
      // The paste text the host handed over belongs to the command.
      if (code == 287 || code == 336 || code == 337 || code == 338) {
        void* text = nullptr;
        if (Fits(command, 8, sizeof text)) std::memcpy(&text, KrPayload(command) + 8, sizeof text);
        std::free(text);
      }
      if (r == 1) Standard(command);
      return 1;
    }
    case 288:
      if (KrSelectAll() == 1) {
        ChangeA(command, 288, 281);
        Change(command, 284, 540, 2);
      }
      return 1;
    case 301: {
      if (!IsWordClass(doc)) return 1;
      int32_t r = 0;
      KrWithRecoveryPoint([&] { r = EditObjectText_KWP(doc); });
      if (r != 0) {
        ViewerUpdateAfterEdit(doc, 1, 0);
        ChangeA(command, 301, 295);
      }
      return 1;
    }
    case 305:
      Change(command, 305, 299);
      return 1;
    case 322:
      Change(command, 322, 304);
      return 1;
    case 323:
      Change(command, 323, 305);
      return 1;
    case 324:
      Change(command, 324, 306);
      return 1;
    case 325:
      Change(command, 325, 307);
      return 1;
    case 327:
    case 328:
    case 329:
      Change(command, 327, 309);
      return 1;
    case 340: {
      // The shape-property record (from its byte 2 on) on the selected
      // frames; the view is brought up to date when one changed.
      KrShapePropertyRecord record;
      KrDecodeShapeProperty(KrPayload(command), PayloadSize(command), 2, &record);
      int32_t changed = 0;
      if (IsWordClass(doc)) {
        if (KrWithRecoveryPoint([&] { changed = KwpDoc::current() != nullptr
                                                    ? KwpDoc::current()->m_view.setFrameFormat(record)
                                                    : 0; }) != 0) {
          changed = 0;
        }
        if (changed == 1) ViewerUpdateAfterEdit(doc, 1, 1);
      }
      Change(command, 342, 312);
      if (changed == 1) Standard(command);
      return 1;
    }
    case 353:
      Change(command, 353, 321);
      return 1;
    case 354:
      Change(command, 354, 317);
      return 1;
    case 357:
      // The chart-style previews go to the host one by one; no answer follows.
      KrStopFlaggedJob();
      if (IsWordClass(doc)) KrWithRecoveryPoint([&] { GetChartThumbnail_KWP(doc, command); });
      return 1;
    case 512: {
      // A picture file (the path, 1,024 bytes, first) goes into the text;
      // the host's pixels and videos have no word-processor insertion.
      int32_t placed = 0;
      if (IsWordClass(doc) && Fits(command, 0, 1024)) {
        char path[1025] = {};
        std::memcpy(path, KrPayload(command), 1024);
        if (path[0] != 0) placed = InsertPictureFile_KWP(doc, path);
      }
      if (placed == 1) {
        PostEngineNotify(command, 513);
        Standard(command);
      } else {
        Change(command, 512, 513, -1);
      }
      return 1;
    }
    case 513:
    case 569: {
      // 0 done, 2 refused.
      int32_t r = 2;
      if (code == 513) {
        r = RunTableCommand(doc, 2, [&] {
          return CreateTable_KWP(doc, Half(command, 0), Half(command, 2), Word(command, 2),
                                 Word(command, 3));
        });
      } else {
        char text[513] = {};
        if (Fits(command, 0, 512)) std::memcpy(text, KrPayload(command), 512);
        r = RunTableCommand(doc, 0, [&] { return TableTemplate_KWP(doc, text); }) == 1 ? 0 : 2;
      }
      Change(command, code, code == 513 ? 514 : 568, r);
      if (r == 0) {
        // Made: the view shows the table, the host hears of the caret in it.
        ViewerUpdateAfterEdit(doc, 1, 1);
        Standard(command);
        Change(command, 284, 540, 2);
      }
      return 1;
    }
    case 299:
    case 310:
    case 326: {
      const uint8_t* payload = KrPayload(command);
      const size_t size = PayloadSize(command);
      const int32_t r = RunTableCommand(doc, 0, [&] {
        return code == 326 ? TableCellProperty_KWP(doc, payload, size)
                           : TableBorders_KWP(doc, code, payload, size);
      });
      if (r != 0) {
        ViewerUpdateAfterEdit(doc, 1, 1);
        if (code == 326) {
          Change(command, 326, 308);
        } else {
          Change(command, 296, 293);
        }
        Standard(command);
      }
      return 1;
    }
    case 525: case 526: case 527: case 528: case 546: case 547: case 548: {
      const int32_t r = RunTableCommand(doc, 0, [&] {
        return TableCellCommand_KWP(doc, code, Half(command, 0), Half(command, 2), Half(command, 4));
      });
      // The change message carries the result; the standard answer follows
      // a done command only.
      if (r != 0) {
        ViewerUpdateAfterEdit(doc, 1, 1);
        Change(command, code, code, r);
        if (r == 1) Standard(command);
      }
      return 1;
    }
    case 514: {
      if (!IsWordClass(doc)) return 1;
      int32_t r = 0;
      KrWithRecoveryPoint([&] { r = ShowCaret_KWP(doc, Byte(command, 0)); });
      if (r != 0) {
        ViewerUpdateAfterEdit(doc, 1, 0);
        Change(command, origin, 515);
      }
      return 1;
    }
    case 515: case 516: case 517: case 518:
      if (KrRunCaretMark(code, Half(command, 0)) != 0) ChangeA(command, code, code + 1);
      return 1;
    case 522:
      if (KrRedrawPageBitmap() != 0) ChangeA(command, 522, 522);
      return 1;
    case 523:
    case 524:
      // The entry answers 1 also when the cell operation is refused.
      if (IsWordClass(doc)) {
        if (RunTableCommand(doc, 0, [&] { return TableCellMode_KWP(doc, code); }) != 0) {
          ViewerUpdateAfterEdit(doc, 1, 0);
        }
        PostEngineNotify(command, 513);
        Standard(command);
      }
      return 1;
    case 531: {
      char name[130] = {};
      if (Fits(command, 2, 1)) {
        const size_t room = command->nLength - kKrCommandPayloadOffset - 2;
        std::memcpy(name, KrPayload(command) + 2, room < sizeof name - 1 ? room : sizeof name - 1);
      }
      if (KrRunBookmarkEditor(Half(command, 0), name) != 0) ChangeA(command, 531, 531, Half(command, 0));
      return 1;
    }
    case 535: {
      // The step's record: the operation (16 bits), the direction (word 2),
      // then the find and the replace text, UTF-16 in fields of 130 units.
      uint16_t find[kStepTextUnits + 1] = {};
      uint16_t replace[kStepTextUnits + 1] = {};
      ReadUnits(command, kStepFindText, find);
      ReadUnits(command, kStepReplaceText, replace);
      const int32_t r = KrRunCaretEdit(Half(command, 0), Word(command, 2), find, replace);
      if (r != 0) {
        Change(command, 535, 535, r);
        PostSheetEngineEvent(command, 535);
        Standard(command);
      }
      return 1;
    }
    case 537: {
      if (!IsWordClass(doc)) return 1;
      int32_t r = 0;
      KrWithRecoveryPoint([&] { r = DragSelectionHandle_KWP(doc, Word(command, 1), Word(command, 2), Word(command, 3)); });
      if (r != 0) {
        ViewerUpdateAfterEdit(doc, 1, 1);
        ChangeA(command, 537, 537);
      }
      return 1;
    }
    case 538: {
      KrStopFlaggedJob();
      if (!IsWordClass(doc)) return 1;
      char text[513] = {};
      if (Fits(command, 0, 512)) std::memcpy(text, KrPayload(command), 512);
      int32_t r = 0;
      KrWithRecoveryPoint([&] {
        r = InsertString_KWP(doc, Word(command, 129), text, Word(command, 130), Word(command, 131));
      });
      if (r != 0) {
        ViewerUpdateAfterEdit(doc, 1, 1);
        ChangeA(command, 538, 538);
      }
      return 1;
    }
    case 302: {
      // The selected objects go (a workbook's are the sheet processor's).
      if (!IsWordClass(doc)) return 1;
      KrStopFlaggedJob();
      int32_t r = 0;
      KrWithRecoveryPoint([&] { r = DeleteSelectedObjects_KWP(doc); });
      if (r == 1) ChangeA(command, 302, 296);
      return 1;
    }
    case 553: {
      // The margin-less (reading) view switches on (4) or off (0); -1 and
      // -2 changed nothing.
      if (KrGetDocumentClass(doc) != 1) return 1;
      int32_t r = -1;
      KrWithRecoveryPoint([&] { r = ViewerSetNoMarginView(doc, 0); });
      if (r == -1 || r == -2) return 1;
      ViewerUpdateAfterEdit(doc, 1, 0);
      if (r != 0) ChangeA(command, 553, 553);
      return 1;
    }
    case 62:
      // Every pen drawing of the document goes.
      if (KrEraseAllPen() == 1) ChangeA(command, 109, 56);
      return 1;
    case 545:
      KrStopFlaggedJob();
      KrMakePageThumbnail(command);
      return 1;
    case 562: {
      // The host's request word selects the chunk (the reading-aloud
      // flags); the chunk itself reaches the host as (57, 26).
      if (KrGetDocumentClass(doc) != 1) return 1;
      int32_t r = 0;
      KrWithRecoveryPoint([&] { r = ReadAloud_KWP(doc, Half(command, 0), callback, 0); });
      if (r != 0) {
        ViewerUpdateAfterEdit(doc, 1, 0);
        ChangeA(command, 562, 562);
      }
      return 1;
    }
    case 551:
      Change(command, 551, 551);
      return 1;
    case 561: {
      const int32_t r = RunTableCommand(doc, 0, [&] {
        return TableStyle_KWP(doc, Word(command, 1), Word(command, 2), Word(command, 3));
      });
      if (r != 0) ViewerUpdateAfterEdit(doc, 1, 1);
      Change(command, 561, 561);
      if (r != 0) Standard(command);
      return 1;
    }
    case 564:
      if (KrTxtEnv(Word(command, 1), Word(command, 2)) != 0) ChangeA(command, origin, 564);
      return 1;
    case 567:
    case 568:
      Change(command, code, code == 567 ? 566 : 567);
      return 1;
    case 576:
      Change(command, 576, 569, -1);
      return 1;
    case 577:
      Change(command, 577, 576, -1);
      return 1;
    case 578:
    case 579:
    case 580:
      KrStopFlaggedJob();
      if (RunTableCommand(doc, 0, [&] { return TableDrawMode_KWP(doc, code); }) != 0) {
        ChangeA(command, 580, 596);
      }
      return 1;
    case 542: {
      // The slide-show parameters: six words, a byte and the redraw flag
      // at +24 and +25, a word at +28.
      int32_t words[6];
      for (int i = 0; i < 6; ++i) words[i] = Word(command, i + 1);
      if (IsWordClass(doc)) SetSlideShowParams_KWP(doc, words, Byte(command, 24), Byte(command, 25), Word(command, 8));
      ChangeA(command, 542, 543);
      return 1;
    }
    case 585: {
      // Marking by pen: x1, y1, x2, y2.
      const int32_t r = IsWordClass(doc) ? MarkingByPen_KWP(doc, Word(command, 1), Word(command, 2),
                                                            Word(command, 3), Word(command, 4))
                                         : 0;
      Change(command, origin, 582);
      if (r == 1) Standard(command);
      return 1;
    }
    case 592: {
      // A pen gesture: its kind, x, y, x2, y2 and x3.
      const int32_t r = IsWordClass(doc) ? PenEditGesture_KWP(doc, Word(command, 1), Word(command, 2),
                                                              Word(command, 3), Word(command, 4),
                                                              Word(command, 5), Word(command, 6))
                                         : 0;
      Change(command, origin, 584);
      if (r == 1) Standard(command);
      return 1;
    }
    case 795:
    case 796:
    case 797: {
      int32_t data = code == 795 ? (Byte(command, 0) == 0 ? 1 : -1) : 0;
      Change(command, code == 795 ? 795 : code, code == 795 ? 795 : 796, -1, code == 795 ? &data : nullptr);
      return 1;
    }
    case 1024: case 1025: case 1027: case 1028: case 1029: case 1030:
    case 1039: case 1040: case 1041: case 1042: case 1044: case 1045:
    case 1026: case 1032: case 1033: case 1035: case 1036: case 1037: case 1043: case 1049:
    case 1034: case 1038: case 1056: {
      if (!IsWordClass(doc)) return 0;
      KrStopFlaggedJob();
      int32_t r = 0;
      // The exact-size slide picture is a flagged job while it is drawn.
      if (code == 1036) KrSetModeBits7_12_14(1);
      const int32_t unwound = KrWithRecoveryPoint([&] {
        r = code == 1034   ? KrRunSlideShow(command)
            : code == 1038 ? KrPlaySlideShow(command)
            : code == 1056 ? KrSyncSlideShowGL(command)
                           : KrRunSlideManager(command);
      });
      if (code == 1036) KrSetModeBits7_12_14(0);
      if (unwound != 0) return 0;
      // The screen shows the change (or the slide the show went to); slide
      // pictures change nothing on it.
      if (r == 1) {
        const bool picture = code == 1032 || code == 1033 || code == 1036 || code == 1037 || code == 1049;
        if (!picture) ViewerUpdateAfterEdit(doc, 1, 1);
        // The note's text goes back with its change message.
        if (code == 1030) Change(command, 1030, 1031, 0, const_cast<uint8_t*>(KrPayload(command)) + 8);
        // What changed, for the commands whose change the host is told of.
        const int32_t changed = SlideChangeCode(code);
        if (changed != 0) Change(command, origin, changed);
        // The standard answer follows only the commands whose host waits for
        // it: the new text box, the note's text, the show, its play, the
        // background colour and the slide command.
        if (code == 1026 || code == 1030 || code == 1034 || code == 1038 || code == 1039 || code == 1041) {
          Standard(command);
        }
        if (code == 1026) Change(command, 284, 540, 2);  // the caret is in the new box
      }
      return 1;
    }
    default:
      if (KrIsTextCommand(code)) {
        if (IsWordClass(doc) && RunTextCommand(doc, command) == 1) {
          ChangeA(command, TextCommandEvent(code, origin), TextCommandAnswer(code));
        }
        return 1;
      }
      // Fixed entry points (formats, tables, objects, slides) answer 0 and
      // send nothing.
      return 0;
  }
}
