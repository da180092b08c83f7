// The presentation load entry: the calls through which the word-processor
// open switch opens, continues and releases a presentation, and the slide
// count of a file without keeping it open.
#pragma once

#include <cstdint>

class KwpDoc;
class KwpObject;
class PresentationLoader;

// Job types of a presentation open.
constexpr uint16_t kPptJobType = 4;
constexpr uint16_t kPptxJobType = 4100;

// The PPT entry: the loader of a binary presentation (owned by the caller)
// with *status 1. Null with *status 1 and *jobType retyped to 4100 when the
// file is no PPT document (no "PowerPoint Document" stream: a PPTX package,
// say), so that the caller retries it as PPTX; else null with the failure in
// *status (-2 unreadable, -5 encrypted, -1 out of memory, -4 no path).
PresentationLoader* LoadPptDocument(const char* path, uint16_t* jobType, int32_t* status);

// The loader of a PPTX package (a .ppt name holding one included), owned
// by the caller; null with the failure code in `status` (-4 not a
// presentation package, -5, -22, -25 from an encrypted package's
// decryption, -1 out of memory).
PresentationLoader* LoadPptxDocument(const char* path, int32_t* status);
// Builds slides (of either format) into the document up to the 1-based page
// limit; a page past the last slide stands for the last one. False on
// failure.
bool LoadPptxPages(PresentationLoader* loader, KwpDoc* doc, int32_t pageLimit);
// The slide count of a PPTX file, or -4 when the file is not one; nothing
// stays open.
int32_t CountPptxPages(const char* path);
// Frees a loader; null is ignored.
void ReleasePptxLoader(PresentationLoader* loader);
void ReleasePptLoader(PresentationLoader* loader);

// Fills the presentation part of the word-processor open switch.
void PptInstallReader();
