/*
 * Hands out one process-wide hook table, built on the first call.
 */
#include "kwp/KwpReaderHooks.h"

KwpReaderHooks& KwpGetReaderHooks() {
  static KwpReaderHooks hooks = {};
  return hooks;
}
