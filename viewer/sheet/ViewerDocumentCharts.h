// The chart frames of word-processor documents and presentations paint
// through the sheet chart drawing, and chart parts of packages become
// pictures through it: the hooks installed at start-up.
#pragma once

void ViewerInstallDocumentCharts();
