// The slide transitions as the host's slide manager names them: a category
// and an option per stored transition id (1..126), each id with its default
// duration. Ids the host cannot set (the random transition 58 among them)
// read as category 35, option 0.
#pragma once

#include <cstdint>

class KwpDoc;

// The category and option of a stored id; false (0, 0) for ids outside
// 1..126.
bool KwpTransitionNames(int32_t id, int32_t* category, int32_t* option);
// The id the host means: the category's id with that option, its fallback
// for an option it lacks; `explicitId` for a category outside 1..34.
int32_t KwpTransitionIdFor(int32_t category, int32_t option, int32_t explicitId);
// Milliseconds; 1000 for ids outside 1..126.
int32_t KwpTransitionDefaultDuration(int32_t id);

// Sets the transition of one slide (recording its undo step): a new id
// takes its default duration, the slide's own id keeps `duration`. 0
// without the slide.
int32_t KwpSlideSetTransition(KwpDoc* doc, int32_t slide, int32_t id, int32_t duration,
                              int32_t advanceOnClick, int32_t advanceAfterTime, int32_t advanceTime);
