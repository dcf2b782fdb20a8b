#pragma once
#include <atomic>
#include <chrono>
#include <memory>

// Source of "now" for the run loop: seconds since 1970-01-01 UTC as a double.
namespace yv {

class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
    virtual bool isManual() const { return false; }
};

// The real time of the machine.
class WallClock : public Clock {
public:
    double now() const override {
        using namespace std::chrono;
        return duration<double>(system_clock::now().time_since_epoch()).count();
    }
};

// Time that moves only when told to (tests). Starts at a fixed instant, 2026-01-01 00:00:00 UTC,
// unless given another.
class ManualClock : public Clock {
public:
    explicit ManualClock(double start = 1767225600.0) : t_(start) {}
    double now() const override { return t_.load(); }
    bool isManual() const override { return true; }
    void set(double t) { t_.store(t); }
    void advance(double seconds) { t_.store(t_.load() + seconds); }

private:
    std::atomic<double> t_;
};

}  // namespace yv
