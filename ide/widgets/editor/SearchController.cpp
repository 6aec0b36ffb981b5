/*
 * Drives find and replace in a QScintilla editor from the options:: search settings. Find and
 * Replace open a dialog seeded from those options, write the user's choices back on accept, and
 * then search. FindNext and FindPrev repeat the search with the stored text. SearchRun passes the
 * options to SearchReplace on document_, asking ConfirmReplace about each match when replacing. It
 * then keeps the resulting selection in lastMatch_ and sets searchFromCaret_, so the next run
 * continues from there.
 */
#include "widgets/editor/SearchController.h"

#include "model/settings/Options.h"
#include "widgets/editor/ConfirmReplaceDialog.h"
#include "widgets/editor/SearchDialogs.h"

#include <Qsci/qsciscintilla.h>
#include <QApplication>

namespace vexa::ide {

namespace {

// One runner shared by all controllers, empty until SetDialogRunner sets it.
TSearchController::TDialogRunner& Runner() {
  static TSearchController::TDialogRunner runner;
  return runner;
}

// With no runner set, the dialog runs modally through exec(). A runner set through SetDialogRunner
// takes its place and supplies the dialog's result.
int RunDialog(QDialog& Dialog) { return Runner() ? Runner()(Dialog) : Dialog.exec(); }

}  // namespace

// True as soon as one line holds a character besides its line end, because SCI_GETLINEENDPOSITION
// stops before the end-of-line characters. A document of only empty lines gives false; with lines
// "", "" and "x", the loop returns true at the third line.
bool HasText(const QsciScintilla* Editor) {
  const long lines = Editor->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
  for (long line = 0; line < lines; ++line) {
    const long start = Editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                             static_cast<unsigned long>(line));
    const long end = Editor->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION,
                                           static_cast<unsigned long>(line));
    if (end > start) return true;
  }
  return false;
}

// Returns the runner it replaces, so the caller can put it back later.
TSearchController::TDialogRunner TSearchController::SetDialogRunner(TDialogRunner Runner_) {
  TDialogRunner previous = std::move(Runner());
  Runner() = std::move(Runner_);
  return previous;
}

// Without a form, the editor itself serves as the parent of the dialogs.
TSearchController::TSearchController(QsciScintilla* Editor, QWidget* Form)
    : editor_(Editor), form_(Form ? Form : Editor), document_(Editor) {}

TSearchController::~TSearchController() = default;

// A null editor means there is nothing to search.
bool TSearchController::CanFind() const { return editor_ && HasText(editor_); }

bool TSearchController::CanFindNext() const { return CanFind() && !options::SearchText.isEmpty(); }

// Searching backwards needs the same conditions as searching forwards.
bool TSearchController::CanFindPrev() const { return CanFindNext(); }

bool TSearchController::CanReplace() const { return CanFind() && !editor_->isReadOnly(); }

bool TSearchController::IsCaseSensitive() const { return options::SearchCaseSensitive; }

bool TSearchController::IsWholeWords() const { return options::SearchWholeWordsOnly; }

void TSearchController::Find() { DialogRun(false); }

void TSearchController::Replace() { DialogRun(true); }

void TSearchController::FindNext() { SearchRun(false, false); }

void TSearchController::FindPrev() { SearchRun(false, true); }

void TSearchController::ToggleCaseSensitive() {
  options::SearchCaseSensitive = !options::SearchCaseSensitive;
}

void TSearchController::ToggleWholeWords() {
  options::SearchWholeWordsOnly = !options::SearchWholeWordsOnly;
}

// replaceDialog is set only for Replace. It points into the dialog owned by the unique_ptr, and it
// is used to fill and read the replace fields.
void TSearchController::DialogRun(bool Replace) {
  std::unique_ptr<TTextSearchDialog> dialog;
  TTextReplaceDialog* replaceDialog = nullptr;
  if (Replace) {
    auto d = std::make_unique<TTextReplaceDialog>(form_);
    replaceDialog = d.get();
    dialog = std::move(d);
  } else {
    dialog = std::make_unique<TTextSearchDialog>(form_);
  }
  dialog->SetSearchBackwards(options::SearchBackwards);
  dialog->SetSearchCaseSensitive(options::SearchCaseSensitive);
  dialog->SetSearchFromCursor(options::SearchFromCaret);
  dialog->SetSearchInSelection(options::SearchInSelectionOnly);
  // The history first: filling the combo's items must not lose the text.
  dialog->SetSearchTextHistory(options::SearchTextHistory);
  dialog->SetSearchText(options::SearchText);
  if (replaceDialog) {
    replaceDialog->SetReplaceTextHistory(options::ReplaceTextHistory);
    replaceDialog->SetReplaceText(options::ReplaceText);
  }
  dialog->SetSearchWholeWords(options::SearchWholeWordsOnly);
  // When the option is on, the word at the caret overrides the stored search text. It is set after
  // the history, so it stays the combo's text.
  if (options::SearchTextAtCaret) dialog->SetSearchText(SearchTextAtCaret(document_));

  // A cancelled dialog returns with every option unchanged and runs no search.
  if (RunDialog(*dialog) != QDialog::Accepted) return;
  options::SearchBackwards = dialog->SearchBackwards();
  options::SearchCaseSensitive = dialog->SearchCaseSensitive();
  options::SearchFromCaret = dialog->SearchFromCursor();
  options::SearchInSelectionOnly = dialog->SearchInSelection();
  options::SearchWholeWordsOnly = dialog->SearchWholeWords();
  options::SearchText = dialog->SearchText();
  options::SearchTextHistory = dialog->SearchTextHistory();
  if (replaceDialog) {
    options::ReplaceText = replaceDialog->ReplaceText();
    options::ReplaceTextHistory = replaceDialog->ReplaceTextHistory();
  }
  // The first run after the dialog takes its "from cursor" choice. SearchRun then forces the flag
  // to true for later runs.
  searchFromCaret_ = options::SearchFromCaret;
  // The dialog is destroyed before the search starts, so it is gone before any replace
  // confirmation appears.
  dialog.reset();
  // An empty search text runs nothing, so there is no beep.
  if (!options::SearchText.isEmpty()) SearchRun(Replace, options::SearchBackwards);
}

// A replace sets Replace, ReplaceAll and Prompt together, so every replace asks about each match
// through ConfirmReplace. FindNext and FindPrev pass false for all three. EntireScope is the
// inverse of searchFromCaret_.
void TSearchController::SearchRun(bool Replace, bool Backwards) {
  if (!editor_) return;
  TSearchOptions o;
  o.Replace = o.ReplaceAll = o.Prompt = Replace;
  o.Backwards = Backwards;
  o.MatchCase = options::SearchCaseSensitive;
  o.EntireScope = !searchFromCaret_;
  o.SelectedOnly = options::SearchInSelectionOnly;
  o.WholeWord = options::SearchWholeWordsOnly;
  const int count = SearchReplace(
      document_, options::SearchText, options::ReplaceText, o,
      [this](const QString& Found, const QString&, TTextRange Match) {
        return ConfirmReplace(Found, Match);
      },
      lastMatch_);
  // No match or replacement found gives an audible beep.
  if (count == 0) QApplication::beep();
  // The confirmation dialog lives for one run only; the next run builds it again with its own
  // found text.
  confirm_.reset();
  // Later runs go on from here rather than finding the same match again.
  searchFromCaret_ = true;
  // The next run starts from the current selection. With nothing selected, lastMatch_ stays empty.
  lastMatch_.reset();
  if (document_.HasSelection())
    lastMatch_ = TTextRange{document_.SelectionStart(), document_.SelectionEnd()};
}

// Scintilla gives the match start in viewport coordinates, which are mapped to screen coordinates.
// The line's text height gives the match's lower edge, and the form's screen rectangle is the area
// for placing the question. Yes maps to Replace, No to Skip, All to ReplaceAll, and any other
// result, such as a closed dialog, maps to Cancel.
TReplaceAction TSearchController::ConfirmReplace(const QString& Found, TTextRange Match) {
  QWidget* viewport = editor_->viewport();
  const auto position = static_cast<unsigned long>(Match.Start);
  const int x = static_cast<int>(
      editor_->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, long(position)));
  const int y = static_cast<int>(
      editor_->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, long(position)));
  const int line = document_.LineOf(Match.Start);
  const int height = static_cast<int>(
      editor_->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, static_cast<unsigned long>(line)));
  const QPoint match = viewport->mapToGlobal(QPoint(x, y));
  QWidget* form = form_ ? form_.data() : editor_;
  const QRect area(form->mapToGlobal(QPoint(0, 0)), form->size());

  // Owned by the editor's window, so that a click into it does not hide the
  // question; placed by the match all the same.
  if (!confirm_) confirm_ = std::make_unique<TConfirmReplaceDialog>(Found, editor_->window());
  confirm_->Prepare(area, match.x(), match.y(), match.y() + height, Found);
  switch (RunDialog(*confirm_)) {
    case TConfirmReplaceDialog::Yes: return TReplaceAction::Replace;
    case TConfirmReplaceDialog::No: return TReplaceAction::Skip;
    case TConfirmReplaceDialog::All: return TReplaceAction::ReplaceAll;
    default: return TReplaceAction::Cancel;
  }
}

}  // namespace vexa::ide
