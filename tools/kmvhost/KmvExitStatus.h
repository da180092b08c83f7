// The exit statuses of the command-line host (the README's Run section
// lists them). The engine's own answer to the open decides which of the
// document statuses a file gets.
#pragma once

#include <functional>
#include <string>

enum KmvExitStatus {
  kKmvExitOk = 0,
  kKmvExitFailed = 1,       // the library, the engine or writing the pages failed
  kKmvExitUsage = 2,        // bad options, or a script line that does not parse
  kKmvExitUnreadable = 3,   // the document cannot be read (missing, no access, a folder)
  kKmvExitUnknownKind = 4,  // not a kind of document the engine opens
  kKmvExitNeedsPassword = 5,
  kKmvExitWrongPassword = 6,
  kKmvExitDamaged = 7,  // the engine read the file and found it damaged or unsupported
  kKmvExitNotDone = 8,  // with --strict: a script action the engine did not do
};

// The kinds of document the engine opens, for the message of status 4.
constexpr const char* kKmvDocumentKinds =
    "DOC from Word 97 on, DOCX, RTF, HWP, TXT, HTML, MHT, XLS, XLSX, CSV, PPT, PPTX and PDF";

// The exit status and the one-line message for an open that the engine
// answered with `result` (its open result, 0 when it never answered).
KmvExitStatus KmvOpenFailure(int result, std::string& message);

class KmvSession;

// Opens `path` in the session after checking that it is a readable file:
// kKmvExitOk, or the exit status with `message` (without the path) saying
// why not. `progress` hears the pages loaded so far.
int KmvOpenDocument(KmvSession& session, const std::string& path,
                    const std::function<void(int pages)>& progress, std::string& message);
