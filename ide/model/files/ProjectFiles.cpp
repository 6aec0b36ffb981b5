/*
 * Reads and writes a project's files: a folder's modules.txt list, V2 project files with SYSTEM::
 * and COMMON:: lines, and a binary ".ide" state file holding breakpoints and watches. Text files
 * go through DecodeText and are split into lines. They are written as Windows-1252 with CRLF
 * through WriteWholeFile, which writes via QSaveFile and falls back to rewriting the file in place
 * when its folder refuses new files. File names are resolved case-insensitively by
 * ResolveFileName, and each bad line is reported through ShowErrorFmt and skipped. The state file
 * is a series of tagged records, and TStateReader checks every length against the bytes left.
 */
#include "model/files/ProjectFiles.h"

#include "model/core/Helpers.h"
#include "model/core/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QtEndian>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexa::ide {

namespace {

// Both prefixes are 8 characters long, so the reader strips either one with kSystemPrefix.size().
const QString kSystemPrefix = QStringLiteral("SYSTEM::");
const QString kCommonPrefix = QStringLiteral("COMMON::");

// Longest module or watch name a state file may hold; longer means damage.
constexpr std::int32_t kMaxStateName = 4096;

// These tag values are stored on disk, and TagEnd also stops the reader.
enum : std::uint8_t { TagEnd = 0, TagBreakpoints = 1, TagWatches = 2 };

// Adds a "/" unless the text is empty: "a/b" becomes "a/b/", while "" stays "" so that a relative
// name stays relative.
QString WithSeparator(const QString& Directory) {
  QString dir = ToLocalSeparators(Directory);
  if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  return dir;
}

QByteArray EncodeName(const QString& Name) {
  TTextFormat format;
  // Windows-1252 is requested, but EncodeText switches to UTF-8 without a BOM when the name does
  // not fit it; DecodeName tells the two apart.
  format.Encoding = TTextEncoding::Windows1252;
  return EncodeText(Name, format);
}

// A stored name: UTF-8 when the bytes are valid UTF-8, else Windows-1252, as
// EncodeName writes it. Leading EF BB BF is part of the name, not a BOM.
QString DecodeName(const QByteArray& Bytes) {
  // ConvertInitialBom keeps a leading BOM in the name as U+FEFF instead of dropping it.
  QStringDecoder utf8(QStringDecoder::Utf8,
                      QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  QString name = utf8.decode(Bytes);
  // Invalid UTF-8 is read as one Windows-1252 character per byte. A plain ASCII name decodes the
  // same either way.
  return utf8.hasError() ? FromWindows1252(Bytes) : name;
}

// Reads a state file's values with every length checked against the bytes
// left; the first failure sticks.
class TStateReader {
 public:
  explicit TStateReader(QFile& File) : file_(File) {}

  // A failure ends reading just as the end of the file does.
  bool AtEnd() const { return !ok_ || file_.atEnd(); }
  bool Ok() const { return ok_; }

  std::uint8_t Byte() {
    char c = 0;
    if (ok_ && !file_.getChar(&c)) ok_ = false;
    // Once a read has failed, every later read returns 0 and consumes nothing.
    return ok_ ? std::uint8_t(c) : 0;
  }

  std::int32_t Int32() {
    char bytes[4] = {};
    if (ok_ && file_.read(bytes, 4) != 4) ok_ = false;
    return ok_ ? qFromLittleEndian<std::int32_t>(bytes) : 0;
  }

  // Used to bound counts and lengths before any loop or read relies on them.
  qint64 Left() const { return file_.size() - file_.pos(); }

  // Count values of Size bytes each must fit into what is left.
  bool Fits(std::int32_t Count, qint64 Size) {
    // The product is taken in qint64, so a count of 2147483647 times 4 cannot overflow. A negative
    // count fails.
    if (ok_ && (Count < 0 || qint64(Count) * Size > Left())) ok_ = false;
    return ok_;
  }

  QString Name(std::int32_t Length) {
    // A length above kMaxStateName fails even when that many bytes are left.
    if (!ok_ || Length > kMaxStateName || !Fits(Length, 1)) {
      ok_ = false;
      return QString();
    }
    QByteArray bytes = file_.read(Length);
    if (bytes.size() != Length) ok_ = false;
    return ok_ ? DecodeName(bytes) : QString();
  }

 private:
  QFile& file_;
  bool ok_ = true;
};

// Little-endian, matching TStateReader::Int32.
void AppendInt32(QByteArray& Bytes, std::int32_t Value) {
  char buffer[4];
  qToLittleEndian(Value, buffer);
  Bytes.append(buffer, 4);
}

void AppendName(QByteArray& Bytes, const QString& Name) {
  const QByteArray encoded = EncodeName(Name);
  // The prefix is the number of encoded bytes, not of characters: a name containing "Ω", which has
  // no Windows-1252 byte, is written as UTF-8, where that character takes 2 bytes.
  AppendInt32(Bytes, std::int32_t(encoded.size()));
  Bytes.append(encoded);
}

}  // namespace

// Calls the two-argument overload with true.
QString ModuleNameOf(const QString& FileName) { return ModuleNameOf(FileName, true); }

bool IsSkippedLine(const QString& Line) { return IsCommentLine(Line); }

std::optional<QStringList> ReadTextLines(const QString& FileName) {
  QFile file(FileName);
  // Folders and missing paths give nullopt.
  if (!QFileInfo(FileName).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  // Any read error reported by QFile gives nullopt rather than part of the text.
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  QString text = DecodeText(bytes).Text;
  // CRLF is replaced first and lone CR second, so "a\r\nb" becomes two lines rather than three.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList lines = text.split(QLatin1Char('\n'));
  // A final line end ends the last line rather than starting an empty one.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// Overwrites an existing file through its own descriptor, for when no new file can be made beside
// it. It never creates the file, since the flags have no O_CREAT.
bool WriteInPlace(const QString& FileName, const QByteArray& Bytes) {
  const QByteArray path = QFile::encodeName(FileName);
  // Read access too where it is granted: a reserve that the file system
  // cannot make is emulated by glibc, which reads the file.
  int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
  // Falls back to write-only where read access is refused.
  if (fd < 0) fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat before {};
  // The size from before the write is kept so that a failed reserve can be undone.
  bool ok = ::fstat(fd, &before) == 0;
  // Every block the new text needs is taken before a byte changes: a full
  // disk or a size limit fails here with the file as it was.
  if (ok && !Bytes.isEmpty()) {
    ok = ::posix_fallocate(fd, 0, off_t(Bytes.size())) == 0;
    // A reserve emulated by writing may have grown the file before it failed.
    if (!ok) {
      struct stat after {};
      if (::fstat(fd, &after) == 0 && after.st_size != before.st_size)
        (void)!::ftruncate(fd, before.st_size);
    }
  }
  // pwrite writes at an explicit offset. The loop continues after short writes and retries on
  // EINTR; a write of zero bytes counts as a failure, so the loop cannot spin forever.
  for (qint64 done = 0; ok && done < Bytes.size();) {
    const ssize_t n = ::pwrite(fd, Bytes.constData() + done, size_t(Bytes.size() - done), done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += n;
  }
  // ftruncate cuts off the old tail when the new text is shorter, and fsync puts the bytes on disk
  // before success is reported.
  ok = ok && ::ftruncate(fd, off_t(Bytes.size())) == 0 && ::fsync(fd) == 0;
  // The descriptor is closed on every path, and a failed close also fails the write.
  return ::close(fd) == 0 && ok;
}

bool WriteWholeFile(const QString& FileName, const QByteArray& Bytes) {
  QSaveFile file(FileName);
  // errno is cleared so that a value left over from an earlier call is not taken as the reason the
  // open failed.
  errno = 0;
  if (file.open(QIODevice::WriteOnly)) {
    // commit() may report success after a final flush that wrote only part
    // of the bytes: only a flush without error counts.
    if (file.write(Bytes) == Bytes.size() && file.flush() && file.error() == QFileDevice::NoError)
      return file.commit();
    // Discards the temporary file so that the target stays as it was.
    file.cancelWriting();
    return false;
  }
  // errno still holds why the new file was refused: EACCES from a folder
  // without write permission, EPERM from an immutable folder or a mount that
  // allows no new files. The file itself may still be written.
  if (errno != EACCES && errno != EPERM) return false;
  return WriteInPlace(FileName, Bytes);
}

bool WriteTextLines(const QString& FileName, const QStringList& Lines) {
  QString text;
  // Every line gets CRLF, the last one included, and EncodeText writes line ends as they are.
  for (const QString& line : Lines) text += line + QLatin1String("\r\n");
  TTextFormat format;
  format.Encoding = TTextEncoding::Windows1252;
  format.LineEnd = TLineEnd::CRLF;
  return WriteWholeFile(FileName, EncodeText(text, format));
}

// An exact existing file wins. Otherwise exactly one case-insensitive match in the same folder is
// needed: with foo.v2 present, "Foo.V2" resolves to it, but with both foo.v2 and FOO.v2 present
// the result is empty.
QString ResolveFileName(const QString& FileName) {
  if (FileName.isEmpty()) return QString();
  QFileInfo info(FileName);
  if (info.isFile()) return FileName;
  QDir dir = info.dir();
  if (!dir.exists()) return QString();
  const QString name = info.fileName();
  QString match;
  // Hidden and system files can match as well.
  const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& entry : entries) {
    if (entry.compare(name, Qt::CaseInsensitive) != 0) continue;
    if (!match.isEmpty()) return QString();  // more than one: none is meant
    match = entry;
  }
  return match.isEmpty() ? QString() : dir.filePath(match);
}

std::vector<TModuleRecord> ReadModuleList(TModuleKind Kind, const QString& Directory,
                                          const QStringList& TakenNames) {
  std::vector<TModuleRecord> records;
  const QString dir = WithSeparator(Directory);
  const QString listFile = dir + QStringLiteral("modules.txt");
  if (!QFileInfo(listFile).isFile()) {
    ShowErrorFmt(QStringLiteral("Die Datei gemeinsam benutzter Module \"%s\" existiert nicht!"),
                 listFile);
    return records;
  }
  std::optional<QStringList> lines = ReadTextLines(listFile);
  if (!lines) {
    ShowErrorFmt(QStringLiteral("Fehler beim Lesen der Datei gemeinsam benutzter Module \"%s\"!"),
                 listFile);
    // After reporting the read error, the list is treated as empty.
    lines.emplace();
  }
  // Seeded with TakenNames, so a module that is already present counts as a duplicate.
  QStringList names = TakenNames;
  for (QString line : *lines) {
    if (IsSkippedLine(line)) continue;
    // A trailing "!" marks the module as used and is removed before the path is built: "lib.v2!"
    // gives lib.v2 with used set to true.
    const bool used = line.endsWith(QLatin1Char('!'));
    if (used) line.chop(1);
    // Entries are relative to the list's own folder.
    const QString path = dir + ToLocalSeparators(line);
    const QString found = ResolveFileName(path);
    if (found.isEmpty()) {
      ShowErrorFmt(QStringLiteral("Die gemeinsam benutzte Moduldatei \"%s\" existiert nicht!"),
                   path);
      continue;
    }
    const QString name = ModuleNameOf(found);
    if (names.contains(name)) {
      ShowErrorFmt(QStringLiteral("Die Datei gemeinsam benutzter Module \"%s\" enthält das Modul "
                                  "\"%s\" mehr als einmal!"),
                   listFile, found);
      continue;
    }
    names << name;
    records.push_back({found, Kind, used});
  }
  return records;
}

TV2ProjectFileRecords ReadV2ProjectFile(const QString& FileName, const QStringList& KnownNames) {
  TV2ProjectFileRecords records;
  std::optional<QStringList> lines = ReadTextLines(FileName);
  if (!lines) {
    ShowErrorFmt(QStringLiteral("Fehler beim Lesen der Projektdatei \"%s\"!"), FileName);
    lines.emplace();
  }
  const QString projectDir = WithSeparator(ExtractFileDir(ToLocalSeparators(FileName)));
  // The project modules read so far; a system or common line naming one of
  // them finds it (it is used already).
  QStringList readNames;
  for (const QString& line : *lines) {
    if (IsSkippedLine(line)) continue;
    if (line.startsWith(kSystemPrefix, Qt::CaseInsensitive) ||
        line.startsWith(kCommonPrefix, Qt::CaseInsensitive)) {
      // Any folder part is dropped and the name is lowercased: "COMMON::sub/Lib.V2" gives
      // "lib.v2".
      const QString fileName = ExtractFileName(line.mid(kSystemPrefix.size())).toLower();
      const QString name = ModuleNameOf(fileName);
      // A known name is recorded as used, and a name among this file's project modules is accepted
      // silently; any other name is reported as missing.
      if (KnownNames.contains(name)) {
        records.UsedNames << name;
      } else if (!readNames.contains(name)) {
        ShowErrorFmt(QStringLiteral(
                         "Das Projekt verweist auf das nicht existierende gemeinsam benutzte Modul "
                         "\"%s\"!"),
                     fileName);
      }
      continue;
    }
    const QString name = ModuleNameOf(line);
    // Project module names must be unique against the known names and against the lines read
    // before.
    if (KnownNames.contains(name) || readNames.contains(name)) {
      ShowErrorFmt(QStringLiteral("Das Projekt enthält bereits ein Modul \"%s\"!"), name);
      continue;
    }
    QString path = ToLocalSeparators(line);
    // A relative path is taken from the project's folder.
    if (QFileInfo(path).isRelative()) path = projectDir + path;
    const QString found = ResolveFileName(path);
    if (found.isEmpty()) {
      ShowErrorFmt(QStringLiteral("Das Projekt verweist auf das nicht existierende Modul \"%s\"!"),
                   path);
      continue;
    }
    // The name is taken from the file found, whose case may differ from the line's.
    readNames << ModuleNameOf(found);
    records.Modules.push_back({found, TModuleKind::Project, true});
  }
  return records;
}

// Builds the lines WriteV2ProjectFile saves, leaving out modules that are unused or have no file
// name. System and common modules are written as their prefix plus their name and ".v2"; project
// modules are written by bare file name when they lie in the project's folder, and by their full
// path otherwise.
QStringList V2ProjectFileLines(const QString& FileName,
                               const TVexaInterfaceList<IVexaModule>& Modules) {
  const QString projectDir = ExtractFileDir(ToLocalSeparators(FileName));
  QStringList lines;
  for (int i = 0; i < Modules.Count(); ++i) {
    const Ref<IVexaModule> module = Modules.Get(i);
    const QString moduleFile = module->GetFileName();
    if (!module->IsUsed() || moduleFile.isEmpty()) continue;
    switch (module->GetKind()) {
      case TModuleKind::System:
        lines << kSystemPrefix + module->GetName() + QStringLiteral(".v2");
        break;
      case TModuleKind::Common:
        lines << kCommonPrefix + module->GetName() + QStringLiteral(".v2");
        break;
      default: {
        const QString moduleDir = ExtractFileDir(ToLocalSeparators(moduleFile));
        // An empty module folder matches only an empty project folder.
        const bool sameDir = moduleDir == projectDir ||
                             (!moduleDir.isEmpty() && SameFileName(moduleDir, projectDir));
        lines << (sameDir ? ExtractFileName(moduleFile) : moduleFile);
      }
    }
  }
  return lines;
}

bool WriteV2ProjectFile(const QString& FileName, const TVexaInterfaceList<IVexaModule>& Modules) {
  // With an empty name nothing is written and the error is reported.
  if (!FileName.isEmpty() && WriteTextLines(FileName, V2ProjectFileLines(FileName, Modules)))
    return true;
  ShowErrorFmt(QStringLiteral("Fehler beim Schreiben der Projektdatei \"%s\"!"), FileName);
  return false;
}

QString StateFileName(const QString& ProjectFileName) {
  // For example, "a.v2p" gives "a.v2p.ide".
  return ProjectFileName + QStringLiteral(".ide");
}

// Replays the state file through the callbacks. Reading stops without a message at the first
// damaged value, an unknown tag or TagEnd, and whatever was applied before that stays applied.
// With SingleModule, breakpoint records carry no module name and Toggle receives an empty name.
void ReadStateFile(const QString& ProjectFileName, bool SingleModule,
                   const std::function<void(const QString& Module, int Line)>& Toggle,
                   const std::function<Ref<IVexaWatch>(const QString& Name)>& AddWatchName) {
  if (ProjectFileName.isEmpty()) return;
  QFile file(StateFileName(ProjectFileName));
  // A missing state file simply means there is no state to restore.
  if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly)) return;
  TStateReader in(file);
  while (!in.AtEnd()) {
    const std::uint8_t tag = in.Byte();
    if (!in.Ok()) return;
    if (tag == TagBreakpoints) {
      QString module;
      if (!SingleModule) {
        const std::int32_t length = in.Int32();
        if (length <= 0) continue;
        module = in.Name(length);
        if (!in.Ok()) return;
      }
      // A V2 record's lines need its module's name (a name read is never empty).
      const bool apply = SingleModule || !module.isEmpty();
      const std::int32_t count = in.Int32();
      // Each line takes 4 bytes, so the count must fit in what is left.
      if (!in.Fits(count, 4)) return;
      for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t line = in.Int32();
        if (!in.Ok()) return;
        if (apply) Toggle(module, line);
      }
    } else if (tag == TagWatches) {
      const std::int32_t count = in.Int32();
      // Each watch takes at least its 4-byte length.
      if (!in.Fits(count, 4)) return;
      for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t length = in.Int32();
        if (length <= 0) continue;
        const QString name = in.Name(length);
        if (!in.Ok()) return;
        // Only a name adds a watch (a name read is never empty).
        Ref<IVexaWatch> watch = name.isEmpty() ? Ref<IVexaWatch>() : AddWatchName(name);
        const std::int32_t format = in.Int32();
        if (!in.Ok()) return;
        // Checked before it becomes a format: other numbers leave the watch as it is.
        const std::optional<TWatchFormat> known = WatchFormatOf(format);
        if (watch && known) watch->SetFormat(*known);
      }
    } else {
      // An unknown tag, or TagEnd (0), ends reading.
      return;
    }
  }
}

// Collects breakpoints from the modules that have at least one, in module order, and the name and
// format of every watch.
TProjectState CollectProjectState(const TVexaInterfaceList<IVexaModule>& Modules,
                                  const TVexaInterfaceList<IVexaWatch>& Watches) {
  TProjectState state;
  for (int i = 0; i < Modules.Count(); ++i) {
    const Ref<IVexaModule> module = Modules.Get(i);
    const int count = module->GetBreakpointCount();
    if (count <= 0) continue;
    TStateBreakpoints entry{module->GetName(), {}};
    for (int k = 0; k < count; ++k) entry.Lines.push_back(module->GetBreakpoint(k));
    state.Breakpoints.push_back(std::move(entry));
  }
  for (int i = 0; i < Watches.Count(); ++i) {
    const Ref<IVexaWatch> watch = Watches.Get(i);
    state.Watches.emplace_back(watch->GetName(), watch->GetFormat());
  }
  return state;
}

QByteArray StateFileBytes(bool SingleModule, const TProjectState& State) {
  QByteArray bytes;
  for (const TStateBreakpoints& entry : State.Breakpoints) {
    if (entry.Lines.empty() || (!SingleModule && entry.Module.isEmpty())) continue;
    bytes.append(char(TagBreakpoints));
    if (!SingleModule) AppendName(bytes, entry.Module);
    AppendInt32(bytes, std::int32_t(entry.Lines.size()));
    for (int line : entry.Lines) AppendInt32(bytes, line);
    if (SingleModule) break;
  }
  std::vector<std::pair<QString, TWatchFormat>> watches;
  for (const auto& watch : State.Watches)
    if (!watch.first.isEmpty()) watches.push_back(watch);
  if (!watches.empty()) {
    bytes.append(char(TagWatches));
    AppendInt32(bytes, std::int32_t(watches.size()));
    for (const auto& [name, format] : watches) {
      AppendName(bytes, name);
      AppendInt32(bytes, static_cast<std::int32_t>(format));
    }
  }
  bytes.append(char(TagEnd));
  return bytes;
}

void WriteStateFile(const QString& ProjectFileName, bool SingleModule, const TProjectState& State) {
  if (ProjectFileName.isEmpty()) return;
  const QString fileName = StateFileName(ProjectFileName);
  // If the write fails, the state file is removed so that old or partly written state is not read
  // back next time.
  if (!WriteWholeFile(fileName, StateFileBytes(SingleModule, State))) QFile::remove(fileName);
}

}  // namespace vexa::ide
