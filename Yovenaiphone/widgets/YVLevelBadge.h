#pragma once
// The green of the users' level ("LV5"): the badges' ground under white text and the level's
// text on white. White on it and it on white both read 5.1:1 (the lighter "#8fc31f" read 2.1:1).
inline constexpr const char* kYVLevelGreen = "#4a7a0c";
