// One copy at a time: the lock beside the socket, what a second copy may and may not do to
// the running one's socket, and lock paths that are not plain files of this user's.

#include "core/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    QString name() const { return QDir(folder.path()).filePath(QStringLiteral("quorvel.socket")); }
    QTemporaryDir folder;
};

TEST_F(SingleInstanceTest, SecondCopyCannotTakeTheLockNorTheRunningOnesSocket)
{
    ASSERT_TRUE(folder.isValid());
    int presented = 0;
    {
        SingleInstance running(name());
        ASSERT_EQ(running.claim(), SingleInstance::Claim::Running);
        ASSERT_TRUE(running.listen([&presented] { ++presented; }));

        SingleInstance second(name());
        EXPECT_EQ(second.claim(), SingleInstance::Claim::Taken);
        // Without the lock a copy never removes the socket it finds: it is a live one's.
        EXPECT_FALSE(second.listen([] {}));
        EXPECT_TRUE(QFile::exists(name()));

        SingleInstance third(name());
        EXPECT_EQ(third.claim(), SingleInstance::Claim::Taken);
        EXPECT_TRUE(third.askRunningToPresent(5));
        QDeadlineTimer deadline(5000);
        while (presented == 0 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(presented, 1) << "the running copy still answers";
    }
    // Once it has ended, the next copy runs and takes over a socket left behind.
    QFile left(name());
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.close();
    SingleInstance next(name());
    EXPECT_EQ(next.claim(), SingleInstance::Claim::Running);
    EXPECT_TRUE(next.listen([] {}));
}

TEST_F(SingleInstanceTest, LockPathThatIsNoPlainFileFailsAtOnce)
{
    ASSERT_TRUE(folder.isValid());
    const QByteArray lock = QFile::encodeName(SingleInstance::lockPath(name()));
    const QByteArray target = QFile::encodeName(folder.filePath(QStringLiteral("elsewhere")));
    // Table: a FIFO (opening it must not wait for a writer), a link, a folder.
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        ::unlink(lock.constData());
        ::rmdir(lock.constData());
        const int made = kind == 0   ? ::mkfifo(lock.constData(), 0600)
                         : kind == 1 ? ::symlink(target.constData(), lock.constData())
                                     : ::mkdir(lock.constData(), 0700);
        ASSERT_EQ(made, 0);
        SingleInstance instance(name());
        QString error;
        EXPECT_EQ(instance.claim(&error), SingleInstance::Claim::Failed);
        EXPECT_TRUE(error.contains(QString::fromLocal8Bit(lock))) << error.toStdString();
        EXPECT_FALSE(QFile::exists(QFile::decodeName(target))) << "a link is never followed";
    }
}

TEST(SingleInstanceLockPath, SitsBesideTheSocket)
{
    EXPECT_EQ(SingleInstance::lockPath(QStringLiteral("/run/user/1000/quorvel.socket")),
              QStringLiteral("/run/user/1000/quorvel.socket.lock"));
    EXPECT_EQ(SingleInstance::lockPath(QStringLiteral("quorvel-1000")),
              QDir(QDir::tempPath()).filePath(QStringLiteral("quorvel-1000.lock")));
}

} // namespace
