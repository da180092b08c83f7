// Event macros: files of recorded GUI-event records. One process-wide
// manager keeps a recording file and a playback file; event 1568 drives it
// through B_EventMacro (open and close a recording, load and close a macro
// for playback, pause it, bind a macro with copies of the files its events
// name into a "_Bind/" folder beside it).
//
// Macro file (numbers little-endian):
//   0    255  environment text, zero-terminated
//   255  4    event count
//   then per event: record length n (4), a value carried unchanged (4), the
//   record (n bytes), and for pictures handed as pixels their pixel data
//   (width x height x bytes per pixel of the format) right after it:
//   type 342 with fill kind 3 and no picture path, type 512 with no path.
// Every length and size read from a file is checked against the record
// layouts, a cap and the bytes left before anything is allocated.
#pragma once

#include <cstdint>
#include <vector>

#include "common/context/KrEngineContext.h"

// The event-macro control record (type 1568).
struct KrMacroEvent {
  uint16_t type;
  uint16_t subtype;
  char szPath[1024];  // +4
  char szText[1024];  // +1028: the environment text or a folder
  int32_t nFlag;      // +2052
  uint8_t bPause;     // +2056
  uint8_t reserved[3];
};
static_assert(sizeof(KrMacroEvent) == 2060, "macro record layout");

class CEventMacroMgr {
 public:
  static constexpr int32_t kEnvironmentSize = 255;
  // The longest event record a macro file may hold, and the most pixel data
  // one event may carry.
  static constexpr uint32_t kMaxRecordSize = 64 * 1024;
  static constexpr uint64_t kMaxPointerData = 64ull * 1024 * 1024;

  static CEventMacroMgr& instance();

  // Closes both files and forgets the loaded events and the paths.
  void reset();
  // Opens a new recording file at `path` with the environment text: 1 when
  // the file is open for the events, else 0.
  int32_t RecordEvent_Immediate_FileOpen(const char* path, const char* environment);
  void closeRecording();
  bool recording() const { return m_pRecord != nullptr; }
  // Opens the macro at `path` for playback and loads its first event: 1, or
  // 0 (nothing open) for a missing, short or malformed file.
  int32_t LoadEvent_Immediate(const char* path);
  void closePlayback();
  void setPlaying(bool on) { m_bPlaying = on; }
  bool playing() const { return m_bPlaying; }
  // Writes a copy of the macro at `path` into "<its folder>_Bind/" with
  // copies of the files its events name (copy unit `unit`): 1, or 0.
  int32_t BindMacroUsingFiles(const char* path, int32_t unit);

  uint32_t eventCount() const { return m_nEventCount; }
  const std::vector<uint8_t>& currentEvent() const { return m_current; }
  const std::vector<uint8_t>& currentPointerData() const { return m_pointerData; }
  uint32_t currentValue() const { return m_nCurrentValue; }

 private:
  CEventMacroMgr() = default;
  bool loadEvent();

  void* m_pRecord = nullptr;  // platform file handles
  void* m_pPlay = nullptr;
  uint32_t m_nEventCount = 0;
  uint32_t m_nCurrentIndex = 0;
  int32_t m_nCountPosition = 0;
  char m_szPlayEnvironment[kEnvironmentSize + 1] = {};
  char m_szPlayPath[256] = {};
  char m_szRecordEnvironment[256] = {};
  char m_szRecordPath[256] = {};
  bool m_bPlaying = false;
  bool m_bState = false;
  uint32_t m_nLoadTime = 0;
  std::vector<uint8_t> m_current;
  std::vector<uint8_t> m_pointerData;  // kept beside the record (see the cpp)
  uint32_t m_nCurrentValue = 0;
  bool m_bHasPrevious = false;
  int32_t m_nPositions[3] = {-1, -1, -1};
};

// The event-macro control of event 1568: 1 or 0.
int32_t B_EventMacro(const void* record, KrEventProcessFn callback);
