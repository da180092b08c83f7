// The host-adjustable display settings of the engine (page edges and
// outlines, colours, bookmarks, thumbnails, the page map, zoom steps, text
// defaults, comic reading), as one record the host reads and writes whole.
// The setter checks each field's range; the getter gives back what is
// stored. Both do nothing while the engine is not started.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/geometry/KrExport.h"

// The record, fields in the host's order (little-endian, natural alignment).
struct KrViewerPropertiesRecord {
  uint8_t byPageEdgeWidth;  // 0, 2 or 4 pixels
  uint8_t byPageEdgePosition;
  uint8_t bPageOutline;
  uint8_t reserved0;
  uint32_t dwBgColor;  // 0x00BBGGRR; 0x10000000 and above: the default
  uint32_t dwEdgeColor;
  uint32_t dwOutlineColor;
  uint32_t dwPageMapColor;
  uint32_t dwPageMapViewColor;
  uint8_t nUseBookmark;
  uint8_t nBookmarkType;
  uint16_t nScrollType;
  uint8_t nFrameBufferSwap;
  uint8_t bMakeThumbnailImage;
  uint16_t reserved1;
  int32_t nMakeThumbnailPages;
  int32_t nThumbnailProgress;  // only the getter fills it
  uint8_t bVariableScale;
  uint8_t bFixedWidth;
  uint16_t reserved2;
  int32_t nThumbnailPercent;
  int32_t nSearchMarkingMode;
  int32_t bDrawDirtyBitmap;
  int32_t bExternalPagemap;
  int32_t bBluringPagemap;
  int32_t nPagemapWidth;
  int32_t nPagemapHeight;
  int32_t bDualDisplay;
  int32_t nZoomPhase;
  int16_t nGrayLevelForImage;
  int16_t nDefLineSpace;
  int16_t nTextDefault;  // not shown to the host
  int16_t nDefAlignment;
  int16_t nDefCharSpace;
  int16_t reserved3;
  int32_t nEngineValue;  // only the getter fills it
  int16_t nValues[4];
  int16_t nMaxBookclipValue;
  int16_t reserved4;
  int32_t nPageMargin;  // pixels
  uint8_t nSeperateModeAtComics;
  uint8_t bUseOriginImageAtComics;
  uint8_t nDirectionAtComics;
  uint8_t reserved5;
  uint32_t dwSearchMarkSelectColor;  // neither read nor written here
};
static_assert(sizeof(KrViewerPropertiesRecord) == 120, "the host's properties record");
static_assert(offsetof(KrViewerPropertiesRecord, nMakeThumbnailPages) == 32, "thumbnail pages");
static_assert(offsetof(KrViewerPropertiesRecord, nZoomPhase) == 76, "zoom phase");
static_assert(offsetof(KrViewerPropertiesRecord, nPageMargin) == 108, "page margin");

KR_BEGIN_C
KR_EXPORT_ATTR void KrGetViewerProperties(KrViewerPropertiesRecord* record);
KR_EXPORT_ATTR void KrSetViewerProperties(const KrViewerPropertiesRecord* record);
KR_END_C
