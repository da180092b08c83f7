#include "viewer/state/KrEngineCommand.h"

void KrInitCommand(void* record, uint16_t code, uint16_t length, uint16_t eventType,
                   KrEventProcessFn callback) {
  std::memset(record, 0, length);
  auto* header = static_cast<KrEngineCommand*>(record);
  header->nCode = code;
  header->nLength = length;
  header->nEventType = eventType;
  header->nReserved = 0;
  header->pfnCallback = callback;
}
