// Fields of the view record used by the viewer's view lifecycle, display modes, navigation, mode switch.
#pragma once

#include <cstdint>

struct KrDocViewLifecycleFields {};
