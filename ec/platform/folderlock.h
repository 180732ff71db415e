// One program at a time keeps its own files in a folder (the settings, the profile, the retrieve
// file): the program claims its folder at its start with an exclusive lock on it, which the
// system drops when the program ends, however it ends (a kill included). A second program started
// in the folder meanwhile does not write those files, so that it never removes or replaces a file
// the first one wrote; once the first has ended, the second takes the folder at its next write.
#pragma once
#include <string>

namespace platform {

// Claims the folder for this program: true when it holds it now (or the folder cannot be
// locked at all: no such folder, a file system without locks), false while another running
// program holds it.
bool ClaimFolder(const std::string& dir);
// Whether this program may write its own files in the folder: true when it holds the folder
// (taking it now when the program that held it has ended), or when it never claimed one (code
// run outside the program, as tests run it).
bool OwnsFolder(const std::string& dir);
// Gives the folder back and forgets the claim.
void ReleaseFolder();

}  // namespace platform
