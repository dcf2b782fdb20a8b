#pragma once
// The application's sandbox: the folder of its data (Documents/, Library/, tmp/ and the outside
// clients' stand-ins' files), the folder of its settings (the user defaults) and the folder of its
// caches (the URL caches, the downloaded pictures: what may be thrown away).
//
// - YV_HOME set (tests, the tour, scripts that want one folder): all three in that folder, as the
//   phone had them: <home>, <home>/Library/Preferences, <home>/Library/Caches.
// - Otherwise the desktop's folders: the data in $XDG_DATA_HOME/yovena, the settings in
//   $XDG_CONFIG_HOME/yovena and the caches in $XDG_CACHE_HOME/yovena (each variable taken only when
//   it holds an absolute path; by default ~/.local/share, ~/.config and ~/.cache). What an earlier
//   version kept in <data>/Library/Preferences and <data>/Library/Caches is moved there at the
//   first start (what the new place already has stays where it was), and the emptied old folders go.
//
// Every folder is 0700 (wider ones left by earlier versions are narrowed when chosen). Tests point
// the sandbox at a fresh temporary folder.
#include <functional>
#include <string>

namespace yv::Sandbox {
// A copy: another thread may change the folders meanwhile (setHome, setFolders).
std::string home();
// Changes the home folder (creating the standard folders), the settings and caches inside it; the
// previous contents stay where they were.
void setHome(const std::string& path);
std::string documents();
std::string library();
// The caches folder: everything the application keeps only to save time or traffic goes under it.
std::string caches();
// The settings folder (the user defaults).
std::string preferences();
std::string tmp();
// Makes a new empty folder (0700) under the system's temporary folder and returns its path.
std::string makeTemporaryFolder(const std::string& prefix = "yv");

struct Folders {
    std::string home, preferences, caches;
};
// The folders an environment chooses (see above); `environment` answers a variable's value, ""
// when it is not set.
Folders foldersFor(const std::function<std::string(const char* name)>& environment);
// Uses the folders, making them, after moving what an earlier version left in
// <home>/Library/Preferences and <home>/Library/Caches into `preferences` and `caches` when those lie
// elsewhere.
void setFolders(const Folders& folders);
}  // namespace yv::Sandbox
