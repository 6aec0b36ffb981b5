/*
 * Holds the editor's one key table. Each row maps a key combination to an editor command, and to
 * the QScintilla message that carries it out where a row names one. MakeBindings builds the table
 * once, as a static, and EditorKeyBindings hands it out. BindingOf looks it up in both directions:
 * from a command to its first row, and from a key event, by way of KeyOf, to the row whose Key
 * matches. Because KeyOf keeps only Shift, Ctrl and Alt, the Key values in the table use just
 * those modifiers. IsBlockExtension tells which messages extend a rectangular selection.
 */
#include "widgets/editor/EditKeyTable.h"

#include <Qsci/qscicommand.h>

#include <QKeyEvent>

namespace vexa::ide {

namespace {

// X keyboards report the digit row as scan codes 10 ("1") .. 19 ("0").
constexpr quint32 kScanCodeDigit1 = 10;
// The number of bookmarks, 0..9, each with a goto row and a set row.
constexpr int kBookmarks = 10;

using C = TEditorCommand;
using Q = QsciCommand;

std::vector<TKeyBinding> MakeBindings() {
  // These modifier values combine with key codes by OR, exactly as KeyOf builds a key from an
  // event.
  const int ctrl = Qt::CTRL, shift = Qt::SHIFT, alt = Qt::ALT;
  // Each row holds the command, a number (the bookmark for marker rows, otherwise 0), the key
  // combination and a message. Some rows also have a second message, such as the rect variant of a
  // selecting move. A command may own several rows, such as Copy on Ctrl+Insert and Ctrl+C.
  std::vector<TKeyBinding> b = {
      {C::Up, 0, Qt::Key_Up, Q::LineUp},
      {C::SelUp, 0, shift | Qt::Key_Up, Q::LineUpExtend, Q::LineUpRectExtend},
      {C::ScrollUp, 0, ctrl | Qt::Key_Up, Q::LineScrollUp},
      {C::Down, 0, Qt::Key_Down, Q::LineDown},
      {C::SelDown, 0, shift | Qt::Key_Down, Q::LineDownExtend, Q::LineDownRectExtend},
      {C::ScrollDown, 0, ctrl | Qt::Key_Down, Q::LineScrollDown},
      {C::Left, 0, Qt::Key_Left, Q::CharLeft},
      {C::SelLeft, 0, shift | Qt::Key_Left, Q::CharLeftExtend, Q::CharLeftRectExtend},
      {C::WordLeft, 0, ctrl | Qt::Key_Left, Q::WordLeft},
      {C::SelWordLeft, 0, ctrl | shift | Qt::Key_Left, Q::WordLeftExtend, Q::WordLeft},
      {C::Right, 0, Qt::Key_Right, Q::CharRight},
      {C::SelRight, 0, shift | Qt::Key_Right, Q::CharRightExtend, Q::CharRightRectExtend},
      {C::WordRight, 0, ctrl | Qt::Key_Right, Q::WordRight},
      {C::SelWordRight, 0, ctrl | shift | Qt::Key_Right, Q::WordRightExtend, Q::WordRight},
      {C::PageDown, 0, Qt::Key_PageDown, -1},
      {C::SelPageDown, 0, shift | Qt::Key_PageDown, -1, Q::LineDownRectExtend},
      {C::PageBottom, 0, ctrl | Qt::Key_PageDown, -1},
      {C::SelPageBottom, 0, ctrl | shift | Qt::Key_PageDown, -1, Q::LineDownRectExtend},
      {C::PageUp, 0, Qt::Key_PageUp, -1},
      {C::SelPageUp, 0, shift | Qt::Key_PageUp, -1, Q::LineUpRectExtend},
      {C::PageTop, 0, ctrl | Qt::Key_PageUp, -1},
      {C::SelPageTop, 0, ctrl | shift | Qt::Key_PageUp, -1, Q::LineUpRectExtend},
      {C::LineStart, 0, Qt::Key_Home, Q::Home},
      {C::SelLineStart, 0, shift | Qt::Key_Home, Q::HomeExtend, Q::HomeRectExtend},
      {C::EditorTop, 0, ctrl | Qt::Key_Home, Q::DocumentStart},
      {C::SelEditorTop, 0, ctrl | shift | Qt::Key_Home, Q::DocumentStartExtend, Q::DocumentStart},
      {C::LineEnd, 0, Qt::Key_End, Q::LineEnd},
      {C::SelLineEnd, 0, shift | Qt::Key_End, Q::LineEndExtend, Q::LineEndRectExtend},
      {C::EditorBottom, 0, ctrl | Qt::Key_End, Q::DocumentEnd},
      {C::SelEditorBottom, 0, ctrl | shift | Qt::Key_End, Q::DocumentEndExtend, Q::DocumentEnd},
      {C::ToggleMode, 0, Qt::Key_Insert, Q::EditToggleOvertype},
      {C::Copy, 0, ctrl | Qt::Key_Insert, Q::SelectionCopy},
      {C::Copy, 0, ctrl | Qt::Key_C, Q::SelectionCopy},
      {C::Paste, 0, shift | Qt::Key_Insert, Q::Paste},
      {C::Paste, 0, ctrl | Qt::Key_V, Q::Paste},
      {C::DeleteChar, 0, Qt::Key_Delete, Q::Delete},
      {C::Cut, 0, shift | Qt::Key_Delete, Q::SelectionCut},
      {C::Cut, 0, ctrl | Qt::Key_X, Q::SelectionCut},
      {C::DeleteLastChar, 0, Qt::Key_Backspace, Q::DeleteBack},
      {C::DeleteLastWord, 0, ctrl | Qt::Key_Backspace, Q::DeleteWordLeft},
      {C::Undo, 0, alt | Qt::Key_Backspace, Q::Undo},
      {C::Redo, 0, alt | shift | Qt::Key_Backspace, Q::Redo},
      {C::LineBreak, 0, Qt::Key_Return, Q::Newline},
      {C::LineBreak, 0, ctrl | Qt::Key_M, Q::Newline},
      {C::SelectAll, 0, ctrl | Qt::Key_A, Q::SelectAll},
      {C::BlockIndent, 0, ctrl | shift | Qt::Key_I, -1},
      {C::InsertLine, 0, ctrl | alt | Qt::Key_N, -1},
      {C::DeleteWord, 0, ctrl | Qt::Key_T, Q::DeleteWordRight},
      {C::BlockUnindent, 0, ctrl | shift | Qt::Key_U, -1},
      {C::DeleteLine, 0, ctrl | Qt::Key_Y, Q::LineDelete},
      {C::DeleteEOL, 0, ctrl | shift | Qt::Key_Y, Q::DeleteLineRight},
  };
  // Qt::Key_0 to Qt::Key_9 are consecutive, so Ctrl+n goes to bookmark n.
  for (int n = 0; n < kBookmarks; ++n) {
    b.push_back({C::GotoMarker, n, ctrl | (Qt::Key_0 + n), -1});
  }
  // Ctrl+Shift+n sets bookmark n. On layouts where Shift turns the digit into a symbol, the event
  // lookup falls back to the scan code.
  for (int n = 0; n < kBookmarks; ++n) {
    b.push_back({C::SetMarker, n, ctrl | shift | (Qt::Key_0 + n), -1});
  }
  b.insert(b.end(), {
                        {C::NormalSelect, 0, ctrl | shift | Qt::Key_N, -1},
                        {C::ColumnSelect, 0, ctrl | shift | Qt::Key_C, -1},
                        {C::LineSelect, 0, ctrl | shift | Qt::Key_L, -1},
                        {C::Tab, 0, Qt::Key_Tab, Q::Tab},
                        {C::ShiftTab, 0, shift | Qt::Key_Tab, Q::Backtab},
                        {C::MatchBracket, 0, ctrl | shift | Qt::Key_B, -1},
                        {C::Completion, 0, ctrl | Qt::Key_Space, -1},
                    });
  return b;
}

}  // namespace

const std::vector<TKeyBinding>& EditorKeyBindings() {
  // Built on the first call only. Later calls return the same vector, so references into it stay
  // valid.
  static const std::vector<TKeyBinding> bindings = MakeBindings();
  return bindings;
}

// Returns the first row of the command, so Copy gives Ctrl+Insert rather than Ctrl+C, and
// GotoMarker gives the row for bookmark 0.
const TKeyBinding& BindingOf(TEditorCommand Command) {
  for (const TKeyBinding& b : EditorKeyBindings()) {
    if (b.Command == Command) return b;
  }
  // The last row is returned for a command with no row.
  return EditorKeyBindings().back();  // every command has a row
}

// The first row with an equal Key wins. When nothing matches, the scan code is tried for
// Ctrl+Shift plus a digit key.
std::optional<TKeyBinding> BindingOf(const QKeyEvent* Event) {
  const int key = KeyOf(Event);
  for (const TKeyBinding& b : EditorKeyBindings()) {
    if (b.Key == key) return b;
  }
  // Ctrl+Shift+digit arrives as the shifted symbol on many layouts.
  const quint32 scan = Event->nativeScanCode();
  // Exactly Ctrl and Shift without Alt, and a scan code in the digit row.
  if ((Event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) ==
          (Qt::ControlModifier | Qt::ShiftModifier) &&
      scan >= kScanCodeDigit1 && scan < kScanCodeDigit1 + kBookmarks) {
    // The digit row runs 1..9 and then 0, so scan 10 gives bookmark 1 and scan 19 gives (19 - 10 +
    // 1) % 10 = 0.
    return TKeyBinding{C::SetMarker, int((scan - kScanCodeDigit1 + 1) % kBookmarks), key, -1};
  }
  return std::nullopt;
}

int KeyOf(const QKeyEvent* Event) {
  // Meta and keypad flags are dropped, so Ctrl+Up matches its row even when other modifiers are
  // held.
  const Qt::KeyboardModifiers mods =
      Event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  return Event->key() | int(mods);
}

// True only for the six messages that extend a rectangular selection; every other message gives
// false.
bool IsBlockExtension(int Message) {
  switch (Message) {
    case Q::LineUpRectExtend:
    case Q::LineDownRectExtend:
    case Q::CharLeftRectExtend:
    case Q::CharRightRectExtend:
    case Q::HomeRectExtend:
    case Q::LineEndRectExtend: return true;
    default: return false;
  }
}

}  // namespace vexa::ide
