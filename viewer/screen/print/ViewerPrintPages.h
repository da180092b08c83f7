// Printing to images (ViewerPrintPages.cpp): the open document's pages
// drawn at 100 % into a screen-sized print image and handed to the host as
// files, encoded buffers or raw pixels, as the print request in the command
// state says (KrPrintRequest.h).
//
// File names (at most 255 bytes; a name that does not fit is not written):
// "%s/printimg_%04d.jpg" or "%s/printimg_%04d.png" with the folder and the
// image counter; with the numeric-name bit "%s/%d" (page), with the sheet
// bit "%s/%d" (counter), and with both further bits "%s/%d_%d" (page,
// counter). The folder is the request's, else the engine's temporary folder.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "viewer/host/KrHostMessage.h"

struct KrDocView;
class KrDib;

// Prints the request's pages (those of `listText` when it names any): true
// when every requested page was output.
bool ViewerPrintPages(KrDocView* view, const char* listText, const char* folder, int32_t left,
                      int32_t top, int32_t right, int32_t bottom, KrEventProcessFn callback);
// Outputs one page image: 0 when there was no image (the failure is
// notified), else 1 (a file that could not be written is notified as
// failed and takes the image counter back).
int32_t ViewerPrintPageImage(KrDib* image, KrEventProcessFn callback, char* path,
                             const char* folder, int32_t* printed, int32_t* page, int32_t* subPage);

// PNG files encoded away from the engine's thread. The zlib level of the
// request's PNG files (-1 the encoder's default), or -2 when the request
// does not output PNG files.
int32_t ViewerPrintPngLevel();
// The page image as its PNG file is encoded from: on the canvas the flags
// ask for, at the engine's resolution. Null without an image or request.
std::unique_ptr<KrDib> ViewerPrintPngImage(std::unique_ptr<KrDib> image);
// Outputs a page's encoded PNG file (`bytes` null: the encoding failed) as
// ViewerPrintPageImage outputs a PNG file: the same name, counters and
// notifications, the time slice left unchecked. 0 without a request, else 1.
int32_t ViewerPrintEncodedPng(const std::vector<uint8_t>* bytes, KrEventProcessFn callback,
                              char* path, const char* folder, int32_t* printed, int32_t page,
                              int32_t* subPage);
