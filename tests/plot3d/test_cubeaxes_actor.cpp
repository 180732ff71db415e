// The cube-axes actor as an object: its properties, clamps and change marks, identity,
// printing, copies and the camera it holds; no rendering (no display needed).
#include <gtest/gtest.h>

#include <vtkAxisActor.h>
#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkSmartPointer.h>

#include <sstream>
#include <string>

#include "plot3d/cubeaxes_actor.h"

namespace {

using Axes = vtkSmartPointer<vtkCubeAxesActorQEV>;

TEST(CubeAxesActor, DefaultsAndIdentity) {
  // Take adopts the reference that New returns, so the smart pointer's release is the last one.
  // Building the pointer from the raw result in the ordinary way would add a second reference and
  // leak the actor.
  Axes a = Axes::Take(vtkCubeAxesActorQEV::New());
  EXPECT_EQ(a->GetXUnits(), nullptr);
  EXPECT_STREQ(a->GetXTitle(), "X-Axis");
  EXPECT_STREQ(a->GetZLabelFormat(), "%-6.4g");
  EXPECT_EQ(a->GetFlyMode(), 1);
  EXPECT_EQ(a->GetInertia(), 1);
  EXPECT_EQ(a->GetCamera(), nullptr);
  EXPECT_STREQ(a->GetClassName(), "vtkCubeAxesActorQEV");
  EXPECT_TRUE(a->IsA("vtkActor"));
  EXPECT_TRUE(a->IsA("vtkCubeAxesActorQEV"));
  EXPECT_FALSE(a->IsA("vtkAxisActor"));
  // Twelve axes, position p of direction d configured as such.
  for (int d = 0; d < 3; ++d)
    for (int p = 0; p < 4; ++p) {
      // An ASSERT, since the two lines after it dereference the pointer.
      ASSERT_NE(a->GetAxisActor(d, p), nullptr);
      EXPECT_EQ(a->GetAxisActor(d, p)->GetAxisType(), d);
      EXPECT_EQ(a->GetAxisActor(d, p)->GetAxisPosition(), p);
    }
  std::ostringstream os;
  a->PrintSelf(os, vtkIndent());
  const std::string s = os.str();
  for (const char* line : {"Camera: (none)", "Fly Mode: CLOSEST_TRIAD", "X Axis Title: X-Axis", "Z Axis Title: Z-Axis",
                           "Y Axis Label Format: %-6.4g", "XUnits: (none)", "Inertia: 1"})
    EXPECT_NE(s.find(line), std::string::npos) << line;
  // NewInstance also hands over a reference, hence Take. The handle has only the base type, so the
  // class name checked next must come from the object's real class.
  vtkSmartPointer<vtkObjectBase> other = vtkSmartPointer<vtkObjectBase>::Take(a->NewInstance());
  EXPECT_STREQ(other->GetClassName(), "vtkCubeAxesActorQEV");
}

TEST(CubeAxesActor, SettersClampAndMarkOnlyChanges) {
  Axes a = Axes::Take(vtkCubeAxesActorQEV::New());
  struct Case {
    const char* what;
    void (*set)(vtkCubeAxesActorQEV&);
    bool changes;
  };
  // The cases run in order on one actor, each starting from what the previous ones left. Fly mode
  // 7 is clamped to 4, so 9, clamped to 4 as well, changes nothing; moving or removing a row can
  // alter what later rows should expect.
  const Case cases[] = {
      {"fly 7 -> 4", [](vtkCubeAxesActorQEV& x) { x.SetFlyMode(7); }, true},
      {"fly 9 stays 4", [](vtkCubeAxesActorQEV& x) { x.SetFlyMode(9); }, false},
      {"fly -3 -> 0", [](vtkCubeAxesActorQEV& x) { x.SetFlyMode(-3); }, true},
      {"inertia 0 -> 1", [](vtkCubeAxesActorQEV& x) { x.SetInertia(0); }, false},
      {"tick location 9 -> 2", [](vtkCubeAxesActorQEV& x) { x.SetTickLocation(9); }, true},
      {"same title", [](vtkCubeAxesActorQEV& x) { x.SetXTitle("X-Axis"); }, false},
      {"units null to null", [](vtkCubeAxesActorQEV& x) { x.SetXUnits(nullptr); }, false},
      {"units empty", [](vtkCubeAxesActorQEV& x) { x.SetXUnits(""); }, true},
      {"same bounds", [](vtkCubeAxesActorQEV& x) { x.SetBounds(-1, 1, -1, 1, -1, 1); }, false},
      {"zmax only", [](vtkCubeAxesActorQEV& x) { x.SetBounds(-1, 1, -1, 1, -1, 2); }, true},
  };
  for (const Case& c : cases) {
    // VTK raises an object's modification time whenever it is marked modified, so an equal time
    // afterwards means the setter left the mark alone.
    const vtkMTimeType before = a->GetMTime();
    c.set(*a);
    EXPECT_EQ(a->GetMTime() != before, c.changes) << c.what;
  }
  EXPECT_EQ(a->GetFlyMode(), 0);
  EXPECT_EQ(a->GetInertia(), 1);
  EXPECT_EQ(a->GetTickLocation(), 2);
  // Null and the empty string are distinct units: the table went from null to "", which counted as
  // a change.
  ASSERT_NE(a->GetXUnits(), nullptr);
  EXPECT_STREQ(a->GetXUnits(), "");
  EXPECT_DOUBLE_EQ(a->GetBounds()[5], 2);
}

TEST(CubeAxesActor, CameraReferenceAndCopies) {
  auto camera = vtkSmartPointer<vtkCamera>::New();
  Axes a = Axes::Take(vtkCubeAxesActorQEV::New());
  // Counts are compared with this baseline, taken before any actor holds the camera.
  const int alone = camera->GetReferenceCount();
  a->SetCamera(camera);
  EXPECT_EQ(camera->GetReferenceCount(), alone + 1);
  // Setting the same camera again must not take another reference, or the count could not return
  // to the baseline at the end.
  a->SetCamera(camera);
  EXPECT_EQ(camera->GetReferenceCount(), alone + 1);

  Axes b = Axes::Take(vtkCubeAxesActorQEV::New());
  // These differ from a's values, so the copy would visibly overwrite them if it carried them
  // over.
  b->SetYUnits("deg");
  b->SetTickLocation(1);
  a->SetXTitle("Z'");
  a->SetFlyMode(2);
  a->SetBounds(0, 10, 0, 5, 0, 2);
  b->ShallowCopy(a.Get());
  EXPECT_STREQ(b->GetXTitle(), "Z'");
  EXPECT_EQ(b->GetFlyMode(), 2);
  EXPECT_EQ(b->GetCamera(), camera.Get());
  EXPECT_DOUBLE_EQ(b->GetBounds()[3], 5);
  EXPECT_STREQ(b->GetYUnits(), "deg");  // units, flags and tick location stay its own
  EXPECT_EQ(b->GetTickLocation(), 1);
  EXPECT_EQ(camera->GetReferenceCount(), alone + 2);
  // Dropping the only handle destroys b, which must give back its camera reference; clearing a's
  // camera returns the other.
  b = nullptr;
  a->SetCamera(nullptr);
  EXPECT_EQ(camera->GetReferenceCount(), alone);
}

TEST(CubeAxesActor, NoCameraDrawsNothingAndSaysSo) {
  Axes a = Axes::Take(vtkCubeAxesActorQEV::New());
  std::string said;
  auto onError = vtkSmartPointer<vtkCallbackCommand>::New();
  onError->SetClientData(&said);
  onError->SetCallback([](vtkObject*, unsigned long, void* client, void* text) {
    *static_cast<std::string*>(client) += static_cast<const char*>(text);
  });
  // With an observer for ErrorEvent, VTK passes the message text to it instead of its output
  // window.
  a->AddObserver(vtkCommand::ErrorEvent, onError);
  EXPECT_EQ(a->RenderOpaqueGeometry(nullptr), 0);
  EXPECT_NE(said.find("No camera!"), std::string::npos);
  // Releasing graphics of axes that never drew is harmless.
  a->ReleaseGraphicsResources(nullptr);
}

}  // namespace
