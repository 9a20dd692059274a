#pragma once

#include "base/Observable.h"

#include <functional>

namespace tb {

// One observable user setting. Assigning stores and announces the value, then validates it:
// when validation changes the value, the validated value is assigned in turn (and announced
// again); otherwise the owner's commit hook runs (it saves). So an out-of-range assignment
// reaches subscribers twice and only the validated value is committed.
template <typename T>
class Setting {
public:
    using Validator = std::function<T(const T&)>;

    Setting(T initial, std::function<void()> commit, Validator validate = {})
        : value_(std::move(initial)), commit_(std::move(commit)), validate_(std::move(validate)) {}

    [[nodiscard]] const T& get() const { return value_.get(); }

    void set(const T& value) {
        value_.set(value);
        const T validated = validate_ ? validate_(value) : value;
        if (!(validated == value)) {
            set(validated);
        } else {
            commit_();
        }
    }

    [[nodiscard]] Subscription subscribe(typename Observable<T>::Observer observer) {
        return value_.subscribe(std::move(observer));
    }

    // Takes a value read from the store as it is (no validation, no commit); announces it
    // when it differs from the current one.
    void adopt(const T& value) {
        if (!(value == value_.get())) {
            value_.set(value);
        }
    }

private:
    Observable<T> value_;
    std::function<void()> commit_;
    Validator validate_;
};

}  // namespace tb
