#pragma once

// Writes that do not fit. RunWithFileSizeLimit: a forked child whose writes
// past a few bytes fail with EFBIG, as on a full disk, for any user.
// TFullTmpfs: a real small tmpfs filled to a few KB free (root only).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <csignal>
#include <functional>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vexa::ide::test {

// Fn's result (0..255) from a child whose files cannot grow past Limit bytes;
// -1 when the child did not end normally. Fn makes plain model calls only
// (no widgets, no threads): the child ends with _exit.
inline int RunWithFileSizeLimit(rlim_t Limit, const std::function<int()>& Fn) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{Limit, Limit};
    ::_exit(::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? Fn() : 255);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A 64 KB tmpfs mounted on Folder (made when missing) and filled to about
// Free bytes left; Mounted() is false when this process may not mount.
// Files put there before Fill() are whole.
class TFullTmpfs {
 public:
  explicit TFullTmpfs(const QString& Folder) : path_(QFile::encodeName(Folder)) {
    QDir().mkpath(Folder);
    mounted_ = ::geteuid() == 0 && ::mount("tmpfs", path_.constData(), "tmpfs", 0, "size=64k") == 0;
  }
  ~TFullTmpfs() {
    if (mounted_) ::umount2(path_.constData(), MNT_DETACH);
  }
  TFullTmpfs(const TFullTmpfs&) = delete;
  TFullTmpfs& operator=(const TFullTmpfs&) = delete;

  bool Mounted() const { return mounted_; }

  void Fill(qint64 Free = 4096) {
    QFile filler(QFile::decodeName(path_) + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly)) return;
    const QByteArray block(512, 'f');
    while (Available() > Free + block.size() && filler.write(block) == block.size() &&
           filler.flush()) {}
  }

  qint64 Available() const {
    struct statvfs fs {};
    return ::statvfs(path_.constData(), &fs) == 0 ? qint64(fs.f_bavail) * qint64(fs.f_frsize) : 0;
  }

 private:
  QByteArray path_;
  bool mounted_ = false;
};

}  // namespace vexa::ide::test
