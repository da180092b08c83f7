// The engine side's entries into the open PDF viewer, as the event core uses
// them. The viewer itself sits above the event core and installs its
// functions here at start-up; until it has, no PDF viewer is ever open and
// every entry answers "none".
#pragma once

#include <cstdint>

#include "common/context/KrEngineContext.h"

struct KrEngineCommand;

// The text search request of numbered command 25: the text (UTF-8, zero
// terminated), the direction (0 forward, 1 backward) and the whole-word and
// match-case options.
struct KrPdfSearchRecord {
  char text[128];
  int32_t direction;
  int32_t wholeWord;
  int32_t matchCase;
};

// What the PDF viewer installs.
struct PdfViewerHooks {
  int32_t (*handleEvent)(const void* record, KrEventProcessFn callback);
  int32_t (*query)(int32_t request, int32_t a, int32_t b, int32_t c, void* out);
  // Opens `path` in a new viewer (the current one is closed first); the
  // viewer (opaque) or null, with the page count in *pageCount.
  void* (*load)(const char* path, const char* password, KrEventProcessFn callback,
                int32_t* pageCount);
  // The open viewer (opaque), or null.
  void* (*current)();
  // Destroys the open viewer, if any.
  void (*close)();
  // An engine command routed to the open viewer (page moves, background
  // steps, zoom, scroll and the navigation commands): 1 when it acted.
  int32_t (*runCommand)(KrEngineCommand* command);
  // A caret move (codes 276 up, 277 down, 278 left, 279 right) of the
  // text selection: 1 when it moved.
  int32_t (*moveCaret)(int32_t code, int32_t half, int32_t value, int32_t a, int32_t b);
  // Saves the open document at `path`: with `count` pages listed (from 1)
  // those pages as a new document, else the whole document with its
  // changes. 1 when written.
  int32_t (*save)(const char* path, const int32_t* pages, int32_t count);
  // The width (or, with `height`, the height) of page `page` (from 1) in
  // twips; 0 outside the document.
  int32_t (*pageSize)(int32_t page, int32_t height);
  // Moves the view to page `page`, whose drawing the background work then
  // makes: 1, or 0 outside the document.
  int32_t (*gotoPage)(int32_t page);
};

// `hooks` must outlive the engine (a static table); null uninstalls.
void PdfViewerSetHooks(const PdfViewerHooks* hooks);

// Lets the open PDF viewer handle a GUI-event record (scroll, key, timer):
// 0 when no viewer exists or it did not handle the event.
int32_t PdfViewerHandleEvent(const void* record, KrEventProcessFn callback);
// Forwards request `request` with its values to the open PDF viewer; 0 when
// none is open. `c` is -1 when unused; `out` may be null.
int32_t PdfViewerQuery(int32_t request, int32_t a, int32_t b, int32_t c, void* out);
// Loads a PDF file into a new viewer: the viewer, or null when the file does
// not open or no viewer is installed (the engine error word tells why).
void* PdfViewerLoad(const char* path, const char* password, KrEventProcessFn callback,
                    int32_t* pageCount);
void* PdfViewerCurrent();
void PdfViewerClose();
// The engine commands and caret moves of the open viewer; 0 without one.
int32_t PdfViewerRunCommand(KrEngineCommand* command);
int32_t PdfViewerMoveCaret(int32_t code, int32_t half, int32_t value, int32_t a, int32_t b);
// The save of the open PDF document (PdfViewerHooks::save); 0 without one.
int32_t PdfViewerSave(const char* path, const int32_t* pages, int32_t count);
// The PDF document controller's query as the viewer's page extents ask it:
// query 5 is a page's width (or, with `height`, its height) in twips, page
// from 1; any other query, and no open viewer, answers 0.
int32_t KrPdfQuery(int32_t query, int32_t page, int32_t height);
// The open viewer moved to page `page` for the event core's page load: 1,
// or 0 without a viewer or outside the document.
int32_t PdfViewerRenderPage(int32_t page);
