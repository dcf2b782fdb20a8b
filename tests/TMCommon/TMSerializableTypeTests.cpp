/*
 * Pins down how a type text such as "NSString *" becomes a type descriptor: the text is trimmed
 * and normalised, then matched against the supported primitives or the registered classes, and a
 * class is expanded into a map from property name to property type. Lookups by text go through one
 * shared manager that keeps an entry per raw text, while lookups by class build a fresh descriptor
 * whose property types still come from that manager. Because the manager outlives a single test,
 * the cases compare descriptor pointers and do not assume that a text is being asked for the first
 * time.
 */
#include <gtest/gtest.h>

#include "TMCommon/TMHelpers/NSObjectPerformSelector.h"
#include "TMCommon/TMSerialization/TMSerializableType.h"
#include "TMCommon/TMSerialization/TMSerializableTypeManager.h"
#include "tests/TMCommon/TestModels.h"

using namespace tmtest;

namespace {
// SetUp runs before each test of the fixture, so registerTestModels has to bear repeated calls in
// one process. Without it, class texts such as "TUser" would have no class to resolve to.
class TypeRegistry : public ::testing::Test {
protected:
    void SetUp() override { registerTestModels(); }
};
}  // namespace

TEST_F(TypeRegistry, NormalizesTypeTexts) {
    struct Case {
        const char* text;
        std::optional<std::string> normalized;
    };
    // A text without a star is translated by the table, so "NSInteger" gives "int"; one with a
    // star just loses the star, so "NSInteger*" gives "NSInteger". When trimming and dropping the
    // star leave nothing, the answer is nullopt and not an empty string.
    const Case cases[] = {
        {"NSString *", "NSString"},
        {"  \t NSString *  \n", "NSString"},
        {"NSString*", "NSString"},
        {"NSString", "NSString"},
        {"NSDate *", "NSDate"},
        {"NSInteger", "int"},
        {"int", "int"},
        {"CGFloat", "float"},
        {"float", "float"},
        {"BOOL", "boolean"},
        {"NSUInteger", "unsigned long"},
        {"NSInteger*", "NSInteger"},  // a star skips the table: a class name
        {"NSInteger *", "NSInteger"},
        {"YVLuckyDetailItemObject", "YVLuckyDetailItemObject"},
        {"YVStatusObject *", "YVStatusObject"},
        {"*", std::nullopt},
        {"  *  ", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TMSerializableType::normalizedTypeStr(c.text), c.normalized) << "'" << c.text << "'";
}

TEST_F(TypeRegistry, ResolvesSupportedTextsAndRefusesTheRest) {
    struct Case {
        const char* raw;
        const char* typeStr;  // null: no descriptor
        bool isClass;
    };
    // Refusal follows from normalisation: "NSInteger*" becomes "NSInteger", which is neither a
    // supported primitive name nor a registered class, and so gets no descriptor. "BOOL*" fails
    // the same way, although "BOOL" alone resolves to "boolean".
    const Case cases[] = {
        {"NSString *", "NSString", false},
        {"NSString", "NSString", false},
        {"NSInteger", "int", false},
        {"BOOL", "boolean", false},
        {"NSUInteger", "unsigned long", false},
        {"CGFloat", "float", false},
        {"NSDate*", "NSDate", false},
        {"TUser", "TUser", true},
        {"TUser *", "TUser", true},
        {"NSInteger*", nullptr, false},
        {"NSData*", nullptr, false},
        {"*", nullptr, false},
        {"", nullptr, false},
        {"   ", nullptr, false},
        {"BOOL*", nullptr, false},
        {"NoSuchModel", nullptr, false},
    };
    for (const auto& c : cases) {
        // Asked twice: an unsupported text stays unsupported, a supported one is the same entry.
        const TMSerializableType* first = TMSerializableType::typeWithStr(c.raw);
        const TMSerializableType* second = TMSerializableType::typeWithStr(c.raw);
        EXPECT_EQ(first, second) << c.raw;
        if (!c.typeStr) {
            EXPECT_EQ(first, nullptr) << c.raw;
            // A refused text must leave no entry behind, not even a null one, or the map would
            // claim to know a type it cannot describe.
            EXPECT_EQ(TMSerializableTypeManager::sharedInstance().nameToType().count(c.raw), 0u) << c.raw;
            continue;
        }
        ASSERT_NE(first, nullptr) << c.raw;
        EXPECT_EQ(first->typeStr(), c.typeStr);
        EXPECT_EQ(first->isSerializableType(), c.isClass) << c.raw;
        // A descriptor is either primitive or a class, not both, and the property map pointer is
        // null for a primitive. Code that walks properties has to test for that first.
        EXPECT_EQ(first->isPrimitiveType(), !c.isClass) << c.raw;
        EXPECT_EQ(first->propertyTypes() != nullptr, c.isClass) << c.raw;
        // The static lookup and the manager's own lookup must hand out the same entry, since other
        // checks rely on pointer identity.
        EXPECT_EQ(TMSerializableTypeManager::sharedInstance().typeWithStr(c.raw), first);
    }
    // Two spellings of one type are two entries with equivalent descriptors.
    auto* a = TMSerializableType::typeWithStr("NSString*");
    auto* b = TMSerializableType::typeWithStr("NSString *");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->typeStr(), b->typeStr());
}

TEST_F(TypeRegistry, ClassOperationsAnswerAsTheTableSays) {
    // The table has eight entries against the six names below: more than one spelling can lead to
    // the same name, as "NSInteger" and "int" both give "int".
    EXPECT_EQ(TMSerializableType::primitiveTypeNormalization().size(), 8u);
    for (const char* t : {"int", "float", "NSString", "NSDate", "boolean", "unsigned long"})
        EXPECT_TRUE(TMSerializableType::isSupportedPrimitiveType(t)) << t;
    // These questions expect a name that is already normalised. "NSInteger" and "BOOL" are refused
    // here although typeWithStr accepts them, because no translation takes place.
    for (const char* t : {"NSInteger", "BOOL", "CGFloat", "NSData", "TUser", ""})
        EXPECT_FALSE(TMSerializableType::isSupportedPrimitiveType(t)) << t;
    // The star is not stripped here either, so "TUser*" is no class name while "TUser" is.
    EXPECT_TRUE(TMSerializableType::isSerializableType(std::string("TUser")));
    EXPECT_FALSE(TMSerializableType::isSerializableType(std::string("TUser*")));
    EXPECT_FALSE(TMSerializableType::isSerializableType(std::string("NSString")));
    // Either kind is enough for this question: "TLocation" passes as a class and "unsigned long"
    // as a primitive. "NSUInteger" fails because it is still the raw spelling.
    EXPECT_TRUE(TMSerializableType::isSupportedType("TLocation"));
    EXPECT_TRUE(TMSerializableType::isSupportedType("unsigned long"));
    EXPECT_FALSE(TMSerializableType::isSupportedType("NSUInteger"));
}

TEST_F(TypeRegistry, PropertyMapHoldsTheClassesOwnDeclarations) {
    auto type = TMSerializableType::typeWithClass(TUser::classInfo());
    ASSERT_TRUE(type);
    EXPECT_EQ(type->typeStr(), "TUser");
    EXPECT_EQ(type->typeClass(), &TUser::classInfo());
    // The map belongs to the descriptor, so `type` has to stay in scope for as long as this
    // reference is used.
    const TMPropertyMap& map = *type->propertyTypes();

    struct Case {
        const char* name;
        const char* typeStr;  // null: declared but not supported
        bool list, enumeration;
    };
    // For a list the recorded type is that of one element: "tags" gives "NSString" with the list
    // flag set. An enumeration is recorded as "int" with its own flag, so a reader can tell "kind"
    // from the plain integer "level".
    const Case cases[] = {
        {"dataID", "NSString", false, false},   {"nick", "NSString", false, false},
        {"level", "int", false, false},         {"uin", "unsigned long", false, false},
        {"vip", "boolean", false, false},       {"score", "float", false, false},
        {"birthday", "NSDate", false, false},   {"kind", "int", false, true},
        {"tags", "NSString", true, false},      {"counts", "int", true, false},
        {"ratios", "float", true, false},       {"flags", "boolean", true, false},
        {"dates", "NSDate", true, false},       {"ids", "unsigned long", true, false},
        {"avatar", nullptr, false, false},      {"nickStar", nullptr, false, false},
        {"readOnly", "NSString", false, false},
    };
    // Null has two meanings here. A null result of find says that the name was not declared, while
    // a null propertyType says that it was declared with a text that has no descriptor, as for
    // "avatar".
    for (const auto& c : cases) {
        const TMPropertyType* p = map.find(c.name);
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->isListProperty(), c.list) << c.name;
        EXPECT_EQ(p->isEnumProperty(), c.enumeration) << c.name;
        if (c.typeStr) {
            ASSERT_NE(p->propertyType(), nullptr) << c.name;
            EXPECT_EQ(p->propertyType()->typeStr(), c.typeStr) << c.name;
        } else {
            EXPECT_EQ(p->propertyType(), nullptr) << c.name;
        }
    }
    // Client state, an empty name and a name that is no property add nothing.
    EXPECT_EQ(map.size(), std::size(cases));
    EXPECT_EQ(map.find("clientNote"), nullptr);
    EXPECT_EQ(map.find(""), nullptr);
    EXPECT_EQ(map.find("ghost"), nullptr);

    // A subclass maps its own declarations only; a base member it declares itself counts.
    auto derived = TMSerializableType::typeWithClass(TDerivedUser::classInfo());
    ASSERT_TRUE(derived);
    EXPECT_EQ(derived->propertyTypes()->size(), 2u);
    EXPECT_NE(derived->propertyTypes()->find("extra"), nullptr);
    EXPECT_NE(derived->propertyTypes()->find("nick"), nullptr);
    EXPECT_EQ(derived->propertyTypes()->find("level"), nullptr);

    // No declarations: an empty map, still a class type.
    auto empty = TMSerializableType::typeWithClass(TEmpty::classInfo());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isSerializableType());
    EXPECT_TRUE(empty->propertyTypes()->empty());

    // Built anew on each call, not entered in the registry.
    EXPECT_NE(TMSerializableType::typeWithClass(TUser::classInfo()), type);
}

TEST_F(TypeRegistry, SelfReferencingClassTerminatesAndRefersToItself) {
    // Describing TLocation meets the text "TLocation*" again in its own list. That inner request
    // must end up at the descriptor already begun; building another one each time would never
    // finish.
    const TMSerializableType* loc = TMSerializableType::typeWithStr("TLocation*");
    ASSERT_NE(loc, nullptr);
    const TMPropertyType* list = loc->propertyTypes()->find("location");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isListProperty());
    EXPECT_EQ(list->propertyType(), loc);  // the same descriptor, not a copy

    // Through the answer: "TLocation*" is the same raw text, hence the same entry.
    auto answer = TMSerializableType::typeWithClass(TAnswer::classInfo());
    // The answer's descriptor is not a registry entry itself, yet the types of its properties are
    // looked up there, which is why the pointers agree.
    EXPECT_EQ(answer->propertyTypes()->find("location")->propertyType(), loc);

    // Descriptions of cycles end.
    std::string d = loc->description();
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the description begins with this prefix.
    EXPECT_EQ(d.rfind("\ntypeStr:TLocation, typeClass:TLocation, propertyTypes:", 0), 0u) << d;
    EXPECT_NE(d.find("{...}"), std::string::npos);
    EXPECT_EQ(list->description().rfind("propertyType:\ntypeStr:TLocation", 0), 0u);
}

TEST_F(TypeRegistry, DeclarationsAnswerThroughPerformSelectorSafe) {
    auto user = std::make_shared<TUser>();
    // The declared text comes back untouched, blanks included; normalising is left to the type
    // lookup.
    EXPECT_EQ(performSelectorSafe(*user, "tm_class_name_of_nick"), "  NSString *  ");
    EXPECT_EQ(performSelectorSafe(*user, "tm_class_name_for_list_of_tags"), "NSString");
    EXPECT_EQ(performSelectorSafe(*user, "tm_class_name_for_enum_kind"), "NSInteger");
    // The prefix of the selector carries the kind of declaration. "tags" is declared as a list, so
    // asking for it as a single value finds nothing.
    EXPECT_EQ(performSelectorSafe(*user, "tm_class_name_of_tags"), std::nullopt);
    EXPECT_EQ(performSelectorSafe(*user, "nick"), std::nullopt);
    // The null pointer needs its static type so that the call can be resolved; a missing object
    // answers nullopt, like an unknown selector.
    EXPECT_EQ(performSelectorSafe(std::shared_ptr<TMSerializable>(), "tm_class_name_of_nick"), std::nullopt);
}
