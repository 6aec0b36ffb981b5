/*
 * Shows the tip control with a next-tip button, a close button and a show-at-startup check box. On
 * its first shown event it fills in the default file name if none was set and loads a tip. Each
 * later click on the next-tip button reads the tips file again and advances tipIndex_.
 * RunTipOfTheDay runs it modally and hands the index and the check box state back through its
 * reference parameters.
 */
#include "widgets/mainwindow/TipOfTheDayDialog.h"

#include "model/files/TipsFile.h"
#include "widgets/dialogs/DialogButtons.h"

#include <QCheckBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vexa::ide {

TTipOfTheDayDialog::TTipOfTheDayDialog(QWidget* Owner) : QDialog(Owner) {
  setWindowTitle(QStringLiteral("Tip des Tages"));

  // The error text stays on screen whenever NextTip produces no tip.
  TipOfTheDay1 = new TTipOfTheDay(this);
  TipOfTheDay1->setObjectName(QStringLiteral("TipOfTheDay1"));
  TipOfTheDay1->setFixedSize(400, 208);
  TipOfTheDay1->SetColorBarWidth(54);
  TipOfTheDay1->SetTip(
      QStringLiteral("Es trat ein Fehler auf beim Lesen der Datei mit den Tips des Tages..."));

  cbShowTipsStartup = new QCheckBox(QStringLiteral("&Tip des Tages beim Programmstart"), this);
  cbShowTipsStartup->setObjectName(QStringLiteral("cbShowTipsStartup"));
  btnNextTip = new QPushButton(QStringLiteral("&Nächster Tip"), this);
  btnNextTip->setObjectName(QStringLiteral("btnNextTip"));
  // The button stays disabled until NextTip finds more than one line in the file.
  btnNextTip->setEnabled(false);
  // Without auto-default, Return does not go to this button when it has focus; it goes to the
  // close button.
  btnNextTip->setAutoDefault(false);
  btnClose = new QPushButton(QStringLiteral("&Schließen"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  btnClose->setDefault(true);
  // Return right after the dialog opens closes it, whatever a check box does
  // with Return under the platform theme.
  btnClose->setFocus();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->addWidget(TipOfTheDay1);
  layout->addLayout(ButtonRow({btnNextTip, btnClose}, cbShowTipsStartup));
  // The dialog takes the layout's size and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(btnNextTip, &QPushButton::clicked, this, &TTipOfTheDayDialog::NextTip);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

bool TTipOfTheDayDialog::ShowAtStartup() const { return cbShowTipsStartup->isChecked(); }

void TTipOfTheDayDialog::SetShowAtStartup(bool Value) { cbShowTipsStartup->setChecked(Value); }

void TTipOfTheDayDialog::NextTip() {
  QStringList lines;
  // The file is read afresh on every call. If reading fails, the startup option is unchecked and
  // locked, so the caller gets false back.
  if (!ReadTipsFile(fileName_, lines)) {
    cbShowTipsStartup->setChecked(false);
    cbShowTipsStartup->setEnabled(false);
  }
  btnNextTip->setEnabled(lines.size() > 1);
  QString tip;
  // The qualified name calls the free function of the tips file module, not this member. The
  // control's text changes only when that function reports a tip.
  if (vexa::ide::NextTip(lines, tipIndex_, tip)) TipOfTheDay1->SetTip(tip);
}

void TTipOfTheDayDialog::showEvent(QShowEvent* Event) {
  // Not when the window system shows it again (restored after minimising).
  if (!Event->spontaneous()) {
    // A name set by SetFileName before the dialog is shown takes precedence over the default.
    if (fileName_.isEmpty()) fileName_ = DefaultTipsFileName();
    NextTip();
  }
  QDialog::showEvent(Event);
}

// The setters run before exec, so showEvent already sees the file name and the index. Both outputs
// are written back however the dialog was closed.
void RunTipOfTheDay(QWidget* Owner, int& TipIndex, bool& ShowAtStartup, const QString& FileName) {
  TTipOfTheDayDialog dialog(Owner);
  dialog.SetFileName(FileName);
  dialog.SetTipIndex(TipIndex);
  dialog.SetShowAtStartup(ShowAtStartup);
  dialog.exec();
  TipIndex = dialog.TipIndex();
  ShowAtStartup = dialog.ShowAtStartup();
}

}  // namespace vexa::ide
