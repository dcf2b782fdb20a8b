#pragma once
// Texts the shell shows from the main bundle's localization table: the text itself is the key.
// The application ships no table, so each text stands for itself; screens still pass their
// texts through here so that a table can be added in one place.
#include <string>

inline std::string YVLocalizedString(const std::string& key) { return key; }
