#pragma once
// The process-wide navigation depth to which the answer page's back returns (0 = none): a
// screen that wants back to return to a given depth sets it before pushing the page.
#include <cstdint>
#include <memory>

class YVQANavigationManager {
public:
    static std::shared_ptr<YVQANavigationManager> shareManager();
    static void resetForTesting();

    int64_t navigationPopToIndex() const { return navigationPopToIndex_; }
    void setNavigationPopToIndex(int64_t index) { navigationPopToIndex_ = index; }

private:
    int64_t navigationPopToIndex_ = 0;
};
