// The sparkline groups of an XLSX worksheet's extension list: each
// sparkline that names its cell becomes one sparkline of the sheet, with
// its group's options and colours.
#pragma once

#include <cstdint>

struct XlsxXmlNode;
class xlsPalette;
class xlsSheet;

// Reads every sparklineGroups element under `extLst` into the sheet's
// sparkline list: how many sparklines were added. Colours are entries of
// `palette` (may be null: no colours).
int32_t XlsxReadSparklineGroups(const XlsxXmlNode& extLst, xlsPalette* palette, xlsSheet* sheet);
