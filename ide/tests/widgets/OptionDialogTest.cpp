// The settings dialog: its pages, closing with OK or Cancel, and running it
// for the main window's menu.
#include "widgets/options/MultipageOptionDialog.h"

#include "FakeDialogs.h"
#include "MockIntfs.h"
#include "ModalWatcher.h"
#include "TempSettings.h"
#include "TestApp.h"
#include "model/commands/CommandsModule.h"
#include "model/core/Services.h"
#include "model/settings/HighlighterSettings.h"
#include "model/settings/Options.h"
#include "widgets/options/ColorGrid.h"
#include "widgets/options/EditorOptionsPage.h"
#include "widgets/options/ProjectOptionsPage.h"
#include "widgets/options/SyntaxHighlightPage.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>

namespace vexa::ide {
namespace {

using testing::StrictMock;

// Tab texts in tab order, to compare with one QStringList.
QStringList TabCaptions(const TMultipageOptionDialog& Dialog) {
  QStringList captions;
  for (int i = 0; i < Dialog.pctrlOptionPages->count(); ++i)
    captions << Dialog.pctrlOptionPages->tabText(i);
  return captions;
}

// The project options as one comparable value.
struct ProjectOptions {
  // Six global project options, read by Now() and compared at once through the defaulted
  // operator==.
  bool backgroundV2, backgroundBasic;
  int delayV2, delayBasic, comV2, comBasic;
  static ProjectOptions Now() {
    return {options::BackgroundCompilationV2,
            options::BackgroundCompilationBASIC,
            options::BackgroundCompilationDelayV2,
            options::BackgroundCompilationDelayBASIC,
            options::DownloadComV2,
            options::DownloadComBASIC};
  }
  friend bool operator==(const ProjectOptions&, const ProjectOptions&) = default;
};

class OptionDialog : public testing::Test {
 protected:
  // temp is built with the fixture, before SetUp runs. ReadOptions loads the global options after
  // TestApp.
  void SetUp() override {
    test::TestApp();
    options::ReadOptions();
  }
  void TearDown() override {
    // Rereading the options undoes any change a test made to the globals. Resetting VexaIDE drops
    // a mock some tests install.
    options::ReadOptions();
    VexaIDE.reset();
  }
  test::TTempSettings temp;
};

// A page that records what the dialog asks of it.
class RecordingPage : public TCustomDialogPage {
 public:
  // log_ is a reference, so the log must outlive the page. The page is parented to the dialog and
  // goes with it.
  RecordingPage(QStringList& Log, const QString& Name, QWidget* Parent)
      : TCustomDialogPage(Parent), log_(Log), name_(Name) {}
  void Apply() override { log_ << name_ + ".Apply"; }
  bool MayClose() override {
    log_ << name_ + ".MayClose";
    // false makes the dialog refuse to close on OK.
    return mayClose;
  }
  bool mayClose = true;

 private:
  QStringList& log_;
  QString name_;
};

// The V2 and BASIC builders add a syntax page and then a project page, each pointing at the
// attributes passed in. The environment builder adds only the Editor page.
TEST_F(OptionDialog, CaptionButtonsAndTheBuildersPages) {
  THighlighterAttributes v2(THighlighterLanguage::V2), basic(THighlighterLanguage::Basic);
  TMultipageOptionDialog a, b, c;
  BuildV2OptionsDialog(a, &v2);
  BuildBasicOptionsDialog(b, &basic);
  BuildEnvironmentOptionsDialog(c);
  EXPECT_EQ(a.windowTitle(), "Einstellungen");
  EXPECT_EQ(a.btnOK->text(), "OK");
  EXPECT_EQ(a.btnCancel->text(), "Abbrechen");
  EXPECT_TRUE(a.btnOK->isDefault());
  EXPECT_EQ(TabCaptions(a), QStringList({"Syntaxhervorhebung", "Projekt"}));
  EXPECT_EQ(TabCaptions(b), QStringList({"Syntaxhervorhebung", "Projekt"}));
  EXPECT_EQ(TabCaptions(c), QStringList({"Editor"}));

  ASSERT_EQ(a.Pages.size(), 2);
  ASSERT_EQ(b.Pages.size(), 2);
  auto* syntaxV2 = dynamic_cast<TSyntaxHighlightPage*>(a.Pages[0]);
  auto* syntaxBasic = dynamic_cast<TSyntaxHighlightPage*>(b.Pages[0]);
  ASSERT_TRUE(syntaxV2 && syntaxBasic);
  ASSERT_EQ(syntaxV2->Entries.size(), 1);
  EXPECT_EQ(syntaxV2->Entries[0].Highlighter, &v2);
  EXPECT_EQ(syntaxBasic->Entries[0].Highlighter, &basic);
  auto* projectV2 = dynamic_cast<TProjectOptionsPage*>(a.Pages[1]);
  auto* projectBasic = dynamic_cast<TProjectOptionsPage*>(b.Pages[1]);
  ASSERT_TRUE(projectV2 && projectBasic);
  EXPECT_FALSE(projectV2->ForBASIC);
  EXPECT_TRUE(projectBasic->ForBASIC);
  EXPECT_NE(dynamic_cast<TEditorOptionsPage*>(c.Pages[0]), nullptr);
}

// AddPage records the page's minimum size. After show and adjustSize, the tab widget is at least
// the page plus the tab margins.
TEST_F(OptionDialog, OnePageDialogGrowsToThePageWithTheTabMargins) {
  TMultipageOptionDialog dialog;
  auto* page = new TCustomDialogPage(&dialog);
  page->setMinimumSize(500, 320);
  dialog.AddPage(page, QStringLiteral("Seite"));
  EXPECT_GE(dialog.MaxPageWidth, 500);
  EXPECT_GE(dialog.MaxPageHeight, 320);
  EXPECT_GT(dialog.MarginY, 0) << "the tab bar";
  dialog.show();
  dialog.adjustSize();
  EXPECT_GE(dialog.pctrlOptionPages->width(), dialog.MaxPageWidth + dialog.MarginX);
  EXPECT_GE(dialog.pctrlOptionPages->height(), dialog.MaxPageHeight + dialog.MarginY);
  EXPECT_GE(page->width(), 500);
  EXPECT_GE(page->height(), 320);
}

// OK asks every page MayClose in the order added, and only then applies each in the same order.
// Cancel still asks MayClose but applies nothing.
TEST_F(OptionDialog, OkAsksEveryPageThenAppliesInOrderCancelAppliesNothing) {
  QStringList log;
  {
    TMultipageOptionDialog dialog;
    dialog.AddPage(new RecordingPage(log, "a", &dialog), "A");
    dialog.AddPage(new RecordingPage(log, "b", &dialog), "B");
    dialog.show();
    dialog.btnOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
  }
  EXPECT_EQ(log, QStringList({"a.MayClose", "b.MayClose", "a.Apply", "b.Apply"}));

  log.clear();
  {
    TMultipageOptionDialog dialog;
    dialog.AddPage(new RecordingPage(log, "a", &dialog), "A");
    dialog.show();
    dialog.btnCancel->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
  }
  EXPECT_EQ(log, QStringList({"a.MayClose"}));
}

// Because a refuses, b is never asked, nothing is applied and the dialog stays open.
TEST_F(OptionDialog, APageThatRefusesKeepsTheDialogOpenAndNothingIsApplied) {
  QStringList log;
  TMultipageOptionDialog dialog;
  auto* a = new RecordingPage(log, "a", &dialog);
  auto* b = new RecordingPage(log, "b", &dialog);
  a->mayClose = false;
  dialog.AddPage(a, "A");
  dialog.AddPage(b, "B");
  dialog.show();
  dialog.btnOK->click();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(log, QStringList({"a.MayClose"}));
}

// Every control of both language dialogs and the environment dialog changed,
// then Cancel: no option and no live attribute moved.
TEST_F(OptionDialog, CancelAfterChangingEveryPageChangesNothing) {
  // v2 plays the live attributes, and before is a copy taken with Assign for the comparison at the
  // end.
  THighlighterAttributes v2(THighlighterLanguage::V2);
  THighlighterAttributes before(THighlighterLanguage::V2);
  before.Assign(v2);
  const ProjectOptions project = ProjectOptions::Now();
  const QString face = options::EditorFontFace;
  const bool gutter = options::ShowGutter;
  const TVexaColor breakpoint = options::BreakpointLineFG;
  {
    TMultipageOptionDialog dialog;
    BuildV2OptionsDialog(dialog, &v2);
    auto* syntax = static_cast<TSyntaxHighlightPage*>(dialog.Pages[0]);
    auto* page = static_cast<TProjectOptionsPage*>(dialog.Pages[1]);
    // Toggles bold and default background on element 0, toggles background compilation, sets the
    // delay to 25, and picks port index 5.
    syntax->lbElements->setCurrentRow(0);
    syntax->cbFontBold->setChecked(!syntax->cbFontBold->isChecked());
    syntax->cbDefaultBackground->setChecked(!syntax->cbDefaultBackground->isChecked());
    page->cbBkgndCompilation->setChecked(!page->cbBkgndCompilation->isChecked());
    page->tbDelay->setValue(25);
    for (QRadioButton* port : page->rbCOM) port->setEnabled(true);
    page->rbCOM[5]->setChecked(true);
    dialog.show();
    dialog.btnCancel->click();
  }
  {
    TMultipageOptionDialog dialog;
    BuildEnvironmentOptionsDialog(dialog);
    auto* editor = static_cast<TEditorOptionsPage*>(dialog.Pages[0]);
    editor->cbShowGutter->setChecked(!editor->cbShowGutter->isChecked());
    editor->cbFontFace->setCurrentIndex(editor->cbFontFace->count() - 1);
    editor->cbSpecialColors->setCurrentIndex(7);
    editor->cbSpecialColorDefault->setChecked(true);
    dialog.show();
    // The environment dialog ends through reject() rather than the Cancel button, so both ways of
    // cancelling are covered.
    dialog.reject();
  }
  EXPECT_TRUE(ProjectOptions::Now() == project);
  EXPECT_EQ(options::EditorFontFace, face);
  EXPECT_EQ(options::ShowGutter, gutter);
  EXPECT_EQ(options::BreakpointLineFG, breakpoint);
  for (int i = 0; i < v2.Count(); ++i) EXPECT_EQ(v2.At(i), before.At(i)) << i;
}

// Runs the next modal option dialog: Change edits it, then it ends with Result.
void WhenTheDialogShows(const std::function<void(TMultipageOptionDialog&)>& Change, int Result) {
  // ExecuteOptionsDialog blocks in the dialog's modal loop, so a parentless 10 ms timer set up
  // beforehand polls for the visible modal dialog. Once the dialog is found, the timer stops and
  // deletes itself, Change runs, and done(Result) ends the modal loop. Until a dialog shows, the
  // timer keeps firing.
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, Change, Result] {
    auto* dialog = qobject_cast<TMultipageOptionDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    Change(*dialog);
    dialog->done(Result);
  });
  timer->start();
}

TEST_F(OptionDialog, EnvironmentOkRefreshesTheEditorsAndWritesTheOptions) {
  // The StrictMock allows only the one RefreshEditors call expected below.
  auto ide = std::make_shared<StrictMock<test::MockVexaIDE>>();
  VexaIDE = ide;
  const bool gutter = options::ShowGutter;
  EXPECT_CALL(*ide, RefreshEditors()).Times(1);
  WhenTheDialogShows(
      [](TMultipageOptionDialog& Dialog) {
        auto* editor = static_cast<TEditorOptionsPage*>(Dialog.Pages[0]);
        editor->cbShowGutter->setChecked(!editor->cbShowGutter->isChecked());
      },
      QDialog::Accepted);
  EXPECT_TRUE(ExecuteOptionsDialog(TOptionsDialogKind::Environment, nullptr));
  EXPECT_EQ(options::ShowGutter, !gutter);
  // The new value is written as 1 or 0 under 1.0/Editor/ShowGutter.
  EXPECT_EQ(temp.File()->value("1.0/Editor/ShowGutter").toInt(), gutter ? 0 : 1);
}

TEST_F(OptionDialog, OkThatCannotWriteTheSettingsSaysSoWithTheFile) {
  test::TScopedFakeDialogs dialogs;
  VexaIDE = std::make_shared<testing::NiceMock<test::MockVexaIDE>>();
  // temp.Path() is made a plain file, so a settings file below it cannot be written.
  QFile file(temp.Path());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const QString unwritable = temp.Path() + "/settings.ini";
  settings::SetSettingsFile(unwritable);
  WhenTheDialogShows([](TMultipageOptionDialog&) {}, QDialog::Accepted);
  // OK still returns true. The failure shows up as exactly one message, with the file path in
  // quotes.
  EXPECT_TRUE(ExecuteOptionsDialog(TOptionsDialogKind::Environment, nullptr));
  EXPECT_EQ(dialogs->Texts(), QStringList{"Die Einstellungen konnten nicht gespeichert werden: \"" +
                                          unwritable + "\""});
}

TEST_F(OptionDialog, CancelledEnvironmentDialogNeitherRefreshesNorWrites) {
  // The StrictMock has no expectations, so any IDE call, RefreshEditors included, fails the test.
  auto ide = std::make_shared<StrictMock<test::MockVexaIDE>>();
  VexaIDE = ide;
  const bool gutter = options::ShowGutter;
  WhenTheDialogShows(
      [](TMultipageOptionDialog& Dialog) {
        auto* editor = static_cast<TEditorOptionsPage*>(Dialog.Pages[0]);
        editor->cbShowGutter->setChecked(!editor->cbShowGutter->isChecked());
      },
      QDialog::Rejected);
  EXPECT_FALSE(ExecuteOptionsDialog(TOptionsDialogKind::Environment, nullptr));
  EXPECT_EQ(options::ShowGutter, gutter);
  // Cancelling leaves the global unchanged and writes no key at all.
  EXPECT_FALSE(temp.File()->contains("1.0/Editor/ShowGutter"));
}

// The language dialogs edit the command module's highlighters; OK stores them
// and the project options, and leaves the editors alone.
TEST_F(OptionDialog, LanguageDialogsEditTheCommandModulesHighlighters) {
  auto ide = std::make_shared<StrictMock<test::MockVexaIDE>>();
  VexaIDE = ide;
  // hlV2 and hlBasic are the live highlighters the language dialogs edit. Each case pairs a dialog
  // kind with its highlighter and its delay global.
  TCommandsModule commands;
  struct Case {
    TOptionsDialogKind kind;
    THighlighterAttributes* live;
    int* delay;
  } cases[] = {
      {TOptionsDialogKind::V2, &commands.hlV2, &options::BackgroundCompilationDelayV2},
      {TOptionsDialogKind::Basic, &commands.hlBasic, &options::BackgroundCompilationDelayBASIC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    // The dialog page selects Comment in its own clone, while the checks read the live attributes,
    // so the index is looked up on each side.
    const int comment = c.live->IndexOf("Comment");
    WhenTheDialogShows(
        [](TMultipageOptionDialog& Dialog) {
          auto* syntax = static_cast<TSyntaxHighlightPage*>(Dialog.Pages[0]);
          syntax->lbElements->setCurrentRow(syntax->CurrentClone()->IndexOf("Comment"));
          syntax->cbFontUnderline->setChecked(true);
          // Red as the text colour, from the grid.
          TColorGrid* grid = syntax->cgAttriColors;
          QTest::mouseClick(grid, Qt::LeftButton, {},
                            grid->CellRect(TColorGrid::IndexOf(TVexaColor(0x0000FF))).center());
          // The slider value is stored times 100: 17 becomes 1700.
          static_cast<TProjectOptionsPage*>(Dialog.Pages[1])->tbDelay->setValue(17);
        },
        QDialog::Accepted);
    EXPECT_TRUE(ExecuteOptionsDialog(c.kind, nullptr));
    EXPECT_TRUE(c.live->At(comment).Style & FontStyleUnderline);
    EXPECT_EQ(c.live->At(comment).Foreground.Value(), 0x0000FFu);
    EXPECT_EQ(*c.delay, 1700);
  }
  auto file = temp.File();
  EXPECT_EQ(file->value("1.0/Projects/BackgroundCompilationDelayV2").toInt(), 1700);
  EXPECT_EQ(file->value("1.0/Projects/BackgroundCompilationDelayBASIC").toInt(), 1700);
  for (const char* language : {"V2", "BASIC"}) {
    const QString section = QStringLiteral("1.0/SyntaxHighlighting/%1/Comment/").arg(language);
    // The italic bit means Comment was already italic in both languages. The dialog added only
    // underline, and 0x0000FF is the red chosen from the grid.
    EXPECT_EQ(file->value(section + "FontStyle").toInt(), FontStyleItalic | FontStyleUnderline);
    EXPECT_EQ(file->value(section + "ForegroundColor").toInt(), 0x0000FF);
  }
}

}  // namespace
}  // namespace vexa::ide
