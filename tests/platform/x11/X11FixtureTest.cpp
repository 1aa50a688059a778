// The fixture as CTest runs it: the state file of this very run reaches the tests through
// the environment, named for the ctest process, so a second run in the same build tree
// has a state file and a server of its own.

#include "X11ServerTest.h"

#include <QFileInfo>
#include <unistd.h>

TEST(X11Fixture, TestsFindTheStateOfTheirOwnRun)
{
    if (!qEnvironmentVariableIsEmpty("QUORVEL_X11_DISPLAY")) GTEST_SKIP() << "a display was given by hand";
    const QString path = fixtureStatePath();
    ASSERT_FALSE(path.isEmpty()) << "QUORVEL_X11_STATE is not set";
    EXPECT_TRUE(QFileInfo(path).fileName().contains(QString::number(::getppid()))) << path.toStdString();
    EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
}
