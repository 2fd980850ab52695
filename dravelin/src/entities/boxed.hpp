#pragma once
// A record held through an owned pointer, so that a large kind does not widen every entity.
// A value in every other respect: copying copies the record, comparing compares the records.
// A box always holds a record, also after it was moved from (the record then is a moved-from
// record), so that access never meets an empty box.

#include <memory>
#include <utility>

namespace dravelin {

template <class T>
class Boxed {
 public:
  Boxed() : p_(std::make_unique<T>()) {}
  Boxed(T value) : p_(std::make_unique<T>(std::move(value))) {}  // NOLINT: a record boxes implicitly
  Boxed(const Boxed& other) : p_(std::make_unique<T>(*other.p_)) {}
  Boxed(Boxed&& other) : p_(std::make_unique<T>(std::move(*other.p_))) {}
  Boxed& operator=(const Boxed& other) {
    if (this != &other) *p_ = *other.p_;
    return *this;
  }
  Boxed& operator=(Boxed&& other) noexcept(std::is_nothrow_move_assignable_v<T>) {
    if (this != &other) *p_ = std::move(*other.p_);
    return *this;
  }
  ~Boxed() = default;

  T& operator*() noexcept { return *p_; }
  const T& operator*() const noexcept { return *p_; }
  T* operator->() noexcept { return p_.get(); }
  const T* operator->() const noexcept { return p_.get(); }

  friend bool operator==(const Boxed& a, const Boxed& b) { return *a.p_ == *b.p_; }

 private:
  std::unique_ptr<T> p_;
};

// The record itself, whether held inline or boxed.
template <class T>
T& unbox(T& record) noexcept {
  return record;
}
template <class T>
const T& unbox(const T& record) noexcept {
  return record;
}
template <class T>
T& unbox(Boxed<T>& record) noexcept {
  return *record;
}
template <class T>
const T& unbox(const Boxed<T>& record) noexcept {
  return *record;
}

}  // namespace dravelin
