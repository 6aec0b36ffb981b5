/*
 * Checks the IDE's project file layer: module name helpers, text lines written as CRLF in
 * Windows-1252, case-insensitive file lookup, the modules.txt library lists, V2 project files and
 * the binary state file that stores breakpoints and watches. Each fixture test writes its input
 * files into a fresh temporary folder with Write, calls the functions under test, and compares a
 * compact Summary of the modules or records they give. Problems are not returned but shown through
 * the fake dialogs, so Errors() is how every test checks them. The state file tests build bytes by
 * hand, read them through TStateLog's callbacks, and compare the order of the toggle and watch
 * calls.
 */
#include "model/files/ProjectFiles.h"

#include "FakeDialogs.h"
#include "FullDisk.h"
#include "MockIntfs.h"
#include "TempSettings.h"
#include "model/core/Helpers.h"
#include "model/core/LineNumberList.h"
#include "model/core/Services.h"
#include "model/projects/V2Module.h"
#include "model/projects/VexaWatch.h"
#include "model/settings/Options.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <vector>

namespace vexa::ide {
namespace {

using test::MockVexaProject;
using test::TFakeDialogs;
using test::TScopedFakeDialogs;
using test::TTempSettings;
using testing::NiceMock;

// Members are built in declaration order, so the temporary settings and the fake dialogs are in
// place before any test body runs. Each test gets its own empty temporary folder.
class ProjectFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    // If the temporary folder could not be made, every Write would go to a bad path, so the test
    // stops here.
    ASSERT_TRUE(dir_.isValid());
    // NiceMock lets module code call project methods that have no expectations without gtest
    // warnings.
    project_ = std::make_shared<NiceMock<MockVexaProject>>();
  }
  void TearDown() override { ReleaseServices(); }

  // Joins with "/" on every platform. Tests compare the paths the code returns against this exact
  // form, so the readers are expected to give paths back in the same shape.
  QString Path(const QString& Relative) const { return dir_.path() + "/" + Relative; }

  // Writes Bytes to the file Relative in the temporary folder, making folders.
  QString Write(const QString& Relative, const QByteArray& Bytes) {
    const QString path = Path(Relative);
    // Makes the parent folders so that nested paths such as lib/sub/gps.v2 can be written in one
    // call.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // EXPECT rather than ASSERT, because ASSERT_* can only be used in functions returning void.
    // Truncate makes a second Write of the same name, as the truncation test does with
    // cut.v2p.ide, replace the file whole.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(Bytes);
    return path;
  }

  QByteArray Read(const QString& Path) {
    QFile file(Path);
    // A missing file and an empty file both give an empty array, so tests that need to tell them
    // apart use QFile::exists instead.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QStringList Errors() {
    QStringList texts;
    // Every captured dialog must be an error; any other kind fails the test and prints its text.
    // The calls are not cleared here, so a second call returns the same list, and tests clear
    // dialogs_->calls themselves between phases.
    for (const TFakeDialogs::Call& call : dialogs_->calls) {
      EXPECT_EQ(call.kind, TFakeDialogs::Kind::Error) << call.text.toStdString();
      texts << call.text;
    }
    return texts;
  }

  // "name" or "name!" for each module; "!" marks a used one.
  static QStringList Summary(const TVexaInterfaceList<IVexaModule>& Modules) {
    QStringList out;
    for (int i = 0; i < Modules.Count(); ++i) {
      const Ref<IVexaModule> m = Modules.Get(i);
      // The kind is printed as its integer. The expected strings show 0 for project, 1 for system
      // and 2 for common modules, e.g. "1:lcd!" for a used system module.
      out << QString("%1:%2%3").arg(int(m->GetKind())).arg(m->GetName(), m->IsUsed() ? "!" : "");
    }
    return out;
  }

  // The same for records, with the module name their file gives.
  static QStringList Summary(const std::vector<TModuleRecord>& Records) {
    QStringList out;
    for (const TModuleRecord& r : Records)
      out << QString("%1:%2%3").arg(int(r.Kind)).arg(ModuleNameOf(r.FileName), r.Used ? "!" : "");
    return out;
  }

  // System folder: lcd (used), motor, gps in a subfolder; common folder: util.
  void MakeLibraries() {
    Write("lib/lcd.v2", "");
    Write("lib/motor.v2", "");
    Write("lib/sub/gps.v2", "");
    // The system list mixes a comment line, CRLF line ends, a "!" used marker and a backslash
    // subfolder. The user list below uses LF only, so both kinds of line end and both separators
    // are read.
    Write("lib/modules.txt", "// system modules\r\nlcd.v2!\r\nmotor.v2\r\nsub\\gps.v2\r\n");
    Write("user/util.v2", "");
    Write("user/modules.txt", "util.v2\n");
  }

  void ReadLibraries(TVexaInterfaceList<IVexaModule>& Modules) {
    AddListedModules(TModuleKind::System, Path("lib"), project_, Modules);
    // The common folder is passed with a trailing slash and the system one without, so both folder
    // forms must work.
    AddListedModules(TModuleKind::Common, Path("user") + "/", project_, Modules);
  }

  // Settings held for the test's lifetime so that options read during a test do not touch real
  // ones.
  TTempSettings settings_;
  // Captures dialog calls in place of real dialogs; read through Errors().
  TScopedFakeDialogs dialogs_;
  QTemporaryDir dir_;
  // Stands for the owning project; modules are expected to report it through GetProject.
  Ref<NiceMock<MockVexaProject>> project_;
};

TEST(ProjectFileNames, ModuleNamesAndSkippedLines) {
  const std::pair<const char*, const char*> names[] = {
      {"Robot.V2", "robot"},      {"/a/B/Motor_2.V2", "motor_2"}, {"C:\\Vexa\\LCD.v2", "lcd"},
      {"notes.txt", "notes.txt"}, {"demo.v2p", "demo.v2p"},       {"x.v2.v2", "x.v2"},
      {"/dir.v2/plain", "plain"},
  };
  // Names are lower-cased and only a final ".v2" is dropped, in any case and after either
  // separator. Other extensions stay, so "x.v2.v2" gives "x.v2", and a folder named like a module
  // does not matter.
  for (const auto& [file, name] : names) EXPECT_EQ(ModuleNameOf(file), name) << file;

  // Empty lines, one-character lines and lines starting with "//" are skipped, even when the
  // comment text looks like a module.
  for (const char* line : {"", "x", "//", "// comment", "//a.v2"})
    EXPECT_TRUE(IsSkippedLine(line)) << line;
  // A leading space keeps " //" from counting as a comment, and a single "/" is not one either.
  for (const char* line : {"ab", " //", "a.v2", "/x"}) EXPECT_FALSE(IsSkippedLine(line)) << line;

  // ".ide" is appended to the whole name, never in place of the extension.
  EXPECT_EQ(StateFileName("/p/robot.v2p"), "/p/robot.v2p.ide");
  EXPECT_EQ(StateFileName("test.bas"), "test.bas.ide");
}

TEST_F(ProjectFilesTest, TextLinesReadAnyLineEndAndWriteCrLfInWindows1252) {
  Write("mixed.txt", "one\r\ntwo\nthree\rf\xe4nf\r\n");
  // LF, CRLF and a lone CR all end a line, a final CRLF gives no extra empty line, and the byte E4
  // is decoded as Windows-1252.
  EXPECT_EQ(ReadTextLines(Path("mixed.txt")),
            QStringList({"one", "two", "three", QString::fromUtf8("fänf")}));
  Write("empty.txt", "");
  // An empty file gives an empty list, while a missing file or a folder gives nullopt, so callers
  // can tell "no lines" from "could not read".
  EXPECT_EQ(ReadTextLines(Path("empty.txt")), QStringList());
  EXPECT_EQ(ReadTextLines(Path("missing.txt")), std::nullopt);
  EXPECT_EQ(ReadTextLines(dir_.path()), std::nullopt);

  ASSERT_TRUE(WriteTextLines(Path("out.txt"), {"a", QString::fromUtf8("ä"), ""}));
  // Every line, the last and empty ones included, ends in CRLF, and "ä" is written as its single
  // Windows-1252 byte.
  EXPECT_EQ(Read(Path("out.txt")), QByteArray("a\r\n\xe4\r\n\r\n"));
  // Replaced whole.
  ASSERT_TRUE(WriteTextLines(Path("out.txt"), {"b"}));
  EXPECT_EQ(Read(Path("out.txt")), QByteArray("b\r\n"));
  // Folders are not created when writing, so a missing folder makes the write fail.
  EXPECT_FALSE(WriteTextLines(Path("no/such/folder/out.txt"), {"b"}));
}

TEST_F(ProjectFilesTest, ResolveFileNameTakesOnlyASingleCaseInsensitiveMatch) {
  Write("Exact.v2", "");
  Write("robot.v2", "");
  Write("twin.v2", "");
  Write("TWIN.v2", "");
  // An exact match is returned unchanged even though the same name exists in no other case.
  EXPECT_EQ(ResolveFileName(Path("Exact.v2")), Path("Exact.v2"));
  // Otherwise a single case-insensitive match is returned with the case it has on disk.
  EXPECT_EQ(ResolveFileName(Path("Robot.V2")), Path("robot.v2"));
  // Two files differ only in case here, so "Twin.v2" matches both and gives no result. The exact
  // "twin.v2" on the next line is still found, because the exact match comes first.
  EXPECT_EQ(ResolveFileName(Path("Twin.v2")), QString());
  EXPECT_EQ(ResolveFileName(Path("twin.v2")), Path("twin.v2"));
  EXPECT_EQ(ResolveFileName(Path("none.v2")), QString());
  EXPECT_EQ(ResolveFileName(Path("nofolder/robot.v2")), QString());
  EXPECT_EQ(ResolveFileName(QString()), QString());
}

TEST_F(ProjectFilesTest, ModuleListsGiveModulesInOrderWithUsedFlags) {
  MakeLibraries();
  TVexaInterfaceList<IVexaModule> modules;
  ReadLibraries(modules);
  // Modules keep list order, system before common, and each "!" sets Used.
  EXPECT_EQ(Summary(modules), QStringList({"1:lcd!", "1:motor", "1:gps", "2:util"}));
  // The backslash in "sub\gps.v2" becomes "/" in the stored path.
  EXPECT_EQ(modules.Get(2)->GetFileName(), Path("lib/sub/gps.v2"));
  EXPECT_EQ(modules.Get(0)->GetProject(), project_);
  EXPECT_TRUE(Errors().isEmpty());

  // The records the modules were made from.
  const std::vector<TModuleRecord> system = ReadModuleList(TModuleKind::System, Path("lib"), {});
  EXPECT_EQ(Summary(system), QStringList({"1:lcd!", "1:motor", "1:gps"}));
  ASSERT_EQ(system.size(), 3u);
  EXPECT_EQ(system[0].FileName, Path("lib/lcd.v2"));
  EXPECT_EQ(system[2].FileName, Path("lib/sub/gps.v2"));
  EXPECT_EQ(system[2].Kind, TModuleKind::System);
  // Taken names only remove entries that clash, so "lcd" and "motor" leave util alone.
  EXPECT_EQ(Summary(ReadModuleList(TModuleKind::Common, Path("user"), {"lcd", "motor"})),
            QStringList("2:util"));
  EXPECT_TRUE(Errors().isEmpty());
}

// The lists shipped beside the program, where the default settings look.
TEST_F(ProjectFilesTest, ShippedModuleListsReadWithoutErrorWithDefaultSettings) {
  // The default settings point below the program folder, so the test only makes sense when the
  // running program's folder is the build's VEXAIDE_PROGRAM_DIR.
  ASSERT_EQ(QDir(ProgramDirectory()).canonicalPath(), QDir(VEXAIDE_PROGRAM_DIR).canonicalPath());
  // Fills options::SystemModulesPath and options::UserCommonModulesPath before they are used
  // below.
  options::ReadOptions();
  TVexaInterfaceList<IVexaModule> modules;
  AddListedModules(TModuleKind::System, options::SystemModulesPath, project_, modules);
  AddListedModules(TModuleKind::Common, options::UserCommonModulesPath, project_, modules);
  EXPECT_TRUE(QFileInfo::exists(options::SystemModulesPath + "/modules.txt"));
  EXPECT_TRUE(QFileInfo::exists(options::UserCommonModulesPath + "/modules.txt"));
  // Errors() is called again only to print the texts when the check fails.
  EXPECT_TRUE(Errors().isEmpty()) << Errors().join("\n").toStdString();
}

TEST_F(ProjectFilesTest, ModuleListErrorsAreReportedAndReadingGoesOn) {
  Write("lib/lcd.v2", "");
  // "x" is a skipped one-character line. "missing.v2" is reported, but the entries after it are
  // still read, so "lcd.v2!" gives a used module.
  Write("lib/modules.txt", "x\nmissing.v2\nlcd.v2!\n");
  Write("user/lcd.v2", "");
  Write("user/clock.v2", "");
  // lcd is already taken by the system list, so the user list's lcd is reported as doubled and
  // left out, while clock still comes in as used.
  Write("user/modules.txt", "lcd.v2\nclock.v2!\n");
  TVexaInterfaceList<IVexaModule> modules;
  ReadLibraries(modules);
  // A folder without modules.txt is reported with the list's full path and adds nothing.
  AddListedModules(TModuleKind::Common, Path("nothing"), project_, modules);
  EXPECT_EQ(Summary(modules), QStringList({"1:lcd!", "2:clock!"}));
  // Errors come in reading order: system list, user list, then the missing folder.
  EXPECT_EQ(Errors(),
            QStringList({
                QString::fromUtf8("Die gemeinsam benutzte Moduldatei \"%1\" existiert nicht!")
                    .arg(Path("lib/missing.v2")),
                QString::fromUtf8("Die Datei gemeinsam benutzter Module \"%1\" enthält das Modul "
                                  "\"%2\" mehr als einmal!")
                    .arg(Path("user/modules.txt"), Path("user/lcd.v2")),
                QString::fromUtf8("Die Datei gemeinsam benutzter Module \"%1\" existiert nicht!")
                    .arg(Path("nothing/modules.txt")),
            }));
}

TEST_F(ProjectFilesTest, UnreadableModuleListIsReportedWithNoModules) {
  Write("lib/lcd.v2", "");
  const QString list = Path("lib/modules.txt");
  // A file that opens but cannot be read, whoever runs the test.
  ASSERT_TRUE(QFile::link("/proc/self/mem", list));
  // The test is skipped where the link does not behave like that, so it never checks a readable
  // file by mistake.
  if (QFile file(list); !file.open(QIODevice::ReadOnly) || !file.readAll().isEmpty() ||
                        file.error() == QFileDevice::NoError)
    GTEST_SKIP() << "no unreadable file here";
  TVexaInterfaceList<IVexaModule> modules;
  AddListedModules(TModuleKind::System, Path("lib"), project_, modules);
  // A list that fails mid-read adds no modules at all and gives one read error naming the list.
  EXPECT_EQ(modules.Count(), 0);
  EXPECT_EQ(Errors(),
            QStringList(
                QString::fromUtf8("Fehler beim Lesen der Datei gemeinsam benutzter Module \"%1\"!")
                    .arg(list)));

  // Clears the list error so that Errors() below shows only the project file's error.
  dialogs_->calls.clear();
  const QString project = Path("lib/demo.v2p");
  ASSERT_TRUE(QFile::link("/proc/self/mem", project));
  // An unreadable project file gives no records and its own read error.
  EXPECT_TRUE(ReadV2ProjectFile(project, {}).Modules.empty());
  EXPECT_EQ(
      Errors(),
      QStringList(QString::fromUtf8("Fehler beim Lesen der Projektdatei \"%1\"!").arg(project)));
}

TEST_F(ProjectFilesTest, ProjectFileMarksLibraryModulesAndAddsProjectModules) {
  MakeLibraries();
  Write("prj/robot.v2", "");
  Write("prj/Main.v2", "");
  Write("prj/sub/Other.v2", "");
  Write("elsewhere/far.v2", "");
  // Library lines give only a name after "system::" or "COMMON::", in any case. The folder in the
  // COMMON line is not looked at; only the name "util" counts. Project lines are relative to the
  // project file's folder, may use a backslash, or are absolute.
  const QString project = Write("prj/demo.v2p",
                                "// project\r\n"
                                "system::Motor.V2\r\n"
                                "COMMON::C:\\Vexa\\UserLib\\Util.v2\r\n"
                                "\r\n"
                                "Robot.V2\r\n"
                                "Main.v2\r\n"
                                "sub\\Other.v2\r\n" +
                                    Path("elsewhere/far.v2").toUtf8() + "\n");
  TVexaInterfaceList<IVexaModule> modules;
  ReadLibraries(modules);
  // Used flags come from the project file alone: lcd, used by the system list, becomes unused
  // because the file does not name it. Project modules are appended after the library modules, all
  // used.
  ApplyV2ProjectFile(project, project_, modules);
  EXPECT_TRUE(Errors().isEmpty()) << Errors().join("\n").toStdString();
  // lcd is used in a new project only: the project file does not name it.
  EXPECT_EQ(Summary(modules), QStringList({"1:lcd", "1:motor!", "1:gps", "2:util!", "0:robot!",
                                           "0:main!", "0:other!", "0:far!"}));
  // The path keeps its case; a name written on Windows finds its file.
  EXPECT_EQ(modules.Get(4)->GetFileName(), Path("prj/robot.v2"));
  EXPECT_EQ(modules.Get(5)->GetFileName(), Path("prj/Main.v2"));
  EXPECT_EQ(modules.Get(6)->GetFileName(), Path("prj/sub/Other.v2"));
  EXPECT_EQ(modules.Get(7)->GetFileName(), Path("elsewhere/far.v2"));

  // The records behind it: the known modules it uses and its own, in order.
  const TV2ProjectFileRecords records = ReadV2ProjectFile(project, {"lcd", "motor", "gps", "util"});
  EXPECT_EQ(records.UsedNames, QStringList({"motor", "util"}));
  EXPECT_EQ(Summary(records.Modules), QStringList({"0:robot!", "0:main!", "0:other!", "0:far!"}));
  ASSERT_EQ(records.Modules.size(), 4u);
  EXPECT_EQ(records.Modules[0].FileName, Path("prj/robot.v2"));
  EXPECT_EQ(records.Modules[3].FileName, Path("elsewhere/far.v2"));
  EXPECT_TRUE(Errors().isEmpty());
}

// Names count as taken whether they were known before or read earlier in the
// same file; a library line naming a module the file added is no error.
TEST_F(ProjectFilesTest, NamesReadEarlierInTheSameFileCount) {
  Write("lib/lcd.v2", "");
  Write("lib/Clock.v2", "");
  Write("lib/modules.txt", "lcd.v2\nclock.v2!\nLCD.v2\n");
  // "clock" is already known, so "clock.v2!" is reported as doubled. Its path shows the case on
  // disk, so the file is resolved before the name is checked. "LCD.v2" clashes with lcd read two
  // lines earlier, so only an unused lcd remains.
  EXPECT_EQ(Summary(ReadModuleList(TModuleKind::System, Path("lib"), {"clock"})),
            QStringList("1:lcd"));
  EXPECT_EQ(Errors(), QStringList({
                          QString::fromUtf8("Die Datei gemeinsam benutzter Module \"%1\" enthält "
                                            "das Modul \"%2\" mehr als einmal!")
                              .arg(Path("lib/modules.txt"), Path("lib/Clock.v2")),
                          QString::fromUtf8("Die Datei gemeinsam benutzter Module \"%1\" enthält "
                                            "das Modul \"%2\" mehr als einmal!")
                              .arg(Path("lib/modules.txt"), Path("lib/lcd.v2")),
                      }));

  dialogs_->calls.clear();
  Write("prj/robot.v2", "");
  const QString project =
      Write("prj/demo.v2p", "robot.v2\nSYSTEM::robot.v2\nrobot.v2\nCOMMON::lcd.v2\n");
  const TV2ProjectFileRecords records = ReadV2ProjectFile(project, {"lcd"});
  EXPECT_EQ(records.UsedNames, QStringList("lcd"));
  EXPECT_EQ(Summary(records.Modules), QStringList("0:robot!"));
  EXPECT_EQ(Errors(),
            QStringList(QString::fromUtf8("Das Projekt enthält bereits ein Modul \"robot\"!")));

  // Through the module list: the library line leaves the project module used.
  dialogs_->calls.clear();
  TVexaInterfaceList<IVexaModule> modules;
  // lcd is made Common and used, so the project line COMMON::lcd.v2 keeps it used.
  modules.Add(TVexaV2Module::Create(project_, true, TModuleKind::Common, Path("lib/lcd.v2")));
  ApplyV2ProjectFile(project, project_, modules);
  EXPECT_EQ(Summary(modules), QStringList({"2:lcd!", "0:robot!"}));
  // Only the doubled robot line is reported, as in the records reading above.
  EXPECT_EQ(Errors().size(), 1);
}

TEST_F(ProjectFilesTest, ProjectFileErrorsLeaveTheLineOut) {
  MakeLibraries();
  Write("prj/robot.v2", "");
  Write("prj/lcd.v2", "");
  Write("prj/twin.v2", "");
  Write("prj/TWIN.v2", "");
  const QString project =
      Write("prj/demo.v2p", "SYSTEM::gone.v2\nrobot.v2\nROBOT.v2\nlcd.v2\nnothere.v2\nTwin.v2\n");
  TVexaInterfaceList<IVexaModule> modules;
  ReadLibraries(modules);
  ApplyV2ProjectFile(project, project_, modules);
  EXPECT_EQ(Summary(modules), QStringList({"1:lcd", "1:motor", "1:gps", "2:util", "0:robot!"}));
  EXPECT_EQ(Errors(), QStringList({
                          QString::fromUtf8("Das Projekt verweist auf das nicht existierende "
                                            "gemeinsam benutzte Modul \"gone.v2\"!"),
                          QString::fromUtf8("Das Projekt enthält bereits ein Modul \"robot\"!"),
                          QString::fromUtf8("Das Projekt enthält bereits ein Modul \"lcd\"!"),
                          QString::fromUtf8("Das Projekt verweist auf das nicht existierende "
                                            "Modul \"%1\"!")
                              .arg(Path("prj/nothere.v2")),
                          QString::fromUtf8("Das Projekt verweist auf das nicht existierende "
                                            "Modul \"%1\"!")
                              .arg(Path("prj/Twin.v2")),
                      }));
}

TEST_F(ProjectFilesTest, MissingProjectFileIsReportedAndLeavesEveryModuleUnused) {
  MakeLibraries();
  TVexaInterfaceList<IVexaModule> modules;
  ReadLibraries(modules);
  // A missing project file counts as a read error, and the modules are still all set unused.
  ApplyV2ProjectFile(Path("prj/none.v2p"), project_, modules);
  EXPECT_EQ(Summary(modules), QStringList({"1:lcd", "1:motor", "1:gps", "2:util"}));
  EXPECT_EQ(Errors(), QStringList(QString::fromUtf8("Fehler beim Lesen der Projektdatei \"%1\"!")
                                      .arg(Path("prj/none.v2p"))));
}

TEST_F(ProjectFilesTest, ProjectFileWritesUsedModulesOnlyAndReadsBackTheSame) {
  MakeLibraries();
  Write("prj/robot.v2", "");
  Write("elsewhere/far.v2", "");
  TVexaInterfaceList<IVexaModule> modules;
  ReadLibraries(modules);
  modules.Get(1)->SetUsed(true);   // motor
  modules.Get(3)->SetUsed(true);   // util
  modules.Get(0)->SetUsed(false);  // lcd: unused, stays in the list, not written
  modules.Add(TVexaV2Module::Create(project_, true, TModuleKind::Project, Path("prj/robot.v2")));
  modules.Add(
      TVexaV2Module::Create(project_, true, TModuleKind::Project, Path("elsewhere/far.v2")));
  const QString project = Path("prj/demo.v2p");
  ASSERT_TRUE(WriteV2ProjectFile(project, modules));
  // Only used modules are written, each line ending in CRLF. Library modules get an upper-case
  // SYSTEM:: or COMMON:: prefix and their file name. Project modules inside the project's folder
  // are written relative to it, and others with their full path.
  EXPECT_EQ(Read(project), "SYSTEM::motor.v2\r\nCOMMON::util.v2\r\nrobot.v2\r\n" +
                               Path("elsewhere/far.v2").toUtf8() + "\r\n");

  TVexaInterfaceList<IVexaModule> again;
  ReadLibraries(again);
  ApplyV2ProjectFile(project, project_, again);
  // Reading the written file back onto freshly read libraries gives the same kinds, names, order
  // and used flags.
  EXPECT_EQ(Summary(again), Summary(modules));
  EXPECT_EQ(again.Get(4)->GetFileName(), Path("prj/robot.v2"));
  EXPECT_TRUE(Errors().isEmpty());
}

TEST_F(ProjectFilesTest, FailedProjectFileWriteIsReportedAndKeepsNoFile) {
  TVexaInterfaceList<IVexaModule> modules;
  modules.Add(TVexaV2Module::Create(project_, true, TModuleKind::Project, Path("a.v2")));
  const QString project = Path("missing/demo.v2p");
  // The missing folder is not created; the write fails, leaves no file and shows a write error.
  EXPECT_FALSE(WriteV2ProjectFile(project, modules));
  EXPECT_FALSE(QFile::exists(project));
  EXPECT_EQ(Errors(),
            QStringList(
                QString::fromUtf8("Fehler beim Schreiben der Projektdatei \"%1\"!").arg(project)));
}

// Writes that do not fit whole count as failed and keep the old file byte for
// byte; the state file goes. No temporary file stays behind.
TEST_F(ProjectFilesTest, WritesThatDoNotFitKeepTheOldFileAndDropTheStateFile) {
  const QString module = Write("a.v2", "old\r\n");
  const QString project = Write("demo.v2p", "old\r\n");
  Write("demo.v2p.ide", "old");
  TVexaInterfaceList<IVexaModule> modules;
  // 600 modules make the project file, and 2000 lines make the state file, larger than the
  // 4096-byte limit given below, as the 10000 bytes do for the module file.
  for (int i = 0; i < 600; ++i)
    modules.Add(TVexaV2Module::Create(project_, true, TModuleKind::Project,
                                      Path(QString("module%1.v2").arg(i))));
  // One breakpoint record for main, with no lines yet, and no watches.
  TProjectState state{{{"main", {}}}, {}};
  for (int line = 1; line <= 2000; ++line) state.Breakpoints[0].Lines.push_back(line);

  const int written = test::RunWithFileSizeLimit(4096, [&] {
    const bool text = WriteWholeFile(module, QByteArray(10000, 'x'));
    const bool list = WriteV2ProjectFile(project, modules);
    WriteStateFile(project, false, state);
    // Bit 1 records the module write and bit 2 the project write. The state write returns nothing;
    // only the folder listing shows its outcome.
    return (text ? 1 : 0) | (list ? 2 : 0);
  });
  EXPECT_EQ(written, 0);
  EXPECT_EQ(Read(module), "old\r\n");
  EXPECT_EQ(Read(project), "old\r\n");
  // Hidden entries are listed too, so a leftover temporary file would show. The state file is
  // missing from the list, so a failed state write removes the old one.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
            (QStringList{"a.v2", "demo.v2p"}));
}

// The state file of a V2 project with breakpoints in main (3, 10) and lcd (1)
// and the watches main.x (hexadecimal) and count (decimal), byte by byte.
const QByteArray kV2State(
    "\x01"              // breakpoints
    "\x04\x00\x00\x00"  // name length 4
    "main"              //
    "\x02\x00\x00\x00"  // 2 lines
    "\x03\x00\x00\x00"  // 3
    "\x0a\x00\x00\x00"  // 10
    "\x01"              // breakpoints
    "\x03\x00\x00\x00"  // name length 3
    "lcd"               //
    "\x01\x00\x00\x00"  // 1 line
    "\x01\x00\x00\x00"  // 1
    "\x02"              // watches
    "\x02\x00\x00\x00"  // 2 watches
    "\x06\x00\x00\x00"  // name length 6
    "main.x"            //
    "\x01\x00\x00\x00"  // hexadecimal
    "\x05\x00\x00\x00"  // name length 5
    "count"             //
    "\x00\x00\x00\x00"  // decimal
    "\x00",             // end
    1 + 4 + 4 + 4 + 8 + 1 + 4 + 3 + 4 + 4 + 1 + 4 + 4 + 6 + 4 + 4 + 5 + 4 + 1);

// A VXBasic project: breakpoints 2 and 300, the watch A in binary.
const QByteArray kBasicState(
    "\x01"
    "\x02\x00\x00\x00"
    "\x02\x00\x00\x00"
    "\x2c\x01\x00\x00"
    "\x02"
    "\x01\x00\x00\x00"
    "\x01\x00\x00\x00"
    "A"
    "\x02\x00\x00\x00"
    "\x00",
    1 + 4 + 8 + 1 + 4 + 4 + 1 + 4 + 1);

// What reading a state file did, in order.
struct TStateLog {
  // Each callback call in order, as "toggle <module> <line>" or "watch <name>".
  QStringList calls;
  // One watch object per name, so a later format for the same name lands on the same object and
  // tests can check its final format.
  std::map<QString, Ref<IVexaWatch>> watches;

  // SingleModule selects the layout whose breakpoint records carry no module name. The toggle
  // callback then gets an empty module, which is why the expected texts read "toggle  2" with two
  // spaces.
  void Read(const QString& ProjectFile, bool SingleModule) {
    ReadStateFile(
        ProjectFile, SingleModule,
        [this](const QString& Module, int Line) {
          calls << QString("toggle %1 %2").arg(Module).arg(Line);
        },
        [this](const QString& Name) {
          calls << "watch " + Name;
          Ref<IVexaWatch>& watch = watches[Name];
          // Made only on the first call for a name; later calls for that name return the same
          // object.
          if (!watch) watch = std::make_shared<TVexaV2Watch>(Name);
          return watch;
        });
  }
};

TEST_F(ProjectFilesTest, StateFileBytesAreExactlyTheLayout) {
  TProjectState v2;
  // The "empty" module has no lines and is left out; kV2State holds only main and lcd.
  v2.Breakpoints = {{"main", {3, 10}}, {"empty", {}}, {"lcd", {1}}};
  v2.Watches = {{"main.x", TWatchFormat::Hex}, {"count", TWatchFormat::Decimal}};
  EXPECT_EQ(StateFileBytes(false, v2), kV2State);

  TProjectState basic;
  basic.Breakpoints = {{"", {2, 300}}};
  basic.Watches = {{"A", TWatchFormat::Binary}};
  // In the single-module layout the empty module name is not written, only the lines.
  EXPECT_EQ(StateFileBytes(true, basic), kBasicState);

  // With no breakpoints or watches, only the end byte is written, in both layouts.
  EXPECT_EQ(StateFileBytes(false, {}), QByteArray(1, '\0'));
  EXPECT_EQ(StateFileBytes(true, {}), QByteArray(1, '\0'));

  const QString project = Path("robot.v2p");
  WriteStateFile(project, false, v2);
  EXPECT_EQ(Read(Path("robot.v2p.ide")), kV2State);
  // An empty state still writes the one end byte, replacing the earlier file rather than removing
  // it.
  WriteStateFile(project, false, {});
  EXPECT_EQ(Read(Path("robot.v2p.ide")), QByteArray(1, '\0'));
}

TEST_F(ProjectFilesTest, StateFileRoundTripFromRealModulesAndWatches) {
  Write("prj/main.v2", "");
  Write("prj/lcd.v2", "");
  TVexaInterfaceList<IVexaModule> modules;
  auto lcd = TVexaV2Module::Create(project_, true, TModuleKind::System, Path("prj/lcd.v2"));
  auto none = TVexaV2Module::Create(project_, true, TModuleKind::Project, Path("prj/none.v2"));
  auto main = TVexaV2Module::Create(project_, true, TModuleKind::Project, Path("prj/main.v2"));
  modules.Add(main);
  modules.Add(none);
  modules.Add(lcd);
  // Toggled as 10 then 3, but kV2State holds 3 then 10, so the collected lines come out in
  // ascending order.
  main->ToggleBreakpoint(10);
  main->ToggleBreakpoint(3);
  lcd->ToggleBreakpoint(1);
  TVexaInterfaceList<IVexaWatch> watches;
  auto x = std::make_shared<TVexaV2Watch>("main.x");
  x->SetFormat(TWatchFormat::Hex);
  watches.Add(x);
  watches.Add(std::make_shared<TVexaV2Watch>("count"));

  const QString project = Path("prj/demo.v2p");
  // "none" has no breakpoints and is left out. main comes before lcd, as in the module list.
  WriteStateFile(project, false, CollectProjectState(modules, watches));
  EXPECT_EQ(Read(StateFileName(project)), kV2State);

  TStateLog log;
  log.Read(project, false);
  // Toggles come in file order, then one watch call per watch. The stored formats are applied to
  // the objects the watch callback returns.
  EXPECT_EQ(log.calls, QStringList({"toggle main 3", "toggle main 10", "toggle lcd 1",
                                    "watch main.x", "watch count"}));
  EXPECT_EQ(log.watches["main.x"]->GetFormat(), TWatchFormat::Hex);
  EXPECT_EQ(log.watches["count"]->GetFormat(), TWatchFormat::Decimal);

  Write("b/test.bas.ide", kBasicState);
  TStateLog basic;
  basic.Read(Path("b/test.bas"), true);
  // In the single-module layout, each toggle gets an empty module name.
  EXPECT_EQ(basic.calls, QStringList({"toggle  2", "toggle  300", "watch A"}));
  EXPECT_EQ(basic.watches["A"]->GetFormat(), TWatchFormat::Binary);
}

TEST_F(ProjectFilesTest, StateFileAbsentOrUntitledReadsNothing) {
  TStateLog log;
  log.Read(Path("none.v2p"), false);
  // An empty project name, as for a project not yet saved, reads nothing and gives no error.
  log.Read(QString(), false);
  EXPECT_TRUE(log.calls.isEmpty());
  // Nor is a state file written for an empty project name, so the folder stays empty.
  WriteStateFile(QString(), false, {{{"main", {1}}}, {}});
  EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(Errors().isEmpty());
}

TEST_F(ProjectFilesTest, DoubledBreakpointLineIsToggledOff) {
  Write("p.v2p.ide", QByteArray("\x01\x04\x00\x00\x00main\x03\x00\x00\x00"
                                "\x05\x00\x00\x00\x07\x00\x00\x00\x05\x00\x00\x00\x00",
                                1 + 4 + 4 + 4 + 12 + 1));
  TVexaLineNumberList lines;
  ReadStateFile(
      Path("p.v2p"), false, [&](const QString&, int Line) { lines.Toggle(Line); },
      [](const QString&) { return Ref<IVexaWatch>(); });
  EXPECT_EQ(lines.Count(), 1);
  EXPECT_EQ(lines.Get(0), 7);
}

TEST_F(ProjectFilesTest, TruncatedStateFileKeepsWhatWasReadBeforeTheCut) {
  TStateLog full;
  Write("full.v2p.ide", kV2State);
  full.Read(Path("full.v2p"), false);
  ASSERT_EQ(full.calls.size(), 5);
  // Every cut gives a prefix of the full reading, and the reading reaches the
  // last record whole only when nothing of it is missing.
  for (int cut = 0; cut < kV2State.size(); ++cut) {
    Write("cut.v2p.ide", kV2State.left(cut));
    TStateLog log;
    log.Read(Path("cut.v2p"), false);
    ASSERT_LE(log.calls.size(), full.calls.size()) << cut;
    EXPECT_EQ(log.calls, full.calls.mid(0, log.calls.size())) << cut;
  }
  // Cut inside the lcd record: main's breakpoints stay.
  Write("cut.v2p.ide", kV2State.left(1 + 4 + 4 + 4 + 8 + 1 + 4 + 2));
  TStateLog log;
  log.Read(Path("cut.v2p"), false);
  EXPECT_EQ(log.calls, QStringList({"toggle main 3", "toggle main 10"}));
  // Cut in the second watch's format: the first watch keeps its format.
  Write("cut.v2p.ide", kV2State.left(kV2State.size() - 3));
  TStateLog watches;
  watches.Read(Path("cut.v2p"), false);
  EXPECT_EQ(watches.calls, full.calls);
  EXPECT_EQ(watches.watches["main.x"]->GetFormat(), TWatchFormat::Hex);
}

TEST_F(ProjectFilesTest, OversizedLengthsAndCountsStopReadingQuietly) {
  const QByteArray good("\x01\x01\x00\x00\x00m\x01\x00\x00\x00\x02\x00\x00\x00", 14);
  const QByteArray tails[] = {
      QByteArray("\x01\xff\xff\xff\x7f", 5) + "x",                              // name length
      QByteArray("\x01\x01\x00\x00\x00n\xff\xff\xff\x7f\x01\x00\x00\x00", 14),  // line count
      QByteArray("\x01\x01\x00\x00\x00n\xfe\xff\xff\xff", 10),                  // negative count
      QByteArray("\x02\xff\xff\xff\x7f\x01\x00\x00\x00y", 10),                  // watch count
      QByteArray("\x02\x01\x00\x00\x00\xff\xff\xff\x7f", 9),                    // watch name length
      QByteArray("\x01\x01\x10\x00\x00", 5) + QByteArray(0x1001, 'z'),          // name beyond bound
      QByteArray("\x07\x01\x00\x00\x00n\x01\x00\x00\x00\x05\x00\x00\x00", 14),  // unknown tag
  };
  for (const QByteArray& tail : tails) {
    // Each bad tail sits between two good records. Only the first record's toggle is expected, so
    // reading stops at the bad tail and the second good record is never reached.
    Write("big.v2p.ide", good + tail + good);
    TStateLog log;
    log.Read(Path("big.v2p"), false);
    EXPECT_EQ(log.calls, QStringList("toggle m 2")) << tail.toHex().toStdString();
  }
}

TEST_F(ProjectFilesTest, EmptyNamesAndBadFormatsAreSkipped) {
  // A breakpoint record with name length 0 reads nothing more; a watch entry
  // with length 0 neither; a format of 3 is not applied.
  Write("s.v2p.ide", QByteArray("\x01\x00\x00\x00\x00"
                                "\x02\x03\x00\x00\x00"
                                "\x00\x00\x00\x00"
                                "\x01\x00\x00\x00q\x03\x00\x00\x00"
                                "\x01\x00\x00\x00r\x02\x00\x00\x00"
                                "\x01\x01\x00\x00\x00m\x01\x00\x00\x00\x04\x00\x00\x00\x00",
                                5 + 5 + 4 + 9 + 9 + 15));
  TStateLog log;
  log.Read(Path("s.v2p"), false);
  EXPECT_EQ(log.calls, QStringList({"watch q", "watch r", "toggle m 4"}));
  EXPECT_EQ(log.watches["q"]->GetFormat(), TWatchFormat::Decimal);
  EXPECT_EQ(log.watches["r"]->GetFormat(), TWatchFormat::Binary);
}

TEST_F(ProjectFilesTest, NamesStartingWithBomBytesKeepThem) {
  // A module and a watch named by EF BB BF alone, then a record that follows.
  const QByteArray breakpoints("\x01\x03\x00\x00\x00\xef\xbb\xbf\x01\x00\x00\x00\x05\x00\x00\x00",
                               16);
  const QByteArray watches("\x02\x01\x00\x00\x00\x03\x00\x00\x00\xef\xbb\xbf\x01\x00\x00\x00", 16);
  const QByteArray after("\x01\x01\x00\x00\x00m\x01\x00\x00\x00\x04\x00\x00\x00\x00", 15);
  // U+FEFF, whose UTF-8 bytes are EF BB BF.
  const QString bom(QChar(0xFEFF));

  // The writer gives these bytes for such names, so they read back as written.
  TProjectState state;
  state.Breakpoints = {{bom, {5}}};
  state.Watches = {{bom, TWatchFormat::Hex}};
  // The writer stores the name's UTF-8 bytes as they are, with nothing added or removed.
  EXPECT_EQ(StateFileBytes(false, state), breakpoints + watches + QByteArray(1, '\0'));

  Write("b.v2p.ide", breakpoints + watches + after);
  TStateLog log;
  log.Read(Path("b.v2p"), false);
  // A name made only of those three bytes is kept as one character, not removed as a byte-order
  // mark, and the reader stays in step for the record after it.
  EXPECT_EQ(log.calls, QStringList({"toggle " + bom + " 5", "watch " + bom, "toggle m 4"}));
  ASSERT_TRUE(log.watches[bom]);
  EXPECT_EQ(log.watches[bom]->GetFormat(), TWatchFormat::Hex);

  // A longer name and the VXBasic layout keep the bytes too.
  Write("c.bas.ide", QByteArray("\x02\x01\x00\x00\x00\x04\x00\x00\x00\xef\xbb\xbf"
                                "x\x02\x00\x00\x00\x01\x01\x00\x00\x00\x04\x00\x00\x00\x00",
                                5 + 4 + 4 + 4 + 1 + 8 + 1));
  TStateLog basic;
  basic.Read(Path("c.bas"), true);
  // In the single-module layout a watch name starting with those bytes keeps them as well, and the
  // following breakpoint record is read.
  EXPECT_EQ(basic.calls, QStringList({"watch " + bom + "x", "toggle  4"}));
  ASSERT_TRUE(basic.watches[bom + "x"]);
  EXPECT_EQ(basic.watches[bom + "x"]->GetFormat(), TWatchFormat::Binary);
}

TEST_F(ProjectFilesTest, AFormatOutOfRangeLeavesTheWatchsFormatAsItWas) {
  // Formats -1, 3 and 0x7FFFFFFF for one watch already shown in hex, then 0.
  Write("f.v2p.ide", QByteArray("\x02\x04\x00\x00\x00"
                                "\x01\x00\x00\x00w\xff\xff\xff\xff"
                                "\x01\x00\x00\x00w\x03\x00\x00\x00"
                                "\x01\x00\x00\x00w\xff\xff\xff\x7f"
                                "\x01\x00\x00\x00v\x00\x00\x00\x00\x00",
                                5 + 4 * 9 + 1));
  auto w = std::make_shared<TVexaV2Watch>("w");
  auto v = std::make_shared<TVexaV2Watch>("v");
  w->SetFormat(TWatchFormat::Hex);
  v->SetFormat(TWatchFormat::Binary);
  std::vector<TWatchFormat> seen;
  ReadStateFile(
      Path("f.v2p"), false, [](const QString&, int) {},
      [&](const QString& Name) -> Ref<IVexaWatch> {
        // Records w's format each time a watch is asked for, before the format read for that entry
        // is applied.
        seen.push_back(w->GetFormat());
        // The first three entries name w, and the last names v.
        return Name == "w" ? w : v;
      });
  // w was set to Hex; formats -1, 3 and 0x7FFFFFFF all leave it Hex, and it is still Hex when v is
  // asked for.
  EXPECT_EQ(seen, std::vector<TWatchFormat>(4, TWatchFormat::Hex));
  EXPECT_EQ(w->GetFormat(), TWatchFormat::Hex);
  // v started as Binary, and the stored 0 makes it Decimal, so an in-range format is still applied
  // after the bad ones.
  EXPECT_EQ(v->GetFormat(), TWatchFormat::Decimal);
}

}  // namespace
}  // namespace vexa::ide
