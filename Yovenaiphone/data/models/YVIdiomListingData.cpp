/*
 * Maps the idiom listing and its entries for serialization, and cuts a listing down to a random
 * four, taking numbers from the caller's source or from systemRandom.
 */
#include "Yovenaiphone/data/models/YVIdiomListingData.h"

#include <random>

#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "platform/foundation/SecureRandom.h"

// clang-format off
TM_PROPERTIES(YVIdiomListingData,
    TM_OF(result, "YVStatusObject*"),
    TM_LIST_OF(idiom, "YVIdiomContentData *"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVIdiomContentData,
    TM_OF(dataID, "NSString *"),
    TM_OF(pronunciation, "NSString*"),
    TM_OF(name, "NSString *"))
// clang-format on

uint32_t YVIdiomListingData::systemRandom() {
    uint32_t value = 0;
    if (!yv::SecureRandom::fill(&value, sizeof value)) {
        // Seeded once per thread on its first failed fill; being thread_local, the generator needs
        // no lock.
        static thread_local std::mt19937 fallback{std::random_device{}()};
        value = static_cast<uint32_t>(fallback());
    }
    return value;
}

std::shared_ptr<YVIdiomListingData> YVIdiomListingData::RandomIdiom(const std::shared_ptr<YVIdiomListingData>& listing,
                                                                    const RandomSource& random) {
    // This also makes a repeated call harmless: a listing already cut to four is returned
    // unchanged.
    if (!listing || listing->idiom.size() < 5) return listing;
    auto left = listing->idiom;
    std::vector<std::shared_ptr<YVIdiomContentData>> drawn;
    for (int i = 0; i < 4; ++i) {
        uint32_t r = random ? random() : systemRandom();
        // With six idioms A to F and a source that always gives 7, the indexes are 1, 2, 3, 1,
        // which draws B, D, F, C.
        size_t index = r % left.size();
        drawn.push_back(left[index]);
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(index));
    }
    listing->idiom = std::move(drawn);
    return listing;
}
