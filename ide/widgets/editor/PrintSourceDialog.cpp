/*
 * A dialog that edits the options for printing source text: four margins in millimetres and five
 * switches. The constructor fills every widget from the options:: globals. SetPrinter decides
 * whether the printer set-up button can be used. accept checks all four margins before writing
 * anything back, so a cancelled or refused dialog leaves the options untouched.
 */
#include "widgets/editor/PrintSourceDialog.h"

#include "model/core/Helpers.h"
#include "model/settings/Options.h"
#include "widgets/dialogs/DialogButtons.h"
#include "widgets/editor/SourcePrinter.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexa::ide {

namespace {

// The edit starts with the option's value as decimal text. The object name lets the widget be
// found by name.
QLineEdit* MarginEdit(QWidget* Parent, const char* Name, int Value) {
  auto* edit = new QLineEdit(QString::asprintf("%d", Value), Parent);
  edit->setObjectName(QString::fromLatin1(Name));
  return edit;
}

// The caption is read as UTF-8 because it holds umlauts.
QCheckBox* CheckBox(QWidget* Parent, const char* Name, const char* Caption, bool Value) {
  auto* box = new QCheckBox(QString::fromUtf8(Caption), Parent);
  box->setObjectName(QString::fromLatin1(Name));
  box->setChecked(Value);
  return box;
}

}  // namespace

TPrintSourceDialog::TPrintSourceDialog(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("PrintSourceDialog"));
  setWindowTitle(QStringLiteral("Quelltext drucken"));

  auto* margins = new QGroupBox(QString::fromUtf8("Ränder (in mm)"), this);
  eLeftMargin = MarginEdit(margins, "eLeftMargin", options::LeftMargin);
  eRightMargin = MarginEdit(margins, "eRightMargin", options::RightMargin);
  eTopMargin = MarginEdit(margins, "eTopMargin", options::TopMargin);
  eBottomMargin = MarginEdit(margins, "eBottomMargin", options::BottomMargin);
  auto* marginLayout = new QFormLayout(margins);
  marginLayout->addRow(QStringLiteral("&Links:"), eLeftMargin);
  marginLayout->addRow(QStringLiteral("&Rechts:"), eRightMargin);
  marginLayout->addRow(QStringLiteral("&Oben:"), eTopMargin);
  marginLayout->addRow(QStringLiteral("&Unten:"), eBottomMargin);

  cbHeader = CheckBox(this, "cbHeader", "Überschrift/&Seitennummern", options::Header);
  cbLineNumbers = CheckBox(this, "cbLineNumbers", "Zeilen&nummern", options::LineNumbers);
  cbSyntaxHighlighting =
      CheckBox(this, "cbSyntaxHighlighting", "&Syntaxhervorhebung", options::SyntaxHighlighted);
  cbUseColors = CheckBox(this, "cbUseColors", "&Farben verwenden", options::UseColors);
  cbWrapLongLines = CheckBox(this, "cbWrapLongLines", "&Zeilen umbrechen", options::WrapLongLines);
  auto* checks = new QVBoxLayout;
  for (QCheckBox* box :
       {cbHeader, cbLineNumbers, cbSyntaxHighlighting, cbUseColors, cbWrapLongLines})
    checks->addWidget(box);
  checks->addStretch();

  auto* top = new QHBoxLayout;
  top->addWidget(margins);
  top->addLayout(checks);

  btnPrinterSetup = new QPushButton(QStringLiteral("&Einstellungen..."), this);
  btnPrinterSetup->setObjectName(QStringLiteral("btnPrinterSetup"));
  // The button stays disabled until SetPrinter supplies a printer.
  btnPrinterSetup->setEnabled(false);
  const TOkCancel buttons = OkCancelButtons(this);
  // printer_ is checked again here because SetPrinter may have cleared it. printerSetUp_ becomes
  // true only when the print dialog is accepted; a cancelled set-up leaves it as it was.
  connect(btnPrinterSetup, &QPushButton::clicked, this, [this] {
    if (!printer_) return;
    // The printer is chosen here (or a PDF file), with its page set-up.
    QPrintDialog setup(printer_, this);
    setup.setOption(QAbstractPrintDialog::PrintToFile);
    if (RunPrintDialog(setup) == QDialog::Accepted) printerSetUp_ = true;
  });

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(ButtonRow({btnPrinterSetup, buttons.Ok, buttons.Cancel}));
  // The dialog takes its layout's size hint and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// A null printer disables the set-up button again.
void TPrintSourceDialog::SetPrinter(QPrinter* Printer) {
  printer_ = Printer;
  btnPrinterSetup->setEnabled(Printer != nullptr);
}

// Every edit is checked, not only the first bad one. Each failing edit takes focus in turn, so the
// last failing edit ends up focused. Example: "abc" on the left and "150" at the bottom both fail,
// the bottom edit keeps focus, one error is shown and the dialog stays open. Surrounding blanks
// are trimmed first, so " 20 " reads as 20.
void TPrintSourceDialog::accept() {
  QLineEdit* edits[] = {eLeftMargin, eRightMargin, eTopMargin, eBottomMargin};
  int values[4] = {};
  bool failed = false;
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    values[i] = edits[i]->text().trimmed().toInt(&ok);
    // The message names the range: hold margins to it.
    if (!ok || values[i] < 0 || values[i] > 100) {
      edits[i]->setFocus();
      failed = true;
    }
  }
  if (failed) {
    ShowError(QStringLiteral("Geben Sie einen ganzzahligen Wert im Bereich von 0..100 ein!"));
    return;
  }
  // The options are written only after all four margins have passed the 0..100 check.
  options::LeftMargin = values[0];
  options::RightMargin = values[1];
  options::TopMargin = values[2];
  options::BottomMargin = values[3];
  options::Header = cbHeader->isChecked();
  options::LineNumbers = cbLineNumbers->isChecked();
  options::SyntaxHighlighted = cbSyntaxHighlighting->isChecked();
  options::UseColors = cbUseColors->isChecked();
  options::WrapLongLines = cbWrapLongLines->isChecked();
  // QDialog::accept closes the dialog with the result Accepted.
  QDialog::accept();
}

}  // namespace vexa::ide
