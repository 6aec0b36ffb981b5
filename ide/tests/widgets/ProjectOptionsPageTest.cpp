// The "Projekt" page: background compilation, the delay and its label, and
// the download port as far as the serial layer can open it.
#include "widgets/options/ProjectOptionsPage.h"

#include "TempSettings.h"
#include "TestApp.h"
#include "model/settings/Options.h"
#include "model/workers/SerialPorts.h"

#include <vexa/platform/SerialPort.h>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace vexa::ide {
namespace {

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
 public:
  // Keeps the earlier value only when the variable was set, so the destructor can tell an unset
  // variable from one that was set; the final 1 lets setenv overwrite an existing value.
  ScopedEnv(const char* Name, const std::string& Value) : name_(Name) {
    if (const char* old = std::getenv(Name)) old_ = old;
    ::setenv(Name, Value.c_str(), 1);
  }
  // Puts back the earlier value, or removes the variable, so later tests see the environment as it
  // was before.
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Holds the pointer only, so Name must outlive the object; every caller here passes a string
  // literal.
  const char* name_;
  std::optional<std::string> old_;
};

// A pseudo-terminal whose other end stands in for a serial port.
class Pty {
 public:
  Pty() {
    // grantpt and unlockpt must both succeed before ptsname names the other end; if any step
    // fails, path_ stays empty, and the test checks for that first.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0)
      path_ = ::ptsname(master_);
  }
  ~Pty() {
    if (master_ >= 0) ::close(master_);
  }
  const std::string& Path() const { return path_; }

 private:
  int master_ = -1;
  std::string path_;
};

// Reloading the options in both SetUp and TearDown means values a test writes straight into the
// options globals do not reach the next test; TearDown also resets the default locale, which the
// label test changes.
class ProjectOptionsPage : public testing::Test {
 protected:
  void SetUp() override {
    test::TestApp();
    options::ReadOptions();
  }
  void TearDown() override {
    options::ReadOptions();
    QLocale::setDefault(QLocale::c());
  }
  test::TTempSettings temp;
};

// Port-state provider for the page: Count entries that all name one device with error 0, so a test
// can check and set any port without depending on the devices of the machine it runs on.
std::vector<TSerialPortState> AllPorts(int Count) {
  return std::vector<TSerialPortState>(std::size_t(Count), {"/dev/ttyS9", 0});
}

// The cases give the stored delay in milliseconds, the slider position Load shows and the value
// Apply writes back, which is always the position times 100. For example, 1049 rounds to position
// 10 and is written as 1000, while 1050 rounds up to 11 and becomes 1100. The slider holds the
// position in 2..30: 149 comes out as 2 and is written as 200, and 9999 comes out as 30 and is
// written as 3000.
TEST_F(ProjectOptionsPage, TheDelayLoadsRoundedToTenthsAndIsStoredAsShown) {
  struct Case {
    int stored, position, written;
  } cases[] = {
      {1049, 10, 1000}, {1050, 11, 1100}, {200, 2, 200},
      {3000, 30, 3000}, {149, 2, 200},    {9999, 30, 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Each stored value is run for both languages. The other language's delay is set to 700 to
    // show that Apply writes only the delay of the language the page was built for; the first
    // constructor argument picks BASIC.
    for (bool basic : {false, true}) {
      int& delay =
          basic ? options::BackgroundCompilationDelayBASIC : options::BackgroundCompilationDelayV2;
      int& other =
          basic ? options::BackgroundCompilationDelayV2 : options::BackgroundCompilationDelayBASIC;
      delay = c.stored;
      other = 700;
      TProjectOptionsPage page(basic, nullptr, AllPorts);
      page.Load();
      EXPECT_EQ(page.tbDelay->value(), c.position);
      page.Apply();
      EXPECT_EQ(delay, c.written);
      EXPECT_EQ(other, 700) << "the other language's delay";
    }
  }
}

TEST_F(ProjectOptionsPage, CheckBoxAndPortGoToTheirLanguagesOptions) {
  options::BackgroundCompilationV2 = true;
  options::BackgroundCompilationBASIC = false;
  // Port numbers are 1-based: stored 2 checks rbCOM[1], and checking rbCOM[3] stores 4.
  options::DownloadComV2 = 2;
  options::DownloadComBASIC = 7;
  TProjectOptionsPage v2(false, nullptr, AllPorts);
  TProjectOptionsPage basic(true, nullptr, AllPorts);
  v2.Load();
  basic.Load();
  EXPECT_TRUE(v2.cbBkgndCompilation->isChecked());
  EXPECT_FALSE(basic.cbBkgndCompilation->isChecked());
  EXPECT_TRUE(v2.rbCOM[1]->isChecked());
  EXPECT_TRUE(basic.rbCOM[6]->isChecked());

  v2.cbBkgndCompilation->setChecked(false);
  v2.rbCOM[3]->setChecked(true);
  v2.Apply();
  EXPECT_FALSE(options::BackgroundCompilationV2);
  EXPECT_EQ(options::DownloadComV2, 4);
  EXPECT_FALSE(options::BackgroundCompilationBASIC);
  EXPECT_EQ(options::DownloadComBASIC, 7);
  EXPECT_FALSE(v2.rbCOM[1]->isChecked()) << "one port at a time";
}

// With no provider the page asks the real serial layer, and the environment points COM3 at a path
// that does not exist. No button is checked, so Apply stores -1.
TEST_F(ProjectOptionsPage, AStoredPortThatDoesNotExistLeavesNoneCheckedAndOkStoresMinusOne) {
  ScopedEnv missing("VEXA_COM3", "/nonexistent/vexa-tty");
  options::DownloadComV2 = 3;
  TProjectOptionsPage page(false);
  page.Load();
  EXPECT_FALSE(page.rbCOM[2]->isEnabled());
  for (QRadioButton* port : page.rbCOM)
    EXPECT_FALSE(port->isChecked()) << port->objectName().toStdString();
  page.Apply();
  EXPECT_EQ(options::DownloadComV2, -1);
}

// Each number shows its device beside its button; one that does not open is
// disabled and says why. The serial layer looks in a scratch folder.
TEST_F(ProjectOptionsPage, EachPortShowsItsDeviceAndWhyItCannotBeOpened) {
  Pty pty;
  ASSERT_FALSE(pty.Path().empty());
  QTemporaryDir dev;
  ScopedEnv folder("VEXA_DEV_DIR", dev.path().toStdString());
  // The pty's other end is linked as ttyUSB0 in the scratch folder, so COM3 opens there, while
  // COM1 and COM4 point at devices that the folder does not contain.
  ASSERT_TRUE(QFile::link(QString::fromStdString(pty.Path()), dev.filePath("ttyUSB0")));
  const QString dash = QString::fromUtf8(" – ");
  auto device = [&dev](const char* Name) { return dev.filePath(QString::fromLatin1(Name)); };
  options::DownloadComBASIC = 3;
  {
    TProjectOptionsPage page(true);
    page.Load();
    EXPECT_EQ(page.rbCOM[2]->text(), "COM &3");
    EXPECT_TRUE(page.rbCOM[2]->isEnabled());
    EXPECT_TRUE(page.rbCOM[2]->isChecked());
    EXPECT_EQ(page.lblCOM[2]->text(), device("ttyUSB0"));
    EXPECT_FALSE(page.rbCOM[0]->isEnabled());
    EXPECT_EQ(page.lblCOM[0]->text(), device("ttyS0") + dash + "nicht vorhanden");
    EXPECT_EQ(page.lblCOM[3]->text(), device("ttyS2") + dash + "nicht vorhanden");
  }
  // Holding port 3 open makes it busy. The page is checked without calling Load, so the port
  // states and labels are already filled in when the page is constructed.
  platform::SerialPort holder;
  ASSERT_TRUE(holder.openPort(3));
  TProjectOptionsPage held(true);
  EXPECT_FALSE(held.rbCOM[2]->isEnabled());
  EXPECT_EQ(held.lblCOM[2]->text(), device("ttyUSB0") + dash + "belegt");

  // Refused for permission: the group when it may read and write the device.
  const std::string file = device("ttyUSB1").toStdString();
  // Creates an empty file owned by the effective group with mode 0660. The provider reports EACCES
  // for every port, and the label is expected to name that group.
  std::ofstream{file};
  ASSERT_EQ(::chown(file.c_str(), uid_t(-1), ::getegid()), 0);
  ::chmod(file.c_str(), 0660);
  const group* own = ::getgrgid(::getegid());
  // When the group has no entry, the label is expected to show the numeric id instead.
  const QString group = own ? QString::fromUtf8(own->gr_name) : QString::number(::getegid());
  TProjectOptionsPage refused(true, nullptr, [&file](int Count) {
    return std::vector<TSerialPortState>(std::size_t(Count), {file, EACCES});
  });
  EXPECT_FALSE(refused.rbCOM[0]->isEnabled());
  EXPECT_EQ(refused.lblCOM[0]->text(),
            device("ttyUSB1") + dash + "keine Berechtigung (Gruppe " + group + ")");
}

// The label formats seconds (position divided by 10) with the default locale's decimal sign, so
// position 25 reads "2,5" in German. The unit word stays German even under the US locale.
TEST_F(ProjectOptionsPage, TheLabelShowsSecondsInTheUsersLocale) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  options::BackgroundCompilationDelayV2 = 1000;
  TProjectOptionsPage page(false, nullptr, AllPorts);
  page.Load();
  EXPECT_EQ(page.lblDelay->text(), QString::fromUtf8("1,0 Sekunden"));
  page.tbDelay->setValue(25);
  EXPECT_EQ(page.lblDelay->text(), QString::fromUtf8("2,5 Sekunden"));
  page.tbDelay->setValue(2);
  EXPECT_EQ(page.lblDelay->text(), QString::fromUtf8("0,2 Sekunden"));

  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(TProjectOptionsPage::DelayText(30), "3.0 Sekunden");
}

}  // namespace
}  // namespace vexa::ide
