// The free-form outline of an OfficeArt shape (the drawing layers of DOC,
// XLS and PPT files): the shape's vertices, path commands and guides, each
// the complex data of its property (an array header of count, count again
// and element size, then the elements), over the shape's coordinate box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/shape/KrShapeGeometryData.h"

class KrShape;

struct KrOfficeArtFreeFormData {
  const uint8_t* vertices = nullptr;  // property 0x145
  size_t verticesSize = 0;
  const uint8_t* segments = nullptr;  // property 0x146; none: one open line
  size_t segmentsSize = 0;
  const uint8_t* guides = nullptr;    // property 0x156
  size_t guidesSize = 0;
  int32_t geometry[4] = {0, 0, 21600, 21600};  // left, top, right, bottom (0x140-0x143)
};

// The outline as geometry records: the vertices, the path commands (runs of
// one command joined; without commands one open line through the vertices)
// and the guides. False (the lists untouched) when the vertices are missing
// or their array is refused (an element size the array may not have, or more
// elements than its data holds).
bool KrOfficeArtDecodeFreeForm(const KrOfficeArtFreeFormData& data,
                               std::vector<GeometryVertex>* vertices,
                               std::vector<GeometrySegment>* segments,
                               std::vector<GeometryGuide>* guides);

// Hands the shape the decoded outline over its coordinate box; false
// (nothing handed) as for KrOfficeArtDecodeFreeForm.
bool KrShapeSetOfficeArtFreeForm(KrShape* shape, const KrOfficeArtFreeFormData& data);
