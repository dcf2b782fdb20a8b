/*
 * Turns one message record into a row of the message box and works out how high that row is.
 * updateCellWithDataIndexPath runs the whole path: it clears the views, picks the text and the
 * actor by the message's type, chooses picture and colours, measures the text and derives the row
 * height from it. The members labelText, userID, userName and ptoURL carry the result from the
 * type rules to the views and to the tap handler. `width` and the delegate are read on the way, so
 * they have to be set before the update. The state of the new mark is worked out again at every
 * layout, because the read flag and edit mode change later.
 */
#include "Yovenaiphone/usercenter/YVMsgCell.h"

#include <cmath>
#include <limits>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVDateFormatter.h"
#include "Yovenaiphone/data/YVStringObject.h"
#include "Yovenaiphone/data/models/YVUserCenterContainerObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/usercenter/YVUserCenterMsgRegulation.h"
#include "Yovenaiphone/widgets/YVImageView.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

namespace {

constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();
// The text starts 40 points down. Together with the row padding of 60 this leaves 20 points free
// below it.
constexpr double kContentTop = 40;
const char* const kMsgGrey = "#98a4b4";

template <class T>
const T* firstOf(const std::vector<std::shared_ptr<T>>& list) {
    return list.empty() ? nullptr : list.front().get();
}
template <class T>
const T* lastOf(const std::vector<std::shared_ptr<T>>& list) {
    return list.empty() ? nullptr : list.back().get();
}

// A missing record gives an empty string, which later measures as height 0.
std::string msgRecordText(const TMSerializable* record) {
    auto text = YVMsgCell::getContentTextFromObjectWithLength(record, kLargest);
    return text ? text->string : std::string();
}

// dynamic_cast passes a null record through as null, so callers may hand in the result of firstOf
// or lastOf unchecked. A record that is neither a question nor an answer has no user either.
const YVUserCenterUserObject* userOf(const TMSerializable* record) {
    if (auto q = dynamic_cast<const YVUserCenterQuestionObject*>(record)) return q->user.get();
    if (auto a = dynamic_cast<const YVUserCenterAnswerObject*>(record)) return a->user.get();
    return nullptr;
}

bool anonymousOf(const TMSerializable* record) {
    if (auto q = dynamic_cast<const YVUserCenterQuestionObject*>(record)) return q->anonymous;
    if (auto a = dynamic_cast<const YVUserCenterAnswerObject*>(record)) return a->anonymous;
    return false;
}

// Empty stands for three cases alike: no record, no user, or a user without a photo. The picture
// choice then falls back to the default avatar.
std::string photoOf(const TMSerializable* record) {
    const auto* user = userOf(record);
    return user ? user->photo.value_or("") : std::string();
}

// "anonymous" for an anonymous record, else its user's photo.
std::string picOf(const TMSerializable* record) {
    return anonymousOf(record) ? YVMsgCell::kAnonymousPhoto : photoOf(record);
}

}  // namespace

std::shared_ptr<YVMsgCell> YVMsgCell::loadFromInterfaceFile() {
    // awakeFromNib hands out shared pointers to the cell, so it runs after make_shared has
    // finished and not from the constructor.
    auto cell = std::make_shared<YVMsgCell>(yv::InterfaceFile{CGRectMake(0, 0, 320, 80)}, kReuseIdentifier);
    cell->awakeFromNib();
    return cell;
}

YVMsgCell::YVMsgCell(yv::InterfaceFile file, const std::string& reuseIdentifier)
    : UITableViewCell(UITableViewCellStyle::Default, reuseIdentifier) {
    setFrame(file.frame);
    ctView = std::make_shared<UIView>(CGRectMake(0, 0, 320, 80));
    contentView()->addSubview(ctView);
    portraitBtn = std::make_shared<YVImageView>(CGRectMake(12, 12, 40, 40));
    portraitBtn->setAccessibilityLabel("头像");
    ctView->addSubview(portraitBtn);
    nameLabel = std::make_shared<UILabel>(CGRectMake(62, 12, 64, 20));
    ctView->addSubview(nameLabel);
    msgTypeLabel = std::make_shared<UILabel>(CGRectMake(132, 12, 110, 20));
    msgTypeLabel->setTextColor(colorFromHexString("#666666"));
    ctView->addSubview(msgTypeLabel);
    timeLabel = std::make_shared<UILabel>(CGRectMake(240, 12, 70, 20));
    timeLabel->setFont(UIFont::systemFontOfSize(12));
    timeLabel->setTextAlignment(NSTextAlignment::Right);
    ctView->addSubview(timeLabel);
    contentLabel = std::make_shared<UILabel>(CGRectMake(62, kContentTop, kContentWidth, 20));
    contentLabel->setNumberOfLines(0);
    contentLabel->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
    contentLabel->setTextColor(colorFromHexString("#333333"));
    ctView->addSubview(contentLabel);
    // The new-message mark: a dot on the avatar's top-right edge, ringed in the row's white so
    // that it stands off the picture.
    readStatusImgView = std::make_shared<UIImageView>(CGRectMake(42, 11, 10, 10));
    readStatusImgView->setBackgroundColor(colorFromHexString("#eb5553"));
    readStatusImgView->layer()->setCornerRadius(5);
    readStatusImgView->layer()->setBorderWidth(1.5);
    readStatusImgView->layer()->setBorderColor(UIColor::whiteColor());
    ctView->addSubview(readStatusImgView);
    seperatorView = std::make_shared<UIView>(CGRectMake(0, 79.5, 320, 0.5));
    seperatorView->setHidden(true);
    ctView->addSubview(seperatorView);
}

void YVMsgCell::awakeFromNib() {
    contentView()->setClipsToBounds(true);
    // Labels and image views ignore touches by default; without these two lines the recognizers
    // below would never fire.
    nameLabel->setUserInteractionEnabled(true);
    portraitBtn->setUserInteractionEnabled(true);
    nameLabel->addGestureRecognizer(
        std::make_shared<UITapGestureRecognizer>(self<YVMsgCell>(), &YVMsgCell::userInfoClick));
    // A recognizer belongs to one view, so the avatar needs its own, although both call the same
    // method.
    portraitBtn->addGestureRecognizer(
        std::make_shared<UITapGestureRecognizer>(self<YVMsgCell>(), &YVMsgCell::userInfoClick));
    auto background = std::make_shared<UIView>(bounds());
    background->setBackgroundColor(UIColor::clearColor());
    setSelectedBackgroundView(background);
}

std::shared_ptr<YVStringObject> YVMsgCell::getContentTextFromObjectWithLength(const TMSerializable* record,
                                                                              int64_t length) {
    return YVUserCenterMsgRegulation::getContentTextFromObjectWithLengthCellData(record, length, nullptr);
}

double YVMsgCell::heightForText(const std::string& text) {
    // Measures with a throwaway label of nearly unlimited height, separately from the row's own
    // 16.5-point measurement. A text that measures 36.2 points gives 37 + 25 = 62.
    UILabel probe(CGRectMake(0, 0, kContentWidth, 0));
    probe.setFont(UIFont::systemFontOfSize(15.5));
    probe.setNumberOfLines(0);
    probe.setText(text);
    return std::ceil(probe.sizeThatFits(CGSizeMake(kContentWidth, 1e7)).height) + 25;
}

void YVMsgCell::updateCellWithDataIndexPath(const std::shared_ptr<YVUserCenterObject>& data, const NSIndexPath& path) {
    centerData = data;
    indexPath = path;
    // The reset has to come first, because the fill returns early for an unknown type and then
    // leaves whatever is in the views. The layout runs in every case, so a row without data still
    // gets a valid height.
    resetViews();
    if (centerData) setContentFiledAndLayoutByData(*centerData);
    layoutCellInnerControlFrame();
}

void YVMsgCell::resetViews() {
    // A reused row starts empty: nothing of the previous message may show through.
    msgType = YVUserCenterMsgRegulation::kNotFound;
    labelText.clear();
    userID.clear();
    userName.clear();
    ptoURL.clear();
    portraitBtn->setImageWithURL(std::nullopt, nullptr);
    portraitBtn->setImage(nullptr);
    nameLabel->setText("");
    nameLabel->setTextColor(colorFromHexString(kMsgGrey));
    msgTypeLabel->setText("");
    timeLabel->setText("");
    contentLabel->setText("");
    readStatusImgView->setHidden(true);
    // With the text height at 0, a row whose fill stops early comes out at 0 + 60 = 60 points.
    CGRect c = contentLabel->frame();
    contentLabel->setFrame(CGRectMake(c.origin.x, c.origin.y, c.size.width, 0));
}

void YVMsgCell::setContentFiledAndLayoutByData(const YVUserCenterObject& message) {
    if (!generateCellData(message)) return;
    portraitBtn->layer()->setCornerRadius(portraitBtn->frame().size.width / 2);
    portraitBtn->layer()->setMasksToBounds(true);
    portraitBtn->setClipsToBounds(true);

    // Picture and name colour follow the message's own type, while text, actor and action label
    // follow the displayed type that generateCellData put into msgType. The two numbers can
    // differ, so keep them apart.
    const int64_t sent = YVUserCenterMsgRegulation::convertMessageTypeToEnum(message.type);
    if (sent == YVUserCenterMsgRegulation::kNotFound) return;
    switch (sent) {
        case 7:
        case 8:
        case 9:
        case 11:
            portraitBtn->setImage(UIImage::imageNamed("messageTypeImage3.png"));
            nameLabel->setTextColor(colorFromHexString(kMsgGrey));
            break;
        case 10:
        case 12:
            portraitBtn->setImage(UIImage::imageNamed("icon80x80.png"));
            nameLabel->setTextColor(colorFromHexString(kMsgGrey));
            break;
        case 21:
            portraitBtn->setImage(UIImage::imageNamed("icon_lucky.png"));
            nameLabel->setTextColor(colorFromHexString("#eb5553"));
            break;
        // Sets no name colour, so the grey from resetViews stays.
        case 22:
            portraitBtn->setImage(UIImage::imageNamed("msg_Logo.png"));
            break;
        default:
            // The anonymous marker is a word and not an address, so it is tested before ptoURL is
            // loaded as one.
            if (ptoURL == kAnonymousPhoto) {
                portraitBtn->setImageWithURL(std::nullopt, UIImage::imageNamed("anonymousAvatar.png"));
                nameLabel->setTextColor(colorFromHexString(kMsgGrey));
            } else if (ptoURL.empty()) {
                portraitBtn->setImage(UIImage::imageNamed(kNoPhotoPlaceholder));
                nameLabel->setTextColor(colorWithRGBHex(0x0C82DA));
            } else {
                portraitBtn->setImageWithURL(ptoURL, nullptr);
                nameLabel->setTextColor(colorWithRGBHex(0x0C82DA));
            }
    }

    nameLabel->setText(userName);
    CGRect n = nameLabel->frame();
    double fitting = nameLabel->sizeThatFits(CGSizeMake(1e7, n.size.height)).width;
    // The name gets its fitting width plus 2, but at most 64 points, except for types 21 and 22,
    // whose long fixed names are shown whole. A fitting width of 50 gives 52; one of 80 gives 64,
    // and the action label then starts at 62 + 64 + 6 = 132.
    double w = fitting + 2;
    if (sent != 21 && sent != 22 && fitting >= 62) w = 64;
    nameLabel->setFrame(CGRectMake(n.origin.x, n.origin.y, w, n.size.height));
    CGRect t = msgTypeLabel->frame();
    msgTypeLabel->setFrame(CGRectMake(n.origin.x + w + 6, t.origin.y, t.size.width, t.size.height));
    readStatusImgView->setHidden(markHidden());
    setLabelTextFromData(message);
}

bool YVMsgCell::generateCellData(const YVUserCenterObject& message) {
    // An unknown type returns before a member or view is touched, so the row stays as resetViews
    // left it. msgType must be set before the text rules run, because they branch on it. The rules
    // work on centerData, so `message` has to be that same object.
    const int64_t number =
        YVUserCenterMsgRegulation::convertMessageTypeToEnum(YVUserCenterMsgRegulation::displayedType(message));
    if (number == YVUserCenterMsgRegulation::kNotFound) return false;
    msgType = number;
    if (number == 13 && message.agreement) ptoURL = message.agreement->photo.value_or("");
    timeLabel->setText(YVDateFormatter::getTimeString(message.time));
    timeLabel->setTextColor(colorFromHexString(kMsgGrey));
    msgTypeLabel->setText(YVUserCenterMsgRegulation::labelForNumber(number, message));
    // The rule of "asked_again" rewrites the record itself, as the row's design did.
    getLabelTextFromDataByVisibleType(*centerData, YVUserCenterMsgRegulation::visibleTypeForNumber(number));
    return true;
}

void YVMsgCell::getLabelTextFromDataByVisibleType(YVUserCenterObject& m, int64_t visibleType) {
    using R = YVUserCenterMsgRegulation;
    const YVUserCenterQuestionObject* q0 = firstOf(m.question);
    const YVUserCenterQuestionObject* ql = lastOf(m.question);
    const YVUserCenterAnswerObject* a0 = firstOf(m.answer);
    const YVUserCenterAnswerObject* al = lastOf(m.answer);
    // Text and actor can come from different records. Type 3 under visible type 1, for example,
    // shows the text of the last answer but the name and picture of the last question's user.
    auto set = [&](const TMSerializable* text, const TMSerializable* actor) {
        labelText = msgRecordText(text);
        userID = R::getUserIDFromObject(actor);
        userName = R::getUserNameFromObject(actor);
        ptoURL = picOf(actor);
    };
    switch (visibleType) {
        case 0:
            if (msgType == 13) {
                labelText = msgRecordText(al);
                userID = m.agreement ? m.agreement->dataID.value_or("") : "";
                userName = m.agreement ? m.agreement->nickname.value_or("") : "";
                ptoURL = m.agreement ? m.agreement->photo.value_or("") : "";
            } else if (msgType == 8 || msgType == 11 || msgType == 12) {
                set(al, al);
                // Name and picture from set() are replaced here: the notice speaks under the
                // system name, and the photo is taken without regard to the anonymous flag.
                userName = kSystemName;
                ptoURL = photoOf(al);
            } else if (msgType == 7 || msgType == 9 || msgType == 10) {
                set(q0, q0);
                userName = kSystemName;
                ptoURL = photoOf(q0);
            } else if (msgType == 21) {
                // No userID is set for this type or for type 22, so a tap on the avatar or name
                // does nothing.
                labelText = kBonusText;
                userName = kBonusName;
            } else if (msgType == 22) {
                labelText = kOfficialText;
                userName = kOfficialName;
            } else {
                set(q0, q0);
            }
            break;
        case 1:
            if (msgType == 3) {
                set(al, ql);
            } else {
                set(al, al);
            }
            break;
        case 2: {
            // q0 points to this same first question, so set() below already sees the last asker as
            // its user. The change stays in the message record; doing it again for the same
            // message changes nothing more.
            if (msgType == 2 && !m.question.empty() && m.question.front() && m.question.back())
                m.question.front()->user = m.question.back()->user;
            // A question with pictures or a place keeps its own actor data. Otherwise a missing id
            // is taken from the last answer, and type 16 also takes its picture from there.
            const bool rich = q0 && (!q0->image.empty() || q0->location);
            set(q0, q0);
            if (!rich) {
                if (userID.empty()) userID = R::getUserIDFromObject(al);
                if (msgType == 16) ptoURL = picOf(al);
            }
            break;
        }
        case 3:
            if (msgType == 5) {
                set(al, al);
            } else {
                set(al, q0);
                // The person is the first question's, but the last answer's anonymous flag decides
                // whether the photo is hidden, so the picture set above is replaced.
                ptoURL = anonymousOf(al) ? kAnonymousPhoto : photoOf(q0);
            }
            break;
        case 4:
            if (msgType == 6) {
                set(a0, a0);
            } else {
                set(a0, ql);
            }
            break;
        default:
            break;
    }
}

void YVMsgCell::setLabelTextFromData(const YVUserCenterObject& message) {
    const bool read = message.read;
    auto content = read ? UIFont::systemFontOfSize(16.5) : UIFont::boldSystemFontOfSize(16.5);
    auto small = read ? UIFont::systemFontOfSize(14.5) : UIFont::boldSystemFontOfSize(14.5);
    // The font goes in before the text is measured further down: bold text runs wider and may need
    // another line.
    contentLabel->setFont(content);
    msgTypeLabel->setFont(small);
    nameLabel->setFont(small);
    contentLabel->setAttributedText(yv::AttributedText{yv::TextRun{labelText, nullptr, nullptr}}, 4);
    CGRect c = contentLabel->frame();
    // Empty text counts as 0 instead of one blank line. Other heights are rounded up so that the
    // last line is not cut: 39.1 becomes 40, and the row 100.
    const double height =
        labelText.empty() ? 0 : std::ceil(contentLabel->sizeThatFits(CGSizeMake(c.size.width, 1e7)).height);
    contentLabel->setFrame(CGRectMake(c.origin.x, c.origin.y, c.size.width, height));
}

void YVMsgCell::layoutCellInnerControlFrame() {
    rowHeight = contentLabel->frame().size.height + kRowPadding;
    ctView->setFrame(CGRectMake(0, 0, static_cast<double>(width), rowHeight));
}

std::optional<NSDate> YVMsgCell::referenceTime() const {
    auto owner = delegate.lock();
    // A delegate that is gone, or does not offer the time source, gives no reference time;
    // markHidden then lets an unread message count as new.
    if (auto source = dynamic_cast<YVMsgCellLatestTimeSource*>(owner.get())) return source->getLastLatestMsgTime();
    return std::nullopt;
}

bool YVMsgCell::markHidden() const {
    if (!centerData || centerData->read) return true;
    auto reference = referenceTime();
    if (!centerData->time) return true;
    // A message exactly as old as the reference counts as seen. With the reference at 100 seconds,
    // a message at 100 has no mark and one at 101 has it.
    return reference && NSDateTimeIntervalSince(*centerData->time, *reference) <= 0;
}

void YVMsgCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const bool editing = isEditing();
    CGRect f = ctView->frame();
    // The x is set outright and not shifted from its last value, so repeated layouts do not push
    // the content further left.
    ctView->setFrame(CGRectMake(editing ? -20 : 0, f.origin.y, f.size.width, f.size.height));
    readStatusImgView->setHidden(editing || markHidden());
    if (auto background = selectedBackgroundView())
        background->setBackgroundColor(editing ? UIColor::clearColor() : colorWithRGBHex(0xD9D9D9));
    timeLabel->setHidden(editing);
}

void YVMsgCell::userInfoClick() {
    if (userID.empty()) return;
    auto owner = delegate.lock();
    if (auto target = dynamic_cast<YVMsgCellUserInfoTarget*>(owner.get())) target->userInfoClick(userID);
}
