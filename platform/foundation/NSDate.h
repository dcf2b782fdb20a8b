#pragma once
// Dates are points on the system clock; "now" comes from the main run loop's clock so that
// tests with a manual clock see a fixed present.
#include <chrono>

using NSDate = std::chrono::system_clock::time_point;

NSDate NSDateNow();
NSDate NSDateFromSeconds(double secondsSince1970);
double NSDateSeconds(NSDate d);
