/*
 * Asks the user for an integer for the simulator and keeps the accepted entries as a history. The
 * history is one process-wide list: each dialog loads it into its combo box when built, and accept
 * validates the text, stores it in value_ and moves it to the front. ShowSimulatorInputDialog is
 * the usual entry point: preset, show modally, and return the value or nothing.
 */
#include "widgets/dialogs/SimulatorInputDialog.h"

#include "model/core/Helpers.h"
#include "model/core/Services.h"
#include "model/projects/BasicProject.h"
#include "widgets/dialogs/DialogButtons.h"
#include "widgets/dialogs/QtDialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vexa::ide {

namespace {

// A function-local static, so it is made on first use and lasts for the whole program run. It is
// shared by every dialog.
QStringList& HistoryList() {
  static QStringList history;
  return history;
}

}  // namespace

TSimulatorInputDialog::TSimulatorInputDialog(QWidget* Parent) : QDialog(Parent) {
  setWindowTitle(QStringLiteral("Eingabe für Simulator"));
  auto* label = new QLabel(QStringLiteral("Geben Sie einen ganzzahligen 16-Bit-Wert ein:"), this);
  cbValue_ = new QComboBox(this);
  cbValue_->setObjectName(QStringLiteral("cbValue"));
  cbValue_->setEditable(true);
  // The combo box never adds typed text itself; only accept updates the history.
  cbValue_->setInsertPolicy(QComboBox::NoInsert);
  // A snapshot taken at construction; entries accepted later appear in the next dialog.
  cbValue_->addItems(HistoryList());
  label->setBuddy(cbValue_);
  const TOkCancel buttons = OkCancelButtons(this);
  ok_ = buttons.Ok;
  cancel_ = buttons.Cancel;

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(cbValue_);
  layout->addLayout(ButtonRow({ok_, cancel_}));
  setFixedSize(sizeHint());
}

void TSimulatorInputDialog::SetValue(int V) {
  value_ = V;
  cbValue_->setEditText(QString::number(V));
  // Selected, so that the keys typed replace the preset.
  cbValue_->lineEdit()->selectAll();
}

void TSimulatorInputDialog::accept() {
  const QString text = cbValue_->currentText();
  bool ok = false;
  // Decimal only, with surrounding spaces ignored. For example, " 42 " gives 42, while empty text,
  // "0x10" or a number outside int's range fails.
  const int value = text.trimmed().toInt(&ok, 10);
  if (!ok) {
    ShowError(QStringLiteral("Kein Integer-Wert oder nicht im gültigen Bereich!"));
    cbValue_->setFocus(Qt::OtherFocusReason);
    cbValue_->lineEdit()->selectAll();
    return;
  }
  value_ = value;
  QStringList& history = HistoryList();
  // The text is stored as typed. An earlier equal entry is removed first, so [5, 7] with 7 entered
  // becomes [7, 5].
  history.removeAll(text);
  history.prepend(text);
  while (history.size() > kHistorySize) history.removeLast();
  QDialog::accept();
}

const QStringList& TSimulatorInputDialog::History() { return HistoryList(); }
void TSimulatorInputDialog::ClearHistory() { HistoryList().clear(); }

std::optional<int> ShowSimulatorInputDialog(int Preset) {
  TSimulatorInputDialog dialog(DialogOwner());
  dialog.SetValue(Preset);
  // Cancel or closing the window gives no value.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Value();
}

// Replaces the global factory with a new one on each call.
void RegisterBASICProjects() { BASICProjectFactory = std::make_shared<TVexaBASICFactory>(); }

}  // namespace vexa::ide
