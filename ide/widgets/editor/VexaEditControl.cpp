/*
 * Provides an editor widget built on QScintilla that maps bookmarks, owner-supplied line markers
 * and line looks onto Scintilla markers and indicators, asking the owner through OnGetLineMarker
 * and OnGetLineLook whenever lines are painted or refreshed. The constructor replaces QScintilla's
 * key table with the control's own bindings. Keys go to ExecuteCommand, which also drives column
 * (rectangular) selection through block messages and OverBlock. Key and input-method events are
 * wrapped in a TUserInput, which records the lines the input touched; when the caret leaves an
 * edited line, its trailing blanks are trimmed in a tagged undo group. OnModified watches undo and
 * redo so that a trim and the edit before it go back and forth together, and it reports line count
 * changes through LinesInserted and LinesDeleted.
 */
#include "widgets/editor/VexaEditControl.h"

#include "model/text/SpecialLines.h"
#include "widgets/editor/GutterGlyphs.h"
#include "widgets/shared/PaletteColors.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStringDecoder>
#include <QTimer>

#include <algorithm>

namespace vexa::ide {

namespace {

// Bookmark n is marker 9 - n: Scintilla draws higher numbers on top, so of
// several bookmarks on a line the lowest number shows.
int BookmarkMarkerNumber(int BookMark) { return 9 - BookMark; }
// Line marker m (1..8, the range RefreshLines accepts) becomes Scintilla marker 10..17, just above
// the bookmarks; marker 3, for example, is Scintilla marker 12.
int LineMarkerNumber(int Marker) { return 9 + Marker; }
// Look k starts at marker 18, the first bit of kLookMask, and draws the line background.
int LookMarkerNumber(int Look) { return 17 + Look; }
// Look k colours its text with indicator 7 + k, so look 1 uses indicator 8.
int LookIndicator(int Look) { return 7 + Look; }

constexpr unsigned kBookmarkMask = 0x3FFu;         // markers 0..9
constexpr unsigned kLineMarkerMask = 0xFFu << 10;  // markers 10..17
// The look markers are in neither margin mask, so they show only as line backgrounds and never as
// gutter glyphs.
constexpr unsigned kLookMask = 0xFu << 18;         // markers 18..21

// An invisible marker that follows the watched caret line.
constexpr int kCaretLineMarker = 24;
// Tags the undo group of a trim of trailing blanks.
constexpr int kTrimToken = 0x7472;

// Only space and tab count as blanks, both for trimming and for SmartTab's word starts.
bool IsBlank(long Char) { return Char == ' ' || Char == '\t'; }

using C = TEditorCommand;

}  // namespace

TVexaEditControl::TVexaEditControl(QWidget* Parent) : QsciScintilla(Parent) {
  // A handle of -1 means the bookmark is not set; BookMark and ToggleBookMark test for a negative
  // handle.
  bookmarkHandles_.fill(-1);
  // Indents of two spaces; Tab inserts them too.
  setTabWidth(2);
  setIndentationWidth(2);
  setIndentationsUseTabs(false);
  setTabIndents(true);
  // WholeText and SetWholeText use UTF-8 only while isUtf8() holds, so this setting decides how
  // the whole text is converted.
  setUtf8(true);

  ApplyPaperColors();

  // Key table: nothing of QScintilla's own, then ours (a command with two
  // keys has one as its key and one as its alternate).
  QsciCommandSet* commands = standardCommands();
  // With both key lists cleared, only the bindings below reach QScintilla; everything else goes
  // through OwnBinding and ExecuteCommand.
  commands->clearKeys();
  commands->clearAlternateKeys();
  for (const TKeyBinding& b : EditorKeyBindings()) {
    // Bindings without a Scintilla message are the control's own commands, handled in
    // ExecuteCommand's switch.
    if (b.Scintilla < 0) continue;
    QsciCommand* command = commands->find(static_cast<QsciCommand::Command>(b.Scintilla));
    if (!command) continue;
    // The first binding met for a command becomes its key and any later one its alternate, so a
    // third binding replaces the second.
    if (command->key() == 0) {
      command->setKey(b.Key);
    } else {
      command->setAlternateKey(b.Key);
    }
  }

  // Gutter: bookmarks, then line markers; no line numbers, no folding.
  setMarginType(kBookmarkMargin, SymbolMargin);
  setMarginType(kMarkerMargin, SymbolMargin);
  // Each margin shows only its own markers: bookmarks in one, line markers in the other.
  setMarginMarkerMask(kBookmarkMargin, int(kBookmarkMask));
  setMarginMarkerMask(kMarkerMargin, int(kLineMarkerMask));
  setMarginSensitivity(kBookmarkMargin, true);
  setMarginSensitivity(kMarkerMargin, true);
  // Every margin from index 2 on is hidden and gets an empty mask, so no marker can appear there.
  for (int m = 2; m < margins(); ++m) {
    setMarginWidth(m, 0);
    setMarginMarkerMask(m, 0);
  }
  // Bookmarks use glyphs 0 upward; line markers 1..8 use glyphs 10..17.
  for (int n = 0; n < kBookmarkCount; ++n) markerDefine(GutterGlyph(n), BookmarkMarkerNumber(n));
  for (int m = 1; m <= 8; ++m) markerDefine(GutterGlyph(m + 9), LineMarkerNumber(m));
  for (int look = 1; look <= kLineLookCount; ++look) {
    // Each look gets a background marker and a text colour indicator; their colours are set later
    // through DefineLineLook.
    markerDefine(Background, LookMarkerNumber(look));
    indicatorDefine(TextColorIndicator, LookIndicator(look));
  }
  // Sets the margin widths and gutterVisible_, which InGutter and LineAtY depend on.
  SetGutterVisible(true);

  // The caret line marker is empty and in no margin mask; it is never drawn, but its handle lets
  // CaretLineChecked find the watched line after edits have moved it.
  SendScintilla(SCI_MARKERDEFINE, kCaretLineMarker, SC_MARK_EMPTY);

  // Mouse context menu requests arrive at the viewport, keyboard ones here.
  viewport()->installEventFilter(this);

  // Only the position, type, text, length, line count change and token of each modification are
  // passed on to OnModified.
  connect(
      this, &QsciScintillaBase::SCN_MODIFIED, this,
      [this](int position, int type, const char* text, int length, int linesAdded, int, int, int,
             int token, int) { OnModified(position, type, text, length, linesAdded, token); });
}

void TVexaEditControl::ApplyPaperColors() {
  // The paper palette's text and base colours give the text and paper; its button colours give the
  // margins.
  const QPalette paper = PaperPalette(palette());
  setColor(paper.color(QPalette::Text));
  setPaper(paper.color(QPalette::Base));
  setCaretForegroundColor(paper.color(QPalette::Text));
  setMarginsBackgroundColor(paper.color(QPalette::Button));
  setMarginsForegroundColor(paper.color(QPalette::ButtonText));
}

void TVexaEditControl::setLexer(QsciLexer* Lexer) {
  QsciScintilla::setLexer(Lexer);
  // Without this call the colours would fall back to the lexer's defaults after every lexer
  // change.
  ApplyPaperColors();  // a change of lexer resets every style
}

void TVexaEditControl::DefineLineLook(int Look, const QColor& Background,
                                      const QColor& Foreground) {
  // Looks outside 1..kLineLookCount are ignored; slot 0 means "no look" to RefreshLines.
  if (Look < 1 || Look > kLineLookCount) return;
  // An invalid background leaves the marker colour as it was, but RefreshLines then never adds the
  // marker, so the look shows no background.
  lookBackground_[Look] = Background.isValid();
  if (Background.isValid()) setMarkerBackgroundColor(Background, LookMarkerNumber(Look));
  // An invalid foreground is stored as well, so RefreshLines clears this look's indicator instead
  // of filling it.
  lookForeground_[Look] = Foreground;
  if (Foreground.isValid()) setIndicatorForegroundColor(Foreground, LookIndicator(Look));
  RepaintLine(-1);
}

// Lines are 1-based and clamped to 1..lines(). Callback answers outside the valid range count as
// none. Only markers that differ from the wanted set are added or removed, so a line that is
// already right costs one markersAtLine call plus the indicator checks.
void TVexaEditControl::RefreshLines(int First, int Last) {
  First = std::max(First, 1);
  Last = std::min(Last, lines());
  for (int line = First; line <= Last; ++line) {
    const int l = line - 1;
    int marker = OnGetLineMarker ? OnGetLineMarker(line) : 0;
    if (marker < 0 || marker > 8) marker = 0;
    int look = OnGetLineLook ? OnGetLineLook(line) : 0;
    if (look < 0 || look > kLineLookCount) look = 0;

    // For example, marker 2 with look 1 that has a background gives bits 11 and 18.
    unsigned wanted = marker ? 1u << LineMarkerNumber(marker) : 0u;
    if (look && lookBackground_[look]) wanted |= 1u << LookMarkerNumber(look);
    const unsigned shown = markersAtLine(l) & (kLineMarkerMask | kLookMask);
    if (shown != wanted) {
      // Markers 10..21 cover both masks; bookmarks and the caret line marker are left alone.
      for (int n = 10; n <= 21; ++n) {
        const unsigned bit = 1u << n;
        if ((shown & bit) && !(wanted & bit)) markerDelete(l, n);
        if (!(shown & bit) && (wanted & bit)) markerAdd(l, n);
      }
    }

    // The text colour spans the line's text.
    const long start = SendScintilla(SCI_POSITIONFROMLINE, l);
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, l);
    // An empty line has no text to colour, so its indicators are neither filled nor cleared.
    if (end <= start) continue;
    for (int k = 1; k <= kLineLookCount; ++k) {
      const int indicator = LookIndicator(k);
      const bool want = k == look && lookForeground_[k].isValid();
      SendScintilla(SCI_SETINDICATORCURRENT, indicator);
      // atStart: the indicator is set at the line start. whole: its run from there reaches the
      // line end.
      const bool atStart = SendScintilla(SCI_INDICATORVALUEAT, indicator, start) != 0;
      const bool whole = atStart && SendScintilla(SCI_INDICATOREND, indicator, start) >= end;
      // With no indicator at the start, INDICATOREND gives where the unset run ends, that is,
      // where the indicator next begins; before the line end means some of the line is coloured.
      const bool elsewhere = !atStart && SendScintilla(SCI_INDICATOREND, indicator, start) < end;
      // A partial or missing fill is redone over the whole line; any trace of an unwanted look is
      // cleared.
      if (want && !whole) {
        SendScintilla(SCI_INDICATORFILLRANGE, start, end - start);
      } else if (!want && (atStart || elsewhere)) {
        SendScintilla(SCI_INDICATORCLEARRANGE, start, end - start);
      }
    }
  }
}

// A Line of -1 refreshes every line, and so does any deferred refresh, whatever Line was asked
// for.
void TVexaEditControl::RepaintLine(int Line) {
  // inModification_ is set only while OnModified emits LinesInserted or LinesDeleted, so slots
  // that call this during those signals are deferred.
  if (inModification_) {
    // Scintilla is inside a change: markers wait for the next turn.
    if (!refreshPending_) {
      // One pending flag folds any number of requests made in the same change into a single timer.
      refreshPending_ = true;
      QTimer::singleShot(0, this, [this] {
        refreshPending_ = false;
        RefreshLines(1, lines());
      });
    }
    return;
  }
  if (Line < 0) {
    RefreshLines(1, lines());
  } else {
    RefreshLines(Line, Line);
  }
  // Markers may already be right while the owner's state changed, so the view is repainted anyway.
  viewport()->update();
}

// Reports what is displayed, not what the callback says; if several markers are shown, the lowest
// number wins.
int TVexaEditControl::ShownLineMarker(int Line) const {
  const unsigned shown = markersAtLine(Line - 1);
  for (int m = 1; m <= 8; ++m) {
    if (shown & (1u << LineMarkerNumber(m))) return m;
  }
  return 0;
}

// A look is found through its background marker or through its indicator at the line start,
// whichever is present; the lowest look wins.
int TVexaEditControl::ShownLineLook(int Line) const {
  const unsigned shown = markersAtLine(Line - 1);
  const long start =
      const_cast<TVexaEditControl*>(this)->SendScintilla(SCI_POSITIONFROMLINE, Line - 1);
  for (int k = 1; k <= kLineLookCount; ++k) {
    if (shown & (1u << LookMarkerNumber(k))) return k;
    if (const_cast<TVexaEditControl*>(this)->SendScintilla(SCI_INDICATORVALUEAT, LookIndicator(k),
                                                           start)) {
      return k;
    }
  }
  return 0;
}

// Removes the bookmark wherever it is. If it was on Pos's line, that is the toggle off; otherwise
// it is placed again on Pos's line, clamped to the document. Scintilla moves the marker with
// edits, but the stored column stays as it was.
void TVexaEditControl::ToggleBookMark(int BookMark, TCaretPos Pos) {
  if (BookMark < 0 || BookMark >= kBookmarkCount) return;
  int& handle = bookmarkHandles_[BookMark];
  const int oldLine = handle >= 0 ? markerLine(handle) : -1;
  if (handle >= 0) {
    markerDeleteHandle(handle);
    handle = -1;
  }
  if (oldLine >= 0 && oldLine == Pos.Line - 1) return;
  const int line = std::clamp(Pos.Line, 1, lines()) - 1;
  handle = markerAdd(line, BookmarkMarkerNumber(BookMark));
  bookmarkColumns_[BookMark] = std::max(Pos.Column, 1);
}

std::optional<TCaretPos> TVexaEditControl::BookMark(int BookMark) const {
  if (BookMark < 0 || BookMark >= kBookmarkCount || bookmarkHandles_[BookMark] < 0) {
    return std::nullopt;
  }
  // markerLine gives -1 for a handle whose marker is gone, and that is reported as no bookmark.
  const int line = markerLine(bookmarkHandles_[BookMark]);
  if (line < 0) return std::nullopt;
  return TCaretPos{bookmarkColumns_[BookMark], line + 1};
}

void TVexaEditControl::GotoBookMark(int BookMark) {
  if (auto pos = this->BookMark(BookMark)) {
    // FINDCOLUMN expands tabs and stops at the line end, so a stored column past a now shorter
    // line lands at its end.
    const long column =
        SendScintilla(SCI_FINDCOLUMN, static_cast<unsigned long>(pos->Line - 1), pos->Column - 1);
    SendScintilla(SCI_GOTOPOS, column);
  }
}

// Bit n is set for each bookmark n that BookMark still finds.
quint32 TVexaEditControl::GetBookMarkMask() const {
  quint32 mask = 0;
  for (int n = 0; n < kBookmarkCount; ++n) {
    if (BookMark(n)) mask |= 1u << n;
  }
  return mask;
}

int TVexaEditControl::ShownBookMark(int Line) const {
  // Returns -1 rather than 0 for none, because 0 is a valid bookmark; of several, the lowest
  // bookmark number is returned.
  const unsigned shown = markersAtLine(Line - 1);
  for (int n = 0; n < kBookmarkCount; ++n) {
    if (shown & (1u << BookmarkMarkerNumber(n))) return n;
  }
  return -1;
}

void TVexaEditControl::SetGutterVisible(bool Visible) {
  gutterVisible_ = Visible;
  setMarginWidth(kBookmarkMargin, Visible ? kBookmarkMarginWidth : 0);
  setMarginWidth(kMarkerMargin, Visible ? kMarkerMarginWidth : 0);
}

int TVexaEditControl::GutterWidth() const {
  // This is the x offset where text starts; InGutter and LineAtY rely on it.
  return gutterVisible_ ? kBookmarkMarginWidth + kMarkerMarginWidth : 0;
}

// Returns a 1-based column and line; the column counts tabs by the tab width of 2, not as one
// character.
TCaretPos TVexaEditControl::Caret() const {
  auto* self = const_cast<TVexaEditControl*>(this);
  const long pos = self->SendScintilla(SCI_GETCURRENTPOS);
  const int line = int(self->SendScintilla(SCI_LINEFROMPOSITION, pos));
  const int column = int(self->SendScintilla(SCI_GETCOLUMN, pos));
  return {column + 1, line + 1};
}

void TVexaEditControl::SetCaret(TCaretPos Pos) {
  const int line = std::clamp(Pos.Line, 1, lines()) - 1;
  const long pos =
      SendScintilla(SCI_FINDCOLUMN, static_cast<unsigned long>(line), std::max(Pos.Column, 1) - 1);
  SendScintilla(SCI_GOTOPOS, pos);
  SendScintilla(SCI_CHOOSECARETX);  // the column that Up and Down keep
  // During user input, the caret check waits for TUserInput's destructor, so the caret line counts
  // as left only once the whole input is done.
  if (!userInput_) CaretLineChecked();
}

int TVexaEditControl::TopLine() const {
  auto* self = const_cast<TVexaEditControl*>(this);
  // The first visible display line is turned into a 1-based document line.
  return int(self->SendScintilla(SCI_DOCLINEFROMVISIBLE,
                                 self->SendScintilla(SCI_GETFIRSTVISIBLELINE))) +
         1;
}

int TVexaEditControl::VisibleLineCount() const {
  return int(const_cast<TVexaEditControl*>(this)->SendScintilla(SCI_LINESONSCREEN));
}

// Line is clamped to the document. With Extend and a block step, the step message is sent once per
// line between the caret and Line, so it must already point the right way. Otherwise the caret
// keeps its current column on the new line.
void TVexaEditControl::MoveToLine(int Line, bool Extend, int BlockStep) {
  Line = std::clamp(Line, 1, lines());
  if (Extend && BlockStep) {
    // The step goes the way of the line; a step away from it is no move.
    for (int i = std::abs(Line - Caret().Line); i > 0; --i) {
      SendScintilla(static_cast<unsigned int>(BlockStep));
    }
    return;
  }
  const int column = Caret().Column;
  const long pos = SendScintilla(SCI_FINDCOLUMN, static_cast<unsigned long>(Line - 1), column - 1);
  // SETCURRENTPOS keeps the anchor and so extends the selection; GOTOPOS drops it.
  if (Extend) {
    SendScintilla(SCI_SETCURRENTPOS, pos);
    SendScintilla(SCI_SCROLLCARET);
  } else {
    SendScintilla(SCI_GOTOPOS, pos);
  }
}

void TVexaEditControl::IndentSelection(bool Indent) {
  int lineFrom, indexFrom, lineTo, indexTo;
  getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
  // A negative lineFrom means no selection, so only the caret line is changed.
  if (lineFrom < 0) {
    int line, index;
    getCursorPosition(&line, &index);
    lineFrom = lineTo = line;
  } else if (indexTo == 0 && lineTo > lineFrom) {
    --lineTo;  // a selection ending at a line start leaves that line alone
  }
  // One undo action, so a single undo takes back the whole block indent.
  beginUndoAction();
  for (int line = lineFrom; line <= lineTo; ++line) {
    if (Indent) {
      indent(line);
    } else {
      unindent(line);
    }
  }
  endUndoAction();
}

void TVexaEditControl::HalfPage(bool Down, bool Extend, int BlockStep) {
  // For example, 30 visible lines move the caret 14 lines; at least one line is always moved.
  const int n = std::max(1, VisibleLineCount() / 2 - 1);
  const long top = SendScintilla(SCI_GETFIRSTVISIBLELINE);
  // Line by line, so that Scintilla keeps the column the caret came from.
  unsigned int step = Down ? SCI_LINEDOWN : SCI_LINEUP;
  if (Extend) step = Down ? SCI_LINEDOWNEXTEND : SCI_LINEUPEXTEND;
  if (Extend && BlockStep) step = static_cast<unsigned int>(BlockStep);
  for (int i = 0; i < n; ++i) SendScintilla(step);
  // The view scrolls by the same amount, clamped at the top, so the caret keeps its place on
  // screen where possible.
  SendScintilla(SCI_SETFIRSTVISIBLELINE, std::max(0L, top + (Down ? n : -n)));
  const long caretLine = SendScintilla(SCI_VISIBLEFROMDOCLINE, Caret().Line - 1);
  const long newTop = SendScintilla(SCI_GETFIRSTVISIBLELINE);
  // Near the document ends the view cannot follow fully, so the caret is scrolled into view if it
  // fell outside.
  if (caretLine < newTop || caretLine >= newTop + VisibleLineCount()) {
    SendScintilla(SCI_SCROLLCARET);
  }
}

// Works only on a single empty selection, outside read-only mode and with no list shown; otherwise
// false lets the Tab key act normally. It pads with spaces to the next word start in the nearest
// line above that reaches past the caret. For example, above-line "foo   bar" with the caret at
// 0-based column 2 inserts 4 spaces, reaching "bar" at column 6.
bool TVexaEditControl::SmartTab() {
  if (isReadOnly() || !SendScintilla(SCI_GETSELECTIONEMPTY) ||
      SendScintilla(SCI_GETSELECTIONS) != 1 || SendScintilla(SCI_AUTOCACTIVE) || isListActive()) {
    return false;
  }
  const TCaretPos caret = Caret();
  const int column = caret.Column - 1;
  for (int line = caret.Line - 2; line >= 0; --line) {
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, line);
    // Lines that end at or before the caret column are skipped.
    if (SendScintilla(SCI_GETCOLUMN, end) <= column) continue;
    // The nearest line reaching past the caret: its next word start.
    bool afterBlank = false;
    for (long pos = SendScintilla(SCI_POSITIONFROMLINE, line); pos < end;
         pos = SendScintilla(SCI_POSITIONAFTER, pos)) {
      const bool blank = IsBlank(SendScintilla(SCI_GETCHARAT, pos));
      // Only words that follow a blank count, so the first word of the line, starting at position
      // 0, never does.
      if (!blank && afterBlank) {
        const long target = SendScintilla(SCI_GETCOLUMN, pos);
        if (target > column) {
          const QByteArray pad(int(target - column), ' ');
          SendScintilla(SCI_REPLACESEL, 0UL, pad.constData());
          return true;
        }
      }
      afterBlank = blank;
    }
    // Only the nearest long enough line is consulted; if it has no word start past the caret, Tab
    // falls back to normal.
    return false;
  }
  return false;
}

TVexaEditControl::TUserInput::TUserInput(TVexaEditControl& Control) : control_(Control) {
  // The guard nests; only the outermost one checks the caret line first, so edits are counted
  // against the line the caret was on before the input.
  if (control_.userInput_++ == 0) control_.CaretLineChecked();
}

TVexaEditControl::TUserInput::~TUserInput() {
  // The outermost guard finishes a pending paired undo, trims the line the caret left if it was
  // edited, and clears the touched range for the next input.
  if (--control_.userInput_ == 0) {
    control_.RunPairedUndo();
    control_.CaretLineChecked();
    control_.touchedFirst_ = control_.touchedLast_ = -1;
    // Typing after a line end starts a new undo step: one undo takes back
    // at most a line. Inside an undo group this does nothing.
    if (std::exchange(control_.lineEndTyped_, false)) {
      control_.SendScintilla(SCI_BEGINUNDOACTION);
      control_.SendScintilla(SCI_ENDUNDOACTION);
    }
  }
}

// Keeps the invisible marker on the caret line. When the caret is on another line than the marker,
// the old line is trimmed if it was edited, and the marker moves to the caret line.
void TVexaEditControl::CaretLineChecked() {
  const int line = Caret().Line - 1;
  const int watched =
      caretLineHandle_ >= 0 ? int(SendScintilla(SCI_MARKERLINEFROMHANDLE, caretLineHandle_)) : -1;
  // Staying on the same line does nothing, so trimming waits until the caret leaves.
  if (watched == line && caretLineHandle_ >= 0) return;
  if (watched >= 0 && caretLineEdited_) TrimTrailingBlanks(watched);
  if (caretLineHandle_ >= 0) SendScintilla(SCI_MARKERDELETEHANDLE, caretLineHandle_);
  caretLineHandle_ = int(SendScintilla(SCI_MARKERADD, line, kCaretLineMarker));
  // A line the input itself made (a line break) counts as edited.
  caretLineEdited_ = touchedFirst_ >= 0 && line >= touchedFirst_ && line <= touchedLast_;
}

// Line is 0-based. For example, "ab  \t" loses its last 3 characters; a line without trailing
// blanks is left as it is, so no undo group is made.
void TVexaEditControl::TrimTrailingBlanks(int Line) {
  if (isReadOnly() || Line >= lines()) return;
  const long start = SendScintilla(SCI_POSITIONFROMLINE, Line);
  const long end = SendScintilla(SCI_GETLINEENDPOSITION, Line);
  long from = end;
  while (from > start && IsBlank(SendScintilla(SCI_GETCHARAT, from - 1))) --from;
  if (from == end) return;
  // Its own undo group, tagged; undo and redo take the edit before it along.
  trimming_ = true;
  SendScintilla(SCI_BEGINUNDOACTION);
  SendScintilla(SCI_DELETERANGE, from, end - from);
  // The container action carries kTrimToken, so undoing or redoing this group shows the token in
  // OnModified, which then sets groupHasTrim_.
  SendScintilla(SCI_ADDUNDOACTION, kTrimToken, 0L);
  SendScintilla(SCI_ENDUNDOACTION);
  trimming_ = false;
}

void TVexaEditControl::RunPairedUndo() {
  // pairing_ stops OnModified from asking for yet another pair for this undo or redo.
  const TPairedUndo what = std::exchange(pairedUndo_, TPairedUndo::None);
  if (what == TPairedUndo::None) return;
  pairing_ = true;
  SendScintilla(what == TPairedUndo::Undo ? SCI_UNDO : SCI_REDO);
  pairing_ = false;
}

void TVexaEditControl::ExecuteCommand(TEditorCommand Command, int Arg) {
  // Tab tries SmartTab first and falls back to its normal binding.
  if (Command == C::Tab && SmartTab()) return;
  const TKeyBinding& binding = BindingOf(Command);
  const int block = BlockMessage(Command);
  if (binding.Scintilla >= 0) {
    const auto message = static_cast<unsigned int>(binding.Scintilla);
    // In column mode a block message replaces the plain move; paste and line break go through
    // OverBlock; other messages run directly, and an undo or redo that met a trim is then
    // completed by its pair.
    if (block) {
      ExtendBlock(block);
    } else if (Command == C::Paste || Command == C::LineBreak) {
      OverBlock([&] { SendScintilla(message); });
    } else {
      SendScintilla(message);
      RunPairedUndo();
    }
    // Outside user input nothing else checks the caret line, so it is checked here.
    if (!userInput_) CaretLineChecked();
    return;
  }
  switch (Command) {
    case C::PageDown:
    case C::SelPageDown:
    case C::PageUp:
    case C::SelPageUp:
      HalfPage(Command == C::PageDown || Command == C::SelPageDown,
               Command == C::SelPageDown || Command == C::SelPageUp, block);
      break;
    case C::PageTop:
    case C::SelPageTop: MoveToLine(TopLine(), Command == C::SelPageTop, block); break;
    case C::PageBottom:
    case C::SelPageBottom:
      MoveToLine(TopLine() + std::max(VisibleLineCount(), 1) - 1, Command == C::SelPageBottom,
                 block);
      break;
    case C::BlockIndent: IndentSelection(true); break;
    case C::BlockUnindent: IndentSelection(false); break;
    case C::InsertLine: {
      // A line end at the caret; the caret stays in front of it.
      const long pos = SendScintilla(SCI_GETCURRENTPOS);
      // The inserted line end matches the document's end-of-line mode.
      const QByteArray eol = eolMode() == EolWindows ? "\r\n" : eolMode() == EolMac ? "\r" : "\n";
      SendScintilla(SCI_INSERTTEXT, static_cast<unsigned long>(pos), eol.constData());
      break;
    }
    case C::GotoMarker: GotoBookMark(Arg); break;
    case C::SetMarker:
      ToggleBookMark(Arg, Caret());
      // The bookmark glyph changes at once.
      viewport()->update();
      break;
    case C::NormalSelect:
    case C::ColumnSelect:
      columnMode_ = Command == C::ColumnSelect;
      // Leaving a column mode also has to switch extending moves off.
      SetStreamSelection();
      break;
    case C::LineSelect:
      columnMode_ = false;
      // Line mode is set alone, so the arrow keys extend by whole lines.
      SendScintilla(SCI_SETSELECTIONMODE, SC_SEL_LINES);
      break;
    case C::MatchBracket: {
      // The bracket at the caret, else the one before it.
      const long pos = SendScintilla(SCI_GETCURRENTPOS);
      // BRACEMATCH gives -1 when the position holds no brace or the brace has no match.
      long match = SendScintilla(SCI_BRACEMATCH, static_cast<unsigned long>(pos), 0L);
      if (match < 0 && pos > 0) {
        match = SendScintilla(SCI_BRACEMATCH, static_cast<unsigned long>(pos - 1), 0L);
      }
      if (match >= 0) SendScintilla(SCI_GOTOPOS, match);
      break;
    }
    case C::Completion: emit CompletionRequested(); break;
    default: break;
  }
  if (!userInput_) CaretLineChecked();
}

void TVexaEditControl::SetStreamSelection() {
  // The message toggles extending moves when the mode does not change.
  SendScintilla(SCI_SETSELECTIONMODE, SC_SEL_STREAM);
  // After the first call, if moves still extend the selection, the mode is set a second time,
  // which switches that off.
  if (SendScintilla(SCI_GETMOVEEXTENDSSELECTION)) {
    SendScintilla(SCI_SETSELECTIONMODE, SC_SEL_STREAM);
  }
}

int TVexaEditControl::BlockMessage(TEditorCommand Command) const {
  // Zero outside column mode or for a binding without a block message; ExecuteCommand and
  // OwnBinding treat zero as "not a block move".
  return columnMode_ ? BindingOf(Command).Block : 0;
}

void TVexaEditControl::ExtendBlock(int Message) {
  // Messages that already extend a rectangle are sent as they are; plain moves are turned into
  // rectangle moves by BlockTo.
  if (IsBlockExtension(Message)) {
    SendScintilla(static_cast<unsigned int>(Message));
  } else {
    BlockTo(static_cast<unsigned int>(Message));
  }
}

// Records the anchor (the rectangle's own anchor and virtual space, or the stream anchor with
// none), runs the plain move, and then builds a rectangle from that anchor to the new caret.
void TVexaEditControl::BlockTo(unsigned int Message) {
  const bool block = SendScintilla(SCI_SELECTIONISRECTANGLE);
  const long anchor = SendScintilla(block ? SCI_GETRECTANGULARSELECTIONANCHOR : SCI_GETANCHOR);
  const long anchorSpace = block ? SendScintilla(SCI_GETRECTANGULARSELECTIONANCHORVIRTUALSPACE) : 0;
  SendScintilla(Message);
  const long caret = SendScintilla(SCI_GETCURRENTPOS);
  SendScintilla(SCI_SETRECTANGULARSELECTIONANCHOR, anchor);
  SendScintilla(SCI_SETRECTANGULARSELECTIONANCHORVIRTUALSPACE, anchorSpace);
  SendScintilla(SCI_SETRECTANGULARSELECTIONCARET, caret);
  SendScintilla(SCI_SCROLLCARET);
}

void TVexaEditControl::OverBlock(const std::function<void()>& Input) {
  // A stream selection or a read-only control takes the input unchanged.
  if (isReadOnly() || !SendScintilla(SCI_SELECTIONISRECTANGLE)) {
    Input();
    return;
  }
  // One undo action covers the block deletion and the new text.
  SendScintilla(SCI_BEGINUNDOACTION);
  // Delete leaves a zero-width block; the text goes in at its top line, the
  // block's top left corner, whichever way the block was selected. A block
  // of no width is no selection: the text goes in at the caret.
  const bool deleted = !SendScintilla(SCI_GETSELECTIONEMPTY);
  long pos = SendScintilla(SCI_GETCURRENTPOS);
  if (deleted) {
    SendScintilla(SCI_CLEAR);
    // After the clear every caret sits at the same column, so the lowest position is the one on
    // the top line.
    pos = SendScintilla(SCI_GETSELECTIONNCARET, 0L);
    for (long n = 1, count = SendScintilla(SCI_GETSELECTIONS); n < count; ++n)
      pos = std::min(pos, SendScintilla(SCI_GETSELECTIONNCARET, n));
  }
  SendScintilla(SCI_SETEMPTYSELECTION, pos);
  // Text typed over a block replaces the block alone, also in overwrite mode.
  const bool overwrite = deleted && overwriteMode();
  // With overtype switched off for the input, it cannot overwrite the text right of the block; it
  // is switched back on afterwards.
  if (overwrite) SendScintilla(SCI_SETOVERTYPE, 0L);
  Input();
  if (overwrite) SendScintilla(SCI_SETOVERTYPE, 1L);
  SendScintilla(SCI_ENDUNDOACTION);
}

void TVexaEditControl::paste() {
  // Paste from a menu gets the same block handling as the paste key.
  OverBlock([this] { QsciScintilla::paste(); });
}

std::optional<TKeyBinding> TVexaEditControl::OwnBinding(const QKeyEvent* Event) const {
  // The control's own commands, and in column mode the selecting keys of
  // QScintilla's key map.
  std::optional<TKeyBinding> b = BindingOf(Event);
  // Bindings without a Scintilla message are always the control's own; bindings with one are taken
  // over only while column mode gives them a block message.
  if (b && (b->Scintilla < 0 || BlockMessage(b->Command))) return b;
  return std::nullopt;
}

bool TVexaEditControl::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == viewport() && Event->type() == QEvent::ContextMenu) {
    auto* request = static_cast<QContextMenuEvent*>(Event);
    // Keyboard requests keep the caret where it is.
    if (request->reason() == QContextMenuEvent::Mouse) CaretToContextClick(request->pos());
  }
  return QsciScintilla::eventFilter(Watched, Event);
}

void TVexaEditControl::CaretToContextClick(QPoint Pos) {
  // A right click in the gutter puts the caret at column 1 of that line.
  if (InGutter(Pos.x())) {
    SetCaret({1, LineAtY(Pos.y())});
    return;
  }
  const long pos = SendScintilla(SCI_POSITIONFROMPOINT, Pos.x(), Pos.y());
  // A click inside a selection keeps it, so menu actions apply to it.
  if (InSelection(pos)) return;
  SendScintilla(SCI_GOTOPOS, pos);
  SendScintilla(SCI_CHOOSECARETX);
  // The caret moved outside a key input, so the left line may need trimming.
  CaretLineChecked();
}

bool TVexaEditControl::InSelection(long Pos) {
  const long count = SendScintilla(SCI_GETSELECTIONS);
  for (long n = 0; n < count; ++n) {
    const long start = SendScintilla(SCI_GETSELECTIONNSTART, n);
    const long end = SendScintilla(SCI_GETSELECTIONNEND, n);
    // Empty selections are ignored; the end is inclusive, so a click just after the selected text
    // still counts.
    if (start < end && Pos >= start && Pos <= end) return true;
  }
  return false;
}

bool TVexaEditControl::event(QEvent* Event) {
  // Accepting the override stops application shortcuts from taking the key before keyPressEvent
  // sees it.
  if (Event->type() == QEvent::ShortcutOverride && OwnBinding(static_cast<QKeyEvent*>(Event))) {
    Event->accept();
    return true;
  }
  return QsciScintilla::event(Event);
}

void TVexaEditControl::keyPressEvent(QKeyEvent* Event) {
  // The guard covers everything below, so the caret line is checked once before and once after the
  // key.
  TUserInput input(*this);
  if (auto b = OwnBinding(Event)) {
    ExecuteCommand(b->Command, b->Arg);
    Event->accept();
    return;
  }
  if (KeyOf(Event) == Qt::Key_Tab && SmartTab()) {
    Event->accept();
    return;
  }
  // A key of no command types its text, as QScintilla does; a paste or a
  // line break key replaces the selection too.
  const std::optional<TKeyBinding> b = BindingOf(Event);
  const QString text = Event->text();
  // Bound keys type text only for paste and line break; unbound keys type for Enter or printable
  // text.
  const bool types = b ? b->Command == C::Paste || b->Command == C::LineBreak
                       : KeyOf(Event) == Qt::Key_Enter || (!text.isEmpty() && text[0].isPrint());
  const bool overwrite = overwriteMode();
  if (types) {
    OverBlock([&] { QsciScintilla::keyPressEvent(Event); });
  } else {
    QsciScintilla::keyPressEvent(Event);
  }
  // The base handler may toggle overwrite, for example on Insert, so the owner is told when the
  // mode changed.
  if (overwrite != overwriteMode()) emit ModeChanged();
}

void TVexaEditControl::inputMethodEvent(QInputMethodEvent* Event) {
  TUserInput input(*this);
  // Only committed text replaces a block; preedit updates go straight through.
  if (Event->commitString().isEmpty()) {
    QsciScintilla::inputMethodEvent(Event);
  } else {
    OverBlock([&] { QsciScintilla::inputMethodEvent(Event); });
  }
}

int TVexaEditControl::LineAtY(int Y) const {
  auto* self = const_cast<TVexaEditControl*>(this);
  // A point just right of the gutter maps any y to that line's text; the result is 1-based.
  const long pos = self->SendScintilla(SCI_POSITIONFROMPOINT, GutterWidth() + 1, Y);
  return int(self->SendScintilla(SCI_LINEFROMPOSITION, pos)) + 1;
}

bool TVexaEditControl::InGutter(int X) const {
  return gutterVisible_ && X >= 0 && X < GutterWidth();
}

void TVexaEditControl::mousePressEvent(QMouseEvent* Event) {
  // The base handler moves the caret first, so the caret line check sees where the click put it.
  QsciScintilla::mousePressEvent(Event);
  CaretLineChecked();
  const QPoint p = Event->position().toPoint();
  if (Event->button() == Qt::LeftButton && InGutter(p.x())) {
    // The line is kept so that a release on the same line can toggle a breakpoint.
    pressedGutterLine_ = LineAtY(p.y());
    SetCaret({1, pressedGutterLine_});
  } else {
    pressedGutterLine_ = -1;
  }
}

void TVexaEditControl::mouseMoveEvent(QMouseEvent* Event) {
  QsciScintilla::mouseMoveEvent(Event);
  if (pressedGutterLine_ >= 0 && LineAtY(Event->position().toPoint().y()) != pressedGutterLine_) {
    // Leaving the pressed line cancels the pending toggle.
    pressedGutterLine_ = -1;  // the mouse left the line
  }
}

void TVexaEditControl::mouseReleaseEvent(QMouseEvent* Event) {
  QsciScintilla::mouseReleaseEvent(Event);
  const QPoint p = Event->position().toPoint();
  if (Event->button() != Qt::LeftButton) return;
  const int pressed = std::exchange(pressedGutterLine_, -1);
  // The toggle needs the press and release on the same gutter line, with the caret still there.
  if (pressed >= 0 && InGutter(p.x()) && LineAtY(p.y()) == pressed && Caret().Line == pressed) {
    emit ToggleBreakpoint();
  }
}

void TVexaEditControl::paintEvent(QPaintEvent* Event) {
  // The owner is asked for every line about to be painted.
  const int top = TopLine();
  // One line past the visible count covers a partly shown last line; RefreshLines clamps the
  // range.
  RefreshLines(top, top + VisibleLineCount());
  QsciScintilla::paintEvent(Event);
}

// redoTrims_ is a stack that follows the redo history. Each undo pushes whether the group it undid
// had a trim, and each redo pops one. For example, an edit E followed by a trim T: undo takes back
// T (true pushed), then the paired undo takes back E (false pushed); redo brings E back, pops,
// finds true on top, and so redoes T.
void TVexaEditControl::OnModified(int Position, int Type, const char* Text, int Length,
                                  int LinesAdded, int Token) {
  const bool insert = (Type & SC_MOD_INSERTTEXT) != 0;
  const bool remove = (Type & SC_MOD_DELETETEXT) != 0;
  // The token may come on any step of the group, so it is remembered until the group's last step.
  if ((Type & SC_MOD_CONTAINER) && Token == kTrimToken) groupHasTrim_ = true;
  if (Type & SC_LASTSTEPINUNDOREDO) {
    if (Type & SC_PERFORMED_UNDO) {
      redoTrims_.push_back(groupHasTrim_);
      if (groupHasTrim_ && !pairing_) pairedUndo_ = TPairedUndo::Undo;
    } else if (Type & SC_PERFORMED_REDO) {
      if (!redoTrims_.empty()) redoTrims_.pop_back();
      if (!pairing_ && !redoTrims_.empty() && redoTrims_.back()) pairedUndo_ = TPairedUndo::Redo;
    }
    groupHasTrim_ = false;
    // Undo called from outside: the pair completes on the next turn.
    if (pairedUndo_ != TPairedUndo::None && !userInput_) {
      QTimer::singleShot(0, this, [this] { RunPairedUndo(); });
    }
  } else if ((Type & SC_PERFORMED_USER) && (insert || remove)) {
    // A user edit starts a new history, so no redo can follow.
    redoTrims_.clear();  // a new edit drops the redo history
  }
  if (!(insert || remove)) return;

  // line is 0-based.
  const long line = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(Position));
  // Only the user's own insertions and deletions made during input count; trims and undo steps do
  // not.
  if (userInput_ && !trimming_ && (Type & SC_PERFORMED_USER)) {
    if (insert && LinesAdded > 0) lineEndTyped_ = true;
    // Whole lines removed from a line start leave the next line untouched.
    const bool wholeLines =
        remove && Length > 0 && Text &&
        Position == SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)) &&
        (Text[Length - 1] == '\n' || Text[Length - 1] == '\r');
    if (!wholeLines) {
      const int first = int(line), last = int(line) + std::max(LinesAdded, 0);
      touchedFirst_ = touchedFirst_ < 0 ? first : std::min(touchedFirst_, first);
      touchedLast_ = std::max(touchedLast_, last);
      const long watched =
          caretLineHandle_ >= 0 ? SendScintilla(SCI_MARKERLINEFROMHANDLE, caretLineHandle_) : -1;
      if (watched >= first && watched <= last) caretLineEdited_ = true;
    }
  }
  // Only changes in line count are reported to the owner.
  if (LinesAdded == 0) return;
  const long column =
      Position - SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
  const TLineShift shift = LineShiftOf(insert, int(line) + 1, int(column), LinesAdded);
  // While the signals run, RepaintLine from their slots is deferred, because Scintilla is still
  // inside the change.
  inModification_ = true;
  if (shift.What == TLineShift::Kind::Inserted) emit LinesInserted(shift.FirstLine, shift.Count);
  if (shift.What == TLineShift::Kind::Deleted) emit LinesDeleted(shift.FirstLine, shift.Count);
  inModification_ = false;
}

// Reads length bytes plus the NUL that GETTEXTRANGE writes after them, then drops the NUL. Text is
// read as Latin-1 unless the control uses UTF-8.
QString WholeText(const QsciScintilla* Control) {
  const long length = Control->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  // The range comes with a NUL after it.
  QByteArray bytes(length + 1, '\0');
  Control->SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, 0L, length, bytes.data());
  bytes.chop(1);
  if (!Control->isUtf8()) return QString::fromLatin1(bytes);
  // A BOM at the start is text too (QString::fromUtf8 would drop it).
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
  return utf8.decode(bytes);
}

// Read-only mode is lifted for the replacement and then put back as it was. The text goes in as
// UTF-8 or Latin-1, following the control's current mode.
void SetWholeText(QsciScintilla* Control, const QString& Text) {
  const QByteArray bytes = Control->isUtf8() ? Text.toUtf8() : Text.toLatin1();
  const bool readOnly = Control->isReadOnly();
  Control->setReadOnly(false);
  Control->SendScintilla(QsciScintillaBase::SCI_CLEARALL);
  Control->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT,
                         static_cast<unsigned long>(bytes.size()), bytes.constData());
  Control->setReadOnly(readOnly);
}

}  // namespace vexa::ide
