// The end of a viewer job's thread: answers the host that the job is over
// (-1 when a close is pending, else 48).
#pragma once

#include <cstdint>

#include "viewer/jobs/KrThreadEndCommand.h"

struct KrViewEndCommand : KrThreadEndCommand {
  KrViewEndCommand(const void* header, uint8_t kind);  // kind 1, 2 or 3
  void run() override;

  uint8_t m_header[16];
  uint8_t m_nKind;
};
