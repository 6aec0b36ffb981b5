/*
 * Tests search and replace in the editor in two layers. The first layer checks that the
 * Scintilla-backed text document gives the same counts and selections as the string document under
 * the shared SearchReplace routine, uses byte positions, and undoes a whole run in one step. The
 * second drives the controller's commands and sends every dialog they open to a static runner that
 * hands it to queued handlers in order. A fixture saves the global search options, sets them to
 * fresh defaults and restores them after each test, along with the runner.
 */
#include "widgets/editor/SearchController.h"

#include "TestApp.h"
#include "model/settings/Options.h"
#include "widgets/editor/ConfirmReplaceDialog.h"
#include "widgets/editor/QsciTextDocument.h"
#include "widgets/editor/SearchDialogs.h"

#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest/QTest>

#include <algorithm>

#include <deque>

namespace vexa::ide {
namespace {

// The search flags a run can be given, as letters: c case, w whole words,
// b backwards, e entire scope, s selection only.
TSearchOptions Flags(const char* Letters) {
  TSearchOptions o;
  // Letters not listed are ignored, so "" gives the default options and a repeated letter changes
  // nothing.
  for (const char* f = Letters; *f; ++f) {
    if (*f == 'c') o.MatchCase = true;
    if (*f == 'w') o.WholeWord = true;
    if (*f == 'b') o.Backwards = true;
    if (*f == 'e') o.EntireScope = true;
    if (*f == 's') o.SelectedOnly = true;
  }
  return o;
}

// Gives each test a shown 600x400 form holding a QsciScintilla that fills it, and puts the global
// search options back as they were before the test.
class TEditorFixture : public testing::Test {
 protected:
  void SetUp() override {
    // Makes sure the application object exists before any widget is created.
    test::TestApp();
    // The form owns the layout and the editor as Qt children, so destroying formPtr_ removes all
    // of them.
    formPtr_ = std::make_unique<QWidget>();
    form_ = formPtr_.get();
    form_->resize(600, 400);
    auto* layout = new QVBoxLayout(form_);
    layout->setContentsMargins(0, 0, 0, 0);
    editor_ = new QsciScintilla(form_);
    layout->addWidget(editor_);
    // The form is shown so that geometry, screen positions and window activation are real for the
    // placement and key tests.
    form_->show();
    // Aggregate initialisation follows the order of the fields of saved_, so this list and the
    // struct must be changed together.
    saved_ = {options::SearchText,           options::SearchTextHistory,
              options::ReplaceText,          options::ReplaceTextHistory,
              options::SearchBackwards,      options::SearchCaseSensitive,
              options::SearchFromCaret,      options::SearchInSelectionOnly,
              options::SearchWholeWordsOnly, options::SearchTextAtCaret};
    // The defaults of a fresh installation.
    options::SearchText = options::SearchTextHistory = QString();
    options::ReplaceText = options::ReplaceTextHistory = QString();
    options::SearchBackwards = options::SearchCaseSensitive = false;
    options::SearchWholeWordsOnly = false;
    options::SearchFromCaret = options::SearchInSelectionOnly = true;
    options::SearchTextAtCaret = true;
  }
  void TearDown() override {
    // The runner is static and its lambda captures the fixture, so it is emptied here and no later
    // test calls into a destroyed fixture's handlers.
    TSearchController::SetDialogRunner({});
    options::SearchText = saved_.searchText;
    options::SearchTextHistory = saved_.searchHistory;
    options::ReplaceText = saved_.replaceText;
    options::ReplaceTextHistory = saved_.replaceHistory;
    options::SearchBackwards = saved_.backwards;
    options::SearchCaseSensitive = saved_.caseSensitive;
    options::SearchFromCaret = saved_.fromCaret;
    options::SearchInSelectionOnly = saved_.selectionOnly;
    options::SearchWholeWordsOnly = saved_.wholeWords;
    options::SearchTextAtCaret = saved_.textAtCaret;
  }

  // Selection as (anchor, caret) in the control's positions.
  std::pair<int, int> Selection() {
    // Each call wraps the editor in a fresh document, so the selection is read from the control
    // itself.
    TQsciTextDocument document(editor_);
    return {document.Anchor(), document.Caret()};
  }
  void Select(int Anchor, int Caret) { TQsciTextDocument(editor_).SetSelection(Anchor, Caret); }

  std::unique_ptr<QWidget> formPtr_;
  QWidget* form_ = nullptr;
  QsciScintilla* editor_ = nullptr;

 private:
  // Holds the option values copied in SetUp until TearDown writes them back.
  struct {
    QString searchText, searchHistory, replaceText, replaceHistory;
    bool backwards, caseSensitive, fromCaret, selectionOnly, wholeWords, textAtCaret;
  } saved_{};
};

using QsciTextDocumentTest = TEditorFixture;

// Runs each case on the editor-backed document and on a TStringTextDocument with the same text and
// selection, and requires the same count and the same resulting selection. The cases cover case,
// whole words, backwards, entire scope, selection only, a miss and a match across the "\r\n"
// break.
TEST_F(QsciTextDocumentTest, FindsAsTheStringDocumentDoes) {
  const QString text = "foo Foo foobar x_foo foo\r\nbar FOO foo";
  struct Case {
    int anchor, caret;
    const char* what;
    const char* flags;
  } cases[] = {
      {0, 0, "foo", "e"},    {0, 0, "foo", "ec"},   {5, 5, "foo", ""},       {10, 10, "foo", "b"},
      {10, 10, "foo", "bc"}, {0, 0, "foo", "w"},    {21, 21, "foo", "bw"},   {4, 20, "foo", "sb"},
      {4, 20, "foo", "swc"}, {4, 7, "foo", "s"},    {26, 26, "bar foo", ""}, {0, 0, "zz", ""},
      {8, 14, "foo", "s"},   {38, 38, "foo", "be"}, {20, 26, "o\r\nb", "s"},
  };
  editor_->setText(text);
  for (const Case& c : cases) {
    // A fresh string document for each case, since a run moves its selection.
    TStringTextDocument expected(text);
    expected.SetSelection(c.anchor, c.caret);
    Select(c.anchor, c.caret);
    TQsciTextDocument document(editor_);
    const int count = SearchReplace(document, c.what, QString(), Flags(c.flags));
    EXPECT_EQ(count, SearchReplace(expected, c.what, QString(), Flags(c.flags)))
        << c.what << c.flags;
    EXPECT_EQ(Selection(), std::make_pair(expected.Anchor(), expected.Caret()))
        << c.anchor << " " << c.what << " " << c.flags;
  }
}

TEST_F(QsciTextDocumentTest, ReplaceRunIsUndoneByOneUndo) {
  editor_->setText("a x a\nx a");
  editor_->setCursorPosition(0, 1);
  editor_->insert("b");  // an edit of its own before the run
  TQsciTextDocument document(editor_);
  TSearchOptions o = Flags("e");
  o.Replace = o.ReplaceAll = true;
  // All three "a" are replaced by a non-ASCII text, so byte lengths differ from character lengths
  // during the run.
  EXPECT_EQ(SearchReplace(document, "a", "äh", o), 3);
  EXPECT_EQ(editor_->text(), QString::fromUtf8("äh") + "b x äh\nx äh");
  // One undo takes back the whole run of three replacements but not the earlier insert of "b".
  editor_->undo();
  EXPECT_EQ(editor_->text(), "ab x a\nx a");
  editor_->redo();
  EXPECT_EQ(editor_->text(), QString::fromUtf8("äh") + "b x äh\nx äh");
}

TEST_F(QsciTextDocumentTest, PositionsAreBytesOfNonAsciiText) {
  // "ö" and "ß" take two bytes each in UTF-8, so byte positions and character positions part ways
  // after "Gr".
  editor_->setText(QString::fromUtf8("Größe groß ß"));
  TQsciTextDocument document(editor_);
  TSearchOptions o = Flags("ew");
  o.Replace = o.ReplaceAll = true;
  EXPECT_EQ(SearchReplace(document, QString::fromUtf8("groß"), "gross", o), 1);
  EXPECT_EQ(editor_->text(), QString::fromUtf8("Größe gross ß"));
  Select(0, 0);
  // Searching whole words from 0 passes over the "ß" inside "Größe" and finds only the lone one at
  // the end; without Replace the run only selects it.
  EXPECT_EQ(SearchReplace(document, QString::fromUtf8("ß"), QString(), Flags("w")), 1);
  // Reading back the selected text checks that both selection ends fall on character boundaries.
  EXPECT_EQ(document.Text({document.SelectionStart(), document.SelectionEnd()}),
            QString::fromUtf8("ß"));
  Select(4, 4);  // inside "Größe", after the "ö" (two bytes)
  // The caret at byte 4 stands between "ö" and "ß", and the whole word around it is still
  // returned.
  EXPECT_EQ(SearchTextAtCaret(document), QString::fromUtf8("Größe"));
}

// The search commands with their dialogs answered by the test.
class SearchControllerTest : public TEditorFixture {
 protected:
  // Each dialog the commands run goes to the next handler.
  std::deque<std::function<int(QDialog&)>> handlers_;
  // Counts every dialog handed to the runner, unexpected ones included.
  int dialogsRun_ = 0;

  void SetUp() override {
    TEditorFixture::SetUp();
    // Each dialog the controller opens comes here instead of running itself. An unexpected one
    // fails the test and is rejected; otherwise the front handler is removed before it is called,
    // so a handler may queue further handlers.
    TSearchController::SetDialogRunner([this](QDialog& dialog) {
      ++dialogsRun_;
      if (handlers_.empty()) {
        ADD_FAILURE() << "unexpected dialog " << dialog.windowTitle().toStdString();
        return int(QDialog::Rejected);
      }
      auto handler = std::move(handlers_.front());
      handlers_.pop_front();
      return handler(dialog);
    });
  }

  // A search or replace dialog given a search text and OK.
  void AcceptSearch(const QString& What, const QString& Replacement = QString()) {
    // Captures by value, since it runs later, inside the search command.
    handlers_.push_back([=](QDialog& dialog) {
      auto* search = qobject_cast<TTextSearchDialog*>(&dialog);
      EXPECT_NE(search, nullptr);
      if (!search) return int(QDialog::Rejected);
      search->SetSearchText(What);
      // Only a replace dialog also gets the replacement text.
      if (auto* replace = qobject_cast<TTextReplaceDialog*>(&dialog))
        replace->SetReplaceText(Replacement);
      // accept() sets the result without exec, and that result is returned as the dialog's
      // outcome.
      dialog.accept();
      return dialog.result();
    });
  }

  // A replace question answered with Answer; records where it stood.
  std::vector<QRect> questions_;
  QStringList questionTexts_;
  void Answer(int Result) {
    // The question is never shown; Result is returned directly as its answer.
    handlers_.push_back([this, Result](QDialog& dialog) {
      auto* confirm = qobject_cast<TConfirmReplaceDialog*>(&dialog);
      EXPECT_NE(confirm, nullptr);
      if (!confirm) return int(QDialog::Rejected);
      questions_.push_back(confirm->frameGeometry());
      questionTexts_ << confirm->lblConfirmation->text();
      return Result;
    });
  }

  // A replace question run for real and answered by typing Key into it once
  // it is up; records where its frame stood then.
  void Type(Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    // Unlike Answer, this runs exec, so the dialog is really shown and placed. The key is sent
    // from a zero timer that fires once exec's event loop is running.
    handlers_.push_back([this, Key, Modifiers](QDialog& dialog) {
      EXPECT_NE(qobject_cast<TConfirmReplaceDialog*>(&dialog), nullptr);
      bool typed = false;
      // dialog and typed are captured by reference; the timer is parented to the dialog and fires
      // while exec is still running below.
      QTimer::singleShot(0, &dialog, [this, &dialog, &typed, Key, Modifiers] {
        dialog.activateWindow();
        // If the window never becomes active no key is sent, typed stays false and the check below
        // reports it.
        if (!QTest::qWaitForWindowActive(&dialog)) return;
        questions_.push_back(dialog.frameGeometry());
        typed = true;
        QWidget* focus = QApplication::focusWidget();
        // The key goes to the focused widget, falling back to the dialog itself.
        QTest::keyClick(focus ? focus : &dialog, Key, Modifiers);
      });
      // A key the question does not take leaves it open.
      constexpr int kUnanswered = -1;
      // After ten seconds this closes the dialog with -1, so a key the question ignores fails the
      // test instead of hanging it.
      QTimer giveUp;
      giveUp.setSingleShot(true);
      QObject::connect(&giveUp, &QTimer::timeout, &dialog, [&dialog] { dialog.done(kUnanswered); });
      giveUp.start(10000);
      const int result = dialog.exec();
      EXPECT_TRUE(typed) << "the question never became active";
      // The message names the key sent, such as "Alt+N".
      EXPECT_NE(result, kUnanswered) << QKeySequence(int(Modifiers) | Key).toString().toStdString();
      return result;
    });
  }

  // The screen x of a position.
  int XOnScreen(int Position) {
    // Scintilla gives x in viewport coordinates; it is mapped to global ones to compare with frame
    // geometry.
    const long x =
        editor_->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, long(Position));
    return editor_->viewport()->mapToGlobal(QPoint(int(x), 0)).x();
  }

  // The screen y of the top and bottom of a position's line.
  std::pair<int, int> LineOnScreen(int Position) {
    const long y =
        editor_->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, long(Position));
    const long height = editor_->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL);
    const int top = editor_->viewport()->mapToGlobal(QPoint(0, int(y))).y();
    return {top, top + int(height)};
  }
};

TEST_F(SearchControllerTest, Queries) {
  TSearchController search(editor_, form_);
  editor_->setText("\r\n\n");
  // A text of line breaks only gives nothing to find or replace.
  EXPECT_FALSE(search.CanFind() || search.CanReplace() || search.CanFindNext());
  editor_->setText("\n \n");
  EXPECT_TRUE(search.CanFind() && search.CanReplace());
  // Find next and previous need a stored search text, which is still empty here.
  EXPECT_FALSE(search.CanFindNext() || search.CanFindPrev());
  options::SearchText = "x";
  EXPECT_TRUE(search.CanFindNext() && search.CanFindPrev());
  editor_->setReadOnly(true);
  // A read-only editor can still be searched but not replaced in.
  EXPECT_TRUE(search.CanFind());
  EXPECT_FALSE(search.CanReplace());

  // Each toggle changes both the controller's query and the global option.
  search.ToggleCaseSensitive();
  search.ToggleWholeWords();
  EXPECT_TRUE(search.IsCaseSensitive() && options::SearchCaseSensitive);
  EXPECT_TRUE(search.IsWholeWords() && options::SearchWholeWordsOnly);
  search.ToggleWholeWords();
  EXPECT_FALSE(search.IsWholeWords() || options::SearchWholeWordsOnly);
}

TEST_F(SearchControllerTest, FindDialogStartsFromTheSharedStateAndStoresItOnOK) {
  editor_->setText("foo   bar foo baz");
  Select(4, 4);  // in white space
  options::SearchText = "old";
  options::SearchTextHistory = "old\r\nolder";
  options::SearchCaseSensitive = true;
  options::SearchFromCaret = false;
  TSearchController search(editor_, form_);
  handlers_.push_back([](QDialog& dialog) {
    auto& d = dynamic_cast<TTextSearchDialog&>(dialog);
    EXPECT_EQ(d.windowTitle(), "Text suchen");
    EXPECT_EQ(d.SearchText(), "");  // the caret stands on no word
    EXPECT_EQ(d.cbSearchText->count(), 2);
    EXPECT_EQ(d.cbSearchText->itemText(0), "old");
    EXPECT_TRUE(d.SearchCaseSensitive());
    EXPECT_FALSE(d.SearchFromCursor() || d.SearchBackwards() || d.SearchWholeWords());
    // Comes from the default SearchInSelectionOnly set in SetUp.
    EXPECT_TRUE(d.SearchInSelection());
    d.SetSearchText("foo");
    d.SetSearchFromCursor(true);
    d.SetSearchWholeWords(true);
    d.accept();
    return d.result();
  });
  search.Find();
  EXPECT_EQ(options::SearchText, "foo");
  // The accepted text goes first in the history, with entries joined by "\r\n".
  EXPECT_EQ(options::SearchTextHistory, "foo\r\nold\r\nolder");
  EXPECT_TRUE(options::SearchFromCaret && options::SearchWholeWordsOnly);
  // From the caret at 4 with whole words, the next "foo" is the one at 10..13; the one at 0..3
  // lies before the caret.
  EXPECT_EQ(Selection(), std::make_pair(10, 13));
  // After an accepted dialog, the controller searches from the caret.
  EXPECT_TRUE(search.SearchFromCaret());
}

// The word at the caret is offered selected, so the word typed replaces it;
// a long entry in the histories leaves the dialogs' width alone.
TEST_F(SearchControllerTest, TypedWordReplacesTheOfferedOneAndTheWidthStays) {
  // Widths come from fresh dialogs, measured before the long histories are set.
  const int widths[] = {TTextSearchDialog().sizeHint().width(),
                        TTextReplaceDialog().sizeHint().width()};
  options::SearchTextHistory = options::ReplaceTextHistory = QString(150, 'x');
  editor_->setText("first Kanal first Kanal");
  for (bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "Text ersetzen" : "Text suchen");
    Select(0, 0);  // on "first"
    TSearchController search(editor_, form_);
    int shownWidth = 0;
    // Captures by reference; the handler runs inside the command below, while these locals live.
    handlers_.push_back([&](QDialog& dialog) {
      QTimer::singleShot(0, &dialog, [&] {
        if (!QTest::qWaitForWindowActive(&dialog)) return;
        shownWidth = dialog.width();
        // The offered word "first" is selected, so the typed word replaces it, and Return accepts.
        QTest::keyClicks(QApplication::focusWidget(), "Kanal");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      });
      QTimer giveUp;
      QObject::connect(&giveUp, &QTimer::timeout, &dialog, &QDialog::reject);
      giveUp.start(10000);
      return dialog.exec();
    });
    // For replace, the question for the found "Kanal" is cancelled, which leaves the match
    // selected.
    if (replace) Answer(TConfirmReplaceDialog::Cancel);
    replace ? search.Replace() : search.Find();
    EXPECT_EQ(options::SearchText, "Kanal");
    EXPECT_EQ(editor_->selectedText(), "Kanal");
    // The bool indexes widths: 0 for the search dialog, 1 for the replace dialog.
    EXPECT_EQ(shownWidth, widths[replace]);
    EXPECT_TRUE(handlers_.empty());
    // Emptied so that leftover handlers from a failed pass do not reach the next one.
    handlers_.clear();
  }
}

TEST_F(SearchControllerTest, CancelledDialogChangesNothing) {
  editor_->setText("foo bar");
  Select(5, 5);
  options::SearchText = "old";
  options::SearchTextHistory = "old";
  TSearchController search(editor_, form_);
  handlers_.push_back([](QDialog& dialog) {
    auto& d = dynamic_cast<TTextReplaceDialog&>(dialog);
    EXPECT_EQ(d.windowTitle(), "Text ersetzen");
    EXPECT_EQ(d.SearchText(), "bar");  // the word at the caret
    d.SetSearchText("foo");
    d.SetReplaceText("x");
    d.SetSearchBackwards(true);
    d.reject();
    return d.result();
  });
  search.Replace();
  // After a rejected dialog, none of the shared state is stored.
  EXPECT_EQ(options::SearchText, "old");
  EXPECT_EQ(options::SearchTextHistory, "old");
  EXPECT_EQ(options::ReplaceText, "");
  EXPECT_FALSE(options::SearchBackwards);
  EXPECT_EQ(editor_->text(), "foo bar");
  EXPECT_EQ(Selection(), std::make_pair(5, 5));
  // No search has run in this editor, so the controller does not search from the caret.
  EXPECT_FALSE(search.SearchFromCaret());
}

TEST_F(SearchControllerTest, FindNextStartsAtTheTopThenGoesOn) {
  editor_->setText("foo x foo x foo");
  Select(7, 7);
  options::SearchText = "foo";
  TSearchController search(editor_, form_);
  // Nothing searched in this editor yet: from the start of the text.
  search.FindNext();
  // The caret at 7 is ignored on the first search in this editor.
  EXPECT_EQ(Selection(), std::make_pair(0, 3));
  // Then on from the match, although the selection is the match itself.
  search.FindNext();
  EXPECT_EQ(Selection(), std::make_pair(6, 9));
  search.FindNext();
  EXPECT_EQ(Selection(), std::make_pair(12, 15));
  search.FindPrev();
  // A backward match leaves the anchor at its end and the caret at its start.
  EXPECT_EQ(Selection(), std::make_pair(9, 6));
  search.FindPrev();
  EXPECT_EQ(Selection(), std::make_pair(3, 0));
  // None before the first: the selection collapses to its start.
  search.FindPrev();
  EXPECT_EQ(Selection(), std::make_pair(0, 0));
  // None of these commands opens a dialog.
  EXPECT_EQ(dialogsRun_, 0);
}

TEST_F(SearchControllerTest, SelectionMadeByTheUserLimitsTheRun) {
  editor_->setText("foo x foo x foo");
  options::SearchText = "foo";
  TSearchController search(editor_, form_);
  search.FindNext();
  // The range 4..11 covers "x foo x", differs from the last match, and with SearchInSelectionOnly
  // on by default the next run stays within it.
  Select(4, 11);
  search.FindNext();
  EXPECT_EQ(Selection(), std::make_pair(6, 9));
}

TEST_F(SearchControllerTest, ReplaceAsksAtEachMatchUntilAll) {
  QString text;
  for (int i = 0; i < 40; ++i) text += "line a\n";
  editor_->setText(text);
  Select(0, 0);
  // Not from the caret, so the run starts at the top of the text.
  options::SearchFromCaret = false;
  TSearchController search(editor_, form_);
  AcceptSearch("a", "b");
  Answer(TConfirmReplaceDialog::No);
  Answer(TConfirmReplaceDialog::Yes);
  Answer(TConfirmReplaceDialog::All);
  search.Replace();
  EXPECT_EQ(questions_.size(), 3u);
  EXPECT_EQ(questionTexts_.value(0), "Soll dieses Vorkommen von \"a\" ersetzt werden?");
  EXPECT_EQ(options::ReplaceText, "b");
  EXPECT_EQ(options::ReplaceTextHistory, "b");
  QString expected = "line a\n";
  for (int i = 1; i < 40; ++i) expected += "line b\n";
  EXPECT_EQ(editor_->text(), expected);
  // The whole run, the answers to all three questions included, is one undo step.
  editor_->undo();
  EXPECT_EQ(editor_->text(), text);
}

TEST_F(SearchControllerTest, QuestionStandsClearOfTheMatchLine) {
  QString text;
  for (int i = 0; i < 100; ++i) text += "line\n";
  editor_->setText(text + "a");
  // The number of lines that fit in the view; more than 9 are needed so that both match lines
  // below are on screen.
  const int visible = int(editor_->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
  ASSERT_GT(visible, 9);
  // A match near the top of the area, then one near its bottom.
  const int lines[] = {1, visible - 2};
  for (int line : lines) {
    editor_->setText(QString("line\n").repeated(line) + "a\n" + text);
    editor_->setFirstVisibleLine(0);
    Select(0, 0);
    TSearchController search(editor_, form_);
    questions_.clear();
    AcceptSearch("a", "b");
    Answer(TConfirmReplaceDialog::Cancel);
    search.Replace();
    ASSERT_EQ(questions_.size(), 1u);
    const auto [top, bottom] = LineOnScreen(line * 5);
    // A match near the top gets the question below its line, and one near the bottom gets it
    // above.
    if (line == 1)
      EXPECT_GT(questions_[0].top(), bottom) << "below the line";
    else
      EXPECT_LT(questions_[0].bottom(), top) << "above the line";
    // Cancel: nothing replaced, the match still selected.
    EXPECT_EQ(editor_->selectedText(), "a");
  }
}

// The first question of a run follows the rule with the frame it is shown
// with, as later ones do.
TEST_F(SearchControllerTest, FirstQuestionIsPlacedByItsFrame) {
  QString text;
  for (int i = 0; i < 100; ++i) text += "line\n";
  editor_->setText(text);
  const int visible = int(editor_->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
  ASSERT_GT(visible, 9);
  // The form's rectangle in global coordinates, as passed to ConfirmDialogPosition below.
  const QRect area(form_->mapToGlobal(QPoint(0, 0)), form_->size());
  for (int line : {1, visible - 2}) {
    SCOPED_TRACE(line);
    editor_->setText(QString("line\n").repeated(line) + "   a\n" + text);
    editor_->setFirstVisibleLine(0);
    Select(0, 0);
    TSearchController search(editor_, form_);
    questions_.clear();
    AcceptSearch("a", "b");
    // Type runs the question for real, so the recorded frame includes the window decoration.
    Type(Qt::Key_Escape);
    search.Replace();
    ASSERT_EQ(questions_.size(), 1u);
    const QRect frame = questions_[0];
    const int match = line * 5 + 3;
    const auto [top, bottom] = LineOnScreen(match);
    if (line == 1)
      EXPECT_EQ(frame.top(), bottom + 4) << "4 pixels below the line";
    else
      EXPECT_EQ(frame.top() + frame.height(), top - 4) << "4 pixels above the line";
    // The position matches ConfirmDialogPosition computed with the size of the frame actually
    // shown.
    EXPECT_EQ(frame.topLeft(),
              ConfirmDialogPosition(area, XOnScreen(match), top, bottom, frame.size()));
    // Escape cancels the run, so the text is unchanged.
    EXPECT_EQ(editor_->text(), QString("line\n").repeated(line) + "   a\n" + text);
  }
}

// The question for a match wider than the editor stands on the area and shows
// the whole found text, wrapped inside a long identifier too; a text too long
// for the screen is shown shortened in the middle, the buttons on the screen
// and apart from the question.
TEST_F(SearchControllerTest, QuestionForALongMatchStaysOnTheAreaAndCanBeRead) {
  const QRect area(form_->mapToGlobal(QPoint(0, 0)), form_->size());
  const QRect screen = form_->screen()->availableGeometry();
  QString words;
  while (words.size() < 230) words += "Motor links vorne ";
  words.truncate(230);
  const QString identifier = QString("Geschwindigkeit_links_vorne_").repeated(4).left(100);
  const QString huge = QString("Motor_").repeated(1000);
  for (const QString& found : {identifier, words, huge}) {
    SCOPED_TRACE(found.size());
    editor_->setText("x = " + found + ";\n");
    Select(0, 0);
    TSearchController search(editor_, form_);
    AcceptSearch(found, "y");
    QRect frame, label, labelOnScreen;
    QList<QRect> buttons;
    QString shown;
    QFont font;
    int gap = 0;
    // Shows the question without exec to measure it, then hides it and returns Cancel.
    handlers_.push_back([&](QDialog& dialog) {
      auto& confirm = dynamic_cast<TConfirmReplaceDialog&>(dialog);
      confirm.show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&confirm));
      frame = confirm.frameGeometry();
      label = confirm.lblConfirmation->contentsRect();
      labelOnScreen = QRect(confirm.lblConfirmation->mapToGlobal(QPoint(0, 0)),
                            confirm.lblConfirmation->size());
      gap = confirm.layout()->spacing();
      shown = confirm.lblConfirmation->text();
      font = confirm.lblConfirmation->font();
      for (QPushButton* b : confirm.findChildren<QPushButton*>())
        buttons << QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
      confirm.hide();
      return int(TConfirmReplaceDialog::Cancel);
    });
    search.Replace();
    ASSERT_TRUE(frame.isValid());
    // The frame must be narrower than the form, which is the area it is placed on.
    ASSERT_LT(frame.width(), area.width());
    EXPECT_GE(frame.left(), area.left());
    EXPECT_LE(frame.right(), area.right());
    EXPECT_TRUE(screen.contains(frame))
        << "screen " << screen.height() << ", frame " << frame.top() << ".." << frame.bottom();
    ASSERT_EQ(buttons.size(), 4);
    for (const QRect& b : buttons) {
      EXPECT_TRUE(screen.contains(b));
      // Below the question, a gap between.
      EXPECT_GE(b.top() - labelOnScreen.bottom() - 1, gap);
    }
    // The text as laid out in the label fits it.
    const QRect needed = QFontMetrics(font).boundingRect(label, Qt::TextWordWrap, shown);
    EXPECT_LE(needed.width(), label.width());
    EXPECT_LE(needed.height(), label.height());
    QString read = shown;
    // Zero-width spaces give wrap points inside long words and are removed before comparing what
    // is read.
    read.remove(QChar(0x200B));
    if (found != huge) {
      EXPECT_EQ(read, ConfirmReplaceText(found));
    } else {
      // For the huge text only its first and last 40 characters must show, with an ellipsis
      // somewhere in the shortened text.
      EXPECT_TRUE(read.startsWith(ConfirmReplaceText(found).left(40)));
      EXPECT_TRUE(read.endsWith(ConfirmReplaceText(found).right(40)));
      EXPECT_TRUE(read.contains(QChar(0x2026)));
    }
  }
}

// J, N and L answer without Alt (and still with it), Escape cancels.
TEST_F(SearchControllerTest, QuestionAnswersToItsLettersAndEscape) {
  editor_->setText("a a a a a");
  Select(0, 0);
  options::SearchFromCaret = false;
  TSearchController search(editor_, form_);
  AcceptSearch("a", "b");
  // Five "a" give five questions: no, yes, no, yes, then Escape cancels the last.
  Type(Qt::Key_N);
  Type(Qt::Key_J);
  Type(Qt::Key_N, Qt::AltModifier);
  Type(Qt::Key_J, Qt::AltModifier);
  Type(Qt::Key_Escape);
  search.Replace();
  EXPECT_EQ(editor_->text(), "a b a b a");
  // One search dialog plus five questions.
  EXPECT_EQ(dialogsRun_, 6);

  Select(0, 0);
  AcceptSearch("a", "c");
  // From the top again, L replaces every remaining "a" with "c".
  Type(Qt::Key_L);
  search.Replace();
  EXPECT_EQ(editor_->text(), "c b c b c");
  // Six from before, plus one search dialog and one question.
  EXPECT_EQ(dialogsRun_, 8);
  EXPECT_TRUE(handlers_.empty());
}

// Asked while another program has the keyboard, the question still belongs to
// the editor's window, so that a click into the editor leaves it in front.
TEST_F(SearchControllerTest, QuestionBelongsToTheEditorsWindow) {
  editor_->setText("a");
  Select(0, 0);
  TSearchController search(editor_, form_);
  AcceptSearch("a", "b");
  QWindow* owner = nullptr;
  handlers_.push_back([&](QDialog& dialog) {
    QTimer::singleShot(0, &dialog, [&] {
      // The transient parent is read while the dialog is shown.
      if (dialog.windowHandle()) owner = dialog.windowHandle()->transientParent();
      dialog.reject();
    });
    return dialog.exec();
  });
  // No window of this application is active, as when another program has the keyboard.
  QApplication::setActiveWindow(nullptr);
  search.Replace();
  EXPECT_EQ(owner, form_->windowHandle());
  EXPECT_EQ(editor_->text(), "a");
}

TEST_F(SearchControllerTest, ReplacingByTheSameTextAsksNothing) {
  editor_->setText("a a");
  TSearchController search(editor_, form_);
  AcceptSearch("a", "a");
  search.Replace();
  // Only the search dialog runs; no question is asked.
  EXPECT_EQ(dialogsRun_, 1);
  EXPECT_EQ(editor_->text(), "a a");
  // Nothing is changed, so no undo step is recorded.
  EXPECT_FALSE(editor_->isUndoAvailable());
}

TEST_F(SearchControllerTest, HistoriesKeepTenEntriesNewestFirst) {
  editor_->setText("x");
  QStringList twelve;
  for (int i = 1; i <= 12; ++i) twelve << QString("s%1").arg(i);
  options::SearchTextHistory = twelve.join("\r\n");
  options::ReplaceTextHistory = "r1\r\nr2";
  TSearchController search(editor_, form_);
  AcceptSearch("s3", "r2");
  search.Replace();
  // s3 moves to the front, the rest keep their order, and the list is cut to ten, which drops s11
  // and s12.
  EXPECT_EQ(options::SearchTextHistory,
            "s3\r\ns1\r\ns2\r\ns4\r\ns5\r\ns6\r\ns7\r\ns8\r\ns9\r\ns10");
  // r2 moves before r1 instead of appearing twice.
  EXPECT_EQ(options::ReplaceTextHistory, "r2\r\nr1");
  EXPECT_EQ(options::SearchText, "s3");
}

// The size is set when the dialog is made: a found text of 30 characters
// keeps the question on one line, a longer one wraps within that size.
TEST(TConfirmReplaceDialog, SizeStaysAndThirtyCharactersTakeOneLine) {
  test::TestApp();
  TConfirmReplaceDialog dialog;
  // The size after construction, checked again after each Prepare.
  const QSize size = dialog.size();
  QLabel* label = dialog.lblConfirmation;
  // The height the label's text needs, wrapped at the label's width.
  const auto needed = [&](const QString& Found) {
    // The same placement every time, so only the found text varies.
    dialog.Prepare(QRect(0, 0, 1000, 800), 10, 10, 30, Found);
    // Lets pending layout events run before the label is measured.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.size(), size) << Found.toStdString();
    return label->fontMetrics()
        .boundingRect(label->contentsRect(), Qt::TextWordWrap, label->text())
        .height();
  };
  // Prepared and shown once so that the label has its real width before any measuring.
  dialog.Prepare(QRect(0, 0, 1000, 800), 10, 10, 30, "a");
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const int oneLine = needed("a");
  ASSERT_GT(oneLine, 0);
  for (const char* found : {"Geschwindigkeit_links_vorne_01", "Soll der Motor jetzt anhalten?"}) {
    // Both texts are exactly 30 characters, one without spaces and one with them.
    EXPECT_EQ(QString(found).size(), 30);
    EXPECT_EQ(needed(found), oneLine) << found;
  }
  // Sixty characters must wrap, yet still fit within the label's fixed height.
  const int wrapped = needed(QString("Geschwindigkeit_links_vorne_01").repeated(2));
  EXPECT_GT(wrapped, oneLine);
  EXPECT_LE(wrapped, label->height()) << "the wrapped text fits";
}

}  // namespace
}  // namespace vexa::ide
