// What a program that ended without its clean end (killed, or the machine stopped) left in its
// folder, looked after by the next program that holds the folder: said, and what is no longer
// needed removed.
#pragma once
#include <string>
#include <vector>

// The retrieve file at path: a run cut short (its points, of how many where the header tells),
// and the earlier run's file set aside beside it (removed, or put back where the cut run wrote no
// whole point). One sentence each.
std::vector<std::string> RetrieveLeftovers(const std::string& path);
// The empty files a failed save's rescue made in the folder and never filled ("unsaved run
// <time>.bin"), removed.
std::vector<std::string> RescueLeftovers(const std::string& dir);
