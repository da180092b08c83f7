// Installs the PDF viewer's entries into the event core's PDF hooks. Called
// once at start-up by the host interface; calling it again does no harm.
#pragma once

void PdfViewerInstall();
