#pragma once
// A value or an error text. The host reports failures as values at its edges
// (serving, command bodies, saving, start-up), never as exceptions across them.
#include <string>
#include <utility>
#include <variant>

namespace vellumo {

template <class T>
class Result {
 public:
  static Result ok(T value) { return Result(std::in_place_index<0>, std::move(value)); }
  static Result fail(std::string error) { return Result(std::in_place_index<1>, std::move(error)); }

  explicit operator bool() const { return state_.index() == 0; }
  bool has_value() const { return state_.index() == 0; }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const std::string& error() const { return std::get<1>(state_); }

 private:
  template <std::size_t I, class V>
  Result(std::in_place_index_t<I> index, V&& v) : state_(index, std::forward<V>(v)) {}
  std::variant<T, std::string> state_;
};

// Success without a value, or the error text.
template <>
class Result<void> {
 public:
  static Result ok() { return Result(std::string(), true); }
  static Result fail(std::string error) { return Result(std::move(error), false); }

  explicit operator bool() const { return ok_; }
  bool has_value() const { return ok_; }
  const std::string& error() const { return error_; }

 private:
  Result(std::string error, bool ok) : error_(std::move(error)), ok_(ok) {}
  std::string error_;
  bool ok_;
};

}  // namespace vellumo
