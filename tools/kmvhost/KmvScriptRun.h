// What the actions of a script work with, and the replay of a script.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tools/kmvhost/KmvPages.h"
#include "tools/kmvhost/KmvScript.h"

class KmvEngine;
class KmvSession;

// A GUI-event record of the host's I* functions: zero-filled, its type set.
template <typename Record>
Record KmvClearedRecord(uint16_t type) {
  Record r;
  std::memset(&r, 0, sizeof r);
  r.type = type;
  return r;
}

// Little-endian fields of the raw records the actions send and read back.
inline void KmvPut16(uint8_t* r, size_t at, uint32_t v) {
  r[at] = static_cast<uint8_t>(v);
  r[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void KmvPut32(uint8_t* r, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) r[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}
inline int32_t KmvGet16(const uint8_t* r, size_t at) { return static_cast<int16_t>(r[at] | (r[at + 1] << 8)); }
inline int32_t KmvGet32(const uint8_t* r, size_t at) {
  return static_cast<int32_t>(r[at] | (r[at + 1] << 8) | (r[at + 2] << 16) | (static_cast<uint32_t>(r[at + 3]) << 24));
}

class KmvScriptContext {
 public:
  KmvScriptContext(KmvEngine& engine, KmvSession& session, const KmvPageSettings& pages,
                   std::FILE* out)
      : m_engine(engine), m_session(session), m_pages(pages), m_out(out) {}
  ~KmvScriptContext();  // wipes a password no open took
  KmvScriptContext(const KmvScriptContext&) = delete;
  KmvScriptContext& operator=(const KmvScriptContext&) = delete;

  KmvEngine& engine() { return m_engine; }
  KmvSession& session() { return m_session; }
  const KmvPageSettings& pages() const { return m_pages; }
  // Where actions print their answers (standard output).
  std::FILE* out() { return m_out; }
  // The step being run.
  const KmvScriptStep& step() const { return *m_step; }
  void setStep(const KmvScriptStep* step) { m_step = step; }

  // Hands a GUI-event record to the engine and steps the timer until it is
  // idle: done when the engine took the record (status 1), otherwise not
  // done with the engine's status in words.
  KmvActionResult send(void* record);
  // Opens a document (the password file's password, when one was given,
  // goes with the first open only); failed with the exit status of the
  // failure when it does not open.
  KmvActionResult open(const std::string& path,
                       const std::function<void(int pages)>& progress = nullptr);
  void setPassword(const std::string& password) { m_password = password; }
  // Whether the script has switched the open document to the reflow view.
  bool reflowOn() const;
  void setReflowOn(bool on);

 private:
  KmvEngine& m_engine;
  KmvSession& m_session;
  KmvPageSettings m_pages;
  std::FILE* m_out;
  const KmvScriptStep* m_step = nullptr;
  std::string m_password;
};

// The engine's GUI-event status in words ("refused in the current state").
std::string KmvEngineStatusText(int32_t status);

// Runs one step: not done, with what is wrong, when no document is open
// and the action needs one, or when the open document is of a kind the
// action does not work on; otherwise the action's own answer.
KmvActionResult KmvRunStep(KmvScriptContext& context, const KmvScriptStep& step);

// Replays the steps in order. An action the engine does not do prints its
// answer on stderr as "NAME:LINE: ACTION: ..." and the script goes on, or
// stops with kKmvExitNotDone when `strict`; a failed action stops the
// script with its exit status. Answers kKmvExitOk when every step ran.
int KmvRunScript(KmvScriptContext& context, const std::vector<KmvScriptStep>& steps,
                 const std::string& name, bool strict);
