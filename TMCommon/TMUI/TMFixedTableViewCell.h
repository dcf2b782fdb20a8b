#pragma once
// A row of a static table (TMFixedTableView): built once by its screen, with its own height and
// the action its target receives, with the row as the argument, when it is tapped.
//
// The target is not retained (a screen is the target of its own rows and owns the table). A
// row with a target and no action, or with no target, does nothing when tapped.
#include <functional>
#include <memory>
#include <string>

#include "platform/uikit/UITableViewCell.h"

class TMFixedTableViewCell : public UITableViewCell {
public:
    static constexpr double kDefaultHeight = 50;

    // init and initWithStyle:reuseIdentifier: — a row 50 points high.
    TMFixedTableViewCell();
    TMFixedTableViewCell(UITableViewCellStyle style, const std::string& reuseIdentifier);

    double height = kDefaultHeight;

    // The action: a member function of the target's class taking the row (or a subclass of it,
    // passed as null when the row is not of that class), or nothing.
    template <class C, class S>
    void setSelectingAction(void (C::*action)(S*)) {
        selectingAction_ = [action](NSObject& target, TMFixedTableViewCell* cell) {
            if (auto* t = dynamic_cast<C*>(&target)) (t->*action)(dynamic_cast<S*>(cell));
        };
    }
    template <class C>
    void setSelectingAction(void (C::*action)()) {
        selectingAction_ = [action](NSObject& target, TMFixedTableViewCell*) {
            if (auto* t = dynamic_cast<C*>(&target)) (t->*action)();
        };
    }
    void setSelectingActionTarget(const std::shared_ptr<NSObject>& target) { selectingActionTarget_ = target; }
    // setSelectingAction:onTarget: — both together.
    template <class A, class T>
    void setSelectingActionOnTarget(A action, const std::shared_ptr<T>& target) {
        setSelectingAction(action);
        setSelectingActionTarget(target);
    }
    std::shared_ptr<NSObject> selectingActionTarget() const { return selectingActionTarget_.lock(); }
    bool hasSelectingAction() const { return static_cast<bool>(selectingAction_); }

    // Sends the action to the target with this row; false when either is missing.
    bool performSelectingAction();

private:
    std::function<void(NSObject&, TMFixedTableViewCell*)> selectingAction_;
    std::weak_ptr<NSObject> selectingActionTarget_;
};
