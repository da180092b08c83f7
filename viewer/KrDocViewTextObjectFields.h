// Fields of the view record used by the viewer's text-object painter, view copy, zoom rules.
#pragma once

#include <cstdint>

struct KrDocViewTextObjectFields {};
