/*
 * Asks what to create: a Vexa II project, a Vexa II module or a Vexa/BASIC project, offered as
 * three radio buttons in one group box. SetKind checks and focuses the button for a TFileKind.
 * GetKind reads the checked button back. Both use the same order, with index 0, 1 and 2 in the
 * order of captions.
 */
#include "widgets/dialogs/NewProjectOrModuleDialog.h"

#include "model/core/VexaIntfs.h"
#include "widgets/dialogs/DialogButtons.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vexa::ide {

TNewProjectOrModuleDialog::TNewProjectOrModuleDialog(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("NewProjectOrModuleDialog"));
  setWindowTitle(QStringLiteral("Neu"));

  rgProjectOrModule = new QGroupBox(QStringLiteral("Erstelle ein neues"), this);
  rgProjectOrModule->setObjectName(QStringLiteral("rgProjectOrModule"));
  auto* group = new QVBoxLayout(rgProjectOrModule);
  const char* captions[] = {"Vexa II &Projekt", "Vexa II &Modul", "Vexa/&BASIC Projekt"};
  // The three buttons share one group box, so Qt lets only one of them be checked at a time.
  for (int i = 0; i < 3; ++i) {
    items_[i] = new QRadioButton(QString::fromUtf8(captions[i]), rgProjectOrModule);
    group->addWidget(items_[i]);
  }
  // The first item starts checked, so GetKind has an answer even when SetKind is never called.
  items_[0]->setChecked(true);

  const TOkCancel buttons = OkCancelButtons(this);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(rgProjectOrModule);
  layout->addLayout(ButtonRow({buttons.Ok, buttons.Cancel}));
  // The dialog takes its size from the layout and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TNewProjectOrModuleDialog::SetKind(TFileKind Kind) {
  // Any kind other than V2Project and V2Module goes to the third item.
  const int item = Kind == TFileKind::V2Project ? 0 : Kind == TFileKind::V2Module ? 1 : 2;
  items_[item]->setChecked(true);
  // The arrow keys move on from the checked item.
  items_[item]->setFocus();
}

TFileKind TNewProjectOrModuleDialog::GetKind() const {
  if (items_[0]->isChecked()) return TFileKind::V2Project;
  if (items_[1]->isChecked()) return TFileKind::V2Module;
  // Falls through to the third item when neither of the first two is checked.
  return TFileKind::BasicProject;
}

}  // namespace vexa::ide
