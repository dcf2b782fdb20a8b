#include "Yovenaiphone/robot/YVRobotCardKinds.h"

namespace yv::robotcard {

// The makers, each defined in the file of its card.
bool makeRiddleCard(YVNewQAViewController& page, const Answer& answer);
bool makePhoneCard(YVNewQAViewController& page, const Answer& answer);
bool makeIdiomCard(YVNewQAViewController& page, const Answer& answer);
bool makeWorldTopCard(YVNewQAViewController& page, const Answer& answer);
bool makePoemCard(YVNewQAViewController& page, const Answer& answer);
bool makeBaikeCard(YVNewQAViewController& page, const Answer& answer);
bool makeBaikeParagraphCard(YVNewQAViewController& page, const Answer& answer);
bool makeVerticalCard(YVNewQAViewController& page, const Answer& answer);
bool makeWeightedBaikeCard(YVNewQAViewController& page, const Answer& answer);

std::span<const Maker> kinds() {
    static constexpr Maker makers[] = {
        makeRiddleCard,          // "riddles"
        makePhoneCard,           // "firmtel"
        makeIdiomCard,           // "idioms"
        makeWorldTopCard,        // "sjzz"
        makePoemCard,            // "verses"
        makeBaikeCard,           // "baike", unweighted entries
        makeBaikeParagraphCard,  // "baikepara"
        makeVerticalCard,        // "vr": travel, nearby places or a web page
        // A lone weighted encyclopedia entry, made after the others (it stacks under the
        // recommended questions).
        makeWeightedBaikeCard,
    };
    return makers;
}

}  // namespace yv::robotcard
