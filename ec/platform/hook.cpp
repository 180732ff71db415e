/*
 * Registers hooks by name: the named constructor adds one, the destructor removes it.
 */
#include "platform/hook.h"

#include <algorithm>

namespace platform {

namespace {
std::vector<const HookBase*>& List() {
  // Built at first use, so global hooks may register in any initialisation order.
  static std::vector<const HookBase*> list;
  return list;
}
}  // namespace

HookBase::HookBase(const char* name, Need need) : m_name(name), m_need(need), m_listed(true) {
  List().push_back(this);
}

HookBase::~HookBase() {
  if (!m_listed) return;
  auto& list = List();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

const std::vector<const HookBase*>& HookBase::All() { return List(); }

}  // namespace platform
