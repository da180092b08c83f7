#include "graphics/shape/KrShapeRecords.h"

#include <cstring>

namespace {

int32_t indexOf(const char* const* names, int32_t count, const char* name) {
  if (name == nullptr) return 0;
  for (int32_t i = 0; i < count; ++i) {
    if (std::strcmp(names[i], name) == 0) return i + 1;
  }
  return 0;
}

const char* const kBevels[] = {"angle",        "artDeco", "circle", "convex",
                               "coolSlant",    "cross",   "divot",  "hardEdge",
                               "relaxedInset", "riblet",  "slope",  "softRound"};
const char* const kMaterials[] = {"clear",
                                  "dkEdge",
                                  "flat",
                                  "legacyMatte",
                                  "legacyMetal",
                                  "legacyPlastic",
                                  "legacyWireframe",
                                  "matte",
                                  "metal",
                                  "Plastic",
                                  "powder",
                                  "softEdge",
                                  "softmetal",
                                  "translucentPowder",
                                  "warmMatte"};
const char* const kCameras[] = {"isometricBottomDown",
                                "isometricBottomUp",
                                "isometricLeftDown",
                                "isometricLeftUp",
                                "isometricOffAxis1Left",
                                "isometricOffAxis1Right",
                                "isometricOffAxis1Top",
                                "isometricOffAxis2Left",
                                "isometricOffAxis2Right",
                                "isometricOffAxis2Top",
                                "isometricOffAxis3Bottom",
                                "isometricOffAxis3Left",
                                "isometricOffAxis3Right",
                                "isometricOffAxis4Bottom",
                                "isometricOffAxis4Left",
                                "isometricOffAxis4Right",
                                "isometricRightDown",
                                "isometricRightUp",
                                "isometricTopDown",
                                "isometricTopUp",
                                "legacyObliqueBottom",
                                "legacyObliqueBottomLeft",
                                "legacyObliqueBottomRight",
                                "legacyObliqueFront",
                                "legacyObliqueLeft",
                                "legacyObliqueRight",
                                "legacyObliqueTop",
                                "legacyObliqueTopLeft",
                                "legacyObliqueTopRight",
                                "legacyPerspectiveBottom",
                                "legacyPerspectiveBottomLeft",
                                "legacyPerspectiveBottomRight",
                                "legacyPerspectiveFront",
                                "legacyPerspectiveLeft",
                                "legacyPerspectiveRight",
                                "legacyPerspectiveTop",
                                "legacyPerspectiveTopLeft",
                                "legacyPerspectiveTopRight",
                                "obliqueBottom",
                                "obliqueBottomLeft",
                                "obliqueBottomRight",
                                "obliqueLeft",
                                "obliqueRight",
                                "obliqueTop",
                                "obliqueTopLeft",
                                "obliqueTopRight",
                                "orthographicFront",
                                "perspectiveAbove",
                                "perspectiveAboveLeftFacing",
                                "perspectiveAboveRightFacing",
                                "perspectiveBelow",
                                "perspectiveContrastingLeftFacing",
                                "perspectiveContrastingRightFacing",
                                "perspectiveFront",
                                "perspectiveHeroicExtremeLeftFacing",
                                "perspectiveHeroicExtremeRightFacing",
                                "perspectiveHeroicLeftFacing",
                                "perspectiveHeroicRightFacing",
                                "perspectiveLeft",
                                "perspectiveRelaxed",
                                "perspectiveRelaxedModerately",
                                "perspectiveRight"};
const char* const kLightRigs[] = {
    "balanced",      "brightRoom",   "chilly",        "contrasting",   "flat",
    "flood",         "freezing",     "glow",          "harsh",         "legacyFlat1",
    "legacyFlat2",   "legacyFlat3",  "legacyFlat4",   "legacyHarsh1",  "legacyHarsh2",
    "legacyHarsh3",  "legacyHarsh4", "legacyNormal1", "legacyNormal2", "legacyNormal3",
    "legacyNormal4", "morning",      "soft",          "sunrise",       "sunset",
    "threePt",       "twoPt"};

template <size_t N>
constexpr int32_t countOf(const char* const (&)[N]) {
  return static_cast<int32_t>(N);
}

static_assert(countOf(kBevels) == 12 && countOf(kMaterials) == 15 && countOf(kCameras) == 62 &&
                  countOf(kLightRigs) == 27,
              "name tables");

}  // namespace

int32_t ShapeBevelFromName(const char* name) {
  int32_t n = indexOf(kBevels, countOf(kBevels), name);
  return n != 0 ? n : 3;
}

int32_t ShapeMaterialFromName(const char* name) {
  return indexOf(kMaterials, countOf(kMaterials), name);
}

int32_t ShapeCameraFromName(const char* name) { return indexOf(kCameras, countOf(kCameras), name); }

int32_t ShapeLightRigFromName(const char* name) {
  return indexOf(kLightRigs, countOf(kLightRigs), name);
}
