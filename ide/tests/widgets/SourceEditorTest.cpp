/*
 * Exercises the source editor through its factory. It covers breakpoints kept by a fake module as
 * lines shift, error and execution line marks, untitled numbering, the status panels, byte-exact
 * encoding round trips, failed or confirmed saves and the command handlers installed on focus.
 * SourceEditorTest puts each editor into a shown tab widget and installs a mock IDE as VexaIDE
 * that records status panel texts and the active editor. EditorInMainWindow puts a module's editor
 * into the real main window, so keys, clicks and menus take their full paths. The fake dialogs
 * record every box and answer from the queues each test fills before the call that asks.
 */
#include "widgets/editor/SourceEditor.h"

#include "FakeDialogs.h"
#include "FullDisk.h"
#include "MockIntfs.h"
#include "TempSettings.h"
#include "TestApp.h"
#include "model/commands/CommandsModule.h"
#include "model/core/Helpers.h"
#include "model/core/LineNumberList.h"
#include "model/core/Services.h"
#include "model/files/ProjectFiles.h"
#include "model/settings/Settings.h"
#include "model/text/SpecialLines.h"
#include "widgets/editor/EditorFormSheet.h"
#include "widgets/editor/SourceEditorForm.h"
#include "widgets/editor/VexaEditControl.h"
#include "widgets/mainwindow/IDEMainForm.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vexa::ide {
namespace {

using testing::_;
using testing::NiceMock;

// The caret-move notices come with the next paint.
void Settle() {
  // Two passes: events posted while the first batch is handled, such as the caret notices sent
  // with a paint, are delivered only by the second, before the test reads the caret, the marks or
  // the panels.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

QString NumberedLines(int Count) {
  QStringList lines;
  for (int i = 1; i <= Count; ++i) lines << QStringLiteral("line %1").arg(i);
  return lines.join(u'\n') + u'\n';
}

// A module that keeps its breakpoints as the real ones do.
class FakeModule : public NiceMock<test::MockVexaModule> {
 public:
  // Its breakpoints live in a real TVexaLineNumberList, so the insert and delete notices the
  // editor sends move them exactly as the list moves them in the project.
  explicit FakeModule(const QString& FileName) : fileName(FileName) {
    // Only the breakpoint flag is ever reported, with nothing about validity; the editor therefore
    // draws breakpoints in their unknown state.
    ON_CALL(*this, GetLineFlags).WillByDefault([this](int Line) {
      return breakpoints.Contains(Line) ? int(LineFlagBreakpoint) : 0;
    });
    // Like the project's module: the module repaints the line.
    ON_CALL(*this, ToggleBreakpoint).WillByDefault([this](int Line) {
      // The list is changed before the repaint, so the repainted line already reads the new flag.
      // lock() yields null once the editor is gone, and then nothing is repainted.
      breakpoints.Toggle(Line);
      if (const Ref<IVexaSourceEditor> shown = editor.lock()) shown->RepaintLine(Line);
    });
    // Each notice is passed straight on to the list, which moves the lines below the change.
    ON_CALL(*this, LinesInserted).WillByDefault([this](int First, int Count) {
      breakpoints.LinesInserted(First, Count);
    });
    ON_CALL(*this, LinesDeleted).WillByDefault([this](int First, int Count) {
      breakpoints.LinesDeleted(First, Count);
    });
    // The name is kept here, so a Save As that calls SetFileName changes what GetFileName and
    // GetFileTitle return.
    ON_CALL(*this, GetFileName).WillByDefault([this] { return fileName; });
    ON_CALL(*this, GetFileTitle).WillByDefault([this] { return ExtractFileName(fileName); });
    ON_CALL(*this, SetFileName).WillByDefault([this](const QString& Name) { fileName = Name; });
    ON_CALL(*this, CanRenameTo).WillByDefault(testing::Return(true));
    // The editor registers itself here when it is opened for the module; the tests compare this
    // pointer with the editor they got back.
    ON_CALL(*this, SetEditor).WillByDefault([this](const Ref<IVexaSourceEditor>& Editor) {
      editor = Editor;
    });
  }

  // Copies the list into a vector so that EXPECT_EQ can compare it and print it.
  std::vector<int> Breakpoints() const {
    std::vector<int> lines;
    for (int i = 0; i < breakpoints.Count(); ++i) lines.push_back(breakpoints.Get(i));
    return lines;
  }

  TVexaLineNumberList breakpoints;
  QString fileName;
  // A weak pointer, so the module does not keep the editor alive; it becomes empty once the editor
  // is destroyed.
  std::weak_ptr<IVexaSourceEditor> editor;
};

// Each editor opened here becomes a page of the shown tab widget. The mock IDE keeps the status
// panels by index (0 caret, 1 modified state, 2 input mode, as the tests read them) and the editor
// set active.
class SourceEditorTest : public testing::Test {
 protected:
  SourceEditorTest() {
    // Overwrites the panel's text, so panels always holds the latest text per panel.
    ON_CALL(*ide, SetStatusText).WillByDefault([this](int Panel, const QString& Text) {
      panels[Panel] = Text;
    });
    ON_CALL(*ide, GetActiveEditor).WillByDefault([this] { return active; });
    ON_CALL(*ide, SetActiveEditor).WillByDefault([this](const Ref<IVexaSourceEditor>& Editor) {
      active = Editor;
    });
    // Editors reach the IDE through this global, so it must be set before the first editor opens.
    VexaIDE = ide;
    // Shown with a real size, so the controls get geometry, focus and key events.
    pages.resize(600, 400);
    pages.show();
  }

  // Drops the global command handlers and the active editor before the IDE global, so none of them
  // keeps an editor of this test alive past its end.
  ~SourceEditorTest() override {
    ClearCommandHandlers();
    active.reset();
    VexaIDE.reset();
  }

  // An empty FileName opens an untitled editor, which takes the lowest free "UnbenanntN" number.
  std::shared_ptr<TSourceEditor> Open(const QString& FileName, TFileKind Kind) {
    return TSourceEditorFactory::Create(&pages, FileName, Kind, nullptr);
  }

  // The factory returns the editor interface; the cast yields null when it is not a TSourceEditor,
  // which the tests check with ASSERT_TRUE.
  std::shared_ptr<TSourceEditor> OpenModule(const std::shared_ptr<FakeModule>& Module) {
    return std::dynamic_pointer_cast<TSourceEditor>(
        TSourceEditorFactory().CreateForModule(&pages, Module));
  }

  // Writes Bytes as given, with no conversion of encoding or line ends, into the temporary folder,
  // and returns the full path.
  QString Write(const QString& Name, const QByteArray& Bytes) {
    const QString path = dir.filePath(Name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Bytes);
    return path;
  }

  // Gives an empty array when the file cannot be opened, so a missing file compares equal to an
  // empty one.
  static QByteArray Read(const QString& Path) {
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Looks up the editor's sheet in the tab widget to read its caption.
  QString TabText(const std::shared_ptr<TSourceEditor>& Editor) {
    return pages.tabText(pages.indexOf(Editor->Sheet()));
  }

  // Members are built in this order and torn down in reverse: the application first, the settings
  // and fake dialogs before any editor uses them, and the tab widget before the mock IDE.
  QApplication& app = test::TestApp();
  test::TTempSettings settings;
  test::TScopedFakeDialogs dialogs;
  TCommandsModule commands;
  QTemporaryDir dir;
  QTabWidget pages;
  std::shared_ptr<NiceMock<test::MockVexaIDE>> ide =
      std::make_shared<NiceMock<test::MockVexaIDE>>();
  Ref<IVexaSourceEditor> active;
  // Panel index to its latest text; reading a panel never set gives an empty string.
  std::map<int, QString> panels;
};

TEST_F(SourceEditorTest, BreakpointsFollowEditsThroughUndoAndRedo) {
  auto module = std::make_shared<FakeModule>(Write("m.v2", NumberedLines(20).toLatin1()));
  module->breakpoints.Toggle(10);
  auto editor = OpenModule(module);
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->Kind(), TFileKind::V2Module);
  EXPECT_EQ(module->editor.lock(), editor);
  TVexaEditControl* c = editor->Control();

  c->insertAt(QStringLiteral("a\nb\n"), 4, 0);  // two lines above line 10
  EXPECT_EQ(module->Breakpoints(), std::vector<int>{12});
  c->undo();
  EXPECT_EQ(module->Breakpoints(), std::vector<int>{10});
  c->redo();
  EXPECT_EQ(module->Breakpoints(), std::vector<int>{12});

  // A line break inside the line leaves it, one at its start moves it.
  c->setCursorPosition(11, 3);
  QTest::keyClick(c, Qt::Key_Return);
  EXPECT_EQ(module->Breakpoints(), std::vector<int>{12});
  c->setCursorPosition(11, 0);
  QTest::keyClick(c, Qt::Key_Return);
  EXPECT_EQ(module->Breakpoints(), std::vector<int>{13});

  editor->RepaintLine(-1);
  EXPECT_EQ(c->ShownLineMarker(13), LineMarkerBreakpointUnknown);
  EXPECT_EQ(c->ShownLineLook(13), LineLookInvalidBreakpoint);
  EXPECT_EQ(c->ShownLineMarker(10), 0);
  editor->Close();
}

TEST_F(SourceEditorTest, GutterClickTogglesTheModulesBreakpoint) {
  auto module = std::make_shared<FakeModule>(Write("g.v2", NumberedLines(20).toLatin1()));
  auto editor = OpenModule(module);
  TVexaEditControl* c = editor->Control();
  const long pos = c->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, 2);
  const int y = int(c->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0, pos)) + 3;
  QTest::mousePress(c->viewport(), Qt::LeftButton, {}, QPoint(4, y));
  QTest::mouseRelease(c->viewport(), Qt::LeftButton, {}, QPoint(4, y));
  EXPECT_EQ(module->Breakpoints(), std::vector<int>{3});
  EXPECT_EQ(c->ShownLineMarker(3), LineMarkerBreakpointUnknown);
  editor->Close();
}

// An error line is shown until the caret leaves it; the execution line stays through caret moves;
// a change of the text clears both.
TEST_F(SourceEditorTest, ErrorLineGoesWithACaretMoveExecutionLineStays) {
  auto module = std::make_shared<FakeModule>(Write("e.v2", NumberedLines(20).toLatin1()));
  auto editor = OpenModule(module);
  TVexaEditControl* c = editor->Control();

  // Setting the error line also moves the caret onto it, so the next Down is a move away from it.
  editor->SetErrorLine(7);
  Settle();
  EXPECT_EQ(c->Caret().Line, 7);
  EXPECT_EQ(c->ShownLineLook(7), LineLookError);
  QTest::keyClick(c, Qt::Key_Down);
  Settle();
  EXPECT_EQ(editor->Form()->ErrorLine, -1);
  EXPECT_EQ(c->ShownLineLook(7), 0);

  // The caret goes to column 1 of the execution line.
  editor->SetExecutionLine(12);
  EXPECT_EQ(c->Caret().Line, 12);
  EXPECT_EQ(c->Caret().Column, 1);
  QTest::keyClick(c, Qt::Key_Down);
  Settle();
  EXPECT_EQ(editor->Form()->ExecutionLine, 12);
  EXPECT_EQ(c->ShownLineLook(12), LineLookExecution);
  EXPECT_EQ(c->ShownLineMarker(12), LineMarkerExecution);

  // A text change clears both.
  editor->SetErrorLine(3);
  c->insertAt(QStringLiteral("x"), 0, 0);
  EXPECT_EQ(editor->Form()->ExecutionLine, -1);
  EXPECT_EQ(editor->Form()->ErrorLine, -1);
  EXPECT_EQ(c->ShownLineLook(12), 0);
  editor->Close();
}

TEST_F(SourceEditorTest, ExecutionLineMovesTheCaretOnlyOntoAShownLine) {
  auto module = std::make_shared<FakeModule>(Write("x.v2", NumberedLines(20).toLatin1()));
  auto editor = OpenModule(module);
  TVexaEditControl* c = editor->Control();
  struct Case {
    const char* name;
    TCaretPos caret;
    int line;
    TCaretPos caretAfter;
    bool shown;
  } const cases[] = {
      {"onto line 12", {5, 3}, 12, {1, 12}, true},
      {"caret already on 12", {5, 12}, 12, {5, 12}, true},
      {"line 0", {4, 3}, 0, {4, 3}, false},
      {"beyond the text", {4, 3}, 99, {4, 3}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Clears the mark of the previous case first, so that the scan below finds only this case's
    // marker.
    editor->SetExecutionLine(-1);
    c->SetCaret(k.caret);
    editor->SetExecutionLine(k.line);
    EXPECT_EQ(c->Caret().Line, k.caretAfter.Line);
    EXPECT_EQ(c->Caret().Column, k.caretAfter.Column);
    // Scans every line, so a marker on a wrong line or a missing one gives a line other than the
    // expected one.
    int shownOn = -1;
    for (int line = 1; line <= c->lines(); ++line) {
      if (c->ShownLineMarker(line) == LineMarkerExecution) shownOn = line;
    }
    EXPECT_EQ(shownOn, k.shown ? k.line : -1);
  }
  editor->Close();
}

// Numbers are shared by all kinds: Unbenannt1 and Unbenannt2 are taken by programs, 1 is freed by
// the close, a module takes it again, and a plain file then gets 3, since 2 is still in use.
TEST_F(SourceEditorTest, UntitledEditorsTakeTheLowestFreeNumber) {
  auto first = Open(QString(), TFileKind::BasicProject);
  auto second = Open(QString(), TFileKind::BasicProject);
  EXPECT_EQ(first->GetDisplayName(), "Unbenannt1.bas");
  EXPECT_EQ(second->GetDisplayName(), "Unbenannt2.bas");
  EXPECT_EQ(TabText(second), "Unbenannt2.bas");
  EXPECT_EQ(pages.indexOf(second->Sheet()), pages.indexOf(first->Sheet()) + 1);
  EXPECT_TRUE(first->GetModified());  // a new file asks to be saved

  // The close must tell the IDE exactly once that the editor is gone.
  EXPECT_CALL(*ide, RemoveEditor(_));
  first->Close();
  first.reset();
  // The sheet is deleted later; flushing deferred deletes leaves one page in the widget.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(pages.count(), 1);

  auto third = Open(QString(), TFileKind::V2Module);
  EXPECT_EQ(third->GetDisplayName(), "Unbenannt1.v2");
  auto plain = Open(QString(), TFileKind::Plain);
  EXPECT_EQ(plain->GetDisplayName(), "Unbenannt3");
}

TEST_F(SourceEditorTest, ModePanelShowsReadOnlyInsertAndOverwrite) {
  // The file's permissions are made read-only, so the editor opens it read-only and panel 2 says
  // so once it has the focus.
  const QString readOnly = Write("ro.bas", "10 PRINT 1\n");
  QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  auto locked = Open(readOnly, TFileKind::BasicProject);
  locked->FocusEntered();
  EXPECT_TRUE(locked->Control()->isReadOnly());
  EXPECT_EQ(panels[2], "Nur lesen");

  auto open = Open(Write("rw.bas", "10 PRINT 1\n"), TFileKind::BasicProject);
  open->FocusEntered();
  EXPECT_EQ(panels[2], "Einfügen");
  // Insert toggles overwrite mode, and the panel follows it at once.
  QTest::keyClick(open->Control(), Qt::Key_Insert);
  EXPECT_EQ(panels[2], "Überschreiben");
}

TEST_F(SourceEditorTest, CaretAndModifiedPanels) {
  const QString name = Write("p.v2", "a\nb\nthird line\n");
  auto editor = Open(name, TFileKind::V2Module);
  editor->FocusEntered();
  TVexaEditControl* c = editor->Control();
  c->setCursorPosition(2, 4);
  Settle();
  EXPECT_EQ(panels[0], "      3:  5 ");
  EXPECT_EQ(panels[1], "");
  // Typed at column 5 of "third line", giving "thirxd line"; the modified panel changes at the
  // keypress, and the save clears it again.
  QTest::keyClicks(c, "x");
  EXPECT_EQ(panels[1], "Verändert");
  EXPECT_TRUE(editor->Save());
  EXPECT_EQ(panels[1], "");
  EXPECT_EQ(Read(name), "a\nb\nthirxd line\n");
}

// The file is not valid UTF-8 and has CRLF line ends; it must come back byte for byte, with the
// new line break also written as CRLF.
TEST_F(SourceEditorTest, WindowsEncodedFileKeepsItsBytesAndLineEnds) {
  const QString name = Write("enc.v2",
                             "x := \"Gr\xF6\xDF"
                             "e\";\r\nzwei\r\n");
  auto editor = Open(name, TFileKind::V2Module);
  TVexaEditControl* c = editor->Control();
  EXPECT_EQ(c->text(0), QString::fromUtf8("x := \"Größe\";\r\n"));
  c->insertAt(QStringLiteral("y"), 1, 0);
  c->setCursorPosition(1, 5);
  QTest::keyClick(c, Qt::Key_Return);
  ASSERT_TRUE(editor->Save());
  EXPECT_EQ(Read(name), QByteArray("x := \"Gr\xF6\xDF"
                                   "e\";\r\nyzwei\r\n\r\n"));
}

// Types Text as key presses, one character each (QTest::keyClicks drops
// characters outside Latin-1).
void Type(QWidget* Widget, const QString& Text) {
  // Each QChar becomes one key event with its text and no key code, so characters outside Latin-1
  // reach the control as typed.
  for (QChar c : Text) QTest::sendKeyEvent(QTest::Click, Widget, Qt::Key_unknown, QString(c), {});
}

// V2 modules and VXBasic programs are Windows-1252 while every character
// fits: ASCII files and new ones included, never a mix. A file that came as
// UTF-8 stays so; other files take ASCII as UTF-8. What the editor hands the
// compilers is what the save writes, without the BOM.
TEST_F(SourceEditorTest, ToolSourcesAreWindows1252WhileTheirTextFits) {
  // A byte order mark at the start of a file; the editor keeps it when saving but does not hand it
  // to the compilers.
  const QByteArray bom = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    const char* file;  // none: a new file
    TFileKind kind;
    QByteArray bytes;
    QString typed;
    QByteArray saved;
  } const cases[] = {
      {"ascii module", "a.v2", TFileKind::V2Module, "s;\n", "ä€", "s;\n\xE4\x80"},
      {"ascii program", "a.bas", TFileKind::BasicProject, "REM\r\n", "ä€", "REM\r\n\xE4\x80"},
      {"new module", nullptr, TFileKind::V2Module, {}, "ä€", "\xE4\x80"},
      {"new program", nullptr, TFileKind::BasicProject, {}, "ä€", "\xE4\x80"},
      {"ascii module beyond windows-1252", "a.v2", TFileKind::V2Module, "s;\n", "äΩ",
       "s;\n\xC3\xA4\xCE\xA9"},
      {"new module beyond windows-1252",
       nullptr,
       TFileKind::V2Module,
       {},
       "€Ω",
       "\xE2\x82\xAC\xCE\xA9"},
      {"windows-1252 module", "a.v2", TFileKind::V2Module, "\xF6;\n", "ä€", "\xF6;\n\xE4\x80"},
      {"utf-8 module", "a.v2", TFileKind::V2Module, "\xC3\xB6;\n", "ä€",
       "\xC3\xB6;\n\xC3\xA4\xE2\x82\xAC"},
      {"ascii module with a bom", "a.v2", TFileKind::V2Module, bom + "s;\n", "ä€",
       bom + "s;\n\xC3\xA4\xE2\x82\xAC"},
      {"ascii plain file", "a.txt", TFileKind::Plain, "s;\n", "ä€", "s;\n\xC3\xA4\xE2\x82\xAC"},
      {"ascii project file", "a.v2p", TFileKind::V2Project, "s;\n", "ä€",
       "s;\n\xC3\xA4\xE2\x82\xAC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases without a file open an untitled editor, which can only be saved through Save As.
    const QString name = c.file ? Write(c.file, c.bytes) : QString();
    auto editor = Open(name, c.kind);
    // The text is typed at the end of the document, after any existing content.
    editor->Control()->SendScintilla(QsciScintilla::SCI_DOCUMENTEND);
    Type(editor->Control(), c.typed);
    const std::optional<TSourceText> text = editor->GetText();
    ASSERT_TRUE(text);
    // The editor's text must equal what decoding the expected saved bytes gives.
    ASSERT_EQ(text->Text, DecodeText(c.saved).Text);
    // These are the bytes the compilers would get from the editor's unsaved text.
    const QByteArray handed = EncodeWithoutBom(text->Text, text->Encoding);
    if (c.file) {
      ASSERT_TRUE(editor->Save());
    } else {
      // Queues the name the Save As dialog will answer with.
      dialogs->fileAnswers.push_back(
          QStringList{dir.filePath(c.kind == TFileKind::BasicProject ? "n.bas" : "n.v2")});
      ASSERT_TRUE(editor->SaveAsDialog());
    }
    const QByteArray saved = Read(editor->GetFileName());
    EXPECT_EQ(saved, c.saved);
    // The compilers' bytes differ from the saved file only by a leading byte order mark, three
    // bytes long.
    EXPECT_EQ(handed, saved.startsWith(bom) ? saved.sliced(3) : saved);
    // Saved, the text hands the compilers the same bytes.
    const std::optional<TSourceText> after = editor->GetText();
    EXPECT_EQ(EncodeWithoutBom(after->Text, after->Encoding), handed);
    editor->Close();
  }
  // The save dialogs of the three new files, nothing else.
  EXPECT_EQ(dialogs->calls.size(), 3u);
  for (const auto& call : dialogs->calls)
    EXPECT_EQ(call.kind, test::TFakeDialogs::Kind::FileDialog) << call.text.toStdString();
}

// Every byte value, NUL included, must be shown, kept editable and written back unchanged.
TEST_F(SourceEditorTest, EveryByteIsShownAndSavedAgain) {
  QByteArray binary;
  // A fixed seed gives the same pseudo-random bytes on every run; the top byte of each step is
  // used, and the first byte is forced to NUL.
  quint32 seed = 1;
  for (int i = 0; i < 10 * 1024; ++i) {
    seed = seed * 1103515245u + 12345u;
    binary.append(char(i == 0 ? 0 : seed >> 24));
  }
  using namespace Qt::Literals::StringLiterals;
  struct Case {
    const char* name;
    QByteArray bytes;
  } const cases[] = {
      {"nul inside a line", "abc\0def\nline2\n"_ba},
      {"windows-1252 with nuls",
       "\0Gr\xF6\xDF"
       "e\0\r\nzwei\r\n"_ba},
      {"two boms and a nul", "\xEF\xBB\xBF\xEF\xBB\xBFx\0y\n"_ba},
      {"binary starting with a nul", binary},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = Write("bytes.v2", c.bytes);
    auto editor = Open(name, TFileKind::V2Module);
    TVexaEditControl* control = editor->Control();
    // The control shows what decoding the bytes gives, so no byte is dropped on loading.
    EXPECT_EQ(WholeText(control), DecodeText(c.bytes).Text);
    EXPECT_FALSE(control->isReadOnly());
    control->SendScintilla(QsciScintilla::SCI_DOCUMENTEND);
    QTest::keyClicks(control, "X");
    const std::optional<TSourceText> text = editor->GetText();
    ASSERT_TRUE(text);
    // Typing after the bytes must not change them: the text is the decoding of the bytes plus "X".
    EXPECT_EQ(text->Text, DecodeText(c.bytes + "X").Text);
    ASSERT_TRUE(editor->Save());
    EXPECT_EQ(Read(name), c.bytes + "X");
    editor->Close();
  }
  // No case may show any box, such as a warning about the content.
  EXPECT_TRUE(dialogs->Texts().isEmpty());
}

// Both an editor opened for a module and a loose untitled file run the same steps.
TEST_F(SourceEditorTest, FailedSaveAsKeepsNameAndModifiedState) {
  for (bool withModule : {false, true}) {
    SCOPED_TRACE(withModule ? "module" : "loose file");
    auto module = std::make_shared<FakeModule>(QString());
    auto editor = withModule ? OpenModule(module) : Open(QString(), TFileKind::V2Module);
    const QString caption = TabText(editor);
    QTest::keyClicks(editor->Control(), "abc");

    // The folder does not exist, so the write fails and Save As must change nothing.
    const QString bad = QStringLiteral("/nonexistent-dir/x.v2");
    dialogs->fileAnswers.push_back(QStringList{bad});
    // A failed Save As must not rename the module.
    EXPECT_CALL(*module, SetFileName(_)).Times(0);
    EXPECT_FALSE(editor->SaveAsDialog());
    EXPECT_EQ(dialogs->Texts().last(), "Fehler beim Schreiben der Datei \"" + bad + "\"!");
    EXPECT_TRUE(editor->GetFileName().isEmpty());
    EXPECT_TRUE(editor->GetModified());
    EXPECT_EQ(TabText(editor), caption);
    EXPECT_FALSE(QFile::exists(bad));
    // A loose editor also keeps its untitled number and stays a new file.
    if (!withModule) {
      EXPECT_EQ(editor->UntitledNumber(), 1);
      EXPECT_TRUE(editor->IsNewFile());
    }
    // Clears the expectation, so the good Save As below may rename the module.
    testing::Mock::VerifyAndClearExpectations(module.get());

    const QString good = dir.filePath(withModule ? "mod.v2" : "loose.v2");
    dialogs->fileAnswers.push_back(QStringList{good});
    EXPECT_TRUE(editor->SaveAsDialog());
    EXPECT_EQ(editor->GetFileName(), good);
    EXPECT_EQ(TabText(editor), withModule ? "mod.v2" : "loose.v2");
    EXPECT_FALSE(editor->GetModified());
    // A successful Save As gives the number back: -1 means the editor holds none.
    EXPECT_EQ(editor->UntitledNumber(), -1);
    // The saved file is exactly what was typed; no final line end is added.
    EXPECT_EQ(Read(good), "abc");
    editor->Close();
  }
}

// On a disk with 4 KB free a save of a 10 KB text, the save on closing and a
// "Speichern unter" each show their box and change no file: the text stays
// modified under its name and the close stops.
TEST_F(SourceEditorTest, SavesThatDoNotFitKeepTheOldFileTheNameAndTheModifiedText) {
  // A small tmpfs filled up so that only 4 KB stay free; the test is skipped where it cannot be
  // mounted.
  test::TFullTmpfs disk(dir.filePath("full"));
  if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  const QString name = Write("full/m.v2", "old\n");
  // Filled after the file is written, so "old\n" is on the disk before it runs full.
  disk.Fill();
  auto editor = Open(name, TFileKind::V2Module);
  editor->Control()->append(QString(10000, QLatin1Char('x')));
  const QString other = dir.filePath("full/n.v2");
  const QString box = "Fehler beim Schreiben der Datei \"" + name + "\"!";

  // A failed save shows one box and leaves the file unchanged.
  EXPECT_FALSE(editor->Save());
  dialogs->confirmCancelAnswers.push_back(IdYes);
  // The close question is answered "Yes", but the save fails, so the close is stopped.
  EXPECT_FALSE(editor->CloseQuery());
  dialogs->fileAnswers.push_back(QStringList{other});
  EXPECT_FALSE(editor->SaveAsDialog());

  // The boxes in order: the save's error, the close question, the error of the save on closing, an
  // entry with empty text, then the error of the Save As.
  EXPECT_EQ(dialogs->Texts(),
            (QStringList{box, "Soll der geänderte Quelltext gespeichert werden?", box, QString(),
                         "Fehler beim Schreiben der Datei \"" + other + "\"!"}));
  EXPECT_EQ(Read(name), "old\n");
  EXPECT_FALSE(QFile::exists(other));
  EXPECT_EQ(editor->GetFileName(), name);
  EXPECT_TRUE(editor->GetModified());
  // Hidden files are listed too, so any file left behind by a failed write would show up.
  EXPECT_EQ(QDir(dir.filePath("full")).entryList(QDir::Files | QDir::Hidden),
            (QStringList{"filler", "m.v2"}));
  editor->Close();
}

// An unmodified text closes without asking; for a modified one, Yes saves and closes, No closes
// without saving, and Cancel stops the close.
TEST_F(SourceEditorTest, CloseQueryAsksOnlyForAModifiedText) {
  struct Case {
    int answer;
    bool result;
    QByteArray onDisk;
  } const cases[] = {
      {IdYes, true, "xold\n"},
      {IdNo, true, "old\n"},
      {IdCancel, false, "old\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.answer);
    const QString name = Write("q.v2", "old\n");
    auto editor = Open(name, TFileKind::V2Module);
    // Nothing is typed yet, so nothing may be asked.
    EXPECT_TRUE(editor->CloseQuery());
    EXPECT_TRUE(dialogs->calls.empty());
    QTest::keyClicks(editor->Control(), "x");
    dialogs->confirmCancelAnswers.push_back(k.answer);
    EXPECT_EQ(editor->CloseQuery(), k.result);
    EXPECT_EQ(dialogs->Texts().last(), "Soll der geänderte Quelltext gespeichert werden?");
    EXPECT_EQ(Read(name), k.onDisk);
    // Clears the recorded boxes, so each case checks only its own.
    dialogs->calls.clear();
    editor->Close();
  }
}

// A save overwrites what another program wrote since the editor read or
// wrote the file only after "Ja"; "Nein" writes nothing and keeps the text
// modified. The editor's own saves ask nothing.
TEST_F(SourceEditorTest, SaveAsksBeforeOverwritingAnotherProgramsChange) {
  // The same steps run once with the overwrite refused and once with it confirmed.
  for (bool overwrite : {false, true}) {
    SCOPED_TRACE(overwrite);
    const QString name = Write("other.v2", "eins\n");
    auto editor = Open(name, TFileKind::V2Module);
    QTest::keyClicks(editor->Control(), "x");
    // Saves the editor's own change, which must not count as a change by another program.
    ASSERT_TRUE(editor->Save());
    EXPECT_TRUE(dialogs->calls.empty());
    {
      // Another program appends to the file after the editor has saved it.
      QFile file(name);
      ASSERT_TRUE(file.open(QIODevice::Append));
      file.write("zwei\n");
    }
    QTest::keyClicks(editor->Control(), "y");
    dialogs->confirmAnswers.push_back(overwrite);
    EXPECT_EQ(editor->Save(), overwrite);
    ASSERT_EQ(dialogs->calls.size(), 1u);
    EXPECT_EQ(dialogs->calls[0].kind, test::TFakeDialogs::Kind::Confirm);
    EXPECT_EQ(dialogs->calls[0].text, "Die Datei \"" + name +
                                          "\" wurde außerhalb der Entwicklungsumgebung geändert. "
                                          "Trotzdem speichern?");
    // "Ja" writes the editor's text over the appended line; "Nein" leaves the other program's text
    // on disk and the editor's text modified.
    EXPECT_EQ(Read(name), overwrite ? "xyeins\n" : "xeins\nzwei\n");
    EXPECT_EQ(editor->GetModified(), !overwrite);
    dialogs->calls.clear();
    editor->Close();
  }
}

// Sets or clears the immutable flag of Path; false when that cannot be done here.
bool SetImmutable(const QString& Path, bool On) {
  // Runs chattr and counts only a normal exit with code 0 as done; a missing tool, no permission
  // or a file system without the flag all give false.
  QProcess chattr;
  chattr.start("chattr", {On ? "+i" : "-i", Path});
  return chattr.waitForFinished() && chattr.exitStatus() == QProcess::NormalExit &&
         chattr.exitCode() == 0;
}

// Writable files in a folder that takes no new file are saved in place: the
// source, the project file and the state file; a folder without write
// permission (EACCES) and an immutable one (EPERM).
TEST_F(SourceEditorTest, WritableFilesInAFolderThatTakesNoNewFileAreSaved) {
  // Checks both ways a folder can refuse new files; each way is skipped where it cannot be set up
  // here.
  const QString folder = dir.filePath("ro");
  ASSERT_TRUE(QDir().mkdir(folder));
  // Kept so the folder can be made writable again after each round.
  const QFile::Permissions writable = QFile::permissions(folder);
  // Counts the rounds that really ran, so the test is skipped rather than passed when none did.
  int tried = 0;
  for (const bool immutable : {false, true}) {
    SCOPED_TRACE(immutable ? "immutable" : "read-only");
    const QString source = Write("ro/p.bas", "10 END\n");
    const QString project = Write("ro/p.v2p", "alt\r\n");
    Write("ro/p.v2p.ide", "alt");
    // Its destructor makes the folder writable again when the round ends, also through continue or
    // a failed assertion, so the next round and the removal of the temporary folder still work.
    struct Unlock {
      QString folder;
      QFile::Permissions permissions;
      bool immutable;
      ~Unlock() {
        if (immutable) SetImmutable(folder, false);
        QFile::setPermissions(folder, permissions);
      }
    } unlock{folder, writable, immutable};
    // Without the lock in place, this round would test nothing.
    if (!(immutable ? SetImmutable(folder, true)
                    : QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner)))
      continue;
    // Root may write a read-only folder anyway.
    if (QFile probe(folder + "/probe"); probe.open(QIODevice::WriteOnly)) {
      probe.remove();
      continue;
    }
    ++tried;
    auto editor = Open(source, TFileKind::BasicProject);
    QTest::keyClicks(editor->Control(), "5 REM");
    QTest::keyClick(editor->Control(), Qt::Key_Return);
    // The save must write the existing file in place, without any box, since no new file can be
    // made next to it.
    EXPECT_TRUE(editor->Save());
    EXPECT_TRUE(dialogs->calls.empty());
    EXPECT_EQ(Read(source), "5 REM\n10 END\n");
    editor->Close();

    // The project file gets CRLF line ends, and the state file gets exactly the bytes
    // StateFileBytes builds.
    EXPECT_TRUE(WriteTextLines(project, {"neu"}));
    EXPECT_EQ(Read(project), "neu\r\n");
    const TProjectState state{{{"main", {3}}}, {}};
    WriteStateFile(project, false, state);
    EXPECT_EQ(Read(project + ".ide"), StateFileBytes(false, state));

    // A text that does not fit leaves the old one whole.
    EXPECT_EQ(test::RunWithFileSizeLimit(
                  4096, [&] { return WriteWholeFile(source, QByteArray(10000, 'x')) ? 1 : 0; }),
              0);
    EXPECT_EQ(Read(source), "5 REM\n10 END\n");
  }
  if (tried == 0) GTEST_SKIP() << "no folder here refuses new files to this user";
}

TEST_F(SourceEditorTest, FocusInstallsHandlersAndALateFocusLossLeavesTheNextEditors) {
  auto a = Open(Write("a.v2", "a\n"), TFileKind::V2Module);
  auto b = Open(Write("b.v2", "b\n"), TFileKind::V2Module);
  // True when every global command handler points at this editor's interfaces, and the project
  // handler at its project commands.
  auto own = [](const std::shared_ptr<TSourceEditor>& e) {
    return EditCommandHandler.get() == static_cast<IEditCommands*>(e.get()) &&
           FileCommandHandler.get() == static_cast<IFileCommands*>(e.get()) &&
           DebugCommandHandler.get() == static_cast<IDebugCommands*>(e.get()) &&
           SearchCommandHandler.get() == static_cast<ISearchCommands*>(e.get()) &&
           ProjectCommandHandler == e->ProjectCommands();
  };
  a->FocusEntered();
  EXPECT_TRUE(own(a));
  b->FocusEntered();
  // a's focus loss arrives after b has taken over, so it must leave b's handlers and b's active
  // state alone.
  a->FocusLeft();  // arrives after b's activation
  EXPECT_TRUE(own(b));
  EXPECT_EQ(active, b);

  // A context menu's focus loss keeps them, a real one removes them.
  QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
  QCoreApplication::sendEvent(b->Control(), &popup);
  EXPECT_TRUE(own(b));
  // A real focus loss clears the status panels once, removes every handler and clears the active
  // editor.
  EXPECT_CALL(*ide, ClearStatusPanels());
  QFocusEvent tab(QEvent::FocusOut, Qt::TabFocusReason);
  QCoreApplication::sendEvent(b->Control(), &tab);
  testing::Mock::VerifyAndClearExpectations(ide.get());
  EXPECT_FALSE(EditCommandHandler || FileCommandHandler || DebugCommandHandler ||
               SearchCommandHandler || ProjectCommandHandler);
  EXPECT_EQ(active, nullptr);
}

// The real main window with a module's new editor in its pages, focused: keys
// and clicks take the ways a person's take.
class EditorInMainWindow : public testing::Test {
 protected:
  // The tip of the day is turned off, so no extra window takes the activation or the focus from
  // the editor.
  void SetUp() override {
    settings::WriteBool("Misc", "ShowTipOfTheDay", false);
    window = std::make_unique<TIDEMainForm>();
    window->resize(1000, 700);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The editor is created for the fake module inside the main window's pages and must hold the
    // keyboard focus once the events are settled.
    editor = std::dynamic_pointer_cast<TSourceEditor>(
        TSourceEditorFactory().CreateForModule(window->PageControl(), module));
    ASSERT_TRUE(editor);
    control = editor->Control();
    Settle();
    ASSERT_TRUE(control->hasFocus());
  }
  // The editor is closed and its events handled before the window goes, then the services are
  // released.
  void TearDown() override {
    if (editor) editor->Close();
    QCoreApplication::processEvents();
    window.reset();
    ReleaseServices();
  }

  // Just right of the left edge of the character at Column of Line (1-based).
  QPoint CharPoint(int Line, int Column) {
    const long pos = control->SendScintilla(QsciScintilla::SCI_FINDCOLUMN, Line - 1, Column - 1);
    const int x = int(control->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0, pos));
    const int y = int(control->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0, pos));
    return {x + 1, y + control->textHeight(Line - 1) / 2};
  }

  // dir comes before module, so the module's file name points into the temporary folder.
  QApplication& app = test::TestApp();
  test::TTempSettings settings;
  test::TScopedFakeDialogs dialogs;
  QTemporaryDir dir;
  std::shared_ptr<FakeModule> module = std::make_shared<FakeModule>(dir.filePath("new.v2"));
  std::unique_ptr<TIDEMainForm> window;
  std::shared_ptr<TSourceEditor> editor;
  TVexaEditControl* control = nullptr;
};

// A right click by mouse puts the caret where it was made, unless it hits the
// selection; in the gutter at the start of the line. The menu keys leave caret
// and selection alone.
TEST_F(EditorInMainWindow, ARightClickActsWhereItWasMadeTheMenuKeyWhereTheCaretIs) {
  control->setText(QStringLiteral("// Zaehler\nfirst := 1;\ncounter := counter + 1;\nfourth\n"));
  control->SetCaret({1, 1});
  Settle();
  QMenu* menu = editor->Form()->lmnuSourceEditor;
  // Finds a menu action by its text; gives null when there is none.
  auto item = [menu](const QString& Text) -> QAction* {
    for (QAction* a : menu->actions())
      if (a->text() == Text) return a;
    return nullptr;
  };
  // A mouse-reason context event at Pos, sent to the viewport as a right click would send it.
  auto rightClick = [&](QPoint Pos) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, Pos, control->viewport()->mapToGlobal(Pos));
    QApplication::sendEvent(control->viewport(), &event);
    Settle();
    EXPECT_TRUE(menu->isVisible());
  };
  auto closeMenu = [&] {
    menu->close();
    Settle();
  };

  // On "counter" of line 3: the watch item is offered, the breakpoint goes there.
  rightClick(CharPoint(3, 4));
  QAction* watch = item(QStringLiteral("&Variable überwachen"));
  QAction* breakpoint = item(QStringLiteral("Haltepunkt umschalten"));
  ASSERT_TRUE(watch && breakpoint);
  EXPECT_TRUE(watch->isEnabled());
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(breakpoint).center());
  Settle();
  EXPECT_FALSE(menu->isVisible());
  EXPECT_EQ(module->Breakpoints(), std::vector<int>{3});
  EXPECT_EQ(control->Caret().Line, 3);
  EXPECT_EQ(control->Caret().Column, 4);

  // Inside the selection it stays; outside it goes.
  control->setSelection(3, 0, 3, 6);
  rightClick(CharPoint(4, 3));
  closeMenu();
  EXPECT_EQ(control->selectedText(), "fourth");
  rightClick(CharPoint(2, 2));
  closeMenu();
  EXPECT_FALSE(control->hasSelectedText());
  EXPECT_EQ(control->Caret().Line, 2);
  EXPECT_EQ(control->Caret().Column, 2);

  // The gutter: the start of the clicked line.
  rightClick({4, CharPoint(3, 1).y()});
  closeMenu();
  EXPECT_EQ(control->Caret().Line, 3);
  EXPECT_EQ(control->Caret().Column, 1);

  // Shift+F10 opens the menu at the caret and moves nothing.
  control->setSelection(3, 1, 3, 4);
  QTest::keyClick(control, Qt::Key_F10, Qt::ShiftModifier);
  Settle();
  EXPECT_TRUE(menu->isVisible());
  closeMenu();
  EXPECT_EQ(control->selectedText(), "our");
  EXPECT_EQ(control->Caret().Line, 4);
  EXPECT_EQ(control->Caret().Column, 5);
}

// Typing is taken back a line at a time; a paste and an indent in one step.
TEST_F(EditorInMainWindow, OneUndoTakesBackAtMostOneTypedLine) {
  auto text = [this] { return WholeText(control).toStdString(); };
  auto firstLines = [](int Count) {
    std::string lines;
    for (int i = 1; i <= Count; ++i) lines += "line " + std::to_string(i) + "\n";
    return lines;
  };
  for (int i = 1; i <= 11; ++i) {
    QTest::keyClicks(control, QStringLiteral("line %1").arg(i));
    if (i < 11) QTest::keyClick(control, Qt::Key_Return);
  }
  ASSERT_EQ(text(), firstLines(10) + "line 11");
  QTest::keyClick(control, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(text(), firstLines(10));
  QTest::keyClick(control, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(text(), firstLines(9));

  const std::string before = text();
  // A three-line paste goes in one step, so one undo removes all of it.
  QApplication::clipboard()->setText(QStringLiteral("a\nb\nc\n"));
  QTest::keyClick(control, Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(text(), before + "a\nb\nc\n");
  QTest::keyClick(control, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(text(), before);

  control->setSelection(0, 0, 5, 0);
  QTest::keyClick(control, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(text().substr(0, 20), "  line 1\n  line 2\n  ");
  QTest::keyClick(control, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(text(), before);
}

// After Ctrl+Shift+C the selecting keys make a block and the bare keys move
// the caret, until Ctrl+Shift+N.
TEST_F(EditorInMainWindow, ColumnModeSelectsABlockWithShiftUntilNormalMode) {
  control->setText(QStringLiteral("abcdef\nghijkl\nmnopqr\nstuvwx\n"));
  control->SetCaret({2, 1});
  auto send = [&](int Key, Qt::KeyboardModifiers Modifiers = {}) {
    QTest::keyClick(control, Qt::Key(Key), Modifiers);
  };
  auto block = [&] {
    // Empty when the selection is not rectangular; otherwise one start and end position per line
    // of the block.
    std::vector<std::pair<long, long>> ranges;
    if (!control->SendScintilla(QsciScintilla::SCI_SELECTIONISRECTANGLE)) return ranges;
    const long n = control->SendScintilla(QsciScintilla::SCI_GETSELECTIONS);
    for (long i = 0; i < n; ++i)
      ranges.emplace_back(control->SendScintilla(QsciScintilla::SCI_GETSELECTIONNSTART, i),
                          control->SendScintilla(QsciScintilla::SCI_GETSELECTIONNEND, i));
    return ranges;
  };
  using Ranges = std::vector<std::pair<long, long>>;

  send(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  send(Qt::Key_Down, Qt::ShiftModifier);
  send(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(block(), (Ranges{{1, 2}, {8, 9}}));  // "b" over "h"
  // Shift+End extends every line of the block to its end: positions 6 and 13.
  send(Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(block(), (Ranges{{1, 6}, {8, 13}}));
  // A bare Down only moves the caret and drops the block.
  send(Qt::Key_Down);
  EXPECT_FALSE(control->hasSelectedText());
  EXPECT_EQ(control->Caret().Line, 3);
  send(Qt::Key_Left, Qt::ShiftModifier);
  send(Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(block().size(), 2u);

  // Normal mode: Shift keys make a stream selection again, and block() returns empty.
  send(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
  send(Qt::Key_Right);
  EXPECT_FALSE(control->hasSelectedText());
  send(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_TRUE(control->hasSelectedText());
  EXPECT_TRUE(block().empty()) << "a stream selection again";
}

// Typing or pasting over a block replaces the whole block, as Delete takes it,
// with the text at the block's top left corner however it was selected, in
// one undo step; a block copied in the editor goes back in place; a
// zero-width block loses nothing and takes the text at the caret.
TEST_F(EditorInMainWindow, TypingOrPastingOverABlockReplacesTheWholeBlock) {
  const QString text = QStringLiteral("abcdef\nghijkl\nmnopqr\n");
  // Returns a closure that sends the key, so cases can store a keypress as their typing step.
  const auto key = [this](int Key, Qt::KeyboardModifiers Modifiers = {}) {
    return [=, this] { QTest::keyClick(control, Qt::Key(Key), Modifiers); };
  };
  const auto typeQ = [this] { QTest::keyClicks(control, QStringLiteral("Q")); };
  // In column mode, the block of Width columns from column Left over the three lines.
  const auto select = [&](int Left, int Width, bool TopDown) {
    control->SetCaret({TopDown ? Left : Left + Width, TopDown ? 1 : 3});
    key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier)();
    for (int i = 0; i < 2; ++i) key(TopDown ? Qt::Key_Down : Qt::Key_Up, Qt::ShiftModifier)();
    for (int i = 0; i < Width; ++i)
      key(TopDown ? Qt::Key_Right : Qt::Key_Left, Qt::ShiftModifier)();
  };
  const struct {
    const char* input;
    int width;  // of the block over "b" to "n"
    std::function<void()> type;
    const char* expected;
    // The copied block is "ef", "kl" and "qr", made by select(5, 2, true) and Ctrl+C.
    bool copiedBlock = false;  // the clipboard holds the block "ef" to "qr", else "XY"
  } cases[] = {
      {"Q", 2, typeQ, "aQdef\ngjkl\nmpqr\n"},
      {"Ctrl+V", 2, key(Qt::Key_V, Qt::ControlModifier), "aXYdef\ngjkl\nmpqr\n"},
      {"Edit menu paste", 2, [this] { editor->Paste(); }, "aXYdef\ngjkl\nmpqr\n"},
      {"Ctrl+V of a copied block", 2, key(Qt::Key_V, Qt::ControlModifier),
       "aefdef\ngkljkl\nmqrpqr\n", true},
      {"Edit menu paste of a copied block", 2, [this] { editor->Paste(); },
       "aefdef\ngkljkl\nmqrpqr\n", true},
      {"Return", 2, key(Qt::Key_Return), "a\ndef\ngjkl\nmpqr\n"},
      {"Q overwriting", 2,
       [&] {
         // Overwrite mode is toggled on for the typing and off again, so the next case starts in
         // insert mode.
         key(Qt::Key_Insert)();
         typeQ();
         key(Qt::Key_Insert)();
       },
       "aQdef\ngjkl\nmpqr\n"},
      {"Q on a zero-width block", 0, typeQ, "abcdef\nghijkl\nmQnopqr\n"},
  };
  for (const auto& c : cases) {
    for (const bool topDown : {true, false}) {
      // A zero-width block has only one way to be selected, so only the top-down pass runs.
      if (c.width == 0 && !topDown) continue;
      SCOPED_TRACE(std::string(c.input) + (topDown ? ", top down" : ", bottom up"));
      control->setText(text);
      // The clipboard is reset for each round, so a case without a copied block pastes "XY".
      QApplication::clipboard()->setText(QStringLiteral("XY"));
      if (c.copiedBlock) {
        select(5, 2, true);
        key(Qt::Key_C, Qt::ControlModifier)();
      }
      // select(2, 2) covers "bc", "hi" and "no"; the result goes at the top left corner, as in
      // "aQdef\ngjkl\nmpqr\n".
      select(2, c.width, topDown);
      c.type();
      EXPECT_EQ(WholeText(control), QString::fromUtf8(c.expected));
      // One undo must bring back the whole text, however many lines the block spanned.
      key(Qt::Key_Z, Qt::ControlModifier)();
      EXPECT_EQ(WholeText(control), text) << "one undo step";
      // Back to normal mode, so the next round's select starts from the same state.
      key(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier)();
    }
  }
}

}  // namespace
}  // namespace vexa::ide
