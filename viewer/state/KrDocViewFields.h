// The field groups of KrDocView, one header per area of the viewer.
#pragma once

#include "viewer/state/KrDocViewContinuousFields.h"
#include "viewer/state/KrDocViewEntryFields.h"
#include "viewer/state/KrDocViewExtentFields.h"
#include "viewer/state/KrDocViewGridFields.h"
#include "viewer/state/KrDocViewKwpFields.h"
#include "viewer/state/KrDocViewLifecycleFields.h"
#include "viewer/state/KrDocViewPaintFields.h"
#include "viewer/state/KrDocViewPreviewFields.h"
#include "viewer/state/KrDocViewTextObjectFields.h"
#include "viewer/state/KrDocViewTileFields.h"
