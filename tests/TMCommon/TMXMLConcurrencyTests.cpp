/*
 * Checks that eight threads can read XML at once while the shared type registry is still being
 * filled. The answer classes use the same nested classes under different type texts, so the
 * threads ask for the same entries, and for entries nested in them, at the same moment. The main
 * thread registers the classes, makes sure the registry has not met their texts, releases the
 * threads together and joins them before it looks at any result. Each document carries its
 * thread's number, so values that stray between threads show up.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "TMCommon/TMSerialization/TMSerializableTypeManager.h"
#include "TMCommon/TMSerialization/TMXMLSerializer.h"

// Classes used by this test alone, so the registry meets them cold.
namespace tmconc {

class TCSub : public TMSerializable {
public:
    int64_t value = 0;
    TM_SERIALIZABLE(TCSub)
};
// clang-format off
TM_PROPERTIES(TCSub, TM_OF(value, "NSInteger"))
// clang-format on

class TCNode : public TMSerializable {
public:
    std::optional<std::string> name;
    // A list of its own class makes the type refer to itself, so a thread may ask for "TCNode*"
    // while another is still building that very descriptor.
    std::vector<std::shared_ptr<TCNode>> child;
    TM_SERIALIZABLE(TCNode)
};
// clang-format off
TM_PROPERTIES(TCNode, TM_OF(name, "NSString*"), TM_LIST_OF(child, "TCNode*"))
// clang-format on

class TCItem : public TMSerializable {
public:
    std::optional<std::string> name;
    double score = 0;
    std::vector<std::shared_ptr<TCSub>> sub;
    TM_SERIALIZABLE(TCItem)
};
// clang-format off
TM_PROPERTIES(TCItem, TM_OF(name, "NSString*"), TM_OF(score, "CGFloat"), TM_LIST_OF(sub, "TCSub *"))
// clang-format on

class TCResult : public TMSerializable {
public:
    // Starts at -1 so that a status left unread cannot pass for the 0 that the first thread
    // expects.
    int64_t status = -1;
    TM_SERIALIZABLE(TCResult)
};
// clang-format off
TM_PROPERTIES(TCResult, TM_OF(status, "NSInteger"))
// clang-format on

// Eight answer classes over the same nested types, some with other spellings of their texts.
#define TC_ANSWER(N, ITEM_TEXT, NODE_TEXT)                                                                       \
    class TCAnswer##N : public TMSerializable {                                                                  \
    public:                                                                                                      \
        std::shared_ptr<TCResult> result;                                                                        \
        std::vector<std::shared_ptr<TCItem>> items;                                                              \
        std::shared_ptr<TCNode> node;                                                                            \
        int64_t code = 0;                                                                                        \
        TM_SERIALIZABLE(TCAnswer##N)                                                                             \
    };                                                                                                           \
    TM_PROPERTIES(TCAnswer##N, TM_OF(result, "TCResult*"), TM_LIST_OF(items, ITEM_TEXT), TM_OF(node, NODE_TEXT), \
                  TM_OF(code, "NSInteger"))
TC_ANSWER(0, "TCItem*", "TCNode*")
TC_ANSWER(1, "TCItem *", "TCNode")
TC_ANSWER(2, "TCItem", "TCNode *")
TC_ANSWER(3, "TCItem*", "TCNode*")
TC_ANSWER(4, " TCItem* ", "TCNode*")
TC_ANSWER(5, "TCItem *", "TCNode")
TC_ANSWER(6, "TCItem", "TCNode *")
TC_ANSWER(7, "TCItem*", "TCNode*")

struct Checked {
    // A plain summary of one parse, which stays usable after the parsed objects are gone. A failed
    // parse leaves the defaults, and the item count of 0 then gives it away even for thread 0,
    // whose status and total are 0 anyway.
    int64_t status = 0;
    size_t items = 0;
    int64_t subTotal = 0;
    size_t nodeDepth = 0;
    int64_t code = 0;
};

// Being a template over the answer class, it gives every class a function of one signature, so
// that the test can keep them in a table.
template <class A>
Checked parseWith(const std::string& xml) {
    Checked out;
    // Every call makes its own serializer, so the parses share the type registry but no parser
    // state.
    auto s = TMXMLSerializer::createWithRootObjectClass(A::classInfo());
    if (!s) return out;
    auto a = std::make_shared<A>();
    // The call returns an error or nothing, so a true value here means failure.
    if (s->deserializeIntoObject(xml, *a)) return out;
    // A value of -100 marks an answer without a result object and differs from every expected
    // status.
    out.status = a->result ? a->result->status : -100;
    out.items = a->items.size();
    for (auto& i : a->items)
        for (auto& sub : i->sub) out.subTotal += sub->value;
    // Counts the steps down through first children. The outer node holds five nested children, and
    // the innermost of these has none, so the walk ends at 5.
    for (auto n = a->node; n && !n->child.empty(); n = n->child[0]) ++out.nodeDepth;
    out.code = a->code;
    return out;
}

// Puts n into every checked number: status n, code 100 + n, and 50 items with three subs of value
// n, which add up to 150n. For thread 7 that is code 107 and a total of 1050.
std::string answerXML(int n) {
    std::string xml = "<answer><result><status>" + std::to_string(n) + "</status></result><code>" +
                      std::to_string(100 + n) + "</code>";
    for (int i = 0; i < 50; ++i) {
        xml += "<items><name>i" + std::to_string(i) + "</name><score>1.5</score>";
        for (int k = 0; k < 3; ++k) xml += "<sub><value>" + std::to_string(n) + "</value></sub>";
        xml += "</items>";
    }
    xml += "<node>";
    // The opening tags are all written before the closing ones, so the children lie inside each
    // other and not side by side.
    for (int d = 0; d < 5; ++d) xml += "<child><name>c</name>";
    for (int d = 0; d < 5; ++d) xml += "</child>";
    xml += "</node></answer>";
    return xml;
}

}  // namespace tmconc

using namespace tmconc;

TEST(XMLConcurrency, EightThreadsParseDifferentAnswersAgainstAColdRegistry) {
    // Registration is finished before any thread starts, so the threads compete for type
    // descriptors and not for the table of classes.
    for (const TMClassInfo* c :
         {&TCSub::classInfo(), &TCNode::classInfo(), &TCItem::classInfo(), &TCResult::classInfo(),
          &TCAnswer0::classInfo(), &TCAnswer1::classInfo(), &TCAnswer2::classInfo(), &TCAnswer3::classInfo(),
          &TCAnswer4::classInfo(), &TCAnswer5::classInfo(), &TCAnswer6::classInfo(), &TCAnswer7::classInfo()})
        TMClassRegistry::registerClass(*c);
    auto& registry = TMSerializableTypeManager::sharedInstance();
    // With any of these texts known already, the threads would find finished entries and the
    // competition to build them would not take place. Such a run is skipped, because its success
    // would prove nothing.
    for (const char* text : {"TCItem*", "TCItem *", "TCItem", "TCNode*", "TCNode", "TCSub *", "TCResult*"})
        if (registry.nameToType().count(text) != 0u)
            GTEST_SKIP() << "the registry already knows " << text
                         << ": this case needs a process of its own (ctest runs each case alone)";

    using Parse = Checked (*)(const std::string&);
    const Parse parsers[8] = {parseWith<TCAnswer0>, parseWith<TCAnswer1>, parseWith<TCAnswer2>, parseWith<TCAnswer3>,
                              parseWith<TCAnswer4>, parseWith<TCAnswer5>, parseWith<TCAnswer6>, parseWith<TCAnswer7>};
    // The threads report here once their documents are ready. Without this gate the first thread
    // could fill the registry before the last one had started.
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    // Each thread writes to its own row, so no lock is needed, and the array is read after the
    // threads have been joined.
    Checked results[8][4];
    std::vector<std::thread> threads;
    for (int n = 0; n < 8; ++n) {
        // The number is captured by value because the loop goes on changing n while the threads
        // run.
        threads.emplace_back([&, n] {
            const std::string xml = answerXML(n);
            ready.fetch_add(1);
            while (!go.load()) std::this_thread::yield();
            // The first round meets the registry cold; later rounds also cover reading from it
            // while other threads may still be adding entries.
            for (int round = 0; round < 4; ++round) results[n][round] = parsers[n](xml);
        });
    }
    while (ready.load() < 8) std::this_thread::yield();
    go.store(true);
    for (auto& t : threads) t.join();

    for (int n = 0; n < 8; ++n) {
        for (int round = 0; round < 4; ++round) {
            const Checked& c = results[n][round];
            EXPECT_EQ(c.status, n) << n << "/" << round;
            EXPECT_EQ(c.items, 50u) << n << "/" << round;
            EXPECT_EQ(c.subTotal, 150 * n) << n << "/" << round;
            EXPECT_EQ(c.nodeDepth, 5u) << n << "/" << round;
            EXPECT_EQ(c.code, 100 + n) << n << "/" << round;
        }
    }
    // One descriptor per raw text, shared by every class that uses the text.
    auto types = registry.nameToType();
    // Presence is asserted first because indexing the copied map below would otherwise insert a
    // null entry for a missing text. The spelling with outer blanks has an entry of its own, since
    // the key is the text before trimming.
    for (const char* text : {"TCItem*", "TCItem *", "TCItem", " TCItem* ", "TCNode*", "TCNode", "TCNode *", "TCSub *"})
        ASSERT_EQ(types.count(text), 1u) << text;
    // The descriptor built for the class is temporary, but the item type it points to belongs to
    // the registry and outlives it.
    auto itemsOf = [](const TMClassInfo& cls) {
        return TMSerializableType::typeWithClass(cls)->propertyTypes()->find("items")->propertyType();
    };
    EXPECT_EQ(itemsOf(TCAnswer0::classInfo()), types["TCItem*"]);
    EXPECT_EQ(itemsOf(TCAnswer3::classInfo()), types["TCItem*"]);
    EXPECT_EQ(itemsOf(TCAnswer1::classInfo()), types["TCItem *"]);
    EXPECT_EQ(types["TCItem*"]->propertyTypes()->find("sub")->propertyType(), types["TCSub *"]);
    // The self-reference has to close on the registered entry even if several threads began to
    // build it together.
    EXPECT_EQ(types["TCNode*"]->propertyTypes()->find("child")->propertyType(), types["TCNode*"]);
}
