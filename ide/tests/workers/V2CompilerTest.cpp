/*
 * Tests for TV2Compiler: each test builds a compiler whose callbacks fill a TProjectSide with
 * module texts and a record of every event, lets the worker thread run, and checks states, module
 * messages, output files, dialogs and download texts. Work queued for the main thread goes through
 * a TCountingInvoker over a TManualInvoker, so it runs only when a test pumps; WaitIdle pumps
 * until the worker has reported idle a given number of times. The tests use the real compiler
 * library, an emulated board on a pseudo-terminal, and a fake library that can be made to fail or
 * to record overlapping calls.
 */
#include "model/workers/V2Compiler.h"

#include "FakeDialogs.h"
#include "FakeVx2Comp.h"
#include "V2Programs.h"
#include "model/core/TextCodec.h"
#include "model/workers/MainThreadInvoker.h"

#include "boardemu/V2Board.h"
#include "vexa/platform/Clock.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

// Readable QStrings in failure messages.
void PrintTo(const QString& Text, std::ostream* Out) { *Out << '"' << Text.toStdString() << '"'; }

namespace vexa::ide {
namespace {

using namespace std::chrono_literals;

using test::kDisplay;
using test::kMain;
using test::kMotor;
// The second line "int a b;" is a syntax error, so the first module's message starts with "motor
// (2) :".
const char* const kMotorBroken =
    "int speed;\n"
    "int a b;\n";

// Counts what was queued, so a test knows a call waits in the queue.
class TCountingInvoker final : public IMainThreadInvoker {
 public:
  explicit TCountingInvoker(std::shared_ptr<IMainThreadInvoker> Inner) : inner_(std::move(Inner)) {}
  // Counts before forwarding, so a test that polls the counter sees the task at once, even though
  // the task only runs when the manual invoker is pumped.
  void Queue(std::function<void()> Task) override {
    queued.fetch_add(1);
    inner_->Queue(std::move(Task));
  }
  bool IsMainThread() const override { return inner_->IsMainThread(); }
  // Atomic because the worker thread queues while the test thread reads the count.
  std::atomic<int> queued{0};

 private:
  std::shared_ptr<IMainThreadInvoker> inner_;
};

// The project's side of the worker: module texts and what the events told.
// Main thread only.
struct TProjectSide {
  QStringList names;
  // Looked up by the module name the compiler asks for; a name missing here leaves the request
  // unanswered and not Valid.
  std::map<QString, QByteArray> sources;  // the bytes handed to the compiler
  // State values as ints in arrival order; the initial idle report is the first 0, a finished
  // build shows up as 1, 2, 3, 4 followed by a closing 0.
  std::vector<int> states;
  QStringList statusTexts;
  QStringList compiled;
  QStringList moduleMessages;
  std::map<QString, int> errorCounts;
  std::map<QString, std::vector<std::uint8_t>> lineInfos;
  QList<Ref<IVexaMessage>> buildMessages;
  // Counts Idle reports; WaitIdle compares it with the number of idles a test expects, including
  // the one from construction.
  int idles = 0;

  void Bind(TV2Compiler& Compiler) {
    Compiler.OnGetModuleList = [this](QStringList& List) { List = names; };
    Compiler.OnGetModuleSource = [this](TModuleInfoRec& Info) {
      auto it = sources.find(Info.Name);
      if (it == sources.end()) return;
      Info.Source = it->second;
      // LineCount is the number of '\n' bytes, so "int x;\n" counts as one line and text without a
      // closing newline loses its last line.
      Info.LineCount = int(it->second.count('\n'));
      Info.Valid = true;
    };
    Compiler.OnModuleCompiled = [this](TModuleInfoRec& Info) {
      compiled << Info.Name;
      moduleMessages << Info.Messages;
      errorCounts[Info.Name] = Info.ErrorCount;
      lineInfos[Info.Name] = Info.LineInfos;
    };
    // Status texts are collected separately so download tests can compare the texts in order.
    Compiler.OnStateChange = [this](TV2Compiler&, TV2Compiler::TState State, const QString& Text) {
      states.push_back(static_cast<int>(State));
      if (State == TV2Compiler::TState::Status) statusTexts << Text;
      if (State == TV2Compiler::TState::Idle) ++idles;
    };
  }

  // The states since the index From.
  std::vector<int> StatesFrom(std::size_t From) const {
    // From is clamped to the size, so an index past the end gives an empty vector rather than an
    // invalid range.
    return {states.begin() + std::ptrdiff_t(std::min(From, states.size())), states.end()};
  }
};

class V2CompilerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  // Tests that use the fake library pass its function table; the others leave Functions at its
  // default. Clock defaults to null unless a download test supplies a stepping one.
  std::unique_ptr<TV2Compiler> MakeCompiler(TProjectSide& Side,
                                            const TVx2CompFunctions& Functions = {},
                                            platform::Clock* Clock = nullptr) {
    TV2Compiler::TSeams seams;
    seams.Functions = Functions;
    seams.Clock = Clock;
    seams.Invoker = invoker_;
    seams.Dialogs = dialogs_;
    // Captures Side by reference, so Side must outlive the compiler it is bound to.
    seams.MessageSink = [&Side](const QList<Ref<IVexaMessage>>& Messages) {
      Side.buildMessages << Messages;
    };
    auto compiler = std::make_unique<TV2Compiler>(QStringLiteral("demo"), std::move(seams));
    // Binding after construction still catches the first idle report, because that report only
    // runs when the test pumps the manual invoker.
    Side.Bind(*compiler);
    return compiler;
  }

  // Pumps the main thread's side until the worker has reported idle Count times.
  bool WaitIdle(TProjectSide& Side, int Count) {
    // Gives up after ten seconds and returns false, which the tests turn into an assertion
    // failure.
    return manual_->PumpUntil([&] { return Side.idles >= Count; }, 10s);
  }

  static void SetThreeModules(TProjectSide& Side, const char* Motor = kMotor) {
    Side.names = {"motor", "display", "main"};
    Side.sources = {{"motor", QByteArray(Motor)},
                    {"display", QByteArray(kDisplay)},
                    {"main", QByteArray(kMain)}};
  }

  QString Base(const QString& Name = QStringLiteral("demo")) const { return dir_.filePath(Name); }

  static QByteArray Contents(const QString& Path) {
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir dir_;
  // Declared before invoker_, since members are initialised in declaration order and invoker_
  // wraps this one.
  std::shared_ptr<TManualInvoker> manual_ = std::make_shared<TManualInvoker>();
  std::shared_ptr<TCountingInvoker> invoker_ = std::make_shared<TCountingInvoker>(manual_);
  std::shared_ptr<test::TFakeDialogs> dialogs_ = std::make_shared<test::TFakeDialogs>();
};

TEST_F(V2CompilerTest, ThreeModuleProjectBuildsThroughTheWorker) {
  TProjectSide side;
  SetThreeModules(side);
  auto compiler = MakeCompiler(side);
  // The first idle is the worker's report from startup; the build's own idle is the second.
  ASSERT_TRUE(WaitIdle(side, 1));
  compiler->Build(Base());
  ASSERT_TRUE(WaitIdle(side, 2));

  // Idle, the four build steps, then Idle again; Built is the fourth step, state 4.
  EXPECT_EQ(side.states, (std::vector<int>{0, 1, 2, 3, 4, 0}));
  EXPECT_EQ(side.compiled, (QStringList{"motor", "display", "main"}));
  EXPECT_EQ(side.moduleMessages, (QStringList{"motor : OK", "display : OK", "main : OK"}));
  for (const QString& name : side.names) EXPECT_EQ(side.errorCounts[name], 0) << name.toStdString();
  ASSERT_EQ(side.lineInfos["main"].size(), 4u);
  // Entry 1 of main's four line flags must be marked as code.
  EXPECT_TRUE(side.lineInfos["main"][1] & VX2COMP_LINE_CODE);
  EXPECT_GT(QFileInfo(Base() + ".vmc").size(), 0);
  EXPECT_GT(QFileInfo(Base() + ".dbg").size(), 0);
  ASSERT_FALSE(side.buildMessages.isEmpty());
  for (const auto& message : side.buildMessages)
    EXPECT_EQ(message->GetKind(), TMessageKind::Information) << message->GetText().toStdString();
  EXPECT_TRUE(dialogs_->calls.empty());
}

// A Windows-1252 module file builds in the IDE to the image the compiler
// makes reading the file itself, as the console compiler does: the bytes of
// "€" and "Ÿ" reach the string constant.
TEST_F(V2CompilerTest, AWindows1252ModuleBuildsToTheImageOfItsFile) {
  const QString path = Base("euro.v2");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes 0x80 and 0x9F are invalid as UTF-8, which is why DecodeText falls back to
    // Windows-1252 and shows them as "€" and "Ÿ".
    file.write("string s;\nthread main {\n  s = \"\x80 \x9F\";\n}\n");
  }
  const TDecodedText decoded = DecodeText(Contents(path));
  ASSERT_EQ(decoded.Format.Encoding, TTextEncoding::Windows1252);
  ASSERT_TRUE(decoded.Text.contains(QString::fromUtf8("\"€ Ÿ\"")));

  TProjectSide side;
  side.names = {"euro"};
  // Re-encoded without a BOM, so the compiler gets exactly the bytes that were written to the
  // file.
  side.sources = {{"euro", EncodeWithoutBom(decoded.Text, decoded.Format.Encoding)}};
  auto compiler = MakeCompiler(side);
  compiler->Build(Base());
  ASSERT_TRUE(WaitIdle(side, 2));
  EXPECT_EQ(side.moduleMessages, QStringList{"euro : OK"});
  const QByteArray built = Contents(Base() + ".vmc");
  // The image lists the constant's length and bytes as decimal numbers.
  EXPECT_TRUE(built.contains(" 3 128 32 159 ")) << built.toStdString();

  QTemporaryDir other;
  ASSERT_TRUE(other.isValid());
  // The second half builds the same file through the library directly, reading the file itself,
  // into another directory under the same base name, so the two .vmc images can be compared byte
  // for byte.
  const Vx2ProjectHandle project = openProject("demo");
  ASSERT_NE(project, 0);
  const QByteArray file = QFile::encodeName(path);
  ASSERT_EQ(addModule(project, "euro", file.constData(), VX2COMP_SOURCE_FILE), 1);
  std::array<char, 1024> messages{};
  ASSERT_NE(setMessageBuffer(project, messages.data(), std::uint32_t(messages.size())), 0);
  ASSERT_NE(beginBuild(project), 0);
  // The message buffer is printed if the result differs, showing what the library reported.
  EXPECT_EQ(compileModule(project, 1), -1) << messages.data();
  ASSERT_NE(finishBuild(project), 0);
  const QByteArray base = QFile::encodeName(QDir(other.path()).filePath("demo"));
  ASSERT_NE(writeOutputFile(project, base.constData()), 0);
  closeProject(project);
  const QByteArray reference = Contents(QDir(other.path()).filePath("demo.vmc"));
  ASSERT_FALSE(reference.isEmpty());
  EXPECT_EQ(built, reference);
}

TEST_F(V2CompilerTest, IdentifierServicesAnswerWhileTheWorkerWaits) {
  TProjectSide side;
  SetThreeModules(side);
  auto compiler = MakeCompiler(side);
  QStringList list{"old"};
  // Nothing registered yet: no module of that name.
  EXPECT_FALSE(compiler->GetCompletions("main", 2, "motor", list));
  // A failed lookup leaves the caller's list as it was.
  EXPECT_EQ(list, QStringList{"old"});
  compiler->Build(Base());
  ASSERT_TRUE(WaitIdle(side, 2));

  // Sorted, unlike the library's order.
  ASSERT_TRUE(compiler->GetCompletions("main", 2, "motor", list));
  EXPECT_EQ(list, (QStringList{"clamp (function)", "speed (variable)"}));
  EXPECT_FALSE(compiler->GetCompletions("main", 2, "nothing", list));
  // An unknown module name fails just like an unknown prefix.
  EXPECT_FALSE(compiler->GetCompletions("unknown", 2, "motor", list));

  int line = 0;
  QString module;
  ASSERT_TRUE(compiler->FindDefinition("main", 2, "motor.clamp", line, module));
  EXPECT_EQ(line, 2);
  EXPECT_EQ(module, "motor");
  EXPECT_FALSE(compiler->FindDefinition("main", 2, "nothing", line, module));

  QString fullName;
  ASSERT_TRUE(compiler->GetFullName("main", 2, "motor.speed", fullName));
  EXPECT_EQ(fullName, "motor.speed");
  EXPECT_FALSE(compiler->GetFullName("main", 2, "nothing", fullName));
  // A failed GetFullName clears the output string, unlike GetCompletions, which leaves its list
  // alone.
  EXPECT_EQ(fullName, QString());
}

TEST_F(V2CompilerTest, BuildAfterAnErrorWritesNothingThenTheFixedBuildMatchesAFreshOne) {
  TProjectSide side;
  SetThreeModules(side, kMotorBroken);
  auto compiler = MakeCompiler(side);
  ASSERT_TRUE(WaitIdle(side, 1));
  compiler->Build(Base());
  ASSERT_TRUE(WaitIdle(side, 2));

  // The later modules are compiled but the error of the first one stands.
  EXPECT_EQ(side.states, (std::vector<int>{0, 1, 2, 0}));
  EXPECT_EQ(side.compiled, (QStringList{"motor", "display", "main"}));
  EXPECT_GE(side.errorCounts["motor"], 1);
  EXPECT_TRUE(side.moduleMessages.value(0).startsWith("motor (2) :"))
      << side.moduleMessages.value(0).toStdString();
  // Neither output exists, since no earlier build in this directory left files behind.
  EXPECT_FALSE(QFileInfo::exists(Base() + ".vmc"));
  EXPECT_FALSE(QFileInfo::exists(Base() + ".dbg"));

  side.sources["motor"] = QByteArray(kMotor);
  const std::size_t before = side.states.size();
  compiler->Build(Base());
  ASSERT_TRUE(WaitIdle(side, 3));
  // The rebuild reports all four steps, so the error from the first build does not carry over.
  EXPECT_EQ(side.StatesFrom(before), (std::vector<int>{1, 2, 3, 4, 0}));
  const QByteArray rebuilt = Contents(Base() + ".dbg");
  ASSERT_FALSE(rebuilt.isEmpty());
  // The first compiler is destroyed before the fresh one is made, so two workers never share the
  // fixture's invoker.
  compiler.reset();

  QTemporaryDir other;
  ASSERT_TRUE(other.isValid());
  TProjectSide freshSide;
  SetThreeModules(freshSide);
  auto fresh = MakeCompiler(freshSide);
  // Same base name "demo" in another directory, so any name stored in the outputs is the same in
  // both builds.
  const QString freshBase = QDir(other.path()).filePath("demo");
  fresh->Build(freshBase);
  ASSERT_TRUE(WaitIdle(freshSide, 2));
  EXPECT_EQ(Contents(freshBase + ".dbg"), rebuilt);
  EXPECT_EQ(Contents(freshBase + ".vmc"), Contents(Base() + ".vmc"));
  EXPECT_TRUE(dialogs_->calls.empty());
}

// main refers to lampe.blinker but comes first in the list, so the name is still unknown when main
// compiles.
TEST_F(V2CompilerTest, AModuleListedBeforeTheOneItStartsReportsTheUnknownName) {
  TProjectSide side;
  side.names = {"main", "lampe"};
  side.sources = {
      {"main", "int n;\n\nthread main {\n  n = 0;\n  yield;\n  run lampe.blinker;\n}\n"},
      {"lampe", "thread blinker { sleep 500; }\n"}};
  auto compiler = MakeCompiler(side);
  // CompileModule compiles main and every later module, giving the same two messages that the full
  // build gives after it.
  compiler->CompileModule("main.v2");
  ASSERT_TRUE(WaitIdle(side, 2));
  compiler->Build(Base());
  ASSERT_TRUE(WaitIdle(side, 3));
  const QString unknown = "main (6) : unknown identifier \"blinker\"";
  EXPECT_EQ(side.moduleMessages, (QStringList{unknown, "lampe : OK", unknown, "lampe : OK"}));
  // The failed build hands no messages to the sink.
  EXPECT_TRUE(side.buildMessages.isEmpty());
}

TEST_F(V2CompilerTest, CompileModuleMarksThatModuleAndEveryLaterOne) {
  TProjectSide side;
  SetThreeModules(side);
  auto compiler = MakeCompiler(side);
  compiler->Build(Base());
  ASSERT_TRUE(WaitIdle(side, 2));

  // The module is found from the file name with the directory removed (both '/' and '\\'),
  // case-insensitively, with ".v2" or no extension; "nothing.v2" and a ".v2x" name compile nothing
  // but still end with an idle.
  const struct {
    const char* fileName;
    QStringList compiled;
  } cases[] = {
      {"display.v2", {"display", "main"}},
      {"/home/user/project/Display.V2", {"display", "main"}},
      {"C:\\Projekte\\MOTOR.v2", {"motor", "display", "main"}},
      {"main", {"main"}},
      {"nothing.v2", {}},
      {"display.v2x", {}},
  };
  // Starts from the idles already seen, so each case waits for exactly one more.
  int idles = side.idles;
  for (const auto& c : cases) {
    side.compiled.clear();
    compiler->CompileModule(QString::fromUtf8(c.fileName));
    ASSERT_TRUE(WaitIdle(side, ++idles)) << c.fileName;
    EXPECT_EQ(side.compiled, c.compiled) << c.fileName;
  }
}

TEST_F(V2CompilerTest, ARequestPostedWhileTheWorkerWorksIsAnsweredBeforeItWaits) {
  TProjectSide side;
  SetThreeModules(side);
  auto compiler = MakeCompiler(side);
  // Posted from an event, while the worker waits for it to return.
  auto onState = compiler->OnStateChange;
  compiler->OnStateChange = [&](TV2Compiler& Sender, TV2Compiler::TState State,
                                const QString& Text) {
    onState(Sender, State, Text);
    // Asking from inside the Built event makes the worker take the new request before it reports
    // idle.
    if (State == TV2Compiler::TState::Built) Sender.CompileModule("main.v2");
  };
  compiler->Build(Base());
  ASSERT_TRUE(WaitIdle(side, 2));
  // The posted compile's step 2 comes between Built and the single closing Idle.
  EXPECT_EQ(side.states, (std::vector<int>{0, 1, 2, 3, 4, 2, 0}));
  EXPECT_EQ(side.compiled, (QStringList{"motor", "display", "main", "main"}));
  // Nothing was left raised for another round.
  EXPECT_FALSE(manual_->PumpUntil([&] { return side.idles > 2; }, 200ms));
}

// The serial port COM7 is the device at Path while it lives.
class TPortDevice {
 public:
  // setenv with overwrite 1 replaces any value left by another test; the destructor removes it
  // again.
  explicit TPortDevice(const QString& Path) {
    ::setenv("VEXA_COM7", Path.toLocal8Bit().constData(), 1);
  }
  ~TPortDevice() { ::unsetenv("VEXA_COM7"); }
};

TEST_F(V2CompilerTest, DownloadRunsOnlyAfterACleanBuildAndNeverFromAnEmptyImage) {
  // Points COM7 at a path that does not exist, so every download attempt fails when the port is
  // opened.
  TPortDevice port(dir_.filePath("no-such-device"));
  const QString cannotOpen = QStringLiteral("Konnte die Schnittstelle COM7 nicht öffnen");
  {
    // Build and download together: the final step first, the download after it.
    TProjectSide side;
    SetThreeModules(side);
    auto compiler = MakeCompiler(side);
    ASSERT_TRUE(WaitIdle(side, 1));
    compiler->Build(Base());
    // Queued right behind the build; it runs only after the build's last step, 4, and reports a
    // single status, state 6.
    compiler->Download(7);
    ASSERT_TRUE(WaitIdle(side, 2));
    EXPECT_EQ(side.states, (std::vector<int>{0, 1, 2, 3, 4, 6, 0}));
    ASSERT_EQ(side.statusTexts.size(), 1);
    EXPECT_TRUE(side.statusTexts[0].startsWith(cannotOpen)) << side.statusTexts[0].toStdString();

    // A compile after the build leaves no image: nothing is sent, the port stays shut.
    compiler->CompileModule("main.v2");
    ASSERT_TRUE(WaitIdle(side, 3));
    compiler->Download(7);
    ASSERT_TRUE(WaitIdle(side, 4));
    EXPECT_EQ(side.statusTexts.value(1), QStringLiteral("Kein Programm zum Übertragen vorhanden!"));
  }
  {
    // After compile errors the download is dropped without a word.
    TProjectSide side;
    SetThreeModules(side, kMotorBroken);
    auto compiler = MakeCompiler(side);
    // A separate base name, so the broken build cannot see files from the first block.
    compiler->Build(Base("broken"));
    compiler->Download(7);
    ASSERT_TRUE(WaitIdle(side, 2));
    // From index 1, skipping the startup idle: no final steps and no status, so the download is
    // dropped.
    EXPECT_EQ(side.StatesFrom(1), (std::vector<int>{1, 2, 0}));
    EXPECT_TRUE(side.statusTexts.isEmpty());
  }
  EXPECT_TRUE(dialogs_->calls.empty());
}

// Sleeps cost nothing; every reading of the counter moves it on by 100 ms.
// Worker thread only.
class TSteppingClock final : public platform::Clock {
 public:
  // Each reading moves the counter on by 100 ms before returning it, so the first reading is 100;
  // plain members without locking, so only one thread may use the clock.
  std::uint32_t milliseconds() override { return now += 100; }
  void sleep(std::uint32_t ms) override { now += ms; }
  platform::LocalTime localTime() override { return {}; }

 private:
  std::uint32_t now = 0;
};

TEST_F(V2CompilerTest, DownloadSendsTheBuiltImageAndDestroyEndsAWaitingOneAtOnce) {
  using boardemu::FaultKind;
  const QString testing = QStringLiteral("Teste Verbindung zur Vexa Unit...");
  TSteppingClock clock;
  {
    boardemu::V2BoardOptions options;
    options.identifyReply = "VX2 HOST V1.00 !";
    boardemu::V2Board board(options);
    // Skipped where no pseudo-terminal is available, e.g. in a restricted sandbox.
    if (!board.start()) GTEST_SKIP() << "no pseudo-terminal can be opened here";
    TPortDevice port(QString::fromStdString(board.path()));
    TProjectSide side;
    SetThreeModules(side);
    auto compiler = MakeCompiler(side, {}, &clock);
    compiler->Build(Base());
    compiler->Download(7);
    ASSERT_TRUE(WaitIdle(side, 2));

    // One test text, 25 erase texts at 4 % steps (indices 1 to 25, the 100 % one at 25), and at
    // least one transfer text.
    ASSERT_GE(side.statusTexts.size(), 27);
    EXPECT_EQ(side.statusTexts.first(), testing);
    EXPECT_EQ(side.statusTexts[25],
              QStringLiteral("Lösche den Flash-Speicher der Vexa Unit (100 % fertig)"));
    EXPECT_EQ(side.statusTexts.last(),
              QStringLiteral("Übertrage Anwenderprogramm in die Vexa Unit (100 % fertig)"));
    EXPECT_EQ(side.states.back(), int(TV2Compiler::TState::Idle));
    // The recording may lag behind the worker's idle, so the test waits for the programming event.
    ASSERT_TRUE(board.recording().waitForEvent("program-vmc", 2s));
    EXPECT_GT(board.recording().image("program").size(), 8u);
  }
  {
    // A board that never answers, so the worker stays in its wait after the first status text.
    boardemu::V2Board board({}, {FaultKind::NoAnswer});
    if (!board.start()) GTEST_SKIP() << "no pseudo-terminal can be opened here";
    TPortDevice port(QString::fromStdString(board.path()));
    TProjectSide side;
    SetThreeModules(side);
    auto compiler = MakeCompiler(side, {}, &clock);
    compiler->Build(Base());
    compiler->Download(7);
    // The first status text shows the worker has reached the board and is waiting for its answer.
    ASSERT_TRUE(manual_->PumpUntil([&] { return !side.statusTexts.isEmpty(); }, 10s));
    // The worker now waits up to a second for the board's answer.
    const auto start = std::chrono::steady_clock::now();
    compiler.reset();
    // Destruction must end that wait at once rather than let it run out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 900ms);
    manual_->Pump();
    // Pumping after destruction adds no further text, such as a failure message.
    EXPECT_EQ(side.statusTexts, QStringList{testing});
  }
  EXPECT_TRUE(dialogs_->calls.empty());
}

class V2CompilerFakeTest : public V2CompilerTest {
 protected:
  void SetUp() override {
    V2CompilerTest::SetUp();
    // Completions arrive unsorted and separated by CRLF, so the services must split and sort them.
    fake_.completions = "b (variable)\r\na (variable)";
    fake_.defModule = fake_.defLine = 1;
    fake_.fullName = "m.x";
    side_.names = {"m", "n", "o"};
    // Three identical modules declaring x, enough for the fake to compile and answer lookups on
    // "n".
    for (const QString& name : side_.names) side_.sources[name] = "int x;\n";
  }
  test::TFakeVx2Comp fake_;
  TProjectSide side_;
};

TEST_F(V2CompilerFakeTest, DestroyingWhileACallIsQueuedReturnsAtOnceAndTheCallNeverRuns) {
  auto compiler = MakeCompiler(side_, test::TFakeVx2Comp::Functions());
  ASSERT_TRUE(WaitIdle(side_, 1));
  const int queued = invoker_->queued.load();
  compiler->Build(Base());
  // The worker now waits for its "working" report to run on the main thread.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  // Polls the counter instead of pumping, so the queued "working" report stays unrun while the
  // compiler is destroyed.
  while (invoker_->queued.load() == queued && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(1ms);
  ASSERT_EQ(invoker_->queued.load(), queued + 1);

  const auto start = std::chrono::steady_clock::now();
  compiler.reset();
  // Destruction must not wait for the queued task to be run.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  manual_->Pump();
  // Only the startup idle ever reached the project: the queued report was dropped.
  EXPECT_EQ(side_.states, std::vector<int>{0});
  // Nothing else was queued while the worker shut down.
  EXPECT_EQ(invoker_->queued.load(), queued + 1);
  EXPECT_TRUE(dialogs_->calls.empty());
}

TEST_F(V2CompilerFakeTest, NoTwoLibraryCallsOverlapWhileTheServicesHammerTheLock) {
  auto compiler = MakeCompiler(side_, test::TFakeVx2Comp::Functions());
  int answered = 0, refused = 0;
  // Runs all three identifier services from the main thread; each counts as answered or refused,
  // and refused means the worker held the library at that moment.
  auto hammer = [&] {
    QStringList list;
    int line = 0;
    QString text;
    for (bool ok : {compiler->GetCompletions("n", 1, "x", list),
                    compiler->FindDefinition("n", 1, "x", line, text),
                    compiler->GetFullName("n", 1, "x", text)})
      ++(ok ? answered : refused);
  };
  constexpr int kBuilds = 15;
  for (int build = 1; build <= kBuilds; ++build) {
    compiler->Build(Base());
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Keeps hammering and pumping until this build's idle arrives, so the services run throughout
    // the worker's work.
    while (side_.idles < build + 1 && std::chrono::steady_clock::now() < deadline) {
      hammer();
      manual_->Pump();
    }
    ASSERT_EQ(side_.idles, build + 1);
  }
  hammer();
  // The fake sets this flag if two library calls were ever in progress at the same time.
  EXPECT_FALSE(fake_.overlapped.load());
  // Every one of the builds must reach Built despite the competing calls.
  EXPECT_EQ(std::count(side_.states.begin(), side_.states.end(), int(TV2Compiler::TState::Built)),
            kBuilds);
  // Both answers came: "not now" while the worker worked, the library's otherwise.
  EXPECT_GT(refused, 0);
  EXPECT_GT(answered, 0);
  EXPECT_GT(fake_.identCalls.load(), 0);
}

// Outputs that cannot be written fail the build with a box naming both files
// and the reason, the same text last in the messages; the worker goes on.
TEST_F(V2CompilerFakeTest, OutputsThatCannotBeWrittenFailTheBuildAndTheWorkerGoesOn) {
  // Only the output write fails, with the errno set per case below.
  fake_.failing = "writeOutputFile";
  auto compiler = MakeCompiler(side_, test::TFakeVx2Comp::Functions());
  ASSERT_TRUE(WaitIdle(side_, 1));
  const struct {
    int error;
    const char* reason;
  } cases[] = {{ENOSPC, "kein Speicherplatz frei"},
               {EACCES, "keine Berechtigung"},
               {EROFS, "schreibgeschützt"},
               {EIO, "Fehler 5"}};
  int idles = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    fake_.failingErrno = c.error;
    side_.buildMessages.clear();
    const std::size_t from = side_.states.size();
    compiler->Build(Base());
    ASSERT_TRUE(WaitIdle(side_, ++idles));
    const QString text = QString::fromUtf8(
                             "Die Ausgabedateien \"%1.vmc\" und \"%1.dbg\" konnten nicht "
                             "geschrieben werden: %2")
                             .arg(Base(), QString::fromUtf8(c.reason));
    EXPECT_EQ(dialogs_->Texts(), QStringList{text});
    ASSERT_FALSE(side_.buildMessages.isEmpty());
    EXPECT_EQ(side_.buildMessages.last()->GetText(), text);
    EXPECT_EQ(side_.buildMessages.last()->GetKind(), TMessageKind::Error);
    // State 5 replaces Built, the fourth step, for a build whose outputs could not be written.
    EXPECT_EQ(side_.StatesFrom(from), (std::vector<int>{1, 2, 3, 5, 0}));
    // The worker thread keeps running after the failed write.
    EXPECT_FALSE(compiler->Finished());
    dialogs_->calls.clear();
  }
  fake_.failing.clear();
  compiler->Build(Base());
  ASSERT_TRUE(WaitIdle(side_, ++idles));
  // With the failure removed, the build reaches Built again just before its closing Idle.
  EXPECT_EQ(side_.states[side_.states.size() - 2], int(TV2Compiler::TState::Built));
  EXPECT_TRUE(dialogs_->calls.empty());
}

TEST_F(V2CompilerFakeTest, AFailedCallShowsItsBoxAndTheWorkerReportsIdle) {
  const struct {
    const char* failing;
    std::int32_t addModuleResult;
    QString box;
  } cases[] = {
      {"compileModule", 0, "dll function compileModule() failed"},
      {"removeAll", 0, "dll function removeAll() failed"},
      {"", -2,
       "internal error \"EV2DllException\": dll function addModule() failed - \"m\" is not a "
       "valid module name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    fake_.failing = c.failing;
    fake_.addModuleResult = c.addModuleResult;
    // A copy of the fixture's side, so each case starts with empty records.
    TProjectSide side = side_;
    auto compiler = MakeCompiler(side, test::TFakeVx2Comp::Functions());
    ASSERT_TRUE(WaitIdle(side, 1));
    compiler->Build(Base());
    ASSERT_TRUE(WaitIdle(side, 2));
    EXPECT_EQ(dialogs_->Texts(), QStringList{c.box});
    EXPECT_EQ(side.states.back(), int(TV2Compiler::TState::Idle));
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Polls since the worker may still be ending after its idle report.
    while (!compiler->Finished() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(1ms);
    // After a failed library call, the worker thread ends after reporting idle.
    EXPECT_TRUE(compiler->Finished());
    compiler.reset();
    dialogs_->calls.clear();
  }
  // A refused close is shown; the worker goes anyway.
  fake_.failing = "closeProject";
  fake_.addModuleResult = 0;
  // Destroying at once still closes the project, and the refused close shows its box.
  MakeCompiler(side_, test::TFakeVx2Comp::Functions()).reset();
  EXPECT_EQ(dialogs_->Texts(), QStringList{"dll function closeProject() failed"});
}

}  // namespace
}  // namespace vexa::ide
