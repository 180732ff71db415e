// The run's data: the arrays, allocated once per run at full capacity, and the
// retrieve file the points' values are copied to as they come.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "instrument/retrieve.h"
#include "instrument/run_parts.h"
#include "platform/folderlock.h"
#include "platform/paths.h"
#include "platform/readfile.h"
#include "platform/replacefile.h"

namespace {
// Where the earlier run's retrieve file waits while a run writes its own.
std::string EarlierRetrievePath() { return RunData::RetrievePathText() + ".~qevearlier"; }

// True when the open retrieve file is a plain file (this run's own, not a device or a fifo the
// user put under the name).
bool OwnFile(std::FILE* f) {
  struct stat st;
  return f && ::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode);
}

// The retrieve file could not be written: it is closed, and the part of this run goes. The
// earlier run's file takes its place again whole, or, where there was none, no file stays that
// holds only part of a run. m_tmpError gets the reason, and after a '\n' what the file holds.
void GiveUpTmpFile(RunData& d, int error, const std::string& why = {}) {
  d.m_tmpError = why.empty() ? std::strerror(error ? error : EIO) : why;
  const std::string path = RunData::RetrievePathText();
  struct stat st;
  const bool own = d.m_tmpFile ? OwnFile(d.m_tmpFile) : ::lstat(path.c_str(), &st) != 0;
  if (d.m_tmpFile) std::fclose(d.m_tmpFile);
  d.m_tmpFile = nullptr;
  d.m_tmpFileOpen = 0;
  d.m_tmpWritten = 0;  // the earlier run's file comes back, or none: nothing of this run to complete
  d.m_tmpRecordBytes = 0;
  if (!own) return;
  if (std::rename(EarlierRetrievePath().c_str(), path.c_str()) == 0) d.m_tmpError += "\nearlier";
  else std::remove(path.c_str());
}

// A zeroed block of n floats, or null when it cannot be had.
std::unique_ptr<float[]> Block(std::size_t n) {
  std::unique_ptr<float[]> p(new (std::nothrow) float[n]);
  if (p) std::fill_n(p.get(), n, 0.0f);
  return p;
}
}  // namespace

RunData::RunData() {
  m_maxPoints = std::max(g_maxPoints, 0);
  for (int k = 0; k < 2; ++k) {
    m_hSmall[k] = Block(108);
    m_small[k] = m_hSmall[k].get();
  }
  m_hX = Block(static_cast<std::size_t>(m_maxPoints));
  m_hY = Block(static_cast<std::size_t>(m_maxPoints));
  m_x = m_hX.get();
  m_y = m_hY.get();
  m_hImage = Block(512 * 512);
  m_hImage2 = Block(512 * 512);
  m_image = m_hImage.get();
  m_image2 = m_hImage2.get();
  for (int k = 0; k < 4; ++k) {
    m_hWork[k] = Block(16384);
    m_work[k] = m_hWork[k].get();
  }
}

RunData::~RunData() { CloseTmpFile(); }

// ------------------------------------------------------------------ retrieve file

platform::Hook<std::string()> RunData::s_retrievePath{"RunData::s_retrievePath"};

std::string RunData::RetrievePathText() {
  if (s_retrievePath) return s_retrievePath();
  return platform::ReplaceExtension(platform::ProgramPath(), ".tmp");
}

void RunData::KeepTmpHeader(const std::uint8_t* bytes, std::size_t n) {
  CloseTmpFile();
  m_tmpHeader.assign(bytes, bytes + n);
  m_tmpHeaderPending = g_saveRetrieveDuringRun != 0;
}

void RunData::KeepTmpHeaderValue(const void* value4) {
  if (!m_tmpHeaderPending) return WriteTmpValue(value4);
  std::uint32_t v;
  std::memcpy(&v, value4, 4);
  for (int k = 0; k < 4; ++k) m_tmpHeader.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

void RunData::StartTmpFile() {
  if (!m_tmpHeaderPending) return;
  m_tmpHeaderPending = false;
  if (!OpenTmpFile()) return;
  // Marked as a run's that goes on, until its end (CloseTmpFile) clears the mark.
  std::vector<std::uint8_t> header = m_tmpHeader;
  if (header.size() >= retrieve::kRunWritingOffset + 4) header[retrieve::kRunWritingOffset] = retrieve::kRunWriting;
  if (std::fwrite(header.data(), 1, header.size(), m_tmpFile) != header.size()) return GiveUpTmpFile(*this, errno);
  m_tmpWritten = 1;
  m_tmpLength = static_cast<long>(m_tmpHeader.size());
  m_tmpRecordPoint = -1;
  m_tmpRecordBytes = 0;
}

void RunData::WriteTmpValue(const void* value4) {
  if (m_tmpHeaderPending) StartTmpFile();
  if (!m_tmpFileOpen || !m_tmpFile) return;
  if (m_iNN != m_tmpRecordPoint) {
    FlushTmpRecord();  // the last point's values, when its end did not write them
    if (!m_tmpFile) return;
    m_tmpRecordPoint = m_iNN;
    m_tmpRecordStart = m_tmpLength;
  }
  if (m_tmpRecordBytes + 4 > kTmpRecordBytes) FlushTmpRecord();
  std::uint32_t v;
  std::memcpy(&v, value4, 4);
  for (int k = 0; k < 4; ++k) m_tmpRecord[m_tmpRecordBytes++] = static_cast<std::uint8_t>(v >> (8 * k));
}

void RunData::FlushTmpRecord() {
  if (!m_tmpFile || m_tmpRecordBytes == 0) return;
  const auto n = static_cast<std::size_t>(m_tmpRecordBytes);
  m_tmpRecordBytes = 0;
  // Unbuffered: the values are in the file when this returns. A write error does not stop
  // the run: the file is given up and the run says so when it ends.
  if (std::fwrite(m_tmpRecord, 1, n, m_tmpFile) != n) return GiveUpTmpFile(*this, errno);
  m_tmpLength += static_cast<long>(n);
}

void RunData::RewriteTmpRecordBefore(const float* values, int n) {
  if (m_iNN != m_tmpRecordPoint + 1) return;
  FlushTmpRecord();
  if (!m_tmpFile || m_tmpRecordStart < 0 || m_tmpLength - m_tmpRecordStart != 4L * n || !OwnFile(m_tmpFile)) return;
  std::uint8_t bytes[kTmpRecordBytes];
  if (4 * n > kTmpRecordBytes) return;
  for (int j = 0; j < n; ++j) {
    std::uint32_t v;
    std::memcpy(&v, values + j, 4);
    for (int k = 0; k < 4; ++k) bytes[4 * j + k] = static_cast<std::uint8_t>(v >> (8 * k));
  }
  const auto size = static_cast<std::size_t>(4 * n);
  if (::pwrite(::fileno(m_tmpFile), bytes, size, m_tmpRecordStart) != static_cast<ssize_t>(size))
    return GiveUpTmpFile(*this, errno);
}

bool RunData::OpenTmpFile() {
  CloseTmpFile();
  if (!g_saveRetrieveDuringRun) return false;
  // The earlier run's file is set aside, not written over: until this run's file is complete,
  // a write that fails puts it back whole (GiveUpTmpFile). A killed program leaves this run's
  // file under the name, the earlier one aside until the next run.
  const std::string path = RetrievePathText();
  // The retrieve file of another program running in the folder is that program's.
  if (!platform::OwnsFolder(platform::DirName(path))) {
    m_tmpError = "another program running in the same folder keeps its own there";  // left as it is
    return false;
  }
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) {
    // Only a file of the program's own is replaced: a link (to a user's file, or to a device),
    // a folder or a fifo under the name is left as it is, and the run says so.
    if (S_ISLNK(st.st_mode)) {
      GiveUpTmpFile(*this, EEXIST, platform::LinkText(path) + ", and no file is written through a link");
      return false;
    }
    if (!S_ISREG(st.st_mode)) {
      GiveUpTmpFile(*this, EEXIST, "it is " + platform::FileKindText(st.st_mode));
      return false;
    }
    if (std::rename(path.c_str(), EarlierRetrievePath().c_str()) != 0) {
      const int e = errno;
      GiveUpTmpFile(*this, e, std::string("the earlier run's file cannot be set aside: ") + std::strerror(e));
      return false;
    }
  }
  // A new file of its own: never through a link or onto anything put under the name since.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  int error = errno;
  if (fd >= 0) {
    m_tmpFile = ::fdopen(fd, "wb");
    error = errno;
    if (!m_tmpFile) ::close(fd);
  }
  if (!m_tmpFile) {  // the run goes on without it, and says so at its end
    GiveUpTmpFile(*this, error);
    return false;
  }
  std::setvbuf(m_tmpFile, nullptr, _IONBF, 0);
  m_tmpFileOpen = 1;
  return true;
}

void RunData::CloseTmpFile() {
  m_tmpHeaderPending = false;
  FlushTmpRecord();
  if (!m_tmpFile) return;
  if (std::fflush(m_tmpFile) != 0) return GiveUpTmpFile(*this, errno);
  const bool own = OwnFile(m_tmpFile);
  // The run has ended: its file is whole (the header's mark goes).
  const std::uint8_t ended[4] = {0, 0, 0, 0};
  if (own && m_tmpWritten &&
      ::pwrite(::fileno(m_tmpFile), ended, 4, static_cast<off_t>(retrieve::kRunWritingOffset)) != 4)
    return GiveUpTmpFile(*this, errno);
  std::fclose(m_tmpFile);
  m_tmpFile = nullptr;
  m_tmpFileOpen = 0;
  // This run's file is whole: the earlier one goes.
  if (own) std::remove(EarlierRetrievePath().c_str());
}

void RunData::MarkTmpScanReversed() {
  constexpr long at = static_cast<long>(offsetof(retrieve::Header, scanReversed));
  const std::uint8_t one[4] = {1, 0, 0, 0};
  if (m_tmpHeader.size() >= static_cast<std::size_t>(at) + 4) std::copy(one, one + 4, m_tmpHeader.begin() + at);
  if (m_tmpHeaderPending || !m_tmpFile) return;  // the header, once it is written, says so
  const long end = std::ftell(m_tmpFile);
  if (end < 0 || std::fseek(m_tmpFile, at, SEEK_SET) != 0 || std::fwrite(one, 1, 4, m_tmpFile) != 4 ||
      std::fseek(m_tmpFile, end, SEEK_SET) != 0) {
    if (m_tmpError.empty()) m_tmpError = std::strerror(errno);
  }
}

std::string RunData::TakeTmpErrorText() {
  if (m_tmpError.empty() || m_tmpErrorShown) return {};
  m_tmpErrorShown = 1;
  const std::size_t lf = m_tmpError.find('\n');
  return "The retrieve file could not be written (" + m_tmpError.substr(0, lf) + "):\n" + RetrievePathText() +
         "\nFile > Retrieve will not have the data of this run" +
         (lf != std::string::npos ? "; the file still holds the earlier run's." : ".");
}

void RunData::KeepPoints(std::int32_t keep) {
  if (keep < 0 || keep >= m_iNN) return;
  if (keep == m_iNN - 1) return DropPointBeforeFault();  // its values may not all be written yet
  FlushTmpRecord();
  if (m_tmpFile && m_tmpRecordPoint > 0) {
    const long header = static_cast<long>(m_tmpHeader.size());
    const long size = (m_tmpRecordStart - header) / m_tmpRecordPoint;
    const long end = m_tmpLength;
    // Records that are not one per point (the points' values of one size) cannot be cut by the
    // point: the file keeps none of them rather than points the run does not keep.
    const bool perPoint =
        size > 0 && header + size * m_tmpRecordPoint == m_tmpRecordStart && end - m_tmpRecordStart == size;
    const long at = perPoint ? header + size * keep : header;
    if (::ftruncate(::fileno(m_tmpFile), at) == 0) {
      std::fseek(m_tmpFile, at, SEEK_SET);
      m_tmpLength = at;
    }
  }
  m_iNN = keep;
}

void RunData::DropPointBeforeFault() {
  --m_iNN;
  // Its values leave the retrieve file too: those not yet written, and those written.
  if (m_tmpFile && m_tmpRecordPoint == m_iNN && m_tmpRecordStart >= 0) {
    m_tmpRecordBytes = 0;
    if (m_tmpLength > m_tmpRecordStart && ::ftruncate(::fileno(m_tmpFile), m_tmpRecordStart) == 0) {
      std::fseek(m_tmpFile, m_tmpRecordStart, SEEK_SET);
      m_tmpLength = m_tmpRecordStart;
    }
  }
}

