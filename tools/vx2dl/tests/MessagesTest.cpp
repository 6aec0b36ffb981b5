/*
 * Tests the bilingual message layer. formatMessage fills English and German templates with names,
 * numbers and codes, and messageFormat returns the raw template for every id below kMessageCount.
 * EngineMessages::cannotOpen explains a failed device open from the errno and the device file's
 * permissions, and usageText gives the help screen. Every check compares whole strings, so any
 * change to wording, spacing or punctuation in either language must be repeated here.
 */
#include "vx2dl/Messages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TestSupport.h"

namespace vexa::vx2dl {
namespace {

TEST(Vx2dlMessages, FormatsBothLanguagesWordForWord) {
  struct Case {
    std::string english;
    std::string german;
    std::string formattedEnglish;
    std::string formattedGerman;
  };
  // Each template takes its own arguments: strings, ints, or none at all for kCanceled. For
  // example, kTruncatedReply with 34 and 35 renders as "34/35 bytes".
  const Case cases[] = {
      {formatMessage(kEnglish, kFileNotFound, "a.vmc"),
       formatMessage(kGerman, kFileNotFound, "a.vmc"), "File not found: a.vmc",
       "Datei nicht gefunden: a.vmc"},
      {formatMessage(kEnglish, kLineNoColon, "x.hex", 3),
       formatMessage(kGerman, kLineNoColon, "x.hex", 3),
       "Format error: x.hex line 3 does not start with \":\"",
       "Formatfehler: x.hex Zeile 3 beginnt nicht mit \":\""},
      {formatMessage(kEnglish, kCannotSetup, "COM2", "SetCommState()", 22),
       formatMessage(kGerman, kCannotSetup, "COM2", "SetCommState()", 22),
       "Could not setup COM2 - SetCommState(): 22",
       "Konnte die COM2 nicht einstellen - SetCommState(): 22"},
      {formatMessage(kEnglish, kReadError, 5), formatMessage(kGerman, kReadError, 5),
       "Error reading from COM - error code 5",
       "Fehler beim lesen von der COM-Schnittstelle - Fehlercode 5"},
      {formatMessage(kEnglish, kTruncatedReply, 34, 35),
       formatMessage(kGerman, kTruncatedReply, 34, 35),
       "Communication error - truncated reply of data block (34/35 bytes)",
       "Kommunikationsfehler - abgeschnittenes Echo des Datenblocks (34/35 Bytes)"},
      {formatMessage(kEnglish, kCanceled), formatMessage(kGerman, kCanceled),
       "User request - canceled", "Abbruch durch Anwender"},
      {formatMessage(kEnglish, kSendingOS, 1024), formatMessage(kGerman, kSendingOS, 1024),
       "Sending 1024 bytes OS code", "Uebertrage 1024 Bytes Betriebssystemcode"},
      {formatMessage(kEnglish, kBadCodeWordCount, 17),
       formatMessage(kGerman, kBadCodeWordCount, 17),
       "Invalid number of code words in VMC file: 17",
       "Ungueltige Anzahl von Befehlscodes in der VMC Datei: 17"},
      {formatMessage(kEnglish, kLoadingIHEXFormat, "p.hex"),
       formatMessage(kGerman, kLoadingIHEXFormat, "p.hex"), "Loading IHEX format file: p.hex",
       "Lade im INTEL HEX Format: p.hex"},
      {formatMessage(kEnglish, kRecordTypeNotSupported, "os.hex", 257, 5),
       formatMessage(kGerman, kRecordTypeNotSupported, "os.hex", 257, 5),
       "Format error: os.hex line 257 does not contain valid data: record type 5 is not supported",
       "Formatfehler: os.hex Zeile 257 enthaelt ungueltige Daten: Datensatztyp 5 wird nicht "
       "unterstuetzt"},
      {formatMessage(kEnglish, kInvalidOption, "-5"), formatMessage(kGerman, kInvalidOption, "-5"),
       "Invalid option: -5", "Ungueltige Option: -5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.english, c.formattedEnglish);
    EXPECT_EQ(c.german, c.formattedGerman);
  }
}

TEST(Vx2dlMessages, EveryTextIsPresentAndPlainAscii) {
  // Casting every int from 0 to kMessageCount - 1 treats the ids as contiguous; a gap would
  // produce an id with no text and fail the non-empty check.
  for (int id = 0; id < kMessageCount; ++id) {
    for (unsigned char language : {kEnglish, kGerman}) {
      const std::string text = messageFormat(language, static_cast<MessageId>(id));
      EXPECT_FALSE(text.empty()) << id;
      // Every byte must be below 0x80, so German umlauts are written as ae, oe and ue, as in
      // "Geraet" and "unterstuetzt".
      for (unsigned char c : text) EXPECT_LT(c, 0x80) << id << ": " << text;
    }
    // The two languages must differ for each id, which catches a German entry left equal to the
    // English one; STRNE compares C strings.
    EXPECT_STRNE(messageFormat(kEnglish, static_cast<MessageId>(id)),
                 messageFormat(kGerman, static_cast<MessageId>(id)));
  }
}

// The open failure names the device and why, the group only when it may
// read and write the device.
TEST(Vx2dlMessages, AnOpenFailureNamesTheDeviceAndTheReasonInBothLanguages) {
  // An empty file in a temporary directory serves as the device path; its group and mode are what
  // the permission cases vary.
  testing::TempDir dir;
  const std::string device = dir.write("ttyUSB0", "");
  // A uid of -1 keeps the owner and changes only the group to the effective group, which this
  // process belongs to, so the chown is permitted.
  ASSERT_EQ(::chown(device.c_str(), static_cast<uid_t>(-1), ::getegid()), 0);
  const group* own = ::getgrgid(::getegid());
  // When the group has no database entry, the expected text uses the numeric group id.
  const std::string group = own != nullptr ? own->gr_name : std::to_string(::getegid());
  struct Case {
    mode_t mode;
    int error;
    std::string english, german;  // after "error code N " / "Fehlercode N "
  } const cases[] = {
      {0660, EACCES, "(" + device + ": no permission; group " + group + " has access)",
       "(" + device + ": keine Berechtigung; Zugriff hat die Gruppe " + group + ")"},
      {0600, EPERM, "(" + device + ": no permission; this user has no access)",
       "(" + device + ": keine Berechtigung; dieser Benutzer hat keinen Zugriff)"},
      {0660, EBUSY, "(" + device + ": in use)", "(" + device + ": belegt)"},
      {0660, ENOENT, "(" + device + ": not present)", "(" + device + ": nicht vorhanden)"},
      {0660, EIO, "(" + device + ": device does not respond)",
       "(" + device + ": Geraet antwortet nicht)"},
      {0660, ENOTTY, "(" + device + ")", "(" + device + ")"},
  };
  EngineMessages messages;
  for (const Case& c : cases) {
    // With mode 0660 the group may read and write, and EACCES names it; with 0600 the expected
    // EPERM text says this user has no access. EBUSY, ENOENT and EIO get fixed reasons, and ENOTTY
    // shows only the path.
    ASSERT_EQ(::chmod(device.c_str(), c.mode), 0);
    const std::string code = std::to_string(c.error);
    // One EngineMessages object serves both languages, so the language is set again before each
    // call.
    messages.setLanguage(kEnglish);
    EXPECT_EQ(messages.cannotOpen("COM3", device, c.error),
              "Could not open COM3 - error code " + code + " " + c.english);
    messages.setLanguage(kGerman);
    EXPECT_EQ(messages.cannotOpen("COM3", device, c.error),
              "Konnte die COM3 nicht oeffnen - Fehlercode " + code + " " + c.german);
  }
  // With an empty device path no parenthesised note follows the code. The language is still German
  // from the last loop pass.
  EXPECT_EQ(messages.cannotOpen("COM0", "", ENOENT),
            "Konnte die COM0 nicht oeffnen - Fehlercode 2");
}

TEST(Vx2dlUsage, LinesOfBothLanguages) {
  auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // getline splits on newline only, so a trailing newline adds no empty line and any carriage
    // return would stay in the line; the last check below requires that there are none.
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  };
  const auto english = lines(usageText(kEnglish));
  const auto german = lines(usageText(kGerman));
  ASSERT_EQ(english.size(), 12u);
  ASSERT_EQ(german.size(), 14u);
  EXPECT_EQ(english[0], "Syntax: vx2dl [-1|-2|-3|-4] [-DE|-EN] [zap-os|info|FILENAME]");
  EXPECT_EQ(english[11], "              .vmc and .hex may be omitted");
  EXPECT_EQ(german[0], "Syntax: vx2dl [-1|-2|-3|-4] [-DE|-EN] [zap-os|info|DATEINAME]");
  // The trailing blank belongs to the expected line.
  EXPECT_EQ(german[11], "              Die Datei muss sich im aktuellen Verzeichnis oder im Pfad ");
  EXPECT_EQ(german[13], "              angegeben werden");
  EXPECT_EQ(usageText(kEnglish).find('\r'), std::string::npos);
}

}  // namespace
}  // namespace vexa::vx2dl
