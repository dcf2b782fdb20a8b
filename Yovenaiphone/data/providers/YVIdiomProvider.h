#pragma once
// The idiom games ("idioms"): pronunciations of a character, listings and the idiom chain.
#include <memory>

#include "Yovenaiphone/data/providers/YVCatalogueProvider.h"

class YVidiomListingParamsData;

class YVIdiomProvider : public YVCatalogueProvider {
public:
    using YVCatalogueProvider::YVCatalogueProvider;
    // initWithWordPronounce: — "action" = "pronounce", "char" = the character. Refresh.
    static std::shared_ptr<YVIdiomProvider> createWithWordPronounce(const OptionalText& character);
    // initWithListingIdiomWithListingParamsData: — set one by one: "action" = "listing"; then
    // "char" = the holder's charWord when present, else "pronunciation" when present, else
    // neither; "position", "offset", "limit". No holder reads as an empty one. Refresh.
    static std::shared_ptr<YVIdiomProvider> createWithListingIdiomWithListingParamsData(
        const std::shared_ptr<YVidiomListingParamsData>& holder);
    // initWithListingIdiomWithChar:WithPronunciation:WithPosition:WithOffset:WithLimit: — the same
    // from the arguments.
    static std::shared_ptr<YVIdiomProvider>
    createWithListingIdiomWithCharWithPronunciationWithPositionWithOffsetWithLimit(const OptionalText& character,
                                                                                   const OptionalText& pronunciation,
                                                                                   int32_t position, int32_t offset,
                                                                                   int32_t limit);
    // initWithSolitaireWithIdiomText:WithLimit:WithType: — set one by one: the chain rule (type)
    // itself as a name with an empty value, "action" = "solitaire", "limit", "idiom" = the text.
    // Callers always pass both texts; an absent one is left out. Refresh.
    static std::shared_ptr<YVIdiomProvider> createWithSolitaireWithIdiomTextWithLimitWithType(const OptionalText& idiom,
                                                                                              int32_t limit,
                                                                                              const OptionalText& type);
};
