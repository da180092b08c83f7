// The built-in list definitions the view's list commands apply: bullets of
// kinds 1-6 and numberings of kinds 11-17 (KwpNumbering::initBuiltin), kept
// by the document environment.
#pragma once

#include <cstdint>

class KwpNumbering;

// The built-in definition of the kind, null for another kind (or without
// an environment).
const KwpNumbering* KwpListPreset(int32_t kind);
