#include "widgets/shared/PaletteColors.h"

#include "TestApp.h"
#include "widgets/shared/SurfaceIconStyle.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>

// Resources of a static library are registered by hand.
static void InitIconResources() { Q_INIT_RESOURCE(icons); }

namespace vexa::ide {
namespace {

TEST(ResolveColor, PlainSystemAndNoColour) {
  test::TestApp();
  QPalette palette;
  palette.setColor(QPalette::Active, QPalette::Highlight, QColor(1, 2, 3));
  palette.setColor(QPalette::Active, QPalette::HighlightedText, QColor(4, 5, 6));
  palette.setColor(QPalette::Disabled, QPalette::Text, QColor(7, 8, 9));
  palette.setColor(QPalette::Active, QPalette::Button, QColor(10, 11, 12));
  const QColor fallback(99, 98, 97);
  struct Case {
    quint32 value;
    QColor expected;
  } const cases[] = {
      {0x000000FF, QColor(255, 0, 0)},  // red: 0x00BBGGRR
      {0x00FF0000, QColor(0, 0, 255)},  // blue
      {0x00000080, QColor(128, 0, 0)},  // maroon
      {0x00123456, QColor(0x56, 0x34, 0x12)},
      {0x8000000D, QColor(1, 2, 3)},     // highlight
      {0x8000000E, QColor(4, 5, 6)},     // highlighted text
      {0x80000011, QColor(7, 8, 9)},     // grey text
      {0x8000000F, QColor(10, 11, 12)},  // button face
      {0x80000019, fallback},            // a number without a role
      {0x800000FF, fallback},
      {TVexaColor::NoColor, fallback},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ResolveColor(TVexaColor(c.value), palette, fallback), c.expected)
        << std::hex << c.value;
}

// The black-line pictures of the tool bars and menus keep their strokes on a
// dark surface, drawn by the application's style, and stay as they are on a
// light one.
TEST(StrokesOnSurface, DarkSurfacesGetLightStrokesLightOnesThePictureAsItIs) {
  test::TestApp();
  InitIconResources();
  const QString path = QStringLiteral(":/icons/standard_17.png");  // "Aa"
  const QImage picture = QImage(path).convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(picture.isNull());
  const QColor light(240, 240, 240), dark(53, 53, 53), darkText(238, 238, 238);
  EXPECT_EQ(StrokesOnSurface(picture, light, Qt::black), picture);

  // Pixels of Image darker than Surface that are grey (strokes, not colours).
  const auto darkStrokes = [](const QImage& Image, QRect Area, const QColor& Surface) {
    int count = 0;
    for (int y = Area.top(); y <= Area.bottom(); ++y)
      for (int x = Area.left(); x <= Area.right(); ++x) {
        const QColor c = Image.pixelColor(x, y);
        if (c.alpha() > 128 && c.saturation() < 64 && c.lightness() < Surface.lightness()) ++count;
      }
    return count;
  };
  ASSERT_GT(darkStrokes(picture, picture.rect(), dark), 10);
  const QImage recoloured = StrokesOnSurface(picture, dark, darkText);
  EXPECT_EQ(darkStrokes(recoloured, recoloured.rect(), dark), 0);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      EXPECT_EQ(qAlpha(recoloured.pixel(x, y)), qAlpha(picture.pixel(x, y)));
      if (QColor(picture.pixel(x, y)).saturation() >= 64) {
        EXPECT_EQ(recoloured.pixel(x, y), picture.pixel(x, y)) << "colours stay";
      }
    }

  // Drawn by the style: a tool button on a dark button face, a menu item on a
  // dark window; on the light palette pixel for pixel as the plain style.
  QPalette darkPalette{dark, dark};
  darkPalette.setColor(QPalette::ButtonText, darkText);
  darkPalette.setColor(QPalette::WindowText, darkText);
  darkPalette.setColor(QPalette::Base, dark);
  QPalette lightPalette{light, light};
  lightPalette.setColor(QPalette::ButtonText, Qt::black);
  lightPalette.setColor(QPalette::WindowText, Qt::black);
  TSurfaceIconStyle style(QStringLiteral("Fusion"));
  std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
  QAction action(QIcon(path), QStringLiteral("Groß/klein"));
  const auto drawn = [&](QStyle* Style, const QPalette& Palette, bool Menu, QRect& Icon) {
    std::unique_ptr<QWidget> widget;
    if (Menu) {
      auto menu = std::make_unique<QMenu>();
      menu->addAction(&action);
      widget = std::move(menu);
    } else {
      auto button = std::make_unique<QToolButton>();
      button->setAutoRaise(true);
      button->setIconSize(QSize(16, 16));
      button->setDefaultAction(&action);
      widget = std::move(button);
    }
    widget->setStyle(Style);
    widget->setPalette(Palette);
    widget->adjustSize();
    const QImage image = widget->grab().toImage();
    // The item's picture, inside the menu's frame.
    Icon = widget->rect().adjusted(1, 1, -1, -1);
    if (Menu) Icon &= static_cast<QMenu*>(widget.get())->actionGeometry(&action);
    Icon.setWidth(std::min(Icon.width(), 32));
    return image;
  };
  for (bool menu : {false, true}) {
    SCOPED_TRACE(menu ? "menu" : "tool button");
    QRect icon;
    EXPECT_GT(darkStrokes(drawn(plain.get(), darkPalette, menu, icon), icon, dark), 10);
    EXPECT_EQ(darkStrokes(drawn(&style, darkPalette, menu, icon), icon, dark), 0);
    EXPECT_EQ(drawn(&style, lightPalette, menu, icon),
              drawn(plain.get(), lightPalette, menu, icon));
  }

  // A disabled picture on a dark surface is clearly dimmer than the enabled
  // one; on a light surface the base style's.
  const auto brightest = [&](const QPixmap& Pixmap) {
    QImage image(Pixmap.size(), QImage::Format_ARGB32);
    image.fill(dark);
    QPainter(&image).drawPixmap(0, 0, Pixmap);
    int most = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        most = std::max(most, image.pixelColor(x, y).lightness());
    return most;
  };
  const QPixmap strokes = QPixmap::fromImage(recoloured);
  QStyleOption option;
  option.palette = darkPalette;
  EXPECT_LE(brightest(style.generatedIconPixmap(QIcon::Disabled, strokes, &option)),
            brightest(strokes) - 64);
  option.palette = lightPalette;
  EXPECT_EQ(style.generatedIconPixmap(QIcon::Disabled, strokes, &option).toImage(),
            plain->generatedIconPixmap(QIcon::Disabled, strokes, &option).toImage());
}

}  // namespace
}  // namespace vexa::ide
