#include "tools/kmvhost/KmvScriptRun.h"

#include <string.h>
#include <unistd.h>

#include "tools/kmvhost/KmvExitStatus.h"
#include "tools/kmvhost/KmvSession.h"

std::string KmvEngineStatusText(int32_t status) {
  std::string what;
  switch (status) {
    case 0:
      what = "not done";
      break;
    case -256:
      what = "the engine has not started";
      break;
    case -257:
      what = "refused in the current state";
      break;
    case -258:
      what = "the engine is suspended";
      break;
    case -259:
      what = "not an event the engine takes";
      break;
    case -261:
      what = "the engine's queue refused it";
      break;
    case -20:
      what = "the cell does not take it (a formula that does not parse, or a text too long)";
      break;
    case -21:
      what = "the cell is part of an array formula: only its whole range can be changed";
      break;
    default:
      what = "not done";
      break;
  }
  return what + " (engine status " + std::to_string(status) + ")";
}

KmvScriptContext::~KmvScriptContext() {
  if (!m_password.empty()) explicit_bzero(&m_password[0], m_password.size());
}

KmvActionResult KmvScriptContext::send(void* record) {
  const int32_t status = m_session.sendAndSettle(record);
  if (status == 1) return KmvActionResult::done();
  return KmvActionResult::notDone(KmvEngineStatusText(status));
}

KmvActionResult KmvScriptContext::open(const std::string& path,
                                       const std::function<void(int)>& progress) {
  m_session.setPassword(m_password);
  if (!m_password.empty()) explicit_bzero(&m_password[0], m_password.size());
  m_password.clear();
  std::string message;
  const int status = KmvOpenDocument(m_session, path, progress, message);
  if (status != kKmvExitOk) return KmvActionResult::failed(path + ": " + message, status);
  return KmvActionResult::done();
}

int KmvRunScript(KmvScriptContext& context, const std::vector<KmvScriptStep>& steps,
                 const std::string& name, bool strict) {
  for (const KmvScriptStep& step : steps) {
    context.setStep(&step);
    const KmvActionResult result = step.action->run(context, step.args);
    std::fflush(context.out());
    if (result.status == KmvActionResult::kDone) continue;
    std::fprintf(stderr, "kmvhost: %s:%d: %s: %s\n", name.c_str(), step.line, step.action->name,
                 result.message.c_str());
    if (result.status == KmvActionResult::kFailed) return result.exitStatus;
    if (strict) return kKmvExitNotDone;
  }
  context.setStep(nullptr);
  return kKmvExitOk;
}

bool KmvScriptContext::reflowOn() const { return m_session.reflowView(); }

void KmvScriptContext::setReflowOn(bool on) { m_session.setReflowView(on); }
