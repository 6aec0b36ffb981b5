/*
 * Colour helpers for the editor and the widgets. PaperPalette forces a light palette for text
 * areas. ResolveColor turns a TVexaColor into a QColor, taking plain colours directly and system
 * colours by role from a palette through QtRole. StrokesOnSurface recolours near-black line art
 * for dark surfaces, with IsDarkSurface as the shared threshold test.
 */
#include "widgets/shared/PaletteColors.h"

namespace vexa::ide {
namespace {

// Translates the project's role enum to Qt's; a value outside the listed cases falls back to
// Window.
QPalette::ColorRole QtRole(TPaletteRole role) {
  switch (role) {
    case TPaletteRole::Window: return QPalette::Window;
    case TPaletteRole::WindowText: return QPalette::WindowText;
    case TPaletteRole::Base: return QPalette::Base;
    case TPaletteRole::Text: return QPalette::Text;
    case TPaletteRole::Button: return QPalette::Button;
    case TPaletteRole::ButtonText: return QPalette::ButtonText;
    case TPaletteRole::Highlight: return QPalette::Highlight;
    case TPaletteRole::HighlightedText: return QPalette::HighlightedText;
    case TPaletteRole::Light: return QPalette::Light;
    case TPaletteRole::Midlight: return QPalette::Midlight;
    case TPaletteRole::Mid: return QPalette::Mid;
    case TPaletteRole::Dark: return QPalette::Dark;
    case TPaletteRole::Shadow: return QPalette::Shadow;
    case TPaletteRole::ToolTipBase: return QPalette::ToolTipBase;
    case TPaletteRole::ToolTipText: return QPalette::ToolTipText;
    case TPaletteRole::Link: return QPalette::Link;
  }
  return QPalette::Window;
}

}  // namespace

QPalette PaperPalette(const QPalette& Desktop) {
  // Starting from a copy keeps every role the table leaves out, among them Highlight and
  // HighlightedText, at the desktop's values.
  QPalette paper = Desktop;
  const QColor black(0, 0, 0), white(255, 255, 255), face(240, 240, 240), grey(160, 160, 160);
  const struct {
    QPalette::ColorRole Role;
    QColor Color;
  } roles[] = {
      {QPalette::Window, face},
      {QPalette::WindowText, black},
      {QPalette::Base, white},
      {QPalette::AlternateBase, face},
      {QPalette::Text, black},
      {QPalette::Button, face},
      {QPalette::ButtonText, black},
      {QPalette::BrightText, white},
      {QPalette::Light, white},
      {QPalette::Midlight, QColor(227, 227, 227)},
      {QPalette::Mid, grey},
      {QPalette::Dark, grey},
      {QPalette::Shadow, QColor(105, 105, 105)},
      {QPalette::ToolTipBase, QColor(255, 255, 225)},
      {QPalette::ToolTipText, black},
      {QPalette::PlaceholderText, QColor(109, 109, 109)},
      {QPalette::Link, QColor(0, 102, 204)},
  };
  // setColor without a group sets all colour groups, so the disabled text colours must be set
  // after this loop or it would overwrite them.
  for (const auto& r : roles) paper.setColor(r.Role, r.Color);
  const QColor greyText(109, 109, 109);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    paper.setColor(QPalette::Disabled, role, greyText);
  return paper;
}

QColor ResolveColor(TVexaColor Color, const QPalette& Palette, const QColor& Default) {
  if (Color.IsNone()) return Default;
  if (!Color.IsSystem()) return QColor(Color.Red(), Color.Green(), Color.Blue());
  auto role = SystemColorRole(Color.SystemIndex());
  if (!role) return Default;
  // The role entry decides the group: a disabled system colour is read from the Disabled group of
  // Palette, any other from Active.
  return Palette.color(role->Disabled ? QPalette::Disabled : QPalette::Active, QtRole(role->Role));
}

// Lightness runs from 0 to 255, so a mid grey of exactly 128 counts as light.
bool IsDarkSurface(const QColor& Surface) { return Surface.lightness() < 128; }

QImage StrokesOnSurface(const QImage& Picture, const QColor& Surface, const QColor& Text) {
  if (!IsDarkSurface(Surface) || Picture.isNull()) return Picture;
  // ARGB32 is unpremultiplied, so the colour channels can be replaced while the alpha is kept as
  // it is.
  QImage image = Picture.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = QColor::fromRgba(line[x]);
      // Fully transparent, light or coloured pixels are skipped. For example, a grey of lightness
      // 40 with no saturation takes the Text colour, while a dark red of saturation 200 stays.
      if (qAlpha(line[x]) == 0 || pixel.lightness() >= 64 || pixel.saturation() >= 64) continue;
      line[x] = qRgba(Text.red(), Text.green(), Text.blue(), qAlpha(line[x]));
    }
  }
  return image;
}

}  // namespace vexa::ide
