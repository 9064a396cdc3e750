#pragma once
#include <memory>

namespace plat {

// Weak handle to a scene object or component. A destroyed object reports as
// absent at once, even while its memory lives on until the end of the frame.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  explicit Ref(std::weak_ptr<T> p) : ptr_(std::move(p)) {}
  template <class U>
  Ref(const Ref<U>& other) : ptr_(other.weak()) {}

  T* get() const {
    auto p = ptr_.lock();
    if (!p || p->isDestroyed()) return nullptr;
    return p.get();
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* o) const { return get() == o; }
  void reset() { ptr_.reset(); }
  const std::weak_ptr<T>& weak() const { return ptr_; }

 private:
  std::weak_ptr<T> ptr_;
};

}  // namespace plat
