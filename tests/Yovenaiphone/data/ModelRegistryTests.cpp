// Every registered answer model against its fixture: each fixture element names a declared
// property, and each declared property is filled by at least one fixture.
//
// Two passes per fixture:
//  - an independent expat pass walks the document along the declaration tables and records
//    which (class, property) pairs appear as elements or attributes, and which number or flag
//    properties carry a text that reads as non-zero / true;
//  - the answer reader fills the answer class, and a walk of the resulting object tree records
//    which properties hold a value, checking each value's kind against its declared type.
// A text, date, object or list property counts as filled when some object holds a value; a
// number or flag counts as filled when its element appears (their zero/NO values are
// indistinguishable from the defaults), and must hold a non-default value somewhere whenever a
// fixture gives it one.
#include <dirent.h>
#include <expat.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "TMCommon/TMSerialization/TMSerializableType.h"
#include "tests/Yovenaiphone/data/ModelTestSupport.h"

namespace {

using Key = std::pair<std::string, std::string>;  // class name, property name

std::string str(const Key& k) { return k.first + "." + k.second; }

// Searches by exact property name and gives null when the class declares no such property. The
// result points into the class's own declaration table.
const TMDeclaration* findDeclaration(const TMClassInfo& cls, const std::string& property) {
    for (auto& d : cls.declarations())
        if (d.propertyName == property) return &d;
    return nullptr;
}

// Enumerations are looked up as NSInteger, so their texts and values are checked as whole numbers.
// The result is null for a type text that the serializer does not support, and callers test for
// that.
const TMSerializableType* typeOf(const TMDeclaration& d) {
    return TMSerializableType::typeWithStr(d.kind == TMDeclarationKind::Enumeration ? "NSInteger"
                                                                                    : std::string(d.typeText));
}

// Separates the kinds judged by appearance and non-default value from those judged by holding a
// value at all.
bool isNumberOrFlag(TMPrimitiveKind k) {
    return k == TMPrimitiveKind::Int || k == TMPrimitiveKind::UnsignedLong || k == TMPrimitiveKind::Float ||
           k == TMPrimitiveKind::Boolean;
}

// The text goes through the serializer's own conversions, so this pass and the reader agree on
// which texts count as zero or NO. Strings, dates and objects fall to the default branch and are
// never recorded as non-default.
bool textIsNonDefault(TMPrimitiveKind k, std::string_view text) {
    switch (k) {
        case TMPrimitiveKind::Int:
            return TMXMLSerializer::deserializeInteger(text) != 0;
        case TMPrimitiveKind::UnsignedLong:
            return TMXMLSerializer::deserializeUnsignedInteger(text) != 0;
        case TMPrimitiveKind::Float:
            return TMXMLSerializer::deserializeFloat(text) != 0;
        case TMPrimitiveKind::Boolean:
            return TMXMLSerializer::deserializeBOOL(text);
        default:
            return false;
    }
}

// ---- the expat pass ---------------------------------------------------------------------------

struct Oracle {
    // These three collections keep growing from one fixture to the next, so a property counts as
    // present if any fixture has it. Only the stack is cleared for each run.
    std::set<Key> present;
    std::set<Key> nonDefaultText;
    std::vector<std::string> unmapped;

    // A frame takes one of three forms. An object element has cls set; a text element has key and
    // kind set and gathers text; a blank frame stands for an element that could not be mapped. A
    // blank frame has kind None, so closing it records nothing.
    struct Frame {
        const TMClassInfo* cls = nullptr;  // object element
        Key key;                           // primitive element: its property
        TMPrimitiveKind kind = TMPrimitiveKind::None;
        std::string text;

        static Frame object(const TMClassInfo* c) {
            Frame f;
            f.cls = c;
            return f;
        }
    };
    std::vector<Frame> stack;
    // Used only as a prefix in the messages. The caller sets it before each run.
    std::string file;

    void attributes(const TMClassInfo& cls, const XML_Char** attrs) {
        // Expat hands over attributes as alternating names and values ended by a null pointer,
        // hence the step of two and the value at i + 1.
        for (int i = 0; attrs[i]; i += 2) {
            std::string name = attrs[i];
            // These two attribute names differ from the properties they fill. Only the lookup name
            // is changed, so a message about an unmapped attribute still shows the name as written
            // in the document.
            if (name == "id") name = "dataID";
            if (name == "new") name = "dataNew";
            auto d = findDeclaration(cls, name);
            auto type = d ? typeOf(*d) : nullptr;
            // An attribute can carry nothing but text, so one that names an object property is
            // reported just like an unknown one.
            if (!type || !type->isPrimitiveType()) {
                unmapped.push_back(file + ": attribute " + cls.name + "@" + attrs[i]);
                continue;
            }
            present.insert({cls.name, name});
            if (textIsNonDefault(type->primitiveKind(), attrs[i + 1])) nonDefaultText.insert({cls.name, name});
        }
    }

    void start(const TMClassInfo& root, const std::string& name, const XML_Char** attrs) {
        // The outermost element stands for the answer class itself. Its name is not compared with
        // anything; the class comes from the caller.
        if (stack.empty()) {
            stack.push_back(Frame::object(&root));
            attributes(root, attrs);
            return;
        }
        const TMClassInfo* cls = stack.back().cls;
        if (!cls) {
            unmapped.push_back(file + ": element <" + name + "> inside a text element");
            // A frame is pushed even for a misplaced element because end pops one for every
            // closing tag. Without it the stack would fall out of step with the document.
            stack.push_back(Frame{});
            return;
        }
        // Elements are looked up under their exact name. The renaming of id and new applies to
        // attributes only.
        auto d = findDeclaration(*cls, name);
        auto type = d ? typeOf(*d) : nullptr;
        if (!type) {
            unmapped.push_back(file + ": element " + cls->name + "/" + name);
            stack.push_back(Frame{});
            return;
        }
        // The pair is recorded under the enclosing class, the one that declares the property, not
        // under the class of the element being opened.
        present.insert({cls->name, name});
        // Lists need no separate branch: each repeated element names the list property and opens a
        // frame of the item type.
        if (type->isSerializableType()) {
            stack.push_back(Frame::object(type->typeClass()));
            attributes(*type->typeClass(), attrs);
        } else {
            Frame f;
            f.key = {cls->name, name};
            f.kind = type->primitiveKind();
            stack.push_back(std::move(f));
        }
    }

    void end() {
        auto f = std::move(stack.back());
        stack.pop_back();
        // The text is judged only once the element closes, because expat may deliver it in several
        // pieces. Object frames are left out; what they gathered is the white space between their
        // children.
        if (!f.cls && textIsNonDefault(f.kind, f.text)) nonDefaultText.insert(f.key);
    }

    // Returns whether the document was well formed. Pairs recorded before a parse error stay in
    // the sets.
    bool run(const TMClassInfo& root, const std::string& bytes) {
        stack.clear();
        // Expat passes a single untyped pointer to its callbacks, so the oracle and the root class
        // travel together. The struct may live on the stack because XML_Parse makes its callbacks
        // before it returns.
        struct Ctx {
            Oracle* o;
            const TMClassInfo* root;
        } ctx{this, &root};
        XML_Parser p = XML_ParserCreate(nullptr);
        XML_SetUserData(p, &ctx);
        XML_SetElementHandler(
            p,
            [](void* u, const XML_Char* n, const XML_Char** a) {
                auto c = static_cast<Ctx*>(u);
                c->o->start(*c->root, n, a);
            },
            [](void* u, const XML_Char*) { static_cast<Ctx*>(u)->o->end(); });
        XML_SetCharacterDataHandler(p, [](void* u, const XML_Char* s, int len) {
            auto o = static_cast<Ctx*>(u)->o;
            if (!o->stack.empty()) o->stack.back().text.append(s, static_cast<size_t>(len));
        });
        // The whole document is passed in one call. The final argument marks it as the last piece,
        // so an unclosed element is an error.
        bool ok = XML_Parse(p, bytes.data(), static_cast<int>(bytes.size()), 1) == XML_STATUS_OK;
        XML_ParserFree(p);
        return ok;
    }
};

// ---- the object-tree walk ---------------------------------------------------------------------

struct TreeWalk {
    std::set<Key> filled;
    std::set<Key> nonDefaultValue;
    std::vector<std::string> problems;
    std::set<std::string> reached;            // class names
    std::set<const TMSerializable*> visited;  // objects are kept alive by the caller

    // Checks that a value has the kind its declared type gives; descends into objects.
    void value(const Key& key, const TMSerializableType& type, const TMValue& v) {
        // An absent value is no mismatch. It just leaves the property unfilled, and another object
        // may still fill it.
        if (std::holds_alternative<std::monostate>(v)) return;
        bool kindOk = false;
        bool nonDefault = false;
        switch (type.primitiveKind()) {
            case TMPrimitiveKind::String:
                kindOk = std::holds_alternative<std::string>(v);
                break;
            case TMPrimitiveKind::Date:
                kindOk = std::holds_alternative<NSDate>(v);
                break;
            case TMPrimitiveKind::Int:
                kindOk = std::holds_alternative<int64_t>(v);
                nonDefault = kindOk && std::get<int64_t>(v) != 0;
                break;
            case TMPrimitiveKind::UnsignedLong:
                kindOk = std::holds_alternative<uint64_t>(v);
                nonDefault = kindOk && std::get<uint64_t>(v) != 0;
                break;
            case TMPrimitiveKind::Float:
                kindOk = std::holds_alternative<double>(v);
                nonDefault = kindOk && std::get<double>(v) != 0;
                break;
            case TMPrimitiveKind::Boolean:
                kindOk = std::holds_alternative<bool>(v);
                nonDefault = kindOk && std::get<bool>(v);
                break;
            case TMPrimitiveKind::None: {
                auto o = std::get_if<std::shared_ptr<TMSerializable>>(&v);
                // Kind None stands for an object here. The pointer must be set and the object's
                // class name must equal the declared one exactly, so an object of some other class
                // is reported and not descended into.
                kindOk = o && *o && type.typeClass() && (*o)->tmClassInfo().name == type.typeClass()->name;
                if (kindOk) object(**o);
                break;
            }
        }
        if (!kindOk) {
            problems.push_back(str(key) + ": value of another kind than " + type.typeStr());
            return;
        }
        // Numbers and flags are kept out of filled because a value of 0 or NO does not show
        // whether the reader stored it.
        if (!isNumberOrFlag(type.primitiveKind())) filled.insert(key);
        if (nonDefault) nonDefaultValue.insert(key);
    }

    void object(const TMSerializable& obj) {
        // Each object is walked once, known by its address. This also ends the walk if objects
        // refer to each other in a circle.
        if (!visited.insert(&obj).second) return;
        const TMClassInfo& cls = obj.tmClassInfo();
        reached.insert(cls.name);
        for (auto& d : cls.declarations()) {
            Key key{cls.name, d.propertyName};
            auto type = typeOf(d);
            // Unsupported types are skipped quietly here. The test compares them with its own list
            // at the end.
            if (!type) continue;
            auto& a = d.accessor;
            if (d.kind == TMDeclarationKind::List) {
                if (!a.hasListStorage || !a.count || !a.at) {
                    problems.push_back(str(key) + ": list declaration without list storage");
                    continue;
                }
                size_t n = a.count(obj);
                // One item is enough to mark a list as filled, whatever its type. The items are
                // then checked one by one against the declared type.
                if (n > 0) filled.insert(key);
                for (size_t i = 0; i < n; ++i) value(key, *type, a.at(obj, i));
            } else {
                // Only get is called in this walk, but set is required as well, because a
                // declaration without it could not be filled.
                if (!a.get || !a.set) {
                    problems.push_back(str(key) + ": single declaration without accessors");
                    continue;
                }
                value(key, *type, a.get(obj));
            }
        }
    }
};

// This is how an answer class is told from the nested ones: it declares a single result property
// of type YVStatusObject*. A list, or another type under that name, does not qualify.
bool declaresResultRecord(const TMClassInfo& cls) {
    auto d = findDeclaration(cls, "result");
    return d && d->kind == TMDeclarationKind::Single && d->typeText == "YVStatusObject*";
}

std::set<std::string> fixtureNames() {
    std::set<std::string> names;
    std::string dir = testenv::sourcePath("tests/fixtures/answers");
    if (DIR* d = opendir(dir.c_str())) {
        while (auto e = readdir(d)) {
            std::string n = e->d_name;
            // Cuts the four characters of the extension, so "Name.xml" gives "Name". The length
            // test leaves out a file called just ".xml". If the directory cannot be opened the set
            // stays empty.
            if (n.size() > 4 && n.ends_with(".xml")) names.insert(n.substr(0, n.size() - 4));
        }
        closedir(d);
    }
    return names;
}

}  // namespace

TEST(AnswerModels, EveryFixtureElementIsMappedAndEveryDeclarationIsFilled) {
    // Registration has to come first, since the registry is what supplies the classes to check.
    YVRegisterAllModels();
    auto classes = TMClassRegistry::allClasses();
    ASSERT_FALSE(classes.empty());

    // Declarations whose type the reader does not read: picture data that only screens fill.
    const std::set<Key> expectedUnsupported = {{"YVQuestionDetail", "fakeImageDatas"},
                                               {"YVQuestionDetailAnswer", "fakeImageDatas"},
                                               {"YVQuestionDetailAnswerFollowUp", "fakeImageDatas"}};

    // One oracle and one walk serve all fixtures. A nested class may have some properties filled
    // by one answer and the rest by another, so the results are judged only after the last
    // fixture.
    Oracle oracle;
    TreeWalk walk;
    std::vector<std::shared_ptr<TMSerializable>> answers;  // kept for the walk's visited set
    std::set<std::string> answerClasses;
    auto fixtures = fixtureNames();
    for (const TMClassInfo* cls : classes) {
        if (!declaresResultRecord(*cls)) continue;
        answerClasses.insert(cls->name);
        SCOPED_TRACE(cls->name);
        auto bytes = yv::Files::read(modeltest::fixturePath(cls->name));
        if (!bytes) {
            ADD_FAILURE() << "no fixture for answer class " << cls->name;
            // Moving on to the next class lets one run report every missing fixture.
            continue;
        }
        oracle.file = cls->name;
        EXPECT_TRUE(oracle.run(*cls, *bytes)) << "fixture is not well formed";

        auto serializer = TMXMLSerializer::createWithRootObjectClass(*cls);
        ASSERT_TRUE(serializer) << cls->name;
        serializer->setTmDateFormatter(modeltest::answerDates());
        auto object = cls->create();
        // The reader gets the same bytes as the expat pass, so the two sets of findings can be
        // compared property by property.
        auto error = serializer->deserializeIntoObject(*bytes, *object);
        EXPECT_FALSE(error.has_value());
        for (auto& s : serializer->skippedElements()) ADD_FAILURE() << cls->name << ": reader skipped <" << s << ">";
        walk.object(*object);
        // If an answer were freed, a later object could get the same address, and the walk would
        // take it for one already visited.
        answers.push_back(object);
    }

    // The opposite direction to the missing-fixture check above: a fixture whose class was renamed
    // or removed would otherwise never be read, and nobody would notice.
    for (auto& f : fixtures) EXPECT_TRUE(answerClasses.count(f)) << "fixture " << f << " names no answer class";
    // A lower bound keeps the test from passing on almost nothing if the filter for answer classes
    // stops matching.
    EXPECT_GE(answerClasses.size(), 32u);
    for (auto& u : oracle.unmapped) ADD_FAILURE() << "unmapped in fixture " << u;
    for (auto& p : walk.problems) ADD_FAILURE() << p;

    std::set<Key> unsupported;
    // This loop covers all registered classes, nested ones included, and not just the answer
    // classes read above.
    for (const TMClassInfo* cls : classes) {
        EXPECT_FALSE(cls->declarations().empty()) << cls->name;
        EXPECT_TRUE(walk.reached.count(cls->name)) << cls->name << " is in no fixture";
        for (auto& d : cls->declarations()) {
            Key key{cls->name, d.propertyName};
            auto type = typeOf(d);
            if (!type) {
                unsupported.insert(key);
                continue;
            }
            if (!oracle.present.count(key)) {
                ADD_FAILURE() << str(key) << " appears in no fixture";
                // Skips the remaining checks, so a property without a fixture gives one failure
                // and not two.
                continue;
            }
            if (!isNumberOrFlag(type->primitiveKind())) {
                EXPECT_TRUE(walk.filled.count(key)) << str(key) << " is in a fixture but was never filled";
            } else if (oracle.nonDefaultText.count(key)) {
                // A number that reads 0 wherever it appears passes on appearance alone. If one
                // fixture gives it 42, some object must hold a non-zero value, or the reader has
                // lost it.
                EXPECT_TRUE(walk.nonDefaultValue.count(key)) << str(key) << " never took its non-default value";
            }
        }
    }
    // Equality works both ways: a new unsupported type fails the test, and so does a listed one
    // that has become readable.
    EXPECT_EQ(unsupported, expectedUnsupported);
}

TEST(AnswerModels, RegistrationIsIdempotentAndFindsClassesByName) {
    YVRegisterAllModels();
    auto first = TMClassRegistry::allClasses().size();
    YVRegisterAllModels();
    // An unchanged count shows that registering again neither adds a second entry for a class nor
    // drops one.
    EXPECT_EQ(TMClassRegistry::allClasses().size(), first);
    for (const char* name : {"YVStatusObject", "YVStatusContainerObject", "YVQuestionDetail", "YQuestionDetailCategory",
                             "YVthirdCategoryObject", "YVLuckyDetailItemObject", "YV7YearPeriodObject"}) {
        auto cls = TMClassRegistry::classNamed(name);
        ASSERT_TRUE(cls) << name;
        EXPECT_EQ(cls->name, name);
        // An object made through the registry has to report the class it was made from, because
        // the walk compares objects by that name.
        EXPECT_EQ(cls->create()->tmClassInfo().name, name);
    }
    // A plain parameter holder is no model.
    EXPECT_EQ(TMClassRegistry::classNamed("YVidiomListingParamsData"), nullptr);
}
