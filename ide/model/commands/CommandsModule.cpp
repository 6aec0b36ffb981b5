/*
 * Runs the IDE's file commands. It keeps the file dialog settings from one run to the next, the
 * recent-file and recent-project lists, the kind of file last created and two syntax highlighters.
 * The constructor sets up the dialogs and the starting colours, loads the settings and only then
 * registers itself in the global CommandsModule. The destructor saves the settings and clears the
 * global only while it still points here. The commands run their dialogs through RunFileDialog and
 * pass each chosen file to OpenItem, which drops the file from both recent lists before the IDE
 * opens it.
 */
#include "model/commands/CommandsModule.h"

#include "model/core/Helpers.h"
#include "model/core/Services.h"
#include "model/settings/Options.h"
#include "model/settings/Settings.h"

#include <QDir>

namespace vexa::ide {

// A process-wide pointer, set by the constructor; it is null before construction and after the
// registered object is destroyed.
TCommandsModule* CommandsModule = nullptr;

namespace {

const QString kMRU = QStringLiteral("MostRecentlyUsed");
const QString kMisc = QStringLiteral("Misc");
const QString kSyntax = QStringLiteral("SyntaxHighlighting");

// Builds a Save-mode dialog with a default extension (given without the dot) and a filter. Every
// other field keeps its TFileDialog default, for example FilterIndex 1.
TFileDialog SaveDialog(const char* DefaultExt, const char* Filter) {
  TFileDialog d;
  d.DialogMode = TFileDialog::Mode::Save;
  d.DefaultExt = QString::fromUtf8(DefaultExt);
  d.Filter = QString::fromUtf8(Filter);
  return d;
}

// The command module's highlighters start with green comments and blue numbers.
void SetInitialColors(THighlighterAttributes& Attributes) {
  Attributes.SetForeground(Attributes.IndexOf(QStringLiteral("Comment")),
                           TVexaColor::FromRgb(0, 128, 0));
  Attributes.SetForeground(Attributes.IndexOf(QStringLiteral("Number")),
                           TVexaColor::FromRgb(0, 0, 255));
}

// Strips trailing slashes but keeps a single "/", so "/a/b//" becomes "/a/b" and "/" stays the
// root.
QString WithoutTrailingSeparator(QString Dir) {
  while (Dir.size() > 1 && Dir.endsWith(QLatin1Char('/'))) Dir.chop(1);
  return Dir;
}

// The user's own project folder is made when a dialog first opens there; any
// other missing folder is not.
bool RunFileDialog(TFileDialog& Dialog) {
  // Both sides are compared as cleaned absolute paths, so "proj/./" matches "proj". A relative
  // InitialDir is resolved against the current directory.
  const QString dir = QDir::cleanPath(QDir(ToLocalSeparators(Dialog.InitialDir)).absolutePath());
  // An empty InitialDir would resolve to the current directory, so it is excluded explicitly.
  Dialog.MakeInitialDir =
      !Dialog.InitialDir.isEmpty() && dir == QDir::cleanPath(options::UserProjectPath());
  return Dialogs().ExecuteFileDialog(Dialog);
}

}  // namespace

TCommandsModule::TCommandsModule() {
  // The filter is a list of "description|pattern" pairs, here four of them.
  dlgFileOpen.Filter = QStringLiteral(
      "Vexa II Projekte|*.v2p|Vexa II Module|*.v2|Vexa/BASIC Projekte|*.bas|Alle Dateien|*.*");
  dlgFileOpen.MultiSelect = true;

  dlgModuleInsert.Title = QStringLiteral("Modul einfügen");
  dlgModuleInsert.Filter = QStringLiteral("Vexa II Module|*.v2");
  dlgModuleInsert.DefaultExt = QStringLiteral("v2");

  dlgFileSaveV2Project = SaveDialog("v2p", "Vexa II Projekt|*.v2p|Alle Dateien|*.*");
  dlgFileSaveV2Module = SaveDialog("v2", "Vexa II Module|*.v2|Alle Dateien|*.*");
  dlgFileSaveBasic = SaveDialog("bas", "Vexa/BASIC Projekt|*.bas|Alle Dateien|*.*");
  dlgFileSave = SaveDialog("", "Alle Dateien|*.*");

  // The starting colours are set before LoadSettings, which calls Load on both highlighters.
  SetInitialColors(hlBasic);
  SetInitialColors(hlV2);
  LoadSettings();
  // The module registers itself only after its settings are loaded.
  CommandsModule = this;
}

TCommandsModule::~TCommandsModule() {
  SaveSettings();
  // Another module may have registered since this one did, so only this object's own registration
  // is cleared.
  if (CommandsModule == this) CommandsModule = nullptr;
}

void TCommandsModule::LoadSettings() {
  for (int i = 1; i <= TRecentList::kMaxRecent; ++i) {
    // The keys are numbered from 1 up to kMaxRecent. A missing key is passed to Append as an empty
    // string.
    RecentFiles.Append(settings::ReadString(kMRU, QStringLiteral("MRUFile%1").arg(i), QString()));
    RecentProjects.Append(
        settings::ReadString(kMRU, QStringLiteral("MRUProject%1").arg(i), QString()));
  }

  // The first open dialog starts in the project folder, not among the program's files.
  const QString projects = WithoutTrailingSeparator(ToLocalSeparators(options::DefaultProjectPath));
  // A stored LastOpenDirectory wins. Without one, the project path is used, or the program
  // directory if the project path is empty.
  dlgFileOpen.InitialDir = settings::ReadString(
      kMisc, QStringLiteral("LastOpenDirectory"),
      projects.isEmpty() ? WithoutTrailingSeparator(ProgramDirectory()) : projects);
  // The default is -1, which is outside the filters, so the dialog selects the first filter.
  dlgFileOpen.FilterIndex = settings::ReadInteger(kMisc, QStringLiteral("LastOpenType"), -1);
  const int created = settings::ReadInteger(kMisc, QStringLiteral("LastCreateType"), -1);
  // Only V2Module and BasicProject are accepted from the stored number. Any other value, the -1
  // default included, gives V2Project.
  LastCreateType = created == int(TFileKind::V2Module) || created == int(TFileKind::BasicProject)
                       ? static_cast<TFileKind>(created)
                       : TFileKind::V2Project;

  options::UseSyntaxHighlighting =
      settings::ReadBool(kSyntax, QStringLiteral("UseSyntaxHighlighting"), true);
  hlBasic.Load();
  hlV2.Load();
}

void TCommandsModule::SaveSettings() const {
  // The whole section is deleted first so that entries from a longer earlier list do not remain.
  // If the list shrank from 5 to 3, MRUFile4 and MRUFile5 would otherwise survive.
  settings::DeleteKey(kMRU);
  for (int i = 0; i < RecentFiles.Count(); ++i)
    settings::WriteString(kMRU, QStringLiteral("MRUFile%1").arg(i + 1), RecentFiles.At(i));
  for (int i = 0; i < RecentProjects.Count(); ++i)
    settings::WriteString(kMRU, QStringLiteral("MRUProject%1").arg(i + 1), RecentProjects.At(i));

  // After a successful run, FileName holds the chosen file, so its folder is stored; otherwise the
  // dialog's initial folder is stored.
  const QString lastDir = dlgFileOpen.FileName.isEmpty() ? dlgFileOpen.InitialDir
                                                         : ExtractFileDir(dlgFileOpen.FileName);
  settings::WriteString(kMisc, QStringLiteral("LastOpenDirectory"), lastDir);
  settings::WriteInteger(kMisc, QStringLiteral("LastOpenType"), dlgFileOpen.FilterIndex);
  settings::WriteInteger(kMisc, QStringLiteral("LastCreateType"), int(LastCreateType));

  settings::WriteBool(kSyntax, QStringLiteral("UseSyntaxHighlighting"),
                      options::UseSyntaxHighlighting);
  hlBasic.Save();
  hlV2.Save();
}

void TCommandsModule::OpenItem(const QString& FileName, TFileKind Kind) {
  // An empty name stands for a new, untitled item, which has nothing to remove from the lists.
  if (!FileName.isEmpty()) {
    RecentFiles.Remove(FileName);
    RecentProjects.Remove(FileName);
  }
  // If no IDE is set, nothing opens.
  if (Ref<IVexaIDE> ide = VexaIDE) ide->OpenByKind(FileName, Kind);
}

bool TCommandsModule::ExecuteInsertModuleDialog(QString& FileName) {
  dlgModuleInsert.InitialDir =
      FileName.isEmpty() ? options::DefaultProjectPath : ExtractFileDir(FileName);
  // Cleared so that the name chosen in the previous run is not proposed again.
  dlgModuleInsert.FileName.clear();
  if (!RunFileDialog(dlgModuleInsert)) return false;
  FileName = dlgModuleInsert.FileName;
  return true;
}

bool TCommandsModule::ExecuteSaveDialog(TFileKind Kind, QString& FileName) {
  // Any other kind uses the generic "Alle Dateien" dialog.
  TFileDialog& dialog = Kind == TFileKind::V2Project      ? dlgFileSaveV2Project
                        : Kind == TFileKind::V2Module     ? dlgFileSaveV2Module
                        : Kind == TFileKind::BasicProject ? dlgFileSaveBasic
                                                          : dlgFileSave;
  // A named file starts the dialog in its own folder. An untitled file keeps the folder of the
  // dialog's last run, and falls back to DefaultProjectPath only when the dialog has none.
  if (!FileName.isEmpty())
    dialog.InitialDir = ExtractFileDir(FileName);
  else if (dialog.InitialDir.isEmpty())  // a new, untitled file
    dialog.InitialDir = options::DefaultProjectPath;
  // Only the file name is proposed; for an untitled file it is empty.
  dialog.FileName = ExtractFileName(FileName);
  if (!RunFileDialog(dialog)) return false;
  FileName = dialog.FileName;
  return true;
}

void TCommandsModule::FileNew() {
  TFileKind kind = LastCreateType;
  // The dialog starts from the last created kind and may change it. The kind is kept and opened
  // only when the dialog returns true.
  if (!ExecuteNewDialog(kind)) return;
  LastCreateType = kind;
  OpenItem(QString(), LastCreateType);
}

void TCommandsModule::FileNewKind(TFileKind Kind) {
  LastCreateType = Kind;
  OpenItem(QString(), Kind);
}

void TCommandsModule::FileOpen() {
  dlgFileOpen.FileName.clear();
  dlgFileOpen.Files.clear();
  if (!RunFileDialog(dlgFileOpen)) return;
  // The next run starts where this one ended.
  dlgFileOpen.InitialDir = ExtractFileDir(dlgFileOpen.FileName);
  const QStringList files = dlgFileOpen.Files;
  for (const QString& file : files) OpenItem(file, FileKindOf(file));
}

void TCommandsModule::OpenRecentFile(int K) {
  // K is the 1-based menu position; a value out of range is ignored.
  if (K < 1 || K > RecentFiles.Count()) return;
  const QString name = RecentFiles.At(K - 1);
  OpenItem(name, FileKindOf(name));
}

void TCommandsModule::OpenRecentProject(int K) {
  if (K < 1 || K > RecentProjects.Count()) return;
  const QString name = RecentProjects.At(K - 1);
  OpenItem(name, FileKindOf(name));
}

bool TCommandsModule::ExecuteNewDialog(TFileKind&) { return false; }

}  // namespace vexa::ide
