// Every picture the application's sources name literally is in the resources: a text that is a
// picture's file name ("name.png", "name@2x.jpg") and the name handed whole to a call that loads
// a named picture (UIImage::imageNamed, the games' picture views, the account library's bundle),
// found as the lexer reads them (comments skipped, fragments joined to other text left out), and
// resolved the way the loader resolves it. Names built at run time are the tour's to check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestEnvironment.h"

namespace {
namespace fs = std::filesystem;

const fs::path kSourceRoot = testenv::sourcePath("");
const char* const kApplicationFolders[] = {"Yovenaiphone", "TMCommon", "KazelPassport", "KZSpeechRecognizer"};
// Picture names the sources hold that are not resources: the services' own.
const std::set<std::string> kRemotePictures = {
    "yvcover_teachers.png",  // the festival page's picture, loaded from the service's "/p/yvcover/"
    "s.gif",                 // the account library's statistics ping, a request to its service
};

struct Literal {
    std::string text;
    std::string where;   // "file:line"
    std::string callee;  // the function it is the whole first argument of, or ""
    bool fragment;       // joined to other text with '+'
};

bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':'; }

// The string literals of one source, with what stands around each.
std::vector<Literal> literalsOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string s = buffer.str();
    const std::string name = fs::relative(file, kSourceRoot).string();
    std::vector<Literal> found;
    int line = 1;
    auto skipSpaceBack = [&](size_t i) {
        while (i > 0 && std::isspace(static_cast<unsigned char>(s[i - 1]))) --i;
        return i;
    };
    auto skipSpaceForward = [&](size_t i) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        return i;
    };
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\n') {
            ++line;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
            while (i < s.size() && s[i] != '\n') ++i;
            --i;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            for (i += 2; i + 1 < s.size() && !(s[i] == '*' && s[i + 1] == '/'); ++i)
                if (s[i] == '\n') ++line;
            ++i;
        } else if (c == '\'') {
            for (++i; i < s.size() && s[i] != '\''; ++i)
                if (s[i] == '\\') ++i;
        } else if (c == 'R' && i + 1 < s.size() && s[i + 1] == '"' && (i == 0 || !isIdentifierChar(s[i - 1]))) {
            // A raw literal holds no picture names here; skip it whole.
            const size_t open = s.find('(', i);
            const std::string close = ")" + s.substr(i + 2, open - i - 2) + "\"";
            const size_t end = s.find(close, open);
            for (size_t k = i; k < end && k < s.size(); ++k)
                if (s[k] == '\n') ++line;
            i = end == std::string::npos ? s.size() : end + close.size() - 1;
        } else if (c == '"') {
            const size_t start = i;
            std::string text;
            for (++i; i < s.size() && s[i] != '"'; ++i) {
                if (s[i] == '\\' && i + 1 < s.size()) ++i;
                text += s[i];
            }
            const size_t before = skipSpaceBack(start);
            const size_t after = skipSpaceForward(i + 1);
            Literal literal{text, name + ":" + std::to_string(line), "", false};
            literal.fragment = (before > 0 && s[before - 1] == '+') || (after < s.size() && s[after] == '+');
            if (before > 0 && s[before - 1] == '(' && after < s.size() && (s[after] == ')' || s[after] == ',')) {
                size_t end = skipSpaceBack(before - 1), begin = end;
                while (begin > 0 && isIdentifierChar(s[begin - 1])) --begin;
                literal.callee = s.substr(begin, end - begin);
            }
            found.push_back(std::move(literal));
        }
    }
    return found;
}

bool endsWithPictureExtension(const std::string& text) {
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
    for (const char* ext : {".png", ".jpg", ".jpeg", ".gif"})
        if (lower.size() > std::string(ext).size() && lower.ends_with(ext)) return true;
    return false;
}

bool isNamedPictureCall(const std::string& callee) {
    for (const char* call : {"imageNamed", "viewNamed", "sizeNamed", "stretchableImageNamed"})
        if (callee == call || callee.ends_with(std::string("::") + call)) return true;
    return false;
}

// As UIImage::imageNamed looks: "<stem>.svg", "<stem>@2x<ext>", "<stem><ext>", then the name as
// given (".png" when the name has no extension); the account library's pictures are its bundle's
// "images/<name>.svg" or "images/<name>@2x.png".
bool resolves(const std::string& name, const std::string& callee) {
    const fs::path resources = kSourceRoot / "resources";
    if (callee.starts_with("KZAImageHelper"))
        return fs::is_regular_file(resources / "KazelPassport.bundle" / "images" / (name + ".svg")) ||
               fs::is_regular_file(resources / "KazelPassport.bundle" / "images" / (name + "@2x.png"));
    std::string stem = name, ext = ".png";
    const auto dot = name.rfind('.'), slash = name.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        stem = name.substr(0, dot);
        ext = name.substr(dot);
    }
    for (const auto& candidate : {stem + ".svg", stem + "@2x" + ext, stem + ext, name})
        if (fs::is_regular_file(resources / candidate)) return true;
    return false;
}

std::vector<Literal> pictureNamesInSources() {
    std::vector<Literal> names;
    for (const char* folder : kApplicationFolders) {
        const fs::path root = kSourceRoot / folder;
        if (!fs::exists(root)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            for (auto& literal : literalsOf(entry.path())) {
                if (literal.fragment || literal.text.empty()) continue;
                if (literal.text.find_first_of("%<{ ") != std::string::npos) continue;  // formats and prose
                if (literal.text.find("://") != std::string::npos || literal.text.front() == '/') continue;
                if (endsWithPictureExtension(literal.text) || isNamedPictureCall(literal.callee))
                    names.push_back(std::move(literal));
            }
        }
    }
    return names;
}

TEST(PictureNames, EveryPictureTheSourcesNameIsInTheResources) {
    const auto names = pictureNamesInSources();
    ASSERT_GT(names.size(), 300u) << "the sources name their pictures";
    std::string missing;
    for (const auto& n : names)
        if (!kRemotePictures.contains(n.text) && !resolves(n.text, n.callee))
            missing += "  \"" + n.text + "\" at " + n.where + "\n";
    EXPECT_TRUE(missing.empty()) << "pictures named in the sources that resources/ lacks:\n" << missing;
}

// The reader itself: what counts as a picture name and what does not.
TEST(PictureNames, TheReaderTakesWholeNamesOnly) {
    const fs::path file = fs::temp_directory_path() / "picture-names-sample.cpp";
    {
        std::ofstream out(file);
        out << "auto a = UIImage::imageNamed(\"whole.png\");\n"
               "auto b = UIImage::imageNamed(\"noExtension\");\n"
               "auto c = UIImage::imageNamed(base + \"_h.png\");\n"
               "// UIImage::imageNamed(\"inAComment.png\")\n"
               "/* \"alsoInAComment.png\" */ const char* t[] = {\"inATable.png\", \"prose text\"};\n"
               "auto d = KZAImageHelper::imageNamed(\"button_back\"); char q = '\"';\n"
               "auto e = R\"(raw \"notAName.png\")\";\n";
    }
    const auto literals = literalsOf(file);
    fs::remove(file);
    std::vector<std::string> texts, callees;
    std::vector<bool> fragments;
    for (auto& l : literals) {
        texts.push_back(l.text);
        callees.push_back(l.callee);
        fragments.push_back(l.fragment);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"whole.png", "noExtension", "_h.png", "inATable.png", "prose text",
                                               "button_back"}));
    EXPECT_EQ(callees, (std::vector<std::string>{"UIImage::imageNamed", "UIImage::imageNamed", "", "", "",
                                                 "KZAImageHelper::imageNamed"}));
    EXPECT_EQ(fragments, (std::vector<bool>{false, false, true, false, false, false}));
    EXPECT_EQ(literals[5].where.substr(literals[5].where.rfind(':')), ":6");
    EXPECT_TRUE(resolves("button_back", "KZAImageHelper::imageNamed"));
    EXPECT_TRUE(resolves("qaGoodAnswer.png", "UIImage::imageNamed"));
    EXPECT_TRUE(resolves("qaGoodAnswer", "UIImage::imageNamed"));
    EXPECT_FALSE(resolves("noSuchPicture.png", "UIImage::imageNamed"));
}

}  // namespace
