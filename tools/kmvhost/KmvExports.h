// Lists the entry points a library exports and checks that each resolves.
#pragma once

#include <string>
#include <vector>

// Reads the names of the defined, globally visible functions and objects in
// the library's dynamic symbol table; false with `error` set when the file
// is not a readable 64-bit ELF file.
bool KmvReadExportedNames(const char* path, std::vector<std::string>& names, std::string& error);

// Prints the exports of the library at `path` (unless quiet) and a summary
// line; 0 when every export resolves, 1 otherwise.
int KmvListExports(const char* path, bool quiet);
