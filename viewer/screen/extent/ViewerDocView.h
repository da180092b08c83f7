// The view record's life at open and the viewer's part of engine start-up.
#pragma once

#include <cstdint>

struct KrDocView;

// Fills a freshly allocated view record: zoom 5000, flags 9, a painter, a
// tile grid, a continuous layout, a counter and the font list. Allocation
// failures raise (the opener runs it inside its recovery frame).
void ViewerInitDocView(KrDocView* view);
// Clears the slide-show members and deletes the five owned slide-show objects.
void ViewerResetSlideShowObjects(KrDocView* view);
// Changes the resolution of the engine and of the current view. A value of
// 0 or less keeps the previous resolution everywhere.
void ViewerSetResolution(int16_t resolution, int32_t sheetValue);
// Engine start-up: registers the host thread (which takes the engine's turn)
// and sets the viewer defaults. 1, or 0 when the thread could not be
// registered (the defaults are then left unset).
int32_t ViewerInitContextDefaults();
// Lets the foundation lend the current document's page bitmap (its second
// screen image); start-up installs it.
void ViewerInstallDocumentBitmap();
// Frees what the view record itself owns (painter, tile grid, layout,
// counter, typed array, render buffer and images, page table, anchor name,
// slide-show objects, font list) and clears those members. The view teardown
// calls it.
void ViewerReleaseViewRecord(KrDocView* view);
