/*
 * Tests TVexaLexer, which styles QScintilla text in the V2 and BASIC languages. Style numbers are
 * expected to equal token-kind values, and block-comment state is carried from line to line.
 * Styles mirror a THighlighterAttributes object and follow its later changes, a plain style is
 * used when highlighting is off, and CreateLexerFor picks a lexer by file kind. The fixture saves
 * the global highlighting and editor-font options before each test and restores them afterwards,
 * because tests change them. Highlighting is switched on for every test. Text is styled by calling
 * recolor right after setting it, and styles are then read back byte by byte.
 */
#include "widgets/editor/VexaLexer.h"

#include "TempSettings.h"
#include "TestApp.h"
#include "model/commands/CommandsModule.h"
#include "model/core/VexaIntfs.h"
#include "model/settings/Options.h"
#include "model/text/BasicTokenizer.h"
#include "model/text/V2Tokenizer.h"

#include <Qsci/qsciscintilla.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>

#include <cstdlib>
#include <string>

namespace vexa::ide {
namespace {

using Sci = QsciScintillaBase;

class VexaLexerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedHighlighting_ = options::UseSyntaxHighlighting;
    savedFace_ = options::EditorFontFace;
    savedSize_ = options::EditorFontSize;
    options::UseSyntaxHighlighting = true;
  }
  void TearDown() override {
    options::UseSyntaxHighlighting = savedHighlighting_;
    options::EditorFontFace = savedFace_;
    options::EditorFontSize = savedSize_;
  }

  TVexaLexer* Install(THighlighterAttributes& attributes) {
    // The editor is the lexer's parent. The attributes object must outlive the lexer because only
    // its address is passed.
    auto* lexer = new TVexaLexer(&attributes, &editor_);
    editor_.setLexer(lexer);
    return lexer;
  }

  void SetText(const char* text) {
    editor_.setText(QString::fromUtf8(text));
    // Forces styling of the whole text now, so StyleOf reads final styles.
    editor_.recolor();
  }

  // The style of the first byte of the n-th occurrence of Needle.
  int StyleOf(const std::string& needle, int occurrence = 1) {
    // Scintilla positions are byte offsets, so the search runs on UTF-8 bytes. Each pass starts
    // one byte after the previous hit, so occurrence 2 finds the second match.
    const QByteArray text = editor_.text().toUtf8();
    qsizetype at = -1;
    for (int i = 0; i < occurrence; ++i) at = text.indexOf(needle.c_str(), at + 1);
    EXPECT_GE(at, 0) << needle;
    return int(editor_.SendScintilla(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(at)));
  }

  long StyleValue(unsigned int message, int style) {
    return editor_.SendScintilla(message, static_cast<unsigned long>(style));
  }

  // The editor keeps the font's weight negated; SCI_STYLEGETBOLD misses it.
  static bool IsBold(const QsciScintilla& editor, int style) {
    // The absolute value accepts a negated weight, and DemiBold or heavier counts as bold.
    return std::labs(editor.SendScintilla(Sci::SCI_STYLEGETWEIGHT,
                                          static_cast<unsigned long>(style))) >= QFont::DemiBold;
  }
  bool IsBold(int style) { return IsBold(editor_, style); }

  QColor StyleColor(unsigned int message, int style) {
    const long bgr = StyleValue(message, style);
    // Scintilla packs colours as 0xBBGGRR. For example, 0x070809 gives red 9, green 8, blue 7.
    return QColor(int(bgr & 0xFF), int(bgr >> 8 & 0xFF), int(bgr >> 16 & 0xFF));
  }

  // app_ is declared before editor_, so the QApplication exists before the QsciScintilla widget is
  // built.
  struct TApp {
    TApp() { test::TestApp(); }
  } app_;  // before any widget
  QsciScintilla editor_;
  bool savedHighlighting_ = true;
  QString savedFace_;
  int savedSize_ = 10;
};

// A style number is the token kind's integer value.
int V2(TV2TokenKind kind) { return int(kind); }
int Basic(TBasicTokenKind kind) { return int(kind); }

TEST_F(VexaLexerTest, StylesV2TextByTokenKind) {
  THighlighterAttributes attributes(THighlighterLanguage::V2);
  Install(attributes);
  // "Größe" has multi-byte UTF-8 characters, so the byte after them (in "e\";") still being String
  // shows that styles follow byte positions.
  SetText("thread main { // go\n  s = \"Größe\"; n = 0x1F + 12abc; c = 'a'; # }\n");
  struct Case {
    const char* text;
    int style;
  } const cases[] = {
      {"thread", V2(TV2TokenKind::Keyword)},     {" main", V2(TV2TokenKind::Whitespace)},
      {"main", V2(TV2TokenKind::Identifier)},    {"{", V2(TV2TokenKind::Symbol)},
      {"// go", V2(TV2TokenKind::Comment)},      {"\"Gr", V2(TV2TokenKind::String)},
      {"e\";", V2(TV2TokenKind::String)},        {"0x1F", V2(TV2TokenKind::Number)},
      {"12abc", V2(TV2TokenKind::InvalidChars)}, {"'a'", V2(TV2TokenKind::String)},
      {"#", V2(TV2TokenKind::InvalidChars)},     {"}\n", V2(TV2TokenKind::Symbol)},
  };
  for (const Case& c : cases) EXPECT_EQ(StyleOf(c.text), c.style) << c.text;
}

TEST_F(VexaLexerTest, BlockCommentStateFollowsEdits) {
  THighlighterAttributes attributes(THighlighterLanguage::V2);
  Install(attributes);
  const int comment = V2(TV2TokenKind::Comment);
  const int identifier = V2(TV2TokenKind::Identifier);
  SetText("a /* open\nsecond\nthird */ b\nlast\n");
  EXPECT_EQ(StyleOf("second"), comment);
  EXPECT_EQ(StyleOf("third"), comment);
  EXPECT_EQ(StyleOf("b\n"), identifier);
  EXPECT_EQ(StyleOf("last"), identifier);
  EXPECT_EQ(editor_.SendScintilla(Sci::SCI_GETLINESTATE, 0ul), V2RangeBlockComment);
  EXPECT_EQ(editor_.SendScintilla(Sci::SCI_GETLINESTATE, 2ul), V2RangeNormal);

  // Taking the opening mark away restyles the following lines as code.
  editor_.SendScintilla(Sci::SCI_DELETERANGE, 2ul, 2l);
  editor_.recolor();
  EXPECT_EQ(StyleOf("second"), identifier);
  EXPECT_EQ(StyleOf("third"), identifier);
  EXPECT_EQ(editor_.SendScintilla(Sci::SCI_GETLINESTATE, 0ul), V2RangeNormal);

  // Undoing the edit brings the comment back.
  editor_.SendScintilla(Sci::SCI_UNDO);
  editor_.recolor();
  EXPECT_EQ(StyleOf("second"), comment);
  EXPECT_EQ(StyleOf("last"), identifier);

  // An opening mark after the closing one turns the rest into comment.
  const auto b = static_cast<unsigned long>(editor_.text().toUtf8().indexOf("b\n"));
  editor_.SendScintilla(Sci::SCI_INSERTTEXT, b, "/*");
  editor_.recolor();
  EXPECT_EQ(StyleOf("last"), comment);
  EXPECT_EQ(StyleOf("third"), comment);
}

TEST_F(VexaLexerTest, StylesBasicTextByTokenKind) {
  THighlighterAttributes attributes(THighlighterLanguage::Basic);
  TVexaLexer* lexer = Install(attributes);
  EXPECT_STREQ(lexer->language(), "Vexa BASIC");
  // The case list expects "#Start" as a label, R9600 as a constant, &HFF as a number, ' as a
  // comment start and a trailing "!" as invalid.
  SetText("#Start PRINT \"x\"; R9600, &HFF ' done\nGOTO #Start!\n");
  struct Case {
    const char* text;
    int style;
  } const cases[] = {
      {"#Start", Basic(TBasicTokenKind::Label)},   {"PRINT", Basic(TBasicTokenKind::Keyword)},
      {"\"x\"", Basic(TBasicTokenKind::String)},   {";", Basic(TBasicTokenKind::Symbol)},
      {"R9600", Basic(TBasicTokenKind::Constant)}, {"&HFF", Basic(TBasicTokenKind::Number)},
      {"' done", Basic(TBasicTokenKind::Comment)}, {"GOTO", Basic(TBasicTokenKind::Keyword)},
      {"!", Basic(TBasicTokenKind::InvalidChars)}, {" #Start!", Basic(TBasicTokenKind::Whitespace)},
  };
  for (const Case& c : cases) EXPECT_EQ(StyleOf(c.text), c.style) << c.text;
}

TEST_F(VexaLexerTest, StylesTakeTheAttributesAndFollowTheirChanges) {
  THighlighterAttributes attributes(THighlighterLanguage::V2);
  // Attribute indices are used directly as style numbers.
  const int comment = attributes.IndexOf("Comment");
  const int keyword = attributes.IndexOf("Keyword");
  const int number = attributes.IndexOf("Number");
  attributes.SetForeground(comment, TVexaColor::FromRgb(0, 128, 0));
  Install(attributes);
  SetText("int x; // c\n");

  EXPECT_EQ(StyleColor(Sci::SCI_STYLEGETFORE, comment), QColor(0, 128, 0));
  // With no explicit style set, comments are expected in italics and keywords in bold by default.
  EXPECT_TRUE(StyleValue(Sci::SCI_STYLEGETITALIC, comment));
  EXPECT_TRUE(IsBold(keyword));
  EXPECT_FALSE(IsBold(comment));
  // No colour of its own: the paper's black text on white.
  EXPECT_EQ(StyleColor(Sci::SCI_STYLEGETFORE, keyword), QColor(0, 0, 0));
  EXPECT_EQ(StyleColor(Sci::SCI_STYLEGETBACK, keyword), QColor(255, 255, 255));

  // Attribute changes reach the editor styles at once, with no ApplySettings call.
  attributes.SetForeground(comment, TVexaColor::FromRgb(255, 0, 0));
  attributes.SetBackground(number, TVexaColor::FromRgb(1, 2, 3));
  attributes.SetStyle(keyword, FontStyleUnderline | FontStyleItalic);
  EXPECT_EQ(StyleColor(Sci::SCI_STYLEGETFORE, comment), QColor(255, 0, 0));
  EXPECT_EQ(StyleColor(Sci::SCI_STYLEGETBACK, number), QColor(1, 2, 3));
  EXPECT_FALSE(IsBold(keyword));
  EXPECT_TRUE(StyleValue(Sci::SCI_STYLEGETUNDERLINE, keyword));
  EXPECT_TRUE(StyleValue(Sci::SCI_STYLEGETITALIC, keyword));

  // A system colour comes from the editor's palette (13: highlight).
  attributes.SetForeground(number, TVexaColor::System(13));
  EXPECT_EQ(StyleColor(Sci::SCI_STYLEGETFORE, number),
            editor_.palette().color(QPalette::Active, QPalette::Highlight));

  // A second editor over the same attributes follows them too.
  QsciScintilla other;
  // Each lexer follows the shared attributes, so one SetStyle updates both editors. SetStyle
  // replaces the style rather than adding to it, which is why italic is gone.
  other.setLexer(new TVexaLexer(&attributes, &other));
  attributes.SetStyle(comment, FontStyleBold);
  for (QsciScintilla* e : {&editor_, &other}) {
    EXPECT_TRUE(IsBold(*e, comment));
    EXPECT_FALSE(e->SendScintilla(Sci::SCI_STYLEGETITALIC, static_cast<unsigned long>(comment)));
  }
}

TEST_F(VexaLexerTest, HighlightingOffGivesPlainTextInTheEditorFont) {
  options::EditorFontFace = QStringLiteral("Courier New");
  options::EditorFontSize = 14;
  THighlighterAttributes attributes(THighlighterLanguage::V2);
  TVexaLexer* lexer = Install(attributes);
  SetText("while x // c\n");
  // While highlighting is on, the editor font size applies both to token styles and to
  // STYLE_DEFAULT.
  EXPECT_EQ(StyleValue(Sci::SCI_STYLEGETSIZE, V2(TV2TokenKind::Keyword)), 14);
  EXPECT_EQ(StyleValue(Sci::SCI_STYLEGETSIZE, Sci::STYLE_DEFAULT), 14);

  options::UseSyntaxHighlighting = false;
  options::EditorFontSize = 12;
  // Options are read only on ApplySettings. With highlighting off, every byte gets PlainStyle and
  // every style takes the new size.
  lexer->ApplySettings();
  for (const char* piece : {"while", " x", "x", "// c"})
    EXPECT_EQ(StyleOf(piece), lexer->PlainStyle()) << piece;
  EXPECT_EQ(StyleValue(Sci::SCI_STYLEGETSIZE, lexer->PlainStyle()), 12);
  EXPECT_EQ(StyleValue(Sci::SCI_STYLEGETSIZE, V2(TV2TokenKind::Keyword)), 12);
  EXPECT_EQ(StyleValue(Sci::SCI_STYLEGETSIZE, Sci::STYLE_DEFAULT), 12);
  EXPECT_FALSE(IsBold(lexer->PlainStyle()));

  options::UseSyntaxHighlighting = true;
  lexer->ApplySettings();
  EXPECT_EQ(StyleOf("while"), V2(TV2TokenKind::Keyword));
  EXPECT_EQ(StyleOf("// c"), V2(TV2TokenKind::Comment));
}

TEST_F(VexaLexerTest, FactoryPicksTheLanguageAndTheSharedAttributes) {
  {
    QsciScintilla v2;
    TVexaLexer* lexer = CreateLexerFor(TFileKind::V2Module, &v2);
    ASSERT_NE(lexer, nullptr);
    EXPECT_EQ(v2.lexer(), lexer);
    EXPECT_EQ(lexer->Language(), THighlighterLanguage::V2);
    EXPECT_STREQ(lexer->language(), "Vexa V2");
  }
  // Plain, V2Project and the raw value 4 give no lexer and leave the editor without one.
  for (int kind : {int(TFileKind::Plain), int(TFileKind::V2Project), 4}) {
    QsciScintilla plain;
    EXPECT_EQ(CreateLexerFor(static_cast<TFileKind>(kind), &plain), nullptr) << kind;
    EXPECT_EQ(plain.lexer(), nullptr) << kind;
  }

  // Temporary settings and a commands module are set up first, because the BASIC lexer takes the
  // module's shared hlBasic attributes.
  test::TTempSettings settings;
  TCommandsModule module;
  QsciScintilla basic;
  TVexaLexer* lexer = CreateLexerFor(TFileKind::BasicProject, &basic);
  ASSERT_NE(lexer, nullptr);
  EXPECT_EQ(lexer->Attributes(), &module.hlBasic);
  basic.setText(QStringLiteral("' x"));
  basic.recolor();
  const int comment = module.hlBasic.IndexOf("Comment");
  module.hlBasic.SetForeground(comment, TVexaColor::FromRgb(9, 8, 7));
  // (9, 8, 7) packed as 0xBBGGRR reads back as 0x070809.
  EXPECT_EQ(basic.SendScintilla(Sci::SCI_STYLEGETFORE, static_cast<unsigned long>(comment)),
            0x070809);
}

}  // namespace
}  // namespace vexa::ide
