// What the demo service keeps of what users post: pictures within its size and pixel limits
// (refused beyond them with a message the composer shows), places only at real coordinates,
// no uploads of posts that were never saved, and its data for its own user alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "platform/foundation/Files.h"
#include "service/src/DemoService.h"
#include "service/src/PictureHeader.h"
#include "tests/service/ServiceTestSupport.h"
#include "tests/support/TestEnvironment.h"

using svctest::Client;
using svctest::Part;

namespace {
// The account that asks the questions in these tests. The places test signs in a second one,
// kz_demo_10002, to answer and follow up.
const std::vector<Part> kUploadLogin = {{"type", "kazel"}, {"kzid", "kz_demo_10001"}};

// Permission bits of a path, or 0 when stat fails, so a missing file fails a check for 0600 or
// 0700 instead of passing unnoticed.
unsigned uploadMode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// directory_iterator gives entries in no set order, so the names are sorted to let two listings be
// compared as whole vectors. It throws if the folder does not exist, so the service must have
// created it first.
std::vector<std::string> uploadsIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs a real service on a data folder inside the test's sandbox. A test can destroy the service,
// change files in dataDir and call start() again to see what the next run makes of them.
class ServiceUploads : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir = testenv::sandbox() + "/uploads";
        start();
    }
    // The old service is destroyed before the new one is made, so two never share the folder or
    // the port. The first call passes port 0 and stores the port it gets; later calls ask for that
    // same port, so clients made before a restart still reach the service.
    void start() {
        service.reset();
        DemoServiceOptions o;
        o.dataDir = dataDir;
        o.log = log.sink();
        service = std::make_unique<DemoService>(o);
        port = service->start(port);
        ASSERT_GT(port, 0);
    }
    Client signedIn() {
        Client c(port);
        // EXPECT, because gtest's ASSERT macros return void and cannot be used in a function that
        // returns a Client. A failed sign-in is reported, but the test goes on.
        EXPECT_EQ(c.signIn(kUploadLogin).status(), 0);
        return c;
    }

    std::string dataDir;
    std::unique_ptr<DemoService> service;
    int port = 0;
    svctest::LogCapture log;
};
}  // namespace

// The reader only reports sizes and knows nothing of the limits: 20000 by 3 is read here, although
// the service refuses any side over 4096. Cut headers, a zero width and image data before any
// frame must give no size at all.
TEST(ServicePictureHeader, SizesAreReadFromTheHeaderAlone) {
    struct Case {
        const char* name;
        std::string bytes;
        bool read;
        uint32_t width, height;
    } cases[] = {
        {"a JPEG", svctest::jpegBytes(640, 480), true, 640, 480},
        {"a PNG", svctest::pngBytes(20000, 3), true, 20000, 3},
        {"a JPEG cut in its frame header", svctest::jpegBytes(640, 480).substr(0, 24), false, 0, 0},
        {"a PNG cut in its header", svctest::pngBytes().substr(0, 20), false, 0, 0},
        {"a PNG of no width", svctest::pngBytes(0, 10), false, 0, 0},
        {"a JPEG with its data before any frame", std::string("\xFF\xD8\xFF\xDA\x00\x02", 6), false, 0, 0},
        {"text", "not a picture", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto size = demo::readPictureSize(c.bytes);
        ASSERT_EQ(size.has_value(), c.read);
        if (!size) continue;
        EXPECT_EQ(size->width, c.width);
        EXPECT_EQ(size->height, c.height);
    }
}

TEST_F(ServiceUploads, PicturesOverTheLimitsAreRefusedWithAMessageTheComposerShows) {
    Client me = signedIn();
    // 4096 by 4096, or 16,777,216 pixels, is accepted. A strip of 1 by 16,777,216 has just as many
    // pixels and 4097 by 16 has only 65,552, yet both are refused, so each side is limited as well
    // as the area. The oversized file has a small 64 by 48 header followed by kMaxPictureBytes of
    // padding, so only its byte count can refuse it. The message counts pictures from 1, so a bad
    // pic2 is reported as the second.
    struct Case {
        const char* name;
        std::vector<Part> parts;
        int status;
        std::string message;
    } cases[] = {
        {"a picture within the limits",
         {{"title", "图片可以"}, {"pic1", svctest::jpegBytes(4096, 4096), "pic1", "*/*"}},
         0,
         ""},
        {"too many pixels",
         {{"title", "图片太大"},
          {"pic1", svctest::jpegBytes(64, 48), "pic1", "*/*"},
          {"pic2", svctest::jpegBytes(20000, 20000), "pic2", "*/*"}},
         5,
         "第2张图片太大了"},
        {"too many pixels in a PNG",
         {{"title", "图片太大"}, {"pic1", svctest::pngBytes(16000, 16000), "pic1", "*/*"}},
         5,
         "第1张图片太大了"},
        {"a strip of the pixel budget, one pixel wide",
         {{"title", "图片太长"}, {"pic1", svctest::pngBytes(1, 4096 * 4096), "pic1", "*/*"}},
         5,
         "第1张图片太大了"},
        {"one side a pixel over the limit",
         {{"title", "图片太宽"}, {"pic1", svctest::jpegBytes(4097, 16), "pic1", "*/*"}},
         5,
         "第1张图片太大了"},
        {"too many bytes",
         {{"title", "图片太大"},
          {"pic1", svctest::jpegBytes(64, 48) + std::string(demo::kMaxPictureBytes, 'x'), "pic1", "*/*"}},
         5,
         "第1张图片太大了"},
        {"no picture at all",
         {{"title", "图片不对"}, {"pic1", "not a picture", "pic1", "*/*"}},
         7,
         "图片格式不正确：pic1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Listed anew for each case, because the accepted first case leaves its picture in the
        // folder. Where pic1 is fine and pic2 is too large, an unchanged listing shows that pic1
        // was not left behind.
        const auto before = uploadsIn(dataDir + "/pictures");
        auto answer = me.post("ask", c.parts);
        EXPECT_EQ(answer.status(), c.status);
        if (c.status == 0) continue;
        EXPECT_EQ(answer.message(), c.message);
        EXPECT_EQ(uploadsIn(dataDir + "/pictures"), before) << "nothing of a refused post is kept";
    }
    // A portrait likewise.
    for (const auto& photo : {svctest::pngBytes(8000, 8000), svctest::pngBytes(4096 * 4096, 1)}) {
        // 8000 by 8000 is 64,000,000 pixels, while the second photo is a strip with exactly the
        // pixel count of 4096 by 4096. The message has no number, since a portrait is a single
        // picture.
        auto portrait = me.post("setuser", {{"photo", photo, "photo", "*/*"}});
        EXPECT_EQ(portrait.status(), 5);
        EXPECT_EQ(portrait.message(), "头像图片太大了");
    }
}

TEST_F(ServiceUploads, PlacesNeedRealCoordinates) {
    Client me = signedIn();
    struct Case {
        const char* latitude;
        const char* longitude;
        // kPlace keeps the question with its location, kNoPlace keeps it without one, and kRefused
        // keeps nothing.
        enum { kPlace, kNoPlace, kRefused } outcome;
    } cases[] = {
        {"30.25", "120.15", Case::kPlace}, {"-90", "180", Case::kPlace},         {"0", "-0.000001", Case::kPlace},
        {"", "", Case::kNoPlace},  // a place the composer knows by name only
        {"nan", "120.15", Case::kRefused}, {"30.25", "inf", Case::kRefused},     {"-INF", "1", Case::kRefused},
        {"NaN(1)", "1", Case::kRefused},   {"90.5", "1", Case::kRefused},        {"1", "-180.01", Case::kRefused},
        {"0x1p3", "1", Case::kRefused},  // 8 to strtod
        {"1", "1e2", Case::kRefused},      {" 30.25", "120.15", Case::kRefused}, {"30.25", "120.15 ", Case::kRefused},
        {"+30", "120", Case::kRefused},    {".5", "120", Case::kRefused},        {"30.", "120", Case::kRefused},
        {"30.25", "", Case::kRefused},
    };
    // Title of the last accepted question, which must still be the newest after a refusal. It
    // starts empty, so the first row of the table has to be an accepted one.
    std::string lastTitle;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.latitude) + "," + c.longitude);
        // The coordinates are part of the title, so each row's question can be told from the one
        // before it.
        const std::string title = std::string("这里是哪里 ") + c.latitude + " " + c.longitude;
        const auto before = uploadsIn(dataDir + "/pictures");
        auto answer = me.post("ask", {{"title", title},
                                      {"latitude", c.latitude},
                                      {"longitude", c.longitude},
                                      {"locationName", "某地"},
                                      {"pic1", svctest::jpegBytes(), "pic1", "*/*"}});
        // With a limit of 1, the single question returned is the newest, which shows whether this
        // post was saved.
        auto mine = me.get("questionhistory", {{"beforeitem", ""}, {"limit", "1"}});
        ASSERT_TRUE(mine.root && mine.root->child("qhistory"));
        const auto* newest = mine.root->child("qhistory")->all("question").front();
        if (c.outcome == Case::kRefused) {
            // Refused as "nearby" refuses such coordinates, with nothing kept: neither the
            // question nor its picture.
            EXPECT_EQ(answer.status(), 7);
            EXPECT_EQ(answer.message(), "坐标不正确");
            EXPECT_EQ(newest->at("title"), lastTitle);
            EXPECT_EQ(uploadsIn(dataDir + "/pictures"), before);
            continue;
        }
        ASSERT_EQ(answer.status(), 0);
        ASSERT_EQ(newest->at("title"), title);
        lastTitle = title;
        EXPECT_EQ(newest->child("location") != nullptr, c.outcome == Case::kPlace);
        if (c.outcome == Case::kPlace) {
            // Compared as text: the latitude comes back exactly as it was posted, such as "-90",
            // not reformatted as a number.
            EXPECT_EQ(newest->at("location/latitude"), c.latitude);
        }
    }
    // An answer and a follow-up carry places too, under the same rule.
    Client other(port);
    ASSERT_EQ(other.signIn({{"type", "kazel"}, {"kzid", "kz_demo_10002"}}).status(), 0);
    auto mine = me.get("questionhistory", {{"beforeitem", ""}, {"limit", "1"}});
    const std::string qid = mine.root->child("qhistory")->all("question").front()->id();
    // The order matters: a follow-up needs the id of an answer, and the accepted post that ends
    // the "answer" round provides it.
    for (const char* uri : {"answer", "followup"}) {
        SCOPED_TRACE(uri);
        std::vector<Part> parts = {{"qid", qid}, {"content", "就在这里"}, {"latitude", "0x1p3"}, {"longitude", "1"}};
        if (std::string(uri) == "followup") {
            auto detail = me.get("q", {{"id", qid}});
            ASSERT_TRUE(detail.root && detail.root->child("question")) << detail.body;
            const auto answers = detail.root->child("question")->all("answer");
            ASSERT_FALSE(answers.empty()) << detail.body;
            // Appended at the end, so the latitude stays at index 2, where it is replaced below.
            parts.push_back({"aid", answers.front()->id()});
        }
        auto refused = other.post(uri, parts);
        EXPECT_EQ(refused.status(), 7);
        EXPECT_EQ(refused.message(), "坐标不正确");
        // Only the latitude changes between the two posts, so the coordinate alone caused the
        // refusal.
        parts[2].content = "30.25";
        EXPECT_EQ(other.post(uri, parts).status(), 0);
    }
}

TEST_F(ServiceUploads, UploadsOfPostsNeverSavedAreRemovedAtStart) {
    Client me = signedIn();
    ASSERT_EQ(me.post("ask", {{"title", "有图的问题"}, {"pic1", svctest::jpegBytes(), "pic1", "*/*"}}).status(), 0);
    const auto kept = uploadsIn(dataDir + "/pictures");
    ASSERT_EQ(kept.size(), 1u);
    // Stopped first, so that the planted files are found by a fresh start and not by a running
    // service.
    service.reset();
    // What a post killed between saving its picture and saving the state leaves, and files
    // that are not uploads at all.
    for (const char* name : {"yvupld_99999.jpg", "yvupld_99998.png", "notes.txt", "yvupld_1.gif"})
        ASSERT_TRUE(yv::Files::writeAtomically(dataDir + "/pictures/" + name, "x"));
    // Cleared so that the messages checked below can only come from the second start.
    log.clear();
    start();
    // Only .jpg and .png files with the upload prefix and no post are removed. The .gif has the
    // prefix but stays, as does the plain text file.
    std::vector<std::string> expected = {"notes.txt", "yvupld_1.gif", kept[0]};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(uploadsIn(dataDir + "/pictures"), expected);
    EXPECT_TRUE(log.contains("yvupld_99999.jpg, an upload no saved post refers to"));
    EXPECT_TRUE(log.contains("yvupld_99998.png, an upload no saved post refers to"));
    // The question still shows its picture.
    auto mine = me.get("questionhistory", {{"beforeitem", ""}, {"limit", "1"}});
    ASSERT_TRUE(mine.root && mine.root->child("qhistory"));
    const auto images = mine.root->child("qhistory")->all("question").front()->all("image");
    ASSERT_EQ(images.size(), 1u);
    const std::string address = images.front()->text;
    // The image element holds a full address, while fetch takes a path, so everything before "/p/"
    // is cut off.
    auto [code, bytes] = me.fetch(address.substr(address.find("/p/")));
    EXPECT_EQ(code, 200);
    EXPECT_EQ(bytes, svctest::jpegBytes());
}

TEST_F(ServiceUploads, TheDataIsForTheServiceAlone) {
    // Made wide by an earlier version: narrowed at the next start.
    service.reset();
    ::chmod(dataDir.c_str(), 0755);
    ::chmod((dataDir + "/pictures").c_str(), 0755);
    ASSERT_TRUE(yv::Files::writeAtomically(dataDir + "/reports.log", "earlier\n", 0644));
    // The port is unchanged, but the client is made after this start and signs in anew.
    start();
    Client me = signedIn();
    ASSERT_EQ(me.post("report", {{"type", "launch"}}).status(), 0);
    // Leaves at least one picture in the folder, without which the loop over its files below would
    // check nothing.
    ASSERT_EQ(me.post("ask", {{"title", "有图的问题"}, {"pic1", svctest::jpegBytes(), "pic1", "*/*"}}).status(), 0);
    EXPECT_EQ(uploadMode(dataDir), 0700u);
    EXPECT_EQ(uploadMode(dataDir + "/pictures"), 0700u);
    for (const auto& name : uploadsIn(dataDir + "/pictures"))
        EXPECT_EQ(uploadMode(dataDir + "/pictures/" + name), 0600u) << name;
    EXPECT_EQ(uploadMode(dataDir + "/state.json"), 0600u);
    EXPECT_EQ(uploadMode(dataDir + "/reports.log"), 0600u);
    EXPECT_NE(yv::Files::read(dataDir + "/reports.log").value_or("").find("type=launch"), std::string::npos);

    // A new folder is made private from the start.
    const std::string fresh = testenv::sandbox() + "/fresh-service";
    DemoServiceOptions o;
    o.dataDir = fresh;
    // Never started: the constructor alone must create both folders with their private mode.
    DemoService other(o);
    EXPECT_EQ(uploadMode(fresh), 0700u);
    EXPECT_EQ(uploadMode(fresh + "/pictures"), 0700u);
}
