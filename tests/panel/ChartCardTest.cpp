// The chart card and the reference image: the card's list sets the chart, and a picked
// image restarts the companion with its path while a bad pick or a cancel changes nothing.
// A shell script stands in for the companion and records what it is sent.

#include "ChartCompanion.h"
#include "core/AttachedPanel.h"
#include "core/Control.h"
#include "panel/Brand.h"
#include "panel/ChartCard.h"
#include "panel/QuickCard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>

namespace {

class ChartCardTest : public ChartCompanionTest {
protected:
    ChartCardTest() : ChartCompanionTest(QStringLiteral("Quorvel.ChartCard.")) {}

    // Answers the next file dialog once it is up.
    static void answer(std::function<void(QFileDialog&)> fn)
    {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [poll, fn]() {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            poll->stop();
            poll->deleteLater();
            fn(*dialog);
        });
        poll->start(10);
    }

    QString image(const QString& name)
    {
        const QString path = dir.filePath(name);
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        EXPECT_TRUE(picture.save(path, "PNG"));
        return path;
    }
};

TEST_F(ChartCardTest, RowsSetTheChartAndTheCardNamesIt)
{
    companion(QStringLiteral("cat > \"$OUT\""));
    Control c(store);
    ChartCard card(c);
    EXPECT_EQ(card.card()->detail(), QStringLiteral("끔"));
    EXPECT_EQ(card.card()->detailColour(), QColor::fromRgbF(1, 1, 1, 0.6f));

    for (int n : {3, 1, 1, 2, 0, 0}) {
        QTest::mouseClick(card.button(), Qt::LeftButton);
        ASSERT_TRUE(card.isOpen());
        ASSERT_TRUE(card.list()->isVisible());
        QTest::mouseClick(card.row(n), Qt::LeftButton);
        EXPECT_FALSE(card.isOpen()) << n;
        EXPECT_FALSE(card.list()->isVisible()) << n;
        EXPECT_EQ(c.chart.get(), n);
        QCoreApplication::processEvents();
        EXPECT_EQ(card.card()->detail(), ChartCard::names[size_t(n)]);
        EXPECT_EQ(card.card()->active(), n != 0);
        EXPECT_EQ(card.card()->detailColour(), n != 0 ? brand() : QColor::fromRgbF(1, 1, 1, 0.6f));
        EXPECT_EQ(card.card()->title(), QStringLiteral("테스트 차트")) << "the title never changes";
    }
    // Chart 1 chosen twice wrote one line; off ended the companion's input.
    const QString text = received([](const QString& t) { return t.count('\n') >= 3; });
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << text.toStdString();
    EXPECT_TRUE(lines[0].startsWith("3 "));
    EXPECT_TRUE(lines[1].startsWith("1 "));
    EXPECT_TRUE(lines[2].startsWith("2 "));

    // Pressing the card again closes the list.
    QTest::mouseClick(card.button(), Qt::LeftButton);
    QTest::mouseClick(card.button(), Qt::LeftButton);
    EXPECT_FALSE(card.isOpen());
}

TEST_F(ChartCardTest, AChartThatCannotStartIsNotShownAsChosen)
{
    Control::setChartProgramForTesting(dir.filePath(QStringLiteral("nowhere/Chart")));
    Control c(store);
    ChartCard card(c);
    QTest::mouseClick(card.button(), Qt::LeftButton);
    QTest::mouseClick(card.row(1), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(c.status.get(), QStringLiteral("테스트 차트 실행 실패"));
    EXPECT_EQ(card.card()->detail(), ChartCard::names[0]);
    EXPECT_FALSE(card.card()->active());
}

TEST_F(ChartCardTest, PickedImageRestartsChartFourWithItsPath)
{
    // Each companion records its lines and the end of its input.
    companion(QStringLiteral("cat >> \"$OUT\"; echo END >> \"$OUT\""));
    Control c(store);
    c.chart = 2;
    received([](const QString& t) { return t.count('\n') >= 1; }); // the first companion has its line
    AttachedPanel panel;
    panel.show();
    ChartCard card(c);
    const QString path = image(QStringLiteral("참조 이미지.png"));

    bool dialogBlocksDismissal = false, panelHidden = false;
    answer([&](QFileDialog& d) {
        dialogBlocksDismissal = c.fileDialog;
        panelHidden = !panel.isVisible();
        d.selectFile(path);
        static_cast<QDialog&>(d).accept(); // the dialog's own accept checks the file
    });
    // The last row asks for the file after the current event, once the list has gone.
    QTest::mouseClick(card.button(), Qt::LeftButton);
    QTest::mouseClick(card.row(4), Qt::LeftButton);
    EXPECT_FALSE(card.isOpen());
    EXPECT_EQ(c.chart.get(), 2) << "nothing happens before the queued pick runs";
    clock.runPending();

    EXPECT_TRUE(dialogBlocksDismissal);
    EXPECT_TRUE(panelHidden);
    EXPECT_FALSE(c.fileDialog);
    EXPECT_TRUE(panel.isVisible()) << "the panel comes back";
    EXPECT_EQ(c.chart.get(), 4);
    EXPECT_EQ(c.referencePath, path);

    // The first companion saw its input end; a new one got the line with the path.
    const QString prefix = QString::fromLatin1(path.toUtf8().toBase64()) + '|';
    const QString text = received([&](const QString& t) { return t.contains("END") && t.contains(prefix); });
    EXPECT_TRUE(text.startsWith("2 ")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nEND\n")) << text.toStdString();
    EXPECT_TRUE(text.contains(prefix + "4 ")) << text.toStdString();
    c.chart = 0;
    received([](const QString& t) { return t.count("END") == 2; }); // both companions have ended
}

TEST_F(ChartCardTest, UndecodableFileOrCancelKeepsTheChartAndPath)
{
    companion(QStringLiteral("cat > /dev/null"));
    QFile bad(dir.filePath(QStringLiteral("broken.png")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();

    const struct {
        bool cancel;
        QString status;
    } cases[] = {{false, QStringLiteral("이미지를 읽을 수 없습니다.")}, {true, QString()}};
    for (const auto& k : cases) {
        Control c(store);
        c.referencePath = QStringLiteral("/old.png");
        c.chart = 1;
        c.status = QString();
        answer([&](QFileDialog& d) {
            if (k.cancel) return d.reject();
            d.selectFile(bad.fileName());
            static_cast<QDialog&>(d).accept(); // the dialog's own accept checks the file
        });
        c.pickReference();
        EXPECT_EQ(c.status.get(), k.status);
        EXPECT_EQ(c.chart.get(), 1);
        EXPECT_EQ(c.referencePath, QStringLiteral("/old.png"));
        EXPECT_FALSE(c.fileDialog);
        c.chart = 0;
    }
}

} // namespace
