/*
 * Compiles, downloads and simulates one module on a worker thread. The main thread drives it by
 * posting commands into requests_. Body waits for a request, applies it, and while the state is
 * Running steps the library, taking new commands between steps and refreshing watches at most
 * every 200 ms. All work that touches the module, project, views or dialogs is sent to the main
 * thread through kit_.Call and kit_.CallFor, which the worker waits for, or through kit_.Post. The
 * atomic state_ is shared by both threads, and each real change reaches the project through
 * Notify.
 */
#include "model/workers/Quorin.h"

#include "model/core/Dialogs.h"
#include "model/core/Services.h"
#include "model/core/TextCodec.h"
#include "model/libraries/VexaMessage.h"
#include "model/settings/Options.h"
#include "model/workers/SerialPorts.h"

#include "vexa/platform/SerialPort.h"

#include <QList>

#include <chrono>
#include <utility>

namespace vexa::ide {

namespace {

using namespace std::chrono_literals;

// Watches refresh at most this often while running. Waits and long pauses sleep in short rounds so
// that pause and stop commands still act in the meantime.
constexpr auto kRefreshInterval = 200ms;
constexpr auto kWaitRound = 50ms;
constexpr int kPauseSlice = 10;

TWorkerKit::TSeams KitSeams(TQuorinSeams& Seams) {
  // Without an invoker from the caller, calls go to the Qt main thread; tests pass their own.
  if (!Seams.Invoker) Seams.Invoker = std::make_shared<TQtMainThreadInvoker>();
  return {Seams.Invoker, Seams.Clock, Seams.Dialogs};
}

// What the compile fetches on the main thread.
struct TFetched {
  // Stays false when the module is gone or has no source, and the compile then ends in
  // NotCompiled.
  bool Valid = false;
  QByteArray Source;  // the bytes saving the program would write, without a BOM
  int LineCount = 0;
  // The download port comes from the options and is read on the main thread with the rest.
  int Port = 0;
};

}  // namespace

TQuorin::TQuorin(std::weak_ptr<IVexaModule> Module, std::weak_ptr<IVexaProject> Project,
                 TQuorinSeams Seams)
    : module_(std::move(Module)),
      project_(std::move(Project)),
      dialogs_(Seams.Dialogs),
      library_(std::make_unique<TVxBas32Library>(Seams.Functions)),
      kit_(KitSeams(Seams), QStringLiteral("Internal error in TQuorin.Execute()")) {
  // Start runs in the constructor body, after every member is initialised, so Body finds library_
  // made.
  kit_.Start([this](std::stop_token Stop) { Body(Stop); },
             [this] { SetState(TState::NotCompiled); });
}

TQuorin::~TQuorin() { Shutdown(); }

void TQuorin::Shutdown() {
  if (shutDown_) return;
  // shutDown_ makes a second call do nothing and stops Post and Refresh from queuing new work.
  shutDown_ = true;
  // The kit is stopped before library_ is reset, since Body and RefreshWatch both use the library.
  kit_.Stop();
  library_.reset();
}

IDialogs& TQuorin::DialogsToUse() { return dialogs_ ? *dialogs_ : Dialogs(); }

// Requests (main thread)

void TQuorin::Post(int Command) {
  if (shutDown_) return;
  // Post overwrites the pending command: Run followed by Pause before the worker takes them leaves
  // only Pause.
  requests_.Post([Command](TRequest& r) { r.Command = Command; });
}

void TQuorin::Compile() { Post(CommandCompile); }
void TQuorin::CompileAndDownload() { Post(CommandCompileAndDownload); }

bool TQuorin::CanCompile() {
  const TState state = State();
  return state == TState::NotCompiled || state == TState::Ready;
}

// Only a Ready program turns void. A running or paused one goes on, and Apply checks the state
// again before the next run.
void TQuorin::SourceChanged() { ChangeState(TState::Ready, TState::NotCompiled); }

bool TQuorin::CanClose() {
  const TState state = State();
  // The user is asked only while a program is paused or running. The stop is posted, and true
  // comes back without waiting for it.
  if (state != TState::Paused && state != TState::Running) return true;
  if (!DialogsToUse().Confirm(QStringLiteral(
          "Der Simulator ist aktiv, soll das laufende Programm abgebrochen werden?")))
    return false;
  Post(CommandStop);
  return true;
}

bool TQuorin::IsRunning() { return State() == TState::Running; }
bool TQuorin::IsPaused() { return State() == TState::Paused; }

bool TQuorin::CanRun() {
  const TState state = State();
  return state == TState::Ready || state == TState::Paused;
}

bool TQuorin::IsPausedAgain() { return IsPaused(); }
// Step into and step out are not offered: both answers are false and StepInto and StepOut do
// nothing.
bool TQuorin::CanStepInto() { return false; }
bool TQuorin::CanStepOver() { return CanRun(); }
bool TQuorin::CanStepOut() { return false; }
void TQuorin::Pause() { Post(CommandPause); }
void TQuorin::Stop() { Post(CommandStop); }
void TQuorin::Run() { Post(CommandRun); }

void TQuorin::RunToCursor(int, int Line) {
  // The line is stored before the command is posted, so the worker finds it when it applies the
  // run.
  cursorLine_.exchange(Line);
  Post(CommandRun);
}

void TQuorin::StepInto() {}
void TQuorin::StepOver() { Post(CommandStep); }
void TQuorin::StepOut() {}

void TQuorin::UpdateBreakpoints() {
  std::vector<int> lines;
  // The lines are gathered outside the lock; only the swap below holds it, the same lock
  // IsBreakpoint takes on the worker.
  if (Ref<IVexaModule> module = module_.lock()) {
    const int count = module->GetBreakpointCount();
    lines.reserve(std::max(count, 0));
    for (int i = 0; i < count; ++i) lines.push_back(module->GetBreakpoint(i));
  }
  std::lock_guard lock(breakpointsLock_);
  breakpointLines_ = std::move(lines);
}

void TQuorin::Refresh() {
  if (shutDown_) return;
  // Posts no command: the pass in Body that takes it applies CommandNone and ends with
  // RefreshWatches.
  requests_.Post([](TRequest& r) { r.Refresh = true; });
}

Ref<IVexaProject> TQuorin::GetProject() { return project_.lock(); }
bool TQuorin::IsRunningAgain() { return IsRunning(); }

// State

bool TQuorin::ChangeState(TState From, TState To) {
  TState expected = From;
  // The change happens only while the state is still From. It returns false when another thread
  // changed it meanwhile, for example SourceChanged during a run.
  return state_.compare_exchange_strong(expected, To, std::memory_order_acq_rel);
}

void TQuorin::SetState(TState State) {
  // Notify runs only on a real change, so setting the same state twice sends nothing.
  if (state_.exchange(State, std::memory_order_acq_rel) != State) Notify(State);
}

void TQuorin::Notify(TState State) {
  if (kit_.StopRequested()) return;
  // lastLine_ is read here on the worker, so the main thread is told the line at the moment of the
  // change, or -1 after an end.
  const int line = lastLine_;
  kit_.Call([project = project_, State, line] {
    Ref<IVexaProject> p = project.lock();
    if (!p) return;
    p->RunningChanged(State == TState::Paused || State == TState::Running);
    p->PausedAt(State == TState::Paused, 0, line);
  });
}

// Worker thread

void TQuorin::Body(std::stop_token Stop) {
  // Each wake handles one pass. The loop ends when Wait returns false.
  while (requests_.Wait(Stop)) {
    auto lastRefresh = kit_.Now();
    while (!Stop.stop_requested()) {
      TakeAndApply();
      // Once the state is no longer Running, the pass stops, so compiles and stops are applied
      // only once.
      if (State() != TState::Running) break;
      StepLoop();
      if (State() == TState::Running && kit_.Now() - lastRefresh >= kRefreshInterval) {
        RefreshWatches();
        lastRefresh = kit_.Now();
      }
    }
    if (Stop.stop_requested()) return;
    // A command that came meanwhile stays pending: a run the user asked for
    // once the program could run is never dropped (Apply ignores the ones
    // that mean nothing in this state).
    if (State() == TState::Ready) {
      // After an end, a stop or a compile, the program goes back to its start and the line is
      // cleared, so the next run starts from the beginning.
      library_->ResetProgram();
      lastLine_ = -1;
    }
    // Each pass ends with a refresh, so the views show the final values, or reset ones when
    // inactive.
    RefreshWatches();
  }
}

void TQuorin::TakeAndApply() {
  const int command = requests_.Take([](TRequest& r) {
    r.Refresh = false;
    // The command is replaced with CommandNone so that each one is applied only once.
    return std::exchange(r.Command, int(CommandNone));
  });
  Apply(command);
}

void TQuorin::Apply(int Command) {
  switch (Command) {
    case CommandCompile: RunCompile(false); break;
    case CommandCompileAndDownload: RunCompile(true); break;
    case CommandRun:
    case CommandStep: {
      // Only a compiled program runs: a source change may have made it void.
      TState state = State();
      if (state != TState::Ready && state != TState::Paused) {
        // A run that cannot start also drops its cursor line.
        cursorLine_.exchange(-1);  // no later run stops there
        break;
      }
      // Read by StepLoop after one line, to pause there again.
      singleStep_ = Command == CommandStep;
      // Starts from Ready or Paused. If the state changed since it was read, the exchange fails
      // and nothing is sent.
      if (ChangeState(state, TState::Running)) Notify(TState::Running);
      break;
    }
    case CommandPause:
      if (ChangeState(TState::Running, TState::Paused)) Notify(TState::Paused);
      break;
    case CommandStop:
      // Stop acts from either Running or Paused; the Ready state then makes Body reset the
      // program.
      if (ChangeState(TState::Running, TState::Ready) || ChangeState(TState::Paused, TState::Ready))
        Notify(TState::Ready);
      break;
    default: break;
  }
}

void TQuorin::RunCompile(bool Download) {
  SetState(TState::Compiling);
  // On the main thread, the message view is cleared and the source, line count and port are
  // gathered together.
  std::optional<TFetched> fetched = kit_.CallFor([module = module_] {
    if (MessageView) MessageView->Clear();
    TFetched f;
    f.Port = options::DownloadComBASIC;
    Ref<IVexaModule> m = module.lock();
    if (!m) return f;
    if (std::optional<TSourceText> text = m->GetSource()) {
      f.Valid = true;
      // A copy shared with no one: the worker thread frees it, and the
      // reference count of a shared copy would be dropped inside Qt.
      const QByteArray bytes = EncodeWithoutBom(text->Text, text->Encoding);
      f.Source = QByteArray(bytes.constData(), bytes.size());
      f.LineCount = text->LineCount;
    }
    return f;
  });
  // No result means the call was not made because the kit is stopping.
  if (kit_.StopRequested() || !fetched) return;
  if (!fetched->Valid || fetched->LineCount < 0) {
    SetState(TState::NotCompiled);
    return;
  }

  const TVxBas32Library::TCompileStatus compiled = library_->Compile(fetched->Source);
  TCompileResult result;
  result.Status = compiled.Status;
  result.ErrorCount = compiled.ErrorCount;
  if (result.Status == QUORIN_COMPILE_OK) {
    result.CodeLength = library_->CodeLength();
    result.SysCodeLength = library_->SysCodeLength();
    // Line infos are fetched for a clean compile and for one with errors; any other status leaves
    // them empty.
    result.LineInfos = library_->GetModuleLineInfos(fetched->LineCount);
  } else if (result.Status == QUORIN_COMPILE_ERRORS) {
    result.Messages = library_->MessageText();
    result.LineInfos = library_->GetModuleLineInfos(fetched->LineCount);
  }

  // Kept here because result is moved into the main-thread call.
  const int status = result.Status;
  kit_.Call([module = module_, project = project_, result = std::move(result)] {
    Ref<IVexaModule> m = module.lock();
    Ref<IVexaProject> p = project.lock();
    if (!m || !p) return;
    QList<Ref<IVexaMessage>> messages;
    if (result.Status == QUORIN_COMPILE_ERRORS) {
      messages = MakeModuleErrors(p, m, result.Messages);
    } else {
      messages << std::make_shared<TVexaModuleMessage>(
          p, false,
          QStringLiteral("OK - %1 Byte(s) Programmcode, %2 Byte(s) Systemcode")
              .arg(result.CodeLength)
              .arg(result.SysCodeLength),
          -1, m);
    }
    AddToMessageView(messages);
    // The module is told whether errors were found along with the line infos.
    m->SetLineInfos(result.ErrorCount > 0, result.LineInfos);
  });
  if (kit_.StopRequested()) return;

  if (status != QUORIN_COMPILE_OK) {
    SetState(TState::NotCompiled);
    return;
  }
  // A download follows only a clean compile; whatever its outcome, the state then becomes Ready.
  if (Download) {
    SetState(TState::Downloading);
    RunDownload(fetched->Port);
  }
  SetState(TState::Ready);
}

void TQuorin::PostMessage(bool IsError, QString Text) {
  // The text moves to the main thread: no copy stays here.
  kit_.Post([project = project_, IsError, Text = std::move(Text)] {
    Ref<IVexaProject> p = project.lock();
    if (!p) return;
    AddToMessageView({std::make_shared<TVexaMessage>(p, IsError, Text)});
  });
}

void TQuorin::RunDownload(int Port) {
  // The byte count reported is program code plus system code.
  const int length = library_->CodeLength() + library_->SysCodeLength();
  PostMessage(false, QStringLiteral("Übertrage %1 Byte(s) zur Vexa Unit...").arg(length));
  platform::SerialPort port;
  const std::string device = platform::serialDevicePath(Port);
  // A port that cannot be opened is only reported, and RunCompile still goes on to Ready.
  if (!port.open(device)) {
    PostMessage(true, CannotOpenText(QStringLiteral("COM%1").arg(Port), device, port.lastError()));
    return;
  }
  const std::int32_t r = library_->Download(port.nativeHandle());
  port.close();
  // Any answer of 0 or more counts as a success. A read failure gets its own text, and every other
  // failure shows its number.
  if (r >= 0)
    PostMessage(false, QStringLiteral("Anwenderprogramm fehlerfrei übertragen"));
  else if (r == QUORIN_DOWNLOAD_READ_FAILED)
    PostMessage(true, QStringLiteral("Keine Verbindung zur Vexa Unit (kein HOST Modus?)"));
  else
    PostMessage(true, QStringLiteral("Übertragung mit Fehler %1 abgebrochen").arg(r));
}

void TQuorin::StepLoop() {
  bool goOn = true;
  // Runs the program up to its next line. Input, output, wait and pause steps go on within the
  // same call, and a line step ends it.
  while (goOn && State() == TState::Running && !kit_.StopRequested()) {
    goOn = false;
    const auto [kind, value] = library_->Step();
    switch (kind) {
      case QUORIN_STEP_END:
        lastLine_ = -1;
        if (ChangeState(TState::Running, TState::Ready)) Notify(TState::Ready);
        return;
      case QUORIN_STEP_LINE:
      case QUORIN_STEP_LINE_FILE_CHANGED: lastLine_ = value; break;
      case QUORIN_STEP_INPUT: {
        const int preset = inputValue_;
        // The outer optional is empty when the call was not made because the kit is stopping; the
        // inner one is empty when the user cancelled, which pauses the program.
        std::optional<std::optional<int>> answer = kit_.CallFor([dialogs = dialogs_, preset] {
          return (dialogs ? *dialogs : Dialogs()).SimulatorInput(preset);
        });
        if (!answer) return;  // stopping
        if (!*answer) {
          if (ChangeState(TState::Running, TState::Paused)) Notify(TState::Paused);
          return;
        }
        // The answer is cut to 16 bits, so 70000 becomes 4464. It is also kept as the preset for
        // the next input box.
        inputValue_ = static_cast<std::int16_t>(**answer & 0xFFFF);
        library_->SetInputValue(inputValue_);
        goOn = true;
        break;
      }
      case QUORIN_STEP_OUTPUT: goOn = true; break;
      case QUORIN_STEP_WAIT:
        // A false Sleep means the kit is stopping. Otherwise, commands are taken each round so
        // that pause and stop act while the program waits.
        if (!kit_.Sleep(kWaitRound)) return;
        TakeAndApply();
        goOn = true;
        break;
      case QUORIN_STEP_PAUSE:
        LongPause(value);
        goOn = true;
        break;
      case QUORIN_STEP_ERROR: {
        // The library rolls the failing statement back: going on would
        // repeat the error forever. Report it once and pause on its line.
        QString text = value == 1   ? QStringLiteral("Division durch 0")
                       : value == 2 ? QStringLiteral("Ungültiger Zugriff auf das Vexa-EEPROM")
                                    : QStringLiteral("I'm panikkking!!!");
        PostMessage(true, std::move(text));
        // The cursor target is cleared so that a later run does not stop at it.
        cursorLine_.exchange(-1);
        if (ChangeState(TState::Running, TState::Paused)) Notify(TState::Paused);
        return;
      }
      default: break;
    }
  }
  if (State() != TState::Running) return;
  const int cursor = cursorLine_.load();
  if (singleStep_ || (cursor >= 0 && cursor == lastLine_) || IsBreakpoint(lastLine_)) {
    cursorLine_.exchange(-1);
    if (ChangeState(TState::Running, TState::Paused)) Notify(TState::Paused);
  }
}

void TQuorin::LongPause(int Duration) {
  // A 35 ms pause sleeps four 10 ms slices, until the clock passes the end. A pause or stop taken
  // in between ends it early.
  const auto end = kit_.Now() + std::chrono::milliseconds(Duration);
  while (kit_.Now() < end && State() == TState::Running) {
    if (!kit_.Sleep(std::chrono::milliseconds(kPauseSlice))) return;
    TakeAndApply();
  }
}

bool TQuorin::IsBreakpoint(int Line) {
  if (Line < 0) return false;
  std::lock_guard lock(breakpointsLock_);
  // Any match returns true; the order of the search does not change the answer.
  for (auto it = breakpointLines_.rbegin(); it != breakpointLines_.rend(); ++it)
    if (*it == Line) return true;
  return false;
}

void TQuorin::RefreshWatches() {
  if (kit_.StopRequested()) return;
  // Runs on the main thread while the worker waits, so the library is used by one thread at a
  // time.
  kit_.Call([this] {
    Ref<IVexaProject> p = project_.lock();
    if (!p) return;
    const TState state = State();
    const bool active = state == TState::Paused || state == TState::Running;
    for (int i = 0; i < p->GetWatchCount(); ++i)
      if (Ref<IVexaWatch> watch = p->GetWatch(i)) RefreshWatch(watch, active);
    if (WatchesView) WatchesView->RefreshAll();
  });
}

// Main thread, inside a call the worker waits for: the library is ours.
void TQuorin::RefreshWatch(const Ref<IVexaWatch>& Watch, bool Active) {
  // Watches are reset on every refresh while no program is active.
  if (!Active) Watch->Reset();
  // Index 0 means not yet mapped. A map code of 0 means the name is unknown, and the watch is
  // reset.
  if (Watch->GetIndex() == 0) {
    const std::uint32_t code = library_->MapSymbol(Watch->GetName());
    if (code == 0) {
      Watch->Reset();
      return;
    }
    Watch->SetIndex(int(code));
  }
  const std::uint32_t code = std::uint32_t(Watch->GetIndex());
  // Typed text is cleared before it is parsed, so a bad entry is reported only once.
  if (!Watch->GetTypeText().isEmpty()) {
    const QString text = Watch->GetTypeText().trimmed().toUpper();
    Watch->SetTypeText(QString());
    if (std::optional<std::int16_t> value = ParseBasicInteger(text)) {
      if (!library_->SetValue(code, *value))
        DialogsToUse().ShowError(
            QStringLiteral("Der neue Wert konnte nicht gesetzt werden!\r\nÜberprüfen Sie, dass der "
                           "neue Wert kompatibel zum Typ des Bezeichners ist."));
    } else {
      DialogsToUse().ShowError(QLatin1Char('"') + text +
                               QStringLiteral("\" ist kein gültiger Integerwert!"));
    }
  }
  // The value is read back after any write, so the watch shows what the library holds.
  Watch->SetIntValue(library_->GetValue(code));
}

}  // namespace vexa::ide
