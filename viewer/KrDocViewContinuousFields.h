// Fields of the view record used by the viewer's continuous layout, tile rendering, continuous events.
#pragma once

#include <cstdint>

struct KrDocViewContinuousFields {};
