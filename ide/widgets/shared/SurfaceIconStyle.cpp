/*
 * A proxy style that makes icons readable on dark surfaces. drawControl intercepts tool button
 * labels and menu items and swaps their icon for one made by OnSurface. OnSurface redraws each
 * normal picture through StrokesOnSurface and caches the result per icon and text colour; the base
 * style then draws. generatedIconPixmap also fades disabled pictures when the button colour is
 * dark. On light surfaces both paths return the base style's result unchanged.
 */
#include "widgets/shared/SurfaceIconStyle.h"

#include "widgets/shared/PaletteColors.h"

#include <QPainter>
#include <QPixmap>
#include <QStyleOption>

namespace vexa::ide {
namespace {

// Icons made on the fly (a dialog's menus) would make the cache grow.
constexpr int kCacheLimit = 512;
// How much of a disabled picture shows on a dark surface.
constexpr double kDisabledOpacity = 0.45;

}  // namespace

TSurfaceIconStyle::TSurfaceIconStyle(const QString& BaseStyle) : QProxyStyle(BaseStyle) {}

QIcon TSurfaceIconStyle::OnSurface(const QIcon& Icon, const QPalette& Palette,
                                   QPalette::ColorRole Surface, QPalette::ColorRole Text,
                                   QSize Fallback) const {
  const QColor surface = Palette.color(QPalette::Active, Surface);
  // Light surfaces and null icons return the icon itself, so neither is cached.
  if (Icon.isNull() || !IsDarkSurface(surface)) return Icon;
  const QColor text = Palette.color(QPalette::Active, Text);
  // The key pairs the icon with the text colour, so the same icon drawn with two text colours gets
  // two entries.
  const QPair<qint64, QRgb> key(Icon.cacheKey(), text.rgba());
  if (const auto found = cache_.constFind(key); found != cache_.constEnd()) return *found;

  // The normal pictures only: the style derives the other modes from them.
  QIcon result;
  for (const QIcon::State state : {QIcon::Off, QIcon::On}) {
    QList<QSize> sizes = Icon.availableSizes(QIcon::Normal, state);
    // An icon listing no sizes gets one Off picture at Fallback; no On picture is added in that
    // case.
    if (sizes.isEmpty() && state == QIcon::Off) sizes << Fallback;
    for (const QSize& size : sizes) {
      const QImage picture = Icon.pixmap(size, 1.0, QIcon::Normal, state).toImage();
      result.addPixmap(QPixmap::fromImage(StrokesOnSurface(picture, surface, text)), QIcon::Normal,
                       state);
    }
  }
  // The whole cache is dropped when full rather than trimmed, so the following lookups rebuild
  // their icons.
  if (cache_.size() >= kCacheLimit) cache_.clear();
  cache_.insert(key, result);
  return result;
}

QPixmap TSurfaceIconStyle::generatedIconPixmap(QIcon::Mode Mode, const QPixmap& Pixmap,
                                               const QStyleOption* Option) const {
  QPixmap generated = QProxyStyle::generatedIconPixmap(Mode, Pixmap, Option);
  // Only disabled pictures are faded, and only when the option's active Button colour is dark;
  // without an option there is no palette to test.
  if (Mode != QIcon::Disabled || !Option || generated.isNull() ||
      !IsDarkSurface(Option->palette.color(QPalette::Active, QPalette::Button)))
    return generated;
  // The base style's disabled picture is repainted at kDisabledOpacity onto a transparent pixmap
  // of the same size and pixel ratio, which scales down its alpha.
  QPixmap faded(generated.size());
  faded.setDevicePixelRatio(generated.devicePixelRatio());
  faded.fill(Qt::transparent);
  QPainter painter(&faded);
  painter.setOpacity(kDisabledOpacity);
  painter.drawPixmap(0, 0, generated);
  return faded;
}

void TSurfaceIconStyle::drawControl(ControlElement Element, const QStyleOption* Option,
                                    QPainter* Painter, const QWidget* Widget) const {
  if (Element == CE_ToolButtonLabel) {
    if (const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(Option)) {
      QStyleOptionToolButton shown(*button);
      shown.icon = OnSurface(button->icon, button->palette, QPalette::Button, QPalette::ButtonText,
                             button->iconSize);
      QProxyStyle::drawControl(Element, &shown, Painter, Widget);
      return;
    }
  } else if (Element == CE_MenuItem) {
    if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(Option)) {
      QStyleOptionMenuItem shown(*item);
      // Menu items use the small icon size as their fallback; tool buttons use their own iconSize.
      const int side = pixelMetric(PM_SmallIconSize, Option, Widget);
      shown.icon = OnSurface(item->icon, item->palette, QPalette::Window, QPalette::WindowText,
                             QSize(side, side));
      QProxyStyle::drawControl(Element, &shown, Painter, Widget);
      return;
    }
  }
  // Other elements, and options of an unexpected type, go to the base style untouched.
  QProxyStyle::drawControl(Element, Option, Painter, Widget);
}

}  // namespace vexa::ide
