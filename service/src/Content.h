#pragma once
// The service's fixed content: the category tree, world records, riddles, idioms, poems,
// encyclopedia entries, telephone directory, nearby shops, daily magazine, cover page data,
// places and the picture catalogue. Nothing here changes while the service runs.
#include <string>
#include <vector>

namespace demo {

struct CategoryDef {
    std::string id, name, realName, parent;  // parent empty for the top level
};

struct TopWorldDef {
    std::string id, category, title, content, image;
};

struct RiddleDef {
    std::string face, answer, hint, category, annotation;
};

struct IdiomDef {
    std::string id, name, pinyin, meaning, source;  // pinyin: one syllable per character, blank separated
};

struct VerseDef {
    std::string title, author, dynasty, subject, content, annotation, category, source;
};

struct BaikeParagraphDef {
    std::string title, anchor, content;
};

struct BaikeDef {
    std::string lid, title, tag, content, image;
    std::vector<BaikeParagraphDef> paragraphs;
};

struct FirmDef {
    std::string name, tel, keyword, address, city;
};

struct ShopDef {
    std::string id, name, branch, address, avgPrice, category, dishTags, phone, promo, shopTags, star, distance;
};

struct ArticleDef {
    std::string id, title, content, image;
};

struct IssueDef {
    std::string issue;
    int daysAgo = 0;
    std::string image;
    std::vector<std::string> articleIds;
};

struct PlaceDef {
    std::string name;
    double latitude = 0, longitude = 0;
};

namespace content {
// The release "checkupdate" and the download page name while the service offers an update
// (DemoServiceOptions::offerUpdate): one step ahead of the application's own version, as when a
// new release is out. Otherwise they name the application's own release.
inline constexpr const char* kNewerAppVersion = "3.7.0";
inline constexpr const char* kNewerAppBuild = "370";
struct AppRelease {
    std::string version, build;
};
// The newest release the service names: the newer one when it offers an update, else the
// application's own (its bundle's versions).
AppRelease newestRelease(bool offerUpdate);

const std::vector<CategoryDef>& categories();
const CategoryDef* category(const std::string& id);
// True when `id` is `ancestor` or lies below it.
bool categoryWithin(const std::string& id, const std::string& ancestor);

const std::vector<std::string>& topWorldCategories();
const std::vector<TopWorldDef>& topWorld();
const std::vector<RiddleDef>& riddles();
const std::vector<std::string>& riddleCategories();
const std::vector<IdiomDef>& idioms();
const std::vector<VerseDef>& verses();
const std::vector<BaikeDef>& baike();
const std::vector<FirmDef>& firms();
const std::vector<ShopDef>& shops();
const std::vector<ArticleDef>& articles();
const ArticleDef* article(const std::string& id);
const std::vector<IssueDef>& issues();
const std::vector<PlaceDef>& places();
const std::vector<std::string>& suggestions();
const std::vector<std::string>& coverPrompts();
// Endings that follow a head character in a made-up acrostic line (four and six characters).
const std::vector<std::string>& acrosticTails5();
const std::vector<std::string>& acrosticTails7();
// Filler characters for the riddle quiz's option buttons.
const std::string& riddleFiller();
}  // namespace content

}  // namespace demo
