#include "Yovenaiphone/robot/YVRobotCardKinds.h"

namespace yv::robotcard {

// The makers, each defined in the file of its card.
std::optional<Card> makeRiddleCard(const Answer& answer, const Context& context);
std::optional<Card> makePhoneCard(const Answer& answer, const Context& context);
std::optional<Card> makeIdiomCard(const Answer& answer, const Context& context);
std::optional<Card> makeNearbyCard(const Answer& answer, const Context& context);
std::optional<Card> makeWorldTopCard(const Answer& answer, const Context& context);
std::optional<Card> makePoemCard(const Answer& answer, const Context& context);
std::optional<Card> makeBaikeCard(const Answer& answer, const Context& context);
std::optional<Card> makeBaikeParagraphCard(const Answer& answer, const Context& context);
std::optional<Card> makeVerticalCard(const Answer& answer, const Context& context);
std::optional<Card> makeWeightedBaikeCard(const Answer& answer, const Context& context);

std::span<const Kind> kinds() {
    // The order is the re-stacking order of the page's design, which is what stays on screen once
    // the cards have laid themselves out.
    static constexpr Kind table[] = {
        {makeRiddleCard},          // "riddles"
        {makePhoneCard},           // "firmtel"
        {makeIdiomCard},           // "idioms"
        {makeNearbyCard},          // "vr" whose first entry is the nearby places
        {makeWorldTopCard},        // "sjzz"
        {makePoemCard},            // "verses"
        {makeBaikeCard},           // "baike", unweighted entries
        {makeBaikeParagraphCard},  // "baikepara"
        {makeVerticalCard},        // "vr": travel or a web page
        // A lone weighted encyclopedia entry stacks under the recommended questions.
        {makeWeightedBaikeCard, Place::belowQuestions},
    };
    return table;
}

}  // namespace yv::robotcard
