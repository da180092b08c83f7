/*
 * Turns the outcome of opening a document into an exit status and a one-line message.
 * KmvOpenDocument tests the path against the file system, then hands it to the session; when the
 * open fails, the session's open result goes to KmvOpenFailure, which picks status and text. On
 * success `message` is left as it was.
 */
#include "tools/kmvhost/KmvExitStatus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/kmvhost/KmvSession.h"

KmvExitStatus KmvOpenFailure(int result, std::string& message) {
  switch (result) {
    case -3:
      message = std::string("not a document the engine opens (it opens ") + kKmvDocumentKinds + ")";
      return kKmvExitUnknownKind;
    case -5:
      message = "the document is protected by a password: give it with --password-file FILE";
      return kKmvExitNeedsPassword;
    case -22:
      message = "the password is wrong: give the right one with --password-file FILE";
      return kKmvExitWrongPassword;
    case -25:
      message = "damaged: the document is encrypted in a way the engine does not support";
      return kKmvExitDamaged;
    case -4:
      message = "damaged: the file is unreadable, its header is wrong or its data is corrupt";
      return kKmvExitDamaged;
    case -2:
      message = "damaged: a part the document needs is missing";
      return kKmvExitDamaged;
    case -1:
      message = "damaged: the data ends early or the engine ran out of memory reading it";
      return kKmvExitDamaged;
    // This result and 0 are put down to the engine rather than the document, hence status 1 and no
    // "damaged" in the text.
    case 32:
      message = "the engine ran out of memory opening the document";
      return kKmvExitFailed;
    case 0:
      message = "the engine did not answer the open";
      return kKmvExitFailed;
    // Any other number counts as damage and is shown: -7 gives "(status -7)". A result of 1 would
    // land here too, so KmvOpenDocument handles it before calling.
    default:
      message =
          "damaged: the engine could not open the document (status " + std::to_string(result) + ")";
      return kKmvExitDamaged;
  }
}

int KmvOpenDocument(KmvSession& session, const std::string& path,
                    const std::function<void(int pages)>& progress, std::string& message) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    message = std::string("cannot read the file: ") + std::strerror(errno);
    return kKmvExitUnreadable;
  }
  // Tested apart from access, since a folder can pass the R_OK test below.
  if (S_ISDIR(st.st_mode)) {
    message = "is a folder, not a document";
    return kKmvExitUnreadable;
  }
  if (access(path.c_str(), R_OK) != 0) {
    message = std::string("cannot read the file: ") + std::strerror(errno);
    return kKmvExitUnreadable;
  }
  // This text is not passed on: what the user reads is chosen from openResult().
  std::string error;
  if (session.open(path, progress, error)) return kKmvExitOk;
  if (session.openResult() == 1) {
    // Opened, then the load went wrong.
    message = "the document did not finish loading";
    return kKmvExitFailed;
  }
  return KmvOpenFailure(session.openResult(), message);
}
