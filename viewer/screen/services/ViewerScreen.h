// Screen size, rotation and saved positions: how large the screen is for a
// view, the handlers that change the screen or the view's geometry (new
// screen size, pivot, right-angle rotation, the alternate display mode, the
// word-processor frame's view modes) and the restoring of a saved reading
// position at open or from a bookclip.
#pragma once

#include <cstdint>

#include "viewer/screen/extent/TextObjectsNeeds.h"

struct KrDocView;
struct KrSavedPosition;

// Application flags of a saved position (bits of nBookmarkType; 31 for bookclips).
constexpr int32_t kSavedPosAll = 1;  // page, zoom and rotation
constexpr int32_t kSavedPosPage = 2;
constexpr int32_t kSavedPosZoom = 4;
constexpr int32_t kSavedPosScroll = 8;
constexpr int32_t kSavedPosRotation = 16;
constexpr int32_t kSavedPosNoImages = 32;
constexpr int32_t kSavedPosReflow = 64;

// ViewerGetScreenWidth and ViewerGetScreenHeight: TextObjectsNeeds.h.
// 1, or 0 when the screen images cannot be made.
int32_t ViewerPrepareScreen(KrDocView* view);
// 1, or the image allocation's failure (the engine's sizes put back).
int32_t ViewerChangeScreen(KrDocView* view, int32_t width, int32_t height, int32_t rotationDelta);
int32_t ViewerPivotScreen(KrDocView* view, int32_t width, int32_t height);
int32_t ViewerRefitAfterLoad(KrDocView* view, KrSavedPosition* saved);
// 1, or 0 without a document.
int32_t ViewerRotate(KrDocView* view, int32_t angle, int32_t relative);
void ViewerToggleAltMode(KrDocView* view);
int32_t ViewerSetViewMode(KrDocView* view, int32_t mode, int32_t firstDisplay,
                          const KrSavedPosition* position);
int32_t ViewerApplySavedPosition(KrDocView* view, const KrSavedPosition* saved, int32_t flags);
// 1, 6 when the clip's page is beyond the document, 0 otherwise.
int32_t ViewerApplyBookClip(KrDocView* view, const char* clipName, const char* fileName,
                            int32_t notifyValue);
int32_t ViewerRestoreInfoPosition(KrDocView* view, int32_t pathPresent, int32_t unused);
// The scroll mask `mask` for the direction bits `direction` (bit 0 right,
// 1 down, 2 left, 3 up): its bit 1 goes for an image, and otherwise stays
// only when the direction runs along the screen's axis for the rotation;
// word-processor documents keep the mask.
int32_t ViewerFilterScrollDirection(const KrDocView* view, int32_t direction, int32_t mask);
// The first page to show; an open pass may hand a new saved-position record
// (engine heap, freed by the caller with KrFree) back through *holder.
int32_t ViewerInitialViewState(KrDocView* view, KrSavedPosition** holder, int32_t openPass);
