/*
 * Builds the button rows shared by the IDE's dialogs. ButtonRow puts the caller's buttons at the
 * right end of a row, and OkCancelButtons makes the OK and Abbrechen pair wired to the dialog's
 * accept and reject.
 */
#include "widgets/dialogs/DialogButtons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace vexa::ide {

QHBoxLayout* ButtonRow(const QList<QPushButton*>& Buttons, QWidget* Left) {
  auto* row = new QHBoxLayout;
  if (Left) row->addWidget(Left);
  // The stretch takes up all spare width, so Left stays at the left end and the buttons keep to
  // the right in the order given.
  row->addStretch(1);
  for (QPushButton* button : Buttons) row->addWidget(button);
  return row;
}

TOkCancel OkCancelButtons(QDialog* Dialog) {
  // Both buttons have Dialog as parent, so they are deleted with it even before a layout takes
  // them.
  auto* ok = new QPushButton(QStringLiteral("OK"), Dialog);
  auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), Dialog);
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, Dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, Dialog, &QDialog::reject);
  return {ok, cancel};
}

}  // namespace vexa::ide
