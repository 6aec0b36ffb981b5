#pragma once

// The application's style with the pictures of tool buttons and menu items
// drawn for their surface: on a dark button face (tool buttons) or window
// (menus) the black strokes take the surface's text colour
// (StrokesOnSurface); on a light one they are drawn as they are.

#include <QHash>
#include <QIcon>
#include <QPalette>
#include <QProxyStyle>

namespace vexa::ide {

class TSurfaceIconStyle final : public QProxyStyle {
  Q_OBJECT

 public:
  // Wraps the style of that name (the application's current one).
  explicit TSurfaceIconStyle(const QString& BaseStyle);

  void drawControl(ControlElement Element, const QStyleOption* Option, QPainter* Painter,
                   const QWidget* Widget) const override;
  // On a dark surface a disabled picture is the base style's, faded: its
  // greying alone leaves light strokes nearly as bright as enabled ones.
  QPixmap generatedIconPixmap(QIcon::Mode Mode, const QPixmap& Pixmap,
                              const QStyleOption* Option) const override;

  // Icon as it is drawn on Palette's Surface, with the strokes in its Text
  // colour; Icon itself on a light surface. Fallback is the size to take
  // from an icon that names none.
  QIcon OnSurface(const QIcon& Icon, const QPalette& Palette, QPalette::ColorRole Surface,
                  QPalette::ColorRole Text, QSize Fallback) const;

 private:
  // Recoloured icons by the original's cache key and the stroke colour.
  mutable QHash<QPair<qint64, QRgb>, QIcon> cache_;
};

}  // namespace vexa::ide
