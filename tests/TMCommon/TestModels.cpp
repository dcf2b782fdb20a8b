/*
 * Gives each small model class its table of properties, pairing members with declared type texts,
 * and hands the classes to TMClassRegistry. The texts vary in spacing and stars, such as "TUser"
 * beside "TUser *", and some entries have no property behind them or no way to set it. The tables
 * are static data; registerTestModels is the step that makes the registry know the classes.
 */
#include "tests/TMCommon/TestModels.h"

namespace tmtest {

namespace {
// A declaration whose property can be read but not set.
constexpr TMDeclaration readOnlyDeclaration() {
    // Only the getter is assigned. Its cast is unchecked, so the declaration may be used only in
    // the table of TUser, whose objects it reads.
    TMPropertyAccessor a;
    a.get = [](const TMSerializable& o) { return tmdetail::read(static_cast<const TUser&>(o).readOnly); };
    return TMDeclaration{"readOnly", TMDeclarationKind::Single, "NSString*", a};
}
}  // namespace

// clang-format off
TM_PROPERTIES(TResult,
    TM_OF(status, "NSInteger"),
    TM_OF(message, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(TUser,
    TM_OF(dataID, "NSString *"),
    TM_OF(nick, "  NSString *  "),
    TM_OF(level, "int"),
    TM_OF(uin, "NSUInteger"),
    TM_OF(vip, "BOOL"),
    TM_OF(score, "CGFloat"),
    TM_OF(birthday, "NSDate*"),
    TM_ENUM(kind),
    TM_LIST_OF(tags, "NSString"),
    TM_LIST_OF(counts, "NSInteger"),
    TM_LIST_OF(ratios, "float"),
    TM_LIST_OF(flags, "BOOL"),
    TM_LIST_OF(dates, "NSDate *"),
    TM_LIST_OF(ids, "NSUInteger"),
    TM_OF(avatar, "NSData*"),
    TM_OF(nickStar, "NSInteger*"),
    readOnlyDeclaration(),
    TMDeclaration::withoutProperty("", TMDeclarationKind::Single, "NSString*"),
    TMDeclaration::withoutProperty("ghost", TMDeclarationKind::Single, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(TDerivedUser,
    TM_OF(extra, "NSString*"),
    TM_OF(nick, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(TLocation,
    TM_OF(dataID, "NSString*"),
    TM_OF(name, "NSString*"),
    TM_LIST_OF(location, "TLocation*"))
// clang-format on

// clang-format off
TM_PROPERTIES(TFlagged,
    TM_OF(dataNew, "BOOL"),
    TM_OF(dataID, "NSString*"),
    TM_OF(title, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(TEmpty)
// clang-format on

// clang-format off
TM_PROPERTIES(TAnswer,
    TM_OF(dataID, "NSString*"),
    TM_OF(result, "TResult*"),
    TM_OF(user, "TUser"),
    TM_LIST_OF(users, "TUser *"),
    TM_LIST_OF(location, "TLocation*"),
    TM_OF(flagged, "TFlagged*"),
    TM_OF(total, "NSInteger"),
    TM_OF(title, "NSString*"),
    TM_LIST_OF(words, "NSString*"))
// clang-format on

void registerTestModels() {
    // There is no guard here against a second call, so repeated calls rely on registerClass
    // accepting a class it already has. A new model class has to be added to this list as well as
    // given a table.
    for (const TMClassInfo* c :
         {&TResult::classInfo(), &TUser::classInfo(), &TDerivedUser::classInfo(), &TLocation::classInfo(),
          &TFlagged::classInfo(), &TEmpty::classInfo(), &TAnswer::classInfo()})
        TMClassRegistry::registerClass(*c);
}

}  // namespace tmtest
