#pragma once
// Boxed<T>: a heap-held value with value semantics (deep copy, compared by value, never null
// except after being moved from). Large entity kinds are boxed so an entity stays small.

#include <memory>
#include <utility>

namespace ovik::doc {

template <class T>
class Boxed {
 public:
  Boxed() : p_(std::make_unique<T>()) {}
  Boxed(const T& v) : p_(std::make_unique<T>(v)) {}             // NOLINT: implicit by design
  Boxed(T&& v) : p_(std::make_unique<T>(std::move(v))) {}       // NOLINT
  Boxed(const Boxed& o) : p_(std::make_unique<T>(*o.p_)) {}
  Boxed(Boxed&&) noexcept = default;
  Boxed& operator=(const Boxed& o) {
    if (this != &o) p_ = std::make_unique<T>(*o.p_);
    return *this;
  }
  Boxed& operator=(Boxed&&) noexcept = default;

  T& operator*() noexcept { return *p_; }
  const T& operator*() const noexcept { return *p_; }
  T* operator->() noexcept { return p_.get(); }
  const T* operator->() const noexcept { return p_.get(); }
  T* get() noexcept { return p_.get(); }
  const T* get() const noexcept { return p_.get(); }

  friend bool operator==(const Boxed& a, const Boxed& b) { return *a.p_ == *b.p_; }

 private:
  std::unique_ptr<T> p_;
};

}  // namespace ovik::doc
