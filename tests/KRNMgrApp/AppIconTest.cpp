// The program's own icon, drawn when no icon theme has it (a build tree).

#include "Tracker/App/AppIcon.h"

#include <QImage>
#include <QPixmap>

#include "tests/PlatformQt/QtTestApp.h"

TEST(KRNMgrIcon, DrawnWithTheTaskBandsAndTheClock) {
    QImage icon = KRNMgrIcon().pixmap(64, 64).toImage();
    ASSERT_FALSE(icon.isNull());
    int band = 0, hand = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            if (icon.pixel(x, y) == qRgb(0x80, 0xff, 0x80)) ++band;
            if (icon.pixel(x, y) == qRgb(0x1f, 0x3a, 0x70)) ++hand;
        }
    EXPECT_GT(band, 100);
    EXPECT_GT(hand, 50);
}
