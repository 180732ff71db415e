/*
 * Chooses the folder for the program's own files and takes paths apart. ProgramDir decides at its
 * first call and keeps the answer in g_programDir, ProgramPath builds on it, and ResetProgramDir
 * makes the next call decide again. The name helpers work on text alone; the existence tests and
 * ResolvedPath ask the file system.
 */
#include "platform/paths.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

namespace platform {

namespace {
std::string g_programDir;

std::string ExecutableDir() {
  char buf[PATH_MAX];
  // readlink writes no terminating zero, so one byte is held back for it.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  buf[n] = '\0';
  return DirName(buf);
}
}  // namespace

std::string ProgramDir() {
  if (!g_programDir.empty()) return g_programDir;
  if (const char* home = std::getenv("QEV_HOME"); home && *home) {
    std::error_code ec;
    // With an error_code a failure does not throw; the path is taken either way.
    std::filesystem::create_directories(home, ec);
    g_programDir = home;
  } else {
    std::string exe = ExecutableDir();
    if (access(exe.c_str(), W_OK) == 0) {
      g_programDir = exe;
    } else {
      const char* h = std::getenv("HOME");
      std::string dir = std::string(h ? h : "/tmp") + "/.local/share/qev";
      std::error_code ec;
      std::filesystem::create_directories(dir, ec);
      g_programDir = dir;
    }
  }
  while (g_programDir.size() > 1 && g_programDir.back() == '/') g_programDir.pop_back();
  return g_programDir;
}

std::string ProgramPath() { return JoinPath(ProgramDir(), "qev"); }

void ResetProgramDir() { g_programDir.clear(); }

std::string ReplaceExtension(const std::string& path, const std::string& ext) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a folder: "/a.b/qev" with ".ini" gives "/a.b/qev.ini".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ext;
  return path.substr(0, dot) + ext;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string DirName(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // For "/qev" the slash is at 0, and substr would give an empty name instead of the root.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string FromWindowsPath(const std::string& path) {
  std::string p = path;
  // The drive goes, so "c:\qev\x.mcr" ends as "/qev/x.mcr".
  if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') p = p.substr(2);
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

std::string ResolvedPath(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  if (ec) p = path;
  const std::filesystem::path r = std::filesystem::weakly_canonical(p, ec);
  // When links cannot be resolved, "." and ".." are still removed, by text alone.
  return (ec ? p.lexically_normal() : r.lexically_normal()).string();
}

}  // namespace platform
