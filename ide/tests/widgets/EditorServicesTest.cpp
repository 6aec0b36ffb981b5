/*
 * Runs source editors as the program does, with the editor hooks installed and a mock IDE behind
 * the global VexaIDE. The tests check which lexer each file kind gets, which colours survive a
 * dark desktop palette, the title written into a printed PDF, and which search and print commands
 * an editor offers. Each test writes its text to a file in a temporary folder, opens it through
 * the editor factory, and closes the editor itself. The fixture restores the previous hooks and
 * clears the global when it ends.
 */
#include "widgets/editor/EditorServices.h"

#include "FakeDialogs.h"
#include "MockIntfs.h"
#include "TempSettings.h"
#include "TestApp.h"
#include "model/commands/CommandsModule.h"
#include "model/core/Services.h"
#include "model/settings/Options.h"
#include "widgets/editor/PrintSourceDialog.h"
#include "widgets/editor/SourceEditor.h"
#include "widgets/editor/SourcePrinter.h"
#include "widgets/editor/VexaEditControl.h"
#include "widgets/editor/VexaLexer.h"

#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace vexa::ide {
namespace {

using testing::NiceMock;

// The editor as the program runs it: highlighter, search and print joined.
class EditorServicesTest : public testing::Test {
 protected:
  // The previous hooks are copied before the install so the destructor can put them back.
  EditorServicesTest() {
    saved = SourceEditorHooks();
    InstallSourceEditorHooks();
    VexaIDE = ide;
    // Editors are created as pages of this shown tab widget.
    pages.resize(600, 400);
    pages.show();
  }
  ~EditorServicesTest() override {
    // The destructor body runs before the members are destroyed, so the handlers and the global
    // are cleared while the editors' surroundings still exist.
    ClearCommandHandlers();
    VexaIDE.reset();
    SourceEditorHooks() = saved;
  }

  // A failed file write is reported but does not stop the test; the factory's result may be null,
  // which callers check with ASSERT.
  std::shared_ptr<TSourceEditor> Open(const QString& Name, const QByteArray& Text, TFileKind Kind) {
    const QString path = dir.filePath(Name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Text);
    file.close();
    return TSourceEditorFactory::Create(&pages, path, Kind, nullptr);
  }

  // Members are built in declaration order: the application comes first so every later widget has
  // one, and settings and fake dialogs exist before any editor.
  QApplication& app = test::TestApp();
  test::TTempSettings settings;
  test::TScopedFakeDialogs dialogs;
  TCommandsModule commands;
  TSourceEditorHooks saved;
  QTemporaryDir dir;
  QTabWidget pages;
  std::shared_ptr<NiceMock<test::MockVexaIDE>> ide =
      std::make_shared<NiceMock<test::MockVexaIDE>>();
};

TEST_F(EditorServicesTest, SourcesGetTheirLanguagesLexerAndPlainFilesNone) {
  struct Case {
    const char* name;
    TFileKind kind;
    bool lexer;
    THighlighterLanguage language;
  };
  // For the plain file the language column is never read, because it has no lexer.
  const Case cases[] = {{"motor.v2", TFileKind::V2Module, true, THighlighterLanguage::V2},
                        {"robot.bas", TFileKind::BasicProject, true, THighlighterLanguage::Basic},
                        {"notes.txt", TFileKind::Plain, false, THighlighterLanguage::V2}};
  for (const Case& c : cases) {
    auto editor = Open(c.name, "x = 1;\n", c.kind);
    ASSERT_TRUE(editor) << c.name;
    auto* lexer = dynamic_cast<TVexaLexer*>(editor->Control()->lexer());
    EXPECT_EQ(lexer != nullptr, c.lexer) << c.name;
    if (lexer) {
      EXPECT_EQ(lexer->Language(), c.language) << c.name;
    }
    // Settings applied again replace the lexer rather than piling them up.
    editor->ApplySettings();
    // After ApplySettings a source editor's control still has exactly one TVexaLexer child and a
    // plain one has none.
    EXPECT_EQ(editor->Control()->findChildren<TVexaLexer*>().size(), c.lexer ? 1 : 0) << c.name;
    editor->Close();
  }
}

// Under a dark desktop palette the editor keeps its white paper, black text,
// highlighting colours and light gutter.
TEST_F(EditorServicesTest, ADarkDesktopPaletteLeavesThePaperWhiteAndTheTokensReadable) {
  const QPalette desktop = QApplication::palette();
  // The guard puts the desktop palette back whenever the test body is left.
  const auto restore = qScopeGuard([&] { QApplication::setPalette(desktop); });
  // This QPalette constructor takes the button colour first and the window colour second.
  QPalette dark(QColor(60, 60, 60), QColor(40, 40, 40));
  dark.setColor(QPalette::Base, QColor(30, 30, 30));
  dark.setColor(QPalette::Text, QColor(230, 230, 230));
  QApplication::setPalette(dark);

  auto v2 = Open("motor.v2", "int speed = 12; // c\n", TFileKind::V2Module);
  auto plain = Open("notes.txt", "int speed;\n", TFileKind::Plain);
  const auto style = [](const std::shared_ptr<TSourceEditor>& Editor, int Style) {
    auto bgr = [&](unsigned int Message) {
      // Scintilla returns a style colour packed as 0xBBGGRR, so 0x800000 unpacks to QColor(0, 0,
      // 128), the identifier colour.
      const long c = Editor->Control()->SendScintilla(Message, static_cast<unsigned long>(Style));
      return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF));
    };
    return std::pair(bgr(QsciScintilla::SCI_STYLEGETFORE), bgr(QsciScintilla::SCI_STYLEGETBACK));
  };
  const QColor black(0, 0, 0), white(255, 255, 255);
  // Style numbers are looked up by attribute name in the commands module's V2 highlighter
  // attributes, so the expected colours do not rely on fixed numbers.
  const THighlighterAttributes& v2Colors = commands.hlV2;
  const struct {
    const char* what;
    std::shared_ptr<TSourceEditor> editor;
    int style;
    QColor fore, back;
  } cases[] = {
      {"paper", v2, QsciScintilla::STYLE_DEFAULT, black, white},
      {"keyword", v2, v2Colors.IndexOf("Keyword"), black, white},
      {"identifier", v2, v2Colors.IndexOf("Identifier"), QColor(0, 0, 128), white},
      {"number", v2, v2Colors.IndexOf("Number"), QColor(0, 0, 255), white},
      {"comment", v2, v2Colors.IndexOf("Comment"), QColor(0, 128, 0), white},
      {"plain text", plain, 0, black, white},
  };
  for (const auto& c : cases)
    EXPECT_EQ(style(c.editor, c.style), std::pair(c.fore, c.back)) << c.what;
  EXPECT_EQ(style(v2, QsciScintilla::STYLE_LINENUMBER).second, QColor(240, 240, 240)) << "gutter";

  // With highlighting off, style 0 of a V2 source must be plain black on white; the option is
  // switched back on before the editors close.
  options::UseSyntaxHighlighting = false;
  v2->ApplySettings();
  EXPECT_EQ(style(v2, 0), std::pair(black, white)) << "highlighting off";
  options::UseSyntaxHighlighting = true;
  v2->Close();
  plain->Close();
}

// Prints Editor into the PDF file File (chosen in the options' set-up) and
// gives the printout's title back ("" when none was found).
QString PrintedTitle(TSourceEditor& Editor, const QString& File) {
  // The returned runner is the previous one and is restored after Print. The options dialog
  // presses its printer set-up button, which opens a QPrintDialog through this same runner; that
  // dialog is pointed at File as PDF, and then the options dialog is accepted.
  TPrintDialogRunner saved = SetPrintDialogRunner([&](QDialog& d) {
    if (auto* options = qobject_cast<TPrintSourceDialog*>(&d)) {
      options->btnPrinterSetup->click();
      d.accept();
      return d.result();
    }
    if (auto* setup = qobject_cast<QPrintDialog*>(&d)) {
      // The dialog's default output file is made from this name: no folder.
      EXPECT_EQ(setup->printer()->docName(), QFileInfo(setup->printer()->docName()).fileName());
      setup->printer()->setOutputFormat(QPrinter::PdfFormat);
      setup->printer()->setOutputFileName(File);
      return int(QDialog::Accepted);
    }
    return int(QDialog::Rejected);
  });
  // A dialog that does not go through the runner is closed.
  QTimer guard;
  guard.setInterval(500);
  QObject::connect(&guard, &QTimer::timeout, [] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
  });
  guard.start();
  Editor.Print();
  SetPrintDialogRunner(saved);
  QFile pdf(File);
  if (!pdf.open(QIODevice::ReadOnly)) return {};
  // The document title: a UTF-16 text with its byte order mark.
  const QByteArray data = pdf.readAll();
  // The title's bytes begin 10 bytes after this match: 8 for "/Title (" and 2 for the byte order
  // mark.
  const qsizetype start = data.indexOf("/Title (\xfe\xff");
  if (start < 0) return {};
  QString title;
  for (qsizetype i = start + 10; i + 1 < data.size() && data[i] != ')';) {
    char bytes[2];
    for (char& b : bytes) {
      // In a PDF string a backslash escapes the byte after it, so the backslash is skipped and
      // that byte is taken.
      if (data[i] == '\\') ++i;
      b = data[i++];
    }
    // Each pair of bytes is one big-endian UTF-16 unit, high byte first.
    title += QChar(char16_t((uchar(bytes[0]) << 8) | uchar(bytes[1])));
  }
  return title;
}

// The printout is titled with the file's name and directory; an untitled
// text with its display name.
TEST_F(EditorServicesTest, PrintoutTitleIsTheFileNameWithItsDirectory) {
  auto saved = Open("motor.v2", "int speed;\n", TFileKind::V2Module);
  ASSERT_TRUE(saved);
  // The expected title is the full path, folder included, of the saved file.
  EXPECT_EQ(PrintedTitle(*saved, dir.filePath("saved.pdf")), dir.filePath("motor.v2"));

  auto untitled = TSourceEditorFactory::Create(&pages, QString(), TFileKind::V2Module, nullptr);
  ASSERT_TRUE(untitled);
  untitled->Control()->setText("int speed;\n");
  ASSERT_TRUE(untitled->GetDisplayName().startsWith("Unbenannt"));
  EXPECT_EQ(PrintedTitle(*untitled, dir.filePath("untitled.pdf")), untitled->GetDisplayName());
}

TEST_F(EditorServicesTest, SearchAndPrintCommandsAreOfferedForText) {
  // An editor with no text offers neither find nor print.
  auto empty = Open("empty.v2", "", TFileKind::V2Module);
  EXPECT_FALSE(empty->CanFind());
  EXPECT_FALSE(empty->CanPrint());

  auto editor = Open("motor.v2", "int speed;\nspeed = 3;\n", TFileKind::V2Module);
  EXPECT_TRUE(editor->CanFind());
  EXPECT_TRUE(editor->CanReplace());
  EXPECT_TRUE(editor->CanPrint());

  // Find next goes through the editor's own search controller.
  options::SearchText = QStringLiteral("speed");
  options::SearchInSelectionOnly = false;
  ASSERT_TRUE(editor->CanFindNext());
  // The first FindNext selects "speed" on the first line ("int speed;") and the second moves to
  // the next line ("speed = 3;"), which is why nextLine must be line + 1.
  editor->FindNext();
  EXPECT_EQ(editor->Control()->selectedText(), QStringLiteral("speed"));
  int line = 0, index = 0;
  editor->Control()->getCursorPosition(&line, &index);
  editor->FindNext();
  int nextLine = 0;
  editor->Control()->getCursorPosition(&nextLine, &index);
  EXPECT_EQ(editor->Control()->selectedText(), QStringLiteral("speed"));
  EXPECT_EQ(nextLine, line + 1);
  editor->Close();
  empty->Close();
}

}  // namespace
}  // namespace vexa::ide
