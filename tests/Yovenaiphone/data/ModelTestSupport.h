#pragma once
// Reading the answer fixtures (tests/fixtures/answers/<answer class>.xml) the way a provider
// reads an answer: dates as "yyyy-MM-dd HH:mm:ss", here in a fixed zone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "TMCommon/TMSerialization/TMXMLSerializer.h"
#include "Yovenaiphone/data/YVModelRegistration.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Files.h"
#include "tests/support/TestEnvironment.h"

namespace modeltest {

inline std::shared_ptr<yv::DateFormatter> answerDates() {
    static auto f = std::make_shared<yv::DateFormatter>("yyyy-MM-dd HH:mm:ss", "GMT+8", "zh_CN");
    return f;
}

inline NSDate at(const std::string& text) {
    auto d = answerDates()->parse(text);
    EXPECT_TRUE(d.has_value()) << text;
    return d.value_or(NSDate{});
}

inline std::string fixturePath(const std::string& className) {
    return testenv::sourcePath("tests/fixtures/answers/" + className + ".xml");
}

// Reads XML bytes into a new T; the names of skipped elements go to `skipped` when given.
template <class T>
std::shared_ptr<T> readAnswer(std::string_view bytes, std::vector<std::string>* skipped = nullptr) {
    YVRegisterAllModels();
    auto serializer = TMXMLSerializer::createWithRootObjectClass(T::classInfo());
    EXPECT_TRUE(serializer != nullptr);
    if (!serializer) return nullptr;
    serializer->setTmDateFormatter(answerDates());
    auto object = std::make_shared<T>();
    auto error = serializer->deserializeIntoObject(bytes, *object);
    EXPECT_FALSE(error.has_value()) << (error ? error->localizedDescription : "");
    if (skipped) *skipped = serializer->skippedElements();
    return object;
}

// Reads the fixture of answer class T; every element of a fixture must be mapped.
template <class T>
std::shared_ptr<T> readFixture() {
    auto bytes = yv::Files::read(fixturePath(T::classInfo().name));
    EXPECT_TRUE(bytes.has_value()) << T::classInfo().name;
    if (!bytes) return nullptr;
    std::vector<std::string> skipped;
    auto object = readAnswer<T>(*bytes, &skipped);
    EXPECT_TRUE(skipped.empty()) << T::classInfo().name << ": skipped " << skipped.size() << " element(s), first "
                                 << (skipped.empty() ? "" : skipped.front());
    return object;
}

}  // namespace modeltest
