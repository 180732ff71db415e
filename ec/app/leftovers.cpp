/*
 * Settles what an interrupted run or a failed save left on disk, and returns the sentences to show
 * about it. For the retrieve file, the header and the file size give the number of whole points,
 * and that number decides the outcome: with points, the file stays and the earlier run's file
 * goes; without them, the earlier file takes its place. The mark of a run still writing is cleared
 * once reported, so that a later call doesn't report it again.
 */
#include "app/leftovers.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "datafile/datafile.h"
#include "datafile/textread.h"
#include "instrument/retrieve.h"
#include "platform/paths.h"
#include "platform/readfile.h"
#include "platform/replacefile.h"
#include "platform/text.h"

namespace {

// The values of the first two records (their x values), or 0 where the file has fewer.
void FirstTwoX(const std::string& path, std::uint64_t at, std::uint64_t record, float x[2]) {
  x[0] = x[1] = 0;
  std::FILE* f = platform::OpenRegularFileStream(path);
  if (!f) return;
  for (int k = 0; k < 2; ++k)
    if (std::fseek(f, static_cast<long>(at + k * record), SEEK_SET) != 0 || std::fread(&x[k], 4, 1, f) != 1) x[k] = 0;
  std::fclose(f);
}

}  // namespace

std::vector<std::string> RetrieveLeftovers(const std::string& path) {
  std::vector<std::string> said;
  const std::string earlier = path + ".~qevearlier";
  // The program's own files only: never through a link.
  if (!platform::LinkText(path).empty() || !platform::LinkText(earlier).empty()) return said;
  DataStream in;
  RetrieveData d;
  const bool opened = in.OpenRead(path);
  const std::uint64_t size = opened ? in.Remaining() : 0;
  const bool header =
      opened && ReadRetrieveStart(in, d) == RetrieveStatus::Ok && d.headerBytes == retrieve::kHeaderBytes;
  in.Close();
  retrieve::Header h{};
  if (header) retrieve::HeaderFromBytes(d.header, sizeof d.header, &h);
  const int values = header ? retrieve::ValuesPerPoint(h) : 0;
  const std::uint64_t start = retrieve::kHeaderBytes + 4 * static_cast<std::uint64_t>(d.segmentWords);
  const std::uint64_t record = 4 * static_cast<std::uint64_t>(values);
  // Whole points only: 100 bytes after the start with 12-byte records give 8 points, and the last
  // 4 bytes don't count. The two tests prevent a division by zero and keep the unsigned
  // subtraction from wrapping on a short file.
  const std::uint64_t points = values > 0 && size > start ? (size - start) / record : 0;
  const bool earlierThere = platform::FileExists(earlier);
  // A run cut before its first point gives way to the earlier run's file (below).
  if (header && h.reserved108[0] == retrieve::kRunWriting && (points > 0 || !earlierThere)) {
    std::string text = platform::Format(
        "The program ended during a run: the retrieve file %s holds the %llu points "
        "the run wrote",
        path.c_str(), static_cast<unsigned long long>(points));
    ExperimentParams p;
    p.m_technique = h.technique, p.m_initE = h.initE, p.m_highE = h.highE, p.m_lowE = h.lowE;
    p.m_initPolarity = h.initPolarity, p.m_segments = h.segments, p.m_si = h.si;
    float x[2];
    FirstTwoX(path, start, record, x);
    // The plan comes from the header's parameters and the spacing of the first two x values,
    // rounded to the nearest whole number: 1200.6 is given as 1201.
    if (const double planned = SweepPointsPlanned(p, std::fabs(x[1] - x[0])); planned > 0)
      text += ", of the " + platform::FormatG(std::floor(planned + 0.5), 10) + " it was to take";
    said.push_back(text + ".");
    // Said once: the file is now what the run left.
    if (std::FILE* f = std::fopen(path.c_str(), "r+b")) {
      // Mode r+b overwrites these four bytes in place and leaves the points as they are.
      const std::uint8_t ended[4] = {0, 0, 0, 0};
      if (std::fseek(f, static_cast<long>(retrieve::kRunWritingOffset), SEEK_SET) == 0) std::fwrite(ended, 1, 4, f);
      std::fclose(f);
    }
  }
  // A file whose header can't be read also counts as 0 points, so the earlier run's file is put
  // back over it too. If the rename fails, nothing is said.
  if (earlierThere) {
    if (points > 0) {
      std::remove(earlier.c_str());
      said.push_back("The earlier run's retrieve file beside it, " + platform::BaseName(earlier) +
                     ", is no longer needed and was removed.");
    } else if (std::rename(earlier.c_str(), path.c_str()) == 0) {
      said.push_back("The retrieve file " + path +
                     " holds the earlier run again: the run that replaced it ended before its first point.");
    }
  }
  return said;
}

std::vector<std::string> RescueLeftovers(const std::string& dir) {
  std::vector<std::string> said;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("unsaved run ", 0) != 0 || e.path().extension() != ".bin") continue;
    // is_regular_file follows links, so links need their own test. A failed file_size returns the
    // largest value, not 0, so a file of unknown size is kept.
    if (!e.is_regular_file(ec) || e.is_symlink(ec) || e.file_size(ec) != 0) continue;
    if (std::filesystem::remove(e.path(), ec))
      said.push_back("The empty file " + e.path().string() + ", made for a run's data and never written, was removed.");
  }
  return said;
}
