/*
 * Gives the reply a tree of records whose root has a separate member for each kind of card.
 * Members that are pointers start null and lists start empty, so a reader tests each kind on its
 * own; no field of the root names the kind to show. Places, idioms and verses also carry a bOpen
 * flag for their card and can be written to a keyless archive, which keeps that flag with the
 * texts. Each field has a row in a TM_PROPERTIES table in the .cpp, and archived fields appear in
 * the coder functions as well.
 */
#pragma once
// The answer robot's reply to one question (URI "say"): one field per kind of answer card,
// with every record nested in it. YVQANewQuestion and YVQAAnswer also serve the community
// search (YVSearchContainerObject) and the older reply (YVQAContainerObject).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMSerialization/TMSerializable.h"

class YVStatusObject;
class YVUserObject;
class YVLocationObject;
// Passed by reference only, so the declaration is enough here; the .cpp includes the coder's own
// header.
class YVKeylessCoder;
class YVQAReplyObject;
class YVQABaikeParagraph;
class YVQAResult;
class YVQAItem;
class YVRootObject;
class YVQANewQuestion;
class YVQAAnswer;
class YVSearchObject;
class YVIdiomsObject;
class YVIdiom;
class YVFirmtel;
class YVFirm;
class YVVersesObject;
class YVVerseObject;
class YVRiddlesObject;
class YVRiddleObject;
class YVTopWorldItem;

class YVQANewContainerObject : public TMSerializable {
public:
    std::shared_ptr<YVStatusObject> result;
    // The direct answer, both encyclopedia lists and the special results share the type
    // YVQAReplyObject, so a field added there for one of them appears in all four.
    std::shared_ptr<YVQAReplyObject> autoAnswer;              // the robot's direct answer
    std::vector<std::shared_ptr<YVQAReplyObject>> baike;      // encyclopedia entries
    std::vector<std::shared_ptr<YVQAReplyObject>> baikepara;  // encyclopedia paragraphs
    std::shared_ptr<YVSearchObject> search;
    std::shared_ptr<YVIdiomsObject> idioms;
    std::shared_ptr<YVFirmtel> firmtel;
    std::shared_ptr<YVVersesObject> verses;
    std::shared_ptr<YVRiddlesObject> riddles;
    std::vector<std::shared_ptr<YVTopWorldItem>> sjzz;       // world records
    std::vector<std::shared_ptr<YVQAReplyObject>> vr;        // special results
    std::vector<std::shared_ptr<YVQANewQuestion>> question;  // similar community questions
    TM_SERIALIZABLE(YVQANewContainerObject)
};

// A broad record shared by several kinds of card. Much of it can be empty for a given entry, so
// test the optionals and the nested pointers before use.
class YVQAReplyObject : public TMSerializable {
public:
    std::optional<std::string> vrsubtype;
    std::optional<std::string> vrtype;
    std::optional<std::string> vrid;
    std::optional<std::string> type;
    std::optional<std::string> url;
    std::optional<std::string> searchUrl;
    std::optional<std::string> lid;
    bool attr = false;
    std::optional<std::string> qid;
    std::optional<std::string> title;
    std::optional<std::string> content;
    bool yovena = false;
    std::optional<std::string> tag;
    // Text, so convert it before ranking by it: as strings, "10" comes before "9".
    std::optional<std::string> weight;
    std::vector<std::shared_ptr<YVQABaikeParagraph>> paragraph;
    // A single question with its own answers, apart from the container's list of the same name.
    std::shared_ptr<YVQANewQuestion> question;
    std::vector<std::string> image;
    std::shared_ptr<YVLocationObject> location;
    std::shared_ptr<YVQAResult> results;  // places found
    std::shared_ptr<YVRootObject> root;   // command data of a special result
    TM_SERIALIZABLE(YVQAReplyObject)
};

class YVQABaikeParagraph : public TMSerializable {
public:
    std::optional<std::string> title;
    std::optional<std::string> anchor;
    std::optional<std::string> content;
    TM_SERIALIZABLE(YVQABaikeParagraph)
};

class YVQAResult : public TMSerializable {
public:
    // The four numbers start at 0, so a 0 can't be told apart from a value that was never set.
    int64_t retState = 0;
    int64_t sourceType = 0;  // 10003: the place cards hide the average price
    int64_t rankType = 0;
    int64_t OpenByApp = 0;
    // The list starts empty, and results itself may be null in the reply, so check both levels
    // before taking the first place.
    std::vector<std::shared_ptr<YVQAItem>> item;
    TM_SERIALIZABLE(YVQAResult)
};

// One place (a shop, a restaurant and the like).
class YVQAItem : public TMSerializable {
public:
    // The capitals belong to the names: the property table and eachPlaceText in the .cpp spell
    // them the same way. A text added to this block needs a place in both, and its place in
    // eachPlaceText changes the archive format.
    std::optional<std::string> Address;
    std::optional<std::string> AvgPrice;
    std::optional<std::string> BranchName;
    std::optional<std::string> Card;
    std::optional<std::string> Category;
    std::optional<std::string> DishTags;
    std::optional<std::string> PhoneNo;
    std::optional<std::string> PromoTitle;
    std::optional<std::string> ShopName;
    std::optional<std::string> ShopTags;
    std::optional<std::string> SnapTags;
    std::optional<std::string> Star;
    std::optional<std::string> shop_url;
    std::optional<std::string> coord_url;
    std::optional<std::string> left_url;
    std::optional<std::string> goto_url;
    std::optional<std::string> coord_url_app;
    std::optional<std::string> left_url_app;
    std::optional<std::string> goto_url_app;
    std::optional<std::string> distance;
    std::optional<std::string> score;
    bool bOpen = false;  // expanded on its card

    // Keyless archive: the twenty-one texts in declaration order, then bOpen.
    void encodeWithCoder(YVKeylessCoder& coder) const;
    // Static because it builds the item itself. The coder must stand at the first value of a
    // place, since nothing in the archive functions checks what kind of record comes next.
    static std::shared_ptr<YVQAItem> createWithCoder(YVKeylessCoder& coder);
    TM_SERIALIZABLE(YVQAItem)
};

class YVRootObject : public TMSerializable {
public:
    std::optional<std::string> message;
    std::optional<std::string> trip_from;
    std::optional<std::string> trip_to;
    // Compare it as text, and still test trip_from and trip_to, which can be empty whatever the
    // command is.
    std::optional<std::string> cmd_id;  // "50110": a trip from trip_from to trip_to
    TM_SERIALIZABLE(YVRootObject)
};

// Holds what YVQAQuestion holds and adds the time, goodAnswer and the two counts. The two classes
// are unrelated to the language, so a pointer to one can't be used as the other.
class YVQANewQuestion : public TMSerializable {
public:
    std::optional<NSDate> time;
    std::optional<std::string> dataID;
    std::shared_ptr<YVUserObject> user;
    std::optional<std::string> title;
    bool anonymous = false;
    std::optional<std::string> content;
    std::shared_ptr<YVLocationObject> location;
    std::vector<std::string> image;
    bool goodAnswer = false;
    std::vector<std::shared_ptr<YVQAAnswer>> answer;
    std::optional<std::string> numOfAgreements;
    // Kept apart from the answer list and not tied to its size, so don't use it as a bound when
    // indexing answer.
    std::optional<std::string> numOfAnswers;
    TM_SERIALIZABLE(YVQANewQuestion)
};

// Shared by YVQANewQuestion here and YVQAQuestion in the older reply; its property table stands in
// this header's .cpp, so both replies depend on that one table.
class YVQAAnswer : public TMSerializable {
public:
    std::optional<std::string> dataID;
    std::shared_ptr<YVUserObject> user;
    std::optional<std::string> title;
    bool anonymous = false;
    std::optional<std::string> content;
    std::optional<std::string> numOfAgreements;
    std::optional<NSDate> time;
    std::vector<std::string> image;
    std::shared_ptr<YVLocationObject> location;
    TM_SERIALIZABLE(YVQAAnswer)
};

// Only a count; the questions found by a search are in YVSearchContainerObject.
class YVSearchObject : public TMSerializable {
public:
    int64_t itemCount = 0;
    TM_SERIALIZABLE(YVSearchObject)
};

class YVIdiomsObject : public TMSerializable {
public:
    std::vector<std::shared_ptr<YVIdiom>> idiom;
    TM_SERIALIZABLE(YVIdiomsObject)
};

class YVIdiom : public TMSerializable {
public:
    bool bOpen = false;    // expanded on its card
    // After createWithCoder this is false even for an idiom that stands alone, so it has to be set
    // again before a card relies on it.
    bool bSingle = false;  // the only entry of its list; not archived
    std::optional<std::string> lid;
    std::optional<std::string> meaning;
    std::optional<std::string> source;
    std::optional<std::string> pronunciation;
    std::optional<std::string> name;

    // Keyless archive: lid, meaning, source, pronunciation, name, then bOpen.
    void encodeWithCoder(YVKeylessCoder& coder) const;
    // Takes six values from the coder, the same number that encodeWithCoder writes, so records can
    // follow one another in one archive.
    static std::shared_ptr<YVIdiom> createWithCoder(YVKeylessCoder& coder);
    TM_SERIALIZABLE(YVIdiom)
};

class YVFirmtel : public TMSerializable {
public:
    std::vector<std::shared_ptr<YVFirm>> firm;
    TM_SERIALIZABLE(YVFirmtel)
};

class YVFirm : public TMSerializable {
public:
    // Text like the other fields, so sorting by it directly gives the order of characters, not of
    // lengths.
    std::optional<std::string> distance;
    std::optional<std::string> tel;
    std::optional<std::string> keyword;
    std::optional<std::string> address;
    std::optional<std::string> city;
    std::optional<std::string> name;
    TM_SERIALIZABLE(YVFirm)
};

class YVVersesObject : public TMSerializable {
public:
    std::optional<std::string> tag;
    std::vector<std::shared_ptr<YVVerseObject>> verse;
    TM_SERIALIZABLE(YVVersesObject)
};

class YVVerseObject : public TMSerializable {
public:
    // The ninth and last value of the archive, although it is declared first; moving the
    // declaration doesn't change the format.
    bool bOpen = false;
    bool bSingle = false;  // not archived
    std::optional<std::string> title;
    std::optional<std::string> author;
    std::optional<std::string> source;
    std::optional<std::string> dynasty;
    std::optional<std::string> subject;
    std::optional<std::string> content;
    std::optional<std::string> annotation;
    std::optional<std::string> category;

    // Keyless archive: title, author, source, dynasty, subject, content, annotation,
    // category, then bOpen.
    void encodeWithCoder(YVKeylessCoder& coder) const;
    // Takes nine values, so it can't read what YVIdiom wrote with six, and no type mark in these
    // functions would tell the two apart.
    static std::shared_ptr<YVVerseObject> createWithCoder(YVKeylessCoder& coder);
    TM_SERIALIZABLE(YVVerseObject)
};

// A riddle has no bOpen flag and no coder functions, unlike idioms and verses, so it is described
// by its property table alone.
class YVRiddlesObject : public TMSerializable {
public:
    std::optional<std::string> hitType;
    bool fuzzy = false;
    std::vector<std::shared_ptr<YVRiddleObject>> riddle;
    TM_SERIALIZABLE(YVRiddlesObject)
};

class YVRiddleObject : public TMSerializable {
public:
    std::optional<std::string> annotation;
    std::optional<std::string> answer;
    std::optional<std::string> hint;
    std::optional<std::string> category;
    std::optional<std::string> face;  // the riddle's text
    TM_SERIALIZABLE(YVRiddleObject)
};

class YVTopWorldItem : public TMSerializable {
public:
    std::optional<std::string> url;
    std::optional<std::string> category;
    std::optional<std::string> qid;
    std::optional<std::string> dataID;
    std::optional<std::string> title;
    std::optional<std::string> content;
    // One text here, while the replies, questions and answers in this header keep a list under the
    // same name.
    std::optional<std::string> image;
    TM_SERIALIZABLE(YVTopWorldItem)
};

// The community search (URI "search4say"): one page of the same question records.
class YVSearchContainerObject : public TMSerializable {
public:
    std::shared_ptr<YVStatusObject> result;
    // Same record type as the robot reply's similar questions, so code that shows one list can
    // show the other.
    std::vector<std::shared_ptr<YVQANewQuestion>> question;
    TM_SERIALIZABLE(YVSearchContainerObject)
};
