/*
 * Gives a new viewport the default view properties beside the inherited defaults.
 */
#include "kwp/records/KwpViewport.h"

#include "kwp/base/KwpViewProps.h"

KwpViewport::KwpViewport() : viewProps(KwpDefaultViewProps()) {}
