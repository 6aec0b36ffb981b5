#include "widgets/views/VexaMainForm.h"

#include "widgets/views/VexaDockable.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>

#include <algorithm>

namespace vexa::ide {

namespace {

constexpr int kFixedPanelWidths[] = {80, 64, 80};
constexpr int kTextPanelMinWidth = 50;

// A fixed status panel: never narrower than its base width, and wide enough
// for each of its texts in its current font.
class TFixedStatusPanel final : public QLabel {
 public:
  TFixedStatusPanel(QWidget* Parent, int BaseWidth, std::vector<QString> Texts)
      : QLabel(Parent), baseWidth_(BaseWidth), texts_(std::move(Texts)) {
    setAlignment(Qt::AlignCenter);
    FitWidth();
  }

 protected:
  void changeEvent(QEvent* Event) override {
    QLabel::changeEvent(Event);
    if (Event->type() == QEvent::FontChange || Event->type() == QEvent::StyleChange) FitWidth();
  }

 private:
  void FitWidth() {
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& text : texts_) widest = std::max(widest, metrics.horizontalAdvance(text));
    // Frame, margins and a little air on each side.
    const QMargins margins = contentsMargins();
    const int extra = margins.left() + margins.right() + 2 * margin() + metrics.averageCharWidth();
    setFixedWidth(std::max(baseWidth_, widest + extra));
  }

  int baseWidth_;
  std::vector<QString> texts_;
};

// The text panel: shows its text cut with "…" where it is wider than the
// panel, and keeps the whole text.
class TTextStatusPanel final : public QLabel {
 public:
  explicit TTextStatusPanel(QWidget* Parent) : QLabel(Parent) {}

  const QString& WholeText() const { return whole_; }
  void SetWholeText(const QString& Text) {
    whole_ = Text;
    Elide();
  }

 protected:
  void resizeEvent(QResizeEvent* Event) override {
    QLabel::resizeEvent(Event);
    Elide();
  }
  void changeEvent(QEvent* Event) override {
    QLabel::changeEvent(Event);
    if (Event->type() == QEvent::FontChange || Event->type() == QEvent::StyleChange) Elide();
  }

 private:
  void Elide() {
    const int room = contentsRect().width() - 2 * margin();
    const QString shown = fontMetrics().elidedText(whole_, Qt::ElideRight, std::max(room, 0));
    if (shown != text()) setText(shown);
  }

  QString whole_;
};

// A separate window is a top-level floating dock widget; only docks laid out
// in the window count for an area.
bool IsDockedIn(const QMainWindow* Window, const QDockWidget* Dock, Qt::DockWidgetArea Area) {
  return !Dock->isFloating() && Window->dockWidgetArea(const_cast<QDockWidget*>(Dock)) == Area;
}

constexpr Qt::DockWidgetArea kAreas[] = {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea,
                                         Qt::BottomDockWidgetArea};

// The index of an area in kAreas; -1 for any other.
int AreaIndex(Qt::DockWidgetArea Area) {
  for (int i = 0; i < 3; ++i)
    if (kAreas[i] == Area) return i;
  return -1;
}

Qt::Orientation Direction(Qt::DockWidgetArea Area) {
  return Area == Qt::BottomDockWidgetArea ? Qt::Vertical : Qt::Horizontal;
}

}  // namespace

TVexaMainForm::TVexaMainForm(QWidget* Parent) : QMainWindow(Parent) {
  // No animation: a dropped tool window lands at once and sizes are final.
  // Grouped dragging lets a tool window dropped on a floating one join it as
  // a tab, and moves a floating group as one.
  setDockOptions(AllowTabbedDocks | AllowNestedDocks | GroupedDragging);
  setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
  setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);

  pctrlMain = new QTabWidget(this);
  pctrlMain->setObjectName(QStringLiteral("pctrlMain"));
  pctrlMain->setFocusPolicy(Qt::NoFocus);
  setCentralWidget(pctrlMain);

  DockPanelLeft = new TVexaDockPanel(this, Qt::LeftDockWidgetArea, QStringLiteral("DockPanelLeft"));
  DockPanelRight =
      new TVexaDockPanel(this, Qt::RightDockWidgetArea, QStringLiteral("DockPanelRight"));
  DockPanelBottom =
      new TVexaDockPanel(this, Qt::BottomDockWidgetArea, QStringLiteral("DockPanelBottom"));

  Statusbar = new QStatusBar(this);
  Statusbar->setObjectName(QStringLiteral("Statusbar"));
  // The longest texts of the fixed panels: the caret (" %6d:%3d "), the
  // modified mark and the editing modes.
  const std::vector<QString> fixedTexts[] = {
      {QStringLiteral(" 999999:999 ")},
      {QString::fromUtf8("Verändert")},
      {QString::fromUtf8("Überschreiben"), QString::fromUtf8("Einfügen"),
       QStringLiteral("Nur lesen")}};
  for (int i = 0; i < StatusPanelCount; ++i) {
    QLabel* panel = nullptr;
    if (i < StatusPanelText) {
      panel = new TFixedStatusPanel(Statusbar, kFixedPanelWidths[i], fixedTexts[i]);
      Statusbar->addWidget(panel);
    } else {
      panel = new TTextStatusPanel(Statusbar);
      // Long texts (download progress) must neither be cut by a fixed width
      // nor widen the window.
      panel->setMinimumWidth(kTextPanelMinWidth);
      panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      Statusbar->addWidget(panel, 1);
    }
    panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    FPanels[i] = panel;
  }
  setStatusBar(Statusbar);
}

TVexaMainForm::~TVexaMainForm() = default;

TVexaDockPanel* TVexaMainForm::DockPanel(Qt::DockWidgetArea Area) const {
  switch (Area) {
    case Qt::LeftDockWidgetArea: return DockPanelLeft;
    case Qt::RightDockWidgetArea: return DockPanelRight;
    case Qt::BottomDockWidgetArea: return DockPanelBottom;
    default: return nullptr;
  }
}

Qt::DockWidgetArea TVexaMainForm::AreaOfSite(const QWidget* Site) {
  const auto* panel = qobject_cast<const TVexaDockPanel*>(Site);
  return panel ? panel->Area() : Qt::NoDockWidgetArea;
}

std::vector<TVexaDockWidget*> TVexaMainForm::DockClients(Qt::DockWidgetArea Area,
                                                         bool OnlyVisible) const {
  std::vector<TVexaDockWidget*> clients;
  for (TVexaDockWidget* dock : findChildren<TVexaDockWidget*>(Qt::FindDirectChildrenOnly)) {
    if (IsDockedIn(this, dock, Area) && (!OnlyVisible || !dock->isHidden()))
      clients.push_back(dock);
  }
  return clients;
}

void TVexaMainForm::ShowDockPanel(QWidget* Panel, bool MakeVisible, TVexaDockWidget* Client) {
  const Qt::DockWidgetArea area = AreaOfSite(Panel);
  if (!Panel || DockPanel(area) != Panel) return;
  if (!MakeVisible) {
    // Qt gives an area without a shown dock widget no space.
    for (TVexaDockWidget* dock : DockClients(area, true)) dock->hide();
    return;
  }
  if (Client && !IsDockedIn(this, Client, area)) return;
  const bool bottom = area == Qt::BottomDockWidgetArea;
  int size;
  if (Client)
    size = bottom ? Client->TBDockHeight() : Client->LRDockWidth();
  else
    size = bottom ? height() / 3 : width() / 3;
  FExtents[AreaIndex(area)] = std::max(size, MinDockSize);
  if (Client) {
    // Its own show would come back here.
    FShowingPanel = true;
    Client->show();
    FShowingPanel = false;
  }
  ApplyExtent(area);
}

int TVexaMainForm::StoredExtent(Qt::DockWidgetArea Area) const {
  const int i = AreaIndex(Area);
  return i < 0 ? 0 : FExtents[i];
}

TVexaDockWidget* TVexaMainForm::FrontClient(Qt::DockWidgetArea Area) const {
  for (TVexaDockWidget* dock : DockClients(Area, true))
    if (!dock->BehindAnotherTab()) return dock;
  return nullptr;
}

int TVexaMainForm::ShownExtent(Qt::DockWidgetArea Area) const {
  const TVexaDockWidget* dock = FrontClient(Area);
  return dock ? dock->DockedExtent() : 0;
}

void TVexaMainForm::ApplyExtent(Qt::DockWidgetArea Area) {
  const int extent = StoredExtent(Area);
  // The size of a tab's dock widget is its group's, tab bar included.
  if (TVexaDockWidget* dock = FrontClient(Area); dock && extent > 0)
    resizeDocks({dock}, {extent}, Direction(Area));
}

void TVexaMainForm::ClientVisibleChanged(TVexaDockWidget* Client) {
  if (FShowingPanel || !Client || Client->isFloating()) return;
  const Qt::DockWidgetArea area = dockWidgetArea(Client);
  TVexaDockPanel* panel = DockPanel(area);
  if (!panel) return;
  const bool visible = !Client->isHidden();
  const std::size_t count = DockClients(area, true).size();
  if (visible && count == 1)
    ShowDockPanel(panel, true, Client);
  else if (!visible && count == 0)
    ShowDockPanel(panel, false, nullptr);
}

void TVexaMainForm::DockClient(TVexaDockWidget* Client, QWidget* Panel) {
  const Qt::DockWidgetArea area = AreaOfSite(Panel);
  if (!Client || DockPanel(area) != Panel) return;
  if (!IsDockedIn(this, Client, area)) {
    std::vector<TVexaDockWidget*> others = DockClients(area, true);
    std::erase(others, Client);
    Client->setFloating(false);
    addDockWidget(area, Client);
    if (!others.empty()) tabifyDockWidget(others.back(), Client);
  }
  if (Client->isHidden())
    Client->show();
  else
    ClientVisibleChanged(Client);
}

void TVexaMainForm::SetPanelText(int Panel, const QString& Text) {
  QLabel* panel = StatusPanel(Panel);
  if (!panel) return;
  if (auto* text = dynamic_cast<TTextStatusPanel*>(panel)) {
    // A text wider than a narrow window is cut off; its tip shows it whole.
    text->SetWholeText(Text);
    text->setToolTip(Text);
  } else {
    panel->setText(Text);
  }
}

QString TVexaMainForm::PanelText(int Panel) const {
  const QLabel* panel = StatusPanel(Panel);
  if (const auto* text = dynamic_cast<const TTextStatusPanel*>(panel)) return text->WholeText();
  return panel ? panel->text() : QString();
}

QLabel* TVexaMainForm::StatusPanel(int Panel) const {
  return Panel >= 0 && Panel < StatusPanelCount ? FPanels[Panel] : nullptr;
}

void TVexaMainForm::ApplyExtents() {
  for (const Qt::DockWidgetArea area : kAreas) ApplyExtent(area);
  if (QLayout* windowLayout = layout()) windowLayout->activate();
  FRoom = Room();
}

QSize TVexaMainForm::Room() const {
  const QSize centre = pctrlMain->size();
  return {
      centre.width() + ShownExtent(Qt::LeftDockWidgetArea) + ShownExtent(Qt::RightDockWidgetArea),
      centre.height() + ShownExtent(Qt::BottomDockWidgetArea)};
}

bool TVexaMainForm::event(QEvent* Event) {
  const QEvent::Type type = Event->type();
  if (type == QEvent::MouseButtonPress)
    for (int i = 0; i < 3; ++i) FPressedExtents[i] = ShownExtent(kAreas[i]);
  const bool done = QMainWindow::event(Event);
  if (type == QEvent::MouseButtonRelease) {
    for (int i = 0; i < 3; ++i) {
      const int now = ShownExtent(kAreas[i]);
      if (now > 0 && now != FPressedExtents[i]) FExtents[i] = now;
    }
  } else if (type == QEvent::LayoutRequest) {
    // Laid out already; QMainWindow hands new room to the centre only.
    const QSize room = Room();
    if (room.width() > FRoom.width() || room.height() > FRoom.height())
      ApplyExtents();
    else
      FRoom = room;
  }
  return done;
}

void TVexaMainForm::resizeEvent(QResizeEvent* Event) {
  QMainWindow::resizeEvent(Event);
  // QMainWindow hands what a window gains to the centre only.
  ApplyExtents();
}

void TVexaMainForm::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  if (!FShown && !Event->spontaneous()) {
    FShown = true;
    FirstShown();
  }
}

}  // namespace vexa::ide
