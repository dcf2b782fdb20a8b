// Restoring a rejected post's reward, anonymous flag and pictures.
#include <algorithm>

#include "TMCommon/TMHelpers/TMLog.h"
#include "TMCommon/TMUI/TMImageUtility.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVDataUtility.h"
#include "Yovenaiphone/data/models/YVUserAnswerContainerObject.h"
#include "Yovenaiphone/data/models/YVUserCenterContainerObject.h"
#include "Yovenaiphone/data/models/YVUserQuestionContainerObject.h"
#include "Yovenaiphone/publish/YVNewPublishBottomView.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIImage.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"

namespace {
// Letters, digits, "_", "." and "-": the characters of the service's picture ids.
bool isPictureId(std::string_view id) {
    // Seven is the length of the folder name cut from the id in a picture's address, so a shorter
    // id could not fill it. The upper bound counts bytes, which equal characters once the test
    // below has let only ASCII through.
    if (yv::Text::utf16Length(id) < 7 || id.size() > 120) return false;
    return std::all_of(id.begin(), id.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
               c == '-';
    });
}
}  // namespace

// An entry is either a bare id or a full address, and a slash tells them apart. The bare id
// "abcdefghij" is turned into an address by YVDataUtility, while an address has to match the one
// accepted form piece by piece. An empty optional makes restorePictures skip the entry.
std::optional<std::string> YVNewPublishBottomView::restoreAddressOfPicture(const std::string& entry) {
    if (entry.find('/') == std::string::npos) {
        if (!isPictureId(entry)) return std::nullopt;
        const std::string address = YVDataUtility::getImageURLString(entry);
        return address.empty() ? std::nullopt : std::optional<std::string>(address);
    }
    // An address: only "http://<a configured picture host>/p/<the id's first 7>/<id>".
    const std::string scheme = "http://";
    // rfind with position 0 can match only at the start, so this is a prefix test.
    if (entry.rfind(scheme, 0) != 0) return std::nullopt;
    const std::string rest = entry.substr(scheme.size());
    const size_t slash = rest.find('/');
    if (slash == std::string::npos) return std::nullopt;
    // The host is everything up to the first slash, a port included, and must equal a configured
    // entry exactly.
    const std::string host = rest.substr(0, slash);
    const auto& hosts = yv::AppConfig::shared().pictureHosts;
    if (std::find(hosts.begin(), hosts.end(), host) == hosts.end()) return std::nullopt;
    const std::string path = rest.substr(slash);
    if (path.rfind("/p/", 0) != 0) return std::nullopt;
    // The search starts behind "/p/", which is 3 long. In "/p/abcdefg/abcdefghij" it finds the
    // slash at 10, so the prefix is the 7 characters from 3, "abcdefg", and the id is "abcdefghij"
    // from 11 on.
    const size_t idSlash = path.find('/', 3);
    if (idSlash == std::string::npos) return std::nullopt;
    const std::string prefix = path.substr(3, idSlash - 3);
    const std::string id = path.substr(idSlash + 1);
    // isPictureId also refuses a further slash, a question mark or a percent sign, so nothing can
    // follow the id. The folder must be the id's own first 7 characters.
    if (!isPictureId(id) || prefix != yv::Text::utf16Prefix(id, 7)) return std::nullopt;
    return scheme + host + "/p/" + prefix + "/" + id;
}

void YVNewPublishBottomView::restorePictures(const std::vector<std::string>& ids) {
    if (ids.empty()) return;
    imageCountLabel->setTextColor(colorFromHexString("#333333"));
    std::vector<std::string> addresses;
    for (const auto& id : ids) {
        // The limit counts accepted addresses, so a refused entry does not use up a place.
        if (addresses.size() >= kMaxPictures) break;
        if (auto address = restoreAddressOfPicture(id))
            addresses.push_back(*address);
        else
            TMLogWarn("picture of a rejected post ignored: %s", id.c_str());
    }
    // Bound weakly, so the downloads do not keep the bar alive when the composer is closed while
    // they run.
    auto append = yv::weakBind(this, &YVNewPublishBottomView::appendRestoredPicture);
    // waitUntilFinished blocks its thread, so the whole loop stays off the main one. Loading one
    // picture after another also keeps them in the order of the ids.
    yv::runInBackground([addresses = std::move(addresses), append] {
        for (const auto& address : addresses) {
            NSURLRequest request(address, 30);
            request.answerKind = yv::HTTPAnswerKind::Picture;
            auto operation = HTTPRequestOperation::operationWithRequest(std::move(request));
            operation->start();
            operation->waitUntilFinished();
            // A picture that fails to load or to decode is skipped, and the rest still follow.
            if (operation->error()) continue;
            auto picture = UIImage::imageWithData(operation->responseData());
            if (!picture) continue;
            // selectedImages and the views are changed on the main thread only, so each finished
            // picture is posted there and shows up without waiting for the others.
            yv::RunLoop::main().post([append, picture] { append(picture); });
        }
    });
}

void YVNewPublishBottomView::appendRestoredPicture(const std::shared_ptr<UIImage>& picture) {
    // The limit is tested again here because the user may have added pictures while these were
    // loading.
    if (!picture || selectedImages->size() >= kMaxPictures) return;
    selectedImages->push_back(picture);
    updateImagesWithType(0);
}

void YVNewPublishBottomView::restoreQuestionExtras(const std::optional<std::string>& score, bool anonymous,
                                                   const std::vector<std::string>& images) {
    int64_t points = 0;
    if (score) {
        try {
            // stoll throws both for text without a leading number and for one out of range; either
            // ends as 0, which autoScoreButtonClickWithScore takes as no reward. "20" gives 20 and
            // selects that button.
            points = std::stoll(*score);
        } catch (...) {
            points = 0;
        }
    }
    // Goes through this method and not onScoreButtonClicked, so that a restored reward is not
    // logged as a tap.
    autoScoreButtonClickWithScore(points);
    anonymousButton->setSelected(anonymous);
    restorePictures(images);
}

void YVNewPublishBottomView::recoverAskExtraInformationWith(const YVUserQuestionObject& question) {
    restoreQuestionExtras(question.score, question.anonymous, question.image);
}

void YVNewPublishBottomView::recoverAskExtraInformationWith(const YVUserCenterQuestionObject& question) {
    restoreQuestionExtras(question.score, question.anonymous, question.image);
}

// Answers carry no reward, so offerScore is left as it is and only the flag and the pictures are
// restored.
void YVNewPublishBottomView::recoverAnswerExtraInformationWith(const YVMyAnswerObject& answer) {
    anonymousButton->setSelected(answer.anonymous);
    restorePictures(answer.image);
}

void YVNewPublishBottomView::recoverAnswerExtraInformationWith(const YVUserCenterAnswerObject& answer) {
    anonymousButton->setSelected(answer.anonymous);
    restorePictures(answer.image);
}
