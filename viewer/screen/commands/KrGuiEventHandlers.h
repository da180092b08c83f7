// The GUI-event handlers that KrSetGUIEvent calls after its admission test.
// Each takes the event record (the host's, lent for the call) and the host's
// callback and answers the dispatcher's status: 1 queued or done, -257
// refused now, -258 suspended, -259 (bookmarks only) not ready, -261 nothing
// queued. Nearly all of them only translate the record into a command
// record and post it; the command processors do the work later.
#pragma once

#include <cstdint>

#include "common/context/KrEngineContext.h"

// Document events: open, open with a second path (the password), new, save,
// print.
int32_t KrHandleOpen(void* event, KrEventProcessFn callback);
int32_t KrHandleOpenEx(void* event, KrEventProcessFn callback);
int32_t KrHandleNewDocument(void* event, KrEventProcessFn callback);
int32_t KrHandleSaveDocument(void* event, KrEventProcessFn callback);
int32_t KrHandlePrint(void* event, KrEventProcessFn callback);
// Closes the current document (the close sequence); 1.
int32_t KrCloseDocument();

// View and navigation events.
int32_t KrHandleMovePage(void* event, KrEventProcessFn callback);
int32_t KrHandleZoom(void* event, KrEventProcessFn callback);
int32_t KrHandleScroll(void* event, KrEventProcessFn callback);
int32_t KrHandleScrollBy(void* event, KrEventProcessFn callback);  // type 28
int32_t KrHandleRotatePage(void* event, KrEventProcessFn callback);
int32_t KrHandleScreenChange33(void* event, KrEventProcessFn callback);
int32_t KrHandle39(void* event, KrEventProcessFn callback);
int32_t KrHandlePageMap(void* event, KrEventProcessFn callback);
int32_t KrHandleChangeScreen(void* event, KrEventProcessFn callback);
int32_t KrHandleThumbnail(void* event, KrEventProcessFn callback);
int32_t KrHandlePageThumbnail(void* event, KrEventProcessFn callback);
int32_t KrHandleFlick(void* event, KrEventProcessFn callback);
int32_t KrHandleScrollFitWidth(void* event, KrEventProcessFn callback);
int32_t KrHandleDisplayScale(void* event, KrEventProcessFn callback);  // 107
int32_t KrHandleChangeViewMode(void* event, KrEventProcessFn callback);
int32_t KrHandleHardwareKey(void* event, KrEventProcessFn callback);
// Events that post a record of their own type with a fixed payload copy
// (292, 293, 522, 533, 553, 563, 568, 1545).
int32_t KrHandlePlainView(void* event, KrEventProcessFn callback);
// Caret moves (272-283, 344); the dispatcher also sends workbook cursor keys here.
int32_t KrHandleCaret(void* event, KrEventProcessFn callback);

// Search, bookmark, hyperlink and bookclip events.
int32_t KrHandleBookmark(void* event, KrEventProcessFn callback);
int32_t KrHandleSearch(void* event, KrEventProcessFn callback);
int32_t KrHandleSheetFindReplace(void* event, KrEventProcessFn callback);
// Event 593: a search and replace of one text by itself (`workbook`: the
// sheet search's record).
int32_t KrHandleSearchSameText(void* event, KrEventProcessFn callback, bool workbook);
int32_t KrHandleFindWord(void* event, KrEventProcessFn callback);
int32_t KrHandleHyperlink(void* event, KrEventProcessFn callback);
int32_t KrHandleBookClip(void* event, KrEventProcessFn callback);
int32_t KrHandleBookmarkEditor(void* event, KrEventProcessFn callback);
int32_t KrHandleHyperlinkEditor(void* event, KrEventProcessFn callback);

// Text events without a host function (KrTextEventHandlers.cpp): the
// reading text of page documents (57), a mark segment (71), the find-all
// list (594).
int32_t KrHandleReadingText(void* event, KrEventProcessFn callback);
int32_t KrHandleMarkSegment(void* event, KrEventProcessFn callback);
int32_t KrHandleMatchList(void* event, KrEventProcessFn callback);

// Records the timer posts on its own.
int32_t KrPostRefresh(KrEventProcessFn callback);                          // code 4, type 65535
int32_t KrPostLoadingStep(uint32_t elapsedMs, KrEventProcessFn callback);  // code 10
int32_t KrPostPageStep(int32_t page, KrEventProcessFn callback);           // code 9
int32_t KrPostWorkbookStep(KrEventProcessFn callback);                     // code 1023
// The page-thumbnail request of the thumbnail state as a code-545 record.
int32_t KrPostPendingPageThumbnail(KrEventProcessFn callback);
bool KrIsPageThumbnailRequested();

// Predicates of the timer.
int32_t KrGetResumePage();
int32_t KrRunSubViewStep();
int32_t KrGetTimerPage();
int32_t KrIsDocumentSettled();
