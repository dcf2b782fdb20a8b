#pragma once
// The more-idioms list: the records the answer page hands it, paged locally.
//
// Least form: the titled empty page keeping what the answer page gave it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Yovenaiphone/shell/YVPlaceholderViewController.h"

class YVIdiom;

class YVChengyuViewController : public YVPlaceholderViewController {
public:
    YVChengyuViewController();

    std::optional<std::string> ridText;
    std::vector<std::shared_ptr<YVIdiom>> dataSource;
    std::vector<std::shared_ptr<YVIdiom>> orginalArray;
    std::optional<std::string> propertyTag;
    void setRid(const std::optional<std::string>& rid) { ridText = rid; }
    void setDataSource(const std::vector<std::shared_ptr<YVIdiom>>& list) { dataSource = list; }
    void setOrginalArray(const std::vector<std::shared_ptr<YVIdiom>>& list) { orginalArray = list; }
    void setPropertyTag(const std::optional<std::string>& tag) { propertyTag = tag; }
};
