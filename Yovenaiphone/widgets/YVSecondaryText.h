#pragma once
// The grey of secondary texts (ages, counts, notes) where a screen leaves their colour to us: the
// lightest grey that reads 4.5:1 on white (the #999999 of old read 2.8:1).
inline constexpr const char* kYVSecondaryTextGrey = "#767676";
