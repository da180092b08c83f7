// The host's page images: every page of the open document as a PNG of the
// page's own size and shape, at the resolution asked.
#pragma once

#include <functional>
#include <string>

#include "tools/kmvhost/KmvPng.h"

class KmvSession;
struct KmvScreen;

struct KmvPageSettings {
  int dpi = 96;   // dots per inch of the images
  int width = 0;  // when set, every image is this wide (its height from the page's shape)
  int pngLevel = kKmvDefaultPngLevel;
  int workers = KmvPngQueue::defaultWorkers();  // 0 encodes on the host's own thread
};

// The pixel size of page `page`'s image: the page's size as the engine
// gives it, at the settings' resolution or width; an A4 page when the
// engine has no size for it.
void KmvPageImageSize(const KmvSession& session, int page, const KmvPageSettings& settings,
                      int& width, int& height);
// Shows page `page` on a screen of its image size and copies the image.
// An engine that draws an image of another size (a page smaller than the
// screens it draws on) fails with `notDrawn` set.
bool KmvRenderPage(KmvSession& session, int page, const KmvPageSettings& settings,
                   KmvScreen& screen, std::string& error, bool* notDrawn = nullptr);
// Writes pages `first` to `last` (kept within the document) as
// DIR/page-NNNN.png, making DIR when it is missing. `progress` hears the
// pages written so far. Leaves the engine on a screen of the size it had.
// `notDrawn` as KmvRenderPage's.
bool KmvWritePages(KmvSession& session, const std::string& dir, int first, int last,
                   const KmvPageSettings& settings, const std::function<void(int, int)>& progress,
                   int& written, std::string& error, bool* notDrawn = nullptr);
// A workbook's print pages as their page setups ask (`sheets`: 1 the
// active sheet, 2 every visible sheet, 4 the selection): the count, -1 when
// there are too many, 0 for another document.
int KmvSheetPrintPageCount(KmvSession& session, int sheets = 2);
// Makes `dir` and the folders above it that are missing; false with
// `error` set when one of them cannot be made or is not a folder.
bool KmvMakeFolders(const std::string& dir, std::string& error);
// The file name of a page's image: page-NNNN.png.
std::string KmvPageFileName(int page);
