/*
 * The search and replace dialogs: editable history combos, option check boxes and direction radio
 * buttons. TTextReplaceDialog extends the search dialog by putting a second row into the base's
 * textGrid_. A history travels as one string: options::HistoryLines splits it into combo items and
 * JoinHistory joins the items back. On accept, each dialog moves its current texts to the top of
 * their histories.
 */
#include "widgets/editor/SearchDialogs.h"

#include "model/settings/Options.h"
#include "model/text/SearchEngine.h"
#include "widgets/dialogs/DialogButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vexa::ide {

namespace {

// NoInsert keeps Enter from adding items, so the history changes only through MoveTextToTop.
QComboBox* HistoryCombo(QWidget* Parent, const char* Name) {
  auto* combo = new QComboBox(Parent);
  combo->setObjectName(QString::fromLatin1(Name));
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setMinimumContentsLength(30);
  // The width stays at 30 characters whatever the history holds.
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  return combo;
}

// All item texts, in combo order.
QStringList Items(const QComboBox* Combo) {
  QStringList items;
  for (int i = 0; i < Combo->count(); ++i) items << Combo->itemText(i);
  return items;
}

// clear() would also wipe the edit text, so the text is saved first and put back afterwards.
void SetItems(QComboBox* Combo, const QStringList& Items) {
  const QString text = Combo->currentText();
  Combo->clear();
  Combo->addItems(Items);
  Combo->setEditText(text);
}

// A non-empty text goes to the top of the history and stays the combo's text.
void MoveTextToTop(QComboBox* Combo) {
  // An empty text leaves the history untouched. The edit text is set again after the new items are
  // in place.
  const QString text = Combo->currentText();
  if (text.isEmpty()) return;
  SetItems(Combo, MoveToTop(Items(Combo), text));
  Combo->setEditText(text);
}

QCheckBox* CheckBox(QWidget* Parent, const char* Name, const char* Caption) {
  auto* box = new QCheckBox(QString::fromUtf8(Caption), Parent);
  box->setObjectName(QString::fromLatin1(Name));
  return box;
}

}  // namespace

// textGrid_ is kept as a member so the replace dialog can add its row 1 under the search row.
TTextSearchDialog::TTextSearchDialog(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("TextSearchDialog"));
  setWindowTitle(QStringLiteral("Text suchen"));

  cbSearchText = HistoryCombo(this, "cbSearchText");
  auto* label = new QLabel(QStringLiteral("&Suchen nach:"), this);
  label->setBuddy(cbSearchText);
  textGrid_ = new QGridLayout;
  textGrid_->addWidget(label, 0, 0);
  textGrid_->addWidget(cbSearchText, 0, 1);

  auto* optionsBox = new QGroupBox(QStringLiteral("Optionen"), this);
  cbSearchCaseSensitive = CheckBox(optionsBox, "cbSearchCaseSensitive", "Groß-/&Kleinschreibung");
  cbSearchWholeWords = CheckBox(optionsBox, "cbSearchWholeWords", "&Nur ganze Wörter");
  cbSearchFromCursor = CheckBox(optionsBox, "cbSearchFromCursor", "Ab &Cursor suchen");
  cbSearchSelectedOnly = CheckBox(optionsBox, "cbSearchSelectedOnly", "Nur in &markiertem Text");
  auto* optionsLayout = new QVBoxLayout(optionsBox);
  for (QCheckBox* box :
       {cbSearchCaseSensitive, cbSearchWholeWords, cbSearchFromCursor, cbSearchSelectedOnly})
    optionsLayout->addWidget(box);

  rgSearchDirection = new QGroupBox(QStringLiteral("Richtung"), this);
  rgSearchDirection->setObjectName(QStringLiteral("rgSearchDirection"));
  forward_ = new QRadioButton(QStringLiteral("&Vorwärts"), rgSearchDirection);
  backward_ = new QRadioButton(QString::fromUtf8("Rück&wärts"), rgSearchDirection);
  // Forwards is the default until SetSearchBackwards chooses.
  forward_->setChecked(true);
  auto* directionLayout = new QVBoxLayout(rgSearchDirection);
  directionLayout->addWidget(forward_);
  directionLayout->addWidget(backward_);
  directionLayout->addStretch();

  auto* groups = new QHBoxLayout;
  groups->addWidget(optionsBox);
  groups->addWidget(rgSearchDirection);

  const TOkCancel buttons = OkCancelButtons(this);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(textGrid_);
  layout->addLayout(groups);
  layout->addLayout(ButtonRow({buttons.Ok, buttons.Cancel}));
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool TTextSearchDialog::SearchBackwards() const { return backward_->isChecked(); }

// The two radio buttons share one group box, so checking one unchecks the other.
void TTextSearchDialog::SetSearchBackwards(bool Value) {
  (Value ? backward_ : forward_)->setChecked(true);
}

bool TTextSearchDialog::SearchCaseSensitive() const { return cbSearchCaseSensitive->isChecked(); }

void TTextSearchDialog::SetSearchCaseSensitive(bool Value) {
  cbSearchCaseSensitive->setChecked(Value);
}

bool TTextSearchDialog::SearchFromCursor() const { return cbSearchFromCursor->isChecked(); }

void TTextSearchDialog::SetSearchFromCursor(bool Value) { cbSearchFromCursor->setChecked(Value); }

bool TTextSearchDialog::SearchInSelection() const { return cbSearchSelectedOnly->isChecked(); }

void TTextSearchDialog::SetSearchInSelection(bool Value) {
  cbSearchSelectedOnly->setChecked(Value);
}

bool TTextSearchDialog::SearchWholeWords() const { return cbSearchWholeWords->isChecked(); }

void TTextSearchDialog::SetSearchWholeWords(bool Value) { cbSearchWholeWords->setChecked(Value); }

QString TTextSearchDialog::SearchText() const { return cbSearchText->currentText(); }

void TTextSearchDialog::SetSearchText(const QString& Value) { cbSearchText->setEditText(Value); }

// The history string is built from the combo's items in their current order.
QString TTextSearchDialog::SearchTextHistory() const { return JoinHistory(Items(cbSearchText)); }

void TTextSearchDialog::SetSearchTextHistory(const QString& Value) {
  SetItems(cbSearchText, options::HistoryLines(Value));
}

// The select-all runs after the base has shown the dialog, so the text is highlighted when it
// appears.
void TTextSearchDialog::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // Selected, so that the keys typed replace the text offered.
  cbSearchText->lineEdit()->selectAll();
}

// The history is updated before the dialog closes, so SearchTextHistory read afterwards already
// holds the accepted text.
void TTextSearchDialog::accept() {
  MoveTextToTop(cbSearchText);
  QDialog::accept();
}

// The base constructor has built the search row; this adds the replace row below it and tabs from
// the search combo to the replace combo.
TTextReplaceDialog::TTextReplaceDialog(QWidget* Parent) : TTextSearchDialog(Parent) {
  setObjectName(QStringLiteral("TextReplaceDialog"));
  setWindowTitle(QStringLiteral("Text ersetzen"));
  cbReplaceText = HistoryCombo(this, "cbReplaceText");
  auto* label = new QLabel(QStringLiteral("&Ersetzen durch:"), this);
  label->setBuddy(cbReplaceText);
  textGrid_->addWidget(label, 1, 0);
  textGrid_->addWidget(cbReplaceText, 1, 1);
  setTabOrder(cbSearchText, cbReplaceText);
}

QString TTextReplaceDialog::ReplaceText() const { return cbReplaceText->currentText(); }

void TTextReplaceDialog::SetReplaceText(const QString& Value) { cbReplaceText->setEditText(Value); }

QString TTextReplaceDialog::ReplaceTextHistory() const { return JoinHistory(Items(cbReplaceText)); }

void TTextReplaceDialog::SetReplaceTextHistory(const QString& Value) {
  SetItems(cbReplaceText, options::HistoryLines(Value));
}

// This calls QDialog::accept directly rather than the base's accept, so the search text is moved
// to the top only once.
void TTextReplaceDialog::accept() {
  MoveTextToTop(cbSearchText);
  MoveTextToTop(cbReplaceText);
  QDialog::accept();
}

}  // namespace vexa::ide
