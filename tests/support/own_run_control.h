// For tests without an application: an object built on a run control of its own, handed to it
// as the application hands its own to its documents (TestDoc is such a document). The control
// is made before the object and outlives it.
#pragma once
#include <utility>

#include "instrument/runflags.h"

struct OwnRunControl {
  RunControl control;
};

template <class T>
class WithRunControl : public OwnRunControl, public T {
 public:
  template <class... A>
  explicit WithRunControl(A&&... a) : T(control, std::forward<A>(a)...) {}
};

class CEcDoc;
using TestDoc = WithRunControl<CEcDoc>;
