// Keeping a user's file that the program cannot use (damaged, of another version) or a run it
// could not save: under a name of its own beside it, never over another file.
#pragma once
#include <string>
#include <vector>

namespace platform {

// Creates an empty file under the first free name of stem + ext, stem + " (2)" + ext, ... (up to
// " (999)"), so that what is written there next replaces no other file; its path, or "" with
// the reason in `why`.
std::string ClaimFreeName(const std::string& stem, const std::string& ext, std::string* why);

// Moves a file out of the way of the one the program writes in its place: "<dir>/qev.cfg"
// becomes "<dir>/qev (label).cfg", or the first free name after it. The new path, or "" with
// the reason in `why` (the file then stays where it was).
std::string MoveAside(const std::string& path, const std::string& label, std::string* why);

// The keys of a profile's sound lines (text, under a sound section line) in file order: what a
// damaged profile still says.
struct ProfileEntry {
  std::string section, key, value;
};
std::vector<ProfileEntry> SoundProfileEntries(const std::string& path);

}  // namespace platform
