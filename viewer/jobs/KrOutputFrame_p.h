// The shared frame of the save and the export jobs (KrSaveJob.cpp,
// KrOutputJobs.cpp): activity 16385 while the work runs and 16388
// afterwards, the progress fields set up (the report page is the page count
// plus one, the counter 100, the limit 0, the target -1); the work runs only once the engine's temporary folder is
// proven writable (a file "%s/test.test" made and removed), else the
// load-error word becomes -17 and nothing is written.
#pragma once

#include <cstdio>
#include <string>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "thread/KrThreadManager.h"
#include "viewer/screen/commands/KrCommandState.h"
#include "viewer/state/KrEngineTempFolder.h"

namespace kr_output {

constexpr int32_t kActivityRunning = 16385;
constexpr int32_t kActivityDone = 16388;

// The engine's temporary folder without its trailing slash; empty when
// there is none.
inline std::string TempFolder() {
  const char* folder = KrEngineTempFolder();
  std::string f = folder != nullptr ? folder : "";
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  return f;
}

// Whether a file can be made in the folder ("%s/test.test", removed again).
inline bool Writable(const std::string& folder) {
  char probe[1024 + 16];
  const int n = std::snprintf(probe, sizeof probe, "%s/test.test", folder.c_str());
  if (n <= 0 || static_cast<size_t>(n) >= sizeof probe) return false;
  std::FILE* f = std::fopen(probe, "wb");
  if (f == nullptr) return false;
  std::fclose(f);
  std::remove(probe);
  return true;
}

// The shared frame of the save and the export jobs: `work` runs once the
// temporary folder is proven writable. The job's result.
template <typename Work>
int32_t OutputFrame(Work work) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr) return 0;
  ctx->m_status.nActivity = kActivityRunning;
  ctx->m_nLoadError = 1;
  ctx->m_nPageCounter = 100;
  ctx->m_nPageLimit = 0;
  ctx->m_nPageTarget = -1;
  // The progress reports a page beyond the document's own: the job's.
  if (KrCommandState* state = KrCommandStateOf(ctx)) state->nReportPage = KrGetPageCount() + 1;
  // The host gets its turn before the long work when this thread's slice
  // is spent.
  KrCheckTimeSlice();
  int32_t result = 0;
  KIB_TRY(ctx) {
    const std::string folder = TempFolder();
    if (folder.empty()) {
      ctx->m_nLoadError = -17;
    } else if (!Writable(folder)) {
      // A temporary folder that cannot be written ends the job before
      // anything is written.
      ctx->m_nLoadError = -17;
    } else {
      result = work();
    }
  }
  KIB_CATCH(failure) {
    (void)failure;
    result = 0;
  }
  ctx->m_nPageLimit = ctx->m_nPageCounter;
  ctx->m_status.nActivity = kActivityDone;
  return result;
}

}  // namespace kr_output
