/*
 * Keeps one QSettings that is created lazily on first use. It is opened either at the per-user INI
 * location for the application or at the file set by SetSettingsFile. Each read and write maps a
 * section and a name to a key below the base group. Reads give the default when a value is missing
 * or does not convert: integers take signed decimal, unsigned decimal up to 32 bits or 0x-hex, and
 * booleans take those numbers or true/false. ReleaseSettings syncs and drops the store so the next
 * call opens it again, and SetSettingsFile depends on that to switch files.
 */
#include "model/settings/Settings.h"

#include "model/core/Helpers.h"

#include <QSettings>
#include <QVariant>

#include <limits>
#include <memory>

namespace vexa::ide::settings {
namespace {

// The two names pick the per-user INI path when no file was set; every key lives under kBaseGroup.
const char* const kOrganization = "Dornik Electronic";
const char* const kApplication = "Vexa IDE";
const char* const kBaseGroup = "1.0";

QString& FilePath() {
  static QString path;
  return path;
}

std::unique_ptr<QSettings>& Holder() {
  static std::unique_ptr<QSettings> store;
  return store;
}

QSettings& Store() {
  auto& store = Holder();
  // Created on the first call, and again after ReleaseSettings, with whatever FilePath holds at
  // that moment.
  if (!store) {
    if (FilePath().isEmpty())
      store = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, kOrganization,
                                          kApplication);
    else
      store = std::make_unique<QSettings>(FilePath(), QSettings::IniFormat);
    // Keys are then looked up only in this one file, with no system-wide or organisation-wide
    // fallback.
    store->setFallbacksEnabled(false);
  }
  return *store;
}

QString GroupOf(const QString& section) {
  QString group = QString::fromLatin1(kBaseGroup);
  QString path = section;
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // Both separators are accepted and empty parts are skipped: "Editor\Print" and "/Editor//Print/"
  // both give "1.0/Editor/Print", and an empty section gives "1.0".
  for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
    group += QLatin1Char('/') + part;
  return group;
}

QString KeyOf(const QString& section, const QString& name) {
  // KeyOf("Main", "Left") gives "1.0/Main/Left".
  return GroupOf(section) + QLatin1Char('/') + name;
}

// The stored value as a 32-bit number: decimal (signed, or unsigned up to
// 0xFFFFFFFF, as colour values are) or 0x-hexadecimal. None for anything else.
bool ToInteger(const QVariant& value, int& result) {
  // Strings go straight to the text parse; any other variant must first be convertible to a
  // number.
  if (value.typeId() != QMetaType::QString) {
    if (!value.canConvert<qlonglong>()) return false;
  }
  QString text = value.toString().trimmed();
  bool ok = false;
  qlonglong n = 0;
  if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    n = text.mid(2).toLongLong(&ok, 16);
  else
    n = text.toLongLong(&ok, 10);
  // The accepted range runs from INT_MIN to 0xFFFFFFFF. Above INT_MAX the value wraps through
  // quint32, so "4294967295" reads -1. "-0x10" fails because it is parsed as decimal.
  if (!ok || n < std::numeric_limits<int>::min() || n > 0xFFFFFFFFLL) return false;
  result = static_cast<int>(static_cast<quint32>(n));
  return true;
}

}  // namespace

QString ReadString(const QString& Section, const QString& Name, const QString& Default) {
  QVariant value = Store().value(KeyOf(Section, Name));
  // An unquoted comma-separated INI value is read back by QSettings as a list, and that gives
  // Default instead of joined text.
  if (!value.isValid() || value.typeId() == QMetaType::QStringList) return Default;
  if (!value.canConvert<QString>()) return Default;
  return value.toString();
}

int ReadInteger(const QString& Section, const QString& Name, int Default) {
  QVariant value = Store().value(KeyOf(Section, Name));
  int result = 0;
  if (!value.isValid() || !ToInteger(value, result)) return Default;
  return result;
}

bool ReadBool(const QString& Section, const QString& Name, bool Default) {
  QVariant value = Store().value(KeyOf(Section, Name));
  if (!value.isValid()) return Default;
  int number = 0;
  // The number form is tried first: "2" is true and "0" false. Only then are "true" and "false"
  // taken, and "yes" gives Default.
  if (ToInteger(value, number)) return number != 0;
  QString text = value.toString().trimmed();
  if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
  if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
  return Default;
}

void WriteString(const QString& Section, const QString& Name, const QString& Value) {
  Store().setValue(KeyOf(Section, Name), Value);
}

void WriteInteger(const QString& Section, const QString& Name, int Value) {
  Store().setValue(KeyOf(Section, Name), Value);
}

void WriteBool(const QString& Section, const QString& Name, bool Value) {
  // Written as 1 or 0 so that ReadBool takes its number path.
  Store().setValue(KeyOf(Section, Name), Value ? 1 : 0);
}

// Removing the group drops every value and subgroup below it; an empty Section names "1.0" and so
// removes everything stored.
void DeleteKey(const QString& Section) { Store().remove(GroupOf(Section)); }

void DeleteValue(const QString& Section, const QString& Name) {
  Store().remove(KeyOf(Section, Name));
}

bool Flush() {
  QSettings& store = Store();
  store.sync();
  // FormatError only says the file read before could not be parsed.
  return store.status() != QSettings::AccessError;
}

bool FlushOrSay() {
  if (Flush()) return true;
  ShowErrorFmt(QStringLiteral("Die Einstellungen konnten nicht gespeichert werden: \"%s\""),
               SettingsFileName());
  return false;
}

QString SettingsFileName() { return Store().fileName(); }

void ReleaseSettings() {
  // Pending writes reach the current file before the store is dropped.
  if (Holder()) Holder()->sync();
  Holder().reset();
}

void SetSettingsFile(const QString& Path) {
  // Releasing first makes pending values go to the old file; the next Store() call opens Path.
  ReleaseSettings();
  FilePath() = Path;
}

}  // namespace vexa::ide::settings
