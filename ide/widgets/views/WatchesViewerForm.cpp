/*
 * A watch viewer: one table view over TWatchesModel, painted by its own delegate, with a context
 * menu and keys for editing a value, choosing a number format, adding and deleting watches. Event
 * filters on the table, its viewport and the header's viewport keep the row height in step with
 * the font, keep the column split as a share of the viewport width in thousandths, and turn
 * Return, Enter, Insert and Delete into commands. Watches are added and deleted in the active
 * project; a value is edited only while the simulation is paused, after which the simulator is
 * refreshed. The menu's enabled and checked states are worked out again each time it is about to
 * show.
 */
#include "widgets/views/WatchesViewerForm.h"

#include "model/core/Dialogs.h"
#include "model/core/Services.h"
#include "widgets/shared/PaletteColors.h"

#include <QAction>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>

namespace vexa::ide {
namespace {

constexpr int kRowHeight = 17;
// The split is kept in thousandths of the width, so this range leaves each column at least 5% of
// it.
constexpr int kMinSplit = 50;
constexpr int kMaxSplit = 950;

// The text starts 2 pixels below a row's top; a larger font gets taller rows.
int RowHeight(const QFont& Font) {
  // Example: a line spacing of 14 gives max(17, 16) = 17; a spacing of 20 gives 22.
  return std::max(kRowHeight, 2 + QFontMetrics(Font).lineSpacing());
}

// Without a simulator the simulation counts as not paused.
bool SimulationPaused() { return CurrentSimulator && CurrentSimulator->IsPausedAgain(); }

// Only these types enable the binary, decimal and hex menu items.
bool IsIntegerType(TWatchType Type) {
  return Type == TWatchType::Byte || Type == TWatchType::Int || Type == TWatchType::Long;
}

// Cells as the grid draws them: highlight on the focused cell, button face on
// a selected one without focus, the text clipped at (4, 2). A text colour of
// the model's own (a changed value's red) goes on the paper's colours, except
// in the focused cell, which keeps the desktop's highlight pair.
class TWatchDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
             const QModelIndex& Index) const override {
    const QString shown = Index.data(Qt::DisplayRole).toString();
    const QVariant foreground = Index.data(Qt::ForegroundRole);
    const bool focused = Option.state & QStyle::State_HasFocus;
    // The model's colour is used only outside the focused cell and only for a non-empty text; an
    // empty cell gets just its background.
    const bool own = !focused && !shown.isEmpty() && foreground.canConvert<QColor>();
    const QPalette palette = own ? PaperPalette(Option.palette) : Option.palette;
    QColor background = palette.color(QPalette::Base);
    QColor text = palette.color(QPalette::Text);
    if (focused) {
      background = palette.color(QPalette::Highlight);
      text = palette.color(QPalette::HighlightedText);
    } else if (Option.state & QStyle::State_Selected) {
      background = palette.color(QPalette::Button);
      text = palette.color(QPalette::ButtonText);
    }
    Painter->fillRect(Option.rect, background);
    if (shown.isEmpty()) return;
    if (own) text = foreground.value<QColor>();
    Painter->save();
    Painter->setClipRect(Option.rect);
    Painter->setFont(Option.font);
    Painter->setPen(text);
    Painter->drawText(Option.rect.adjusted(4, 2, 0, 0),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
    Painter->restore();
  }
};

}  // namespace

// The split is first applied here with the member's starting value; while the viewport has no
// width it only clamps and stores it, and the viewport's Resize event lays out the columns later.
TWatchesViewerForm::TWatchesViewerForm(const std::shared_ptr<IWatchesView>& View, QWidget* Parent)
    : QWidget(Parent), view_(View) {
  setObjectName(QStringLiteral("WatchesViewerForm"));
  setWindowTitle(QStringLiteral("Überwachte Variablen"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  dgWatches = new QTableView(this);
  dgWatches->setObjectName(QStringLiteral("dgWatches"));
  Model = new TWatchesModel(dgWatches);
  dgWatches->setModel(Model);
  dgWatches->setItemDelegate(new TWatchDelegate(dgWatches));
  dgWatches->setSelectionMode(QAbstractItemView::SingleSelection);
  dgWatches->setSelectionBehavior(QAbstractItemView::SelectItems);
  // Values change only through EditValue's dialog, never in the cell.
  dgWatches->setEditTriggers(QAbstractItemView::NoEditTriggers);
  dgWatches->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  dgWatches->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  dgWatches->setShowGrid(true);
  dgWatches->setWordWrap(false);
  QHeaderView* rows = dgWatches->verticalHeader();
  rows->hide();
  rows->setMinimumSectionSize(1);
  rows->setSectionResizeMode(QHeaderView::Fixed);
  // Rows have a fixed height; a FontChange on the table resets it through the event filter.
  rows->setDefaultSectionSize(RowHeight(dgWatches->font()));
  QHeaderView* columns = dgWatches->horizontalHeader();
  columns->setStretchLastSection(false);
  columns->setMinimumSectionSize(1);
  columns->setSectionResizeMode(QHeaderView::Interactive);
  columns->setSectionsClickable(false);
  columns->setHighlightSections(false);
  layout->addWidget(dgWatches);

  dgWatches->installEventFilter(this);
  dgWatches->viewport()->installEventFilter(this);
  // The header's viewport is filtered too, so a column drag that ends on the header is stored as
  // the new split.
  columns->viewport()->installEventFilter(this);
  connect(dgWatches, &QAbstractItemView::doubleClicked, this, [this] { EditValue(); });

  BuildPopupMenu();
  dgWatches->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(dgWatches, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& Pos) { lmnuWatch->popup(dgWatches->viewport()->mapToGlobal(Pos)); });
  SetColumnSplit(columnSplit_);
}

void TWatchesViewerForm::BuildPopupMenu() {
  lmnuWatch = new QMenu(this);
  lmnuWatch->setObjectName(QStringLiteral("lmnuWatch"));
  auto add = [this](const char* Name, const char* Text, bool Checkable) {
    QAction* action = lmnuWatch->addAction(QString::fromUtf8(Text));
    action->setObjectName(QString::fromLatin1(Name));
    action->setCheckable(Checkable);
    return action;
  };
  lmiEditValue = add("lmiEditValue", "&Wert ändern...", false);
  // Double-click and Return trigger the same command as this default item.
  lmnuWatch->setDefaultAction(lmiEditValue);
  lmnuWatch->addSeparator();
  lmiShowBinary = add("lmiShowBinary", "&Binärwert", true);
  lmiShowDecimal = add("lmiShowDecimal", "&Dezimalwert", true);
  lmiShowHexaDecimal = add("lmiShowHexaDecimal", "He&xadezimalwert", true);
  lmnuWatch->addSeparator();
  lmiAddWatch = add("lmiAddWatch", "Bezeichner &hinzufügen...", false);
  lmiDeleteWatch = add("lmiDeleteWatch", "Bezeichner &löschen", false);

  connect(lmnuWatch, &QMenu::aboutToShow, this, &TWatchesViewerForm::UpdatePopupMenu);
  connect(lmiEditValue, &QAction::triggered, this, [this] { EditValue(); });
  connect(lmiShowBinary, &QAction::triggered, this, [this] { ShowFormat(TWatchFormat::Binary); });
  connect(lmiShowDecimal, &QAction::triggered, this, [this] { ShowFormat(TWatchFormat::Decimal); });
  connect(lmiShowHexaDecimal, &QAction::triggered, this, [this] { ShowFormat(TWatchFormat::Hex); });
  connect(lmiAddWatch, &QAction::triggered, this, [this] { AddWatch(); });
  connect(lmiDeleteWatch, &QAction::triggered, this, [this] { DeleteWatch(); });
}

// Example: viewport width 400 and split 500 give column 0 a width of 200 and column 1 a width of
// 199; the 64-bit product keeps width times 1000 from overflowing.
void TWatchesViewerForm::SetColumnSplit(int P) {
  // The share is kept as given: taking it back from the rounded width on
  // every resize would let it shrink a little with each one.
  columnSplit_ = std::clamp(P, kMinSplit, kMaxSplit);
  const int width = dgWatches->viewport()->width();
  if (width <= 0) return;
  const int first = int(std::int64_t(width) * columnSplit_ / 1000);
  dgWatches->setColumnWidth(0, first);
  dgWatches->setColumnWidth(1, std::max(width - first - 1, 1));
}

int TWatchesViewerForm::SelectedIndex() const {
  const QModelIndex current = dgWatches->currentIndex();
  // -1 means no current cell.
  return current.isValid() ? current.row() : -1;
}

// Runs on aboutToShow, so the items follow the selection, the watch and the simulation state of
// that moment.
void TWatchesViewerForm::UpdatePopupMenu() {
  lmiAddWatch->setEnabled(ActiveProject() != nullptr);
  Ref<IVexaWatch> watch = TWatchesModel::WatchAt(SelectedIndex());
  const struct {
    QAction* Item;
    TWatchFormat Format;
  } formats[] = {{lmiShowBinary, TWatchFormat::Binary},
                 {lmiShowDecimal, TWatchFormat::Decimal},
                 {lmiShowHexaDecimal, TWatchFormat::Hex}};
  if (!watch) {
    lmiEditValue->setEnabled(false);
    lmiDeleteWatch->setEnabled(false);
    for (const auto& f : formats) {
      f.Item->setEnabled(false);
      f.Item->setChecked(false);
    }
    return;
  }
  // A value can be changed only when the watch has one and the simulation is paused.
  lmiEditValue->setEnabled(watch->HasValue() && SimulationPaused());
  const bool integer = IsIntegerType(watch->GetType());
  const TWatchFormat format = watch->GetFormat();
  for (const auto& f : formats) {
    f.Item->setEnabled(integer);
    // For an integer watch exactly one of the three items is checked, the one matching its format;
    // other types leave all three disabled and unchecked.
    f.Item->setChecked(integer && format == f.Format);
  }
  lmiDeleteWatch->setEnabled(true);
}

void TWatchesViewerForm::AddWatch() {
  QString name;
  // A cancelled dialog adds nothing; an accepted name goes to the project unchanged, even when
  // empty.
  if (!Dialogs().InputQuery(QStringLiteral("Neuer überwachter Bezeichner"),
                            QStringLiteral("Geben Sie den zu überwachenden Bezeichner ein:"), name))
    return;
  // The project is asked for after the dialog closes; with none active by then, the name is
  // dropped.
  if (Ref<IVexaProject> project = ActiveProject()) project->AddWatchName(name);
}

void TWatchesViewerForm::DeleteWatch() {
  Ref<IVexaProject> project = ActiveProject();
  if (!project) return;
  const int index = SelectedIndex();
  // The selected row is checked against the project's watch count, so -1 or a stale row deletes
  // nothing.
  if (index >= 0 && index < project->GetWatchCount()) project->DeleteWatch(index);
}

void TWatchesViewerForm::EditValue() {
  if (!ActiveProject()) return;
  Ref<IVexaWatch> watch = TWatchesModel::WatchAt(SelectedIndex());
  if (!watch || !watch->HasValue() || !SimulationPaused()) return;
  QString text = watch->GetValueText();
  // A quoted value such as "abc" is offered as abc; a lone quote character stays as it is.
  if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
    text = text.mid(1, text.size() - 2);
  if (!Dialogs().InputQuery(QStringLiteral("Wert ändern"),
                            QStringLiteral("Geben Sie den neuen Wert des Bezeichner ein:"), text))
    return;
  watch->SetTypeText(text);
  // The dialog ran an event loop: the simulation and the project are asked again.
  Ref<IVexaSimulator> simulator = CurrentSimulator;
  Ref<IVexaProject> project = ActiveProject();
  // Only a simulator still running the same project is refreshed.
  if (simulator && project && simulator->GetProject() == project) simulator->Refresh();
}

void TWatchesViewerForm::ShowFormat(TWatchFormat Format) {
  const int row = SelectedIndex();
  Ref<IVexaWatch> watch = TWatchesModel::WatchAt(row);
  if (!watch) return;
  watch->SetFormat(Format);
  // Only the changed row is redrawn.
  Model->RepaintRow(row);
}

bool TWatchesViewerForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == dgWatches && Event->type() == QEvent::FontChange) {
    dgWatches->verticalHeader()->setDefaultSectionSize(RowHeight(dgWatches->font()));
  } else if (Watched == dgWatches->viewport() && Event->type() == QEvent::Resize) {
    SetColumnSplit(columnSplit_);
  } else if ((Watched == dgWatches->viewport() ||
              Watched == dgWatches->horizontalHeader()->viewport()) &&
             Event->type() == QEvent::MouseButtonRelease) {
    // A column drag is remembered as a share of the width.
    const int width = dgWatches->viewport()->width();
    // Example: column 0 at 300 pixels in a 400-pixel viewport stores 750; SetColumnSplit then
    // clamps it and sizes both columns again.
    if (width > 0) SetColumnSplit(int(std::int64_t(dgWatches->columnWidth(0)) * 1000 / width));
  } else if (Watched == dgWatches && Event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(Event);
    // The keypad modifier is removed so that keypad Enter and Delete act like the main keys; any
    // other modifier leaves the key to the table.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier) {
      switch (key->key()) {
        case Qt::Key_Return:
        // Returning true keeps the table from handling the key as well.
        case Qt::Key_Enter: EditValue(); return true;
        case Qt::Key_Insert: AddWatch(); return true;
        case Qt::Key_Delete: DeleteWatch(); return true;
        default: break;
      }
    }
  }
  // Events not handled above go on unchanged.
  return QWidget::eventFilter(Watched, Event);
}

void TWatchesViewerForm::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  // The row count is brought up to date each time the form is shown.
  Model->UpdateRowCount();
}

}  // namespace vexa::ide
