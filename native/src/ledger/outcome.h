#pragma once
// A value or one user-facing sentence: the result of every ledger file rule.
#include <optional>
#include <string>
#include <utility>

namespace qm::ledger {

template <typename T>
class Outcome {
 public:
  Outcome(T value) : value_(std::move(value)) {}  // NOLINT: implicit on purpose
  static Outcome fail(std::string sentence) {
    Outcome o;
    o.error_ = std::move(sentence);
    return o;
  }
  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T& operator*() { return *value_; }
  const std::string& error() const { return error_; }

 private:
  Outcome() = default;
  std::optional<T> value_;
  std::string error_;
};

// An operation that gives nothing on success.
struct Done {};

}  // namespace qm::ledger
