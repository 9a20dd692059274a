#pragma once

#include <QString>

#include <utility>
#include <variant>

namespace tb {

// A failure as a value: a short, one-line message meant for people.
struct Error {
    QString message;
};

// Either a value or an Error. `if (!result) show(result.error().message);`
template <typename T>
class Result {
public:
    Result(T value) : state_(std::move(value)) {}           // NOLINT(google-explicit-constructor)
    Result(Error error) : state_(std::move(error)) {}       // NOLINT(google-explicit-constructor)

    [[nodiscard]] bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }

    [[nodiscard]] const T& value() const& { return std::get<T>(state_); }
    [[nodiscard]] T& value() & { return std::get<T>(state_); }
    [[nodiscard]] T&& value() && { return std::get<T>(std::move(state_)); }
    [[nodiscard]] const Error& error() const { return std::get<Error>(state_); }

private:
    std::variant<T, Error> state_;
};

}  // namespace tb
