/*
 * Paints one tip panel: a sunken one-pixel frame, a bar on the left with the bulb bitmap, a
 * separator line, a heading and the word-wrapped tip text on the info background. Every colour is
 * a system colour index resolved against the widget's palette through ResolveColor.
 * SetColorBarWidth and SetTip repaint only when the value changes, and the bar width also sets
 * where the heading, line and tip text start.
 */
#include "widgets/mainwindow/TipOfTheDay.h"

#include "model/core/Helpers.h"
#include "widgets/mainwindow/SplashResources.h"
#include "widgets/shared/PaletteColors.h"

#include <QImage>
#include <QPainter>

namespace vexa::ide {
namespace {

// Pixel offsets. The heading and the tip start kHeadingLeft to the right of the bar, not from the
// widget's left edge; kLineY is the separator between heading and tip.
constexpr int kHeadingLeft = 8;
constexpr int kHeadingTop = 18;
constexpr int kLineY = 50;
constexpr int kTipTop = 58;
constexpr int kTipMargin = 12;

// Loaded on the first paint, shared by every tip control.
const QImage& TipBitmap() {
  // A function-local static, so it is built once, on the first call. The splash resources are
  // registered before the resource path is read.
  static const QImage bitmap = [] {
    InitSplashResources();
    return QImage(QStringLiteral(":/vexaide/tipbitmap.png"));
  }();
  return bitmap;
}

QColor SystemColor(const QPalette& Palette, int Index) {
  return ResolveColor(TVexaColor::System(Index), Palette);
}

enum : int {
  kAppWorkspace = 12,
  kButtonShadow = 16,
  kButtonHighlight = 20,
  kInfoText = 23,
  kInfoBackground = 24,
};

}  // namespace

// Mouse events pass through to whatever lies beneath. The geometry is only a starting size; the
// dialog gives the control a fixed size of its own.
TTipOfTheDay::TTipOfTheDay(QWidget* Parent) : QWidget(Parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setGeometry(8, 8, 360, 200);
}

// Out-of-range values are clamped first, so 500 becomes 420 and -3 becomes 0; an unchanged width
// causes no repaint.
void TTipOfTheDay::SetColorBarWidth(int Value) {
  Value = EnsureRange(Value, 0, kMaxColorBarWidth);
  if (Value == colorBarWidth_) return;
  colorBarWidth_ = Value;
  update();
}

// A hidden control is not updated here; it paints in full when it is shown.
void TTipOfTheDay::SetTip(const QString& Value) {
  if (Value == tip_) return;
  tip_ = Value;
  if (isVisible()) update(TipRect());
}

// The rectangle is built from two inclusive corners. With the dialog's 400x208 size and a bar of
// 54, it runs from (62,58) to (387,195).
QRect TTipOfTheDay::TipRect() const {
  return QRect(QPoint(colorBarWidth_ + kHeadingLeft, kTipTop),
               QPoint(width() - kTipMargin - 1, height() - kTipMargin - 1));
}

void TTipOfTheDay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& pal = palette();
  const int w = width();
  const int h = height();
  const QColor workspace = SystemColor(pal, kAppWorkspace);

  // The 3D frame, then the bar and the info area inside it.
  painter.setPen(SystemColor(pal, kButtonShadow));
  // Shadow on the top and left and highlight on the bottom and right give the frame its sunken
  // look.
  painter.drawLine(0, 0, w - 1, 0);
  painter.drawLine(0, 0, 0, h - 1);
  painter.setPen(SystemColor(pal, kButtonHighlight));
  painter.drawLine(0, h - 1, w - 1, h - 1);
  painter.drawLine(w - 1, 0, w - 1, h - 1);
  const QRect inner(1, 1, w - 2, h - 2);
  // Both areas are clipped to the inside of the frame, so neither fill paints over it; the bar
  // ends at colorBarWidth_ - 1 and the info area starts at colorBarWidth_.
  const QRect bar = inner.intersected(QRect(0, 0, colorBarWidth_, h));
  const QRect info = inner.intersected(QRect(colorBarWidth_, 0, w, h));
  painter.fillRect(info, SystemColor(pal, kInfoBackground));
  painter.fillRect(bar, workspace);

  painter.setPen(workspace);
  painter.drawLine(colorBarWidth_, kLineY, w - 2, kLineY);

  const QImage& bitmap = TipBitmap();
  // The same offset is used on both axes, which centres the bitmap across the bar. A bar of 54 and
  // an image 30 pixels wide give an offset of 12.
  const int offset = (colorBarWidth_ - bitmap.width()) / 2;
  painter.drawImage(offset, offset, bitmap);

  QFont heading(QStringLiteral("Times New Roman"), 14, QFont::Bold);
  painter.setFont(heading);
  // The info area's own text colour: a dark theme's window text is light.
  painter.setPen(SystemColor(pal, kInfoText));
  painter.drawText(QRect(colorBarWidth_ + kHeadingLeft, kHeadingTop, w, h),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   QStringLiteral("Wussten Sie schon..."));

  // The tip uses the widget's own font; only the heading uses the fixed serif face.
  painter.setFont(font());
  painter.drawText(TipRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, tip_);
}

}  // namespace vexa::ide
