#pragma once

// The environment for running the program itself from a test: its preferences and its
// single-instance socket in `folder`, the simulated desktop, and Qt's offscreen platform,
// in no particular session type.

#include <QProcessEnvironment>
#include <QString>

inline QProcessEnvironment programEnvironment(const QString& folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
    env.insert(QStringLiteral("QUORVEL_PLATFORM"), QStringLiteral("sim"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("XDG_SESSION_TYPE"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}
