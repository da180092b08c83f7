// Path and text-line helpers of the PDF font code: the home folder, joining
// path components ("." kept, ".." going up), and reading one text line of a
// host file whatever its line ends.
#pragma once

#include <cstdint>

class PdfString;

// A whole file read through the host's file services into a new PdfMem
// block (its length in *length); null when it cannot be opened or read, or
// is larger than `limit` bytes.
char* PdfReadFileAll(const char* path, int32_t limit, int32_t* length);
// A new string: $HOME, or "." when it is not set.
PdfString* PdfGetHomeDir();
// Appends component to path in place; answers path.
PdfString* PdfPathAppend(PdfString* path, const char* component);
// At most size - 1 bytes of one line (its end kept) into buf, NUL-ended;
// null at the end of the file. `file` is a host file handle.
char* PdfFileGetLine(char* buf, int32_t size, void* file);
// The number a decimal text begins with ("-1.5e-3", ".25"), read as strtod
// reads it but whatever the C locale's decimal point; 0 when it begins with
// none.
double PdfDecimalToDouble(const char* text);
