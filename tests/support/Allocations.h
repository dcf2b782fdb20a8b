#pragma once
// What the code under test allocates: the test executables count every operator new (its calls
// and bytes, on each thread and in all), so that a test bounds the work of a step by what it
// allocates instead of by the time it takes (which the machine's load moves). Not counted under a
// sanitizer (its own allocator stays in place): counted() is then false and the figures stay 0.
#include <cstdint>

namespace testenv {

struct Allocations {
    uint64_t calls = 0;
    uint64_t bytes = 0;

    // Whether operator new is counted in this build.
    static bool counted();
    // Since the process started: by the calling thread, and by every thread.
    static Allocations ofThisThread();
    static Allocations ofProcess();

    Allocations operator-(const Allocations& earlier) const { return {calls - earlier.calls, bytes - earlier.bytes}; }
};

// The allocations from its making on: Since s(Allocations::ofProcess); ... s().bytes.
class AllocationsSince {
public:
    using Source = Allocations (*)();
    explicit AllocationsSince(Source source) : source_(source), start_(source()) {}
    Allocations operator()() const { return source_() - start_; }

private:
    Source source_;
    Allocations start_;
};

}  // namespace testenv
