#pragma once
// The result of fallible native work: a value, or one user-facing sentence.
// Every room below the bridge returns this; the bridge's own answer
// (CommandResult) is made from it in one place (command/command_result.h).
#include <optional>
#include <string>
#include <utility>

namespace qm {

template <typename T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit on purpose
  static Result fail(std::string sentence) {
    Result r;
    r.error_ = std::move(sentence);
    return r;
  }
  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  const std::string& error() const { return error_; }

 private:
  Result() = default;
  std::optional<T> value_;
  std::string error_;
};

// What an operation that gives nothing on success holds.
struct Done {};

}  // namespace qm
