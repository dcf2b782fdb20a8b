#pragma once
// The green of a user's level ("LV5"): the badge behind the level's white text in the detail and
// user pages, and the level's own text where it stands on white. Dark enough that either reads
// 5.1:1 (the lighter green of old read 2.1:1).
#include "TMCommon/TMUtility/UIColorHexPresentation.h"

inline UIColorRef levelGreen() { return colorFromHexString("#4a7a0c"); }
