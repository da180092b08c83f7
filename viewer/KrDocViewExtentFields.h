// Fields of the view record used by the viewer's page extents, scrolling.
#pragma once

#include <cstdint>

struct KrDocViewExtentFields {};
