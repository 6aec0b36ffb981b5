/*
 * Builds the editor gutter's eighteen glyph images once and hands them out by index. MakeGlyph
 * paints each glyph below kBookmarkGlyphs as a numbered tag. Every other glyph becomes a
 * line-marker picture, chosen by index minus 9. GutterGlyph fills a function-local static array on
 * its first call and returns references into it, so every caller shares the same images.
 */
#include "widgets/editor/GutterGlyphs.h"

#include "model/text/SpecialLines.h"

#include <QPainter>

#include <algorithm>
#include <array>

namespace vexa::ide {

namespace {

// Each glyph starts as a fully transparent 11 x 14 image, so only the strokes drawn below cover
// the gutter.
QImage MakeGlyph(int Index) {
  QImage image(kGlyphWidth, kGlyphHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The half-pixel origin puts the tag's outline on pixel centres, so the antialiased pen stays
  // sharp.
  const QRectF box(0.5, 1.5, 10, 11);
  if (Index < kBookmarkGlyphs) {
    // A filled tag with the number: opaque, so it covers the glyph below.
    p.setPen(QColor(0, 0, 128));
    p.setBrush(QColor(255, 255, 160));
    p.drawRoundedRect(box, 2, 2);
    QFont font(QStringLiteral("Sans"));
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    // The tag shows the glyph's own index: glyph 3 shows "3".
    p.drawText(box, Qt::AlignCenter, QString::number(Index));
    return image;
  }
  // Glyph 10 gives marker 1, the spare arrow, and glyph 17 gives marker 8. Any marker that no case
  // matches leaves the image transparent.
  const int marker = Index - 9;
  const QRectF dot(1, 3, 9, 9);
  const QColor red(220, 0, 0), green(0, 160, 0), blue(0, 0, 200);
  // A right-pointing seven-point arrow with a thin black outline, shared by the spare and the
  // execution glyphs.
  auto arrow = [&p](const QColor& color) {
    const QPointF points[] = {{1, 4.5}, {5, 4.5}, {5, 1.5}, {10, 7}, {5, 12.5}, {5, 9.5}, {1, 9.5}};
    p.setPen(QPen(Qt::black, 0.8));
    p.setBrush(color);
    p.drawPolygon(points, 7);
  };
  // A red disc that the breakpoint cases draw first and then overlay with a check, a cross or a
  // green arrow.
  auto breakpoint = [&] {
    p.setPen(Qt::darkRed);
    p.setBrush(red);
    p.drawEllipse(dot);
  };
  switch (marker) {
    case 1:  // spare: an outlined arrow
      arrow(Qt::white);
      break;
    case LineMarkerBreakpointCode:
      breakpoint();
      p.setPen(QPen(Qt::white, 1.5));
      p.drawLine(QPointF(3, 7.5), QPointF(5, 9.5));
      p.drawLine(QPointF(5, 9.5), QPointF(8, 5));
      break;
    case LineMarkerBreakpointNoCode:
      breakpoint();
      p.setPen(QPen(Qt::white, 1.5));
      p.drawLine(QPointF(3.5, 5.5), QPointF(7.5, 9.5));
      p.drawLine(QPointF(7.5, 5.5), QPointF(3.5, 9.5));
      break;
    case LineMarkerBreakpointUnknown: breakpoint(); break;
    case LineMarkerExecutionBreakpoint:
      breakpoint();
      arrow(green);
      break;
    case LineMarkerCode:
      p.setPen(Qt::NoPen);
      p.setBrush(blue);
      p.drawEllipse(QRectF(3.5, 5.5, 4, 4));
      break;
    case LineMarkerExecution: arrow(green); break;
    case LineMarkerError:
      p.setPen(QPen(Qt::black, 0.8));
      p.setBrush(QColor(255, 200, 0));
      {
        const QPointF points[] = {{5.5, 1.5}, {10.5, 12.5}, {0.5, 12.5}};
        p.drawPolygon(points, 3);
      }
      p.setPen(QPen(Qt::black, 1.4));
      p.drawLine(QPointF(5.5, 5), QPointF(5.5, 9));
      p.drawPoint(QPointF(5.5, 11));
      break;
    default: break;
  }
  return image;
}

}  // namespace

// The array is built on the first call only and lives to program end, so the returned reference
// stays valid. The index is clamped: -1 gives glyph 0, and 20 gives glyph 17.
const QImage& GutterGlyph(int Index) {
  static const std::array<QImage, kGutterGlyphs> glyphs = [] {
    std::array<QImage, kGutterGlyphs> g;
    for (int i = 0; i < kGutterGlyphs; ++i) g[std::size_t(i)] = MakeGlyph(i);
    return g;
  }();
  return glyphs[std::size_t(std::clamp(Index, 0, kGutterGlyphs - 1))];
}

}  // namespace vexa::ide
