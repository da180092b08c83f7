// Layouts of the sheet event records that both the host's functions and
// the engine read at their field offsets.
#pragma once

#include <cstddef>
#include <cstdint>

// The filter command (event 795; 24 bytes on 32-bit targets, its two
// addresses pointer-sized here): +8 the column, +12 the flag, +16 the
// command text (a KrCStr the engine owns from the post on), then the
// callback descriptor {2, callback_AutoFilterCommand, 0}.
struct KrSheetFilterCommandEvent {
  uint16_t type;
  uint16_t reserved2;
  int32_t reserved4;
  int32_t nColumn;
  int32_t nFlag;
  void* pCommand;
  const void* pCallback;
};
static_assert(offsetof(KrSheetFilterCommandEvent, nColumn) == 8, "+8");
static_assert(offsetof(KrSheetFilterCommandEvent, pCommand) == 16, "+16");
static_assert(sizeof(void*) != 4 || sizeof(KrSheetFilterCommandEvent) == 24, "24 bytes on 32-bit targets");

// The callback descriptor of a filter command: three words, the second the
// address of the host's state callback.
struct KrSheetFilterCallback {
  int32_t nKind;  // 2
  void (*pfnState)(void* unused, int32_t* state);
  int32_t nZero;
};

// Event sizes the handlers copy.
constexpr size_t kKrSheetCommentEventSize = 1542;  // +2 u16 bytes, +4 text[1537]
constexpr size_t kKrSheetCommentTextSize = 1537;
constexpr size_t kKrSheetCellEditEventSize = 106;
constexpr size_t kKrSheetTextBoxEventSize = 1032;  // +2 text[1024], +1028 the flag
constexpr size_t kKrSheetHyperlinkEventSize = 4168;  // +2 text[2083], +2085 text[2083]
constexpr size_t kKrSheetHyperlinkTextSize = 2083;
constexpr size_t kKrSheetCondFormatEventSize = 172;  // the frame's kCondFormatInfoSize
