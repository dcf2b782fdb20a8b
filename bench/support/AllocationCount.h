#pragma once
// Counts the heap allocations of the whole program (every malloc, calloc, realloc and aligned
// allocation, whoever makes them: our code, the C++ library, Pango, Cairo, GLib), so that a
// benchmark can report the allocations a frame makes. Linked into the benchmarks that report it
// (bench/CMakeLists.txt); the count is of all threads.
#include <cstdint>

namespace benchalloc {

// Allocations made since the program started.
uint64_t allocations();
// Of those, the ones made through C++'s operator new (ours and the C++ library's).
uint64_t newAllocations();

}  // namespace benchalloc
