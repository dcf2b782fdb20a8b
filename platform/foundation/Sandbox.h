#pragma once
// The application's sandbox: one folder holding Documents/, Library/Caches/,
// Library/Preferences/ and tmp/. Chosen by YV_HOME, else $XDG_DATA_HOME/yovena (or
// ~/.local/share/yovena). Tests point it at a fresh temporary folder. Its folders are 0700
// (wider ones left by earlier versions are narrowed when the home is chosen).
#include <string>

namespace yv::Sandbox {
const std::string& home();
// Changes the home folder (creating the standard folders); the previous contents stay where they were.
void setHome(const std::string& path);
std::string documents();
std::string library();
std::string caches();
std::string preferences();
std::string tmp();
// Makes a new empty folder (0700) under the system's temporary folder and returns its path.
std::string makeTemporaryFolder(const std::string& prefix = "yv");
}  // namespace yv::Sandbox
