#pragma once
// The one way a test lets the application run: the manual clock moves, and the wall clock is
// waited on only while an HTTP request is in flight.
#include <functional>

namespace testenv {

// Lets `seconds` of the manual clock pass in steps of 0.05 s. Before the first step and after
// each one, runs what is due and, only while the HTTP client has requests in flight, waits on the
// wall clock for their answers (a request still in flight after 10 s fails the test), lets
// background work (reading answers, encoding pictures) end and handles what it posted, until
// nothing more happens. Stops as soon as `until` holds (also before the clock moves at all).
// Returns whether `until` holds at the end; true without one.
//
// settle() alone runs what is due now and waits for the answers of requests already sent,
// without moving the clock.
bool settle(double seconds = 0, const std::function<bool()>& until = {});

}  // namespace testenv
