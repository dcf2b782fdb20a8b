#pragma once
// Collects the damaged-file reports of a test (the per-test reset removes the observer).
#include <vector>

#include "platform/foundation/DamagedFiles.h"

namespace testenv {
struct DamagedFileReports {
    std::vector<yv::DamagedFiles::Report> reports;
    DamagedFileReports() {
        yv::DamagedFiles::setObserver([this](const yv::DamagedFiles::Report& r) { reports.push_back(r); });
    }
    ~DamagedFileReports() { yv::DamagedFiles::setObserver(nullptr); }
    DamagedFileReports(const DamagedFileReports&) = delete;
    DamagedFileReports& operator=(const DamagedFileReports&) = delete;
};
}  // namespace testenv
