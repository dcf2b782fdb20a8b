// The "File" page: size texts, row names, the sandbox listing with folder sizes, navigation into
// folders, previews, and refusal of anything outside the sandbox.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Yovenaiphone/services/debug/XLDebugContainerView.h"
#include "Yovenaiphone/services/debug/XLFileObject.h"
#include "Yovenaiphone/services/debug/XLFileView.h"
#include "Yovenaiphone/services/debug/XLTableViewController.h"
#include "platform/foundation/Sandbox.h"
#include "platform/uikit/QLPreviewController.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITextView.h"
#include "tests/Yovenaiphone/services/DebugPanelTestSupport.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/Settle.h"
#include "tests/support/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {
// Parent folders are made first, because an output stream does not create them. The stream is a
// temporary that closes at the end of its statement, so the full size is on disk on return. An
// existing file is overwritten.
void writeFile(const fs::path& path, size_t bytes, char fill = 'x') {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string(bytes, fill);
}

// The sandbox with known contents: Documents/notes.txt (1,500 bytes), Documents/photos/a.png
// (a picture) and b.bin (2,500 bytes of binary), a hidden file, and a link to /etc.
struct SandboxFiles {
    fs::path home = yv::Sandbox::home();
    // Needs a sandbox without these entries: create_symlink throws if the link is already there.
    // Nothing here removes the files afterwards.
    SandboxFiles() {
        writeFile(home / "Documents" / "notes.txt", 1500, 'n');
        // Eight bytes, the PNG signature with no image data behind it, which is why the row later
        // reads "photo.png 8.0B".
        const std::string png = "\x89PNG\r\n\x1a\n";
        std::ofstream(home / "Documents" / "photo.png", std::ios::binary) << png;
        // Filled with zero bytes so that it does not pass for text; the preview test relies on
        // this file being refused.
        writeFile(home / "Documents" / "photos" / "b.bin", 2500, '\0');
        // If this were counted, photos would show 9.5KB instead of 2.5KB.
        writeFile(home / "Documents" / "photos" / ".hidden", 7000);
        // The file's own name has no leading dot, just its folder's, so the size sum has to skip a
        // hidden folder with all it holds. Counted, it would raise Documents from 4,008 to 13,008
        // bytes.
        writeFile(home / "Documents" / ".secret" / "inside.txt", 9000);
        // One link leads to a folder and the next to a file, since listing and previewing are
        // separate ways out of the sandbox. Creating a link does not require its target to exist.
        fs::create_symlink("/etc", home / "Documents" / "etc-link");
        fs::create_symlink("/etc/hostname", home / "Documents" / "hostname-link");
    }
};

// The page in an open panel, its browser's root screen loaded.
struct FilePage {
    // Initialised before the constructor body, so a key window is in place when the panel opens.
    // As the first member it is also destroyed last, after the panel and the page.
    std::shared_ptr<UIWindow> window = testenv::keyWindow(0, UIColor::whiteColor());
    std::shared_ptr<XLDebugContainerView> panel;
    std::shared_ptr<XLFileView> page;
    FilePage() {
        panel = debugpanel::openPanel();
        panel->switchTo(1);
        // The cast gives null if page 1 is of another type. The constructor does not use the
        // result, so a test can check it before calling top(), which dereferences it.
        page = std::dynamic_pointer_cast<XLFileView>(panel->currentView);
        window->layoutIfNeeded();
    }
    // Reads the navigation stack afresh on each call, and gives null when the top screen is not a
    // folder listing, for example while a preview is open.
    std::shared_ptr<XLTableViewController> top() const {
        return std::dynamic_pointer_cast<XLTableViewController>(page->navigationController->topViewController());
    }
    // "name size" of every row of the screen on top, sorted (the file system gives no order).
    static std::vector<std::string> rows(XLTableViewController& screen) {
        std::vector<std::string> r;
        auto table = screen.tableView();
        // Asks the screen directly, as a table would, so the result does not depend on which cells
        // happen to be laid out.
        for (int64_t i = 0; i < screen.tableViewNumberOfRowsInSection(table.get(), 0); ++i) {
            auto cell = screen.tableViewCellForRowAtIndexPath(table.get(), NSIndexPath::indexPathForRowInSection(i, 0));
            r.push_back(cell->textLabel()->text() + " " + cell->detailTextLabel()->text());
        }
        std::sort(r.begin(), r.end());
        return r;
    }
    // Searches the data source and not the cell texts, because a label may hold a shortened name.
    // The index found serves as the row number; -1 means no such entry.
    int64_t rowNamed(XLTableViewController& screen, const std::string& name) {
        for (size_t i = 0; i < screen.dataSource.size(); ++i)
            if (screen.dataSource[i]->fileName == name) return static_cast<int64_t>(i);
        return -1;
    }
    // A failed ASSERT_GE leaves this function but not the calling test, so callers check the
    // screen they expect afterwards.
    void choose(XLTableViewController& screen, const std::string& name) {
        const int64_t row = rowNamed(screen, name);
        ASSERT_GE(row, 0) << name;
        screen.tableViewDidSelectRowAtIndexPath(screen.tableView().get(),
                                                NSIndexPath::indexPathForRowInSection(row, 0));
        testenv::settle(1);
    }
};
}  // namespace

// The unit is chosen before rounding to one decimal: 999,999 bytes are still below the MB step, so
// 999.999 becomes "1000.0KB". GB is the largest unit, so larger values just grow in front of it,
// up to the biggest 64-bit number.
TEST(DebugFiles, SizeTextsAreThousandBased) {
    struct Case {
        uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0.0B"},
        {999, "999.0B"},
        {1000, "1.0KB"},
        {1500, "1.5KB"},
        {999999, "1000.0KB"},
        {1000000, "1.0MB"},
        {2500000000, "2.5GB"},
        {1000000000000, "1000.0GB"},
        {UINT64_MAX, "18446744073.7GB"},
    };
    for (const auto& c : cases) EXPECT_EQ(XLTableViewController::formattedFileSize(c.bytes), c.text) << c.bytes;
}

// The limit counts characters, not bytes: the Chinese name has 23 characters and keeps its first
// 20, which are 60 bytes in UTF-8. A 21-character name is cut as well, although with the three
// dots the result is longer than the original.
TEST(DebugFiles, LongNamesShowTwentyCharactersAndAnEllipsis) {
    struct Case {
        std::string name;
        std::string shown;
    } cases[] = {
        {"abcdefghijklmnopqrst", "abcdefghijklmnopqrst"},
        {"abcdefghijklmnopqrstu", "abcdefghijklmnopqrst..."},
        {"问答机器人的调试日志文件第一版二零一六年十二月", "问答机器人的调试日志文件第一版二零一六年..."},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(XLTableViewController::displayName(c.name), c.shown);
}

TEST(DebugFiles, TheRootListsTheSandboxWithSizes) {
    SandboxFiles files;
    FilePage f;
    ASSERT_TRUE(f.page);
    auto root = f.top();
    ASSERT_TRUE(root);
    EXPECT_EQ(f.page->navigationController->navigationBar()->topItem()->title(), "Debuger Root");
    // The root path has its links resolved, so it is compared with the canonical form of the home
    // folder.
    EXPECT_EQ(fs::path(XLFileObject::rootPath()), fs::canonical(files.home));
    // The sandbox root may hold further entries, so one row is looked up instead of comparing the
    // whole list. The sum of 4,008 bytes rounds to 4.0KB.
    const auto rows = FilePage::rows(*root);
    // Documents: notes (1,500) + the picture (8) + photos/b.bin (2,500); hidden entries and
    // links add nothing.
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Documents 4.0KB"), rows.end()) << ::testing::PrintToString(rows);
    for (const auto& row : rows) EXPECT_FALSE(row.starts_with(".")) << row;

    f.choose(*root, "Documents");
    auto documents = f.top();
    ASSERT_TRUE(documents);
    // A different object shows that the folder was pushed as a new screen and the root was not
    // refilled in place; the return at the end depends on that.
    ASSERT_NE(documents, root);
    EXPECT_EQ(documents->title(), "Documents");
    // Here the whole list is known. Links are listed but weigh nothing, and ".secret" is missing.
    // "photo.png" sorts before "photos" because '.' precedes 's'.
    EXPECT_EQ(FilePage::rows(*documents),
              (std::vector<std::string>{"etc-link 0.0B", "hostname-link 0.0B", "notes.txt 1.5KB", "photo.png 8.0B",
                                        "photos 2.5KB"}));
    // Row 0 may be any of the five entries, as the listing is unsorted; the checks below hold for
    // whichever it is.
    auto cell = documents->tableViewCellForRowAtIndexPath(documents->tableView().get(),
                                                          NSIndexPath::indexPathForRowInSection(0, 0));
    EXPECT_EQ(cell->reuseIdentifier(), "cellIdentifer");
    EXPECT_TRUE(sameColor(cell->textLabel()->textColor(), UIColor::greenColor()));
    EXPECT_TRUE(sameColor(cell->detailTextLabel()->textColor(), UIColor::redColor()));

    // Back returns to the enclosing folder.
    f.page->navigationController->popViewControllerAnimated(false);
    EXPECT_EQ(f.top(), root);
}

TEST(DebugFiles, NothingOutsideTheSandboxIsListedOrOpened) {
    SandboxFiles files;
    FilePage f;
    auto root = f.top();
    ASSERT_TRUE(root);
    // Each outside path defeats a different shortcut. "Documents/../.." starts with the home path
    // but climbs above it. "etc-link/.." looks like Documents when read as text, yet leads to "/"
    // once the link is followed. The "-elsewhere" path shares the home path as a prefix without
    // being below it.
    struct Case {
        std::string path;
        bool inside;
    } cases[] = {
        {files.home.string(), true},
        {(files.home / "Documents").string(), true},
        {(files.home / "Documents" / ".." / "..").string(), false},
        {"/etc", false},
        {"/", false},
        {(files.home / "Documents" / "etc-link").string(), false},
        {(files.home / "Documents" / "etc-link" / "..").string(), false},
        {files.home.string() + "-elsewhere", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(XLFileObject::isInsideRoot(c.path), c.inside);
        // A new screen for each path, so an empty data source cannot be confused with rows from an
        // earlier round.
        auto screen = std::make_shared<XLTableViewController>();
        EXPECT_EQ(screen->listFolder(c.path), c.inside);
        if (!c.inside) {
            EXPECT_TRUE(screen->dataSource.empty());
            // The file layer refuses by itself too, without relying on the screen having checked
            // first.
            EXPECT_TRUE(XLFileObject::contentsOfFolder(c.path).empty());
        }
    }

    // Choosing the links opens nothing: neither the folder nor the file they lead to.
    f.choose(*root, "Documents");
    auto documents = f.top();
    ASSERT_TRUE(documents);
    // Taken after Documents was pushed, so growth from here on could come from the links alone.
    const size_t depth = f.page->navigationController->viewControllers().size();
    f.choose(*documents, "etc-link");
    f.choose(*documents, "hostname-link");
    EXPECT_EQ(f.page->navigationController->viewControllers().size(), depth);
}

TEST(DebugFiles, TextAndPicturesArePreviewedAndNothingElseOpens) {
    SandboxFiles files;
    FilePage f;
    f.choose(*f.top(), "Documents");
    auto documents = f.top();
    ASSERT_TRUE(documents);
    auto nav = f.page->navigationController;

    f.choose(*documents, "notes.txt");
    auto preview = std::dynamic_pointer_cast<QLPreviewController>(nav->topViewController());
    ASSERT_TRUE(preview);
    // Choosing a file that can be previewed stores its path in the screen, which then reports one
    // preview item.
    EXPECT_EQ(documents->fileURL, (files.home / "Documents" / "notes.txt").string());
    EXPECT_EQ(documents->numberOfPreviewItemsInPreviewController(preview.get()), 1);
    ASSERT_TRUE(preview->textView());
    // All 1,500 characters are compared, so a preview cut short would fail.
    EXPECT_EQ(preview->textView()->text(), std::string(1500, 'n'));
    EXPECT_FALSE(preview->textView()->editable);
    // The preview has to go first: while it is on top, top() gives null and the next choose would
    // dereference it.
    nav->popViewControllerAnimated(false);

    // A binary file cannot be previewed and is handed nowhere: nothing opens.
    f.choose(*f.top(), "photos");
    auto photos = f.top();
    ASSERT_TRUE(photos);
    const size_t depth = nav->viewControllers().size();
    f.choose(*photos, "b.bin");
    EXPECT_EQ(nav->viewControllers().size(), depth);
    // A refused file leaves no path behind, and without a path the item count is 0. That count
    // does not need a preview controller, so null is passed.
    EXPECT_EQ(photos->fileURL, "");
    EXPECT_EQ(photos->numberOfPreviewItemsInPreviewController(nullptr), 0);
}
