// The page-properties record lives with the layout; this name stays for the
// document model's includes.
#pragma once

#include "kwp/layout/KwpPageProps.h"
