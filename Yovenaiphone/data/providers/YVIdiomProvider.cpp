/*
 * Builds the three kinds of "idioms" request, told apart by the "action" parameter. The
 * pronunciation request uses a list that ends at an absent value, while listing and solitaire set
 * their pairs singly so that a missing text costs only its own pair. Listings and solitaire share
 * one answer class.
 */
#include "Yovenaiphone/data/providers/YVIdiomProvider.h"

#include "Yovenaiphone/data/models/YVIdiomListingData.h"
#include "Yovenaiphone/data/models/YVIdiomPronounceData.h"

std::shared_ptr<YVIdiomProvider> YVIdiomProvider::createWithWordPronounce(const OptionalText& character) {
    // "action" comes first, so it is sent even when there is no character.
    return std::make_shared<YVIdiomProvider>("idioms",
                                             YVParamsUntilAbsent({{"action", "pronounce"}, {"char", character}}),
                                             &YVIdiomPronounceData::classInfo(), YVStartRule::Refresh);
}

std::shared_ptr<YVIdiomProvider> YVIdiomProvider::createWithListingIdiomWithListingParamsData(
    const std::shared_ptr<YVidiomListingParamsData>& holder) {
    // This default-made holder must outlive the reference below, which may be bound to it until
    // the call returns.
    const YVidiomListingParamsData empty;
    const YVidiomListingParamsData& h = holder ? *holder : empty;
    return createWithListingIdiomWithCharWithPronunciationWithPositionWithOffsetWithLimit(
        h.charWord, h.pronunciation, h.position, h.offset, h.limit);
}

std::shared_ptr<YVIdiomProvider>
YVIdiomProvider::createWithListingIdiomWithCharWithPronunciationWithPositionWithOffsetWithLimit(
    const OptionalText& character, const OptionalText& pronunciation, int32_t position, int32_t offset, int32_t limit) {
    TMParams params;
    params.set("action", "listing");
    // The character wins: with both texts given, only "char" is sent and the pronunciation is
    // dropped. The numbers below are sent in every case.
    if (character)
        params.set("char", *character);
    else if (pronunciation)
        params.set("pronunciation", *pronunciation);
    params.set("position", YVNumberText(position));
    params.set("offset", YVNumberText(offset));
    params.set("limit", YVNumberText(limit));
    return std::make_shared<YVIdiomProvider>("idioms", params, &YVIdiomListingData::classInfo(), YVStartRule::Refresh);
}

std::shared_ptr<YVIdiomProvider> YVIdiomProvider::createWithSolitaireWithIdiomTextWithLimitWithType(
    const OptionalText& idiom, int32_t limit, const OptionalText& type) {
    TMParams params;
    // The chain rule is the parameter's name, not its value, so whatever text the caller passes
    // becomes a key of the request.
    if (type) params.set(*type, "");
    params.set("action", "solitaire");
    params.set("limit", YVNumberText(limit));
    // Unlike the character of a listing, an absent idiom has no substitute; action and limit still
    // go out.
    if (idiom) params.set("idiom", *idiom);
    return std::make_shared<YVIdiomProvider>("idioms", params, &YVIdiomListingData::classInfo(), YVStartRule::Refresh);
}
