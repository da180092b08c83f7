// The engine around one HWP open benchmark: a screen, an environment, the
// fixed-width character measurer and the HWP reader installed (the heap is
// the caller's KrBenchHeap).
#pragma once

#include "common/context/KrEngineContext.h"
#include "hwp/HwpImporter.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/layout/KwpCharMeasurer.h"

class HwpBenchOpen {
 public:
  HwpBenchOpen() {
    KrEngineContext* context = KrGetContext();
    context->m_nCurScreenWidth = 800;
    context->m_nCurScreenHeight = 600;
    m_env = new KwpEnvState();
    context->m_pEnvState = m_env;
    KwpCharMeasurer::select(&m_measurer);
    HwpInstallReader();
  }
  ~HwpBenchOpen() {
    KwpCharMeasurer::select(nullptr);
    KrGetContext()->m_pEnvState = nullptr;
    delete m_env;
  }
  HwpBenchOpen(const HwpBenchOpen&) = delete;
  HwpBenchOpen& operator=(const HwpBenchOpen&) = delete;

 private:
  KwpEnvState* m_env;
  KwpCellMeasurer m_measurer;
};
