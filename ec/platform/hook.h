// A hook: a function that a lower layer calls and a higher one installs at start-up (every
// install is in ec/app/wiring.cpp). Each hook is listed by name when it is defined, so a test
// can name any hook the program calls but left unset. A hook may be called only when set:
// callers test it first (`if (s_hook) s_hook(...)`).
#pragma once
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

class HookBase {
 public:
  // Optional: the caller gets on without it (left unset until the work that fills it is built).
  enum class Need : unsigned char { Required, Optional };
  const char* Name() const { return m_name; }
  bool Optional() const { return m_need == Need::Optional; }
  virtual bool IsSet() const = 0;
  // Every listed hook of the program.
  static const std::vector<const HookBase*>& All();

 protected:
  HookBase(const char* name, Need need);
  HookBase() = default;  // a copy (a test keeping a hook aside) is not listed
  HookBase(const HookBase&) : HookBase() {}
  HookBase& operator=(const HookBase&) { return *this; }
  ~HookBase();

 private:
  const char* m_name = nullptr;
  Need m_need = Need::Required;
  bool m_listed = false;
};

template <class Sig>
class Hook;

template <class R, class... A>
class Hook<R(A...)> final : public HookBase {
 public:
  explicit Hook(const char* name, Need need = Need::Required) : HookBase(name, need) {}
  Hook(const Hook& o) : HookBase(), m_fn(o.m_fn) {}
  Hook& operator=(const Hook& o) {
    m_fn = o.m_fn;
    return *this;
  }
  Hook& operator=(std::nullptr_t) {
    m_fn = nullptr;
    return *this;
  }
  template <class F>
    requires(!std::is_base_of_v<HookBase, std::remove_cvref_t<F>> && std::is_invocable_r_v<R, F&, A...>)
  Hook& operator=(F&& f) {
    m_fn = std::forward<F>(f);
    return *this;
  }
  explicit operator bool() const { return static_cast<bool>(m_fn); }
  bool IsSet() const override { return static_cast<bool>(m_fn); }
  R operator()(A... a) const { return m_fn(std::forward<A>(a)...); }

 private:
  std::function<R(A...)> m_fn;
};

}  // namespace platform
