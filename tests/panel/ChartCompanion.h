#pragma once

// A test against real chart companion processes: a shell script installed as the companion
// stands in for it and records what it is sent, on the simulated desktop's default scene.

#include "SimFixture.h"
#include "core/Control.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <optional>

class ChartCompanionTest : public SimTest {
protected:
    // `suite` prefixes the name of the scratch preferences suite.
    explicit ChartCompanionTest(const QString& suite)
    {
        sim.loadDefaultScene();
        store = Defaults::suite(suite + QUuid::createUuid().toString(QUuid::WithoutBraces));
    }
    ~ChartCompanionTest() override { Control::setChartProgramForTesting(QString()); }

    // Installs a companion script whose body runs with OUT naming the record file.
    void companion(const QString& body)
    {
        const QString path = dir.filePath(QStringLiteral("Chart"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\nOUT='%1'\n%2\n").arg(out(), body).toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Control::setChartProgramForTesting(path);
    }
    QString out() const { return dir.filePath(QStringLiteral("received.txt")); }

    // The record file once `done` holds for it, or what it holds after 10 s.
    QString received(const std::function<bool(const QString&)>& done)
    {
        QDeadlineTimer deadline(10000);
        QString text;
        while (!deadline.hasExpired()) {
            QFile f(out());
            if (f.open(QIODevice::ReadOnly)) text = QString::fromUtf8(f.readAll());
            if (done(text)) break;
            QThread::msleep(20);
        }
        return text;
    }
    // The record file once it holds `lines` lines.
    QString received(int lines)
    {
        return received([lines](const QString& t) { return t.count(QLatin1Char('\n')) >= lines; });
    }

    QTemporaryDir dir;
    std::optional<Defaults> store;
};
