// Fields of the view record used by the viewer's view painting, screen composition, rotation, document binding.
#pragma once

#include <cstdint>

struct KrDocViewPaintFields {};
