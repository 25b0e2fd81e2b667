// Opening files under the readers' rules, and checking an output before a
// tool runs.
#include "util/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

void KeepStandardStreamsOpen() {
  // open() takes the lowest free descriptor: walking up from 0, each one
  // found closed is the one the next open fills.
  for (int fd = 0; fd <= 2; fd++) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

FILE *OpenBoundedFile(const char *name, long long max_bytes, const char *mode, std::string *why,
                      FileFault *fault) {
  FileFault local;
  FileFault &f = fault ? *fault : local;
  // Non-blocking, so that naming a pipe with no writer does not hang here.
  const int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // errno stays the open's, for callers that word it their own way.
    const int err = errno;
    f = FILE_CANNOT_OPEN;
    *why = std::strerror(err);
    errno = err;
    return nullptr;
  }
  struct stat st;
  f = FILE_REFUSED;
  if (fstat(fd, &st) != 0) {
    *why = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    *why = "not a regular file";
  } else if (st.st_size > max_bytes) {
    *why = "too large: " + std::to_string(static_cast<long long>(st.st_size)) + " bytes, at most " +
           std::to_string(max_bytes);
  } else {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (FILE *file = fdopen(fd, mode)) {
      f = FILE_OPENED;
      return file;
    }
    f = FILE_CANNOT_OPEN;
    *why = std::strerror(errno);
  }
  close(fd);
  return nullptr;
}

FILE *OpenReportedFile(const char *name, long long max_bytes, const char *mode) {
  std::string why;
  FileFault fault;
  FILE *f = OpenBoundedFile(name, max_bytes, mode, &why, &fault);
  if (!f && fault == FILE_REFUSED) std::printf("%s refused (%s)\n", name, why.c_str());
  return f;
}

bool CheckWritable(const char *name, std::string *why) {
  struct stat st;
  if (name[0] == '\0') return *why = "no file named", false;
  if (stat(name, &st) == 0 && !S_ISREG(st.st_mode)) {
    *why = std::string(name) + ": " + (S_ISDIR(st.st_mode) ? "a directory" : "not a regular file");
    return false;
  }
  // The writers create NAME.tmp... beside the file: the directory must take
  // a new file. Trying one is the only test that sees every reason (no
  // directory, no permission, a read-only or full file system).
  const std::string probe = std::string(name) + ".check" + std::to_string(getpid());
  const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    *why = std::string(name) + ": " + std::strerror(errno);
    return false;
  }
  close(fd);
  unlink(probe.c_str());
  return true;
}

bool OutputWritable(const char *name) {
  std::string why;
  if (CheckWritable(name, &why)) return true;
  std::printf("Cannot write %s. Nothing run.\n", why.c_str());
  return false;
}
