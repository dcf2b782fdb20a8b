/*
 * Describes the robot's reply records for two separate kinds of storage. The TM_PROPERTIES tables
 * pair each field with the name of its type, and mark lists with TM_LIST_OF. The functions at the
 * end write and read places, idioms and verses through a YVKeylessCoder, where a value is known
 * only by its position. Reading must therefore make the same calls in the same order as writing,
 * and the order of the tables has no part in that.
 */
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"

#include "Yovenaiphone/data/models/YVKeylessCoder.h"
#include "Yovenaiphone/data/models/YVLocationObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"

// clang-format off
TM_PROPERTIES(YVQANewContainerObject,
    TM_OF(result, "YVStatusObject*"),
    TM_OF(autoAnswer, "YVQAReplyObject*"),
    TM_LIST_OF(baike, "YVQAReplyObject*"),
    TM_LIST_OF(baikepara, "YVQAReplyObject*"),
    TM_OF(search, "YVSearchObject*"),
    TM_OF(idioms, "YVIdiomsObject*"),
    TM_OF(firmtel, "YVFirmtel*"),
    TM_OF(verses, "YVVersesObject*"),
    TM_OF(riddles, "YVRiddlesObject*"),
    TM_LIST_OF(sjzz, "YVTopWorldItem*"),
    TM_LIST_OF(vr, "YVQAReplyObject*"),
    TM_LIST_OF(question, "YVQANewQuestion*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVQAReplyObject,
    TM_OF(vrsubtype, "NSString*"),
    TM_OF(vrtype, "NSString*"),
    TM_OF(vrid, "NSString*"),
    TM_OF(type, "NSString*"),
    TM_OF(url, "NSString*"),
    TM_OF(searchUrl, "NSString*"),
    TM_OF(lid, "NSString*"),
    TM_OF(attr, "BOOL"),
    TM_OF(qid, "NSString*"),
    TM_OF(title, "NSString*"),
    TM_OF(content, "NSString*"),
    TM_OF(yovena, "BOOL"),
    TM_OF(tag, "NSString*"),
    TM_OF(weight, "NSString*"),
    TM_LIST_OF(paragraph, "YVQABaikeParagraph*"),
    TM_OF(question, "YVQANewQuestion*"),
    TM_LIST_OF(image, "NSString*"),
    TM_OF(location, "YVLocationObject*"),
    TM_OF(results, "YVQAResult*"),
    TM_OF(root, "YVRootObject*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVQABaikeParagraph,
    TM_OF(title, "NSString*"),
    TM_OF(anchor, "NSString*"),
    TM_OF(content, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVQAResult,
    TM_OF(retState, "NSInteger"),
    TM_OF(sourceType, "NSInteger"),
    TM_OF(rankType, "NSInteger"),
    TM_OF(OpenByApp, "NSInteger"),
    TM_LIST_OF(item, "YVQAItem*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVQAItem,
    TM_OF(Address, "NSString*"),
    TM_OF(AvgPrice, "NSString*"),
    TM_OF(BranchName, "NSString*"),
    TM_OF(Card, "NSString*"),
    TM_OF(Category, "NSString*"),
    TM_OF(DishTags, "NSString*"),
    TM_OF(PhoneNo, "NSString*"),
    TM_OF(PromoTitle, "NSString*"),
    TM_OF(ShopName, "NSString*"),
    TM_OF(ShopTags, "NSString*"),
    TM_OF(SnapTags, "NSString*"),
    TM_OF(Star, "NSString*"),
    TM_OF(shop_url, "NSString*"),
    TM_OF(coord_url, "NSString*"),
    TM_OF(left_url, "NSString*"),
    TM_OF(goto_url, "NSString*"),
    TM_OF(coord_url_app, "NSString*"),
    TM_OF(left_url_app, "NSString*"),
    TM_OF(goto_url_app, "NSString*"),
    TM_OF(distance, "NSString*"),
    TM_OF(score, "NSString*"),
    TM_OF(bOpen, "BOOL"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVRootObject,
    TM_OF(message, "NSString*"),
    TM_OF(trip_from, "NSString*"),
    TM_OF(trip_to, "NSString*"),
    TM_OF(cmd_id, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVQANewQuestion,
    TM_OF(time, "NSDate*"),
    TM_OF(dataID, "NSString*"),
    TM_OF(user, "YVUserObject*"),
    TM_OF(title, "NSString*"),
    TM_OF(anonymous, "BOOL"),
    TM_OF(content, "NSString*"),
    TM_OF(location, "YVLocationObject*"),
    TM_LIST_OF(image, "NSString*"),
    TM_OF(goodAnswer, "BOOL"),
    TM_LIST_OF(answer, "YVQAAnswer*"),
    TM_OF(numOfAgreements, "NSString*"),
    TM_OF(numOfAnswers, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVQAAnswer,
    TM_OF(dataID, "NSString*"),
    TM_OF(user, "YVUserObject*"),
    TM_OF(title, "NSString*"),
    TM_OF(anonymous, "BOOL"),
    TM_OF(content, "NSString*"),
    TM_OF(numOfAgreements, "NSString*"),
    TM_OF(time, "NSDate*"),
    TM_LIST_OF(image, "NSString*"),
    TM_OF(location, "YVLocationObject*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVSearchObject,
    TM_OF(itemCount, "NSInteger"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVIdiomsObject,
    TM_LIST_OF(idiom, "YVIdiom*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVIdiom,
    TM_OF(bOpen, "BOOL"),
    TM_OF(bSingle, "BOOL"),
    TM_OF(lid, "NSString*"),
    TM_OF(meaning, "NSString*"),
    TM_OF(source, "NSString*"),
    TM_OF(pronunciation, "NSString*"),
    TM_OF(name, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVFirmtel,
    TM_LIST_OF(firm, "YVFirm*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVFirm,
    TM_OF(distance, "NSString*"),
    TM_OF(tel, "NSString*"),
    TM_OF(keyword, "NSString*"),
    TM_OF(address, "NSString*"),
    TM_OF(city, "NSString*"),
    TM_OF(name, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVVersesObject,
    TM_OF(tag, "NSString*"),
    TM_LIST_OF(verse, "YVVerseObject*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVVerseObject,
    TM_OF(bOpen, "BOOL"),
    TM_OF(bSingle, "BOOL"),
    TM_OF(title, "NSString*"),
    TM_OF(author, "NSString*"),
    TM_OF(source, "NSString*"),
    TM_OF(dynasty, "NSString*"),
    TM_OF(subject, "NSString*"),
    TM_OF(content, "NSString*"),
    TM_OF(annotation, "NSString*"),
    TM_OF(category, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVRiddlesObject,
    TM_OF(hitType, "NSString*"),
    TM_OF(fuzzy, "BOOL"),
    TM_LIST_OF(riddle, "YVRiddleObject*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVRiddleObject,
    TM_OF(annotation, "NSString*"),
    TM_OF(answer, "NSString*"),
    TM_OF(hint, "NSString*"),
    TM_OF(category, "NSString*"),
    TM_OF(face, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVTopWorldItem,
    TM_OF(url, "NSString*"),
    TM_OF(category, "NSString*"),
    TM_OF(qid, "NSString*"),
    TM_OF(dataID, "NSString*"),
    TM_OF(title, "NSString*"),
    TM_OF(content, "NSString*"),
    TM_OF(image, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVSearchContainerObject,
    TM_OF(result, "YVStatusObject*"),
    TM_LIST_OF(question, "YVQANewQuestion*"))
// clang-format on

// ---- keyless archives of the card entries ---------------------------------------------------

namespace {
// The place's texts in archive order.
template <class Item, class Fn>
void eachPlaceText(Item& item, Fn&& fn) {
    // This one list serves both writing and reading, so the two can't drift apart. The order is
    // the format: Address is value 1, ShopName 9, shop_url 13 and score 21. If a text were added
    // between Card and Category, an archive already written would put its Category into the new
    // field and shift each of the 17 texts after Card by one.
    fn(item.Address);
    fn(item.AvgPrice);
    fn(item.BranchName);
    fn(item.Card);
    fn(item.Category);
    fn(item.DishTags);
    fn(item.PhoneNo);
    fn(item.PromoTitle);
    fn(item.ShopName);
    fn(item.ShopTags);
    fn(item.SnapTags);
    fn(item.Star);
    fn(item.shop_url);
    fn(item.coord_url);
    fn(item.left_url);
    fn(item.goto_url);
    fn(item.coord_url_app);
    fn(item.left_url_app);
    fn(item.goto_url_app);
    fn(item.distance);
    // A new text placed after this one would still move bOpen, which follows the texts, from value
    // 22 to 23.
    fn(item.score);
}
}  // namespace

// The item is const here, so the template passes const references, while createWithCoder passes
// writable ones; that is why Item is a template parameter.
void YVQAItem::encodeWithCoder(YVKeylessCoder& coder) const {
    // The call is made for an empty optional too, so the number of values doesn't depend on which
    // texts are set.
    eachPlaceText(*this, [&](const std::optional<std::string>& t) { coder.encodeObject(t); });
    // Written by hand because eachPlaceText visits texts only; createWithCoder has to read it at
    // this same point, after the score.
    coder.encodeBool(bOpen);
}

// Starts from a default item and fills it in archive order. The result is never null, since
// make_shared either gives an object or throws, so a null check says nothing about what was read.
std::shared_ptr<YVQAItem> YVQAItem::createWithCoder(YVKeylessCoder& coder) {
    auto item = std::make_shared<YVQAItem>();
    // The lambda takes its argument by reference so that the assignment lands in the item; with a
    // copy, the 21 values would be consumed and lost.
    eachPlaceText(*item, [&](std::optional<std::string>& t) { t = coder.decodeObject(); });
    // This read also moves the coder past the item's last value; without it, whatever follows in
    // the same coder would be read one value too early.
    item->bOpen = coder.decodeBool();
    return item;
}

// Five texts and a flag, six values in all. Unlike the place, the idiom has its order spelled out
// twice, here and in createWithCoder, so the two lists must be changed together.
void YVIdiom::encodeWithCoder(YVKeylessCoder& coder) const {
    // The braces form a list of pointers to one type, so only members of type
    // std::optional<std::string> fit in it; a flag needs its own call, like bOpen.
    for (auto* t : {&lid, &meaning, &source, &pronunciation, &name}) coder.encodeObject(*t);
    coder.encodeBool(bOpen);
}

// Mirrors encodeWithCoder value by value: pronunciation is the fourth text here because it is the
// fourth written. Swapping two names in one list alone still compiles, and then swaps the two
// texts in each idiom read back.
std::shared_ptr<YVIdiom> YVIdiom::createWithCoder(YVKeylessCoder& coder) {
    auto idiom = std::make_shared<YVIdiom>();
    for (auto* t : {&idiom->lid, &idiom->meaning, &idiom->source, &idiom->pronunciation, &idiom->name})
        *t = coder.decodeObject();
    // bSingle is not read, so it keeps its default of false; code that needs it must set it again
    // from the length of the list.
    idiom->bOpen = coder.decodeBool();
    return idiom;
}

// Eight texts and a flag, nine values in all, with the order repeated in createWithCoder. The
// texts go first although the class and its table begin with the two flags.
void YVVerseObject::encodeWithCoder(YVKeylessCoder& coder) const {
    for (auto* t : {&title, &author, &source, &dynasty, &subject, &content, &annotation, &category})
        coder.encodeObject(*t);
    coder.encodeBool(bOpen);
}

// Reads the nine values in the order encodeWithCoder wrote them: dynasty is the fourth, category
// the eighth and bOpen the ninth. As with an idiom, bSingle comes back false whatever it was
// before.
std::shared_ptr<YVVerseObject> YVVerseObject::createWithCoder(YVKeylessCoder& coder) {
    auto verse = std::make_shared<YVVerseObject>();
    // Pointers rather than copies, so that each decoded text is stored in the new verse itself.
    for (auto* t : {&verse->title, &verse->author, &verse->source, &verse->dynasty, &verse->subject, &verse->content,
                    &verse->annotation, &verse->category})
        *t = coder.decodeObject();
    verse->bOpen = coder.decodeBool();
    return verse;
}
