// The field groups of KrDocView, one header per area of the viewer.
#pragma once

#include "viewer/KrDocViewContinuousFields.h"
#include "viewer/KrDocViewEntryFields.h"
#include "viewer/KrDocViewExtentFields.h"
#include "viewer/KrDocViewGridFields.h"
#include "viewer/KrDocViewKwpFields.h"
#include "viewer/KrDocViewLifecycleFields.h"
#include "viewer/KrDocViewPaintFields.h"
#include "viewer/KrDocViewPreviewFields.h"
#include "viewer/KrDocViewTextObjectFields.h"
#include "viewer/KrDocViewTileFields.h"
