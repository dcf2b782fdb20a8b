#pragma once
// What the two world-records lists (one category, keyword search) share: their rows, the
// banner header above the rows, opening a record's page, and the messages of a failed answer.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/NSIndexPath.h"

class UITableView;
class UITableViewCell;
class UIView;
class UIViewController;
class TMSerializable;
class YVTopWorld;
class YVTopWorldContainerObject;

class YVSTopWorldRecords {
public:
    YVSTopWorldRecords() = delete;
    static constexpr int64_t kPageSize = 10;
    static constexpr const char* kServerUnavailable = "服务器数据不可用";
    static constexpr const char* kLoadFailed = "加载失败.";
    static constexpr const char* kAllLoaded = "已经全部加载了";
    static constexpr const char* kPageTitle = "世界之最";

    // Registers the row's interface file under its reuse identifier.
    static void registerRows(UITableView& table);
    // The 320 × 47 list header: the lowest 47 points of the 275-point channel banner, the rest
    // above it (nothing clips, so pulling the list down shows more of the banner).
    static std::shared_ptr<UIView> makeChannelHeader();
    // A row filled with the record of the index path (an empty row past the end).
    static std::shared_ptr<UITableViewCell> rowForRecord(UITableView& table, const NSIndexPath& indexPath,
                                                         const std::vector<std::shared_ptr<YVTopWorld>>& records);
    // Pushes the record's page with a share button, titled "世界之最", with the record's title as
    // share info. Nothing for a record without an address or without a navigation controller.
    static void openRecord(UIViewController& from, const YVTopWorld& record);
    // The answer when it is a successful one, else null after the loading cover flashed the
    // reason: "服务器数据不可用" without an answer or its result, the server's message (or that
    // text) for a failing status.
    static std::shared_ptr<YVTopWorldContainerObject> acceptedAnswer(const std::shared_ptr<TMSerializable>& result);
    // The loading cover's brief message.
    static void flash(const std::string& text);
};
