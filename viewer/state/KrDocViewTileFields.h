// Fields of the view record used by the viewer's tile grid, page frame and object drawing helpers.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"

class KrRegion;

// One node of the view's clip stack (top first); the node owns its region.
struct ViewerClipNode {
  KrRegion* region;  // owned, or null
  ViewerClipNode* next;
};

struct KrDocViewTileFields {
  // The clip-region stack of the path painter, top first (owned), and its
  // switch: set after an allocation failure, it stops path commands and
  // object clipping until the stack is freed.
  ViewerClipNode* m_pClipStack = nullptr;
  uint8_t m_bPathError = 0;
  // The rectangle the painters update when the painter has no clip
  // (screen pixels, inclusive).
  KrRect m_rcUpdate = KrRect(0, 0, 0, 0);
  // Non-zero while the overlay layer is active (low and high byte are
  // tested apart by the continuous view).
  uint16_t m_nOverlay = 0;
  // Page of the current find hit (1-based); 0 none.
  int32_t m_nHighlightPage = 0;
};
