// Local key monitors over Qt: a press sent to one of the program's windows is shown to the
// monitors once, before the focused widget; a monitor that takes it keeps it from there.

#include "platform/qt/LocalKeyFilter.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(LocalKeyFilter, MonitorsSeeEachPressOnceAndMaySwallowIt)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    layout->addWidget(edit);
    window.show();
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    LocalKeyFilter filter;
    std::vector<int> seen;
    filter.add(1, [&](int key) {
        seen.push_back(key);
        return key == Qt::Key_B;
    });
    QTest::keyClick(window.windowHandle(), Qt::Key_A);
    QTest::keyClick(window.windowHandle(), Qt::Key_B);
    EXPECT_EQ(seen, (std::vector<int>{Qt::Key_A, Qt::Key_B}));
    EXPECT_EQ(edit->text(), QStringLiteral("a")) << "the swallowed press never reached the field";

    EXPECT_TRUE(filter.remove(1));
    EXPECT_FALSE(filter.remove(1));
    QTest::keyClick(window.windowHandle(), Qt::Key_B);
    EXPECT_EQ(edit->text(), QStringLiteral("ab"));
    EXPECT_EQ(seen.size(), 2u);
}

} // namespace
