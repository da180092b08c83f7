/*
 * Constructs a viewport with its view properties taken from KwpDefaultViewProps.
 */
#include "kwp/KwpViewport.h"

#include "kwp/KwpViewProps.h"

KwpViewport::KwpViewport() : viewProps(KwpDefaultViewProps()) {}
