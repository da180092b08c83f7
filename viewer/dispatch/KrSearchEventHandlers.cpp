// Handlers of the search, bookmark, hyperlink and bookclip events. Payload
// offsets are from the start of the payload; sizes are the 32-bit-target
// sizes (KrCommandSize widens them).
#include "viewer/screen/commands/KrGuiEventHandlers.h"
#include "viewer/events/KrGuiEventHandlers_p.h"
#include "viewer/events/KrGuiEventType.h"
#include "viewer/host/KrHostMessagePosters.h"
#include "viewer/screen/services/KrBookmarkEntries.h"
#include "viewer/screen/services/ViewerServices.h"

using namespace kr_handlers;

namespace {

const uint8_t* Field(const void* event, size_t offset) {
  return static_cast<const uint8_t*>(event) + offset;
}

}  // namespace

// Bookmark records (1,036 bytes): +4 the on/off argument (34), +8 the "all"
// flag and +12 the name (37). Code 12 (1,040 bytes): a byte, then the name.
int32_t KrHandleBookmark(void* event, KrEventProcessFn callback) {
  KrEngineContext* ctx = KrGetContext();
  const uint16_t type = EvType(event);
  if (!IsReady()) {
    if (type == KR_GUIEVENT_BOOKMARK_ONOFF) ctx->m_bBookmarkDisplay = Ev32(event, 4) != 0;
    return kNotReady;
  }
  if (ThumbnailBusy(ctx)) return kRefused;
  Command<1040> rec(12, type, callback);
  if (type == KR_GUIEVENT_BOOKMARK_ONOFF) {
    rec.u8(0, Ev32(event, 4) != 0 ? 1 : 0);
  } else if (type == KR_GUIEVENT_BOOKMARK_REMOVE) {
    rec.u8(0, static_cast<uint8_t>(Ev32(event, 8)));
    CopyText(rec.payload() + 1, 1026, Field(event, 12), 1024);
  } else if (type == KR_GUIEVENT_BOOKMARK_SAVE && Ev32(event, 4) == 1) {
    // Saved at once into the engine info file instead of queued; the host
    // still hears whether the save succeeded, as from the queued save.
    PostMessage17(rec.get(), KrSaveBookmarkPosition());
    return kNotQueued;
  }
  return rec.post();
}

// ISearchStart / ISetReplace record (292 bytes): +2 find text (128), +132,
// +136, +140 three options, +144 a fourth option, +148 the value that
// decides whether it is kept, +152 the replace mode (16-bit), +164 replace
// text (128).
//
// Code 13 outside workbooks (548 bytes): find text (256), three 16-bit
// options, the fourth option (kept only while the value after it is below
// 1), that value, the replace mode, and for modes 1 to 3 the replace text
// (256).
int32_t KrHandleSearch(void* event, KrEventProcessFn callback) {
  if (int32_t guard = GuardReadyNoThumb(); guard != kOk) return guard;
  Command<548> rec(13, EvType(event), callback);
  CopyText(rec.payload(), 256, Field(event, 2), 128);
  rec.u16(256, static_cast<uint16_t>(Ev32(event, 132)));
  rec.u16(258, static_cast<uint16_t>(Ev32(event, 136)));
  rec.u16(260, static_cast<uint16_t>(Ev32(event, 140)));
  const int32_t keep = Ev32(event, 148);
  if (keep < 1) rec.u16(262, static_cast<uint16_t>(Ev32(event, 144)));
  rec.i32(264, keep);
  const int32_t mode = Ev16(event, 152);
  rec.i32(268, mode);
  if (mode >= 1 && mode <= 3) CopyText(rec.payload() + 272, 256, Field(event, 164), 128);
  return rec.post();
}

// ISheetFindReplace record (504 bytes): +2 find text (128), +130 replace
// text (128), two 120-byte option blocks at +260 and +380, +500 an option.
// Code 13 in workbooks (768 bytes): find (256), replace (256), the two
// blocks and the option.
int32_t KrHandleSheetFindReplace(void* event, KrEventProcessFn callback) {
  if (int32_t guard = GuardReadyNoThumb(); guard != kOk) return guard;
  Command<768> rec(13, EvType(event), callback);
  CopyText(rec.payload(), 256, Field(event, 2), 128);
  CopyText(rec.payload() + 256, 256, Field(event, 130), 128);
  std::memcpy(rec.payload() + 512, Field(event, 260), 240);
  rec.i32(752, Ev32(event, 500));
  return rec.post();
}

// Event 593's record: +2 the text (128). Code 13 takes it as both the find
// and the replacement text: in workbooks the sheet record above with no
// format blocks and the option word 0; elsewhere the 548-byte record with
// replace mode 3 and the four options 0.
int32_t KrHandleSearchSameText(void* event, KrEventProcessFn callback, bool workbook) {
  if (int32_t guard = GuardReadyNoThumb(); guard != kOk) return guard;
  if (workbook) {
    Command<768> rec(13, EvType(event), callback);
    CopyText(rec.payload(), 256, Field(event, 2), 128);
    CopyText(rec.payload() + 256, 256, Field(event, 2), 128);
    rec.i32(752, 0);
    return rec.post();
  }
  Command<548> rec(13, EvType(event), callback);
  CopyText(rec.payload(), 256, Field(event, 2), 128);
  rec.i32(268, 3);
  CopyText(rec.payload() + 272, 256, Field(event, 2), 128);
  return rec.post();
}

// Find-word record (16 bytes): +2 a 16-bit flag, +4 the mode, +8 and +12 a
// point. Code 18 (24 bytes): the flag and the mode as 16 bits, the point.
int32_t KrHandleFindWord(void* event, KrEventProcessFn callback) {
  if (int32_t guard = GuardReadyNoThumb(); guard != kOk) return guard;
  Command<24> rec(18, EvType(event), callback);
  rec.u16(0, Ev16(event, 2));
  rec.u16(2, static_cast<uint16_t>(Ev32(event, 4)));
  rec.i32(4, Ev32(event, 8));
  rec.i32(8, Ev32(event, 12));
  return rec.post();
}

// Hyperlink record (20 bytes): +4 the mode, +8 and +12 a point, +16 a value.
// Code 20 (24 bytes): the mode and the value as 16 bits, then the point.
int32_t KrHandleHyperlink(void* event, KrEventProcessFn callback) {
  if (int32_t guard = GuardReadyNoThumb(); guard != kOk) return guard;
  Command<24> rec(20, EvType(event), callback);
  rec.u16(0, static_cast<uint16_t>(Ev32(event, 4)));
  rec.u16(2, static_cast<uint16_t>(Ev32(event, 16)));
  rec.i32(4, Ev32(event, 8));
  rec.i32(8, Ev32(event, 12));
  return rec.post();
}

// IApplyBookClip record (1,282 bytes): +2 clip name (256), +258 file path
// (1,024). Code 29 (1,292 bytes): the two texts.
int32_t KrHandleBookClip(void* event, KrEventProcessFn callback) {
  Command<1292> rec(29, EvType(event), callback);
  CopyText(rec.payload(), 256, Field(event, 2), 256);
  CopyText(rec.payload() + 256, 1024, Field(event, 258), 1024);
  return rec.post();
}

// IBookmarkEditor record (132 bytes): +2 mode (16-bit), +4 name (128).
// Code 531 (144 bytes): the mode, the name (up to 129 bytes).
int32_t KrHandleBookmarkEditor(void* event, KrEventProcessFn callback) {
  Command<144> rec(531, EvType(event), callback);
  rec.u16(0, Ev16(event, 2));
  CopyText(rec.payload() + 2, 130, Field(event, 4), 128);
  return rec.post();
}

// IHyperlinkEditor record (4,168 bytes): +2 text (2,083), +2085 target
// (2,083). Code 532 (4,180 bytes): the two texts.
int32_t KrHandleHyperlinkEditor(void* event, KrEventProcessFn callback) {
  Command<4180> rec(532, EvType(event), callback);
  CopyText(rec.payload(), 2083, Field(event, 2), 2083);
  CopyText(rec.payload() + 2083, 2083, Field(event, 2085), 2083);
  return rec.post();
}
