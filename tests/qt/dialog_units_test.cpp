// Dialog units to pixels as Windows computes them.
#include <QTest>

#include "platform/qt/dialog_units.h"

// Qt Test runs each private slot as a test, once for every row that the slot of the same name
// ending in _data has added.
class DialogUnitsTest : public QObject {
    Q_OBJECT

private slots:
    void mulDivRoundsHalvesAwayFromZero_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("numerator");
        QTest::addColumn<int>("denominator");
        QTest::addColumn<int>("expected");
        QTest::newRow("exact") << 170 << 12 << 8 << 255;
        // 73 * 6 / 4 = 109.5, which goes up to 110.
        QTest::newRow("half up") << 73 << 6 << 4 << 110;
        QTest::newRow("below half") << 5 << 5 << 4 << 6;
        QTest::newRow("above half") << 5 << 7 << 4 << 9;
        // -6 / 4 = -1.5 goes to -2, away from zero, where plain integer division would give -1.
        QTest::newRow("negative half") << -1 << 6 << 4 << -2;
        QTest::newRow("negative denominator") << 3 << 6 << -4 << -5;
        // -1 is the answer for a zero denominator, and also for a result that does not fit an int.
        QTest::newRow("no denominator") << 3 << 6 << 0 << -1;
        QTest::newRow("past int, no wrap") << 2'000'000'000 << 2'000'000'000 << 1 << -1;
        // The product is 6,000,000,000, so it needs more than 32 bits although the quotient fits.
        QTest::newRow("product past int, result fits") << 2'000'000'000 << 3 << 4 << 1'500'000'000;
    }
    void mulDivRoundsHalvesAwayFromZero() {
        QFETCH(int, number);
        QFETCH(int, numerator);
        QFETCH(int, denominator);
        QFETCH(int, expected);
        QCOMPARE(platform::MulDiv(number, numerator, denominator), expected);
    }

    void baseUnitsRoundTheAverageWidth_data() {
        QTest::addColumn<int>("alphabetWidth");
        QTest::addColumn<int>("expectedX");
        // SimSun at 12 px: 52 letters of 6 px.
        QTest::newRow("6 px letters") << 312 << 6;
        QTest::newRow("just short of 6.5") << 337 << 6;
        // 338 / 52 is exactly 6.5; one pixel less gives 6.48 and stays at 6.
        QTest::newRow("6.5 rounds up") << 338 << 7;
        QTest::newRow("narrow") << 25 << 0;
    }
    void baseUnitsRoundTheAverageWidth() {
        QFETCH(int, alphabetWidth);
        QFETCH(int, expectedX);
        platform::BaseUnits units = platform::BaseUnitsOf(alphabetWidth, 15);
        QCOMPARE(units.x, expectedX);
        // The height is passed through unchanged; just the width is averaged.
        QCOMPARE(units.y, 15);
    }

    void eachCoordinateScalesOnItsOwn() {
        // The "生成Jad" button of the main dialog, at SimSun's 6 x 12 and at 7 x 16.
        platform::PixelRect simSun = platform::DialogUnitsToPixels(73, 170, 50, 14, {6, 12});
        // 73 * 6 / 4 = 109.5, rounded up.
        QCOMPARE(simSun.x, 110);
        QCOMPARE(simSun.y, 255);
        QCOMPARE(simSun.cx, 75);
        QCOMPARE(simSun.cy, 21);
        // 73 * 7 / 4 = 127.75 and 50 * 7 / 4 = 87.5: the width rounds by
        // itself rather than following from the rounded edges.
        platform::PixelRect wide = platform::DialogUnitsToPixels(73, 170, 50, 14, {7, 16});
        QCOMPARE(wide.x, 128);
        QCOMPARE(wide.y, 340);
        // From the edges it would be 87: the right edge, 123 * 7 / 4 = 215.25, rounds to 215, less
        // 128.
        QCOMPARE(wide.cx, 88);
        QCOMPARE(wide.cy, 28);
    }
};

QTEST_APPLESS_MAIN(DialogUnitsTest)
#include "dialog_units_test.moc"
