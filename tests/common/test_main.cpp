// Test entry point: a headless application with a temporary home folder, the
// pinned screen and the unattended responder, so no test depends on the
// machine it runs on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "foundation/ui/ProgramApplication.h"
#include "platform/Responder.h"
#include "platform/Screen.h"

#ifdef CORVANE_SANITIZE_BUILD
// The sanitizers' settings of the test binaries: a leak inside the window
// system's libraries at exit is no test's failure.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0:abort_on_error=0";
}
extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
#endif

int main(int argc, char** argv)
{
    // The programs and tools the tests start inherit the same settings.
    if (qEnvironmentVariableIsEmpty("ASAN_OPTIONS"))
        qputenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0");
    if (qEnvironmentVariableIsEmpty("UBSAN_OPTIONS"))
        qputenv("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("CORVANE_UNATTENDED", "1");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toLocal8Bit());
    plat::Screen::pin(96, 1920, 1080);
    // The programs' application object: every paint is a drawing, and a
    // modal window opened inside one fails the test that drew, with the stack.
    TProgramApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    plat::SetModalDuringDrawingHook([](const QString& what) {
        ADD_FAILURE() << "A modal window opened while a drawing is in progress: " << what.toStdString() << "\n"
                      << plat::CallStackText().toStdString();
    });
    return RUN_ALL_TESTS();
}
