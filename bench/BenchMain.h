#pragma once
// The start of the benchmarks that make the programs' windows: offscreen,
// unattended, with a home folder of their own and the screen pinned at
// 96 dpi, 1920 x 1080, so that every run lays out the same.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "platform/Screen.h"

inline int RunWindowBenchmarks(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("CORVANE_UNATTENDED", "1");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    plat::Screen::pin(96, 1920, 1080);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
