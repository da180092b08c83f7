// Fields of the view record used by the viewer's word-processor screen preparation, view modes, fit zoom, editing refresh.
#pragma once

#include <cstdint>

struct KrDocViewKwpFields {};
