/*
 * Tests for the settings store, whose free functions read and write values by section and key in
 * an INI file, under a group named "1.0". Each test holds a TTempSettings, whose Path and File
 * give the backing file. Values written through the store reach that file on ReleaseSettings or
 * Flush. WriteRaw releases the store and then replaces the file, so the next read parses the new
 * text. The tests cover malformed values falling back to defaults, texts round-tripping, sections
 * mapping to nested groups, deletion, and a failed write leaving the old file whole.
 */
#include "model/settings/Settings.h"

#include "FakeDialogs.h"
#include "FullDisk.h"
#include "TempSettings.h"

#include <gtest/gtest.h>

#include <QFile>

namespace vexa::ide::settings {
namespace {

using test::TTempSettings;

// Puts raw lines into the file as a hand edit or another program would.
void WriteRaw(const QString& path, const char* text) {
  // The release comes before the raw write, so values still pending in the store cannot overwrite
  // the hand-made text, and the next read loads it from the file.
  ReleaseSettings();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

TEST(Settings, ValuesOfAnotherFormReadAsTheDefault) {
  TTempSettings temp;
  WriteRaw(temp.Path(),
           "[1.0]\n"
           "S\\two=2\nS\\zero=0\nS\\minus=-1\nS\\word=abc\nS\\true=true\nS\\False=False\n"
           "S\\hex=0x8000000D\nS\\max=4294967295\nS\\huge=99999999999\nS\\octal=010\n"
           "S\\list=a,b\nS\\blank=\n");
  // For bools, any nonzero number is true and 0 is false, and "true" and "False" parse whatever
  // their case; "word", blank and missing keys return whichever default is given.
  struct BoolCase {
    const char* name;
    bool def, expected;
  } const bools[] = {
      {"two", false, true},   {"zero", true, false},   {"minus", false, true},
      {"word", true, true},   {"word", false, false},  {"true", false, true},
      {"False", true, false}, {"missing", true, true}, {"blank", true, true},
  };
  for (const BoolCase& c : bools)
    EXPECT_EQ(ReadBool("S", c.name, c.def), c.expected) << c.name << " default " << c.def;

  // For integers, "max" 4294967295 wraps to -1 and hex 0x8000000D wraps to a negative int, while
  // "huge" exceeds 32 bits and gives the default 77. "octal" 010 reads as ten, not eight.
  struct IntCase {
    const char* name;
    int expected;
  } const ints[] = {
      {"two", 2},    {"minus", -1},   {"hex", int(0x8000000Du)},
      {"max", -1},   {"octal", 10},   {"word", 77},
      {"huge", 77},  {"list", 77},    {"true", 77},
      {"blank", 77}, {"missing", 77},
  };
  for (const IntCase& c : ints) EXPECT_EQ(ReadInteger("S", c.name, 77), c.expected) << c.name;

  EXPECT_EQ(ReadString("S", "word", "d"), "abc");
  EXPECT_EQ(ReadString("S", "two", "d"), "2");
  EXPECT_EQ(ReadString("S", "blank", "d"), "");
  // The INI format reads an unquoted "a,b" as a list rather than one string, so the default comes
  // back, while a blank value reads as an empty string.
  EXPECT_EQ(ReadString("S", "list", "d"), "d");
  EXPECT_EQ(ReadString("S", "missing", "d"), "d");
}

// Percent signs, backslashes, commas, semicolons, hashes, edge spaces, quotes, a leading "@",
// non-ASCII letters, CR LF and the empty string must each come back unchanged after a write, a
// release and a fresh read.
TEST(Settings, TextsComeBackAsWritten) {
  TTempSettings temp;
  const QString texts[] = {
      "100% %s %d", "C:\\Work\\a.v2", "a, b",       "key=value; # not a comment",
      "  spaced  ", "\"quoted\"",     "@Invalid()", "Überschreiben",
      "",           "line\r\nbreak",
  };
  int i = 0;
  for (const QString& text : texts) WriteString("Texts", QString("v%1").arg(i++), text);
  // Releasing here makes the reads below come from the file rather than from values the store
  // still holds.
  ReleaseSettings();
  i = 0;
  for (const QString& text : texts)
    EXPECT_EQ(ReadString("Texts", QString("v%1").arg(i++), "default"), text) << text.toStdString();
}

TEST(Settings, SectionsAreGroupsUnderTheVersionAndBooleansAreNumbers) {
  TTempSettings temp;
  WriteInteger("Editor\\Print", "LeftMargin", 30);
  WriteBool("Editor/Colors", "On", true);
  WriteBool("Editor\\Colors", "Off", false);
  WriteInteger("Main", "Left", -7);
  // Reading the file directly checks the stored layout: backslash and slash in section names both
  // nest groups, and bools are kept as 1 and 0.
  auto file = temp.File();
  EXPECT_EQ(file->value("1.0/Editor/Print/LeftMargin").toString(), "30");
  EXPECT_EQ(file->value("1.0/Editor/Colors/On").toString(), "1");
  EXPECT_EQ(file->value("1.0/Editor/Colors/Off").toString(), "0");
  EXPECT_EQ(file->value("1.0/Main/Left").toString(), "-7");
  EXPECT_EQ(ReadInteger("Editor/Print", "LeftMargin", 0), 30);
  EXPECT_TRUE(ReadBool("Editor\\Colors", "On", false));
  EXPECT_FALSE(ReadBool("Editor\\Colors", "Off", true));
}

// DeleteKey removes a section together with every nested subsection, and DeleteValue removes one
// value. "MostRecentlyUsedX" only shares a prefix, so it is untouched, and deleting an absent
// value has no effect.
TEST(Settings, DeleteKeyTakesSubsectionsAndDeleteValueOneValue) {
  TTempSettings temp;
  WriteInteger("SyntaxHighlighting\\V2\\Comment", "FontStyle", 1);
  WriteInteger("SyntaxHighlighting", "UseSyntaxHighlighting", 1);
  WriteString("MostRecentlyUsed", "MRUFile1", "a");
  WriteString("MostRecentlyUsed", "MRUFile2", "b");
  WriteString("MostRecentlyUsedX", "MRUFile1", "c");

  DeleteKey("SyntaxHighlighting");
  DeleteValue("MostRecentlyUsed", "MRUFile1");
  DeleteValue("Nowhere", "Nothing");

  EXPECT_EQ(ReadInteger("SyntaxHighlighting\\V2\\Comment", "FontStyle", -1), -1);
  EXPECT_EQ(ReadInteger("SyntaxHighlighting", "UseSyntaxHighlighting", -1), -1);
  EXPECT_EQ(ReadString("MostRecentlyUsed", "MRUFile1", "gone"), "gone");
  EXPECT_EQ(ReadString("MostRecentlyUsed", "MRUFile2", ""), "b");
  EXPECT_EQ(ReadString("MostRecentlyUsedX", "MRUFile1", ""), "c");
}

TEST(Settings, ChangesReachTheFileWhenReleased) {
  TTempSettings temp;
  WriteString("Misc", "LastOpenDirectory", "/home/x");
  ReleaseSettings();
  // A separate QSettings opened on the path shows the value under "1.0/Misc" once the store has
  // been released.
  QSettings file(temp.Path(), QSettings::IniFormat);
  EXPECT_EQ(file.value("1.0/Misc/LastOpenDirectory").toString(), "/home/x");
}

// Only a write that failed is said, with its box naming the file: a file Qt
// could not parse but that was written is not; a full disk or a folder that
// cannot be made is.
TEST(Settings, AFailedWriteIsSaidAndTheOldFileStaysWhole) {
  TTempSettings temp;
  test::TScopedFakeDialogs dialogs;
  // The file has an unclosed section header, yet the write still succeeds, so FlushOrSay returns
  // true and shows no box.
  WriteRaw(temp.Path(), "[1.0\nbroken\n");
  WriteString("S", "v", "new");
  EXPECT_TRUE(FlushOrSay());
  ReleaseSettings();
  EXPECT_EQ(ReadString("S", "v", "d"), "new");

  QFile file(temp.Path());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();
  // Under a size limit of 16, the flush of a 10000-character value fails and the lambda returns 0.
  // The file still matches the bytes read before, and plain Flush shows no box.
  EXPECT_EQ(test::RunWithFileSizeLimit(16,
                                       [] {
                                         WriteString("S", "big", QString(10000, QLatin1Char('x')));
                                         return Flush() ? 1 : 0;
                                       }),
            0);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);
  EXPECT_TRUE(dialogs->calls.empty());

  // A folder cannot be made inside the existing settings file, so this path cannot be written.
  // FlushOrSay returns false and shows exactly one box whose text quotes that path.
  const QString unwritable = temp.Path() + "/settings.ini";
  SetSettingsFile(unwritable);
  WriteString("S", "v", "lost");
  EXPECT_FALSE(FlushOrSay());
  EXPECT_EQ(dialogs->Texts(), QStringList{"Die Einstellungen konnten nicht gespeichert werden: \"" +
                                          unwritable + "\""});
}

}  // namespace
}  // namespace vexa::ide::settings
