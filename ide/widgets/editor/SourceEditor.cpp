/*
 * TSourceEditor ties a plain file or an IVexaModule to an editor form inside a tab. It loads and
 * decodes the text, saves it with a hash check against outside changes, and marks execution and
 * error lines. While it has focus, it is installed as the IDE's edit, file, search and debug
 * command handler. SourceEditorHooks supplies the lexer, printing and search functions, and every
 * use checks that the hook is set. TSourceEditorFactory builds the sheet and form, creates the
 * editor inside a shared_ptr, gives it its module before Attach, and inserts the tab. The editor
 * must be owned by a shared_ptr because Attach, SetModule, Close and FocusEntered call
 * shared_from_this.
 */
#include "widgets/editor/SourceEditor.h"

#include "model/commands/CommandsModule.h"
#include "model/core/Helpers.h"
#include "model/core/Services.h"
#include "model/files/ProjectFiles.h"
#include "model/settings/Options.h"
#include "widgets/editor/EditorFormSheet.h"
#include "widgets/editor/SourceEditorForm.h"
#include "widgets/editor/VexaEditControl.h"
#include "widgets/shared/PaletteColors.h"

#include <Qsci/qscilexer.h>

#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QMimeData>
#include <QTabWidget>

namespace vexa::ide {

namespace {

// The editor's share of the project commands: those of the active project
// and of its own module's project.
class TEditorProjectCommands : public IProjectCommands {
 public:
  // Holds a raw pointer to its editor. The editor's destructor calls Detach, so any later call
  // finds no module.
  explicit TEditorProjectCommands(TSourceEditor* Editor) : editor_(Editor) {}
  void Detach() { editor_ = nullptr; }

  // Enabled whenever any project is active, while Activate and Close act on the project of the
  // editor's module. Without a module they do nothing.
  bool CanActivate() override { return VexaIDE && VexaIDE->GetActiveProject(); }
  bool CanClose() override { return CanActivate(); }
  bool CanDeleteModule() override { return false; }
  bool CanEditModules(TModuleKind Kind) override {
    Ref<IVexaProject> project = ActiveProject();
    return project && project->CanEditModules(Kind);
  }
  bool CanInsertModule() override {
    Ref<IVexaProject> project = ActiveProject();
    return project && project->CanInsertModule();
  }
  bool CanOpenModuleSource() override { return false; }
  bool CanToggleUsedInProject() override { return false; }
  bool IsUsedInProject() override { return false; }
  void Activate() override {
    if (Ref<IVexaProject> project = ModuleProject(); project && VexaIDE) {
      VexaIDE->SetActiveProject(project);
    }
  }
  void Close() override {
    if (Ref<IVexaProject> project = ModuleProject(); project && VexaIDE) {
      VexaIDE->RemoveProject(project);
    }
  }
  void DeleteModule() override {}
  void EditModules(TModuleKind Kind) override {
    if (Ref<IVexaProject> project = ActiveProject()) {
      project->EditModules(Kind);
    }
  }
  void InsertModule() override {
    if (Ref<IVexaProject> project = ActiveProject()) {
      project->InsertModule();
    }
  }
  void OpenModuleSource() override {}
  void ToggleUsedInProject() override {}

 private:
  // Null once detached, when the editor has no module, or when that module has no project.
  Ref<IVexaProject> ModuleProject() {
    Ref<IVexaModule> module = editor_ ? editor_->GetModule() : nullptr;
    return module ? module->GetProject() : nullptr;
  }

  TSourceEditor* editor_;
};

// The tool chain's sources take ASCII (and a new file) as Windows-1252 until
// a character does not fit; other files take ASCII as UTF-8.
TTextEncoding AsciiEncodingOf(TFileKind Kind) {
  return Kind == TFileKind::V2Module || Kind == TFileKind::BasicProject ? TTextEncoding::Windows1252
                                                                        : TTextEncoding::Utf8;
}

// SHA-256 of the bytes last read or written; MayOverwrite compares the disk content against it.
QByteArray HashOf(const QByteArray& Bytes) {
  return QCryptographicHash::hash(Bytes, QCryptographicHash::Sha256);
}

// Clears a global handler only while it still points at this object, so an editor that has since
// taken focus keeps its handler.
template <class I>
void RemoveHandler(Ref<I>& Handler, const I* Own) {
  if (Handler.get() == Own) Handler.reset();
}

}  // namespace

// A single hook set for all editors. A hook that is not set disables its command.
TSourceEditorHooks& SourceEditorHooks() {
  static TSourceEditorHooks hooks;
  return hooks;
}

// The encoding preset from the kind serves a new file. LoadFile replaces the whole format with
// what decoding found.
TSourceEditor::TSourceEditor(const QString& FileName, TFileKind Kind)
    : fileName_(FileName),
      kind_(Kind),
      projectCommands_(std::make_shared<TEditorProjectCommands>(this)) {
  textFormat_.Encoding = AsciiEncodingOf(Kind);
}

// Clears the global handlers and the project commands' back pointer, returns the untitled number,
// and cuts the form's links to this editor. This matters because the form can outlive the editor.
TSourceEditor::~TSourceEditor() {
  FocusLeft();
  static_cast<TEditorProjectCommands*>(projectCommands_.get())->Detach();
  ReleaseUntitledNumber();
  if (form_) {
    form_->Editor = nullptr;
    form_->SynEditor->OnGetLineMarker = nullptr;
  }
  if (sheet_) sheet_->deleteLater();
}

TVexaEditControl* TSourceEditor::Control() const { return form_ ? form_->SynEditor : nullptr; }
TSourceEditorForm* TSourceEditor::Form() const { return form_; }
TEditorFormSheet* TSourceEditor::Sheet() const { return sheet_; }

// Precondition: the editor is shared-owned and Form is not null. A module supplies the file name.
// Only a nameless plain file gets an untitled number. The settings are applied before loading, so
// the font and lexer are in place when the text arrives. When no file exists, newFile_ makes the
// editor count as modified until it is saved. The undo buffer is emptied so that loading the text
// cannot be undone. TextPresent is set to -1 to force a recount.
void TSourceEditor::Attach(TSourceEditorForm* Form, TEditorFormSheet* Sheet) {
  form_ = Form;
  sheet_ = Sheet;
  Form->Editor = this;
  if (module_) {
    fileName_ = module_->GetFileName();
  } else if (fileName_.isEmpty() && CommandsModule) {
    untitledNumber_ = CommandsModule->AllocateUntitledNumber();
  }
  if (VexaIDE) VexaIDE->AddEditor(shared_from_this());
  ApplySettings(true);
  if (!LoadFile()) {
    newFile_ = true;
    Control()->setText(QString());
  }
  Control()->SendScintilla(QsciScintilla::SCI_EMPTYUNDOBUFFER);
  Control()->setModified(false);
  form_->TextPresent = -1;
  UpdateCaption();
}

// Returns false only for an empty name or a path that is not a regular file. A failed read still
// returns true, with refused_ set. loading_ keeps TextChangedByUser from treating the inserted
// text as an edit.
bool TSourceEditor::LoadFile() {
  if (fileName_.isEmpty()) return false;
  QFile file(fileName_);
  if (!QFileInfo(file).isFile()) return false;
  bool read = file.open(QIODevice::ReadOnly);
  const QByteArray bytes = read ? file.readAll() : QByteArray();
  read = read && file.error() == QFileDevice::NoError;
  if (read) {
    diskFile_ = fileName_;
    diskHash_ = HashOf(bytes);
  }
  TDecodedText decoded = DecodeText(bytes, AsciiEncodingOf(kind_));
  textFormat_ = decoded.Format;
  TVexaEditControl* control = Control();
  control->setEolMode(textFormat_.LineEnd == TLineEnd::CRLF ? QsciScintilla::EolWindows
                      : textFormat_.LineEnd == TLineEnd::CR ? QsciScintilla::EolMac
                                                            : QsciScintilla::EolUnix);
  loading_ = true;
  SetWholeText(control, decoded.Text);
  loading_ = false;
  // Only a text shown whole may be saved again: anything else stays empty,
  // read-only and unwritten.
  refused_ = !read || WholeText(control) != decoded.Text;
  if (refused_) {
    SetWholeText(control, QString());
    ShowErrorFmt(
        QStringLiteral("Die Datei \"%s\" kann nicht vollständig gelesen werden und wird nicht "
                       "geöffnet!"),
        fileName_);
  }
  // refused_ also stops WriteFile and GetText.
  control->setReadOnly(refused_ || IsReadOnlyFile(fileName_));
  return true;
}

// The format is worked on as a copy. textFormat_, diskFile_ and diskHash_ change only after a
// successful write. A refused text is never written and gets the same error as a failed write.
bool TSourceEditor::WriteFile(const QString& FileName) {
  TTextFormat format = textFormat_;
  const QByteArray bytes = EncodeText(WholeText(Control()), format);
  if (!refused_ && WriteWholeFile(FileName, bytes)) {
    textFormat_ = format;
    diskFile_ = FileName;
    diskHash_ = HashOf(bytes);
    return true;
  }
  ShowErrorFmt(QStringLiteral("Fehler beim Schreiben der Datei \"%s\"!"), FileName);
  return false;
}

// Only the file last read or written is checked; another name, or a file that cannot be opened, is
// overwritten without asking. Example: if the file was edited outside after loading, its hash
// differs from diskHash_, so the user is asked.
bool TSourceEditor::MayOverwrite(const QString& FileName) {
  if (FileName != diskFile_) return true;
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) return true;
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError || HashOf(bytes) == diskHash_) return true;
  return ConfirmFmt(QStringLiteral("Die Datei \"%s\" wurde außerhalb der Entwicklungsumgebung "
                                   "geändert. Trotzdem speichern?"),
                    FileName);
}

// A number above 0 means one was allocated. Resetting it to -1 makes a second call release
// nothing.
void TSourceEditor::ReleaseUntitledNumber() {
  if (untitledNumber_ > 0 && CommandsModule) CommandsModule->ReleaseUntitledNumber(untitledNumber_);
  untitledNumber_ = -1;
}

// Does nothing while the sheet is not a page of the tab widget.
void TSourceEditor::UpdateCaption() {
  if (!sheet_ || !sheet_->PageControl()) return;
  QTabWidget* pages = sheet_->PageControl();
  const int index = pages->indexOf(sheet_);
  if (index >= 0) pages->setTabText(index, GetDisplayName());
}

// IVexaSourceEditor

void TSourceEditor::Activate() {
  // An editor that already has focus is left as it is.
  if (!form_ || Control()->hasFocus()) return;
  if (sheet_ && sheet_->PageControl()) sheet_->PageControl()->setCurrentWidget(sheet_);
  form_->show();
  Control()->setFocus(Qt::OtherFocusReason);
}

void TSourceEditor::RepaintLine(int Line) {
  if (form_) Control()->RepaintLine(Line);
}

// Yes closes only if saving succeeds, No closes and drops the changes, and Cancel or anything else
// keeps the editor open.
bool TSourceEditor::CloseQuery() {
  if (!GetModified()) return true;
  Activate();
  switch (ConfirmCancel(QStringLiteral("Soll der geänderte Quelltext gespeichert werden?"))) {
    case IdYes: return Save();
    case IdNo: return true;
    default: return false;
  }
}

void TSourceEditor::Close() {
  // self keeps this object alive through RemoveEditor, which may drop the IDE's last reference.
  std::shared_ptr<TSourceEditor> self = shared_from_this();
  // Only plain files, not modules, go into the recent files.
  if (!module_ && !fileName_.isEmpty() && CommandsModule) CommandsModule->AddRecentFile(fileName_);
  SetModule(nullptr);
  FocusLeft();
  if (VexaIDE) VexaIDE->RemoveEditor(self);
  if (sheet_) sheet_->deleteLater();
}

// No text is offered without a form or for a refused file.
std::optional<TSourceText> TSourceEditor::GetText() {
  if (!form_ || refused_) return std::nullopt;
  return TSourceText{WholeText(Control()), Control()->lines(), textFormat_.Encoding};
}

void TSourceEditor::NotifyTextChanged() {
  if (module_) module_->TextChanged();
}

void TSourceEditor::RefreshBreakpointLines() {
  SetErrorLine(-1);
  RepaintLine(-1);
}

void TSourceEditor::ApplySettings() { ApplySettings(false); }

// Creating affects only the overwrite mode, so a user's insert toggle survives later settings
// changes. A lexer is made only for the two tool-chain kinds, and only with highlighting on and a
// hook set. The old lexer is deleted only after the control has taken the new one.
void TSourceEditor::ApplySettings(bool Creating) {
  if (!form_) return;
  TVexaEditControl* control = Control();
  const QPalette palette = PaperPalette(control->palette());
  control->setAutoIndent(options::AutoIndent);
  if (Creating) control->setOverwriteMode(!options::InsertMode);
  control->SendScintilla(QsciScintilla::SCI_SETMOUSEDOWNCAPTURES, 1);
  control->viewport()->setAcceptDrops(options::DragDropEditing);
  control->SetGutterVisible(options::ShowGutter);
  if (options::ShowRightEdge) {
    control->setEdgeMode(QsciScintilla::EdgeLine);
    // The right edge is drawn at column 80.
    control->setEdgeColumn(80);
  } else {
    control->setEdgeMode(QsciScintilla::EdgeNone);
  }
  QFont font(options::EditorFontFace);
  font.setPointSize(options::EditorFontSize);
  font.setStyleHint(QFont::TypeWriter);
  control->setFont(font);
  control->setSelectionBackgroundColor(
      ResolveColor(options::SelectedTextBG, palette, palette.color(QPalette::Highlight)));
  control->setSelectionForegroundColor(
      ResolveColor(options::SelectedTextFG, palette, palette.color(QPalette::HighlightedText)));
  const auto look = [&](int Look, TVexaColor Bg, TVexaColor Fg) {
    control->DefineLineLook(Look, ResolveColor(Bg, palette), ResolveColor(Fg, palette));
  };
  look(LineLookError, options::ErrorLineBG, options::ErrorLineFG);
  look(LineLookExecution, options::CurrentLineBG, options::CurrentLineFG);
  look(LineLookBreakpoint, options::BreakpointLineBG, options::BreakpointLineFG);
  look(LineLookInvalidBreakpoint, options::InvalidBreakpointLineBG,
       options::InvalidBreakpointLineFG);

  // The highlighter: a fresh lexer that reads the shared attributes.
  QsciLexer* old = control->lexer();
  QsciLexer* lexer = nullptr;
  const auto& create = SourceEditorHooks().CreateLexer;
  if (options::UseSyntaxHighlighting && create &&
      (kind_ == TFileKind::V2Module || kind_ == TFileKind::BasicProject)) {
    lexer = create(kind_, control);
  }
  control->setLexer(lexer);
  if (!lexer) control->setFont(font);
  delete old;
  control->RepaintLine(-1);
}

// A nameless editor goes to Save As instead. The outside-change check runs before the write, and
// the module is told about the save only after the write succeeds.
bool TSourceEditor::Save() {
  if (!form_) return false;
  const QString name = GetFileName();
  if (name.isEmpty()) return SaveAsDialog();
  if (!MayOverwrite(name) || !WriteFile(name)) return false;
  Control()->setModified(false);
  if (module_) module_->TextSaved();
  newFile_ = false;
  ReleaseUntitledNumber();
  UpdateStatusPanels(false, true, false);
  return true;
}

// ExecuteSaveDialog reads and updates name. A module must accept the new name, and a plain file
// needs a non-empty one.
bool TSourceEditor::SaveAsDialog() {
  if (!form_) return false;
  if (VexaIDE) VexaIDE->SetActiveEditor(shared_from_this());
  QString name = GetFileName();
  if (!CommandsModule || !CommandsModule->ExecuteSaveDialog(kind_, name)) return false;
  if (module_ ? !module_->CanRenameTo(name) : name.isEmpty()) return false;
  // The new name is taken only once the file is written: a failed write
  // leaves the editor, its module and the disk as they were.
  if (!WriteFile(name)) return false;
  if (module_) {
    module_->SetFileName(name);
    module_->TextSaved();
  }
  fileName_ = name;
  newFile_ = false;
  ReleaseUntitledNumber();
  if (form_) {
    Control()->setModified(false);
    UpdateCaption();
    UpdateStatusPanels(false, true, false);
  }
  return true;
}

// The caret moves only to a different line. The same line with another column leaves it where it
// is.
void TSourceEditor::SetCaret(TCaretPos Pos) {
  if (!form_) return;
  if (Pos.Line != Control()->Caret().Line) Control()->SetCaret(Pos);
}

void TSourceEditor::SetExecutionLine(int Line) {
  if (!form_ || Line == form_->ExecutionLine) return;
  const int old = std::exchange(form_->ExecutionLine, Line);
  const int count = Control()->lines();
  if (old >= 1 && old <= count) RepaintLine(old);
  if (Line >= 1 && Line <= count) {
    RepaintLine(Line);
    SetCaret({1, Line});
  }
}

// ErrorLineCaret records where the caret lands, so CaretMoved can tell this move from one made by
// the user.
void TSourceEditor::SetErrorLine(int Line) {
  if (!form_ || Line == form_->ErrorLine) return;
  const int old = std::exchange(form_->ErrorLine, Line);
  const int count = Control()->lines();
  if (old >= 1 && old <= count) RepaintLine(old);
  if (Line >= 1 && Line <= count) {
    RepaintLine(Line);
    SetCaret({1, Line});
    form_->ErrorLineCaret = Control()->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
  }
}

// A read-only module forces read-only. Otherwise the execution mark is cleared and read-only
// follows refused_ and the file's own flag.
void TSourceEditor::UpdateReadOnly() {
  if (!module_ || !form_) return;
  if (module_->IsReadOnly()) {
    Control()->setReadOnly(true);
  } else {
    SetExecutionLine(-1);
    Control()->setReadOnly(refused_ || (!fileName_.isEmpty() && IsReadOnlyFile(fileName_)));
  }
  UpdateStatusPanels(false, false, true);
}

QString TSourceEditor::GetFileName() { return module_ ? module_->GetFileName() : fileName_; }

// Example: untitled number 3 for a V2Module shows "Unbenannt3.v2". A plain file shows the name
// part of its path.
QString TSourceEditor::GetDisplayName() {
  if (module_) return module_->GetFileTitle();
  if (untitledNumber_ > 0) {
    const QString extension = kind_ == TFileKind::V2Module       ? QStringLiteral(".v2")
                              : kind_ == TFileKind::BasicProject ? QStringLiteral(".bas")
                                                                 : QString();
    return QStringLiteral("Unbenannt%1").arg(untitledNumber_) + extension;
  }
  return ExtractFileName(fileName_);
}

bool TSourceEditor::IsTextModified() { return form_ && Control()->isModified(); }

Ref<IVexaModule> TSourceEditor::GetModule() { return module_; }

// A never-saved new file counts as modified even when unchanged.
bool TSourceEditor::GetModified() { return form_ && (newFile_ || Control()->isModified()); }

// Setting the same module again does nothing. The old module is unhooked, and its file name is
// kept, so the editor stays on that file. The execution and error marks belonged to the old module
// and are cleared.
void TSourceEditor::SetModule(const Ref<IVexaModule>& Module) {
  if (Module == module_) return;
  if (Ref<IVexaModule> old = std::exchange(module_, nullptr)) {
    old->SetEditor(nullptr);
    fileName_ = old->GetFileName();
  }
  module_ = Module;
  if (module_) module_->SetEditor(shared_from_this());
  if (form_) {
    form_->ExecutionLine = -1;
    form_->ErrorLine = -1;
    RepaintLine(-1);
  }
}

// IEditCommands

bool TSourceEditor::CanCopy() { return form_ && Control()->hasSelectedText(); }
bool TSourceEditor::CanCut() { return CanCopy() && !Control()->isReadOnly(); }
bool TSourceEditor::CanDelete() { return CanCut(); }
// Paste needs text on the clipboard.
bool TSourceEditor::CanPaste() {
  if (!form_) return false;
  const QMimeData* data = QApplication::clipboard()->mimeData();
  return data && data->hasText();
}
bool TSourceEditor::CanRedo() { return form_ && Control()->isRedoAvailable(); }
bool TSourceEditor::CanSelectAll() { return TextPresent(); }
bool TSourceEditor::CanUndo() { return form_ && Control()->isUndoAvailable(); }
void TSourceEditor::Copy() {
  if (form_) Control()->copy();
}
void TSourceEditor::Cut() {
  if (form_) Control()->cut();
}
void TSourceEditor::Delete() {
  if (form_) Control()->removeSelectedText();
}
void TSourceEditor::Paste() {
  if (form_) Control()->paste();
}
void TSourceEditor::Redo() {
  if (form_) Control()->ExecuteCommand(TEditorCommand::Redo);
}
void TSourceEditor::SelectAll() {
  if (form_) Control()->selectAll();
}
void TSourceEditor::Undo() {
  if (form_) Control()->ExecuteCommand(TEditorCommand::Undo);
}

// The answer is cached in the form: -1 means unknown, 0 means no text and 1 means some text. Text
// changes reset it to -1, and the lines are scanned again only on the next call.
bool TSourceEditor::TextPresent() {
  if (!form_) return false;
  if (form_->TextPresent < 0) {
    form_->TextPresent = 0;
    const int count = Control()->lines();
    for (int line = 0; line < count; ++line) {
      if (Control()->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, line) >
          Control()->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line)) {
        form_->TextPresent = 1;
        break;
      }
    }
  }
  return form_->TextPresent == 1;
}

// IFileCommands

bool TSourceEditor::CanPrint() { return SourceEditorHooks().Print && TextPresent(); }
bool TSourceEditor::CanSave() { return GetModified(); }
bool TSourceEditor::CanSaveAs() { return form_ != nullptr; }
void TSourceEditor::Print() {
  if (CanPrint()) SourceEditorHooks().Print(*this);
}
void TSourceEditor::SaveAs() { SaveAsDialog(); }

// ISearchCommands

bool TSourceEditor::CanFindDefinition() {
  if (!form_ || !HasIdentifierAtCaret()) return false;
  Ref<IVexaProject> project = ModuleProject();
  return project && project->CanFindDeclaration();
}
bool TSourceEditor::CanReturnFromDefinition() {
  if (!form_) return false;
  Ref<IVexaProject> project = ModuleProject();
  return project && project->CanReturnFromDefinition();
}
// TextPresent is false without a form, so Control() is reached only when a form exists.
bool TSourceEditor::CanReplace() {
  return SourceEditorHooks().Replace && TextPresent() && !Control()->isReadOnly();
}
bool TSourceEditor::CanFind() { return SourceEditorHooks().Find && TextPresent(); }
bool TSourceEditor::CanFindNext() {
  return SourceEditorHooks().FindNext && TextPresent() && !options::SearchText.isEmpty();
}
bool TSourceEditor::CanFindPrev() {
  return SourceEditorHooks().FindPrev && TextPresent() && !options::SearchText.isEmpty();
}
bool TSourceEditor::IsCaseSensitive() { return options::SearchCaseSensitive; }
bool TSourceEditor::IsWholeWords() { return options::SearchWholeWordsOnly; }
void TSourceEditor::FindDefinition() {
  if (!form_) return;
  // Copies: the project opens other editors and may rebind this one.
  const Ref<IVexaModule> module = module_;
  Ref<IVexaProject> project = ModuleProject();
  const TIdentifierAtCaretInfo info = IdentifierAtCaret();
  if (project && !info.Text.isEmpty()) project->FindDeclaration(module, CaretLine(), info.Text);
}
void TSourceEditor::ReturnFromDefinition() {
  if (!form_) return;
  if (Ref<IVexaProject> project = ModuleProject()) project->ReturnFromDefinition();
}
void TSourceEditor::Replace() {
  if (CanReplace()) SourceEditorHooks().Replace(*this);
}
void TSourceEditor::Find() {
  if (CanFind()) SourceEditorHooks().Find(*this);
}
void TSourceEditor::FindNext() {
  if (CanFindNext()) SourceEditorHooks().FindNext(*this);
}
void TSourceEditor::FindPrev() {
  if (CanFindPrev()) SourceEditorHooks().FindPrev(*this);
}
void TSourceEditor::ToggleCaseSensitive() {
  options::SearchCaseSensitive = !options::SearchCaseSensitive;
}
void TSourceEditor::ToggleWholeWords() {
  options::SearchWholeWordsOnly = !options::SearchWholeWordsOnly;
}

// IDebugCommands

bool TSourceEditor::CanAddWatch() { return form_ && HasIdentifierAtCaret(); }
int TSourceEditor::CaretLine() { return Control()->Caret().Line; }
Ref<IVexaProject> TSourceEditor::ModuleProject() {
  return module_ ? module_->GetProject() : nullptr;
}

// The result is cached by caret position. CaretMoved and TextChangedByUser also invalidate it. The
// line's end characters are cut off, and getCursorPosition's 0-based index goes in plus one: index
// 4 is passed as 5.
TIdentifierAtCaretInfo TSourceEditor::IdentifierAtCaret() {
  if (!form_) return {};
  TIdentifierAtCaretInfo& info = form_->IdentAtCaret;
  const long pos = Control()->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
  if (!info.Valid || form_->IdentAtCaretPos != pos) {
    form_->IdentAtCaretPos = pos;
    int line = 0, index = 0;
    Control()->getCursorPosition(&line, &index);
    QString text = line < Control()->lines() ? Control()->text(line) : QString();
    while (text.endsWith(u'\n') || text.endsWith(u'\r')) text.chop(1);
    info = IdentifierAt(text, index + 1);
  }
  return info;
}
bool TSourceEditor::HasIdentifierAtCaret() { return !IdentifierAtCaret().Text.isEmpty(); }
// The module decides whether the caret line can be run to.
bool TSourceEditor::CanRunToCursor() {
  return form_ && module_ && module_->CanRunToLine(CaretLine());
}
bool TSourceEditor::CanToggleBreakpoint() { return form_ && module_; }
void TSourceEditor::AddWatch() {
  if (!form_) return;
  const Ref<IVexaModule> module = module_;
  Ref<IVexaProject> project = ModuleProject();
  const TIdentifierAtCaretInfo info = IdentifierAtCaret();
  if (project && !info.Text.isEmpty()) project->AddWatch(module, CaretLine(), info.Text);
}
void TSourceEditor::RunToCursor() {
  if (form_ && module_) module_->RunToLine(CaretLine());
}
void TSourceEditor::ToggleBreakpoint() {
  if (!form_ || !module_) return;
  // The module repaints the line.
  module_->ToggleBreakpoint(CaretLine());
}

// From the form

void TSourceEditor::FocusEntered() {
  // Installs this editor as the global handler for edit, file, debug and search commands. The
  // project commands go to the separate object, which carries no ownership of the editor.
  if (!form_) return;
  std::shared_ptr<TSourceEditor> self = shared_from_this();
  if (VexaIDE) VexaIDE->SetActiveEditor(self);
  UpdateStatusPanels(true, true, true);
  EditCommandHandler = self;
  FileCommandHandler = self;
  DebugCommandHandler = self;
  ProjectCommandHandler = projectCommands_;
  SearchCommandHandler = self;
}

// The active editor is cleared only while it is this one. Each handler is removed only while it
// still points here.
void TSourceEditor::FocusLeft() {
  if (VexaIDE) {
    if (VexaIDE->GetActiveEditor().get() == static_cast<IVexaSourceEditor*>(this)) {
      VexaIDE->SetActiveEditor(nullptr);
    }
    VexaIDE->ClearStatusPanels();
  }
  RemoveHandler<IEditCommands>(EditCommandHandler, this);
  RemoveHandler<IFileCommands>(FileCommandHandler, this);
  RemoveHandler<IDebugCommands>(DebugCommandHandler, this);
  RemoveHandler<IProjectCommands>(ProjectCommandHandler, projectCommands_.get());
  RemoveHandler<ISearchCommands>(SearchCommandHandler, this);
}

// After this, every method that checks form_ does nothing.
void TSourceEditor::FormDestroyed() { form_ = nullptr; }

// ErrorLineCaret is used up by the check: a caret still at the recorded position keeps the error
// line, any other position clears it. Later moves compare against -1, so they always clear it.
void TSourceEditor::CaretMoved() {
  if (!form_) return;
  form_->IdentAtCaret.Valid = false;
  UpdateStatusPanels(true, false, false);
  const long caret = Control()->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
  if (std::exchange(form_->ErrorLineCaret, -1) != caret) SetErrorLine(-1);
}

// The identifier cache is dropped even while loading. After a user edit, the text presence is
// recounted, the module is notified, and the execution and error marks are cleared.
void TSourceEditor::TextChangedByUser() {
  if (!form_) return;
  form_->IdentAtCaret.Valid = false;
  if (loading_) return;
  form_->TextPresent = -1;
  NotifyTextChanged();
  SetExecutionLine(-1);
  SetErrorLine(-1);
}

void TSourceEditor::UpdateStatusPanels(bool Caret, bool Modified, bool Mode) {
  if (!VexaIDE || !form_) return;
  TVexaEditControl* control = Control();
  if (Caret) {
    const TCaretPos caret = control->Caret();
    VexaIDE->SetStatusText(0, QString::asprintf(" %6d:%3d ", caret.Line, caret.Column));
  }
  if (Modified) {
    VexaIDE->SetStatusText(1, control->isModified() ? QStringLiteral("Verändert") : QString());
  }
  if (Mode) {
    VexaIDE->SetStatusText(2, control->isReadOnly()      ? QStringLiteral("Nur lesen")
                              : control->overwriteMode() ? QStringLiteral("Überschreiben")
                                                         : QStringLiteral("Einfügen"));
  }
}

// Factory

std::shared_ptr<TSourceEditor> TSourceEditorFactory::Create(QTabWidget* PageControl,
                                                            const QString& FileName, TFileKind Kind,
                                                            const Ref<IVexaModule>& Module) {
  // The new tab goes right after the current one. SetModule runs before Attach so that Attach
  // takes the module's file name. The connection uses sheet as its context, so it ends when the
  // sheet is destroyed.
  const int active = PageControl->currentIndex();
  auto* sheet = new TEditorFormSheet(PageControl);
  auto* form = new TSourceEditorForm(sheet);
  sheet->layout()->addWidget(form);
  auto editor = std::make_shared<TSourceEditor>(FileName, Kind);
  if (Module) editor->SetModule(Module);
  editor->Attach(form, sheet);
  PageControl->insertTab(active + 1, sheet, editor->GetDisplayName());
  // Choosing the tab activates the editor.
  QObject::connect(PageControl, &QTabWidget::currentChanged, sheet, [PageControl, sheet, form] {
    if (PageControl->currentWidget() == sheet) form->SynEditor->setFocus(Qt::TabFocusReason);
  });
  form->show();
  PageControl->setCurrentWidget(sheet);
  form->SynEditor->setFocus(Qt::OtherFocusReason);
  return editor;
}

Ref<IVexaSourceEditor> TSourceEditorFactory::CreateForFile(QTabWidget* PageControl,
                                                           const QString& FileName,
                                                           TFileKind Kind) {
  return Create(PageControl, FileName, Kind, nullptr);
}

Ref<IVexaSourceEditor> TSourceEditorFactory::CreateForModule(QTabWidget* PageControl,
                                                             const Ref<IVexaModule>& Module) {
  // A null module gives no editor. A project file opens as BasicProject and any other module as
  // V2Module.
  if (!Module) return nullptr;
  const TFileKind kind = Module->IsProjectFile() ? TFileKind::BasicProject : TFileKind::V2Module;
  return Create(PageControl, Module->GetFileName(), kind, Module);
}

// Puts a new factory into the global SourceEditorFactory.
void RegisterSourceEditorFactory() {
  SourceEditorFactory = std::make_shared<TSourceEditorFactory>();
}

}  // namespace vexa::ide
