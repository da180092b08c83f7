// SlidePlaceholder: the placeholder kind a slide frame takes from the
// placeholder type its reader found on the shape, and the PPTX reader's
// numbering of the `p:ph` types.
#pragma once

#include <cstdint>

// The PPTX reader's numbers of the placeholder types: 1 body, 2 chart,
// 3 clip art, 4 centred title, 5 diagram, 6 date, 7 footer, 8 header,
// 9 media, 10 object, 11 picture, 12 slide image, 13 slide number,
// 14 subtitle, 15 table, 16 title; 0 for a name it does not know. A `p:ph`
// without a type is an object placeholder (10).
int32_t SlidePptxPlaceholderType(const char* type);

// The frame's placeholder kind (0 none) of a binary presentation's
// placement type 1 to 26 or, with fromPptx, of a PPTX type 1 to 16; vertical
// picks the vertical body, object and title kinds of PPTX placeholders.
int32_t SlidePlaceholderCode(int32_t type, bool fromPptx, bool vertical);

// Whether a placeholder of that type is marked as one that invites content
// while empty (an object placeholder, and a picture placeholder without its
// picture).
bool SlidePlaceholderIsObject(int32_t type, bool fromPptx);
bool SlidePlaceholderIsPicture(int32_t type, bool fromPptx);
