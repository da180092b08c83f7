// The job room's calls through the hooks of KrJobs.h: each answers as
// nothing was done while its hook is not installed.
#pragma once

#include <cstdint>

#include "viewer/jobs/KrJobs.h"

namespace kr_job_hooks {

const KrDispatcherJobHooks& Dispatcher();
const KrEngineJobHooks& Engine();

template <typename Fn, typename... Args>
auto Call(Fn fn, Args... args) -> decltype(fn(args...)) {
  using Result = decltype(fn(args...));
  if (fn == nullptr) return Result();
  return fn(args...);
}

}  // namespace kr_job_hooks
