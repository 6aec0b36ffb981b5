/*
 * Builds and runs the tabbed option dialogs of the IDE. ExecuteOptionsDialog picks one of three
 * builders by kind. Each builder creates pages parented to the dialog, fills them with Load and
 * hands them to AddPage, which wraps each page in a tab and grows the tab control to fit the
 * largest page. On closing, done asks every page MayClose and, on OK only, calls Apply so the
 * pages write into the options globals. ExecuteOptionsDialog then persists those options and the
 * highlighter settings; on Cancel no page is applied and nothing is written.
 */
#include "widgets/options/MultipageOptionDialog.h"

#include "model/commands/CommandsModule.h"
#include "model/core/Services.h"
#include "model/settings/Options.h"
#include "model/settings/Settings.h"
#include "widgets/options/EditorOptionsPage.h"
#include "widgets/options/ProjectOptionsPage.h"
#include "widgets/options/SyntaxHighlightPage.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vexa::ide {

// OK and Cancel go through accept and reject, so both end in the overridden done below.
TMultipageOptionDialog::TMultipageOptionDialog(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("MultipageOptionDialog"));
  setWindowTitle(QStringLiteral("Einstellungen"));
  pctrlOptionPages = new QTabWidget(this);
  pctrlOptionPages->setObjectName(QStringLiteral("pctrlOptionPages"));
  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addSpacing(5);
  buttons->addWidget(btnCancel);
  // The tab control gets stretch factor 1, so extra height goes to the pages, and the buttons stay
  // at the bottom right behind their stretch.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(8);
  layout->addWidget(pctrlOptionPages, 1);
  layout->addLayout(buttons);
}

// A null Page still gets an empty tab and is appended to Pages; the loops in done skip it.
void TMultipageOptionDialog::AddPage(TCustomDialogPage* Page, const QString& Caption) {
  auto* sheet = new QWidget;
  auto* sheetLayout = new QVBoxLayout(sheet);
  sheetLayout->setContentsMargins(0, 0, 0, 0);
  pctrlOptionPages->addTab(sheet, Caption);
  if (Page) {
    // The size used is the largest of the hint, the minimum hint and the minimum size, so a page
    // whose hint is below its minimum still fits.
    const QSize size =
        Page->sizeHint().expandedTo(Page->minimumSizeHint()).expandedTo(Page->minimumSize());
    MaxPageWidth = std::max(MaxPageWidth, size.width());
    MaxPageHeight = std::max(MaxPageHeight, size.height());
    sheetLayout->addWidget(Page);
    Page->setVisible(true);
  }
  // The margins are measured once, from the first tab; if both come out as zero, they are measured
  // again on the next call.
  if (MarginX == 0 && MarginY == 0) {
    // The tab bar and the frame around a sheet.
    const QSize whole = pctrlOptionPages->sizeHint();
    const QSize inner = sheet->sizeHint();
    MarginX = std::max(0, whole.width() - inner.width());
    MarginY = std::max(0, whole.height() - inner.height());
  }
  // The page control holds the largest page.
  pctrlOptionPages->setMinimumSize(MaxPageWidth + MarginX, MaxPageHeight + MarginY);
  Pages.append(Page);
}

// Any page refusing MayClose keeps the dialog open, whether OK or Cancel was pressed. Apply runs
// only after every page has agreed, so no page is applied while another still objects.
void TMultipageOptionDialog::done(int Result) {
  for (TCustomDialogPage* page : Pages)
    if (page && !page->MayClose()) return;
  if (Result == QDialog::Accepted) {
    for (TCustomDialogPage* page : Pages)
      if (page) page->Apply();
  }
  QDialog::done(Result);
}

namespace {

// Without a highlighter the syntax page is left out and the dialog holds only the project page;
// otherwise the syntax page comes first.
void AddLanguagePages(TMultipageOptionDialog& Dialog, THighlighterAttributes* Highlighter,
                      bool ForBASIC) {
  if (Highlighter) {
    auto* syntax = new TSyntaxHighlightPage(&Dialog);
    syntax->Load();
    syntax->AddHighlighters({Highlighter});
    Dialog.AddPage(syntax, QStringLiteral("Syntaxhervorhebung"));
  }
  auto* project = new TProjectOptionsPage(ForBASIC, &Dialog);
  project->Load();
  Dialog.AddPage(project, QStringLiteral("Projekt"));
}

}  // namespace

void BuildV2OptionsDialog(TMultipageOptionDialog& Dialog, THighlighterAttributes* Highlighter) {
  AddLanguagePages(Dialog, Highlighter, false);
}

void BuildBasicOptionsDialog(TMultipageOptionDialog& Dialog, THighlighterAttributes* Highlighter) {
  AddLanguagePages(Dialog, Highlighter, true);
}

void BuildEnvironmentOptionsDialog(TMultipageOptionDialog& Dialog) {
  auto* editor = new TEditorOptionsPage(&Dialog);
  editor->Load();
  Dialog.AddPage(editor, QStringLiteral("Editor"));
}

// The dialog lives on the stack, and its pages, parented to it, go with it when the function
// returns.
bool ExecuteOptionsDialog(TOptionsDialogKind Kind, QWidget* Owner) {
  TMultipageOptionDialog dialog(Owner);
  switch (Kind) {
    case TOptionsDialogKind::V2:
      // Without a commands module the builders receive null and skip the syntax page.
      BuildV2OptionsDialog(dialog, CommandsModule ? &CommandsModule->hlV2 : nullptr);
      break;
    case TOptionsDialogKind::Basic:
      BuildBasicOptionsDialog(dialog, CommandsModule ? &CommandsModule->hlBasic : nullptr);
      break;
    case TOptionsDialogKind::Environment: BuildEnvironmentOptionsDialog(dialog); break;
  }
  // Cancel returns false before anything is written.
  if (dialog.exec() != QDialog::Accepted) return false;
  if (Kind == TOptionsDialogKind::Environment) {
    // The editors are refreshed only when the IDE object is there to refresh.
    if (Ref<IVexaIDE> ide = VexaIDE) ide->RefreshEditors();
  }
  // Kept at once, not only at the end of the session.
  options::WriteOptions();
  // Each language kind saves its own highlighter; the environment kind stores the syntax
  // highlighting switch in the settings instead.
  switch (Kind) {
    case TOptionsDialogKind::V2:
      if (CommandsModule) CommandsModule->hlV2.Save();
      break;
    case TOptionsDialogKind::Basic:
      if (CommandsModule) CommandsModule->hlBasic.Save();
      break;
    case TOptionsDialogKind::Environment:
      settings::WriteBool(QStringLiteral("SyntaxHighlighting"),
                          QStringLiteral("UseSyntaxHighlighting"), options::UseSyntaxHighlighting);
      break;
  }
  // All the writes above are flushed together at the end.
  settings::FlushOrSay();
  return true;
}

}  // namespace vexa::ide
