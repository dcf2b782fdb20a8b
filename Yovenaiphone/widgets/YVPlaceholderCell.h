#pragma once
// The cell an empty list shows: the empty box "newMsgBoxEmpty.png" (122 × 122 at (99, 45)) over
// a centred grey line of text (122 × 15 at (99, 189)), "暂无消息记录哦!" unless the list gives
// its own. No selection highlight.
#include <memory>
#include <string>

#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableViewCell.h"

class YVPlaceholderCell : public UITableViewCell {
public:
    YVPlaceholderCell(UITableViewCellStyle style, const std::string& reuseIdentifier);

    std::shared_ptr<UILabel> infoLabel;

    // The text for the key (a localizable text).
    void initInfoLabelWith(const std::string& key);
};
