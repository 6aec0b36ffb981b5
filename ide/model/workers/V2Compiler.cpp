/*
 * Runs a project's compiler library on a worker thread and finishes builds and downloads there.
 * Build, Download, RecompileAll and CompileModule only set flags in requests_. Body waits for
 * them, holds libraryLock_ for a whole busy phase, and lets Work run rounds: each round takes one
 * action, compiles at most one dirty module, finishes a build, and at the end may run a download.
 * Every IDE callback (module list, module source, compiled module, state change) goes through kit_
 * to the main thread. The editor queries at the end share libraryLock_ but only try it, so they
 * give up while the worker is busy.
 */
#include "model/workers/V2Compiler.h"

#include "model/core/Helpers.h"
#include "model/libraries/VexaMessage.h"
#include "model/workers/V2Download.h"

#include "vexa/platform/Clock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <utility>

namespace vexa::ide {

namespace {

using namespace std::chrono_literals;

// A library call that returned 0 inside the worker: its box shows the bare
// "dll function ...() failed" text.
class EInternalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// F's result; a refused library call becomes an internal error.
template <class F>
auto Internal(F&& Fn) {
  // Only EV2DllException is re-wrapped. Any other exception passes through unchanged to whoever
  // catches the worker's failures.
  try {
    return Fn();
  } catch (const EV2DllException& e) {
    throw EInternalError(e.what());
  }
}

QString FailureText(const std::exception& E) {
  // An internal error shows its own text. Any other exception is prefixed with its class name, so
  // the box tells which kind escaped the worker.
  if (dynamic_cast<const EInternalError*>(&E)) return QString::fromLocal8Bit(E.what());
  return QStringLiteral("internal error \"") + ExceptionClassName(E) + QStringLiteral("\": ") +
         QString::fromLocal8Bit(E.what());
}

// The box and message of outputs that could not be written.
QString OutputFailureText(const QString& BaseName, int Error) {
  QString reason;
  // Related errno values share one reason. 0 means the exception carried no code. Any other value
  // is shown as its number, so 42 gives "Fehler 42".
  switch (Error) {
    case ENOSPC:
    case EFBIG:
    case EDQUOT: reason = QStringLiteral("kein Speicherplatz frei"); break;
    case EACCES:
    case EPERM: reason = QStringLiteral("keine Berechtigung"); break;
    case EROFS: reason = QStringLiteral("schreibgeschützt"); break;
    case 0: reason = QStringLiteral("unbekannter Fehler"); break;
    default: reason = QStringLiteral("Fehler %1").arg(Error);
  }
  // Both outputs are named from BaseName with ".vmc" and ".dbg" appended, so "demo" names
  // "demo.vmc" and "demo.dbg". The reason follows them.
  return FormatText(
      QStringLiteral("Die Ausgabedateien \"%s\" und \"%s\" konnten nicht geschrieben werden: %s"),
      {BaseName + QStringLiteral(".vmc"), BaseName + QStringLiteral(".dbg"), reason});
}

TWorkerKit::TSeams KitSeams(TV2Compiler::TSeams& Seams, platform::Clock& Clock) {
  // An invoker missing from the caller's Seams is filled in there with the Qt main-thread one. The
  // clock is always wrapped afresh around Clock.
  if (!Seams.Invoker) Seams.Invoker = std::make_shared<TQtMainThreadInvoker>();
  return {Seams.Invoker, std::make_shared<TPlatformWorkerClock>(Clock), Seams.Dialogs};
}

// What one round takes from the request box.
struct TRound {
  // Reregister, MarkAll and MarkFrom only change which modules are registered or dirty, and they
  // end the round. Compile, the default, lets the round go on to compile.
  enum EAction { Reregister, MarkAll, MarkFrom, Compile };
  bool newBuild = false;
  QString outputBaseName;
  EAction action = Compile;
  QString moduleName;
};

// What the end of a round takes: leave the wake, run a download, or go on.
struct TEnd {
  // leave returns Work to Body's wait. download asks for a download on port before the next round.
  bool leave = false;
  bool download = false;
  int port = 0;
};

}  // namespace

// KitSeams wraps clock_, so clock_ must already be initialised when kit_ is. That depends on the
// members' declaration order.
TV2Compiler::TV2Compiler(const QString& ProjectName, TSeams Seams)
    : clock_(Seams.Clock ? *Seams.Clock : platform::SystemClock::instance()),
      library_(ProjectName, Seams.Functions),
      messageSink_(Seams.MessageSink ? std::move(Seams.MessageSink) : &AddToMessageView),
      dialogs_(Seams.Dialogs),
      kit_(KitSeams(Seams, clock_), QStringLiteral("Internal error in TV2Compiler.Execute()")) {
  // The worker starts right away and runs Body with its stop token. FailureText words the
  // exceptions that reach the kit.
  kit_.Start([this](std::stop_token Stop) { Body(Stop); }, [this] { ReportState(TState::Idle); },
             &FailureText);
}

TV2Compiler::~TV2Compiler() {
  // The worker is stopped before the library closes, so no round still uses library_ while it is
  // closed.
  kit_.Stop();
  try {
    library_.Close();
  } catch (const EV2DllException& e) {
    const QString text = QString::fromLocal8Bit(e.what());
    // A close failure is shown in the injected dialogs if there are any, and in the global ones
    // otherwise. The destructor never lets it escape.
    if (dialogs_)
      dialogs_->ShowError(text);
    else
      Dialogs().ShowError(text);
  }
}

void TV2Compiler::Build(const QString& OutputBaseName) {
  // The lambda captures by reference, so Post must run it before it returns. A build marks every
  // module dirty and drops any single pending module name.
  requests_.Post([&](TRequest& r) {
    r.MarkAll = true;
    r.Build = true;
    r.ModuleName.clear();
    r.OutputBaseName = OutputBaseName;
  });
}

void TV2Compiler::Download(int Port) {
  // Several Download calls before the worker takes the request collapse into one, on the last port
  // posted.
  requests_.Post([&](TRequest& r) {
    r.Download = true;
    r.Port = Port;
  });
}

void TV2Compiler::RecompileAll() {
  // RecompileAll also sets MarkAll. The take handles RecompileAll first and leaves MarkAll set, so
  // the round after the re-registration marks every module dirty again.
  requests_.Post([](TRequest& r) {
    r.RecompileAll = true;
    r.MarkAll = true;
  });
}

void TV2Compiler::CompileModule(const QString& FileName) {
  // A later call replaces the pending name, so only the last module posted is marked from.
  requests_.Post([&](TRequest& r) { r.ModuleName = FileName; });
}

void TV2Compiler::ReportState(TState State, const QString& Text) {
  // State and Text are captured by value, so the call does not depend on the caller's objects.
  kit_.Call([this, State, Text] {
    if (OnStateChange) OnStateChange(*this, State, Text);
  });
}

void TV2Compiler::Body(std::stop_token Stop) {
  while (!Stop.stop_requested()) {
    // Idle is reported before each wait, so the IDE sees Idle whenever no request is pending.
    ReportState(TState::Idle);
    // Wait gives false when Stop is requested, and the worker then ends.
    if (!requests_.Wait(Stop)) return;
    // The lock covers the whole busy phase. It is released before the next wait, so editor queries
    // can succeed while the worker is idle.
    std::unique_lock lock(libraryLock_);
    const bool going = Work(Stop);
    lock.unlock();
    // Work returns false only when it was stopped.
    if (!going) return;
  }
}

bool TV2Compiler::Work(std::stop_token Stop) {
  ReportState(TState::Working);
  // compiling_ starts true, so the first round whose action is Compile looks for dirty modules.
  compiling_ = true;
  bool building = false;
  QString outputBaseName;
  while (!Stop.stop_requested()) {
    // A false from the zero-length Sleep ends Work as if it was stopped.
    if (!kit_.Sleep(0ms)) return false;

    // Each round takes at most one action, in this order: RecompileAll, then MarkAll, then a
    // module name. With none of them the action stays Compile. A build flag is taken together with
    // any action.
    TRound round = requests_.Take([](TRequest& r) {
      TRound t;
      if (r.Build) {
        r.Build = false;
        t.newBuild = true;
        t.outputBaseName = std::exchange(r.OutputBaseName, {});
      }
      if (r.RecompileAll) {
        r.RecompileAll = false;
        t.action = TRound::Reregister;
      } else if (r.MarkAll) {
        r.MarkAll = false;
        // Marking all covers a pending single module, so its name is dropped.
        r.ModuleName.clear();
        t.action = TRound::MarkAll;
      } else if (!r.ModuleName.isEmpty()) {
        t.action = TRound::MarkFrom;
        t.moduleName = std::exchange(r.ModuleName, {});
      }
      return t;
    });
    // Every build request starts a build of its own: the errors of an
    // earlier one are forgotten and the statement positions numbered again.
    if (round.newBuild) {
      building = true;
      outputBaseName = round.outputBaseName;
      // Errors of modules compiled before this point no longer block the new build's final step.
      hadErrors_ = false;
      Internal([this] { library_.BeginBuild(); });
    }
    switch (round.action) {
      case TRound::Reregister:
        Reregister();
        // continue starts a new round, so further requests are taken before any module compiles.
        compiling_ = true;
        continue;
      case TRound::MarkAll:
        for (TModuleListEntry& entry : modules_) entry.Dirty = true;
        compiling_ = true;
        continue;
      case TRound::MarkFrom:
        MarkFrom(round.moduleName);
        compiling_ = true;
        continue;
      case TRound::Compile: break;
    }

    if (compiling_) {
      // One module per round. Between modules the loop takes requests again, so new edits can
      // re-mark modules in the middle of a build.
      if (CompileNext()) continue;
      compiling_ = false;
      // Compiled is reported once, when CompileNext finds nothing more to compile. compiling_ then
      // stays false until a request marks modules again.
      ReportState(TState::Compiled);
    }

    if (building) {
      building = false;
      // The outputs are written only if no module compiled since BeginBuild had errors. Otherwise
      // building is simply dropped and nothing is written.
      if (!hadErrors_) {
        FinalBuildStep(outputBaseName);
        // continue goes round again, so requests posted during the write are handled before the
        // end step.
        continue;
      }
    }

    // The flag is lowered in the same critical section that finds nothing
    // left to do: a request posted after it wakes the next wait.
    const TEnd end = requests_.Take([](TRequest& r) {
      // Any compile or build request still pending keeps Work going for another round.
      if (r.RecompileAll || r.MarkAll || r.Build || !r.ModuleName.isEmpty()) return TEnd{};
      // With nothing pending and no download, Work leaves, and Body reports Idle and waits.
      if (!r.Download) return TEnd{true, false, 0};
      r.Download = false;
      return TEnd{false, true, r.Port};
    });
    if (end.leave) return true;
    // A download after compile errors is dropped.
    if (end.download && !hadErrors_) RunDownload(end.port, Stop);
  }
  // Reached only when Stop was requested.
  return false;
}

void TV2Compiler::Reregister() {
  // The list and the library's modules are emptied before the names are asked for. If no names
  // come back, the project has no modules.
  modules_.clear();
  Internal([this] { library_.RemoveAll(); });
  const std::optional<QStringList> names = kit_.CallFor([this] {
    QStringList list;
    if (OnGetModuleList) OnGetModuleList(list);
    return list;
  });
  if (!names) return;
  // A refused name is an exception of its own, not an internal error.
  for (const QString& name : *names) modules_.push_back({library_.AddModule(name, {}), name, true});
}

void TV2Compiler::MarkFrom(const QString& FileName) {
  // Keeps what follows the last '/' or '\'. With neither, both searches give -1 and mid(0) keeps
  // the whole name. For example, "C:\src\Motor.V2" becomes "Motor.V2", then "motor.v2" once
  // lowered, then "motor".
  QString name = FileName.mid(
      std::max(FileName.lastIndexOf(QLatin1Char('/')), FileName.lastIndexOf(QLatin1Char('\\'))) +
      1);
  name = name.toLower();
  if (name.endsWith(QLatin1String(".v2"))) name.chop(3);
  // Every module from the first one with that name to the end of the list is marked. An unknown
  // name starts at end() and marks nothing.
  auto it = std::find_if(modules_.begin(), modules_.end(),
                         [&](const TModuleListEntry& e) { return e.Name == name; });
  for (; it != modules_.end(); ++it) it->Dirty = true;
}

bool TV2Compiler::CompileNext() {
  auto it = std::find_if(modules_.begin(), modules_.end(),
                         [](const TModuleListEntry& e) { return e.Dirty; });
  if (it == modules_.end()) return false;
  // Dirty is cleared before the source is fetched, so a module whose source cannot be had is not
  // tried again.
  it->Dirty = false;
  const QString name = it->Name;
  const int handle = it->Handle;

  TModuleInfoRec asked;
  asked.Name = name;
  // Only the name goes out. The callback fills in the rest on the main thread, and its copy comes
  // back.
  std::optional<TModuleInfoRec> answer = kit_.CallFor([this, asked]() mutable {
    if (OnGetModuleSource) OnGetModuleSource(asked);
    return asked;
  });
  // No answer, an invalid one, another module's name, or a negative line count makes this return
  // false, just as when no module is left.
  if (!answer || !answer->Valid || answer->Name != name || answer->LineCount < 0) return false;
  TModuleInfoRec info = std::move(*answer);
  info.Valid = true;
  // Valid and Handle are set here on the worker's side, whatever the callback put in them.
  info.Handle = handle;

  info.ErrorCount = Internal([&] {
    library_.ReplaceModuleSource(handle, info.Source);
    return library_.CompileModule(handle);
  });
  // One module with errors is enough to block the current build's final step.
  if (info.ErrorCount != 0) hadErrors_ = true;
  info.Messages = library_.MessageTextCRLF();
  info.LineInfos = Internal([&] { return library_.GetModuleLineInfos(handle, info.LineCount); });

  // info is copied into the call, so the main thread gets its own copy.
  kit_.Call([this, info]() mutable {
    if (OnModuleCompiled) OnModuleCompiled(info);
  });
  return true;
}

void TV2Compiler::FinalBuildStep(const QString& OutputBaseName) {
  ReportState(TState::Writing);
  const bool ok = Internal([this] { return library_.FinishBuild(); });
  const QString text = library_.MessageText();
  // Messages go to the sink even on success. They are marked as failures only when FinishBuild
  // returned false.
  if (!text.isEmpty()) {
    kit_.Call(
        [this, failed = !ok, text] { messageSink_(MakeMessages(MessageSource, failed, text)); });
  }
  if (!ok) {
    ReportState(TState::Failed);
    return;
  }
  try {
    // Only EV2OutputFileException is handled here. Any other exception leaves Work and reaches the
    // kit.
    library_.WriteOutputFile(OutputBaseName);
  } catch (const EV2OutputFileException& e) {
    // A build whose outputs are missing failed; the worker goes on.
    const QString failure = OutputFailureText(OutputBaseName, e.Error());
    kit_.Call([this, failure] {
      messageSink_({std::make_shared<TVexaMessage>(MessageSource, true, failure)});
    });
    // The failure goes both to the message view and to an error box.
    kit_.ShowErrorBox(failure);
    ReportState(TState::Failed);
    return;
  }
  ReportState(TState::Built);
}

void TV2Compiler::RunDownload(int Port, std::stop_token Stop) {
  // The image is taken while Body still holds libraryLock_.
  const std::vector<std::uint8_t> image = Internal([this] { return library_.VMCImage(); });
  TV2Download download(clock_);
  download.OnStatus = [this](const QString& Text) { ReportState(TState::Status, Text); };
  // Stopping ends a blocked read or wait at once.
  std::stop_callback cancel(Stop, [&download] { download.Cancel(); });
  download.Run(Port, image);
}

// Searches from the back, so with duplicate names or handles the last registered entry wins.
const TModuleListEntry* TV2Compiler::FindEntry(const QString& Name) const {
  for (auto it = modules_.rbegin(); it != modules_.rend(); ++it)
    if (it->Name == Name) return &*it;
  return nullptr;
}

const TModuleListEntry* TV2Compiler::FindEntry(int Handle) const {
  for (auto it = modules_.rbegin(); it != modules_.rend(); ++it)
    if (it->Handle == Handle) return &*it;
  return nullptr;
}

bool TV2Compiler::GetCompletions(const QString& ModuleName, int Line, const QString& Prefix,
                                 QStringList& List) {
  // Only tries the lock. While the worker is busy, the caller gets false at once instead of
  // waiting for the whole round.
  std::unique_lock lock(libraryLock_, std::try_to_lock);
  if (!lock.owns_lock()) return false;
  const TModuleListEntry* entry = FindEntry(ModuleName);
  if (!entry) return false;
  QStringList lines;
  // A refused query or an empty result returns false. The caller's List changes only when the
  // library answers.
  if (!library_.GetIdentCompletions(Prefix, entry->Handle, Line, lines)) return false;
  lines.sort();
  List = lines;
  return !List.isEmpty();
}

bool TV2Compiler::FindDefinition(const QString& ModuleName, int Line, const QString& Identifier,
                                 int& DefLine, QString& DefModuleName) {
  std::unique_lock lock(libraryLock_, std::try_to_lock);
  if (!lock.owns_lock()) return false;
  const TModuleListEntry* entry = FindEntry(ModuleName);
  if (!entry) return false;
  // DefLine goes in as the query line and comes out as the definition's line. module goes in as
  // the asking module's handle and comes out as the defining module's handle.
  DefLine = Line;
  int module = entry->Handle;
  if (!library_.GetIdentDefPos(Identifier, module, DefLine)) return false;
  const TModuleListEntry* found = FindEntry(module);
  // A definition in a module missing from the list returns false, and DefLine may already have
  // changed by then.
  if (!found) return false;
  DefModuleName = found->Name;
  return true;
}

bool TV2Compiler::GetFullName(const QString& ModuleName, int Line, const QString& Identifier,
                              QString& FullName) {
  std::unique_lock lock(libraryLock_, std::try_to_lock);
  if (!lock.owns_lock()) return false;
  const TModuleListEntry* entry = FindEntry(ModuleName);
  if (!entry) return false;
  FullName = library_.GetIdentFullName(Identifier, entry->Handle, Line);
  // An empty name counts as not found.
  return !FullName.isEmpty();
}

}  // namespace vexa::ide
