#pragma once
// One row of the message box: who did something (a round avatar and a name), what they did (the
// action label of the message's type), when (a relative time), the text it concerns, and a mark
// when the message is new (unread and later than the reference time the screen gives). Unread
// messages are set in bold. The type decides which of the message's questions and answers gives
// the text and the actor (YVUserCenterMsgRegulation); system notices show fixed pictures and
// names. The row computes its own height (text height + 60). A tap on the avatar or the name
// tells the delegate the actor's id, when there is one.
//
// Every fill resets every view first, so a reused row never shows the previous message's name,
// picture or text; a message whose type is not known shows an empty row. An actor without a
// photo shows the default avatar.
//
// Made from its interface file (loadFromInterfaceFile, reuse identifier "msgCellIdentifer").
// Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "platform/foundation/NSDate.h"
#include "platform/uikit/NSIndexPath.h"
#include "platform/uikit/UITableViewCell.h"

class UIImageView;
class UILabel;
class TMSerializable;
class YVImageView;
class YVStringObject;
class YVUserCenterObject;

// The reference time of the "new" mark (the screen's newest-message time of the last visit).
class YVMsgCellLatestTimeSource {
public:
    virtual ~YVMsgCellLatestTimeSource() = default;
    virtual NSDate getLastLatestMsgTime() = 0;
};

// Hears a tap on the actor's avatar or name.
class YVMsgCellUserInfoTarget {
public:
    virtual ~YVMsgCellUserInfoTarget() = default;
    virtual void userInfoClick(const std::string& userID) = 0;
};

class YVMsgCell : public UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "msgCellIdentifer";
    static constexpr double kContentWidth = 245;
    static constexpr double kRowPadding = 60;
    static constexpr const char* kSystemName = "悠维提示";
    static constexpr const char* kBonusName = "悠维七周年 感恩回馈";
    static constexpr const char* kBonusText = "恭喜你获得周年庆红包，快来看看吧";
    static constexpr const char* kOfficialName = "悠维官方账号";
    static constexpr const char* kOfficialText = "快来关注我们的公众号吧，第一时间反馈给您最新消息";
    static constexpr const char* kAnonymousPhoto = "anonymous";
    static constexpr const char* kNoPhotoPlaceholder = "defaultAvatarLarge.png";

    static std::shared_ptr<YVMsgCell> loadFromInterfaceFile();
    YVMsgCell(yv::InterfaceFile file, const std::string& reuseIdentifier);
    void awakeFromNib();

    std::shared_ptr<YVImageView> portraitBtn;
    std::shared_ptr<UILabel> nameLabel;
    std::shared_ptr<UILabel> msgTypeLabel;
    std::shared_ptr<UILabel> timeLabel;
    std::shared_ptr<UILabel> contentLabel;
    std::shared_ptr<UIImageView> readStatusImgView;
    std::shared_ptr<UIView> ctView;
    std::shared_ptr<UIView> seperatorView;

    std::shared_ptr<YVUserCenterObject> centerData;
    std::optional<NSIndexPath> indexPath;
    int64_t width = 320;
    int64_t msgType = 0;
    std::string labelText;
    std::string userID;
    std::string userName;
    std::string ptoURL;
    double rowHeight = kRowPadding;
    // The screen; asked for the reference time and told of taps, each when it offers them.
    std::weak_ptr<NSObject> delegate;

    void updateCellWithDataIndexPath(const std::shared_ptr<YVUserCenterObject>& data, const NSIndexPath& path);
    double cellHeight() const { return rowHeight; }
    // The content text of a question or answer record, clipped to `length` (the row passes the
    // largest integer: whole); null for no record.
    static std::shared_ptr<YVStringObject> getContentTextFromObjectWithLength(const TMSerializable* record,
                                                                              int64_t length);
    // The height of a text in the 15.5-point system font at 245 points, rounded up, plus 25.
    static double heightForText(const std::string& text);

    void layoutSubviews() override;

    // The avatar's or name's tap.
    void userInfoClick();

private:
    void resetViews();
    void setContentFiledAndLayoutByData(const YVUserCenterObject& message);
    bool generateCellData(const YVUserCenterObject& message);
    void getLabelTextFromDataByVisibleType(YVUserCenterObject& message, int64_t visibleType);
    void setLabelTextFromData(const YVUserCenterObject& message);
    void layoutCellInnerControlFrame();
    std::optional<NSDate> referenceTime() const;
    bool markHidden() const;
};
