// The random source of the random transition (effect 58): one replaceable
// function so that tests can fix the draw. The default seeds the C
// library's 48-bit generator with the time on every call.
#pragma once

#include <cstdint>

// A draw in 0..145; values 0 and 58 are drawn again.
using KwpTransitionRandomFn = int32_t (*)();
// Null restores the default.
void KwpSetTransitionRandom(KwpTransitionRandomFn fn);
