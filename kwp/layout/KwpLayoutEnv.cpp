/*
 * Builds the one shared workspace on first use.
 */
#include "kwp/layout/KwpLayoutEnv.h"

namespace {

KwpLayoutEnv& instance() {
  static KwpLayoutEnv env;
  return env;
}

}  // namespace

KwpLayoutEnv& KwpLayoutEnv::current() { return instance(); }

// Assigns in place, so references already held stay valid.
void KwpLayoutEnv::resetCurrent() { instance() = KwpLayoutEnv(); }
