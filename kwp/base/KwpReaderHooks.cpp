/*
 * Creates the shared reader table on first use, every entry null.
 */
#include "kwp/base/KwpReaderHooks.h"

KwpReaderHooks& KwpGetReaderHooks() {
  static KwpReaderHooks hooks = {};
  return hooks;
}
