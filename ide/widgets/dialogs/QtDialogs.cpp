/*
 * Implements the IDE's dialog service with Qt. Ask is the one message box: ShowError, Confirm and
 * ConfirmCancel differ only in icon, buttons and escape answer. ExecuteFileDialog copies a
 * TFileDialog request into a QFileDialog and writes the user's choice back into it. Every dialog
 * opens modal over DialogOwner(), so it sits on the active IDE window or on the main form. The
 * simulator input and the module editor are passed on to their own dialogs.
 */
#include "widgets/dialogs/QtDialogs.h"

#include "model/core/Helpers.h"
#include "model/core/Services.h"
#include "widgets/dialogs/ModuleDialogs.h"
#include "widgets/dialogs/SimulatorInputDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace vexa::ide {
namespace {

// One answer of a message box: Qt's standard role, which Ask returns, and the German caption shown
// on it.
struct Button {
  QMessageBox::StandardButton standard;
  const char* text;
};

// Shows a modal box and returns the role of the button pressed. The first entry of buttons is the
// default, so callers must pass at least one.
QMessageBox::StandardButton Ask(QMessageBox::Icon icon, const QString& text,
                                std::initializer_list<Button> buttons,
                                QMessageBox::StandardButton escape) {
  QApplication::beep();
  QString shown = text;
  // Each line end becomes a single \n before the text is shown.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QMessageBox box(icon, QString::fromUtf8(kApplicationTitle), shown, QMessageBox::NoButton,
                  DialogOwner());
  // Plain text, so any markup characters in messages show as they are.
  box.setTextFormat(Qt::PlainText);
  // Qt creates the button for the standard role, and its caption is then replaced with the German
  // text, for example "&Ja", which gives Alt+J.
  for (const Button& b : buttons) box.addButton(b.standard)->setText(QString::fromUtf8(b.text));
  box.setDefaultButton(buttons.begin()->standard);
  box.setEscapeButton(escape);
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  // With no clicked button, the escape answer is returned, so the caller always gets one of its
  // own roles.
  return clicked ? box.standardButton(clicked) : escape;
}

// The folder a file dialog opens at: made when Make says so; a missing folder
// gives its nearest existing parent, as Qt would otherwise take the missing
// part for a file name.
QString StartFolder(const QString& Dir, bool Make) {
  // An empty folder is passed on unchanged, leaving the choice of start folder to QFileDialog.
  if (Dir.isEmpty()) return Dir;
  // A relative folder is resolved against the current directory.
  QString path = QDir::cleanPath(QDir(ToLocalSeparators(Dir)).absolutePath());
  if (Make) QDir().mkpath(path);
  // Climbs to the nearest existing folder. For example, for /a/b/c where only /a exists, the path
  // becomes /a/b and then /a.
  while (!QFileInfo(path).isDir()) {
    const QString parent = QFileInfo(path).path();
    // At the root, path() returns the path itself, so the loop stops even when no part exists.
    if (parent == path) break;
    path = parent;
  }
  return path;
}

}  // namespace

QWidget* DialogOwner() {
  QWidget* active = QApplication::activeWindow();
  // The splash is skipped because it closes by itself and would take the dialog with it.
  if (active && active->windowType() != Qt::SplashScreen) return active;
  const Ref<IVexaIDE> ide = VexaIDE;
  // Null before the IDE service exists.
  return ide ? ide->GetMainForm() : nullptr;
}

void TQtDialogs::ShowError(const QString& Text) {
  Ask(QMessageBox::Critical, Text, {{QMessageBox::Ok, "OK"}}, QMessageBox::Ok);
}

bool TQtDialogs::Confirm(const QString& Text) {
  return Ask(QMessageBox::Question, Text, {{QMessageBox::Yes, "&Ja"}, {QMessageBox::No, "&Nein"}},
             QMessageBox::No) == QMessageBox::Yes;
}

int TQtDialogs::ConfirmCancel(const QString& Text) {
  switch (Ask(
      QMessageBox::Question, Text,
      {{QMessageBox::Yes, "&Ja"}, {QMessageBox::No, "&Nein"}, {QMessageBox::Cancel, "Abbrechen"}},
      QMessageBox::Cancel)) {
    case QMessageBox::Yes: return IdYes;
    case QMessageBox::No: return IdNo;
    // Cancel and any close without a button both count as cancelling.
    default: return IdCancel;
  }
}

bool TQtDialogs::ExecuteFileDialog(TFileDialog& Dialog) {
  const bool save = Dialog.DialogMode == TFileDialog::Mode::Save;
  // Without a title of its own, the mode's German default (Qt's own is English).
  const QString title = !Dialog.Title.isEmpty() ? Dialog.Title
                        : save                  ? QStringLiteral("Speichern unter")
                                                : QStringLiteral("Öffnen");
  QFileDialog dialog(DialogOwner(), title, StartFolder(Dialog.InitialDir, Dialog.MakeInitialDir));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save                 ? QFileDialog::AnyFile
                     : Dialog.MultiSelect ? QFileDialog::ExistingFiles
                                          : QFileDialog::ExistingFile);
  // Qt asks before overwriting only in save mode.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !save);
  const QStringList filters = FileDialogFilters(Dialog.Filter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // FilterIndex is 1-based. A value outside 1..size falls back to the first filter, so with 3
    // filters an index of 0 or 5 selects filters[0].
    int index =
        Dialog.FilterIndex >= 1 && Dialog.FilterIndex <= filters.size() ? Dialog.FilterIndex : 1;
    dialog.selectNameFilter(filters[index - 1]);
  }
  if (!Dialog.DefaultExt.isEmpty()) dialog.setDefaultSuffix(Dialog.DefaultExt);
  // Only the name part is preselected. The folder comes from InitialDir.
  if (!Dialog.FileName.isEmpty()) dialog.selectFile(ExtractFileName(Dialog.FileName));
  dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Suchen in:"));
  dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Dateiname:"));
  dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Dateityp:"));
  dialog.setLabelText(QFileDialog::Accept,
                      save ? QStringLiteral("Speichern") : QStringLiteral("Öffnen"));
  dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Abbrechen"));
  // On cancel, Dialog is left unchanged.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  Dialog.Files = dialog.selectedFiles();
  Dialog.FileName = Dialog.Files.first();
  if (!filters.isEmpty()) {
    int index = filters.indexOf(dialog.selectedNameFilter());
    // Writes back the 1-based index of the filter the user ended on, for the next call.
    if (index >= 0) Dialog.FilterIndex = index + 1;
  }
  return true;
}

bool TQtDialogs::InputQuery(const QString& Caption, const QString& Prompt, QString& Value) {
  QInputDialog dialog(DialogOwner());
  dialog.setWindowTitle(Caption);
  dialog.setLabelText(Prompt);
  dialog.setTextValue(Value);
  dialog.setOkButtonText(QStringLiteral("OK"));
  dialog.setCancelButtonText(QStringLiteral("Abbrechen"));
  // Value is changed only when the dialog is accepted.
  if (dialog.exec() != QDialog::Accepted) return false;
  Value = dialog.textValue();
  return true;
}

std::optional<int> TQtDialogs::SimulatorInput(int Preset) {
  return ShowSimulatorInputDialog(Preset);
}

bool TQtDialogs::EditModules(TModuleKind Kind, const Ref<IVexaProject>& Project) {
  // Returns false only when there is no project. Otherwise it returns true, whatever happened in
  // the dialog.
  if (!Project) return false;
  ShowModulesDialog(Kind, Project);
  return true;
}

}  // namespace vexa::ide
