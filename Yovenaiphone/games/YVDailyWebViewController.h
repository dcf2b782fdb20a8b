#pragma once
// The daily magazine's article pager, in its least form: the in-application web page of the
// article the list opened it on, titled with that article's title. Paging between the issue's
// articles comes with the full pager. Main thread only.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>

#include "Yovenaiphone/shell/YVWebViewController.h"
#include "platform/foundation/JSONHolder.h"

class YVDailyWebViewController : public YVWebViewController {
public:
    // The article set: "uri" = the articles' page addresses, "title" = their titles, "time" = a
    // list whose first entry is the date text.
    void setDictionary(const nlohmann::json& dictionary);
    // The article shown first.
    void setIndex(int64_t index);

    const nlohmann::json& dictionary() const { return *dictionary_; }
    int64_t index() const { return index_; }

private:
    void choose();
    yv::JSONHolder dictionary_;
    int64_t index_ = 0;
};
