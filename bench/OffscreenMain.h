#pragma once

// The main of a benchmark that needs widgets: the offscreen platform, a scratch
// preferences folder and a Qt application around the benchmark run, with the allocator
// set up as the program sets it up.

#include "core/HeapReuse.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

inline int offscreenBenchmarkMain(int argc, char** argv)
{
    keepStoreBuffersForReuse();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
