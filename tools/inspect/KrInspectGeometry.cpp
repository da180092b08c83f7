// inspect.sh geometry [--ooxml] PRESET WIDTH HEIGHT: the built outline of a
// preset for a box, the points in twips and the segment commands.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/shape/KrPresetGeometry.h"
#include "graphics/shape/KrShape.h"
#include "tools/inspect/KrInspectEngine.h"

namespace {

// The command value is the index into the table, so the names must stay in the order of the
// values: 0 is "none", 16 is "close", 19 is "noLine". A value of 20 or more gives "unknown"
// instead of reading past the end.
const char* commandName(uint16_t c) {
  static const char* const kNames[] = {
      "none",           "lineTo",         "curveTo",          "quadTo",    "moveTo", "angleEllipse",
      "angleEllipseTo", "angleEllipseCw", "angleEllipseToCw", "arc",       "arcTo",  "clockwiseArc",
      "clockwiseArcTo", "dmlArc",         "quadrantX",        "quadrantY", "close",  "end",
      "noFill",         "noLine"};
  return c < sizeof(kNames) / sizeof(kNames[0]) ? kNames[c] : "unknown";
}

}  // namespace

int main(int argc, char** argv) {
  bool ooxml = false;
  int arg = 1;
  // The leading word is optional, so the tool takes the same arguments with or without it.
  if (arg < argc && std::strcmp(argv[arg], "geometry") == 0) ++arg;
  if (arg < argc && std::strcmp(argv[arg], "--ooxml") == 0) {
    ooxml = true;
    ++arg;
  }
  if (argc - arg != 3) KrInspectFail("usage: geometry [--ooxml] PRESET WIDTH HEIGHT");
  KrInspectEngine engine;
  // strtol gives 0 for text that does not start with a number, so a mistyped argument is taken as
  // 0 and not refused.
  int32_t preset = static_cast<int32_t>(std::strtol(argv[arg], nullptr, 10));
  int32_t w = static_cast<int32_t>(std::strtol(argv[arg + 1], nullptr, 10));
  int32_t h = static_cast<int32_t>(std::strtol(argv[arg + 2], nullptr, 10));
  KrShape* shape = KrShape::create(preset, KrRect());
  if (shape == nullptr) return 1;
  // Set before the outline is built, so that the build below runs with the chosen source.
  shape->m_bOoxmlSource = ooxml ? 1 : 0;
  // A false result does not end the run: the points and segments the shape holds are still
  // printed, and the exit code stays 0.
  bool built = ShapeBuildOutline(shape, KrRect(0, 0, w, h));
  std::printf("preset %d %s box %d x %d: %s\n", preset, ooxml ? "DrawingML" : "legacy", w, h,
              built ? "built" : "nothing built");
  const KrTypedArray<KrPoint>& pts = shape->m_points;
  std::printf("points %u\n", pts.count());
  for (uint32_t i = 0; i < pts.count(); ++i) {
    std::printf("  %u: %d %d\n", i, pts.elementAt(i)->x, pts.elementAt(i)->y);
  }
  const KrTypedArray<GeometrySegment>& segs = shape->m_geometry.segments;
  std::printf("segments %u\n", segs.count());
  for (uint32_t i = 0; i < segs.count(); ++i) {
    std::printf("  %s %u\n", commandName(segs.elementAt(i)->command), segs.elementAt(i)->count);
  }
  delete shape;
  return 0;
}
