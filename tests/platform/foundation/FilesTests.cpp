// Whole-file reads within a budget: the size is judged before anything is read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"

TEST(Files, ABoundedReadTakesFilesUpToItsBudgetOnly) {
    const std::string path = yv::Sandbox::home() + "/file";
    struct Case {
        size_t size, budget;
        bool read;
    } cases[] = {{0, 0, true}, {10, 10, true}, {11, 10, false}, {5000, 4097, false}, {9000, 9000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes, budget " + std::to_string(c.budget));
        ASSERT_TRUE(yv::Files::writeAtomically(path, std::string(c.size, 'x')));
        bool tooLarge = true;
        const auto text = yv::Files::read(path, c.budget, &tooLarge);
        EXPECT_EQ(text.has_value(), c.read);
        EXPECT_EQ(tooLarge, !c.read);
        if (text) {
            EXPECT_EQ(*text, std::string(c.size, 'x'));
        }
    }
    // A sparse file of a terabyte is refused at once, without reading or allocating it.
    {
        std::ofstream(path, std::ios::trunc);
        std::filesystem::resize_file(path, uintmax_t{1} << 40);
    }
    bool tooLarge = false;
    EXPECT_FALSE(yv::Files::read(path, 1 << 20, &tooLarge));
    EXPECT_TRUE(tooLarge);
    std::filesystem::remove(path);
    EXPECT_FALSE(yv::Files::read(path, 1 << 20, &tooLarge)) << "missing";
    EXPECT_FALSE(tooLarge);
    EXPECT_FALSE(yv::Files::read(yv::Sandbox::home(), 1 << 20, &tooLarge)) << "a folder";
}
