/*
 * Runs the command-line downloader front end end to end and checks its printed text, its exit code
 * and what an emulated V2Board on a pseudo-terminal recorded. Each test builds a TVX2DownloaderApp
 * per run with an argument list, in a scratch working directory, and captures its output in a
 * string. startBoard replaces the board and points a port variable at its device path. Tests that
 * need a board are skipped where no pseudo-terminal can be opened.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "TestSupport.h"
#include "boardemu/V2Board.h"
#include "vx2dl/DownloaderApp.h"

namespace vexa::vx2dl {
namespace {

using namespace std::chrono_literals;
using boardemu::FaultKind;
using boardemu::FaultOptions;
using boardemu::V2Board;
using boardemu::V2BoardOptions;
using boardemu::V2Mode;
using testing::hexDataLine;
using testing::ScopedCwd;
using testing::ScopedEnv;
using testing::sequence;
using testing::TempDir;
using testing::vmcText;
using Bytes = std::vector<std::uint8_t>;

// Every run prints this first, so each expected output is built on it.
const std::string kBannerText = "\nVexa II Downloader Version 1.0\n\n";

// The front end in a scratch directory, its output in a string, the
// protocol's waits skipped through the engine's wait handler.
class Vx2dlApp : public ::testing::Test {
 protected:
  // Members are built in declaration order, so dir exists before cwd moves into it, and they are
  // destroyed in reverse, so the old directory is restored before dir is removed. LC_ALL=C makes
  // English the default language.
  Vx2dlApp() : cwd(dir.path()), locale("LC_ALL", "C") {}

  int run(const std::vector<std::string>& arguments) {
    // Clears the previous run's text so each comparison sees one run only.
    out.str("");
    TVX2DownloaderApp app(out);
    // The handler never sets cancel, so the protocol's waits are neither slept nor cancelled and a
    // run takes no real pause.
    app.Downloader().OnWait = [](TVX2Downloader&, std::uint32_t, bool&) {};
    return app.Run(arguments);
  }
  bool startBoard(V2BoardOptions options = {}, FaultOptions faults = {},
                  const char* port = "VEXA_COM2") {
    // The old port variable is restored before the old board is destroyed by the assignment below.
    env.reset();
    board = std::make_unique<V2Board>(std::move(options), faults);
    // On failure env stays empty, so no variable points at a board that did not start.
    if (!board->start()) return false;
    // The port name lets a test put the board behind VEXA_COM3 for option -3.
    env = std::make_unique<ScopedEnv>(port, board->path());
    return true;
  }
  std::string vmcFile() const {
    // 64 byte values and 32 word values, which the download reports as 128 bytes of user program
    // code.
    return vmcText(sequence(64, 1, 5, 256), sequence(32, 9, 777, 65536));
  }

  TempDir dir;
  ScopedCwd cwd;
  ScopedEnv locale;
  std::ostringstream out;
  std::unique_ptr<V2Board> board;
  std::unique_ptr<ScopedEnv> env;
};

// GTEST_SKIP returns from the test body, so a skip inside a case loop also ends the remaining
// cases.
#define START_BOARD(...) \
  if (!startBoard(__VA_ARGS__)) GTEST_SKIP() << "no pseudo-terminal can be opened here"

TEST_F(Vx2dlApp, UsageInTheChosenLanguage) {
  // With no command, usage is printed in the locale's language unless an option picks one. The
  // last language option wins, and a port option alone still prints usage.
  struct Case {
    std::vector<std::string> arguments;
    const char* locale;
    unsigned char language;
  } const cases[] = {
      {{}, "C", kEnglish},
      {{}, "de_DE.UTF-8", kGerman},
      {{"-DE", "-EN"}, "de_DE", kEnglish},
      {{"-EN", "-DE"}, "C", kGerman},
      {{"-2"}, "C", kEnglish},
  };
  for (const Case& c : cases) {
    // Overrides the fixture's LC_ALL for this case only.
    ScopedEnv language("LC_ALL", c.locale);
    EXPECT_EQ(run(c.arguments), kExitOk);
    EXPECT_EQ(out.str(), kBannerText + usageText(c.language) + "\n");
  }
}

TEST_F(Vx2dlApp, InfoPrintsTheThreeReplies) {
  V2BoardOptions options;
  // The explicit length keeps the embedded NUL, which the literal alone would cut off. The
  // expected text checks that the reply is printed byte for byte.
  options.info2Reply = std::string("S\0N", 3);
  struct Case {
    std::vector<std::string> arguments;
    const char* port;
    std::string before;
  } const cases[] = {
      {{"info"}, "VEXA_COM2", ""},
      {{"-5", "info"}, "VEXA_COM2", "Invalid option: -5\n"},
      {{"info", "extra"}, "VEXA_COM2", ""},
      {{"-x", "-DE", "-3", "info"}, "VEXA_COM3", "Ungueltige Option: -x\n"},
  };
  for (const Case& c : cases) {
    // A fresh board per case keeps the recorded events to this run.
    START_BOARD(options, {}, c.port);
    EXPECT_EQ(run(c.arguments), kExitOk);
    EXPECT_EQ(out.str(),
              kBannerText + c.before + "  VX2 HOST  " + std::string("S\0N", 3) + "  OS 1.00\n");
    EXPECT_EQ(board->recording().events(),
              (std::vector<std::string>{"identify", "info2", "info1"}));
  }
}

// A path that does not exist is reported once, as error code 2, and ends the run as a failed
// transfer.
TEST_F(Vx2dlApp, InfoOnAPortThatCannotOpenFailsOnce) {
  ScopedEnv device("VEXA_COM2", "/nonexistent/tty");
  EXPECT_EQ(run({"info"}), kExitTransferFailed);
  const std::string error = "Could not open COM2 - error code 2 (/nonexistent/tty: not present)\n";
  EXPECT_EQ(out.str(), kBannerText + error);
}

// A port another program holds, by flock or by a lock file, is refused
// before anything is sent.
TEST_F(Vx2dlApp, InfoOnAPortHeldElsewhereSendsNothing) {
  START_BOARD(V2BoardOptions{}, {}, "VEXA_COM3");
  const std::string refused =
      "Could not open COM3 - error code 16 (" + board->path() + ": in use)\n";
  // flock locks belong to the open file description, so this second descriptor in the same process
  // still conflicts with the app's own open.
  const int other = ::open(board->path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(run({"-3", "info"}), kExitTransferFailed);
  EXPECT_EQ(out.str(), kBannerText + refused);
  ::close(other);

  TempDir locks;
  ScopedEnv lockDir("VEXA_LOCK_DIR", locks.path().string());
  // The lock file holds this test process's pid, which is alive, so it counts as held.
  const std::string lockFile =
      locks.write("LCK.." + std::filesystem::path(board->path()).filename().string(),
                  std::to_string(::getpid()) + "\n");
  EXPECT_EQ(run({"-3", "info"}), kExitTransferFailed);
  EXPECT_EQ(out.str(), kBannerText + refused);
  // The recording covers both refused runs, so neither sent a byte.
  EXPECT_TRUE(board->recording().received().empty());

  std::filesystem::remove(lockFile);
  // With the lock file gone, the same run succeeds.
  EXPECT_EQ(run({"-3", "info"}), kExitOk);
}

TEST_F(Vx2dlApp, ProgramFileIsFoundWithOrWithoutExtension) {
  // A bare name tries .vmc before .hex, and an existing exact name wins over both. A name that
  // already has another extension is not extended. A backslash is not a path separator, a
  // directory never resolves, and an empty argument resolves to nothing.
  struct Case {
    std::vector<std::pair<std::string, std::string>> files;
    std::string argument;
    std::string resolved;
  } const cases[] = {
      {{{"prog.vmc", "v"}, {"prog.hex", "h"}}, "prog", "prog.vmc"},
      {{{"prog.hex", "h"}}, "prog", "prog.hex"},
      {{{"prog", "p"}, {"prog.vmc", "v"}}, "prog", "prog"},
      {{{"prog.hex", "h"}}, "prog.txt", ""},
      {{{"prog.txt.vmc", "v"}}, "prog.txt", ""},
      {{{"a.d/prog.vmc", "v"}}, "a.d/prog", "a.d/prog.vmc"},
      {{{"a.d/prog.vmc", "v"}}, "a.d\\prog", ""},
      {{{"sub.vmc/x", "v"}}, "sub", ""},  // a directory is no program file
      {{{".vmc", "v"}}, "", ""},
  };
  for (const Case& c : cases) {
    TempDir scratch;
    ScopedCwd here(scratch.path());
    for (const auto& [name, content] : c.files) {
      // Creates parent directories such as a.d or sub.vmc before the file is written into them.
      std::filesystem::create_directories(std::filesystem::path(name).parent_path().empty()
                                              ? scratch.path()
                                              : scratch.path() /
                                                    std::filesystem::path(name).parent_path());
      scratch.write(name, content);
    }
    EXPECT_EQ(ResolveProgramFile(c.argument), c.resolved) << c.argument;
  }
}

TEST_F(Vx2dlApp, DownloadPrintsMessagesAndDots) {
  // One record padded with 0xFF, then the end mark.
  std::vector<std::uint8_t> hexImage = {0x12, 0x34, 3, 1, 2, 3};
  // Header 3 bytes plus data 3 bytes plus 29 bytes of padding gives a 35-byte record. The 2-byte
  // end mark makes 37.
  hexImage.resize(37, 0xFF);
  struct Case {
    std::string file, content;
    std::vector<std::string> arguments;
    std::string output, event;
    std::vector<std::uint8_t> image;
  } const cases[] = {
      {"prog.vmc",
       vmcFile(),
       {"prog"},
       "Loading IDE format file: prog.vmc\n"
       "The flash is being erased...\n"
       "Sending 128 bytes user program code\n"
       "......OK\n",
       "program-vmc",
       testing::vmcImage(sequence(64, 1, 5, 256), sequence(32, 9, 777, 65536))},
      {"prog.hex",
       hexDataLine(0x1234, {1, 2, 3}) + "\n:00000001FF\n",
       {"-DE", "prog"},
       "Lade im INTEL HEX Format: prog.hex\n"
       "Flash Speicher wird geloescht...\n"
       "Uebertrage 34 Bytes Anwenderprogrammcode\n"
       "...OK\n",
       "program-hex",
       hexImage},
  };
  for (const Case& c : cases) {
    TempDir scratch;
    ScopedCwd here(scratch.path());
    scratch.write(c.file, c.content);
    START_BOARD();
    EXPECT_EQ(run(c.arguments), kExitOk);
    EXPECT_EQ(out.str(), kBannerText + c.output);
    // Waits up to 2 s for the board to record the event before its image is read.
    ASSERT_TRUE(board->recording().waitForEvent(c.event, 2s));
    EXPECT_EQ(board->recording().image("program"), c.image) << c.file;
  }
}

TEST_F(Vx2dlApp, ExitCodesOfFailures) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> arguments;
    FaultKind fault;
    int exitCode;
    std::string output;
  };
  const Case cases[] = {
      {{}, {"prog.txt"}, FaultKind::None, kExitFileError, "File not found: prog.txt\n"},
      {{}, {"-DE", "prog"}, FaultKind::None, kExitFileError, "Datei nicht gefunden: prog\n"},
      {{{"bad.vmc", "VX2VMC\n33\n"}},
       {"bad"},
       FaultKind::None,
       kExitFileError,
       "Loading IDE format file: bad.vmc\nInvalid number of constant bytes in VMC file: 33\n"},
      {{{"empty.hex", ":00000001FF\n"}},
       {"empty.hex"},
       FaultKind::None,
       kExitFileError,
       "Loading IHEX format file: empty.hex\nFile is empty: empty.hex\n"},
      {{{"p.vmc", vmcFile()}},
       {"p"},
       FaultKind::NoAnswer,
       kExitTransferFailed,
       "Loading IDE format file: p.vmc\nThe flash is being erased...\nNo answer, check connection "
       "cable\n"},
      {{}, {"zap-os"}, FaultKind::None, kExitTransferFailed, "File not found: boot.hex\n"},
      {{{"boot.hex", hexDataLine(0, {1}) + "\n:00000001FF\n"}},
       {"zap-os"},
       FaultKind::None,
       kExitTransferFailed,
       "File not found: os.hex\n"},
      {{{"boot.hex", hexDataLine(0, {1}) + "\n:00000001FF\n"}, {"os.hex", "\n"}},
       {"-DE", "zap-os"},
       FaultKind::None,
       kExitFileError,
       "Formatfehler: os.hex Zeile 1 zu kurz\n"},
  };
  for (const Case& c : cases) {
    TempDir scratch;
    ScopedCwd here(scratch.path());
    for (const auto& [name, content] : c.files) scratch.write(name, content);
    // Only the fault kind varies here; both numeric fields are 0.
    START_BOARD(V2BoardOptions{}, FaultOptions{c.fault, 0, 0});
    EXPECT_EQ(run(c.arguments), c.exitCode) << c.arguments.back();
    EXPECT_EQ(out.str(), kBannerText + c.output);
    // Nothing reached the board unless a transfer was tried.
    if (c.exitCode == kExitFileError) {
      EXPECT_TRUE(board->recording().received().empty());
    }
  }
}

// Written once by `objcopy -I binary -O ihex firmware.bin objcopy16.hex` (16-byte records, CR LF)
// and `srec_cat firmware.bin -binary -o srec32.hex -intel -obs 32` (32-byte records, LF).
std::string fixture(const std::string& name) {
  // VX2DL_FIXTURES is the fixture directory given at build time. A missing file reads as empty,
  // which the size assertion on firmware.bin catches.
  std::ifstream file(std::string(VX2DL_FIXTURES) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The 35-byte records of the binary in records of `size` bytes from address 0, and the end mark.
Bytes records(const std::string& binary, std::size_t size) {
  Bytes image;
  for (std::size_t at = 0; at < binary.size(); at += size) {
    const std::size_t n = std::min(size, binary.size() - at);
    image.insert(image.end(), {static_cast<std::uint8_t>(at >> 8), static_cast<std::uint8_t>(at),
                               static_cast<std::uint8_t>(n)});
    image.insert(image.end(), binary.begin() + at, binary.begin() + at + n);
    image.resize(image.size() + 32 - n, 0xFF);
  }
  image.insert(image.end(), {0xFF, 0xFF});
  return image;
}

TEST_F(Vx2dlApp, FilesOfOtherToolsArriveByteForByte) {
  // The test depends on this size: 300 = 9 × 32 + 12.
  const std::string binary = fixture("firmware.bin");
  ASSERT_EQ(binary.size(), 300u);
  for (auto [file, size] : {std::pair{"objcopy16.hex", 16}, std::pair{"srec32.hex", 32}}) {
    // Overwrites the same prog.hex in the fixture's directory on each pass.
    dir.write("prog.hex", fixture(file));
    START_BOARD();
    EXPECT_EQ(run({"prog.hex"}), kExitOk) << out.str();
    ASSERT_TRUE(board->recording().waitForEvent("program-hex", 2s)) << file;
    EXPECT_EQ(board->recording().image("program"), records(binary, size)) << file;
  }
  V2BoardOptions options;
  options.mode = V2Mode::Boot;
  options.bootSize = 320;
  // The bootloader arrives as its raw bytes padded with 0xFF to bootSize: 300 bytes become 320 =
  // 10 × 32. The OS arrives as 35-byte records.
  START_BOARD(options);
  // The 32-byte srec records serve as bootloader, which accepts only consecutive 32-byte records,
  // while the 16-byte ones serve as OS.
  dir.write("boot.hex", fixture("srec32.hex"));
  dir.write("os.hex", fixture("objcopy16.hex"));
  EXPECT_EQ(run({"zap-os"}), kExitOk) << out.str();
  ASSERT_TRUE(board->recording().waitForEvent("os-complete", 2s));
  Bytes boot(binary.begin(), binary.end());
  boot.resize(320, 0xFF);
  EXPECT_EQ(board->recording().image("boot"), boot);
  EXPECT_EQ(board->recording().image("os"), records(binary, 16));
}

// Each refused file ends the run with its message before the port is opened.
TEST_F(Vx2dlApp, FilesThatCannotBeSentExactlyNeverReachTheBoard) {
  const std::string objcopy = fixture("objcopy16.hex"), srec = fixture("srec32.hex");
  // The objcopy text up to, but without, its end-of-file record.
  const std::string cut = objcopy.substr(0, objcopy.find(":00000001FF"));
  const std::string end = ":00000001FF\n";
  std::string vmc = vmcFile();
  // Replaces the first "64" in the VMC text with "32", so the counts promise fewer numbers than
  // the file holds.
  vmc.replace(vmc.find("64"), 2, "32");
  struct Case {
    std::string file, content, error;
  } const cases[] = {
      {"p.hex", cut, "Format error: p.hex has no end-of-file record"},
      {"p.hex", ":020000000102FC\n" + end, "Format error: p.hex line 1 has a wrong checksum"},
      {"p.hex", hexDataLine(0, Bytes(33, 1)) + "\n" + end,
       "Format error: p.hex line 1 does not contain valid data: 33 bytes in one record, at most 32 "
       "are supported"},
      {"p.hex", hexDataLine(0, {1}) + "\n:0400000500000000F7\n" + end,
       "Format error: p.hex line 2 does not contain valid data: record type 5 is not supported"},
      {"p.hex", ":020000040001F9\n" + end, "Format error: p.hex line 1: address above 0xFFFF"},
      {"p.hex", hexDataLine(0xFFF0, Bytes(17, 1)) + "\n" + end,
       "Format error: p.hex line 1: address above 0xFFFF"},
      {"p.hex", hexDataLine(0xFFFF, {1}) + "\n" + end,
       "Format error: p.hex line 1: a record at address 0xFFFF would read as the end mark"},
      {"boot.hex", objcopy,
       "Format error: boot.hex line 2: bootloader records must hold 32 bytes each, one after the "
       "other"},
      {"boot.hex", srec.substr(0, srec.find(":0C")),
       "Format error: boot.hex has no end-of-file record"},
      {"os.hex", cut, "Format error: os.hex has no end-of-file record"},
      {"p.vmc", "VX2VMC\n0\n16\n0xFF 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\n",
       "Invalid character in VMC file: p.vmc line 4"},
      {"p.vmc", "VX2VMC\n0\n16\n22.0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\n",
       "Invalid character in VMC file: p.vmc line 4"},
      {"p.vmc", vmc, "More numbers in VMC file than its counts give: p.vmc line 8"},
  };
  for (const Case& c : cases) {
    TempDir scratch;
    ScopedCwd here(scratch.path());
    // Valid firmware files are written first, so each case breaks only the one file it overwrites.
    scratch.write("boot.hex", srec);
    scratch.write("os.hex", objcopy);
    scratch.write(c.file, c.content);
    START_BOARD();
    // Files named p.* are run as a program. boot.hex and os.hex are run through zap-os, which
    // prints no loading line before refusing.
    const bool program = c.file[0] == 'p';
    EXPECT_EQ(run({program ? c.file : "zap-os"}), kExitFileError) << c.error;
    const std::string loading = !program            ? ""
                                : c.file == "p.vmc" ? "Loading IDE format file: p.vmc\n"
                                                    : "Loading IHEX format file: p.hex\n";
    EXPECT_EQ(out.str(), kBannerText + loading + c.error + "\n");
    EXPECT_TRUE(board->recording().received().empty()) << c.error;
  }
}

TEST_F(Vx2dlApp, ZapOSFromTheCurrentDirectory) {
  V2BoardOptions options;
  options.mode = V2Mode::Boot;
  options.bootSize = 32;
  START_BOARD(options);
  // The 20-byte bootloader is padded to bootSize 32. The OS has records of 32 and 1 bytes,
  // reported as 2 × 32 + 2 = 66 bytes.
  dir.write("boot.hex", hexDataLine(0, std::vector<std::uint8_t>(20, 0x11)) + "\n:00000001FF\n");
  dir.write("os.hex", hexDataLine(0, std::vector<std::uint8_t>(32, 0x22)) + "\n" +
                          hexDataLine(32, {0x33}) + "\n:00000001FF\n");
  EXPECT_EQ(run({"zap-os"}), kExitOk);
  EXPECT_EQ(out.str(), kBannerText +
                           "Trying to connect to the Vexa II unit...\n"
                           "Sending 32 bytes bootloader code\n"
                           "...OK\n"
                           "The flash is being erased...\n"
                           "Sending 66 bytes OS code\n"
                           "....OK\n");
  ASSERT_TRUE(board->recording().waitForEvent("os-complete", 2s));
  // Two 35-byte records plus the 2-byte end mark.
  EXPECT_EQ(board->recording().image("os").size(), 72u);
}

}  // namespace
}  // namespace vexa::vx2dl
