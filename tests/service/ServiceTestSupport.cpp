/*
 * Gives the service tests their tools: clients that send requests and parse the answers, a checker
 * of an answer's shape, bare sockets, a log recorder and a catalogue of sample requests. A reply
 * passes through finish, which keeps status and body and parses the body into a Node tree; status,
 * message and shapeProblems then work on that tree. Client carries its ticket as a cookie string
 * from signIn to later requests. For the catalogue, sign in first, let discoverIds find the ids in
 * the running service, check complete, and only then build the cases with catalogueReads.
 */
#include "tests/service/ServiceTestSupport.h"

#include <arpa/inet.h>
#include <expat.h>
#include <httplib.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <regex>
#include <sstream>

namespace svctest {

// ---- XML tree ------------------------------------------------------------------------------

const Node* Node::child(const std::string& n) const {
    // Children keep document order, so the first of several elements with the same name wins; use
    // all for lists. The pointer returned belongs to the tree and must not outlive it.
    for (auto& c : children)
        if (c->name == n) return c.get();
    return nullptr;
}

// Looks at direct children only and keeps document order, which discoverIds relies on when it
// takes the first and second answer. The result is empty, not an error, when nothing matches, and
// its pointers live only as long as the tree.
std::vector<const Node*> Node::all(const std::string& n) const {
    std::vector<const Node*> out;
    for (auto& c : children)
        if (c->name == n) out.push_back(c.get());
    return out;
}

// Walks down from this node, whose own name is not part of the path. "result/status" finds the
// slash at 6, steps into "result", continues from 7 and ends in "status". At each step the first
// child of that name is taken.
std::string Node::at(const std::string& path) const {
    const Node* n = this;
    size_t start = 0;
    while (n && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        n = n->child(part);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    // A missing element and an element without text both give "". A caller that must tell them
    // apart has to ask child.
    return n ? n->text : "";
}

// Reads the attribute "id", not a child element of that name; without the attribute the result is
// "".
std::string Node::id() const {
    auto it = attrs.find("id");
    return it == attrs.end() ? "" : it->second;
}

namespace {
// What the expat callbacks share during one parse. The root owns the whole tree, while the stack
// only borrows the elements still open, innermost last. Its pointers stay good while child lists
// grow, because a list moves the owning pointers and not the nodes.
struct ParseState {
    std::unique_ptr<Node> root;
    std::vector<Node*> stack;
};

// Hangs each new element under the innermost open one, or makes it the root when nothing is open.
// Expat refuses a second top-level element, so the root is set once per document.
void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** atts) {
    auto* st = static_cast<ParseState*>(data);
    auto node = std::make_unique<Node>();
    node->name = name;
    // Expat passes attributes as a flat array of name, value, name, value, closed by a null, hence
    // the step of two.
    for (int i = 0; atts[i]; i += 2) node->attrs[atts[i]] = atts[i + 1];
    // The plain pointer has to be taken before the moves below, which leave the owning pointer
    // empty.
    Node* raw = node.get();
    if (st->stack.empty())
        st->root = std::move(node);
    else
        st->stack.back()->children.push_back(std::move(node));
    // Pushed in both cases, root included, so that each end tag has exactly one entry to pop.
    st->stack.push_back(raw);
}

// Expat reports an end tag only after its matching start tag, so the stack cannot be empty here.
void XMLCALL onEnd(void* data, const XML_Char*) { static_cast<ParseState*>(data)->stack.pop_back(); }

// Expat may deliver one run of text in several pieces, for example around a line break or an
// entity, so the pieces are appended rather than assigned. Text on both sides of a child element
// ends up joined in the parent, white space included.
void XMLCALL onText(void* data, const XML_Char* s, int len) {
    auto* st = static_cast<ParseState*>(data);
    if (!st->stack.empty()) st->stack.back()->text.append(s, static_cast<size_t>(len));
}
}  // namespace

// Builds the tree of a complete document, or returns null when the bytes are not well-formed XML;
// an empty body counts as such. Callers therefore test the root before they read from it.
std::unique_ptr<Node> parseXML(const std::string& bytes) {
    ParseState st;
    XML_Parser p = XML_ParserCreate(nullptr);
    XML_SetUserData(p, &st);
    XML_SetElementHandler(p, onStart, onEnd);
    XML_SetCharacterDataHandler(p, onText);
    // The final 1 tells expat that no more bytes follow. Without it, a document cut off in the
    // middle would still be reported as fine.
    bool ok = XML_Parse(p, bytes.data(), static_cast<int>(bytes.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(p);
    // After an error the tree may be half built; it is dropped together with the parse state, so
    // no caller sees part of a document.
    if (!ok) return nullptr;
    return std::move(st.root);
}

// ---- declared shapes ------------------------------------------------------------------------
// One line per answer class: property:type, where the type is s (text), i (integer), b
// (boolean), d (date), x (declared but never read), or a class name; "[]" marks a list.

namespace {
// The first word of an entry is the class, the rest are its properties. An entry split over
// several literals is joined by the compiler, so each part but the last must end in a space, or
// two properties would run together. A class used as a property type needs an entry of its own,
// else checkObject reports it as unknown once an answer contains that property.
const char* kShapes[] = {
    "YVStatusContainerObject result:YVStatusObject",
    "YVStatusObject status:i message:s millis:i debug:s",
    "YVQuestionDetailContainerObject result:YVStatusObject question:YVQuestionDetail related:YVRelatedObject "
    "wapinfo:YVWapInfoObject",
    "YVQuestionDetail fake:b pv:s solved:b urgent:b anonymous:b mine:b score:s time:d dataID:s auditId:s "
    "location:YVQuestionDetailLocation user:YVQuestionDetailUser category:YQuestionDetailCategory title:s content:s "
    "image:s[] fakeImageDatas:x[] supplement:YVQuestionDetailSupplement[] answer:YVQuestionDetailAnswer[]",
    "YVQuestionDetailLocation name:s latitude:s longitude:s judgeHide:s",
    "YVQuestionDetailUser level:s photo:s nickname:s dataID:s numOfBestAnswers:s numOfAnswers:s gender:s myself:b "
    "pseudo:b system:b",
    "YQuestionDetailCategory name:s dataID:s",
    "YVQuestionDetailSupplement time:d dataID:s content:s image:s[]",
    "YVQuestionDetailAnswer hideBottomBar:b transformed:b fake:b agreed:b disagreed:b selected:b selectedAnimation:b "
    "elite:b anonymous:b mine:b judgeShowAllContent:b time:d dataID:s location:YVQuestionDetailLocation "
    "user:YVQuestionDetailUser team:YVQuestionDetailTeam content:s numOfAgreements:YVNumOfAgreements "
    "followUp:YVQuestionDetailAnswerFollowUp[] image:s[] fakeImageDatas:x[]",
    "YVQuestionDetailTeam photo:s nickname:s dataID:s",
    "YVNumOfAgreements comment:s yes:s no:s",
    "YVQuestionDetailAnswerFollowUp fake:b anonymous:b ask:b mine:b time:d dataID:s content:s "
    "location:YVQuestionDetailLocation user:YVQuestionDetailUser image:s[] fakeImageDatas:x[]",
    "YVRelatedObject question:YVRelatedQuestionObject[]",
    "YVRelatedQuestionObject time:d dataID:s numOfAnswers:s numOfAgreements:s title:s",
    "YVWapInfoObject url:s",
    "YVCommentContainerObject result:YVStatusObject comment:YVCommentObject[]",
    "YVCommentObject time:d dataID:s user:YVCommentUser content:s thread:YVCommentThread[]",
    "YVCommentUser level:s photo:s nickname:s dataID:s myself:b",
    "YVCommentThread time:d dataID:s user:YVCommentUser content:s",
    "YVQANewContainerObject result:YVStatusObject autoAnswer:YVQAReplyObject baike:YVQAReplyObject[] "
    "baikepara:YVQAReplyObject[] search:YVSearchObject idioms:YVIdiomsObject firmtel:YVFirmtel verses:YVVersesObject "
    "riddles:YVRiddlesObject sjzz:YVTopWorldItem[] vr:YVQAReplyObject[] question:YVQANewQuestion[]",
    "YVQAReplyObject vrsubtype:s vrtype:s vrid:s type:s url:s searchUrl:s lid:s attr:b qid:s title:s content:s "
    "yovena:b tag:s weight:s paragraph:YVQABaikeParagraph[] question:YVQANewQuestion image:s[] "
    "location:YVLocationObject results:YVQAResult root:YVRootObject",
    "YVQABaikeParagraph title:s anchor:s content:s",
    "YVQAResult retState:i sourceType:i rankType:i OpenByApp:i item:YVQAItem[]",
    "YVQAItem Address:s AvgPrice:s BranchName:s Card:s Category:s DishTags:s PhoneNo:s PromoTitle:s ShopName:s "
    "ShopTags:s SnapTags:s Star:s shop_url:s coord_url:s left_url:s goto_url:s coord_url_app:s left_url_app:s "
    "goto_url_app:s distance:s score:s bOpen:b",
    "YVRootObject message:s trip_from:s trip_to:s cmd_id:s",
    "YVQANewQuestion time:d dataID:s user:YVUserObject title:s anonymous:b content:s location:YVLocationObject "
    "image:s[] goodAnswer:b answer:YVQAAnswer[] numOfAgreements:s numOfAnswers:s",
    "YVSearchContainerObject result:YVStatusObject question:YVQANewQuestion[]",
    "YVQAAnswer dataID:s user:YVUserObject title:s anonymous:b content:s numOfAgreements:s time:d image:s[] "
    "location:YVLocationObject",
    "YVSearchObject itemCount:i",
    "YVIdiomsObject idiom:YVIdiom[]",
    "YVIdiom bOpen:b bSingle:b lid:s meaning:s source:s pronunciation:s name:s",
    "YVFirmtel firm:YVFirm[]",
    "YVFirm distance:s tel:s keyword:s address:s city:s name:s",
    "YVVersesObject tag:s verse:YVVerseObject[]",
    "YVVerseObject bOpen:b bSingle:b title:s author:s source:s dynasty:s subject:s content:s annotation:s category:s",
    "YVRiddlesObject hitType:s fuzzy:b riddle:YVRiddleObject[]",
    "YVRiddleObject annotation:s answer:s hint:s category:s face:s",
    "YVTopWorldItem url:s category:s qid:s dataID:s title:s content:s image:s",
    "YVQAContainerObject result:YVStatusObject reply:YVReplyObject",
    "YVReplyObject lid:s qid:s type:s title:s content:s location:YVLocationObject image:s[] question:YVQAQuestion[]",
    "YVQAQuestion dataID:s user:YVUserObject title:s anonymous:b content:s location:YVLocationObject image:s[] "
    "answer:YVQAAnswer[]",
    "YVTopWorldContainerObject result:YVStatusObject sjzz:YVTopWorld[]",
    "YVTopWorld dataID:s url:s image:s title:s content:s",
    "YVCategoryContainerObject result:YVStatusObject category1:YVCategoryObject[]",
    "YVCategoryObject name:s dataID:s category2:YVSecondaryCategoryObject[] hasTitle:b ButtonStyle:b notKeyWord:b "
    "judgeSelected:b defaultOpen:b ifContentKind:b title:s",
    "YVSecondaryCategoryObject name:s realName:s dataID:s judgeSelected:b category3:YVthirdCategoryObject[]",
    "YVthirdCategoryObject name:s dataID:s",
    "YVNearlyQuestionContainerObject result:YVStatusObject location:YVLocationObject question:YVNearlyQuestionObject[]",
    "YVNearlyQuestionObject urgent:s time:d numOfAnswers:s score:s anonymous:b dataID:s solved:b "
    "user:YVUserCenterUserObject category:YVLocationCategoryObject title:s content:s location:YVLocationObject "
    "image:s[]",
    "YVLocationCategoryObject name:s dataID:s",
    "YVDadaQuestionUser photo:s nickname:s dataID:s",
    "YVDadaQuestionCategory name:s dataID:s",
    "YVRankContainerObject result:YVStatusObject user:YVRankObject[]",
    "YVRankObject lastAnswerTime:s rank:s todayAnswerCnt:s level:s photo:s nickname:s dataID:s myself:b",
    "YVSmartContainerObject result:YVStatusObject suggestion:s[]",
    "YVLocationContainerObject result:YVStatusObject location:YVLocationObject",
    "YVLocationObject latitude:s longitude:s name:s",
    "YVUserContainerObject result:YVStatusObject user:YVUserObject",
    "YVUserObject dataID:s name:s location:s introduction:s gender:s score:i stats:YVUserStats photo:s level:s "
    "nickname:s keyword:s[] experience:s pseudo:b system:b settings:YVUserSettingsObject "
    "levelInfo:YVUserLevelInfoObject mostAnsweredCategory:YVMostAnsweredCategory[]",
    "YVUserStats numOfBestAnswers:s numOfHelpedPeople:s numOfAnswers:s msgCnt:s",
    "YVUserSettingsObject qqremind:b",
    "YVUserLevelInfoObject progress:i deficit:s experience:s nextTitle:s nextLevel:s title:s level:i "
    "rank:YVUserRankInfoObject[]",
    "YVUserRankInfoObject users:s level:s",
    "YVMostAnsweredCategory numOfQuestions:s name:s dataID:s",
    "YVUserCenterUserObject dataID:s nickname:s photo:s anonymous:b",
    "YVUserQuestionContainerObject result:YVStatusObject qhistory:YVQuestionHistory",
    "YVQuestionHistory question:YVUserQuestionObject[]",
    "YVUserQuestionObject dataID:s hid:s anonymous:b solved:b auditId:s title:s content:s location:YVLocationObject "
    "time:d image:s[] score:s numOfAnswers:i",
    "YVUserAnswerContainerObject result:YVStatusObject ahistory:YVAnswerHistory",
    "YVAnswerHistory question:YVUserAnswerObject[]",
    "YVUserAnswerObject dataID:s hid:s myanswer:YVMyAnswerObject title:s location:YVLocationObject time:d image:s[] "
    "score:i",
    "YVMyAnswerObject dataID:s hid:s content:s selected:b time:d auditId:s numOfAgreements:i anonymous:b image:s[]",
    "YVUserCenterContainerObject result:YVStatusObject msgbox:YVUserCenterMsgBoxObject",
    "YVUserCenterMsgBoxObject uid:s msg:YVUserCenterObject[]",
    "YVUserCenterObject dataID:s type:s read:b time:d agreement:YVUserCenterAgreementObject "
    "answer:YVUserCenterAnswerObject[] question:YVUserCenterQuestionObject[]",
    "YVUserCenterAgreementObject dataID:s nickname:s time:d photo:s",
    "YVUserCenterAnswerObject user:YVUserCenterUserObject auditId:s dataID:s toid:s content:s time:d anonymous:b "
    "location:YVLocationObject image:s[]",
    "YVUserCenterQuestionObject user:YVUserCenterUserObject auditId:s dataID:s toid:s content:s time:d anonymous:b "
    "location:YVLocationObject solved:b image:s[] title:s score:s",
    "YVMyCollectDataObject result:YVStatusObject fitem:YVMyCollectFitemDataObject[]",
    "YVMyCollectFitemDataObject time:d dataID:s type:s article:YVMyCollectArticleObject "
    "question:YVMyCollectQuestionObject poem:YVMyCollectPoemObject",
    "YVMyCollectQuestionObject pv:s elite:s solved:s score:s time:d dataID:s user:YVDadaQuestionUser "
    "category:YVDadaQuestionCategory title:s content:s numOfAnswers:s numOfAgreements:s answer:YVMyCollectAnswerObject "
    "anonymous:b",
    "YVMyCollectAnswerObject dataID:s user:YVMyCollectAnswerUserObject title:s anonymous:b mine:b content:s "
    "numOfAgreements:s time:d image:s[] elite:s selected:s location:YVLocationObject",
    "YVMyCollectAnswerUserObject numOfBestAnswers:s numOfAnswers:s photo:s",
    "YVMyCollectArticleObject uri:s title:s content:s image:s[]",
    "YVMyCollectPoemObject url:s tags:s line:s[]",
    "YVFeedBackContainerObject result:YVStatusObject",
    "YVRiddleGameData result:YVStatusObject riddle:YVRiddleData[]",
    "YVRiddleData answer:s hint:s category:s face:s annotation:s prompts:s url:s",
    "YVIdiomPronounceData result:YVStatusObject pronunciation:YVIdiomPronunciationStringData",
    "YVIdiomPronunciationStringData value:s",
    "YVIdiomListingData result:YVStatusObject idiom:YVIdiomContentData[]",
    "YVIdiomContentData dataID:s pronunciation:s name:s",
    "YVAcrosticObject poem:YVAcrosticContainerObject[] result:YVStatusObject",
    "YVAcrosticContainerObject line:s[] url:s",
    "YVDailyContainerObject result:YVStatusObject articles:YVDailyObjects",
    "YVDailyObjects article:YVDailyObject[]",
    "YVDailyObject issue:s image:s time:d item:YVInnerDailyObject[]",
    "YVInnerDailyObject title:s uri:s",
    "YV7YearLuckyItemContainerObject result:YVStatusObject uid:s nickname:s pic:s qb:s withdraw:s lmcnt:s recvcnt:i "
    "loginat:i ctime:d details:YV7YearLuckyItemsObject",
    "YV7YearLuckyItemsObject detail:YV7YearLuckyItemObject[]",
    "YV7YearLuckyItemObject lmid:s inviters:i users:i utype:i qb:s owner:b ownerid:s ownername:s ownerpic:s flag:s "
    "ctime:d",
    "YVLuckyDetailContainerObject result:YVStatusObject lmid:s qb:s used:s inviters:i users:i ownerid:s ownername:s "
    "ownerpic:s flag:i ctime:d wxurl:s qqurl:s details:YVLuckyDetailObject",
    "YVLuckyDetailObject detail:YVLuckyDetailItemObject[]",
    "YVLuckyDetailItemObject uid:s owner:b qb:s nickname:s pic:s ctime:d",
    "YV7YearAddUserContainerObject result:YVStatusObject uid:s nickname:s pic:s",
    "YVHomePageOperationContainerObject result:YVStatusObject foreground:YVHomePageOperationForeGround "
    "topic:YVHomePageOperationTopic prompt:YVHomePageOperationPrompt background:YVHomePageOperationBackGround[] "
    "hightlight:s[]",
    "YVHomePageOperationForeGround color:s",
    "YVHomePageOperationTopic heading:YVHomePageTopicHeading background:YVHomePageOperationBackGround",
    "YVHomePageTopicHeading title:s img:s url:s",
    "YVHomePageOperationBackGround width:s height:s url:s",
    "YVHomePageOperationPrompt line:s[]",
    "YVBasicInfoContainerObject result:YVStatusObject userInfo:YVBasicInfo appInfo:YVAppVersion "
    "festivalInfo:YVFestivalInfo eventInfo:YV7YearPeriodObject",
    "YVBasicInfo msgCnt:s",
    "YVAppVersion version:s downloadUrl:s md5:s code:s description:s",
    "YVFestivalInfo active:b name:s image:s title:s description:s",
    "YV7YearPeriodObject introduction:s name:s start:d close:d url:s",
    "YVPushObject result:YVStatusObject",
    "YVExchangeTicketContainerObject result:YVStatusObject ticket:YVExchangeTicketObject",
    "YVExchangeTicketObject secret:s uid:s encodedUid:s",
    "YVWXBindObject bindWeixin:b result:YVStatusObject",
};

// One declared property: its type code or class name with the "[]" already cut off, and whether it
// may occur more than once.
struct Prop {
    std::string type;
    bool list = false;
};
using Shape = std::map<std::string, Prop>;

// Parses the table on the first call and hands out the same map afterwards, so iterators and
// references into it stay valid for the rest of the run.
const std::map<std::string, Shape>& shapes() {
    static const std::map<std::string, Shape> all = [] {
        std::map<std::string, Shape> m;
        for (const char* line : kShapes) {
            std::istringstream in(line);
            std::string cls, prop;
            in >> cls;
            // The reference stays valid while the properties are added, as nothing else is
            // inserted into the outer map meanwhile.
            Shape& s = m[cls];
            while (in >> prop) {
                auto colon = prop.find(':');
                Prop p{prop.substr(colon + 1)};
                // "image:s[]" has the type "s[]", which becomes type "s" with list set; "status:i"
                // stays a single "i". The size test comes first because on a type shorter than two
                // characters the subtraction would wrap around and compare would throw.
                if (p.type.size() > 2 && p.type.compare(p.type.size() - 2, 2, "[]") == 0) {
                    p.list = true;
                    p.type.resize(p.type.size() - 2);
                }
                s[prop.substr(0, colon)] = p;
            }
        }
        return m;
    }();
    return all;
}

// "x" is left out on purpose: it is neither text to check nor a class to descend into, and
// checkObject deals with it separately.
bool primitive(const std::string& t) { return t == "s" || t == "i" || t == "b" || t == "d"; }

// Judges the spelling of a value, not its meaning: a date needs the digits and separators in place
// but is not looked up in a calendar, an integer has no range limit, and a boolean is exactly
// "true" or "false". Nothing is trimmed, so " 5" is not an integer, and an empty text fails for
// all three. Type "s" accepts whatever comes.
void checkValue(const std::string& where, const std::string& type, const std::string& text,
                std::vector<std::string>& out) {
    // Static, so that each pattern is compiled once and not for every value of every answer.
    static const std::regex date(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})");
    static const std::regex integer(R"(-?\d+)");
    if (type == "d" && !std::regex_match(text, date)) out.push_back(where + ": not a date: " + text);
    if (type == "i" && !std::regex_match(text, integer)) out.push_back(where + ": not an integer: " + text);
    if (type == "b" && text != "true" && text != "false") out.push_back(where + ": not a boolean: " + text);
}

// Compares one element with its class entry and calls itself for children that are objects. It
// appends each problem to the list and goes on, so one run shows them all. Only what is present is
// judged: a declared property missing from the answer is no problem. The path grows on the way
// down, so a bad status under a root "r" is reported as "r/result/status: not an integer: ok".
void checkObject(const Node& n, const std::string& cls, const std::string& path, std::vector<std::string>& out) {
    auto it = shapes().find(cls);
    // Without an entry there is nothing to compare with, so the whole subtree below is left
    // unchecked after this one message.
    if (it == shapes().end()) {
        out.push_back(path + ": unknown class " + cls);
        return;
    }
    const Shape& shape = it->second;
    for (auto& [name, value] : n.attrs) {
        // The attributes "id" and "new" go under other property names. The renaming holds for
        // attributes only; a child element is looked up by the name it has.
        std::string prop = name == "id" ? "dataID" : name == "new" ? "dataNew" : name;
        auto p = shape.find(prop);
        // An attribute can carry just a plain value, so one that names a property holding an
        // object is a problem, the same as one that names no property.
        if (p == shape.end() || !primitive(p->second.type))
            out.push_back(path + "@" + name + ": attribute names no primitive property of " + cls);
        else
            checkValue(path + "@" + name, p->second.type, value, out);
    }
    // Counts the single-valued children of this element alone; each recursive call starts with its
    // own empty count.
    std::map<std::string, int> seen;
    for (auto& c : n.children) {
        const std::string where = path + "/" + c->name;
        auto p = shape.find(c->name);
        if (p == shape.end()) {
            out.push_back(cls + "." + c->name + ": no such property (at " + where + ")");
            continue;
        }
        // Has to come before the class branch, which would otherwise look for a class called "x"
        // and report that instead of the real reason.
        if (p->second.type == "x") {
            out.push_back(where + ": property is never read from answers");
            continue;
        }
        // List properties never reach the count, because the first half of the condition already
        // fails for them. For the others the second occurrence and each later one are reported,
        // and their contents are still checked below.
        if (!p->second.list && ++seen[c->name] > 1) out.push_back(where + ": repeated single-valued element");
        if (primitive(p->second.type)) {
            // Text is still checked after this message, using only the characters that stand
            // directly inside the element.
            if (!c->children.empty()) out.push_back(where + ": text element with child elements");
            checkValue(where, p->second.type, c->text, out);
        } else {
            checkObject(*c, p->second.type, where, out);
        }
    }
}
}  // namespace

// Lets a test tell a class name missing from the table apart from an answer that has the wrong
// shape.
bool knownClass(const std::string& answerClass) { return shapes().count(answerClass) > 0; }

// An empty list means the answer fits its class. The root element's name only begins the paths in
// the messages; it is not itself compared with anything.
std::vector<std::string> shapeProblems(const Node& root, const std::string& answerClass) {
    std::vector<std::string> out;
    checkObject(root, answerClass, root.name, out);
    return out;
}

// ---- HTTP ----------------------------------------------------------------------------------

int Answer::status() const {
    // -1 keeps "no XML, or no result record" apart from the codes the service sends, such as 0 for
    // success or 102 for an expired ticket.
    if (!root || !root->child("result")) return -1;
    return std::atoi(root->at("result/status").c_str());
}

// Empty both when there is no tree and when the result carries no message.
std::string Answer::message() const { return root ? root->at("result/message") : ""; }

// Percent-encodes the bytes of one query value and leaves only letters, digits and "-_.~" as they
// are: "a b&c" becomes "a%20b%26c". A character of several UTF-8 bytes turns into one escape per
// byte. Give it a single value, never a whole query, since "&" and "=" are encoded too.
std::string escapeValue(const std::string& value) {
    std::string out;
    // Room for the percent sign, two hex digits and the closing zero.
    char buf[4];
    // The bytes must be unsigned: with a signed char, bytes from 0x80 up would be negative, which
    // isalnum does not allow and which would print as more than two digits.
    for (unsigned char ch : value) {
        if (std::isalnum(ch) || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
            out.push_back(static_cast<char>(ch));
        } else {
            std::snprintf(buf, sizeof buf, "%%%02X", ch);
            out += buf;
        }
    }
    return out;
}

// Makes bytes with a JPEG header that states the given size, followed by filler instead of a
// picture. It suits code that reads the size from the header, not code that decodes the image.
std::string jpegBytes(uint16_t width, uint16_t height) {
    std::string b = "\xFF\xD8\xFF\xE0";
    // The lengths here and below are given explicitly because the literals contain zero bytes;
    // built from the bare literal, the string would end at the first of them.
    b += std::string("\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 16);
    // Start of frame: length 17, 8 bits, height, width, three components.
    b += std::string("\xFF\xC0\x00\x11\x08", 5);
    // Height goes before width, each as two bytes with the high one first: 480 is 0x01E0 and is
    // written as 01 E0.
    for (uint16_t side : {height, width}) b += {static_cast<char>(side >> 8), static_cast<char>(side & 0xFF)};
    b += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    b += std::string(200, '\x42');
    b += "\xFF\xD9";
    return b;
}

// The PNG counterpart of jpegBytes: the stated size is real, the rest is a placeholder that no
// decoder would accept.
std::string pngBytes(uint32_t width, uint32_t height) {
    std::string b("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR", 16);
    // Unlike in the JPEG header, width goes first, and each side takes four bytes from the highest
    // down: 640 is 0x280 and is written as 00 00 02 80. The shift binds tighter than the mask, so
    // each round picks out one byte.
    for (uint32_t side : {width, height})
        for (int shift : {24, 16, 8, 0}) b += static_cast<char>(side >> shift & 0xFF);
    b += std::string("\x08\x06\x00\x00\x00", 5);
    return b + "fake png data";
}

Client::Client(int port) : port_(port) {}

namespace {
// Turns the library's result into an Answer for get, post and raw. When no reply came at all, the
// Answer keeps its initial values and has no tree. A reply that is not XML, such as a web page or
// plain text, also has no tree, but its status and body are there to read.
Answer finish(const httplib::Result& r) {
    Answer a;
    if (!r) return a;
    a.http = r->status;
    a.body = r->body;
    a.root = parseXML(r->body);
    return a;
}
}  // namespace

Answer Client::get(const std::string& uri, const std::vector<std::pair<std::string, std::string>>& params,
                   const std::string& prefix) {
    std::string path = prefix + uri;
    // The first parameter is joined with "?" and the others with "&". Values are escaped, names
    // are sent as written, so a name has to be fit for a URL already.
    for (size_t i = 0; i < params.size(); ++i)
        path += (i ? "&" : "?") + params[i].first + "=" + escapeValue(params[i].second);
    // Each request gets an HTTP client of its own, so nothing but the cookie carries over from one
    // call to the next.
    httplib::Client cli("127.0.0.1", port_);
    httplib::Headers h;
    if (!cookie_.empty()) h.emplace("Cookie", cookie_);
    return finish(cli.Get(path, h));
}

// Sends the parts as a multipart form, always under "/front/". The query, if given, is appended as
// it stands, so the caller has to escape its values.
Answer Client::post(const std::string& uri, const std::vector<Part>& parts, const std::string& query) {
    httplib::Client cli("127.0.0.1", port_);
    httplib::Headers h;
    if (!cookie_.empty()) h.emplace("Cookie", cookie_);
    httplib::MultipartFormDataItems items;
    for (auto& p : parts) items.push_back({p.name, p.content, p.filename, p.contentType});
    std::string path = "/front/" + uri + (query.empty() ? "" : "?" + query);
    return finish(cli.Post(path, h, items));
}

// Sends the path exactly as given, with no prefix added and nothing escaped. Any method other than
// "POST" goes out as a GET, and body and content type are then not used.
Answer Client::raw(const std::string& method, const std::string& path, const std::string& body,
                   const std::string& contentType) {
    httplib::Client cli("127.0.0.1", port_);
    httplib::Headers h;
    if (!cookie_.empty()) h.emplace("Cookie", cookie_);
    if (method == "POST") return finish(cli.Post(path, h, body, contentType));
    return finish(cli.Get(path, h));
}

Answer Client::signIn(const std::vector<Part>& fields) {
    // The login has to go out without the ticket of an earlier sign-in. As a result, a failed
    // sign-in leaves the client a guest instead of going on under the old account.
    cookie_.clear();
    Answer a = post("login", fields);
    // The ticket is taken over only on success; the uid and secret from the answer become the
    // cookies of every later request.
    if (a.status() == 0 && a.root) setCookies(a.root->at("ticket/uid"), a.root->at("ticket/secret"));
    return a;
}

// Takes the pair as it is and asks the service nothing, so a wrong key shows only in the answer to
// the next request. cookie_ is what the requests here send, so it must be rebuilt whenever the
// pair changes.
void Client::setCookies(const std::string& uid, const std::string& key) {
    uid_ = uid;
    key_ = key;
    cookie_ = "y_uid=" + uid + "; y_key=" + key;
}

// For replies where bytes and content type matter and no XML is expected. Status 0 means that no
// reply came; the content type is then left untouched, so the caller should not read it without
// looking at the status.
std::pair<int, std::string> Client::fetch(const std::string& path, std::string* contentType) {
    httplib::Client cli("127.0.0.1", port_);
    httplib::Headers h;
    if (!cookie_.empty()) h.emplace("Cookie", cookie_);
    auto r = cli.Get(path, h);
    if (!r) return {0, ""};
    if (contentType) *contentType = r->get_header_value("Content-Type");
    return {r->status, r->body};
}

// ---- bare connections ----------------------------------------------------------------------

RawConnection::RawConnection(int port, const std::string& host, std::chrono::milliseconds patience)
    : patience_(patience) {
    // Host and port must be numeric, so no name lookup can slow down or fail a test. The address
    // family comes from the address itself, so IPv4 and IPv6 literals both work.
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return;
    fd_ = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Splits the patience into whole seconds and microseconds: 1500 ms becomes 1 s and 500000 µs.
    // The limits are set before connecting because on Linux the send limit bounds the connect too.
    timeval tv{static_cast<time_t>(patience.count() / 1000), static_cast<suseconds_t>(patience.count() % 1000 * 1000)};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    if (fd_ >= 0 && ::connect(fd_, found->ai_addr, found->ai_addrlen) != 0) {
        ::close(fd_);
        // Marks the connection as absent, so the destructor does not close the same number again,
        // by then perhaps in use for something else. The constructor reports no error; a later
        // send returns false instead.
        fd_ = -1;
    }
    // Only now, since the connect above still reads the address out of this list.
    freeaddrinfo(found);
}

// Closing here lets a test end a connection from the client's side simply by leaving the scope.
RawConnection::~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
}

// A single call may take only some of the bytes, so the rest is sent again until nothing is left.
// False means the connection failed or the patience ran out, and part of the bytes may already
// have gone.
bool RawConnection::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // Without MSG_NOSIGNAL, writing to a connection the server has closed would raise SIGPIPE
        // and end the whole test program rather than return an error.
        ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Sends up to total bytes in pieces of 64 KiB, so a large body needs no large buffer: 100000 goes
// as 65536 and then 34464, if each piece is taken whole. The result counts what the local socket
// accepted, which can be more than the server has read.
size_t RawConnection::sendFiller(size_t total) {
    const std::string chunk(64 * 1024, 'a');
    size_t sent = 0;
    while (sent < total) {
        ssize_t n = ::send(fd_, chunk.data(), std::min(chunk.size(), total - sent), MSG_NOSIGNAL);
        // Stopping short is a result here and not a failure: the count returned tells how much
        // went out before the server closed or stopped reading.
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    return sent;
}

// read stores the names in lower case, so the name must be given that way; "Content-Length" would
// find nothing. A header that is absent and one without a value both give "".
std::string RawConnection::Reply::header(const std::string& lowerName) const {
    auto it = headers.find(lowerName);
    return it == headers.end() ? "" : it->second;
}

// Takes one reply off the connection, waiting for more bytes as needed. Bytes received beyond it
// stay in in_ for the next call, so several replies on one connection can be read in turn. When
// time runs out or the server closes first, the result is empty, but what has arrived is kept.
std::optional<RawConnection::Reply> RawConnection::read(std::optional<std::chrono::milliseconds> within) {
    // The argument can only shorten the wait, never extend it past the connection's patience. One
    // deadline covers head and body together, so a server that sends a byte now and then cannot
    // prolong it.
    const auto deadline = std::chrono::steady_clock::now() + std::min(within.value_or(patience_), patience_);
    auto more = [&] {
        // Rounded up, because rounding down would turn the last part of a millisecond into zero
        // and give up before the deadline.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char buf[16 * 1024];
        ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        // Zero means the server has closed its side. For a reply still incomplete that counts the
        // same as an error.
        if (n <= 0) return false;
        in_.append(buf, static_cast<size_t>(n));
        return true;
    };
    size_t end;
    while ((end = in_.find("\r\n\r\n")) == std::string::npos)
        if (!more()) return std::nullopt;
    Reply r;
    std::istringstream head(in_.substr(0, end));
    std::string line;
    std::getline(head, line);
    // "HTTP/1.1 200" is 12 characters long, with the code starting at index 9; anything shorter
    // has no complete code to read.
    if (line.size() < 12) return std::nullopt;
    r.status = std::atoi(line.c_str() + 9);
    while (std::getline(head, line)) {
        // getline cuts at the line feed only, so the carriage return remains on every line but the
        // last, whose ending was already left out with the blank line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        // Header names may be spelled in any case, so they are stored in lower case. When a name
        // is repeated, the last value replaces the earlier ones.
        for (auto& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const size_t value = line.find_first_not_of(' ', colon + 1);
        r.headers[name] = value == std::string::npos ? "" : line.substr(value);
    }
    // An interim 100 reply has no body, and the final reply follows it as a separate one for the
    // next read. Without a Content-Length the number is 0, so the body comes back empty; chunked
    // bodies are not put together here.
    const size_t length = r.status == 100 ? 0 : std::strtoul(r.header("content-length").c_str(), nullptr, 10);
    // The 4 is the blank line "\r\n\r\n" itself. With the head ending at 60 and a length of 5, 69
    // bytes are needed and the body starts at 64.
    while (in_.size() < end + 4 + length)
        if (!more()) return std::nullopt;
    r.body = in_.substr(end + 4, length);
    // Removes just this reply, so that the next read starts at the first byte after it.
    in_.erase(0, end + 4 + length);
    return r;
}

// Waits for the server to close and throws away whatever still arrives on the way. Read any reply
// that matters first, as the bytes dropped here do not reach in_.
bool RawConnection::closedByServer() {
    const auto deadline = std::chrono::steady_clock::now() + patience_;
    char buf[16 * 1024];
    while (std::chrono::steady_clock::now() < deadline) {
        ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        // A reset counts as closed too: the server may drop a connection with unread input, and
        // the client then sees an error in place of a normal end.
        if (n == 0 || (n < 0 && errno == ECONNRESET)) return true;
        if (n < 0 && errno != EINTR) return false;  // the patience ran out
    }
    return false;
}

// Looks once, without waiting, and takes nothing: a byte that is there stays for the next read.
// Only "nothing to read yet" counts as open and quiet; a closed connection gives 0 and waiting
// data gives 1, and both are false. Replies already held in in_ are not considered.
bool RawConnection::openAndQuiet() const {
    char byte;
    ssize_t n = ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

// ---- the log ---------------------------------------------------------------------------------

LogCapture::LogCapture() : lines_(std::make_shared<Lines>()) {}

// The function returned holds the lines only weakly, so a service that outlives the capture logs
// into nothing instead of into freed memory. That does happen: the ServiceSafety fixture declares
// its log after the service, so the log is destroyed first.
std::function<void(const std::string&)> LogCapture::sink() const {
    return [weak = std::weak_ptr<Lines>(lines_)](const std::string& line) {
        if (auto lines = weak.lock()) lines->withLocked([&](std::vector<std::string>& l) { l.push_back(line); });
    };
}

// Returns a copy, so a test can loop over it while the service goes on logging. Lines added
// afterwards are not in it.
std::vector<std::string> LogCapture::lines() const {
    return std::as_const(*lines_).withLocked([](const std::vector<std::string>& l) { return l; });
}

// Plain text search within single lines; a text that spans two log lines is not found.
bool LogCapture::contains(const std::string& part) const {
    return std::as_const(*lines_).withLocked([&](const std::vector<std::string>& l) {
        return std::any_of(l.begin(), l.end(),
                           [&](const std::string& line) { return line.find(part) != std::string::npos; });
    });
}

// Empties the list but keeps the same shared object, so sinks handed out earlier continue to
// record into it.
void LogCapture::clear() {
    lines_->withLocked([](std::vector<std::string>& l) { l.clear(); });
}

// ---- the catalogue -------------------------------------------------------------------------

bool CatalogueIds::complete() const {
    // Naming the second answers is enough, because discoverIds sets the first and second of a
    // question together. Without this check the catalogue would be built with empty ids, and its
    // requests would fail for a reason hard to see.
    return !westLake.empty() && !westAnswer2.empty() && !moonQuestion.empty() && !moonAnswer2.empty() &&
           !auditId.empty() && !messageId.empty();
}

// Finds the ids through the service's own answers, so the tests need not know how the demo data is
// numbered. me must be signed in to the account that asked the sample questions. Whatever is not
// found stays empty and no error is raised, so the caller has to check complete.
CatalogueIds discoverIds(Client& me, Client& guest) {
    CatalogueIds ids;
    Answer mine = me.get("questionhistory", {{"beforeitem", ""}, {"limit", "50"}});
    if (!mine.root || !mine.root->child("qhistory")) return ids;
    // The questions are recognised by words in their titles, so rewording the demo data breaks
    // this step. When several match, the last one wins; the same goes for the auditId.
    for (auto* q : mine.root->child("qhistory")->all("question")) {
        if (q->at("title").find("杭州西湖") != std::string::npos) ids.westLake = q->id();
        if (q->at("title").find("婵娟") != std::string::npos) ids.moonQuestion = q->id();
        if (!q->at("auditId").empty()) ids.auditId = q->at("auditId");
    }
    // Lists the ids of a question's answers in the order the service gives them, and nothing at
    // all when the question cannot be read. It asks as a guest, just as the catalogue's own plain
    // "q" request does.
    auto answersOf = [&](const std::string& qid) {
        std::vector<std::string> out;
        Answer detail = guest.get("q", {{"id", qid}});
        if (detail.root && detail.root->child("question"))
            for (auto* a : detail.root->child("question")->all("answer")) out.push_back(a->id());
        return out;
    };
    auto west = answersOf(ids.westLake), moon = answersOf(ids.moonQuestion);
    // Both ids are set or neither, as a question with a single answer cannot serve the cases that
    // need two different ones.
    if (west.size() >= 2) ids.westAnswer = west[0], ids.westAnswer2 = west[1];
    if (moon.size() >= 2) ids.moonAnswer = moon[0], ids.moonAnswer2 = moon[1];
    Answer box = me.get("msgbox", {{"offset", "0"}, {"limit", "20"}});
    if (box.root && box.root->child("msgbox") && !box.root->child("msgbox")->all("msg").empty())
        ids.messageId = box.root->child("msgbox")->all("msg").front()->id();
    return ids;
}

// Each case holds the request, the class its answer must read into and, when it ends in true, that
// it is sent signed in. A "uid" parameter alone does not do that: "reward" carries one and still
// goes as a guest. The class belongs to the case and not to the address, since "say" answers in
// another class once a uid is given and "idioms" changes class with its action.
std::vector<RequestCase> catalogueReads(const CatalogueIds& ids) {
    // Keep the order when adding cases, because some requests change data: "addfavorite" for a
    // question comes before "favorite", which lists, and before "deletefavorite" for that same
    // question. Values are written unescaped here, as Client::get escapes them; a value escaped
    // already would be escaped twice.
    return {
        {"q", {{"id", ids.westLake}}, "YVQuestionDetailContainerObject"},
        {"q", {{"auditId", ids.auditId}}, "YVQuestionDetailContainerObject", true},
        {"comments", {{"qid", ids.westLake}, {"aid", ids.westAnswer}}, "YVCommentContainerObject"},
        {"agree", {{"uid", "10001"}, {"qid", ids.westLake}, {"aid", ids.westAnswer2}}, "YVStatusContainerObject", true},
        {"agree",
         {{"uid", "10001"}, {"qid", ids.moonQuestion}, {"aid", ids.moonAnswer2}, {"negate", "true"}},
         "YVStatusContainerObject",
         true},
        {"select",
         {{"uid", "10001"}, {"qid", ids.moonQuestion}, {"aid", ids.moonAnswer}},
         "YVStatusContainerObject",
         true},
        {"addfavorite", {{"type", "question"}, {"qid", ids.westLake}}, "YVStatusContainerObject", true},
        {"addfavorite",
         {{"type", "article"}, {"url", "http://127.0.0.1/front/view/article?id=8002"}},
         "YVStatusContainerObject",
         true},
        {"addfavorite",
         {{"type", "poem"}, {"url", "http://127.0.0.1/front/poemview?content=XwBJZ0JUCl8AB2M"}, {"tags", "友情"}},
         "YVStatusContainerObject",
         true},
        {"say", {{"query", "床前明月光的下一句"}}, "YVQANewContainerObject"},
        {"say", {{"query", "猜个动物谜语"}}, "YVQANewContainerObject"},
        {"say", {{"query", "附近的美食"}, {"latitude", "39.98"}, {"longitude", "116.31"}}, "YVQANewContainerObject"},
        {"say", {{"query", "附近有什么好吃的面"}}, "YVQANewContainerObject"},
        {"say", {{"query", "从北京到上海怎么走"}}, "YVQANewContainerObject"},
        {"say", {{"query", "长城的历史"}}, "YVQANewContainerObject"},
        {"say", {{"query", "长城"}}, "YVQANewContainerObject"},
        {"say", {{"query", "苹果"}}, "YVQANewContainerObject"},
        {"say", {{"query", "中国银行客服电话"}}, "YVQANewContainerObject"},
        {"say", {{"query", "一心一意是什么意思"}}, "YVQANewContainerObject"},
        {"say", {{"query", "世界上最高的山"}}, "YVQANewContainerObject"},
        {"say", {{"query", "李白的诗谁写的"}}, "YVQANewContainerObject"},
        {"say", {{"query", "今天天气怎么样"}}, "YVQANewContainerObject"},
        {"say", {{"query", "手机充电一整晚会伤电池吗"}}, "YVQANewContainerObject"},
        {"say", {{"query", "xyz"}}, "YVQANewContainerObject"},
        {"say", {{"uid", "10001"}, {"query", "西湖"}}, "YVQAContainerObject"},
        {"search4say", {{"query", "杭州西湖"}, {"offset", "0"}, {"limit", "20"}}, "YVSearchContainerObject"},
        {"smartbox", {{"query", "北京"}}, "YVSmartContainerObject"},
        {"categories", {}, "YVCategoryContainerObject"},
        {"catquestions",
         {{"category", ""}, {"offset", "0"}, {"limit", "10"}, {"refqid", ""}, {"ignoreLogin", "true"}},
         "YVNearlyQuestionContainerObject"},
        {"catquestions",
         {{"category", "104"}, {"offset", "0"}, {"limit", "10"}, {"refqid", ids.westLake}, {"ignoreLogin", "true"}},
         "YVNearlyQuestionContainerObject"},
        {"recquestions", {{"uid", "10001"}, {"auto", "true"}}, "YVNearlyQuestionContainerObject", true},
        {"recquestions",
         {{"uid", "10001"}, {"keyword", "诗词"}, {"offset", "0"}, {"limit", "60"}},
         "YVNearlyQuestionContainerObject",
         true},
        {"rankoftoday", {{"uid", "10001"}, {"count", "3"}}, "YVRankContainerObject", true},
        {"nearby",
         {{"uid", "10001"}, {"latitude", "39.98"}, {"longitude", "116.31"}, {"offset", "0"}, {"limit", "10"}},
         "YVNearlyQuestionContainerObject"},
        {"reward", {{"uid", "10001"}}, "YVNearlyQuestionContainerObject"},
        {"location", {{"latitude", "30.25"}, {"longitude", "120.13"}}, "YVLocationContainerObject"},
        {"user", {}, "YVUserContainerObject", true},
        {"user", {{"id", "10003"}, {"appledev", "a1b2c3"}}, "YVUserContainerObject"},
        {"user", {{"id", "10001"}, {"appledev", "a1b2c3"}}, "YVUserContainerObject", true},
        {"user", {{"smallpic", "true"}, {"appledev", "a1b2c3"}}, "YVUserContainerObject", true},
        {"user", {{"uin", "100001"}, {"skey", "@demo10001"}}, "YVUserContainerObject"},
        {"questionhistory", {{"beforeitem", ""}, {"limit", "10"}}, "YVUserQuestionContainerObject", true},
        {"answerhistory", {{"beforeitem", ""}, {"limit", "10"}}, "YVUserAnswerContainerObject", true},
        {"msgbox", {{"offset", "0"}, {"limit", "20"}, {"appledev", "a1b2c3"}}, "YVUserCenterContainerObject", true},
        {"favorite", {{"offset", "0"}}, "YVMyCollectDataObject", true},
        {"deletefavorite", {{"qid", ids.westLake}}, "YVStatusContainerObject", true},
        {"feedback", {{"uid", "10001"}, {"content", "希望增加夜间模式"}}, "YVFeedBackContainerObject"},
        {"weixin/checkWxBind.jsp", {{"unionId", "oYvDemoUnion10001"}}, "YVWXBindObject", true},
        {"checkupdate", {{"appledev", "a1b2c3"}, {"devtype", "apple"}}, "YVBasicInfoContainerObject", true},
        {"checkupdate", {}, "YVBasicInfoContainerObject"},
        {"device", {{"action", "register"}, {"type", "apple"}, {"token", "a1b2c3"}}, "YVPushObject"},
        {"device", {{"action", "bind"}, {"type", "apple"}, {"token", "a1b2c3"}}, "YVPushObject", true},
        {"frontcover", {}, "YVHomePageOperationContainerObject"},
        {"sjzz",
         {{"query", "世界最高"}, {"action", "category"}, {"limit", "10"}, {"beforeid", ""}},
         "YVTopWorldContainerObject"},
        {"sjzz",
         {{"query", "最大"}, {"action", "search"}, {"limit", "10"}, {"offset", "0"}},
         "YVTopWorldContainerObject"},
        {"riddle", {{"action", "search"}, {"query", "月"}, {"offset", "0"}, {"limit", "10"}}, "YVRiddleGameData"},
        {"riddle",
         {{"action", "category"}, {"query", "字谜"}, {"difficulty", "1"}, {"limit", "30"}},
         "YVRiddleGameData"},
        {"riddle", {{"action", "category"}, {"query", ""}, {"difficulty", "3"}, {"limit", "30"}}, "YVRiddleGameData"},
        {"idioms", {{"action", "pronounce"}, {"char", "一"}}, "YVIdiomPronounceData"},
        {"idioms",
         {{"action", "listing"}, {"char", "一"}, {"position", "1"}, {"offset", "0"}, {"limit", "10"}},
         "YVIdiomListingData"},
        {"idioms",
         {{"action", "listing"}, {"pronunciation", "xīn"}, {"position", "2"}, {"offset", "0"}, {"limit", "10"}},
         "YVIdiomListingData"},
        {"idioms",
         {{"tongzishunjie", ""}, {"action", "solitaire"}, {"limit", "10"}, {"idiom", "一心一意"}},
         "YVIdiomListingData"},
        {"idioms",
         {{"tongyinnijie", ""}, {"action", "solitaire"}, {"limit", "10"}, {"idiom", "心想事成"}},
         "YVIdiomListingData"},
        {"poem", {{"query", "有问题来悠维"}, {"wyct_friend", "true"}, {"count", "30"}}, "YVAcrosticObject"},
        {"poem", {{"query", "春眠"}, {"qydj_lover", "true"}, {"count", "30"}}, "YVAcrosticObject"},
        {"articles", {{"offset", "0"}, {"limit", "10"}}, "YVDailyContainerObject"},
        {"anniv7/api/GetUser", {{"detail", "true"}}, "YV7YearLuckyItemContainerObject", true},
        {"anniv7/api/GetLuckyMoney",
         {{"lmid", "lm1001"}, {"self", "true"}, {"detail", "true"}},
         "YVLuckyDetailContainerObject",
         true},
        {"anniv7/api/Distribute", {{"lmid", "lm1002"}}, "YVStatusContainerObject", true},
        {"AddUser",
         {{"uid", "10001"}, {"utype", "1"}, {"nickname", "小悠同学"}, {"pic", "p"}},
         "YV7YearAddUserContainerObject",
         true},
        {"report", {{"type", "share"}, {"subtype", "qq"}}, "YVStatusContainerObject"},
    };
}

}  // namespace svctest
