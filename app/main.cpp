// yovena: the application. See app/src/YovenaOptions.h for the command line.
#include <chrono>
#include <cstdio>

#include "Yovenaiphone/data/YVDataProvider.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "app/src/YovenaOptions.h"
#include "app/src/YovenaRun.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/net/NetLibraries.h"

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    // The network libraries load beside the launch, so the first request finds them ready.
    yv::loadNetLibrariesInBackground();
    // So do ICU's date data: the launch writes the crash report's header and makes a provider.
    yv::DateFormatter::prepareSharedInBackground(
        {YVStatisticsManager::kDatePattern, YVDataProvider::kAnswerDateFormat});
    std::string error;
    auto options = yv::app::parseOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "yovena: %s\n%s", error.c_str(), yv::app::usage().c_str());
        return 2;
    }
    return yv::app::run(*options, argc, argv, started);
}
