// The importers behind the word-processor open switch. The model knows no
// reader: each reader fills its part of this table when it is installed at
// start-up (HtmlInstallReader, HwpInstallReader, DocInstallReader,
// DocxInstallReader, RtfInstallReader). A part left empty makes that road
// fail as a reader that cannot read the file ("cannot open"), and the switch
// goes on as it does after such a failure.
#pragma once

#include <cstdint>

class KwpDoc;
class KwpFrame;
class KwpLine;
class KwpObject;

struct KwpReaderHooks {
  // HTML: a new source object (owned by the document); its parse gives a
  // loader owned by the source (null: not HTML); the import takes the
  // loader's elements into the document (false: nothing went in).
  KwpObject* (*htmlNewSource)();
  KwpObject* (*htmlParse)(KwpObject* source, KwpDoc* doc, const char* path);
  bool (*htmlImport)(KwpObject* loader, KwpDoc* doc);

  // HWP 3.0 / 5.0: the importer for the file (null: not HWP); loads up to
  // the page; whether content is left to load.
  KwpObject* (*hwpCreate)(const char* path, int32_t flag);
  bool (*hwpLoadUpToPage)(KwpObject* importer, int32_t pageLimit);
  bool (*hwpIsLoading)(const KwpObject* importer);

  // Word 97: a new importer; loads up to the page; whether no work is left;
  // closes the compound file it keeps open.
  KwpObject* (*docNew)();
  bool (*docLoad)(KwpObject* importer, const char* path, int32_t pageSizeCode, int32_t pageLimit);
  bool (*docIsIdle)(const KwpObject* importer);
  void (*docCloseStorage)(KwpObject* importer);

  // DOCX: an empty OOXML package, the package at the path, or decrypted
  // from a compound file (owned by the caller, null: none); a loader over a
  // borrowed package; loads up to the page.
  KwpObject* (*docxNewPackage)();
  KwpObject* (*docxOpenPackage)(const char* path);
  KwpObject* (*docxOpenEncryptedPackage)(const char* path);
  KwpObject* (*docxNewLoader)(KwpObject* package);
  bool (*docxLoad)(KwpObject* loader, const char* path, int32_t pageSizeCode, int32_t pageLimit);

  // Presentations (PPTX, and .ppt names holding a PPTX package): the loader
  // of the file (owned by the caller; null with the failure code in
  // `status`); builds slides up to the page limit; whether every slide is in.
  KwpObject* (*presentationOpen)(const char* path, int32_t* status);
  bool (*presentationLoad)(KwpObject* loader, KwpDoc* doc, int32_t pageLimit);
  bool (*presentationIsComplete)(const KwpObject* loader);

  // RTF: a new importer; imports up to the page; whether more is left.
  KwpObject* (*rtfNew)();
  bool (*rtfImportFile)(KwpObject* importer, const char* path, int32_t pageLimit);
  bool (*rtfHasMore)(const KwpObject* importer);

  // The HTML writer: the document as a web archive at the path (1 written,
  // 0 not, the target then untouched).
  int32_t (*htmlExport)(KwpDoc* doc, const char* path);
  // A clipboard block's page: the lines from first (without lines the
  // frameCount frames) as an HTML file at the path, its rendered pictures
  // in pictureFolder (1 written, 0 not, no file then).
  int32_t (*htmlWriteBlock)(KwpDoc* doc, KwpLine* first, KwpFrame* const* frames, int32_t frameCount,
                            const char* path, const char* pictureFolder);
};

// The process-wide table; the readers' installers write their parts.
KwpReaderHooks& KwpGetReaderHooks();
