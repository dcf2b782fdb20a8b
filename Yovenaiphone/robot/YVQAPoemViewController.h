#pragma once
// The more-poems list: the records the answer page hands it, paged locally.
//
// Least form: the titled empty page keeping what the answer page gave it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Yovenaiphone/shell/YVPlaceholderViewController.h"

class YVVerseObject;

class YVQAPoemViewController : public YVPlaceholderViewController {
public:
    YVQAPoemViewController();

    std::optional<std::string> ridText;
    std::vector<std::shared_ptr<YVVerseObject>> dataSource;
    std::vector<std::shared_ptr<YVVerseObject>> orginalArray;
    std::optional<std::string> propertyTag;
    void setRid(const std::optional<std::string>& rid) { ridText = rid; }
    void setDataSource(const std::vector<std::shared_ptr<YVVerseObject>>& list) { dataSource = list; }
    void setOrginalArray(const std::vector<std::shared_ptr<YVVerseObject>>& list) { orginalArray = list; }
    void setPropertyTag(const std::optional<std::string>& tag) { propertyTag = tag; }
};
