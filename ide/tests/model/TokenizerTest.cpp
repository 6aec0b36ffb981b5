// The tokenizers of both languages: each line splits into tokens of a kind,
// without gap or overlap.
#include "model/text/BasicTokenizer.h"
#include "model/text/V2Tokenizer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vexa::ide {
namespace {

using K = TV2TokenKind;
using B = TBasicTokenKind;
// Each piece pairs a kind with its text, so an expected tokenization reads as a literal list.
// TTokenize is the signature both tokenizers share: a line and the range it starts in.
template <typename Kind>
using Pieces = std::vector<std::pair<Kind, std::string>>;
using V2Pieces = Pieces<K>;
using BasicPieces = Pieces<B>;
using TTokenize = TTokenizedLine (*)(std::string_view, int);

// The tokens as (kind, text), checked to cover the line without gap or overlap.
template <typename Kind>
Pieces<Kind> Split(TTokenize Tokenize, const std::string& line, int range, int* endRange) {
  // A wrong start, an empty token or a short or long total fails the test even when the pieces
  // compare equal. Token kinds are ints, which are cast back to the language's enum.
  const TTokenizedLine tokens = Tokenize(line, range);
  Pieces<Kind> result;
  int next = 0;
  for (const TToken& t : tokens.Tokens) {
    EXPECT_EQ(t.Start, next) << line;
    EXPECT_GT(t.Length, 0) << line;
    result.emplace_back(Kind(t.Kind), line.substr(std::size_t(t.Start), std::size_t(t.Length)));
    next = t.Start + t.Length;
  }
  EXPECT_EQ(next, int(line.size())) << line;
  *endRange = tokens.EndRange;
  return result;
}

// range is the state the line starts in, and endRange is the state expected after it, which the
// next line would start in.
struct V2Case {
  std::string line;
  V2Pieces expected;
  int range = V2RangeNormal;
  int endRange = V2RangeNormal;
};

void CheckV2(const std::vector<V2Case>& cases) {
  for (const V2Case& c : cases) {
    int endRange = -1;
    EXPECT_EQ(Split<K>(&TokenizeV2, c.line, c.range, &endRange), c.expected)
        << '"' << c.line << "\" from range " << c.range;
    EXPECT_EQ(endRange, c.endRange) << '"' << c.line << "\" from range " << c.range;
  }
}

struct BasicCase {
  std::string line;
  BasicPieces expected;
};

// VXBasic lines carry no range.
void CheckBasic(const std::vector<BasicCase>& cases) {
  for (const BasicCase& c : cases) {
    int endRange = -1;
    // VXBasic cases always start from range 0 and must return 0.
    EXPECT_EQ(Split<B>(&TokenizeBasic, c.line, 0, &endRange), c.expected) << '"' << c.line << '"';
    EXPECT_EQ(endRange, 0) << '"' << c.line << '"';
  }
}

// Each of the 39 listed words must be a keyword in lower case and rejected in upper case, and the
// count catches a word dropped from the list.
TEST(V2Tokenizer, KeywordsMatchOnlyInLowerCase) {
  const std::string listed =
      "and break byte capture const continue do else float for function halt if inline int "
      "long loop nand nor not or quit release reset resume return returns run shl shr sleep "
      "step string thread type wait while xor yield";
  std::istringstream words(listed);
  int count = 0;
  for (std::string word; words >> word; ++count) {
    EXPECT_TRUE(IsV2Keyword(word)) << word;
    std::string upper = word;
    // Upper-casing by arithmetic is correct only because every listed word is lowercase letters
    // alone.
    for (char& ch : upper) ch = char(ch - 'a' + 'A');
    EXPECT_FALSE(IsV2Keyword(upper)) << upper;
  }
  EXPECT_EQ(count, 39);

  // A keyword must be the whole word: "whiles" and "retur" are identifiers, and underscores and
  // digits join identifiers on either side.
  CheckV2({
      {"while", {{K::Keyword, "while"}}},
      {"While", {{K::Identifier, "While"}}},
      {"WHILE", {{K::Identifier, "WHILE"}}},
      {"whiles retur", {{K::Identifier, "whiles"}, {K::Whitespace, " "}, {K::Identifier, "retur"}}},
      {"_int int2 x_1",
       {{K::Identifier, "_int"},
        {K::Whitespace, " "},
        {K::Identifier, "int2"},
        {K::Whitespace, " "},
        {K::Identifier, "x_1"}}},
      {"returns;", {{K::Keyword, "returns"}, {K::Symbol, ";"}}},
  });
}

TEST(V2Tokenizer, NumbersInEveryBase) {
  // Hex takes 0x or 0X and binary takes 0b or 0B, and a decimal may hold several dots. A digit run
  // followed by a letter, an underscore, a digit wrong for its base, or a dot after a hex or
  // binary number becomes a single InvalidChars token.
  CheckV2({
      {"0x1F", {{K::Number, "0x1F"}}},
      {"0XaBc9", {{K::Number, "0XaBc9"}}},
      {"0b101", {{K::Number, "0b101"}}},
      {"0B1", {{K::Number, "0B1"}}},
      {"007", {{K::Number, "007"}}},
      {"3.14", {{K::Number, "3.14"}}},
      {"1.2.3", {{K::Number, "1.2.3"}}},
      // Any invalid character spoils the whole number.
      {"0b102", {{K::InvalidChars, "0b102"}}},
      {"0b1c", {{K::InvalidChars, "0b1c"}}},
      {"12abc", {{K::InvalidChars, "12abc"}}},
      {"1e5", {{K::InvalidChars, "1e5"}}},
      {"12_", {{K::InvalidChars, "12_"}}},
      {"0xFG", {{K::InvalidChars, "0xFG"}}},
      {"0x1.5", {{K::InvalidChars, "0x1.5"}}},
      {"0b1.0", {{K::InvalidChars, "0b1.0"}}},
      // A range: the number ends before the first of two dots.
      {"1..5", {{K::Number, "1"}, {K::Symbol, "."}, {K::Symbol, "."}, {K::Number, "5"}}},
      {"1.5..7", {{K::Number, "1.5"}, {K::Symbol, "."}, {K::Symbol, "."}, {K::Number, "7"}}},
      {"5+x", {{K::Number, "5"}, {K::Symbol, "+"}, {K::Identifier, "x"}}},
  });
}

TEST(V2Tokenizer, StringsAndCharacterLiterals) {
  // A double-quoted string takes backslash escapes, and a single-quoted literal must hold exactly
  // one character or escape. "'ab' x" is invalid to the end, and a trailing backslash leaves a
  // literal unclosed; a line end after an unclosed literal stays its own Whitespace token.
  CheckV2({
      {R"("abc")", {{K::String, R"("abc")"}}},
      {R"("a\"b" x)", {{K::String, R"("a\"b")"}, {K::Whitespace, " "}, {K::Identifier, "x"}}},
      {R"("\x41g")", {{K::String, R"("\x41g")"}}},
      {R"("")", {{K::String, R"("")"}}},
      // Unclosed: invalid up to the line end, which stays whitespace.
      {R"("open)", {{K::InvalidChars, R"("open)"}}},
      {"\"open\r\n", {{K::InvalidChars, "\"open"}, {K::Whitespace, "\r\n"}}},
      {R"("ab\)", {{K::InvalidChars, R"("ab\)"}}},
      {R"('a')", {{K::String, R"('a')"}}},
      {R"('\x41')", {{K::String, R"('\x41')"}}},
      {R"('\'')", {{K::String, R"('\'')"}}},
      {R"('"')", {{K::String, R"('"')"}}},
      {R"('ab' x)", {{K::InvalidChars, R"('ab' x)"}}},
      {"'a\n", {{K::InvalidChars, "'a"}, {K::Whitespace, "\n"}}},
      {"'", {{K::InvalidChars, "'"}}},
      {"'\r\n", {{K::InvalidChars, "'"}, {K::Whitespace, "\r\n"}}},
      {R"('\)", {{K::InvalidChars, R"('\)"}}},
  });
}

TEST(V2Tokenizer, LineAndBlockComments) {
  CheckV2({
      {"// c */ x", {{K::Comment, "// c */ x"}}},
      {"a // b\r\n",
       {{K::Identifier, "a"}, {K::Whitespace, " "}, {K::Comment, "// b"}, {K::Whitespace, "\r\n"}}},
      {"/* c */ x", {{K::Comment, "/* c */"}, {K::Whitespace, " "}, {K::Identifier, "x"}}},
      {"/**/x", {{K::Comment, "/**/"}, {K::Identifier, "x"}}},
      {"x /", {{K::Identifier, "x"}, {K::Whitespace, " "}, {K::Symbol, "/"}}},
      // Open at the line end: the next line starts in range 1.
      {"a /* open", {{K::Identifier, "a"}, {K::Whitespace, " "}, {K::Comment, "/* open"}}, 0, 1},
      {"/*/", {{K::Comment, "/*/"}}, 0, 1},
      {"/* open\r\n", {{K::Comment, "/* open"}, {K::Whitespace, "\r\n"}}, 0, 1},
      {"/* a */ /* b", {{K::Comment, "/* a */"}, {K::Whitespace, " "}, {K::Comment, "/* b"}}, 0, 1},
      // Continued from the line before.
      {" still */ y",
       {{K::Comment, " still */"}, {K::Whitespace, " "}, {K::Identifier, "y"}},
       1,
       0},
      {"*/", {{K::Comment, "*/"}}, 1, 0},
      {"no end", {{K::Comment, "no end"}}, 1, 1},
      {"while 1 // x\n", {{K::Comment, "while 1 // x"}, {K::Whitespace, "\n"}}, 1, 1},
      {"", {}, 1, 1},
      {"\r\n", {{K::Whitespace, "\r\n"}}, 1, 1},
      {"a */ /* b", {{K::Comment, "a */"}, {K::Whitespace, " "}, {K::Comment, "/* b"}}, 1, 1},
  });
}

TEST(V2Tokenizer, BlockCommentCarriesAcrossLines) {
  const std::vector<std::string> lines = {"int a; /* first\n", "second\n", "\n",
                                          "third */ int b;\n", "c"};
  const std::vector<V2Pieces> expected = {
      {{K::Keyword, "int"},
       {K::Whitespace, " "},
       {K::Identifier, "a"},
       {K::Symbol, ";"},
       {K::Whitespace, " "},
       {K::Comment, "/* first"},
       {K::Whitespace, "\n"}},
      {{K::Comment, "second"}, {K::Whitespace, "\n"}},
      {{K::Whitespace, "\n"}},
      {{K::Comment, "third */"},
       {K::Whitespace, " "},
       {K::Keyword, "int"},
       {K::Whitespace, " "},
       {K::Identifier, "b"},
       {K::Symbol, ";"},
       {K::Whitespace, "\n"}},
      {{K::Identifier, "c"}},
  };
  int range = V2RangeNormal;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    int endRange = -1;
    EXPECT_EQ(Split<K>(&TokenizeV2, lines[i], range, &endRange), expected[i]) << "line " << i + 1;
    range = endRange;
  }
  EXPECT_EQ(range, V2RangeNormal);
}

TEST(V2Tokenizer, SymbolsAndOperatorPairs) {
  // Only the listed pairs join into one Symbol, so "<>" and "&&" give two tokens, and "===" takes
  // "==" first and then "=". The singles string checks that each other punctuation character
  // stands alone, even beside another one.
  CheckV2({
      {"!&", {{K::Symbol, "!&"}}},
      {"!=", {{K::Symbol, "!="}}},
      {"!|", {{K::Symbol, "!|"}}},
      {"!x", {{K::Symbol, "!"}, {K::Identifier, "x"}}},
      {"==", {{K::Symbol, "=="}}},
      {"= =", {{K::Symbol, "="}, {K::Whitespace, " "}, {K::Symbol, "="}}},
      {"<=", {{K::Symbol, "<="}}},
      {">=", {{K::Symbol, ">="}}},
      {"<<", {{K::Symbol, "<<"}}},
      {">>", {{K::Symbol, ">>"}}},
      {"<>", {{K::Symbol, "<"}, {K::Symbol, ">"}}},
      {"===", {{K::Symbol, "=="}, {K::Symbol, "="}}},
      {"&&", {{K::Symbol, "&"}, {K::Symbol, "&"}}},
  });
  const std::string singles = "%&()*+,-.:;?[]^{|}~";
  V2Pieces expected;
  for (char c : singles) expected.emplace_back(K::Symbol, std::string(1, c));
  CheckV2({{singles, expected}});
}

TEST(V2Tokenizer, InvalidCharactersAndWhitespace) {
  // Characters with no meaning each make their own InvalidChars token, including NUL, DEL and each
  // byte of a multibyte character. Other control characters merge with spaces and tabs, but CR LF
  // and a lone CR or LF are each separate tokens.
  CheckV2({
      {"#$@\\`",
       {{K::InvalidChars, "#"},
        {K::InvalidChars, "$"},
        {K::InvalidChars, "@"},
        {K::InvalidChars, "\\"},
        {K::InvalidChars, "`"}}},
      {"\x7F", {{K::InvalidChars, "\x7F"}}},
      {"x\xC3\xB6", {{K::Identifier, "x"}, {K::InvalidChars, "\xC3"}, {K::InvalidChars, "\xB6"}}},
      {std::string("a\0b", 3),
       {{K::Identifier, "a"}, {K::InvalidChars, std::string(1, '\0')}, {K::Identifier, "b"}}},
      {"\t  x", {{K::Whitespace, "\t  "}, {K::Identifier, "x"}}},
      {"a\x01\x1F"
       "b",
       {{K::Identifier, "a"}, {K::Whitespace, "\x01\x1F"}, {K::Identifier, "b"}}},
      // Line ends are tokens of their own: CR LF one, a lone CR one.
      {"x \r\n", {{K::Identifier, "x"}, {K::Whitespace, " "}, {K::Whitespace, "\r\n"}}},
      {"\r\r\n", {{K::Whitespace, "\r"}, {K::Whitespace, "\r\n"}}},
      {"\n\n", {{K::Whitespace, "\n"}, {K::Whitespace, "\n"}}},
  });
}

std::string Lower(std::string s) {
  // The cast to unsigned char keeps bytes above 0x7F from reaching tolower as negative values,
  // which it does not accept.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Each of the 7 constants and 81 keywords must be classified the same in upper and lower case, and
// the counts catch a word dropped from a list.
TEST(BasicTokenizer, WordListsMatchInAnyCase) {
  struct List {
    const char* words;
    B kind;
    int count;
  } const lists[] = {
      {"ON OFF R1200 R2400 R4800 R9600 SELF", B::Constant, 7},
      {"DEFINE BIT BYTE WORD PORT BYTEPORT WORDPORT AD DA YEAR MONTH DAY DOW HOUR MINUTE SECOND "
       "TIMER FREQ FREQ1 FREQ2 MOD SQR ABS SIG MAX MIN NOT AND NAND OR NOR XOR SHL SHR RANDOMIZE "
       "RAND GOTO GOSUB RETURN FOR TO STEP NEXT IF THEN ELSE TABLE TABEND LOOKTAB SYSCODE SYSEND "
       "SYS GET PUT PRINT INPUT BAUD RXD OPEN# READ WRITE APPEND PRINT# INPUT# CLOSE# EOF "
       "FILEFREE PAUSE WAIT SLOWMODE TOG PULSE DEACT BEEP END NETWORK MAILSLOT INITMODEM SENDMAIL "
       "GETMAIL AT",
       B::Keyword, 81},
  };
  for (const List& list : lists) {
    std::istringstream words(list.words);
    int count = 0;
    for (std::string word; words >> word; ++count) {
      EXPECT_EQ(ClassifyBasicWord(word), list.kind) << word;
      EXPECT_EQ(ClassifyBasicWord(Lower(word)), list.kind) << word;
    }
    EXPECT_EQ(count, list.count);
  }

  // "#" ends a word only as part of a listed word like "PRINT#". In "print#1" the digit continues
  // the word, making it an identifier, while "print #1" gives a keyword and a label.
  CheckBasic({
      {"print", {{B::Keyword, "print"}}},
      {"Print", {{B::Keyword, "Print"}}},
      {"PRINT", {{B::Keyword, "PRINT"}}},
      {"PRINT#", {{B::Keyword, "PRINT#"}}},
      // The digit belongs to the word, which is then no keyword.
      {"print#1", {{B::Identifier, "print#1"}}},
      {"print #1", {{B::Keyword, "print"}, {B::Whitespace, " "}, {B::Label, "#1"}}},
      {"R9600", {{B::Constant, "R9600"}}},
      {"r9600", {{B::Constant, "r9600"}}},
      {"R9601", {{B::Identifier, "R9601"}}},
      {"PRINTS _AT AT_",
       {{B::Identifier, "PRINTS"},
        {B::Whitespace, " "},
        {B::Identifier, "_AT"},
        {B::Whitespace, " "},
        {B::Identifier, "AT_"}}},
      {"x!", {{B::Identifier, "x"}, {B::InvalidChars, "!"}}},
  });
}

TEST(BasicTokenizer, DecimalHexadecimalAndBinaryNumbers) {
  // Plain numbers are decimal digits only, so "12abc" splits and "1.5" makes three tokens. &H and
  // &B, in either case, take digits of their base and stop at the first that does not fit, so
  // "&B12" gives "&B1" and then "2". "&X" has no such prefix, so "&" is a Symbol.
  CheckBasic({
      {"123", {{B::Number, "123"}}},
      {"12abc", {{B::Number, "12"}, {B::Identifier, "abc"}}},
      {"1.5", {{B::Number, "1"}, {B::Symbol, "."}, {B::Number, "5"}}},
      {"&HFF", {{B::Number, "&HFF"}}},
      {"&h1a9", {{B::Number, "&h1a9"}}},
      {"&b101", {{B::Number, "&b101"}}},
      {"&B12", {{B::Number, "&B1"}, {B::Number, "2"}}},
      {"&HFG", {{B::Number, "&HF"}, {B::Identifier, "G"}}},
      // The letter alone still makes a number.
      {"&H", {{B::Number, "&H"}}},
      {"&b x", {{B::Number, "&b"}, {B::Whitespace, " "}, {B::Identifier, "x"}}},
      {"&X", {{B::Symbol, "&"}, {B::Identifier, "X"}}},
      {"& 1", {{B::Symbol, "&"}, {B::Whitespace, " "}, {B::Number, "1"}}},
  });
}

TEST(BasicTokenizer, LabelsCommentsAndStrings) {
  // A label is "#" followed by word characters and further "#". A comment starts at an apostrophe
  // outside a string and runs to the text's end. An unclosed string stays a String token, not
  // invalid as in V2.
  CheckBasic({
      {"#Start", {{B::Label, "#Start"}}},
      {"#", {{B::Label, "#"}}},
      {"#1a#", {{B::Label, "#1a#"}}},
      {"GOTO #Loop", {{B::Keyword, "GOTO"}, {B::Whitespace, " "}, {B::Label, "#Loop"}}},
      {"' note", {{B::Comment, "' note"}}},
      {"x = 1 ' \"q\" 'r\r\n",
       {{B::Identifier, "x"},
        {B::Whitespace, " "},
        {B::Symbol, "="},
        {B::Whitespace, " "},
        {B::Number, "1"},
        {B::Whitespace, " "},
        {B::Comment, "' \"q\" 'r"},
        {B::Whitespace, "\r\n"}}},
      {"\"it's\" x", {{B::String, "\"it's\""}, {B::Whitespace, " "}, {B::Identifier, "x"}}},
      {"\"\"", {{B::String, "\"\""}}},
      // Unclosed: a string to the end of the line's text.
      {"\"open 'x", {{B::String, "\"open 'x"}}},
      {"\"open\r\n", {{B::String, "\"open"}, {B::Whitespace, "\r\n"}}},
  });
}

TEST(BasicTokenizer, SymbolsInvalidCharactersAndWhitespace) {
  // The two languages split punctuation differently: "$" and "@" are symbols here but invalid in
  // V2, while "!", "?", "^", braces, "|" and "~" are invalid here. Line ends merge into the
  // surrounding Whitespace.
  const std::string symbols = "$%()*+,-./:;<=>@[]";
  BasicPieces expected;
  for (char c : symbols) expected.emplace_back(B::Symbol, std::string(1, c));
  const std::string invalid = "!?\\^`{|}~\x7F\xC3";
  BasicPieces expectedInvalid;
  for (char c : invalid) expectedInvalid.emplace_back(B::InvalidChars, std::string(1, c));
  CheckBasic({
      {symbols, expected},
      {invalid, expectedInvalid},
      // Line ends are whitespace like any other control character.
      {"a \t\r\n", {{B::Identifier, "a"}, {B::Whitespace, " \t\r\n"}}},
      {"\x01\x1F", {{B::Whitespace, "\x01\x1F"}}},
      {std::string("a\0b", 3),
       {{B::Identifier, "a"}, {B::InvalidChars, std::string(1, '\0')}, {B::Identifier, "b"}}},
  });
}

TEST(Tokenizers, SampleSourcesShowEveryKind) {
  // Each sample is tokenized line by line, carrying the range from line to line, and the set of
  // kinds seen must reach the language's kind count, so every kind appears in its sample.
  const struct {
    std::string_view sample;
    TTokenize tokenize;
    int kinds;
  } languages[] = {{V2SampleSource(), &TokenizeV2, kV2TokenKindCount},
                   {BasicSampleSource(), &TokenizeBasic, kBasicTokenKindCount}};
  for (const auto& language : languages) {
    std::set<int> kinds;
    int range = 0;
    std::istringstream sample{std::string(language.sample)};
    // getline drops each "\n", so every Whitespace token here comes from characters other than
    // line feeds.
    for (std::string line; std::getline(sample, line);) {
      const TTokenizedLine tokens = language.tokenize(line, range);
      for (const TToken& t : tokens.Tokens) kinds.insert(t.Kind);
      range = tokens.EndRange;
    }
    EXPECT_EQ(int(kinds.size()), language.kinds);
  }
}

}  // namespace
}  // namespace vexa::ide
