/*
 * Carries either a value or an error message back to the caller, with a void form that keeps only
 * a flag and the message.
 */
#pragma once
#include <optional>
#include <string>
#include <utility>

namespace sw {

/// Bad data or failed I/O, returned as a value with a message a person can act on.
struct Error {
    std::string message;
};

template <class T> class Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Error e) : error_(std::move(e.message)) {}
    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    // Check ok() first: on a failed result the optional is empty and dereferencing it is undefined
    // behaviour.
    T& value() { return *value_; }
    const T& value() const { return *value_; }
    T* operator->() { return &*value_; }
    const std::string& error() const { return error_; }

private:
    std::optional<T> value_;
    std::string error_;
};

template <> class Result<void> {
public:
    Result() = default;
    Result(Error e) : ok_(false), error_(std::move(e.message)) {}
    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const std::string& error() const { return error_; }

private:
    // A default-constructed Result<void> means success; only constructing from an Error clears
    // this.
    bool ok_ = true;
    std::string error_;
};

using Status = Result<void>;

} // namespace sw
