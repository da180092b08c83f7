// Link references, relative paths and MIME types of the HTML reader.
#pragma once

#include <string>

// The local path a link target or picture source names, or "" when it
// names nothing local (http:// and ftp:// references). `folder` is the
// page's folder ending in "/"; `root` the part of the page's path before its
// first "/" (empty for paths that begin with "/").
std::string NormalizeUrl(const std::string& reference, const std::string& folder, const std::string& root);
// A relative path joined to a base ("../" and "./" steps taken).
std::string JoinRelativePath(const std::string& base, const std::string& relative);
// "image/gif", "image/jpeg", "text/html", "text/plain", "application/qwp",
// "application/kwp" by the file name's extension, or "".
const char* MimeTypeFromExtension(const std::string& name);
