// The program's start-up connects every hook that a lower layer calls upward.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/docservices.h"
#include "app/ecdoc.h"
#include "app/wiring.h"
#include "instrument/run.h"
#include "platform/hook.h"

TEST(Wiring, EveryHookTheProgramCallsIsInstalledAtStartUp) {
  InstallRunnerHooks();
  std::string unset;
  std::set<std::string> names;
  for (const platform::HookBase* h : platform::HookBase::All()) {
    EXPECT_TRUE(names.insert(h->Name()).second) << "two hooks named " << h->Name();
    if (!h->Optional() && !h->IsSet()) unset += std::string(" ") + h->Name();
  }
  EXPECT_EQ(unset, "") << "install these in ec/app/wiring.cpp";
  // The list holds the hooks of every layer (the runner's, the data file reader's, the document's).
  for (const char* name : {"CRun::s_selectGainsAndFilters", "g_textTechniqueNames", "CEcDoc::s_makeZplotSource",
                           "CEcApp::s_makeView"})
    EXPECT_EQ(names.count(name), 1u) << name;
  // The document's services are the program's, not the base with nothing attached.
  DocServices* const program = DocServices::Install(nullptr);
  EXPECT_NE(program, &DocServices::Current());
  DocServices::Install(program);
}

TEST(Wiring, AHookLeftUnsetIsNamedAndACopyIsNotListed) {
  const size_t before = platform::HookBase::All().size();
  {
    platform::Hook<int(int)> probe("probe");
    ASSERT_EQ(platform::HookBase::All().size(), before + 1);
    EXPECT_FALSE(platform::HookBase::All().back()->IsSet());
    probe = [](int v) { return v + 1; };
    EXPECT_TRUE(platform::HookBase::All().back()->IsSet());
    // A test keeping a hook aside: the copy calls the same function and is not listed.
    platform::Hook<int(int)> kept = probe;
    EXPECT_EQ(platform::HookBase::All().size(), before + 1);
    probe = nullptr;
    EXPECT_FALSE(probe);
    EXPECT_EQ(kept(1), 2);
    probe = kept;
    EXPECT_EQ(probe(2), 3);
  }
  EXPECT_EQ(platform::HookBase::All().size(), before);
  // A stand-in replaced by the program's own when the hooks are installed again.
  const auto saved = CRun::s_retrievePath;
  CRun::s_retrievePath = [] { return std::string("stand-in"); };
  InstallRunnerHooks();
  EXPECT_NE(CRun::s_retrievePath(), "stand-in");
  CRun::s_retrievePath = saved;
}
