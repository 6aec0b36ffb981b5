/*
 * Tests the file readers of TVX2Downloader. LoadUserProgram takes VMC or Intel HEX depending on
 * the file's first line and builds ProgramImage, while LoadBootHex and LoadOSHex build BootImage
 * and OSImage from HEX files. A reader returns false when the file is not found and throws
 * DownloadAborted on content errors; the fixture's run turns each outcome into a string. Messages
 * go to a MessageLog attached in SetUp, with English selected, and most cases check that exactly
 * one error was logged.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestSupport.h"
#include "vx2dl/Downloader.h"

namespace vexa::vx2dl {
namespace {

using testing::hexDataLine;
using testing::MessageLog;
using testing::sequence;
using testing::TempDir;
using testing::vmcImage;
using testing::vmcText;
using Bytes = std::vector<std::uint8_t>;

class ProgramReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    // English is selected so the expected texts below match.
    engine.SetLanguage(kEnglish);
    log.attach(engine);
  }
  // Runs a reader; returns "ok", "false" or "abort".
  template <typename Reader>
  std::string run(Reader reader) {
    // Any other exception escapes run and fails the test, instead of being reported as an outcome.
    try {
      return reader() ? "ok" : "false";
    } catch (const DownloadAborted&) {
      return "abort";
    }
  }
  // The name only sets the path; the content decides the format, as the lower-case test shows for
  // a .vmc name read as HEX.
  std::string loadProgram(const std::string& content, const std::string& name = "p.vmc") {
    const std::string file = dir.write(name, content);
    return run([&] { return engine.LoadUserProgram(file); });
  }
  TempDir dir;
  TVX2Downloader engine;
  MessageLog log;
};

TEST_F(ProgramReaders, VMCFileGivesTheBinaryImage) {
  const auto bytes = sequence(64, 7, 13, 256);
  const auto words = sequence(32, 100, 2111, 65536);
  // CRLF and LF endings must give the same image. The engine is reused, so the second load
  // replaces the first image.
  for (const char* eol : {"\r\n", "\n"}) {
    ASSERT_EQ(loadProgram(vmcText(bytes, words, eol)), "ok")
        << (log.errors().empty() ? "" : log.errors()[0]);
    EXPECT_FALSE(engine.UserProgramIsHex());
    EXPECT_EQ(engine.ProgramImage(), vmcImage(bytes, words));
  }
  ASSERT_FALSE(log.entries.empty());
  // The first logged entry is the loading notice, which names the IDE format and the full path.
  EXPECT_EQ(log.entries.front().first, MessageKind::FileLoading);
  EXPECT_EQ(log.entries.front().second, "Loading IDE format file: " + dir.file("p.vmc"));
}

TEST_F(ProgramReaders, VMCEdgeFormats) {
  struct Case {
    std::string content;
    std::string outcome;
    Bytes image;
  } const cases[] = {
      // Header only.
      {"VX2VMC\r\n0 \r\n0 \r\n\r\n\r\n", "ok", {0, 0, 0, 0, 0, 0, 0, 0}},
      // Only the first six characters of the first line decide; tabs separate numbers.
      {"VX2VMC v2\n0\n\t16\t\n1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 65535",
       "ok",
       {0, 0, 0, 0, 16, 0, 0,  0, 1,  0, 2,  0, 3,  0, 4,  0, 5,  0, 6,   0,
        7, 0, 8, 0, 9,  0, 10, 0, 11, 0, 12, 0, 13, 0, 14, 0, 15, 0, 255, 255}},
      // Numbers at line ends without a blank stay apart.
      {"VX2VMC\n0\n16\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16",
       "ok",
       {0, 0, 0, 0, 16, 0, 0,  0, 1,  0, 2,  0, 3,  0, 4,  0, 5,  0, 6,  0,
        7, 0, 8, 0, 9,  0, 10, 0, 11, 0, 12, 0, 13, 0, 14, 0, 15, 0, 16, 0}},
  };
  // An image starts with an eight-byte header, followed by the constant bytes, then each code word
  // as two bytes with the low byte first. For example, 65535 gives 255, 255, and the word count 16
  // appears at header byte 4.
  for (const Case& c : cases) {
    EXPECT_EQ(loadProgram(c.content), c.outcome) << c.content;
    EXPECT_EQ(engine.ProgramImage(), c.image) << c.content;
  }
}

TEST_F(ProgramReaders, BadVMCFilesAreReportedOnceAndAbort) {
  struct Case {
    std::string content;
    std::string error;
  } const cases[] = {
      {"VX2VMC\n", "Format error: unexpected end of file"},
      {"VX2VMC\n32\n", "Format error: unexpected end of file"},
      {"VX2VMC\n32\n16\n1 2 3", "Format error: unexpected end of file"},
      {"VX2VMC\n33\n16\n", "Invalid number of constant bytes in VMC file: 33"},
      {"VX2VMC\n131104\n16\n", "Invalid number of constant bytes in VMC file: 131104"},
      {"VX2VMC\n99999999999999999999999\n16\n",
       "Invalid number of constant bytes in VMC file: 2147483647"},
      {"VX2VMC\n4294967296\n16\n", "Invalid number of constant bytes in VMC file: 2147483647"},
      {"VX2VMC\n0\n8\n", "Invalid number of code words in VMC file: 8"},
      {"VX2VMC\n0\n65552\n", "Invalid number of code words in VMC file: 65552"},
      {"VX2VMC\n32\n0\n" + std::string("1 2 256"),
       "Invalid constant byte in VMC file - value out of range"},
      {"VX2VMC\n0\n16\n1 65536", "Invalid code word in VMC file - value out of range"},
      {"VX2VMC\n0\n16\n1 18446744073709551617",
       "Invalid code word in VMC file - value out of range"},
      {"", "File is empty: "},
  };
  // Each case clears the log first, so the single error belongs to this file. Only the prefix is
  // compared because the empty-file text continues with the path.
  for (const Case& c : cases) {
    log.entries.clear();
    EXPECT_EQ(loadProgram(c.content), "abort") << c.content;
    const auto errors = log.errors();
    ASSERT_EQ(errors.size(), 1u) << c.content;
    // The cases show the limits. A constant-byte count of 32 passes while 33 and 131104 fail, and
    // a word count of 16 passes while 8 and 65552 fail. Counts too large for an int are reported
    // as 2147483647, and values above 255 or 65535 are out of range.
    EXPECT_EQ(errors[0].substr(0, c.error.size()), c.error);
  }
}

TEST_F(ProgramReaders, LargestImageIsAccepted) {
  // These are the largest sizes accepted: 0x20000 constant bytes and 0x10000 words, giving 8 +
  // 0x20000 + 0x20000 image bytes.
  const std::vector<int> bytes(0x20000, 255);
  const std::vector<int> words(0x10000, 65535);
  ASSERT_EQ(loadProgram(vmcText(bytes, words)), "ok");
  EXPECT_EQ(engine.ProgramImage().size(), 8u + 0x20000 + 0x20000);
}

TEST_F(ProgramReaders, HexProgramBecomesRecordsWithEndMark) {
  const std::string content = hexDataLine(0x0100, {1, 2, 3}) + "\r\n" + ":020000040000FA\r\n" +
                              hexDataLine(0x0000, Bytes(32, 0xAB)) + "\r\n" + ":00000001FF\r\n" +
                              hexDataLine(0x0200, {9}) + "\r\n";
  ASSERT_EQ(loadProgram(content, "p.hex"), "ok");
  EXPECT_TRUE(engine.UserProgramIsHex());
  // Each data record becomes address high, address low, count, then data padded with 0xFF to 32
  // bytes, for 35 bytes per record. The type-4 record adds nothing, reading stops at the end
  // record so the 0x0200 record is dropped, and FF FF ends the image.
  Bytes expected = {0x01, 0x00, 3, 1, 2, 3};
  expected.resize(35, 0xFF);
  expected.insert(expected.end(), {0x00, 0x00, 32});
  expected.resize(70, 0xAB);
  expected.insert(expected.end(), {0xFF, 0xFF});
  EXPECT_EQ(engine.ProgramImage(), expected);
  EXPECT_EQ(log.entries.front().second, "Loading IHEX format file: " + dir.file("p.hex"));
}

TEST_F(ProgramReaders, LowerCaseFirstLineIsReadAsHex) {
  EXPECT_EQ(loadProgram("vx2vmc file\n0\n0\n"), "abort");
  ASSERT_EQ(log.errors().size(), 1u);
  EXPECT_EQ(log.errors()[0],
            "Format error: " + dir.file("p.vmc") + " line 1 does not start with \":\"");
}

TEST_F(ProgramReaders, HexLineErrorsNameFileAndLine) {
  struct Case {
    std::string content;
    // Lines count from 1 and include empty ones: the blank second line is too short, "Z" is not a
    // hex digit, and record type 3 is refused.
    std::string error;  // after "Format error: <file> "
  } const cases[] = {
      {hexDataLine(0, {1}) + "\n\n:00000001FF\n", "line 2 too short"},
      {hexDataLine(0, {1}) + "\r\n" + hexDataLine(1, {2}) + "\r\n;00000001FF\r\n",
       "line 3 does not start with \":\""},
      {":0100000001FE\n:0100000Z01FE\n", "line 2 does not contain valid data"},
      {":0400000300001234B3\n",
       "line 1 does not contain valid data: record type 3 is not supported"},
  };
  for (const Case& c : cases) {
    log.entries.clear();
    EXPECT_EQ(loadProgram(c.content, "e.hex"), "abort");
    ASSERT_EQ(log.errors().size(), 1u) << c.content;
    EXPECT_EQ(log.errors()[0], "Format error: " + dir.file("e.hex") + " " + c.error);
  }
}

TEST_F(ProgramReaders, HexWithoutDataIsEmpty) {
  // A file holding only an end record, or an address record and an end record, has no data. All
  // three readers abort with "File is empty", so three errors are logged per content.
  for (const std::string& content :
       {std::string(":00000001FF\n"), std::string(":020000040000FA\n:00000001FF\n")}) {
    log.entries.clear();
    const std::string file = dir.write("os.hex", content);
    EXPECT_EQ(run([&] { return engine.LoadOSHex(file); }), "abort");
    EXPECT_EQ(run([&] { return engine.LoadBootHex(file); }), "abort");
    EXPECT_EQ(loadProgram(content, "u.hex"), "abort");
    const auto errors = log.errors();
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], "File is empty: " + file);
  }
}

// The reader's error for a file this user may not read. Root reads any
// file, so as root the reader runs in a child process that gave up root.
std::string unreadableFileError(const std::string& file, unsigned char language) {
  // A fresh engine and log inside the lambda let the same code run in this process or in the
  // child. It returns the single error, or the error count if there is not exactly one.
  auto read = [&file, language] {
    TVX2Downloader engine;
    engine.SetLanguage(language);
    MessageLog log;
    log.attach(engine);
    try {
      engine.LoadUserProgram(file);
    } catch (const DownloadAborted&) {}
    const auto errors = log.errors();
    return errors.size() == 1 ? errors[0] : "errors: " + std::to_string(errors.size());
  };
  // A user other than root cannot read a mode-0 file, so no child is needed.
  if (::geteuid() != 0) return read();
  int channel[2];
  if (::pipe(channel) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    // setgid comes before setuid, because once the user id is dropped the process may no longer
    // change its group. If either call fails, "root kept" lets the test skip.
    constexpr uid_t kNobody = 65534;
    const std::string text =
        ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 ? read() : "root kept";
    const bool written =
        ::write(channel[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(channel[1]);
  std::string text;
  char buffer[512];
  // The parent closed its write end, so read returns 0 once the child has written and exited; text
  // arrives in chunks of up to 512 bytes.
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  ::close(channel[0]);
  ::waitpid(child, nullptr, 0);
  return text;
}

TEST_F(ProgramReaders, UnreadableFileIsEmptyWithTheCause) {
  const std::string file = dir.write("prog.hex", hexDataLine(0, {1}) + "\n:00000001FF\n");
  ASSERT_EQ(::chmod(file.c_str(), 0), 0);
  // Opening the directory to everyone lets the unprivileged child reach the file, whose own mode
  // of 0 still forbids reading it.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  const std::string english = unreadableFileError(file, kEnglish);
  if (english == "root kept") GTEST_SKIP() << "root cannot give up its rights here";
  // An unreadable file is reported as empty, followed by the cause in parentheses.
  EXPECT_EQ(english, "File is empty: " + file + " (no permission)");
  EXPECT_EQ(unreadableFileError(file, kGerman),
            "Datei ist leer: " + file + " (keine Berechtigung)");
  // An errno without its own wording gives only the numeric code.
  EXPECT_EQ(fileReadFailureNote(kGerman, EIO), "(Fehlercode 5)");
}

TEST_F(ProgramReaders, BootAndOSImages) {
  const std::string content = hexDataLine(0x1000, Bytes(32, 0x77)) + "\n" +
                              hexDataLine(0x1020, {0x10, 0x20}) + "\n:00000001FF\n";
  const std::string file = dir.write("boot.hex", content);
  ASSERT_TRUE(engine.LoadBootHex(file));
  Bytes boot(32, 0x77);
  boot.insert(boot.end(), {0x10, 0x20});
  // The boot image is the data bytes in order, padded with 0xFF to a multiple of 32. Here 34 bytes
  // become 64.
  boot.resize(64, 0xFF);
  EXPECT_EQ(engine.BootImage(), boot);

  ASSERT_TRUE(engine.LoadOSHex(file));
  // The OS image uses the same record layout as the HEX program image: 35 bytes per record, then
  // FF FF.
  Bytes os = {0x10, 0x00, 32};
  os.resize(35, 0x77);
  os.insert(os.end(), {0x10, 0x20, 2, 0x10, 0x20});
  os.resize(70, 0xFF);
  os.insert(os.end(), {0xFF, 0xFF});
  EXPECT_EQ(engine.OSImage(), os);

  // Each reader replaces what was there.
  ASSERT_TRUE(engine.LoadBootHex(dir.write("b2.hex", hexDataLine(0, {1}) + "\n:00000001FF\n")));
  // The one-byte file gives a 32-byte boot image, so nothing of the earlier 64 bytes remains.
  EXPECT_EQ(engine.BootImage().size(), 32u);
  EXPECT_TRUE(log.errors().empty());
}

TEST_F(ProgramReaders, MissingFilesAreNotFound) {
  const std::string missing = dir.file("none.vmc");
  struct Case {
    std::string name;
  } const cases[] = {{missing}, {dir.path().string()}, {"/dev/null"}, {""}};
  for (const Case& c : cases) {
    log.entries.clear();
    EXPECT_EQ(run([&] { return engine.LoadUserProgram(c.name); }), "false") << c.name;
    EXPECT_EQ(run([&] { return engine.LoadOSHex(c.name); }), "false") << c.name;
    EXPECT_EQ(run([&] { return engine.LoadBootHex(c.name); }), "false") << c.name;
    const auto errors = log.errors();
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], "File not found: " + c.name);
  }
}

}  // namespace
}  // namespace vexa::vx2dl
