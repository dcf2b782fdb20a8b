#pragma once
// The stores of the network layer (cookies, URL cache) read their files defensively: a file
// that cannot be read at all is set aside, never overwritten, and the store starts empty.
#include <string>

namespace yv {

// Renames the damaged file at `path` to "<path>.damaged" ("<path>.damaged-2", "-3", ... when
// that name is taken), so it is kept for inspection and the store's next write cannot destroy
// it, and reports it once on standard error, naming `what`. Returns the new path, or an empty
// text when the file could not be moved (it is then left where it is).
std::string setDamagedFileAside(const std::string& path, const std::string& what);

}  // namespace yv
