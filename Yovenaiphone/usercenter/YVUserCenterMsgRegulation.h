#pragma once
// The vocabulary of the message box: the 23 message type texts and their numbers, the action
// label and row layout ("visible type") of each, the again/more rule the message row applies
// before numbering, the content text of a question or answer a message carries, and who its
// author is. Stateless class operations only; main thread or any thread.
//
// Numbers are positions in the type table (0 "got_question" … 22 "wxlisten_invited"); a text
// not in the table, or no text, is NSNotFound. Matching is exact and case-sensitive.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/Geometry.h"

class TMSerializable;
class YVStringObject;
class YVUserCenterObject;
class YVUserCenterCellConfigObject;
class CTFrame;

class YVUserCenterMsgRegulation {
public:
    YVUserCenterMsgRegulation() = delete;

    // One row of the type table: the type text, its action label (looked up as a localizable
    // text; empty for the two notices) and its visible type (0 to 4, the row layout).
    struct TypeEntry {
        std::string_view type;
        std::string_view label;
        int64_t visibleType;
    };
    static constexpr int64_t kTypeCount = 23;
    static const std::array<TypeEntry, kTypeCount>& typeTable();
    // The label of number 14 when the message's last question is anonymous.
    static constexpr const char* kAnonymousNewQuestionLabel = "匿名发出了求助";

    // NSNotFound as a signed integer: the number of a text that is not in the table.
    static constexpr int64_t kNotFound = INT64_MAX;
    // The type's number, or NSNotFound (as a signed integer).
    static int64_t convertMessageTypeToEnum(const std::optional<std::string>& type);
    // The message's type after the again/more rule: "answered_again" becomes "answered_more" and
    // "answer_again" becomes "answer_more" unless the message holds exactly two questions.
    static std::optional<std::string> displayedType(const YVUserCenterObject& message);
    // The action label a row shows for number `number` of `message` ("" for a number without
    // one, and for NSNotFound).
    static std::string labelForNumber(int64_t number, const YVUserCenterObject& message);
    // The visible type of a number, or -1 for NSNotFound.
    static int64_t visibleTypeForNumber(int64_t number);

    // Question (and answer-tab question) records: title and content, joined by a line feed when
    // both are non-empty, else whichever is present; answer records: the content; anything
    // else, or null: "".
    static std::string generateRegulationString(const TMSerializable* record);
    // For a question or answer record: "" when anonymous or without user, else the user's id;
    // "" for anything else.
    static std::string getUserIDFromObject(const TMSerializable* record);
    // For a question or answer record: "匿名用户" when anonymous, "" without user, else the
    // user's nickname; "" for anything else.
    static std::string getUserNameFromObject(const TMSerializable* record);

    // The content text clipped to `length` (null for no record); the cell config is ignored.
    static std::shared_ptr<YVStringObject> getContentTextFromObjectWithLengthCellData(
        const TMSerializable* record, int64_t length, const YVUserCenterCellConfigObject* cellData);
    // For a question or answer record: "我:" when the config's isMe is set; else "匿名用户:" for an
    // anonymous record; else "<nickname:>" with useNameRegulation, "nickname:" without. "" for
    // anything else.
    static std::string getMsgAuthorNameByCellData(const TMSerializable* record,
                                                  const YVUserCenterCellConfigObject* cellData);
    // Whether the text object's text contains "我:" or "匿名用户:"; false for null.
    static bool canTouchArea(const YVStringObject* text);
    // Always false.
    static bool ifMoreBtnShow(const TMSerializable* record);
    // The laid-out frame's size: the widest line's typographic width; the frame's top minus the
    // last line's origin plus its descent; both rounded up. Zero for null or no lines.
    static CGSize measureFrame(const CTFrame* frame);
};
