#pragma once
// Elapsed time that a change of the machine's date cannot move: seconds on the steady clock,
// or on the main run loop's manual clock when it has one (tests). Only differences of two
// readings mean something. Any thread.
namespace yv {

double monotonicNow();

}  // namespace yv
