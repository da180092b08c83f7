// The host's slide manager: slide commands and slide properties sent as
// events (queued, run on the engine's side with their undo steps) and the
// exported slide queries.
//
// Event records (bytes not listed are 0):
//   1024 duplicate slide +4                1025 delete slide +4
//   1027 move slide +4 to position +8      1028 copy slide +4
//   1029 paste the copy after slide +4     1041 accepted, changes nothing
//   1039 background of slide +4: colour +8 (0x00BBGGRR)
//   1040 hidden flag of slide +4: +8 (0 shown, else hidden)
//   1031 notes of slide +8: +4 byte count n (even, at most 4,100), +12 n
//        bytes of UTF-16 units
//   1042 transition of slide +4 (0: every slide): +12 category and +16
//        option (their id; +8 the id for a category outside the table),
//        +20 duration, +24 advance on click, +28 advance after the time,
//        +32 the time
//   1044 delete animation +8 of slide +4
//   1045 move animation +8 of slide +4 to number +12
//   1026 a text box on the current slide
//   1032, 1033, 1036, 1037, 1049 slide pictures (1036: slide +4 drawn at
//        exactly +8 x +12 pixels)
// Taken and answered 0: 1035 (an object inserted on a slide: its slide-object
// step answers 0) and 1043 (adding an animation: named among the viewer's
// services, its record described nowhere).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/context/KrEngineContext.h"
#include "common/geometry/KrExport.h"

struct KrEngineCommand;
class KwpDoc;

// The open presentation (borrowed), or null.
KwpDoc* KrOpenPresentation();

// The host's animation record: sixteen words (1 slide, 2 effect number, 4
// effect code, 5 direction, 6-8 options, 9 category, 10 start, 11 and 12
// timings, 13 click number, 14 the target's object kind, 15 its id).
constexpr int kKrSlideAnimWords = 16;
// The transition record: effect, duration, advance on click (0 or 1), the
// advance time, advance after the time (0 or 1).
constexpr int kKrTransitionWords = 5;

bool KrIsSlideManagerEvent(uint16_t type);
// The byte size of the host's record of the type (0 for other types); the
// handler reads no further.
size_t KrSlideManagerEventSize(uint16_t type);
// Queues the event's command: 1, -261 when the queue refused it.
int32_t KrHandleSlideManagerEvent(void* event, KrEventProcessFn callback);
// Runs a queued slide-manager command: 1 done, 0 refused.
int32_t KrRunSlideManager(KrEngineCommand* command);

KR_BEGIN_C
// Answers for slides of the open presentation; another document or a slide
// it lacks answers the value in brackets.
KR_EXPORT_ATTR int32_t KrIsSlideHide_Editor(int32_t slide);              // [0]
KR_EXPORT_ATTR int32_t KrGetSlideLayout_Editor(int32_t slide);           // [0]
KR_EXPORT_ATTR int32_t KrGetSlideBackgroundColor_Editor(int32_t slide);  // [-1]
// Words of `record`: 1 slide, 2 transition id as stored, 3 and 4 its
// category and option (0 for ids the host has no name for), 5 duration in
// milliseconds, 6 advance on click, 7 advance after the time, 8 the time.
KR_EXPORT_ATTR int32_t KrGetSlideShowEffect_Editor(int32_t slide, int32_t* record);  // [0]
// The notes' length in UTF-16 units (a final paragraph end left out); 1
// when there are notes.
KR_EXPORT_ATTR int32_t KrGetSlideNoteStringLen_editor(int32_t* length, int32_t slide);  // [0]
// The notes into `buffer` (the length above plus one unit), terminated.
KR_EXPORT_ATTR int32_t KrGetSlideNoteString_Editor(uint16_t* buffer, int32_t slide);  // [0]
KR_EXPORT_ATTR int32_t KrGetSlideAnimationCount_Editor(int32_t slide, int32_t* count);  // [0]
// Effect n (1-based) of the slide into the record (words 0 and 3 and,
// without a target frame, 14 and 15 left as they were); 1 when found.
KR_EXPORT_ATTR int32_t KrGetSlideAnimation_Editor(int32_t slide, int32_t n, int32_t* record);  // [0]
// The slide's first `count` effects into `count` records; 0 when it has
// fewer.
KR_EXPORT_ATTR int32_t KrGetSlideAnimationList_Editor(int32_t slide, int32_t count, int32_t* records);  // [0]
// The notes' length in UTF-16 units, as KrGetSlideNoteStringLen_editor.
KR_EXPORT_ATTR int32_t KrGetSlideNoteStringLength(int32_t slide);  // [0]
// The notes as UTF-8 into `size` bytes (cut between characters,
// terminated); 1 when there are notes.
KR_EXPORT_ATTR int32_t KrGetSlideNoteString(char* buffer, int32_t size, int32_t slide);  // [0]
// The notes as terminated UTF-16, valid until the next call on this thread;
// null without notes.
KR_EXPORT_ATTR const uint16_t* KrGetSlideNoteStringEditor_Ex(int32_t slide);
// The slide's (1-based) transition into the record: 0; -1 without a
// presentation, -4 without a document, -5 for a slide it lacks.
KR_EXPORT_ATTR int32_t KrGetTransitionEffectInfo(int32_t slide, int32_t* record);
// The selected video's path (UTF-8 into 1,024 bytes) and screen rectangle,
// each answering the frame's index: [-1] outside a presentation; -1 when
// nothing is selected, -3 for several objects, -2 for a rectangle of
// something that is no video, 0 for a video whose file is not known. Only
// an answered index writes the rectangle and the path (an unanswered path
// reads as empty).
KR_EXPORT_ATTR int32_t KrGetSelectedVideoPath(char* path);
KR_EXPORT_ATTR int32_t KrGetSelectedVideoRect(int32_t* left, int32_t* top, int32_t* right,
                                              int32_t* bottom);
// The video touched at screen point (x, y) in the show: its rectangle and
// path as above; [0], and 0 when no video lies there.
KR_EXPORT_ATTR int32_t KrGetSlideShowVideoInfo(int32_t x, int32_t y, int32_t* left, int32_t* top,
                                               int32_t* right, int32_t* bottom, char* path);
KR_END_C
