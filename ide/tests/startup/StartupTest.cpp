/*
 * Tests RunIDE's start-up and shut-down order and the helpers beside it: the splash switch parser,
 * Qt translation loading, the exit-after-first-paint variable and the user data folder.
 * StartupOrder replaces the hooks with ones that append a name to gTrace. It also installs mocks
 * whose destructors append too, so the recorded order shows which steps ran and when each object
 * was released. The application hook sets a German numeric locale, and the services hook records
 * the locale and font size it sees. This checks the state the services start in.
 */
#include "model/startup/Startup.h"

#include "FakeDialogs.h"
#include "MockIntfs.h"
#include "ProgramArgs.h"
#include "TempSettings.h"
#include "model/core/Helpers.h"
#include "model/core/Services.h"
#include "model/settings/Options.h"
#include "model/settings/Settings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vexa::ide {
namespace {

// Log of start-up and shut-down events in the order they happened; cleared in each StartupOrder
// SetUp.
std::vector<std::string> gTrace;

class TracedApp : public QCoreApplication {
 public:
  TracedApp(int& argc, char** argv) : QCoreApplication(argc, argv) {}
  // The text tells whether VexaIDE or CurrentSimulator was still set when the application went, so
  // the trace shows whether the services were released before it.
  ~TracedApp() override {
    gTrace.push_back(VexaIDE || CurrentSimulator ? "application deleted with services"
                                                 : "application deleted");
  }
};

class TracedWindow : public QObject {
 public:
  // The text tells whether the window went while the IDE service still existed.
  ~TracedWindow() override {
    gTrace.push_back(VexaIDE ? "window deleted" : "window deleted after the services");
    // Changed options are written after the window is gone.
    options::EditorFontSize = 17;
  }
};

// Wraps a NiceMock so its destruction shows up in gTrace under the given name; the order of these
// entries shows the order in which the services lost their last reference.
template <class Mock>
struct Released : testing::NiceMock<Mock> {
  explicit Released(std::string name) : name_(std::move(name)) {}
  ~Released() override { gTrace.push_back(name_ + " released"); }
  std::string name_;
};

using Args = test::TProgramArgs;

class StartupOrder : public testing::Test {
 protected:
  void SetUp() override { gTrace.clear(); }
  void TearDown() override {
    // Puts the C library locale back to C, since the application hook in Traced sets LC_NUMERIC to
    // German and the process would otherwise keep it.
    std::setlocale(LC_ALL, "C");
    ReleaseServices();
  }

  TStartupHooks Traced() {
    TStartupHooks hooks;
    hooks.CreateApplication = [this](int& argc, char** argv) {
      gTrace.push_back("application");
      // The application object takes the user's locale, as a QApplication does.
      germanNumbers = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
      return std::make_unique<TracedApp>(argc, argv);
    };
    hooks.RegisterServices = [this] {
      gTrace.push_back("services");
      // Passing nullptr queries the numeric locale without changing it.
      numericLocaleAtServices = std::setlocale(LC_NUMERIC, nullptr);
      fontSizeAtServices = options::EditorFontSize;
      // Both services are Released mocks so their release is traced.
      CurrentSimulator = std::make_shared<Released<test::MockVexaSimulator>>("simulator");
      MessageView = std::make_shared<Released<test::MockMessageView>>("message view");
    };
    hooks.ShowSplash = [] { gTrace.push_back("splash"); };
    hooks.CreateMainWindow = []() -> std::unique_ptr<QObject> {
      gTrace.push_back("main window");
      VexaIDE = std::make_shared<Released<test::MockVexaIDE>>("IDE");
      return std::make_unique<TracedWindow>();
    };
    hooks.RunEventLoop = [] {
      gTrace.push_back("event loop");
      // 5 checks that RunIDE passes the event loop's result on as its own.
      return 5;
    };
    return hooks;
  }

  // Filled in by the hooks during a run and checked after RunIDE returns.
  bool germanNumbers = false;
  std::string numericLocaleAtServices;
  int fontSizeAtServices = 0;
};

// Steps run application, services, splash, main window, loop. Shut-down deletes the window first,
// then releases the services, and deletes the application last with no services left.
TEST_F(StartupOrder, RunsEachStepInTurnAndEndsInReverse) {
  test::TTempSettings temp;
  // 13 is stored and released before the run, so RegisterServices seeing 13 shows the options were
  // read from the file before the services.
  settings::WriteInteger("Editor", "EditorFontSize", 13);
  settings::ReleaseSettings();
  Args args({"vexaide"});

  EXPECT_EQ(RunIDE(args.count, args.pointers.data(), Traced()), 5);

  const std::vector<std::string> expected = {"application",
                                             "services",
                                             "splash",
                                             "main window",
                                             "event loop",
                                             "window deleted",
                                             "simulator released",
                                             "message view released",
                                             "IDE released",
                                             "application deleted"};
  EXPECT_EQ(gTrace, expected);
  // Services start with the C numeric locale even though the application hook set a German one.
  EXPECT_EQ(numericLocaleAtServices, "C") << "German numbers in effect: " << germanNumbers;
  EXPECT_EQ(fontSizeAtServices, 13) << "options are read before the services";
  // 17 was set in the window's destructor, so the write-back happens after the window is gone.
  EXPECT_EQ(temp.File()->value("1.0/Editor/EditorFontSize").toString(), "17");
}

// Settings that cannot be written at the end are said after the window has
// gone, before the services go.
TEST_F(StartupOrder, SettingsThatCannotBeWrittenAtTheEndAreSaid) {
  // Logs errors into gTrace, so the message takes its place in the shut-down order.
  struct TTracedDialogs : test::TFakeDialogs {
    void ShowError(const QString& Text) override { gTrace.push_back(Text.toStdString()); }
  };
  test::TTempSettings temp;
  // A plain file is put at the temporary path, so a settings file beneath it cannot be created.
  QFile file(temp.Path());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const QString unwritable = temp.Path() + "/settings.ini";
  settings::SetSettingsFile(unwritable);
  SetDialogs(std::make_shared<TTracedDialogs>());
  Args args({"vexaide"});

  RunIDE(args.count, args.pointers.data(), Traced());

  const std::vector<std::string> expected = {
      "window deleted",
      "Die Einstellungen konnten nicht gespeichert werden: \"" + unwritable.toStdString() + "\"",
      "simulator released"};
  // Entries 5 to 7 follow the five start steps: the window deletion, the error, and the first
  // service release.
  ASSERT_GE(gTrace.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(gTrace.begin() + 5, gTrace.begin() + 8), expected);
}

// With -NOSPLASH the splash step is gone and the other steps keep their order; the project
// argument does not change this.
TEST_F(StartupOrder, NoSplashSwitchSkipsOnlyTheSplash) {
  test::TTempSettings temp;
  Args args({"vexaide", "-NOSPLASH", "demo.v2p"});
  RunIDE(args.count, args.pointers.data(), Traced());
  const std::vector<std::string> begin(gTrace.begin(), gTrace.begin() + 4);
  const std::vector<std::string> expected = {"application", "services", "main window",
                                             "event loop"};
  EXPECT_EQ(begin, expected);
}

// Qt's own dialog texts are German from the start, before the first window,
// whatever the user's locale.
TEST_F(StartupOrder, QtsOwnTextsAreGermanBeforeTheFirstWindow) {
  // LANG is set to an English locale below, so German answers can only come from translations that
  // start-up loads itself.
  test::TTempSettings temp;
  ::setenv("LANG", "en_US.UTF-8", 1);
  Args args({"vexaide", "-ns"});
  TStartupHooks hooks = Traced();
  QStringList shown;
  // The window hook asks Qt for three of its own texts at the moment the first window would be
  // made.
  hooks.CreateMainWindow = [&]() -> std::unique_ptr<QObject> {
    shown << QCoreApplication::translate("QPlatformTheme", "Cancel")
          << QCoreApplication::translate("QPrintDialog", "Print")
          << QCoreApplication::translate("QFileSystemModel", "Size");
    return std::make_unique<QObject>();
  };
  RunIDE(args.count, args.pointers.data(), hooks);
  ::unsetenv("LANG");
  EXPECT_EQ(shown, QStringList({"Abbrechen", "Drucken", QString::fromUtf8("Größe")}));
}

// Without an application object nothing loads. With one, a folder that is missing or holds no file
// returns false and leaves texts untranslated, while the call without a folder loads German.
TEST(QtTranslations, AMissingTranslationFileChangesNothing) {
  EXPECT_FALSE(LoadQtTranslations(QStringLiteral("/tmp"))) << "no application";
  Args args({"vexaide"});
  QCoreApplication app(args.count, args.pointers.data());
  QTemporaryDir empty;
  EXPECT_FALSE(LoadQtTranslations(empty.path()));
  EXPECT_FALSE(LoadQtTranslations(empty.filePath(QStringLiteral("no/such/dir"))));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
  EXPECT_TRUE(LoadQtTranslations());
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Abbrechen");
}

struct SplashCase {
  std::vector<QString> arguments;  // after the program name
  bool wanted;
};

class SplashSwitch : public testing::TestWithParam<SplashCase> {};

// The program name is put first, since SplashWanted does not look at it.
TEST_P(SplashSwitch, DecidesWhetherTheSplashIsShown) {
  QStringList arguments = {"vexaide"};
  for (const QString& a : GetParam().arguments) arguments << a;
  EXPECT_EQ(SplashWanted(arguments), GetParam().wanted) << arguments.join(' ').toStdString();
}

// Only -ns and -nosplash, in any letter case and any position after the program name, suppress the
// splash. Without the dash, with a slash or with extra letters they do not.
INSTANTIATE_TEST_SUITE_P(CommandLines, SplashSwitch,
                         testing::Values(SplashCase{{}, true}, SplashCase{{"-ns"}, false},
                                         SplashCase{{"-NS"}, false},
                                         SplashCase{{"demo.v2p", "-NoSplash"}, false},
                                         SplashCase{{"-nosplash"}, false}, SplashCase{{"ns"}, true},
                                         SplashCase{{"NoSplash"}, true}, SplashCase{{"-nsx"}, true},
                                         SplashCase{{"/ns"}, true}));

// A list holding only -ns treats it as the program name, so the splash is still wanted.
TEST(SplashSwitchName, TheProgramNameIsNoSwitch) { EXPECT_TRUE(SplashWanted({"-ns"})); }

// A window that counts its paints.
class PaintedWindow : public QWidget {
 public:
  int paints = 0;

 protected:
  // Only counts; draws nothing.
  void paintEvent(QPaintEvent*) override { ++paints; }
};

struct ExitCase {
  const char* name;
  const char* value;  // none: unset
  bool exitsAtPaint;
};

class ExitAfterFirstPaint : public testing::TestWithParam<ExitCase> {
 protected:
  // The variable is removed after each case so it cannot leak into later tests.
  void TearDown() override {
    ::unsetenv(kExitAfterFirstPaintVariable);
    ReleaseServices();
  }
};

// A 1.5 s timer quits the loop and sets timedOut. With the variable at 1 the loop ends at the
// first paint before the timer fires, so timedOut stays false; at 0 or unset the timer ends it.
TEST_P(ExitAfterFirstPaint, EndsTheEventLoopOnlyWhenAsked) {
  test::TTempSettings temp;
  if (GetParam().value)
    ::setenv(kExitAfterFirstPaintVariable, GetParam().value, 1);
  else
    ::unsetenv(kExitAfterFirstPaintVariable);
  Args args({"vexaide", "-ns"});
  PaintedWindow* shown = nullptr;
  int paints = 0;
  bool timedOut = false;
  TStartupHooks hooks;
  // A QApplication is needed so the widget can be shown and painted.
  hooks.CreateApplication = [](int& argc, char** argv) -> std::unique_ptr<QCoreApplication> {
    return std::make_unique<QApplication>(argc, argv);
  };
  hooks.CreateMainWindow = [&]() -> std::unique_ptr<QObject> {
    auto window = std::make_unique<PaintedWindow>();
    window->resize(200, 100);
    window->show();
    shown = window.get();
    QTimer::singleShot(1500, [&] {
      timedOut = true;
      QCoreApplication::quit();
    });
    return window;
  };
  hooks.RunEventLoop = [&] {
    int result = QCoreApplication::exec();
    // Read inside the hook, while the window returned to RunIDE still exists.
    paints = shown->paints;
    return result;
  };
  RunIDE(args.count, args.pointers.data(), hooks);
  EXPECT_GE(paints, 1);
  EXPECT_EQ(timedOut, !GetParam().exitsAtPaint);
}

INSTANTIATE_TEST_SUITE_P(Values, ExitAfterFirstPaint,
                         testing::Values(ExitCase{"Set", "1", true}, ExitCase{"Zero", "0", false},
                                         ExitCase{"Unset", nullptr, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Saves XDG_DATA_HOME before each test and restores or removes it afterwards, since the tests
// point it at a temporary folder.
class UserData : public testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_DATA_HOME");
    if (old) saved_ = old;
    hadValue_ = old != nullptr;
  }
  void TearDown() override {
    if (hadValue_)
      ::setenv("XDG_DATA_HOME", saved_.c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
  }
  QTemporaryDir dir;

 private:
  std::string saved_;
  bool hadValue_ = false;
};

// The folder is two subfolders under XDG_DATA_HOME with a trailing slash; the first call creates
// it and the second finds it.
TEST_F(UserData, TheFolderIsMadeOnDemandUnderTheUsersDataFolder) {
  ::setenv("XDG_DATA_HOME", dir.path().toLocal8Bit().constData(), 1);
  const QString expected = dir.path() + "/Dornik Electronic/Vexa IDE/";
  ASSERT_FALSE(QDir(expected).exists());
  EXPECT_EQ(UserDataDirectory(), expected);
  EXPECT_TRUE(QDir(expected).exists());
  EXPECT_EQ(UserDataDirectory(), expected);  // already there
}

// XDG_DATA_HOME points at a file, so no folder can be made below it and an empty string comes
// back.
TEST_F(UserData, AFolderThatCannotBeMadeGivesNone) {
  QFile blocker(dir.path() + "/file");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  ::setenv("XDG_DATA_HOME", blocker.fileName().toLocal8Bit().constData(), 1);
  EXPECT_EQ(UserDataDirectory(), QString());
}

}  // namespace
}  // namespace vexa::ide
