// The conditional formats a binary sheet's reader kept (CONDFMT blocks with
// their CF rules) turned into the sheet's xlsCondFormatList once the sheet
// is read: each rule gets a differential format of its own made from the
// record's font, border and pattern blocks, and its formulas decoded for
// the first cell of the block's first range.
#pragma once

class xlsBiffFormula;
class xlsSheet;

// Reads the sheet's blocks (they stay with the sheet); nothing happens
// without blocks. The codec may be null (the rules keep no formulas).
void XlsConvertCondFormatBlocks(xlsSheet* sheet, xlsBiffFormula* codec);
