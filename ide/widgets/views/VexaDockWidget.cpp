#include "widgets/views/VexaDockWidget.h"

#include "model/core/Services.h"
#include "widgets/views/VexaDockable.h"
#include "widgets/views/VexaMainForm.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLayout>
#include <QShowEvent>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>

namespace vexa::ide {

namespace {

constexpr Qt::DockWidgetAreas kDockAreas =
    Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea;

// The title bar of a docked tool window. Qt's own one is as wide as its
// buttons and the title's height together, wider than the narrowest a side
// area may become; this one gives way and clips its buttons instead.
class TDockTitleBar final : public QWidget {
 public:
  explicit TDockTitleBar(QDockWidget* Dock) : QWidget(Dock) {
    auto* layout = new QHBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->setContentsMargins(4, 1, 1, 1);
    layout->setSpacing(1);
    auto* caption = new QLabel(Dock->windowTitle(), this);
    caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QObject::connect(Dock, &QWidget::windowTitleChanged, caption, &QLabel::setText);
    layout->addWidget(caption, 1);
    layout->addWidget(Button(QStyle::SP_TitleBarNormalButton,
                             [Dock] { Dock->setFloating(!Dock->isFloating()); }));
    layout->addWidget(Button(QStyle::SP_TitleBarCloseButton, [Dock] { Dock->close(); }));
  }

  QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

 private:
  template <class F>
  QToolButton* Button(QStyle::StandardPixmap Icon, F Click) {
    auto* button = new QToolButton(this);
    button->setIcon(style()->standardIcon(Icon, nullptr, this));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize({12, 12});
    QObject::connect(button, &QToolButton::clicked, this, Click);
    return button;
  }
};

}  // namespace

bool TDockTab::Behind() const { return Bar && Bar->count() > 1 && Bar->currentIndex() != Index; }

TDockTab TabOf(const QDockWidget* Dock) {
  const QWidget* host = Dock ? Dock->parentWidget() : nullptr;
  if (!host) return {};
  // The bars name each tab's dock widget in the tab's data; a hidden bar is
  // one Qt keeps for later use.
  const auto id = reinterpret_cast<quintptr>(Dock);
  for (QTabBar* bar : host->findChildren<QTabBar*>(Qt::FindDirectChildrenOnly)) {
    if (bar->isHidden()) continue;
    for (int i = 0; i < bar->count(); ++i)
      if (bar->tabData(i).value<quintptr>() == id) return {bar, i};
  }
  return {};
}

TVexaDockWidget::TVexaDockWidget(TVexaDockable* Owner, QWidget* Parent)
    : QDockWidget(Parent), FOwner(Owner) {
  setFeatures(DockWidgetClosable | DockWidgetMovable | DockWidgetFloatable);
  setAllowedAreas(kDockAreas);
  setMinimumSize(TVexaMainForm::MinDockSize, TVexaMainForm::MinDockSize);
  setWindowTitle(QStringLiteral("*"));
  setTitleBarWidget(new TDockTitleBar(this));
}

TVexaDockWidget::~TVexaDockWidget() = default;

void TVexaDockWidget::FitMinimumSize() {
  QWidget* form = widget();
  if (!form || isFloating()) return;
  // The dock widget's minimum is the form's plus the title bar.
  form->setMinimumSize(1, 1);
  const QSize least = layout()->minimumSize();
  form->setMinimumSize(std::max(1, TVexaMainForm::MinDockSize - least.width() + 1),
                       std::max(1, TVexaMainForm::MinDockSize - least.height() + 1));
}

int TVexaDockWidget::LRDockWidth() const {
  return FLRDockWidth > 0 ? FLRDockWidth : sizeHint().width();
}

int TVexaDockWidget::TBDockHeight() const {
  return FTBDockHeight > 0 ? FTBDockHeight : sizeHint().height();
}

int TVexaDockWidget::UndockWidth() const {
  return FUndockWidth > 0 ? FUndockWidth : sizeHint().width();
}

int TVexaDockWidget::DockedExtent() const {
  TVexaMainForm* main = MainForm();
  if (!main || isFloating() || !isVisible()) return 0;
  const TDockTab tab = TabOf(this);
  if (tab.Behind()) return 0;
  switch (main->dockWidgetArea(const_cast<TVexaDockWidget*>(this))) {
    case Qt::LeftDockWidgetArea:
    case Qt::RightDockWidgetArea: return width();
    // With the tab bar below it; a bar left with one tab takes no room,
    // though Qt does not hide it.
    case Qt::BottomDockWidgetArea:
      return height() + (tab.Bar && tab.Bar->count() > 1 ? tab.Bar->height() : 0);
    default: return 0;
  }
}

int TVexaDockWidget::UndockHeight() const {
  return FUndockHeight > 0 ? FUndockHeight : sizeHint().height();
}

void TVexaDockWidget::SetAllowDocking(bool Allow) {
  setAllowedAreas(Allow ? kDockAreas : Qt::NoDockWidgetArea);
}

bool TVexaDockWidget::AllowDocking() const { return allowedAreas() != Qt::NoDockWidgetArea; }

TVexaMainForm* TVexaDockWidget::MainForm() const {
  return qobject_cast<TVexaMainForm*>(parentWidget());
}

QString TVexaDockWidget::DockSiteName() const {
  TVexaMainForm* main = MainForm();
  if (!main || isFloating()) return {};
  const QWidget* site = main->DockPanel(main->dockWidgetArea(const_cast<TVexaDockWidget*>(this)));
  return site ? site->objectName() : QString();
}

bool TVexaDockWidget::event(QEvent* Event) {
  // A floating tool window that becomes active takes the commands from the
  // main window, as another application would; the widget that gets its
  // focus next installs its own handlers.
  if (Event->type() == QEvent::WindowActivate && !qobject_cast<QMainWindow*>(window()))
    ClearCommandHandlers();
  return QDockWidget::event(Event);
}

void TVexaDockWidget::closeEvent(QCloseEvent* Event) {
  QDockWidget::closeEvent(Event);
  if (!Event->isAccepted()) return;
  // Closed in an area, it takes the area's size along.
  if (TVexaMainForm* main = MainForm(); main && !isFloating()) {
    const Qt::DockWidgetArea area = main->dockWidgetArea(this);
    const int extent = main->StoredExtent(area);
    if (extent > 0) (area == Qt::BottomDockWidgetArea ? FTBDockHeight : FLRDockWidth) = extent;
  }
  if (FOwner) FOwner->FormClose(this);
}

void TVexaDockWidget::showEvent(QShowEvent* Event) {
  QDockWidget::showEvent(Event);
  if (Event->spontaneous()) return;
  if (TVexaMainForm* main = MainForm()) main->ClientVisibleChanged(this);
}

void TVexaDockWidget::hideEvent(QHideEvent* Event) {
  QDockWidget::hideEvent(Event);
  // Hidden with the main window is not closed.
  if (Event->spontaneous() || !isHidden()) return;
  if (TVexaMainForm* main = MainForm()) main->ClientVisibleChanged(this);
}

void TVexaDockWidget::resizeEvent(QResizeEvent* Event) {
  QDockWidget::resizeEvent(Event);
  // The layout also places hidden dock widgets; those sizes arrive with the
  // next show and are not this tool window's own.
  if (!isVisible() || !isFloating()) return;
  FUndockWidth = width();
  FUndockHeight = height();
}

}  // namespace vexa::ide
