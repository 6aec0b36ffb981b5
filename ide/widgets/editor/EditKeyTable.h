#pragma once

// The key table of the source editor: every command with its keys, the
// QScintilla command that carries it out (or none: the control's own), and
// for the selecting commands the message that extends a column block.

#include <optional>
#include <vector>

class QKeyEvent;

namespace vexa::ide {

// The commands of the key table.
enum class TEditorCommand {
  Up,
  SelUp,
  ScrollUp,
  Down,
  SelDown,
  ScrollDown,
  Left,
  SelLeft,
  WordLeft,
  SelWordLeft,
  Right,
  SelRight,
  WordRight,
  SelWordRight,
  PageDown,
  SelPageDown,
  PageBottom,
  SelPageBottom,
  PageUp,
  SelPageUp,
  PageTop,
  SelPageTop,
  LineStart,
  SelLineStart,
  EditorTop,
  SelEditorTop,
  LineEnd,
  SelLineEnd,
  EditorBottom,
  SelEditorBottom,
  ToggleMode,
  Copy,
  Paste,
  DeleteChar,
  Cut,
  DeleteLastChar,
  DeleteLastWord,
  Undo,
  Redo,
  LineBreak,
  SelectAll,
  BlockIndent,
  InsertLine,
  DeleteWord,
  BlockUnindent,
  DeleteLine,
  DeleteEOL,
  GotoMarker,
  SetMarker,
  NormalSelect,
  ColumnSelect,
  LineSelect,
  Tab,
  ShiftTab,
  MatchBracket,
  Completion,
};

// One key of the table. Key is a Qt key code with modifiers (Qt::CTRL | ...).
// Scintilla commands go through QScintilla's key map, the others (Scintilla
// is -1) are the control's own. Block is what a selecting command does in
// column mode, 0 for the other commands: a message that extends the block
// itself (IsBlockExtension), else the plain move whose end the block reaches;
// the page commands take it as their step.
struct TKeyBinding {
  TEditorCommand Command;
  int Arg;  // the bookmark of GotoMarker and SetMarker
  int Key;
  int Scintilla;
  int Block = 0;
};

// Every binding of the source editor, the completion key last.
const std::vector<TKeyBinding>& EditorKeyBindings();
// The first binding of a command.
const TKeyBinding& BindingOf(TEditorCommand Command);
// The binding of a pressed key, none for a key of no command.
std::optional<TKeyBinding> BindingOf(const QKeyEvent* Event);
// The event's key with its Shift, Ctrl and Alt, as the table has them.
int KeyOf(const QKeyEvent* Event);
// A Block message that extends the block itself.
bool IsBlockExtension(int Message);

}  // namespace vexa::ide
