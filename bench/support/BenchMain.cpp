// The main of every benchmark without one of its own (bench/support/BenchRun.h).
#include "bench/support/BenchRun.h"

int main(int argc, char** argv) { return benchrun::runBenchmarks(argc, argv); }
