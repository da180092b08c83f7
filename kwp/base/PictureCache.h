// The document's picture cache lives with the images.
#pragma once

#include "image/PictureCache.h"
