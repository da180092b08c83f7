// Fields of the view record used by the viewer's tile grid, page frame and object drawing helpers.
#pragma once

#include <cstdint>

struct KrDocViewTileFields {};
