#include "platform/foundation/SecureRandom.h"

#include <sys/random.h>

#include <cerrno>

namespace yv::SecureRandom {

// getrandom waits only until the kernel's generator is first seeded (early at boot), may return
// fewer bytes than asked for large requests, and may be interrupted by a signal.
bool fill(void* out, size_t size) {
    auto* at = static_cast<unsigned char*>(out);
    while (size > 0) {
        const ssize_t n = getrandom(at, size, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace yv::SecureRandom
