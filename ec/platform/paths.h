// The program folder: settings file, profile, retrieve file and scratch files
// live there. QEV_HOME when set, else the executable's folder when writable,
// else the per-user data folder (~/.local/share/qev).
#pragma once
#include <string>

namespace platform {

std::string ProgramDir();
// The program's own path in the program folder ("<dir>/qev"): the base of every
// path beside the program (qev.ini, qev.cfg, qev.tmp, qev.chm).
std::string ProgramPath();
// path with the extension of its file name replaced (".ini"); a file name without
// a '.' gets the extension appended.
std::string ReplaceExtension(const std::string& path, const std::string& ext);
// Forgets the cached folder (tests change QEV_HOME between cases).
void ResetProgramDir();

bool FileExists(const std::string& path);
bool DirExists(const std::string& path);
std::string DirName(const std::string& path);
std::string BaseName(const std::string& path);
std::string JoinPath(const std::string& dir, const std::string& name);
// Windows-style paths from older texts ("c:\qev\x.mcr") become Linux paths.
std::string FromWindowsPath(const std::string& path);
// An absolute path with its "." and ".." parts and the links of its existing part resolved:
// two names of one file compare equal.
std::string ResolvedPath(const std::string& path);

}  // namespace platform
