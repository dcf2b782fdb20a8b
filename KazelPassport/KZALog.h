#pragma once
// The account library's diagnostics: lines for the developer's system log, never shown to the
// user. They are written to standard error only in a development run (YV_DEBUG_LOG=1); callers
// never pass credentials, account ids, tokens or answer bodies, and what a line still carries (a
// failure's description, an address) has its secrets hidden (yv::redactSecrets) before standard
// error or the observer sees it.
#include <functional>
#include <string>

namespace yv::KZALog {
void write(const std::string& line);
// Every line is also handed to the observer (tests); nullptr removes it. Main thread only.
void setObserver(std::function<void(const std::string&)> observer);
}  // namespace yv::KZALog
