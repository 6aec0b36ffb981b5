#pragma once

// The button rows of the IDE's dialogs, made one way.

#include <QList>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QWidget;

namespace vexa::ide {

// Buttons in one row at the right, in the order given under every platform
// theme (a QDialogButtonBox would sort them by role, each platform its own
// way). Left, when given, stands at the row's left end.
QHBoxLayout* ButtonRow(const QList<QPushButton*>& Buttons, QWidget* Left = nullptr);

// "OK" (the default button; accepts Dialog) and "Abbrechen" (rejects it), for
// a row of ButtonRow.
struct TOkCancel {
  QPushButton* Ok;
  QPushButton* Cancel;
};
TOkCancel OkCancelButtons(QDialog* Dialog);

}  // namespace vexa::ide
