/*
 * Gives each test an empty config folder by pointing XDG_CONFIG_HOME at a temporary one, and
 * forgets the loaded domains at each switch so that the next access loads afresh. The destructor
 * body puts the variable back before config_ is destroyed and its folder deleted. Collected
 * warnings go to one static list, so collectors must not overlap: the end of one empties it for
 * both.
 */
#pragma once

// A user-defaults test over its own config folder, and a collector of the store's warnings.

#include "platform/qt/Defaults.h"
#include "platform/qt/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using Dictionary = PlistValue::Dictionary;

// Collects the store's warnings while alive.
class Warnings {
public:
    Warnings() { previous_ = qInstallMessageHandler(&Warnings::collect); }
    ~Warnings() { qInstallMessageHandler(previous_); collected().clear(); }
    static QStringList& collected()
    {
        static QStringList list;
        return list;
    }

private:
    static void collect(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        // Other messages are dropped while a collector lives; none is passed on to the previous
        // handler.
        if (type == QtWarningMsg && QByteArray(context.category) == "app.quorvel.Varnetide.Defaults")
            collected().append(text);
    }
    QtMessageHandler previous_;
};

class DefaultsTest : public ::testing::Test {
protected:
    DefaultsTest()
    {
        previousConfig_ = qgetenv("XDG_CONFIG_HOME");
        useConfig(config_.path());
    }
    ~DefaultsTest() override
    {
        qputenv("XDG_CONFIG_HOME", previousConfig_);
        Defaults::forgetLoadedDomainsForTesting();
    }
    void useConfig(const QString& path)
    {
        qputenv("XDG_CONFIG_HOME", path.toUtf8());
        Defaults::forgetLoadedDomainsForTesting();
    }
    QString folder() const { return config_.path() + QStringLiteral("/Quorvel"); }
    static QString uniqueSuite()
    {
        return QStringLiteral("Quorvel.Preferences.") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    }
    static QByteArray contents(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Makes missing parent folders first. A failed assertion leaves only this function, and the
    // calling test goes on.
    static void write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir config_;
    QByteArray previousConfig_;
};
