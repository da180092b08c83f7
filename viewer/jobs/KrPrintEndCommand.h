// The end of a print job's thread: restores the print sizes and the engine
// setting and tells the host how many pages were printed.
#pragma once

#include <cstdint>

#include "viewer/jobs/KrThreadEndCommand.h"

struct KrPrintEndCommand : KrThreadEndCommand {
  // `header` is the 12-byte header of the command that started the job
  // (code and length, originating type, callback).
  KrPrintEndCommand(const void* header, int32_t sizeA, int32_t sizeB, int32_t engineSetting);
  void run() override;

  uint8_t m_header[16];  // the command header (16 bytes on 64-bit)
  int32_t m_nSizeA;
  int32_t m_nSizeB;
  int32_t m_nEngineSetting;
};
